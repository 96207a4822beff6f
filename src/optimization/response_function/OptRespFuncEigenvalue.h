#ifndef OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCEIGENVALUE_H
#define OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCEIGENVALUE_H

#include "optimization/response_function/OptRespFuncBasis.h"

class AnalysisEigenvalue;

class Domain;

namespace Opt {

// One eigenvalue of an eigenfrequency analysis with its sign reversed
// (-WEIGHT * lambda_nr): minimizing it raises the eigenvalue. The gradient is
// that of -lambda_nr.
class OptRespFuncEigenvalue : public OptRespFuncBasis {
public:
    OptRespFuncEigenvalue(int id, double weight, double eta, int eigenvalue_number, AnalysisEigenvalue* analysis,
                          double limit_value, bool rel_limit, bool abs_limit, bool inequality, bool equality,
                          double rel_tolerance, double lambda_abs_max, int grad, int sa, int fda, double eps_fd,
                          std::vector<OptDesVarBasis*> desvar);

    double comp_Value(int step, std::vector<OutputBasis*> outputs, bool new_iteration, bool& valid) override;
    void comp_Data4State_Derivative() override {}
    void comp_Gradients_Global_FD(GlobalVectorBasis& gradient) override;
    void comp_Gradients_Adjoint_Analytic(GlobalVectorBasis& gradient) override;
    // d(-lambda)/ds = -phi^T (dK - lambda dM) phi / (phi^T M phi) summed over
    // the influenced elements, with the stored mode phi.
    void comp_Gradients_Adjoint_Semi_Analytic(GlobalVectorBasis& gradient, bool exact) override;
    void comp_Gradients_Direct_Analytic(GlobalVectorBasis& gradient) override;
    void comp_Gradients_Direct_Semi_Analytic(GlobalVectorBasis& gradient, bool exact) override;
    void print_Analysis_Data(int step, std::vector<OutputBasis*> outputs) override;
    AnalysisBasis* get_Response_Analysis() const override;
    Domain* get_Analysis_Domain() const override;

    int get_Eigenvalue_Number() const { return eigenvalue_number; }
    AnalysisEigenvalue* get_Analysis() const { return analysis; }

private:
    // -lambda_nr of the analysis (solving when needed); valid: solved.
    double negative_Eigenvalue(bool& valid);

    AnalysisEigenvalue* analysis;  // not owned
    int eigenvalue_number;         // from 1
};

}  // namespace Opt

#endif
