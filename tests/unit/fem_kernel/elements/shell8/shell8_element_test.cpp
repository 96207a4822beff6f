// The director shell element on its own: properties of the stiffness matrix
// over a table of element kinds, the mass against a hand calculation, the
// geometric queries, the surface loads and the refusals.

#include "unit/fem_kernel/elements/shell8/Shell8Fixtures.h"

#include "fem_kernel/bound_con/ElementLoadGeneralDead.h"
#include "fem_kernel/bound_con/ElementLoadGeneralPres.h"
#include "fem_kernel/bound_con/ElementLoadGeneralSnow.h"
#include "fem_kernel/bound_con/ElementLoadGeneralTemperature.h"
#include "fem_kernel/material/linear_elastic/MatLinElastOrthotropic.h"
#include "math/ublas/solver/SymmetricEigenBounds.h"
#include "support/LogCapture.h"

#include <boost/numeric/ublas/matrix_proxy.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace shell8_test;
namespace ublas = boost::numeric::ublas;

namespace {

// A warped, distorted quadrilateral and a warped triangle, numbered
// counter-clockwise seen from +z.
const std::vector<std::array<double, 3>> kQuad = {{0.0, 0.0, 0.0}, {2.1, 0.2, 0.1}, {2.3, 1.7, -0.2}, {-0.2, 1.5, 0.05}};
const std::vector<std::array<double, 3>> kTriangle = {{0.0, 0.0, 0.0}, {1.5, 0.2, 0.1}, {0.3, 1.2, -0.1}};
// The unit square numbered counter-clockwise seen from +z, node 1 at (1, 1).
const std::vector<std::array<double, 3>> kSquare = {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};

double max_Abs(const Matrix& K) {
    double m = 0.0;
    for (size_t i = 0; i < K.size1(); ++i)
        for (size_t j = 0; j < K.size2(); ++j) m = std::max(m, std::fabs(K(i, j)));
    return m;
}

Matrix stiffness(const Options& o, const std::vector<std::array<double, 3>>& points) {
    Model m(o);
    Matrix K;
    m.element_At(points)->calc_Geo_Lin_Stiff(K);
    return K;
}

struct TableCase {
    int node_count;
    const char* ans;
    std::vector<int> eas;
};

class Shell8StiffnessTable : public ::testing::TestWithParam<TableCase> {};

}  // namespace

TEST_P(Shell8StiffnessTable, SymmetricFreeOfRigidBodyModesAndSoftenedByEas) {
    const TableCase c = GetParam();
    const auto& points = c.node_count == 4 ? kQuad : kTriangle;
    const size_t nd = 6 * static_cast<size_t>(c.node_count);
    for (double sdc : {1.0, 2.0}) {
        Options o;
        o.ans = c.ans;
        o.eas = c.eas;
        o.sdc = sdc;
        o.t = 0.3;
        Model m(o);
        ElementShell8* e = m.element_At(points);
        Matrix K;
        e->calc_Geo_Lin_Stiff(K);
        ASSERT_EQ(K.size1(), nd);
        const double norm = max_Abs(K);
        ASSERT_GT(norm, 0.0);
        for (size_t i = 0; i < nd; ++i)
            for (size_t j = 0; j < nd; ++j) ASSERT_EQ(K(i, j), K(j, i));

        for (int d = 0; d < 3; ++d) {
            Vector t(nd, 0.0);
            for (int k = 0; k < c.node_count; ++k) t(6 * k + d) = 1.0;
            EXPECT_LE(ublas::norm_inf(ublas::prod(K, t)), 1e-12 * norm) << "translation " << d << " sdc " << sdc;
        }
        const Matrix R = e->comp_rigid_body_rotvecs_lin(1.0, 0);
        ASSERT_EQ(R.size1(), nd);
        ASSERT_EQ(R.size2(), 3u);
        for (int axis = 0; axis < 3; ++axis) {
            const Vector r = ublas::column(R, axis);
            EXPECT_LE(ublas::norm_inf(ublas::prod(K, r)), 1e-10 * norm * ublas::norm_inf(r))
                << "rotation " << axis << " sdc " << sdc;
        }

        // The same element kind without enhanced strains is at least as stiff.
        Options plain = o;
        plain.eas = {0, 0, 0, 0, 0};
        const Matrix K0 = stiffness(plain, points);
        std::mt19937 gen(7);
        std::uniform_real_distribution<double> dist(-1.0, 1.0);
        for (int trial = 0; trial < 5; ++trial) {
            Vector u(nd);
            for (size_t i = 0; i < nd; ++i) u(i) = dist(gen);
            const double with_eas = ublas::inner_prod(u, ublas::prod(K, u));
            const double without = ublas::inner_prod(u, ublas::prod(K0, u));
            EXPECT_LE(with_eas, without * (1.0 + 1e-12));
            EXPECT_GT(with_eas, 0.0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Shell8StiffnessTable,
    ::testing::Values(TableCase{4, "NONE", {0, 0, 0, 0, 0}}, TableCase{4, "NONE", {4, 0, 1, 0, 0}},
                      TableCase{4, "NONE", {7, 7, 9, 4, 4}}, TableCase{4, "Q", {0, 0, 0, 0, 0}},
                      TableCase{4, "Q", {4, 0, 1, 0, 0}}, TableCase{4, "Q", {7, 7, 9, 4, 4}},
                      TableCase{4, "QT", {4, 0, 1, 0, 0}}, TableCase{3, "NONE", {0, 0, 0, 0, 0}},
                      TableCase{3, "Q", {0, 0, 0, 0, 0}}));

namespace {

// The eigenvalues of a symmetric matrix, ascending.
std::vector<double> symmetric_Eigenvalues(const Matrix& A) {
    Vector w;
    Matrix V;
    symmetric_Eigen_Jacobi(A, w, V);
    std::vector<double> values(w.begin(), w.end());
    std::sort(values.begin(), values.end());
    return values;
}

}  // namespace

// A triangle with the assumed shear tied along its edges has the six rigid
// body modes as its only zero-energy modes (no spurious mode for the
// condensed thickness strain or the tying), thin or thick, flat or warped,
// and for every director scale: the seventh eigenvalue stands clear of the
// round-off of the six.
TEST(Shell8Stiffness, TriangleUnderAnsHasExactlySixZeroEnergyModes) {
    const std::vector<std::array<double, 3>> flat = {{0.0, 0.0, 0.0}, {1.5, 0.2, 0.0}, {0.3, 1.2, 0.0}};
    for (const auto* points : {&kTriangle, &flat})
        for (double t : {0.3, 0.01})
            for (double sdc : {1.0, 3.0}) {
                Options o;
                o.ans = "Q";
                o.t = t;
                o.sdc = sdc;
                const std::vector<double> values = symmetric_Eigenvalues(stiffness(o, *points));
                const double largest = values.back();
                for (int i = 0; i < 6; ++i) EXPECT_LE(std::fabs(values[i]), 1e-10 * largest) << "t " << t;
                EXPECT_GT(values[6], 1e-7 * largest) << "t " << t << " sdc " << sdc;
            }
}

// The same on a curved shell, where the nodal directors of a triangle are
// not parallel (its thickness strain is tied at the nodes, its shear at
// points inside): a fan of six triangles on the unit sphere around the pole,
// the rim 30 degrees from it; each node's director is the mean normal of its
// triangles. Every triangle of the fan, thin and thick, has the six rigid
// body modes as its only zero-energy modes.
TEST(Shell8Stiffness, CurvedTriangleUnderAnsHasExactlySixZeroEnergyModes) {
    for (double t : {0.1, 0.002}) {
        Options o;
        o.ans = "Q";
        o.t = t;
        Model m(o);
        Node* pole = m.node(0.0, 0.0, 1.0);
        std::vector<Node*> rim;
        const double polar = M_PI / 6.0;
        for (int k = 0; k < 6; ++k) {
            // Uneven spacing: the fan is no regular hexagon.
            const double phi = k * M_PI / 3.0 + (k % 2 == 0 ? 0.1 : -0.05);
            rim.push_back(m.node(std::sin(polar) * std::cos(phi), std::sin(polar) * std::sin(phi), std::cos(polar)));
        }
        for (int k = 0; k < 6; ++k) m.element({pole, rim[k], rim[(k + 1) % 6]});
        for (ElementShell8* element : m.elements) {
            Matrix K;
            element->calc_Geo_Lin_Stiff(K);
            const std::vector<double> values = symmetric_Eigenvalues(K);
            const double largest = values.back();
            for (int i = 0; i < 6; ++i)
                EXPECT_LE(std::fabs(values[i]), 1e-10 * largest) << "t " << t << " element " << element->get_ID();
            EXPECT_GT(values[6], 1e-7 * largest) << "t " << t << " element " << element->get_ID();
        }
    }
}

TEST(Shell8Stiffness, SameMatrixWithAndWithoutMassAndIndependentOfPosition) {
    Options o;
    o.eas = {4, 0, 1, 0, 0};
    Model m(o);
    ElementShell8* e = m.element_At(kQuad);
    Matrix K1, K2, M;
    e->calc_Geo_Lin_Stiff(K1);
    e->calc_Geo_Lin_Stiff_Mass(K2, M, 0);
    EXPECT_EQ(max_Abs(K1 - K2), 0.0);
    auto shifted = kQuad;
    for (auto& p : shifted) p = {p[0] + 10.0, p[1] - 3.0, p[2] + 7.0};
    EXPECT_LE(max_Abs(stiffness(o, shifted) - K1), 1e-9 * max_Abs(K1));
}

// "QT" uses the same sampling as "Q", for quadrilaterals and triangles
// alike; both change the element against "NONE".
TEST(Shell8Stiffness, AnsVariants) {
    Options q, qt, none;
    q.ans = "Q";
    qt.ans = "QT";
    none.ans = "NONE";
    for (const auto* points : {&kQuad, &kTriangle}) {
        EXPECT_EQ(max_Abs(stiffness(q, *points) - stiffness(qt, *points)), 0.0);
        EXPECT_GT(max_Abs(stiffness(q, *points) - stiffness(none, *points)), 0.0);
    }
}

// ---------------------------------------------------------------- mass and volume

TEST(Shell8Mass, FlatRectangleAgainstHandCalculation) {
    const double Lx = 2.0, Ly = 1.0, t = 0.1, rho = 3.0, a = 0.7;
    const double A = Lx * Ly;
    for (double sdc : {1.0, 2.0}) {
        Options o;
        o.t = t;
        o.rho = rho;
        o.sdc = sdc;
        Model m(o);
        ElementShell8* e = m.element_At({{Lx, Ly, 0.0}, {0.0, Ly, 0.0}, {0.0, 0.0, 0.0}, {Lx, 0.0, 0.0}});
        Matrix K, M;
        e->calc_Geo_Lin_Stiff_Mass(K, M, 0);
        for (size_t i = 0; i < 24; ++i)
            for (size_t j = 0; j < 24; ++j) ASSERT_NEAR(M(i, j), M(j, i), 1e-15);
        for (int d = 0; d < 3; ++d) {
            double sum = 0.0;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) sum += M(6 * i + d, 6 * j + d);
            EXPECT_NEAR(sum, rho * t * A, 1e-12) << "direction " << d << " sdc " << sdc;
        }
        // Rotations about the in-plane centre axes x and y: rho a^2 (t I + A t^3 / 12).
        const Matrix R = e->comp_rigid_body_rotvecs_lin(a, 0);
        const double Ixx = Lx * Ly * Ly * Ly / 12.0, Iyy = Ly * Lx * Lx * Lx / 12.0;
        const double expected[2] = {rho * a * a * (t * Ixx + A * t * t * t / 12.0),
                                    rho * a * a * (t * Iyy + A * t * t * t / 12.0)};
        for (int axis = 0; axis < 2; ++axis) {
            const Vector r = ublas::column(R, axis);
            EXPECT_NEAR(ublas::inner_prod(r, ublas::prod(M, r)), expected[axis], 1e-12 * expected[axis] * 1e3)
                << "axis " << axis << " sdc " << sdc;
        }
        EXPECT_NEAR(e->comp_Volume_Ref(), t * A, 1e-14);
        EXPECT_NEAR(e->comp_Mass(), rho * t * A, 1e-13);
        EXPECT_NEAR(e->comp_Dimension_Disc_Element_Ref(), 0.5 * sdc * A, 1e-14);
    }
}

TEST(Shell8Mass, CurrentVolumeFollowsTheDisplacementsAndNodeThickness) {
    Options o;
    o.t = 0.1;
    Model m(o);
    ElementShell8* e = m.element_At({{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}});
    // Stretch x by 1.5 and the director (thickness) by 2.
    for (Node* n : m.nodes) {
        Vector v(6, 0.0);
        v(0) = 0.5 * n->get_X();
        v(5) = 0.05;  // (h/2) D = 0.05 more along z
        n->set_Result2Dofs(1, {0, 1, 2, 6, 7, 8}, v);
    }
    EXPECT_NEAR(e->comp_Volume_Act(), 1.5 * 0.2, 1e-14);
    EXPECT_NEAR(e->comp_Volume_Ref(), 0.1, 1e-14);

    Options nodal = o;
    nodal.has_thickness = false;
    Model m2(nodal);
    std::vector<Node*> list = {m2.node(1, 1), m2.node(0, 1), m2.node(0, 0), m2.node(1, 0)};
    for (Node* n : list) {
        Node::Vector h(1);
        h(0) = 0.2;
        n->set_Node_Vector(NODAL_THICKNESS, h);
    }
    EXPECT_NEAR(m2.element(list)->comp_Volume_Ref(), 0.2, 1e-14);
}

TEST(Shell8Queries, NormalsDirectorsSurfacePointsAndRotationModes) {
    Options o;
    o.t = 0.1;
    Model m(o);
    ElementShell8* e = m.element_At({{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(e->get_Element_Type(), 5);
    EXPECT_EQ(e->get_Nmb_Dofs_Per_Node(), 6);
    EXPECT_EQ(e->get_Nmb_Element_Dofs(), 24);
    EXPECT_EQ(e->get_Discretization_Type(), 6);
    std::vector<int> types;
    e->get_Dof_Types(types);
    EXPECT_EQ(types, (std::vector<int>{0, 1, 2, 6, 7, 8}));
    EXPECT_EQ(e->get_EAS_Data(), nullptr);
    EXPECT_EQ(e->get_EAS_Modes(), 0);
    bool valid = false;
    const auto n = e->get_Node_Normal(m.nodes[0], valid);
    EXPECT_TRUE(valid);
    EXPECT_NEAR(n(2), 1.0, 1e-15);
    const auto d = e->get_Director_actual(m.nodes[0]);
    EXPECT_NEAR(d(2), 0.05, 1e-15);
    {
        // With sdc = 2 a director difference of 0.1 along x is half as long.
        Options scaled = o;
        scaled.sdc = 2.0;
        Model ms(scaled);
        ElementShell8* es = ms.element_At(kSquare);
        Vector w(6, 0.0);
        w(3) = 0.1;
        ms.nodes[0]->set_Result2Dofs(1, {0, 1, 2, 6, 7, 8}, w);
        const auto ds = es->get_Director_actual(ms.nodes[0]);
        EXPECT_NEAR(ds(0), 0.05, 1e-15);
        EXPECT_NEAR(ds(2), 0.05, 1e-15);
    }
    const std::vector<double> top = e->get_Surface_Node_Coords(m.nodes[0], 1.0);
    EXPECT_NEAR(top[2], 0.05, 1e-15);
    EXPECT_NEAR(e->get_Thickness(), 0.1, 0.0);

    // Rotation about z by 1: a node at (0.5, -0.5) from the centre moves by (0.5, 0.5, 0).
    const Matrix R = e->comp_rigid_body_rotvecs_lin(1.0, 0);
    EXPECT_NEAR(R(6 * 3 + 0, 2), 0.5, 1e-15);
    EXPECT_NEAR(R(6 * 3 + 1, 2), 0.5, 1e-15);
    for (int k = 0; k < 4; ++k)
        for (int i = 3; i < 6; ++i) EXPECT_NEAR(R(6 * k + i, 2), 0.0, 1e-15);
    // With the flag the modes are orthogonal and the first is a unit vector.
    const Matrix Ro = e->comp_rigid_body_rotvecs_lin(1.0, 1);
    EXPECT_NEAR(ublas::norm_2(Vector(ublas::column(Ro, 0))), 1.0, 1e-14);
    EXPECT_NEAR(ublas::inner_prod(Vector(ublas::column(Ro, 0)), Vector(ublas::column(Ro, 2))), 0.0, 1e-14);

    Options eas = o;
    eas.eas = {4, 0, 1, 0, 0};
    Model m3(eas);
    ElementShell8* e3 = m3.element_At(kQuad);
    // Four membrane modes and one thickness mode; their state is made by the
    // first nonlinear call, all zeros, not by the linear stiffness.
    EXPECT_EQ(e3->get_EAS_Modes(), 5);
    Matrix K3;
    e3->calc_Geo_Lin_Stiff(K3);
    EXPECT_EQ(e3->get_EAS_Data(), nullptr);
    Vector f3;
    e3->calc_Geo_Nln_Stiff(K3, f3);
    ASSERT_NE(e3->get_EAS_Data(), nullptr);
    EXPECT_EQ(e3->get_EAS_Data()->eas_coupling.size(), 5u);
    EXPECT_EQ(e3->get_EAS_Data()->eas_coupling[0].size(), 24u);
    EXPECT_EQ(e3->get_EAS_Data()->alpha, std::vector<double>(5, 0.0));
}

TEST(Shell8Queries, MomentLoadActsOnTheDirectorDifferences) {
    Options o;
    o.t = 0.2;
    Model m(o);
    ElementShell8* e = m.element_At({{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}});
    ElementBasis::Vector3 moment, f;
    moment(0) = 1.0;
    moment(1) = moment(2) = 0.0;
    olvex_test::LogCapture log;
    EXPECT_TRUE(e->comp_Moment_Load(moment, 1.0, m.nodes[0], f));
    EXPECT_NEAR(f(0), 0.0, 1e-14);
    EXPECT_NEAR(f(1), -10.0, 1e-12);
    EXPECT_NEAR(f(2), 0.0, 1e-14);
    EXPECT_TRUE(log.contains("ElementShell8::comp_Moment_Load: I guess that the actual director should be used here!",
                             "warning"));
}

// ---------------------------------------------------------------- loads

namespace {

template <class Load>
Vector load_Vector(ElementShell8* e, std::vector<double> direction, double value) {
    Load load(1, nullptr, {e}, direction, value);
    load.activate_Yourself(1.0);
    Vector f;
    if (load.get_Load_Type() == 0) e->calc_Load_Snow(&load, f);
    if (load.get_Load_Type() == 1) e->calc_Load_Dead(&load, f);
    if (load.get_Load_Type() == 2) e->calc_Load_Pres(&load, f);
    load.deactivate_Yourself();
    return f;
}

// Per node: expected displacement entries; director entries must be zero.
void expect_Nodes(const Vector& f, int nodes, double fx, double fy, double fz) {
    ASSERT_EQ(f.size(), 6u * nodes);
    for (int k = 0; k < nodes; ++k) {
        EXPECT_NEAR(f(6 * k), fx, 1e-13);
        EXPECT_NEAR(f(6 * k + 1), fy, 1e-13);
        EXPECT_NEAR(f(6 * k + 2), fz, 1e-13);
        for (int i = 3; i < 6; ++i) EXPECT_EQ(f(6 * k + i), 0.0);
    }
}

double sum_Z(const Vector& f) {
    double s = 0.0;
    for (size_t k = 0; k < f.size() / 6; ++k) s += f(6 * k + 2);
    return s;
}

}  // namespace

TEST(Shell8Loads, PressureDeadAndSnowOnTheUnitSquare) {
    Options o;
    o.t = 0.1;
    o.rho = 2.0;
    Model m(o);
    ElementShell8* e = m.element_At(kSquare);
    expect_Nodes(load_Vector<ElementLoadGeneralPres>(e, {0, 0, 1}, 10.0), 4, 0.0, 0.0, 2.5);
    expect_Nodes(load_Vector<ElementLoadGeneralPres>(e, {1, 0, 0}, 10.0), 4, 2.5, 0.0, 0.0);
    expect_Nodes(load_Vector<ElementLoadGeneralDead>(e, {0, 0, -1}, 1.0), 4, 0.0, 0.0, -0.05);
    expect_Nodes(load_Vector<ElementLoadGeneralSnow>(e, {0, 0, -1}, 1.0), 4, 0.0, 0.0, -0.25);

    Model clockwise(o);
    ElementShell8* c = clockwise.element_At({{1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}});
    expect_Nodes(load_Vector<ElementLoadGeneralSnow>(c, {0, 0, -1}, 1.0), 4, 0.0, 0.0, -0.25);

    Model tilted(o);
    const double cs = std::cos(M_PI / 3.0), sn = std::sin(M_PI / 3.0);
    std::vector<std::array<double, 3>> points;
    for (const auto& p : kSquare) points.push_back({p[0], p[1] * cs, p[1] * sn});
    const Vector f = load_Vector<ElementLoadGeneralSnow>(tilted.element_At(points), {0, 0, -1}, 1.0);
    EXPECT_NEAR(sum_Z(f), -0.5, 1e-13);
}

TEST(Shell8Loads, UnitPressureOnATriangleGivesAThirdOfTheAreaPerNode) {
    Model m;
    ElementShell8* e = m.element_At({{0, 0, 0}, {2, 0, 0}, {0, 1, 0}});
    expect_Nodes(load_Vector<ElementLoadGeneralPres>(e, {0, 0, 1}, 1.0), 3, 0.0, 0.0, 1.0 / 3.0);
}

// ---------------------------------------------------------------- refusals

TEST(Shell8Refusals, Construction) {
    OLVEX_EXPECT_FATAL(
        ([] {
            Model m;
            m.element_At({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 0}});
        })(),
        "Error in ElementShell8::ElementShell8:.*\n.*Unknown number of number of node objects \\(5\\) are appended "
        "to this element");
    OLVEX_EXPECT_FATAL(
        ([] {
            Options o;
            o.has_thickness = false;
            Model m(o);
            std::vector<Node*> list = {m.node(1, 1), m.node(0, 1), m.node(0, 0), m.node(1, 0)};
            Node::Vector h(1);
            h(0) = 0.1;
            for (int i = 0; i < 3; ++i) list[i]->set_Node_Vector(NODAL_THICKNESS, h);
            // Element 7: the fourth node has no THICK value.
            m.elements.push_back(new ElementShell8(7, m.part.get(), list, m.material.get(), m.property.get()));
        })(),
        "No thickness for element 7 specified, neither in property nor on nodes");
    OLVEX_EXPECT_FATAL(
        ([] {
            Options o;
            o.sdc = 0.0;
            Model m(o);
            m.element_At(kSquare);
        })(),
        "Error in ElementShell8::ElementShell8:.*\n.*SDC = 0 of property 1 is not valid");
}

TEST(Shell8Refusals, EnhancedStrainCountsThatCannotBeCondensed) {
    OLVEX_EXPECT_FATAL(
        ([] {
            Options o;
            o.eas = {0, 8, 4, 0, 0};
            Model m(o);
            m.element_At(kSquare);
        })(),
        "eas: BIEGUNG: E11,E12,E22 LINEAR other then 0,4,5,6,7\n.*wrong parameter nhyb in EAS\n.*Error in "
        "ElementShell8::ElementShell8:");
    OLVEX_EXPECT_FATAL(
        ([] {
            Options o;
            o.eas = {4, 0, 0, 0, 0};
            Model m(o);
            m.element_At(kTriangle);
        })(),
        "eas has 8,9 and 4 node elements only\n.*wrong parameter nhyb in EAS");
}

TEST(Shell8Refusals, DegenerateOrInvertedElements) {
    // Collinear nodes.
    OLVEX_EXPECT_FATAL(
        ([] {
            Model m;
            Matrix K;
            m.element_At({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}})->calc_Geo_Lin_Stiff(K);
        })(),
        "Element 1 is degenerate or inverted");
    // The middle element of a strip numbered against both neighbours: its
    // directors vanish at every node.
    OLVEX_EXPECT_FATAL(
        ([] {
            Model m;
            std::vector<Node*> bottom, top;
            for (int i = 0; i < 4; ++i) bottom.push_back(m.node(i, 0));
            for (int i = 0; i < 4; ++i) top.push_back(m.node(i, 1));
            m.element({bottom[0], bottom[1], top[1], top[0]});
            m.element({bottom[1], top[1], top[2], bottom[2]});
            m.element({bottom[2], bottom[3], top[3], top[2]});
            Matrix K;
            m.elements[1]->calc_Geo_Lin_Stiff(K);
        })(),
        "Element 2 is degenerate or inverted");
}

TEST(Shell8Refusals, MaterialTemperatureAndNonlinearOperations) {
    OLVEX_EXPECT_FATAL(
        ([] {
            Model m;
            MatLinElastOrthotropic ortho(2, 1000.0, 500.0, 0.3, 1.0, 200.0);
            ElementShell8 e(9, m.part.get(), {m.node(1, 1), m.node(0, 1), m.node(0, 0), m.node(1, 0)}, &ortho,
                            m.property.get());
            Matrix K;
            e.calc_Geo_Lin_Stiff(K);
        })(),
        "ElementShell8::s8tmat, Material type is not implemented yet!");
    OLVEX_EXPECT_FATAL(
        ([] {
            Model m;
            ElementShell8* e = m.element_At(kSquare);
            ElementLoadGeneralTemperature load(1, {m.part.get()}, nullptr);
            Vector f;
            e->calc_Load_Temperature(&load, f);
        })(),
        "ElementShell8::calc_Load_Temperature:.*\n.*Load-type is not available yet.");
    // The stiffness derivatives have no analytical form: step 0 is refused.
    OLVEX_EXPECT_FATAL(
        ([] {
            Model m;
            Matrix K, G, T;
            Vector u, g;
            m.element_At(kSquare)->comp_Nln_Stiff_Displ_Derivs(K, u, G, g, T, 0.0);
        })(),
        olvex_test::only_lines_regex({"ElementShell8::comp_Nln_Stiff_Displ_Deriv: analytical derivative not",
                                      "implemented yet! Exit!"}));
}
