// Linear elastic isotropic material: elastic matrices against Hooke's law
// built independently (inverting the compliance), the in-place doubling of
// the shear entries of the strain, evaluation points and failures.

#include "control/GlobalObjectManager.h"
#include "fem_kernel/eval_pt/eval_linelast/EvalPtLinElast.h"
#include "fem_kernel/material/linear_elastic/MatLinElastIsotropic.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Checks an isotropic linear elastic material by comparing its tangents and stresses with matrices
// that small dense helpers derive from Hooke's compliance, and with hand-computed numbers for E =
// 100, nu = 0.25. The expected side runs from compliance through sub and inverse to
// expect_Matrix_Near, while the actual side comes from tangent_Of or a direct call on the
// material. Stress calls rewrite the strain passed in, so a strain vector carries state from one
// call to the next and a fresh one is needed wherever the tensor shear component is meant. The
// later tests cover ownership of registered materials and evaluation points, and the message
// expected for each rejected argument.
typedef MaterialBasis::Matrix Matrix;
typedef MaterialBasis::Vector Vector;
typedef std::vector<std::vector<double> > Dense;

// Inverse of a small dense matrix by Gauss-Jordan elimination with pivoting.
Dense inverse(Dense a) {
    // The matrix arrives by value, so elimination can destroy this copy while the caller's
    // compliance stays usable for the other modes.
    const size_t n = a.size();
    Dense inv(n, std::vector<double>(n, 0.0));
    for (size_t i = 0; i < n; ++i) inv[i][i] = 1.0;
    for (size_t c = 0; c < n; ++c) {
        // The largest remaining entry of column c becomes the pivot. Rows above c are already
        // reduced and must not be swapped back in, hence the search starts at c.
        size_t p = c;
        for (size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
        std::swap(a[c], a[p]);
        std::swap(inv[c], inv[p]);
        // The pivot is copied first because the loop overwrites a[c][c] with 1 at k = c, and later
        // columns would then be divided by 1. A singular input gives a zero pivot and non-finite
        // entries, so callers must pass invertible matrices.
        const double d = a[c][c];
        for (size_t k = 0; k < n; ++k) {
            a[c][k] /= d;
            inv[c][k] /= d;
        }
        for (size_t r = 0; r < n; ++r) {
            if (r == c) continue;
            // Saved for the same reason as the pivot: a[r][c] turns to zero at k = c, before the
            // remaining columns and part of inv are updated.
            const double f = a[r][c];
            for (size_t k = 0; k < n; ++k) {
                a[r][k] -= f * a[c][k];
                inv[r][k] -= f * inv[c][k];
            }
        }
    }
    return inv;
}

// Compliance of Hooke's law in Voigt order 11, 22, 33, 23, 13, 12 with
// engineering shear strains: eps = S sigma.
Dense compliance(double e, double nu) {
    Dense s(6, std::vector<double>(6, 0.0));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s[i][j] = (i == j) ? 1.0 / e : -nu / e;
    // This is 1/G, since the shear strains are engineering ones. For E = 100 and nu = 0.25 it
    // gives 2 * 1.25 / 100 = 0.025, whose inverse is G = 40.
    for (int i = 3; i < 6; ++i) s[i][i] = 2.0 * (1.0 + nu) / e;
    return s;
}

// Picks the rows and columns named in idx, in that order. With {0, 1, 5} the result is ordered 11,
// 22, 12, which is the plane Voigt order, so entry (2, 2) is m[5][5].
Dense sub(const Dense& m, const std::vector<int>& idx) {
    Dense r(idx.size(), std::vector<double>(idx.size()));
    for (size_t i = 0; i < idx.size(); ++i)
        for (size_t j = 0; j < idx.size(); ++j) r[i][j] = m[idx[i]][idx[j]];
    return r;
}

void expect_Matrix_Near(const Matrix& actual, const Dense& expected, double tol) {
    // The size checks keep the loops below inside the matrix. A failed ASSERT leaves only this
    // helper, so the calling test carries on with its next statement.
    ASSERT_EQ(actual.size1(), expected.size());
    ASSERT_EQ(actual.size2(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        for (size_t j = 0; j < expected.size(); ++j)
            EXPECT_NEAR(actual(i, j), expected[i][j], tol) << "entry (" << i << ", " << j << ")";
}

Vector vec(std::initializer_list<double> values) {
    Vector v(values.size());
    size_t i = 0;
    for (double x : values) v(i++) = x;
    return v;
}

Matrix tangent_Of(MatLinElastIsotropic& mat, int mode) {
    // The material is linear, so a zero strain is enough to get the tangent. It still needs the
    // length that belongs to the mode, because a wrong size is a fatal error.
    Vector strain(MaterialBasis::voigt_Size(mode), 0.0);
    // Left empty on purpose: the material has to size the result itself, which expect_Matrix_Near
    // then verifies.
    Matrix d;
    mat.calc_Tangent_Modulus(0, strain, mode, nullptr, nullptr, d);
    return d;
}

}  // namespace

TEST(MatLinElastIsotropic, PlaneStressTangentOfTheReferenceMaterial) {
    MatLinElastIsotropic mat(1, 100.0, 0.25, 0.0, 0.0, 0.0);
    // E / (1 - nu^2) = 100 / 0.9375 = 320/3 on the normal diagonal, nu times that = 80/3 beside
    // it, and G = 100 / 2.5 = 40 for shear.
    const Dense expected = {{320.0 / 3.0, 80.0 / 3.0, 0.0}, {80.0 / 3.0, 320.0 / 3.0, 0.0}, {0.0, 0.0, 40.0}};
    expect_Matrix_Near(tangent_Of(mat, 1), expected, 1e-12);
    // Plane strain and 3-D: 120 on the normal diagonal, 40 off it and on the shear diagonal.
    const Matrix d3 = tangent_Of(mat, 3);
    // lambda = 100 * 0.25 / (1.25 * 0.5) = 40 and mu = 40, so the normal diagonal is lambda + 2 mu
    // = 120 and the coupling is lambda alone.
    EXPECT_NEAR(d3(0, 0), 120.0, 1e-12);
    EXPECT_NEAR(d3(1, 2), 40.0, 1e-12);
    EXPECT_NEAR(d3(5, 5), 40.0, 1e-12);
    EXPECT_NEAR(tangent_Of(mat, 2)(0, 0), 120.0, 1e-12);
}

TEST(MatLinElastIsotropic, TangentsOfAllModesMatchHookesLaw) {
    // Besides ordinary values the pairs cover nu = 0, where the normal directions decouple, nu =
    // 0.45, where 1 - 2 nu shrinks to 0.1, and a negative nu, which turns the sign of the
    // coupling.
    const double cases[][2] = {{100.0, 0.25}, {210000.0, 0.3}, {1.0, 0.0}, {3.5, 0.45}, {7.0, -0.2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "E = " << c[0] << ", nu = " << c[1]);
        MatLinElastIsotropic mat(1, c[0], c[1], 0.0, 0.0, 0.0);
        const Dense s = compliance(c[0], c[1]);
        // Whether entries are selected before or after this inversion separates the two plane
        // modes. For E = 100 and nu = 0.25, selecting from s and then inverting gives 320/3 at (0,
        // 0), while selecting from d3 gives 120.
        const Dense d3 = inverse(s);
        // The stiffness entries scale with E, so the tolerance does too: 1e-10 for E = 100 and
        // 2.1e-7 for E = 210000.
        const double tol = 1e-12 * c[0];
        // Uniaxial stress: the modulus is the inverse of S11.
        expect_Matrix_Near(tangent_Of(mat, 0), Dense{{1.0 / s[0][0]}}, tol);
        // Plane stress: sigma33 = sigma23 = sigma13 = 0, invert the in-plane compliance.
        expect_Matrix_Near(tangent_Of(mat, 1), inverse(sub(s, {0, 1, 5})), tol);
        // Plane strain: eps33 = gamma23 = gamma13 = 0, the in-plane part of the 3-D stiffness.
        expect_Matrix_Near(tangent_Of(mat, 2), sub(d3, {0, 1, 5}), tol);
        expect_Matrix_Near(tangent_Of(mat, 3), d3, tol);
    }
}

TEST(MatLinElastIsotropic, StressDoublesTheShearEntriesOfTheCallersStrain) {
    MatLinElastIsotropic mat(1, 100.0, 0.25, 0.0, 0.0, 0.0);
    Vector stress;

    Vector strain = vec({0.01, 0.0, 0.01});
    mat.calc_Stress(0, strain, 1, nullptr, nullptr, stress);
    ASSERT_EQ(stress.size(), 3u);
    // 320/3 * 0.01 = 16/15. The next entry is the pure coupling term 80/3 * 0.01 = 4/15, as the
    // second normal strain is zero.
    EXPECT_NEAR(stress(0), 1.0 + 1.0 / 15.0, 1e-13);
    EXPECT_NEAR(stress(1), 4.0 / 15.0, 1e-13);
    EXPECT_NEAR(stress(2), 0.8, 1e-13);  // G * 2 E12 = 40 * 0.02
    EXPECT_DOUBLE_EQ(strain(0), 0.01);
    EXPECT_DOUBLE_EQ(strain(1), 0.0);
    EXPECT_DOUBLE_EQ(strain(2), 0.02);  // the caller's entry is now engineering shear

    // A second call on the same vector doubles again.
    mat.calc_Stress(0, strain, 1, nullptr, nullptr, stress);
    EXPECT_DOUBLE_EQ(strain(2), 0.04);
    EXPECT_NEAR(stress(2), 1.6, 1e-13);

    // Tensor shear component E12 = 2: shear stress 4 G, caller's entry 4.
    Vector plain = vec({0.0, 0.0, 2.0});
    mat.calc_Stress(0, plain, 2, nullptr, nullptr, stress);
    EXPECT_NEAR(stress(2), 160.0, 1e-12);
    EXPECT_DOUBLE_EQ(plain(2), 4.0);

    // Three dimensions: entries 3, 4 and 5 doubled, normal entries untouched.
    Vector strain3 = vec({0.001, -0.002, 0.003, 0.01, 0.02, 0.03});
    mat.calc_Stress(0, strain3, 3, nullptr, nullptr, stress);
    const Vector expected3 = vec({0.001, -0.002, 0.003, 0.02, 0.04, 0.06});
    for (size_t i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(strain3(i), expected3(i)) << i;
    // sigma = lambda tr(eps) + 2 mu eps, mu = 40, lambda = 40.
    const double tr = 0.002;
    // 40 * 0.002 + 80 * 0.001 = 0.16. The factors 80 here and in the shear lines apply to the
    // tensor components as first passed in, not to the doubled entries now in strain3.
    EXPECT_NEAR(stress(0), 40.0 * tr + 80.0 * 0.001, 1e-12);
    EXPECT_NEAR(stress(2), 40.0 * tr + 80.0 * 0.003, 1e-12);
    EXPECT_NEAR(stress(3), 80.0 * 0.01, 1e-12);
    EXPECT_NEAR(stress(5), 80.0 * 0.03, 1e-12);

    // One dimension: E times the strain.
    Vector strain1 = vec({0.5});
    mat.calc_Stress(0, strain1, 0, nullptr, nullptr, stress);
    // The same stress vector held six entries after the previous call, so this also shows that the
    // result is shrunk to fit the mode.
    ASSERT_EQ(stress.size(), 1u);
    EXPECT_DOUBLE_EQ(stress(0), 50.0);
    EXPECT_DOUBLE_EQ(strain1(0), 0.5);
}

TEST(MatLinElastIsotropic, TangentAndStressTogetherAndInTensorForm) {
    MatLinElastIsotropic mat(1, 100.0, 0.25, 0.0, 0.0, 0.0);
    Vector strain = vec({0.01, 0.0, 0.01});
    Matrix d;
    Vector stress;
    mat.calc_Tangent_Modulus_And_Stress(0, strain, 1, nullptr, nullptr, d, stress);
    EXPECT_NEAR(d(0, 1), 80.0 / 3.0, 1e-12);
    EXPECT_NEAR(stress(2), 0.8, 1e-13);
    // The combined call doubles the shear entry once, not once for the tangent and again for the
    // stress, which would leave 0.04 here and a shear stress of 1.6.
    EXPECT_DOUBLE_EQ(strain(2), 0.02);

    // C_ijkl = lambda d_ij d_kl + mu (d_ik d_jl + d_il d_jk), lambda = mu = 40.
    MaterialBasis::Tensor4 c(3, std::vector<std::vector<std::vector<double> > >(
                                    3, std::vector<std::vector<double> >(3, std::vector<double>(3, -1.0))));
    Vector strain3(6, 0.0);
    mat.calc_Tangent_Modulus_Tensor(0, strain3, 3, nullptr, nullptr, c);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) {
                    // The comparisons act as Kronecker deltas with values 0 or 1. Entry 0000 is 40
                    // + 40 * 2 = 120, entries 0011 and 0101 are 40, and 0001 is 0; the prefill of
                    // -1 matches none of these, so an unwritten entry fails.
                    const double expected =
                        40.0 * (i == j) * (k == l) + 40.0 * ((i == k) * (j == l) + (i == l) * (j == k));
                    EXPECT_NEAR(c[i][j][k][l], expected, 1e-12) << i << j << k << l;
                }

    // A new vector is required because the shear entry of strain was doubled by the earlier call.
    Vector strainT = vec({0.01, 0.0, 0.01});
    Matrix s;
    mat.calc_Stress_Tensor(0, strainT, 1, nullptr, nullptr, s);
    ASSERT_EQ(s.size1(), 2u);
    EXPECT_NEAR(s(0, 1), 0.8, 1e-13);
    EXPECT_NEAR(s(1, 0), 0.8, 1e-13);
    EXPECT_NEAR(s(1, 1), 4.0 / 15.0, 1e-13);
}

TEST(MatLinElastIsotropic, ModeOnlyTangentOverloads) {
    MatLinElastIsotropic mat(1, 100.0, 0.25, 0.0, 0.0, 0.0);
    Matrix d;
    mat.calc_Tangent_Modulus(2, d);
    // Plane strain couples the normal directions with lambda = 40; plane stress would give 80/3,
    // so the value also confirms which mode was used.
    EXPECT_NEAR(d(0, 1), 40.0, 1e-12);
    MaterialBasis::Matrix6 d6;
    mat.calc_Tangent_Modulus(3, d6);
    EXPECT_NEAR(d6(4, 4), 40.0, 1e-12);
    EXPECT_NEAR(d6(2, 0), 40.0, 1e-12);
    // The fixed six by six overload accepts mode 3 but rejects the plane mode 1, which the
    // resizable overload supports. Mode 4 has a message of its own.
    OLVEX_EXPECT_FATAL(mat.calc_Tangent_Modulus(1, d6),
                       "The requested stress-strain-relation is not available\\..*"
                       "It is either not implemented or makes no sense to use\\.");
    OLVEX_EXPECT_FATAL(mat.calc_Tangent_Modulus(4, d), "The requested Elasticity Tensor is not available yet\\.");
}

TEST(MatLinElastIsotropic, IdentificationAndEngineeringConstants) {
    // The five constants all differ, so a mix-up between constructor arguments or keys cannot go
    // unnoticed.
    MatLinElastIsotropic mat(17, 100.0, 0.25, 7.85, 1.2e-5, 0.3);
    EXPECT_EQ(mat.get_ID(), 17);
    EXPECT_EQ(mat.get_Mat_Type(), "MatLinElastIsotropic");
    EXPECT_FALSE(mat.is_Nonlinear());
    EXPECT_EQ(mat.get_Conjungate_Work_Pair(), 0);
    EXPECT_DOUBLE_EQ(mat.get_Eng_Constant("Rho"), 7.85);
    EXPECT_DOUBLE_EQ(mat.get_Eng_Constant("E"), 100.0);
    EXPECT_DOUBLE_EQ(mat.get_Eng_Constant("Nu"), 0.25);
    EXPECT_DOUBLE_EQ(mat.get_Eng_Constant("Alpha_T"), 1.2e-5);
    EXPECT_DOUBLE_EQ(mat.get_Eng_Constant("Xsi"), 0.3);
}

TEST(MatLinElastIsotropic, OneVectorForStrainAndStress) {
    MatLinElastIsotropic mat(1, 100.0, 0.25, 0.0, 0.0, 0.0);
    Vector v = vec({0.01, 0.0, 0.01});
    // Input and output are the same object, so the strain must be fully read before the stress
    // replaces it. The shear entry ends as 40 * 0.02 = 0.8, not as the doubled strain 0.02.
    mat.calc_Stress(0, v, 1, nullptr, nullptr, v);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v(0), 1.0 + 1.0 / 15.0, 1e-13);
    EXPECT_NEAR(v(2), 0.8, 1e-13);
}

TEST(MatLinElastIsotropic, RegisteredAndDeletedByTheRegistry) {
    GlobalObjectManager* registry = new GlobalObjectManager();
    // Allocated with new because the registry takes ownership and deletes it; a local object or a
    // second delete here would break that.
    MatLinElastIsotropic* mat = new MatLinElastIsotropic(17, 100.0, 0.25, 0.0, 0.0, 0.0);
    registry->add_Material(mat, true);
    EXPECT_EQ(registry->get_Material_Of_Id(17, true), mat);
    EXPECT_EQ(registry->get_Material_Of_Id(17, true)->get_Mat_Type(), "MatLinElastIsotropic");
    delete registry;  // deletes the material through its base
}

TEST(MatLinElastIsotropic, EvaluationPoints) {
    MatLinElastIsotropic mat(1, 100.0, 0.25, 0.0, 0.0, 0.0);
    // Without stored vectors this material creates no evaluation point, so callers have to accept
    // a null pointer.
    EXPECT_EQ(mat.initialize_Eval_Pt(0, 1, 3), nullptr);

    MaterialBasis::StoredVectors stored;
    stored[0] = vec({12.5, 250.0, 0.0});
    // The caller owns the returned object, hence the unique_ptr. The arguments are work pair 0,
    // mode 1 and identifier 2, as the getters below confirm.
    std::unique_ptr<EvalPtBasis> pt(mat.initialize_Eval_Pt(0, 1, 2, stored));
    ASSERT_NE(pt, nullptr);
    EXPECT_NE(dynamic_cast<EvalPtLinElast*>(pt.get()), nullptr);
    EXPECT_EQ(pt->get_ID(), 2);
    EXPECT_EQ(pt->get_Material_Mode(), 1);
    EXPECT_EQ(pt->get_Conjungate_Work_Pair(), 0);
    Vector back;
    ASSERT_TRUE(pt->get_Stored_Vector(0, back));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_DOUBLE_EQ(back(1), 250.0);
    std::string text;
    pt->write_Restart_Data(text);
    // The whole text is compared, including leading blank, double spaces and line end, so a change
    // in the restart format shows up here.
    EXPECT_EQ(text, " EVAL_PT =  2  PRE_FOFI =   12.5  250  0\n");
}

TEST(MatLinElastIsotropicDeath, UnknownKeyAndRejectedWorkPairsAndModes) {
    MatLinElastIsotropic mat(1, 100.0, 0.25, 0.0, 0.0, 0.0);
    Vector strain(3, 0.0), stress;
    Matrix d;
    const char* const kUnknownKey =
        "MatLinElastIsotropic has the following data:.*Rho, Alpha_T, Xsi.*"
        "get_Eng_Constant has been called with another string\\.";
    // Keys are case sensitive: "rho" fails although "Rho" is known. The shear modulus has no key,
    // even though it follows from E and Nu.
    OLVEX_EXPECT_FATAL(mat.get_Eng_Constant("rho"), kUnknownKey);
    OLVEX_EXPECT_FATAL(mat.get_Eng_Constant("G"), kUnknownKey);

    const char* const kCauchy = "EA_Cauchy: not implemented yet";
    const char* const kPair = "The requested conjungated work pair is not available.*"
                              "It is either not implemented or makes no sense to use";
    OLVEX_EXPECT_FATAL(mat.calc_Tangent_Modulus(1, strain, 1, nullptr, nullptr, d), kCauchy);
    OLVEX_EXPECT_FATAL(mat.calc_Stress(1, strain, 1, nullptr, nullptr, stress), kCauchy);
    OLVEX_EXPECT_FATAL(mat.initialize_Eval_Pt(1, 1, 0), kCauchy);
    OLVEX_EXPECT_FATAL(mat.initialize_Eval_Pt(1, 1, 0, MaterialBasis::StoredVectors()), kCauchy);
    OLVEX_EXPECT_FATAL(mat.calc_Tangent_Modulus(2, strain, 1, nullptr, nullptr, d), kPair);
    OLVEX_EXPECT_FATAL(mat.calc_Stress(-1, strain, 1, nullptr, nullptr, stress), kPair);
    OLVEX_EXPECT_FATAL(mat.initialize_Eval_Pt(7, 1, 0), kPair);
    // The work pair is checked before the mode.
    OLVEX_EXPECT_FATAL(mat.calc_Tangent_Modulus(1, strain, 9, nullptr, nullptr, d), kCauchy);

    const char* const kUnknownMode = "The requested stress-strain-relation is not available\\..*"
                                     "It is either not implemented or makes no sense to use\\.";
    OLVEX_EXPECT_FATAL(mat.calc_Tangent_Modulus(0, strain, 5, nullptr, nullptr, d), kUnknownMode);
    OLVEX_EXPECT_FATAL(mat.calc_Stress(0, strain, -1, nullptr, nullptr, stress), kUnknownMode);
    // Mode 4 is told apart from modes outside the range such as -1 and 5, and has its own message
    // for both stress and tangent.
    OLVEX_EXPECT_FATAL(mat.calc_Stress(0, strain, 4, nullptr, nullptr, stress),
                       "The requested Elasticity Tensor is not available yet\\.");
    OLVEX_EXPECT_FATAL(mat.calc_Tangent_Modulus(0, strain, 4, nullptr, nullptr, d),
                       "The requested Elasticity Tensor is not available yet\\.");
}

TEST(MatLinElastIsotropicDeath, StrainOfTheWrongSizeForTheMode) {
    MatLinElastIsotropic mat(1, 100.0, 0.25, 0.0, 0.0, 0.0);
    Vector stress;
    const char* const kSize = "Size of strain tensor does not fit to the specified stress-strain-relation!";
    // The modes need exactly 1, 3, 3 and 6 entries. The list holds vectors that are too long
    // (modes 0 and 2) and too short (modes 1 and 3), so a mere minimum check would not pass.
    const struct { int mode; size_t size; } cases[] = {{0, 3}, {1, 1}, {2, 6}, {3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", size " << c.size);
        Vector strain(c.size, 1.0);
        OLVEX_EXPECT_FATAL(mat.calc_Stress(0, strain, c.mode, nullptr, nullptr, stress), kSize);
    }
}
