// The integrators driven operation by operation on a chain of linear springs
// (the Krylov operations of the coupled problems, the constants, the status
// operations), the matrix products the integrators rely on, and the restart
// vector files.

#include "control/Domain.h"
#include "control/analysis/dynamic/AnalysisDynamicGenAlpha_Lin.h"
#include "control/analysis/dynamic/AnalysisDynamicGenAlpha_Nln.h"
#include "control/analysis/dynamic/AnalysisDynamicNewmark_Lin.h"
#include "control/analysis/dynamic/Restarter.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/bound_con/LoadCurveConst.h"
#include "fem_kernel/bound_con/NodeLoad.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"
#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/global_mat_vec/GlobalSparseMatrixSkylineSym.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "math/solver/SolverLinDirectSkyCrout.h"
#include "math/solver/SolverSandiaLDL.h"
#include "support/LogCapture.h"
#include "support/ModelFixtures.h"
#include "unit/control/dynamic/SpringFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using olvex_test::NullWriter;
using dyn_test::LinearSpring;

namespace {

// Nodes 1 - 2 - 3 joined by springs k1 = 2 and k2 = 1, node 1 held, a force
// P = 1 at node 3. Free DOFs: x2, x3 with K = [[3, -1], [-1, 1]] and M = K.
template <class Solver>
struct SpringChain {
    SpringChain() : curve(1, 1.0), solver(1) {
        for (int i = 0; i < 3; ++i) nodes.emplace_back(new Node(i + 1, i, 0.0, 0.0));
        springs.emplace_back(new LinearSpring(1, {nodes[0].get(), nodes[1].get()}, 2.0));
        springs.emplace_back(new LinearSpring(2, {nodes[1].get(), nodes[2].get()}, 1.0));
        held.reset(new BcDirichletSpcZero(nodes[0].get(), {DISP_X}));
        block.reset(new BcDirichletBlock(1, {held.get()}));
        load.reset(new NodeLoad(1, "FORCE", {nodes[2].get()}, {{1.0, 0.0, 0.0}}, {1.0}, &curve));
        comp_case.reset(new CompCase(1, {}, {}, {load.get()}, {1.0}, {block.get()}));
        domain.reset(new Domain(1, {springs[0].get(), springs[1].get()}));
    }
    LoadCurveConst curve;
    Solver solver;
    NullWriter writer;
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::unique_ptr<LinearSpring>> springs;
    std::unique_ptr<BcDirichletSpcZero> held;
    std::unique_ptr<BcDirichletBlock> block;
    std::unique_ptr<NodeLoad> load;
    std::unique_ptr<CompCase> comp_case;
    std::unique_ptr<Domain> domain;
};

// Solves the 2 x 2 system [[a, b], [b, d]] x = r.
std::vector<double> solve2(double a, double b, double d, double r0, double r1) {
    const double det = a * d - b * b;
    return {(d * r0 - b * r1) / det, (a * r1 - b * r0) / det};
}

}  // namespace

TEST(DynamicsKrylov, LinearisedAndFiniteDifferenceResponsesAgree) {
    const double beta = 0.3, gamma = 0.6, am = 0.2, af = 0.25, dt = 0.1;
    for (int kind = 0; kind < 2; ++kind) {
        auto make = [&](auto& chain) {
            auto* analysis = new AnalysisDynamicGenAlpha_Nln(1, &chain.writer, chain.domain.get(),
                                                             chain.comp_case.get(), &chain.solver, 0.0, 1.0, dt, false,
                                                             0.0, 0.0, {beta, gamma, am, af}, false, false, 0, "", 5,
                                                             50, 1e-12);
            analysis->define_EquationSystem();
            analysis->compute_GlobalMatrices();
            analysis->set_Initial_Conditions();
            analysis->solve4NextTimestep();
            return std::unique_ptr<AnalysisDynamicGenAlpha_Nln>(analysis);
        };
        SpringChain<SolverSandiaLDL> ldl;
        SpringChain<SolverLinDirectSkyCrout> crout;
        std::unique_ptr<AnalysisDynamicGenAlpha_Nln> a = kind == 0 ? make(ldl) : make(crout);

        // K_T = (1 - af) K + c1 M with M = K.
        const double s = (1.0 - af) + (1.0 - am) / (beta * dt * dt);
        const auto expected = solve2(3.0 * s, -1.0 * s, 1.0 * s, (1.0 - af) * 0.7, (1.0 - af) * -0.4);

        GlobalVectorBasis* g = a->give_Krylov_Load_Vector();
        g->set_Value_At(0, 0.7);
        g->set_Value_At(1, -0.4);
        a->evaluateKrylovSpace_LP();
        EXPECT_NEAR(a->give_Krylov_Response()->get_Value_At(0), expected[0], 1e-12) << kind;
        EXPECT_NEAR(a->give_Krylov_Response()->get_Value_At(1), expected[1], 1e-12) << kind;

        g->set_Value_At(0, 0.7);
        g->set_Value_At(1, -0.4);
        a->evaluateKrylovSpace_FD();
        EXPECT_NEAR(a->give_Krylov_Response()->get_Value_At(0), expected[0], 1e-8) << kind;
        EXPECT_NEAR(a->give_Krylov_Response()->get_Value_At(1), expected[1], 1e-8) << kind;
    }
}

TEST(DynamicsGenAlpha, ConstantsOfTheMethod) {
    SpringChain<SolverSandiaLDL> chain;
    AnalysisDynamicGenAlpha_Lin a(1, &chain.writer, chain.domain.get(), chain.comp_case.get(), &chain.solver, 0.0,
                                  1.0, 0.1, false, 0.0, 0.0, {0.25, 0.5, 0.0, 0.0}, false, false, 0, "", 5);
    a.compute_GlobalMatrices();
    const double expected[12] = {0, 400, 20, 40, 1, 1, 0, 400, 40, 1, 0.05, 0.05};
    for (int i = 1; i <= 11; ++i) EXPECT_NEAR(a.get_Constant(i), expected[i], 1e-12) << "c" << i;
}

TEST(DynamicsStatus, StatusOperationsOnlyLowerTheStage) {
    SpringChain<SolverLinDirectSkyCrout> chain;
    AnalysisDynamicNewmark_Lin a(1, &chain.writer, chain.domain.get(), chain.comp_case.get(), &chain.solver, 0.0,
                                 1.0, 0.1, false, 0.0, 0.0, {0.25, 0.5}, false, false, 0, "", 5);
    a.set_Status_2_RHS_Changed();
    EXPECT_EQ(a.get_Status(), 0);
    a.set_Status_2_Sys_Mat_Content_Changed();
    EXPECT_EQ(a.get_Status(), 0);
    a.solve4NextTimestep();  // runs the missing steps first
    EXPECT_EQ(a.get_Status(), 4);
    a.set_Status_2_Sys_Mat_Content_Changed();
    EXPECT_EQ(a.get_Status(), 2);
}

TEST(DynamicsNewmark, HandedOutMatricesStayUsableWithAnInPlaceSolver) {
    // The Crout solver factorizes its matrix in place; the effective matrix
    // the analysis hands out and multiplies must not be that matrix.
    SpringChain<SolverLinDirectSkyCrout> chain;
    AnalysisDynamicNewmark_Lin a(1, &chain.writer, chain.domain.get(), chain.comp_case.get(), &chain.solver, 0.0,
                                 1.0, 0.1, false, 0.0, 0.0, {0.25, 0.5}, false, false, 0, "", 5);
    a.define_EquationSystem();
    a.compute_GlobalMatrices();
    a.set_Initial_Conditions();
    a.check_initalLoad();
    a.set_Time(0.0);
    a.solve4NextTimestep();
    // Loaded from t0 on: the static state u = K^-1 f = (0.5, 1.5) stays.
    GlobalVectorBasis* u = a.give_Displacement_Vector();
    EXPECT_NEAR(u->get_Value_At(0), 0.5, 1e-12);
    EXPECT_NEAR(u->get_Value_At(1), 1.5, 1e-12);
    EXPECT_NEAR(a.calc_Strain_Energy(), 0.5 * (0.5 * 0.0 + 1.5 * 1.0), 1e-12);
    std::unique_ptr<GlobalMatrixBasis> K(a.give_Stiffness_Matrix());
    GlobalVectorC y(2);
    y.be_Product_Of(*K, *u);
    EXPECT_NEAR(y.get_Value_At(0), 0.0, 1e-12);
    EXPECT_NEAR(y.get_Value_At(1), 1.0, 1e-12);
}

TEST(DynamicsNewmark, ASecondSetUpKeepsTheWorkVectorsAndTheMotion) {
    // A control problem lowers the stage to reassemble on a moved geometry;
    // the set-up that follows must neither allocate new work vectors each
    // time nor go back to the state at t0.
    SpringChain<SolverLinDirectSkyCrout> chain;
    AnalysisDynamicNewmark_Lin a(1, &chain.writer, chain.domain.get(), chain.comp_case.get(), &chain.solver, 0.0,
                                 1.0, 0.1, false, 0.0, 0.0, {0.25, 0.5}, false, false, 0, "", 5);
    a.define_EquationSystem();
    a.compute_GlobalMatrices();
    a.set_Initial_Conditions();
    a.check_initalLoad();
    a.set_Time(0.0);
    a.solve4NextTimestep();
    GlobalVectorBasis* load = a.give_External_Load_Vector();
    a.set_Status_2_Sys_Mat_Content_Changed();
    a.set_Initial_Conditions();
    EXPECT_EQ(a.give_External_Load_Vector(), load);
    a.solve4NextTimestep();
    GlobalVectorBasis* u = a.give_Displacement_Vector();
    EXPECT_NEAR(u->get_Value_At(0), 0.5, 1e-12);
    EXPECT_NEAR(u->get_Value_At(1), 1.5, 1e-12);
}

TEST(DynamicsNewmark, ACopyDrivenWithHandedMatricesStepsLikeTheOriginal) {
    // The reduced-model use: a copy takes the original's matrices
    // (set_analysis_data) and is stepped by its driver.
    SpringChain<SolverLinDirectSkyCrout> chain;
    AnalysisDynamicNewmark_Lin a(1, &chain.writer, chain.domain.get(), chain.comp_case.get(), &chain.solver, 0.0,
                                 1.0, 0.1, false, 0.0, 0.0, {0.25, 0.5}, false, false, 0, "", 5);
    a.define_EquationSystem();
    a.compute_GlobalMatrices();
    a.set_Initial_Conditions();
    std::unique_ptr<AnalysisDynamicBasis> copy(a.give_Copy());
    EXPECT_EQ(copy->get_Status(), 0);
    EXPECT_EQ(copy->get_Time_Step(), 0.1);
    copy->set_analysis_data(a.give_Effective_Stiffness_Matrix(), a.give_Mass_Matrix(), nullptr);
    EXPECT_EQ(copy->get_Status(), 4);

    a.set_Time(0.0);
    for (int step = 1; step <= 3; ++step) {
        a.solve4NextTimestep();
        // The driver sets the copy's load vector and steps it itself.
        GlobalVectorBasis* f = copy->give_Load_Vector();
        f->set_All_Values(0.0);
        f->set_Value_At(1, 1.0);  // the force at node 3 (constant curve)
        copy->compute_Effective_RHS();
        copy->perform_Solution_Step();
        copy->update_Kinematics();
        for (int i = 0; i < 2; ++i)
            EXPECT_NEAR(copy->give_Displacement_Vector()->get_Value_At(i),
                        a.give_Displacement_Vector()->get_Value_At(i), 1e-13)
                << step;
    }
}

// ---------------------------------------------------------------- products

TEST(DynamicsMatrices, CompressedColumnProductAndSumMatchTheFullMatrix) {
    // Upper triangle of a 4 x 4 symmetric matrix.
    const double A[4][4] = {{4, 1, 0, 2}, {1, 5, 3, 0}, {0, 3, 6, 1}, {2, 0, 1, 7}};
    GlobalSparseMatrixCscSym m;
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= j; ++i)
            if (A[i - 1][j - 1] != 0.0) m.add_Storage_Pos_To_Matrix(i, j);
    m.close_Pattern();
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= j; ++i)
            if (A[i - 1][j - 1] != 0.0) m.add_Value_At(i, j, A[i - 1][j - 1]);
    std::unique_ptr<GlobalSparseMatrixBasis> twice(m.give_Copy(true));
    twice->add(1.0, &m);
    twice->scale_With(0.5);
    twice->add(2.0, &m);  // 3 A
    GlobalVectorC x(4), y(4), z(4);
    for (int i = 0; i < 4; ++i) x.set_Value_At(i, 1.0 + i);
    y.set_All_Values(42.0);
    y.be_Product_Of(m, x);
    z.be_Product_Of(*twice, x);
    for (int i = 0; i < 4; ++i) {
        double expected = 0.0;
        for (int j = 0; j < 4; ++j) expected += A[i][j] * (1.0 + j);
        EXPECT_NEAR(y.get_Value_At(i), expected, 1e-13) << i;
        EXPECT_NEAR(z.get_Value_At(i), 3.0 * expected, 1e-12) << i;
    }
}

TEST(DynamicsMatricesDeathTest, AFactorizedSkylineMatrixIsNotMultiplied) {
    OLVEX_EXPECT_FATAL(
        {
            GlobalSparseMatrixSkylineSym m;
            m.add_Storage_Pos_To_Matrix(1, 1);
            m.add_Storage_Pos_To_Matrix(1, 2);
            m.add_Storage_Pos_To_Matrix(2, 2);
            m.close_Pattern();
            m.add_Value_At(1, 1, 2.0);
            m.add_Value_At(2, 2, 2.0);
            m.add_Value_At(1, 2, 1.0);
            m.factorize();
            GlobalVectorC x(2);
            GlobalVectorC y(2);
            y.be_Product_Of(m, x);
        },
        "factorized in place");
}

// ---------------------------------------------------------------- restart files

namespace {

std::string temp_Prefix(const char* name) { return ::testing::TempDir() + "olvex_restart_" + name; }

void write_Text(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
}

}  // namespace

TEST(DynamicsRestarter, LookUpByNameTimeAndSize) {
    const std::string prefix = temp_Prefix("lookup");
    write_Text(prefix + ".restart_1",
               "Globalvector\n\"uu\"\n1\n2\n9\n9\nEndglobalvector\n\n"
               "Globalvector\n\"u\"\n1\n3\n7\n7\n7\nEndglobalvector\n\n"
               "Globalvector\n\"u\"\n1\n2\n1.5\n-2.5\nEndglobalvector\n\n");
    write_Text(prefix + ".restart_2", "Globalvector\n\"u\"\n1\n2\n5\n5\nEndglobalvector\n\n");
    Restarter r(prefix, 5);
    GlobalVectorC v(2);
    EXPECT_EQ(r.readVectorFromFile(1.0000005, "u", &v), 0);
    EXPECT_EQ(v.get_Value_At(0), 1.5);
    EXPECT_EQ(v.get_Value_At(1), -2.5);
    OLVEX_EXPECT_FATAL(
        {
            GlobalVectorC w(2);
            Restarter(prefix, 5).readVectorFromFile(1.000002, "u", &w);
        },
        "Request for vector with name u - does not exist in specified restart file");
    std::remove((prefix + ".restart_1").c_str());
    // Only the second file left: it is searched alone.
    EXPECT_EQ(r.readVectorFromFile(1.0, "u", &v), 0);
    EXPECT_EQ(v.get_Value_At(0), 5.0);
    std::remove((prefix + ".restart_2").c_str());
}

TEST(DynamicsRestarter, WritesTwelveDigitsAndChecksTheLists) {
    const std::string prefix = temp_Prefix("write");
    Restarter r(prefix, 5);
    GlobalVectorC v(2);
    v.set_Value_At(0, 1.0 / 3.0);
    v.set_Value_At(1, 2.5e-20);
    r.writeVectorsToFile(0.1, {"u"}, {&v});
    EXPECT_EQ(olvex_test::read_File(prefix + ".restart_1"),
              "Globalvector\n\"u\"\n0.1\n2\n0.333333333333\n2.5e-20\nEndglobalvector\n\n");
    const std::vector<std::string> two_names(2, "u");
    const std::vector<GlobalVectorBasis*> one_vector(1, &v);
    OLVEX_EXPECT_FATAL(Restarter(prefix, 5).writeVectorsToFile(0.1, two_names, one_vector),
                       "Size of vectors and names do not match");
    std::remove((prefix + ".restart_1").c_str());
    std::remove((prefix + ".restart_2").c_str());
}
