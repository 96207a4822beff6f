/*
 * Collects the design elements, joints, supports and loads and turns them into nodes, finite
 * elements and loads in the registry. Data takes one pass through create_FE_Model: the grids come
 * first, the joints then rework them and may hand nodes to release_Nodes, and what is left is
 * registered and built into elements for supports and loads to act on. The lists hold plain
 * pointers, and nothing here deletes their entries; Released_Nodes is the exception, as
 * free_Released_Nodes deletes the nodes that no grid uses.
 */
#include "design/DesignControl.h"

#include "design/DesignElement2D.h"
#include "design/DesignJoint.h"
#include "design/DesignLoad.h"
#include "design/DesignSupport.h"
#include "fem_kernel/node/Node.h"
#include "math/NURBS_Toolbox/Nurbs2D.h"
#include "output/LogSinks.h"

#include <unordered_set>

DesignControl::DesignControl() : n_Design_Elements(0), n_Design_Joints(0), n_Design_Supports(0), n_Design_Loads(0) {}

void DesignControl::add_Design_Element(DesignElementBasis* element) {
    Design_Elements.push_back(element);
    ++n_Design_Elements;
}

void DesignControl::add_Design_Joint(DesignJoint* joint, const std::string& more) {
    for (const DesignJoint* other : Design_Joints)
        if (other->get_ID() == joint->get_ID()) {
            olvex_log::Lines lines{olvex_log::heading("DesignControl::add_Design_Joint"),
                                   olvex_log::format("DE-JOINT of ID %i exists already!", joint->get_ID())};
            if (!more.empty()) lines.push_back(more);
            OLVEX_FAIL_LINES(lines);
        }
    Design_Joints.push_back(joint);
    ++n_Design_Joints;
}

void DesignControl::add_Design_Support(DesignSupport* support) {
    Design_Supports.push_back(support);
    ++n_Design_Supports;
}

void DesignControl::add_Design_Load(DesignLoad* load) {
    Design_Loads.push_back(load);
    ++n_Design_Loads;
}

DesignElement2D* DesignControl::get_DesignEl2D_to_Patch_ID(int patch_id) {
    for (DesignElementBasis* element : Design_Elements) {
        if (element->get_Nurbs_Patch2D()->get_ID() != patch_id) continue;
        if (DesignElement2D* element2d = dynamic_cast<DesignElement2D*>(element)) return element2d;
        // The search ends at the first element with this patch ID: if it is no DesignElement2D,
        // the run fails with the same message as for an unknown ID.
        break;
    }
    OLVEX_FAIL_LINES(olvex_log::heading("DesignControl::get_DesignEl2D_to_Patch_ID"),
                     olvex_log::format("Patch %i can not be found in any Designelement!", patch_id));
}

void DesignControl::release_Nodes(const std::vector<Node*>& nodes) {
    Released_Nodes.insert(Released_Nodes.end(), nodes.begin(), nodes.end());
}

void DesignControl::free_Released_Nodes() {
    if (Released_Nodes.empty()) return;
    std::unordered_set<const Node*> held;
    std::vector<std::vector<Node*>> grid;
    for (DesignElementBasis* element : Design_Elements) {
        element->get_MeshNodes(grid, 0, 0, 0);
        for (const std::vector<Node*>& row : grid) held.insert(row.begin(), row.end());
    }
    std::unordered_set<const Node*> freed;
    // A node that was released twice stands twice in the list; the insert into freed succeeds only
    // the first time, so it is deleted once.
    for (Node* node : Released_Nodes)
        if (!held.count(node) && freed.insert(node).second) delete node;
    Released_Nodes.clear();
}

void DesignControl::reapply_Design_Loads() {
    for (DesignLoad* load : Design_Loads) {
        DesignElement2D* element = dynamic_cast<DesignElement2D*>(load->get_Design_Element());
        if (element)
            element->with_Patch_On_Mesh([load] { load->refill_Load(); });
        else
            load->refill_Load();
    }
}

void DesignControl::create_FE_Model(GlobalObjectManager* registry) {
    if (n_Design_Elements < 1) return;

    int node_counter = 0;
    // One counter runs through all the elements, so a second grid goes on where the first stopped:
    // after 6 nodes, the next is 7.
    for (DesignElementBasis* element : Design_Elements) element->mesh_Yourself(&node_counter);

    // Indexed loops: joints may append bending strips to the element list.
    for (std::size_t j = 0; j < Design_Joints.size(); ++j) Design_Joints[j]->set_Joint(registry, this);
    DesignJoint::warn_Open_Edges(Design_Joints);
    // Runs after the last joint, when the grids are final: earlier, a node could be kept for a
    // grid that a later joint takes it out of, and the list is cleared afterwards.
    free_Released_Nodes();

    for (DesignElementBasis* element : Design_Elements) element->set_FE_Nodes(registry);

    int element_counter = 0;
    for (std::size_t e = 0; e < Design_Elements.size(); ++e)
        Design_Elements[e]->set_FE_Elements(registry, &element_counter);

    for (DesignSupport* support : Design_Supports) support->apply_Support(registry);
    for (DesignLoad* load : Design_Loads) load->apply_Load(registry);
}
