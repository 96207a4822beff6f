/*
 * Finds and keeps the curve parameter that belongs to one scalar strain. set_Strain has to come
 * before calc_Nurbs_Param, which searches for the stored strain and not for an argument.
 * check_Update_Parameter compares a new strain with the stored one, so a caller can tell whether
 * the parameter still fits.
 */
#include "fem_kernel/eval_pt/eval_nonLinElast/EvalPtnonLinElastNurbs1D.h"

#include "math/NURBS_Toolbox/Nurbs1D.h"
#include "output/LogSinks.h"

EvalPtnonLinElastNurbs1D::EvalPtnonLinElastNurbs1D(int id, int matMode, int workPair)
    : EvalPtnonLinElastNurbsBasis(id, matMode, workPair), U(0.0) {
    // Gives the strain its single entry, so a search made before the first set_Strain looks for
    // strain 0.
    Strain.resize(1);
    Strain(0) = 0.0;
}

EvalPtnonLinElastNurbs1D::~EvalPtnonLinElastNurbs1D() {}

void EvalPtnonLinElastNurbs1D::set_Strain(const Vector& strain) { store_Strain(strain); }

void EvalPtnonLinElastNurbs1D::get_Nurbs_Parameters(std::vector<Vector>& parameters) const {
    parameters.assign(1, Vector(1));
    parameters[0](0) = U;
}

bool EvalPtnonLinElastNurbs1D::check_Update_Parameter(int workPair, Vector strain) const {
    if (strain.size() != 1)
        OLVEX_FAIL_LINES(olvex_log::headed("EvalPtnonLinElastNurbs1D::check_Update_Parameter", strain_Size_Lines()));
    // Tested ahead of the general work pair check so that this case gets its own message.
    if (workPair == 1) {
        OLVEX_FAIL_LINES("Error in EvalPtnonLinElastNurbs1D::check_Update_Parameter:",
                         "EvalPtnonLinElastNurbs1D: Euler Almansi strain tensor cannot be used within this material",
                         "Please provide a Green-Lagrange strain tensor", " ");
    }
    if (workPair != 0)
        OLVEX_FAIL_LINES(olvex_log::headed("EvalPtnonLinElastNurbs1D::check_Update_Parameter", work_Pair_Lines()));
    return strain_Unchanged(strain);
}

void EvalPtnonLinElastNurbs1D::calc_Nurbs_Param(const Nurbs1D* curve, int maxIter, double tolRel) {
    double u_first = 0.0, u_last = 0.0;
    curve->get_Param_Range(u_first, u_last);
    U = curve->eval_Local_Parameter(1, Strain(0), u_first, maxIter, tolRel);
    Updated = true;
}
