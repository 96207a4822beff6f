#include "fem_kernel/material/linear_elastic/MatLinElastIsotropic.h"

#include "fem_kernel/eval_pt/eval_linelast/EvalPtLinElast.h"
#include "output/LogSinks.h"

#include <boost/numeric/ublas/operation.hpp>

namespace {

[[noreturn]] void fail_Mode_4() {
    rError("The requested Elasticity Tensor is not available yet.");
    rError(" ");
    olvex_Fatal_Exit();
}

[[noreturn]] void fail_Unknown_Mode() {
    rError("The requested stress-strain-relation is not available.");
    rError("It is either not implemented or makes no sense to use.");
    rError(" ");
    olvex_Fatal_Exit();
}

}  // namespace

MatLinElastIsotropic::MatLinElastIsotropic(int id, double e, double nu, double rho, double alphaT,
                                           double xsi)
    : MatLinElastBasis(id),
      E(e),
      Nu(nu),
      Rho(rho),
      Alpha_T(alphaT),
      Xsi(xsi),
      D_1D(1, 1, 0.0),
      D_Plane_Stress(3, 3, 0.0),
      D_Plane_Strain(3, 3, 0.0),
      D_3D(6, 6, 0.0) {
    const double g = E / (2.0 * (1.0 + Nu));
    const double a = E / ((1.0 - 2.0 * Nu) * (1.0 + Nu));

    D_1D(0, 0) = E;

    D_Plane_Stress(0, 0) = D_Plane_Stress(1, 1) = E / (1.0 - Nu * Nu);
    D_Plane_Stress(0, 1) = D_Plane_Stress(1, 0) = Nu * E / (1.0 - Nu * Nu);
    D_Plane_Stress(2, 2) = g;

    D_Plane_Strain(0, 0) = D_Plane_Strain(1, 1) = (1.0 - Nu) * a;
    D_Plane_Strain(0, 1) = D_Plane_Strain(1, 0) = Nu * a;
    D_Plane_Strain(2, 2) = g;

    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) D_3D(i, j) = (i == j) ? (1.0 - Nu) * a : Nu * a;
    for (int i = 3; i < 6; ++i) D_3D(i, i) = 0.5 * (1.0 - 2.0 * Nu) * a;
}

MatLinElastIsotropic::~MatLinElastIsotropic() {}

const MaterialBasis::Matrix& MatLinElastIsotropic::matrix_Of_Mode(int matMode) const {
    switch (matMode) {
        case 0: return D_1D;
        case 1: return D_Plane_Stress;
        case 2: return D_Plane_Strain;
        case 3: return D_3D;
        case 4: fail_Mode_4();
        default: fail_Unknown_Mode();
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
    if (strain.size() != d.size1()) {
        rError("Size of strain tensor does not fit to the specified stress-strain-relation!");
        rError(" ");
        olvex_Fatal_Exit();
    }
    // The shear entries come in as tensor components: turn them into
    // engineering shear strains for the product with the elastic matrix.
    if (matMode == 1 || matMode == 2) {
        strain(2) *= 2.0;
    } else if (matMode == 3) {
        strain(3) *= 2.0;
        strain(4) *= 2.0;
        strain(5) *= 2.0;
    }
    if (&stress == &strain) {
        // The caller passed one vector for both: keep the strain until the product is done.
        Vector product(d.size1());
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
    return nullptr;
}

double MatLinElastIsotropic::get_Eng_Constant(std::string key) {
    if (key == "Rho") return Rho;
    if (key == "E") return E;
    if (key == "Nu") return Nu;
    if (key == "Alpha_T") return Alpha_T;
    if (key == "Xsi") return Xsi;
    rError("MatLinElastIsotropic has the following data:");
    rError("Rho, Alpha_T, Xsi");
    rError("get_Eng_Constant has been called with another string.");
    rError(" ");
    olvex_Fatal_Exit();
}

void MatLinElastIsotropic::calc_Tangent_Modulus(int matMode, Matrix& tangent) {
    tangent = matrix_Of_Mode(matMode);
}

void MatLinElastIsotropic::calc_Tangent_Modulus(int matMode, Matrix6& tangent) {
    if (matMode != 3) {
        rError("The requested stress-strain-relation is not available.");
        rError("It is either not implemented or makes no sense to use.");
        rError(" ");
        olvex_Fatal_Exit();
    }
    tangent = D_3D;
}
