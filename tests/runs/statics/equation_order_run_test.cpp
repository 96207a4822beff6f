// The order of the equations: the node input order (the order of the
// ND-COOR lines, not the node IDs), or the order BANDWITH finds when it has
// a smaller bandwidth (CUTHILL_MCKEE) or profile (SLOAN). Runs of the
// skyline solver on models listed out of order.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::RunResult;
using olvex_test::run_olvex_on;

namespace {

std::string solver_Block(const std::string& bandwith) {
    return "PC-SOLVER 1 : CROUT_SKYLINE\n" + (bandwith == "NONE" ? std::string() : "  BANDWITH = " + bandwith + "\n");
}

const std::string kStatics =
    "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
    "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
    "  DOMAIN = EL-DOMAIN 1\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";

// Seven TRUSS1 bars along x, node k at x = k - 1, EA = 1000, the nodes listed
// as 5, 2, 8, 3, 7, 1, 6, 4; y and z held everywhere, x at node 1 if `held`;
// a force of 1 along x at node 8.
std::string chain(const std::string& bandwith, bool held) {
    std::ostringstream s;
    s << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  PREC = 16\n" << solver_Block(bandwith)
      << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 0.0\n"
      << "EL-PROP 1 : TRUSS1\n  AREA = 1.0  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n"
      << "EL-PART 1 NAME = chain\nND-COOR\n";
    for (int k : {5, 2, 8, 3, 7, 1, 6, 4}) s << "  NODE " << k << " X " << k - 1 << ".0 Y 0.0 Z 0.0\n";
    s << "EL-TOP 1\n";
    for (int e = 1; e <= 7; ++e) s << "  NEL " << e << " 1 1 " << e << " " << e + 1 << "\n";
    s << "BC-DIRICHLET 1 : SPC-ZERO\n";
    for (int k = 1; k <= 8; ++k) s << "  NODE " << k << (held && k == 1 ? " DISP_X" : "") << " DISP_Y DISP_Z\n";
    s << "LD-NODE 1 TYPE = FORCE\n  NODE 8 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 1.0\n" << kStatics;
    return s.str();
}

// A plane-stress QUAD1 plate 2 x 1 of n x n elements (E = 10000, nu = 0.3,
// thickness 1) in uniform tension: the edge x = 0 held in x, its corner
// (0, 0) in y as well, a traction of 100 on the edge x = 2 as node forces.
// The nodes are listed in a random order. Node (i, j) has the ID
// j (n + 1) + i + 1.
std::string scrambled_Plate(const std::string& bandwith, int n) {
    auto id = [n](int i, int j) { return j * (n + 1) + i + 1; };
    std::vector<int> order((n + 1) * (n + 1));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(7u));
    std::ostringstream s;
    s.precision(17);
    s << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  PREC = 16\n" << solver_Block(bandwith)
      << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 10000.0  NUE = 0.3  DENS = 0.0\n"
      << "EL-PROP 1 : QUAD1\n  MODE = PSTRESS\n  THICKNESS = 1.0\n  MAT = EL-MAT 1\n  INT_TYPE_QUAD = FULL\n"
      << "EL-PART 1 NAME = plate\nND-COOR\n";
    for (int k : order) {
        const int i = k % (n + 1), j = k / (n + 1);
        s << "  NODE " << id(i, j) << " X " << 2.0 * i / n << " Y " << double(j) / n << " Z 0.0\n";
    }
    s << "EL-TOP 1\n";
    int e = 1;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            s << "  NEL " << e++ << " 1 1 " << id(i, j) << " " << id(i + 1, j) << " " << id(i + 1, j + 1) << " "
              << id(i, j + 1) << "\n";
    s << "BC-DIRICHLET 1 : SPC-ZERO\n";
    for (int j = 0; j <= n; ++j) s << "  NODE " << id(0, j) << " DISP_X" << (j == 0 ? " DISP_Y" : "") << "\n";
    s << "LD-NODE 1 TYPE = FORCE\n";
    for (int j = 0; j <= n; ++j)
        s << "  NODE " << id(n, j) << " D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = " << 100.0 / n * (j == 0 || j == n ? 0.5 : 1.0)
          << "\n";
    return s.str() + kStatics;
}

}  // namespace

// The chain without a support along x is a mechanism (a rigid translation).
// Every proper part of a connected chain is held by the rest, so the skyline
// factorization meets its zero pivot in the last equation, and the refusal
// names the node that equation belongs to: with BANDWITH none the node
// listed last (node 4, not the highest ID), with CUTHILL_MCKEE or SLOAN an
// end of the chain (node 1 or node 8), where an order along the chain ends.
// Held at node 1, each ordering gives u_x = F (k - 1) / (EA) = (k - 1) / 1000
// at node k, the same to rounding.
TEST(EquationOrderRun, EquationsFollowTheNodeListOrTheOrderBandwithFound) {
    struct Case {
        const char* bandwith;
        std::vector<std::string> last;  // the refusal lines naming the last equation
    };
    auto line = [](int node) {
        return "Equation 8 (node " + std::to_string(node) +
               ", DISP_X) has no stiffness: the model is not supported against rigid-body motion or is a mechanism.";
    };
    const Case cases[] = {
        {"NONE", {line(4)}},
        {"CUTHILL_MCKEE", {line(1), line(8)}},
        {"SLOAN", {line(1), line(8)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bandwith);
        const RunResult free = run_olvex_on(chain(c.bandwith, false));
        EXPECT_EQ(free.exit_status, 255);
        const std::vector<std::string> err = free.err_messages();
        ASSERT_GE(err.size(), 3u) << free.out_err;
        EXPECT_EQ(err[0], "Error in GlobalSparseMatrixSkylineSym::factorize:");
        EXPECT_NE(std::find(c.last.begin(), c.last.end(), err[2]), c.last.end()) << err[2];

        const RunResult held = run_olvex_on(chain(c.bandwith, true));
        ASSERT_EQ(held.exit_status, 0) << held.out_err;
        const olvex_test::GidResults res = olvex_test::GidResults::parse(held.file("out.post.res"));
        const olvex_test::GidResult& u = res.last("Displacement");
        for (int k = 1; k <= 8; ++k) EXPECT_NEAR(u.node(k)[0], (k - 1) / 1000.0, 1e-17) << k;
    }
}

// The cost of the skyline follows the numbering. The plate of 50 x 50
// elements with its nodes listed at random: numbered in that order its
// skyline is nearly full (the plate of 60 x 60 took 61 s of processor time
// and 186 MB so, 0.3 s and 23 MB listed row by row; 40 x 40 5 s against
// 0.1 s); with CUTHILL_MCKEE or SLOAN the equations take the order found and
// the run ends within 3 processor seconds (0.2 s measured; 30 under the
// address sanitizer), with the uniform tension field u_x = 0.01 x,
// u_y = -0.003 y (sigma_x = 100 / (1 * 1), eps_x = sigma_x / E = 0.01,
// eps_y = -nu eps_x).
TEST(EquationOrderRun, AnOrderingTakesTheSkylineCostOfANodeListInRandomOrder) {
    const int n = 50;
    // A build with the address sanitizer runs several times slower: its bound
    // is ten times the other's, still below the cost of the random order.
    const int processor_Seconds = olvex_test::kSanitizedProgram ? 30 : 3;
    for (const char* bandwith : {"CUTHILL_MCKEE", "SLOAN"}) {
        SCOPED_TRACE(bandwith);
        const RunResult r = olvex_test::run_olvex({"model.dat"}, {{"model.dat", scrambled_Plate(bandwith, n)}},
                                                  processor_Seconds);
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_EQ(r.out_err, "");
        const olvex_test::GidResults res = olvex_test::GidResults::parse(r.file("out.post.res"));
        const olvex_test::GidResult& u = res.last("Displacement");
        double largest = 0.0;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                const std::array<double, 3> d = u.node(j * (n + 1) + i + 1);
                const double x = 2.0 * i / n, y = double(j) / n;
                largest = std::max({largest, std::fabs(d[0] - 0.01 * x), std::fabs(d[1] + 0.003 * y)});
            }
        EXPECT_LT(largest, 1e-12);
    }
}
