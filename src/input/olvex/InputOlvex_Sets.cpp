// Grammars and actions of the set blocks "ND-SET" and "EL-SET".
//
//   ND-SET 4 NAME = support
//     NODE 1 2 3
//     NODE 7
//   EL-SET 3 NAME = roof
//     NEL 1 2 5
//     PART 2
//
// A set is kept in NodeSet_Map or ElementSet_Map under its number, where
// Dirichlet conditions, temperature loads, mesh regularizations and the
// optimization input find it.

#include "input/olvex/GrammarCommon.h"
#include "input/olvex/InputOlvex.h"

#include "control/GlobalObjectManager.h"
#include "control/Part.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "input/MeshSet.h"
#include "output/LogSinks.h"

#include <map>

using namespace olvex_grammar;

namespace {

struct SetTables {
    IntTable ints;
    DoubleTable doubles;
    StringTable strings;
};

// "NAME" blanks "=" blanks non-empty-word blanks
auto name_Group(SetTables& t) {
    return sp::str_p("NAME") >> blanks() >> sp::ch_p('=') >> blanks() >>
           non_empty_word()[sp::increment_a(t.strings["NAME"].count)][sp::assign_a(t.strings["NAME"].value)] >>
           blanks();
}

// The set name: the given one, "none" when not given; ends the run when
// NAME was given more than once.
std::string set_Name(StringTable& strings, const char* heading) {
    const int count = strings.count("NAME");
    if (count > 1) {
        rError("%s", heading);
        rError("Optional variable 'NAME' has been defined %d times! Exit!", count);
        olvex_Fatal_Exit();
    }
    return count == 1 ? strings.value("NAME") : std::string("none");
}

}  // namespace

void InputOlvex::read_Node_Sets() {
    SetTables t;
    std::vector<int> node_ids;
    IntTable::Entry& id = t.ints["ID"];

    set_nodes2set action{&t.ints, &t.doubles, &t.strings, &node_ids};
    Rule header = white_space() >> sp::str_p("ND-SET")[sp::clear_a(node_ids)] >> blanks() >>
                  *(named(integer(), id) >> blanks()) >> *name_Group(t) >> sp::space_p;
    Rule node_line = white_space() >> sp::str_p("NODE") >> blanks() >>
                     *(integer()[sp::push_back_a(node_ids)] >> blanks()) >> white_space();
    Rule block = header >> (*node_line)[action];
    Rule top = +block;

    add_parsed_block record{this};
    walk_Ranges(remaining_ranges, top, [&](const TextRange& r) { record(r.first, r.last); });
}

void InputOlvex::read_Element_Sets() {
    SetTables t;
    std::vector<int> element_ids;
    std::vector<int> part_ids;
    IntTable::Entry& id = t.ints["ID"];

    set_elements2set action{&t.ints, &t.doubles, &t.strings, &element_ids, &part_ids};
    Rule header = white_space() >> sp::str_p("EL-SET")[sp::clear_a(element_ids)][sp::clear_a(part_ids)] >>
                  blanks() >> *(named(integer(), id) >> blanks()) >> *name_Group(t) >> line_end();
    Rule nel_line = white_space() >> sp::str_p("NEL") >> blanks() >>
                    *(integer()[sp::push_back_a(element_ids)] >> blanks()) >> line_end();
    Rule part_line = white_space() >> sp::str_p("PART") >> blanks() >>
                     *(integer()[sp::push_back_a(part_ids)] >> blanks()) >> line_end();
    Rule top = header >> (+(nel_line | part_line))[action];

    add_parsed_block record{this};
    walk_Ranges(remaining_ranges, top, [&](const TextRange& r) { record(r.first, r.last); });
}

void InputOlvex::set_nodes2set::operator()(const char*, const char*) const {
    const char* heading = "Error in InputOlvex::set_nodes2set:";
    if (int_table->count("ID") != 1) {
        rError("%s", heading);
        rError("ND-SET ID not valid! Exit!");
        olvex_Fatal_Exit();
    }
    const int id = int_table->value("ID");
    const std::string name = set_Name(*string_table, heading);

    GlobalObjectManager* registry = InputBasis::get_Registry();
    std::vector<Node*> nodes;
    nodes.reserve(node_ids->size());
    for (int node_id : *node_ids) nodes.push_back(registry->get_Node_Of_Id(node_id, true));

    if (NodeSet_Map.count(id)) {
        rError("InputOlvex::set_nodes2set, check input data for ");
        rError("ND-SET %i! Node set with the same ID already exists!", id);
        rError("Exit!");
        olvex_Fatal_Exit();
    }
    NodeSet_Map[id] = MeshSet::make(id, nodes, name, true);

    reset_Int_Table(*int_table);
    reset_Double_Table(*double_table);
    reset_String_Table(*string_table);
}

void InputOlvex::set_elements2set::operator()(const char*, const char*) const {
    const char* heading = "Error in InputOlvex::set_elements2set:";
    if (int_table->count("ID") != 1) {
        rError("%s", heading);
        rError("EL-SET ID not valid! Exit!");
        olvex_Fatal_Exit();
    }
    const int id = int_table->value("ID");
    const std::string name = set_Name(*string_table, heading);

    GlobalObjectManager* registry = InputBasis::get_Registry();
    std::vector<ElementBasis*> members;
    members.reserve(element_ids->size());
    for (int element_id : *element_ids) members.push_back(registry->get_Element_Of_Id(element_id, true));

    if (!part_ids->empty()) {
        // The registered elements of each part, in ascending element ID
        // (one pass over the registry, whatever gaps the IDs have).
        std::map<int, std::vector<ElementBasis*>> by_part;
        for (const auto& entry : registry->elements()) {
            ElementBasis* element = entry.second;
            if (element && element->get_Part()) by_part[element->get_Part()->get_ID()].push_back(element);
        }
        for (int part_id : *part_ids) {
            auto found = by_part.find(part_id);
            if (found == by_part.end()) {
                rWarning("InputOlvex::set_elements2set, check input data for ");
                rWarning("PART %i! There are no elements referencing this part!", part_id);
                continue;
            }
            members.insert(members.end(), found->second.begin(), found->second.end());
        }
    }

    if (element_ids->empty() && part_ids->empty()) {
        rError("InputOlvex::set_elements2set, check input data for ");
        rError("EL-SET %i! No input data found! Exit!", id);
        olvex_Fatal_Exit();
    }
    if (ElementSet_Map.count(id)) {
        rError("InputOlvex::set_elements2set, check input data for ");
        rError("EL-SET %i! Element set with the same ID already exists!", id);
        rError("Exit!");
        olvex_Fatal_Exit();
    }
    ElementSet_Map[id] = MeshSet::make(id, members, name, false);

    reset_Int_Table(*int_table);
    reset_Double_Table(*double_table);
    reset_String_Table(*string_table);
}
