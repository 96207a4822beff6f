#ifndef OLVEX_FEM_KERNEL_MATERIAL_LINEAR_ELASTIC_MATLINELASTISOTROPIC_H
#define OLVEX_FEM_KERNEL_MATERIAL_LINEAR_ELASTIC_MATLINELASTISOTROPIC_H

// Hooke's law for an isotropic material given by Young's modulus E and
// Poisson's ratio Nu.
//
// One constant elastic matrix per material mode is built by the constructor
// (one-dimensional, plane stress, plane strain, three-dimensional); they act
// on engineering shear strains, so their shear diagonal holds G.
//
// calc_Stress reads the shear entries of the strain it is given as tensor
// components (E12) and doubles them IN THE CALLER'S VECTOR before the product:
// afterwards the caller's strain holds engineering shear strains (2 E12).
// Rho, Alpha_T and Xsi are only stored, for readers of get_Eng_Constant.

#include "fem_kernel/material/linear_elastic/MatLinElastBasis.h"

class MatLinElastIsotropic : public MatLinElastBasis {
public:
    MatLinElastIsotropic(int id, double e, double nu, double rho, double alphaT, double xsi);
    ~MatLinElastIsotropic() override;

    // The matrix of the mode (1x1, 3x3, 3x3 or 6x6).
    void calc_Tangent_Modulus(int workPair, Vector& strain, int matMode,
                              EvalPtBasis* evalPt, ElementBasis* element, Matrix& tangent) override;
    // stress = matrix of the mode x strain, shear entries of the strain doubled in place.
    void calc_Stress(int workPair, Vector& strain, int matMode,
                     EvalPtBasis* evalPt, ElementBasis* element, Vector& stress) override;

    // With stored vectors: a new EvalPtLinElast carrying them.
    EvalPtBasis* initialize_Eval_Pt(int workPair, int matMode, int evalPtId,
                                    StoredVectors storedVectors) override;
    // Without: no state per point, so null.
    EvalPtBasis* initialize_Eval_Pt(int workPair, int matMode, int evalPtId) override;

    // Keys "Rho", "E", "Nu", "Alpha_T", "Xsi" (case-sensitive).
    double get_Eng_Constant(std::string key) override;
    void get_E_Nu_Xsi(double& e, double& nu, double& xsi) override {
        e = E;
        nu = Nu;
        xsi = Xsi;
    }
    bool is_Nonlinear() override { return false; }
    int get_Conjungate_Work_Pair() override { return 0; }
    std::string get_Mat_Type() override { return "MatLinElastIsotropic"; }

    // The matrix of a mode without work pair, strain or evaluation point.
    void calc_Tangent_Modulus(int matMode, Matrix& tangent);
    // The three-dimensional matrix into a fixed-capacity 6x6; other modes fail.
    void calc_Tangent_Modulus(int matMode, Matrix6& tangent);

private:
    // The matrix of modes 0 to 3; fails for mode 4 and unknown modes.
    const Matrix& matrix_Of_Mode(int matMode) const;

    double E;
    double Nu;
    double Rho;
    double Alpha_T;
    double Xsi;
    Matrix D_1D;
    Matrix D_Plane_Stress;
    Matrix D_Plane_Strain;
    Matrix D_3D;
};

#endif
