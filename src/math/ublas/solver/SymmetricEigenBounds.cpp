#include "math/ublas/solver/SymmetricEigenBounds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace ublas = boost::numeric::ublas;

namespace {

// The number of eigenvalues below x of the symmetric tridiagonal matrix with
// the diagonal d and the off-diagonal e (Sturm count through the pivots of
// the LDL^T factorization of T - x I).
int count_Below(const std::vector<double>& d, const std::vector<double>& e, double x) {
    int count = 0;
    double q = 1.0;
    for (size_t i = 0; i < d.size(); ++i) {
        const double off = i > 0 ? e[i - 1] * e[i - 1] : 0.0;
        q = d[i] - x - (i > 0 ? off / q : 0.0);
        if (q == 0.0) q = -std::numeric_limits<double>::epsilon() * (std::fabs(x) + std::sqrt(off) + 1e-300);
        if (q < 0.0) ++count;
    }
    return count;
}

}  // namespace

double highest_Eigenvalue_Bound(const ublas::matrix<double>& K, const ublas::matrix<double>& M) {
    const size_t n = K.size1();
    if (n == 0) return 0.0;
    const double infinity = std::numeric_limits<double>::infinity();
    // A mass over fewer DOFs than the stiffness (an element whose stiffness
    // spans nodes beside its own, whose mass it does not hold): the DOFs past
    // its end have no mass here.
    if (M.size1() < n || M.size2() < n) return infinity;
    // M = L L^T; a pivot that is not clearly positive means a direction
    // without mass.
    double largest_diagonal = 0.0;
    for (size_t i = 0; i < n; ++i) largest_diagonal = std::max(largest_diagonal, std::fabs(M(i, i)));
    ublas::matrix<double> L(n, n, 0.0);
    for (size_t j = 0; j < n; ++j) {
        double pivot = M(j, j);
        for (size_t k = 0; k < j; ++k) pivot -= L(j, k) * L(j, k);
        if (!(pivot > 1e-13 * largest_diagonal)) return infinity;
        L(j, j) = std::sqrt(pivot);
        for (size_t i = j + 1; i < n; ++i) {
            double s = M(i, j);
            for (size_t k = 0; k < j; ++k) s -= L(i, k) * L(j, k);
            L(i, j) = s / L(j, j);
        }
    }
    // X = L^-1 K (K taken symmetric from its lower triangle), S = L^-1 X^T.
    ublas::matrix<double> X(n, n), S(n, n);
    for (size_t c = 0; c < n; ++c)
        for (size_t i = 0; i < n; ++i) {
            double s = i >= c ? K(i, c) : K(c, i);
            for (size_t k = 0; k < i; ++k) s -= L(i, k) * X(k, c);
            X(i, c) = s / L(i, i);
        }
    for (size_t c = 0; c < n; ++c)
        for (size_t i = 0; i < n; ++i) {
            double s = X(c, i);
            for (size_t k = 0; k < i; ++k) s -= L(i, k) * S(k, c);
            S(i, c) = s / L(i, i);
        }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < i; ++j) S(i, j) = S(j, i) = 0.5 * (S(i, j) + S(j, i));
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            if (!std::isfinite(S(i, j))) return infinity;

    // Householder reduction to tridiagonal form: d the diagonal, e the
    // off-diagonal.
    std::vector<double> d(n), e(n > 1 ? n - 1 : 0, 0.0), v(n), p(n);
    for (size_t k = 0; k + 2 < n; ++k) {
        double norm = 0.0;
        for (size_t i = k + 1; i < n; ++i) norm += S(i, k) * S(i, k);
        norm = std::sqrt(norm);
        const double alpha = S(k + 1, k) > 0.0 ? -norm : norm;
        double vnorm = 0.0;
        for (size_t i = k + 1; i < n; ++i) {
            v[i] = S(i, k) - (i == k + 1 ? alpha : 0.0);
            vnorm += v[i] * v[i];
        }
        e[k] = alpha;
        if (vnorm == 0.0) {
            e[k] = S(k + 1, k);
            continue;
        }
        vnorm = std::sqrt(vnorm);
        for (size_t i = k + 1; i < n; ++i) v[i] /= vnorm;
        // S_sub := H S_sub H with H = I - 2 v v^T: p = S v, q = p - (v^T p) v,
        // S_sub -= 2 (v q^T + q v^T).
        double vp = 0.0;
        for (size_t i = k + 1; i < n; ++i) {
            double s = 0.0;
            for (size_t j = k + 1; j < n; ++j) s += S(i, j) * v[j];
            p[i] = s;
            vp += v[i] * s;
        }
        for (size_t i = k + 1; i < n; ++i) p[i] -= vp * v[i];
        for (size_t i = k + 1; i < n; ++i)
            for (size_t j = k + 1; j < n; ++j) S(i, j) -= 2.0 * (v[i] * p[j] + p[i] * v[j]);
    }
    for (size_t i = 0; i < n; ++i) d[i] = S(i, i);
    if (n >= 2) e[n - 2] = S(n - 1, n - 2);

    // Bisection on the Gershgorin interval for the highest eigenvalue.
    double lo = infinity, hi = -infinity;
    for (size_t i = 0; i < n; ++i) {
        const double radius = (i > 0 ? std::fabs(e[i - 1]) : 0.0) + (i + 1 < n ? std::fabs(e[i]) : 0.0);
        lo = std::min(lo, d[i] - radius);
        hi = std::max(hi, d[i] + radius);
    }
    const double width = std::max(std::fabs(lo), std::fabs(hi));
    hi += 1e-14 * width + std::numeric_limits<double>::min();
    lo -= 1e-14 * width;
    const int all = static_cast<int>(n);
    for (int i = 0; i < 200 && hi - lo > 1e-12 * std::max(std::fabs(lo), std::fabs(hi)); ++i) {
        const double mid = 0.5 * (lo + hi);
        if (count_Below(d, e, mid) == all)
            hi = mid;
        else
            lo = mid;
    }
    return hi;
}

void symmetric_Eigen_Jacobi(ublas::matrix<double> A, ublas::vector<double>& w, ublas::matrix<double>& V) {
    const int q = static_cast<int>(A.size1());
    V = boost::numeric::ublas::identity_matrix<double>(q);
    for (int sweep = 0; sweep < 100; ++sweep) {
        double off = 0.0, all = 0.0;
        for (int i = 0; i < q; ++i)
            for (int j = 0; j < q; ++j) {
                all += A(i, j) * A(i, j);
                if (i != j) off += A(i, j) * A(i, j);
            }
        if (!(off > 1e-30 * all)) break;
        for (int i = 0; i < q - 1; ++i)
            for (int j = i + 1; j < q; ++j) {
                if (A(i, j) == 0.0) continue;
                const double theta = (A(j, j) - A(i, i)) / (2.0 * A(i, j));
                const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
                for (int k = 0; k < q; ++k) {  // columns i and j
                    const double a = A(k, i), b = A(k, j);
                    A(k, i) = c * a - s * b;
                    A(k, j) = s * a + c * b;
                }
                for (int k = 0; k < q; ++k) {  // rows i and j
                    const double a = A(i, k), b = A(j, k);
                    A(i, k) = c * a - s * b;
                    A(j, k) = s * a + c * b;
                }
                for (int k = 0; k < q; ++k) {
                    const double a = V(k, i), b = V(k, j);
                    V(k, i) = c * a - s * b;
                    V(k, j) = s * a + c * b;
                }
            }
    }
    w.resize(q);
    for (int i = 0; i < q; ++i) w(i) = A(i, i);
}
