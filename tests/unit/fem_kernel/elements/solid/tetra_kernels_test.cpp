// The 4-node tetrahedron's local geometry, kinematics, mass and loads, and
// the face queries of hexahedra and tetrahedra.

#include "unit/fem_kernel/elements/solid/TetraFixtures.h"

#include "fem_kernel/bound_con/ElementLoadGeneralDead.h"
#include "fem_kernel/bound_con/ElementLoadGeneralTemperature.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tetra_test;
namespace ublas = boost::numeric::ublas;

namespace {

// Largest magnitude in the matrix. Applied to a difference it bounds the deviation of every entry,
// and a result of exactly 0.0 means that the two matrices agree in each of them.
double max_Abs(const Matrix& A) {
    double m = 0.0;
    for (size_t i = 0; i < A.size1(); ++i)
        for (size_t j = 0; j < A.size2(); ++j) m = std::max(m, std::fabs(A(i, j)));
    return m;
}

}  // namespace

TEST(TetraKernels, VolumeAndTheMirroredElement) {
    Model model;
    Tet4* e = model.tetra(reference_Corners());
    EXPECT_DOUBLE_EQ(e->comp_Volume_Ref(), 1.0 / 6.0);
    EXPECT_EQ(e->get_Element_Type(), 1);
    EXPECT_EQ(e->get_Discretization_Type(), 16);
    EXPECT_EQ(e->get_Nmb_Element_Dofs(), 12);
    // With no material given, the fixture's default density applies; the mass is this density
    // times 1/6.
    EXPECT_DOUBLE_EQ(e->comp_Mass(), 7.85e-9 / 6.0);

    // 0, e_y, e_x, e_z: the signed volume is negative, and every integral
    // that would come out negated ends the run naming the element.
    Tet4* mirrored = model.tetra({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}});
    EXPECT_DOUBLE_EQ(mirrored->comp_Volume_Ref(), -1.0 / 6.0);
    // The number is -1/6 printed with six significant digits, and 2 is the mirrored element's ID,
    // being the second one built in this model.
    const std::string message = "Element 2: signed volume -0.166667 is not positive";
    Matrix K, M;
    Vector f;
    // Each message must carry the name of the function that was called, then the same text about
    // the volume. The volume query above has no such check and returns the negative value.
    OLVEX_EXPECT_FATAL(mirrored->calc_Geo_Lin_Stiff(K), "calc_Geo_Lin_Stiff:.*" + message);
    OLVEX_EXPECT_FATAL(mirrored->comp_mass_matrix(M, false), "comp_mass_matrix:.*" + message);
    std::vector<int> codes;
    OLVEX_EXPECT_FATAL(mirrored->comp_Stress(K, codes), "comp_Stress:.*" + message);
    ElementLoadGeneralDead dead(1, nullptr, {}, {0.0, 0.0, -1.0}, 1.0);
    OLVEX_EXPECT_FATAL(mirrored->calc_Load_Dead(&dead, f), "calc_Load_Dead:.*" + message);
}

// Hexahedra and tetrahedra take the direction and value of a dead load the
// same way; any other load ends the run under the element's own heading.
// (The temperature load is made inside the dying child: it counts itself.)
TEST(TetraKernels, SolidsRefuseALoadThatIsNoDeadLoadNamingTheElement) {
    Model model;
    // The order of creation matters: the tetrahedron becomes element 1 and the hexahedron element
    // 2, the numbers that the two messages must name.
    Tet4* tetra = model.tetra(reference_Corners());
    auto* hexa = model.hexa<8, 1>([](const Point& xi) { return solids_test::cube_Map(xi, 1.0); });
    Vector f;
    OLVEX_EXPECT_FATAL(
        {
            ElementLoadGeneralTemperature temperature(1, {}, nullptr);
            tetra->calc_Load_Dead(&temperature, f);
        },
        "Error in ElementSolidTetra1::calc_Load_Dead:\n.*Element 1: the load is no dead load. Exit!");
    OLVEX_EXPECT_FATAL(
        {
            ElementLoadGeneralTemperature temperature(1, {}, nullptr);
            hexa->calc_Load_Dead(&temperature, f);
        },
        "Error in ElementSolidHexa1::calc_Load_Dead:\n.*Element 2: the load is no dead load. Exit!");
}

TEST(TetraKernels, VolumeCoordinatesOfTheNodes) {
    // Node 9 is the middle of the edge between corners 2 and 3, so it has one half in the last two
    // coordinates. A corner such as node 2 has a one in its own place. Numbers 0 to 9 are valid,
    // and 10 already ends the run.
    const Tet4::Vec4 L9 = Tet4::get_local_coordiantes_by_local_id(9);
    EXPECT_EQ(std::vector<double>(L9.begin(), L9.end()), (std::vector<double>{0, 0, 0.5, 0.5}));
    const Tet4::Vec4 L2 = Tet4::get_local_coordiantes_by_local_id(2);
    EXPECT_EQ(std::vector<double>(L2.begin(), L2.end()), (std::vector<double>{0, 0, 1, 0}));
    OLVEX_EXPECT_FATAL(Tet4::get_local_coordiantes_by_local_id(10),
                       "ElementSolidTetra1::get_local_coordiantes_by_local_id\n.*Local node ID is not valid.");
}

TEST(TetraKernels, FaceShapeFunctionsNeedExactTriangleCoordinates) {
    Matrix dN;
    ublas::bounded_vector<double, 3> L;
    L(0) = 1.0, L(1) = 0.0, L(2) = 0.0;
    Tet4::derive_face_shape_fct(dN, L, 3);
    // The rows are the derivatives along the second and third coordinate, with the first one
    // eliminated as 1 - L1 - L2, and the columns are the corners. That is why corner 0 has -1
    // where the corner belonging to the row has +1.
    EXPECT_EQ(dN(0, 0), -1.0);
    EXPECT_EQ(dN(0, 1), 1.0);
    EXPECT_EQ(dN(1, 2), 1.0);
    // Halves and quarters are exact in binary, so 1 - 0.25 - 0.25 equals 0.5 to the last bit and
    // the triple passes the exact comparison.
    L(0) = 0.5, L(1) = 0.25, L(2) = 0.25;
    Tet4::derive_face_shape_fct(dN, L, 3);
    // 1 - 0.3 - 0.5 is not exactly 0.2 in double precision.
    L(0) = 0.2, L(1) = 0.3, L(2) = 0.5;
    // The last argument does not enter the derivatives checked here; the message repeats it as the
    // local ID, here 7.
    OLVEX_EXPECT_FATAL(Tet4::derive_face_shape_fct(dN, L, 7),
                       "ElementSolidTetra1::derive_face_shape_fct\n.*Dismatch in triangular corrdinates\n.*Local ID: 7");
    std::vector<int> ids;
    // Face 1 is the one without corner 1, listed as 0, 3, 2. Faces are numbered 0 to 3, and a
    // number beyond that gives three zeros without ending the run, so a caller has to keep to the
    // range itself.
    Tet4::get_face_node_ids_tetra4(ids, 1);
    EXPECT_EQ(ids, (std::vector<int>{0, 3, 2}));
    Tet4::get_face_node_ids_tetra4(ids, 4);
    EXPECT_EQ(ids, (std::vector<int>{0, 0, 0}));
}

TEST(TetraKernels, TenNodeShapeFunctionsAreNodalAndSumToOne) {
    ublas::bounded_vector<double, 10> Nv;
    // Node coordinates consist of 0, 0.5 and 1, for which the functions come out without rounding.
    // This is what allows exact comparison with one at the own node and zero at the other nine.
    for (int a = 0; a < 10; ++a) {
        Tet4::comp_shape_fct_tetra10(Nv, Tet4::get_local_coordiantes_by_local_id(a));
        for (int b = 0; b < 10; ++b) EXPECT_EQ(Nv(b), a == b ? 1.0 : 0.0) << a << "," << b;
    }
    Tet4::Vec4 L;
    L(0) = 0.1, L(1) = 0.2, L(2) = 0.3, L(3) = 0.4;
    Tet4::comp_shape_fct_tetra10(Nv, L);
    double sum = 0.0;
    for (int b = 0; b < 10; ++b) sum += Nv(b);
    EXPECT_NEAR(sum, 1.0, 1e-15);
    // Derivatives along L against central differences of the functions.
    Tet4::DerivK<10> dN;
    Tet4::derive_shape_fct_tetra10(dN, L);
    for (int j = 0; j < 4; ++j) {
        // A single coordinate is shifted, so the four no longer sum to one. The derivatives along
        // L treat them as independent, and the shape functions must accept such a point.
        Tet4::Vec4 Lp = L, Lm = L;
        Lp(j) += 1e-6;
        Lm(j) -= 1e-6;
        ublas::bounded_vector<double, 10> Np, Nm;
        Tet4::comp_shape_fct_tetra10(Np, Lp);
        Tet4::comp_shape_fct_tetra10(Nm, Lm);
        // The functions are quadratic, so a central difference has no truncation error. The
        // tolerance merely absorbs rounding, which the division by 2e-6 enlarges.
        for (int b = 0; b < 10; ++b) EXPECT_NEAR(dN(b, j), (Np(b) - Nm(b)) / 2e-6, 1e-8) << b << "," << j;
    }
}

TEST(TetraKernels, StrainOperatorFromTheCoordinateMatrixEqualsTheClosedForm) {
    Model model;
    Tet4* e = model.tetra(skew_Corners());
    // With four nodes the shape functions are the volume coordinates themselves, so their
    // derivatives along L form the identity matrix.
    const Tet4::DerivK<4> identity = ublas::identity_matrix<double>(4);
    Tet4::Mat4 J;
    // First route: the coordinate matrix is assembled from the derivatives and the nodes, then
    // inverted to obtain the derivatives of L in space. The closed form below needs neither step,
    // so the two share little that could hide a common error.
    e->comp_jacobian_tetra<4>(J, identity);
    Tet4::Mat43 dL;
    Tet4::invert_jacobian_tetra(dL, J);
    // With displacements, the nonlinear operators, G and F agree too.
    Vector u(12);
    // The sine gives a different, repeatable displacement for each degree of freedom, so that
    // exchanged components or nodes cannot cancel out. They must be set before the loop, since the
    // nonlinear operators depend on them.
    for (int i = 0; i < 12; ++i) u(i) = 0.01 * std::sin(1.0 + 2.3 * i);
    set_Displacements(e->get_Nodes(), u);
    for (bool nonlinear : {false, true}) {
        Tet4::BMatK<4> B1, B2;
        Tet4::GMatK<4> G1, G2;
        Tet4::Mat3 F1, F2;
        e->comp_B_operator_tetra4(dL, identity, nonlinear, B1, &G1, &F1);
        double V = 0.0;
        e->comp_kinematics_tetra4(V, nonlinear, B2, &G2, &F2);
        EXPECT_NEAR(V, e->comp_Volume_Ref(), 1e-15);
        EXPECT_LT(max_Abs(B1 - B2), 1e-12) << nonlinear;
        EXPECT_LT(max_Abs(G1 - G2), 1e-12) << nonlinear;
        EXPECT_LT(max_Abs(F1 - F2), 1e-12) << nonlinear;
    }
    // Reference tetrahedron: dN0/dx = (-1, -1, -1), dN_{k+1}/dx_k = 1.
    Tet4* ref = model.tetra(reference_Corners());
    Tet4::BMatK<4> B;
    double V = 0.0;
    ref->comp_kinematics_tetra4(V, false, B);
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(B(k, k), -1.0);
        // Column 3 * j + k belongs to node j in direction k. For k = 0 the row has -1 in column 0,
        // 1 in column 3 and 0 in columns 6 and 9.
        for (int j = 1; j < 4; ++j) EXPECT_DOUBLE_EQ(B(k, 3 * j + k), j == k + 1 ? 1.0 : 0.0);
    }
}

TEST(TetraKernels, InversionTakesTheUpperOfTwoEqualPivots) {
    // Column 0 has |3| in rows 0 and 2. With row 0 as pivot every step is
    // exact in double precision and gives the exact inverse; row 2 as pivot
    // would leave rounding in it.
    const double a[4][4] = {{3, -6, 4, -2}, {-1, 0, 5, -1}, {-3, 6, 4, -8}, {-2, 0, 5, 4}};
    const double exact[4][4] = {{-12.5, 41.0, -12.5, -21.0},
                                {-7.583333333333333, 24.5, -7.416666666666667, -12.5},
                                {-3.0, 10.0, -3.0, -5.0},
                                {-2.5, 8.0, -2.5, -4.0}};
    Tet4::Mat4 A;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) A(i, j) = a[i][j];
    // The choice of pivot decides the last bits of the result, and the comparison below is exact.
    // A search that let a later row of equal magnitude replace the earlier one would take row 2
    // here and fail.
    const Tet4::Mat4 inverse = Tet4::invert_matrix4x4(A);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(inverse(i, j), exact[i][j]) << i << "," << j;
}

TEST(TetraMassLoads, ConsistentMassIsTheExactIntegral) {
    Model model;
    const double rho = 2.5;
    Tet4* e = model.tetra(skew_Corners(), model.material(1000.0, 0.3, rho));
    const double V = e->comp_Volume_Ref();
    Matrix M;
    e->comp_mass_matrix(M, false);
    ASSERT_EQ(M.size1(), 12u);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
            // The integral of L_a L_b is V/10 for the same node and V/20 for two different ones;
            // different directions do not couple. For instance M(0, 3) is rho V/20 and M(0, 1) is
            // zero. A row sums to V/10 + 3 V/20 = V/4 times rho, the lumped entry checked below.
            const double expected = i % 3 != j % 3 ? 0.0 : (i == j ? rho * V / 10.0 : rho * V / 20.0);
            EXPECT_NEAR(M(i, j), expected, 1e-15) << i << "," << j;
        }
    Matrix lumped;
    e->comp_mass_matrix(lumped, true);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) EXPECT_NEAR(lumped(i, j), i == j ? rho * V / 4.0 : 0.0, 1e-15);
    // The combined operation gives the same consistent matrix.
    Matrix K, M2;
    e->calc_Geo_Lin_Stiff_Mass(K, M2, 0);
    // No rounding is allowed for: the combined call has to yield the very same numbers as the
    // separate one.
    EXPECT_EQ(max_Abs(M2 - M), 0.0);
}

TEST(TetraMassLoads, RigidRotationAboutTheCentroidHasItsKineticEnergy) {
    // Reference tetrahedron, unit-rate rotation about the z axis through the
    // centroid c = (1/4, 1/4, 1/4): v = (-(y - c_y), x - c_x, 0). By hand,
    // int (x - c_x)^2 dV = 1/60 - 2 (1/4)(1/24) + (1/16)(1/6) = 1/160, so
    // int r^2 dV = 1/80 and v^T M v = rho / 80.
    Model model;
    const double rho = 3.0;
    Tet4* e = model.tetra(reference_Corners(), model.material(1000.0, 0.3, rho));
    Vector v(12, 0.0);
    // The velocity of a rigid rotation is linear in the coordinates, so the four nodal values
    // describe it exactly inside the element. The quadratic form below is then the true integral
    // of rho v^2, twice the kinetic energy: 3/80 = 0.0375.
    for (int a = 0; a < 4; ++a) {
        const Node* n = e->get_Nodes()[static_cast<size_t>(a)];
        v(3 * a) = -(n->get_Y() - 0.25);
        v(3 * a + 1) = n->get_X() - 0.25;
    }
    Matrix M;
    e->comp_mass_matrix(M, false);
    EXPECT_NEAR(ublas::inner_prod(v, ublas::prod(M, v)), rho / 80.0, 1e-15);
}

TEST(TetraMassLoads, DeadLoadAndRefusedSurfaceLoads) {
    Model model;
    const double rho = 2.0;
    Tet4* e = model.tetra(skew_Corners(), model.material(1000.0, 0.3, rho));
    const double V = e->comp_Volume_Ref();
    ElementLoadGeneralDead dead(1, nullptr, {}, {0.0, 3.0, -4.0}, 5.0);  // unit direction (0, 0.6, -0.8)
    dead.activate_Yourself(1.0);
    Vector f;
    e->calc_Load_Dead(&dead, f);
    ASSERT_EQ(f.size(), 12u);
    // The weight rho q V = 10 V is split equally, 2.5 V per node. Times the unit direction this is
    // 1.5 V along y and -2 V along z.
    for (int a = 0; a < 4; ++a) {
        EXPECT_NEAR(f(3 * a), 0.0, 1e-15);
        EXPECT_NEAR(f(3 * a + 1), rho * 5.0 * V / 4.0 * 0.6, 1e-14);
        EXPECT_NEAR(f(3 * a + 2), -rho * 5.0 * V / 4.0 * 0.8, 1e-14);
    }
    OLVEX_EXPECT_FATAL(e->calc_Load_Pres(nullptr, f), "ElementTetra: Function calc_Load_Pres not implemented.");
    OLVEX_EXPECT_FATAL(e->calc_Load_Snow(nullptr, f), "ElementTetra: Function calc_Load_Snow not implemented.");
}

TEST(TetraMassLoads, PropertyWithoutTetrahedronRuleIsRefused) {
    Model model;
    // The property itself can be created with this setting. The refusal comes when a tetrahedron
    // is built with it, which is why the construction stands inside the check.
    PropertySolidTetra1* reduced = model.tetra_Property("REDUCED");
    OLVEX_EXPECT_FATAL(model.tetra(reference_Corners(), nullptr, reduced),
                       "Element 1: property 1 holds no tetrahedron rule; tetrahedra need INT_TYPE_TETRA = FULL");
}

TEST(SolidFaces, HexahedronFaceOfADiagonal) {
    Model model;
    auto* e = model.hexa<8, 1>([](const Point& xi) { return solids_test::cube_Map(xi, 1.0); });
    const std::vector<Node*>& n = e->get_Nodes();
    // Turns the nodes into their IDs. In this model they are one higher than the local positions,
    // so the diagonal 0, 2 gives the face 1, 2, 3, 4.
    auto ids = [](const std::vector<Node*>& face) {
        std::vector<int> out;
        for (const Node* node : face) out.push_back(node->get_ID());
        return out;
    };
    std::vector<Node*> face;
    // The two ends of a diagonal may come in either order and the face still starts at the same
    // node. The nodes follow each other around the face: positions 1 and 4 give 1, 2, 6, 5.
    const struct {
        int a, b;
        std::vector<int> nodes;
    } cases[] = {{0, 2, {1, 2, 3, 4}}, {2, 0, {1, 2, 3, 4}}, {1, 4, {1, 2, 6, 5}}, {6, 4, {5, 6, 7, 8}}};
    for (const auto& c : cases) {
        e->get_nodes_of_element_surface(face, c.a, c.b);
        EXPECT_EQ(ids(face), c.nodes) << c.a << "," << c.b;
    }
    // From position 0, node 1 is the other end of an edge and node 6 the opposite corner through
    // the body. Neither pair is the diagonal of a face.
    for (int b : {1, 6})
        // Two lines, with no heading above them.
        OLVEX_EXPECT_FATAL_LINES(e->get_nodes_of_element_surface(face, 0, b),
                                 (std::vector<std::string>{"ElementSolidHexa1::get_nodes_of_element_surface:",
                                                           "Nodes do not define a surface diagonal."}));

    ElementBasis::Vector3 centre;
    double area = -1.0, perimeter = -1.0;
    // Nodes 0 and 2 are a diagonal of the bottom face of the unit cube: centre (0.5, 0.5, 0), area
    // 1 and four edges of length 1.
    ASSERT_TRUE(e->compute_center_of_gravity_surface(n[0], {n[2]}, centre, area, perimeter));
    EXPECT_NEAR(centre(0), 0.5, 1e-15);
    EXPECT_NEAR(centre(1), 0.5, 1e-15);
    EXPECT_NEAR(centre(2), 0.0, 1e-15);
    EXPECT_NEAR(area, 1.0, 1e-15);
    EXPECT_NEAR(perimeter, 4.0, 1e-15);
    // Node 2 is an edge neighbour of node 1: no face, outputs untouched.
    centre(0) = centre(1) = centre(2) = 7.0;
    area = perimeter = 7.0;
    EXPECT_FALSE(e->compute_center_of_gravity_surface(n[0], {n[1]}, centre, area, perimeter));
    EXPECT_EQ(centre(0), 7.0);
    EXPECT_EQ(area, 7.0);
    EXPECT_EQ(perimeter, 7.0);
    // Only the node itself: false with a zero centre and area.
    EXPECT_FALSE(e->compute_center_of_gravity_surface(n[0], {n[0]}, centre, area, perimeter));
    EXPECT_EQ(centre(0), 0.0);
    EXPECT_EQ(area, 0.0);

    auto* quadratic = model.hexa<20, 1>([](const Point& xi) { return solids_test::cube_Map(xi, 1.0); });
    const std::vector<Node*>& q = quadratic->get_Nodes();
    OLVEX_EXPECT_FATAL(quadratic->compute_center_of_gravity_surface(q[0], {q[2]}, centre, area, perimeter),
                       "This function is only available for 8-noded elements.");
}

TEST(SolidFaces, TetrahedronFaceOppositeTheFirstCornerNotListed) {
    Model model;
    Tet4* e = model.tetra(reference_Corners());
    const std::vector<Node*>& n = e->get_Nodes();
    ElementBasis::Vector3 centre;
    centre(0) = centre(1) = centre(2) = 7.0;
    double area = 7.0, perimeter = 7.0;
    // An empty list gives false with centre and area set to zero. With all four corners listed,
    // further down, no face is left to choose and the outputs keep their old values.
    EXPECT_FALSE(e->compute_center_of_gravity_surface(n[0], {}, centre, area, perimeter));
    EXPECT_EQ(centre(0), 0.0);
    EXPECT_EQ(centre(2), 0.0);
    EXPECT_EQ(area, 0.0);
    centre(0) = centre(1) = centre(2) = 7.0;
    area = perimeter = 7.0;
    EXPECT_FALSE(e->compute_center_of_gravity_surface(n[0], {n[0], n[1], n[2], n[3]}, centre, area, perimeter));
    EXPECT_EQ(centre(0), 7.0);
    EXPECT_EQ(area, 7.0);
    EXPECT_EQ(perimeter, 7.0);
    // Corners 0, 1, 2 listed: the face opposite corner 3, in the plane z = 0.
    ASSERT_TRUE(e->compute_center_of_gravity_surface(n[0], {n[0], n[1], n[2]}, centre, area, perimeter));
    EXPECT_NEAR(centre(0), 1.0 / 3.0, 1e-15);
    EXPECT_NEAR(centre(1), 1.0 / 3.0, 1e-15);
    EXPECT_NEAR(centre(2), 0.0, 1e-15);
    EXPECT_NEAR(area, 0.5, 1e-15);
    EXPECT_NEAR(perimeter, 2.0 + std::sqrt(2.0), 1e-14);
    Tet4* other = model.tetra(skew_Corners());
    // A first node that is foreign to the element is treated as an error in the call and ends the
    // run, whereas an unsuitable list is answered with false.
    OLVEX_EXPECT_FATAL(e->compute_center_of_gravity_surface(other->get_Nodes()[0], {n[1]}, centre, area, perimeter),
                       "ElementSolidTetra1::compute_center_of_gravity_surface:\n.*Node does not belong to this element.");
}

TEST(TetraMassLoads, ThermalStrainFromTheNodalTemperatures) {
    Model model;
    const double alpha = 1e-5;
    Tet4* e = model.tetra(skew_Corners(), model.material(1000.0, 0.3, 1.0, alpha));
    Tet4::Vec4 L;
    L(0) = 0.1, L(1) = 0.2, L(2) = 0.3, L(3) = 0.4;
    // Node 0: 10, node 1: an empty vector (temperature 0), node 2: 30,
    // node 3: none.
    e->get_Nodes()[0]->set_Node_Vector(NODAL_TEMPERATURE, Vector(1, 10.0));
    e->get_Nodes()[1]->set_Node_Vector(NODAL_TEMPERATURE, Vector());
    e->get_Nodes()[2]->set_Node_Vector(NODAL_TEMPERATURE, Vector(1, 30.0));
    Tet4::Vec6 eps = e->comp_thermal_strain(L);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(eps(i), 0.0);  // no temperature load
    // The factors of the two loads add up to 2.5. The temperature at the point is 0.1 * 10 + 0.3 *
    // 30 = 10, as nodes 1 and 3 count as zero, so the strain is 2.5 * 1e-5 * 10 = 2.5e-4.
    solids_test::FactorLoad first(2.0), second(0.5);
    e->add_Load_Temperature(&first);
    e->add_Load_Temperature(&second);
    eps = e->comp_thermal_strain(L);
    const double expected = 2.5 * alpha * (0.1 * 10.0 + 0.3 * 30.0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(eps(i), expected, 1e-18);
    // An isotropic material expands equally in the three directions, so the three shear entries
    // stay exactly zero.
    for (int i = 3; i < 6; ++i) EXPECT_EQ(eps(i), 0.0);
}
