#include "fem_kernel/bound_con/dirichlet/BcDirichletBasis.h"

#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "output/InputNames.h"
#include "output/LogSinks.h"
#include "output/RestartFile.h"

void BcDirichletBasis::reset_Equation_Nr(Dof*) {}

std::string BcDirichletBasis::unknown_Words(std::size_t) const { return ""; }
std::string BcDirichletBasis::replaced_Words(std::size_t) const { return ""; }

int BcDirichletBasis::get_Block_ID() const { return holder ? holder->get_ID() : 0; }

std::string BcDirichletBasis::origin() const {
    if (maker) return std::string("a condition of ") + maker + " (made by no input block)";
    if (!holder) return "a condition made by no input block";
    const std::string name = input_names::name_Of(holder, "BC-DIRICHLET", holder->get_ID());
    return name.empty() ? "BC-DIRICHLET " + std::to_string(holder->get_ID()) : name;
}

std::string BcDirichletBasis::replacement_Line(int node_id, int dof_type, const BcDirichletBasis* old_bc,
                                               const BcDirichletBasis* new_bc, const CompCase* load_case) {
    const char* dof_name = Dof::type_Name(dof_type);
    std::string line = "Node " + std::to_string(node_id) + ", " +
                       (dof_name ? std::string(dof_name) : "DOF type " + std::to_string(dof_type)) + ": ";
    line += old_bc == new_bc ? new_bc->origin() + " is activated again"
                             : new_bc->origin() + " replaces " + old_bc->origin();
    if (load_case) {
        const std::string name = input_names::name_Of(load_case, "LD-COM", load_case->get_ID());
        line += " in " + (name.empty() ? "LD-COM " + std::to_string(load_case->get_ID()) : name);
    }
    return line + ".";
}

const char* BcDirichletBasis::restart_Keyword(int type) {
    switch (type) {
        case kSpcZero: return "SPC-ZERO";
        case kSpcDirection: return "SPC-DIRECTION";
        case kRbe: return "RBE";
        case kMpcCoupling: return "MPC-COUPLING";
        case kSpcNonZero: return "SPC-NONZERO";
        default: return nullptr;
    }
}

bool BcDirichletBasis::restart_Writable(int type) {
    return type == kSpcZero || type == kMpcCoupling || type == kSpcNonZero;
}

std::string& BcDirichletBasis::restart_Buffer() {
    static std::string buffer;
    return buffer;
}

void BcDirichletBasis::dump_Shared_Buffer(RestartFile& file) {
    file.append(restart_Buffer());
    restart_Buffer().clear();
}

void BcDirichletBasis::activate_On_Node(Node* node, const std::vector<int>& dof_types, const char* heading,
                                        const CompCase* load_case) {
    for (int type : dof_types) {
        Dof* dof = node->find_Dof(type);
        if (dof) {
            dof->activate_BCDirichlet(this, node->get_ID(), load_case);
            continue;
        }
        warn_Missing_Dof_At_Activation(heading, node->get_ID());
    }
}

void BcDirichletBasis::warn_Missing_Dof_At_Activation(const char* heading, int node_id) {
    if (heading) rWarning("%s", heading);
    rWarning("Dirichlet BCs were defined at not active DOFs for Node %d.", node_id);
    rWarning("These BCs have been eliminated (computation goes on).");
    rWarning("Please correct the input for the next time.");
    rWarning("%s", "");
}

Node* BcDirichletBasis::first_Node_For_Copy(const std::vector<Node*>& nodes, const char* kind) {
    if (nodes.empty()) {
        OLVEX_FAIL_LINES(olvex_log::format("Error in %s::give_Copy:", kind),
                         "No node given for the copy of the Dirichlet BC. Exit!");
    }
    return nodes[0];
}

void BcDirichletBasis::append_Node_Line(int node_id, const std::vector<std::string>& items) {
    std::string& buffer = restart_Buffer();
    buffer += "  NODE  " + std::to_string(node_id);
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) buffer += ",  ";
        buffer += "  " + items[i];
    }
    buffer += "\n";
}

void BcDirichletBasis::deactivate_On_Node(Node* node, const std::vector<int>& dof_types, const char* heading) {
    for (int type : dof_types) {
        Dof* dof = node->find_Dof(type);
        if (dof) {
            dof->deactivate_BCDirichlet(this);
            continue;
        }
        if (heading) rWarning("%s", heading);
        rWarning("No active Dirichlet BCs at DOFs for Node %d.", node->get_ID());
        rWarning("These BCs are ignored (computation goes on).");
        rWarning("%s", "");
    }
}
