#ifndef OLVEX_FEM_KERNEL_BOUND_CON_SENSORNODEDISP_H
#define OLVEX_FEM_KERNEL_BOUND_CON_SENSORNODEDISP_H

#include "fem_kernel/bound_con/SensorBasis.h"

#include <array>
#include <vector>

class Node;

// Reads the displacement of one node along a direction (not normalised):
// direction . u. Its output row holds the direction components at the node's
// displacement equations, times the DOF weights, so the reading is right also
// where a Dirichlet condition expresses the displacement through other unknowns.
class SensorNodeDisp : public SensorBasis {
public:
    // direction: x, y, z (further entries are ignored; fewer end the run).
    SensorNodeDisp(Node* node, const std::vector<double>& direction);

    void assemble_Output_Vector(GlobalVectorBasis* vec) override;
    std::vector<std::string> held_Dofs() const override;

    Node* get_Node() const { return node; }
    const std::array<double, 3>& get_Direction() const { return direction; }

private:
    Node* node;  // not owned
    std::array<double, 3> direction;
};

#endif
