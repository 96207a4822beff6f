/*
 * Passes the id on to MaterialBasis and answers both tensor-form calls with an error.
 */
#include "fem_kernel/material/linear_inelastic/MatLinInelastBasis.h"

#include "output/LogSinks.h"

MatLinInelastBasis::MatLinInelastBasis(int id) : MaterialBasis(id) {}

MatLinInelastBasis::~MatLinInelastBasis() {}

// A derived material that needs the tensor form has to override this; the arguments are unnamed
// because none is read before the call fails.
void MatLinInelastBasis::calc_Tangent_Modulus_Tensor(int, Vector&, int, EvalPtBasis*,
                                                     ElementBasis*, Tensor4&) {
    OLVEX_FAIL_LINES("Error in MatLinInelastBasis::calc_Tangent_Modulus_Tensor:",
                     "Not defined yet - please update your material");
}

void MatLinInelastBasis::calc_Stress_Tensor(int, Vector&, int, EvalPtBasis*, ElementBasis*,
                                            Tensor4&, Matrix&) {
    OLVEX_FAIL_LINES("Error in MatLinInelastBasis::calc_Stress_Tensor:",
                     "Not defined yet - please update your material");
}
