#ifndef OLVEX_MATH_GLOBAL_MAT_VEC_CSCFORM_H
#define OLVEX_MATH_GLOBAL_MAT_VEC_CSCFORM_H

#include <memory>

class GlobalMatrixBasis;
class GlobalSparseMatrixCscSym;

// The matrix in the compressed-column form (upper triangle) that the
// eigenvalue solver and the inertia counts work on: a compressed-column
// matrix as it is, a skyline or compressed-row matrix converted into held;
// null for any other (or one whose pattern is still open, or a skyline
// matrix that holds its own factors).
const GlobalSparseMatrixCscSym* as_Csc(GlobalMatrixBasis* A, std::unique_ptr<GlobalSparseMatrixCscSym>& held);

// Entry (j, j), zero-based; 0 where the pattern has none.
double diagonal_Entry(const GlobalSparseMatrixCscSym& A, int j);

#endif
