// Whole-program runs of rigid-body ties (RBE) and the supports of their
// masters in any order, chains of ties, and the messages around them.

#include "support/GidResults.h"
#include "support/InputText.h"
#include "support/OlvexRun.h"
#include "support/SupportForces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using olvex_test::GidResults;
using olvex_test::RunResult;
using olvex_test::run_olvex_on;

namespace {

const char* kHead =
    "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  SUPPORT_FORCE = 1  PREC = 14\n\n"
    "PC-SOLVER 1 : CROUT_SKYLINE\n\n"
    "PC-SOLVER 2 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 200  REL_TOLERANCE = 1e-12\n\n"
    "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 1.0\n\n"
    "EL-PROP 1 : TRUSS1\n  AREA = 1.0  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n\n"
    "EL-PART 1 NAME = bars\n\n";

const char* kLinear = "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1\n"
                      "  DOMAIN = EL-DOMAIN 1\n\n";
const char* kNonlinear =
    "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 1.0 VAL = 1.0\n\n"
    "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1\n"
    "  DOMAIN = EL-DOMAIN 1  PATHCONTROL = FORCE  CURVE = LD-CURVE 1  NUM_STEP = 1\n"
    "  MAX_ITER_EQUILIBRIUM = 40  EQUILIBRIUM_ACCURACY = 1e-11\n\n";
const char* kProblem = "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";

// Four vertical hangers from held tops (nodes 1-4 at z = 1) to feet 5-8 at
// z = 0 around node 9 at (0.5, 0.5, 0); the feet tied by RBE (BC-DIRICHLET 2)
// to master 9, node 9 tied in its translations by a second RBE
// (BC-DIRICHLET 3) to master 10 at (0.5, 0.5, -1), held in all six DOFs by
// BC-DIRICHLET 4, listed before its RBE (node 9's rotation about z, which
// the vertical hangers do not resist, is held by BC-DIRICHLET 5); 10
// downwards on node 9. With `bar`, a bar joins 9 and 10.
std::string chain(bool bar, const char* analysis) {
    return std::string(kHead) +
           "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 1.0\n  NODE 2 X 1.0 Y 0.0 Z 1.0\n  NODE 3 X 1.0 Y 1.0 Z 1.0\n"
           "  NODE 4 X 0.0 Y 1.0 Z 1.0\n  NODE 5 X 0.0 Y 0.0 Z 0.0\n  NODE 6 X 1.0 Y 0.0 Z 0.0\n"
           "  NODE 7 X 1.0 Y 1.0 Z 0.0\n  NODE 8 X 0.0 Y 1.0 Z 0.0\n  NODE 9 X 0.5 Y 0.5 Z 0.0\n"
           "  NODE 10 X 0.5 Y 0.5 Z -1.0\n\n"
           "EL-TOP 1\n  NEL 1 1 1 1 5\n  NEL 2 1 1 2 6\n  NEL 3 1 1 3 7\n  NEL 4 1 1 4 8\n" +
           (bar ? "  NEL 5 1 1 9 10\n" : "") +
           "\nBC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_X DISP_Y DISP_Z\n"
           "  NODE 3 DISP_X DISP_Y DISP_Z\n  NODE 4 DISP_X DISP_Y DISP_Z\n\n"
           "BC-DIRICHLET 2 : RBE\n  MASTERNODE = NODE 9  DOFS = DISP_X DISP_Y DISP_Z NODES = 5, 6, 7, 8\n\n"
           "BC-DIRICHLET 4 : SPC-ZERO\n  NODE 10 DISP_X DISP_Y DISP_Z ROT_X ROT_Y ROT_Z\n\n"
           "BC-DIRICHLET 3 : RBE\n  MASTERNODE = NODE 10  DOFS = DISP_X DISP_Y DISP_Z NODES = 9\n\n"
           "BC-DIRICHLET 5 : SPC-ZERO\n  NODE 9 ROT_Z\n\n"
           "LD-NODE 1 TYPE = FORCE\n  NODE 9 D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 10.0\n\n"
           "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n"
           "  TYPE = BC-DIRICHLET 4\n  TYPE = BC-DIRICHLET 3\n  TYPE = BC-DIRICHLET 5\n\n"
           "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n" +
           analysis + kProblem;
}

// Two bars along x (nodes 1, 2, 3 at x = 0, 1, 2; EA = 1000, L = 1), node 1
// held, nodes 2 and 3 in y and z, a force 10 along x at node 2. Node 3 is
// tied in DISP_X (BC-DIRICHLET 5) to master node 4 at the same place, which
// BC-DIRICHLET 2 holds in y, z and its rotations and BC-DIRICHLET 3 at
// DISP_X = 1e-4; BC-DIRICHLET 6 holds node 3's DISP_X at zero. `blocks`: the
// TYPE lines of the load case after BC-DIRICHLET 1.
std::string tied_Bars(const std::string& blocks, const char* analysis) {
    return std::string(kHead) +
           "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n  NODE 3 X 2.0 Y 0.0 Z 0.0\n"
           "  NODE 4 X 2.0 Y 0.0 Z 0.0\n\n"
           "EL-TOP 1\n  NEL 1 1 1 1 2\n  NEL 2 1 1 2 3\n\n"
           "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_Y DISP_Z\n  NODE 3 DISP_Y DISP_Z\n\n"
           "BC-DIRICHLET 2 : SPC-ZERO\n  NODE 4 DISP_Y DISP_Z ROT_X ROT_Y ROT_Z\n\n"
           "BC-DIRICHLET 3 : SPC-NONZERO\n  NODE 4 DISP_X = 1e-4\n\n"
           "BC-DIRICHLET 5 : RBE\n  MASTERNODE = NODE 4  DOFS = DISP_X NODES = 3\n\n"
           "BC-DIRICHLET 6 : SPC-ZERO\n  NODE 3 DISP_X\n\n"
           "LD-NODE 1 TYPE = FORCE\n  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 10.0\n\n"
           "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n" +
           blocks + "\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n" + analysis + kProblem;
}

// The one-based line of `text` that starts with `start`.
int line_Of(const std::string& text, const std::string& start) {
    const size_t at = text.find("\n" + start);
    EXPECT_NE(at, std::string::npos) << start;
    return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at) + 1, '\n')) + 1;
}

double u_X(const RunResult& r, int node) {
    const GidResults res = GidResults::parse(r.file("out.post.res"));
    return res.first("Displacement").node(node)[0];
}

}  // namespace

// The hanger chain: node 9's load reaches node 10 through the second tie, so
// node 10 carries 10 upwards and the hangers nothing, with node 10 in no
// element or joined to 9 by a bar, in linear and nonlinear statics.
TEST(TieChain, TheLastMasterCarriesTheLoadInLinearAndNonlinearStatics) {
    struct Case {
        const char* name;
        bool bar;
        const char* analysis;
    };
    const std::vector<Case> cases = {{"linear, node 10 in no element", false, kLinear},
                                     {"linear, bar 9-10", true, kLinear},
                                     {"nonlinear, node 10 in no element", false, kNonlinear},
                                     {"nonlinear, bar 9-10", true, kNonlinear}};
    for (const Case& c : cases) {
        const RunResult r = run_olvex_on(chain(c.bar, c.analysis));
        ASSERT_EQ(r.exit_status, 0) << c.name << r.out_err;
        EXPECT_EQ(r.out_err.find("eliminated"), std::string::npos) << c.name << r.out_err;
        const olvex_test::SupportForces f = olvex_test::support_Forces_Of(r);
        EXPECT_NEAR(f.sum[0], 0.0, 1e-10) << c.name;
        EXPECT_NEAR(f.sum[1], 0.0, 1e-10) << c.name;
        EXPECT_NEAR(f.sum[2], 10.0, 1e-10) << c.name;
        ASSERT_EQ(f.at.count(10), 1u) << c.name;
        EXPECT_NEAR(f.at.at(10)[2], 10.0, 1e-10) << c.name;
        for (int top : {1, 2, 3, 4}) EXPECT_NEAR(f.at.at(top)[2], 0.0, 1e-10) << c.name << " node " << top;
    }
}

// A tie listed after the supports of its master gives the results of the
// tie listed first: u3 = 1e-4 from the master, u2 = (1e-4 + 10 / 1000) / 2
// (node 2 between two equal bars, the force 10 shared) = 5.05e-3.
TEST(TieOrder, ATieListedAfterItsMastersSupportsGivesTheResultsOfTheTieFirst) {
    const RunResult first = run_olvex_on(tied_Bars(
        "  TYPE = BC-DIRICHLET 5\n  TYPE = BC-DIRICHLET 2\n  TYPE = BC-DIRICHLET 3\n", kLinear));
    const RunResult last = run_olvex_on(tied_Bars(
        "  TYPE = BC-DIRICHLET 2\n  TYPE = BC-DIRICHLET 3\n  TYPE = BC-DIRICHLET 5\n", kLinear));
    ASSERT_EQ(first.exit_status, 0) << first.out_err;
    ASSERT_EQ(last.exit_status, 0) << last.out_err;
    EXPECT_EQ(last.out_err, "");
    EXPECT_EQ(last.file("out.post.res"), first.file("out.post.res"));
    EXPECT_EQ(u_X(last, 3), 1e-4);
    EXPECT_NEAR(u_X(last, 2), 5.05e-3, 1e-15);
}

// A dependent DOF that SPC-ZERO names as well is held by the block listed
// later: SPC-ZERO last holds u3 = 0 (u2 = 10 / 2000 = 5e-3), the tie last
// ties it to the master's 1e-4; in both orders the overwrite warning names
// the node and both blocks.
TEST(TieOrder, ADependentDofThatAZeroSupportNamesToIsHeldByTheBlockListedLater) {
    struct Case {
        const char* name;
        std::string blocks;
        double u3, u2;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"SPC-ZERO last", "  TYPE = BC-DIRICHLET 5\n  TYPE = BC-DIRICHLET 2\n  TYPE = BC-DIRICHLET 3\n"
                          "  TYPE = BC-DIRICHLET 6\n",
         0.0, 5e-3, "BC-DIRICHLET 6 (model.dat line %6) replaces BC-DIRICHLET 5 (model.dat line %5)"},
        {"tie last", "  TYPE = BC-DIRICHLET 6\n  TYPE = BC-DIRICHLET 2\n  TYPE = BC-DIRICHLET 3\n"
                     "  TYPE = BC-DIRICHLET 5\n",
         1e-4, 5.05e-3, "BC-DIRICHLET 5 (model.dat line %5) replaces BC-DIRICHLET 6 (model.dat line %6)"},
    };
    for (const Case& c : cases) {
        const std::string input = tied_Bars(c.blocks, kLinear);
        std::string line = c.line;
        for (const char* id : {"5", "6"}) {
            const std::string mark = std::string("%") + id;
            line.replace(line.find(mark), mark.size(),
                         std::to_string(line_Of(input, std::string("BC-DIRICHLET ") + id + " :")));
        }
        const RunResult r = run_olvex_on(input);
        ASSERT_EQ(r.exit_status, 0) << c.name << r.out_err;
        EXPECT_EQ(u_X(r, 3), c.u3) << c.name;
        EXPECT_NEAR(u_X(r, 2), c.u2, 1e-15) << c.name;
        EXPECT_NE(r.out_err.find("Node 3, DISP_X: " + line), std::string::npos) << c.name << r.out_err;
    }
}

// Eigenfrequency and dynamic runs number their equations before they first
// activate their load case: a case not yet active is not taken off, so the
// master held by SPC-ZERO and SPC-NONZERO draws no warning (the buckling run
// of the tied strip in tied_prescribed_run_test.cpp neither).
TEST(TieOrder, AnalysesThatNumberBeforeTheyActivateDrawNoDeactivationWarning) {
    const std::string blocks = "  TYPE = BC-DIRICHLET 5\n  TYPE = BC-DIRICHLET 2\n  TYPE = BC-DIRICHLET 3\n";
    struct Case {
        const char* name;
        std::string analysis;
    };
    const std::vector<Case> cases = {
        {"eigenfrequency", "PC-ANALYSIS 1 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 2  OUTPUT = PC-OUT 1\n"
                           "  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1  NUM_ROOT = 1\n\n"},
        {"dynamic", "PC-ANALYSIS 1 : DYNAMIC\n  SOLVER = PC-SOLVER 1  STARTTIME = 0.0  ENDTIME = 0.0199  "
                    "TIMESTEP = 0.005\n  ALGORITHM = NEWMARK_LIN\n  BETA = 0.25  GAMMA = 0.5\n"
                    "  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1\n\n"},
    };
    for (const Case& c : cases) {
        const RunResult r = run_olvex_on(tied_Bars(blocks, c.analysis.c_str()));
        EXPECT_EQ(r.exit_status, 0) << c.name << r.out_err;
        EXPECT_EQ(r.out_err.find("No active Dirichlet BCs"), std::string::npos) << c.name << r.out_err;
    }
}
