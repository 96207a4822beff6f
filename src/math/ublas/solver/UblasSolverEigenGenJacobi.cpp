#include "math/ublas/solver/UblasSolverEigenGenJacobi.h"

#include "output/LogSinks.h"

#include <cmath>

using boost::numeric::ublas::matrix;
using boost::numeric::ublas::vector;

UblasSolverEigenGenJacobi::UblasSolverEigenGenJacobi()
    : max_Sweeps(50), tolerance(1e-11), degenerate_Threshold(1e-10) {}

void UblasSolverEigenGenJacobi::stop_Not_Positive_Definite(int check, bool& ok) {
    rWarning("Error in UblasSolverEigenGenJacobi::solve_Eigen_System:");
    rWarning("Matrices are not positive definite! Check %d! ", check);
    rWarning("Eigenvalue solution will be stopped!");
    ok = false;
}

namespace {

// Coupling factor (M(j,k)/M(j,j)) * (M(j,k)/M(k,k)) of the pair (j,k).
inline double coupling(const matrix<double>& M, std::size_t j, std::size_t k) {
    return (M(j, k) / M(j, j)) * (M(j, k) / M(k, k));
}

// Applies the rotation (cg, ca) of the pair j < k to the other entries of rows
// and columns j and k, on the upper triangle only.
void rotate_Off_Diagonal(matrix<double>& M, std::size_t n, std::size_t j, std::size_t k,
                         double cg, double ca) {
    for (std::size_t i = 0; i < j; ++i) {
        const double mj = M(i, j), mk = M(i, k);
        M(i, j) = mj + cg * mk;
        M(i, k) = mk + ca * mj;
    }
    for (std::size_t i = k + 1; i < n; ++i) {
        const double mj = M(j, i), mk = M(k, i);
        M(j, i) = mj + cg * mk;
        M(k, i) = mk + ca * mj;
    }
    for (std::size_t i = j + 1; i < k; ++i) {
        const double mj = M(j, i), mk = M(i, k);
        M(j, i) = mj + cg * mk;
        M(i, k) = mk + ca * mj;
    }
}

// New diagonal entries of the pair j < k after the rotation; zeroes (j,k).
void rotate_Diagonal(matrix<double>& M, std::size_t j, std::size_t k, double cg, double ca) {
    const double mkk = M(k, k);
    M(k, k) = mkk + 2.0 * ca * M(j, k) + ca * ca * M(j, j);
    M(j, j) = M(j, j) + 2.0 * cg * M(j, k) + cg * cg * mkk;
    M(j, k) = 0.0;
}

}  // namespace

void UblasSolverEigenGenJacobi::solve_Eigen_System(matrix<double>& A, matrix<double>& B,
                                                   matrix<double>& X, vector<double>& eigenvalues,
                                                   bool& ok) {
    const std::size_t n = A.size1();
    if (A.size2() != n || B.size1() != n || B.size2() != n || X.size1() != n || X.size2() != n ||
        eigenvalues.size() != n) {
        OLVEX_FAIL_LINES(olvex_log::heading("UblasSolverEigenGenJacobi::solve_Eigen_System"),
                         "Matrix and vector sizes do not fit!");
    }

    // ok tells that the sweeps converged to finite eigenpairs: a solve that
    // ends by its sweep limit is no success.
    ok = false;
    // Eigenvalues of the previous sweep. A diagonal entry that is not
    // finite counts as not positive (the comparisons are written so).
    vector<double> d(n);
    for (std::size_t j = 0; j < n; ++j) {
        if (!(A(j, j) > 0.0 && B(j, j) > 0.0 && std::isfinite(A(j, j)) && std::isfinite(B(j, j)))) {
            stop_Not_Positive_Definite(1, ok);
            return;
        }
        d(j) = A(j, j) / B(j, j);
        eigenvalues(j) = d(j);
    }

    X.clear();
    for (std::size_t j = 0; j < n; ++j) X(j, j) = 1.0;

    if (n == 1) {
        rInfo("Info from UblasSolverEigenGenJacobi::solve_Eigen_System:");
        rInfo("Trivial case: Problem is of size 1!");
        ok = true;  // exact: lambda = A/B, phi = 1 (left unscaled)
        return;
    }

    const double final_Coupling = tolerance * tolerance;
    for (int sweep = 1; sweep <= max_Sweeps; ++sweep) {
        // Pairs coupled less than the threshold of this sweep are skipped;
        // the threshold tightens by 1e-4 per sweep.
        const double eps = std::pow(0.01, 2.0 * sweep);
        for (std::size_t j = 0; j + 1 < n; ++j) {
            for (std::size_t k = j + 1; k < n; ++k) {
                const double alpha = coupling(A, j, k);
                const double beta = coupling(B, j, k);
                if (alpha < eps && beta < eps) continue;

                const double a_kk = A(k, k) * B(j, k) - B(k, k) * A(j, k);
                const double a_jj = A(j, j) * B(j, k) - B(j, j) * A(j, k);
                const double ab = A(j, j) * B(k, k) - A(k, k) * B(j, j);
                const double scale = A(k, k) * B(k, k);
                double check =
                    ((ab / scale) * (ab / scale) + 4.0 * (a_kk / scale) * (a_jj / scale)) / 4.0;
                // ref: magnitude of the terms that form the denominator; it
                // scales like den when A, B or the vectors j, k are scaled, so
                // |den| / ref measures how far the 2x2 pair of rows j, k is
                // from A = c*B whatever the scaling. rel_den is the noise bound
                // degenerate_Threshold * ref in the units of sqrt(check).
                const double ref = std::sqrt(A(j, j) * B(j, j)) * std::sqrt(A(k, k) * B(k, k));
                const double rel_den = degenerate_Threshold * ref / scale;
                if (check < 0.0) {
                    // check*scale^2 is the discriminant of the 2x2 pair, never
                    // negative for positive definite pairs; a value within the
                    // rounding of a (nearly) proportional pair counts as zero.
                    if (check < -rel_den * rel_den) {
                        stop_Not_Positive_Definite(2, ok);
                        return;
                    }
                    check = 0.0;
                }
                const double sq = scale * std::sqrt(check);
                const double d1 = ab / 2.0 + sq;
                const double d2 = ab / 2.0 - sq;
                const double den = (std::fabs(d2) > std::fabs(d1)) ? d2 : d1;
                double ca, cg;
                // A denominator that is zero, or only rounding noise of a pair
                // that is proportional (repeated eigenvalue), gives no usable
                // rotation: any A-orthogonalization of the pair is then also a
                // B-orthogonalization, and the one with ca = 0 is used.
                // The test is relative only: an absolute bound would take every
                // pair of a small-valued problem (a mass in tonnes per cubic
                // millimetre gives entries near 1e-27) for a degenerate one.
                if (den == 0.0 || std::fabs(den) <= degenerate_Threshold * ref) {
                    ca = 0.0;
                    cg = -A(j, k) / A(k, k);
                } else {
                    ca = a_kk / den;
                    cg = -a_jj / den;
                }

                if (n != 2) {
                    rotate_Off_Diagonal(A, n, j, k, cg, ca);
                    rotate_Off_Diagonal(B, n, j, k, cg, ca);
                }
                rotate_Diagonal(A, j, k, cg, ca);
                rotate_Diagonal(B, j, k, cg, ca);

                for (std::size_t i = 0; i < n; ++i) {
                    const double xj = X(i, j), xk = X(i, k);
                    X(i, j) = xj + cg * xk;
                    X(i, k) = xk + ca * xj;
                }
            }
        }

        for (std::size_t k = 0; k < n; ++k) {
            if (!(A(k, k) > 0.0 && B(k, k) > 0.0 && std::isfinite(A(k, k)) && std::isfinite(B(k, k)))) {
                stop_Not_Positive_Definite(3, ok);
                return;
            }
            eigenvalues(k) = A(k, k) / B(k, k);
        }

        bool converged = true;
        for (std::size_t k = 0; k < n && converged; ++k)
            if (std::fabs(eigenvalues(k) - d(k)) > tolerance * d(k)) converged = false;
        for (std::size_t j = 0; j + 1 < n && converged; ++j)
            for (std::size_t k = j + 1; k < n && converged; ++k)
                if (!(coupling(A, j, k) < final_Coupling && coupling(B, j, k) < final_Coupling))
                    converged = false;
        if (converged) {
            ok = true;
            break;
        }
        d = eigenvalues;
    }

    // Unit B-norm of every eigenvector.
    for (std::size_t k = 0; k < n; ++k) {
        const double s = std::sqrt(std::fabs(B(k, k)));
        for (std::size_t i = 0; i < n; ++i) X(i, k) /= s;
    }
}
