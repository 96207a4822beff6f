/*
 * Computes plane stresses and their 3x3 tangent from two surfaces and one curve. Each evaluation
 * calls update_Point for the parameters belonging to the strain, then passes them to fill_Tangent,
 * fill_Stress or both. The parameters live in the evaluation point, so a tangent request followed
 * by a stress request at the same strain can share one search. Normal and shear behaviour are
 * independent of each other: the surfaces see E11 and E22, the curve sees E12.
 */
#include "fem_kernel/material/nonlinear/elastic/response_surface/MatNonLinElastNurbs2D.h"

#include "fem_kernel/eval_pt/eval_nonLinElast/EvalPtnonLinElastNurbs2D.h"
#include "math/NURBS_Toolbox/Nurbs1D.h"
#include "math/NURBS_Toolbox/Nurbs2D.h"
#include "output/LogSinks.h"

#include <cmath>

// The geometry pointers are stored as given, so the surfaces and the curve have to outlive each
// evaluation of this material.
MatNonLinElastNurbs2D::MatNonLinElastNurbs2D(int id, double rho, int maxIter, double tolRel, int nGuess,
                                             Nurbs2D* s11, Nurbs2D* s22, Nurbs1D* s12)
    : MatNonLinElastBasis(id), S11(s11), S22(s22), S12(s12), NGuess(nGuess), ItMax(maxIter), Rho(rho),
      ItEps(tolRel) {}

MatNonLinElastNurbs2D::~MatNonLinElastNurbs2D() {}

void MatNonLinElastNurbs2D::update_Point(int workPair, const Vector& strain, EvalPtBasis* evalPt,
                                         std::vector<Vector>& parameters) {
    EvalPtnonLinElastNurbs2D* point = dynamic_cast<EvalPtnonLinElastNurbs2D*>(evalPt);
    if (!point) {
        OLVEX_FAIL_LINES(
            olvex_log::format("Error in MatNonLinElastNurbs2D: material %d needs its own evaluation point", ID), " ");
    }
    if (point->get_Material_Mode() != 1) {
        OLVEX_FAIL_LINES(
            "Error in MatNonLinElastNurbs2D::update_Point:",
            "MatNonLinElastNurbs2D: Material mode does not match with the chosen response surface Nurbs 2D", " ");
    }
    check_Work_Pair(workPair);
    const Vector copy = strain;
    // Strain first, search second: calc_Nurbs_Param gets the geometry and the iteration limits but
    // no strain. Each surface has its own (u, v) pair, because the same strain can lie at
    // different parameters on S11 and S22.
    if (!point->check_Update_Parameter(0, copy) || !point->is_Param_Updated()) {
        point->set_Strain(copy);
        point->calc_Nurbs_Param(S11, S22, S12, ItMax, ItEps);
    }
    point->get_Nurbs_Parameters(parameters);
}

void MatNonLinElastNurbs2D::surface_Slopes(const Nurbs2D* surface, const char* name, const Vector& param,
                                           const Vector& strain, double& dE11, double& dE22) const {
    std::vector<NurbsVector> T;
    surface->eval_Surface_Tangents(T, param(0), param(1));
    const NurbsVector& Su = T[0];
    const NurbsVector& Sv = T[1];
    // Solves Su(2) = dE11 * Su(0) + dE22 * Su(1) and the same equation for Sv by Cramer's rule.
    // With Su = (2, 0, 6) and Sv = (0, 4, 8), det is 8, dE11 = 4 * 6 / 8 = 3 and dE22 = 2 * 8 / 8
    // = 2.
    const double det = Su(0) * Sv(1) - Sv(0) * Su(1);
    dE11 = (Sv(1) * Su(2) - Su(1) * Sv(2)) / det;
    dE22 = (Su(0) * Sv(2) - Sv(0) * Su(2)) / det;
    // Tested after the divisions, since the finite check also has to catch quotients that overflow
    // when det is tiny but not zero.
    if (det == 0.0 || !std::isfinite(dE11) || !std::isfinite(dE22)) {
        OLVEX_FAIL_LINES(
            olvex_log::format(
                "Error in MatNonLinElastNurbs2D: material %d has no tangent at the strain (%.9e, %.9e, %.9e):", ID,
                strain(0), strain(1), strain(2)),
            olvex_log::format("the (E11, E22) Jacobian of its %s surface is singular at (u, v) = (%.9e, %.9e)", name,
                              param(0), param(1)),
            " ");
    }
}

// The strain serves the error message alone; the slope depends on u. Row 1 of D holds the first
// derivatives, strain in column 0 and stress in column 1.
double MatNonLinElastNurbs2D::curve_Slope(double u, const Vector& strain) const {
    NurbsMatrix D;
    S12->eval_Curve_Derivatives(D, 1, u);
    const double value = D(1, 1) / D(1, 0);
    if (D(1, 0) == 0.0 || !std::isfinite(value)) {
        OLVEX_FAIL_LINES(
            olvex_log::format(
                "Error in MatNonLinElastNurbs2D: material %d has no tangent at the strain (%.9e, %.9e, %.9e):", ID,
                strain(0), strain(1), strain(2)),
            "the strain coordinate of its S12-E12 curve does not change there (dE12/du = 0)", " ");
    }
    return value;
}

void MatNonLinElastNurbs2D::fill_Tangent(const std::vector<Vector>& parameters, const Vector& strain,
                                         Matrix& tangent) const {
    tangent.resize(3, 3, false);
    // resize without preserving leaves the entries undefined, and the four that couple normal and
    // shear parts are not filled below, so they must be zeroed here.
    tangent.clear();
    // Row 0 comes from the S11 surface and row 1 from the S22 surface. Nothing makes entries (0,
    // 1) and (1, 0) equal, so the tangent is symmetric only if the two surfaces agree on that
    // slope.
    surface_Slopes(S11, "S11-E11-E22", parameters[0], strain, tangent(0, 0), tangent(0, 1));
    surface_Slopes(S22, "S22-E11-E22", parameters[1], strain, tangent(1, 0), tangent(1, 1));
    // Against the engineering shear gamma = 2 E12.
    tangent(2, 2) = 0.5 * curve_Slope(parameters[2](0), strain);
}

// Stress is the coordinate after the strains: index 2 on a surface, index 1 on the curve. The
// factor one half of the shear tangent does not belong here.
void MatNonLinElastNurbs2D::fill_Stress(const std::vector<Vector>& parameters, Vector& stress) const {
    stress.resize(3, false);
    stress(0) = S11->eval_Surface_Point(parameters[0](0), parameters[0](1))(2);
    stress(1) = S22->eval_Surface_Point(parameters[1](0), parameters[1](1))(2);
    stress(2) = S12->eval_Curve_Point(parameters[2](0))(1);
}

void MatNonLinElastNurbs2D::calc_Tangent_Modulus_And_Stress(int workPair, Vector& strain, int, EvalPtBasis* evalPt,
                                                             ElementBasis*, Matrix& tangent, Vector& stress) {
    std::vector<Vector> parameters;
    update_Point(workPair, strain, evalPt, parameters);
    // One parameter search feeds both results. A singular tangent ends the run here, before a
    // stress is written.
    fill_Tangent(parameters, strain, tangent);
    fill_Stress(parameters, stress);
}

void MatNonLinElastNurbs2D::calc_Tangent_Modulus(int workPair, Vector& strain, int, EvalPtBasis* evalPt,
                                                  ElementBasis*, Matrix& tangent) {
    std::vector<Vector> parameters;
    update_Point(workPair, strain, evalPt, parameters);
    fill_Tangent(parameters, strain, tangent);
}

void MatNonLinElastNurbs2D::calc_Stress(int workPair, Vector& strain, int, EvalPtBasis* evalPt, ElementBasis*,
                                         Vector& stress) {
    std::vector<Vector> parameters;
    update_Point(workPair, strain, evalPt, parameters);
    fill_Stress(parameters, stress);
}

// A mode other than 1 is accepted here and refused by update_Point at the first evaluation.
EvalPtBasis* MatNonLinElastNurbs2D::initialize_Eval_Pt(int workPair, int matMode, int evalPtId) {
    return new EvalPtnonLinElastNurbs2D(evalPtId, matMode, workPair);
}

double MatNonLinElastNurbs2D::get_Eng_Constant(std::string key) {
    if (key == "Rho") return Rho;
    OLVEX_FAIL_LINES("Error in MatNonLinElastNurbs2D::get_Eng_Constant:",
                     "get_Eng_Constant has been called with another string.", " ");
}
