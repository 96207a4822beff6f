#ifndef OLVEX_FEM_KERNEL_MATERIAL_NONLINEAR_ELASTIC_RESPONSE_SURFACE_MATNONLINELASTNURBS1D_H
#define OLVEX_FEM_KERNEL_MATERIAL_NONLINEAR_ELASTIC_RESPONSE_SURFACE_MATNONLINELASTNURBS1D_H

// One-dimensional nonlinear elastic material whose law is a NURBS curve
// C(u) = (strain, stress, ...): for a strain its evaluation point searches
// the parameter u with C1(u) = strain; the stress is C2(u) and the tangent
// the slope C2'(u) / C1'(u). The curve is not owned. For material mode 0
// (the truss) with work pair 0 only. The caller's strain is not changed.

#include "fem_kernel/material/nonlinear/MatNonLinElastBasis.h"

class Nurbs1D;
class EvalPtnonLinElastNurbs1D;

class MatNonLinElastNurbs1D : public MatNonLinElastBasis {
public:
    MatNonLinElastNurbs1D(int id, double rho, int maxIter, double tolRel, int nGuess, Nurbs1D* curve);
    ~MatNonLinElastNurbs1D() override;

    void calc_Tangent_Modulus_And_Stress(int workPair, Vector& strain, int matMode, EvalPtBasis* evalPt,
                                         ElementBasis* element, Matrix& tangent, Vector& stress) override;
    void calc_Tangent_Modulus(int workPair, Vector& strain, int matMode, EvalPtBasis* evalPt,
                              ElementBasis* element, Matrix& tangent) override;
    void calc_Stress(int workPair, Vector& strain, int matMode, EvalPtBasis* evalPt, ElementBasis* element,
                     Vector& stress) override;

    // A new EvalPtnonLinElastNurbs1D (point number, mode, work pair).
    EvalPtBasis* initialize_Eval_Pt(int workPair, int matMode, int evalPtId) override;
    using MaterialBasis::initialize_Eval_Pt;

    // "Rho" only.
    double get_Eng_Constant(std::string key) override;
    bool is_Nonlinear() override { return true; }
    int get_Conjungate_Work_Pair() override { return 0; }
    std::string get_Mat_Type() override { return "ResponseSurfaceNurbs1D"; }

    const Nurbs1D* get_Curve() const { return Curve; }

private:
    // Checks point, mode and work pair; searches the parameter when the
    // strain changed; returns the point and its parameter u.
    EvalPtnonLinElastNurbs1D* update_Point(int workPair, const Vector& strain, EvalPtBasis* evalPt, double& u);
    // C2'(u) / C1'(u); a curve whose strain coordinate does not change at u
    // ends the run.
    double slope(const Vector& strain, const Matrix& derivatives) const;

    Nurbs1D* Curve;
    int NGuess;  // kept; no operation uses it
    int ItMax;
    double Rho;
    double ItEps;
};

#endif
