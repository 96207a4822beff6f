#include "math/global_mat_vec/CscForm.h"

#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/global_mat_vec/GlobalSparseMatrixCsrSym.h"
#include "math/global_mat_vec/GlobalSparseMatrixSkylineSym.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// A compressed-column matrix (upper triangle) of n x n from its columns:
// cols[j] holds the (row, value) pairs of column j, rows ascending.
std::unique_ptr<GlobalSparseMatrixCscSym> csc_From_Columns(int n, const std::vector<int>& counts,
                                                           const std::function<void(int*, double*)>& fill) {
    int* Ap = new int[static_cast<std::size_t>(n) + 1];
    Ap[0] = 0;
    for (int j = 0; j < n; ++j) Ap[j + 1] = Ap[j] + counts[static_cast<std::size_t>(j)];
    const std::size_t nnz = static_cast<std::size_t>(Ap[n]);
    int* Ai = new int[std::max<std::size_t>(nnz, 1)];
    double* Ax = new double[std::max<std::size_t>(nnz, 1)];
    fill(Ai, Ax);
    return std::make_unique<GlobalSparseMatrixCscSym>(n, n, Ap[n], Ai, Ap, Ax);
}

// The skyline matrix in compressed columns: the diagonal and the non-zero
// entries of its profile (the zeros a profile holds between the entries
// are no part of the matrix).
std::unique_ptr<GlobalSparseMatrixCscSym> csc_Copy_Of(const GlobalSparseMatrixSkylineSym& A) {
    const int n = A.get_NCols();
    const int* Adr = A.get_Adr();
    const double* Mtrx = A.get_Mtrx();
    auto keep = [&](int i, int k) { return i == k || Mtrx[Adr[k] + k - i] != 0.0; };
    std::vector<int> counts(static_cast<std::size_t>(n), 0);
    for (int k = 1; k <= n; ++k)
        for (int i = k - A.get_Column_Height(k) + 1; i <= k; ++i)
            if (keep(i, k)) ++counts[static_cast<std::size_t>(k - 1)];
    return csc_From_Columns(n, counts, [&](int* Ai, double* Ax) {
        std::size_t p = 0;
        for (int k = 1; k <= n; ++k)
            for (int i = k - A.get_Column_Height(k) + 1; i <= k; ++i)
                if (keep(i, k)) {
                    Ai[p] = i - 1;
                    Ax[p++] = Mtrx[Adr[k] + k - i];
                }
    });
}

// The compressed-row matrix (upper triangle by rows, one-based) in
// compressed columns: the transpose of its arrays.
std::unique_ptr<GlobalSparseMatrixCscSym> csc_Copy_Of(const GlobalSparseMatrixCsrSym& A) {
    const int n = A.get_NCols();
    const int* I_A = A.get_I_A();
    const int* J_A = A.get_J_A();
    const double* a = A.get_A();
    std::vector<int> counts(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        for (int p = I_A[i] - 1; p < I_A[i + 1] - 1; ++p) ++counts[static_cast<std::size_t>(J_A[p] - 1)];
    return csc_From_Columns(n, counts, [&](int* Ai, double* Ax) {
        std::vector<int> next(static_cast<std::size_t>(n) + 1, 0);
        for (int j = 0; j < n; ++j) next[static_cast<std::size_t>(j) + 1] = next[j] + counts[j];
        for (int i = 0; i < n; ++i)  // rows ascending: ascending rows in every column
            for (int p = I_A[i] - 1; p < I_A[i + 1] - 1; ++p) {
                const int q = next[static_cast<std::size_t>(J_A[p] - 1)]++;
                Ai[q] = i;
                Ax[q] = a[p];
            }
    });
}

}  // namespace

const GlobalSparseMatrixCscSym* as_Csc(GlobalMatrixBasis* A, std::unique_ptr<GlobalSparseMatrixCscSym>& held) {
    if (auto* csc = dynamic_cast<GlobalSparseMatrixCscSym*>(A)) return csc->is_Pattern_Open() ? nullptr : csc;
    if (auto* skyline = dynamic_cast<GlobalSparseMatrixSkylineSym*>(A)) {
        if (skyline->is_Pattern_Open() || skyline->get_Is_Factorized()) return nullptr;
        held = csc_Copy_Of(*skyline);
        return held.get();
    }
    if (auto* csr = dynamic_cast<GlobalSparseMatrixCsrSym*>(A)) {
        if (csr->is_Pattern_Open()) return nullptr;
        held = csc_Copy_Of(*csr);
        return held.get();
    }
    return nullptr;
}

double diagonal_Entry(const GlobalSparseMatrixCscSym& A, int j) {
    const int* Ap = A.get_Ap();
    const int* Ai = A.get_Ai();
    for (int p = Ap[j]; p < Ap[j + 1]; ++p)
        if (Ai[p] == j) return A.get_Ax()[p];
    return 0.0;
}
