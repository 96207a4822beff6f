// Whole-program runs: control-point gradients on a design mesh finer than the
// knot spans, the semi-analytic gradients against the global finite
// differences (a re-meshed, re-analysed model per variable) of the same run.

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

// A membrane 3 x 2 on a bilinear patch of 4 x 3 control points (knots
// U 0, 1/3, 2/3, 1 given to six digits, so that the mesh's parameter lines at
// k/6 miss them; V 0, 0.5, 1), meshed 6 x 4, held on u = 0 and pulled along x
// on u = 1 (LD-COM 1). LD-COM 2 pulls the edge v = 1 along y instead, for a
// second analysis. One variable per control point along `direction`; the
// objectives are the strain energies of the analyses listed.
std::string patch(const std::string& direction, const std::vector<int>& analyses, const std::string& sa) {
    std::ostringstream s;
    s << "PC-PROBLEM\n  MASTERJOB = OPT-CTR 1\nPC-OUT 1 : GID\n  GEOM = 1  DISP = 1  PURE_GRAD = 1\n"
         "PC-SOLVER 1 : SANDIA_LDL\n";
    for (int a : {1, 2})
        s << "PC-ANALYSIS " << a << " : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM "
          << a << "\n  DOMAIN = EL-DOMAIN 1\n";
    s << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 1.0\n"
         "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1 THICKNESS = 0.1\n  SIG11 = 0.0  SIG22 = 0.0  SIG12 = 0.0\n"
         "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0 B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\n"
         "EL-PART 1 NAME = membrane\nCTRL_PTS_DEF 2\n";
    for (int j = 0, id = 1; j < 3; ++j)
        for (int i = 0; i < 4; ++i, ++id) s << " CTRLPT " << id << "  " << i << ".0 " << j << ".0 0.0 1.0\n";
    s << "NURBS_SETUP 1 : NURBS_SETUP_2D\n RDIM = 3  NCTRL = 3  MCTRL = 2  PDEG = 1  QDEG = 1\n"
         " UKNOT = 0.0, 0.0, 0.333333, 0.666667, 1.0, 1.0\n VKNOT = 0.0, 0.0, 0.5, 1.0, 1.0\n"
         "NURBS_TOP 1 : NURBS_2D\n CTRL_PTS = CTRL_PTS_DEF 2\n CTRL_NET = AUTO\n SETUP = NURBS_SETUP 1\n"
         "DE-ELTOP\n  DE-EL 1  1 1  NURBS_TOP 1\nDE-REFINEMENT\n  DE-EL 1 ru = 6 rv = 4\n"
         "DE-SUP 1  1  u = 0  DISP_X, DISP_Y\nDE-SUP 2  1  DISP_Z\n"
         "DE-LOAD 3 DEAD 1 u = 1 D1 = 1.0 D2 = 0.0 D3 = 0.0  0.5\n"
         "DE-LOAD 4 DEAD 1 v = 1 D1 = 0.0 D2 = 1.0 D3 = 0.0  0.5\n";
    for (int a : {1, 2})
        s << "LD-COM " << a << "\n  TYPE = LD-NODE " << a + 2
          << " FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n";
    s << "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\nOPT-VAR 1\n";
    for (int id = 1; id <= 12; ++id) s << "  TYPE = CTRLPT " << id << " SUBTYPE = VEC " << direction << "\n";
    for (int a : analyses)
        s << "OPT-RESPONSE_FCT " << a << " : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS " << a
          << "\n  GRAD = ADJOINT  SA = " << sa << "  FDA = FOREWARD  ETA = " << (sa == "GLOBAL_FD" ? "1e-7" : "1e-8")
          << "\n";
    s << "OPT-LINE_SEARCH 1 : FIXED MAX_STEP_LENGTH = 0.0001\n"
         "OPT-CONVERGENCE 1 MAX_STEP = 1 OBJECTIVE_TOL = 1e-12 CONVERGENCE_STEPS = 1\n"
         "OPT-CTR 1 : STEEP_DESC_NAND\n  OBJ = OPT-RESPONSE_FCT ";
    for (size_t k = 0; k < analyses.size(); ++k) s << (k ? ", " : "") << analyses[k];
    s << "\n  LINE_SEARCH = OPT-LINE_SEARCH 1\n  CONVERGENCE_CONTROL = OPT-CONVERGENCE 1\n  DOMAIN = EL-DOMAIN 1\n"
         "  OUTPUT = PC-OUT 1\n";
    return s.str();
}

// The written (normalised) gradient of objective `id` at the first step, one
// entry per control point (its component along the variable's direction).
std::vector<double> written_Gradient(const olvex_test::RunResult& run, int id, int component) {
    const olvex_test::GidResults results = olvex_test::GidResults::parse(run.file("out.post.res"));
    const std::string title = "Pure Gradient Objective " + std::to_string(id);
    for (const olvex_test::GidResult& block : results.all()) {
        if (block.name != title && block.analysis != title) continue;
        std::vector<double> g;
        for (int point = 1; point <= 12; ++point) g.push_back(block.values(point).at(component));
        return g;
    }
    ADD_FAILURE() << "no block " << title;
    return {};
}

}  // namespace

// Every control point's support covers mesh elements in part (the lines k/6
// miss the knots by 3e-7): the semi-analytic gradient, which differences the
// elements of the supports, equals the global finite differences, which
// re-mesh the whole patch, to 1e-4 of the largest entry; along x and along y,
// and with the energies of two analyses of the same design.
TEST(CtrlPtGradientRuns, SemiAnalyticEqualsGlobalFiniteDifferencesOnARefinedPatch) {
    struct Case {
        const char* name;
        std::string direction;
        int component;
        std::vector<int> analyses;
    };
    const std::vector<Case> cases = {
        {"along x", "D1 = 1.0 D2 = 0.0 D3 = 0.0", 0, {1}},
        {"along y", "D1 = 0.0 D2 = 1.0 D3 = 0.0", 1, {1}},
        {"two analyses", "D1 = 0.6 D2 = 0.8 D3 = 0.0", 0, {1, 2}},
    };
    for (const Case& c : cases) {
        const auto semi = run_olvex_on(patch(c.direction, c.analyses, "SEMI_ANALYTIC"));
        const auto fd = run_olvex_on(patch(c.direction, c.analyses, "GLOBAL_FD"));
        ASSERT_EQ(semi.exit_status, 0) << c.name << semi.out_err;
        ASSERT_EQ(fd.exit_status, 0) << c.name << fd.out_err;
        for (int id : c.analyses) {
            const std::vector<double> gs = written_Gradient(semi, id, c.component);
            const std::vector<double> gf = written_Gradient(fd, id, c.component);
            ASSERT_EQ(gs.size(), 12u);
            ASSERT_EQ(gf.size(), 12u);
            double largest = 0.0;
            for (double v : gf) largest = std::max(largest, std::fabs(v));
            ASSERT_GT(largest, 0.5) << c.name;  // normalised
            for (size_t k = 0; k < 12; ++k)
                EXPECT_NEAR(gs[k], gf[k], 1e-4 * largest) << c.name << ", objective " << id << ", point " << k + 1;
        }
    }
}
