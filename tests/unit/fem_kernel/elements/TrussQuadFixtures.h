#ifndef OLVEX_TESTS_UNIT_TRUSSQUAD_TRUSSQUADFIXTURES_H
#define OLVEX_TESTS_UNIT_TRUSSQUAD_TRUSSQUADFIXTURES_H

// Helpers of the truss and quad tests: node displacements, a small dense
// linear solve (Gaussian elimination with partial pivoting) and the assembly
// of element matrices through a DOF map that the test owns.

#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace trussquad_test {

using Matrix = boost::numeric::ublas::matrix<double>;
using Vector = boost::numeric::ublas::vector<double>;

// Stores the displacement (result key 1) of the node's x, y, z DOFs.
inline void set_Displacement(Node* node, double ux, double uy, double uz) {
    Vector u(3);
    u(0) = ux;
    u(1) = uy;
    u(2) = uz;
    node->set_Result2Dofs(1, {DISP_X, DISP_Y, DISP_Z}, u);
}

inline void set_Displacement_2D(Node* node, double ux, double uy) {
    Vector u(2);
    u(0) = ux;
    u(1) = uy;
    node->set_Result2Dofs(1, {DISP_X, DISP_Y}, u);
}

// Solves A x = b in place (A is copied).
inline Vector dense_Solve(Matrix A, Vector b) {
    const size_t n = b.size();
    for (size_t k = 0; k < n; ++k) {
        size_t p = k;
        for (size_t i = k + 1; i < n; ++i)
            if (std::fabs(A(i, k)) > std::fabs(A(p, k))) p = i;
        if (p != k) {
            for (size_t j = 0; j < n; ++j) std::swap(A(k, j), A(p, j));
            std::swap(b(k), b(p));
        }
        for (size_t i = k + 1; i < n; ++i) {
            const double f = A(i, k) / A(k, k);
            for (size_t j = k; j < n; ++j) A(i, j) -= f * A(k, j);
            b(i) -= f * b(k);
        }
    }
    Vector x(n);
    for (size_t i = n; i-- > 0;) {
        double s = b(i);
        for (size_t j = i + 1; j < n; ++j) s -= A(i, j) * x(j);
        x(i) = s / A(i, i);
    }
    return x;
}

// Free-DOF numbering of the test: (node, direction) -> equation index from 0.
class DofMap {
public:
    void add_Free(Node* node, int direction) { index_[{node, direction}] = count_++; }
    int size() const { return count_; }
    int at(Node* node, int direction) const {
        auto it = index_.find({node, direction});
        return it == index_.end() ? -1 : it->second;
    }
    // Adds the element matrix Ke (node-major, k directions per node) into K.
    void assemble(const Matrix& Ke, const std::vector<Node*>& nodes, int k, Matrix& K) const {
        for (size_t a = 0; a < nodes.size(); ++a)
            for (int d = 0; d < k; ++d) {
                const int r = at(nodes[a], d);
                if (r < 0) continue;
                for (size_t b = 0; b < nodes.size(); ++b)
                    for (int e = 0; e < k; ++e) {
                        const int c = at(nodes[b], e);
                        if (c >= 0) K(r, c) += Ke(a * k + d, b * k + e);
                    }
            }
    }

private:
    std::map<std::pair<Node*, int>, int> index_;
    int count_ = 0;
};

}  // namespace trussquad_test

#endif
