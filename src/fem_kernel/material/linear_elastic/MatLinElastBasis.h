#ifndef OLVEX_FEM_KERNEL_MATERIAL_LINEAR_ELASTIC_MATLINELASTBASIS_H
#define OLVEX_FEM_KERNEL_MATERIAL_LINEAR_ELASTIC_MATLINELASTBASIS_H

// Base of the linear elastic materials; adds nothing to MaterialBasis.

#include "fem_kernel/material/MaterialBasis.h"

class MatLinElastBasis : public MaterialBasis {
public:
    explicit MatLinElastBasis(int id);
    ~MatLinElastBasis() override;
};

#endif
