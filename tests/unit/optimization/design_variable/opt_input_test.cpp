// The OPT-BOUND and OPT-VAR sections read in process through the input
// control: the bounds and design variables that accepted blocks build.

#include "unit/input/ReaderFixture.h"

#include "support/LogCapture.h"

#include "fem_kernel/node/Node.h"
#include "input/InputControl.h"
#include "optimization/design_variable/OptDesVarNodeDir.h"
#include "optimization/design_variable/OptDesVarNodeNDir.h"
#include "optimization/design_variable/OptDesVarNodePlane.h"
#include "optimization/design_variable/OptDesVarNodeVec.h"
#include "optimization/design_variable/load/OptDesVarNodeLoad.h"
#include "optimization/variable_bound/OptVarBound1dAbsScalar.h"
#include "optimization/variable_bound/OptVarBound3dAbsBox.h"
#include "optimization/variable_bound/OptVarBound3dAbsCylinder.h"
#include "optimization/variable_bound/OptVarBound3dPlane.h"
#include "optimization/variable_bound/OptVarBound3dRelSphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// A 3 x 3 grid of unit membranes (nodes 1 .. 9 in rows, elements 1 .. 4),
// two triangles around node 20 with neighbours at distances 3, 1 and 2,
// two around node 30 with ring nodes at (1, 0, 0), (0, 2, 0), (-3, 0, 0)
// and two around node 40 with ring nodes at (0, 1, 0), (2, 0, 0), (0, -3, 0)
// relative to it; a node load 2 on node 5.
const std::string kModel =
    "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n"
    "  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n"
    "EL-PROP 1 : MEMBRANE1\n"
    "  MAT = EL-MAT 1 THICKNESS = 0.1\n"
    "  SIG11 = 0.0  SIG22 = 0.0  SIG12 = 0.0\n"
    "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0 B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n"
    "  LAGRANGE = TOTAL\n"
    "EL-PART 1 NAME = membrane\n"
    "ND-COOR\n"
    "  NODE 1 X 0 Y 0 Z 0\n  NODE 2 X 1 Y 0 Z 0\n  NODE 3 X 2 Y 0 Z 0\n"
    "  NODE 4 X 0 Y 1 Z 0\n  NODE 5 X 1 Y 1 Z 0\n  NODE 6 X 2 Y 1 Z 0\n"
    "  NODE 7 X 0 Y 2 Z 0\n  NODE 8 X 1 Y 2 Z 0\n  NODE 9 X 2 Y 2 Z 0\n"
    "  NODE 20 X 50 Y 0 Z 0\n  NODE 21 X 53 Y 0 Z 0\n  NODE 22 X 50 Y 1 Z 0\n  NODE 23 X 48 Y 0 Z 0\n"
    "  NODE 30 X 10 Y 10 Z 0\n  NODE 31 X 11 Y 10 Z 0\n  NODE 32 X 10 Y 12 Z 0\n  NODE 33 X 7 Y 10 Z 0\n"
    "  NODE 40 X 20 Y 20 Z 0\n  NODE 41 X 20 Y 21 Z 0\n  NODE 42 X 22 Y 20 Z 0\n  NODE 43 X 20 Y 17 Z 0\n"
    "EL-TOP 1\n"
    "  NEL 1 1 1 1 2 5 4\n  NEL 2 1 1 2 3 6 5\n  NEL 3 1 1 4 5 8 7\n  NEL 4 1 1 5 6 9 8\n"
    "  NEL 20 1 1 20 21 22\n  NEL 21 1 1 20 22 23\n"
    "  NEL 30 1 1 30 31 32\n  NEL 31 1 1 30 32 33\n"
    "  NEL 40 1 1 40 42 41\n  NEL 41 1 1 40 43 42\n"
    "ND-SET 4\n  NODE 1 2 3 4 5 6 7 8 9\n"
    "ND-SET 5\n  NODE 2 4 5 6 8\n"
    "ND-SET 6\n  NODE 1 2 4\n"
    "ND-SET 7\n  NODE 20 21 22 23\n"
    "ND-SET 8\n  NODE 30 31 32 33 40 41 42 43\n"
    "ND-SET 9\n  NODE 9 3 1 7 3\n"
    "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 1.0 VAL = 1.0\n"
    "LD-NODE 2 TYPE = FORCE LD-CURVE = LD-CURVE 1\n  NODE 5 D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = -10.0\n";

// Runs input files through the real reader and looks at the objects it leaves in the static maps
// of InputOlvex. A test calls load once and then reads bounds and variables back by block number,
// in the order in which the reader stored them.
class OptInputTest : public ReaderTest {
protected:
    // The maps are static and outlive a test. The tests reuse block numbers such as OPT-BOUND 1
    // and OPT-VAR 3, so without the clearing a block could meet entries from the test before it.
    void SetUp() override {
        ReaderTest::SetUp();
        clear_Reader_Maps();
    }
    // Writes the files (the first is the master) and reads them all.
    void load(const std::map<std::string, std::string>& files, const std::string& master = "master.dat") {
        // All files have to be on disk before the reading starts, because the master may include
        // the others.
        for (const auto& f : files) write(f.first, f.second);
        InputControl control(master, "out", dir + "/", registry);
        // The control is local and gone when load returns, while the objects it built stay
        // reachable through the static maps.
        control.load_Problem();
    }
    static std::vector<Opt::OptDesVarBasis*>& variables(int block) { return InputOlvex::OptDesVar_Map[block]; }
    // Copies the direction into a std::vector, so that tests can compare it with == where the
    // components are exact and with expect_Direction where normalising leaves rounding.
    static std::vector<double> direction(Opt::OptDesVarBasis* v) {
        Opt::Vector d;
        bool valid = false;
        v->get_Current_Direction(d, valid);
        EXPECT_TRUE(valid);
        return {d(0), d(1), d(2)};
    }
    // Keeps the order of the list, so a comparison checks the order of creation as well as the
    // nodes.
    static std::vector<int> node_Ids(const std::vector<Opt::OptDesVarBasis*>& list) {
        std::vector<int> ids;
        for (Opt::OptDesVarBasis* v : list) ids.push_back(v->get_Node_ID());
        return ids;
    }
};

void expect_Direction(const std::vector<double>& actual, const std::vector<double>& expected, const char* what) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(actual[k], expected[k], 1e-15) << what << ", component " << k;
}

}  // namespace

TEST_F(OptInputTest, BoundBlocksOfEveryType) {
    // Capturing starts before load, so the empty error and warning lists below show that the
    // reader accepted the blocks without complaint.
    olvex_test::LogCapture log;
    load({{"master.dat", kModel +
                             "OPT-BOUND 1 : ABSOLUTE_SCALAR\n  UPPER = 1.5 LOWER=-0.5\n"
                             "OPT-BOUND 2 : RELATIVE_SPHERE\n  RADIUS = 2\n"
                             "OPT-BOUND 3 : ABSOLUTE_BOX\n  DIM_X = 1 DIM_Y = 2 DIM_Z = 3\n"
                             "  CEN_X = 0 CEN_Y = 0 CEN_Z = 0 ROT_Z = 0.5\n"
                             "OPT-BOUND 4 : ABSOLUTE_CYLINDER\n  P1_X = 0 P1_Y = 0 P1_Z = 0\n"
                             "  P2_X = 0 P2_Y = 0 P2_Z = 1 RADIUS = 0.5\n"
                             "\n"
                             "OPT-BOUND 5 : ABSOLUTE_PLANE\n  P_X = 0 P_Y = 0 P_Z = 1\n"
                             "  NORMAL_X = 0 NORMAL_Y = 0 NORMAL_Z = 1\n  HALFSPACE = NEGATIVE\n"
                             "OPT-BOUND 6 : ABSOLUTE_PLANE\n  P_X = 0 P_Y = 0 P_Z = 1\n"
                             "  NORMAL_X = 0 NORMAL_Y = 0 NORMAL_Z = 1\n"}});
    EXPECT_TRUE(log.messages("error").empty());
    EXPECT_TRUE(log.messages("warning").empty());
    auto& bounds = InputOlvex::OptVarBound_Map;
    ASSERT_EQ(bounds.size(), 6u);
    // A dynamic_cast of a null pointer gives null as well, so the check that follows covers both a
    // missing bound and one of the wrong type. The block also mixes "UPPER = 1.5" with
    // "LOWER=-0.5", so spaces around the equals sign are optional.
    auto* scalar = dynamic_cast<Opt::OptVarBound1dAbsScalar*>(bounds[1]);
    ASSERT_NE(scalar, nullptr);
    EXPECT_EQ(scalar->get_Upper(), 1.5);
    EXPECT_EQ(scalar->get_Lower(), -0.5);
    auto* sphere = dynamic_cast<Opt::OptVarBound3dRelSphere*>(bounds[2]);
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->get_Radius(), 2.0);
    auto* box = dynamic_cast<Opt::OptVarBound3dAbsBox*>(bounds[3]);
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->get_Rotation()(0, 0), std::cos(0.5), 1e-15);  // ROT_X, ROT_Y default 0
    // For a rotation about z alone this entry stays 1, and a tilt about x or y would lower it.
    // Together with cos(0.5), about 0.878, in the first entry it shows that the angle is taken in
    // radians.
    EXPECT_NEAR(box->get_Rotation()(2, 2), 1.0, 1e-15);
    // A blank line follows this block in the input. Blocks 5 and 6 are still found, so it does not
    // end the reading.
    EXPECT_NE(dynamic_cast<Opt::OptVarBound3dAbsCylinder*>(bounds[4]), nullptr);
    auto* negative = dynamic_cast<Opt::OptVarBound3dPlane*>(bounds[5]);
    auto* positive = dynamic_cast<Opt::OptVarBound3dPlane*>(bounds[6]);
    ASSERT_NE(negative, nullptr);
    ASSERT_NE(positive, nullptr);
    EXPECT_FALSE(negative->is_Inner());
    EXPECT_TRUE(positive->is_Inner());  // no HALFSPACE: positive, whatever the block before said
    for (int id = 1; id <= 6; ++id) EXPECT_EQ(bounds[id]->get_ID(), id);
}

TEST_F(OptInputTest, NodeRecordsMakeTheVariablesOfTheirSubtype) {
    olvex_test::LogCapture log;
    load({{"master.dat", kModel +
                             "OPT-VAR 3\n"
                             "  TYPE = NODE 5 SUBTYPE = XYZ\n"
                             "OPT-VAR 4\n"
                             "  TYPE = NODE 5 SUBTYPE = NDIR\n"
                             "    DIR_SET = ND-SET 4, ND-SET 5\n"
                             "  TYPE = NODE 9 SUBTYPE = NDIR DIR_SET = ND-SET 6\n"
                             "OPT-VAR 5\n"
                             "  TYPE = NODE 20 SUBTYPE = PLANE PLANE_SET = ND-SET 7\n"
                             "OPT-VAR 6\n"
                             "  TYPE = NODE 30 SUBTYPE = FIXED_NDIR DIR_SET = ND-SET 8\n"
                             "  TYPE = NODE 40 SUBTYPE = FIXED_NDIR DIR_SET = ND-SET 8\n"
                             "OPT-VAR 7\n"
                             "  TYPE = ND-SET 9 SUBTYPE = DIR BOUNDVAR = 1\n"
                             "OPT-VAR 8\n"
                             "  TYPE = NODE 1 SUBTYPE = VEC D1 = 2 D2 = 0\n"
                             "    D3 = 0 BOUNDVAR = 0\n"
                             "  TYPE = NODE 2 SUBTYPE = VEC D3 = 1\n"
                             "  TYPE = NODE 3 SUBTYPE = FIXED_DIR\n"
                             "OPT-VAR 9\n"
                             "  TYPE =LD-NODE 2\n"}});
    EXPECT_TRUE(log.messages("error").empty());
    EXPECT_TRUE(log.messages("warning").empty());

    // XYZ: three vector variables along x, y and z, in that order.
    ASSERT_EQ(variables(3).size(), 3u);
    const std::vector<std::vector<double>> axes = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (size_t i = 0; i < 3; ++i) {
        auto* v = dynamic_cast<Opt::OptDesVarNodeVec*>(variables(3)[i]);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->get_Node_ID(), 5);
        EXPECT_EQ(v->get_Input_Tag(), 3);
        EXPECT_EQ(direction(v), axes[i]);
    }
    // A node in two DIR_SET sets gets two normal variables; node 9 lies in
    // none of its sets and gets none.
    ASSERT_EQ(variables(4).size(), 2u);
    for (Opt::OptDesVarBasis* v : variables(4)) {
        auto* ndir = dynamic_cast<Opt::OptDesVarNodeNDir*>(v);
        ASSERT_NE(ndir, nullptr);
        EXPECT_EQ(ndir->get_Node_ID(), 5);
        // The nodes lie in the plane z = 0, so the normal has to be +z or -z. The sign depends on
        // the order of the ring nodes and is left open here.
        EXPECT_NEAR(std::fabs(direction(v)[2]), 1.0, 1e-15);
    }
    // The four nearest of set 4 (the ties in ascending ID); set 5 has four.
    std::vector<int> ring;
    // Set 4 holds the whole grid. Node 5 itself, at distance 0, is left out, nodes 2, 4, 6 and 8
    // lie at distance 1, and the corners at sqrt(2) come too late. The cast needs no check because
    // the loop above has asserted the type.
    for (Node* n : dynamic_cast<Opt::OptDesVarNodeNDir*>(variables(4)[0])->get_Ring_Nodes()) ring.push_back(n->get_ID());
    EXPECT_EQ(ring, (std::vector<int>{2, 4, 6, 8}));
    // Plane candidates 21, 22, 23 at distances 3, 1, 2: A the nearest, B the next.
    ASSERT_EQ(variables(5).size(), 1u);
    auto* plane = dynamic_cast<Opt::OptDesVarNodePlane*>(variables(5)[0]);
    ASSERT_NE(plane, nullptr);
    // Set 7 also contains node 20 itself, which would be the nearest at distance 0 and must not be
    // chosen. Node 21 at distance 3 is the one left over.
    EXPECT_EQ(plane->get_Plane_Node_A()->get_ID(), 22);
    EXPECT_EQ(plane->get_Plane_Node_B()->get_ID(), 23);
    // The fixed normals of the two rings.
    ASSERT_EQ(variables(6).size(), 2u);
    // Set 8 mixes the nodes of both rings, and each variable must use its own. The expected signs
    // follow earlier x later: (1, 0, 0) x (0, 2, 0) = (0, 0, 2) points up for node 30, and (0, 1,
    // 0) x (2, 0, 0) = (0, 0, -2) points down for node 40.
    expect_Direction(direction(variables(6)[0]), {0, 0, 1}, "FIXED_NDIR, ring (1,0,0), (0,2,0), (-3,0,0)");
    expect_Direction(direction(variables(6)[1]), {0, 0, -1}, "FIXED_NDIR, ring (0,1,0), (2,0,0), (0,-3,0)");
    // The fixed form becomes a plain vector variable: it holds the normal found while reading and
    // no ring from which to compute it again.
    EXPECT_NE(dynamic_cast<Opt::OptDesVarNodeVec*>(variables(6)[0]), nullptr);
    // A node set gives its nodes once each, in ascending ID.
    EXPECT_EQ(node_Ids(variables(7)), (std::vector<int>{1, 3, 7, 9}));
    for (Opt::OptDesVarBasis* v : variables(7)) {
        EXPECT_NE(dynamic_cast<Opt::OptDesVarNodeDir*>(v), nullptr);
        // BOUNDVAR is written once on the set record and has to reach the variables of all its
        // nodes.
        EXPECT_TRUE(v->get_Boundvar());
        EXPECT_EQ(v->get_Category(), 0);
    }
    // VEC components not given keep the values last read; FIXED_DIR takes
    // the director at reading time.
    ASSERT_EQ(variables(8).size(), 3u);
    // The vector (2, 0, 0) is normalised to (1, 0, 0). The record runs over two lines, with D3 and
    // BOUNDVAR on the second.
    EXPECT_EQ(direction(variables(8)[0]), (std::vector<double>{1, 0, 0}));
    EXPECT_FALSE(variables(8)[0]->get_Boundvar());
    // D1 = 2 and D2 = 0 remain from the record for node 1, so the vector is (2, 0, 1) with length
    // sqrt(5), about (0.894, 0, 0.447). The result depends on the order of the records: swapping
    // them would change this direction.
    expect_Direction(direction(variables(8)[1]), {2 / std::sqrt(5.0), 0, 1 / std::sqrt(5.0)}, "VEC with D3 only");
    expect_Direction(direction(variables(8)[2]), {0, 0, 1}, "FIXED_DIR");
    // The node-load variable.
    ASSERT_EQ(variables(9).size(), 1u);
    auto* load = dynamic_cast<Opt::OptDesVarNodeLoad*>(variables(9)[0]);
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->get_Category(), 1);
}

TEST_F(OptInputTest, VariablesFindTheBoundsOfEveryFile) {
    olvex_test::LogCapture log;
    // The bounds stand in an included file and are referred to from the master, so the lookup has
    // to work across files. "OPT-BOUND 1, 2" names two bounds with the keyword written once.
    load({{"master.dat", "PC-INCLUDE\n  bounds.dat\n" + kModel +
                             "OPT-VAR 3\n"
                             "  TYPE = NODE 5 SUBTYPE = DIR BOUND = OPT-BOUND 1, 2 BOUNDVAR = 1\n"
                             "  TYPE =LD-NODE 2 BOUND = OPT-BOUND 2\n"},
          {"bounds.dat",
           "OPT-BOUND 1 : ABSOLUTE_SCALAR\n  UPPER = 1 LOWER = -1\n"
           "OPT-BOUND 2 : RELATIVE_SPHERE\n  RADIUS = 3\n"}});
    EXPECT_TRUE(log.messages("error").empty());
    EXPECT_TRUE(log.messages("warning").empty());
    ASSERT_EQ(variables(3).size(), 2u);
    const auto& bounds = variables(3)[0]->get_Bounds();
    ASSERT_EQ(bounds.size(), 2u);
    // The bounds keep the order of the record, the scalar bound 1 first and the sphere 2 second.
    EXPECT_NE(dynamic_cast<Opt::OptVarBound1dAbsScalar*>(bounds[0]), nullptr);
    auto* sphere = dynamic_cast<Opt::OptVarBound3dRelSphere*>(bounds[1]);
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->get_Radius(), 3.0);
    EXPECT_TRUE(variables(3)[0]->get_Boundvar());
    ASSERT_EQ(variables(3)[1]->get_Bounds().size(), 1u);
    // Comparing pointers shows that both variables refer to the same bound object and not to
    // copies. A change to it is seen by both, and neither variable can be treated as its sole
    // owner.
    EXPECT_EQ(variables(3)[1]->get_Bounds()[0], bounds[1]);
}
