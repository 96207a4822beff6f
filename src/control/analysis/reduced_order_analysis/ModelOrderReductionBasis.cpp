/*
 * Converts small dense results into global objects made through the inherited creator functions.
 * The matrix path first builds a full upper-triangle pattern, creates a zero-filled symmetric
 * matrix on it and then fills in the values; the vector path needs no pattern.
 */
#include "control/analysis/reduced_order_analysis/ModelOrderReductionBasis.h"

#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"

void ModelOrderReductionBasis::upper_Triangle_Pattern(int n, std::vector<int>& row_starts,
                                                      std::vector<int>& columns) {
    row_starts.assign(static_cast<size_t>(n) + 1, 0);
    columns.clear();
    columns.reserve(static_cast<size_t>(n) * static_cast<size_t>(n + 1) / 2);
    for (int i = 0; i < n; ++i) {
        // For n = 3 the row starts become 0, 3, 5, 6 and the columns 0 1 2, 1 2, 2.
        row_starts[static_cast<size_t>(i)] = static_cast<int>(columns.size());
        for (int j = i; j < n; ++j) columns.push_back(j);
    }
    row_starts[static_cast<size_t>(n)] = static_cast<int>(columns.size());
}

// The upper triangle by rows is the lower triangle by columns, the form the
// creator takes for a symmetric matrix.
GlobalSparseMatrixBasis* ModelOrderReductionBasis::convert_2_GlobalMatrix(DenseMatrix dense) {
    const int n = static_cast<int>(dense.size1());
    std::vector<int> starts, columns;
    upper_Triangle_Pattern(n, starts, columns);
    GlobalSparseMatrixBasis* matrix =
        create_Matrix_Sparse_Sym(n, columns.data(), starts.data(), static_cast<int>(columns.size()), 0.0);
    // Matrix positions count from 1 here, while the dense indices count from 0. The dense matrix
    // must be symmetric, since the pattern has one place for (i, j) and (j, i).
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            matrix->set_Value_At(i, j, dense(static_cast<size_t>(i - 1), static_cast<size_t>(j - 1)));
    return matrix;
}

GlobalVectorBasis* ModelOrderReductionBasis::convert_2_GlobalVector(DenseVector dense) {
    const int n = static_cast<int>(dense.size());
    GlobalVectorBasis* vector = create_Vector(n, 0.0);
    for (int i = 0; i < n; ++i) vector->set_Value_At(i, dense(static_cast<size_t>(i)));
    return vector;
}
