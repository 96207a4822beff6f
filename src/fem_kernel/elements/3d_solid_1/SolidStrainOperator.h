#ifndef OLVEX_FEM_KERNEL_ELEMENTS_3D_SOLID_1_SOLIDSTRAINOPERATOR_H
#define OLVEX_FEM_KERNEL_ELEMENTS_3D_SOLID_1_SOLIDSTRAINOPERATOR_H

// The kinematics shared by the solid elements: the gradients of their K
// shape functions in global coordinates, g[a][j] = dN_a / dx_j, the strain
// operator built from them, and the sums over the integration points that
// every solid forms the same way. Each routine keeps one order of the
// floating-point operations, so that every element gives the same bits.

#include <boost/numeric/ublas/matrix.hpp>

#include <cmath>
#include <utility>
#include <vector>

// The Green-Lagrange strain (Voigt 6-vector) of a free isotropic thermal
// stretch 1 + e, e = lambda e1 (e1 = alpha T of the unit load factor, lambda
// the load factor reached): ((1 + e)^2 - 1) / 2 = e + e^2 / 2 on each normal
// component, no shear. A body whose Green-Lagrange strain is this alone is
// free of stress at any temperature; to first order it is the linear
// thermal strain e. `rate` (when given) receives its change per unit of
// lambda, e1 (1 + e).
template <class Vec6>
Vec6 free_Thermal_Stretch_Strain(double e1, double lambda, Vec6* rate) {
    const double e = lambda * e1;
    Vec6 E(6);
    for (int i = 0; i < 6; ++i) E(i) = i < 3 ? e + 0.5 * e * e : 0.0;
    if (rate)
        for (int i = 0; i < 6; ++i) (*rate)(i) = i < 3 ? e1 * (1.0 + e) : 0.0;
    return E;
}

// Gauss-Jordan inversion of an n x n matrix (any type with (i, j)) with row
// pivoting; the first of equal magnitudes wins.
template <class Mat>
Mat gauss_Jordan(const Mat& A, int n) {
    std::vector<double> W(static_cast<size_t>(n) * 2 * n, 0.0);
    const size_t w = 2 * static_cast<size_t>(n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) W[i * w + j] = A(i, j);
        W[i * w + n + i] = 1.0;
    }
    for (int m = 0; m < n; ++m) {
        int p = m;
        double best = std::fabs(W[m * w + m]);
        for (int k = m + 1; k < n; ++k)
            if (std::fabs(W[k * w + m]) > best) {
                best = std::fabs(W[k * w + m]);
                p = k;
            }
        if (p != m)
            for (size_t c = static_cast<size_t>(m); c < w; ++c) std::swap(W[m * w + c], W[p * w + c]);
        const double c0 = W[m * w + m];
        for (size_t c = static_cast<size_t>(m); c < w; ++c) W[m * w + c] /= c0;
        for (int j = 0; j < n; ++j) {
            if (j == m) continue;
            const double f = W[j * w + m];
            if (f == 0.0) continue;
            for (size_t c = static_cast<size_t>(m); c < w; ++c) W[j * w + c] -= f * W[m * w + c];
        }
    }
    Mat inverse;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) inverse(i, j) = W[i * w + n + j];
    return inverse;
}

// g[a][j] = sum over the Q natural coordinates q of dN(a, q) P(q, j), with
// P(q, j) = d xi_q / d x_j, summed in the order of q.
template <int K, int Q, class DMat, class PMap>
void global_Shape_Gradients(const DMat& dN, PMap P, double (&g)[K][3]) {
    for (int a = 0; a < K; ++a)
        for (int j = 0; j < 3; ++j) {
            double sum = dN(a, 0) * P(0, j);
            for (int q = 1; q < Q; ++q) sum += dN(a, q) * P(q, j);
            g[a][j] = sum;
        }
}

// Fills B (6 x 3K, already zero; Voigt order xx, yy, zz, yz, xz, xy). With
// `u` (the element's 3K displacements) B is the operator of the
// Green-Lagrange strain variation, B_lin + H-terms with H[k][j] = du_k/dx_j;
// then G (9 x 3K, already zero; rows du_k/dx_j per column) and F = I + H are
// filled where given. Without `u` B is the linear operator, G stays and F
// (where given) is I.
template <int K, class BMat, class GMat, class Mat3, class Vec>
void fill_Solid_Strain_Operator(const double (&g)[K][3], const Vec* u, BMat& B, GMat* G, Mat3* F) {
    double H[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    if (u)
        for (int a = 0; a < K; ++a)
            for (int k = 0; k < 3; ++k)
                for (int j = 0; j < 3; ++j) H[k][j] += (*u)(3 * a + k) * g[a][j];
    for (int a = 0; a < K; ++a) {
        const int c = 3 * a;
        const double gx = g[a][0], gy = g[a][1], gz = g[a][2];
        B(0, c) = gx;
        B(1, c + 1) = gy;
        B(2, c + 2) = gz;
        B(3, c + 1) = gz;
        B(3, c + 2) = gy;
        B(4, c) = gz;
        B(4, c + 2) = gx;
        B(5, c) = gy;
        B(5, c + 1) = gx;
        if (!u) continue;
        for (int k = 0; k < 3; ++k) {
            const int col = c + k;
            B(0, col) += H[k][0] * gx;
            B(1, col) += H[k][1] * gy;
            B(2, col) += H[k][2] * gz;
            B(3, col) += H[k][1] * gz + H[k][2] * gy;
            B(4, col) += H[k][0] * gz + H[k][2] * gx;
            B(5, col) += H[k][0] * gy + H[k][1] * gx;
            if (G) {
                (*G)(3 * k, col) = gx;
                (*G)(3 * k + 1, col) = gy;
                (*G)(3 * k + 2, col) = gz;
            }
        }
    }
    if (F)
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j) (*F)(k, j) = (k == j ? 1.0 : 0.0) + H[k][j];
}

// (E11, E22, E33, 2E23, 2E13, 2E12) of E = (F^T F - I) / 2.
template <class Vec6, class Mat3>
Vec6 green_Lagrange_Strain(const Mat3& F) {
    double C[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) C[i][j] = F(0, i) * F(0, j) + F(1, i) * F(1, j) + F(2, i) * F(2, j);
    Vec6 E;
    E(0) = 0.5 * (C[0][0] - 1.0);
    E(1) = 0.5 * (C[1][1] - 1.0);
    E(2) = 0.5 * (C[2][2] - 1.0);
    E(3) = C[1][2];
    E(4) = C[0][2];
    E(5) = C[0][1];
    return E;
}

// eps = B u (6 x nd times nd).
template <class BMat, class Vec, class Vec6>
void strain_Of(const BMat& B, const Vec& u, int nd, Vec6& eps) {
    for (int i = 0; i < 6; ++i) {
        double sum = 0.0;
        for (int c = 0; c < nd; ++c) sum += B(i, c) * u(c);
        eps(i) = sum;
    }
}

// K (row-major ND x ND) += B^T (D B f), skipping the zero entries of B.
template <int ND, class BMat, class Mat6>
void add_BtDB(double* Kd, const BMat& B, const Mat6& D, double f) {
    double DB[6][ND];
    for (int i = 0; i < 6; ++i)
        for (int c = 0; c < ND; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 6; ++k) sum += D(i, k) * B(k, c);
            DB[i][c] = sum * f;
        }
    for (int a = 0; a < ND; ++a) {
        double* row = Kd + static_cast<size_t>(a) * ND;
        for (int k = 0; k < 6; ++k) {
            const double b = B(k, a);
            if (b == 0.0) continue;
            const double* db = DB[k];
            for (int c = 0; c < ND; ++c) row[c] += b * db[c];
        }
    }
}

// F += (B^T S) f.
template <class BMat, class Vec6, class Vec>
void add_BtS(Vec& F, const BMat& B, const Vec6& S, double f, int nd) {
    for (int c = 0; c < nd; ++c) {
        double sum = 0.0;
        for (int k = 0; k < 6; ++k) sum += B(k, c) * S(k);
        F(c) += sum * f;
    }
}

// The scalar mass of N nodes at one point: m[a][b] += Na Nb f.
template <int N, class Shape>
void add_Point_Mass(double (&m)[N][N], const Shape& Nv, double f) {
    for (int a = 0; a < N; ++a)
        for (int b = 0; b < N; ++b) m[a][b] += Nv[a] * Nv[b] * f;
}

// Mm (3N x 3N, already zero) from the scalar mass: rho m in every direction;
// lumped: the diagonal scaled so that each direction keeps the mass rho V,
// the rest cleared.
template <int N, class Mat>
void place_Mass(Mat& Mm, const double (&m)[N][N], double rho, double V, bool lumped) {
    for (int a = 0; a < N; ++a)
        for (int b = 0; b < N; ++b)
            for (int k = 0; k < 3; ++k) Mm(3 * a + k, 3 * b + k) = rho * m[a][b];
    if (!lumped) return;
    const double total = rho * V;
    for (int k = 0; k < 3; ++k) {
        double S = 0.0;
        for (int a = 0; a < N; ++a) S += Mm(3 * a + k, 3 * a + k);
        const double scale = total / S;
        for (int a = 0; a < N; ++a) Mm(3 * a + k, 3 * a + k) *= scale;
    }
    for (int i = 0; i < 3 * N; ++i)
        for (int j = 0; j < 3 * N; ++j)
            if (i != j) Mm(i, j) = 0.0;
}

#endif
