/*
 * Checks how sensors and actuators turn node displacements and node loads into dense vectors over
 * the equation numbers, one output row per sensor and one input column per actuator. Conditions
 * are activated first and equations numbered afterwards, since the position of an entry in a row
 * or column follows from those numbers. The remaining tests cover communicator calls that must
 * leave the caller's buffers as they were, the restart text written by blocks of Dirichlet
 * conditions, and the rule that a block extended step by step keeps to one condition type.
 */
#include "fem_kernel/bound_con/ActuatorNodeLoad.h"
#include "fem_kernel/bound_con/SensorNodeDisp.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletRbe.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcDirection.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"
#include "interface/Communicator.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "support/LogCapture.h"
#include "unit/fem_kernel/bound_con/ConditionFixtures.h"

#include <gtest/gtest.h>

using namespace conditions_test;

namespace {

const std::vector<int> DISP_XYZ = {DISP_X, DISP_Y, DISP_Z};

// Copies the entries out in index order, so that one EXPECT_EQ compares a whole row or column
// exactly and a failure prints every entry.
std::vector<double> values_Of(GlobalVectorBasis& v) {
    std::vector<double> out;
    for (int i = 0; i < v.get_Size(); ++i) out.push_back(v.get_Value_At(i));
    return out;
}

// Starts from a zero vector because a sized ublas vector leaves its entries uninitialized, and
// only one of them is set here. The axis must be 0, 1 or 2.
BcDirichletSpcDirection::Vector3 unit(int axis) {
    BcDirichletSpcDirection::Vector3 v = boost::numeric::ublas::zero_vector<double>(3);
    v(axis) = 1.0;
    return v;
}

}  // namespace

// ------------------------------------------------------------ sensors and actuators

TEST(Sensors, CountersNumberEachKindOnItsOwn) {
    Node node(1, 0, 0, 0);
    LoadCurveConst curve(0, 1.0);
    NodeLoad load(1, "FORCE", {&node}, {{1.0, 0.0, 0.0}}, {50.0}, &curve);
    // The creation order is interleaved on purpose: with one counter shared by both kinds, s2
    // would come out as s1 + 3 instead of s1 + 1.
    SensorNodeDisp s1(&node, {0, 0, 1});
    ActuatorNodeLoad a1(&load);
    ActuatorNodeLoad a2(&load);
    SensorNodeDisp s2(&node, {0, 0, 1});
    EXPECT_EQ(s2.get_ID(), s1.get_ID() + 1);
    EXPECT_EQ(a2.get_ID(), a1.get_ID() + 1);
    // Tests run earlier in the same process may already have advanced the counters, so the start
    // value 0 can only be checked when this is the sole test selected.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 1) {  // a process of its own
        EXPECT_EQ(s1.get_ID(), 0);
        EXPECT_EQ(a1.get_ID(), 0);
    }
}

// The output row of a displacement sensor: direction components at the
// node's displacement equations, times the DOF weights.
TEST(Sensors, DisplacementSensorRows) {
    Node free_node(1, 0, 0, 0), held(2, 0, 0, 0), slanted(3, 0, 0, 0), partial(4, 0, 0, 0);
    for (Node* n : {&free_node, &held, &slanted}) n->add_Dofs(DISP_XYZ);
    // With DISP_Y as the only DOF, the x and z components of a sensor direction have no equation
    // to go to and must be dropped.
    partial.add_Dofs({DISP_Y});
    BcDirichletSpcZero zero(&held, {DISP_Z});
    BcDirichletSpcDirection direction(&slanted, DISP_XYZ, {unit(2)}, false, false);  // free (0,1,0), (-1,0,0)
    zero.activate_Yourself();
    direction.activate_Yourself();
    int counter = 0;
    for (Node* n : {&free_node, &held, &slanted, &partial}) n->set_Equation_Nr(counter);
    ASSERT_EQ(counter, 8);  // free 1-3, held X 4 Y 5, slanted 6 7, partial Y 8

    // The second case shows that the direction is not normalized, as 2 stays 2. For the slanted
    // node with (0.5, 2, 7), equation 6 has the free direction (0,1,0) and gets 2 * 1 = 2,
    // equation 7 has (-1,0,0) and gets 0.5 * -1 = -0.5, and the 7 along the held z axis vanishes.
    const std::vector<std::pair<SensorNodeDisp, std::vector<double>>> cases = {
        {SensorNodeDisp(&free_node, {0, 0, 1}), {0, 0, 1, 0, 0, 0, 0, 0}},
        {SensorNodeDisp(&free_node, {0, 0, 2}), {0, 0, 2, 0, 0, 0, 0, 0}},
        {SensorNodeDisp(&held, {1, 2, 3}), {0, 0, 0, 1, 2, 0, 0, 0}},
        // Reading the x displacement of the slanted node: u_x = -q_2.
        {SensorNodeDisp(&slanted, {1, 0, 0}), {0, 0, 0, 0, 0, 0, -1, 0}},
        {SensorNodeDisp(&slanted, {0.5, 2, 7}), {0, 0, 0, 0, 0, 2, -0.5, 0}},
        {SensorNodeDisp(&partial, {1, 1, 1}), {0, 0, 0, 0, 0, 0, 0, 1}},
    };
    // Taken by value: the table is const, and the copy gives a sensor that can be modified.
    for (auto entry : cases) {
        GlobalVectorC row(8);
        entry.first.assemble_Output_Vector(&row);
        EXPECT_EQ(values_Of(row), entry.second) << "sensor at node " << entry.first.get_Node()->get_ID();
    }
    // A direction with two components is refused in the constructor, before any assembly.
    OLVEX_EXPECT_FATAL(SensorNodeDisp(&free_node, {1, 0}), "Error in SensorNodeDisp::SensorNodeDisp:");
}

// Under a rigid body the sensor reads u_m + theta x d through the weights.
TEST(Sensors, SensorOnARigidBodyDependentNode) {
    RigidBodyPair body(true);
    auto& [master, dep, rbe] = body;
    SensorNodeDisp sensor(&dep, {1, 0, 0});
    GlobalVectorC row(6);
    sensor.assemble_Output_Vector(&row);
    std::vector<double> expected(6, 0.0);
    // Equation numbers count from 1 and vector entries from 0, hence the - 1. With the lever arm
    // (1, 2, 3), u_x = u_mx + 3 theta_y - 2 theta_z, which gives the three weights.
    expected[master.get_Dof(DISP_X)->get_Eqn_Nr() - 1] = 1.0;
    expected[master.get_Dof(ROT_Y)->get_Eqn_Nr() - 1] = 3.0;
    expected[master.get_Dof(ROT_Z)->get_Eqn_Nr() - 1] = -2.0;
    EXPECT_EQ(values_Of(row), expected);
}

TEST(Actuators, NodeLoadActuatorAddsTheUnscaledPattern) {
    Node node(1, 0, 0, 0);
    node.add_Dofs(DISP_XYZ);
    int counter = 0;
    node.set_Equation_Nr(counter);
    LoadCurveConst curve(0, 1.0);
    NodeLoad force(1, "FORCE", {&node}, {{1.0, 0.0, 0.0}}, {50.0}, &curve);
    // Neither this factor nor the load value 50 may reach the column: the expected entry is the
    // bare direction component 1.
    force.set_Factor(3.0);
    NodeLoad moment(2, "MOMENT", {&node}, {{1.0, 0.0, 0.0}}, {50.0}, &curve);
    ActuatorNodeLoad on_force(&force), on_moment(&moment);
    GlobalVectorC column(3);
    on_force.assemble_Input_Vector(&column);
    EXPECT_EQ(values_Of(column), (std::vector<double>{1, 0, 0}));
    // The node has displacement DOFs only, and the moment load leaves the whole column at zero.
    GlobalVectorC none(3);
    on_moment.assemble_Input_Vector(&none);
    EXPECT_EQ(values_Of(none), (std::vector<double>{0, 0, 0}));

    // The bases add nothing.
    ActuatorBasis actuator;
    SensorBasis sensor;
    actuator.assemble_Input_Vector(&none);
    sensor.assemble_Output_Vector(&none);
    EXPECT_EQ(values_Of(none), (std::vector<double>{0, 0, 0}));
}

// ------------------------------------------------------------ communicator

TEST(Communicator, StaysWithinTheProcess) {
    Communicator comm;
    EXPECT_EQ(comm.get_Own_Number(), -1);
    EXPECT_EQ(comm.get_Second_Number(), -1);
    // Both tags are derived from the own number, which is still -1 at this point because init has
    // not run.
    EXPECT_EQ(Communicator::force_Receive_Tag(comm.own_Number), 9900);
    EXPECT_EQ(Communicator::result_Send_Tag(comm.own_Number), 19900);
    comm.init(true);
    int ints[2] = {4, 5};
    double doubles[3] = {1.5, -2.5, 3.5};
    comm.send_Info(ints, 0);
    comm.send_Ints(ints, 2, 19900);
    comm.send_Doubles(doubles, 3, 19900);
    comm.finish_Sending();
    // Receives into the buffer that was just sent; the unchanged values below show that nothing is
    // written to it.
    comm.receive_Doubles(doubles, 3, 9900);
    EXPECT_EQ(doubles[0], 1.5);
    EXPECT_EQ(doubles[1], -2.5);
    EXPECT_EQ(doubles[2], 3.5);
    EXPECT_EQ(comm.receive_Tag(), -1);
    EXPECT_EQ(comm.receive_Tag(), -1);
    comm.finalize();
}

// ------------------------------------------------------------ block restart text

// Direction and rigid-body conditions have no restart text: their blocks are
// left out of the file with a warning, whole, and the run goes on to write
// the blocks that can be written.
TEST(ConditionRestart, DirectionAndRigidBodyBlocksAreLeftOutAndTheRunGoesOn) {
    olvex_test::LogCapture log;
    TempRestartFile restart;
    Node node(1, 0, 0, 0), dep(2, 1, 0, 0);
    node.add_Dofs(DISP_XYZ);
    dep.add_Dofs(DISP_XYZ);
    BcDirichletSpcDirection direction(&node, DISP_XYZ, {unit(2)}, false, false);
    BcDirichletRbe rbe(DISP_XYZ, {&dep}, nullptr);
    BcDirichletSpcZero zero(&node, {DISP_X});
    // The constructor accepts a mixed list, unlike add_Dbc2Vec. Block 5 puts the writable
    // condition first, so a writer that stopped only on reaching the direction condition would
    // leave a partial block in the text.
    BcDirichletBlock direction_block(3, {&direction}), rbe_block(4, {&rbe}), mixed(5, {&zero, &direction}),
        zero_block(6, {&zero});
    for (BcDirichletBlock* block : {&direction_block, &rbe_block, &mixed, &zero_block})
        block->write_Restart_Data(restart.file);
    // Only block 6 appears, and the exact match also rules out stray headers or separators from
    // blocks 3, 4 and 5.
    EXPECT_EQ(restart.text(), separator() + "BC-DIRICHLET 6 : SPC-ZERO\n  NODE  1  DISP_X\n" + separator());
    EXPECT_TRUE(log.contains("Dirichlet BCs of type SPC-DIRECTION have no restart data.", "warning"));
    EXPECT_TRUE(log.contains("Dirichlet BCs of type RBE have no restart data.", "warning"));
    for (int id : {3, 4, 5})
        EXPECT_TRUE(log.contains("Block " + std::to_string(id) + " is not written to the restart file.", "warning"));
    EXPECT_TRUE(log.messages("error").empty());
}

TEST(ConditionRestart, BlocksKeepOneKind) {
    Node node(1, 0, 0, 0);
    node.add_Dofs(DISP_XYZ);
    BcDirichletSpcDirection direction(&node, DISP_XYZ, {unit(2)}, false, false);
    BcDirichletSpcZero zero(&node, {DISP_X});
    BcDirichletBlock block(1, {});
    block.add_Dbc2Vec(&direction);
    // Adding the same condition again is not filtered out, so the block then counts two entries.
    block.add_Dbc2Vec(&direction);
    EXPECT_EQ(block.get_Conditions().size(), 2u);
    OLVEX_EXPECT_FATAL(block.add_Dbc2Vec(&zero), "Error in BcDirichletBlock::add_Dbc2Vec:\n.*Type of new Dirichlet BC "
                                                 "doesn't match to the previous one!\n.*Exit!");
}
