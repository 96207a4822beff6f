#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcNonZero.h"

#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"


BcDirichletSpcNonZero::BcDirichletSpcNonZero(Node* held_node, const std::vector<int>& types,
                                             const std::map<int, double>& prescribed)
    : node(held_node), dof_types(types), values(prescribed) {}

void BcDirichletSpcNonZero::activate_For(const CompCase* load_case) {
    activate_On_Node(node, dof_types, nullptr, load_case);
}

void BcDirichletSpcNonZero::deactivate_Yourself() { deactivate_On_Node(node, dof_types, nullptr); }

void BcDirichletSpcNonZero::get_Eqn_Nr_And_Weight(Dof*, std::vector<int>& eqn_nrs, std::vector<double>& weights) {
    eqn_nrs.clear();
    weights.clear();
}

BcDirichletBasis* BcDirichletSpcNonZero::give_Copy(const std::vector<Node*>& nodes) {
    Node* target = first_Node_For_Copy(nodes, "BcDirichletSpcNonZero");
    std::map<int, double> current;
    for (int type : dof_types) {
        double value = 0.0;
        if (!target->get_Dof(type)->get_Result(DISP, value)) value = 0.0;
        current[type] = value;
    }
    return new BcDirichletSpcNonZero(target, dof_types, current);
}

bool BcDirichletSpcNonZero::set_Prescribed_Value(Dof* dof, int, double value) {
    values[dof->get_Type()] = value;
    return true;
}

bool BcDirichletSpcNonZero::get_Result_For_Dof(Dof* dof, int, double& out) {
    auto it = values.find(dof->get_Type());
    out = it == values.end() ? 0.0 : it->second;
    return true;
}

void BcDirichletSpcNonZero::write_Restart_Data() {
    std::vector<std::string> items;
    for (int type : dof_types) {
        const char* name = Dof::type_Name(type);
        auto it = values.find(type);
        items.push_back(std::string(name ? name : "") + " = " + restart_Number(it == values.end() ? 0.0 : it->second));
    }
    append_Node_Line(node->get_ID(), items);
}
