#ifndef OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCLINBUCKLKS_H
#define OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCLINBUCKLKS_H

#include "optimization/response_function/OptRespFuncBasis.h"

#include <vector>

class AnalysisLinearBuckling;

class Domain;

namespace Opt {

// A Kreisselmeier-Steinhauser aggregate of the inverse buckling load
// factors x_i = 1/mu_i of a linear buckling analysis:
//   value = WEIGHT * ln(sum_i exp(RHO x_i)) / RHO.
// Minimizing it raises the lowest load factors. Every evaluation re-runs the
// whole buckling analysis; a load factor of 0 makes the evaluation invalid.
//
// The adjoint semi-analytic gradient (of the value without WEIGHT) differs
// the element matrices forward; with the pre-buckling displacements held
// fixed, K phi = mu G phi with G = -sum K_sigma gives per mode
//   dx_i = -phi_i^T (dK + mu_i dK_sigma) phi_i / (mu_i^2 phi_i^T G phi_i),
// which does not depend on the scaling of the stored modes.
class OptRespFuncLinBucklKS : public OptRespFuncBasis {
public:
    OptRespFuncLinBucklKS(int id, double weight, double eta, AnalysisLinearBuckling* analysis, double limit_value,
                          bool rel_limit, bool abs_limit, bool inequality, bool equality, double rel_tolerance,
                          double lambda_abs_max, double rho, int grad, int sa, int fda, double eps_fd,
                          std::vector<OptDesVarBasis*> desvar);

    double comp_Value(int step, std::vector<OutputBasis*> outputs, bool new_iteration, bool& valid) override;
    void comp_Data4State_Derivative() override {}
    void comp_Gradients_Global_FD(GlobalVectorBasis& gradient) override;
    void comp_Gradients_Adjoint_Analytic(GlobalVectorBasis& gradient) override;
    void comp_Gradients_Adjoint_Semi_Analytic(GlobalVectorBasis& gradient, bool exact) override;
    void comp_Gradients_Direct_Analytic(GlobalVectorBasis& gradient) override;
    void comp_Gradients_Direct_Semi_Analytic(GlobalVectorBasis& gradient, bool exact) override;
    void print_Analysis_Data(int step, std::vector<OutputBasis*> outputs) override;
    AnalysisBasis* get_Response_Analysis() const override;
    Domain* get_Analysis_Domain() const override;

    // ln(sum_i exp(RHO / mu_i)) / RHO; false for an empty list or a zero
    // load factor.
    static bool aggregate(const std::vector<double>& load_factors, double rho, double& result);

    double get_Rho() const { return rho; }
    AnalysisLinearBuckling* get_Analysis() const { return analysis; }

private:
    AnalysisLinearBuckling* analysis;  // not owned
    double rho;
};

}  // namespace Opt

#endif
