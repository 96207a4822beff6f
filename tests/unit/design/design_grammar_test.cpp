// The design blocks read by the reader: design nodes, design elements and
// refinement lines, with the values their actions receive.

#include "unit/input/ReaderFixture.h"

#include "design/DesignControl.h"
#include "control/Domain.h"
#include "design/DesignElement2D.h"
#include "math/NURBS_Toolbox/Nurbs2D.h"
#include "support/LogCapture.h"

#include <string>
#include <vector>

namespace {

// The design blocks of the tests refer to these ids: material, property and part 1, and patch 5.
// The patch is bilinear over a 4 x 2 rectangle. NCTRL and MCTRL are the highest indices, not the
// counts: with 1 there are two control points per direction, and the knot vector has 1 + 1 + 2 = 4
// entries.
const char* kModel =
    "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n"
    "EL-PROP 1 : QUAD1\n  MODE = PSTRESS  THICKNESS = 0.1  MAT = EL-MAT 1  INT_TYPE_QUAD = FULL\n"
    "EL-PART 1 NAME = plate\n"
    "CTRL_PTS_DEF 1\n"
    "  CTRLPT 1 0 0 0 1\n  CTRLPT 2 4 0 0 1\n  CTRLPT 3 0 2 0 1\n  CTRLPT 4 4 2 0 1\n"
    "NURBS_SETUP 1 : NURBS_SETUP_2D\n  RDIM = 3 NCTRL = 1 MCTRL = 1 PDEG = 1 QDEG = 1\n"
    "  UKNOT = 0, 0, 1, 1\n  VKNOT = 0, 0, 1, 1\n"
    "NURBS_TOP 5 : NURBS_2D\n  CTRL_PTS = CTRL_PTS_DEF 1 CTRL_NET = AUTO SETUP = NURBS_SETUP 1\n";

class DesignGrammarTest : public ClearedMapsReaderTest {
protected:
    // The sections up to the design blocks, in the program's order.
    InputOlvex* read_Design(const std::string& text) {
        // An element line refers to the part, property and patch by number and a refinement line
        // refers to an element, so the blocks they name have to be read first.
        InputOlvex* r = reader_On(std::string(kModel) + text);
        r->read_Ctrl_Points();
        r->read_Ctrl_Nets();
        r->read_Nurbs_Setups();
        r->read_Nurbs_Topologies();
        r->read_Materials();
        r->read_Properties();
        r->read_Parts();
        r->read_Design_Nodes();
        r->read_Design_Elements(&design);
        r->read_Design_Refinement(&design);
        // The reader is handed back so that a test can ask it afterwards whether any line of the
        // text was left over.
        return r;
    }
    // A missing id throws out of at(), so the test fails there and no null pointer is followed.
    DesignElement2D* element(int id) { return InputOlvex::DesignElement_Map.at(id); }

    DesignControl design;
};

}  // namespace

TEST_F(DesignGrammarTest, DesignNodesAndElements) {
    // The text breaks node 2 over two lines, gives node 3 twice, puts a blank line and a second
    // DE-ELTOP header between elements, and names the geometry of the four elements in four ways.
    InputOlvex* r = read_Design(
        "DE-COOR\n"
        "  DE-NODE 1  0.0 0.0 0.0\n"
        "  DE-NODE 2  4.0 0.0\n      0.0\n"
        "  DE-NODE 3  0.0 2.0 0.0\n"
        "  DE-NODE 4  4.0 2.0 0.0\n"
        "  DE-NODE 3  0.0 3.0 0.0\n"
        "DE-ELTOP\n"
        "  DE-EL 1  1 1  DE-NODES 1 2 3 4\n"
        "\n"
        "  DE-EL 2  1 1  5\n"
        "DE-ELTOP\n"
        "  DE-EL 3  1 1  NURBS_TOP 5\n"
        "  DE-EL 4  1 1  NURBS_TOPNURBS_TOP 5\n");
    // The capture starts after the blocks are read, so it sees only what the completeness check
    // reports.
    olvex_test::LogCapture log;
    r->check_For_Complete_Parse();
    EXPECT_TRUE(log.messages("error").empty());

    // The later coordinates of a repeated node; a line may go on on the next.
    EXPECT_EQ(InputOlvex::DesignNode_Map.at(2), (std::vector<double>{4.0, 0.0, 0.0}));
    EXPECT_EQ(InputOlvex::DesignNode_Map.at(3), (std::vector<double>{0.0, 3.0, 0.0}));

    // Neither the blank line nor the second header loses an element. The loop below indexes the
    // list, so a wrong count must stop the test here.
    ASSERT_EQ(design.get_Nmb_Design_Elements(), 4);
    const std::vector<DesignElementBasis*> list = design.get_Design_Elements();
    // The elements were read in ascending order, so id sits at position id - 1. The control, the
    // registry and the reader's map must all hold the same object.
    for (int id = 1; id <= 4; ++id) {
        EXPECT_EQ(list[id - 1], element(id));
        EXPECT_EQ(registry->get_DesignElement_Of_Id(id, true), element(id));
        EXPECT_EQ(element(id)->get_Material(), InputOlvex::Material_Map.at(1));
        EXPECT_EQ(element(id)->get_DesignElement_Type(), "DesignElement2D");
    }
    // A bare number, "NURBS_TOP" and the keyword repeated name the patch.
    Nurbs2D* patch = registry->get_Nurbs2D_Of_Id(5, true);
    EXPECT_EQ(element(2)->get_Nurbs_Patch2D(), patch);
    EXPECT_EQ(element(3)->get_Nurbs_Patch2D(), patch);
    EXPECT_EQ(element(4)->get_Nurbs_Patch2D(), patch);
    // The design nodes give a bilinear patch: the first two along u at v = 0.
    Nurbs2D* own = element(1)->get_Nurbs_Patch2D();
    // Element 1 lists design nodes, so it gets a patch of its own.
    EXPECT_NE(own, patch);
    EXPECT_EQ(own->get_P_Deg(), 1);
    const Nurbs2D::CtrlNet net = own->get_Ctrl_Net();
    // The first index of the net runs along u: node 2 is net[1][0] and node 3 is net[0][1], there
    // with its later y of 3. The control points keep the ids of the design nodes.
    EXPECT_EQ(net[1][0]->x, 4.0);
    EXPECT_EQ(net[0][1]->y, 3.0);
    EXPECT_EQ(net[1][1]->get_ID(), 4);
}

TEST_F(DesignGrammarTest, RefinementLines) {
    // Each refinement line adds one step to its element: element 1 gets two, element 2 gets one.
    InputOlvex* r = read_Design(
        "DE-ELTOP\n"
        "  DE-EL 1  1 1 5\n"
        "  DE-EL 2  1 1 5\n"
        "DE-REFINEMENT\n"
        "  DE-EL 1\n"
        "  DE-EL 1 dp = 1 dq = 2 ru = 2.9 rv = < 0.2, 0.4 , 0.6 >\n"
        "  DE-EL 2 ru = <0.5> rv = 4\n");
    olvex_test::LogCapture log;
    r->check_For_Complete_Parse();
    EXPECT_TRUE(log.messages("error").empty());

    DesignElement2D* first = element(1);
    // A line with only the element: no elevation, no knots.
    EXPECT_EQ(first->get_Elevations_U(), (std::vector<int>{0, 1}));
    EXPECT_EQ(first->get_Elevations_V(), (std::vector<int>{0, 2}));
    // Both steps must exist before they are indexed, even though the first one is empty.
    ASSERT_EQ(first->get_Knots_U().size(), 2u);
    EXPECT_TRUE(first->get_Knots_U()[0].empty());
    EXPECT_TRUE(first->get_Knots_V()[0].empty());
    // ru = 2.9 splits into 2: the knot 0.5; the three listed v knots.
    EXPECT_EQ(first->get_Knots_U()[1], (std::vector<double>{0.5}));
    EXPECT_EQ(first->get_Knots_V()[1], (std::vector<double>{0.2, 0.4, 0.6}));
    // In angle brackets 0.5 is a knot, not a count. The plain 4 is a count and splits the range 0
    // to 1 at 1/4, 2/4 and 3/4.
    EXPECT_EQ(element(2)->get_Knots_U()[0], (std::vector<double>{0.5}));
    EXPECT_EQ(element(2)->get_Knots_V()[0], (std::vector<double>{0.25, 0.5, 0.75}));
}

TEST_F(DesignGrammarTest, RulingRecordsOnlyWhatTheElementBlockReads) {
    // Lines after DE-ELTOP that are no design-element lines stay unrecorded.
    InputOlvex* r = read_Design(
        "DE-ELTOP\n"
        "  DE-EL 1  1 1 5\n"
        "  DE-EL 2  1 1 1 2 3 4\n");
    // The second line lists node numbers without the DE-NODES keyword, so no element is made from
    // it.
    EXPECT_EQ(design.get_Nmb_Design_Elements(), 1);
    OLVEX_EXPECT_FATAL(r->check_For_Complete_Parse(),
                       "has not been successfully parsed:\n.*  DE-EL 2  1 1 1 2 3 4");
}

TEST_F(DesignGrammarTest, DomainsCarryTheDesignControlOfTheRun) {
    // A domain needs elements in its EL-TOP block: one truss.
    InputOlvex* model = reader_On(
        "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1.0  NUE = 0.3  DENS = 0.0\n"
        "EL-PROP 1 : TRUSS1\n  AREA = 1.0\n  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n"
        "EL-PART 1 NAME = t\nND-COOR\n  NODE 1 X 0 Y 0 Z 0\n  NODE 2 X 1 Y 0 Z 0\nEL-TOP 1\n  NEL 1 1 1 1 2\n",
        "model.dat");
    model->read_Materials();
    model->read_Properties();
    model->read_Parts();
    model->read_Nodes(false);
    model->read_Elements(false);
    // The domain is read by a second reader but refers to the EL-TOP block of the first, so that
    // block has to be read before it.
    InputOlvex* before = reader_On("EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n", "a.dat");
    before->read_Domains();
    EXPECT_EQ(InputOlvex::Domain_Map.at(1)->get_DesignControl(), nullptr);

    // The control is registered between the two domains: the one read before has a null pointer,
    // the one read after points to this object.
    registry->set_DesignControl(&design);
    InputOlvex* r = reader_On("EL-DOMAIN 2\n  ELEMENTS = EL-TOP 1\n", "b.dat");
    r->read_Domains();
    EXPECT_EQ(InputOlvex::Domain_Map.at(2)->get_DesignControl(), &design);
}
