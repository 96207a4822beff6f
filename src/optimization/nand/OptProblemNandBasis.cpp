/*
 * Runs a gradient-based optimization as a loop of steps and supplies the parts a step is built
 * from, while the step itself comes from a derived class such as the augmented Lagrangian one.
 * Evaluating a design fills the response values, the history row and the list of active
 * constraints; the sensitivity analysis then works on that list, so it has to come after an
 * evaluation. Design changes are first collected as pending updates and then applied to the
 * geometry, which lets a rejected design be taken back. A failure is recorded with its reason and
 * ends the loop, and the run reports it at its very end.
 */
#include "optimization/nand/OptProblemNandBasis.h"

#include "control/Domain.h"
#include "fem_kernel/node/Node.h"
#include "math/NURBS_Toolbox/CtrlPt.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/design_variable/OptDesVarCtrPtBasis.h"
#include "optimization/design_variable/OptDesVarNodeBasis.h"
#include "optimization/line_search/OptLineSearchBasis.h"
#include "optimization/nand/OptProblemConvergence.h"
#include "optimization/response_function/OptRespFuncBasis.h"
#include "optimization/variable_bound/OptVarBoundBasis.h"
#include "output/LogSinks.h"
#include "output/OutputBasis.h"
#include "output/RestartFile.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace Opt {

OptProblemNandBasis::OptProblemNandBasis(int algorithm_type, int id, OptLineSearchBasis* line_search,
                                         std::vector<LinkAndFiltFuncBasis*> filter_functions,
                                         std::vector<OptRespFuncBasis*> objectives,
                                         std::vector<OptRespFuncBasis*> constraints,
                                         std::vector<OptDesVarBasis*> space_bounds, std::vector<OutputBasis*> outputs,
                                         std::vector<MeshRegularBasis*> regularizations,
                                         std::vector<int> nodes_to_print, Domain* domain, int restart_frequency,
                                         int perform_restart, OptProblemConvergence* convergence,
                                         std::string filtering_concept, std::string bound_filtering_concept)
    : OptProblemBasis(algorithm_type, id, line_search, std::move(filter_functions), std::move(objectives),
                      std::move(constraints), std::move(space_bounds), std::move(outputs),
                      std::move(regularizations), std::move(nodes_to_print), domain, restart_frequency,
                      perform_restart, convergence),
      filtering_concept(std::move(filtering_concept)),
      bound_filtering_concept(std::move(bound_filtering_concept)),
      initial_objective(0.0),
      previous_objective(0.0),
      actual_objective(4503599627370496.0),
      ok(true),
      converged(false),
      beta(0.0),
      previous_gradient_norm(0.0),
      infeasible_designs_allowed(false),
      feasible(false),
      design_evaluated(false),
      evaluated_objective(0.0) {
    // The number of design variables is read from the base class here, so the vectors sized below
    // match only as long as that list keeps its length. The constraint gradients get no size yet,
    // because they follow the active list, which differs from step to step.
    const size_t n = design_variables.size();
    // The constructor parameters carry the same names as the members and have been moved from by
    // now; this-> reaches the filled members instead of the emptied parameters.
    objective_values.assign(this->objectives.size(), 0.0);
    constraint_values.assign(this->constraints.size(), 0.0);
    objective_gradients.assign(this->objectives.size(), std::vector<double>(n, 0.0));
    search_direction.assign(n, 0.0);
    previous_search_direction.assign(n, 0.0);
    // A scale of 1 is neutral: a gradient that has not been normalised yet times its scale is the
    // gradient itself.
    objective_gradient_scales.assign(this->objectives.size(), 1.0);
}

// ------------------------------------------------------------------ loop

void OptProblemNandBasis::solve_Yourself() {
    prepare_Optimization_Output();
    rInfo("%s", "");
    rInfo("#####################################################");
    rInfo("###                                               ###");
    rInfo("###  OptProblemNandBasis: starting optimization!  ###");
    rInfo("###                                               ###");
    rInfo("#####################################################");
    rInfo("%s", "");
    const int max_steps = convergence->get_Max_Steps();
    // The loop leaves act_iter alone, so the step has to advance it, and the messages below count
    // finished steps as act_iter - 1. With a maximum of 10 the loop still enters at act_iter = 10
    // and ends at 11.
    while (ok && !converged && act_iter <= max_steps) {
        perform_1_Opt_Step();
        if (!ok) break;
    }
    if (!ok) {
        rInfo("%s", "");
        rInfo("Optimization step %i not successful!", act_iter - 1);
        rInfo("Optimization algorithm will be finished!");
        rInfo("%s", "");
    }
    if (converged && convergence->get_Check_Convergence()) {
        rInfo("%s", "");
        rInfo("Optimization converged after %i steps!", act_iter - 1);
        rInfo("%s", "");
    }
    if (act_iter > max_steps) {
        rInfo("%s", "");
        rInfo("Optimization stopped after maximum number of iteration steps!");
        rInfo("%s", "");
    }
    log_How_It_Ended();
    rInfo("####################################################");
    rInfo("###                                              ###");
    rInfo("###  OptProblemNandBasis:optimization finished!  ###");
    rInfo("###                                              ###");
    rInfo("#####################################################");
    // Stays last, because it can end the run with an error, and the closing lines should be in the
    // log before that.
    end_Run();
}

namespace {

// A criterion as the convergence test words it, on one line.
std::string one_Line(const std::string& text) {
    std::string line;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\t') {
            // A blank is only remembered here and written before the next visible character.
            // Leading blanks are dropped because the line is still empty, trailing ones because
            // nothing follows: "  a \n b " becomes "a b".
            blank = !line.empty();
            continue;
        }
        if (blank) line += ' ';
        blank = false;
        line += c;
    }
    return line;
}

}  // namespace

void OptProblemNandBasis::log_How_It_Ended() {
    // The lines above call a run that reached MAX_STEP "converged" too: say
    // which it was. A run that could not go on ends with its error instead.
    if (!ok) return;
    const int steps = act_iter - 1;
    // The criterion is tested before the step count, so a run that meets it in the last allowed
    // step is reported as converged although act_iter has passed the maximum as well.
    if (!met_criterion.empty()) {
        rInfo("converged after %i steps: %s", steps, one_Line(met_criterion).c_str());
    } else if (act_iter > convergence->get_Max_Steps()) {
        const std::string line =
            olvex_log::format("stopped by MAX_STEP after %i steps: no convergence criterion was met", steps);
        rInfo("%s", line.c_str());
        rWarning("Warning in OptProblemNandBasis::solve_Yourself:");
        rWarning("%s", (line + (convergence->get_Check_Convergence()
                                    ? ""
                                    : " (CHECK_CONVERGENCE = 0: the criteria are not checked)") +
                        "; the last design is the result, not a converged optimum.")
                           .c_str());
    }
}

// Only records the failure and returns; the caller has to leave the step itself, and the loop in
// solve_Yourself ends at its next check. A second call replaces the reason of the first.
void OptProblemNandBasis::stop_Optimization(const std::string& reason) {
    ok = false;
    stop_reason = reason;
}

// Rebuilds the list of violated constraints for the design just accepted, so end_Run judges that
// design alone. It reads the state the constraints hold at the moment, so it belongs directly
// after the evaluation of the accepted design. When a line search fails it is not called, and the
// list of the design accepted before stays in force.
void OptProblemNandBasis::note_Accepted_Design() {
    accepted_violations.clear();
    for (OptRespFuncBasis* constraint : constraints) {
        if (constraint->is_Design_Feasible()) continue;
        char line[256];
        std::snprintf(line, sizeof line,
                      "Constraint OPT-RESPONSE_FCT %i is violated: constraint value %e, tolerance %e",
                      constraint->get_ID(), constraint->comp_Constraint_Value(), constraint->get_Rel_Tolerance());
        accepted_violations.push_back(line);
    }
}

// Returns quietly only if the run could go on and the last accepted design violates nothing. A run
// that met its convergence criterion therefore still ends with an error when that design violates
// a constraint. Both causes can appear in one message: the stop reason first, then one line per
// violated constraint.
void OptProblemNandBasis::end_Run() {
    if (ok && accepted_violations.empty()) return;
    olvex_log::Lines lines = {"Error in OptProblemNandBasis::solve_Yourself:"};
    if (!ok) lines.push_back(stop_reason.empty() ? "The optimization could not go on." : stop_reason);
    if (!accepted_violations.empty()) {
        lines.push_back(olvex_log::format("The last accepted design violates %i constraint(s):",
                                          static_cast<int>(accepted_violations.size())));
        lines.insert(lines.end(), accepted_violations.begin(), accepted_violations.end());
    }
    lines.push_back("The response history, results and restart data written up to the last accepted design are kept.");
    lines.push_back("Exit!");
    OLVEX_FAIL_LINES(lines);
}

void OptProblemNandBasis::prepare_Optimization_Output() {
    // The undeformed start configuration goes to the writers before the first step has changed any
    // coordinates.
    for (OutputBasis* writer : outputs)
        write_Configuration(domain->get_Nodes(), domain->get_Elements(), 0, 1, 0, writer);
    for (OptDesVarBasis* variable : design_variables)
        for (OptVarBoundBasis* bound : variable->get_Bounds()) bound->write_Bound_Geometry(outputs, act_iter);
    for (OptRespFuncBasis* constraint : constraints) constraint->write_Bound_Geometry(outputs, act_iter);
    // The bounds only buffer their geometry; it is written here, once for all
    // bounds (their nodes share one block), not left to the first step's
    // output, which a writer that wants nothing else never gets.
    for (OutputBasis* writer : outputs) writer->write_Output_Files();
    history_buffer.create_File(history_file_name);
}

// The gap shrinks as the number grows, so that both together take four characters up to step 999:
// three blanks and "7", two and "42", one and "123". From step 1000 on the banner becomes one
// character wider.
std::string OptProblemNandBasis::step_Banner(const std::string& head, int step) {
    const char* gap = step <= 9 ? "   " : (step <= 99 ? "  " : " ");
    return head + gap + std::to_string(step) + "  ###";
}

void OptProblemNandBasis::log_Step_Banner(int width, const std::string& middle) {
    const std::string hashes(width, '#');
    rInfo("%s", "");
    rInfo("%s", hashes.c_str());
    rInfo("%s", middle.c_str());
    rInfo("%s", hashes.c_str());
    rInfo("%s", "");
}

// Evaluates the design a step starts from, as a new iteration. The objective known so far moves to
// previous_objective before it is overwritten; if nothing has set it yet, that is the start value
// from the constructor. The constraints are evaluated only after a valid objective, and an invalid
// analysis stops the optimization and returns false. An infeasible design is not a failure here:
// it clears feasible and is noted as a violation.
bool OptProblemNandBasis::analyse_Start_Design(bool keep_initial) {
    previous_objective = actual_objective;
    bool valid = false;
    actual_objective = compute_Objectives(true, valid);
    if (keep_initial) initial_objective = actual_objective;
    bool any_active = false;
    if (valid) feasible = compute_Constraints(true, valid, any_active);
    if (!valid) {
        stop_Optimization("The analysis of the design that optimization step " + std::to_string(act_iter) +
                          " starts from failed.");
        return false;
    }
    note_Accepted_Design();
    return true;
}

// ------------------------------------------------------------ evaluation

void OptProblemNandBasis::evaluate_Design(bool new_iteration, bool& valid, bool& any_active, double& objective) {
    rInfo("Evaluating actual design!");
    objective = compute_Objectives(new_iteration, valid);
    if (valid) {
        feasible = compute_Constraints(new_iteration, valid, any_active);
        if (valid) {
            // Two values are kept: the plain sum of the objectives in evaluated_objective, and in
            // the output argument the value the line search compares, which a derived class may
            // extend by constraint terms. An infeasible but valid design also gets here, so the
            // caller has to look at feasible separately.
            evaluated_objective = objective;
            objective = search_Value(objective);
            return;
        }
    }
    // Reached only when an analysis was not valid: the pending update is taken back, so the
    // geometry returns to where it was before the trial. The caller learns of it through valid
    // being false, and the objective it receives then is no usable value.
    undo_Design_Update(true);
}

double OptProblemNandBasis::compute_Objectives(bool new_iteration, bool& valid) {
    // Layout of a history row: the step in slot 0, then the objectives, then the constraints. With
    // 2 objectives and 3 constraints the objectives take slots 1 and 2 and the constraints slots 3
    // to 5.
    history_values(0) = act_iter;
    double sum = 0.0;
    for (size_t i = 0; i < objectives.size(); ++i) {
        const double value = objectives[i]->comp_Value(act_iter, outputs, new_iteration, valid);
        objective_values[i] = value;
        if (!valid) {
            rInfo("OptProblemNandBasis::compute_Objectives: Analysis not valid!");
            // The sum covers only the objectives before the invalid one, so it must not be used
            // unless valid is true.
            return sum;
        }
        history_values(i + 1) = value;
        sum += value;
    }
    rDebug("Iteration %i: Objective equals %e", act_iter, sum);
    return sum;
}

bool OptProblemNandBasis::compute_Constraints(bool new_iteration, bool& valid, bool& any_active) {
    // Two results have to be told apart: valid says whether the analyses worked, the return value
    // whether the design is feasible. valid starts as false and is set by each evaluation in turn.
    // any_active is only raised in the loop, never lowered, so with constraints present the caller
    // has to start it at false.
    valid = false;
    if (constraints.empty()) {
        valid = true;
        any_active = false;
        return true;
    }
    // The list is rebuilt with every evaluation, trial designs included. The gradients and scales
    // of the constraints are stored by position in this list, so they fit only the list they were
    // computed for.
    active_constraints.clear();
    int active = 0;
    int infeasible = 0;
    for (size_t i = 0; i < constraints.size(); ++i) {
        OptRespFuncBasis* constraint = constraints[i];
        const double value = constraint->comp_Value(act_iter, outputs, new_iteration, valid);
        constraint_values[i] = value;
        if (!valid) {
            rInfo("OptProblemNandBasis::compute_Constraints: Analysis not valid!");
            return false;
        }
        // If infeasible designs are allowed, violations are counted and the loop goes on, so that
        // the active list and the history row become complete. Otherwise the first violation ends
        // the loop with valid still true; the active list then holds only constraints before it,
        // and the history slots from this one on keep their former values.
        if (infeasible_designs_allowed) {
            if (!constraint->is_Design_Feasible()) ++infeasible;
        } else if (!constraint->is_Design_Feasible()) {
            rDebug("OptProblemNandBasis::compute_Constraints: Design infeasible!");
            rDebug("Value equals %e !", value);
            return false;
        }
        if (takes_Part(constraint)) {
            active_constraints.push_back(constraint);
            rDebug("Iteration %i: Constraint: %i equals %e ,active!", act_iter, constraint->get_ID(), value);
            ++active;
            any_active = true;
        }
        history_values(1 + objectives.size() + i) = value;
    }
    rDebug("Number of constraints: %i", static_cast<int>(constraints.size()));
    rDebug("Number of active constraints: %i", active);
    rDebug("Number of infeasible constraints: %i", infeasible);
    return infeasible == 0;
}

// Decides which constraints enter the active list and so get a gradient. A derived class can widen
// the choice, as the augmented Lagrangian method does for inequality constraints inside their
// limit.
bool OptProblemNandBasis::takes_Part(OptRespFuncBasis* constraint) { return constraint->is_Constraint_Active(); }

void OptProblemNandBasis::write_Response_History(int iteration_offset) {
    // The row is written as the last evaluation left it, including the step number stored there;
    // the offset changes only the step under which the responses print their data. With act_iter
    // at 6 and an offset of 1 they print as step 5. Flushing after each row keeps the history
    // usable if the run ends early.
    history_buffer.append_Vector_Row(history_file_name, history_header, history_values);
    history_buffer.flush();
    for (OptRespFuncBasis* objective : objectives)
        objective->print_Analysis_Data(act_iter - iteration_offset, outputs);
    for (OptRespFuncBasis* constraint : constraints)
        constraint->print_Analysis_Data(act_iter - iteration_offset, outputs);
}

// ----------------------------------------------------------- sensitivity

void OptProblemNandBasis::comp_Response_Gradient(OptRespFuncBasis* response, std::vector<double>& gradient) {
    const size_t n = design_variables.size();
    GlobalVectorC global(static_cast<int>(n));
    // Entries the response does not contribute to have to read as 0, so the vector is cleared
    // before it is handed over.
    global.set_All_Values(0.0);
    response->comp_Gradients(global);
    gradient.assign(n, 0.0);
    for (size_t i = 0; i < n; ++i) gradient[i] = global.get_Value_At(static_cast<int>(i));
}

void OptProblemNandBasis::perform_Sensitivity_Analysis() {
    const size_t n = design_variables.size();
    // The order is fixed: the state derivative data come before the gradient that may need them,
    // and the weighting before the normalisation, since it changes which entry is the largest. The
    // returned scale takes the normalised gradient back to its weighted size, which matters as
    // soon as gradients of different responses are combined.
    auto one_Response = [&](OptRespFuncBasis* response, std::vector<double>& gradient, const char* label) {
        response->comp_Data4State_Derivative();
        gradient.assign(n, 0.0);
        comp_Response_Gradient(response, gradient);
        perform_Discretization_Weighting(gradient);
        const double scale = normalize_Gradient(gradient);
        print_Gradient_Vec(8, gradient, outputs, "Opt Step", label + id_Text(response->get_ID()));
        return scale;
    };
    for (size_t i = 0; i < objectives.size(); ++i)
        objective_gradient_scales[i] = one_Response(objectives[i], objective_gradients[i], "Pure Gradient Objective ");
    // The storage only grows, so it can be longer than the active list of this step. Loops over
    // constraint gradients have to run over active_constraints, not over the size of this vector.
    if (constraint_gradients.size() < active_constraints.size()) constraint_gradients.resize(active_constraints.size());
    for (size_t j = 0; j < active_constraints.size(); ++j) constraint_gradients[j].assign(n, 0.0);
    constraint_gradient_scales.assign(active_constraints.size(), 1.0);
    for (size_t j = 0; j < active_constraints.size(); ++j)
        constraint_gradient_scales[j] =
            one_Response(active_constraints[j], constraint_gradients[j], "Pure Gradient Constraint ");
}

void OptProblemNandBasis::perform_Discretization_Weighting(std::vector<double>& gradient) {
    for (size_t i = 0; i < design_variables.size() && i < gradient.size(); ++i) {
        const double factor = design_variables[i]->comp_Discretization_Sensi_Weight_Fac();
        if (factor == 0.0)
            OLVEX_FAIL_LINES("Error in OptProblemNandBasis::perform_Discretization_Weighting:",
                             "OptProblemNandBasis::perform_Discretization_Weighting",
                             olvex_log::format("Division by zero for design variable at node %d",
                                               design_variables[i]->get_Node_ID()));
        // Divides the discretization's share out of each entry: a gradient of 0.6 with a factor of
        // 0.2 becomes 3. A factor of 0 has no meaningful quotient and ends the run above, naming
        // the node.
        gradient[i] /= factor;
    }
}

// Scales by the largest absolute entry among the variables that no active bound holds, and returns
// that divisor. With free entries 2 and -4 and a held entry 10 the divisor is 4, and the result is
// 0.5, -1 and 2.5: held entries are divided too and may exceed 1, but they cannot shrink the free
// ones. If each variable is held, the largest of all entries is used.
double OptProblemNandBasis::normalize_Gradient(std::vector<double>& gradient) {
    double m = 0.0;
    bool any_free = false;
    for (size_t i = 0; i < design_variables.size() && i < gradient.size(); ++i) {
        if (design_variables[i]->is_Bound_Active()) continue;
        any_free = true;
        m = std::max(m, std::fabs(gradient[i]));
    }
    if (!any_free)
        for (double g : gradient) m = std::max(m, std::fabs(g));
    if (m == 0.0) {
        // Dividing would give NaN coordinates: a zero gradient (no gradient
        // computed, or a converged design) is left as it is.
        rWarning("OptProblemNandBasis::normalize_Gradient: all entries are zero, the vector is left unscaled!");
        // A factor of 1 keeps the relation "gradient times scale" true for the vector that was
        // left unscaled.
        return 1.0;
    }
    for (double& g : gradient) g /= m;
    return m;
}

void OptProblemNandBasis::push_Gradients2DesVar(const std::vector<double>& gradient, int response_index) {
    if (gradient.size() != design_variables.size())
        OLVEX_FAIL_LINES("Error in OptProblemNandBasis::push_Gradients2DesVar:",
                         "OptProblemNandBasis::push_Gradients2DesVar, sizes do not match! Exit!",
                         olvex_log::format("Gradient size = %d,     Num_DesVar = %d", static_cast<int>(gradient.size()),
                                           static_cast<int>(design_variables.size())));
    for (size_t i = 0; i < design_variables.size(); ++i) {
        std::vector<double>& values = design_variables[i]->get_Gradient_Values();
        // Index 0 starts a new list, and later calls append whatever index they pass. The
        // responses must therefore be pushed in ascending order from 0 for entry k to belong to
        // response k.
        if (response_index == 0) values.clear();
        values.push_back(gradient[i]);
    }
}

void OptProblemNandBasis::set_Gradients2DesVar(const std::vector<double>& gradient, int type) {
    if (gradient.size() != design_variables.size())
        OLVEX_FAIL_LINES("Error in OptProblemNandBasis::set_Gradients2DesVar:",
                         "OptProblemNandBasis::set_Gradients2DesVar, sizes do not match! Exit!");
    // Type 0 stores the pure gradient, type 1 the smoothed one; another value ends the run before
    // any variable has been changed.
    if (type != 0 && type != 1)
        OLVEX_FAIL_LINES("Error in OptProblemNandBasis::set_Gradients2DesVar:",
                         "OptProblemNandBasis::set_Gradients2DesVar, Gradient type not known! Exit!");
    for (size_t i = 0; i < design_variables.size(); ++i) {
        if (type == 0)
            design_variables[i]->set_Pure_Gradient(gradient[i]);
        else
            design_variables[i]->set_Smooth_Gradient(gradient[i]);
    }
}

void OptProblemNandBasis::print_All_Gradients(int data_type, std::vector<OutputBasis*> writers,
                                              const std::string& label1, const std::string& label2) {
    for (const std::vector<double>& gradient : objective_gradients)
        print_Gradient_Vec(data_type, gradient, writers, label1, label2);
}

// ------------------------------------------------------------ line search

void OptProblemNandBasis::perform_Line_Search(std::vector<double>& direction, bool& success) {
    rDebug("OptProblemNandBasis:: Performing line search ...");
    double objective = 0.0;
    // The start value goes through search_Value, just like the value evaluate_Design returns for a
    // trial. Comparing a plain objective with one that includes constraint terms would accept or
    // reject designs wrongly.
    const double start = search_Value(previous_objective);
    line_search->perform_Line_Search(direction, success, this, objective, start);
    if (success) {
        rDebug("Step length computed by Line Search equals %f!", line_search->get_Current_Step_Length());
        // The search returns the value it compared, so accepted_Objective is asked for the
        // objective to store; the convergence test later uses the stored value.
        actual_objective = accepted_Objective(objective);
        note_Accepted_Design();
    } else {
        rWarning("Line search not successful!");
        const std::string reason = "The line search of optimization step " + std::to_string(act_iter) +
                                   " found no acceptable design (see its summary in out.log)";
        // The bounds are named as the cause only if they hold every variable the direction moves.
        // If just one of them is free, the text is empty and the plain reason is reported.
        const std::string held = bounds_Holding(direction);
        stop_Optimization(held.empty() ? reason + "."
                                       : reason +
                                             ": every trial stayed on the bounds that hold the variables the "
                                             "search direction moves (" +
                                             held + "), so " +
                                             (act_iter > 1 ? "the design of step " + std::to_string(act_iter - 1)
                                                           : std::string("the start design")) +
                                             " stands on its bounds.");
    }
    rDebug("OptProblemNandBasis: Line search finished!");
}

// Collects a description of the bounds for each variable with a nonzero direction entry, for
// example "OPT-BOUND 3, OPT-BOUND 5 of the variable of node 12", joined by semicolons. The first
// moving variable that is free or has no bounds makes the result empty. It is empty as well when
// the direction is zero throughout.
std::string OptProblemNandBasis::bounds_Holding(const std::vector<double>& direction) {
    std::string held;
    for (size_t i = 0; i < design_variables.size() && i < direction.size(); ++i) {
        if (direction[i] == 0.0) continue;
        OptDesVarBasis* variable = design_variables[i];
        if (!variable->is_Bound_Active() || variable->get_Bounds().empty()) return "";
        std::string bounds;
        for (const OptVarBoundBasis* bound : variable->get_Bounds())
            bounds += (bounds.empty() ? "OPT-BOUND " : ", OPT-BOUND ") + std::to_string(bound->get_ID());
        std::string what;
        // Variables are named by what the user can find in the model: control points if they move
        // any, otherwise their node, and as a last resort their position counted from 1.
        if (const auto* moving = dynamic_cast<const OptDesVarCtrPtBasis*>(variable)) {
            for (const CtrlPt* point : moving->get_Control_Points())
                what += (what.empty() ? "" : ", ") + std::to_string(point->get_ID());
            what = (moving->get_Control_Points().size() == 1 ? "control point " : "control points ") + what;
        } else if (variable->get_Node_ID() > 0) {
            what = "node " + std::to_string(variable->get_Node_ID());
        } else {
            what = "design variable " + std::to_string(i + 1);
        }
        held += (held.empty() ? "" : "; ") + bounds + " of the variable of " + what;
    }
    return held;
}

// The Fletcher-Reeves factor: the squared length of the present direction over that of the step
// before. search_direction must still be the bare descent direction, without the share of the
// previous one. For (3, 4) after a stored 50, beta is 25 / 50 = 0.5.
void OptProblemNandBasis::compute_Beta() {
    double s = 0.0;
    for (double d : search_direction) s += d * d;
    if (act_iter > 1) {
        // A previous norm of 0 (a zero gradient in the step before) would
        // divide by zero: the direction then starts afresh.
        beta = previous_gradient_norm > 0.0 ? s / previous_gradient_norm : 0.0;
    } else if (act_iter == 1) {
        beta = 0.0;
    } else {
        OLVEX_FAIL_LINES("Error in OptProblemNandBasis::compute_Beta:",
                         "OptProblemNandBasis::compute_Beta: Iteration counter out of expected range!", "Exit!");
    }
    // Holds the sum of squares, without a root. It is overwritten here, so the method may run only
    // once per step: a second call would divide the value by itself and give a beta of 1.
    previous_gradient_norm = s;
}

// ---------------------------------------------------------- design update

void OptProblemNandBasis::add_Design_Update(const std::vector<double>& vector, double factor) {
    if (vector.size() != design_variables.size())
        OLVEX_FAIL_LINES("Error in OptProblemNandBasis::add_Design_Update:",
                         "OptProblemNandBasis::add_Design_Update, sizes do not match! Exit!");
    // Adds to the pending update of each variable; the geometry follows only with update_Geometry.
    for (size_t i = 0; i < design_variables.size(); ++i) design_variables[i]->add_Design_Update(vector[i] * factor);
}

void OptProblemNandBasis::apply_Design_Update(const std::vector<double>& vector, double step, bool check_bounds,
                                              bool regularize) {
    if (vector.size() != design_variables.size())
        OLVEX_FAIL_LINES("Error in OptProblemNandBasis::apply_Design_Update:",
                         "OptProblemNandBasis::apply_Design_Update, sizes do not match! Exit!");
    for (size_t i = 0; i < design_variables.size(); ++i) design_variables[i]->add_Design_Update(vector[i] * step);
    // The bounds correct the pending update first, so that the mesh regularization works with the
    // movement that will really take place, and only then does the geometry move. The update has
    // to stay stored afterwards, because undo_Design_Update negates it; a reset in between would
    // leave it nothing to take back.
    if (check_bounds) check_Variable_Bounds();
    if (regularize) perform_Mesh_Regularization();
    update_Geometry();
}

// Moves the coordinates by a fraction of the stored node updates and leaves the stored vectors as
// they are. A node at x = 1 with an update of 0.2 goes to 1.1 for a step of 0.5. Nodes without an
// update of three components stay in place. The coordinates are set directly here, so the analyses
// are told about the change explicitly.
void OptProblemNandBasis::apply_Scaled_Design_Update(double step) {
    for (Node* node : domain->get_Nodes()) {
        Vector u;
        if (!node->get_Node_Vector(GEOM_UPD, u) || u.size() < 3) continue;
        node->set_Coords(node->get_X() + step * u(0), node->get_Y() + step * u(1), node->get_Z() + step * u(2));
    }
    for (OptDesVarBasis* variable : design_variables) variable->apply_Scaled_Design_Update(step);
    tell_Analyses_Design_Changed();
}

// Clears the nodes of the whole domain, not just those with a design variable, because a mesh
// regularization may have given other nodes an update too.
void OptProblemNandBasis::reset_Design_Update() {
    const Vector zero = make_Vector(0.0, 0.0, 0.0);
    for (Node* node : domain->get_Nodes()) node->set_Node_Vector(GEOM_UPD, zero);
    for (OptDesVarBasis* variable : design_variables) variable->set_Design_Update(0.0);
}

void OptProblemNandBasis::undo_Design_Update(bool regularize) {
    // Node variables keep their update in their node's geometry-update
    // vector, which all variables on one node share: negating it once per
    // variable would undo nothing on a node with an even number of them.
    // Each node of the domain takes its pending update back once (a mesh
    // regularization's share included); the variables that hold their update
    // themselves invert it.
    for (Node* node : domain->get_Nodes()) {
        Vector u;
        if (node->get_Node_Vector(GEOM_UPD, u)) node->set_Node_Vector(GEOM_UPD, -u);
    }
    for (OptDesVarBasis* variable : design_variables)
        if (!dynamic_cast<OptDesVarNodeBasis*>(variable)) variable->invert_Design_Update();
    if (regularize) perform_Mesh_Regularization();
    update_Geometry();
    // The negated update has done its work and must go; otherwise the next trial would add its own
    // update on top of it.
    reset_Design_Update();
}

double OptProblemNandBasis::determine_Lagrange_Parameter(OptRespFuncBasis* response,
                                                         const std::vector<double>& direction, double multiplier,
                                                         double reference) {
    add_Design_Update(direction, 1.0);
    update_Geometry();
    bool valid = false;
    const double value = response->comp_Value(act_iter, outputs, false, valid);
    if (!valid)
        OLVEX_FAIL_LINES("Error in OptProblemNandBasis::determine_Lagrange_Parameter:",
                         "OptProblemNandBasis::determine_Lagrange_Parameter: Analysis not valid!", "Exit!");
    add_Design_Update(direction, -1.0);
    // The sign depends only on whether the multiplier lies above the reference, the size also on
    // how far the trial moved the response. Multiplier 3, reference 1 and a trial value of 5 give
    // -(3 - 1) / |1 - 5| = -0.5.
    const double updated = -(multiplier - reference) / std::fabs(reference - value);
    add_Design_Update(direction, updated);
    update_Geometry();
    return updated;
}

// ------------------------------------------------- convergence and restart

bool OptProblemNandBasis::check_Convergence() {
    std::string message;
    // The test gets constraints_Settled() instead of the plain feasible flag, so a derived class
    // can hold back convergence while its multipliers still have to change.
    const bool result =
        convergence->test4Convergence(act_iter, actual_objective, previous_objective, constraints_Settled(), message);
    if (result) {
        rInfo("Optimization problem converged!");
        rInfo("Matching convergence criterion: %s", message.c_str());
        // Kept for the closing message, which recognises a converged run by this text. The method
        // does not set converged itself; the calling step has to store the result.
        met_criterion = convergence->get_Met_Criterion();
    }
    return result;
}

void OptProblemNandBasis::write_Restart_Data() {
    const int f = restart_frequency;
    const int n = act_iter;
    const int N = convergence->get_Max_Steps();
    bool write = false;
    if (n < N) {
        // With a frequency of 4 and 10 steps, data are written at steps 4, 8 and 10. The test f >=
        // 1 comes first and keeps the remainder from dividing by 0. A frequency of -1 writes at
        // convergence or at the last step, and 0 writes nothing. A step that converges early is
        // written under a positive frequency only if it is a multiple of it.
        write = (f >= 1 && n % f == 0) || (f == -1 && converged);
    } else if (n == N) {
        write = f >= 1 || f == -1;
    } else {
        // Past the last step there is nothing left to write, so the call has to come before
        // act_iter moves beyond the maximum.
        OLVEX_FAIL_LINES("Error in OptProblemNandBasis::write_Restart_Data:",
                         "OptProblemBasis::write_Restart_Data; I should not be here! Exit!");
    }
    if (write) write_My_Restart_Data();
}

void OptProblemNandBasis::write_My_Restart_Data() {
    rDebug("writing restart data!");
    if (!restart_file)
        OLVEX_FAIL_LINES("Error in OptProblemNandBasis::write_My_Restart_Data:",
                         "OptProblemNandBasis::write_My_Restart_Data: no restart file attached! Exit!");
    restart_file->open_New(act_iter, "opt");
    std::string blocks;
    for (OutputBasis* writer : outputs) writer->print_Output_Block(blocks);
    restart_file->append(blocks);
    std::string block;
    // Filled by the derived class with the state its algorithm needs to continue. Appending it
    // between the output blocks and the domain data fixes the order of the restart file.
    setup_Block_Data4Restart(block);
    restart_file->append(block);
    domain->write_Restart_Data(*restart_file);
    // Control points that the variables moved: the restart file's mesh is
    // made from them, so a design model continues from these points.
    restart_file->append(OptDesVarCtrPtBasis::control_Points_Block(design_variables));
    restart_file->close();
}

}  // namespace Opt
