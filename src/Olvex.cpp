#include "Olvex.h"

#include "Timing.h"
#include "control/GlobalObjectManager.h"
#include "control/ProblemBasis.h"
#include "input/InputControl.h"
#include "output/LogSinks.h"

#include <fcntl.h>
#include <unistd.h>

TimeSplit split_Time(double t) {
    TimeSplit split;
    split.hours = static_cast<int>(t / 3600.0);
    split.minutes = static_cast<int>((t - 3600.0 * split.hours) / 60.0);
    split.seconds = t - 3600.0 * split.hours - 60.0 * split.minutes;
    return split;
}

void solve_Masterjobs(const std::vector<ProblemBasis*>& masterjobs) {
    int n = 1;
    for (ProblemBasis* problem : masterjobs) {
        rInfo("--------------------------------------");
        rInfo(" ... starting Solution of problem %d:", n++);
        rInfo("--------------------------------------");
        rInfo(" ");
        problem->solve_Yourself();
    }
}

Olvex::Olvex(int argc, char** argv)
    : argument_count(argc), argument_vector(argv), output_stem("out"), start_time(0.0), registry(nullptr) {
    if (argc < 1 || argc > 3) {
        // No log file exists yet: the lines reach standard error only.
        olvex_log::attach_Stderr_Sinks();
        rError("ERROR: in Olvex::Olvex: Olvex++ has been started");
        rError("with too many parameters!");
        rError("Exit!");
        olvex_Fatal_Exit();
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

    const mode_t mode = S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
    int err_fd = ::open("out.err", O_WRONLY | O_CREAT | O_TRUNC, mode);
    int log_fd = ::open("out.log", O_WRONLY | O_CREAT | O_TRUNC, mode);
    olvex_log::attach_Stderr_Sinks();
    if (err_fd < 0 || log_fd < 0) {
        rWarning("Warning in Olvex::Run: the log files out.err and out.log could not both be created;");
        rWarning("the log goes to standard error only.");
    }
    olvex_log::attach_File_Sinks(err_fd, log_fd);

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

    olvex_log::detach_All_Sinks();
    if (err_fd >= 0) ::close(err_fd);
}

void Olvex::Run_Shell_Mode() {
    if (argument_count < 2) {
        rError("without any parameters (such as the name of the input file)!");
        rError("Exit!");
        olvex_Fatal_Exit();
    }
    rInfo("--------------------------------------");
    rInfo(" ... starting Preprocessing");
    rInfo("--------------------------------------");
    rInfo(" ");

    InputControl* input = new InputControl(input_file_name, output_stem, path_prefix, registry);
    input->load_Problem();

    std::vector<ProblemBasis*> masterjobs = registry->get_Masterjobs();
    if (masterjobs.empty()) {
        // Reading an input with nothing to solve must not look like a run.
        rError("The input holds no problem to solve (no PC-PROBLEM block).");
        olvex_Fatal_Exit();
    }
    rInfo("complete preprocessing done in %f seconds.", get_elapsed_seconds(start_time));
    rInfo(" ");

    solve_Masterjobs(masterjobs);
    delete input;
}
