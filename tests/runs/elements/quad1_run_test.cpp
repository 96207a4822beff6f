// Whole-program runs on QUAD1 elements: the element has no mass matrix, so
// it takes part in no eigenfrequency or dynamic analysis.

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using olvex_test::run_olvex_on;

namespace {

// A quad strip 10 x 1 held at x = 0, with the analysis block `analysis`.
std::string strip(const std::string& analysis) {
    return "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n"
           "PC-SOLVER 1 : CROUT_SKYLINE\n"
           "PC-SOLVER 2 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 200  REL_TOLERANCE = 1e-12\n"
           "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 2.0\n"
           "EL-PROP 1 : QUAD1\n  MODE = PSTRESS\n  THICKNESS = 0.1\n  MAT = EL-MAT 1\n  INT_TYPE_QUAD = FULL\n"
           "EL-PART 1 NAME = strip\n"
           "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 10.0 Y 0.0 Z 0.0\n"
           "  NODE 3 X 10.0 Y 1.0 Z 0.0\n  NODE 4 X 0.0 Y 1.0 Z 0.0\n"
           "EL-TOP 1\n  NEL 1 1 1 1 2 3 4\n"
           "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y\n  NODE 4 DISP_X\n"
           "LD-NODE 1 TYPE = FORCE\n  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
           "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
           "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n" +
           analysis + "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
}

}  // namespace

TEST(Quad1Run, EigenfrequencyAndDynamicAnalysesFindNoMassMatrix) {
    struct Case {
        const char* name;
        std::string analysis;
    };
    const std::vector<Case> cases = {
        {"eigenfrequency", "PC-ANALYSIS 1 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 2\n  OUTPUT = PC-OUT 1\n"
                           "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = 1\n"},
        {"dynamics", "PC-ANALYSIS 1 : DYNAMIC\n  SOLVER = PC-SOLVER 1\n  ENDTIME = 0.1  TIMESTEP = 0.01\n"
                     "  ALGORITHM = NEWMARK_LIN\n  BETA = 0.25  GAMMA = 0.5\n"
                     "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n"},
    };
    for (const Case& c : cases) {
        const auto r = run_olvex_on(strip(c.analysis));
        EXPECT_EQ(r.exit_status, 255) << c.name;
        const std::vector<std::string> err = r.err_messages();
        EXPECT_NE(std::find(err.begin(), err.end(), "is not yet defined for this special element!"), err.end())
            << c.name << "\n" << r.out_err;
    }
    // The same strip solves in linear statics.
    const auto statics = run_olvex_on(strip("PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n"
                                            "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n"));
    EXPECT_EQ(statics.exit_status, 0) << statics.out_err;
}
