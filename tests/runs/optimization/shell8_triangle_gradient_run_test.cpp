// Whole-program runs: shape gradients of a curved shell of SHELL8 triangles,
// whose membrane strain is smoothed with their edge neighbours, so that an
// element's matrices and stresses span its neighbours' nodes too: the
// semi-analytic gradients against the global finite differences (a
// re-analysed model per variable) of the same design.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::run_olvex_on;

namespace {

enum class Cut { kFirstDiagonal, kSecondDiagonal, kAlternating };

// A cylindrical panel (radius 5 about y, 46 degrees wide, 4 long) of 4 x 4
// cells of two triangles each, cut along the given diagonal; its straight
// edges y = 0 and y = 4 held in displacement, its middle node 13 loaded
// along -z and node 8 along x. One variable per inner node (7 .. 9, 12 ..
// 14, 17 .. 19) along z. Objective 1: the strain energy (SA `energy_sa`);
// objective 2: the von Mises stress on the top face of element 11, a
// triangle of the inner cells, averaged over its points (SA `stress_sa`).
std::string panel(Cut cut, const std::string& energy_sa, const std::string& stress_sa) {
    std::ostringstream s;
    s.precision(15);
    s << "PC-PROBLEM\n  MASTERJOB = OPT-CTR 1\nPC-OUT 1 : GID\n  GEOM = 1  DISP = 1  PURE_GRAD = 1\n"
         "PC-SOLVER 1 : SANDIA_LDL\n"
         "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
         "  DOMAIN = EL-DOMAIN 1\n"
         "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 2.1e5  NUE = 0.3  DENS = 1.0\n"
         "EL-PROP 1 : SHELL8\n  MAT = EL-MAT 1  INT_TYPE_SHELL8 = FULL  THICKNESS = 0.05\n"
         "  EAS = 0, 0, 0, 0, 0  ANS = Q  FORCE = XYZ\n"
         "EL-PART 1 NAME = panel\nND-COOR\n";
    const double R = 5.0;
    for (int j = 0, id = 1; j < 5; ++j)
        for (int i = 0; i < 5; ++i, ++id) {
            const double a = 0.2 * (i - 2);
            s << "  NODE " << id << " X " << R * std::sin(a) << " Y " << 1.0 * j << " Z " << R * std::cos(a) - R
              << "\n";
        }
    s << "EL-TOP 1\n";
    int element = 1;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const int p = 5 * j + i + 1, q = p + 1, r = p + 6, t = p + 5;
            const bool first = cut == Cut::kFirstDiagonal || (cut == Cut::kAlternating && (i + j) % 2 == 0);
            if (first) {
                s << "  NEL " << element++ << " 1 1 " << p << " " << q << " " << r << "\n";
                s << "  NEL " << element++ << " 1 1 " << p << " " << r << " " << t << "\n";
            } else {
                s << "  NEL " << element++ << " 1 1 " << p << " " << q << " " << t << "\n";
                s << "  NEL " << element++ << " 1 1 " << q << " " << r << " " << t << "\n";
            }
        }
    s << "BC-DIRICHLET 1 : SPC-ZERO\n";
    for (int i = 1; i <= 5; ++i) s << "  NODE " << i << " DISP_X DISP_Y DISP_Z\n";
    for (int i = 21; i <= 25; ++i) s << "  NODE " << i << " DISP_X DISP_Y DISP_Z\n";
    s << "LD-NODE 1 TYPE = FORCE\n  NODE 13 D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 1.0\n"
         "  NODE 8 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
         "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
         "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
         "EL-SET 1 NAME = watched\n  NEL 11\n"
         "OPT-VAR 1\n";
    for (int id : {7, 8, 9, 12, 13, 14, 17, 18, 19})
        s << "  TYPE = NODE " << id << " SUBTYPE = VEC D1 = 0.0 D2 = 0.0 D3 = 1.0\n";
    s << "OPT-STATE_DERIVATIVE 1 : STA_LIN\n  ANALYSIS = PC-ANALYSIS 1  ETA = 1e-8\n"
         "OPT-RESPONSE_FCT 1 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
         "  GRAD = ADJOINT  SA = "
      << energy_sa << "  FDA = FOREWARD  ETA = " << (energy_sa == "GLOBAL_FD" ? "1e-7" : "1e-8")
      << "\nOPT-RESPONSE_FCT 2 : STRESS\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1  ELEMENTS = EL-SET 1\n"
         "  STRESS_TYPE = VMISES_TOP  AVERAGE_GP = 1  STATE_DERIVATIVE = OPT-STATE_DERIVATIVE 1\n"
         "  GRAD = ADJOINT  SA = "
      << stress_sa << "  FDA = FOREWARD  ETA = " << (stress_sa == "GLOBAL_FD" ? "1e-7" : "1e-8")
      << "\nOPT-LINE_SEARCH 1 : FIXED MAX_STEP_LENGTH = 0.0001\n"
         "OPT-CONVERGENCE 1 MAX_STEP = 1 OBJECTIVE_TOL = 1e-12 CONVERGENCE_STEPS = 1\n"
         "OPT-CTR 1 : STEEP_DESC_NAND\n  OBJ = OPT-RESPONSE_FCT 1, 2\n"
         "  LINE_SEARCH = OPT-LINE_SEARCH 1\n  CONVERGENCE_CONTROL = OPT-CONVERGENCE 1\n  DOMAIN = EL-DOMAIN 1\n"
         "  OUTPUT = PC-OUT 1\n";
    return s.str();
}

// The written (normalised) z components of objective `id`'s gradient at the
// inner nodes, in the variables' order.
std::vector<double> gradient_Z(const olvex_test::RunResult& run, int id) {
    const std::string title = "Pure Gradient Objective " + std::to_string(id);
    const olvex_test::GidResults results = olvex_test::GidResults::parse(run.file("out.post.res"));
    for (const olvex_test::GidResult& block : results.all()) {
        if (block.name != title && block.analysis != title) continue;
        std::vector<double> g;
        for (int node : {7, 8, 9, 12, 13, 14, 17, 18, 19}) g.push_back(block.values(node).at(2));
        return g;
    }
    ADD_FAILURE() << "no block " << title;
    return {};
}

}  // namespace

// Each cut: the strain energy's semi-analytic gradient, plain and with the
// elements' rigid rotations removed exactly (their rotation vectors span the
// neighbours' nodes, as the stiffness does), and the stress's adjoint
// gradient (its displacement derivative spans those nodes too) equal the
// global finite differences to 2e-3 of the largest entry.
TEST(Shell8TriangleGradientRuns, SemiAnalyticGradientsOfSmoothedTrianglesEqualGlobalDifferences) {
    const Cut cuts[] = {Cut::kFirstDiagonal, Cut::kSecondDiagonal, Cut::kAlternating};
    const char* const names[] = {"first diagonal", "second diagonal", "alternating"};
    for (int c = 0; c < 3; ++c) {
        const auto fd = run_olvex_on(panel(cuts[c], "GLOBAL_FD", "GLOBAL_FD"));
        ASSERT_EQ(fd.exit_status, 0) << names[c] << "\n" << fd.out_err;
        const std::vector<double> energy_fd = gradient_Z(fd, 1), stress_fd = gradient_Z(fd, 2);
        for (const char* sa : {"SEMI_ANALYTIC", "EXACT_SEMI_ANALYTIC"}) {
            const std::string name = std::string(names[c]) + ", " + sa;
            const auto semi = run_olvex_on(panel(cuts[c], sa, "SEMI_ANALYTIC"));
            ASSERT_EQ(semi.exit_status, 0) << name << "\n" << semi.out_err;
            const std::vector<std::vector<double>> pairs[2] = {{gradient_Z(semi, 1), energy_fd},
                                                               {gradient_Z(semi, 2), stress_fd}};
            for (int response = 0; response < 2; ++response) {
                const std::vector<double>& g = pairs[response][0];
                const std::vector<double>& reference = pairs[response][1];
                ASSERT_EQ(g.size(), 9u) << name;
                ASSERT_EQ(reference.size(), 9u) << name;
                double largest = 0.0;
                for (double v : reference) largest = std::max(largest, std::fabs(v));
                ASSERT_GT(largest, 0.5) << name;  // normalised
                for (size_t k = 0; k < 9; ++k)
                    EXPECT_NEAR(g[k], reference[k], 2e-3 * largest)
                        << name << ", " << (response == 0 ? "energy" : "stress") << ", variable " << k + 1;
            }
        }
    }
}
