#ifndef OLVEX_MATH_UBLAS_SOLVER_SYMMETRICEIGENBOUNDS_H
#define OLVEX_MATH_UBLAS_SOLVER_SYMMETRICEIGENBOUNDS_H

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

// Small dense symmetric eigenproblems of the stability checks: the highest
// eigenvalue of an element pencil (K, M) as a bound from above, and the
// eigenpairs of a small symmetric matrix (a Lanczos tridiagonal, a projected
// eigenproblem of the subspace iteration).

// An upper bound of the highest eigenvalue lambda of K x = lambda M x, K and M
// symmetric n x n (read on and below the diagonal), M positive definite:
// M = L L^T, S = L^-1 K L^-T brought to tridiagonal form by Householder
// reflections, then bisection with Sturm counts down to a relative width of
// 1e-12; the upper end of the last bracket is returned. Infinity when M is
// not positive definite (a DOF without mass has no highest frequency), also
// where M is smaller than K (the DOFs it leaves out have no mass), 0 for
// n = 0.
double highest_Eigenvalue_Bound(const boost::numeric::ublas::matrix<double>& K,
                                const boost::numeric::ublas::matrix<double>& M);

// The eigenpairs of the symmetric q x q matrix A by cyclic Jacobi rotations,
// A = V diag(w) V' with V orthogonal (column k of V belongs to w(k);
// unsorted), until the off-diagonal part is below 1e-15 of the whole in the
// Frobenius norm (at most 100 sweeps).
void symmetric_Eigen_Jacobi(boost::numeric::ublas::matrix<double> A, boost::numeric::ublas::vector<double>& w,
                            boost::numeric::ublas::matrix<double>& V);

#endif
