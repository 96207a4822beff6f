// Dirichlet blocks, node and element loads, load curves and load cases: the
// objects built from them.

#include "unit/input/olvex/ModelInputFixture.h"

#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/bound_con/ElementLoadGeneralDead.h"
#include "fem_kernel/bound_con/ElementLoadGeneralTemperature.h"
#include "fem_kernel/bound_con/LoadCurveDiscrete.h"
#include "fem_kernel/bound_con/NodeLoad.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletMpcCoupling.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletRbe.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcDirection.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcNonZero.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"
#include "fem_kernel/node/Node.h"

namespace {

// The model that every ModelInputTest case here puts in front of its own blocks. Parts 1, 2, 3, 5
// and 6 hold one bar each, so elements 1 to 5 follow the order of the parts, and part 4 does not
// exist. Nodes 7 and 9 form set 4, so a node that came through the set can be told from nodes 1 to
// 3. The expected IDs in the tests rest on these numbers: change one here and the expectations
// must follow.
const char* kModel =
    "EL-PROP 3 : TRUSS1\n"
    "  AREA = 1.0 SIG11 = 0.0 MAT = EL-MAT 1 LAGRANGE = TOTAL\n"
    "EL-PART 1 NAME = a\n"
    "EL-PART 2 NAME = b\n"
    "EL-PART 3 NAME = c\n"
    "EL-PART 5 NAME = e\n"
    "EL-PART 6 NAME = f\n"
    "ND-COOR\n"
    "  NODE 1 X 0 Y 0 Z 0\n"
    "  NODE 2 X 1 Y 0 Z 0\n"
    "  NODE 3 X 1 Y 1 Z 0\n"
    "  NODE 7 X 0 Y 1 Z 0\n"
    "  NODE 9 X 0 Y 2 Z 0\n"
    "EL-TOP 1\n"
    "  NEL 1 1 3 1 2\n"
    "  NEL 2 2 3 2 3\n"
    "  NEL 3 3 3 3 7\n"
    "  NEL 4 5 3 7 9\n"
    "  NEL 5 6 3 9 1\n"
    "ND-SET 4\n"
    "  NODE 7 9\n";

// Keeps the order and any repeated node, so comparing its result checks the sequence as well as
// the membership. The pointers must not be null.
std::vector<int> node_Ids(const std::vector<Node*>& nodes) {
    std::vector<int> ids;
    for (Node* n : nodes) ids.push_back(n->get_ID());
    return ids;
}

}  // namespace

// Besides the kinds, the text varies the spelling the grammar has to accept: DOFs separated by
// commas or blanks, NODE2 without a blank, values with and without an equals sign, a doubled
// comma, and a header written as 3:RBE with its keywords on the same line.
TEST_F(ModelInputTest, EveryDirichletKindIsBuiltFromItsLines) {
    InputOlvex* r = read_Model(std::string(kModel) +
                               "BC-DIRICHLET 1 : SPC-ZERO\n"
                               "  NODE 1 DISP_X, DISP_Y ROT_Z\n"
                               "  NODE2 DISP_Z\n"
                               "BC-DIRICHLET 2 : SPC-NONZERO\n"
                               "  NODE 3 DISP_X 0.5 DISP_Y = -1.5,, DISP_X = 2.0\n"
                               "BC-DIRICHLET 3:RBE DOFS = DISP_X DISP_Y NODES = 1 ,2,3\n"
                               "BC-DIRICHLET 4 : SPC-DIRECTION\n"
                               "  DOFS = DISP_X, DISP_Y, DISP_Z NODES = 3, 7\n"
                               "  NODE_SETS = NODE-SET 4\n"
                               "  DIRECTION_1 = 0.0, 0.0, 2.0\n"
                               "BC-DIRICHLET 5 : MPC-COUPLING\n"
                               "  DOFS = DISP_X DISP_Z NODES = 1, 2, 3\n"
                               "BC-DIRICHLET 6 : MPC-COUPLING\n");
    // Created after read_Model has returned, so the empty error list below speaks for the
    // completeness check, not for the reading itself.
    olvex_test::LogCapture log;
    r->check_For_Complete_Parse();
    EXPECT_TRUE(log.messages("error").empty());

    // SPC-ZERO makes one condition per NODE line, in line order. The casts give null for any other
    // kind, so both are asserted before they are used.
    const auto& zero = registry->get_BcDirichletBlock_Of_Id(1, true)->get_Conditions();
    ASSERT_EQ(zero.size(), 2u);
    auto* z0 = dynamic_cast<BcDirichletSpcZero*>(zero[0]);
    auto* z1 = dynamic_cast<BcDirichletSpcZero*>(zero[1]);
    ASSERT_TRUE(z0 && z1);
    EXPECT_EQ(z0->get_Node()->get_ID(), 1);
    EXPECT_EQ(z0->get_Dof_Types(), (std::vector<int>{DISP_X, DISP_Y, ROT_Z}));
    EXPECT_EQ(z1->get_Node()->get_ID(), 2);
    EXPECT_EQ(z1->get_Dof_Types(), (std::vector<int>{DISP_Z}));

    // Three values on one NODE line still make a single condition, because they are kept in a map
    // from DOF to value.
    const auto& nonzero = registry->get_BcDirichletBlock_Of_Id(2, true)->get_Conditions();
    ASSERT_EQ(nonzero.size(), 1u);
    auto* nz = dynamic_cast<BcDirichletSpcNonZero*>(nonzero[0]);
    ASSERT_TRUE(nz);
    // DISP_X given twice: the later value holds.
    EXPECT_EQ(nz->get_Prescribed_Values(), (std::map<int, double>{{DISP_X, 2.0}, {DISP_Y, -1.5}}));

    // Unlike SPC-ZERO, an RBE block ties all its listed nodes into one condition: three nodes,
    // size 1.
    EXPECT_EQ(registry->get_BcDirichletBlock_Of_Id(3, true)->get_Conditions().size(), 1u);
    EXPECT_EQ(registry->get_BcDirichletBlock_Of_Id(3, true)->get_Conditions()[0]->get_Type(), 2);

    // NODES first, then the set's nodes: 3, 7, 7, 9; the direction unit length.
    const auto& direction = registry->get_BcDirichletBlock_Of_Id(4, true)->get_Conditions();
    // SPC-DIRECTION makes one condition per node. Node 7 is named both by NODES and by set 4 and
    // is not merged, so it gets two conditions.
    std::vector<int> ids;
    for (BcDirichletBasis* c : direction) {
        auto* d = dynamic_cast<BcDirichletSpcDirection*>(c);
        ASSERT_TRUE(d);
        ids.push_back(d->get_Node()->get_ID());
        ASSERT_EQ(d->get_Support_Directions().size(), 1u);
        // DIRECTION_1 = (0, 0, 2) is divided by its length 2, which leaves 1 in the third
        // component.
        EXPECT_NEAR(d->get_Support_Directions()[0](2), 1.0, 1e-15);
    }
    EXPECT_EQ(ids, (std::vector<int>{3, 7, 7, 9}));

    // MPC-COUPLING splits by DOF instead of by node: DISP_X and DISP_Z give two conditions, and
    // the second is checked to hold all three nodes.
    const auto& mpc = registry->get_BcDirichletBlock_Of_Id(5, true)->get_Conditions();
    ASSERT_EQ(mpc.size(), 2u);
    EXPECT_EQ(dynamic_cast<BcDirichletMpcCoupling*>(mpc[0])->get_Dof_Type(), DISP_X);
    EXPECT_EQ(dynamic_cast<BcDirichletMpcCoupling*>(mpc[1])->get_Dof_Type(), DISP_Z);
    EXPECT_EQ(node_Ids(mpc[1]->get_Nodes()), (std::vector<int>{1, 2, 3}));
    // A header with no lines under it still registers its block, which then has no conditions.
    EXPECT_TRUE(registry->get_BcDirichletBlock_Of_Id(6, true)->get_Conditions().empty());
}

// Each block starts from empty keyword tables: a keyword the block before
// gave (of the same kind) must not carry over into the next one.
TEST_F(ModelInputTest, AKeywordOfOneBlockDoesNotCarryOverToTheNext) {
    // The blocks come in pairs of one kind, where the first gives a keyword that the second leaves
    // out: MASTERNODE in 3 and 4, NODES and DIRECTION_2 in 5 and 6, LD-CURVE in LD-ELEM 4 and 5.
    // Blocks 7 and 8 give the same keywords with different values, so leftovers would show as
    // extra entries.
    InputOlvex* r = read_Model(std::string(kModel) +
                               "LD-CURVE 2\n"
                               "  TYPE = DISCRETE\n"
                               "  TIME = 0.0 VAL = 0.0\n"
                               "  TIME = 1.0 VAL = 1.0\n"
                               "BC-DIRICHLET 3 : RBE\n"
                               "  MASTERNODE = NODE 9\n"
                               "  DOFS = DISP_X NODES = 1, 2\n"
                               "BC-DIRICHLET 4 : RBE\n"
                               "  DOFS = DISP_X NODES = 3\n"
                               "BC-DIRICHLET 5 : SPC-DIRECTION\n"
                               "  DOFS = DISP_X, DISP_Y, DISP_Z NODES = 1, 2\n"
                               "  DIRECTION_1 = 0.0, 0.0, 1.0 DIRECTION_2 = 1.0, 0.0, 0.0\n"
                               "BC-DIRICHLET 6 : SPC-DIRECTION\n"
                               "  DOFS = DISP_X, DISP_Y, DISP_Z NODE_SETS = NODE-SET 4\n"
                               "  DIRECTION_1 = 0.0, 1.0, 0.0\n"
                               "BC-DIRICHLET 7 : MPC-COUPLING\n"
                               "  DOFS = DISP_X NODES = 1, 2, 3\n"
                               "BC-DIRICHLET 8 : MPC-COUPLING\n"
                               "  DOFS = DISP_Y NODES = 7\n"
                               "LD-ELEM 4 PART = 1\n"
                               "  LD-CURVE = LD-CURVE 2\n"
                               "  TYPE = DEAD D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 2.0\n"
                               "LD-ELEM 5 PART = 2\n"
                               "  TYPE = DEAD D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 2.0\n");
    olvex_test::LogCapture log;
    r->check_For_Complete_Parse();
    EXPECT_TRUE(log.messages("error").empty());

    // RBE 4 names no master: it makes its own at the centre of node 3, not node 9 of RBE 3.
    auto* rbe = dynamic_cast<BcDirichletRbe*>(registry->get_BcDirichletBlock_Of_Id(4, true)->get_Conditions().at(0));
    ASSERT_TRUE(rbe);
    EXPECT_TRUE(rbe->owns_Master_Node());
    // Nodes 1 and 2 of RBE 3 would show up here if its NODES list had been kept.
    EXPECT_EQ(node_Ids(rbe->get_Dependent_Nodes()), (std::vector<int>{3}));

    // Each SPC-DIRECTION and MPC-COUPLING block holds only its own nodes;
    // block 6 supports only its own DIRECTION_1 (no DIRECTION_2 of block 5).
    struct NodeCase {
        int block;
        std::vector<int> nodes;
        std::size_t directions;  // support directions of every condition
    };
    // Block 6 takes its nodes only from set 4, so a NODES list left over from block 5 would add 1
    // and 2 to the expected 7 and 9.
    const NodeCase cases[] = {{5, {1, 2}, 2}, {6, {7, 9}, 1}};
    for (const NodeCase& c : cases) {
        // Adds the block number to any failure inside the loop, where both cases run through the
        // same lines.
        SCOPED_TRACE("BC-DIRICHLET " + std::to_string(c.block));
        std::vector<int> ids;
        for (BcDirichletBasis* condition : registry->get_BcDirichletBlock_Of_Id(c.block, true)->get_Conditions()) {
            auto* d = dynamic_cast<BcDirichletSpcDirection*>(condition);
            ASSERT_TRUE(d);
            ids.push_back(d->get_Node()->get_ID());
            EXPECT_EQ(d->get_Support_Directions().size(), c.directions);
        }
        // Compared after the loop, so a block without conditions, for which the loop body never
        // runs, fails as well.
        EXPECT_EQ(ids, c.nodes);
    }
    const auto& mpc = registry->get_BcDirichletBlock_Of_Id(8, true)->get_Conditions();
    // One DOF means one condition; a DISP_X left over from block 7 would make it two.
    ASSERT_EQ(mpc.size(), 1u);
    EXPECT_EQ(node_Ids(mpc[0]->get_Nodes()), (std::vector<int>{7}));

    // LD-ELEM 5 names no curve: the constant factor 1.0, not curve 2 (0.5 at t = 0.5).
    LoadCurveBasis* curve = registry->get_ElementLoad_Of_Id(5, true)->get_Load_Curve();
    EXPECT_NE(curve, InputOlvex::LoadCurve_Map.at(2));
    // The time matters: at t = 1 curve 2 also gives 1.0, and the check could not tell the two
    // curves apart.
    EXPECT_DOUBLE_EQ(curve->calc_Factor(0.5), 1.0);
}

// read_Model reads the load curves before the loads and the load cases after both, so each object
// can point to ones already built. The test therefore compares pointers, not just IDs. Blank lines
// inside LD-CURVE 2 and LD-COM 1 must not end those blocks.
TEST_F(ModelInputTest, LoadsCurvesAndLoadCasesAreBuiltInLineOrder) {
    InputOlvex* r = read_Model(std::string(kModel) +
                               "LD-CURVE 2\n"
                               "  TYPE = DISCRETE\n"
                               "\n"
                               "\n"
                               "  TIME = 0.0 VAL = 0.0\n"
                               "  TIME = 1.0 VAL = 1.0\n"
                               "  TIME = 2.0 VAL = 1.0\n"
                               "BC-DIRICHLET 1 : SPC-ZERO\n"
                               "  NODE 1 DISP_X\n"
                               "LD-NODE 1\n"
                               "  TYPE = FORCE  LD-CURVE = LD-CURVE 2\n"
                               "  NODE 3 D1 = 0.0 D2 = 0.0 D3 = 2.0 VAL = 5.0\n"
                               "  NODE 2 D1 = 3.0 D2 = 4.0 D3 = 0.0 VAL = 1.5\n"
                               "LD-NODE 2 TYPE = MOMENT\n"
                               "  NODE 1 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 1.0\n"
                               "LD-ELEM 4 PART = 1 - 3, 5-6\n"
                               "  LD-CURVE = LD-CURVE 2\n"
                               "  TYPE = DEAD D1 = 0.0 D2 = 0.0 D3 = -3.0 VAL = 2.0\n"
                               "LD-ELEM 5 PART = 3 - 1\n"
                               "  TYPE = SNOW D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 1.0\n"
                               "LD-ELEM 8\n"
                               "  TYPE = TEMPERATURE\n"
                               "  INTERPOLATE_PART = 1, 2\n"
                               "  NODE = 1, 2 LAYER = 2, 1 VAL = 20.0, 10.0\n"
                               "  ND-SET = 4 LAYER = 3 VAL = 5.0\n"
                               "LD-COM 1\n"
                               "  TYPE = LD-NODE 1 FAC = 1.5\n"
                               "  TYPE = BC-DIRICHLET 1\n"
                               "  TYPE = LD-ELEM 4 FAC = 2.0\n"
                               "\n"
                               "  TYPE = LD-NODE 2 FAC = 0.5\n"
                               "LD-COM 2\n");
    olvex_test::LogCapture log;
    r->check_For_Complete_Parse();
    EXPECT_TRUE(log.messages("error").empty());

    auto* curve = dynamic_cast<LoadCurveDiscrete*>(InputOlvex::LoadCurve_Map.at(2));
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->get_Times(), (std::vector<double>{0.0, 1.0, 2.0}));
    EXPECT_EQ(curve->get_Factors(), (std::vector<double>{0.0, 1.0, 1.0}));

    // The reader's map and the registry must hand out the same object, since the load case below
    // is compared with this pointer.
    NodeLoad* load = InputOlvex::NodeLoad_Map.at(1);
    EXPECT_EQ(registry->get_NodeLoad_Of_Id(1, true), load);
    EXPECT_EQ(load->get_Load_Curve(), curve);
    // Line order, not ID order: node 3 comes first. Values and directions run parallel to this
    // list, so 5.0 belongs to node 3 and 1.5 to node 2.
    EXPECT_EQ(node_Ids(load->get_Nodes()), (std::vector<int>{3, 2}));
    EXPECT_EQ(load->get_Values_Vec(), (std::vector<double>{5.0, 1.5}));
    ASSERT_EQ(load->get_Directions().size(), 2u);
    EXPECT_NEAR(load->get_Directions()[0][2], 1.0, 1e-15);  // (0, 0, 2) scaled to unit length
    EXPECT_NEAR(load->get_Directions()[1][0], 0.6, 1e-15);  // (3, 4, 0) / 5
    EXPECT_NEAR(load->get_Directions()[1][1], 0.8, 1e-15);
    // Without LD-CURVE: a constant factor 1.0 at any time.
    EXPECT_DOUBLE_EQ(InputOlvex::NodeLoad_Map.at(2)->get_Load_Curve()->calc_Factor(123.0), 1.0);
    // TYPE stands on the header line here, while LD-NODE 1 has it on a line of its own; both forms
    // are read.
    EXPECT_EQ(InputOlvex::NodeLoad_Map.at(2)->get_Type(), "MOMENT");

    // Parts 1, 2, 3, 5, 6 hold elements 1 to 5, one each.
    auto* dead = dynamic_cast<ElementLoadGeneralDead*>(registry->get_ElementLoad_Of_Id(4, true));
    ASSERT_TRUE(dead);
    // The load holds elements, not parts. PART = 1 - 3, 5-6 is resolved with both ends included,
    // and with or without blanks around the dash.
    std::vector<int> element_ids;
    for (ElementBasis* e : dead->get_Elements()) element_ids.push_back(e->get_ID());
    EXPECT_EQ(element_ids, (std::vector<int>{1, 2, 3, 4, 5}));
    // Only the direction is scaled, (0, 0, -3) to (0, 0, -1); the magnitude stays at the 2.0 given
    // by VAL.
    EXPECT_NEAR(dead->get_Direction()(2), -1.0, 1e-15);
    EXPECT_DOUBLE_EQ(dead->get_Magnitude(), 2.0);
    EXPECT_EQ(dead->get_Load_Curve(), curve);
    // The backward range is no error: the load is still built and registered, just without
    // elements. The cast goes to the general base class because only the element list is needed.
    auto* snow = dynamic_cast<ElementLoadGeneralBasis*>(registry->get_ElementLoad_Of_Id(5, true));
    ASSERT_TRUE(snow);
    EXPECT_TRUE(snow->get_Elements().empty());  // the range 3 - 1 names no part

    // Temperatures by layer: LAYER 2, 1 with 20, 10 gives (10, 20); LAYER 3
    // alone gives (0, 0, 5). Line 0 holds nodes 1, 2, line 1 the set's 7, 9.
    auto* temperature = dynamic_cast<ElementLoadGeneralTemperature*>(registry->get_ElementLoad_Of_Id(8, true));
    ASSERT_TRUE(temperature);
    // get_Layers has one node list per NODE or ND-SET line, not one per temperature layer: two
    // lines give two entries, although the layers run up to 3.
    ASSERT_EQ(temperature->get_Layers().size(), 2u);
    EXPECT_EQ(node_Ids(temperature->get_Layers()[0]), (std::vector<int>{1, 2}));
    EXPECT_EQ(node_Ids(temperature->get_Layers()[1]), (std::vector<int>{7, 9}));
    // The load keeps them; the nodes get them when its case is activated.
    const Node::Vector* t = temperature->get_Given_Temperatures(registry->get_Node_Of_Id(2, true));
    ASSERT_TRUE(t);
    ASSERT_EQ(t->size(), 2u);
    // Index 0 is layer 1. The line gives LAYER = 2, 1 with VAL = 20, 10, so the 10 comes first.
    EXPECT_DOUBLE_EQ((*t)(0), 10.0);
    EXPECT_DOUBLE_EQ((*t)(1), 20.0);
    // Needed only as the output argument; the check is on the false return, which shows that
    // reading the input has put nothing into the node yet.
    Node::Vector in_node;
    EXPECT_FALSE(registry->get_Node_Of_Id(2, true)->get_Node_Vector(5, in_node));
    // Node 9 is reached only through set 4, so this follows the ND-SET line: three entries,
    // because layer 3 is the highest one given.
    t = temperature->get_Given_Temperatures(registry->get_Node_Of_Id(9, true));
    ASSERT_TRUE(t);
    ASSERT_EQ(t->size(), 3u);
    EXPECT_DOUBLE_EQ((*t)(0), 0.0);
    EXPECT_DOUBLE_EQ((*t)(2), 5.0);

    CompCase* c = InputOlvex::CompCase_Map.at(1);
    // Both node loads appear in line order, though other entries and a blank line stand between
    // them. The factors are a parallel list, so 1.5 goes with load 1 and 0.5 with load 2.
    EXPECT_EQ(c->get_Node_Loads(), (std::vector<NodeLoad*>{load, InputOlvex::NodeLoad_Map.at(2)}));
    EXPECT_EQ(c->get_Node_Load_Factors(), (std::vector<double>{1.5, 0.5}));
    EXPECT_EQ(c->get_Element_Loads(), (std::vector<ElementLoadBasis*>{dead}));
    EXPECT_EQ(c->get_Element_Load_Factors(), (std::vector<double>{2.0}));
    // The BC-DIRICHLET line carries no FAC; the case refers to the block alone.
    ASSERT_EQ(c->get_BcDirichletBlocks().size(), 1u);
    EXPECT_EQ(c->get_BcDirichletBlocks()[0]->get_ID(), 1);
    // An LD-COM header without lines still builds a load case, with no node loads in it.
    EXPECT_TRUE(InputOlvex::CompCase_Map.at(2)->get_Node_Loads().empty());
}

// Calls the function directly, without a reader. Layers count from 1 and the result is as long as
// the highest layer: 20 for layer 2 lands at index 1, and layers not named get 0. Empty lists give
// an empty result.
TEST(LayerTemperatures, SpreadsValuesOverLayersAndRefusesBadLayers) {
    EXPECT_EQ(InputOlvex::layer_Temperatures("t", {2, 1}, {20.0, 10.0}), (std::vector<double>{10.0, 20.0}));
    EXPECT_EQ(InputOlvex::layer_Temperatures("t", {3}, {5.0}), (std::vector<double>{0.0, 0.0, 5.0}));
    EXPECT_TRUE(InputOlvex::layer_Temperatures("t", {}, {}).empty());
    // Layer 0 would belong at index -1, so it is refused.
    OLVEX_EXPECT_FATAL(InputOlvex::layer_Temperatures("t", {0}, {5.0}), "Layer 0 not valid");
    // Two layers with one value are refused; the missing value is not filled with zero.
    OLVEX_EXPECT_FATAL(InputOlvex::layer_Temperatures("t", {1, 2}, {5.0}),
                       "Number of temperatures does not coincide with number of\n.*given layers.");
}

// A comma right after a real goes on in a list and after a prescribed value:
// the directions without blanks after their commas are those with blanks,
// and the prescribed values before a comma read as they are written.
TEST_F(ModelInputTest, ARealFollowedDirectlyByACommaReadsOnWhereTheBlockGoesOn) {
    // Blocks 5 and 6 give the same two directions and differ only in the blanks after the commas.
    // Block 7 has a comma directly after each real, the last one with nothing following it on the
    // line.
    InputOlvex* r = read_Model(std::string(kModel) +
                               "BC-DIRICHLET 5 : SPC-DIRECTION\n"
                               "  DOFS = DISP_X, DISP_Y, DISP_Z NODES = 1\n"
                               "  DIRECTION_1 = 0.0, 0.6, 0.8 DIRECTION_2 = 1.0, 0.0, 0.0\n"
                               "BC-DIRICHLET 6 : SPC-DIRECTION\n"
                               "  DOFS = DISP_X, DISP_Y, DISP_Z NODES = 1\n"
                               "  DIRECTION_1 = 0.0,0.6,0.8 DIRECTION_2 = 1.0,0.0,0.0\n"
                               "BC-DIRICHLET 7 : SPC-NONZERO\n"
                               "  NODE 3 DISP_X = 0.5,DISP_Y = -1.5,\n");
    olvex_test::LogCapture log;
    r->check_For_Complete_Parse();
    EXPECT_TRUE(log.messages("error").empty());

    // Strings the components of all support directions of a block's condition together, three per
    // direction, so that two blocks compare as plain lists. The checks inside are EXPECT because
    // the ASSERT macros return without a value and cannot be used in a lambda that returns one.
    auto directions = [this](int block) {
        const auto& conditions = registry->get_BcDirichletBlock_Of_Id(block, true)->get_Conditions();
        EXPECT_EQ(conditions.size(), 1u);
        auto* d = dynamic_cast<BcDirichletSpcDirection*>(conditions.at(0));
        EXPECT_TRUE(d);
        std::vector<double> components;
        for (const auto& v : d->get_Support_Directions())
            for (std::size_t i = 0; i < v.size(); ++i) components.push_back(v(i));
        return components;
    };
    const std::vector<double> with_blanks = directions(5);
    // Two directions of unit length: (0, 0.6, 0.8) and (1, 0, 0).
    ASSERT_EQ(with_blanks.size(), 6u);
    // Entries 1 and 2 are 0.6 and 0.8 of the first direction: 0.36 + 0.64 = 1.
    EXPECT_NEAR(with_blanks[1] * with_blanks[1] + with_blanks[2] * with_blanks[2], 1.0, 1e-15);
    // Exact equality is meant here: the same digits take the same path in both blocks, so a
    // difference would come from how the commas were read.
    EXPECT_EQ(directions(6), with_blanks);

    auto* nz =
        dynamic_cast<BcDirichletSpcNonZero*>(registry->get_BcDirichletBlock_Of_Id(7, true)->get_Conditions().at(0));
    ASSERT_TRUE(nz);
    // The closing comma adds no entry. Both values are exact in binary, so the maps can be
    // compared without a tolerance.
    EXPECT_EQ(nz->get_Prescribed_Values(), (std::map<int, double>{{DISP_X, 0.5}, {DISP_Y, -1.5}}));
}
