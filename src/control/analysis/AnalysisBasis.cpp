#include "control/analysis/AnalysisBasis.h"

#include "control/Domain.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/bound_con/NodeLoad.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBasis.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletRbe.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/elements/membrane1/ElementMembrane1.h"
#include "fem_kernel/elements/truss1/ElementTruss1.h"
#include "fem_kernel/eval_pt/EvalPtBasis.h"
#include "fem_kernel/eval_pt/eval_LinInelast/EvalPtElastoplastic.h"
#include "fem_kernel/material/MaterialBasis.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyMembrane1.h"
#include "fem_kernel/property/PropertyTruss1.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "math/integration/NumIntRule.h"
#include "math/solver/SolverBasis.h"
#include "math/solver/SolverEigenBasis.h"
#include "output/FatalExitNote.h"
#include "output/InputNames.h"
#include "output/LogSinks.h"
#include "output/OutputBasis.h"
#include "output/RestartFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>

namespace {

const char* const kNotImplemented = "Function not implemented yet!";

const std::vector<int>& displacement_Types() {
    static const std::vector<int> types = {DISP_X, DISP_Y, DISP_Z};
    return types;
}

// The DOF result key a result name of write_Dof_Results reads; an unknown
// name ends the run.
int dof_Result_Key(const std::string& result_name) {
    if (result_name == "Displacement" || result_name == "Eigenvector" || result_name == "Buckling mode")
        return DISP;
    if (result_name == "UpdateReference") return UPD_REF;
    if (result_name == "AdjointVariable") return ADJOINT;
    OLVEX_FAIL_LINES(
        "Error in AnalysisBasis::write_Dof_Results:", "AnalysisBasis::write_Dof_Results:",
        olvex_log::format("The selected node_result name '%s' doesn't fit to a Dof_Result", result_name.c_str()));
}

// While the support forces of a domain's nodes are summed: a fatal error
// there (an element without results at one of its nodes) is explained when
// the node is held by an element outside the domain, which the sum takes as
// well.
struct SupportForceCause {
    const Domain* domain;
    int analysis_id;
    const Node* node;  // the node whose forces are summed
};

std::string support_Force_Cause_Line(const void* context) {
    const auto& cause = *static_cast<const SupportForceCause*>(context);
    if (!cause.domain || !cause.node) return "";
    const std::vector<ElementBasis*>& inside = cause.domain->get_Elements();
    for (ElementBasis* element : cause.node->get_Neighbour_Elem_List()) {
        if (std::find(inside.begin(), inside.end(), element) != inside.end()) continue;
        // "EL-TOP <n>, <file> line <k>": the block is named again in the remedy.
        const std::string place = input_names::element_Place(element);
        const std::string where = place.empty() ? "" : " (" + place + ")";
        const std::string block =
            place.rfind("EL-TOP ", 0) == 0 ? place.substr(0, place.find(',')) : "the element's block";
        return olvex_log::format("Element %d%s holds node %d but is in no block of EL-DOMAIN %d, the domain "
                                 "of PC-ANALYSIS %d: the support force of a held node takes every element "
                                 "at that node. List %s in the domain or leave SUPPORT_FORCE out.",
                                 element->get_ID(), where.c_str(), cause.node->get_ID(), cause.domain->get_ID(),
                                 cause.analysis_id, block.c_str());
    }
    return "";
}

}  // namespace

// ---------------------------------------------------------------- the analyses of the process

AnalysisBasis::AnalysisBasis(int id, OutputBasis* output) : ProblemBasis(id), writer(output), status(0) {}

AnalysisBasis::~AnalysisBasis() {}

void AnalysisBasis::forget_Equation_Systems(const std::map<int, AnalysisBasis*>& analyses) {
    for (const auto& entry : analyses) {
        AnalysisBasis* analysis = entry.second;
        if (!analysis) continue;
        if (analysis->status > 1) analysis->status = 1;
        analysis->numbered = false;
        analysis->holding = false;
        analysis->held_case = nullptr;
        analysis->held_nodes.clear();
        analysis->marked_nodes.clear();
        // The end of a problem took every load off as well.
        analysis->loaded_case = nullptr;
        analysis->loaded_domain = nullptr;
        // The marks on the nodes expire with the record.
        analysis->hold.reset();
    }
}

void AnalysisBasis::hold_Equation_System(CompCase* comp_case, const std::vector<Node*>& nodes) {
    std::vector<Node*> reached = nodes;
    if (comp_case)
        for (BcDirichletBlock* block : comp_case->get_BcDirichletBlocks())
            for (BcDirichletBasis* condition : block->get_Conditions()) {
                const std::vector<Node*> condition_nodes = condition->get_Nodes();
                reached.insert(reached.end(), condition_nodes.begin(), condition_nodes.end());
            }
    // Each analysis found gives up all of its marks, so it is found once.
    for (Node* node : reached) {
        const std::shared_ptr<EquationHold> other = node->get_Equation_Hold();
        if (other && other != hold) other->analysis->give_Up_Equation_System();
    }
    if (hold) {
        // Nodes this analysis reached before and reaches no longer.
        for (Node* node : marked_nodes)
            if (node->get_Equation_Hold() == hold) node->set_Equation_Hold(std::weak_ptr<EquationHold>());
    } else {
        hold = std::make_shared<EquationHold>(this);
    }
    for (Node* node : reached) node->set_Equation_Hold(hold);
    held_case = comp_case;
    held_nodes = nodes;
    marked_nodes.swap(reached);
    numbered = true;
    holding = true;
}

void AnalysisBasis::give_Up_Equation_System() {
    // The loads leave with the system: the analysis that takes the nodes
    // finds none of this one's on its elements.
    if (loaded_case && loaded_case->loads_Active_For(this)) loaded_case->deactivate_Loads();
    if (held_case)
        for (BcDirichletBlock* block : held_case->get_BcDirichletBlocks()) block->detach_Yourself();
    for (Node* node : held_nodes) node->reset_Equation_Nr();
    for (Node* node : marked_nodes)
        if (node->get_Equation_Hold() == hold) node->set_Equation_Hold(std::weak_ptr<EquationHold>());
    holding = false;
}

bool AnalysisBasis::holds_Equation_System() const {
    return holding && (marked_nodes.empty() || marked_nodes.front()->get_Equation_Hold() == hold);
}

void AnalysisBasis::take_Equation_System() {
    if (numbered && !holds_Equation_System()) number_Equations_Again();
    restore_Loads();
}

void AnalysisBasis::put_On_Loads(CompCase* comp_case, const Domain* domain) {
    if (loaded_case && loaded_case != comp_case && loaded_case->loads_Active_For(this)) loaded_case->deactivate_Loads();
    loaded_case = comp_case;
    loaded_domain = domain;
    restore_Loads();
}

void AnalysisBasis::take_Off_Loads() {
    if (loaded_case && loaded_case->loads_Active_For(this)) loaded_case->deactivate_Loads();
    loaded_case = nullptr;
    loaded_domain = nullptr;
}

void AnalysisBasis::restore_Loads() {
    if (!loaded_case || loaded_case->loads_Active_For(this)) return;
    const Domain* domain = loaded_domain;
    if (domain)
        loaded_case->activate_Loads(this,
                                    [domain](const ElementBasis* element) { return domain->holds_Element(element); });
    else
        loaded_case->activate_Loads(this);
}

// ---------------------------------------------------------------- defaults of the driving operations

void AnalysisBasis::write_Results(OutputBasis*, int, std::string, int) {
    OLVEX_FAIL_LINES("Error in AnalysisBasis::write_Results:",
                     "AnalysisBasis:write_Results, Function not implemented yet! Exit!");
}

void AnalysisBasis::set_Status_2_Sys_Mat_Sparsity_Changed() {
    OLVEX_FAIL_LINES("Error in AnalysisBasis:set_Status_2_Sys_Mat_Sparsity_Changed:", kNotImplemented);
}

void AnalysisBasis::set_Status_2_Sys_Mat_Content_Changed() {
    OLVEX_FAIL_LINES("Error in AnalysisBasis:set_Status_2_Sys_Mat_Content_Changed:", kNotImplemented);
}

void AnalysisBasis::set_Status_2_RHS_Changed() {
    OLVEX_FAIL_LINES("Error in AnalysisBasis:set_Status_2_RHS_Changed:", kNotImplemented);
}

void AnalysisBasis::set_Mesh_Regularization(std::vector<MeshRegularBasis*>) {
    OLVEX_FAIL_LINES("Error in AnalysisBasis:set_Mesh_Regularization:", kNotImplemented);
}

// ---------------------------------------------------------------- prescribed values

bool AnalysisBasis::prescribed_Value(Dof* dof, double& value) {
    if (!dof) return false;
    BcDirichletBasis* condition = dof->get_BCDirichlet();
    if (!condition || condition->get_Type() != BcDirichletBasis::kSpcNonZero) return false;
    value = 0.0;
    condition->get_Result_For_Dof(dof, DISP, value);
    return true;
}

// A translation tied by a rigid body moves with its master's translation of
// the same type at factor 1; where that is prescribed (no equation carries
// it), the value reaches the tied DOF only through this part. Rotations of a
// master cannot be prescribed, and a loop of ties is refused when the ties
// are activated, so the walk ends at the last master.
bool AnalysisBasis::prescribed_Part(Dof* dof, double& value) {
    while (dof) {
        if (prescribed_Value(dof, value)) return true;
        const auto* tie = dynamic_cast<const BcDirichletRbe*>(dof->get_BCDirichlet());
        if (!tie || dof->get_Type() < DISP_X || dof->get_Type() > DISP_Z) return false;
        dof = tie->get_Master_Node()->find_Dof(dof->get_Type());
    }
    return false;
}

bool AnalysisBasis::subtract_Prescribed_Values(const std::vector<ElementBasis*>& elements, GlobalVectorBasis& vec) {
    bool any = false;
    std::vector<int> dof_types;
    for (ElementBasis* element : elements) {
        element->get_Dof_Types(dof_types);
        // The stiffness spans the assembly nodes: prescribed values at
        // support nodes act through it too.
        const size_t count = element->get_Nmb_Assembly_Nodes();
        const size_t k = dof_types.size();
        ElementBasis::Vector u(count * k, 0.0);
        bool prescribed = false;
        for (size_t a = 0; a < count; ++a)
            for (size_t j = 0; j < k; ++j) {
                double value = 0.0;
                if (!prescribed_Part(element->get_Assembly_Node(a)->find_Dof(dof_types[j]), value) || value == 0.0)
                    continue;
                u(a * k + j) = value;
                prescribed = true;
            }
        if (!prescribed) continue;
        ElementBasis::Matrix Ke;
        element->calc_Geo_Lin_Stiff(Ke);
        ElementBasis::Vector f = -boost::numeric::ublas::prod(Ke, u);
        element->assemble_Vec_Global(f, vec);
        any = true;
    }
    return any;
}

bool AnalysisBasis::subtract_Prestress_Forces(const std::vector<ElementBasis*>& elements, GlobalVectorBasis& vec) {
    // The linear system about the reference state, as nonlinear statics
    // linearizes it in its first iteration: K u = f - F_pre. A prestress in
    // equilibrium leaves nothing at the free DOFs but the round-off of its
    // cancelling element forces; that is cut, so that such a model solves
    // exactly as without the term. The magnitudes of the element forces at
    // each DOF measure the round-off.
    std::unique_ptr<GlobalVectorBasis> forces, magnitudes;
    ElementBasis::Vector F_pre;
    for (ElementBasis* element : elements) {
        element->calc_Prestress_Forces(F_pre);
        if (F_pre.empty()) continue;
        if (!forces) {
            forces.reset(vec.give_Copy(false));
            forces->set_All_Values(0.0);
            magnitudes.reset(vec.give_Copy(false));
            magnitudes->set_All_Values(0.0);
        }
        element->assemble_Vec_Global(F_pre, *forces);
        for (double& v : F_pre) v = std::fabs(v);
        element->assemble_Vec_Global(F_pre, *magnitudes);
    }
    if (!forces) return false;
    const double round_Off = 1e-12;
    bool any = false;
    for (int i = 0; i < vec.get_Size(); ++i) {
        const double f = forces->get_Value_At(i);
        if (!(std::fabs(f) > round_Off * std::fabs(magnitudes->get_Value_At(i)))) continue;
        vec.add_Value_At(i, -f);
        any = true;
    }
    return any;
}

// ---------------------------------------------------------------- result writers

std::string AnalysisBasis::result_Source() const {
    const std::string type = input_names::type_Of(static_cast<const void*>(this));
    return type.empty() ? olvex_log::format("PC-ANALYSIS %d", ID)
                        : olvex_log::format("PC-ANALYSIS %d (%s)", ID, type.c_str());
}

void AnalysisBasis::write_Dof_Results(int step, const std::vector<Node*>& nodes, GlobalVectorBasis& vec,
                                      int data_type, std::string result_name, std::string case_label,
                                      OutputBasis* output, bool prescribed_values) {
    if (!output->output_Necessary(data_type)) return;
    output->set_Result_Source(result_Source());
    const int key = dof_Result_Key(result_name);
    for (Node* node : nodes) {
        std::vector<double> values(3, 0.0);
        for (size_t c = 0; c < 3; ++c) {
            double v = 0.0;
            Dof* dof = node->find_Dof(displacement_Types()[c]);
            if (prescribed_values && prescribed_Value(dof, v)) {
                values[c] = v;
                continue;
            }
            if (node->extract_Dof_Result(vec, displacement_Types()[c], v, key)) values[c] = v;
            // A DOF tied to a prescribed master translation: the vector holds
            // only the part its master's free DOFs give.
            double part = 0.0;
            if (prescribed_values && prescribed_Part(dof, part)) values[c] += part;
        }
        output->write_Node_Output(step, node->get_ID(), values, data_type, result_name, case_label);
    }
    output->write_Output_Files();
}

void AnalysisBasis::write_Dof_Results(int step, const std::vector<Node*>& nodes, int data_type,
                                      std::string result_name, std::string case_label, OutputBasis* output) {
    if (!output->output_Necessary(data_type)) return;
    output->set_Result_Source(result_Source());
    const int key = dof_Result_Key(result_name);
    for (Node* node : nodes) {
        std::vector<double> values(3, 0.0);
        // A missing DOF or result leaves 0.0 there and in every later place.
        for (size_t c = 0; c < 3; ++c) {
            double v = 0.0;
            if (!node->get_Dof_Result(key, displacement_Types()[c], v)) break;
            values[c] = v;
        }
        output->write_Node_Output(step, node->get_ID(), values, data_type, result_name, case_label);
    }
    output->write_Output_Files();
}

namespace {

// The shares of the nodal balances by the node that carries them, with the
// nodes in the order they got their first share.
struct SupportShares {
    std::map<Node*, std::map<int, double>> at;
    std::vector<Node*> order;
    // The master nodes a share passed through or reached, in the order
    // reached: along a chain of ties each master in turn.
    std::vector<Node*> masters;

    std::map<int, double>& of(Node* node) {
        auto it = at.find(node);
        if (it == at.end()) {
            order.push_back(node);
            it = at.emplace(node, std::map<int, double>()).first;
        }
        return it->second;
    }
    // Passes a share of a node's balance in one displacement direction on to
    // what carries it: a DOF tied by a rigid body to the master's DOF of the
    // same type (its lever-arm moment acts on the master's rotations, which
    // no support row shows), a coupled DOF to the coupling's one unknown,
    // which no support holds; any other DOF keeps it.
    void deposit(Node* node, int type, double value) {
        const Dof* dof = node->find_Dof(type);
        const BcDirichletBasis* condition = dof ? dof->get_BCDirichlet() : nullptr;
        if (condition && condition->get_Type() == BcDirichletBasis::kRbe) {
            Node* master = static_cast<const BcDirichletRbe*>(condition)->get_Master_Node();
            if (std::find(masters.begin(), masters.end(), master) == masters.end()) masters.push_back(master);
            deposit(master, type, value);
            return;
        }
        if (condition && condition->get_Type() == BcDirichletBasis::kMpcCoupling) return;
        std::map<int, double>& forces = of(node);
        auto it = forces.find(type);
        if (it == forces.end())
            forces.emplace(type, value);
        else
            it->second += value;
    }
};

// A displacement DOF of the node is tied to a master node by a rigid body.
bool tied_By_Rigid_Body(const Node* node) {
    for (int type : {DISP_X, DISP_Y, DISP_Z}) {
        const Dof* dof = node->find_Dof(type);
        const BcDirichletBasis* condition = dof ? dof->get_BCDirichlet() : nullptr;
        if (condition && condition->get_Type() == BcDirichletBasis::kRbe) return true;
    }
    return false;
}

}  // namespace

void AnalysisBasis::write_Support_Forces(int step, const std::vector<Node*>& nodes, OutputBasis* output,
                                         std::string analysis_kind, std::string result_name, std::string case_label,
                                         int data_type, const CompCase* comp_case, double load_factor,
                                         const Domain* domain) {
    if (!output->output_Necessary(data_type)) return;
    SupportForceCause cause{domain, ID, nullptr};
    const FatalExitNote note(&support_Force_Cause_Line, &cause);
    // The node loads of the step, held DOFs included.
    std::map<const Node*, std::map<int, double>> node_loads;
    if (comp_case)
        for (const NodeLoad* load : comp_case->get_Node_Loads()) load->add_Nodal_Forces(node_loads, load_factor);
    auto subtract_Loads = [&node_loads](const Node* node, std::map<int, double>& balance) {
        auto loads = node_loads.find(node);
        if (loads == node_loads.end()) return;
        for (const auto& entry : loads->second) balance[entry.first] -= entry.second;
    };
    // Each supported or tied node's balance, passed on to what carries it.
    SupportShares shares;
    std::set<const Node*> listed(nodes.begin(), nodes.end());
    for (Node* node : nodes) {
        const bool supported = node->has_Support();
        if (!supported && !tied_By_Rigid_Body(node)) continue;
        if (supported) shares.of(node);
        std::map<int, double> balance;
        cause.node = node;
        node->add_Element_Balance(analysis_kind, load_factor, balance);
        subtract_Loads(node, balance);
        for (const auto& entry : balance) shares.deposit(node, entry.first, entry.second);
    }
    // A master node outside the node list (no element of the domain holds
    // it) carries the shares of its dependents and its own node loads; a
    // master that is tied itself passes them on to its own master.
    for (size_t i = 0; i < shares.masters.size(); ++i) {
        Node* node = shares.masters[i];
        if (listed.count(node)) continue;
        std::map<int, double> balance;
        subtract_Loads(node, balance);
        for (const auto& entry : balance) shares.deposit(node, entry.first, entry.second);
    }
    std::vector<Node*> rows;
    for (Node* node : nodes)
        if (node->has_Support() && shares.at.count(node)) rows.push_back(node);
    for (Node* node : shares.order)
        if (!listed.count(node) && node->has_Support()) rows.push_back(node);
    double sum[3] = {0.0, 0.0, 0.0};
    for (Node* node : rows) {
        std::map<int, double>& forces = shares.at[node];
        node->keep_Held_Components(forces);
        std::vector<double> values(3, 0.0);
        for (size_t c = 0; c < 3; ++c) {
            auto it = forces.find(displacement_Types()[c]);
            if (it != forces.end()) values[c] = it->second;
            sum[c] += values[c];
        }
        output->write_Node_Output(step, node->get_ID(), values, 3, result_name, case_label);
    }
    output->write_Output_Files();
    const std::string rule(59, '-');
    rInfo(" ");
    rInfo("Summation of Support Forces");
    rInfo("%s", rule.c_str());
    rInfo("      F_x          |      F_y         |        F_z");
    rInfo("%s", rule.c_str());
    rInfo("  %14.6e   |  %14.6e  |  %14.6e  |", sum[0], sum[1], sum[2]);
    rInfo(" ");
}

void AnalysisBasis::write_Nodal_Director(int step, const std::vector<Node*>& nodes, OutputBasis* output,
                                         std::string result_name, std::string case_label, int data_type) {
    if (!output->output_Necessary(data_type)) return;
    for (Node* node : nodes) {
        Node::Vector3 d;
        if (data_type == 4) {
            d = node->get_Director();
        } else if (data_type == 5) {
            d = node->get_Director_Act_Geo();
        } else {
            OLVEX_FAIL_LINES("Error in AnalysisBasis::write_Nodal_Director:", "Director Type not known! Exit!");
        }
        output->write_Node_Output(step, node->get_ID(), std::vector<double>{d(0), d(1), d(2)}, data_type, result_name,
                                  case_label);
    }
    output->write_Output_Files();
}

void AnalysisBasis::write_Layer_Results(int step, const std::vector<Node*>& nodes, OutputBasis* output,
                                        std::string result_name, std::string case_label, int data_type) {
    if (!output->output_Necessary(data_type)) return;
    size_t layers = 0;
    for (Node* node : nodes) {
        Node::Vector v;
        if (node->get_Node_Vector(NODAL_TEMPERATURE, v)) layers = std::max(layers, v.size());
    }
    for (size_t layer = 1; layer <= layers; ++layer) {
        const std::string name = result_name + ", Layer " + std::to_string(layer);
        for (Node* node : nodes) {
            Node::Vector v;
            if (!node->get_Node_Vector(NODAL_TEMPERATURE, v)) continue;
            const double value = layer <= v.size() ? v(layer - 1) : 0.0;
            output->write_Node_Output(step, node->get_ID(), value, 6, name, case_label);
        }
        output->write_Output_Files();
    }
}

void AnalysisBasis::write_Element_Stresses(int step, const std::vector<ElementBasis*>& elements, int data_type,
                                           std::string case_label, OutputBasis* output,
                                           ElementBasis::StressStrain strain) {
    if (!output->output_Necessary(data_type)) return;
    for (ElementBasis* element : elements) {
        ElementBasis::Matrix stresses;
        std::vector<int> codes;
        element->comp_Stress(stresses, codes, strain);
        // Every row of the stresses is written at the point where it was computed.
        std::vector<std::vector<double>> points;
        element->get_Stress_Points(points);
        output->write_GP_Data(element->get_Discretization_Type(), static_cast<int>(points.size()), points,
                              element->get_ID(), stresses, codes, case_label, step, data_type);
    }
    output->write_Output_Files();
}

void AnalysisBasis::update_Plastic_History(int, const std::vector<ElementBasis*>& elements, int, std::string,
                                           OutputBasis*) {
    for (ElementBasis* element : elements) {
        MaterialBasis* material = element->get_Material();
        if (!material || material->get_Mat_Type() != "ElastoplasticIsotropic") continue;
        const int n = element->get_IntRule(element->get_Discretization_Type(), 0)->NumPts;
        const std::vector<EvalPtBasis*> points = element->get_EvalPts();
        for (size_t i = 0; i < points.size() && i < static_cast<size_t>(n); ++i) {
            auto* point = dynamic_cast<EvalPtElastoplastic*>(points[i]);
            if (!point) continue;
            EvalPtBasis::Vector plastic_strain;
            double equivalent = 0.0;
            point->get_Plastic_Strain(plastic_strain);
            point->get_Equivalent_Plastic_Strain(equivalent);
            point->set_Plastic_variables(plastic_strain, equivalent);
        }
    }
}

// ---------------------------------------------------------------- shared steps

void AnalysisBasis::get_Nodes_And_Elements_Of(Domain* domain, std::vector<Node*>& nodes, int& n_nodes,
                                              std::vector<ElementBasis*>& elements, int& n_elements) {
    nodes = domain->get_Nodes();
    elements = domain->get_Elements();
    n_nodes = static_cast<int>(nodes.size());
    n_elements = static_cast<int>(elements.size());
}

void AnalysisBasis::write_Mesh_Lists(Domain* domain) {
    const int node_data_type = 0, element_data_type = 1;
    write_Configuration(domain->get_Nodes(), domain->get_Elements(), node_data_type, element_data_type, 0, writer);
}

void AnalysisBasis::reset_Equation_Numbers(CompCase* comp_case, const std::vector<Node*>& nodes) {
    hold_Equation_System(comp_case, nodes);
    comp_case->deactivate_BCDirichlet();
    for (Node* node : nodes) node->reset_Equation_Nr();
    comp_case->activate_BCDirichlet();
    // Conditions that number their own unknowns (couplings, direction
    // conditions, rigid bodies) keep those numbers while detached; reset once
    // more through the attached DOFs, or the count would reuse stale numbers.
    for (Node* node : nodes) node->reset_Equation_Nr();
}

void AnalysisBasis::log_Calculation_Title(const char* title) {
    const std::string rule(69, '=');
    rInfo("%s", rule.c_str());
    rInfo("%s", title);
    rInfo("%s", rule.c_str());
    rInfo(" ");
}

void AnalysisBasis::repoint_Element(ElementBasis* element, Node* node, Node* copy) {
    // The elements that take the node as a support node from this one take
    // the copy with it: its edge neighbours across the edge opposite the
    // node, which hold two of its other nodes and one of whose nodes it takes
    // in turn (an element on the same nodes that takes none, a membrane over
    // the shell, is no neighbour of theirs).
    std::vector<ElementBasis*> takers;
    const std::vector<Node*>& taken = element->get_Support_Nodes();
    for (ElementBasis* taker : node->get_Supported_Elem_List()) {
        const std::vector<Node*>& own = taker->get_Nodes();
        int shared = 0;
        for (Node* n : element->get_Nodes())
            if (n != node && std::find(own.begin(), own.end(), n) != own.end()) ++shared;
        const bool takes_back = std::any_of(
            taken.begin(), taken.end(), [&own](Node* n) { return std::find(own.begin(), own.end(), n) != own.end(); });
        if (shared >= 2 && takes_back) takers.push_back(taker);
    }
    std::vector<Node*> element_nodes = element->get_Nodes();
    for (Node*& n : element_nodes)
        if (n->get_ID() == node->get_ID()) n = copy;
    element->set_Node_Vec(element_nodes);
    node->remove_Neighbour_Elem(element);
    copy->add_Neighbour_Elem(element);
    for (ElementBasis* taker : takers) taker->replace_Support_Node(node, copy);
}

void AnalysisBasis::write_Restart_File(int step, const char* prefix, Domain* domain, CompCase* comp_case,
                                       bool own_name) {
    // Marked: a reader refuses the file when it was cut short after writing.
    if (own_name)
        restart_file->open_Own(step, prefix, true, ID);
    else
        restart_file->open_New(step, prefix, true);
    std::string output_block;
    writer->print_Output_Block(output_block);
    restart_file->append(output_block);
    domain->write_Restart_Data(*restart_file);
    comp_case->write_Restart_Data(restart_file);
    restart_file->close();
}

std::string AnalysisBasis::get_Input_Name() const {
    return input_Name.empty() ? "PC-ANALYSIS " + std::to_string(ID) : input_Name;
}

std::string AnalysisBasis::far_Node_Line(const std::vector<Node*>& nodes) {
    if (nodes.size() < 3) return "";
    // The middle of the mesh (the median of each coordinate) and the median
    // distance of the nodes from it: robust against the one node far off.
    std::array<double, 3> middle{};
    std::vector<double> values(nodes.size());
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    for (int c = 0; c < 3; ++c) {
        for (std::size_t k = 0; k < nodes.size(); ++k)
            values[k] = c == 0 ? nodes[k]->get_X() : c == 1 ? nodes[k]->get_Y() : nodes[k]->get_Z();
        middle[static_cast<std::size_t>(c)] = median(values);
    }
    std::vector<double> distance(nodes.size());
    for (std::size_t k = 0; k < nodes.size(); ++k)
        distance[k] = std::hypot(nodes[k]->get_X() - middle[0], nodes[k]->get_Y() - middle[1],
                                 nodes[k]->get_Z() - middle[2]);
    values = distance;
    const double typical = median(values);
    std::size_t far = 0;
    for (std::size_t k = 1; k < nodes.size(); ++k)
        if (distance[k] > distance[far]) far = k;
    // A million times the typical distance: no mesh is graded that far.
    if (!(distance[far] > 1e6 * typical)) return "";
    const Node* node = nodes[far];
    return olvex_log::format("Node %d (x = %g, y = %g, z = %g) lies %.3g from the middle of the mesh, whose nodes "
                             "lie within %.3g of it in the median: the stiffness of the elements at it is degenerate "
                             "(a coordinate too large?).",
                             node->get_ID(), node->get_X(), node->get_Y(), node->get_Z(), distance[far], typical);
}

void AnalysisBasis::refuse_Modes_Above_Equations(const char* heading, const char* type, int wanted,
                                                 int equations) const {
    if (wanted <= equations) return;
    OLVEX_FAIL_LINES(heading,
                     olvex_log::format("Field 'NUM_ROOT' of PC-ANALYSIS %d : %s%s asks for %d modes, but the system has "
                                       "%d equations: NUM_ROOT can be at most %d. Exit!",
                                       ID, type, mode_Count_Place.empty() ? "" : (" (" + mode_Count_Place + ")").c_str(),
                                       wanted, equations, equations));
}

std::string AnalysisBasis::iteration_Limit_Advice(int solver_ID, const SolverEigenBasis::Report& report,
                                                  double tolerance) {
    // A larger MAX_NUM_ITER helps where the change still falls: at the rate
    // of the last iterations it reaches the tolerance after about `more`
    // iterations. A larger NUM_ROOT helps where the block barely separates
    // the last value that must converge from the values beyond it: its
    // change falls at about the square of block_Ratio per iteration, slowly
    // where that lies near 1 (close pairs and clusters at the cut).
    const double rate = report.change_Rate;
    const bool measured = rate > 0.0;
    const bool falling = measured && rate < kFallingRate && report.largest_Change > 0.0;
    const bool slow_Block = report.block_Ratio * report.block_Ratio > kSlowBlockRate;
    const std::string block =
        olvex_log::format("the last value that must converge lies at %.3g of the block's largest (measured from "
                          "the shift)",
                          report.block_Ratio);
    if (!measured)
        return olvex_log::format("Eigen solver %d: %d iterations are too few to tell how the change falls: a larger "
                                 "MAX_NUM_ITER lets it converge or shows the rate%s. Exit!",
                                 solver_ID, report.iterations,
                                 slow_Block ? ("; " + block + ", so a larger NUM_ROOT converges faster").c_str()
                                            : "");
    if (falling) {
        const double more = std::ceil(std::log(tolerance / report.largest_Change) / std::log(rate));
        return olvex_log::format(
            "Eigen solver %d: the change still falls, by a factor of %.3g per iteration: about %.0f more iterations "
            "reach REL_TOLERANCE (a MAX_NUM_ITER of about %.0f)%s. Exit!",
            solver_ID, rate, more, report.iterations + more,
            slow_Block ? ("; " + block + ", so a larger NUM_ROOT converges in fewer").c_str() : "");
    }
    if (slow_Block)
        return olvex_log::format("Eigen solver %d: the change no longer falls (a factor of %.3g per iteration); %s: "
                                 "a larger NUM_ROOT (a larger block of iteration vectors) separates it from the values "
                                 "beyond, a larger MAX_NUM_ITER does not. Exit!",
                                 solver_ID, rate, block.c_str());
    return olvex_log::format("Eigen solver %d: the change no longer falls (a factor of %.3g per iteration) although "
                             "the block separates the values (%s): the iteration has stalled above rounding, and "
                             "neither a larger NUM_ROOT nor a larger MAX_NUM_ITER is known to help; a REL_TOLERANCE "
                             "above the change reached converges. Exit!",
                             solver_ID, rate, block.c_str());
}

olvex_log::Lines AnalysisBasis::eigen_Solve_Failure(const char* heading, const char* problem,
                                                    const SolverEigenBasis& solver, int wanted,
                                                    const char* hint, SolverEigenBasis::Cause hint_cause,
                                                    const std::vector<Node*>* nodes) const {
    const SolverEigenBasis::Report& report = solver.get_Last_Report();
    if (report.outcome == SolverEigenBasis::Outcome::ModesMissed)
        return {heading,
                olvex_log::format("%s: the %s was not solved: %d eigenvalues lie below %g in absolute "
                                  "value (%d of them negative), counted by the negative pivots of the shifted "
                                  "matrices, and the subspace iteration found %d of them.",
                                  get_Input_Name().c_str(), problem, report.eigenvalues_Counted, report.shift,
                                  report.eigenvalues_Negative, report.eigenvalues_Found),
                olvex_log::format("Eigen solver %d: the %d lowest modes are not all found; a search next to the "
                                  "shift with the factor of the shifted matrix did not find the missing ones (a "
                                  "cluster the cut runs through?): a larger NUM_ROOT takes more of the cluster into "
                                  "the block, a smaller REL_TOLERANCE separates its values. Exit!",
                                  solver.get_ID(), wanted)};
    olvex_log::Lines lines = {heading, olvex_log::format("%s: the %s was not solved: %d of %d modes found.",
                                                         get_Input_Name().c_str(), problem, report.pairs_Converged,
                                                         wanted)};
    if (report.outcome == SolverEigenBasis::Outcome::NotPositiveDefinite) {
        lines.push_back(olvex_log::format(
            "Eigen solver %d: the projected matrices are not positive definite (subspace iteration %d).",
            solver.get_ID(), report.iterations));
        using Cause = SolverEigenBasis::Cause;
        std::string cause;
        switch (report.cause) {
            case Cause::Mass:
                cause = olvex_log::format("Eigen solver %d: the matrix M of K*phi = lambda*M*phi is not positive "
                                          "definite: iteration vector %d gives x'*M*x = %g.",
                                          solver.get_ID(), report.vector, report.value);
                break;
            case Cause::Stiffness:
                cause = olvex_log::format("Eigen solver %d: the matrix K of K*phi = lambda*M*phi is not positive "
                                          "definite on the M-orthonormal iteration vectors: pivot %d of its "
                                          "projection is %g.",
                                          solver.get_ID(), report.vector, report.value);
                break;
            case Cause::Dependent:
                cause = olvex_log::format("Eigen solver %d: iteration vector %d lies in the span of the vectors "
                                          "before it.",
                                          solver.get_ID(), report.vector);
                break;
            case Cause::None:
                cause = olvex_log::format("Eigen solver %d: the projected problem stays unsolved on M-orthonormal "
                                          "iteration vectors.",
                                          solver.get_ID());
                break;
        }
        // A node far off the others makes the stiffness of its elements
        // degenerate; K then loses its definiteness in rounding.
        if (report.cause == Cause::Stiffness && nodes) {
            const std::string far = far_Node_Line(*nodes);
            if (!far.empty()) cause += " " + far;
        }
        if (report.cause == hint_cause) {
            lines.push_back(cause);
            lines.push_back(olvex_log::format("%s Exit!", hint));
        } else {
            lines.push_back(cause + " Exit!");
        }
    } else {
        lines.push_back(olvex_log::format(
            "Eigen solver %d: no convergence within MAX_NUM_ITER = %d iterations (REL_TOLERANCE = %g).",
            solver.get_ID(), solver.get_Max_Num_Iter(), solver.get_Rel_Tolerance()));
        if (report.outcome == SolverEigenBasis::Outcome::IterationLimit) {
            std::string reached;
            for (std::size_t k = 0; k < report.values_Reached.size() && k < 10; ++k)
                reached += olvex_log::format("%s%.9g", k == 0 ? "" : ", ", report.values_Reached[k]);
            if (report.values_Reached.size() > 10) reached += ", ...";
            lines.push_back(olvex_log::format("Eigen solver %d: the largest relative change of the last iteration "
                                              "is %.3e; the values reached: %s.",
                                              solver.get_ID(), report.largest_Change, reached.c_str()));
        }
        // A change within a hundred units of rounding is what doubles resolve
        // of the values: more vectors or iterations do not lower it.
        const bool stalled = report.outcome == SolverEigenBasis::Outcome::IterationLimit &&
                             report.largest_Change <= 100.0 * std::numeric_limits<double>::epsilon();
        if (stalled)
            lines.push_back(olvex_log::format(
                "Eigen solver %d: the iteration has stalled at rounding: a relative change of %.3e is what doubles "
                "resolve of these values, and REL_TOLERANCE = %g lies below it: a larger REL_TOLERANCE (e.g. 1e-12) "
                "converges, a larger NUM_ROOT or MAX_NUM_ITER does not. Exit!",
                solver.get_ID(), report.largest_Change, solver.get_Rel_Tolerance()));
        else if (report.outcome == SolverEigenBasis::Outcome::IterationLimit)
            lines.push_back(iteration_Limit_Advice(solver.get_ID(), report, solver.get_Rel_Tolerance()));
        else
            lines.push_back(olvex_log::format(
                "Eigen solver %d: a larger NUM_ROOT (a larger block of iteration vectors) or a larger MAX_NUM_ITER "
                "lets the iteration converge; a small NUM_ROOT on a spectrum of close pairs converges slowly. Exit!",
                solver.get_ID()));
    }
    return lines;
}

void AnalysisBasis::check_Membrane_Shapes(const std::vector<ElementBasis*>& elements, GlobalVectorBasis& u,
                                          bool path_start, const std::string& heading, const std::string& consequence) {
    for (ElementBasis* element : elements) {
        auto* membrane = dynamic_cast<ElementMembrane1*>(element);
        if (!membrane) continue;
        // A state another analysis (or an earlier run of this one) left in
        // the element is no step of this path.
        if (path_start) membrane->clear_Accepted_Shape();
        std::string what;
        if (membrane->collapsed_Shape(u, what)) OLVEX_FAIL_LINES(heading, what, consequence);
    }
}

void AnalysisBasis::warn_Prestress_Only(const std::vector<ElementBasis*>& elements, const char* analysis_type,
                                        bool linear_stiffness) const {
    // (property, analysis) pairs warned of in this run.
    static std::set<std::pair<const void*, const void*>> warned;
    for (ElementBasis* element : elements) {
        const PropertyBasis* property = nullptr;
        const char* kind = nullptr;
        if (auto* membrane = dynamic_cast<ElementMembrane1*>(element)) {
            if (membrane->get_Property()->get_Lagrange_Type() != "UPDATED") continue;
            property = membrane->get_Property();
            kind = "MEMBRANE1";
        } else if (auto* truss = dynamic_cast<ElementTruss1*>(element)) {
            if (linear_stiffness || truss->get_Property()->get_Lagrange_Type() != "UPDATED") continue;
            property = truss->get_Property();
            kind = "TRUSS1";
        } else {
            continue;
        }
        if (!warned.insert({property, this}).second) continue;
        // A property the program made itself (that of geodesic lines) has no
        // block to point to: its ID names it.
        const int id = property->get_ID();
        std::string name = input_names::name_Of(property, "EL-PROP", id);
        if (name.empty()) name = "EL-PROP " + std::to_string(id);
        rWarning("%s: LAGRANGE = UPDATED: its %s elements carry their prestress alone, without elastic stiffness, "
                 "in PC-ANALYSIS %d (%s). Set LAGRANGE = TOTAL to load a form-found shape elastically.",
                 name.c_str(), kind, ID, analysis_type);
    }
}

void AnalysisBasis::note_Stored_Displacements(const std::vector<Node*>& nodes, const char* analysis_type,
                                              const char* state) const {
    double largest = 0.0;
    for (Node* node : nodes)
        for (const auto& entry : node->get_Dofs()) {
            double value = 0.0;
            if (node->get_Dof_Result(DISP, entry.first, value)) largest = std::max(largest, std::fabs(value));
        }
    if (!(largest > 0.0)) return;
    rInfo("PC-ANALYSIS %d (%s) works on %s: the displacements an earlier analysis left (largest %g) do not enter "
          "it.",
          ID, analysis_type, state, largest);
}

std::string AnalysisBasis::not_Converged(const std::string& what, double accuracy, int max_iterations) const {
    return olvex_log::format("Analysis %d: %s did not converge to EQUILIBRIUM_ACCURACY = %g within "
                             "MAX_ITER_EQUILIBRIUM = %d iterations",
                             ID, what.c_str(), accuracy, max_iterations);
}
