// Stresses of the director shell: the MacNeal-Harder membrane patch against
// an independent evaluation of the Cauchy stress of the displaced geometry,
// the principal values of simple states, bending, the rows and their points,
// and the stress derivatives against central differences.

#include "unit/fem_kernel/elements/shell8/Shell8State.h"

#include <boost/numeric/ublas/lu.hpp>
#include <boost/numeric/ublas/matrix_proxy.hpp>

#include <gtest/gtest.h>

#include <map>

using namespace shell8_test;
using namespace shell8_state;
namespace ublas = boost::numeric::ublas;

namespace {

// Coordinate 1/sqrt(3) of the two-point Gauss rule. With its signs it gives the four in-plane
// points at which the quadrilateral's stresses are compared, so the rows of the expected values
// depend on the sign order used below.
const double kG = 0.5773502691896258;

// The shell's bilinear interpolation, node 1 at (1, 1), counter-clockwise.
void bilinear(double r, double s, double N[4], double Nr[4], double Ns[4]) {
    const double rn[4] = {1, -1, -1, 1}, sn[4] = {1, 1, -1, -1};
    for (int k = 0; k < 4; ++k) {
        N[k] = 0.25 * (1 + rn[k] * r) * (1 + sn[k] * s);
        Nr[k] = 0.25 * rn[k] * (1 + sn[k] * s);
        Ns[k] = 0.25 * sn[k] * (1 + rn[k] * r);
    }
}

// Expansion along the first row. It serves both the inverse of G and the volume ratio J.
double det3(const double A[3][3]) {
    return A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) - A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
           A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
}

// Independent recovery at (r, s, zeta) of a flat element in the x-y plane
// with directors along z: F = [g][G]^-1, E = (F^T F - I) / 2, the isotropic
// law, sigma = F S F^T / J; principal values of its x-y block.
std::array<double, 3> cauchy_In_Plane(const double X[4][3], const double u[4][6], double t, double sdc, double E,
                                      double nu, double r, double s, double zeta) {
    double N[4], Nr[4], Ns[4];
    bilinear(r, s, N, Nr, Ns);
    double G[3][3] = {}, g[3][3] = {};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i) {
            // The reference director is half the thickness long and points along z, so zeta = 1
            // and zeta = -1 reach the two surfaces.
            const double A = i == 2 ? 0.5 * t : 0.0;
            // DOFs 3 to 5 hold the director difference multiplied by sdc. Dividing by it gives the
            // real change, so the same deformed shape must yield the same stress for every sdc.
            const double a = A + u[k][3 + i] / sdc;
            const double x = X[k][i] + u[k][i];
            // The columns of G and g are the derivatives of the position X + zeta * A with respect
            // to r, s and zeta, for the undeformed and the displaced geometry. The third column is
            // the director alone, since the position is linear in zeta.
            G[i][0] += Nr[k] * (X[k][i] + zeta * A);
            G[i][1] += Ns[k] * (X[k][i] + zeta * A);
            G[i][2] += N[k] * A;
            g[i][0] += Nr[k] * (x + zeta * a);
            g[i][1] += Ns[k] * (x + zeta * a);
            g[i][2] += N[k] * a;
        }
    // G^-1 by cofactors.
    const double d = det3(G);
    double Gi[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The cyclic indices carry the cofactor signs, so no explicit factor of -1 is needed.
            // Rows and columns are swapped on purpose, as the inverse is the transposed cofactor
            // matrix over d: Gi[0][1] takes i1 = 2, i2 = 0, j1 = 1, j2 = 2.
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            Gi[i][j] = (G[i1][j1] * G[i2][j2] - G[i1][j2] * G[i2][j1]) / d;
        }
    double F[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) F[i][j] += g[i][k] * Gi[k][j];
    // The full three-dimensional law, not a plane-stress one: the thickness strain enters through
    // the trace. lambda grows without bound as nu approaches 0.5, so nu must stay below that.
    const double lambda = E * nu / ((1 + nu) * (1 - 2 * nu)), mu = E / (2 * (1 + nu));
    double Eg[3][3], S[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double c = 0.0;
            for (int k = 0; k < 3; ++k) c += F[k][i] * F[k][j];
            Eg[i][j] = 0.5 * (c - (i == j ? 1.0 : 0.0));
        }
    const double trace = Eg[0][0] + Eg[1][1] + Eg[2][2];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) S[i][j] = lambda * trace * (i == j) + 2 * mu * Eg[i][j];
    // Dividing by the volume ratio J turns F S F^T into stress per displaced area, the Cauchy
    // stress.
    const double J = det3(F);
    double sig[2][2];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            double v = 0.0;
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) v += F[i][k] * S[k][l] * F[j][l];
            sig[i][j] = v / J;
        }
    const double mean = 0.5 * (sig[0][0] + sig[1][1]);
    const double rad = std::sqrt(0.25 * (sig[0][0] - sig[1][1]) * (sig[0][0] - sig[1][1]) + sig[0][1] * sig[0][1]);
    const double l1 = mean + rad, l2 = mean - rad;
    // The value of larger magnitude goes first and a tie goes to l2, the algebraically smaller
    // one: 3 and -3 return -3 first. The von Mises formula takes the third principal stress as
    // zero.
    return {std::fabs(l2) >= std::fabs(l1) ? l2 : l1, std::fabs(l2) >= std::fabs(l1) ? l1 : l2,
            std::sqrt(l1 * l1 + l2 * l2 - l1 * l2)};
}

// The membrane patch solved in the test: boundary nodes prescribed with
// u = 1e-3 (x + y/2), v = 1e-3 (y + x/2), w and the in-plane director
// differences held, the director difference along z free.
struct Patch {
    Model m;
    const double xy[8][2] = {{0, 0},       {0.24, 0},    {0.24, 0.12}, {0, 0.12},
                             {0.04, 0.02}, {0.18, 0.03}, {0.16, 0.08}, {0.08, 0.08}};
    // Zero-based node indices, counter-clockwise in each element: four distorted quadrilaterals
    // around the inner one, which is made of the free nodes 4 to 7.
    const int topology[5][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {4, 5, 6, 7}};
    Vector U = Vector(48, 0.0);

    explicit Patch(const Options& o) : m(o) {
        for (const auto& p : xy) m.node(p[0], p[1]);
        for (const auto& e : topology) m.element({m.nodes[e[0]], m.nodes[e[1]], m.nodes[e[2]], m.nodes[e[3]]});
        Matrix K(48, 48, 0.0);
        for (size_t k = 0; k < 5; ++k) {
            Matrix Ke;
            // Taken before any state is set on the elements, and scattered into the 48 x 48 matrix
            // through the topology.
            m.elements[k]->calc_Geo_Lin_Stiff(Ke);
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 4; ++b)
                    for (int i = 0; i < 6; ++i)
                        for (int j = 0; j < 6; ++j)
                            K(6 * topology[k][a] + i, 6 * topology[k][b] + j) += Ke(6 * a + i, 6 * b + j);
        }
        // Free are u and v of the four inner nodes and DOF 5, the director difference along z, of
        // all eight: 4 * 2 + 8 = 16 unknowns. DOFs 2 to 4 appear in neither list and keep the zero
        // from the initialisation of U.
        std::vector<size_t> free;
        for (size_t n = 0; n < 8; ++n) {
            if (n < 4) {
                U(6 * n) = 1e-3 * (xy[n][0] + xy[n][1] / 2);
                U(6 * n + 1) = 1e-3 * (xy[n][1] + xy[n][0] / 2);
            } else {
                free.push_back(6 * n);
                free.push_back(6 * n + 1);
            }
            // Left free so that the shell can change its thickness. Holding it would block the
            // lateral contraction and raise the in-plane stresses above the plane-stress values
            // that the test expects.
            free.push_back(6 * n + 5);
        }
        const size_t nf = free.size();
        Matrix Kff(nf, nf);
        Vector rhs(nf, 0.0);
        for (size_t i = 0; i < nf; ++i) {
            for (size_t j = 0; j < nf; ++j) Kff(i, j) = K(free[i], free[j]);
            // The sum may run over all 48 columns because the free entries of U are still zero
            // here; only the prescribed displacements contribute. Writing the solution into U must
            // therefore wait until rhs is complete.
            for (size_t j = 0; j < 48; ++j) rhs(i) -= K(free[i], j) * U(j);
        }
        ublas::permutation_matrix<size_t> pm(nf);
        ublas::lu_factorize(Kff, pm);
        // Applies the row exchanges recorded in pm and overwrites rhs with the solution.
        ublas::lu_substitute(Kff, pm, rhs);
        for (size_t i = 0; i < nf; ++i) U(free[i]) = rhs(i);
        for (size_t k = 0; k < 5; ++k) {
            Vector ue(24);
            for (int a = 0; a < 4; ++a)
                for (int j = 0; j < 6; ++j) ue(6 * a + j) = U(6 * topology[k][a] + j);
            set_State(m.elements[k], ue);
        }
    }
};

}  // namespace

TEST(Shell8Stresses, MembranePatchGivesTheCauchyStressOfTheDisplacedGeometry) {
    // The state is one of constant strain, so the enhanced parameters must not change the result:
    // both settings are held to the same numbers, as are both values of sdc.
    for (const std::vector<int>& eas : {std::vector<int>{0, 0, 0, 0, 0}, std::vector<int>{4, 0, 1, 0, 0}})
        for (double sdc : {1.0, 3.0}) {
            Options o;
            o.E = 1e6;
            o.nu = 0.25;
            o.t = 0.001;
            o.eas = eas;
            o.sdc = sdc;
            Patch p(o);
            for (size_t k = 0; k < 5; ++k) {
                Matrix S;
                std::vector<int> codes;
                p.m.elements[k]->comp_Stress(S, codes);
                ASSERT_EQ(S.size1(), 4u);
                ASSERT_EQ(codes, (std::vector<int>{10, 11, 12, 13, 14, 15}));
                double X[4][3], u[4][6];
                for (int a = 0; a < 4; ++a) {
                    const int n = p.topology[k][a];
                    X[a][0] = p.xy[n][0];
                    X[a][1] = p.xy[n][1];
                    X[a][2] = 0.0;
                    for (int j = 0; j < 6; ++j) u[a][j] = p.U(6 * n + j);
                }
                // The row order of the stress table: s changes fastest, r slowest.
                const double rs[4][2] = {{-kG, -kG}, {-kG, kG}, {kG, -kG}, {kG, kG}};
                for (int row = 0; row < 4; ++row)
                    for (int side = 0; side < 2; ++side) {
                        // Even columns belong to zeta = 1, odd ones to zeta = -1. Column 2 * q +
                        // side thus pairs the surfaces of each quantity: q = 2 with side = 1 is
                        // column 5, von Mises at zeta = -1.
                        const double zeta = side == 0 ? 1.0 : -1.0;
                        const auto ref = cauchy_In_Plane(X, u, o.t, sdc, o.E, o.nu, rs[row][0], rs[row][1], zeta);
                        for (int q = 0; q < 3; ++q)
                            EXPECT_NEAR(S(row, 2 * q + side), ref[q], 1e-8 * ref[0])
                                << "element " << k + 1 << " row " << row << " column " << 2 * q + side;
                        // By hand for small strains: both normal strains and the shear angle are
                        // 1e-3, so the normal stresses are 1e6 * 1e-3 / 0.75 = 1333.33 and the
                        // shear stress is 4e5 * 1e-3 = 400. That gives 1733.33, 933.33 and von
                        // Mises 1502.59; the values here lie slightly higher because the finite
                        // deformation is included.
                        EXPECT_NEAR(S(row, side), 1737.71, 0.01);
                        EXPECT_NEAR(S(row, 2 + side), 933.71, 0.01);
                        EXPECT_NEAR(S(row, 4 + side), 1506.30, 0.01);
                        // Within 0.5 % of the small-strain stresses.
                        EXPECT_NEAR(S(row, side), 1733.33, 0.005 * 1733.33);
                        EXPECT_NEAR(S(row, 4 + side), 1502.59, 0.005 * 1502.59);
                    }
            }
        }
}

TEST(Shell8Stresses, PrincipalValuesOfSimpleStates) {
    struct Case {
        double t11, t12, t22, sI, sII, vm;
    };
    const double tau = 3.0, s = -5.0;
    // For pure shear the mean is 0 and the radius 3, so the values are 3 and -3 and von Mises is
    // sqrt(9 + 9 + 9). The second case has mean -2.5 and radius 2.5, which puts the compressive -5
    // ahead of 0. The last two have radius 0, where both values coincide.
    const Case cases[] = {{0, tau, 0, -tau, tau, std::sqrt(3.0) * tau},  // the tie goes to the second value
                          {s, 0, 0, s, 0, std::fabs(s)},
                          {0, 0, 0, 0, 0, 0},
                          {2, 0, 2, 2, 2, 2}};
    for (const Case& c : cases) {
        S8Mat3 T = ublas::zero_matrix<double>(3, 3);
        T(0, 0) = c.t11;
        T(0, 1) = T(1, 0) = c.t12;
        T(1, 1) = c.t22;
        T(2, 2) = 7.0;  // the thickness direction takes no part
        double sI, sII, vm;
        s8_principal_stresses(T, sI, sII, vm);
        EXPECT_NEAR(sI, c.sI, 1e-12);
        EXPECT_NEAR(sII, c.sII, 1e-12);
        EXPECT_NEAR(vm, c.vm, 1e-12);
    }
}

TEST(Shell8Stresses, BendingGivesOppositeSignsAtTopAndBottom) {
    Options o;
    // Without lateral coupling the bending stress is uniaxial, so von Mises must equal the
    // magnitude of the first principal value, as checked below.
    o.nu = 0.0;
    Model m(o);
    ElementShell8* e = m.element_At({{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}});
    // w = 1e-3 x^2 / 2: director differences -(t/2) w'.
    Vector u(24, 0.0);
    const double x[4] = {1, 0, 0, 1};
    for (int a = 0; a < 4; ++a) {
        u(6 * a + 2) = 1e-3 * x[a] * x[a] / 2;
        // The slope at x = 1 is 1e-3, so the directors there tilt by -(t/2) * 1e-3 along x while
        // those at x = 0 stay upright. The resulting strain is linear in zeta and changes sign
        // between the surfaces.
        u(6 * a + 3) = -o.t / 2 * 1e-3 * x[a];
    }
    set_State(e, u);
    Matrix S;
    std::vector<int> codes;
    e->comp_Stress(S, codes);
    // The curvature 1e-3 gives E (t/2) 1e-3 = 600 at the surfaces.
    for (size_t row = 0; row < 4; ++row) {
        EXPECT_LT(S(row, 0) * S(row, 1), 0.0);
        EXPECT_NEAR(std::fabs(S(row, 0)), 600.0, 0.02 * 600.0);
        EXPECT_NEAR(S(row, 4), std::fabs(S(row, 0)), 0.02 * 600.0);
    }
}

TEST(Shell8Stresses, RowsAndTheirPointsInTheWritersConvention) {
    Model m;
    // Both shapes are irregular, so that a wrong point or node order shows up as a different
    // position.
    ElementShell8* q = m.element_At({{0, 0, 0}, {2, 0, 0}, {2.5, 1, 0}, {0.2, 1.4, 0}});
    ElementShell8* t = m.element_At({{0, 0, 1}, {2, 0, 1}, {0.5, 1, 1}});
    for (ElementShell8* e : {q, t}) {
        const size_t n = e->get_Nodes().size();
        Matrix S;
        std::vector<int> codes;
        e->comp_Stress(S, codes);
        EXPECT_EQ(S.size1(), n == 4 ? 4u : 3u);
        EXPECT_EQ(S.size2(), 6u);
        EXPECT_EQ(codes, (std::vector<int>{10, 11, 12, 13, 14, 15}));
        std::vector<std::vector<double>> points;
        e->get_Stress_Points(points);
        ASSERT_EQ(points.size(), S.size1());
        // The shell's Gauss points, row by row, and the same points through
        // the writer's shape functions (quadrilateral node 1 at (-1, -1),
        // counter-clockwise; triangle nodes at (0, 0), (1, 0), (0, 1)).
        const double tri[3][2] = {{0.5, 0}, {0.5, 0.5}, {0, 0.5}};
        const double quad[4][2] = {{-kG, -kG}, {-kG, kG}, {kG, -kG}, {kG, kG}};
        for (size_t row = 0; row < points.size(); ++row) {
            const double r = n == 4 ? quad[row][0] : tri[row][0], s = n == 4 ? quad[row][1] : tri[row][1];
            double Ns[4], Nw[4];
            if (n == 4) {
                double Nr[4], Nss[4];
                bilinear(r, s, Ns, Nr, Nss);
                const double xi = points[row][0], eta = points[row][1];
                // These signs are the negatives of those in bilinear, so the same position has
                // opposite coordinates in the two conventions: the shell's point (-kG, -kG) of row
                // 0 has to come back as (kG, kG).
                const double xn[4] = {-1, 1, 1, -1}, en[4] = {-1, -1, 1, 1};
                for (int k = 0; k < 4; ++k) Nw[k] = 0.25 * (1 + xn[k] * xi) * (1 + en[k] * eta);
            } else {
                Ns[0] = 1 - r - s; Ns[1] = r; Ns[2] = s;
                Nw[0] = 1 - points[row][0] - points[row][1]; Nw[1] = points[row][0]; Nw[2] = points[row][1];
            }
            // Positions are compared instead of coordinates, since the two conventions number the
            // parameter space differently but must meet at the same physical point.
            for (int c = 0; c < 2; ++c) {
                double xs = 0.0, xw = 0.0;
                for (size_t k = 0; k < n; ++k) {
                    const double X = c == 0 ? e->get_Nodes()[k]->get_X() : e->get_Nodes()[k]->get_Y();
                    xs += Ns[k] * X;
                    xw += Nw[k] * X;
                }
                EXPECT_NEAR(xw, xs, 1e-12) << "row " << row << " nodes " << n;
            }
        }
    }
}

TEST(Shell8Stresses, DerivativesAgreeWithCentralDifferencesOfTheStresses) {
    const std::vector<std::array<double, 3>> quad = {
        {0.0, 0.0, 0.0}, {1.1, 0.1, 0.12}, {1.2, 0.9, 0.35}, {-0.1, 1.0, 0.1}};
    const std::vector<std::array<double, 3>> triangle = {{0.0, 0.0, 0.0}, {1.0, 0.1, 0.1}, {0.2, 0.9, 0.08}};
    // "EAS": the enhanced parameters that the stresses solve for follow the
    // DOFs (their derivative enters), on the Green-Lagrange and on the
    // linear path.
    for (const char* ans : {"Q", "NONE", "triangle", "EAS", "EAS linear"}) {
        // True for both names that begin with "EAS"; only the strain measure tells them apart.
        const bool eas = std::string(ans).rfind("EAS", 0) == 0;
        const ElementBasis::StressStrain strain = std::string(ans) == "EAS linear"
                                                      ? ElementBasis::StressStrain::Linear
                                                      : ElementBasis::StressStrain::GreenLagrange;
        Options o;
        o.ans = std::string(ans) == "NONE" ? "NONE" : "Q";
        o.eas = eas ? std::vector<int>{4, 0, 1, 0, 0} : std::vector<int>{0, 0, 0, 0, 0};
        o.sdc = 2.0;
        Model m(o);
        ElementShell8* e = m.element_At(std::string(ans) == "triangle" ? triangle : quad);
        const size_t nd = 6 * e->get_Nodes().size(), rows = nd == 24 ? 4 : 3;
        // Values of at least 30 % of their scale, every fifth DOF 0.
        Vector u0(nd);
        for (size_t i = 0; i < nd; ++i) {
            // Signs alternate and magnitudes lie between 0.3 and 1, which keeps the state free of
            // symmetry that could hide a missing term. For i = 1, v is about 0.994 and the
            // displacement about 0.0199; director differences are ten times smaller.
            const double v = (0.3 + 0.7 * std::fabs(std::sin(1.7 * static_cast<double>(i)))) * (i % 2 ? 1.0 : -1.0);
            u0(i) = i % 5 == 0 ? 0.0 : (i % 6 < 3 ? 2e-2 : 2e-3) * v;
        }
        set_State(e, u0);
        for (int code = 10; code <= 15; ++code) {
            const size_t column = static_cast<size_t>(code - 10);
            // One row per DOF and one column per stress point, the layout in which
            // comp_Stress_Displ_Deriv returns its result.
            Matrix central(nd, rows, 0.0);
            for (size_t d = 0; d < nd; ++d) {
                // The step is smaller for the director differences, in line with their smaller
                // values.
                const double h = d % 6 < 3 ? 1e-6 : 1e-7;
                Matrix Sp, Sm;
                std::vector<int> codes;
                Vector up = u0, um = u0;
                up(d) += h;
                um(d) -= h;
                // The state is set in full before each evaluation, because comp_Stress works on
                // the state held by the element.
                set_State(e, up);
                e->comp_Stress(Sp, codes, strain);
                set_State(e, um);
                e->comp_Stress(Sm, codes, strain);
                for (size_t p = 0; p < rows; ++p) central(d, p) = (Sp(p, column) - Sm(p, column)) / (2 * h);
            }
            // The loop leaves the element at the last DOF's minus step, so the base state has to
            // be restored before the derivatives are asked for.
            set_State(e, u0);
            Matrix analytic, fd;
            // A step of 0.0 selects the analytic derivative, a positive one the element's own
            // differences. Both are held to the central differences, relative to their largest
            // entry.
            e->comp_Stress_Displ_Deriv(code, analytic, 0.0, strain);
            e->comp_Stress_Displ_Deriv(code, fd, 1e-6, strain);
            ASSERT_EQ(analytic.size1(), nd);
            ASSERT_EQ(analytic.size2(), rows);
            EXPECT_LE(max_Abs(analytic - central), 1e-5 * max_Abs(central)) << "code " << code << " " << ans;
            EXPECT_LE(max_Abs(fd - central), 1e-5 * max_Abs(central)) << "code " << code << " " << ans;
        }
        // Without stress the von Mises value has a zero derivative (no NaN).
        set_State(e, Vector(nd, 0.0));
        Matrix at_rest;
        e->comp_Stress_Displ_Deriv(14, at_rest, 0.0, strain);
        EXPECT_EQ(max_Abs(at_rest), 0.0);
        // Back to a stressed state, so that the zeros below come from the code 9 and not from an
        // element at rest.
        set_State(e, u0);
        // A code that names no stress gives zeros.
        Matrix none;
        e->comp_Stress_Displ_Deriv(9, none, 0.0, strain);
        EXPECT_EQ(max_Abs(none), 0.0);
    }
}
