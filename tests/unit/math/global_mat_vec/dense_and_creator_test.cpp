// Dense matrix and the global matrix/vector creator.

#include "math/global_mat_vec/GlobalDenseMatrixC.h"
#include "math/global_mat_vec/GlobalMatrixVectorCreator.h"
#include "math/global_mat_vec/GlobalSparseMatrixCsrSym.h"
#include "math/global_mat_vec/GlobalSparseMatrixSkylineSym.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(DenseMatrix, EntriesScaleCopyAndAdd) {
    // Six different values in a 2 x 3 shape: with unequal row and column counts, a mix-up of the
    // two indices would read a wrong entry.
    double values[6] = {1, 2, 3, 4, 5, 6};
    GlobalDenseMatrixC m(2, 3, values);
    values[0] = 100.0;  // the matrix holds its own copy
    EXPECT_EQ(m.value(0, 0), 1.0);
    EXPECT_EQ(m.value(1, 2), 6.0);  // row order: (1,2) at position 1*3+2
    m.add_Value_At(1, 2, 0.5);
    m.set_Value_At(0, 1, -2.0);
    // Scaling comes last and covers the edits too: (6 + 0.5) * 2 = 13 and -2 * 2 = -4.
    m.scale_With(2.0);
    EXPECT_EQ(m.value(0, 0), 2.0);
    EXPECT_EQ(m.value(0, 1), -4.0);
    EXPECT_EQ(m.value(1, 2), 13.0);

    // give_Copy hands back a raw pointer of the base type that the caller has to delete, so each
    // copy goes straight into a unique_ptr.
    std::unique_ptr<GlobalDenseMatrixC> zero(static_cast<GlobalDenseMatrixC*>(m.give_Copy(false)));
    std::unique_ptr<GlobalDenseMatrixC> copy(static_cast<GlobalDenseMatrixC*>(m.give_Copy(true)));
    EXPECT_EQ(zero->get_NRows(), 2);
    EXPECT_EQ(zero->get_NCols(), 3);
    EXPECT_NE(copy->get_Values(), m.get_Values());
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(zero->value(i, j), 0.0);
            EXPECT_EQ(copy->value(i, j), m.value(i, j));
        }

    copy->set_All_Values(1.0);
    // Adding -3 times a matrix of ones lowers each entry by 3: (1,2) goes from 13 to 10 and (0,0)
    // from 2 to -1. The self-addition after it doubles these to 20 and -2.
    m.add(-3.0, copy.get());
    EXPECT_EQ(m.value(1, 2), 10.0);
    m.add(1.0, &m);  // with itself: doubles
    EXPECT_EQ(m.value(1, 2), 20.0);
    EXPECT_EQ(m.value(0, 0), -2.0);
    EXPECT_FALSE(m.is_Factorizable());
}

TEST(DenseMatrixDeath, RefusedOperations) {
    // Dense indices are zero-based, unlike those of the sparse storages: the valid range is rows
    // 0..1 and columns 0..2. The three refused accesses lie just past the last row, just past the
    // last column and just before the first row.
    GlobalDenseMatrixC m(2, 3);
    m.add_Value_At(1, 2, 1.0);  // the last entry is inside
    OLVEX_EXPECT_FATAL(m.add_Value_At(2, 0, 1.0), "exceeding matrix dimensions when accessing value at \\(2,0\\)");
    OLVEX_EXPECT_FATAL(m.set_Value_At(0, 3, 1.0), "exceeding matrix dimensions when accessing value at \\(0,3\\)");
    OLVEX_EXPECT_FATAL(m.set_Value_At(-1, 0, 1.0), "exceeding matrix dimensions");
    // A 3 x 2 matrix has as many entries as a 2 x 3 one, so comparing the number of entries would
    // not be enough to refuse it.
    GlobalDenseMatrixC other(3, 2);
    OLVEX_EXPECT_FATAL(m.add(1.0, &other), "Matrices are not of same size.");
    // An empty sparse matrix with a closed pattern is enough here, because the refusal expected
    // concerns the storage type and not the entries.
    GlobalSparseMatrixCsrSym sparse;
    sparse.close_Pattern();
    OLVEX_EXPECT_FATAL(m.add(1.0, &sparse), "It is not possible to add a matrix of different storage type.");
    OLVEX_EXPECT_FATAL(m.factorize(), "GlobalDenseMatrixBasis::factorize");
    OLVEX_EXPECT_FATAL(m.give_Identity(), "function not defined yet for the derived class.");
    GlobalVectorC v(2), w(2);
    OLVEX_EXPECT_FATAL(m.backSubstitutionWith(&v, &w), "function not defined yet.");
    // The operand has two entries against three columns, yet the expected message names the matrix
    // type: that is what gets reported for a dense matrix.
    OLVEX_EXPECT_FATAL(w.be_Product_Of(m, v), "Unknown matrix type!");
}

TEST(CreatorDeath, UndefinedTypeIsRefusedByEveryFactory) {
    GlobalMatrixVectorCreator creator;
    // The whole test rests on the default type being 0. With another type some factories would
    // succeed and the expected refusals would not come, hence ASSERT.
    ASSERT_EQ(creator.get_Global_Math_Space_Type(), 0);
    int rows[] = {0, 1, 1}, cols[] = {0, 2, 3};
    const char* undefined = "Global math space type not yet defined.";
    OLVEX_EXPECT_FATAL(creator.create_Vector(3, 0.0), undefined);
    OLVEX_EXPECT_FATAL(creator.create_Matrix_Dense(2, 2, 0.0), undefined);
    OLVEX_EXPECT_FATAL(creator.create_Matrix_Sparse_Sym(2, rows, cols, 3, 0.0), undefined);
    OLVEX_EXPECT_FATAL(creator.create_Matrix_Sparse_Rect(2, 2), undefined);
}

// The default type is static and so shared by all tests of the process. TearDown also runs after a
// failed ASSERT, so later tests that count on type 0 find it again.
class CreatorTest : public ::testing::Test {
protected:
    void TearDown() override { GlobalMatrixVectorCreator::set_Default_Global_Math_Space_Type(0); }
};

TEST_F(CreatorTest, SkylineTypeMakesVectorsDenseAndSkylineMatrices) {
    GlobalMatrixVectorCreator::set_Default_Global_Math_Space_Type(1);
    // The default has to be set before the creator is built, since this creator is expected to
    // report type 1 from the start.
    GlobalMatrixVectorCreator creator;
    EXPECT_EQ(creator.get_Global_Math_Space_Type(), 1);

    std::unique_ptr<GlobalVectorBasis> v(creator.create_Vector(3, 0.0));
    ASSERT_NE(dynamic_cast<GlobalVectorC*>(v.get()), nullptr);
    EXPECT_EQ(v->get_Size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v->get_Value_At(i), 0.0);
    std::unique_ptr<GlobalVectorBasis> v7(creator.create_Vector(2, 7.0));
    EXPECT_EQ(v7->get_Value_At(1), 7.0);

    std::unique_ptr<GlobalDenseMatrixBasis> d(creator.create_Matrix_Dense(2, 3, 1.5));
    auto* dense = dynamic_cast<GlobalDenseMatrixC*>(d.get());
    ASSERT_NE(dense, nullptr);
    EXPECT_EQ(dense->get_NRows(), 2);
    EXPECT_EQ(dense->get_NCols(), 3);
    EXPECT_EQ(dense->value(1, 2), 1.5);

    // the full lower triangle of a 2 x 2 matrix
    int row_index[] = {0, 1, 1}, col_start[] = {0, 2, 3};
    // The index arrays are zero-based: column 0 holds rows 0 and 1, column 1 holds row 1. The
    // skyline is read one-based, and the lower entry (1,0) shows up there as (1,2), giving column
    // heights 1 and 2 and three stored entries.
    std::unique_ptr<GlobalSparseMatrixBasis> s(creator.create_Matrix_Sparse_Sym(2, row_index, col_start, 3, 4.0));
    auto* sky = dynamic_cast<GlobalSparseMatrixSkylineSym*>(s.get());
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->get_Column_Height(1), 1);
    EXPECT_EQ(sky->get_Column_Height(2), 2);
    EXPECT_EQ(sky->get_Nnz(), 3);
    EXPECT_EQ(sky->at(1, 1), 4.0);
    EXPECT_EQ(sky->at(1, 2), 4.0);
    EXPECT_EQ(sky->at(2, 2), 4.0);
    sky->set_Value_At(2, 1, -1.0);  // below the diagonal: written into the mirror
    EXPECT_EQ(sky->at(1, 2), -1.0);
}

TEST(CreatorDeath, TypesWithoutTheFactory) {
    int rows[] = {0, 1, 1}, cols[] = {0, 2, 3};
    // This test runs without the fixture and therefore sets the shared default by hand before each
    // group of calls.
    GlobalMatrixVectorCreator::set_Default_Global_Math_Space_Type(1);
    OLVEX_EXPECT_FATAL(GlobalMatrixVectorCreator().create_Matrix_Sparse_Rect(2, 2),
                       "Functionality not yet implemented.");
    GlobalMatrixVectorCreator::set_Default_Global_Math_Space_Type(2);
    // Type 2 does make vectors, so the refusal that follows belongs to the sparse matrix factory
    // and not to the type as a whole.
    std::unique_ptr<GlobalVectorBasis> v(GlobalMatrixVectorCreator().create_Vector(2, 1.0));
    EXPECT_EQ(v->get_Size(), 2);
    OLVEX_EXPECT_FATAL(GlobalMatrixVectorCreator().create_Matrix_Sparse_Sym(2, rows, cols, 3, 0.0),
                       "Error in GlobalMatrixVectorCreator::create_Matrix_Sparse_Sym:");
    GlobalMatrixVectorCreator::set_Default_Global_Math_Space_Type(3);
    OLVEX_EXPECT_FATAL(GlobalMatrixVectorCreator().create_Vector(2, 1.0), "Functionality not yet implemented.");
    // The default goes back to 0 because the other CreatorDeath test asserts that value.
    GlobalMatrixVectorCreator::set_Default_Global_Math_Space_Type(0);
}

}  // namespace
