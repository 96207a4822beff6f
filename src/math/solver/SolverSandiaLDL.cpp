#include "math/solver/SolverSandiaLDL.h"

#include "Timing.h"
#include "control/Domain.h"
#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "output/LogSinks.h"

extern "C" {
#include <ldl.h>
}
#include <amd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

template <typename T>
T* ldl_alloc(std::size_t count) {
    T* p = new (std::nothrow) T[count];
    if (p == nullptr) {
        std::printf("ldl_main: out of memory\n");
        std::fflush(stdout);
        std::exit(1);
    }
    return p;
}

}  // namespace

SolverSandiaLDL::SolverSandiaLDL(int id, std::string bandwith_algorithm, double sloan_1_,
                                 double sloan_2_)
    : SolverLinDirectBasis(id, std::move(bandwith_algorithm), sloan_1_, sloan_2_) {}

GlobalSparseMatrixBasis* SolverSandiaLDL::create_GlobalSparseMatrix(Domain* domain) {
    return new GlobalSparseMatrixCscSym(domain->get_Elements());
}

GlobalSparseMatrixBasis* SolverSandiaLDL::create_GlobalSparseMatrix(std::vector<Domain*> domains,
                                                                    std::vector<Contact*> contacts) {
    return new GlobalSparseMatrixCscSym(std::move(domains), std::move(contacts));
}

namespace {

// Arrays of one solve, freed at the end of their scope.
template <typename T>
using WorkArray = std::unique_ptr<T[]>;

template <typename T>
WorkArray<T> work_Array(std::size_t count) {
    return WorkArray<T>(ldl_alloc<T>(count));
}

// Factorizes the n x n matrix (upper triangle in Ap/Ai/Ax) in its own
// order, without permutation, and on success overwrites b with the solution.
// Returns -1 on success, else the zero-based column of the first zero or
// non-finite pivot (b is then left unchanged) with its value in pivot.
int factorize_And_Solve(int n, int* Ap, int* Ai, double* Ax, double* b, double& pivot) {
    const std::size_t n1 = static_cast<std::size_t>(n > 1 ? n : 1);
    WorkArray<int> Flag = work_Array<int>(n1);
    WorkArray<double> Y = work_Array<double>(n1);
    WorkArray<int> Pattern = work_Array<int>(n1);
    WorkArray<int> Lnz = work_Array<int>(n1);
    WorkArray<int> Lp = work_Array<int>(static_cast<std::size_t>(n) + 1);
    WorkArray<int> Parent = work_Array<int>(n1);
    WorkArray<double> D = work_Array<double>(n1);

    ldl_symbolic(n, Ap, Ai, Lp.get(), Parent.get(), Lnz.get(), Flag.get(), nullptr, nullptr);
    const std::size_t lnz = static_cast<std::size_t>(Lp[n] > 1 ? Lp[n] : 1);
    WorkArray<int> Li = work_Array<int>(lnz);
    WorkArray<double> Lx = work_Array<double>(lnz);

    const int d = ldl_numeric(n, Ap, Ai, Ax, Lp.get(), Parent.get(), Lnz.get(), Li.get(), Lx.get(),
                              D.get(), Y.get(), Pattern.get(), Flag.get(), nullptr, nullptr);
    int bad_column = -1;
    if (d != n) {
        bad_column = d;
    } else {
        for (int k = 0; k < n; ++k) {
            if (!std::isfinite(D[k])) {
                bad_column = k;
                break;
            }
        }
    }
    if (bad_column < 0) {
        ldl_lsolve(n, b, Lp.get(), Li.get(), Lx.get());
        ldl_dsolve(n, b, D.get());
        ldl_ltsolve(n, b, Lp.get(), Li.get(), Lx.get());
        pivot = 0.0;
    } else {
        pivot = D[bad_column];
    }
    return bad_column;
}

// column: one-based, in the caller's equation numbering.
[[noreturn]] void report_Zero_Pivot(double pivot, int column) {
    rError("Error in SolverSandiaLDL::ldl_main:");
    rError("zero or non-finite pivot %g in column %d: the matrix is singular, no solution.", pivot,
           column);
    olvex_Fatal_Exit();
}

// FNV-1a over the 32-bit words of the pattern arrays.
std::uint64_t pattern_Fingerprint(const int* Ap, const int* Ai, int n, int nnz) {
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&h](int v) {
        h ^= static_cast<std::uint32_t>(v);
        h *= 1099511628211ull;
    };
    for (int j = 0; j <= n; ++j) mix(Ap[j]);
    for (int p = 0; p < nnz; ++p) mix(Ai[p]);
    return h;
}

// The permuted matrix C = P*K*P^T in the same upper-triangle compressed-column
// form: entry (i, j) of K (i <= j) goes to (pinv[i], pinv[j]), swapped into
// the upper triangle. Rows within each column come out ascending: the entries
// are first bucketed by row, then scattered to their columns row after row.
// Entries of K below the diagonal are not part of its upper triangle and are
// skipped, as the unpermuted factorization ignores them. Linear in n + nnz.
struct PermutedUpper {
    WorkArray<int> Cp, Ci;
    WorkArray<double> Cx;
};

PermutedUpper permute_Upper(int n, const int* Ap, const int* Ai, const double* Ax, const int* pinv) {
    const std::size_t n_size = static_cast<std::size_t>(n);
    WorkArray<int> row_Start = work_Array<int>(n_size + 1);
    PermutedUpper C;
    C.Cp = work_Array<int>(n_size + 1);
    std::fill(row_Start.get(), row_Start.get() + n + 1, 0);
    std::fill(C.Cp.get(), C.Cp.get() + n + 1, 0);
    for (int j = 0; j < n; ++j) {
        const int pj = pinv[j];
        for (int p = Ap[j]; p < Ap[j + 1]; ++p) {
            const int i = Ai[p];
            if (i > j) continue;
            const int pi = pinv[i];
            ++row_Start[std::min(pi, pj) + 1];
            ++C.Cp[std::max(pi, pj) + 1];
        }
    }
    for (int k = 0; k < n; ++k) {
        row_Start[k + 1] += row_Start[k];
        C.Cp[k + 1] += C.Cp[k];
    }
    const std::size_t m = static_cast<std::size_t>(C.Cp[n]);
    const std::size_t m1 = m > 0 ? m : 1;

    // By rows: the column and value of each entry.
    WorkArray<int> next = work_Array<int>(n_size > 0 ? n_size : 1);
    std::copy(row_Start.get(), row_Start.get() + n, next.get());
    WorkArray<int> T_col = work_Array<int>(m1);
    WorkArray<double> T_val = work_Array<double>(m1);
    for (int j = 0; j < n; ++j) {
        const int pj = pinv[j];
        for (int p = Ap[j]; p < Ap[j + 1]; ++p) {
            const int i = Ai[p];
            if (i > j) continue;
            const int pi = pinv[i];
            const int q = next[std::min(pi, pj)]++;
            T_col[q] = std::max(pi, pj);
            T_val[q] = Ax[p];
        }
    }

    // By columns, rows ascending.
    C.Ci = work_Array<int>(m1);
    C.Cx = work_Array<double>(m1);
    std::copy(C.Cp.get(), C.Cp.get() + n, next.get());
    for (int r = 0; r < n; ++r) {
        for (int q = row_Start[r]; q < row_Start[r + 1]; ++q) {
            const int dst = next[T_col[q]]++;
            C.Ci[dst] = r;
            C.Cx[dst] = T_val[q];
        }
    }
    return C;
}

}  // namespace

int SolverSandiaLDL::ldl_main(double* Ax, double* b, int* Ai, int* Ap, int n) {
    double pivot = 0.0;
    const int bad_column = factorize_And_Solve(n, Ap, Ai, Ax, b, pivot);
    if (bad_column >= 0) report_Zero_Pivot(pivot, bad_column + 1);
    return 0;
}

void SolverSandiaLDL::update_Ordering(const GlobalSparseMatrixCscSym& K) {
    const int n = K.get_NRows();
    const int* Ap = K.get_Ap();
    const int* Ai = K.get_Ai();
    const int nnz = Ap[n];
    const std::uint64_t fingerprint = pattern_Fingerprint(Ap, Ai, n, nnz);
    if (n == order_N && nnz == order_Nnz && fingerprint == order_Fingerprint) return;

    perm.assign(static_cast<std::size_t>(n), 0);
    const int status = amd_order(n, Ap, Ai, perm.data(), nullptr, nullptr);
    if (status == AMD_OUT_OF_MEMORY) {
        std::printf("ldl_main: out of memory\n");
        std::fflush(stdout);
        std::exit(1);
    }
    if (status != AMD_OK && status != AMD_OK_BUT_JUMBLED) {
        perm.clear();
        order_N = -1;
        rError("Error in SolverSandiaLDL::solve_EQ_System:");
        rError("The matrix pattern is not valid for the fill-reducing ordering (AMD status %d).",
               status);
        olvex_Fatal_Exit();
    }
    perm_Inv.assign(static_cast<std::size_t>(n), 0);
    for (int k = 0; k < n; ++k) perm_Inv[perm[k]] = k;
    order_N = n;
    order_Nnz = nnz;
    order_Fingerprint = fingerprint;
    ++nmb_Orderings;
}

void SolverSandiaLDL::solve_EQ_System(GlobalVectorBasis* rhs, GlobalVectorBasis* solution,
                                      GlobalMatrixBasis* matrix) {
    auto* K = dynamic_cast<GlobalSparseMatrixCscSym*>(matrix);
    if (K == nullptr || K->is_Pattern_Open()) {
        rError("Error in SolverSandiaLDL::solve_EQ_System:");
        rError("Unknown or not fitting matrix type!");
        olvex_Fatal_Exit();
    }
    auto* f = dynamic_cast<GlobalVectorC*>(rhs);
    auto* u = dynamic_cast<GlobalVectorC*>(solution);
    if (f == nullptr || u == nullptr) {
        rError("Error in SolverSandiaLDL::solve_EQ_System:");
        rError("Unknown or not fitting vector type!");
        olvex_Fatal_Exit();
    }
    const int n = K->get_NRows();
    if (K->get_NCols() != n || f->get_Size() != n || u->get_Size() != n) {
        rError("Error in SolverSandiaLDL::solve_EQ_System:");
        rError("Sizes of matrices and vectors do not match!");
        olvex_Fatal_Exit();
    }

    rInfo("Solver LDL: starting solution of equation system.");
    const double start = get_clock_seconds();

    if (n > 0) {
        update_Ordering(*K);
        const int* P = perm.data();
        double pivot = 0.0;
        int bad_column = -1;
        {
            PermutedUpper C = permute_Upper(n, K->get_Ap(), K->get_Ai(), K->get_Ax(), perm_Inv.data());
            // Right-hand side in pivot order; after the solve the solution.
            WorkArray<double> b = work_Array<double>(static_cast<std::size_t>(n));
            const double* f_values = f->get_Values();
            for (int k = 0; k < n; ++k) b[k] = f_values[P[k]];
            bad_column = factorize_And_Solve(n, C.Cp.get(), C.Ci.get(), C.Cx.get(), b.get(), pivot);
            if (bad_column < 0) {
                double* u_values = u->get_Values();
                for (int k = 0; k < n; ++k) u_values[P[k]] = b[k];
            }
        }
        if (bad_column >= 0) report_Zero_Pivot(pivot, P[bad_column] + 1);
    }

    rInfo("Solver LDL: The system has been solved in %f seconds.", get_elapsed_seconds(start));
    rInfo(" ");
}

void SolverSandiaLDL::solve_EQ_System(std::vector<GlobalVectorBasis*> rhs,
                                      std::vector<GlobalVectorBasis*> solutions,
                                      GlobalMatrixBasis* matrix) {
    if (rhs.size() != solutions.size()) {
        rError("Error in SolverSandiaLDL::solve_EQ_System:");
        rError("Number of right hand sides and solution vectors does not match!");
        olvex_Fatal_Exit();
    }
    for (std::size_t i = 0; i < rhs.size(); ++i) solve_EQ_System(rhs[i], solutions[i], matrix);
}
