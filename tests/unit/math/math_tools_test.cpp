/*
 * Checks the matrix, tensor and polygon helpers of MathTools against values worked out by hand,
 * closed forms, central differences or a second computation of the same quantity. The builders at
 * the top turn literals into fixed-size ublas objects, which the cases hand to the helpers.
 * Several helpers write their result over their input or into reference arguments, so a test that
 * needs the input afterwards keeps its own copy. Where a helper reports a problem, the test either
 * captures the log and compares the messages or expects a fatal end with a matching text.
 */
#include "fem_kernel/node/Node.h"
#include "fem_kernel/node/NodeGeometry.h"
#include "math/MathTools.h"
#include "support/LogCapture.h"
#include "unit/fem_kernel/KernelFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using V3 = ublas::bounded_vector<double, 3>;
using M3 = ublas::bounded_matrix<double, 3, 3>;
using M2 = ublas::bounded_matrix<double, 2, 2>;

V3 v3(double a, double b, double c) {
    V3 v;
    v(0) = a;
    v(1) = b;
    v(2) = c;
    return v;
}

// Fills the matrix row by row, so a literal reads like the written matrix. The list must hold at
// least nine values, because the iterator advances without a check.
M3 m3(std::initializer_list<double> values) {
    M3 m;
    auto it = values.begin();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m(i, j) = *it++;
    return m;
}

M2 m2(double a, double b, double c, double d) {
    M2 m;
    m(0, 0) = a;
    m(0, 1) = b;
    m(1, 0) = c;
    m(1, 1) = d;
    return m;
}

// The tolerance is absolute, a few rounding steps for components near 1, so this suits unit
// vectors and small whole numbers. The check does not stop at the first mismatch; the index tells
// which component failed.
void expect_V3(const V3& a, const V3& b) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a(i), b(i), 1e-15) << "component " << i;
}

}  // namespace

// Closed-form 2x2 eigenvalues: lambda = tr/2 +- sqrt(tr^2/4 - det).
TEST(MathTools, EigenvaluesOf2x2Matrices) {
    // l1 is the larger root and is expected at (0, 0), l2 at (1, 1). For the second case 7/2 +-
    // sqrt(49/4 - 10) = 3.5 +- 1.5, hence 5 and 2.
    struct Case {
        M2 A;
        double l1, l2;
    } cases[] = {
        {m2(2, 1, 1, 2), 3.0, 1.0},
        {m2(4, 1, 2, 3), 5.0, 2.0},     // not symmetric: tr 7, det 10
        {m2(1, 2, 2, -2), 2.0, -3.0},   // tr -1, det -6
    };
    for (const Case& c : cases) {
        // The call replaces its argument by the diagonal matrix of eigenvalues, so it works on a
        // copy of the const case.
        M2 A = c.A;
        compute_eigenvalues(A, true);
        EXPECT_NEAR(A(0, 0), c.l1, 1e-12);
        EXPECT_NEAR(A(1, 1), c.l2, 1e-12);
        // Compared exactly: the off-diagonal entries must be set to zero, not merely be reduced to
        // a small residue.
        EXPECT_EQ(A(0, 1), 0.0);
        EXPECT_EQ(A(1, 0), 0.0);
    }
}

TEST(MathTools, EigenvaluesOfRepeated2x2ReportAndKeepTheMatrix) {
    olvex_test::LogCapture log;
    // Twice the identity has tr^2/4 - det = 4 - 4 = 0, and a discriminant of zero already takes
    // the reporting branch. The matrix stays as it was.
    M2 A = m2(2, 0, 0, 2);
    compute_eigenvalues(A, true);
    EXPECT_EQ(A(0, 0), 2.0);
    EXPECT_EQ(A(1, 1), 2.0);
    EXPECT_EQ(log.messages("warning"), (std::vector<std::string>{"Tools::compute_eigenvalue, Discriminant negative! ",
                                                                 "Eigenvalues not computed!"}));
    // Cleared so that the second call is judged alone: with false as last argument the same input
    // must log no warning.
    log.clear();
    compute_eigenvalues(A, false);
    EXPECT_TRUE(log.messages("warning").empty());
}

// The derivative checked against a central difference of the eigenvalues.
TEST(MathTools, EigenvalueDerivativeMatchesFiniteDifference) {
    // tr 4 and det 2 give 2 +- sqrt(2). The two roots are well apart, which the derivative needs,
    // since the square root in the closed form has no finite slope at a double root.
    const M2 A0 = m2(3, 1, 1, 1);
    const M2 dA0 = m2(0.5, -0.2, -0.2, 0.3);
    // Both arguments are overwritten, A by the eigenvalues and dA by their derivatives, so the
    // difference quotient below starts from the untouched A0 and dA0.
    M2 A = A0, dA = dA0;
    compute_eigenvalues_deriv(A, dA, true);
    // The truncation error of order h^2 and the rounding error of order 1e-16 / h both stay far
    // below the tolerance of 1e-6.
    const double h = 1e-6;
    M2 Ap = A0 + h * dA0, Am = A0 - h * dA0;
    compute_eigenvalues(Ap, true);
    compute_eigenvalues(Am, true);
    EXPECT_NEAR(A(0, 0), 2.0 + std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(dA(0, 0), (Ap(0, 0) - Am(0, 0)) / (2 * h), 1e-6);
    EXPECT_NEAR(dA(1, 1), (Ap(1, 1) - Am(1, 1)) / (2 * h), 1e-6);
}

// Symmetric 3x3: eigenvalues known in closed form.
TEST(MathTools, EigenvaluesOfSymmetric3x3) {
    // The expected eigenvalues are listed in ascending order, because the computed diagonal is
    // sorted before the comparison.
    struct Case {
        M3 A;
        std::vector<double> eig;
    } cases[] = {
        {m3({2, 1, 0, 1, 2, 0, 0, 0, 5}), {1.0, 3.0, 5.0}},
        {m3({4, 1, 1, 1, 4, 1, 1, 1, 4}), {3.0, 3.0, 6.0}},   // J + 3I
        {m3({-2, 0, 0, 0, 7, 0, 0, 0, 1}), {-2.0, 1.0, 7.0}},
        // Singular matrices: zero columns (uniaxial and plane stress states, an
        // unloaded point) and two equal columns.
        {m3({5, 0, 0, 0, 0, 0, 0, 0, 0}), {0.0, 0.0, 5.0}},
        {m3({0, 0, 0, 0, 0, 0, 0, 0, 0}), {0.0, 0.0, 0.0}},
        {m3({3, 1, 0, 1, -1, 0, 0, 0, 0}), {1.0 - std::sqrt(5.0), 0.0, 1.0 + std::sqrt(5.0)}},
        {m3({1, 1, 0, 1, 1, 0, 0, 0, 3}), {0.0, 2.0, 3.0}},
    };
    for (const Case& c : cases) {
        M3 A = c.A;
        // A new capture for each case, so that a warning is charged to the matrix that caused it.
        olvex_test::LogCapture log;
        compute_eigenvalues(A, 500, 1e-14, true);
        EXPECT_TRUE(log.messages("warning").empty());
        // The test does not rely on the order in which the eigenvalues land on the diagonal, so
        // they are sorted first.
        std::vector<double> diag = {A(0, 0), A(1, 1), A(2, 2)};
        std::sort(diag.begin(), diag.end());
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(diag[i], c.eig[i], 1e-6);
    }
}

TEST(MathTools, EigenvaluesOf3x3ReportWhenAccuracyIsNotReached) {
    olvex_test::LogCapture log;
    M3 A = m3({2, 1, 0, 1, 2, 0, 0, 0, 5});
    // An accuracy of 1e-30 cannot be met within a limit of 2, which forces the reporting path on a
    // matrix that converges under the settings of the test above.
    compute_eigenvalues(A, 2, 1e-30, true);
    // ASSERT rather than EXPECT: the next line indexes the messages and must not run on an empty
    // list.
    ASSERT_EQ(log.messages("warning").size(), 2u);
    EXPECT_EQ(log.messages("warning")[0], "Demanded accuarcy in 'compute_eigenvalues' not reached!");
}

TEST(MathTools, InversesGiveTheIdentity) {
    // Pivoting case: first column (0, 3); inverse by hand is ((-2/3, 1/3), (1, 0)).
    ublas::matrix<double> A(2, 2);
    // The zero at (0, 0) cannot serve as divisor, so elimination has to swap the rows first. The
    // determinant is 0 * 2 - 1 * 3 = -3.
    A(0, 0) = 0; A(0, 1) = 1; A(1, 0) = 3; A(1, 1) = 2;
    ublas::matrix<double> inv = compute_inverse(A);
    EXPECT_NEAR(inv(0, 0), -2.0 / 3.0, 1e-14);
    EXPECT_NEAR(inv(0, 1), 1.0 / 3.0, 1e-14);
    EXPECT_NEAR(inv(1, 0), 1.0, 1e-14);
    EXPECT_NEAR(inv(1, 1), 0.0, 1e-14);

    // The smallest size, where the inverse is just the reciprocal; 1/4 is exact in binary, so
    // equality can be asked for.
    ublas::matrix<double> one(1, 1);
    one(0, 0) = 4.0;
    EXPECT_EQ(compute_inverse(one)(0, 0), 0.25);

    // The determinant of B is 6, so the inverse exists. The general routine and the closed 3x3
    // form are both judged by B times inverse, which needs no inverse worked out by hand.
    const M3 B = m3({2, 0, 1, 1, 3, 2, 1, 1, 2});
    ublas::matrix<double> Bd(B);
    const ublas::matrix<double> prod_general = ublas::prod(Bd, compute_inverse(Bd));
    const M3 prod_closed = ublas::prod(B, compute_inverse_3x3(B));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(prod_general(i, j), i == j ? 1.0 : 0.0, 1e-13);
            EXPECT_NEAR(prod_closed(i, j), i == j ? 1.0 : 0.0, 1e-13);
        }
}

TEST(MathTools, Determinants) {
    // Cofactor expansion by hand: 2*(6-2) - 0 + 1*(1-3) = 6.
    const M3 A = m3({2, 0, 1, 1, 3, 2, 1, 1, 2});
    EXPECT_DOUBLE_EQ(det_3x3(A), 6.0);
    // Derivative of det(A + tB) against a central difference (det is cubic in t).
    const M3 B = m3({1, 2, 0, 0, 1, -1, 3, 0, 1});
    // For a cubic the central difference is off by h^2 times the t^3 coefficient, which is det(B)
    // = -5. That makes 5e-6 here, just inside the tolerance of 1e-5, so a larger step would fail.
    const double h = 1e-3;
    EXPECT_NEAR(det_3x3_deriv(A, B), (det_3x3(A + h * B) - det_3x3(A - h * B)) / (2 * h), 1e-5);
    // Unit tetrahedron stored by coordinate rows: six times the volume 1/6.
    ublas::bounded_matrix<double, 4, 4> T;
    // The nines stand where the row of ones belongs. The result 1 shows that the stored first row
    // is not used; with it the determinant would be 9.
    const double rows[4][4] = {{9, 9, 9, 9}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) T(i, j) = rows[i][j];
    EXPECT_DOUBLE_EQ(det_4x4_unit_row(T), 1.0);
    // Scaling the corners by 2 scales the volume by 8.
    for (int i = 1; i < 4; ++i)
        for (int j = 0; j < 4; ++j) T(i, j) *= 2.0;
    EXPECT_DOUBLE_EQ(det_4x4_unit_row(T), 8.0);
}

TEST(MathTools, TangentSystemOfANormal) {
    // The length 5 shows that n is normalised in place. With the x axis as helper direction, n x
    // e_x = (0, 1, 0) is t2, and t2 x n = (1, 0, 0) is t1.
    V3 n = v3(0, 0, 5), t1, t2;
    compute_Cartesian_Tangent_System(n, t1, t2);
    expect_V3(n, v3(0, 0, 1));
    expect_V3(t2, v3(0, 1, 0));
    expect_V3(t1, v3(1, 0, 0));

    // |n0| = |n1| < |n2| takes the x axis: t2 = n x e_x / |..| = (0, 2, -1)/sqrt(5).
    n = v3(1, 1, 2);
    compute_Cartesian_Tangent_System(n, t1, t2);
    EXPECT_NEAR(t2(0), 0.0, 1e-15);
    EXPECT_NEAR(t2(1), 2.0 / std::sqrt(5.0), 1e-15);
    EXPECT_NEAR(t2(2), -1.0 / std::sqrt(5.0), 1e-15);
    const V3 c = cross_product(t1, t2);  // right-handed: t1 x t2 = n
    // The call has already scaled n to unit length, so it can be compared directly with the
    // product of the two unit tangents.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(c(i), n(i), 1e-15);
    EXPECT_NEAR(ublas::inner_prod(t1, n), 0.0, 1e-15);
    EXPECT_NEAR(ublas::norm_2(t1), 1.0, 1e-15);
}

TEST(MathTools, TangentSystemOfZeroNormalIsFatal) {
    // A zero vector has no direction and cannot be normalised, so the run must end instead of
    // returning tangents full of NaN.
    V3 n = v3(0, 0, 0), t1, t2;
    OLVEX_EXPECT_FATAL(compute_Cartesian_Tangent_System(n, t1, t2),
                       "compute_Cartesian_Tangent_System: normal vector not valid! Exit!");
}

TEST(MathTools, PolygonCentroidAreaPerimeter) {
    // The unit square shows the idea of the fan: its mean (0.5, 0.5, 0) and each edge form a
    // triangle of area 0.25, four of which add up to 1.
    struct Case {
        std::vector<std::array<double, 3>> points;
        V3 centre;
        double area, perimeter;
    } cases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, v3(0.5, 0.5, 0), 1.0, 4.0},
        {{{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, v3(1, 1, 0), 4.5, 6.0 + 3.0 * std::sqrt(2.0)},
        // 2 x 1 rectangle in the y-z plane, lifted to x = 4.
        {{{4, 0, 0}, {4, 2, 0}, {4, 2, 1}, {4, 0, 1}}, v3(4, 1, 0.5), 2.0, 6.0},
    };
    for (const Case& c : cases) {
        // The test owns the nodes. The checks in this loop do not leave the function, so the
        // deletes at its end are reached even when a comparison fails.
        std::vector<Node*> nodes;
        for (size_t i = 0; i < c.points.size(); ++i)
            nodes.push_back(new Node(static_cast<int>(i + 1), c.points[i][0], c.points[i][1], c.points[i][2]));
        V3 centre;
        double area, perimeter;
        comp_ctr_gravity(nodes, centre, area, perimeter, false);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(centre(i), c.centre(i), 1e-14);
        EXPECT_NEAR(area, c.area, 1e-14);
        EXPECT_NEAR(perimeter, c.perimeter, 1e-14);
        for (Node* n : nodes) delete n;
    }
}

// A crossed polygon whose mean lies on its first edge: that fan triangle is
// flat, and rounding makes Heron's product slightly negative. It counts zero;
// the rest is checked against the fan computed with cross products.
TEST(MathTools, PolygonWithTheMeanOnAnEdgeStaysFinite) {
    // The mean is (-0.8, 0.55, 0.45), which is exactly the midpoint between the first two points.
    // Changing a coordinate would lose the flat triangle this test is about.
    const std::vector<V3> p = {v3(-1.4, 1.0, 0.9), v3(-0.2, 0.1, -0.0), v3(1.7, 0.0, 1.3), v3(-3.3, 1.1, -0.4)};
    std::vector<Node*> nodes;
    for (size_t i = 0; i < p.size(); ++i) nodes.push_back(new Node(static_cast<int>(i + 1), p[i](0), p[i](1), p[i](2)));
    const V3 mean = (p[0] + p[1] + p[2] + p[3]) / 4.0;
    double area = 0.0, perimeter = 0.0;
    V3 weighted = v3(0, 0, 0);
    for (size_t i = 0; i < 4; ++i) {
        const V3& a = p[i];
        const V3& b = p[(i + 1) % 4];
        // The norm of a cross product cannot become negative, so this reference stays finite on
        // the flat triangle, where the root of a slightly negative Heron product would give NaN.
        const double Ai = 0.5 * ublas::norm_2(cross_product(a - mean, b - mean));
        area += Ai;
        // The sum of the corners is three times the centroid of the triangle; the missing division
        // by 3 is made up for in the final comparison.
        weighted += Ai * (mean + a + b);
        perimeter += ublas::norm_2(b - a);
    }
    V3 centre;
    double got_area, got_perimeter;
    comp_ctr_gravity(nodes, centre, got_area, got_perimeter, false);
    EXPECT_NEAR(got_area, area, 1e-12);
    EXPECT_NEAR(got_perimeter, perimeter, 1e-12);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(centre(i), weighted(i) / area / 3.0, 1e-12);
    for (Node* n : nodes) delete n;
}

TEST(MathTools, PolygonWithGeometryUpdateUsesTheShiftedPoints) {
    std::vector<Node*> nodes = {new Node(1, 0, 0, 0), new Node(2, 1, 0, 0), new Node(3, 1, 1, 0), new Node(4, 0, 1, 0)};
    // The vector stored at index 0 is the one added to the node coordinates when the last argument
    // is true. It lifts the unit square from z = 0 to z = 2.
    ublas::vector<double> shift(3);
    shift(0) = 0.0; shift(1) = 0.0; shift(2) = 2.0;
    for (Node* n : nodes) n->set_Node_Vector(0, shift);
    V3 centre;
    double area, perimeter;
    comp_ctr_gravity(nodes, centre, area, perimeter, true);
    EXPECT_NEAR(centre(2), 2.0, 1e-14);
    // Run second on purpose: a centre back at z = 0 shows that the first call did not move the
    // stored coordinates.
    comp_ctr_gravity(nodes, centre, area, perimeter, false);
    EXPECT_NEAR(centre(2), 0.0, 1e-14);
    for (Node* n : nodes) delete n;
}

TEST(MathTools, PolygonOfTwoNodesIsFatal) {
    Node a(1, 0, 0, 0), b(2, 1, 0, 0);
    std::vector<Node*> nodes = {&a, &b};
    V3 centre;
    double area, perimeter;
    // The expected text is a regular expression. The group (.|\n)* bridges whatever stands between
    // the two parts, line breaks included, and the final dot is escaped.
    OLVEX_EXPECT_FATAL(comp_ctr_gravity(nodes, centre, area, perimeter, false),
                       "comp_ctr_gravity:(.|\n)*Surface defined by less than tree nodes\\.");
}

TEST(MathTools, RotationsCrossProductAndTriangleArea) {
    const V3 e = v3(0, 0, 1);
    // The second argument is the cosine of the angle, not the angle: 1.0 means no turn, -1.0 a
    // half turn and 0.0 a quarter turn.
    M3 R = compute_rotation_matrix(e, 1.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(R(i, j), i == j ? 1.0 : 0.0);
    // The length of (1, 2, 2) is 3, so the division gives the unit axis that the half-turn formula
    // requires.
    const V3 a = v3(1, 2, 2) / 3.0;
    R = compute_rotation_matrix(a, -1.0);  // half turn: 2 a a^T - I
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(R(i, j), 2 * a(i) * a(j) - (i == j ? 1.0 : 0.0), 1e-15);
    R = compute_rotation_matrix(e, 0.0);  // quarter turn about z takes x to y
    const V3 y = ublas::prod(R, v3(1, 0, 0));
    EXPECT_NEAR(y(0), 0.0, 1e-15);
    EXPECT_NEAR(y(1), 1.0, 1e-15);

    expect_V3(cross_product(v3(1, 0, 0), v3(0, 1, 0)), v3(0, 0, 1));
    expect_V3(cross_product(v3(1, 2, 3), v3(4, 5, 6)), v3(-3, 6, -3));
    EXPECT_NEAR(compute_triangle_area(v3(0, 0, 0), v3(3, 0, 0), v3(0, 4, 0)), 6.0, 1e-14);

    M3 out;
    const M3 I = ublas::identity_matrix<double>(3);
    apply_rotation_z(out, I, M_PI / 2);
    EXPECT_NEAR(out(1, 0), 1.0, 1e-15);
    // The linearised form puts the angle itself in place of its sine, so the entries are exactly
    // +-0.1, whereas sin(0.1) would be about 0.0998.
    apply_linearized_rotation_x(out, I, 0.1);
    EXPECT_EQ(out(1, 2), -0.1);
    EXPECT_EQ(out(2, 1), 0.1);
}

// Components in basis P of a tensor given in basis O: T A T^T with T_ij = P_i.O_j.
TEST(MathTools, TransformTensorBetweenBases) {
    const M3 I = ublas::identity_matrix<double>(3);
    const double c = std::cos(0.3), s = std::sin(0.3);
    const M3 O = m3({c, -s, 0, s, c, 0, 0, 0, 1});  // columns: rotated base vectors
    const M3 A = m3({1, 2, 0, 2, 3, 0, 0, 0, 4});
    M3 out;
    transform_tensor(out, I, A, O);
    // With the identity as basis P, T equals O and the result must be O A O^T. The inner product
    // is stored in an M3 first because ublas does not take directly nested prod calls.
    const M3 expected = ublas::prod(M3(ublas::prod(O, A)), ublas::trans(O));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(out(i, j), expected(i, j), 1e-14);

    // The derivative against a central difference along dA and dO.
    const M3 dA = m3({0.1, 0, 0.2, 0, -0.3, 0, 0.2, 0, 0});
    // The derivative of O with respect to its angle, entry by entry: cos becomes -s and -sin
    // becomes -c.
    const M3 dO = m3({-s, -c, 0, c, -s, 0, 0, 0, 0});
    const M3 zero = ublas::zero_matrix<double>(3, 3);
    M3 d, plus, minus;
    transform_tensor_deriv(d, I, zero, A, dA, O, dO);
    const double h = 1e-6;
    transform_tensor(plus, I, A + h * dA, O + h * dO);
    transform_tensor(minus, I, A - h * dA, O - h * dO);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(d(i, j), (plus(i, j) - minus(i, j)) / (2 * h), 1e-7);
    M3 fixed;
    transform_tensor_deriv_fixed_basis(fixed, I, A, dA, O, dO);
    // The general form was called with a zero derivative for basis P, so the variant that assumes
    // a fixed P must give the same value.
    EXPECT_NEAR(fixed(0, 1), d(0, 1), 1e-15);
}

TEST(MathTools, OrthogonalizeVectors) {
    std::vector<ublas::vector<double>> v(3, ublas::vector<double>(3));
    // The three vectors are linearly independent, so no step of the orthogonalisation is left with
    // a zero vector to normalise.
    v[0](0) = 1; v[0](1) = 1; v[0](2) = 0;
    v[1](0) = 1; v[1](1) = 0; v[1](2) = 1;
    v[2](0) = 0; v[2](1) = 1; v[2](2) = 1;
    orthogonalize_vectors(v, true);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(ublas::inner_prod(v[i], v[j]), i == j ? 1.0 : 0.0, 1e-14);
    // The first vector is only scaled and keeps its direction; the later ones are adjusted to it.
    EXPECT_NEAR(v[0](0), 1.0 / std::sqrt(2.0), 1e-15);
}

TEST(MathTools, ScaleVectorAndFileDump) {
    std::vector<double> v = {2.0, 4.0, -1.0};
    // The largest entry 4.0 is brought to 1.0, so the factor is 1/4. All results are exact in
    // binary, which allows comparison by equality.
    scale_vector(v, "MAX", 1.0);
    EXPECT_EQ(v, (std::vector<double>{0.5, 1.0, -0.25}));
    olvex_test::LogCapture log;
    // An unknown goal logs two error lines and returns; the vector must keep the values from the
    // first scaling.
    scale_vector(v, "MEDIAN", 1.0);
    EXPECT_EQ(log.messages("error"), (std::vector<std::string>{"scale_vector:", "invalid goal selected."}));
    EXPECT_EQ(v, (std::vector<double>{0.5, 1.0, -0.25}));

    const std::string name = ::testing::TempDir() + "kernel_vector_dump.txt";
    write_Vector_To_File(std::vector<double>{1.5, -2.0}, name);
    // The whole file is compared, so the spaces, the eight decimals and the final line break are
    // all part of the format.
    EXPECT_EQ(kernel_test::read_File(name),
              "Vector \n  Row: 0  Value: 1.50000000e+00\n  Row: 1  Value: -2.00000000e+00\n");
    std::remove(name.c_str());
}
