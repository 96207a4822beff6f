#ifndef OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCEIGENFREQKS_H
#define OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCEIGENFREQKS_H

#include "optimization/response_function/OptRespFuncBasis.h"

class AnalysisEigenvalue;

class Domain;

namespace Opt {

// A Kreisselmeier-Steinhauser aggregate of all computed eigenvalues:
//   value = WEIGHT * ln(sum_i exp(80 - RHO w_i lambda_i)) / RHO
// with weights w_i fixed at the first evaluation, so that w_i lambda_i then
// runs from 0.1 (lowest) to 0.5 (highest). Minimizing it raises the lowest
// normalised eigenvalues together. The gradient is that of the value without
// WEIGHT. Every evaluation assembles and solves the eigenproblem again.
class OptRespFuncEigenFreqKS : public OptRespFuncBasis {
public:
    // RHO must be positive; outside [1, 100] a warning is logged.
    OptRespFuncEigenFreqKS(int id, double weight, double eta, AnalysisEigenvalue* analysis, double limit_value,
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

    double get_Rho() const { return rho; }
    const std::vector<double>& get_Weights() const { return weights; }
    AnalysisEigenvalue* get_Analysis() const { return analysis; }

private:
    // Solves the eigenproblem and returns ln(sum t_i) / RHO (0 and invalid
    // when the analysis fails); fixes the weights when none are fixed yet.
    double aggregate(bool& valid);
    void fix_Weights(const std::vector<double>& lambda);
    // t_i = exp(80 - RHO w_i lambda_i).
    std::vector<double> terms(const std::vector<double>& lambda) const;

    AnalysisEigenvalue* analysis;  // not owned
    double rho;
    std::vector<double> weights;
    bool weights_computed;
};

}  // namespace Opt

#endif
