/*
 * Sums element masses over a list of domains and differences the same sum for the gradient,
 * without solving a system. Both paths go through add_Masses, which keeps a note about the element
 * at hand so that a fatal exit inside a mass computation can name it. The gradient moves one
 * variable at a time and restores it before turning to the next.
 */
#include "optimization/response_function/OptRespFuncMass.h"

#include "control/Domain.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "output/FatalExitNote.h"
#include "output/LogSinks.h"

namespace Opt {

// domains and place are initialised before the body calls init_Limit, because comp_Value reads
// both.
OptRespFuncMass::OptRespFuncMass(int id, double weight, double eta, std::vector<Domain*> domains,
                                 double limit_value, bool rel_limit, bool abs_limit, bool inequality, bool equality,
                                 double rel_tolerance, double lambda_abs_max, int grad, int sa, int fda,
                                 double eps_fd, std::vector<OptDesVarBasis*> desvar, std::string block_place)
    : OptRespFuncBasis(id, weight, eta, limit_value, rel_limit, abs_limit, inequality, equality, rel_tolerance,
                       lambda_abs_max, grad, sa, fda, eps_fd, std::move(desvar)),
      domains(std::move(domains)),
      place(std::move(block_place)) {
    // The mass evaluation is always valid.
    init_Limit(limit_value, {"OptRespFuncMass::OptRespFuncMass: Analysis not successful!", "Exit!"});
}

double OptRespFuncMass::comp_Value(int, std::vector<OutputBasis*>, bool, bool& valid) {
    rDebug("OptRespFuncMass::comp_Value, Computing system mass!");
    double mass = 0.0;
    for (Domain* domain : domains) {
        // Checked for each domain before its elements are summed, so an invalid density is refused
        // before it enters the mass.
        domain->refuse_Invalid_Density("OptRespFuncMass::comp_Value");
        add_Masses(domain->get_Elements(), domain->get_ID(), mass);
    }
    valid = true;
    unweighted_value = mass;
    // A mass of 12 with weight 0.5 gives value 6, while unweighted_value stays 12.
    value = weight * mass;
    return value;
}

void OptRespFuncMass::comp_Gradients_Adjoint_Semi_Analytic(GlobalVectorBasis& gradient, bool) {
    require_Foreward("OptRespFuncMass::comp_Gradients_Adjoint_Semi_Analytic",
                     "This approximation type of derivatives is not implemented yet! Exit!");
    for (OptDesVarBasis* variable : desvar) {
        const int index = variable->get_Problem_Index();
        // Written first so that a variable without influenced elements, which leaves through the
        // continue below, has a zero entry and no old number.
        gradient.set_Value_At(index, 0.0);
        // The influenced elements of each domain, as the value counts them
        // (an element in two domains twice); none: the mass does not depend
        // on the variable.
        std::vector<ElementBasis*> elements;
        for (Domain* domain : domains) {
            const std::vector<ElementBasis*> in_domain = variable->get_Influenced_Elements_In(domain);
            elements.insert(elements.end(), in_domain.begin(), in_domain.end());
        }
        if (elements.empty()) continue;
        double m0 = 0.0, edges = 0.0;
        for (ElementBasis* e : elements) {
            // The domain number 0 leaves the domain out of the failure line, since the collected
            // elements may come from several domains.
            add_Masses({e}, 0, m0);
            edges += e->comp_Mean_Edge_Length();
        }
        // The step scales with the mesh: eta = 0.001 and edge lengths 2, 3 and 4 give h = 0.003.
        // The division relies on the check for an empty list above.
        const double h = eta * edges / static_cast<double>(elements.size());
        variable->disturb_By(h);
        double m1 = 0.0;
        // Elements outside the list would cancel in the difference, so they are not summed. Masses
        // of 12 and 12.006 with h = 0.003 give a derivative of 2.
        add_Masses(elements, 0, m1);
        gradient.set_Value_At(index, (m1 - m0) / h);
        // Has to follow the perturbed sum and precede the next variable, whose base mass would
        // otherwise include this disturbance.
        variable->undisturb();
    }
}

namespace {

// What the line below a failing mass sum names: the element at hand, its
// domain and the response.
struct MassSum {
    // Null until the loop in add_Masses reaches its first element; the line is then empty.
    ElementBasis* element;
    int domain_id;
    int response_id;
    const std::string* place;
};

std::string mass_Sum_Line(const MassSum* context) {
    const MassSum& sum = *context;
    if (!sum.element) return "";
    // Domain 3 yields " of EL-DOMAIN 3", while 0 yields nothing.
    const std::string domain = sum.domain_id > 0 ? olvex_log::format(" of EL-DOMAIN %d", sum.domain_id) : std::string();
    return olvex_log::format("Element %d (%s)%s has no mass of its own: OPT-RESPONSE_FCT %d : MASS%s sums the masses of "
                             "SOLIDHEXA1, SOLIDTETRA1, SOLIDPENTA1, QUAD1, SHELL8 and SHELL_NURBS_KL elements only.",
                             sum.element->get_ID(), ElementBasis::kind_Keyword(sum.element->get_Element_Type()),
                             domain.c_str(), sum.response_id, sum.place->c_str());
}

}  // namespace

void OptRespFuncMass::add_Masses(const std::vector<ElementBasis*>& elements, int domain_id, double& mass) const {
    // Declared before the note, which keeps its address: locals are destroyed in reverse order, so
    // sum outlives the note.
    MassSum sum{nullptr, domain_id, ID, &place};
    const FatalExitNote note(&mass_Sum_Line, &sum);
    for (ElementBasis* element : elements) {
        // Set before comp_Mass runs, so that a failure inside it names this element and not the
        // one before.
        sum.element = element;
        // Adds to what the caller passes in, so the caller has to start mass at its own base
        // value, here 0 or a running total.
        mass += element->comp_Mass();
    }
}

void OptRespFuncMass::comp_Gradients_Global_FD(GlobalVectorBasis&) {
    // One fixed line, with no heading above it.
    OLVEX_FAIL_LINES("OptRespFuncMass::comp_Gradients_Global_FD, not implemented yet! Exit!");
}

void OptRespFuncMass::comp_Gradients_Adjoint_Analytic(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("OptRespFuncMass::comp_Gradients_Adjoint_Analytic, not implemented yet!", "Exit!");
}

void OptRespFuncMass::comp_Gradients_Direct_Analytic(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("OptRespFuncMass::comp_Gradients_Direct_Analytic, not implemented yet!", "Exit!");
}

void OptRespFuncMass::comp_Gradients_Direct_Semi_Analytic(GlobalVectorBasis&, bool) {
    OLVEX_FAIL_LINES("OptRespFuncMass::comp_Gradients_Direct_Semi_Analytic, not implemented!", "Exit!");
}

}  // namespace Opt
