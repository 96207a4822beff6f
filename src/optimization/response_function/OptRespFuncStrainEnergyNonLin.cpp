/*
 * Drives a geometrically nonlinear static analysis to a load step, takes its strain energy and
 * differentiates it by finite differences or by an adjoint method. For the adjoint,
 * comp_Data4State_Derivative has to run first at the converged state: it solves for the adjoint
 * displacements and stores them in the DOFs beside the real ones. The position derivative then
 * works element by element from these two sets of DOF results, without another global solve. The
 * load factor is read from the analysis in both steps, so the state must not move between them.
 */
#include "optimization/response_function/OptRespFuncStrainEnergyNonLin.h"

#include "control/Domain.h"
#include "control/analysis/sta_geo_nonlin/AnalysisStaGeoNonLin.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/response_function/ElementPseudoLoad.h"
#include "output/LogSinks.h"

#include <boost/numeric/ublas/vector_expression.hpp>

namespace Opt {

namespace ublas = boost::numeric::ublas;

// Both members are initialised before the body calls init_Limit, so an evaluation made from there
// finds the analysis and the load_constant flag in place.
OptRespFuncStrainEnergyNonLin::OptRespFuncStrainEnergyNonLin(int id, double weight, double eta, double limit_value,
                                                             bool rel_limit, bool abs_limit, bool inequality,
                                                             bool equality, double rel_tolerance,
                                                             double lambda_abs_max, AnalysisStaGeoNonLin* analysis,
                                                             bool load_constant, int grad, int sa, int fda,
                                                             double eps_fd, std::vector<OptDesVarBasis*> desvar)
    : OptRespFuncStrainEnergyBasis(id, weight, eta, limit_value, rel_limit, abs_limit, inequality, equality,
                                   rel_tolerance, lambda_abs_max, grad, sa, fda, eps_fd, std::move(desvar)),
      analysis(analysis),
      load_constant(load_constant) {
    init_Limit(limit_value,
               {"OptRespFuncStrainEnergyNonLin::OptRespFuncStrainEnergyNonLin: ", "Analysis not successful! Exit!"});
}

// The vectors come from give_New_Global_Vectors and belong to this object. If the adjoint data was
// never prepared, both lists are empty and nothing is deleted.
OptRespFuncStrainEnergyNonLin::~OptRespFuncStrainEnergyNonLin() {
    for (GlobalVectorBasis* v : adjoint_vectors) delete v;
    for (GlobalVectorBasis* v : adjoint_loads) delete v;
}

// The flag starts as false on each call and is not read afterwards, so no continuation state is
// carried from one evaluation to the next.
double OptRespFuncStrainEnergyNonLin::energy() {
    bool continued = false;
    return analysis->calc_Strain_Energy(continued);
}

double OptRespFuncStrainEnergyNonLin::comp_Value(int step, std::vector<OutputBasis*>, bool new_iteration,
                                                 bool& valid) {
    rDebug("OptRespFuncStrainEnergyNonLin::comp_Value, Computing strain energy!");
    // The analysis has to run before the energy is read. The energy is formed even when the run
    // reports failure, so callers must look at valid before they use the value.
    valid = run_Nonlinear_Analysis(analysis, step, new_iteration, load_constant);
    unweighted_value = energy();
    value = weight * unweighted_value;
    return value;
}

// Prepares mu for the position derivative, which reads it from the DOFs. Gradient methods other
// than DIRECT and ADJOINT need no such data and leave at once.
void OptRespFuncStrainEnergyNonLin::comp_Data4State_Derivative() {
    if (grad == DIRECT)
        OLVEX_FAIL_LINES("Error in OptRespFuncStrainEnergyNonLin::comp_Data4State_Derivative:",
                         "OptRespFuncStrainEnergyNonLin::comp_Data4State_Derivative: state derivative",
                         "of direct sensitivity analysis not implemented yet! Exit!");
    if (grad != ADJOINT) return;
    // The vectors are created on the first call and reused later, which is why they are set to
    // zero again below: add() would otherwise pile the new load on the old one.
    if (adjoint_vectors.empty()) adjoint_vectors = analysis->give_New_Global_Vectors(1);
    if (adjoint_loads.empty()) adjoint_loads = analysis->give_New_Global_Vectors(1);
    if (adjoint_vectors.size() != 1 || adjoint_loads.size() != 1)
        OLVEX_FAIL_LINES("Error in OptRespFuncStrainEnergyNonLin::comp_Data4State_Derivative:",
                         "OptRespFuncStrainEnergyNonLin::comp_Data4State_Derivative: size mismatch!");
    adjoint_vectors[0]->set_All_Values(0.0);
    adjoint_loads[0]->set_All_Values(0.0);
    // The reference load exists once the analysis has run a load step.
    if (!analysis->get_Reference_Load()) analysis->evaluate_Time_Step();
    // The right-hand side is the derivative of lambda (u . F) / 2 with respect to u. With a load
    // factor of 2 and a reference load of 10 at a DOF it is 0.5 * 2 * 10 = 10.
    adjoint_loads[0]->add(0.5 * analysis->get_Load_Factor(), analysis->get_Reference_Load());
    analysis->solve4Given_RHS(adjoint_loads, adjoint_vectors);
    // The separate key keeps the real displacements intact; the derivative needs both sets for the
    // same element.
    analysis->get_Domain()->store_Dof_Results(*adjoint_vectors[0], DofResultKey::ADJOINT);
}

void OptRespFuncStrainEnergyNonLin::comp_Gradients_Global_FD(GlobalVectorBasis& gradient) {
    // The helper gets its work as callbacks: one analyses the perturbed design and reports its
    // validity, one gives each variable's step, and the last runs the restored design, so that
    // later readers do not find a perturbed state.
    global_Finite_Differences(
        gradient, "OptRespFuncEigenvalue::comp_Gradients_Global_FD:",
        [this](bool& valid) {
            valid = run_Nonlinear_Analysis(analysis, 0, false, load_constant);
            return energy();
        },
        [this](OptDesVarBasis* v) { return perturbation_Size(v); }, []() {},
        // The state of the restored design at the same load step.
        [this]() { run_Nonlinear_Analysis(analysis, 0, false, load_constant); });
}

void OptRespFuncStrainEnergyNonLin::comp_Gradients_Adjoint_Semi_Analytic_Nodecoor(OptDesVarBasis* variable,
                                                                                  double& derivative, bool) {
    require_Foreward("OptRespFuncStrainEnergyNonLin::comp_Gradients_Adjoint_Semi_Analytic",
                     "Requested approximation of derivatives not implemented yet! Exit!");
    // Set before the early return, so a variable with a zero perturbation size yields 0 and not
    // what the caller left in it.
    derivative = 0.0;
    const double lambda = analysis->get_Load_Factor();
    const double h = perturbation_Size(variable);
    if (h == 0.0) return;
    PseudoLoad load_change;
    for (ElementBasis* element : response_Elements(variable)) {
        // One call gives two vectors: load_change is the load part alone, q the load part less the
        // change of internal forces. Nothing is divided by h here, so both count as derivatives
        // already.
        const PseudoLoad q = nonlinear_Pseudo_Load(variable, element, h, lambda, &load_change);
        derivative += 0.5 * ublas::inner_prod(element->get_Own_Dof_Results(DofResultKey::DISP), load_change);
        // With a symmetric tangent, mu . q equals the energy change caused by the displacement
        // change, so du itself is not needed. If u . load_change = 4 and mu . q = -1, the element
        // adds 0.5 * 4 - 1 = 1.
        derivative += ublas::inner_prod(element->get_Own_Dof_Results(DofResultKey::ADJOINT), q);
    }
    // Node loads that follow the design: lambda dF enters the energy's own
    // term and the pseudo load alike.
    const std::vector<double> follow =
        following_Load_Derivatives(variable, h, {DofResultKey::DISP, DofResultKey::ADJOINT});
    // The results follow the order of the keys passed: follow[0] belongs to the displacements,
    // follow[1] to the adjoint. With lambda = 2 and values 3 and 1 this adds 2 * (1.5 + 1) = 5.
    derivative += lambda * (0.5 * follow[0] + follow[1]);
}

void OptRespFuncStrainEnergyNonLin::comp_Gradients_Adjoint_Semi_Analytic_NodeLoad(OptDesVarBasis*, double&, bool) {
    // Two fixed lines, with no heading above them.
    OLVEX_FAIL_LINES("OptRespFuncStrainEnergyNonLin::comp_Gradients_Adjoint_Semi_Analytic_NodeLoad,",
                     "not implemented yet! Exit!");
}

void OptRespFuncStrainEnergyNonLin::print_Analysis_Data(int step, std::vector<OutputBasis*> outputs) {
    rDebug("OptRespFuncStrainEnergyNonLin::print_Analysis_Data: Printing analysis data!");
    // Writes the state the analysis holds at the time of the call; nothing is solved first.
    for (OutputBasis* output : outputs) analysis->write_Results(output, step, "Opt Step", 0);
}

void OptRespFuncStrainEnergyNonLin::comp_Gradients_Adjoint_Analytic(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("OptRespFuncStrainEnergyNonLin::comp_Gradients_Adjoint_Analytic, not impl. yet!", "Exit!");
}

void OptRespFuncStrainEnergyNonLin::comp_Gradients_Direct_Analytic(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("OptRespFuncStrainEnergyNonLin::comp_Gradients_Direct_Analytic, not impl. yet!", "Exit!");
}

void OptRespFuncStrainEnergyNonLin::comp_Gradients_Direct_Semi_Analytic(GlobalVectorBasis&, bool) {
    OLVEX_FAIL_LINES("OptRespFuncStrainEnergyNonLin::comp_Gradients_Direct_Semi_Analytic, not impl.!", "Exit!");
}

AnalysisBasis* OptRespFuncStrainEnergyNonLin::get_Response_Analysis() const { return analysis; }

Domain* OptRespFuncStrainEnergyNonLin::get_Analysis_Domain() const { return analysis->get_Domain(); }

}  // namespace Opt
