// Ten-node tetrahedron kernels and the pentahedron as a degenerate
// hexahedron: geometry, mass, dead load, linear and nonlinear stiffness,
// temperature loads, stresses, master nodes and refusals.

#include "unit/fem_kernel/elements/solid/SecondFixtures.h"

#include "fem_kernel/bound_con/ElementLoadGeneralDead.h"
#include "fem_kernel/material/nonlinear/elastic/hyperelasticity/MatNonLinHyperElastStVenKirIso.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace second_test;

namespace {

std::vector<Point> unit_Corners() { return reference_Corners(); }

// Largest magnitude in the matrix, 0 for an empty one. The tests multiply their tolerances by it,
// so that a bound on stiffness entries does not depend on the modulus.
double max_Abs(const Matrix& K) {
    double m = 0.0;
    for (size_t i = 0; i < K.size1(); ++i)
        for (size_t j = 0; j < K.size2(); ++j) m = std::max(m, std::fabs(K(i, j)));
    return m;
}

}  // namespace

TEST(Tetra10, StraightSidedGeometryMassAndDeadLoad) {
    Model2 model;
    MaterialBasis* mat = model.material(kE, kNu, 3.0, kAlpha);
    Tet10* e = model.tetra10(unit_Corners(), mat);
    EXPECT_EQ(e->get_Discretization_Type(), 17);
    EXPECT_EQ(e->get_Nmb_Element_Dofs(), 30);
    // The volume 1/6 and the density 3 give the mass 0.5 that both mass matrices below must
    // reproduce.
    EXPECT_NEAR(e->comp_Volume_Ref(), 1.0 / 6.0, 1e-15);
    EXPECT_NEAR(e->comp_Mass(), 0.5, 1e-15);
    // Four equal volume coordinates of 1/4 describe the centroid, which for the unit corners is
    // (0.25, 0.25, 0.25).
    Tet10::Vec4 centre;
    for (int j = 0; j < 4; ++j) centre(j) = 0.25;
    const auto x = e->comp_global_coords_tetra10(centre);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(x(k), 0.25, 1e-15);

    Matrix Mm;
    e->comp_mass_matrix(Mm, true);
    // A rigid translation along one direction must feel the whole mass, so the ten diagonal
    // entries of that direction add up to 3/6.
    for (int c = 0; c < 3; ++c) {
        double s = 0.0;
        for (int a = 0; a < 10; ++a) s += Mm(3 * a + c, 3 * a + c);
        EXPECT_NEAR(s, 3.0 / 6.0, 1e-14);
    }
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j)
            if (i != j) {
                EXPECT_EQ(Mm(i, j), 0.0);
            }
    // The consistent mass carries the same total per direction.
    e->comp_mass_matrix(Mm, false);
    double total = 0.0;
    // The stride of 3 picks the x entries of all node pairs. The shape functions sum to one, so
    // the sum over both indices is the density times the volume, 0.5.
    for (int a = 0; a < 30; a += 3)
        for (int b = 0; b < 30; b += 3) total += Mm(a, b);
    EXPECT_NEAR(total, 0.5, 1e-14);

    // Dead load: corners -V/20, edge nodes V/5 of rho q (here q = 2 along -z).
    ElementLoadGeneralDead load(1, nullptr, {e}, {0.0, 0.0, -1.0}, 2.0);
    load.activate_Yourself(1.0);
    Vector F;
    e->calc_Load_Dead(&load, F);
    const double rq = 3.0 * 2.0, V = 1.0 / 6.0;
    // With rho q = 6 and V = 1/6 a corner receives +0.05 and an edge node -0.2 along z. Together 4
    // * 0.05 - 6 * 0.2 = -1.0, the full weight, although the corners are pushed upwards.
    for (int a = 0; a < 10; ++a) {
        EXPECT_NEAR(F(3 * a), 0.0, 1e-15);
        // The rule's point coordinates have seven digits: 1e-7 relative.
        EXPECT_NEAR(F(3 * a + 2), -rq * (a < 4 ? -V / 20.0 : V / 5.0), 1e-7 * rq * V) << a;
    }
}

TEST(Tetra10, LinearStiffnessStressesAndRefusals) {
    Model2 model;
    MaterialBasis* mat = model.material(kE, kNu, 1.0, kAlpha);
    Tet10* e = model.tetra10(skew_Corners(), mat);
    Matrix K;
    e->calc_Geo_Lin_Stiff(K);
    ASSERT_EQ(K.size1(), 30u);
    // A homogeneous strain field is exact: stresses of the linear strain
    // at every point; the nodal forces of a linear field sum to zero.
    const double g[3][3] = {{1e-3, 2e-4, 0.0}, {0.0, -5e-4, 3e-4}, {1e-4, 0.0, 2e-4}};
    // The field u = g x is linear and so lies within the quadratic shape functions: the strain is
    // the symmetric part of g throughout the element.
    const Vector u = solids_test::nodal_Field(e, [&](const Point& x) {
        return Point{g[0][0] * x[0] + g[0][1] * x[1] + g[0][2] * x[2], g[1][0] * x[0] + g[1][1] * x[1] + g[1][2] * x[2],
                     g[2][0] * x[0] + g[2][1] * x[1] + g[2][2] * x[2]};
    });
    set_Displacements(e->get_Nodes(), u);
    const Vector f = ublas::prod(K, u);
    // The rows of one direction summed over the nodes are the work on a unit translation, which
    // strains nothing. The sum must vanish for whatever displacements are applied.
    for (int c = 0; c < 3; ++c) {
        double s = 0.0;
        for (int a = 0; a < 10; ++a) s += f(3 * a + c);
        EXPECT_NEAR(s, 0.0, 1e-10 * max_Abs(K));
    }
    Matrix S;
    std::vector<int> codes;
    e->comp_Stress(S, codes);
    // The codes label the columns of S and are not in ascending order: column 3 carries code 4 and
    // is the yz shear checked below. S has one row for each of the four points.
    EXPECT_EQ(codes, (std::vector<int>{0, 1, 2, 4, 5, 3, 6, 7, 8, 9}));
    ASSERT_EQ(S.size1(), 4u);
    // Lame constants of the isotropic material. The trace of g is 1e-3 - 5e-4 + 2e-4 = 7e-4, and
    // the yz shear strain g[1][2] + g[2][1] is 3e-4, giving mu * 3e-4 as the stress.
    const double lam = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
    const double tr = g[0][0] + g[1][1] + g[2][2];
    const double sxx = lam * tr + 2 * mu * g[0][0], syz = mu * (g[1][2] + g[2][1]);
    for (int p = 0; p < 4; ++p) {
        EXPECT_NEAR(S(p, 0), sxx, 1e-10);
        EXPECT_NEAR(S(p, 3), syz, 1e-10);
    }

    // A St. Venant-Kirchhoff material in the linear stiffness.
    model.materials.emplace_back(new MatNonLinHyperElastStVenKirIso(3, 1000.0, 0.3, 1.0));
    // This is the second element of the model and brings its own ten nodes, the first of them
    // number 11. Both numbers return in the message expected at the end of the test.
    Tet10* nonlinear = model.tetra10(unit_Corners(), model.materials.back().get());
    OLVEX_EXPECT_FATAL(nonlinear->calc_Geo_Lin_Stiff(K), "The selected material is not suitable for a linear analysis.");
    // Two corners exchanged: det J < 0 at the points ends the run.
    std::vector<Point> mirrored = unit_Corners();
    // The exchange turns the determinant from 1 to -1. The volume query just reports the negative
    // sign, whereas stiffness, mass and volume centre end the run.
    std::swap(mirrored[1], mirrored[2]);
    Tet10* bad = model.tetra10(mirrored, mat);
    EXPECT_NEAR(bad->comp_Volume_Ref(), -1.0 / 6.0, 1e-15);
    OLVEX_EXPECT_FATAL(bad->calc_Geo_Lin_Stiff(K),
                       "Error in ElementSolidTetra1::calc_Geo_Lin_Stiff:\n.*Element 3: Jacobian determinant -1 at "
                       "the point .* is not positive.\n.*mirrored. Exit!");
    OLVEX_EXPECT_FATAL(bad->comp_mass_matrix(K, false), "ElementSolidTetra1::comp_mass_matrix:");
    ElementBasis::Vector3 centre;
    double volume = 0.0;
    OLVEX_EXPECT_FATAL(bad->compute_center_of_gravity_volume(centre, volume),
                       "ElementSolidTetra1::compute_center_of_gravity_volume:\n.*Element 3: Jacobian determinant");
    // A node without displacement results in the nonlinear stiffness.
    Vector F;
    // Displacements were set for the nodes of the first element alone, so this one fails at its
    // first node, before any material law could matter.
    OLVEX_EXPECT_FATAL(nonlinear->calc_Geo_Nln_Stiff(K, F),
                       "ElementBasis::get_Own_Dof_Results: requested result not available\n.*at element 2, "
                       "requesting result 1 from Node 11\n.*Exit!");
}

TEST(Tetra10, EdgeNodesBecomeSlavesOfTheirCorners) {
    Model2 model;
    Tet10* e = model.tetra10(unit_Corners(), model.material());
    e->set_master_nodes();
    const auto& n = e->get_Nodes();
    // Row m holds the two corners between which edge node 4 + m lies; for example node 6 lies
    // between corners 0 and 2. The expected master list keeps this order.
    const int masters[6][2] = {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}};
    for (int m = 0; m < 6; ++m) {
        EXPECT_EQ(n[4 + m]->get_Coupling_Role(), 1);
        EXPECT_EQ(n[4 + m]->get_Coupled_Nodes(), (std::vector<Node*>{n[masters[m][0]], n[masters[m][1]]}));
    }
    for (int c = 0; c < 4; ++c) EXPECT_EQ(n[c]->get_Coupling_Role(), 0);
    // A ten-node element whose corner is the edge node of another.
    Model2 other;
    Tet10* first = other.tetra10(unit_Corners(), other.material());
    // The copied list puts the first element's edge node 4 at corner 0, so the second element
    // would need that node as a master.
    std::vector<Node*> list = first->get_Nodes();
    list[0] = first->get_Nodes()[4];
    list[1] = other.node({1.5, 0, 0});
    auto* second = new Tet10(9, nullptr, list, first->get_Material(), first->get_Property());
    // The model takes over the element created with new, as it does for those from its own
    // helpers.
    other.elements.emplace_back(second);
    // The first element has to go first: it makes node 4 a slave, and the second one's demand for
    // the same node as a master then ends the run.
    first->set_master_nodes();
    OLVEX_EXPECT_FATAL(second->set_master_nodes(), "Node::add_slave_node\n.*Node was previously declared to be a slave.");
}

TEST(Tetra10, NonlinearStiffnessAndTemperatureLoad) {
    Model2 model;
    MaterialBasis* mat = model.material(kE, kNu, 1.0, kAlpha);
    {
        // The braces limit the trace to its own element, so a failure further down is not reported
        // under this name.
        SCOPED_TRACE("unit");
        Tet10* e = model.tetra10(unit_Corners(), mat);
        check_Homogeneous(e, 1.0 / 6.0);
    }
    {
        SCOPED_TRACE("skew tangent");
        check_Tangent(model.tetra10(skew_Corners(), mat), 7);
    }
    solids_test::FactorLoad load(1.0);
    SCOPED_TRACE("temperature");
    check_Uniform(model.tetra10(skew_Corners(), mat), load);
}

TEST(Penta, DegenerateHexahedronOfTwoRepeatedNodes) {
    Model2 model;
    MaterialBasis* mat = model.material(kE, kNu, 2.0, kAlpha);
    ElementSolidPenta1<1>* e = model.penta<1>(prism_1(), mat);
    EXPECT_EQ(e->get_Element_Type(), 2);
    EXPECT_EQ(e->get_Discretization_Type(), 14);
    const auto& n = e->get_Nodes();
    ASSERT_EQ(n.size(), 8u);
    EXPECT_EQ(n[2], n[3]);
    EXPECT_EQ(n[6], n[7]);
    // The element enters itself in a node's neighbour list once per position, so the repeated
    // nodes hold it twice and node 0 once. Code that walks these lists has to expect duplicates.
    EXPECT_EQ(n[2]->get_Neighbour_Elem_List().size(), 2u);
    EXPECT_EQ(n[6]->get_Neighbour_Elem_List().size(), 2u);
    EXPECT_EQ(n[0]->get_Neighbour_Elem_List().size(), 1u);
    EXPECT_NEAR(e->comp_Volume_Ref(), 0.5, 1e-14);
    EXPECT_NEAR(e->comp_Mass(), 1.0, 1e-14);
    Matrix K;
    e->calc_Geo_Lin_Stiff(K);
    // The matrix keeps three rows for each of the eight positions, 24 in all, although six nodes
    // have 18 degrees of freedom.
    EXPECT_EQ(K.size1(), 24u);
    EXPECT_EQ(K.size2(), 24u);
}

TEST(Penta, NonlinearStiffnessAndTemperatureLoadOfEveryVariant) {
    Model2 model;
    MaterialBasis* mat = model.material(kE, kNu, 1.0, kAlpha);
    solids_test::FactorLoad load(1.0);
    ElementBasis* variants[] = {model.penta<1>(prism_1(), mat),      model.penta<1>(prism_2(), mat),
                                model.penta<9>(prism_1(), mat, 9),   model.penta<15>(prism_2(), mat, 15),
                                model.penta<24>(prism_1(), mat, 24), model.penta<30>(prism_2(), mat, 30)};
    // Both prisms have volume 0.5 whatever the variant. The element ID in the trace tells which
    // entry of the list failed.
    for (ElementBasis* e : variants) {
        SCOPED_TRACE(e->get_ID());
        check_Homogeneous(e, 0.5);
        check_Uniform(e, load);
    }
}

TEST(Penta, TangentIsTheDerivativeOfTheInternalForcesAtTheSixNodes) {
    // The repeated positions hold the same node: a node's derivative is the
    // sum of the columns of its positions.
    Model2 model;
    ElementSolidPenta1<1>* e = model.penta<1>(
        {{0.1, 0, 0}, {1.2, 0.1, -0.05}, {0.9, 1.1, 0.1}, {0, 0.05, 1.1}, {1.1, 0, 0.95}, {1, 1.2, 1.05}},
        model.material(kE, kNu));
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> dist(-0.05, 0.05);
    const auto& nodes = e->get_Nodes();
    // The loop runs over positions, so the nodes at 2 and 6 are given displacements twice. The
    // result does not depend on which draw stays, because the difference below starts from the
    // value read back from the node.
    for (Node* n : nodes) {
        Vector d(3);
        for (int k = 0; k < 3; ++k) d(k) = dist(gen);
        n->set_Result2Dofs(1, {DISP_X, DISP_Y, DISP_Z}, d);
    }
    Matrix K, Kp;
    Vector f, fp, fm;
    e->calc_Geo_Nln_Stiff(K, f);
    ASSERT_EQ(K.size1(), 24u);
    // The largest entry of the tangent sets the scale for both the symmetry check and the
    // difference quotients.
    const double scale = max_Abs(K);
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 24; ++j) EXPECT_NEAR(K(i, j), K(j, i), 1e-12 * scale);
    const double h = 1e-6;
    for (int a = 0; a < 8; ++a) {
        if (a == 3 || a == 7) continue;  // the repeated positions
        for (int c = 0; c < 3; ++c) {
            const std::vector<int> type = {c == 0 ? DISP_X : c == 1 ? DISP_Y : DISP_Z};
            // The starting value is kept to be put back after both shifted evaluations. Without
            // that, the next derivative would be taken around a different state than the one K
            // belongs to.
            const double u0 = nodes[a]->get_Dof(type[0])->get_Results().at(1);
            nodes[a]->set_Result2Dofs(1, type, Vector(1, u0 + h));
            e->calc_Geo_Nln_Stiff(Kp, fp);
            nodes[a]->set_Result2Dofs(1, type, Vector(1, u0 - h));
            e->calc_Geo_Nln_Stiff(Kp, fm);
            nodes[a]->set_Result2Dofs(1, type, Vector(1, u0));
            for (int i = 0; i < 24; ++i) {
                // Moving the node at position 2 also moves position 3. For a = 2 and c = 0 the
                // measured change therefore equals columns 6 and 9 of K together; positions 6 and
                // 7 pair up in the same way.
                double column = K(i, 3 * a + c);
                if (a == 2 || a == 6) column += K(i, 3 * (a + 1) + c);
                EXPECT_NEAR((fp(i) - fm(i)) / (2 * h), column, 1e-6 * scale) << a << " " << c << " " << i;
            }
        }
    }
}
