/*
 * Condenses the load factors of a linear buckling analysis into one smooth number and
 * differentiates it by the design. Evaluation solves the pre-load state, then the eigenproblem,
 * and passes the load factors to aggregate. The gradient reads the load factors and modes kept by
 * the analysis, so an evaluation of the same design has to come first. It adds the explicit change
 * of the element matrices, mode by mode, to the effect of the moving pre-load, which one adjoint
 * solution covers for all variables.
 */
#include "optimization/response_function/OptRespFuncLinBucklKS.h"

#include "control/Domain.h"
#include "control/analysis/linear_buckling/AnalysisLinearBuckling.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/response_function/EigenSensitivity.h"
#include "optimization/response_function/ElementPseudoLoad.h"
#include "output/LogSinks.h"

#include <cmath>
#include <memory>
#include <string>

namespace Opt {

OptRespFuncLinBucklKS::OptRespFuncLinBucklKS(int id, double weight_, double eta_, AnalysisLinearBuckling* analysis_,
                                             double limit_value, bool rel_limit_, bool abs_limit_, bool inequality_,
                                             bool equality_, double rel_tolerance_, double lambda_abs_max_,
                                             double rho_, int grad_, int sa_, int fda_, double eps_fd_,
                                             std::vector<OptDesVarBasis*> desvar_)
    : OptRespFuncBasis(id, weight_, eta_, limit_value, rel_limit_, abs_limit_, inequality_, equality_,
                       rel_tolerance_, lambda_abs_max_, grad_, sa_, fda_, eps_fd_, std::move(desvar_)),
      analysis(analysis_),
      rho(rho_) {
    // Needs analysis and rho in place, as comp_Value reads both.
    init_Limit(limit_value, {"OptRespFuncLinBucklKS::OptRespFuncLinBucklKS: Analysis not successful!", "Exit!"});
}

// For a positive rho the result lies at or slightly above the largest 1/mu. Factors 2 and 4 with
// rho = 10 give exp(5) + exp(2.5) = 160.6, and ln(160.6) / 10 = 0.508 against a largest inverse of
// 0.5. A negative factor is accepted and adds little: -2 contributes exp(-5). rho must not be 0,
// and rho / mu has to stay below about 709 for exp to fit a double.
bool OptRespFuncLinBucklKS::aggregate(const std::vector<double>& load_factors, double rho, double& result) {
    result = 0.0;
    if (load_factors.empty()) return false;
    double sum = 0.0;
    for (double mu : load_factors) {
        // Rejects the whole list, as 1/mu has no value here; result keeps the 0 set at the start.
        if (mu == 0.0) return false;
        sum += std::exp(rho / mu);
    }
    result = std::log(sum) / rho;
    return true;
}

double OptRespFuncLinBucklKS::comp_Value(int, std::vector<OutputBasis*>, bool, bool& valid) {
    rDebug("OptRespFuncLinBucklKS::comp_Value, Computing Kreisselmeier-Steinhauser value!");
    // The pre-load system is solved first because the geometric stiffness of the eigenproblem
    // depends on its displacements. The old eigen results are cleared between the two solves so
    // that they cannot mix with the new ones.
    analysis->compute_Linear_System_Matrix();
    analysis->solve_Linear_System();
    analysis->reset_Eigen_Results();
    analysis->solve_Eigen_Problem();
    // Set before the checks, so that both early returns leave zeros and an invalid flag instead of
    // the numbers of the previous evaluation.
    value = 0.0;
    unweighted_value = 0.0;
    valid = false;
    if (!analysis->is_Solved()) return value;
    double ks = 0.0;
    // An empty list of load factors takes this branch as well.
    if (!aggregate(analysis->get_Load_Factors(), rho, ks)) {
        rWarning("OptRespFuncLinBucklKS::comp_Value: a buckling load factor equals 0; evaluation not valid!");
        return value;
    }
    valid = true;
    unweighted_value = ks;
    value = weight * ks;
    return value;
}

void OptRespFuncLinBucklKS::comp_Gradients_Adjoint_Semi_Analytic(GlobalVectorBasis& gradient, bool) {
    require_Foreward("OptRespFuncLinBucklKS::comp_Gradients_Adjoint_Semi_Analytic",
                     "This approximation type of derivatives is not implemented yet! Exit!");
    const std::vector<double>& mu = analysis->get_Load_Factors();
    const std::vector<GlobalVectorBasis*>& modes = analysis->get_Buckling_Modes();
    // Only pairs that have both a load factor and a mode take part.
    const size_t n = std::min(mu.size(), modes.size());
    std::vector<double> t(n);
    double S = 0.0;
    // t[i] / S is the share of mode i in the derivative of the aggregate, where rho cancels out.
    // For factors 2 and 4 with rho = 10 the shares are about 0.924 and 0.076.
    for (size_t i = 0; i < n; ++i) {
        t[i] = std::exp(rho / mu[i]);
        S += t[i];
    }
    // phi_i^T G phi_i over the whole model, G = -sum K_sigma.
    std::vector<Node*> nodes;
    std::vector<ElementBasis*> all_elements;
    int n_nodes = 0, n_elements = 0;
    analysis->get_Nodes_And_Elements(nodes, n_nodes, all_elements, n_elements);
    // Without modes each variable gets a zero entry, and the return comes before modes.front() is
    // used.
    if (n == 0) {
        for (OptDesVarBasis* variable : desvar) gradient.set_Value_At(variable->get_Problem_Index(), 0.0);
        return;
    }
    std::unique_ptr<GlobalVectorBasis> zero(modes.front()->give_Copy(false));
    std::vector<double> modal_geo(n, 0.0);
    for (ElementBasis* e : all_elements) {
        EigenMatrix Ks;
        e->calc_Geo_Lin_Stiff_Geo(Ks);
        // Subtracted because G is the negative sum of the geometric stiffnesses. Summing element
        // by element avoids assembling G globally.
        for (size_t i = 0; i < n; ++i) modal_geo[i] -= quadratic_Form(Ks, element_Part_Of(e, *modes[i], *zero));
    }
    // The pre-load moves with the design too (K du/dv = P_v), and K_sigma with
    // it. Its share, sum_i c_i phi_i^T K_sigma(du/dv) phi_i with
    // c_i = -t_i / (S mu_i modal_geo_i), is lambda . P_v for the one adjoint
    // solution K lambda = sum_i c_i d/du (phi_i^T K_sigma(u) phi_i).
    std::vector<GlobalVectorBasis*> adjoint_load = analysis->give_New_Global_Vectors(1);
    std::vector<GlobalVectorBasis*> adjoint = analysis->give_New_Global_Vectors(1);
    // The unique_ptrs take over deletion of the two vectors, while the raw pointer lists remain
    // because solve4Given_RHS expects them.
    std::unique_ptr<GlobalVectorBasis> adjoint_load_owner(adjoint_load.front()), adjoint_owner(adjoint.front());
    adjoint_load.front()->set_All_Values(0.0);
    adjoint.front()->set_All_Values(0.0);
    // A mode with modal_geo 0 keeps c = 0 and is also skipped in the explicit part below, although
    // its t still counts in S.
    std::vector<double> c(n, 0.0);
    for (size_t i = 0; i < n; ++i)
        if (modal_geo[i] != 0.0) c[i] = -t[i] / (S * mu[i] * modal_geo[i]);
    for (ElementBasis* e : all_elements) {
        std::vector<Vector> phis(n), forms;
        for (size_t i = 0; i < n; ++i) phis[i] = element_Part_Of(e, *modes[i], *zero);
        e->calc_Geo_Lin_Stiff_Geo_Displ_Deriv(phis, forms);
        Vector g(forms.empty() ? 0 : forms.front().size(), 0.0);
        // The modes are combined with their factors before assembly, so a single right-hand side
        // serves them all.
        for (size_t i = 0; i < n && i < forms.size(); ++i) g += c[i] * forms[i];
        e->assemble_Vec_Global(g, *adjoint_load.front());
    }
    // Solved once, ahead of the first disturb_By, so that lambda belongs to the unperturbed design
    // and can be reused for each variable.
    analysis->solve4Given_RHS(adjoint_load, adjoint);
    GlobalVectorBasis& lambda = *adjoint.front();
    for (OptDesVarBasis* variable : desvar) {
        const int index = variable->get_Problem_Index();
        const std::vector<ElementBasis*> elements = response_Elements(variable);
        const double h = perturbation_Size(variable);
        double entry = 0.0;
        // With no elements or a zero step the entry stays 0, and nothing is divided by h.
        if (!elements.empty() && h != 0.0) {
            std::vector<StiffnessState> K0(elements.size()), K1(elements.size());
            std::vector<EigenMatrix> G0(elements.size()), dKs(elements.size());
            // All base states are stored before the variable moves, so one disturbance serves all
            // of its elements.
            for (size_t k = 0; k < elements.size(); ++k) {
                K0[k] = stiffness_State(elements[k]);
                elements[k]->calc_Geo_Lin_Stiff_Geo(G0[k]);
            }
            variable->disturb_By(h);
            for (size_t k = 0; k < elements.size(); ++k) {
                K1[k] = stiffness_State(elements[k]);
                elements[k]->calc_Geo_Lin_Stiff_Geo(dKs[k]);
                // dKs first holds the perturbed matrix and is then overwritten by the difference
                // quotient: 5.02 against 5 with h = 0.01 becomes 2.
                dKs[k] = (dKs[k] - G0[k]) / h;
            }
            variable->undisturb();
            for (size_t k = 0; k < elements.size(); ++k)
                for (size_t i = 0; i < n; ++i) {
                    if (modal_geo[i] == 0.0) continue;
                    const PseudoLoad phi = element_Part_Of(elements[k], *modes[i], *zero);
                    // This is phi.(dK + mu dK_sigma) phi for one element. The null pointer passes
                    // no rotation vectors.
                    const double a = boost::numeric::ublas::inner_prod(
                                         phi, stiffness_Change_Times(K0[k], K1[k], h, phi, nullptr)) +
                                     mu[i] * quadratic_Form(dKs[k], phi);
                    // The cut-off is absolute and does not scale with the units of the model. With
                    // a = 0.4, mu = 2 and modal_geo = 0.1 the bracket is -0.4 / (4 * 0.1) = -1,
                    // which t[i] then weights.
                    if (std::fabs(a) > 2.220446049250313e-16) entry += t[i] * (-a / (mu[i] * mu[i] * modal_geo[i]));
                }
        }
        // Must come before the adjoint terms are added, since lambda already contains the division
        // by S through c.
        entry /= S;
        if (!elements.empty() && h != 0.0) {
            for (ElementBasis* e : elements)
                entry += boost::numeric::ublas::inner_prod(element_Part_Of(e, lambda, *zero),
                                                           linear_Pseudo_Load(variable, e, h, false));
            // The pre-load's node loads that follow the design are part of P_v.
            if (!variable->get_Following_Loads().empty()) {
                std::unique_ptr<GlobalVectorBasis> load_change(zero->give_Copy(false));
                // Zeroed first because the following loads are added onto what the vector holds.
                load_change->set_All_Values(0.0);
                add_Following_Load_Change(variable, h, 1.0, *load_change);
                entry += load_change->dot_Product_With(&lambda);
            }
        }
        // The entry belongs to the unweighted aggregate; weight is not applied here.
        gradient.set_Value_At(index, entry);
    }
}

void OptRespFuncLinBucklKS::comp_Gradients_Global_FD(GlobalVectorBasis&) {
    // One fixed line, with no heading above it.
    OLVEX_FAIL_LINES("OptRespFuncLinBucklKS::comp_Gradients_Global_FD, not implemented yet! Exit!");
}

void OptRespFuncLinBucklKS::comp_Gradients_Adjoint_Analytic(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("OptRespFuncLinBucklKS::comp_Gradients_Adjoint_Analytic, not implemented yet!", "Exit!");
}

void OptRespFuncLinBucklKS::comp_Gradients_Direct_Analytic(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("OptRespFuncLinBucklKS::comp_Gradients_Direct_Analytic, not implemented yet!", "Exit!");
}

void OptRespFuncLinBucklKS::comp_Gradients_Direct_Semi_Analytic(GlobalVectorBasis&, bool) {
    OLVEX_FAIL_LINES("OptRespFuncLinBucklKS::comp_Gradients_Direct_Semi_Analytic, not implemented!", "Exit!");
}

void OptRespFuncLinBucklKS::print_Analysis_Data(int step, std::vector<OutputBasis*> outputs) {
    rDebug("OptRespFuncLinBucklKS::print_Analysis_Data: printing Analysis Data!");
    // Two separate loops, so the displacements go to all outputs before the first buckling mode is
    // written.
    for (OutputBasis* writer : outputs)
        analysis->write_Displacements(step, writer, "Displacements of optimization step");
    for (OutputBasis* writer : outputs)
        analysis->write_Buckling_Modes(step, writer, "Buckling modes of optimization step " + std::to_string(step));
}

AnalysisBasis* OptRespFuncLinBucklKS::get_Response_Analysis() const { return analysis; }

Domain* OptRespFuncLinBucklKS::get_Analysis_Domain() const { return analysis->get_Domain(); }

}  // namespace Opt
