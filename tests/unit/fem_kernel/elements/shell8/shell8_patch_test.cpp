// The patch tests solved in the test itself, so that the director
// differences of the interior nodes (which the result files do not hold)
// are checked too: the five distorted elements of the MacNeal-Harder patch
// (and the same cut into triangles), the boundary nodes prescribed with the
// Kirchhoff field of w = 1e-3 (1 + x + y + x^2/2 + xy/2 + y^2/2) / 2 or a
// constant membrane strain.

#include "unit/fem_kernel/elements/shell8/Shell8Fixtures.h"

#include "fem_kernel/elements/shell8/ElementShell8_smoothed.h"

#include <boost/numeric/ublas/lu.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace shell8_test;
namespace ublas = boost::numeric::ublas;

namespace {

// The six nodal values of the field at (x, y): u, v, w and the director
// differences -(t/2) sdc grad w.
std::array<double, 6> bending_Field(double x, double y, double t, double sdc) {
    const double w = 1e-3 * (1 + x + y + x * x / 2 + x * y / 2 + y * y / 2) / 2;
    const double wx = 1e-3 * (1 + x + y / 2) / 2, wy = 1e-3 * (1 + x / 2 + y) / 2;
    return {0.0, 0.0, w, -t / 2 * sdc * wx, -t / 2 * sdc * wy, 0.0};
}

}  // namespace

namespace {

// The eight nodes of the MacNeal-Harder patch on 0.24 x 0.12: 1..4 the
// corners, 5..8 inside; its five distorted quadrilaterals, counter-clockwise
// seen from +z.
const double kPatchXY[8][2] = {{0, 0},       {0.24, 0},    {0.24, 0.12}, {0, 0.12},
                               {0.04, 0.02}, {0.18, 0.03}, {0.16, 0.08}, {0.08, 0.08}};
const int kPatchQuads[5][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {4, 5, 6, 7}};

// The element node lists: the quadrilaterals, or each split into two
// triangles along its diagonal from the first node (`diagonal` 0) or from
// the second (1).
std::vector<std::vector<int>> patch_Elements(int node_count, int diagonal) {
    std::vector<std::vector<int>> out;
    for (const auto& q : kPatchQuads) {
        if (node_count == 4)
            out.push_back({q[0], q[1], q[2], q[3]});
        else if (diagonal == 0) {
            out.push_back({q[0], q[1], q[2]});
            out.push_back({q[0], q[2], q[3]});
        } else {
            out.push_back({q[0], q[1], q[3]});
            out.push_back({q[1], q[2], q[3]});
        }
    }
    return out;
}

// Assembles the linear stiffness of the patch, prescribes the corner nodes
// with `field` (six values per node at (x, y)) and returns the 24 solved
// DOFs of the inner nodes 5..8. With `neighbours` the triangles first find
// their edge neighbours, whose nodes their stiffness then spans.
template <class Field>
Vector solve_Patch(const Options& o, const std::vector<std::vector<int>>& topology, Field field,
                   bool neighbours = false) {
    Model m(o);
    for (const auto& p : kPatchXY) m.node(p[0], p[1]);
    for (const auto& e : topology) {
        std::vector<Node*> list;
        for (int k : e) list.push_back(m.nodes[k]);
        m.element(list);
    }
    if (neighbours) s8_set_triangle_neighbours(std::vector<ElementBasis*>(m.elements.begin(), m.elements.end()));
    Matrix K(48, 48, 0.0);
    for (ElementShell8* element : m.elements) {
        Matrix Ke;
        element->calc_Geo_Lin_Stiff(Ke);
        // Element DOFs run over the assembly nodes; node k has the ID k + 1.
        const size_t n = element->get_Nmb_Assembly_Nodes();
        EXPECT_EQ(Ke.size1(), 6 * n);
        for (size_t a = 0; a < n; ++a)
            for (size_t b = 0; b < n; ++b) {
                const int A = element->get_Assembly_Node(a)->get_ID() - 1;
                const int B = element->get_Assembly_Node(b)->get_ID() - 1;
                for (int i = 0; i < 6; ++i)
                    for (int j = 0; j < 6; ++j) K(6 * A + i, 6 * B + j) += Ke(6 * a + i, 6 * b + j);
            }
    }
    Vector prescribed(24), rhs(24, 0.0);
    for (int n = 0; n < 4; ++n) {
        const auto f = field(kPatchXY[n][0], kPatchXY[n][1]);
        for (int i = 0; i < 6; ++i) prescribed(6 * n + i) = f[i];
    }
    Matrix Kff(24, 24);
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 24; ++j) {
            Kff(i, j) = K(24 + i, 24 + j);
            rhs(i) -= K(24 + i, j) * prescribed(j);
        }
    ublas::permutation_matrix<size_t> pm(24);
    EXPECT_EQ(ublas::lu_factorize(Kff, pm), 0u);
    ublas::lu_substitute(Kff, pm, rhs);
    return rhs;
}

}  // namespace

TEST(Shell8Patch, BendingPatchReproducesDisplacementsAndDirectorDifferences) {
    for (const std::vector<int>& eas : {std::vector<int>{0, 0, 0, 0, 0}, std::vector<int>{4, 0, 1, 0, 0}})
        for (double sdc : {1.0, 5.0}) {
            Options o;
            o.E = 1e6;
            o.nu = 0.25;
            o.t = 0.001;
            o.ans = "Q";
            o.eas = eas;
            o.sdc = sdc;
            const Vector u = solve_Patch(o, patch_Elements(4, 0),
                                         [&](double x, double y) { return bending_Field(x, y, o.t, sdc); });
            for (int n = 4; n < 8; ++n) {
                const auto f = bending_Field(kPatchXY[n][0], kPatchXY[n][1], o.t, sdc);
                for (int i = 0; i < 6; ++i) {
                    const double scale = i < 3 ? f[2] : std::fabs(f[3]);
                    EXPECT_NEAR(u(6 * (n - 4) + i), f[i], 1e-8 * scale)
                        << "node " << n + 1 << " DOF " << i << " sdc " << sdc << " EAS " << eas[0];
                }
            }
        }
}

// The distorted patch cut into triangles, either diagonal, with the assumed
// shear tied along the edges and the triangle's own thickness strain:
// constant membrane strain (u = 1e-3 (x + y/2), v = 1e-3 (y + x/2)) and
// constant curvature (the Kirchhoff field above) are reproduced at the
// inner nodes, displacements and director differences; so they are where the
// triangles smooth their membrane strain with their edge neighbours (on a
// flat patch the smoothed strain of a linear field is that field's).
TEST(Shell8Patch, TrianglesReproduceConstantMembraneStrainAndConstantCurvature) {
    struct Case {
        const char* name;
        bool bending;
        double t, sdc;
    };
    const Case cases[] = {{"membrane", false, 0.001, 1.0},
                          {"bending thin", true, 0.001, 1.0},
                          {"bending thick, sdc 5", true, 0.02, 5.0}};
    for (const Case& c : cases)
        for (const char* ans : {"Q", "QT"})
            for (int diagonal = 0; diagonal < 4; ++diagonal) {
                // Diagonals 2 and 3: the cuts 0 and 1 with neighbours.
                const bool neighbours = diagonal >= 2;
                Options o;
                o.E = 1e6;
                o.nu = 0.25;
                o.t = c.t;
                o.ans = ans;
                o.sdc = c.sdc;
                auto field = [&](double x, double y) -> std::array<double, 6> {
                    if (c.bending) return bending_Field(x, y, c.t, c.sdc);
                    // The membrane strain thins the shell by nu/(1-nu)
                    // (exx + eyy): the director difference along z.
                    const double thinning = -0.25 / 0.75 * 2e-3;
                    return {1e-3 * (x + y / 2), 1e-3 * (y + x / 2), 0.0, 0.0, 0.0,
                            c.t / 2 * c.sdc * thinning};
                };
                const Vector u = solve_Patch(o, patch_Elements(3, diagonal % 2), field, neighbours);
                for (int n = 4; n < 8; ++n) {
                    const auto f = field(kPatchXY[n][0], kPatchXY[n][1]);
                    const double scale = c.bending ? f[2] : std::max(std::fabs(f[0]), std::fabs(f[1]));
                    for (int i = 0; i < 6; ++i) {
                        // Director differences against their own size.
                        const double size = i < 3 ? scale : std::max(std::fabs(f[3]), std::fabs(f[5]));
                        EXPECT_NEAR(u(6 * (n - 4) + i), f[i], 1e-6 * size)
                            << c.name << " ANS " << ans << " diagonal " << diagonal << " node " << n + 1
                            << " DOF " << i;
                    }
                }
            }
}
