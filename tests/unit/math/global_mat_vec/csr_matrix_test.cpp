// Symmetric compressed-sparse-row matrix: pattern, access, addition, copies,
// and its product with a vector.

#include "math/global_mat_vec/GlobalDenseMatrixC.h"
#include "math/global_mat_vec/GlobalSparseMatrixCsrSym.h"
#include "math/global_mat_vec/GlobalSparseMatrixSkylineSym.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "support/LogCapture.h"
#include "unit/math/TestSystems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using iterative_test::Entries;
using iterative_test::load;

// The list is one longer than the number of rows, since its last entry marks the end of the last
// row. Without the + 1 the closing bound would go unchecked. The entries are one-based, so row i,
// counted from 1, runs from I_A[i-1] up to but not including I_A[i].
std::vector<int> I_A_Of(const GlobalSparseMatrixCsrSym& m) {
    return std::vector<int>(m.get_I_A(), m.get_I_A() + m.get_NRows() + 1);
}
// Column numbers and values run in parallel: position k of one belongs to position k of the other,
// and both have get_Nnz() entries.
std::vector<int> J_A_Of(const GlobalSparseMatrixCsrSym& m) {
    return std::vector<int>(m.get_J_A(), m.get_J_A() + m.get_Nnz());
}
std::vector<double> A_Of(const GlobalSparseMatrixCsrSym& m) {
    return std::vector<double>(m.get_A(), m.get_A() + m.get_Nnz());
}

TEST(CsrPattern, ExampleRepeatsAndOrder) {
    GlobalSparseMatrixCsrSym m;
    const int rows[] = {1, 1, 2, 1, 3, 3, 1, 2};
    const int cols[] = {1, 2, 2, 3, 3, 3, 1, 2};  // with repeats, out of order
    // Position k of the two arrays forms one registration. The eight pairs hold five different
    // positions: (1,1), (1,2), (1,3), (2,2) and (3,3).
    m.add_Storage_Pos_To_Matrix_Array(const_cast<int*>(rows), const_cast<int*>(cols), 8);
    m.close_Pattern();
    // Row 1 has three entries and rows 2 and 3 one each, so the one-based starts are 1, 1+3=4, 5
    // and the closing bound 6.
    EXPECT_EQ(I_A_Of(m), (std::vector<int>{1, 4, 5, 6}));
    EXPECT_EQ(J_A_Of(m), (std::vector<int>{1, 2, 3, 2, 3}));
    EXPECT_EQ(m.get_Nnz(), 5);
    EXPECT_EQ(m.get_NRows(), 3);
    EXPECT_EQ(m.get_NCols(), 3);
    EXPECT_EQ(A_Of(m), std::vector<double>(5, 0.0));

    // The highest registered row is 2 while the columns reach 4, and the three row bounds expected
    // below mean two rows. The row count thus follows the registered rows, not the largest column.
    GlobalSparseMatrixCsrSym r;
    r.add_Storage_Pos_To_Matrix(2, 4);
    r.add_Storage_Pos_To_Matrix(2, 4);
    r.add_Storage_Pos_To_Matrix(2, 2);
    r.add_Storage_Pos_To_Matrix(1, 1);
    r.close_Pattern();
    EXPECT_EQ(I_A_Of(r), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(J_A_Of(r), (std::vector<int>{1, 2, 4}));
}

TEST(CsrPattern, BuffersGrowBeyondTheirStartSizes) {
    GlobalSparseMatrixCsrSym m;
    EXPECT_EQ(m.get_Row_Capacity(), 200);
    // Row 201 is one past the starting capacity of 200, so this single registration forces the
    // growth. It also fixes the row count expected after closing.
    m.add_Storage_Pos_To_Matrix(201, 201);
    EXPECT_EQ(m.get_Row_Capacity(), 251);
    // 600 registrations into row 1 (columns 1..300 twice): the row list grows
    // past 200 entries twice, repeats still vanish.
    for (int pass = 0; pass < 2; ++pass)
        for (int c = 300; c >= 1; --c) m.add_Storage_Pos_To_Matrix(1, c);
    m.close_Pattern();
    EXPECT_EQ(m.get_NRows(), 201);
    // Row 1 keeps 300 different columns out of its 600 registrations, and (201,201) adds one more.
    EXPECT_EQ(m.get_Nnz(), 301);
    const std::vector<int> I_A = I_A_Of(m);
    EXPECT_EQ(I_A[1] - I_A[0], 300);
    // The columns were registered from 300 down to 1, so finding 1 first and 300 last shows that
    // closing sorts the row.
    EXPECT_EQ(m.get_J_A()[0], 1);
    EXPECT_EQ(m.get_J_A()[299], 300);
    // rows 2..200 received nothing and are empty
    EXPECT_EQ(I_A[200], 301);
    // I_A[200] is the start of row 201, and its single entry puts the closing bound at 302.
    EXPECT_EQ(I_A[201], 302);
}

TEST(CsrAccess, SetAddAndTheFirstGuess) {
    // rows of different fill: the guessed position must still find every column
    Entries e;
    // The six columns of row 1 are unevenly spaced: column 7 is the third entry and column 40 the
    // sixth. A position guessed from the column number can therefore miss and has to be corrected.
    for (int c : {1, 2, 7, 8, 9, 40}) e[{1, c}] = 0.0;
    e[{2, 2}] = 0.0;
    for (int r = 3; r <= 40; ++r) e[{r, r}] = 0.0;
    auto m = load<GlobalSparseMatrixCsrSym>(e);
    // Each value carries its own column number, so a value written to a neighbouring position
    // would show up below.
    for (int c : {1, 2, 7, 8, 9, 40}) m->set_Value_At(1, c, 10.0 + c);
    m->add_Value_At(1, 8, 0.5);
    m->set_Value_At(2, 2, 3.0);
    // Setting replaces the value, hence 4 below. Had it accumulated, the entry would read 7.
    m->set_Value_At(2, 2, 4.0);
    m->add_Value_At(40, 40, -1.0);
    // Column 8 is left out because 0.5 was added to it: 10 + 8 + 0.5 = 18.5, checked on its own
    // below and again as 37 after scaling by 2.
    for (int c : {1, 2, 7, 9, 40}) EXPECT_DOUBLE_EQ(m->stored_Value(1, c), 10.0 + c);
    EXPECT_DOUBLE_EQ(m->stored_Value(1, 8), 18.5);
    EXPECT_DOUBLE_EQ(m->stored_Value(2, 2), 4.0);
    EXPECT_DOUBLE_EQ(m->stored_Value(40, 40), -1.0);
    m->scale_With(2.0);
    EXPECT_DOUBLE_EQ(m->stored_Value(1, 8), 37.0);
    m->set_All_Values(2.5);
    EXPECT_EQ(A_Of(*m), std::vector<double>(static_cast<std::size_t>(m->get_Nnz()), 2.5));
}

TEST(CsrAdd, CopiesSubsetsAndSelf) {
    auto m = load<GlobalSparseMatrixCsrSym>(iterative_test::tridiag(5));
    std::unique_ptr<GlobalSparseMatrixCsrSym> empty_copy(
        static_cast<GlobalSparseMatrixCsrSym*>(m->give_Copy(false)));
    EXPECT_EQ(I_A_Of(*empty_copy), I_A_Of(*m));
    EXPECT_EQ(J_A_Of(*empty_copy), J_A_Of(*m));
    // Equal contents at different addresses: the copy has index arrays of its own.
    EXPECT_NE(empty_copy->get_I_A(), m->get_I_A());
    EXPECT_EQ(A_Of(*empty_copy), std::vector<double>(static_cast<std::size_t>(m->get_Nnz()), 0.0));

    std::unique_ptr<GlobalSparseMatrixCsrSym> copy(
        static_cast<GlobalSparseMatrixCsrSym*>(m->give_Copy(true)));
    EXPECT_EQ(A_Of(*copy), A_Of(*m));
    // The diagonal becomes 2 + 0.5 * 2 = 3 and the off-diagonal -1 + 0.5 * (-1) = -1.5, while the
    // copy passed in keeps its 2.
    m->add(0.5, copy.get());  // same pattern: entry by entry
    EXPECT_DOUBLE_EQ(m->stored_Value(3, 3), 3.0);
    EXPECT_DOUBLE_EQ(m->stored_Value(3, 4), -1.5);
    EXPECT_DOUBLE_EQ(copy->stored_Value(3, 3), 2.0);

    // fewer entries, all inside the pattern: each added at its column
    Entries diag;
    for (int i = 1; i <= 5; ++i) diag[{i, i}] = i;
    auto d = load<GlobalSparseMatrixCsrSym>(diag);
    m->add(2.0, d.get());
    for (int i = 1; i <= 5; ++i) EXPECT_DOUBLE_EQ(m->stored_Value(i, i), 3.0 + 2.0 * i);
    EXPECT_DOUBLE_EQ(m->stored_Value(1, 2), -1.5);

    // Source and target are the same array here, so each entry must be read before it is
    // overwritten. Entry (1,1) stands at 3 + 2 * 1 = 5 and becomes 10.
    m->add(1.0, m.get());  // with itself: doubles every entry
    EXPECT_DOUBLE_EQ(m->stored_Value(1, 1), 10.0);
    EXPECT_DOUBLE_EQ(m->stored_Value(4, 5), -3.0);
}

TEST(CsrProduct, AgreesWithSkylineAndAnIndependentSum) {
    const int n = 12;
    const Entries e = iterative_test::tridiag(n);
    auto csr = load<GlobalSparseMatrixCsrSym>(e);
    auto sky = load<GlobalSparseMatrixSkylineSym>(e);
    GlobalVectorC x(n), y_csr(n), y_sky(n);
    for (int i = 0; i < n; ++i) x.set_Value_At(i, std::sin(1.0 + i));
    y_csr.set_All_Values(123.0);  // what the vector held before does not matter
    y_csr.be_Product_Of(*csr, x);
    y_sky.be_Product_Of(*sky, x);
    for (int i = 0; i < n; ++i) {
        // Row i has 2 on the diagonal and -1 at each neighbour. The two conditions drop the
        // neighbour that the first and the last row do not have.
        const double expected = 2.0 * x.get_Value_At(i) - (i > 0 ? x.get_Value_At(i - 1) : 0.0) -
                                (i + 1 < n ? x.get_Value_At(i + 1) : 0.0);
        EXPECT_NEAR(y_csr.get_Value_At(i), expected, 1e-14) << i;
        EXPECT_NEAR(y_sky.get_Value_At(i), y_csr.get_Value_At(i), 1e-14) << i;
    }
    // A wider, unsymmetric-looking pattern: the 2-D Laplacian.
    const Entries p = iterative_test::poisson_2D(4);
    auto csr2 = load<GlobalSparseMatrixCsrSym>(p);
    GlobalVectorC x2(16), y2(16);
    for (int i = 0; i < 16; ++i) x2.set_Value_At(i, i % 5 - 2.0);
    y2.be_Product_Of(*csr2, x2);
    // The reference product is summed straight from the entry map, without going through any
    // matrix storage.
    std::vector<double> ref(16, 0.0);
    for (const auto& kv : p) {
        // The map holds one-based positions, the vectors are zero-based.
        const int i = kv.first.first - 1, j = kv.first.second - 1;
        ref[i] += kv.second * x2.get_Value_At(j);
        // An off-diagonal entry is listed once but stands for both triangles, so it also
        // contributes to row j. Without the test for i != j the diagonal would count twice.
        if (i != j) ref[j] += kv.second * x2.get_Value_At(i);
    }
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(y2.get_Value_At(i), ref[i]);
}

TEST(CsrDefaults, DetLogsAndReturnsZero) {
    // The capture has to exist before det() is called in order to collect its messages.
    olvex_test::LogCapture log;
    auto m = load<GlobalSparseMatrixCsrSym>(iterative_test::tridiag(3));
    // Unlike the refused operations in CsrDeath, det() does not end the run: it logs two errors
    // and returns 0, so a caller cannot tell from the value alone that nothing was computed.
    EXPECT_EQ(m->det(), 0.0);
    EXPECT_EQ(log.messages("error"),
              (std::vector<std::string>{"function not defined yet.",
                                        "Use another derived matrix class that has it already defined."}));
    EXPECT_FALSE(m->is_Factorizable());
}

TEST(CsrDeath, RefusedOperationsEndTheRun) {
    auto m = load<GlobalSparseMatrixCsrSym>(iterative_test::tridiag(3));
    auto bigger = load<GlobalSparseMatrixCsrSym>(iterative_test::tridiag(4));
    Entries wide = iterative_test::tridiag(3);
    // Same size as m but with one position that a tridiagonal pattern lacks, so the refusal comes
    // from the pattern and not from the size.
    wide[{1, 3}] = 1.0;
    auto outside = load<GlobalSparseMatrixCsrSym>(wide);
    GlobalDenseMatrixC dense(3, 3);
    GlobalVectorC v(3), w(3);
    // The dense matrix is 3 x 3 like m, which leaves the storage type as the difference.
    OLVEX_EXPECT_FATAL(m->add(1.0, &dense), "Second matrix is of different type. Addition not possible!");
    OLVEX_EXPECT_FATAL(m->add(1.0, bigger.get()), "Matrix size does not fit!");
    OLVEX_EXPECT_FATAL(m->add(1.0, outside.get()), "sparsity pattern does not fit!");
    OLVEX_EXPECT_FATAL(m->add_Value_At(1, 3, 1.0), "not in sparse mtrx \\(1,3\\)");
    // Position (2,3) is stored, yet its mirror (3,2) is refused: this storage does not redirect
    // the lower triangle.
    OLVEX_EXPECT_FATAL(m->set_Value_At(3, 2, 1.0), "not in sparse mtrx \\(3,2\\)");
    OLVEX_EXPECT_FATAL(m->factorize(), "GlobalSparseMatrixBasis::factorize");
    OLVEX_EXPECT_FATAL(m->backSubstitutionWith(&v, &w), "GlobalSparseMatrixBasis::backSubstitutionWith");
    // Position (1,2) is already part of the pattern, so the refusal is about the closed state and
    // not about the position.
    OLVEX_EXPECT_FATAL(m->add_Storage_Pos_To_Matrix(1, 2), "pattern of the matrix is already closed");
    GlobalVectorC short_x(2), y(3);
    // Two lines each, as they stand, with no heading above them.
    OLVEX_EXPECT_FATAL_LINES(
        y.be_Product_Of(*m, short_x),
        (std::vector<std::string>{"GlobalVectorC::be_Product_Of, matrix and vector size do not fit together.",
                                  "Multiplication not possible! Exit!"}));
    // Here the operand fits the matrix and the result vector is too short. The result is not
    // resized; the call ends with a message of its own.
    OLVEX_EXPECT_FATAL_LINES(
        short_x.be_Product_Of(*m, y),
        (std::vector<std::string>{"GlobalVectorC::be_Product_Of, matrix and my size do not fit together.",
                                  "Multiplication not possible! Exit!"}));
}

}  // namespace
