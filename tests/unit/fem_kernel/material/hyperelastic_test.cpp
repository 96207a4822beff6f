// Nonlinear material bases, the hyperelastic base (static condensation and the
// plane-stress and one-dimensional iterations) and the St. Venant-Kirchhoff
// material against closed forms at finite strain.

#include "fem_kernel/material/linear_elastic/MatLinElastIsotropic.h"
#include "fem_kernel/material/nonlinear/elastic/hyperelasticity/MatNonLinHyperElastStVenKirIso.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <rlog/RLogChannel.h>
#include <rlog/RLogNode.h>
#include <rlog/rlog.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Compares stresses and tangents with values worked out from the Lame constants, and checks how
// the iterations for plane and one-dimensional stress run and stop. Finite strains in two and
// three dimensions come from a deformation gradient through green_Of and enter the material as a
// vector with tensor shear entries. CountingLaw stands in for the real law where the number of
// passes matters, because its residual and stiffness can be chosen freely. The outcome of an
// iteration is read from the log: the debug channel reports convergence, the error channel a
// failure.
typedef MaterialBasis::Matrix Matrix;
typedef MaterialBasis::Matrix6 Matrix6;
typedef MaterialBasis::Vector Vector;
typedef MaterialBasis::Tensor4 Tensor4;
typedef MatNonLinBasis::Matrix3 Matrix3;

Vector vec(std::initializer_list<double> values) {
    Vector v(values.size());
    size_t i = 0;
    for (double x : values) v(i++) = x;
    return v;
}

// Keeps the messages of the debug channel, which has no sink in a run.
class DebugCapture : public rlog::RLogNode {
public:
    // Connecting to the channel is not enough: rlog skips messages on a channel without an
    // interested subscriber, so isInterested must be set as well. An object has to exist before
    // the call whose messages it should keep.
    DebugCapture() {
        rlog::RLogNode* node = rlog::GetGlobalChannel("debug");
        addPublisher(node);
        node->isInterested(this, true);
    }
    // This clear() belongs to the rlog node, not to the message list. It disconnects the node from
    // the channel while the list still exists, so nothing is published into a destroyed object.
    ~DebugCapture() override { clear(); }
    std::vector<std::string> messages;
protected:
    // Storing the text as a std::string copies it, so it stays valid after the log call has
    // returned.
    void publish(const rlog::RLogData& data) override { messages.push_back(data.msg); }
};

// Matches whole lines only, so a message with another iteration count does not pass.
bool has(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

// Lame constants of E and nu.
double lame_Lambda(double e, double nu) { return nu * e / ((1 + nu) * (1 - 2 * nu)); }
// With E = 100 and nu = 0.25 this gives 100 / 2.5 = 40, and lambda is 25 / (1.25 * 0.5) = 40 too.
double lame_Mu(double e, double nu) { return e / (2 * (1 + nu)); }

// Green-Lagrange strain of a deformation gradient: (F^T F - I) / 2.
Matrix3 green_Of(const double f[3][3]) {
    Matrix3 e(3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double c = 0.0;
            // The sum runs over the row index of F, which gives F^T F and not F F^T, so a pure
            // rotation yields zero strain. Off-diagonal results are tensor shears, half the
            // engineering value.
            for (int k = 0; k < 3; ++k) c += f[k][i] * f[k][j];
            e(i, j) = 0.5 * (c - (i == j ? 1.0 : 0.0));
        }
    return e;
}

// A hyperelastic law whose stress is S = (C - I)/2 + offset on the diagonal,
// with a tensor whose diagonal is a free stiffness; it counts its
// evaluations. A huge stiffness keeps every correction tiny, so the
// iterations cannot converge.
class CountingLaw : public MatNonLinHyperElastBasis {
public:
    // The offset is the normal stress left at C = I. With zero the undeformed thickness already
    // meets the stress condition; with one the iteration has a residual to remove.
    CountingLaw(double offset, double thicknessStiffness)
        : MatNonLinHyperElastBasis(1), Offset(offset), Stiffness(thicknessStiffness) {}
    bool is_Nonlinear() override { return true; }
    void calc_PK2_Stress_From_C(const Matrix3& c, Matrix3& s) override {
        ++Stress_Calls;
        s.resize(3, 3, false);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) s(i, j) = 0.5 * (c(i, j) - (i == j ? 1.0 : 0.0)) + (i == j ? Offset : 0.0);
    }
    void calc_Elasticity_Tensor(const Matrix3&, Tensor4& t) override {
        ++Tensor_Calls;
        // Assigning the whole nested vector resets shape and contents, so the caller may pass an
        // empty or used tensor.
        t.assign(3, std::vector<std::vector<std::vector<double> > >(
                        3, std::vector<std::vector<double> >(3, std::vector<double>(3, 0.0))));
        // Only entries with four equal indices are set, so the directions are uncoupled and a
        // correction depends on one stiffness alone.
        for (int i = 0; i < 3; ++i) t[i][i][i][i] = Stiffness;
    }
    int Stress_Calls = 0;
    int Tensor_Calls = 0;
private:
    double Offset;
    double Stiffness;
};

Matrix3 identity3() {
    Matrix3 c(3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c(i, j) = (i == j) ? 1.0 : 0.0;
    return c;
}

}  // namespace

TEST(StVenantKirchhoff, TangentsOfTheModes) {
    MatNonLinHyperElastStVenKirIso m(1, 100.0, 0.25, 3.0);  // lambda = mu = 40
    Vector strain(6, 0.0);
    Matrix d;
    m.calc_Tangent_Modulus(0, strain, 3, nullptr, nullptr, d);
    ASSERT_EQ(d.size1(), 6u);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            // The normal block holds lambda + 2 mu = 40 + 80 = 120 on its diagonal and lambda = 40
            // beside it. The shear diagonal is mu, not 2 mu, so it belongs to engineering shear
            // strains.
            double expected = 0.0;
            if (i < 3 && j < 3) expected = (i == j) ? 120.0 : 40.0;
            if (i >= 3 && i == j) expected = 40.0;
            EXPECT_NEAR(d(i, j), expected, 1e-12) << i << "," << j;
        }
    m.calc_Tangent_Modulus(0, strain, 1, nullptr, nullptr, d);
    ASSERT_EQ(d.size1(), 3u);
    // Eliminating the thickness direction gives 120 - 40 * 40 / 120 = 106.67, the same as E / (1 -
    // nu^2). The coupling term is 40 - 40 * 40 / 120 = 26.67.
    EXPECT_NEAR(d(0, 0), 100.0 / (1 - 0.0625), 1e-12);
    EXPECT_NEAR(d(0, 1), 25.0 / (1 - 0.0625), 1e-12);
    EXPECT_NEAR(d(1, 1), 100.0 / (1 - 0.0625), 1e-12);
    EXPECT_NEAR(d(2, 2), 40.0, 1e-12);
    EXPECT_NEAR(d(0, 2), 0.0, 1e-15);
    m.calc_Tangent_Modulus(0, strain, 0, nullptr, nullptr, d);
    ASSERT_EQ(d.size1(), 1u);
    // With both lateral stresses zero, each lateral strain is -0.25 times the axial one, so 120 -
    // 2 * 40 * 0.25 = 100, which is E.
    EXPECT_NEAR(d(0, 0), 100.0, 1e-12);
}

TEST(StVenantKirchhoff, ThreeDimensionalFiniteStrain) {
    const double e = 100.0, nu = 0.3, lam = lame_Lambda(e, nu), mu = lame_Mu(e, nu);
    MatNonLinHyperElastStVenKirIso m(1, e, nu, 0.0);
    // A large general deformation (stretch, shear and rotation mixed).
    const double f[3][3] = {{1.3, 0.2, -0.1}, {0.05, 0.9, 0.25}, {-0.15, 0.1, 1.1}};
    const Matrix3 g = green_Of(f);
    const double tr = g(0, 0) + g(1, 1) + g(2, 2);
    // Component order is 11, 22, 33, 23, 13, 12, with tensor shears. The index table below must
    // follow the same order.
    Vector strain = vec({g(0, 0), g(1, 1), g(2, 2), g(1, 2), g(0, 2), g(0, 1)});
    const Vector given(strain);
    Vector stress;
    m.calc_Stress(0, strain, 3, nullptr, nullptr, stress);
    ASSERT_EQ(stress.size(), 6u);
    const int pair[6][2] = {{0, 0}, {1, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    for (int k = 0; k < 6; ++k) {
        const int i = pair[k][0], j = pair[k][1];
        // S = lambda tr(E) I + 2 mu E. The trace acts on normal components only, and the factor 2
        // mu fits tensor shears.
        EXPECT_NEAR(stress(k), (i == j ? lam * tr : 0.0) + 2 * mu * g(i, j), 1e-12) << k;
        EXPECT_EQ(strain(k), given(k));  // the strain is not changed
    }
    // The stress tensor of MaterialBasis composes calc_Stress and the conversion.
    Matrix s;
    m.calc_Stress_Tensor(0, strain, 3, nullptr, nullptr, s);
    // Entry 3 of the vector is the 23 shear; reading it at (2, 1) checks that the lower half of
    // the tensor is filled as well.
    EXPECT_NEAR(s(2, 1), 2 * mu * g(1, 2), 1e-12);
}

TEST(StVenantKirchhoff, PlaneStressIteration) {
    const double e = 100.0, nu = 0.3, lam = lame_Lambda(e, nu), mu = lame_Mu(e, nu);
    MatNonLinHyperElastStVenKirIso m(1, e, nu, 0.0);
    // In-plane deformation gradient; E33 is what S33 = 0 asks for:
    // lambda (E11 + E22 + E33) + 2 mu E33 = 0.
    const double f[3][3] = {{1.25, 0.15, 0.0}, {-0.05, 0.92, 0.0}, {0.0, 0.0, 1.0}};
    const Matrix3 g = green_Of(f);
    // The factor lambda / (lambda + 2 mu) equals nu / (1 - nu) = 0.4286. Here E11 + E22 = 0.2825 -
    // 0.06555 = 0.21695, so E33 is about -0.0930. The 1.0 in the gradient's last entry only fills
    // the matrix; g(2, 2) is not used.
    const double e33 = -lam * (g(0, 0) + g(1, 1)) / (lam + 2 * mu);
    const double tr = g(0, 0) + g(1, 1) + e33;
    Vector strain = vec({g(0, 0), g(1, 1), g(0, 1)}), stress;
    // Created before calc_Stress so that its convergence message is caught. The expected count
    // follows from the halving: 2^-29 = 1.9e-9 is still above the limit of 1e-9 and 2^-30 =
    // 9.3e-10 is below it, so 30 corrections are followed by a 31st pass that needs none.
    DebugCapture debug;
    m.calc_Stress(0, strain, 1, nullptr, nullptr, stress);
    ASSERT_EQ(stress.size(), 3u);
    // The normal stresses carry the remaining iteration error, so their tolerance is relative to a
    // stress of about 30. The shear stress does not depend on E33 and can be held to a much
    // tighter bound.
    const double scale = e * 0.3;
    EXPECT_NEAR(stress(0), lam * tr + 2 * mu * g(0, 0), 1e-8 * scale);
    EXPECT_NEAR(stress(1), lam * tr + 2 * mu * g(1, 1), 1e-8 * scale);
    EXPECT_NEAR(stress(2), 2 * mu * g(0, 1), 1e-12);
    // Every pass halves S33: the relative residual drops below 1e-9 after 30 corrections.
    EXPECT_TRUE(has(debug.messages, "Convergence archieved: #iterations = 31"));

    // The edge value: (0.01, 0, 0) with E = 100, nu = 0.25.
    MatNonLinHyperElastStVenKirIso m2(2, 100.0, 0.25, 0.0);
    Vector s2;
    Vector uni = vec({0.01, 0.0, 0.0});
    m2.calc_Stress(0, uni, 1, nullptr, nullptr, s2);
    // The law is linear in E, so the plane-stress matrix applies directly: 106.67 * 0.01 = 1.0667
    // along the strain and 26.67 * 0.01 = 0.2667 across it.
    EXPECT_NEAR(s2(0), 100.0 / (1 - 0.0625) * 0.01, 1e-9);
    EXPECT_NEAR(s2(1), 25.0 / (1 - 0.0625) * 0.01, 1e-9);
}

TEST(StVenantKirchhoff, PlaneStressPureShearIsGTimesGamma) {
    const double e = 100.0, nu = 0.25;
    MatNonLinHyperElastStVenKirIso m(1, e, nu, 0.0);
    // E12 = 0.01 (tensor, as the membrane hands it), gamma12 = 0.02: tr E = 0,
    // so S33 vanishes at once.
    Vector strain = vec({0.0, 0.0, 0.01}), stress;
    m.calc_Stress(0, strain, 1, nullptr, nullptr, stress);
    EXPECT_NEAR(stress(0), 0.0, 1e-15);
    EXPECT_NEAR(stress(1), 0.0, 1e-15);
    EXPECT_NEAR(stress(2), lame_Mu(e, nu) * 0.02, 1e-14);  // G * gamma = 0.8
    EXPECT_EQ(strain(2), 0.01);
}

TEST(StVenantKirchhoff, OneDimensionalIteration) {
    const double e = 100.0, nu = 0.3;
    MatNonLinHyperElastStVenKirIso m(1, e, nu, 0.0);
    // With S22 = S33 = 0 the lateral strains are -nu E11 and S11 = E * E11,
    // also at finite strain.
    for (double e11 : {0.01, 0.2, -0.1}) {
        SCOPED_TRACE(e11);
        Vector strain = vec({e11}), stress;
        m.calc_Stress(0, strain, 0, nullptr, nullptr, stress);
        ASSERT_EQ(stress.size(), 1u);
        // The bound scales with the stress, and fabs keeps it positive in compression: for E11 =
        // -0.1 it is 1e-7.
        EXPECT_NEAR(stress(0), e * e11, 1e-8 * e * std::fabs(e11));
    }
    // The corrected C: C22 = C33 = 1 - 2 nu E11.
    Matrix3 c = identity3(), corrected;
    // C11 = 1 + 2 E11 = 1.02, for which both lateral entries should settle at 1 - 0.006 = 0.994.
    // The prescribed C11 itself must come back unchanged.
    c(0, 0) = 1.0 + 2.0 * 0.01;
    m.enforce_OneD_Stress_Condition(c, corrected);
    EXPECT_NEAR(corrected(1, 1), 1.0 - 2.0 * nu * 0.01, 1e-10);
    EXPECT_NEAR(corrected(2, 2), 1.0 - 2.0 * nu * 0.01, 1e-10);
    EXPECT_EQ(corrected(0, 0), c(0, 0));
}

TEST(HyperElasticBase, StaticCondensationOfTheIsotropicMatrix) {
    const double e = 210.0, nu = 0.3;
    MatLinElastIsotropic iso(1, e, nu, 0.0, 0.0, 1.0);
    Matrix6 d6(6, 6);
    iso.calc_Tangent_Modulus(3, d6);
    Matrix ps;
    iso.calc_Tangent_Modulus(1, ps);
    // E = 1 and nu = 0 differ from the matrix passed in on purpose of the comparison: the results
    // can match E = 210 only if the condensation works on d6 and not on this material's own
    // constants.
    MatNonLinHyperElastStVenKirIso m(2, 1.0, 0.0, 0.0);
    Matrix out;
    m.calc_Static_Condensation(1, d6, out);
    ASSERT_EQ(out.size1(), 3u);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(out(i, j), ps(i, j), 1e-12 * e);
    m.calc_Static_Condensation(0, d6, out);
    ASSERT_EQ(out.size1(), 1u);
    EXPECT_NEAR(out(0, 0), e, 1e-12 * e);

    // Modes 2 and 4 leave the output as it was.
    Matrix kept(2, 2, 7.0);
    // The 2 x 2 shape filled with 7 fits no result of the condensation, so a resize or an
    // overwrite would show.
    m.calc_Static_Condensation(2, d6, kept);
    m.calc_Static_Condensation(4, d6, kept);
    EXPECT_EQ(kept.size1(), 2u);
    EXPECT_EQ(kept(1, 0), 7.0);
}

TEST(HyperElasticBase, IterationStopsAtOnceWhenAlreadyPlane) {
    // Without an offset and with C33 = 1, S33 is zero on the first evaluation, so no stiffness is
    // needed. C11 = 1.2 leaves S11 = 0.1, which the plane-stress condition does not concern.
    CountingLaw law(0.0, 1.0);
    Matrix3 c = identity3(), out;
    c(0, 0) = 1.2;
    law.enforce_Plane_Stress_Condition(c, out);
    EXPECT_EQ(law.Stress_Calls, 1);
    EXPECT_EQ(law.Tensor_Calls, 0);
    EXPECT_EQ(out(2, 2), 1.0);
    EXPECT_EQ(out(0, 0), 1.2);
}

TEST(HyperElasticBase, IterationGivesUpAfterHundredCorrections) {
    // S33 = 0.5 (C33 - 1) + 1, corrected by S33 / 1e30 per pass.
    CountingLaw law(1.0, 1e30);
    olvex_test::LogCapture log;
    Matrix3 c = identity3(), out;
    law.enforce_Plane_Stress_Condition(c, out);
    // One evaluation precedes each of the 100 corrections and one follows the last. A step of
    // about 1e-30 is lost when added to a C33 of 1 in double precision, so S33 stays at 1.
    EXPECT_EQ(law.Stress_Calls, 101);
    EXPECT_EQ(law.Tensor_Calls, 100);
    const std::vector<std::string> errors = log.messages("error");
    ASSERT_EQ(errors.size(), 2u);
    // rfind with position 0 is a prefix test; the residual printed after the text is left
    // unchecked.
    EXPECT_EQ(errors[0].rfind("Convergence not archieved: S33 = ", 0), 0u);
    EXPECT_EQ(errors[1], " ");

    // A new object starts its counters at zero, and the log is cleared so that only the errors of
    // the one-dimensional iteration are counted.
    CountingLaw law1d(1.0, 1e30);
    log.clear();
    law1d.enforce_OneD_Stress_Condition(c, out);
    EXPECT_EQ(law1d.Stress_Calls, 101);
    ASSERT_EQ(log.messages("error").size(), 2u);
    EXPECT_EQ(log.messages("error")[0].rfind("Convergence not archieved: S22 = ", 0), 0u);
}

TEST(StVenantKirchhoff, IdentificationAndPoints) {
    MatNonLinHyperElastStVenKirIso m(1, 100.0, 0.25, 3.0);
    EXPECT_EQ(m.get_Mat_Type(), "StVenantKirchoff");
    EXPECT_TRUE(m.is_Nonlinear());
    EXPECT_EQ(m.get_Conjungate_Work_Pair(), 0);
    EXPECT_EQ(m.get_Eng_Constant("Rho"), 3.0);
    EXPECT_EQ(m.get_Eng_Constant("E"), 100.0);
    EXPECT_EQ(m.get_Eng_Constant("Nu"), 0.25);
    olvex_test::LogCapture log;
    // This law hands out no evaluation point. Callers must accept a null pointer, which comes
    // without any log message.
    EXPECT_EQ(m.initialize_Eval_Pt(0, 1, 0), nullptr);
    EXPECT_TRUE(log.records().empty());
}

namespace {

void tangent_Tensor_And_Stress(int workPair) {
    MatNonLinHyperElastStVenKirIso m(1, 100.0, 0.25, 0.0);
    Vector strain(3, 0.0);
    Tensor4 t;
    Matrix3 s;
    m.calc_Tangent_Modulus_And_Stress_Tensor(workPair, strain, 1, nullptr, nullptr, t, s);
}

// The strain length is chosen apart from the mode so that the two can disagree. A value of 0 for
// which selects the stress, other values the tangent.
void svk_Call(int which, int workPair, int mode, size_t strainSize) {
    MatNonLinHyperElastStVenKirIso m(1, 100.0, 0.25, 0.0);
    Vector strain(strainSize, 0.0), stress;
    Matrix d;
    if (which == 0) m.calc_Stress(workPair, strain, mode, nullptr, nullptr, stress);
    else m.calc_Tangent_Modulus(workPair, strain, mode, nullptr, nullptr, d);
}

}  // namespace

TEST(StVenantKirchhoffDeathTest, Failures) {
    OLVEX_EXPECT_FATAL(tangent_Tensor_And_Stress(0), "Not defined yet - please update your material");
    OLVEX_EXPECT_FATAL(tangent_Tensor_And_Stress(1), "EA_Cauchy: not implemented yet");
    OLVEX_EXPECT_FATAL(svk_Call(0, 0, 2, 3), "The requested Stress Tensor is not available yet\\.");
    OLVEX_EXPECT_FATAL(svk_Call(1, 0, 4, 3), "The requested Elasticity Tensor is not available yet\\.");
    // Modes 2 and 4 are recognised but not provided, whereas 5 is no known mode, hence the
    // different message.
    OLVEX_EXPECT_FATAL(svk_Call(0, 0, 5, 3), "The requested stress-strain-relation is not available\\.");
    // Three entries suit mode 1, so the work pair is the only thing wrong in this call.
    OLVEX_EXPECT_FATAL(svk_Call(0, 2, 1, 3), "The requested conjungated work pair is not available");
    OLVEX_EXPECT_FATAL(svk_Call(0, 0, 3, 3), "Size of strain tensor does not fit");
    OLVEX_EXPECT_FATAL(svk_Call(0, 0, 1, 1), "Size of strain tensor does not fit");
    OLVEX_EXPECT_FATAL(MatNonLinHyperElastStVenKirIso(1, 1.0, 0.0, 0.0).get_Eng_Constant("Lambda"),
                       "MatNonLinElastHyperStVenantKichhoff has the following data:\n.*Lambda,Mu,Rho");
    // At nu = 0.5 the factor 1 - 2 nu in the denominator of lambda becomes zero, so the
    // constructor has to refuse it.
    OLVEX_EXPECT_FATAL(MatNonLinHyperElastStVenKirIso(6, 100.0, 0.5, 0.0), "material 6 has invalid elastic constants");
    Matrix6 d6(6, 6);
    Matrix out;
    // Mode 3 ends in a fatal error here, unlike modes 2 and 4, which return and leave the output
    // alone.
    OLVEX_EXPECT_FATAL(MatNonLinHyperElastStVenKirIso(1, 1.0, 0.0, 0.0).calc_Static_Condensation(3, d6, out),
                       "The requested stress-strain-relation is not available\\.");
}
