// The membrane kernels of the flattening compensation: the relaxation and the
// optimized patterning, checked against central finite differences of their
// own residuals, against each other (isotropic and equivalent orthotropic
// material) and against hand-computed node forces of a uniform prestress.

#include "support/LogCapture.h"
#include "unit/fem_kernel/elements/membrane/MembraneFixtures.h"

#include "fem_kernel/material/linear_elastic/MatLinElastOrthotropic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace membrane_test;

namespace {

// An isotropic material that answers to another type name: the kernels must
// treat it as an unknown material.
class OtherMaterial : public MatLinElastIsotropic {
public:
    OtherMaterial(double E, double nu) : MatLinElastIsotropic(7, E, nu, 0.0, 0.0, 0.0) {}
    std::string get_Mat_Type() override { return "SomethingElse"; }
};

enum class Kind { Tri, Quad };
enum class Mat { Iso, Ortho, OrthoEquivalent, Other };

struct Element {
    Part part{1, "p"};
    std::unique_ptr<MaterialBasis> material;
    std::unique_ptr<PropertyMembrane1> property;
    std::vector<std::unique_ptr<Node>> nodes;
    std::unique_ptr<ElementMembrane1> element;
    Matrix pattern;  // 3 x n, flat

    // A nearly flat form (small z) and a flat pattern about 3 % smaller and distorted.
    Element(Kind kind, Mat mat, double s11 = 3.0, double s22 = 2.0, double s12 = 0.5, bool form_flat = false) {
        const double E = 1000.0, nu = 0.3;
        switch (mat) {
        case Mat::Iso: material.reset(new MatLinElastIsotropic(1, E, nu, 0.0, 0.0, 0.0)); break;
        case Mat::Ortho: material.reset(new MatLinElastOrthotropic(1, 1000.0, 800.0, 0.3, 0.0, 300.0)); break;
        case Mat::OrthoEquivalent:
            material.reset(new MatLinElastOrthotropic(1, E, E, nu, 0.0, E / (2.0 * (1.0 + nu))));
            break;
        case Mat::Other: material.reset(new OtherMaterial(E, nu)); break;
        }
        property.reset(new PropertyMembrane1(1, 0.5, s11, s22, s12, two_Directions(1, 0, 0, 0, 1, 0), "TOTAL", false,
                                             two_Directions(1, 0, 0, 0, 1, 0)));
        std::vector<std::array<double, 3>> X;
        if (kind == Kind::Quad)
            X = {{0, 0, 0}, {1.1, 0.05, 0.02}, {1.0, 0.9, -0.03}, {-0.05, 1.0, 0.01}};
        else
            X = {{0, 0, 0}, {1.0, 0.1, 0.02}, {0.2, 0.9, -0.03}};
        std::vector<Node*> raw;
        for (size_t i = 0; i < X.size(); ++i) {
            nodes.emplace_back(new Node(int(i) + 1, X[i][0], X[i][1], form_flat ? 0.0 : X[i][2]));
            raw.push_back(nodes.back().get());
        }
        element.reset(new ElementMembrane1(1, &part, raw, material.get(), property.get()));
        pattern = Matrix(3, X.size(), 0.0);
        const double wiggle[4][2] = {{0.01, -0.02}, {-0.015, 0.01}, {0.02, 0.005}, {-0.01, 0.015}};
        for (size_t i = 0; i < X.size(); ++i) {
            pattern(0, i) = 0.97 * X[i][0] + wiggle[i][0];
            pattern(1, i) = 0.97 * X[i][1] + wiggle[i][1];
        }
    }
};

Matrix pattern_Fibres() { return two_Directions(1, 0, 0, 0, -1, 0); }

using Residual = std::function<void(const Matrix&, Matrix&, Vector&)>;

Residual optimized(ElementMembrane1& e) {
    return [&e](const Matrix& x, Matrix& K, Vector& R) {
        double a = 0.0, b = 0.0;
        e.comp_Optimization_Mat_Nln_1(x, K, R, a, b, pattern_Fibres());
    };
}
Residual relaxation(ElementMembrane1& e) {
    return [&e](const Matrix& x, Matrix& K, Vector& R) { e.comp_Relaxation(x, K, R); };
}

// Central-difference Jacobian J(r, s) = dR(r)/du_s with step h.
Matrix jacobian(const Residual& f, const Matrix& x, double h = 1e-7) {
    Matrix K;
    Vector R;
    f(x, K, R);
    const size_t m = R.size();
    Matrix J(m, m, 0.0);
    for (size_t s = 0; s < m; ++s) {
        Matrix xp = x, xm = x;
        xp(s % 3, s / 3) += h;
        xm(s % 3, s / 3) -= h;
        Vector Rp, Rm;
        f(xp, K, Rp);
        f(xm, K, Rm);
        for (size_t r = 0; r < m; ++r) J(r, s) = (Rp(r) - Rm(r)) / (2.0 * h);
    }
    return J;
}

double max_Abs(const Matrix& A) {
    double v = 0.0;
    for (size_t i = 0; i < A.size1(); ++i)
        for (size_t j = 0; j < A.size2(); ++j) v = std::max(v, std::fabs(A(i, j)));
    return v;
}

}  // namespace

TEST(CompensationKernels, TangentsAreTheDerivativesOfTheResiduals) {
    for (Kind kind : {Kind::Tri, Kind::Quad})
        for (Mat mat : {Mat::Iso, Mat::Ortho}) {
            SCOPED_TRACE(std::string(kind == Kind::Tri ? "triangle" : "quad") + (mat == Mat::Iso ? " iso" : " ortho"));
            Element s(kind, mat);
            const size_t m = kind == Kind::Tri ? 9 : 12;
            // Optimized patterning: K symmetric and the symmetric part of J.
            {
                Matrix K;
                Vector R;
                optimized(*s.element)(s.pattern, K, R);
                ASSERT_EQ(K.size1(), m);
                ASSERT_EQ(K.size2(), m);
                ASSERT_EQ(R.size(), m);
                const Matrix J = jacobian(optimized(*s.element), s.pattern);
                const double scale = max_Abs(K);
                EXPECT_GT(scale, 1.0);
                for (size_t r = 0; r < m; ++r)
                    for (size_t c = 0; c < m; ++c) {
                        EXPECT_EQ(K(r, c), K(c, r));
                        EXPECT_NEAR(K(r, c), 0.5 * (J(r, c) + J(c, r)), 1e-6 * scale) << r << ", " << c;
                    }
            }
            // Relaxation: K is the Jacobian itself.
            {
                Matrix K;
                Vector R;
                relaxation(*s.element)(s.pattern, K, R);
                ASSERT_EQ(K.size1(), m);
                ASSERT_EQ(R.size(), m);
                const Matrix J = jacobian(relaxation(*s.element), s.pattern);
                const double scale = max_Abs(K);
                EXPECT_GT(scale, 1.0);
                for (size_t r = 0; r < m; ++r)
                    for (size_t c = 0; c < m; ++c) EXPECT_NEAR(K(r, c), J(r, c), 1e-6 * scale) << r << ", " << c;
            }
        }
}

TEST(CompensationKernels, EquivalentOrthotropicAndUnknownMaterialsGiveTheIsotropicResult) {
    for (Kind kind : {Kind::Tri, Kind::Quad}) {
        Element iso(kind, Mat::Iso), ortho(kind, Mat::OrthoEquivalent), other(kind, Mat::Other);
        Matrix Ki, Ko, Kp, Kf;
        Vector Ri, Ro, Rp, Rf;
        double a = 0.0, b = 0.0;
        iso.element->comp_Optimization_Mat_Nln_1(iso.pattern, Ki, Ri, a, b, pattern_Fibres());
        ortho.element->comp_Optimization_Mat_Nln_1(ortho.pattern, Ko, Ro, a, b, pattern_Fibres());
        // Pseudo material from the tangent of a plane-stress isotropic law: exact.
        other.element->comp_Optimization_Mat_Nln_1(other.pattern, Kp, Rp, a, b, pattern_Fibres());
        // Forward differences of the material's stress: close.
        other.element->comp_Optimization_Mat_Nln(other.pattern, Kf, Rf, a, b, pattern_Fibres());
        const double scale = max_Abs(Ki), rscale = std::max(1.0, *std::max_element(Ri.begin(), Ri.end()));
        for (size_t r = 0; r < Ri.size(); ++r) {
            EXPECT_NEAR(Ro(r), Ri(r), 1e-12 * rscale);
            EXPECT_NEAR(Rp(r), Ri(r), 1e-12 * rscale);
            EXPECT_NEAR(Rf(r), Ri(r), 1e-12 * rscale);
            for (size_t c = 0; c < Ri.size(); ++c) {
                EXPECT_NEAR(Ko(r, c), Ki(r, c), 1e-12 * scale);
                EXPECT_NEAR(Kp(r, c), Ki(r, c), 1e-12 * scale);
                EXPECT_NEAR(Kf(r, c), Ki(r, c), 1e-5 * scale);
            }
        }
        // The variant for linear materials only gives the same.
        Matrix Kl;
        Vector Rl;
        iso.element->comp_Optimization(iso.pattern, Kl, Rl, a, b, pattern_Fibres());
        EXPECT_EQ(max_Abs(Kl - Ki), 0.0);
    }
}

// Unit square in z = 0, pattern = form: E = 0. With prestress P = diag(p11,
// p22) in the frame (x, -y) the residual is the node force of the uniform
// stress: node (0,0) gets -(p11, p22) / 2, node (1,1) +(p11, p22) / 2, the
// other two (+p11 / 2, -p22 / 2) and (-p11 / 2, +p22 / 2); the relaxation
// scales it by the thickness (0.5): its stress is material stress plus
// prestress on the variation of g, the optimized one stress minus prestress
// on the variation of -g/2 (E = (G - g)/2), the same sign for zero strain.
TEST(CompensationKernels, CongruentPatternGivesThePrestressNodeForces) {
    Part part(1, "p");
    MatLinElastIsotropic material(1, 1000.0, 0.3, 0.0, 0.0, 0.0);
    for (double p11 : {0.0, 2.0})
        for (double p22 : {0.0, 3.0}) {
            PropertyMembrane1 property(1, 0.5, p11, p22, 0.0, two_Directions(1, 0, 0, 0, 1, 0), "TOTAL", false,
                                       two_Directions(1, 0, 0, 0, 1, 0));
            Node n1(1, 0, 0, 0), n2(2, 1, 0, 0), n3(3, 1, 1, 0), n4(4, 0, 1, 0);
            ElementMembrane1 e(1, &part, {&n1, &n2, &n3, &n4}, &material, &property);
            const Matrix x = e.get_Node_Coords();
            Matrix K;
            Vector Ro, Rr;
            double area_form = 1.0, area_pattern = 2.0;
            e.comp_Optimization_Mat_Nln_1(x, K, Ro, area_form, area_pattern, pattern_Fibres());
            EXPECT_NEAR(area_form, 2.0, 1e-14);  // added, not reset
            EXPECT_NEAR(area_pattern, 3.0, 1e-14);
            e.comp_Relaxation(x, K, Rr);
            const double sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
            for (size_t a = 0; a < 4; ++a) {
                const double f[3] = {sx[a] * p11 / 2.0, sy[a] * p22 / 2.0, 0.0};
                for (size_t d = 0; d < 3; ++d) {
                    EXPECT_NEAR(Ro(3 * a + d), f[d], 1e-13);
                    EXPECT_NEAR(Rr(3 * a + d), 0.5 * f[d], 1e-13);
                }
            }
        }
}

TEST(CompensationKernelsDeathTest, UnknownMaterialAndDegenerateGeometryEndTheRun) {
    Element other(Kind::Quad, Mat::Other);
    Matrix K;
    Vector R;
    double a = 0.0, b = 0.0;
    OLVEX_EXPECT_FATAL(other.element->comp_Optimization(other.pattern, K, R, a, b, pattern_Fibres()),
                       "Error in ElementMembrane1::comp_Optimization:.*Cutting pattern with such kind of "
                       "material not possible!!.*Please change your material model! Exit!");
    Element iso(Kind::Tri, Mat::Iso);
    Matrix collapsed = iso.pattern;
    for (size_t k = 0; k < 3; ++k) collapsed(k, 2) = collapsed(k, 1);  // zero pattern area
    OLVEX_EXPECT_FATAL(iso.element->comp_Optimization_Mat_Nln_1(collapsed, K, R, a, b, pattern_Fibres()),
                       "Element 1: the pattern metric has a zero determinant");
    // Finite differences refuse a step of 0 (two nodes coincide on the form).
    Element twin(Kind::Quad, Mat::Other);
    twin.nodes[1]->set_Coords(0.0, 0.0, 0.0);
    OLVEX_EXPECT_FATAL(twin.element->comp_Optimization_Mat_Nln(twin.pattern, K, R, a, b, pattern_Fibres()),
                       "Element 1: two nodes coincide on the form");
}

// One facet of a prestressed cylinder (radius 1.1, axis y, from -40 to
// -26.67 degrees, length 0.8 / 3): the form is curved and tilted against
// the pattern plane, the prestress (hoop 1.2, axial 2.5) is large against E
// = 300. Patterns: the facet's plane projection onto z = 0 (the initial
// flattening, 20 % short across) and its development shrunk by about the
// prestress stretches and distorted.
TEST(CompensationKernels, TangentOnACurvedPrestressedFacetIsTheSymmetricPartOfTheResidualsDerivative) {
    const double pi = std::acos(-1.0), R = 1.1, L = 0.8 / 3.0;
    const double t0 = -40.0 * pi / 180.0, t1 = t0 + 80.0 / 6.0 * pi / 180.0;
    Part part(1, "p");
    MatLinElastIsotropic material(1, 300.0, 0.25, 0.0, 0.0, 0.0);
    PropertyMembrane1 property(1, 1.0, 1.2, 2.5, 0.0, two_Directions(1, 0, 0, 0, 1, 0), "TOTAL", false,
                               two_Directions(1, 0, 0, 0, 1, 0));
    Node n1(1, R * std::sin(t0), 0.0, R * std::cos(t0)), n2(2, R * std::sin(t1), 0.0, R * std::cos(t1)),
        n3(3, R * std::sin(t1), L, R * std::cos(t1)), n4(4, R * std::sin(t0), L, R * std::cos(t0));
    ElementMembrane1 e(1, &part, {&n1, &n2, &n3, &n4}, &material, &property);
    const Matrix X = e.get_Node_Coords();
    const double chord = 2.0 * R * std::sin((t1 - t0) / 2.0);
    Matrix projected = X, developed(3, 4, 0.0);
    for (size_t a = 0; a < 4; ++a) projected(2, a) = 0.0;
    const double u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1}, wiggle[4][2] = {{0.004, -0.003}, {-0.002, 0.005},
                                                                            {0.003, 0.002}, {-0.004, -0.001}};
    for (size_t a = 0; a < 4; ++a) {
        developed(0, a) = 0.998 * chord * u[a] + wiggle[a][0];
        developed(1, a) = 0.993 * L * v[a] + wiggle[a][1];
    }
    for (const Matrix* x : {&projected, &developed}) {
        Matrix K;
        Vector Rv;
        optimized(e)(*x, K, Rv);
        const Matrix J = jacobian(optimized(e), *x, 1e-6);
        const double scale = max_Abs(K);
        EXPECT_GT(scale, 100.0);
        for (size_t r = 0; r < 12; ++r)
            for (size_t c = 0; c < 12; ++c) {
                EXPECT_EQ(K(r, c), K(c, r));
                EXPECT_NEAR(K(r, c), 0.5 * (J(r, c) + J(c, r)), 1e-7 * scale) << r << ", " << c;
            }
    }
}
