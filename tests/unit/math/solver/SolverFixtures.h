#ifndef OLVEX_TESTS_SOLVERS_SOLVERFIXTURES_H
#define OLVEX_TESTS_SOLVERS_SOLVERFIXTURES_H

// Small test elements and meshes for the solver tests: a linear spring with
// one DOF type per node, and a 4-node scalar (Laplacian) quadrilateral on a
// structured grid.

#include "control/Domain.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "support/ModelFixtures.h"

#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace solver_test {

// One DOF type (DISP_X) per node and a given stiffness matrix; a spring's
// stiffness.
using olvex_test::ScalarElement;
using olvex_test::spring_Stiffness;

// The upper triangle (one-based, row <= col) of a random symmetric matrix,
// positive definite by strict diagonal dominance: entries_per_row * n draws
// of a random position off the diagonal (a pattern with gaps) adding a value
// in (-1, 1); each diagonal entry is the sum of its row's off-diagonal
// magnitudes plus margin plus a random magnitude below 1.
inline std::map<std::pair<int, int>, double> random_Dominant_Upper(int n, unsigned seed, int entries_per_row,
                                                                   double margin) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::uniform_int_distribution<int> eq(1, n);
    std::map<std::pair<int, int>, double> upper;
    std::vector<double> row_sum(static_cast<std::size_t>(n) + 1, 0.0);
    for (int k = 0; k < entries_per_row * n; ++k) {
        int i = eq(gen), j = eq(gen);
        if (i == j) continue;
        if (i > j) std::swap(i, j);
        const double v = value(gen);
        upper[{i, j}] += v;
        row_sum[i] += std::fabs(v);
        row_sum[j] += std::fabs(v);
    }
    for (int i = 1; i <= n; ++i) upper[{i, i}] = row_sum[i] + margin + std::fabs(value(gen));
    return upper;
}

// Stiffness of the bilinear unit-square Laplace element, nodes counter-clockwise.
inline ElementBasis::Matrix laplace_Quad_Stiffness() {
    ElementBasis::Matrix K(4, 4);
    const double d = 2.0 / 3.0, e = -1.0 / 6.0, f = -1.0 / 3.0;
    const double row[4] = {d, e, f, e};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) K(i, j) = row[(j - i + 4) % 4];
    return K;
}

// A structured grid of nx x ny nodes (IDs 1 .. nx*ny, x fastest) and
// (nx-1) x (ny-1) Laplace quadrilaterals.
struct Grid {
    std::vector<Node*> nodes;
    std::vector<ElementBasis*> elements;
    int nx = 0, ny = 0;

    Grid(int nx_, int ny_) : nx(nx_), ny(ny_) {
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) nodes.push_back(new Node(1 + i + nx * j, i, j, 0.0));
        const ElementBasis::Matrix K = laplace_Quad_Stiffness();
        int id = 1;
        for (int j = 0; j + 1 < ny; ++j)
            for (int i = 0; i + 1 < nx; ++i)
                elements.push_back(new ScalarElement(
                    id++, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}, K));
    }
    Node* at(int i, int j) const { return nodes[i + nx * j]; }
};

}  // namespace solver_test

#endif
