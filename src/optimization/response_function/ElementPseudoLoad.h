#ifndef OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_ELEMENTPSEUDOLOAD_H
#define OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_ELEMENTPSEUDOLOAD_H

// The semi-analytic derivatives that the adjoint responses combine with their
// adjoint solution: the pseudo load of one element, the derivative of its
// residual with respect to one design variable by a forward difference of
// the element's matrices and loads, at the displacements stored in its DOFs.

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

class ElementBasis;
class GlobalVectorBasis;
class AnalysisStaGeoNonLin;

namespace Opt {

class OptDesVarBasis;

using PseudoLoad = boost::numeric::ublas::vector<double>;

// The linear stiffness of an element at one design, with the element's
// rigid-body modes: three translations and three rotations as columns
// (empty when the element has no rotation modes, or when its stiffness does
// not leave them free, as with a bedding).
struct StiffnessState {
    boost::numeric::ublas::matrix<double> K;
    boost::numeric::ublas::matrix<double> rigid;
};
StiffnessState stiffness_State(ElementBasis* element);
// The same for a stiffness K of the element computed already.
StiffnessState stiffness_State(ElementBasis* element, const boost::numeric::ublas::matrix<double>& K);

// dK u for the forward difference dK = (K1 - K0) / h of two states of one
// element. The displacements of an element far from the supports are mostly
// rigid-body motion, which the difference of two nearly equal stiffnesses
// turns into noise of the order eps |K| |u| / h. With rigid-body modes the
// displacements are split by least squares into u = T t + R0 r + d and
// dK u = dK d - K0 (R1 - R0) r / h: dK leaves translations alone, and
// K(s) R(s) = 0 for every design gives dK R = -K dR. Both terms are free of
// that cancellation, so the result stays accurate for steps down to 1e-8 of
// the element size. Without modes, dK u itself, with the rotation-rotation block of
// dK removed first when `exact_rotations` (orthonormal rotations) is given.
PseudoLoad stiffness_Change_Times(const StiffnessState& s0, const StiffnessState& s1, double h,
                                  const PseudoLoad& u, const boost::numeric::ublas::matrix<double>* exact_rotations);

// (F1 - F0) / h of the prestress forces F0, F1 of two states of an element
// (ElementBasis::calc_Prestress_Forces; an empty one is zero), of `size`.
PseudoLoad prestress_Change(const PseudoLoad& F0, const PseudoLoad& F1, double h, size_t size);

// Linear statics: p = -dK u + df - dF_pre, with dK = (K(s + h) - K(s)) / h of the
// linear element stiffness applied as stiffness_Change_Times does, df
// likewise of the element loads (only when the element carries loads) and u
// the element displacements of result key 1; dF_pre likewise of the
// prestress forces on the reference geometry, which the analysis subtracts
// from its loads. With `exact` the part of dK
// within the element's rigid-body rotations is removed (the split does so
// by itself). The variable is perturbed by h and restored.
PseudoLoad linear_Pseudo_Load(OptDesVarBasis* variable, ElementBasis* element, double h, bool exact);

// Adds scale (f(s + h) - f(s)) / h of the node loads that follow the
// variable's moves (design loads integrated again over the moved mesh,
// Opt::OptDesVarBasis::get_Following_Loads) into the global vector P, over
// the equations of their DOFs: the load part of a pseudo load. Nothing
// without such loads or with h = 0. The variable is perturbed by h and
// restored.
void add_Following_Load_Change(OptDesVarBasis* variable, double h, double scale, GlobalVectorBasis& P);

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

// Brings a nonlinear static analysis to the end of its load path on the
// current design: the rest of the load-step loop while it has not run to its
// end, else the step it ended with again (the design may have moved since).
// Returns whether that step converged.
bool run_To_End_Of_Load_Path(AnalysisStaGeoNonLin* analysis);

}  // namespace Opt

#endif
