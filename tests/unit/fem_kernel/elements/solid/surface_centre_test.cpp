// Faces, free surface faces and node normals of the solids; volume centres
// and rigid-body rotation vectors.

#include "unit/fem_kernel/elements/solid/SecondFixtures.h"

#include "support/LogCapture.h"
#include "unit/fem_kernel/elements/membrane/MembraneFixtures.h"

#include <boost/numeric/ublas/matrix_proxy.hpp>

#include <gtest/gtest.h>

using namespace second_test;

namespace {

// Builds a four-node tetrahedron, swapping two corners when it is left-handed.
Tet4* right_Handed(Model2& model, std::vector<Node*> corners, MaterialBasis* mat, PropertySolidTetra1* prop) {
    // The element has to exist before its orientation can be read from the sign of its volume.
    // Corners 0, e_y, e_x, e_z give -1/6; after the exchange of positions 1 and 2 below the same
    // four nodes give +1/6.
    Tet4* e = model.tetra(corners, mat, prop);
    if (e->comp_Volume_Ref() > 0.0) return e;
    // The rejected element must be gone before its replacement is built. Left in place it would be
    // a second neighbour on the same faces, and these faces would no longer count as free.
    model.elements.pop_back();  // leaves the nodes' neighbour lists
    // The list came in by value, so the exchange does not reach the caller's corners.
    std::swap(corners[1], corners[2]);
    return model.tetra(corners, mat, prop);
}

// The tolerance is absolute and applied to each component by itself. A tolerance of 0.0 turns the
// check into exact equality, which is how the tests below ask for a true zero vector.
void expect_Vector(const ElementBasis::Vector3& v, double x, double y, double z, double tol = 1e-14) {
    EXPECT_NEAR(v(0), x, tol);
    EXPECT_NEAR(v(1), y, tol);
    EXPECT_NEAR(v(2), z, tol);
}

}  // namespace

// Corner 0 of the lone element lies on the planes x = 0, y = 0 and z = 0. Their outward normals
// -e_x, -e_y and -e_z add up to (-1, -1, -1), which has length sqrt(3), hence three components of
// -1/sqrt(3).
TEST(SolidSurface, TetrahedronNormalsFromItsFreeFaces) {
    Model2 model;
    MaterialBasis* mat = model.material();
    Tet4* a = model.tetra(reference_Corners(), mat);
    bool valid = false;
    const double r3 = 1.0 / std::sqrt(3.0);
    expect_Vector(a->get_Node_Normal(a->get_Nodes()[0], valid), -r3, -r3, -r3);
    EXPECT_TRUE(valid);
    EXPECT_NEAR(a->comp_Dimension_Disc_Element(a->get_Nodes()[0]), 1.0 / 6.0, 1e-15);

    // A second tetrahedron on face 0 (nodes 1, 2, 3) of the first.
    const auto& n = a->get_Nodes();
    // These corners are already right-handed: the edges from n[1] have the triple product 2, so
    // the volume is 1/3 and the helper returns its first element.
    Tet4* b = right_Handed(model, {n[1], n[2], n[3], model.node({1, 1, 1})}, mat, a->get_Property());
    std::vector<int> free_faces;
    EXPECT_TRUE(a->find_neighbour_surface_faces(n[1], free_faces));
    // Face i lies opposite corner i, so node 1 is on faces 0, 2 and 3. Face 0 is now covered by b,
    // which leaves y = 0 and z = 0 and the normal (0, -1, -1) / sqrt(2). The free faces of b at
    // this node would add an x component, so the expected value shows that a counts its own faces
    // alone.
    EXPECT_EQ(free_faces, (std::vector<int>{2, 3}));
    const double r2 = 1.0 / std::sqrt(2.0);
    expect_Vector(a->get_Node_Normal(n[1], valid), 0.0, -r2, -r2);
    EXPECT_TRUE(valid);
    // In b the shared face is not free either.
    b->find_neighbour_surface_faces(n[1], free_faces);
    EXPECT_EQ(free_faces.size(), 2u);
    std::vector<int> numbers;
    std::vector<std::vector<int>> keys;
    // Unlike the free-face query, this one still reports the covered face. Entries of numbers and
    // keys belong together by index, and a key holds the node IDs of its face in ascending order.
    b->get_Faces_for_Node(n[1], numbers, keys);
    std::vector<int> shared = {n[1]->get_ID(), n[2]->get_ID(), n[3]->get_ID()};
    // Keys are compared as whole vectors, so the expected one needs the same ascending order.
    std::sort(shared.begin(), shared.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), shared), keys.end());
    for (size_t i = 0; i < numbers.size(); ++i)
        if (std::find(free_faces.begin(), free_faces.end(), numbers[i]) != free_faces.end()) {
            EXPECT_NE(keys[i], shared);
        }
}

TEST(SolidSurface, InteriorNodeOfATetrahedronMeshHasNoNormal) {
    Model2 model;
    MaterialBasis* mat = model.material();
    PropertySolidTetra1* prop = model.tetra_Property();
    Node* centre = model.node({0, 0, 0});
    Node* axis[3][2];
    for (int k = 0; k < 3; ++k)
        for (int s = 0; s < 2; ++s) {
            Point p = {0, 0, 0};
            // First index of axis is the coordinate direction, second the side: axis[1][0] is the
            // tip at y = -1.
            p[static_cast<size_t>(k)] = s ? 1.0 : -1.0;
            axis[k][s] = model.node(p);
        }
    std::vector<Tet4*> octants;
    // The bits of i choose the sides: bit 0 for x, bit 1 for y, bit 2 for z. For i = 5 the tips
    // are x = +1, y = -1, z = +1. An odd number of negative sides mirrors the corner order, so
    // four of the eight octants go through the exchange in right_Handed.
    for (int i = 0; i < 8; ++i)
        octants.push_back(right_Handed(model, {centre, axis[0][i & 1], axis[1][(i >> 1) & 1], axis[2][(i >> 2) & 1]},
                                       mat, prop));
    for (Tet4* e : octants) {
        // Starting from true makes the call prove that it clears the flag. The three faces of an
        // octant that meet at the centre are each shared with the octant differing in one bit, and
        // its fourth face does not touch the centre.
        bool valid = true;
        expect_Vector(e->get_Node_Normal(centre, valid), 0, 0, 0, 0.0);
        EXPECT_FALSE(valid);
        EXPECT_EQ(e->comp_Dimension_Disc_Element(centre), 0.0);
    }
    // The tips are on the surface.
    bool valid = false;
    // At the tip (1, 0, 0) octant 7 has one free face, the outer one on x + y + z = 1, so its
    // normal has a positive x component.
    const auto normal = octants[7]->get_Node_Normal(axis[0][1], valid);
    EXPECT_TRUE(valid);
    EXPECT_GT(normal(0), 0.0);
}

TEST(SolidSurface, HexahedronAndPentahedronNormals) {
    Model2 model;
    MaterialBasis* mat = model.material();
    auto* hexa = model.hexa<8, 9>([](const Point& xi) { return solids_test::cube_Map(xi, 1.0); }, mat);
    bool valid = false;
    // The hexahedron's corner normal is expected with length sqrt(3), as the plain sum of three
    // unit face normals, whereas the tetrahedron's is scaled to length one.
    expect_Vector(hexa->get_Node_Normal(hexa->get_Nodes()[0], valid), -1, -1, -1);
    EXPECT_TRUE(valid);
    expect_Vector(hexa->get_Node_Normal(hexa->get_Nodes()[6], valid), 1, 1, 1);

    auto* quadratic = model.hexa<20, 1>(solids_test::distorted_Map, mat);
    olvex_test::LogCapture log;
    // Set to true again so that the refusal has to clear it. The twenty-node element answers with
    // a warning and a zero vector and lets the run go on.
    valid = true;
    expect_Vector(quadratic->get_Node_Normal(quadratic->get_Nodes()[0], valid), 0, 0, 0, 0.0);
    EXPECT_FALSE(valid);
    EXPECT_EQ(log.messages("warning"),
              (std::vector<std::string>{"Function 'ElementSolidHexa1::get_Node_Normal' is only defined for",
                                        "eight-noded elements. --> exit"}));

    // Every corner of a prism, the repeated ones included, has a finite normal.
    ElementSolidPenta1<1>* penta = model.penta<1>(prism_1(), mat);
    // The flag arrives as false from the twenty-node call, so corner 0 has to set it. Positions 3
    // and 7 repeat the nodes of 2 and 6, where an edge of zero length could otherwise lead to a
    // division by zero.
    for (int k = 0; k < 8; ++k) {
        const auto normal = penta->get_Node_Normal(penta->get_Nodes()[k], valid);
        EXPECT_TRUE(valid);
        for (int c = 0; c < 3; ++c) EXPECT_TRUE(std::isfinite(normal(c)));
        EXPECT_GT(ublas::norm_2(normal), 0.5);
    }
    // Corner C (1, 1, 0) at position 2: of its edges to F, B and itself only
    // F - C and B - C span a face (x = 1); the collapsed edge adds nothing.
    expect_Vector(penta->get_Node_Normal(penta->get_Nodes()[2], valid), 1, 0, 0);
}

TEST(SolidSurface, TenNodeFaceLoopsAndSurfaceCentre) {
    Model2 model;
    Tet10* e = model.tetra10(reference_Corners(), model.material());
    std::vector<Node*> loop, other;
    // A face is named by a corner and the middle node of the edge opposite it, in either order.
    // Node 5 sits between corners 1 and 2, so with corner 0 it picks the face 0, 1, 2.
    e->get_nodes_of_element_surface(loop, 5, 0);
    e->get_nodes_of_element_surface(other, 0, 5);
    EXPECT_EQ(loop, other);
    const auto& n = e->get_Nodes();
    // Corners and edge nodes alternate around the loop: 6 lies between 2 and 0, 4 between 0 and 1,
    // 5 between 1 and 2.
    EXPECT_EQ(loop, (std::vector<Node*>{n[2], n[6], n[0], n[4], n[1], n[5]}));
    // Node 4 is the middle of edge 0 - 1, which belongs to two faces, so the pair 0, 4 does not
    // single one out.
    OLVEX_EXPECT_FATAL(e->get_nodes_of_element_surface(loop, 0, 4),
                       "ElementSolidTetra1::get_nodes_of_element_surface:\n.*Nodes do not define a surface "
                       "diagonal. loc. IDs 0 , 4");

    ElementBasis::Vector3 centre;
    double area = 0.0, perimeter = 0.0;
    EXPECT_TRUE(e->compute_center_of_gravity_surface(n[0], {n[5]}, centre, area, perimeter));
    expect_Vector(centre, 1.0 / 3.0, 1.0 / 3.0, 0.0);
    EXPECT_NEAR(area, 0.5, 1e-14);
    EXPECT_NEAR(perimeter, 2.0 + std::sqrt(2.0), 1e-14);
    // The node paired with itself names no face; the area of 0.5 left by the previous call must be
    // overwritten with zero.
    EXPECT_FALSE(e->compute_center_of_gravity_surface(n[0], {n[0]}, centre, area, perimeter));
    EXPECT_EQ(area, 0.0);

    // The ten-node normal at a corner of the lone element.
    bool valid = false;
    const double r3 = 1.0 / std::sqrt(3.0);
    expect_Vector(e->get_Node_Normal(n[0], valid), -r3, -r3, -r3);
    EXPECT_TRUE(valid);
    // An edge node lies on two faces: 4 (0-1) on faces 2 (y = 0) and 3 (z = 0).
    const double r2 = 1.0 / std::sqrt(2.0);
    expect_Vector(e->get_Node_Normal(n[4], valid), 0.0, -r2, -r2);
}

TEST(SolidCentre, VolumeCentresOfTheSolids) {
    Model2 model;
    MaterialBasis* mat = model.material();
    auto* cube = model.hexa<8, 1>([](const Point& xi) { return solids_test::cube_Map(xi, 1.0); }, mat);
    ElementBasis::Vector3 c;
    double V = 0.0;
    cube->compute_center_of_gravity_volume(c, V);
    EXPECT_NEAR(V, 1.0, 1e-14);
    expect_Vector(c, 0.5, 0.5, 0.5);
    // Every node is moved by one along x through its vector 0. The centre follows from 0.5 to 1.5,
    // so it belongs to the displaced position, while a translation leaves the volume at 1.
    for (Node* n : cube->get_Nodes()) {
        Vector u(3, 0.0);
        u(0) = 1.0;
        n->set_Node_Vector(0, u);
    }
    cube->compute_center_of_gravity_volume(c, V);
    expect_Vector(c, 1.5, 0.5, 0.5);
    EXPECT_NEAR(V, 1.0, 1e-14);

    ElementSolidPenta1<1>* wedge = model.penta<1>(prism_1(), mat);
    wedge->compute_center_of_gravity_volume(c, V);
    EXPECT_NEAR(V, 0.5, 1e-14);
    // The triangle (0, 0), (1, 0), (1, 1) has its centroid at (2/3, 1/3), and the prism's height
    // of 1 puts the centre at z = 0.5.
    expect_Vector(c, 2.0 / 3.0, 1.0 / 3.0, 0.5);

    Tet10* t = model.tetra10(skew_Corners(), mat);
    t->compute_center_of_gravity_volume(c, V);
    EXPECT_NEAR(V, t->comp_Volume_Ref(), 1e-15);
    Point mean = {0, 0, 0};
    for (const Point& p : skew_Corners())
        for (int k = 0; k < 3; ++k) mean[static_cast<size_t>(k)] += 0.25 * p[static_cast<size_t>(k)];
    expect_Vector(c, mean[0], mean[1], mean[2], 1e-7);  // the rule's seven digits

    auto* quadratic = model.hexa<20, 1>(solids_test::distorted_Map, mat);
    OLVEX_EXPECT_FATAL(quadratic->compute_center_of_gravity_volume(c, V),
                       "ElementSolidHexa1::compute_center_of_gravity_volume: \n.*Function not availible for "
                       "quadratic elements.");
    OLVEX_EXPECT_FATAL(quadratic->comp_rigid_body_rotvecs_lin(1.0, 1), "Function not availible for quadratic");
}

namespace {

// A small rigid rotation strains nothing, so the linear stiffness must map it to zero. The bound
// is relative to the Frobenius norm of K times the length of r, which keeps it independent of the
// modulus and the element size. With the second argument 1 the three columns must come back
// orthonormal.
template <class Element>
void check_Rotations(Element* e) {
    Matrix K;
    e->calc_Geo_Lin_Stiff(K);
    const Matrix R = e->comp_rigid_body_rotvecs_lin(1.0, 0);
    ASSERT_EQ(R.size1(), K.size1());
    ASSERT_EQ(R.size2(), 3u);
    double knorm = 0.0;
    for (size_t i = 0; i < K.size1(); ++i)
        for (size_t j = 0; j < K.size2(); ++j) knorm += K(i, j) * K(i, j);
    knorm = std::sqrt(knorm);
    for (int i = 0; i < 3; ++i) {
        const Vector r = ublas::column(R, i);
        EXPECT_LE(ublas::norm_2(ublas::prod(K, r)), 1e-10 * knorm * ublas::norm_2(r));
    }
    const Matrix Q = e->comp_rigid_body_rotvecs_lin(1.0, 1);
    const Matrix QtQ = ublas::prod(ublas::trans(Q), Q);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(QtQ(i, j), i == j ? 1.0 : 0.0, 1e-12);
}

}  // namespace

TEST(SolidCentre, RigidBodyRotationVectors) {
    Model2 model;
    MaterialBasis* mat = model.material();
    auto* cube = model.hexa<8, 1>([](const Point& xi) { return solids_test::cube_Map(xi, 1.0); }, mat);
    const Matrix R = cube->comp_rigid_body_rotvecs_lin(1.0, 0);
    // Rows are rotation axes, columns the components at node 0, whose offset from the cube's
    // centre is r = (-0.5, -0.5, -0.5). About x, e_x cross r = (0, -r_z, r_y) = (0, 0.5, -0.5),
    // the first row.
    const double expected[3][3] = {{0, 0.5, -0.5}, {-0.5, 0, 0.5}, {0.5, -0.5, 0}};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(R(k, i), expected[i][k], 1e-14);
    check_Rotations(cube);
    check_Rotations(model.hexa<8, 9>(solids_test::distorted_Map, mat));
    check_Rotations(model.hexa<8, 15>(solids_test::distorted_Map, mat));
    check_Rotations(model.hexa<8, 24>(solids_test::distorted_Map, mat));
    check_Rotations(model.hexa<8, 30>(solids_test::distorted_Map, mat));
    check_Rotations(model.penta<1>(prism_2(), mat));
    check_Rotations(model.penta<9>(prism_1(), mat, 9));
}

TEST(SolidSurface, TriangleMembraneOnAFaceSharesIt) {
    Model2 model;
    Tet4* e = model.tetra(reference_Corners(), model.material());
    const auto& n = e->get_Nodes();
    membrane_test::Model skin;  // destroyed first: its element before the nodes
    // The membrane covers face 0, so it takes that face from the free ones just as the second
    // tetrahedron did in the first test, with the same normal at node 1.
    skin.element(1, {n[1], n[2], n[3]});
    std::vector<int> free_faces;
    EXPECT_TRUE(e->find_neighbour_surface_faces(n[1], free_faces));
    EXPECT_EQ(free_faces, (std::vector<int>{2, 3}));
    bool valid = false;
    const double r2 = 1.0 / std::sqrt(2.0);
    expect_Vector(e->get_Node_Normal(n[1], valid), 0.0, -r2, -r2);
    EXPECT_TRUE(valid);
}
