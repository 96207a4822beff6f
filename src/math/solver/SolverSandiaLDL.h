#ifndef OLVEX_MATH_SOLVERSANDIALDL_H
#define OLVEX_MATH_SOLVERSANDIALDL_H

#include "math/solver/SolverLinDirectBasis.h"

#include <cstdint>
#include <vector>

class GlobalSparseMatrixCscSym;

// Direct solver: sparse LDL^T factorization of the symmetric system matrix in
// compressed-sparse-column storage (GlobalSparseMatrixCscSym), by the LDL
// package. The matrix is factorized afresh in every solve; it and the
// right-hand side are left unchanged.
//
// Fill-reducing ordering: before factorizing, the equations are permuted by
// an approximate-minimum-degree ordering (AMD) of the matrix pattern, and the
// permuted upper triangle P*K*P^T is factorized without further permutation.
// Right-hand side and solution are permuted around the triangular solves, so
// callers see the original equation numbering throughout (also in the error
// message of a zero pivot). The ordering depends on the pattern only: it is
// computed once and reused for every later matrix with the same pattern
// (same size, same Ap and Ai).
class SolverSandiaLDL : public SolverLinDirectBasis {
public:
    // The input defaults: no reordering, Sloan weights 1 and 2.
    explicit SolverSandiaLDL(int id, std::string bandwith_algorithm = "NONE", double sloan_1 = 1.0,
                 double sloan_2 = 2.0);

    GlobalSparseMatrixBasis* create_GlobalSparseMatrix(std::vector<Domain*> domains,
                                                       std::vector<Contact*> contacts) override;
    GlobalSparseMatrixBasis* create_GlobalSparseMatrix(Domain* domain) override;

    std::string get_Name() override { return "LDL Direct Solver"; }

    // matrix: a GlobalSparseMatrixCscSym; rhs and solution: GlobalVectorC of
    // its size. A zero pivot ends the run with an error naming the column
    // (one-based, original equation numbering).
    void solve_EQ_System(GlobalVectorBasis* rhs, GlobalVectorBasis* solution,
                         GlobalMatrixBasis* matrix) override;
    void solve_EQ_System(std::vector<GlobalVectorBasis*> rhs, std::vector<GlobalVectorBasis*> solutions,
                         GlobalMatrixBasis* matrix) override;

    // Factorizes the n x n matrix (upper triangle in Ap/Ai/Ax) in the given
    // equation order, without any fill-reducing permutation, and overwrites b
    // with the solution; returns 0. Work arrays live for this call only.
    static int ldl_main(double* Ax, double* b, int* Ai, int* Ap, int n);

    // The fill-reducing ordering in use: entry k is the zero-based original
    // equation eliminated k-th. Empty before the first solve.
    const std::vector<int>& get_Ordering() const { return perm; }
    // How many orderings have been computed (one per new matrix pattern).
    int get_Nmb_Orderings_Computed() const { return nmb_Orderings; }

private:
    std::vector<int> perm;      // perm[k]: original equation of pivot k
    std::vector<int> perm_Inv;  // perm_Inv[i]: pivot position of original equation i
    // The pattern the ordering belongs to: size, entry count, and a 64-bit
    // fingerprint of Ap and Ai.
    int order_N = -1;
    int order_Nnz = -1;
    std::uint64_t order_Fingerprint = 0;
    int nmb_Orderings = 0;

    // Makes perm / perm_Inv the ordering of K's pattern, computing it only if
    // the pattern differs from the one of the ordering held. The permuted
    // matrix is built from K's actual pattern in every solve, so an ordering
    // taken for the wrong pattern could only cost fill, never accuracy.
    void update_Ordering(const GlobalSparseMatrixCscSym& K);
};

#endif
