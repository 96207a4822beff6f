// Whole-program runs of the integrators that start from the static state of
// the loads at the start time: the start does not hang on the size of the
// loads (the unit of force), and the heat a nonlinear solid carries in its
// strain counts as a load at the start.

#include "unit/control/dynamic/DynamicsFixtures.h"
#include "support/GidResults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace dyn_test;
using olvex_test::run_olvex_on;

namespace {

Series run_Series(const Oscillator& o, const std::string& what) {
    const auto r = run_olvex_on(o.input());
    EXPECT_EQ(r.exit_status, 0) << what << r.out_err;
    return read_Displacements(r.file("out.post.res"));
}

// The example's load curve (1 at t = 0, 0 from t = 0.01 on) times the scale.
std::string scaled_Curve(double scale) {
    std::ostringstream s;
    s.precision(17);
    s << "  TIME = 0.0 VAL = " << scale << "\n  TIME = 0.01 VAL = 0.0\n  TIME = 1000.0 VAL = 0.0\n";
    return s.str();
}

}  // namespace

// examples/dynamics/oscillator.dat (F = 3 at the start, gone at t = 0.01)
// with its load curve scaled by s = 1e-3, 1e-7 and 1e-12: every integrator
// that starts from the static state starts from s F / k and gives the
// unscaled run's response times s, to 1e-10 of its peak, whatever the size of
// the load (no threshold on it skips the start). The linear ones are linear
// in the load. The nonlinear bar differs from the linear one by its force law
// N(u) = EA (u + 3/2 u^2 + 1/2 u^3): its tangent EA (1 + 3 u + ..) shifts the
// frequency by up to 3/2 u relative and its static start by 3/2 u, so over
// the 100 steps (omega t = 30) the response moves by at most about
// 30 * 3 * s * 0.01 = 0.9 s relative to the peak; NEWMARK_NLN is held to the
// linear Newmark response times s within 1e-10 + 3 s of the peak. At s = 1e-12
// (u ~ 1e-14 on a unit bar) this asks the bar's strain for u to 1e-10
// relative, far below the rounding of its length (2.2e-16, i.e. 2e-2 of u):
// the strain must come from the displacements, not from the current length.
TEST(DynamicsStaticStart, TheResponseScalesWithTheLoadWhateverItsSize) {
    const std::string newmark_Lin = "  ALGORITHM = NEWMARK_LIN\n  BETA = 0.25  GAMMA = 0.5\n";
    struct Case {
        const char* name;
        std::string fields;
        std::string reference_fields;  // the unscaled run the scaled one follows
        bool nonlinear;
    };
    const Case cases[] = {
        {"NEWMARK_LIN", newmark_Lin, newmark_Lin, false},
        {"GENALPHA_LIN",
         "  ALGORITHM = GENALPHA_LIN\n  BETA = 0.36  GAMMA = 0.7  ALPHA_M = 0.2  ALPHA_F = 0.4\n",
         "  ALGORITHM = GENALPHA_LIN\n  BETA = 0.36  GAMMA = 0.7  ALPHA_M = 0.2  ALPHA_F = 0.4\n", false},
        {"CENTRALDIFFERENCES_LIN", "  ALGORITHM = CENTRALDIFFERENCES_LIN\n", "  ALGORITHM = CENTRALDIFFERENCES_LIN\n",
         false},
        {"NEWMARK_NLN", "  ALGORITHM = NEWMARK_NLN\n  BETA = 0.25  GAMMA = 0.5\n", newmark_Lin, true},
    };
    const std::string times = "  ENDTIME = 0.995  TIMESTEP = 0.01\n";
    for (const Case& c : cases) {
        Oscillator o;
        o.analysis = times + c.reference_fields;
        const Series reference = run_Series(o, c.name);
        ASSERT_EQ(reference.u.size(), 100u) << c.name;
        double peak = 0.0;
        for (double u : reference.u) peak = std::max(peak, std::fabs(u));
        // The static start F / k = 0.01 swings to about -0.0099.
        ASSERT_GT(peak, 0.0098) << c.name;
        for (const double s : {1e-3, 1e-7, 1e-12}) {
            const std::string what = std::string(c.name) + " scaled by " + std::to_string(s);
            o.analysis = times + c.fields;
            o.curve = scaled_Curve(s);
            const Series scaled = run_Series(o, what);
            ASSERT_EQ(scaled.u.size(), 100u) << what;
            const double tol = (1e-10 + (c.nonlinear ? 3.0 * s : 0.0)) * s * peak;
            for (size_t k = 0; k < scaled.u.size(); ++k)
                ASSERT_NEAR(scaled.u[k], s * reference.u[k], tol) << what << " step " << k + 1;
        }
    }
}

// A bar of twelve unit hexahedra along x (E 1000, nu 0.25, density 1, alpha
// 1e-3), on rollers at x = 0, y = 0 and z = 0, heated by T = 100 alone: free
// to expand, it stands statically at the stretch 1 + alpha T, its end at
// u_x = 12 alpha T = 1.2. NEWMARK_NLN starts there (to 1e-8 of it) and stays
// there: the state is in equilibrium and at rest, so every step's Newton
// iterations accept it. Before, the start ignored the heat (no load vector
// shows it) and the bar swung between 0.03 and 2.4. The other integrators
// of the run are left as they were: GENALPHA_NLN starts from rest.
TEST(DynamicsStaticStart, AHeatedBarUnderNonlinearNewmarkStartsAtItsThermalExpansion) {
    std::ostringstream s;
    s << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  PREC = 16\n\n"
      << "PC-SOLVER 1 : SANDIA_LDL\n\n"
      << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.25  DENS = 1.0  ALPHAT = 0.001\n\n"
      << "EL-PROP 1 : SOLIDHEXA1\n  INT_TYPE_HEXA = FULL\n  MAT = EL-MAT 1\n  EAS = 0\n\n"
      << "EL-PART 1 NAME = bar\n\nND-COOR\n";
    // Node 4 i + 1 + (2 z + y) at x = i.
    const int stations = 13;
    for (int i = 0; i < stations; ++i)
        for (int z = 0; z < 2; ++z)
            for (int y = 0; y < 2; ++y)
                s << "  NODE " << 4 * i + 1 + 2 * z + y << " X " << i << ".0 Y " << y << ".0 Z " << z << ".0\n";
    s << "\nEL-TOP 1\n";
    for (int e = 0; e + 1 < stations; ++e) {
        const int a = 4 * e + 1, b = 4 * (e + 1) + 1;
        // Bottom face (z = 0) counter-clockwise, then the top face.
        s << "  NEL " << e + 1 << " 1 1 " << a << " " << b << " " << b + 1 << " " << a + 1 << " " << a + 2 << " "
          << b + 2 << " " << b + 3 << " " << a + 3 << "\n";
    }
    s << "\nBC-DIRICHLET 1 : SPC-ZERO\n";
    for (int i = 0; i < stations; ++i)
        for (int z = 0; z < 2; ++z)
            for (int y = 0; y < 2; ++y) {
                std::string held = (i == 0 ? " DISP_X" : "") + std::string(y == 0 ? " DISP_Y" : "") +
                                   std::string(z == 0 ? " DISP_Z" : "");
                if (!held.empty()) s << "  NODE " << 4 * i + 1 + 2 * z + y << held << "\n";
            }
    s << "\nLD-ELEM 2\n  TYPE = TEMPERATURE\n  INTERPOLATE_PART = 1\n  NODE = 1 LAYER = 1 VAL = 100.0\n\n"
      << "LD-COM 1\n  TYPE = LD-ELEM 2 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n"
      << "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
      << "PC-ANALYSIS 1 : DYNAMIC\n  SOLVER = PC-SOLVER 1\n  ENDTIME = 0.195  TIMESTEP = 0.01\n"
      << "  ALGORITHM = NEWMARK_NLN\n  BETA = 0.25  GAMMA = 0.5\n  EQUILIBRIUM_ACCURACY = 1e-11\n"
      << "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n\n"
      << "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    const auto r = run_olvex_on(s.str());
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_NE(r.out_log.find("External load at starttime specified"), std::string::npos);
    const olvex_test::GidResults gid = olvex_test::GidResults::parse(r.file("out.post.res"));
    const auto blocks = gid.named("Displacement");
    ASSERT_EQ(blocks.size(), 20u);
    const int end_node = 4 * (stations - 1) + 4;  // x = 12, y = z = 1
    for (const olvex_test::GidResult* block : blocks) {
        ASSERT_TRUE(block->has_node(end_node));
        const std::vector<double>& u = block->nodes.at(end_node);
        EXPECT_NEAR(u[0], 1.2, 1e-8 * 1.2) << "step " << block->step;
        EXPECT_NEAR(u[1], 0.1, 1e-8) << "step " << block->step;
        EXPECT_NEAR(u[2], 0.1, 1e-8) << "step " << block->step;
    }
}

namespace {

// One or two TRUSS1 bars of L = 1000, E = 210000, A = 100, rho = 7.85e-9 and
// prestress SIG11 = sigma along x; node 1 held (and with two bars node 3),
// node 2 free in x only under 1 N from t = 0 on. 5 steps of 1e-5.
std::string prestressed_Bars(double sigma, bool two, const std::string& analysis) {
    std::ostringstream s;
    s.precision(17);
    s << "PC-OUT 1 : GID\n  GEOM = 0  DISP = 1  PREC = 16\n\nPC-SOLVER 1 : CROUT_SKYLINE\n\n"
      << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 210000.0  NUE = 0.0  DENS = 7.85e-9\n\n"
      << "EL-PROP 1 : TRUSS1\n  AREA = 100.0  SIG11 = " << sigma << "\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n\n"
      << "EL-PART 1 NAME = bars\n\nND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1000.0 Y 0.0 Z 0.0\n"
      << (two ? "  NODE 3 X 2000.0 Y 0.0 Z 0.0\n" : "") << "\nEL-TOP 1\n  NEL 1 1 1 1 2\n"
      << (two ? "  NEL 2 1 1 2 3\n" : "") << "\nBC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n"
      << "  NODE 2 DISP_Y DISP_Z\n"
      << (two ? "  NODE 3 DISP_X DISP_Y DISP_Z\n" : "")
      << "\nLD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 1e6 VAL = 1.0\n\n"
      << "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 1.0\n\n"
      << "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
      << "PC-ANALYSIS 1 : DYNAMIC\n  SOLVER = PC-SOLVER 1\n  ENDTIME = 4.5e-5  TIMESTEP = 1e-5\n"
      << analysis
      << "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS "
         "1\n";
    return s.str();
}

}  // namespace

// The linear integrators solve about the reference state as linear statics
// does: K u = f - F_pre, K = A (E + sigma) / L per bar. One bar: its
// prestress force sigma A pulls node 2 back, u = (F - sigma A) L / (A (E +
// sigma)) (sigma = 100: -0.47591623036649215; sigma = -50, a compressed bar:
// (1 + 5000) 1000 / (100 * 209950) = 0.23819957132650631; sigma = 0:
// 1000 / 2.1e7 = 4.7619047619047619e-5). Two bars between held ends: the
// prestress is in equilibrium (F_pre = 0 at node 2), u = F L / (2 A (E +
// sigma)) = 1000 / (200 * 210100) = 2.3798191337458353e-5. Every step of
// every linear integrator stays at the static state (1e-9 relative): the
// start is that state, at rest.
TEST(DynamicsStaticStart, LinearIntegratorsCarryAPrestressAsLinearStaticsDoes) {
    struct Case {
        double sigma;
        bool two;
        double u;
    };
    const Case cases[] = {{100.0, false, -0.47591623036649215},
                          {-50.0, false, 0.23819957132650631},
                          {0.0, false, 4.7619047619047619e-5},
                          {100.0, true, 2.3798191337458353e-5}};
    const char* const analyses[] = {
        "  ALGORITHM = NEWMARK_LIN\n  BETA = 0.25  GAMMA = 0.5\n",
        "  ALGORITHM = GENALPHA_LIN\n  BETA = 0.25  GAMMA = 0.5  ALPHA_M = 0.0  ALPHA_F = 0.0\n",
        "  ALGORITHM = CENTRALDIFFERENCES_LIN\n"};
    for (const Case& c : cases)
        for (const char* analysis : analyses) {
            const std::string what = std::to_string(c.sigma) + (c.two ? " two bars " : " ") + analysis;
            const auto r = run_olvex_on(prestressed_Bars(c.sigma, c.two, analysis));
            ASSERT_EQ(r.exit_status, 0) << what << r.out_err;
            const olvex_test::GidResults gid = olvex_test::GidResults::parse(r.file("out.post.res"));
            const auto blocks = gid.named("Displacement");
            ASSERT_EQ(blocks.size(), 5u) << what;
            for (const olvex_test::GidResult* block : blocks)
                EXPECT_NEAR(block->nodes.at(2).at(0), c.u, 1e-9 * std::fabs(c.u)) << what;
        }
}
