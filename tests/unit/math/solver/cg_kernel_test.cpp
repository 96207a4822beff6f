// The conjugate-gradient kernel driven through its reverse communication on
// raw one-based CSR arrays (upper triangle).

#include "math/solver/mkl/CgKernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

// Upper triangle of a symmetric matrix in one-based CSR.
struct Csr {
    int n = 0;
    std::vector<int> I_A, J_A;
    std::vector<double> A;
};

Csr from_Entries(int n, const std::map<std::pair<int, int>, double>& upper) {
    Csr m;
    m.n = n;
    m.I_A.assign(1, 1);
    int row = 1;
    for (const auto& e : upper) {
        while (row < e.first.first) {
            m.I_A.push_back(static_cast<int>(m.J_A.size()) + 1);
            ++row;
        }
        m.J_A.push_back(e.first.second);
        m.A.push_back(e.second);
    }
    while (static_cast<int>(m.I_A.size()) < n + 1) m.I_A.push_back(static_cast<int>(m.J_A.size()) + 1);
    return m;
}

// Spring chain of n equal springs (stiffness k) fixed at one end.
Csr spring_Chain(int n, double k) {
    std::map<std::pair<int, int>, double> e;
    for (int i = 1; i <= n; ++i) {
        e[{i, i}] = (i < n ? 2.0 : 1.0) * k;
        if (i < n) e[{i, i + 1}] = -k;
    }
    return from_Entries(n, e);
}

struct CgRun {
    int code = 0;
    int iterations = 0;
    std::vector<int> requests;  // every request code dcg returned
};

CgRun run_Cg(const Csr& m, const std::vector<double>& b, std::vector<double>& x, bool jacobi,
           int max_iter, double rtol) {
    CgRun run;
    const int n = m.n;
    std::vector<double> tmp(4 * static_cast<std::size_t>(n) + 1);
    int ipar[128];
    double dpar[128];
    int rci = 0;
    olvex_cg::dcg_init(n, x.data(), b.data(), &rci, ipar, dpar, tmp.data());
    EXPECT_EQ(rci, 0);
    ipar[4] = max_iter;
    ipar[10] = jacobi ? 1 : 0;
    dpar[0] = rtol;
    olvex_cg::dcg_check(n, x.data(), b.data(), &rci, ipar, dpar, tmp.data());
    EXPECT_EQ(rci, 0);
    std::vector<int> row_end(m.I_A.begin() + 1, m.I_A.end());
    for (;;) {
        olvex_cg::dcg(n, x.data(), b.data(), &rci, ipar, dpar, tmp.data());
        run.requests.push_back(rci);
        if (rci == 1) {
            olvex_cg::csr_Sym_Upper_Mv(n, m.A.data(), m.I_A.data(), m.J_A.data(), tmp.data(),
                                       tmp.data() + n);
        } else if (rci == 3) {
            const int s = olvex_cg::csr_Diagonal_Solve(n, m.A.data(), m.J_A.data(), m.I_A.data(),
                                                       row_end.data(), tmp.data() + 2 * n,
                                                       tmp.data() + 3 * n);
            if (s != 0) {
                run.code = s;
                break;
            }
        } else {
            run.code = rci;
            break;
        }
    }
    olvex_cg::dcg_get(n, x.data(), b.data(), &rci, ipar, dpar, tmp.data(), &run.iterations);
    return run;
}

std::vector<double> dense_Product(const Csr& m, const std::vector<double>& x) {
    std::vector<double> y(static_cast<std::size_t>(m.n), 0.0);
    for (int i = 0; i < m.n; ++i)
        for (int k = m.I_A[i] - 1; k < m.I_A[i + 1] - 1; ++k) {
            const int j = m.J_A[k] - 1;
            y[i] += m.A[k] * x[j];
            if (j != i) y[j] += m.A[k] * x[i];
        }
    return y;
}

double norm(const std::vector<double>& v) {
    double s = 0.0;
    for (double a : v) s += a * a;
    return std::sqrt(s);
}

TEST(CgKernel, SymmetricProductUsesEveryOffDiagonalEntryTwice) {
    // [[4,1,0,2],[1,3,0,0],[0,0,5,-1],[2,0,-1,6]] times (1,2,3,4)
    const Csr m = from_Entries(4, {{{1, 1}, 4}, {{1, 2}, 1}, {{1, 4}, 2}, {{2, 2}, 3},
                                   {{3, 3}, 5}, {{3, 4}, -1}, {{4, 4}, 6}});
    const std::vector<double> x = {1, 2, 3, 4};
    std::vector<double> y(4, 99.0);
    olvex_cg::csr_Sym_Upper_Mv(4, m.A.data(), m.I_A.data(), m.J_A.data(), x.data(), y.data());
    EXPECT_EQ(y, (std::vector<double>{4 + 2 + 8, 1 + 6, 15 - 4, 2 - 3 + 24}));
}

TEST(CgKernel, JacobiOnADiagonalSystemIsExactInOneIteration) {
    const Csr m = from_Entries(3, {{{1, 1}, 2}, {{2, 2}, 4}, {{3, 3}, 8}});
    const std::vector<double> b = {1, 2, 3};
    std::vector<double> x(3, 0.0);
    CgRun run = run_Cg(m, b, x, true, 10, 1e-12);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.iterations, 1);
    EXPECT_DOUBLE_EQ(x[0], 0.5);
    EXPECT_DOUBLE_EQ(x[1], 0.5);
    EXPECT_DOUBLE_EQ(x[2], 0.375);
    // With the preconditioner on, request 3 is answered; without it, never asked.
    EXPECT_NE(std::find(run.requests.begin(), run.requests.end(), 3), run.requests.end());
    std::vector<double> x2(3, 0.0);
    CgRun plain = run_Cg(m, b, x2, false, 10, 1e-12);
    EXPECT_EQ(plain.code, 0);
    EXPECT_EQ(std::find(plain.requests.begin(), plain.requests.end(), 3), plain.requests.end());
}

// Spring chain with a unit end force: u_i = i/k. CG in exact arithmetic ends
// within n iterations; the residual meets the requested relative tolerance.
TEST(CgKernel, SpringChainMeetsTheToleranceWithAndWithoutJacobi) {
    const int n = 40;
    const double k = 250.0;
    const Csr m = spring_Chain(n, k);
    std::vector<double> b(n, 0.0);
    b[n - 1] = 1.0;
    for (bool jacobi : {false, true}) {
        for (double rtol : {1e-6, 1e-10}) {
            std::vector<double> x(n, 0.0);
            CgRun run = run_Cg(m, b, x, jacobi, 1000, rtol);
            ASSERT_EQ(run.code, 0);
            EXPECT_LE(run.iterations, n + 5);
            std::vector<double> r = dense_Product(m, x);
            for (int i = 0; i < n; ++i) r[i] = b[i] - r[i];
            EXPECT_LE(norm(r), rtol * norm(b));
            if (rtol == 1e-10) {
                for (int i = 0; i < n; ++i) EXPECT_NEAR(x[i], (i + 1) / k, 1e-6 * n / k);
            }
        }
    }
}

TEST(CgKernel, NonZeroStartVectorAsksForItsProductFirst) {
    const Csr m = spring_Chain(10, 1.0);
    std::vector<double> b(10, 0.0);
    b[9] = 1.0;
    std::vector<double> x(10, 0.0);
    for (int i = 0; i < 10; ++i) x[i] = i + 1.0;  // the exact solution
    CgRun run = run_Cg(m, b, x, false, 50, 1e-8);
    EXPECT_EQ(run.requests.front(), 1);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.iterations, 0);
}

TEST(CgKernel, ZeroRightHandSideFinishesAtOnce) {
    const Csr m = spring_Chain(5, 1.0);
    std::vector<double> b(5, 0.0), x(5, 0.0);
    CgRun run = run_Cg(m, b, x, true, 50, 1e-8);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.iterations, 0);
    EXPECT_EQ(x, b);
}

TEST(CgKernel, FailureCodes) {
    // iteration limit
    {
        const Csr m = spring_Chain(30, 1.0);
        std::vector<double> b(30, 1.0), x(30, 0.0);
        CgRun run = run_Cg(m, b, x, true, 1, 1e-10);
        EXPECT_EQ(run.code, -1);
        EXPECT_EQ(run.iterations, 1);
    }
    // indefinite matrix: p.A.p = 0 for p = (1,1)
    {
        const Csr m = from_Entries(2, {{{1, 1}, 1}, {{2, 2}, -1}});
        std::vector<double> b = {1, 1}, x(2, 0.0);
        EXPECT_EQ(run_Cg(m, b, x, false, 10, 1e-10).code, -2);
    }
    // Jacobi with a zero diagonal entry
    {
        const Csr m = from_Entries(2, {{{1, 1}, 1}, {{1, 2}, 1}, {{2, 2}, 0}});
        std::vector<double> b = {1, 1}, x(2, 0.0);
        EXPECT_EQ(run_Cg(m, b, x, true, 10, 1e-10).code, -4);
    }
}

TEST(CgKernel, CheckRefusesInconsistentSettings) {
    struct Case { int index; bool is_int; double value; int code; };
    const Case cases[] = {{4, true, 0, -1101},        {0, false, -1e-3, -1102},
                          {1, false, -1.0, -1103},    {8, true, 0, -1104},
                          {9, true, 1, -1104},        {10, true, 2, -1105},
                          {0, true, 7, -1100}};
    std::vector<double> x(3, 0.0), b(3, 1.0), tmp(12);
    for (const Case& c : cases) {
        int ipar[128], rci = 99;
        double dpar[128];
        olvex_cg::dcg_init(3, x.data(), b.data(), &rci, ipar, dpar, tmp.data());
        ASSERT_EQ(rci, 0);
        if (c.is_int) {
            ipar[c.index] = static_cast<int>(c.value);
        } else {
            dpar[c.index] = c.value;
        }
        olvex_cg::dcg_check(3, x.data(), b.data(), &rci, ipar, dpar, tmp.data());
        EXPECT_EQ(rci, c.code) << c.index;
        // dcg itself refuses the same settings
        olvex_cg::dcg(3, x.data(), b.data(), &rci, ipar, dpar, tmp.data());
        EXPECT_EQ(rci, c.code) << c.index;
    }
    int ipar[128], rci = 0;
    double dpar[128];
    olvex_cg::dcg_init(-1, x.data(), b.data(), &rci, ipar, dpar, tmp.data());
    EXPECT_EQ(rci, -10);
    olvex_cg::dcg(3, x.data(), b.data(), &rci, ipar, dpar, tmp.data());
    EXPECT_EQ(rci, -20);
}

}  // namespace
