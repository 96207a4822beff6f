/*
 * Starts the plastic scalars at zero and leaves sizing the vectors to the derived point's
 * constructor.
 */
#include "fem_kernel/eval_pt/eval_LinInelast/EvalPtLinInelastBasis.h"

EvalPtLinInelastBasis::EvalPtLinInelastBasis(int id, int matMode, int workPair)
    : EvalPtBasis(id, matMode, workPair),
      Plastic_Multiplier(0.0),
      Equivalent_Plastic_Strain(0.0),
      Converged_Equivalent_Plastic_Strain(0.0) {}

EvalPtLinInelastBasis::~EvalPtLinInelastBasis() {}
