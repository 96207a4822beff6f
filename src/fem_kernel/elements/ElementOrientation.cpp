#include "fem_kernel/elements/ElementOrientation.h"

#include "control/Part.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"

#include <algorithm>
#include <map>
#include <unordered_set>
#include <utility>

namespace {

const int kShell8 = 5, kMembrane = 7;

using Edge = std::pair<const Node*, const Node*>;  // the lower address first

// The elements holding one edge, as far as the list goes: the first two and
// whether each runs the edge from Edge::first to Edge::second.
struct Holders {
    int count = 0;
    ElementBasis* element[2] = {nullptr, nullptr};
    bool forward[2] = {false, false};
};

Edge key_Of(const Node* a, const Node* b) { return a < b ? Edge(a, b) : Edge(b, a); }

// Membrane and shell elements of the whole model that hold both nodes.
int holders_In_Model(Node* a, const Node* b) {
    std::unordered_set<const ElementBasis*> seen;
    for (ElementBasis* element : a->get_Neighbour_Elem_List()) {
        if (!is_Oriented_Surface_Element(element) || seen.count(element)) continue;
        const std::vector<Node*>& nodes = element->get_Nodes();
        if (std::find(nodes.begin(), nodes.end(), b) != nodes.end()) seen.insert(element);
    }
    return static_cast<int>(seen.size());
}

const char* kind_Of(ElementBasis* element) {
    return element->get_Element_Type() == kMembrane ? "Membrane" : "Shell";
}

int part_Id(ElementBasis* element) { return element->get_Part() ? element->get_Part()->get_ID() : 0; }

}  // namespace

bool is_Oriented_Surface_Element(ElementBasis* element) {
    const int type = element->get_Element_Type();
    return type == kMembrane || type == kShell8;
}

OrientationFault find_Mixed_Orientation(const std::vector<ElementBasis*>& elements) {
    std::map<Edge, Holders> edges;
    for (ElementBasis* element : elements) {
        if (!is_Oriented_Surface_Element(element)) continue;
        const std::vector<Node*>& nodes = element->get_Nodes();
        const size_t n = nodes.size();
        for (size_t i = 0; i < n; ++i) {
            const Node* a = nodes[i];
            const Node* b = nodes[(i + 1) % n];
            if (a == b) continue;
            const Edge key = key_Of(a, b);
            Holders& h = edges[key];
            if (h.count < 2) {
                h.element[h.count] = element;
                h.forward[h.count] = (a == key.first);
            }
            ++h.count;
        }
    }

    for (ElementBasis* element : elements) {
        if (!is_Oriented_Surface_Element(element)) continue;
        const std::vector<Node*>& nodes = element->get_Nodes();
        const size_t n = nodes.size();
        for (size_t i = 0; i < n; ++i) {
            Node* a = nodes[i];
            Node* b = nodes[(i + 1) % n];
            if (a == b) continue;
            const Holders& h = edges[key_Of(a, b)];
            if (h.count != 2 || h.element[0] != element) continue;
            ElementBasis* other = h.element[1];
            if (other == element || other->get_Element_Type() != element->get_Element_Type() ||
                other->get_Part() != element->get_Part() || h.forward[0] != h.forward[1])
                continue;
            // A third holder outside the list makes the edge a joint.
            if (holders_In_Model(a, b) != 2) continue;
            return OrientationFault{element, other, a, b};
        }
    }
    return OrientationFault{};
}

std::string mixed_Orientation_Pair(const OrientationFault& fault) {
    return olvex_log::format("%s elements %d and %d of Part %d both run their shared edge from node %d to node %d: "
                             "they are not numbered the same way round.",
                             kind_Of(fault.first), fault.first->get_ID(), fault.second->get_ID(),
                             part_Id(fault.first), fault.from->get_ID(), fault.to->get_ID());
}

std::string mixed_Orientation_Remedy(const OrientationFault& fault) {
    return olvex_log::format("Number every element of Part %d the same way round (two elements that share an edge "
                             "run it in opposite directions).",
                             part_Id(fault.first));
}

olvex_log::Lines mixed_Orientation_Lines(const char* where, const OrientationFault& fault, const std::string& need) {
    return olvex_log::headed(where, {mixed_Orientation_Pair(fault), need, mixed_Orientation_Remedy(fault) + " Exit!"});
}
