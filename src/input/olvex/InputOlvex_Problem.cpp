// Grammar and action of the problem block "PC-PROBLEM".
//
//   PC-PROBLEM
//     MASTERJOB = PC-ANALYSIS 2, PC-ANALYSIS 1
//     GLOBAL_MATH_SPACE = SKYLINE
//
// The block has no ID. It holds one or more lines: a MASTERJOB line (a list
// of job kinds with their IDs, separated by commas that may stand at the end
// of a line or the start of the next) or a GLOBAL_MATH_SPACE line. A MASTERJOB
// line takes nothing after its last ID; a second one is read, and refused by
// the block's action.
//
// The named problems become the masterjobs of the run, in list order, which
// is the order in which they are solved.

#include "input/olvex/GrammarCommon.h"
#include "input/olvex/InputOlvex.h"
#include "input/olvex/ModelInputCommon.h"

#include "control/GlobalObjectManager.h"
#include "control/analysis/AnalysisBasis.h"
#include "control/control/ControlProblemBasis.h"
#include "control/mesh_regularization/MeshRegularBasis.h"
#include "math/global_mat_vec/GlobalMatrixVectorCreator.h"
#include "optimization/OptProblemBasis.h"
#include "output/FatalExitNote.h"
#include "output/LogSinks.h"

#include <string>
#include <vector>

using namespace olvex_grammar;

namespace {

// The tables of the PC-PROBLEM block: the common bundle plus the list of job
// kinds, which is a list of words.
struct ProblemTables : KeywordTables {
    StringVectorTable string_lists;

    // The reset after the block action, of every table.
    void reset() {
        KeywordTables::reset();
        reset_String_Vector_Table(string_lists);
    }
};

// A job the registry holds already, named below its refusal: the
// MASTERJOB field of this block, its line and the job.
struct RepeatedJob {
    const char* block_first;
    std::string job;
};
std::string repeated_Job_Line(const RepeatedJob* repeated) {
    const char* field = InputBasis::find_Field_In_Block(repeated->block_first, "MASTERJOB");
    return "Field 'MASTERJOB' of PC-PROBLEM (" + InputBasis::where_Is(field ? field : repeated->block_first) +
           ") names " + repeated->job +
           ", which a MASTERJOB before it names already: every job is listed once, in the one PC-PROBLEM block "
           "of the file! Exit!";
}

}  // namespace

// The block actions of this section (named in InputOlvex.h).
// One PC-PROBLEM block: registers the named problems as masterjobs in
// list order, sets the program-wide global math space, resets the tables.
struct InputOlvex::set_Problem_Definition_Block {
    ProblemTables* tables;  // strings, int_lists, string_lists
    void operator()(const char* first, const char* last) const;
};

void InputOlvex::read_Problem_Block() {
    ProblemTables tables;
    IntVectorTable& int_lists = tables.int_lists;
    StringVectorTable& string_lists = tables.string_lists;
    StringTable& strings = tables.strings;

    IntVectorTable::Entry& job_ids = int_lists["MASTERJOB"];
    StringVectorTable::Entry& job_kinds = string_lists["MASTERJOB"];
    StringTable::Entry& math_space = strings["GLOBAL_MATH_SPACE"];

    Rule kind = (sp::str_p("OPT-CTR") | sp::str_p("PC-ANALYSIS") | sp::str_p("PC-CONTROLPROBLEM") |
                 sp::str_p("EL-REGULARIZATION"))[sp::push_back_a(job_kinds.value)];
    Rule job = (kind >> blanks() >> integer()[sp::push_back_a(job_ids.value)]) |
               other_Kind("MASTERJOB", {"OPT-CTR", "PC-ANALYSIS", "PC-CONTROLPROBLEM", "EL-REGULARIZATION"});
    // White space first: a MASTERJOB line right after another one joins the
    // block, whose action refuses the second field saying why.
    Rule masterjob_line = white_space() >> blanks() >> sp::str_p("MASTERJOB")[sp::increment_a(job_ids.count)] >> blanks() >>
                          sp::ch_p('=') >> blanks() >> job >>
                          *(white_space() >> sp::ch_p(',') >> white_space() >> job);
    Rule math_space_line = white_space() >> blanks() >> sp::str_p("GLOBAL_MATH_SPACE") >> blanks() >> sp::ch_p('=') >>
                           blanks() >>
                           named(sp::str_p("SKYLINE") | sp::str_p("CSR") | sp::str_p("TRILINOS"), math_space) >>
                           white_space();
    Rule block = white_space() >> sp::str_p("PC-PROBLEM") >> white_space() >> +(masterjob_line | math_space_line) >>
                 white_space();

    set_Problem_Definition_Block action{&tables};
    add_parsed_block record{this};
    walk_Ranges(remaining_ranges, block, [&](const TextRange& r) {
        action(r.first, r.last);
        record(r.first, r.last);
    });
}

void InputOlvex::set_Problem_Definition_Block::operator()(const char* first, const char*) const {
    const char* heading = "Error in InputOlvex::set_Problem_Definition_Block:";
    const int count = tables->int_lists.count("MASTERJOB");
    if (count == 0)
        OLVEX_FAIL_LINES(heading, "Parameter 'MASTERJOB' has been defined 0 times! Exit!");
    // Several MASTERJOB lines: the one field lists all jobs.
    if (count > 1)
        OLVEX_FAIL_LINES(heading, "Parameter 'MASTERJOB' has been defined " + std::to_string(count) + " times! Exit!",
                         "A PC-PROBLEM block takes one MASTERJOB field, whose comma-separated list names all its "
                         "master jobs in the order they are solved, e.g. MASTERJOB = PC-ANALYSIS 1, OPT-CTR 1.");
    const std::vector<int>& ids = tables->int_lists.value("MASTERJOB");
    const std::vector<std::string>& kinds = tables->string_lists.value("MASTERJOB");
    // A kind whose ID did not follow (the list ended there) leaves the lists
    // of unequal length: the line is refused rather than pairing kinds and
    // IDs wrongly.
    if (ids.size() != kinds.size())
        OLVEX_FAIL_LINES(heading, "Parameter 'MASTERJOB' lists " + std::to_string(kinds.size()) + " job kinds but " +
                                      std::to_string(ids.size()) +
                                      " job IDs! Each job needs its kind and its ID. Exit!");

    GlobalObjectManager* registry = get_Registry();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        ProblemBasis* problem = nullptr;
        if (kinds[i] == "PC-ANALYSIS") {
            auto it = Analysis_Map.find(ids[i]);
            if (it != Analysis_Map.end()) problem = it->second;
        } else if (kinds[i] == "EL-REGULARIZATION") {
            auto it = MeshRegularization_Map.find(ids[i]);
            if (it != MeshRegularization_Map.end()) problem = it->second;
        } else if (kinds[i] == "OPT-CTR") {
            // An ID without an OPT-CTR block leaves the job null, which the
            // registry refuses.
            auto it = OptProblem_Map.find(ids[i]);
            if (it != OptProblem_Map.end()) problem = it->second;
        } else if (kinds[i] == "PC-CONTROLPROBLEM") {
            auto it = ControlProblem_Map.find(ids[i]);
            if (it != ControlProblem_Map.end()) problem = it->second;
        } else {
            OLVEX_FAIL_LINES(heading, "Parameter 'MASTERJOB' has unknown value! Exit!");
        }
        // A job that names no problem: the registry's refusal, with why.
        if (!problem) GlobalObjectManager::refuse_Null_Masterjob({model_input::missing_Job_Line(kinds[i], ids[i], first)});
        const RepeatedJob repeated{first, kinds[i] + " " + std::to_string(ids[i])};
        const FatalExitNote note(&repeated_Job_Line, &repeated);
        registry->add_Masterjob(problem, true);
    }

    const int space_count = tables->strings.count("GLOBAL_MATH_SPACE");
    if (space_count == 1) {
        if (tables->strings.value("GLOBAL_MATH_SPACE") == "SKYLINE")
            GlobalMatrixVectorCreator::set_Default_Global_Math_Space_Type(1);
    } else if (space_count > 1) {
        OLVEX_FAIL_LINES(heading, model_input::count_Message("Optional", "GLOBAL_MATH_SPACE", space_count));
    }

    tables->reset();
}
