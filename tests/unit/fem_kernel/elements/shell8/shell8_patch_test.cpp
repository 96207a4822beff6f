// The bending patch solved in the test itself, so that the director
// differences of the interior nodes (which the result files do not hold)
// are checked too: the five distorted elements of the MacNeal-Harder patch,
// the boundary nodes prescribed with the Kirchhoff field of
// w = 1e-3 (1 + x + y + x^2/2 + xy/2 + y^2/2) / 2.

#include "unit/fem_kernel/elements/shell8/Shell8Fixtures.h"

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
            Model m(o);
            const double xy[8][2] = {{0, 0},       {0.24, 0},    {0.24, 0.12}, {0, 0.12},
                                     {0.04, 0.02}, {0.18, 0.03}, {0.16, 0.08}, {0.08, 0.08}};
            for (const auto& p : xy) m.node(p[0], p[1]);
            const int topology[5][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {4, 5, 6, 7}};
            for (const auto& e : topology) m.element({m.nodes[e[0]], m.nodes[e[1]], m.nodes[e[2]], m.nodes[e[3]]});

            Matrix K(48, 48, 0.0);
            for (size_t k = 0; k < m.elements.size(); ++k) {
                Matrix Ke;
                m.elements[k]->calc_Geo_Lin_Stiff(Ke);
                for (int a = 0; a < 4; ++a)
                    for (int b = 0; b < 4; ++b)
                        for (int i = 0; i < 6; ++i)
                            for (int j = 0; j < 6; ++j)
                                K(6 * topology[k][a] + i, 6 * topology[k][b] + j) += Ke(6 * a + i, 6 * b + j);
            }
            // Boundary nodes 1..4 prescribed, the 24 DOFs of nodes 5..8 solved.
            Vector prescribed(24), rhs(24, 0.0);
            for (int n = 0; n < 4; ++n) {
                const auto f = bending_Field(xy[n][0], xy[n][1], o.t, sdc);
                for (int i = 0; i < 6; ++i) prescribed(6 * n + i) = f[i];
            }
            Matrix Kff(24, 24);
            for (int i = 0; i < 24; ++i) {
                for (int j = 0; j < 24; ++j) {
                    Kff(i, j) = K(24 + i, 24 + j);
                    rhs(i) -= K(24 + i, j) * prescribed(j);
                }
            }
            ublas::permutation_matrix<size_t> pm(24);
            ASSERT_EQ(ublas::lu_factorize(Kff, pm), 0u);
            ublas::lu_substitute(Kff, pm, rhs);
            for (int n = 4; n < 8; ++n) {
                const auto f = bending_Field(xy[n][0], xy[n][1], o.t, sdc);
                for (int i = 0; i < 6; ++i) {
                    const double scale = i < 3 ? f[2] : std::fabs(f[3]);
                    EXPECT_NEAR(rhs(6 * (n - 4) + i), f[i], 1e-8 * scale)
                        << "node " << n + 1 << " DOF " << i << " sdc " << sdc << " EAS " << eas[0];
                }
            }
        }
}
