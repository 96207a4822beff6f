// Whole-program runs: the shell-stress example, and the input errors of the
// OPT-STATE_DERIVATIVE section and of the stress responses.

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::run_olvex_on;

namespace {

// One Shell8 element 1 x 1 clamped on its left edge, pulled along x; a
// linear static analysis (1) and an eigenfrequency analysis (2); OPT-VAR 1
// moves node 3 along y.
const std::string kModel =
    "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n"
    "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n"
    "PC-SOLVER 1 : SANDIA_LDL\n"
    "PC-SOLVER 2 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 200  REL_TOLERANCE = 1e-12\n"
    "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 1.0\n"
    "EL-PROP 1 : SHELL8\n  MAT = EL-MAT 1  INT_TYPE_SHELL8 = FULL  THICKNESS = 0.1\n"
    "  EAS = 4, 0, 1, 0, 0  ANS = Q  FORCE = XYZ\n"
    "EL-PART 1 NAME = plate\n"
    "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n"
    "  NODE 3 X 1.0 Y 1.0 Z 0.0\n  NODE 4 X 0.0 Y 1.0 Z 0.0\n"
    "EL-TOP 1\n  NEL 1 1 1 1 2 3 4\n"
    "BC-DIRICHLET 1 : SPC-ZERO\n"
    "  NODE 1 DISP_X DISP_Y DISP_Z DIR_DIFF_SHELL8_X DIR_DIFF_SHELL8_Y DIR_DIFF_SHELL8_Z\n"
    "  NODE 4 DISP_X DISP_Y DISP_Z DIR_DIFF_SHELL8_X DIR_DIFF_SHELL8_Y DIR_DIFF_SHELL8_Z\n"
    "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 1.0 VAL = 1.0\n"
    "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
    "  NODE 3 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
    "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
    "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
    "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
    "  DOMAIN = EL-DOMAIN 1\n"
    "PC-ANALYSIS 2 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 2\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
    "  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = 1\n"
    "OPT-VAR 1\n  TYPE = NODE 3 SUBTYPE = VEC D1 = 0 D2 = 1 D3 = 0\n";

const std::string kStateDerivative = "OPT-STATE_DERIVATIVE 1 : STA_LIN\n  ANALYSIS = PC-ANALYSIS 1\n";

// Every expected line appears in out.err, in this order.
void expect_Lines_In_Order(const std::vector<std::string>& messages, const std::vector<std::string>& expected,
                           const std::string& what) {
    size_t at = 0;
    for (const std::string& line : expected) {
        bool found = false;
        for (; at < messages.size(); ++at)
            if (messages[at] == line) {
                found = true;
                ++at;
                break;
            }
        EXPECT_TRUE(found) << what << ": missing or out of order: \"" << line << "\"";
    }
}

}  // namespace

TEST(StressRuns, InputErrorsEndTheRunWithTheirLines) {
    struct Case {
        std::string name;
        std::string blocks;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"stress without type and state derivative",
         kStateDerivative + "OPT-RESPONSE_FCT 1 : STRESS\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1"
                            "  DOMAIN = EL-DOMAIN 1\n",
         {"Error in InputOlvex::set_respfunc: No stress type specified for response function 1! Exit! ",
          "Error in InputOlvex::set_respfunc: No state derivative specified for resonse function 1! Exit!, "}},
        {"STA_LIN without ANALYSIS",
         "OPT-STATE_DERIVATIVE 1 : STA_LIN\n  ETA = 1e-6\n",
         {"Error in InputOlvex::set_state_deriv: Analysis of state derivative 1", "is not of correct type! Exit!"}},
        {"STA_LIN over an eigenfrequency analysis",
         "OPT-STATE_DERIVATIVE 1 : STA_LIN\n  ANALYSIS = PC-ANALYSIS 2\n",
         {"Error in InputOlvex::set_state_deriv: Analysis of state derivative 1", "is not of correct type! Exit!"}},
        {"FDA twice",
         "OPT-STATE_DERIVATIVE 1 : STA_LIN\n  ANALYSIS = PC-ANALYSIS 1  FDA = FOREWARD  FDA = CENTRAL\n",
         {"Error in InputOlvex::set_state_deriv", "Error while parsing OPT-STATE_DERIVATIVE 1",
          "Parameter 'FDA' defined multiple times!", "Exit!"}},
        {"unknown analysis",
         "OPT-STATE_DERIVATIVE 1 : STA_LIN\n  ANALYSIS = PC-ANALYSIS 9\n",
         {"Error in InputOlvex::set_state_deriv", "Error while parsing OPT-STATE_DERIVATIVE 1",
          "Analysis ID not valid!", "Exit!"}},
        {"ID twice",
         kStateDerivative + kStateDerivative,
         {"Error in InputOlvex::set_state_deriv:", "State Derivative ID 1 defined multiple times! Exit!"}},
        {"STA_NONLIN",
         "OPT-STATE_DERIVATIVE 1 : STA_NONLIN\n  ANALYSIS = PC-ANALYSIS 1\n",
         {"Error in InputOlvex::set_state_deriv: type STA_NONLIN not defined yet!"}},
        {"STA_NONLIN over a nonlinear analysis",
         "PC-ANALYSIS 3 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1  PATHCONTROL = FORCE\n"
         "  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1  CURVE = LD-CURVE 1\n"
         "  NUM_STEP = 1  MAX_ITER_EQUILIBRIUM = 20  EQUILIBRIUM_ACCURACY = 1e-10\n"
         "OPT-STATE_DERIVATIVE 1 : STA_NONLIN\n  ANALYSIS = PC-ANALYSIS 3\n",
         {"Error in InputOlvex::set_state_deriv: Analysis of state derivative 1", "is not of correct type! Exit!"}},
        {"buckling aggregate over an eigenfrequency analysis",
         "OPT-RESPONSE_FCT 1 : LIN_BUCKLING_KS\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 2\n",
         {"Error in InputOlvex::set_respfunc: Analysis of response function 1 is not of correct type! Exit!"}},
    };
    for (const Case& c : cases) {
        const auto run = run_olvex_on(kModel + c.blocks);
        EXPECT_EQ(run.exit_status, 255) << c.name;
        expect_Lines_In_Order(run.err_messages(), c.lines, c.name);
    }
}

// The example: exit 0, and no design in the history has a stress above its
// limit (12) by more than the relative tolerance.
TEST(StressRuns, ShellStressExampleKeepsEveryStressBelowItsLimit) {
    const std::string input = olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/optimization/shell_stress.dat");
    ASSERT_FALSE(input.empty());
    const auto run = run_olvex_on(input, "shell_stress.dat");
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const std::vector<std::string> rows = olvex_test::split_lines(run.file("opt_response_iter_curve.dat"));
    ASSERT_GE(rows.size(), 3u);
    double first_energy = 0.0, last_energy = 0.0;
    for (size_t r = 1; r < rows.size(); ++r) {
        std::istringstream in(rows[r]);
        int step = 0;
        double energy = 0.0;
        in >> step >> energy;
        std::vector<double> stresses;
        double s = 0.0;
        while (in >> s) stresses.push_back(s);
        ASSERT_EQ(stresses.size(), 4u) << rows[r];
        for (double sigma : stresses) EXPECT_LE(sigma, 12.0 * (1.0 + 1e-7)) << rows[r];
        if (r == 1) first_energy = energy;
        last_energy = energy;
    }
    // Hand value of the straight plate's membrane energy F^2 L / (2 E b t) =
    // 1 x 4 / (2 x 1000 x 0.1) = 0.02, less the shell's transverse
    // contraction; the optimization lowers it.
    EXPECT_NEAR(first_energy, 0.02, 0.002);
    EXPECT_LT(last_energy, first_energy);
}
