// Grammar and action of the node blocks "ND-COOR", "ND-F_HALO" and "ND-H_HALO".
//
//   ND-COOR
//     NODE 1  X 0.0  Y 0.0  Z 0.0
//       THICK 0.1
//       DOF = DISP_X  UPD_REF = 0.0  DISP = 0.5
//       GEOM_UPD 0.0 0.0 0.1
//       INIT_COORD 0.0 0.0 0.0
//       PROJ_VEC 0.0 0.0 1.0
//
// The pre-scan only records where the blocks are; the reading builds one node
// per record with InputOlvex::set_Node (below the grammar): it checks the
// record's counts, builds the Node with its node vectors and DOFs and
// registers it.

#include "input/olvex/GrammarCommon.h"
#include "input/olvex/InputOlvex_Nodes.h"
#include "input/olvex/ModelInputCommon.h"

#include "control/GlobalObjectManager.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "output/LogSinks.h"

#include <cctype>
#include <map>
#include <string>
#include <vector>

using namespace olvex_grammar;

namespace {

// The DOF names of a node record with the keys of their table entries. The
// rotations are written by nodes that carry them (the master node of a rigid
// body), so a restart file holding them reads back.
const int kDofCount = 9;
struct DofKeyword {
    const char* name;
    int type;
    std::string key;          // "DOF_<name>"
    std::string disp_key;     // "DOF_<name>_DISP"
    std::string upd_ref_key;  // "DOF_<name>_UPD_REF"
    DofKeyword(const char* n, int t)
        : name(n), type(t), key(std::string("DOF_") + n), disp_key(key + "_DISP"), upd_ref_key(key + "_UPD_REF") {}
};
// In the order the node record's DOFs are checked.
const DofKeyword kNodeDofs[kDofCount] = {{"DISP_X", DISP_X},
                                         {"DISP_Y", DISP_Y},
                                         {"DISP_Z", DISP_Z},
                                         {"ROT_X", ROT_X},
                                         {"ROT_Y", ROT_Y},
                                         {"ROT_Z", ROT_Z},
                                         {"DIR_DIFF_SHELL8_X", DIR_DIFF_SHELL8_X},
                                         {"DIR_DIFF_SHELL8_Y", DIR_DIFF_SHELL8_Y},
                                         {"DIR_DIFF_SHELL8_Z", DIR_DIFF_SHELL8_Z}};

// The three block keywords, tried in this order.
auto block_Keyword() { return sp::str_p("ND-COOR") | sp::str_p("ND-F_HALO") | sp::str_p("ND-H_HALO"); }

void pre_Scan_Nodes(InputOlvex& reader) {
    // Every line alternative starts with white space: the cached form keeps
    // runs of blank lines inside a block linear.
    WhiteSpaceCache ws_cache;
    const Rule white_space = cached_White_Space(ws_cache);
    Rule node_line = white_space >> sp::str_p("NODE") >> blanks() >> integer() >> blanks() >> sp::ch_p('X') >>
                     blanks() >> real(then_Before("Y")) >> blanks() >> sp::ch_p('Y') >> blanks() >>
                     real(then_Before("Z")) >> blanks() >> sp::ch_p('Z') >> blanks() >> real(then_Line_End) >>
                     blanks() >> line_end();
    Rule thick_line = white_space >> sp::str_p("THICK") >> blanks() >> real(then_Line_End) >> blanks() >> line_end();
    Rule dof_line = white_space >> sp::str_p("DOF") >> rest_of_line() >> line_end();
    Rule vector_line = white_space >> (sp::str_p("GEOM_UPD") | sp::str_p("INIT_COORD") | sp::str_p("PROJ_VEC")) >>
                       blanks() >> *(real(then_Real) >> blanks()) >> line_end();
    // A NODE line the rule above does not read stays in the block, so that
    // the reading refuses it by name.
    Rule refused_node_line = white_space >> sp::str_p("NODE") >> rest_of_line() >> line_end();
    Rule line = node_line | thick_line | dof_line | vector_line | refused_node_line;
    Rule block = white_space >> block_Keyword() >> blanks() >> *line >> white_space;

    InputOlvex::add_mesh_block record{&reader};
    std::vector<TextRange> whole(1, reader.whole_Buffer());
    walk_Ranges(whole, block, [&](const TextRange& r) { record(r.first, r.last); });
}

}  // namespace

void InputOlvex::read_Nodes(bool pre_scan) {
    if (pre_scan) {
        pre_Scan_Nodes(*this);
        return;
    }

    // DOF settings, DOF values and the vector lines start with white space
    // and are tried at every line of a record: the cached form keeps runs of
    // blank lines inside a block linear.
    WhiteSpaceCache ws_cache;
    const Rule white_space = cached_White_Space(ws_cache);

    KeywordTables tables;
    auto& [int_table, double_table, string_table, int_lists, double_vector_table] = tables;

    IntTable::Entry& id = int_table["ID"];
    DoubleTable::Entry& x = double_table["X"];
    DoubleTable::Entry& y = double_table["Y"];
    DoubleTable::Entry& z = double_table["Z"];
    DoubleTable::Entry& thick = double_table["THICK"];
    DoubleVectorTable::Entry& geom_upd = double_vector_table["GEOM_UPD"];
    DoubleVectorTable::Entry& init_coord = double_vector_table["INIT_COORD"];
    DoubleVectorTable::Entry& proj_vec = double_vector_table["PROJ_VEC"];

    // Where each stored DOF value, the thickness and the geometry update and
    // initial coordinates were given, for the messages of the action.
    std::map<std::string, const char*> value_at;
    // One DOF setting per DOF name: "DOF = <name>" and its values, stored
    // under "DOF_<name>", "DOF_<name>_DISP" and "DOF_<name>_UPD_REF".
    Rule dof_setting[kDofCount];
    Rule dof_value[kDofCount];
    for (int i = 0; i < kDofCount; ++i) {
        StringTable::Entry& name = string_table[kNodeDofs[i].key];
        DoubleTable::Entry& disp = double_table[kNodeDofs[i].disp_key];
        DoubleTable::Entry& upd_ref = double_table[kNodeDofs[i].upd_ref_key];
        dof_value[i] = (white_space >> sp::str_p("DISP")[mark_Start(value_at[kNodeDofs[i].disp_key])] >> blanks() >>
                        sp::ch_p('=') >> blanks() >>
                        real(then_Keyword)[sp::increment_a(disp.count)][sp::assign_a(disp.value)] >> blanks()) |
                       (white_space >> sp::str_p("UPD_REF")[mark_Start(value_at[kNodeDofs[i].upd_ref_key])] >>
                        blanks() >> sp::ch_p('=') >> blanks() >>
                        real(then_Keyword)[sp::increment_a(upd_ref.count)][sp::assign_a(upd_ref.value)] >> blanks());
        dof_setting[i] = white_space >> sp::str_p("DOF") >> blanks() >> sp::ch_p('=') >> blanks() >>
                         sp::str_p(kNodeDofs[i].name)[sp::increment_a(name.count)][sp::assign_a(name.value)] >>
                         *dof_value[i];
    }
    Rule any_dof_setting = dof_setting[0] | dof_setting[1] | dof_setting[2] | dof_setting[3] | dof_setting[4] |
                           dof_setting[5] | dof_setting[6] | dof_setting[7] | dof_setting[8];

    Rule node_line = blanks() >> sp::str_p("NODE") >> blanks() >>
                     integer()[sp::increment_a(id.count)][sp::assign_a(id.value)] >> blanks() >> sp::ch_p('X') >>
                     blanks() >> real(then_Before("Y"))[sp::increment_a(x.count)][sp::assign_a(x.value)] >> blanks() >>
                     sp::ch_p('Y') >> blanks() >>
                     real(then_Before("Z"))[sp::increment_a(y.count)][sp::assign_a(y.value)] >> blanks() >>
                     sp::ch_p('Z') >> blanks() >>
                     real(then_Line_End)[sp::increment_a(z.count)][sp::assign_a(z.value)] >> blanks() >> line_end();
    Rule thick_line = blanks() >> sp::str_p("THICK")[mark_Start(value_at["THICK"])] >> blanks() >>
                      real(then_Line_End)[sp::increment_a(thick.count)][sp::assign_a(thick.value)] >> blanks() >>
                      line_end();
    // With no setting a DOF line is an empty line: blank lines inside and
    // after a node block are taken here.
    Rule dof_line = *any_dof_setting >> blanks() >> line_end();
    Rule geom_upd_line = white_space >>
                         sp::str_p("GEOM_UPD")[sp::increment_a(geom_upd.count)][mark_Start(value_at["GEOM_UPD"])] >>
                         blanks() >> +(real(then_Real)[sp::push_back_a(geom_upd.value)] >> blanks()) >> line_end();
    Rule init_coord_line = white_space >>
                           sp::str_p("INIT_COORD")[sp::increment_a(init_coord.count)]
                                                  [mark_Start(value_at["INIT_COORD"])] >>
                           blanks() >> +(real(then_Real)[sp::push_back_a(init_coord.value)] >> blanks()) >> line_end();
    // The projection vector, which the nodes write into restart files in the
    // form of the geometry update, so that a restart file reads back.
    Rule proj_vec_line = white_space >> sp::str_p("PROJ_VEC")[sp::increment_a(proj_vec.count)] >> blanks() >>
                         +(real(then_Real)[sp::push_back_a(proj_vec.value)] >> blanks()) >> line_end();

    set_Node node_action{&tables, &value_at};
    // A NODE line that the node rule does not read (a coordinate missing, a
    // value that is no number) ends the run there, naming the line and what
    // it lacks: left unread, it would end the block and leave every later
    // node undefined.
    auto refuse_Node_Line = [](const char* first, const char* last) {
        OLVEX_FAIL_LINES("Error in InputOlvex::set_Node:", model_input::refused_Node_Line(first, last));
    };
    Rule refused_node_line = (blanks() >> sp::str_p("NODE") >> rest_of_line())[refuse_Node_Line];
    Rule node_record =
        ((blanks() >> node_line >> *(thick_line | dof_line | geom_upd_line | init_coord_line | proj_vec_line))
             [node_action]) |
        refused_node_line;
    Rule block = white_space >> block_Keyword() >> white_space >> *node_record >> white_space;

    record_Blocks(this, mesh_blocks, block);
}

// ---------------------------------------------------------------- action

namespace {

const std::string kId = "ID", kX = "X", kY = "Y", kZ = "Z", kThick = "THICK";

Node::Vector to_Vector(const std::vector<double>& values) {
    Node::Vector v(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) v(i) = values[i];
    return v;
}

// The line on a DOF set twice in the node record [first, last): the
// record's line and the lines of the first two settings "DOF = <name>".
std::string twice_Dof_Line(const char* first, const char* last, const std::string& name, const std::string& id_text) {
    std::vector<std::string> places;
    for (const char* p = first; p < last && places.size() < 2; ++p) {
        if (last - p < 3 || std::string(p, 3) != "DOF") continue;
        const char* q = p + 3;
        while (q < last && (*q == ' ' || *q == '\t')) ++q;
        if (q == last || *q != '=') continue;
        ++q;
        while (q < last && (*q == ' ' || *q == '\t')) ++q;
        const char* const name_end = q + name.size();
        if (name_end > last || std::string(q, name.size()) != name) continue;
        if (name_end < last && (std::isalnum(static_cast<unsigned char>(*name_end)) || *name_end == '_')) continue;
        places.push_back(InputBasis::where_Is(p));
    }
    std::string line = "NODE " + id_text + model_input::place_Note(first) + " sets " + name + " twice";
    if (places.size() == 2) line += " (" + places[0] + " and " + places[1] + ")";
    return line + ".";
}

}  // namespace

void InputOlvex::set_Node::operator()(const char* first, const char* last) const {
    IntTable& ints = tables->ints;
    DoubleTable& doubles = tables->doubles;
    StringTable& strings = tables->strings;
    DoubleVectorTable& lists = tables->real_lists;

    std::vector<std::string> errors;

    // The node's ID as the messages write it: the last ID given, or "?" when
    // the record gave none.
    const int id = ints.value(kId);
    const int id_count = ints.count(kId);
    const std::string id_text = id_count > 0 ? std::to_string(id) : std::string("?");
    if (id_count != 1) errors.push_back("Error while reading node ID!");
    // The result files number nodes from 1: a lower ID cannot be written.
    if (id_count == 1 && id < 1)
        errors.push_back("Node ID " + id_text + " is not valid: IDs start at 1 (node block ND-COOR)");

    // A stored value bounded as a coordinate is; `what` names it, and the
    // line it was given on (under `key` in value_at) follows.
    auto bound = [&](std::string what, const std::string& key, double value) {
        if (value_at && value_at->count(key)) what += model_input::place_Note(value_at->at(key));
        const std::string fault = model_input::magnitude_Fault(what, value, false);
        if (!fault.empty()) errors.push_back(fault);
    };

    double coords[3] = {0.0, 0.0, 0.0};
    const std::string* const axes[3] = {&kX, &kY, &kZ};
    for (int i = 0; i < 3; ++i) {
        KeywordEntry<double>& axis = doubles[*axes[i]];
        if (axis.count == 1) {
            coords[i] = axis.value;
            const std::string fault =
                model_input::magnitude_Fault(*axes[i] + " coordinate of node " + id_text, coords[i], false);
            if (!fault.empty()) errors.push_back(fault);
        } else
            errors.push_back("Error while reading " + *axes[i] + " coord of node " + id_text + "!");
    }

    std::map<int, Node::Vector> node_vectors;
    const int thick_count = doubles.count(kThick);
    if (thick_count == 1) {
        node_vectors[NODAL_THICKNESS] = Node::Vector(1, doubles.value(kThick));
        bound("THICK of node " + id_text, kThick, doubles.value(kThick));
    } else if (thick_count > 1)
        errors.push_back("Multiple thicknesses at node " + id_text + " not valid!");

    struct VectorKeyword {
        std::string key;
        int node_vector;
        const char* multiple_message;
        bool bounded;  // stored positions and moves: each value bounded as a coordinate is
    };
    static const VectorKeyword vector_keywords[3] = {
        {"GEOM_UPD", GEOM_UPD, "Definition of multiple geometry updates not possible!", true},
        {"INIT_COORD", INIT_COORD, "Definition of multiple initial coordinates not possible!", true},
        {"PROJ_VEC", PROJ_VEC, "Definition of multiple projection vectors not possible!", false}};
    for (const VectorKeyword& keyword : vector_keywords) {
        const int count = lists.count(keyword.key);
        if (count == 1) {
            const std::vector<double>& values = lists.value(keyword.key);
            node_vectors[keyword.node_vector] = to_Vector(values);
            for (std::size_t k = 0; keyword.bounded && k < values.size(); ++k)
                bound(keyword.key + " value " + std::to_string(k + 1) + " of node " + id_text, keyword.key, values[k]);
        } else if (count > 1)
            errors.push_back(keyword.multiple_message);
    }

    // DOFs declared by the record, with their stored results. Rotations are
    // only restored: the node takes them when the model gives it rotations
    // (a rigid body's master node), so that a restart file reads back and a
    // node without rotations does not get a DOF nothing holds.
    std::map<int, std::map<int, double>> dof_results;
    std::map<int, std::map<int, double>> restored_results;
    std::vector<std::string> repeated_dofs;  // where a DOF given twice stands
    for (const DofKeyword& dof : kNodeDofs) {
        const int count = strings.count(dof.key);
        if (count == 1) {
            std::map<int, double> results;
            // A stored result of the DOF: taken when given once, bounded as a
            // coordinate is; a fault when given more than once (`label` as
            // the message writes it).
            auto take = [&](const std::string& key, int result, const char* label) {
                const int given = doubles.count(key);
                if (given == 1) {
                    results[result] = doubles.value(key);
                    bound(std::string(result == DISP ? "DISP" : "UPD_REF") + " of dof '" + dof.name + "' of node " +
                              id_text,
                          key, results[result]);
                } else if (given > 1)
                    errors.push_back(std::string("Parameter ") + label + " of dof '" + dof.name + "' of node " +
                                     id_text + " not valid!");
            };
            take(dof.disp_key, DISP, "'DISP' ");
            take(dof.upd_ref_key, UPD_REF, "'UPD_REF'");
            if (dof.type == ROT_X || dof.type == ROT_Y || dof.type == ROT_Z)
                restored_results[dof.type] = results;
            else
                dof_results[dof.type] = results;
        } else if (count > 1) {
            errors.push_back(std::string("Multiple definition of ") + dof.name + " at node " + id_text + "!");
            repeated_dofs.push_back(twice_Dof_Line(first, last, dof.name, id_text));
        }
    }

    if (!errors.empty()) {
        olvex_log::Lines lines = model_input::fault_Lines("Error in InputOlvex::set_Node:", errors);
        if (!repeated_dofs.empty()) {
            lines.insert(lines.end(), repeated_dofs.begin(), repeated_dofs.end());
            lines.push_back("A node record holds each DOF once: a missing NODE line joins two records.");
        }
        OLVEX_FAIL_LINES(lines);
    }

    Node* node = nullptr;
    if (node_vectors.empty() && dof_results.empty()) {
        node = new Node(id, coords[0], coords[1], coords[2]);
    } else {
        std::map<int, Dof*> dofs;
        for (const auto& entry : dof_results) dofs[entry.first] = new Dof(entry.first, entry.second);
        node = new Node(id, coords[0], coords[1], coords[2], node_vectors, dofs);
    }
    for (const auto& entry : restored_results) node->set_Restored_Results(entry.first, entry.second);
    model_input::note_Block(node, first, "NODE", "node");
    InputBasis::get_Registry()->add_Node(node, true);

    tables->reset();
}
