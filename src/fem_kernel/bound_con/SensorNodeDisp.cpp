/*
 * Builds the output row of a displacement sensor from its node's equation numbers and weights, and
 * names the sensed DOFs that reach no unknown.
 */
#include "fem_kernel/bound_con/SensorNodeDisp.h"

#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "output/LogSinks.h"

// The one counter behind the IDs of all sensors, of whatever derived class.
int SensorBasis::next_ID = 0;

SensorNodeDisp::SensorNodeDisp(Node* sensed_node, const std::vector<double>& dir) : node(sensed_node) {
    if (dir.size() < 3) {
        OLVEX_FAIL_LINES(
            "Error in SensorNodeDisp::SensorNodeDisp:",
            olvex_log::format("The direction of the sensor at node %d needs three components, %d given. Exit!",
                              node ? node->get_ID() : 0, static_cast<int>(dir.size())));
    }
    direction = {dir[0], dir[1], dir[2]};
}

void SensorNodeDisp::assemble_Output_Vector(GlobalVectorBasis* vec) {
    std::vector<int> eqns;
    std::vector<double> weights;
    for (int k = 0; k < 3; ++k) {
        // Relies on DISP_X, DISP_Y and DISP_Z having consecutive codes.
        node->get_Eqn_Nr_And_Weight(DISP_X + k, eqns, weights);
        // Numbers below 1 stand for no unknown and are skipped; number 4 goes to entry 3.
        for (size_t p = 0; p < eqns.size(); ++p)
            if (eqns[p] > 0) vec->add_Value_At(eqns[p] - 1, direction[k] * weights[p]);
    }
}

std::vector<std::string> SensorNodeDisp::held_Dofs() const {
    std::vector<std::string> held;
    // A zero component is not reported, since the sensor does not act along it.
    for (int k = 0; k < 3; ++k)
        if (direction[k] != 0.0 && !node->reaches_Unknown(DISP_X + k))
            held.push_back("node " + std::to_string(node->get_ID()) + " " + Dof::type_Name(DISP_X + k));
    return held;
}
