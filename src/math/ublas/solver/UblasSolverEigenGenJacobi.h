#ifndef OLVEX_MATH_UBLAS_SOLVER_UBLASSOLVEREIGENGENJACOBI_H
#define OLVEX_MATH_UBLAS_SOLVER_UBLASSOLVEREIGENGENJACOBI_H

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

// Small dense generalized eigenproblem A*phi = lambda*B*phi, A and B symmetric
// and positive definite, solved by generalized Jacobi rotations that drive A
// and B to diagonal form together. Used on the projected matrices of the
// subspace iteration, so n is small (at most twice the wanted pairs).
class UblasSolverEigenGenJacobi {
public:
    UblasSolverEigenGenJacobi();

    // A, B: n x n, read on and above the diagonal and used as working storage
    //       (their contents on return are of no further use).
    // X:    n x n, receives the eigenvectors as columns, each scaled to unit
    //       B-norm (phi^T B phi = 1).
    // eigenvalues: n entries, lambda_k = A(k,k)/B(k,k) of the final diagonal
    //       forms, in matrix-row order (not sorted).
    // ok:   false when a positive-definiteness check fails (three warning
    //       lines; X and eigenvalues as far as they got), true on convergence
    //       and in the trivial case n = 1. After the last sweep without
    //       convergence the caller's value is left as it was.
    // Sizes that do not fit end the run.
    void solve_Eigen_System(boost::numeric::ublas::matrix<double>& A,
                            boost::numeric::ublas::matrix<double>& B,
                            boost::numeric::ublas::matrix<double>& X,
                            boost::numeric::ublas::vector<double>& eigenvalues, bool& ok);

    int get_Max_Sweeps() const { return max_Sweeps; }
    double get_Tolerance() const { return tolerance; }
    double get_Degenerate_Threshold() const { return degenerate_Threshold; }

private:
    void stop_Not_Positive_Definite(int check, bool& ok);

    int max_Sweeps;                // sweeps over all off-diagonal pairs
    double tolerance;              // relative change of the eigenvalues
    // Relative bound below which a rotation's denominator is rounding noise:
    // |den| <= degenerate_Threshold * sqrt(A_jj A_kk B_jj B_kk) marks a pair
    // with A = c*B on its rows (a repeated eigenvalue) and takes the zero-
    // denominator branch; the same bound squared lets a discriminant that
    // rounding made slightly negative count as zero.
    double degenerate_Threshold;
};

#endif
