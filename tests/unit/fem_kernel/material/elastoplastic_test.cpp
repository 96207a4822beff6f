// Isotropic elastoplastic material in plane stress: uniaxial loading,
// unloading, reverse yielding and reloading against a one-dimensional return
// mapping written out here; the closest-point equations at a general state;
// the consistent tangent against finite differences of the stress; the
// history rules of the evaluation point; pure shear; failures.

#include "fem_kernel/eval_pt/eval_LinInelast/EvalPtElastoplastic.h"
#include "fem_kernel/eval_pt/eval_linelast/EvalPtLinElast.h"
#include "fem_kernel/material/linear_inelastic/elastoplastic/MatElastoplasticIsotropic.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>

namespace {

typedef MaterialBasis::Matrix Matrix;
typedef MaterialBasis::Vector Vector;

// kHard is the hardening rate: the yield radius grows as sigma_Y - KMOD alpha,
// so the material is built with KMOD = -kHard.
const double kE = 1000.0, kNu = 0.3, kYield = 10.0, kHard = 100.0;

Vector vec(std::initializer_list<double> values) {
    Vector v(values.size());
    size_t i = 0;
    for (double x : values) v(i++) = x;
    return v;
}

MatElastoplasticIsotropic material(double k = -kHard, const char* criterion = "VON_MISES") {
    return MatElastoplasticIsotropic(11, kE, kNu, 7.85, 1.2e-5, 1.0, kYield, k, 0.0, criterion, 1.0);
}

EvalPtElastoplastic* new_Point(MatElastoplasticIsotropic& m) {
    EvalPtBasis* p = m.initialize_Eval_Pt(0, 1, 0);
    EvalPtElastoplastic* ep = dynamic_cast<EvalPtElastoplastic*>(p);
    EXPECT_NE(ep, nullptr);
    return ep;
}

// What the nonlinear analyses do when they write the results of a step.
void commit(EvalPtElastoplastic* p) {
    Vector plastic;
    double alpha = 0.0;
    p->get_Plastic_Strain(plastic);
    p->get_Equivalent_Plastic_Strain(alpha);
    p->set_Plastic_variables(plastic, alpha);
}

// The plane-stress elastic matrix, built here from E and nu.
Matrix plane_Stress_C(double e, double nu) {
    Matrix c(3, 3, 0.0);
    c(0, 0) = c(1, 1) = e / (1 - nu * nu);
    c(0, 1) = c(1, 0) = nu * e / (1 - nu * nu);
    c(2, 2) = e / (2 * (1 + nu));
    return c;
}

// Stress and tangent for a membrane strain (E11, E22, E12), on a copy.
void evaluate(MatElastoplasticIsotropic& m, EvalPtElastoplastic* p, double e11, double e22, double e12,
              Vector& stress, Matrix& tangent) {
    Vector strain = vec({e11, e22, e12});
    m.calc_Tangent_Modulus_And_Stress(0, strain, 1, p, nullptr, tangent, stress);
}

// Uniaxial stress in x: solves sigma22(e11, e22) = 0 for e22 by Newton with
// the material's own tangent, returns sigma11.
double uniaxial(MatElastoplasticIsotropic& m, EvalPtElastoplastic* p, double e11, double& e22) {
    Vector stress;
    Matrix tangent;
    for (int it = 0; it < 30; ++it) {
        evaluate(m, p, e11, e22, 0.0, stress, tangent);
        if (std::fabs(stress(1)) < 1e-11) return stress(0);
        e22 -= stress(1) / tangent(1, 1);
    }
    ADD_FAILURE() << "lateral stress did not vanish at e11 = " << e11;
    return stress(0);
}

// One-dimensional return mapping with linear isotropic hardening.
struct Uniaxial1D {
    double plastic = 0.0, alpha = 0.0;
    double stress(double eps) {
        const double trial = kE * (eps - plastic);
        const double f = std::fabs(trial) - (kYield + kHard * alpha);
        if (f <= 0.0) return trial;
        const double delta = f / (kE + kHard);
        const double sign = trial > 0 ? 1.0 : -1.0;
        plastic += sign * delta;
        alpha += delta;
        return trial - sign * kE * delta;
    }
};

}  // namespace

TEST(Elastoplastic, UniaxialLoadingUnloadingReverseYieldingAndReloading) {
    MatElastoplasticIsotropic m = material();
    std::unique_ptr<EvalPtElastoplastic> p(new_Point(m));
    Uniaxial1D reference;
    double e22 = 0.0;
    int plasticSteps = 0;
    // Elastic, first yield, hardening, elastic unloading, yielding in
    // compression, elastic reloading and renewed yielding in tension.
    const double path[] = {0.005, 0.01, 0.02, 0.03, 0.025, 0.0, -0.005, 0.02, 0.04};
    for (double e11 : path) {
        SCOPED_TRACE(e11);
        const double expected = reference.stress(e11);
        const double sigma = uniaxial(m, p.get(), e11, e22);
        EXPECT_NEAR(sigma, expected, 1e-9);

        Vector plastic;
        double alpha = 0.0, multiplier = 0.0;
        p->get_Plastic_Strain(plastic);
        p->get_Equivalent_Plastic_Strain(alpha);
        p->get_Plastic_Multiplier(multiplier);
        EXPECT_NEAR(plastic(0), reference.plastic, 1e-11);
        EXPECT_NEAR(plastic(1), -0.5 * reference.plastic, 1e-11);  // plastic incompressibility
        EXPECT_NEAR(plastic(2), 0.0, 1e-14);
        EXPECT_NEAR(alpha, reference.alpha + 1e-14, 1e-11);
        if (multiplier > 0.0) {  // on the yield surface: |sigma| = sigma_Y + H alpha
            EXPECT_NEAR(std::fabs(sigma), kYield + kHard * alpha, 1e-9);
            ++plasticSteps;
        }
        commit(p.get());
    }
    // Hardening in tension, reverse yielding, renewed yielding.
    EXPECT_EQ(plasticSteps, 5);
    EXPECT_GT(reference.alpha, 0.03);
}

TEST(Elastoplastic, PlasticStateSatisfiesTheClosestPointEquations) {
    for (double k : {-kHard, 0.0}) {
        SCOPED_TRACE(k);
        MatElastoplasticIsotropic m = material(k);
        std::unique_ptr<EvalPtElastoplastic> p(new_Point(m));
        Vector stress;
        Matrix tangent;
        // A converged plastic state first, then a step in another direction.
        evaluate(m, p.get(), 0.02, -0.004, 0.003, stress, tangent);
        commit(p.get());
        Vector plasticN;
        double alphaN = 0.0;
        p->get_Plastic_variables(plasticN, alphaN);

        const double e[3] = {0.015, 0.012, 0.009};  // E11, E22, E12
        evaluate(m, p.get(), e[0], e[1], e[2], stress, tangent);
        Vector plastic;
        double alpha = 0.0, dgamma = 0.0;
        p->get_Plastic_Strain(plastic);
        p->get_Equivalent_Plastic_Strain(alpha);
        p->get_Plastic_Multiplier(dgamma);
        ASSERT_GT(dgamma, 0.0);

        // sigma = C (eps - eps_p) with the engineering shear 2 E12.
        const Matrix c = plane_Stress_C(kE, kNu);
        const double eng[3] = {e[0], e[1], 2 * e[2]};
        for (int i = 0; i < 3; ++i) {
            double s = 0.0;
            for (int j = 0; j < 3; ++j) s += c(i, j) * (eng[j] - plastic(j));
            EXPECT_NEAR(stress(i), s, 1e-10);
        }
        // Flow: eps_p - eps_p,n = dgamma * df/dsigma, with the von Mises norm
        // q = sqrt(2/3 (s11^2 - s11 s22 + s22^2 + 3 s12^2)).
        const double s11 = stress(0), s22 = stress(1), s12 = stress(2);
        const double q = std::sqrt(2.0 / 3.0 * (s11 * s11 - s11 * s22 + s22 * s22 + 3 * s12 * s12));
        const double n[3] = {(2 * s11 - s22) / (3 * q), (2 * s22 - s11) / (3 * q), 2 * s12 / q};
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(plastic(i) - plasticN(i), dgamma * n[i], 1e-12);
        // Hardening and consistency.
        EXPECT_NEAR(alpha, alphaN + std::sqrt(2.0 / 3.0) * dgamma, 1e-14);
        EXPECT_NEAR(q, std::sqrt(2.0 / 3.0) * (kYield - k * alpha), 1e-10);
        double f = 1.0;
        m.yield_condition(0, 1, stress, f, alpha);
        EXPECT_LE(std::fabs(f), 1e-9);
    }
}

TEST(Elastoplastic, ConsistentTangentMatchesFiniteDifferences) {
    for (double k : {-kHard, 0.0}) {
        SCOPED_TRACE(k);
        MatElastoplasticIsotropic m = material(k);
        std::unique_ptr<EvalPtElastoplastic> p(new_Point(m));
        Vector stress;
        Matrix tangent;
        evaluate(m, p.get(), 0.012, 0.002, -0.004, stress, tangent);
        commit(p.get());

        const double e[3] = {0.02, 0.008, 0.006};
        evaluate(m, p.get(), e[0], e[1], e[2], stress, tangent);
        double dgamma = 0.0;
        p->get_Plastic_Multiplier(dgamma);
        ASSERT_GT(dgamma, 0.0);

        // Central differences in the engineering strain (E12 moves by h / 2).
        const double h = 1e-6;
        double largest = 0.0, worst = 0.0;
        for (int j = 0; j < 3; ++j) {
            double plus[3] = {e[0], e[1], e[2]}, minus[3] = {e[0], e[1], e[2]};
            const double step = (j == 2) ? 0.5 * h : h;
            plus[j] += step;
            minus[j] -= step;
            Vector sp, sm;
            Matrix unused;
            evaluate(m, p.get(), plus[0], plus[1], plus[2], sp, unused);
            evaluate(m, p.get(), minus[0], minus[1], minus[2], sm, unused);
            for (int i = 0; i < 3; ++i) {
                const double fd = (sp(i) - sm(i)) / (2 * h);
                largest = std::max(largest, std::fabs(tangent(i, j)));
                worst = std::max(worst, std::fabs(fd - tangent(i, j)));
            }
        }
        EXPECT_LE(worst, 1e-6 * largest);
        // Softer than the elastic matrix, and symmetric.
        const Matrix c = plane_Stress_C(kE, kNu);
        EXPECT_LT(tangent(0, 0), c(0, 0));
        EXPECT_NEAR(tangent(0, 1), tangent(1, 0), 1e-9 * largest);
    }
}

TEST(Elastoplastic, HistoryChangesOnlyByTheCommit) {
    MatElastoplasticIsotropic m = material();
    std::unique_ptr<EvalPtElastoplastic> p(new_Point(m));
    Vector first, second;
    Matrix t1, t2;
    // Without a commit, repeating a plastic strain gives the same state.
    evaluate(m, p.get(), 0.03, 0.0, 0.0, first, t1);
    evaluate(m, p.get(), 0.03, 0.0, 0.0, second, t2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(first(i), second(i));
    Vector converged;
    double alphaN = 0.0;
    p->get_Plastic_variables(converged, alphaN);
    EXPECT_EQ(converged(0), 0.0);
    EXPECT_EQ(alphaN, 1e-14);

    // After the commit an elastic step keeps the converged plastic strain,
    // with a zero multiplier and the elastic tangent.
    commit(p.get());
    Vector plasticN;
    p->get_Plastic_variables(plasticN, alphaN);
    ASSERT_GT(plasticN(0), 0.0);
    Vector stress;
    Matrix tangent;
    evaluate(m, p.get(), 0.025, 0.0, 0.0, stress, tangent);
    Vector plastic;
    double alpha = 0.0, dgamma = 1.0;
    p->get_Plastic_Strain(plastic);
    p->get_Equivalent_Plastic_Strain(alpha);
    p->get_Plastic_Multiplier(dgamma);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(plastic(i), plasticN(i));
    EXPECT_EQ(alpha, alphaN);
    EXPECT_EQ(dgamma, 0.0);
    const Matrix c = plane_Stress_C(kE, kNu);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(tangent(i, j), c(i, j), 1e-12 * kE);
    // ... and the stress is C (eps - eps_p,n).
    EXPECT_NEAR(stress(0), c(0, 0) * (0.025 - plasticN(0)) + c(0, 1) * (0.0 - plasticN(1)), 1e-10);
}

TEST(Elastoplastic, PureShear) {
    const double g = kE / (2 * (1 + kNu));
    MatElastoplasticIsotropic m = material(0.0);
    std::unique_ptr<EvalPtElastoplastic> p(new_Point(m));
    // Elastic: the membrane hands E12 = 0.001, so gamma12 = 0.002.
    Vector strain = vec({0.0, 0.0, 0.001}), stress;
    Matrix tangent;
    m.calc_Tangent_Modulus_And_Stress(0, strain, 1, p.get(), nullptr, tangent, stress);
    EXPECT_NEAR(stress(2), g * 0.002, 1e-13);
    EXPECT_NEAR(stress(0), 0.0, 1e-13);
    EXPECT_EQ(strain(2), 0.002);  // the caller's entry holds the engineering shear
    EXPECT_NEAR(tangent(2, 2), g, 1e-12);
    // Perfectly plastic: the shear stress stops at sigma_Y / sqrt(3).
    Vector plasticShear = vec({0.0, 0.0, 0.05});
    m.calc_Tangent_Modulus_And_Stress(0, plasticShear, 1, p.get(), nullptr, tangent, stress);
    EXPECT_NEAR(stress(2), kYield / std::sqrt(3.0), 1e-10);
    EXPECT_NEAR(tangent(2, 2), 0.0, 1e-9);  // no resistance along the flow direction
}

TEST(Elastoplastic, ElasticModesAndConstants) {
    MatElastoplasticIsotropic m = material();
    std::unique_ptr<EvalPtElastoplastic> p(new_Point(m));
    Vector one = vec({0.02}), stress;
    m.calc_Stress(0, one, 0, p.get(), nullptr, stress);
    ASSERT_EQ(stress.size(), 1u);
    EXPECT_EQ(stress(0), kE * 0.02);  // purely elastic beyond the yield strain

    // Three dimensions: tensor shear components in, G * gamma out; no plasticity.
    const double g = kE / (2 * (1 + kNu));
    const double a = kE / ((1 + kNu) * (1 - 2 * kNu));
    Vector strain = vec({0.001, 0.0, 0.0, 0.002, 0.0, 0.0});
    m.calc_Stress(0, strain, 3, p.get(), nullptr, stress);
    ASSERT_EQ(stress.size(), 6u);
    EXPECT_NEAR(stress(0), (1 - kNu) * a * 0.001, 1e-12);
    EXPECT_NEAR(stress(1), kNu * a * 0.001, 1e-12);
    EXPECT_NEAR(stress(3), g * 0.004, 1e-12);
    EXPECT_EQ(strain(3), 0.002);
    Vector plastic;
    p->get_Plastic_Strain(plastic);
    EXPECT_EQ(plastic(0), 0.0);

    // A fresh point answers the elastic tangent.
    Matrix tangent;
    Vector dummy(3, 0.0);
    m.calc_Tangent_Modulus(0, dummy, 1, p.get(), nullptr, tangent, vec({5.0, 0.0, 0.0}));
    EXPECT_EQ(tangent(0, 0), kE / (1 - kNu * kNu));

    EXPECT_EQ(m.get_Eng_Constant("Rho"), 7.85);
    EXPECT_EQ(m.get_Eng_Constant("Alpha_T"), 1.2e-5);
    EXPECT_EQ(m.get_Eng_Constant("E"), kE);
    EXPECT_EQ(m.get_Mat_Type(), "ElastoplasticIsotropic");
    EXPECT_FALSE(m.is_Nonlinear());
    EXPECT_EQ(m.get_Conjungate_Work_Pair(), 0);
    EXPECT_EQ(p->get_Material_Mode(), 1);
}

namespace {

void plane_Stress_Call(const char* criterion, int mode, size_t size, double value, bool withPoint) {
    MatElastoplasticIsotropic m = material(-kHard, criterion);
    std::unique_ptr<EvalPtElastoplastic> p(new_Point(m));
    Vector strain(size, value), stress;
    Matrix tangent;
    m.calc_Tangent_Modulus_And_Stress(0, strain, mode, withPoint ? p.get() : nullptr, nullptr, tangent,
                                      stress);
}

void stress_With_Foreign_Point() {
    MatElastoplasticIsotropic m = material();
    EvalPtLinElast foreign(0, 1, 0);
    Vector strain(3, 0.01), stress;
    m.calc_Stress(0, strain, 1, &foreign, nullptr, stress);
}

void tangent_Tensor() {
    MatElastoplasticIsotropic m = material();
    Vector strain(3, 0.0);
    MaterialBasis::Tensor4 t;
    m.calc_Tangent_Modulus_Tensor(0, strain, 1, nullptr, nullptr, t);
}

}  // namespace

TEST(ElastoplasticDeathTest, Failures) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    OLVEX_EXPECT_FATAL(plane_Stress_Call("VON_MISES", 1, 3, nan, true), "The yield function is not a finite number");
    OLVEX_EXPECT_FATAL(plane_Stress_Call("VON_MISES", 1, 3, 0.01, false),
                       "needs the elastoplastic evaluation point that it created");
    OLVEX_EXPECT_FATAL(stress_With_Foreign_Point(), "an evaluation point of another kind");
    OLVEX_EXPECT_FATAL(plane_Stress_Call("TRESCA", 1, 3, 0.01, true),
                       "The requested yield criteria is not available\n.*It is either not implemented or makes no sense to use\n");
    OLVEX_EXPECT_FATAL(plane_Stress_Call("VON_MISES", 3, 6, 0.001, true),
                       "The requested Elasticity Tensor is not available yet\\.");
    OLVEX_EXPECT_FATAL(plane_Stress_Call("VON_MISES", 2, 3, 0.001, true),
                       "The requested stress-strain-relation is not available\\.");
    OLVEX_EXPECT_FATAL(plane_Stress_Call("VON_MISES", 1, 6, 0.001, true), "Size of strain tensor does not fit");
    OLVEX_EXPECT_FATAL(tangent_Tensor(), "Not defined yet - please update your material");
    OLVEX_EXPECT_FATAL(material().get_Eng_Constant("HMOD"),
                       "MatElastoplasticIsotropic has the following data:\n.*Rho, Alpha_T, Xsi");
    OLVEX_EXPECT_FATAL(material().initialize_Eval_Pt(1, 1, 0), "EA_Cauchy: not implemented yet");
    OLVEX_EXPECT_FATAL(material(1.0), "material 11 has invalid constants\n.*\n.*KMOD <= 0\\.\n.*"
                                      "a negative KMOD hardens, a positive KMOD would soften");
    OLVEX_EXPECT_FATAL(MatElastoplasticIsotropic(12, kE, kNu, 0, 0, 1, 0.0, 0.0, 0.0, "VON_MISES", 1.0),
                       "material 12 has invalid constants");
}

TEST(Elastoplastic, ExtremeStepsReturnToTheYieldSurface) {
    for (double k : {-kHard, 0.0}) {
        MatElastoplasticIsotropic m = material(k);
        // Far beyond yield in every direction, and just beyond it.
        const double strains[][3] = {{5.0, -3.0, 2.0}, {-40.0, -40.0, 0.0}, {0.0, 0.0, -7.0},
                                     {0.01 * (1 + 1e-9), -0.003 * (1 + 1e-9), 0.0}};
        for (const auto& e : strains) {
            SCOPED_TRACE(e[0]);
            std::unique_ptr<EvalPtElastoplastic> p(new_Point(m));
            Vector stress;
            Matrix tangent;
            evaluate(m, p.get(), e[0], e[1], e[2], stress, tangent);
            double alpha = 0.0, f = 1.0;
            p->get_Equivalent_Plastic_Strain(alpha);
            m.yield_condition(0, 1, stress, f, alpha);
            double dgamma = 0.0;
            p->get_Plastic_Multiplier(dgamma);
            EXPECT_GT(dgamma, 0.0);
            EXPECT_LE(std::fabs(f), 1e-9 * (kYield - k * alpha));
        }
    }
}
