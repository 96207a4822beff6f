#ifndef OLVEX_FEM_KERNEL_MATERIAL_LINEAR_ELASTIC_MATLINELASTORTHOTROPIC_H
#define OLVEX_FEM_KERNEL_MATERIAL_LINEAR_ELASTIC_MATLINELASTORTHOTROPIC_H

// Linear elastic orthotropic material for membranes in plane stress
// (the Muensch-Reinhardt model): Young's moduli Ek (direction 1) and Es
// (direction 2), Poisson's ratio Nuks, shear modulus G; density Rho is only
// stored. Direction 1 of the Voigt order is the direction of Ek; the material
// knows no frame of its own.
//
// Only material mode 1 (plane stress) is supported. The plane-stress matrix is
// built once by the constructor; with x = Nuks^2 Ek / Es:
//   [Ek/(1-x)       Nuks Ek/(1-x)  0]
//   [Nuks Ek/(1-x)  Es/(1-x)       0]
//   [0              0              G]
// It acts on engineering shear strains.
//
// Shear convention: calc_Stress reads the shear entry of the strain as the
// tensor component E12, as the membrane element hands it (and as the
// isotropic materials read it), and applies the matrix to (E11, E22, 2 E12),
// so the shear stress is G * gamma12. The caller's strain is not changed.

#include "fem_kernel/material/linear_elastic/MatLinElastBasis.h"

class MatLinElastOrthotropic : public MatLinElastBasis {
public:
    // Refuses (fatal) Ek <= 0, Es <= 0, G < 0 and Nuks^2 Ek / Es >= 1, for
    // which the matrix would be undefined or not positive definite.
    MatLinElastOrthotropic(int id, double ek, double es, double nuks, double rho, double g);
    ~MatLinElastOrthotropic() override;

    // Mode 1: a copy of the plane-stress matrix; any other mode fails.
    void calc_Tangent_Modulus(int workPair, Vector& strain, int matMode,
                              EvalPtBasis* evalPt, ElementBasis* element, Matrix& tangent) override;
    // Mode 1: plane-stress matrix x (E11, E22, 2 E12); any other mode or a
    // strain of other than three entries fails.
    void calc_Stress(int workPair, Vector& strain, int matMode,
                     EvalPtBasis* evalPt, ElementBasis* element, Vector& stress) override;

    // With stored vectors: a new EvalPtLinElastOrthotropic carrying them.
    EvalPtBasis* initialize_Eval_Pt(int workPair, int matMode, int evalPtId,
                                    StoredVectors storedVectors) override;
    // Without: no state per point, so null.
    EvalPtBasis* initialize_Eval_Pt(int workPair, int matMode, int evalPtId) override;

    // Keys "Ek", "Es", "Nuks", "Rho", "G" (case-sensitive).
    double get_Eng_Constant(std::string key) override;
    bool is_Nonlinear() override { return false; }
    std::string get_Mat_Type() override { return "MatLinElastOrthotropic"; }

private:
    double Ek;
    double Es;
    double Nuks;
    double Rho;
    double G;
    Matrix D_Plane_Stress;
};

#endif
