/*
 * Adds a border band to the two shell faces, so geometry, results, displacements and forces each
 * travel as upper face, lower face, band, under three consecutive tags. The face data follow the
 * node list that sending the geometry builds, whereas the band data follow the border node list
 * given at construction. Each border node stands for two band points, upper then lower, and so
 * takes six values in a message.
 */
#include "interface/CoupledPartition3Dclosed.h"

#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "interface/Communicator.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "output/LogSinks.h"

#include <utility>

CoupledPartition3Dclosed::CoupledPartition3Dclosed(std::vector<ElementBasis*> element_list,
                                                   std::vector<int> header_values, std::vector<int> tags,
                                                   std::vector<Node*> border)
    : CoupledPartition3D(std::move(element_list), std::move(header_values), std::move(tags)),
      border_nodes(std::move(border)) {}

void CoupledPartition3Dclosed::send_Geometry(int& tag, Communicator& comm) {
    check_Mesh_Tags(3, "Error in CoupledPartition3Dclosed::send_Geometry:");
    prepare_Geometry();
    // Advances the tag twice, so the band below goes out under the third tag.
    send_Faces(tag, comm);

    // The border band: per pair (a, b) the points a upper, a lower, b upper,
    // b lower; its quadrilateral runs a upper, a lower, b lower, b upper.
    const int B = static_cast<int>(border_nodes.size());
    const int pairs = B / 2;
    std::vector<double> coords;
    std::vector<int> numbers;
    std::vector<std::vector<int>> quads;
    coords.reserve(6 * static_cast<size_t>(B));
    for (int k = 0; k < pairs; ++k) {
        // Two nodes with two points each give four points per pair, hence the stride of 4 in the
        // numbering and six coordinates per border node.
        for (Node* node : {border_nodes[2 * k], border_nodes[2 * k + 1]})
            for (double factor : {1.0, -1.0}) {
                const std::vector<double> p = surface_Point(node, factor);
                coords.insert(coords.end(), p.begin(), p.end());
            }
        // The last two numbers are swapped so that the quadrilateral can list its corners in
        // ascending order. For k = 1 the points are numbered 4, 5, 7, 6: b lower is 6 and b upper
        // is 7, and the quad 4, 5, 6, 7 runs round the edge without crossing itself.
        numbers.insert(numbers.end(), {4 * k, 4 * k + 1, 4 * k + 3, 4 * k + 2});
        quads.push_back({4 * k, 4 * k + 1, 4 * k + 2, 4 * k + 3});
    }
    send_Mesh(tag, mesh_tags[2], coords, numbers, quads, comm);
    ++tag;
}

void CoupledPartition3Dclosed::send_Results(int key, int& tag, Communicator& comm) {
    send_Face_Results(key, tag, comm);
    const std::vector<int> types = first_Element_Dof_Types();
    std::vector<double> values;
    values.reserve(6 * border_nodes.size());
    for (Node* node : border_nodes) {
        const std::vector<double> r = node_Results(node, key, types, 6);
        // Upper point first, then lower, in the same order as the band coordinates were sent.
        for (int c = 0; c < 3; ++c) values.push_back(r[c] + r[3 + c]);
        for (int c = 0; c < 3; ++c) values.push_back(r[c] - r[3 + c]);
    }
    const int count = static_cast<int>(values.size());
    comm.send_Doubles(values.data(), count, tag);
    ++tag;
}

void CoupledPartition3Dclosed::receive_Forces(GlobalVectorBasis& vec, int& tag, Communicator& comm) {
    const int n3 = 3 * static_cast<int>(nodes.size());
    // Both faces are read before any force is added, since each DOF needs the upper and the lower
    // value together.
    const std::vector<double> upper = receive(n3, tag, comm);
    const std::vector<double> lower = receive(n3, tag + 1, comm);
    const std::vector<int> types = first_Element_Dof_Types();
    // The size check protects types[3 + c] below: without six DOF types there are no director
    // entries to load.
    const bool directors = get_Director_Flag() == 1 && types.size() >= 6;
    for (size_t i = 0; i < nodes.size(); ++i)
        for (size_t c = 0; c < 3 && c < types.size(); ++c) {
            const double fu = upper[3 * i + c], fl = lower[3 * i + c];
            // The DOFs come from the first element's type list, entries 0 to 2 for displacements
            // and 3 to 5 for directors. With fu = 4 and fl = 1 the first group gets 5 and the
            // second 1.5.
            add_Force(vec, nodes[i], types[c], fu + fl);
            if (directors) add_Force(vec, nodes[i], types[3 + c], 0.5 * (fu - fl));
        }
    tag += 2;
    // The forces on the border band are not applied to the structure.
    receive(6 * static_cast<int>(border_nodes.size()), tag, comm);
    // The band message has its own tag, so the count moves on although its values are dropped;
    // later messages would otherwise be read under the wrong tag.
    tag += 1;
}

void CoupledPartition3Dclosed::send_Displacements(GlobalVectorBasis& vec, int& tag, Communicator& comm) {
    rInfo(" CoupledPartition3Dclosed::send_Displacements()");
    // A DOF without an equation number sends 0.
    auto displacements_Of = [&vec](Node* node) {
        std::vector<double> d(3, 0.0);
        for (int c = 0; c < 3; ++c) {
            std::vector<int> eqns;
            std::vector<double> weights;
            node->get_Eqn_Nr_And_Weight(DISP_X + c, eqns, weights);
            // Equation numbers start at 1 and vector positions at 0, so equation 7 is read from
            // position 6.
            if (!eqns.empty() && eqns.front() > 0) d[c] = vec.get_Value_At(eqns.front() - 1);
        }
        return d;
    };
    const int n3 = 3 * static_cast<int>(nodes.size());
    std::vector<double> face;
    face.reserve(static_cast<size_t>(n3));
    for (Node* node : nodes) {
        const std::vector<double> d = displacements_Of(node);
        face.insert(face.end(), d.begin(), d.end());
    }
    // Both faces send the same mid-surface displacements; no director part enters here.
    for (int side = 0; side < 2; ++side) {
        comm.send_Doubles(face.data(), n3, tag);
        rInfo("Sending Disps with MsgTag %i OK!", tag);
        ++tag;
    }
    std::vector<double> border;
    border.reserve(6 * border_nodes.size());
    for (Node* node : border_nodes) {
        const std::vector<double> d = displacements_Of(node);
        // Inserted twice, once for the upper and once for the lower band point of this node.
        border.insert(border.end(), d.begin(), d.end());
        border.insert(border.end(), d.begin(), d.end());
    }
    const int count = static_cast<int>(border.size());
    rInfo("Sending Bound Disps with MsgTag %i OK!", tag);
    comm.send_Doubles(border.data(), count, tag);
    ++tag;
}
