#ifndef OLVEX_MATH_SOLVER_SUPERNODALINERTIA_H
#define OLVEX_MATH_SOLVER_SUPERNODALINERTIA_H

#include "math/solver/RowBlockKernels.h"

// The inertia of a symmetric matrix A from its LDL' factorization without
// pivoting, computed supernode by supernode on the symbolic analysis of a
// Cholesky factor of A's pattern (the supernodes, their rows and the
// offsets of their values: structure.x is not read). The factorization is
// left-looking as the supernodal Cholesky: each supernode gathers the
// updates of the supernodes below it in the tree by matrix products
// (L_d D_d L_d'), factorizes its diagonal block densely (LDL', no pivoting)
// and its rows below the diagonal block by a triangular solve. The same
// operations as the Cholesky factor of that pattern, at the speed of the
// same BLAS kernels; the factor is kept only while it is computed.
//
// A: its lower triangle by columns in the order of the analysis (Ap, Ai,
//   Ax; the rows of a column in any order), every entry within the
//   analysis' pattern.
// pivot_Ratio: a pivot d_j with |d_j| <= pivot_Ratio |A_jj| (or zero, or not
//   finite) stops the factorization: A is singular or nearly so.
// storage: where the factor is computed (structure.px[nsuper] values,
//   overwritten), as the values of a factor of the same analysis that is
//   no longer needed; null: a block allocated for the call.
// Returns the number of negative pivots (the negative eigenvalues of A, by
// Sylvester's law of inertia), -1 where a pivot stopped it, and -2 where
// the BLAS routines it needs (dgemm, dtrsm) are not loaded in the process.
int supernodal_Ldl_Negative_Pivots(const SupernodalFactorView& structure, const int* Ap, const int* Ai,
                                   const double* Ax, double pivot_Ratio, double* storage = nullptr);

#endif
