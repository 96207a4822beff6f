// The small dense eigen tools of the stability checks: the bound from above of
// the highest eigenvalue of an element pencil, and Jacobi's eigenpairs.

#include "math/ublas/solver/SymmetricEigenBounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <limits>
#include <vector>

namespace ublas = boost::numeric::ublas;

// A free bar of stiffness k and mass m with its consistent mass: K = k [1 -1;
// -1 1], M = m/6 [2 1; 1 2]. The pair (1, -1) gives lambda = 4k / (m/3) =
// 12 k / m, the rigid motion (1, 1) gives 0. A pencil whose mass misses a
// direction has no highest frequency.
TEST(SymmetricEigenBounds, TheHighestEigenvalueOfABarIsBoundedFromAboveTightly) {
    const double k = 250.0, m = 3.0;
    ublas::matrix<double> K(2, 2), M(2, 2);
    K(0, 0) = K(1, 1) = k;
    K(0, 1) = K(1, 0) = -k;
    M(0, 0) = M(1, 1) = 2.0 * m / 6.0;
    M(0, 1) = M(1, 0) = m / 6.0;
    const double bound = highest_Eigenvalue_Bound(K, M);
    EXPECT_GE(bound, 12.0 * k / m);
    EXPECT_LE(bound, 12.0 * k / m * (1.0 + 1e-11));

    ublas::matrix<double> no_mass(2, 2, 0.0);
    no_mass(0, 0) = 1.0;
    EXPECT_EQ(highest_Eigenvalue_Bound(K, no_mass), std::numeric_limits<double>::infinity());
    // The mass of the first node alone (a stiffness spanning a node whose
    // mass the element does not hold): the second node has none.
    ublas::matrix<double> first_only(1, 1, 2.0 * m / 6.0);
    EXPECT_EQ(highest_Eigenvalue_Bound(K, first_only), std::numeric_limits<double>::infinity());
    EXPECT_EQ(highest_Eigenvalue_Bound(ublas::matrix<double>(0, 0), ublas::matrix<double>(0, 0)), 0.0);
}

// A symmetric 5 x 5 matrix with known eigenvalues: the second-difference
// matrix tridiag(-1, 2, -1) has 2 - 2 cos(j pi / 6), j = 1 .. 5. As a pencil
// with M = I the bound is its highest, 2 + sqrt(3); Jacobi gives all five
// with orthonormal vectors.
TEST(SymmetricEigenBounds, JacobiAndTheBoundAgreeWithTheSecondDifferenceMatrix) {
    const size_t n = 5;
    ublas::matrix<double> A(n, n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        A(i, i) = 2.0;
        if (i + 1 < n) A(i, i + 1) = A(i + 1, i) = -1.0;
    }
    const double pi = 3.14159265358979323846;
    EXPECT_NEAR(highest_Eigenvalue_Bound(A, ublas::identity_matrix<double>(n)), 2.0 + std::sqrt(3.0), 1e-11);

    ublas::vector<double> values;
    ublas::matrix<double> vectors;
    symmetric_Eigen_Jacobi(A, values, vectors);
    std::vector<double> sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    for (size_t j = 0; j < n; ++j) EXPECT_NEAR(sorted[j], 2.0 - 2.0 * std::cos((j + 1) * pi / 6.0), 1e-13) << j;
    for (size_t a = 0; a < n; ++a)
        for (size_t b = 0; b < n; ++b) {
            double dot = 0.0;
            for (size_t i = 0; i < n; ++i) dot += vectors(i, a) * vectors(i, b);
            EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-13);
        }
    // A v = lambda v for every pair.
    for (size_t c = 0; c < n; ++c)
        for (size_t i = 0; i < n; ++i) {
            double av = 0.0;
            for (size_t j = 0; j < n; ++j) av += A(i, j) * vectors(j, c);
            EXPECT_NEAR(av, values(c) * vectors(i, c), 1e-12);
        }
}
