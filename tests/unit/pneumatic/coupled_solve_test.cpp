// The coupled solve of the pneumatic analysis on two gas chambers that share
// a wall: two unit cubes side by side, the corners of the shared face free,
// every other node held. The corrections of one iteration against dense
// solves of the coupled tangent, and the volume gradients chamber by chamber.

#include "unit/membrane/MembraneFixtures.h"

#include "control/Domain.h"
#include "control/analysis/pneumatic_structures/AnalysisPneumaticStructures.h"
#include "control/analysis/pneumatic_structures/Chamber.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/bound_con/LoadCurveConst.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"
#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "math/solver/SolverSandiaLDL.h"
#include "support/ModelFixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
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
    // Runs one assembly and one coupled solve of the pneumatic analysis and compares the result
    // with an independent dense solution. The test builds two chambers with a common wall, calls
    // prepare_Analysis, then iterate, which assembles the system and solves for the corrections.
    // When bordered, the second right-hand side is overwritten with sine values after assembly and
    // before the solve, so that it is nonzero in general. The test then expands the sparse matrix,
    // adds the pressure coupling itself and solves for both right-hand sides. Finally it rebuilds
    // the volume gradients wall by wall.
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

// Solves A x = b densely (Gaussian elimination with partial pivoting).
std::vector<double> dense_Solve(Dense A, std::vector<double> b) {
    const size_t n = b.size();
    // Forward elimination works on the by-value copies, so the caller's matrix can be used for
    // another solve. A has to be nonsingular, because each step divides by its pivot.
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
    // The test compares before it decrements, so the body sees n-1 down to 0 and the unsigned
    // index does not wrap inside the loop.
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
        // mkdtemp replaces the trailing X characters in place, so it needs a writable,
        // null-terminated copy and not the string itself.
        std::string pattern = ::testing::TempDir() + "olvex_pneu_XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        dir = mkdtemp(name.data());
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    ~ScratchDir() {
        // Leave the folder before deleting it, so the process does not stay in a removed
        // directory. rmdir takes only an empty folder, which is why the two curve files go first.
        EXPECT_EQ(chdir(old_dir.c_str()), 0);
        for (const char* f : {"/sta_pneu_struct_load_disp_curve.dat", "/sta_pneu_struct_gas_volume_curve.dat"})
            std::remove((dir + f).c_str());
        rmdir(dir.c_str());
    }
};

}  // namespace

TEST(PneumaticCoupledSolve, CorrectionsSolveTheCoupledTangent) {
    // Declared first so that the working directory changes before the analysis is built, and
    // changes back only after it is destroyed.
    ScratchDir scratch;
    Model m(1.0, 1.0, 0.0);
    const Matrix ab = two_Directions(3, 1, 2, 1, 2, 3);
    m.property.reset(new PropertyMembrane1(1, 0.1, 1.0, 1.0, 0.0, ab, "TOTAL", false, ab));
    // Nodes 1..12 at (x, y, z) with x = 0, 1, 2.
    auto id = [](int x, int y, int z) { return 1 + x + 3 * (y + 2 * z); };
    // With x running fastest the IDs come out in order from 1 to 12; for example, (1, 0, 1) gives
    // 1 + 1 + 3 * (0 + 2) = 8.
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) m.node(id(x, y, z), x, y, z);
    // Indexing by ID minus one relies on the nodes having been created in ID order.
    auto n = [&](int x, int y, int z) { return m.nodes[static_cast<size_t>(id(x, y, z) - 1)]; };
    // Cube with lower corner x0: its five faces other than x = 1, outward.
    auto outer_Faces = [&](int x0, int first_id) {
        const int a = x0, b = x0 + 1;
        std::vector<ElementMembrane1*> f;
        // The corner order sets the normal by the right-hand rule. Here the first two edges are +y
        // and +x, whose cross product is -z, pointing out of the cube.
        f.push_back(m.element(first_id, {n(a, 0, 0), n(a, 1, 0), n(b, 1, 0), n(b, 0, 0)}));  // z = 0
        f.push_back(m.element(first_id + 1, {n(a, 0, 1), n(b, 0, 1), n(b, 1, 1), n(a, 1, 1)}));  // z = 1
        f.push_back(m.element(first_id + 2, {n(a, 0, 0), n(b, 0, 0), n(b, 0, 1), n(a, 0, 1)}));  // y = 0
        f.push_back(m.element(first_id + 3, {n(b, 1, 0), n(a, 1, 0), n(a, 1, 1), n(b, 1, 1)}));  // y = 1
        // The cube starting at 0 ends at x = 0 and the one starting at 1 ends at x = 2. The face
        // at x = 1 is left out because one shared element closes both cubes.
        const int xo = x0 == 0 ? 0 : 2;  // the end face
        if (xo == 0)
            f.push_back(m.element(first_id + 4, {n(0, 1, 0), n(0, 0, 0), n(0, 0, 1), n(0, 1, 1)}));
        else
            f.push_back(m.element(first_id + 4, {n(2, 0, 0), n(2, 1, 0), n(2, 1, 1), n(2, 0, 1)}));
        return f;
    };
    std::vector<ElementMembrane1*> a_faces = outer_Faces(0, 1), b_faces = outer_Faces(1, 6);
    // The shared face, outward (+x) for chamber 1, inward for chamber 2.
    ElementMembrane1* shared = m.element(11, {n(1, 0, 0), n(1, 1, 0), n(1, 1, 1), n(1, 0, 1)});

    Part top1(11, "a"), top2(12, "b"), bottom2(13, "shared");
    top1.set_Element_Ids({a_faces.begin(), a_faces.end()});
    // The same element belongs to chamber 1 through its top part and to chamber 2 through its
    // bottom part, so one wall serves both with opposite sides.
    top1.add_Element_Id(shared);
    top2.set_Element_Ids({b_faces.begin(), b_faces.end()});
    bottom2.set_Element_Ids({shared});
    Chamber c1(1, "a", 11, 0, 1.4, 5.0, 1.0, 1.0, &top1, nullptr);
    Chamber c2(2, "b", 12, 13, 1.0, 3.0, 1.0, 1.0, &top2, &bottom2);

    // Everything held but the four corners of the shared face.
    std::vector<std::unique_ptr<BcDirichletSpcZero>> held;
    std::vector<BcDirichletBasis*> conditions;
    // The coordinates come from small integers, so the exact comparison with 1.0 is reliable. It
    // leaves four free nodes.
    for (Node* node : m.nodes)
        if (node->get_X() != 1.0) {
            held.emplace_back(new BcDirichletSpcZero(node, {DISP_X, DISP_Y, DISP_Z}));
            // The conditions are only borrowed here; held owns them and must outlive the block and
            // the analysis.
            conditions.push_back(held.back().get());
        }
    BcDirichletBlock block(1, conditions);
    CompCase comp_case(1, {}, {}, {}, {}, {&block});
    Domain domain(1, m.elements);
    LoadCurveConst curve(1, 1.0);
    SolverSandiaLDL solver(1);
    olvex_test::NullWriter writer;

    // Declared after the objects whose addresses it receives, so it is destroyed before them.
    Probe probe(1, &writer, &domain, &comp_case, &solver, "ARCLENGTH", 5, 10, 1e-8, &curve, nullptr, 0, nullptr, 0,
                "FIXED", {}, {1.0}, nullptr, 0, 2, {&c1, &c2});
    EXPECT_NEAR(probe.get_Reference_Volume(0), 1.0, 1e-13);
    EXPECT_NEAR(probe.get_Reference_Volume(1), 1.0, 1e-13);
    probe.prepare_Analysis();
    probe.iterate(true);

    const int neq = probe.residual()->get_Size();
    // Four free nodes with three directions each give 12 equations.
    ASSERT_EQ(neq, 12);
    auto* K = dynamic_cast<GlobalSparseMatrixCscSym*>(probe.matrix());
    ASSERT_NE(K, nullptr);
    Dense T(neq, neq, 0.0);
    // Column col occupies the entries from Ap[col] up to, but not including, Ap[col + 1]. Each
    // value is mirrored to fill both triangles, and plain assignment keeps the diagonal from being
    // doubled.
    for (int col = 0; col < neq; ++col)
        for (int k = K->get_Ap()[col]; k < K->get_Ap()[col + 1]; ++k) {
            const int row = K->get_Ai()[k];
            T(row, col) = T(col, row) = K->get_Ax()[k];
        }
    // The coupled tangent K - sum d_i g_i g_i^T (d_i = dp_i/dV_i < 0 stiffens).
    for (int i = 0; i < 2; ++i) {
        // K holds no pressure coupling, so it is added here. With d = -7 for chamber 1,
        // subtracting d * g * g^T adds 7 * g * g^T, which generally links all the free equations.
        const double d = probe.get_Pressure_Derivative(i);
        // At unit volume the expected slopes are -1.4 * 5.0 = -7 and -1.0 * 3.0 = -3.
        EXPECT_NEAR(d, i == 0 ? -1.4 * 5.0 : -3.0, 1e-12);
        const std::vector<double> g = values_Of(probe.get_Volume_Gradient(i));
        for (int a = 0; a < neq; ++a)
            for (int b = 0; b < neq; ++b) T(a, b) -= d * g[a] * g[b];
    }
    // Both right-hand sides are read after the solve, so the comparison also needs
    // solve_Corrections to leave them unchanged.
    const std::vector<double> du = dense_Solve(T, values_Of(probe.residual()));
    const std::vector<double> uF = dense_Solve(T, values_Of(probe.load_Direction()));
    for (int a = 0; a < neq; ++a) {
        // The tolerance is nearly absolute for small entries and grows with the size of large
        // ones.
        EXPECT_NEAR(probe.correction()->get_Value_At(a), du[a], 1e-10 * (1.0 + std::fabs(du[a]))) << a;
        EXPECT_NEAR(probe.load_Solution()->get_Value_At(a), uF[a], 1e-10 * (1.0 + std::fabs(uF[a]))) << a;
    }

    // Each chamber's gradient is the sum over its own walls only.
    auto expected_Gradient = [&](const std::vector<std::pair<ElementMembrane1*, const char*>>& walls) {
        std::vector<double> g(static_cast<size_t>(neq), 0.0);
        for (const auto& wall : walls) {
            Matrix H;
            Vector dV;
            // The side name selects which face of the wall borders the chamber. Only the first
            // derivatives dV are used, with three entries per node: i = 7 is direction 1 of node
            // 2.
            wall.first->comp_Chamber_Volume_Derivs(wall.second, 1.0, H, dV);
            for (size_t i = 0; i < dV.size(); ++i) {
                std::vector<int> e;
                std::vector<double> w;
                // Equation numbers count from 1 and only positive ones are added, so held
                // directions drop out. The weights spread an entry when a direction depends on
                // several equations.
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
    // Chamber 2 sees the shared wall from below, which reverses the sign of that wall's share of
    // the gradient.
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
        // The sum below ignores the weights, so it relies on each free x direction having exactly
        // one equation.
        ASSERT_EQ(e.size(), 1u);
        // Adding the x entries of the four corners gives the volume change per unit of a uniform x
        // shift of the shared face.
        sum_x1 += g1[static_cast<size_t>(e[0] - 1)];
        sum_x2 += g2[static_cast<size_t>(e[0] - 1)];
    }
    // Moving the shared face by +x grows chamber 1 and shrinks chamber 2 by its area.
    EXPECT_NEAR(sum_x1, 1.0, 1e-12);
    EXPECT_NEAR(sum_x2, -1.0, 1e-12);
    // Guards against an empty comparison: with a zero residual both solutions would be zero and
    // the checks above would pass without testing the coupling.
    EXPECT_GT(probe.correction()->comp_Norm_2(), 0.0);
}
