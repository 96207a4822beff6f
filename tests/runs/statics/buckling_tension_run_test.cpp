// Buckling loads that put part of the structure in tension: the geometric
// stiffness is indefinite, the iteration takes K as its metric and writes
// the factors of both signs in ascending magnitude. A SHELL8 strip with a
// small arch (its bending stretches part of it) and a square plate in pure
// shear (factors in pairs of both signs).

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::RunResult;
using olvex_test::run_olvex_on;

namespace {

const char* const kHeader =
    "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n\n"
    "PC-SOLVER 1 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 500  REL_TOLERANCE = 1e-12\n\n"
    "PC-SOLVER 2 : SANDIA_LDL\n\n";

std::string analysis(int num_root) {
    std::ostringstream s;
    s << "\nLD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 1.0 VAL = 1.0\n\n"
      << "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
      << "PC-ANALYSIS 1 : LINEAR_BUCKLING\n  EIGEN_SOLVER = PC-SOLVER 1\n  LINEAR_SOLVER = PC-SOLVER 2\n"
      << "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = " << num_root
      << "\n\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    return s.str();
}

// A strip of span 4 along x and width 1 (16 x 4 SHELL8, t = 0.1, E = 1000,
// nu = 0) arched to z = 4 h x (4 - x) / 16: clamped at x = 0, held in y and
// z at x = 4, compressed there by a total force 1 along -x. Flat (h = 0) it
// buckles as a clamped-pinned column, P = 20.19 E I / L^2 = 0.10514.
std::string arched_Strip(double h) {
    const int nx = 16, ny = 4;
    const double L = 4.0, b = 1.0;
    auto id = [&](int i, int j) { return j * (nx + 1) + i + 1; };
    std::ostringstream s;
    s.precision(17);
    s << kHeader << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 0.0\n\n"
      << "EL-PROP 1 : SHELL8\n  MAT = EL-MAT 1  INT_TYPE_SHELL8 = FULL  THICKNESS = 0.1\n"
      << "  EAS = 4, 0, 1, 0, 0  ANS = Q  FORCE = XYZ\n\nEL-PART 1 NAME = strip\n\nND-COOR\n";
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            const double x = L * i / nx;
            s << "  NODE " << id(i, j) << " X " << x << " Y " << b * j / ny << " Z " << 4.0 * h * x * (L - x) / (L * L)
              << "\n";
        }
    s << "\nEL-TOP 1\n";
    int e = 1;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            s << "  NEL " << e++ << " 1 1 " << id(i, j) << " " << id(i + 1, j) << " " << id(i + 1, j + 1) << " "
              << id(i, j + 1) << "\n";
    s << "\nBC-DIRICHLET 1 : SPC-ZERO\n";
    for (int j = 0; j <= ny; ++j)
        s << "  NODE " << id(0, j) << " DISP_X DISP_Y DISP_Z DIR_DIFF_SHELL8_X DIR_DIFF_SHELL8_Y DIR_DIFF_SHELL8_Z\n"
          << "  NODE " << id(nx, j) << " DISP_Y DISP_Z\n";
    s << "\nLD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n";
    for (int j = 0; j <= ny; ++j)
        s << "  NODE " << id(nx, j) << " D1 = -1.0 D2 = 0.0 D3 = 0.0 VAL = "
          << (j == 0 || j == ny ? 0.5 : 1.0) / ny << "\n";
    return s.str() + analysis(4);
}

// A square plate a x a (a = 1, t = 0.01, E = 1e4, nu = 0.3) of n x n SHELL8,
// simply supported on all four edges (DISP_Z and the director difference
// along the edge), held in its plane only against rigid motion (the corner
// at the origin in x and y, the corner (a, 0) in y), loaded by a shear flow
// of 1 along every edge (tangential line forces, as nodal forces a / n).
// Its buckling factors come in pairs +-k pi^2 D / a^2, k = 9.325 for the
// lowest pair (D = E t^3 / (12 (1 - nu^2))).
std::string shear_Plate(int n) {
    const double a = 1.0;
    auto id = [&](int i, int j) { return j * (n + 1) + i + 1; };
    std::ostringstream s;
    s.precision(17);
    s << kHeader << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1e4  NUE = 0.3  DENS = 0.0\n\n"
      << "EL-PROP 1 : SHELL8\n  MAT = EL-MAT 1  INT_TYPE_SHELL8 = FULL  THICKNESS = 0.01\n"
      << "  EAS = 4, 0, 1, 0, 0  ANS = Q  FORCE = XYZ\n\nEL-PART 1 NAME = plate\n\nND-COOR\n";
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            s << "  NODE " << id(i, j) << " X " << a * i / n << " Y " << a * j / n << " Z 0\n";
    s << "\nEL-TOP 1\n";
    int e = 1;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            s << "  NEL " << e++ << " 1 1 " << id(i, j) << " " << id(i + 1, j) << " " << id(i + 1, j + 1) << " "
              << id(i, j + 1) << "\n";
    s << "\nBC-DIRICHLET 1 : SPC-ZERO\n";
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const bool x_Edge = i == 0 || i == n, y_Edge = j == 0 || j == n;
            if (!x_Edge && !y_Edge) continue;
            s << "  NODE " << id(i, j) << " DISP_Z" << (x_Edge ? " DIR_DIFF_SHELL8_Y" : "")
              << (y_Edge ? " DIR_DIFF_SHELL8_X" : "") << (i == 0 && j == 0 ? " DISP_X DISP_Y" : "")
              << (i == n && j == 0 ? " DISP_Y" : "") << "\n";
        }
    // Shear flow 1: along +y on x = a, -y on x = 0, +x on y = a, -x on y = 0.
    s << "\nLD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n";
    for (int k = 0; k <= n; ++k) {
        const double f = (k == 0 || k == n ? 0.5 : 1.0) * a / n;
        s << "  NODE " << id(n, k) << " D1 = 0.0 D2 = 1.0 D3 = 0.0 VAL = " << f << "\n"
          << "  NODE " << id(0, k) << " D1 = 0.0 D2 = -1.0 D3 = 0.0 VAL = " << f << "\n"
          << "  NODE " << id(k, n) << " D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = " << f << "\n"
          << "  NODE " << id(k, 0) << " D1 = -1.0 D2 = 0.0 D3 = 0.0 VAL = " << f << "\n";
    }
    return s.str() + analysis(4);
}

double smallest_Positive(const std::vector<double>& values) {
    double smallest = 0.0;
    for (double v : values)
        if (v > 0.0 && (smallest == 0.0 || v < smallest)) smallest = v;
    return smallest;
}

}  // namespace

// The arch turned downwards is the mirror image of the arch turned upwards:
// the same factors. Flat, the strip is the clamped-pinned column; the factor
// falls smoothly as the arch rises.
TEST(BucklingTensionRun, TheArchedStripBucklesAsItsMirrorImage) {
    const std::vector<double> heights = {0.0, 0.02, 0.04, 0.05, 0.1, -0.05};
    std::vector<double> mu;
    for (double h : heights) {
        const RunResult run = run_olvex_on(arched_Strip(h));
        ASSERT_EQ(run.exit_status, 0) << "h = " << h << run.out_err;
        mu.push_back(smallest_Positive(run.final_eigenvalues()));
        ASSERT_GT(mu.back(), 0.0) << "h = " << h << run.out_log;
    }
    const double euler = 20.19 * 1000.0 * 0.1 * 0.1 * 0.1 / 12.0 / 16.0;
    EXPECT_NEAR(mu[0], euler, 0.02 * euler);
    EXPECT_NEAR(mu[3], mu[5], 1e-6 * mu[5]);
    for (size_t k = 1; k + 1 < heights.size(); ++k) {
        EXPECT_LT(mu[k], mu[k - 1]) << "h = " << heights[k];
        EXPECT_GT(mu[k], 0.8 * mu[k - 1]) << "h = " << heights[k];
    }
}

// The plate in pure shear: the lowest factors are a pair +-mu, and mu
// approaches 9.325 pi^2 D / a^2 = 0.084280 as the mesh is refined (15 % above
// it on 8 x 8 elements, 3 % on 16 x 16).
TEST(BucklingTensionRun, TheShearPlateBucklesInPairsOfBothSigns) {
    const double D = 1e4 * 1e-6 / (12.0 * (1.0 - 0.09));
    const double exact = 9.325 * M_PI * M_PI * D;
    double previous_Error = 1.0;
    for (const int n : {8, 16}) {
        const RunResult run = run_olvex_on(shear_Plate(n));
        ASSERT_EQ(run.exit_status, 0) << n << run.out_err;
        const std::vector<double> mu = run.final_eigenvalues();
        ASSERT_EQ(mu.size(), 4u) << run.out_log;
        EXPECT_NEAR(mu[0], -mu[1], 1e-6 * std::fabs(mu[0])) << n;
        const double error = std::fabs(std::fabs(mu[0]) - exact) / exact;
        EXPECT_LT(error, n == 8 ? 0.2 : 0.05) << n << ": " << mu[0];
        EXPECT_LT(error, previous_Error) << n;
        previous_Error = error;
    }
}
