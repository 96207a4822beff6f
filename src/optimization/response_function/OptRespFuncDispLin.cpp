/*
 * Evaluates one nodal displacement by solving a linear static analysis, and differentiates it
 * either by global finite differences or by a semi-analytic adjoint. Both the value and the
 * differences go through analyse(), which leaves the solved state and the sign factor behind for
 * the gradient code. The adjoint route has a fixed order: an evaluation first, then
 * comp_Data4State_Derivative() to store the adjoint solution, then the gradient that reads it. The
 * remaining gradient variants end in a failure message.
 */
#include "optimization/response_function/OptRespFuncDispLin.h"

#include "Timing.h"
#include "control/analysis/sta_geo_lin/AnalysisStaGeoLin.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/response_function/ElementPseudoLoad.h"
#include "output/LogSinks.h"

#include <boost/numeric/ublas/vector_expression.hpp>

namespace Opt {

OptRespFuncDispLin::OptRespFuncDispLin(int id, double weight, double eta, double limit_value, bool rel_limit,
                                       bool abs_limit, bool inequality, bool equality, double rel_tolerance,
                                       double lambda_abs_max, AnalysisStaGeoLin* analysis, int grad, int sa,
                                       int fda, double eps_fd, bool goal_max, int node_id, int dof_type,
                                       std::vector<OptDesVarBasis*> desvar)
    : OptRespFuncDispBasis(id, weight, eta, limit_value, rel_limit, abs_limit, inequality, equality,
                           rel_tolerance, lambda_abs_max, grad, sa, fda, eps_fd, std::move(desvar), goal_max,
                           node_id, dof_type, analysis),
      typed_analysis(analysis) {
    init_Limit(limit_value, {"OptRespFuncDispLin::OptRespFuncDispLin: ", "Analysis not successful! Exit!"});
}

// Solving comes first because traced_Value() reads the displacement from the DOF and sets the sign
// factor from it. The result carries no WEIGHT, so the finite differences can use it directly.
double OptRespFuncDispLin::analyse() {
    typed_analysis->solve();
    return traced_Value();
}

double OptRespFuncDispLin::comp_Value(int, std::vector<OutputBasis*>, bool, bool& valid) {
    rDebug("OptRespFuncDispLin::comp_Value, Computing displacement!");
    const double signed_value = analyse();
    valid = true;
    // WEIGHT enters here and not in analyse(). With WEIGHT 2, no GOAL MAX and d = -0.03, analyse()
    // gives 0.03 and the stored value is 0.06, while the gradients refer to 0.03.
    return store_Value(signed_value);
}

void OptRespFuncDispLin::comp_Data4State_Derivative() {
    if (grad == DIRECT)
        OLVEX_FAIL_LINES("Error in OptRespFuncDispLin::comp_Data4State_Derivative:",
                         "OptRespFuncDispLin::comp_Data4State_Derivative: state derivative",
                         "of direct sensitivity analysis not implemented yet! Exit!");
    // Finite differences need no adjoint solution, so for such a mode the extra solve is skipped.
    if (grad != ADJOINT) return;
    const double start = get_clock_seconds();
    // The two new vectors serve as right-hand side and solution, and solve_Adjoint() frees them.
    // The matrix used is that of the last solve, so the design must not change between the
    // evaluation and this call.
    solve_Adjoint(typed_analysis->give_New_Global_Vectors(2),
                  [this](std::vector<GlobalVectorBasis*> rhs, std::vector<GlobalVectorBasis*> solutions) {
                      typed_analysis->solve4Given_RHS(rhs, solutions);
                  });
    rDebug("OptRespFuncDispLin::comp_Data4State_Derivative: adjoint solve in %f seconds.",
           get_elapsed_seconds(start));
}

void OptRespFuncDispLin::comp_Gradients_Global_FD(GlobalVectorBasis& gradient) {
    // A linear analysis reuses its factorization while the stiffness counts as unchanged. The
    // status call therefore has to mark the matrix content as changed, or a perturbed design would
    // be solved with the old stiffness. The same holds for the restored design, where the mark
    // must come before analyse().
    global_Finite_Differences(
        gradient, "OptRespFuncEigenvalue::comp_Gradients_Global_FD:",
        [this](bool& valid) {
            valid = true;
            return analyse();
        },
        [this](OptDesVarBasis* v) { return perturbation_Size(v); },
        [this]() { typed_analysis->set_Status_2_Sys_Mat_Content_Changed(); },
        [this]() {
            // The displacements in the DOFs (and the sign factor) must be
            // those of the restored design.
            typed_analysis->set_Status_2_Sys_Mat_Content_Changed();
            analyse();
        });
}

void OptRespFuncDispLin::comp_Gradients_Adjoint_Semi_Analytic(GlobalVectorBasis& gradient, bool exact) {
    require_Foreward("OptRespFuncDispLin::comp_Gradients_Adjoint_Semi_Analytic",
                     "Requested approximation of derivatives not implemented yet! Exit!");
    if (exact) require_Rigid_Body_Rotations();
    const double start = get_clock_seconds();
    // Needs the adjoint solution under result key 2. The load scale is 1.0 because a linear state
    // carries the full node loads.
    adjoint_Gradient(gradient, [exact](OptDesVarBasis* variable, ElementBasis* element, double h) {
        return linear_Pseudo_Load(variable, element, h, exact);
    }, 1.0);
    rDebug("OptRespFuncDispLin::comp_Gradients_Adjoint_Semi_Analytic: pseudo loads of %i variables in %f seconds.",
           static_cast<int>(desvar.size()), get_elapsed_seconds(start));
}

void OptRespFuncDispLin::comp_Gradients_Adjoint_Analytic(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("OptRespFuncDispLin::comp_Gradients_Adjoint_Analytic, not impl. yet!", "Exit!");
}

void OptRespFuncDispLin::comp_Gradients_Direct_Analytic(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("OptRespFuncDispLin::comp_Gradients_Direct_Analytic, not impl. yet!", "Exit!");
}

void OptRespFuncDispLin::comp_Gradients_Direct_Semi_Analytic(GlobalVectorBasis&, bool) {
    OLVEX_FAIL_LINES("OptRespFuncDispLin::comp_Gradients_Direct_Semi_Analytic, not impl.!", "Exit!");
}

}  // namespace Opt
