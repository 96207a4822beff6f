/*
 * Builds an orthotropic elastic point, optionally starting from a given set of stored vectors.
 */
#include "fem_kernel/eval_pt/eval_linelast/EvalPtLinElastOrthotropic.h"

#include "output/LogSinks.h"

EvalPtLinElastOrthotropic::EvalPtLinElastOrthotropic(int id, int matMode, int workPair)
    : EvalPtBasis(id, matMode, workPair) {}

EvalPtLinElastOrthotropic::EvalPtLinElastOrthotropic(int id, int matMode, int workPair,
                                                     const StoredVectors& storedVectors)
    : EvalPtBasis(id, matMode, workPair) {
    // Copies the whole map, so later changes to the argument do not reach this point.
    Stored_Vectors = storedVectors;
}

EvalPtLinElastOrthotropic::~EvalPtLinElastOrthotropic() {}

// The base declares this pure virtual, so the class needs an override to be instantiable.
void EvalPtLinElastOrthotropic::set_Strain(const Vector&) {
    OLVEX_FAIL_LINES("Error in EvalPtLinElastOrthotropic::set_Strain:", "Not defined yet - please update your material",
                     "Exit!!");
}
