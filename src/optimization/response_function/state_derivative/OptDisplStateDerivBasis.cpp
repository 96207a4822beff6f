/*
 * Keeps two lazily filled stores, pseudo loads for the adjoint method and displacement derivatives
 * for the direct one, and hands out their contents. Registration creates empty slots; the first
 * request afterwards calls the derived class to fill them, and later requests reuse the result.
 * The finite-difference step that scales with the mesh is also computed here, so that filling a
 * store and adding the load change use the same length.
 */
#include "optimization/response_function/state_derivative/OptDisplStateDerivBasis.h"

#include "fem_kernel/elements/ElementBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/response_function/ElementPseudoLoad.h"
#include "output/FatalExitNote.h"
#include "output/InputNames.h"
#include "output/LogSinks.h"

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/operation.hpp>

namespace Opt {

namespace ublas = boost::numeric::ublas;

OptDisplStateDerivBasis::OptDisplStateDerivBasis(int id, double eta_, int grad_, int sa_, int fda_)
    : ID(id), eta(eta_), grad(grad_), sa(sa_), fda(fda_) {}

void OptDisplStateDerivBasis::register_Design_Variables4Element(const std::vector<OptDesVarBasis*>& variables,
                                                                ElementBasis* element) {
    // Only the first registration after a computation clears the store. It also resets the flag,
    // so several responses registering in a row add to each other: A registers, B registers, one
    // request computes both, and the next registration starts from empty.
    if (displ_derivatives_computed) displ_derivatives.clear();
    for (OptDesVarBasis* v : variables) displ_derivatives[v][element] = Vector();
    displ_derivatives_computed = false;
}

void OptDisplStateDerivBasis::register_Design_Variables(const std::vector<OptDesVarBasis*>& variables) {
    if (pseudo_loads_computed) pseudo_loads.clear();
    for (OptDesVarBasis* v : variables) {
        if (pseudo_loads.count(v)) continue;
        const std::vector<ElementBasis*> elements = v->get_Influenced_Elements_In(analysis_Domain());
        // No entry is made for a variable without influenced elements, so a later request for it
        // takes the warning branch of get_Pseudo_Load.
        if (elements.empty()) continue;
        ElementVectors& entry = pseudo_loads[v];
        for (ElementBasis* e : elements) entry[e] = Vector();
    }
    pseudo_loads_computed = false;
}

void OptDisplStateDerivBasis::get_Pseudo_Load(OptDesVarBasis* variable, GlobalVectorBasis& P) {
    if (!pseudo_loads_computed) comp_Element_Pseudo_Loads();
    // Clearing comes before the lookup, since the early return must leave P at zero and the
    // assembly below adds into it.
    P.set_All_Values(0.0);
    auto found = pseudo_loads.find(variable);
    if (found == pseudo_loads.end()) {
        rWarning("OptDisplStateDerivBasis::get_Pseudo_Load: Design Variable not available!");
        return;
    }
    for (const auto& entry : found->second) entry.first->assemble_Vec_Global(entry.second, P);
    add_Following_Load_Change(variable, step_Size(variable), 1.0, P);
}

void OptDisplStateDerivBasis::get_Element_Displ_Derivative(OptDesVarBasis* variable, ElementBasis* element,
                                                           Vector& out) {
    // The derived class has to set the flag while filling the store; otherwise each request would
    // compute everything again.
    if (!displ_derivatives_computed) comp_Pseudo_Loads();
    auto found = displ_derivatives.find(variable);
    if (found == displ_derivatives.end())
        OLVEX_FAIL_LINES(
            "Error in OptDisplStateDerivBasis::get_Element_Displ_Derivative:",
            olvex_log::format("State derivative %i: the design variable of node %i is not registered! Exit!", ID,
                              variable->get_Node_ID()));
    // For an element that was not registered, operator[] inserts an empty vector, which is then
    // what the caller receives.
    const Vector& stored = found->second[element];
    out.resize(stored.size(), false);
    out = stored;
}

OptDisplStateDerivBasis::Vector OptDisplStateDerivBasis::element_Pseudo_Load(OptDesVarBasis* variable,
                                                                             ElementBasis* element, double h) {
    return linear_Pseudo_Load(variable, element, h, false);
}

namespace {

// Builds the line that names the input block concerned. When no name is found it falls back to the
// ID, as in "OPT-STATE_DERIVATIVE 3".
std::string step_Length_Line(const OptDisplStateDerivBasis* derivative) {
    std::string block = input_names::name_Of(derivative, "OPT-STATE_DERIVATIVE", derivative->get_ID());
    if (block.empty()) block = "OPT-STATE_DERIVATIVE " + std::to_string(derivative->get_ID());
    return block +
           " takes the finite-difference step of its pseudo-loads as ETA times the mean edge length of the "
           "elements that a design variable moves; those elements must be membranes, quads, shells or solids. "
           "Exit!";
}

}  // namespace

double OptDisplStateDerivBasis::step_Size(OptDesVarBasis* variable) const {
    const std::vector<ElementBasis*> elements = variable->get_Step_Elements_In(analysis_Domain());
    // Avoids dividing by zero elements. Callers must treat a step of 0 as "no element pseudo load"
    // and not divide by it.
    if (elements.empty()) return 0.0;
    // The note lives until the function returns, so it covers the edge length calls below, whose
    // element types its text restricts.
    const FatalExitNote note(&step_Length_Line, this);
    double sum = 0.0;
    for (ElementBasis* e : elements) sum += e->comp_Mean_Edge_Length();
    // With ETA 0.001 and mean edge lengths 2 and 4 the step is 0.001 * 6 / 2 = 0.003.
    return eta * sum / static_cast<double>(elements.size());
}

}  // namespace Opt
