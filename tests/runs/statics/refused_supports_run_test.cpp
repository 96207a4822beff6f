// Whole-program runs that end with a refusal about supports and load
// control: each message names what replaced what, or the field and block
// that cannot work.

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using olvex_test::RunResult;
using olvex_test::run_olvex_on;

namespace {

// Two bars along x (nodes 1, 2, 3 at x = 0, 1, 2; EA = 1000, L = 1), nodes 1
// and 3 held; `supports`: the blocks on node 2, then the load case, the
// domain and `analysis`.
std::string bars(const std::string& supports, const std::string& analysis) {
    return "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n\n"
           "PC-SOLVER 1 : CROUT_SKYLINE\n\n"
           "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 1.0\n\n"
           "EL-PROP 1 : TRUSS1\n  AREA = 1.0  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n\n"
           "EL-PART 1 NAME = bars\n\n"
           "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n  NODE 3 X 2.0 Y 0.0 Z 0.0\n\n"
           "EL-TOP 1\n  NEL 1 1 1 1 2\n  NEL 2 1 1 2 3\n\n"
           "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 3 DISP_X DISP_Y DISP_Z\n\n" +
           supports + "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n" + analysis + "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
}

// The one-based line of `text` that starts with `start`.
int line_Of(const std::string& text, const std::string& start) {
    const size_t at = text.find("\n" + start);
    EXPECT_NE(at, std::string::npos) << start;
    return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at) + 1, '\n')) + 1;
}

}  // namespace

// Node 2 held by SPC-DIRECTION in y and z (free direction (1, 0, 0)), then
// given u_x = 0.01 by SPC-NONZERO: the free direction's equation is left
// with no DOF that the bars stiffen. The refusal says which block took the
// DOF over.
TEST(RefusedSupports, ADirectionWhoseDofAnotherBlockTookOverSaysSo) {
    const std::string input =
        bars("BC-DIRICHLET 3 : SPC-DIRECTION\n  DOFS = DISP_X, DISP_Y, DISP_Z  NODES = 2  DIRECTION_1 = 0.0, 1.0, "
             "0.0  DIRECTION_2 = 0.0, 0.0, 1.0\n\n"
             "BC-DIRICHLET 4 : SPC-NONZERO\n  NODE 2 DISP_X = 0.01\n\n"
             "LD-COM 1\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 3\n  TYPE = BC-DIRICHLET 4\n\n",
             "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1\n"
             "  DOMAIN = EL-DOMAIN 1\n\n");
    const RunResult r = run_olvex_on(input);
    EXPECT_EQ(r.exit_status, 255);
    const std::vector<std::string> err = r.err_messages();
    const std::string block4 = "BC-DIRICHLET 4 (model.dat line " + std::to_string(line_Of(input, "BC-DIRICHLET 4")) + ")";
    const std::vector<std::string> tail = {
        "Equation 1 (node 2, free direction (1, 0, 0) of SPC-DIRECTION BC-DIRICHLET 3) has no stiffness: the model "
        "is not supported against rigid-body motion or is a mechanism.",
        "SPC-NONZERO " + block4 +
            " replaced node 2, DISP_X of that direction condition: the free direction moves the node only through "
            "the DOFs the condition still holds.",
        "PC-ANALYSIS 1 (STA_GEO_LIN): the mechanism (the null vector of this pivot) moves node 2 most (1 node moves "
        "by more than 1 % of the largest motion)."};
    ASSERT_GE(err.size(), 3u) << r.out_err;
    EXPECT_EQ(std::vector<std::string>(err.end() - 3, err.end()), tail) << r.out_err;
    // The replacement itself was announced when the case was activated.
    EXPECT_NE(r.out_err.find("Node 2, DISP_X: " + block4 + " replaces BC-DIRICHLET 3"), std::string::npos);
}

// PATHCONTROL = FSI in a nonlinear static analysis that no coupled problem
// drives would apply no load: refused before the first step, naming the
// field and the block with its line.
TEST(RefusedSupports, NonlinearStaticsUnderFsiControlWithoutACoupledProblemIsRefused) {
    const std::string input =
        bars("BC-DIRICHLET 3 : SPC-ZERO\n  NODE 2 DISP_Y DISP_Z\n\n"
             "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 1.0 VAL = 1.0\n\n"
             "LD-NODE 1 TYPE = FORCE\n  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 10.0\n\n"
             "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 3\n\n",
             "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1\n"
             "  DOMAIN = EL-DOMAIN 1  PATHCONTROL = FSI  CURVE = LD-CURVE 1  NUM_STEP = 2\n"
             "  MAX_ITER_EQUILIBRIUM = 40  EQUILIBRIUM_ACCURACY = 1e-11\n\n");
    const RunResult r = run_olvex_on(input);
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_EQ(r.err_messages(),
              (std::vector<std::string>{
                  "Error in AnalysisStaGeoNonLin::solve_Yourself:",
                  "Field 'PATHCONTROL' of PC-ANALYSIS 1 (model.dat line " +
                      std::to_string(line_Of(input, "PC-ANALYSIS 1")) +
                      ") is FSI, which takes its load from the partner of a coupled problem (PC-ANALYSIS : FSI), "
                      "and no coupled problem drives this analysis: no load would be applied. Give PATHCONTROL = "
                      "FORCE, DISPLACEMENT or ARCLENGTH, or drive the analysis by a coupled problem. Exit!"}));
    // Before the first step: no step is written.
    EXPECT_EQ(r.file("out.post.res").find("Displacement"), std::string::npos);
}
