// Volume, mass matrices, dead loads and thermal strains of the hexahedra.

#include "unit/fem_kernel/elements/solid/SolidsFixtures.h"

#include "fem_kernel/bound_con/ElementLoadGeneralDead.h"
#include "fem_kernel/material/nonlinear/elastic/hyperelasticity/MatNonLinHyperElastStVenKirIso.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace solids_test;
namespace ublas = boost::numeric::ublas;
using Matrix = ublas::matrix<double>;
using Vector = ublas::vector<double>;

TEST(HexaMass, CubeVolumeConsistentAndLumpedMass) {
    Model model;
    const double a = 2.5, rho = 3.0;
    MaterialBasis* mat = model.material(1000.0, 0.3, rho);
    const auto cube = [a](const Point& xi) { return cube_Map(xi, a); };
    auto* full = model.hexa<8, 1>(model.nodes_Of(8, cube), mat, model.property(8));
    auto* reduced = model.hexa<8, 1>(model.nodes_Of(8, cube), mat, model.property(8, 0, "REDUCED"));
    const double V = a * a * a;
    EXPECT_NEAR(full->comp_Volume_Ref(), V, 1e-12);
    EXPECT_NEAR(full->comp_Dimension_Disc_Element_Ref(), V, 1e-12);
    EXPECT_NEAR(full->comp_Mass(), rho * V, 1e-12);

    Matrix Mc, Ml, Mr, Mrl;
    full->comp_mass_matrix(Mc, false);
    full->comp_mass_matrix(Ml, true);
    reduced->comp_mass_matrix(Mr, false);
    reduced->comp_mass_matrix(Mrl, true);
    ASSERT_EQ(Mc.size1(), 24u);
    double xx_sum = 0.0;
    for (int i = 0; i < 24; ++i) {
        EXPECT_NEAR(Mc(i, i), rho * V / 27, 1e-12);
        EXPECT_NEAR(Ml(i, i), rho * V / 8, 1e-12);
        EXPECT_NEAR(Mrl(i, i), rho * V / 8, 1e-12);
        for (int j = 0; j < 24; ++j) {
            if (i % 3 == 0 && j % 3 == 0) xx_sum += Mc(i, j);
            if (i != j) {
                EXPECT_EQ(Ml(i, j), 0.0);
            }
            if (i % 3 != j % 3) {
                EXPECT_EQ(Mc(i, j), 0.0);  // directions never couple
            }
            EXPECT_NEAR(Mr(i, j), i % 3 == j % 3 ? rho * V / 64 : 0.0, 1e-12);
        }
    }
    EXPECT_NEAR(xx_sum, rho * V, 1e-12);
    // The combined operation gives the same mass next to the stiffness.
    Matrix K, Mm;
    full->calc_Geo_Lin_Stiff_Mass(K, Mm, 0);
    EXPECT_EQ(ublas::norm_inf(Matrix(Mm - Mc)), 0.0);
    full->calc_Geo_Lin_Stiff_Mass(K, Mm, 1);
    EXPECT_EQ(ublas::norm_inf(Matrix(Mm - Ml)), 0.0);
}

TEST(HexaMass, QuadraticElementsLumpPositivelyAndSumToTheMass) {
    Model model;
    const double rho = 2.0;
    MaterialBasis* mat = model.material(1000.0, 0.3, rho);
    auto* h20 = model.hexa<20, 1>(distorted_Map, mat);
    auto* h27 = model.hexa<27, 1>(distorted_Map, mat);
    for (ElementBasis* e : std::vector<ElementBasis*>{h20, h27}) {
        const int nd = e->get_Nmb_Element_Dofs();
        const double V = e->comp_Volume_Ref();
        EXPECT_GT(V, 0.0);
        EXPECT_NEAR(e->comp_Mass(), rho * V, 1e-12 * V);
        Matrix Mc, Ml;
        if (nd == 60) {
            h20->comp_mass_matrix(Mc, false);
            h20->comp_mass_matrix(Ml, true);
        } else {
            h27->comp_mass_matrix(Mc, false);
            h27->comp_mass_matrix(Ml, true);
        }
        for (int k = 0; k < 3; ++k) {
            double consistent = 0.0, lumped = 0.0;
            for (int i = k; i < nd; i += 3) {
                EXPECT_GT(Ml(i, i), 0.0) << i;
                lumped += Ml(i, i);
                for (int j = k; j < nd; j += 3) consistent += Mc(i, j);
            }
            EXPECT_NEAR(consistent, rho * V, 1e-10 * V);
            EXPECT_NEAR(lumped, rho * V, 1e-10 * V);
        }
    }
    // The distorted 8-node element: the volume is the integral of det J,
    // here also the volume of the trilinear solid (exact with 2 x 2 x 2).
    auto* h8 = model.hexa<8, 1>(distorted_Map, mat);
    auto* r8 = model.hexa<8, 1>(distorted_Map, mat, "REDUCED");
    EXPECT_NEAR(h8->comp_Volume_Ref(), h20->comp_Volume_Ref(), 1e-12);
    EXPECT_GT(std::fabs(h8->comp_Volume_Ref() - r8->comp_Volume_Ref()), 1e-6);  // one point is not exact here
}

TEST(HexaLoads, DeadLoadSharesOfTheThreeNodeCounts) {
    Model model;
    const double a = 2.0, rho = 1.5, q = 9.81;
    MaterialBasis* mat = model.material(1000.0, 0.3, rho);
    const auto cube = [a](const Point& xi) { return cube_Map(xi, a); };
    auto* h8 = model.hexa<8, 9>(cube, mat);
    auto* h20 = model.hexa<20, 1>(cube, mat);
    auto* h27 = model.hexa<27, 1>(cube, mat);
    ElementLoadGeneralDead load(1, nullptr, {h8, h20, h27}, {0.0, 0.6, -0.8}, q);
    load.activate_Yourself(2.0);
    const double total = rho * q * 2.0 * a * a * a;
    const auto shares = [&](ElementBasis* e, const std::vector<double>& expected) {
        Vector F;
        e->calc_Load_Dead(&load, F);
        ASSERT_EQ(F.size(), 3 * expected.size());
        for (size_t n = 0; n < expected.size(); ++n) {
            EXPECT_NEAR(F(3 * n), 0.0, 1e-12);
            // (The 27-node Jacobian comes from difference quotients of step
            // 1e-6: about 1e-10 relative.)
            EXPECT_NEAR(F(3 * n + 1), 0.6 * total * expected[n], 1e-9 * total) << n;
            EXPECT_NEAR(F(3 * n + 2), -0.8 * total * expected[n], 1e-9 * total) << n;
        }
    };
    shares(h8, std::vector<double>(8, 1.0 / 8));
    std::vector<double> s20(8, -1.0 / 8);
    s20.resize(20, 1.0 / 6);
    shares(h20, s20);
    std::vector<double> s27(8, 1.0 / 216);
    s27.resize(20, 4.0 / 216);
    s27.resize(26, 16.0 / 216);
    s27.push_back(64.0 / 216);
    shares(h27, s27);
    // Through the element's load list, as the analyses ask for it.
    Vector sum;
    h8->sum_Element_Loads(sum);
    EXPECT_NEAR(ublas::sum(sum), (0.6 - 0.8) * total, 1e-10);
}

TEST(HexaLoads, ThermalStrainFromTheTemperatureLoads) {
    Model model;
    const double alpha = 1.2e-5;
    auto* e = model.hexa<20, 1>(distorted_Map, model.material(1000.0, 0.3, 1.0, alpha));
    // Without temperature loads: zero, and "Alpha_T" is not even asked.
    // (A St. Venant-Kirchhoff material knows only "Rho", "E" and "Nu".)
    model.materials.emplace_back(new MatNonLinHyperElastStVenKirIso(2, 1000.0, 0.3, 1.0));
    auto* no_alpha = model.hexa<8, 1>(distorted_Map, model.materials.back().get());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(no_alpha->comp_thermal_strain(0.1, 0.2, 0.3)(i), 0.0);
    // With a load registered, the strain needs "Alpha_T".
    FactorLoad lone(1.0);
    no_alpha->add_Load_Temperature(&lone);
    OLVEX_EXPECT_FATAL(no_alpha->comp_thermal_strain(0.1, 0.2, 0.3), "get_Eng_Constant");
    for (Node* n : e->get_Nodes()) n->set_Node_Vector(NODAL_TEMPERATURE, Vector(1, 40.0));
    FactorLoad one(1.5), two(0.5);
    e->add_Load_Temperature(&one);
    auto eps = e->comp_thermal_strain(0.3, -0.4, 0.9);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(eps(i), i < 3 ? 1.5 * alpha * 40.0 : 0.0, 1e-18) << i;
    e->add_Load_Temperature(&two);
    eps = e->comp_thermal_strain(-0.7, 0.1, 0.0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(eps(i), 2.0 * alpha * 40.0, 1e-18);
    // A node with an empty temperature vector counts as 0: at that node's
    // own position the strain vanishes, at the others it is unchanged.
    Node* first = e->get_Nodes()[0];
    first->set_Node_Vector(NODAL_TEMPERATURE, Vector(0));
    eps = e->comp_thermal_strain(-1.0, -1.0, -1.0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(eps(i), 0.0);
    eps = e->comp_thermal_strain(1.0, -1.0, -1.0);
    EXPECT_NEAR(eps(1), 2.0 * alpha * 40.0, 1e-18);
    // A linear temperature field is interpolated exactly.
    for (size_t k = 0; k < 20; ++k) {
        const Point xi = natural_Node(static_cast<int>(k));
        e->get_Nodes()[k]->set_Node_Vector(NODAL_TEMPERATURE, Vector(1, 10.0 + 5.0 * xi[0] - 3.0 * xi[2]));
    }
    eps = e->comp_thermal_strain(0.2, 0.7, -0.5);
    EXPECT_NEAR(eps(0), 2.0 * alpha * (10.0 + 1.0 + 1.5), 1e-15);
}
