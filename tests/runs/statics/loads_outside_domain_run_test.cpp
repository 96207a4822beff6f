// Loads and support forces outside an analysis's domain.
//
// Two bars in a line, 1 -- 2 -- 3, the second bar in its own EL-TOP 2, which
// the domain (EL-TOP 1) does not list; node 1 held, nodes 2 and 3 held in y
// and z, node 3 pulled along x. The load on node 3 acts on nothing in the
// analysis: a warning names the load block, the node, its line and the
// domain, and the results stay those of the domain alone. The support force
// of held node 2 takes every element at the node, bar 2 included, which has
// no results: the run ends with the element's lines, then the line naming
// bar 2, its block and the domain.

#include "support/GidResults.h"
#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using olvex_test::GidResults;
using olvex_test::RunResult;
using olvex_test::run_olvex_on;

namespace {

// `output`: the PC-OUT switch line. The NODE record of the load stands on
// line 25, bar 2's record on line 19.
std::string two_Bars(const char* output) {
    return std::string("PC-OUT 1 : GID\n  ") + output +
           "\n"
           "PC-SOLVER 1 : SANDIA_LDL\n"
           "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n"
           "  EMOD = 200.0  NUE = 0.3  DENS = 0.0\n"
           "EL-PROP 1 : TRUSS1\n"
           "  AREA = 0.5\n"
           "  SIG11 = 0.0\n"
           "  MAT = EL-MAT 1\n"
           "  LAGRANGE = TOTAL\n"
           "EL-PART 1 NAME = bars\n"
           "ND-COOR\n"
           "  NODE 1 X 0.0 Y 0.0 Z 0.0\n"
           "  NODE 2 X 2.0 Y 0.0 Z 0.0\n"
           "  NODE 3 X 4.0 Y 0.0 Z 0.0\n"
           "EL-TOP 1\n"
           "  NEL 1 1 1 1 2\n"
           "EL-TOP 2\n"
           "  NEL 2 1 1 2 3\n"
           "BC-DIRICHLET 1 : SPC-ZERO\n"
           "  NODE 1 DISP_X DISP_Y DISP_Z\n"
           "  NODE 2 DISP_Y DISP_Z\n"
           "  NODE 3 DISP_Y DISP_Z\n"
           "LD-NODE 1 TYPE = FORCE\n"
           "  NODE 3 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 10.0\n"
           "LD-COM 1\n"
           "  TYPE = LD-NODE 1 FAC = 1.0\n"
           "  TYPE = BC-DIRICHLET 1\n"
           "EL-DOMAIN 1\n"
           "  ELEMENTS = EL-TOP 1\n"
           "PC-ANALYSIS 1 : STA_GEO_LIN\n"
           "  SOLVER = PC-SOLVER 1\n"
           "  OUTPUT = PC-OUT 1\n"
           "  COMPCASE = LD-COM 1\n"
           "  DOMAIN = EL-DOMAIN 1\n"
           "PC-PROBLEM\n"
           "  MASTERJOB = PC-ANALYSIS 1\n";
}

const std::vector<std::string> kLoadWarning = {
    "Warning in InputOlvex::warn_Loads_Outside_Domain:",
    "LD-NODE 1 of LD-COM 1 loads node 3 (model.dat line 25), which no element of EL-DOMAIN 1, the domain of "
    "PC-ANALYSIS 1, holds: the analysis leaves the load on that node out."};

}  // namespace

// Displacements or geometry alone: the run ends with 0 and the warning; the
// domain (bar 1, node 1 held, no load on it) does not move.
TEST(LoadsOutsideDomainRun, LoadOnANodeOutsideTheDomainIsNamedAndLeftOut) {
    for (const char* output : {"DISP = 1", "GEOM = 1"}) {
        SCOPED_TRACE(output);
        const RunResult r = run_olvex_on(two_Bars(output));
        EXPECT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_EQ(r.err_messages(), kLoadWarning) << r.out_err;
        if (std::string(output) == "DISP = 1") {
            const GidResults res = GidResults::parse(r.file("out.post.res"));
            for (int node : {1, 2}) {
                const std::array<double, 3> u = res.first("Displacement").node(node);
                EXPECT_EQ(u[0], 0.0) << node;
                EXPECT_EQ(u[1], 0.0) << node;
                EXPECT_EQ(u[2], 0.0) << node;
            }
        }
    }
}

// Support forces: the warning, the element's lines as they stand, then the
// line naming bar 2 (EL-TOP 2, its record on line 19), held node 2 and the
// domain, with the remedy.
TEST(LoadsOutsideDomainRun, SupportForceOfANodeHeldByAnElementOutsideTheDomainNamesIt) {
    const RunResult r = run_olvex_on(two_Bars("SUPPORT_FORCE = 1"));
    EXPECT_EQ(r.exit_status, 255);
    std::vector<std::string> expected = kLoadWarning;
    for (const char* line :
         {"Error in ElementBasis::get_Own_Dof_Results:",
          "ElementBasis::get_Own_Dof_Results: requested result not available",
          "at element 2, requesting result 1 from Node 3", "Exit!",
          "Element 2 (EL-TOP 2, model.dat line 19) holds node 2 but is in no block of EL-DOMAIN 1, the domain of "
          "PC-ANALYSIS 1: the support force of a held node takes every element at that node. List EL-TOP 2 in the "
          "domain or leave SUPPORT_FORCE out."})
        expected.push_back(line);
    EXPECT_EQ(r.err_messages(), expected) << r.out_err;
}

// No warning where the loaded node belongs to the domain: the bars with the
// domain listing both blocks, and a plane model (QUAD1, no DISP_Z) loaded
// with a z part, which it has no DOF for.
TEST(LoadsOutsideDomainRun, LoadsOnNodesOfTheDomainGetNoWarning) {
    struct Case {
        const char* name;
        std::string input;
    };
    const Case cases[] = {
        {"both bars in the domain",
         olvex_test::replaced_once(two_Bars("DISP = 1"), "  ELEMENTS = EL-TOP 1\n", "  ELEMENTS = EL-TOP 1, 2\n")},
        {"plane model, load with a z part",
         olvex_test::replaced_once(olvex_test::example_text("quad/quad.dat"),
                                   "  NODE 5 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 25.0",
                                   "  NODE 5 D1 = 1.0 D2 = 0.0 D3 = 1.0 VAL = 25.0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = run_olvex_on(c.input);
        EXPECT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_EQ(r.out_err, "");
    }
}
