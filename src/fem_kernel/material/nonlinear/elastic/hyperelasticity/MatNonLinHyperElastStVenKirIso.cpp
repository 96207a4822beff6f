/*
 * Evaluates stress and tangent of a law that is linear between Green-Lagrange strain and second
 * Piola-Kirchhoff stress. The constructor checks the constants, builds the fourth-order tensor and
 * condenses it, so a tangent request just copies a stored matrix. A stress request rebuilds the
 * 3x3 strain tensor, turns it into C, has C corrected for the reduced modes and ends in
 * calc_PK2_Stress_From_C. The elastic data is set during construction and not written afterwards,
 * so repeated calls with the same strain give the same result.
 */
#include "fem_kernel/material/nonlinear/elastic/hyperelasticity/MatNonLinHyperElastStVenKirIso.h"

#include "output/LogSinks.h"

#include <cmath>

MatNonLinHyperElastStVenKirIso::MatNonLinHyperElastStVenKirIso(int id, double e, double nu, double rho)
    : MatNonLinHyperElastBasis(id),
      E(e),
      Nu(nu),
      Rho(rho),
      D_3D(6, 6),
      D_Plane_Stress(3, 3, 0.0),
      D_1D(1, 1, 0.0) {
    // Written as negated comparisons so that a NaN fails them too: NaN > 0.0 is false, and the
    // negation refuses it. Infinity passes E > 0.0 and therefore needs the isfinite test.
    if (!(E > 0.0) || !std::isfinite(E) || !(Nu > -1.0 && Nu < 0.5)) {
        OLVEX_FAIL_LINES(
            olvex_log::format("Error in MatNonLinHyperElastStVenKirIso: material %d has invalid elastic constants", ID),
            olvex_log::format("E = %g, Nu = %g; required: E > 0 and -1 < Nu < 0.5.", E, Nu));
    }
    // The Matrix3 passed here has no values set, which does not matter because
    // calc_Elasticity_Tensor leaves C unread. The empty tensor gets its shape in that call.
    Tensor4 tensor;
    calc_Elasticity_Tensor(Matrix3(3, 3), tensor);
    trans_D_Tensor2Voigt(tensor, D_3D);
    // Both reduced matrices come from D_3D, so it has to be filled first. With E = 200 and Nu =
    // 0.25 its entry (0, 0) is 240; condensing out both transverse normal stresses leaves E
    // itself, 200.
    calc_Static_Condensation(1, D_3D, D_Plane_Stress);
    calc_Static_Condensation(0, D_3D, D_1D);
}

MatNonLinHyperElastStVenKirIso::~MatNonLinHyperElastStVenKirIso() {}

// For E = 200 and Nu = 0.25 this is 50 / (1.25 * 0.5) = 80, and mu() gives 200 / 2.5 = 80 as well.
// A negative Nu, which the constructor admits down to -1, makes lambda negative.
double MatNonLinHyperElastStVenKirIso::lambda() const {
    return Nu * E / ((1.0 + Nu) * (1.0 - 2.0 * Nu));
}

double MatNonLinHyperElastStVenKirIso::mu() const { return E / (2.0 * (1.0 + Nu)); }

// The strain parameter stays unnamed because a linear law has the same tangent at each strain.
// Modes 2 and 4 fail with a message of their own, apart from unknown modes.
void MatNonLinHyperElastStVenKirIso::calc_Tangent_Modulus(int workPair, Vector&, int matMode,
                                                          EvalPtBasis*, ElementBasis*,
                                                          Matrix& tangent) {
    check_Work_Pair(workPair);
    switch (matMode) {
        case 0: tangent = D_1D; return;
        case 1: tangent = D_Plane_Stress; return;
        case 3: tangent = D_3D; return;
        case 2:
        case 4:
            OLVEX_FAIL_LINES(
                olvex_log::headed("MatNonLinHyperElastStVenKirIso::calc_Tangent_Modulus", mode_Not_Available_Lines()));
        default:
            OLVEX_FAIL_LINES(
                olvex_log::headed("MatNonLinHyperElastStVenKirIso::calc_Tangent_Modulus", unknown_Mode_Lines()));
    }
}

void MatNonLinHyperElastStVenKirIso::calc_Stress(int workPair, Vector& strain, int matMode,
                                                 EvalPtBasis*, ElementBasis*, Vector& stress) {
    check_Work_Pair(workPair);
    if (matMode == 2 || matMode == 4)
        OLVEX_FAIL_LINES("Error in MatNonLinHyperElastStVenKirIso::calc_Stress:",
                         "The requested Stress Tensor is not available yet.", " ");
    if (matMode != 0 && matMode != 1 && matMode != 3)
        OLVEX_FAIL_LINES(olvex_log::headed("MatNonLinHyperElastStVenKirIso::calc_Stress", unknown_Mode_Lines()));
    // The branches below read up to entry 0, 2 or 5 depending on the mode, so a vector of the
    // wrong length has to stop here.
    if (static_cast<int>(strain.size()) != voigt_Size(matMode))
        OLVEX_FAIL_LINES(olvex_log::headed("MatNonLinHyperElastStVenKirIso::calc_Stress", strain_Size_Lines()));

    // Green-Lagrange strain tensor with tensor shear components.
    Matrix3 green(3, 3);
    // A new uBLAS matrix has no defined values, and modes 0 and 1 set just some of the nine
    // entries.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) green(i, j) = 0.0;
    if (matMode == 0) {
        green(0, 0) = strain(0);
    } else if (matMode == 1) {
        green(0, 0) = strain(0);
        green(1, 1) = strain(1);
        green(0, 1) = green(1, 0) = strain(2);
    } else {
        green(0, 0) = strain(0);
        green(1, 1) = strain(1);
        green(2, 2) = strain(2);
        green(1, 2) = green(2, 1) = strain(3);
        green(0, 2) = green(2, 0) = strain(4);
        green(0, 1) = green(1, 0) = strain(5);
    }
    Matrix3 c(3, 3);
    // C = I + 2 E, so a normal strain of 0.02 becomes a diagonal entry of 1.04.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c(i, j) = (i == j ? 1.0 : 0.0) + 2.0 * green(i, j);

    // Starts as a copy so that mode 3, which needs no correction, passes C on unchanged. In mode 0
    // with E = 200, Nu = 0.25 and strain 0.01, the transverse strains must become -0.0025; then
    // S22 = 80 * 0.005 - 160 * 0.0025 = 0 and S11 = 0.4 + 1.6 = 2.
    Matrix3 corrected(c);
    if (matMode == 0) enforce_OneD_Stress_Condition(c, corrected);
    if (matMode == 1) enforce_Plane_Stress_Condition(c, corrected);

    Matrix3 s(3, 3);
    calc_PK2_Stress_From_C(corrected, s);
    trans_PK2_Tensor2Voigt(matMode, Matrix(s), stress);
}

// Undoes the conversion of calc_Stress, then applies the law. C is read completely into green
// before s is resized or written.
void MatNonLinHyperElastStVenKirIso::calc_PK2_Stress_From_C(const Matrix3& c, Matrix3& s) {
    const double lam = lambda();
    const double twoMu = 2.0 * mu();
    Matrix3 green(3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) green(i, j) = 0.5 * (c(i, j) - (i == j ? 1.0 : 0.0));
    const double trace = green(0, 0) + green(1, 1) + green(2, 2);
    s.resize(3, 3, false);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s(i, j) = (i == j ? lam * trace : 0.0) + twoMu * green(i, j);
}

void MatNonLinHyperElastStVenKirIso::calc_Elasticity_Tensor(const Matrix3&, Tensor4& tensor) {
    const double lam = lambda();
    const double m = mu();
    // Reshape only when needed: the iterations call this once per pass with
    // the same tensor.
    bool shaped = tensor.size() == 3;
    for (size_t i = 0; shaped && i < 3; ++i) {
        shaped = tensor[i].size() == 3;
        for (size_t j = 0; shaped && j < 3; ++j) {
            shaped = tensor[i][j].size() == 3;
            for (size_t k = 0; shaped && k < 3; ++k) shaped = tensor[i][j][k].size() == 3;
        }
    }
    // A tensor that already has the shape keeps its old values at this point; the loops below
    // overwrite each of its 81 entries.
    if (!shaped)
        tensor.assign(3, std::vector<std::vector<std::vector<double> > >(
                             3, std::vector<std::vector<double> >(3, std::vector<double>(3, 0.0))));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) {
                    const double djk = (j == k) ? 1.0 : 0.0;
                    const double dil = (i == l) ? 1.0 : 0.0;
                    const double djl = (j == l) ? 1.0 : 0.0;
                    const double dik = (i == k) ? 1.0 : 0.0;
                    const double dij = (i == j) ? 1.0 : 0.0;
                    const double dkl = (k == l) ? 1.0 : 0.0;
                    // With lambda = mu = 80, entry 0000 is 2 mu + lambda = 240, entry 0011 is
                    // lambda = 80 and entry 0101 is mu = 80.
                    tensor[i][j][k][l] = (djk * dil + djl * dik) * m + lam * dij * dkl;
                }
}

// The mode is not looked at here, so an unsupported one is refused later, by calc_Tangent_Modulus
// or calc_Stress.
EvalPtBasis* MatNonLinHyperElastStVenKirIso::initialize_Eval_Pt(int workPair, int, int) {
    check_Work_Pair(workPair);
    rDebug("No evaluation point necessary!!!");
    rDebug(" ");
    return nullptr;
}

double MatNonLinHyperElastStVenKirIso::get_Eng_Constant(std::string key) {
    if (key == "Rho") return Rho;
    if (key == "E") return E;
    if (key == "Nu") return Nu;
    OLVEX_FAIL_LINES("Error in MatNonLinHyperElastStVenKirIso::get_Eng_Constant:",
                     "MatNonLinElastHyperStVenantKichhoff has the following data:", "Lambda,Mu,Rho",
                     "get_Eng_Constant has been called with another string.", " ");
}
