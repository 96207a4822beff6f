// The material interface: failing defaults, the composing defaults and the
// conversions between Voigt and tensor form.

#include "fem_kernel/material/MaterialBasis.h"
#include "fem_kernel/material/linear_inelastic/MatLinInelastBasis.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises the base class of the materials through two minimal subclasses that add no material
// law, so what runs is the base behaviour itself. The conversion tests fill outputs with marker
// values, convert between Voigt and tensor form, and check both the entries written and those that
// must stay as they were. The remaining tests call operations the subclasses leave at their
// defaults and match the fatal message, which also shows how far a composing default gets before
// it stops.
typedef MaterialBasis::Matrix Matrix;
typedef MaterialBasis::Vector Vector;
typedef MaterialBasis::Tensor4 Tensor4;

// A material that provides nothing but the one operation without a default.
class BareMaterial : public MaterialBasis {
public:
    BareMaterial() : MaterialBasis(5) {}
    bool is_Nonlinear() override { return false; }
};

// Has the same minimal form as BareMaterial but sits on the inelastic base, so that the defaults
// of that layer can be reached.
class BareInelastic : public MatLinInelastBasis {
public:
    BareInelastic() : MatLinInelastBasis(6) {}
    bool is_Nonlinear() override { return false; }
};

// Builds a full 3 x 3 x 3 x 3 tensor with one value throughout. Tests pass a value that does not
// occur in their input, so an entry the conversion skipped can be recognised.
Tensor4 tensor_Filled(double value) {
    return Tensor4(3, std::vector<std::vector<std::vector<double> > >(
                          3, std::vector<std::vector<double> >(3, std::vector<double>(3, value))));
}

// A symmetric 6 x 6 matrix with distinct entries.
Matrix symmetric6() {
    Matrix d(6, 6);
    // Only the lower triangle is computed and then mirrored. Entry (1, 0) is 11, (5, 4) is 55 and
    // (5, 5) is 56.5; the extra 0.5 marks the diagonal, and no two independent entries agree, so a
    // swapped index changes the value.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j <= i; ++j) d(i, j) = d(j, i) = 1.0 + 10.0 * i + j + 0.5 * (i == j);
    return d;
}

// Voigt index of the pair (i, j) in three dimensions, written out as a table.
const int kVoigt3[3][3] = {{0, 5, 4}, {5, 1, 3}, {4, 3, 2}};

}  // namespace

TEST(MaterialBasisConversion, SymmetricTangentSurvivesTheThreeDimensionalRoundTrip) {
    BareMaterial mat;
    const Matrix d = symmetric6();
    // The entries of d are all positive, so -99 left anywhere means the conversion missed that
    // position.
    Tensor4 c = tensor_Filled(-99.0);
    mat.trans_D_Voigt2Tensor(3, d, c);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) {
                    // Every entry written, with minor and major symmetries.
                    EXPECT_DOUBLE_EQ(c[i][j][k][l], d(kVoigt3[i][j], kVoigt3[k][l])) << i << j << k << l;
                    // Swapping within the first or second index pair holds by the Voigt mapping
                    // alone. Swapping the pairs, checked last, holds only because d is symmetric.
                    EXPECT_DOUBLE_EQ(c[i][j][k][l], c[j][i][k][l]);
                    EXPECT_DOUBLE_EQ(c[i][j][k][l], c[i][j][l][k]);
                    EXPECT_DOUBLE_EQ(c[i][j][k][l], c[k][l][i][j]);
                }
    MaterialBasis::Matrix6 back;
    // The way back uses the tensor just produced. With 81 entries reduced to 36, the symmetries
    // checked above are what make the result equal to d whichever of the equivalent entries is
    // read.
    mat.trans_D_Tensor2Voigt(c, back);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) EXPECT_DOUBLE_EQ(back(i, j), d(i, j)) << i << ", " << j;
}

TEST(MaterialBasisConversion, PlaneAndUniaxialTangentsTouchOnlyTheirIndices) {
    BareMaterial mat;
    Matrix d(3, 3);
    // The six independent entries are the numbers 1 to 6, and the marker 7.5 used below is none of
    // them.
    d(0, 0) = 1; d(0, 1) = d(1, 0) = 2; d(0, 2) = d(2, 0) = 3;
    d(1, 1) = 4; d(1, 2) = d(2, 1) = 5; d(2, 2) = 6;
    // Maps an in-plane index pair to its Voigt position, with both shear pairs going to 2. Entry
    // 0111 is therefore expected to be d(2, 1) = 5.
    const int pair2[2][2] = {{0, 2}, {2, 1}};
    for (int mode = 1; mode <= 2; ++mode) {
        SCOPED_TRACE(mode);
        Tensor4 c = tensor_Filled(7.5);
        mat.trans_D_Voigt2Tensor(mode, d, c);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    for (int l = 0; l < 3; ++l) {
                        // One index equal to 2 is enough to put an entry outside the plane. Such
                        // entries keep the marker, so a caller who needs zeros there has to set
                        // them beforehand.
                        const bool inPlane = i < 2 && j < 2 && k < 2 && l < 2;
                        const double expected = inPlane ? d(pair2[i][j], pair2[k][l]) : 7.5;
                        EXPECT_DOUBLE_EQ(c[i][j][k][l], expected) << i << j << k << l;
                    }
    }
    Tensor4 c = tensor_Filled(7.5);
    Matrix d1(1, 1, 3.25);
    mat.trans_D_Voigt2Tensor(0, d1, c);
    EXPECT_DOUBLE_EQ(c[0][0][0][0], 3.25);
    // The uniaxial mode writes the single entry 0000 and leaves its neighbour alone.
    EXPECT_DOUBLE_EQ(c[0][0][0][1], 7.5);
}

TEST(MaterialBasisConversion, StressVectorAndTensor) {
    BareMaterial mat;
    // Three dimensions: round trip, S01 = v5, S02 = v4, S12 = v3.
    Vector v(6);
    for (int i = 0; i < 6; ++i) v(i) = 1.5 + i;
    // Starts without a size, so the conversion has to give it the dimensions asserted below.
    Matrix s;
    mat.trans_PK2_Voigt2Tensor(3, v, s);
    ASSERT_EQ(s.size1(), 3u);
    ASSERT_EQ(s.size2(), 3u);
    EXPECT_DOUBLE_EQ(s(0, 1), v(5));
    EXPECT_DOUBLE_EQ(s(1, 0), v(5));
    EXPECT_DOUBLE_EQ(s(0, 2), v(4));
    EXPECT_DOUBLE_EQ(s(2, 0), v(4));
    EXPECT_DOUBLE_EQ(s(1, 2), v(3));
    EXPECT_DOUBLE_EQ(s(2, 1), v(3));
    EXPECT_DOUBLE_EQ(s(2, 2), v(2));
    Vector back(2, 0.0);  // resized by the conversion
    mat.trans_PK2_Tensor2Voigt(3, s, back);
    ASSERT_EQ(back.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(back(i), v(i));

    // Plane modes: the shear entry comes from the lower off-diagonal entry.
    Matrix m(2, 2);
    // Deliberately unsymmetric: only with different off-diagonal entries can the test tell that
    // the vector receives 3 from (1, 0) and not 2 from (0, 1).
    m(0, 0) = 1; m(0, 1) = 2; m(1, 0) = 3; m(1, 1) = 4;
    Vector p;
    mat.trans_PK2_Tensor2Voigt(1, m, p);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_DOUBLE_EQ(p(0), 1.0);
    EXPECT_DOUBLE_EQ(p(1), 4.0);
    EXPECT_DOUBLE_EQ(p(2), 3.0);
    Matrix t;
    mat.trans_PK2_Voigt2Tensor(2, p, t);
    ASSERT_EQ(t.size1(), 2u);
    // The single shear entry of p is written to both sides, so the tensor comes out symmetric
    // although m, from which p was made, was not.
    EXPECT_DOUBLE_EQ(t(0, 1), 3.0);
    EXPECT_DOUBLE_EQ(t(1, 0), 3.0);

    // One dimension.
    Vector u(1, 9.0);
    mat.trans_PK2_Voigt2Tensor(0, u, t);
    // t was 2 x 2 after the plane conversion, so the output is resized even when it already has a
    // size.
    ASSERT_EQ(t.size1(), 1u);
    EXPECT_DOUBLE_EQ(t(0, 0), 9.0);
}

TEST(MaterialBasisConversion, ModeFourLeavesEveryOutputAsItWas) {
    BareMaterial mat;
    Tensor4 c = tensor_Filled(2.0);
    // Mode 4 returns quietly without converting, unlike 5 or -1, which are fatal. A caller using
    // it must not take the output for a result.
    mat.trans_D_Voigt2Tensor(4, symmetric6(), c);
    EXPECT_DOUBLE_EQ(c[0][0][0][0], 2.0);
    Vector v(2, 5.0);
    Matrix m(3, 3, 1.0);
    mat.trans_PK2_Tensor2Voigt(4, m, v);
    EXPECT_EQ(v.size(), 2u);
    EXPECT_DOUBLE_EQ(v(0), 5.0);
    // The input holds 3.0 and m holds 1.0, so a partial copy would be visible in the entry checked
    // below.
    mat.trans_PK2_Voigt2Tensor(4, Vector(6, 3.0), m);
    EXPECT_EQ(m.size1(), 3u);
    EXPECT_DOUBLE_EQ(m(2, 2), 1.0);
}

TEST(MaterialBasisConversionDeath, UnknownModesAndTooSmallArguments) {
    BareMaterial mat;
    // The conversions' own three lines, with no heading above them.
    const std::string kMode =
        olvex_test::only_lines_regex({"The requested stress-strain-relation is not available.",
                                      "It is either not implemented or makes no sense to use.", " "});
    Tensor4 c = tensor_Filled(0.0);
    Matrix m(3, 3, 0.0);
    Vector v(6, 0.0);
    // All arguments are large enough for the three-dimensional mode, so the mode number alone
    // causes these failures on both sides of the valid range.
    OLVEX_EXPECT_FATAL(mat.trans_D_Voigt2Tensor(5, symmetric6(), c), kMode);
    OLVEX_EXPECT_FATAL(mat.trans_D_Voigt2Tensor(-1, symmetric6(), c), kMode);
    OLVEX_EXPECT_FATAL(mat.trans_PK2_Tensor2Voigt(5, m, v), kMode);
    OLVEX_EXPECT_FATAL(mat.trans_PK2_Voigt2Tensor(-1, v, m), kMode);

    // Arguments smaller than the mode needs end the run instead of reading
    // or writing outside them.
    Tensor4 small(2, std::vector<std::vector<std::vector<double> > >(
                         2, std::vector<std::vector<double> >(2, std::vector<double>(2, 0.0))));
    OLVEX_EXPECT_FATAL(mat.trans_D_Voigt2Tensor(3, symmetric6(), small),
                       "The elasticity tensor has to be at least 3 x 3 x 3 x 3\\.");
    MaterialBasis::Matrix6 d6;
    OLVEX_EXPECT_FATAL(mat.trans_D_Tensor2Voigt(small, d6),
                       "The elasticity tensor has to be at least 3 x 3 x 3 x 3\\.");
    // Here c has the full size and only the matrix is too small, which ties the message to the
    // right argument. The next two calls do the same for the stress vector and the stress tensor.
    OLVEX_EXPECT_FATAL(mat.trans_D_Voigt2Tensor(3, Matrix(3, 3, 0.0), c),
                       "The size of the tangent matrix does not fit");
    OLVEX_EXPECT_FATAL(mat.trans_PK2_Voigt2Tensor(3, Vector(3, 0.0), m),
                       "The size of the stress vector does not fit");
    OLVEX_EXPECT_FATAL(mat.trans_PK2_Tensor2Voigt(3, Matrix(2, 2, 0.0), v),
                       "The size of the stress tensor does not fit");
}

TEST(MaterialBasisDeath, FailingDefaults) {
    BareMaterial mat;
    Vector strain(3, 0.0), stress;
    Matrix d;
    Tensor4 c = tensor_Filled(0.0);
    const char* const kNotDefined = "Not defined yet - please update your material.*"
                                    "Will be changed to a pure virutal funciton soon";
    const char* const kFormer = "Newest Version: OLVEX Meeting 16/11/2009.*"
                                "Please update your element routines.*"
                                "Will be changed to a pure virutal funciton soon";
    OLVEX_EXPECT_FATAL(mat.calc_Tangent_Modulus(0, strain, 1, nullptr, nullptr, d), kNotDefined);
    OLVEX_EXPECT_FATAL(mat.calc_Stress(0, strain, 1, nullptr, nullptr, stress), kNotDefined);
    // The composing defaults reach the material's (here failing) operations.
    OLVEX_EXPECT_FATAL(mat.calc_Tangent_Modulus_And_Stress(0, strain, 1, nullptr, nullptr, d, stress),
                       kNotDefined);
    OLVEX_EXPECT_FATAL(mat.calc_Tangent_Modulus_Tensor(0, strain, 1, nullptr, nullptr, c), kNotDefined);
    OLVEX_EXPECT_FATAL(mat.calc_Stress_Tensor(0, strain, 1, nullptr, nullptr, d), kNotDefined);
    // Work pairs 1 and others fail before the material's own operations run.
    OLVEX_EXPECT_FATAL(mat.calc_Tangent_Modulus_And_Stress(1, strain, 1, nullptr, nullptr, d, stress),
                       "EA_Cauchy: not implemented yet");
    OLVEX_EXPECT_FATAL(mat.calc_Tangent_Modulus_And_Stress(3, strain, 1, nullptr, nullptr, d, stress),
                       "The requested conjungated work pair is not available.*"
                       "It is either not implemented or makes no sense to use");

    // The comp_ operations are a separate group with another message, which asks for the element
    // routines to be updated rather than the material.
    OLVEX_EXPECT_FATAL(mat.comp_Tangent_Modulus_Voigt(0, strain, 1, d), kFormer);
    OLVEX_EXPECT_FATAL(mat.comp_Tangent_Modulus_Voigt_light(0, 1, d), kFormer);
    OLVEX_EXPECT_FATAL(mat.comp_Stress_Voigt(0, strain, 1, stress), kFormer);
    OLVEX_EXPECT_FATAL(mat.comp_Tangent_Modulus_Tensor(0, strain, 1, c), kFormer);
    OLVEX_EXPECT_FATAL(mat.comp_Stress_Tensor(0, strain, 1, d), kFormer);

    // Both overloads, with and without stored vectors, fail by default, so a material has to
    // override each form that its elements call.
    OLVEX_EXPECT_FATAL(mat.initialize_Eval_Pt(0, 1, 0), "Not defined yet - please update your material");
    OLVEX_EXPECT_FATAL(mat.initialize_Eval_Pt(0, 1, 0, MaterialBasis::StoredVectors()),
                       "Not defined yet - please update your material");
    OLVEX_EXPECT_FATAL(mat.get_Eng_Constant("E"), "The requested material does not provid this information!!!");
    OLVEX_EXPECT_FATAL(mat.get_Conjungate_Work_Pair(),
                       "Function is not completely implemented yet!!!.*"
                       "But it will be changed to a pure virutal funciton soon");
    OLVEX_EXPECT_FATAL(mat.get_Mat_Type(),
                       "This function is exclusively valid for the SHELL 8 element!!!!.*"
                       "other elements keep your hands off!!!");
}

TEST(MaterialBasisDeath, InelasticBaseHasNoTensorTangent) {
    BareInelastic mat;
    Vector strain(3, 0.0);
    Matrix s;
    Tensor4 c = tensor_Filled(0.0);
    // Work pair and mode are ones that the other tests treat as valid, so the failure comes from
    // the missing operation and not from an argument check.
    OLVEX_EXPECT_FATAL(mat.calc_Tangent_Modulus_Tensor(0, strain, 1, nullptr, nullptr, c),
                       "Not defined yet - please update your material");
    // This overload returns the tensor tangent in c along with the stress in s, unlike the
    // stress-only form used with BareMaterial.
    OLVEX_EXPECT_FATAL(mat.calc_Stress_Tensor(0, strain, 1, nullptr, nullptr, c, s),
                       "Not defined yet - please update your material");
}
