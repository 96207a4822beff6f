#ifndef OLVEX_DESIGN_DESIGNSUPPORT_H
#define OLVEX_DESIGN_DESIGNSUPPORT_H

// A support of a design element (a DE-SUP block): zero displacements of the
// mesh nodes of a corner, an edge or the whole element, located in the
// patch's parameter space ([start, end] per direction, each 0 or 1), so that
// it holds whatever the refinement. Applied after meshing, it becomes one
// block of zero Dirichlet conditions under its own ID, which a load case
// names like a BC-DIRICHLET block. A clamped support holds DISP_X, DISP_Y and
// DISP_Z of the edge nodes and of the row next to them, which clamps the
// rotation of a shell whose nodes carry displacements only.

#include <vector>

class GlobalObjectManager;
class DesignElementBasis;

class DesignSupport {
public:
    DesignSupport(int id, DesignElementBasis* element, std::vector<std::vector<int>> location,
                  std::vector<int> dof_types, bool clamped);

    // Creates one zero condition per node and registers their block under
    // the support's ID (a repeated ID ends the run).
    void apply_Support(GlobalObjectManager* registry);

    int get_ID() const { return ID; }
    DesignElementBasis* get_Design_Element() const { return element; }
    const std::vector<std::vector<int>>& get_Location() const { return location; }
    const std::vector<int>& get_Dof_Types() const { return dof_types; }
    bool is_Clamped() const { return clamped; }

private:
    int ID;
    DesignElementBasis* element;
    std::vector<std::vector<int>> location;
    bool clamped;
    std::vector<int> dof_types;
};

#endif
