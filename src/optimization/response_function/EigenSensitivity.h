#ifndef OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_EIGENSENSITIVITY_H
#define OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_EIGENSENSITIVITY_H

// The frame that the semi-analytic eigenvalue gradients share: forward
// differences of the element stiffness and mass matrices of the elements a
// design variable influences, and the modal masses that turn the stored
// modes' Rayleigh terms into eigenvalue derivatives whatever scaling the eigen
// solver gave the modes.

#include <boost/numeric/ublas/matrix.hpp>

#include <functional>
#include <vector>

class AnalysisEigenvalue;
class ElementBasis;

namespace Opt {

class OptDesVarBasis;

using EigenMatrix = boost::numeric::ublas::matrix<double>;

// dK x for one element: the forward difference of its stiffness applied to
// x as stiffness_Change_Times does (the rigid-body part of x exactly; with
// `exact`, an element whose stiffness does not leave its rigid-body modes
// free has the rotation-rotation block of dK removed). The mass derivative
// is taken whole: it does not vanish on rigid rotations.
using StiffnessChange =
    std::function<boost::numeric::ublas::vector<double>(const boost::numeric::ublas::vector<double>&)>;

// For every element of `elements` (those of the variable's influenced
// elements that the response feels): K and M (mass option 0) before and
// after one perturbation of the variable by eta times the mean of the
// elements' mean edge lengths, then visit(element, dK, dM, R) with the
// forward differences (dK as its product with a vector) and, when `exact`,
// the element's rigid-body rotation vectors as the columns of R (taken
// before the perturbation; empty otherwise). The variable is restored before
// the visits. Returns false, visiting nothing, for no elements.
bool visit_Element_Matrix_Derivatives(
    OptDesVarBasis* variable, const std::vector<ElementBasis*>& elements, double eta, bool exact,
    const std::function<void(ElementBasis*, const StiffnessChange&, const EigenMatrix&, const EigenMatrix&)>& visit);

// phi^T M phi of every stored mode of the analysis (solved before), in mode
// order. A mode without positive modal mass ends the run.
std::vector<double> modal_Masses(AnalysisEigenvalue* analysis);

// x^T A x; where x is longer than A (element DOFs over the assembly nodes, A
// over the own nodes, whose DOFs come first), over x's leading entries.
double quadratic_Form(const EigenMatrix& A, const boost::numeric::ublas::vector<double>& x);

}  // namespace Opt

#endif
