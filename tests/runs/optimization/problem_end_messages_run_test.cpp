// Whole-program runs of problems that end on a fault of their input: the end
// stays, and the message says what ran out or what does not fit, naming the
// block to change.

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using olvex_test::RunResult;
using olvex_test::run_olvex_on;
using Lines = std::vector<std::string>;

namespace {

std::string replaced(std::string s, const std::string& from, const std::string& to) {
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// The line of the input text on which `text` starts, counting from 1.
int line_Of(const std::string& input, const std::string& text) {
    const size_t at = input.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    return 1 + static_cast<int>(std::count(input.begin(), input.begin() + static_cast<long>(at), '\n'));
}

bool has_Run(const Lines& lines, const Lines& expected) {
    return std::search(lines.begin(), lines.end(), expected.begin(), expected.end()) != lines.end();
}

}  // namespace

TEST(ProblemEndMessagesRun, AControlWhoseOptimizationRunsOutOfStepsSaysWhenAndWhatToRaise) {
    // The adaptive strip with MAX_STEP = 1: its strain energy exceeds
    // OBJ_LIMIT again after the first optimization step has been applied, and
    // the second optimization step it calls for is one the optimization no
    // longer has. The message names the time of the time step that called
    // for it: the last "Step: n, Time: t" the dynamics logged.
    const std::string input =
        replaced(olvex_test::read_file(olvex_test::test_data("data/control/adaptive_strip.dat")), "MAX_STEP = 10",
                 "MAX_STEP = 1");
    const RunResult r = run_olvex_on(input);
    EXPECT_EQ(r.exit_status, 255) << r.out_err;
    double t = -1.0;
    int optimization_steps = 0;
    for (const std::string& line : r.log_messages()) {
        int step = 0;
        double time = 0.0;
        if (std::sscanf(line.c_str(), "Step: %d, Time: %lf", &step, &time) == 2) t = time;
        if (line.find("OptProblemNandSteepDesc: performing iteration step") != std::string::npos) ++optimization_steps;
    }
    EXPECT_EQ(optimization_steps, 2);
    ASSERT_GT(t, 0.0);
    char when[64];
    std::snprintf(when, sizeof when, "%g", t);
    EXPECT_TRUE(has_Run(
        r.err_messages(),
        {"Error in OptProblemNandBasis::write_Restart_Data:",
         "OptProblemBasis::write_Restart_Data; I should not be here! Exit!",
         "PC-CONTROLPROBLEM 1: OPT-CTR 1 has made its MAX_STEP = 1 steps (OPT-CONVERGENCE 1) before the dynamics of "
         "PC-ANALYSIS 2 ended: at time " +
             std::string(when) +
             " of 0.5 its strain energy exceeded OBJ_LIMIT = 0.001 once more and called for a further optimization "
             "step. Raise MAX_STEP to the number of optimization steps the control needs over the whole time, or "
             "OBJ_LIMIT."}))
        << r.out_err;
}

TEST(ProblemEndMessagesRun, AStressResponseOverSolidsNamesItsBlockAndTheElementsItTakes) {
    // One SOLIDHEXA1 cube, clamped at z = 0 and pulled along z: a solid
    // writes no top or bottom surface stress.
    const std::string input =
        "PC-PROBLEM\n  MASTERJOB = OPT-CTR 1\n"
        "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n"
        "PC-SOLVER 1 : SANDIA_LDL\n"
        "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 1.0\n"
        "EL-PROP 1 : SOLIDHEXA1\n  INT_TYPE_HEXA = FULL\n  MAT = EL-MAT 1\n  EAS = 0\n"
        "EL-PART 1 NAME = cube\n"
        "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n  NODE 3 X 1.0 Y 1.0 Z 0.0\n"
        "  NODE 4 X 0.0 Y 1.0 Z 0.0\n  NODE 5 X 0.0 Y 0.0 Z 1.0\n  NODE 6 X 1.0 Y 0.0 Z 1.0\n"
        "  NODE 7 X 1.0 Y 1.0 Z 1.0\n  NODE 8 X 0.0 Y 1.0 Z 1.0\n"
        "EL-TOP 1\n  NEL 1 1 1 1 2 3 4 5 6 7 8\n"
        "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
        "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_X DISP_Y DISP_Z\n"
        "  NODE 3 DISP_X DISP_Y DISP_Z\n  NODE 4 DISP_X DISP_Y DISP_Z\n"
        "LD-NODE 1 TYPE = FORCE\n  NODE 7 D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 1.0\n"
        "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
        "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = "
        "EL-DOMAIN 1\n"
        "OPT-VAR 1\n  TYPE = NODE 7 SUBTYPE = VEC D1 = 0.0 D2 = 0.0 D3 = 1.0\n"
        "OPT-STATE_DERIVATIVE 1 : STA_LIN\n  ANALYSIS = PC-ANALYSIS 1\n"
        "OPT-RESPONSE_FCT 1 : STRESS\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1  DOMAIN = EL-DOMAIN 1\n"
        "  STRESS_TYPE = VMISES_TOP  STATE_DERIVATIVE = OPT-STATE_DERIVATIVE 1\n"
        "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD\n"
        "OPT-LINE_SEARCH 1 : FIXED MAX_STEP_LENGTH = 0.01\n"
        "OPT-CONVERGENCE 1 MAX_STEP = 1 OBJECTIVE_TOL = 1e-12 CONVERGENCE_STEPS = 1\n"
        "OPT-CTR 1 : STEEP_DESC_NAND\n  OBJ = OPT-RESPONSE_FCT 1\n  LINE_SEARCH = OPT-LINE_SEARCH 1\n"
        "  CONVERGENCE_CONTROL = OPT-CONVERGENCE 1\n  DOMAIN = EL-DOMAIN 1\n  OUTPUT = PC-OUT 1\n";
    const RunResult r = run_olvex_on(input);
    EXPECT_EQ(r.exit_status, 255) << r.out_err;
    const std::string response = "OPT-RESPONSE_FCT 1 (model.dat line " +
                                 std::to_string(line_Of(input, "OPT-RESPONSE_FCT 1 :")) + ")";
    const std::string element = "Element 1 (SOLIDHEXA1, EL-TOP 1, model.dat line " +
                                std::to_string(line_Of(input, "  NEL 1 ")) + ")";
    EXPECT_TRUE(has_Run(
        r.err_messages(),
        {"Error in OptRespFuncStress::comp_Stress_Value: element 1 has no stress of kind 14! Exit!",
         response + ", a STRESS response with STRESS_TYPE = VMISES_TOP: " + element +
             " gives no such stress; the von Mises stresses of the top and bottom surfaces are those of SHELL8 "
             "elements only. Give the response the elements of SHELL8 parts (ELEMENTS or DOMAIN)."}))
        << r.out_err;
}
