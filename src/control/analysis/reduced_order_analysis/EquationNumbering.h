#ifndef OLVEX_CONTROL_ANALYSIS_REDUCED_ORDER_ANALYSIS_EQUATIONNUMBERING_H
#define OLVEX_CONTROL_ANALYSIS_REDUCED_ORDER_ANALYSIS_EQUATIONNUMBERING_H

#include <vector>

class Node;
class GlobalVectorBasis;

// Every analysis numbers the equations of its domain afresh, with its own
// solver's reordering. A problem that combines the results of two analyses
// on one domain (a reduction basis from an eigenvalue analysis, matrices of
// a dynamic analysis) records the numbering under which each result was
// made and carries vectors from one numbering to the other.
namespace equation_numbering {

// The equation numbers of every DOF of the nodes, in node order and DOF type
// order: for each DOF the length of its list (a DOF held by a condition may
// have none or several), then the numbers themselves.
std::vector<int> record(const std::vector<Node*>& nodes);

// The zero-based equation index under `to` of every zero-based equation
// index under `from`, both records of the same nodes. False when the two do
// not number the same unknowns (other DOFs free, other conditions, a
// different count of equations): no map exists then.
bool map_Between(const std::vector<int>& from, const std::vector<int>& to, std::vector<int>& map);

// A new vector (owned by the caller) with entry map[i] := x(i).
GlobalVectorBasis* permuted(GlobalVectorBasis* x, const std::vector<int>& map);

}  // namespace equation_numbering

#endif
