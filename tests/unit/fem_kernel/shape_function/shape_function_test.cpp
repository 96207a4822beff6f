// Bilinear Lagrange shape functions, their derivatives and the dual functions.

#include "fem_kernel/shape_function/ShapeFunction.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Vector = ShapeFunction::Vector;
using Matrix = ShapeFunction::Matrix;

// The argument order is (s, r), matching the component order the shape functions read. Swapping
// the two goes unnoticed at points with r = s, so tests of the order need points off that
// diagonal.
Vector point(double s, double r) {
    Vector p(2);
    p(0) = s;
    p(1) = r;
    return p;
}

}  // namespace

TEST(ShapeFunction, ValuesAtCentreAndNodes) {
    const ShapeFunction& sf = ShapeFunction::instance();
    Vector N(4), D(4);
    sf.get_Func_Values_2d_Lagrange(1, 1, point(0.0, 0.0), N);
    sf.get_Func_Values_2d_DualLagrange(1, 1, point(0.0, 0.0), D);
    for (int a = 0; a < 4; ++a) {
        // At r = s = 0 both factors of each function are 1, which leaves 1/4 for the standard and
        // the dual family alike.
        EXPECT_DOUBLE_EQ(N(a), 0.25);
        EXPECT_DOUBLE_EQ(D(a), 0.25);
    }
    // Node a sits at (r, s) = (-1,-1), (1,-1), (1,1), (-1,1); the point's first
    // component is s, its second r.
    const double rs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int node = 0; node < 4; ++node) {
        // The table holds (r, s) but point() takes s first, hence index 1 before index 0. Without
        // the swap nodes 1 and 3 would still pass, while nodes 2 and 4 would trade places.
        sf.get_Func_Values_2d_Lagrange(1, 1, point(rs[node][1], rs[node][0]), N);
        for (int a = 0; a < 4; ++a) EXPECT_DOUBLE_EQ(N(a), a == node ? 1.0 : 0.0) << node << " " << a;
    }
    // Dual functions at node 2: (1 - 3r)(1 - 3s)/4 ... with r = 1, s = -1.
    sf.get_Func_Values_2d_DualLagrange(1, 1, point(-1.0, 1.0), D);
    // With r = 1 and s = -1 the factors are 1 - 3r = -2, 1 + 3r = 4, 1 - 3s = 4 and 1 + 3s = -2.
    // Node 1 gives -2 * 4 / 4 = -2, node 2 gives 4 * 4 / 4 = 4. Dual values are thus not 0 or 1 at
    // the nodes, though they still sum to 1.
    EXPECT_DOUBLE_EQ(D(0), -2.0);
    EXPECT_DOUBLE_EQ(D(1), 4.0);
    EXPECT_DOUBLE_EQ(D(2), -2.0);
    EXPECT_DOUBLE_EQ(D(3), 1.0);
}

TEST(ShapeFunction, PartitionOfUnityAndDerivatives) {
    const ShapeFunction& sf = ShapeFunction::instance();
    Vector N(4), D(4);
    Matrix dN(4, 2);
    const double h = 1e-6;
    for (double s : {-0.7, 0.1, 0.9})
        for (double r : {-0.3, 0.5}) {
            sf.get_Func_Values_2d_Lagrange(1, 1, point(s, r), N);
            sf.get_Func_Values_2d_DualLagrange(1, 1, point(s, r), D);
            sf.get_Func_Deriv_Values_2d_Lagrange(1, 1, point(s, r), dN);
            EXPECT_NEAR(N(0) + N(1) + N(2) + N(3), 1.0, 1e-14);
            EXPECT_NEAR(D(0) + D(1) + D(2) + D(3), 1.0, 1e-14);
            // The values sum to the constant 1, so each derivative column must sum to 0. This
            // holds for swapped columns too; the differences below settle which is which.
            EXPECT_NEAR(dN(0, 0) + dN(1, 0) + dN(2, 0) + dN(3, 0), 0.0, 1e-14);
            EXPECT_NEAR(dN(0, 1) + dN(1, 1) + dN(2, 1) + dN(3, 1), 0.0, 1e-14);
            // Column 0 is d/dr (second component), column 1 d/ds (first):
            // compare with central differences of the values.
            Vector Np(4), Nm(4);
            sf.get_Func_Values_2d_Lagrange(1, 1, point(s, r + h), Np);
            sf.get_Func_Values_2d_Lagrange(1, 1, point(s, r - h), Nm);
            // A bilinear function is linear in r alone, so the central difference has no
            // truncation error; rounding divided by 2h stays well below 1e-8.
            for (int a = 0; a < 4; ++a) EXPECT_NEAR(dN(a, 0), (Np(a) - Nm(a)) / (2 * h), 1e-8);
            sf.get_Func_Values_2d_Lagrange(1, 1, point(s + h, r), Np);
            sf.get_Func_Values_2d_Lagrange(1, 1, point(s - h, r), Nm);
            for (int a = 0; a < 4; ++a) EXPECT_NEAR(dN(a, 1), (Np(a) - Nm(a)) / (2 * h), 1e-8);
        }
    sf.get_Func_Deriv_Values_2d_Lagrange(1, 1, point(0.5, -0.5), dN);
    // For node 1 at s = 0.5, r = -0.5: d/dr = -(1 - s)/4 = -0.125 and d/ds = -(1 - r)/4 = -0.375.
    const double expected[4][2] = {{-0.125, -0.375}, {0.125, -0.125}, {0.375, 0.125}, {-0.375, 0.375}};
    for (int a = 0; a < 4; ++a)
        for (int c = 0; c < 2; ++c) EXPECT_DOUBLE_EQ(dN(a, c), expected[a][c]);
}

TEST(ShapeFunctionDeathTest, OnlyBilinearIsDefined) {
    const ShapeFunction& sf = ShapeFunction::instance();
    Vector N(4);
    Matrix dN(4, 2);
    // Four lines for different orders, two for equal ones, with no heading
    // above them.
    OLVEX_EXPECT_FATAL_LINES(
        sf.get_Func_Values_2d_Lagrange(1, 2, point(0, 0), N),
        (std::vector<std::string>{"ShapeFunction::get_Func_Values_2d_Lagrange, Function not implemented",
                                  "for the requested shape function type ", "Please feel free to implement it.",
                                  "Exit!"}));
    OLVEX_EXPECT_FATAL_LINES(
        sf.get_Func_Deriv_Values_2d_Lagrange(2, 2, point(0, 0), dN),
        (std::vector<std::string>{"ShapeFunction::get_Func_Deriv_Values_2d_Lagrange, Requested order not",
                                  "implemented! Exit!"}));
    OLVEX_EXPECT_FATAL(sf.get_Func_Values_2d_Lagrange(3, 3, point(0, 0), N), "Requested order not");
    // Here the first order is the larger one, the reverse of the 1, 2 case above.
    OLVEX_EXPECT_FATAL(sf.get_Func_Values_2d_DualLagrange(2, 1, point(0, 0), N),
                       "get_Func_Values_2d_DualLagrange, Function not implemented");
}
