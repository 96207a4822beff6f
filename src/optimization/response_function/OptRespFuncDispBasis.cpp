/*
 * Makes the magnitude of one nodal displacement a response, negated when it is to be maximised,
 * and supplies the shared parts of its adjoint gradient. The traced DOF is looked up on first use;
 * traced_Value then reads its displacement and records the sign, and store_Value keeps the
 * weighted and unweighted results. For the gradient, solve_Adjoint loads the equations of that DOF
 * and stores the solution at the DOFs, where adjoint_Gradient picks it up and multiplies it with
 * the pseudo loads. The value must come before the gradient, because the derivative takes the
 * recorded sign.
 */
#include "optimization/response_function/OptRespFuncDispBasis.h"

#include "control/Domain.h"
#include "control/analysis/sta_geo_lin/AnalysisStaGeoLin.h"
#include "control/analysis/sta_geo_nonlin/AnalysisStaGeoNonLin.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "output/LogSinks.h"

#include <boost/numeric/ublas/vector_expression.hpp>


namespace Opt {

namespace {
// Displacements within this distance of zero count as zero and get the sign factor 0.
const double kZeroDisplacement = 2.220446049250313e-16;
}

// Node and DOF are only named here by ID and type; init_yourself resolves them later. Until
// traced_Value has run, the sign factor is 0 and every signed derivative is 0.
OptRespFuncDispBasis::OptRespFuncDispBasis(int id, double weight, double eta, double limit_value, bool rel_limit,
                                           bool abs_limit, bool inequality, bool equality, double rel_tolerance,
                                           double lambda_abs_max, int grad, int sa, int fda, double eps_fd,
                                           std::vector<OptDesVarBasis*> desvar, bool goal_max, int node_id,
                                           int dof_type, AnalysisBasis* analysis)
    : OptRespFuncBasis(id, weight, eta, limit_value, rel_limit, abs_limit, inequality, equality, rel_tolerance,
                       lambda_abs_max, grad, sa, fda, eps_fd, std::move(desvar)),
      analysis(analysis),
      goal_max(goal_max),
      initialised(false),
      node_id(node_id),
      node(nullptr),
      dof_type(dof_type),
      dof(nullptr),
      sign_factor(0) {}

// Only the linear and the nonlinear static analysis are accepted. Another kind, or a null pointer,
// fails both casts and ends the run.
Domain* OptRespFuncDispBasis::get_Analysis_Domain() const {
    if (AnalysisStaGeoLin* linear = dynamic_cast<AnalysisStaGeoLin*>(analysis)) return linear->get_Domain();
    if (AnalysisStaGeoNonLin* nonlinear = dynamic_cast<AnalysisStaGeoNonLin*>(analysis))
        return nonlinear->get_Domain();
    OLVEX_FAIL_LINES("Error in OptRespFuncDispBasis::analysis_Domain:", "OptRespFuncDispBasis::init_yourself",
                     "cast of analysis failed.");
}

void OptRespFuncDispBasis::init_yourself() {
    initialised = true;
    eqn_nrs.clear();
    weights.clear();
    Domain* domain = get_Analysis_Domain();
    node = nullptr;
    for (Node* candidate : domain->get_Nodes())
        if (candidate->get_ID() == node_id) {
            node = candidate;
            break;
        }
    if (!node) {
        olvex_log::Lines lines{"Error in OptRespFuncDispBasis::init_yourself:", "OptRespFuncDispBasis::init_yourself:",
                               "invalid number of target nodes found."};
        if (!node_note.empty()) lines.push_back(node_note);
        OLVEX_FAIL_LINES(lines);
    }
    dof = node->find_Dof(dof_type);
    if (!dof)
        OLVEX_FAIL_LINES("Error in OptRespFuncDispBasis::init_yourself:", "OptRespFuncDispBasis::OptRespFuncDispLin:",
                         "traced DOF not valid.");
    // A DOF can depend on several equations, each with a weight. One without an equation is
    // refused, since the adjoint load would have nowhere to act.
    dof->get_Eqn_Nr_And_Weight(eqn_nrs, weights);
    if (eqn_nrs.empty())
        OLVEX_FAIL_LINES("Error in OptRespFuncDispBasis::init_yourself:", "OptRespFuncDispLin::OptRespFuncDispLin:",
                         "traced DOF has got no equation number.");
}

double OptRespFuncDispBasis::traced_Value() {
    if (!initialised) init_yourself();
    double d = 0.0;
    if (!dof->get_Result(DofResultKey::DISP, d))
        OLVEX_FAIL_LINES("Error in OptRespFuncDispBasis::traced_Value:", "OptRespFuncDispLin::comp_Value:",
                         "Call for nodal displacement failed.");
    // The sign is kept as well as used here, because signed_Derivative needs it later. A
    // displacement of -0.003 gives sign -1 and magnitude 0.003, returned as -0.003 when
    // maximising.
    sign_factor = d < -kZeroDisplacement ? -1 : (d > kZeroDisplacement ? 1 : 0);
    const double magnitude = d * sign_factor;
    return goal_max ? -magnitude : magnitude;
}

// Kept apart from traced_Value, so that a perturbed design can be evaluated without overwriting
// the stored base point. With weight 2, a signed value of -0.003 is stored as value -0.006.
double OptRespFuncDispBasis::store_Value(double signed_value) {
    unweighted_value = signed_value;
    value = weight * signed_value;
    return value;
}

// Chain rule for the magnitude: the derivative of |d| is sign(d) times that of d. With sign -1 a
// derivative of 0.2 becomes -0.2, and 0.2 again when maximising. WEIGHT is left out, as
// comp_Constraint_Gradient_Factor brings it in.
double OptRespFuncDispBasis::signed_Derivative(double derivative) const {
    derivative *= sign_factor;
    return goal_max ? -derivative : derivative;
}

// Needs the results of solve_Adjoint under the ADJOINT key. `load_scale` acts on the following
// node loads only, so `pseudo_load` must bring any load factor of its own.
void OptRespFuncDispBasis::adjoint_Gradient(
    GlobalVectorBasis& gradient, const std::function<Vector(OptDesVarBasis*, ElementBasis*, double)>& pseudo_load,
    double load_scale) {
    // An element outside the analysis's domain has no stiffness in its
    // equations (and no results of it at its nodes): it adds nothing.
    for (OptDesVarBasis* variable : desvar) {
        const double h = perturbation_Size(variable);
        double d = 0.0;
        if (h != 0.0)
            for (ElementBasis* element : response_Elements(variable)) {
                // One element's share: adjoint values (0.5, 0) with a pseudo load (4, 1) add 2 to
                // the derivative of the displacement.
                d += boost::numeric::ublas::inner_prod(element->get_Own_Dof_Results(DofResultKey::ADJOINT),
                                                       pseudo_load(variable, element, h));
            }
        // Node loads that follow the design add their change to the pseudo load.
        if (h != 0.0) d += load_scale * following_Load_Derivatives(variable, h, {DofResultKey::ADJOINT})[0];
        // Also written for a step of 0, so that a variable without elements gets 0 and no old
        // entry remains.
        gradient.set_Value_At(variable->get_Problem_Index(), signed_Derivative(d));
    }
}

// Takes over `vectors`: the first serves as load, the second as solution, and all are deleted at
// the end. They must come from new, and the caller must not use them afterwards.
void OptRespFuncDispBasis::solve_Adjoint(
    std::vector<GlobalVectorBasis*> vectors,
    const std::function<void(std::vector<GlobalVectorBasis*>, std::vector<GlobalVectorBasis*>)>& solve) {
    if (!initialised) init_yourself();
    // The numbers of the present equation system (a renumbered system, after
    // a change of its sparsity, is picked up here).
    dof->get_Eqn_Nr_And_Weight(eqn_nrs, weights);
    GlobalVectorBasis* load = vectors[0];
    GlobalVectorBasis* adjoint = vectors[1];
    load->set_All_Values(0.0);
    adjoint->set_All_Values(0.0);
    // Equation numbers count from 1 and vector positions from 0: equation 7 with weight 0.5 adds
    // 0.5 at position 6. The load is the derivative of the traced displacement with respect to the
    // unknowns.
    for (size_t i = 0; i < eqn_nrs.size(); ++i) load->add_Value_At(eqn_nrs[i] - 1, weights[i]);
    solve(std::vector<GlobalVectorBasis*>{load}, std::vector<GlobalVectorBasis*>{adjoint});
    // Must happen before the vectors are deleted, as the gradient reads the adjoint solution from
    // the DOFs.
    get_Analysis_Domain()->store_Dof_Results(*adjoint, DofResultKey::ADJOINT);
    for (GlobalVectorBasis* v : vectors) delete v;
}

void OptRespFuncDispBasis::print_Analysis_Data(int step, std::vector<OutputBasis*> outputs) {
    rDebug("OptRespFuncDispLin::print_Analysis_Data: Printing analysis data!");
    // Each writer receives the results from the analysis itself, labelled with the optimization
    // step.
    for (OutputBasis* output : outputs) analysis->write_Results(output, step, "Opt Step", 0);
}

}  // namespace Opt
