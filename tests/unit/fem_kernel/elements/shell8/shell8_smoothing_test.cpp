// The edge-smoothed membrane strain of director-shell triangles: constant
// strain states and rigid motions of flat and curved patches, the first and
// second derivatives against central differences, missing neighbours, the
// order of the node set, and the weights of neighbours of any size and fold
// angle against closed forms.

#include "fem_kernel/elements/shell8/ElementShell8_smoothing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

const double kPi = std::acos(-1.0);

// Positions of the node set: e's nodes, then the opposite nodes across the
// edges (0, 1), (1, 2), (2, 0).
struct Patch {
    std::string name;
    Vec3 X[kS8SmoothNodes];
};

Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 times(const Mat3& M, const Vec3& v) {
    Vec3 r{};
    for (int i = 0; i < 3; ++i) r[i] = M[i][0] * v[0] + M[i][1] * v[1] + M[i][2] * v[2];
    return r;
}

// Rotation by `angle` about the unit axis n (Rodrigues).
Mat3 rotation(Vec3 n, double angle) {
    const double l = std::sqrt(dot(n, n));
    for (double& c : n) c /= l;
    const double c = std::cos(angle), s = std::sin(angle);
    Mat3 R{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) R[i][j] = (i == j ? c : 0.0) + (1.0 - c) * n[i] * n[j];
    R[0][1] -= s * n[2];
    R[0][2] += s * n[1];
    R[1][0] += s * n[2];
    R[1][2] -= s * n[0];
    R[2][0] -= s * n[1];
    R[2][1] += s * n[0];
    return R;
}

// A flat patch in the plane z = 0 around a scalene triangle.
Patch flat_Patch() {
    return {"flat", {{{0.0, 0.0, 0.0}},
                     {{1.2, 0.1, 0.0}},
                     {{0.3, 0.9, 0.0}},
                     {{0.7, -0.8, 0.0}},
                     {{1.3, 1.0, 0.0}},
                     {{-0.7, 0.4, 0.0}}}};
}

// The flat patch turned about a skew axis and moved.
Patch tilted_Patch() {
    Patch p = flat_Patch();
    p.name = "tilted";
    const Mat3 R = rotation({0.3, -0.5, 0.8}, 1.1);
    for (Vec3& x : p.X) {
        x = times(R, x);
        x[0] += 2.0;
        x[1] -= 1.0;
        x[2] += 0.5;
    }
    return p;
}

// Facets of a circular cylinder about the z axis (radius 2, 0.5 rad between
// generators): every triangle has an edge along a generator, as in a
// structured mesh of a cylinder.
Patch cylinder_Patch() {
    const double R = 2.0;
    auto at = [R](double theta, double z) { return Vec3{R * std::cos(theta), R * std::sin(theta), z}; };
    return {"cylinder", {at(0.0, 0.0), at(0.5, 0.0), at(0.0, 0.8), at(0.5, -0.8), at(0.5, 0.8), at(-0.5, 0.4)}};
}

// Nodes on a sphere of radius 1.5 (a doubly curved patch), at uneven spacing.
Patch sphere_Patch() {
    const double R = 1.5;
    auto at = [R](double lat, double lon) {
        return Vec3{R * std::cos(lat) * std::cos(lon), R * std::cos(lat) * std::sin(lon), R * std::sin(lat)};
    };
    return {"sphere", {at(0.0, 0.0), at(0.1, 0.6), at(0.55, 0.2), at(-0.45, 0.45), at(0.6, 0.75), at(0.4, -0.45)}};
}

S8SmoothingGeometry geometry_Of(const Patch& p, const bool present[3]) {
    double X[kS8SmoothNodes][3];
    for (int n = 0; n < kS8SmoothNodes; ++n)
        for (int i = 0; i < 3; ++i) X[n][i] = p.X[n][i];
    S8SmoothingGeometry g;
    int which = 0;
    EXPECT_TRUE(s8_smoothing_geometry(X, present, g, which)) << p.name << " which " << which;
    return g;
}

// Node-major element vector of the displacements f(X) of the node set; the
// director-difference entries hold values that must not enter.
template <class F>
std::array<double, kS8SmoothDofs> displacements(const Patch& p, F&& f) {
    std::array<double, kS8SmoothDofs> u{};
    for (int n = 0; n < kS8SmoothNodes; ++n) {
        const Vec3 d = f(p.X[n]);
        for (int i = 0; i < 3; ++i) {
            u[6 * n + i] = d[i];
            u[6 * n + 3 + i] = 0.37 * (i + 1) - 0.11 * n;
        }
    }
    return u;
}

// Rows E11, 2 E12, E22 of the Cartesian tensor S on e's reference base.
std::array<double, 3> covariant_Rows(const Patch& p, const Mat3& S) {
    const Vec3 A1 = sub(p.X[1], p.X[0]), A2 = sub(p.X[2], p.X[0]);
    const Vec3 SA1 = times(S, A1), SA2 = times(S, A2);
    return {dot(A1, SA1), 2.0 * dot(A1, SA2), dot(A2, SA2)};
}

// The Green-Lagrange strain (F^T F - I) / 2 of the deformation gradient F.
Mat3 green_Lagrange(const Mat3& F) {
    Mat3 E{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) E[i][j] += 0.5 * F[k][i] * F[k][j];
            if (i == j) E[i][j] -= 0.5;
        }
    return E;
}

const double kPoints[5][2] = {{0.5, 0.0}, {0.5, 0.5}, {0.0, 0.5}, {1.0 / 3.0, 1.0 / 3.0}, {0.2, 0.7}};

double max_Abs(const std::array<double, 3>& v) {
    return std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])});
}

}  // namespace

// Any constant deformation gradient F on a flat patch, in any plane and with
// any neighbours missing: every smoothed strain, at every point, is the
// field's Green-Lagrange strain, and the B block at zero displacement gives
// its linear strain. On the facets of a cylinder the same holds for a
// stretch along the axis with any finite turn: its strain has no component
// on any facet normal (and, without the turn, its linear strain). Expected
// values: the strains of F itself.
TEST(Shell8Smoothing, ConstantStrainStatesOfFlatAndCylindricalPatches) {
    std::mt19937 random(17);
    std::uniform_real_distribution<double> entry(-0.3, 0.3);
    struct Case {
        Patch patch;
        Mat3 F;
        std::string what;
        // The linear strain sym(F - I) is a constant strain state of the
        // patch too (not so for a finite turn of a curved patch).
        bool linear = true;
    };
    std::vector<Case> cases;
    for (const Patch& p : {flat_Patch(), tilted_Patch()})
        for (int n = 0; n < 4; ++n) {
            Mat3 F{};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) F[i][j] = (i == j ? 1.0 : 0.0) + entry(random);
            cases.push_back({p, F, "random gradient " + std::to_string(n)});
        }
    // A plane stretch, a pure shear and a lift out of the plane (E from the
    // out-of-plane gradient alone) of the flat patch.
    cases.push_back({flat_Patch(), Mat3{{{1.2, 0, 0}, {0, 0.9, 0}, {0, 0, 1}}}, "plane stretch"});
    cases.push_back({flat_Patch(), Mat3{{{1, 0.25, 0}, {0.25, 1, 0}, {0, 0, 1}}}, "pure shear"});
    cases.push_back({flat_Patch(), Mat3{{{1, 0, 0}, {0, 1, 0}, {0.4, -0.2, 1}}}, "out-of-plane gradient"});
    for (double c : {0.05, -0.3})
        for (double angle : {0.0, 0.7, 2.5}) {
            const Mat3 R = rotation({0.2, 1.0, -0.4}, angle);
            Mat3 F{};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) F[i][j] = R[i][j] * (j == 2 ? 1.0 + c : 1.0);
            cases.push_back({cylinder_Patch(), F,
                             "axial stretch " + std::to_string(c) + " turned " + std::to_string(angle),
                             angle == 0.0});
        }

    for (const Case& c : cases)
        for (int mask = 0; mask < 8; ++mask) {
            SCOPED_TRACE(c.patch.name + ", " + c.what + ", neighbours " + std::to_string(mask));
            const bool present[3] = {(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0};
            const S8SmoothingGeometry g = geometry_Of(c.patch, present);
            const Vec3 shift = {0.3, -0.2, 0.1};
            const auto u = displacements(c.patch, [&](const Vec3& X) {
                const Vec3 FX = times(c.F, X);
                return Vec3{FX[0] - X[0] + shift[0], FX[1] - X[1] + shift[1], FX[2] - X[2] + shift[2]};
            });
            const auto exact = covariant_Rows(c.patch, green_Lagrange(c.F));
            Mat3 H = c.F;
            for (int i = 0; i < 3; ++i) H[i][i] -= 1.0;
            Mat3 linear{};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) linear[i][j] = 0.5 * (H[i][j] + H[j][i]);
            const auto exact_linear = covariant_Rows(c.patch, linear);

            S8SmoothedMembrane m, m0;
            s8_smoothed_membrane_domains(g, u.data(), false, m);
            s8_smoothed_membrane_domains(g, nullptr, true, m0);
            const double scale = std::max(1.0, max_Abs(exact));
            for (const auto& point : kPoints) {
                double E[3], E0[3], B[3][kS8SmoothDofs];
                s8_smoothed_membrane_at(m, point[0], point[1], E, nullptr);
                s8_smoothed_membrane_at(m0, point[0], point[1], E0, B);
                for (int row = 0; row < 3; ++row) {
                    EXPECT_NEAR(E[row], exact[row], 1e-12 * scale) << "row " << row;
                    EXPECT_EQ(E0[row], 0.0);
                    double lin = 0.0;
                    for (int j = 0; j < kS8SmoothDofs; ++j) lin += B[row][j] * u[j];
                    if (c.linear) EXPECT_NEAR(lin, exact_linear[row], 1e-12 * scale) << "linear row " << row;
                }
            }
        }
}
