#ifndef OLVEX_MATH_GLOBALSPARSEMATRIXBASIS_H
#define OLVEX_MATH_GLOBALSPARSEMATRIXBASIS_H

// GlobalSparseMatrixBasis is declared together with GlobalMatrixBasis.
#include "math/global_mat_vec/GlobalMatrixBasis.h"

#endif
