// The negative pivots of the tangent stiffness that nonlinear statics logs
// after every converged step: counted against the tangent formed in the test
// from the written state, warned of under load control only, and not counted
// by the iterative solver.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::RunResult;

namespace {

// An unsymmetric shallow two-bar truss: supports at (-1, 0) and (1.2, 0.05),
// apex (0, 0.2) free in x and y, bars of E A = 10000 (Green-Lagrange, no
// prestress), a downward reference load of 100 at the apex. `analysis`
// holds the fields of the analysis after its DOMAIN.
std::string two_Bar_Truss(const std::string& solver, const std::string& analysis, const std::string& curve) {
    return "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n\n"
           "PC-SOLVER 1 : " + solver + "\n\n"
           "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 10000.0  NUE = 0.0  DENS = 0.0\n\n"
           "EL-PROP 1 : TRUSS1\n  MAT = EL-MAT 1  AREA = 1.0  SIG11 = 0.0  LAGRANGE = TOTAL\n\n"
           "EL-PART 1 NAME = bars\n\n"
           "ND-COOR\n  NODE 1 X -1.0 Y 0.0 Z 0.0\n  NODE 2 X 1.2 Y 0.05 Z 0.0\n  NODE 3 X 0.0 Y 0.2 Z 0.0\n\n"
           "EL-TOP 1\n  NEL 1 1 1 1 3\n  NEL 2 1 1 3 2\n\n"
           "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_X DISP_Y DISP_Z\n"
           "  NODE 3 DISP_Z\n\n"
           "LD-NODE 1 TYPE = FORCE\n  NODE 3 D1 = 0.0 D2 = -1.0 D3 = 0.0 VAL = 100.0\n\n" +
           curve +
           "\nLD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n"
           "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
           "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1\n"
           "  DOMAIN = EL-DOMAIN 1\n" +
           analysis + "\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
}

// The counts of the lines "Negative pivots of the tangent stiffness: n" of
// out.log, in their order; -1 for "not counted".
std::vector<int> logged_Counts(const RunResult& r) {
    std::vector<int> counts;
    static const std::regex line("^Negative pivots of the tangent stiffness: ([0-9]+|not counted.*)$");
    for (const std::string& m : r.log_messages()) {
        std::smatch s;
        if (!std::regex_match(m, s, line)) continue;
        counts.push_back(s[1].str().rfind("not counted", 0) == 0 ? -1 : std::stoi(s[1].str()));
    }
    return counts;
}

// The negative eigenvalues of the apex's 2 x 2 tangent in the state where
// the apex has moved by (ux, uy), formed here from the bars alone: a
// Green-Lagrange bar of reference length L0 whose current vector is d
// carries S = E (d.d - L0^2) / (2 L0^2) and adds to its free end
// K = (E A / L0^3) d d^T + (A S / L0) I. The count is that of the negative
// eigenvalues of the symmetric sum (closed form of a 2 x 2 eigen solve).
int negative_Eigenvalues(double ux, double uy) {
    const double E = 10000.0, A = 1.0;
    const double supports[2][2] = {{-1.0, 0.0}, {1.2, 0.05}};
    const double apex[2] = {0.0 + ux, 0.2 + uy};
    double k11 = 0.0, k12 = 0.0, k22 = 0.0;
    for (const auto& s : supports) {
        const double D0[2] = {0.0 - s[0], 0.2 - s[1]};
        const double d[2] = {apex[0] - s[0], apex[1] - s[1]};
        const double L0 = std::hypot(D0[0], D0[1]);
        const double S = E * (d[0] * d[0] + d[1] * d[1] - L0 * L0) / (2.0 * L0 * L0);
        const double c = E * A / (L0 * L0 * L0), g = A * S / L0;
        k11 += c * d[0] * d[0] + g;
        k12 += c * d[0] * d[1];
        k22 += c * d[1] * d[1] + g;
    }
    const double mean = 0.5 * (k11 + k22), radius = std::hypot(0.5 * (k11 - k22), k12);
    return (mean - radius < 0.0 ? 1 : 0) + (mean + radius < 0.0 ? 1 : 0);
}

}  // namespace

// Displacement control of the apex down to 0.4 in 20 steps passes both
// limit points of the truss: every step logs the count of negative pivots
// of its tangent, which equals the negative eigenvalues of the tangent
// formed from the written apex displacement (1 between the limit points, 0
// outside them); displacement control traces that branch on purpose, so
// nothing is warned of.
TEST(TangentInertiaRun, EveryConvergedStepLogsTheNegativePivotsOfItsTangent) {
    const RunResult r = olvex_test::run_olvex_on(two_Bar_Truss(
        "SANDIA_LDL",
        "  PATHCONTROL = DISPLACEMENT  CONTROLED_NODE = 3  CONTROLED_NODAL_DOF = DISP_Y\n"
        "  CURVE = LD-CURVE 1  NUM_STEP = 20  MAX_ITER_EQUILIBRIUM = 30  EQUILIBRIUM_ACCURACY = 1e-10\n",
        "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 20.0 VAL = -0.4\n"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_EQ(r.out_err, "");
    const std::vector<int> counts = logged_Counts(r);
    const olvex_test::GidResults res = olvex_test::GidResults::parse(r.file("out.post.res"));
    const std::vector<const olvex_test::GidResult*> steps = res.named("Displacement");
    ASSERT_EQ(counts.size(), 20u);
    ASSERT_EQ(steps.size(), 20u);
    int unstable = 0;
    for (size_t k = 0; k < steps.size(); ++k) {
        const std::array<double, 3> u = steps[k]->node(3);
        EXPECT_NEAR(u[1], -0.02 * static_cast<double>(k + 1), 1e-12) << "step " << k + 1;
        const int expected = negative_Eigenvalues(u[0], u[1]);
        EXPECT_EQ(counts[k], expected) << "step " << k + 1 << ", apex moved by (" << u[0] << ", " << u[1] << ")";
        unstable += expected > 0 ? 1 : 0;
    }
    // Not a vacuous comparison: the path holds stable and unstable steps.
    EXPECT_GT(unstable, 3);
    EXPECT_LT(unstable, 17);
}

// Load control up to half the first limit point, whose load factor is the
// largest of the displacement-controlled path above (its curve file): the
// steps stay on the stable branch, every step logs 0 and nothing is warned
// of. The iterative solver factors no matrix: its steps log "not counted".
TEST(TangentInertiaRun, LoadControlBelowTheLimitLogsZeroAndTheIterativeSolverCountsNone) {
    const RunResult path = olvex_test::run_olvex_on(two_Bar_Truss(
        "SANDIA_LDL",
        "  PATHCONTROL = DISPLACEMENT  CONTROLED_NODE = 3  CONTROLED_NODAL_DOF = DISP_Y\n"
        "  CURVE = LD-CURVE 1  NUM_STEP = 20  MAX_ITER_EQUILIBRIUM = 30  EQUILIBRIUM_ACCURACY = 1e-10\n"
        "  TRACED_NODE = 3  TRACED_NODAL_DOF = DISP_Y\n",
        "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 20.0 VAL = -0.4\n"));
    ASSERT_EQ(path.exit_status, 0) << path.out_err;
    std::istringstream rows(path.file("sta_geo_nonlin_load_disp_curve.dat"));
    std::string line;
    double limit = 0.0;
    while (std::getline(rows, line)) {
        double lambda = 0.0, w = 0.0;
        if (!line.empty() && line[0] != '#' && std::istringstream(line) >> lambda >> w) limit = std::max(limit, lambda);
    }
    ASSERT_GT(limit, 0.0);
    char curve[160];
    std::snprintf(curve, sizeof curve, "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 4.0 VAL = %.6g\n",
                  0.5 * limit);
    const std::string analysis =
        "  PATHCONTROL = FORCE  CURVE = LD-CURVE 1  NUM_STEP = 4  MAX_ITER_EQUILIBRIUM = 30\n"
        "  EQUILIBRIUM_ACCURACY = 1e-9\n";
    const RunResult direct = olvex_test::run_olvex_on(two_Bar_Truss("SANDIA_LDL", analysis, curve));
    ASSERT_EQ(direct.exit_status, 0) << direct.out_err;
    EXPECT_EQ(direct.out_err, "");
    EXPECT_EQ(logged_Counts(direct), std::vector<int>(4, 0));

    const RunResult cg = olvex_test::run_olvex_on(
        two_Bar_Truss("MKL_CG\n  MAX_NUM_ITER = 500  REL_TOLERANCE = 1e-14", analysis, curve));
    ASSERT_EQ(cg.exit_status, 0) << cg.out_err;
    EXPECT_EQ(cg.out_err, "");
    EXPECT_EQ(logged_Counts(cg), std::vector<int>(4, -1));
    EXPECT_NE(cg.out_log.find("Negative pivots of the tangent stiffness: not counted (the iterative solver MKL_CG "
                              "factors no matrix)."),
              std::string::npos);
}
