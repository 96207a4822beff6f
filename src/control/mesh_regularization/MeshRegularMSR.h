#ifndef OLVEX_CONTROL_MESH_REGULARIZATION_MESHREGULARMSR_H
#define OLVEX_CONTROL_MESH_REGULARIZATION_MESHREGULARMSR_H

#include "control/mesh_regularization/MeshRegularBasis.h"

#include <array>
#include <istream>
#include <map>
#include <string>

class CompCase;
class SolverLinBasis;
class GlobalMatrixBasis;
class GlobalSparseMatrixBasis;
class GlobalVectorBasis;
class BcDirichletBasis;
class ElementBasis;

// Regularization of a surface mesh by linear systems: every element carries
// a regularization (built here, with the template type and, when the file
// "initial_template.msh" of the working folder is there, the template
// coordinates of its nodes). One step assembles the elements' regularization
// stiffness and right-hand side, solves the system and adds the solution to
// node vector 0 of every node. While it runs, the mesh is held on its
// geometry: nodes supported in the first load case are fixed, surface nodes
// move in their tangent plane, boundary line nodes along the line, and every
// DOF other than a translation is fixed.
//
// The step counter is never reset: once NMB_STEPS steps are made, later
// calls make none. The class writes through its own output; its masterjob
// frame has none.
class MeshRegularMSR : public MeshRegularBasis {
public:
    // Meshes of solid elements are refused: the solids have no element
    // regularization stiffness to assemble.
    // The line nodes come as their line sets (joined, they are the line
    // nodes; a node in two sets is a corner): a line node moves along the
    // line of the set that holds it.
    MeshRegularMSR(int id, const std::vector<NodeList>& line_sets, const NodeList& surface_nodes,
                   const NodeList& volume_nodes, int nmb_steps, double rel_tolerance, Domain* domain,
                   const std::vector<CompCase*>& comp_cases, SolverLinBasis* solver, OutputBasis* output,
                   int template_type);
    ~MeshRegularMSR() override;

    void perform_Mesh_Regularization() override;

    void define_Regularization_System();
    void clear_Regularization_System();
    void compute_Stiffness_RHS();
    void solve_Regularization_System();
    // Forwards to solve_Regularization_System.
    void solve_Regularization_System_Direct();
    void store_Regularization_Displacements();
    void write_Regularization_Results();
    void reset_Equation_System();
    // The in-plane normal of the boundary at v from its neighbours a and b
    // on its line (reference coordinates): square to the chord from b to a
    // and to v's director; zero when it has no direction.
    Vector3 compute_Boundary_Normal(Node* v, Node* a, Node* b);
    // v's director less its part along the unit vector t, normalized; zero
    // when the director runs along t.
    static Vector3 surface_Normal_Across(Node* v, const Vector3& t);
    // Reads the node IDs of "patch.txt"; no node moves.
    void move_patch();
    // Moves the reference coordinates of every node at random; no caller.
    void disturb();
    void write_Mesh();
    // Mesh of the nodes and elements when the writer wants node data type t.
    void write_Configuration(const NodeList& nodes, const std::vector<ElementBasis*>& elements, int node_data_type,
                             int element_data_type, OutputBasis* writer);
    // Node vector 0 of each node (zero when it has none) as nodal vector results.
    void write_Node_Vectors(int step, const NodeList& nodes, int data_type, const std::string& result_name,
                            const std::string& step_name, OutputBasis* writer);
    // The nodes' DISP_X, DISP_Y, DISP_Z taken from the vector; no caller.
    void write_Dof_Vectors(int step, const NodeList& nodes, GlobalVectorBasis* values, int data_type,
                           const std::string& result_name, const std::string& step_name, OutputBasis* writer);

    int get_Step_Counter() const { return step_counter; }
    const std::vector<NodeList>& get_Line_Neighbours() const { return line_neighbours; }
    const std::vector<int>& get_Patch_Node_Ids() const { return patch_node_ids; }

    // Reads the coordinates block of a template mesh file: tokens up to and
    // including "Coordinates" skipped, then records "ID x y z" up to the
    // token "End" in ID position (a later record of an ID replaces the
    // earlier). Stops at the end of the stream, with a warning naming the
    // file, when "Coordinates" or "End" is missing.
    static void read_Template(std::istream& in, const std::string& file_name,
                              std::map<int, std::array<double, 3>>& coords);
    // The integer tokens of a patch file up to the token "End".
    static void read_Patch(std::istream& in, const std::string& file_name, std::vector<int>& ids);

private:
    void release_System();
    void set_Up_Element_Regularizations();

    int nmb_steps;
    int step_counter;
    double rel_tolerance;
    std::vector<NodeList> line_neighbours;
    // Per line node, the distinct nearest neighbours on its own line set, in
    // element order: the first two give the line direction.
    std::vector<NodeList> own_line_neighbours;
    SolverLinBasis* solver;
    std::vector<CompCase*> comp_cases;
    GlobalSparseMatrixBasis* matrix;
    std::vector<GlobalVectorBasis*> rhs;
    int template_type;
    std::vector<GlobalVectorBasis*> solutions;
    OutputBasis* msr_output;
    // The conditions of the current system, owned; released with it.
    std::vector<BcDirichletBasis*> conditions;
    std::vector<int> patch_node_ids;
};

#endif
