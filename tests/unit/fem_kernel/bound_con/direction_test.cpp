#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcDirection.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "support/LogCapture.h"
#include "unit/fem_kernel/bound_con/ConditionFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace conditions_test;
using V3 = BcDirichletSpcDirection::Vector3;

namespace {

const std::vector<int> DISP_XYZ = {DISP_X, DISP_Y, DISP_Z};

V3 v3(double x, double y, double z) {
    V3 v;
    v(0) = x;
    v(1) = y;
    v(2) = z;
    return v;
}

void expect_Vec(const V3& actual, const V3& expected) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual(i), expected(i), 1e-15) << "component " << i;
}

std::vector<double> weights_Of(BcDirichletSpcDirection& bc, Node& node, int type) {
    std::vector<int> e;
    std::vector<double> w;
    bc.get_Eqn_Nr_And_Weight(node.get_Dof(type), e, w);
    return w;
}

}  // namespace

// Free directions and weights for given support directions.
TEST(DirectionCondition, FreeDirectionsFollowTheSupportDirections) {
    Node node(4, 0, 0, 0);
    node.add_Dofs(DISP_XYZ);
    {
        // Auxiliary axis x: free (0,1,0) and (-1,0,0).
        BcDirichletSpcDirection bc(&node, DISP_XYZ, {v3(0, 0, 1)}, false, false);
        ASSERT_EQ(bc.get_Free_Count(), 2);
        expect_Vec(bc.get_Free_Directions()[0], v3(0, 1, 0));
        expect_Vec(bc.get_Free_Directions()[1], v3(-1, 0, 0));
        EXPECT_EQ(weights_Of(bc, node, DISP_X), (std::vector<double>{0.0, -1.0}));
        EXPECT_EQ(weights_Of(bc, node, DISP_Y), (std::vector<double>{1.0, 0.0}));
        EXPECT_EQ(weights_Of(bc, node, DISP_Z), (std::vector<double>{0.0, 0.0}));
    }
    {
        // Auxiliary axis y.
        BcDirichletSpcDirection bc(&node, DISP_XYZ, {v3(1, 0, 0)}, false, false);
        expect_Vec(bc.get_Free_Directions()[0], v3(0, 0, 1));
        expect_Vec(bc.get_Free_Directions()[1], v3(0, -1, 0));
    }
    {
        // Stored normalised; all components tie, so the x axis is taken:
        // f1 = s x e_x / |s x e_x| = (0, 1, -1)/sqrt2, f2 = s x f1.
        BcDirichletSpcDirection bc(&node, DISP_XYZ, {v3(2, 2, 2)}, false, false);
        const double r3 = 1.0 / std::sqrt(3.0), r2 = 1.0 / std::sqrt(2.0);
        expect_Vec(bc.get_Support_Directions()[0], v3(r3, r3, r3));
        expect_Vec(bc.get_Free_Directions()[0], v3(0, r2, -r2));
        expect_Vec(bc.get_Free_Directions()[1], v3(-2 * r3 * r2, r3 * r2, r3 * r2));
    }
    {
        BcDirichletSpcDirection bc(&node, DISP_XYZ, {v3(1, 0, 0), v3(0, 1, 0)}, false, false);
        ASSERT_EQ(bc.get_Free_Count(), 1);
        EXPECT_EQ(weights_Of(bc, node, DISP_Z), std::vector<double>{1.0});
        EXPECT_EQ(weights_Of(bc, node, DISP_X), std::vector<double>{0.0});
        EXPECT_EQ(weights_Of(bc, node, DISP_Y), std::vector<double>{0.0});
    }
}

TEST(DirectionCondition, FreeDirectionsAreOrthonormalAndPerpendicularToTheSupports) {
    Node node(1, 0, 0, 0);
    const std::vector<std::vector<V3>> cases = {
        {v3(0.3, -1.2, 0.7)}, {v3(-5, 0.1, 0.2)}, {v3(0, 0, -3)}, {v3(1, 1, 0)}, {v3(0.2, 0.9, 0.1), v3(1, 0, 2)}};
    for (const auto& supports : cases) {
        BcDirichletSpcDirection bc(&node, DISP_XYZ, supports, false, false);
        const auto& f = bc.get_Free_Directions();
        for (size_t k = 0; k < f.size(); ++k) {
            EXPECT_NEAR(inner_prod(f[k], f[k]), 1.0, 1e-14);
            for (size_t j = k + 1; j < f.size(); ++j) EXPECT_NEAR(inner_prod(f[k], f[j]), 0.0, 1e-14);
            for (const V3& s : supports) EXPECT_NEAR(inner_prod(f[k], s), 0.0, 1e-14);
        }
    }
}

TEST(DirectionCondition, InvalidDirectionsEndTheRun) {
    Node node(1, 0, 0, 0);
    OLVEX_EXPECT_FATAL(BcDirichletSpcDirection(&node, DISP_XYZ, {v3(1, 0, 0), v3(-3, 0, 0)}, false, false),
                       "BcDirichletSpcDirection::compute_Free_Directions: provided support\n.*directions are "
                       "co-linear! Exit!");
    OLVEX_EXPECT_FATAL(BcDirichletSpcDirection(&node, DISP_XYZ, {}, false, false),
                       "nmb of free dofs > 2 not \n.*valid! Exit!");
    OLVEX_EXPECT_FATAL(BcDirichletSpcDirection(&node, DISP_XYZ, {v3(1, 0, 0), v3(0, 1, 0), v3(0, 0, 1)}, false, false),
                       "nmb of free dofs < 1 not \n.*valid! Exit!");
    // Two DOF types with one support direction would leave one free unknown
    // for a plane of free directions.
    OLVEX_EXPECT_FATAL(BcDirichletSpcDirection(&node, {DISP_X, DISP_Y}, {v3(0, 0, 1)}, false, false),
                       "the DOF types of node 1 must be\n.*DISP_X, DISP_Y and DISP_Z, each once. Exit!");
    OLVEX_EXPECT_FATAL(BcDirichletSpcDirection(&node, DISP_XYZ, {v3(0, 0, 0)}, false, false),
                       "support direction of zero length\n.*at node 1! Exit!");
}

TEST(DirectionCondition, UnsupportedOperationsEndTheRun) {
    Node node(1, 0, 0, 0);
    node.add_Dofs({DISP_X, DISP_Y, DISP_Z, ROT_X});
    BcDirichletSpcDirection bc(&node, DISP_XYZ, {v3(0, 0, 1)}, false, false);
    std::vector<int> e;
    std::vector<double> w;
    OLVEX_EXPECT_FATAL(bc.get_Eqn_Nr_And_Weight(node.get_Dof(ROT_X), e, w),
                       "BcDirichletSpcDirection::get_Eqn_Nr_And_Weight: Requested dof not valid!");
    OLVEX_EXPECT_FATAL(bc.give_Copy({&node}), "Error in BcDirichletSpcDirection:\n.*Function give_Copy not "
                                              "implemented so far! Exit!");
    OLVEX_EXPECT_FATAL(bc.write_Restart_Data(), "BcDirichletSpcDirection::write_Restart_Data:\n.*Restart "
                                                "function is not implemented so far!\n.*Exit!");
    RestartFile file;
    OLVEX_EXPECT_FATAL(bc.dump_Restart_Data(file), "BcDirichletSpcDirection::dump_Restart_Data:\n.*Restart "
                                                   "function is not implemented so far!\n.*Exit!");
    EXPECT_FALSE(bc.set_Prescribed_Value(node.get_Dof(DISP_X), 0, 1.0));
    EXPECT_EQ(bc.get_Type(), 1);
    EXPECT_EQ(bc.get_Nodes(), std::vector<Node*>{&node});
}

// One count raises the counter by the number of free directions, whichever
// held DOF is met first; a reset of the DOFs' numbers renumbers the condition.
TEST(DirectionCondition, NumberedOncePerCountAndAgainAfterAReset) {
    Node before(1, 0, 0, 0), node(2, 0, 0, 0);
    before.add_Dofs({DISP_X});
    node.add_Dofs(DISP_XYZ);
    BcDirichletSpcDirection bc(&node, DISP_XYZ, {v3(0, 0, 1)}, false, false);
    bc.activate_Yourself();
    int counter = 0;
    before.set_Equation_Nr(counter);
    node.set_Equation_Nr(counter);
    EXPECT_EQ(counter, 3);
    for (int t : DISP_XYZ) {
        std::vector<int> e;
        std::vector<double> w;
        node.get_Eqn_Nr_And_Weight(t, e, w);
        EXPECT_EQ(e, (std::vector<int>{2, 3}));
    }
    node.set_Equation_Nr(counter);  // numbered already
    EXPECT_EQ(counter, 3);

    // Renumbered with the node first: the old numbers would clash with the
    // free DOF's new number 1.
    before.reset_Equation_Nr();
    node.reset_Equation_Nr();
    EXPECT_FALSE(bc.is_Numbered());
    counter = 0;
    node.set_Equation_Nr(counter);
    before.set_Equation_Nr(counter);
    EXPECT_EQ(counter, 3);
    EXPECT_EQ(bc.get_Eqn_Nrs(), (std::vector<int>{1, 2}));
    EXPECT_EQ(before.get_Dof(DISP_X)->get_Eqn_Nr(), 3);
}

// Storing gives the Cartesian components; assembling gives the free unknowns
// back, so gathering and storing a solution is a round trip.
TEST(DirectionCondition, StoreExtractAndAssembleAreConsistent) {
    Node node(1, 0, 0, 0);
    node.add_Dofs(DISP_XYZ);
    const V3 s = v3(1, 2, 2) / 3.0;
    BcDirichletSpcDirection bc(&node, DISP_XYZ, {s}, false, false);
    bc.activate_Yourself();
    int counter = 1;  // equations 2 and 3
    node.set_Equation_Nr(counter);
    GlobalVectorC q(3);
    q.set_Value_At(0, 99.0);
    q.set_Value_At(1, 0.4);
    q.set_Value_At(2, -0.7);

    double out = 5.0;
    EXPECT_FALSE(node.get_Dof_Result(DISP, DISP_X, out));  // nothing stored yet
    node.store_Dof_Results(q, DISP);
    node.store_Dof_Results(q, DISP);  // once per held DOF: same result
    const auto& f = bc.get_Free_Directions();
    V3 u = 0.4 * f[0] - 0.7 * f[1];
    EXPECT_NEAR(inner_prod(u, s), 0.0, 1e-15);  // no motion along the support
    for (int t : DISP_XYZ) {
        ASSERT_TRUE(node.get_Dof_Result(DISP, t, out));
        EXPECT_NEAR(out, u(t), 1e-15);
        EXPECT_NEAR(node.get_Dof(t)->extract_Result(q, DISP), u(t), 1e-15);
    }
    EXPECT_FALSE(node.get_Dof_Result(UPD_REF, DISP_X, out));  // another key

    GlobalVectorC back(3);
    back.set_Value_At(0, 99.0);
    node.assemble_Dof_Results_2_GlobalVector(back, DISP);
    EXPECT_DOUBLE_EQ(back.get_Value_At(0), 99.0);  // not the condition's entry
    EXPECT_NEAR(back.get_Value_At(1), 0.4, 1e-15);
    EXPECT_NEAR(back.get_Value_At(2), -0.7, 1e-15);
}

// The node's director as support direction: taken once in the reference
// geometry, refreshed at every weights request in the current geometry.
TEST(DirectionCondition, DirectorSupportDirections) {
    Node node(1, 0, 0, 0);
    std::unique_ptr<SpringElement> spring(SpringElement::grounded(1, &node, 1, 1, 1));
    spring->normal = v3(1, 0, 0);
    BcDirichletSpcDirection ref(&node, DISP_XYZ, {v3(0, 0, 1)}, true, false);
    BcDirichletSpcDirection act(&node, DISP_XYZ, {}, false, true);
    expect_Vec(ref.get_Support_Directions()[0], v3(1, 0, 0));
    expect_Vec(act.get_Support_Directions()[0], v3(1, 0, 0));
    EXPECT_EQ(weights_Of(act, node, DISP_X), (std::vector<double>{0.0, 0.0}));

    spring->normal = v3(0, 0, 1);  // the element turns
    EXPECT_EQ(weights_Of(act, node, DISP_Z), (std::vector<double>{0.0, 0.0}));
    expect_Vec(act.get_Free_Directions()[0], v3(0, 1, 0));
    // The reference director is cached by the node until it moves.
    EXPECT_EQ(weights_Of(ref, node, DISP_X), (std::vector<double>{0.0, 0.0}));
}

// A support direction (0,0,1) and an inclined one through the static path:
// the node moves in the free plane only, by u = (I - s s^T) F / k, and a
// second Newton step from the stored result needs no correction.
TEST(DirectionCondition, SolvedModelMovesInTheFreeDirectionsOnly) {
    for (const V3& s_raw : {v3(0, 0, 1), v3(1, 1, 0), v3(1, -2, 2)}) {
        Node node(1, 0, 0, 0);
        const double k = 250.0;
        std::unique_ptr<SpringElement> spring(SpringElement::grounded(1, &node, k, k, k));
        Domain domain(1, {spring.get()});
        BcDirichletSpcDirection bc(&node, DISP_XYZ, {s_raw}, false, false);
        bc.activate_Yourself();
        LoadCurveConst curve(0, 1.0);
        NodeLoad load(1, "FORCE", {&node}, {{3.0, -1.0, 2.0}}, {std::sqrt(14.0) * 10.0}, &curve);
        load.set_Factor(1.0);  // F = (30, -10, 20)
        SolverSandiaLDL solver(1);
        double correction = 0.0;
        EXPECT_EQ(static_Step(domain, solver, {&load}), 2);
        const V3 s = s_raw / norm_2(s_raw);
        const V3 F = v3(30, -10, 20);
        const V3 u = (F - inner_prod(F, s) * s) / k;
        for (int t : DISP_XYZ) EXPECT_NEAR(disp(node, t), u(t), 1e-12);
        static_Step(domain, solver, {&load}, &correction);
        EXPECT_NEAR(correction, 0.0, 1e-12);
        for (int t : DISP_XYZ) EXPECT_NEAR(disp(node, t), u(t), 1e-12);
    }
}
