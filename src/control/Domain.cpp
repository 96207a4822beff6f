#include "control/Domain.h"

#include "control/Part.h"
#include "control/analysis/AnalysisBasis.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/elements/ElementOrientation.h"
#include "fem_kernel/material/MaterialBasis.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyBasis.h"
#include "output/LogSinks.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

Domain::Domain(int id, const std::vector<ElementBasis*>& element_list,
               const std::vector<PropertyBasis*>& property_list)
    : ID(id), elements(element_list), properties(property_list), grouping_valid(false) {
    for (ElementBasis* element : elements) element->set_master_nodes();
}

Domain::Domain(int id, const std::vector<ElementBasis*>& element_list) : Domain(id, element_list, {}) {}

Domain::~Domain() {}

void Domain::add_Element(ElementBasis* element) {
    elements.push_back(element);
    grouping_valid = false;
    element_index_valid = false;
}

bool Domain::holds_Element(const ElementBasis* element) const {
    if (!element_index_valid) {
        element_index.assign(elements.begin(), elements.end());
        std::sort(element_index.begin(), element_index.end(), std::less<const ElementBasis*>());
        element_index_valid = true;
    }
    return std::binary_search(element_index.begin(), element_index.end(), element, std::less<const ElementBasis*>());
}

std::vector<Node*>& Domain::get_Nodes() {
    if (nodes.empty()) collect_Nodes();
    return nodes;
}

std::vector<MaterialBasis*>& Domain::get_Materials() {
    if (materials.empty()) collect_Materials();
    return materials;
}

std::vector<Part*>& Domain::get_Parts() {
    if (parts.empty()) collect_Parts();
    return parts;
}

void Domain::collect_Nodes() {
    nodes.clear();
    // The support nodes of an element take equations where its matrices
    // couple them, whether or not an element of the domain holds them.
    for (ElementBasis* element : elements) {
        nodes.insert(nodes.end(), element->get_Nodes().begin(), element->get_Nodes().end());
        const std::vector<Node*>& support = element->get_Support_Nodes();
        nodes.insert(nodes.end(), support.begin(), support.end());
    }
    // Creation order, not memory address: the equation numbers must not
    // depend on where the allocator put the nodes. Each node has its own
    // creation index, so where the indices named lie close together each
    // node takes the place of its index in a table read out in order (the
    // elements name each node many times: a sort of all names costs more).
    long long lowest = std::numeric_limits<long long>::max(), highest = std::numeric_limits<long long>::min();
    for (const Node* node : nodes) {
        lowest = std::min(lowest, node->get_Creation_Index());
        highest = std::max(highest, node->get_Creation_Index());
    }
    const std::size_t span = nodes.empty() ? 0 : static_cast<std::size_t>(highest - lowest) + 1;
    if (span > 0 && span <= 4 * nodes.size()) {
        std::vector<Node*> by_Index(span, nullptr);
        for (Node* node : nodes) by_Index[static_cast<std::size_t>(node->get_Creation_Index() - lowest)] = node;
        nodes.clear();
        for (Node* node : by_Index)
            if (node != nullptr) nodes.push_back(node);
    } else {
        std::sort(nodes.begin(), nodes.end(),
                  [](const Node* a, const Node* b) { return a->get_Creation_Index() < b->get_Creation_Index(); });
        nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    }
    // The list held for the run: without the room of the elements' node
    // references it was gathered from (a tetrahedron mesh names each node
    // about 22 times).
    nodes.shrink_to_fit();
}

namespace {

// The distinct objects that the elements name through `of` (materials,
// parts), in ascending ID; elements without one are passed over.
template <class T, class Of>
void collect_Distinct_By_ID(const std::vector<ElementBasis*>& elements, Of of, std::vector<T*>& out) {
    out.clear();
    std::map<int, T*> by_id;
    for (ElementBasis* element : elements)
        if (T* object = of(element)) by_id[object->get_ID()] = object;
    for (const auto& entry : by_id) out.push_back(entry.second);
}

}  // namespace

void Domain::refuse_Invalid_Density(const char* where) const {
    if (const ElementBasis* element = element_With_Invalid_Density(elements))
        OLVEX_FAIL_LINES(olvex_log::heading(where),
                         invalid_Density_Line(*element,
                                              olvex_log::format("element %d of EL-DOMAIN %d", element->get_ID(), ID),
                                              "a mass needs"));
}

void Domain::refuse_Mixed_Shell_Orientation(const char* where) {
    if (shell_orientation_judged) return;
    shell_orientation_judged = true;
    if (const OrientationFault fault = find_Mixed_Orientation(elements, OrientationRule::Shells))
        OLVEX_FAIL_LINES(mixed_Orientation_Lines(
            where, fault,
            "Shell elements take the director at each node from the sum of the normals of the elements holding it."));
}

void Domain::collect_Materials() {
    collect_Distinct_By_ID(elements, [](ElementBasis* e) { return e->get_Material(); }, materials);
}

void Domain::collect_Parts() {
    collect_Distinct_By_ID(elements, [](ElementBasis* e) { return e->get_Part(); }, parts);
}

// The lists grow geometrically (push_back): a fixed step of extra room would
// copy a large group over and over, quadratic in its size.
void Domain::group_Elements_By_Property() {
    elements_by_property.clear();
    for (ElementBasis* element : elements) elements_by_property[element->get_Prop_ID()].push_back(element);
    grouping_valid = true;
}

std::map<int, std::vector<ElementBasis*>>& Domain::get_Elements_By_Property() {
    if (!grouping_valid) group_Elements_By_Property();
    return elements_by_property;
}

void Domain::store_Dof_Results(GlobalVectorBasis& vec, int result_key, double load_factor) {
    for (Node* node : get_Nodes()) node->store_Dof_Results(vec, result_key, load_factor);
}

void Domain::set_Status_2_Sys_Mat_Sparsity_Changed() {
    for (AnalysisBasis* analysis : analyses) analysis->set_Status_2_Sys_Mat_Sparsity_Changed();
}

void Domain::set_Status_2_Sys_Mat_Content_Changed() {
    for (AnalysisBasis* analysis : analyses) analysis->set_Status_2_Sys_Mat_Content_Changed();
}

void Domain::write_Restart_Data(RestartFile& file) {
    std::vector<Node*>& node_list = get_Nodes();
    for (Node* node : node_list) node->write_Restart_Data();
    for (Node* node : node_list) node->dump_Restart_Data(file);
    if (!node_list.empty()) Node::reset_Restart_Dump();
    for (PropertyBasis* property : properties) property->write_Restart_Data();
    for (PropertyBasis* property : properties) property->dump_Restart_Data(file);
    // Every restart file of the run gets its own property block.
    if (!properties.empty()) PropertyBasis::reset_Restart_Dump();
    for (ElementBasis* element : elements) element->write_Restart_Data();
    for (ElementBasis* element : elements) element->dump_Restart_Data(file);
    // Every restart file of the run gets its own element block.
    if (!elements.empty()) ElementBasis::reset_Restart_Dump();
}

void Domain::prepare_Node_Data4Output(int key, int*& ids, double*& x, double*& y, double*& z, unsigned& count) {
    count = static_cast<unsigned>(nodes.size());
    ids = new int[count];
    x = new double[count];
    y = new double[count];
    z = new double[count];
    for (unsigned i = 0; i < count; ++i) {
        Node* node = nodes[i];
        ids[i] = node->get_ID();
        boost::numeric::ublas::vector<double> v;
        if (!node->get_Node_Vector(key, v) || v.size() == 0)
            OLVEX_FAIL_LINES("Error in Domain::prepare_Node_Data4Output:",
                             "Domain::prepare_Node_Data4Output, node data with zero length! Exit!");
        x[i] = v(0);
        y[i] = v.size() >= 2 ? v(1) : 0.0;
        z[i] = v.size() >= 3 ? v(2) : 0.0;
    }
}
