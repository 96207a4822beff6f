/*
 * Gathers the design variables of all objectives and constraints into one list without repeats and
 * provides the steps an optimization run shares: moving the nodes, enforcing bounds, regularizing
 * the mesh, and writing results and restart text. The constructor builds the list and numbers it;
 * the update, check and print methods then walk it. update_Geometry takes the step from the
 * GEOM_UPD vectors of the nodes and marks the system matrices as changed. INIT_COORD, stored at
 * the start of a fresh run, is the reference for the design change printed later. Solving is not
 * done at this level: solve_Yourself and perform_1_Opt_Step end the run.
 */
#include "optimization/OptProblemBasis.h"

#include "control/Domain.h"
#include "control/mesh_regularization/MeshRegularBasis.h"
#include "fem_kernel/node/Node.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/linking_and_filter_function/LinkAndFiltFuncBasis.h"
#include "optimization/nand/OptProblemConvergence.h"
#include "optimization/response_function/OptRespFuncBasis.h"
#include "output/LogSinks.h"
#include "output/OutputBasis.h"

#include "math/global_mat_vec/GlobalVectorC.h"

#include <algorithm>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace Opt {

// The order of the body matters: design_variables must be complete before the indices are given
// out, the variables to print are chosen and init_Design runs, since each of these walks the list.
// Only the value 1 of the argument perform_restart switches the restart on.
OptProblemBasis::OptProblemBasis(int algorithm_type, int id, OptLineSearchBasis* line_search,
                                 std::vector<LinkAndFiltFuncBasis*> filter_functions,
                                 std::vector<OptRespFuncBasis*> objectives,
                                 std::vector<OptRespFuncBasis*> constraints,
                                 std::vector<OptDesVarBasis*> space_bounds, std::vector<OutputBasis*> outputs,
                                 std::vector<MeshRegularBasis*> regularizations, std::vector<int> nodes_to_print,
                                 Domain* domain, int restart_frequency, int perform_restart,
                                 OptProblemConvergence* convergence)
    : ProblemBasis(id),
      algorithm_type(algorithm_type),
      filter_functions(std::move(filter_functions)),
      objectives(std::move(objectives)),
      constraints(std::move(constraints)),
      space_bounds(std::move(space_bounds)),
      outputs(std::move(outputs)),
      regularizations(std::move(regularizations)),
      domain(domain),
      act_iter(1),
      line_search(line_search),
      history_buffer(10),
      restart_frequency(restart_frequency),
      perform_restart(perform_restart == 1),
      convergence(convergence) {
    // The parameters of the same names were moved from in the initializer list, so the members
    // have to be read through this->.
    std::vector<OptRespFuncBasis*> all(this->objectives);
    all.insert(all.end(), this->constraints.begin(), this->constraints.end());
    std::unordered_set<OptDesVarBasis*> collected;
    rInfo("Number of response functions: %i", static_cast<int>(all.size()));
    for (size_t k = 0; k < all.size(); ++k) {
        const std::vector<OptDesVarBasis*>& list = all[k]->get_DesVar();
        rInfo("Nmb. of design variables of resp_func %i: %i", static_cast<int>(k), static_cast<int>(list.size()));
        // First appearance decides the order; the set drops the repeats.
        for (OptDesVarBasis* variable : list)
            if (collected.insert(variable).second) design_variables.push_back(variable);
    }
    // Counts distinct variables, so it can be less than the sum of the counts logged above:
    // responses with the lists (a, b) and (b, c) log 2 and 2, but give a, b, c and an overall
    // number of 3.
    rInfo("Overall number of design variables: %i", static_cast<int>(design_variables.size()));
    // Collects each analysis domain that differs from the main one, once, for
    // tell_Analyses_Design_Changed. A response that returns a null domain adds nothing.
    for (OptRespFuncBasis* response : all) {
        Domain* other = response->get_Analysis_Domain();
        if (other && other != domain &&
            std::find(response_domains.begin(), response_domains.end(), other) == response_domains.end())
            response_domains.push_back(other);
    }
    // The index is the position in design_variables, so reordering or removing entries later would
    // leave the variables with wrong indices.
    for (size_t i = 0; i < design_variables.size(); ++i) design_variables[i]->set_Problem_Index(static_cast<int>(i));
    // Each listed node prints as many of its variables as it is listed times.
    std::unordered_map<int, int> print_count;
    for (int node_id : nodes_to_print) ++print_count[node_id];
    // With nodes_to_print = 7, 7, 12 the counts are 2 for node 7 and 1 for node 12: the first two
    // category 0 variables of node 7 and the first one of node 12 are taken, in list order.
    // Variables of other categories are passed over and use up no count.
    for (OptDesVarBasis* variable : design_variables) {
        if (variable->get_Category() != 0) continue;
        auto found = print_count.find(variable->get_Node_ID());
        if (found == print_count.end() || found->second == 0) continue;
        desvars_to_print.push_back(variable);
        --found->second;
    }
    act_iter = 1;
    init_Design();
    history_file_name = "opt_response_iter_curve.dat";
    history_header = "# Response function values \n";
    // Holds one entry more than there are responses: 1 objective and 2 constraints give 4 zeros.
    history_values = boost::numeric::ublas::zero_vector<double>(this->objectives.size() + this->constraints.size() + 1);
}

void OptProblemBasis::solve_Yourself() {
    OLVEX_FAIL_LINES("Error in OptProblemBasis::solve_Yourself:",
                     "Optimization solve_Yourself not implemented yet! Exit!");
}

void OptProblemBasis::perform_1_Opt_Step() {
    OLVEX_FAIL_LINES("Error in OptProblemBasis::perform_1_Opt_Step:", "Function not implemented yet! Exit!");
}

// Unlike its neighbours, this version returns silently, so a call that ends up here changes
// nothing and gives no message.
void OptProblemBasis::apply_Scaled_Design_Update(double) {}

void OptProblemBasis::print_All_Gradients(int, std::vector<OutputBasis*>, const std::string&, const std::string&) {
    OLVEX_FAIL_LINES("Error in OptProblemBasis::print_All_Gradients:", "Function not implemented yet! Exit!");
}

void OptProblemBasis::init_Design() {
    // The index by node is built once from the full list and shared by all the neighbour searches,
    // instead of being rebuilt for every variable.
    const OptDesVarBasis::NodeIndex index = OptDesVarBasis::index_By_Node(design_variables);
    for (OptDesVarBasis* variable : design_variables) variable->detect_Neig_Des_Var(design_variables, index);
    // On a restart INIT_COORD is not overwritten with the present coordinates, as that would make
    // them the new reference of print_Design. A problem without a domain has no nodes to store it
    // on.
    if (perform_restart || !domain) return;
    for (Node* node : domain->get_Nodes()) {
        Vector3 c = coords_Of(node);
        node->set_Node_Vector(INIT_COORD, to_Vector(c));
    }
}

// Moves the nodes first, then lets the variables update themselves, and flags the matrices last,
// when the new shape is in place. The domain must not be null here, although init_Design accepts
// that.
void OptProblemBasis::update_Geometry() {
    for (Node* node : domain->get_Nodes()) {
        Vector u;
        // A node without an update vector, or with fewer than three components, stays where it is.
        // The step is added to the present coordinates: x = 2.0 and u(0) = 0.1 give 2.1. This loop
        // does not reset GEOM_UPD, so another call adds whatever the vector then holds.
        if (!node->get_Node_Vector(GEOM_UPD, u) || u.size() < 3) continue;
        node->set_Coords(node->get_X() + u(0), node->get_Y() + u(1), node->get_Z() + u(2));
    }
    for (OptDesVarBasis* variable : design_variables) variable->update_Design();
    tell_Analyses_Design_Changed();
}

// Responses may be evaluated on domains of their own, so flagging only the main domain would leave
// their system matrices marked as current after the shape has changed.
void OptProblemBasis::tell_Analyses_Design_Changed() {
    domain->set_Status_2_Sys_Mat_Content_Changed();
    for (Domain* other : response_domains) other->set_Status_2_Sys_Mat_Content_Changed();
}

// Returns the sum of what enforce_Bounds reports for the design variables; the entries of
// space_bounds are not asked.
int OptProblemBasis::check_Variable_Bounds() {
    rInfo("OptProblemBasis: Check for variable bounds started!");
    int violations = 0;
    for (OptDesVarBasis* variable : design_variables) violations += variable->enforce_Bounds();
    rDebug("OptProblemBasis::check_Variable_Bounds, %i violation(s) found!", violations);
    rInfo("OptProblemBasis: Check for variable bounds finished!");
    return violations;
}

// The regularizations run in the order in which the constructor received them; with none given,
// the method returns before it logs anything.
void OptProblemBasis::perform_Mesh_Regularization() {
    if (regularizations.empty()) return;
    rInfo("OptProblemBasis: Starting Mesh Regularization!");
    for (MeshRegularBasis* regularization : regularizations) regularization->perform_Mesh_Regularization();
    rInfo("OptProblemBasis: Mesh Regularization finished!");
}

void OptProblemBasis::print_Design_Variables(std::vector<OutputBasis*> writers, const std::string& label1,
                                             const std::string& label2) {
    for (OutputBasis* writer : writers) {
        if (!writer->output_Necessary(10)) continue;
        for (OptDesVarBasis* variable : design_variables) variable->print_Yourself(writer, act_iter, label1, label2);
        // The space bounds come from their own constructor argument and not from the responses, so
        // the loop over design_variables does not account for them.
        for (OptDesVarBasis* marker : space_bounds) marker->print_Yourself(writer, act_iter, label1, label2);
        writer->write_Output_Files();
    }
}

void OptProblemBasis::print_Gradient_Vec(int data_type, const std::vector<double>& gradient,
                                         std::vector<OutputBasis*> writers, const std::string& label1,
                                         const std::string& label2) {
    // The copy is made when the first writer asks for this data type and is then reused by the
    // later ones; if none asks, nothing is allocated and the delete at the end acts on a null
    // pointer, which is allowed. Nothing may keep a pointer to it beyond this call.
    GlobalVectorC* copy = nullptr;
    for (OutputBasis* writer : writers) {
        if (!writer->output_Necessary(data_type)) continue;
        if (!copy) {
            copy = new GlobalVectorC(static_cast<int>(gradient.size()));
            for (size_t i = 0; i < gradient.size(); ++i) copy->set_Value_At(static_cast<int>(i), gradient[i]);
        }
        for (OptDesVarBasis* variable : design_variables)
            variable->print_From_Global_Grad_Vec(*copy, data_type, writer, act_iter, label1, label2);
        writer->write_Output_Files();
    }
    delete copy;
}

void OptProblemBasis::print_Design(std::vector<OutputBasis*> writers, const std::string& label1,
                                   const std::string& label2) {
    for (OutputBasis* writer : writers) {
        // This block and the one for type 15 are independent: a writer that wants both gets two
        // passes, each closed by its own write_Output_Files.
        if (writer->output_Necessary(13)) {
            for (Node* node : domain->get_Nodes()) {
                Vector initial;
                Vector3 c = coords_Of(node);
                // The value written is the change since the start: a node now at x = 2.5 with an
                // initial x of 2.0 gives 0.5. Without a usable INIT_COORD nothing is subtracted.
                if (node->get_Node_Vector(INIT_COORD, initial) && initial.size() >= 3)
                    c -= to_Vector3(initial);
                writer->write_Node_Output(act_iter, node->get_ID(), to_Std(c), 13, label1, label2);
            }
            // Category 0 variables, which the constructor matches by node ID, are left out, as the
            // loop above already writes an entry for every node.
            for (OptDesVarBasis* variable : design_variables)
                if (variable->get_Category() != 0) variable->print_Design_Update(writer, act_iter, label1, label2);
            writer->write_Output_Files();
        }
        if (writer->output_Necessary(15)) {
            // Here the coordinates are written as they are, without subtracting INIT_COORD, and
            // the nodes get the fixed second label "Opt_Design", while the variables below still
            // use label2.
            for (Node* node : domain->get_Nodes())
                writer->write_Node_Output(act_iter, node->get_ID(), to_Std(coords_Of(node)), 15, label1,
                                          "Opt_Design");
            for (OptDesVarBasis* variable : design_variables)
                if (variable->get_Category() != 0) variable->print_Design_Update(writer, act_iter, label1, label2);
            writer->write_Output_Files();
        }
    }
}

std::string OptProblemBasis::id_Text(int id) {
    std::ostringstream s;
    s << static_cast<double>(id);
    return s.str();
}

// Writes this problem as an input block from which a later run can go on. The block is built in a
// local stream and replaces the former content of text at the end; it is not appended. The domain
// must not be null.
void OptProblemBasis::setup_Basis_Block_Data4Restart(std::string& text) {
    std::ostringstream s;
    s << "!===================================================================\n"
      << "\n"
      << "!===================================================================\n";
    s << "OPT-CTR " << ID << " : ";
    // The names have to stay in step with the numbers of algorithm_type; a number without a name
    // ends the run, so no block is produced without its type.
    switch (algorithm_type) {
        case 0: s << "STEEP_DESC_NAND \n"; break;
        case 1: s << "CG_NAND \n"; break;
        case 2: s << "FEAS_DIR_NAND \n"; break;
        case 3: s << "ALM_NAND \n"; break;
        default:
            OLVEX_FAIL_LINES("Error in OptProblemBasis::setup_Basis_Block_Data4Restart:",
                             "OptProblemBasis::setup_Basis_Block_Data4Restart: Type of algo not known!", "Exit!");
    }
    if (!filter_functions.empty()) {
        s << " FILTFUNC = OPT-LINKFUNC ";
        // The keyword stands once in front of the whole list here: the IDs 1 and 2 give
        // "OPT-LINKFUNC 1, 2". The lists further down repeat their keyword for every ID.
        for (size_t i = 0; i < filter_functions.size(); ++i)
            s << (i ? ", " : "") << filter_functions[i]->get_ID();
        s << "\n";
    }
    // The head already contains the keyword for the first ID, so the loop starts at 1: objectives
    // 3 and 5 give "OBJ = OPT-RESPONSE_FCT 3 , OPT-RESPONSE_FCT 5". An empty list writes no line
    // at all, not even the head.
    auto response_Line = [&s](const char* head, const std::vector<OptRespFuncBasis*>& list) {
        if (list.empty()) return;
        s << head << id_Text(list[0]->get_ID());
        for (size_t i = 1; i < list.size(); ++i) s << " , OPT-RESPONSE_FCT " << id_Text(list[i]->get_ID());
        s << "\n";
    };
    response_Line(" OBJ = OPT-RESPONSE_FCT ", objectives);
    response_Line(" CON = OPT-RESPONSE_FCT ", constraints);
    // The restarted run is to go on with the next step: act_iter = 4 writes 5. The member itself
    // is not changed.
    s << " ACT_ITER = " << act_iter + 1 << "\n";
    // The number is the ID of this problem, not that of a single variable.
    s << " DESVAR = OPT-VAR " << ID << "\n";
    if (!outputs.empty()) {
        s << " OUTPUT = PC-OUT  " << outputs[0]->get_ID();
        for (size_t i = 1; i < outputs.size(); ++i) s << " , PC-OUT " << outputs[i]->get_ID();
        s << "\n";
    }
    s << " DOMAIN = EL-DOMAIN " << domain->get_ID() << "\n";
    if (!regularizations.empty()) {
        s << " REGULARIZATION = EL-REGULARIZATION " << regularizations[0]->get_ID();
        for (size_t i = 1; i < regularizations.size(); ++i)
            s << " , EL-REGULARIZATION " << regularizations[i]->get_ID();
        s << "\n";
    }
    s << " RESTART_DATA_FREQ = " << restart_frequency << "\n";
    // Fixed at 1 whatever the member perform_restart says, because a run that reads this block is
    // a restart even if the present one began afresh. With it, init_Design leaves INIT_COORD
    // alone.
    s << " PERFORM_RESTART = 1 \n";
    text = s.str();
}

std::string OptProblemBasis::exhausted_Steps() const {
    // The limit is used up only once act_iter has gone past it: with a maximum of 20 steps,
    // act_iter = 20 still returns here and 21 produces the message. Without a convergence object
    // there is no limit to check.
    if (!convergence || act_iter <= convergence->get_Max_Steps()) return "";
    return olvex_log::format("OPT-CTR %d has made its MAX_STEP = %d steps (OPT-CONVERGENCE %d)", ID,
                             convergence->get_Max_Steps(), convergence->get_ID());
}

}  // namespace Opt
