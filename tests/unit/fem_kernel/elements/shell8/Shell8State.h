#ifndef OLVEX_TESTS_UNIT_SHELL8_NONLINEAR_SHELL8STATE_H
#define OLVEX_TESTS_UNIT_SHELL8_NONLINEAR_SHELL8STATE_H

// Displaced states of director-shell elements for the nonlinear tests: DOF
// results written into the nodes, and small matrix measures.

#include "unit/fem_kernel/elements/shell8/Shell8Fixtures.h"

#include "fem_kernel/dof/Dof.h"
#include "support/RotationMatrix.h"

#include <algorithm>
#include <cmath>

namespace shell8_state {

using shell8_test::Matrix;
using shell8_test::Vector;

const int kTypes[6] = {DISP_X, DISP_Y, DISP_Z, DIR_DIFF_SHELL8_X, DIR_DIFF_SHELL8_Y, DIR_DIFF_SHELL8_Z};

// Stores u (six values per node, in the order of the list) as the nodes'
// results under key 1.
inline void set_Node_States(const std::vector<Node*>& nodes, const Vector& u) {
    for (size_t k = 0; k < nodes.size(); ++k)
        for (int j = 0; j < 6; ++j) nodes[k]->get_Dof(kTypes[j])->set_Own_Result(1, u(6 * k + j));
}

// Stores u (six values per node, element order) as the nodes' results under key 1.
inline void set_State(ElementShell8* e, const Vector& u) { set_Node_States(e->get_Nodes(), u); }

// The state (six values per node, in the order of the list) of the rigid
// motion X -> R X + (0.3, 0.6, 0.9): u = R X + c - X, w = R A - A with the
// scaled director A = `half` D (half = (t/2) sdc).
inline Vector rigid_Motion(const std::vector<Node*>& nodes, const double R[3][3], double half) {
    Vector u(6 * nodes.size());
    for (size_t a = 0; a < nodes.size(); ++a) {
        const double X[3] = {nodes[a]->get_X(), nodes[a]->get_Y(), nodes[a]->get_Z()};
        const auto D = nodes[a]->get_Director();
        const double A[3] = {half * D(0), half * D(1), half * D(2)};
        for (int i = 0; i < 3; ++i) {
            double rx = 0.0, ra = 0.0;
            for (int j = 0; j < 3; ++j) {
                rx += R[i][j] * X[j];
                ra += R[i][j] * A[j];
            }
            u(6 * a + i) = rx - X[i] + 0.3 * (i + 1);
            u(6 * a + 3 + i) = ra - A[i];
        }
    }
    return u;
}

inline double max_Abs(const Matrix& K) {
    double m = 0.0;
    for (size_t i = 0; i < K.size1(); ++i)
        for (size_t j = 0; j < K.size2(); ++j) m = std::max(m, std::fabs(K(i, j)));
    return m;
}

inline double max_Abs(const Vector& v) {
    double m = 0.0;
    for (size_t i = 0; i < v.size(); ++i) m = std::max(m, std::fabs(v(i)));
    return m;
}

inline double asymmetry(const Matrix& K) {
    double m = 0.0;
    for (size_t i = 0; i < K.size1(); ++i)
        for (size_t j = 0; j < K.size2(); ++j) m = std::max(m, std::fabs(K(i, j) - K(j, i)));
    return m;
}

// A deterministic state: displacements of size `du`, director differences of
// size `dw`, every `zero_every`-th entry 0 (none when 0).
inline Vector deformed(size_t nd, double du, double dw, size_t zero_every = 0) {
    Vector u(nd);
    for (size_t i = 0; i < nd; ++i) {
        const double v = std::sin(1.7 * static_cast<double>(i) + 0.3);
        u(i) = (i % 6 < 3 ? du : dw) * v;
        if (zero_every && i % zero_every == 0) u(i) = 0.0;
    }
    return u;
}

}  // namespace shell8_state

#endif
