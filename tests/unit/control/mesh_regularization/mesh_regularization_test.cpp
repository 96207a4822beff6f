// The mesh regularization frame and the MSR file readers in-process, and an
// MSR regularization read from an input file and called repeatedly.

#include "unit/input/ReaderFixture.h"

#include "support/LogCapture.h"

#include "control/mesh_regularization/MeshRegularBasis.h"
#include "control/mesh_regularization/MeshRegularMSR.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "input/InputControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The frame alone, with a method that does nothing.
struct FrameOnly : MeshRegularBasis {
    FrameOnly(const std::vector<NodeList>& lines, const std::vector<NodeList>& surfaces, const NodeList& volume)
        : MeshRegularBasis(1, lines, surfaces, volume, nullptr) {}
    FrameOnly(const NodeList& lines, const NodeList& surfaces)
        : MeshRegularBasis(1, lines, surfaces, NodeList(), nullptr) {}
    void perform_Mesh_Regularization() override {}
};

std::vector<int> ids(const std::vector<Node*>& nodes) {
    std::vector<int> out;
    for (const Node* n : nodes) out.push_back(n->get_ID());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(RegularizationFrame, CornersAreNodesThatOccurMoreThanOnceAmongTheLineNodes) {
    std::vector<Node*> n;
    for (int k = 1; k <= 7; ++k) n.push_back(new Node(k, k, 0, 0));
    // Three lines: 1-2-3, 3-4-5 and 5-6-7; 7 is an open end; node 2 given
    // twice in its own set.
    const FrameOnly by_sets({{n[0], n[1], n[1], n[2]}, {n[2], n[3], n[4]}, {n[4], n[5], n[6]}}, {{n[1], n[1], n[3]}},
                            {n[6], n[6]});
    EXPECT_EQ(ids(by_sets.get_Corner_Nodes()), (std::vector<int>{2, 3, 5}));
    EXPECT_EQ(by_sets.get_Line_Nodes().size(), 10u);  // joined with duplicates kept
    EXPECT_EQ(ids(by_sets.get_Line_Node_Sets()[0]), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ids(by_sets.get_Surface_Node_Sets()[0]), (std::vector<int>{2, 4}));
    EXPECT_EQ(ids(by_sets.get_Volume_Nodes()), (std::vector<int>{7}));
    EXPECT_TRUE(by_sets.get_Surface_Nodes().empty());
    EXPECT_FALSE(by_sets.is_Masterjob());

    const FrameOnly flat({n[0], n[1], n[2], n[2], n[3]}, {n[4], n[4]});
    EXPECT_EQ(ids(flat.get_Corner_Nodes()), (std::vector<int>{3}));
    EXPECT_EQ(ids(flat.get_Line_Nodes()), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(ids(flat.get_Surface_Nodes()), (std::vector<int>{5}));
    for (Node* node : n) delete node;
}

TEST(RegularizationFiles, TemplateRecordsUpToEndWithTheLaterRecordOfAnIdKept) {
    struct Case {
        const char* text;
        std::map<int, std::array<double, 3>> expected;
        bool warns;
    };
    const Case cases[] = {
        {"MESH dimension 3\nCoordinates\n 1 0 0 0\n 2 1.5 0 0\n 1 -1 2 3\nEnd Coordinates\n 9 9 9 9\n",
         {{1, {{-1, 2, 3}}}, {2, {{1.5, 0, 0}}}},
         false},
        {"Coordinates 3 1 2 3 4 0.5", {{3, {{1, 2, 3}}}}, true},  // no "End": the complete records stand
        {"1 2 3 4\n", {}, true},                                   // no "Coordinates"
        {"Coordinates 7x 1 1 1 y 2 2 2 End", {{7, {{1, 1, 1}}}, {0, {{2, 2, 2}}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        olvex_test::LogCapture log;
        std::istringstream in(c.text);
        std::map<int, std::array<double, 3>> coords;
        MeshRegularMSR::read_Template(in, "initial_template.msh", coords);
        EXPECT_EQ(coords, c.expected);
        const auto warnings = log.messages("warning");
        ASSERT_EQ(warnings.size(), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_NE(warnings[0].find("\"initial_template.msh\""), std::string::npos);
        }
    }
}

TEST(RegularizationFiles, PatchNodeIdsUpToEnd) {
    olvex_test::LogCapture log;
    std::istringstream with_end("4 5\n6 End 7");
    std::vector<int> read;
    MeshRegularMSR::read_Patch(with_end, "patch.txt", read);
    EXPECT_EQ(read, (std::vector<int>{4, 5, 6}));
    EXPECT_TRUE(log.messages("warning").empty());
    std::istringstream without_end("8 9");
    read.clear();
    MeshRegularMSR::read_Patch(without_end, "patch.txt", read);
    EXPECT_EQ(read, (std::vector<int>{8, 9}));
    EXPECT_EQ(log.messages("warning").size(), 1u);
}

// ---------------------------------------------------------------- MSR read from input

namespace {

class MsrInputTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        InputOlvex::Output_Map.clear();
        clear_Reader_Maps();
    }
    MeshRegularMSR* load(const std::string& text) {
        write("master.dat", text);
        InputControl control("master.dat", "out", dir + "/", registry);
        control.load_Problem();
        return dynamic_cast<MeshRegularMSR*>(InputOlvex::MeshRegularization_Map.at(1));
    }
};

const char* kGrid = R"(
PC-OUT 1 : GID
  GEOM = 1  DISP = 1
PC-SOLVER 1 : SANDIA_LDL
EL-MAT 1 : LIN_ELAST_ISOTROPIC
  EMOD = 1000.0  NUE = 0.3  DENS = 0.0
EL-PROP 1 : MEMBRANE1
  MAT = EL-MAT 1
  THICKNESS = 0.1
  SIG11 = 0.0  SIG22 = 0.0  SIG12 = 0.0
  A_X = 1.0  A_Y = 0.0  A_Z = 0.0
  B_X = 0.0  B_Y = 1.0  B_Z = 0.0
  LAGRANGE = TOTAL
EL-PART 1 NAME = membrane
ND-COOR
  NODE 1 X 0 Y 0 Z 0
  NODE 2 X 1 Y 0 Z 0
  NODE 3 X 2 Y 0 Z 0
  NODE 4 X 0 Y 1 Z 0
  NODE 5 X 1.1 Y 1.05 Z 0
  NODE 6 X 2 Y 1 Z 0
  NODE 7 X 0 Y 2 Z 0
  NODE 8 X 1 Y 2 Z 0
  NODE 9 X 2 Y 2 Z 0
EL-TOP 1
  NEL 1 1 1 1 2 5 4
  NEL 2 1 1 2 3 6 5
  NEL 3 1 1 4 5 8 7
  NEL 4 1 1 5 6 9 8
ND-SET 1
  NODE 1 2 3
ND-SET 2
  NODE 3 6 9
ND-SET 3
  NODE 7 8 9
ND-SET 4
  NODE 1 4 7
EL-DOMAIN 1
  ELEMENTS = EL-TOP 1
BC-DIRICHLET 1 : SPC-ZERO
  NODE 1 DISP_X DISP_Y DISP_Z
  NODE 2 DISP_X DISP_Y DISP_Z
  NODE 3 DISP_X DISP_Y DISP_Z
  NODE 4 DISP_X DISP_Y DISP_Z
  NODE 6 DISP_X DISP_Y DISP_Z
  NODE 7 DISP_X DISP_Y DISP_Z
  NODE 8 DISP_X DISP_Y DISP_Z
  NODE 9 DISP_X DISP_Y DISP_Z
LD-COM 1
  TYPE = BC-DIRICHLET 1
EL-REGULARIZATION 1 : MSR
  DOMAIN = EL-DOMAIN 1
  LINE_NODES = ND-SET 1, 2, 3, 4
  COMPCASE = LD-COM 1  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1
  NMB_STEPS = 1
)";

}  // namespace

TEST_F(MsrInputTest, ASecondCallAfterTheLastStepMovesNothingAndLeavesTheLoadCaseConditions) {
    MeshRegularMSR* msr = load(kGrid);
    ASSERT_NE(msr, nullptr);
    Node* centre = registry->get_Node_Of_Id(5, true);
    Node* side = registry->get_Node_Of_Id(2, true);
    // The corners (each in two sets) have no line neighbours; the side nodes
    // have the two corners of their side.
    EXPECT_EQ(ids(msr->get_Corner_Nodes()), (std::vector<int>{1, 3, 7, 9}));
    EXPECT_EQ(ids(msr->get_Surface_Nodes()), (std::vector<int>{5}));

    msr->perform_Mesh_Regularization();
    EXPECT_EQ(msr->get_Step_Counter(), 1);
    Node::Vector v;
    ASSERT_TRUE(centre->get_Node_Vector(GEOM_UPD, v));
    EXPECT_NEAR(v(0), -0.1, 1e-12);
    EXPECT_NEAR(v(1), -0.05, 1e-12);
    EXPECT_NEAR(v(2), 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(centre->get_X(), 1.1);  // the reference stays

    olvex_test::LogCapture log;
    msr->perform_Mesh_Regularization();
    EXPECT_EQ(msr->get_Step_Counter(), 1);
    ASSERT_TRUE(centre->get_Node_Vector(GEOM_UPD, v));
    EXPECT_NEAR(v(0), -0.1, 1e-12);
    // No step: its patch reading (logged at every step) does not run.
    EXPECT_TRUE(log.contains("MeshRegularMSR::perform_Mesh_Regularization.", "info"));
    EXPECT_TRUE(log.contains("MeshRegularMSR: Mesh Regularization finished!", "info"));
    EXPECT_FALSE(log.contains("MeshRegularMSR: start disturb of the geometry", "info"));
    // After the call the DOFs carry the load case's conditions again: the
    // centre is free, the side node held.
    EXPECT_FALSE(centre->get_Dof(DISP_X)->has_BCDirichlet());
    EXPECT_TRUE(side->get_Dof(DISP_X)->has_BCDirichlet());
    EXPECT_GT(centre->get_Dof(DISP_X)->get_Eqn_Nr(), 0);
}
