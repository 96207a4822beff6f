// Integration rules: the Gauss-Legendre table against an independent
// Golub-Welsch computation, exactness of the tensor-product rules, the
// triangle and tetrahedron rules, and the logged failures.

#include "math/integration/NumIntRule.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks numerical integration rules by summing weight times monomial over a rule's points and
// comparing with the closed-form integral. The helpers come first: an eigenvalue solver that
// derives line rules without the table under test, and small functions giving the reference
// moments. The tests then go from the raw table to line rules, tensor products, simplex rules,
// inputs that yield zero or empty rules, and the separate fixed point sets. Points, weights and
// their matrix and vector copies are checked against the same numbers, so a mismatch between the
// two storages shows up.
typedef long double Real;

// Golub-Welsch: the n-point Gauss-Legendre points are the eigenvalues of the
// symmetric tridiagonal Jacobi matrix with off-diagonal k / sqrt(4k^2 - 1);
// the weights are 2 v0^2 for the normalized eigenvectors v. The eigenproblem
// is solved by cyclic Jacobi rotations in extended precision.
void golub_Welsch(int n, std::vector<double>& points, std::vector<double>& weights) {
    // Here a starts as the Jacobi matrix and is driven to diagonal form, while v starts as the
    // identity and collects the rotations, so column i of v ends as the unit eigenvector for
    // a[i][i].
    std::vector<std::vector<Real> > a(n, std::vector<Real>(n, 0.0L)), v(n, std::vector<Real>(n, 0.0L));
    for (int i = 0; i < n; ++i) v[i][i] = 1.0L;
    for (int k = 1; k < n; ++k) a[k - 1][k] = a[k][k - 1] = k / std::sqrt(4.0L * k * k - 1.0L);
    for (int sweep = 0; sweep < 100; ++sweep) {
        Real off = 0.0L;
        for (int p = 0; p < n; ++p)
            for (int q = p + 1; q < n; ++q) off += a[p][q] * a[p][q];
        // The sum of squares falling below 1e-40 means each off-diagonal entry is under 1e-20, so
        // the diagonal holds the eigenvalues. For n = 1 the sum is empty and the loop ends at once
        // with point 0 and weight 2.
        if (off < 1e-40L) break;
        for (int p = 0; p < n; ++p)
            for (int q = p + 1; q < n; ++q) {
                // An entry that is already zero needs no rotation, and it would be the divisor of
                // theta on the next step.
                if (a[p][q] == 0.0L) continue;
                const Real theta = (a[q][q] - a[p][p]) / (2.0L * a[p][q]);
                // The smaller root of t^2 + 2 theta t - 1 = 0, which keeps the angle within 45
                // degrees. Theta = 0 must count as positive: for n = 2 both diagonal entries are
                // 0, so t = 1 and c = s = 0.7071, giving points -0.5774 and 0.5774 with weights 2
                // * 0.5 = 1.
                const Real t = (theta >= 0 ? 1.0L : -1.0L) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0L));
                const Real c = 1.0L / std::sqrt(t * t + 1.0L), s = t * c;
                for (int k = 0; k < n; ++k) {
                    // Both old values are saved first because each of the two new entries depends
                    // on both. This loop applies the rotation to columns p and q; the next one
                    // applies it to the rows, and the two together keep the matrix symmetric and
                    // its eigenvalues unchanged.
                    const Real akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < n; ++k) {
                    const Real apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                // The eigenvectors take the column rotation alone, since v is a running product of
                // rotations and not a similarity transform.
                for (int k = 0; k < n; ++k) {
                    const Real vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
    }
    std::vector<std::pair<Real, Real> > rule;
    for (int i = 0; i < n; ++i) rule.push_back(std::make_pair(a[i][i], 2.0L * v[0][i] * v[0][i]));
    // The rotations leave the eigenvalues in no fixed order. Sorting the pairs by point gives the
    // ascending order that the index-by-index table comparison relies on, and each weight moves
    // with its point.
    std::sort(rule.begin(), rule.end());
    points.clear();
    weights.clear();
    for (const auto& r : rule) {
        points.push_back(static_cast<double>(r.first));
        weights.push_back(static_cast<double>(r.second));
    }
}

// Integral of x^k over [-1, 1].
double line_Moment(int k) {
    // Odd powers cancel by symmetry; for even k the value is 2 / (k + 1), for example 2/5 for k =
    // 4.
    return (k % 2 == 1) ? 0.0 : 2.0 / (k + 1);
}

// Gives 1 for k = 0 even when x is 0, so the midpoint of an odd rule counts with its full weight
// in the degree-0 sum.
double power(double x, int k) {
    double r = 1.0;
    for (int i = 0; i < k; ++i) r *= x;
    return r;
}

// Works in double because the error formula needs up to 30!, about 2.65e32, far beyond the integer
// types.
double factorial(int n) {
    return n <= 1 ? 1.0 : n * factorial(n - 1);
}

// Point counts the table is expected to hold. The failure tests use 11 and 12, which lie in the
// gap before 15, so adding either count to the table means changing those tests too.
const std::vector<int> kTabulated = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15};

}  // namespace

TEST(NumIntRuleGauss, TableAgreesWithGolubWelsch) {
    for (int n : kTabulated) {
        SCOPED_TRACE(testing::Message() << n << " points");
        std::vector<double> x, w, xr, wr;
        NumIntRule::get_from_Gauss_Database(n, x, w);
        golub_Welsch(n, xr, wr);
        // The sizes are asserted, not merely expected, so a short table ends the test before the
        // loop indexes past its end.
        ASSERT_EQ(x.size(), static_cast<size_t>(n));
        ASSERT_EQ(w.size(), static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(x[i], xr[i], 1e-14) << "point " << i;
            EXPECT_NEAR(w[i], wr[i], 1e-14) << "weight " << i;
        }
    }
}

TEST(NumIntRuleGauss, LineRulesAreExactToDegreeTwoNMinusOneOnly) {
    for (int n : kTabulated) {
        SCOPED_TRACE(testing::Message() << n << " points");
        const NumIntRule rule(0, {n});
        ASSERT_EQ(rule.NumPts, n);
        ASSERT_EQ(rule.PointMatrix.size1(), static_cast<size_t>(n));
        ASSERT_EQ(rule.PointMatrix.size2(), 1u);
        // Runs one degree past the exact range. Degrees 0 to 2n - 1 must match the moment, and
        // degree 2n must miss it by the known amount, which shows that the rule is no better or
        // worse than an n-point Gauss rule.
        for (int k = 0; k <= 2 * n; ++k) {
            double sum = 0.0, sumMatrix = 0.0;
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(rule.Points[i].size(), 1u);
                sum += rule.Weights[i] * power(rule.Points[i][0], k);
                sumMatrix += rule.WeightVector(i) * power(rule.PointMatrix(i, 0), k);
            }
            if (k < 2 * n) {
                EXPECT_NEAR(sum, line_Moment(k), 1e-14) << "degree " << k;
                EXPECT_NEAR(sumMatrix, line_Moment(k), 1e-14) << "degree " << k;
            } else {
                // Degree 2n: the error of Gauss-Legendre is 2^(2n+1) (n!)^4 / ((2n+1) ((2n)!)^3) (2n)!.
                const double err = std::pow(2.0, 2 * n + 1) * std::pow(factorial(n), 4) /
                                   ((2 * n + 1) * std::pow(factorial(2 * n), 2));
                // For n = 2 the formula gives 32 * 16 / (5 * 576) = 0.1778, which equals 2/5 -
                // 2/9. The error shrinks to about 2.9e-9 at n = 15, still well above the absolute
                // tolerance of 1e-12, so the check keeps its meaning there.
                EXPECT_NEAR(line_Moment(k) - sum, err, 1e-12 + 1e-9 * err) << "degree " << k;
            }
        }
    }
}

TEST(NumIntRuleGauss, TwoThreeAndFifteenPointValues) {
    const NumIntRule two(0, {2});
    EXPECT_DOUBLE_EQ(two.Points[0][0], -0.5773502691896258);
    EXPECT_DOUBLE_EQ(two.Points[1][0], 0.5773502691896258);
    EXPECT_EQ(two.Weights, (std::vector<double>{1.0, 1.0}));
    const NumIntRule three(0, {3});
    EXPECT_DOUBLE_EQ(three.Points[0][0], -std::sqrt(0.6));
    EXPECT_EQ(three.Points[1][0], 0.0);
    EXPECT_DOUBLE_EQ(three.Weights[0], 0.5555555555555556);
    EXPECT_DOUBLE_EQ(three.Weights[1], 0.8888888888888888);
    const NumIntRule fifteen(0, {15});
    EXPECT_EQ(fifteen.Points[7][0], 0.0);
    double sum = 0.0;
    for (double w : fifteen.Weights) sum += w;
    // The weights of a line rule sum to the length of [-1, 1].
    EXPECT_NEAR(sum, 2.0, 1e-13);
    ASSERT_EQ(fifteen.LinePoints.size(), 1u);
    EXPECT_EQ(fifteen.LinePoints[0].size(), 15u);
}

TEST(NumIntRuleProduct, QuadrilateralAndHexahedronAreExactPerDirection) {
    // Unequal counts such as 2 x 3 and 3 x 2 reveal swapped directions: two points where three
    // belong would give 2/9 instead of 2/5 for the fourth power.
    const std::vector<std::vector<int> > quads = {{1, 1}, {2, 2}, {2, 3}, {3, 2}, {4, 5}, {15, 1}};
    for (const std::vector<int>& counts : quads) {
        SCOPED_TRACE(testing::Message() << "quad " << counts[0] << " x " << counts[1]);
        const NumIntRule rule(2, counts);
        ASSERT_EQ(rule.NumPts, counts[0] * counts[1]);
        ASSERT_EQ(rule.PointMatrix.size2(), 2u);
        // Each direction is exact up to its own degree 2n - 1, independently of the other. With 2
        // x 3 points, a runs to 3 and b to 5, and the double integral factors into two line
        // moments.
        for (int a = 0; a < 2 * counts[0]; ++a)
            for (int b = 0; b < 2 * counts[1]; ++b) {
                double sum = 0.0;
                for (int k = 0; k < rule.NumPts; ++k)
                    sum += rule.Weights[k] * power(rule.Points[k][0], a) * power(rule.Points[k][1], b);
                EXPECT_NEAR(sum, line_Moment(a) * line_Moment(b), 1e-13) << "x^" << a << " y^" << b;
            }
    }
    const std::vector<std::vector<int> > hexas = {{1, 1, 1}, {2, 2, 2}, {1, 2, 3}, {3, 3, 4}};
    for (const std::vector<int>& counts : hexas) {
        SCOPED_TRACE(testing::Message() << "hexa " << counts[0] << " x " << counts[1] << " x " << counts[2]);
        const NumIntRule rule(3, counts);
        ASSERT_EQ(rule.NumPts, counts[0] * counts[1] * counts[2]);
        ASSERT_EQ(rule.PointMatrix.size2(), 3u);
        for (int a = 0; a < 2 * counts[0]; ++a)
            for (int b = 0; b < 2 * counts[1]; ++b)
                for (int c = 0; c < 2 * counts[2]; ++c) {
                    double sum = 0.0;
                    for (int k = 0; k < rule.NumPts; ++k)
                        sum += rule.WeightVector(k) * power(rule.PointMatrix(k, 0), a) *
                               power(rule.PointMatrix(k, 1), b) * power(rule.PointMatrix(k, 2), c);
                    EXPECT_NEAR(sum, line_Moment(a) * line_Moment(b) * line_Moment(c), 1e-13)
                        << "x^" << a << " y^" << b << " z^" << c;
                }
    }
}

TEST(NumIntRuleProduct, PointOrderHasTheLastDirectionFastest) {
    const double a = 1.0 / std::sqrt(3.0), c = std::sqrt(0.6);
    const NumIntRule quad(2, {2, 3});
    // Rows are x, y and weight. Point k belongs to x index k / 3 and y index k % 3, so k = 4 is
    // (a, 0) with weight 1 * 8/9.
    const double expected[6][3] = {{-a, -c, 5.0 / 9.0}, {-a, 0.0, 8.0 / 9.0}, {-a, c, 5.0 / 9.0},
                                   {a, -c, 5.0 / 9.0},  {a, 0.0, 8.0 / 9.0},  {a, c, 5.0 / 9.0}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(quad.Points[k][0], expected[k][0], 1e-15) << k;
        EXPECT_NEAR(quad.Points[k][1], expected[k][1], 1e-15) << k;
        EXPECT_NEAR(quad.Weights[k], expected[k][2], 1e-15) << k;
    }
    ASSERT_EQ(quad.LinePoints.size(), 2u);
    EXPECT_EQ(quad.LinePoints[1].size(), 3u);

    const NumIntRule hexa(3, {1, 2, 3});
    ASSERT_EQ(hexa.NumPts, 6);
    const double w3[3] = {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(hexa.Points[k][0], 0.0);
        EXPECT_NEAR(hexa.Points[k][1], k < 3 ? -a : a, 1e-15);
        // The z index of the 1 x 2 x 3 rule is k % 3, the same as the y index of the quadrilateral
        // above, so that column of expected values is reused.
        EXPECT_NEAR(hexa.Points[k][2], expected[k][1], 1e-15);
        // The factor 2 is the weight of the single x point; the two y points contribute 1 each.
        EXPECT_NEAR(hexa.Weights[k], 2.0 * w3[k % 3], 1e-15);
    }
}

TEST(NumIntRuleSimplex, TriangleAndTetrahedronIntegrateTheirMonomials) {
    const NumIntRule tri(1, {1});
    ASSERT_EQ(tri.NumPts, 1);
    EXPECT_EQ(tri.Points[0], (std::vector<double>{1.0 / 3.0, 1.0 / 3.0}));
    // The weight is the area of the reference triangle, so sums need no further scaling, unlike
    // those of the tetrahedron.
    EXPECT_EQ(tri.Weights[0], 0.5);
    EXPECT_EQ(tri.WeightVector(0), 0.5);
    EXPECT_EQ(tri.PointMatrix(0, 1), 1.0 / 3.0);
    // Integrals over the reference triangle: 1 -> 1/2, xi -> 1/6, eta -> 1/6.
    EXPECT_NEAR(tri.Weights[0], 0.5, 1e-15);
    EXPECT_NEAR(tri.Weights[0] * tri.Points[0][0], 1.0 / 6.0, 1e-15);
    EXPECT_NEAR(tri.Weights[0] * tri.Points[0][1], 1.0 / 6.0, 1e-15);

    // The tetrahedron weights sum to 1: the rule gives 6 times the integral.
    struct Monomial { int a, b, c; double integral; };
    // Integral of xi^a eta^b zeta^c over the unit tetrahedron: a! b! c! / (a+b+c+3)!.
    const Monomial linear[] = {{0, 0, 0, 1.0 / 6.0}, {1, 0, 0, 1.0 / 24.0}, {0, 1, 0, 1.0 / 24.0}, {0, 0, 1, 1.0 / 24.0}};
    const Monomial quadratic[] = {{2, 0, 0, 1.0 / 60.0}, {0, 0, 2, 1.0 / 60.0}, {1, 1, 0, 1.0 / 120.0}, {0, 1, 1, 1.0 / 120.0}};
    const NumIntRule tet1(5, {1});
    const NumIntRule tet4(5, {4});
    for (const NumIntRule* rule : {&tet1, &tet4}) {
        SCOPED_TRACE(testing::Message() << rule->NumPts << "-point tetrahedron");
        for (const Monomial& m : linear) {
            double sum = 0.0;
            for (int k = 0; k < rule->NumPts; ++k)
                sum += rule->Weights[k] * power(rule->Points[k][0], m.a) * power(rule->Points[k][1], m.b) *
                       power(rule->Points[k][2], m.c);
            // Dividing by 6 turns the normalized sum into the integral over the unit tetrahedron.
            // The tolerance is loose because the four-point coordinates carry seven decimals.
            EXPECT_NEAR(sum / 6.0, m.integral, 1e-8) << m.a << m.b << m.c;
        }
    }
    // The four-point rule is of degree 2 (to its seven-decimal point values).
    for (const Monomial& m : quadratic) {
        double sum = 0.0;
        for (int k = 0; k < 4; ++k)
            sum += tet4.Weights[k] * power(tet4.Points[k][0], m.a) * power(tet4.Points[k][1], m.b) *
                   power(tet4.Points[k][2], m.c);
        EXPECT_NEAR(sum / 6.0, m.integral, 1e-8) << m.a << m.b << m.c;
    }
    EXPECT_EQ(tet1.WeightVector(0), 1.0);
    ASSERT_EQ(tet1.PointMatrix.size2(), 4u);
    EXPECT_EQ(tet1.PointMatrix(0, 3), 0.25);

    // Point matrix rows: volume coordinates (1 - xi - eta - zeta, xi, eta, zeta).
    const double alpha = 0.1381966, beta = 0.5854102;
    ASSERT_EQ(tet4.PointMatrix.size1(), 4u);
    ASSERT_EQ(tet4.PointMatrix.size2(), 4u);
    for (int i = 0; i < 4; ++i) {
        const std::vector<double>& p = tet4.Points[i];
        EXPECT_NEAR(tet4.PointMatrix(i, 0), 1.0 - p[0] - p[1] - p[2], 1e-15);
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(tet4.PointMatrix(i, j), i == j ? beta : alpha) << i << j;
            if (j > 0) {
                EXPECT_EQ(tet4.PointMatrix(i, j), p[j - 1]);
            }
        }
    }
}

TEST(NumIntRuleFailure, UnknownPointCountLogsAndLeavesZeroWeights) {
    // The capture is created before the rule because the messages are logged during construction.
    olvex_test::LogCapture log;
    const NumIntRule rule(0, {11});
    EXPECT_EQ(log.messages("error"),
              (std::vector<std::string>{"Error in NumIntRule::get_from_Gauss_Database:",
                                        "Definition for 11 integration points not yet implemented", " "}));
    ASSERT_EQ(rule.NumPts, 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(rule.Points[i], std::vector<double>(1, 0.0));
        EXPECT_EQ(rule.Weights[i], 0.0);
        EXPECT_EQ(rule.WeightVector(i), 0.0);
    }

    // The table call on its own: outputs resized to n zeros.
    std::vector<double> x(3, 7.0), w;
    NumIntRule::get_from_Gauss_Database(12, x, w);
    EXPECT_EQ(x, std::vector<double>(12, 0.0));
    EXPECT_EQ(w, std::vector<double>(12, 0.0));
}

TEST(NumIntRuleFailure, UnknownTypesAndUnusedCounts) {
    const std::vector<std::string> kUnknownType = {"Error in NumIntRule::NumIntRule:", "unknown integration type.", " "};
    {
        olvex_test::LogCapture log;
        // Type 1 is known with one point; with three it reports the unknown-type message, yet the
        // points are still sized to two zero coordinates each.
        const NumIntRule tri(1, {3});
        EXPECT_EQ(log.messages("error"), kUnknownType);
        ASSERT_EQ(tri.NumPts, 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(tri.Points[i], std::vector<double>(2, 0.0));
            EXPECT_EQ(tri.Weights[i], 0.0);
        }
    }
    {
        olvex_test::LogCapture log;
        const NumIntRule none(4, {2});
        EXPECT_TRUE(log.messages("error").empty());
        EXPECT_EQ(none.NumPts, 2);
        // The points exist but have no coordinates, in contrast to the zero-filled ones of the
        // triangle case, so code that reads a coordinate must check the size first.
        EXPECT_EQ(none.Points, std::vector<std::vector<double> >(2));
        EXPECT_EQ(none.Weights, std::vector<double>(2, 0.0));
        EXPECT_EQ(none.PointMatrix.size1(), 0u);
        EXPECT_EQ(none.PointMatrix.size2(), 0u);

        const NumIntRule tet3(5, {3});
        EXPECT_TRUE(log.messages("error").empty());
        EXPECT_EQ(tet3.NumPts, 3);
        EXPECT_EQ(tet3.Points, std::vector<std::vector<double> >(3));
        EXPECT_EQ(tet3.Weights, std::vector<double>(3, 0.0));
    }
    for (int type : {6, -1}) {
        olvex_test::LogCapture log;
        const NumIntRule rule(type, {2, 2});
        EXPECT_EQ(log.messages("error"), kUnknownType);
        EXPECT_EQ(rule.NumPts, 4);
        EXPECT_EQ(rule.Points, std::vector<std::vector<double> >(4));
        EXPECT_EQ(rule.Weights, std::vector<double>(4, 0.0));
    }
    {
        // A count beyond those the type uses still enters the number of points.
        const NumIntRule quad(2, {2, 2, 2});
        // The point count is the product 2 * 2 * 2 = 8, while the quadrilateral fills just the
        // first four entries. The other four stay at zero weight and add nothing to a sum.
        ASSERT_EQ(quad.NumPts, 8);
        ASSERT_EQ(quad.PointMatrix.size1(), 8u);
        EXPECT_EQ(quad.Weights[3], 1.0);
        for (int k = 4; k < 8; ++k) {
            EXPECT_EQ(quad.Points[k], std::vector<double>(2, 0.0));
            EXPECT_EQ(quad.Weights[k], 0.0);
            EXPECT_EQ(quad.PointMatrix(k, 0), 0.0);
        }
    }
}

TEST(NumIntRuleFailure, CountsThatCannotMakeARuleLeaveItEmptyWithoutCrashing) {
    {
        olvex_test::LogCapture log;
        const NumIntRule rule(3, {2, 2});  // a hexahedron needs three counts
        EXPECT_TRUE(log.contains("integration type 3 needs 3 numbers of points per direction, 2 given.", "error"));
        EXPECT_EQ(rule.NumPts, 4);
        EXPECT_EQ(rule.Weights, std::vector<double>(4, 0.0));
    }
    {
        olvex_test::LogCapture log;
        const NumIntRule rule(0, {});
        EXPECT_TRUE(log.contains("integration type 0 needs 1 numbers of points per direction, 0 given.", "error"));
        // With no counts the product is the empty product 1, so one zero weight remains.
        EXPECT_EQ(rule.Weights, std::vector<double>(1, 0.0));
    }
    {
        olvex_test::LogCapture log;
        // A negative count gives zero points, not the product -6, which could not serve as a size.
        const NumIntRule rule(2, {-2, 3});
        EXPECT_TRUE(log.contains("invalid numbers of integration points per direction.", "error"));
        EXPECT_EQ(rule.NumPts, 0);
        EXPECT_TRUE(rule.Points.empty());
    }
    {
        // A zero count of an unused direction gives no points at all.
        const NumIntRule line(0, {3, 0});
        EXPECT_EQ(line.NumPts, 0);
        EXPECT_TRUE(line.Weights.empty());
        const NumIntRule quad(2, {2, 2, 0});
        EXPECT_EQ(quad.NumPts, 0);
        const NumIntRule tri(1, {1, 0});
        EXPECT_EQ(tri.NumPts, 0);
    }
}

TEST(NumIntRule, PointsAndWeightsCopy) {
    const NumIntRule rule(2, {2, 2});
    boost::numeric::ublas::matrix<double> points;
    boost::numeric::ublas::vector<double> weights;
    int n = 0;
    rule.get_Points_And_Weights(points, weights, n);
    EXPECT_EQ(n, 4);
    ASSERT_EQ(points.size1(), 4u);
    ASSERT_EQ(points.size2(), 2u);
    ASSERT_EQ(weights.size(), 4u);
    // Point 3 is the last of the 2 x 2 rule, so its first coordinate is the positive one.
    EXPECT_NEAR(points(3, 0), 1.0 / std::sqrt(3.0), 1e-15);
    EXPECT_EQ(weights(2), 1.0);
}

TEST(FixedGaussSets, LayoutAndExactness) {
    std::vector<std::vector<double> > points;
    // The value 42 is a marker: it must survive the call for set 1, which puts the weight in the
    // fourth component of the point and leaves this vector alone.
    std::vector<double> weights = {42.0};

    // The first argument is a set number, not a point count: sets 5, 6 and 7 hold 8, 12 and 27
    // points.
    get_from_Fixed_Set_Database(1, points, weights);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0], (std::vector<double>{0.0, 0.0, 0.0, 4.0}));
    EXPECT_EQ(weights, std::vector<double>{42.0});  // weight is the fourth component here

    get_from_Fixed_Set_Database(4, points, weights);
    ASSERT_EQ(points.size(), 4u);
    const double a = 1.0 / std::sqrt(3.0);
    EXPECT_EQ(points[1], (std::vector<double>{a, -a, 0.0, 2.0}));
    EXPECT_EQ(points[3], (std::vector<double>{-a, a, 0.0, 2.0}));

    get_from_Fixed_Set_Database(5, points, weights);
    ASSERT_EQ(points.size(), 8u);
    EXPECT_EQ(weights, std::vector<double>(8, 1.0));
    // In this set the weights go to the separate vector, and the fourth component is 0.
    EXPECT_EQ(points[4], (std::vector<double>{-a, -a, a, 0.0}));

    get_from_Fixed_Set_Database(6, points, weights);
    ASSERT_EQ(points.size(), 12u);
    EXPECT_DOUBLE_EQ(points[5][2], 0.0);
    EXPECT_DOUBLE_EQ(points[5][3], 8.0 / 9.0);
    EXPECT_DOUBLE_EQ(points[11][2], std::sqrt(0.6));

    // 27 points, first coordinate fastest; exact for x^4 y^2 z^4.
    get_from_Fixed_Set_Database(7, points, weights);
    ASSERT_EQ(points.size(), 27u);
    ASSERT_EQ(points[0].size(), 3u);
    EXPECT_DOUBLE_EQ(points[1][0], 0.0);
    // Index 1 has moved in x while z is still at its lowest value, the reverse of the order
    // NumIntRule uses, so indices cannot be carried over between the two.
    EXPECT_DOUBLE_EQ(points[1][2], -std::sqrt(0.6));
    double sum = 0.0;
    for (size_t k = 0; k < 27; ++k)
        sum += weights[k] * power(points[k][0], 4) * power(points[k][1], 2) * power(points[k][2], 4);
    // Three points per direction are exact to degree 5, so the powers 4, 2 and 4 are all covered:
    // 2/5 * 2/3 * 2/5 = 0.1067.
    EXPECT_NEAR(sum, line_Moment(4) * line_Moment(2) * line_Moment(4), 1e-14);

    // An unknown set number leaves both outputs as they were, so a caller would keep the previous
    // set. The line table instead overwrites its outputs with zeros.
    const std::vector<std::vector<double> > before = points;
    get_from_Fixed_Set_Database(8, points, weights);
    EXPECT_EQ(points, before);
    EXPECT_EQ(weights.size(), 27u);
}
