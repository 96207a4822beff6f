#ifndef OLVEX_FEM_KERNEL_MATERIAL_NONLINEAR_ELASTIC_HYPERELASTICITY_MATNONLINHYPERELASTSTVENKIRISO_H
#define OLVEX_FEM_KERNEL_MATERIAL_NONLINEAR_ELASTIC_HYPERELASTICITY_MATNONLINHYPERELASTSTVENKIRISO_H

// Isotropic St. Venant-Kirchhoff material for large deformations:
//   S = lambda tr(E) I + 2 mu E,   E = (C - I) / 2,
// with the Lame constants lambda = nu E / ((1 + nu)(1 - 2 nu)) and
// mu = E / (2 (1 + nu)) of Young's modulus E and Poisson's ratio nu.
//
// The strain an element passes is the Green-Lagrange strain in the Voigt
// order of the mode; its shear entries are tensor components (E12, not
// 2 E12), so the shear stress is 2 mu E12 = G * gamma12. The strain is not
// changed. In plane stress (mode 1) C33, in one dimension (mode 0) C22 and
// C33 are first corrected until the out-of-plane stresses vanish. The tangent
// is constant: the 6x6 Voigt matrix and its condensations to plane stress and
// one dimension, built once by the constructor; it maps engineering shear
// strains to stresses. No state per integration point.

#include "fem_kernel/material/nonlinear/elastic/hyperelasticity/MatNonLinHyperElastBasis.h"

class MatNonLinHyperElastStVenKirIso : public MatNonLinHyperElastBasis {
public:
    // Refuses (fatal) E <= 0 and nu outside (-1, 0.5), for which the Lame
    // constants are undefined or the tangent is not positive definite.
    MatNonLinHyperElastStVenKirIso(int id, double e, double nu, double rho);
    ~MatNonLinHyperElastStVenKirIso() override;

    // Copies the stored tangent of modes 0, 1 and 3.
    void calc_Tangent_Modulus(int workPair, Vector& strain, int matMode,
                              EvalPtBasis* evalPt, ElementBasis* element, Matrix& tangent) override;
    // S of the strain in modes 0, 1 and 3 (Voigt vector of the mode).
    void calc_Stress(int workPair, Vector& strain, int matMode,
                     EvalPtBasis* evalPt, ElementBasis* element, Vector& stress) override;

    // Without stored vectors: null (no state per point).
    EvalPtBasis* initialize_Eval_Pt(int workPair, int matMode, int evalPtId) override;
    // With stored vectors: the failing default.
    using MaterialBasis::initialize_Eval_Pt;

    // Keys "Rho", "E", "Nu".
    double get_Eng_Constant(std::string key) override;
    bool is_Nonlinear() override { return true; }
    int get_Conjungate_Work_Pair() override { return 0; }
    std::string get_Mat_Type() override { return "StVenantKirchoff"; }

    void calc_PK2_Stress_From_C(const Matrix3& rightCauchyGreen, Matrix3& stress) override;
    // Constant: T_ijkl = mu (d_jk d_il + d_jl d_ik) + lambda d_ij d_kl; C is not read.
    void calc_Elasticity_Tensor(const Matrix3& rightCauchyGreen, Tensor4& tensor) override;

private:
    double lambda() const;
    double mu() const;

    double E;
    double Nu;
    double Rho;
    Matrix6 D_3D;
    Matrix D_Plane_Stress;
    Matrix D_1D;
};

#endif
