#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"

#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"

BcDirichletSpcZero::BcDirichletSpcZero(Node* held_node, const std::vector<int>& types)
    : node(held_node), dof_types(types) {}

void BcDirichletSpcZero::activate_For(const CompCase* load_case) {
    activate_On_Node(node, dof_types, "Warning in BcDirichletSpcZero::activate_Yourself:", load_case);
}

void BcDirichletSpcZero::deactivate_Yourself() {
    deactivate_On_Node(node, dof_types, "Warning in BcDirichletSpcZero::deactivate_Yourself:");
}

void BcDirichletSpcZero::get_Eqn_Nr_And_Weight(Dof*, std::vector<int>& eqn_nrs, std::vector<double>& weights) {
    eqn_nrs.clear();
    weights.clear();
}

BcDirichletBasis* BcDirichletSpcZero::give_Copy(const std::vector<Node*>& nodes) {
    return new BcDirichletSpcZero(first_Node_For_Copy(nodes, "BcDirichletSpcZero"), dof_types);
}

bool BcDirichletSpcZero::get_Result_For_Dof(Dof*, int, double& out) {
    out = 0.0;
    return true;
}

void BcDirichletSpcZero::write_Restart_Data() {
    std::vector<std::string> items;
    for (int type : dof_types) {
        const char* name = Dof::type_Name(type);
        items.push_back(name ? name : "");
    }
    append_Node_Line(node->get_ID(), items);
}
