/*
 * Marks a linear solver as iterating for as long as a scope object lives, and words the sentence
 * that names the iterate.
 */
#include "math/solver/SolverLinBasis.h"

#include "output/LogSinks.h"

SolverLinBasis::SolverLinBasis(int id, std::string bandwith_algorithm, double sloan_1_, double sloan_2_)
    : SolverBasis(id, std::move(bandwith_algorithm), sloan_1_, sloan_2_) {}

SolverLinBasis::IterationSolves::IterationSolves(SolverLinBasis* solver_, std::string where)
    : solver(solver_), was_Iterating(solver_ ? solver_->iterating : false) {
    if (!solver) return;
    // The enclosing scope's text is parked here until the destructor puts it back, so nested
    // scopes must end in reverse order of creation.
    was_Where = std::move(solver->iterate);
    solver->iterating = true;
    solver->iterate = std::move(where);
}

SolverLinBasis::IterationSolves::~IterationSolves() {
    if (!solver) return;
    solver->iterating = was_Iterating;
    solver->iterate = std::move(was_Where);
}

std::string SolverLinBasis::iterate_Text(const char* unit, int number, int iteration, const std::string& detail) {
    // Used as `where`, the empty text makes check_Solution treat the matrix as the model's own
    // tangent.
    if (iteration <= 1) return std::string();
    const std::string of = number > 0 ? olvex_log::format("%s %d", unit, number) : std::string(unit);
    return olvex_log::format(
        "the tangent is that of the iterate of %s, iteration %d%s, not of the model: it tells nothing of the "
        "model's supports.",
        of.c_str(), iteration, detail.c_str());
}
