#ifndef OLVEX_OPTIMIZATION_NAND_OPTPROBLEMCONVERGENCE_H
#define OLVEX_OPTIMIZATION_NAND_OPTPROBLEMCONVERGENCE_H

#include <string>

namespace Opt {

// The convergence record of an OPT-CONVERGENCE block and the test that
// decides after each optimization step whether the optimization is done.
class OptProblemConvergence {
public:
    OptProblemConvergence(int id, int max_steps, double reserved1, double reserved2, double objective_tol,
                          int required_converged_steps, bool check_convergence);

    // True when the optimization has converged or reached its last step;
    // the message names the matching criterion.
    bool test4Convergence(int act_iter, double actual_objective, double previous_objective, bool feasible,
                          std::string& message);
    // After a test that returned true: the criterion it met, "" where only
    // the maximum number of steps ended the optimization. At the last step
    // the criteria are also looked at (without counting the step), so that a
    // last step that converges as well names its criterion.
    const std::string& get_Met_Criterion() const { return met_criterion; }

    int get_ID() const { return ID; }
    int get_Max_Steps() const { return max_steps; }
    double get_Objective_Tol() const { return objective_tol; }
    int get_Required_Converged_Steps() const { return required_converged_steps; }
    bool get_Check_Convergence() const { return check_convergence; }
    double get_Initial_Improvement() const { return initial_improvement; }
    int get_Converged_Step_Counter() const { return converged_step_counter; }

private:
    // The criteria of the test for one step: whether they end the
    // optimization, with the message; `counter` is the converged-step
    // counter they advance or reset, `log` whether the steps that meet a
    // criterion without ending it are logged.
    bool criteria_Met(double actual_objective, double previous_objective, bool feasible, std::string& message,
                      int& counter, bool log) const;

    int ID;
    int max_steps;
    double reserved1;
    double reserved2;
    double objective_tol;
    int required_converged_steps;
    bool check_convergence;
    double initial_improvement;
    int converged_step_counter;
    std::string met_criterion;
};

}  // namespace Opt

#endif
