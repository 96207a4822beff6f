#ifndef OLVEX_FEM_KERNEL_EVAL_PT_EVAL_LINELAST_EVALPTLINELASTORTHOTROPIC_H
#define OLVEX_FEM_KERNEL_EVAL_PT_EVAL_LINELAST_EVALPTLINELASTORTHOTROPIC_H

// Evaluation point of the orthotropic linear elastic material: no state of
// its own beyond the identity and the stored vectors of the base.

#include "fem_kernel/eval_pt/EvalPtBasis.h"

class EvalPtLinElastOrthotropic : public EvalPtBasis {
public:
    EvalPtLinElastOrthotropic(int id, int matMode, int workPair);
    EvalPtLinElastOrthotropic(int id, int matMode, int workPair, const StoredVectors& storedVectors);
    ~EvalPtLinElastOrthotropic() override;

    // Keeps no strain: always fails.
    void set_Strain(const Vector& strain) override;
};

#endif
