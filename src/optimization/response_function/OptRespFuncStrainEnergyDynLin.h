#ifndef OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCSTRAINENERGYDYNLIN_H
#define OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCSTRAINENERGYDYNLIN_H

#include "optimization/response_function/OptRespFuncStrainEnergyBasis.h"

class AnalysisDynamicBasis;

class Domain;

namespace Opt {

// The strain energy 1/2 u K u of the current state of a time integrator,
// times WEIGHT; the analysis is not advanced. The position derivative
// perturbs a variable once for all its elements and makes no rigid-body
// correction; both derivatives use the integrator's current displacement
// vector (the position derivative through the DOF results of key 1, which
// the linear integrators do not fill themselves). There are no finite
// differences.
class OptRespFuncStrainEnergyDynLin : public OptRespFuncStrainEnergyBasis {
public:
    OptRespFuncStrainEnergyDynLin(int id, double weight, double eta, double limit_value, bool rel_limit,
                                  bool abs_limit, bool inequality, bool equality, double rel_tolerance,
                                  double lambda_abs_max, AnalysisDynamicBasis* analysis, int grad, int sa, int fda,
                                  double eps_fd, std::vector<OptDesVarBasis*> desvar);

    double comp_Value(int step, std::vector<OutputBasis*> outputs, bool new_iteration, bool& valid) override;
    void comp_Data4State_Derivative() override {}
    void comp_Gradients_Global_FD(GlobalVectorBasis& gradient) override;
    // Stores the current displacements in the DOFs, then the family dispatch.
    void comp_Gradients_Adjoint_Semi_Analytic(GlobalVectorBasis& gradient, bool exact) override;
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

    AnalysisDynamicBasis* get_Analysis() const { return analysis; }

private:
    AnalysisDynamicBasis* analysis;  // not owned
};

}  // namespace Opt

#endif
