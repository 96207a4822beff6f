// Truss element: stiffness with prestress, internal forces, stress (also of
// displacements far below the rounding of the length), mass, volume, the
// indeterminate three-bar truss and the refusals.

#include "unit/fem_kernel/elements/TrussQuadFixtures.h"

#include "fem_kernel/elements/truss1/ElementTruss1.h"
#include "fem_kernel/material/linear_elastic/MatLinElastIsotropic.h"
#include "fem_kernel/property/PropertyTruss1.h"
#include "math/integration/NumIntRule.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace trussquad_test;

namespace {

const double kE = 2.1e5;
const double kA = 3.0;
const double kL = 2.5;
const double kSig0 = 150.0;
const double kRho = 7.8e-3;

// A bar from (0, 0, 0) to (L, 0, 0).
struct Bar {
    explicit Bar(const std::string& lagrange = "TOTAL", double sig0 = kSig0)
        : n1(1, 0.0, 0.0, 0.0),
          n2(2, kL, 0.0, 0.0),
          material(1, kE, 0.3, kRho, 0.0, 0.0),
          property(1, kA, sig0, lagrange),
          truss(1, nullptr, {&n1, &n2}, &material, &property) {}
    Node n1, n2;
    MatLinElastIsotropic material;
    PropertyTruss1 property;
    ElementTruss1 truss;
};

}  // namespace

TEST(Truss, LinearStiffnessOfPrestressedBarAlongX) {
    Bar bar;
    Matrix K;
    bar.truss.calc_Geo_Lin_Stiff(K);
    ASSERT_EQ(K.size1(), 6u);
    const double axial = (kE + kSig0) * kA / kL;
    const double transverse = kSig0 * kA / kL;
    for (int k = 0; k < 6; ++k)
        for (int l = 0; l < 6; ++l) {
            double expected = 0.0;
            if (k % 3 == l % 3) {
                const double sign = (k / 3 == l / 3) ? 1.0 : -1.0;
                expected = sign * (k % 3 == 0 ? axial : transverse);
            }
            EXPECT_NEAR(K(k, l), expected, 1e-9 * axial) << k << "," << l;
        }
}

TEST(Truss, InternalForcesOfStretchedBar) {
    const double u = 0.01;
    const double strain = ((kL + u) * (kL + u) - kL * kL) / (2.0 * kL * kL);
    const double S = kE * strain;
    struct Case {
        const char* lagrange;
        double stress;       // stress that acts in the bar
        double axial_slope;  // material modulus that enters the stiffness
    } cases[] = {{"TOTAL", kSig0 + S, kE}, {"UPDATED", kSig0, 0.0}};
    for (const Case& c : cases) {
        Bar bar(c.lagrange);
        set_Displacement(&bar.n1, 0.0, 0.0, 0.0);
        set_Displacement(&bar.n2, u, 0.0, 0.0);
        Matrix K;
        Vector F;
        bar.truss.calc_Geo_Nln_Stiff(K, F);
        const double force = kA * kL * c.stress * (kL + u) / (kL * kL);
        EXPECT_NEAR(F(3), force, 1e-9 * force) << c.lagrange;
        EXPECT_NEAR(F(0), -force, 1e-9 * force) << c.lagrange;
        for (int k : {1, 2, 4, 5}) EXPECT_NEAR(F(k), 0.0, 1e-9) << c.lagrange;
        // x-x entry: A L (dE D dE + d2E stress), dE = (L + u) / L^2, d2E = 1 / L^2.
        const double dE = (kL + u) / (kL * kL);
        const double kxx = kA * kL * (dE * c.axial_slope * dE + c.stress / (kL * kL));
        EXPECT_NEAR(K(3, 3), kxx, 1e-9 * kxx) << c.lagrange;
        EXPECT_NEAR(K(0, 3), -kxx, 1e-9 * kxx) << c.lagrange;
        const double kyy = kA * kL * c.stress / (kL * kL);
        EXPECT_NEAR(K(4, 4), kyy, 1e-9 * kyy) << c.lagrange;
    }
}

TEST(Truss, StressIsDividedByStretchAndVolumeFollowsLength) {
    Bar bar;
    set_Displacement(&bar.n1, 0.0, 0.0, 0.0);
    set_Displacement(&bar.n2, 0.0, 0.0, 0.0);
    Matrix S;
    std::vector<int> codes;
    bar.truss.comp_Stress(S, codes);
    ASSERT_EQ(S.size1(), 1u);
    ASSERT_EQ(S.size2(), 1u);
    EXPECT_NEAR(S(0, 0), kSig0, 1e-9);
    EXPECT_EQ(codes, std::vector<int>{0});
    EXPECT_NEAR(bar.truss.comp_Volume_Act(), kA * kL, 1e-12);

    // Stretched to twice its length: E = 1.5, stress (sigma0 + 1.5 E) / 2.
    set_Displacement(&bar.n2, kL, 0.0, 0.0);
    bar.truss.comp_Stress(S, codes);
    EXPECT_NEAR(S(0, 0), (kSig0 + 1.5 * kE) / 2.0, 1e-6);
    EXPECT_NEAR(bar.truss.comp_Volume_Act(), 2.0 * kA * kL, 1e-12);
}

// A displacement of 1e-14 L along the bar lies far below the rounding of the
// current length (2.2e-16 L, 2 % of it): the strain, the stress and the
// internal forces keep it to 1e-12 relative only when they are formed from
// the displacements. Green strain E = d/L + d^2/(2 L^2) for an elongation d,
// stress (E_mod E) / stretch with stretch 1 + d/L, the strain linear in the
// displacements d/L, the force at node 2 A L S g1 / L^2 with g1 = (L + d) e.
TEST(Truss, StrainKeepsADisplacementFarBelowTheRoundingOfTheLength) {
    struct Case {
        const char* name;
        double ex, ey, ez;  // the bar's direction (not normalized)
        double d;           // elongation along the bar
    } cases[] = {{"along x, stretched", 1.0, 0.0, 0.0, 1e-14 * kL},
                 {"along x, shortened", 1.0, 0.0, 0.0, -1e-14 * kL},
                 {"oblique, stretched", 1.2, -0.4, 0.9, 1e-14 * kL}};
    for (const Case& c : cases) {
        const double norm = std::sqrt(c.ex * c.ex + c.ey * c.ey + c.ez * c.ez);
        const double e[3] = {c.ex / norm, c.ey / norm, c.ez / norm};
        Node n1(1, 0.0, 0.0, 0.0), n2(2, kL * e[0], kL * e[1], kL * e[2]);
        MatLinElastIsotropic material(1, kE, 0.3, kRho, 0.0, 0.0);
        PropertyTruss1 property(1, kA, 0.0, "TOTAL");
        ElementTruss1 truss(1, nullptr, {&n1, &n2}, &material, &property);
        set_Displacement(&n1, 0.0, 0.0, 0.0);
        set_Displacement(&n2, c.d * e[0], c.d * e[1], c.d * e[2]);
        // The bar's own length (its node coordinates are rounded too).
        const double L = std::sqrt(n2.get_X() * n2.get_X() + n2.get_Y() * n2.get_Y() + n2.get_Z() * n2.get_Z());
        const double green = c.d / L + c.d * c.d / (2.0 * L * L);
        const double S = kE * green;

        Matrix stress;
        std::vector<int> codes;
        truss.comp_Stress(stress, codes, ElementBasis::StressStrain::GreenLagrange);
        const double cauchy = S / (1.0 + c.d / L);
        EXPECT_NEAR(stress(0, 0), cauchy, 1e-12 * std::fabs(cauchy)) << c.name;
        truss.comp_Stress(stress, codes, ElementBasis::StressStrain::Linear);
        EXPECT_NEAR(stress(0, 0), kE * c.d / L, 1e-12 * std::fabs(kE * c.d / L)) << c.name;

        Matrix K;
        Vector F;
        truss.calc_Geo_Nln_Stiff(K, F);
        const double force = kA * L * S * (L + c.d) / (L * L);
        for (int d = 0; d < 3; ++d) {
            EXPECT_NEAR(F(3 + d), force * e[d], 1e-12 * std::fabs(force)) << c.name << " direction " << d;
            EXPECT_NEAR(F(d), -force * e[d], 1e-12 * std::fabs(force)) << c.name << " direction " << d;
        }
    }
}

TEST(Truss, ConsistentMassSharesTheMassBetweenBothNodes) {
    Node n1(1, 1.0, 2.0, 3.0), n2(2, 1.0 + 1.2, 2.0 - 0.4, 3.0 + 0.9);
    const double L = std::sqrt(1.2 * 1.2 + 0.4 * 0.4 + 0.9 * 0.9);
    MatLinElastIsotropic material(1, kE, 0.3, kRho, 0.0, 0.0);
    PropertyTruss1 property(1, kA, kSig0, "TOTAL");
    ElementTruss1 truss(1, nullptr, {&n1, &n2}, &material, &property);
    Matrix K, M;
    truss.calc_Geo_Lin_Stiff_Mass(K, M, 0);
    const double m = kRho * kA * L;
    for (int k = 0; k < 6; ++k)
        for (int l = 0; l < 6; ++l) {
            double expected = 0.0;
            if (k % 3 == l % 3) expected = (k / 3 == l / 3) ? m / 3.0 : m / 6.0;
            EXPECT_NEAR(M(k, l), expected, 1e-15) << k << "," << l;
        }
    // Each direction sums to rho A L; the nonlinear form gives the same matrix.
    for (int d = 0; d < 3; ++d) EXPECT_NEAR(M(d, d) + M(d, d + 3) + M(d + 3, d) + M(d + 3, d + 3), m, 1e-15);
    set_Displacement(&n1, 0.0, 0.0, 0.0);
    set_Displacement(&n2, 0.0, 0.0, 0.0);
    Matrix M2;
    Vector F;
    truss.calc_Geo_Nln_Stiff_Mass(K, M2, F, 1);
    for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(M2(k, k), M(k, k));
}

TEST(Truss, UpdatedReferenceAddsStoredReferenceUpdate) {
    Bar bar("UPDATED");
    Vector update(3);
    update(0) = 0.5;
    update(1) = 0.0;
    update(2) = 0.0;
    bar.n2.set_Result2Dofs(0, {DISP_X, DISP_Y, DISP_Z}, update);
    Matrix X;
    bar.truss.get_Ref_Node_Coords(X);
    EXPECT_DOUBLE_EQ(X(0, 1), kL + 0.5);
    // Node 1 has no reference update: its coordinates serve alone.
    EXPECT_DOUBLE_EQ(X(0, 0), 0.0);
    EXPECT_EQ(bar.truss.get_Lagrange_Type(), "UPDATED");

    // The strain runs from the updated reference, L' = L + 0.5: node 2
    // displaced by 0.5 + 0.01 stretches the bar by 0.01 beyond it, so the
    // stress is (sigma0 + E_mod E) / stretch with E = 0.01/L' + 0.01^2/(2 L'^2)
    // and stretch 1 + 0.01/L'.
    set_Displacement(&bar.n1, 0.0, 0.0, 0.0);
    set_Displacement(&bar.n2, 0.5 + 0.01, 0.0, 0.0);
    const double Lu = kL + 0.5, d = 0.01;
    const double expected = (kSig0 + kE * (d / Lu + d * d / (2.0 * Lu * Lu))) / (1.0 + d / Lu);
    Matrix S;
    std::vector<int> codes;
    bar.truss.comp_Stress(S, codes, ElementBasis::StressStrain::GreenLagrange);
    EXPECT_NEAR(S(0, 0), expected, 1e-9 * expected);
}

TEST(Truss, QueriesOfTheInterface) {
    Bar bar;
    bool valid = true;
    olvex_test::LogCapture log;
    const auto normal = bar.truss.get_Node_Normal(&bar.n1, valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(normal(0), 0.0);
    EXPECT_EQ(normal(1), 0.0);
    EXPECT_EQ(normal(2), 0.0);
    EXPECT_TRUE(log.messages().empty());
    EXPECT_EQ(bar.truss.get_Element_Type(), 6);
    EXPECT_EQ(bar.truss.get_Nmb_Element_Dofs(), 6);
    EXPECT_EQ(bar.truss.get_Discretization_Type(), 1);
    EXPECT_EQ(bar.truss.get_Prop_ID(), 1);
    EXPECT_EQ(bar.truss.get_IntRule(0, 0)->NumPts, 1);
    EXPECT_FALSE(bar.truss.has_EvalPts());
    Vector v(3, 0.0);
    v(0) = 4.0;
    v(2) = 6.0;
    bar.n2.set_Node_Vector(5, v);
    const Vector results = bar.truss.get_Element_Results(5);
    ASSERT_EQ(results.size(), 6u);
    EXPECT_EQ(results(3), 4.0);
    EXPECT_EQ(results(5), 6.0);
    EXPECT_EQ(results(0), 0.0);
}

// Three bars meet at the free node (0, 0); their supports lie at
// (-L0 tan t, L0), (0, L0), (L0 tan t, L0). A load (Px, Py) at the free node:
// by symmetry the directions decouple, k_y = EA/L0 (1 + 2 cos^3 t) and
// k_x = 2 EA/L0 cos t sin^2 t.
TEST(Truss, StaticallyIndeterminateThreeBarTruss) {
    const double L0 = 4.0, t = 0.6, Px = 3.0e3, Py = -7.0e3;
    Node free_node(1, 0.0, 0.0, 0.0);
    Node s1(2, -L0 * std::tan(t), L0, 0.0), s2(3, 0.0, L0, 0.0), s3(4, L0 * std::tan(t), L0, 0.0);
    MatLinElastIsotropic material(1, kE, 0.3, kRho, 0.0, 0.0);
    PropertyTruss1 property(1, kA, 0.0, "TOTAL");
    ElementTruss1 b1(1, nullptr, {&free_node, &s1}, &material, &property);
    ElementTruss1 b2(2, nullptr, {&s2, &free_node}, &material, &property);
    ElementTruss1 b3(3, nullptr, {&free_node, &s3}, &material, &property);
    DofMap map;
    map.add_Free(&free_node, 0);
    map.add_Free(&free_node, 1);
    Matrix K = boost::numeric::ublas::zero_matrix<double>(2, 2);
    for (ElementTruss1* bar : {&b1, &b2, &b3}) {
        Matrix Ke;
        bar->calc_Geo_Lin_Stiff(Ke);
        map.assemble(Ke, bar->get_Nodes(), 3, K);
    }
    Vector f(2);
    f(0) = Px;
    f(1) = Py;
    const Vector u = dense_Solve(K, f);
    const double EA = kE * kA;
    const double uy = Py / (EA / L0 * (1.0 + 2.0 * std::pow(std::cos(t), 3)));
    const double ux = Px / (2.0 * EA / L0 * std::cos(t) * std::sin(t) * std::sin(t));
    EXPECT_NEAR(u(1), uy, 1e-10 * std::fabs(uy));
    EXPECT_NEAR(u(0), ux, 1e-10 * std::fabs(ux));

    // The vertical bar's stress at the solved state, from its exact current
    // length: (E_modulus * Green strain) / stretch.
    set_Displacement(&free_node, u(0), u(1), 0.0);
    for (Node* s : {&s1, &s2, &s3}) set_Displacement(s, 0.0, 0.0, 0.0);
    Matrix S;
    std::vector<int> codes;
    b2.comp_Stress(S, codes);
    const double g11 = u(0) * u(0) + (u(1) - L0) * (u(1) - L0);
    const double green = (g11 - L0 * L0) / (2.0 * L0 * L0);
    EXPECT_NEAR(S(0, 0), kE * green / std::sqrt(g11 / (L0 * L0)), 1e-9 * kE * std::fabs(green));
}

TEST(TrussDeathTest, RefusedConstructionsAndLoads) {
    Node n1(1, 0.0, 0.0, 0.0), n2(2, 1.0, 0.0, 0.0), n3(3, 2.0, 0.0, 0.0), same(4, 0.0, 0.0, 0.0);
    MatLinElastIsotropic material(1, kE, 0.3, kRho, 0.0, 0.0);
    PropertyTruss1 property(1, kA, kSig0, "TOTAL");
    OLVEX_EXPECT_FATAL(ElementTruss1(1, nullptr, {&n1, &n2, &n3}, &material, &property),
                       "Unknown number of node objects \\(3\\) are appended to this element");
    OLVEX_EXPECT_FATAL(ElementTruss1(7, nullptr, {&n1, &n2}, &material, nullptr), "Element 7 has no property");
    ElementTruss1 zero(8, nullptr, {&n1, &same}, &material, &property);
    Matrix K;
    OLVEX_EXPECT_FATAL(zero.calc_Geo_Lin_Stiff(K), "Element 8 has zero reference length");

    ElementTruss1 truss(1, nullptr, {&n1, &n2}, &material, &property);
    Vector f;
    OLVEX_EXPECT_FATAL(truss.calc_Load_Pres(nullptr, f),
                       "Error in ElementTruss1::calc_Load_Pres:.*\n.*This load is not yet defined");
    OLVEX_EXPECT_FATAL(truss.calc_Load_Snow(nullptr, f), "Error in ElementTruss1::calc_Load_Snow:");
    OLVEX_EXPECT_FATAL(truss.calc_Load_Dead(nullptr, f), "Error in ElementTruss1::calc_Load_Dead:");
    OLVEX_EXPECT_FATAL(truss.calc_Load_Temperature(nullptr, f),
                       "ElementTruss1::calc_Load_Temperature:.*\n.*Load-type is not available yet.");
    OLVEX_EXPECT_FATAL(truss.calc_Geo_Lin_Stiff_Geo(K), "calc_Geo_Lin_Stiff_Geo not implemented");
    Matrix R;
    OLVEX_EXPECT_FATAL(truss.get_Element_Results(R), "not yet implemented for truss element");
    // The current geometry needs displacement results at the nodes.
    OLVEX_EXPECT_FATAL(truss.comp_Volume_Act(), "requested result not available");
}
