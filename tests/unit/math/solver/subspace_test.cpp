// Subspace iteration eigensolver on skyline matrices (converted once per
// solve into its compressed columns).

#include "math/global_mat_vec/GlobalDenseMatrixC.h"
#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/global_mat_vec/GlobalSparseMatrixCsrSym.h"
#include "math/global_mat_vec/GlobalSparseMatrixSkylineSym.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "math/solver/ShiftedInertia.h"
#include "math/solver/SolverEigenSubspaceIt.h"
#include "math/solver/SolverSandiaLDL.h"
#include "support/LogCapture.h"
#include "unit/math/TestSystems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using iterative_test::Entries;
using iterative_test::load;

struct EigenOutput {
    std::vector<std::unique_ptr<GlobalVectorC>> owned;
    std::vector<GlobalVectorBasis*> vectors;
    GlobalVectorC values;
    EigenOutput(int p, int n) : values(p) {
        for (int j = 0; j < p; ++j) {
            owned.emplace_back(new GlobalVectorC(n));
            vectors.push_back(owned.back().get());
        }
    }
};

Entries identity(int n) {
    Entries e;
    for (int i = 1; i <= n; ++i) e[{i, i}] = 1.0;
    return e;
}

// S diag(lambda) S (upper triangle) with the symmetric orthogonal sine
// matrix S(i,j) = sqrt(2/(n+1)) sin(i j pi/(n+1)), n = lambda.size(): its
// eigenvalues are lambda, its eigenvectors the columns of S.
Entries sine_Similar(const std::vector<double>& lambda) {
    const int n = static_cast<int>(lambda.size());
    Entries k;
    for (int i = 1; i <= n; ++i)
        for (int j = i; j <= n; ++j) {
            double sum = 0.0;
            for (int m = 1; m <= n; ++m)
                sum += lambda[m - 1] * std::sin(i * m * M_PI / (n + 1)) * std::sin(j * m * M_PI / (n + 1));
            k[{i, j}] = 2.0 / (n + 1) * sum;
        }
    return k;
}

TEST(SubspaceIteration, BlockSize) {
    EXPECT_EQ(SolverEigenSubspaceIt::block_Size(1, 10), 2);
    EXPECT_EQ(SolverEigenSubspaceIt::block_Size(3, 20), 6);
    EXPECT_EQ(SolverEigenSubspaceIt::block_Size(10, 100), 18);
    EXPECT_EQ(SolverEigenSubspaceIt::block_Size(4, 5), 5);
}

// tridiag(-1,2,-1), n = 20, M = I: lambda_j = 2 - 2cos(j pi/21), eigenvectors
// sin(i j pi/21). The returned vector j is K^-1 M phi_j = phi_j / lambda_j
// with phi_j of unit M-norm, so its 2-norm is 1/lambda_j.
TEST(SubspaceIteration, TridiagonalLowestThreePairs) {
    const int n = 20, p = 3;
    auto K = load<GlobalSparseMatrixSkylineSym>(iterative_test::tridiag(n));
    auto M = load<GlobalSparseMatrixSkylineSym>(identity(n));
    EigenOutput out(p, n);
    olvex_test::LogCapture log;
    SolverEigenSubspaceIt solver(1, 200, 1e-12, "NONE", 1.0, 2.0);
    bool converged = false;
    solver.solve_Eigen_System(K.get(), M.get(), p, out.vectors, &out.values, converged);
    EXPECT_TRUE(converged);
    const double expected[3] = {0.0223383475, 0.0888543884, 0.1980622642};
    for (int j = 0; j < p; ++j) {
        const double exact = 2.0 - 2.0 * std::cos((j + 1) * M_PI / 21.0);
        EXPECT_NEAR(exact, expected[j], 1e-10);
        EXPECT_NEAR(out.values.get_Value_At(j), exact, 1e-8 * exact);
        GlobalVectorBasis* v = out.vectors[j];
        EXPECT_NEAR(v->comp_Norm_2(), 1.0 / exact, 1e-6 / exact) << j;
        // proportional to sin(i j pi / 21): v = c * s with |c| from the norms
        double vs = 0.0, ss = 0.0;
        for (int i = 1; i <= n; ++i) {
            const double s = std::sin(i * (j + 1) * M_PI / 21.0);
            vs += v->at(i) * s;
            ss += s * s;
        }
        const double c = vs / ss;
        for (int i = 1; i <= n; ++i)
            EXPECT_NEAR(v->at(i), c * std::sin(i * (j + 1) * M_PI / 21.0), 1e-6 * std::fabs(c)) << j;
    }
    EXPECT_TRUE(log.contains("Skyline eigenvalue solver 'Subspace Iteration' started!", "info"));
    EXPECT_TRUE(log.contains("Final result for eigenvalues:", "info"));
    EXPECT_TRUE(log.contains("Nr.:     Eigenvalue:   Rel. Tolerance", "info"));
    EXPECT_EQ(K->get_Is_Factorized(), 0);  // K is left as it was
}

TEST(SubspaceIteration, DiagonalPairsConvergeInTheSecondIteration) {
    const int n = 8, p = 2;
    Entries k, m;
    for (int i = 1; i <= n; ++i) {
        k[{i, i}] = 10.0 - i;  // K/M = (10 - i) / (1 + 0.5 i): lowest at i = 8, 7
        m[{i, i}] = 1.0 + 0.5 * i;
    }
    auto K = load<GlobalSparseMatrixSkylineSym>(k);
    auto M = load<GlobalSparseMatrixSkylineSym>(m);
    EigenOutput out(p, n);
    olvex_test::LogCapture log;
    bool converged = false;
    SolverEigenSubspaceIt(1, 50, 1e-10, "NONE", 1.0, 2.0)
        .solve_Eigen_System(K.get(), M.get(), p, out.vectors, &out.values, converged);
    EXPECT_TRUE(converged);
    EXPECT_DOUBLE_EQ(out.values.get_Value_At(0), 2.0 / 5.0);
    EXPECT_DOUBLE_EQ(out.values.get_Value_At(1), 3.0 / 4.5);
    EXPECT_TRUE(log.contains("Convergence reached after 2 iterations for Rel_Tolerance=1.000000e-10,", "info"));
    // vector 1: e_8 / sqrt(M_88) / lambda_1
    EXPECT_NEAR(std::fabs(out.vectors[0]->at(8)), 1.0 / std::sqrt(5.0) / 0.4, 1e-12);
    EXPECT_NEAR(out.vectors[0]->at(1), 0.0, 1e-12);
}

// The storages of K and M do not change the result: compressed columns
// (the solver's own), skyline and compressed rows (converted once) give the
// same eigenpairs of tridiag(-1,2,-1) against diag(1 + i/n), and the matrices
// handed in keep their values. K's factor is freed while the eigenvalues
// below the shift are counted: a second solve with the same K factorizes it
// again, in the ordering of the first.
TEST(SubspaceIteration, EveryStorageGivesTheSameEigenpairs) {
    const int n = 30, p = 4;
    Entries m;
    for (int i = 1; i <= n; ++i) m[{i, i}] = 1.0 + static_cast<double>(i) / n;
    auto solve = [&](GlobalMatrixBasis* K, GlobalMatrixBasis* M, EigenOutput& out, SolverEigenSubspaceIt& solver) {
        bool converged = false;
        solver.solve_Eigen_System(K, M, p, out.vectors, &out.values, converged);
        EXPECT_TRUE(converged);
    };
    SolverEigenSubspaceIt solver(1, 200, 1e-12, "NONE", 1.0, 2.0);
    auto K_csc = load<GlobalSparseMatrixCscSym>(iterative_test::tridiag(n));
    auto M_csc = load<GlobalSparseMatrixCscSym>(m);
    EigenOutput reference(p, n);
    solve(K_csc.get(), M_csc.get(), reference, solver);
    EXPECT_EQ(K_csc->stored_Value(1, 1), 2.0);
    EXPECT_EQ(K_csc->stored_Value(2, 1), -1.0);

    olvex_test::LogCapture log;
    EigenOutput again(p, n);
    solve(K_csc.get(), M_csc.get(), again, solver);
    EXPECT_FALSE(log.contains("Subspace Iteration Eigenvalue Solver: the stiffness is unchanged, its factor is reused.",
                              "info"));
    const std::vector<std::string> info = log.messages("info");
    EXPECT_TRUE(std::any_of(info.begin(), info.end(), [](const std::string& m) {
        return m.find("factorization of 30 equations") != std::string::npos;
    }));

    auto K_sky = load<GlobalSparseMatrixSkylineSym>(iterative_test::tridiag(n));
    auto M_sky = load<GlobalSparseMatrixSkylineSym>(m);
    auto K_csr = load<GlobalSparseMatrixCsrSym>(iterative_test::tridiag(n));
    auto M_csr = load<GlobalSparseMatrixCsrSym>(m);
    EigenOutput skyline(p, n), csr(p, n);
    SolverEigenSubspaceIt other(2, 200, 1e-12, "NONE", 1.0, 2.0);
    solve(K_sky.get(), M_sky.get(), skyline, other);
    solve(K_csr.get(), M_csr.get(), csr, other);
    EXPECT_EQ(K_sky->get_Is_Factorized(), 0);
    EXPECT_EQ(K_sky->at(1, 1), 2.0);
    for (int j = 0; j < p; ++j) {
        const double lambda = reference.values.get_Value_At(j);
        EXPECT_NEAR(again.values.get_Value_At(j), lambda, 1e-13 * lambda) << j;
        EXPECT_NEAR(skyline.values.get_Value_At(j), lambda, 1e-12 * lambda) << j;
        EXPECT_NEAR(csr.values.get_Value_At(j), lambda, 1e-12 * lambda) << j;
        // The same vectors up to their sign.
        const double sign = reference.vectors[j]->at(n / 2) * csr.vectors[j]->at(n / 2) < 0.0 ? -1.0 : 1.0;
        for (int i = 1; i <= n; ++i)
            EXPECT_NEAR(csr.vectors[j]->at(i), sign * reference.vectors[j]->at(i), 1e-9 / lambda) << j << " " << i;
    }
}

TEST(SubspaceIteration, IterationLimitKeepsTheCallersFlag) {
    const int n = 20, p = 3;
    auto K = load<GlobalSparseMatrixSkylineSym>(iterative_test::tridiag(n));
    auto M = load<GlobalSparseMatrixSkylineSym>(identity(n));
    EigenOutput out(p, n);
    olvex_test::LogCapture log;
    bool converged = false;
    SolverEigenSubspaceIt(1, 1, 1e-12, "NONE", 1.0, 2.0)
        .solve_Eigen_System(K.get(), M.get(), p, out.vectors, &out.values, converged);
    EXPECT_FALSE(converged);
    EXPECT_TRUE(log.contains("Convergence not reached in 1 iterations - using current values", "info"));
    EXPECT_GT(out.values.get_Value_At(0), 0.0);  // results written all the same
}

// A start block without a component in the lowest mode: DOFs 1 and 2 are
// coupled by K = [[500.5, 499.5], [499.5, 500.5]] (M = I), whose modes are
// (1, 1)/sqrt(2) with 1000 and (1, -1)/sqrt(2) with 1; DOFs 3 .. 10 are
// uncoupled with K = 2 .. 9. The start block, M (1, ..., 1) and the unit
// vectors of the smallest K(j,j) (DOFs 3, 4, 5), holds nothing of (1, -1):
// the iteration converges to 2 and 3 and would report them as the lowest.
// The count of eigenvalues below a shift just above 3 is 3 (1, 2, 3) against
// the two reported values below it, so the missing one is searched for next
// to the shift with the factor of K - sigma M, joins the block, and the
// iteration finds 1 and 2.
TEST(SubspaceIteration, AModeTheStartBlockLacksIsFoundByCountingTheEigenvaluesBelowTheShift) {
    const int n = 10, p = 2;
    Entries k, m;
    k[{1, 1}] = k[{2, 2}] = 500.5;
    k[{1, 2}] = 499.5;
    for (int i = 3; i <= n; ++i) k[{i, i}] = i - 1.0;
    auto K = load<GlobalSparseMatrixCscSym>(k);
    auto M = load<GlobalSparseMatrixCscSym>(identity(n));
    EigenOutput out(p, n);
    olvex_test::LogCapture log;
    bool converged = false;
    SolverEigenSubspaceIt(1, 200, 1e-12, "NONE", 1.0, 2.0)
        .solve_Eigen_System(K.get(), M.get(), p, out.vectors, &out.values, converged);
    EXPECT_TRUE(converged);
    EXPECT_NEAR(out.values.get_Value_At(0), 1.0, 1e-10);
    EXPECT_NEAR(out.values.get_Value_At(1), 2.0, 1e-10);
    EXPECT_TRUE(log.contains("Subspace Iteration Eigenvalue Solver: 1 eigenvalues below the shift are missing: "
                             "they are searched for next to the shift with the factor of the shifted matrix.",
                             "info"));
    EXPECT_TRUE(log.contains("Subspace Iteration Eigenvalue Solver: eigenvalue 1.000000e+00 found by the search.",
                             "info"));
    EXPECT_TRUE(log.contains("Subspace Iteration Eigenvalue Solver: the iteration goes on with the 1 vectors found "
                             "(block of 5).",
                             "info"));
    // The mode found is (1, -1) / sqrt(2) / lambda.
    EXPECT_NEAR(std::fabs(out.vectors[0]->at(1)), 1.0 / std::sqrt(2.0), 1e-8);
    EXPECT_NEAR(out.vectors[0]->at(1), -out.vectors[0]->at(2), 1e-8);
}

// The buckling form, eigenvalues by magnitude and of either sign: the same
// K with M = diag(-1, -1, 1, ..., 1) (M = -K_G of a load that stretches
// DOFs 1 and 2) has the eigenvalues -1 ((1, -1)) and -1000 ((1, 1)) besides
// 2 .. 9. The block converges to 2 and 3; below a shift just above 3 in
// magnitude lie 3 eigenvalues: 2 and 3 from K - sigma M, -1 from K + sigma M.
// The search next to -sigma brings in a vector with a part in -1, which makes
// the projected M indefinite, which the projection cannot solve: the solve
// ends unconverged, reporting the count.
TEST(SubspaceIteration, AMissedNegativeEigenvalueIsCountedOnTheOtherSide) {
    const int n = 10, p = 2;
    Entries k, m;
    k[{1, 1}] = k[{2, 2}] = 500.5;
    k[{1, 2}] = 499.5;
    for (int i = 3; i <= n; ++i) k[{i, i}] = i - 1.0;
    for (int i = 1; i <= n; ++i) m[{i, i}] = i <= 2 ? -1.0 : 1.0;
    auto K = load<GlobalSparseMatrixCscSym>(k);
    auto M = load<GlobalSparseMatrixCscSym>(m);
    EigenOutput out(p, n);
    olvex_test::LogCapture log;
    bool converged = true;
    SolverEigenSubspaceIt solver(1, 200, 1e-12, "NONE", 1.0, 2.0);
    solver.solve_Eigen_System(K.get(), M.get(), p, out.vectors, &out.values, converged);
    EXPECT_FALSE(converged);
    const SolverEigenBasis::Report& report = solver.get_Last_Report();
    EXPECT_EQ(report.outcome, SolverEigenBasis::Outcome::ModesMissed);
    EXPECT_EQ(report.eigenvalues_Counted, 3);
    EXPECT_EQ(report.eigenvalues_Negative, 1);
    EXPECT_EQ(report.eigenvalues_Found, 2);
    EXPECT_GT(report.shift, 3.0);
    EXPECT_LT(report.shift, 3.0 * (1.0 + 1e-6));
}

// Where nothing is missed the count changes nothing: tridiag(-1,2,-1) of
// n = 20 with M = I, whose three lowest eigenvalues the block finds from
// its start, counts 3 below a shift just above lambda_3 and writes the pairs
// of the iteration.
TEST(SubspaceIteration, TheCountBelowTheShiftAgreesWhereNothingIsMissed) {
    const int n = 20, p = 3;
    auto K = load<GlobalSparseMatrixCscSym>(iterative_test::tridiag(n));
    auto M = load<GlobalSparseMatrixCscSym>(identity(n));
    EigenOutput out(p, n);
    olvex_test::LogCapture log;
    bool converged = false;
    SolverEigenSubspaceIt solver(1, 200, 1e-12, "NONE", 1.0, 2.0);
    solver.solve_Eigen_System(K.get(), M.get(), p, out.vectors, &out.values, converged);
    EXPECT_TRUE(converged);
    EXPECT_EQ(solver.get_Last_Report().eigenvalues_Counted, 3);
    EXPECT_EQ(solver.get_Last_Report().eigenvalues_Found, 3);
    // The shift lies just above lambda_3 = 2 - 2 cos(3 pi / 21), below lambda_4.
    const double lambda3 = 2.0 - 2.0 * std::cos(3.0 * M_PI / 21.0);
    EXPECT_GT(solver.get_Last_Report().shift, lambda3);
    EXPECT_LT(solver.get_Last_Report().shift, lambda3 * (1.0 + 1e-6));
    for (const std::string& line : log.messages("info")) EXPECT_EQ(line.find("missing"), std::string::npos) << line;
}

// K = S diag(lambda) S with the symmetric orthogonal sine matrix
// S(i,j) = sqrt(2/(n+1)) sin(i j pi/(n+1)) and M = I: the eigenvalues are
// lambda, whatever the rounding of the iteration. Three of them lie 1e6
// below the rest, as the rigid-body modes of a model on soft springs: after
// one inverse iteration every start vector is almost a combination of those
// three, the projected M is not positive definite in rounding and the
// projection is solved again on M-orthonormal vectors of the same subspace.
TEST(SubspaceIteration, LowestModesFarBelowTheRestAreSolvedOnMOrthonormalVectors) {
    const int n = 30, p = 5;
    std::vector<double> lambda = {3e-6, 1e-6, 2e-6};
    for (int k = 1; lambda.size() < static_cast<std::size_t>(n); ++k) lambda.push_back(k);
    auto K = load<GlobalSparseMatrixCscSym>(sine_Similar(lambda));
    auto M = load<GlobalSparseMatrixCscSym>(identity(n));
    EigenOutput out(p, n);
    olvex_test::LogCapture log;
    SolverEigenSubspaceIt solver(1, 100, 1e-12, "NONE", 1.0, 2.0);
    bool converged = false;
    solver.solve_Eigen_System(K.get(), M.get(), p, out.vectors, &out.values, converged);
    EXPECT_TRUE(log.contains("Subspace Iteration Eigenvalue Solver: the projected problem of iteration 1 is solved "
                             "again with the iteration vectors made M-orthonormal (the same subspace).",
                             "warning"));
    EXPECT_TRUE(converged);
    const double expected[p] = {1e-6, 2e-6, 3e-6, 1.0, 2.0};
    for (int j = 0; j < p; ++j) {
        // K holds the rounding of its sums (about 1e-15 of the largest 27):
        // 1e-7 of the lowest eigenvalues.
        EXPECT_NEAR(out.values.get_Value_At(j), expected[j], 1e-7 * expected[j]) << j;
        // vector j = phi_j / lambda_j, phi_j of unit length: column m of S.
        const int m = j < 3 ? (j == 0 ? 2 : j == 1 ? 3 : 1) : j + 1;
        double along = 0.0;
        for (int i = 1; i <= n; ++i)
            along += out.vectors[j]->at(i) * std::sqrt(2.0 / (n + 1)) * std::sin(i * m * M_PI / (n + 1));
        EXPECT_NEAR(std::fabs(along), 1.0 / expected[j], 1e-6 / expected[j]) << j;
        EXPECT_NEAR(out.vectors[j]->comp_Norm_2(), 1.0 / expected[j], 1e-6 / expected[j]) << j;
    }
    EXPECT_EQ(solver.get_Last_Report().cause, SolverEigenBasis::Cause::None);
}

// K = S diag(lambda) S (S the sine matrix as above), M = I, with the 40
// lowest eigenvalues in a cluster 1, 1.002, ..., 1.078 and the rest at 2, 3,
// ...: the block of 12 for 6 pairs converges with K's factor at the ratio
// lambda_6 / lambda_13 = 1.010 / 1.024 per iteration (its change at the
// square, 0.973: some 800 iterations to 1e-12). The solver iterates with the
// factor of K - sigma M below the cluster instead and converges within 100;
// the values are those of diag(lambda), the vectors phi_j / lambda_j (of the
// unshifted problem) with phi_j column j of S.
TEST(SubspaceIteration, AClusterConvergesWithTheFactorOfTheShiftedMatrix) {
    const int n = 60, p = 6;
    std::vector<double> lambda;
    for (int m = 0; m < 40; ++m) lambda.push_back(1.0 + 0.002 * m);
    for (int m = 2; lambda.size() < static_cast<std::size_t>(n); ++m) lambda.push_back(m);
    auto K = load<GlobalSparseMatrixCscSym>(sine_Similar(lambda));
    auto M = load<GlobalSparseMatrixCscSym>(identity(n));
    EigenOutput out(p, n);
    olvex_test::LogCapture log;
    SolverEigenSubspaceIt solver(1, 100, 1e-12, "NONE", 1.0, 2.0);
    bool converged = false;
    solver.solve_Eigen_System(K.get(), M.get(), p, out.vectors, &out.values, converged,
                              SolverEigenBasis::SecondMatrix::Semidefinite);
    EXPECT_TRUE(converged);
    const std::vector<std::string> info = log.messages("info");
    EXPECT_TRUE(std::any_of(info.begin(), info.end(), [](const std::string& m) {
        return m.find("the block iterates with the factor of K - ") != std::string::npos;
    }));
    EXPECT_LT(solver.get_Last_Report().iterations, 100);
    for (int j = 0; j < p; ++j) {
        EXPECT_NEAR(out.values.get_Value_At(j), lambda[j], 1e-10) << j;
        double along = 0.0;
        for (int i = 1; i <= n; ++i)
            along += out.vectors[j]->at(i) * std::sqrt(2.0 / (n + 1)) * std::sin(i * (j + 1) * M_PI / (n + 1));
        EXPECT_NEAR(std::fabs(along), 1.0 / lambda[j], 1e-6) << j;
        EXPECT_NEAR(out.vectors[j]->comp_Norm_2(), 1.0 / lambda[j], 1e-6) << j;
    }
}

// A projection that fails again names the matrix that is not positive
// definite on the iteration vectors, with the vector (or pivot) and value;
// no results are written and the flag is false.
TEST(SubspaceIteration, ProjectionThatFailsAgainNamesItsCause) {
    using Cause = SolverEigenBasis::Cause;
    const int n = 6;
    Entries zero, indefinite, negative_K, first_Only;
    for (int i = 1; i <= n; ++i) {
        zero[{i, i}] = 0.0;
        indefinite[{i, i}] = i <= 4 ? -1.0 : 1.0;
        negative_K[{i, i}] = -1.0 - i;
        first_Only[{i, i}] = i == 1 ? 1.0 : 0.0;
    }
    struct Case {
        const char* name;
        Entries K, M;
        int p;
        Cause cause;
        int vector;
        double value;
    };
    // K = diag(-2 ... -7), M = I: the first vector x = K^-1 M 1 has
    // x_i = -1/(1+i), and the first pivot of the projection of K on x/|x|
    // is x'Kx / x'x = -sum 1/(1+i) / sum 1/(1+i)^2.
    double harmonic = 0.0, squares = 0.0;
    for (int i = 1; i <= n; ++i) {
        harmonic += 1.0 / (1.0 + i);
        squares += 1.0 / ((1.0 + i) * (1.0 + i));
    }
    const std::vector<Case> cases = {
        // M = 0: the first vector K^-1 M 1 is zero, x'Mx = 0.
        {"zero mass", iterative_test::tridiag(n), zero, 2, Cause::Mass, 1, 0.0},
        // M = diag(-1, -1, -1, -1, 1, 1): K^-1 M 1 = M 1 has x'Mx = -2.
        {"indefinite mass", identity(n), indefinite, 2, Cause::Mass, 1, -2.0},
        {"negative stiffness", negative_K, identity(n), 2, Cause::Stiffness, 1, -harmonic / squares},
        // M = diag(1, 0, ...), K = I: both start vectors are M 1 = M e_1 = e_1;
        // nothing is left of the second beside the first.
        {"equal start vectors", identity(n), first_Only, 1, Cause::Dependent, 2, 0.0},
    };
    for (const Case& c : cases) {
        auto K = load<GlobalSparseMatrixCscSym>(c.K);
        auto M = load<GlobalSparseMatrixCscSym>(c.M);
        EigenOutput out(c.p, n);
        olvex_test::LogCapture log;
        SolverEigenSubspaceIt solver(1, 50, 1e-10, "NONE", 1.0, 2.0);
        bool converged = true;
        solver.solve_Eigen_System(K.get(), M.get(), c.p, out.vectors, &out.values, converged);
        EXPECT_FALSE(converged) << c.name;
        const SolverEigenBasis::Report& report = solver.get_Last_Report();
        EXPECT_EQ(report.outcome, SolverEigenBasis::Outcome::NotPositiveDefinite) << c.name;
        EXPECT_EQ(report.cause, c.cause) << c.name;
        EXPECT_EQ(report.vector, c.vector) << c.name;
        EXPECT_EQ(report.iterations, 1) << c.name;
        EXPECT_NEAR(report.value, c.value, 1e-12 * std::fabs(c.value)) << c.name;
        EXPECT_FALSE(log.contains("Final result for eigenvalues:", "info")) << c.name;
        EXPECT_EQ(out.values.get_Value_At(0), 0.0) << c.name;
    }
}

TEST(SubspaceIterationDeath, ChecksBeforeAnyComputation) {
    const int n = 6;
    auto K = load<GlobalSparseMatrixSkylineSym>(iterative_test::tridiag(n));
    auto M = load<GlobalSparseMatrixSkylineSym>(identity(n));
    auto M5 = load<GlobalSparseMatrixSkylineSym>(identity(n - 1));
    GlobalDenseMatrixC dense(n, n);
    SolverEigenSubspaceIt solver(1, 10, 1e-8, "NONE", 1.0, 2.0);
    bool converged = false;
    EigenOutput two(2, n), three(3, n), wrong_size(2, n - 1);
    GlobalVectorC values3(3);
    OLVEX_EXPECT_FATAL(solver.solve_Eigen_System(K.get(), &dense, 2, two.vectors, &two.values, converged),
                       "Unknown or not fitting matrix type!");
    OLVEX_EXPECT_FATAL(solver.solve_Eigen_System(K.get(), M.get(), 2, three.vectors, &two.values, converged),
                       "A wrong number of Eigenvectors for storing the result has been given.");
    OLVEX_EXPECT_FATAL(solver.solve_Eigen_System(K.get(), M.get(), 2, wrong_size.vectors, &two.values, converged),
                       "A given Eigenvector for storing the result is not of correct size.");
    OLVEX_EXPECT_FATAL(solver.solve_Eigen_System(K.get(), M.get(), 2, two.vectors, &values3, converged),
                       "The given Eigenvalue vector is not of correct size.");
    OLVEX_EXPECT_FATAL(solver.solve_Eigen_System(K.get(), M5.get(), 2, two.vectors, &two.values, converged),
                       "matrices size mismatch.");
}

// The counts of one call share MUMPS's analysis: K = diag(1, ..., 5) with
// M = diag(1, 1, -1, 1, 1) gives K + a M = diag(1 + a, 2 + a, 3 - a, 4 + a,
// 5 + a), whose negative entries each count can be read off; a = -4 meets
// the zero pivot 4 - 4, so it and the shifts after it give -1.
TEST(ShiftedInertia, EachShiftOfOneCallIsCountedOnTheSharedAnalysis) {
    Entries k, m;
    for (int i = 1; i <= 5; ++i) {
        k[{i, i}] = i;
        m[{i, i}] = i == 3 ? -1.0 : 1.0;
    }
    k[{1, 2}] = 0.0;  // a coupling in the pattern, zero in value
    auto K = load<GlobalSparseMatrixCscSym>(k);
    auto M = load<GlobalSparseMatrixCscSym>(m);
    ShiftedInertia inertia;
    EXPECT_EQ(inertia.negative_Eigenvalues(*K, {-2.5, 3.5, -4.5, 0.5}, *M, {}), (std::vector<int>{2, 1, 3, 0}));
    EXPECT_EQ(inertia.negative_Eigenvalues(*K, {-1.5, -4.0, 3.5}, *M, {4, 3, 2, 1, 0}),
              (std::vector<int>{1, -1, -1}));
}

// A pair or cluster of equal eigenvalues at the shift is counted whole on its
// side. The 5-point Laplacian K on an m x m grid with M = I has the
// eigenvalues 4 - 2 cos(j pi / (m + 1)) - 2 cos(k pi / (m + 1)), j, k = 1..m:
// double for j != k (the grid's symmetry) and m-fold at 4 (k = m + 1 - j).
// Shifts a relative 1e-9 below and above such a value count none of it and
// all of it; the counts below each follow from the closed form. Each case is
// counted in the library's order and in a given one (reversed), and a second
// call on the same object counts again from its own analysis.
TEST(ShiftedInertia, APairOrClusterAtTheShiftIsCountedWholeOnItsSide) {
    struct Case {
        const char* name;
        int m, j, k;       // the multiple eigenvalue lambda(j, k)
        int multiplicity;  // of that value, from the closed form
    };
    const Case cases[] = {
        {"lowest pair (1, 2), 12 x 12", 12, 1, 2, 2},
        {"pair (2, 5), 9 x 9", 9, 2, 5, 2},
        {"4, 12-fold, 12 x 12", 12, 1, 12, 12},
        {"4, 9-fold (with j = k = 5), 9 x 9", 9, 1, 9, 9},
    };
    const double pi = std::acos(-1.0);
    for (const Case& c : cases) {
        const int n = c.m * c.m;
        auto value = [&](int j, int k) {
            return 4.0 - 2.0 * std::cos(j * pi / (c.m + 1)) - 2.0 * std::cos(k * pi / (c.m + 1));
        };
        const double lambda = value(c.j, c.k);
        const double below_Shift = lambda * (1.0 - 1e-9), above_Shift = lambda * (1.0 + 1e-9);
        int below = 0, above = 0;
        for (int j = 1; j <= c.m; ++j)
            for (int k = 1; k <= c.m; ++k) {
                below += value(j, k) < below_Shift;
                above += value(j, k) < above_Shift;
            }
        ASSERT_EQ(above - below, c.multiplicity) << c.name;
        auto K = load<GlobalSparseMatrixCscSym>(iterative_test::poisson_2D(c.m));
        auto M = load<GlobalSparseMatrixCscSym>(identity(n));
        std::vector<int> reversed(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) reversed[static_cast<std::size_t>(i)] = n - 1 - i;
        for (const std::vector<int>& order : {std::vector<int>{}, reversed}) {
            const std::string name = std::string(c.name) + (order.empty() ? ", library's order" : ", reversed order");
            ShiftedInertia inertia;
            EXPECT_EQ(inertia.negative_Eigenvalues(*K, {-below_Shift, -above_Shift}, *M, order),
                      (std::vector<int>{below, above}))
                << name;
            EXPECT_EQ(inertia.negative_Eigenvalues(*K, {-above_Shift}, *M, order), std::vector<int>{above}) << name;
        }
    }
}

// MUMPS factorizes in a workspace sized from its analysis; one made too
// small (5 % of the estimate) is raised and the factorization made again,
// for the counts and for a held factor alike. The 5-point Laplacian on a
// 20 x 20 grid (fill in its factor) with M = I has the eigenvalues
// 4 - 2 cos(j pi / 21) - 2 cos(k pi / 21), j, k = 1..20: the counts below
// each shift follow from them, and the held factor of K - 1.9 M solves
// (K - 1.9 M) x = b for a b made from a known x.
TEST(ShiftedInertia, AWorkspaceTooSmallForTheFactorizationIsRaised) {
    const int m = 20, n = m * m;
    auto K = load<GlobalSparseMatrixCscSym>(iterative_test::poisson_2D(m));
    auto M = load<GlobalSparseMatrixCscSym>(identity(n));
    const double pi = std::acos(-1.0);
    const std::vector<double> limits{0.5, 1.9, 5.3};
    std::vector<int> below(limits.size(), 0);
    for (int j = 1; j <= m; ++j)
        for (int k = 1; k <= m; ++k)
            for (std::size_t s = 0; s < limits.size(); ++s)
                below[s] += 4.0 - 2.0 * std::cos(j * pi / (m + 1)) - 2.0 * std::cos(k * pi / (m + 1)) < limits[s];
    ASSERT_GT(below[0], 0);
    const std::vector<double> shifts{-limits[0], -limits[1], -limits[2]};
    for (int percent : {20, -95}) {
        SCOPED_TRACE(percent);
        ShiftedInertia inertia;
        inertia.set_Workspace_Percent(percent);
        EXPECT_EQ(inertia.negative_Eigenvalues(*K, shifts, *M, {}), below);
        if (percent < 0) {
            EXPECT_GT(inertia.get_Workspace_Percent(), 0);  // raised
        } else {
            EXPECT_EQ(inertia.get_Workspace_Percent(), percent);
        }

        EXPECT_EQ(inertia.factorize_Held(*K, -1.9, *M, {}), below[1]);
        if (percent < 0) {
            EXPECT_GT(inertia.get_Workspace_Percent(), 0);
        }
        std::vector<double> x(n), b(n, 0.0);
        for (int i = 0; i < n; ++i) x[i] = 1.0 + 0.01 * i;
        for (const auto& [at, value] : iterative_test::poisson_2D(m)) {
            const int r = at.first - 1, c = at.second - 1;
            b[r] += value * x[c];
            if (r != c) b[c] += value * x[r];
        }
        for (int i = 0; i < n; ++i) b[i] -= 1.9 * x[i];
        inertia.solve_Held(b, n, 1);
        for (int i = 0; i < n; ++i) EXPECT_NEAR(b[i], x[i], 1e-9) << i;
    }
}


// The 7-point Laplacian on an m x m x m grid of interior points (Dirichlet
// border), numbered x fastest: its eigenvalues are
// 6 - 2 cos(i pi/(m+1)) - 2 cos(j pi/(m+1)) - 2 cos(k pi/(m+1)), i, j, k = 1..m.
Entries laplacian_3D(int m) {
    Entries e;
    for (int z = 0; z < m; ++z)
        for (int y = 0; y < m; ++y)
            for (int x = 0; x < m; ++x) {
                const int i = (z * m + y) * m + x + 1;
                e[{i, i}] = 6.0;
                if (x + 1 < m) e[{i, i + 1}] = -1.0;
                if (y + 1 < m) e[{i, i + m}] = -1.0;
                if (z + 1 < m) e[{i, i + m * m}] = -1.0;
            }
    return e;
}

// The count of the shifted matrices on the supernodal analysis of K's
// factor (an LDL' without pivoting on K's supernodes): the 7-point
// Laplacian K of a 13^3 grid (2,197 equations, a supernodal factor) with
// M = I, shifts a relative 1e-9 below and above multiple eigenvalues (a
// triple one, a sixfold one), midway from the sixfold one to the next, and with
// K + a M definite (a > 0); the counts follow from the closed form above.
// Each case is counted on supernodes of the analysis' width and cut to 8
// and to 1 column (every update then crosses pieces), with K's factor
// held (its values, and so its solves, stay K's), taken (its storage holds
// the count's factor, as in the eigen solver's count) and released. A shift on the eigenvalue 6 (i + k = 14, j = 7: a
// singular K - 6 M) gives -1, and the shifts after it too; an M with an
// entry outside K's pattern, or no analysis held, gives no count.
TEST(ShiftedInertia, TheLdlOnTheSupernodesOfKsFactorCountsAsTheClosedForm) {
    const int m = 13, n = m * m * m;
    const double pi = std::acos(-1.0);
    auto term = [&](int i) { return 2.0 - 2.0 * std::cos(i * pi / (m + 1)); };
    std::vector<double> lambda;
    for (int k = 1; k <= m; ++k)
        for (int j = 1; j <= m; ++j)
            for (int i = 1; i <= m; ++i) lambda.push_back(term(i) + term(j) + term(k));
    auto below = [&](double s) {
        return static_cast<int>(std::count_if(lambda.begin(), lambda.end(), [&](double l) { return l < s; }));
    };
    const double triple = term(1) + term(1) + term(2), sixfold = term(1) + term(2) + term(3);
    ASSERT_EQ(below(triple * (1.0 + 1e-9)) - below(triple * (1.0 - 1e-9)), 3);
    ASSERT_EQ(below(sixfold * (1.0 + 1e-9)) - below(sixfold * (1.0 - 1e-9)), 6);
    std::vector<double> sorted = lambda;
    std::sort(sorted.begin(), sorted.end());
    const double next = *std::upper_bound(sorted.begin(), sorted.end(), sixfold * (1.0 + 1e-9));
    const double middle = 0.5 * (sixfold + next);  // between two neighbours
    const std::vector<double> limits{triple * (1.0 - 1e-9), triple * (1.0 + 1e-9), sixfold * (1.0 - 1e-9),
                                     sixfold * (1.0 + 1e-9), middle, 1.7};
    std::vector<double> shifts{0.5};  // K + 0.5 M: definite
    std::vector<int> expected{0};
    for (const double l : limits) {
        shifts.push_back(-l);
        expected.push_back(below(l));
    }
    ASSERT_GT(expected.back(), 20);

    auto K = load<GlobalSparseMatrixCscSym>(laplacian_3D(m));
    auto M = load<GlobalSparseMatrixCscSym>(identity(n));
    Entries outside = identity(n);
    outside[{1, n}] = 0.0;
    auto M_Outside = load<GlobalSparseMatrixCscSym>(outside);
    struct Width {
        int before = SolverSandiaLDL::set_Max_Supernode_Columns(384);
        ~Width() { SolverSandiaLDL::set_Max_Supernode_Columns(before); }
    } width;
    for (const int columns : {1 << 30, 8, 1}) {
        SolverSandiaLDL::set_Max_Supernode_Columns(columns);
        SolverSandiaLDL factor(1);
        EXPECT_TRUE(factor.negative_Pivots_Of_Shifted(*K, shifts, *M).empty()) << columns;  // no analysis yet
        factor.factorize_For(*K, "test");
        ASSERT_EQ(factor.get_Factor_Method(), "supernodal LL'") << columns;
        // Held: the counts, then K's solves with the factor.
        EXPECT_EQ(factor.negative_Pivots_Of_Shifted(*K, shifts, *M), expected) << columns << ", held";
        std::vector<double> x(static_cast<std::size_t>(n)), b(static_cast<std::size_t>(n), 0.0);
        for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = 1.0 + 0.001 * i;
        for (const auto& [at, value] : laplacian_3D(m)) {
            const int r = at.first - 1, c = at.second - 1;
            b[static_cast<std::size_t>(r)] += value * x[static_cast<std::size_t>(c)];
            if (r != c) b[static_cast<std::size_t>(c)] += value * x[static_cast<std::size_t>(r)];
        }
        factor.solve_Block(b, n, 1);
        for (int i = 0; i < n; ++i) ASSERT_NEAR(b[static_cast<std::size_t>(i)], x[static_cast<std::size_t>(i)], 1e-9) << i;
        // Taken, as by the eigen solver's count: the factor's storage holds
        // the count's factor, and the factor is released after.
        EXPECT_EQ(factor.negative_Pivots_Of_Shifted(*K, shifts, *M, true), expected) << columns << ", taken";
        EXPECT_EQ(factor.get_Nmb_Negative_Pivots(), -1) << columns;
        // Released: the count's factor in a block of its own.
        EXPECT_EQ(factor.negative_Pivots_Of_Shifted(*K, shifts, *M), expected) << columns << ", released";
        EXPECT_EQ(factor.negative_Pivots_Of_Shifted(*K, {-1.0, -6.0, -0.5}, *M), (std::vector<int>{below(1.0), -1, -1}))
            << columns;
        EXPECT_TRUE(factor.negative_Pivots_Of_Shifted(*K, shifts, *M_Outside).empty()) << columns;
    }
}

}  // namespace
