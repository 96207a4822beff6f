/*
 * Holds what Dirichlet conditions of different kinds share: activation at a node, message wording
 * and restart text. Activation and deactivation look up each DOF type at the node and hand the
 * condition to the DOF found. A missing DOF is reported at once, unless the condition's block has
 * a MissingDofs scope open, which collects the nodes and reports them together in its destructor.
 * Restart text gathers in one static buffer until dump_Shared_Buffer moves it to a file.
 */
#include "fem_kernel/bound_con/dirichlet/BcDirichletBasis.h"

#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "output/InputNames.h"
#include "output/LogSinks.h"
#include "output/RestartFile.h"

#include <algorithm>
#include <map>

void BcDirichletBasis::reset_Equation_Nr(Dof*) {}

std::string BcDirichletBasis::unknown_Words(std::size_t) const { return ""; }
std::string BcDirichletBasis::replaced_Words(std::size_t) const { return ""; }

int BcDirichletBasis::get_Block_ID() const { return holder ? holder->get_ID() : 0; }

std::string BcDirichletBasis::origin() const {
    // The maker comes first, so a condition that has one is named by it even when a block holds
    // it.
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
    // Compared by address: only the very same object counts as activated again, while an equal
    // condition from another block counts as a replacement.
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

// Free directions and rigid bodies have a keyword but are not writable, so a non-null
// restart_Keyword does not imply restart text.
bool BcDirichletBasis::restart_Writable(int type) {
    return type == kSpcZero || type == kMpcCoupling || type == kSpcNonZero;
}

std::string& BcDirichletBasis::restart_Buffer() {
    // Created at the first call and shared from then on, so the text of different conditions lines
    // up in the order they wrote it.
    static std::string buffer;
    return buffer;
}

void BcDirichletBasis::dump_Shared_Buffer(RestartFile& file) {
    file.append(restart_Buffer());
    // Without the clearing, the next dump would write the same text again.
    restart_Buffer().clear();
}

void BcDirichletBasis::activate_On_Node(Node* node, const std::vector<int>& dof_types, const char* heading,
                                        const CompCase* load_case) {
    for (int type : dof_types) {
        Dof* dof = node->find_Dof(type);
        if (dof) {
            dof->activate_BCDirichlet(this, node->get_ID(), load_case);
            // A missing type does not end the loop; the remaining types are still activated.
            continue;
        }
        warn_Missing_Dof_At_Activation(heading, node);
    }
}

namespace {

void warn_Activation(const char* heading, int node_id) {
    if (heading) rWarning("%s", heading);
    rWarning("Dirichlet BCs were defined at not active DOFs for Node %d.", node_id);
    rWarning("These BCs have been eliminated (computation goes on).");
    rWarning("Please correct the input for the next time.");
    rWarning("%s", "");
}

void warn_Deactivation(const char* heading, int node_id) {
    if (heading) rWarning("%s", heading);
    rWarning("No active Dirichlet BCs at DOFs for Node %d.", node_id);
    rWarning("These BCs are ignored (computation goes on).");
    rWarning("%s", "");
}

}  // namespace

BcDirichletBasis::MissingDofs::MissingDofs(BcDirichletBlock* block, bool activation, const CompCase* load_case)
    : block_(block), activation_(activation), load_case_(load_case), outer_(block->missing_Dofs) {
    // Takes the place of any collection under way, kept in outer_, so nested scopes on one block
    // each report their own nodes. Scopes must end in reverse order of their start, as local
    // objects do.
    block->missing_Dofs = this;
}

void BcDirichletBasis::MissingDofs::add(const char* heading, const Node* node) {
    if (!heading_) heading_ = heading;
    // A node lacking several DOF types is listed once. The order of first arrival is kept, and the
    // comparison with earlier reports depends on it.
    if (std::find(nodes_.begin(), nodes_.end(), node) == nodes_.end()) nodes_.push_back(node);
}

namespace {

// "11, 12, 13 and 2 more": up to ten node IDs, then how many more.
std::string node_List(const std::vector<const Node*>& nodes) {
    // For 12 nodes, the first ten IDs are listed, followed by "and 2 more".
    const std::size_t shown = std::min<std::size_t>(nodes.size(), 10);
    std::string list;
    for (std::size_t i = 0; i < shown; ++i) list += (i ? ", " : "") + std::to_string(nodes[i]->get_ID());
    if (nodes.size() > shown) list += " and " + std::to_string(nodes.size() - shown) + " more";
    return list;
}

}  // namespace

BcDirichletBasis::MissingDofs::~MissingDofs() {
    // Done before the early returns, so the block never keeps a pointer to a scope that has ended.
    block_->missing_Dofs = outer_;
    if (nodes_.empty()) return;
    auto& said = block_->said_Missing;
    // Said already: the same nodes for the same load case on activation,
    // any on deactivation.
    if (!activation_ && !said.empty()) return;
    auto it = said.find(load_case_);
    if (activation_ && it != said.end() && it->second == nodes_) return;
    // A deactivation that reports is recorded too, which silences later deactivations, and also an
    // activation for the same load case with the same nodes.
    said[load_case_] = nodes_;
    if (activation_)
        warn_Activation(heading_, nodes_.front()->get_ID());
    else
        warn_Deactivation(heading_, nodes_.front()->get_ID());
    std::string block = input_names::name_Of(block_, "BC-DIRICHLET", block_ ? block_->get_ID() : 0);
    if (block.empty()) block = block_ ? "BC-DIRICHLET " + std::to_string(block_->get_ID()) : "A Dirichlet condition";
    // A node in no element has no DOF at all; one in elements lacks only
    // the DOF types they do not take.
    std::vector<const Node*> loose, lacking;
    // Sorts by whether the node has any DOF at all; either list may stay empty, and the sentence
    // below is joined from the parts present.
    for (const Node* node : nodes_) (node->get_Dofs().empty() ? loose : lacking).push_back(node);
    std::string what;
    if (!loose.empty())
        what = std::string(loose.size() == 1 ? "node " : "nodes ") + node_List(loose) + ", which " +
               (loose.size() == 1 ? "belongs" : "belong") + " to no element of the analysis's domain";
    if (!lacking.empty())
        what += (what.empty() ? "" : ", and ") + std::string("DOFs that ") + (lacking.size() == 1 ? "node " : "nodes ") +
                node_List(lacking) + (lacking.size() == 1 ? " does" : " do") +
                " not have (their elements take no such DOF)";
    // The text goes in as an argument, not as the format, so a percent sign in a block's name is
    // printed as it is.
    rWarning("%s", (block + " holds " + what + ": its conditions there hold nothing.").c_str());
}

void BcDirichletBasis::warn_Missing_Dof_At_Activation(const char* heading, const Node* node) const {
    // A condition in no block, or used outside a scope, warns immediately and once per missing DOF
    // type.
    if (holder && holder->missing_Dofs)
        holder->missing_Dofs->add(heading, node);
    else
        warn_Activation(heading, node->get_ID());
}

void BcDirichletBasis::warn_Missing_Dof_At_Deactivation(const char* heading, const Node* node) const {
    if (holder && holder->missing_Dofs)
        holder->missing_Dofs->add(heading, node);
    else
        warn_Deactivation(heading, node->get_ID());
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
    // Every item also brings two leading blanks: node 5 with items A and B gives "  NODE  5  A,
    // B".
    buffer += "  NODE  " + std::to_string(node_id);
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) buffer += ",  ";
        buffer += "  " + items[i];
    }
    buffer += "\n";
}

// Mirrors activate_On_Node, but a missing DOF leads to the deactivation wording, and no load case
// is passed on.
void BcDirichletBasis::deactivate_On_Node(Node* node, const std::vector<int>& dof_types, const char* heading) {
    for (int type : dof_types) {
        Dof* dof = node->find_Dof(type);
        if (dof) {
            dof->deactivate_BCDirichlet(this);
            continue;
        }
        warn_Missing_Dof_At_Deactivation(heading, node);
    }
}
