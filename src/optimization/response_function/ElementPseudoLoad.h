#ifndef OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_ELEMENTPSEUDOLOAD_H
#define OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_ELEMENTPSEUDOLOAD_H

// The semi-analytic derivatives that the adjoint responses combine with their
// adjoint solution: the pseudo load of one element, the derivative of its
// residual with respect to one design variable by a forward difference of
// the element's matrices and loads, at the displacements stored in its DOFs.

#include <boost/numeric/ublas/vector.hpp>

class ElementBasis;
class AnalysisStaGeoNonLin;

namespace Opt {

class OptDesVarBasis;

using PseudoLoad = boost::numeric::ublas::vector<double>;

// Linear statics: p = -dK u + df, with dK = (K(s + h) - K(s)) / h of the
// linear element stiffness, df likewise of the element loads (only when the
// element carries loads) and u the element displacements of result key 1.
// With `exact` the part of dK within the element's rigid-body rotations is
// removed first. The variable is perturbed by h and restored.
PseudoLoad linear_Pseudo_Load(OptDesVarBasis* variable, ElementBasis* element, double h, bool exact);

// Nonlinear statics at load factor `lambda`: p = -(F(s + h) - F(s)) / h of
// the element's internal forces at the displacements in its DOFs, plus
// lambda (f(s + h) - f(s)) / h of its loads when it carries loads (the
// analysis applies lambda times the reference loads). When `load_change` is
// given it receives the load part alone (zero without loads). The variable is
// perturbed by h and restored.
PseudoLoad nonlinear_Pseudo_Load(OptDesVarBasis* variable, ElementBasis* element, double h, double lambda,
                                 PseudoLoad* load_change = nullptr);

// Drives a nonlinear static analysis for one evaluation of a response:
// - not a new iteration (a line-search trial design): the current load step
//   again, on the current geometry;
// - a new iteration at optimization step 1: the whole load-step loop;
// - a new iteration at any other step: one load step further (the same step
//   with `load_constant`).
// Returns whether the last load step converged.
bool run_Nonlinear_Analysis(AnalysisStaGeoNonLin* analysis, int step, bool new_iteration, bool load_constant);

}  // namespace Opt

#endif
