#ifndef OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCSTRAINENERGYNONLIN_H
#define OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCSTRAINENERGYNONLIN_H

#include "optimization/response_function/OptRespFuncStrainEnergyBasis.h"

class AnalysisStaGeoNonLin;

class Domain;

namespace Opt {

// The strain energy W = WEIGHT * lambda (u . F) / 2 of a geometrically
// nonlinear static analysis, driven through its load steps as the nonlinear
// displacement response drives it. Its position derivative solves
// K_T mu = lambda F / 2 with the current tangent and sums
//   dW/ds = sum_e [u_e . lambda df_e / 2 + mu_e . (lambda df_e - df_int,e)].
// It has no node-load derivative.
class OptRespFuncStrainEnergyNonLin : public OptRespFuncStrainEnergyBasis {
public:
    OptRespFuncStrainEnergyNonLin(int id, double weight, double eta, double limit_value, bool rel_limit,
                                  bool abs_limit, bool inequality, bool equality, double rel_tolerance,
                                  double lambda_abs_max, AnalysisStaGeoNonLin* analysis, bool load_constant,
                                  int grad, int sa, int fda, double eps_fd, std::vector<OptDesVarBasis*> desvar);
    ~OptRespFuncStrainEnergyNonLin() override;

    double comp_Value(int step, std::vector<OutputBasis*> outputs, bool new_iteration, bool& valid) override;
    void comp_Data4State_Derivative() override;
    // Forward differences of the unweighted energy, each perturbed design at
    // the current load step; the restored design is evaluated at that step
    // again at the end.
    void comp_Gradients_Global_FD(GlobalVectorBasis& gradient) override;
    void comp_Gradients_Adjoint_Analytic(GlobalVectorBasis& gradient) override;
    void comp_Gradients_Direct_Analytic(GlobalVectorBasis& gradient) override;
    void comp_Gradients_Direct_Semi_Analytic(GlobalVectorBasis& gradient, bool exact) override;
    void print_Analysis_Data(int step, std::vector<OutputBasis*> outputs) override;
    AnalysisBasis* get_Response_Analysis() const override;
    Domain* get_Analysis_Domain() const override;
    void comp_Gradients_Adjoint_Semi_Analytic_Nodecoor(OptDesVarBasis* variable, double& derivative,
                                                       bool exact) override;
    void comp_Gradients_Adjoint_Semi_Analytic_NodeLoad(OptDesVarBasis* variable, double& derivative,
                                                       bool exact) override;

    AnalysisStaGeoNonLin* get_Analysis() const { return analysis; }
    bool is_Load_Constant() const { return load_constant; }

private:
    // The unweighted energy of the current state.
    double energy();

    AnalysisStaGeoNonLin* analysis;  // not owned
    bool load_constant;
    std::vector<GlobalVectorBasis*> adjoint_vectors;  // owned; mu
    std::vector<GlobalVectorBasis*> adjoint_loads;    // owned; lambda F / 2
};

}  // namespace Opt

#endif
