// Control points and NURBS curves: evaluation against closed forms, the
// parameter search and the failures of construction and evaluation.

#include "unit/math/nurbs/NurbsTestTools.h"
#include "control/GlobalObjectManager.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using nurbs_test::make_Curve;

namespace {

// The size is asserted because the loop indexes v by the expected length. A failed assertion
// leaves only this helper, and the calling test goes on.
void expect_Vector(const NurbsVector& v, const std::vector<double>& expected, double tol = 1e-14) {
    ASSERT_EQ(v.size(), expected.size());
    for (std::size_t j = 0; j < expected.size(); ++j) EXPECT_NEAR(v(j), expected[j], tol) << "entry " << j;
}

// The straight curve from (0, 0, 0) to (2, 4, 0).
Nurbs1D* make_Straight(double w1 = 1.0) {
    // With both weights equal to 1 the curve is C(u) = (2u, 4u, 0). The caller owns the returned
    // curve.
    return make_Curve(1, 1, {0, 0, 1, 1}, {{0, 0, 0, 1}, {2, 4, 0, w1}});
}

}  // namespace

TEST(NurbsCtrlPt, PositionsWeightsAndCopies) {
    CtrlPt p(5, 1, 2, 3, 0.5);
    expect_Vector(p.get_Position(), {1, 2, 3});
    // The weighted form is (w x, w y, w z, w), so 0.5 halves the coordinates and the weight itself
    // comes last.
    expect_Vector(p.get_Weighted_Position(), {0.5, 1, 1.5, 0.5});
    // Takes plain coordinates and keeps the weight: 2 and -4 are stored as 1 and -2 in weighted
    // form.
    p.set_Position(nurbs_test::vec({2, 0, -4}));
    expect_Vector(p.get_Position(), {2, 0, -4});
    expect_Vector(p.get_Weighted_Position(), {1, 0, -2, 0.5});

    Nurbs2D* patch = nurbs_test::make_Flat_Bilinear();
    // Set before copying, to show that a copy takes over position and weight but neither the ID
    // nor the link to the patch.
    p.patch = patch;
    CtrlPt copy(9, p);
    EXPECT_EQ(copy.get_ID(), 9);
    EXPECT_EQ(copy.w, 0.5);
    expect_Vector(copy.get_Weighted_Position(), {1, 0, -2, 0.5});
    EXPECT_EQ(copy.patch, nullptr);
    delete patch;

    // A point made from an ID alone lies at the origin with weight 1, not 0, since the weight is a
    // divisor.
    CtrlPt origin(1);
    expect_Vector(origin.get_Position(), {0, 0, 0});
    expect_Vector(origin.get_Weighted_Position(), {0, 0, 0, 1});
}

TEST(NurbsCtrlPt, RegistryKeysPointsByIdAndSet) {
    GlobalObjectManager* registry = new GlobalObjectManager();
    CtrlPt* a = new CtrlPt(3, 1, 0, 0, 1);
    CtrlPt* b = new CtrlPt(3, 2, 0, 0, 1);
    // Both points carry ID 3 and differ only in their set, so a lookup by ID alone could not tell
    // them apart.
    registry->add_CtrlPt(a, 1, true);
    registry->add_CtrlPt(b, 2, true);
    EXPECT_EQ(registry->get_CtrlPt_Of_Id(3, 1, true), a);
    EXPECT_EQ(registry->get_CtrlPt_Of_Id(3, 2, true), b);
    Nurbs2D* patch = nurbs_test::make_Flat_Bilinear(42);
    registry->add_Nurbs2D(patch, true);
    EXPECT_EQ(registry->get_Nurbs2D_Of_Id(42, true), patch);
    delete registry;  // deletes the registered points, not the patch
    delete patch;
}

TEST(NurbsCurve, StraightLineClosedForm) {
    Nurbs1D* c = make_Straight();
    expect_Vector(c->eval_Curve_Point(0.25), {0.5, 1, 0, 1});
    expect_Vector(c->get_Param_Range(), {0, 1});

    NurbsMatrix D;
    // Row 0 is the point and row 1 the first derivative. The fourth column is 0 here even in row
    // 0, unlike the 1 that eval_Curve_Point puts last.
    c->eval_Curve_Derivatives(D, 1, 0.25);
    ASSERT_EQ(D.size1(), 2u);
    ASSERT_EQ(D.size2(), 4u);
    expect_Vector(boost::numeric::ublas::row(D, 0), {0.5, 1, 0, 0});
    expect_Vector(boost::numeric::ublas::row(D, 1), {2, 4, 0, 0});

    NurbsMatrix T;
    // The argument counts intervals, so 4 gives 5 rows. Each row holds u first and then x, y and
    // z.
    c->eval_Curve_Point_Table(T, 4);
    ASSERT_EQ(T.size1(), 5u);
    const double rows[5][4] = {{0, 0, 0, 0}, {0.25, 0.5, 1, 0}, {0.5, 1, 2, 0}, {0.75, 1.5, 3, 0}, {1, 2, 4, 0}};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(T(i, j), rows[i][j], 1e-15);
    // Zero intervals leave a single row, taken at the upper end of the range, without a division
    // by the count.
    c->eval_Curve_Point_Table(T, 0);
    ASSERT_EQ(T.size1(), 1u);
    EXPECT_EQ(T(0, 0), 1.0);
    delete c;

    // Weights 1 and 2: C(u) = 2u P1 / (1 + u), so C(0.5) = (4/3, 8/3, 0).
    Nurbs1D* weighted = make_Straight(2.0);
    // At u = 0.5 the weighted sum is 0.5 * 2 * (2, 4) = (2, 4) and the weight sum 0.5 + 1 = 1.5,
    // which divides to (4/3, 8/3).
    expect_Vector(weighted->eval_Curve_Point(0.5), {4.0 / 3.0, 8.0 / 3.0, 0, 1});
    delete weighted;
}

TEST(NurbsCurve, RationalQuarterCircle) {
    // A middle weight of cos(45 degrees) makes the quadratic an exact quarter circle, so the
    // radius can be tested almost to machine precision.
    const double s = std::sqrt(2.0) / 2.0;
    Nurbs1D* c = make_Curve(2, 2, {0, 0, 0, 1, 1, 1}, {{1, 0, 0, 1}, {1, 1, 0, s}, {0, 1, 0, 1}});
    for (int i = 0; i <= 200; ++i) {
        const double u = i / 200.0;
        const NurbsVector C = c->eval_Curve_Point(u);
        EXPECT_NEAR(std::hypot(C(0), C(1)), 1.0, 1e-15) << "u = " << u;
        // All z inputs are zero and the last entry is a set 1, so neither carries rounding and
        // both are compared exactly.
        EXPECT_EQ(C(2), 0.0);
        EXPECT_EQ(C(3), 1.0);
        // The tangent stays perpendicular to the radius.
        NurbsMatrix D;
        c->eval_Curve_Derivatives(D, 2, u);
        EXPECT_NEAR(C(0) * D(1, 0) + C(1) * D(1, 1), 0.0, 1e-14);
        // The second derivative against a central difference of the first.
        if (i > 0 && i < 200) {
            // The end parameters are left out above because u + h or u - h would fall outside the
            // range [0, 1], which is fatal.
            const double h = 1e-6;
            NurbsMatrix Dp, Dm;
            c->eval_Curve_Derivatives(Dp, 1, u + h);
            c->eval_Curve_Derivatives(Dm, 1, u - h);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(D(2, k), (Dp(1, k) - Dm(1, k)) / (2 * h), 1e-6);
        }
    }
    // C'(0) = p / (U[p+1] - U[1]) * w1 / w0 * (P1 - P0) = (0, sqrt 2, 0).
    NurbsMatrix D;
    c->eval_Curve_Derivatives(D, 1, 0.0);
    expect_Vector(boost::numeric::ublas::row(D, 1), {0, std::sqrt(2.0), 0, 0});
    delete c;
}

TEST(NurbsCurve, ParameterSearch) {
    // The search takes the coordinate counted from 1, the target value, the start, the iteration
    // limit and the tolerance. From 0.5, where y = 2 and the slope is 4, the step is (3 - 2) / 4 =
    // 0.25.
    Nurbs1D* c = make_Straight();
    // y = 4u reaches 3 at u = 0.75 after one Newton step.
    EXPECT_DOUBLE_EQ(c->eval_Local_Parameter(2, 3.0, 0.5, 10, 1e-8), 0.75);
    // A start outside the range is clamped: no iteration returns the clamped start.
    EXPECT_EQ(c->eval_Local_Parameter(2, 3.0, -3.0, -1, 1e-8), 0.0);
    // The negative limit suppresses the iteration, so the clamped start itself comes back: 7.0
    // becomes 1.0.
    EXPECT_EQ(c->eval_Local_Parameter(2, 3.0, 7.0, -1, 1e-8), 1.0);
    EXPECT_DOUBLE_EQ(c->eval_Local_Parameter(2, 3.0, -3.0, 10, 1e-8), 0.75);
    delete c;

    // A rational curve: the found parameter reproduces the target.
    const double s = std::sqrt(2.0) / 2.0;
    Nurbs1D* arc = make_Curve(2, 2, {0, 0, 0, 1, 1, 1}, {{1, 0, 0, 1}, {1, 1, 0, s}, {0, 1, 0, 1}});
    // Along the arc x falls steadily from 1 to 0, so 0.6 is met at one parameter only. The result
    // is judged by evaluating the curve there.
    const double u = arc->eval_Local_Parameter(1, 0.6, 0.1, 50, 1e-14);
    EXPECT_NEAR(arc->eval_Curve_Point(u)(0), 0.6, 1e-12);
    delete arc;
}

TEST(NurbsCurve, ParameterSearchWithoutConvergenceLogsAndGoesOn) {
    olvex_test::LogCapture log;
    const double s = std::sqrt(2.0) / 2.0;
    Nurbs1D* arc = make_Curve(2, 2, {0, 0, 0, 1, 1, 1}, {{1, 0, 0, 1}, {1, 1, 0, s}, {0, 1, 0, 1}});
    // One iteration cannot reach 1e-14 from this start. The search must still return a finite
    // parameter and write its report as info, not end the run.
    const double u = arc->eval_Local_Parameter(1, 0.6, 0.1, 1, 1e-14);
    EXPECT_TRUE(std::isfinite(u));
    EXPECT_EQ(log.messages("info"), (std::vector<std::string>{"Convergence not archieved: #iterations = 2",
                                                              "Input: Base Comp =   6.000000e-01", " ", " "}));
    delete arc;
}

TEST(NurbsCurve, ZeroSlopeStopsOnTheLastFiniteIterate) {
    olvex_test::LogCapture log;
    Nurbs1D* c = make_Straight();
    // z is 0 along the whole curve: no Newton step exists.
    const double u = c->eval_Local_Parameter(3, 1.0, 0.4, 10, 1e-8);
    // The slope would be the divisor of the step, so the start is returned unchanged instead of an
    // infinite or NaN value. The report names 1 iteration although 10 were allowed.
    EXPECT_EQ(u, 0.4);
    EXPECT_EQ(log.messages("info"), (std::vector<std::string>{"Convergence not archieved: #iterations = 1",
                                                              "Input: Base Comp =   1.000000e+00", " ", " "}));
    delete c;
}

TEST(NurbsCurve, Failures) {
    // Two points of degree 1 need 1 + 1 + 2 = 4 knots, and five are given.
    OLVEX_EXPECT_FATAL(make_Curve(1, 1, {0, 0, 0.5, 1, 1}, {{0, 0, 0, 1}, {2, 4, 0, 1}}),
                       "Size of the knot vector does not match with N_Ctrl and P_Deg");
    // The curve refuses an order above its degree, whereas the basis functions answer such an
    // order with zero rows.
    OLVEX_EXPECT_FATAL(
        {
            Nurbs1D* c = make_Straight();
            NurbsMatrix D;
            c->eval_Curve_Derivatives(D, 2, 0.5);
        },
        "Polynominal degree of the NURBS is lower than the expected derivative");
    // The curve does no clamping on evaluation: 1.5 lies outside [0, 1] and ends with the message
    // of the knot span search.
    OLVEX_EXPECT_FATAL(make_Straight()->eval_Curve_Point(1.5),
                       "Out of range: Knot of Interest is not an element of the knot vector");
    // N_Ctrl is the last index, not the count, so a value of 1 calls for two points. The plus sign
    // is escaped because the text is a regular expression.
    OLVEX_EXPECT_FATAL(new Nurbs1D(1, {1, 1, 3}, {0, 0, 1, 1}, {new CtrlPt(1)}),
                       "fewer control points than N_Ctrl \\+ 1");
    OLVEX_EXPECT_FATAL(new Nurbs1D(1, {1, 1, 2}, {0, 0, 1, 1}, {new CtrlPt(1), new CtrlPt(2)}),
                       "Only the point dimension R_Dim = 3 is supported");
    // The parameter list lacks its third entry, which is a separate failure from the wrong R_Dim
    // value above.
    OLVEX_EXPECT_FATAL(new Nurbs1D(1, {1, 1}, {0, 0, 1, 1}, {new CtrlPt(1), new CtrlPt(2)}),
                       "three parameters N_Ctrl, P_Deg and R_Dim");
}
