/*
 * Exchanges one surface mesh with the partner: geometry goes out, nodal results go out and nodal
 * forces come in. Sending the geometry fills the node list, and its order fixes the layout of the
 * later messages, three values per node. It therefore has to run before results or forces are
 * exchanged. The caller's tag is advanced by one after each mesh, result or force message group.
 */
#include "interface/CoupledPartition2D.h"

#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "interface/Communicator.h"
#include "output/LogSinks.h"

#include <numeric>

void CoupledPartition2D::send_Geometry(int& tag, Communicator& comm) {
    prepare_Geometry();
    node_coords.clear();
    std::vector<double> coords;
    coords.reserve(3 * nodes.size());
    for (Node* node : nodes) {
        node_coords.push_back({node->get_X(), node->get_Y(), node->get_Z()});
        coords.insert(coords.end(), node_coords.back().begin(), node_coords.back().end());
    }
    check_Mesh_Tags(1, "Error in CoupledPartition2D::send_Geometry:");
    // Nodes are numbered from 0 in list order, so these numbers agree with the indices in
    // element_local_indices.
    std::vector<int> numbers(nodes.size());
    std::iota(numbers.begin(), numbers.end(), 0);
    send_Mesh(tag, mesh_tags[0], coords, numbers, element_local_indices, comm);
    ++tag;
}

void CoupledPartition2D::send_Displacements(GlobalVectorBasis&, int&, Communicator&) {
    rError("Error in CoupledPartition2D::send_Displacements not implemented");
}

void CoupledPartition2D::send_Results(int key, int& tag, Communicator& comm) {
    const std::vector<int> types = first_Element_Dof_Types();
    for (size_t t = 0; t < mesh_tags.size(); ++t) {
        std::vector<double> values;
        values.reserve(3 * nodes.size());
        for (Node* node : nodes) {
            const std::vector<double> r = node_Results(node, key, types, 3);
            // node_Results may return more than three values; copying just three keeps the fixed
            // stride per node.
            values.insert(values.end(), r.begin(), r.begin() + 3);
        }
        const int count = static_cast<int>(values.size());
        comm.send_Doubles(values.data(), count, tag);
        ++tag;
    }
}

void CoupledPartition2D::receive_Forces(GlobalVectorBasis& vec, int& tag, Communicator& comm) {
    for (size_t t = 0; t < mesh_tags.size(); ++t) {
        const std::vector<double> f = receive(3 * static_cast<int>(nodes.size()), tag, comm);
        // Node i owns entries 3i to 3i+2, so f[6], f[7] and f[8] belong to node 2.
        for (size_t i = 0; i < nodes.size(); ++i)
            for (int c = 0; c < 3; ++c) add_Force(vec, nodes[i], DISP_X + c, f[3 * i + c]);
        ++tag;
    }
}
