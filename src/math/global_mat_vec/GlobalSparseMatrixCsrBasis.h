#ifndef OLVEX_MATH_GLOBALSPARSEMATRIXCSRBASIS_H
#define OLVEX_MATH_GLOBALSPARSEMATRIXCSRBASIS_H

#include "math/global_mat_vec/GlobalMatrixBasis.h"

#include <vector>

// Compressed-sparse-row storage, one-based (the three-array form the sparse
// kernels take):
//   I_A (nRows + 1): I_A[0] = 1; the one-based row r holds the one-based
//                    positions I_A[r-1] .. I_A[r]-1 of J_A and A;
//                    I_A[nRows] = nnz + 1;
//   J_A (nnz):       one-based column of each stored entry, ascending and
//                    without repeats within a row;
//   A (nnz):         the values, parallel to J_A.
// This class holds the arrays and the operations that do not depend on
// symmetry; the pattern itself is built by the derived class.
class GlobalSparseMatrixCsrBasis : public GlobalSparseMatrixBasis {
public:
    GlobalSparseMatrixCsrBasis() = default;
    ~GlobalSparseMatrixCsrBasis() override;

    // A[k] := value for every stored entry.
    void set_All_Values(double value) override;
    // A[k] *= factor for every stored entry.
    void scale_With(double factor) override;
    // this += factor * other. other must be compressed-sparse-row storage of
    // the same size whose pattern lies inside this matrix's pattern; else the
    // run ends.
    void add(double factor, GlobalMatrixBasis* other) override;

    const int* get_I_A() const { return I_A; }
    const int* get_J_A() const { return J_A; }
    const double* get_A() const { return A; }
    double* get_A() { return A; }

    // Dry-run buffer sizes (for inspection).
    int get_Row_Capacity() const { return row_Capacity; }

protected:
    int* I_A = nullptr;
    int* J_A = nullptr;
    double* A = nullptr;
    // Dry-run buffers, per row (index row-1): the columns registered so far
    // (repeats may already be merged), the number of registrations (repeats
    // counted) and the nominal length of the row's list, which starts at
    // row_Length and grows by row_Length_Growth when the registrations fill it.
    std::vector<std::vector<int>> row_Cols;
    std::vector<int> row_Fill;
    std::vector<int> row_List_Length;
    int row_Capacity = 200;
    double row_Capacity_Growth = 1.25;
    int row_Length = 200;
    double row_Length_Growth = 1.25;
};

#endif
