/*
 * Evaluates how far a set of design variables lies from one bound, as the mean of their distances,
 * and differentiates those distances by forward differences. Both paths query the bound directly
 * and request no analysis state here. The value path leaves its result in the inherited fields,
 * while the gradient path recomputes the distances and so does not depend on an earlier value
 * call.
 */
#include "optimization/response_function/OptRespFuncVariableBound.h"

#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/variable_bound/OptVarBoundBasis.h"
#include "output/LogSinks.h"

namespace Opt {

OptRespFuncVariableBound::OptRespFuncVariableBound(int id, double weight, double eta, double limit_value,
                                                   bool rel_limit, bool abs_limit, bool inequality, bool equality,
                                                   double rel_tolerance, double lambda_abs_max, int grad, int sa,
                                                   int fda, OptVarBoundBasis* bound,
                                                   std::vector<OptDesVarBasis*> desvar, double eps_fd)
    : OptRespFuncBasis(id, weight, eta, limit_value, rel_limit, abs_limit, inequality, equality, rel_tolerance,
                       lambda_abs_max, grad, sa, fda, eps_fd, std::move(desvar)),
      bound(bound) {
    // The absolute limit is stored unscaled. With both flags set this branch wins and the error
    // lines are not printed.
    if (abs_limit) {
        limit = limit_value;
    } else if (rel_limit) {
        rError("OptRespFuncVariableBound::OptRespFuncVariableBound: relative limit is not");
        rError("available for variable bound constraint!");
    }
}

double OptRespFuncVariableBound::comp_Value(int, std::vector<OutputBasis*>, bool, bool& valid) {
    double sum = 0.0;
    for (OptDesVarBasis* variable : desvar) sum += bound->distance2Bound(variable);
    // An empty list has no mean distance: it keeps the bound's distance 0.
    value = desvar.empty() ? 0.0 : sum / static_cast<double>(desvar.size());
    // WEIGHT is not applied here, so both fields hold the same number.
    unweighted_value = value;
    valid = true;
    return value;
}

void OptRespFuncVariableBound::distance_Gradient(GlobalVectorBasis& gradient) {
    for (OptDesVarBasis* variable : desvar) {
        const double d0 = bound->distance2Bound(variable);
        // ETA is an absolute step here, not scaled by an edge length, and must not be zero. With
        // ETA 0.01 and distances 0.50 and 0.52 the entry becomes 2. The step is undone before the
        // next variable, so that each quotient starts from the unperturbed design.
        variable->disturb_By(eta);
        const double d1 = bound->distance2Bound(variable);
        variable->undisturb();
        gradient.set_Value_At(variable->get_Problem_Index(), (d1 - d0) / eta);
    }
}

void OptRespFuncVariableBound::write_Bound_Geometry(std::vector<OutputBasis*> outputs, int step) {
    bound->write_Bound_Geometry(outputs, step);
}

}  // namespace Opt
