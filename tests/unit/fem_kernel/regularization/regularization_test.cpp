// Element regularization: the quadratic functional's stiffness and
// right-hand side, the templates, and the refusal of other node counts.

#include "unit/fem_kernel/elements/membrane/MembraneFixtures.h"

#include "fem_kernel/regularization/Regularization_2D.h"
#include "control/Domain.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "math/solver/SolverSandiaLDL.h"
#include "support/LogCapture.h"
#include "support/ModelFixtures.h"

#include <memory>

#include <gtest/gtest.h>

#include <cmath>

using namespace membrane_test;
namespace ublas = boost::numeric::ublas;

namespace {

// Current positions (coordinates plus geometry update) in element DOF order.
Vector positions(ElementBasis* e) {
    Vector x(3 * e->get_Nodes().size());
    for (size_t a = 0; a < e->get_Nodes().size(); ++a) {
        Node* n = e->get_Nodes()[a];
        Node::Vector upd;
        if (!n->get_Node_Vector(GEOM_UPD, upd)) upd = Node::Vector(3, 0.0);
        x(3 * a) = n->get_X() + upd(0);
        x(3 * a + 1) = n->get_Y() + upd(1);
        x(3 * a + 2) = n->get_Z() + upd(2);
    }
    return x;
}

}  // namespace

TEST(Regularization, RightHandSideIsMinusKTimesPositionsAndIgnoresTranslations) {
    for (int type : {0, 1, 2}) {
        Model m;
        ElementMembrane1* e = m.element(1, {m.node(1, 0.1, 0, 0.2), m.node(2, 1.3, 0.1, 0), m.node(3, 1.1, 0.9, 0.3),
                                            m.node(4, -0.2, 1.2, 0)});
        RegularizationBasis* reg = e->set_Regularization(type, Matrix(0, 0));
        ASSERT_NE(dynamic_cast<Regularization_2D*>(reg), nullptr);
        Matrix K;
        Vector R;
        reg->calc_Regularization_Stiff_RHS(K, R);
        ASSERT_EQ(K.size1(), 12u);
        EXPECT_NEAR(ublas::norm_2(R + ublas::prod(K, positions(e))), 0.0, 1e-12) << type;
        // Move every node by the same vector through the geometry update.
        Node::Vector shift(3);
        shift(0) = 0.7; shift(1) = -0.3; shift(2) = 2.0;
        for (Node* n : m.nodes) n->set_Node_Vector(GEOM_UPD, shift);
        Matrix K2;
        Vector R2;
        reg->calc_Regularization_Stiff_RHS(K2, R2);
        EXPECT_NEAR(ublas::norm_2(R2 - R), 0.0, 1e-12) << type;
        EXPECT_NEAR(ublas::norm_frobenius(K2 - K), 0.0, 1e-12) << type;
    }
}

TEST(Regularization, TemplatesOfTheThreeTypes) {
    // Triangle: the same equilateral template for every type.
    for (int type : {0, 1, 2}) {
        Model m;
        ElementMembrane1* e = m.element(1, {m.node(1, 0, 0), m.node(2, 3, 0), m.node(3, 1, 2)});
        Regularization_2D reg(e, type, Matrix(0, 0));
        Matrix K;
        Vector R;
        reg.calc_Regularization_Stiff_RHS(K, R);
        EXPECT_DOUBLE_EQ(reg.get_Template()(0, 2), 0.5);
        EXPECT_DOUBLE_EQ(reg.get_Template()(1, 2), 0.866025403);
    }
    // Parallelogram with edges 1-2 of length 4 and 2-3 of length 3 at 60 degrees.
    const double c = 0.5, s = std::sqrt(3.0) / 2.0;
    Model m;
    ElementMembrane1* e = m.element(1, {m.node(1, 0, 0), m.node(2, 4, 0), m.node(3, 4 + 3 * c, 3 * s),
                                        m.node(4, 3 * c, 3 * s)});
    Regularization_2D type1(e, 1, Matrix(0, 0));
    Regularization_2D type2(e, 2, Matrix(0, 0));
    Matrix K;
    Vector R;
    type1.calc_Regularization_Stiff_RHS(K, R);
    type2.calc_Regularization_Stiff_RHS(K, R);
    // Type 1: distances between midpoints of opposite edges.
    const double b = std::hypot(4.0, 0.0);  // M23 - M14 is parallel to edge 1-2
    EXPECT_NEAR(type1.get_Template()(0, 2), b, 1e-12);
    EXPECT_NEAR(type1.get_Template()(1, 2), 3.0, 1e-12);  // the 4 x 3 rectangle for any angle
    EXPECT_DOUBLE_EQ(type1.get_Cosine(), 0.0);
    // Type 2: |P1-P2| x |P3-P2| and the cosine of the angle at node 2 (120 degrees).
    EXPECT_NEAR(type2.get_Template()(0, 1), 4.0, 1e-12);
    EXPECT_NEAR(type2.get_Template()(1, 2), 3.0, 1e-12);
    EXPECT_NEAR(type2.get_Cosine(), -0.5, 1e-12);
    // On the d x e template the parallelogram has the half metric
    // (1/2) [[1, -c], [-c, 1]], so Pi = x.K.x / 2 = d e (1 - c^2) = 9; the
    // type-1 rectangle 4 x 3 (edge 2-3 tilted) gives Pi = 4 * 3 * 1 = 12.
    const Vector x = positions(e);
    EXPECT_NEAR(0.5 * ublas::inner_prod(x, ublas::prod(K, x)), 12.0 * (1.0 - 0.25), 1e-12);
    Matrix K1;
    Vector R1;
    type1.calc_Regularization_Stiff_RHS(K1, R1);
    EXPECT_NEAR(0.5 * ublas::inner_prod(x, ublas::prod(K1, x)), 12.0, 1e-12);
    // A template given by the creator is kept, with c = 0.
    Matrix given = ublas::zero_matrix<double>(3, 4);
    given(0, 1) = given(0, 2) = 2.0;
    given(1, 2) = given(1, 3) = 1.0;
    Regularization_2D fixed(e, 2, given);
    fixed.calc_Regularization_Stiff_RHS(K, R);
    EXPECT_NEAR(ublas::norm_frobenius(fixed.get_Template() - given), 0.0, 0.0);
    EXPECT_DOUBLE_EQ(fixed.get_Cosine(), 0.0);
}

TEST(Regularization, TemplateShapedElementIsInItsMinimumAlongTheTrace) {
    // For the square template and an element equal to it, Pi is half the
    // template's trace integral: K is positive semi-definite with the rigid
    // translations in its kernel.
    Model m;
    ElementMembrane1* e = m.element(1, {m.node(1, -1, -1), m.node(2, 1, -1), m.node(3, 1, 1), m.node(4, -1, 1)});
    Regularization_2D reg(e, 0, Matrix(0, 0));
    Matrix K;
    Vector R;
    reg.calc_Regularization_Stiff_RHS(K, R);
    Vector tx(12, 0.0);
    for (size_t a = 0; a < 4; ++a) tx(3 * a) = 1.0;
    EXPECT_NEAR(ublas::norm_2(ublas::prod(K, tx)), 0.0, 1e-12);
    // Pi = x^T K x / 2 equals the integral of the template-metric trace / 2 = area = 4.
    const Vector x = positions(e);
    EXPECT_NEAR(0.5 * ublas::inner_prod(x, ublas::prod(K, x)), 4.0, 1e-12);
}

TEST(Regularization, AssemblyAddsTheRightHandSideThroughTheEquationNumbers) {
    Model m;
    ElementMembrane1* e = m.element(1, {m.node(1, 0, 0), m.node(2, 2, 0.3), m.node(3, 1.5, 1.4), m.node(4, 0.2, 1)});
    Domain domain(1, {e});
    SolverSandiaLDL solver(1);
    solver.count_Equations(&domain);
    ASSERT_EQ(solver.get_Num_Equations(), 12);
    std::unique_ptr<GlobalMatrixBasis> A(solver.create_GlobalSparseMatrix(&domain));
    std::unique_ptr<GlobalVectorBasis> F(solver.create_Vector());
    OLVEX_EXPECT_FATAL(e->calc_And_Ass_Regularization(*A, *F),
                       "Error in ElementBasis::calc_And_Ass_Regularization:\n.*Element 1 has no regularization");
    RegularizationBasis* reg = e->set_Regularization(2, Matrix(0, 0));
    // A vector of another system is refused, not written past its end.
    OLVEX_EXPECT_FATAL(
        {
            std::unique_ptr<GlobalVectorBasis> short_vector(new GlobalVectorC(4));
            reg->assemble_Vec_Global(Vector(12, 1.0), *short_vector);
        },
        "Error in RegularizationBasis::assemble_Vec_Global:\n"
        ".*equation number [0-9]+ lies outside the global vector of size 4");
    e->calc_And_Ass_Regularization(*A, *F);  // the element forwards to its regularization
    Matrix K;
    Vector R;
    reg->calc_Regularization_Stiff_RHS(K, R);
    for (size_t k = 0; k < 12; ++k) {
        const Node* n = e->get_Nodes()[k / 3];
        std::vector<int> eq;
        std::vector<double> wt;
        const_cast<Node*>(n)->get_Eqn_Nr_And_Weight(static_cast<int>(k % 3), eq, wt);
        ASSERT_EQ(eq.size(), 1u);
        EXPECT_DOUBLE_EQ(F->get_Value_At(eq[0] - 1), R(k));
    }
    // A second regularization replaces the first; the element frees the
    // replaced one, and the last one when it is destroyed.
    RegularizationBasis* second = e->set_Regularization(1, Matrix(0, 0));
    EXPECT_NE(dynamic_cast<Regularization_2D*>(second), nullptr);
}

TEST(Regularization, SixNodesEndTheRun) {
    OLVEX_EXPECT_FATAL(
        {
            std::vector<Node*> nodes;
            for (int i = 0; i < 6; ++i) nodes.push_back(new Node(i + 1, i, 0, 0));
            // A six-node element with three displacement DOFs per node.
            olvex_test::MatrixElement e(1, nullptr, nodes, {DISP_X, DISP_Y, DISP_Z}, 0);
            Regularization_2D reg(&e, 0, Matrix(0, 0));
            Matrix K;
            Vector R;
            reg.calc_Regularization_Stiff_RHS(K, R);
        },
        "error in regularizaton(.|\n)*integration rule is not defines for this number of nodes(.|\n)*"
        "Execution stopped!");
}
