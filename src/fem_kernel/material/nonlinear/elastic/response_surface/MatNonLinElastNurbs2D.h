#ifndef OLVEX_FEM_KERNEL_MATERIAL_NONLINEAR_ELASTIC_RESPONSE_SURFACE_MATNONLINELASTNURBS2D_H
#define OLVEX_FEM_KERNEL_MATERIAL_NONLINEAR_ELASTIC_RESPONSE_SURFACE_MATNONLINELASTNURBS2D_H

// Plane-stress nonlinear elastic material whose law is NURBS geometry:
// - the S11 surface with coordinates (E11, E22, S11),
// - the S22 surface with coordinates (E11, E22, S22),
// - the S12 curve with coordinates (E12, S12).
// For a strain (E11, E22, E12) its evaluation point searches the parameters
// at which the strain coordinates equal the strain; the stresses are the
// third (second) coordinates there. The normal-stress tangent comes from the
// chain rule through the inverse of the (E11, E22) Jacobian of each surface.
//
// Shear: the strain's third entry is the tensor shear E12, read straight
// off the S12 curve, and the stress is the tensor S12. The tangent acts on
// the engineering shear gamma = 2 E12, like every plane material, so its
// entry (2, 2) is dS12/dGamma = 1/2 dS12/dE12. No surface or curve is owned.
// For material mode 1 (the membrane) with work pair 0 only. The caller's
// strain is not changed.

#include "fem_kernel/material/nonlinear/MatNonLinElastBasis.h"

class Nurbs1D;
class Nurbs2D;
class EvalPtnonLinElastNurbs2D;

class MatNonLinElastNurbs2D : public MatNonLinElastBasis {
public:
    MatNonLinElastNurbs2D(int id, double rho, int maxIter, double tolRel, int nGuess, Nurbs2D* s11, Nurbs2D* s22,
                          Nurbs1D* s12);
    ~MatNonLinElastNurbs2D() override;

    void calc_Tangent_Modulus_And_Stress(int workPair, Vector& strain, int matMode, EvalPtBasis* evalPt,
                                         ElementBasis* element, Matrix& tangent, Vector& stress) override;
    void calc_Tangent_Modulus(int workPair, Vector& strain, int matMode, EvalPtBasis* evalPt,
                              ElementBasis* element, Matrix& tangent) override;
    void calc_Stress(int workPair, Vector& strain, int matMode, EvalPtBasis* evalPt, ElementBasis* element,
                     Vector& stress) override;

    // A new EvalPtnonLinElastNurbs2D (point number, mode, work pair).
    EvalPtBasis* initialize_Eval_Pt(int workPair, int matMode, int evalPtId) override;
    using MaterialBasis::initialize_Eval_Pt;

    // "Rho" only.
    double get_Eng_Constant(std::string key) override;
    bool is_Nonlinear() override { return true; }
    int get_Conjungate_Work_Pair() override { return 0; }
    std::string get_Mat_Type() override { return "ResponseSurfaceNurbs2D"; }

private:
    // Checks point, mode and work pair; searches the parameters when the
    // strain changed; returns them (S11 pair, S22 pair, S12 parameter).
    void update_Point(int workPair, const Vector& strain, EvalPtBasis* evalPt, std::vector<Vector>& parameters);
    // (dz/dE11, dz/dE22) of a surface at (u, v); a singular (E11, E22)
    // Jacobian ends the run naming the surface and the strain.
    void surface_Slopes(const Nurbs2D* surface, const char* name, const Vector& param, const Vector& strain,
                        double& dE11, double& dE22) const;
    // dS12/dE12 of the curve at u; a curve whose strain coordinate does not
    // change there ends the run.
    double curve_Slope(double u, const Vector& strain) const;
    void fill_Tangent(const std::vector<Vector>& parameters, const Vector& strain, Matrix& tangent) const;
    void fill_Stress(const std::vector<Vector>& parameters, Vector& stress) const;

    Nurbs2D* S11;
    Nurbs2D* S22;
    Nurbs1D* S12;
    int NGuess;  // kept; no operation uses it
    int ItMax;
    double Rho;
    double ItEps;
};

#endif
