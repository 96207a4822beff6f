#include "math/global_mat_vec/GlobalVectorC.h"

#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/global_mat_vec/GlobalSparseMatrixCsrSym.h"
#include "math/global_mat_vec/GlobalSparseMatrixSkylineSym.h"

#include "output/LogSinks.h"

#include <algorithm>
#include <cmath>

namespace {

// The matrix must take x (its columns) and give this vector (its rows).
void check_Product_Sizes(int n_rows, int n_cols, const GlobalVectorBasis& x, int size) {
    if (n_cols != x.get_Size()) {
        OLVEX_FAIL_LINES("GlobalVectorC::be_Product_Of, matrix and vector size do not fit together.",
                         "Multiplication not possible! Exit!");
    }
    if (n_rows != size) {
        OLVEX_FAIL_LINES("GlobalVectorC::be_Product_Of, matrix and my size do not fit together.",
                         "Multiplication not possible! Exit!");
    }
}

// y := A*x for the symmetric compressed-sparse-row matrix (upper triangle,
// one-based arrays). Row by row: each stored entry (k, c) adds A(k,c)*x_c to
// y_k and, off the diagonal, A(k,c)*x_k to y_c. So every y_k first receives
// the transposed contributions of the earlier rows, in row order, and then
// those of its own row in storage order; the work is linear in the stored
// entries.
void product_Csr_Sym(const GlobalSparseMatrixCsrSym& A, GlobalVectorBasis& x, double* y, int size) {
    check_Product_Sizes(A.get_NRows(), A.get_NCols(), x, size);
    std::fill(y, y + size, 0.0);
    const int* I_A = A.get_I_A();
    const int* J_A = A.get_J_A();
    const double* a = A.get_A();
    for (int k = 0; k < size; ++k) {
        const double xk = x.get_Value_At(k);
        for (int p = I_A[k] - 1; p < I_A[k + 1] - 1; ++p) {
            const int c = J_A[p] - 1;
            y[k] += a[p] * x.get_Value_At(c);
            if (c != k) y[c] += a[p] * xk;
        }
    }
}

// y := A*x for the symmetric skyline matrix (upper triangle by columns,
// one-based arrays Adr / Mtrx, entry (i, k) at Mtrx[Adr[k] + k - i]). Column by
// column: y_k takes the column's entries times x (top row first, diagonal
// last), then every entry above the diagonal acts once more as A(k, i).
void product_Skyline_Sym(const GlobalSparseMatrixSkylineSym& A, GlobalVectorBasis& x, double* y,
                         int size) {
    check_Product_Sizes(A.get_NRows(), A.get_NCols(), x, size);
    std::fill(y, y + size, 0.0);
    const int* Adr = A.get_Adr();
    const double* Mtrx = A.get_Mtrx();
    const int n = A.get_NCols();
    for (int k = 1; k <= n; ++k) {
        const int top = k - (Adr[k + 1] - Adr[k]) + 1;
        const int base = Adr[k] + k;  // A(i, k) = Mtrx[base - i]
        double sum = 0.0;
        for (int i = top; i <= k; ++i) sum += Mtrx[base - i] * x.at(i);
        y[k - 1] += sum;
        const double xk = x.at(k);
        for (int i = top; i <= k - 1; ++i) y[i - 1] += Mtrx[base - i] * xk;
    }
}

// y := A*x for the symmetric compressed-sparse-column matrix (upper triangle,
// zero-based arrays Ap / Ai / Ax). Column by column: each stored entry (r, j)
// adds A(r,j)*x_j to y_r and, off the diagonal, A(r,j)*x_r to y_j; the work is
// linear in the stored entries.
void product_Csc_Sym(const GlobalSparseMatrixCscSym& A, GlobalVectorBasis& x, double* y, int size) {
    check_Product_Sizes(A.get_NRows(), A.get_NCols(), x, size);
    std::fill(y, y + size, 0.0);
    const int* Ap = A.get_Ap();
    const int* Ai = A.get_Ai();
    const double* Ax = A.get_Ax();
    const int n = A.get_NCols();
    for (int j = 0; j < n; ++j) {
        const double xj = x.get_Value_At(j);
        double sum = 0.0;
        for (int p = Ap[j]; p < Ap[j + 1]; ++p) {
            const int r = Ai[p];
            if (r > j) continue;  // not part of the upper triangle
            y[r] += Ax[p] * xj;
            if (r != j) sum += Ax[p] * x.get_Value_At(r);
        }
        y[j] += sum;
    }
}

}  // namespace

// A negative size (a count that went wrong) gives an empty vector rather
// than an array that every loop would run past.
GlobalVectorC::GlobalVectorC(int n) : GlobalVectorBasis(n > 0 ? n : 0), values(new double[n > 0 ? n : 0]) {
    std::fill(values, values + size, 0.0);
}

GlobalVectorC::~GlobalVectorC() { delete[] values; }

GlobalVectorBasis* GlobalVectorC::give_Copy(bool copy_values) {
    GlobalVectorC* copy = new GlobalVectorC(size);
    if (copy_values) std::copy(values, values + size, copy->values);
    return copy;
}

void GlobalVectorC::set_All_Values(double value) { std::fill(values, values + size, value); }

void GlobalVectorC::scale_With(double factor) {
    for (int i = 0; i < size; ++i) values[i] *= factor;
}

void GlobalVectorC::be_Product_Of(GlobalMatrixBasis& A, GlobalVectorBasis& x) {
    if (&x == this) {
        OLVEX_FAIL_LINES("GlobalVectorC::be_Product_Of, operation with myself detected.",
                         "This operation does not work. Exit!");
    }
    // The symmetric skyline, compressed-sparse-row and compressed-sparse-column
    // products; every other storage is refused.
    if (auto* skyline = dynamic_cast<GlobalSparseMatrixSkylineSym*>(&A)) {
        // A skyline matrix that has factorized itself in place holds its
        // factors, not its entries: a product would be garbage.
        if (skyline->get_Is_Factorized()) {
            OLVEX_FAIL_LINES(
                olvex_log::heading("GlobalVectorC::be_Product_Of"),
                "The skyline matrix has been factorized in place; it holds no matrix to multiply with. Exit!");
        }
        product_Skyline_Sym(*skyline, x, values, size);
        return;
    }
    if (auto* csc = dynamic_cast<GlobalSparseMatrixCscSym*>(&A)) {
        product_Csc_Sym(*csc, x, values, size);
        return;
    }
    if (auto* csr = dynamic_cast<GlobalSparseMatrixCsrSym*>(&A)) {
        product_Csr_Sym(*csr, x, values, size);
        return;
    }
    OLVEX_FAIL_LINES(olvex_log::heading("GlobalVectorC::be_Product_Of"), "Unknown matrix type!");
}

namespace {

// The other vector of a dot product or an addition: a GlobalVectorC of the
// given size, or the run ends with the operation's heading and reason.
const GlobalVectorC& same_Kind_And_Size(GlobalVectorBasis* other, int size, const char* heading,
                                        const char* what) {
    const GlobalVectorC* o = dynamic_cast<const GlobalVectorC*>(other);
    if (!o) {
        OLVEX_FAIL_LINES(heading, olvex_log::format("The second vector for the %s is not of the same type.", what));
    }
    if (o->get_Size() != size) {
        OLVEX_FAIL_LINES(heading, olvex_log::format("The vectors for the %s do not have the same size.", what));
    }
    return *o;
}

}  // namespace

double GlobalVectorC::dot_Product_With(GlobalVectorBasis* other) {
    const double* o =
        same_Kind_And_Size(other, size, "Error in GlobalVectorC::dot_Product_With:", "dot product").get_Values();
    double sum = 0.0;
    for (int i = 0; i < size; ++i) sum += values[i] * o[i];
    return sum;
}

void GlobalVectorC::add(double factor, GlobalVectorBasis* other) {
    const double* o = same_Kind_And_Size(other, size, "Error in GlobalVectorC::add:", "addition").get_Values();
    for (int i = 0; i < size; ++i) values[i] += factor * o[i];
}

double GlobalVectorC::comp_Sum() {
    double sum = 0.0;
    for (int i = 0; i < size; ++i) sum += values[i];
    return sum;
}

double GlobalVectorC::comp_Norm_2() {
    double sum = 0.0;
    for (int i = 0; i < size; ++i) sum += values[i] * values[i];
    return std::sqrt(sum);
}

double GlobalVectorC::comp_Norm_Max() {
    double m = 0.0;
    for (int i = 0; i < size; ++i) m = std::max(m, std::fabs(values[i]));
    return m;
}
