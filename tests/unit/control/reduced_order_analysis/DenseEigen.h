/*
 * Supplies reference eigenpairs for small dense matrices, with a matrix-vector product and a dot
 * product to check results by hand. The solver turns the generalized problem into a symmetric
 * standard one, rotates it to diagonal form while collecting the rotations, then sorts the pairs
 * and maps the vectors back. Matrices are stored by rows and have to be square and of equal size;
 * K must be symmetric and M symmetric positive definite, which is not checked. The functions keep
 * no state between calls.
 */
#ifndef OLVEX_TESTS_UNIT_REDUCED_MODEL_DENSEEIGEN_H
#define OLVEX_TESTS_UNIT_REDUCED_MODEL_DENSEEIGEN_H

// A dense generalized eigen solve K phi = lambda M phi for the checks of the
// reduced models, independent of the program's solvers: Cholesky M = L L^T,
// cyclic Jacobi rotations on the symmetric L^-1 K L^-T, back-transformed
// modes phi = L^-T q, so that phi^T M phi = I.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace reduced_test {

using Dense = std::vector<std::vector<double>>;

inline Dense zeros(size_t n) { return Dense(n, std::vector<double>(n, 0.0)); }

struct EigenPairs {
    std::vector<double> lambda;  // ascending
    Dense phi;                   // phi[k] = mode k, mass-normalised
};

inline EigenPairs generalized_Eigen(const Dense& K, const Dense& M) {
    const size_t n = K.size();
    Dense L = zeros(n);
    // Column j needs the finished columns before it, so the order of the loops matters. Entries
    // above the diagonal stay zero, and a pivot d that is not positive would give a NaN or a
    // division by zero.
    for (size_t j = 0; j < n; ++j) {
        double d = M[j][j];
        for (size_t k = 0; k < j; ++k) d -= L[j][k] * L[j][k];
        L[j][j] = std::sqrt(d);
        for (size_t i = j + 1; i < n; ++i) {
            double s = M[i][j];
            for (size_t k = 0; k < j; ++k) s -= L[i][k] * L[j][k];
            L[i][j] = s / L[j][j];
        }
    }
    // X = L^-1 K (forward substitution per column), A = L^-1 X^T.
    auto forward = [&](const Dense& B) {
        Dense X = zeros(n);
        for (size_t c = 0; c < n; ++c)
            for (size_t i = 0; i < n; ++i) {
                double s = B[i][c];
                for (size_t k = 0; k < i; ++k) s -= L[i][k] * X[k][c];
                X[i][c] = s / L[i][i];
            }
        return X;
    };
    Dense X = forward(K);
    // X^T = K L^-T because K is symmetric, so a second forward substitution yields L^-1 K L^-T.
    Dense Xt = zeros(n);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) Xt[i][j] = X[j][i];
    Dense A = forward(Xt);
    Dense Q = zeros(n);
    for (size_t i = 0; i < n; ++i) Q[i][i] = 1.0;
    for (int sweep = 0; sweep < 100; ++sweep) {
        double off = 0.0;
        for (size_t p = 0; p < n; ++p)
            for (size_t q = p + 1; q < n; ++q) off += A[p][q] * A[p][q];
        // The limit is absolute and applies to the sum of squares above the diagonal. If round-off
        // keeps the sum above it, the loop ends after 100 sweeps.
        if (off < 1e-30) break;
        for (size_t p = 0; p < n; ++p)
            for (size_t q = p + 1; q < n; ++q) {
                // Skips entries that are practically zero, which would otherwise be divisors in
                // theta.
                if (std::fabs(A[p][q]) < 1e-300) continue;
                const double theta = (A[q][q] - A[p][p]) / (2.0 * A[p][q]);
                // The smaller root of t^2 + 2 theta t - 1 = 0, so |t| <= 1 and the rotation is at
                // most 45 degrees. For the diagonal 2, 2 and off-diagonal 1: theta = 0, t = 1, and
                // the diagonal becomes 1, 3.
                const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
                // Columns first, then rows: together they form J^T A J, which keeps A symmetric
                // and its eigenvalues unchanged. Q takes the column step alone, so its columns
                // become the eigenvectors.
                for (size_t k = 0; k < n; ++k) {
                    const double akp = A[k][p], akq = A[k][q];
                    A[k][p] = c * akp - s * akq;
                    A[k][q] = s * akp + c * akq;
                }
                for (size_t k = 0; k < n; ++k) {
                    const double apk = A[p][k], aqk = A[q][k];
                    A[p][k] = c * apk - s * aqk;
                    A[q][k] = s * apk + c * aqk;
                }
                for (size_t k = 0; k < n; ++k) {
                    const double qkp = Q[k][p], qkq = Q[k][q];
                    Q[k][p] = c * qkp - s * qkq;
                    Q[k][q] = s * qkp + c * qkq;
                }
            }
    }
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Sorts indices rather than A, so each eigenvalue stays paired with its column of Q.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return A[a][a] < A[b][b]; });
    EigenPairs out;
    for (size_t k : order) {
        out.lambda.push_back(A[k][k]);
        // phi = L^-T q (back substitution).
        std::vector<double> phi(n);
        // Counts down from n - 1 to 0; testing before the decrement avoids a wrap of the unsigned
        // index.
        for (size_t ii = n; ii-- > 0;) {
            double s = Q[ii][k];
            for (size_t j = ii + 1; j < n; ++j) s -= L[j][ii] * phi[j];
            phi[ii] = s / L[ii][ii];
        }
        out.phi.push_back(phi);
    }
    return out;
}

inline std::vector<double> times(const Dense& A, const std::vector<double>& x) {
    std::vector<double> y(A.size(), 0.0);
    for (size_t i = 0; i < A.size(); ++i)
        for (size_t j = 0; j < x.size(); ++j) y[i] += A[i][j] * x[j];
    return y;
}

inline double dot(const std::vector<double>& a, const std::vector<double>& b) {
    double s = 0.0;
    for (size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
    return s;
}

}  // namespace reduced_test

#endif
