// Whole-program runs: the shell-stress example, and the input errors of the
// OPT-STATE_DERIVATIVE section and of the stress responses.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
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

// The smallest OPT-STATE_DERIVATIVE section the cases build on. It relies on PC-ANALYSIS 1 of
// kModel, so it is used only behind that text. Appending it twice gives the same ID twice, which
// is how the case "ID twice" is made.
const std::string kStateDerivative = "OPT-STATE_DERIVATIVE 1 : STA_LIN\n  ANALYSIS = PC-ANALYSIS 1\n";

// Every expected line appears in out.err, in this order.
void expect_Lines_In_Order(const std::vector<std::string>& messages, const std::vector<std::string>& expected,
                           const std::string& what) {
    // The position is kept across the expected lines and never goes back, which is what enforces
    // the order. Other messages may stand between two matches: with messages A, B, C the
    // expectation A, C passes (the position goes to 1, then 3), while C, A fails, because after C
    // nothing is left to search.
    size_t at = 0;
    for (const std::string& line : expected) {
        bool found = false;
        // No start value here, as the search resumes behind the previous match. A line that is not
        // found moves the position to the end, so every later expected line is reported as well;
        // the first failure is the one to look at.
        for (; at < messages.size(); ++at)
            if (messages[at] == line) {
                // The comparison before this is of whole lines, not of parts, so blanks and
                // punctuation in the expected text count.
                found = true;
                // The break skips the loop's own increment. Without this step one message could
                // satisfy two equal expected lines.
                ++at;
                break;
            }
        EXPECT_TRUE(found) << what << ": missing or out of order: \"" << line << "\"";
    }
}

}  // namespace

// Each case is a complete input of its own: the valid kModel followed by the blocks that hold the
// error. The model's MASTERJOB is the plain PC-ANALYSIS 1, so the errors are expected even though
// no optimization is asked for.
TEST(StressRuns, InputErrorsEndTheRunWithTheirLines) {
    struct Case {
        // Used only in failure texts, to tell which case failed.
        std::string name;
        // Appended to kModel, so it may refer to OPT-VAR 1, EL-DOMAIN 1 and analyses 1 and 2, and
        // a new analysis needs another ID (one case takes 3).
        std::string blocks;
        // The lines expected in the error output, in order; more lines may be written between
        // them.
        std::vector<std::string> lines;
    };
    // The texts are matched literally, so their spelling and trailing blanks are part of the
    // expectation. The first case does supply a state derivative section; what it lacks is the
    // response's own reference to it. The two STA_NONLIN cases expect different lines: over the
    // linear PC-ANALYSIS 1 the type is reported as not defined yet, over the nonlinear PC-ANALYSIS
    // 3 the analysis is reported as not of the correct type.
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
        // kModel ends with a newline, so the first heading of the blocks starts on a line of its
        // own.
        const auto run = run_olvex_on(kModel + c.blocks);
        // Not an ASSERT: with a wrong status the messages are still compared, and the remaining
        // cases still run.
        EXPECT_EQ(run.exit_status, 255) << c.name;
        expect_Lines_In_Order(run.err_messages(), c.lines, c.name);
    }
}

// The example: exit 0, and no design in the history has a stress above its
// limit (12) by more than the relative tolerance.
TEST(StressRuns, ShellStressExampleKeepsEveryStressBelowItsLimit) {
    const std::string input = olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/optimization/shell_stress.dat");
    // Stops here if no text was read, so that a wrong example path is not mistaken for a failing
    // run.
    ASSERT_FALSE(input.empty());
    const auto run = run_olvex_on(input, "shell_stress.dat");
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const std::vector<std::string> rows = olvex_test::split_lines(run.file("opt_response_iter_curve.dat"));
    // One heading row and at least two designs. With a single design the first and last energy
    // would be the same number and the strict comparison at the end could not hold.
    ASSERT_GE(rows.size(), 3u);
    double first_energy = 0.0, last_energy = 0.0;
    // Row 0 is the heading, so the designs start at 1.
    for (size_t r = 1; r < rows.size(); ++r) {
        // The columns are the step, the energy (the objective) and then the stresses, whose number
        // is not assumed while reading.
        std::istringstream in(rows[r]);
        int step = 0;
        double energy = 0.0;
        in >> step >> energy;
        std::vector<double> stresses;
        double s = 0.0;
        while (in >> s) stresses.push_back(s);
        // Reading stops at the end of the row or at the first text that is not a number, so this
        // catches a missing, an extra and an unreadable column alike.
        ASSERT_EQ(stresses.size(), 4u) << rows[r];
        // The tolerance is relative: a stress up to 12.0000012 still passes.
        for (double sigma : stresses) EXPECT_LE(sigma, 12.0 * (1.0 + 1e-7)) << rows[r];
        // The first data row is the start design, whose energy is compared with the hand value
        // below.
        if (r == 1) first_energy = energy;
        // Overwritten in every row, so that after the loop it holds the final design's energy.
        last_energy = energy;
    }
    // Hand value of the straight plate's membrane energy F^2 L / (2 E b t) =
    // 1 x 4 / (2 x 1000 x 0.1) = 0.02, less the shell's transverse
    // contraction; the optimization lowers it.
    EXPECT_NEAR(first_energy, 0.02, 0.002);
    // Only the two ends are compared; the energy may rise in between, for instance while a stress
    // is brought back to its limit.
    EXPECT_LT(last_energy, first_energy);
}

namespace {

// A Shell8 strip 4 x 1 (t 0.1, E 1000, nu 0.3, 4 x 1 elements) clamped at
// x = 0, a tip force 0.005 along z (a deflection of about a quarter of the
// span); PC-ANALYSIS 2 follows it over 5 steps of LD-CURVE 2 (`curve`, its
// points). The stress response: VMISES_TOP of element 2, mean over the
// points, over that analysis; one step of steepest descent. `masterjob` runs
// the optimization or the analysis alone.
std::string nonlinear_Strip(const std::string& curve, const std::string& masterjob) {
    // Both arguments are pasted in as they are. The masterjob comes without a newline, since the
    // next piece begins with one; the curve must be whole TIME/VAL lines, each ended by a newline,
    // or the LD-NODE heading would run into its last point. STRESS = 1 in PC-OUT 1 requests the
    // stresses that the test reads from the result file. The response is taken over the nonlinear
    // PC-ANALYSIS 2, while its state derivative names the linear PC-ANALYSIS 1, so both analyses
    // have to be present.
    return "PC-PROBLEM\n  MASTERJOB = " + masterjob +
           "\nPC-OUT 1 : GID\n  GEOM = 1  DISP = 1  STRESS = 1\nPC-SOLVER 1 : SANDIA_LDL\n"
           "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
           "  DOMAIN = EL-DOMAIN 1\n"
           "PC-ANALYSIS 2 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1\n  PATHCONTROL = FORCE\n  OUTPUT = PC-OUT 1\n"
           "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  CURVE = LD-CURVE 2\n  NUM_STEP = 5\n"
           "  MAX_ITER_EQUILIBRIUM = 30\n  EQUILIBRIUM_ACCURACY = 1e-10\n"
           "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 1.0\n"
           "EL-PROP 1 : SHELL8\n  MAT = EL-MAT 1  INT_TYPE_SHELL8 = FULL  THICKNESS = 0.1\n"
           "  EAS = 4, 0, 1, 0, 0  ANS = Q  FORCE = XYZ\nEL-PART 1 NAME = plate\nND-COOR\n"
           "  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n  NODE 3 X 2.0 Y 0.0 Z 0.0\n"
           "  NODE 4 X 3.0 Y 0.0 Z 0.0\n  NODE 5 X 4.0 Y 0.0 Z 0.0\n  NODE 6 X 0.0 Y 1.0 Z 0.0\n"
           "  NODE 7 X 1.0 Y 1.0 Z 0.0\n  NODE 8 X 2.0 Y 1.0 Z 0.0\n  NODE 9 X 3.0 Y 1.0 Z 0.0\n"
           "  NODE 10 X 4.0 Y 1.0 Z 0.0\n"
           "EL-TOP 1\n  NEL 1 1 1 1 2 7 6\n  NEL 2 1 1 2 3 8 7\n  NEL 3 1 1 3 4 9 8\n  NEL 4 1 1 4 5 10 9\n"
           "BC-DIRICHLET 1 : SPC-ZERO\n"
           "  NODE 1 DISP_X DISP_Y DISP_Z DIR_DIFF_SHELL8_X DIR_DIFF_SHELL8_Y DIR_DIFF_SHELL8_Z\n"
           "  NODE 6 DISP_X DISP_Y DISP_Z DIR_DIFF_SHELL8_X DIR_DIFF_SHELL8_Y DIR_DIFF_SHELL8_Z\n"
           "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 1.0 VAL = 1.0\n"
           "LD-CURVE 2 TYPE = DISCRETE\n" + curve +
           "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n  NODE 5 D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 0.0025\n"
           "  NODE 10 D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 0.0025\n"
           "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
           "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\nEL-SET 1 NAME = two\n  NEL 2\n"
           "OPT-VAR 1\n  TYPE = NODE 2 SUBTYPE = VEC D1 = 0.0 D2 = 0.0 D3 = 1.0\n"
           "  TYPE = NODE 3 SUBTYPE = VEC D1 = 0.0 D2 = 0.0 D3 = 1.0\n"
           "  TYPE = NODE 7 SUBTYPE = VEC D1 = 0.0 D2 = 1.0 D3 = 0.0\n"
           "  TYPE = NODE 8 SUBTYPE = VEC D1 = 0.0 D2 = 1.0 D3 = 0.0\n"
           "OPT-STATE_DERIVATIVE 1 : STA_LIN\n  ANALYSIS = PC-ANALYSIS 1  ETA = 1e-8\n"
           "OPT-RESPONSE_FCT 1 : STRESS\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 2  ELEMENTS = EL-SET 1\n"
           "  STRESS_TYPE = VMISES_TOP  AVERAGE_GP = 1  STATE_DERIVATIVE = OPT-STATE_DERIVATIVE 1\n"
           "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n"
           "OPT-LINE_SEARCH 1 : FIXED MAX_STEP_LENGTH = 0.01\n"
           "OPT-CONVERGENCE 1 MAX_STEP = 1 OBJECTIVE_TOL = 1e-12 CONVERGENCE_STEPS = 1\n"
           "OPT-CTR 1 : STEEP_DESC_NAND\n  OBJ = OPT-RESPONSE_FCT 1\n  LINE_SEARCH = OPT-LINE_SEARCH 1\n"
           "  CONVERGENCE_CONTROL = OPT-CONVERGENCE 1\n  DOMAIN = EL-DOMAIN 1\n  OUTPUT = PC-OUT 1\n";
}

}  // namespace

// A stress over nonlinear statics is that of the end of the load path: the
// first history row equals the mean "von Mises Top" of element 2 that the
// analysis alone writes at its last step, whether the curve rises from 0 over
// the steps or stands at 1 from the start (one end state, so both curves
// write the same mean), and its gradient is not zero.
TEST(StressRuns, NonlinearStressIsMeasuredAtTheEndOfTheLoadPath) {
    // The points of LD-CURVE 2. Both lists end with VAL = 1.0 at TIME = 5.0, so the final load is
    // the same and only the way to it differs.
    const std::vector<std::pair<const char*, std::string>> curves = {
        {"ramp", "  TIME = 0.0 VAL = 0.0\n  TIME = 5.0 VAL = 1.0\n"},
        {"constant", "  TIME = 0.0 VAL = 1.0\n  TIME = 5.0 VAL = 1.0\n"}};
    // Zero stands for "no curve done yet"; the loaded strip's mean von Mises stress is positive,
    // so it cannot be confused with a result.
    double first_mean = 0.0;
    for (const auto& curve : curves) {
        // The reference value: the analysis alone, on the unchanged geometry, with its stresses
        // taken from the result file and not from the stress response under test.
        const auto alone = run_olvex_on(nonlinear_Strip(curve.second, "PC-ANALYSIS 2"));
        ASSERT_EQ(alone.exit_status, 0) << curve.first << alone.out_err;
        const olvex_test::GidResults results = olvex_test::GidResults::parse(alone.file("out.post.res"));
        const olvex_test::GidResult& top = results.last("von Mises Top");
        // Makes sure the block belongs to the fifth and last step. A path that ended early would
        // give the stress of a smaller load. The exact comparison is fine, as 5 is represented
        // exactly in a double.
        ASSERT_EQ(top.step, 5.0) << curve.first;
        // Checked first so that a result without element 2 fails with the curve's name instead of
        // an exception from the lookups below.
        ASSERT_EQ(top.elements.count(2), 1u) << curve.first;
        double mean = 0.0;
        for (const std::vector<double>& point : top.elements.at(2)) mean += point.at(0);
        // The plain mean over the element's points, to match AVERAGE_GP = 1 of the response.
        mean /= static_cast<double>(top.elements.at(2).size());
        // The ramp sets the reference, so its own comparison below holds trivially; the constant
        // curve is the one really compared.
        if (first_mean == 0.0) first_mean = mean;
        // An absolute tolerance, wider than the relative one used for the response below: the two
        // paths reach the end state through different iterations, each stopped at a finite
        // accuracy.
        EXPECT_NEAR(mean, first_mean, 5e-5) << curve.first;

        // The same model and curve again, now with the optimization as master job.
        const auto run = run_olvex_on(nonlinear_Strip(curve.second, "OPT-CTR 1"));
        ASSERT_EQ(run.exit_status, 0) << curve.first << run.out_err;
        const std::vector<std::string> rows = olvex_test::split_lines(run.file("opt_response_iter_curve.dat"));
        // The heading and at least the start design.
        ASSERT_GE(rows.size(), 2u) << curve.first;
        // Row 1 belongs to the start design. Later rows have moved nodes and could not be compared
        // with the analysis run above.
        std::istringstream first(rows[1]);
        int step = 0;
        double value = 0.0;
        first >> step >> value;
        EXPECT_NEAR(value, mean, 1e-6 * mean) << curve.first;
        // The zero gradient is detected through the log: none of its lines may contain this text.
        // If the wording of that message changes, this check passes without testing anything, so
        // the two must be kept alike.
        for (const std::string& line : run.log_messages())
            EXPECT_EQ(line.find("all entries are zero"), std::string::npos) << curve.first << ": " << line;
    }
}

// Steepest descent on the buckling aggregate of the Euler strip of the
// shell-buckling example (variables: the tip nodes along x, node 5 along y):
// every step lowers the aggregate, as shortening the strip raises every load
// factor.
TEST(StressRuns, SteepestDescentLowersTheBucklingAggregate) {
    std::string input = olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/shell_buckling/shell_buckling.dat");
    const std::string masterjob = "MASTERJOB = PC-ANALYSIS 1";
    // Without this check a changed example would make the replace below throw, as it would be
    // given npos as its position.
    ASSERT_NE(input.find(masterjob), std::string::npos);
    // The example runs its analysis only; the optimization sections appended below take effect
    // through this change of master job.
    input.replace(input.find(masterjob), masterjob.size(), "MASTERJOB = OPT-CTR 1");
    // The added sections use PC-ANALYSIS 1, EL-DOMAIN 1, PC-OUT 1 and the nodes 5, 21 and 42 of
    // the example, so renumbering there breaks this test. The example's text also has to end with
    // a newline for the first heading to stand on its own line.
    input += "OPT-VAR 1\n  TYPE = NODE 21 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0\n"
             "  TYPE = NODE 42 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0\n"
             "  TYPE = NODE 5 SUBTYPE = VEC D1 = 0.0 D2 = 1.0 D3 = 0.0\n"
             "OPT-RESPONSE_FCT 1 : LIN_BUCKLING_KS\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1  RHO = 1.0\n"
             "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n"
             "OPT-LINE_SEARCH 1 : FIXED MAX_STEP_LENGTH = 0.05\n"
             "OPT-CONVERGENCE 1 MAX_STEP = 3 OBJECTIVE_TOL = 1e-12 CONVERGENCE_STEPS = 1\n"
             "OPT-CTR 1 : STEEP_DESC_NAND\n  OBJ = OPT-RESPONSE_FCT 1\n  LINE_SEARCH = OPT-LINE_SEARCH 1\n"
             "  CONVERGENCE_CONTROL = OPT-CONVERGENCE 1\n  DOMAIN = EL-DOMAIN 1\n  OUTPUT = PC-OUT 1\n";
    const auto run = run_olvex_on(input, "shell_buckling.dat");
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const std::vector<std::string> rows = olvex_test::split_lines(run.file("opt_response_iter_curve.dat"));
    // The heading and at least three designs, which gives two or more comparisons in the loop.
    ASSERT_GE(rows.size(), 4u);
    double previous = 0.0;
    for (size_t r = 1; r < rows.size(); ++r) {
        std::istringstream in(rows[r]);
        int step = 0;
        double value = 0.0;
        in >> step >> value;
        // Also catches a row that cannot be read, since the value then stays 0.
        ASSERT_GT(value, 0.0) << rows[r];
        // The start design has no predecessor; compared with the initial 0 it would fail, as its
        // value is positive.
        if (r > 1) {
            EXPECT_LT(value, previous) << rows[r];
        }
        // Each design is compared with the one directly before it, so a single rise fails even if
        // the last value is below the first.
        previous = value;
    }
}

// The exact semi-analytic variant removes rigid-body rotations, which a QUAD1
// element does not give: the run ends with the element's lines, then one
// naming the response block, its line and the elements the variant takes.
TEST(StressRuns, ExactVariantOnQuadsNamesTheResponseBlock) {
    // Two QUAD1 elements in a row, with a setup that is otherwise complete, so that the choice of
    // SA is what ends the run. The response block has a heading of its own line, whose number the
    // error message must give.
    const std::string input =
        "PC-PROBLEM\n  MASTERJOB = OPT-CTR 1\nPC-OUT 1 : GID\n  GEOM = 1  DISP = 1\nPC-SOLVER 1 : SANDIA_LDL\n"
        "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 1.0\n"
        "EL-PROP 1 : QUAD1\n  MODE = PSTRESS\n  THICKNESS = 0.1\n  MAT = EL-MAT 1\n  INT_TYPE_QUAD = FULL\n"
        "EL-PART 1 NAME = row\nND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n"
        "  NODE 3 X 2.0 Y 0.0 Z 0.0\n  NODE 4 X 0.0 Y 1.0 Z 0.0\n  NODE 5 X 1.0 Y 1.0 Z 0.0\n"
        "  NODE 6 X 2.0 Y 1.0 Z 0.0\nEL-TOP 1\n  NEL 1 1 1 1 2 5 4\n  NEL 2 1 1 2 3 6 5\n"
        "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y\n  NODE 4 DISP_X\n"
        "LD-NODE 1 TYPE = FORCE\n  NODE 3 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
        "  NODE 6 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
        "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
        "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
        "  DOMAIN = EL-DOMAIN 1\n"
        "OPT-VAR 1\n  TYPE = NODE 3 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0\n"
        "OPT-RESPONSE_FCT 1 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
        "  GRAD = ADJOINT  SA = EXACT_SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n"
        "OPT-LINE_SEARCH 1 : FIXED MAX_STEP_LENGTH = 0.01\n"
        "OPT-CONVERGENCE 1 MAX_STEP = 1 OBJECTIVE_TOL = 1e-12 CONVERGENCE_STEPS = 1\n"
        "OPT-CTR 1 : STEEP_DESC_NAND\n  OBJ = OPT-RESPONSE_FCT 1\n  LINE_SEARCH = OPT-LINE_SEARCH 1\n"
        "  CONVERGENCE_CONTROL = OPT-CONVERGENCE 1\n  DOMAIN = EL-DOMAIN 1\n  OUTPUT = PC-OUT 1\n";
    // The full heading is searched, because OPT-RESPONSE_FCT 1 alone also appears in the OBJ entry
    // of OPT-CTR 1.
    const std::string head = "OPT-RESPONSE_FCT 1 : STRAIN_ENERGY_LIN";
    // Everything before the heading, which ends with a newline.
    const std::vector<std::string> lines = olvex_test::split_lines(input.substr(0, input.find(head)));
    const std::string line = std::to_string(lines.size() + 1);
    // No file name is passed here, and the expected message calls the input model.dat.
    const auto run = run_olvex_on(input);
    EXPECT_EQ(run.exit_status, 255);
    // The element's three lines come first and the explanation after them, as one single message
    // line that has to match in full, including the line number.
    expect_Lines_In_Order(run.err_messages(),
                          {"Error in ElementBasis::comp_rigid_body_rotvecs_lin:",
                           "ElementBasis::comp_rigid_body_rotvecs_lin:", "Function not available",
                           "OPT-RESPONSE_FCT 1 (model.dat line " + line +
                               "): SA = EXACT_SEMI_ANALYTIC removes the rigid-body rotations of the elements, which "
                               "only shells (SHELL8) and hexahedra (SOLIDHEXA1) give; for other elements give SA = "
                               "SEMI_ANALYTIC. Exit!"},
                          "QUAD1");
}
