/*
 * Reads the strain energy of whatever state a time integrator holds, and its adjoint semi-analytic
 * gradient for position and node-load variables. No time step is taken here, so the integrator has
 * to stand at the wanted state before a value or gradient is asked for. The gradient entry first
 * copies the integrator's displacements into the DOF results and then passes to the base class,
 * which calls back one of the two derivative methods for each variable it handles. Both return
 * unweighted derivatives.
 */
#include "optimization/response_function/OptRespFuncStrainEnergyDynLin.h"

#include "control/Domain.h"
#include "control/analysis/dynamic/AnalysisDynamicBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "output/LogSinks.h"

namespace Opt {

// init_Limit is called in the body because only then is the analysis pointer set and do virtual
// calls reach this class; from the base constructor neither would hold.
OptRespFuncStrainEnergyDynLin::OptRespFuncStrainEnergyDynLin(int id, double weight, double eta, double limit_value,
                                                             bool rel_limit, bool abs_limit, bool inequality,
                                                             bool equality, double rel_tolerance,
                                                             double lambda_abs_max, AnalysisDynamicBasis* analysis,
                                                             int grad, int sa, int fda, double eps_fd,
                                                             std::vector<OptDesVarBasis*> desvar)
    : OptRespFuncStrainEnergyBasis(id, weight, eta, limit_value, rel_limit, abs_limit, inequality, equality,
                                   rel_tolerance, lambda_abs_max, grad, sa, fda, eps_fd, std::move(desvar)),
      analysis(analysis) {
    // The evaluation of the current state is always valid.
    init_Limit(limit_value,
               {"OptRespFuncStrainEnergyDynLin::OptRespFuncStrainEnergyDynLin: Analysis not successful!", "Exit!"});
}

// Keeps the energy twice, because the derivatives refer to the unweighted one: an energy of 12
// with weight 0.5 leaves unweighted_value 12 and returns 6.
double OptRespFuncStrainEnergyDynLin::comp_Value(int, std::vector<OutputBasis*>, bool, bool& valid) {
    rDebug("OptRespFuncStrainEnergyDynLin::comp_Value, Computing strain energy!");
    unweighted_value = analysis->calc_Strain_Energy();
    value = weight * unweighted_value;
    valid = true;
    return value;
}

void OptRespFuncStrainEnergyDynLin::comp_Gradients_Adjoint_Semi_Analytic(GlobalVectorBasis& gradient, bool exact) {
    // The element displacements of the position derivative must be those of
    // the integrator's current state, not what an earlier analysis left.
    analysis->get_Domain()->store_Dof_Results(*analysis->give_Displacement_Vector(), 1);
    OptRespFuncStrainEnergyBasis::comp_Gradients_Adjoint_Semi_Analytic(gradient, exact);
}

// The caller's exact flag is dropped. The prestress argument keeps its default of false, so no
// change of prestress forces enters the derivative.
void OptRespFuncStrainEnergyDynLin::comp_Gradients_Adjoint_Semi_Analytic_Nodecoor(OptDesVarBasis* variable,
                                                                                  double& derivative, bool) {
    derivative = position_Derivative(variable, false, false);
}

void OptRespFuncStrainEnergyDynLin::comp_Gradients_Adjoint_Semi_Analytic_NodeLoad(OptDesVarBasis* variable,
                                                                                  double& derivative, bool) {
    derivative = node_Load_Derivative(variable, *analysis->give_Displacement_Vector());
}

void OptRespFuncStrainEnergyDynLin::print_Analysis_Data(int, std::vector<OutputBasis*>) {
    rDebug("OptRespFuncStrainEnergyDynLin::print_Analysis_Data: Printing analysis data!");
}

void OptRespFuncStrainEnergyDynLin::comp_Gradients_Global_FD(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("OptRespFuncStrainEnergyDynLin::comp_Gradients_Global_FD, not implemented yet!", "Exit!");
}

void OptRespFuncStrainEnergyDynLin::comp_Gradients_Adjoint_Analytic(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("OptRespFuncStrainEnergy::comp_Gradients_Adjoint_Analytic, not implemented yet!", "Exit!");
}

void OptRespFuncStrainEnergyDynLin::comp_Gradients_Direct_Analytic(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("OptRespFuncStrainEnergy::comp_Gradients_Direct_Analytic, not implemented yet!", "Exit!");
}

void OptRespFuncStrainEnergyDynLin::comp_Gradients_Direct_Semi_Analytic(GlobalVectorBasis&, bool) {
    OLVEX_FAIL_LINES("OptRespFuncStrainEnergy::comp_Gradients_Direct_Semi_Analytic, not implemented!", "Exit!");
}

AnalysisBasis* OptRespFuncStrainEnergyDynLin::get_Response_Analysis() const { return analysis; }

// Asks the analysis on each call instead of keeping a second pointer that could go out of step
// with it.
Domain* OptRespFuncStrainEnergyDynLin::get_Analysis_Domain() const { return analysis->get_Domain(); }

}  // namespace Opt
