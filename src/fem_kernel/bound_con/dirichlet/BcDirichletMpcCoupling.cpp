/*
 * Gives one DOF type of several nodes a common equation number and a common stored result.
 * Activation and deactivation attach the condition to the nodes' DOFs or release it. In between,
 * the first numbering call draws one number, and assembly, result storage and result lookup go
 * through that number. Results are kept per key, and a DOF's own result is added only when a value
 * is read.
 */
#include "fem_kernel/bound_con/dirichlet/BcDirichletMpcCoupling.h"

#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "output/LogSinks.h"

BcDirichletMpcCoupling::BcDirichletMpcCoupling(int type, const std::vector<Node*>& coupled_nodes)
    : nodes(coupled_nodes), dof_type(type), numbered(false) {}

// Each node is activated separately with a one-entry type list, since the coupling ties a single
// DOF type.
void BcDirichletMpcCoupling::activate_For(const CompCase* load_case) {
    for (Node* node : nodes)
        activate_On_Node(node, {dof_type}, "BcDirichletMpcCoupling::activate_Yourself:", load_case);
}

void BcDirichletMpcCoupling::deactivate_Yourself() {
    for (Node* node : nodes) {
        // A node may lack the coupled DOF type; that is reported instead of dereferencing a null
        // pointer.
        Dof* dof = node->find_Dof(dof_type);
        if (dof)
            dof->deactivate_BCDirichlet(this);
        else
            warn_Missing_Dof_At_Activation(nullptr, node);
    }
}

void BcDirichletMpcCoupling::set_Equation_Nr(int& counter, Dof*) {
    if (numbered) return;
    // The counter is raised before it is used: with the counter at 7 the coupling gets equation 8
    // and leaves the counter at 8.
    eqn_nr.assign(1, ++counter);
    numbered = true;
}

// Flag and number are cleared together, because the result methods index eqn_nr[0] whenever the
// flag is set. Stored results stay.
void BcDirichletMpcCoupling::reset_Equation_Nr(Dof*) {
    numbered = false;
    eqn_nr.clear();
}

void BcDirichletMpcCoupling::get_Eqn_Nr_And_Weight(Dof*, std::vector<int>& eqn_nrs, std::vector<double>& weights) {
    eqn_nrs.assign(1, get_Eqn_Nr());
    weights.assign(1, 1.0);
}

void BcDirichletMpcCoupling::store_Result_For_DOF(GlobalVectorBasis& vec, int key) {
    if (!numbered) return;  // the unknown is in no vector yet
    // Equation numbers start at 1, vector positions at 0.
    coupled_results[key] = vec.get_Value_At(eqn_nr[0] - 1);
}

double BcDirichletMpcCoupling::extract_Result_For_DOF(Dof* dof, GlobalVectorBasis& vec, int key) {
    if (dof->get_Type() != dof_type) return 0.0;
    // Before numbering the common part counts as 0.0. With a common value of 1.5 and an own result
    // of 0.2 the DOF gets 1.7.
    double value = numbered ? vec.get_Value_At(eqn_nr[0] - 1) : 0.0;
    double own = 0.0;
    if (dof->get_Own_Result(key, own)) value += own;
    return value;
}

BcDirichletBasis* BcDirichletMpcCoupling::give_Copy(const std::vector<Node*>&) {
    OLVEX_FAIL_LINES("Error in BcDirichletMpcCoupling:", "Function give_Copy not implemented so far! Exit!");
}

// A key without a stored common value still returns true with 0.0 plus the own result; false means
// only that the DOF type differs.
bool BcDirichletMpcCoupling::get_Result_For_Dof(Dof* dof, int key, double& out) {
    out = 0.0;
    if (dof->get_Type() != dof_type) return false;
    auto it = coupled_results.find(key);
    if (it != coupled_results.end()) out = it->second;
    double own = 0.0;
    if (dof->get_Own_Result(key, own)) out += own;
    return true;
}

void BcDirichletMpcCoupling::assemble_DOF_Results_2_GlobalVector(GlobalVectorBasis& vec, int key) {
    if (!numbered) return;
    auto it = coupled_results.find(key);
    // A key never stored writes 0.0, so the entry is overwritten either way.
    vec.set_Value_At(eqn_nr[0] - 1, it == coupled_results.end() ? 0.0 : it->second);
}

void BcDirichletMpcCoupling::write_Restart_Data() {
    const char* name = Dof::type_Name(dof_type);
    if (!name)
        OLVEX_FAIL_LINES("Error in BcDirichletMpcCoupling::write_Restart_Data:",
                         "BcDirichletMpcCoupling::write_Restart_Data:", "Invalid dof_type detected.");
    if (nodes.empty()) {
        // A line without nodes could not be read back: leave it out.
        rWarning("Warning in BcDirichletMpcCoupling::write_Restart_Data:");
        rWarning("Coupling of %s holds no node; it is not written to the restart file.", name);
        return;
    }
    std::string line = "DOFS =  ";
    line += name;
    line += "   NODES= ";
    for (size_t i = 0; i < nodes.size(); ++i) {
        line += i == 0 ? " " : ", ";
        line += std::to_string(nodes[i]->get_ID());
    }
    // Nodes 4 and 9 end the line as "4, 9", with a comma only between IDs.
    line += "\n";
    restart_Buffer() += line;
}
