// Orthotropic and multilinear elastic materials: matrices against closed
// forms, the stress a membrane gets for a pure shear, the secant lookup of the
// multilinear curve, and the refusals.

#include "fem_kernel/eval_pt/eval_linelast/EvalPtLinElastOrthotropic.h"
#include "fem_kernel/material/linear_elastic/MatLinElastIsotropic.h"
#include "fem_kernel/material/linear_elastic/MatLinElastOrthotropic.h"
#include "fem_kernel/material/linear_elastic/multilinear/MatMultiLinElastIsotropic.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

typedef MaterialBasis::Matrix Matrix;
typedef MaterialBasis::Vector Vector;

Vector vec(std::initializer_list<double> values) {
    Vector v(values.size());
    size_t i = 0;
    for (double x : values) v(i++) = x;
    return v;
}

void expect_Matrix_Near(const Matrix& actual, const std::vector<std::vector<double> >& expected,
                        double tol) {
    ASSERT_EQ(actual.size1(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(actual.size2(), expected[i].size());
        for (size_t j = 0; j < expected[i].size(); ++j)
            EXPECT_NEAR(actual(i, j), expected[i][j], tol) << "entry (" << i << ", " << j << ")";
    }
}

// Ek = 100, Es = 50, Nuks = 0.2, G = 10.
MatLinElastOrthotropic ortho() { return MatLinElastOrthotropic(7, 100.0, 50.0, 0.2, 1.5, 10.0); }

// Curve (0, 0), (0.01, 100), (0.02, 150) with E = 10000 (the first slope).
MatMultiLinElastIsotropic multi(double nu = 0.3) {
    return MatMultiLinElastIsotropic(3, 10000.0, nu, 2.0, 1e-5, 1.0, {0.0, 100.0, 150.0},
                                     {0.0, 0.01, 0.02});
}

// The polyline through the origin with its first slope, continued with the
// last slope: stress of a strain, written out for the curve above.
double curve_Stress(double eps) {
    if (eps < 0.01) return 10000.0 * eps;
    return 100.0 + 5000.0 * (eps - 0.01);
}

}  // namespace

// ---------------------------------------------------------------- orthotropic

TEST(Orthotropic, PlaneStressMatrix) {
    MatLinElastOrthotropic m = ortho();
    Vector strain(3, 0.0);
    Matrix d;
    m.calc_Tangent_Modulus(0, strain, 1, nullptr, nullptr, d);
    // x = 0.2^2 * 100 / 50 = 0.08.
    expect_Matrix_Near(d, {{100.0 / 0.92, 20.0 / 0.92, 0.0}, {20.0 / 0.92, 50.0 / 0.92, 0.0}, {0.0, 0.0, 10.0}},
                       1e-12);
    expect_Matrix_Near(d, {{108.696, 21.739, 0}, {21.739, 54.348, 0}, {0, 0, 10}}, 1e-3);
    // Work pair 1 straight to the tangent is not checked there.
    Matrix d1;
    m.calc_Tangent_Modulus(1, strain, 1, nullptr, nullptr, d1);
    expect_Matrix_Near(d1, {{d(0, 0), d(0, 1), 0}, {d(1, 0), d(1, 1), 0}, {0, 0, 10}}, 0.0);
}

TEST(Orthotropic, EqualDirectionsGiveTheIsotropicMatrix) {
    const double e = 210.0, nu = 0.3;
    MatLinElastOrthotropic m(1, e, e, nu, 0.0, e / (2.0 * (1.0 + nu)));
    MatLinElastIsotropic iso(2, e, nu, 0.0, 0.0, 1.0);
    Matrix d, di;
    Vector strain(3, 0.0);
    m.calc_Tangent_Modulus(0, strain, 1, nullptr, nullptr, d);
    iso.calc_Tangent_Modulus(1, di);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(d(i, j), di(i, j), 1e-12 * e);
}

TEST(Orthotropic, StressReadsTensorShearAndKeepsTheStrain) {
    MatLinElastOrthotropic m = ortho();
    // Pure shear as the membrane hands it: E12 = 0.005, gamma12 = 0.01.
    Vector strain = vec({0.0, 0.0, 0.005});
    Vector stress;
    m.calc_Stress(0, strain, 1, nullptr, nullptr, stress);
    ASSERT_EQ(stress.size(), 3u);
    EXPECT_NEAR(stress(0), 0.0, 1e-15);
    EXPECT_NEAR(stress(1), 0.0, 1e-15);
    EXPECT_NEAR(stress(2), 10.0 * 0.01, 1e-15);  // G * gamma12
    EXPECT_EQ(strain(2), 0.005);

    // A general strain: the matrix applied to (E11, E22, 2 E12).
    Vector general = vec({0.01, -0.004, 0.003});
    m.calc_Stress(0, general, 1, nullptr, nullptr, stress);
    EXPECT_NEAR(stress(0), (100.0 * 0.01 + 20.0 * -0.004) / 0.92, 1e-13);
    EXPECT_NEAR(stress(1), (20.0 * 0.01 + 50.0 * -0.004) / 0.92, 1e-13);
    EXPECT_NEAR(stress(2), 10.0 * 0.006, 1e-15);
}

TEST(Orthotropic, KeysAndEvaluationPoints) {
    MatLinElastOrthotropic m = ortho();
    EXPECT_EQ(m.get_Eng_Constant("Ek"), 100.0);
    EXPECT_EQ(m.get_Eng_Constant("Es"), 50.0);
    EXPECT_EQ(m.get_Eng_Constant("Nuks"), 0.2);
    EXPECT_EQ(m.get_Eng_Constant("Rho"), 1.5);
    EXPECT_EQ(m.get_Eng_Constant("G"), 10.0);
    EXPECT_FALSE(m.is_Nonlinear());
    EXPECT_EQ(m.get_Mat_Type(), "MatLinElastOrthotropic");
    EXPECT_EQ(m.initialize_Eval_Pt(0, 1, 2), nullptr);

    MaterialBasis::StoredVectors stored;
    stored[0] = vec({1.0, 2.0, 3.0});
    std::unique_ptr<EvalPtBasis> pt(m.initialize_Eval_Pt(0, 1, 5, stored));
    ASSERT_TRUE(pt);
    EXPECT_NE(dynamic_cast<EvalPtLinElastOrthotropic*>(pt.get()), nullptr);
    EXPECT_EQ(pt->get_ID(), 5);
    EXPECT_EQ(pt->get_Material_Mode(), 1);
    Vector back;
    ASSERT_TRUE(pt->get_Stored_Vector(0, back));
    EXPECT_EQ(back(2), 3.0);
}

void ortho_Tangent_In_Mode(int mode) {
    MatLinElastOrthotropic m = ortho();
    Vector strain(6, 0.0);
    Matrix d;
    m.calc_Tangent_Modulus(0, strain, mode, nullptr, nullptr, d);
}

void ortho_Stress_In_Mode(int mode) {
    MatLinElastOrthotropic m = ortho();
    Vector strain(6, 0.0), stress;
    m.calc_Stress(0, strain, mode, nullptr, nullptr, stress);
}

TEST(OrthotropicDeathTest, RefusesEveryModeButPlaneStress) {
    const char* refusal = "M.nsch-Reinhardt material model is only applicable to plane stress problems!";
    for (int mode : {0, 2, 3, 4, -1}) {
        SCOPED_TRACE(mode);
        OLVEX_EXPECT_FATAL(ortho_Tangent_In_Mode(mode), refusal);
        OLVEX_EXPECT_FATAL(ortho_Stress_In_Mode(mode), refusal);
    }
}

TEST(OrthotropicDeathTest, OtherFailures) {
    Vector strain(2, 0.0), stress;
    Matrix d;
    OLVEX_EXPECT_FATAL(ortho().calc_Stress(0, strain, 1, nullptr, nullptr, stress),
                       "Size of strain tensor does not fit to the specified stress-strain-relation!");
    Vector three(3, 0.0);
    OLVEX_EXPECT_FATAL(ortho().calc_Tangent_Modulus_And_Stress(1, three, 1, nullptr, nullptr, d, stress),
                       "EA_Cauchy: not implemented yet");
    OLVEX_EXPECT_FATAL(ortho().initialize_Eval_Pt(2, 1, 0),
                       "The requested conjungated work pair is not available");
    OLVEX_EXPECT_FATAL(ortho().get_Eng_Constant("ek"),
                       "Ek, Es, Nuks, Rho, G\\.\n.*get_Eng_Constant has been called with another string\\.");
    OLVEX_EXPECT_FATAL(ortho().get_Conjungate_Work_Pair(), "Function is not completely implemented yet!!!");
    // Es = 0 would divide by zero; Nuks^2 Ek / Es >= 1 is not positive definite.
    OLVEX_EXPECT_FATAL(MatLinElastOrthotropic(9, 100.0, 0.0, 0.2, 0.0, 10.0), "material 9 has invalid elastic constants");
    OLVEX_EXPECT_FATAL(MatLinElastOrthotropic(9, 100.0, 1.0, 0.2, 0.0, 10.0), "material 9 has invalid elastic constants");
}

// ---------------------------------------------------------------- multilinear

TEST(MultiLinear, SecantModulusAlongTheCurve) {
    MatMultiLinElastIsotropic m = multi();
    struct Case { double eps, stress, secant; };
    const Case cases[] = {{0.005, 50.0, 10000.0},
                          {0.015, 125.0, 125.0 / 0.015},   // 8333.33
                          {0.02, 150.0, 7500.0},           // a point counts from its own strain on
                          {0.03, 200.0, 200.0 / 0.03}};    // last slope continued: 6666.67
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eps);
        double stress = 0.0;
        const double secant = m.calc_Secant_Modulus(c.eps, stress);
        EXPECT_NEAR(stress, c.stress, 1e-10);
        EXPECT_NEAR(secant, c.secant, 1e-8);
    }
    double stress = 0.0;
    EXPECT_NEAR(m.calc_Secant_Modulus(0.015, stress), 8333.33, 0.01);
    EXPECT_NEAR(m.calc_Secant_Modulus(0.03, stress), 6666.67, 0.01);

    // Continuous across every point of the curve.
    for (double x : {0.01, 0.02}) {
        double below = 0.0, above = 0.0;
        m.calc_Secant_Modulus(x * (1.0 - 1e-12), below);
        m.calc_Secant_Modulus(x * (1.0 + 1e-12), above);
        EXPECT_NEAR(below, above, 1e-6);
    }
}

TEST(MultiLinear, OneDimensionalStress) {
    MatMultiLinElastIsotropic m = multi();
    for (double eps : {-0.005, 0.005, 0.015, 0.03}) {
        SCOPED_TRACE(eps);
        Vector strain = vec({eps}), stress;
        m.calc_Stress(0, strain, 0, nullptr, nullptr, stress);
        ASSERT_EQ(stress.size(), 1u);
        EXPECT_NEAR(stress(0), eps < 0 ? 10000.0 * eps : curve_Stress(eps), 1e-9);
    }
    Vector strain = vec({0.015}), stress;
    Matrix d;
    m.calc_Tangent_Modulus_And_Stress(0, strain, 0, nullptr, nullptr, d, stress);
    EXPECT_NEAR(d(0, 0), 125.0 / 0.015, 1e-8);
}

TEST(MultiLinear, EquivalentStrainIsVonMisesOverE) {
    MatMultiLinElastIsotropic m = multi(0.3);
    const double e = 10000.0, nu = 0.3, g = e / 2.6;
    const Vector strain = vec({0.004, -0.001, 0.002});  // tensor shear
    const double s11 = e / (1 - nu * nu) * (0.004 + nu * -0.001);
    const double s22 = e / (1 - nu * nu) * (-0.001 + nu * 0.004);
    const double s12 = g * 2.0 * 0.002;
    const double vonMises = std::sqrt(s11 * s11 - s11 * s22 + s22 * s22 + 3.0 * s12 * s12);
    EXPECT_NEAR(m.calc_eq_strain(strain), vonMises / e, 1e-15);
}

TEST(MultiLinear, PlaneStressPureShearAndTangentConsistency) {
    const double e = 10000.0, nu = 0.3, g = e / (2.0 * (1.0 + nu));
    MatMultiLinElastIsotropic m = multi(nu);
    // Elastic range and beyond the first point of the curve.
    for (double gamma : {0.004, 0.02, 0.05}) {
        SCOPED_TRACE(gamma);
        // Von Mises equivalent strain of pure shear: sqrt(3) * G * gamma / E.
        const double eq = std::sqrt(3.0) * g * gamma / e;
        const double secant = curve_Stress(eq) / eq;
        const double expected = secant / e * g * gamma;

        Vector strain = vec({0.0, 0.0, 0.5 * gamma}), stress;
        Matrix d;
        m.calc_Tangent_Modulus_And_Stress(0, strain, 1, nullptr, nullptr, d, stress);
        EXPECT_NEAR(stress(2), expected, 1e-12 * e);
        EXPECT_NEAR(stress(0), 0.0, 1e-12);
        EXPECT_NEAR(strain(2), gamma, 1e-15);        // engineering shear left in the caller's vector
        EXPECT_NEAR(d(2, 2) * gamma, stress(2), 1e-12 * e);  // secant tangent x engineering strain

        Vector alone = vec({0.0, 0.0, 0.5 * gamma}), stressAlone;
        m.calc_Stress(0, alone, 1, nullptr, nullptr, stressAlone);
        EXPECT_NEAR(stressAlone(2), expected, 1e-12 * e);
        EXPECT_EQ(alone(2), 0.5 * gamma);
    }

    // A general membrane strain: stress = tangent x (E11, E22, 2 E12).
    Vector strain = vec({0.01, 0.0, 0.005}), stress;
    Matrix d;
    m.calc_Tangent_Modulus_And_Stress(0, strain, 1, nullptr, nullptr, d, stress);
    EXPECT_NEAR(strain(2), 0.01, 1e-16);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(stress(i), d(i, 0) * 0.01 + d(i, 1) * 0.0 + d(i, 2) * 0.01, 1e-9);
    const double eq = m.calc_eq_strain(vec({0.01, 0.0, 0.005}));
    EXPECT_NEAR(d(0, 0), curve_Stress(eq) / eq / (1 - nu * nu), 1e-8);
}

TEST(MultiLinear, StrainFromStressInvertsThePlaneStressMatrix) {
    MatMultiLinElastIsotropic m = multi(0.25);
    Vector strain;
    m.calc_Strain_From_Stress(vec({100.0, 0.0, 40.0}), strain);
    ASSERT_EQ(strain.size(), 3u);
    EXPECT_NEAR(strain(0), 100.0 / 10000.0, 1e-15);
    EXPECT_NEAR(strain(1), -0.25 * 100.0 / 10000.0, 1e-15);
    EXPECT_NEAR(strain(2), 40.0 / 4000.0, 1e-15);  // engineering shear tau / G
}

TEST(MultiLinearDeathTest, Failures) {
    Vector strain3(3, 0.0), strain6(6, 0.01), stress;
    Matrix d;
    OLVEX_EXPECT_FATAL(multi().calc_Tangent_Modulus(0, strain3, 1, nullptr, nullptr, d),
                       "Not defined yet - please update your material");
    OLVEX_EXPECT_FATAL(multi().calc_Tangent_Modulus_And_Stress(0, strain6, 3, nullptr, nullptr, d, stress),
                       "The requested value is just available for Plane Stress case\\.\n.*Multi-linear Elasticity ");
    OLVEX_EXPECT_FATAL(multi().calc_Stress(0, strain6, 3, nullptr, nullptr, stress),
                       "The requested value is just available for Plane Stress case\\.");
    OLVEX_EXPECT_FATAL(multi().calc_Tangent_Modulus_And_Stress(0, strain3, 2, nullptr, nullptr, d, stress),
                       "The requested Elasticity Tensor is not available yet\\.");
    OLVEX_EXPECT_FATAL(multi().calc_Stress(0, strain3, 2, nullptr, nullptr, stress),
                       "The requested stress-strain-relation is not available\\.");
    OLVEX_EXPECT_FATAL(multi().calc_Stress(0, strain6, 1, nullptr, nullptr, stress),
                       "Size of strain tensor does not fit");
    OLVEX_EXPECT_FATAL(multi().calc_Stress(1, strain3, 1, nullptr, nullptr, stress),
                       "EA_Cauchy: not implemented yet");
    OLVEX_EXPECT_FATAL(multi().get_Eng_Constant("Ek"), "MatMultiLinElastIsotropic has the following data:");
    OLVEX_EXPECT_FATAL(multi().initialize_Eval_Pt(0, 1, 0, MaterialBasis::StoredVectors()),
                       "Not defined yet - please update your material");
    OLVEX_EXPECT_FATAL(MatMultiLinElastIsotropic(4, 1e4, 0.3, 0, 0, 1, {0.0}, {0.0}),
                       "material 4 has an invalid stress-strain curve\n.*at least two points");
    OLVEX_EXPECT_FATAL(MatMultiLinElastIsotropic(4, 1e4, 0.3, 0, 0, 1, {0.0, 1.0, 2.0}, {0.0, 0.02, 0.01}),
                       "ascend");
    OLVEX_EXPECT_FATAL(MatMultiLinElastIsotropic(4, 1e4, 0.3, 0, 0, 1, {-1.0, 0.0}, {-0.01, 0.0}),
                       "second point of the curve has to be positive");
}

TEST(MultiLinear, IdentificationAndPoints) {
    MatMultiLinElastIsotropic m = multi();
    EXPECT_EQ(m.get_Mat_Type(), "MatMultiLinElastIsotropic");
    EXPECT_EQ(m.get_Conjungate_Work_Pair(), 0);
    EXPECT_FALSE(m.is_Nonlinear());
    EXPECT_EQ(m.initialize_Eval_Pt(0, 1, 0), nullptr);
    EXPECT_EQ(m.get_Eng_Constant("Rho"), 2.0);
    EXPECT_EQ(m.get_Eng_Constant("Alpha_T"), 1e-5);
}
