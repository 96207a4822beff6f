/*
 * Supplies the steps shared by the partition kinds: collecting the distinct nodes of the elements,
 * packing a mesh into messages, reading nodal results and adding received forces to a global
 * vector. The node list and the local element indices are built together by prepare_Geometry, and
 * derived classes size and order their messages by them. Helpers that take the tag by value leave
 * advancing it to their callers.
 */
#include "interface/CoupledPartitionBasis.h"

#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "interface/Communicator.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "output/LogSinks.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

CoupledPartitionBasis::CoupledPartitionBasis(std::vector<ElementBasis*> element_list, std::vector<int> header_values,
                                             std::vector<int> tags)
    : elements(std::move(element_list)), header(std::move(header_values)), mesh_tags(std::move(tags)) {
    // Ensures exactly four header entries: missing ones become 0 and surplus ones are dropped.
    header.resize(4, 0);
}

// The default operations just log a message. They send and receive nothing and leave the tag where
// it was.
void CoupledPartitionBasis::send_Geometry(int&, Communicator&) {
    rInfo("Function send_Geometry() is not yet defined for this partition case!");
}

void CoupledPartitionBasis::send_Displacements(GlobalVectorBasis&, int&, Communicator&) {
    rInfo("Function send_Results() is not yet defined for this partition case!");
}

void CoupledPartitionBasis::send_Results(int, int&, Communicator&) {
    rInfo("Function send_Results() is not yet defined for this partition case!");
}

void CoupledPartitionBasis::receive_Forces(GlobalVectorBasis&, int&, Communicator&) {
    rInfo("Function receive_Forces() is not yet defined for this partition case!");
}

// Numbers the nodes by first appearance across the elements. Elements with node ids 5, 8, 9 and 9,
// 8, 12 give the node ids 5, 8, 9, 12 and the local indices 0, 1, 2 and 2, 1, 3.
void CoupledPartitionBasis::prepare_Geometry() {
    element_node_ids.assign(elements.size(), std::vector<int>());
    element_local_indices.assign(elements.size(), std::vector<int>());
    std::unordered_map<int, int> index_of;
    // Seeding the map with the ids already known lets a repeated call keep the old indices and add
    // no node twice.
    for (size_t k = 0; k < node_ids.size(); ++k) index_of.emplace(node_ids[k], static_cast<int>(k));
    for (size_t e = 0; e < elements.size(); ++e) {
        for (Node* node : elements[e]->get_Nodes()) {
            const int id = node->get_ID();
            element_node_ids[e].push_back(id);
            // The size of node_ids is the next free index. If the id is already present, emplace
            // changes nothing and returns the existing entry, so shared nodes keep their first
            // index.
            auto found = index_of.emplace(id, static_cast<int>(node_ids.size()));
            if (found.second) {
                node_ids.push_back(id);
                nodes.push_back(node);
            }
            element_local_indices[e].push_back(found.first->second);
        }
    }
}

// Sends five messages under one tag, so their order is what tells them apart: sizes, coordinates,
// node numbers, node counts per element, topology. coords must hold three values for each entry of
// node_numbers, because the coordinate count is derived from n.
void CoupledPartitionBasis::send_Mesh(int tag, int mesh_tag, const std::vector<double>& coords,
                                      const std::vector<int>& node_numbers,
                                      const std::vector<std::vector<int>>& element_nodes, Communicator& comm) {
    const int n = static_cast<int>(node_numbers.size());
    const int m = static_cast<int>(element_nodes.size());
    const int sizes[3] = {n, m, mesh_tag};
    const int three = 3, n3 = 3 * n, m4 = 4 * m;
    comm.send_Ints(sizes, three, tag);
    comm.send_Doubles(coords.data(), n3, tag);
    comm.send_Ints(node_numbers.data(), n, tag);
    std::vector<int> counts;
    counts.reserve(element_nodes.size());
    for (const std::vector<int>& e : element_nodes) counts.push_back(static_cast<int>(e.size()));
    comm.send_Ints(counts.data(), m, tag);
    std::vector<int> topology;
    // Four slots per element regardless of shape, matching the count m4. A triangle 0, 1, 2 and a
    // quadrilateral 1, 3, 4, 2 become 0, 1, 2, -1, 1, 3, 4, 2.
    topology.reserve(4 * element_nodes.size());
    for (const std::vector<int>& e : element_nodes) {
        // Any other node count would break the fixed stride of four.
        if (e.size() != 3 && e.size() != 4) {
            OLVEX_FAIL_LINES("Error in CoupledPartition2D::send_Geometry:",
                             "Element has unvalid number of Nodes - exit");
        }
        topology.insert(topology.end(), e.begin(), e.end());
        // The partner reads a triangle's node count from message 4.
        if (e.size() == 3) topology.push_back(-1);
    }
    comm.send_Ints(topology.data(), m4, tag);
}

// The first element stands for the whole partition, so its DOF types are used for the nodes of all
// elements. Without elements the list is empty.
std::vector<int> CoupledPartitionBasis::first_Element_Dof_Types() const {
    std::vector<int> types;
    if (!elements.empty()) elements.front()->get_Dof_Types(types);
    return types;
}

std::vector<double> CoupledPartitionBasis::node_Results(Node* node, int key, const std::vector<int>& dof_types,
                                                        size_t size) {
    Node::Vector r;
    if (!node->get_Dof_Results(key, dof_types, r)) {
        OLVEX_FAIL_LINES("Error in CoupledPartition3Dclosed::send_Results:",
                         olvex_log::format("Bad answer: node %d has no results under key %d for the DOFs of the "
                                           "interface elements. Exit!",
                                           node->get_ID(), key));
    }
    // At least size entries, zero-filled, so callers can index up to size - 1 even if the node
    // returned fewer; longer results are kept whole.
    std::vector<double> out(std::max(size, r.size()), 0.0);
    for (size_t i = 0; i < r.size(); ++i) out[i] = r(i);
    return out;
}

std::vector<double> CoupledPartitionBasis::receive(int count, int tag, Communicator& comm) {
    // Zeroed first: a channel that delivers nothing adds no forces.
    std::vector<double> buffer(static_cast<size_t>(count), 0.0);
    comm.receive_Doubles(buffer.data(), count, tag);
    return buffer;
}

void CoupledPartitionBasis::add_Force(GlobalVectorBasis& vec, Node* node, int dof_type, double value) {
    std::vector<int> eqns;
    std::vector<double> weights;
    node->get_Eqn_Nr_And_Weight(dof_type, eqns, weights);
    // Equation numbers count from 1, hence the shift by one. A DOF with no number, or with one
    // that is not positive, takes no force. Values are added, so contributions from several faces
    // or partitions accumulate.
    if (!eqns.empty() && eqns.front() > 0) vec.add_Value_At(eqns.front() - 1, value);
}

std::vector<double> CoupledPartitionBasis::surface_Point(Node* node, double factor) {
    std::vector<double> p = node->get_Surface_Node_Coords(factor);
    // Forces exactly three coordinates, on which the stride of the coordinate arrays relies.
    p.resize(3, 0.0);
    return p;
}

void CoupledPartitionBasis::check_Mesh_Tags(size_t count, const char* heading) const {
    if (mesh_tags.size() == count) return;
    OLVEX_FAIL_LINES(heading, "No valid number of Meshtags! Exit!");
}

// Follows the order of the node list, so prepare_Geometry has to run first; otherwise the result
// is empty.
std::vector<double> CoupledPartitionBasis::face_Coords(double factor) const {
    std::vector<double> coords;
    coords.reserve(3 * nodes.size());
    for (Node* node : nodes) {
        const std::vector<double> p = surface_Point(node, factor);
        coords.insert(coords.end(), p.begin(), p.end());
    }
    return coords;
}
