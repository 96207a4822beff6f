/*
 * Decides after a step whether the optimization ends, either at the step limit or because the
 * objective rose or hardly changed on enough feasible steps. The change seen at step 1 is kept as
 * the yardstick for later steps, so the test has to be called for step 1 first.
 */
#include "optimization/nand/OptProblemConvergence.h"

#include "output/LogSinks.h"

#include <cmath>

namespace Opt {

OptProblemConvergence::OptProblemConvergence(int id, int max_steps, double reserved1, double reserved2,
                                             double objective_tol, int required_converged_steps,
                                             bool check_convergence)
    : ID(id),
      max_steps(max_steps),
      reserved1(reserved1),
      reserved2(reserved2),
      objective_tol(objective_tol),
      required_converged_steps(required_converged_steps),
      check_convergence(check_convergence),
      initial_improvement(0.0),
      converged_step_counter(0) {}

bool OptProblemConvergence::test4Convergence(int act_iter, double actual, double previous, bool feasible,
                                             std::string& message) {
    const double change = std::fabs(actual - previous);
    // Until this is set the yardstick is 0, and the tolerance criterion cannot be met because no
    // change is smaller than 0.
    if (act_iter == 1) initial_improvement = change;
    met_criterion.clear();
    if (act_iter == max_steps) {
        message = "Maximum number of optimization steps reached!";
        // The last step works on a copy of the counter, which leaves the stored one as it was.
        int counter = converged_step_counter;
        std::string criterion;
        if (check_convergence && criteria_Met(actual, previous, feasible, criterion, counter, false))
            met_criterion = criterion;
        return true;
    }
    if (!check_convergence) {
        converged_step_counter = 0;
        return false;
    }
    const bool met = criteria_Met(actual, previous, feasible, message, converged_step_counter, true);
    if (met) met_criterion = message;
    return met;
}

bool OptProblemConvergence::criteria_Met(double actual, double previous, bool feasible, std::string& message,
                                         int& counter, bool log) const {
    const double change = std::fabs(actual - previous);
    if (actual > previous) {
        message = "Actual objective larger than previous objective! \n";
    } else if (change < objective_tol * initial_improvement) {
        // With a tolerance of 0.01 and a first change of 20, a decrease below 0.2 meets this
        // criterion.
        message = "Actual objective improvement smaller than \n ";
        message += std::string(40, ' ') + "TOL * initial objective improvement! \n";
    } else {
        // A step that meets neither criterion breaks the series, so the count starts again from 0.
        counter = 0;
        return false;
    }
    if (feasible) {
        // With 3 required steps, the first two feasible hits raise the counter to 1 and 2 and
        // return false; the third finds it at 2 and returns true.
        if (counter >= required_converged_steps - 1) {
            if (counter == required_converged_steps - 1)
                message += std::string(41, ' ') + "Required number of converged steps reached! \n";
            return true;
        }
        ++counter;
        if (log) {
            rInfo("Optimization fulfills at least one convergence criterion! But:");
            rInfo("Actual number of conv. steps smaller than required number of conv. steps!");
        }
        return false;
    }
    if (log) {
        rInfo("Optimization fulfills at least one convergence criterion! But:");
        rInfo("Actual design not feasible!");
    }
    // An infeasible hit neither advances nor resets the counter. The message is already filled
    // although the result is false, so its text alone does not mean convergence.
    return false;
}

}  // namespace Opt
