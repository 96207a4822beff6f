/*
 * Scales constant Hooke matrices by a secant modulus read from a stress-strain polyline. A call
 * reduces the strain to one equivalent strain, calc_Secant_Modulus turns that into a modulus, and
 * the matrix of the mode is multiplied by modulus / E. The combined call runs the tangent step and
 * then the stress step, each evaluating the curve for itself. Nothing is stored between calls, so
 * the same strain gives the same answer whatever came before.
 */
#include "fem_kernel/material/linear_elastic/multilinear/MatMultiLinElastIsotropic.h"

#include "math/MathTools.h"
#include "output/LogSinks.h"

#include <cmath>

namespace {

// The lines that refuse the stress-strain curve of material id, with the reason.
olvex_log::Lines curve_Lines(int id, const char* reason) {
    return {olvex_log::format("Error in MatMultiLinElastIsotropic: material %d has an invalid stress-strain curve", id),
            reason};
}

}  // namespace

MatMultiLinElastIsotropic::MatMultiLinElastIsotropic(int id, double e, double nu, double rho,
                                                     double alphaT, double xsi,
                                                     const std::vector<double>& curveStresses,
                                                     const std::vector<double>& curveStrains)
    : MatLinElastBasis(id),
      E(e),
      Nu(nu),
      Rho(rho),
      Alpha_T(alphaT),
      Xsi(xsi),
      D_1D(isotropic_Elastic_Matrix(0, e, nu)),
      D_Plane_Stress(isotropic_Elastic_Matrix(1, e, nu)),
      D_3D(isotropic_Elastic_Matrix(3, e, nu)),
      Curve_Stresses(curveStresses),
      Curve_Strains(curveStrains) {
    if (!(E > 0.0) || !std::isfinite(E)) {
        OLVEX_FAIL_LINES(olvex_log::format(
            "Error in MatMultiLinElastIsotropic: material %d needs a positive Young's modulus (E = %g)", ID, E));
    }
    // The order of the checks matters: equal counts and at least two points have to be settled
    // before the loop and the last test index the curve.
    if (Curve_Stresses.size() != Curve_Strains.size())
        OLVEX_FAIL_LINES(curve_Lines(ID, "The curve needs as many stress values as strain values."));
    if (Curve_Strains.size() < 2) OLVEX_FAIL_LINES(curve_Lines(ID, "The curve needs at least two points."));
    // Strict ascent keeps each segment width above zero, which the slopes in calc_Secant_Modulus
    // divide by. The negated comparison also refuses a NaN strain.
    for (size_t i = 1; i < Curve_Strains.size(); ++i)
        if (!(Curve_Strains[i] > Curve_Strains[i - 1]))
            OLVEX_FAIL_LINES(curve_Lines(ID, "The strains of the curve have to ascend strictly."));
    if (!(Curve_Strains[1] > 0.0))
        OLVEX_FAIL_LINES(curve_Lines(ID, "The strain of the second point of the curve has to be positive."));
}

MatMultiLinElastIsotropic::~MatMultiLinElastIsotropic() {}

// Called before a strain is indexed, so that a vector of the wrong length stops here and is not
// read past its end.
void MatMultiLinElastIsotropic::check_Strain_Size(const Vector& strain, int matMode) {
    if (static_cast<int>(strain.size()) != voigt_Size(matMode))
        OLVEX_FAIL_LINES(olvex_log::headed("MatMultiLinElastIsotropic::check_Strain_Size", strain_Size_Lines()));
}

// Evaluates the von Mises stress of the plane-stress law directly from the strains, with E
// cancelled. For Nu = 0.3 and the uniaxial stress state (0.001, -0.0003, 0) the radicand is
// 3.871e-7 + 4.41e-7 = 8.281e-7, its root 0.00091, and dividing by 0.91 gives back 0.001, the
// axial strain.
double MatMultiLinElastIsotropic::calc_eq_strain(Vector strain) {
    if (strain.size() != 3) {
        OLVEX_FAIL_LINES("Error in MatMultiLinElastIsotropic::calc_eq_strain:",
                         "The requested value is just available for Plane Stress case.", "Multi-linear Elasticity ");
    }
    const double e0 = strain(0);
    const double e1 = strain(1);
    const double e2 = strain(2);
    const double sum = e0 + e1;
    double radicand = sum * sum * (Nu * Nu + 1.0 - Nu) -
                      3.0 * (1.0 - Nu) * (1.0 - Nu) * (e0 * e1 - e2 * e2);
    // The radicand is a sum of squares; rounding may take it just below zero.
    if (radicand < 0.0) radicand = 0.0;
    return std::sqrt(radicand) / (1.0 - Nu * Nu);
}

// Adds up the stress increments of the passed segments and divides by the strain. For the points
// (0, 0), (0.001, 200), (0.003, 300) and a strain of 0.002, j becomes 2, the sum is 200 + 0.001 *
// 50000 = 250 and the secant modulus is 125000.
double MatMultiLinElastIsotropic::calc_Secant_Modulus(double eqStrain, double& curveStress) {
    const std::vector<double>& x = Curve_Strains;
    const std::vector<double>& y = Curve_Stresses;
    const size_t n = x.size();
    // slope(i) belongs to the segment from point i-1 to point i.
    auto slope = [&x, &y](size_t i) { return (y[i] - y[i - 1]) / (x[i] - x[i - 1]); };

    // j = 1 + the number of points from the second on whose strain is reached.
    size_t j = 1;
    // Because the strains ascend, the points counted are consecutive from the second on, so x[j -
    // 1] is the last one reached. A strain equal to a point counts as having reached it.
    for (size_t i = 1; i < n; ++i)
        if (x[i] <= eqStrain) ++j;

    // Strains below the second point, zero and negative ones included, use the first slope.
    // Returning the slope itself avoids dividing by a zero strain.
    if (j == 1) {
        curveStress = eqStrain * slope(1);
        return slope(1);
    }
    double stress = 0.0;
    for (size_t k = 1; k < j; ++k) stress += (x[k] - x[k - 1]) * slope(k);
    // Past the last point j equals n and has no segment of its own, so the index is held at the
    // last one. In the example above, a strain of 0.004 gives 300 + 0.001 * 50000 = 350.
    const size_t m = (j <= n - 1) ? j : n - 1;
    stress += (eqStrain - x[j - 1]) * slope(m);
    curveStress = stress;
    // j > 1 means eqStrain >= x[1] > 0 (checked by the constructor).
    return stress / eqStrain;
}

void MatMultiLinElastIsotropic::calc_Tangent_Modulus(int workPair, Vector& strain, int matMode,
                                                     EvalPtBasis*, ElementBasis*, Matrix& tangent,
                                                     void*) {
    check_Work_Pair(workPair);
    double eqStrain = 0.0;
    const Matrix* d = nullptr;
    switch (matMode) {
        case 0:
            check_Strain_Size(strain, 0);
            eqStrain = strain(0);
            d = &D_1D;
            break;
        case 1:
            check_Strain_Size(strain, 1);
            // Equivalent strain from the tensor shear component, then the
            // caller's entry becomes the engineering shear strain.
            eqStrain = calc_eq_strain(strain);
            // This has to follow calc_eq_strain, which expects E12 and would otherwise count the
            // shear twice over. The caller's vector is changed, so a second call needs a freshly
            // filled strain.
            strain(2) *= 2.0;
            d = &D_Plane_Stress;
            break;
        case 3:
            check_Strain_Size(strain, 3);
            strain(3) *= 2.0;
            strain(4) *= 2.0;
            strain(5) *= 2.0;
            eqStrain = calc_eq_strain(strain);  // plane stress only: ends the run
            d = &D_3D;
            break;
        case 2:
        case 4:
            OLVEX_FAIL_LINES(
                olvex_log::headed("MatMultiLinElastIsotropic::calc_Tangent_Modulus", mode_Not_Available_Lines()));
        default:
            OLVEX_FAIL_LINES(
                olvex_log::headed("MatMultiLinElastIsotropic::calc_Tangent_Modulus", unknown_Mode_Lines()));
    }
    double curveStress = 0.0;
    const double secant = calc_Secant_Modulus(eqStrain, curveStress);
    // Scaling the whole matrix leaves Poisson's ratio as it is. With E = 200000 and a secant of
    // 125000 each entry shrinks to 0.625 of its elastic value.
    tangent = (secant * (*d)) / E;
}

void MatMultiLinElastIsotropic::calc_Stress(int workPair, Vector& strain, int matMode, EvalPtBasis*,
                                            ElementBasis*, Vector& stress) {
    check_Work_Pair(workPair);
    double curveStress = 0.0;
    switch (matMode) {
        case 0: {
            check_Strain_Size(strain, 0);
            const double secant = calc_Secant_Modulus(strain(0), curveStress);
            if (stress.size() != 1) stress.resize(1, false);
            stress(0) = secant * D_1D(0, 0) / E * strain(0);
            return;
        }
        case 1: {
            check_Strain_Size(strain, 1);
            // calc_eq_strain takes its argument by value, so the caller's shear entry remains E12
            // and is doubled only in the local g01 below.
            const double secant = calc_Secant_Modulus(calc_eq_strain(strain), curveStress);
            const double factor = secant / E;
            const double e0 = strain(0);
            const double e1 = strain(1);
            const double g01 = 2.0 * strain(2);  // engineering shear strain
            if (stress.size() != 3) stress.resize(3, false);
            for (int i = 0; i < 3; ++i)
                stress(i) = factor * (D_Plane_Stress(i, 0) * e0 + D_Plane_Stress(i, 1) * e1 +
                                      D_Plane_Stress(i, 2) * g01);
            return;
        }
        case 3:
            check_Strain_Size(strain, 3);
            calc_eq_strain(strain);  // plane stress only: ends the run
            OLVEX_FAIL_LINES(olvex_log::headed("MatMultiLinElastIsotropic::calc_Stress", unknown_Mode_Lines()));
        default: OLVEX_FAIL_LINES(olvex_log::headed("MatMultiLinElastIsotropic::calc_Stress", unknown_Mode_Lines()));
    }
}

void MatMultiLinElastIsotropic::calc_Tangent_Modulus_And_Stress(int workPair, Vector& strain,
                                                                int matMode, EvalPtBasis* evalPt,
                                                                ElementBasis* element,
                                                                Matrix& tangent, Vector& stress) {
    check_Work_Pair(workPair);
    // The stress reads the strain as given (tensor shear); the tangent step
    // turns the caller's shear entry into the engineering shear strain.
    Vector given(strain);
    // The trailing nullptr selects the seven-argument secant overload; with six arguments the call
    // would go to the inherited virtual one. Zero is passed as work pair because the caller's
    // value was checked above.
    calc_Tangent_Modulus(0, strain, matMode, evalPt, element, tangent, nullptr);
    calc_Stress(0, given, matMode, evalPt, element, stress);
}

EvalPtBasis* MatMultiLinElastIsotropic::initialize_Eval_Pt(int workPair, int, int) {
    check_Work_Pair(workPair);
    return nullptr;
}

double MatMultiLinElastIsotropic::get_Eng_Constant(std::string key) {
    return isotropic_Eng_Constant(key, "MatMultiLinElastIsotropic", Rho, E, Nu, Alpha_T, Xsi);
}

// Inverts the unscaled elastic matrix, so the curve plays no part in the result. The shear entry
// comes out as 2 E12, whereas calc_Stress reads E12. The stress is a copy, so resizing the strain
// cannot disturb it even if the caller passes one vector for both.
void MatMultiLinElastIsotropic::calc_Strain_From_Stress(Vector stress, Vector& strain) {
    if (stress.size() != 3)
        OLVEX_FAIL_LINES(olvex_log::headed("MatMultiLinElastIsotropic::calc_Strain_From_Stress", strain_Size_Lines()));
    const Matrix inverse = compute_inverse(D_Plane_Stress);
    strain.resize(3, false);
    strain = boost::numeric::ublas::prod(inverse, stress);
}
