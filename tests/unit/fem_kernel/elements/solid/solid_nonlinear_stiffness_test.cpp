// Total Lagrangian stiffness and internal forces of the hexahedra and the
// four-node tetrahedron: homogeneous stretch against the closed form of the
// first Piola-Kirchhoff stress, rigid rotations, the tangent against a
// central difference of the internal forces, and the enhanced stiffness at
// zero displacement against the linear one.

#include "unit/fem_kernel/elements/solid/SecondFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace tetra_test;
using namespace second_test;
namespace ublas = boost::numeric::ublas;

namespace {

// At zero displacement the total Lagrangian terms vanish, so the condensed tangent has to equal
// the linear stiffness and the forces have to be zero. The calls run nonlinear, linear, nonlinear
// because each stiffness routine also writes the property's update flag, which the stress
// computation reads later.
template <int M>
void check_Eas_Zero_Displacement(Model& model) {
    auto* e = model.hexa<8, M>(solids_test::distorted_Map, model.material(kE, kNu));
    set_Displacements(e->get_Nodes(), ublas::zero_vector<double>(24));
    Matrix K, Klin;
    Vector f;
    e->calc_Geo_Nln_Stiff(K, f);
    // Starts as the opposite of the expected value, so the check cannot pass unless the getter
    // really writes it.
    bool flag = false;
    e->get_Property()->get_Update_Flag(flag);
    EXPECT_TRUE(flag);
    e->calc_Geo_Lin_Stiff(Klin);
    e->get_Property()->get_Update_Flag(flag);
    EXPECT_FALSE(flag);
    // The largest linear entry makes the tolerance relative, whatever the modulus and element
    // size.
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
    // The eight corner nodes are created once and shared. Every tetrahedron holds 0 and 6 plus one
    // edge of the ring 1-2-3-7-4-5, which touches neither end of the diagonal.
    std::vector<Node*> c;
    for (int a = 0; a < 8; ++a) c.push_back(model.node(unit_Cube(solids_test::natural_Node(a))));
    static const int tets[6][4] = {{0, 1, 2, 6}, {0, 2, 3, 6}, {0, 3, 7, 6}, {0, 7, 4, 6}, {0, 4, 5, 6}, {0, 5, 1, 6}};
    std::vector<Tet4*> list;
    PropertySolidTetra1* prop = model.tetra_Property();
    for (const auto& t : tets) {
        std::vector<Node*> n = {c[t[0]], c[t[1]], c[t[2]], c[t[3]]};
        Tet4* e = model.tetra(n, mat, prop);
        // A negative reference volume means the corners run the wrong way round, and exchanging
        // two of them flips the sign. The rejected element is the last one the model stored, so it
        // has to be popped before the replacement is created.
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
        // Applies to each entry that gives no third value; only the 27-node one does.
        double rel = 1e-10;
    } cases[] = {{"8,1", model.hexa<8, 1>(unit_Cube, mat)},   {"8,9", model.hexa<8, 9>(unit_Cube, mat)},
                 {"8,15", model.hexa<8, 15>(unit_Cube, mat)}, {"8,24", model.hexa<8, 24>(unit_Cube, mat)},
                 {"8,30", model.hexa<8, 30>(unit_Cube, mat)}, {"20,1", model.hexa<20, 1>(unit_Cube, mat)},
                 {"27,1", model.hexa<27, 1>(unit_Cube, mat), 1e-9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument is the reference volume, which is 1 for the unit cube.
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
    // All volumes are positive after the reordering, so a sum of 1 (six times 1/6) shows that the
    // split fills the cube.
    EXPECT_NEAR(volume, 1.0, 1e-14);
}

// Only elements without enhanced modes are differentiated here; the enhanced ones are covered by
// the homogeneous states and by the comparison at zero displacement.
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

// Runs the linear stiffness first, the reverse of the hexahedron check, so the flag is seen
// cleared before the nonlinear call sets it again.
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
    // The tolerance is absolute here, 1e-6 per entry.
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) EXPECT_NEAR(K(i, j), Klin(i, j), 1e-12 * 1e6);
}
