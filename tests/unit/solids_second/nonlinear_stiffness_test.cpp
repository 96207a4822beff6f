// Total Lagrangian stiffness and internal forces of the hexahedra and the
// four-node tetrahedron: homogeneous stretch against the closed form of the
// first Piola-Kirchhoff stress, rigid rotations, the tangent against a
// central difference of the internal forces, and the enhanced stiffness at
// zero displacement against the linear one.

#include "unit/solids_tetra/TetraFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace tetra_test;
namespace ublas = boost::numeric::ublas;

namespace {

constexpr double kE = 1000.0, kNu = 0.25;

// Sum over the nodes of X_j f_i: the integral of the first Piola-Kirchhoff
// stress P_ij over the reference volume, for a homogeneous state.
struct Moments {
    double P[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    double resultant[3] = {0, 0, 0};
};

Moments moments(ElementBasis* e, const Vector& f) {
    Moments m;
    for (size_t a = 0; a < e->get_Nodes().size(); ++a) {
        const Node* n = e->get_Nodes()[a];
        const double X[3] = {n->get_X(), n->get_Y(), n->get_Z()};
        for (int i = 0; i < 3; ++i) {
            m.resultant[i] += f(3 * a + i);
            for (int j = 0; j < 3; ++j) m.P[i][j] += X[j] * f(3 * a + i);
        }
    }
    return m;
}

template <class Element>
void apply_Field(Element* e, const std::function<Point(const Point&)>& u) {
    set_Displacements(e->get_Nodes(), solids_test::nodal_Field(e, u));
}

// Stretch d = 0.1 X e_x: P11 V = lambda (lambda_L + 2 mu) (lambda^2 - 1) / 2 V,
// P22 = P33 = lambda_L E11, no shear and no resultant; a rigid rotation of 30 degrees
// about z gives no forces.
void check_Homogeneous(ElementBasis* e, double volume, double rel = 1e-10) {
    ElementBasis* el = e;
    apply_Field(el, [](const Point& x) { return Point{0.1 * x[0], 0.0, 0.0}; });
    Matrix K;
    Vector f;
    e->calc_Geo_Nln_Stiff(K, f);
    ASSERT_EQ(static_cast<int>(f.size()), e->get_Nmb_Element_Dofs());
    const double lambda_L = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
    const double P11 = 1.1 * (lambda_L + 2 * mu) * (1.1 * 1.1 - 1.0) / 2.0;
    EXPECT_NEAR(P11, 138.6, 1e-12);
    const Moments m = moments(e, f);
    EXPECT_NEAR(m.P[0][0], P11 * volume, rel * P11 * volume);
    // Lateral stresses of the uniaxial strain: P22 = P33 = lambda_L E11.
    const double P22 = lambda_L * (1.1 * 1.1 - 1.0) / 2.0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(m.resultant[i], 0.0, rel * P11);
        for (int j = 0; j < 3; ++j) {
            const double expected = i != j ? 0.0 : i == 0 ? P11 : P22;
            EXPECT_NEAR(m.P[i][j], expected * volume, rel * P11) << i << j;
        }
    }
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    apply_Field(el, [c, s](const Point& x) {
        return Point{c * x[0] - s * x[1] - x[0], s * x[0] + c * x[1] - x[1], 0.0};
    });
    e->calc_Geo_Nln_Stiff(K, f);
    EXPECT_LE(ublas::norm_2(f), 1e-10);
}

// K symmetric and the central difference of f; two calls identical.
void check_Tangent(ElementBasis* e, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-0.05, 0.05);
    const int nd = e->get_Nmb_Element_Dofs();
    Vector u(nd);
    for (int i = 0; i < nd; ++i) u(i) = dist(gen);
    set_Displacements(e->get_Nodes(), u);
    Matrix K, K2;
    Vector f, f2;
    e->calc_Geo_Nln_Stiff(K, f);
    e->calc_Geo_Nln_Stiff(K2, f2);
    double scale = 0.0;
    for (int i = 0; i < nd; ++i)
        for (int j = 0; j < nd; ++j) scale = std::max(scale, std::fabs(K(i, j)));
    for (int i = 0; i < nd; ++i) {
        EXPECT_EQ(f(i), f2(i));
        for (int j = 0; j < nd; ++j) {
            EXPECT_EQ(K(i, j), K2(i, j));
            EXPECT_NEAR(K(i, j), K(j, i), 1e-12 * scale);
        }
    }
    const double h = 1e-6;
    Matrix Kp;
    Vector fp, fm;
    for (int j = 0; j < nd; ++j) {
        Vector up = u, um = u;
        up(j) += h;
        um(j) -= h;
        set_Displacements(e->get_Nodes(), up);
        e->calc_Geo_Nln_Stiff(Kp, fp);
        set_Displacements(e->get_Nodes(), um);
        e->calc_Geo_Nln_Stiff(Kp, fm);
        for (int i = 0; i < nd; ++i) EXPECT_NEAR((fp(i) - fm(i)) / (2 * h), K(i, j), 1e-6 * scale) << i << " " << j;
    }
    set_Displacements(e->get_Nodes(), u);
}

template <int M>
void check_Eas_Zero_Displacement(Model& model) {
    auto* e = model.hexa<8, M>(solids_test::distorted_Map, model.material(kE, kNu));
    set_Displacements(e->get_Nodes(), ublas::zero_vector<double>(24));
    Matrix K, Klin;
    Vector f;
    e->calc_Geo_Nln_Stiff(K, f);
    bool flag = false;
    e->get_Property()->get_Update_Flag(flag);
    EXPECT_TRUE(flag);
    e->calc_Geo_Lin_Stiff(Klin);
    e->get_Property()->get_Update_Flag(flag);
    EXPECT_FALSE(flag);
    double scale = 0.0;
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 24; ++j) scale = std::max(scale, std::fabs(Klin(i, j)));
    for (int i = 0; i < 24; ++i) {
        EXPECT_NEAR(f(i), 0.0, 1e-12 * scale);
        for (int j = 0; j < 24; ++j) EXPECT_NEAR(K(i, j), Klin(i, j), 1e-12 * scale) << M << ": " << i << " " << j;
    }
    // The nonlinear stiffness sets the flag back after a linear one.
    e->calc_Geo_Nln_Stiff(K, f);
    e->get_Property()->get_Update_Flag(flag);
    EXPECT_TRUE(flag);
}

auto unit_Cube = [](const Point& xi) { return solids_test::cube_Map(xi, 1.0); };

// The unit cube split into six tetrahedra around the diagonal 0-6.
std::vector<Tet4*> six_Tetra(Model& model, MaterialBasis* mat) {
    std::vector<Node*> c;
    for (int a = 0; a < 8; ++a) c.push_back(model.node(unit_Cube(solids_test::natural_Node(a))));
    static const int tets[6][4] = {{0, 1, 2, 6}, {0, 2, 3, 6}, {0, 3, 7, 6}, {0, 7, 4, 6}, {0, 4, 5, 6}, {0, 5, 1, 6}};
    std::vector<Tet4*> list;
    PropertySolidTetra1* prop = model.tetra_Property();
    for (const auto& t : tets) {
        std::vector<Node*> n = {c[t[0]], c[t[1]], c[t[2]], c[t[3]]};
        Tet4* e = model.tetra(n, mat, prop);
        if (e->comp_Volume_Ref() < 0) {
            model.elements.pop_back();
            std::swap(n[1], n[2]);
            e = model.tetra(n, mat, prop);
        }
        list.push_back(e);
    }
    return list;
}

}  // namespace

TEST(SolidNonlinearStiffness, HomogeneousStretchAndRigidRotationOfEveryHexahedron) {
    Model model;
    MaterialBasis* mat = model.material(kE, kNu);
    // The 27-node derivatives are forward differences (step 1e-6): 1e-9.
    struct Case {
        const char* name;
        ElementBasis* e;
        double rel = 1e-10;
    } cases[] = {{"8,1", model.hexa<8, 1>(unit_Cube, mat)},   {"8,9", model.hexa<8, 9>(unit_Cube, mat)},
                 {"8,15", model.hexa<8, 15>(unit_Cube, mat)}, {"8,24", model.hexa<8, 24>(unit_Cube, mat)},
                 {"8,30", model.hexa<8, 30>(unit_Cube, mat)}, {"20,1", model.hexa<20, 1>(unit_Cube, mat)},
                 {"27,1", model.hexa<27, 1>(unit_Cube, mat), 1e-9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        check_Homogeneous(c.e, 1.0, c.rel);
    }
    // A skewed brick: the moments scale with its volume.
    ElementBasis* skew = model.hexa<8, 30>(solids_test::parallelepiped_Map, mat);
    SCOPED_TRACE("8,30 skewed");
    check_Homogeneous(skew, skew->comp_Volume_Ref());
}

TEST(SolidNonlinearStiffness, HomogeneousStretchOfSixTetrahedraInTheUnitCube) {
    Model model;
    MaterialBasis* mat = model.material(kE, kNu);
    double volume = 0.0;
    for (Tet4* e : six_Tetra(model, mat)) {
        volume += e->comp_Volume_Ref();
        check_Homogeneous(e, e->comp_Volume_Ref());
    }
    EXPECT_NEAR(volume, 1.0, 1e-14);
}

TEST(SolidNonlinearStiffness, TangentIsTheDerivativeOfTheInternalForces) {
    Model model;
    MaterialBasis* mat = model.material(kE, kNu);
    {
        SCOPED_TRACE("8,1");
        check_Tangent(model.hexa<8, 1>(solids_test::distorted_Map, mat), 1);
    }
    {
        SCOPED_TRACE("20,1");
        check_Tangent(model.hexa<20, 1>(solids_test::distorted_Map, mat), 2);
    }
    {
        SCOPED_TRACE("27,1");
        check_Tangent(model.hexa<27, 1>(solids_test::distorted_Map, mat), 3);
    }
    {
        SCOPED_TRACE("tet4");
        check_Tangent(model.tetra(skew_Corners(), mat), 4);
    }
}

TEST(SolidNonlinearStiffness, EnhancedStiffnessAtZeroDisplacementIsTheLinearOne) {
    Model model;
    check_Eas_Zero_Displacement<9>(model);
    check_Eas_Zero_Displacement<15>(model);
    check_Eas_Zero_Displacement<24>(model);
    check_Eas_Zero_Displacement<30>(model);
}

TEST(SolidNonlinearStiffness, TetrahedronSetsTheUpdateFlagBack) {
    Model model;
    Tet4* e = model.tetra(reference_Corners());
    set_Displacements(e->get_Nodes(), ublas::zero_vector<double>(12));
    Matrix K, Klin;
    Vector f;
    e->calc_Geo_Lin_Stiff(Klin);
    bool flag = true;
    e->get_Property()->get_Update_Flag(flag);
    EXPECT_FALSE(flag);
    e->calc_Geo_Nln_Stiff(K, f);
    e->get_Property()->get_Update_Flag(flag);
    EXPECT_TRUE(flag);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) EXPECT_NEAR(K(i, j), Klin(i, j), 1e-12 * 1e6);
}
