// Generalized Jacobi eigensolver on small dense pairs.

#include "math/ublas/solver/UblasSolverEigenGenJacobi.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using Mat = boost::numeric::ublas::matrix<double>;
using Vec = boost::numeric::ublas::vector<double>;

Mat from_Rows(std::size_t n, std::initializer_list<double> values) {
    Mat m(n, n);
    auto it = values.begin();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) m(i, j) = *it++;
    return m;
}

TEST(GenJacobi, DiagonalPairsGiveQuotientsAndBNormalVectors) {
    const Mat A0 = from_Rows(3, {2, 0, 0, 0, 6, 0, 0, 0, 12});
    const Mat B0 = from_Rows(3, {1, 0, 0, 0, 2, 0, 0, 0, 4});
    Mat A = A0, B = B0, X(3, 3);
    Vec lambda(3);
    bool ok = false;
    UblasSolverEigenGenJacobi solver;
    solver.solve_Eigen_System(A, B, X, lambda, ok);
    EXPECT_TRUE(ok);
    const double expected[3] = {2.0, 3.0, 3.0};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(lambda(k), expected[k]);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(X(i, k), i == k ? 1.0 / std::sqrt(B0(k, k)) : 0.0);
    }
}

// A full pair: every returned pair satisfies A*phi = lambda*B*phi and the
// vectors are B-orthonormal; the eigenvalues sum to trace(B^-1 A) (B diagonal
// here, so the trace is sum A(k,k)/B(k,k)).
TEST(GenJacobi, FullPairSatisfiesTheEigenEquations) {
    const std::size_t n = 4;
    const Mat A0 = from_Rows(n, {6, -2, 1, 0.5, -2, 5, -1, 0, 1, -1, 4, 1, 0.5, 0, 1, 3});
    Mat B0 = from_Rows(n, {2, 0.3, 0, 0.1, 0.3, 1.5, 0.2, 0, 0, 0.2, 1, 0.1, 0.1, 0, 0.1, 1.2});
    for (bool full_b : {false, true}) {
        Mat Bx = B0;
        if (!full_b)
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = 0; j < n; ++j)
                    if (i != j) Bx(i, j) = 0.0;
        Mat A = A0, B = Bx, X(n, n);
        Vec lambda(n);
        bool ok = false;
        UblasSolverEigenGenJacobi().solve_Eigen_System(A, B, X, lambda, ok);
        ASSERT_TRUE(ok);
        for (std::size_t k = 0; k < n; ++k) {
            for (std::size_t i = 0; i < n; ++i) {
                double ax = 0.0, bx = 0.0;
                for (std::size_t j = 0; j < n; ++j) {
                    ax += A0(i, j) * X(j, k);
                    bx += Bx(i, j) * X(j, k);
                }
                EXPECT_NEAR(ax, lambda(k) * bx, 1e-10) << "pair " << k << " row " << i;
            }
            for (std::size_t m = 0; m < n; ++m) {
                double xbx = 0.0;
                for (std::size_t i = 0; i < n; ++i)
                    for (std::size_t j = 0; j < n; ++j) xbx += X(i, k) * Bx(i, j) * X(j, m);
                EXPECT_NEAR(xbx, k == m ? 1.0 : 0.0, 1e-10);
            }
        }
        if (!full_b) {
            double trace = 0.0, sum = 0.0;
            for (std::size_t k = 0; k < n; ++k) {
                trace += A0(k, k) / Bx(k, k);
                sum += lambda(k);
            }
            EXPECT_NEAR(sum, trace, 1e-10);
        }
    }
}

// Scaling A by a and B by b scales every eigenvalue by a/b and leaves the
// directions alone, however small the entries get: a mass matrix in tonnes
// per cubic millimetre projected on a subspace has entries near 1e-27, and an
// absolute bound on the rotation denominator once stopped such a solve.
TEST(GenJacobi, ScaledPairsGiveScaledEigenvalues) {
    const std::size_t n = 4;
    const Mat A0 = from_Rows(n, {6, -2, 1, 0.5, -2, 5, -1, 0, 1, -1, 4, 1, 0.5, 0, 1, 3});
    const Mat B0 = from_Rows(n, {2, 0.3, 0, 0.1, 0.3, 1.5, 0.2, 0, 0, 0.2, 1, 0.1, 0.1, 0, 0.1, 1.2});
    Mat A = A0, B = B0, X(n, n);
    Vec reference(n);
    bool ok = false;
    UblasSolverEigenGenJacobi().solve_Eigen_System(A, B, X, reference, ok);
    ASSERT_TRUE(ok);
    for (const auto& [a, b] : {std::pair{1e-18, 1e-27}, std::pair{1e-30, 1.0}, std::pair{1e20, 1e-25}}) {
        Mat As = A0 * a, Bs = B0 * b;
        Vec lambda(n);
        ok = false;
        UblasSolverEigenGenJacobi().solve_Eigen_System(As, Bs, X, lambda, ok);
        ASSERT_TRUE(ok) << "scales " << a << ", " << b;
        for (std::size_t k = 0; k < n; ++k)
            EXPECT_NEAR(lambda(k) * b / a, reference(k), 1e-10 * reference(k)) << "pair " << k;
    }
}

TEST(GenJacobi, TwoByTwoMatchesTheCharacteristicPolynomial) {
    // det(A - l B) = 0 with A = [[4,1],[1,3]], B = [[2,0.5],[0.5,1]]:
    // (4-2l)(3-l) - (1-0.5l)^2 = 1.75 l^2 - 9 l + 11 = 0.
    Mat A = from_Rows(2, {4, 1, 1, 3}), B = from_Rows(2, {2, 0.5, 0.5, 1}), X(2, 2);
    Vec lambda(2);
    bool ok = false;
    UblasSolverEigenGenJacobi().solve_Eigen_System(A, B, X, lambda, ok);
    ASSERT_TRUE(ok);
    const double disc = std::sqrt(81.0 - 4.0 * 1.75 * 11.0);
    double lo = (9.0 - disc) / 3.5, hi = (9.0 + disc) / 3.5;
    EXPECT_NEAR(std::min(lambda(0), lambda(1)), lo, 1e-12);
    EXPECT_NEAR(std::max(lambda(0), lambda(1)), hi, 1e-12);
}

// A = c*B with B symmetric positive definite and random: every 2x2 pair is
// proportional, so the rotation's denominator and numerators are rounding
// noise. The pair must be treated as degenerate: all eigenvalues are c and
// the vectors are B-orthonormal (checked against the original B).
TEST(GenJacobi, ProportionalPairsGiveTheFactorAndBOrthonormalVectors) {
    std::mt19937 rng(20261212);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_real_distribution<double> magnitude(-3.0, 3.0);
    for (int trial = 0; trial < 60; ++trial) {
        const std::size_t n = 2 + static_cast<std::size_t>(trial % 11);
        const double c = std::pow(10.0, magnitude(rng)) * (1.0 + 0.5 * unit(rng));
        // B = G^T G + n*I with G random: symmetric and positive definite;
        // every other trial its rows are scaled over several decades.
        Mat G(n, n), B0(n, n), A0(n, n);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) G(i, j) = unit(rng);
        Vec s(n);
        for (std::size_t i = 0; i < n; ++i) s(i) = trial % 2 ? std::pow(10.0, magnitude(rng)) : 1.0;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) {
                double g = 0.0;
                for (std::size_t m = 0; m < n; ++m) g += G(m, i) * G(m, j);
                B0(i, j) = s(i) * s(j) * (g + (i == j ? double(n) : 0.0));
                A0(i, j) = c * B0(i, j);
            }
        Mat A = A0, B = B0, X(n, n);
        Vec lambda(n);
        bool ok = false;
        olvex_test::LogCapture log;
        UblasSolverEigenGenJacobi().solve_Eigen_System(A, B, X, lambda, ok);
        ASSERT_TRUE(ok) << "trial " << trial << " n " << n;
        EXPECT_TRUE(log.messages("warning").empty());
        for (std::size_t k = 0; k < n; ++k) EXPECT_NEAR(lambda(k), c, 1e-12 * c) << "trial " << trial;
        for (std::size_t k = 0; k < n; ++k)
            for (std::size_t m = k; m < n; ++m) {
                double xbx = 0.0;
                for (std::size_t i = 0; i < n; ++i)
                    for (std::size_t j = 0; j < n; ++j) xbx += X(i, k) * B0(i, j) * X(j, m);
                EXPECT_NEAR(xbx, k == m ? 1.0 : 0.0, 1e-10) << "trial " << trial << " pair " << k << "," << m;
            }
    }
}

// Two eigenvalues repeated inside a larger pair (A = B*diag(1,1,1,4,4) in a
// random B-orthonormal basis): the pairs of a cluster become proportional
// during the sweeps, the others are well separated.
TEST(GenJacobi, RepeatedEigenvalueClustersConverge) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const std::size_t n = 5;
    const double values[n] = {1.0, 1.0, 1.0, 4.0, 4.0};
    for (int trial = 0; trial < 20; ++trial) {
        // B = I and A = Q^T diag Q with Q = I + random, so A is SPD and the
        // pencil's eigenvalues are the listed values.
        Mat Q(n, n), A0(n, n), B0 = boost::numeric::ublas::identity_matrix<double>(n);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) Q(i, j) = unit(rng) + (i == j ? 2.0 : 0.0);
        // Gram-Schmidt on the columns of Q: an orthonormal basis.
        for (std::size_t k = 0; k < n; ++k) {
            for (std::size_t m = 0; m < k; ++m) {
                double dot = 0.0;
                for (std::size_t i = 0; i < n; ++i) dot += Q(i, k) * Q(i, m);
                for (std::size_t i = 0; i < n; ++i) Q(i, k) -= dot * Q(i, m);
            }
            double norm = 0.0;
            for (std::size_t i = 0; i < n; ++i) norm += Q(i, k) * Q(i, k);
            for (std::size_t i = 0; i < n; ++i) Q(i, k) /= std::sqrt(norm);
        }
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) {
                A0(i, j) = 0.0;
                for (std::size_t m = 0; m < n; ++m) A0(i, j) += Q(i, m) * values[m] * Q(j, m);
            }
        Mat A = A0, B = B0, X(n, n);
        Vec lambda(n);
        bool ok = false;
        UblasSolverEigenGenJacobi().solve_Eigen_System(A, B, X, lambda, ok);
        ASSERT_TRUE(ok) << "trial " << trial;
        std::vector<double> sorted(lambda.begin(), lambda.end());
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t k = 0; k < n; ++k) EXPECT_NEAR(sorted[k], values[k], 1e-10) << "trial " << trial;
        for (std::size_t k = 0; k < n; ++k)
            for (std::size_t m = k; m < n; ++m) {
                double xbx = 0.0, xax = 0.0;
                for (std::size_t i = 0; i < n; ++i) {
                    xbx += X(i, k) * X(i, m);
                    for (std::size_t j = 0; j < n; ++j) xax += X(i, k) * A0(i, j) * X(j, m);
                }
                EXPECT_NEAR(xbx, k == m ? 1.0 : 0.0, 1e-10);
                EXPECT_NEAR(xax, k == m ? lambda(k) : 0.0, 1e-9);
            }
    }
}

TEST(GenJacobi, NotPositiveDefiniteWarnsAndReturns) {
    struct Case { Mat A, B; const char* line; };
    const Case cases[] = {
        {from_Rows(2, {1, 0, 0, 1}), from_Rows(2, {1, 0, 0, 0}), "Matrices are not positive definite! Check 1! "},
        {from_Rows(2, {-1, 0, 0, 1}), from_Rows(2, {1, 0, 0, 1}), "Matrices are not positive definite! Check 1! "},
        // positive diagonal, eigenvalues 3 and -1: the rotation uncovers it
        {from_Rows(2, {1, 2, 2, 1}), from_Rows(2, {1, 0, 0, 1}), "Matrices are not positive definite! Check 3! "},
        // both indefinite, complex eigenvalues: the discriminant is clearly
        // negative (-1.75 / 4), far beyond any rounding
        {from_Rows(2, {2, 2, 2, 1}), from_Rows(2, {1, 2, 2, 2}), "Matrices are not positive definite! Check 2! "},
        // a diagonal entry that is not finite is no positive entry (a NaN
        // passed every test before and the solve was reported as done)
        {from_Rows(2, {std::nan(""), 0, 0, 1}), from_Rows(2, {1, 0, 0, 1}),
         "Matrices are not positive definite! Check 1! "},
        {from_Rows(2, {1, 0, 0, 1}), from_Rows(2, {1, 0, 0, HUGE_VAL}), "Matrices are not positive definite! Check 1! "},
        // the rotation of an infinite coupling leaves a diagonal that is not finite
        {from_Rows(2, {1, HUGE_VAL, HUGE_VAL, 1}), from_Rows(2, {1, 0, 0, 1}),
         "Matrices are not positive definite! Check 3! "},
    };
    for (const Case& c : cases) {
        olvex_test::LogCapture log;
        Mat A = c.A, B = c.B, X(2, 2);
        Vec lambda(2);
        bool ok = true;
        UblasSolverEigenGenJacobi().solve_Eigen_System(A, B, X, lambda, ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(log.messages("warning"),
                  (std::vector<std::string>{"Error in UblasSolverEigenGenJacobi::solve_Eigen_System:",
                                            c.line, "Eigenvalue solution will be stopped!"}));
    }
}

TEST(GenJacobi, SizeOneIsTrivial) {
    olvex_test::LogCapture log;
    Mat A(1, 1), B(1, 1), X(1, 1);
    A(0, 0) = 6.0;
    B(0, 0) = 4.0;
    Vec lambda(1);
    bool ok = false;
    UblasSolverEigenGenJacobi().solve_Eigen_System(A, B, X, lambda, ok);
    EXPECT_DOUBLE_EQ(lambda(0), 1.5);
    EXPECT_DOUBLE_EQ(X(0, 0), 1.0);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(log.contains("Trivial case: Problem is of size 1!", "info"));
}

TEST(GenJacobiDeath, SizesThatDoNotFitEndTheRun) {
    Mat A(3, 3), B(3, 3), X(3, 3);
    Vec lambda(2);
    bool ok = false;
    OLVEX_EXPECT_FATAL(UblasSolverEigenGenJacobi().solve_Eigen_System(A, B, X, lambda, ok),
                       "Matrix and vector sizes do not fit!");
}

}  // namespace
