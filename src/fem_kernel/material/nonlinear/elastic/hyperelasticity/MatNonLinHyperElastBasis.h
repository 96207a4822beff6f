#ifndef OLVEX_FEM_KERNEL_MATERIAL_NONLINEAR_ELASTIC_HYPERELASTICITY_MATNONLINHYPERELASTBASIS_H
#define OLVEX_FEM_KERNEL_MATERIAL_NONLINEAR_ELASTIC_HYPERELASTICITY_MATNONLINHYPERELASTBASIS_H

// Base of the hyperelastic materials: the second Piola-Kirchhoff stress S
// follows from the right Cauchy-Green tensor C. A derived material gives S(C)
// (calc_PK2_Stress_From_C) and the elasticity tensor dS/dE at C
// (calc_Elasticity_Tensor). From these the base provides:
// - the static condensation of a 6x6 Voigt tangent to the plane-stress (3x3,
//   order 11, 22, 12) and one-dimensional (1x1) tangents;
// - enforce_Plane_Stress_Condition: corrects C33 until S33 = 0 (membranes);
// - enforce_OneD_Stress_Condition: corrects C22 and C33 until S22 = S33 = 0
//   (trusses).
// The iterations step by S / T (T = dS/dE = 2 dS/dC), i.e. half a Newton step
// in C: for a stress linear in C every pass halves the residual. They stop
// when the residual relative to the first one is below 1e-9 (after at least
// one correction), when the first residual is below 10 x 2.22e-15 (nothing to
// do), or after 100 corrections with an error line (the run goes on with the
// last C). Their progress goes to the debug channel.

#include "fem_kernel/material/nonlinear/MatNonLinElastBasis.h"

class MatNonLinHyperElastBasis : public MatNonLinElastBasis {
public:
    explicit MatNonLinHyperElastBasis(int id);
    ~MatNonLinHyperElastBasis() override;

    // Mode 0: 1x1 a - b K^-1 b^T (indices 1, 2 condensed); mode 1: 3x3 of
    // indices (0, 1, 5) with index 2 condensed; modes 2 and 4: a debug note,
    // output unchanged; mode 3 and unknown modes fail. A zero pivot (D(2,2) or
    // the 2x2 determinant) ends the run.
    virtual void calc_Static_Condensation(int matMode, const Matrix6& voigt, Matrix& condensed);
    // S for C (both 3x3).
    virtual void calc_PK2_Stress_From_C(const Matrix3& rightCauchyGreen, Matrix3& stress) = 0;
    // The elasticity tensor dS/dE at C; the tensor is given 3x3x3x3 entries.
    virtual void calc_Elasticity_Tensor(const Matrix3& rightCauchyGreen, Tensor4& tensor) = 0;

    // out = C with C(2,2) corrected until S(2,2) vanishes.
    void enforce_Plane_Stress_Condition(const Matrix3& rightCauchyGreen, Matrix3& corrected);
    // out = C with C(1,1) and C(2,2) corrected until S(1,1) and S(2,2) vanish.
    void enforce_OneD_Stress_Condition(const Matrix3& rightCauchyGreen, Matrix3& corrected);

protected:
    double Abs_Tolerance;
    double Rel_Tolerance;
    int Max_Iterations;
};

#endif
