#ifndef OLVEX_FEM_KERNEL_ELEMENTS_ELEMENTORIENTATION_H
#define OLVEX_FEM_KERNEL_ELEMENTS_ELEMENTORIENTATION_H

// Whether the surface elements of a mesh are numbered the same way round.
//
// A membrane or shell element's node order gives its normal (right-hand rule)
// and the side on which a line along one of its edges lies. Two elements of
// one kind and one Part that are the only two elements holding an edge are
// numbered the same way round when they run that edge in opposite
// directions. Where they run it the same way, their normals point to opposite
// sides of the surface: node directors, which sum the normals, cancel there,
// and the two elements beside a line lie on the same side of it.
//
// Not judged: edges held by one element or by three or more (membrane and
// shell elements anywhere in the model count), pairs of two Parts or of two
// kinds, and every other element kind (trusses, cables, solids).

#include "output/LogSinks.h"

#include <string>
#include <vector>

class ElementBasis;
class Node;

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
// runs a shared edge the same way, or an empty fault. Only the listed
// elements are judged; an edge map keyed by the sorted node pair finds the
// holders, so the cost is linear in the elements.
OrientationFault find_Mixed_Orientation(const std::vector<ElementBasis*>& elements);

// The line naming the two elements, their kind and Part and the edge.
std::string mixed_Orientation_Pair(const OrientationFault& fault);
// The remedy: number every element of the Part the same way round.
std::string mixed_Orientation_Remedy(const OrientationFault& fault);
// The fatal message for a fault: the heading of `where`, the pair, `need`
// (what the analysis takes from the node order) and the remedy with "Exit!".
olvex_log::Lines mixed_Orientation_Lines(const char* where, const OrientationFault& fault, const std::string& need);

#endif
