// The pseudo load of nonlinear statics of an element whose forces span more
// nodes than its loads: a shell triangle that smooths its membrane strain
// with its edge neighbour (forces over its own and the neighbour's
// opposite node) and carries a dead load (over its own nodes).

#include "unit/fem_kernel/elements/shell8/Shell8State.h"

#include "fem_kernel/bound_con/ElementLoadGeneralDead.h"
#include "fem_kernel/elements/shell8/ElementShell8_smoothed.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/response_function/ElementPseudoLoad.h"

#include <gtest/gtest.h>

using namespace shell8_test;
using namespace shell8_state;

namespace {

// A design variable that moves one node along x.
class NodeAlongX : public Opt::OptDesVarBasis {
public:
    NodeAlongX(Node* node, std::vector<ElementBasis*> elements)
        : Opt::OptDesVarBasis(0), node(node), elements(std::move(elements)) {}
    void detect_Neig_Des_Var(const std::vector<Opt::OptDesVarBasis*>&) override {}
    void disturb_By(double amount) override {
        moved = amount;
        node->set_Coords(node->get_X() + amount, node->get_Y(), node->get_Z());
    }
    void undisturb() override {
        node->set_Coords(node->get_X() - moved, node->get_Y(), node->get_Z());
        moved = 0.0;
    }
    double comp_Discretization_Sensi_Weight_Fac() override { return 1.0; }
    void update_Design() override {}
    std::vector<ElementBasis*> get_Influenced_Elements() override { return elements; }
    void print_From_Global_Grad_Vec(GlobalVectorBasis&, int, OutputBasis*, int, const std::string&,
                                    const std::string&) override {}
    void print_Yourself(OutputBasis*, int, const std::string&, const std::string&) override {}

private:
    Node* node;
    std::vector<ElementBasis*> elements;
    double moved = 0.0;
};

}  // namespace

// Two triangles e = (0, 0), (1, 0), (0, 1) and n = (1, 0), (1, 1), (0, 1)
// (t 0.1, density 2) under a dead load of 1 along -z, undisplaced; the
// variable moves e's node (0, 0) along x. Undisplaced, the internal forces
// are zero at every design, so the pseudo load at load factor lambda is the
// load part alone: e's area (1 - s) / 2 puts -rho t A / 3 on each of its
// nodes along z, whose derivative is rho t / 6 (exact for a forward
// difference: A is linear in s). The pseudo load spans e's forces (its own
// nodes and n's opposite node (1, 1)); the load part fills its own nodes'
// entries and leaves the support node's zero.
TEST(ElementPseudoLoad, NonlinearPseudoLoadOfAnElementWhoseForcesSpanSupportNodes) {
    Options o;
    o.rho = 2.0;
    o.t = 0.1;
    Model m(o);
    m.node(0, 0);
    m.node(1, 0);
    m.node(0, 1);
    m.node(1, 1);
    ElementShell8* e = m.element({m.nodes[0], m.nodes[1], m.nodes[2]});
    m.element({m.nodes[1], m.nodes[3], m.nodes[2]});
    s8_set_triangle_neighbours(std::vector<ElementBasis*>(m.elements.begin(), m.elements.end()));
    ASSERT_EQ(e->get_Nmb_Assembly_Nodes(), 4u);
    set_Node_States(m.nodes, Vector(24, 0.0));
    ElementLoadGeneralDead dead(1, nullptr, {m.elements[0], m.elements[1]}, {0.0, 0.0, -1.0}, 1.0);
    dead.activate_Yourself(1.0);
    NodeAlongX variable(m.nodes[0], {m.elements[0], m.elements[1]});
    for (double lambda : {1.0, 0.5}) {
        Opt::PseudoLoad load_change;
        const Opt::PseudoLoad p = Opt::nonlinear_Pseudo_Load(&variable, e, 1e-6, lambda, &load_change);
        ASSERT_EQ(p.size(), 24u);
        ASSERT_EQ(load_change.size(), 24u);
        for (size_t j = 0; j < 24; ++j) {
            const double expected = j < 18 && j % 6 == 2 ? lambda * o.rho * o.t / 6.0 : 0.0;
            EXPECT_NEAR(load_change(j), expected, 1e-8) << "lambda " << lambda << ", DOF " << j;
            EXPECT_NEAR(p(j), expected, 1e-8) << "lambda " << lambda << ", DOF " << j;
        }
    }
    dead.deactivate_Yourself();
}
