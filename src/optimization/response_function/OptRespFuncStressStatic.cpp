/*
 * Measures one stress of one element, as the mean over its stress points or as their largest
 * value, and differentiates it for linear or nonlinear statics from one template. comp_Value must
 * come first, because it records the point of the largest stress and the derivatives stay at that
 * point. comp_Data4State_Derivative then picks the local variables, which all gradient methods
 * loop over. A semi-analytic derivative joins two parts: the stress change through the
 * displacements, by an adjoint or a direct solve, and the explicit change with the displacements
 * held fixed.
 */
#include "optimization/response_function/OptRespFuncStressStatic.h"

#include "control/Domain.h"
#include "control/analysis/sta_geo_lin/AnalysisStaGeoLin.h"
#include "control/analysis/sta_geo_nonlin/AnalysisStaGeoNonLin.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/response_function/ElementPseudoLoad.h"
#include "optimization/response_function/state_derivative/OptDisplStateDerivBasis.h"
#include "output/InputNames.h"
#include "output/LogSinks.h"

#include <boost/numeric/ublas/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>

namespace Opt {

namespace ublas = boost::numeric::ublas;

namespace {

// The strain whose stresses the analysis writes: linear statics those of the
// linear strain, nonlinear statics those of the Green-Lagrange strain. The
// response reads the same stresses, and differentiates them.
ElementBasis::StressStrain stress_Strain_Of(AnalysisStaGeoLin*) { return ElementBasis::StressStrain::Linear; }
// The overload is chosen by the pointer's type at compile time and the pointer is not used, so the
// template code needs no branch of its own here.
ElementBasis::StressStrain stress_Strain_Of(AnalysisStaGeoNonLin*) {
    return ElementBasis::StressStrain::GreenLagrange;
}

// The state the stress is read from: linear statics solve in their own
// stress operation when their stage asks for it; nonlinear statics are
// brought to the end of their load path, as the other nonlinear responses
// measure there. Returns whether the state is valid.
bool reach_State(AnalysisStaGeoLin*) { return true; }
bool reach_State(AnalysisStaGeoNonLin* analysis) { return run_To_End_Of_Load_Path(analysis); }

// Being a compile-time constant, it lets "if constexpr" discard the other branch, so calls that
// only one of the analysis classes offers need not compile for the other.
template <class AnalysisPtr>
constexpr bool is_Nonlinear() {
    return std::is_same<AnalysisPtr, AnalysisStaGeoNonLin*>::value;
}

}  // namespace

// The pointers are stored, not copied from. init_Limit runs last, when the element, the stress
// type and the analysis it may need are set.
template <class AnalysisPtr>
OptRespFuncStressStatic<AnalysisPtr>::OptRespFuncStressStatic(
    int id, double weight_, double eta_, double limit_value, bool rel_limit_, bool abs_limit_, bool inequality_,
    bool equality_, double rel_tolerance_, double lambda_abs_max_, int grad_, int sa_, int fda_,
    ElementBasis* element_, int stress_type_, bool average_gp_, OptDisplStateDerivBasis* state_derivative_,
    double distance_factor_, AnalysisPtr analysis_, double eps_fd_, std::vector<OptDesVarBasis*> desvar_)
    : OptRespFuncBasis(id, weight_, eta_, limit_value, rel_limit_, abs_limit_, inequality_, equality_,
                       rel_tolerance_, lambda_abs_max_, grad_, sa_, fda_, eps_fd_, std::move(desvar_)),
      element(element_),
      stress_type(stress_type_),
      average_gp(average_gp_),
      state_derivative(state_derivative_),
      distance_factor(distance_factor_),
      analysis(analysis_) {
    init_Limit(limit_value, {"OptRespFuncStress::OptRespFuncStress: Analysis not successful! Exit!"});
}

// Reduces a stress table, with one row per stress point and one column per kind, to a single
// number. A mean takes precedence over the remembered point; only the search for the maximum
// changes remembered_point.
template <class AnalysisPtr>
double OptRespFuncStressStatic<AnalysisPtr>::comp_Stress_Value(const Matrix& S, const std::vector<int>& kinds,
                                                               bool remembered) {
    const auto found = std::find(kinds.begin(), kinds.end(), stress_type);
    // The second test guards the column index, for kinds may list more entries than S has columns:
    // kind index 3 with three columns is refused.
    if (found == kinds.end() || static_cast<size_t>(found - kinds.begin()) >= S.size2()) {
        std::string block = input_names::name_Of(this, "OPT-RESPONSE_FCT", ID);
        if (block.empty()) block = "OPT-RESPONSE_FCT " + std::to_string(ID);
        OLVEX_FAIL_LINES(
            olvex_log::format(
                "Error in OptRespFuncStress::comp_Stress_Value: element %i has no stress of kind %i! Exit!",
                element ? element->get_ID() : 0, stress_type),
            olvex_log::format(
                "%s, a STRESS response with STRESS_TYPE = %s: %s gives no such stress; the von Mises stresses of the "
                "top and bottom surfaces are those of SHELL8 elements only. Give the response the "
                "elements of SHELL8 parts (ELEMENTS or DOMAIN).",
                block.c_str(),
                stress_type == 14   ? "VMISES_TOP"
                : stress_type == 15 ? "VMISES_BOTTOM"
                                    : std::to_string(stress_type).c_str(),
                element ? element->message_Name().c_str() : "the element"));
    }
    const size_t i = static_cast<size_t>(found - kinds.begin());
    const size_t n = S.size1();
    if (average_gp) {
        double sum = 0.0;
        for (size_t j = 0; j < n; ++j) sum += S(j, i);
        // Stresses 10, 20 and 60 give 30; a table without rows gives 0 instead of a division by
        // zero.
        return n ? sum / static_cast<double>(n) : 0.0;
    }
    // Derivatives must follow the point at which the value was taken. If the maximum moved to
    // another point under a perturbation, the quotient would compare two different stresses.
    if (remembered) {
        const size_t row = remembered_point < 0 ? 0 : static_cast<size_t>(remembered_point);
        return row < n ? S(row, i) : 0.0;
    }
    double m = 0.0;
    remembered_point = 0;
    // The strict comparison keeps the first of equal maxima, so 3, 7, 7 returns 7 and remembers
    // point 1.
    for (size_t j = 0; j < n; ++j)
        if (S(j, i) > m) {
            m = S(j, i);
            remembered_point = static_cast<int>(j);
        }
    return m;
}

template <class AnalysisPtr>
bool OptRespFuncStressStatic<AnalysisPtr>::analysis_Stress(Matrix& S, std::vector<int>& kinds) {
    // The state has to be reached before the stresses are read, since they are computed from its
    // displacements.
    const bool valid = reach_State(analysis);
    analysis->comp_Element_Stress(S, kinds, element);
    return valid;
}

template <class AnalysisPtr>
double OptRespFuncStressStatic<AnalysisPtr>::comp_Value(int, std::vector<OutputBasis*>, bool, bool& valid) {
    value = 0.0;
    Matrix S;
    std::vector<int> kinds;
    valid = analysis_Stress(S, kinds);
    // A failed analysis returns 0 and leaves remembered_point as it was; its stresses are not
    // evaluated further.
    if (!valid) {
        unweighted_value = value;
        return value;
    }
    if (kinds.empty() || S.size1() == 0 || S.size2() == 0)
        OLVEX_FAIL_LINES("Error in OptRespFuncStressStatic::comp_Value:",
                         "OptRespFuncStress::comp_Value, Stress analysis not valid! Exit!");
    // Passing false searches for the maximum afresh and records its point for the gradients that
    // follow.
    value = comp_Stress_Value(S, kinds, false);
    unweighted_value = value;
    return value;
}

// Must run before any gradient method, as those visit local_desvar only. The lists are rebuilt on
// each call because the element and the variables move with the design.
template <class AnalysisPtr>
void OptRespFuncStressStatic<AnalysisPtr>::comp_Data4State_Derivative() {
    if (distance_factor > 0.0) {
        local_desvar.clear();
        local_positions.clear();
        // The radius scales with the element: a mean edge length of 2 and a factor of 3 give 6. A
        // variable offset by (3, 4, 0) lies at distance 5 and is taken; one at exactly 6 is not.
        const double r = element->comp_Mean_Edge_Length() * distance_factor;
        const ElementBasis::Vector3 c = element->compute_center_of_nodes();
        for (size_t k = 0; k < desvar.size(); ++k) {
            OptDesVarBasis* v = desvar[k];
            if (v->get_Boundvar()) continue;
            const Vector p = v->get_Position();
            double d2 = 0.0;
            // A position with fewer than three components is compared in those it has.
            for (size_t a = 0; a < 3 && a < p.size(); ++a) d2 += (p(a) - c(a)) * (p(a) - c(a));
            if (std::sqrt(d2) < r) {
                local_desvar.push_back(v);
                // The index into desvar is kept in step with local_desvar, entry for entry.
                local_positions.push_back(static_cast<int>(k));
            }
        }
    } else {
        // Without a radius every variable of DESVAR is local, for both
        // methods alike.
        local_desvar = desvar;
        local_positions.resize(desvar.size());
        for (size_t k = 0; k < desvar.size(); ++k) local_positions[k] = static_cast<int>(k);
    }
    // Over nonlinear statics the response takes its pseudo loads and
    // displacement derivatives from its own analysis's converged state; the
    // state derivative (over linear statics) plays no part.
    if (is_Nonlinear<AnalysisPtr>()) return;
    // The direct method later asks for displacement derivatives of this element, so it registers
    // the element too; the adjoint method asks only for pseudo loads.
    if (grad == DIRECT)
        state_derivative->register_Design_Variables4Element(local_desvar, element);
    else if (grad == ADJOINT)
        state_derivative->register_Design_Variables(local_desvar);
}

template <class AnalysisPtr>
void OptRespFuncStressStatic<AnalysisPtr>::pseudo_Load(OptDesVarBasis* variable, GlobalVectorBasis& P) {
    if constexpr (is_Nonlinear<AnalysisPtr>()) {
        // -dR/dv of the residual F_int(u, v) - lambda f(v) at the converged
        // displacements: the right-hand side of K_T du/dv = P.
        P.set_All_Values(0.0);
        // P is zeroed before this test, so a variable with no perturbation size leaves a zero load
        // and not the previous variable's.
        const double h = perturbation_Size(variable);
        if (h == 0.0) return;
        const double lambda = analysis->get_Load_Factor();
        // All elements the variable influences contribute, not just the stressed one, because a
        // load change elsewhere also displaces this element.
        for (ElementBasis* e : variable->get_Influenced_Elements())
            e->assemble_Vec_Global(nonlinear_Pseudo_Load(variable, e, h, lambda), P);
        add_Following_Load_Change(variable, h, lambda, P);
    } else {
        state_derivative->get_Pseudo_Load(variable, P);
    }
}

// Returns du/dv restricted to the element's DOFs, one vector per entry of local_desvar and in the
// same order.
template <class AnalysisPtr>
std::vector<OptRespFuncBasis::Vector> OptRespFuncStressStatic<AnalysisPtr>::element_Displ_Derivatives() {
    std::vector<Vector> out(local_desvar.size());
    if constexpr (is_Nonlinear<AnalysisPtr>()) {
        // du/dv = K_T^-1 P of every local variable, some right-hand sides at
        // a time against the tangent of the converged state.
        const size_t batch = 20;
        // One vector more than the batch is requested; it is taken off R below to serve as the
        // zero vector, which leaves R and X equally long for the solver.
        std::vector<GlobalVectorBasis*> R = analysis->give_New_Global_Vectors(static_cast<int>(batch) + 1);
        std::vector<GlobalVectorBasis*> X = analysis->give_New_Global_Vectors(static_cast<int>(batch));
        std::vector<std::unique_ptr<GlobalVectorBasis>> owner;
        // Ownership is taken before R is shortened, so the zero vector is released as well.
        for (GlobalVectorBasis* v : R) owner.emplace_back(v);
        for (GlobalVectorBasis* v : X) owner.emplace_back(v);
        GlobalVectorBasis& zero = *R.back();
        zero.set_All_Values(0.0);
        R.pop_back();
        // 45 variables are solved as 20, 20 and 5; in the last round the 15 spare right-hand sides
        // are set to zero, as they would otherwise still hold loads of the round before.
        for (size_t first = 0; first < local_desvar.size(); first += batch) {
            const size_t count = std::min(batch, local_desvar.size() - first);
            for (size_t b = 0; b < batch; ++b)
                if (b < count)
                    pseudo_Load(local_desvar[first + b], *R[b]);
                else
                    R[b]->set_All_Values(0.0);
            analysis->solve4Given_RHS(R, X);
            // Only the element's part is kept, so X can be overwritten by the next batch.
            for (size_t b = 0; b < count; ++b) out[first + b] = element_Part_Of(element, *X[b], zero);
        }
    } else {
        for (size_t k = 0; k < local_desvar.size(); ++k)
            state_derivative->get_Element_Displ_Derivative(local_desvar[k], element, out[k]);
    }
    return out;
}

template <class AnalysisPtr>
void OptRespFuncStressStatic<AnalysisPtr>::comp_Gradients_Global_FD(GlobalVectorBasis& gradient) {
    if (fda != FOREWARD) return;
    bool perturbed = false;
    for (OptDesVarBasis* v : local_desvar) {
        if (v->get_Boundvar()) continue;
        const double h = perturbation_Size(v);
        // A zero size would divide by zero; such a variable is passed over and its gradient entry
        // is not written.
        if (!(h != 0.0)) continue;
        v->disturb_By(h);
        analysis->set_Status_2_Sys_Mat_Content_Changed();
        Matrix S;
        std::vector<int> kinds;
        analysis_Stress(S, kinds);
        // Compared with the value stored by comp_Value, at the same stress point: 100.5 against
        // 100 with h = 0.01 gives 50.
        const double sigma = comp_Stress_Value(S, kinds, true);
        gradient.set_Value_At(v->get_Problem_Index(), (sigma - value) / h);
        // Restored before the next variable, so that each quotient holds the change of one
        // variable alone.
        v->undisturb();
        perturbed = true;
    }
    if (!perturbed) return;
    // The analysis still holds the state of the last perturbed design: solve
    // the restored design again, so that the responses evaluated after this
    // one read its displacements.
    analysis->set_Status_2_Sys_Mat_Content_Changed();
    Matrix S;
    std::vector<int> kinds;
    // S and kinds are discarded; the call is made for the solution it leaves in the analysis.
    analysis_Stress(S, kinds);
}

// Recomputes the stress from the geometry and the DOF displacements as they stand, with no solve.
// After a disturbance the result therefore shows the explicit dependence on the design only.
template <class AnalysisPtr>
double OptRespFuncStressStatic<AnalysisPtr>::element_Stress_Now() {
    Matrix S;
    std::vector<int> kinds;
    element->comp_Stress(S, kinds, stress_Strain_Of(analysis));
    return comp_Stress_Value(S, kinds, true);
}

// Gives the derivative of the measured stress for each element DOF. D has a row per DOF and a
// column per stress point, reduced just as the value was: a row 2, 4, 6 gives 4 as a mean, or 6
// when point 2 is remembered.
template <class AnalysisPtr>
OptRespFuncBasis::Vector OptRespFuncStressStatic<AnalysisPtr>::stress_Displ_Derivative(double step) {
    Matrix D;
    element->comp_Stress_Displ_Deriv(stress_type, D, step, stress_Strain_Of(analysis));
    Vector s(D.size1(), 0.0);
    // Without stress points the result is a zero vector; the mean below would divide by zero.
    if (D.size2() == 0) return s;
    for (size_t a = 0; a < D.size1(); ++a) {
        if (average_gp) {
            double sum = 0.0;
            for (size_t j = 0; j < D.size2(); ++j) sum += D(a, j);
            s(a) = sum / static_cast<double>(D.size2());
        } else {
            const size_t j = remembered_point < 0 ? 0 : static_cast<size_t>(remembered_point);
            s(a) = j < D.size2() ? D(a, j) : 0.0;
        }
    }
    return s;
}

template <class AnalysisPtr>
double OptRespFuncStressStatic<AnalysisPtr>::explicit_Term(OptDesVarBasis* variable, double sigma0) {
    const std::vector<ElementBasis*> influenced = variable->get_Influenced_Elements();
    // A variable that does not influence the element cannot change its stress at fixed
    // displacements, so the disturbance is spared.
    if (std::find(influenced.begin(), influenced.end(), element) == influenced.end()) return 0.0;
    variable->disturb_By(eta);
    const double sigma1 = element_Stress_Now();
    // The design is restored before the quotient is formed. With sigma0 = 50, sigma1 = 50.2 and
    // eta = 0.1 the result is 2.
    variable->undisturb();
    return (sigma1 - sigma0) / eta;
}

template <class AnalysisPtr>
void OptRespFuncStressStatic<AnalysisPtr>::comp_Gradients_Adjoint_Semi_Analytic(GlobalVectorBasis& gradient, bool) {
    // The derivative of the stress over the limit's magnitude (the constraint
    // value's scale); without a limit that of the stress itself.
    const double scale = (rel_limit || abs_limit) && limit != 0.0 ? std::fabs(limit) : 1.0;
    // Has to precede both the stress derivative and sigma0, which read the displacements in the
    // DOFs.
    restore_State();
    // Scaling s here scales lambda and thereby the implicit part of every gradient entry; the
    // explicit term does not pass through lambda and is divided separately below. A limit of -200
    // gives the scale 200.
    Vector s = stress_Displ_Derivative(0.0) / scale;
    std::vector<GlobalVectorBasis*> load = analysis->give_New_Global_Vectors(1);
    std::vector<GlobalVectorBasis*> solution = analysis->give_New_Global_Vectors(1);
    std::unique_ptr<GlobalVectorBasis> load_owner(load.front()), solution_owner(solution.front());
    load.front()->set_All_Values(0.0);
    solution.front()->set_All_Values(0.0);
    element->assemble_Vec_Global(s, *load.front());
    // One solve of K lambda = s serves all the variables; each of them then costs a pseudo load
    // and a dot product.
    analysis->solve4Given_RHS(load, solution);
    GlobalVectorBasis& lambda = *solution.front();
    // The right-hand side is no longer needed after the solve, so its vector is reused for the
    // pseudo loads.
    GlobalVectorBasis& P = *load.front();
    P.set_All_Values(0.0);
    const double sigma0 = element_Stress_Now();
    for (OptDesVarBasis* v : local_desvar) {
        pseudo_Load(v, P);
        // Since K is symmetric, P . lambda equals s . K^-1 P, the stress change caused by the
        // displacement change du/dv.
        double g = P.dot_Product_With(&lambda);
        g += explicit_Term(v, sigma0) / scale;
        gradient.set_Value_At(v->get_Problem_Index(), g);
    }
}

// Forms the displacement derivatives themselves and multiplies them by the stress derivative, so
// its solves grow with the number of local variables and not with the number of responses.
template <class AnalysisPtr>
void OptRespFuncStressStatic<AnalysisPtr>::comp_Gradients_Direct_Semi_Analytic(GlobalVectorBasis& gradient, bool) {
    restore_State();
    const Vector s = stress_Displ_Derivative(eta);
    // Taken while the design is undisturbed; it is the common reference for all the explicit
    // terms.
    const double sigma0 = element_Stress_Now();
    const std::vector<Vector> du = element_Displ_Derivatives();
    for (size_t k = 0; k < local_desvar.size(); ++k) {
        OptDesVarBasis* v = local_desvar[k];
        double g = 0.0;
        // The loop stops at the shorter vector, so an empty displacement derivative contributes
        // nothing and only the explicit term remains.
        for (size_t a = 0; a < s.size() && a < du[k].size(); ++a) g += s(a) * du[k](a);
        g += explicit_Term(v, sigma0);
        gradient.set_Value_At(v->get_Problem_Index(), g);
    }
}

// For linear statics the body is empty and the DOF results stay as they are.
template <class AnalysisPtr>
void OptRespFuncStressStatic<AnalysisPtr>::restore_State() {
    // The displacements of the response's own analysis in the DOFs, whatever
    // analysis ran since: the derivatives are taken at its state.
    if constexpr (is_Nonlinear<AnalysisPtr>())
        analysis->get_Domain()->store_Dof_Results(*analysis->get_Displacements(), DofResultKey::DISP);
}

template <class AnalysisPtr>
void OptRespFuncStressStatic<AnalysisPtr>::comp_Gradients_Adjoint_Analytic(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("OptRespFuncStress::comp_Gradients_Adjoint_Analytic, not implemented yet!", "Exit!");
}

template <class AnalysisPtr>
void OptRespFuncStressStatic<AnalysisPtr>::comp_Gradients_Direct_Analytic(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("OptRespFuncStress::comp_Gradients_Direct_Analytic, not implemented!", "Exit!");
}

template <class AnalysisPtr>
void OptRespFuncStressStatic<AnalysisPtr>::print_Analysis_Data(int step, std::vector<OutputBasis*> outputs) {
    for (OutputBasis* writer : outputs) analysis->write_Results(writer, step, "Opt Step", 0);
}

template <class AnalysisPtr>
AnalysisBasis* OptRespFuncStressStatic<AnalysisPtr>::get_Response_Analysis() const {
    return analysis;
}

template <class AnalysisPtr>
Domain* OptRespFuncStressStatic<AnalysisPtr>::get_Analysis_Domain() const {
    return analysis->get_Domain();
}

// The member definitions live in this source file, so other files can link only against the types
// instantiated here. A further analysis type needs a line here and its own overloads of
// stress_Strain_Of and reach_State.
template class OptRespFuncStressStatic<AnalysisStaGeoLin*>;
template class OptRespFuncStressStatic<AnalysisStaGeoNonLin*>;

}  // namespace Opt
