#include "Olvex.h"

#include "RunLock.h"
#include "Timing.h"
#include "control/GlobalObjectManager.h"
#include "control/ProblemBasis.h"
#include "control/analysis/AnalysisBasis.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/bound_con/ElementLoadBasis.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/node/Node.h"
#include "input/InputControl.h"
#include "output/LogSinks.h"

#include <climits>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the run is doing, for the report of an exception that escapes.
std::string g_activity = "starting";

// Memory kept back for that report: after a failed request for memory the
// model still holds what it took, and the report needs a little.
void* g_report_reserve = std::malloc(1 << 20);

// The absolute name of a folder ("" is the working folder), for messages.
std::string absolute_Folder(const std::string& folder) {
    char resolved[PATH_MAX];
    return ::realpath(folder.empty() ? "." : folder.c_str(), resolved) ? std::string(resolved) : folder;
}

bool same_Folder(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return ::stat(a.empty() ? "." : a.c_str(), &sa) == 0 && ::stat(b.empty() ? "." : b.c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

void set_Run_Activity(const std::string& activity) { g_activity = activity; }

namespace {

// The message line of the exception being handled.
std::string escaped_Exception_Text() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return olvex_log::format("out of memory while %s.", g_activity.c_str());
    } catch (const std::exception& e) {
        return olvex_log::format("internal error while %s: %s", g_activity.c_str(), e.what());
    } catch (...) {
        return olvex_log::format("internal error of unknown kind while %s.", g_activity.c_str());
    }
}

}  // namespace

void report_Escaped_Exception() {
    std::free(g_report_reserve);
    g_report_reserve = nullptr;
    olvex_log::attach_Stderr_Sinks();
    OLVEX_FAIL("Olvex::Run", "%s", escaped_Exception_Text().c_str());
}

TimeSplit split_Time(double t) {
    TimeSplit split;
    split.hours = static_cast<int>(t / 3600.0);
    split.minutes = static_cast<int>((t - 3600.0 * split.hours) / 60.0);
    split.seconds = t - 3600.0 * split.hours - 60.0 * split.minutes;
    return split;
}

// What a problem leaves behind when it ends. Each problem solves with the
// supports of its own load cases: the BC-DIRICHLET blocks this one attached
// hold no DOF of the next (conditions that form finding, cutting patterns
// and the mesh regularization build themselves belong to no block of the
// input and stay where they are), and a block that the next problem
// activates warns again of the DOFs it cannot hold. Equation numbers belong to the problem
// that made them: a node that a later analysis's domain leaves out keeps no
// number to take a load into, and an analysis that a later problem drives
// again numbers its equations and attaches its supports afresh (the nodes
// no longer record it as theirs). The element loads its load cases activated
// leave their elements (a temperature its nodes too), and the load cases no
// longer count them as active: the elements of the next problem carry the
// loads of its own cases only, in their stresses, support forces and load
// stiffness alike.
void end_Problem(GlobalObjectManager& registry) {
    for (const auto& entry : registry.comp_Cases())
        if (entry.second) entry.second->deactivate_Loads();
    for (const auto& entry : registry.element_Loads())
        if (entry.second) entry.second->deactivate_Yourself();
    for (const auto& entry : registry.bc_Dirichlet_Blocks())
        if (entry.second) {
            entry.second->detach_Yourself();
            entry.second->forget_Said_Missing();
        }
    for (const auto& entry : registry.nodes())
        if (entry.second) {
            entry.second->reset_Equation_Nr();
            entry.second->set_Equation_Hold(std::weak_ptr<EquationHold>());
        }
    AnalysisBasis::forget_Equation_Systems(registry.analyses());
}

void solve_Masterjobs(const std::vector<ProblemBasis*>& masterjobs, GlobalObjectManager* registry) {
    int n = 1;
    for (ProblemBasis* problem : masterjobs) {
        set_Run_Activity("solving problem " + std::to_string(n));
        rInfo("--------------------------------------");
        rInfo(" ... starting Solution of problem %d:", n++);
        rInfo("--------------------------------------");
        rInfo(" ");
        problem->solve_Yourself();
        if (registry) end_Problem(*registry);
    }
}

Olvex::Olvex(int argc, char** argv)
    : argument_count(argc), argument_vector(argv), output_stem("out"), start_time(0.0), registry(nullptr) {
    if (argc < 1 || argc > 3) {
        // No log file exists yet: the lines reach standard error only.
        olvex_log::attach_Stderr_Sinks();
        // The three lines as they stand: the first is the heading of its own form.
        OLVEX_FAIL_LINES("ERROR: in Olvex::Olvex: Olvex++ has been started", "with too many parameters!", "Exit!");
    }
    program_name = argv[0];
    if (argc == 2) input_file_name = argv[1];
    if (argc == 3) {
        path_prefix = argv[1];
        input_file_name = argv[2];
    }
    registry = new GlobalObjectManager();
}

// The registry and its objects live until the process ends.
Olvex::~Olvex() {}

void Olvex::Run() {
    start_time = get_clock_seconds();

    // One run per folder: the locks come before anything is written, the
    // log files included, so a second run leaves the first one's files alone.
    set_Run_Activity("taking the lock of the working folder");
    std::vector<std::string> folders = {std::string()};
    const std::string result_folder = run_lock::folder_Of_Prefix(path_prefix);
    if (!result_folder.empty() && !same_Folder(result_folder, std::string())) folders.push_back(result_folder);
    for (const std::string& folder : folders) {
        std::string reason;
        if (run_lock::take(folder, reason)) continue;
        olvex_log::attach_Stderr_Sinks();
        OLVEX_FAIL_LINES(
            olvex_log::heading("Olvex::Run"),
            olvex_log::format("The folder '%s' is in use: %s.", absolute_Folder(folder).c_str(), reason.c_str()),
            "This run ends and writes nothing there. Exit!");
    }

    const mode_t mode = S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
    int err_fd = ::open("out.err", O_WRONLY | O_CREAT | O_TRUNC, mode);
    int log_fd = ::open("out.log", O_WRONLY | O_CREAT | O_TRUNC, mode);
    olvex_log::attach_Stderr_Sinks();
    if (err_fd < 0 || log_fd < 0) {
        rWarning("Warning in Olvex::Run: the log files out.err and out.log could not both be created;");
        rWarning("the log goes to standard error only.");
    }
    olvex_log::attach_File_Sinks(err_fd, "out.err", log_fd, "out.log");

    static const char* const banner[] = {
        " ",
        " ",
        "   ***********************************************",
        "   *                 ===========                 *",
        "   *                  OLVEX 2.0                  *",
        "   *                 ===========                 *",
        "   *                                             *",
        "   *                 SERIAL CODE!                *",
        "   *                                             *",
        "   *                Version 0.1.0                *",
        "   *                                             *",
        "   *          (object-oriented version)          *",
        "   ***********************************************",
        " ",
        " ",
    };
    for (const char* line : banner) rInfo("%s", line);

    Run_Shell_Mode();

    TimeSplit split = split_Time(get_elapsed_seconds(start_time));
    rInfo("complete programm execution done in %d hours, %d minutes and  %f seconds.", split.hours, split.minutes,
          split.seconds);
    rInfo(" ");
    rInfo("finishing Olvex++ successfully.");
    rInfo(" ");
    rInfo("...Feierabend! ");

    // A log that did not reach its file fails the run, also at its end.
    const olvex_log::Lines failure = olvex_log::close_Log_Files("Olvex::Run");
    if (!failure.empty()) OLVEX_FAIL_LINES(failure);
    olvex_log::detach_All_Sinks();
}

void Olvex::Run_Shell_Mode() {
    if (argument_count < 2) {
        // Two lines, with no heading above them.
        OLVEX_FAIL_LINES("without any parameters (such as the name of the input file)!", "Exit!");
    }
    set_Run_Activity("reading the input");
    rInfo("--------------------------------------");
    rInfo(" ... starting Preprocessing");
    rInfo("--------------------------------------");
    rInfo(" ");

    // Held so that an exception that ends the run on its way out frees it as
    // well; a fatal error ends the process with this frame still in place.
    const std::unique_ptr<InputControl> input(
        new InputControl(input_file_name, output_stem, path_prefix, registry));
    input->load_Problem();

    std::vector<ProblemBasis*> masterjobs = registry->get_Masterjobs();
    if (masterjobs.empty()) {
        // Reading an input with nothing to solve must not look like a run.
        OLVEX_FAIL_LINES("Error in Olvex::Run_Shell_Mode:",
                         "The input holds no problem to solve (no PC-PROBLEM block).");
    }
    rInfo("complete preprocessing done in %f seconds.", get_elapsed_seconds(start_time));
    rInfo(" ");

    solve_Masterjobs(masterjobs, registry);
    set_Run_Activity("ending the run");
}
