// The NURBS Kirchhoff-Love shell element at unit level: its layout, its
// refusals, nodal normals, linear stiffness, area, loads and the nonlinear
// tangent and internal forces.

#include "unit/fem_kernel/elements/shell_nurbs_kl/NurbsShellFixture.h"

#include "fem_kernel/bound_con/ElementLoadGeneralDead.h"
#include "fem_kernel/bound_con/ElementLoadGeneralPres.h"
#include "fem_kernel/bound_con/ElementLoadGeneralSnow.h"
#include "fem_kernel/material/nonlinear/elastic/hyperelasticity/MatNonLinHyperElastStVenKirIso.h"

#include <cmath>
#include <random>

namespace {

const double kO[3] = {0, 0, 0};
const double kX[3] = {1, 0, 0};
const double kY[3] = {0, 1, 0};
const double kXY[3] = {1, 1, 0};

// The plane-stress bilinear quadrilateral on the unit square with 2 x 2
// Gauss points, nodes (0,0), (1,0), (0,1), (1,1), DOFs x, y per node.
ElementBasis::Matrix quad4_Unit_Square(double E, double nu, double t) {
    const double c = E * t / (1 - nu * nu);
    const double D[3][3] = {{c, c * nu, 0}, {c * nu, c, 0}, {0, 0, c * (1 - nu) / 2}};
    const double xn[4] = {0, 1, 0, 1}, yn[4] = {0, 0, 1, 1};
    ElementBasis::Matrix K = boost::numeric::ublas::zero_matrix<double>(8, 8);
    const double g = 0.5 / std::sqrt(3.0);
    for (double x : {0.5 - g, 0.5 + g})
        for (double y : {0.5 - g, 0.5 + g}) {
            double B[3][8] = {};
            for (int a = 0; a < 4; ++a) {
                const double Nx = (xn[a] == 1 ? 1 : -1) * (yn[a] == 1 ? y : 1 - y);
                const double Ny = (yn[a] == 1 ? 1 : -1) * (xn[a] == 1 ? x : 1 - x);
                B[0][2 * a] = Nx;
                B[1][2 * a + 1] = Ny;
                B[2][2 * a] = Ny;
                B[2][2 * a + 1] = Nx;
            }
            for (int r = 0; r < 8; ++r)
                for (int s = 0; s < 8; ++s)
                    for (int i = 0; i < 3; ++i)
                        for (int j = 0; j < 3; ++j) K(r, s) += 0.25 * B[i][r] * D[i][j] * B[j][s];
        }
    return K;
}

double max_Abs(const ElementBasis::Matrix& A) {
    double m = 0.0;
    for (std::size_t i = 0; i < A.size1(); ++i)
        for (std::size_t j = 0; j < A.size2(); ++j) m = std::max(m, std::fabs(A(i, j)));
    return m;
}

double norm(const ElementBasis::Vector& v) { return std::sqrt(boost::numeric::ublas::inner_prod(v, v)); }

}  // namespace

TEST_F(NurbsShellTest, LayoutOfAnElementOfDegreesTwoAndThree) {
    // 4 x 5 control points, degrees 2 and 3: spans i = 2, 3 and j = 3, 4.
    std::vector<std::vector<nurbs_test::PointData>> pts(4, std::vector<nurbs_test::PointData>(5));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 5; ++j) pts[i][j] = {1.0 * i, 1.0 * j, 0.1 * i * j, 1.0};
    Nurbs2D* s = patch(2, 3, {0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, pts);
    ElementShell_NURBS_KL* e = element(s, 3, 4, property(0.1), material(1000, 0.3));
    EXPECT_EQ(e->get_Nodes().size(), 12u);
    EXPECT_EQ(e->get_Nmb_Element_Dofs(), 36);
    EXPECT_EQ(e->get_Nmb_Dofs_Per_Node(), 3);
    // Node 5: a = 2, b = 1, the control point (i - p + 2, j - q + 1).
    EXPECT_EQ(e->get_Nodes()[5], grid[3][2]);
    EXPECT_EQ(e->get_Element_Type(), 10);
    EXPECT_EQ(e->get_Discretization_Type(), 18);
    EXPECT_EQ(e->get_Prop_ID(), 1);
    std::vector<int> types(7, 9);
    e->get_Dof_Types(types);
    EXPECT_EQ(types, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(e->get_EvalPts().size(), 1u);
    EXPECT_EQ(e->get_Nodes()[0]->get_Dofs().size(), 3u);
    // FULL: 3 x 4 Gauss points, inside the span [0.5, 1] x [0.5, 1].
    std::vector<double> u, wu, v, wv;
    e->get_Span_Points(u, wu, v, wv);
    ASSERT_EQ(u.size(), 3u);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(wu[0] + wu[1] + wu[2], 0.5, 1e-14);
    EXPECT_NEAR(u[1], 0.75, 1e-14);
    // USER: the given counts.
    ElementShell_NURBS_KL* user = element(s, 2, 3, property(0.1, "USER", 5, 2), material(1000, 0.3));
    user->get_Span_Points(u, wu, v, wv);
    EXPECT_EQ(u.size(), 5u);
    EXPECT_EQ(v.size(), 2u);
}

TEST_F(NurbsShellTest, RefusalsEndTheRunWithTheirTexts) {
    Nurbs2D* s = flat(1, 1, kO, kX, kY, kXY);
    PropertyShell_NURBS_KL* prop = property(0.1);
    ElementShell_NURBS_KL* e = element(s, 1, 1, prop, material(1000, 0.3));
    Matrix K, M;
    Vector f;
    OLVEX_EXPECT_FATAL(e->calc_Geo_Lin_Stiff_Mass(K, M, 0),
                       "Error in ElementShell_NURBS_KL::calc_Geo_Lin_Stiff_Mass:\n.*is not yet defined for this "
                       "special element!");
    OLVEX_EXPECT_FATAL(e->calc_Geo_Nln_Stiff_Mass(K, M, f, 0),
                       "Error in ElementShell_NURBS_KL::calc_Geo_Nln_Stiff_Mass:\n.*is not yet defined for this "
                       "special element!");
    OLVEX_EXPECT_FATAL(e->calc_Load_Temperature(nullptr, f),
                       "ElementElementShell_NURBS_KL::calc_Load_Temperature:\n.*Load-type is not available yet.");
    // One line, with no heading above it.
    OLVEX_EXPECT_FATAL_LINES(e->get_IntRule(18, 0),
                             std::vector<std::string>{"Function get_IntRule() is not yet defined for this element type!"});
    ElementBasis::Vector3 d = boost::numeric::ublas::zero_vector<double>(3);
    OLVEX_EXPECT_FATAL(e->calc_Load(3, d, 1.0, f),
                       "Error in ElementShell_NURBS_KL::calc_Load:\n.*3 is not yet defined for area load!");
    Node stranger(99, 0, 0, 0);
    bool valid = false;
    OLVEX_EXPECT_FATAL(e->get_Node_Normal(&stranger, valid),
                       "Function 'ElementShell_NURBS_KL::get_Node_Normal'\n.*Node does not belong to this element.");

    // Construction: a nonlinear material (before the thickness), no thickness,
    // and integration counts without a Gauss-Legendre rule.
    MatNonLinHyperElastStVenKirIso svk(7, 1000, 0.3, 0.0);
    OLVEX_EXPECT_FATAL(element(s, 1, 1, property(-1.0), &svk),
                       "ElementShellNURBS_KL is only able to handle linear materials!!!");
    OLVEX_EXPECT_FATAL(element(s, 1, 1, property(-1.0), material(1000, 0.3)),
                       "Error in ElementShellNURBS_KL::ElementShellNURBS_KL:\n.*No thickness for element 2 specified");
    PropertyShell_NURBS_KL* eleven = property(0.1, "USER", 11, 2);
    OLVEX_EXPECT_FATAL(element(s, 1, 1, eleven, material(1000, 0.3)),
                       "EL-PROP 2 \\(SHELL_NURBS_KL\\): no Gauss rule of 11 points");
    // FULL with degree 10 needs 11 points; degree 14 (15 points) has a rule.
    std::vector<std::vector<nurbs_test::PointData>> row(11, std::vector<nurbs_test::PointData>(2));
    for (int i = 0; i < 11; ++i) row[i] = {{0.1 * i, 0, 0, 1}, {0.1 * i, 1, 0, 1}};
    std::vector<double> U(22, 0.0);
    for (int k = 11; k < 22; ++k) U[k] = 1.0;
    Nurbs2D* high = patch(10, 1, U, {0, 0, 1, 1}, row);
    OLVEX_EXPECT_FATAL(element(high, 10, 1, property(0.1), material(1000, 0.3)), "no Gauss rule of 11 points");
    std::vector<std::vector<nurbs_test::PointData>> row15(15, std::vector<nurbs_test::PointData>(2));
    for (int i = 0; i < 15; ++i) row15[i] = {{0.1 * i, 0, 0, 1}, {0.1 * i, 1, 0, 1}};
    std::vector<double> U15(30, 0.0);
    for (int k = 15; k < 30; ++k) U15[k] = 1.0;
    Nurbs2D* p14 = patch(14, 1, U15, {0, 0, 1, 1}, row15);
    ElementShell_NURBS_KL* fine = element(p14, 14, 1, property(0.1), material(1000, 0.3));
    EXPECT_NEAR(fine->comp_Area_Ref(), 1.4, 1e-12);
}

TEST_F(NurbsShellTest, NodalNormalsFollowTheParametrisation) {
    // 3 x 3 control points of a flat patch, g_u x g_v along +z; then the same
    // with u and v exchanged (normal along -z).
    for (int flip = 0; flip < 2; ++flip) {
        const double* c10 = flip ? kY : kX;
        const double* c01 = flip ? kX : kY;
        Nurbs2D* s = flat(2, 2, kO, c10, c01, kXY);
        ElementShell_NURBS_KL* e = element(s, 2, 2, property(0.1), material(1000, 0.3));
        for (Node* node : e->get_Nodes()) {
            bool valid = false;
            const ElementBasis::Vector3 n = e->get_Node_Normal(node, valid);
            EXPECT_TRUE(valid);
            EXPECT_NEAR(n(0), 0.0, 1e-14) << node->get_ID();
            EXPECT_NEAR(n(1), 0.0, 1e-14) << node->get_ID();
            EXPECT_NEAR(n(2), flip ? -1.0 : 1.0, 1e-14) << "node " << node->get_ID() << " flip " << flip;
        }
    }
}

TEST_F(NurbsShellTest, LinearStiffnessOfAUnitSpan) {
    Nurbs2D* s = flat(1, 1, kO, kX, kY, kXY);
    ElementShell_NURBS_KL* e = element(s, 1, 1, property(1.0), material(1.0, 0.3, 2.5));
    Matrix K;
    e->calc_Geo_Lin_Stiff(K);
    ASSERT_EQ(K.size1(), 12u);
    EXPECT_NEAR(K(0, 0), 0.494505, 1e-6);
    EXPECT_NEAR(K(0, 1), 0.178571, 1e-6);
    // The in-plane block is the plane-stress quadrilateral's.
    const Matrix Q = quad4_Unit_Square(1.0, 0.3, 1.0);
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j) EXPECT_NEAR(K(3 * a + i, 3 * b + j), Q(2 * a + i, 2 * b + j), 1e-12);
    // Rigid translations give no forces.
    for (int c = 0; c < 3; ++c) {
        Vector t = boost::numeric::ublas::zero_vector<double>(12);
        for (int a = 0; a < 4; ++a) t(3 * a + c) = 1.0;
        EXPECT_LT(norm(boost::numeric::ublas::prod(K, t)), 1e-12) << c;
    }
    EXPECT_NEAR(e->comp_Mass(), 2.5 * 1.0 * 1.0, 1e-12);

    // Thickness scaling: membrane (in-plane block) with t, bending (the
    // out-of-plane block of a flat span) with t^3.
    Nurbs2D* curved = flat(2, 2, kO, kX, kY, kXY);
    Matrix K1, K2;
    element(curved, 2, 2, property(0.1), material(1.0, 0.3))->calc_Geo_Lin_Stiff(K1);
    element(curved, 2, 2, property(0.2), material(1.0, 0.3))->calc_Geo_Lin_Stiff(K2);
    for (int r = 0; r < 27; ++r)
        for (int c = 0; c < 27; ++c) {
            const bool zr = r % 3 == 2, zc = c % 3 == 2;
            if (zr != zc) {
                EXPECT_NEAR(K2(r, c), 0.0, 1e-12);
                continue;
            }
            EXPECT_NEAR(K2(r, c), (zr ? 8.0 : 2.0) * K1(r, c), 1e-12 * (1 + std::fabs(K2(r, c))));
        }
    EXPECT_GT(max_Abs(K1), 0.0);
    // A bending strip resists no in-plane pattern: every row and column of an
    // in-plane DOF is zero, and it still bends.
    Matrix Ks;
    element(curved, 2, 2, property(0.1), material(1.0, 0.3), 0.5)->calc_Geo_Lin_Stiff(Ks);
    double in_plane = 0.0, bending = 0.0;
    for (int r = 0; r < 27; ++r)
        for (int c = 0; c < 27; ++c) {
            if (r % 3 != 2 || c % 3 != 2)
                in_plane = std::max(in_plane, std::fabs(Ks(r, c)));
            else
                bending = std::max(bending, std::fabs(Ks(r, c)));
        }
    EXPECT_EQ(in_plane, 0.0);
    EXPECT_GT(bending, 0.0);
}

TEST_F(NurbsShellTest, AreaOfTheReferenceAndOfTheDisplacedSpan) {
    // A flat quadrilateral in a tilted plane, degree 1 x 1.
    const double a[3] = {0, 0, 0}, b[3] = {2, 0, 1}, c[3] = {0.5, 1, 0.5};
    // The fourth corner in the plane of the other three, off the parallelogram.
    double dd[3];
    for (int k = 0; k < 3; ++k) dd[k] = b[k] + c[k] - a[k] + 0.4 * (b[k] - a[k]) + 0.2 * (c[k] - a[k]);
    Nurbs2D* s = flat(1, 1, a, b, c, dd);
    ElementShell_NURBS_KL* e = element(s, 1, 1, property(0.1), material(1000, 0.3));
    // Two triangles a b dd and a dd c.
    auto tri = [](const double* p, const double* q, const double* r) {
        const double u[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]}, v[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
        const double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        return 0.5 * std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    };
    const double A = tri(a, b, dd) + tri(a, dd, c);
    EXPECT_NEAR(e->comp_Dimension_Disc_Element_Ref(), A, 1e-12);
    // Displacements u = 0.5 X stretch the span by 1.5 in both directions.
    Vector u(12);
    for (int k = 0; k < 4; ++k) {
        const Node* n = e->get_Nodes()[k];
        u(3 * k) = 0.5 * n->get_X();
        u(3 * k + 1) = 0.5 * n->get_Y();
        u(3 * k + 2) = 0.5 * n->get_Z();
    }
    store(e, u);
    EXPECT_NEAR(e->comp_Dimension_Disc_Element_Ref(), 2.25 * A, 1e-12);
    EXPECT_NEAR(e->comp_Area_Ref(), A, 1e-12);

    // Only node 0 holds displacements: the others stay where they are. The
    // unit square with corner 0 moved to (-0.5, 0) has the area 1.25.
    Nurbs2D* square = flat(1, 1, kO, kX, kY, kXY);
    ElementShell_NURBS_KL* q = element(square, 1, 1, property(0.1), material(1000, 0.3));
    Vector d(3);
    d(0) = -0.5;
    d(1) = 0.0;
    d(2) = 0.0;
    q->get_Nodes()[0]->set_Result2Dofs(1, {0, 1, 2}, d);
    EXPECT_NEAR(q->comp_Dimension_Disc_Element_Ref(), 1.25, 1e-12);
}

TEST_F(NurbsShellTest, LoadsOnFlatAndInclinedSpans) {
    ElementBasis::Vector3 down = boost::numeric::ublas::zero_vector<double>(3);
    down(2) = -1.0;
    const double w = 3.0;
    auto sums = [](const Vector& f) {
        std::vector<double> s(3, 0.0);
        for (std::size_t k = 0; k < f.size(); ++k) s[k % 3] += f(k);
        return s;
    };
    // Flat 2 x 1.5 span of degree 2 in both orientations.
    const double b[3] = {2, 0, 0}, c[3] = {0, 1.5, 0}, d[3] = {2, 1.5, 0};
    for (int flip = 0; flip < 2; ++flip) {
        Nurbs2D* s = flat(2, 2, kO, flip ? c : b, flip ? b : c, d);
        ElementShell_NURBS_KL* e = element(s, 2, 2, property(0.1), material(1000, 0.3));
        const double A = 3.0, sign = flip ? -1.0 : 1.0;
        Vector f;
        e->calc_Load(1, down, w, f);
        std::vector<double> t = sums(f);
        EXPECT_NEAR(t[0], 0.0, 1e-12);
        EXPECT_NEAR(t[1], 0.0, 1e-12);
        EXPECT_NEAR(t[2], -w * A, 1e-12);
        // Pressure: along the normal, whatever the direction vector.
        ElementBasis::Vector3 any = down;
        any(0) = 0.3;
        e->calc_Load(2, any, w, f);
        t = sums(f);
        EXPECT_NEAR(t[0], 0.0, 1e-12);
        EXPECT_NEAR(t[2], sign * w * A, 1e-12);
    }
    // Snow on a span inclined by alpha about the y axis, both orientations:
    // along the load, per projected area.
    const double alpha = 0.6, L = 2.0;
    const double ib[3] = {L * std::cos(alpha), 0, L * std::sin(alpha)}, ic[3] = {0, 1, 0};
    const double id[3] = {ib[0], 1, ib[2]};
    for (int flip = 0; flip < 2; ++flip) {
        Nurbs2D* s = flat(2, 1, kO, flip ? ic : ib, flip ? ib : ic, id);
        ElementShell_NURBS_KL* e = element(s, 2, 1, property(0.1), material(1000, 0.3));
        Vector f;
        e->calc_Load(0, down, w, f);
        const std::vector<double> t = sums(f);
        EXPECT_NEAR(t[0], 0.0, 1e-12) << flip;
        EXPECT_NEAR(t[1], 0.0, 1e-12) << flip;
        EXPECT_NEAR(t[2], -w * L * std::cos(alpha), 1e-12) << flip;
    }
    // A parallelogram of degree 1 x 1: a quarter to each node.
    const double pb[3] = {2, 0, 0}, pc[3] = {0.7, 1.2, 0}, pd[3] = {2.7, 1.2, 0};
    Nurbs2D* s = flat(1, 1, kO, pb, pc, pd);
    ElementShell_NURBS_KL* e = element(s, 1, 1, property(0.1), material(1000, 0.3));
    Vector f;
    e->calc_Load(1, down, w, f);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(f(3 * k + 2), -w * 2.4 / 4, 1e-12) << k;
}

TEST_F(NurbsShellTest, NonlinearTangentAndInternalForces) {
    // A doubly curved rational patch of degree 2 x 2 with one span.
    std::vector<std::vector<nurbs_test::PointData>> pts(3, std::vector<nurbs_test::PointData>(3));
    const double wt[3][3] = {{1, 0.8, 1}, {0.9, 1.2, 0.85}, {1, 0.95, 1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            pts[i][j] = {1.0 * i + 0.1 * j, 0.8 * j, 0.3 * (i - 1) * (i - 1) + 0.2 * (j - 1) * (j - 1), wt[i][j]};
    Nurbs2D* s = patch(2, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, pts);
    ElementShell_NURBS_KL* e = element(s, 2, 2, property(0.05), material(1000, 0.3));

    // Undisplaced: the linear stiffness and no internal forces.
    Matrix KL, KT;
    Vector f;
    e->calc_Geo_Lin_Stiff(KL);
    store(e, boost::numeric::ublas::zero_vector<double>(27));
    e->calc_Geo_Nln_Stiff(KT, f);
    EXPECT_LT(max_Abs(KT - KL), 1e-12 * max_Abs(KL));
    EXPECT_LT(norm(f), 1e-12 * max_Abs(KL));

    // A deformed state: central differences of f reproduce K_T.
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> dist(-0.05, 0.05);
    Vector u(27);
    for (std::size_t k = 0; k < 27; ++k) u(k) = dist(gen);
    store(e, u);
    e->calc_Geo_Nln_Stiff(KT, f);
    EXPECT_LT(max_Abs(KT - boost::numeric::ublas::trans(KT)), 1e-12 * max_Abs(KT));
    const double h = 1e-6;
    Matrix FD(27, 27);
    for (std::size_t c = 0; c < 27; ++c) {
        Vector up = u, um = u, fp, fm;
        Matrix scratch;
        up(c) += h;
        um(c) -= h;
        store(e, up);
        e->calc_Geo_Nln_Stiff(scratch, fp);
        store(e, um);
        e->calc_Geo_Nln_Stiff(scratch, fm);
        for (std::size_t r = 0; r < 27; ++r) FD(r, c) = (fp(r) - fm(r)) / (2 * h);
    }
    EXPECT_LT(max_Abs(FD - KT), 1e-6 * max_Abs(KT));

    // A finite rigid rotation of a flat span strains nothing.
    Nurbs2D* plane = flat(2, 2, kO, kX, kY, kXY);
    ElementShell_NURBS_KL* p = element(plane, 2, 2, property(0.05), material(1000, 0.3));
    const double a = 0.7, b = -0.4;
    // R = Rz(a) Ry(b)
    const double R[3][3] = {{std::cos(a) * std::cos(b), -std::sin(a), std::cos(a) * std::sin(b)},
                            {std::sin(a) * std::cos(b), std::cos(a), std::sin(a) * std::sin(b)},
                            {-std::sin(b), 0, std::cos(b)}};
    Vector r(27);
    for (int k = 0; k < 9; ++k) {
        const Node* n = p->get_Nodes()[k];
        const double X[3] = {n->get_X(), n->get_Y(), n->get_Z()};
        for (int i = 0; i < 3; ++i) r(3 * k + i) = R[i][0] * X[0] + R[i][1] * X[1] + R[i][2] * X[2] - X[i] + 0.2;
    }
    store(p, r);
    Matrix Kp;
    p->calc_Geo_Nln_Stiff(Kp, f);
    EXPECT_LE(norm(f), 1e-10 * max_Abs(Kp) * norm(r));
}

TEST_F(NurbsShellTest, LoadObjectsReachTheCommonRoutine) {
    // A flat unit square of degree 2 under a pressure, a dead and a snow load
    // object (magnitudes 2, 3, 5; activation factor 1.5), then lifted by a
    // stored displacement that stretches it in x.
    Nurbs2D* s = flat(2, 2, kO, kX, kY, kXY);
    ElementShell_NURBS_KL* e = element(s, 2, 2, property(0.1), material(1000, 0.3));
    const std::vector<ElementBasis*> list = {e};
    ElementLoadGeneralPres pres(1, nullptr, list, {0, 0, 1}, 2.0);
    ElementLoadGeneralDead dead(2, nullptr, list, {0, 0, -2}, 3.0);
    ElementLoadGeneralSnow snow(3, nullptr, list, {0, 0, -1}, 5.0);
    for (ElementLoadBasis* l : std::vector<ElementLoadBasis*>{&pres, &dead, &snow}) l->activate_Yourself(1.5);
    Vector u = boost::numeric::ublas::zero_vector<double>(27);
    for (int k = 0; k < 9; ++k) u(3 * k) = e->get_Nodes()[k]->get_X();  // x -> 2x: area 2
    store(e, u);
    Vector f;
    bool has_load = false;
    e->calc_Complete_Load(f, has_load);
    ASSERT_TRUE(has_load);
    double z = 0.0;
    for (int k = 0; k < 9; ++k) z += f(3 * k + 2);
    // On the current area 2: pressure +2, dead -3, snow -5, each times 1.5.
    EXPECT_NEAR(z, 1.5 * 2.0 * (2.0 - 3.0 - 5.0), 1e-12);
    // A linear analysis takes the pressure on the reference surface (area 1).
    e->calc_Load_Pres_Undeformed(&pres, f);
    z = 0.0;
    for (int k = 0; k < 9; ++k) z += f(3 * k + 2);
    EXPECT_NEAR(z, 1.5 * 2.0, 1e-12);
}
