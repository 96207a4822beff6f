/*
 * Holds the strain bookkeeping shared by the NURBS evaluation points: store_Strain replaces the
 * strain and marks the found parameters as outdated, while strain_Unchanged tells whether a given
 * strain still matches the stored one. Derived points size Strain, and that size is what both
 * methods check against.
 */
#include "fem_kernel/eval_pt/eval_nonLinElast/EvalPtnonLinElastNurbsBasis.h"

#include "output/LogSinks.h"

#include <cmath>

const double EvalPtnonLinElastNurbsBasis::kStrainTolerance = 10.0 * 2.220446049250313e-16;

EvalPtnonLinElastNurbsBasis::EvalPtnonLinElastNurbsBasis(int id, int matMode, int workPair)
    : EvalPtBasis(id, matMode, workPair), Tolerance(kStrainTolerance), Updated(false) {}

EvalPtnonLinElastNurbsBasis::~EvalPtnonLinElastNurbsBasis() {}

bool EvalPtnonLinElastNurbsBasis::strain_Unchanged(const Vector& strain) const {
    if (strain.size() != Strain.size())
        OLVEX_FAIL_LINES(olvex_log::headed("EvalPtnonLinElastNurbsBasis::strain_Unchanged", strain_Size_Lines()));
    // The negated comparison makes a NaN quotient count as changed. With 0.001 stored, a
    // difference of 1e-18 is relatively 1e-15, below the tolerance of about 2.2e-15, and passes as
    // unchanged.
    for (std::size_t i = 0; i < Strain.size(); ++i)
        if (!(std::fabs((strain(i) - Strain(i)) / Strain(i)) < Tolerance)) return false;
    return true;
}

void EvalPtnonLinElastNurbsBasis::store_Strain(const Vector& strain) {
    if (strain.size() != Strain.size())
        OLVEX_FAIL_LINES(olvex_log::headed("EvalPtnonLinElastNurbsBasis::store_Strain", strain_Size_Lines()));
    for (std::size_t i = 0; i < Strain.size(); ++i) Strain(i) = strain(i);
    Updated = false;
}

olvex_log::Lines EvalPtnonLinElastNurbsBasis::strain_Size_Lines() {
    return {"GL-Strain tensor does not match with the chosen material mode", " "};
}

olvex_log::Lines EvalPtnonLinElastNurbsBasis::work_Pair_Lines() {
    return {"The requested conjungated work pair is not available",
            "It is either not implemented or makes no sense to use"};
}
