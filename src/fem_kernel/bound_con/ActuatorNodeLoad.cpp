#include "fem_kernel/bound_con/ActuatorNodeLoad.h"

#include "fem_kernel/bound_con/NodeLoad.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"

int ActuatorBasis::next_ID = 0;

void ActuatorNodeLoad::assemble_Input_Vector(GlobalVectorBasis* vec) { node_load->ass_Your_Load_Pattern(vec); }

std::vector<std::string> ActuatorNodeLoad::held_Dofs() const {
    std::vector<std::string> held;
    // Only a force enters the input pattern (see NodeLoad::ass_Your_Load_Pattern).
    if (node_load->get_Type() != "FORCE") return held;
    const std::vector<Node*>& nodes = node_load->get_Nodes();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!node_load->acts_On(i)) continue;
        for (int k = 0; k < 3; ++k)
            if (node_load->get_Directions()[i][k] != 0.0 && !nodes[i]->reaches_Unknown(DISP_X + k))
                held.push_back("node " + std::to_string(nodes[i]->get_ID()) + " " + Dof::type_Name(DISP_X + k));
    }
    return held;
}
