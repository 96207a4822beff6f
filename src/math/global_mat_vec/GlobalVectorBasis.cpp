#include "math/global_mat_vec/GlobalVectorBasis.h"

#include "fem_kernel/node/Node.h"
#include "output/LogSinks.h"

GlobalVectorBasis::GlobalVectorBasis(int n) : size(n) {}

GlobalVectorBasis::~GlobalVectorBasis() {}

namespace {
[[noreturn]] void at_Not_Defined() {
    rError("Error in GlobalVectorBasis::at");
    rError("Function is not defined yet");
    olvex_Fatal_Exit();
}
}  // namespace

double GlobalVectorBasis::at(int) const { at_Not_Defined(); }

double& GlobalVectorBasis::at(int) { at_Not_Defined(); }

void GlobalVectorBasis::set_Dof_Values(const std::vector<Node*>& nodes, int result_key) {
    for (Node* node : nodes) node->assemble_Dof_Results_2_GlobalVector(*this, result_key);
}
