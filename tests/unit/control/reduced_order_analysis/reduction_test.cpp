// The modal truncation scheme on a chain of six trusses along x (node 1 held,
// the others free in x only: six equations), with consistent mass and
// Rayleigh damping A1 = 0.5, A2 = 0.001: the projected matrices against a
// dense generalized eigen solve of the full ones, the modal coordinates and
// the expansion, and the conversion of dense results into global objects.

#include "unit/control/reduced_order_analysis/DenseEigen.h"
#include "unit/control/eigenvalue/EigenFixtures.h"

#include "control/analysis/dynamic/AnalysisDynamicNewmark_Lin.h"
#include "control/analysis/eigenvalue/AnalysisEigenvalue.h"
#include "control/analysis/reduced_order_analysis/ModelOrderReductionModalTrunc.h"
#include "math/global_mat_vec/GlobalMatrixVectorCreator.h"
#include "math/global_mat_vec/GlobalSparseMatrixSkylineSym.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace reduced_test;

namespace {

const int kN = 6;
// kBeta = 1/4 and kGamma = 1/2 are the constant average acceleration form of the Newmark method.
const double kA1 = 0.5, kA2 = 0.001, kBeta = 0.25, kGamma = 0.5, kDt = 0.01;

// Node 0 is held in all directions and the others in y and z, which leaves one equation for each
// of the six free nodes.
struct Chain : eigen_test::TrussRow<ElementTruss1> {
    Chain()
        : TrussRow(kN, 7.85e-3,
                   [](int j) { return j == 0 ? std::vector<int>{DISP_X, DISP_Y, DISP_Z} : std::vector<int>{DISP_Y, DISP_Z}; },
                   -1, {}, 0.0) {}
};

// The full Newmark analysis with its matrices assembled, and the scheme with
// all six modes computed.
struct Reduction {
    // The full analysis numbers its equations and assembles its matrices before the scheme
    // computes its modes. The last call brings the modes into the numbering of the domain, so that
    // they can be multiplied with those matrices.
    explicit Reduction(bool damping, int modes = kN)
        : full(1, &model.writer, model.domain.get(), model.comp_case.get(), &model.linear_solver, 0.0, 1.0, kDt,
               damping, kA1, kA2, {kBeta, kGamma}, false, false, 0, "", 5),
          scheme(1, modes, &model.writer, model.domain.get(), model.comp_case.get(), &model.eigen_solver, false) {
        full.write_Initial_Configuration();
        full.define_EquationSystem();
        full.compute_GlobalMatrices();
        full.set_Initial_Conditions();
        scheme.compute_Reduction_Basis();
        scheme.follow_Equation_Numbering();
    }

    // Declared first because full and scheme are built from pointers to its parts; it is also
    // destroyed last.
    Chain model;
    AnalysisDynamicNewmark_Lin full;
    ModelOrderReductionModalTrunc scheme;
};

// The dense matrix of A, column by column as products with unit vectors.
Dense dense_Of(GlobalMatrixBasis* A, int n) {
    Dense out = zeros(static_cast<size_t>(n));
    GlobalVectorC e(n), y(n);
    for (int j = 0; j < n; ++j) {
        // The vector is cleared on every pass, so entry j alone is 1 and the product is column j
        // of A.
        e.set_All_Values(0.0);
        e.set_Value_At(j, 1.0);
        y.be_Product_Of(*A, e);
        for (int i = 0; i < n; ++i) out[static_cast<size_t>(i)][static_cast<size_t>(j)] = y.get_Value_At(i);
    }
    return out;
}

void expect_Diagonal(const ModelOrderReductionBasis::DenseMatrix& got, const std::vector<double>& diagonal,
                     double tol, const char* what) {
    // The sizes are asserted before the entries are indexed. A failure leaves this helper only,
    // not the test that called it.
    ASSERT_EQ(got.size1(), diagonal.size()) << what;
    ASSERT_EQ(got.size2(), diagonal.size()) << what;
    for (size_t i = 0; i < diagonal.size(); ++i)
        for (size_t j = 0; j < diagonal.size(); ++j)
            EXPECT_NEAR(got(i, j), i == j ? diagonal[i] : 0.0, tol) << what << " (" << i << ", " << j << ")";
}

}  // namespace

TEST(ModalTruncation, ProjectedMatricesAreTheModalDiagonals) {
    olvex_test::LogCapture log;
    Reduction r(true);
    ASSERT_EQ(r.scheme.get_Basis_Size(), kN);
    ASSERT_EQ(r.scheme.get_Modes().size(), static_cast<size_t>(kN));

    // The test takes ownership of the stiffness matrix, while the mass, damping and effective
    // matrices are used through plain pointers and not deleted here.
    std::unique_ptr<GlobalMatrixBasis> K(r.full.give_Stiffness_Matrix());
    const EigenPairs dense = generalized_Eigen(dense_Of(K.get(), kN), dense_Of(r.full.give_Mass_Matrix(), kN));
    // The largest eigenvalue sets the size of the rounding errors in the projected stiffness, so
    // the tolerances below are scaled with it.
    const double scale = dense.lambda.back();
    // The dense solve agrees with the scheme's own eigenvalue analysis.
    for (int k = 0; k < kN; ++k)
        ASSERT_NEAR(r.scheme.get_Eigenvalue_Analysis()->get_Eigenvalues()[static_cast<size_t>(k)],
                    dense.lambda[static_cast<size_t>(k)], 1e-9 * dense.lambda[static_cast<size_t>(k)])
            << k;
    std::vector<double> ones(kN, 1.0), omega2 = dense.lambda, damping, effective;
    // The Newmark factors of mass and damping in the effective stiffness: a0 = 1 / (0.25 * 0.0001)
    // = 40000 and a1 = 0.5 / (0.25 * 0.01) = 200.
    const double a0 = 1.0 / (kBeta * kDt * kDt), a1 = kGamma / (kBeta * kDt);
    // With mass-normalised modes, M projects to 1 and K to w2, so C = A1 M + A2 K projects to A1 +
    // A2 w2. For w2 = 1000 the damping is 1.5 and the effective stiffness 1000 + 40000 + 200 * 1.5
    // = 41300.
    for (double w2 : omega2) {
        damping.push_back(kA1 + kA2 * w2);
        effective.push_back(w2 + a0 + a1 * (kA1 + kA2 * w2));
    }

    ModelOrderReductionBasis::DenseMatrix out;
    // The same out serves all projections, each of which must overwrite the result before it.
    r.scheme.reduce_Matrix_With_Modes(r.full.give_Mass_Matrix(), out);
    expect_Diagonal(out, ones, 1e-10, "M_r");
    r.scheme.reduce_Matrix_With_Modes(K.get(), out);
    expect_Diagonal(out, omega2, 1e-10 * scale, "K_r");
    r.scheme.reduce_Matrix_With_Modes(r.full.give_Damping_Matrix(), out);
    // The part of C that grows with the modes is A2 K, hence the extra factor kA2 in the
    // tolerance.
    expect_Diagonal(out, damping, 1e-10 * kA2 * scale, "C_r");
    r.scheme.reduce_Matrix_With_Modes(r.full.give_Effective_Stiffness_Matrix(), out);
    expect_Diagonal(out, effective, 1e-10 * scale, "K_eff,r");
    // The general basis of modal truncation is the mode list.
    r.scheme.reduce_Matrix(K.get(), out);
    expect_Diagonal(out, omega2, 1e-10 * scale, "K_r over the general basis");
}

TEST(ModalTruncation, ModalCoordinatesAndExpansion) {
    olvex_test::LogCapture log;
    Reduction r(true);
    const std::vector<GlobalVectorBasis*>& modes = r.scheme.get_Modes();

    // q = phi^T M x of the mode phi^_2 is the unit vector e_2.
    ModelOrderReductionBasis::DenseVector q;
    // This projection includes the mass matrix; mass-normalised modes are orthogonal to each other
    // through M, so the other five coordinates vanish.
    r.scheme.reduce_Vector_With_Modes(modes[2], q);
    ASSERT_EQ(q.size(), static_cast<size_t>(kN));
    for (int i = 0; i < kN; ++i) EXPECT_NEAR(q(static_cast<size_t>(i)), i == 2 ? 1.0 : 0.0, 1e-10) << i;

    // Force projection phi^_i . x and expansion x = sum q_j phi^_j.
    GlobalVectorC x(kN);
    for (int k = 0; k < kN; ++k) x.set_Value_At(k, 0.3 * k - 1.0);
    // The second variant is a plain dot product with each mode, without the mass matrix, as a
    // force vector needs it.
    r.scheme.reduce_Vector_With_Modes_2(&x, q);
    for (int i = 0; i < kN; ++i) {
        double expected = 0.0;
        for (int k = 0; k < kN; ++k) expected += modes[static_cast<size_t>(i)]->get_Value_At(k) * x.get_Value_At(k);
        // The absolute part of the tolerance keeps the check meaningful when the expected value is
        // close to zero.
        EXPECT_NEAR(q(static_cast<size_t>(i)), expected, 1e-12 * std::fabs(expected) + 1e-14) << i;
    }

    // Mixed signs, a zero and different sizes, so that a swapped or skipped mode changes the sum.
    const std::vector<double> coordinates = {1.0, -2.0, 0.5, 0.0, 3.0, -0.25};
    GlobalVectorC reduced(kN), expanded(kN), general(kN);
    for (int j = 0; j < kN; ++j) reduced.set_Value_At(j, coordinates[static_cast<size_t>(j)]);
    expanded.set_All_Values(99.0);  // overwritten, not added to
    r.scheme.expand_Vector_With_Modes(&reduced, &expanded);
    r.scheme.expand_Vector(&reduced, &general);
    for (int k = 0; k < kN; ++k) {
        double expected = 0.0;
        for (int j = 0; j < kN; ++j)
            expected += modes[static_cast<size_t>(j)]->get_Value_At(k) * coordinates[static_cast<size_t>(j)];
        EXPECT_NEAR(expanded.get_Value_At(k), expected, 1e-12 * std::fabs(expected) + 1e-14) << k;
        // The general basis consists of the same modes, so both expansions must agree to within
        // the last few digits.
        EXPECT_DOUBLE_EQ(general.get_Value_At(k), expanded.get_Value_At(k)) << k;
    }

    // Three of six modes: the projection of any x onto them expands back to
    // the M-orthogonal part of x in their span: projecting again is exact.
    Reduction three(true, 3);
    // q still has six entries from the checks above and must be resized to three.
    three.scheme.reduce_Vector_With_Modes(&x, q);
    ASSERT_EQ(q.size(), 3u);
    GlobalVectorC q3(3), back(kN);
    for (int j = 0; j < 3; ++j) q3.set_Value_At(j, q(static_cast<size_t>(j)));
    // The expanded vector has the full length of six although only three modes contribute.
    three.scheme.expand_Vector_With_Modes(&q3, &back);
    ModelOrderReductionBasis::DenseVector again;
    three.scheme.reduce_Vector_With_Modes(&back, again);
    // Holds because phi^T M phi = I: projecting phi q gives phi^T M phi q = q. The part of x
    // outside the three modes was already lost in the first projection.
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(again(static_cast<size_t>(j)), q(static_cast<size_t>(j)), 1e-10) << j;
}

TEST(ModalTruncation, WithoutDampingTheReducedDampingIsZero) {
    olvex_test::LogCapture log;
    Reduction r(false);
    ASSERT_EQ(r.full.give_Damping_Matrix(), nullptr);
    // Wrong size and nonzero values on purpose: the result must become a 6 x 6 zero matrix, not
    // stay as it was.
    ModelOrderReductionBasis::DenseMatrix out(2, 2, 7.0);
    // The null pointer asserted above is passed on; the scheme takes it as no damping. The
    // tolerance 0 then demands exact zeros.
    r.scheme.reduce_Matrix_With_Modes(r.full.give_Damping_Matrix(), out);
    expect_Diagonal(out, std::vector<double>(kN, 0.0), 0.0, "C_r");
}

TEST(ModalTruncation, DenseResultsBecomeGlobalObjects) {
    std::vector<int> starts, columns;
    ModelOrderReductionBasis::upper_Triangle_Pattern(3, starts, columns);
    // Row i of the upper triangle holds n - i entries, here 3, 2 and 1, so the rows start at 0, 3
    // and 5, and the last value 6 is the total. Rows and columns count from 0.
    EXPECT_EQ(starts, (std::vector<int>{0, 3, 5, 6}));
    EXPECT_EQ(columns, (std::vector<int>{0, 1, 2, 1, 2, 2}));
    // The vectors still hold the pattern for three rows, so this also shows that they are replaced
    // and not appended to.
    ModelOrderReductionBasis::upper_Triangle_Pattern(1, starts, columns);
    EXPECT_EQ(starts, (std::vector<int>{0, 1}));
    EXPECT_EQ(columns, (std::vector<int>{0}));

    // The default type is shared by the whole process. It is set to 1, for which the test expects
    // the skyline matrix, and put back at the end for the tests that follow.
    const int saved = GlobalMatrixVectorCreator::get_Default_Global_Math_Space_Type();
    GlobalMatrixVectorCreator::set_Default_Global_Math_Space_Type(1);
    Chain model;
    // No reduction basis is computed: the two conversions work without modes.
    ModelOrderReductionModalTrunc scheme(1, 3, &model.writer, model.domain.get(), model.comp_case.get(),
                                         &model.eigen_solver, false);
    ModelOrderReductionBasis::DenseMatrix dense(3, 3);
    const double values[3][3] = {{4.0, -1.0, 0.5}, {-1.0, 3.0, 2.0}, {0.5, 2.0, 6.0}};
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j) dense(i, j) = values[i][j];
    // The unique_ptr takes over the new matrix; the dynamic_cast below merely looks at it as a
    // skyline matrix.
    std::unique_ptr<GlobalSparseMatrixBasis> matrix(scheme.convert_2_GlobalMatrix(dense));
    auto* skyline = dynamic_cast<GlobalSparseMatrixSkylineSym*>(matrix.get());
    ASSERT_NE(skyline, nullptr);
    ASSERT_EQ(skyline->get_NRows(), 3);
    // The matrix counts from 1 and the array from 0. The lower entries are read as well and must
    // mirror the upper ones; the comparison is exact because values are stored without arithmetic.
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(skyline->at(i, j), values[i - 1][j - 1]) << i << " " << j;
    EXPECT_EQ(skyline->get_Column_Height(3), 3);  // the whole upper triangle is stored

    // Four entries although the scheme has three modes: the size of the result comes from the
    // vector passed in.
    ModelOrderReductionBasis::DenseVector v(4);
    for (size_t i = 0; i < 4; ++i) v(i) = 1.5 * i - 2.0;
    std::unique_ptr<GlobalVectorBasis> global(scheme.convert_2_GlobalVector(v));
    ASSERT_EQ(global->get_Size(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(global->get_Value_At(i), v(static_cast<size_t>(i)));
    GlobalMatrixVectorCreator::set_Default_Global_Math_Space_Type(saved);
}

// ---------------------------------------------------------------- two numberings

namespace {

// The chain with its nodes created out of chain order (positions 3, 6, 0, 4,
// 1, 5, 2): the eigen solver numbers them in that order, the full analysis'
// solver (Cuthill-McKee) along the chain.
struct ScrambledChain {
    ScrambledChain()
        : material(1, 1000.0, 0.0, 1.0, 0.0, 0.0),
          property(1, 1.0, 0.0, "TOTAL"),
          eigen_solver(1, 200, 1e-13, "NONE", 1.0, 2.0),
          linear_solver(2, "CUTHILL_MCKEE"),
          part(1, "CHAIN") {
        nodes.resize(kN + 1);
        // Each node goes into the slot of its position, so nodes runs along the chain whatever the
        // order of creation. The first one created is node 4 at x = 3, in slot 3.
        for (int position : {3, 6, 0, 4, 1, 5, 2})
            nodes[static_cast<size_t>(position)].reset(new Node(position + 1, position, 0.0, 0.0));
        std::vector<ElementBasis*> list;
        // Truss e joins the positions e and e + 1, which makes the connections those of a straight
        // chain in spite of the scrambled creation.
        for (int e = 0; e < kN; ++e) {
            trusses.emplace_back(new ElementTruss1(e + 1, &part, {nodes[static_cast<size_t>(e)].get(),
                                                                  nodes[static_cast<size_t>(e + 1)].get()},
                                                   &material, &property));
            list.push_back(trusses.back().get());
        }
        std::vector<BcDirichletBasis*> held;
        // The same supports as in Chain: six equations remain, one for x at each of the positions
        // 1 to 6.
        for (int j = 0; j <= kN; ++j) {
            conditions.emplace_back(new BcDirichletSpcZero(
                nodes[static_cast<size_t>(j)].get(),
                j == 0 ? std::vector<int>{DISP_X, DISP_Y, DISP_Z} : std::vector<int>{DISP_Y, DISP_Z}));
            held.push_back(conditions.back().get());
        }
        block.reset(new BcDirichletBlock(1, held));
        comp_case.reset(new CompCase(1, {}, {}, {}, {}, {block.get()}));
        domain.reset(new Domain(1, list));
    }

    // The full equation number of the x DOF of each free node, in chain order.
    std::vector<int> x_Equations() {
        std::vector<int> out;
        // Starts at 1 because the node at position 0 is fully held. The numbers count from 1, so
        // users subtract 1 to index a vector.
        for (int j = 1; j <= kN; ++j) out.push_back(nodes[static_cast<size_t>(j)]->get_Dof(DISP_X)->get_Eqn_Nr());
        return out;
    }

    // Members are destroyed in reverse order, so the domain, the computation case and the
    // conditions go before the trusses, nodes, property and material whose pointers they or the
    // trusses were given.
    MatLinElastIsotropic material;
    PropertyTruss1 property;
    SolverEigenSubspaceIt eigen_solver;
    SolverLinDirectSkyCrout linear_solver;
    eigen_test::RecordingWriter writer;
    Part part;
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::unique_ptr<ElementTruss1>> trusses;
    std::vector<std::unique_ptr<BcDirichletSpcZero>> conditions;
    std::unique_ptr<BcDirichletBlock> block;
    std::unique_ptr<CompCase> comp_case;
    std::unique_ptr<Domain> domain;
};

}  // namespace

TEST(ModalTruncation, ModesFollowTheFullNumbering) {
    olvex_test::LogCapture log;
    ScrambledChain model;
    // Without damping, since this test projects just the mass and stiffness matrices.
    AnalysisDynamicNewmark_Lin full(1, &model.writer, model.domain.get(), model.comp_case.get(), &model.linear_solver,
                                    0.0, 1.0, kDt, false, 0.0, 0.0, {kBeta, kGamma}, false, false, 0, "", 5);
    ModelOrderReductionModalTrunc scheme(1, kN, &model.writer, model.domain.get(), model.comp_case.get(),
                                         &model.eigen_solver, false);
    full.write_Initial_Configuration();
    full.define_EquationSystem();
    full.compute_GlobalMatrices();
    full.set_Initial_Conditions();
    // Must be read now: computing the reduction basis below changes the equation numbers of the
    // same nodes.
    const std::vector<int> full_numbers = model.x_Equations();
    EXPECT_EQ(full_numbers, (std::vector<int>{1, 2, 3, 4, 5, 6}));  // along the chain

    scheme.compute_Reduction_Basis();
    const std::vector<int> eigen_numbers = model.x_Equations();
    // Without a difference the reordering below would have nothing to do, and the test would pass
    // without showing anything.
    ASSERT_NE(eigen_numbers, full_numbers);  // the eigen analysis renumbered the domain

    // Mode k of the scheme, read through the eigen numbering, node by node.
    std::vector<std::vector<double>> by_node;
    // Stored by node before the modes are reordered, which gives a reference that depends on
    // neither numbering.
    for (GlobalVectorBasis* mode : scheme.get_Modes()) {
        std::vector<double> values;
        for (int eq : eigen_numbers) values.push_back(mode->get_Value_At(eq - 1));
        by_node.push_back(values);
    }

    // Puts the full analysis' numbers back on the domain. This has to come before
    // follow_Equation_Numbering, which brings the modes into the numbering the domain has at that
    // moment.
    full.take_Equation_System();
    ASSERT_EQ(model.x_Equations(), full_numbers);
    scheme.follow_Equation_Numbering();
    for (size_t k = 0; k < by_node.size(); ++k)
        for (int j = 0; j < kN; ++j)
            EXPECT_EQ(scheme.get_Modes()[k]->get_Value_At(full_numbers[static_cast<size_t>(j)] - 1),
                      by_node[k][static_cast<size_t>(j)])
                << "mode " << k << " node " << j + 2;

    // In the full numbering the full matrices project to the modal diagonals.
    std::unique_ptr<GlobalMatrixBasis> K(full.give_Stiffness_Matrix());
    // The reference is solved from the full matrices themselves, so it does not depend on the
    // modes of the scheme.
    const EigenPairs dense = generalized_Eigen(dense_Of(K.get(), kN), dense_Of(full.give_Mass_Matrix(), kN));
    ModelOrderReductionBasis::DenseMatrix out;
    scheme.reduce_Matrix_With_Modes(full.give_Mass_Matrix(), out);
    // A mode whose entries were still in the eigen solver's order would be multiplied with the
    // wrong rows of M, and the projection would in general no longer be the unit matrix.
    expect_Diagonal(out, std::vector<double>(kN, 1.0), 1e-10, "M_r");
    scheme.reduce_Matrix_With_Modes(K.get(), out);
    expect_Diagonal(out, dense.lambda, 1e-10 * dense.lambda.back(), "K_r");
}
