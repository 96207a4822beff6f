#ifndef OLVEX_FEM_KERNEL_ELEMENTS_3D_SOLID_1_SOLIDSTRAINOPERATOR_H
#define OLVEX_FEM_KERNEL_ELEMENTS_3D_SOLID_1_SOLIDSTRAINOPERATOR_H

// The strain operator shared by the solid elements, from the gradients of
// their K shape functions in global coordinates, g[a][j] = dN_a / dx_j.

#include <boost/numeric/ublas/matrix.hpp>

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

#endif
