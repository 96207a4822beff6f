// The fibre directions of a pattern, computed on a model read in process:
// the form's local axes for a flat pattern, and the fibres that end the run.

#include "support/LogCapture.h"
#include "unit/control/cutting_pattern/CompensationModels.h"
#include "unit/input/ReaderFixture.h"

#include "control/Part.h"
#include "control/analysis/cutting_pattern/AnalysisCuttingPattern.h"
#include "fem_kernel/elements/membrane1/ElementMembrane1.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyMembrane1.h"
#include "input/InputControl.h"

#include <gtest/gtest.h>

using namespace compensation_test;

namespace {

class PatternFibreTest : public ReaderTest {
protected:
    // The unit square of 2 x 2 quads in z = 0, B = y, support type 3 (nodes 1
    // and 2 along +x: no turn), flattened and supported, no compensation yet.
    AnalysisCuttingPattern* flattened_Square(double accuracy) {
        // A fresh registry for each model of a test.
        delete registry;
        registry = new GlobalObjectManager();
        InputOlvex::Analysis_Map.clear();
        InputOlvex::Domain_Map.clear();
        InputOlvex::CompCase_Map.clear();
        InputOlvex::Output_Map.clear();
        std::map<int, Point> nodes;
        std::vector<Quad> quads;
        grid(
            2, 2,
            [](int i, int j) {
                return Point{0.5 * i, 0.5 * j, 0.0};
            },
            nodes, quads);
        Settings s;
        s.bc = 3;
        s.accuracy = accuracy;
        write("master.dat", model(nodes, quads, s));
        InputControl control("master.dat", "out", dir + "/", registry);
        control.load_Problem();
        auto* analysis = dynamic_cast<AnalysisCuttingPattern*>(InputOlvex::Analysis_Map.at(1));
        analysis->prepare_Data4Analysis();
        analysis->comp_InitialFlattening();
        analysis->prepare_Domain4Analysis();
        return analysis;
    }
};
using PatternFibreDeathTest = PatternFibreTest;

}  // namespace

TEST_F(PatternFibreTest, FlatPatternEqualToTheFormTakesTheFormsLocalAxes) {
    AnalysisCuttingPattern* analysis = flattened_Square(1e-10);
    ASSERT_NE(analysis, nullptr);
    ElementBasis::Matrix S;
    analysis->comp_FiberDirection(0, nullptr, S);
    // B x n = y x z = x; fibre 2 = x x z = -y.
    const double expected[3][2] = {{1, 0}, {0, -1}, {0, 0}};
    ASSERT_EQ(S.size1(), 3u);
    ASSERT_EQ(S.size2(), 2u);
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 2; ++j) EXPECT_NEAR(S(i, j), expected[i][j], 1e-12) << i << ", " << j;
    ASSERT_EQ(analysis->get_Pattern_Elements()[0].size(), 4u);
    for (ElementMembrane1* element : analysis->get_Pattern_Elements()[0]) {
        const ElementBasis::Matrix F = element->get_Property()->get_Fiber_Directions();
        for (size_t i = 0; i < 3; ++i)
            for (size_t j = 0; j < 2; ++j) EXPECT_EQ(F(i, j), S(i, j));
    }
}

TEST_F(PatternFibreDeathTest, FibreLeavingThePlaneEndsTheRunWhicheverSide) {
    // The pattern tilted about y (z = +-x / 2): fibre 1 gets z = +-1/sqrt(5).
    for (double slope : {0.5, -0.5}) {
        AnalysisCuttingPattern* analysis = flattened_Square(1e-6);
        ASSERT_NE(analysis, nullptr);
        for (Node* node : analysis->get_Pattern_Nodes()[0]) {
            Node::Vector v;
            ASSERT_TRUE(node->get_Node_Vector(PROJ_VEC, v));
            v(2) += slope * (node->get_X() + v(0));
            node->set_Node_Vector(PROJ_VEC, v);
        }
        ElementBasis::Matrix S;
        OLVEX_EXPECT_FATAL(analysis->comp_FiberDirection(0, nullptr, S),
                           "Fiber directions are not orthogonal to xy_Plane! Exit!");
    }
}

TEST_F(PatternFibreDeathTest, FibresThatCancelEndTheRun) {
    // The left column of quads with B = -y: its first local axis is -x and
    // cancels the right column's +x exactly (equal areas).
    AnalysisCuttingPattern* analysis = flattened_Square(1e-6);
    ASSERT_NE(analysis, nullptr);
    const auto& elements = analysis->get_Pattern_Elements()[0];
    ASSERT_EQ(elements.size(), 4u);
    ElementBasis::Matrix ab(3, 2, 0.0), fib(3, 2, 0.0);
    ab(0, 0) = 1.0;
    ab(1, 1) = -1.0;
    PropertyMembrane1 reversed(99, 1.0, 1.0, 1.0, 0.0, ab, "TOTAL", false, fib);
    elements[0]->set_Property(&reversed);
    elements[2]->set_Property(&reversed);
    ElementBasis::Matrix S;
    OLVEX_EXPECT_FATAL(analysis->comp_FiberDirection(0, nullptr, S),
                       "The mean fibre direction of the pattern has zero length!");
}
