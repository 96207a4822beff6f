#ifndef OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCDISPLIN_H
#define OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCDISPLIN_H

#include "optimization/response_function/OptRespFuncDispBasis.h"

class AnalysisStaGeoLin;

namespace Opt {

// The displacement response over a linear static analysis. Every evaluation
// solves the analysis (an unchanged stiffness reuses its factorization); the
// adjoint system is solved with the analysis's assembled stiffness, so it
// costs triangular solves only.
class OptRespFuncDispLin : public OptRespFuncDispBasis {
public:
    OptRespFuncDispLin(int id, double weight, double eta, double limit_value, bool rel_limit, bool abs_limit,
                       bool inequality, bool equality, double rel_tolerance, double lambda_abs_max,
                       AnalysisStaGeoLin* analysis, int grad, int sa, int fda, double eps_fd, bool goal_max,
                       int node_id, int dof_type, std::vector<OptDesVarBasis*> desvar);

    double comp_Value(int step, std::vector<OutputBasis*> outputs, bool new_iteration, bool& valid) override;
    void comp_Data4State_Derivative() override;
    // Forward differences of the signed, unweighted displacement; the
    // restored design is analysed again at the end.
    void comp_Gradients_Global_FD(GlobalVectorBasis& gradient) override;
    void comp_Gradients_Adjoint_Analytic(GlobalVectorBasis& gradient) override;
    void comp_Gradients_Adjoint_Semi_Analytic(GlobalVectorBasis& gradient, bool exact) override;
    void comp_Gradients_Direct_Analytic(GlobalVectorBasis& gradient) override;
    void comp_Gradients_Direct_Semi_Analytic(GlobalVectorBasis& gradient, bool exact) override;

    AnalysisStaGeoLin* get_Analysis() const { return typed_analysis; }

private:
    // Solves the analysis and reads the signed, unweighted displacement.
    double analyse();

    AnalysisStaGeoLin* typed_analysis;  // not owned
};

}  // namespace Opt

#endif
