// Whole-program runs on an orthotropic membrane whose fibre frame is turned
// against its local frame: 2 x 2 quadrilaterals on [0, 2] x [0, 1],
// thickness 0.1, LIN_ELAST_ORTHOTROPIC (EK 1000, ES 400, NUEKS 0.2, G 150),
// B = (0, 1, 0) (local frame e1 = +x, e2 = -y), the left edge held in x (its
// lowest node also in y), every node in z, and edge forces at x = 2 that put
// the sheet under the uniform stress sigma_xx = 1e-3: F = sigma t h = 1e-4,
// shared 1/4, 1/2, 1/4 by the three edge nodes.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

using olvex_test::GidResults;
using olvex_test::run_olvex_on;

namespace {

const double kPi = 3.14159265358979323846;

// fib2: the FIB2 line of the property ("" for none); linear or nonlinear statics.
std::string sheet(const std::string& fib2, bool nonlinear) {
    std::ostringstream m;
    m.precision(17);
    m << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  STRESS = 1  PREC = 16\n\nPC-SOLVER 1 : CROUT_SKYLINE\n\n"
         "EL-MAT 1 : LIN_ELAST_ORTHOTROPIC\n  EK = 1000.0  ES = 400.0  NUEKS = 0.2  G = 150.0  DENS = 1.0\n\n"
         "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1  THICKNESS = 0.1  LAGRANGE = TOTAL\n"
         "  SIG11 = 0.0  SIG22 = 0.0  SIG12 = 0.0\n"
         "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0  B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n"
      << fib2 << "\nEL-PART 1 NAME = sheet\n\nND-COOR\n";
    // Node 1 + i + 3 j at (i, j / 2).
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            m << "  NODE " << 1 + i + 3 * j << " X " << i << ".0 Y " << 0.5 * j << " Z 0.0\n";
    m << "\nEL-TOP 1\n";
    int e = 0;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const int n = 1 + i + 3 * j;
            m << "  NEL " << ++e << " 1 1 " << n << " " << n + 1 << " " << n + 4 << " " << n + 3 << "\n";
        }
    m << "\nBC-DIRICHLET 1 : SPC-ZERO\n";
    for (int j = 0; j < 3; ++j) {
        m << "  NODE " << 1 + 3 * j << " DISP_X DISP_Z" << (j == 0 ? " DISP_Y" : "") << "\n";
        m << "  NODE " << 2 + 3 * j << " DISP_Z\n  NODE " << 3 + 3 * j << " DISP_Z\n";
    }
    m << "\nLD-NODE 1 TYPE = FORCE\n  NODE 3 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 2.5e-5\n"
         "  NODE 6 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 5e-5\n  NODE 9 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 2.5e-5\n\n"
         "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 1.0 VAL = 1.0\n\n"
         "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n";
    if (nonlinear)
        m << "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1  PATHCONTROL = FORCE  OUTPUT = PC-OUT 1\n"
             "  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1  CURVE = LD-CURVE 1\n"
             "  NUM_STEP = 1  MAX_ITER_EQUILIBRIUM = 20  EQUILIBRIUM_ACCURACY = 1e-14\n"
             "  TRACED_NODE = 3  TRACED_NODAL_DOF = DISP_X\n";
    else
        m << "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1\n"
             "  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1\n";
    m << "\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    return m.str();
}

std::string fib2_Turned(double degrees) {
    std::ostringstream f;
    f.precision(17);
    f << "  FIB2_X = " << -std::sin(degrees * kPi / 180.0) << "  FIB2_Y = " << std::cos(degrees * kPi / 180.0)
      << "  FIB2_Z = 0.0\n";
    return f.str();
}

// The stress of the linear strain that the written displacements give by
// hand, as linear statics writes it: the field is uniform, so its gradient
// follows from nodes 1 (0, 0), 3 (2, 0) and 7 (0, 1); the linear strain
// E = (grad u + grad u^T) / 2 taken into the fibre frame (a1 = FIB2 x n,
// a2 = a1 x n), the orthotropic plane-stress law there (D00 = EK / (1 - x),
// D01 = D10 = NUEKS EK / (1 - x), D11 = ES / (1 - x), x = NUEKS^2 EK / ES,
// shear G on 2 E12), the stress back in the global axes of the reference
// geometry. Written in the local frame e1 = +x, e2 = -y: Sig X = s_xx,
// Sig Y = s_yy, Tau XY = -s_xy.
struct Expected {
    double sx, sy, txy, mises;
};

Expected linear_Stress_Of(const olvex_test::GidResult& u, double degrees) {
    const auto u1 = u.node(1), u3 = u.node(3), u7 = u.node(7);
    const double H[2][2] = {{(u3[0] - u1[0]) / 2.0, u7[0] - u1[0]}, {(u3[1] - u1[1]) / 2.0, u7[1] - u1[1]}};
    double E[2][2];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) E[i][j] = 0.5 * (H[i][j] + H[j][i]);
    const double c = std::cos(degrees * kPi / 180.0), s = std::sin(degrees * kPi / 180.0);
    // FIB2 = (-s, c, 0), n = +z: a1 = FIB2 x n = (c, s), a2 = a1 x n = (s, -c).
    const double a[2][2] = {{c, s}, {s, -c}};
    double Ef[2][2];
    for (int p = 0; p < 2; ++p)
        for (int q = 0; q < 2; ++q) {
            Ef[p][q] = 0.0;
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j) Ef[p][q] += a[p][i] * E[i][j] * a[q][j];
        }
    const double ek = 1000.0, es = 400.0, nu = 0.2, g = 150.0, x = nu * nu * ek / es;
    const double S0 = (ek * Ef[0][0] + nu * ek * Ef[1][1]) / (1.0 - x);
    const double S1 = (nu * ek * Ef[0][0] + es * Ef[1][1]) / (1.0 - x);
    const double S01 = g * 2.0 * Ef[0][1];
    const double Sf[2][2] = {{S0, S01}, {S01, S1}};
    double sigma[2][2];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            sigma[i][j] = 0.0;
            for (int p = 0; p < 2; ++p)
                for (int q = 0; q < 2; ++q) sigma[i][j] += a[p][i] * Sf[p][q] * a[q][j];
        }
    Expected out{sigma[0][0], sigma[1][1], -sigma[0][1], 0.0};
    const double mean = 0.5 * (out.sx + out.sy);
    const double radius = std::sqrt(0.25 * (out.sx - out.sy) * (out.sx - out.sy) + out.txy * out.txy);
    const double s1 = mean + radius, s2 = mean - radius;
    out.mises = std::sqrt(s1 * s1 - s1 * s2 + s2 * s2);
    return out;
}

}  // namespace

// The stress is uniaxial whatever the material's axes: with the warp turned
// by 30 degrees every point writes Sig X = 1e-3, Sig Y = Tau XY = 0 and von
// Mises = 1e-3 up to terms of the strain's order (a few 1e-6) times the
// stress, which the Cauchy stress of the Green-Lagrange strain of the moved
// sheet carries in nonlinear statics (whose held left edge keeps the sheet
// from the small turn that the sheared material needs, so that it varies by
// as much from point to point). Linear statics writes the stress of the
// linear strain: the field is uniform, and the written values are the stress
// that the written displacements give by hand (linear_Stress_Of) to 1e-12,
// which is the load's 1e-3 (strains of 1e-6 come from metric differences of
// numbers of order 1, so they carry a round-off of 1e-16, 1e-13 in the
// stress).
TEST(MembraneFibreStress, ATurnedFibreFrameWritesTheStressOfTheLoads) {
    for (bool nonlinear : {false, true}) {
        const auto r = run_olvex_on(sheet(fib2_Turned(30.0), nonlinear));
        const char* what = nonlinear ? "nonlinear" : "linear";
        ASSERT_EQ(r.exit_status, 0) << what << r.out_err;
        const GidResults res = GidResults::parse(r.file("out.post.res"));
        ASSERT_EQ(res.last("Sig X").rows.size(), 16u) << what;
        const struct {
            const char* name;
            double load;
        } loads[] = {{"Sig X", 1e-3}, {"Sig Y", 0.0}, {"Tau XY", 0.0}, {"von Mises", 1e-3}};
        for (const auto& col : loads)
            for (const auto& p : res.last(col.name).rows) EXPECT_NEAR(p[0], col.load, 1e-8) << what << " " << col.name;
        if (nonlinear) continue;
        const Expected e = linear_Stress_Of(res.last("Displacement"), 30.0);
        const struct {
            const char* name;
            double value;
        } columns[] = {{"Sig X", e.sx}, {"Sig Y", e.sy}, {"Tau XY", e.txy}, {"von Mises", e.mises}};
        for (const auto& col : columns)
            for (const auto& p : res.last(col.name).rows) EXPECT_NEAR(p[0], col.value, 1e-12) << what << " " << col.name;
        for (const auto& col : loads)
            for (const auto& p : res.last(col.name).rows) EXPECT_NEAR(p[0], col.load, 1e-12) << what << " " << col.name;
    }
}

// With FIB2 = B the fibre frame is the local frame: the results are those of
// the property without FIB2, digit for digit, and the orthotropic axes lie
// along the load: Sig X = 1e-3 again.
TEST(MembraneFibreStress, AFibreFrameThatIsTheLocalFrameKeepsEveryDigit) {
    const auto plain = run_olvex_on(sheet("", false));
    const auto along = run_olvex_on(sheet("  FIB2_X = 0.0  FIB2_Y = 1.0  FIB2_Z = 0.0\n", false));
    ASSERT_EQ(plain.exit_status, 0) << plain.out_err;
    ASSERT_EQ(along.exit_status, 0) << along.out_err;
    EXPECT_EQ(plain.file("out.post.res"), along.file("out.post.res"));
    const GidResults res = GidResults::parse(along.file("out.post.res"));
    for (const auto& p : res.last("Sig X").rows) EXPECT_NEAR(p[0], 1e-3, 1e-8);
}
