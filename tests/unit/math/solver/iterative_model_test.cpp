// The iterative and eigen solvers on small element models: equation numbering
// by the solver, matrix pattern from the element dry run, assembly, solve.

#include "control/Domain.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "math/global_mat_vec/GlobalSparseMatrixCsrSym.h"
#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "math/solver/SolverEigenSubspaceIt.h"
#include "math/solver/mkl/SolverLinIterativeMklCG.h"
#include "support/LogCapture.h"
#include "support/ModelFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using olvex_test::ScalarElement;

int eqn_Of(Node* node) {
    std::vector<int> e;
    std::vector<double> w;
    node->get_Eqn_Nr_And_Weight(DISP_X, e, w);
    return e.size() == 1 ? e[0] : 0;
}

// Model objects live until the process ends, as in a run.
struct KeptModel {
    std::vector<Node*> nodes;
    std::vector<ElementBasis*> elements;
    std::vector<BcDirichletSpcZero*> conditions;
};
KeptModel& kept() {
    static KeptModel* model = new KeptModel;
    return *model;
}

// n springs of stiffness k in a row; node 0 held along x.
struct Chain {
    std::vector<Node*> nodes;
    std::vector<ElementBasis*> springs;
    Chain(int n, double k) {
        for (int i = 0; i <= n; ++i) nodes.push_back(new Node(i + 1, i, 0.0, 0.0));
        for (int i = 0; i < n; ++i)
            springs.push_back(new ScalarElement(i + 1, {nodes[i], nodes[i + 1]}, olvex_test::spring_Stiffness(k)));
        BcDirichletSpcZero* support = new BcDirichletSpcZero(nodes[0], {DISP_X});
        support->activate_Yourself();
        KeptModel& model = kept();
        model.nodes.insert(model.nodes.end(), nodes.begin(), nodes.end());
        model.elements.insert(model.elements.end(), springs.begin(), springs.end());
        model.conditions.push_back(support);
    }
    void assemble(GlobalMatrixBasis* K) const {
        for (ElementBasis* e : springs) e->assemble_Mtx(static_cast<ScalarElement*>(e)->stiffness, *K);
    }
};

// Chain of springs k = 100, force 10 at the free end: u_i = 0.1 i.
TEST(IterativeModel, CgSolvesTheSpringChainThroughTheDryRunPattern) {
    olvex_test::LogCapture log;
    const int n = 25;
    Chain chain(n, 100.0);
    Domain domain(1, chain.springs);
    SolverLinIterativeMklCG solver(3, 1000, 1e-12, "JACOBI", "NONE", 1.0, 2.0);
    solver.count_Equations(&domain);
    ASSERT_EQ(solver.get_Num_Equations(), n);
    std::unique_ptr<GlobalSparseMatrixBasis> K(solver.create_GlobalSparseMatrix(&domain));
    auto* csr = dynamic_cast<GlobalSparseMatrixCsrSym*>(K.get());
    ASSERT_NE(csr, nullptr);
    EXPECT_EQ(csr->get_Nnz(), 2 * n - 1);  // diagonal and one neighbour per row
    EXPECT_TRUE(log.contains("GlobalSparseMatrix: starting dry run", "info"));
    chain.assemble(K.get());

    std::unique_ptr<GlobalVectorBasis> F(solver.create_Vector()), u(solver.create_Vector());
    F->add_Value_At(eqn_Of(chain.nodes[n]) - 1, 10.0);
    solver.solve_EQ_System(F.get(), u.get(), K.get());
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(u->at(eqn_Of(chain.nodes[i])), 0.1 * i, 1e-9) << i;
    EXPECT_TRUE(log.messages("error").empty());
}

// Fixed-free chain of n unit springs with unit masses at the free nodes:
// lambda_j = 4 sin^2((2j - 1) pi / (2 (2n + 1))).
TEST(IterativeModel, SubspaceIterationOnASpringMassChain) {
    const int n = 12, p = 2;
    Chain chain(n, 1.0);
    Domain domain(1, chain.springs);
    SolverEigenSubspaceIt solver(4, 100, 1e-12, "NONE", 1.0, 2.0);
    solver.count_Equations(&domain);
    std::unique_ptr<GlobalSparseMatrixBasis> K(solver.create_GlobalSparseMatrix(&domain));
    std::unique_ptr<GlobalSparseMatrixBasis> M(solver.create_GlobalSparseMatrix(&domain));
    ASSERT_NE(dynamic_cast<GlobalSparseMatrixCscSym*>(K.get()), nullptr);
    chain.assemble(K.get());
    for (int i = 1; i <= n; ++i) M->add_Value_At(i, i, 1.0);

    std::vector<std::unique_ptr<GlobalVectorBasis>> owned;
    std::vector<GlobalVectorBasis*> modes;
    for (int j = 0; j < p; ++j) {
        owned.emplace_back(solver.create_Vector());
        modes.push_back(owned.back().get());
    }
    GlobalVectorC values(p);
    bool converged = false;
    solver.solve_Eigen_System(K.get(), M.get(), p, modes, &values, converged);
    ASSERT_TRUE(converged);
    for (int j = 1; j <= p; ++j) {
        const double s = std::sin((2.0 * j - 1.0) * M_PI / (2.0 * (2 * n + 1)));
        EXPECT_NEAR(values.get_Value_At(j - 1), 4.0 * s * s, 1e-10) << j;
    }
}

}  // namespace
