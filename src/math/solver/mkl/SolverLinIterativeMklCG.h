#ifndef OLVEX_MATH_SOLVER_MKL_SOLVERLINITERATIVEMKLCG_H
#define OLVEX_MATH_SOLVER_MKL_SOLVERLINITERATIVEMKLCG_H

#include "math/solver/SolverLinIterativeBasis.h"

#include <string>
#include <vector>

// Conjugate-gradient solver for K*u = f, K symmetric positive definite with
// its upper triangle in compressed-sparse-row storage
// (GlobalSparseMatrixCsrSym). The iteration runs in the reverse-communication
// kernel of CgKernel.h: the solver answers its requests for products with K
// and, with Precond "JACOBI", for the Jacobi (diagonal) preconditioner.
//
// Stopping test: ||f - K*u_k||_2 <= relative tolerance * ||f||_2 (start
// vector 0), at most the maximum number of iterations. A solve that fails
// (iteration limit reached, breakdown, inconsistent settings) logs the error
// lines with the kernel's code and ends the run: a solution that did not
// converge is never handed on.
class SolverLinIterativeMklCG : public SolverLinIterativeBasis {
public:
    // precond: "NONE" or "JACOBI"; any other value is logged as an error and
    // the solver works without preconditioner.
    SolverLinIterativeMklCG(int id, int max_num_iter, double rel_tolerance, std::string precond,
                            std::string bandwith_algorithm, double sloan_1, double sloan_2);

    // A GlobalSparseMatrixCsrSym over the elements; the caller owns it.
    GlobalSparseMatrixBasis* create_GlobalSparseMatrix(std::vector<Domain*> domains,
                                                       std::vector<Contact*> contacts) override;
    GlobalSparseMatrixBasis* create_GlobalSparseMatrix(Domain* domain) override;

    // matrix: GlobalSparseMatrixCsrSym; rhs and solution: GlobalVectorC of the
    // matrix's size. rhs and matrix are left unchanged.
    void solve_EQ_System(GlobalVectorBasis* rhs, GlobalVectorBasis* solution,
                         GlobalMatrixBasis* matrix) override;
    void solve_EQ_System(std::vector<GlobalVectorBasis*> rhs,
                         std::vector<GlobalVectorBasis*> solutions,
                         GlobalMatrixBasis* matrix) override;

    std::string get_Name() override { return "MKL CG Iterative Solver"; }

    // Iterations of the last successful solve.
    int get_Last_Iterations() const { return last_Iterations; }

private:
    int last_Iterations = 0;
};

#endif
