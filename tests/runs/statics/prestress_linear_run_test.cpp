// Linear statics about a prestressed reference state solves K u = f - F_pre,
// F_pre the forces the elements' prestress carries on the reference geometry:
// the first Newton iteration of nonlinear statics. A prestress that is not in
// equilibrium at the free nodes is carried by the structure to its supports,
// so the support forces balance the applied loads whatever the prestress.

#include "support/GidResults.h"
#include "support/OlvexRun.h"
#include "support/SupportForces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using olvex_test::GidResults;
using olvex_test::RunResult;
using olvex_test::run_olvex_on;

const char* kOutput = "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  SUPPORT_FORCE = 1  PREC = 14\n\n";

std::string linear_Statics(const std::string& solver) {
    return "PC-SOLVER 1 : " + solver +
           "\n\nPC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1\n"
           "  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1\n\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
}

// One load step of nonlinear statics, converged to round-off.
const char* kNonlinearStatics =
    "PC-SOLVER 1 : SANDIA_LDL\n\nLD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 1.0 VAL = 1.0\n\n"
    "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1\n"
    "  DOMAIN = EL-DOMAIN 1  PATHCONTROL = FORCE  CURVE = LD-CURVE 1  NUM_STEP = 1\n"
    "  MAX_ITER_EQUILIBRIUM = 30  EQUILIBRIUM_ACCURACY = 1e-9\n\n"
    "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";

// The plane guyed mast: a TRUSS1 mast 1-2 from (0, 0, 0) to (0, 0, 10)
// (A = 1e-2, SIG11 = 0) and two guys from its top 2 to the anchors 3 and 4
// at (-5, 0, 0) and (5, 0, 0) (A = 1e-4, SIG11 = 1e8); E = 2.1e11. Base and
// anchors held, the top held in y and loaded by `force` along x.
std::string guyed_Mast(double force) {
    std::ostringstream s;
    s << kOutput
      << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 2.1e11  NUE = 0.3  DENS = 0.0\n\n"
         "EL-PROP 1 : TRUSS1\n  AREA = 1e-2\n  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n\n"
         "EL-PROP 2 : TRUSS1\n  AREA = 1e-4\n  SIG11 = 1e8\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n\n"
         "EL-PART 1 NAME = mast\n\nEL-PART 2 NAME = guys\n\n"
         "ND-COOR\n  NODE 1 X 0 Y 0 Z 0\n  NODE 2 X 0 Y 0 Z 10\n  NODE 3 X -5 Y 0 Z 0\n  NODE 4 X 5 Y 0 Z 0\n\n"
         "EL-TOP 1\n  NEL 1 1 1 1 2\n\nEL-TOP 2\n  NEL 2 2 2 3 2\n  NEL 3 2 2 4 2\n\n"
         "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 3 DISP_X DISP_Y DISP_Z\n"
         "  NODE 4 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_Y\n\n"
         "LD-NODE 1 TYPE = FORCE\n  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = "
      << force
      << "\n\nLD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n"
         "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1, 2\n\n";
    return s.str();
}

// A 2 x 2 mesh of prestressed MEMBRANE1 quadrilaterals on [0, 2] x [0, 2]
// (t = 0.1, E as given, nu = 0.3, SIG11 = SIG22 = 3), its edge nodes held
// and its centre node 5 raised to z = 0.2 (the prestress pulls it down),
// loaded by 1 along +z.
std::string raised_Membrane(const std::string& E = "1000.0") {
    std::ostringstream s;
    s << kOutput
      << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = " << E << "  NUE = 0.3  DENS = 0.0\n\n"
         "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1\n  THICKNESS = 0.1\n  SIG11 = 3.0  SIG22 = 3.0  SIG12 = 0.0\n"
         "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0\n  B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\n\n"
         "EL-PART 1 NAME = membrane\n\nND-COOR\n";
    for (int j = 0, id = 1; j < 3; ++j)
        for (int i = 0; i < 3; ++i, ++id)
            s << "  NODE " << id << " X " << i << " Y " << j << " Z " << (id == 5 ? "0.2" : "0") << "\n";
    s << "\nEL-TOP 1\n  NEL 1 1 1 1 2 5 4\n  NEL 2 1 1 2 3 6 5\n  NEL 3 1 1 4 5 8 7\n  NEL 4 1 1 5 6 9 8\n\n"
         "BC-DIRICHLET 1 : SPC-ZERO\n";
    for (int id : {1, 2, 3, 4, 6, 7, 8, 9}) s << "  NODE " << id << " DISP_X DISP_Y DISP_Z\n";
    s << "\nLD-NODE 1 TYPE = FORCE\n  NODE 5 D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 1.0\n\n"
         "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n";
    return s.str();
}

std::array<double, 3> node_Row(const RunResult& run, const std::string& name, int node) {
    const GidResults res = GidResults::parse(run.file("out.post.res"));
    return res.last(name).node(node);
}

// The summation of the support forces plus the applied loads is zero.
void expect_Balanced(const RunResult& run, const double applied[3], double scale) {
    const olvex_test::SupportForces forces = olvex_test::support_Forces_Of(run);
    double rows[3] = {0.0, 0.0, 0.0};
    for (const auto& node : forces.at)
        for (int d = 0; d < 3; ++d) rows[d] += node.second[d];
    for (int d = 0; d < 3; ++d) {
        EXPECT_NEAR(rows[d] + applied[d], 0.0, 1e-9 * scale) << "direction " << d;
        EXPECT_NEAR(forces.sum[d] + applied[d], 0.0, 1e-6 * scale) << "logged summation, direction " << d;
    }
}

}  // namespace

// The guys' pull on the mast top, 2 N0 (10 / L_g) = 17,888.5 with N0 = 1e4
// and L_g = sqrt(125), is carried by the mast to its base, less what the
// shortening guys take back. The top moves by u_z = -17,888.5 / K_zz, with
// K_zz = EA_m / L_m + 2 (0.8 EA_g / L_g + N0 / L_g) (a prestressed bar's
// linear stiffness is EA / L along its axis plus N0 / L in every direction;
// e_z^2 = 0.8 for a guy): the base carries EA_m / L_m |u_z| = 17,636.0 upwards,
// the 17,636 of nonlinear statics in one step. The load of 1000 along x goes
// to the anchors (the mast has no stiffness across it).
TEST(PrestressLinearStatics, GuyedMastCarriesTheGuysPullToItsBaseWithEitherSolver) {
    const double E = 2.1e11, N0 = 1e8 * 1e-4, Lg = std::sqrt(125.0);
    const double mast = E * 1e-2 / 10.0;
    const double Kzz = mast + 2.0 * (0.8 * E * 1e-4 / Lg + N0 / Lg);
    const double pull = 2.0 * N0 * 10.0 / Lg;
    const double base = mast * pull / Kzz;
    const double applied[3] = {1000.0, 0.0, 0.0};
    for (const char* solver : {"SANDIA_LDL", "CROUT_SKYLINE"}) {
        SCOPED_TRACE(solver);
        const RunResult run = run_olvex_on(guyed_Mast(1000.0) + linear_Statics(solver));
        ASSERT_EQ(run.exit_status, 0) << run.out_err;
        EXPECT_NEAR(node_Row(run, "Displacement", 2)[2], -pull / Kzz, 1e-9 * pull / Kzz);
        const std::array<double, 3> at_base = node_Row(run, "Support Force", 1);
        EXPECT_NEAR(at_base[2], base, 1e-9 * base);
        EXPECT_NEAR(at_base[2], 17636.1, 1e-5 * 17636.1);
        EXPECT_NEAR(at_base[0], 0.0, 1e-9 * pull);
        expect_Balanced(run, applied, pull);
    }
}

// The raised centre node: the prestress pulls it down with a force the
// edges carry; the summation of the support forces is the load's -1 (it
// was 0.807 while the prestress forces reached the supports but not the
// solve).
TEST(PrestressLinearStatics, RaisedMembraneNodeBalancesItsLoad) {
    const double applied[3] = {0.0, 0.0, 1.0};
    for (const char* solver : {"SANDIA_LDL", "CROUT_SKYLINE"}) {
        SCOPED_TRACE(solver);
        const RunResult run = run_olvex_on(raised_Membrane() + linear_Statics(solver));
        ASSERT_EQ(run.exit_status, 0) << run.out_err;
        expect_Balanced(run, applied, 1.0);
    }
}

// Linear statics is nonlinear statics' first iteration: for a small step
// the two differ relatively by the order of the strain of the motion, |u| / L
// with L the length the motion stretches or turns. The mast without its side
// load (u_x = 0 by symmetry) shortens by 8.4e-5 over its length 10; the
// raised membrane node (E = 1e5) moves by 8.3e-4 against its raise of 0.2,
// whose slopes the motion turns.
TEST(PrestressLinearStatics, LinearSolutionAgreesWithOneNonlinearStepToTheOrderOfTheStrain) {
    struct Case {
        const char* name;
        std::string model;
        int node;
        double length;
    };
    const Case cases[] = {
        {"guyed mast", guyed_Mast(0.0), 2, 10.0},
        {"raised membrane", raised_Membrane("1e5"), 5, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult linear = run_olvex_on(c.model + linear_Statics("SANDIA_LDL"));
        const RunResult nonlinear = run_olvex_on(c.model + kNonlinearStatics);
        ASSERT_EQ(linear.exit_status, 0) << linear.out_err;
        ASSERT_EQ(nonlinear.exit_status, 0) << nonlinear.out_err;
        const std::array<double, 3> ul = node_Row(linear, "Displacement", c.node);
        const std::array<double, 3> un = node_Row(nonlinear, "Displacement", c.node);
        const double size = std::sqrt(un[0] * un[0] + un[1] * un[1] + un[2] * un[2]);
        ASSERT_GT(size, 0.0);
        const double strain = size / c.length;
        for (int d = 0; d < 3; ++d) EXPECT_NEAR(ul[d], un[d], 3.0 * strain * size) << "direction " << d;
    }
}

// A bar 1-2 of length 1 along x (E = 1000, A = 1, SIG11 = 10), node 1 held,
// node 2 free along x only, and no load: its prestress pulls node 2 back.
// Linear statics: (EA + SIG11 A) / L u = -SIG11 A, u = -10 / 1010; nonlinear
// statics: the stress SIG11 + E (s^2 - 1) / 2 vanishes at s = sqrt(0.98),
// u = -0.01005. The load case is warned of as listing no load, without the
// claim of zero displacements.
TEST(PrestressLinearStatics, PrestressedBarWithoutLoadMovesAndIsWarnedOfAsSuch) {
    const std::string bar =
        "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  PREC = 14\n\n"
        "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 0.0\n\n"
        "EL-PROP 1 : TRUSS1\n  AREA = 1.0\n  SIG11 = 10.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n\n"
        "EL-PART 1 NAME = bar\n\nND-COOR\n  NODE 1 X 0 Y 0 Z 0\n  NODE 2 X 1 Y 0 Z 0\n\n"
        "EL-TOP 1\n  NEL 1 1 1 1 2\n\n"
        "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_Y DISP_Z\n\n"
        "LD-COM 1\n  TYPE = BC-DIRICHLET 1\n\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n";
    struct Case {
        const char* name;
        std::string analysis;
        const char* action;
        const char* type;
        double u;
    };
    const Case cases[] = {
        {"linear statics", linear_Statics("SANDIA_LDL"), "set_analysis_sta_geo_lin", "STA_GEO_LIN", -10.0 / 1010.0},
        {"nonlinear statics", kNonlinearStatics, "set_analysis_sta_geo_nonlin", "STA_GEO_NONLIN",
         std::sqrt(0.98) - 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = bar + c.analysis;
        const RunResult run = run_olvex_on(input);
        ASSERT_EQ(run.exit_status, 0) << run.out_err;
        EXPECT_NEAR(node_Row(run, "Displacement", 2)[0], c.u, 1e-9 * std::fabs(c.u));
        const size_t line = static_cast<size_t>(std::count(input.begin(), input.begin() + static_cast<long>(input.find("LD-COM 1")), '\n')) + 1;
        EXPECT_EQ(run.err_messages(),
                  (std::vector<std::string>{
                      std::string("Warning in InputOlvex::") + c.action + ":",
                      "LD-COM 1 (model.dat line " + std::to_string(line) + "), the load case of PC-ANALYSIS 1 : " +
                          c.type +
                          ", lists no load (TYPE = LD-NODE n or TYPE = LD-ELEM n) and prescribes no displacement: the "
                          "analysis solves under the prestress of its elements alone (zero displacements where that "
                          "is in equilibrium)."}));
    }
}
