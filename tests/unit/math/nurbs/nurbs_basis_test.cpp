// Knot spans, B-spline basis functions and their derivatives, the helper
// functions and the ID counter, checked against hand values and an
// independent Cox-de Boor evaluation.

#include "unit/math/nurbs/NurbsTestTools.h"
#include "math/NURBS_Toolbox/NurbsBasis.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using nurbs_test::vec;

namespace {
// One text serves for parameters above the range, below it and NaN.
const char* kOutOfRange = "Out of range: Knot of Interest is not an element of the knot vector";
}

// The arguments after the knots are u, the degree p and the last function index n, so a knot
// vector has n + p + 2 entries, here 2 + 2 + 2 = 6. The result i satisfies U[i] <= u < U[i+1],
// except at the upper end.
TEST(NurbsKnotSpan, HandCases) {
    const NurbsVector U1 = vec({0, 0, 0, 1, 1, 1});
    EXPECT_EQ(NurbsBasis::find_Knot_Span(U1, 1.0, 2, 2), 2);
    EXPECT_EQ(NurbsBasis::find_Knot_Span(U1, 0.0, 2, 2), 2);
    EXPECT_EQ(NurbsBasis::find_Knot_Span(U1, 0.5, 2, 2), 2);

    const NurbsVector U2 = vec({0, 0, 0, 0.5, 1, 1, 1});
    // Spans are closed on the left: 0.5 already belongs to [0.5, 1), which starts at index 3,
    // while 0.4999 is still in span 2.
    EXPECT_EQ(NurbsBasis::find_Knot_Span(U2, 0.5, 2, 3), 3);
    EXPECT_EQ(NurbsBasis::find_Knot_Span(U2, 0.4999, 2, 3), 2);
    EXPECT_EQ(NurbsBasis::find_Knot_Span(U2, 1.0, 2, 3), 3);  // the end lands in the last span
    // A parameter one rounding step outside either end is accepted and put into the nearest span,
    // so that noise from a caller's arithmetic does not end the run.
    EXPECT_EQ(NurbsBasis::find_Knot_Span(U2, std::nextafter(1.0, 2.0), 2, 3), 3);
    EXPECT_EQ(NurbsBasis::find_Knot_Span(U2, std::nextafter(0.0, -1.0), 2, 3), 2);

    // The textbook vector: u = 2.5 lies in [U4, U5) = [2, 3).
    const NurbsVector U3 = vec({0, 0, 0, 1, 2, 3, 4, 4, 5, 5, 5});
    EXPECT_EQ(NurbsBasis::find_Knot_Span(U3, 2.5, 2, 7), 4);
    // At an interior double knot the span starts at its last copy.
    EXPECT_EQ(NurbsBasis::find_Knot_Span(U3, 4.0, 2, 7), 7);
    // At the end knot the half-open rule would find no span, so the last non-empty one, [U7, U8) =
    // [4, 5), is returned.
    EXPECT_EQ(NurbsBasis::find_Knot_Span(U3, 5.0, 2, 7), 7);
}

TEST(NurbsKnotSpan, ParameterOutsideTheRangeEndsTheRun) {
    const NurbsVector U = vec({0, 0, 0, 0.5, 1, 1, 1});
    OLVEX_EXPECT_FATAL(NurbsBasis::find_Knot_Span(U, 1.001, 2, 3), kOutOfRange);
    // Below the first knot: the bisection would never end.
    OLVEX_EXPECT_FATAL(NurbsBasis::find_Knot_Span(U, -0.001, 2, 3), kOutOfRange);
    // Comparisons with NaN are false, so a range test that only asks whether u is too small or too
    // large would let it pass.
    OLVEX_EXPECT_FATAL(NurbsBasis::find_Knot_Span(U, std::nan(""), 2, 3), kOutOfRange);
}

TEST(NurbsKnotSpan, RangesEndingAtZeroOrBelow) {
    // A tolerance made by scaling the last knot would vanish when that knot is 0 and would point
    // into the range when it is negative. These vectors check that the limits hold there too.
    const NurbsVector U = vec({-2, -2, -1, 0, 0});  // p = 1, n = 2
    EXPECT_EQ(NurbsBasis::find_Knot_Span(U, -2.0, 1, 2), 1);
    EXPECT_EQ(NurbsBasis::find_Knot_Span(U, -1.5, 1, 2), 1);
    EXPECT_EQ(NurbsBasis::find_Knot_Span(U, -0.5, 1, 2), 2);
    EXPECT_EQ(NurbsBasis::find_Knot_Span(U, 0.0, 1, 2), 2);
    OLVEX_EXPECT_FATAL(NurbsBasis::find_Knot_Span(U, 0.01, 1, 2), kOutOfRange);
    OLVEX_EXPECT_FATAL(NurbsBasis::find_Knot_Span(U, -2.01, 1, 2), kOutOfRange);

    // A single span, [-4, -3], with both ends below zero; either end must still return index 1.
    const NurbsVector N = vec({-4, -4, -3, -3});  // p = 1, n = 1, ends below 0
    EXPECT_EQ(NurbsBasis::find_Knot_Span(N, -3.0, 1, 1), 1);
    EXPECT_EQ(NurbsBasis::find_Knot_Span(N, -3.5, 1, 1), 1);
    OLVEX_EXPECT_FATAL(NurbsBasis::find_Knot_Span(N, -2.9, 1, 1), kOutOfRange);
    OLVEX_EXPECT_FATAL(NurbsBasis::find_Knot_Span(N, -4.1, 1, 1), kOutOfRange);
}

TEST(NurbsBasisFunctions, TextbookValuesAndDerivatives) {
    // U = (0,0,0,1,2,3,4,4,5,5,5), p = 2, u = 2.5: N = (1/8, 3/4, 1/8),
    // N' = (-1/2, 0, 1/2), N'' = (1, -2, 1).
    const NurbsVector U = vec({0, 0, 0, 1, 2, 3, 4, 4, 5, 5, 5});
    NurbsVector N;
    // Only the p + 1 functions that can be non-zero on span 4 are returned; entry j belongs to
    // function 4 - 2 + j. By hand, N(0) = (3 - 2.5)^2 / ((3 - 1) * (3 - 2)) = 0.125.
    NurbsBasis::eval_Basis_Functions(N, U, 2.5, 4, 2);
    ASSERT_EQ(N.size(), 3u);
    EXPECT_DOUBLE_EQ(N(0), 0.125);
    EXPECT_DOUBLE_EQ(N(1), 0.75);
    EXPECT_DOUBLE_EQ(N(2), 0.125);

    NurbsMatrix D;
    // Row a holds the derivative of order a, with row 0 the values themselves. Order 3 exceeds the
    // degree 2, so the last row must be zero.
    NurbsBasis::eval_Basis_Function_Derivatives(D, U, 2.5, 4, 2, 3);
    ASSERT_EQ(D.size1(), 4u);
    ASSERT_EQ(D.size2(), 3u);
    const double expected[4][3] = {{0.125, 0.75, 0.125}, {-0.5, 0, 0.5}, {1, -2, 1}, {0, 0, 0}};
    for (int a = 0; a < 4; ++a)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(D(a, j), expected[a][j], 1e-15) << a << "," << j;

    // Without interior knots the functions are the Bernstein polynomials (1 - u)^2, 2u(1 - u) and
    // u^2.
    const NurbsVector U1 = vec({0, 0, 0, 1, 1, 1});
    NurbsBasis::eval_Basis_Functions(N, U1, 0.5, 2, 2);
    EXPECT_DOUBLE_EQ(N(0), 0.25);
    EXPECT_DOUBLE_EQ(N(1), 0.5);
    EXPECT_DOUBLE_EQ(N(2), 0.25);

    // Order 2 on a degree-1 vector: the second row is zero.
    NurbsBasis::eval_Basis_Function_Derivatives(D, vec({0, 0, 1, 1}), 0.3, 1, 1, 2);
    // The two functions are 1 - u and u, so their slopes are -1 and 1 wherever u lies.
    EXPECT_DOUBLE_EQ(D(1, 0), -1.0);
    EXPECT_DOUBLE_EQ(D(1, 1), 1.0);
    EXPECT_EQ(D(2, 0), 0.0);
    EXPECT_EQ(D(2, 1), 0.0);
}

TEST(NurbsBasisFunctions, AgreeWithCoxDeBoorOnRandomKnotVectors) {
    // The fixed seed repeats the same sequence of cases, so a failure can be reproduced from the
    // trial number.
    std::mt19937 rng(20261212);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 60; ++trial) {
        // The degree runs through 1 to 5, and n exceeds it by 0 to 5, which is also the number of
        // interior knots.
        const int p = 1 + trial % 5;
        const int n = p + static_cast<int>(unit(rng) * 6);
        // Clamped vector with random interior knots, some of them repeated.
        std::vector<double> interior;
        while (static_cast<int>(interior.size()) < n - p) {
            // The grid runs from -0.5 to 1.5 in steps of 0.1. The two ends are rejected below, and
            // so is a knot that already occurs p times.
            const double knot = std::round(unit(rng) * 20.0) / 10.0 - 0.5;  // on a grid: repeats happen
            if (knot > -0.5 && knot < 1.5 &&
                std::count(interior.begin(), interior.end(), knot) < p)
                interior.push_back(knot);
        }
        std::sort(interior.begin(), interior.end());
        // Each end knot appears p + 1 times, which with n - p interior knots gives the required n
        // + p + 2 entries.
        std::vector<double> U(p + 1, -0.5);
        U.insert(U.end(), interior.begin(), interior.end());
        U.insert(U.end(), p + 1, 1.5);
        const NurbsVector Uv = vec(U);

        for (int sample = 0; sample < 10; ++sample) {
            const double u = -0.5 + 2.0 * unit(rng);
            // At a knot the derivatives may jump, so a comparison there would depend on the side
            // taken. This also drops u = -0.5.
            if (std::find(U.begin(), U.end(), u) != U.end()) continue;
            const int span = NurbsBasis::find_Knot_Span(Uv, u, p, n);
            // With a wrong span the comparisons below would pair the wrong functions, so the test
            // stops here.
            ASSERT_TRUE(U[span] <= u && u < U[span + 1]);
            // One order above the degree, to include a row that must vanish.
            const int k = p + 1;
            NurbsMatrix D;
            NurbsBasis::eval_Basis_Function_Derivatives(D, Uv, u, span, p, k);
            NurbsVector N;
            NurbsBasis::eval_Basis_Functions(N, Uv, u, span, p);
            for (int j = 0; j <= p; ++j) {
                const double ref = nurbs_test::cox_de_boor(U, span - p + j, p, u);
                EXPECT_NEAR(N(j), ref, 1e-13);
                for (int a = 0; a <= k; ++a) {
                    const double ref_d = nurbs_test::cox_de_boor_derivative(U, span - p + j, p, a, u);
                    // Derivatives grow with powers of the inverse knot spacing, so the tolerance
                    // scales with the reference value; the added 1 keeps it usable near zero.
                    EXPECT_NEAR(D(a, j), ref_d, 1e-9 * (1.0 + std::fabs(ref_d)))
                        << "trial " << trial << " order " << a << " function " << j;
                }
            }
        }
    }
}

TEST(NurbsBasisHelpers, BinomialsKnotTestAndDivision) {
    const std::vector<std::vector<double>> bin = NurbsBasis::comp_Binomial_Coefficients(3);
    const std::vector<std::vector<double>> expected = {{1}, {1, 1}, {1, 2, 1}, {1, 3, 3, 1}};
    EXPECT_EQ(bin, expected);
    const std::vector<std::vector<double>> big = NurbsBasis::comp_Binomial_Coefficients(10);
    EXPECT_EQ(big[10][5], 252.0);

    // Repeated knots are allowed and only a decrease, such as 0.6 to 0.5, is refused. Vectors with
    // no or one knot have no pair to compare and pass.
    EXPECT_TRUE(NurbsBasis::check_Knot_Vector({0, 0, 0.5, 0.5, 1, 1}));
    EXPECT_FALSE(NurbsBasis::check_Knot_Vector({0, 0.6, 0.5, 1}));
    EXPECT_TRUE(NurbsBasis::check_Knot_Vector({}));
    EXPECT_TRUE(NurbsBasis::check_Knot_Vector({3}));

    EXPECT_EQ(compute_binomial(4, 2), 6);
    EXPECT_EQ(compute_binomial(5, 0), 1);
    EXPECT_EQ(compute_binomial(5, 5), 1);
    EXPECT_EQ(compute_binomial(20, 10), 184756);
    // Outside 0 <= k <= n the coefficient is 0, so callers can sum without guarding the limits.
    EXPECT_EQ(compute_binomial(3, 4), 0);
    EXPECT_EQ(compute_binomial(3, -1), 0);
    EXPECT_EQ(ceil_division(7, 2), 4);
    EXPECT_EQ(ceil_division(6, 2), 3);
    EXPECT_EQ(max_value(1.0, 2.0), 2.0);
    EXPECT_EQ(min_value(1.0, 2.0), 1.0);
}

TEST(NurbsBasisIds, ExplicitAndGeneratedIdsShareOneCounter) {
    // The counter is static and shared by the whole program, so it is set to a known value before
    // the IDs are checked.
    NurbsBasis::max_Id = 0;
    NurbsBasis a(7);
    NurbsBasis b;
    EXPECT_EQ(a.get_ID(), 7);
    EXPECT_EQ(b.get_ID(), 8);
    EXPECT_EQ(NurbsBasis::max_Id, 8);
    // An explicit ID below the maximum is kept as given and must not lower the counter, or later
    // generated IDs would repeat.
    NurbsBasis c(3);
    EXPECT_EQ(c.get_ID(), 3);
    EXPECT_EQ(NurbsBasis::max_Id, 8);
    EXPECT_EQ(a.get_Tol(), std::ldexp(1.0, -52));

    // The largest 32-bit int: counting on would overflow, so the counter must stay where it is.
    NurbsBasis::max_Id = 2147483647;
    NurbsBasis d;
    EXPECT_EQ(NurbsBasis::max_Id, 2147483647);
    // Reset so that tests running later do not start from the exhausted counter.
    NurbsBasis::max_Id = 0;
}
