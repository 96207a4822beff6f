// Quad element: geometry of the unit square, strains and stresses (with the
// engineering shear strain), internal forces, plane-stress and plane-strain
// cantilevers against an independent bilinear-quad computation, refusals.

#include "unit/fem_kernel/elements/TrussQuadFixtures.h"

#include "fem_kernel/elements/quad1/ElementQuad1.h"
#include "fem_kernel/material/linear_elastic/MatLinElastIsotropic.h"
#include "fem_kernel/material/nonlinear/elastic/hyperelasticity/MatNonLinHyperElastStVenKirIso.h"
#include "fem_kernel/property/PropertyQuad1.h"
#include "math/integration/NumIntRule.h"
#include "support/LogCapture.h"

#include <boost/numeric/ublas/lu.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace trussquad_test;
namespace ublas = boost::numeric::ublas;

namespace {

// The small modulus keeps stresses near 1 for strains of about 1e-3, so the absolute tolerance of
// 1e-12 sits well above rounding error. A much larger kE would call for looser tolerances.
const double kE = 1000.0;
const double kNu = 0.3;
const double kT = 0.2;
const double kRho = 2.5;

// Elastic matrix of engineering strains for plane stress (mode 1) or plane strain (mode 2).
Matrix elastic_Matrix(int mode) {
    // The couplings between normal and shear terms stay zero, as the material is isotropic. Any
    // mode other than 1 is taken as plane strain.
    Matrix D = ublas::zero_matrix<double>(3, 3);
    if (mode == 1) {
        // With the constants above c = 1000 / 0.91 = 1098.9, so D(0, 1) = 329.67 and D(2, 2) =
        // 1098.9 * 0.35 = 384.6, which is the shear modulus E / (2 (1 + nu)).
        const double c = kE / (1.0 - kNu * kNu);
        D(0, 0) = D(1, 1) = c;
        D(0, 1) = D(1, 0) = c * kNu;
        D(2, 2) = c * (1.0 - kNu) / 2.0;
    } else {
        // Here c = 1000 / (1.3 * 0.4) = 1923.1, giving 1346.2 on the diagonal and 576.9 beside it.
        // D(2, 2) is again 384.6, since shear does not depend on the plane assumption. The factor
        // grows without bound as nu nears 0.5.
        const double c = kE / ((1.0 + kNu) * (1.0 - 2.0 * kNu));
        D(0, 0) = D(1, 1) = c * (1.0 - kNu);
        D(0, 1) = D(1, 0) = c * kNu;
        D(2, 2) = c * (1.0 - 2.0 * kNu) / 2.0;
    }
    return D;
}

// Independent bilinear quad: 3 x 3 Gauss rule on xi, eta in [-1, 1], shape
// functions N = (1 + xi xi_a)(1 + eta eta_a)/4, Jacobian inverted by LU.
// For parallelograms the integrand is polynomial and both rules are exact.
Matrix reference_Quad_Stiffness(const double xy[4][2], int mode) {
    // Corners run counter-clockwise from (-1, -1), so xy must list its nodes in the same sense for
    // det to come out positive.
    const double corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const double gp[3] = {-std::sqrt(0.6), 0.0, std::sqrt(0.6)};
    // The weights sum to 2 in each direction, hence to 4 over the reference square, which is its
    // area.
    const double gw[3] = {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0};
    const Matrix D = elastic_Matrix(mode);
    Matrix K = ublas::zero_matrix<double>(8, 8);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double xi = gp[i], eta = gp[j];
            Matrix dNnat(2, 4);  // row 0 d/dxi, row 1 d/deta
            for (int a = 0; a < 4; ++a) {
                // Each derivative drops the factor in its own variable and keeps the other. At the
                // centre, corner 0 gives 0.25 * -1 * 1 = -0.25 in both rows.
                dNnat(0, a) = 0.25 * corner[a][0] * (1.0 + eta * corner[a][1]);
                dNnat(1, a) = 0.25 * corner[a][1] * (1.0 + xi * corner[a][0]);
            }
            Matrix coords(4, 2);
            for (int a = 0; a < 4; ++a) {
                coords(a, 0) = xy[a][0];
                coords(a, 1) = xy[a][1];
            }
            Matrix J = ublas::prod(dNnat, coords);  // J(i, j) = d x_j / d xi_i
            const double det = J(0, 0) * J(1, 1) - J(0, 1) * J(1, 0);
            Matrix Jinv = ublas::identity_matrix<double>(2);
            ublas::permutation_matrix<size_t> pm(2);
            // lu_factorize overwrites its argument with the factors, so it works on a copy.
            // lu_substitute then turns the identity in Jinv into the inverse, using the row swaps
            // recorded in pm.
            Matrix Jlu = J;
            ublas::lu_factorize(Jlu, pm);
            ublas::lu_substitute(Jlu, pm, Jinv);
            // Natural derivatives equal J times the x, y derivatives because J has the natural
            // directions as rows. Multiplying by the inverse from the left is therefore the right
            // order; a transposed J would only work for special shapes.
            const Matrix dNxy = ublas::prod(Jinv, dNnat);  // row 0 d/dx, row 1 d/dy
            Matrix B = ublas::zero_matrix<double>(3, 8);
            for (int a = 0; a < 4; ++a) {
                B(0, 2 * a) = dNxy(0, a);
                B(1, 2 * a + 1) = dNxy(1, a);
                // The shear row adds du/dy and dv/dx without a factor 1/2. This engineering strain
                // is what D(2, 2) expects.
                B(2, 2 * a) = dNxy(1, a);
                B(2, 2 * a + 1) = dNxy(0, a);
            }
            // The product is stored first because uBLAS does not accept a prod nested directly
            // inside another prod.
            const Matrix DB = ublas::prod(D, B);
            K += (gw[i] * gw[j] * det * kT) * Matrix(ublas::prod(ublas::trans(B), DB));
        }
    return K;
}

// Owns one element together with everything it points to. The property has number 3 while element
// and material have number 1, so a test can tell the property's number from the others.
struct QuadModel {
    QuadModel(const double xy[4][2], const std::string& mode = "PSTRESS", double thickness = kT)
        : material(1, kE, kNu, kRho, 0.0, 0.0), property(3, "FULL", 0, thickness, mode) {
        for (int a = 0; a < 4; ++a) nodes.emplace_back(new Node(a + 1, xy[a][0], xy[a][1], 0.0));
        quad.reset(new ElementQuad1(1, nullptr, {nodes[0].get(), nodes[1].get(), nodes[2].get(), nodes[3].get()},
                                    &material, &property));
    }
    // Displacements u(x, y) at the nodes, stored as results and returned in element order.
    template <class F>
    Vector displace(F field) {
        // The result interleaves the components as ux, uy per node, so node a occupies entries 2a
        // and 2a + 1. Storing the values at the nodes matters as well: comp_Stress takes no
        // displacement argument.
        Vector u(8);
        for (int a = 0; a < 4; ++a) {
            double ux = 0.0, uy = 0.0;
            field(nodes[a]->get_X(), nodes[a]->get_Y(), ux, uy);
            set_Displacement_2D(nodes[a].get(), ux, uy);
            u(2 * a) = ux;
            u(2 * a + 1) = uy;
        }
        return u;
    }
    // Members are destroyed in reverse order, so quad goes first, ahead of the nodes, property and
    // material whose addresses it was given. Keep it declared last.
    MatLinElastIsotropic material;
    PropertyQuad1 property;
    std::vector<std::unique_ptr<Node>> nodes;
    std::unique_ptr<ElementQuad1> quad;
};

const double kUnitSquare[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
// No two opposite sides are parallel, so the Jacobian varies inside the element. An error that
// cancels on a square or parallelogram can show up here.
const double kDistorted[4][2] = {{0.1, -0.2}, {2.3, 0.1}, {2.0, 1.7}, {-0.3, 1.2}};

}  // namespace

TEST(Quad, UnitSquareGeometry) {
    QuadModel m(kUnitSquare);
    NumIntRule* rule = m.quad->get_IntRule(0, 0);
    ASSERT_EQ(rule->NumPts, 4);
    for (int g = 0; g < 4; ++g) {
        Vector p(2);
        p(0) = rule->Points[g][0];
        p(1) = rule->Points[g][1];
        double det = 0.0;
        m.quad->comp_Det_J_at(p, det);
        // The square maps by x = (1 + xi) / 2 and likewise for y, so J is diagonal with entries
        // 0.5 and det is 0.25 at every point. The reference area 4 times 0.25 gives the area 1
        // expected below.
        EXPECT_DOUBLE_EQ(det, 0.25);
    }
    EXPECT_DOUBLE_EQ(m.quad->comp_Dimension_Disc_Element_Ref(), 1.0);
    EXPECT_DOUBLE_EQ(m.quad->comp_Dimension_Disc_Element(m.nodes[2].get()), 1.0);
    // Area 1 times thickness 0.2 gives volume 0.2, and density 2.5 turns that into mass 0.5.
    EXPECT_DOUBLE_EQ(m.quad->comp_Volume(), kT);
    EXPECT_DOUBLE_EQ(m.quad->comp_Mass(), kT * kRho);
    EXPECT_EQ(m.quad->get_Element_Type(), 3);
    EXPECT_EQ(m.quad->get_Discretization_Type(), 6);
    EXPECT_EQ(m.quad->get_Nmb_Element_Dofs(), 8);
    EXPECT_EQ(m.quad->get_Prop_ID(), 3);
}

TEST(Quad, UniformStretchGivesTheSameStressAtEveryPoint) {
    for (int mode : {1, 2}) {
        QuadModel m(kDistorted, mode == 1 ? "PSTRESS" : "PSTRAIN");
        const double ex = 1e-3;
        // A displacement linear in x and y is reproduced exactly by a bilinear quad of any valid
        // shape, so the strain is (1e-3, 0, 0) at each integration point even on the distorted
        // element.
        m.displace([&](double x, double, double& ux, double& uy) {
            ux = ex * x;
            uy = 0.0;
        });
        Matrix S;
        std::vector<int> codes;
        m.quad->comp_Stress(S, codes);
        // The codes label the columns of S in order; the checks below read them as sigma_x,
        // sigma_y, shear, larger and smaller principal stress, and von Mises stress. Each row is
        // one integration point.
        EXPECT_EQ(codes, (std::vector<int>{0, 1, 3, 6, 7, 9}));
        ASSERT_EQ(S.size1(), 4u);
        ASSERT_EQ(S.size2(), 6u);
        const Matrix D = elastic_Matrix(mode);
        const double sx = D(0, 0) * ex, sy = D(1, 0) * ex;
        // Plane strain holds sigma_zz = nu (sigma_x + sigma_y), which enters
        // the von Mises stress.
        const double sz = mode == 2 ? kNu * (sx + sy) : 0.0;
        // In plane strain sx = 1.3462 and sy = sz = 0.5769, so the middle term vanishes and the
        // result is simply sx - sy = 0.7692. Leaving out sz would give a different value.
        const double von_mises =
            std::sqrt(0.5 * ((sx - sy) * (sx - sy) + (sy - sz) * (sy - sz) + (sz - sx) * (sz - sx)));
        for (int g = 0; g < 4; ++g) {
            EXPECT_NEAR(S(g, 0), sx, 1e-12);
            EXPECT_NEAR(S(g, 1), sy, 1e-12);
            EXPECT_NEAR(S(g, 2), 0.0, 1e-12);
            // Without shear the x and y directions are the principal ones, so the principal
            // stresses are sx and sy sorted by size.
            EXPECT_NEAR(S(g, 3), std::max(sx, sy), 1e-12);
            EXPECT_NEAR(S(g, 4), std::min(sx, sy), 1e-12);
            EXPECT_NEAR(S(g, 5), von_mises, 1e-12);
        }
    }
}

// u = (gamma y, 0): engineering shear strain gamma, shear stress G gamma.
TEST(Quad, PureShearGivesShearModulusTimesEngineeringStrain) {
    QuadModel m(kDistorted);
    const double gamma = 2e-3;
    // G = 1000 / 2.6 = 384.6, so the expected shear stress is 0.769. An element using the tensor
    // shear strain gamma / 2 with the same modulus would return half of that.
    const double G = kE / (2.0 * (1.0 + kNu));
    const Vector u = m.displace([&](double, double y, double& ux, double& uy) {
        ux = gamma * y;
        uy = 0.0;
    });
    Matrix S;
    std::vector<int> codes;
    m.quad->comp_Stress(S, codes);
    for (int g = 0; g < 4; ++g) {
        EXPECT_NEAR(S(g, 0), 0.0, 1e-12);
        EXPECT_NEAR(S(g, 2), G * gamma, 1e-12);
        // Pure shear has principal stresses of equal size and opposite sign, at 45 degrees to the
        // axes.
        EXPECT_NEAR(S(g, 3), G * gamma, 1e-12);
        EXPECT_NEAR(S(g, 4), -G * gamma, 1e-12);
    }
    Vector strain(3, 0.0);
    strain(2) = gamma;
    Vector stress;
    m.quad->calc_Stress_From_Strain(strain, stress);
    EXPECT_NEAR(stress(2), G * gamma, 1e-12);
    EXPECT_NEAR(stress(0), 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(strain(2), gamma);  // the caller's strain is left as it was

    // Internal forces of the shear field equal K u.
    Matrix K;
    m.quad->calc_Geo_Lin_Stiff(K);
    Vector F;
    m.quad->calc_F_Internal(F, u);
    const Vector Ku = ublas::prod(K, u);
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(F(k), Ku(k), 1e-12) << k;
}

TEST(Quad, InternalForcesEqualStiffnessTimesDisplacements) {
    for (const char* mode : {"PSTRESS", "PSTRAIN"}) {
        QuadModel m(kDistorted, mode);
        Vector u(8);
        // The sine gives eight unrelated values within 1e-3, so the field mixes stretching, shear
        // and bending instead of one simple pattern. It is passed only as an argument and never
        // stored at the nodes, so calc_F_Internal has to work from u.
        for (int k = 0; k < 8; ++k) u(k) = 1e-3 * std::sin(1.7 * k + 0.3);
        Matrix K;
        m.quad->calc_Geo_Lin_Stiff(K);
        Vector F;
        m.quad->calc_F_Internal(F, u);
        const Vector Ku = ublas::prod(K, u);
        for (int k = 0; k < 8; ++k) EXPECT_NEAR(F(k), Ku(k), 1e-12) << mode << " " << k;
        // Symmetric, and rigid-body translations produce no forces.
        for (int k = 0; k < 8; ++k)
            for (int l = 0; l < 8; ++l) EXPECT_NEAR(K(k, l), K(l, k), 1e-10);
        Vector shift(8);
        // Even entries are the x components, so this moves the whole element by 1 in x.
        for (int k = 0; k < 8; ++k) shift(k) = (k % 2 == 0) ? 1.0 : 0.0;
        const Vector f0 = ublas::prod(K, shift);
        for (int k = 0; k < 8; ++k) EXPECT_NEAR(f0(k), 0.0, 1e-10);
    }
}

// Cantilever of 6 x 2 parallelogram elements (length 12, height 2, sheared
// by x += 0.25 y), clamped at x = 0, tip load at the two upper-right nodes.
TEST(Quad, CantileverAgreesWithIndependentBilinearQuad) {
    const int nx = 6, ny = 2;
    const double length = 12.0, height = 2.0, shear = 0.25;
    for (int mode : {1, 2}) {
        MatLinElastIsotropic material(1, kE, kNu, kRho, 0.0, 0.0);
        PropertyQuad1 property(1, "FULL", 0, kT, mode == 1 ? "PSTRESS" : "PSTRAIN");
        std::vector<std::unique_ptr<Node>> nodes;
        // Nodes are stored row by row with i running fastest. With nx = 6, node (6, 2) has index 2
        // * 7 + 6 = 20 and number 21.
        auto node_at = [&](int i, int j) { return nodes[static_cast<size_t>(j * (nx + 1) + i)].get(); };
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i) {
                // y comes first because the slanted x depends on it: the top right node lies at x
                // = 12 + 0.25 * 2 = 12.5. Both divisions are in floating point, since the lengths
                // are doubles.
                const double y = height * j / ny;
                nodes.emplace_back(new Node(j * (nx + 1) + i + 1, length * i / nx + shear * y, y, 0.0));
            }
        std::vector<std::unique_ptr<ElementQuad1>> quads;
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                quads.emplace_back(new ElementQuad1(static_cast<int>(quads.size()) + 1, nullptr,
                                                    {node_at(i, j), node_at(i + 1, j), node_at(i + 1, j + 1),
                                                     node_at(i, j + 1)},
                                                    &material, &property));
        DofMap map;
        for (int j = 0; j <= ny; ++j)
            for (int i = 1; i <= nx; ++i) {
                map.add_Free(node_at(i, j), 0);
                map.add_Free(node_at(i, j), 1);
            }
        const int n = map.size();
        Matrix K = ublas::zero_matrix<double>(n, n), Kref = ublas::zero_matrix<double>(n, n);
        for (auto& q : quads) {
            Matrix Ke;
            q->calc_Geo_Lin_Stiff(Ke);
            map.assemble(Ke, q->get_Nodes(), 2, K);
            double xy[4][2];
            for (int a = 0; a < 4; ++a) {
                xy[a][0] = q->get_Node_At(a)->get_X();
                xy[a][1] = q->get_Node_At(a)->get_Y();
            }
            // Both systems share the map, the load and the solver, so a difference between u and
            // uref can only come from the element matrices.
            map.assemble(reference_Quad_Stiffness(xy, mode), q->get_Nodes(), 2, Kref);
        }
        Vector f = ublas::zero_vector<double>(n);
        // The total downward load is 1, shared equally by the upper two nodes of the right edge.
        f(map.at(node_at(nx, ny), 1)) = -0.5;
        f(map.at(node_at(nx, ny - 1), 1)) = -0.5;
        const Vector u = dense_Solve(K, f);
        const Vector uref = dense_Solve(Kref, f);
        const double tip = std::fabs(uref(map.at(node_at(nx, ny), 1)));
        // The tolerance below scales with the tip deflection, and a zero reference solution would
        // make the comparison meaningless.
        ASSERT_GT(tip, 0.0);
        for (int k = 0; k < n; ++k) EXPECT_NEAR(u(k), uref(k), 1e-8 * tip) << "mode " << mode << " dof " << k;
    }
}

TEST(Quad, ZeroThicknessWarnsAndGivesZeroVolume) {
    QuadModel m(kUnitSquare, "PSTRESS", 0.0);
    // The capture has to exist before comp_Volume runs, or the warning would be missed. Zero
    // thickness only warns, so execution carries on to the mass.
    olvex_test::LogCapture log;
    EXPECT_EQ(m.quad->comp_Volume(), 0.0);
    EXPECT_TRUE(log.contains("ElementQuad1::comp_Volume, Thickness not valid!", "warning"));
    EXPECT_EQ(m.quad->comp_Mass(), 0.0);
}

TEST(Quad, CalcFInternalSecondFormDoesNothingAndNodeVectorsAreRead) {
    QuadModel m(kUnitSquare);
    // Passing a Matrix as second argument selects the other overload. The 7.0 is a marker that
    // would be lost if the call wrote to F.
    Vector F(2, 7.0);
    Matrix K;
    m.quad->calc_F_Internal(F, K);
    EXPECT_EQ(F(0), 7.0);
    Vector v(3);
    v(0) = 1.0;
    v(1) = 2.0;
    v(2) = 3.0;
    // Only the last node receives a vector. Its first two components land at 2 * 3 = 6 and 7, the
    // third is dropped, and nodes without a vector contribute zeros.
    m.nodes[3]->set_Node_Vector(0, v);
    const Vector r = m.quad->get_Element_Results(0);
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(r(6), 1.0);
    EXPECT_EQ(r(7), 2.0);
    EXPECT_EQ(r(0), 0.0);
}

TEST(QuadDeathTest, RefusedConstructionsAndOperations) {
    MatLinElastIsotropic material(1, kE, kNu, kRho, 0.0, 0.0);
    MatNonLinHyperElastStVenKirIso hyper(2, kE, kNu, kRho);
    PropertyQuad1 property(4, "FULL", 0, kT, "PSTRESS");
    Node a(1, 0, 0, 0), b(2, 1, 0, 0), c(3, 1, 1, 0), d(4, 0, 1, 0), e(5, 0.5, 1.5, 0);
    // The expected text is a regular expression, so the parentheses around the count are escaped.
    OLVEX_EXPECT_FATAL(ElementQuad1(1, nullptr, {&a, &b, &c, &d, &e}, &material, &property),
                       "Unknown number of node objects \\(5\\) are appended to this element");
    OLVEX_EXPECT_FATAL(ElementQuad1(2, nullptr, {&a, &b, &c}, &material, &property),
                       "Property 4 of element 2 holds no integration rule for discretization type 3");
    OLVEX_EXPECT_FATAL(ElementQuad1(3, nullptr, {&a, &b, &c, &d}, &hyper, &property),
                       "ElementQuad1 is only able to handle linear materials!!!");

    // Clockwise numbering: det J = -0.25 is reported by the query, but every
    // computation refuses the element.
    ElementQuad1 clockwise(9, nullptr, {&a, &d, &c, &b}, &material, &property);
    Vector p(2, 0.0);
    double det = 0.0;
    clockwise.comp_Det_J_at(p, det);
    EXPECT_DOUBLE_EQ(det, -0.25);
    Matrix K;
    OLVEX_EXPECT_FATAL(clockwise.calc_Geo_Lin_Stiff(K), "Element 9: Jacobian determinant -0.25");
    OLVEX_EXPECT_FATAL(clockwise.comp_Dimension_Disc_Element_Ref(), "Element 9: Jacobian determinant");
    OLVEX_EXPECT_FATAL(clockwise.comp_Mass(), "Element 9: Jacobian determinant");
    // Degenerate: four collinear nodes give det J = 0 at every point.
    Node l1(6, 0, 0, 0), l2(7, 1, 0, 0), l3(8, 2, 0, 0), l4(9, 3, 0, 0);
    ElementQuad1 degenerate(10, nullptr, {&l1, &l2, &l3, &l4}, &material, &property);
    OLVEX_EXPECT_FATAL(degenerate.calc_Geo_Lin_Stiff(K), "Element 10: Jacobian determinant");

    // A valid element, so the refusals below come from the requested operations and not from its
    // geometry or material.
    ElementQuad1 quad(11, nullptr, {&a, &b, &c, &d}, &material, &property);
    Matrix M;
    Vector f;
    // The mass matrices, the temperature load and the element results write
    // their own lines, with no heading above them.
    OLVEX_EXPECT_FATAL_LINES(quad.calc_Geo_Lin_Stiff_Mass(K, M, 0),
                             std::vector<std::string>{"is not yet defined for this special element!"});
    OLVEX_EXPECT_FATAL(quad.calc_Geo_Nln_Stiff_Mass(K, M, f, 0),
                       "Error in ElementQuad1::calc_Geo_Nln_Stiff_Mass:.*\n.*is not yet defined");
    OLVEX_EXPECT_FATAL(quad.calc_Geo_Nln_Stiff(K, f), "Error in ElementQuad1::calc_Geo_Nln_Stiff:");
    OLVEX_EXPECT_FATAL(quad.calc_Load_Dead(nullptr, f),
                       "Error in ElementQuad1::calc_Load_Dead:.*\n.*This load is not yet defined");
    // The extra parentheses around the list keep the preprocessor from splitting it at its comma
    // into separate macro arguments. The lists with a single entry do not need them.
    OLVEX_EXPECT_FATAL_LINES(
        quad.calc_Load_Temperature(nullptr, f),
        (std::vector<std::string>{"ElementQuad1::calc_Load_Temperature:", "Load-type is not available yet."}));
    OLVEX_EXPECT_FATAL_LINES(
        quad.get_Element_Results(M),
        std::vector<std::string>{"Function get_Element_Results is not yet implemented for quad element!"});
    OLVEX_EXPECT_FATAL(quad.calc_Geo_Lin_Stiff_Geo(K), "calc_Geo_Lin_Stiff_Geo not implemented");
    Matrix S;
    std::vector<int> codes;
    // These nodes were never given displacements, unlike those passed through QuadModel::displace,
    // so there is nothing to compute stresses from.
    OLVEX_EXPECT_FATAL(quad.comp_Stress(S, codes), "requested result not available");
}
