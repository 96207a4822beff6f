#ifndef OLVEX_DESIGN_DESIGNCONTROL_H
#define OLVEX_DESIGN_DESIGNCONTROL_H

// The design model of a run: the NURBS design elements that the design
// sections of the input declare, in the order they were added, with the
// joints between them and their supports and loads. The reader control
// creates it before the design sections are read, keeps it in the registry
// and has it turn the model into nodes, finite elements, Dirichlet blocks
// and node loads before the node and element sections are read. It stays
// for the shape optimizer and the NURBS geometry writer.

#include <string>
#include <vector>

class GlobalObjectManager;
class DesignElementBasis;
class DesignElement2D;
class DesignJoint;
class DesignSupport;
class DesignLoad;
class Node;

class DesignControl {
public:
    DesignControl();

    // Appends the element and counts it; no test for duplicates.
    void add_Design_Element(DesignElementBasis* element);
    // Appends the joint; a joint ID already in the list ends the run, with
    // `more`, when not empty, as the last line (where the two joints stand).
    void add_Design_Joint(DesignJoint* joint, const std::string& more = "");
    // Append and count; no test for duplicates.
    void add_Design_Support(DesignSupport* support);
    void add_Design_Load(DesignLoad* load);

    // A copy of the element list.
    std::vector<DesignElementBasis*> get_Design_Elements() const { return Design_Elements; }
    int get_Nmb_Design_Elements() const { return n_Design_Elements; }
    const std::vector<DesignJoint*>& get_Design_Joints() const { return Design_Joints; }
    const std::vector<DesignSupport*>& get_Design_Supports() const { return Design_Supports; }
    const std::vector<DesignLoad*>& get_Design_Loads() const { return Design_Loads; }
    // Integrates every applied design load again over the mesh as it stands
    // (after the shape optimizer moved control points), into its node load.
    void reapply_Design_Loads();
    int get_Nmb_Design_Joints() const { return n_Design_Joints; }
    int get_Nmb_Design_Supports() const { return n_Design_Supports; }
    int get_Nmb_Design_Loads() const { return n_Design_Loads; }
    // The first element whose design patch has this NURBS ID; none ends the run.
    DesignElement2D* get_DesignEl2D_to_Patch_ID(int patch_id);

    // Builds the finite-element model, in this order: the meshes of all
    // elements (node IDs from 1 on, element by element), the joints, the
    // node registration of all, the finite elements of all (element IDs from
    // 1 on, bending strips last), the supports, the loads. Without a design
    // element it does nothing.
    void create_FE_Model(GlobalObjectManager* registry);

    // Nodes a joint took out of a grid. They may still stand in another
    // grid; free_Released_Nodes deletes those that no grid holds.
    void release_Nodes(const std::vector<Node*>& nodes);
    void free_Released_Nodes();

private:
    int n_Design_Elements;
    int n_Design_Joints;
    int n_Design_Supports;
    int n_Design_Loads;
    std::vector<DesignElementBasis*> Design_Elements;
    std::vector<DesignJoint*> Design_Joints;
    std::vector<DesignSupport*> Design_Supports;
    std::vector<DesignLoad*> Design_Loads;
    std::vector<Node*> Released_Nodes;
};

#endif
