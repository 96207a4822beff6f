#ifndef OLVEX_FEM_KERNEL_MATERIAL_LINEAR_ELASTIC_MULTILINEAR_MATMULTILINELASTISOTROPIC_H
#define OLVEX_FEM_KERNEL_MATERIAL_LINEAR_ELASTIC_MULTILINEAR_MATMULTILINELASTISOTROPIC_H

// Isotropic elastic material whose stiffness follows a stress-strain curve
// given as a polyline of points (x_i strains, y_i stresses), by secant
// stiffness: the strain of a point is reduced to one equivalent strain, the
// curve gives the stress of that strain, and the isotropic Hooke matrices are
// scaled by secant modulus / E. Tangent and stress both use the scaled matrix,
// so the "tangent" is a secant stiffness. No history, no state per point.
//
// The curve is read as passing through the origin with its first slope below
// x_1, and continues with its last slope beyond the last point.
//
// Shear convention (plane stress): the shear entry of the strain is the tensor
// component E12, as the membrane element hands it. The equivalent strain is
// the von Mises stress of the plane-stress Hooke law divided by E, formed from
// (E11, E22, E12); the stress is (Es/E) * D * (E11, E22, 2 E12), i.e. Es/E * G
// times the engineering shear strain. calc_Tangent_Modulus_And_Stress leaves
// 2 E12 in the caller's shear entry (the tangent step doubles it in place);
// calc_Stress on its own leaves the caller's strain unchanged.
//
// Modes: 0 (the strain itself is the equivalent strain, sign included) and
// 1; mode 3 ends in calc_eq_strain, which knows the plane-stress case only.

#include "fem_kernel/material/linear_elastic/MatLinElastBasis.h"

#include <vector>

class MatMultiLinElastIsotropic : public MatLinElastBasis {
public:
    // Refuses (fatal) a curve of fewer than two points, stresses and strains
    // of different counts, strains that do not ascend, a second point whose
    // strain is not positive (the secant at strain 0 would be undefined) and
    // E <= 0 (the divisor of the scaling).
    MatMultiLinElastIsotropic(int id, double e, double nu, double rho, double alphaT, double xsi,
                              const std::vector<double>& curveStresses,
                              const std::vector<double>& curveStrains);
    ~MatMultiLinElastIsotropic() override;

    // Work-pair check, the tangent overload below, then calc_Stress of the
    // strain as the caller gave it.
    void calc_Tangent_Modulus_And_Stress(int workPair, Vector& strain, int matMode,
                                         EvalPtBasis* evalPt, ElementBasis* element,
                                         Matrix& tangent, Vector& stress) override;
    // The virtual tangent keeps the failing default: the tangent is reached
    // through calc_Tangent_Modulus_And_Stress only.
    using MaterialBasis::calc_Tangent_Modulus;
    // Secant stress of the strain (see the header comment).
    void calc_Stress(int workPair, Vector& strain, int matMode,
                     EvalPtBasis* evalPt, ElementBasis* element, Vector& stress) override;

    // Without stored vectors: null (no state per point).
    EvalPtBasis* initialize_Eval_Pt(int workPair, int matMode, int evalPtId) override;
    // With stored vectors: the failing default.
    using MaterialBasis::initialize_Eval_Pt;

    // Keys "Rho", "E", "Nu", "Alpha_T", "Xsi".
    double get_Eng_Constant(std::string key) override;
    void get_E_Nu_Xsi(double& e, double& nu, double& xsi) override {
        e = E;
        nu = Nu;
        xsi = Xsi;
    }
    bool is_Nonlinear() override { return false; }
    int get_Conjungate_Work_Pair() override { return 0; }
    std::string get_Mat_Type() override { return "MatMultiLinElastIsotropic"; }

    // Equivalent strain of a plane-stress strain (E11, E22, E12), E12 the
    // tensor shear component: von Mises stress of the plane-stress Hooke law
    // divided by E. Any other size fails.
    double calc_eq_strain(Vector strain);
    // Secant modulus of the curve at the equivalent strain; writes the curve
    // stress of that strain.
    double calc_Secant_Modulus(double eqStrain, double& curveStress);
    // The secant tangent: (Es / E) * D of the mode. Mode 1 doubles the
    // caller's shear entry in place (after forming the equivalent strain from
    // the tensor component), mode 3 doubles strain(3..5) and then fails in
    // calc_eq_strain. The last argument is not read.
    void calc_Tangent_Modulus(int workPair, Vector& strain, int matMode, EvalPtBasis* evalPt,
                              ElementBasis* element, Matrix& tangent, void* unused);
    // strain = inverse(plane-stress matrix) * stress (three entries, engineering shear).
    void calc_Strain_From_Stress(Vector stress, Vector& strain);

private:
    // Ends the run unless the strain has the Voigt size of the mode.
    static void check_Strain_Size(const Vector& strain, int matMode);

    double E;
    double Nu;
    double Rho;
    double Alpha_T;
    double Xsi;
    Matrix D_1D;
    Matrix D_Plane_Stress;
    Matrix D_3D;
    std::vector<double> Curve_Stresses;
    std::vector<double> Curve_Strains;
};

#endif
