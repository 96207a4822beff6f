// LDL solver with its fill-reducing equation ordering: the ordered solve
// against the plain factorization in the original order and against the
// residual, a zero pivot named in the original numbering, and the ordering
// kept while the matrix pattern stays the same.

#include "unit/math/solver/SolverFixtures.h"

#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "math/solver/SolverSandiaLDL.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// A symmetric system given by its upper triangle, one-based positions.
struct UpperSystem {
    int n = 0;
    std::map<std::pair<int, int>, double> upper;
};

std::unique_ptr<GlobalSparseMatrixCscSym> to_Matrix(const UpperSystem& s) {
    auto m = std::make_unique<GlobalSparseMatrixCscSym>();
    for (const auto& e : s.upper) m->add_Storage_Pos_To_Matrix(e.first.first, e.first.second);
    m->close_Pattern();
    for (const auto& e : s.upper) m->add_Value_At(e.first.first, e.first.second, e.second);
    return m;
}

// Diagonally dominant random system with about 4 off-diagonal entries per
// column scattered over the whole matrix (a wide band, much fill unordered).
UpperSystem random_Spd(int n, unsigned seed) {
    UpperSystem s;
    s.n = n;
    s.upper = solver_test::random_Dominant_Upper(n, seed, 4, 0.1);
    return s;
}

// 5-point Laplacian on an nx x ny grid of unknowns (held boundary outside),
// unknowns numbered row by row.
UpperSystem laplace_2d(int nx, int ny) {
    UpperSystem s;
    s.n = nx * ny;
    auto id = [nx](int i, int j) { return 1 + i + nx * j; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            s.upper[{id(i, j), id(i, j)}] = 4.0;
            if (i + 1 < nx) s.upper[{id(i, j), id(i + 1, j)}] = -1.0;
            if (j + 1 < ny) s.upper[{id(i, j), id(i, j + 1)}] = -1.0;
        }
    return s;
}

std::vector<double> rhs_Values(int n) {
    std::vector<double> b(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) b[i] = std::sin(0.7 * i) + 0.25;
    return b;
}

// max |K x - b|, with K applied from the map (independent of the solver).
double residual_Max(const UpperSystem& s, const std::vector<double>& b, const double* x) {
    std::vector<double> r(b);
    for (const auto& e : s.upper) {
        const int i = e.first.first - 1, j = e.first.second - 1;
        r[i] -= e.second * x[j];
        if (i != j) r[j] -= e.second * x[i];
    }
    double m = 0.0;
    for (double v : r) m = std::max(m, std::fabs(v));
    return m;
}

bool is_Identity(const std::vector<int>& p) {
    for (std::size_t k = 0; k < p.size(); ++k)
        if (p[k] != static_cast<int>(k)) return false;
    return true;
}

}  // namespace

TEST(LdlOrdering, OrderedSolveEqualsTheUnorderedFactorization) {
    struct Case {
        const char* name;
        UpperSystem system;
    };
    const Case cases[] = {{"random sparse SPD, n = 300", random_Spd(300, 7u)},
                          {"2-D Laplacian 23 x 17", laplace_2d(23, 17)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UpperSystem& s = c.system;
        auto K = to_Matrix(s);
        const std::vector<double> b = rhs_Values(s.n);
        GlobalVectorC f(s.n), u(s.n);
        for (int i = 0; i < s.n; ++i) f.set_Value_At(i, b[i]);

        SolverSandiaLDL solver(1, "NONE", 1.0, 2.0);
        solver.solve_EQ_System(&f, &u, K.get());
        // The ordering really permutes, so the test exercises the mapping.
        ASSERT_EQ(solver.get_Ordering().size(), static_cast<std::size_t>(s.n));
        EXPECT_FALSE(is_Identity(solver.get_Ordering()));

        // Reference: the same package in the original order.
        std::vector<double> ref(b);
        SolverSandiaLDL::ldl_main(K->get_Ax(), ref.data(), const_cast<int*>(K->get_Ai()),
                                  const_cast<int*>(K->get_Ap()), s.n);
        double scale = 0.0, diff = 0.0;
        for (int i = 0; i < s.n; ++i) {
            scale = std::max(scale, std::fabs(ref[i]));
            diff = std::max(diff, std::fabs(u.get_Value_At(i) - ref[i]));
            EXPECT_EQ(f.get_Value_At(i), b[i]);  // right-hand side untouched
        }
        EXPECT_LE(diff, 1e-10 * scale);
        double bmax = 0.0;
        for (double v : b) bmax = std::max(bmax, std::fabs(v));
        EXPECT_LE(residual_Max(s, b, u.get_Values()), 1e-12 * bmax * 10.0);
    }
}

TEST(LdlOrdering, PositionsBelowTheDiagonalAreIgnoredAsInTheOriginalOrder) {
    // The stored matrix is the upper triangle; a stray position below the
    // diagonal is not part of it, ordered or not.
    const UpperSystem s = laplace_2d(6, 5);
    GlobalSparseMatrixCscSym K;
    for (const auto& e : s.upper) K.add_Storage_Pos_To_Matrix(e.first.first, e.first.second);
    K.add_Storage_Pos_To_Matrix(17, 3);
    K.add_Storage_Pos_To_Matrix(30, 1);
    K.close_Pattern();
    for (const auto& e : s.upper) K.add_Value_At(e.first.first, e.first.second, e.second);
    // Values at the stray positions, written straight into the arrays.
    int stray = 0;
    for (int j = 0; j < s.n; ++j)
        for (int p = K.get_Ap()[j]; p < K.get_Ap()[j + 1]; ++p)
            if (K.get_Ai()[p] > j) K.get_Ax()[p] = 50.0 + 10.0 * stray++;
    ASSERT_EQ(stray, 2);
    const std::vector<double> b = rhs_Values(s.n);
    GlobalVectorC f(s.n), u(s.n);
    for (int i = 0; i < s.n; ++i) f.set_Value_At(i, b[i]);
    SolverSandiaLDL(1, "NONE", 1.0, 2.0).solve_EQ_System(&f, &u, &K);
    EXPECT_LT(residual_Max(s, b, u.get_Values()), 1e-12);
}

TEST(LdlOrdering, OrderingIsKeptWhileThePatternStaysTheSame) {
    const UpperSystem s = laplace_2d(12, 9);
    auto K = to_Matrix(s);
    const std::vector<double> b = rhs_Values(s.n);
    GlobalVectorC f(s.n), u1(s.n), u2(s.n), u3(s.n);
    for (int i = 0; i < s.n; ++i) f.set_Value_At(i, b[i]);

    SolverSandiaLDL solver(1, "NONE", 1.0, 2.0);
    EXPECT_EQ(solver.get_Nmb_Orderings_Computed(), 0);
    solver.solve_EQ_System(&f, &u1, K.get());
    const std::vector<int> first = solver.get_Ordering();
    solver.solve_EQ_System(&f, &u2, K.get());
    EXPECT_EQ(solver.get_Nmb_Orderings_Computed(), 1);
    for (int i = 0; i < s.n; ++i) EXPECT_EQ(u1.get_Value_At(i), u2.get_Value_At(i));

    // New values on the same pattern (K doubled): same ordering, u halved.
    for (const auto& e : s.upper) K->add_Value_At(e.first.first, e.first.second, e.second);
    solver.solve_EQ_System(&f, &u3, K.get());
    EXPECT_EQ(solver.get_Nmb_Orderings_Computed(), 1);
    for (int i = 0; i < s.n; ++i) EXPECT_NEAR(u3.get_Value_At(i), 0.5 * u1.get_Value_At(i), 1e-13);

    // Another matrix object with the same pattern: the ordering is kept.
    std::unique_ptr<GlobalSparseMatrixBasis> copy(K->give_Copy(true));
    solver.solve_EQ_System(&f, &u2, copy.get());
    EXPECT_EQ(solver.get_Nmb_Orderings_Computed(), 1);
    EXPECT_EQ(solver.get_Ordering(), first);

    // Same size and entry count, one off-diagonal entry moved: a new pattern,
    // so a new ordering, and still the right solution.
    UpperSystem moved = s;
    moved.upper.erase({1, 2});
    moved.upper[{1, 50}] = -1.0;
    ASSERT_EQ(moved.upper.size(), s.upper.size());
    auto M = to_Matrix(moved);
    solver.solve_EQ_System(&f, &u2, M.get());
    EXPECT_EQ(solver.get_Nmb_Orderings_Computed(), 2);
    EXPECT_LT(residual_Max(moved, b, u2.get_Values()), 1e-12);

    // Back to the first pattern: computed again (one ordering is held).
    solver.solve_EQ_System(&f, &u2, K.get());
    EXPECT_EQ(solver.get_Nmb_Orderings_Computed(), 3);
    EXPECT_EQ(solver.get_Ordering(), first);
}

namespace {

// 2-D Laplacian 10 x 10 in which equation `dead` is cut loose from its
// neighbours and gets the diagonal `diag`: with 0.0 the only zero pivot.
UpperSystem laplace_With_Dead_Equation(int dead, double diag) {
    UpperSystem s = laplace_2d(10, 10);
    for (auto it = s.upper.begin(); it != s.upper.end();) {
        const bool touches = it->first.first == dead || it->first.second == dead;
        if (touches && it->first.first != it->first.second)
            it = s.upper.erase(it);
        else
            ++it;
    }
    s.upper[{dead, dead}] = diag;
    return s;
}

// [[1, 1], [1, 1]] on equations a < b, cut loose from an n x n Laplacian: the
// pivot of whichever of a and b is eliminated second is exactly zero.
UpperSystem singular_Pair(int n, int a, int b) {
    UpperSystem s = laplace_2d(n, n);
    for (auto it = s.upper.begin(); it != s.upper.end();) {
        const int i = it->first.first, j = it->first.second;
        const bool touches = i == a || j == a || i == b || j == b;
        if (touches && i != j)
            it = s.upper.erase(it);
        else
            ++it;
    }
    s.upper[{a, a}] = s.upper[{b, b}] = s.upper[{a, b}] = 1.0;
    return s;
}

void solve_System(const UpperSystem& s) {
    auto K = to_Matrix(s);
    GlobalVectorC f(s.n), u(s.n);
    f.set_All_Values(1.0);
    SolverSandiaLDL(1, "NONE", 1.0, 2.0).solve_EQ_System(&f, &u, K.get());
}

// Pivot position of original equation `eq` (one-based) in the ordering the
// solver picks for the pattern of s, taken from a regular system with the
// same pattern.
int pivot_Position(UpperSystem s, int eq) {
    for (auto& e : s.upper)
        if (e.first.first == e.first.second) e.second = 10.0;
    auto K = to_Matrix(s);
    GlobalVectorC f(s.n), u(s.n);
    SolverSandiaLDL solver(1, "NONE", 1.0, 2.0);
    solver.solve_EQ_System(&f, &u, K.get());
    const std::vector<int>& p = solver.get_Ordering();
    return static_cast<int>(std::find(p.begin(), p.end(), eq - 1) - p.begin());
}

}  // namespace

TEST(LdlOrderingDeathTest, ZeroPivotNamesTheOriginalColumn) {
    // A loose equation with zero diagonal: AMD moves it away from its place,
    // so naming the pivot position instead would give another column.
    const UpperSystem dead = laplace_With_Dead_Equation(37, 0.0);
    ASSERT_NE(pivot_Position(dead, 37), 36);
    OLVEX_EXPECT_FATAL(solve_System(dead), "zero or non-finite pivot 0 in column 37:");

    // A singular pair: the equation of the two eliminated second is named.
    const UpperSystem pair = singular_Pair(7, 8, 23);
    const int second = pivot_Position(pair, 8) > pivot_Position(pair, 23) ? 8 : 23;
    ASSERT_NE(pivot_Position(pair, second), second - 1);
    OLVEX_EXPECT_FATAL(solve_System(pair),
                       "zero or non-finite pivot 0 in column " + std::to_string(second) + ":");
}
