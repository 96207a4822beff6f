// Temperature load vectors of the solids: no resultant, the closed form
// E alpha T / (1 - 2 nu) of the restrained expansion, and the enhanced
// thermal vector of the hexahedra whatever order the loads are asked in.

#include "unit/fem_kernel/elements/solid/SecondFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tetra_test;
using namespace second_test;
namespace ublas = boost::numeric::ublas;

namespace {

auto unit_Cube = [](const Point& xi) { return solids_test::cube_Map(xi, 1.0); };

}  // namespace

TEST(SolidTemperatureLoad, UniformTemperatureOfEverySolid) {
    Model model;
    MaterialBasis* mat = model.material(kE, kNu, 1.0, kAlpha);
    solids_test::FactorLoad load(1.0);
    {
        SCOPED_TRACE("8,1 unit cube");
        ElementSolidHexa1<8, 1>* e = model.hexa<8, 1>(unit_Cube, mat);
        check_Uniform(e, load);
        // The nodes on x = 1 carry the whole 2.0.
        Vector f;
        e->calc_Load_Temperature(&load, f);
        double fx = 0.0;
        for (int a = 0; a < 8; ++a)
            if (e->get_Nodes()[a]->get_X() > 0.5) fx += f(3 * a);
        EXPECT_NEAR(fx, 2.0, 1e-12);
    }
    {
        SCOPED_TRACE("8,9");
        check_Uniform(model.hexa<8, 9>(solids_test::distorted_Map, mat), load);
    }
    {
        SCOPED_TRACE("8,15");
        check_Uniform(model.hexa<8, 15>(solids_test::distorted_Map, mat), load);
    }
    {
        SCOPED_TRACE("8,24");
        check_Uniform(model.hexa<8, 24>(solids_test::distorted_Map, mat), load);
    }
    {
        SCOPED_TRACE("8,30");
        check_Uniform(model.hexa<8, 30>(solids_test::distorted_Map, mat), load);
    }
    {
        SCOPED_TRACE("20,1");
        check_Uniform(model.hexa<20, 1>(solids_test::distorted_Map, mat), load);
    }
    {
        SCOPED_TRACE("27,1");
        check_Uniform(model.hexa<27, 1>(solids_test::distorted_Map, mat), load, 1e-8);
    }
    {
        SCOPED_TRACE("tet4");
        check_Uniform(model.tetra(skew_Corners(), mat), load);
    }
}

TEST(SolidTemperatureLoad, ZeroFactorOrMissingTemperaturesGiveNoLoad) {
    Model model;
    MaterialBasis* mat = model.material(kE, kNu, 1.0, kAlpha);
    solids_test::FactorLoad zero(0.0), one(1.0);
    ElementSolidHexa1<8, 9>* e = model.hexa<8, 9>(solids_test::distorted_Map, mat);
    for (Node* n : e->get_Nodes()) n->set_Node_Vector(NODAL_TEMPERATURE, Vector(1, kT));
    e->add_Load_Temperature(&zero);
    Vector f;
    e->calc_Load_Temperature(&zero, f);
    EXPECT_EQ(ublas::norm_inf(f), 0.0);
    EXPECT_EQ(ublas::norm_inf(e->get_EAS_Temperature_Load()), 0.0);
    // Nodes without temperatures (no vector, an empty one) count as 0.
    Tet4* t = model.tetra(reference_Corners(), mat);
    t->get_Nodes()[0]->set_Node_Vector(NODAL_TEMPERATURE, Vector());
    t->add_Load_Temperature(&one);
    t->calc_Load_Temperature(&one, f);
    EXPECT_EQ(ublas::norm_inf(f), 0.0);
}

TEST(SolidTemperatureLoad, EnhancedThermalVectorIsTheSumOverTheLoadsInAnyOrder) {
    Model model;
    MaterialBasis* mat = model.material(kE, kNu, 1.0, kAlpha);
    ElementSolidHexa1<8, 9>* e = model.hexa<8, 9>(solids_test::distorted_Map, mat);
    // A temperature field that varies, so the enhanced part is not zero.
    for (Node* n : e->get_Nodes())
        n->set_Node_Vector(NODAL_TEMPERATURE, Vector(1, 10.0 + 30.0 * n->get_X() * n->get_Y() - 5.0 * n->get_Z()));
    solids_test::FactorLoad first(1.0), second(0.5);
    Vector f1, f2;
    e->add_Load_Temperature(&first);
    e->calc_Load_Temperature(&first, f1);
    const auto alone = e->get_EAS_Temperature_Load();
    ASSERT_GT(ublas::norm_inf(alone), 0.0);
    e->add_Load_Temperature(&second);
    e->calc_Load_Temperature(&first, f1);
    e->calc_Load_Temperature(&second, f2);
    const auto both = e->get_EAS_Temperature_Load();
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(both(i), 1.5 * alone(i), 1e-14 * ublas::norm_inf(alone));
    // Load vectors are linear in the factor.
    for (int i = 0; i < 24; ++i) EXPECT_NEAR(f2(i), 0.5 * f1(i), 1e-14 * ublas::norm_inf(f1));
    // The other order, and the second load alone after both.
    e->calc_Load_Temperature(&second, f2);
    e->calc_Load_Temperature(&first, f1);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(e->get_EAS_Temperature_Load()(i), both(i));
    e->calc_Load_Temperature(&second, f2);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(e->get_EAS_Temperature_Load()(i), both(i));
}
