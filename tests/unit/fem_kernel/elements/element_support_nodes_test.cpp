// An element whose matrices couple a node it does not hold: a bar element
// of nodes 1 and 2 whose stiffness spans node 3 as well (its support node),
// as three bars 1-2, 2-3 and 1-3 would. The dry run, the assembly, the sums
// over held columns, the held-at-zero test, the element-by-element product
// and the nodal balance take the support node's equations; a mass or load of
// the own nodes' size reaches the own nodes only.

#include "control/Part.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"
#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "support/LogCapture.h"
#include "unit/fem_kernel/elements/ElementsFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace elements_test;
using Matrix = ElementBasis::Matrix;
using Vector = ElementBasis::Vector;

namespace {

const std::array<std::array<double, 3>, 3> kPlaces = {{{0.0, 0.0, 0.0}, {2.0, 0.0, 0.0}, {0.5, 1.5, 0.4}}};

// The stiffness of bars of axial stiffness k_ab between each pair of the
// three nodes: k (n n^T) on the diagonal blocks, -k (n n^T) off them, n the
// bar's unit direction. It takes no force from a rigid motion.
Matrix three_Bar_Stiffness() {
    Matrix K = boost::numeric::ublas::zero_matrix<double>(9, 9);
    const int bars[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    const double k[3] = {3.0, 5.0, 7.0};
    for (int b = 0; b < 3; ++b) {
        const int p = bars[b][0], q = bars[b][1];
        double n[3], length = 0.0;
        for (int d = 0; d < 3; ++d) {
            n[d] = kPlaces[q][d] - kPlaces[p][d];
            length += n[d] * n[d];
        }
        length = std::sqrt(length);
        for (double& c : n) c /= length;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const double v = k[b] * n[i] * n[j];
                K(3 * p + i, 3 * p + j) += v;
                K(3 * q + i, 3 * q + j) += v;
                K(3 * p + i, 3 * q + j) -= v;
                K(3 * q + i, 3 * p + j) -= v;
            }
    }
    return K;
}

// Nodes 1 and 2 held by the element, node 3 its support node; each node has
// x, y, z. `held3` of node 3 is held at zero, node 3's x coupled to
// equations 1 and 4 with weights 0.5 and -2 where `coupled3`.
struct SupportedBar {
    Node a{1, kPlaces[0][0], kPlaces[0][1], kPlaces[0][2]};
    Node b{2, kPlaces[1][0], kPlaces[1][1], kPlaces[1][2]};
    Node c{3, kPlaces[2][0], kPlaces[2][1], kPlaces[2][2]};
    Part part{1, "p"};
    LoadedElement element{1, &part, {&a, &b}};
    std::unique_ptr<BcDirichletSpcZero> held;
    std::unique_ptr<WeightedCoupling> coupling;
    int equations = 0;

    SupportedBar(const std::vector<int>& held3, bool coupled3) {
        c.add_Dofs({DISP_X, DISP_Y, DISP_Z});
        element.set_Support_Nodes({&c});
        element.stiffness = three_Bar_Stiffness();
        if (!held3.empty()) {
            held = std::make_unique<BcDirichletSpcZero>(&c, held3);
            held->activate_Yourself();
        }
        if (coupled3) {
            coupling =
                std::make_unique<WeightedCoupling>(&c, DISP_X, std::vector<int>{1, 4}, std::vector<double>{0.5, -2.0});
            coupling->activate_Yourself();
        }
        for (Node* node : {&a, &b, &c}) node->set_Equation_Nr(equations);
    }
    ~SupportedBar() {
        if (held) held->deactivate_Yourself();
        if (coupling) coupling->deactivate_Yourself();
        for (Node* node : {&a, &b, &c}) node->delete_Dofs();
    }
};

// One way node 3 stands, with the map T from the equations to the nine
// element DOFs written out by hand: entries (element DOF, equation, weight).
struct Case {
    const char* name;
    std::vector<int> held3;
    bool coupled3;
    int equations;
    std::vector<std::array<double, 3>> T;
};

std::vector<Case> cases() {
    std::vector<std::array<double, 3>> own;  // nodes 1 and 2: equations 1 to 6
    for (int i = 0; i < 6; ++i) own.push_back({double(i), double(i + 1), 1.0});
    std::vector<Case> out;
    out.push_back({"support node free", {}, false, 9, own});
    out.back().T.insert(out.back().T.end(), {{6, 7, 1.0}, {7, 8, 1.0}, {8, 9, 1.0}});
    out.push_back({"support node held in y", {DISP_Y}, false, 8, own});
    out.back().T.insert(out.back().T.end(), {{6, 7, 1.0}, {8, 8, 1.0}});
    out.push_back({"support node held all round", {DISP_X, DISP_Y, DISP_Z}, false, 6, own});
    out.push_back({"support node's x coupled to equations 1 and 4", {}, true, 8, own});
    out.back().T.insert(out.back().T.end(), {{6, 1, 0.5}, {6, 4, -2.0}, {7, 7, 1.0}, {8, 8, 1.0}});
    return out;
}

// The recording matrix with a size, so that it keeps the held sums.
struct SizedRecorder : RecordingMatrix {
    explicit SizedRecorder(int n) {
        nRows = n;
        nCols = n;
    }
};

Matrix t_Matrix(const Case& c) {
    Matrix T = boost::numeric::ublas::zero_matrix<double>(9, static_cast<size_t>(c.equations));
    for (const auto& e : c.T) T(static_cast<size_t>(e[0]), static_cast<size_t>(e[1]) - 1) += e[2];
    return T;
}

}  // namespace

TEST(ElementSupportNodes, AssemblyTakesTheSupportNodesEquations) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        SupportedBar m(c.held3, c.coupled3);
        ASSERT_EQ(m.equations, c.equations);
        const Matrix T = t_Matrix(c);
        const Matrix K = boost::numeric::ublas::prod(boost::numeric::ublas::trans(T),
                                                     Matrix(boost::numeric::ublas::prod(m.element.stiffness, T)));

        // The dry run registers what the assembly adds: every pair of the
        // equations the nine DOFs reach, row <= column.
        std::set<std::pair<int, int>> pairs;
        for (const auto& e : c.T)
            for (const auto& f : c.T)
                if (e[1] <= f[1]) pairs.insert({int(e[1]), int(f[1])});
        RecordingMatrix recorder;
        m.element.add_Storage_Pos_To_Matrix(&recorder);
        EXPECT_EQ(recorder.registered_Set(), pairs);

        // Stiffness over all three nodes, mass over the own two.
        GlobalSparseMatrixCscSym stiffness(std::vector<ElementBasis*>{&m.element});
        GlobalSparseMatrixCscSym mass(std::vector<ElementBasis*>{&m.element});
        m.element.mass = Matrix(6, 6);
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) m.element.mass(i, j) = i == j ? 4.0 : 0.25;
        m.element.calc_And_Ass_Geo_Lin_Stiff_Mass(stiffness, mass, 0);
        for (int r = 1; r <= c.equations; ++r)
            for (int col = r; col <= c.equations; ++col) {
                if (!pairs.count({r, col})) continue;
                EXPECT_NEAR(stiffness.stored_Value(r, col), K(r - 1, col - 1), 1e-12) << r << ", " << col;
                const double own_Mass = r <= 6 && col <= 6 ? m.element.mass(r - 1, col - 1) : 0.0;
                EXPECT_NEAR(mass.stored_Value(r, col), own_Mass, 1e-12) << r << ", " << col;
            }

        // An own-size vector (a load) reaches the own equations alone.
        GlobalVectorC load(c.equations);
        m.element.assemble_Vec_Global(Vector(6, 1.5), load);
        for (int r = 1; r <= c.equations; ++r) EXPECT_DOUBLE_EQ(load.get_Value_At(r - 1), r <= 6 ? 1.5 : 0.0) << r;

        // Element by element: K u from each element's DOF values, read
        // through its equations and assembled back, is T^T Ke T u.
        if (!c.coupled3) {
            GlobalVectorC u(c.equations), product(c.equations);
            Vector reference_u(static_cast<size_t>(c.equations));
            for (int r = 0; r < c.equations; ++r) u.set_Value_At(r, reference_u(r) = 0.5 + 0.75 * r * r - r);
            const Vector ue = m.element.extract_Own_Dof_Results(u);
            ASSERT_EQ(ue.size(), 9u);
            m.element.assemble_Vec_Global(Vector(boost::numeric::ublas::prod(m.element.stiffness, ue)), product);
            const Vector expected = boost::numeric::ublas::prod(K, reference_u);
            for (int r = 0; r < c.equations; ++r) EXPECT_NEAR(product.get_Value_At(r), expected(r), 1e-11) << r + 1;
        }
    }
}

// Where node 3 is held, the sums over its held columns make each free row
// take no force from a rigid motion: a translation along t, or a unit
// rotation about an axis through the row's node, moves node 3 too.
TEST(ElementSupportNodes, HeldSumsTakeTheSupportNodesHeldColumns) {
    for (const Case& c : cases()) {
        if (c.held3.empty()) continue;
        SCOPED_TRACE(c.name);
        SupportedBar m(c.held3, c.coupled3);
        SizedRecorder A(c.equations);
        m.element.assemble_Mtx(m.element.stiffness, A);
        const std::vector<double>& held = A.get_Held_Sums();
        ASSERT_EQ(held.size(), 6u * static_cast<size_t>(c.equations));
        // The node and DOF type of every equation (each has one DOF here).
        std::map<int, std::pair<int, int>> of_Equation;
        for (const auto& e : c.T) of_Equation[int(e[1])] = {int(e[0]) / 3, int(e[0]) % 3};
        auto full = [&A](int r, int col) {
            const auto it = A.values.find(r <= col ? std::make_pair(r, col) : std::make_pair(col, r));
            return it == A.values.end() ? 0.0 : it->second;
        };
        for (int r = 1; r <= c.equations; ++r) {
            const int row_Node = of_Equation[r].first;
            for (int slot = 0; slot < 6; ++slot) {
                // The rigid motion at node n, DOF type t.
                auto motion = [&](int n, int t) {
                    if (slot < 3) return t == slot ? 1.0 : 0.0;
                    const int axis = slot - 3;
                    double d[3];
                    for (int k = 0; k < 3; ++k) d[k] = kPlaces[n][k] - kPlaces[row_Node][k];
                    // (e_axis x d)_t
                    const double e[3] = {axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0};
                    const double cross[3] = {e[1] * d[2] - e[2] * d[1], e[2] * d[0] - e[0] * d[2],
                                             e[0] * d[1] - e[1] * d[0]};
                    return cross[t];
                };
                double sum = held[6 * static_cast<size_t>(r - 1) + static_cast<size_t>(slot)];
                for (int col = 1; col <= c.equations; ++col)
                    sum += full(r, col) * motion(of_Equation[col].first, of_Equation[col].second);
                EXPECT_NEAR(sum, 0.0, 1e-12) << "row " << r << ", slot " << slot;
            }
        }
        // Node 3's held columns do reach the rows: without them the sums of
        // the rows that bar 2-3 or 1-3 couples to node 3 would not vanish.
        double largest = 0.0;
        for (double v : held) largest = std::max(largest, std::fabs(v));
        EXPECT_GT(largest, 1.0);
    }
}

// The held-at-zero test asks the support node as well; the nodal balance of
// the support node holds the element's rows there, and its loads (of the own
// nodes' size) have none.
TEST(ElementSupportNodes, HeldAtZeroAndNodalBalanceAskTheSupportNode) {
    struct HeldCase {
        const char* name;
        std::vector<int> held3;
        bool all_Held;
    };
    const HeldCase held_Cases[] = {
        {"own nodes held, support node free", {}, false},
        {"own nodes held, support node held in x and z", {DISP_X, DISP_Z}, false},
        {"every node held", {DISP_X, DISP_Y, DISP_Z}, true},
    };
    for (const HeldCase& h : held_Cases) {
        SCOPED_TRACE(h.name);
        SupportedBar m(h.held3, false);
        BcDirichletSpcZero own(&m.a, {DISP_X, DISP_Y, DISP_Z});
        BcDirichletSpcZero own_b(&m.b, {DISP_X, DISP_Y, DISP_Z});
        own.activate_Yourself();
        own_b.activate_Yourself();
        EXPECT_EQ(m.element.all_Dofs_Held_At_Zero(), h.all_Held);
        own.deactivate_Yourself();
        own_b.deactivate_Yourself();
    }

    SupportedBar m({}, false);
    m.element.internal_forces = Vector(9);
    for (int i = 0; i < 9; ++i) m.element.internal_forces(i) = 10.0 * (i + 1);
    ElementLoadGeneralDead dead(1, nullptr, {&m.element}, {0, 0, -1}, 0.5);
    dead.activate_Yourself(1.0);
    std::map<int, double> force;
    m.c.add_Element_Balance("nonlinear", 1.0, force);
    EXPECT_EQ(force, (std::map<int, double>{{DISP_X, 70.0}, {DISP_Y, 80.0}, {DISP_Z, 90.0}}));
    // Node 2: its internal forces minus the dead load (0, 0, -0.5) and the
    // marker 10 of the load's last entry.
    force.clear();
    m.b.add_Element_Balance("nonlinear", 1.0, force);
    EXPECT_EQ(force, (std::map<int, double>{{DISP_X, 40.0}, {DISP_Y, 50.0}, {DISP_Z, 60.0 - 10.0}}));
}

TEST(ElementSupportNodes, SupportNodeListsAreKeptAndChecked) {
    SupportedBar m({}, false);
    EXPECT_EQ(m.element.get_Assembly_Nodes(), (std::vector<Node*>{&m.a, &m.b, &m.c}));
    EXPECT_EQ(m.c.get_Supported_Elem_List(), (std::vector<ElementBasis*>{&m.element}));
    EXPECT_TRUE(m.a.get_Supported_Elem_List().empty());
    m.element.set_Support_Nodes({});
    EXPECT_TRUE(m.c.get_Supported_Elem_List().empty());
    EXPECT_EQ(m.element.get_Assembly_Nodes(), (std::vector<Node*>{&m.a, &m.b}));
    OLVEX_EXPECT_FATAL(m.element.set_Support_Nodes({&m.c, &m.a}),
                       "Error in ElementBasis::set_Support_Nodes:[^\n]*\n.*support node 1 is one of the "
                       "element's own nodes");
    OLVEX_EXPECT_FATAL(m.element.set_Support_Nodes({&m.c, &m.c}),
                       "Error in ElementBasis::set_Support_Nodes:[^\n]*\n.*support node 3 is named twice");
    {
        LoadedElement other(2, nullptr, {&m.b});
        other.set_Support_Nodes({&m.c});
        EXPECT_EQ(m.c.get_Supported_Elem_List(), (std::vector<ElementBasis*>{&other}));
    }
    // An element gone leaves the lists of its support nodes.
    EXPECT_TRUE(m.c.get_Supported_Elem_List().empty());
}
