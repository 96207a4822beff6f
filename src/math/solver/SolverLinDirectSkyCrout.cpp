#include "math/solver/SolverLinDirectSkyCrout.h"

#include "Timing.h"
#include "control/Domain.h"
#include "math/global_mat_vec/GlobalSparseMatrixSkylineSym.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "output/LogSinks.h"

#include <memory>
#include <vector>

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

void SolverLinDirectSkyCrout::factorize_Checked(GlobalSparseMatrixSkylineSym& K) {
    const char* heading = "Error in GlobalSparseMatrixSkylineSym::factorize:";
    if (K.is_Pattern_Open()) K.close_Pattern();
    const int n = K.get_NRows();
    // The values before the factorization overwrites them.
    const std::unique_ptr<GlobalSparseMatrixSkylineSym> original(
        static_cast<GlobalSparseMatrixSkylineSym*>(K.give_Copy(true)));
    GlobalSparseMatrixSkylineSym::PivotFault fault;
    const bool factorized = K.factorize_Checked(0.0, fault);
    // Columns before a zero or non-finite pivot are factorized: a pivot lost
    // in rounding there (which may have caused it) is named first.
    const int upto = factorized ? n : fault.column - 1;
    std::vector<double> pivots(static_cast<std::size_t>(upto)), diagonals(static_cast<std::size_t>(upto));
    for (int j = 1; j <= upto; ++j) {
        pivots[static_cast<std::size_t>(j) - 1] = K.get_Mtrx()[K.get_Adr()[j]];
        diagonals[static_cast<std::size_t>(j) - 1] = original->get_Mtrx()[original->get_Adr()[j]];
    }
    std::vector<double> z;
    for (int k : mechanism_Candidates(pivots, diagonals)) {
        K.null_Vector(k + 1, z);
        const double score = mechanism_Score(pivots[static_cast<std::size_t>(k)], original->abs_Quadratic_Form(z));
        if (score > 1.0) continue;
        Mechanism mechanism;
        mechanism.equation = k + 1;
        mechanism.n = n;
        mechanism.pivot = pivots[static_cast<std::size_t>(k)];
        mechanism.diagonal = diagonals[static_cast<std::size_t>(k)];
        mechanism.score = score;
        mechanism.shape = std::move(z);
        OLVEX_FAIL_LINES(mechanism_Lines(heading, std::move(mechanism)));
    }
    if (!factorized) {
        // A zero pivot has a null vector as well: the motion that is free.
        z.clear();
        if (fault.pivot == 0.0) K.null_Vector(fault.column, z);
        OLVEX_FAIL_LINES(refused_Pivot_Lines(heading, fault.code, fault.pivot, fault.diagonal, fault.column, n,
                                             "the matrix is singular.", std::move(z)));
    }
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
    // factorized with the pivot tests of the direct solvers.
    if (!K->get_Is_Factorized()) factorize_Checked(*K);
    nmb_Negative_Pivots = K->negative_Pivots();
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
