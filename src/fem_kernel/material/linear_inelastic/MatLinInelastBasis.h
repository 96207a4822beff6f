#ifndef OLVEX_FEM_KERNEL_MATERIAL_LINEAR_INELASTIC_MATLININELASTBASIS_H
#define OLVEX_FEM_KERNEL_MATERIAL_LINEAR_INELASTIC_MATLININELASTBASIS_H

// Base of the linear inelastic materials. The tensor form of an inelastic
// tangent is not available: calc_Tangent_Modulus_Tensor fails here, as does
// the added stress-tensor form.

#include "fem_kernel/material/MaterialBasis.h"

class MatLinInelastBasis : public MaterialBasis {
public:
    explicit MatLinInelastBasis(int id);
    ~MatLinInelastBasis() override;

    // Fails: "Not defined yet - please update your material".
    void calc_Tangent_Modulus_Tensor(int workPair, Vector& strain, int matMode,
                                     EvalPtBasis* evalPt, ElementBasis* element,
                                     Tensor4& tangent) override;

    using MaterialBasis::calc_Stress_Tensor;
    // Stress tensor with the tangent in tensor form as well. Fails:
    // "Not defined yet - please update your material".
    virtual void calc_Stress_Tensor(int workPair, Vector& strain, int matMode,
                                    EvalPtBasis* evalPt, ElementBasis* element,
                                    Tensor4& tangent, Matrix& stress);
};

#endif
