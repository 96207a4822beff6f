/*
 * Keeps the size of a global vector, ends the run from at() unless a derived class overrides it,
 * and lets nodes write their results into the vector.
 */
#include "math/global_mat_vec/GlobalVectorBasis.h"

#include "fem_kernel/node/Node.h"
#include "output/LogSinks.h"

GlobalVectorBasis::GlobalVectorBasis(int n) : size(n) {}

GlobalVectorBasis::~GlobalVectorBasis() {}

double GlobalVectorBasis::at(int) const {
    OLVEX_FAIL_LINES("Error in GlobalVectorBasis::at", "Function is not defined yet");
}

double& GlobalVectorBasis::at(int) {
    OLVEX_FAIL_LINES("Error in GlobalVectorBasis::at", "Function is not defined yet");
}

void GlobalVectorBasis::set_Dof_Values(const std::vector<Node*>& nodes, int result_key) {
    // Nothing is cleared first, so entries that no node writes keep their values.
    for (Node* node : nodes) node->assemble_Dof_Results_2_GlobalVector(*this, result_key);
}
