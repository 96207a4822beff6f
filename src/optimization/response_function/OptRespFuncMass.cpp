#include "optimization/response_function/OptRespFuncMass.h"

#include "control/Domain.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "output/LogSinks.h"

namespace Opt {

OptRespFuncMass::OptRespFuncMass(int id, double weight, double eta, std::vector<Domain*> domains,
                                 double limit_value, bool rel_limit, bool abs_limit, bool inequality, bool equality,
                                 double rel_tolerance, double lambda_abs_max, int grad, int sa, int fda,
                                 double eps_fd, std::vector<OptDesVarBasis*> desvar)
    : OptRespFuncBasis(id, weight, eta, limit_value, rel_limit, abs_limit, inequality, equality, rel_tolerance,
                       lambda_abs_max, grad, sa, fda, eps_fd, std::move(desvar)),
      domains(std::move(domains)) {
    // The mass evaluation is always valid.
    init_Limit(limit_value, {"OptRespFuncMass::OptRespFuncMass: Analysis not successful!", "Exit!"});
}

double OptRespFuncMass::comp_Value(int, std::vector<OutputBasis*>, bool, bool& valid) {
    rDebug("OptRespFuncMass::comp_Value, Computing system mass!");
    double mass = 0.0;
    for (Domain* domain : domains) {
        domain->refuse_Invalid_Density("OptRespFuncMass::comp_Value");
        for (ElementBasis* element : domain->get_Elements()) mass += element->comp_Mass();
    }
    valid = true;
    unweighted_value = mass;
    value = weight * mass;
    return value;
}

void OptRespFuncMass::comp_Gradients_Adjoint_Semi_Analytic(GlobalVectorBasis& gradient, bool) {
    require_Foreward("OptRespFuncMass::comp_Gradients_Adjoint_Semi_Analytic",
                     "This approximation type of derivatives is not implemented yet! Exit!");
    for (OptDesVarBasis* variable : desvar) {
        const int index = variable->get_Problem_Index();
        gradient.set_Value_At(index, 0.0);
        const std::vector<ElementBasis*> elements = variable->get_Influenced_Elements();
        // No influenced element: the mass does not depend on the variable.
        if (elements.empty()) continue;
        double m0 = 0.0, edges = 0.0;
        for (ElementBasis* e : elements) {
            m0 += e->comp_Mass();
            edges += e->comp_Mean_Edge_Length();
        }
        const double h = eta * edges / static_cast<double>(elements.size());
        variable->disturb_By(h);
        double m1 = 0.0;
        for (ElementBasis* e : elements) m1 += e->comp_Mass();
        gradient.set_Value_At(index, (m1 - m0) / h);
        variable->undisturb();
    }
}

void OptRespFuncMass::comp_Gradients_Global_FD(GlobalVectorBasis&) {
    // One fixed line, with no heading above it.
    OLVEX_FAIL_LINES("OptRespFuncMass::comp_Gradients_Global_FD, not implemented yet! Exit!");
}

void OptRespFuncMass::comp_Gradients_Adjoint_Analytic(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("OptRespFuncMass::comp_Gradients_Adjoint_Analytic, not implemented yet!", "Exit!");
}

void OptRespFuncMass::comp_Gradients_Direct_Analytic(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("OptRespFuncMass::comp_Gradients_Direct_Analytic, not implemented yet!", "Exit!");
}

void OptRespFuncMass::comp_Gradients_Direct_Semi_Analytic(GlobalVectorBasis&, bool) {
    OLVEX_FAIL_LINES("OptRespFuncMass::comp_Gradients_Direct_Semi_Analytic, not implemented!", "Exit!");
}

}  // namespace Opt
