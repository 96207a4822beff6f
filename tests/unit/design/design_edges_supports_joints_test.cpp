// Edge and node access of meshed design elements, design supports and
// design joints, on small meshes whose node numbers are known by hand.

#include "unit/design/DesignFixture.h"

#include "design/DesignJoint.h"
#include "design/DesignSupport.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"
#include "math/NURBS_Toolbox/Nurbs2D.h"

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

std::vector<int> ids(const std::vector<Node*>& nodes) {
    std::vector<int> out;
    for (const Node* n : nodes) out.push_back(n->get_ID());
    return out;
}

class DesignAccessTest : public DesignTest {
protected:
    // A Quad1 element on the bilinear patch [x0, x1] x [y0, y1], split ru x
    // rv; meshed with node IDs from *counter on.
    DesignElement2D* meshed(int id, double x0, double y0, double x1, double y1, int ru, int rv, int* counter) {
        patches.emplace_back(bilinear(x0, y0, x1, y1));
        DesignElement2D* e = element(id, quad, patches.back().get());
        e->set_refine_par({0, 0, ru, rv}, {{}, {}});
        e->mesh_Yourself(counter);
        return e;
    }
    // A new registry with a new part, material and properties (meshes
    // number their nodes from 1 again).
    void fresh_Registry() {
        delete registry;
        SetUp();
    }
    // The node IDs and DOF types of the conditions of a registered block.
    std::vector<std::pair<int, std::vector<int>>> conditions(int block_id) {
        std::vector<std::pair<int, std::vector<int>>> out;
        for (BcDirichletBasis* c : registry->get_BcDirichletBlock_Of_Id(block_id, true)->get_Conditions()) {
            BcDirichletSpcZero* zero = dynamic_cast<BcDirichletSpcZero*>(c);
            EXPECT_NE(zero, nullptr);
            if (zero) out.push_back({zero->get_Node()->get_ID(), zero->get_Dof_Types()});
        }
        return out;
    }
};

// grid[i][j] of a 4 x 3 grid (u index i) has the ID 1 + 4 j + i.
int id43(int i, int j) { return 1 + 4 * j + i; }

}  // namespace

TEST_F(DesignAccessTest, EdgesOfA4By3Grid) {
    int counter = 0;
    DesignElement2D* e = meshed(1, 0, 0, 3, 2, 3, 2, &counter);
    std::vector<Node*> nodes;
    std::vector<double> w = e->get_Edge(nodes, 3, -1, -1);  // the row before the last
    EXPECT_EQ(ids(nodes), (std::vector<int>{id43(2, 0), id43(2, 1), id43(2, 2)}));
    EXPECT_EQ(w, (std::vector<double>{1, 1, 1}));
    e->get_Edge(nodes, -1, 2, -1);  // the last column
    EXPECT_EQ(ids(nodes), (std::vector<int>{id43(0, 2), id43(1, 2), id43(2, 2), id43(3, 2)}));
    e->get_Edge(nodes, 1, -1, -1);
    EXPECT_EQ(ids(nodes), (std::vector<int>{id43(1, 0), id43(1, 1), id43(1, 2)}));
    // An index beyond the codes gives nothing.
    w = e->get_Edge(nodes, 4, -1, -1);
    EXPECT_TRUE(nodes.empty());
    EXPECT_TRUE(w.empty());

    // The last row replaced in reverse order.
    Node a(101, 0, 0, 0), b(102, 0, 0, 0), c(103, 0, 0, 0);
    e->set_Edge({&a, &b, &c}, false, 1, -1, -1);
    e->get_Edge(nodes, 2, -1, -1);
    EXPECT_EQ(ids(nodes), (std::vector<int>{103, 102, 101}));
    // Any other index changes nothing.
    e->set_Edge({&a, &b, &c}, true, 2, -1, -1);
    e->get_Edge(nodes, 2, -1, -1);
    EXPECT_EQ(ids(nodes), (std::vector<int>{103, 102, 101}));
}

TEST_F(DesignAccessTest, NodesOfCornersEdgesAndTheWholeElement) {
    int counter = 0;
    DesignElement2D* e = meshed(1, 0, 0, 3, 2, 3, 2, &counter);
    // The last column in row order; with the flag each with its neighbour
    // in the column before.
    EXPECT_EQ(ids(e->get_Nodes({{0, 1}, {1, 1}}, false)),
              (std::vector<int>{id43(0, 2), id43(1, 2), id43(2, 2), id43(3, 2)}));
    EXPECT_EQ(ids(e->get_Nodes({{0, 1}, {1, 1}}, true)),
              (std::vector<int>{id43(0, 2), id43(0, 1), id43(1, 2), id43(1, 1), id43(2, 2), id43(2, 1), id43(3, 2),
                                id43(3, 1)}));
    // A corner: alone, or clamped with its neighbours in the adjacent row
    // and the adjacent column.
    EXPECT_EQ(ids(e->get_Nodes({{1, 1}, {0, 0}}, false)), (std::vector<int>{id43(3, 0)}));
    EXPECT_EQ(ids(e->get_Nodes({{1, 1}, {0, 0}}, true)), (std::vector<int>{id43(3, 0), id43(2, 0), id43(3, 1)}));
    EXPECT_EQ(ids(e->get_Nodes({{0, 0}, {1, 1}}, true)), (std::vector<int>{id43(0, 2), id43(1, 2), id43(0, 1)}));
    // The whole element, column by column.
    std::vector<int> all;
    for (int k = 1; k <= 12; ++k) all.push_back(k);
    EXPECT_EQ(ids(e->get_Nodes({{0, 1}, {0, 1}, {0, 1}}, true)), all);
}

TEST_F(DesignAccessTest, SupportsBecomeZeroDirichletBlocks) {
    int counter = 0;
    DesignElement2D* e = meshed(1, 0, 0, 3, 2, 3, 2, &counter);
    e->set_FE_Nodes(registry);
    const std::vector<int> xyz = {0, 1, 2};

    DesignSupport edge(1, e, {{0, 0}, {0, 1}, {0, 1}}, {2}, false);
    edge.apply_Support(registry);
    EXPECT_EQ(conditions(1), (std::vector<std::pair<int, std::vector<int>>>{
                                 {id43(0, 0), {2}}, {id43(0, 1), {2}}, {id43(0, 2), {2}}}));

    // Clamped: the edge and the row next to it, on all three displacements
    // whatever was given.
    DesignSupport clamped(2, e, {{0, 0}, {0, 1}, {0, 1}}, {2}, true);
    clamped.apply_Support(registry);
    EXPECT_EQ(conditions(2), (std::vector<std::pair<int, std::vector<int>>>{{id43(0, 0), xyz},
                                                                            {id43(1, 0), xyz},
                                                                            {id43(0, 1), xyz},
                                                                            {id43(1, 1), xyz},
                                                                            {id43(0, 2), xyz},
                                                                            {id43(1, 2), xyz}}));

    DesignSupport whole(3, e, {{0, 1}, {0, 1}, {0, 1}}, {0}, false);
    whole.apply_Support(registry);
    const auto all = conditions(3);
    ASSERT_EQ(all.size(), 12u);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(all[static_cast<std::size_t>(k)].first, k + 1);

    DesignSupport corner(4, e, {{1, 1}, {1, 1}, {0, 1}}, {}, true);
    corner.apply_Support(registry);
    EXPECT_EQ(conditions(4), (std::vector<std::pair<int, std::vector<int>>>{
                                 {id43(3, 2), xyz}, {id43(2, 2), xyz}, {id43(3, 1), xyz}}));
}

TEST_F(DesignAccessTest, JoinedPlatesShareTheirEdgeInEveryOrientation) {
    // Three ways for two 3 x 3 grids to meet at x = 1.
    struct Case {
        const char* name;
        Nurbs2D* first;
        Nurbs2D* second;
    };
    const std::vector<Case> cases = {
        {"last row on first row", bilinear(0, 0, 1, 1), bilinear(1, 0, 2, 1)},
        {"last row on a reversed first row", bilinear(0, 0, 1, 1), bilinear(1, 1, 2, 0)},
        // Second patch: u along y, v along x, its last column at x = 1.
        {"first row on last column", bilinear(1, 0, 2, 1),
         nurbs_test::make_Patch(0, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1},
                                {{{0, 0, 0, 1}, {1, 0, 0, 1}}, {{0, 1, 0, 1}, {1, 1, 0, 1}}})},
    };
    for (const Case& c : cases) {
        fresh_Registry();
        patches.emplace_back(c.first);
        patches.emplace_back(c.second);
        DesignElement2D* a = element(1, quad, c.first);
        DesignElement2D* b = element(2, quad, c.second);
        a->set_refine_par({0, 0, 2, 2}, {{}, {}});
        b->set_refine_par({0, 0, 2, 2}, {{}, {}});
        DesignControl design;
        design.add_Design_Element(a);
        design.add_Design_Element(b);
        DesignJoint joint(1, {a, b}, -1.0);
        design.add_Design_Joint(&joint);
        design.create_FE_Model(registry);
        EXPECT_EQ(registry->nodes().size(), 15u) << c.name;
        EXPECT_EQ(registry->elements().size(), 8u) << c.name;
        // Every node of the second grid at x = 1 is a node of the first.
        std::set<const Node*> first_nodes;
        for (const auto& row : a->get_MeshNodes()) first_nodes.insert(row.begin(), row.end());
        int shared = 0;
        for (const auto& row : b->get_MeshNodes())
            for (const Node* n : row) {
                if (std::fabs(n->get_X() - 1.0) < 1e-14) {
                    EXPECT_TRUE(first_nodes.count(n)) << c.name;
                }
                shared += static_cast<int>(first_nodes.count(n));
                EXPECT_EQ(registry->get_Node_Of_Id(n->get_ID(), true), n) << c.name;
            }
        EXPECT_EQ(shared, 3) << c.name;
    }
}

TEST_F(DesignAccessTest, EdgesJoinedTwiceAndThreePatchesOnOneEdgeKeepHeldNodes) {
    // An edge joined twice; a third patch standing up from the same edge,
    // joined after it to the second, then the second to it.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> joints;
        bool third;
        std::size_t nodes;
    };
    const std::vector<Case> cases = {
        {"joined twice", {{1, 2}, {1, 2}}, false, 15},
        {"third patch taking the edge", {{1, 2}, {2, 3}}, true, 21},
        {"third patch giving the edge", {{1, 2}, {3, 2}}, true, 24},
    };
    for (const Case& c : cases) {
        fresh_Registry();
        patches.emplace_back(bilinear(0, 0, 1, 1));
        patches.emplace_back(bilinear(1, 0, 2, 1));
        patches.emplace_back(nurbs_test::make_Patch(0, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1},
                                                    {{{1, 0, 0, 1}, {1, 1, 0, 1}}, {{1, 0, 1, 1}, {1, 1, 1, 1}}}));
        std::vector<DesignElement2D*> e;
        DesignControl design;
        for (int k = 0; k < (c.third ? 3 : 2); ++k) {
            e.push_back(element(k + 1, quad, patches[patches.size() - 3 + static_cast<std::size_t>(k)].get()));
            e.back()->set_refine_par({0, 0, 2, 2}, {{}, {}});
            design.add_Design_Element(e.back());
        }
        std::vector<std::unique_ptr<DesignJoint>> joints;
        for (std::size_t j = 0; j < c.joints.size(); ++j) {
            joints.emplace_back(new DesignJoint(static_cast<int>(j) + 1,
                                                {e[static_cast<std::size_t>(c.joints[j].first - 1)],
                                                 e[static_cast<std::size_t>(c.joints[j].second - 1)]},
                                                -1.0));
            design.add_Design_Joint(joints.back().get());
        }
        design.create_FE_Model(registry);
        EXPECT_EQ(registry->nodes().size(), c.nodes) << c.name;
        // Every grid node is registered under its ID (none was freed while held).
        for (DesignElement2D* d : e)
            for (const auto& row : d->get_MeshNodes())
                for (const Node* n : row) EXPECT_EQ(registry->get_Node_Of_Id(n->get_ID(), false), n) << c.name;
    }
}

TEST_F(DesignAccessTest, JointOfLargeCoordinatesInReverseAfterKnotInsertion) {
    // Isogeometric patches near 1000, the second with v reversed, both with
    // inserted knots: their edge control points differ by rounding.
    patches.emplace_back(bilinear(1000.1, 1000.3, 1001.1, 1001.37));
    patches.emplace_back(bilinear(1001.1, 1001.37, 1002.3, 1000.3));
    DesignElement2D* a = element(1, shell, patches[0].get());
    DesignElement2D* b = element(2, shell, patches[1].get());
    a->set_refine_par({1, 1, 1, 1}, {{}, {0.1, 0.37, 0.71}});
    b->set_refine_par({1, 1, 1, 1}, {{}, {0.29, 0.63, 0.9}});
    int counter = 0;
    a->mesh_Yourself(&counter);
    b->mesh_Yourself(&counter);
    std::vector<Node*> edge_a, edge_b;
    a->get_Edge(edge_a, 2, -1, -1);
    b->get_Edge(edge_b, 0, -1, -1);
    ASSERT_EQ(edge_a.size(), edge_b.size());
    double largest = 0.0;
    for (std::size_t m = 0; m < edge_a.size(); ++m)
        for (int k = 0; k < 3; ++k) {
            const Node* p = edge_a[m];
            const Node* q = edge_b[edge_b.size() - 1 - m];
            const double d[3] = {p->get_X() - q->get_X(), p->get_Y() - q->get_Y(), p->get_Z() - q->get_Z()};
            largest = std::max(largest, std::fabs(d[k]));
        }
    EXPECT_GT(largest, 1e-15);  // beyond an absolute tolerance of 1e-15
    EXPECT_LT(largest, 1e-10);

    DesignControl design;
    DesignJoint joint(1, {a, b}, -1.0);
    joint.set_Joint(registry, &design);
    design.free_Released_Nodes();
    a->set_FE_Nodes(registry);
    b->set_FE_Nodes(registry);
    const std::size_t rows = a->get_MeshNodes().size(), columns = a->get_MeshNodes()[0].size();
    EXPECT_EQ(registry->nodes().size(), 2 * rows * columns - columns);
}

TEST_F(DesignAccessTest, EdgeComparisonToleranceIsRelative) {
    Node a(1, 1000.0, 0.0, 0.0), b(2, 1000.0 + 5e-11, 0.0, 0.0), c(3, 1.0, 0.0, 0.0), d(4, 1.0 + 1e-12, 0.0, 0.0);
    bool same = false;
    EXPECT_TRUE(DesignJoint::compare_Edges({&a}, {&b}, same));
    EXPECT_FALSE(DesignJoint::compare_Edges({&c}, {&d}, same));
    Node e(5, 1.0, 2.0, 0.0);
    EXPECT_TRUE(DesignJoint::compare_Edges({&c, &e}, {&e, &c}, same));
    EXPECT_FALSE(same);
    EXPECT_TRUE(DesignJoint::compare_Edges({}, {}, same));
    EXPECT_TRUE(same);
    EXPECT_FALSE(DesignJoint::compare_Edges({&c}, {&c, &e}, same));
}

TEST_F(DesignAccessTest, BendingStripAlongAnEdgeOfFourNodes) {
    patches.emplace_back(bilinear(0, 0, 1, 1));
    patches.emplace_back(bilinear(1, 0, 2, 1));
    DesignElement2D* a = element(1, shell, patches[0].get());
    DesignElement2D* b = element(2, shell, patches[1].get());
    a->set_refine_par({0, 0, 2, 3}, {{}, {}});
    b->set_refine_par({0, 0, 2, 3}, {{}, {}});
    int counter = 0;
    a->mesh_Yourself(&counter);
    b->mesh_Yourself(&counter);
    DesignControl design;
    design.add_Design_Element(a);
    design.add_Design_Element(b);
    const int highest = DesignElementBasis::max_Id;
    DesignJoint joint(1, {a, b}, 0.5);
    joint.set_Joint(registry, &design);

    ASSERT_EQ(design.get_Nmb_Design_Elements(), 3);
    DesignElement2D* strip = dynamic_cast<DesignElement2D*>(design.get_Design_Elements()[2]);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->get_ID(), highest + 1);
    EXPECT_EQ(registry->get_DesignElement_Of_Id(highest + 1, true), strip);
    EXPECT_EQ(strip->get_Strip_Parameter(), 0.5);
    const Nurbs2D* patch = strip->get_Nurbs_Patch2D();
    EXPECT_EQ((patch->get_N_Ctrl() + 1) * (patch->get_M_Ctrl() + 1), 12);
    EXPECT_EQ(patch->get_P_Deg(), 2);
    EXPECT_EQ(patch->get_Q_Deg(), 1);
    const NurbsVector V = patch->get_Knot_Vector_V();
    const std::vector<double> expected_V = {0, 0, 1.0 / 3.0, 2.0 / 3.0, 1, 1};
    ASSERT_EQ(V.size(), expected_V.size());
    for (std::size_t k = 0; k < V.size(); ++k) EXPECT_DOUBLE_EQ(V(k), expected_V[k]);
    EXPECT_EQ(strip->get_Knot_Spans().size(), 3u);
    // Its rows: the row next to the edge in the first element (x = 0.5), the
    // edge (x = 1), the row next to it in the second element (x = 1.5).
    const auto grid = strip->get_MeshNodes();
    ASSERT_EQ(grid.size(), 3u);
    for (int r = 0; r < 3; ++r)
        for (const Node* n : grid[static_cast<std::size_t>(r)]) EXPECT_NEAR(n->get_X(), 0.5 + 0.5 * r, 1e-14);
    std::vector<Node*> edge;
    a->get_Edge(edge, 2, -1, -1);
    EXPECT_EQ(grid[1], edge);
}

TEST_F(DesignAccessTest, WithoutDesignElementsJointsSupportsAndLoadsAreNotApplied) {
    // Their elements are not in the design control: nothing is meshed,
    // joined, held or loaded.
    int counter = 0;
    DesignElement2D* e = meshed(1, 0, 0, 1, 1, 1, 1, &counter);
    DesignControl design;
    DesignJoint joint(1, {e, e}, -1.0);
    DesignSupport support(2, e, {{0, 0}, {0, 1}, {0, 1}}, {0}, false);
    design.add_Design_Joint(&joint);
    design.add_Design_Support(&support);
    design.create_FE_Model(registry);
    EXPECT_TRUE(registry->nodes().empty());
    EXPECT_EQ(registry->get_BcDirichletBlock_Of_Id(2, false), nullptr);
    EXPECT_EQ(design.get_Nmb_Design_Joints(), 1);
    EXPECT_EQ(design.get_Nmb_Design_Supports(), 1);
}
