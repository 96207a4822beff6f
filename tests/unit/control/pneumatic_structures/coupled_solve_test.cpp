// The coupled solve of the pneumatic analysis on two gas chambers that share
// a wall: two unit cubes side by side, the corners of the shared face free,
// every other node held. The corrections of one iteration against dense
// solves of the coupled tangent, and the volume gradients chamber by chamber.

#include "unit/fem_kernel/elements/membrane/MembraneFixtures.h"

#include "control/Domain.h"
#include "control/analysis/pneumatic_structures/AnalysisPneumaticStructures.h"
#include "control/analysis/pneumatic_structures/Chamber.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/bound_con/LoadCurveConst.h"
#include "fem_kernel/bound_con/LoadCurveDiscrete.h"
#include "fem_kernel/bound_con/NodeLoad.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"
#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "math/solver/SolverEigenSubspaceIt.h"
#include "math/solver/SolverLinDirectSkyCrout.h"
#include "math/solver/SolverSandiaLDL.h"
#include "support/LogCapture.h"
#include "support/ModelFixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace membrane_test;
using Dense = boost::numeric::ublas::matrix<double>;

namespace {

// Exposes one iteration's assembly and solve.
class Probe : public AnalysisPneumaticStructures {
public:
    using AnalysisPneumaticStructures::AnalysisPneumaticStructures;
    void iterate(bool bordered) {
        setup_EquationSystem();
        if (bordered)
            for (int i = 0; i < b_F->get_Size(); ++i) b_F->set_Value_At(i, std::sin(1.0 + 2.0 * i));
        solve_Corrections(bordered);
    }
    GlobalSparseMatrixBasis* matrix() { return K; }
    GlobalVectorBasis* residual() { return r; }
    GlobalVectorBasis* correction() { return du; }
    GlobalVectorBasis* load_Solution() { return u_F; }
    GlobalVectorBasis* load_Direction() { return b_F; }
};

// LDL that counts its calls and the right-hand sides of each.
class CountingSolver : public SolverSandiaLDL {
public:
    CountingSolver() : SolverSandiaLDL(1) {}
    std::vector<size_t> calls;  // right-hand sides per call
    using SolverSandiaLDL::solve_EQ_System;
    // The single form goes through the list form, which does the counting.
    void solve_EQ_System(std::vector<GlobalVectorBasis*> rhs, std::vector<GlobalVectorBasis*> solutions,
                         GlobalMatrixBasis* matrix) override {
        calls.push_back(rhs.size());
        SolverSandiaLDL::solve_EQ_System(rhs, solutions, matrix);
    }
};

// Solves A x = b densely (Gaussian elimination with partial pivoting).
std::vector<double> dense_Solve(Dense A, std::vector<double> b) {
    const size_t n = b.size();
    for (size_t k = 0; k < n; ++k) {
        size_t p = k;
        for (size_t i = k + 1; i < n; ++i)
            if (std::fabs(A(i, k)) > std::fabs(A(p, k))) p = i;
        for (size_t j = 0; j < n; ++j) std::swap(A(k, j), A(p, j));
        std::swap(b[k], b[p]);
        for (size_t i = k + 1; i < n; ++i) {
            const double f = A(i, k) / A(k, k);
            for (size_t j = k; j < n; ++j) A(i, j) -= f * A(k, j);
            b[i] -= f * b[k];
        }
    }
    std::vector<double> x(n);
    for (size_t i = n; i-- > 0;) {
        double s = b[i];
        for (size_t j = i + 1; j < n; ++j) s -= A(i, j) * x[j];
        x[i] = s / A(i, i);
    }
    return x;
}

std::vector<double> values_Of(GlobalVectorBasis* v) {
    std::vector<double> out(static_cast<size_t>(v->get_Size()));
    for (size_t i = 0; i < out.size(); ++i) out[i] = v->get_Value_At(static_cast<int>(i));
    return out;
}

// Works in a fresh scratch folder (the analysis writes its curve files into
// the working directory).
struct ScratchDir {
    std::string old_dir, dir;
    ScratchDir() {
        char buf[4096];
        old_dir = getcwd(buf, sizeof buf) ? buf : ".";
        std::string pattern = ::testing::TempDir() + "olvex_pneu_XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        dir = mkdtemp(name.data());
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    ~ScratchDir() {
        EXPECT_EQ(chdir(old_dir.c_str()), 0);
        for (const char* f : {"/sta_pneu_struct_load_disp_curve.dat", "/sta_pneu_struct_gas_volume_curve.dat"})
            std::remove((dir + f).c_str());
        rmdir(dir.c_str());
    }
};

// Two unit cubes side by side along x, the shared face's four corners free
// and every other node held: chamber 1 (KAPPA 1.4, p0 5) is cube A with the
// shared face as part of its TOP part, chamber 2 (KAPPA 1, p0 3) is cube B with
// the shared face as its BOTTOM part. A node load 0.2 along x at a shared
// corner.
struct TwoCells {
    Model m{1.0, 1.0, 0.0};
    std::vector<ElementMembrane1*> a_faces, b_faces;
    ElementMembrane1* shared = nullptr;
    Part top1{11, "a"}, top2{12, "b"}, bottom2{13, "shared"};
    std::unique_ptr<Chamber> c1, c2;
    std::vector<std::unique_ptr<BcDirichletSpcZero>> held;
    std::unique_ptr<BcDirichletBlock> block;
    std::unique_ptr<NodeLoad> load;
    std::unique_ptr<CompCase> comp_case;
    std::unique_ptr<Domain> domain;
    LoadCurveDiscrete curve{1, {0.0, 4.0}, {0.0, 1.0}};
    LoadCurveConst unit{2, 1.0};

    TwoCells() {
        const Matrix ab = two_Directions(3, 1, 2, 1, 2, 3);
        m.property.reset(new PropertyMembrane1(1, 0.1, 1.0, 1.0, 0.0, ab, "TOTAL", false, ab));
        // Nodes 1..12 at (x, y, z) with x = 0, 1, 2.
        auto id = [](int x, int y, int z) { return 1 + x + 3 * (y + 2 * z); };
        for (int z = 0; z < 2; ++z)
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x) m.node(id(x, y, z), x, y, z);
        auto n = [&](int x, int y, int z) { return m.nodes[static_cast<size_t>(id(x, y, z) - 1)]; };
        // Cube with lower corner x0: its five faces other than x = 1, outward.
        auto outer_Faces = [&](int x0, int first_id) {
            const int a = x0, b = x0 + 1;
            std::vector<ElementMembrane1*> f;
            f.push_back(m.element(first_id, {n(a, 0, 0), n(a, 1, 0), n(b, 1, 0), n(b, 0, 0)}));      // z = 0
            f.push_back(m.element(first_id + 1, {n(a, 0, 1), n(b, 0, 1), n(b, 1, 1), n(a, 1, 1)}));  // z = 1
            f.push_back(m.element(first_id + 2, {n(a, 0, 0), n(b, 0, 0), n(b, 0, 1), n(a, 0, 1)}));  // y = 0
            f.push_back(m.element(first_id + 3, {n(b, 1, 0), n(a, 1, 0), n(a, 1, 1), n(b, 1, 1)}));  // y = 1
            if (x0 == 0)
                f.push_back(m.element(first_id + 4, {n(0, 1, 0), n(0, 0, 0), n(0, 0, 1), n(0, 1, 1)}));
            else
                f.push_back(m.element(first_id + 4, {n(2, 0, 0), n(2, 1, 0), n(2, 1, 1), n(2, 0, 1)}));
            return f;
        };
        a_faces = outer_Faces(0, 1);
        b_faces = outer_Faces(1, 6);
        // The shared face, outward (+x) for chamber 1, inward for chamber 2.
        shared = m.element(11, {n(1, 0, 0), n(1, 1, 0), n(1, 1, 1), n(1, 0, 1)});

        top1.set_Element_Ids({a_faces.begin(), a_faces.end()});
        top1.add_Element_Id(shared);
        top2.set_Element_Ids({b_faces.begin(), b_faces.end()});
        bottom2.set_Element_Ids({shared});
        c1.reset(new Chamber(1, "a", 11, 0, 1.4, 5.0, 1.0, 1.0, &top1, nullptr));
        c2.reset(new Chamber(2, "b", 12, 13, 1.0, 3.0, 1.0, 1.0, &top2, &bottom2));

        std::vector<BcDirichletBasis*> conditions;
        for (Node* node : m.nodes)
            if (node->get_X() != 1.0) {
                held.emplace_back(new BcDirichletSpcZero(node, {DISP_X, DISP_Y, DISP_Z}));
                conditions.push_back(held.back().get());
            }
        block.reset(new BcDirichletBlock(1, conditions));
        load.reset(new NodeLoad(1, "FORCE", {n(1, 0, 1)}, {{1.0, 0.0, 0.0}}, {0.2}, &unit));
        comp_case.reset(new CompCase(1, {}, {}, {load.get()}, {1.0}, {block.get()}));
        domain.reset(new Domain(1, m.elements));
    }
};

}  // namespace

TEST(PneumaticCoupledSolve, CorrectionsSolveTheCoupledTangent) {
    ScratchDir scratch;
    TwoCells cells;
    Model& m = cells.m;
    const std::vector<ElementMembrane1*>& a_faces = cells.a_faces;
    const std::vector<ElementMembrane1*>& b_faces = cells.b_faces;
    ElementMembrane1* shared = cells.shared;
    CountingSolver solver;
    olvex_test::NullWriter writer;

    Probe probe(1, &writer, cells.domain.get(), cells.comp_case.get(), &solver, "ARCLENGTH", 5, 10, 1e-8, &cells.curve,
                nullptr, 0, nullptr, 0, "FIXED", {}, {1.0}, nullptr, 0, 2, {cells.c1.get(), cells.c2.get()});
    EXPECT_NEAR(probe.get_Reference_Volume(0), 1.0, 1e-13);
    EXPECT_NEAR(probe.get_Reference_Volume(1), 1.0, 1e-13);
    probe.prepare_Analysis();
    probe.iterate(true);
    // One call with r, b_F and the two s_j: one factorization can serve all.
    EXPECT_EQ(solver.calls, (std::vector<size_t>{4}));

    const int neq = probe.residual()->get_Size();
    ASSERT_EQ(neq, 12);
    auto* K = dynamic_cast<GlobalSparseMatrixCscSym*>(probe.matrix());
    ASSERT_NE(K, nullptr);
    Dense T(neq, neq, 0.0);
    for (int col = 0; col < neq; ++col)
        for (int k = K->get_Ap()[col]; k < K->get_Ap()[col + 1]; ++k) {
            const int row = K->get_Ai()[k];
            T(row, col) = T(col, row) = K->get_Ax()[k];
        }
    // The coupled tangent K - sum d_i g_i g_i^T (d_i = dp_i/dV_i < 0 stiffens).
    for (int i = 0; i < 2; ++i) {
        const double d = probe.get_Pressure_Derivative(i);
        EXPECT_NEAR(d, i == 0 ? -1.4 * 5.0 : -3.0, 1e-12);
        const std::vector<double> g = values_Of(probe.get_Volume_Gradient(i));
        for (int a = 0; a < neq; ++a)
            for (int b = 0; b < neq; ++b) T(a, b) -= d * g[a] * g[b];
    }
    const std::vector<double> du = dense_Solve(T, values_Of(probe.residual()));
    const std::vector<double> uF = dense_Solve(T, values_Of(probe.load_Direction()));
    for (int a = 0; a < neq; ++a) {
        EXPECT_NEAR(probe.correction()->get_Value_At(a), du[a], 1e-10 * (1.0 + std::fabs(du[a]))) << a;
        EXPECT_NEAR(probe.load_Solution()->get_Value_At(a), uF[a], 1e-10 * (1.0 + std::fabs(uF[a]))) << a;
    }

    // Each chamber's gradient is the sum over its own walls only.
    auto expected_Gradient = [&](const std::vector<std::pair<ElementMembrane1*, const char*>>& walls) {
        std::vector<double> g(static_cast<size_t>(neq), 0.0);
        for (const auto& wall : walls) {
            Matrix H;
            Vector dV;
            wall.first->comp_Chamber_Volume_Derivs(wall.second, 1.0, H, dV);
            for (size_t i = 0; i < dV.size(); ++i) {
                std::vector<int> e;
                std::vector<double> w;
                wall.first->get_Nodes()[i / 3]->get_Eqn_Nr_And_Weight(static_cast<int>(i % 3), e, w);
                for (size_t k = 0; k < e.size(); ++k)
                    if (e[k] > 0) g[static_cast<size_t>(e[k] - 1)] += w[k] * dV(i);
            }
        }
        return g;
    };
    std::vector<std::pair<ElementMembrane1*, const char*>> walls1, walls2;
    for (ElementMembrane1* f : a_faces) walls1.push_back({f, "TOP"});
    walls1.push_back({shared, "TOP"});
    for (ElementMembrane1* f : b_faces) walls2.push_back({f, "TOP"});
    walls2.push_back({shared, "BOTTOM"});
    const std::vector<double> g1 = values_Of(probe.get_Volume_Gradient(0));
    const std::vector<double> g2 = values_Of(probe.get_Volume_Gradient(1));
    const std::vector<double> e1 = expected_Gradient(walls1), e2 = expected_Gradient(walls2);
    double sum_x1 = 0.0, sum_x2 = 0.0;
    for (int a = 0; a < neq; ++a) {
        EXPECT_NEAR(g1[a], e1[a], 1e-14) << a;
        EXPECT_NEAR(g2[a], e2[a], 1e-14) << a;
    }
    for (Node* node : m.nodes) {
        if (node->get_X() != 1.0) continue;
        std::vector<int> e;
        std::vector<double> w;
        node->get_Eqn_Nr_And_Weight(DISP_X, e, w);
        ASSERT_EQ(e.size(), 1u);
        sum_x1 += g1[static_cast<size_t>(e[0] - 1)];
        sum_x2 += g2[static_cast<size_t>(e[0] - 1)];
    }
    // Moving the shared face by +x grows chamber 1 and shrinks chamber 2 by its area.
    EXPECT_NEAR(sum_x1, 1.0, 1e-12);
    EXPECT_NEAR(sum_x2, -1.0, 1e-12);
    EXPECT_GT(probe.correction()->comp_Norm_2(), 0.0);
}

namespace {

// Counts the node results written, by result name.
class CountingWriter : public olvex_test::NullWriter {
public:
    std::map<std::string, int> counts;
    bool output_Necessary(int data_type) override { return data_type <= 2; }
    using NullWriter::write_Node_Output;
    void write_Node_Output(int, int, std::vector<double>, int, std::string name, std::string) override {
        ++counts[name];
    }
};

}  // namespace

TEST(PneumaticCoupledSolve, EigenvaluesAfterEveryConvergedStep) {
    ScratchDir scratch;
    TwoCells cells;
    SolverLinDirectSkyCrout solver(2);
    SolverEigenSubspaceIt eigen(3, 200, 1e-13, "NONE", 1.0, 2.0);
    CountingWriter writer;
    olvex_test::LogCapture log;
    AnalysisPneumaticStructures analysis(1, &writer, cells.domain.get(), cells.comp_case.get(), &solver, "FORCE", 4,
                                         30, 1e-9, &cells.curve, nullptr, 0, nullptr, 0, "FIXED", {}, {1.0}, &eigen,
                                         0, 2, {cells.c1.get(), cells.c2.get()});
    analysis.solve_Yourself();
    EXPECT_EQ(analysis.get_Step_Counter(), 4);
    EXPECT_EQ(analysis.get_Status(), 4);
    // Five modes of the twelve nodes after each of the four steps.
    EXPECT_EQ(writer.counts["Buckling mode"], 4 * 5 * 12);
    int first_steps = 0, estimates = 0;
    for (const std::string& m : log.messages("info")) {
        if (m == "Printing of estimated buckling load factor begins with the second step!") ++first_steps;
        if (m.rfind("Estimated critical load factor:", 0) == 0) ++estimates;
    }
    EXPECT_EQ(first_steps, 2);
    EXPECT_EQ(estimates, 2);
    EXPECT_GT(analysis.get_Smallest_Eigenvalue(), 0.0);

    // A reset starts the path again without the log lines of nonlinear
    // statics; the eigen data it creates anew serves the next loop.
    analysis.reset_EquationSystem();
    EXPECT_EQ(analysis.get_Step_Counter(), 0);
    for (double value : analysis.get_Eigenvalues()) EXPECT_EQ(value, 0.0);
    EXPECT_FALSE(log.contains("Reset equation system!"));
    analysis.perform_Time_Step_Loop();
    EXPECT_EQ(analysis.get_Step_Counter(), 4);
    EXPECT_EQ(writer.counts["Buckling mode"], 2 * 4 * 5 * 12);
    EXPECT_GT(analysis.get_Smallest_Eigenvalue(), 0.0);
}
