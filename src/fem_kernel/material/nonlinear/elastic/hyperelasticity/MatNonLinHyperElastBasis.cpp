/*
 * Reduces three-dimensional hyperelastic response to plane-stress and one-dimensional states. The
 * two enforce functions iterate on the normal entries of C, asking the derived material for the
 * stress and then the elasticity tensor at each trial C until the unwanted normal stresses vanish.
 * Condensation is a separate, direct step that eliminates the same directions from a Voigt
 * tangent. The iterations share the tolerances and the limit set in the constructor, and all three
 * functions refuse unusable pivots through the same helpers.
 */
#include "fem_kernel/material/nonlinear/elastic/hyperelasticity/MatNonLinHyperElastBasis.h"

#include "output/LogSinks.h"

#include <cmath>

namespace {

// The lines that refuse a singular or not-a-number pivot.
olvex_log::Lines singular_Lines(const char* where, double pivot) {
    return {olvex_log::format("Error in MatNonLinHyperElastBasis::%s:", where),
            olvex_log::format("The stiffness to be inverted is singular or not a number (%g).", pivot), " "};
}

// Rejects only exact zero, infinity and NaN; a tiny nonzero pivot passes.
bool usable_Pivot(double value) { return value != 0.0 && std::isfinite(value); }

}  // namespace

// The absolute tolerance is compared with a stress, so it depends on the units in use; the
// relative one is compared with a dimensionless ratio.
MatNonLinHyperElastBasis::MatNonLinHyperElastBasis(int id)
    : MatNonLinElastBasis(id),
      Abs_Tolerance(2.220446049250313e-15),
      Rel_Tolerance(1e-9),
      Max_Iterations(100) {}

MatNonLinHyperElastBasis::~MatNonLinHyperElastBasis() {}

void MatNonLinHyperElastBasis::calc_Static_Condensation(int matMode, const Matrix6& d,
                                                        Matrix& condensed) {
    switch (matMode) {
        case 0: {
            // Inverts the 2x2 block of directions 22 and 33; the shear rows are not read. With 4
            // on the diagonal and 2 elsewhere, det = 12 and the result is 4 - 4/3 = 8/3.
            const double det = d(1, 1) * d(2, 2) - d(1, 2) * d(2, 1);
            if (!usable_Pivot(det)) OLVEX_FAIL_LINES(singular_Lines("calc_Static_Condensation", det));
            const double k00 = d(2, 2) / det;
            const double k01 = -d(1, 2) / det;
            const double k10 = -d(2, 1) / det;
            const double k11 = d(1, 1) / det;
            const double b0 = d(0, 1);
            const double b1 = d(0, 2);
            condensed.resize(1, 1, false);
            condensed(0, 0) = d(0, 0) - (b0 * (k00 * b0 + k01 * b1) + b1 * (k10 * b0 + k11 * b1));
            return;
        }
        case 1: {
            const double pivot = d(2, 2);
            if (!usable_Pivot(pivot)) OLVEX_FAIL_LINES(singular_Lines("calc_Static_Condensation", pivot));
            const int keep[3] = {0, 1, 5};
            condensed.resize(3, 3, false);
            // Both factors come from column 2, so d must be symmetric. With d(0,0) = d(2,2) = 4
            // and d(0,2) = 2, the first entry becomes 4 - 2 * 2 / 4 = 3.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    condensed(i, j) = d(keep[i], keep[j]) - d(keep[i], 2) * (1.0 / pivot) * d(keep[j], 2);
            return;
        }
        case 2:
        case 4:
            // Returns normally, so the caller keeps whatever condensed held before.
            rDebug("The requested Elasticity Tensor is not available yet.");
            rDebug(" ");
            return;
        default:
            OLVEX_FAIL_LINES(
                olvex_log::headed("MatNonLinHyperElastBasis::calc_Static_Condensation", unknown_Mode_Lines()));
    }
}

void MatNonLinHyperElastBasis::enforce_Plane_Stress_Condition(const Matrix3& c, Matrix3& corrected) {
    Matrix3 work(c);
    Matrix3 s;
    Tensor4 t;
    double firstResidual = 0.0;
    for (int b = 0;; ++b) {
        calc_PK2_Stress_From_C(work, s);
        const double s33 = s(2, 2);
        if (b == 0) {
            firstResidual = std::fabs(s33);
            // Leaving here also keeps the division by firstResidual below away from zero.
            if (firstResidual < 10.0 * Abs_Tolerance) {
                rDebug("MatNonLinHyperElastBasis: Convergence archieved");
                rDebug("Initial guess already yields to Si3 = 0");
                rDebug(" ");
                break;
            }
            rDebug("referece residual %14.6e", firstResidual);
        }
        const double residual = std::fabs(s33) / firstResidual;
        rDebug("iteration: %d residual %14.6e S33 %14.6e", b, residual, s33);
        if (residual < Rel_Tolerance && b >= 1) {
            rDebug("Convergence archieved: #iterations = %d", b + 1);
            rDebug(" ");
            break;
        }
        // Tested after convergence and before the next correction, so the result of the hundredth
        // correction is still judged.
        if (b == Max_Iterations) {
            rError("Convergence not archieved: S33 = %14.6e", s33);
            rError(" ");
            break;
        }
        calc_Elasticity_Tensor(work, t);
        const double t3333 = t[2][2][2][2];
        if (!usable_Pivot(t3333)) OLVEX_FAIL_LINES(singular_Lines("enforce_Plane_Stress_Condition", t3333));
        // Only C33 moves. If the residual halves each pass, 30 corrections reach 2^-30, about
        // 9.3e-10, which is below the relative tolerance.
        work(2, 2) -= s33 / t3333;
    }
    corrected = work;
}

void MatNonLinHyperElastBasis::enforce_OneD_Stress_Condition(const Matrix3& c, Matrix3& corrected) {
    Matrix3 work(c);
    Matrix3 s;
    Tensor4 t;
    double firstResidual = 0.0;
    for (int b = 0;; ++b) {
        calc_PK2_Stress_From_C(work, s);
        const double s22 = s(1, 1);
        const double s33 = s(2, 2);
        // One norm covers both stresses, so neither can be accepted while the other is still
        // large.
        const double norm = std::sqrt(s22 * s22 + s33 * s33);
        if (b == 0) {
            firstResidual = norm;
            if (firstResidual < 10.0 * Abs_Tolerance) {
                rDebug("MatNonLinHyperElastBasis: Convergence archieved");
                rDebug("Initial guess already yields to Si3 = 0");
                rDebug(" ");
                break;
            }
            rDebug("referece residual %14.6e", firstResidual);
        }
        const double residual = norm / firstResidual;
        rDebug("iteration: %d residual %14.6e S22 = %14.6e S33 = %14.6e", b, residual, s22, s33);
        if (residual < Rel_Tolerance && b >= 1) {
            rDebug("Convergence archieved: #iterations = %d", b + 1);
            rDebug(" ");
            break;
        }
        if (b == Max_Iterations) {
            rError("Convergence not archieved: S22 = %14.6e S33 = %14.6e", s22, s33);
            rError(" ");
            break;
        }
        calc_Elasticity_Tensor(work, t);
        const double j00 = t[1][1][1][1];
        const double j01 = t[1][1][2][2];
        const double j10 = t[2][2][1][1];
        const double j11 = t[2][2][2][2];
        const double det = j00 * j11 - j01 * j10;
        if (!usable_Pivot(det)) OLVEX_FAIL_LINES(singular_Lines("enforce_OneD_Stress_Condition", det));
        // Solves the 2x2 system by its explicit inverse, using stresses taken before either entry
        // changes. With j00 = j11 = 4, j01 = j10 = 2, s22 = 6 and s33 = 0, det is 12, C22 drops by
        // 2 and C33 rises by 1.
        work(1, 1) -= (j11 * s22 - j01 * s33) / det;
        work(2, 2) -= (-j10 * s22 + j00 * s33) / det;
    }
    corrected = work;
}
