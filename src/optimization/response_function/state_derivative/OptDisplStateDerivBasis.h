#ifndef OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_STATE_DERIVATIVE_OPTDISPLSTATEDERIVBASIS_H
#define OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_STATE_DERIVATIVE_OPTDISPLSTATEDERIVBASIS_H

#include <boost/numeric/ublas/vector.hpp>

#include <map>
#include <vector>

class Domain;
class ElementBasis;
class GlobalVectorBasis;

namespace Opt {

class OptDesVarBasis;

// Derivatives of the displacement state with respect to design variables,
// by semi-analytic pseudo loads. Responses register their variables, then
// ask: the adjoint method for the global pseudo load P_v of a variable (the
// right-hand side of K du/dv = P_v), the direct method for du/dv on chosen
// elements. Everything registered is computed at the first request after a
// registration and kept until the next registration of the same method.
//
// Each method has its own store and its own computed flag: computing one
// store leaves the other one's state alone.
class OptDisplStateDerivBasis {
public:
    using Vector = boost::numeric::ublas::vector<double>;
    // Per variable: element -> vector in the element's own DOF order.
    using ElementVectors = std::map<ElementBasis*, Vector>;
    using Store = std::map<OptDesVarBasis*, ElementVectors>;

    OptDisplStateDerivBasis(int id, double eta, int grad, int sa, int fda);
    virtual ~OptDisplStateDerivBasis() {}
    OptDisplStateDerivBasis(const OptDisplStateDerivBasis&) = delete;
    OptDisplStateDerivBasis& operator=(const OptDisplStateDerivBasis&) = delete;

    // Direct method: fills the displacement-derivative store.
    virtual void comp_Pseudo_Loads() = 0;
    // Adjoint method: fills the pseudo-load store.
    virtual void comp_Element_Pseudo_Loads() = 0;

    // Direct method: registers (v, element) for every v of the list; an
    // existing entry is emptied. A computed store is emptied first.
    void register_Design_Variables4Element(const std::vector<OptDesVarBasis*>& variables, ElementBasis* element);
    // Adjoint method: registers each new variable with its influenced
    // elements in the analysis's domain; a variable already present keeps
    // its elements. A computed
    // store is emptied first.
    void register_Design_Variables(const std::vector<OptDesVarBasis*>& variables);
    // P := the global pseudo load of v: its elements' pseudo loads and the
    // change of the node loads that follow it. A variable without pseudo
    // loads warns and gives P = 0.
    void get_Pseudo_Load(OptDesVarBasis* variable, GlobalVectorBasis& P);
    // out := du/dv on the element's DOFs (empty for an element not
    // registered with v). A variable that was not registered ends the run.
    void get_Element_Displ_Derivative(OptDesVarBasis* variable, ElementBasis* element, Vector& out);

    int get_ID() const { return ID; }
    double get_Eta() const { return eta; }
    int get_Grad() const { return grad; }
    int get_SA() const { return sa; }
    int get_FDA() const { return fda; }
    const Store& get_Displ_Derivative_Store() const { return displ_derivatives; }
    const Store& get_Pseudo_Load_Store() const { return pseudo_loads; }
    bool is_Displ_Derivative_Computed() const { return displ_derivatives_computed; }
    bool is_Pseudo_Load_Computed() const { return pseudo_loads_computed; }

protected:
    // The domain of the analysis whose state is differentiated (none: every
    // influenced element counts): pseudo loads are taken on its elements
    // only, the only ones with stiffness in its equations.
    virtual const Domain* analysis_Domain() const { return nullptr; }
    // The element pseudo load -dK u_e (+ df_e when the element carries
    // loads) of the variable for the step h (linear_Pseudo_Load), with the
    // element displacements of result key 1.
    static Vector element_Pseudo_Load(OptDesVarBasis* variable, ElementBasis* element, double h);
    // ETA times the mean of the mean edge lengths of the variable's step
    // elements in the analysis's domain; 0 without elements.
    double step_Size(OptDesVarBasis* variable) const;

    int ID;
    double eta;
    int grad;
    int sa;
    int fda;
    Store displ_derivatives;
    Store pseudo_loads;
    bool displ_derivatives_computed = false;
    bool pseudo_loads_computed = false;
};

}  // namespace Opt

#endif
