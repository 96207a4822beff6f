#ifndef OLVEX_FEM_KERNEL_NODE_NODE_H
#define OLVEX_FEM_KERNEL_NODE_NODE_H

#include "fem_kernel/dof/SortedIntMap.h"

#include <boost/numeric/ublas/vector.hpp>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Dof;
class EquationHold;
class ElementBasis;
class GlobalVectorBasis;
class RestartFile;

// A node's DOFs by DOF type, in ascending type order.
using DofsByType = SortedIntMap<Dof*>;

// Node vector keys.
enum NodeVectorKey { GEOM_UPD = 0, INIT_COORD = 1, NODAL_THICKNESS = 2, PROJ_VEC = 4, NODAL_TEMPERATURE = 5 };

// A point of the finite-element mesh: ID, reference coordinates, its DOFs by
// DOF type, the elements that use it, node vectors under integer keys, a
// director and an optional master/slave coupling to other nodes.
//
// Every node carries a creation index, counted up over all nodes of the
// process; orderings that must be reproducible from run to run (the node list
// of a domain, and with it the equation numbers) use it.
class Node {
public:
    using Vector = boost::numeric::ublas::vector<double>;
    using Vector3 = boost::numeric::ublas::bounded_vector<double, 3>;

    Node(int id, double x, double y, double z);
    // With a copy of the node vectors, and taking over the given DOFs (owned
    // by the node from then on).
    Node(int id, double x, double y, double z, const std::map<int, Vector>& node_vectors,
         const std::map<int, Dof*>& dofs = std::map<int, Dof*>());
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // A new node with the given ID and this node's coordinates; with node
    // vectors: a copy of them; with DOFs: a copy of each DOF of the given list.
    Node* give_Copy(int& id, bool with_node_vectors, bool with_dofs, const std::vector<Dof*>& dof_list) const;

    int get_ID() const { return ID; }
    double get_X() const { return x; }
    double get_Y() const { return y; }
    double get_Z() const { return z; }
    long long get_Creation_Index() const { return creation_index; }
    const DofsByType& get_Dofs() const { return dofs; }
    const std::vector<ElementBasis*>& get_Neighbour_Elem_List() const { return neighbour_elements; }
    // The elements that couple this node's DOFs without holding it among
    // their own nodes (it is one of their support nodes), each once.
    const std::vector<ElementBasis*>& get_Supported_Elem_List() const { return supported_elements; }
    // -1 none, 0 master, 1 slave.
    int get_Coupling_Role() const { return coupling_role; }
    const std::vector<Node*>& get_Coupled_Nodes() const { return coupled_nodes; }
    const std::map<int, Vector>& get_Node_Vectors() const { return node_vectors; }
    // Whose supports and equation numbers the node carries: the record of
    // the analysis that numbered it last, set by that analysis (empty where
    // none did, or that analysis has given its system up or is gone).
    std::shared_ptr<EquationHold> get_Equation_Hold() const { return equation_hold.lock(); }
    void set_Equation_Hold(const std::weak_ptr<EquationHold>& hold) { equation_hold = hold; }

    // DOFs and equations. A DOF added for a type with restored results
    // starts from them.
    void add_Dofs(const std::vector<int>& dof_types);
    // Results that the input gives for a DOF the node gets only when the
    // model adds it (the rotations of a rigid body's master node, added when
    // the rigid body is activated); a node that never gets it leaves them
    // unused.
    void set_Restored_Results(int dof_type, const std::map<int, double>& results) {
        restored_results[dof_type] = results;
    }
    void delete_Dofs();
    // The DOF of the type; a missing type ends the run.
    Dof* get_Dof(int dof_type);
    // The DOF of the type, or null.
    Dof* find_Dof(int dof_type) const;
    void get_Eqn_Nr_And_Weight(int dof_type, std::vector<int>& eqn_nrs, std::vector<double>& weights);
    // True when the DOF of the type reaches an unknown of the numbered
    // system (an equation with a weight other than 0): false for a DOF that
    // a Dirichlet condition holds, and for a type the node lacks.
    bool reaches_Unknown(int dof_type);
    void set_Equation_Nr(int& counter);
    void reset_Equation_Nr();
    // Stores the DOFs' results under the key. The displacements (key DISP)
    // are a state of the loads at `load_factor` (1 but on a nonlinear path),
    // which the node keeps with them.
    void store_Dof_Results(GlobalVectorBasis& vec, int key, double load_factor = 1.0);
    // The load factor of the displacements stored last.
    double get_Results_Load_Factor() const { return results_load_factor; }
    void assemble_Dof_Results_2_GlobalVector(GlobalVectorBasis& vec, int key);
    void extract_Dof_Results(GlobalVectorBasis& vec, const std::vector<int>& dof_types, Vector& out, int key);
    bool extract_Dof_Result(GlobalVectorBasis& vec, int dof_type, double& out, int key);
    bool get_Dof_Results(int key, const std::vector<int>& dof_types, Vector& out);
    bool get_Dof_Result(int key, int dof_type, double& out);
    // Sets the DOFs' own results, bypassing any attached condition.
    void set_Result2Dofs(int key, const std::vector<int>& dof_types, const Vector& values);

    // Geometry.
    void set_Coords(const Node& source);
    // Moves the node; like the copy above, marks the directors of the node and
    // of its neighbour elements' nodes invalid.
    void set_Coords(double new_x, double new_y, double new_z);
    void get_Actual_Coords(Node& out);
    Vector3 get_Director();
    Vector3 get_Director_Act_Geo();
    void calc_Director_Ref_Geo();
    void calc_Director_Act_Geo(Vector3& out);
    void invalidate_Director() { director_valid = false; }
    std::vector<double> get_Surface_Node_Coords(double side_factor);
    std::vector<double> get_Surface_Node_Coords_actual(double side_factor);
    bool is_Surface_Node();

    // Neighbourhood.
    void add_Neighbour_Elem(ElementBasis* element);
    void remove_Neighbour_Elem(ElementBasis* element);
    void add_Supported_Elem(ElementBasis* element);
    void remove_Supported_Elem(ElementBasis* element);
    std::vector<ElementBasis*> get_Neighbour_Elems(int rings);
    // Every node of the first-ring elements, this node included, each once,
    // in creation order.
    std::vector<Node*> get_Neighbour_Nodes();

    // Node vectors.
    void set_Node_Vector(int key, const Vector& v);
    void add_Node_Vector(int key, const Vector& v);
    bool get_Node_Vector(int key, Vector& out) const;
    // Removes the node vector of the key (none: nothing happens).
    void remove_Node_Vector(int key) { node_vectors.erase(key); }
    // Removes every node vector, whatever its key.
    void clear_Node_Vectors() { node_vectors.clear(); }

    // Coupling of dependent nodes.
    void set_master_nodes(const std::vector<Node*>& masters);
    void add_slave_node(Node* slave);

    // A DOF of the node is held by a support: a zero, non-zero or direction
    // condition. Ties (rigid bodies, couplings) are no supports.
    bool has_Support() const;
    // The node's balance of its neighbour elements and of the elements that
    // take it as a support node, added into `forces` by displacement type:
    // their internal forces minus their element loads
    // (each element asked once; element loads at `load_factor` in the
    // nonlinear kind), every direction, held or free.
    void add_Element_Balance(const std::string& kind, double load_factor, std::map<int, double>& forces);
    // Keeps of a balance what the supports carry: the components along the
    // support directions of a direction condition, else the held DOF types
    // of zero and non-zero conditions.
    void keep_Held_Components(std::map<int, double>& forces) const;

    // Restart text: the node's block into the shared buffer, the buffer as
    // one ND-COOR block into the file.
    void write_Restart_Data();
    void dump_Restart_Data(RestartFile& file);
    static void reset_Restart_Dump();

private:
    std::vector<double> surface_Node_Coords(double side_factor, bool actual);

    int ID;
    double x, y, z;
    DofsByType dofs;
    std::map<int, std::map<int, double>> restored_results;  // by DOF type
    std::vector<ElementBasis*> neighbour_elements;
    std::vector<ElementBasis*> supported_elements;
    Vector3 director;
    std::map<int, Vector> node_vectors;
    bool restart_written;
    bool director_valid;
    int coupling_role;
    std::vector<Node*> coupled_nodes;
    std::vector<std::array<double, 4>> offset_list;
    long long creation_index;
    double results_load_factor = 1.0;
    std::weak_ptr<EquationHold> equation_hold;

    static long long next_creation_index;
    static std::string restart_buffer;
    static bool restart_dumped;
};

#endif
