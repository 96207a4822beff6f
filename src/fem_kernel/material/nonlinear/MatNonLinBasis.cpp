/*
 * Gives nonlinear materials a combined tensor call that checks the work pair, then obtains tangent
 * and stress in turn through virtual calls. Both of those calls fail here, so a material must
 * override both before the combined call can succeed.
 */
#include "fem_kernel/material/nonlinear/MatNonLinBasis.h"

#include "output/LogSinks.h"

MatNonLinBasis::MatNonLinBasis(int id) : MaterialBasis(id) {}

MatNonLinBasis::~MatNonLinBasis() {}

void MatNonLinBasis::calc_Tangent_Modulus_Tensor(int, Vector&, int, EvalPtBasis*, ElementBasis*,
                                                 Tensor4&) {
    OLVEX_FAIL_LINES("Error in MatNonLinBasis::calc_Tangent_Modulus_Tensor:",
                     "Not defined yet - please update your material");
}

void MatNonLinBasis::calc_Tangent_Modulus_And_Stress_Tensor(int workPair, Vector& strain,
                                                            int matMode, EvalPtBasis* evalPt,
                                                            ElementBasis* element, Tensor4& tangent,
                                                            Matrix3& stress) {
    check_Work_Pair(workPair);
    // The same strain reference goes to both calls, so a change made by the tangent call reaches
    // the stress call.
    calc_Tangent_Modulus_Tensor(0, strain, matMode, evalPt, element, tangent);
    calc_Stress_Tensor(0, strain, matMode, evalPt, element, stress);
}

void MatNonLinBasis::calc_Stress_Tensor(int, Vector&, int, EvalPtBasis*, ElementBasis*, Matrix3&) {
    OLVEX_FAIL_LINES("Error in MatNonLinBasis::calc_Stress_Tensor:", "Not defined yet - please update your material");
}
