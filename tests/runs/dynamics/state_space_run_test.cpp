// Whole-program runs of the state-space control problem on a chain of two
// bars (E = 1000, A = 1, density 1, L = 1; node 1 held, nodes 2 and 3 free in
// x only: two equations), consistent mass, Rayleigh damping A1 = 0.5,
// A2 = 0.001, modal truncation with both modes: the four matrix files
// against a dense generalized eigen solve, and the input errors of the
// control, actuator and sensor blocks.

#include "unit/control/reduced_order_analysis/DenseEigen.h"

#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace reduced_test;
using olvex_test::run_olvex_on;
using olvex_test::split_lines;

namespace {

// These repeat numbers written as plain text in Model::input(), in its damping line and in the
// EMOD and DENS fields, so a change on one side needs the same change on the other. Area and bar
// length are both 1 and are left out of the matrices in chain_Modes().
const double kE = 1000.0, kRho = 1.0, kA1 = 0.5, kA2 = 0.001;

// Each member is a piece of input text that input() pastes in verbatim, and the defaults together
// form a run that succeeds. A test replaces just the pieces it is about. The blocks carry their
// own trailing blank line, so an empty string removes a block without disturbing its neighbours.
struct Model {
    std::string algorithm = "NEWMARK_LIN";
    // This lands inside the PC-ANALYSIS 1 block, directly after the algorithm and the Newmark
    // parameters, so further fields of that analysis can be appended here as well.
    std::string damping = "  DAMPING = 1  A1 = 0.5  A2 = 0.001\n";
    // Node loads 2 .. : actuator patterns (node 1 is the load case's).
    std::string extra_loads = "LD-NODE 2 TYPE = FORCE LD-CURVE = LD-CURVE 1\n  NODE 3 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 1.0\n"
                              "LD-NODE 3 TYPE = FORCE LD-CURVE = LD-CURVE 1\n  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 1.0\n"
                              "LD-NODE 4 TYPE = FORCE LD-CURVE = LD-CURVE 1\n  NODE 2 D1 = -1.0 D2 = 0.0 D3 = 0.0 VAL = 1.0\n\n";
    std::string actuators = "CONTROL-ACT 1\n  TYPE = LD-NODE 2\n\n";
    std::string sensors = "CONTROL-SENS 1\n  TYPE = NODE_DISP\n  NODE 3 D1 = 1.0\n\n";
    std::string control = "PC-CONTROLPROBLEM 1\n  ANALYSIS = PC-ANALYSIS 1\n  CONTROL = STATE_SPACE\n"
                          "  MODEL_REDUCTION = PC-MODEL_ORDER_REDUCTION 1\n  ACTUATORS = CONTROL-ACT 1\n"
                          "  SENSORS = CONTROL-SENS 1\n  OUTPUT = PC-OUT 1\n\n";

    // LD-COM 1 names LD-NODE 1 alone, so the patterns in extra_loads stay out of the load case and
    // matter only where an actuator refers to them. PC-ANALYSIS 2 is not used by the default
    // control block; it gives InputErrorsEndTheRun an existing analysis of the wrong type to point
    // at. The subspace tolerance of 1e-13 lies far below the 1e-8 allowed when modes are compared.
    std::string input() const {
        std::ostringstream s;
        s << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n\n"
          << "PC-SOLVER 1 : CROUT_SKYLINE\n\n"
          << "PC-SOLVER 2 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 200  REL_TOLERANCE = 1e-13\n\n"
          << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 1.0\n\n"
          << "EL-PROP 1 : TRUSS1\n  AREA = 1.0  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n\n"
          << "EL-PART 1 NAME = chain\n\n"
          << "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n  NODE 3 X 2.0 Y 0.0 Z 0.0\n\n"
          << "EL-TOP 1\n  NEL 1 1 1 1 2\n  NEL 2 1 1 2 3\n\n"
          << "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_Y DISP_Z\n"
          << "  NODE 3 DISP_Y DISP_Z\n\n"
          << "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 100.0 VAL = 1.0\n\n"
          << "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n  NODE 3 D1 = -1.0 D2 = 0.0 D3 = 0.0 VAL = 2.0\n\n"
          << extra_loads
          << "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n"
          << "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
          << "PC-ANALYSIS 1 : DYNAMIC\n  SOLVER = PC-SOLVER 1\n  ENDTIME = 1.0  TIMESTEP = 0.01\n"
          << "  ALGORITHM = " << algorithm << "\n  BETA = 0.25  GAMMA = 0.5\n" << damping
          << "  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1\n\n"
          << "PC-ANALYSIS 2 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 2\n  OUTPUT = PC-OUT 1\n"
          << "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = 2\n\n"
          << "PC-MODEL_ORDER_REDUCTION 1 : MODAL_TRUNCATION\n  EIGEN_SOLVER = PC-SOLVER 2\n  NUM_REDUCED_DOF = 2\n"
          << "  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1\n\n"
          << actuators << sensors << control
          << "PC-PROBLEM\n  MASTERJOB = PC-CONTROLPROBLEM 1\n  GLOBAL_MATH_SPACE = SKYLINE\n";
        return s.str();
    }
};

// The rows of a matrix file: each line's numbers.
std::vector<std::vector<double>> rows_Of(const std::string& text) {
    std::vector<std::vector<double>> rows;
    // A line without numbers still adds an empty row, so row indices equal line indices. The tests
    // rely on this: the blank first line of A_mtx.dat is row 0 and its matrix starts at row 1.
    for (const std::string& line : split_lines(text)) {
        std::istringstream in(line);
        std::vector<double> row;
        double x;
        while (in >> x) row.push_back(x);
        rows.push_back(row);
    }
    return rows;
}

// The free DOFs are x at nodes 2 and 3: K = EA/L [2 -1; -1 1],
// M = rho A L / 6 [4 1; 1 2].
EigenPairs chain_Modes() {
    // Both bars meet at node 2 and only one reaches node 3, hence 2E against E on the diagonal,
    // and 4/6 against 2/6 in the mass. The eigenvalues come out near 649.2 and 7922. The two
    // components of a mode differ by a factor of sqrt(2) in size, with equal signs in the first
    // mode and opposite signs in the second, so neither component is ever zero.
    const Dense K = {{2 * kE, -kE}, {-kE, kE}};
    const Dense M = {{4 * kRho / 6, kRho / 6}, {kRho / 6, 2 * kRho / 6}};
    return generalized_Eigen(K, M);
}

// Matches a part of a line, so an expected message may be given without the text printed around
// it.
bool contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace

// With two modes the state has four entries: two modal displacements, then two modal velocities.
// That order explains the zeros checked below: A's upper half only passes the velocities on,
// forces enter B and E in the lower half, and a displacement sensor reads the upper half of C.
TEST(StateSpaceRun, ChainMatricesMatchDenseModalModel) {
    const auto r = run_olvex_on(Model().input());
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const EigenPairs modes = chain_Modes();

    // A: a line with one blank, the identity block, then -lambda and -c.
    const std::vector<std::string> a_lines = split_lines(r.file("A_mtx.dat"));
    // One leading line plus four matrix rows. The check is an ASSERT because the lines and rows
    // are indexed right after it.
    ASSERT_EQ(a_lines.size(), 5u);
    EXPECT_EQ(a_lines[0], " ");
    EXPECT_EQ(a_lines[1], "  0  0  1  0");
    EXPECT_EQ(a_lines[2], "  0  0  0  1");
    const auto A = rows_Of(r.file("A_mtx.dat"));
    for (size_t i = 0; i < 2; ++i) {
        // Rayleigh damping stays diagonal in the modal basis, with one coefficient per mode: about
        // 0.5 + 0.001 * 649.2 = 1.149 for the first and 0.5 + 0.001 * 7922 = 8.422 for the second.
        // Row 3 + i is compared with modes.lambda[i], so both solvers must list the modes in the
        // same order.
        const double lambda = modes.lambda[i], c = kA1 + kA2 * lambda;
        ASSERT_EQ(A[3 + i].size(), 4u);
        for (size_t j = 0; j < 2; ++j) {
            // The tolerance grows with the row's eigenvalue and covers the off-diagonal zero too,
            // since the rounding left there comes from terms of that size: about 6.5e-6 in the
            // first row and 7.9e-5 in the second.
            EXPECT_NEAR(A[3 + i][j], i == j ? -lambda : 0.0, 1e-8 * lambda) << "row " << i << " col " << j;
            EXPECT_NEAR(A[3 + i][2 + j], i == j ? -c : 0.0, 1e-8) << "row " << i << " col " << 2 + j;
        }
    }

    // B, C, E: one column each; the program's modes may differ in sign from
    // the dense ones, so C (the sensor at node 3, D1 = 1) fixes the sign and B
    // (a unit force at node 3) and E (the load case's
    // pattern: its direction -x at node 3, without the value) follow.
    const auto B = rows_Of(r.file("B_mtx.dat"));
    const auto C = rows_Of(r.file("C_mtx.dat"));
    const auto E = rows_Of(r.file("E_mtx.dat"));
    ASSERT_EQ(B.size(), 4u);
    ASSERT_EQ(C.size(), 4u);
    ASSERT_EQ(E.size(), 4u);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(C[i].size(), 1u);
        // Component 1 of a dense mode is x at node 3, where the sensor sits. Only magnitudes can
        // be compared here, but they must agree without any factor, so this also checks that both
        // sides scale their modes alike.
        EXPECT_NEAR(std::fabs(C[i][0]), std::fabs(modes.phi[i][1]), 1e-8);
        EXPECT_EQ(C[2 + i][0], 0.0);
        EXPECT_EQ(B[i][0], 0.0);
        // Force and sensor act on the same DOF, so both entries are the same mode component and an
        // arbitrary sign of the mode drops out.
        EXPECT_NEAR(B[2 + i][0], C[i][0], 1e-8);
        EXPECT_EQ(E[i][0], 0.0);
        EXPECT_NEAR(E[2 + i][0], -C[i][0], 1e-8);
    }
    EXPECT_TRUE(contains(r.log_messages(), "ControlProblemStateSpace: control problem finished!"));
}

// Both runs share the variable r, so the files of the first run have to be checked before the
// second one overwrites it.
TEST(StateSpaceRun, ListsOfActuatorsAndSensors) {
    // Without actuators and sensors: 2n empty lines in B and C.
    Model none;
    none.actuators = "";
    none.sensors = "";
    // The ACTUATORS and SENSORS lines are left out along with the blocks they would name.
    none.control = "PC-CONTROLPROBLEM 1\n  ANALYSIS = PC-ANALYSIS 1\n  CONTROL = STATE_SPACE\n"
                   "  MODEL_REDUCTION = PC-MODEL_ORDER_REDUCTION 1\n  OUTPUT = PC-OUT 1\n\n";
    auto r = run_olvex_on(none.input());
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_EQ(r.file("B_mtx.dat"), "\n\n\n\n");
    EXPECT_EQ(r.file("C_mtx.dat"), "\n\n\n\n");

    // Two blocks: 1 holds actuators on LD-NODE 2 (node 3) and LD-NODE 3
    // (node 2), block 2 one on LD-NODE 4 (node 2, direction -x); the
    // list "1, 2" keeps them in that order. The second sensor gives only D2
    // (a held direction): its D1 is 0, not the first sensor's 1.
    Model two;
    two.actuators = "CONTROL-ACT 1\n  TYPE = LD-NODE 2\n  TYPE = LD-NODE 3\nCONTROL-ACT 2 TYPE = LD-NODE 4\n\n";
    two.sensors = "CONTROL-SENS 1\n  TYPE = NODE_DISP\n  NODE 3 D1 = 1.0\n  TYPE = NODE_DISP NODE 3 D2 = 1.0\n\n";
    // The actuator list continues on the next line after its comma. The sensor list also names a
    // number 5 that has no block; the run is still expected to succeed, with the two columns of C
    // coming from block 1 alone.
    two.control = "PC-CONTROLPROBLEM 1\n  ANALYSIS = PC-ANALYSIS 1\n  CONTROL = STATE_SPACE\n"
                  "  MODEL_REDUCTION = PC-MODEL_ORDER_REDUCTION 1\n  ACTUATORS = CONTROL-ACT 1,\n    2\n"
                  "  SENSORS = CONTROL-SENS 1, 5\n  OUTPUT = PC-OUT 1\n\n";
    r = run_olvex_on(two.input());
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const EigenPairs modes = chain_Modes();
    const auto B = rows_Of(r.file("B_mtx.dat"));
    const auto C = rows_Of(r.file("C_mtx.dat"));
    ASSERT_EQ(B.size(), 4u);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(B[2 + i].size(), 3u);
        ASSERT_EQ(C[i].size(), 2u);
        // Positive when the program's mode points the same way as the dense one, judged at node 3.
        // The factor is then applied to the node 2 entries as well, which checks the relative sign
        // of the two components and not just their sizes. It is well defined because the node 3
        // component is nonzero in both modes.
        const double sign = C[i][0] * modes.phi[i][1] > 0 ? 1.0 : -1.0;
        EXPECT_NEAR(B[2 + i][0], sign * modes.phi[i][1], 1e-8);
        EXPECT_NEAR(B[2 + i][1], sign * modes.phi[i][0], 1e-8);
        // The same node as the column before but pulled along -x, so it is that column negated.
        EXPECT_NEAR(B[2 + i][2], -sign * modes.phi[i][0], 1e-8);
        EXPECT_EQ(C[i][1], 0.0);
    }
}

// Two CONTROL-ACT blocks of one number join their actuators under it (the
// list is kept per number), so B gets both input columns; out.err warns,
// naming the lines of both blocks.
TEST(StateSpaceRun, ActuatorBlockNumberGivenTwiceJoinsBothBlocksWithAWarning) {
    Model twice;
    twice.actuators = "CONTROL-ACT 1\n  TYPE = LD-NODE 2\n\nCONTROL-ACT 1\n  TYPE = LD-NODE 3\n\n";
    // The text is kept because the expected line numbers are looked up in exactly what the program
    // reads; the file name passed to the run is the one the warning quotes.
    const std::string input = twice.input();
    const auto r = run_olvex_on(input, "model.dat");
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    // The searched text also ends the ACTUATORS line of the control block. Occurrences 1 and 2 are
    // the two block headings only because input() writes the actuators before the control block.
    const std::string first = std::to_string(olvex_test::line_Of(input, "CONTROL-ACT 1\n", 1));
    const std::string second = std::to_string(olvex_test::line_Of(input, "CONTROL-ACT 1\n", 2));
    const std::vector<std::string> warnings = {
        "Warning in InputOlvex::read_Actuators:",
        "CONTROL-ACT 1 is given twice (model.dat line " + first + " and model.dat line " + second +
            "): the actuators of both blocks are joined under number 1."};
    const std::vector<std::string> err = r.err_messages();
    // Requires both warning lines in full, one directly after the other, which is stricter than
    // contains().
    const auto at = std::search(err.begin(), err.end(), warnings.begin(), warnings.end());
    EXPECT_NE(at, err.end()) << r.out_err;

    // The columns of B: the load of LD-NODE 2 (node 3), then LD-NODE 3 (node 2).
    const EigenPairs modes = chain_Modes();
    const auto B = rows_Of(r.file("B_mtx.dat"));
    const auto C = rows_Of(r.file("C_mtx.dat"));
    ASSERT_EQ(B.size(), 4u);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(B[2 + i].size(), 2u);
        ASSERT_EQ(C[i].size(), 1u);
        const double sign = C[i][0] * modes.phi[i][1] > 0 ? 1.0 : -1.0;
        EXPECT_NEAR(B[2 + i][0], sign * modes.phi[i][1], 1e-8);
        EXPECT_NEAR(B[2 + i][1], sign * modes.phi[i][0], 1e-8);
    }
}

// With the damping line gone, both Rayleigh factors drop out and the lower right block of A must
// be exactly zero, so no tolerance is used.
TEST(StateSpaceRun, UndampedAnalysisHasZeroReducedDamping) {
    Model m;
    m.damping = "";
    const auto r = run_olvex_on(m.input());
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto A = rows_Of(r.file("A_mtx.dat"));
    ASSERT_EQ(A.size(), 5u);
    // Rows 3 and 4 are the velocity equations, after the leading line and the two identity rows;
    // their columns 2 and 3 hold the damping.
    for (size_t i = 3; i < 5; ++i) {
        EXPECT_EQ(A[i][2], 0.0);
        EXPECT_EQ(A[i][3], 0.0);
    }
}

// Each case swaps in its own control block, and two of them also change the integrator. The run
// must end with status 255, print every listed message and leave no A_mtx.dat behind.
TEST(StateSpaceRun, InputErrorsEndTheRun) {
    const std::string head = "PC-CONTROLPROBLEM 1\n  ANALYSIS = PC-ANALYSIS 1\n";
    const std::string tail = "  OUTPUT = PC-OUT 1\n\n";
    const std::string state_space = "  CONTROL = STATE_SPACE\n  MODEL_REDUCTION = PC-MODEL_ORDER_REDUCTION 1\n";
    struct Case {
        const char* name;
        std::string control;
        std::vector<std::string> messages;
        // Cases that do not give an algorithm keep the linear Newmark one, so their error comes
        // from the control block alone.
        std::string algorithm = "NEWMARK_LIN";
    };
    // No OPT-CTR block exists in the input, so every C_OPT case names a missing problem 7. The
    // cases about OBJ_LIMIT, UPD_DUR and the algorithm still expect their own message, so those
    // errors have to be reported despite the missing problem.
    const std::vector<Case> cases = {
        {"eigenfrequency analysis",
         "PC-CONTROLPROBLEM 1\n  ANALYSIS = PC-ANALYSIS 2\n" + state_space + tail,
         {"Error in InputOlvex::set_controlled_analysis:", "Analysis No.2 is not of correct type ",
          "(not derived from AnalysisDynamicBasis), please check the input file. Exit!"}},
        {"missing analysis", "PC-CONTROLPROBLEM 1\n  ANALYSIS = PC-ANALYSIS 9\n" + state_space + tail,
         {"Analysis with ID 9 does not exist! Exit!"}},
        {"control twice", head + "  CONTROL = C_OPT\n" + state_space + tail,
         {"Compulsory variable 'CONTROL' has been defined 2 times"}},
        {"no reduction", head + "  CONTROL = STATE_SPACE\n" + tail,
         {"Compulsory variable 'MODEL_REDUCTION' has been defined 0 times"}},
        {"missing reduction", head + "  CONTROL = STATE_SPACE\n  MODEL_REDUCTION = PC-MODEL_ORDER_REDUCTION 4\n" + tail,
         {"Model Reduction with ID 4 does not exist! Exit!"}},
        {"missing output", head + state_space + "  OUTPUT = PC-OUT 3\n\n",
         {"Output object with ID 3 does not exist! Exit!"}},
        {"missing optimization problem",
         head + "  CONTROL = C_OPT\n  C_OPT_ALGORITHM = OPT-CTR 7\n  OBJ_LIMIT = 1.0\n  UPD_DUR = 0.1\n" + tail,
         {"OptProblem with ID 7 does not exist! Exit!"}},
        {"objective limit twice",
         head + "  CONTROL = C_OPT\n  C_OPT_ALGORITHM = OPT-CTR 7\n  OBJ_LIMIT = 1.0  OBJ_LIMIT = 2.0\n  UPD_DUR = 0.1\n" +
             tail,
         {"Compulsory variable 'OBJ_LIMIT' has been defined 2 times"}},
        {"no update duration", head + "  CONTROL = C_OPT\n  C_OPT_ALGORITHM = OPT-CTR 7\n  OBJ_LIMIT = 1.0\n" + tail,
         {"Compulsory variable 'UPD_DUR' has been defined 0 times"}},
        {"update duration zero",
         head + "  CONTROL = C_OPT\n  C_OPT_ALGORITHM = OPT-CTR 7\n  OBJ_LIMIT = 1.0\n  UPD_DUR = 0.0\n" + tail,
         {"UPD_DUR = 0.000000 must be greater than zero. Exit!"}},
        {"nonlinear integrator", head + state_space + tail,
         {"Analysis No.1 uses the algorithm NEWMARK_NLN; control type STATE_SPACE needs ALGORITHM = NEWMARK_LIN. "
          "Exit!"},
         "NEWMARK_NLN"},
        {"central differences for C_OPT",
         head + "  CONTROL = C_OPT\n  C_OPT_ALGORITHM = OPT-CTR 7\n  OBJ_LIMIT = 1.0\n  UPD_DUR = 0.1\n" + tail,
         {"Analysis No.1 uses the algorithm CENTRALDIFFERENCES_LIN; control type C_OPT needs ALGORITHM = "
          "NEWMARK_LIN. Exit!"},
         "CENTRALDIFFERENCES_LIN"},
    };
    for (const Case& c : cases) {
        Model m;
        m.control = c.control;
        m.algorithm = c.algorithm;
        // The damping text serves as the place to append this because it ends up among the fields
        // of PC-ANALYSIS 1.
        if (c.algorithm == "NEWMARK_NLN") m.damping += "  EQUILIBRIUM_ACCURACY = 1e-10\n";
        const auto r = run_olvex_on(m.input());
        // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the name
        // tells which one failed.
        EXPECT_EQ(r.exit_status, 255) << c.name;
        const auto errors = r.err_messages();
        for (const std::string& message : c.messages) EXPECT_TRUE(contains(errors, message)) << c.name << ": " << r.out_err;
        EXPECT_FALSE(r.has_file("A_mtx.dat")) << c.name;
    }
}

// The only change from the default sensor is the equals sign after NODE. The error must also quote
// the rejected text, so that the user can find it in the input.
TEST(StateSpaceRun, SensorWithEqualsAfterNodeIsNotAccepted) {
    Model m;
    m.sensors = "CONTROL-SENS 1\n  TYPE = NODE_DISP\n  NODE = 3 D1 = 1.0\n\n";
    const auto r = run_olvex_on(m.input());
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_NE(r.out_err.find("has not been successfully parsed"), std::string::npos) << r.out_err;
    EXPECT_NE(r.out_err.find("NODE = 3 D1 = 1.0"), std::string::npos) << r.out_err;
}

TEST(StateSpaceRun, TwoControlBlocksAndTheExample) {
    // The second block's ID stands right after the keyword; the masterjob
    // names it, and only its (sensor-less) model is written.
    Model m;
    m.control += "PC-CONTROLPROBLEM2\n  ANALYSIS = PC-ANALYSIS 1  CONTROL = STATE_SPACE\n"
                 "  MODEL_REDUCTION = PC-MODEL_ORDER_REDUCTION 1  ACTUATORS = CONTROL-ACT 1  OUTPUT = PC-OUT 1\n\n";
    std::string input = m.input();
    // 31 is the length of the searched text. Including MASTERJOB in the search leaves the heading
    // of the first control block alone, which contains the same keyword and number.
    input.replace(input.find("MASTERJOB = PC-CONTROLPROBLEM 1"), 31, "MASTERJOB = PC-CONTROLPROBLEM 2");
    auto r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    // The first block has a sensor and would give one number in each of the first two lines, so
    // four empty lines show that the second block was the one used. Row 2 of B, the first velocity
    // row, holds its single actuator.
    EXPECT_EQ(r.file("C_mtx.dat"), "\n\n\n\n");
    EXPECT_EQ(rows_Of(r.file("B_mtx.dat"))[2].size(), 1u);

    // The shipped example is checked for its shape only: four states, hence four rows per file,
    // plus the leading line in A_mtx.dat.
    r = run_olvex_on(olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/state-space/chain.dat"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    for (const char* name : {"A_mtx.dat", "B_mtx.dat", "C_mtx.dat", "E_mtx.dat"})
        EXPECT_EQ(rows_Of(r.file(name)).size(), std::string(name) == "A_mtx.dat" ? 5u : 4u) << name;
}
