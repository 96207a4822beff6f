#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"

#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "output/LogSinks.h"

BcDirichletSpcZero::BcDirichletSpcZero(Node* held_node, const std::vector<int>& types)
    : node(held_node), dof_types(types) {}

void BcDirichletSpcZero::activate_Yourself() {
    activate_On_Node(node, dof_types, "Warning in BcDirichletSpcZero::activate_Yourself:");
}

void BcDirichletSpcZero::deactivate_Yourself() {
    deactivate_On_Node(node, dof_types, "Warning in BcDirichletSpcZero::deactivate_Yourself:");
}

void BcDirichletSpcZero::get_Eqn_Nr_And_Weight(Dof*, std::vector<int>& eqn_nrs, std::vector<double>& weights) {
    eqn_nrs.clear();
    weights.clear();
}

BcDirichletBasis* BcDirichletSpcZero::give_Copy(const std::vector<Node*>& nodes) {
    if (nodes.empty()) {
        rError("Error in BcDirichletSpcZero::give_Copy:");
        rError("No node given for the copy of the Dirichlet BC. Exit!");
        olvex_Fatal_Exit();
    }
    return new BcDirichletSpcZero(nodes[0], dof_types);
}

bool BcDirichletSpcZero::get_Result_For_Dof(Dof*, int, double& out) {
    out = 0.0;
    return true;
}

void BcDirichletSpcZero::write_Restart_Data() {
    std::string line = "  NODE  " + std::to_string(node->get_ID());
    for (size_t i = 0; i < dof_types.size(); ++i) {
        if (i > 0) line += ",  ";
        const char* name = Dof::type_Name(dof_types[i]);
        line += "  ";
        line += name ? name : "";
    }
    line += "\n";
    restart_Buffer() += line;
}
