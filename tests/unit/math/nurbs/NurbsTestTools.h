#ifndef OLVEX_TESTS_UNIT_NURBS_NURBSTESTTOOLS_H
#define OLVEX_TESTS_UNIT_NURBS_NURBSTESTTOOLS_H

// Independent reference computations and small fixtures for the NURBS tests.

#include "math/NURBS_Toolbox/CtrlPt.h"
#include "math/NURBS_Toolbox/Nurbs1D.h"
#include "math/NURBS_Toolbox/Nurbs2D.h"

#include <cmath>
#include <vector>

namespace nurbs_test {

// Cox-de Boor recursion for N(i, p) at u; u must not be the last knot.
inline double cox_de_boor(const std::vector<double>& U, int i, int p, double u) {
    if (p == 0) return (U[i] <= u && u < U[i + 1]) ? 1.0 : 0.0;
    double value = 0.0;
    if (U[i + p] != U[i]) value += (u - U[i]) / (U[i + p] - U[i]) * cox_de_boor(U, i, p - 1, u);
    if (U[i + p + 1] != U[i + 1])
        value += (U[i + p + 1] - u) / (U[i + p + 1] - U[i + 1]) * cox_de_boor(U, i + 1, p - 1, u);
    return value;
}

// k-th derivative of N(i, p) at u by differentiating the recursion.
inline double cox_de_boor_derivative(const std::vector<double>& U, int i, int p, int k, double u) {
    if (k == 0) return cox_de_boor(U, i, p, u);
    if (p == 0) return 0.0;
    double value = 0.0;
    if (U[i + p] != U[i]) value += p / (U[i + p] - U[i]) * cox_de_boor_derivative(U, i, p - 1, k - 1, u);
    if (U[i + p + 1] != U[i + 1])
        value -= p / (U[i + p + 1] - U[i + 1]) * cox_de_boor_derivative(U, i + 1, p - 1, k - 1, u);
    return value;
}

inline NurbsVector vec(const std::vector<double>& values) {
    NurbsVector v(values.size());
    for (std::size_t j = 0; j < values.size(); ++j) v(j) = values[j];
    return v;
}

struct PointData {
    double x, y, z, w;
};

// A patch from points given row by row (u index i, v index j); IDs count from 1 with u fastest.
inline Nurbs2D* make_Patch(int id, int p, int q, const std::vector<double>& U, const std::vector<double>& V,
                           const std::vector<std::vector<PointData>>& points) {
    const int n = static_cast<int>(points.size()) - 1;
    const int m = static_cast<int>(points[0].size()) - 1;
    Nurbs2D::CtrlNet net(n + 1, std::vector<CtrlPt*>(m + 1, nullptr));
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= m; ++j) {
            const PointData& s = points[i][j];
            net[i][j] = new CtrlPt(j * (n + 1) + i + 1, s.x, s.y, s.z, s.w);
        }
    return new Nurbs2D(id, {n, p, 3}, {m, q}, U, V, net);
}

// The flat bilinear patch S(u, v) = (2u, v, 0).
inline Nurbs2D* make_Flat_Bilinear(int id = 5) {
    return make_Patch(id, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1},
                      {{{0, 0, 0, 1}, {0, 1, 0, 1}}, {{2, 0, 0, 1}, {2, 1, 0, 1}}});
}

// A rational biquadratic patch with an interior u knot, curved in space.
inline Nurbs2D* make_Rational_Patch(int id = 11) {
    std::vector<std::vector<PointData>> pts(4, std::vector<PointData>(3));
    const double w[4][3] = {{1.0, 0.8, 1.2}, {0.7, 1.5, 0.9}, {1.3, 0.6, 1.0}, {1.0, 1.1, 0.75}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            pts[i][j] = {i + 0.3 * j, j - 0.2 * i * i, 0.5 * std::sin(1.0 + i * j) + 0.1 * i, w[i][j]};
    return make_Patch(id, 2, 2, {0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, pts);
}

// A curve from points (x, y, z, w).
inline Nurbs1D* make_Curve(int id, int p, const std::vector<double>& U, const std::vector<PointData>& points) {
    std::vector<CtrlPt*> list;
    for (std::size_t k = 0; k < points.size(); ++k)
        list.push_back(new CtrlPt(static_cast<int>(k) + 1, points[k].x, points[k].y, points[k].z, points[k].w));
    return new Nurbs1D(id, {static_cast<int>(points.size()) - 1, p, 3}, U, list);
}

}  // namespace nurbs_test

#endif
