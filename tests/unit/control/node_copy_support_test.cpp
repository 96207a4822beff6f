// Node copies of the analyses that give a group of elements a node of their
// own (cutting patterns where parts meet, form finding where elements of
// both Lagrange types meet): the triangles that take the node as a support
// node from an element that moves to the copy take the copy too.

#include "unit/fem_kernel/elements/shell8/Shell8Fixtures.h"

#include "control/analysis/AnalysisBasis.h"
#include "fem_kernel/elements/shell8/ElementShell8_smoothed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

using namespace shell8_test;

namespace {

// The analyses' node copy, as the analyses that copy nodes call it.
struct Copying : AnalysisBasis {
    using AnalysisBasis::repoint_Element;
};

}  // namespace

// A curved patch of 2 x 2 squares (3 x 3 nodes on a cylinder of radius 2)
// cut along the first diagonal, the second or alternating; each of its
// nodes in turn is copied and every element holding it moves to the copy,
// as an analysis moves a group. That is a renaming of the node: every
// element's assembly nodes are those before with the copy in the node's
// place (its neighbours' opposite nodes the same), and the node is left
// without elements holding it or taking it.
TEST(NodeCopies, TrianglesTakingTheNodeFromAnElementThatMovesTakeTheCopy) {
    const Cut cuts[] = {Cut::kFirstDiagonal, Cut::kSecondDiagonal, Cut::kAlternating};
    for (Cut cut : cuts)
        for (size_t copied = 0; copied < 9; ++copied) {
            Model m;
            curved_Patch(m, 2, false, cut, 0.3);
            s8_set_triangle_neighbours(std::vector<ElementBasis*>(m.elements.begin(), m.elements.end()));
            Node* node = m.nodes[copied];
            Node* copy = m.node(node->get_X(), node->get_Y(), node->get_Z());
            // Expected: the assembly nodes and opposite nodes renamed.
            auto renamed = [&](Node* n) { return n == node ? copy : n; };
            std::vector<std::vector<Node*>> assembly(m.elements.size());
            std::vector<std::array<Node*, 3>> opposite(m.elements.size());
            std::vector<ElementBasis*> takers;
            for (size_t e = 0; e < m.elements.size(); ++e) {
                for (Node* n : m.elements[e]->get_Assembly_Nodes()) assembly[e].push_back(renamed(n));
                for (int k = 0; k < 3; ++k) opposite[e][k] = renamed(m.elements[e]->get_Smoothing_Neighbour(k));
                const auto& support = m.elements[e]->get_Support_Nodes();
                if (std::find(support.begin(), support.end(), node) != support.end())
                    takers.push_back(m.elements[e]);
            }
            const std::vector<ElementBasis*> holders = node->get_Neighbour_Elems(1);
            for (ElementBasis* element : holders) Copying::repoint_Element(element, node, copy);

            const std::string name = "cut " + std::to_string(static_cast<int>(cut)) + ", node " +
                                     std::to_string(copied + 1);
            for (size_t e = 0; e < m.elements.size(); ++e) {
                EXPECT_EQ(m.elements[e]->get_Assembly_Nodes(), assembly[e]) << name << ", element " << e + 1;
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(m.elements[e]->get_Smoothing_Neighbour(k), opposite[e][k])
                        << name << ", element " << e + 1 << ", edge " << k;
            }
            EXPECT_TRUE(node->get_Supported_Elem_List().empty()) << name;
            EXPECT_TRUE(node->get_Neighbour_Elems(1).empty()) << name;
            std::vector<ElementBasis*> taking_copy = copy->get_Supported_Elem_List();
            std::sort(taking_copy.begin(), taking_copy.end());
            std::sort(takers.begin(), takers.end());
            EXPECT_EQ(taking_copy, takers) << name;
        }
}
