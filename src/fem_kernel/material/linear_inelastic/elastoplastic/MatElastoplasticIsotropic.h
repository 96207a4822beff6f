#ifndef OLVEX_FEM_KERNEL_MATERIAL_LINEAR_INELASTIC_ELASTOPLASTIC_MATELASTOPLASTICISOTROPIC_H
#define OLVEX_FEM_KERNEL_MATERIAL_LINEAR_INELASTIC_ELASTOPLASTIC_MATELASTOPLASTICISOTROPIC_H

// Isotropic linear elasticity with von Mises plasticity and linear isotropic
// hardening, integrated by a closest-point (backward Euler) return mapping
// with its consistent tangent. Plasticity works in plane stress (mode 1);
// modes 0 and 3 of calc_Stress are purely elastic.
//
// Yield function (plane stress, sigma = (s11, s22, s12)):
//   f = sqrt(sigma^T P sigma) - sqrt(2/3) (sigma_Y - K alpha),
//   P = [[2/3, -1/3, 0], [-1/3, 2/3, 0], [0, 0, 2]],
// so that in uniaxial stress sigma = sigma_Y - K * plastic strain: a negative
// K (KMOD) hardens, K = 0 is perfect plasticity; a positive K would soften
// and is refused. Flow: eps_p = eps_p,n + dgamma n, n = df/dsigma
// (engineering shear entry), alpha = alpha_n + sqrt(2/3) dgamma.
//
// The material keeps no state: the history lives in the EvalPtElastoplastic
// that initialize_Eval_Pt creates. Every stress computation in plane stress
// starts from the point's converged pair (eps_p,n, alpha_n): trial stress
// C (eps - eps_p,n) with alpha_n. An elastic step leaves the current plastic
// state at the converged one with a zero multiplier; a plastic step solves the
// closest-point equations (one scalar equation in the multiplier, in the
// common eigenbasis of C and P, by safeguarded Newton) until both the yield
// function and the residual of the flow rule vanish, within at most 100
// iterations. The result is written into the point's current state; only the
// analyses' commit (EvalPtLinInelastBasis::set_Plastic_variables) moves it into
// the converged pair.
//
// Shear convention: the shear entries of the strain are tensor components
// (E12), as the membrane element hands them. In plane stress calc_Stress
// doubles strain(2) in the caller's vector (engineering shear 2 E12) and the
// shear stress is G * 2 E12 in the elastic range. In mode 3 the strain's shear
// entries are read as tensor components as well (the caller's vector is not
// changed). Stress vectors hold tensor components; tangents act on
// engineering shear strains.

#include "fem_kernel/material/linear_inelastic/MatLinInelastBasis.h"

#include <boost/numeric/ublas/matrix.hpp>

class EvalPtElastoplastic;

class MatElastoplasticIsotropic : public MatLinInelastBasis {
public:
    typedef boost::numeric::ublas::bounded_matrix<double, 3, 3> Matrix3;

    // Arguments as the EL-MAT block gives them: EMOD, NUE, DENS, ALPHAT, XSI,
    // YIELD_STRESS, KMOD, HMOD (stored only), YIELD_CRITERIA, EXPONENT (stored
    // only). Refuses (fatal) E <= 0, Nu outside (-1, 1), a yield stress <= 0
    // and a positive KMOD (softening). The criterion is checked when the
    // material is used.
    MatElastoplasticIsotropic(int id, double e, double nu, double rho, double alphaT, double xsi,
                              double yieldStress, double kMod, double hMod,
                              std::string yieldCriterion, double exponent);
    ~MatElastoplasticIsotropic() override;

    // Work pair and criterion checks, calc_Stress, then the tangent of the
    // state that this call produced. Plane stress only (other modes end in
    // the tangent).
    void calc_Tangent_Modulus_And_Stress(int workPair, Vector& strain, int matMode,
                                         EvalPtBasis* evalPt, ElementBasis* element,
                                         Matrix& tangent, Vector& stress) override;
    // The virtual tangent keeps the failing default; the tangent of this
    // material needs the stress (overload below).
    using MaterialBasis::calc_Tangent_Modulus;
    // Mode 0: E eps; mode 1: the return mapping (updates the point's current
    // state); mode 3: D eps (elastic). Other modes fail.
    void calc_Stress(int workPair, Vector& strain, int matMode,
                     EvalPtBasis* evalPt, ElementBasis* element, Vector& stress) override;

    // Mode 1 only: C after an elastic step (zero multiplier, or no plastic
    // strain at all), otherwise the consistent tangent at the given stress.
    // The strain is not read.
    void calc_Tangent_Modulus(int workPair, Vector& strain, int matMode, EvalPtBasis* evalPt,
                              ElementBasis* element, Matrix& tangent, const Vector& stress);
    // Consistent tangent at the stress with the point's multiplier:
    // Xi - (Xi n)(n^T Xi) / (n^T Xi n - 2/3 K), Xi = (C^-1 + dgamma d2f/dsigma2)^-1.
    void calc_EP_Tangent_Modulus(int workPair, int matMode, EvalPtBasis* evalPt,
                                 ElementBasis* element, Matrix& tangent, const Vector& stress);
    // The yield function f at the stress (3 entries) and equivalent plastic
    // strain alpha; mode 1 and "VON_MISES" only.
    void yield_condition(int workPair, int matMode, const Vector& stress, double& yieldValue,
                         double alpha);
    // The elastic matrix of the mode ([E], C, D); modes 1 and 3 double the
    // shear entries of the caller's strain in place.
    void calc_Elastic_Tangent_Modulus(int workPair, Vector& strain, int matMode, EvalPtBasis* evalPt,
                                      ElementBasis* element, Matrix& elastic);

    // A new EvalPtElastoplastic (id, mode, work pair 0).
    EvalPtBasis* initialize_Eval_Pt(int workPair, int matMode, int evalPtId) override;
    // With stored vectors: the failing default.
    using MaterialBasis::initialize_Eval_Pt;

    // Keys "Rho", "E", "Nu", "Alpha_T", "Xsi".
    double get_Eng_Constant(std::string key) override;
    bool is_Nonlinear() override { return false; }
    int get_Conjungate_Work_Pair() override { return 0; }
    std::string get_Mat_Type() override { return "ElastoplasticIsotropic"; }

private:
    // The point as the material's own evaluation point; anything else ends the run.
    EvalPtElastoplastic* elastoplastic_Point(EvalPtBasis* evalPt, const char* where) const;
    // The plane-stress return mapping; strain has three entries, shear already engineering.
    void return_Mapping(const Vector& strain, EvalPtElastoplastic* point, Vector& stress);
    // sigma^T P sigma, computed as a sum of squares.
    static double norm_P_Squared(double s11, double s22, double s12);

    double E;
    double Nu;
    double Rho;
    double Alpha_T;
    double Xsi;
    Matrix D_1D;
    Matrix C;
    Matrix D_3D;
    double Yield_Stress;
    double K;
    double H;
    std::string Yield_Criterion;
    Matrix3 P;
    double Exponent;
    Matrix3 C_Inverse;
};

#endif
