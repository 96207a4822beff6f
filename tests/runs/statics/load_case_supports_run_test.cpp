// The supports an analysis solves with: a linear static analysis solves all
// its load cases with the supports of the first and refuses a case whose
// supports differ; each problem of MASTERJOB solves with the supports of its
// own load case, whatever an earlier one held.

#include "support/GidResults.h"
#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

namespace {

using olvex_test::RunResult;
using olvex_test::run_olvex_on;

// The one-based line of `text` that starts with `start`.
int line_Of(const std::string& text, const std::string& start) {
    const size_t at = text.find("\n" + start);
    EXPECT_NE(at, std::string::npos) << start;
    return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at) + 1, '\n')) + 1;
}

// Two bars along x (nodes 1, 2, 3 at x = 0, 1, 2; EA = 1000, L = 1), node 1
// held in x, y, z and nodes 2 and 3 in y and z by BC-DIRICHLET 1.
const char* kBars =
    "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  SUPPORT_FORCE = 1  PREC = 14\n"
    "PC-SOLVER 1 : SANDIA_LDL\n"
    "PC-SOLVER 2 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 200  REL_TOLERANCE = 1e-12\n"
    "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 1.0\n"
    "EL-PROP 1 : TRUSS1\n  AREA = 1.0\n  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n"
    "EL-PART 1 NAME = bars\n"
    "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n  NODE 3 X 2.0 Y 0.0 Z 0.0\n\n"
    "EL-TOP 1\n  NEL 1 1 1 1 2\n  NEL 2 1 1 2 3\n\n"
    "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
    "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_Y DISP_Z\n  NODE 3 DISP_Y DISP_Z\n\n"
    "LD-NODE 1 TYPE = FORCE\n  NODE 3 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 10.0\n\n";

std::string statics(int id, const std::string& cases) {
    return "PC-ANALYSIS " + std::to_string(id) +
           " : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = " + cases +
           "\n  DOMAIN = EL-DOMAIN 1\n\n";
}

std::string problem(const std::string& jobs) { return "PC-PROBLEM\n  MASTERJOB = " + jobs + "\n"; }

// The "Displacement" rows of every result block, in file order.
std::vector<std::map<int, std::array<double, 3>>> displacements(const RunResult& r) {
    std::vector<std::map<int, std::array<double, 3>>> steps;
    const olvex_test::GidResults res = olvex_test::GidResults::parse(r.file("out.post.res"));
    for (const olvex_test::GidResult* block : res.named("Displacement")) {
        steps.emplace_back();
        for (const auto& row : block->nodes) steps.back()[row.first] = block->node(row.first);
    }
    return steps;
}

bool warns_Overwrite(const RunResult& r) { return r.out_err.find("Old Dirichlet BC will be overwritten.") != std::string::npos; }

// Load case 1: the force of 10 at node 3; load case 2: the same supports
// plus SPC-NONZERO u_x = 0.01 at node 3, no load.
const std::string kTwoCases = std::string(kBars) +
                              "BC-DIRICHLET 2 : SPC-NONZERO\n  NODE 3 DISP_X = 0.01\n\n"
                              "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n"
                              "LD-COM 2\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n\n"
                              "LD-COM 3\n  TYPE = BC-DIRICHLET 2\n  TYPE = BC-DIRICHLET 1\n\n";

}  // namespace

// Both orders of two load cases whose supports differ end before anything
// is assembled, naming the case, its place and the block.
TEST(LoadCaseSupports, CasesWhoseDirichletBlocksDifferFromTheFirstAreRefused) {
    const std::string tail =
        ": all load cases of one linear static analysis share the supports of the first. ";
    struct Case {
        const char* cases;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"LD-COM 1, 2", "Load case LD-COM 2 of PC-ANALYSIS 1 (model.dat line " +
                            std::to_string(line_Of(kTwoCases, "LD-COM 2")) +
                            ") lists BC-DIRICHLET 2, which LD-COM 1 does not" + tail +
                            "Give LD-COM 2 a PC-ANALYSIS of its own. Exit!"},
        {"LD-COM 2, 1", "Load case LD-COM 1 of PC-ANALYSIS 1 (model.dat line " +
                            std::to_string(line_Of(kTwoCases, "LD-COM 1")) +
                            ") does not list BC-DIRICHLET 2, which the first load case LD-COM 2 lists" + tail +
                            "Give LD-COM 1 a PC-ANALYSIS of its own. Exit!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cases);
        const RunResult r = run_olvex_on(kTwoCases + statics(1, c.cases) + problem("PC-ANALYSIS 1"));
        EXPECT_EQ(r.exit_status, 255);
        EXPECT_EQ(r.err_messages(),
                  (std::vector<std::string>{"Error in InputOlvex::set_analysis_sta_geo_lin:", c.message}));
        // Refused while the input is read: no analysis starts.
        const std::vector<std::string> log = r.log_messages();
        EXPECT_EQ(std::count(log.begin(), log.end(), "AnalysisStaGeoLin: starting static linear analysis."), 0);
    }
}

// The same blocks in another order: node 3's DISP_X is named by SPC-ZERO
// (BC-DIRICHLET 3) and SPC-NONZERO 0.01 (BC-DIRICHLET 4), and the block listed
// later holds it: LD-COM 1 (1, 3, 4) holds it at 0.01, LD-COM 2 (1, 4, 3) at
// 0. One analysis of both is refused with the node, the DOF and both blocks;
// each alone gives its own value.
TEST(LoadCaseSupports, CasesWhoseBlocksHoldADofDifferentlyAreRefused) {
    const std::string model = std::string(kBars) +
                              "BC-DIRICHLET 3 : SPC-ZERO\n  NODE 3 DISP_X\n\n"
                              "BC-DIRICHLET 4 : SPC-NONZERO\n  NODE 3 DISP_X = 0.01\n\n"
                              "LD-COM 1\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 3\n  TYPE = BC-DIRICHLET 4\n\n"
                              "LD-COM 2\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 4\n  TYPE = BC-DIRICHLET 3\n\n";
    const std::string tail =
        ": all load cases of one linear static analysis share the supports of the first. ";
    struct Case {
        const char* cases;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"LD-COM 1, 2", "Load case LD-COM 2 of PC-ANALYSIS 1 (model.dat line " +
                            std::to_string(line_Of(model, "LD-COM 2")) +
                            "): node 3, DISP_X is held by BC-DIRICHLET 3, in the first load case LD-COM 1 by "
                            "BC-DIRICHLET 4" + tail + "Give LD-COM 2 a PC-ANALYSIS of its own. Exit!"},
        {"LD-COM 2, 1", "Load case LD-COM 1 of PC-ANALYSIS 1 (model.dat line " +
                            std::to_string(line_Of(model, "LD-COM 1")) +
                            "): node 3, DISP_X is held by BC-DIRICHLET 4, in the first load case LD-COM 2 by "
                            "BC-DIRICHLET 3" + tail + "Give LD-COM 1 a PC-ANALYSIS of its own. Exit!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cases);
        const RunResult r = run_olvex_on(model + statics(1, c.cases) + problem("PC-ANALYSIS 1"));
        EXPECT_EQ(r.exit_status, 255);
        EXPECT_EQ(r.err_messages(),
                  (std::vector<std::string>{"Error in InputOlvex::set_analysis_sta_geo_lin:", c.message}));
    }
    // Alone: u3 = 0.01 (u2 = 0.005 between) and u3 = 0.
    const RunResult r = run_olvex_on(model + statics(1, "LD-COM 1") + statics(2, "LD-COM 2") +
                                     problem("PC-ANALYSIS 1, PC-ANALYSIS 2"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto u = displacements(r);
    ASSERT_EQ(u.size(), 2u);
    EXPECT_NEAR(u[0].at(3)[0], 0.01, 1e-14);
    EXPECT_NEAR(u[0].at(2)[0], 0.005, 1e-14);
    EXPECT_EQ(u[1].at(3)[0], 0.0);
}

// Alone, each case gives its own answer: u3 = 10 * 2 / 1000 = 0.02 under the
// force, the prescribed 0.01 (RF1 = -1000 * 0.01 / 2 = -5) under case 2.
// Two cases that list the same blocks in another order share the supports.
TEST(LoadCaseSupports, CasesAloneAndCasesOfTheSameBlocksInAnotherOrderRun) {
    {
        const RunResult r = run_olvex_on(kTwoCases + statics(1, "LD-COM 1") + statics(2, "LD-COM 2") +
                                         problem("PC-ANALYSIS 1, PC-ANALYSIS 2"));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const auto u = displacements(r);
        ASSERT_EQ(u.size(), 2u);
        EXPECT_NEAR(u[0].at(3)[0], 0.02, 1e-14);
        EXPECT_NEAR(u[1].at(3)[0], 0.01, 1e-14);
        EXPECT_NEAR(u[1].at(2)[0], 0.005, 1e-14);
    }
    {
        const RunResult r = run_olvex_on(kTwoCases + statics(1, "LD-COM 2, 3") + problem("PC-ANALYSIS 1"));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const auto u = displacements(r);
        ASSERT_EQ(u.size(), 2u);
        for (const auto& step : u) EXPECT_NEAR(step.at(3)[0], 0.01, 1e-14);
    }
}

namespace {

// LD-COM 1 holds node 2 in x as well (BC-DIRICHLET 2), LD-COM 2 does not.
const std::string kTwoSupports = std::string(kBars) +
                                 "BC-DIRICHLET 2 : SPC-ZERO\n  NODE 2 DISP_X\n\n"
                                 "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
                                 "  TYPE = BC-DIRICHLET 2\n\n"
                                 "LD-COM 2\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n";

// The rows of the eigenfrequency table of the log.
std::vector<std::string> frequency_Rows(const RunResult& r) {
    const std::vector<std::string> log = r.log_messages();
    auto at = std::find(log.begin(), log.end(), "  Number |   Eigenfrequency    |      Eigenvalue   ");
    std::vector<std::string> rows;
    if (at == log.end()) return rows;
    for (at += 2; at != log.end() && at->rfind("    ", 0) == 0; ++at) rows.push_back(*at);
    return rows;
}

}  // namespace

// A later analysis solves with the supports of its own load case: after a
// statics run that held node 2, the second writes u2 = 10 / 1000 = 0.01 and
// u3 = 0.02, as alone, and no overwrite warning. The same load case twice
// draws none either; two blocks of one load case on one DOF still do.
TEST(LoadCaseSupports, EachAnalysisSolvesWithTheSupportsOfItsOwnLoadCase) {
    {
        const RunResult r = run_olvex_on(kTwoSupports + statics(1, "LD-COM 1") + statics(2, "LD-COM 2") +
                                         problem("PC-ANALYSIS 1, PC-ANALYSIS 2"));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const auto u = displacements(r);
        ASSERT_EQ(u.size(), 2u);
        // First: node 2 held, the bar 2-3 alone takes the force.
        EXPECT_NEAR(u[0].at(2)[0], 0.0, 1e-14);
        EXPECT_NEAR(u[0].at(3)[0], 0.01, 1e-14);
        EXPECT_NEAR(u[1].at(2)[0], 0.01, 1e-14);
        EXPECT_NEAR(u[1].at(3)[0], 0.02, 1e-14);
        EXPECT_FALSE(warns_Overwrite(r)) << r.out_err;
    }
    {
        const RunResult r = run_olvex_on(kTwoSupports + statics(1, "LD-COM 1") + statics(2, "LD-COM 1") +
                                         problem("PC-ANALYSIS 1, PC-ANALYSIS 2"));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_FALSE(warns_Overwrite(r)) << r.out_err;
        const auto u = displacements(r);
        ASSERT_EQ(u.size(), 2u);
        EXPECT_NEAR(u[1].at(3)[0], 0.01, 1e-14);
    }
    {
        // BC-DIRICHLET 1 and 3 of one load case both hold node 2 in y and z.
        const std::string input = std::string(kBars) +
                                  "BC-DIRICHLET 3 : SPC-ZERO\n  NODE 2 DISP_Y DISP_Z\n\n"
                                  "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
                                  "  TYPE = BC-DIRICHLET 3\n\n" +
                                  statics(1, "LD-COM 1") + problem("PC-ANALYSIS 1");
        const RunResult r = run_olvex_on(input);
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_TRUE(warns_Overwrite(r)) << r.out_err;
    }
}

// An eigenfrequency analysis with fewer supports after a statics run gives
// the frequencies of the eigenfrequency analysis alone (node 2 free in x:
// two axial DOFs, not the one of the statics' supports).
TEST(LoadCaseSupports, EigenfrequenciesAfterStaticsWithMoreSupportsAreThoseOfTheAnalysisAlone) {
    const std::string eigen = "PC-ANALYSIS 3 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 2  OUTPUT = PC-OUT 1\n"
                              "  COMPCASE = LD-COM 2  DOMAIN = EL-DOMAIN 1  NUM_ROOT = 1\n\n";
    const RunResult alone = run_olvex_on(kTwoSupports + eigen + problem("PC-ANALYSIS 3"));
    ASSERT_EQ(alone.exit_status, 0) << alone.out_err;
    const RunResult after =
        run_olvex_on(kTwoSupports + statics(1, "LD-COM 1") + eigen + problem("PC-ANALYSIS 1, PC-ANALYSIS 3"));
    ASSERT_EQ(after.exit_status, 0) << after.out_err;
    const std::vector<std::string> rows = frequency_Rows(alone);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(frequency_Rows(after), rows);
    // The held-node-2 system (node 3 alone on the bar 2-3) would give another
    // frequency: lumped or consistent, the two-DOF chain's lowest is lower.
    const RunResult held = run_olvex_on(kTwoSupports + olvex_test::replaced_once(eigen, "LD-COM 2", "LD-COM 1") +
                                        problem("PC-ANALYSIS 3"));
    ASSERT_EQ(held.exit_status, 0) << held.out_err;
    EXPECT_NE(frequency_Rows(held), rows);
}

// Equation numbers belong to the problem that made them. Three bars along x
// (nodes 1-4 at x = 0 ... 3; EA = 1000, L = 1): PC-ANALYSIS 1 on the third
// bar alone (node 3 held) pulls node 4 by 10; PC-ANALYSIS 2 on the first two
// bars (node 1 held) pulls node 2 by 1 and node 4 by 10, which no element of
// its domain holds. Node 4 keeps no number from the first analysis to take
// its load into: the second writes u2 = u3 = F L / (EA) = 1 / 1000 and the
// warning that the load on node 4 is left out.
TEST(LoadCaseSupports, ANodeOutsideTheNextDomainKeepsNoEquationOfAnEarlierAnalysis) {
    const std::string input =
        "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  PREC = 14\n"
        "PC-SOLVER 1 : SANDIA_LDL\n"
        "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n"
        "EL-PROP 1 : TRUSS1\n  AREA = 1.0\n  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n"
        "EL-PART 1 NAME = bars\n"
        "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n  NODE 3 X 2.0 Y 0.0 Z 0.0\n"
        "  NODE 4 X 3.0 Y 0.0 Z 0.0\n\n"
        "EL-TOP 1\n  NEL 1 1 1 1 2\n  NEL 2 1 1 2 3\n\n"
        "EL-TOP 2\n  NEL 3 1 1 3 4\n\n"
        "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_Y DISP_Z\n  NODE 3 DISP_Y DISP_Z\n"
        "  NODE 4 DISP_Y DISP_Z\n\n"
        "BC-DIRICHLET 2 : SPC-ZERO\n  NODE 3 DISP_X DISP_Y DISP_Z\n  NODE 4 DISP_Y DISP_Z\n\n"
        "LD-NODE 1 TYPE = FORCE\n  NODE 4 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 10.0\n"
        "  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 1.0\n\n"
        "LD-NODE 2 TYPE = FORCE\n  NODE 4 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 10.0\n\n"
        "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n"
        "LD-COM 2\n  TYPE = LD-NODE 2 FAC = 1.0\n  TYPE = BC-DIRICHLET 2\n\n"
        "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 2\n"
        "EL-DOMAIN 2\n  ELEMENTS = EL-TOP 1\n\n"
        "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 2\n"
        "  DOMAIN = EL-DOMAIN 1\n\n"
        "PC-ANALYSIS 2 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1\n"
        "  DOMAIN = EL-DOMAIN 2\n\n" +
        problem("PC-ANALYSIS 1, PC-ANALYSIS 2");
    const RunResult r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_NE(r.out_err.find("loads node 4"), std::string::npos) << r.out_err;
    const auto steps = displacements(r);
    ASSERT_EQ(steps.size(), 2u);
    // The first analysis: u4 = 10 * 1 / 1000.
    EXPECT_NEAR(steps[0].at(4)[0], 0.01, 1e-14);
    EXPECT_NEAR(steps[1].at(2)[0], 0.001, 1e-14);
    EXPECT_NEAR(steps[1].at(3)[0], 0.001, 1e-14);
}

// Two blocks that hold node 3's DISP_X alike, listed in the two load cases in
// another order, give the same system: both cases run. The load of 10 along
// x at node 2 meets the two bars (EA / L = 1000 each): held at 0 by two
// SPC-ZERO blocks (or by SPC-ZERO and SPC-NONZERO of 0), u2 = 10 / 2000 =
// 0.005; held at 0.01 by two SPC-NONZERO blocks of that value,
// u2 = (10 + 1000 * 0.01) / 2000 = 0.01.
TEST(LoadCaseSupports, BlocksThatHoldADofAlikeMayStandInEitherOrder) {
    struct Case {
        const char* name;
        const char* blocks;
        double u3, u2;
    };
    const Case cases[] = {
        {"held at zero twice", "BC-DIRICHLET 3 : SPC-ZERO\n  NODE 3 DISP_X\n\nBC-DIRICHLET 4 : SPC-ZERO\n  NODE 3 DISP_X\n\n",
         0.0, 0.005},
        {"held at zero by SPC-ZERO and by SPC-NONZERO 0",
         "BC-DIRICHLET 3 : SPC-ZERO\n  NODE 3 DISP_X\n\nBC-DIRICHLET 4 : SPC-NONZERO\n  NODE 3 DISP_X = 0.0\n\n", 0.0,
         0.005},
        {"held at 0.01 twice",
         "BC-DIRICHLET 3 : SPC-NONZERO\n  NODE 3 DISP_X = 0.01\n\nBC-DIRICHLET 4 : SPC-NONZERO\n  NODE 3 DISP_X = 0.01\n\n",
         0.01, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string model =
            std::string(kBars) + c.blocks + "LD-NODE 2 TYPE = FORCE\n  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 10.0\n\n" +
            "LD-COM 1\n  TYPE = LD-NODE 2 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 3\n"
            "  TYPE = BC-DIRICHLET 4\n\n"
            "LD-COM 2\n  TYPE = LD-NODE 2 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 4\n"
            "  TYPE = BC-DIRICHLET 3\n\n";
        const RunResult r = run_olvex_on(model + statics(1, "LD-COM 1, 2") + problem("PC-ANALYSIS 1"));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const auto u = displacements(r);
        ASSERT_EQ(u.size(), 2u);
        for (const auto& step : u) {
            EXPECT_NEAR(step.at(3)[0], c.u3, 1e-14);
            EXPECT_NEAR(step.at(2)[0], c.u2, 1e-14);
        }
    }
}
