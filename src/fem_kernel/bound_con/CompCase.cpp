#include "fem_kernel/bound_con/CompCase.h"

#include "fem_kernel/bound_con/NodeLoad.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBasis.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/bound_con/ElementLoadBasis.h"
#include "fem_kernel/bound_con/ElementLoadGeneralTemperature.h"
#include "output/LogSinks.h"

#include <cmath>
#include <set>
#include <string>
#include <utility>

CompCase::CompCase(int id, std::vector<ElementLoadBasis*> element_loads,
                   std::vector<double> element_load_factors, std::vector<NodeLoad*> node_loads,
                   std::vector<double> node_load_factors, std::vector<BcDirichletBlock*> dirichlet_blocks)
    : ID(id),
      element_Loads(std::move(element_loads)),
      element_Load_Factors(std::move(element_load_factors)),
      node_Loads(std::move(node_loads)),
      node_Load_Factors(std::move(node_load_factors)),
      dirichlet_Blocks(std::move(dirichlet_blocks)) {
    if (element_Load_Factors.size() != element_Loads.size() ||
        node_Load_Factors.size() != node_Loads.size()) {
        OLVEX_FAIL_LINES(
            "Error in CompCase::CompCase:",
            olvex_log::format("Load case %d: %d element loads with %d factors, %d node loads with %d factors; "
                              "every load needs one factor.",
                              ID, static_cast<int>(element_Loads.size()), static_cast<int>(element_Load_Factors.size()),
                              static_cast<int>(node_Loads.size()), static_cast<int>(node_Load_Factors.size())));
    }
}

void CompCase::activate_Yourself() {
    activate_BCDirichlet();
    activate_Loads();
}

void CompCase::deactivate_Yourself() {
    deactivate_BCDirichlet();
    deactivate_Loads();
}

void CompCase::activate_BCDirichlet() {
    // A condition that replaces another names the load case that activates it.
    // The DOFs a condition makes (a rigid body's master) exist before any
    // block is activated: a support listed before the tie holds them too.
    for (BcDirichletBlock* block : dirichlet_Blocks) block->make_Dofs();
    for (BcDirichletBlock* block : dirichlet_Blocks) block->activate_Yourself(this);
    dirichlet_Active = true;
}

// A case whose blocks are not active has nothing to take off: an analysis
// that clears its numbering before it first activates its case would
// otherwise warn of DOFs (a rigid body's master) that do not exist yet.
void CompCase::deactivate_BCDirichlet() {
    if (!dirichlet_Active) return;
    for (BcDirichletBlock* block : dirichlet_Blocks) block->deactivate_Yourself();
    dirichlet_Active = false;
}

void CompCase::activate_Loads(const void* holder, const std::function<bool(const ElementBasis*)>& in_domain) {
    // A load that two cases list carries one factor, one domain and one
    // place in the element lists: the case that has it on takes all its
    // loads off first. Its analysis puts them on again when it next solves
    // (it finds its case inactive), as after another analysis took its nodes.
    for (ElementLoadBasis* load : element_Loads)
        if (CompCase* other = load->get_Active_Case(); other && other != this) other->deactivate_Loads();
    for (NodeLoad* load : node_Loads)
        if (CompCase* other = load->get_Active_Case(); other && other != this) other->deactivate_Loads();
    if (loads_Active) deactivate_Loads();
    for (std::size_t i = 0; i < element_Loads.size(); ++i) {
        element_Loads[i]->set_Domain_Filter(in_domain);
        element_Loads[i]->activate_Yourself(element_Load_Factors[i]);
        element_Loads[i]->set_Active_Case(this);
    }
    // Each temperature load writes its own temperatures into its nodes: two
    // of one case that give a node different ones leave it the last one's.
    if (!temperatures_Checked) {
        temperatures_Checked = true;
        ElementLoadGeneralTemperature::warn_Conflicting_Temperatures(ID, element_Loads);
    }
    for (std::size_t i = 0; i < node_Loads.size(); ++i) {
        node_Loads[i]->set_Domain_Filter(in_domain);
        node_Loads[i]->set_Factor(node_Load_Factors[i]);
        node_Loads[i]->set_Active_Case(this);
    }
    loads_Active = true;
    loads_Holder = holder;
}

void CompCase::deactivate_Loads() {
    // A load another case has on stays on for that case.
    for (ElementLoadBasis* load : element_Loads) {
        if (load->get_Active_Case() && load->get_Active_Case() != this) continue;
        load->deactivate_Yourself();
        load->set_Active_Case(nullptr);
    }
    for (NodeLoad* load : node_Loads) {
        if (load->get_Active_Case() && load->get_Active_Case() != this) continue;
        load->reset_Factor();
        load->set_Active_Case(nullptr);
    }
    loads_Active = false;
    loads_Holder = nullptr;
}

void CompCase::set_Time(double t) {
    for (ElementLoadBasis* load : element_Loads) load->set_Time(t);
    for (NodeLoad* load : node_Loads) load->set_Time(t);
}

void CompCase::calc_And_Ass_Loads(GlobalVectorBasis* load_vector, bool on_reference_surface, bool nonlinear) {
    for (NodeLoad* load : node_Loads) load->calc_And_Ass_Your_Load(load_vector);
    for (ElementLoadBasis* load : element_Loads)
        load->calc_And_Ass_Your_Load_On_Surface(*load_vector, on_reference_surface, nonlinear);
}

void CompCase::ass_Node_Load_Patterns(GlobalVectorBasis* pattern) {
    for (NodeLoad* load : node_Loads) {
        const std::vector<double>& values = load->get_Values_Vec();
        if (values.empty()) continue;
        if (std::fabs(values[0] - 1e-7) > 1e-5) load->ass_Your_Load_Pattern(pattern);
    }
}

void CompCase::add_BcDirichletBlock(BcDirichletBlock* block) { dirichlet_Blocks.push_back(block); }

void CompCase::remove_BcDirichletBlock(BcDirichletBlock* block) {
    block->deactivate_Yourself();
    for (std::size_t i = dirichlet_Blocks.size(); i-- > 0;) {
        if (dirichlet_Blocks[i] == block) {
            dirichlet_Blocks.erase(dirichlet_Blocks.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void CompCase::warn_Prescribed_Values_Not_Applied(const char* heading, const std::string& by,
                                                  const std::string& why) const {
    static std::set<std::pair<const BcDirichletBlock*, std::string>> warned;
    const int kPrescribedNonZero = 4;
    for (const BcDirichletBlock* block : dirichlet_Blocks) {
        const std::vector<BcDirichletBasis*>& conditions = block->get_Conditions();
        if (conditions.empty() || conditions.front()->get_Type() != kPrescribedNonZero) continue;
        if (!warned.insert({block, by}).second) continue;
        rWarning("%s", heading);
        rWarning("%s", ("SPC-NONZERO " + conditions.front()->origin() + " of LD-COM " + std::to_string(ID) +
                        " is not applied by " + by + ": " + why)
                           .c_str());
    }
}

void CompCase::write_Restart_Data(RestartFile* file) {
    for (BcDirichletBlock* block : dirichlet_Blocks) block->write_Restart_Data(*file);
}
