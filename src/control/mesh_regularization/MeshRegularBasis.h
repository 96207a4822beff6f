#ifndef OLVEX_CONTROL_MESH_REGULARIZATION_MESHREGULARBASIS_H
#define OLVEX_CONTROL_MESH_REGULARIZATION_MESHREGULARBASIS_H

#include "control/ProblemBasis.h"

#include <boost/numeric/ublas/vector.hpp>

#include <string>
#include <unordered_set>
#include <vector>

class Domain;
class Node;
class OutputBasis;

// A mesh regularization: a problem that moves the nodes of its mesh so that
// the elements keep a good shape. It runs as a masterjob of its own, or
// inside another problem (linear statics runs its regularizations before it
// assembles the stiffness). Each method (Laplace smoothing, MSR) is a derived
// class.
//
// A regularization never changes the reference coordinates: it adds each
// node's move to the node's geometry update (node vector 0). The current
// position of a node is its coordinates plus that vector.
class MeshRegularBasis : public ProblemBasis {
public:
    using NodeList = std::vector<Node*>;
    using Vector3 = boost::numeric::ublas::bounded_vector<double, 3>;

    // By sets (Laplace): the line sets joined in order (duplicates kept)
    // give the line nodes and the corner nodes; duplicates are dropped within
    // each line and surface set and in the volume nodes; no surface nodes.
    MeshRegularBasis(int id, const std::vector<NodeList>& line_sets, const std::vector<NodeList>& surface_sets,
                     const NodeList& volume_nodes, OutputBasis* output);
    // Flat (MSR): corners from the line nodes as passed; duplicates are
    // dropped in all four lists.
    MeshRegularBasis(int id, const NodeList& line_nodes, const NodeList& surface_nodes, const NodeList& volume_nodes,
                     OutputBasis* output);
    ~MeshRegularBasis() override;

    // Runs the regularization as a masterjob: banner, mesh, one
    // perform_Mesh_Regularization, the final design update, closing banner.
    void solve_Yourself() override;
    // Moves the nodes by the method of the derived class; may be called any
    // number of times, the moves add up in node vector 0.
    virtual void perform_Mesh_Regularization() = 0;
    // Node vector 0 of every domain node (zero when it has none) as one
    // nodal vector result of data type 13.
    void write_design_update(int step, const std::string& result_name, const std::string& step_name);

    Domain* get_Domain() const { return domain; }
    OutputBasis* get_Output() const { return output; }
    bool is_Masterjob() const { return masterjob; }
    const NodeList& get_Corner_Nodes() const { return corner_nodes; }
    const NodeList& get_Line_Nodes() const { return line_nodes; }
    const NodeList& get_Surface_Nodes() const { return surface_nodes; }
    const std::vector<NodeList>& get_Surface_Node_Sets() const { return surface_node_sets; }
    const std::vector<NodeList>& get_Line_Node_Sets() const { return line_node_sets; }
    const NodeList& get_Volume_Nodes() const { return volume_nodes; }

    // Reference coordinates plus node vector 0 (when the node has one).
    static Vector3 current_Position(const Node* node);
    // The sets joined in order, duplicates kept.
    static NodeList join(const std::vector<NodeList>& sets);
    // The list with each node once, in the order of first occurrence.
    static NodeList drop_Duplicates(const NodeList& nodes);

protected:
    // Corner nodes: the nodes (by ID) that occur more than once in the
    // sequence of line nodes; fills the corner list and the hashed sets.
    void detect_Corners(const NodeList& line_sequence);
    bool is_Corner(const Node* node) const { return corner_set.count(node) != 0; }
    // Ends the run when the domain holds a solid element (MSR): the solid
    // elements have no element regularization stiffness to assemble. The
    // heading names the refusing constructor.
    void refuse_Solid_Elements(const char* heading) const;
    bool is_Line_Node(const Node* node) const { return line_set.count(node) != 0; }
    // Ends the run, headed by `where`, when two membrane or shell elements of
    // the domain that hold nodes of the regularization are not numbered the
    // same way round: the surface normals at the nodes sum the elements'
    // normals. Judged once, at the first call.
    void refuse_Mixed_Orientation(const char* where);

    OutputBasis* output;  // may be null; not owned
    Domain* domain;       // set by the derived constructor; not owned
    bool masterjob;
    NodeList corner_nodes;
    NodeList line_nodes;
    NodeList surface_nodes;
    std::vector<NodeList> surface_node_sets;
    std::vector<NodeList> line_node_sets;
    NodeList volume_nodes;

private:
    std::unordered_set<const Node*> corner_set;
    std::unordered_set<const Node*> line_set;
    bool orientation_judged = false;
};

#endif
