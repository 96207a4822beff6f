/*
 * Builds a linear elastic point with or without initial stored vectors, and ends the run if it is
 * given a strain.
 */
#include "fem_kernel/eval_pt/eval_linelast/EvalPtLinElast.h"

#include "output/LogSinks.h"

EvalPtLinElast::EvalPtLinElast(int id, int matMode, int workPair)
    : EvalPtBasis(id, matMode, workPair) {}

EvalPtLinElast::EvalPtLinElast(int id, int matMode, int workPair,
                               const StoredVectors& storedVectors)
    : EvalPtBasis(id, matMode, workPair) {
    // The point gets its own copy, independent of the caller's map.
    Stored_Vectors = storedVectors;
}

EvalPtLinElast::~EvalPtLinElast() {}

void EvalPtLinElast::set_Strain(const Vector&) {
    OLVEX_FAIL_LINES("Error in EvalPtLinElast::set_Strain", "Not defined yet - please update your material", "Exit!!");
}
