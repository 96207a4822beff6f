#ifndef OLVEX_FEM_KERNEL_MATERIAL_NONLINEAR_MATNONLINELASTBASIS_H
#define OLVEX_FEM_KERNEL_MATERIAL_NONLINEAR_MATNONLINELASTBASIS_H

// Base of the nonlinear elastic materials (hyperelastic and response-surface
// materials); adds nothing to MatNonLinBasis.

#include "fem_kernel/material/nonlinear/MatNonLinBasis.h"

class MatNonLinElastBasis : public MatNonLinBasis {
public:
    explicit MatNonLinElastBasis(int id);
    ~MatNonLinElastBasis() override;
};

#endif
