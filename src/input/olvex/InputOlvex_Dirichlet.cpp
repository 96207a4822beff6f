// Grammar and actions of the Dirichlet blocks "BC-DIRICHLET".
//
//   BC-DIRICHLET 1 : SPC-ZERO
//     NODE 1 DISP_X, DISP_Y ROT_Z
//     NODE 2 DISP_Z
//   BC-DIRICHLET 2 : SPC-NONZERO
//     NODE 3 DISP_X = 0.5, DISP_Y -1.5
//   BC-DIRICHLET 3 : RBE
//     MASTERNODE = NODE 9
//     DOFS = DISP_X DISP_Y NODES = 1,2,3
//   BC-DIRICHLET 4 : SPC-DIRECTION
//     DOFS = DISP_X, DISP_Y, DISP_Z
//     NODES = 1, 2
//     NODE_SETS = NODE-SET 4
//     DIRECTION_1 = 0.0, 0.0, 1.0
//   BC-DIRICHLET 5 : MPC-COUPLING
//     DOFS = DISP_X DISP_Z NODES = 1, 2, 3
//
// Each line builds its conditions at once; the whole block then becomes one
// registered BcDirichletBlock with the block's ID.

#include "input/olvex/GrammarCommon.h"
#include "input/olvex/InputOlvex.h"
#include "input/olvex/ModelInputCommon.h"

#include <boost/spirit/include/classic_stored_rule.hpp>

#include "control/GlobalObjectManager.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletMpcCoupling.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletRbe.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcDirection.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcNonZero.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"
#include "fem_kernel/node/Node.h"
#include "input/MeshSet.h"
#include "output/LogSinks.h"

#include <map>
#include <string>
#include <vector>

using namespace olvex_grammar;
using model_input::count_Message;

// The block actions of this section (named in InputOlvex.h).
// Dirichlet conditions: the line actions
// append the conditions of the current line to `conditions`; the block
// action wraps them into the registered BcDirichletBlock.
// A NODE line of SPC-ZERO or SPC-NONZERO must name a DOF (a line cut
// short would otherwise leave its node free); block_id names the block
// in that message.
struct InputOlvex::set_BcDirichletSpcZero {
    // These pointers refer to locals of read_Dirichlet_BCs, which the grammar fills while it
    // matches a line. The action reads them once the line has matched, so they hold the values of
    // that line.
    int* node_id;
    std::vector<int>* dof_types;
    // Collects the conditions of the whole block. The line actions only append; the list is
    // emptied when the head of the next block is read.
    std::vector<BcDirichletBasis*>* conditions;
    int* block_id;
    void operator()(const char* first, const char* last) const;
};

// Takes one NODE line with DOFs and values. It empties both lists when done, because the line
// grammar itself clears only the values.
struct InputOlvex::set_BcDirichletSpcNonZero {
    int* node_id;
    std::vector<int>* dof_types;
    // Runs parallel to dof_types: entry i is the value of DOF entry i, so both lists must have the
    // same length.
    std::vector<double>* values;
    std::vector<BcDirichletBasis*>* conditions;
    int* block_id;
    void operator()(const char* first, const char* last) const;
};

// Turns the single RBE record of a block into one condition that covers its DOFs, its dependent
// nodes and the optional master node.
struct InputOlvex::set_BcDirichletRbe {
    KeywordTables* tables;  // ints, int_lists
    std::vector<int>* dof_types;
    std::vector<BcDirichletBasis*>* conditions;
    int* block_id;
    void operator()(const char* first, const char* last) const;
};

// Turns one SPC-DIRECTION record into one condition per node. The nodes may come from NODES, from
// NODE_SETS or from both.
struct InputOlvex::set_BcDirichletSpcDirection {
    KeywordTables* tables;  // strings, int_lists, real_lists
    std::vector<int>* dof_types;
    std::vector<BcDirichletBasis*>* conditions;
    int* block_id;
    void operator()(const char* first, const char* last) const;
};

// Turns one DOFS/NODES record into one coupling condition per DOF, each over the full node list.
struct InputOlvex::set_BcDirichletMpcCoupling {
    KeywordTables* tables;  // int_lists
    std::vector<int>* dof_types;
    std::vector<BcDirichletBasis*>* conditions;
    int* block_id;
    void operator()(const char* first, const char* last) const;
};

// Runs after the line actions of its block, when `conditions` is complete.
struct InputOlvex::set_BcDirichletBlock {
    int* block_id;
    std::vector<BcDirichletBasis*>* conditions;
    void operator()(const char* first, const char* last) const;
};

namespace {

using VRule = sp::stored_rule<sp::nil_t, sp::nil_t, sp::nil_t, true>;

// The DOF keywords and the DOF types they stand for (the push-back actor
// keeps a reference to the value, hence the array).
const char* const kDofNames[9] = {"DISP_X",            "DISP_Y",            "DISP_Z",
                                  "ROT_X",             "ROT_Y",             "ROT_Z",
                                  "DIR_DIFF_SHELL8_X", "DIR_DIFF_SHELL8_Y", "DIR_DIFF_SHELL8_Z"};
// Entry i belongs to keyword i of kDofNames, so the two arrays must keep the same order and
// length. ROT_X, for example, is entry 3 in both.
const int kDofTypes[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};

// The DOF keywords a kind allows, in table order, each appending its type.
VRule dof_Keyword(std::vector<int>& list, bool rotations, bool shell_directors) {
    // The seed matches nothing, so it is a neutral first alternative. The rule type embeds rules
    // by value, so `all = all | x` extends the previous rule; with a rule embedded by reference it
    // would refer to itself and recurse without end.
    VRule all = sp::nothing_p;
    for (int i = 0; i < 9; ++i) {
        // Entries 3 to 5 are the rotations and 6 to 8 the shell directors. With (false, true) the
        // rule accepts entries 0 to 2 and 6 to 8; a keyword left out does not match, which ends
        // the caller's DOF loop at that word.
        if (i >= 3 && i < 6 && !rotations) continue;
        if (i >= 6 && !shell_directors) continue;
        all = all | sp::str_p(kDofNames[i])[sp::push_back_a(list, kDofTypes[i])];
    }
    return all;
}

// The node that a field or a NODE record of a block names; a missing one
// names the field, the block and where the field's line starts.
Node* lookup_Node(int node_id, const char* field, int block_id, const char* line) {
    // Declared before the lookup and alive until the function returns, so the field and block are
    // on hand while the registry searches for the node.
    model_input::Reference ref(field, "BC-DIRICHLET", block_id, line);
    return InputBasis::get_Registry()->get_Node_Of_Id(node_id, true);
}

// Keeps the order and any repeats of the ID list: 3, 1, 3 gives three entries, the first and last
// being the same lookup.
std::vector<Node*> lookup_Nodes(const std::vector<int>& ids, const char* field, int block_id, const char* line) {
    std::vector<Node*> nodes;
    nodes.reserve(ids.size());
    for (int id : ids) nodes.push_back(lookup_Node(id, field, block_id, line));
    return nodes;
}

// For the stop line of an SPC-DIRECTION block that ended at a director DOF.
std::string direction_Form(const InputBasis::StopForm& form) {
    // Compares the first eight characters only, so the X, Y and Z director keywords all match,
    // while "DIRECTION_1" differs at its sixth character onwards and gets no hint.
    if (form.type == "SPC-DIRECTION" && form.stop_text.compare(0, 8, "DIR_DIFF") == 0)
        return "director DOFs are not taken by SPC-DIRECTION";
    return "";
}

}  // namespace

// Builds one rule per block kind and lets `top` try them in turn. Semantic actions run during
// matching and are not undone when an alternative fails, so what they store has to be cleared at
// the right keyword. The rules and actions refer to the locals below, so matching must be finished
// before this function returns.
void InputOlvex::read_Dirichlet_BCs() {
    add_Stop_Form_Hint(&direction_Form);
    int block_id = 0;
    int node_id = 0;
    std::vector<int> dofs;
    std::vector<int> mpc_dofs;
    std::vector<double> values;
    std::vector<BcDirichletBasis*> conditions;
    KeywordTables rbe_tables, direction_tables, mpc_tables;  // one bundle per block kind

    // The comma is optional and may be repeated directly, so "DISP_X DISP_Y" and "DISP_X, DISP_Y"
    // read alike.
    const VRule commas = blanks() >> *sp::ch_p(',') >> blanks();
    // Each block kind starts with this head, so it is matched again for every alternative tried:
    // an RBE block reads it three times. That does no harm because assigning the ID and clearing
    // the list can be repeated. Without the clearing, a block would also receive the conditions of
    // the block before it.
    VRule head = white_space() >> sp::str_p("BC-DIRICHLET") >> blanks() >>
                 integer()[sp::assign_a(block_id)][sp::clear_a(conditions)] >> blanks() >> sp::ch_p(':') >> blanks();
    const VRule open_end = blanks() >> *line_end();

    // SPC-ZERO
    set_BcDirichletSpcZero zero_action{&node_id, &dofs, &conditions, &block_id};
    // DOFs are cleared at NODE, so each line starts with an empty list. The DOF loop also accepts
    // zero keywords, so "NODE 2" alone still matches and it is the action that refuses it.
    VRule zero_line = (blanks() >> sp::str_p("NODE")[sp::clear_a(dofs)] >> blanks() >>
                       integer()[sp::assign_a(node_id)] >> blanks() >>
                       *(dof_Keyword(dofs, true, true) >> commas) >> white_space())[zero_action];
    VRule zero_block = head >> sp::str_p("SPC-ZERO") >> white_space() >> +zero_line;

    // SPC-NONZERO. A value takes one real: the comma after it parts it from
    // the next DOF (restart files write "DISP_X = 0.5,"), so a digit after
    // the comma is a decimal comma.
    set_BcDirichletSpcNonZero nonzero_action{&node_id, &dofs, &values, &conditions, &block_id};
    // A DOF type is stored before its value is read. If no value matches, the loop gives back the
    // text but not the stored type, and the lists then differ in length; the action checks for
    // this.
    VRule nonzero_line =
        (blanks() >> sp::str_p("NODE")[sp::clear_a(values)] >> blanks() >> integer()[sp::assign_a(node_id)] >>
         blanks() >> *(dof_Keyword(dofs, false, true) >> blanks() >> *sp::ch_p('=') >> blanks() >>
                       real(Then{true, ",", true})[sp::push_back_a(values)] >> commas) >>
         white_space())[nonzero_action];
    // The DOF list is shared with other kinds, and SPC-ZERO leaves the DOFs of its last line in
    // it. Clearing it here keeps those from being counted as DOFs of the first NODE line.
    VRule nonzero_block =
        head >> sp::str_p("SPC-NONZERO")[sp::clear_a(dofs)] >> white_space() >> +nonzero_line;

    // RBE
    IntTable::Entry& rbe_master = rbe_tables.ints["MASTERNODE"];
    // The count rises at the first number of a field only, so it tells how often the field was
    // written, not how many nodes it has: "NODES = 1,2,3" gives count 1 and three values. The
    // grammar keeps references to these entries across reset(), so they must stay in place in the
    // table.
    IntVectorTable::Entry& rbe_nodes = rbe_tables.int_lists["NODES"];
    set_BcDirichletRbe rbe_action{&rbe_tables, &dofs, &conditions, &block_id};
    VRule rbe_line = (blanks() >>
                      *(blanks() >> sp::str_p("MASTERNODE") >> blanks() >> sp::ch_p('=') >> blanks() >>
                        (sp::str_p("NODE") | other_Kind("MASTERNODE", {"NODE"})) >> blanks() >>
                        named(integer(), rbe_master) >> white_space()) >>
                      sp::str_p("DOFS") >> blanks() >> sp::ch_p('=') >> blanks() >>
                      *(dof_Keyword(dofs, false, true) >> commas) >> blanks() >> sp::str_p("NODES") >> blanks() >>
                      sp::ch_p('=') >> blanks() >>
                      integer()[sp::increment_a(rbe_nodes.count)][sp::push_back_a(rbe_nodes.value)] >> blanks() >>
                      *(sp::ch_p(',') >> blanks() >> integer()[sp::push_back_a(rbe_nodes.value)]) >>
                      white_space() >> blanks() >> *line_end())[rbe_action];
    // One record per block, so clearing the DOFs at the block keyword is enough. MASTERNODE has to
    // come before DOFS, and NODES after it.
    VRule rbe_block = head >> sp::str_p("RBE")[sp::clear_a(dofs)] >> open_end >> rbe_line;

    // SPC-DIRECTION
    IntVectorTable::Entry& dir_nodes = direction_tables.int_lists["NODES"];
    IntVectorTable::Entry& dir_sets = direction_tables.int_lists["NODE_SETS"];
    set_BcDirichletSpcDirection direction_action{&direction_tables, &dofs, &conditions, &block_id};
    VRule nodes_item = blanks() >> sp::str_p("NODES") >> blanks() >> sp::ch_p('=') >> blanks() >>
                       integer()[sp::increment_a(dir_nodes.count)][sp::push_back_a(dir_nodes.value)] >> blanks() >>
                       *(sp::ch_p(',') >> blanks() >> integer()[sp::push_back_a(dir_nodes.value)]) >> white_space();
    // NODE-SET is written once, before the first ID, and further IDs follow after commas:
    // "NODE_SETS = NODE-SET 4, 5". Unlike in NODES, the list may break lines around a comma.
    VRule sets_item = blanks() >> sp::str_p("NODE_SETS") >> blanks() >> sp::ch_p('=') >> blanks() >>
                      sp::str_p("NODE-SET") >> blanks() >>
                      integer()[sp::increment_a(dir_sets.count)][sp::push_back_a(dir_sets.value)] >> white_space() >>
                      *(sp::ch_p(',') >> white_space() >> integer()[sp::push_back_a(dir_sets.value)]) >>
                      white_space();
    auto real_list_item = [&direction_tables](const char* keyword) {
        // The entry lives in direction_tables, not in this lambda, so the actors of the returned
        // rule can go on referring to it.
        DoubleVectorTable::Entry& e = direction_tables.real_lists[keyword];
        return VRule(blanks() >> sp::str_p(keyword) >> blanks() >> sp::ch_p('=') >> blanks() >>
                     real(then_List)[sp::increment_a(e.count)][sp::push_back_a(e.value)] >> blanks() >>
                     *(sp::ch_p(',') >> blanks() >> real(then_List)[sp::push_back_a(e.value)]) >> white_space());
    };
    StringTable::Entry& direction = direction_tables.strings["DIRECTION"];
    VRule director_item = blanks() >> sp::str_p("DIRECTION") >> blanks() >> sp::ch_p('=') >> blanks() >>
                          named(sp::str_p("NODE_DIR_REF") | sp::str_p("NODE_DIR_ACT"), direction) >> white_space();
    // Node fields come before direction fields, but within each group the order is free. Repeated
    // fields match too and are only counted; the action refuses them. The DIRECTION item also
    // matches the start of "DIRECTION_1", but then fails at the missing "=" before anything is
    // stored.
    VRule direction_line = (white_space() >> sp::str_p("DOFS") >> blanks() >> sp::ch_p('=') >> blanks() >>
                            *(dof_Keyword(dofs, false, false) >> commas) >> *(nodes_item | sets_item) >>
                            *(real_list_item("DIRECTION_1") | real_list_item("DIRECTION_2") | director_item) >>
                            white_space())[direction_action];
    VRule direction_block = head >> sp::str_p("SPC-DIRECTION")[sp::clear_a(dofs)] >> open_end >> direction_line;

    // MPC-COUPLING
    IntVectorTable::Entry& mpc_nodes = mpc_tables.int_lists["NODES"];
    set_BcDirichletMpcCoupling mpc_action{&mpc_tables, &mpc_dofs, &conditions, &block_id};
    // DOFs are cleared at the DOFS keyword because a block may hold several of these records. The
    // keywords are parted by blanks only: in "DISP_X, DISP_Z NODES = 1" the loop ends at the
    // comma, NODES is not reached, and the action reports it as not defined.
    VRule mpc_line = (white_space() >> sp::str_p("DOFS")[sp::clear_a(mpc_dofs)] >> blanks() >> sp::ch_p('=') >>
                      blanks() >> *(dof_Keyword(mpc_dofs, false, true) >> blanks()) >>
                      *(blanks() >> sp::str_p("NODES") >> blanks() >> sp::ch_p('=') >> blanks() >>
                        integer()[sp::increment_a(mpc_nodes.count)][sp::push_back_a(mpc_nodes.value)] >> blanks() >>
                        *(sp::ch_p(',') >> blanks() >> integer()[sp::push_back_a(mpc_nodes.value)]) >>
                        white_space()) >>
                      white_space())[mpc_action];
    // Several records may follow one heading, and each adds its own conditions to the same block.
    VRule mpc_block = head >> sp::str_p("MPC-COUPLING") >> open_end >> *mpc_line;

    set_BcDirichletBlock block_action{&block_id, &conditions};
    // The block action is attached to the whole choice, so it runs once the matching kind is
    // complete, after that kind's line actions.
    VRule top = white_space() >>
                (zero_block | nonzero_block | rbe_block | direction_block | mpc_block)[block_action] >>
                white_space();

    record_Blocks(this, remaining_ranges, top);
}

// Shared by the two NODE line actions, which call it before looking up the node; a line without
// DOFs is therefore reported first even if its node is missing as well. `heading` names the
// calling action.
void InputOlvex::refuse_Node_Line_Without_Dofs(const char* heading, int block_id, int node_id,
                                               const std::vector<int>& dof_types, const char* line) {
    if (!dof_types.empty()) return;
    OLVEX_FAIL_LINES(heading, "BC-DIRICHLET " + std::to_string(block_id) + ": the line \"NODE " +
                                  std::to_string(node_id) + "\" names no DOF (" + InputBasis::where_Is(line) +
                                  ")! Exit!");
}

// Makes one condition per NODE line, holding all DOFs of that line. The DOF list needs no clearing
// here, since the next NODE keyword does it.
void InputOlvex::set_BcDirichletSpcZero::operator()(const char* first, const char*) const {
    refuse_Node_Line_Without_Dofs("Error in InputOlvex::set_BcDirichletSpcZero:", *block_id, *node_id, *dof_types,
                                  first);
    Node* node = lookup_Node(*node_id, "The NODE record", *block_id, first);
    conditions->push_back(new BcDirichletSpcZero(node, *dof_types));
}

void InputOlvex::set_BcDirichletSpcNonZero::operator()(const char* first, const char*) const {
    refuse_Node_Line_Without_Dofs("Error in InputOlvex::set_BcDirichletSpcNonZero:", *block_id, *node_id,
                                  *dof_types, first);
    Node* node = lookup_Node(*node_id, "The NODE record", *block_id, first);
    // "NODE 3 DISP_X = 0.5, DISP_Y" can leave two types but one value. Without this check the loop
    // below would read past the end of the values.
    if (dof_types->size() != values->size()) {
        OLVEX_FAIL_LINES("Error in InputOlvex::set_BcDirichletSpcNonZero:",
                         "Number of fixed dofs doesn't match to numer of values!", "Check the Inputfile!! Exit!!");
    }
    // Pairs types and values by position: DISP_X = 0.5, DISP_Y -1.5 becomes {0: 0.5, 1: -1.5}. If
    // a DOF is written twice, the later value replaces the earlier one.
    std::map<int, double> prescribed;
    for (std::size_t i = 0; i < dof_types->size(); ++i) prescribed[(*dof_types)[i]] = (*values)[i];
    conditions->push_back(new BcDirichletSpcNonZero(node, *dof_types, prescribed));
    // Needed for the next NODE line: with old types left in the list, one new DOF would make two
    // types against one value and the line would be refused.
    dof_types->clear();
    values->clear();
}

void InputOlvex::set_BcDirichletRbe::operator()(const char* first, const char*) const {
    const char* heading = "Error in InputOlvex::set_BcDirichletRbe:";
    const int nodes_count = tables->int_lists.count("NODES");
    if (nodes_count != 1) OLVEX_FAIL_LINES(heading, count_Message("Compulsory", "NODES", nodes_count));
    const std::vector<Node*> dependent = lookup_Nodes(tables->int_lists.value("NODES"), "Field 'NODES'", *block_id, first);
    const int master_count = tables->ints.count("MASTERNODE");
    if (master_count > 1) OLVEX_FAIL_LINES(heading, count_Message("Optional", "MASTERNODE", master_count));
    // A null master means that the block named none; the condition is built either way.
    Node* master = master_count == 1
                       ? lookup_Node(tables->ints.value("MASTERNODE"), "Field 'MASTERNODE'", *block_id, first)
                       : nullptr;
    conditions->push_back(new BcDirichletRbe(*dof_types, dependent, master));
    // Without the reset, the next RBE block would raise the count of NODES to 2 and be refused.
    tables->reset();
}

// Collects faults in `messages` and stops once at the end, so one run shows several of them. A
// missing node is the exception: its lookup does not wait for the collected list.
void InputOlvex::set_BcDirichletSpcDirection::operator()(const char* first, const char*) const {
    std::vector<std::string> messages;
    std::vector<Node*> nodes;

    const int nodes_count = tables->int_lists.count("NODES");
    if (nodes_count == 1)
        nodes = lookup_Nodes(tables->int_lists.value("NODES"), "Field 'NODES'", *block_id, first);
    else if (nodes_count > 1)
        messages.push_back("Variable 'NODES' defined multiple times!");

    const int sets_count = tables->int_lists.count("NODE_SETS");
    // The lines naming the field of each missing set, below the messages.
    std::vector<std::string> set_notes;
    if (sets_count == 1) {
        for (int set_id : tables->int_lists.value("NODE_SETS")) {
            auto found = NodeSet_Map.find(set_id);
            // The ID may be unknown, its entry may be null, or the set may hold something other
            // than nodes. All three count as missing, and get_Members<Node> is reached only for a
            // node set.
            if (found == NodeSet_Map.end() || !found->second || !found->second->holds_Nodes()) {
                messages.push_back("Node set " + std::to_string(set_id) +
                                   " given at 'NODE_SETS' does not exist (no ND-SET block with this ID)!");
                set_notes.push_back(model_input::referenced_Field({"BC-DIRICHLET", *block_id, first}, "NODE_SETS", [&] {
                    return model_input::missing_Reference_Line("ND-SET", set_id);
                }));
                continue;
            }
            // Set members are added behind the nodes of NODES without removing repeats: NODES = 1,
            // 2 with a set of 2 and 7 gives 1, 2, 2, 7 and so four conditions.
            const std::vector<Node*> members = found->second->get_Members<Node>();
            nodes.insert(nodes.end(), members.begin(), members.end());
        }
    } else if (sets_count > 1) {
        messages.push_back("Variable 'NODE_SETS' defined multiple times!");
    }
    if (nodes_count == 0 && sets_count == 0) {
        messages.push_back("Neither parameter 'NODES' nor variable 'NODE_SETS' defined!");
        model_input::add_Block_Stop(set_notes);
    }

    std::vector<BcDirichletSpcDirection::Vector3> directions;
    // Reads three entries without checking, so callers must test that the size is 3 first.
    auto to_Vector = [](const std::vector<double>& v) {
        BcDirichletSpcDirection::Vector3 out;
        for (int i = 0; i < 3; ++i) out(i) = v[static_cast<std::size_t>(i)];
        return out;
    };
    const int d1_count = tables->real_lists.count("DIRECTION_1");
    if (d1_count == 1) {
        const std::vector<double>& d1 = tables->real_lists.value("DIRECTION_1");
        if (d1.size() == 3)
            directions.push_back(to_Vector(d1));
        else
            messages.push_back("Parameter 'DIRECTION_1' not valid!");
    } else if (d1_count > 1) {
        messages.push_back("Variable 'DIRECTION_1' defined multiple times!");
    }
    const int d2_count = tables->real_lists.count("DIRECTION_2");
    if (d2_count == 1) {
        const std::vector<double>& d2 = tables->real_lists.value("DIRECTION_2");
        // A DIRECTION_1 of the wrong length still has count 1, so DIRECTION_2 may then be stored
        // as the first direction. That list is never used, because the fault already in `messages`
        // stops the run below.
        if (d1_count != 1)
            messages.push_back("Param 'DIRECTION_2' only valid with param 'DIRECTION_1'!");
        else if (d2.size() == 3)
            directions.push_back(to_Vector(d2));
        else
            messages.push_back("Parameter 'DIRECTION_2' not valid!");
    } else if (d2_count > 1) {
        messages.push_back("Variable 'DIRECTION_2' defined multiple times!");
    }
    // At most one of these becomes true. Both stay false when the directions are given as numbers.
    bool reference_director = false, current_director = false;
    const int dir_count = tables->strings.count("DIRECTION");
    if (dir_count == 1) {
        reference_director = tables->strings.value("DIRECTION") == "NODE_DIR_REF";
        current_director = tables->strings.value("DIRECTION") == "NODE_DIR_ACT";
        if ((reference_director || current_director) && !directions.empty())
            messages.push_back("Param 'DIRECTION' and 'DIRECTION_1' defined together!");
    } else if (dir_count > 1) {
        messages.push_back("Variable 'DIRECTION' defined multiple times!");
    }
    // Nothing has been added to `conditions` up to here, so a faulty record contributes none. The
    // notes on missing sets follow after all messages.
    if (!messages.empty()) {
        olvex_log::Lines lines = model_input::fault_Lines("Error in InputOlvex::set_BcDirichletSpcDirection:", messages);
        lines.insert(lines.end(), set_notes.begin(), set_notes.end());
        OLVEX_FAIL_LINES(lines);
    }

    // Every node gets its own condition with the same DOFs, directions and flags.
    for (Node* node : nodes)
        conditions->push_back(
            new BcDirichletSpcDirection(node, *dof_types, directions, reference_director, current_director));
    tables->reset();
}

void InputOlvex::set_BcDirichletMpcCoupling::operator()(const char* first, const char*) const {
    std::vector<std::string> messages;
    std::vector<Node*> nodes;
    const int count = tables->int_lists.count("NODES");
    if (count == 1)
        nodes = lookup_Nodes(tables->int_lists.value("NODES"), "Field 'NODES'", *block_id, first);
    else if (count > 1)
        messages.push_back("set_BcDirichletMpcCoupling: Variable 'NODES' defined multiple times!");
    if (count == 0) messages.push_back("set_BcDirichletMpcCoupling: Parameter 'NODES' not defined!");
    // The DOF loop of the grammar accepts zero keywords, so an empty list has to be caught here;
    // the loop below would otherwise add no condition without any message.
    if (dof_types->empty()) messages.push_back("set_BcDirichletMpcCoupling: No DOFs defined.");
    if (!messages.empty())
        OLVEX_FAIL_LINES(model_input::fault_Lines("Error in InputOlvex::set_BcDirichletMpcCoupling:", messages));

    // DOFS = DISP_X DISP_Z with NODES = 1, 2, 3 gives two couplings, one for type 0 and one for
    // type 2, each over the three nodes.
    for (int dof_type : *dof_types) conditions->push_back(new BcDirichletMpcCoupling(dof_type, nodes));
    // Resets the node list and its count for the next record, which may belong to the same block.
    tables->reset();
}

void InputOlvex::set_BcDirichletBlock::operator()(const char* first, const char*) const {
    BcDirichletBlock* block = new BcDirichletBlock(*block_id, *conditions);
    // The start of the block is noted before the registry receives it, so it is already on record
    // while add_BcDirichletBlock runs.
    model_input::note_Block(block, first, "BC-DIRICHLET");
    InputBasis::get_Registry()->add_BcDirichletBlock(block, true);
}
