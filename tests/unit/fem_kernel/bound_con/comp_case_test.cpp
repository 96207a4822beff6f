// Load cases: activation order, factors, time, assembly of node and element
// loads, load patterns and the Dirichlet block list.

#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/bound_con/ElementLoadBasis.h"
#include "fem_kernel/bound_con/LoadCurveConst.h"
#include "fem_kernel/bound_con/LoadCurveDiscrete.h"
#include "fem_kernel/bound_con/NodeLoad.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how a load case drives its node loads, element loads and Dirichlet blocks, by assembling
// into small global vectors and reading entries, and by looking at which condition each DOF holds.
// Recording element loads append to this shared list, so a test that compares it must clear it
// first. Nodes are numbered before a load case is built, which places the x DOF at vector entry 0,
// where both kinds of load add their values. Replacement warnings and the fatal check on factor
// counts are compared by their text.
std::vector<std::string> events;

// An element load that records what the load case does with it and adds
// factor * 100 at entry 0 when assembled.
class RecordingElementLoad : public ElementLoadBasis {
public:
    explicit RecordingElementLoad(int id) : ElementLoadBasis(id, nullptr) {}
    void activate_Yourself(double factor) override {
        activation_factor = factor;
        active = true;
        events.push_back("element load " + std::to_string(ID) + " on");
    }
    void deactivate_Yourself() override {
        active = false;
        events.push_back("element load " + std::to_string(ID) + " off");
    }
    void calc_And_Ass_Your_Load(GlobalVectorBasis& v) override {
        events.push_back("element load " + std::to_string(ID) + " added");
        // Time plays no part here, so factors 0.5 and 0.25 give 50 and 25 at any time. The flag
        // keeps a deactivated load from adding, since the stored factor is not reset.
        if (active) v.add_Value_At(0, 100.0 * activation_factor);
    }
    int get_Load_Type() override { return 1; }
    bool active = false;
};

// Numbering goes on from the caller's counter. Starting at 0, DISP_X gets equation 1, which is
// entry 0 of a global vector.
Node* free_Node(int id, int& counter) {
    Node* n = new Node(id, 0, 0, 0);
    n->add_Dofs({DISP_X, DISP_Y, DISP_Z});
    n->set_Equation_Nr(counter);
    return n;
}

// Has static lifetime because node loads are handed its address by default.
LoadCurveConst unit_Curve(0, 1.0);

// The direction is a unit vector and the magnitude is separate, so a test can tell a load's
// pattern from its size.
NodeLoad* x_Load(int id, Node* n, double magnitude, LoadCurveBasis* curve = &unit_Curve) {
    return new NodeLoad(id, "FORCE", {n}, {{1.0, 0.0, 0.0}}, {magnitude}, curve);
}

}  // namespace

TEST(CompCase, NodeLoadFactorsAddUpAndDeactivationRemovesThem) {
    int counter = 0;
    Node* n = free_Node(1, counter);
    CompCase lc(1, {}, {}, {x_Load(1, n, 1.0), x_Load(2, n, 1.0)}, {2.0, 3.0}, {});
    GlobalVectorC v(3);
    lc.activate_Yourself();
    lc.calc_And_Ass_Loads(&v);
    // Each load has magnitude 1, so the sum is 1 * 2 + 1 * 3 = 5.
    EXPECT_DOUBLE_EQ(v.get_Value_At(0), 5.0);
    lc.deactivate_Loads();
    lc.calc_And_Ass_Loads(&v);  // added to, not cleared: still 5
    EXPECT_DOUBLE_EQ(v.get_Value_At(0), 5.0);
    // Deactivation works by zeroing the factor: the load stays in the list but contributes
    // nothing.
    EXPECT_EQ(lc.get_Node_Loads()[0]->get_Factor(), 0.0);
}

TEST(CompCase, OrderOfActivationTimeAndAssembly) {
    events.clear();
    int counter = 0;
    Node* n = free_Node(1, counter);
    // The condition holds DISP_Y of the node: activation attaches it first.
    BcDirichletBlock block(5, {new BcDirichletSpcZero(n, {DISP_Y})});
    // Rises from 0 at time 0 to 10 at time 1, so time 0.5 gives 5.
    LoadCurveDiscrete ramp(2, {0.0, 1.0}, {0.0, 10.0});
    RecordingElementLoad* e1 = new RecordingElementLoad(1);
    RecordingElementLoad* e2 = new RecordingElementLoad(2);
    CompCase lc(1, {e1, e2}, {0.5, 0.25}, {x_Load(1, n, 2.0, &ramp)}, {3.0}, {&block});
    lc.activate_Yourself();
    EXPECT_NE(n->get_Dof(DISP_Y)->get_BCDirichlet(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"element load 1 on", "element load 2 on"}));
    EXPECT_EQ(e1->get_Activation_Factor(), 0.5);
    EXPECT_EQ(e2->get_Activation_Factor(), 0.25);

    lc.set_Time(0.5);
    EXPECT_EQ(e1->get_Time(), 0.5);
    EXPECT_EQ(lc.get_Node_Loads()[0]->get_Time(), 0.5);
    GlobalVectorC v(3);
    // Drops the activation records so that the next comparison sees assembly alone.
    events.clear();
    lc.calc_And_Ass_Loads(&v);
    // node load 2 * 3 * ramp(0.5) = 30, element loads 50 + 25
    EXPECT_DOUBLE_EQ(v.get_Value_At(0), 30.0 + 75.0);
    EXPECT_EQ(events, (std::vector<std::string>{"element load 1 added", "element load 2 added"}));

    lc.set_Time(1.0);
    // Assembly adds to its target, so a fresh vector is needed to see the values of the new time
    // alone: 2 * 3 * 10 = 60 from the node load, while the element loads stay at 75.
    GlobalVectorC w(3);
    lc.calc_And_Ass_Loads(&w);
    EXPECT_DOUBLE_EQ(w.get_Value_At(0), 60.0 + 75.0);

    events.clear();
    // Unlike deactivate_Loads, this also detaches the Dirichlet condition from the DOF.
    lc.deactivate_Yourself();
    EXPECT_EQ(n->get_Dof(DISP_Y)->get_BCDirichlet(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"element load 1 off", "element load 2 off"}));
}

TEST(CompCase, PatternsLeaveOutPlaceholderMagnitudes) {
    int counter = 0;
    Node* n = free_Node(1, counter);  // equations 1, 2, 3
    const struct {
        double magnitude;
        // The cutoff lies between 1e-6, which is still left out, and 0.001. The negative case
        // shows that size decides, not sign.
        bool included;
    } cases[] = {{0.0, false}, {1e-6, false}, {1e-7, false}, {0.001, true}, {-4.0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.magnitude);
        CompCase lc(1, {}, {}, {x_Load(1, n, c.magnitude)}, {7.0}, {});
        GlobalVectorC v(3);
        // The load case is not activated here; patterns do not depend on it. Magnitude -4 still
        // gives +1, the plain direction.
        lc.ass_Node_Load_Patterns(&v);
        EXPECT_EQ(v.get_Value_At(0), c.included ? 1.0 : 0.0);  // unit direction, no magnitude or factor
    }
    // A load without nodes must pass through and leave the vector at zero.
    CompCase empty(2, {}, {}, {new NodeLoad(3, "FORCE", {}, {}, {}, &unit_Curve)}, {1.0}, {});
    GlobalVectorC v(3);
    empty.ass_Node_Load_Patterns(&v);
    EXPECT_EQ(v.comp_Norm_Max(), 0.0);
}

TEST(CompCase, RemovingABlockDeactivatesItAndErasesTheLastOccurrence) {
    int counter = 0;
    Node* n = free_Node(1, counter);
    BcDirichletBlock a(1, {new BcDirichletSpcZero(n, {DISP_X})});
    BcDirichletBlock b(2, {new BcDirichletSpcZero(n, {DISP_Z})});
    CompCase lc(1, {}, {}, {}, {}, {&a, &b});
    // The list is now a, b, a. Erasing the first a would leave b, a, so the order checked below
    // shows which one went.
    lc.add_BcDirichletBlock(&a);
    lc.activate_BCDirichlet();
    lc.remove_BcDirichletBlock(&a);
    EXPECT_EQ(lc.get_BcDirichletBlocks(), (std::vector<BcDirichletBlock*>{&a, &b}));
    // Block a is still listed once, yet its condition is off: removal deactivates the block
    // whatever entries remain.
    EXPECT_EQ(n->get_Dof(DISP_X)->get_BCDirichlet(), nullptr);
    EXPECT_NE(n->get_Dof(DISP_Z)->get_BCDirichlet(), nullptr);

    BcDirichletBlock c(3, {new BcDirichletSpcZero(n, {DISP_Y})});
    // Activated directly, not through the load case, so that its removal has a condition to
    // detach.
    c.activate_Yourself();
    lc.remove_BcDirichletBlock(&c);  // not listed: deactivated, list unchanged
    EXPECT_EQ(n->get_Dof(DISP_Y)->get_BCDirichlet(), nullptr);
    EXPECT_EQ(lc.get_BcDirichletBlocks().size(), 2u);
}

// Two blocks of one load case on one DOF: the later replaces the earlier,
// and the warning names the node, the DOF, both blocks and the load case;
// a condition made by no block says so, and outside the load case's
// activation no load case is named.
TEST(CompCase, AReplacedConditionNamesNodeDofBlocksAndLoadCase) {
    // Must exist before the first activation, so that it catches the warnings.
    olvex_test::LogCapture log;
    int counter = 0;
    Node* n = free_Node(6, counter);
    BcDirichletBlock first(1, {new BcDirichletSpcZero(n, {DISP_X, DISP_Y})});
    BcDirichletBlock second(2, {new BcDirichletSpcZero(n, {DISP_Y})});
    CompCase lc(4, {}, {}, {}, {}, {&first, &second});
    lc.activate_BCDirichlet();
    // Belongs to no block, so the warning can only name it by the maker text set next.
    BcDirichletSpcZero own(n, {DISP_X});
    own.set_Maker("the mesh regularization");
    own.activate_Yourself();
    const std::vector<std::string> overwritten{"Warning in Dof::activate_BCDirichlet:",
                                               "DOF has already an activated Dirichlet BC.",
                                               "Old Dirichlet BC will be overwritten."};
    // Warnings are expected in activation order: DISP_Y when the second block replaces the first,
    // then DISP_X when the single condition does.
    std::vector<std::string> expected = overwritten;
    expected.push_back("Node 6, DISP_Y: BC-DIRICHLET 2 replaces BC-DIRICHLET 1 in LD-COM 4.");
    expected.insert(expected.end(), overwritten.begin(), overwritten.end());
    expected.push_back(
        "Node 6, DISP_X: a condition of the mesh regularization (made by no input block) replaces BC-DIRICHLET 1.");
    EXPECT_EQ(log.messages("warning"), expected);
    EXPECT_EQ(n->get_Dof(DISP_X)->get_BCDirichlet(), &own);
    EXPECT_EQ(n->get_Dof(DISP_Y)->get_BCDirichlet(), second.get_Conditions().front());
    // The DOFs point to these local conditions, so they are detached while the conditions still
    // exist.
    own.deactivate_Yourself();
    lc.deactivate_BCDirichlet();
}

namespace {
// Kept in a function because commas inside braces would split the argument of the macro that calls
// it.
void case_With_Missing_Factor() {
    int counter = 0;
    Node* n = free_Node(1, counter);
    // Two node loads but one factor: construction alone must fail, as nothing is activated.
    CompCase lc(9, {}, {}, {x_Load(1, n, 1.0), x_Load(2, n, 1.0)}, {1.0}, {});
}
}  // namespace

TEST(CompCaseDeathTest, EveryLoadNeedsAFactor) {
    OLVEX_EXPECT_FATAL(case_With_Missing_Factor(), "Load case 9: 0 element loads with 0 factors, 2 node loads with 1 factors");
}
