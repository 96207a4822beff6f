#ifndef OLVEX_INTERFACE_COUPLEDPARTITIONBASIS_H
#define OLVEX_INTERFACE_COUPLEDPARTITIONBASIS_H

#include <cstddef>
#include <vector>

class Communicator;
class ElementBasis;
class GlobalVectorBasis;
class Node;

// A set of structural elements that the coupling partner sees as one or more
// meshes, each named by one of the partner's mesh tags.
//
// header: interface ID, NIP (used only in messages), kind (1 surface, 2 two
// shell faces, 3 two faces and a closing border band), director flag (1:
// received forces also act on the shell's director DOFs).
//
// The tag argument of the exchange operations is the caller's running tag:
// every mesh exchange uses it for all its messages and then raises it by 1.
//
// One mesh communication of n nodes and m elements is five messages with the
// same tag: ints (n, m, mesh tag); 3n doubles x, y, z per node; n ints node
// numbers; m ints node counts per element (3 or 4); 4m ints element nodes
// by node number (-1 in the fourth entry of a triangle).
class CoupledPartitionBasis {
public:
    CoupledPartitionBasis(std::vector<ElementBasis*> elements, std::vector<int> header, std::vector<int> mesh_tags);
    virtual ~CoupledPartitionBasis() {}

    virtual void send_Geometry(int& tag, Communicator& comm);
    virtual void send_Displacements(GlobalVectorBasis& vec, int& tag, Communicator& comm);
    virtual void send_Results(int key, int& tag, Communicator& comm);
    virtual void receive_Forces(GlobalVectorBasis& vec, int& tag, Communicator& comm);

    // The distinct nodes of the elements in order of first appearance, and
    // each element's nodes by their position in that order; running it again
    // adds nothing.
    void prepare_Geometry();

    int get_Kind() const { return header[2]; }
    int get_Director_Flag() const { return header[3]; }
    const std::vector<int>& get_Header() const { return header; }
    const std::vector<int>& get_Mesh_Tags() const { return mesh_tags; }
    const std::vector<ElementBasis*>& get_Elements() const { return elements; }
    const std::vector<Node*>& get_Nodes() const { return nodes; }
    const std::vector<int>& get_Node_Ids() const { return node_ids; }
    const std::vector<std::vector<int>>& get_Element_Local_Indices() const { return element_local_indices; }

protected:
    // The five messages of one mesh: coordinates (3 per node) and each
    // element's local node indices.
    static void send_Mesh(int tag, int mesh_tag, const std::vector<double>& coords, const std::vector<int>& node_numbers,
                          const std::vector<std::vector<int>>& element_nodes, Communicator& comm);
    // The DOF types of the first element.
    std::vector<int> first_Element_Dof_Types() const;
    // The node's results under the key for the DOF types, at least `size`
    // entries (missing types read 0.0); a node that cannot give them ends the
    // run.
    static std::vector<double> node_Results(Node* node, int key, const std::vector<int>& dof_types, size_t size);
    // Receives count doubles into a zeroed buffer.
    static std::vector<double> receive(int count, int tag, Communicator& comm);
    // Adds the value at the first equation of the node's DOF of the type (no
    // DOF, or no equation: dropped).
    static void add_Force(GlobalVectorBasis& vec, Node* node, int dof_type, double value);
    // The node's point on the upper (+1) or lower (-1) shell face.
    static std::vector<double> surface_Point(Node* node, double factor);
    // Ends the run unless there are exactly `count` mesh tags.
    void check_Mesh_Tags(size_t count, const char* heading) const;
    std::vector<double> face_Coords(double factor) const;

    std::vector<ElementBasis*> elements;
    std::vector<int> header;
    std::vector<int> mesh_tags;
    std::vector<int> node_ids;
    std::vector<Node*> nodes;
    std::vector<std::vector<int>> element_node_ids;
    std::vector<std::vector<int>> element_local_indices;
    std::vector<std::vector<double>> node_coords;
};

#endif
