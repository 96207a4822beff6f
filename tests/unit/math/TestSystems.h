#ifndef OLVEX_TESTS_ITERATIVE_TEST_SYSTEMS_H
#define OLVEX_TESTS_ITERATIVE_TEST_SYSTEMS_H

// Small symmetric test systems, given by their upper-triangle entries and
// loaded into any sparse storage with an open pattern.

#include "math/global_mat_vec/GlobalSparseMatrixCsrSym.h"
#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/global_mat_vec/GlobalSparseMatrixSkylineSym.h"

#include <map>
#include <memory>
#include <utility>

namespace iterative_test {

// Upper triangle (row <= col), one-based.
using Entries = std::map<std::pair<int, int>, double>;

// tridiag(-1, 2, -1) of size n.
inline Entries tridiag(int n) {
    Entries e;
    for (int i = 1; i <= n; ++i) {
        e[{i, i}] = 2.0;
        if (i < n) e[{i, i + 1}] = -1.0;
    }
    return e;
}

// Chain of n springs of stiffness k, fixed at one end, free at the other.
inline Entries spring_Chain(int n, double k) {
    Entries e;
    for (int i = 1; i <= n; ++i) {
        e[{i, i}] = (i < n ? 2.0 : 1.0) * k;
        if (i < n) e[{i, i + 1}] = -k;
    }
    return e;
}

// 5-point Laplacian on an m x m grid of interior points (Dirichlet border):
// n = m*m unknowns, numbered row by row.
inline Entries poisson_2D(int m) {
    Entries e;
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < m; ++c) {
            const int i = r * m + c + 1;
            e[{i, i}] = 4.0;
            if (c + 1 < m) e[{i, i + 1}] = -1.0;
            if (r + 1 < m) e[{i, i + m}] = -1.0;
        }
    return e;
}

// Registers the positions, closes the pattern and sets the values.
template <class Matrix>
std::unique_ptr<Matrix> load(const Entries& entries) {
    std::unique_ptr<Matrix> m(new Matrix());
    for (const auto& e : entries) m->add_Storage_Pos_To_Matrix(e.first.first, e.first.second);
    m->close_Pattern();
    for (const auto& e : entries) m->add_Value_At(e.first.first, e.first.second, e.second);
    return m;
}

}  // namespace iterative_test

#endif
