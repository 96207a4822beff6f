#ifndef OLVEX_FEM_KERNEL_EVAL_PT_EVAL_LININELAST_EVALPTLININELASTBASIS_H
#define OLVEX_FEM_KERNEL_EVAL_PT_EVAL_LININELAST_EVALPTLININELASTBASIS_H

// Evaluation point of a linear inelastic material: the current strain and
// plastic state as last computed by the material, and the plastic state of
// the last converged step.

#include "fem_kernel/eval_pt/EvalPtBasis.h"

class EvalPtLinInelastBasis : public EvalPtBasis {
public:
    // Leaves the three vectors empty and the scalars at 0.
    EvalPtLinInelastBasis(int id, int matMode, int workPair);
    ~EvalPtLinInelastBasis() override;

    void set_Strain(const Vector& strain) override = 0;
    virtual void set_Plastic_Strain(const Vector& plasticStrain) = 0;
    virtual void set_Plastic_Multiplier(double plasticMultiplier) = 0;
    virtual void set_Equivalent_Plastic_Strain(double equivalentPlasticStrain) = 0;
    // Commits the converged plastic strain and equivalent plastic strain.
    virtual void set_Plastic_variables(const Vector& plasticStrain, double equivalentPlasticStrain) = 0;

protected:
    Vector Strain;
    Vector Plastic_Strain;
    double Plastic_Multiplier;
    double Equivalent_Plastic_Strain;
    Vector Converged_Plastic_Strain;
    double Converged_Equivalent_Plastic_Strain;
};

#endif
