// Whole-program runs of a prescribed displacement (SPC-NONZERO) on the master
// of a rigid-body tie (RBE): the value reaches the tied DOFs in every
// analysis that applies prescribed values, as if it were given at the tied
// DOF itself.

#include "support/GidResults.h"
#include "support/InputText.h"
#include "support/OlvexRun.h"
#include "support/SupportForces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using olvex_test::GidResults;
using olvex_test::replaced_once;
using olvex_test::run_olvex_on;

namespace {

// Two bars along x (nodes 1, 2, 3 at x = 0, 1, 2; EA = 1000, L = 1, rho A =
// 1), node 1 held, nodes 2 and 3 held in y and z, no load. Tied: node 3 tied
// in DISP_X by RBE to master node 4 at the same place, the master held in y,
// z and its rotations and given DISP_X = 1e-4; direct: node 3 itself given
// DISP_X = 1e-4. `tie_last` lists the tie after the master's supports.
std::string two_Bars(bool tied, const std::string& analysis, bool tie_last = false) {
    std::string s =
        "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  SUPPORT_FORCE = 1  PREC = 16\n\n"
        "PC-SOLVER 1 : CROUT_SKYLINE\n\n"
        "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 1.0\n\n"
        "EL-PROP 1 : TRUSS1\n  AREA = 1.0  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n\n"
        "EL-PART 1 NAME = bars\n\n"
        "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n  NODE 3 X 2.0 Y 0.0 Z 0.0\n"
        "  NODE 4 X 2.0 Y 0.0 Z 0.0\n\n"
        "EL-TOP 1\n  NEL 1 1 1 1 2\n  NEL 2 1 1 2 3\n\n"
        "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_Y DISP_Z\n  NODE 3 DISP_Y DISP_Z\n\n"
        "BC-DIRICHLET 2 : SPC-ZERO\n  NODE 4 DISP_Y DISP_Z ROT_X ROT_Y ROT_Z\n\n"
        "BC-DIRICHLET 5 : RBE\n  MASTERNODE = NODE 4  DOFS = DISP_X NODES = 3\n\n";
    s += std::string("BC-DIRICHLET 3 : SPC-NONZERO\n  NODE ") + (tied ? "4" : "3") + " DISP_X = 1e-4\n\n";
    s += "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 1000.0 VAL = 1.0\n\n"
         "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.0\n\n"
         "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n";
    if (tied)
        s += tie_last ? "  TYPE = BC-DIRICHLET 2\n  TYPE = BC-DIRICHLET 3\n  TYPE = BC-DIRICHLET 5\n"
                      : "  TYPE = BC-DIRICHLET 5\n  TYPE = BC-DIRICHLET 2\n  TYPE = BC-DIRICHLET 3\n";
    else
        s += "  TYPE = BC-DIRICHLET 3\n";
    s += "\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n" + analysis +
         "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    return s;
}

std::string dynamic(const std::string& fields) {
    return "PC-ANALYSIS 1 : DYNAMIC\n  SOLVER = PC-SOLVER 1\n  STARTTIME = 0.0  ENDTIME = 0.0999  TIMESTEP = 0.005\n" +
           fields;
}

// u_x of every node 1..3 in every "Displacement" block, in file order.
std::vector<double> displacements_X(const olvex_test::RunResult& r) {
    std::vector<double> u;
    const GidResults res = GidResults::parse(r.file("out.post.res"));
    for (const olvex_test::GidResult* block : res.named("Displacement"))
        for (int node = 1; node <= 3; ++node) u.push_back(block->node(node)[0]);
    return u;
}

}  // namespace

// Every analysis that applies prescribed values gives the tied model the
// results of the model with the value on node 3 itself (to 1e-10 of the
// largest value) and writes 1e-4 at node 3 in every step.
TEST(TiedPrescribedValue, EveryAnalysisMovesTheTiedDofAsIfTheValueWereItsOwn) {
    struct Case {
        const char* name;
        std::string analysis;
    };
    const std::string iterations = "  MAX_ITER_EQUILIBRIUM = 30  EQUILIBRIUM_ACCURACY = 1e-13\n";
    const std::vector<Case> cases = {
        {"linear statics", "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n"},
        {"NEWMARK_LIN", dynamic("  ALGORITHM = NEWMARK_LIN\n  BETA = 0.25  GAMMA = 0.5\n")},
        {"NEWMARK_NLN", dynamic("  ALGORITHM = NEWMARK_NLN\n  BETA = 0.25  GAMMA = 0.5\n" + iterations)},
        {"GENALPHA_LIN", dynamic("  ALGORITHM = GENALPHA_LIN\n  BETA = 0.3025  GAMMA = 0.6  ALPHA_M = 0.0  "
                                 "ALPHA_F = 0.1\n")},
        {"GENALPHA_NLN", dynamic("  ALGORITHM = GENALPHA_NLN\n  BETA = 0.3025  GAMMA = 0.6  ALPHA_M = 0.0  "
                                 "ALPHA_F = 0.1\n" + iterations)},
        {"CENTRALDIFFERENCES_LIN", dynamic("  ALGORITHM = CENTRALDIFFERENCES_LIN\n")},
        {"CENTRALDIFFERENCES_NLN", dynamic("  ALGORITHM = CENTRALDIFFERENCES_NLN\n" + iterations)},
    };
    for (const Case& c : cases) {
        const auto direct = run_olvex_on(two_Bars(false, c.analysis));
        const auto tied = run_olvex_on(two_Bars(true, c.analysis));
        ASSERT_EQ(direct.exit_status, 0) << c.name << direct.out_err;
        ASSERT_EQ(tied.exit_status, 0) << c.name << tied.out_err;
        const std::vector<double> expected = displacements_X(direct);
        const std::vector<double> got = displacements_X(tied);
        ASSERT_EQ(got.size(), expected.size()) << c.name;
        ASSERT_GE(got.size(), 3u) << c.name;
        double scale = 0.0;
        for (double v : expected) scale = std::max(scale, std::fabs(v));
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k], expected[k], 1e-10 * scale) << c.name << " value " << k;
            if (k % 3 == 2) {
                EXPECT_EQ(got[k], 1e-4) << c.name << " step " << k / 3 + 1;
            }
        }
        // Node 2 moves: the value pulls it.
        double u2 = 0.0;
        for (size_t k = 1; k < got.size(); k += 3) u2 = std::max(u2, std::fabs(got[k]));
        EXPECT_GT(u2, 1e-7) << c.name;
    }
}

// Linear statics: u2 = 1e-4 / 2 = 5e-5 (two equal bars in series); the bar
// force EA (u3 - u1) / 2L = 0.05 pulls node 1 back (-0.05) and is carried by
// the master's prescribed value (+0.05); no load, so the summation is 0. The
// same with the tie listed after the master's supports.
TEST(TiedPrescribedValue, LinearStaticsGivesTheMasterItsSupportForce) {
    for (bool tie_last : {false, true}) {
        SCOPED_TRACE(tie_last ? "tie listed last" : "tie listed first");
        const auto r =
            run_olvex_on(two_Bars(true, "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n", tie_last));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_EQ(r.out_err.find("eliminated"), std::string::npos) << r.out_err;
        const GidResults res = GidResults::parse(r.file("out.post.res"));
        EXPECT_NEAR(res.first("Displacement").node(2)[0], 5e-5, 1e-15);
        EXPECT_EQ(res.first("Displacement").node(3)[0], 1e-4);
        const olvex_test::SupportForces f = olvex_test::support_Forces_Of(r);
        ASSERT_TRUE(f.at.count(1) && f.at.count(4));
        EXPECT_NEAR(f.at.at(1)[0], -0.05, 1e-12);
        EXPECT_NEAR(f.at.at(4)[0], 0.05, 1e-12);
        for (double s : f.sum) EXPECT_NEAR(s, 0.0, 1e-12);
    }
}

namespace {

const std::string kStripLoad =
    "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n"
    "  NODE 21 D1 = -1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
    "  NODE 42 D1 = -1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n";
const std::string kStripCase = "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n";

std::string strip() {
    return replaced_once(olvex_test::example_text("shell_buckling/shell_buckling.dat"), "GEOM = 1  DISP = 1",
                         "GEOM = 1  DISP = 1  PREC = 16");
}

// The strip of examples/shell_buckling (L = 10, EA = 1.2e7 * 0.1) without its
// node load: the tip nodes 21 and 42 given u_x = -L / EA = -1 / 120000 (an
// axial force 1) by SPC-NONZERO, on themselves or, tied, on master node 100
// at the middle of the tip, to which both are tied in DISP_X.
std::string strip_Prescribed(bool tied) {
    const std::string value = "DISP_X = -8.3333333333333333e-6";
    std::string blocks;
    std::string listed = "  TYPE = BC-DIRICHLET 2\n";
    if (tied) {
        blocks = "BC-DIRICHLET 4 : RBE\n  MASTERNODE = NODE 100  DOFS = DISP_X NODES = 21, 42\n\n"
                 "BC-DIRICHLET 3 : SPC-ZERO\n  NODE 100 DISP_Y DISP_Z ROT_X ROT_Y ROT_Z\n\n"
                 "BC-DIRICHLET 2 : SPC-NONZERO\n  NODE 100 " + value + "\n";
        listed = "  TYPE = BC-DIRICHLET 4\n  TYPE = BC-DIRICHLET 3\n  TYPE = BC-DIRICHLET 2\n";
    } else {
        blocks = "BC-DIRICHLET 2 : SPC-NONZERO\n  NODE 21 " + value + "\n  NODE 42 " + value + "\n";
    }
    std::string text = replaced_once(strip(), kStripLoad, blocks);
    text = replaced_once(text, kStripCase, "LD-COM 1\n  TYPE = BC-DIRICHLET 1\n" + listed);
    if (tied) text = replaced_once(text, "ND-COOR\n", "ND-COOR\n  NODE 100 X 10.0 Y 0.5 Z 0.0\n");
    return text;
}

}  // namespace

// Linear buckling: the tip tied to a master prescribed u_x = -1/120000 loads
// the strip as the same value on the tip nodes does (to 1e-9), that is as an
// axial force 1, the plain run's node load (to 1e-6); its pre-load writes the
// value at the tip. out.err stays empty.
TEST(TiedPrescribedValue, LinearBucklingLoadsTheStripThroughTheTie) {
    const auto plain = run_olvex_on(strip());
    const auto direct = run_olvex_on(strip_Prescribed(false));
    const auto tied = run_olvex_on(strip_Prescribed(true));
    ASSERT_EQ(plain.exit_status, 0) << plain.out_err;
    ASSERT_EQ(direct.exit_status, 0) << direct.out_err;
    ASSERT_EQ(tied.exit_status, 0) << tied.out_err;
    // Its load case is not taken off before it is first activated: the
    // master's supports draw no warning.
    EXPECT_EQ(tied.out_err, "");
    const std::vector<double> p = plain.buckling_factors(), d = direct.buckling_factors(), t = tied.buckling_factors();
    ASSERT_EQ(p.size(), 3u);
    ASSERT_EQ(d.size(), 3u);
    ASSERT_EQ(t.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(t[k], d[k], 1e-9 * d[k]) << "mode " << k + 1;
        EXPECT_NEAR(t[k], p[k], 1e-6 * p[k]) << "mode " << k + 1;
    }
    const GidResults res = GidResults::parse(tied.file("out.post.res"));
    const olvex_test::GidResult& u = res.first("Displacement");
    for (int tip : {21, 42}) EXPECT_NEAR(u.node(tip)[0], -8.3333333333333333e-6, 1e-20) << tip;
}
