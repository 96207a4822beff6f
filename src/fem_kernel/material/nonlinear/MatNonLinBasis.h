#ifndef OLVEX_FEM_KERNEL_MATERIAL_NONLINEAR_MATNONLINBASIS_H
#define OLVEX_FEM_KERNEL_MATERIAL_NONLINEAR_MATNONLINBASIS_H

// Base of every material whose response is nonlinear in the strain. It holds
// no data and adds the tensor forms of stress and tangent:
// - calc_Tangent_Modulus_Tensor fails here (no nonlinear material provides
//   the tangent as a tensor);
// - calc_Tangent_Modulus_And_Stress_Tensor composes calc_Tangent_Modulus_Tensor
//   and the second calc_Stress_Tensor (into a 3x3 stress tensor);
// - the second calc_Stress_Tensor fails here.
// The calc_Stress_Tensor of MaterialBasis (calc_Stress, then the Voigt to
// tensor conversion) keeps working for the nonlinear materials.

#include "fem_kernel/material/MaterialBasis.h"

#include <boost/numeric/ublas/matrix.hpp>

class MatNonLinBasis : public MaterialBasis {
public:
    // A 3x3 tensor (right Cauchy-Green, second Piola-Kirchhoff stress).
    typedef boost::numeric::ublas::bounded_matrix<double, 3, 3> Matrix3;

    explicit MatNonLinBasis(int id);
    ~MatNonLinBasis() override;

    // Fails: "Not defined yet - please update your material".
    void calc_Tangent_Modulus_Tensor(int workPair, Vector& strain, int matMode,
                                     EvalPtBasis* evalPt, ElementBasis* element,
                                     Tensor4& tangent) override;
    // Work pair 0: calc_Tangent_Modulus_Tensor, then the second
    // calc_Stress_Tensor; any other work pair fails before either call.
    virtual void calc_Tangent_Modulus_And_Stress_Tensor(int workPair, Vector& strain, int matMode,
                                                        EvalPtBasis* evalPt, ElementBasis* element,
                                                        Tensor4& tangent, Matrix3& stress);
    using MaterialBasis::calc_Stress_Tensor;
    // The second stress-tensor operation, into a 3x3 tensor. Fails:
    // "Not defined yet - please update your material".
    virtual void calc_Stress_Tensor(int workPair, Vector& strain, int matMode,
                                    EvalPtBasis* evalPt, ElementBasis* element, Matrix3& stress);
};

#endif
