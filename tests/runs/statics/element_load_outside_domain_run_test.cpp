// Whole-program runs of analyses whose load case holds an element load on
// elements outside the analysis's domain: the load is left out there with
// one warning naming its LD-ELEM block, as a node load outside the domain
// is, and the run gives what it gives without that load.
//
// Three bodies apart: a SHELL8 strip (elements 1, 2 on nodes 1 - 6, [0, 2] x
// [0, 1], clamped at x = 0, pulled along z by 0.01 at nodes 3 and 6), a
// MEMBRANE1 (element 101 on nodes 11 - 14 at z = 5, every node held) and a
// SOLIDHEXA1 bar (element 201 on nodes 21 - 28 at x in [10, 11]). The
// temperature LD-ELEM 2 heats the bar; the pressure LD-ELEM 3 loads the
// membrane.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using olvex_test::GidResults;
using olvex_test::RunResult;
using olvex_test::run_olvex_on;

namespace {

std::string analysis_Block(const std::string& kind) {
    if (kind == "STA_GEO_LIN")
        return "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = "
               "EL-DOMAIN 1\n";
    if (kind == "STA_GEO_NONLIN")
        return "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1  PATHCONTROL = FORCE\n"
               "  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1  CURVE = LD-CURVE 1\n"
               "  NUM_STEP = 1  MAX_ITER_EQUILIBRIUM = 30  EQUILIBRIUM_ACCURACY = 1e-12\n";
    return "PC-ANALYSIS 1 : DYNAMIC\n  SOLVER = PC-SOLVER 1\n  STARTTIME = 0.0  ENDTIME = 0.025  TIMESTEP = 0.01\n"
           "  ALGORITHM = " +
           kind + "\n  BETA = 0.25  GAMMA = 0.5\n  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1\n";
}

// `extra_load`: the LD-ELEM the load case holds besides the node load ("" for
// none); `domain`: the EL-TOP blocks of EL-DOMAIN 1.
std::string model(const std::string& kind, const std::string& extra_load, const std::string& domain) {
    std::string s =
        "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n"
        "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  PREC = 14\n"
        "PC-SOLVER 1 : SANDIA_LDL\n"
        "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 1.0  ALPHAT = 1e-3\n"
        "EL-PROP 1 : SHELL8\n  MAT = EL-MAT 1  INT_TYPE_SHELL8 = FULL  THICKNESS = 0.1\n"
        "  EAS = 4, 0, 1, 0, 0  ANS = Q  FORCE = XYZ\n"
        "EL-PROP 2 : MEMBRANE1\n  MAT = EL-MAT 1\n  THICKNESS = 0.1\n  SIG11 = 1.0  SIG22 = 1.0  SIG12 = 0.0\n"
        "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0\n  B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\n"
        "EL-PROP 3 : SOLIDHEXA1\n  INT_TYPE_HEXA = FULL\n  MAT = EL-MAT 1\n  EAS = 0\n"
        "EL-PART 1 NAME = strip\nEL-PART 2 NAME = membrane\nEL-PART 3 NAME = bar\n"
        "ND-COOR\n"
        "  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n  NODE 3 X 2.0 Y 0.0 Z 0.0\n"
        "  NODE 4 X 0.0 Y 1.0 Z 0.0\n  NODE 5 X 1.0 Y 1.0 Z 0.0\n  NODE 6 X 2.0 Y 1.0 Z 0.0\n"
        "  NODE 11 X 0.0 Y 0.0 Z 5.0\n  NODE 12 X 1.0 Y 0.0 Z 5.0\n  NODE 13 X 1.0 Y 1.0 Z 5.0\n"
        "  NODE 14 X 0.0 Y 1.0 Z 5.0\n"
        "  NODE 21 X 10.0 Y 0.0 Z 0.0\n  NODE 22 X 11.0 Y 0.0 Z 0.0\n  NODE 23 X 11.0 Y 1.0 Z 0.0\n"
        "  NODE 24 X 10.0 Y 1.0 Z 0.0\n  NODE 25 X 10.0 Y 0.0 Z 1.0\n  NODE 26 X 11.0 Y 0.0 Z 1.0\n"
        "  NODE 27 X 11.0 Y 1.0 Z 1.0\n  NODE 28 X 10.0 Y 1.0 Z 1.0\n"
        "EL-TOP 1\n  NEL 1 1 1 1 2 5 4\n  NEL 2 1 1 2 3 6 5\n"
        "EL-TOP 2\n  NEL 101 2 2 11 12 13 14\n"
        "EL-TOP 3\n  NEL 201 3 3 21 22 23 24 25 26 27 28\n"
        "EL-DOMAIN 1\n  ELEMENTS = " +
        domain +
        "\n"
        "BC-DIRICHLET 1 : SPC-ZERO\n"
        "  NODE 1 DISP_X DISP_Y DISP_Z DIR_DIFF_SHELL8_X DIR_DIFF_SHELL8_Y DIR_DIFF_SHELL8_Z\n"
        "  NODE 4 DISP_X DISP_Y DISP_Z DIR_DIFF_SHELL8_X DIR_DIFF_SHELL8_Y DIR_DIFF_SHELL8_Z\n"
        "  NODE 11 DISP_X DISP_Y DISP_Z\n  NODE 12 DISP_X DISP_Y DISP_Z\n"
        "  NODE 13 DISP_X DISP_Y DISP_Z\n  NODE 14 DISP_X DISP_Y DISP_Z\n"
        "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 10.0 VAL = 1.0\n"
        "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n  NODE 3 D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 0.01\n"
        "  NODE 6 D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 0.01\n"
        "LD-ELEM 2\n  TYPE = TEMPERATURE\n  INTERPOLATE_PART = 3\n"
        "  NODE = 21 LAYER = 1 VAL = 10.0\n  NODE = 27 LAYER = 1 VAL = 10.0\n"
        "LD-ELEM 3 PART = 2\n  LD-CURVE = LD-CURVE 1\n  TYPE = PRES D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 1.0\n"
        "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n" +
        (extra_load.empty() ? "" : "  TYPE = " + extra_load + " FAC = 1.0\n") + "  TYPE = BC-DIRICHLET 1\n" +
        analysis_Block(kind);
    return s;
}

// The line of the input text on which `text` starts, counting from 1.
int line_Of(const std::string& input, const std::string& text) {
    const size_t at = input.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    int line = 1;
    for (size_t i = 0; i < at && i < input.size(); ++i) line += input[i] == '\n';
    return line;
}

}  // namespace

TEST(ElementLoadOutsideDomainRun, TheLoadIsLeftOutWithOneWarningAndTheResultsAreThoseWithoutIt) {
    struct Case {
        const char* load;      // the LD-ELEM outside the domain
        const char* head;      // the text its block starts with
        const char* domain;    // the EL-TOP blocks of the domain
        const char* elements;  // how the warning counts them
    };
    // The bar's temperature outside a domain of strip and membrane; the
    // membrane's pressure outside a domain of the strip alone.
    const Case cases[] = {{"LD-ELEM 2", "LD-ELEM 2\n", "EL-TOP 1, 2", "1 element (element 201)"},
                          {"LD-ELEM 3", "LD-ELEM 3 PART", "EL-TOP 1", "1 element (element 101)"}};
    for (const char* kind : {"STA_GEO_LIN", "STA_GEO_NONLIN", "NEWMARK_LIN", "NEWMARK_NLN"})
        for (const Case& c : cases) {
            const std::string name = std::string(kind) + " with " + c.load;
            const std::string input = model(kind, c.load, c.domain);
            const RunResult r = run_olvex_on(input);
            ASSERT_EQ(r.exit_status, 0) << name << "\n" << r.out_err;
            const std::vector<std::string> expected = {
                "Warning in InputOlvex::warn_Loads_Outside_Domain:",
                std::string(c.load) + " (model.dat line " + std::to_string(line_Of(input, c.head)) +
                    ") of LD-COM 1 acts on " + c.elements +
                    " that EL-DOMAIN 1, the domain of PC-ANALYSIS 1, does not hold: the analysis leaves the load "
                    "on that element out."};
            EXPECT_EQ(r.err_messages(), expected) << name;

            const RunResult without = run_olvex_on(model(kind, "", c.domain));
            ASSERT_EQ(without.exit_status, 0) << name << "\n" << without.out_err;
            const GidResults with_load = GidResults::read(r.dir + "/out.post.res");
            const GidResults reference = GidResults::read(without.dir + "/out.post.res");
            const std::vector<const olvex_test::GidResult*> a = with_load.named("Displacement"),
                                                             b = reference.named("Displacement");
            ASSERT_EQ(a.size(), b.size()) << name;
            ASSERT_FALSE(a.empty()) << name;
            for (size_t k = 0; k < a.size(); ++k)
                for (int node : {3, 6}) {
                    const std::array<double, 3> u = a[k]->node(node), u0 = b[k]->node(node);
                    for (int d = 0; d < 3; ++d) EXPECT_EQ(u[d], u0[d]) << name << " block " << k << " node " << node;
                }
            // The strip moves: the comparison is not one of zeros.
            EXPECT_GT(a.back()->node(3)[2], 1e-6) << name;
        }
}
