/*
 * Exchanges the upper and the lower face of a shell as two meshes that share one node list and one
 * topology. Each operation handles the upper face first and the lower second, and advances the tag
 * after each face. Sending the geometry collects the nodes on which the result and force messages
 * depend, so it comes first.
 */
#include "interface/CoupledPartition3D.h"

#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "interface/Communicator.h"
#include "output/LogSinks.h"

#include <numeric>

void CoupledPartition3D::send_Geometry(int& tag, Communicator& comm) {
    check_Mesh_Tags(2, "Error in CoupledPartition3D::send_Geometry:");
    // Has to precede send_Faces, which reads the node list and the local indices built here.
    prepare_Geometry();
    rInfo("Partition contains %i Nodes", static_cast<int>(nodes.size()));
    send_Faces(tag, comm);
}

void CoupledPartition3D::send_Faces(int& tag, Communicator& comm) {
    std::vector<int> numbers(nodes.size());
    std::iota(numbers.begin(), numbers.end(), 0);
    const double factors[2] = {1.0, -1.0};
    for (int face = 0; face < 2; ++face) {
        // Both faces use the same numbers and elements; just the coordinates and the mesh tag
        // differ. Node i is thus one shell node seen from two sides.
        send_Mesh(tag, mesh_tags[face], face_Coords(factors[face]), numbers, element_local_indices, comm);
        ++tag;
    }
}

void CoupledPartition3D::send_Displacements(GlobalVectorBasis&, int&, Communicator&) {
    rError("Error in CoupledPartition3D::send_Displacements not implemented");
}

void CoupledPartition3D::send_Results(int key, int& tag, Communicator& comm) { send_Face_Results(key, tag, comm); }

void CoupledPartition3D::send_Face_Results(int key, int& tag, Communicator& comm) {
    const std::vector<int> types = first_Element_Dof_Types();
    std::vector<std::vector<double>> results;
    results.reserve(nodes.size());
    // Fetched once per node and reused for both faces. Six values are requested because entries 3
    // to 5 are read below; shorter results are padded with zeros.
    for (Node* node : nodes) results.push_back(node_Results(node, key, types, 6));
    const int count = 3 * static_cast<int>(nodes.size());
    const double signs[2] = {1.0, -1.0};
    for (double s : signs) {
        std::vector<double> values;
        values.reserve(static_cast<size_t>(count));
        // With r[0] = 2 and r[3] = 0.5 the upper face sends 2.5 and the lower face 1.5.
        for (const std::vector<double>& r : results)
            for (int c = 0; c < 3; ++c) values.push_back(r[c] + s * r[3 + c]);
        comm.send_Doubles(values.data(), count, tag);
        ++tag;
    }
}

void CoupledPartition3D::receive_Forces(GlobalVectorBasis& vec, int& tag, Communicator& comm) {
    const double signs[2] = {1.0, -1.0};
    const bool directors = get_Director_Flag() == 1;
    for (double s : signs) {
        const std::vector<double> f = receive(3 * static_cast<int>(nodes.size()), tag, comm);
        for (size_t i = 0; i < nodes.size(); ++i)
            for (int c = 0; c < 3; ++c) {
                // Both faces add to the displacement DOF, while the director DOF takes half their
                // difference. Forces of 4 above and 1 below give 5 on the displacement and 0.5 * 4
                // - 0.5 * 1 = 1.5 on the director.
                add_Force(vec, nodes[i], DISP_X + c, f[3 * i + c]);
                if (directors) add_Force(vec, nodes[i], DIR_DIFF_SHELL8_X + c, s * 0.5 * f[3 * i + c]);
            }
        ++tag;
    }
}
