#ifndef OLVEX_MATH_SOLVER_SHIFTEDINERTIA_H
#define OLVEX_MATH_SOLVER_SHIFTEDINERTIA_H

#include <vector>

class GlobalSparseMatrixCscSym;

// The inertia of a shifted matrix K + a M: the number of its negative
// eigenvalues, read from the negative pivots of its LDL' factor. The factor
// is MUMPS's multifrontal LDL' for symmetric indefinite matrices (BLAS-3,
// with pivoting), which takes any sign pattern at the cost of a Cholesky
// factor, where CHOLMOD's supernodal LL' stops at the first negative pivot.
//
// - The sum is built over the union of K's and M's patterns (upper
//   triangles in compressed columns) for each count and freed with it.
// - The elimination order is the one given (that of K's own factor), so the
//   count computes no ordering of its own; the shifts of one count share
//   one analysis.
// - A count keeps no factor: MUMPS discards the factors as it makes them
//   (only the inertia is read), and its memory is freed before the count
//   returns. Where a count finds eigenvalues missing, factorize_Held makes
//   the factor of one shifted matrix again and holds it for solves.
// - MUMPS's main workspace is a block allocated here on huge pages, sized
//   from its analysis.
// - MUMPS (with the BLAS) is loaded at the first count.
class ShiftedInertia {
public:
    ShiftedInertia();
    ~ShiftedInertia();
    ShiftedInertia(const ShiftedInertia&) = delete;
    ShiftedInertia& operator=(const ShiftedInertia&) = delete;

    // The number of negative eigenvalues of K + a M for each a of shifts
    // (K and M of the same size, upper triangles in compressed columns), or
    // -1 when the factor meets a pivot that is numerically zero (K + a M
    // singular or nearly so); from the first such shift on, the counts are
    // -1. The shifts share one analysis of the pattern. order: entry k is the zero-based equation
    // eliminated k-th (empty: the library's own ordering).
    std::vector<int> negative_Eigenvalues(const GlobalSparseMatrixCscSym& K, const std::vector<double>& shifts,
                                          const GlobalSparseMatrixCscSym& M, const std::vector<int>& order);
    // Wall-clock seconds of the last call (analysis and factorizations).
    double get_Seconds() const { return seconds; }

    // The factor of K + a M (in the given order, as above), held for
    // solve_Held until release_Held or the next factorize_Held. Returns the
    // number of its negative eigenvalues, or -1 (nothing held) when it meets
    // a pivot that is numerically zero.
    int factorize_Held(const GlobalSparseMatrixCscSym& K, double a, const GlobalSparseMatrixCscSym& M,
                       const std::vector<int>& order);
    // B := (K + a M)^-1 B for nrhs columns of n entries, column after column.
    void solve_Held(std::vector<double>& B, int n, int nrhs);
    void release_Held();

    // MUMPS's main workspace for a factorization: its analysis' estimate and
    // this many percent more (20, MUMPS's own margin for such matrices); a
    // factorization that finds it too small is made again with a larger one.
    void set_Workspace_Percent(int percent) { workspace_Percent = percent; }
    // The percent the last factorization was made with (raised where the
    // workspace proved too small).
    int get_Workspace_Percent() const { return used_Percent; }

private:
    // rows, cols, values := K + a M over the union of the patterns (1-based
    // coordinates of the upper triangle).
    void build_Sum(const GlobalSparseMatrixCscSym& K, double a, const GlobalSparseMatrixCscSym& M);
    void release();

    struct Held;  // a MUMPS instance that holds its factor, with its matrix
    Held* held = nullptr;
    std::vector<int> rows, cols;
    std::vector<double> values;
    double seconds = 0.0;
    int workspace_Percent = 20;
    int used_Percent = 20;
};

#endif
