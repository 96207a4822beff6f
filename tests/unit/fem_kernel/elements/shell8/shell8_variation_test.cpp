// Kernels of the stress derivative and of the enhanced-strain update: the
// metric variations against differences of the metrics, and the small
// matrix helpers.

#include "unit/fem_kernel/elements/shell8/Shell8State.h"

#include <gtest/gtest.h>

using namespace shell8_test;

// Each variation is checked as a directional derivative: all nodal values move together along (DX,
// DV), and the slope of the metrics must match what the variation kernel returns.
TEST(Shell8Variations, MetricVariationsAreTheDerivativesOfTheMetrics) {
    // A curved element, its nodal arrays and a variation of them.
    const double Xv[3][4] = {{0.0, 1.1, 1.2, -0.1}, {0.0, 0.1, 0.9, 1.0}, {0.0, 0.12, 0.35, 0.1}};
    const double Vv[3][4] = {{0.01, -0.02, 0.0, 0.01}, {0.0, 0.01, -0.03, 0.02}, {0.05, 0.048, 0.05, 0.052}};
    const double dX[3][4] = {{0.3, -0.1, 0.2, 0.0}, {0.1, 0.0, -0.2, 0.4}, {-0.1, 0.2, 0.1, 0.3}};
    const double dV[3][4] = {{0.01, 0.0, -0.02, 0.0}, {0.0, 0.02, 0.0, -0.01}, {0.01, -0.01, 0.02, 0.0}};
    ElementShell8::NodalArray X = {}, V = {}, DX = {}, DV = {}, Xp = {}, Vp = {}, Xm = {}, Vm = {};
    // Rounding in the central difference is about 1e-16 / 2e-6, near 1e-10 for entries of order
    // one, so a much smaller step would break the 1e-9 tolerance.
    const double h = 1e-6;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) {
            X[i][k] = Xv[i][k];
            V[i][k] = Vv[i][k];
            DX[i][k] = dX[i][k];
            DV[i][k] = dV[i][k];
            Xp[i][k] = X[i][k] + h * DX[i][k];
            Vp[i][k] = V[i][k] + h * DV[i][k];
            Xm[i][k] = X[i][k] - h * DX[i][k];
            Vm[i][k] = V[i][k] - h * DV[i][k];
        }
    double N[9], dN[2][9];
    ElementShell8::s8_shapefunctions(N, dN, 0.3, -0.4, 4, 1);
    for (bool point : {false, true}) {
        ElementShell8::Metrics m, mp, mm, var;
        if (point) {
            s8_point_metrics(X, V, 0.7, N, dN, 4, 2.0, m);
            s8_point_metrics(Xp, Vp, 0.7, N, dN, 4, 2.0, mp);
            s8_point_metrics(Xm, Vm, 0.7, N, dN, 4, 2.0, mm);
            // The variation also takes the unperturbed metrics m, so they have to be filled first.
            s8_point_metrics_variation(DX, DV, 0.7, N, dN, 4, 2.0, m, var);
        } else {
            s8_midsurface_metrics(X, V, N, dN, 4, m);
            s8_midsurface_metrics(Xp, Vp, N, dN, 4, mp);
            s8_midsurface_metrics(Xm, Vm, N, dN, 4, mm);
            s8_midsurface_metrics_variation(DX, DV, N, dN, 4, m, var);
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(var.base[i][j], (mp.base[i][j] - mm.base[i][j]) / (2 * h), 1e-9);
                EXPECT_NEAR(var.metric[i][j], (mp.metric[i][j] - mm.metric[i][j]) / (2 * h), 1e-8);
            }
        if (!point) {
            for (int i = 0; i < 3; ++i)
                for (int a = 0; a < 2; ++a) EXPECT_NEAR(var.a3d[i][a], (mp.a3d[i][a] - mm.a3d[i][a]) / (2 * h), 1e-9);
        }
    }
    // A single moved node gives a singular variation: its inverses are zero.
    ElementShell8::NodalArray one = {}, none = {};
    one[0][2] = 1.0;
    ElementShell8::Metrics m, var;
    s8_midsurface_metrics(X, V, N, dN, 4, m);
    s8_midsurface_metrics_variation(one, none, N, dN, 4, m, var);
    // Only the x coordinate of node 2 varies, so the varied base vectors have no y or z part and
    // the determinant vanishes. Dividing by it would give infinities or NaN instead of the zeros
    // expected here.
    EXPECT_EQ(var.det, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(var.contra[i][j], 0.0);
}

TEST(Shell8Variations, MatrixHelpers) {
    const std::vector<std::vector<double>> A = {{1, 2, 3}, {4, 5, 6}};
    std::vector<double> y = {10, 20};
    // A times (1, 0, -1) is (-2, -2); with false, twice that is added to y: 10 - 4 = 6 and 20 - 4
    // = 16.
    s8_matvec(y, A, {1, 0, -1}, 2.0, false);
    EXPECT_EQ(y, (std::vector<double>{6, 16}));
    // With true the old y is discarded, leaving the row sums 6 and 15 times -1.
    s8_matvec(y, A, {1, 1, 1}, -1.0, true);
    EXPECT_EQ(y, (std::vector<double>{-6, -15}));
    const double a[6] = {1, 2, 3, 4, 5, 6}, v[3] = {1, 0, -1};
    double z[2] = {1, 1};
    // The flat array is read row by row: 1 + (1 - 3) = -1, where column order would give -3.
    s8_matvec_array(z, a, v, 2, 3, 1.0, false);
    EXPECT_EQ(z[0], -1.0);
    EXPECT_EQ(z[1], -1.0);
    std::vector<std::vector<double>> B = {{1, 2}};
    // Old entries keep their place; new columns and new rows are filled with zeros.
    s8_resize_matrix(B, 3, 3);
    EXPECT_EQ(B, (std::vector<std::vector<double>>{{1, 2, 0}, {0, 0, 0}, {0, 0, 0}}));
}
