/*
 * Computes plane-stress elastoplasticity with a von Mises yield surface by an implicit return
 * mapping. calc_Stress forms a trial stress from the converged plastic state, accepts it or
 * returns it to the yield surface, and stores the plastic strain, multiplier and equivalent
 * plastic strain in the evaluation point. calc_Tangent_Modulus then reads that point to choose
 * between the elastic and the elastoplastic matrix, so the stress call has to come first. The
 * material's own members stay constant after construction; what changes lives in the point. The
 * one- and three-dimensional stresses are purely elastic.
 */
#include "fem_kernel/material/linear_inelastic/elastoplastic/MatElastoplasticIsotropic.h"

#include "fem_kernel/eval_pt/eval_LinInelast/EvalPtElastoplastic.h"
#include "math/MathTools.h"
#include "output/LogSinks.h"

#include <algorithm>
#include <cmath>

namespace {

// A uniaxial stress s has the P-norm sqrt(2/3) |s|, so the yield stress needs the same factor to
// be comparable: at 240 both sides are about 195.96.
const double kSqrtTwoThirds = std::sqrt(2.0 / 3.0);
// Iteration cap of the return mapping.
const int kMaxReturnIterations = 100;
// A trial state with f <= kElasticTolerance * scale counts as elastic; the
// return mapping converges at |f| <= kYieldTolerance * scale and a flow-rule
// residual <= kResidualTolerance * (strain scale).
const double kElasticTolerance = 1e-10;
// Two orders tighter than the elastic test, which leaves room for rounding when a returned state
// is tried again at an unchanged strain.
const double kYieldTolerance = 1e-12;
const double kResidualTolerance = 1e-10;

}  // namespace

MatElastoplasticIsotropic::MatElastoplasticIsotropic(int id, double e, double nu, double rho,
                                                     double alphaT, double xsi, double yieldStress,
                                                     double kMod, double hMod,
                                                     std::string yieldCriterion, double exponent)
    : MatLinInelastBasis(id),
      E(e),
      Nu(nu),
      Rho(rho),
      Alpha_T(alphaT),
      Xsi(xsi),
      D_1D(isotropic_Elastic_Matrix(0, e, nu)),
      C(isotropic_Elastic_Matrix(1, e, nu)),
      D_3D(isotropic_Elastic_Matrix(3, e, nu)),
      Yield_Stress(yieldStress),
      K(kMod),
      H(hMod),
      Yield_Criterion(yieldCriterion),
      P(3, 3),
      Exponent(exponent),
      C_Inverse(3, 3) {
    // Nu is kept strictly between -1 and 1 because the plane-stress law divides by 1 - Nu^2. K <=
    // 0 is what makes the return equation strictly decreasing, so the bracketing in return_Mapping
    // depends on it.
    const bool valid = std::isfinite(E) && E > 0.0 && Nu > -1.0 && Nu < 1.0 &&
                       std::isfinite(Yield_Stress) && Yield_Stress > 0.0 && std::isfinite(K) &&
                       K <= 0.0;
    if (!valid) {
        OLVEX_FAIL_LINES(olvex_log::format("Error in MatElastoplasticIsotropic: material %d has invalid constants", ID),
                         olvex_log::format("EMOD = %g, NUE = %g, YIELD_STRESS = %g, KMOD = %g", E, Nu, Yield_Stress, K),
                         "Required: EMOD > 0, -1 < NUE < 1, YIELD_STRESS > 0 and KMOD <= 0.",
                         "The yield radius is sqrt(2/3) (YIELD_STRESS - KMOD alpha): a negative KMOD hardens, "
                         "a positive KMOD would soften, which is not supported.");
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) P(i, j) = 0.0;
    // P is chosen so that sigma^T P sigma equals norm_P_Squared. The 2 in the shear place makes P
    // sigma deliver an engineering shear component, matching the strains it is added to.
    P(0, 0) = P(1, 1) = 2.0 / 3.0;
    P(0, 1) = P(1, 0) = -1.0 / 3.0;
    P(2, 2) = 2.0;

    // Inverted once here, since the return mapping uses it in each iteration and the tangent uses
    // it again.
    const Matrix inverse = compute_inverse(C);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) C_Inverse(i, j) = inverse(i, j);
}

MatElastoplasticIsotropic::~MatElastoplasticIsotropic() {}

// Writing the quadratic form as a sum of squares keeps cancellation from producing a negative
// value under the callers' square roots. For (240, 0, 0) the bracket is 57600 and the result
// 38400, whose root is 195.96.
double MatElastoplasticIsotropic::norm_P_Squared(double s11, double s22, double s12) {
    // s11^2 - s11 s22 + s22^2 = ((s11 - s22)^2 + s11^2 + s22^2) / 2 >= 0.
    const double d = s11 - s22;
    return (2.0 / 3.0) * (0.5 * (d * d + s11 * s11 + s22 * s22) + 3.0 * s12 * s12);
}

EvalPtElastoplastic* MatElastoplasticIsotropic::elastoplastic_Point(EvalPtBasis* evalPt,
                                                                    const char* where) const {
    // dynamic_cast turns a null pointer as well as a point of another type into null, so one test
    // covers both; the message tells them apart.
    EvalPtElastoplastic* point = dynamic_cast<EvalPtElastoplastic*>(evalPt);
    if (point == nullptr) {
        OLVEX_FAIL_LINES(olvex_log::format("Error in MatElastoplasticIsotropic::%s (material %d):", where, ID),
                         olvex_log::format("The material needs the elastoplastic evaluation point that it created "
                                           "(initialize_Eval_Pt); it was given %s.",
                                           evalPt == nullptr ? "none" : "an evaluation point of another kind"),
                         " ");
    }
    return point;
}

void MatElastoplasticIsotropic::calc_Tangent_Modulus_And_Stress(int workPair, Vector& strain,
                                                                int matMode, EvalPtBasis* evalPt,
                                                                ElementBasis* element,
                                                                Matrix& tangent, Vector& stress) {
    check_Work_Pair(workPair);
    // Checked before calc_Stress so that an unavailable criterion stops the call before the strain
    // or the point is changed.
    if (Yield_Criterion != "VON_MISES")
        OLVEX_FAIL_LINES("Error in MatElastoplasticIsotropic::calc_Tangent_Modulus_And_Stress:",
                         "The requested yield criteria is not available",
                         "It is either not implemented or makes no sense to use");
    // The order is fixed: this call writes the multiplier and plastic strain that the tangent
    // reads, and its stress is the one the tangent is linearised at. It also leaves the
    // engineering shear in the strain, which the tangent call does not read.
    calc_Stress(0, strain, matMode, evalPt, element, stress);
    calc_Tangent_Modulus(0, strain, matMode, evalPt, element, tangent, stress);
}

void MatElastoplasticIsotropic::calc_Stress(int workPair, Vector& strain, int matMode,
                                            EvalPtBasis* evalPt, ElementBasis*, Vector& stress) {
    check_Work_Pair(workPair);
    switch (matMode) {
        // No yield check takes place in this mode, and no evaluation point is needed.
        case 0:
            if (strain.size() != 1)
                OLVEX_FAIL_LINES(olvex_log::headed("MatElastoplasticIsotropic::calc_Stress", strain_Size_Lines()));
            if (stress.size() != 1) stress.resize(1, false);
            stress(0) = E * strain(0);
            return;
        // The doubling below acts on the caller's vector, so repeating the call with the same
        // vector would double the shear again; it has to be refilled with E12 first.
        case 1: {
            if (strain.size() != 3)
                OLVEX_FAIL_LINES(olvex_log::headed("MatElastoplasticIsotropic::calc_Stress", strain_Size_Lines()));
            EvalPtElastoplastic* point = elastoplastic_Point(evalPt, "calc_Stress");
            // Tensor shear component in, engineering shear strain from here on.
            strain(2) *= 2.0;
            return_Mapping(strain, point, stress);
            return;
        }
        case 3: {
            if (strain.size() != 6)
                OLVEX_FAIL_LINES(olvex_log::headed("MatElastoplasticIsotropic::calc_Stress", strain_Size_Lines()));
            // The three-dimensional law divides by 1 - 2 Nu. The constructor admits values up to 1
            // because the plane-stress law stays finite there, so the limit is enforced only where
            // it matters.
            if (!(Nu < 0.5)) {
                OLVEX_FAIL_LINES(
                    olvex_log::format("Error in MatElastoplasticIsotropic::calc_Stress (material %d):", ID),
                    olvex_log::format("The three-dimensional elastic law needs a Poisson's ratio below 0.5 (NUE = %g).",
                                      Nu),
                    " ");
            }
            // Tensor shear components in; the matrix acts on engineering shears.
            Vector engineering(strain);
            // Only the copy is doubled, so unlike mode 1 this mode leaves the caller's strain as
            // it was.
            for (int i = 3; i < 6; ++i) engineering(i) *= 2.0;
            stress = boost::numeric::ublas::prod(D_3D, engineering);
            return;
        }
        default: OLVEX_FAIL_LINES(olvex_log::headed("MatElastoplasticIsotropic::calc_Stress", unknown_Mode_Lines()));
    }
}

// Expects the strain with engineering shear. The start state comes from get_Plastic_variables, and
// the outcome goes back through the three setters on both the elastic and the plastic path, so no
// value of an earlier call lingers in the point.
void MatElastoplasticIsotropic::return_Mapping(const Vector& strain, EvalPtElastoplastic* point,
                                               Vector& stress) {
    Vector convergedPlastic(3, 0.0);
    double convergedAlpha = 0.0;
    point->get_Plastic_variables(convergedPlastic, convergedAlpha);

    // Trial state from the converged plastic state.
    double elastic[3];
    // Both terms carry engineering shear, because the stored plastic strain is itself formed from
    // such a strain at the end of this method.
    for (int i = 0; i < 3; ++i) elastic[i] = strain(i) - convergedPlastic(i);
    double trial[3];
    for (int i = 0; i < 3; ++i)
        trial[i] = C(i, 0) * elastic[0] + C(i, 1) * elastic[1] + C(i, 2) * elastic[2];
    Vector trialStress(3);
    for (int i = 0; i < 3; ++i) trialStress(i) = trial[i];

    double trialYield = 0.0;
    yield_condition(0, 1, trialStress, trialYield, convergedAlpha);
    // A NaN would fail the elastic comparison below and slip into the plastic branch, so it is
    // caught here.
    if (!std::isfinite(trialYield)) {
        OLVEX_FAIL_LINES(
            olvex_log::format("Error in MatElastoplasticIsotropic::calc_Stress (material %d):", ID),
            olvex_log::format("The yield function is not a finite number (f = %g) for the strain (%g, %g, %g).",
                              trialYield, strain(0), strain(1), strain(2)),
            " ");
    }
    // Same radius as in yield_condition. With Yield_Stress = 240, K = -1000 and an equivalent
    // plastic strain of 0.01 it is sqrt(2/3) * 250, about 204.1.
    const double radius = kSqrtTwoThirds * (Yield_Stress - K * convergedAlpha);
    const double trialNorm = std::sqrt(norm_P_Squared(trial[0], trial[1], trial[2]));
    // Makes the tolerances relative, so they do not depend on the unit of stress.
    const double yieldScale = std::max(radius, trialNorm);

    if (stress.size() != 3) stress.resize(3, false);
    if (trialYield <= kElasticTolerance * yieldScale) {
        // Elastic step: the plastic state stays the converged one.
        for (int i = 0; i < 3; ++i) stress(i) = trial[i];
        point->set_Plastic_Strain(convergedPlastic);
        // The zero multiplier is the signal by which calc_Tangent_Modulus recognises an elastic
        // step.
        point->set_Plastic_Multiplier(0.0);
        point->set_Equivalent_Plastic_Strain(convergedAlpha);
        return;
    }

    // Plastic step. C and P share the eigenbasis (1,1,0)/sqrt2, (1,-1,0)/sqrt2,
    // (0,0,1), with eigenvalues c = (E/(1-nu), 2G, G) and p = (1/3, 1, 2).
    // With lambda = dgamma / |sigma|_P the closest-point stress is
    // sigma_i = trial_i / (1 + lambda c_i p_i), and consistency is one
    // strictly decreasing scalar equation in lambda (K <= 0 hardens):
    //   g(lambda) = N - radius + 2/3 K lambda N,   N = |sigma(lambda)|_P.
    const double g = E / (2.0 * (1.0 + Nu));
    const double rootHalf = std::sqrt(0.5);
    // The trial stress in the shared eigenbasis, where each component shrinks by its own factor
    // and no 3x3 system has to be solved.
    const double t[3] = {rootHalf * (trial[0] + trial[1]), rootHalf * (trial[0] - trial[1]), trial[2]};
    const double p[3] = {1.0 / 3.0, 1.0, 2.0};
    // The products c_i p_i. The last two are equal, so the minimum for the upper bound needs only
    // the first two.
    const double a[3] = {E / (3.0 * (1.0 - Nu)), 2.0 * g, 2.0 * g};

    // Starting from the yield strain keeps the residual test from becoming unreachably tight when
    // the strains are tiny.
    double strainScale = radius / E;
    for (int i = 0; i < 3; ++i)
        strainScale = std::max(strainScale, std::max(std::fabs(strain(i)), std::fabs(convergedPlastic(i))));

    // At lambda = trialNorm / (radius * min a) every sigma_i is at most
    // trial_i / (1 + trialNorm / radius), so N < radius and g < 0.
    double lower = 0.0;
    // With E = 210000 and Nu = 0.3 the smaller product is 100000. A trial norm of 300 and a radius
    // of 200 give 1.5e-5, so the factors are at least 2.5 and the norm is at most 120, inside the
    // surface.
    double upper = trialNorm / (radius * std::min(a[0], a[1]));
    double lambda = 0.0;
    double yieldValue = trialYield;
    double slope = 0.0;
    double residual = 0.0;
    double sigma[3] = {trial[0], trial[1], trial[2]};
    double norm = trialNorm;

    for (int iteration = 0;; ++iteration) {
        // Evaluate g and dg/dlambda at lambda.
        double sum = 0.0;
        double dsum = 0.0;
        double s[3];
        for (int i = 0; i < 3; ++i) {
            // At least 1, since lambda and the products are not negative, so the division below
            // cannot blow up.
            const double factor = 1.0 + lambda * a[i];
            s[i] = t[i] / factor;
            sum += p[i] * s[i] * s[i];
            dsum += p[i] * a[i] * s[i] * s[i] / factor;
        }
        norm = std::sqrt(sum);
        // Derivative of the norm: each squared component changes by -2 a_i s_i^2 / factor, and the
        // 2 cancels against the square root.
        const double dnorm = (norm > 0.0) ? -dsum / norm : 0.0;
        // The last term is the growth of the radius: the equivalent plastic strain rises by
        // sqrt(2/3) lambda N, which times -sqrt(2/3) K gives -2/3 K lambda N.
        yieldValue = norm - radius + (2.0 / 3.0) * K * lambda * norm;
        slope = dnorm + (2.0 / 3.0) * K * (norm + lambda * dnorm);
        if (!std::isfinite(yieldValue)) {
            OLVEX_FAIL_LINES(
                olvex_log::format("Error in MatElastoplasticIsotropic::calc_Stress (material %d):", ID),
                olvex_log::format("The yield function is not a finite number (f = %g) in the return mapping.",
                                  yieldValue),
                " ");
        }
        // Rotates back to the (11, 22, 12) components. The rotation is its own inverse, hence the
        // same form as for t.
        sigma[0] = rootHalf * (s[0] + s[1]);
        sigma[1] = rootHalf * (s[0] - s[1]);
        sigma[2] = s[2];

        // Residual of the flow rule: eps_p,n - eps_p + dgamma n, with
        // eps_p = eps - C^-1 sigma and dgamma n = lambda P sigma.
        residual = 0.0;
        // The closed form for s satisfies the flow rule at whatever lambda is tried, so this
        // residual is rounding only. It verifies the result against C_Inverse and P independently
        // of the eigenbasis.
        for (int i = 0; i < 3; ++i) {
            double plastic = strain(i);
            double flow = 0.0;
            for (int j = 0; j < 3; ++j) {
                plastic -= C_Inverse(i, j) * sigma[j];
                flow += lambda * P(i, j) * sigma[j];
            }
            const double r = convergedPlastic(i) - plastic + flow;
            residual += r * r;
        }
        residual = std::sqrt(residual);

        // Tested before lambda is updated, so on leaving the loop sigma, norm and lambda belong to
        // the same iterate; the lines after the loop rely on that.
        if (std::fabs(yieldValue) <= kYieldTolerance * yieldScale &&
            residual <= kResidualTolerance * strainScale)
            break;
        // Reached after 100 updates of lambda without convergence. Nothing has been written to the
        // point by then.
        if (iteration == kMaxReturnIterations) {
            OLVEX_FAIL_LINES(
                olvex_log::format("Error in MatElastoplasticIsotropic::calc_Stress (material %d):", ID),
                olvex_log::format("The return mapping did not converge in %d iterations: yield function %e, "
                                  "flow-rule residual %e.",
                                  kMaxReturnIterations, yieldValue, residual),
                " ");
        }

        // Keep the root bracketed; Newton step, bisection when it leaves the bracket.
        if (yieldValue > 0.0)
            lower = lambda;
        else
            upper = lambda;
        // A slope that is not negative, or is NaN, cannot give a usable Newton step, so the
        // midpoint is taken.
        double next = (slope < 0.0) ? lambda - yieldValue / slope : 0.5 * (lower + upper);
        // The negated form also sends a NaN step to bisection. The bracket never widens, so lambda
        // stays between 0 and the first upper bound.
        if (!(next > lower && next < upper)) next = 0.5 * (lower + upper);
        lambda = next;
    }

    const double multiplier = lambda * norm;  // dgamma, with n = P sigma / N
    // The plastic strain is what remains of the total strain once the elastic part C^-1 sigma is
    // removed, so the stored strain and the returned stress fit each other exactly up to rounding.
    Vector plasticStrain(3);
    for (int i = 0; i < 3; ++i) {
        double plastic = strain(i);
        for (int j = 0; j < 3; ++j) plastic -= C_Inverse(i, j) * sigma[j];
        plasticStrain(i) = plastic;
        stress(i) = sigma[i];
    }
    point->set_Plastic_Strain(plasticStrain);
    point->set_Plastic_Multiplier(multiplier);
    // Added to the converged value, not to the one of a previous call. A multiplier of 0.0012247
    // raises it by about 0.001.
    point->set_Equivalent_Plastic_Strain(convergedAlpha + kSqrtTwoThirds * multiplier);
}

// Needs a preceding calc_Stress on the same point, and the stress it returned. The strain is not
// read.
void MatElastoplasticIsotropic::calc_Tangent_Modulus(int workPair, Vector&, int matMode,
                                                     EvalPtBasis* evalPt, ElementBasis* element,
                                                     Matrix& tangent, const Vector& stress) {
    check_Work_Pair(workPair);
    // Splits the refusal in two: modes 0 to 4 other than 1 are reported as not available, anything
    // else as unknown.
    if (matMode >= 0 && matMode <= 4 && matMode != 1)
        OLVEX_FAIL_LINES(
            olvex_log::headed("MatElastoplasticIsotropic::calc_Tangent_Modulus", mode_Not_Available_Lines()));
    if (matMode != 1)
        OLVEX_FAIL_LINES(olvex_log::headed("MatElastoplasticIsotropic::calc_Tangent_Modulus", unknown_Mode_Lines()));
    EvalPtElastoplastic* point = elastoplastic_Point(evalPt, "calc_Tangent_Modulus");
    Vector plasticStrain(3, 0.0);
    double multiplier = 0.0;
    point->get_Plastic_Strain(plasticStrain);
    point->get_Plastic_Multiplier(multiplier);
    // An elastic step (zero multiplier) or a point without any plastic strain
    // answers the elastic matrix.
    if (multiplier <= 0.0 || boost::numeric::ublas::norm_2(plasticStrain) == 0.0) {
        tangent = C;
        return;
    }
    calc_EP_Tangent_Modulus(0, 1, point, element, tangent, stress);
}

// Forms the tangent consistent with the implicit return, that is, the derivative of the returned
// stress with respect to the strain. The stress has to be the returned one, because the flow
// direction and its curvature are taken there.
void MatElastoplasticIsotropic::calc_EP_Tangent_Modulus(int workPair, int matMode,
                                                        EvalPtBasis* evalPt, ElementBasis*,
                                                        Matrix& tangent, const Vector& stress) {
    check_Work_Pair(workPair);
    if (matMode != 1)
        OLVEX_FAIL_LINES("Error in MatElastoplasticIsotropic::calc_EP_Tangent_Modulus:",
                         "The requested Elastoplastic Tangent Modulus is not available yet.", " ");
    if (stress.size() != 3)
        OLVEX_FAIL_LINES("Error in MatElastoplasticIsotropic::calc_EP_Tangent_Modulus:",
                         "Size of trial stress tensor does not fit to the specified stress-strain-relation!", " ");
    EvalPtElastoplastic* point = elastoplastic_Point(evalPt, "calc_EP_Tangent_Modulus");
    double multiplier = 0.0;
    point->get_Plastic_Multiplier(multiplier);

    const double norm = std::sqrt(norm_P_Squared(stress(0), stress(1), stress(2)));
    if (!(norm > 0.0)) {
        // No flow direction at zero stress: the elastic matrix.
        tangent = C;
        return;
    }
    // n = P sigma / N; d2f/dsigma2 = (P - n n^T) / N.
    double n[3];
    for (int i = 0; i < 3; ++i) n[i] = (P(i, 0) * stress(0) + P(i, 1) * stress(1) + P(i, 2) * stress(2)) / norm;
    Matrix a(3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a(i, j) = C_Inverse(i, j) + multiplier * (P(i, j) - n[i] * n[j]) / norm;
    // Inverse of the elastic compliance plus the multiplier times the curvature of the yield
    // function. As the multiplier tends to zero it approaches the elastic matrix.
    const Matrix xi = compute_inverse(a);
    double xin[3];
    for (int i = 0; i < 3; ++i) xin[i] = xi(i, 0) * n[0] + xi(i, 1) * n[1] + xi(i, 2) * n[2];
    double nxin = 0.0;
    for (int i = 0; i < 3; ++i) nxin += n[i] * xin[i];
    // K <= 0 can only enlarge this value: K = -3000 adds 2000. With K = 0 the tangent maps n to
    // zero, so stress does not grow along the flow direction.
    const double denominator = nxin - (2.0 / 3.0) * K;
    tangent.resize(3, 3, false);
    // Subtracting the outer product of xin with itself preserves symmetry.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) tangent(i, j) = xi(i, j) - xin[i] * xin[j] / denominator;
}

// Writes the P-norm of the stress minus the current radius: negative inside the surface, zero on
// it. Without hardening, a uniaxial 250 against a yield stress of 240 gives sqrt(2/3) * 10, about
// 8.16.
void MatElastoplasticIsotropic::yield_condition(int workPair, int matMode, const Vector& stress,
                                                double& yieldValue, double alpha) {
    check_Work_Pair(workPair);
    if (matMode != 1)
        OLVEX_FAIL_LINES(olvex_log::headed("MatElastoplasticIsotropic::yield_condition", unknown_Mode_Lines()));
    if (stress.size() != 3)
        OLVEX_FAIL_LINES("Error in MatElastoplasticIsotropic::yield_condition:",
                         "Size of trial stress tensor does not fit to the specified stress-strain-relation!", " ");
    if (Yield_Criterion != "VON_MISES")
        OLVEX_FAIL_LINES("Error in MatElastoplasticIsotropic::yield_condition:", "Yield criteria not implemented yet!",
                         " ");
    yieldValue = std::sqrt(norm_P_Squared(stress(0), stress(1), stress(2))) -
                 kSqrtTwoThirds * (Yield_Stress - K * alpha);
}

// Besides returning the matrix, modes 1 and 3 turn the shear entries of the caller's strain into
// engineering shears in place, so matrix and strain can be multiplied directly afterwards. Mode 0
// does not touch the strain.
void MatElastoplasticIsotropic::calc_Elastic_Tangent_Modulus(int workPair, Vector& strain,
                                                             int matMode, EvalPtBasis*,
                                                             ElementBasis*, Matrix& elastic) {
    check_Work_Pair(workPair);
    switch (matMode) {
        case 0:
            elastic = D_1D;
            return;
        case 1:
            if (strain.size() != 3)
                OLVEX_FAIL_LINES(
                    olvex_log::headed("MatElastoplasticIsotropic::calc_Elastic_Tangent_Modulus", strain_Size_Lines()));
            strain(2) *= 2.0;
            elastic = C;
            return;
        case 3:
            if (strain.size() != 6)
                OLVEX_FAIL_LINES(
                    olvex_log::headed("MatElastoplasticIsotropic::calc_Elastic_Tangent_Modulus", strain_Size_Lines()));
            strain(3) *= 2.0;
            strain(4) *= 2.0;
            strain(5) *= 2.0;
            elastic = D_3D;
            return;
        case 2:
        case 4:
            OLVEX_FAIL_LINES(olvex_log::headed("MatElastoplasticIsotropic::calc_Elastic_Tangent_Modulus",
                                               mode_Not_Available_Lines()));
        default:
            OLVEX_FAIL_LINES(
                olvex_log::headed("MatElastoplasticIsotropic::calc_Elastic_Tangent_Modulus", unknown_Mode_Lines()));
    }
}

// Creates a point for whatever mode is given, since calc_Stress in mode 1 and the tangent refuse
// to work without one. The material keeps no pointer to it, so releasing it falls to the receiver.
EvalPtBasis* MatElastoplasticIsotropic::initialize_Eval_Pt(int workPair, int matMode, int evalPtId) {
    check_Work_Pair(workPair);
    return new EvalPtElastoplastic(evalPtId, matMode, 0);
}

// Yield_Stress, K and H are not handed to the lookup, so it cannot return their values.
double MatElastoplasticIsotropic::get_Eng_Constant(std::string key) {
    return isotropic_Eng_Constant(key, "MatElastoplasticIsotropic", Rho, E, Nu, Alpha_T, Xsi);
}
