// The director-shell triangle with the edge-smoothed membrane strain: its
// edge neighbours (found once the mesh is complete), the support nodes they
// bring, and the smoothed membrane rows of its linear stiffness.

#include "fem_kernel/elements/shell8/ElementShell8.h"
#include "fem_kernel/elements/shell8/ElementShell8_smoothed.h"
#include "fem_kernel/elements/shell8/ElementShell8_smoothing.h"

#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace ublas = boost::numeric::ublas;

int ElementShell8::smoothing_transfer = static_cast<int>(S8SmoothingTransfer::kProjection);

void ElementShell8::set_Smoothing_Neighbours(Node* const opposite[3]) {
    std::vector<Node*> support;
    for (int k = 0; k < 3; ++k) {
        smoothing_opposite[k] = opposite[k];
        if (opposite[k]) support.push_back(opposite[k]);
    }
    set_Support_Nodes(support);
}

void ElementShell8::replace_Support_Node(Node* node, Node* copy) {
    Node* opposite[3];
    bool found = false;
    for (int k = 0; k < 3; ++k) {
        opposite[k] = smoothing_opposite[k] == node ? copy : smoothing_opposite[k];
        found = found || smoothing_opposite[k] == node;
    }
    if (found) set_Smoothing_Neighbours(opposite);
}

bool ElementShell8::support_Dof_Couples(int dof_type) const {
    return dof_type == DISP_X || dof_type == DISP_Y || dof_type == DISP_Z;
}

bool ElementShell8::smoothing_On() const {
    return smoothing_opposite[0] || smoothing_opposite[1] || smoothing_opposite[2];
}

bool ElementShell8::smoothing_Reference(SmoothingRows& rows) const {
    double X[kS8SmoothNodes][3] = {};
    bool present[3];
    for (int k = 0; k < 3; ++k) {
        X[k][0] = nodes[k]->get_X();
        X[k][1] = nodes[k]->get_Y();
        X[k][2] = nodes[k]->get_Z();
        rows.column[k] = 6 * k;
    }
    // The support nodes follow the own nodes in edge order.
    int next = 3;
    for (int k = 0; k < 3; ++k) {
        present[k] = smoothing_opposite[k] != nullptr;
        rows.column[3 + k] = -1;
        if (!present[k]) continue;
        const Node* node = smoothing_opposite[k];
        X[3 + k][0] = node->get_X();
        X[3 + k][1] = node->get_Y();
        X[3 + k][2] = node->get_Z();
        rows.column[3 + k] = 6 * next++;
    }
    rows.dofs = 6 * next;
    int which = 0;
    if (!s8_smoothing_geometry(X, present, rows.geometry, which, static_cast<S8SmoothingTransfer>(smoothing_transfer)))
        return false;
    s8_smoothed_membrane_domains(rows.geometry, nullptr, true, rows.membrane);
    return true;
}

void ElementShell8::SmoothingRows::fill(double r, double s, Matrix& B) const {
    double E[3], Bs[3][kS8SmoothDofs];
    s8_smoothed_membrane_at(membrane, r, s, E, Bs);
    // Kernel rows E11, E12 (engineering), E22: the element's rows 0, 1, 3.
    static const int element_row[3] = {0, 1, 3};
    for (int row = 0; row < 3; ++row) {
        double* b = &B.data()[static_cast<size_t>(element_row[row]) * B.size2()];
        std::fill(b, b + B.size2(), 0.0);
        for (int slot = 0; slot < kS8SmoothNodes; ++slot) {
            if (column[slot] < 0) continue;
            // Only the displacements enter the membrane strain.
            for (int i = 0; i < 3; ++i) b[column[slot] + i] = Bs[row][6 * slot + i];
        }
    }
}

void ElementShell8::SmoothingRows::membrane_Change(double r, double s, const Vector& u, const StressArrays& arrays,
                                                   double change[3], bool linear, Matrix* derivative) const {
    // Linear: the rows of the undeformed state times u; otherwise the
    // domains' Green-Lagrange strains and their derivative at u.
    S8SmoothedMembrane current;
    const S8SmoothedMembrane* m = &membrane;
    if (!linear) {
        double v[kS8SmoothDofs] = {};
        for (int slot = 0; slot < kS8SmoothNodes; ++slot)
            if (column[slot] >= 0)
                for (int i = 0; i < 3; ++i) v[6 * slot + i] = u(static_cast<size_t>(column[slot] + i));
        s8_smoothed_membrane_domains(geometry, v, true, current);
        m = &current;
    }
    double E[3], Bs[3][kS8SmoothDofs];
    s8_smoothed_membrane_at(*m, r, s, E, Bs);
    // The element's own membrane strain: base A_a = X_a - X_0 and its
    // change d_a = u_a - u_0; linear rows A1.d1, A1.d2 + d1.A2, A2.d2, to
    // which the Green-Lagrange strain adds d1.d1 / 2, d1.d2, d2.d2 / 2.
    double A[2][3], d[2][3];
    for (int i = 0; i < 3; ++i)
        for (int a = 0; a < 2; ++a) {
            A[a][i] = arrays.X[i][a + 1] - arrays.X[i][0];
            d[a][i] = arrays.u[i][a + 1] - arrays.u[i][0];
        }
    auto dot = [](const double* p, const double* q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; };
    double own[3] = {dot(A[0], d[0]), dot(A[0], d[1]) + dot(d[0], A[1]), dot(A[1], d[1])};
    if (!linear) {
        own[0] += 0.5 * dot(d[0], d[0]);
        own[1] += dot(d[0], d[1]);
        own[2] += 0.5 * dot(d[1], d[1]);
    }
    if (derivative) *derivative = ublas::zero_matrix<double>(3, static_cast<size_t>(dofs));
    // The base the own strain varies with: A linear, a = A + d otherwise.
    double b[2][3];
    for (int a = 0; a < 2; ++a)
        for (int i = 0; i < 3; ++i) b[a][i] = linear ? A[a][i] : A[a][i] + d[a][i];
    for (int row = 0; row < 3; ++row) {
        double smoothed = 0.0;
        if (linear)
            for (int slot = 0; slot < kS8SmoothNodes; ++slot) {
                if (column[slot] < 0) continue;
                for (int i = 0; i < 3; ++i)
                    smoothed += Bs[row][6 * slot + i] * u(static_cast<size_t>(column[slot] + i));
            }
        else
            smoothed = E[row];
        // g11 and g22 change by twice the strain, g12 by the engineering shear.
        const double factor = row == 1 ? 1.0 : 2.0;
        change[row] = factor * (smoothed - own[row]);
        if (!derivative) continue;
        for (int slot = 0; slot < kS8SmoothNodes; ++slot) {
            if (column[slot] < 0) continue;
            for (int i = 0; i < 3; ++i)
                (*derivative)(static_cast<size_t>(row), static_cast<size_t>(column[slot] + i)) =
                    factor * Bs[row][6 * slot + i];
        }
        // Own node k moves d_a by (k == a + 1) - (k == 0).
        for (int k = 0; k < 3; ++k) {
            const double dd[2] = {(k == 1 ? 1.0 : 0.0) - (k == 0 ? 1.0 : 0.0),
                                  (k == 2 ? 1.0 : 0.0) - (k == 0 ? 1.0 : 0.0)};
            for (int i = 0; i < 3; ++i) {
                const double own_d = row == 0   ? b[0][i] * dd[0]
                                     : row == 1 ? b[0][i] * dd[1] + b[1][i] * dd[0]
                                                : b[1][i] * dd[1];
                (*derivative)(static_cast<size_t>(row), static_cast<size_t>(6 * k + i)) -= factor * own_d;
            }
        }
    }
}

namespace {

// An edge by its two nodes, in a fixed order.
using EdgeKey = std::pair<const Node*, const Node*>;

EdgeKey edge_Key(const Node* a, const Node* b) { return a < b ? EdgeKey(a, b) : EdgeKey(b, a); }

// Sets the neighbours of every SHELL8 triangle under ANS among the elements,
// a neighbour only among the triangles of the same property, the same part
// (analyses that cut the mesh between parts give each part its own nodes
// there) and the same `company` (elements of different companies are never
// neighbours).
void set_Neighbours(const std::vector<ElementBasis*>& elements,
                    const std::function<int(const ElementBasis*)>& company) {
    // The triangles that smooth, grouped by property (a neighbour has the
    // same thickness, material law and rules), part and company.
    std::map<std::tuple<const PropertyShell8*, const Part*, int>, std::vector<ElementShell8*>> groups;
    for (ElementBasis* element : elements) {
        auto* shell = dynamic_cast<ElementShell8*>(element);
        if (shell && shell->triangle_Thickness())
            groups[std::make_tuple(shell->get_Property(), shell->get_Part(), company(shell))].push_back(shell);
    }
    for (auto& group : groups) {
        // Every edge with the triangles (and their edge index) on it.
        std::map<EdgeKey, std::vector<std::pair<ElementShell8*, int>>> edges;
        for (ElementShell8* triangle : group.second) {
            const std::vector<Node*>& n = triangle->get_Nodes();
            for (int k = 0; k < 3; ++k) edges[edge_Key(n[k], n[(k + 1) % 3])].emplace_back(triangle, k);
        }
        for (ElementShell8* triangle : group.second) {
            const std::vector<Node*>& n = triangle->get_Nodes();
            Node* opposite[3] = {nullptr, nullptr, nullptr};
            for (int k = 0; k < 3; ++k) {
                // An edge of exactly two triangles; a branch or a boundary
                // leaves the edge without a neighbour.
                const auto& on_edge = edges[edge_Key(n[k], n[(k + 1) % 3])];
                if (on_edge.size() != 2) continue;
                const auto& other = on_edge[0].first == triangle ? on_edge[1] : on_edge[0];
                if (other.first == triangle) continue;
                Node* candidate = other.first->get_Nodes()[(other.second + 2) % 3];
                // A node the element holds already (or takes across another
                // edge) gives no second strain of its own: that edge stays
                // without a neighbour.
                const bool known = std::find(n.begin(), n.end(), candidate) != n.end() ||
                                   std::find(opposite, opposite + 3, candidate) != opposite + 3;
                if (!known) opposite[k] = candidate;
            }
            triangle->set_Smoothing_Neighbours(opposite);
        }
    }
}

}  // namespace

void s8_set_triangle_neighbours(const std::vector<ElementBasis*>& elements) {
    set_Neighbours(elements, [](const ElementBasis*) { return 0; });
}

void s8_keep_neighbours_within(const std::vector<ElementBasis*>& elements,
                               const std::vector<const std::vector<ElementBasis*>*>& domains) {
    // Each element's domains, as a list of their places; the distinct lists
    // numbered.
    std::unordered_map<const ElementBasis*, std::vector<int>> member_of;
    for (size_t d = 0; d < domains.size(); ++d)
        for (const ElementBasis* element : *domains[d]) {
            std::vector<int>& list = member_of[element];
            if (list.empty() || list.back() != static_cast<int>(d)) list.push_back(static_cast<int>(d));
        }
    std::map<std::vector<int>, int> numbers;
    std::unordered_map<const ElementBasis*, int> company;
    for (const auto& entry : member_of)
        company[entry.first] = numbers.emplace(entry.second, static_cast<int>(numbers.size()) + 1).first->second;
    set_Neighbours(elements, [&company](const ElementBasis* element) {
        const auto found = company.find(element);
        return found == company.end() ? 0 : found->second;
    });
}
