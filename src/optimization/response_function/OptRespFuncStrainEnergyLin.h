#ifndef OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCSTRAINENERGYLIN_H
#define OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCSTRAINENERGYLIN_H

#include "optimization/response_function/OptRespFuncStrainEnergyBasis.h"

class AnalysisStaGeoLin;

class Domain;

namespace Opt {

// The strain energy of a linear static analysis, summed over its load cases:
// WEIGHT * sum_i u_i . f_i / 2. Its semi-analytic position derivative reads
// the displacements stored in the DOFs (the last load case solved), its
// node-load derivative the displacements of load case 1; its finite
// differences re-analyse the perturbed model.
class OptRespFuncStrainEnergyLin : public OptRespFuncStrainEnergyBasis {
public:
    OptRespFuncStrainEnergyLin(int id, double weight, double eta, double limit_value, bool rel_limit,
                               bool abs_limit, bool inequality, bool equality, double rel_tolerance,
                               double lambda_abs_max, AnalysisStaGeoLin* analysis, int grad, int sa, int fda,
                               double eps_fd, std::vector<OptDesVarBasis*> desvar);

    double comp_Value(int step, std::vector<OutputBasis*> outputs, bool new_iteration, bool& valid) override;
    void comp_Data4State_Derivative() override {}
    // Forward differences of the unweighted strain energy; the restored
    // design is analysed again at the end.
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

    AnalysisStaGeoLin* get_Analysis() const { return analysis; }

private:
    AnalysisStaGeoLin* analysis;  // not owned
};

}  // namespace Opt

#endif
