// Construction, refusals and the displacement derivatives of the hexahedra.

#include "unit/fem_kernel/elements/solid/SolidsFixtures.h"

#include "fem_kernel/bound_con/ElementLoadGeneralDead.h"
#include "fem_kernel/eval_pt/EvalPtBasis.h"
#include "fem_kernel/material/linear_inelastic/elastoplastic/MatElastoplasticIsotropic.h"
#include "fem_kernel/material/nonlinear/elastic/hyperelasticity/MatNonLinHyperElastStVenKirIso.h"
#include "math/integration/NumIntRule.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace solids_test;
namespace ublas = boost::numeric::ublas;
using Matrix = ublas::matrix<double>;
using Vector = ublas::vector<double>;

TEST(HexaElement, ConstructionSetsDofsTypesAndEvaluationPoints) {
    Model model;
    // A node that a shell shares keeps its rotations.
    std::vector<Node*> nodes = model.nodes_Of(8, distorted_Map);
    // The rotations are added before the element is built, so the later check on ROT_Z shows that
    // the constructor leaves DOFs it does not use itself in place.
    nodes[2]->add_Dofs({ROT_X, ROT_Y, ROT_Z});
    auto* h8 = model.hexa<8, 1>(nodes, model.material(), model.property(8));
    for (Node* n : nodes)
        for (int t : {DISP_X, DISP_Y, DISP_Z}) EXPECT_NE(n->find_Dof(t), nullptr);
    EXPECT_NE(nodes[2]->find_Dof(ROT_Z), nullptr);
    // Starts with five dummy entries, so the comparison passes only if get_Dof_Types replaces the
    // contents; appending or overwriting the first three would leave 7s behind.
    std::vector<int> types = {7, 7, 7, 7, 7};
    h8->get_Dof_Types(types);
    EXPECT_EQ(types, (std::vector<int>{DISP_X, DISP_Y, DISP_Z}));
    EXPECT_EQ(h8->get_Element_Type(), 0);
    EXPECT_EQ(h8->get_Discretization_Type(), 11);
    EXPECT_EQ(h8->get_Nmb_Element_Dofs(), 24);
    EXPECT_EQ(h8->get_Nmb_Dofs_Per_Node(), 3);
    EXPECT_EQ(h8->get_IntRule(0, 0)->NumPts, 8);
    // A linear elastic material keeps no state: one null entry, flag clear.
    EXPECT_EQ(h8->get_EvalPts(), std::vector<EvalPtBasis*>{nullptr});
    EXPECT_FALSE(h8->has_EvalPts());
    auto* h20 = model.hexa<20, 1>(distorted_Map);
    auto* h27 = model.hexa<27, 1>(distorted_Map);
    EXPECT_EQ(h20->get_Discretization_Type(), 12);
    EXPECT_EQ(h27->get_Discretization_Type(), 13);
    EXPECT_EQ(h20->get_Nmb_Element_Dofs(), 60);
    EXPECT_EQ(h27->get_Nmb_Element_Dofs(), 81);
    EXPECT_EQ(h27->get_Prop_ID(), h27->get_Property()->get_ID());

    // An elastoplastic material: one evaluation point per integration point.
    model.materials.emplace_back(
        new MatElastoplasticIsotropic(2, 210000.0, 0.3, 7.85e-9, 0.0, 0.0, 235.0, 0.0, 0.0, "VON_MISES", 1.0));
    MaterialBasis* plastic = model.materials.back().get();
    // Expected point counts per integration: FULL gives 2x2x2 = 8 points for 8 nodes and 3x3x3 =
    // 27 for 20 nodes, REDUCED gives 1 and 8. Enhanced strains (M = 30) leave the count at 8.
    struct Case {
        ElementBasis* element;
        size_t points;
    } cases[] = {
        {model.hexa<8, 1>(model.nodes_Of(8, distorted_Map), plastic, model.property(8)), 8},
        {model.hexa<8, 1>(model.nodes_Of(8, distorted_Map), plastic, model.property(8, 0, "REDUCED")), 1},
        {model.hexa<8, 30>(model.nodes_Of(8, distorted_Map), plastic, model.property(8, 30)), 8},
        {model.hexa<20, 1>(model.nodes_Of(20, distorted_Map), plastic, model.property(20)), 27},
        {model.hexa<20, 1>(model.nodes_Of(20, distorted_Map), plastic, model.property(20, 0, "REDUCED")), 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.element->get_EvalPts().size(), c.points);
        EXPECT_TRUE(c.element->has_EvalPts());
        for (EvalPtBasis* p : c.element->get_EvalPts()) {
            EXPECT_NE(p, nullptr);
            // The points are freed by the test, so they must not be used through these elements
            // afterwards; has_EvalPts is asked before the loop.
            delete p;
        }
    }
}

TEST(HexaElement, BadConstructionsEndTheRun) {
    Model model;
    // Holds eight nodes at first; the ninth, pushed next, makes the count invalid for the
    // hexahedron.
    std::vector<Node*> nine = model.nodes_Of(8, distorted_Map);
    nine.push_back(model.node({5, 5, 5}));
    // The extra parentheses around the call are needed: the preprocessor would otherwise split the
    // macro argument at the comma inside hexa<8, 1>.
    OLVEX_EXPECT_FATAL((model.hexa<8, 1>(nine, model.material(), model.property(8))),
                       "Error in Hexa::Hexa:\n.*Unknown number of node objects \\(9\\) are appended to this element");
    // A valid count that is not the instantiation's own.
    OLVEX_EXPECT_FATAL((model.hexa<20, 1>(model.nodes_Of(8, distorted_Map), model.material(), model.property(8))),
                       "Error in Hexa::Hexa:\n.*Element 1 with 8 nodes cannot be built as a 20-node hexahedron");
    // Enhanced strains on the one-point rule.
    OLVEX_EXPECT_FATAL((model.hexa<8, 9>(distorted_Map, nullptr, "REDUCED")),
                       "Error in Hexa::Hexa:\n.*Element 1: property 1 asks for enhanced strains \\(EAS = 9\\), "
                       "which need the FULL integration;");
}

TEST(HexaElement, MirroredElementsAndUnsuitableMaterialsAreRefused) {
    Model model;
    // Faces exchanged: det J < 0 at every point.
    const auto mirrored = [](const Point& xi) {
        Point p = cube_Map(xi, 2.0);
        // cube_Map with edge 2 has the identity as its Jacobian; reversing z turns the determinant
        // into -1 everywhere. The reference volume is then 8 * (-1) = -8, and the density 2 gives
        // the mass -16.
        p[2] = 2.0 - p[2];
        return p;
    };
    auto* e = model.hexa<8, 1>(mirrored, model.material(1000.0, 0.3, 2.0));
    EXPECT_NEAR(e->comp_Volume_Ref(), -8.0, 1e-12);  // the queries keep the sign
    EXPECT_NEAR(e->comp_Mass(), -16.0, 1e-12);
    // Serves first as a printf format, whose %s takes the name of the method, and then as a
    // regular expression. Any other percent sign in it would have to be doubled; the bracketed
    // part accepts whichever integration point is reported.
    const char* det_error =
        "Error in ElementSolidHexa1::%s:\n.*Element 1: Jacobian determinant -1 at the point \\([^)]*\\) is not "
        "positive.\n.*The element is degenerate or its node order is mirrored. Exit!";
    char buffer[400];
    Matrix K;
    std::snprintf(buffer, sizeof buffer, det_error, "calc_Geo_Lin_Stiff");
    OLVEX_EXPECT_FATAL(e->calc_Geo_Lin_Stiff(K), buffer);
    std::snprintf(buffer, sizeof buffer, det_error, "comp_mass_matrix");
    OLVEX_EXPECT_FATAL(e->comp_mass_matrix(K, false), buffer);
    ElementLoadGeneralDead load(1, nullptr, {e}, {0.0, 0.0, -1.0}, 1.0);
    load.activate_Yourself(1.0);
    Vector F;
    std::snprintf(buffer, sizeof buffer, det_error, "calc_Load_Dead");
    OLVEX_EXPECT_FATAL(e->calc_Load_Dead(&load, F), buffer);

    model.materials.emplace_back(new MatNonLinHyperElastStVenKirIso(3, 1000.0, 0.3, 1.0));
    // The second element of the model, on nodes 9 to 16 because the mirrored one took 1 to 8. The
    // message about missing results below therefore names element 2 and Node 9.
    auto* nonlinear = model.hexa<8, 9>(distorted_Map, model.materials.back().get());
    OLVEX_EXPECT_FATAL(nonlinear->calc_Geo_Lin_Stiff(K), "The selected material is not suitable for a linear analysis.");
    // The nonlinear stiffness needs the displacement results of every node;
    // a temperature load needs "Alpha_T", which this material lacks.
    OLVEX_EXPECT_FATAL(nonlinear->calc_Geo_Nln_Stiff(K, F),
                       "ElementBasis::get_Own_Dof_Results: requested result not available\n.*at element 2, "
                       "requesting result 1 from Node 9\n.*Exit!");
    // The dead load merely fills the load argument; the messages expected here and in the next
    // check concern the material and the geometry.
    OLVEX_EXPECT_FATAL(nonlinear->calc_Load_Temperature(&load, F), "get_Eng_Constant has been called with another string.");
    std::snprintf(buffer, sizeof buffer, det_error, "calc_Load_Temperature");
    OLVEX_EXPECT_FATAL(e->calc_Load_Temperature(&load, F), buffer);
    // Zero displacements are stored first, since without results under key 1 the nonlinear
    // stiffness can end with the missing-result message seen above instead of the determinant
    // error.
    for (Node* n : e->get_Nodes()) n->set_Result2Dofs(1, {DISP_X, DISP_Y, DISP_Z}, Vector(3, 0.0));
    std::snprintf(buffer, sizeof buffer, det_error, "calc_Geo_Nln_Stiff");
    OLVEX_EXPECT_FATAL(e->calc_Geo_Nln_Stiff(K, F), buffer);
}

namespace {

// A hexahedron whose nonlinear stiffness and internal forces are a known
// quadratic function of its displacements u (result key 1):
//   f(u) = K0 u + (u^T S u / 2) a,   K(u) = K0 + (a . u) S.
class StandIn : public ElementSolidHexa1<8, 1> {
public:
    StandIn(std::vector<Node*> nodes, MaterialBasis* mat, PropertySolidHexa1* prop)
        : ElementSolidHexa1<8, 1>(1, nullptr, nodes, mat, prop), K0(24, 24), S(24, 24), a(24) {
        for (int i = 0; i < 24; ++i) {
            a(i) = std::cos(0.4 * i);
            for (int j = 0; j < 24; ++j) {
                // K0 is deliberately not symmetric: entry (0, 1) is sin(3) and entry (1, 0) is
                // sin(2). Exchanged rows and columns in DF would therefore show up.
                K0(i, j) = std::sin(1.0 + i + 2.0 * j);
                // S depends on i + j only and is thus symmetric, which the expected derivatives
                // need: the gradient of u^T S u / 2 is S u only for a symmetric S.
                S(i, j) = std::cos(0.3 * (i + j)) + (i == j ? 2.0 : 0.0);
            }
        }
    }
    using ElementBasis::calc_Geo_Nln_Stiff;
    // Reads u from the nodes' results at each call, so a step that the caller stores there takes
    // effect. K is not the derivative of F, which is K0 + a (S u)^T; a DF taken from K instead of
    // from differences of F would fail the test.
    void calc_Geo_Nln_Stiff(Matrix& K, Vector& F) override {
        const Vector u = get_Own_Dof_Results(1);
        K = K0 + ublas::inner_prod(a, u) * S;
        F = ublas::prod(K0, u) + (0.5 * ublas::inner_prod(u, ublas::prod(S, u))) * a;
        ++calls;
    }
    Matrix K0, S;
    Vector a;
    int calls = 0;
};

// Writes only the three translations, entries 3n to 3n + 2 for node n, so rotations stored on a
// shared node keep their values.
void set_Displacements(const std::vector<Node*>& nodes, const Vector& u) {
    for (size_t n = 0; n < nodes.size(); ++n) {
        Vector d(3);
        for (int k = 0; k < 3; ++k) d(k) = u(3 * n + k);
        nodes[n]->set_Result2Dofs(1, {DISP_X, DISP_Y, DISP_Z}, d);
    }
}

}  // namespace

TEST(HexaElement, DisplacementDerivativesOfTheNonlinearStiffness) {
    Model model;
    std::vector<Node*> nodes = model.nodes_Of(8, parallelepiped_Map);
    // This node carries six DOFs, yet the element's vectors must still have 24 entries; the
    // rotation value 0.25 must neither enter them nor be changed.
    nodes[5]->add_Dofs({ROT_X, ROT_Y, ROT_Z});  // shared with a shell
    nodes[5]->set_Result2Dofs(1, {ROT_X, ROT_Y, ROT_Z}, Vector(3, 0.25));
    StandIn e(nodes, model.material(), model.property(8));
    Vector u(24);
    // Values lie between 0.4 and 0.6, well away from zero; the state at rest has its own check
    // further down.
    for (int i = 0; i < 24; ++i) u(i) = 0.5 + 0.1 * std::sin(2.0 * i);
    set_Displacements(nodes, u);
    // Snapshot of the result maps, taken node by node in the order of get_Dofs. The comparison
    // after the derivatives walks the same order with a running index, so both loops must stay
    // alike.
    std::vector<std::map<int, double>> before;
    for (Node* n : nodes)
        for (const auto& d : n->get_Dofs()) before.push_back(d.second->get_Results());

    Matrix K, DKU, DF;
    Vector u_out, UKU;
    const double eps = 1e-7;
    e.comp_Nln_Stiff_Displ_Derivs(K, u_out, DKU, UKU, DF, eps);
    EXPECT_EQ(e.calls, 25);  // the unperturbed state and one per own DOF
    ASSERT_EQ(DKU.size1(), 24u);
    ASSERT_EQ(DF.size2(), 24u);
    ASSERT_EQ(UKU.size(), 24u);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(u_out(i), u(i));
    const Matrix K_expected = e.K0 + ublas::inner_prod(e.a, u) * e.S;
    EXPECT_NEAR(ublas::norm_inf(Matrix(K - K_expected)), 0.0, 1e-12);
    const Vector Su = ublas::prod(e.S, u);
    const double uSu = ublas::inner_prod(u, Su);
    for (int i = 0; i < 24; ++i) {
        // Row i belongs to the derivative by u(i). As dK/du(i) = a(i) S, the product with u is
        // a(i) S u, and a further product with u gives a(i) u^T S u.
        EXPECT_NEAR(UKU(i), e.a(i) * uSu, 1e-6 * std::fabs(uSu)) << i;
        for (int c = 0; c < 24; ++c) {
            EXPECT_NEAR(DKU(i, c), e.a(i) * Su(c), 1e-6 * ublas::norm_inf(Su)) << i << "," << c;
            // DF is stored transposed to a usual tangent: the row is the displacement stepped, the
            // column the force component. F is quadratic, so a one-sided step h leaves an error of
            // h S(i, i) a(c) / 2, which the tolerance has to cover.
            EXPECT_NEAR(DF(i, c), e.K0(c, i) + Su(i) * e.a(c), 1e-6 * (1 + ublas::norm_inf(Su))) << i << "," << c;
        }
    }
    // Every DOF result is as before, the shell's rotations included.
    size_t k = 0;
    for (Node* n : nodes)
        for (const auto& d : n->get_Dofs()) EXPECT_EQ(d.second->get_Results(), before[k++]);

    // At rest, each DOF is stepped by eps times the mean edge length: the
    // rows stay finite and DF holds the columns of K0.
    set_Displacements(nodes, Vector(24, 0.0));
    e.comp_Nln_Stiff_Displ_Derivs(K, u_out, DKU, UKU, DF, 1e-6);
    for (int i = 0; i < 24; ++i) {
        EXPECT_TRUE(std::isfinite(UKU(i)));
        // Exact zeros are expected because both products contain the unperturbed u, which is zero
        // here.
        EXPECT_EQ(UKU(i), 0.0);
        for (int c = 0; c < 24; ++c) {
            EXPECT_EQ(DKU(i, c), 0.0);
            // The mean edge is about 3.2, so the step is about 3.2e-6; with S(i, i) at most 3, the
            // quadratic term adds less than 5e-6, well below 1e-4.
            EXPECT_NEAR(DF(i, c), e.K0(c, i), 1e-4) << i << "," << c;
        }
    }

    // The combined operation: the stand-in's stiffness and forces, then the
    // same mass matrix as the linear one.
    set_Displacements(nodes, u);
    Matrix Kn, Mn, Kl, Ml;
    Vector Fn;
    // K_expected was formed at u, so the displacements had to be put back after the check at rest.
    e.calc_Geo_Nln_Stiff_Mass(Kn, Mn, Fn, 0);
    e.calc_Geo_Lin_Stiff_Mass(Kl, Ml, 0);
    EXPECT_NEAR(ublas::norm_inf(Matrix(Kn - K_expected)), 0.0, 1e-12);
    EXPECT_EQ(ublas::norm_inf(Matrix(Mn - Ml)), 0.0);
    // Guards the exact comparison above, which two zero mass matrices would also pass.
    EXPECT_GT(ublas::norm_inf(Mn), 0.0);
}
