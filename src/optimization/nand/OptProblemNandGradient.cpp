/*
 * Carries out one optimization step for steepest descent and for conjugate gradients through a
 * single shared routine; the two classes pass only their log texts and a flag. The first call
 * evaluates the starting design and refuses constraints that are active or violated there. Each
 * step then turns the filtered objective gradient into a normalized descent direction, hands it to
 * the line search, checks convergence, writes restart data and advances the step counter. All
 * state lives in the problem object, so objective values and the previous direction carry over
 * from one call to the next.
 */
#include "optimization/nand/OptProblemNandGradient.h"

#include "Timing.h"
#include "optimization/line_search/OptLineSearchBasis.h"
#include "optimization/response_function/OptRespFuncBasis.h"
#include "output/LogSinks.h"

#include <string>
#include <utility>

namespace Opt {

namespace {

// The pieces in which the two methods differ.
struct MethodTexts {
    const char* banner_head;       // middle line up to the step number
    int banner_width;              // width of the "#" lines
    const char* constraint_error;  // refusal of active constraints
    const char* sensitivity_start;
    // Used as a format string with the elapsed seconds as its one argument, so it must keep
    // exactly one floating-point conversion.
    const char* sensitivity_end;
};

const MethodTexts kSteepDesc = {"###  OptProblemNandSteepDesc: performing iteration step", 64,
                                "Constraints can not be considered in Steepest Descent Method!",
                                "OptProblemNandSteepDesc: starting sensitivity analysis!",
                                "OptProblemNandSteepDesc: sensitivity analysis finished in %lf seconds!"};
const MethodTexts kCG = {"###  OptProblemNandCG: performing iteration step", 57,
                         "Constraints can not be considered in Conjugate Gradient Method!",
                         "OptProblemNandCG: starting sensitivity analysis!",
                         "OptProblemNandCG: sensitivity analysis finished in %lf seconds!"};

}  // namespace

// The shared step of both methods; with_beta selects conjugate gradients.
class GradientStep {
public:
    static void run(OptProblemNandBasis& p, const MethodTexts& texts, bool with_beta);

private:
    static void summary(OptProblemNandBasis& p, bool with_beta);
    // Ends the run on a first design that violates a constraint or has one
    // active, naming below the method's lines each such constraint and its
    // value.
    [[noreturn]] static void refuse_Constraints(OptProblemNandBasis& p, const MethodTexts& texts, bool with_beta);
};

void GradientStep::refuse_Constraints(OptProblemNandBasis& p, const MethodTexts& texts, bool with_beta) {
    olvex_log::Lines lines = {olvex_log::heading(with_beta ? "OptProblemNandCG::perform_1_Opt_Step"
                                                           : "OptProblemNandSteepDesc::perform_1_Opt_Step"),
                              texts.constraint_error, "Exit!"};
    // Below the method's own lines: which constraints stopped it.
    p.note_Accepted_Design();
    lines.push_back("At the first design:");
    // The violation texts are read only after note_Accepted_Design has run. Active constraints are
    // added just for a feasible design; an infeasible one is reported by its violations alone.
    lines.insert(lines.end(), p.accepted_violations.begin(), p.accepted_violations.end());
    if (p.feasible)
        for (OptRespFuncBasis* constraint : p.active_constraints)
            lines.push_back(olvex_log::format("Constraint OPT-RESPONSE_FCT %i is active: constraint value %e, above -%e",
                                              constraint->get_ID(), constraint->comp_Constraint_Value(),
                                              constraint->get_Rel_Tolerance()));
    lines.push_back("FEAS_DIR_NAND and ALM_NAND take constraints that bind.");
    OLVEX_FAIL_LINES(lines);
}

// Reads the step number from p.act_iter and raises it only at the very end. Both early returns, a
// failed starting analysis and a failed line search, therefore leave the counter on the step that
// failed and write no restart data or summary.
void GradientStep::run(OptProblemNandBasis& p, const MethodTexts& texts, bool with_beta) {
    OptProblemNandBasis::log_Step_Banner(texts.banner_width,
                                         OptProblemNandBasis::step_Banner(texts.banner_head, p.act_iter));
    // True for the first step and for the first call of a resumed run, whose counter is already
    // above 1. Later calls skip the evaluation and start from the actual_objective that the step
    // before left behind.
    if (p.act_iter == 1 || !p.design_evaluated) {
        p.design_evaluated = true;
        if (p.act_iter == 1) {
            p.perform_Mesh_Regularization();
            p.update_Geometry();
        } else {
            // A restarted run: the geometry updates its restart data carry are
            // already part of the coordinates.
            p.reset_Design_Update();
            // The restart data hold no search direction and no gradient norm
            // of the step before: conjugation starts anew.
            if (with_beta)
                rInfo("OptProblemNandCG: restarted at optimization step %d; the restart data hold no previous search "
                      "direction, so this step begins a new conjugation (beta = 0, a steepest-descent step).",
                      p.act_iter);
        }
        p.previous_objective = p.actual_objective;
        bool valid = false;
        bool any_active = false;
        double objective = 0.0;
        p.evaluate_Design(true, valid, any_active, objective);
        p.actual_objective = objective;
        // Set in a resumed run as well, so its improvement factor is measured from the design it
        // resumed with, not from the design of step 1.
        p.initial_objective = objective;
        // Tested before the constraint flags, because those say something about the design only
        // when its analysis succeeded.
        if (!valid) {
            p.stop_Optimization("The analysis of the design that optimization step " + std::to_string(p.act_iter) +
                                " starts from failed.");
            return;
        }
        if (any_active || !p.feasible) refuse_Constraints(p, texts, with_beta);
        p.write_Response_History(1);
    }
    // The vector serves two purposes: from the sensitivity analysis up to the sign change below it
    // holds the gradient g, afterwards the direction. Clearing it keeps the direction of the step
    // before out of the new gradient.
    std::fill(p.search_direction.begin(), p.search_direction.end(), 0.0);
    p.reset_Design_Update();
    p.print_Design_Variables(p.outputs, "Opt Step", "Design Variable");
    rInfo("%s", texts.sensitivity_start);
    const double start = get_clock_seconds();
    p.perform_Sensitivity_Analysis();
    rInfo(texts.sensitivity_end, get_elapsed_seconds(start));
    p.filter_Gradients();
    // Has to run after the filtering and before the loop below, while search_direction still holds
    // the filtered gradient. It is also called in step 1, where the direction does not use beta.
    if (with_beta) p.compute_Beta();
    if (with_beta && p.act_iter != 1) {
        rDebug("Beta equals %f !", p.beta);
        // Combines in place, reading each gradient entry before overwriting it. With beta = 0.25,
        // a previous entry of 0.8 and a gradient entry of 0.4, the new entry is 0.25 * 0.8 - 0.4 =
        // -0.2. With beta = 0 the result is plain -g.
        for (size_t i = 0; i < p.search_direction.size(); ++i)
            p.search_direction[i] = p.beta * p.previous_search_direction[i] - p.search_direction[i];
    } else {
        // Steepest descent in every step, and the first step of conjugate gradients, which has no
        // earlier direction to combine with.
        for (double& d : p.search_direction) d = -d;
    }
    p.normalize_Gradient(p.search_direction);
    // The next step clears search_direction to collect its gradient, so conjugation needs this
    // separate copy.
    if (with_beta) p.previous_search_direction = p.search_direction;
    // Stored before the line search moves the design, so that the summary can show the objective
    // on both sides of the step.
    p.previous_objective = p.actual_objective;
    bool success = false;
    p.perform_Line_Search(p.search_direction, success);
    // Without a successful search there is no new design to print, check for convergence or save,
    // so the step ends here with ok cleared.
    if (!success) {
        rInfo("%s", "");
        rInfo("Line Search not successful!");
        p.ok = false;
        return;
    }
    p.print_Design(p.outputs, "Opt Step", "Design Update");
    p.converged = p.check_Convergence();
    // Restart data and summary come before the increment, while act_iter still names the step just
    // finished.
    p.write_Restart_Data();
    summary(p, with_beta);
    ++p.act_iter;
    p.ok = true;
}

void GradientStep::summary(OptProblemNandBasis& p, bool with_beta) {
    const std::string dashes(59, '-');
    // The quotient is turned round for a negative start value so that a factor above 1 means a
    // lower objective in both cases: 10 falling to 8 gives 10 / 8 = 1.25, and -10 falling to -12
    // gives -12 / -10 = 1.2.
    const double factor = p.initial_objective < 0.0 ? p.actual_objective / p.initial_objective
                                                    : p.initial_objective / p.actual_objective;
    rInfo("%s", "");
    rInfo("%s", dashes.c_str());
    rInfo("Summary of optimization step %i", p.act_iter);
    rInfo("%s", dashes.c_str());
    rInfo("Initial objective value:   %e", p.initial_objective);
    rInfo("Previous objective value:  %e", p.previous_objective);
    rInfo("Actual objective value:    %e", p.actual_objective);
    rInfo("Actual improvement factor: %f", factor);
    rInfo("Maximum step length:       %f", p.line_search->get_Max_Step_Length());
    rInfo("Current step length:       %f", p.line_search->get_Current_Step_Length());
    if (with_beta) rInfo("Actual beta:               %f", p.beta);
    rInfo("%s", dashes.c_str());
    rInfo("Optimization step %i finished!", p.act_iter);
    rInfo("%s", dashes.c_str());
    rInfo("%s", "");
}

OptProblemNandSteepDesc::OptProblemNandSteepDesc(
    int algorithm_type, int id, OptLineSearchBasis* line_search, std::vector<LinkAndFiltFuncBasis*> filter_functions,
    std::vector<OptRespFuncBasis*> objectives, std::vector<OptRespFuncBasis*> constraints,
    std::vector<OptDesVarBasis*> space_bounds, std::vector<OutputBasis*> outputs,
    std::vector<MeshRegularBasis*> regularizations, std::vector<int> nodes_to_print, Domain* domain,
    int restart_frequency, int perform_restart, OptProblemConvergence* convergence, std::string filtering_concept,
    std::string bound_filtering_concept)
    : OptProblemNandBasis(algorithm_type, id, line_search, std::move(filter_functions), std::move(objectives),
                          std::move(constraints), std::move(space_bounds), std::move(outputs),
                          std::move(regularizations), std::move(nodes_to_print), domain, restart_frequency,
                          perform_restart, convergence, std::move(filtering_concept),
                          std::move(bound_filtering_concept)) {}

// With the flag false, the step neither computes beta nor touches the previous search direction.
void OptProblemNandSteepDesc::perform_1_Opt_Step() { GradientStep::run(*this, kSteepDesc, false); }

void OptProblemNandSteepDesc::setup_Block_Data4Restart(std::string& text) { setup_Basis_Block_Data4Restart(text); }

OptProblemNandCG::OptProblemNandCG(int algorithm_type, int id, OptLineSearchBasis* line_search,
                                   std::vector<LinkAndFiltFuncBasis*> filter_functions,
                                   std::vector<OptRespFuncBasis*> objectives,
                                   std::vector<OptRespFuncBasis*> constraints,
                                   std::vector<OptDesVarBasis*> space_bounds, std::vector<OutputBasis*> outputs,
                                   std::vector<MeshRegularBasis*> regularizations, std::vector<int> nodes_to_print,
                                   Domain* domain, int restart_frequency, int perform_restart,
                                   OptProblemConvergence* convergence, std::string filtering_concept,
                                   std::string bound_filtering_concept)
    : OptProblemNandBasis(algorithm_type, id, line_search, std::move(filter_functions), std::move(objectives),
                          std::move(constraints), std::move(space_bounds), std::move(outputs),
                          std::move(regularizations), std::move(nodes_to_print), domain, restart_frequency,
                          perform_restart, convergence, std::move(filtering_concept),
                          std::move(bound_filtering_concept)) {}

void OptProblemNandCG::perform_1_Opt_Step() { GradientStep::run(*this, kCG, true); }

// Adds nothing of the conjugation to the basis data, which is why a resumed run has to begin a new
// one.
void OptProblemNandCG::setup_Block_Data4Restart(std::string& text) { setup_Basis_Block_Data4Restart(text); }

}  // namespace Opt
