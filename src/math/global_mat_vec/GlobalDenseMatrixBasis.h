#ifndef OLVEX_MATH_GLOBALDENSEMATRIXBASIS_H
#define OLVEX_MATH_GLOBALDENSEMATRIXBASIS_H

#include "math/global_mat_vec/GlobalMatrixBasis.h"

// Base of the dense storages (zero-based rows and columns).
class GlobalDenseMatrixBasis : public GlobalMatrixBasis {
public:
    GlobalDenseMatrixBasis() = default;
    ~GlobalDenseMatrixBasis() override = default;

    // New matrix of the same storage and size; values copied when
    // copy_values is true, else 0.0. The caller owns it.
    // The default logs and ends the run.
    virtual GlobalDenseMatrixBasis* give_Copy(bool copy_values);
    // The default logs and ends the run.
    virtual GlobalDenseMatrixBasis* give_Identity();
    // The default logs and ends the run.
    virtual GlobalDenseMatrixBasis* factorize();
};

#endif
