// Conjugate-gradient solver on compressed-sparse-row systems, checked against
// closed forms and the LDL direct solver.

#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/global_mat_vec/GlobalSparseMatrixCsrSym.h"
#include "math/global_mat_vec/GlobalSparseMatrixSkylineSym.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "math/solver/SolverSandiaLDL.h"
#include "math/solver/mkl/SolverLinIterativeMklCG.h"
#include "support/LogCapture.h"
#include "unit/math/TestSystems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using iterative_test::Entries;
using iterative_test::load;

double residual_Norm(const Entries& K, GlobalVectorC& f, GlobalVectorC& u) {
    std::vector<double> r(static_cast<std::size_t>(f.get_Size()));
    for (int i = 0; i < f.get_Size(); ++i) r[i] = f.get_Value_At(i);
    for (const auto& e : K) {
        const int i = e.first.first - 1, j = e.first.second - 1;
        r[i] -= e.second * u.get_Value_At(j);
        if (i != j) r[j] -= e.second * u.get_Value_At(i);
    }
    double s = 0.0;
    for (double v : r) s += v * v;
    return std::sqrt(s);
}

TEST(CgSolver, SpringChainToTheRequestedTolerance) {
    const int n = 60;
    const double k = 1000.0;
    const Entries K = iterative_test::spring_Chain(n, k);
    auto matrix = load<GlobalSparseMatrixCsrSym>(K);
    GlobalVectorC f(n), u(n);
    f.set_Value_At(n - 1, 2.0);  // end force 2: u_i = 2 i / k
    for (const char* precond : {"JACOBI", "NONE"}) {
        olvex_test::LogCapture log;
        SolverLinIterativeMklCG solver(1, 500, 1e-10, precond, "NONE", 1.0, 2.0);
        EXPECT_EQ(solver.get_Name(), "MKL CG Iterative Solver");
        u.set_All_Values(0.0);
        solver.solve_EQ_System(&f, &u, matrix.get());
        EXPECT_LE(residual_Norm(K, f, u), 1e-10 * f.comp_Norm_2());
        for (int i = 0; i < n; ++i) EXPECT_NEAR(u.get_Value_At(i), 2.0 * (i + 1) / k, 1e-6);
        const std::string line = std::string(precond) == "JACOBI"
                                     ? "Solver MKL CG: Jacobi Preconditioner is used."
                                     : "Solver MKL CG: No Preconditioner is used.";
        EXPECT_TRUE(log.contains(line, "info"));
        EXPECT_TRUE(log.contains("Solver MKL CG: starting solution of equation system.", "info"));
        EXPECT_TRUE(log.contains("Solver MKL CG: Number of iterations: " +
                                     std::to_string(solver.get_Last_Iterations()) + ".",
                                 "info"));
        EXPECT_TRUE(log.messages("error").empty());
    }
}

// 2-D Poisson system: CG meets the tolerance on the residual, and its error
// against the LDL solution is bounded by cond(K) * tolerance, with cond(K)
// of the 5-point Laplacian known in closed form.
TEST(CgSolver, PoissonAgreesWithLdl) {
    const int m = 30, n = m * m;
    const Entries K = iterative_test::poisson_2D(m);
    auto csr = load<GlobalSparseMatrixCsrSym>(K);
    auto csc = load<GlobalSparseMatrixCscSym>(K);
    GlobalVectorC f(n), u_cg(n), u_ldl(n);
    for (int i = 0; i < n; ++i) f.set_Value_At(i, 1.0 + std::cos(0.37 * i));
    const double tol = 1e-9;
    SolverLinIterativeMklCG cg(1, 10 * n, tol, "JACOBI", "NONE", 1.0, 2.0);
    cg.solve_EQ_System(&f, &u_cg, csr.get());
    SolverSandiaLDL ldl(2, "NONE", 1.0, 2.0);
    ldl.solve_EQ_System(&f, &u_ldl, csc.get());

    EXPECT_LE(residual_Norm(K, f, u_cg), tol * f.comp_Norm_2());
    const double h = M_PI / (m + 1);
    // eigenvalues (2 - 2cos(jh)) + (2 - 2cos(kh)), j, k = 1..m
    const double cond = (1.0 - std::cos(m * h)) / (1.0 - std::cos(h));
    double err = 0.0, ref = 0.0;
    for (int i = 0; i < n; ++i) {
        err += std::pow(u_cg.get_Value_At(i) - u_ldl.get_Value_At(i), 2);
        ref += std::pow(u_ldl.get_Value_At(i), 2);
    }
    EXPECT_LE(std::sqrt(err / ref), cond * tol);
    EXPECT_GT(cg.get_Last_Iterations(), 10);
    EXPECT_LT(cg.get_Last_Iterations(), n);
}

TEST(CgSolver, ListFormSolvesEachPairAndDiagonalSystemIsExact) {
    Entries K;
    for (int i = 1; i <= 4; ++i) K[{i, i}] = 2.0 * i;
    auto matrix = load<GlobalSparseMatrixCsrSym>(K);
    GlobalVectorC f1(4), f2(4), u1(4), u2(4);
    for (int i = 0; i < 4; ++i) {
        f1.set_Value_At(i, 1.0);
        f2.set_Value_At(i, i + 1.0);
    }
    SolverLinIterativeMklCG solver(1, 10, 1e-12, "JACOBI", "NONE", 1.0, 2.0);
    solver.solve_EQ_System({&f1, &f2}, {&u1, &u2}, matrix.get());
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(u1.get_Value_At(i), 1.0 / (2.0 * (i + 1)));
        EXPECT_DOUBLE_EQ(u2.get_Value_At(i), 0.5);
    }
    EXPECT_EQ(solver.get_Last_Iterations(), 1);
    EXPECT_EQ(f2.get_Value_At(3), 4.0);  // right-hand side unchanged
}

TEST(CgSolver, UnknownPreconditionerIsLoggedAndNoneIsUsed) {
    olvex_test::LogCapture log;
    SolverLinIterativeMklCG solver(1, 10, 1e-8, "ILU0", "NONE", 1.0, 2.0);
    const auto errors = log.messages("error");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Error in SolverLinIterativeMklCG::SolverLinIterativeMklCG:");
    EXPECT_NE(errors[1].find("ILU0"), std::string::npos);
    auto matrix = load<GlobalSparseMatrixCsrSym>(iterative_test::tridiag(3));
    GlobalVectorC f(3), u(3);
    f.set_Value_At(0, 1.0);
    solver.solve_EQ_System(&f, &u, matrix.get());
    EXPECT_TRUE(log.contains("Solver MKL CG: No Preconditioner is used.", "info"));
}

TEST(CgSolverDeath, FailuresEndTheRun) {
    const Entries K = iterative_test::tridiag(50);
    auto matrix = load<GlobalSparseMatrixCsrSym>(K);
    GlobalVectorC f(50), u(50), short_u(49);
    f.set_All_Values(1.0);
    SolverLinIterativeMklCG one_step(1, 1, 1e-10, "JACOBI", "NONE", 1.0, 2.0);
    OLVEX_EXPECT_FATAL(one_step.solve_EQ_System(&f, &u, matrix.get()),
                       "Solver MKL CG failed and returned MKL error code -1\\.");
    SolverLinIterativeMklCG solver(1, 100, 1e-10, "JACOBI", "NONE", 1.0, 2.0);
    auto skyline = load<GlobalSparseMatrixSkylineSym>(K);
    OLVEX_EXPECT_FATAL(solver.solve_EQ_System(&f, &u, skyline.get()),
                       "Downcasting of system matrix to type GlobalSparseMatrixCsrSym failed.");
    OLVEX_EXPECT_FATAL(solver.solve_EQ_System(&f, &short_u, matrix.get()),
                       "The sizes of matrix and vectors do not fit!");
    OLVEX_EXPECT_FATAL(solver.solve_EQ_System({&f}, {&u, &short_u}, matrix.get()),
                       "Number of right hand sides and solution vectors does not match!");
    Entries indefinite = {{{1, 1}, 1.0}, {{2, 2}, -1.0}};
    auto bad = load<GlobalSparseMatrixCsrSym>(indefinite);
    GlobalVectorC f2(2), u2(2);
    f2.set_All_Values(1.0);
    SolverLinIterativeMklCG plain(1, 100, 1e-10, "NONE", "NONE", 1.0, 2.0);
    OLVEX_EXPECT_FATAL(plain.solve_EQ_System(&f2, &u2, bad.get()), "MKL error code -2\\.");
    SolverLinIterativeMklCG bad_tol(1, 100, -1.0, "NONE", "NONE", 1.0, 2.0);
    OLVEX_EXPECT_FATAL(bad_tol.solve_EQ_System(&f, &u, matrix.get()), "MKL error code -1102\\.");
}

}  // namespace
