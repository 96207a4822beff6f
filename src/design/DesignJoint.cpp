#include "design/DesignJoint.h"

#include "control/GlobalObjectManager.h"
#include "design/DesignControl.h"
#include "design/DesignElement2D.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyBasis.h"
#include "math/NURBS_Toolbox/CtrlPt.h"
#include "math/NURBS_Toolbox/Nurbs2D.h"
#include "output/LogSinks.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {

const char* const kJointHeading = "Error in DesignJoint::set_Joint:";

// Two coordinates coincide within a tolerance relative to their size, so
// that rounding of evaluated or refined points does not keep large models
// apart.
bool same_Coordinate(double a, double b) {
    return std::fabs(a - b) <= 1e-13 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

bool same_Position(const Node* a, const Node* b) {
    return same_Coordinate(a->get_X(), b->get_X()) && same_Coordinate(a->get_Y(), b->get_Y()) &&
           same_Coordinate(a->get_Z(), b->get_Z());
}

}  // namespace

DesignJoint::DesignJoint(int id, std::vector<DesignElementBasis*> elements_, double strip_parameter_)
    : ID(id), strip_parameter(strip_parameter_), elements(std::move(elements_)) {}

bool DesignJoint::compare_Edges(const std::vector<Node*>& a, const std::vector<Node*>& b, bool& same) {
    if (a.size() != b.size()) return false;
    const std::size_t n = a.size();
    same = true;
    bool match = true;
    for (std::size_t m = 0; m < n && match; ++m) match = same_Position(a[m], b[m]);
    if (match) return true;
    same = false;
    match = true;
    for (std::size_t m = 0; m < n && match; ++m) match = same_Position(a[m], b[n - 1 - m]);
    return match;
}

bool DesignJoint::find_Coincident_Edge(const std::vector<Node*>& edge, const std::vector<std::vector<Node*>>& grid,
                                       int& direction, int& side, bool& same) {
    if (grid.empty()) return false;
    const std::size_t rows = grid.size(), columns = grid[0].size();
    if (edge.size() == columns) {
        for (int s = 0; s < 2; ++s)
            if (compare_Edges(edge, grid[s == 0 ? 0 : rows - 1], same)) {
                direction = 0;
                side = s;
                return true;
            }
    }
    if (edge.size() == rows) {
        for (int s = 0; s < 2; ++s) {
            const std::size_t j = s == 0 ? 0 : columns - 1;
            std::vector<Node*> column(rows);
            for (std::size_t i = 0; i < rows; ++i) column[i] = grid[i][j];
            if (compare_Edges(edge, column, same)) {
                direction = 1;
                side = s;
                return true;
            }
        }
    }
    return false;
}

void DesignJoint::set_Joint(GlobalObjectManager* registry, DesignControl* design) {
    if (elements.size() != 2)
        OLVEX_FAIL_LINES(kJointHeading, "Joining of more or less than two Designelements is not allowed");
    DesignElementBasis* first = elements[0];
    DesignElementBasis* second = elements[1];
    if (first->get_ID() == second->get_ID())
        OLVEX_FAIL_LINES(kJointHeading,
                         "Joining of equal elements (Join " + std::to_string(first->get_ID()) + ") is not allowed!");
    const bool strip = strip_parameter > 0.0;
    if (strip && first->get_Property()->get_Prop_Type() != "SHELL_NURBS_KL")
        OLVEX_FAIL_LINES(kJointHeading, "Bending Strip Paramter is not allowed for " +
                                            first->get_Property()->get_Prop_Type() + " DeEle!");

    std::vector<std::vector<Node*>> M;
    second->get_MeshNodes(M, 0, 0, 0);

    // The first element's boundary edges: first row, last row, first column,
    // last column.
    const int codes[4][2] = {{0, -1}, {2, -1}, {-1, 0}, {-1, 2}};
    std::vector<Node*> edge;
    std::vector<double> weights;
    int found = -1, direction = 0, side = 0;
    bool same = true;
    for (int e = 0; e < 4 && found < 0; ++e) {
        weights = first->get_Edge(edge, codes[e][0], codes[e][1], -1);
        if (find_Coincident_Edge(edge, M, direction, side, same)) found = e;
    }
    if (found < 0)
        OLVEX_FAIL_LINES(kJointHeading, "Design DeEle on joint " + std::to_string(ID) + " are not compatible!");

    // The second element's former nodes of that row or column.
    std::vector<Node*> replaced;
    if (direction == 0) {
        replaced = M[side == 0 ? 0 : M.size() - 1];
        second->set_Edge(edge, same, side, -1, -1);
    } else {
        const std::size_t j = side == 0 ? 0 : M[0].size() - 1;
        for (const std::vector<Node*>& row : M) replaced.push_back(row[j]);
        second->set_Edge(edge, same, -1, side, -1);
    }
    // They may still stand in other grids (an edge joined before, a third
    // element on the same edge): the design control frees only those that
    // no grid holds once all joints are applied.
    design->release_Nodes(replaced);

    if (!strip) return;

    // The bending strip: the row next to the edge inside the first element,
    // the edge, and the row next to it inside the second element, all
    // running along the first element's edge.
    const bool row_edge = codes[found][1] == -1;
    const int edge_code = row_edge ? codes[found][0] : codes[found][1];
    const int inner_code = edge_code == 0 ? 1 : 3;
    std::vector<Node*> F[3];
    std::vector<double> W[3];
    F[1] = edge;
    W[1] = weights;
    W[0] = row_edge ? first->get_Edge(F[0], inner_code, -1, -1) : first->get_Edge(F[0], -1, inner_code, -1);
    W[2] = direction == 0 ? second->get_Edge(F[2], 2 * side + 1, -1, -1) : second->get_Edge(F[2], -1, 2 * side + 1, -1);
    if (!same) {
        std::reverse(F[2].begin(), F[2].end());
        std::reverse(W[2].begin(), W[2].end());
    }
    const int n = static_cast<int>(edge.size());
    Nurbs2D::CtrlNet net(3, std::vector<CtrlPt*>(static_cast<std::size_t>(n), nullptr));
    int k = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < 3; ++j) {
            const Node* node = F[j][static_cast<std::size_t>(i)];
            net[j][i] = new CtrlPt(++k, node->get_X(), node->get_Y(), node->get_Z(), W[j][static_cast<std::size_t>(i)]);
        }
    std::vector<double> V(static_cast<std::size_t>(n) + 2, 0.0);
    for (int m = 2; m <= n - 1; ++m) V[static_cast<std::size_t>(m)] = static_cast<double>(m - 1) / (n - 1);
    V[static_cast<std::size_t>(n)] = V[static_cast<std::size_t>(n) + 1] = 1.0;
    Nurbs2D* patch = new Nurbs2D(NurbsBasis::max_Id + 1, {2, 2, 3}, {n - 1, 1}, {0, 0, 0, 1, 1, 1}, V, net);
    DesignElement2D* bending_strip =
        new DesignElement2D(DesignElementBasis::max_Id + 1, first->get_Part(), first->get_Material(),
                            first->get_Property(), patch, strip_parameter, {F[0], F[1], F[2]});
    registry->add_DesignElement(bending_strip, true);
    design->add_Design_Element(bending_strip);
}
