#ifndef OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCSTRAINENERGYBASIS_H
#define OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCSTRAINENERGYBASIS_H

#include "optimization/response_function/OptRespFuncBasis.h"

namespace Opt {

// The family of strain-energy responses. Its adjoint semi-analytic gradient
// sends each design variable to the derivative of its category: position
// variables (0) to the Nodecoor operation, node-load variables (1) to the
// NodeLoad operation; other categories get 0. For the linear kinds the
// displacements serve as their own adjoint:
//   dW/ds = sum_e (u_e . df_e - 1/2 u_e^T dK_e u_e).
class OptRespFuncStrainEnergyBasis : public OptRespFuncBasis {
public:
    using OptRespFuncBasis::OptRespFuncBasis;

    void comp_Gradients_Adjoint_Semi_Analytic(GlobalVectorBasis& gradient, bool exact) override;
    // derivative: receives the derivative of the unweighted strain energy.
    virtual void comp_Gradients_Adjoint_Semi_Analytic_Nodecoor(OptDesVarBasis* variable, double& derivative,
                                                               bool exact) = 0;
    virtual void comp_Gradients_Adjoint_Semi_Analytic_NodeLoad(OptDesVarBasis* variable, double& derivative,
                                                               bool exact) = 0;

protected:
    // The position derivative over the variable's response elements, with
    // the element displacements of result key 1. With `per_element` the
    // variable is perturbed and restored around each element (with the
    // rigid-body correction when `exact`), else once for all elements (no
    // correction). With `prestress_loads` the analysis solved K u = f - F_pre
    // (linear statics) and the change of the prestress forces F_pre enters
    // as a load. A variable without influenced elements gives 0.
    double position_Derivative(OptDesVarBasis* variable, bool exact, bool per_element, bool prestress_loads = false);
    // ((f1 - f0) . u) / ETA for the node load of a node-load variable,
    // perturbed by ETA; f0, f1 assembled into new zero vectors of u's size.
    double node_Load_Derivative(OptDesVarBasis* variable, GlobalVectorBasis& u);
};

}  // namespace Opt

#endif
