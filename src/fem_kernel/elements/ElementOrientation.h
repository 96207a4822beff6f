#ifndef OLVEX_FEM_KERNEL_ELEMENTS_ELEMENTORIENTATION_H
#define OLVEX_FEM_KERNEL_ELEMENTS_ELEMENTORIENTATION_H

// Whether the surface elements of a mesh are numbered the same way round.
//
// A membrane or shell element's node order gives its normal (right-hand rule)
// and the side on which a line along one of its edges lies. Two membrane or
// shell elements that are the only two such elements of the model holding an
// edge are numbered the same way round when they run that edge in opposite
// directions. Where they run it the same way, their normals point to opposite
// sides of the surface: node directors, which sum the normals, cancel there,
// and the two elements beside a line lie on the same side of it.
//
// Two rules say which of these pairs are judged:
//  - OnePart (the flattening of cutting patterns, Part by Part): pairs of one
//    kind and one Part only.
//  - Directors (everything that takes the surface normal at a node from the
//    sum of its elements' normals: geodesic lines, mesh regularizations,
//    the director of a design variable): pairs whatever their Parts and
//    kinds, except a pair whose unit normals point to the same side,
//    n1 . n2 >= 0.1 (reference geometry; a triangle's normal from its first
//    two edges, a quadrilateral's from the cross product of its diagonals).
//    Such a pair folds back on itself at the edge, as the roof and the floor
//    of a cushion at its rim or two plies on the same nodes: its normals add
//    at the node, and it is sound.
//
// Never judged: edges held by one element or by three or more (membrane and
// shell elements anywhere in the model count), and every other element kind
// (trusses, cables, solids).

#include "output/LogSinks.h"

#include <string>
#include <vector>

class ElementBasis;
class Node;

enum class OrientationRule { OnePart, Directors };

struct OrientationFault {
    ElementBasis* first = nullptr;   // the one met first in the list given
    ElementBasis* second = nullptr;
    Node* from = nullptr;            // both run their shared edge from this node ...
    Node* to = nullptr;              // ... to this one
    explicit operator bool() const { return first != nullptr; }
};

// Whether the element is judged: a membrane or a shell element (their node
// lists are the corners of a triangle or quadrilateral in order).
bool is_Oriented_Surface_Element(ElementBasis* element);

// The first pair of the given elements (in list order, then edge order) that
// runs a shared edge the same way and that the rule judges, or an empty
// fault. Only the listed elements are judged; an edge map keyed by the
// sorted node pair finds the holders, so the cost is linear in the elements.
OrientationFault find_Mixed_Orientation(const std::vector<ElementBasis*>& elements, OrientationRule rule);

// The line naming the two elements, their kinds and Parts and the edge.
std::string mixed_Orientation_Pair(const OrientationFault& fault);
// The remedy: number every element of the Part the same way round, or, for
// a pair of two Parts, the elements of both where they meet.
std::string mixed_Orientation_Remedy(const OrientationFault& fault);
// The fatal message for a fault: the heading of `where`, the pair, `need`
// (what the analysis takes from the node order) and the remedy with "Exit!".
olvex_log::Lines mixed_Orientation_Lines(const char* where, const OrientationFault& fault, const std::string& need);

#endif
