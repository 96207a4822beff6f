#ifndef OLVEX_DESIGN_DESIGNCONTROL_H
#define OLVEX_DESIGN_DESIGNCONTROL_H

// The design model of a run: the NURBS design elements that the design
// sections of the input declare, in the order they were added. The reader
// control creates it before the design sections are read, keeps it in the
// registry and has it mesh its elements into nodes and finite elements before
// the node and element sections are read. It stays for the shape optimizer
// and the NURBS geometry writer.

#include <vector>

class GlobalObjectManager;
class DesignElementBasis;
class DesignElement2D;

class DesignControl {
public:
    DesignControl();

    // Appends the element and counts it; no test for duplicates.
    void add_Design_Element(DesignElementBasis* element);
    // A copy of the element list.
    std::vector<DesignElementBasis*> get_Design_Elements() const { return Design_Elements; }
    int get_Nmb_Design_Elements() const { return n_Design_Elements; }
    // The first element whose design patch has this NURBS ID; none ends the run.
    DesignElement2D* get_DesignEl2D_to_Patch_ID(int patch_id);

    // Meshes every design element: first all meshes (node IDs from 1 on,
    // element by element), then the node registration of all, then the
    // finite elements of all (element IDs from 1 on). Without a design
    // element it does nothing.
    void create_FE_Model(GlobalObjectManager* registry);

private:
    int n_Design_Elements;
    std::vector<DesignElementBasis*> Design_Elements;
};

#endif
