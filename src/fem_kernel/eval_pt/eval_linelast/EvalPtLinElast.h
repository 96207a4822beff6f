#ifndef OLVEX_FEM_KERNEL_EVAL_PT_EVAL_LINELAST_EVALPTLINELAST_H
#define OLVEX_FEM_KERNEL_EVAL_PT_EVAL_LINELAST_EVALPTLINELAST_H

// Evaluation point of a linear elastic material: no state of its own beyond
// the identity and the stored vectors of the base.

#include "fem_kernel/eval_pt/EvalPtBasis.h"

class EvalPtLinElast : public EvalPtBasis {
public:
    EvalPtLinElast(int id, int matMode, int workPair);
    EvalPtLinElast(int id, int matMode, int workPair, const StoredVectors& storedVectors);
    ~EvalPtLinElast() override;

    // A linear elastic point keeps no strain: always fails.
    void set_Strain(const Vector& strain) override;
};

#endif
