// Where blocks end: text the grammars leave unparsed is reported by the
// completeness check, after the blocks before it were built.

#include "unit/input/olvex/ModelInputFixture.h"

#include "fem_kernel/bound_con/NodeLoad.h"
#include "fem_kernel/material/MaterialBasis.h"

namespace {

const char* kBase =
    "EL-PART 1 NAME = a\n"
    "EL-PART 2 NAME = b\n"
    "ND-COOR\n"
    "  NODE 1 X 0 Y 0 Z 0\n"
    "  NODE 2 X 1 Y 0 Z 0\n"
    // Bars in the blocks the domain case lists and on the loaded node.
    "EL-PROP 9 : TRUSS1\n"
    "  AREA = 1.0 SIG11 = 0.0 MAT = EL-MAT 1 LAGRANGE = TOTAL\n"
    "EL-TOP 1\n"
    "  NEL 1 1 9 1 2\n"
    "EL-TOP 2\n"
    "  NEL 2 2 9 2 1\n";

}  // namespace

TEST_F(ModelInputTest, UnparsedRestsAreReported) {
    struct Case {
        const char* text;
        const char* unparsed;  // regex on the reported text
    };
    const Case cases[] = {
        // A blank line ends the POINT lines of a multilinear block.
        {"EL-MAT 1 : MULTI_LIN_ELAST_ISOTROPIC\n  NUE = 0.3 DENS = 1\n"
         "  POINT 1 STRESS = 0 STRAIN = 0\n  POINT 2 STRESS = 1 STRAIN = 1\n\n  POINT 3 STRESS = 2 STRAIN = 3\n",
         "successfully parsed:\n.*line [0-9]+:\n.*POINT 3"},
        // A semicolon in a list of parts (a comma or blanks separate its
        // items; "1, 2" is read).
        {"LD-ELEM 2 PART = 1; 2\n  TYPE = DEAD D1 = 0 D2 = 0 D3 = -1 VAL = 1\n", "successfully parsed:\n.*line [0-9]+:\n.*LD-ELEM 2"},
        // A blank line between the PART line and the TYPE line.
        {"LD-ELEM 2 PART = 1\n\n  TYPE = DEAD D1 = 0 D2 = 0 D3 = -1 VAL = 1\n", "successfully parsed:\n.*line [0-9]+:\n.*LD-ELEM 2"},
        // A blank before the second comma ends the domain's list.
        {"EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1 , 2 , 3\n", "successfully parsed:\n.*line [0-9]+:\n.*, 3"},
        // Nothing may follow the ID of a load case.
        {"LD-COM 1 X\n", "successfully parsed:\n.*line [0-9]+:\n.*LD-COM 1 X"},
        // A curve point line with VAL before TIME.
        {"LD-CURVE 1 TYPE = DISCRETE\n  VAL = 0 TIME = 0\n", "successfully parsed:\n.*line [0-9]+:\n.*LD-CURVE 1"},
        // A rotation is no DOF of a prescribed value.
        // The line is read up to the node, which names no DOF.
        {"BC-DIRICHLET 1 : SPC-NONZERO\n  NODE 1 ROT_X = 1.0\n", "the line \"NODE 1\" names no DOF"},
        // The NODES of a coupling line must stand on its DOFS line: the line
        // is built without them, which its action refuses.
        {"BC-DIRICHLET 1 : MPC-COUPLING\n  DOFS = DISP_X\n  NODES = 1, 2\n",
         "set_BcDirichletMpcCoupling: Parameter 'NODES' not defined!"},
    };
    for (const Case& c : cases) {
        OLVEX_EXPECT_FATAL(
            {
                InputOlvex* r = read_Model(std::string(kBase) + c.text);
                r->check_For_Complete_Parse();
            },
            c.unparsed)
            << c.text;
    }
}

TEST_F(ModelInputTest, BlocksBeforeAnUnparsedRestAreBuilt) {
    InputOlvex* r = read_Model(std::string(kBase) +
                               "EL-MAT 1 : MULTI_LIN_ELAST_ISOTROPIC\n  NUE = 0.3 DENS = 1\n"
                               "  POINT 1 STRESS = 0 STRAIN = 0\n  POINT 2 STRESS = 3 STRAIN = 1\n\n"
                               "  POINT 3 STRESS = 2 STRAIN = 3\n"
                               "LD-NODE 4\n"
                               "\n"
                               "  TYPE = FORCE\n"
                               "  NODE 1 D1 = 1 D2 = 0 D3 = 0 VAL = 2\n");
    (void)r;
    // The multilinear material has its two points above the blank line.
    EXPECT_DOUBLE_EQ(InputOlvex::Material_Map.at(1)->get_Eng_Constant("E"), 3.0);
    // TYPE on a later line than the header is fine.
    EXPECT_EQ(InputOlvex::NodeLoad_Map.at(4)->get_Values_Vec(), (std::vector<double>{2.0}));
}
