// Linear statics writes the stresses of the linear strain: proportional to
// the load (apart from the prestress), in the reference frame. The forces
// follow from the stress with the stretch: a prestressed bar's force adds
// the prestress times its strain to the written stress times its area, in
// linear statics as the linearization of the nonlinear force A S l / L.
// Linear buckling builds its geometric stiffness from those linear
// stresses, so that its load factor times the reference load is the same
// for any size of that load.

#include "runs/elements/Shell8RunModels.h"
#include "support/BucklingTable.h"
#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using olvex_test::GidResults;
using olvex_test::RunResult;
using olvex_test::run_olvex_on;

const char* kStressOutput = "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  STRESS = 1  SUPPORT_FORCE = 1  PREC = 14\n\n";

const char* kLinearStatics =
    "PC-SOLVER 1 : SANDIA_LDL\n\nPC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1\n"
    "  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1\n\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";

std::string num(double v) { return shell8_run::num(v); }

// Gauss-point values of a result: element -> one row per point.
std::map<int, std::vector<std::vector<double>>> gauss_Rows(const RunResult& run, const std::string& name) {
    const GidResults res = GidResults::parse(run.file("out.post.res"));
    if (!res.has(name)) return {};
    return res.last(name).elements;
}

std::array<double, 3> node_Row(const RunResult& run, const std::string& name, int node) {
    const GidResults res = GidResults::parse(run.file("out.post.res"));
    return res.last(name).node(node);
}

// Two TRUSS1 bars 1-2 and 2-3 along x (length 1, E = 1000, A = 1, prestress
// SIG11), ends held; node 2 held in `held2` and loaded by `force` along
// (dx, dy, 0).
std::string two_Bars(double sig11, const std::string& held2, double force, double dx, double dy) {
    std::ostringstream s;
    s << kStressOutput
      << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 0.0\n\n"
         "EL-PROP 1 : TRUSS1\n  AREA = 1.0\n  SIG11 = "
      << num(sig11)
      << "\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n\nEL-PART 1 NAME = bars\n\n"
         "ND-COOR\n  NODE 1 X 0 Y 0 Z 0\n  NODE 2 X 1 Y 0 Z 0\n  NODE 3 X 2 Y 0 Z 0\n\n"
         "EL-TOP 1\n  NEL 1 1 1 1 2\n  NEL 2 1 1 2 3\n\n"
         "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 3 DISP_X DISP_Y DISP_Z\n  NODE 2 "
      << held2
      << "\n\nLD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 1.0 VAL = 1.0\n\n"
         "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n  NODE 2 D1 = "
      << num(dx) << " D2 = " << num(dy) << " D3 = 0.0 VAL = " << num(force)
      << "\n\nLD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n"
         "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
      << kLinearStatics;
    return s.str();
}

// A flat 2 x 2 mesh of MEMBRANE1 quadrilaterals on [0, 2] x [0, 2] (t = 0.1,
// E = 1000, nu = 0.3, prestress SIG11 = 3, SIG22 = 2, local x along +x),
// every edge node held; the centre node 5 loaded by `force` along d.
std::string membrane_Square(double force, const double d[3]) {
    std::ostringstream s;
    s << kStressOutput
      << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n\n"
         "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1\n  THICKNESS = 0.1\n  SIG11 = 3.0  SIG22 = 2.0  SIG12 = 0.0\n"
         "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0\n  B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\n\n"
         "EL-PART 1 NAME = membrane\n\nND-COOR\n";
    for (int j = 0, id = 1; j < 3; ++j)
        for (int i = 0; i < 3; ++i, ++id) s << "  NODE " << id << " X " << i << " Y " << j << " Z 0\n";
    s << "\nEL-TOP 1\n  NEL 1 1 1 1 2 5 4\n  NEL 2 1 1 2 3 6 5\n  NEL 3 1 1 4 5 8 7\n  NEL 4 1 1 5 6 9 8\n\n"
         "BC-DIRICHLET 1 : SPC-ZERO\n";
    for (int id : {1, 2, 3, 4, 6, 7, 8, 9}) s << "  NODE " << id << " DISP_X DISP_Y DISP_Z\n";
    s << "\nLD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 1.0 VAL = 1.0\n\n"
         "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n  NODE 5 D1 = "
      << num(d[0]) << " D2 = " << num(d[1]) << " D3 = " << num(d[2]) << " VAL = " << num(force)
      << "\n\nLD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n"
         "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
      << kLinearStatics;
    return s.str();
}

// The largest magnitude per unit load `a` of the Gauss-point values of the
// named results, `offset` taken off every value first (a prestress).
double field_Scale(const RunResult& run, double a, const std::vector<std::string>& names, double offset = 0.0) {
    double scale = 0.0;
    for (const std::string& name : names)
        for (const auto& e : gauss_Rows(run, name))
            for (const auto& row : e.second)
                for (double v : row) scale = std::max(scale, std::fabs((v - offset) / a));
    return scale;
}

// Every Gauss-point value of `name` per unit load, of two runs whose loads
// are `a` and `b`, agrees to `tolerance` (absolute); `offset` is taken off
// every value first (a prestress).
void expect_Proportional(const RunResult& ra, double a, const RunResult& rb, double b, const std::string& name,
                         double tolerance, double offset = 0.0) {
    const auto A = gauss_Rows(ra, name), B = gauss_Rows(rb, name);
    ASSERT_FALSE(A.empty()) << name;
    ASSERT_EQ(A.size(), B.size()) << name;
    ASSERT_GT(tolerance, 0.0) << name;
    for (const auto& e : A) {
        const auto& rows_b = B.at(e.first);
        ASSERT_EQ(e.second.size(), rows_b.size());
        for (size_t p = 0; p < e.second.size(); ++p)
            for (size_t k = 0; k < e.second[p].size(); ++k)
                EXPECT_NEAR((e.second[p][k] - offset) / a, (rows_b[p][k] - offset) / b, tolerance)
                    << name << ", element " << e.first << ", point " << p;
    }
}

const std::vector<std::string> kShellStresses = {"Principle Stress 1 Top",    "Principle Stress 1 Bottom",
                                                 "Principle Stress 2 Top",    "Principle Stress 2 Bottom",
                                                 "von Mises Top",             "von Mises Bottom"};

}  // namespace

// A prestressed cable of two bars (EA = 1000, SIG11 = 10, length 1 each)
// under a transverse force F at the middle node: v = F / (2 N / L) = F / 20,
// and the strain linear in the displacements of a transverse motion is
// zero, so "Sig X" is the prestress 10 for every F.
TEST(LinearStressRuns, PrestressedCableWritesItsPrestressUnderATransverseForce) {
    for (double F : {0.1, 1.0}) {
        const RunResult run = run_olvex_on(two_Bars(10.0, "DISP_X DISP_Z", F, 0.0, 1.0));
        ASSERT_EQ(run.exit_status, 0) << run.out_err;
        EXPECT_NEAR(node_Row(run, "Displacement", 2)[1], F / 20.0, 1e-12) << F;
        const auto sig = gauss_Rows(run, "Sig X");
        ASSERT_EQ(sig.size(), 2u);
        for (const auto& e : sig) EXPECT_NEAR(e.second.at(0).at(0), 10.0, 1e-12) << "F " << F << ", bar " << e.first;
    }
}

// Two bars 1-2-3 along x (EA = 1000, SIG11 = 100, A = 1, L = 1) pulled by 1
// at node 2. The linear stiffness of a prestressed bar along its axis is
// (EA + SIG11 A) / L = 1100, so u2 = 1 / 2200, and each bar's internal force
// is SIG11 A + 1100 (u_end - u_start) / L: 100 + 0.5 in bar 1, 100 - 0.5 in
// bar 2. The supports exert their reactions, -100.5 at node 1 and +99.5 at
// node 3 (they balance the load of 1), prestress included. "Sig X" is the
// prestress plus E times the linear strain u2 / L: 100 +- 1000 / 2200.
TEST(LinearStressRuns, SupportForcesAreTheReactionsToThePrestressedBarsForces) {
    const RunResult run = run_olvex_on(two_Bars(100.0, "DISP_Y DISP_Z", 1.0, 1.0, 0.0));
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const double u2 = 1.0 / 2200.0;
    EXPECT_NEAR(node_Row(run, "Displacement", 2)[0], u2, 1e-15);
    const auto sig = gauss_Rows(run, "Sig X");
    ASSERT_EQ(sig.size(), 2u);
    EXPECT_NEAR(sig.at(1).at(0).at(0), 100.0 + 1000.0 * u2, 1e-11);
    EXPECT_NEAR(sig.at(2).at(0).at(0), 100.0 - 1000.0 * u2, 1e-11);
    const auto r1 = node_Row(run, "Support Force", 1), r3 = node_Row(run, "Support Force", 3);
    EXPECT_NEAR(r1[0], -(100.0 + 1100.0 * u2), 1e-9 * 100.5);
    EXPECT_NEAR(r3[0], 100.0 - 1100.0 * u2, 1e-9 * 99.5);
    for (int k : {1, 2}) {
        EXPECT_EQ(r1[k], 0.0);
        EXPECT_EQ(r3[k], 0.0);
    }
}

// The pair of bars of the test above in one step of nonlinear statics
// (converged to 1e-12): each bar writes "Sig X" = S / s, S = SIG11 +
// E (s^2 - 1) / 2 the second Piola-Kirchhoff stress of its stretch s = l / L
// (s = 1 + u2 for bar 1, 1 - u2 for bar 2), and carries the force A S s =
// A "Sig X" s^2, which its held end's support force balances.
TEST(LinearStressRuns, NonlinearBarForcesFollowFromTheWrittenStressWithTheStretch) {
    std::string input = two_Bars(100.0, "DISP_Y DISP_Z", 1.0, 1.0, 0.0);
    const size_t analysis = input.find("PC-ANALYSIS 1 : STA_GEO_LIN");
    ASSERT_NE(analysis, std::string::npos);
    input = input.substr(0, analysis) +
            "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1\n"
            "  DOMAIN = EL-DOMAIN 1  PATHCONTROL = FORCE  CURVE = LD-CURVE 1  NUM_STEP = 1\n"
            "  MAX_ITER_EQUILIBRIUM = 30  EQUILIBRIUM_ACCURACY = 1e-12\n\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    const RunResult run = run_olvex_on(input);
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const double u2 = node_Row(run, "Displacement", 2)[0];
    const auto sig = gauss_Rows(run, "Sig X");
    ASSERT_EQ(sig.size(), 2u);
    const struct {
        int bar, held;
        double stretch, sign;
    } bars[] = {{1, 1, 1.0 + u2, -1.0}, {2, 3, 1.0 - u2, 1.0}};
    for (const auto& b : bars) {
        const double S = 100.0 + 1000.0 * (b.stretch * b.stretch - 1.0) / 2.0;
        const double written = sig.at(b.bar).at(0).at(0);
        EXPECT_NEAR(written, S / b.stretch, 1e-9 * S) << "bar " << b.bar;
        EXPECT_NEAR(node_Row(run, "Support Force", b.held)[0], b.sign * written * b.stretch * b.stretch, 1e-9 * S)
            << "bar " << b.bar;
    }
}

// A flat prestressed square of membranes: a transverse load at the centre
// moves it out of its plane, where the linear strain is zero, so every point
// writes the prestress (3, 2, 0) at both load levels; an in-plane load gives
// stresses whose part beyond the prestress is proportional to the load.
TEST(LinearStressRuns, PrestressedMembraneWritesItsPrestressAndStressesLinearInTheLoad) {
    const double transverse[3] = {0.0, 0.0, 1.0};
    for (double F : {1e-3, 5.0}) {
        const RunResult run = run_olvex_on(membrane_Square(F, transverse));
        ASSERT_EQ(run.exit_status, 0) << run.out_err;
        ASSERT_GT(node_Row(run, "Displacement", 5)[2], 0.0);
        const struct {
            const char* name;
            double value;
        } expected[] = {{"Sig X", 3.0}, {"Sig Y", 2.0}, {"Tau XY", 0.0}};
        for (const auto& c : expected) {
            const auto rows = gauss_Rows(run, c.name);
            ASSERT_EQ(rows.size(), 4u) << c.name;
            for (const auto& e : rows)
                for (const auto& row : e.second) EXPECT_NEAR(row.at(0), c.value, 1e-12) << c.name << ", F " << F;
        }
    }
    const double in_plane[3] = {0.6, 0.8, 0.0};
    const RunResult small = run_olvex_on(membrane_Square(1e-3, in_plane));
    const RunResult large = run_olvex_on(membrane_Square(5.0, in_plane));
    ASSERT_EQ(small.exit_status, 0) << small.out_err;
    ASSERT_EQ(large.exit_status, 0) << large.out_err;
    // Relative to the largest stress beyond the prestress per unit load.
    const double scale = std::max(field_Scale(small, 1e-3, {"Sig X"}, 3.0), field_Scale(small, 1e-3, {"Sig Y"}, 2.0));
    ASSERT_GT(scale, 0.0);
    expect_Proportional(small, 1e-3, large, 5.0, "Sig X", 1e-9 * scale, 3.0);
    expect_Proportional(small, 1e-3, large, 5.0, "Sig Y", 1e-9 * scale, 2.0);
    expect_Proportional(small, 1e-3, large, 5.0, "Tau XY", 1e-9 * scale);
}

// A clamped Shell8 strip (L = 10, b = 1, h = 0.1, E = 1e7, nu = 0, 20 x 1
// elements) under a tip force P along -z: the stresses per unit load are the
// same for P = 1.25 and P = 1e-4, and every element writes the beam stress
// of its centre x_c, sigma = 6 P (L - x_c) / (b h^2), tension on the top
// (the director points along +z) and compression on the bottom.
TEST(LinearStressRuns, ShellStripWritesBeamStressesProportionalToTheLoad) {
    const int nx = 20;
    auto strip = [&](double P) {
        shell8_run::ShellInput m = shell8_run::clamped_Strip(nx, 10.0, 1e7, 0.1);
        m.node_loads = {{nx + 1, {0, 0, -P / 2}}, {2 * nx + 2, {0, 0, -P / 2}}};
        std::string input = m.statics();
        const std::string plain = "GEOM = 1  DISP = 1\n";
        input.replace(input.find(plain), plain.size(), "GEOM = 1  DISP = 1  STRESS = 1  PREC = 14\n");
        return run_olvex_on(input);
    };
    const double P1 = 1.25, P2 = 1e-4;
    const RunResult r1 = strip(P1), r2 = strip(P2);
    ASSERT_EQ(r1.exit_status, 0) << r1.out_err;
    ASSERT_EQ(r2.exit_status, 0) << r2.out_err;
    const double scale = field_Scale(r1, P1, kShellStresses);
    ASSERT_GT(scale, 0.0);
    for (const std::string& name : kShellStresses) expect_Proportional(r1, P1, r2, P2, name, 1e-9 * scale);
    const double beam = 6.0 * 10.0 / (1.0 * 0.1 * 0.1);  // 6 L / (b h^2) per unit P
    const auto top = gauss_Rows(r1, "Principle Stress 1 Top"), bottom = gauss_Rows(r1, "Principle Stress 1 Bottom");
    ASSERT_EQ(top.size(), static_cast<size_t>(nx));
    for (int e = 1; e <= nx; ++e) {
        const double xc = 0.5 * (e - 0.5);
        const double expected = 6.0 * (10.0 - xc) / (1.0 * 0.1 * 0.1);
        for (const auto& row : top.at(e)) EXPECT_NEAR(row.at(0) / P1, expected, 1e-5 * beam) << "element " << e;
        for (const auto& row : bottom.at(e)) EXPECT_NEAR(row.at(0) / P1, -expected, 1e-5 * beam) << "element " << e;
    }
}

// The Scordelis-Lo roof of the example under its own weight and under the
// weight times 1e-4: the stresses per unit load are the same.
TEST(LinearStressRuns, ShellRoofStressesPerUnitLoadDoNotDependOnTheLoad) {
    const std::string input = olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/shell_roof/shell_roof.dat");
    const std::string factor = "TYPE = LD-ELEM 1 FAC = 1.0";
    ASSERT_NE(input.find(factor), std::string::npos);
    std::string scaled = input;
    scaled.replace(scaled.find(factor), factor.size(), "TYPE = LD-ELEM 1 FAC = 1e-4");
    const RunResult full = run_olvex_on(input), small = run_olvex_on(scaled);
    ASSERT_EQ(full.exit_status, 0) << full.out_err;
    ASSERT_EQ(small.exit_status, 0) << small.out_err;
    const double scale = field_Scale(full, 1.0, kShellStresses);
    ASSERT_GT(scale, 0.0);
    for (const std::string& name : kShellStresses) expect_Proportional(full, 1.0, small, 1e-4, name, 1e-9 * scale);
}

// The buckling strip of the example with its tip load of 1 and of 1000: the
// load factor times the reference load is the same, mode by mode, to the
// seven digits the log writes (the geometric stiffness of the displaced
// metric made them differ by 4e-4; in-process checks hold them to 1e-9).
TEST(LinearStressRuns, BucklingLoadDoesNotDependOnTheSizeOfTheReferenceLoad) {
    const std::string input =
        olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/shell_buckling/shell_buckling.dat");
    std::string scaled = input;
    for (const char* node : {"NODE 21", "NODE 42"}) {
        const std::string line = std::string(node) + " D1 = -1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5";
        ASSERT_NE(scaled.find(line), std::string::npos) << node;
        scaled.replace(scaled.find(line), line.size(), std::string(node) + " D1 = -1.0 D2 = 0.0 D3 = 0.0 VAL = 500.0");
    }
    const RunResult unit = run_olvex_on(input), thousand = run_olvex_on(scaled);
    ASSERT_EQ(unit.exit_status, 0) << unit.out_err;
    ASSERT_EQ(thousand.exit_status, 0) << thousand.out_err;
    const auto a = olvex_test::buckling_Factors(unit), b = olvex_test::buckling_Factors(thousand);
    ASSERT_GE(a.size(), 2u) << unit.out_log;
    ASSERT_EQ(a.size(), b.size());
    for (const auto& f : a) EXPECT_NEAR(b.at(f.first) * 1000.0, f.second, 1e-6 * f.second) << "mode " << f.first;
}
