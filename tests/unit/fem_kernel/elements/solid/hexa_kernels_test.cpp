// Interpolation, strain and enhanced-strain kernels of the hexahedra.

#include "unit/fem_kernel/elements/solid/SolidsFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace solids_test;
namespace ublas = boost::numeric::ublas;

namespace {

using H8 = ElementSolidHexa1<8, 1>;
using Mat3 = H8::Mat3;
using Vec6 = H8::Vec6;

const Point kSamples[] = {{0.0, 0.0, 0.0}, {0.3, -0.7, 0.55}, {-1.0, 0.2, 1.0}, {0.9, 0.9, -0.4}};

// N_a(node b) = delta_ab, sum N = 1 at any point, and the derivatives agree
// with central differences of the shape functions (8, 20 nodes analytic; 27
// nodes by the forward difference of step 1e-6, so within 1e-5).
template <int K, class ShapeFn, class DerivFn>
void check_Interpolation(ShapeFn shape, DerivFn derive, double deriv_tol) {
    SCOPED_TRACE(K);
    ublas::bounded_vector<double, K> Nv;
    for (int b = 0; b < K; ++b) {
        const Point xi = natural_Node(b);
        shape(Nv, xi[0], xi[1], xi[2]);
        for (int a = 0; a < K; ++a) EXPECT_NEAR(Nv(a), a == b ? 1.0 : 0.0, 1e-14) << a << " at node " << b;
    }
    for (const Point& p : kSamples) {
        shape(Nv, p[0], p[1], p[2]);
        double sum = 0.0;
        for (int a = 0; a < K; ++a) sum += Nv(a);
        EXPECT_NEAR(sum, 1.0, 1e-14);
        ublas::bounded_matrix<double, K, 3> dN;
        derive(dN, p[0], p[1], p[2]);
        const double h = 1e-5;
        for (int j = 0; j < 3; ++j) {
            Point lo = p, hi = p;
            lo[static_cast<size_t>(j)] -= h;
            hi[static_cast<size_t>(j)] += h;
            ublas::bounded_vector<double, K> Nlo, Nhi;
            shape(Nlo, lo[0], lo[1], lo[2]);
            shape(Nhi, hi[0], hi[1], hi[2]);
            double column = 0.0;
            for (int a = 0; a < K; ++a) {
                EXPECT_NEAR(dN(a, j), (Nhi(a) - Nlo(a)) / (2 * h), deriv_tol) << "node " << a << " dir " << j;
                column += dN(a, j);
            }
            EXPECT_NEAR(column, 0.0, deriv_tol);
        }
    }
}

}  // namespace

TEST(HexaKernels, ShapeFunctionsAndDerivativesOfTheThreeNodeCounts) {
    check_Interpolation<8>(&H8::comp_shape_fct_hexa8, &H8::derive_shape_fct_hexa8, 1e-9);
    check_Interpolation<20>(&H8::comp_shape_fct_hexa20, &H8::derive_shape_fct_hexa20, 1e-9);
    check_Interpolation<27>(&H8::comp_shape_fct_hexa27, &H8::derive_shape_fct_hexa27, 1e-5);
    // The 27-node derivatives are forward differences: d(1 - r^2)/dr at 0 is -h.
    ublas::bounded_matrix<double, 27, 3> dN;
    H8::derive_shape_fct_hexa27(dN, 0.0, 0.0, 0.0);
    EXPECT_NEAR(dN(26, 0), -1e-6, 1e-10);
    // The interpolation matrix places N_a at (k, 3a + k).
    ublas::bounded_matrix<double, 3, 60> Nm;
    H8::comp_N_matrix_hexa20(Nm, 0.3, -0.7, 0.55);
    ublas::bounded_vector<double, 20> Nv;
    H8::comp_shape_fct_hexa20(Nv, 0.3, -0.7, 0.55);
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 60; ++c) EXPECT_EQ(Nm(k, c), c % 3 == k ? Nv(c / 3) : 0.0);
}

TEST(HexaKernels, JacobianOfTheCubeAndItsMirrorAndTheInverse) {
    Model model;
    const double a = 3.0;
    H8* cube = model.hexa<8, 1>([a](const Point& xi) { return cube_Map(xi, a); });
    // Faces exchanged: nodes 1-4 at z = a, nodes 5-8 at z = 0.
    H8* mirror = model.hexa<8, 1>([a](const Point& xi) {
        Point p = cube_Map(xi, a);
        p[2] = a - p[2];
        return p;
    });
    for (const Point& p : kSamples) {
        ublas::bounded_matrix<double, 8, 3> dN;
        H8::derive_shape_fct_hexa8(dN, p[0], p[1], p[2]);
        Mat3 J, Jinv;
        cube->comp_jacobian_hexa8(J, dN);
        double det = 0.0;
        EXPECT_NEAR(H8::invert_matrix3x3(J, Jinv, det), a * a * a / 8, 1e-12);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(J(i, j), i == j ? a / 2 : 0.0, 1e-14);
                EXPECT_NEAR(Jinv(i, j), i == j ? 2 / a : 0.0, 1e-14);
            }
        mirror->comp_jacobian_hexa8(J, dN);
        EXPECT_NEAR(J(2, 2), -a / 2, 1e-14);
        EXPECT_NEAR(H8::invert_matrix3x3(J, Jinv, det), -a * a * a / 8, 1e-12);
    }
    // A general matrix: A A^-1 = I, det by the rule of Sarrus.
    Mat3 A;
    const double v[9] = {2.0, 0.5, -1.0, 0.3, 4.0, 0.2, -0.7, 1.1, 8.0};
    for (int i = 0; i < 9; ++i) A(i / 3, i % 3) = v[i];
    Mat3 Ainv;
    double det = 0.0;
    H8::invert_matrix3x3(A, Ainv, det);
    EXPECT_NEAR(det, 2 * (32 - 0.22) - 0.5 * (2.4 + 0.14) - 1.0 * (0.33 + 2.8), 1e-12);
    const Mat3 I = ublas::prod(A, Ainv);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(I(i, j), i == j ? 1.0 : 0.0, 1e-14);
}

TEST(HexaKernels, StrainMeasures) {
    // Green-Lagrange strain: zero for a rotation; a simple shear
    // F = I + g e_x e_y^T gives (0, g^2/2, 0, 0, 0, g); a stretch 1 + e gives e + e^2/2.
    Mat3 R = ublas::zero_matrix<double>(3, 3);
    const double c = std::cos(0.7), s = std::sin(0.7);
    R(0, 0) = c, R(0, 1) = -s, R(1, 0) = s, R(1, 1) = c, R(2, 2) = 1.0;
    const Vec6 zero = H8::comp_green_lagrange_strain_voigt(R);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(zero(i), 0.0, 1e-15);
    const double g = 0.3;
    Mat3 F = ublas::identity_matrix<double>(3);
    F(0, 1) = g;
    const Vec6 shear = H8::comp_green_lagrange_strain_voigt(F);
    const double expected[6] = {0.0, g * g / 2, 0.0, 0.0, 0.0, g};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(shear(i), expected[i], 1e-15) << i;
    F = ublas::identity_matrix<double>(3);
    F(0, 0) = 1.1;
    EXPECT_NEAR(H8::comp_green_lagrange_strain_voigt(F)(0), 0.1 + 0.005, 1e-15);

    Vec6 v;
    for (int i = 0; i < 6; ++i) v(i) = i + 1;
    const Vec6 t = H8::trans_strain_voigt2tensor_vector(v);
    const double halved[6] = {1, 2, 3, 2, 2.5, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(t(i), halved[i]);
}

TEST(HexaKernels, StrainOperatorOfLinearFieldsAndItsNonlinearForm) {
    Model model;
    auto* e = model.hexa<20, 1>(distorted_Map);
    // A linear field u = A x has the strain (A + A^T)/2 at every point, in
    // engineering Voigt form; the linear operator must reproduce it exactly.
    const double Ad[3][3] = {{1e-3, 2e-3, -1e-3}, {0.5e-3, -2e-3, 3e-3}, {1.5e-3, 0.2e-3, 0.7e-3}};
    const auto field = [&](const Point& x) {
        Point u{0, 0, 0};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) u[static_cast<size_t>(i)] += Ad[i][j] * x[static_cast<size_t>(j)];
        return u;
    };
    const auto u = nodal_Field(e, field);
    const double eng[6] = {Ad[0][0], Ad[1][1], Ad[2][2], Ad[1][2] + Ad[2][1], Ad[0][2] + Ad[2][0], Ad[0][1] + Ad[1][0]};
    for (const Point& p : kSamples) {
        ublas::bounded_matrix<double, 20, 3> dN;
        H8::derive_shape_fct_hexa20(dN, p[0], p[1], p[2]);
        Mat3 J, Jinv;
        e->comp_jacobian_hexa20(J, dN);
        double det = 0.0;
        H8::invert_matrix3x3(J, Jinv, det);
        ublas::bounded_matrix<double, 6, 60> B;
        e->comp_B_operator_hexa20(Jinv, dN, false, B);
        const ublas::vector<double> strain = ublas::prod(B, u);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(strain(i), eng[i], 1e-15) << i;

        // Nonlinear form with these displacements stored: F = I + A, and the
        // operator is the variation of the Green-Lagrange strain.
        for (size_t a = 0; a < 20; ++a) {
            ublas::vector<double> d(3);
            for (int k = 0; k < 3; ++k) d(k) = u(3 * a + k);
            e->get_Nodes()[a]->set_Result2Dofs(1, {DISP_X, DISP_Y, DISP_Z}, d);
        }
        ublas::bounded_matrix<double, 9, 60> G;
        Mat3 Fd;
        e->comp_B_operator_hexa20(Jinv, dN, true, B, &G, &Fd);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(Fd(i, j), (i == j) + Ad[i][j], 1e-15);
        // dE = B du: compare with the difference of E for a small extra field.
        const double h = 1e-7;
        const ublas::vector<double> du = nodal_Field(e, [](const Point& x) {
            return Point{0.3 * x[1], -0.2 * x[2] + 0.1 * x[0], 0.4 * x[0]};
        });
        Mat3 F2 = Fd;
        F2(0, 1) += h * 0.3;
        F2(1, 2) += -h * 0.2;
        F2(1, 0) += h * 0.1;
        F2(2, 0) += h * 0.4;
        const Vec6 dE = (H8::comp_green_lagrange_strain_voigt(F2) - H8::comp_green_lagrange_strain_voigt(Fd)) / h;
        const ublas::vector<double> Bdu = ublas::prod(B, du);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(Bdu(i), dE(i), 1e-7) << i;
        // G holds the Cartesian derivatives: G du = the gradient of du.
        const ublas::vector<double> grad = ublas::prod(G, du);
        const double expect_grad[9] = {0, 0.3, 0, 0.1, 0, -0.2, 0.4, 0, 0};
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(grad(i), expect_grad[i], 1e-13) << i;
    }
}

TEST(HexaKernels, EnhancedStrainInterpolationAndInversions) {
    // Cube of edge 2: J0 = I, so G is the mode matrix.
    Mat3 I = ublas::identity_matrix<double>(3);
    ElementSolidHexa1<8, 9>::EasG G9;
    ElementSolidHexa1<8, 9>::comp_eas_strain_interpolation(G9, 0.5, -0.5, 0.25, 1.0, I, 1.0);
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 9; ++k) {
            double expected = 0.0;
            if (i == 0 && k == 0) expected = 0.5;   // xx, column 1: r
            if (i == 5 && k == 3) expected = 0.5;   // xy, column 4: r
            if (i == 3 && k == 6) expected = 0.25;  // yz, column 7: t
            if (i == 1 && k == 1) expected = -0.5;  // yy, column 2: s
            if (i == 2 && k == 2) expected = 0.25;  // zz, column 3: t
            if (i == 5 && k == 4) expected = -0.5;  // xy, column 5: s
            if (i == 3 && k == 5) expected = -0.5;  // yz, column 6: s
            if (i == 4 && k == 7) expected = 0.5;   // xz, column 8: r
            if (i == 4 && k == 8) expected = 0.25;  // xz, column 9: t
            EXPECT_NEAR(G9(i, k), expected, 1e-15) << i << "," << k;
        }

    // A general centre Jacobian: the leading columns of the larger sets are
    // the smaller sets, every mode vanishes at the centre, and the natural
    // strain T0^T G E^-1... is checked through T0^T G = (det J0 / det J) E.
    Mat3 J0;
    const double v[9] = {1.2, 0.1, -0.2, 0.3, 0.9, 0.15, 0.05, -0.25, 1.4};
    for (int i = 0; i < 9; ++i) J0(i / 3, i % 3) = v[i];
    const double detJ0 = 1.5, detJ = 1.2;
    ElementSolidHexa1<8, 30>::EasG G30;
    ElementSolidHexa1<8, 30>::comp_eas_strain_interpolation(G30, 0.3, -0.6, 0.8, detJ, J0, detJ0);
    ElementSolidHexa1<8, 15>::EasG G15;
    ElementSolidHexa1<8, 15>::comp_eas_strain_interpolation(G15, 0.3, -0.6, 0.8, detJ, J0, detJ0);
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 15; ++k) EXPECT_DOUBLE_EQ(G15(i, k), G30(i, k));
    // Natural engineering strain of a Cartesian one: T0^T eps. With the
    // shear rows as xy, yz, xz taken from J0 (J(a, j) = dx_j / dxi_a):
    // e_ab = sum_ij J(a,i) J(b,j) eps_ij with tensor eps.
    const double r = 0.3, s = -0.6, t = 0.8;
    const double fct[30] = {r, s, t, r, s, s, t, r, t, r * t, s * t, r * s, r * t, r * s, s * t,
                            r * s, r * t, r * s, s * t, r * t, s * t, r * s, s * t, r * t,
                            r * s * t, r * s * t, r * s * t, r * s * t, r * s * t, r * s * t};
    const int row[30] = {0, 1, 2, 5, 5, 3, 3, 4, 4, 5, 5, 3, 3, 4, 4, 0, 0, 1, 1, 2, 2, 5, 3, 4, 0, 1, 2, 5, 3, 4};
    const int vi[6] = {0, 1, 2, 1, 0, 0}, vj[6] = {0, 1, 2, 2, 2, 1};
    for (int k = 0; k < 30; ++k) {
        double eps[3][3];
        for (int m = 0; m < 6; ++m) {
            const double val = G30(m, k) * (m < 3 ? 1.0 : 0.5);
            eps[vi[m]][vj[m]] = val;
            eps[vj[m]][vi[m]] = val;
        }
        for (int n = 0; n < 6; ++n) {
            double e_ab = 0.0;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) e_ab += J0(vi[n], i) * J0(vj[n], j) * eps[i][j];
            if (n >= 3) e_ab *= 2.0;
            const double expected = (row[k] == n ? fct[k] : 0.0) * detJ0 / detJ;
            EXPECT_NEAR(e_ab, expected, 1e-12) << "mode " << k + 1 << " component " << n;
        }
    }
    ElementSolidHexa1<8, 30>::comp_eas_strain_interpolation(G30, 0.0, 0.0, 0.0, detJ, J0, detJ0);
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 30; ++k) EXPECT_EQ(G30(i, k), 0.0);

    // Gauss-Jordan: a row permutation inverts to its transpose; a general
    // matrix times its inverse is I.
    using H9 = ElementSolidHexa1<8, 9>;
    H9::EasH P = ublas::zero_matrix<double>(9, 9);
    const int perm[9] = {3, 0, 8, 1, 2, 7, 4, 6, 5};
    for (int i = 0; i < 9; ++i) P(i, perm[i]) = 1.0;
    const H9::EasH Pinv = H9::invert_matrix_eas(P);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) EXPECT_EQ(Pinv(i, j), P(j, i));
    H9::Mat6 A;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) A(i, j) = (i == j ? 4.0 : 0.0) + std::sin(1.0 + i + 2.0 * j);
    const H9::Mat6 AA = ublas::prod(A, H9::invert_matrix6x6(A));
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) EXPECT_NEAR(AA(i, j), i == j ? 1.0 : 0.0, 1e-13);
}
