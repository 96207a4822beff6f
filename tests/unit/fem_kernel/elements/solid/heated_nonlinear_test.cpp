// The heat of the temperature loads inside the solids' nonlinear tangent and
// internal forces: S = C : (E - E_th), E_th = ((1 + e)^2 - 1) / 2 on the
// normal components, e = f alpha T (f the load's factor, at the load factor 1
// of the nodes' displacements). One table over every solid kind, on skewed
// or distorted geometry.

#include "unit/fem_kernel/elements/solid/SecondFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace second_test;

namespace {

struct Kind {
    std::string name;
    ElementBasis* element;
};

std::vector<Kind> every_Kind(Model2& model, MaterialBasis* mat) {
    const std::vector<Point> skew = skew_Corners();
    return {{"hexa8", model.hexa<8, 1>(solids_test::distorted_Map, mat)},
            {"hexa8 EAS 9", model.hexa<8, 9>(solids_test::distorted_Map, mat)},
            {"hexa8 EAS 30", model.hexa<8, 30>(solids_test::distorted_Map, mat)},
            {"hexa20", model.hexa<20, 1>(solids_test::distorted_Map, mat)},
            {"penta", model.penta<1>(prism_1(), mat)},
            {"penta EAS 9", model.penta<9>(prism_2(), mat, 9)},
            {"tetra4", model.tetra(skew, mat)},
            {"tetra10", model.tetra10(skew, mat)}};
}

double largest(const Vector& v) {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

}  // namespace

// A uniform temperature T with a load of factor 2 (e = 2 alpha T = 0.04):
// - the displacements of the free stretch theta = 1 + e, u = e X, leave
//   no internal force (E = E_th exactly), where the linear thermal strain
//   would leave the stress of e^2 / 2 (E (e^2/2) / (1 - 2 nu) = 1.6);
// - calc_Heat_Rate_Forces is the derivative of the internal forces by the
//   load factor, lambda d/dlambda = f d/df: the central difference over the
//   load's factor, at random displacements;
// - the tangent stays the derivative of the internal forces by the
//   displacements with the heat in them (kinds without enhanced strains,
//   whose tangent is exact).
TEST(HeatedSolidNonlinear, FreeStretchIsForceFreeAndTheHeatRateIsTheDerivativeByTheLoadFactor) {
    Model2 model;
    const double alpha = 2e-4, T = 100.0, factor = 2.0;
    const double e = factor * alpha * T;
    MaterialBasis* mat = model.material(kE, kNu, 1.0, alpha);
    solids_test::FactorLoad load(factor);
    for (const Kind& k : every_Kind(model, mat)) {
        SCOPED_TRACE(k.name);
        ElementBasis* el = k.element;
        EXPECT_TRUE(el->heat_In_Nonlinear_Strain());
        for (Node* n : el->get_Nodes()) n->set_Node_Vector(NODAL_TEMPERATURE, Vector(1, T));
        Vector rate;
        // No temperature load listed: no heat to carry.
        EXPECT_FALSE(el->calc_Heat_Rate_Forces(rate));
        el->add_Load_Temperature(&load);

        // The free stretch.
        apply_Field(el, [e](const Point& x) { return Point{e * x[0], e * x[1], e * x[2]}; });
        Matrix K;
        Vector f;
        el->calc_Geo_Nln_Stiff(K, f);
        const double sigma = kE * alpha * T;  // 20, the scale of the stresses
        EXPECT_LE(largest(f), 1e-11 * sigma) << "free stretch";
        Matrix S;
        std::vector<int> codes;
        el->comp_Stress(S, codes);
        for (size_t p = 0; p < S.size1(); ++p)
            for (int j = 0; j < 6; ++j) EXPECT_NEAR(S(p, j), 0.0, 1e-11 * sigma) << p << "," << j;

        // The rate against the central difference over the load's factor.
        std::mt19937 gen(5);
        std::uniform_real_distribution<double> dist(-0.03, 0.03);
        const int nd = el->get_Nmb_Element_Dofs();
        Vector u(nd);
        for (int i = 0; i < nd; ++i) u(i) = dist(gen);
        set_Displacements(el->get_Nodes(), u);
        ASSERT_TRUE(el->calc_Heat_Rate_Forces(rate));
        ASSERT_EQ(static_cast<int>(rate.size()), nd);
        const double h = 1e-5;
        Vector fp, fm;
        load.activate_Yourself(factor + h);
        el->calc_Geo_Nln_Stiff(K, fp);
        load.activate_Yourself(factor - h);
        el->calc_Geo_Nln_Stiff(K, fm);
        load.activate_Yourself(factor);
        const double scale = largest(rate);
        EXPECT_GT(scale, 1.0);
        for (int i = 0; i < nd; ++i) EXPECT_NEAR(rate(i), factor * (fp(i) - fm(i)) / (2 * h), 1e-7 * scale) << i;

        // (The pentahedra repeat nodes, which a perturbation per slot cannot
        // move as one; their tangent has a test of its own.)
        if (k.name.find("EAS") == std::string::npos && k.name.find("penta") == std::string::npos)
            check_Tangent(el, 3);
        el->remove_Load_Temperature(&load);
    }
}
