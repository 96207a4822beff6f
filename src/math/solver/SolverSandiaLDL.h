#ifndef OLVEX_MATH_SOLVERSANDIALDL_H
#define OLVEX_MATH_SOLVERSANDIALDL_H

#include "math/solver/SolverLinDirectBasis.h"

// Direct solver: sparse LDL^T factorization of the symmetric system matrix in
// compressed-sparse-column storage (GlobalSparseMatrixCscSym), by the LDL
// package, without fill-reducing permutation. The matrix is factorized afresh
// in every solve; it and the right-hand side are left unchanged.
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
    // its size. A zero pivot ends the run with an error naming the column.
    void solve_EQ_System(GlobalVectorBasis* rhs, GlobalVectorBasis* solution,
                         GlobalMatrixBasis* matrix) override;
    void solve_EQ_System(std::vector<GlobalVectorBasis*> rhs, std::vector<GlobalVectorBasis*> solutions,
                         GlobalMatrixBasis* matrix) override;

    // Factorizes the n x n matrix (upper triangle in Ap/Ai/Ax) and overwrites b
    // with the solution; returns 0. Work arrays live for this call only.
    static int ldl_main(double* Ax, double* b, int* Ai, int* Ap, int n);
};

#endif
