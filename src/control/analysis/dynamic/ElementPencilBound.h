#ifndef OLVEX_CONTROL_ANALYSIS_DYNAMIC_ELEMENTPENCILBOUND_H
#define OLVEX_CONTROL_ANALYSIS_DYNAMIC_ELEMENTPENCILBOUND_H

#include <vector>

class ElementBasis;

// An upper bound of the highest eigenvalue omega^2 of K x = omega^2 M x
// assembled from the elements' linear stiffness and mass, free of supports
// (supports, couplings and node masses only lower it), element by element:
// if every element stiffness K_e and some mass N_e over the same DOFs with
// sum_e N_e <= M (in the quadratic form) satisfy K_e <= lambda_e N_e, then
// x'K x = sum_e x_e'K_e x_e <= max_e lambda_e x'M x.
//
// An element whose matrices span only its own nodes takes N_e = M_e, its
// own mass. An element whose stiffness spans support nodes (nodes it does
// not hold, whose mass it does not have) keeps the share 0.9 of its own mass
// and lends the diagonal 0.1 theta_f diag(M_f) (theta_f the least
// eigenvalue of diag(M_f)^-1/2 M_f diag(M_f)^-1/2, so M_f - theta_f
// diag(M_f) >= 0) to a pool at its nodes; each DOF's pool goes to the
// elements that take the node as a support node, in proportion to their
// diagonal stiffness there. The DOFs at support nodes whose rows of K_e are
// zero (the director columns) are left out of that element's pencil.
//
// Infinity where some DOF an element acts on has no mass (no finite bound),
// 0 for no elements.
double elements_Pencil_Bound(const std::vector<ElementBasis*>& elements);

#endif
