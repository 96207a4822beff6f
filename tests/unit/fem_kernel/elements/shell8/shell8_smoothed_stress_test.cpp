// The triangle whose membrane strain is smoothed with its edge neighbours:
// the stresses it writes in either strain kind, their displacement
// derivatives and its stiffness derivatives over the neighbours' nodes, and
// its rigid-rotation vectors over those nodes.

#include "unit/fem_kernel/elements/shell8/Shell8State.h"

#include "fem_kernel/elements/shell8/ElementShell8_smoothed.h"

#include <boost/numeric/ublas/matrix_proxy.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace shell8_test;
using namespace shell8_state;
namespace ublas = boost::numeric::ublas;

namespace {

using Strain = ElementBasis::StressStrain;

enum class Surface { kFlat, kCylinder, kSphere };

const char* cut_Name(Cut cut) {
    return cut == Cut::kFirstDiagonal    ? "first diagonal"
           : cut == Cut::kSecondDiagonal ? "second diagonal"
                                         : "alternating";
}

const char* surface_Name(Surface surface) {
    return surface == Surface::kFlat ? "flat" : surface == Surface::kCylinder ? "cylinder" : "sphere";
}

// A patch of 3 x 3 cells (4 x 4 nodes, 18 triangles) on a flat square of
// side 1.8 (inner nodes moved off the grid), on a cylinder of radius 2 about
// y or on a sphere of radius 2, each cell cut along the given diagonal; the
// edge neighbours found as after reading. The middle cell's triangles have
// three neighbours each.
void make_Patch(Model& m, Surface surface, Cut cut) {
    const double R = 2.0;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const double a = 0.2 * (i - 1.5), b = 0.2 * (j - 1.5);
            const bool inner = i > 0 && i < 3 && j > 0 && j < 3;
            const double shift = inner ? 0.07 * std::sin(3.0 * i + 2.0 * j) : 0.0;
            if (surface == Surface::kFlat)
                m.node(3.0 * a + shift, 3.0 * b - 0.5 * shift, 0.0);
            else if (surface == Surface::kCylinder)
                m.node(R * std::sin(a), 3.0 * b, R * std::cos(a));
            else
                m.node(R * std::cos(b) * std::sin(a), R * std::sin(b), R * std::cos(b) * std::cos(a));
        }
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            m.cell_Triangles(4, i, j, cut == Cut::kFirstDiagonal || (cut == Cut::kAlternating && (i + j) % 2 == 0));
    s8_set_triangle_neighbours(std::vector<ElementBasis*>(m.elements.begin(), m.elements.end()));
}

// The six DOF values of every node of the model, six per node in node order.
void set_Nodes(Model& m, const Vector& values) {
    for (size_t k = 0; k < m.nodes.size(); ++k)
        for (int j = 0; j < 6; ++j) m.nodes[k]->get_Dof(kTypes[j])->set_Own_Result(1, values(6 * k + j));
}

// The same values over the assembly nodes of one element.
Vector element_Part(Model& m, const ElementShell8* e, const Vector& values) {
    Vector out(6 * e->get_Nmb_Assembly_Nodes());
    for (size_t a = 0; a < e->get_Nmb_Assembly_Nodes(); ++a) {
        const Node* node = e->get_Assembly_Node(a);
        const size_t k = static_cast<size_t>(node->get_ID() - 1);
        EXPECT_EQ(m.nodes[k], node);
        for (int j = 0; j < 6; ++j) out(6 * a + j) = values(6 * k + j);
    }
    return out;
}

// The scaled director (t/2) sdc D of a node, whose change its director DOFs hold.
std::array<double, 3> scaled_Director(Model& m, Node* node) {
    const Node::Vector3 D = node->get_Director();
    const double length = std::sqrt(D(0) * D(0) + D(1) * D(1) + D(2) * D(2));
    const double f = 0.5 * m.o.t * m.o.sdc / length;
    return {f * D(0), f * D(1), f * D(2)};
}

// The turn Q = Rz(c) Rx(a): by a about x, then by c about z.
void rotation(double a, double c, double Q[3][3]) {
    const double Rx[3][3] = {{1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}};
    const double Rz[3][3] = {{std::cos(c), -std::sin(c), 0}, {std::sin(c), std::cos(c), 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            Q[i][j] = 0.0;
            for (int k = 0; k < 3; ++k) Q[i][j] += Rz[i][k] * Rx[k][j];
        }
}

// The node state `v` (six per node) seen after a rigid turn Q about the
// origin: positions Q (X + v_u), scaled directors Q (A + v_w).
Vector turned(Model& m, const Vector& v, const double Q[3][3]) {
    Vector out(v.size());
    for (size_t k = 0; k < m.nodes.size(); ++k) {
        Node* node = m.nodes[k];
        const double X[3] = {node->get_X(), node->get_Y(), node->get_Z()};
        const std::array<double, 3> A = scaled_Director(m, node);
        for (int i = 0; i < 3; ++i) {
            double x = 0.0, a = 0.0;
            for (int j = 0; j < 3; ++j) {
                x += Q[i][j] * (X[j] + v(6 * k + j));
                a += Q[i][j] * (A[j] + v(6 * k + 3 + j));
            }
            out(6 * k + i) = x - X[i];
            out(6 * k + 3 + i) = a - A[i];
        }
    }
    return out;
}

Matrix stresses_Of(ElementShell8* e, Strain strain) {
    Matrix S;
    std::vector<int> codes;
    e->comp_Stress(S, codes, strain);
    return S;
}

// Principal values (larger magnitude first) and von Mises value of a
// symmetric 2 x 2 stress.
std::array<double, 3> principal(double sxx, double syy, double sxy) {
    const double mean = 0.5 * (sxx + syy), radius = std::sqrt(0.25 * (sxx - syy) * (sxx - syy) + sxy * sxy);
    double a = mean + radius, b = mean - radius;
    if (std::fabs(b) > std::fabs(a)) std::swap(a, b);
    return {a, b, std::sqrt(a * a + b * b - a * b)};
}

}  // namespace

// A flat patch under the linear field u = H (x, y) (H: 2 x 2, entries up to
// 0.08) with the directors unchanged: every triangle, smoothed with its
// neighbours or not, writes at every point and on both faces the exact
// stress of the field, closed form: linear strain e = sym H and the 3-D law
// with e33 = 0 (sigma = lambda tr(e) I + 2 mu e); Green-Lagrange F = I + H,
// E = (F^T F - I) / 2 with E33 = 0, S = lambda tr(E) I + 2 mu E, Cauchy
// sigma = F S F^T / det F. With Poisson's ratio 0 and 0.3, and each cut.
TEST(Shell8SmoothedStresses, AUniformMembraneStateOfAFlatPatchGivesTheExactStressInBothKinds) {
    const double H[2][2] = {{0.08, 0.03}, {-0.05, 0.06}};
    for (const double nu : {0.0, 0.3})
        for (const Cut cut : {Cut::kFirstDiagonal, Cut::kSecondDiagonal, Cut::kAlternating}) {
            Options o;
            o.nu = nu;
            o.E = 1e6;
            Model m(o);
            make_Patch(m, Surface::kFlat, cut);
            Vector v(6 * m.nodes.size(), 0.0);
            for (size_t k = 0; k < m.nodes.size(); ++k) {
                const double x = m.nodes[k]->get_X(), y = m.nodes[k]->get_Y();
                v(6 * k) = H[0][0] * x + H[0][1] * y;
                v(6 * k + 1) = H[1][0] * x + H[1][1] * y;
            }
            set_Nodes(m, v);
            const double lambda = o.E * nu / ((1 + nu) * (1 - 2 * nu)), mu = o.E / (2 * (1 + nu));
            // Linear.
            const double e11 = H[0][0], e22 = H[1][1], e12 = 0.5 * (H[0][1] + H[1][0]);
            const std::array<double, 3> linear =
                principal(lambda * (e11 + e22) + 2 * mu * e11, lambda * (e11 + e22) + 2 * mu * e22, 2 * mu * e12);
            // Green-Lagrange: F = I + H in the plane.
            const double F[2][2] = {{1 + H[0][0], H[0][1]}, {H[1][0], 1 + H[1][1]}};
            double E[2][2], S[2][2], sigma[2][2];
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b)
                    E[a][b] = 0.5 * (F[0][a] * F[0][b] + F[1][a] * F[1][b] - (a == b ? 1.0 : 0.0));
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b) S[a][b] = (a == b ? lambda * (E[0][0] + E[1][1]) : 0.0) + 2 * mu * E[a][b];
            const double J = F[0][0] * F[1][1] - F[0][1] * F[1][0];
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j) {
                    sigma[i][j] = 0.0;
                    for (int a = 0; a < 2; ++a)
                        for (int b = 0; b < 2; ++b) sigma[i][j] += F[i][a] * S[a][b] * F[j][b] / J;
                }
            const std::array<double, 3> green = principal(sigma[0][0], sigma[1][1], sigma[0][1]);
            int smoothed = 0;
            for (ElementShell8* e : m.elements) {
                smoothed += e->smoothing_On() ? 1 : 0;
                for (const Strain strain : {Strain::Linear, Strain::GreenLagrange}) {
                    const std::array<double, 3>& expected = strain == Strain::Linear ? linear : green;
                    const Matrix values = stresses_Of(e, strain);
                    ASSERT_EQ(values.size1(), 3u);
                    for (size_t p = 0; p < 3; ++p)
                        for (size_t c = 0; c < 6; ++c)
                            EXPECT_NEAR(values(p, c), expected[c / 2], 1e-9 * o.E)
                                << cut_Name(cut) << ", nu " << nu << ", element " << e->get_ID() << ", "
                                << (strain == Strain::Linear ? "linear" : "Green-Lagrange") << ", point " << p
                                << ", column " << c;
                }
            }
            EXPECT_EQ(smoothed, 18) << cut_Name(cut);
        }
}

// A curved patch (cylinder, sphere; each cut) in three states built from
// one non-uniform small state v (displacements and director differences of
// every node): (a) a rigid turn (60 degrees about x, then 40 about z)
// writes no Green-Lagrange
// stress; (b) v itself at a size of 1e-6 of the patch writes Green-Lagrange
// stresses equal to the linear ones to first order (relative 4e-5: the
// remainder is of second order, 1.6e-5 here and a tenth of that at a tenth
// of the size); (c) v turned rigidly by that turn writes the
// Green-Lagrange stresses of v (the strain measures the turned patch as it
// measures the unturned one). With Poisson's ratio 0 and 0.3 (the
// thickness strain then follows the membrane strain). A smoothed membrane
// strain taken from the element alone in one kind and from its neighbours
// in the other fails (b); so, with Poisson's ratio 0.3, do enhanced
// parameters solved from the element's own membrane strain in one kind
// (up to 2.5e-2 apart); a linear smoothed strain at the current
// displacements fails (a).
TEST(Shell8SmoothedStresses, GreenLagrangeStressesAreThoseOfTheSmoothedStrainAtTheCurrentDisplacements) {
    // 60 degrees about x, then 40 degrees about z.
    double Q[3][3];
    rotation(M_PI / 3, 2 * M_PI / 9, Q);
    for (const double nu : {0.0, 0.3})
        for (const Surface surface : {Surface::kCylinder, Surface::kSphere})
            for (const Cut cut : {Cut::kFirstDiagonal, Cut::kSecondDiagonal, Cut::kAlternating}) {
                Options o;
                o.E = 1e6;
                o.nu = nu;
                o.t = 0.02;
                o.sdc = 3.0;
                Model m(o);
                make_Patch(m, surface, cut);
                const size_t nd = 6 * m.nodes.size();
                const Vector shape = deformed(nd, 1.0, 0.02 * o.t * o.sdc);
                const std::string name =
                    std::string(surface_Name(surface)) + ", " + cut_Name(cut) + ", nu " + std::to_string(nu);
                // (a) The rigid turn alone.
                set_Nodes(m, turned(m, Vector(nd, 0.0), Q));
                double largest = 0.0;
                for (ElementShell8* e : m.elements) {
                    const Matrix S = stresses_Of(e, Strain::GreenLagrange);
                    EXPECT_LE(max_Abs(S), 1e-8 * o.E) << name << ", element " << e->get_ID();
                }
                // (b) Small: the two kinds agree to first order.
                const double small = 1e-6;
                set_Nodes(m, small * shape);
                std::vector<Matrix> green(m.elements.size());
                for (size_t k = 0; k < m.elements.size(); ++k) {
                    ElementShell8* e = m.elements[k];
                    const Matrix linear = stresses_Of(e, Strain::Linear);
                    green[k] = stresses_Of(e, Strain::GreenLagrange);
                    largest = std::max(largest, max_Abs(linear));
                    EXPECT_LE(max_Abs(green[k] - linear), 4e-5 * max_Abs(linear))
                        << name << ", element " << e->get_ID();
                }
                EXPECT_GT(largest, 0.0) << name;
                // (c) The same state turned.
                set_Nodes(m, turned(m, small * shape, Q));
                for (size_t k = 0; k < m.elements.size(); ++k) {
                    ElementShell8* e = m.elements[k];
                    const Matrix S = stresses_Of(e, Strain::GreenLagrange);
                    EXPECT_LE(max_Abs(S - green[k]), 1e-6 * max_Abs(green[k])) << name << ", element " << e->get_ID();
                }
            }
}

// The enhanced parameters (the triangle's thickness strain and bubble) that
// a smoothed triangle's Green-Lagrange stresses rest on are those its
// nonlinear stiffness reaches at the same state: on a curved patch with
// Poisson's ratio 0.3 (the thickness strain then follows the membrane
// strain) at a general state, every triangle of each cut, the parameters
// solved for the stresses from zeros (before the element keeps any) equal
// those repeated tangents at the state converge to (each call takes a
// Newton step on the residual of the call before; the residual is linear
// in the parameters, so the second call lands on the root and the third
// finds it there), and their derivative spans the assembly DOFs and equals
// -Kaa^-1 Kad of the converged tangent. Parameters solved from the
// element's own membrane strain differ in both.
TEST(Shell8SmoothedStresses, GreenLagrangeEnhancedParametersAreThoseTheNonlinearStiffnessReaches) {
    for (const Surface surface : {Surface::kCylinder, Surface::kSphere})
        for (const Cut cut : {Cut::kFirstDiagonal, Cut::kSecondDiagonal, Cut::kAlternating}) {
            Options o;
            o.nu = 0.3;
            o.t = 0.05;
            o.sdc = 2.0;
            Model m(o);
            make_Patch(m, surface, cut);
            set_Nodes(m, deformed(6 * m.nodes.size(), 3e-2, 3e-3, 7));
            for (ElementShell8* e : m.elements) {
                const std::string name = std::string(surface_Name(surface)) + ", " + cut_Name(cut) + ", element " +
                                         std::to_string(e->get_ID());
                ASSERT_TRUE(e->smoothing_On()) << name;
                const Vector u = e->s8_assembly_displacements();
                const size_t na = e->get_Nmb_Assembly_Nodes();
                ASSERT_EQ(u.size(), 6 * na) << name;
                Matrix sensitivity;
                const std::vector<double> alpha = e->s8_eas_parameters(u, false, &sensitivity);
                Matrix K;
                Vector f;
                double first = 0.0, last = 0.0;
                for (int call = 0; call < 3; ++call) {
                    e->calc_Geo_Nln_Stiff(K, f);
                    double largest = 0.0;
                    for (const double r : e->get_EAS_Data()->eas_residual) largest = std::max(largest, std::fabs(r));
                    (call == 0 ? first : last) = largest;
                }
                const ElementShell8::Shell8EasData& data = *e->get_EAS_Data();
                ASSERT_GT(first, 0.0) << name;
                EXPECT_LE(last, 1e-9 * first) << name;
                const size_t nhyb = data.alpha_stored.size();
                ASSERT_EQ(alpha.size(), nhyb) << name;
                double scale = 0.0, apart = 0.0;
                for (size_t a = 0; a < nhyb; ++a) {
                    scale = std::max(scale, std::fabs(data.alpha_stored[a]));
                    apart = std::max(apart, std::fabs(alpha[a] - data.alpha_stored[a]));
                }
                ASSERT_GT(scale, 0.0) << name;
                EXPECT_LE(apart, 1e-8 * scale) << name;
                // -Kaa^-1 Kad of the converged tangent over the assembly DOFs.
                ASSERT_EQ(sensitivity.size1(), nhyb) << name;
                ASSERT_EQ(sensitivity.size2(), 6 * na) << name;
                ASSERT_EQ(data.eas_coupling[0].size(), 6 * na) << name;
                Matrix expected(nhyb, 6 * na, 0.0);
                for (size_t a = 0; a < nhyb; ++a)
                    for (size_t j = 0; j < 6 * na; ++j)
                        for (size_t b = 0; b < nhyb; ++b)
                            expected(a, j) -= data.eas_inverse[a][b] * data.eas_coupling[b][j];
                EXPECT_LE(max_Abs(sensitivity - expected), 1e-8 * max_Abs(expected)) << name;
            }
        }
}

// The stress derivatives of the smoothed triangles span their assembly DOFs
// (a support node's displacements change the membrane strain): analytic and
// forward differences equal central differences of the written stresses
// over every assembly DOF, in both kinds, on a curved patch at a general
// state, for every stress code; each cut.
TEST(Shell8SmoothedStresses, DerivativesOverTheAssemblyDofsAgreeWithCentralDifferences) {
    for (const Surface surface : {Surface::kCylinder, Surface::kSphere})
        for (const Cut cut : {Cut::kFirstDiagonal, Cut::kSecondDiagonal, Cut::kAlternating}) {
            Options o;
            o.t = 0.05;
            o.sdc = 2.0;
            Model m(o);
            make_Patch(m, surface, cut);
            const size_t nd = 6 * m.nodes.size();
            // Every fifth value 0, the others at least 30 % of their scale.
            Vector v(nd);
            for (size_t i = 0; i < nd; ++i) {
                const double w = (0.3 + 0.7 * std::fabs(std::sin(1.7 * static_cast<double>(i)))) * (i % 2 ? 1.0 : -1.0);
                v(i) = i % 5 == 0 ? 0.0 : (i % 6 < 3 ? 2e-2 : 2e-3) * w;
            }
            // One triangle of the middle cell (three neighbours) and one at a
            // corner (one or two).
            for (const size_t index : {size_t{8}, size_t{0}}) {
                ElementShell8* e = m.elements[index];
                const size_t na = e->get_Nmb_Assembly_Nodes();
                if (index == 8) {
                    ASSERT_EQ(na, 6u);
                }
                ASSERT_GT(na, 3u);
                for (const Strain strain : {Strain::Linear, Strain::GreenLagrange}) {
                    const std::string name = std::string(surface_Name(surface)) + ", " + cut_Name(cut) + ", element " +
                                             std::to_string(index + 1) +
                                             (strain == Strain::Linear ? ", linear" : ", Green-Lagrange");
                    // Central differences of every code over every assembly DOF.
                    std::vector<Matrix> central(6, Matrix(6 * na, 3, 0.0));
                    for (size_t a = 0; a < na; ++a) {
                        const size_t node = static_cast<size_t>(e->get_Assembly_Node(a)->get_ID() - 1);
                        for (size_t j = 0; j < 6; ++j) {
                            const double h = j < 3 ? 1e-6 : 1e-7;
                            Vector up = v, um = v;
                            up(6 * node + j) += h;
                            um(6 * node + j) -= h;
                            set_Nodes(m, up);
                            const Matrix Sp = stresses_Of(e, strain);
                            set_Nodes(m, um);
                            const Matrix Sm = stresses_Of(e, strain);
                            for (size_t c = 0; c < 6; ++c)
                                for (size_t p = 0; p < 3; ++p)
                                    central[c](6 * a + j, p) = (Sp(p, c) - Sm(p, c)) / (2 * h);
                        }
                    }
                    set_Nodes(m, v);
                    for (int code = 10; code <= 15; ++code) {
                        const Matrix& c = central[static_cast<size_t>(code - 10)];
                        // The support nodes' displacements move the stresses.
                        const Matrix support = ublas::subrange(c, 18, 6 * na, 0, 3);
                        EXPECT_GT(max_Abs(support), 1e-3 * max_Abs(c)) << name << ", code " << code;
                        Matrix analytic, fd;
                        e->comp_Stress_Displ_Deriv(code, analytic, 0.0, strain);
                        e->comp_Stress_Displ_Deriv(code, fd, 1e-6, strain);
                        ASSERT_EQ(analytic.size1(), 6 * na) << name;
                        ASSERT_EQ(fd.size1(), 6 * na) << name;
                        EXPECT_LE(max_Abs(analytic - c), 1e-5 * max_Abs(c)) << name << ", code " << code;
                        EXPECT_LE(max_Abs(fd - c), 1e-5 * max_Abs(c)) << name << ", code " << code;
                    }
                }
            }
        }
}

// The stiffness derivatives span the DOFs the nonlinear tangent spans (the
// own nodes' first, then the support nodes' where the tangent takes them):
// at a general state of a curved patch, K is the tangent
// calc_Geo_Nln_Stiff gives without enhanced strains (its size too), u the
// nodes' state over those DOFs, T = df/du equals K, and
// g_i = u^T (dK/du_i) u equals central differences of u^T K u over the
// nodes' states; each cut.
TEST(Shell8SmoothedStresses, StiffnessDerivativesSpanTheTangentsDofs) {
    for (const Cut cut : {Cut::kFirstDiagonal, Cut::kSecondDiagonal, Cut::kAlternating}) {
        Options o;
        o.t = 0.05;
        Model m(o);
        make_Patch(m, Surface::kCylinder, cut);
        const size_t nd = 6 * m.nodes.size();
        const Vector v = deformed(nd, 3e-2, 3e-3, 7);
        set_Nodes(m, v);
        ElementShell8* e = m.elements[8];
        ASSERT_TRUE(e->smoothing_On());
        Matrix K, G, T;
        Vector u, g;
        e->comp_Nln_Stiff_Displ_Derivs(K, u, G, g, T, 1e-6);
        Matrix Kc;
        Vector fc;
        e->calc_Geo_Nln_Stiff(Kc, fc);
        const size_t n = K.size1();
        ASSERT_EQ(n, Kc.size1()) << cut_Name(cut);
        ASSERT_EQ(u.size(), n);
        const Vector expected_u = element_Part(m, e, v);
        for (size_t i = 0; i < n; ++i) EXPECT_EQ(u(i), expected_u(i)) << cut_Name(cut) << ", DOF " << i;
        EXPECT_LE(max_Abs(T - K), 1e-4 * max_Abs(K)) << cut_Name(cut);
        const double h = 1e-6;
        double largest = 0.0;
        Vector gc(n);
        for (size_t i = 0; i < n; ++i) {
            const size_t node = static_cast<size_t>(e->get_Assembly_Node(i / 6)->get_ID() - 1);
            double side[2];
            for (int sign = 0; sign < 2; ++sign) {
                Vector w = v;
                w(6 * node + i % 6) += sign == 0 ? h : -h;
                set_Nodes(m, w);
                Matrix Kw, Gw, Tw;
                Vector uw, gw;
                e->comp_Nln_Stiff_Displ_Derivs(Kw, uw, Gw, gw, Tw, 1e-6);
                side[sign] = ublas::inner_prod(u, ublas::prod(Kw, u));
            }
            gc(i) = (side[0] - side[1]) / (2 * h);
            largest = std::max(largest, std::fabs(gc(i)));
        }
        set_Nodes(m, v);
        ASSERT_GT(largest, 0.0);
        EXPECT_LE(max_Abs(g - gc), 1e-4 * largest) << cut_Name(cut);
    }
}

// The rigid-rotation vectors of a smoothed triangle span its assembly nodes:
// a small turn about x, y or z moves the support nodes with the element, so
// the stiffness over those nodes leaves each vector without force (to the
// linearisation's order, 1e-9 of |K| |r|), plain and orthonormalized; the
// support nodes' displacement entries are e x (X - c) (c the element's
// centroid); on a cylinder and a sphere, each cut.
TEST(Shell8SmoothedStresses, RigidRotationVectorsSpanTheAssemblyNodes) {
    for (const Surface surface : {Surface::kCylinder, Surface::kSphere})
        for (const Cut cut : {Cut::kFirstDiagonal, Cut::kSecondDiagonal, Cut::kAlternating}) {
            Options o;
            o.t = 0.02;
            o.sdc = 3.0;
            Model m(o);
            make_Patch(m, surface, cut);
            const std::string name = std::string(surface_Name(surface)) + ", " + cut_Name(cut);
            for (ElementShell8* e : m.elements) {
                Matrix K;
                e->calc_Geo_Lin_Stiff(K);
                const size_t na = e->get_Nmb_Assembly_Nodes();
                ASSERT_EQ(K.size1(), 6 * na);
                double c[3] = {0.0, 0.0, 0.0};
                for (Node* node : e->get_Nodes()) {
                    c[0] += node->get_X() / 3;
                    c[1] += node->get_Y() / 3;
                    c[2] += node->get_Z() / 3;
                }
                for (const int orthonormal : {0, 1}) {
                    const Matrix R = e->comp_rigid_body_rotvecs_lin(1.0, orthonormal);
                    ASSERT_EQ(R.size1(), 6 * na) << name;
                    ASSERT_EQ(R.size2(), 3u) << name;
                    const Matrix KR = ublas::prod(K, R);
                    EXPECT_LE(max_Abs(KR), 1e-9 * max_Abs(K) * max_Abs(R))
                        << name << ", element " << e->get_ID() << ", orthonormal " << orthonormal;
                    if (orthonormal) continue;
                    for (size_t a = 3; a < na; ++a) {
                        const Node* node = e->get_Assembly_Node(a);
                        const double p[3] = {node->get_X() - c[0], node->get_Y() - c[1], node->get_Z() - c[2]};
                        for (int axis = 0; axis < 3; ++axis)
                            for (int i = 0; i < 3; ++i) {
                                const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
                                const double expected = (i1 == axis ? p[i2] : 0.0) - (i2 == axis ? p[i1] : 0.0);
                                EXPECT_NEAR(R(6 * a + i, static_cast<size_t>(axis)), expected, 1e-12)
                                    << name << ", element " << e->get_ID() << ", support node " << a;
                                EXPECT_EQ(R(6 * a + 3 + i, static_cast<size_t>(axis)), 0.0);
                            }
                    }
                }
            }
        }
}
