// Knot insertion and degree elevation of patches: the surface stays the same
// while knots, degrees, net sizes and point numbering change as required.

#include "unit/math/nurbs/NurbsTestTools.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using nurbs_test::make_Patch;
using nurbs_test::vec;

namespace {

// Every point of a 21 x 21 parameter grid (ranges [0, 1]).
std::vector<NurbsVector> sample(const Nurbs2D& s) {
    // The u index runs slowest, so entry k holds the point at i = k / 21, j = k % 21. Both ends of
    // each range are included. Two samples can therefore be compared entry by entry, provided both
    // patches use the range [0, 1].
    std::vector<NurbsVector> points;
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j) points.push_back(s.eval_Surface_Point(i / 20.0, j / 20.0));
    return points;
}

// The refinement calls change a patch in place, so `before` has to be sampled ahead of them. The
// largest deviation over x, y and z is collected first and checked once, which gives a single
// failure message instead of up to 1323.
void expect_Same_Surface(const std::vector<NurbsVector>& before, const Nurbs2D& after) {
    const std::vector<NurbsVector> now = sample(after);
    // A fatal assertion leaves this helper before the loop indexes `before` past its end; the
    // calling test itself goes on.
    ASSERT_EQ(now.size(), before.size());
    double worst = 0;
    for (std::size_t k = 0; k < now.size(); ++k)
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(now[k](c) - before[k](c)));
    EXPECT_LT(worst, 1e-13);
}

// Knots are compared exactly, without a tolerance: refinement is expected to repeat given knot
// values, not to compute new ones.
void expect_Knots(const NurbsVector& U, const std::vector<double>& expected) {
    ASSERT_EQ(U.size(), expected.size());
    for (std::size_t j = 0; j < expected.size(); ++j) EXPECT_EQ(U(j), expected[j]) << "knot " << j;
}

// Checks the bookkeeping that has to fit together after a refinement: net size, point ids, owner
// pointers and knot counts. It says nothing about the shape, so the tests pair it with
// expect_Same_Surface.
void expect_Net_Numbering(const Nurbs2D& s) {
    const Nurbs2D::CtrlNet net = s.get_Ctrl_Net();
    ASSERT_EQ(static_cast<int>(net.size()), s.get_N_Ctrl() + 1);
    for (int i = 0; i <= s.get_N_Ctrl(); ++i) {
        ASSERT_EQ(static_cast<int>(net[i].size()), s.get_M_Ctrl() + 1);
        for (int j = 0; j <= s.get_M_Ctrl(); ++j) {
            // Ids start at 1 and the u index runs fastest. With N_Ctrl = 3, point (1, 2) has the
            // id 1 + 2 * 4 + 1 = 10.
            EXPECT_EQ(net[i][j]->id, 1 + j * (s.get_N_Ctrl() + 1) + i);
            EXPECT_EQ(net[i][j]->patch, &s);
        }
    }
    // N_Ctrl, M_Ctrl and the two M_Knot values are last indices, not counts. For degree 2 and
    // N_Ctrl = 3 the last knot index is 2 + 3 + 1 = 6, which means 7 knots.
    EXPECT_EQ(s.get_M_Knot_U(), s.get_P_Deg() + s.get_N_Ctrl() + 1);
    EXPECT_EQ(s.get_M_Knot_V(), s.get_Q_Deg() + s.get_M_Ctrl() + 1);
    EXPECT_EQ(static_cast<int>(s.get_Knot_Vector_U().size()), s.get_M_Knot_U() + 1);
    EXPECT_EQ(static_cast<int>(s.get_Knot_Vector_V().size()), s.get_M_Knot_V() + 1);
}

// A vector of length zero, not a vector holding the value 0: the direction it is passed for
// receives no knots.
NurbsVector none() { return NurbsVector(0); }

}  // namespace

TEST(NurbsKnotInsertion, QuadraticMidpointInsertionInClosedForm) {
    // P_Deg = 2, U = (0,0,0,1,1,1), X_u = (0.5): the new homogeneous points of a
    // column are P0, (P0 + P1) / 2, (P1 + P2) / 2, P2.
    using nurbs_test::PointData;
    // The first index runs in u, the second in v. Unequal weights separate averaging of
    // homogeneous points from averaging of positions: in column 0, P0 and P1 give y * w = (0 + 1)
    // / 2 and w = 0.75, so y = 2/3, while the plain mean of the positions would be 1.
    std::vector<std::vector<PointData>> pts = {{{0, 0, 0, 1}, {0, 1, 0, 2}},
                                               {{1, 2, 0, 0.5}, {1, 3, 1, 1}},
                                               {{2, 0, 1, 1}, {2, 1, 0, 1.5}}};
    std::unique_ptr<Nurbs2D> s(make_Patch(1, 2, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1}, pts));
    const std::vector<NurbsVector> before = sample(*s);
    s->insert_Knots(vec({0.5}), none());
    expect_Knots(s->get_Knot_Vector_U(), {0, 0, 0, 0.5, 1, 1, 1});
    EXPECT_EQ(s->get_N_Ctrl(), 3);
    EXPECT_EQ(s->get_M_Knot_U(), 6);
    expect_Net_Numbering(*s);
    const Nurbs2D::CtrlNet net = s->get_Ctrl_Net();
    for (int j = 0; j < 2; ++j) {
        // Brings an input point into the form (x * w, y * w, z * w, w) that get_Weighted_Position
        // is compared with, since the insertion formulas are linear in that form alone.
        auto hom = [&](int i) {
            const PointData& p = pts[i][j];
            return std::vector<double>{p.x * p.w, p.y * p.w, p.z * p.w, p.w};
        };
        const std::vector<double> P0 = hom(0), P1 = hom(1), P2 = hom(2);
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(net[0][j]->get_Weighted_Position()(c), P0[c], 1e-15);
            EXPECT_NEAR(net[1][j]->get_Weighted_Position()(c), (P0[c] + P1[c]) / 2, 1e-15);
            EXPECT_NEAR(net[2][j]->get_Weighted_Position()(c), (P1[c] + P2[c]) / 2, 1e-15);
            EXPECT_NEAR(net[3][j]->get_Weighted_Position()(c), P2[c], 1e-15);
        }
    }
    expect_Same_Surface(before, *s);

    // Twice the same value: the patch interpolates its old point at u = 0.5.
    std::unique_ptr<Nurbs2D> t(make_Patch(1, 2, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1}, pts));
    // Taken before the insertion, so that it comes from the unrefined patch.
    const NurbsVector mid = t->eval_Surface_Point(0.5, 0.0);
    t->insert_Knots(vec({0.5, 0.5}), none());
    expect_Knots(t->get_Knot_Vector_U(), {0, 0, 0, 0.5, 0.5, 1, 1, 1});
    // With 0.5 present as often as the degree, a single quadratic basis function is nonzero there,
    // the one with index 2. Its control point therefore lies on the surface. Column 0 belongs to v
    // = 0.0, the clamped start of the other direction.
    const CtrlPt* own = t->get_Ctrl_Net()[2][0];
    EXPECT_NEAR(own->x, mid(0), 1e-15);
    EXPECT_NEAR(own->y, mid(1), 1e-15);
    EXPECT_NEAR(own->z, mid(2), 1e-15);
    expect_Same_Surface(before, *t);
}

TEST(NurbsKnotInsertion, RationalPatchStaysTheSame) {
    // Entry k of lists_u is used together with entry k of lists_v. The u lists cover no knot, one
    // new knot, two more copies of the existing knot 0.5, the start value 0.0, and a new knot
    // repeated degree + 1 times. Each list is in ascending order, as insert_Knots demands.
    const std::vector<std::vector<double>> lists_u = {{}, {0.25}, {0.1, 0.5, 0.5, 0.9}, {0.0, 0.3, 0.3, 0.3}};
    const std::vector<std::vector<double>> lists_v = {{}, {0.7}, {0.2, 0.2, 0.6}, {0.0, 0.999}};
    for (std::size_t k = 0; k < lists_u.size(); ++k) {
        std::unique_ptr<Nurbs2D> s(nurbs_test::make_Rational_Patch());
        const std::vector<NurbsVector> before = sample(*s);
        const int n = s->get_N_Ctrl(), m = s->get_M_Ctrl();
        const CtrlPt* old_corner = s->get_Ctrl_Net()[0][0];
        s->insert_Knots(vec(lists_u[k]), vec(lists_v[k]));
        // Each inserted knot adds one row or column of points. For k = 2, N_Ctrl goes from 3 to 7
        // and M_Ctrl from 2 to 5, with the degrees unchanged.
        EXPECT_EQ(s->get_N_Ctrl(), n + static_cast<int>(lists_u[k].size()));
        EXPECT_EQ(s->get_M_Ctrl(), m + static_cast<int>(lists_v[k].size()));
        EXPECT_NE(s->get_Ctrl_Net()[0][0], old_corner);  // new points even with empty lists
        EXPECT_EQ(s->get_P_Deg(), 2);
        EXPECT_EQ(s->get_Q_Deg(), 2);
        expect_Net_Numbering(*s);
        const NurbsVector U = s->get_Knot_Vector_U();
        EXPECT_TRUE(NurbsBasis::check_Knot_Vector(std::vector<double>(U.begin(), U.end())));
        expect_Same_Surface(before, *s);
    }
}

TEST(NurbsKnotInsertion, ValuesOutsideTheContract) {
    // 1.5 and -0.5 lie outside [0, 1]. The value 1.0 lies inside but is refused as the end of the
    // range, whereas the start value 0.0 is accepted in the test above. The last list is refused
    // for its order alone, as both values are valid.
    OLVEX_EXPECT_FATAL(nurbs_test::make_Rational_Patch()->insert_Knots(vec({1.5}), none()),
                       "Out of range: Knot of Interest is not an element of the knot vector");
    OLVEX_EXPECT_FATAL(nurbs_test::make_Rational_Patch()->insert_Knots(none(), vec({-0.5})),
                       "Out of range: Knot of Interest is not an element of the knot vector");
    OLVEX_EXPECT_FATAL(nurbs_test::make_Rational_Patch()->insert_Knots(vec({1.0}), none()),
                       "A knot at the end of the parameter range in u-direction cannot be inserted");
    OLVEX_EXPECT_FATAL(nurbs_test::make_Rational_Patch()->insert_Knots(vec({0.6, 0.2}), none()),
                       "The knots to insert in u-direction are not sorted");
}

TEST(NurbsDegreeElevation, KnotsCountsAndSurface) {
    std::unique_ptr<Nurbs2D> s(nurbs_test::make_Rational_Patch());  // p = 2, U = (0,0,0,0.5,1,1,1)
    const std::vector<NurbsVector> before = sample(*s);
    s->elevate_Degree(1, 0);
    // Each distinct knot gains one copy per degree: 0 goes from 3 to 4, 0.5 from 1 to 2, 1 from 3
    // to 4. That makes 10 knots, and N_Ctrl = 9 - 3 - 1 = 5. The v direction keeps its knots
    // because its count is 0.
    expect_Knots(s->get_Knot_Vector_U(), {0, 0, 0, 0, 0.5, 0.5, 1, 1, 1, 1});
    expect_Knots(s->get_Knot_Vector_V(), {0, 0, 0, 1, 1, 1});
    EXPECT_EQ(s->get_P_Deg(), 3);
    EXPECT_EQ(s->get_Q_Deg(), 2);
    EXPECT_EQ(s->get_N_Ctrl(), 5);  // 6 points in u
    EXPECT_EQ(s->get_M_Ctrl(), 2);
    expect_Net_Numbering(*s);
    expect_Same_Surface(before, *s);

    // Starts from the patch that is already elevated once, so U grows from 10 to 10 + 3 * 2 = 16
    // knots. The surface is still compared with the first sample, which means the rounding of both
    // calls together has to stay below the tolerance.
    s->elevate_Degree(2, 3);  // s_u = 3, s_v = 2
    expect_Knots(s->get_Knot_Vector_U(), {0, 0, 0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1, 1, 1});
    expect_Knots(s->get_Knot_Vector_V(), {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1});
    EXPECT_EQ(s->get_N_Ctrl(), 9);
    EXPECT_EQ(s->get_M_Ctrl(), 5);
    expect_Net_Numbering(*s);
    expect_Same_Surface(before, *s);
}

TEST(NurbsDegreeElevation, MultipleInteriorKnotsAndHighDegrees) {
    // Interior knots of multiplicity 1 and 2 on a cubic direction exercise the
    // knot removal of the Bezier decomposition.
    std::vector<std::vector<nurbs_test::PointData>> pts(7, std::vector<nurbs_test::PointData>(4));
    // Seven rows fit 11 knots at degree 3 (6 + 3 + 2), four columns fit 7 knots at degree 2. The
    // weights run from 0.6 to 1.0, so they stay positive and the patch is truly rational.
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 4; ++j)
            pts[i][j] = {i * 0.5 + 0.1 * j, j + 0.05 * i * i, std::cos(0.7 * i + 0.3 * j), 0.6 + 0.1 * ((i * 3 + j) % 5)};
    std::unique_ptr<Nurbs2D> s(
        make_Patch(2, 3, 2, {0, 0, 0, 0, 0.25, 0.6, 0.6, 1, 1, 1, 1}, {0, 0, 0, 0.4, 1, 1, 1}, pts));
    const std::vector<NurbsVector> before = sample(*s);
    s->elevate_Degree(2, 1);
    // Distinct values: 4 in u, 3 in v; each gains t copies.
    expect_Knots(s->get_Knot_Vector_U(),
                 {0, 0, 0, 0, 0, 0, 0.25, 0.25, 0.25, 0.6, 0.6, 0.6, 0.6, 1, 1, 1, 1, 1, 1});
    expect_Knots(s->get_Knot_Vector_V(), {0, 0, 0, 0, 0.4, 0.4, 1, 1, 1, 1});
    // The last index grows by the elevation count times the number of nonempty knot spans: three
    // spans in u with t = 2, two spans in v with t = 1.
    EXPECT_EQ(s->get_N_Ctrl(), 6 + 2 * 3);
    EXPECT_EQ(s->get_M_Ctrl(), 3 + 1 * 2);
    expect_Net_Numbering(*s);
    expect_Same_Surface(before, *s);
}

TEST(NurbsDegreeElevation, BilinearColumnsAndOrderOfCalls) {
    using nurbs_test::PointData;
    std::vector<std::vector<PointData>> pts = {{{0, 0, 0, 1}, {0, 1, 1, 2}}, {{2, 0, 1, 3}, {2, 1, 0, 0.5}}};
    std::unique_ptr<Nurbs2D> s(make_Patch(1, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, pts));
    s->elevate_Degree(1, 0);
    expect_Knots(s->get_Knot_Vector_U(), {0, 0, 0, 1, 1, 1});
    EXPECT_EQ(s->get_N_Ctrl(), 2);
    EXPECT_EQ(s->get_M_Knot_U(), 5);
    for (int j = 0; j < 2; ++j) {
        const PointData& a = pts[0][j];
        const PointData& b = pts[1][j];
        const CtrlPt* mid = s->get_Ctrl_Net()[1][j];
        // The new middle point is the mean of the two homogeneous end points, so the heavier end
        // pulls harder. In column 0 the weights are 1 and 3: w = 2 and x = (0 + 6) / 4 = 1.5, not
        // 1.
        EXPECT_NEAR(mid->w, (a.w + b.w) / 2, 1e-15);
        EXPECT_NEAR(mid->x, (a.w * a.x + b.w * b.x) / (a.w + b.w), 1e-15);
        EXPECT_NEAR(mid->y, (a.w * a.y + b.w * b.y) / (a.w + b.w), 1e-15);
        EXPECT_NEAR(mid->z, (a.w * a.z + b.w * b.z) / (a.w + b.w), 1e-15);
    }

    // (t_u, 0) then (0, t_v) gives the patch of one (t_u, t_v) call.
    std::unique_ptr<Nurbs2D> one(nurbs_test::make_Rational_Patch());
    std::unique_ptr<Nurbs2D> two(nurbs_test::make_Rational_Patch());
    one->elevate_Degree(2, 1);
    two->elevate_Degree(2, 0);
    two->elevate_Degree(0, 1);
    // Fatal, because the loops below index both nets with the sizes of `one`.
    ASSERT_EQ(one->get_N_Ctrl(), two->get_N_Ctrl());
    ASSERT_EQ(one->get_M_Ctrl(), two->get_M_Ctrl());
    for (int i = 0; i <= one->get_N_Ctrl(); ++i)
        for (int j = 0; j <= one->get_M_Ctrl(); ++j)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(one->get_Ctrl_Net()[i][j]->get_Weighted_Position()(c),
                            two->get_Ctrl_Net()[i][j]->get_Weighted_Position()(c), 1e-13);
}

TEST(NurbsDegreeElevation, ZeroCountsRenumberAndKeepEverything) {
    std::unique_ptr<Nurbs2D> s(nurbs_test::make_Rational_Patch());
    const std::vector<NurbsVector> before = sample(*s);
    // The knots and the weight are kept as values, so the comparison does not depend on what the
    // call does with the old points.
    const NurbsVector U = s->get_Knot_Vector_U();
    const double w12 = s->get_Ctrl_Net()[1][2]->w;
    s->elevate_Degree(0, 0);
    EXPECT_EQ(s->get_P_Deg(), 2);
    EXPECT_EQ(s->get_Q_Deg(), 2);
    expect_Knots(s->get_Knot_Vector_U(), std::vector<double>(U.begin(), U.end()));
    EXPECT_DOUBLE_EQ(s->get_Ctrl_Net()[1][2]->w, w12);
    expect_Net_Numbering(*s);
    expect_Same_Surface(before, *s);
}

TEST(NurbsDegreeElevation, RefinementThenCopyIsIndependent) {
    // The design model's order: copy, elevate, insert.
    std::unique_ptr<Nurbs2D> design(nurbs_test::make_Rational_Patch());
    const std::vector<NurbsVector> before = sample(*design);
    std::unique_ptr<Nurbs2D> refined(new Nurbs2D(*design));
    // Order matters for the knots: elevation gives each distinct interior knot another copy, so
    // 0.2, 0.7 and 0.5 stay simple when they are inserted afterwards.
    refined->elevate_Degree(1, 1);
    refined->insert_Knots(vec({0.2, 0.7}), vec({0.5}));
    // The source of the copy must keep its net of 4 rows and its shape while the copy is refined.
    EXPECT_EQ(design->get_N_Ctrl(), 3);
    expect_Net_Numbering(*refined);
    expect_Same_Surface(before, *refined);
    expect_Same_Surface(before, *design);
}

TEST(NurbsDegreeElevation, RefusedInput) {
    OLVEX_EXPECT_FATAL(nurbs_test::make_Rational_Patch()->elevate_Degree(-1, 0),
                       "Elevation counts must not be negative");
    // U has the right length and does not decrease, so the constructor accepts it. Elevation
    // refuses it because the first two knots, 0 and 0.2, differ.
    OLVEX_EXPECT_FATAL(make_Patch(1, 1, 1, {0, 0.2, 1, 1}, {0, 0, 1, 1},
                                  {{{0, 0, 0, 1}, {0, 1, 0, 1}}, {{2, 0, 0, 1}, {2, 1, 0, 1}}})
                           ->elevate_Degree(1, 0),
                       "Only patches with clamped knot vectors can be elevated");
}
