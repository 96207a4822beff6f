// The NURBS response-surface materials and their evaluation points, on
// laws whose stress and slope are known in closed form.

#include "unit/math/nurbs/NurbsTestTools.h"

#include "fem_kernel/eval_pt/eval_nonLinElast/EvalPtnonLinElastNurbs1D.h"
#include "fem_kernel/eval_pt/eval_nonLinElast/EvalPtnonLinElastNurbs2D.h"
#include "fem_kernel/material/nonlinear/elastic/response_surface/MatNonLinElastNurbs1D.h"
#include "fem_kernel/material/nonlinear/elastic/response_surface/MatNonLinElastNurbs2D.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Vector = MaterialBasis::Vector;
using Matrix = MaterialBasis::Matrix;

Vector vec(std::initializer_list<double> values) {
    Vector v(values.size());
    std::size_t i = 0;
    for (double x : values) v(i++) = x;
    return v;
}

// The straight line (0, 0, 0) - (1, 2, 0): stress = 2 strain.
Nurbs1D* line_Curve() { return nurbs_test::make_Curve(1, 1, {0, 0, 1, 1}, {{0, 0, 0, 1}, {1, 2, 0, 1}}); }

// The quadratic Bezier law through (0, 0), (0.005, 1050), (0.01, 1500):
// strain = 0.01 t, stress = 2100 t - 600 t^2, so the slope is
// (2100 - 1200 t) / 0.01 and the slope at zero strain 210000.
Nurbs1D* quadratic_Curve() {
    return nurbs_test::make_Curve(2, 2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0, 1}, {0.005, 1050, 0, 1}, {0.01, 1500, 0, 1}});
}

// The plane z = a x + b y over [-0.1, 0.1]^2 as a bilinear patch (x along u).
Nurbs2D* plane(int id, double a, double b) {
    auto corner = [a, b](double x, double y) { return nurbs_test::PointData{x, y, a * x + b * y, 1.0}; };
    return nurbs_test::make_Patch(id, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1},
                                  {{corner(-0.1, -0.1), corner(-0.1, 0.1)}, {corner(0.1, -0.1), corner(0.1, 0.1)}});
}

// S12 = 2 E12 over [-0.1, 0.1].
Nurbs1D* shear_Line() { return nurbs_test::make_Curve(3, 1, {0, 0, 1, 1}, {{-0.1, -0.2, 0, 1}, {0.1, 0.2, 0, 1}}); }

}  // namespace

TEST(ResponseSurface1D, StraightLineAndQuadraticLawGiveTheirStressAndSlope) {
    struct Case {
        const char* name;
        Nurbs1D* curve;
        double strain, stress, tangent;
    };
    std::unique_ptr<Nurbs1D> line(line_Curve()), quadratic(quadratic_Curve());
    const Case cases[] = {
        {"line", line.get(), 0.5, 1.0, 2.0},
        // t = 0.25: 2100 / 4 - 600 / 16 = 487.5; (2100 - 300) / 0.01 = 180000.
        {"quadratic", quadratic.get(), 0.0025, 487.5, 180000.0},
        // t = 0: the slope that linear statics uses.
        {"quadratic at zero", quadratic.get(), 0.0, 0.0, 210000.0},
    };
    for (const Case& c : cases) {
        MatNonLinElastNurbs1D material(7, 7.85e-9, 20, 1e-12, 5, c.curve);
        std::unique_ptr<EvalPtBasis> point(material.initialize_Eval_Pt(0, 0, 0));
        ASSERT_NE(dynamic_cast<EvalPtnonLinElastNurbs1D*>(point.get()), nullptr);
        Vector strain = vec({c.strain});
        Matrix D;
        Vector S;
        material.calc_Tangent_Modulus_And_Stress(0, strain, 0, point.get(), nullptr, D, S);
        ASSERT_EQ(D.size1(), 1u);
        ASSERT_EQ(S.size(), 1u);
        EXPECT_NEAR(S(0), c.stress, 1e-9 * (1.0 + c.stress)) << c.name;
        EXPECT_NEAR(D(0, 0), c.tangent, 1e-9 * c.tangent) << c.name;
        // The separate operations agree, on a fresh point as on the used one.
        std::unique_ptr<EvalPtBasis> fresh(material.initialize_Eval_Pt(0, 0, 1));
        Matrix D2;
        Vector S2;
        material.calc_Stress(0, strain, 0, fresh.get(), nullptr, S2);
        material.calc_Tangent_Modulus(0, strain, 0, fresh.get(), nullptr, D2);
        EXPECT_NEAR(S2(0), S(0), 1e-9 * (1.0 + c.stress)) << c.name;
        EXPECT_NEAR(D2(0, 0), D(0, 0), 1e-9 * c.tangent) << c.name;
        EXPECT_EQ(strain(0), c.strain) << c.name;  // the caller's strain is untouched
    }
}

TEST(ResponseSurface1D, TheSameStrainSearchesOnceAndAChangedStrainSearchesAgain) {
    std::unique_ptr<Nurbs1D> curve(line_Curve());
    MatNonLinElastNurbs1D material(1, 1.0, 20, 1e-12, 0, curve.get());
    std::unique_ptr<EvalPtBasis> point(material.initialize_Eval_Pt(0, 0, 0));
    Vector strain = vec({0.5});
    Vector S;
    material.calc_Stress(0, strain, 0, point.get(), nullptr, S);
    EXPECT_NEAR(S(0), 1.0, 1e-12);  // u = 0.5

    // Move the curve's end from (1, 2) to (2, 2): a new search would find
    // u = 0.25 and the stress 0.5; the cached u = 0.5 still gives 1.0.
    NurbsVector end = nurbs_test::vec({2, 2, 0});
    curve->get_Ctrl_Pts()[1]->set_Position(end);
    material.calc_Stress(0, strain, 0, point.get(), nullptr, S);
    EXPECT_NEAR(S(0), 1.0, 1e-12);
    // A changed strain searches on the moved curve: u = 0.3, stress 0.6.
    strain(0) = 0.6;
    material.calc_Stress(0, strain, 0, point.get(), nullptr, S);
    EXPECT_NEAR(S(0), 0.6, 1e-12);
    EXPECT_EQ(strain(0), 0.6);
    auto* nurbs_point = dynamic_cast<EvalPtnonLinElastNurbs1D*>(point.get());
    EXPECT_TRUE(nurbs_point->is_Param_Updated());
    Vector stored;
    nurbs_point->get_Strain(stored);
    EXPECT_EQ(stored(0), 0.6);
}

TEST(ResponseSurface1D, FreshPointAndZeroStrainAlwaysCountAsChanged) {
    EvalPtnonLinElastNurbs1D point(0, 0, 0);
    EXPECT_FALSE(point.is_Param_Updated());
    EXPECT_FALSE(point.check_Update_Parameter(0, vec({0.0})));  // stored 0: the quotient is NaN
    point.set_Strain(vec({1e-3}));
    EXPECT_TRUE(point.check_Update_Parameter(0, vec({1e-3})));
    EXPECT_FALSE(point.check_Update_Parameter(0, vec({1e-3 * (1.0 + 1e-14)})));
}

TEST(ResponseSurface1D, RefusalsEndTheRun) {
    std::unique_ptr<Nurbs1D> curve(line_Curve());
    MatNonLinElastNurbs1D material(4, 2.5, 20, 1e-12, 0, curve.get());
    EXPECT_EQ(material.get_Eng_Constant("Rho"), 2.5);
    EXPECT_EQ(material.get_Mat_Type(), "ResponseSurfaceNurbs1D");
    EXPECT_TRUE(material.is_Nonlinear());
    std::unique_ptr<EvalPtBasis> point(material.initialize_Eval_Pt(0, 0, 0));
    std::unique_ptr<EvalPtBasis> plane_point(material.initialize_Eval_Pt(0, 1, 0));
    Vector two = vec({0.1, 0.2});
    Vector one = vec({0.1});
    Vector S;
    Matrix D;
    OLVEX_EXPECT_FATAL(material.calc_Stress(0, two, 0, point.get(), nullptr, S),
                       "GL-Strain tensor does not match with the chosen material mode");
    OLVEX_EXPECT_FATAL(material.calc_Stress(0, one, 0, plane_point.get(), nullptr, S),
                       "MatNonLinElastNurbs1D: Material mode does not match with the chosen response surface Nurbs 1D");
    OLVEX_EXPECT_FATAL(material.calc_Tangent_Modulus(1, one, 0, point.get(), nullptr, D),
                       "EA_Cauchy: not implemented yet");
    OLVEX_EXPECT_FATAL(material.get_Eng_Constant("E"), "get_Eng_Constant has been called with another string.");
    OLVEX_EXPECT_FATAL(dynamic_cast<EvalPtnonLinElastNurbs1D*>(point.get())->set_Strain(two),
                       "GL-Strain tensor does not match with the chosen material mode");
}

TEST(ResponseSurface1D, ACurveWithoutStrainChangeHasNoTangent) {
    // The strain coordinate is 0 all along: dE/du = 0.
    std::unique_ptr<Nurbs1D> curve(nurbs_test::make_Curve(5, 1, {0, 0, 1, 1}, {{0, 0, 0, 1}, {0, 1, 0, 1}}));
    MatNonLinElastNurbs1D material(9, 1.0, 20, 1e-12, 0, curve.get());
    std::unique_ptr<EvalPtBasis> point(material.initialize_Eval_Pt(0, 0, 0));
    Vector strain = vec({0.0});
    Matrix D;
    OLVEX_EXPECT_FATAL(material.calc_Tangent_Modulus(0, strain, 0, point.get(), nullptr, D),
                       "MatNonLinElastNurbs1D: material 9 has no tangent at the strain 0.0+e\\+00");
}

TEST(ResponseSurface2D, PlanesAndLineGiveTheConstantTangentAgainstEngineeringShear) {
    std::unique_ptr<Nurbs2D> s11(plane(1, 3.0, 1.0)), s22(plane(2, 1.0, 3.0));
    std::unique_ptr<Nurbs1D> s12(shear_Line());
    MatNonLinElastNurbs2D material(3, 1.0, 20, 1e-13, 0, s11.get(), s22.get(), s12.get());
    EXPECT_EQ(material.get_Mat_Type(), "ResponseSurfaceNurbs2D");
    std::unique_ptr<EvalPtBasis> point(material.initialize_Eval_Pt(0, 1, 2));
    EXPECT_EQ(point->get_ID(), 2);
    // Entry (2, 2) acts on gamma = 2 E12: 1/2 dS12/dE12 = 1.
    const double expected[3][3] = {{3, 1, 0}, {1, 3, 0}, {0, 0, 1}};
    const std::vector<Vector> strains = {vec({0.0, 0.0, 0.0}), vec({0.01, -0.02, 0.005}),
                                         vec({-0.07, 0.033, -0.09}), vec({0.099, 0.099, 0.0})};
    for (const Vector& given : strains) {
        Vector strain = given;
        Matrix D;
        Vector S;
        material.calc_Tangent_Modulus_And_Stress(0, strain, 1, point.get(), nullptr, D, S);
        ASSERT_EQ(D.size1(), 3u);
        ASSERT_EQ(D.size2(), 3u);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(D(i, j), expected[i][j], 1e-12) << i << j;
        const double E11 = given(0), E22 = given(1), E12 = given(2);
        EXPECT_NEAR(S(0), 3 * E11 + E22, 1e-14);
        EXPECT_NEAR(S(1), E11 + 3 * E22, 1e-14);
        EXPECT_NEAR(S(2), 2 * E12, 1e-14);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(strain(i), given(i));

        Vector S2;
        material.calc_Stress(0, strain, 1, point.get(), nullptr, S2);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(S2(i), S(i), 1e-15);
    }
    std::vector<Vector> parameters;
    dynamic_cast<EvalPtnonLinElastNurbs2D*>(point.get())->get_Nurbs_Parameters(parameters);
    ASSERT_EQ(parameters.size(), 3u);
    EXPECT_EQ(parameters[0].size(), 2u);
    EXPECT_EQ(parameters[1].size(), 2u);
    EXPECT_EQ(parameters[2].size(), 1u);
    // (0.099, 0.099) lies at u = v = 0.995 of both planes; E12 = 0 at 0.5.
    EXPECT_NEAR(parameters[0](0), 0.995, 1e-12);
    EXPECT_NEAR(parameters[1](1), 0.995, 1e-12);
    EXPECT_NEAR(parameters[2](0), 0.5, 1e-12);
}

TEST(ResponseSurface2D, RefusalsEndTheRun) {
    std::unique_ptr<Nurbs2D> s11(plane(1, 3.0, 1.0)), s22(plane(2, 1.0, 3.0));
    std::unique_ptr<Nurbs1D> s12(shear_Line());
    MatNonLinElastNurbs2D material(3, 1.0, 20, 1e-13, 0, s11.get(), s22.get(), s12.get());
    std::unique_ptr<EvalPtBasis> truss_point(material.initialize_Eval_Pt(0, 0, 0));
    EvalPtnonLinElastNurbs2D point(0, 1, 0);
    Vector strain = vec({0.01, 0.0, 0.0});
    Vector S;
    OLVEX_EXPECT_FATAL(material.calc_Stress(0, strain, 1, truss_point.get(), nullptr, S),
                       "MatNonLinElastNurbs2D: Material mode does not match with the chosen response surface Nurbs 2D");
    Vector short_strain = vec({0.01});
    OLVEX_EXPECT_FATAL(material.calc_Stress(0, short_strain, 1, &point, nullptr, S),
                       "GL-Strain tensor does not match with the chosen material mode");
    OLVEX_EXPECT_FATAL(point.check_Update_Parameter(1, strain), "Please provide a Green-Lagrange strain tensor");
    OLVEX_EXPECT_FATAL(point.check_Update_Parameter(2, strain),
                       "The requested conjungated work pair is not available");
    point.set_Strain(strain);
    point.calc_Nurbs_Param(s11.get(), s22.get(), s12.get(), 20, 1e-13);
    OLVEX_EXPECT_FATAL(point.calc_Nurbs_Param(s11.get(), s22.get(), s12.get(), 20, 1e-13),
                       "EvalPtnonLinElastNurbs: Strain tensor is not up to date");
    OLVEX_EXPECT_FATAL(material.get_Eng_Constant("E"), "get_Eng_Constant has been called with another string.");
}

TEST(ResponseSurface2D, ASingularSurfaceJacobianHasNoTangent) {
    // The S11 surface has y = 0 everywhere: its (E11, E22) Jacobian is singular.
    std::unique_ptr<Nurbs2D> flat(nurbs_test::make_Patch(
        1, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, {{{-0.1, 0, 0, 1}, {-0.1, 0, 0, 1}}, {{0.1, 0, 0, 1}, {0.1, 0, 0, 1}}}));
    std::unique_ptr<Nurbs2D> s22(plane(2, 1.0, 3.0));
    std::unique_ptr<Nurbs1D> s12(shear_Line());
    MatNonLinElastNurbs2D material(6, 1.0, 20, 1e-13, 0, flat.get(), s22.get(), s12.get());
    std::unique_ptr<EvalPtBasis> point(material.initialize_Eval_Pt(0, 1, 0));
    Vector strain = vec({0.0, 0.0, 0.0});
    Matrix D;
    OLVEX_EXPECT_FATAL(material.calc_Tangent_Modulus(0, strain, 1, point.get(), nullptr, D),
                       "material 6 has no tangent at the strain.*\n.*Jacobian of its S11-E11-E22 surface is singular");
}
