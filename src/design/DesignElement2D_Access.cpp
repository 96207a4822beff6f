// Access to the mesh-node grid of a design element: boundary rows and
// columns for the joints, the nodes of corners, edges and the whole element
// for the supports, and the local surface geometry for the design loads.

#include "design/DesignElement2D.h"

#include "math/NURBS_Toolbox/CtrlPt.h"
#include "math/NURBS_Toolbox/Nurbs2D.h"
#include "output/LogSinks.h"

#include <cmath>
#include <cstddef>

namespace {

// Called first by get_Edge and set_Edge, which pass their own name for the message. A row is
// addressed by _u with _v = -1, a column by _v with _u = -1, and _w must stay -1.
void check_Indices(const char* operation, int _u, int _v, int _w) {
    if (_w != -1)
        OLVEX_FAIL_LINES(olvex_log::format("Error in DesignElement2D::%s:", operation),
                         "Index _w is not defined in 2D!");
    // True when both indices are -1 or neither is, so past this check exactly one of them names a
    // row or column. The callers rely on this when they test only _v to tell the two cases apart.
    if ((_u == -1) == (_v == -1))
        OLVEX_FAIL_LINES(olvex_log::format("Error in DesignElement2D::%s:", operation),
                         "Index _u or _v are not correctly defined!");
}

// Grid index of a row or column code among n: 0 first, 1 second, 2 last,
// 3 the one before the last; -1 for any other code.
int edge_Index(int code, int n) {
    // The result is not checked against n: with n = 1, code 1 gives 1 and code 3 gives -1, both
    // outside the grid. The caller has to test the range.
    switch (code) {
        case 0: return 0;
        case 1: return 1;
        case 2: return n - 1;
        case 3: return n - 2;
        default: return -1;
    }
}

}  // namespace

// Returns the weights of the control points along one row or column and fills nodes with the mesh
// nodes at the same positions, so weights[m] belongs to nodes[m]. Both run in increasing index
// order.
std::vector<double> DesignElement2D::get_Edge(std::vector<Node*>& nodes, int _u, int _v, int _w) {
    check_Indices("get_Edge", _u, _v, _w);
    const std::size_t rows = MeshNodes.size();
    const std::size_t columns = rows > 0 ? MeshNodes[0].size() : 0;
    // Without a refined patch the net is empty and matches only an empty grid. The sizes must
    // agree because the loop below reads both with the same i and j.
    const Nurbs2D::CtrlNet net = Refined_Patch ? Refined_Patch->get_Ctrl_Net() : Nurbs2D::CtrlNet();
    if (net.size() != rows || (rows > 0 && net[0].size() != columns))
        OLVEX_FAIL_LINES(olvex_log::heading("DesignElement2D::get_Edge"),
                         "Size of MeshNode and Control Point Net do not match!");

    nodes.clear();
    std::vector<double> weights;
    const bool row = _v == -1;
    const int n = static_cast<int>(row ? rows : columns);
    const int index = edge_Index(row ? _u : _v, n);
    // An unknown code, or a row or column the grid is too small to have, yields empty nodes and
    // weights instead of an error.
    if (index < 0 || index >= n) return weights;
    const std::size_t length = row ? columns : rows;
    nodes.resize(length);
    weights.resize(length);
    for (std::size_t m = 0; m < length; ++m) {
        const std::size_t i = row ? static_cast<std::size_t>(index) : m;
        const std::size_t j = row ? m : static_cast<std::size_t>(index);
        nodes[m] = MeshNodes[i][j];
        weights[m] = net[i][j]->w;
    }
    return weights;
}

// Puts the given nodes into a boundary row or column, replacing pointers only; the refined patch
// is not touched. The corner entries belong to a row and a column at once, so of two calls that
// meet in a corner the later one decides its node.
void DesignElement2D::set_Edge(std::vector<Node*> edge, bool same, int _u, int _v, int _w) {
    check_Indices("set_Edge", _u, _v, _w);
    const std::size_t rows = MeshNodes.size();
    const std::size_t columns = rows > 0 ? MeshNodes[0].size() : 0;
    const bool row = _v == -1;
    const std::size_t length = row ? columns : rows;
    if (edge.size() != length)
        OLVEX_FAIL_LINES(olvex_log::heading("DesignElement2D::set_Edge"),
                         "Size of Edge and Size of MeshNode do not match!");
    const int code = row ? _u : _v;
    // The codes differ from those of get_Edge: here 1 is the last row or column, there it is the
    // second. Other codes leave the grid unchanged, but the length has been checked by then.
    if (code != 0 && code != 1) return;
    const std::size_t n = row ? rows : columns;
    const std::size_t index = code == 0 ? 0 : n - 1;
    for (std::size_t m = 0; m < length; ++m) {
        // With opposite orientation the edge is read backwards: for length 4, position 0 takes
        // edge[3] and position 3 takes edge[0].
        Node* node = same ? edge[m] : edge[length - 1 - m];
        if (row)
            MeshNodes[index][m] = node;
        else
            MeshNodes[m][index] = node;
    }
}

// location holds {start, end} for u and then for v, each 0 or 1. A direction that goes from 0 to 1
// is covered in full, one with equal ends is fixed at that boundary: {{0, 1}, {1, 1}} is the edge
// along u in the last column.
std::vector<Node*> DesignElement2D::get_Nodes(std::vector<std::vector<int>> location, bool adjacent_row) {
    auto valid = [](int value) { return value == 0 || value == 1; };
    if (location.size() < 2 || location[0].size() < 2 || location[1].size() < 2 || !valid(location[0][0]) ||
        !valid(location[0][1]) || !valid(location[1][0]) || !valid(location[1][1])) {
        OLVEX_FAIL_LINES("Error in DesignElement2D::get_Nodes:",
                         "Design NURBS Element can't apply supports: only 0 or 1 allowed ", " ");
    }
    const int du = location[0][1] - location[0][0];
    const int dv = location[1][1] - location[1][0];
    const int rows = static_cast<int>(MeshNodes.size());
    const int columns = rows > 0 ? static_cast<int>(MeshNodes[0].size()) : 0;
    std::vector<Node*> nodes;
    if (rows == 0 || columns == 0) return nodes;
    const int r = (rows - 1) * location[0][0];
    const int c = (columns - 1) * location[1][0];
    // The inner neighbour of a boundary index (the second one at the start).
    const int r_in = r == 0 ? 1 : r - 1;
    // In a grid with a single row or column this gives 1, which is out of range; the comparisons
    // with rows and columns below then drop the neighbour.
    const int c_in = c == 0 ? 1 : c - 1;

    if (du * dv == 1) {
        nodes.reserve(static_cast<std::size_t>(rows * columns));
        // The u index runs fastest, the same order as the nodes of a KnotSpan.
        for (int j = 0; j < columns; ++j)
            for (int i = 0; i < rows; ++i) nodes.push_back(MeshNodes[i][j]);
    } else if (du == 1) {
        for (int i = 0; i < rows; ++i) {
            nodes.push_back(MeshNodes[i][c]);
            // Each neighbour directly follows its boundary node, so the list alternates between
            // the two lines and is not one edge after the other.
            if (adjacent_row && c_in < columns) nodes.push_back(MeshNodes[i][c_in]);
        }
    } else if (dv == 1) {
        for (int j = 0; j < columns; ++j) {
            nodes.push_back(MeshNodes[r][j]);
            if (adjacent_row && r_in < rows) nodes.push_back(MeshNodes[r_in][j]);
        }
    } else {
        // A corner; clamped, with its neighbours in the adjacent row and in
        // the adjacent column.
        nodes.push_back(MeshNodes[r][c]);
        if (adjacent_row) {
            // In a 4 x 3 grid, location {{1, 1}, {0, 0}} gives r = 3, c = 0 and the nodes [3][0],
            // [2][0], [3][1].
            if (r_in < rows) nodes.push_back(MeshNodes[r_in][c]);
            if (c_in < columns) nodes.push_back(MeshNodes[r][c_in]);
        }
    }
    return nodes;
}

void DesignElement2D::comp_Local_Basis(int span_u, int span_v, double u, double v, NurbsMatrix& base,
                                       NurbsVector& normal, NurbsMatrix& metric, NurbsMatrix& inverse_metric,
                                       NurbsMatrix& contravariant, NurbsMatrix& local) const {
    // The columns of the Jacobian are the tangents g1 and g2. The refined patch must exist, and
    // (u, v) are its own parameters.
    base = Refined_Patch->eval_Jacobian(span_u, span_v, u, v);
    const double g1[3] = {base(0, 0), base(1, 0), base(2, 0)};
    const double g2[3] = {base(0, 1), base(1, 1), base(2, 1)};
    normal.resize(3, false);
    normal(0) = g1[1] * g2[2] - g1[2] * g2[1];
    normal(1) = g1[2] * g2[0] - g1[0] * g2[2];
    normal(2) = g1[0] * g2[1] - g1[1] * g2[0];
    const double length = std::sqrt(normal(0) * normal(0) + normal(1) * normal(1) + normal(2) * normal(2));
    // The length is the area factor between parameters and surface; it is lost here, as only the
    // unit normal is handed out.
    if (length > 0.0) normal /= length;

    metric.resize(2, 2, false);
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k) s += base(k, a) * base(k, b);
            metric(a, b) = s;
        }
    // Equals |g1 x g2| squared, so the tangents must be neither zero nor parallel for the inverse
    // to exist.
    const double det = metric(0, 0) * metric(1, 1) - metric(0, 1) * metric(1, 0);
    inverse_metric.resize(2, 2, false);
    inverse_metric(0, 0) = metric(1, 1) / det;
    inverse_metric(1, 1) = metric(0, 0) / det;
    inverse_metric(0, 1) = -metric(0, 1) / det;
    inverse_metric(1, 0) = -metric(1, 0) / det;

    contravariant.resize(3, 2, false);
    // g^b is the sum of g_a times inverse_metric(a, b). For g1 = (2, 0, 0) and g2 = (1, 1, 0) the
    // metric is [4 2; 2 2] with det 4, which gives g^1 = (0.5, -0.5, 0) and g^2 = (0, 1, 0).
    for (int k = 0; k < 3; ++k)
        for (int b = 0; b < 2; ++b) contravariant(k, b) = base(k, 0) * inverse_metric(0, b) + base(k, 1) * inverse_metric(1, b);

    local.resize(3, 2, false);
    const double l1 = std::sqrt(g1[0] * g1[0] + g1[1] * g1[1] + g1[2] * g1[2]);
    const double l2 = std::sqrt(contravariant(0, 1) * contravariant(0, 1) + contravariant(1, 1) * contravariant(1, 1) +
                                contravariant(2, 1) * contravariant(2, 1));
    for (int k = 0; k < 3; ++k) {
        local(k, 0) = g1[k] / l1;
        // g^2 is perpendicular to g1 and lies in the tangent plane, so the two local vectors are
        // orthonormal even where g1 and g2 are skew.
        local(k, 1) = contravariant(k, 1) / l2;
    }
}
