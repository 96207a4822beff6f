// The edge-smoothed membrane strain of director-shell triangles: constant
// strain states and rigid motions of flat and curved patches, the first and
// second derivatives against central differences, missing neighbours, the
// order of the node set, the weights of neighbours of any size and fold
// angle against closed forms, and without neighbours the element's own
// membrane strain.

#include "fem_kernel/elements/shell8/ElementShell8_smoothing.h"

#include "fem_kernel/elements/shell8/ElementShell8.h"
#include "math/MathTools.h"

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

// Rotation by `angle` in [0, pi] about the axis n.
Mat3 rotation(Vec3 n, double angle) {
    const double l = std::sqrt(dot(n, n));
    ublas::bounded_vector<double, 3> e;
    for (int i = 0; i < 3; ++i) e(i) = n[i] / l;
    const auto turn = compute_rotation_matrix(e, std::cos(angle));
    Mat3 R{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) R[i][j] = turn(i, j);
    return R;
}

// A flat patch in the plane z = 0 around a scalene triangle.
Patch flat_Patch() {
    return {"flat",
            {{{0.0, 0.0, 0.0}},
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

struct Transfer {
    S8SmoothingTransfer transfer;
    std::string name;
};
const Transfer kTransfers[] = {{S8SmoothingTransfer::kProjection, "projection"},
                               {S8SmoothingTransfer::kUnfolding, "unfolding"}};

S8SmoothingGeometry geometry_Of(const Patch& p, const bool present[3], S8SmoothingTransfer transfer) {
    double X[kS8SmoothNodes][3];
    for (int n = 0; n < kS8SmoothNodes; ++n)
        for (int i = 0; i < 3; ++i) X[n][i] = p.X[n][i];
    S8SmoothingGeometry g;
    int which = 0;
    EXPECT_TRUE(s8_smoothing_geometry(X, present, g, which, transfer)) << p.name << " which " << which;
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

double max_Abs(const std::array<double, 3>& v) { return std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])}); }

}  // namespace

// Any constant deformation gradient F on a flat patch, in any plane and with
// any neighbours missing: every smoothed strain, at every point, is the
// field's Green-Lagrange strain, and the B block at zero displacement gives
// its linear strain. On the facets of a cylinder (each with an edge along a
// generator) the same holds for a stretch along the axis with any finite
// turn: its strain has no component on any facet normal (and, without the
// turn, its linear strain). Unfolded neighbours keep also a uniform
// expansion of a sphere and of a cylinder, and any stretch of a cylinder
// along and across its axis. Expected values: the strains of F itself.
TEST(Shell8Smoothing, ConstantStrainStatesOfFlatAndCurvedPatches) {
    std::mt19937 random(17);
    std::uniform_real_distribution<double> entry(-0.3, 0.3);
    struct Case {
        Patch patch;
        Mat3 F;
        std::string what;
        // The linear strain sym(F - I) is a constant strain state of the
        // patch too (not so for a finite turn of a curved patch).
        bool linear = true;
        // Exact with unfolded neighbours only.
        bool unfolding_only = false;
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
                             "axial stretch " + std::to_string(c) + " turned " + std::to_string(angle), angle == 0.0});
        }
    for (double angle : {0.0, 0.7, 2.5}) {
        const Mat3 R = rotation({0.2, 1.0, -0.4}, angle);
        const std::string turned = " turned " + std::to_string(angle);
        // F = R diag(1 + c, 1 + c, 1 + a): uniform with a = c.
        for (const auto& ca : {std::array<double, 2>{0.1, 0.1}, std::array<double, 2>{-0.2, -0.2},
                               std::array<double, 2>{0.1, -0.05}, std::array<double, 2>{-0.15, 0.3}}) {
            Mat3 F{};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) F[i][j] = R[i][j] * (1.0 + (j == 2 ? ca[1] : ca[0]));
            const std::string what = "stretch " + std::to_string(ca[0]) + ", " + std::to_string(ca[1]) + turned;
            cases.push_back({cylinder_Patch(), F, what, angle == 0.0, true});
            if (ca[0] == ca[1]) {
                cases.push_back({sphere_Patch(), F, what, angle == 0.0, true});
                cases.push_back({tilted_Patch(), F, what, angle == 0.0});
            }
        }
    }

    for (const Transfer& t : kTransfers)
        for (const Case& c : cases)
            for (int mask = 0; mask < 8; ++mask) {
                if (c.unfolding_only && t.transfer != S8SmoothingTransfer::kUnfolding) continue;
                SCOPED_TRACE(t.name + ", " + c.patch.name + ", " + c.what + ", neighbours " + std::to_string(mask));
                const bool present[3] = {(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0};
                const S8SmoothingGeometry g = geometry_Of(c.patch, present, t.transfer);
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
                        if (c.linear) {
                            EXPECT_NEAR(lin, exact_linear[row], 1e-12 * scale) << "linear row " << row;
                        }
                    }
                }
            }
}

// Translations and finite turns (up to half a turn) of flat, cylindrical
// and spherical patches strain nothing: every domain's Green-Lagrange
// membrane strain is 0.
TEST(Shell8Smoothing, RigidMotionsStrainNothing) {
    struct Motion {
        Vec3 axis;
        double angle;
        Vec3 shift;
    };
    const Motion motions[] = {{{0, 0, 1}, 0.0, {1.5, -2.0, 0.7}},   {{0, 0, 1}, 0.9, {0, 0, 0}},
                              {{1, 0, 0}, kPi / 2, {0.2, 0, 0}},    {{0.3, -0.7, 0.2}, 2.2, {-1, 3, 2}},
                              {{-0.5, 0.1, 0.9}, kPi, {0, 0.5, 0}}, {{1, 1, 1}, 1e-3, {0, 0, 0}}};
    const bool present[3] = {true, true, true};
    for (const Transfer& t : kTransfers)
        for (const Patch& p : {flat_Patch(), tilted_Patch(), cylinder_Patch(), sphere_Patch()})
            for (const Motion& mo : motions) {
                SCOPED_TRACE(t.name + ", " + p.name + ", angle " + std::to_string(mo.angle));
                const Mat3 R = rotation(mo.axis, mo.angle);
                const auto u = displacements(p, [&](const Vec3& X) {
                    const Vec3 RX = times(R, X);
                    return Vec3{RX[0] - X[0] + mo.shift[0], RX[1] - X[1] + mo.shift[1], RX[2] - X[2] + mo.shift[2]};
                });
                const S8SmoothingGeometry g = geometry_Of(p, present, t.transfer);
                S8SmoothedMembrane m;
                s8_smoothed_membrane_domains(g, u.data(), false, m);
                for (int k = 0; k < 3; ++k)
                    for (int row = 0; row < 3; ++row) EXPECT_NEAR(m.E[k][row], 0.0, 1e-12) << k << " " << row;
            }
}

namespace {

// sum_k n[k] . E_k and its gradient over the element vector.
double domain_Work(const S8SmoothingGeometry& g, const double* u, const double n[3][3], double* gradient) {
    S8SmoothedMembrane m;
    s8_smoothed_membrane_domains(g, u, gradient != nullptr, m);
    double work = 0.0;
    for (int k = 0; k < 3; ++k)
        for (int row = 0; row < 3; ++row) work += n[k][row] * m.E[k][row];
    if (gradient)
        for (int j = 0; j < kS8SmoothDofs; ++j) {
            gradient[j] = 0.0;
            for (int k = 0; k < 3; ++k)
                for (int row = 0; row < 3; ++row) gradient[j] += n[k][row] * m.B[k][row][j];
        }
    return work;
}

}  // namespace

// On a doubly curved patch with random displacements of a fifth of its
// size: the B blocks are the central differences of the domain strains and
// the initial-stress matrix is the central difference of B^T n, for random
// resultants, with every pattern of neighbours. Director differences enter
// neither.
TEST(Shell8Smoothing, DerivativesAreCentralDifferencesOfTheStrains) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    const Patch p = sphere_Patch();
    for (const Transfer& t : kTransfers)
        for (int mask = 0; mask < 8; ++mask) {
            SCOPED_TRACE(t.name + ", neighbours " + std::to_string(mask));
            const bool present[3] = {(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0};
            const S8SmoothingGeometry g = geometry_Of(p, present, t.transfer);
            std::array<double, kS8SmoothDofs> u{};
            for (double& x : u) x = 0.2 * value(random);
            double n[3][3];
            for (auto& nk : n)
                for (double& x : nk) x = value(random);

            S8SmoothedMembrane m;
            s8_smoothed_membrane_domains(g, u.data(), true, m);
            double bmax = 0.0;
            for (int k = 0; k < 3; ++k)
                for (int row = 0; row < 3; ++row)
                    for (int j = 0; j < kS8SmoothDofs; ++j) bmax = std::max(bmax, std::fabs(m.B[k][row][j]));
            double G[kS8SmoothNodes][kS8SmoothNodes] = {};
            s8_smoothed_membrane_initial_stress(g, n, G);
            double gmax = 0.0;
            for (auto& row : G)
                for (double x : row) gmax = std::max(gmax, std::fabs(x));
            ASSERT_GT(gmax, 0.0);

            const double h = 1e-5;
            for (int j = 0; j < kS8SmoothDofs; ++j) {
                const int node = j / 6, dof = j % 6;
                const bool unused = node >= 3 && !present[node - 3];
                auto up = u, um = u;
                up[j] += h;
                um[j] -= h;
                S8SmoothedMembrane mp, mm;
                s8_smoothed_membrane_domains(g, up.data(), false, mp);
                s8_smoothed_membrane_domains(g, um.data(), false, mm);
                for (int k = 0; k < 3; ++k)
                    for (int row = 0; row < 3; ++row) {
                        const double difference = (mp.E[k][row] - mm.E[k][row]) / (2 * h);
                        EXPECT_NEAR(m.B[k][row][j], difference, 1e-6 * bmax) << "dof " << j << " domain " << k;
                        if (dof >= 3 || unused) {
                            EXPECT_EQ(m.B[k][row][j], 0.0) << "dof " << j;
                        }
                    }
                double gp[kS8SmoothDofs], gm[kS8SmoothDofs];
                domain_Work(g, up.data(), n, gp);
                domain_Work(g, um.data(), n, gm);
                for (int i = 0; i < kS8SmoothDofs; ++i) {
                    const int inode = i / 6, idof = i % 6;
                    const double analytic = dof < 3 && idof == dof ? G[inode][node] : 0.0;
                    EXPECT_NEAR(analytic, (gp[i] - gm[i]) / (2 * h), 1e-6 * gmax) << "entry " << i << ", " << j;
                }
            }
            // The initial-stress matrix is symmetric.
            for (int I = 0; I < kS8SmoothNodes; ++I)
                for (int J = 0; J < I; ++J) EXPECT_NEAR(G[I][J], G[J][I], 1e-14 * gmax);
        }
}

// With neighbours missing on one, two or three edges: the domain of an edge
// without a neighbour is e's own strain, whatever the slot's node does, and
// that node enters neither B nor the initial-stress matrix. e carries a
// stretch of 10 % along x (E11 = 0.105 of its unit base), its neighbours
// are strained by moving their opposite nodes.
TEST(Shell8Smoothing, AnEdgeWithoutANeighbourKeepsTheTrianglesOwnStrain) {
    const Patch p = {"unit", {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}, {{0.4, -1, 0.3}}, {{1, 1, -0.2}}, {{-1, 0.5, 0}}}};
    // (1.1^2 - 1) / 2 on A1 = (1, 0, 0); nothing on A2 = (0, 1, 0).
    const double own[3] = {0.105, 0.0, 0.0};
    for (const Transfer& t : kTransfers)
        for (int mask = 0; mask < 8; ++mask) {
            SCOPED_TRACE(t.name + ", neighbours " + std::to_string(mask));
            const bool present[3] = {(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0};
            const S8SmoothingGeometry g = geometry_Of(p, present, t.transfer);
            auto u = displacements(p, [](const Vec3& X) { return Vec3{0.1 * X[0], 0.0, 0.0}; });
            for (int k = 0; k < 3; ++k)
                for (int i = 0; i < 3; ++i) u[6 * (3 + k) + i] += 0.3 - 0.2 * i + 0.1 * k;
            S8SmoothedMembrane m;
            s8_smoothed_membrane_domains(g, u.data(), true, m);
            const double n[3][3] = {{1, 2, 3}, {-1, 0.5, 2}, {0.3, -0.7, 1}};
            double G[kS8SmoothNodes][kS8SmoothNodes] = {};
            s8_smoothed_membrane_initial_stress(g, n, G);
            for (int k = 0; k < 3; ++k) {
                const int slot = 3 + k;
                double change = 0.0;
                for (int row = 0; row < 3; ++row) change = std::max(change, std::fabs(m.E[k][row] - own[row]));
                if (present[k]) {
                    // A neighbour that is there changes its domain.
                    EXPECT_GT(change, 1e-3) << "domain " << k;
                    continue;
                }
                for (int row = 0; row < 3; ++row) {
                    EXPECT_NEAR(m.E[k][row], own[row], 1e-15) << "domain " << k << " row " << row;
                    for (int kk = 0; kk < 3; ++kk)
                        for (int i = 0; i < 6; ++i) EXPECT_EQ(m.B[kk][row][6 * slot + i], 0.0);
                }
                for (int J = 0; J < kS8SmoothNodes; ++J) {
                    EXPECT_EQ(G[slot][J], 0.0);
                    EXPECT_EQ(G[J][slot], 0.0);
                }
            }
        }
}

namespace {

// The Cartesian tensor of e's covariant rows (E11, 2 E12, E22) on the base
// A1, A2: E_ab A^a (x) A^b with the contravariant base in e's plane.
Mat3 cartesian(const Vec3 X[3], const double rows[3]) {
    const Vec3 A1 = sub(X[1], X[0]), A2 = sub(X[2], X[0]);
    const double m11 = dot(A1, A1), m12 = dot(A1, A2), m22 = dot(A2, A2), det = m11 * m22 - m12 * m12;
    Vec3 C1, C2;
    for (int i = 0; i < 3; ++i) {
        C1[i] = (m22 * A1[i] - m12 * A2[i]) / det;
        C2[i] = (m11 * A2[i] - m12 * A1[i]) / det;
    }
    const double E11 = rows[0], E12 = 0.5 * rows[1], E22 = rows[2];
    Mat3 T{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            T[i][j] = E11 * C1[i] * C1[j] + E12 * (C1[i] * C2[j] + C2[i] * C1[j]) + E22 * C2[i] * C2[j];
    return T;
}

}  // namespace

// The node set listed from another vertex of e, or in the other sense: each
// physical edge domain keeps its strain (compared as Cartesian tensors) and
// its linear strain, with every neighbour and with one missing. A
// neighbour enters with its opposite node only, so the order in which it
// lists its own nodes has no way into the answer.
TEST(Shell8Smoothing, TheOrderOfTheNodeSetDoesNotChangeTheStrain) {
    const Patch p = sphere_Patch();
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(-0.2, 0.2);
    std::array<double, kS8SmoothDofs> u{}, v{};
    for (double& x : u) x = value(random);
    for (double& x : v) x = value(random);
    // order[i]: the original node in slot i; the edge (i, i + 1) of the new
    // order is the original edge `edge[i]`.
    struct Order {
        std::string name;
        int order[3];
        int edge[3];
    };
    const Order orders[] = {{"1 2 0", {1, 2, 0}, {1, 2, 0}},
                            {"2 0 1", {2, 0, 1}, {2, 0, 1}},
                            {"0 2 1", {0, 2, 1}, {2, 1, 0}},
                            {"2 1 0", {2, 1, 0}, {1, 0, 2}}};
    for (const Transfer& t : kTransfers)
        for (int missing = -1; missing < 3; ++missing) {
            const bool present[3] = {missing != 0, missing != 1, missing != 2};
            const S8SmoothingGeometry g = geometry_Of(p, present, t.transfer);
            S8SmoothedMembrane m;
            s8_smoothed_membrane_domains(g, u.data(), true, m);
            for (const Order& o : orders) {
                SCOPED_TRACE(t.name + ", " + o.name + ", missing " + std::to_string(missing));
                Patch q;
                q.name = p.name;
                bool qpresent[3];
                int slot[kS8SmoothNodes];
                for (int i = 0; i < 3; ++i) {
                    slot[i] = o.order[i];
                    slot[3 + i] = 3 + o.edge[i];
                    qpresent[i] = present[o.edge[i]];
                }
                std::array<double, kS8SmoothDofs> uq{}, vq{};
                for (int i = 0; i < kS8SmoothNodes; ++i) {
                    q.X[i] = p.X[slot[i]];
                    for (int d = 0; d < 6; ++d) {
                        uq[6 * i + d] = u[6 * slot[i] + d];
                        vq[6 * i + d] = v[6 * slot[i] + d];
                    }
                }
                const S8SmoothingGeometry gq = geometry_Of(q, qpresent, t.transfer);
                S8SmoothedMembrane mq;
                s8_smoothed_membrane_domains(gq, uq.data(), true, mq);
                const Vec3 Xp[3] = {p.X[0], p.X[1], p.X[2]}, Xq[3] = {q.X[0], q.X[1], q.X[2]};
                for (int i = 0; i < 3; ++i) {
                    const int k = o.edge[i];
                    double linear[3] = {0, 0, 0}, linear_q[3] = {0, 0, 0};
                    for (int row = 0; row < 3; ++row)
                        for (int j = 0; j < kS8SmoothDofs; ++j) {
                            linear[row] += m.B[k][row][j] * v[j];
                            linear_q[row] += mq.B[i][row][j] * vq[j];
                        }
                    const Mat3 a = cartesian(Xp, m.E[k]), b = cartesian(Xq, mq.E[i]);
                    const Mat3 la = cartesian(Xp, linear), lb = cartesian(Xq, linear_q);
                    for (int r = 0; r < 3; ++r)
                        for (int c = 0; c < 3; ++c) {
                            EXPECT_NEAR(a[r][c], b[r][c], 1e-13) << "edge " << k;
                            EXPECT_NEAR(la[r][c], lb[r][c], 1e-13) << "edge " << k;
                        }
                }
            }
        }
}

// A neighbour of any size and fold angle, against closed forms. e is the
// unit right triangle (0, 0, 0), (1, 0, 0), (0, 1, 0) (area 1/2); the
// neighbour across its edge along x has its opposite node at
// (0.3, 0, 0) + b m, m = (0, -cos phi, sin phi): area b / 2, folded by phi
// against e. Moving that node by delta along d strains the neighbour alone,
// by the gradient H = delta d (x) m / b, E = (H + H^T + H^T H) / 2:
//   d = m:  E = (delta / b + delta^2 / (2 b^2)) m (x) m,
//   d = x:  E = delta / (2 b) (x (x) m + m (x) x) + delta^2 / (2 b^2) m (x) m.
// On e's base (x, y), with the weight w = b / (1 + b) of the neighbour and
// c = cos phi (projected) or c = 1 (unfolded: m turns into -y):
//   d = m:  E22 = w c^2 (delta / b + delta^2 / (2 b^2)),
//   d = x:  2 E12 = -w c delta / b, E22 = w c^2 delta^2 / (2 b^2),
// E11 = 0; the linear parts (B at zero) the terms in delta, and the
// initial-stress entry of that node under a unit n22 of the domain
// w c^2 / b^2. The other domains stay unstrained.
TEST(Shell8Smoothing, NeighboursOfAnySizeAndFoldAngleWeighByArea) {
    for (const Transfer& t : kTransfers)
        for (double b : {0.01, 0.3, 1.0, 20.0, 500.0})
            for (double phi : {0.0, 1e-4, kPi / 6, 1.2, kPi / 2 - 1e-3, 2.5})
                for (bool along_m : {true, false}) {
                    SCOPED_TRACE(t.name + ", b " + std::to_string(b) + ", phi " + std::to_string(phi) +
                                 (along_m ? ", along m" : ", along x"));
                    const Vec3 mv = {0.0, -std::cos(phi), std::sin(phi)};
                    const Patch p = {"fold",
                                     {{{0, 0, 0}},
                                      {{1, 0, 0}},
                                      {{0, 1, 0}},
                                      {{0.3 + b * mv[0], b * mv[1], b * mv[2]}},
                                      {{1, 1, 0.2}},
                                      {{-0.6, 0.4, -0.1}}}};
                    const bool present[3] = {true, true, true};
                    const S8SmoothingGeometry g = geometry_Of(p, present, t.transfer);
                    const double delta = 0.2 * b;
                    const Vec3 d = along_m ? mv : Vec3{1, 0, 0};
                    std::array<double, kS8SmoothDofs> u{};
                    for (int i = 0; i < 3; ++i) u[6 * 3 + i] = delta * d[i];

                    const double w = b / (1.0 + b);
                    const double c = t.transfer == S8SmoothingTransfer::kUnfolding ? 1.0 : std::cos(phi);
                    double E[3], L[3];
                    if (along_m) {
                        E[0] = 0.0;
                        E[1] = 0.0;
                        E[2] = w * c * c * (delta / b + delta * delta / (2 * b * b));
                        L[0] = 0.0;
                        L[1] = 0.0;
                        L[2] = w * c * c * delta / b;
                    } else {
                        E[0] = 0.0;
                        E[1] = -w * c * delta / b;
                        E[2] = w * c * c * delta * delta / (2 * b * b);
                        L[0] = 0.0;
                        L[1] = -w * c * delta / b;
                        L[2] = 0.0;
                    }
                    S8SmoothedMembrane m, m0;
                    s8_smoothed_membrane_domains(g, u.data(), false, m);
                    s8_smoothed_membrane_domains(g, nullptr, true, m0);
                    for (int row = 0; row < 3; ++row) {
                        EXPECT_NEAR(m.E[0][row], E[row], 1e-13) << "row " << row;
                        double linear = 0.0;
                        for (int j = 0; j < kS8SmoothDofs; ++j) linear += m0.B[0][row][j] * u[j];
                        EXPECT_NEAR(linear, L[row], 1e-13) << "linear row " << row;
                        EXPECT_NEAR(m.E[1][row], 0.0, 1e-13);
                        EXPECT_NEAR(m.E[2][row], 0.0, 1e-13);
                    }
                    // The field at the edge's mid-point is the domain's value,
                    // at the centroid the mean of the three domains.
                    double at_edge[3], at_centre[3];
                    s8_smoothed_membrane_at(m, 0.5, 0.0, at_edge, nullptr);
                    s8_smoothed_membrane_at(m, 1.0 / 3.0, 1.0 / 3.0, at_centre, nullptr);
                    for (int row = 0; row < 3; ++row) {
                        EXPECT_NEAR(at_edge[row], E[row], 1e-13);
                        EXPECT_NEAR(at_centre[row], E[row] / 3.0, 1e-13);
                    }
                    const double n[3][3] = {{0, 0, 1}, {0, 0, 0}, {0, 0, 0}};
                    double G[kS8SmoothNodes][kS8SmoothNodes] = {};
                    s8_smoothed_membrane_initial_stress(g, n, G);
                    EXPECT_NEAR(G[3][3], w * c * c / (b * b), 1e-12 * std::max(1.0, w / (b * b)));
                }
}

// A degenerate triangle, or a neighbour whose opposite node lies on the
// shared edge's line, is refused naming which; a missing neighbour's slot is
// not read.
TEST(Shell8Smoothing, DegenerateTrianglesAreRefusedNamingWhich) {
    const Patch good = flat_Patch();
    struct Case {
        std::string what;
        int node;
        Vec3 X;
        int which;
    };
    const Case cases[] = {{"e's third node on its first edge", 2, {0.6, 0.05, 0.0}, -1},
                          {"e's first two nodes together", 1, {0.0, 0.0, 0.0}, -1},
                          {"opposite node on edge (0, 1)", 3, {2.4, 0.2, 0.0}, 0},
                          {"opposite node on edge (1, 2)", 4, {0.75, 0.5, 0.0}, 1},
                          {"opposite node at a node of edge (2, 0)", 5, {0.3, 0.9, 0.0}, 2}};
    for (const Transfer& t : kTransfers)
        for (const Case& c : cases) {
            SCOPED_TRACE(t.name + ", " + c.what);
            Patch p = good;
            p.X[c.node] = c.X;
            double X[kS8SmoothNodes][3];
            for (int n = 0; n < kS8SmoothNodes; ++n)
                for (int i = 0; i < 3; ++i) X[n][i] = p.X[n][i];
            const bool present[3] = {true, true, true};
            S8SmoothingGeometry g;
            int which = 7;
            EXPECT_FALSE(s8_smoothing_geometry(X, present, g, which, t.transfer));
            EXPECT_EQ(which, c.which);
            if (c.which >= 0) {
                bool without[3] = {true, true, true};
                without[c.which] = false;
                EXPECT_TRUE(s8_smoothing_geometry(X, without, g, which, t.transfer));
            }
        }
}

// Without neighbours the smoothed strain is the triangle's own: the element's
// membrane rows E11, E12, E22 (rows 0, 1, 3) of the mid-surface metrics,
// (g_ab - G_ab) / 2 and g_12 - G_12, and of its strain operator at the
// displaced state, over the same node-major DOFs (the director differences
// move the directors only).
TEST(Shell8Smoothing, WithoutNeighboursItIsTheElementsOwnMembraneStrain) {
    const Patch p = sphere_Patch();
    std::mt19937 random(3);
    std::uniform_real_distribution<double> value(-0.3, 0.3);
    const bool none[3] = {false, false, false};
    for (const Transfer& t : kTransfers)
        for (int state = 0; state < 3; ++state) {
            SCOPED_TRACE(t.name + ", state " + std::to_string(state));
            std::array<double, kS8SmoothDofs> u{};
            for (int j = 0; j < 18; ++j) u[j] = state == 0 ? 0.0 : value(random);
            ElementShell8::NodalArray X = {}, V = {}, x = {}, v = {};
            for (int k = 0; k < 3; ++k)
                for (int i = 0; i < 3; ++i) {
                    X[i][k] = p.X[k][i];
                    V[i][k] = 0.05 * p.X[k][i];
                    x[i][k] = X[i][k] + u[6 * k + i];
                    v[i][k] = V[i][k] + u[6 * k + 3 + i];
                }
            const S8SmoothingGeometry g = geometry_Of(p, none, t.transfer);
            S8SmoothedMembrane m;
            s8_smoothed_membrane_domains(g, u.data(), true, m);
            for (const auto& point : kPoints) {
                double N[9], dN[2][9];
                ElementShell8::s8_shapefunctions(N, dN, point[0], point[1], 3, 1);
                ElementShell8::Metrics ref, cur;
                s8_midsurface_metrics(X, V, N, dN, 3, ref);
                s8_midsurface_metrics(x, v, N, dN, 3, cur);
                ElementShell8::Matrix B(12, 18);
                B.clear();
                s8_strain_operator(B, N, dN, 3, 6, cur, 0);
                const double element[3] = {0.5 * (cur.metric[0][0] - ref.metric[0][0]),
                                           cur.metric[0][1] - ref.metric[0][1],
                                           0.5 * (cur.metric[1][1] - ref.metric[1][1])};
                const int rows[3] = {0, 1, 3};
                double E[3], Bs[3][kS8SmoothDofs];
                s8_smoothed_membrane_at(m, point[0], point[1], E, Bs);
                for (int row = 0; row < 3; ++row) {
                    EXPECT_NEAR(E[row], element[row], 1e-14) << "row " << row;
                    for (int j = 0; j < 18; ++j)
                        EXPECT_NEAR(Bs[row][j], B(rows[row], j), 1e-14) << "row " << row << " dof " << j;
                }
            }
        }
}
