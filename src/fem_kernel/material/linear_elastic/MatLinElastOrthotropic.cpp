/*
 * Builds one 3x3 plane-stress matrix in the constructor and from then on only reads it: the
 * tangent call copies it out, the stress call multiplies it by the strain. Neither looks at the
 * evaluation point or the element, so the result depends on the constants and the strain alone.
 * Both refuse a mode other than 1, while the initialize_Eval_Pt pair checks the work pair only.
 */
#include "fem_kernel/material/linear_elastic/MatLinElastOrthotropic.h"

#include "fem_kernel/eval_pt/eval_linelast/EvalPtLinElastOrthotropic.h"
#include "output/LogSinks.h"

#include <cmath>

namespace {

// The model's name carries a u-umlaut, written as the Latin-1 byte 0xFC.
const char* const kNotPlaneStress =
    "The M\xFC"
    "nsch-Reinhardt material model is only applicable to plane stress problems!";

}  // namespace

MatLinElastOrthotropic::MatLinElastOrthotropic(int id, double ek, double es, double nuks, double rho,
                                               double g)
    : MatLinElastBasis(id), Ek(ek), Es(es), Nuks(nuks), Rho(rho), G(g), D_Plane_Stress(3, 3, 0.0) {
    const bool moduliValid = std::isfinite(Ek) && std::isfinite(Es) && std::isfinite(G) &&
                             std::isfinite(Nuks) && Ek > 0.0 && Es > 0.0 && G >= 0.0;
    // The quotient is formed only after the moduli have passed, so Es = 0 never becomes a divisor.
    // With Ek = 200, Es = 100 and Nuks = 0.5, x = 0.25 * 2 = 0.5, which gives the entries 400, 200
    // and 200.
    const double x = moduliValid ? Nuks * Nuks * Ek / Es : 0.0;
    if (!moduliValid || !(x < 1.0)) {
        OLVEX_FAIL_LINES(
            olvex_log::format("Error in MatLinElastOrthotropic: material %d has invalid elastic constants", ID),
            olvex_log::format("Ek = %g, Es = %g, Nuks = %g, G = %g", Ek, Es, Nuks, G),
            "Required: Ek > 0, Es > 0, G >= 0 and Nuks^2 * Ek / Es < 1.");
    }
    D_Plane_Stress(0, 0) = Ek / (1.0 - x);
    D_Plane_Stress(0, 1) = Nuks * Ek / (1.0 - x);
    // Es cancels, leaving Nuks Ek / (1 - x) as in entry (0, 1); the matrix is symmetric up to
    // rounding.
    D_Plane_Stress(1, 0) = Ek * (Nuks * (Es / (1.0 - x)) / Es);
    D_Plane_Stress(1, 1) = Es / (1.0 - x);
    D_Plane_Stress(2, 2) = (1.0 - x) * G / (1.0 - x);
}

MatLinElastOrthotropic::~MatLinElastOrthotropic() {}

void MatLinElastOrthotropic::calc_Tangent_Modulus(int, Vector&, int matMode, EvalPtBasis*,
                                                  ElementBasis*, Matrix& tangent) {
    if (matMode != 1) OLVEX_FAIL_LINES("Error in MatLinElastOrthotropic::calc_Tangent_Modulus:", kNotPlaneStress, " ");
    tangent = D_Plane_Stress;
}

void MatLinElastOrthotropic::calc_Stress(int, Vector& strain, int matMode, EvalPtBasis*,
                                         ElementBasis*, Vector& stress) {
    if (matMode != 1) OLVEX_FAIL_LINES("Error in MatLinElastOrthotropic::calc_Stress:", kNotPlaneStress, " ");
    // The size is checked before the three entries are read by index below.
    if (strain.size() != 3)
        OLVEX_FAIL_LINES(olvex_log::headed("MatLinElastOrthotropic::calc_Stress", strain_Size_Lines()));
    // The shear entry is the tensor component E12; the matrix acts on the
    // engineering shear strain 2 E12.
    const double e0 = strain(0);
    const double e1 = strain(1);
    const double g01 = 2.0 * strain(2);
    if (stress.size() != 3) stress.resize(3, false);
    for (int i = 0; i < 3; ++i)
        stress(i) = D_Plane_Stress(i, 0) * e0 + D_Plane_Stress(i, 1) * e1 + D_Plane_Stress(i, 2) * g01;
}

EvalPtBasis* MatLinElastOrthotropic::initialize_Eval_Pt(int workPair, int matMode, int evalPtId,
                                                        StoredVectors storedVectors) {
    check_Work_Pair(workPair);
    // The point is allocated here and not kept by the material, so releasing it falls to the
    // receiver.
    return new EvalPtLinElastOrthotropic(evalPtId, matMode, 0, storedVectors);
}

EvalPtBasis* MatLinElastOrthotropic::initialize_Eval_Pt(int workPair, int, int) {
    check_Work_Pair(workPair);
    return nullptr;
}

double MatLinElastOrthotropic::get_Eng_Constant(std::string key) {
    if (key == "Ek") return Ek;
    if (key == "Es") return Es;
    if (key == "Nuks") return Nuks;
    if (key == "Rho") return Rho;
    if (key == "G") return G;
    OLVEX_FAIL_LINES("Error in MatLinElastOrthotropic::get_Eng_Constant:", "Ek, Es, Nuks, Rho, G.",
                     "get_Eng_Constant has been called with another string.", " ");
}
