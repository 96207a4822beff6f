/*
 * Differentiates the strain energy by forward differences, treating position variables and
 * node-load variables separately. Displacements are those of the undisturbed design and are not
 * solved again, so they must be available beforehand. For positions the changes of element
 * stiffness, load and, on request, prestress forces are multiplied by them; for node loads the
 * change of the load vector is enough.
 */
#include "optimization/response_function/OptRespFuncStrainEnergyBasis.h"

#include "fem_kernel/bound_con/NodeLoad.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/design_variable/load/OptDesVarNodeLoad.h"
#include "optimization/response_function/ElementPseudoLoad.h"
#include "output/LogSinks.h"

#include <boost/numeric/ublas/matrix_expression.hpp>
#include <boost/numeric/ublas/operation.hpp>

#include <memory>

namespace Opt {

namespace ublas = boost::numeric::ublas;

void OptRespFuncStrainEnergyBasis::comp_Gradients_Adjoint_Semi_Analytic(GlobalVectorBasis& gradient, bool exact) {
    // (An FDA other than FOREWARD is refused by the derivatives themselves.)
    if (exact && fda == FOREWARD) require_Rigid_Body_Rotations();
    // The category selects the derivative; a variable of a category other than 0 or 1 gets an
    // entry of 0.
    for (OptDesVarBasis* variable : desvar) {
        double d = 0.0;
        if (variable->get_Category() == 0)
            comp_Gradients_Adjoint_Semi_Analytic_Nodecoor(variable, d, exact);
        else if (variable->get_Category() == 1)
            comp_Gradients_Adjoint_Semi_Analytic_NodeLoad(variable, d, exact);
        gradient.set_Value_At(variable->get_Problem_Index(), d);
    }
}

double OptRespFuncStrainEnergyBasis::position_Derivative(OptDesVarBasis* variable, bool exact, bool per_element,
                                                         bool prestress_loads) {
    require_Foreward("OptRespFuncStrainEnergy::comp_Gradients_Adjoint_Semi_Analytic",
                     "Requested approximation of derivatives not implemented yet! Exit!");
    const std::vector<ElementBasis*> elements = response_Elements(variable);
    const double h = perturbation_Size(variable);
    // Leaves before the variable is touched, and keeps h = 0 out of the divisions below.
    if (elements.empty() || !(h != 0.0)) return 0.0;
    const size_t n = elements.size();
    std::vector<StiffnessState> K0(n);
    std::vector<Vector> f0(n);
    std::vector<bool> loaded(n, false);
    std::vector<Vector> F0(n);
    double d = 0.0;
    // One element: its contribution from K0, f0 and the perturbed state.
    auto contribution = [&](size_t i, const Matrix* R) {
        // Valid only while the variable is disturbed and after K0, f0 and F0 of this element were
        // taken undisturbed.
        const StiffnessState K1 = stiffness_State(elements[i]);
        Vector f1;
        bool loaded_now = loaded[i];
        if (loaded[i]) elements[i]->calc_Complete_Load(f1, loaded_now);
        const Vector u = elements[i]->get_Own_Dof_Results(1);
        // With W = f.u / 2 and K u = f, a stiffness change gives -u.dK u / 2 and a load change
        // gives u.df. For K = 4, f = 8 and u = 2, W is 8; dK = 1 contributes -2 and df = 1
        // contributes 2.
        double c = -0.5 * ublas::inner_prod(u, stiffness_Change_Times(K0[i], K1, h, u, R));
        // The load term counts only if the element reports a load both before and after the
        // disturbance.
        if (loaded[i] && loaded_now) c += ublas::inner_prod(u, (f1 - f0[i]) / h);
        if (prestress_loads) {
            // W = r . K^-1 r / 2 with r = f - F_pre: dW = u . dr - u . dK u / 2.
            Vector F1;
            elements[i]->calc_Prestress_Forces(F1);
            // One of the two force vectors may be empty, so the length of u is passed along.
            if (!F0[i].empty() || !F1.empty()) c -= ublas::inner_prod(u, prestress_Change(F0[i], F1, h, u.size()));
        }
        return c;
    };
    // Here the variable is disturbed and restored around each element. The rotation vectors are
    // taken before the disturbance, so they describe the original geometry.
    if (per_element) {
        for (size_t i = 0; i < n; ++i) {
            K0[i] = stiffness_State(elements[i]);
            bool has_load = false;
            elements[i]->calc_Complete_Load(f0[i], has_load);
            loaded[i] = has_load;
            if (prestress_loads) elements[i]->calc_Prestress_Forces(F0[i]);
            Matrix R;
            if (exact) R = rotation_Vectors_Of(elements[i], K0[i].K.size1());
            variable->disturb_By(h);
            d += contribution(i, exact ? &R : nullptr);
            variable->undisturb();
        }
    } else {
        // Here one disturbance serves all elements, so their base states are stored first. No
        // rotation vectors are passed, which leaves exact without effect in this branch.
        for (size_t i = 0; i < n; ++i) {
            K0[i] = stiffness_State(elements[i]);
            bool has_load = false;
            elements[i]->calc_Complete_Load(f0[i], has_load);
            loaded[i] = has_load;
            if (prestress_loads) elements[i]->calc_Prestress_Forces(F0[i]);
        }
        variable->disturb_By(h);
        for (size_t i = 0; i < n; ++i) d += contribution(i, nullptr);
        variable->undisturb();
    }
    return d;
}

double OptRespFuncStrainEnergyBasis::node_Load_Derivative(OptDesVarBasis* variable, GlobalVectorBasis& u) {
    require_Foreward("OptRespFuncStrainEnergyLin::comp_Gradients_Adjoint_Semi_Analytic_NodeLoad:",
                     "Central difference approximation of derivatives not implemented yet! Exit!");
    OptDesVarNodeLoad* load_variable = dynamic_cast<OptDesVarNodeLoad*>(variable);
    // A failed cast yields null, so this stops before load_variable is dereferenced.
    if (!load_variable)
        OLVEX_FAIL_LINES(
            "Error in OptRespFuncStrainEnergy::comp_Gradients_Adjoint_Semi_Analytic_NodeLoad:",
            olvex_log::format("Response function %i: a design variable of category 1 is no node-load variable. Exit!",
                              ID));
    NodeLoad* load = load_variable->get_Node_Load();
    std::unique_ptr<GlobalVectorBasis> f0(u.give_Copy(false));
    load->calc_And_Ass_Your_Load(f0.get());
    // The step is eta itself, not scaled by an element length.
    variable->disturb_By(eta);
    std::unique_ptr<GlobalVectorBasis> f1(u.give_Copy(false));
    load->calc_And_Ass_Your_Load(f1.get());
    f1->add(-1.0, f0.get());
    // f1 now holds the load difference. The stiffness does not change with a load, so u.df is the
    // whole derivative: u = 0.5 and a load going from 10 to 10.01 with eta = 0.01 give 0.5.
    const double d = f1->dot_Product_With(&u) / eta;
    variable->undisturb();
    return d;
}

}  // namespace Opt
