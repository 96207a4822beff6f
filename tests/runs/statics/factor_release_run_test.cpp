// Whole-program runs of a linear static analysis whose factor is freed once
// its last load case is solved, before its results are written: two load
// cases of one analysis and a later analysis of the same problem on the same
// solver (which factorizes its own matrix anew) each get the closed-form
// uniaxial state of a block on rollers.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using olvex_test::GidResults;
using olvex_test::RunResult;
using olvex_test::run_olvex_on;

const double kE = 210000.0, kNu = 0.3;

// A block of n x n x n unit cells (8-node hexahedra, or six 4-node
// tetrahedra per cell around its diagonal from (0,0,0) to (1,1,1)) on
// rollers: x = 0 held in x, y = 0 in y, z = 0 in z. LD-COM 1 pulls the face
// x = n with the traction q = 10 along +x, LD-COM 2 pushes the face z = n
// with q = 20 along -z, LD-COM 3 pulls the face y = n with q = 5 along +y;
// each face load is the consistent nodal load of its element faces (face
// area / corners per node). PC-ANALYSIS 1 solves cases 1 and 2, PC-ANALYSIS 2
// (the same solver) case 3.
std::string block_Model(int n, bool tetra) {
    auto id = [n](int i, int j, int k) { return 1 + i + (n + 1) * (j + (n + 1) * k); };
    std::vector<std::vector<int>> elements;
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                auto corner = [&](int a, int b, int c) { return id(i + a, j + b, k + c); };
                if (!tetra) {
                    elements.push_back({corner(0, 0, 0), corner(1, 0, 0), corner(1, 1, 0), corner(0, 1, 0),
                                        corner(0, 0, 1), corner(1, 0, 1), corner(1, 1, 1), corner(0, 1, 1)});
                    continue;
                }
                // Along the diagonal: 000, one step along axis a, then b, then 111;
                // the odd orders of the axes have their two middle corners swapped
                // for a positive volume.
                const int orders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
                for (int o = 0; o < 6; ++o) {
                    int step1[3] = {0, 0, 0}, step2[3] = {0, 0, 0};
                    step1[orders[o][0]] = 1;
                    step2[orders[o][0]] = 1;
                    step2[orders[o][1]] = 1;
                    const int v1 = corner(step1[0], step1[1], step1[2]), v2 = corner(step2[0], step2[1], step2[2]);
                    if (o < 3)
                        elements.push_back({corner(0, 0, 0), v1, v2, corner(1, 1, 1)});
                    else
                        elements.push_back({corner(0, 0, 0), v2, v1, corner(1, 1, 1)});
                }
            }
    // Consistent loads of a uniform traction on the face of the block where
    // coordinate `axis` is n: every element face lying there gives each of
    // its corners its area / corners.
    auto face_Loads = [&](int axis) {
        std::map<int, double> share;
        auto coordinate = [n](int node, int a) {
            const int i = (node - 1) % (n + 1), j = ((node - 1) / (n + 1)) % (n + 1), k = (node - 1) / ((n + 1) * (n + 1));
            return a == 0 ? i : (a == 1 ? j : k);
        };
        const std::vector<std::vector<int>> faces =
            tetra ? std::vector<std::vector<int>>{{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}}
                  : std::vector<std::vector<int>>{{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                  {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
        for (const std::vector<int>& e : elements)
            for (const std::vector<int>& f : faces) {
                bool on = true;
                for (int c : f) on = on && coordinate(e[static_cast<size_t>(c)], axis) == n;
                if (!on) continue;
                const double area = tetra ? 0.5 : 1.0;
                for (int c : f) share[e[static_cast<size_t>(c)]] += area / static_cast<double>(f.size());
            }
        return share;
    };
    std::ostringstream s;
    s.precision(17);
    s << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  PREC = 14\n\nPC-SOLVER 1 : SANDIA_LDL\n\n"
      << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = " << kE << "  NUE = " << kNu << "  DENS = 0.0\n\n";
    if (tetra)
        s << "EL-PROP 1 : SOLIDTETRA1\n  INT_TYPE_TETRA = FULL\n  MAT = EL-MAT 1\n\n";
    else
        s << "EL-PROP 1 : SOLIDHEXA1\n  INT_TYPE_HEXA = FULL\n  MAT = EL-MAT 1\n  EAS = 0\n\n";
    s << "EL-PART 1 NAME = block\n\nND-COOR\n";
    for (int k = 0; k <= n; ++k)
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
                s << "  NODE " << id(i, j, k) << " X " << i << ".0 Y " << j << ".0 Z " << k << ".0\n";
    s << "\nEL-TOP 1\n";
    for (size_t e = 0; e < elements.size(); ++e) {
        s << "  NEL " << e + 1 << " 1 1";
        for (int node : elements[e]) s << " " << node;
        s << "\n";
    }
    s << "\nBC-DIRICHLET 1 : SPC-ZERO\n";
    for (int k = 0; k <= n; ++k)
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                std::string held;
                if (i == 0) held += " DISP_X";
                if (j == 0) held += " DISP_Y";
                if (k == 0) held += " DISP_Z";
                if (!held.empty()) s << "  NODE " << id(i, j, k) << held << "\n";
            }
    const struct {
        int axis;
        double traction;  // along the axis
    } loads[3] = {{0, 10.0}, {2, -20.0}, {1, 5.0}};
    for (int c = 0; c < 3; ++c) {
        s << "\nLD-NODE " << c + 1 << " TYPE = FORCE\n";
        for (const auto& entry : face_Loads(loads[c].axis)) {
            double d[3] = {0.0, 0.0, 0.0};
            d[loads[c].axis] = 1.0;
            s << "  NODE " << entry.first << " D1 = " << d[0] << " D2 = " << d[1] << " D3 = " << d[2]
              << " VAL = " << loads[c].traction * entry.second << "\n";
        }
    }
    for (int c = 1; c <= 3; ++c)
        s << "\nLD-COM " << c << "\n  TYPE = LD-NODE " << c << " FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n";
    s << "\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
      << "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1, 2\n"
      << "  DOMAIN = EL-DOMAIN 1\n\n"
      << "PC-ANALYSIS 2 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 3\n"
      << "  DOMAIN = EL-DOMAIN 1\n\n"
      << "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1, PC-ANALYSIS 2\n";
    return s.str();
}

}  // namespace

// Uniaxial stress sigma along axis a: eps_a = sigma / E, the two others
// -nu sigma / E; on rollers the displacement is u = eps x exactly (both
// elements hold a homogeneous strain exactly), so at the far corner
// (n, n, n): u_a = n sigma / E, the others -nu n sigma / E. The three
// written cases in file order: analysis 1's cases (x: sigma = 10, z: sigma =
// -20), then analysis 2's (y: sigma = 5). Sizes from a simplicial factor (2
// cells) to supernodal ones.
TEST(FactorReleaseRun, LoadCasesAndALaterAnalysisOnOneSolverKeepTheirClosedForms) {
    struct Case {
        const char* name;
        int n;
        bool tetra;
    };
    const Case cases[] = {
        {"hexahedra, 2 cells", 2, false},
        {"hexahedra, 10 cells", 10, false},
        {"tetrahedra, 9 cells", 9, true},
    };
    const struct {
        int axis;
        double sigma;
    } states[3] = {{0, 10.0}, {2, -20.0}, {1, 5.0}};
    for (const Case& c : cases) {
        const RunResult run = run_olvex_on(block_Model(c.n, c.tetra));
        ASSERT_EQ(run.exit_status, 0) << c.name << "\n" << run.out_err;
        const GidResults res = GidResults::parse(run.file("out.post.res"));
        const std::vector<const olvex_test::GidResult*> blocks = res.named("Displacement");
        ASSERT_EQ(blocks.size(), 3u) << c.name;
        const int far = (c.n + 1) * (c.n + 1) * (c.n + 1);
        for (int b = 0; b < 3; ++b) {
            const std::array<double, 3> u = blocks[static_cast<size_t>(b)]->node(far);
            for (int d = 0; d < 3; ++d) {
                const double strain = (d == states[b].axis ? 1.0 : -kNu) * states[b].sigma / kE;
                EXPECT_NEAR(u[static_cast<size_t>(d)], c.n * strain, 1e-12)
                    << c.name << ", case " << b + 1 << ", direction " << d;
            }
        }
    }
}
