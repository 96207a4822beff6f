/*
 * Performs optimization steps with an augmented Lagrange function, which adds multiplier and
 * penalty terms of the constraints to the objective. A step turns the weighted objective gradients
 * into a direction, optionally with a share of the previous one, adds the constraint terms and
 * hands the negated result to the line search. compute_Actual_Psi decides which inequality
 * constraints count; psi and psi_flags share the index of active_constraints and feed the function
 * value, the derivative and the multiplier update. After a successful search psi is refreshed
 * first, the multipliers follow, and the penalty grows last.
 */
#include "optimization/nand/OptProblemNandALM.h"

#include "Timing.h"
#include "optimization/line_search/OptLineSearchBasis.h"
#include "optimization/response_function/OptRespFuncBasis.h"
#include "output/LogSinks.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

namespace Opt {

OptProblemNandALM::OptProblemNandALM(
    int algorithm_type, int id, OptLineSearchBasis* line_search, std::vector<LinkAndFiltFuncBasis*> filter_functions,
    std::vector<OptRespFuncBasis*> objectives, std::vector<OptRespFuncBasis*> constraints,
    std::vector<OptDesVarBasis*> space_bounds, std::vector<OutputBasis*> outputs,
    std::vector<MeshRegularBasis*> regularizations, std::vector<int> nodes_to_print, Domain* domain,
    int restart_frequency, int perform_restart, OptProblemConvergence* convergence, double penalty, double gamma,
    double penalty_max, std::string filtering_concept, std::string bound_filtering_concept)
    : OptProblemNandBasis(algorithm_type, id, line_search, std::move(filter_functions), std::move(objectives),
                          std::move(constraints), std::move(space_bounds), std::move(outputs),
                          std::move(regularizations), std::move(nodes_to_print), domain, restart_frequency,
                          perform_restart, convergence, std::move(filtering_concept),
                          std::move(bound_filtering_concept)),
      penalty(penalty),
      gamma(gamma),
      penalty_max(penalty_max),
      max_in_force(penalty_max >= 0.0),
      lagrange_value(0.0),
      direction_scale(1.0) {
    if (penalty < 0.0)
        OLVEX_FAIL_LINES("Error in OptProblemNandALM::OptProblemNandALM:",
                         "OptProblemNandALM::OptProblemNandALM: Negative Penalty parameter not valid!", "Exit!");
    // The run goes on after this warning: the larger penalty stays in use until update_Parameters
    // first caps it.
    if (max_in_force && penalty > penalty_max)
        rWarning("OptProblemNandALM::OptProblemNandALM: Penalty_Max < Penalty! Check input!");
    // Every constraint is evaluated and the active ones collected, even on a
    // violated design.
    infeasible_designs_allowed = true;
}

// Writes the penalty as it stands now, including the growth of earlier steps, so that the restart
// text does not fall back to the input value. A negative maximum means no cap and is left out.
void OptProblemNandALM::setup_Block_Data4Restart(std::string& text) {
    setup_Basis_Block_Data4Restart(text);
    std::ostringstream s;
    s << " PENALTY = " << penalty << " \n";
    s << " GAMMA = " << gamma << " \n";
    if (max_in_force) s << " PENALTY_MAX = " << penalty_max << " \n";
    text += s.str();
}

void OptProblemNandALM::perform_1_Opt_Step() {
    if (act_iter == 1)
        log_Step_Banner(56, "###  OptProblemNandALM: performing iteration step 1  ###");
    else
        log_Step_Banner(58, olvex_log::format("###  OptProblemNandALM: performing iteration step  %i  ###", act_iter));
    // Later steps of the same run skip this block, since design_evaluated stays set once a start
    // design has been taken up.
    if (act_iter == 1 || !design_evaluated) {
        design_evaluated = true;
        if (act_iter == 1) {
            perform_Mesh_Regularization();
            update_Geometry();
        } else {
            reset_Design_Update();  // a restarted run: analyse the design it starts from
        }
        // When this returns false the step ends before a direction is formed and before act_iter
        // is advanced.
        if (!analyse_Start_Design(true)) return;
        if (act_iter == 1) write_Response_History(1);
    }
    std::fill(search_direction.begin(), search_direction.end(), 0.0);
    reset_Design_Update();
    print_Design_Variables(outputs, "Opt Step", "Design Variable");
    rInfo("OptProblemNandALM: starting sensitivity analysis!");
    const double start = get_clock_seconds();
    perform_Sensitivity_Analysis();
    rInfo("OptProblemNandALM: sensitivity analysis finished in %f seconds!", get_elapsed_seconds(start));
    filter_Gradients();
    // The order matters: psi depends on the multipliers, and the Lagrange function reads the flags
    // set with psi.
    if (act_iter == 1) {
        reset_Lagrange_Multipliers();
        compute_Actual_Psi();
        comp_Lagrange_Function();
    }
    // The objective part at the scale of the objective's gradient, so that
    // the constraint terms enter as in the gradient of the augmented
    // Lagrange function, which the line search descends.
    const double objective_scale = objective_Direction();
    compute_Beta();
    // A rise of the objective over the previous step drops the memory term, and the direction
    // starts again from the gradient.
    if (previous_objective < actual_objective) beta = 0.0;
    // Kept as a copy because build_Direction overwrites search_direction and may have to run a
    // second time from the same start.
    const std::vector<double> steepest = search_direction;
    std::vector<double> gradient = steepest;
    // This is the gradient without the memory term, at the scale of the objective part; it serves
    // as the reference for the descent test.
    add_Constraint_Terms(gradient, objective_scale, false);
    build_Direction(steepest, objective_scale, act_iter > 1);
    double slope = 0.0;
    // The direction still points uphill here, as the sign is turned further down. Descent after
    // the turn therefore needs a positive slope.
    for (size_t j = 0; j < gradient.size(); ++j) slope += gradient[j] * search_direction[j];
    // Written as a negated comparison so that a slope that is not a number also leads to the
    // restart.
    if (act_iter > 1 && beta != 0.0 && !(slope > 0.0)) {
        // The memory term turned the direction away from descent: the step
        // starts afresh from the steepest descent.
        rDebug("Conjugate direction does not descend the Lagrange function: beta set to 0!");
        beta = 0.0;
        build_Direction(steepest, objective_scale, false);
    }
    // Turned only after the slope test and after build_Direction has stored its memory, which
    // therefore keeps the uphill sign.
    for (double& d : search_direction) d = -d;
    normalize_Gradient(search_direction);
    // Stored before the search, so that the convergence test and the summary compare the new
    // objective with the one this step started from.
    previous_objective = actual_objective;
    bool success = false;
    perform_Line_Search(search_direction, success);
    if (success) {
        // The multiplier update takes its increments from psi, so psi must first be brought to the
        // accepted design. After a failed search multipliers and penalty stay as they are.
        compute_Actual_Psi();
        update_Parameters();
        comp_Lagrange_Function();
    }
    print_Design(outputs, "Opt Step", "Design Update");
    // After a failed search the objective is unchanged and would pass the
    // tolerance: the convergence test is left out.
    if (success) converged = check_Convergence();
    write_Restart_Data();
    // Logged before act_iter is advanced, so that the summary carries the number of the step just
    // done.
    summary(!success);
    ++act_iter;
}

void OptProblemNandALM::summary(bool search_failed) {
    const std::string dashes(59, '-');
    // The quotient is turned over for a negative start value so that a factor above 1 means
    // improvement in both cases: from 10 to 8 gives 1.25, from -10 to -12 gives 1.2.
    const double factor =
        initial_objective < 0.0 ? actual_objective / initial_objective : initial_objective / actual_objective;
    rInfo("%s", "");
    rInfo("%s", dashes.c_str());
    rInfo("Summary of optimization step %i", act_iter);
    if (search_failed) rInfo("    Line Search of actual step NOT successful!   ");
    rInfo("%s", dashes.c_str());
    rInfo("Initial objective value:   %e", initial_objective);
    rInfo("Previous objective value:  %e", previous_objective);
    rInfo("Actual objective value:    %e", actual_objective);
    rInfo("Actual improvement factor: %f", factor);
    rInfo("Maximum step length:       %f", line_search->get_Max_Step_Length());
    rInfo("Current step length:       %f", line_search->get_Current_Step_Length());
    rInfo("Actual beta:               %f", beta);
    rInfo("Actual penalty parameter:  %f", penalty);
    rInfo("List of constraints:");
    rInfo("%s", std::string(86, '-').c_str());
    rInfo("  ID   |     type     |   active   |   lambda   |   value    |    tol    |     psi    ");
    // k counts the constraints that take part and picks their entry in psi, which follows the
    // order of active_constraints. The printed psi belongs to its row only while takes_Part
    // selects the same constraints in the same order.
    size_t k = 0;
    for (OptRespFuncBasis* constraint : constraints) {
        const bool active = takes_Part(constraint);
        double p = 0.0;
        if (active) {
            if (!constraint->is_Equality() && k < psi.size()) p = psi[k];
            ++k;
        }
        rInfo("   %i      %s       %s       %f     %f     %f      %f", constraint->get_ID(),
              constraint->is_Equality() ? " equality " : "inequality", active ? "yes" : " no",
              constraint->get_Lagrange_Multiplier(), constraint->comp_Constraint_Value(),
              constraint->get_Rel_Tolerance(), p);
    }
    rInfo("%s", dashes.c_str());
    rInfo("Optimization step %i finished!", act_iter);
    rInfo("%s", dashes.c_str());
    rInfo("%s", "");
}

void OptProblemNandALM::reset_Lagrange_Multipliers() {
    for (OptRespFuncBasis* constraint : active_constraints) constraint->set_Lagrange_Multiplier(0.0);
}

// Sets psi to the larger of the constraint value and the limit -lambda / (2 penalty), and flags
// the constraint when its value wins. With lambda = 4 and penalty = 2 the limit is -1: a value of
// -0.5 is considered although the constraint is satisfied, while -3 gives psi = -1 and is not.
void OptProblemNandALM::compute_Actual_Psi() {
    rDebug("computing actual Psi for active inequality constraints");
    psi.resize(active_constraints.size());
    psi_flags.resize(active_constraints.size(), false);
    for (size_t i = 0; i < active_constraints.size(); ++i) {
        OptRespFuncBasis* constraint = active_constraints[i];
        if (constraint->is_Equality()) {
            psi[i] = 0.0;
            // The flag of an equality constraint is left untouched; the methods that read the
            // flags ask for equality first.
            continue;
        }
        const double c = constraint->comp_Constraint_Value();
        const double a = psi_Limit(constraint->get_Lagrange_Multiplier());
        if (c > a) {
            psi[i] = c;
            psi_flags[i] = true;
            rDebug("Constraint %i considered!", constraint->get_ID());
        } else {
            psi[i] = a;
            psi_flags[i] = false;
            rDebug("Constraint %i not considered!", constraint->get_ID());
        }
        rDebug("Actual constraint equals %f, aux equals %f", c, a);
    }
}

void OptProblemNandALM::comp_Lagrange_Function() { lagrange_value = lagrange_Function_Of(actual_objective); }

// Adds lambda h + penalty h² for equality constraints and the same form in psi for flagged
// inequality constraints; unflagged ones add nothing. The psi values have to be computed
// beforehand, as they are not refreshed here.
double OptProblemNandALM::lagrange_Function_Of(double objective) {
    rDebug("computing Lagrange Function for %i active constraints", static_cast<int>(active_constraints.size()));
    double L = objective;
    for (size_t i = 0; i < active_constraints.size(); ++i) {
        OptRespFuncBasis* constraint = active_constraints[i];
        const double lambda = constraint->get_Lagrange_Multiplier();
        if (constraint->is_Equality()) {
            rDebug("constraint %i considered!", constraint->get_ID());
            const double h = constraint->comp_Constraint_Value();
            L += lambda * h + penalty * h * h;
        } else if (i < psi_flags.size() && psi_flags[i]) {
            rDebug("constraint %i considered!", constraint->get_ID());
            L += lambda * psi[i] + penalty * psi[i] * psi[i];
        }
    }
    rDebug("Actual Lagrange Function value equals %e!", L);
    return L;
}

double OptProblemNandALM::psi_Limit(double lambda) const {
    // A penalty of 0 is accepted: the quotient then takes its limit instead
    // of 0/0.
    if (penalty > 0.0) return -lambda / (2.0 * penalty);
    // With a positive multiplier the limit lies below every finite value, so the constraint
    // counts; with a negative one it never does; with 0 only a violated constraint does.
    return lambda > 0.0 ? -HUGE_VAL : (lambda < 0.0 ? HUGE_VAL : 0.0);
}

bool OptProblemNandALM::takes_Part(OptRespFuncBasis* constraint) {
    if (constraint->is_Constraint_Active()) return true;
    const double lambda = constraint->get_Lagrange_Multiplier();
    // A satisfied constraint stays in while its positive multiplier still pulls on the design.
    // With lambda = 4 and penalty = 2 a value of -0.5 takes part and one of -1.5 does not.
    return lambda > 0.0 && constraint->comp_Constraint_Value() > psi_Limit(lambda);
}

bool OptProblemNandALM::constraints_Settled() {
    if (!feasible) return false;
    for (OptRespFuncBasis* constraint : constraints)
        if (!constraint->is_Equality() && constraint->get_Lagrange_Multiplier() > 0.0 &&
            !(constraint->comp_Constraint_Value() > -constraint->get_Rel_Tolerance()))
            return false;
    return true;
}

double OptProblemNandALM::search_Value(double objective) {
    // The augmented Lagrange function over every constraint, with
    // psi = max(c, -lambda / (2 r)) for an inequality constraint: unlike the
    // function of the step summary it keeps the constant term of a
    // constraint below that limit, so that its value does not jump where a
    // trial crosses the limit.
    double L = objective;
    for (OptRespFuncBasis* constraint : constraints) {
        const double lambda = constraint->get_Lagrange_Multiplier();
        const double c = constraint->comp_Constraint_Value();
        const double p = constraint->is_Equality() ? c : std::max(c, psi_Limit(lambda));
        // psi_Limit is infinite when the penalty is 0 and the multiplier is not. An infinite p
        // would make the penalty product not a number and spoil the sum, so that term is left out.
        // In the ordinary case lambda = 4, penalty = 2 and p = -1 add the constant -4 + 2 = -2.
        if (std::isfinite(p)) L += lambda * p + penalty * p * p;
    }
    return L;
}

// The argument is ignored in favour of the evaluated objective, because a value from search_Value
// also contains constraint terms.
double OptProblemNandALM::accepted_Objective(double) { return evaluated_objective; }

double OptProblemNandALM::objective_Direction() {
    std::fill(search_direction.begin(), search_direction.end(), 0.0);
    for (size_t i = 0; i < objectives.size(); ++i) {
        // Multiplying by the stored scale brings each gradient back to its own size before the
        // weighted sum; otherwise the weights would act on gradients of unrelated sizes.
        const double factor = objectives[i]->get_Weight() * objective_gradient_scales[i];
        for (size_t n = 0; n < search_direction.size(); ++n)
            search_direction[n] += factor * objective_gradients[i][n];
    }
    // The returned scale is needed later to express the constraint terms in the same units as the
    // normalised objective part.
    return normalize_Gradient(search_direction);
}

// Builds the uphill direction from the normalised objective gradient, the optional memory term and
// the constraint terms. A second call within a step must pass with_beta as false, since the first
// call has already replaced previous_search_direction.
void OptProblemNandALM::build_Direction(const std::vector<double>& steepest, double objective_scale,
                                        bool with_beta) {
    search_direction = steepest;
    if (with_beta) {
        rDebug("Beta equals %f !", beta);
        for (size_t i = 0; i < search_direction.size(); ++i)
            search_direction[i] = beta * previous_search_direction[i] + search_direction[i];
    }
    // Both normalisations add up to one factor: an objective scale of 10 and a second scale of 1.5
    // give 15, by which the constraint terms are then divided.
    direction_scale = objective_scale * normalize_Gradient(search_direction);
    // Saved before the constraint terms are added, so that the memory carried into the next step
    // holds the objective part alone.
    previous_search_direction = search_direction;
    comp_Lagrange_Function_Derivative();
}

void OptProblemNandALM::comp_Lagrange_Function_Derivative() {
    rDebug("computing Lagrange Function derivative for %i active constraints",
           static_cast<int>(active_constraints.size()));
    add_Constraint_Terms(search_direction, direction_scale, true);
}

// Adds the derivative of the multiplier and penalty terms to the given direction in place. It
// relies on constraint_gradients having an entry for each active constraint in the same order.
void OptProblemNandALM::add_Constraint_Terms(std::vector<double>& direction, double scale, bool log) {
    for (size_t i = 0; i < active_constraints.size(); ++i) {
        OptRespFuncBasis* constraint = active_constraints[i];
        const double lambda = constraint->get_Lagrange_Multiplier();
        const std::vector<double>& gradient = constraint_gradients[i];
        double f = 0.0;
        // The penalty term counts with a multiplier of 0 too (in the first
        // step): the direction is then still one of the function searched.
        if (constraint->is_Equality()) {
            const double bound = constraint->get_Lambda_Abs_Max();
            f = lambda + 2.0 * penalty * constraint->comp_Constraint_Value();
            // The factor of an equality constraint may have either sign and is held within the
            // bound: lambda = 3, penalty = 2 and a value of 1 give 7, which a bound of 5 reduces
            // to 5.
            f = std::max(-bound, std::min(bound, f));
        } else if (i < psi_flags.size() && psi_flags[i]) {
            if (log) rDebug("constraint %i considered!", constraint->get_ID());
            // With a positive penalty this factor is above 0, because a flagged psi lies above
            // -lambda / (2 penalty); the constraint thus pushes only towards smaller values.
            f = 2.0 * penalty * psi[i] + lambda;
        } else {
            continue;
        }
        // The gradient back at its scale, in units of the constraint value,
        // over the scale of the objective part.
        const double b = i < constraint_gradient_scales.size() ? constraint_gradient_scales[i] : 1.0;
        f *= constraint->comp_Constraint_Gradient_Factor() * b / scale;
        for (size_t j = 0; j < direction.size() && j < gradient.size(); ++j) direction[j] += f * gradient[j];
    }
}

// Raises or lowers the multipliers by 2 penalty times the constraint term, then lets the penalty
// grow. The multipliers of one pass all see the same penalty.
void OptProblemNandALM::update_Parameters() {
    rDebug("update parameters for %i active constraints", static_cast<int>(active_constraints.size()));
    for (size_t i = 0; i < active_constraints.size(); ++i) {
        OptRespFuncBasis* constraint = active_constraints[i];
        double delta = 0.0;
        rDebug("Penalty equals %f", penalty);
        if (!constraint->is_Equality()) {
            const double p = i < psi.size() ? psi[i] : 0.0;
            rDebug("Psi equals %f", p);
            // For a constraint below its limit the increment cancels the multiplier: lambda = 4
            // and penalty = 2 gave psi = -1, so delta is -4.
            delta = 2.0 * penalty * p;
        } else {
            delta = 2.0 * penalty * constraint->comp_Constraint_Value();
        }
        rDebug("Delta lambda equals %f", delta);
        constraint->update_Lagrange_Multiplier(delta);
        rDebug("New Lagrange multiplier equals %f", constraint->get_Lagrange_Multiplier());
    }
    penalty *= gamma;
    if (max_in_force) {
        // With a penalty of 10, gamma = 2 and a maximum of 30, the following steps use 20, then
        // 30, and stay there.
        penalty = std::min(penalty, penalty_max);
        rDebug("New penalty parameter equals %f!", penalty);
    }
}

}  // namespace Opt
