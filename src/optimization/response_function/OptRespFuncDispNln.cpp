/*
 * Evaluates one nodal displacement on a geometrically nonlinear equilibrium path and supplies its
 * gradient by finite differences or a semi-analytic adjoint. Each evaluation goes through
 * run_Nonlinear_Analysis(), whose step and new_iteration arguments steer the load stepping, and
 * then reads the traced DOF. The adjoint path relies on the state, tangent and load factor left by
 * the last evaluation, so comp_Data4State_Derivative() has to follow that evaluation and precede
 * the gradient. The other gradient variants end in a failure message.
 */
#include "optimization/response_function/OptRespFuncDispNln.h"

#include "control/analysis/sta_geo_nonlin/AnalysisStaGeoNonLin.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/response_function/ElementPseudoLoad.h"
#include "output/LogSinks.h"

#include <boost/numeric/ublas/vector_expression.hpp>

namespace Opt {

OptRespFuncDispNln::OptRespFuncDispNln(int id, double weight, double eta, double limit_value, bool rel_limit,
                                       bool abs_limit, bool inequality, bool equality, double rel_tolerance,
                                       double lambda_abs_max, AnalysisStaGeoNonLin* analysis, int grad, int sa,
                                       int fda, double eps_fd, bool load_constant, bool goal_max, int node_id,
                                       int dof_type, std::vector<OptDesVarBasis*> desvar)
    : OptRespFuncDispBasis(id, weight, eta, limit_value, rel_limit, abs_limit, inequality, equality,
                           rel_tolerance, lambda_abs_max, grad, sa, fda, eps_fd, std::move(desvar), goal_max,
                           node_id, dof_type, analysis),
      typed_analysis(analysis),
      load_constant(load_constant) {
    init_Limit(limit_value,
               {"OptRespFuncStrainEnergyLin::OptRespFuncStrainEnergyLin: ", "Analysis not successful! Exit!"});
}

double OptRespFuncDispNln::comp_Value(int step, std::vector<OutputBasis*>, bool new_iteration, bool& valid) {
    rDebug("OptRespFuncDispNln::comp_Value, Computing displacement!");
    // The validity comes from the nonlinear run itself. The displacement is read and stored
    // whatever the outcome, so a caller must look at valid before using the returned value.
    valid = run_Nonlinear_Analysis(typed_analysis, step, new_iteration, load_constant);
    return store_Value(traced_Value());
}

void OptRespFuncDispNln::comp_Data4State_Derivative() {
    if (grad == DIRECT)
        OLVEX_FAIL_LINES("Error in OptRespFuncDispNln::comp_Data4State_Derivative:",
                         "OptRespFuncDispNln::comp_Data4State_Derivative: state derivative",
                         "of direct sensitivity analysis not implemented yet! Exit!");
    if (grad != ADJOINT) return;
    // The right-hand side is solved with the tangent at the reached equilibrium state, since the
    // adjoint needs the linearisation there. Of the two vectors one is the load and one the
    // solution, and solve_Adjoint() frees both.
    solve_Adjoint(typed_analysis->give_New_Global_Vectors(2),
                  [this](std::vector<GlobalVectorBasis*> rhs, std::vector<GlobalVectorBasis*> solutions) {
                      typed_analysis->solve4Given_RHS(rhs, solutions);
                  });
}

void OptRespFuncDispNln::comp_Gradients_Global_FD(GlobalVectorBasis& gradient) {
    // Passing step 0 and new_iteration false makes each run repeat the current load step. Base and
    // perturbed values thus belong to the same load level, and their difference shows the design
    // change alone. The status hook is empty, so nothing is flagged between the runs.
    global_Finite_Differences(
        gradient, "OptRespFuncEigenvalue::comp_Gradients_Global_FD:",
        [this](bool& valid) {
            valid = run_Nonlinear_Analysis(typed_analysis, 0, false, load_constant);
            return traced_Value();
        },
        [this](OptDesVarBasis* v) { return perturbation_Size(v); }, []() {},
        [this]() {
            // The state (and the sign factor) of the restored design at the
            // same load step.
            run_Nonlinear_Analysis(typed_analysis, 0, false, load_constant);
            // Called for its side effect: it stores the sign factor of the restored design, and
            // the returned value is not needed.
            traced_Value();
        });
}

void OptRespFuncDispNln::comp_Gradients_Adjoint_Semi_Analytic(GlobalVectorBasis& gradient, bool) {
    require_Foreward("OptRespFuncDispNln::comp_Gradients_Adjoint_Semi_Analytic",
                     "Requested approximation of derivatives not implemented yet! Exit!");
    // One load factor serves both the element pseudo loads and the change of design-dependent node
    // loads. At a factor of 0.4, a node load change of 10 counts as 4, matching the state that was
    // solved.
    const double lambda = typed_analysis->get_Load_Factor();
    adjoint_Gradient(gradient, [lambda](OptDesVarBasis* variable, ElementBasis* element, double h) {
        return nonlinear_Pseudo_Load(variable, element, h, lambda);
    }, lambda);
}

void OptRespFuncDispNln::comp_Gradients_Adjoint_Analytic(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("OptRespFuncDispNln::comp_Gradients_Adjoint_Analytic, not impl. yet!", "Exit!");
}

void OptRespFuncDispNln::comp_Gradients_Direct_Analytic(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("OptRespFuncDispNln::comp_Gradients_Direct_Analytic, not impl. yet!", "Exit!");
}

void OptRespFuncDispNln::comp_Gradients_Direct_Semi_Analytic(GlobalVectorBasis&, bool) {
    OLVEX_FAIL_LINES("OptRespFuncDispNln::comp_Gradients_Direct_Semi_Analytic, not impl.!", "Exit!");
}

}  // namespace Opt
