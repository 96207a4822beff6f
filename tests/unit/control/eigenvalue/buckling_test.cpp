// Linear buckling: the linear stage on the truss string (displacements of a
// mid-span load, K kept unfactorized), and the end of the run at the
// geometric stiffness that trusses do not provide.

#include "unit/control/eigenvalue/EigenFixtures.h"

#include "control/analysis/linear_buckling/AnalysisLinearBuckling.h"
#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "support/LogCapture.h"

#include "output/LogSinks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace eigen_test;

namespace {

// A truss that also gives the initial-stress stiffness of the axial force
// that its linear stiffness carries, N = (E + sigma0) A (u2 - u1).e / L, from
// the stored displacements:
// N / L [I -I; -I I] over the three directions.
class GeoTruss : public ElementTruss1 {
public:
    using ElementTruss1::ElementTruss1;
    void calc_Geo_Lin_Stiff_Geo(Matrix& K) override {
        Matrix X;
        get_Ref_Node_Coords(X);
        const Vector u = get_Own_Dof_Results(1);
        double L2 = 0.0, stretch = 0.0;
        for (int d = 0; d < 3; ++d) L2 += (X(d, 1) - X(d, 0)) * (X(d, 1) - X(d, 0));
        const double L = std::sqrt(L2);
        for (int d = 0; d < 3; ++d) stretch += (u(3 + d) - u(d)) * (X(d, 1) - X(d, 0)) / L;
        const double N = (get_Material()->get_Eng_Constant("E") + get_Property()->get_Prestress()) *
                         get_Property()->get_Area() * stretch / L;
        K = boost::numeric::ublas::zero_matrix<double>(6, 6);
        for (int k = 0; k < 6; ++k)
            for (int l = 0; l < 6; ++l)
                if (k % 3 == l % 3) K(k, l) = (k / 3 == l / 3 ? 1.0 : -1.0) * N / L;
    }
};

// N prestressed bars (tension T) in a row, held fully at the left end, the
// inner nodes free along x and y, the right end free along x only (z held
// everywhere), compressed by a force P along -x at the right end (a negative
// P pulls). Every bar carries -P, so G = P/h tridiag(-1, 2, -1) in x and in y,
// and K = T/h times the same pattern in y, (E + sigma0) A / h in x: the load
// factors are T / P (transverse, N - 1 times) and (E + sigma0) A / P (axial,
// N times). With two bars: T / P once, then the axial factor twice.
struct CompressedString : TrussRow<GeoTruss> {
    static constexpr double kP = 50.0;
    explicit CompressedString(int N = 2, double P = kP)
        : TrussRow(N, 1.0, [N](int j) { return held_Types(N, j); }, N, {-1.0, 0.0, 0.0}, P) {}

private:
    // The left end held fully, the right end in y and z, all nodes in z.
    static std::vector<int> held_Types(int N, int j) {
        if (j == 0) return {DISP_X, DISP_Y, DISP_Z};
        if (j == N) return {DISP_Y, DISP_Z};
        return {DISP_Z};
    }
};

}  // namespace

TEST(AnalysisLinearBuckling, LoadFactorsOfACompressedStringAndRepeatedSolutions) {
    CompressedString m;
    AnalysisLinearBuckling analysis(1, &m.writer, m.domain.get(), m.comp_case.get(), &m.eigen_solver,
                                    &m.linear_solver, 2);
    olvex_test::LogCapture log;
    analysis.solve_Yourself();
    ASSERT_TRUE(analysis.is_Solved());
    EXPECT_EQ(analysis.get_Status(), 6);
    using C = CompressedString;
    const double expected = C::kSig0 * C::kA / C::kP;
    const double axial = (C::kE + C::kSig0) * C::kA / C::kP;
    const std::vector<double> first = analysis.get_Load_Factors();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NEAR(first[0], expected, 1e-8 * expected);
    EXPECT_NEAR(first[1], axial, 1e-8 * axial);

    // The table follows the linear displacements; modes and their norms.
    const std::vector<std::string> info = log.messages("info");
    EXPECT_EQ(info.front(), "AnalysisLinearBuckling: starting linear buckling analysis.");
    auto banner = std::find(info.begin(), info.end(), "    ### Results of linear buckling analysis ###");
    ASSERT_NE(banner, info.end());
    ASSERT_LT(banner + 10, info.end());
    EXPECT_EQ(*(banner - 2), "");
    EXPECT_EQ(*(banner + 2), "Number of buckling modes to compute: 2");
    EXPECT_EQ(*(banner + 4), "  Number |   Load Factor    |    Norm of Eigenvector   ");
    EXPECT_EQ(*(banner + 5), std::string(55, '-'));
    char row[200];
    std::snprintf(row, sizeof row, "    %i        %e            %e", 1, first[0],
                  analysis.get_Buckling_Modes()[0]->comp_Norm_2());
    EXPECT_EQ(*(banner + 6), row);
    EXPECT_EQ(*(banner + 10), "Buckling Analysis finished!");

    // Writer: displacements at step 1, then modes at steps 1..2, 3 nodes each.
    ASSERT_EQ(m.writer.results.size(), 3u * 3u);
    EXPECT_EQ(m.writer.results[0].substr(0, 43), "1 1 Displacement Displacement for load case");
    EXPECT_EQ(m.writer.results[3].substr(0, 36), "1 1 Buckling mode Buckling mode nmb.");
    EXPECT_EQ(m.writer.results[8].substr(0, 4), "2 3 ");
    // Axial shortening of the right end: P L / ((E + sigma0) A), L = 2 h (the
    // prestress adds to the axial stiffness of the linear analysis).
    double ux = 0.0;
    ASSERT_TRUE(m.nodes[2]->get_Dof_Result(1, DISP_X, ux));
    EXPECT_NEAR(ux, -C::kP * 2 * C::kH / ((C::kE + C::kSig0) * C::kA), 1e-15);

    // A second eigen solution on the stored linear state gives the same
    // factors: K was never factorized by either solver.
    analysis.reset_Eigen_Results();
    EXPECT_EQ(analysis.get_Load_Factors()[0], 0.0);
    analysis.solve_Eigen_Problem();
    EXPECT_EQ(analysis.get_Status(), 6);
    for (size_t k = 0; k < 2; ++k) EXPECT_NEAR(analysis.get_Load_Factors()[k], first[k], 1e-10 * first[k]);
    analysis.solve_Eigen_Problem();
    for (size_t k = 0; k < 2; ++k) EXPECT_NEAR(analysis.get_Load_Factors()[k], first[k], 1e-10 * first[k]);
    // Equations: x and y of the middle node, x of the right end.
    auto* K = dynamic_cast<GlobalSparseMatrixCscSym*>(analysis.get_Stiffness());
    ASSERT_NE(K, nullptr);
    const double axial_k = (C::kE + C::kSig0) * C::kA / C::kH;
    EXPECT_NEAR(K->stored_Value(1, 1), 2.0 * axial_k, 1e-9 * axial_k);
    EXPECT_NEAR(K->stored_Value(2, 2), 2.0 * C::kSig0 * C::kA / C::kH, 1e-9);
    EXPECT_NEAR(K->stored_Value(1, 3), -axial_k, 1e-9 * axial_k);
    EXPECT_NEAR(K->stored_Value(3, 3), axial_k, 1e-9 * axial_k);
}

// A taut string of length L under a mid-span force P deflects linearly to
// P L / (4 T) at the middle; the discrete string reproduces it exactly.
TEST(AnalysisLinearBuckling, LinearStageSolvesOnACopyOfTheStiffness) {
    const double P = 12.0;
    StringModel m(10, P);
    AnalysisLinearBuckling analysis(1, &m.writer, m.domain.get(), m.comp_case.get(), &m.eigen_solver,
                                    &m.linear_solver, 3);
    EXPECT_TRUE(m.domain->get_Analyses().empty());
    analysis.solve_Linear_System();  // runs every earlier step
    EXPECT_EQ(analysis.get_Status(), 4);
    const double L = 10 * StringModel::kH;
    for (int j = 0; j <= 10; ++j) {
        const double x = j * StringModel::kH;
        const double expected = P * L / (4.0 * m.tension()) * (x <= L / 2 ? x / (L / 2) : (L - x) / (L / 2));
        double value = 0.0;
        ASSERT_TRUE(m.nodes[j]->get_Dof_Result(1, DISP_Y, value));
        EXPECT_NEAR(value, expected, 1e-12) << j;
    }
    // The linear solver factorized its own matrix; stiffness still holds K.
    auto* K = dynamic_cast<GlobalSparseMatrixCscSym*>(analysis.get_Stiffness());
    ASSERT_NE(K, nullptr);
    for (int i = 1; i <= 9; ++i) EXPECT_NEAR(K->stored_Value(i, i), 2.0 * m.tension() / StringModel::kH, 1e-9);
    analysis.write_Displacements(1, &m.writer, "Displacement for load case");
    ASSERT_EQ(m.writer.results.size(), 11u);
    // Node 6 is the middle: P L / (4 T) = 12 * 7.5 / 800 = 0.1125.
    EXPECT_EQ(m.writer.results[5], "1 6 Displacement Displacement for load case 0 0.1125 0");

    analysis.reset_Eigen_Results();
    EXPECT_EQ(analysis.get_Status(), 5);
    for (double f : analysis.get_Load_Factors()) EXPECT_EQ(f, 0.0);
}

TEST(AnalysisLinearBucklingDeathTest, TrussModelsEndAtTheGeometricStiffness) {
    StringModel m(10, 5.0);
    AnalysisLinearBuckling analysis(1, &m.writer, m.domain.get(), m.comp_case.get(), &m.eigen_solver,
                                    &m.linear_solver, 3);
    OLVEX_EXPECT_FATAL(analysis.solve_Yourself(),
                       "calc_Geo_Lin_Stiff_Geo not implemented for specific element type!\n.*Exit!");
    OLVEX_EXPECT_FATAL(analysis.set_Status_2_Sys_Mat_Content_Changed(),
                       "Error in AnalysisBasis:set_Status_2_Sys_Mat_Content_Changed:");
    OLVEX_EXPECT_FATAL(analysis.solve_Eigen_Problem(), "no linear solution to build the geometric stiffness from");
    OLVEX_EXPECT_FATAL(AnalysisLinearBuckling(2, &m.writer, m.domain.get(), m.comp_case.get(), &m.eigen_solver,
                                              &m.linear_solver, 0),
                       "must be at least 1");
}

// Pulled instead of compressed, the string has a negative definite G: the
// eigen solution fails. Two warning lines, no table, no modes written, and
// the run goes on with the analysis at status 5.
TEST(AnalysisLinearBuckling, FailedEigenSolutionEndsTheRunNamingTheReason) {
    // A tensile load: no compression, no positive load factor.
    CompressedString m(2, -CompressedString::kP);
    AnalysisLinearBuckling analysis(1, &m.writer, m.domain.get(), m.comp_case.get(), &m.eigen_solver,
                                    &m.linear_solver, 2);
    EXPECT_EXIT(
        {
            olvex_log::attach_Stderr_Sinks();
            analysis.solve_Yourself();
        },
        ::testing::ExitedWithCode(255),
        "Error in AnalysisLinearBuckling::solve_Eigen_Problem:\n.*PC-ANALYSIS 1: the buckling eigenproblem was not "
        "solved: 0 of 2 modes found\\.\n.*the projected matrices are not positive definite.*\n.*A load that puts "
        "no part of the structure in compression has no positive buckling load factor\\. Exit!");
}

// Six bars: the load factor T / P is five times repeated. The projected
// pairs of the subspace iteration are then proportional up to rounding, and
// the generalized Jacobi rotation of such a pair would be built from
// rounding noise; it must treat the pair as degenerate and converge.
TEST(AnalysisLinearBuckling, HighlyRepeatedLoadFactorsOfASixBarString) {
    CompressedString m(6);
    AnalysisLinearBuckling analysis(1, &m.writer, m.domain.get(), m.comp_case.get(), &m.eigen_solver,
                                    &m.linear_solver, 3);
    analysis.solve_Yourself();
    ASSERT_TRUE(analysis.is_Solved());
    const double expected = CompressedString::kSig0 * CompressedString::kA / CompressedString::kP;
    for (double f : analysis.get_Load_Factors()) EXPECT_NEAR(f, expected, 1e-8 * expected);
}

// Strings of 2 to 9 bars, every number of wanted modes up to the number of
// inner nodes: the load factor T / P repeated up to eight times.
TEST(AnalysisLinearBuckling, RepeatedLoadFactorsOfStringsOfAnyLength) {
    const double expected = CompressedString::kSig0 * CompressedString::kA / CompressedString::kP;
    for (int bars = 2; bars <= 9; ++bars)
        for (int modes = 1; modes < bars; ++modes) {
            CompressedString m(bars);
            AnalysisLinearBuckling analysis(1, &m.writer, m.domain.get(), m.comp_case.get(), &m.eigen_solver,
                                            &m.linear_solver, modes);
            analysis.solve_Yourself();
            ASSERT_TRUE(analysis.is_Solved()) << bars << " bars, " << modes << " modes";
            for (double f : analysis.get_Load_Factors())
                EXPECT_NEAR(f, expected, 1e-8 * expected) << bars << " bars, " << modes << " modes";
        }
}
