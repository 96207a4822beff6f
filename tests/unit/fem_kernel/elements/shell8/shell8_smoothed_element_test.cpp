// The triangle whose membrane strain is smoothed with its edge neighbours,
// as an element: which triangles become neighbours, that a triangle without
// any keeps its plain stiffness bit for bit, and that the stiffness over the
// neighbours' nodes leaves rigid motions of a curved patch unstrained.

#include "unit/fem_kernel/elements/shell8/Shell8Fixtures.h"

#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/shell8/ElementShell8_smoothed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace shell8_test;

namespace {

std::vector<ElementBasis*> basis_List(const std::vector<ElementShell8*>& elements) {
    return std::vector<ElementBasis*>(elements.begin(), elements.end());
}

bool same_Bits(const Matrix& a, const Matrix& b) {
    return a.size1() == b.size1() && a.size2() == b.size2() &&
           std::memcmp(&a.data()[0], &b.data()[0], sizeof(double) * a.size1() * a.size2()) == 0;
}

}  // namespace

// Meshes around the unit square 0 (0, 0), 1 (1, 0), 2 (1, 1), 3 (0, 1) with
// 4 (2, 0), 5 (2, 1) to its right and 6 (0.5, 0.5, 1) above it. Each
// triangle's neighbour across its edge k (its nodes k, k + 1) is the other
// triangle of the same property on that edge when exactly two share it;
// the expected opposite nodes are read off the sketch. Every triangle left
// without a neighbour keeps its 18 x 18 stiffness bit for bit.
TEST(Shell8SmoothedElement, EdgeNeighboursAreTheOtherTriangleOfTheSamePropertyOnAnEdgeOfTwo) {
    struct Element {
        std::vector<int> nodes;
        bool other_property;
        int opposite[3];  // -1: none
    };
    struct Case {
        const char* name;
        const char* ans;
        std::vector<Element> elements;
    };
    const Case cases[] = {
        {"two triangles", "Q", {{{0, 1, 2}, false, {-1, -1, 3}}, {{0, 2, 3}, false, {1, -1, -1}}}},
        {"lists starting elsewhere", "QT", {{{1, 2, 0}, false, {-1, 3, -1}}, {{3, 0, 2}, false, {-1, 1, -1}}}},
        {"a strip of four",
         "Q",
         {{{0, 1, 2}, false, {-1, 5, 3}},
          {{0, 2, 3}, false, {1, -1, -1}},
          {{1, 4, 5}, false, {-1, -1, 2}},
          {{1, 5, 2}, false, {4, -1, 0}}}},
        {"three on one edge",
         "Q",
         {{{0, 1, 2}, false, {-1, -1, -1}}, {{0, 2, 3}, false, {-1, -1, -1}}, {{0, 6, 2}, false, {-1, -1, -1}}}},
        {"a quadrilateral beside", "Q", {{{0, 1, 2}, false, {-1, -1, -1}}, {{1, 4, 5, 2}, false, {}}}},
        {"a neighbour of another property",
         "Q",
         {{{0, 1, 2}, false, {-1, -1, -1}}, {{0, 2, 3}, true, {-1, -1, -1}}}},
        {"plain triangles without assumed shear",
         "NONE",
         {{{0, 1, 2}, false, {-1, -1, -1}}, {{0, 2, 3}, false, {-1, -1, -1}}}},
    };
    const double xyz[7][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}, {0.5, 0.5, 1}};
    for (const Case& c : cases) {
        Options o;
        o.ans = c.ans;
        Model m(o);
        // A second property like the first (thickness, law and rules).
        std::unique_ptr<PropertyShell8> other(new PropertyShell8(2, true, o.t, "FULL", o.eas, o.sdc, "XYZ", o.ans));
        for (const auto& p : xyz) m.node(p[0], p[1], p[2]);
        for (const Element& e : c.elements) {
            std::vector<Node*> list;
            for (int k : e.nodes) list.push_back(m.nodes[k]);
            if (e.other_property)
                m.elements.push_back(new ElementShell8(static_cast<int>(m.elements.size()) + 1, m.part.get(), list,
                                                       m.material.get(), other.get()));
            else
                m.element(list);
        }
        std::vector<Matrix> before(m.elements.size());
        for (size_t k = 0; k < m.elements.size(); ++k) m.elements[k]->calc_Geo_Lin_Stiff(before[k]);

        s8_set_triangle_neighbours(basis_List(m.elements));

        for (size_t k = 0; k < m.elements.size(); ++k) {
            const Element& e = c.elements[k];
            ElementShell8* element = m.elements[k];
            if (e.nodes.size() != 3) {
                EXPECT_TRUE(element->get_Support_Nodes().empty()) << c.name << ", element " << k + 1;
                continue;
            }
            std::vector<Node*> support;
            for (int edge = 0; edge < 3; ++edge) {
                Node* expected = e.opposite[edge] < 0 ? nullptr : m.nodes[e.opposite[edge]];
                EXPECT_EQ(element->get_Smoothing_Neighbour(edge), expected)
                    << c.name << ", element " << k + 1 << ", edge " << edge;
                if (expected) support.push_back(expected);
            }
            EXPECT_EQ(element->get_Support_Nodes(), support) << c.name << ", element " << k + 1;
            if (!support.empty()) continue;
            Matrix after;
            element->calc_Geo_Lin_Stiff(after);
            EXPECT_TRUE(same_Bits(after, before[k])) << c.name << ", element " << k + 1;
        }
        for (size_t k = 0; k < m.elements.size(); ++k)
            if (c.elements[k].other_property) {
                delete m.elements[k];
                m.elements.erase(m.elements.begin() + static_cast<long>(k));
                break;
            }
    }
}

// A curved patch of eight triangles (3 x 3 nodes on a cylinder of radius 2
// or a sphere of radius 2, cut along either diagonal): the stiffness of each
// triangle over its own and its neighbours' nodes gives no forces under a
// rigid translation or an infinitesimal rigid rotation, u = e x X at every
// node and w = e x (t/2) sdc D at the own nodes (the support nodes' director
// columns are zero), with either transfer of a neighbour's strain. The
// triangle in the middle of the patch has three neighbours.
TEST(Shell8SmoothedElement, RigidMotionsOfACurvedPatchStrainNothing) {
    struct Surface {
        const char* name;
        bool sphere;
    };
    const Surface surfaces[] = {{"cylinder", false}, {"sphere", true}};
    const int transfers[] = {static_cast<int>(S8SmoothingTransfer::kProjection),
                             static_cast<int>(S8SmoothingTransfer::kUnfolding)};
    const int saved_transfer = ElementShell8::smoothing_transfer;
    for (const Surface& surface : surfaces)
        for (int diagonal = 0; diagonal < 2; ++diagonal)
            for (int transfer : transfers) {
                ElementShell8::smoothing_transfer = transfer;
                Options o;
                o.t = 0.02;
                o.sdc = 3.0;
                Model m(o);
                const double R = 2.0;
                for (int j = 0; j < 3; ++j)
                    for (int i = 0; i < 3; ++i) {
                        const double a = 0.3 * (i - 1), b = 0.3 * (j - 1);
                        if (surface.sphere)
                            m.node(R * std::cos(b) * std::sin(a), R * std::sin(b), R * std::cos(b) * std::cos(a));
                        else
                            m.node(R * std::sin(a), 0.6 * b / 0.3, R * std::cos(a));
                    }
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 2; ++i) m.cell_Triangles(3, i, j, diagonal == 0);
                s8_set_triangle_neighbours(basis_List(m.elements));
                size_t most = 0;
                for (ElementShell8* element : m.elements) {
                    most = std::max(most, element->get_Support_Nodes().size());
                    Matrix K;
                    element->calc_Geo_Lin_Stiff(K);
                    const size_t count = element->get_Nmb_Assembly_Nodes();
                    ASSERT_EQ(K.size1(), 6 * count);
                    double largest = 0.0;
                    for (double v : K.data()) largest = std::max(largest, std::fabs(v));
                    const double axes[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
                    for (int motion = 0; motion < 6; ++motion) {
                        const double* e = axes[motion];
                        const bool rotation = motion >= 3;
                        Vector u(6 * count, 0.0);
                        double size = 0.0;
                        for (size_t a = 0; a < count; ++a) {
                            Node* node = element->get_Assembly_Node(a);
                            const double X[3] = {node->get_X(), node->get_Y(), node->get_Z()};
                            const Node::Vector3 D = node->get_Director();
                            const double A[3] = {0.5 * o.t * o.sdc * D(0), 0.5 * o.t * o.sdc * D(1),
                                                 0.5 * o.t * o.sdc * D(2)};
                            for (int i = 0; i < 3; ++i) {
                                const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
                                u(6 * a + i) = rotation ? e[i1] * X[i2] - e[i2] * X[i1] : e[i];
                                if (rotation && a < 3) u(6 * a + 3 + i) = e[i1] * A[i2] - e[i2] * A[i1];
                                size = std::max(size, std::fabs(u(6 * a + i)));
                            }
                        }
                        const Vector f = boost::numeric::ublas::prod(K, u);
                        for (size_t j = 0; j < f.size(); ++j)
                            EXPECT_NEAR(f(j), 0.0, 1e-9 * largest * size)
                                << surface.name << ", diagonal " << diagonal << ", transfer " << transfer
                                << ", element " << element->get_ID() << ", motion " << motion << ", DOF " << j;
                    }
                }
                EXPECT_EQ(most, 3u) << surface.name << ", diagonal " << diagonal;
            }
    ElementShell8::smoothing_transfer = saved_transfer;
}

// Two right triangles e = (0, 0), (1, 0), (0, 1) and n = (1, 0), (1, 1),
// (0, 1) of equal area sharing e's edge 1, Poisson's ratio 0: node (1, 1)
// alone moves by d along x. n's own strain is then that of
// u_x = d (x + y - 1): e_xx = d, gamma_xy = d; e's own strain is zero. The
// linear stresses e writes take the smoothed strain: at its point (1/2, 1/2)
// on the shared edge the mean of the two, e_xx = d/2, gamma_xy = d/2, so
// sigma = E d/2, tau = E d/4, sigma_I,II = E d (1 +- sqrt 2)/4 and von Mises
// E d sqrt(7)/4 on both faces; at its other two points (edges without a
// neighbour) its own, zero. The same pair tilted about x or turned about z
// (d along the turned x axis) writes the same values.
TEST(Shell8SmoothedElement, LinearStressesAreThoseOfTheSmoothedMembraneStrain) {
    struct Case {
        const char* name;
        double tilt, turn;  // radians about x, then about z
    };
    const Case cases[] = {{"flat", 0.0, 0.0}, {"tilted 30 degrees", M_PI / 6, 0.0}, {"turned 70 degrees", 0.0, 1.2}};
    const double E = 1e6, d = 1e-4;
    for (const Case& c : cases) {
        Options o;
        o.E = E;
        o.nu = 0.0;
        Model m(o);
        auto place = [&](double x, double y) {
            // Tilt about x, then turn about z.
            const double p[3] = {x, y * std::cos(c.tilt), y * std::sin(c.tilt)};
            return std::array<double, 3>{p[0] * std::cos(c.turn) - p[1] * std::sin(c.turn),
                                         p[0] * std::sin(c.turn) + p[1] * std::cos(c.turn), p[2]};
        };
        const double xy[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (const auto& p : xy) {
            const auto q = place(p[0], p[1]);
            m.node(q[0], q[1], q[2]);
        }
        ElementShell8* e = m.element({m.nodes[0], m.nodes[1], m.nodes[2]});
        m.element({m.nodes[1], m.nodes[3], m.nodes[2]});
        s8_set_triangle_neighbours(basis_List(m.elements));
        ASSERT_EQ(e->get_Smoothing_Neighbour(1), m.nodes[3]) << c.name;
        const auto x_axis = place(1.0, 0.0);
        const int types[6] = {DISP_X, DISP_Y, DISP_Z, DIR_DIFF_SHELL8_X, DIR_DIFF_SHELL8_Y, DIR_DIFF_SHELL8_Z};
        for (size_t k = 0; k < 4; ++k)
            for (int j = 0; j < 6; ++j)
                m.nodes[k]->get_Dof(types[j])->set_Own_Result(1, k == 3 && j < 3 ? d * x_axis[j] : 0.0);
        Matrix S;
        std::vector<int> codes;
        e->comp_Stress(S, codes, ElementBasis::StressStrain::Linear);
        ASSERT_EQ(S.size1(), 3u) << c.name;
        const double shared[3] = {E * d * (1 + std::sqrt(2.0)) / 4, E * d * (1 - std::sqrt(2.0)) / 4,
                                  E * d * std::sqrt(7.0) / 4};
        for (size_t point = 0; point < 3; ++point)
            for (size_t column = 0; column < 6; ++column) {
                const double expected = point == 1 ? shared[column / 2] : 0.0;
                EXPECT_NEAR(S(point, column), expected, 1e-9 * E * d)
                    << c.name << ", point " << point << ", column " << column;
            }
    }
}
