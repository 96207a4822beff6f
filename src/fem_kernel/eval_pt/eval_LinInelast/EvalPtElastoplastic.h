#ifndef OLVEX_FEM_KERNEL_EVAL_PT_EVAL_LININELAST_EVALPTELASTOPLASTIC_H
#define OLVEX_FEM_KERNEL_EVAL_PT_EVAL_LININELAST_EVALPTELASTOPLASTIC_H

// Evaluation point of the isotropic elastoplastic material.
//
// The strain and plastic-strain vectors have three entries in the Voigt order
// of the plane modes (11, 22, 12). A new point starts with zero vectors and
// the plastic multiplier, equivalent plastic strain and converged equivalent
// plastic strain at 1e-14. The setters copy into storage sized once here.

#include "fem_kernel/eval_pt/eval_LinInelast/EvalPtLinInelastBasis.h"

class EvalPtElastoplastic : public EvalPtLinInelastBasis {
public:
    EvalPtElastoplastic(int id, int matMode, int workPair);
    ~EvalPtElastoplastic() override;

    // Each vector setter requires exactly three entries; anything else ends
    // the run with "GL-Strain tensor does not match with the chosen material mode".
    void set_Strain(const Vector& strain) override;
    void set_Plastic_Strain(const Vector& plasticStrain) override;
    void set_Plastic_Multiplier(double plasticMultiplier) override;
    void set_Equivalent_Plastic_Strain(double equivalentPlasticStrain) override;
    void set_Plastic_variables(const Vector& plasticStrain, double equivalentPlasticStrain) override;

    // Copies out; an output vector takes the size of the source.
    void get_Strain(Vector& strain) const;
    void get_Plastic_Strain(Vector& plasticStrain) const;
    void get_Plastic_Multiplier(double& plasticMultiplier) const;
    void get_Equivalent_Plastic_Strain(double& equivalentPlasticStrain) const;
    // The converged plastic strain and converged equivalent plastic strain.
    void get_Plastic_variables(Vector& plasticStrain, double& equivalentPlasticStrain) const;

private:
    // Checks the size and copies the three entries of source into target.
    static void copy_Three(const Vector& source, Vector& target);
};

#endif
