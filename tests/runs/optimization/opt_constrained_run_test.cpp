// Whole-program runs of the constrained methods and the three-point line
// search: feasible directions and the augmented Lagrangian on the strip with
// a plane bound or a mass limit, quadratic minima over node-load variables,
// node variables sharing a node, and the ends of runs that cannot go on.

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::run_olvex_on;
using Lines = std::vector<std::string>;

namespace {

std::string constrained() {
    return olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/optimization/constrained.dat");
}

std::string constrained_With(const std::string& from, const std::string& to) {
    std::string s = constrained();
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

bool has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool has_Prefix(const Lines& lines, const std::string& prefix) {
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0) return true;
    return false;
}

// The rows of the response history, without its header.
std::vector<std::vector<double>> history_Rows(const std::string& text) {
    std::vector<std::vector<double>> rows;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::vector<double> row;
        double v;
        while (l >> v) row.push_back(v);
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST(OptConstrainedRun, FeasibleDirectionsStopAtThePlane) {
    auto r = run_olvex_on(constrained());
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto rows = history_Rows(r.file("opt_response_iter_curve.dat"));
    ASSERT_EQ(rows.size(), 3u);
    // Mass 0.1 L: L = 10, 9.6 (step 0.4) and 9.5, where the constraint
    // (the distance beyond x = 9.5) reaches 0.
    EXPECT_NEAR(rows[0][1], 1.0, 1e-12);
    EXPECT_NEAR(rows[1][1], 0.96, 1e-12);
    EXPECT_NEAR(rows[2][1], 0.95, 1e-12);
    for (const auto& row : rows) EXPECT_LE(row[2], 1e-12);  // no accepted design violates the plane
    for (const char* node : {"  NODE  2   X  9.5   Y  0   Z  0\n", "  NODE  3   X  9.5   Y  1   Z  0\n"})
        EXPECT_NE(r.file("opt_restart_file_2.dat").find(node), std::string::npos) << node;
    EXPECT_NE(r.file("opt_restart_file_2.dat").find(" THETA = 1 \n"), std::string::npos);
    const Lines log = r.log_messages();
    EXPECT_TRUE(has(log, "###  OptProblemNandFeasDir: performing iteration step 1  ###"));
    EXPECT_TRUE(has(log, "###  OptProblemNandFeasDir: performing iteration step  2  ###"));
    // At the plane the objective and constraint gradients oppose each other:
    // the feasible direction is zero, the optimum is reached, and the run
    // ends there instead of searching along no direction.
    EXPECT_TRUE(has(log, "Matching convergence criterion: No feasible direction lowers the objective: optimality "
                         "conditions of the active constraints met!"));
    EXPECT_TRUE(has(log, "Optimization converged after 3 steps!"));
    EXPECT_FALSE(has_Prefix(log, "Optimization step 3 not successful!"));
    for (const std::string& m : r.err_messages()) EXPECT_EQ(m.find("Error"), std::string::npos) << m;
}

TEST(OptConstrainedRun, FeasibleDirectionsRefuseEqualityConstraints) {
    auto r = run_olvex_on(constrained_With("CONSTRAINT_TYPE = INEQUALITY_LT", "CONSTRAINT_TYPE = EQUALITY"));
    EXPECT_EQ(r.exit_status, 255);
    const Lines err = r.err_messages();
    const Lines expected = {"OptProblemNandFeasDir::OptProblemNandFeasDir: Equality constraints ",
                            "cannot be considered in Feasible Direction Method!", "Exit!"};
    EXPECT_NE(std::search(err.begin(), err.end(), expected.begin(), expected.end()), err.end()) << r.out_err;
}

TEST(OptConstrainedRun, AugmentedLagrangianPenaltyAndSummary) {
    std::string input = constrained_With("FEAS_DIR_NAND", "ALM_NAND");
    input.replace(input.find("  THETA = 1.0\n"), 14, "  PENALTY = 1 GAMMA = 1.1 PENALTY_MAX = 1.2\n");
    auto r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const Lines log = r.log_messages();
    EXPECT_TRUE(has(log, "###  OptProblemNandALM: performing iteration step 1  ###"));
    EXPECT_TRUE(has(log, "  ID   |     type     |   active   |   lambda   |   value    |    tol    |     psi    "));
    Lines penalties;
    for (const std::string& line : log)
        if (line.rfind("Actual penalty parameter:", 0) == 0) penalties.push_back(line);
    ASSERT_GE(penalties.size(), 2u);
    EXPECT_EQ(penalties[0], "Actual penalty parameter:  1.100000");
    EXPECT_EQ(penalties[1], "Actual penalty parameter:  1.200000");
    const std::string restart = r.file("opt_restart_file_1.dat");
    EXPECT_NE(restart.find(" PENALTY = 1.1 \n GAMMA = 1.1 \n PENALTY_MAX = 1.2 \n"), std::string::npos) << restart;
    // The search along the augmented Lagrange function ends on the plane
    // (L = 9.5, mass 0.95) with the constraint met and its multiplier at the
    // ratio of the gradients, d(mass)/d(mean x) = 0.1 over d(distance) = 1.
    const auto rows = history_Rows(r.file("opt_response_iter_curve.dat"));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_NEAR(rows.back()[1], 0.95, 1e-9);
    EXPECT_LT(rows.back()[2], 1e-7);
    EXPECT_GT(rows.back()[2], -1e-9);
    EXPECT_TRUE(has_Prefix(log, "Optimization converged after "));
    EXPECT_TRUE(has_Prefix(log, "   2      inequality       yes       0.100000     0.000000"));

    input.replace(input.find("  PENALTY = 1 "), 14, "  PENALTY = -1 ");
    r = run_olvex_on(input);
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_TRUE(has(r.err_messages(), "OptProblemNandALM::OptProblemNandALM: Negative Penalty parameter not valid!"));
}

namespace {

// Quads of 1 x 1 in a row (E = 1000, nu = 0, t = 0.1: each a spring of
// k = 100), the left end held, 0.5 along x at each tip node; node-load
// variables add v to the loads of a node pair. Two quads, the variable on the
// middle pair: W(v) = (4 v^2 + 4 v + 2) / 200, least at v = -0.5 with
// W = 0.005.
const std::string kTwoQuads =
    "PC-PROBLEM\n"
    "  MASTERJOB = OPT-CTR 1\n"
    "PC-OUT 1 : GID\n"
    "  GEOM = 1  DISP = 1\n"
    "PC-SOLVER 1 : SANDIA_LDL\n"
    "PC-ANALYSIS 1 : STA_GEO_LIN\n"
    "  SOLVER = PC-SOLVER 1\n"
    "  OUTPUT = PC-OUT 1\n"
    "  COMPCASE = LD-COM 1\n"
    "  DOMAIN = EL-DOMAIN 1\n"
    "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n"
    "  EMOD = 1000.0  NUE = 0.0  DENS = 1.0\n"
    "EL-PROP 1 : QUAD1\n"
    "  MODE = PSTRESS\n"
    "  THICKNESS = 0.1\n"
    "  MAT = EL-MAT 1\n"
    "  INT_TYPE_QUAD = FULL\n"
    "EL-PART 1 NAME = row\n"
    "ND-COOR\n"
    "  NODE 1 X 0.0 Y 0.0 Z 0.0\n"
    "  NODE 2 X 1.0 Y 0.0 Z 0.0\n"
    "  NODE 3 X 2.0 Y 0.0 Z 0.0\n"
    "  NODE 4 X 0.0 Y 1.0 Z 0.0\n"
    "  NODE 5 X 1.0 Y 1.0 Z 0.0\n"
    "  NODE 6 X 2.0 Y 1.0 Z 0.0\n"
    "EL-TOP 1\n"
    "  NEL 1 1 1 1 2 5 4\n"
    "  NEL 2 1 1 2 3 6 5\n"
    "BC-DIRICHLET 1 : SPC-ZERO\n"
    "  NODE 1 DISP_X DISP_Y\n"
    "  NODE 4 DISP_X\n"
    "LD-NODE 1 TYPE = FORCE\n"
    "  NODE 3 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
    "  NODE 6 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
    "LD-NODE 2 TYPE = FORCE\n"
    "  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.0\n"
    "  NODE 5 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.0\n"
    "LD-COM 1\n"
    "  TYPE = LD-NODE 1 FAC = 1.0\n"
    "  TYPE = LD-NODE 2 FAC = 1.0\n"
    "  TYPE = BC-DIRICHLET 1\n"
    "EL-DOMAIN 1\n"
    "  ELEMENTS = EL-TOP 1\n"
    "OPT-VAR 1\n"
    "  TYPE =LD-NODE 2\n"
    "OPT-RESPONSE_FCT 1 : STRAIN_ENERGY_LIN\n"
    "  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
    "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD\n"
    "OPT-LINE_SEARCH 1 : 3-POINT MAX_STEP_LENGTH = 1.0\n"
    "OPT-CONVERGENCE 1 MAX_STEP = 1 OBJECTIVE_TOL = 0.01 CONVERGENCE_STEPS = 1\n"
    "OPT-CTR 1 : STEEP_DESC_NAND\n"
    "  OBJ = OPT-RESPONSE_FCT 1\n"
    "  LINE_SEARCH = OPT-LINE_SEARCH 1\n"
    "  CONVERGENCE_CONTROL = OPT-CONVERGENCE 1\n"
    "  DOMAIN = EL-DOMAIN 1\n"
    "  RESTART_DATA_FREQ = 1\n";

// Three quads, variables on the pairs at x = 1 and x = 2: with the
// flexibilities c_ij = min(x_i, x_j) / k the least energy is at
// p* = -C^-1 c F0 = (0, -0.5) per node, W = 0.005 (only the last quad is
// stretched, by the tip load 1).
const std::string kThreeQuads =
    "PC-PROBLEM\n"
    "  MASTERJOB = OPT-CTR 1\n"
    "PC-OUT 1 : GID\n"
    "  GEOM = 1  DISP = 1\n"
    "PC-SOLVER 1 : SANDIA_LDL\n"
    "PC-ANALYSIS 1 : STA_GEO_LIN\n"
    "  SOLVER = PC-SOLVER 1\n"
    "  OUTPUT = PC-OUT 1\n"
    "  COMPCASE = LD-COM 1\n"
    "  DOMAIN = EL-DOMAIN 1\n"
    "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n"
    "  EMOD = 1000.0  NUE = 0.0  DENS = 1.0\n"
    "EL-PROP 1 : QUAD1\n"
    "  MODE = PSTRESS\n"
    "  THICKNESS = 0.1\n"
    "  MAT = EL-MAT 1\n"
    "  INT_TYPE_QUAD = FULL\n"
    "EL-PART 1 NAME = row\n"
    "ND-COOR\n"
    "  NODE 1 X 0.0 Y 0.0 Z 0.0\n"
    "  NODE 2 X 1.0 Y 0.0 Z 0.0\n"
    "  NODE 3 X 2.0 Y 0.0 Z 0.0\n"
    "  NODE 4 X 3.0 Y 0.0 Z 0.0\n"
    "  NODE 5 X 0.0 Y 1.0 Z 0.0\n"
    "  NODE 6 X 1.0 Y 1.0 Z 0.0\n"
    "  NODE 7 X 2.0 Y 1.0 Z 0.0\n"
    "  NODE 8 X 3.0 Y 1.0 Z 0.0\n"
    "EL-TOP 1\n"
    "  NEL 1 1 1 1 2 6 5\n"
    "  NEL 2 1 1 2 3 7 6\n"
    "  NEL 3 1 1 3 4 8 7\n"
    "BC-DIRICHLET 1 : SPC-ZERO\n"
    "  NODE 1 DISP_X DISP_Y\n"
    "  NODE 5 DISP_X\n"
    "LD-NODE 1 TYPE = FORCE\n"
    "  NODE 4 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
    "  NODE 8 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
    "LD-NODE 2 TYPE = FORCE\n"
    "  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.0\n"
    "  NODE 6 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.0\n"
    "LD-NODE 3 TYPE = FORCE\n"
    "  NODE 3 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.0\n"
    "  NODE 7 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.0\n"
    "LD-COM 1\n"
    "  TYPE = LD-NODE 1 FAC = 1.0\n"
    "  TYPE = LD-NODE 2 FAC = 1.0\n"
    "  TYPE = LD-NODE 3 FAC = 1.0\n"
    "  TYPE = BC-DIRICHLET 1\n"
    "EL-DOMAIN 1\n"
    "  ELEMENTS = EL-TOP 1\n"
    "OPT-VAR 1\n"
    "  TYPE =LD-NODE 2\n"
    "  TYPE =LD-NODE 3\n"
    "OPT-RESPONSE_FCT 1 : STRAIN_ENERGY_LIN\n"
    "  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
    "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD\n"
    "OPT-LINE_SEARCH 1 : 3-POINT MAX_STEP_LENGTH = 1.0\n"
    "OPT-CONVERGENCE 1 MAX_STEP = 200 OBJECTIVE_TOL = 1e-10 CONVERGENCE_STEPS = 1\n"
    "OPT-CTR 1 : STEEP_DESC_NAND\n"
    "  OBJ = OPT-RESPONSE_FCT 1\n"
    "  LINE_SEARCH = OPT-LINE_SEARCH 1\n"
    "  CONVERGENCE_CONTROL = OPT-CONVERGENCE 1\n"
    "  DOMAIN = EL-DOMAIN 1\n"
    "  RESTART_DATA_FREQ = 1\n";

std::string replaced(std::string s, const std::string& from, const std::string& to) {
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

}  // namespace

TEST(OptConstrainedRun, ThreePointSearchFindsTheQuadraticMinimumInOneStep) {
    for (const char* method : {"STEEP_DESC_NAND", "CG_NAND"}) {
        auto r = run_olvex_on(replaced(kTwoQuads, "STEEP_DESC_NAND", method));
        ASSERT_EQ(r.exit_status, 0) << method << r.out_err;
        const auto rows = history_Rows(r.file("opt_response_iter_curve.dat"));
        ASSERT_EQ(rows.size(), 2u) << method;
        EXPECT_NEAR(rows[0][1], 0.01, 1e-12) << method;  // W(0)
        EXPECT_NEAR(rows[1][1], 0.005, 1e-12) << method;  // W(-0.5)
        const Lines log = r.log_messages();
        // Steps 0.5 (v = -0.5) and 1 (v = -1, W = 0.01 again) fit a parabola
        // whose minimum is the first trial.
        EXPECT_TRUE(has(log, "    P 2            0.500000       5.000000e-03          true ")) << method;
        EXPECT_TRUE(has(log, "    P 3            1.000000       1.000000e-02          true ")) << method;
        EXPECT_TRUE(has(log, "    opt            0.500000       5.000000e-03          true ")) << method;
    }
}

TEST(OptConstrainedRun, TwoLoadVariablesConvergeToTheClosedForm) {
    for (const char* method : {"STEEP_DESC_NAND", "CG_NAND"}) {
        auto r = run_olvex_on(replaced(kThreeQuads, "STEEP_DESC_NAND", method));
        ASSERT_EQ(r.exit_status, 0) << method << r.out_err;
        const auto rows = history_Rows(r.file("opt_response_iter_curve.dat"));
        ASSERT_GE(rows.size(), 2u) << method;
        EXPECT_NEAR(rows.back()[1], 0.005, 0.005 * 1e-6) << method;
        EXPECT_TRUE(has_Prefix(r.log_messages(), "Optimization converged after ")) << method;
    }
}

namespace {

// Two quads between held ends at x = 0 and x = 2 (thickness 0.1 left, 0.4
// right), pulled by 1 at the middle pair x = a, which moves. The energy
// W = 1 / (2 (k1 + k2)) with k1 = 100 / a, k2 = 400 / (2 - a) is largest at
// a* = 2 sqrt(0.1) / (sqrt(0.1) + sqrt(0.4)) = 2/3, where W = 1/900; WEIGHT
// -1 makes the most compliant position the minimum.
const std::string kInteriorOptimum =
    "PC-PROBLEM\n"
    "  MASTERJOB = OPT-CTR 1\n"
    "PC-OUT 1 : GID\n"
    "  GEOM = 1  DISP = 1\n"
    "PC-SOLVER 1 : SANDIA_LDL\n"
    "PC-ANALYSIS 1 : STA_GEO_LIN\n"
    "  SOLVER = PC-SOLVER 1\n"
    "  OUTPUT = PC-OUT 1\n"
    "  COMPCASE = LD-COM 1\n"
    "  DOMAIN = EL-DOMAIN 1\n"
    "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n"
    "  EMOD = 1000.0  NUE = 0.0  DENS = 1.0\n"
    "EL-PROP 1 : QUAD1\n"
    "  MODE = PSTRESS\n"
    "  THICKNESS = 0.1\n"
    "  MAT = EL-MAT 1\n"
    "  INT_TYPE_QUAD = FULL\n"
    "EL-PROP 2 : QUAD1\n"
    "  MODE = PSTRESS\n"
    "  THICKNESS = 0.4\n"
    "  MAT = EL-MAT 1\n"
    "  INT_TYPE_QUAD = FULL\n"
    "EL-PART 1 NAME = row\n"
    "ND-COOR\n"
    "  NODE 1 X 0.0 Y 0.0 Z 0.0\n"
    "  NODE 2 X 1.0 Y 0.0 Z 0.0\n"
    "  NODE 3 X 2.0 Y 0.0 Z 0.0\n"
    "  NODE 4 X 0.0 Y 1.0 Z 0.0\n"
    "  NODE 5 X 1.0 Y 1.0 Z 0.0\n"
    "  NODE 6 X 2.0 Y 1.0 Z 0.0\n"
    "EL-TOP 1\n"
    "  NEL 1 1 1 1 2 5 4\n"
    "  NEL 2 1 2 2 3 6 5\n"
    "BC-DIRICHLET 1 : SPC-ZERO\n"
    "  NODE 1 DISP_X DISP_Y\n"
    "  NODE 4 DISP_X\n"
    "  NODE 3 DISP_X\n"
    "  NODE 6 DISP_X\n"
    "LD-NODE 1 TYPE = FORCE\n"
    "  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
    "  NODE 5 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
    "LD-COM 1\n"
    "  TYPE = LD-NODE 1 FAC = 1.0\n"
    "  TYPE = BC-DIRICHLET 1\n"
    "EL-DOMAIN 1\n"
    "  ELEMENTS = EL-TOP 1\n"
    "OPT-VAR 1\n"
    "  TYPE = NODE 2 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0\n"
    "  TYPE = NODE 5 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0\n"
    "OPT-RESPONSE_FCT 1 : STRAIN_ENERGY_LIN\n"
    "  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1  WEIGHT = -1.0\n"
    "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD\n"
    "OPT-LINE_SEARCH 1 : 3-POINT_ADAPTIVE MAX_STEP_LENGTH = 0.5 MIN_STEP_LENGTH = 0.01 MAX_NUM_RESTART = 3\n"
    "OPT-CONVERGENCE 1 MAX_STEP = 100 OBJECTIVE_TOL = 1e-8 CONVERGENCE_STEPS = 3\n"
    "OPT-CTR 1 : STEEP_DESC_NAND\n"
    "  OBJ = OPT-RESPONSE_FCT 1\n"
    "  LINE_SEARCH = OPT-LINE_SEARCH 1\n"
    "  CONVERGENCE_CONTROL = OPT-CONVERGENCE 1\n"
    "  DOMAIN = EL-DOMAIN 1\n"
    "  RESTART_DATA_FREQ = -1\n";

// A coordinate ("X", "Y" or "Z") of a node in a restart file.
double node_Coordinate(const std::string& restart, const std::string& node, const std::string& axis = "X") {
    const size_t line = restart.find("  NODE  " + node + "   X  ");
    EXPECT_NE(line, std::string::npos) << node;
    if (line == std::string::npos) return 0.0;
    const size_t at = restart.find("   " + axis + "  ", line + 7 + node.size());
    return at == std::string::npos ? 0.0 : std::atof(restart.c_str() + at + 6);
}

double node_X(const std::string& restart, const std::string& node) { return node_Coordinate(restart, node); }

// The restart file written when the run converged.
std::string converged_Restart(const olvex_test::RunResult& r) {
    std::string converged;
    for (const std::string& l : r.log_messages())
        if (l.rfind("Optimization converged after ", 0) == 0) converged = l;
    EXPECT_FALSE(converged.empty());
    return r.file("opt_restart_file_" + std::to_string(std::atoi(converged.c_str() + 29)) + ".dat");
}

}  // namespace

TEST(OptConstrainedRun, AdaptiveThreePointSearchFindsAnInteriorOptimum) {
    auto r = run_olvex_on(kInteriorOptimum);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto rows = history_Rows(r.file("opt_response_iter_curve.dat"));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_NEAR(rows.back()[1], -1.0 / 900.0, 2e-6 / 900.0);
    const std::string restart = converged_Restart(r);
    EXPECT_NEAR(node_X(restart, "2"), 2.0 / 3.0, 1e-3);
    EXPECT_NEAR(node_X(restart, "5"), 2.0 / 3.0, 1e-3);
}

TEST(OptConstrainedRun, EveryThreePointTypeRunsFromTheInput) {
    const std::string strip = olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/optimization/strip.dat");
    const std::string three_head = "--------------  Summary of 3 point line search data ---------------";
    const std::string fixed_head = "-------------------  Summary of line search data ------------------";
    const struct {
        const char* block;
        std::string first_summary;
    } cases[] = {
        {"3-POINT MAX_STEP_LENGTH = 0.1 MIN_STEP_LENGTH = 0.05", three_head},
        {"3-POINT_ADAPTIVE MAX_STEP_LENGTH = 0.1 MIN_STEP_LENGTH = 0.05 MAX_NUM_RESTART = 2", three_head},
        {"ARMIJO_3-POINT_ADAPTIVE MAX_STEP_LENGTH = 0.1 MIN_STEP_LENGTH = 0.05 ARMIJO_PARAMETER = 0.001", fixed_head},
        {"FDS_3-POINT_ADAPTIVE MAX_STEP_LENGTH = 0.1 MIN_STEP_LENGTH = 0.05 MIN_NMB_FEASIBLE_STEPS = 2", fixed_head},
    };
    for (const auto& c : cases) {
        auto r = run_olvex_on(replaced(strip, "FIXED MAX_STEP_LENGTH = 0.1", c.block));
        ASSERT_EQ(r.exit_status, 0) << c.block << r.out_err;
        const Lines log = r.log_messages();
        const auto first = std::find_if(log.begin(), log.end(), [&](const std::string& l) {
            return l == three_head || l == fixed_head;
        });
        ASSERT_NE(first, log.end()) << c.block;
        EXPECT_EQ(*first, c.first_summary) << c.block;
        EXPECT_TRUE(has(log, three_head)) << c.block;  // every type reaches the three-point search
        // The strip shortens until the bound stops it at L = 9.75.
        const auto rows = history_Rows(r.file("opt_response_iter_curve.dat"));
        ASSERT_GE(rows.size(), 2u) << c.block;
        EXPECT_LT(rows.back()[1], 0.05) << c.block;
        EXPECT_GE(rows.back()[1], 0.04875 - 1e-12) << c.block;
    }
    auto r = run_olvex_on(replaced(strip, "FIXED MAX_STEP_LENGTH = 0.1", "3-POINT MAX_STEP_LENGTH = 0.1 MIN_STEP_LENGTH = 0.05"));
    EXPECT_NE(r.out_err.find("Simple 3 Point Line Search does not consider 'MIN_STEP_LENGTH'!"), std::string::npos);
}

namespace {

// Four quads around the centre node 5, all outer nodes held, pulled at the
// centre by (1, 1); thicknesses 0.1 and, bottom right, 0.4. WEIGHT -1 makes
// the most compliant position of the centre the minimum, which lies off the
// start (1, 1) in x and in y. The analysis, materials, first six nodes,
// objective, search and convergence are those of the strip above; the
// centre's variables are given.
std::string centre_Node(const std::string& variables) {
    // Its nodes 1 to 6, then the top row.
    return kInteriorOptimum.substr(0, kInteriorOptimum.find("EL-TOP")) +
           "  NODE 7 X 0.0 Y 2.0 Z 0.0\n"
           "  NODE 8 X 1.0 Y 2.0 Z 0.0\n"
           "  NODE 9 X 2.0 Y 2.0 Z 0.0\n"
           "EL-TOP 1\n"
           "  NEL 1 1 1 1 2 5 4\n"
           "  NEL 2 1 2 2 3 6 5\n"
           "  NEL 3 1 1 4 5 8 7\n"
           "  NEL 4 1 1 5 6 9 8\n"
           "BC-DIRICHLET 1 : SPC-ZERO\n"
           "  NODE 1 DISP_X DISP_Y\n"
           "  NODE 2 DISP_X DISP_Y\n"
           "  NODE 3 DISP_X DISP_Y\n"
           "  NODE 4 DISP_X DISP_Y\n"
           "  NODE 6 DISP_X DISP_Y\n"
           "  NODE 7 DISP_X DISP_Y\n"
           "  NODE 8 DISP_X DISP_Y\n"
           "  NODE 9 DISP_X DISP_Y\n"
           "LD-NODE 1 TYPE = FORCE\n"
           "  NODE 5 D1 = 1.0 D2 = 1.0 D3 = 0.0 VAL = 1.0\n"
           "LD-COM 1\n"
           "  TYPE = LD-NODE 1 FAC = 1.0\n"
           "  TYPE = BC-DIRICHLET 1\n"
           "EL-DOMAIN 1\n"
           "  ELEMENTS = EL-TOP 1\n"
           "OPT-VAR 1\n" +
           variables + "\n" + kInteriorOptimum.substr(kInteriorOptimum.find("OPT-RESPONSE_FCT 1"));
}

}  // namespace

TEST(OptConstrainedRun, TwoVectorVariablesOnANodeReachTheOptimumOfTheXYZVariable) {
    // Every trial of the line searches is taken back before the next: with
    // the node's x and y as two VEC variables the node must return as with
    // the three variables of XYZ, and both runs end at the same optimum.
    std::vector<double> objective;
    std::vector<std::vector<double>> centre;
    for (const char* variables : {"  TYPE = NODE 5 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0\n"
                                  "  TYPE = NODE 5 SUBTYPE = VEC D1 = 0.0 D2 = 1.0 D3 = 0.0",
                                  "  TYPE = NODE 5 SUBTYPE = XYZ"}) {
        auto r = run_olvex_on(centre_Node(variables));
        ASSERT_EQ(r.exit_status, 0) << variables << r.out_err;
        const std::string restart = converged_Restart(r);
        centre.push_back({node_Coordinate(restart, "5", "X"), node_Coordinate(restart, "5", "Y"),
                          node_Coordinate(restart, "5", "Z")});
        objective.push_back(history_Rows(r.file("opt_response_iter_curve.dat")).back()[1]);
    }
    // The optimum moved off the start in both directions.
    EXPECT_GT(std::fabs(centre[0][0] - 1.0), 0.1);
    EXPECT_GT(std::fabs(centre[0][1] - 1.0), 0.1);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[0][k], centre[1][k], 1e-6) << k;
    EXPECT_NEAR(objective[0], objective[1], 1e-12);
    EXPECT_LT(objective[0], -1.6e-3);
}

namespace {

// The interior-optimum strip with a mass constraint: the mass
// 0.1 a + 0.4 (2 - a) = 0.8 - 0.3 a (density 1, height 1) may not exceed
// 0.56, so a >= 0.8. The unconstrained optimum a = 2/3 lies beyond it and
// -W grows with a on [2/3, 2): the constrained optimum is a* = 0.8, where
// k1 = 100 / 0.8 = 125, k2 = 400 / 1.2 = 1000/3 and
// -W = -1 / (2 (k1 + k2)) = -12 / 11000, with the constraint at its limit.
std::string mass_Constrained(const std::string& start_x) {
    std::string s = replaced(kInteriorOptimum, "OPT-LINE_SEARCH 1 : 3-POINT_ADAPTIVE MAX_STEP_LENGTH = 0.5 MIN_STEP_LENGTH = 0.01",
                             "OPT-RESPONSE_FCT 2 : MASS\n"
                             "  DOMAIN = EL-DOMAIN 1  DESVAR = OPT-VAR 1  ABS_LIMIT = 0.56  "
                             "CONSTRAINT_TYPE = INEQUALITY_LT\n"
                             "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD\n"
                             "OPT-LINE_SEARCH 1 : 3-POINT_ADAPTIVE MAX_STEP_LENGTH = 0.5 MIN_STEP_LENGTH = 1e-6");
    s = replaced(s, "OPT-CTR 1 : STEEP_DESC_NAND\n  OBJ = OPT-RESPONSE_FCT 1\n",
                 "OPT-CTR 1 : ALM_NAND\n  OBJ = OPT-RESPONSE_FCT 1\n  CON = OPT-RESPONSE_FCT 2\n  PENALTY = 1.0\n");
    s = replaced(s, "NODE 2 X 1.0", "NODE 2 X " + start_x);
    return replaced(s, "NODE 5 X 1.0", "NODE 5 X " + start_x);
}

}  // namespace

TEST(OptConstrainedRun, AugmentedLagrangianReachesTheConstrainedOptimumFromBothSides) {
    const struct {
        const char* start;
        bool feasible;
    } cases[] = {{"1.0", true}, {"0.5", false}};
    for (const auto& c : cases) {
        auto r = run_olvex_on(mass_Constrained(c.start));
        ASSERT_EQ(r.exit_status, 0) << c.start << r.out_err;
        const auto rows = history_Rows(r.file("opt_response_iter_curve.dat"));
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(rows.front()[2] <= 0.56, c.feasible) << c.start;  // the mass of the start
        EXPECT_NEAR(rows.back()[1], -12.0 / 11000.0, 1e-4 * 12.0 / 11000.0) << c.start;
        EXPECT_NEAR(rows.back()[2] / 0.56 - 1.0, 0.0, 1e-6) << c.start;
        const std::string restart = converged_Restart(r);
        EXPECT_NEAR(node_X(restart, "2"), 0.8, 1e-4) << c.start;
        EXPECT_NEAR(node_X(restart, "5"), 0.8, 1e-4) << c.start;
    }
}

TEST(OptConstrainedRun, AnOptimizationThatCannotGoOnEndsWithItsReason) {
    {  // Armijo with parameter 1 accepts only a negative energy: the first search fails
        auto r = run_olvex_on(replaced(kTwoQuads, "OPT-LINE_SEARCH 1 : 3-POINT MAX_STEP_LENGTH = 1.0",
                                       "OPT-LINE_SEARCH 1 : ARMIJO MAX_STEP_LENGTH = 1.0 ARMIJO_PARAMETER = 1.0"));
        EXPECT_EQ(r.exit_status, 255);
        const Lines err = r.err_messages();
        const Lines expected = {
            "Error in OptProblemNandBasis::solve_Yourself:",
            "The line search of optimization step 1 found no acceptable design (see its summary in out.log).",
            "The response history, results and restart data written up to the last accepted design are kept.",
            "Exit!"};
        EXPECT_NE(std::search(err.begin(), err.end(), expected.begin(), expected.end()), err.end()) << r.out_err;
        EXPECT_FALSE(has_Prefix(r.log_messages(), "Optimization converged"));
        EXPECT_NEAR(history_Rows(r.file("opt_response_iter_curve.dat")).front()[1], 0.01, 1e-12);  // W(0) stays
    }
    {  // an augmented Lagrangian stopped by MAX_STEP on a violated constraint: with
       // PENALTY 0 the multiplier never grows, and the objective draws a below 0.8
        auto r = run_olvex_on(replaced(replaced(mass_Constrained("1.0"), "MAX_STEP = 100", "MAX_STEP = 3"),
                                       "PENALTY = 1.0", "PENALTY = 0.0"));
        EXPECT_EQ(r.exit_status, 255);
        const Lines err = r.err_messages();
        EXPECT_TRUE(has(err, "The last accepted design violates 1 constraint(s):")) << r.out_err;
        EXPECT_TRUE(has_Prefix(err, "Constraint OPT-RESPONSE_FCT 2 is violated: constraint value ")) << r.out_err;
        EXPECT_TRUE(has(r.log_messages(), "Optimization stopped after maximum number of iteration steps!"));
    }
    {  // MAX_STEP without a violated constraint is a normal end
        auto r = run_olvex_on(replaced(kThreeQuads, "MAX_STEP = 200", "MAX_STEP = 2"));
        EXPECT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_TRUE(has(r.log_messages(), "Optimization stopped after maximum number of iteration steps!"));
        for (const std::string& m : r.err_messages()) EXPECT_EQ(m.find("Error"), std::string::npos) << m;
    }
}
