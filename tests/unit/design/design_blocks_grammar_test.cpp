// The joint, support and load lines as the reader hands them to the design
// control: the values of each line, the resets of the line keyword and the
// text each section leaves unrecorded.

#include "unit/input/ReaderFixture.h"

#include "design/DesignControl.h"
#include "design/DesignElement2D.h"
#include "design/DesignJoint.h"
#include "design/DesignLoad.h"
#include "design/DesignSupport.h"

#include <string>
#include <vector>

namespace {

const char* kModel =
    "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n"
    "EL-PROP 1 : QUAD1\n  MODE = PSTRESS  THICKNESS = 0.1  MAT = EL-MAT 1  INT_TYPE_QUAD = FULL\n"
    "EL-PART 1 NAME = plate\n"
    "DE-COOR\n  DE-NODE 1 0 0 0\n  DE-NODE 2 1 0 0\n  DE-NODE 3 0 1 0\n  DE-NODE 4 1 1 0\n"
    "DE-ELTOP\n  DE-EL 1 1 1 DE-NODES 1 2 3 4\n  DE-EL 2 1 1 DE-NODES 1 2 3 4\n";

class DesignBlocksGrammarTest : public ClearedMapsReaderTest {
protected:
    InputOlvex* read(const std::string& text) {
        InputOlvex* r = reader_On(std::string(kModel) + text);
        r->read_Materials();
        r->read_Properties();
        r->read_Parts();
        r->read_Design_Nodes();
        r->read_Design_Elements(&design);
        r->read_Design_Joints(&design);
        r->read_Design_Supports(&design);
        r->read_Design_Loads(&design);
        return r;
    }
    // The text outside the mesh blocks that no section has recorded.
    static std::string unrecorded(InputOlvex* r) {
        std::string out;
        for (const TextRange& range : r->get_Remaining_Ranges())
            for (const char* p = range.first; p < range.last; ++p) {
                bool recorded = false;
                for (const TextRange& block : r->get_Parsed_Blocks())
                    recorded = recorded || (block.first <= p && p < block.last);
                if (!recorded) out += *p;
            }
        return out;
    }

    DesignControl design;
};

}  // namespace

TEST_F(DesignBlocksGrammarTest, JointLines) {
    read("DE-JOINT 1 1 2\nDE-JOINT 2  2 1  BS-PAR = 0.5\nDE-JOINT 3 1 2\n");
    ASSERT_EQ(design.get_Nmb_Design_Joints(), 3);
    const auto& joints = design.get_Design_Joints();
    EXPECT_EQ(joints[0]->get_Strip_Parameter(), -1.0);
    EXPECT_EQ(joints[1]->get_Strip_Parameter(), 0.5);
    EXPECT_EQ(joints[2]->get_Strip_Parameter(), -1.0);  // reset by the keyword
    EXPECT_EQ(joints[1]->get_Design_Elements()[0]->get_ID(), 2);
    EXPECT_EQ(joints[1]->get_Design_Elements()[1]->get_ID(), 1);
}

TEST_F(DesignBlocksGrammarTest, SupportLines) {
    InputOlvex* r = read(
        "DE-SUP 1 1 u = 0 DISP_X, DISP_Y CLAMPED\n"
        "DE-SUP 2 1 v = 1 DISP_X DISP_Y\n"
        "DE-SUP 3 1\n  u = 0 v = 1\n  DISP_X,DISP_Y\n"
        "DE-SUP 4 2 DISP_X, ROT_X, DISP_Y\n"
        "DE-SUP 5 2 w = 1 DIR_DIFF_SHELL8_Z\n");
    ASSERT_EQ(design.get_Nmb_Design_Supports(), 5);
    const auto& s = design.get_Design_Supports();
    EXPECT_TRUE(s[0]->is_Clamped());
    EXPECT_FALSE(s[1]->is_Clamped());  // cleared by the keyword
    for (int k = 0; k < 3; ++k) EXPECT_EQ(s[static_cast<std::size_t>(k)]->get_Dof_Types(), (std::vector<int>{0, 1})) << k;
    EXPECT_EQ(s[0]->get_Location(), (std::vector<std::vector<int>>{{0, 0}, {0, 1}, {0, 1}}));
    EXPECT_EQ(s[1]->get_Location(), (std::vector<std::vector<int>>{{0, 1}, {1, 1}, {0, 1}}));
    EXPECT_EQ(s[2]->get_Location(), (std::vector<std::vector<int>>{{0, 0}, {1, 1}, {0, 1}}));
    // The list ends at ROT_X; the rest of that line is left.
    EXPECT_EQ(s[3]->get_Dof_Types(), (std::vector<int>{0}));
    EXPECT_EQ(s[3]->get_Design_Element()->get_ID(), 2);
    EXPECT_EQ(s[4]->get_Dof_Types(), (std::vector<int>{8}));
    EXPECT_EQ(s[4]->get_Location()[2], (std::vector<int>{1, 1}));
    EXPECT_EQ(unrecorded(r), "ROT_X, DISP_Y\n");
    EXPECT_EQ(InputOlvex::DesignSupport_Map.at(4), s[3]);
}

TEST_F(DesignBlocksGrammarTest, LoadLines) {
    InputOlvex* r = read(
        "DE-LOAD 1 DEAD 1 u = 0.25 ~ 0.75 D1 = 1 D2 = 2 D3 = 3 4.5\n"
        "DE-LOAD 2 PRES\n 2 v = 1\n  0.5\n"
        "DE-LOAD 3 PAR_G1 1 u = 0.5 ~ ~ 0.25 1.0\n"
        "DE-LOAD 4 SNOW 1 1.0\n"
        "DE-LOAD 5 SNOW 1 D1 = 0 D2 = 0 D3 = -1 2.0\n");
    ASSERT_EQ(design.get_Nmb_Design_Loads(), 4);
    const auto& l = design.get_Design_Loads();
    EXPECT_EQ(l[0]->get_Type(), "DEAD");
    EXPECT_EQ(l[0]->get_Flags(), (std::vector<std::vector<bool>>{{true, true}, {false, false}, {false, false}}));
    EXPECT_EQ(l[0]->get_Range()[0], (std::vector<double>{0.25, 0.75}));
    EXPECT_EQ(l[0]->get_Direction(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(l[0]->get_Value(), 4.5);
    EXPECT_EQ(l[1]->get_Type(), "PRES");
    EXPECT_EQ(l[1]->get_Design_Element()->get_ID(), 2);
    EXPECT_EQ(l[1]->get_Flags(), (std::vector<std::vector<bool>>{{false, false}, {true, false}, {false, false}}));
    EXPECT_EQ(l[1]->get_Range()[1][0], 1.0);
    EXPECT_EQ(l[1]->get_Direction(), (std::vector<double>{0, 0, 0}));  // reset by the keyword
    EXPECT_EQ(l[1]->get_Value(), 0.5);
    // A second "~" with a real replaces the upper bound.
    EXPECT_EQ(l[2]->get_Range()[0], (std::vector<double>{0.5, 0.25}));
    EXPECT_EQ(l[2]->get_Flags()[0], (std::vector<bool>{true, true}));
    EXPECT_EQ(l[3]->get_ID(), 5);
    EXPECT_EQ(l[3]->get_Direction(), (std::vector<double>{0, 0, -1}));
    // The snow load without direction is not taken.
    EXPECT_EQ(unrecorded(r), "DE-LOAD 4 SNOW 1 1.0\n");
}
