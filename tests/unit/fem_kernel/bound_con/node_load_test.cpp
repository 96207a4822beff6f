// Node loads: scaling by direction, magnitude, curve and factor, entry through
// the DOFs' equation numbers and weights, and the refused inputs.

#include "fem_kernel/bound_con/LoadCurveConst.h"
#include "fem_kernel/bound_con/LoadCurveDiscrete.h"
#include "fem_kernel/bound_con/NodeLoad.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBasis.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// A condition that ties one DOF to two equations with the given weights (as
// a direction condition does).
class TwoEquationCondition : public BcDirichletBasis {
public:
    // The two lists run in parallel: the DOF's share in equation e[i] is w[i]. Equation numbers
    // count from 1, vector entries from 0.
    TwoEquationCondition(int e1, double w1, int e2, double w2) : e{e1, e2}, w{w1, w2} {}
    void activate_For(const CompCase*) override {}
    void deactivate_Yourself() override {}
    // The equations are fixed by the constructor, so numbering leaves the counter as it is.
    void set_Equation_Nr(int&, Dof*) override {}
    // Both output lists are replaced, not appended to; NodeLoad spreads the DOF's force over what
    // it finds here.
    void get_Eqn_Nr_And_Weight(Dof*, std::vector<int>& eqns, std::vector<double>& weights) override {
        eqns = e;
        weights = w;
    }
    void store_Result_For_DOF(GlobalVectorBasis&, int) override {}
    double extract_Result_For_DOF(Dof*, GlobalVectorBasis&, int) override { return 0.0; }
    BcDirichletBasis* give_Copy(const std::vector<Node*>&) override { return nullptr; }
    bool set_Prescribed_Value(Dof*, int, double) override { return false; }
    bool get_Result_For_Dof(Dof*, int, double&) override { return false; }
    int get_Type() const override { return 1; }
    void assemble_DOF_Results_2_GlobalVector(GlobalVectorBasis&, int) override {}
    std::vector<Node*> get_Nodes() override { return {}; }
    void write_Restart_Data() override {}
    void dump_Restart_Data(RestartFile&) override {}

private:
    std::vector<int> e;
    std::vector<double> w;
};

// A node with DISP_X, DISP_Y, DISP_Z numbered 1, 2, 3 (or from first).
Node* numbered_Node(int id, int& counter, std::vector<int> types = {DISP_X, DISP_Y, DISP_Z}) {
    // The counter is raised before each number is given, so a counter of 0 yields 1 first. Passing
    // the same counter for the next node carries the numbering on, and its final value is the
    // vector size needed.
    Node* n = new Node(id, 0, 0, 0);
    n->add_Dofs(types);
    n->set_Equation_Nr(counter);
    return n;
}

std::vector<double> values_Of(GlobalVectorC& v) {
    // Copies the entries, so the result does not follow later changes to the vector.
    return std::vector<double>(v.get_Values(), v.get_Values() + v.get_Size());
}

}  // namespace

TEST(NodeLoad, ScaledByDirectionMagnitudeCurveAndFactor) {
    int counter = 0;
    Node* n = numbered_Node(1, counter);
    LoadCurveDiscrete curve(2, {0.0, 1.0}, {0.0, 4.0});
    NodeLoad load(1, "FORCE", {n}, {{0.0, 0.0, 2.0}}, {5.0}, &curve);
    GlobalVectorC v(3);
    load.calc_And_Ass_Your_Load(&v);  // inactive: factor 0
    EXPECT_EQ(values_Of(v), (std::vector<double>{0.0, 0.0, 0.0}));
    load.set_Factor(2.0);
    load.set_Time(0.25);  // curve factor 1
    load.calc_And_Ass_Your_Load(&v);
    EXPECT_EQ(values_Of(v), (std::vector<double>{0.0, 0.0, 10.0}));
    load.set_Time(1.0);  // curve factor 4, added on top
    load.calc_And_Ass_Your_Load(&v);
    EXPECT_EQ(values_Of(v), (std::vector<double>{0.0, 0.0, 50.0}));
    load.reset_Factor();
    EXPECT_EQ(load.get_Factor(), 0.0);
}

// Node b's unit direction is (0, 0.6, 0.8), scaled by 10 to (0, 6, 8). The 6 belongs to the held
// DISP_Y and is dropped, so only the 8 arrives, at equation 5. Node a has no DISP_Z, which is no
// error.
TEST(NodeLoad, DirectionIsNormalisedAndMissingOrHeldDofsAreSkipped) {
    int counter = 0;
    Node* a = numbered_Node(1, counter, {DISP_X, DISP_Y});  // no DISP_Z
    Node* b = numbered_Node(2, counter);                    // equations 3, 4, 5
    BcDirichletSpcZero held(b, {DISP_Y});
    // Activated after the numbering, so DISP_Y keeps equation 4 and the vector still has five
    // entries; entry 3 must stay zero because the condition now returns no equation for that DOF.
    held.activate_Yourself();
    LoadCurveConst one(0, 1.0);
    NodeLoad load(3, "FORCE", {a, b}, {{3.0, 4.0, 0.0}, {0.0, 3.0, 4.0}}, {1.0, 10.0}, &one);
    EXPECT_DOUBLE_EQ(load.get_Directions()[0][0], 0.6);
    EXPECT_DOUBLE_EQ(load.get_Directions()[0][1], 0.8);
    load.set_Factor(1.0);
    GlobalVectorC v(5);
    load.calc_And_Ass_Your_Load(&v);
    const std::vector<double> expected{0.6, 0.8, 0.0, 0.0, 8.0};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(v.get_Value_At(i), expected[i], 1e-15) << i;
}

TEST(NodeLoad, LoadAndPatternEnterThroughConditionWeights) {
    int counter = 0;
    Node* n = numbered_Node(1, counter);  // equations 1, 2, 3
    TwoEquationCondition tie(1, 0.6, 2, 0.8);
    // From here DISP_X no longer enters through its own equation 1 alone but through the
    // condition's equations 1 and 2. DISP_Y also uses equation 2, but the load has no y component,
    // so entry 1 holds only the tied share.
    n->get_Dof(DISP_X)->activate_BCDirichlet(&tie, n->get_ID());
    LoadCurveConst one(0, 1.0);
    NodeLoad load(1, "FORCE", {n}, {{1.0, 0.0, 0.0}}, {10.0}, &one);
    load.set_Factor(0.5);
    GlobalVectorC force(3), pattern(3);
    load.calc_And_Ass_Your_Load(&force);
    load.ass_Your_Load_Pattern(&pattern);
    // Work-conjugate: the tied DOF's force splits over its equations by weight.
    EXPECT_NEAR(force.get_Value_At(0), 10.0 * 0.5 * 0.6, 1e-15);
    EXPECT_NEAR(force.get_Value_At(1), 10.0 * 0.5 * 0.8, 1e-15);
    EXPECT_EQ(force.get_Value_At(2), 0.0);
    // The pattern: unit direction times weight, no magnitude or factor.
    EXPECT_NEAR(pattern.get_Value_At(0), 0.6, 1e-15);
    EXPECT_NEAR(pattern.get_Value_At(1), 0.8, 1e-15);
    // The condition is a local object that the node outlives, so the DOF must let go of it before
    // the test ends.
    n->get_Dof(DISP_X)->deactivate_BCDirichlet();
}

// Asking a moment for its pattern leaves the vector at zero, whereas assembling a moment as a load
// ends the run. The second half hands three values to a load on two nodes: the mismatch is only
// warned about, the first two values are taken and the third is ignored.
TEST(NodeLoad, MomentPatternIsEmptyAndValuesAreReplaced) {
    int counter = 0;
    Node* a = numbered_Node(1, counter);
    Node* b = numbered_Node(2, counter);
    LoadCurveConst one(0, 1.0);
    NodeLoad moment(1, "MOMENT", {a}, {{1.0, 0.0, 0.0}}, {1.0}, &one);
    GlobalVectorC v(6);
    moment.ass_Your_Load_Pattern(&v);
    EXPECT_EQ(v.comp_Norm_Max(), 0.0);

    // Must exist before set_Values is called, or the warning would not be captured.
    olvex_test::LogCapture log;
    NodeLoad force(2, "FORCE", {a, b}, {{1, 0, 0}, {0, 1, 0}}, {1.0, 2.0}, &one);
    boost::numeric::ublas::vector<double> u(3);
    u(0) = 7.0;
    u(1) = 8.0;
    u(2) = 9.0;
    force.set_Values(u);
    EXPECT_EQ(log.messages("warning"),
              (std::vector<std::string>{"Warning in NodeLoad::set_Values:",
                                        "Vector '_values_vec' is not of correct size."}));
    EXPECT_EQ(force.get_Values_Vec(), (std::vector<double>{7.0, 8.0}));
    const auto copy = force.get_Values();
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy(1), 8.0);
}

namespace {
LoadCurveConst unit_Curve(0, 1.0);
Node* lone_Node() {
    int counter = 0;
    return numbered_Node(1, counter);
}
// Construction of a moment is accepted; it is the assembly in the last line that ends the run. The
// other helpers below already fail in the NodeLoad constructor.
void moment_Load_Into_Vector() {
    NodeLoad m(1, "MOMENT", {lone_Node()}, {{1.0, 0.0, 0.0}}, {1.0}, &unit_Curve);
    GlobalVectorC v(3);
    m.calc_And_Ass_Your_Load(&v);
}
// Only the first letter of the refused type appears in the message, hence the T in the expected
// text.
void unknown_Type() { NodeLoad t(1, "TORQUE", {lone_Node()}, {{1.0, 0.0, 0.0}}, {1.0}, &unit_Curve); }
// A zero vector has no direction to normalise, so it is refused at construction instead of giving
// a division by zero.
void zero_Direction() { NodeLoad z(4, "FORCE", {lone_Node()}, {{0.0, 0.0, 0.0}}, {1.0}, &unit_Curve); }
// Nodes, directions and values must match one to one; the message reports all three counts.
void missing_Value() { NodeLoad z(5, "FORCE", {lone_Node()}, {{1.0, 0.0, 0.0}}, {}, &unit_Curve); }
}  // namespace

TEST(NodeLoadDeathTest, RefusedInputs) {
    OLVEX_EXPECT_FATAL(moment_Load_Into_Vector(), "this is obsolete and must be adapted to dof_type!");
    OLVEX_EXPECT_FATAL(unknown_Type(), "Error in NodeLoad::NodeLoad:(.|\n)*Unknown node load type: T\\.");
    OLVEX_EXPECT_FATAL(zero_Direction(), "Node load 4: the direction at node 1 has length zero");
    OLVEX_EXPECT_FATAL(missing_Value(), "Node load 5 has 1 nodes, 1 directions and 0 values");
}
