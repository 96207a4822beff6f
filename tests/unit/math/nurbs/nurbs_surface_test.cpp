// NURBS surface patches: closed forms of bilinear patches, finite-difference
// checks of every derivative on a rational biquadratic patch, the parameter
// search, the copy and the constructor failures.

#include "unit/math/nurbs/NurbsTestTools.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using nurbs_test::make_Patch;

namespace {

// The length is part of the check: surface points have four entries with a last one of 0, while
// tangents and normals have three. The fatal size check keeps the loop inside both vectors.
void expect_Vector(const NurbsVector& v, const std::vector<double>& expected, double tol = 1e-14) {
    ASSERT_EQ(v.size(), expected.size());
    for (std::size_t j = 0; j < expected.size(); ++j) EXPECT_NEAR(v(j), expected[j], tol) << "entry " << j;
}

// The saddle S(u, v) = (u, v, uv).
Nurbs2D* make_Saddle() {
    // Only the corner at u = v = 1 is raised, to z = 1, and with unit weights its basis function
    // is u * v. The caller owns the returned patch and has to delete it.
    return make_Patch(3, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1},
                      {{{0, 0, 0, 1}, {0, 1, 0, 1}}, {{1, 0, 0, 1}, {1, 1, 1, 1}}});
}

}  // namespace

TEST(NurbsSurface, FlatBilinearPatch) {
    // This patch is x = 2u, y = v, z = 0, so the expected values can be read off directly. The
    // point (1, 1) covers the last knot of both directions, which belongs to the range.
    Nurbs2D* s = nurbs_test::make_Flat_Bilinear();
    expect_Vector(s->eval_Surface_Point(0.5, 0.5), {1, 0.5, 0, 0});
    expect_Vector(s->eval_Surface_Point(1, 1), {2, 1, 0, 0});
    std::vector<NurbsVector> T;
    // T[0] is the derivative in u, T[1] the one in v.
    s->eval_Surface_Tangents(T, 0.5, 0.5);
    expect_Vector(T[0], {2, 0, 0});
    expect_Vector(T[1], {0, 1, 0});
    const NurbsMatrix J = s->eval_Jacobian(0, 0, 0.5, 0.5);
    // Rows are x, y, z and columns are u, v, so the columns repeat the two tangents.
    const double expected_J[3][2] = {{2, 0}, {0, 1}, {0, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) EXPECT_NEAR(J(r, c), expected_J[r][c], 1e-15);

    NurbsVector nrm;
    NurbsMatrix A, L, B, C;
    // A holds the shape functions times the area factor, the length of the cross product of the
    // tangents: 0.25 * 2 = 0.5 at the centre.
    s->eval_Area_Shape_Functions(0, 0, 0.5, 0.5, nrm, A);
    expect_Vector(nrm, {0, 0, 1});
    // Along u the factor is the length of that tangent, again 2. With a last argument of 0 the
    // result is in the first matrix, and B and C are not looked at.
    s->eval_Line_Shape_Functions(0, 0, 0.5, 0.5, 0, 0, L, B, C);
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
            EXPECT_NEAR(A(a, b), 0.5, 1e-15);
            EXPECT_NEAR(L(a, b), 0.5, 1e-15);
        }
    NurbsVector ru, rv;
    s->get_Param_Range(ru, rv);
    expect_Vector(ru, {0, 1});
    expect_Vector(rv, {0, 1});
    delete s;
}

TEST(NurbsSurface, SaddlePatchInClosedForm) {
    Nurbs2D* s = make_Saddle();
    // The last point lies on the edge u = 1, so the closed forms are also checked at the end of
    // the knot range.
    const double pts[][2] = {{0.2, 0.7}, {0.9, 0.1}, {0.5, 0.5}, {1.0, 0.3}};
    for (const auto& uv : pts) {
        const double u = uv[0], v = uv[1];
        expect_Vector(s->eval_Surface_Point(u, v), {u, v, u * v, 0});
        std::vector<NurbsVector> T;
        s->eval_Surface_Tangents(T, u, v);
        expect_Vector(T[0], {1, 0, v});
        expect_Vector(T[1], {0, 1, u});
        const NurbsMatrix J = s->eval_Jacobian(0, 0, u, v);
        EXPECT_NEAR(J(2, 0), v, 1e-15);
        EXPECT_NEAR(J(2, 1), u, 1e-15);

        // Normal (-v, -u, 1) / sqrt(1 + u^2 + v^2), area factor sqrt(1 + u^2 + v^2).
        const double g = std::sqrt(1 + u * u + v * v);
        NurbsVector nrm;
        NurbsMatrix A;
        s->eval_Area_Shape_Functions(0, 0, u, v, nrm, A);
        expect_Vector(nrm, {-v / g, -u / g, 1 / g});
        // The first index counts in u and the second in v, the same layout as the matrices of the
        // patch. With unit weights these are plain products of linear functions.
        const double R[2][2] = {{(1 - u) * (1 - v), (1 - u) * v}, {u * (1 - v), u * v}};
        const NurbsMatrix Rm = s->eval_Shape_Functions(0, 0, u, v);
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) {
                EXPECT_NEAR(Rm(a, b), R[a][b], 1e-15);
                EXPECT_NEAR(A(a, b), g * R[a][b], 1e-15);
            }
        // Line functions along v: t = (0, 1, u).
        NurbsMatrix La, Lb, Lc;
        // The fifth argument selects the direction, here v. With a last argument of 1 the three
        // matrices hold R times the x, y and z component of the tangent.
        s->eval_Line_Shape_Functions(0, 0, u, v, 1, 1, La, Lb, Lc);
        NurbsMatrix Ln, unused1, unused2;
        // With a last argument of 0, R is multiplied by the tangent's length, sqrt(1 + u * u), and
        // the result is in the first matrix.
        s->eval_Line_Shape_Functions(0, 0, u, v, 1, 0, Ln, unused1, unused2);
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) {
                EXPECT_NEAR(La(a, b), 0.0, 1e-15);
                EXPECT_NEAR(Lb(a, b), R[a][b], 1e-15);
                EXPECT_NEAR(Lc(a, b), u * R[a][b], 1e-15);
                EXPECT_NEAR(Ln(a, b), std::sqrt(1 + u * u) * R[a][b], 1e-15);
            }
        // Shape-function derivatives, rows k = b * 2 + a.
        NurbsMatrix dR, ddR;
        s->eval_Shape_Function_Derivatives(0, 0, u, v, dR, ddR);
        // Row k = 1 is a = 1, b = 0, the function u * (1 - v). At (0.2, 0.7) its derivatives are
        // 0.3 in u and -0.2 in v. The columns of ddR are uu, vv and uv; the first two vanish
        // because each function is linear in each parameter.
        const double dRu[4] = {-(1 - v), (1 - v), -v, v};
        const double dRv[4] = {-(1 - u), -u, (1 - u), u};
        const double dRuv[4] = {1, -1, -1, 1};
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(dR(k, 0), dRu[k], 1e-15);
            EXPECT_NEAR(dR(k, 1), dRv[k], 1e-15);
            EXPECT_NEAR(ddR(k, 0), 0.0, 1e-15);
            EXPECT_NEAR(ddR(k, 1), 0.0, 1e-15);
            EXPECT_NEAR(ddR(k, 2), dRuv[k], 1e-15);
        }
    }
    delete s;
}

TEST(NurbsSurface, RationalDerivativesAgreeWithFiniteDifferences) {
    Nurbs2D* s = nurbs_test::make_Rational_Patch();
    // Central differences have an error of order h * h = 1e-10 plus rounding of order 1e-16 / h =
    // 1e-11, well below the tolerances used here.
    const double h = 1e-5;
    // No point lies within h of the knot u = 0.5 or of the ends. Across that simple knot the
    // second u derivatives of a quadratic patch may jump, and a difference taken over it would not
    // match either side.
    const double pts[][2] = {{0.13, 0.41}, {0.62, 0.87}, {0.31, 0.05}, {0.77, 0.55}};
    for (const auto& uv : pts) {
        const double u = uv[0], v = uv[1];
        std::vector<std::vector<NurbsVector>> SKL, Sup, Sum, Svp, Svm;
        // SKL[a][b] is the derivative of order a in u and b in v. The four shifted sets supply the
        // differences for u and v.
        s->eval_Local_Derivatives(SKL, u, v, 2, 2);
        s->eval_Local_Derivatives(Sup, u + h, v, 2, 2);
        s->eval_Local_Derivatives(Sum, u - h, v, 2, 2);
        s->eval_Local_Derivatives(Svp, u, v + h, 2, 2);
        s->eval_Local_Derivatives(Svm, u, v - h, 2, 2);
        // Derivative vectors have three entries while a surface point has four, so the point is
        // cut down to x, y, z for the comparison.
        expect_Vector(SKL[0][0], {s->eval_Surface_Point(u, v)(0), s->eval_Surface_Point(u, v)(1),
                                  s->eval_Surface_Point(u, v)(2)});
        for (int a = 0; a <= 2; ++a)
            for (int b = 0; b <= 2; ++b)
                for (int c = 0; c < 3; ++c) {
                    // d/du of SKL[a][b] is SKL[a+1][b]; d/dv of SKL[a][b] is SKL[a][b+1].
                    if (a < 2) {
                        const double fd = (Sup[a][b](c) - Sum[a][b](c)) / (2 * h);
                        // The bound is absolute for small derivatives and relative for large ones.
                        // Mixed orders are reached from both sides: SKL[2][2] is compared with the
                        // u difference of SKL[1][2] and with the v difference of SKL[2][1].
                        EXPECT_NEAR(SKL[a + 1][b](c), fd, 1e-5 * (1 + std::fabs(fd))) << a << b << c;
                    }
                    if (b < 2) {
                        const double fd = (Svp[a][b](c) - Svm[a][b](c)) / (2 * h);
                        EXPECT_NEAR(SKL[a][b + 1](c), fd, 1e-5 * (1 + std::fabs(fd))) << a << b << c;
                    }
                }

        // Rational shape functions: partition of unity, reproduce the point and
        // the tangents, and their derivatives match differences of R.
        const NurbsMatrix R = s->eval_Shape_Functions(0, 0, u, v);
        const NurbsMatrix J = s->eval_Jacobian(0, 0, u, v);
        // The last two arguments are the degree and the last point index of the direction. For u =
        // 0.13 the span is 2 and rows 0 to 2 of the net count; for u = 0.62 it is 3 and rows 1 to
        // 3 count.
        const int su = NurbsBasis::find_Knot_Span(s->get_Knot_Vector_U(), u, 2, 3);
        const int sv = NurbsBasis::find_Knot_Span(s->get_Knot_Vector_V(), v, 2, 2);
        const Nurbs2D::CtrlNet net = s->get_Ctrl_Net();
        double sum = 0, x = 0;
        for (int a = 0; a <= 2; ++a)
            for (int b = 0; b <= 2; ++b) {
                sum += R(a, b);
                x += R(a, b) * net[su - 2 + a][sv - 2 + b]->x;
            }
        EXPECT_NEAR(sum, 1.0, 1e-14);
        EXPECT_NEAR(x, SKL[0][0](0), 1e-14);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(J(c, 0), SKL[1][0](c), 1e-13);
            EXPECT_NEAR(J(c, 1), SKL[0][1](c), 1e-13);
        }

        NurbsMatrix dR, ddR;
        // The shifted calls reuse su and sv. That is valid because a step of h does not leave the
        // knot span at these points.
        s->eval_Shape_Function_Derivatives(su, sv, u, v, dR, ddR);
        const NurbsMatrix Rup = s->eval_Shape_Functions(su, sv, u + h, v);
        const NurbsMatrix Rum = s->eval_Shape_Functions(su, sv, u - h, v);
        const NurbsMatrix Rvp = s->eval_Shape_Functions(su, sv, u, v + h);
        const NurbsMatrix Rvm = s->eval_Shape_Functions(su, sv, u, v - h);
        NurbsMatrix dRup, dRum, dRvp, dRvm, tmp;
        s->eval_Shape_Function_Derivatives(su, sv, u + h, v, dRup, tmp);
        s->eval_Shape_Function_Derivatives(su, sv, u - h, v, dRum, tmp);
        s->eval_Shape_Function_Derivatives(su, sv, u, v + h, dRvp, tmp);
        s->eval_Shape_Function_Derivatives(su, sv, u, v - h, dRvm, tmp);
        for (int b = 0; b <= 2; ++b)
            for (int a = 0; a <= 2; ++a) {
                // Row order of dR and ddR: a runs fastest, with three functions per direction.
                const int k = b * 3 + a;
                EXPECT_NEAR(dR(k, 0), (Rup(a, b) - Rum(a, b)) / (2 * h), 1e-8);
                EXPECT_NEAR(dR(k, 1), (Rvp(a, b) - Rvm(a, b)) / (2 * h), 1e-8);
                // Second derivatives are compared with differences of the first ones. A second
                // difference of R would divide rounding errors by h * h and lose about six digits.
                EXPECT_NEAR(ddR(k, 0), (dRup(k, 0) - dRum(k, 0)) / (2 * h), 1e-6);
                EXPECT_NEAR(ddR(k, 1), (dRvp(k, 1) - dRvm(k, 1)) / (2 * h), 1e-6);
                EXPECT_NEAR(ddR(k, 2), (dRvp(k, 0) - dRvm(k, 0)) / (2 * h), 1e-6);
            }
    }
    delete s;
}

TEST(NurbsSurface, ParameterSearch) {
    Nurbs2D* s = nurbs_test::make_Flat_Bilinear();
    // x = 2u, y = v: (1.5, 0.25) at (0.75, 0.25), reached in one step.
    expect_Vector(s->eval_Local_Parameter(1, 2, 1.5, 0.25, 0.5, 0.5, 10, 1e-8), {0.75, 0.25});
    // With a limit of -1 no step towards the target is made; the start (5, 5) comes back moved to
    // the upper ends of the parameter range.
    expect_Vector(s->eval_Local_Parameter(1, 2, 1.5, 0.25, 5, 5, -1, 1e-8), {1, 1});
    delete s;

    Nurbs2D* r = nurbs_test::make_Rational_Patch();
    // The target is built from known parameters, so the search has to return them. On this curved
    // patch it needs several steps, unlike on the linear one above.
    const NurbsVector target = r->eval_Surface_Point(0.37, 0.61);
    const NurbsVector uv = r->eval_Local_Parameter(1, 2, target(0), target(1), 0.5, 0.5, 50, 1e-14);
    EXPECT_NEAR(uv(0), 0.37, 1e-10);
    EXPECT_NEAR(uv(1), 0.61, 1e-10);
    delete r;
}

TEST(NurbsSurface, SingularJacobianStopsOnTheLastFiniteIterate) {
    // Created before the search so that it records the messages the search writes.
    olvex_test::LogCapture log;
    Nurbs2D* s = nurbs_test::make_Flat_Bilinear();
    // z is 0 everywhere: the Jacobian of (x, z) is singular.
    const NurbsVector uv = s->eval_Local_Parameter(1, 3, 1.5, 1.0, 0.5, 0.5, 10, 1e-8);
    // With no usable step the start itself is the last finite iterate, and it must come back
    // without NaN or infinity.
    expect_Vector(uv, {0.5, 0.5});
    EXPECT_EQ(log.messages("info"),
              (std::vector<std::string>{"Convergence not archieved: #iterations = 1",
                                        "Input: Base Comp 1 =   1.500000e+00 and Base Comp 2 =   1.000000e+00",
                                        " "}));
    delete s;
}

TEST(NurbsSurface, CopyHasNewIdAndNewPoints) {
    std::vector<std::vector<nurbs_test::PointData>> pts(2, std::vector<nurbs_test::PointData>(3));
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) pts[i][j] = {double(i), double(j), 0.1 * i * j, 1.0 + 0.5 * j};
    // The counter is shared by all patches of the program, so it is reset to make the ids
    // predictable. Building patch 20 raises it to 20, and the copy takes 21.
    NurbsBasis::max_Id = 0;
    Nurbs2D* s = make_Patch(20, 1, 2, {0, 0, 1, 1}, {0, 0, 0, 1, 1, 1}, pts);
    Nurbs2D* c = new Nurbs2D(*s);
    EXPECT_EQ(c->get_ID(), 21);
    EXPECT_EQ(NurbsBasis::max_Id, 21);
    const Nurbs2D::CtrlNet net = c->get_Ctrl_Net();
    // The copy numbers its own points from 1, u index fastest. With two points in u, entry (1, 2)
    // gets 1 + 2 * 2 + 1 = 6.
    EXPECT_EQ(net[0][0]->id, 1);
    EXPECT_EQ(net[1][0]->id, 2);
    EXPECT_EQ(net[0][1]->id, 3);
    EXPECT_EQ(net[1][2]->id, 6);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_NE(net[i][j], s->get_Ctrl_Net()[i][j]);
            EXPECT_EQ(net[i][j]->patch, c);
            EXPECT_EQ(s->get_Ctrl_Net()[i][j]->patch, s);
            EXPECT_EQ(net[i][j]->w, pts[i][j].w);
        }
    // Evaluated while the source still exists. Both patches hold the same numbers, so the results
    // are compared without a tolerance.
    const NurbsVector before = s->eval_Surface_Point(0.3, 0.8);
    delete s;  // the copy keeps its own points
    const NurbsVector after = c->eval_Surface_Point(0.3, 0.8);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(after(k), before(k));
    delete c;
}

TEST(NurbsSurface, CollapsedEdgeSharingOnePoint) {
    // A triangle: the row u = 0 holds the apex twice, as one point.
    CtrlPt* apex = new CtrlPt(1, 0, 0, 0, 1);
    // Both entries of the first row hold the same pointer, so the four-entry net has three
    // distinct points.
    Nurbs2D::CtrlNet net = {{apex, apex}, {new CtrlPt(2, 1, 0, 0, 1), new CtrlPt(3, 1, 1, 0, 1)}};
    Nurbs2D* s = new Nurbs2D(8, {1, 1, 3}, {1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, net);
    NurbsVector nrm;
    NurbsMatrix A;
    s->eval_Area_Shape_Functions(0, 0, 0.0, 0.5, nrm, A);  // dS/dv = 0 at the apex
    // The cross product has length 0 there. The normal is expected to be the zero vector, not the
    // outcome of a division by zero.
    expect_Vector(nrm, {0, 0, 0});
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) EXPECT_EQ(A(a, b), 0.0);
    s->eval_Area_Shape_Functions(0, 0, 0.5, 0.5, nrm, A);
    expect_Vector(nrm, {0, 0, 1});
    // The surface is (u, u * v, 0). The shape functions sum to 1, so the sum of A is the area
    // factor itself, 0.5 at the midpoint.
    double area = 0;  // the triangle's area by the midpoint rule of the exact integrand |g| = u
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) area += A(a, b);
    EXPECT_NEAR(area, 0.5, 1e-15);
    delete s;  // the shared apex is deleted once
}

TEST(NurbsSurface, Failures) {
    using nurbs_test::PointData;
    // The net is valid for degree 1 in both directions, so the knot vectors alone cause the first
    // four failures.
    const std::vector<std::vector<PointData>> pts = {{{0, 0, 0, 1}, {0, 1, 0, 1}}, {{2, 0, 0, 1}, {2, 1, 0, 1}}};
    // N_Ctrl = 1 and degree 1 need four knots, and five are given. The expected text is a regular
    // expression, hence the escaped brackets.
    OLVEX_EXPECT_FATAL(make_Patch(1, 1, 1, {0, 0, 0.5, 1, 1}, {0, 0, 1, 1}, pts),
                       "Size of the knot vector \\(N_Ctrl\\) and polynomial degree PDEG do not match!");
    OLVEX_EXPECT_FATAL(make_Patch(1, 1, 1, {0, 0, 1, 1}, {0, 1, 1}, pts),
                       "Size of the knot vector \\(M_Ctrl\\) and polynomial degree QDEG do not match!");
    // The length is right here, so the constructor gets past the size check and stops at the step
    // from 0.5 down to 0.4.
    OLVEX_EXPECT_FATAL(make_Patch(1, 1, 1, {0, 0.5, 0.4, 1}, {0, 0, 1, 1}, pts),
                       "Knot-vector in u-direction is not monotonically increasing!");
    OLVEX_EXPECT_FATAL(make_Patch(1, 1, 1, {0, 0, 1, 1}, {0, 1, 0.5, 1}, pts),
                       "Knot-vector in v-direction is not monotonically increasing!");
    // The patch is linear in both directions: an order of 2 in u is refused here, an order of 2 in
    // v in the next block.
    OLVEX_EXPECT_FATAL(
        {
            Nurbs2D* s = nurbs_test::make_Flat_Bilinear();
            std::vector<std::vector<NurbsVector>> SKL;
            s->eval_Local_Derivatives(SKL, 0.5, 0.5, 2, 0);
        },
        "NURBS 2D: Polynominal degree in u-direction < _kth");
    OLVEX_EXPECT_FATAL(
        {
            Nurbs2D* s = nurbs_test::make_Flat_Bilinear();
            std::vector<std::vector<NurbsVector>> SKL;
            s->eval_Local_Derivatives(SKL, 0.5, 0.5, 1, 2);
        },
        "NURBS 2D: Polynominal degree in v-direction < _lth");
    OLVEX_EXPECT_FATAL(nurbs_test::make_Flat_Bilinear()->eval_Surface_Point(0.5, 1.2),
                       "Out of range: Knot of Interest is not an element of the knot vector");
    // Two rows are right for N_Ctrl = 1, but each has one point where M_Ctrl = 1 asks for two.
    OLVEX_EXPECT_FATAL(new Nurbs2D(1, {1, 1, 3}, {1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1},
                                   Nurbs2D::CtrlNet(2, std::vector<CtrlPt*>(1, new CtrlPt(1)))),
                       "A row of the control net does not have M_Ctrl \\+ 1 points");
}
