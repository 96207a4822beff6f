#include "control/analysis/dynamic/StableStep.h"

#include "math/global_mat_vec/CscForm.h"
#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/solver/ShiftedInertia.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

FrequencyCount::FrequencyCount(GlobalMatrixBasis* stiffness, GlobalMatrixBasis* mass) {
    K = as_Csc(stiffness, K_held);
    M = K != nullptr ? as_Csc(mass, M_held) : nullptr;
    if (readable()) massless = equations_Without_Mass(*M);
}

std::vector<int> equations_Without_Mass(const GlobalSparseMatrixCscSym& M) {
    std::vector<int> massless;
    for (int j = 0; j < M.get_NCols(); ++j)
        if (!(diagonal_Entry(M, j) > 0.0)) massless.push_back(j);
    return massless;
}

FrequencyCount::~FrequencyCount() = default;

bool FrequencyCount::all_Below(double w) {
    if (!readable() || !(w > 0.0) || !std::isfinite(w)) return false;
    if (!counter) counter = std::make_unique<ShiftedInertia>();
    const int with_mass = K->get_NCols() - static_cast<int>(massless.size());
    const std::vector<int> counts = counter->negative_Eigenvalues(*K, {-w * w}, *M, {});
    ++factorizations;
    return counts.front() == with_mass;
}

double FrequencyCount::bound_Above(double& low, double high) {
    const double infinity = std::numeric_limits<double>::infinity();
    if (!(low > 0.0)) return infinity;
    if (!std::isfinite(high)) {
        // Doubling: a model whose DOFs all have mass has a finite omega_max.
        high = low;
        for (int k = 0; k < 64; ++k) {
            high *= 2.0;
            if (all_Below(high)) break;
            low = high;
            if (k == 63) return infinity;
        }
    }
    while (high > low * (1.0 + kWidth)) {
        const double mid = std::sqrt(low * high);
        if (all_Below(mid))
            high = mid;
        else
            low = mid;
    }
    return high;
}

// One step x_(n+1) = A x_n of the rule for the oscillator u'' + omega^2 u = 0
// in x = (u, dt v, dt^2 a), Omega = omega dt:
//   (1 - alpha_m) a_(n+1) + alpha_m a_n + omega^2 ((1 - alpha_f) u_(n+1) + alpha_f u_n) = 0,
//   u_(n+1) = u_n + dt v_n + dt^2 ((1/2 - beta) a_n + beta a_(n+1)),
//   v_(n+1) = v_n + dt ((1 - gamma) a_n + gamma a_(n+1)),
// that is L x_(n+1) = R x_n. The radius is the largest modulus of the roots
// of the characteristic polynomial of A = L^-1 R.
double amplification_Radius(double beta, double gamma, double alpha_m, double alpha_f, double omega_dt) {
    const double w2 = omega_dt * omega_dt;
    const double L[3][3] = {{1.0, 0.0, -beta}, {0.0, 1.0, -gamma}, {w2 * (1.0 - alpha_f), 0.0, 1.0 - alpha_m}};
    const double R[3][3] = {{1.0, 1.0, 0.5 - beta}, {0.0, 1.0, 1.0 - gamma}, {-w2 * alpha_f, 0.0, -alpha_m}};
    // L^-1 by its adjugate.
    double inv[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            inv[i][j] = L[r0][c0] * L[r1][c1] - L[r0][c1] * L[r1][c0];
        }
    const double det = L[0][0] * inv[0][0] + L[0][1] * inv[1][0] + L[0][2] * inv[2][0];
    double A[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k) s += inv[i][k] * R[k][j];
            A[i][j] = s / det;
        }
    // lambda^3 - t lambda^2 + m lambda - d.
    const double t = A[0][0] + A[1][1] + A[2][2];
    const double m = A[0][0] * A[1][1] - A[0][1] * A[1][0] + A[0][0] * A[2][2] - A[0][2] * A[2][0] + A[1][1] * A[2][2] -
                     A[1][2] * A[2][1];
    const double d = A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) -
                     A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
                     A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
    using C = std::complex<double>;
    auto p = [&](C x) { return ((x - t) * x + m) * x - d; };
    // Durand-Kerner from the usual start, then the roots polished.
    C z[3] = {C(1.0, 0.0), C(0.4, 0.9), C(-0.65, 0.72)};
    const double scale = 1.0 + std::fabs(t) + std::fabs(m) + std::fabs(d);
    for (C& zi : z) zi *= scale;
    for (int it = 0; it < 500; ++it) {
        double change = 0.0;
        for (int i = 0; i < 3; ++i) {
            C den(1.0, 0.0);
            for (int j = 0; j < 3; ++j)
                if (j != i) den *= z[i] - z[j];
            if (std::abs(den) == 0.0) den = C(1e-300, 0.0);
            const C step = p(z[i]) / den;
            z[i] -= step;
            change = std::max(change, std::abs(step));
        }
        if (change <= 1e-15 * scale) break;
    }
    double radius = 0.0;
    for (const C& zi : z) radius = std::max(radius, std::abs(zi));
    return radius;
}

double critical_Omega_Dt(double beta, double gamma, double alpha_m, double alpha_f) {
    const double infinity = std::numeric_limits<double>::infinity();
    if (alpha_m == 0.0 && alpha_f == 0.0) {
        // Newmark's rule: unconditionally stable for 2 beta >= gamma >= 1/2.
        if (gamma < 0.5 || !(beta < 0.5 * gamma)) return infinity;
        return 1.0 / std::sqrt(0.5 * gamma - beta);
    }
    // A scan in steps of 1 % from Omega = 1e-2 on (below it the rule's
    // radius is 1 to rounding), then bisection at the first step above 1.
    const double tolerance = 1e-7;
    auto stable = [&](double omega_dt) {
        return amplification_Radius(beta, gamma, alpha_m, alpha_f, omega_dt) <= 1.0 + tolerance;
    };
    double low = 1e-2;
    if (!stable(low)) return infinity;  // a rule unstable at every step: not this check's concern
    double high = low;
    while (high < 1e6) {
        high = low * 1.01;
        if (!stable(high)) break;
        low = high;
    }
    if (high >= 1e6) return infinity;
    for (int k = 0; k < 80; ++k) {
        const double mid = 0.5 * (low + high);
        if (stable(mid))
            low = mid;
        else
            high = mid;
    }
    return low;
}
