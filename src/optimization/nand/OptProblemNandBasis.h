#ifndef OLVEX_OPTIMIZATION_NAND_OPTPROBLEMNANDBASIS_H
#define OLVEX_OPTIMIZATION_NAND_OPTPROBLEMNANDBASIS_H

#include "optimization/OptProblemBasis.h"
#include "optimization/OptVector.h"

#include <string>
#include <utility>
#include <vector>

namespace Opt {

// The common base of the gradient algorithms: the optimization loop, the
// evaluation of a design, the sensitivity analysis with its weighting,
// normalization and filtering, the line-search call, the design-update
// operations and their undo, the conjugate-gradient factor, the convergence
// call and the restart files. An algorithm supplies perform_1_Opt_Step and
// setup_Block_Data4Restart.
class OptProblemNandBasis : public OptProblemBasis {
public:
    OptProblemNandBasis(int algorithm_type, int id, OptLineSearchBasis* line_search,
                        std::vector<LinkAndFiltFuncBasis*> filter_functions,
                        std::vector<OptRespFuncBasis*> objectives, std::vector<OptRespFuncBasis*> constraints,
                        std::vector<OptDesVarBasis*> space_bounds, std::vector<OutputBasis*> outputs,
                        std::vector<MeshRegularBasis*> regularizations, std::vector<int> nodes_to_print,
                        Domain* domain, int restart_frequency, int perform_restart,
                        OptProblemConvergence* convergence, std::string filtering_concept,
                        std::string bound_filtering_concept);

    void solve_Yourself() override;
    void apply_Scaled_Design_Update(double step) override;
    void print_All_Gradients(int data_type, std::vector<OutputBasis*> outputs, const std::string& label1,
                             const std::string& label2) override;

    void evaluate_Design(bool new_iteration, bool& valid, bool& any_active, double& objective);
    double compute_Objectives(bool new_iteration, bool& valid);
    bool compute_Constraints(bool new_iteration, bool& valid, bool& any_active);
    void perform_Sensitivity_Analysis();
    void perform_Discretization_Weighting(std::vector<double>& gradient);
    // Divides by the largest absolute entry of the variables whose bounds are
    // not active (of all, when every bound is active); a zero vector stays
    // as it is, with a warning. Returns the divisor (1 for a zero vector).
    double normalize_Gradient(std::vector<double>& gradient);
    void push_Gradients2DesVar(const std::vector<double>& gradient, int response_index);
    void set_Gradients2DesVar(const std::vector<double>& gradient, int type);
    // A failed search stops the run; where every variable that the direction
    // moves was held by its bounds in the last trial, the reason names them.
    void perform_Line_Search(std::vector<double>& direction, bool& success);
    // Why the loop stopped before convergence; empty while it may go on.
    const std::string& get_Stop_Reason() const { return stop_reason; }
    // Fletcher-Reeves factor: squared norm of the search direction over the
    // previous one (0 in step 1 and when the previous norm is 0).
    void compute_Beta();
    void add_Design_Update(const std::vector<double>& vector, double factor);
    void apply_Design_Update(const std::vector<double>& vector, double step, bool check_bounds, bool regularize);
    void reset_Design_Update();
    void undo_Design_Update(bool regularize);
    double determine_Lagrange_Parameter(OptRespFuncBasis* response, const std::vector<double>& direction,
                                        double multiplier, double reference);
    bool check_Convergence();
    void write_Response_History(int iteration_offset);
    void write_Restart_Data();
    void write_My_Restart_Data();
    void prepare_Optimization_Output();

    // ------------------------------------------------ sensitivity filtering
    void filter_Gradients();
    void filter_Gradient_Vecs(std::vector<std::vector<double>>& objective_gradients,
                              std::vector<std::vector<double>>& constraint_gradients, int k);
    void detect_DesVars_In_Radius(const std::vector<OptDesVarBasis*>& variables, const Vector3& position,
                                  std::vector<OptDesVarBasis*>& neighbours, std::vector<double>& distances, int k,
                                  int input_tag, OptDesVarBasis* variable);
    void detect_DesVars_In_Radius_top(const std::vector<OptDesVarBasis*>& variables, const Vector3& position,
                                      std::vector<OptDesVarBasis*>& neighbours, std::vector<double>& distances,
                                      int k, int input_tag, OptDesVarBasis* variable);
    void detect_DesVars_In_Radius_glob(const std::vector<OptDesVarBasis*>& variables, const Vector3& position,
                                       std::vector<OptDesVarBasis*>& neighbours, std::vector<double>& distances,
                                       int k, int input_tag, OptDesVarBasis* variable);
    double comp_Filter_Radius(const Vector3& position, const std::vector<OptDesVarBasis*>& neighbours);
    void copy_Des_Var_Positions(const std::vector<OptDesVarBasis*>& variables, std::vector<Vector3>& table);
    void filter_Gradients_Of_Des_Vars_Approx(int index, double kernel_radius, const Vector3& position,
                                             bool direction_valid, const Vector& direction,
                                             const std::vector<OptDesVarBasis*>& neighbours,
                                             const std::vector<double>& distances, int k, int response_index,
                                             std::vector<double>& gradient);
    // Writes, for the variables to print, each neighbour's kernel value times
    // its current direction (data type 11). No step calls it.
    void print_Filter_Functions(const std::vector<std::vector<OptDesVarBasis*>>& neighbour_lists,
                                const std::vector<std::vector<double>>& distance_lists, int k);
    // Adds the pairs of neighbours (by running number) that span a triangle
    // with the centre and enclose no third neighbour. No step calls it.
    void find_Neighbour_Triangles(const std::vector<OptDesVarBasis*>& neighbours, OptDesVarBasis* centre,
                                  std::vector<std::pair<int, int>>& triangles);
    // Each entry becomes the ratio of two sums over the triangles found
    // around each of the variable's neighbours: area times the mean of
    // kernel value times unfiltered entry over the three corners, over area
    // times the mean kernel value. No step calls it.
    void filter_Gradient_Integrated(const std::vector<OptDesVarBasis*>& variables,
                                    const std::vector<std::vector<OptDesVarBasis*>>& neighbour_lists, int k,
                                    std::vector<double>& gradient);

    // ------------------------------------------------ data access
    std::vector<double>& get_Search_Direction() { return search_direction; }
    std::vector<std::vector<double>>& get_Objective_Gradients() { return objective_gradients; }
    std::vector<std::vector<double>>& get_Constraint_Gradients() { return constraint_gradients; }
    const std::vector<double>& get_Objective_Values() const { return objective_values; }
    const std::string& get_Filtering_Concept() const { return filtering_concept; }
    const std::string& get_Bound_Filtering_Concept() const { return bound_filtering_concept; }
    double get_Actual_Objective() const { return actual_objective; }
    double get_Initial_Objective() const { return initial_objective; }
    double get_Beta() const { return beta; }
    bool is_Ok() const { return ok; }
    bool is_Converged() const { return converged; }
    bool is_Feasible() const { return feasible; }
    bool get_Infeasible_Designs_Allowed() const { return infeasible_designs_allowed; }
    // Position table of the last filter pass.
    const std::vector<Vector3>& get_Position_Table() const { return positions; }

protected:
    // The step of the gradient methods (steepest descent, conjugate gradients).
    friend class GradientStep;

    // The banner line of a step: the text, then the step number with three,
    // two or one leading blanks by its size.
    static std::string step_Banner(const std::string& head, int step);
    // The banner of a step in the log: the middle line between two lines of
    // width "#" signs, a blank line before and after.
    static void log_Step_Banner(int width, const std::string& middle);
    // The analysis of the design a step starts from (objectives, then the
    // constraints of a valid design); with keep_initial the objective is also
    // kept as the initial one. False, with the optimization stopped, when the
    // analysis failed.
    bool analyse_Start_Design(bool keep_initial);
    // The gradient of one response, computed into gradient (one entry per
    // design variable).
    void comp_Response_Gradient(OptRespFuncBasis* response, std::vector<double>& gradient);

    // The value the line searches compare at a design just evaluated, given
    // its objective: the objective itself here. The augmented Lagrangian
    // compares its own function.
    virtual double search_Value(double objective) { return objective; }
    // The objective at the point a line search accepted, given the value the
    // search returned for it. A search leaves the design at that point, which
    // it evaluated last, so a problem that searches another value takes the
    // objective of that evaluation.
    virtual double accepted_Objective(double value) { return value; }
    // Whether a constraint of the evaluated design joins the active list:
    // when it is active (which also sets its push-off factor).
    virtual bool takes_Part(OptRespFuncBasis* constraint);
    // Whether the current design may count as converged as far as the
    // constraints go: when it is feasible.
    virtual bool constraints_Settled() { return feasible; }
    // Clears the ok flag and keeps the reason for the end of the run.
    void stop_Optimization(const std::string& reason);
    // After the loop's closing lines on convergence and MAX_STEP: one line
    // naming the criterion met or, where MAX_STEP alone stopped the run, a
    // line and a warning saying so.
    void log_How_It_Ended();
    // Records which constraints the design just accepted violates beyond
    // their tolerance (the initial design, or the point a line search
    // accepted).
    void note_Accepted_Design();
    // After the closing lines of the loop: a run that could not go on, or
    // that ends on a design violating a constraint, is an error (exit code
    // -1) naming the reason and the violated constraints. What the steps
    // wrote (history, results, restart data) stays.
    void end_Run();

    std::vector<double> objective_values;
    std::vector<double> constraint_values;
    std::vector<std::vector<double>> objective_gradients;
    std::vector<std::vector<double>> constraint_gradients;
    std::vector<double> search_direction;
    std::string filtering_concept;
    std::string bound_filtering_concept;
    double initial_objective;
    double previous_objective;
    double actual_objective;
    bool ok;
    bool converged;
    std::vector<double> previous_search_direction;
    double beta;
    double previous_gradient_norm;
    bool infeasible_designs_allowed;
    bool feasible;
    // Set once the design of this run has been analysed: a restarted run
    // (first step above 1) analyses its design before its first
    // sensitivity analysis, which needs the analysis results.
    bool design_evaluated;
    std::vector<Vector3> positions;
    // The divisors by which perform_Sensitivity_Analysis and filter_Gradients
    // normalised each gradient: the objectives' in objective order, the
    // active constraints' (both normalisations) in active order. They give
    // the gradients back their scale where the scales of several responses
    // must agree.
    std::vector<double> objective_gradient_scales;
    std::vector<double> constraint_gradient_scales;
    // The objective of the last valid evaluate_Design, before search_Value.
    double evaluated_objective;
    // Why the loop stopped before convergence; empty while it may go on.
    std::string stop_reason;
    // The bounds and variables, where every variable that `direction` moves
    // (a non-zero entry) had its bound act in the last trial; "" otherwise.
    std::string bounds_Holding(const std::vector<double>& direction);
    // The convergence criterion the run met (as the convergence test words
    // it); empty while none is met, and where only MAX_STEP ended the run.
    std::string met_criterion;
    // One text per constraint that the last accepted design violates.
    std::vector<std::string> accepted_violations;
};

}  // namespace Opt

#endif
