/*
 * Evaluates the strain energy of a linear static analysis and differentiates it either by
 * re-analysing perturbed designs or by the adjoint semi-analytic formula. Everything rests on the
 * state of the shared analysis object: after a change to the model its status has to be set back,
 * so that the next energy request solves again. The semi-analytic methods need no adjoint solve of
 * their own, because the displacements take that part, and they rely on solved displacements being
 * present.
 */
#include "optimization/response_function/OptRespFuncStrainEnergyLin.h"

#include "control/Domain.h"
#include "control/analysis/sta_geo_lin/AnalysisStaGeoLin.h"
#include "fem_kernel/dof/Dof.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "output/LogSinks.h"

namespace Opt {

OptRespFuncStrainEnergyLin::OptRespFuncStrainEnergyLin(int id, double weight, double eta, double limit_value,
                                                       bool rel_limit, bool abs_limit, bool inequality,
                                                       bool equality, double rel_tolerance, double lambda_abs_max,
                                                       AnalysisStaGeoLin* analysis, int grad, int sa, int fda,
                                                       double eps_fd, std::vector<OptDesVarBasis*> desvar)
    : OptRespFuncStrainEnergyBasis(id, weight, eta, limit_value, rel_limit, abs_limit, inequality, equality,
                                   rel_tolerance, lambda_abs_max, grad, sa, fda, eps_fd, std::move(desvar)),
      analysis(analysis) {
    // The static evaluation is always valid.
    init_Limit(limit_value,
               {"OptRespFuncStrainEnergyLin::OptRespFuncStrainEnergyLin: Analysis not successful!", "Exit!"});
}

// The step, the outputs and the iteration flag play no part: the analysis status alone decides
// what has to be solved for the energy.
double OptRespFuncStrainEnergyLin::comp_Value(int, std::vector<OutputBasis*>, bool, bool& valid) {
    rDebug("OptRespFuncStrainEnergy::comp_Value, Computing strain energy!");
    unweighted_value = analysis->calc_Strain_Energy();
    value = weight * unweighted_value;
    valid = true;
    return value;
}

void OptRespFuncStrainEnergyLin::comp_Gradients_Global_FD(GlobalVectorBasis& gradient) {
    // The reference energy is taken before the first variable is disturbed and shared by all the
    // quotients, so each variable must be fully restored before the next one is treated.
    const double W0 = analysis->calc_Strain_Energy();
    for (OptDesVarBasis* variable : desvar) {
        double g = 0.0;
        // A node load changes only the right-hand side, so the analysis is told just that and the
        // system matrix is not marked as changed. The step is eta itself: W0 = 10, W1 = 10.02 and
        // eta = 0.01 give 2.
        if (variable->get_Category() == 1) {
            variable->disturb_By(eta);
            analysis->set_Status_2_RHS_Changed();
            const double W1 = analysis->calc_Strain_Energy();
            g = (W1 - W0) / eta;
            variable->undisturb();
            // Without this second status change the analysis would still count the perturbed
            // solution as current when the next energy is requested.
            analysis->set_Status_2_RHS_Changed();
        } else if (variable->get_Category() == 0) {
            const double h = perturbation_Size(variable);
            // A variable that moves no element leaves the energy alone.
            if (h != 0.0) {
                variable->disturb_By(h);
                // Moving nodes alters the element stiffnesses, so here the matrix content is
                // marked as changed, once after the disturbance and once after the restoration.
                analysis->set_Status_2_Sys_Mat_Content_Changed();
                const double W1 = analysis->calc_Strain_Energy();
                variable->undisturb();
                g = (W1 - W0) / h;
                analysis->set_Status_2_Sys_Mat_Content_Changed();
            }
        }
        // The entry is placed by the variable's problem index, not by its position in desvar.
        // Categories other than 0 and 1 write 0.
        gradient.set_Value_At(variable->get_Problem_Index(), g);
    }
    // Later gradients of the same design read the displacements in the DOFs.
    analysis->calc_Strain_Energy();
}

void OptRespFuncStrainEnergyLin::comp_Gradients_Adjoint_Semi_Analytic_Nodecoor(OptDesVarBasis* variable,
                                                                               double& derivative, bool exact) {
    // The load share added below carries no factor 1/2, since u . df / 2 arises twice: directly,
    // and through K du = df - dK u. For a spring with k = 2 and f = 4, u = 2 and W = 4; df = 0.1
    // gives 2 * 0.1 = 0.2, close to the true change 0.2025.
    derivative = position_Derivative(variable, exact, true, true);
    // W = u . f / 2 with K u = f: dW = u . df - u . dK u / 2; the node loads
    // that follow the design give their share of df.
    derivative += following_Load_Derivatives(variable, perturbation_Size(variable), {DofResultKey::DISP})[0];
}

void OptRespFuncStrainEnergyLin::comp_Gradients_Adjoint_Semi_Analytic_NodeLoad(OptDesVarBasis* variable,
                                                                               double& derivative, bool) {
    // The displacements of load case 1 exist once the analysis has solved.
    if (analysis->get_Status() < 5) analysis->calc_Strain_Energy();
    // The exact flag is ignored, as a load variable perturbs no element stiffness.
    derivative = node_Load_Derivative(variable, *analysis->get_Solutions().front());
}

void OptRespFuncStrainEnergyLin::print_Analysis_Data(int step, std::vector<OutputBasis*> outputs) {
    rDebug("OptRespFuncStrainEnergyLin::print_Analysis_Data: Printing analysis data!");
    // One result set goes to each output under the optimization step number; an empty list writes
    // nothing.
    for (OutputBasis* output : outputs) analysis->write_Results(output, step, "Opt Step", 0);
}

void OptRespFuncStrainEnergyLin::comp_Gradients_Adjoint_Analytic(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("OptRespFuncStrainEnergy::comp_Gradients_Adjoint_Analytic, not implemented yet!", "Exit!");
}

void OptRespFuncStrainEnergyLin::comp_Gradients_Direct_Analytic(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("OptRespFuncStrainEnergy::comp_Gradients_Direct_Analytic, not implemented yet!", "Exit!");
}

void OptRespFuncStrainEnergyLin::comp_Gradients_Direct_Semi_Analytic(GlobalVectorBasis&, bool) {
    OLVEX_FAIL_LINES("OptRespFuncStrainEnergy::comp_Gradients_Direct_Semi_Analytic, not implemented!", "Exit!");
}

AnalysisBasis* OptRespFuncStrainEnergyLin::get_Response_Analysis() const { return analysis; }

Domain* OptRespFuncStrainEnergyLin::get_Analysis_Domain() const { return analysis->get_Domain(); }

}  // namespace Opt
