// References that may come to nothing: an ACTUATORS or SENSORS number of a
// state-space control problem under which no actuator or sensor was read,
// the OUTPUT of a Laplace regularization that names no output block, a
// NODE_DESVARS2PRINT node that holds no node design variable. The run goes
// on as without that entry (same result files, exit 0) and says so in
// out.err: the field, the number, the block and its line, and what is not
// done. References of these fields that name something stay silent.

#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using olvex_test::line_Of;
using olvex_test::run_olvex_on;
using olvex_test::RunResult;
using Lines = std::vector<std::string>;

const auto example = olvex_test::example_text;
const auto replaced = olvex_test::replaced_once;

// The files a run wrote besides its logs, by name.
std::map<std::string, std::string> result_Files(const RunResult& r) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(r.dir)) {
        const std::string name = entry.path().filename().string();
        if (name == "out.log" || name == "out.err" || name == "model.dat" || name == "stderr.txt" ||
            name == "stdout.txt")
            continue;
        files[name] = r.file(name);
    }
    return files;
}

// "<field> of <block> (model.dat line <n>) names <target>: <effect>."
std::string warning_Line(const std::string& field, const std::string& block, int line, const std::string& target,
                         const std::string& effect) {
    return "Field '" + field + "' of " + block + " (model.dat line " + std::to_string(line) + ") names " + target +
           ": " + effect + ".";
}

}  // namespace

// Each row changes one reference of an example and names the run it must
// equal: the same example without that entry (or with the entries that
// name something). That run's out.err lines come after the warning.
TEST(ReferenceToNothing, TheRunGoesOnAsWithoutTheEntryAndSaysSo) {
    const std::string chain = example("state-space/chain.dat");
    const std::string regularization = example("regularization/regularization.dat");
    const std::string optimization = example("optimization/constrained.dat");
    const int control_line = line_Of(chain, "PC-CONTROLPROBLEM 1");
    const int regularization_line = line_Of(regularization, "EL-REGULARIZATION 1 : LAPLACE");
    const int opt_line = line_Of(optimization, "OPT-CTR 1 : FEAS_DIR_NAND");
    const std::string control_block = "PC-CONTROLPROBLEM 1";
    const std::string no_b_column = "the matrix B gets no column from it";
    const std::string no_c_column = "the matrix C gets no column from it";
    const std::string control_heading = "Warning in InputOlvex::set_controlled_analysis:";
    // A CONTROL-ACT (CONTROL-SENS) block of number 2 with no entry, in front
    // of the control problem.
    const std::string empty_blocks =
        replaced(chain, "\nPC-CONTROLPROBLEM 1\n", "\nCONTROL-ACT 2\n\nCONTROL-SENS 2\n\nPC-CONTROLPROBLEM 1\n");
    const int empty_control_line = line_Of(empty_blocks, "PC-CONTROLPROBLEM 1");
    const std::string print_line = "  RESTART_DATA_FREQ = 1\n";

    struct Case {
        const char* what;
        std::string input;
        std::string same_as;  // the input whose run gives the same result files
        Lines warning;        // the lines in front of that run's out.err lines
    };
    const Case cases[] = {
        {"ACTUATORS naming no CONTROL-ACT block",
         replaced(chain, "ACTUATORS = CONTROL-ACT 1", "ACTUATORS = CONTROL-ACT 97"),
         replaced(chain, "  ACTUATORS = CONTROL-ACT 1\n", ""),
         {control_heading, warning_Line("ACTUATORS", control_block, control_line,
                                        "CONTROL-ACT 97, which no block defines", no_b_column)}},
        {"ACTUATORS naming a block and one that is not given",
         replaced(chain, "ACTUATORS = CONTROL-ACT 1", "ACTUATORS = CONTROL-ACT 97, 1"),
         chain,
         {control_heading, warning_Line("ACTUATORS", control_block, control_line,
                                        "CONTROL-ACT 97, which no block defines", no_b_column)}},
        {"ACTUATORS naming a CONTROL-ACT block without entries",
         replaced(empty_blocks, "ACTUATORS = CONTROL-ACT 1", "ACTUATORS = CONTROL-ACT 2"),
         replaced(chain, "  ACTUATORS = CONTROL-ACT 1\n", ""),
         {control_heading,
          warning_Line("ACTUATORS", control_block, empty_control_line,
                       "CONTROL-ACT 2 (model.dat line " + std::to_string(line_Of(empty_blocks, "CONTROL-ACT 2")) +
                           "), which holds no actuator",
                       no_b_column)}},
        {"SENSORS naming no CONTROL-SENS block",
         replaced(chain, "SENSORS = CONTROL-SENS 1", "SENSORS = CONTROL-SENS 97"),
         replaced(chain, "  SENSORS = CONTROL-SENS 1\n", ""),
         {control_heading, warning_Line("SENSORS", control_block, control_line,
                                        "CONTROL-SENS 97, which no block defines", no_c_column)}},
        {"SENSORS naming a CONTROL-SENS block without entries",
         replaced(empty_blocks, "SENSORS = CONTROL-SENS 1", "SENSORS = CONTROL-SENS 1, 2"),
         chain,
         {control_heading,
          warning_Line("SENSORS", control_block, empty_control_line,
                       "CONTROL-SENS 2 (model.dat line " + std::to_string(line_Of(empty_blocks, "CONTROL-SENS 2")) +
                           "), which holds no sensor",
                       no_c_column)}},
        {"the OUTPUT of a Laplace regularization naming no PC-OUT block",
         replaced(regularization, "  OUTPUT = PC-OUT 1\n", "  OUTPUT = PC-OUT 97\n"),
         replaced(regularization, "  OUTPUT = PC-OUT 1\n", ""),
         {"Warning in InputOlvex::set_Regularization_Laplace:",
          warning_Line("OUTPUT", "EL-REGULARIZATION 1", regularization_line, "PC-OUT 97, which no block defines",
                       "the regularization writes no results")}},
        // Node 2 holds a node design variable (OPT-VAR 1), node 97 is none
        // of the model's nodes, node 1 one without a design variable, and
        // node 3's second entry finds its one variable taken by the first.
        {"NODE_DESVARS2PRINT naming nodes without a node design variable",
         replaced(optimization, print_line, print_line + "  NODE_DESVARS2PRINT = NODE 2, 97, 1, 3, 3\n"),
         optimization,
         {"Warning in InputOlvex::set_opt_control:",
          warning_Line("NODE_DESVARS2PRINT", "OPT-CTR 1", opt_line,
                       "node 97, which holds no node design variable of the problem",
                       "no filter function is written for it"),
          "Warning in InputOlvex::set_opt_control:",
          warning_Line("NODE_DESVARS2PRINT", "OPT-CTR 1", opt_line,
                       "node 1, which holds no node design variable of the problem",
                       "no filter function is written for it"),
          "Warning in InputOlvex::set_opt_control:",
          warning_Line("NODE_DESVARS2PRINT", "OPT-CTR 1", opt_line,
                       "node 3, which holds no node design variable of the problem left for this entry",
                       "no filter function is written for it")}},
        // References that name something stay silent.
        {"NODE_DESVARS2PRINT naming the nodes of the design variables",
         replaced(optimization, print_line, print_line + "  NODE_DESVARS2PRINT = NODE 3, 2\n"),
         optimization,
         {}},
        {"ACTUATORS and SENSORS naming the example's blocks twice",
         replaced(replaced(chain, "ACTUATORS = CONTROL-ACT 1", "ACTUATORS = CONTROL-ACT 1, 1"),
                  "SENSORS = CONTROL-SENS 1", "SENSORS = CONTROL-SENS 1, 1"),
         replaced(replaced(chain, "  ACTUATORS = CONTROL-ACT 1\n", "  ACTUATORS = CONTROL-ACT 1, 1\n"),
                  "  SENSORS = CONTROL-SENS 1\n", "  SENSORS = CONTROL-SENS 1, 1\n"),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult same = run_olvex_on(c.same_as);
        ASSERT_EQ(same.exit_status, 0) << same.out_err;
        const RunResult r = run_olvex_on(c.input);
        EXPECT_EQ(r.exit_status, 0) << r.out_err;
        Lines expected = c.warning;
        const Lines rest = same.err_messages();
        expected.insert(expected.end(), rest.begin(), rest.end());
        EXPECT_EQ(r.err_messages(), expected) << r.out_err;
        EXPECT_EQ(result_Files(r), result_Files(same));
    }
}

// The matrix files of a state-space problem whose ACTUATORS (SENSORS) name
// nothing: the state has 2 x NUM_REDUCED_DOF = 4 components, so B and C
// (one column per actuator, per sensor) keep their 4 rows with no column:
// 4 empty lines each, while A and E keep what the example writes.
TEST(ReferenceToNothing, StateSpaceMatricesLoseTheColumnsAndRowsOfTheEmptyReferences) {
    const std::string chain = example("state-space/chain.dat");
    const RunResult whole = run_olvex_on(chain);
    ASSERT_EQ(whole.exit_status, 0) << whole.out_err;
    const RunResult r =
        run_olvex_on(replaced(replaced(chain, "ACTUATORS = CONTROL-ACT 1", "ACTUATORS = CONTROL-ACT 97"),
                              "SENSORS = CONTROL-SENS 1", "SENSORS = CONTROL-SENS 97"));
    EXPECT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_EQ(r.file("B_mtx.dat"), "\n\n\n\n");
    EXPECT_EQ(r.file("C_mtx.dat"), "\n\n\n\n");
    EXPECT_EQ(r.file("A_mtx.dat"), whole.file("A_mtx.dat"));
    EXPECT_EQ(r.file("E_mtx.dat"), whole.file("E_mtx.dat"));
    EXPECT_NE(whole.file("B_mtx.dat"), r.file("B_mtx.dat"));
    EXPECT_NE(whole.file("C_mtx.dat"), r.file("C_mtx.dat"));
}
