#include "control/analysis/dynamic/ElementPencilBound.h"

#include "fem_kernel/elements/ElementBasis.h"
#include "math/ublas/solver/SymmetricEigenBounds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

using Matrix = ElementBasis::Matrix;

// The share of its own mass an element with support nodes keeps for its own
// pencil; the rest (as a diagonal below it) goes to the elements taking its
// nodes as support nodes. The stiffness at support nodes is a part of the
// smoothed membrane strain only, so a small share serves them: with 0.9 the
// bound of a curved triangle mesh lies 1.15 (thin) to 1.9 (thickness near the
// edge length) above the assembled highest eigenvalue, 2 to 11 % above the
// bound of the same triangles without neighbours (0.5: about twice that).
const double kKeep = 0.9;

// theta with M - theta diag(M) positive semidefinite, somewhat below the
// least eigenvalue of diag(M)^-1/2 M diag(M)^-1/2 (the margin covers the
// rounding of the rotations); 0 where a diagonal entry is not positive.
double diagonal_Share(const Matrix& M) {
    const size_t n = M.size1();
    std::vector<double> scale(n);
    for (size_t i = 0; i < n; ++i) {
        if (!(M(i, i) > 0.0)) return 0.0;
        scale[i] = 1.0 / std::sqrt(M(i, i));
    }
    Matrix S(n, n);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) S(i, j) = 0.5 * (M(i, j) + M(j, i)) * scale[i] * scale[j];
    boost::numeric::ublas::vector<double> values;
    Matrix vectors;
    symmetric_Eigen_Jacobi(S, values, vectors);
    double least = std::numeric_limits<double>::infinity();
    for (double v : values) least = std::min(least, v);
    // The eigenvalues of a unit-diagonal matrix sum to n: 1e-12 n is far
    // above the rounding of the rotations.
    const double theta = least - 1e-12 * static_cast<double>(n);
    return theta > 0.0 ? std::min(theta, 1.0) : 0.0;
}

// Whether row i of K has an entry other than zero.
bool acts_On(const Matrix& K, size_t i) {
    for (size_t j = 0; j < K.size2(); ++j)
        if (K(i, j) != 0.0) return true;
    return false;
}

// Global DOF slots of the elements with support nodes: node after node,
// `per_node` slots each.
class DofSlots {
public:
    explicit DofSlots(size_t per_node) : per_node(per_node) {}
    size_t of(const Node* node, size_t k) {
        auto found = index.emplace(node, index.size());
        if (found.second) {
            pool.resize(pool.size() + per_node, 0.0);
            weight.resize(weight.size() + per_node, 0.0);
        }
        return found.first->second * per_node + k;
    }
    const size_t per_node;
    std::vector<double> pool, weight;

private:
    std::unordered_map<const Node*, size_t> index;
};

}  // namespace

double elements_Pencil_Bound(const std::vector<ElementBasis*>& elements) {
    const double infinity = std::numeric_limits<double>::infinity();
    double highest = 0.0;
    Matrix Ke, Me;
    std::vector<ElementBasis*> supported;
    for (ElementBasis* element : elements) {
        if (!element->get_Support_Nodes().empty()) {
            supported.push_back(element);
            continue;
        }
        element->calc_Geo_Lin_Stiff_Mass(Ke, Me, 0);
        const double lambda = highest_Eigenvalue_Bound(Ke, Me);
        if (!(lambda <= highest)) highest = lambda;
    }
    if (supported.empty()) return highest;

    // Element DOFs per node: the stiffness runs over the assembly nodes.
    auto per_Node = [](const ElementBasis* element, const Matrix& K) {
        const size_t count = element->get_Nmb_Assembly_Nodes();
        return count > 0 && K.size1() % count == 0 ? K.size1() / count : 0;
    };
    // The pools (the lent diagonal masses) and the weights (the diagonal
    // stiffness of the elements taking each DOF at a support node).
    supported.front()->calc_Geo_Lin_Stiff_Mass(Ke, Me, 0);
    DofSlots slots(per_Node(supported.front(), Ke));
    for (ElementBasis* element : supported) {
        element->calc_Geo_Lin_Stiff_Mass(Ke, Me, 0);
        const size_t per_node = per_Node(element, Ke);
        const size_t own = element->get_Nodes().size() * per_node;
        if (per_node == 0 || per_node != slots.per_node || Ke.size2() != Ke.size1() || Me.size1() != own ||
            Me.size2() != own)
            return infinity;
        const double theta = diagonal_Share(Me);
        for (size_t i = 0; i < Ke.size1(); ++i) {
            const size_t slot = slots.of(element->get_Assembly_Node(i / per_node), i % per_node);
            if (i < own)
                slots.pool[slot] += (1.0 - kKeep) * theta * Me(i, i);
            else if (acts_On(Ke, i))
                slots.weight[slot] += std::fabs(Ke(i, i));
        }
    }
    // Each element's pencil over the DOFs it acts on: its own mass kept,
    // its shares at the support nodes.
    std::vector<size_t> active;
    for (ElementBasis* element : supported) {
        element->calc_Geo_Lin_Stiff_Mass(Ke, Me, 0);
        const size_t per_node = slots.per_node;
        const size_t own = Me.size1();
        active.clear();
        for (size_t i = 0; i < Ke.size1(); ++i)
            if (i < own || acts_On(Ke, i)) active.push_back(i);
        const size_t n = active.size();
        Matrix K(n, n), N(n, n, 0.0);
        for (size_t a = 0; a < n; ++a) {
            const size_t i = active[a];
            for (size_t b = 0; b < n; ++b) K(a, b) = Ke(i, active[b]);
            if (i < own) {
                for (size_t b = 0; b < n && active[b] < own; ++b) N(a, b) = kKeep * Me(i, active[b]);
                continue;
            }
            const size_t slot = slots.of(element->get_Assembly_Node(i / per_node), i % per_node);
            const double weight = slots.weight[slot];
            N(a, a) = weight > 0.0 ? slots.pool[slot] * (std::fabs(Ke(i, i)) / weight) : 0.0;
        }
        const double lambda = highest_Eigenvalue_Bound(K, N);
        if (!(lambda <= highest)) highest = lambda;
    }
    return highest;
}
