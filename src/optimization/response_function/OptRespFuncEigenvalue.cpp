/*
 * Provides one eigenvalue with its sign reversed, plus its gradient by global finite differences
 * or by a semi-analytic sum over elements. The value and the finite differences both go through
 * negative_Eigenvalue, so they share the same sign and validity check. The semi-analytic route
 * instead combines the eigenvalue with the mode shapes stored in the elements, which must belong
 * to the current design. The remaining gradient routes stop with a message.
 */
#include "optimization/response_function/OptRespFuncEigenvalue.h"

#include "control/Domain.h"
#include "control/analysis/eigenvalue/AnalysisEigenvalue.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/response_function/EigenSensitivity.h"
#include "output/LogSinks.h"

#include <string>

namespace Opt {

OptRespFuncEigenvalue::OptRespFuncEigenvalue(int id, double weight, double eta, int eigenvalue_number,
                                             AnalysisEigenvalue* analysis, double limit_value, bool rel_limit,
                                             bool abs_limit, bool inequality, bool equality, double rel_tolerance,
                                             double lambda_abs_max, int grad, int sa, int fda, double eps_fd,
                                             std::vector<OptDesVarBasis*> desvar)
    : OptRespFuncBasis(id, weight, eta, limit_value, rel_limit, abs_limit, inequality, equality, rel_tolerance,
                       lambda_abs_max, grad, sa, fda, eps_fd, std::move(desvar)),
      analysis(analysis),
      eigenvalue_number(eigenvalue_number) {
    // Called from the body because analysis and eigenvalue_number are set by then, and a virtual
    // call made from here reaches this class's comp_Value.
    init_Limit(limit_value, {"OptRespFuncEigenvalue::OptRespFuncEigenvalue: Analysis not successful!", "Exit!"});
}

double OptRespFuncEigenvalue::negative_Eigenvalue(bool& valid) {
    const double lambda = analysis->get_single_Eigenvalue(eigenvalue_number);
    // Asked only after the eigenvalue has been fetched, since that fetch may itself run the solve;
    // the other order could report the state before it.
    valid = analysis->is_Solved();
    return -lambda;
}

double OptRespFuncEigenvalue::comp_Value(int, std::vector<OutputBasis*>, bool, bool& valid) {
    rInfo("OptRespFuncEigenvalue::comp_Value called. Evaluating eigenvalue nr. %d", eigenvalue_number);
    unweighted_value = negative_Eigenvalue(valid);
    // With weight 2 and an eigenvalue of 40, unweighted_value is -40 and value is -80.
    value = unweighted_value * weight;
    return value;
}

void OptRespFuncEigenvalue::comp_Gradients_Global_FD(GlobalVectorBasis& gradient) {
    // The callbacks supply the evaluation, the step size per variable, the invalidation of the
    // system matrices and the final restoration. Without the invalidation the analysis could
    // answer with the eigenvalue of an earlier design.
    global_Finite_Differences(
        gradient, "OptRespFuncEigenvalue::comp_Gradients_Global_FD:",
        [this](bool& valid) { return negative_Eigenvalue(valid); },
        [this](OptDesVarBasis* v) { return perturbation_Size(v); },
        [this]() { analysis->set_Status_2_Sys_Mat_Content_Changed(); },
        [this]() {
            // The modes in the DOFs must be those of the restored design.
            analysis->set_Status_2_Sys_Mat_Content_Changed();
            // Called for its side effect of solving again; the returned eigenvalue is not needed.
            analysis->get_single_Eigenvalue(eigenvalue_number);
        });
}

void OptRespFuncEigenvalue::comp_Gradients_Adjoint_Semi_Analytic(GlobalVectorBasis& gradient, bool exact) {
    require_Foreward("OptRespFuncEigenFreqKS::comp_Gradients_Adjoint_Semi_Analytic",
                     "This approximation type of derivatives is not implemented yet! Exit!");
    if (exact) require_Rigid_Body_Rotations();
    // Comes before any mode is read, because this call solves when needed and thereby fills the
    // mode results used below.
    const double lambda = analysis->get_single_Eigenvalue(eigenvalue_number);
    // eigenvalue_number counts from 1 and the masses from 0, so number 1 reads entry 0.
    const double modal_mass = modal_Masses(analysis)[static_cast<size_t>(eigenvalue_number - 1)];
    for (OptDesVarBasis* variable : desvar) {
        const int index = variable->get_Problem_Index();
        gradient.set_Value_At(index, 0.0);
        double entry = 0.0;
        visit_Element_Matrix_Derivatives(
            variable, response_Elements(variable), eta, exact,
            [&](ElementBasis* element, const StiffnessChange& dK, const EigenMatrix& dM, const EigenMatrix&) {
                // The rigid-body correction acts in dK alone: -lambda dM stays
                // whole, as the mass does not vanish on rigid rotations.
                const Vector phi = element->get_Own_Dof_Results(eigenvalue_number + 2);
                // Mode number 1 is read from result 3, hence the offset of 2 above. With phi.dK
                // phi = 6, lambda = 4 and phi.dM phi = 1, the element adds 2.
                entry += boost::numeric::ublas::inner_prod(phi, dK(phi)) - lambda * quadratic_Form(dM, phi);
            });
        // Dividing by the modal mass removes the scaling of the mode: doubling phi multiplies both
        // entry and modal_mass by 4. The minus sign matches the reversed eigenvalue, so an entry
        // of 2 with modal mass 2 gives -1.
        gradient.set_Value_At(index, -entry / modal_mass);
    }
}

void OptRespFuncEigenvalue::comp_Gradients_Adjoint_Analytic(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("OptRespFuncEigenvalue::comp_Gradients_Adjoint_Analytic, not implemented yet!", "Exit!");
}

void OptRespFuncEigenvalue::comp_Gradients_Direct_Analytic(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("OptRespFuncEigenvalue::comp_Gradients_Direct_Analytic, not implemented yet!", "Exit!");
}

void OptRespFuncEigenvalue::comp_Gradients_Direct_Semi_Analytic(GlobalVectorBasis&, bool) {
    OLVEX_FAIL_LINES("OptRespFuncEigenvalue::comp_Gradients_Direct_Semi_Analytic, not implemented!", "Exit!");
}

void OptRespFuncEigenvalue::print_Analysis_Data(int step, std::vector<OutputBasis*> outputs) {
    rDebug("OptRespFuncEigenvalue::print_Analysis_Data: printing Analysis Data!");
    const std::string label = "Eigen modes of optimization step " + std::to_string(step);
    for (OutputBasis* output : outputs) analysis->write_Eigenvector(eigenvalue_number, output, label);
}

AnalysisBasis* OptRespFuncEigenvalue::get_Response_Analysis() const { return analysis; }

Domain* OptRespFuncEigenvalue::get_Analysis_Domain() const { return analysis->get_Domain(); }

}  // namespace Opt
