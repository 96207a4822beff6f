/*
 * Solves K*u = f by conjugate gradients, with the iteration kept in the olvex_cg kernel and the
 * matrix work done here. The kernel is driven in a fixed order: dcg_init, then the settings in
 * ipar and dpar, then dcg_check, then repeated calls of dcg, whose request value tells what it
 * needs next. Products and preconditioned residuals are exchanged through the blocks of tmp. The
 * iterate lives in a local vector and reaches the caller's solution only after dcg has reported
 * success. Each exit after dcg_init frees the kernel's buffers first.
 */
#include "math/solver/mkl/SolverLinIterativeMklCG.h"

#include "Timing.h"
#include "control/Domain.h"
#include "math/global_mat_vec/GlobalSparseMatrixCsrSym.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "math/solver/mkl/CgKernel.h"
#include "output/LogSinks.h"

#include <utility>

SolverLinIterativeMklCG::SolverLinIterativeMklCG(int id, int max_num_iter, double rel_tolerance,
                                                 std::string precond,
                                                 std::string bandwith_algorithm, double sloan_1_,
                                                 double sloan_2_)
    : SolverLinIterativeBasis(id, max_num_iter, rel_tolerance, std::move(precond),
                              std::move(bandwith_algorithm), sloan_1_, sloan_2_) {
    // The test reads the member Precond, because the parameter precond has already been moved
    // from. An unknown name is only logged: the solve compares with "JACOBI" alone, so such a name
    // takes the same path as "NONE".
    if (Precond != "NONE" && Precond != "JACOBI") {
        rError("Error in SolverLinIterativeMklCG::SolverLinIterativeMklCG:");
        rError("The data member Precond has the unknown value '%s'; no preconditioner is used.",
               Precond.c_str());
    }
}

GlobalSparseMatrixBasis* SolverLinIterativeMklCG::create_GlobalSparseMatrix(
    std::vector<Domain*> domains, std::vector<Contact*> contacts) {
    return new GlobalSparseMatrixCsrSym(std::move(domains), std::move(contacts));
}

GlobalSparseMatrixBasis* SolverLinIterativeMklCG::create_GlobalSparseMatrix(Domain* domain) {
    return new GlobalSparseMatrixCsrSym(domain->get_Elements());
}

namespace {

const char* const kHeading = "Error in SolverLinIterativeMklCG::solve_EQ_System:";

// What a failure code of the kernel means, for the user.
const char* explain(int code) {
    // Codes from dcg_init, dcg_check, dcg and csr_Extract_Diagonal all end up here. A new code
    // needs its own case, otherwise the user is told that the settings are inconsistent.
    switch (code) {
        case -1: return "The iteration limit was reached before the relative tolerance was met.";
        case -2: return "Breakdown of the iteration: the matrix is not positive definite.";
        case -3: return "Breakdown of the iteration: the preconditioner is not positive definite.";
        case -4: return "Jacobi preconditioner: the matrix has a zero or missing diagonal entry.";
        default: return "Inconsistent solver settings (maximum number of iterations, tolerance).";
    }
}

// The lines of a failure the kernel reported: no solution exists to hand on,
// so the run ends (the solution vector keeps its previous values until then).
olvex_log::Lines kernel_Failure_Lines(int code) {
    return {kHeading, "SolverLinIterativeMklCG::solve_EQ_System:",
            olvex_log::format("Solver MKL CG failed and returned MKL error code %d.", code),
            "Look in MKL solver documentation for further help.", explain(code)};
}

}  // namespace

void SolverLinIterativeMklCG::solve_EQ_System(GlobalVectorBasis* rhs, GlobalVectorBasis* solution,
                                              GlobalMatrixBasis* matrix) {
    rInfo("Solver MKL CG: starting solution of equation system.");
    const double start = get_clock_seconds();

    // A null matrix gives a null cast result too, so it ends in the same failure as a matrix of
    // another type; the vectors below behave alike.
    auto* K = dynamic_cast<GlobalSparseMatrixCsrSym*>(matrix);
    if (K == nullptr)
        OLVEX_FAIL_LINES(kHeading, "Downcasting of system matrix to type GlobalSparseMatrixCsrSym failed.");
    auto* f = dynamic_cast<GlobalVectorC*>(rhs);
    auto* u = dynamic_cast<GlobalVectorC*>(solution);
    if (f == nullptr || u == nullptr) OLVEX_FAIL_LINES(kHeading, "Unknown or not fitting vector type!");
    const int n = K->get_NRows();
    // The kernel and the final copy work on raw pointers with n as their only bound, so sizes must
    // agree before any of them is used.
    if (f->get_Size() != u->get_Size() || f->get_Size() != n || K->get_NCols() != n)
        OLVEX_FAIL_LINES(kHeading, "The sizes of matrix and vectors do not fit!");

    // p, A*p, r, z: four blocks of n.
    std::vector<double> tmp(4 * static_cast<std::size_t>(n));
    // Iteration starts from zero, not from what the solution vector holds, so a good previous
    // solution does not shorten the solve.
    std::vector<double> x(static_cast<std::size_t>(n), 0.0);
    const double* b = f->get_Values();
    int ipar[128];
    double dpar[128];
    int request = 0;

    olvex_cg::dcg_init(n, x.data(), b, &request, ipar, dpar, tmp.data());
    if (request != 0) {
        olvex_cg::free_Buffers();
        OLVEX_FAIL_LINES(kernel_Failure_Lines(request));
    }

    // These entries must be written after dcg_init and before dcg_check. Only the Jacobi branch
    // sets ipar[10]; without it, the later test of ipar[10] relies on the value that dcg_init left
    // there.
    ipar[4] = max_Num_Iter;
    ipar[8] = 1;  // residual stopping test
    ipar[9] = 0;  // no stopping test of our own
    if (Precond == "JACOBI") {
        ipar[10] = 1;
        rInfo("Solver MKL CG: Jacobi Preconditioner is used.");
    } else {
        rInfo("Solver MKL CG: No Preconditioner is used.");
    }
    dpar[0] = rel_Tolerance;

    olvex_cg::dcg_check(n, x.data(), b, &request, ipar, dpar, tmp.data());
    if (request != 0) {
        olvex_cg::free_Buffers();
        OLVEX_FAIL_LINES(kernel_Failure_Lines(request));
    }

    const double* A = K->get_A();
    const int* I_A = K->get_I_A();
    const int* J_A = K->get_J_A();
    double* block = tmp.data();
    // Offsets are formed in ptrdiff_t because 3 * n can exceed int: n = 800000000 gives
    // 2400000000, above the limit 2147483647 of a 32-bit int.
    const std::ptrdiff_t nn = n;
    // The Jacobi preconditioner divides by the diagonal of K; it is read from
    // the rows once per solve (a zero or missing entry fails the solve).
    std::vector<double> diagonal;
    if (ipar[10] == 1) {
        diagonal.resize(static_cast<std::size_t>(n));
        // I_A and I_A + 1 serve as the row starts and row ends: row i occupies the positions from
        // I_A[i] up to, but not including, I_A[i + 1].
        const int status = olvex_cg::csr_Extract_Diagonal(n, A, J_A, I_A, I_A + 1, diagonal.data());
        if (status != 0) {
            olvex_cg::free_Buffers();
            OLVEX_FAIL_LINES(kernel_Failure_Lines(status));
        }
    }
    for (;;) {
        olvex_cg::dcg(n, x.data(), b, &request, ipar, dpar, tmp.data());
        if (request == 1) {
            // For n = 3 the vector is read from tmp[0..2] and the product goes to tmp[3..5].
            olvex_cg::csr_Sym_Upper_Mv(n, A, I_A, J_A, block, block + nn);
        } else if (request == 3) {
            // For n = 3 the residual is read from tmp[6..8] and the result goes to tmp[9..11].
            olvex_cg::diagonal_Solve(n, diagonal.data(), block + 2 * nn, block + 3 * nn);
        } else if (request == 0) {
            break;
        } else {
            // Failure codes and requests without a branch above both end the run here. Switching
            // on a stopping test of our own in ipar[9] would therefore need a further branch.
            olvex_cg::free_Buffers();
            OLVEX_FAIL_LINES(kernel_Failure_Lines(request));
        }
    }

    int iterations = 0;
    olvex_cg::dcg_get(n, x.data(), b, &request, ipar, dpar, tmp.data(), &iterations);
    last_Iterations = iterations;
    rInfo("Solver MKL CG: Number of iterations: %d.", iterations);
    olvex_cg::free_Buffers();

    double* out = u->get_Values();
    for (int i = 0; i < n; ++i) out[i] = x[static_cast<std::size_t>(i)];

    rInfo("Solver MKL CG: The system has been solved in %f seconds.", get_elapsed_seconds(start));
    rInfo(" ");
}

// Solves the pairs one after the other, each from a zero start and with its own kernel setup. Two
// empty lists pass the size check and solve nothing; otherwise last_Iterations ends up with the
// count of the last pair.
void SolverLinIterativeMklCG::solve_EQ_System(std::vector<GlobalVectorBasis*> rhs,
                                              std::vector<GlobalVectorBasis*> solutions,
                                              GlobalMatrixBasis* matrix) {
    if (rhs.size() != solutions.size())
        OLVEX_FAIL_LINES(kHeading, "Number of right hand sides and solution vectors does not match!");
    for (std::size_t i = 0; i < rhs.size(); ++i) solve_EQ_System(rhs[i], solutions[i], matrix);
}
