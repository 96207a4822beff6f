/*
 * Finds the parameters that match a plane strain on two response surfaces and one curve, and keeps
 * them until another strain is stored. set_Strain stores a strain and clears Updated;
 * calc_Nurbs_Param runs the three searches and sets it again; get_Nurbs_Parameters hands out the
 * results. A caller can ask check_Update_Parameter beforehand whether a new search is needed, as
 * that test leaves the stored state alone.
 */
#include "fem_kernel/eval_pt/eval_nonLinElast/EvalPtnonLinElastNurbs2D.h"

#include "math/NURBS_Toolbox/Nurbs1D.h"
#include "math/NURBS_Toolbox/Nurbs2D.h"
#include "output/LogSinks.h"

EvalPtnonLinElastNurbs2D::EvalPtnonLinElastNurbs2D(int id, int matMode, int workPair)
    : EvalPtnonLinElastNurbsBasis(id, matMode, workPair),
      S11_Param(2, 0.0), S22_Param(2, 0.0), S12_Param(1, 0.0) {
    // The size checks in the base class compare against Strain.size(), so the three entries must
    // exist before the first strain is stored or tested.
    Strain = Vector(3, 0.0);
}

EvalPtnonLinElastNurbs2D::~EvalPtnonLinElastNurbs2D() {}

void EvalPtnonLinElastNurbs2D::set_Strain(const Vector& strain) { store_Strain(strain); }

void EvalPtnonLinElastNurbs2D::get_Nurbs_Parameters(std::vector<Vector>& parameters) const {
    parameters.clear();
    parameters.push_back(S11_Param);
    parameters.push_back(S22_Param);
    parameters.push_back(S12_Param);
}

bool EvalPtnonLinElastNurbs2D::check_Update_Parameter(int workPair, Vector strain) const {
    if (strain.size() != 3)
        OLVEX_FAIL_LINES(olvex_log::headed("EvalPtnonLinElastNurbs2D::check_Update_Parameter", strain_Size_Lines()));
    if (workPair == 1)
        OLVEX_FAIL_LINES("Error in EvalPtnonLinElastNurbs2D::check_Update_Parameter:",
                         "Please provide a Green-Lagrange strain tensor", " ");
    if (workPair != 0)
        OLVEX_FAIL_LINES(olvex_log::headed("EvalPtnonLinElastNurbs2D::check_Update_Parameter", work_Pair_Lines()));
    return strain_Unchanged(strain);
}

void EvalPtnonLinElastNurbs2D::calc_Nurbs_Param(const Nurbs2D* s11, const Nurbs2D* s22, const Nurbs1D* s12,
                                                int maxIter, double tolRel) {
    // Storing a strain clears Updated even when its values are equal, so only a second search
    // without set_Strain in between ends the run here.
    if (Updated)
        OLVEX_FAIL_LINES("Error in EvalPtnonLinElastNurbs2D::calc_Nurbs_Param:",
                         "EvalPtnonLinElastNurbs: Strain tensor is not up to date", " ");
    if (Strain.size() != 3) {
        OLVEX_FAIL_LINES(
            "Error in EvalPtnonLinElastNurbs2D::calc_Nurbs_Param:",
            "EvalPtnonLinElastNurbs: Dimension of strain tensor does not match with the chosen material mode", " ");
    }
    // Each search starts at half the length of the range (not its midpoint);
    // the toolbox clamps a start below the range.
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    s11->get_Param_Range(u0, u1, v0, v1);
    // Both surface searches take the normal strains, entries 0 and 1; the shear entry 2 drives the
    // curve search alone.
    S11_Param = s11->eval_Local_Parameter(1, 2, Strain(0), Strain(1), 0.5 * (u1 - u0), 0.5 * (v1 - v0), maxIter,
                                          tolRel);
    s22->get_Param_Range(u0, u1, v0, v1);
    S22_Param = s22->eval_Local_Parameter(1, 2, Strain(0), Strain(1), 0.5 * (u1 - u0), 0.5 * (v1 - v0), maxIter,
                                          tolRel);
    s12->get_Param_Range(u0, u1);
    S12_Param(0) = s12->eval_Local_Parameter(1, Strain(2), 0.5 * (u1 - u0), maxIter, tolRel);
    // Set last, when all three parameter sets belong to the stored strain.
    Updated = true;
}
