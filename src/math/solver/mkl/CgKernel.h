#ifndef OLVEX_MATH_SOLVER_MKL_CGKERNEL_H
#define OLVEX_MATH_SOLVER_MKL_CGKERNEL_H

// A small math kernel for the conjugate-gradient solver: a reverse-
// communication (preconditioned) conjugate-gradient iteration and the two
// sparse operations it needs on a symmetric matrix whose upper triangle is
// stored in one-based compressed sparse rows (I_A, J_A, A).
//
// Reverse communication: the caller owns every array. It calls dcg_init,
// sets the parameters, calls dcg_check, and then calls dcg repeatedly; each
// return names what the caller must do before the next call:
//
//   request  0  finished: x holds the solution that met the stopping test
//   request  1  matrix-vector product wanted:   tmp[n..2n)  := A * tmp[0..n)
//   request  3  preconditioner wanted:          tmp[3n..4n) := M^-1 * tmp[2n..3n)
//   request < 0 failure (see the codes below); x holds the last iterate
//
// The caller must not change tmp otherwise, nor x, b, ipar or dpar between
// calls. tmp holds 4*n doubles: p (search direction), A*p, r (residual) and
// z (preconditioned residual), in this order.
//
// Stopping test (ipar[8] = 1, the only test offered):
//     ||r_k||_2 <= dpar[0] * ||r_0||_2 + dpar[1]
// with r_k = b - A*x_k, updated by the recurrence of the method. With the
// start vector x_0 = 0 this is ||r_k|| <= rtol * ||b|| + atol. A right-hand
// side of zero (with x_0 = 0) finishes at once with 0 iterations.
//
// Parameters (ipar: 128 ints, dpar: 128 doubles):
//   ipar[0]  n (set by dcg_init)
//   ipar[1]  state of the reverse communication (internal)
//   ipar[3]  iterations done so far (read it with dcg_get)
//   ipar[4]  maximum number of iterations, >= 1        (default 150)
//   ipar[8]  1: residual stopping test on (must be 1)   (default 1)
//   ipar[9]  1: a stopping test of the caller's own (not offered, must be 0)
//   ipar[10] 1: apply the preconditioner (request 3), 0: none (default 0)
//   dpar[0]  relative tolerance, >= 0                   (default 1e-6)
//   dpar[1]  absolute tolerance, >= 0                   (default 0)
//   dpar[2]  ||r_0||_2 (output)
//   dpar[3]  the bound ||r_k|| is tested against (output)
//   dpar[4]  ||r_k||_2 of the last iteration (output)
//   dpar[5]  r_k . z_k (internal)
//
// Failure codes:
//   -1     iteration limit reached before the stopping test was met
//   -2     breakdown: p.A.p <= 0 or not finite (matrix not positive definite)
//   -3     breakdown: r.z <= 0 or not finite (preconditioner not positive
//          definite)
//   -4     Jacobi preconditioner: a zero or missing diagonal entry
//   -10    dcg_init: n < 0
//   -1100  ipar[0] differs from n
//   -1101  ipar[4] < 1
//   -1102  dpar[0] < 0 or not finite
//   -1103  dpar[1] < 0 or not finite
//   -1104  stopping-test switches other than ipar[8] = 1, ipar[9] = 0
//   -1105  ipar[10] other than 0 or 1
//   -20    dcg called without dcg_init or after the iteration ended
//
// The kernel keeps no buffers of its own; free_Buffers exists so that the
// solver's protocol (free after every solve) stays explicit.
namespace olvex_cg {

// Starting values of ipar and dpar for n unknowns; request := 0 on success.
void dcg_init(int n, const double* x, const double* b, int* request, int* ipar, double* dpar,
              double* tmp);
// Consistency of the parameters; request := 0 when they are consistent, else
// the failure code.
void dcg_check(int n, const double* x, const double* b, int* request, int* ipar, double* dpar,
               double* tmp);
// One step of the iteration up to the next request (see above).
void dcg(int n, double* x, const double* b, int* request, int* ipar, double* dpar, double* tmp);
// Number of iterations done.
void dcg_get(int n, const double* x, const double* b, const int* request, const int* ipar,
             const double* dpar, const double* tmp, int* iterations);

// y := A*x for the symmetric A whose upper triangle (uplo 'u') is stored in
// one-based CSR arrays; every stored off-diagonal entry acts twice.
// Linear in the stored entries.
void csr_Sym_Upper_Mv(int n, const double* A, const int* I_A, const int* J_A, const double* x,
                      double* y);

// y_i := x_i / A(i,i) (the Jacobi preconditioner: a triangular solve with the
// diagonal of the matrix only). row_begin[i] and row_end[i] are the one-based
// start and one-past-end positions of row i. The diagonal is the first entry
// of a row stored in ascending order; other rows are searched. Returns 0, or
// -4 (y untouched from that row on) for a zero or missing diagonal entry.
int csr_Diagonal_Solve(int n, const double* A, const int* J_A, const int* row_begin,
                       const int* row_end, const double* x, double* y);

// diag_i := A(i,i), found as in csr_Diagonal_Solve, so that a solve that
// applies the preconditioner many times reads the diagonal once. Returns 0,
// or -4 for a zero or missing diagonal entry.
int csr_Extract_Diagonal(int n, const double* A, const int* J_A, const int* row_begin,
                         const int* row_end, double* diag);
// y_i := x_i / diag_i: the same result as csr_Diagonal_Solve with the
// diagonal taken from csr_Extract_Diagonal.
void diagonal_Solve(int n, const double* diag, const double* x, double* y);

// Releases buffers of the kernel: it keeps none, so this does nothing.
void free_Buffers();

}  // namespace olvex_cg

#endif
