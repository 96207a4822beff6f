#include "math/solver/SolverLinDirectSkyCrout.h"

#include "Timing.h"
#include "control/Domain.h"
#include "math/global_mat_vec/GlobalSparseMatrixSkylineSym.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "output/LogSinks.h"

SolverLinDirectSkyCrout::SolverLinDirectSkyCrout(int id, std::string bandwith_algorithm,
                                                 double sloan_1_, double sloan_2_)
    : SolverLinDirectBasis(id, std::move(bandwith_algorithm), sloan_1_, sloan_2_) {}

GlobalSparseMatrixBasis* SolverLinDirectSkyCrout::create_GlobalSparseMatrix(Domain* domain) {
    return new GlobalSparseMatrixSkylineSym(domain->get_Elements());
}

GlobalSparseMatrixBasis* SolverLinDirectSkyCrout::create_GlobalSparseMatrix(
    std::vector<Domain*> domains, std::vector<Contact*> contacts) {
    return new GlobalSparseMatrixSkylineSym(std::move(domains), std::move(contacts));
}

void SolverLinDirectSkyCrout::solve_EQ_System(GlobalVectorBasis* rhs, GlobalVectorBasis* solution,
                                              GlobalMatrixBasis* matrix) {
    auto* K = dynamic_cast<GlobalSparseMatrixSkylineSym*>(matrix);
    if (K == nullptr) {
        OLVEX_FAIL_LINES(olvex_log::heading("SolverLinDirectSkyCrout::solve_EQ_System"),
                         "Unknown or not fitting matrix type!");
    }
    if (dynamic_cast<GlobalVectorC*>(rhs) == nullptr) {
        OLVEX_FAIL_LINES(olvex_log::heading("SolverLinDirectSkyCrout::solve_EQ_System"),
                         "Unknown or not fitting vector type!");
    }
    if (solution == nullptr || K->get_NRows() != solution->get_Size() ||
        K->get_NRows() != K->get_NCols() || K->get_NRows() != rhs->get_Size()) {
        OLVEX_FAIL_LINES(olvex_log::heading("SolverLinDirectSkyCrout::solve_EQ_System"),
                         "Sizes of matrices and vectors do not match!");
    }
    rDebug("Solver Skyline Crout Factorization: starting solution of equation system.");
    const double start = get_clock_seconds();
    // A matrix already factorized keeps its factors; a fresh one is
    // factorized with the pivot test of the direct solvers.
    GlobalSparseMatrixSkylineSym::PivotFault fault;
    if (!K->factorize_Checked(pivot_Ratio_Limit, fault))
        OLVEX_FAIL_LINES(refused_Pivot_Lines("Error in GlobalSparseMatrixSkylineSym::factorize:", fault.code,
                                             fault.pivot, fault.diagonal, fault.column, K->get_NRows(),
                                             "the matrix is singular."));
    K->backSubstitutionWith(rhs, solution);
    rDebug("Solver Skyline Crout Factorization: The system has been solved after %f seconds.",
           get_elapsed_seconds(start));
}

void SolverLinDirectSkyCrout::solve_EQ_System(std::vector<GlobalVectorBasis*> rhs,
                                              std::vector<GlobalVectorBasis*> solutions,
                                              GlobalMatrixBasis* matrix) {
    if (rhs.size() != solutions.size()) {
        OLVEX_FAIL_LINES(olvex_log::heading("SolverLinDirectSkyCrout::solve_EQ_System"),
                         "Number of right hand sides and solution vectors does not match!");
    }
    for (std::size_t i = 0; i < rhs.size(); ++i) solve_EQ_System(rhs[i], solutions[i], matrix);
}
