/*
 * Computes stress and tangent of a uniaxial law given as a parametric curve. Each evaluation first
 * goes through update_Point, which finds or reuses the curve parameter kept in the caller's
 * evaluation point, and then reads the curve at that parameter. The material holds no state per
 * point, so the object from initialize_Eval_Pt has to be passed to each evaluation.
 */
#include "fem_kernel/material/nonlinear/elastic/response_surface/MatNonLinElastNurbs1D.h"

#include "fem_kernel/eval_pt/eval_nonLinElast/EvalPtnonLinElastNurbs1D.h"
#include "math/NURBS_Toolbox/Nurbs1D.h"
#include "output/LogSinks.h"

#include <cmath>

MatNonLinElastNurbs1D::MatNonLinElastNurbs1D(int id, double rho, int maxIter, double tolRel, int nGuess,
                                             Nurbs1D* curve)
    : MatNonLinElastBasis(id), Curve(curve), NGuess(nGuess), ItMax(maxIter), Rho(rho), ItEps(tolRel) {}

MatNonLinElastNurbs1D::~MatNonLinElastNurbs1D() {}

EvalPtnonLinElastNurbs1D* MatNonLinElastNurbs1D::update_Point(int workPair, const Vector& strain,
                                                              EvalPtBasis* evalPt, double& u) {
    // The cast yields null for a null pointer as well as for a point of another class, so the one
    // test below covers both.
    EvalPtnonLinElastNurbs1D* point = dynamic_cast<EvalPtnonLinElastNurbs1D*>(evalPt);
    if (!point) {
        OLVEX_FAIL_LINES(
            olvex_log::format("Error in MatNonLinElastNurbs1D: material %d needs its own evaluation point", ID), " ");
    }
    if (point->get_Material_Mode() != 0) {
        OLVEX_FAIL_LINES(
            "Error in MatNonLinElastNurbs1D::update_Point:",
            "MatNonLinElastNurbs1D: Material mode does not match with the chosen response surface Nurbs 1D", " ");
    }
    check_Work_Pair(workPair);
    const Vector copy = strain;
    // The search is skipped only if the point accepts the strain as unchanged and also reports its
    // parameter as updated. calc_Nurbs_Param takes no strain argument, so set_Strain has to come
    // before it.
    if (!point->check_Update_Parameter(0, copy) || !point->is_Param_Updated()) {
        point->set_Strain(copy);
        point->calc_Nurbs_Param(Curve, ItMax, ItEps);
    }
    std::vector<Vector> parameters;
    point->get_Nurbs_Parameters(parameters);
    u = parameters[0](0);
    return point;
}

double MatNonLinElastNurbs1D::slope(const Vector& strain, const Matrix& derivatives) const {
    // Row 1 holds the first derivatives, column 0 of strain and column 1 of stress. With dE/du =
    // 0.02 and dS/du = 4 the slope is 200. The quotient is formed before the test but not used
    // until it has passed; isfinite also catches an overflow from a tiny dE.
    const double dE = derivatives(1, 0);
    const double value = derivatives(1, 1) / dE;
    if (dE == 0.0 || !std::isfinite(value)) {
        OLVEX_FAIL_LINES(
            olvex_log::format("Error in MatNonLinElastNurbs1D: material %d has no tangent at the strain %.9e:", ID,
                              strain(0)),
            "the strain coordinate of its curve does not change there (dE/du = 0)", " ");
    }
    return value;
}

void MatNonLinElastNurbs1D::calc_Tangent_Modulus_And_Stress(int workPair, Vector& strain, int, EvalPtBasis* evalPt,
                                                             ElementBasis*, Matrix& tangent, Vector& stress) {
    double u = 0.0;
    update_Point(workPair, strain, evalPt, u);
    Matrix D;
    // Row 0 of D is the curve point itself and row 1 its derivative, so one call serves both
    // stress and tangent.
    Curve->eval_Curve_Derivatives(D, 1, u);
    tangent.resize(1, 1, false);
    tangent(0, 0) = slope(strain, D);
    stress.resize(1, false);
    stress(0) = D(0, 1);
}

void MatNonLinElastNurbs1D::calc_Tangent_Modulus(int workPair, Vector& strain, int, EvalPtBasis* evalPt,
                                                  ElementBasis*, Matrix& tangent) {
    double u = 0.0;
    update_Point(workPair, strain, evalPt, u);
    Matrix D;
    Curve->eval_Curve_Derivatives(D, 1, u);
    tangent.resize(1, 1, false);
    tangent(0, 0) = slope(strain, D);
}

void MatNonLinElastNurbs1D::calc_Stress(int workPair, Vector& strain, int, EvalPtBasis* evalPt, ElementBasis*,
                                         Vector& stress) {
    double u = 0.0;
    update_Point(workPair, strain, evalPt, u);
    stress.resize(1, false);
    // No slope is formed on this path, so the dE/du test does not apply to a pure stress request.
    stress(0) = Curve->eval_Curve_Point(u)(1);
}

// The mode is stored without a check; a mode other than 0 is refused by update_Point at the first
// evaluation.
EvalPtBasis* MatNonLinElastNurbs1D::initialize_Eval_Pt(int workPair, int matMode, int evalPtId) {
    return new EvalPtnonLinElastNurbs1D(evalPtId, matMode, workPair);
}

double MatNonLinElastNurbs1D::get_Eng_Constant(std::string key) {
    if (key == "Rho") return Rho;
    OLVEX_FAIL_LINES("Error in MatNonLinElastNurbs1D::get_Eng_Constant:",
                     "get_Eng_Constant has been called with another string.", " ");
}
