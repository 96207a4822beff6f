/*
 * Applies Hooke's law with four elastic matrices built once in the constructor, so later calls
 * only pick the matrix of their mode. Tangent and stress both go through matrix_Of_Mode, which
 * accepts modes 0 to 3 and ends the run otherwise. calc_Stress doubles the shear entries in the
 * caller's own strain vector, so the vector must be refilled with tensor components before it is
 * used for another stress call. Code that changes E or Nu later would have to rebuild the matrices
 * too.
 */
#include "fem_kernel/material/linear_elastic/MatLinElastIsotropic.h"

#include "fem_kernel/eval_pt/eval_linelast/EvalPtLinElast.h"
#include "output/LogSinks.h"

#include <boost/numeric/ublas/operation.hpp>

MatLinElastIsotropic::MatLinElastIsotropic(int id, double e, double nu, double rho, double alphaT,
                                           double xsi)
    : MatLinElastBasis(id),
      E(e),
      Nu(nu),
      Rho(rho),
      Alpha_T(alphaT),
      Xsi(xsi),
      D_1D(isotropic_Elastic_Matrix(0, e, nu)),
      D_Plane_Stress(isotropic_Elastic_Matrix(1, e, nu)),
      D_Plane_Strain(isotropic_Elastic_Matrix(2, e, nu)),
      D_3D(isotropic_Elastic_Matrix(3, e, nu)) {}

MatLinElastIsotropic::~MatLinElastIsotropic() {}

// The reference points into this object and is valid only as long as the material lives.
const MaterialBasis::Matrix& MatLinElastIsotropic::matrix_Of_Mode(int matMode) const {
    switch (matMode) {
        case 0: return D_1D;
        case 1: return D_Plane_Stress;
        case 2: return D_Plane_Strain;
        case 3: return D_3D;
        case 4: OLVEX_FAIL_LINES(olvex_log::headed("MatLinElastIsotropic::matrix_Of_Mode", mode_Not_Available_Lines()));
        default: OLVEX_FAIL_LINES(olvex_log::headed("MatLinElastIsotropic::matrix_Of_Mode", unknown_Mode_Lines()));
    }
}

void MatLinElastIsotropic::calc_Tangent_Modulus(int workPair, Vector&, int matMode, EvalPtBasis*,
                                                ElementBasis*, Matrix& tangent) {
    check_Work_Pair(workPair);
    tangent = matrix_Of_Mode(matMode);
}

void MatLinElastIsotropic::calc_Stress(int workPair, Vector& strain, int matMode, EvalPtBasis*,
                                       ElementBasis*, Vector& stress) {
    check_Work_Pair(workPair);
    const Matrix& d = matrix_Of_Mode(matMode);
    // Checked before the shear entries are touched, because the mode decides which indices are
    // accessed below.
    if (strain.size() != d.size1())
        OLVEX_FAIL_LINES(olvex_log::headed("MatLinElastIsotropic::calc_Stress", strain_Size_Lines()));
    // The shear entries come in as tensor components: turn them into
    // engineering shear strains for the product with the elastic matrix.
    if (matMode == 1 || matMode == 2) {
        // With E = 210 and Nu = 0.3, an entry of 0.001 becomes 0.002 and yields a shear stress of
        // 80.77 * 0.002 = 0.1615.
        strain(2) *= 2.0;
    } else if (matMode == 3) {
        strain(3) *= 2.0;
        strain(4) *= 2.0;
        strain(5) *= 2.0;
    }
    if (&stress == &strain) {
        // The caller passed one vector for both: keep the strain until the product is done.
        Vector product(d.size1());
        // The last argument clears the target before the product is added. The target must be a
        // separate vector, since it is written while the strain is still being read.
        boost::numeric::ublas::axpy_prod(d, strain, product, true);
        stress.swap(product);
        return;
    }
    if (stress.size() != d.size1()) stress.resize(d.size1(), false);
    boost::numeric::ublas::axpy_prod(d, strain, stress, true);
}

EvalPtBasis* MatLinElastIsotropic::initialize_Eval_Pt(int workPair, int matMode, int evalPtId,
                                                      StoredVectors storedVectors) {
    check_Work_Pair(workPair);
    return new EvalPtLinElast(evalPtId, matMode, 0, storedVectors);
}

EvalPtBasis* MatLinElastIsotropic::initialize_Eval_Pt(int workPair, int, int) {
    check_Work_Pair(workPair);
    // Null is a regular result here, not a failure: the calculations of this material ignore the
    // evaluation point.
    return nullptr;
}

double MatLinElastIsotropic::get_Eng_Constant(std::string key) {
    // All the constants are doubles, so the compiler would not notice a swapped order; it has to
    // follow the parameter list of isotropic_Eng_Constant.
    return isotropic_Eng_Constant(key, "MatLinElastIsotropic", Rho, E, Nu, Alpha_T, Xsi);
}

void MatLinElastIsotropic::calc_Tangent_Modulus(int matMode, Matrix& tangent) {
    // The tangent does not depend on the strain, so the mode alone is enough.
    tangent = matrix_Of_Mode(matMode);
}

void MatLinElastIsotropic::calc_Tangent_Modulus(int matMode, Matrix6& tangent) {
    // Just the three-dimensional matrix is offered in this fixed 6 x 6 form; mode 4 is refused
    // with the same lines as an unknown mode.
    if (matMode != 3)
        OLVEX_FAIL_LINES(olvex_log::headed("MatLinElastIsotropic::calc_Tangent_Modulus", unknown_Mode_Lines()));
    tangent = D_3D;
}
