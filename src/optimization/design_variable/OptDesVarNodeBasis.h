#ifndef OLVEX_OPTIMIZATION_DESIGN_VARIABLE_OPTDESVARNODEBASIS_H
#define OLVEX_OPTIMIZATION_DESIGN_VARIABLE_OPTDESVARNODEBASIS_H

#include "optimization/design_variable/OptDesVarBasis.h"

#include <vector>

class Node;

namespace Opt {

// A design variable that moves one finite-element node. Its design update
// lives in the node, as the node's geometry-update vector (node vector
// GEOM_UPD): the problem moves the nodes by those vectors and then calls
// update_Design of every variable. The kinds differ in their direction
// (get_Current_Direction).
class OptDesVarNodeBasis : public OptDesVarBasis {
public:
    // A master node brings along its slave nodes that lie on a surface.
    OptDesVarNodeBasis(const std::vector<OptVarBoundBasis*>& bounds, int category, Node* node, bool boundvar);

    // The variables of the same category on the nodes of the first element
    // ring, in the order of a search in `all` outward from this variable's
    // running number (its own place, one below, one above, two below, ...),
    // at most one for each ring node counted.
    void detect_Neig_Des_Var(const std::vector<OptDesVarBasis*>& all) override;
    void detect_Neig_Des_Var(const std::vector<OptDesVarBasis*>& all, const NodeIndex& index) override;
    // Sum of the first-ring elements' sizes for the node.
    double comp_Discretization_Sensi_Weight_Fac() override;
    void apply_Scaled_Design_Update(double scale) override;
    // On the node's geometry-update vector u along the direction d.
    void set_Design_Update(double value) override;
    void add_Design_Update(double value) override;
    void reduce_Design_Update(double amount) override;
    void invert_Design_Update() override;
    // |u|; a node without an update vector ends the run.
    double get_Design_Update() override;
    // The first element ring, or two rings where a Shell8 element is near;
    // ordered by element ID, found once.
    std::vector<ElementBasis*> get_Influenced_Elements() override;
    Vector get_Position() override;
    // The node's initial coordinates (node vector INIT_COORD).
    void get_initial_value(Vector& position) override;
    void write_Restart_Data() override;
    Vector get_Design_Update_Vec() override;
    int get_Node_ID() override;
    void get_Pure_Gradient_Vec(Vector& out, bool& valid) override;
    void get_Smooth_Gradient_Vec(Vector& out, bool& valid) override;

    // Moves every surface slave node by the offset.
    void move_Slave_Nodes(const Vector3& offset);

    Node* get_Node() const { return node; }
    const std::vector<Node*>& get_Surface_Slave_Nodes() const { return slave_nodes; }

protected:
    // The finite-difference move of the kinds: the node by amount * d and,
    // with `with_slaves`, the surface slave nodes by half of that. The offset
    // is kept, so that undo_Disturbance takes back exactly what was applied
    // even when the direction has changed in between.
    void disturb_Along(double amount, const Vector3& d, bool with_slaves);
    void undo_Disturbance();
    // The current direction; without a valid one the run ends with `message`.
    Vector3 valid_Direction(const char* message);
    // The writer output of the kinds: direction times the factor.
    void write_Direction(OutputBasis* writer, int step, double factor, int data_type, const std::string& result_name,
                         const std::string& label);
    void print_Gradient(GlobalVectorBasis& gradient, int gradient_type, OutputBasis* writer, int step,
                        const std::string& result_name, const std::string& label, const char* heading);
    void print_Direction(OutputBasis* writer, int step, const std::string& result_name, const std::string& label);
    // factor * the current direction, with the direction's valid flag (the
    // gradient vectors of the kinds).
    void scaled_Direction(double factor, Vector& out, bool& valid);
    // The node's update vector, (0, 0, 0) if it has none.
    Vector3 update_Vector() const;

    Node* node;
    std::vector<Node*> slave_nodes;
    std::vector<ElementBasis*> influenced_elements;
    bool cache_valid;
    Vector3 applied_offset;      // of the node, by the pending disturbance
    bool slaves_moved;           // whether the pending disturbance moved the slave nodes
};

}  // namespace Opt

#endif
