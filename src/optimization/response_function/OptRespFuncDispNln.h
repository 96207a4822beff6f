#ifndef OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCDISPNLN_H
#define OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCDISPNLN_H

#include "optimization/response_function/OptRespFuncDispBasis.h"

class AnalysisStaGeoNonLin;

namespace Opt {

// The displacement response over a geometrically nonlinear static analysis.
// A new design of optimization step 1 runs the whole load-step loop; each
// later new design one load step further (unless LOAD_CONSTANT); trial
// designs of the line search repeat the current load step. The adjoint
// system is solved with the analysis's current tangent, whose factorization
// the last Newton iteration left.
class OptRespFuncDispNln : public OptRespFuncDispBasis {
public:
    OptRespFuncDispNln(int id, double weight, double eta, double limit_value, bool rel_limit, bool abs_limit,
                       bool inequality, bool equality, double rel_tolerance, double lambda_abs_max,
                       AnalysisStaGeoNonLin* analysis, int grad, int sa, int fda, double eps_fd,
                       bool load_constant, bool goal_max, int node_id, int dof_type,
                       std::vector<OptDesVarBasis*> desvar);

    double comp_Value(int step, std::vector<OutputBasis*> outputs, bool new_iteration, bool& valid) override;
    void comp_Data4State_Derivative() override;
    // Forward differences of the signed, unweighted displacement, each
    // perturbed design at the current load step; the restored design is
    // evaluated at that step again at the end.
    void comp_Gradients_Global_FD(GlobalVectorBasis& gradient) override;
    void comp_Gradients_Adjoint_Analytic(GlobalVectorBasis& gradient) override;
    // The exact flag has no effect.
    void comp_Gradients_Adjoint_Semi_Analytic(GlobalVectorBasis& gradient, bool exact) override;
    void comp_Gradients_Direct_Analytic(GlobalVectorBasis& gradient) override;
    void comp_Gradients_Direct_Semi_Analytic(GlobalVectorBasis& gradient, bool exact) override;

    AnalysisStaGeoNonLin* get_Analysis() const { return typed_analysis; }
    bool is_Load_Constant() const { return load_constant; }

private:
    AnalysisStaGeoNonLin* typed_analysis;  // not owned
    bool load_constant;
};

}  // namespace Opt

#endif
