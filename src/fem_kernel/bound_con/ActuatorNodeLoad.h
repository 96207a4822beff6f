#ifndef OLVEX_FEM_KERNEL_BOUND_CON_ACTUATORNODELOAD_H
#define OLVEX_FEM_KERNEL_BOUND_CON_ACTUATORNODELOAD_H

#include "fem_kernel/bound_con/ActuatorBasis.h"

class NodeLoad;

// An actuator whose input pattern is the unscaled pattern of a node load.
class ActuatorNodeLoad : public ActuatorBasis {
public:
    explicit ActuatorNodeLoad(NodeLoad* node_load) : node_load(node_load) {}

    void assemble_Input_Vector(GlobalVectorBasis* vec) override;
    std::vector<std::string> held_Dofs() const override;

    NodeLoad* get_Node_Load() const { return node_load; }

private:
    NodeLoad* node_load;  // not owned
};

#endif
