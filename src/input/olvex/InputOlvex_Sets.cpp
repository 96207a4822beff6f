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
#include "input/olvex/ModelInputCommon.h"

#include "control/GlobalObjectManager.h"
#include "control/Part.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "input/MeshSet.h"
#include "output/LogSinks.h"

#include <map>

using namespace olvex_grammar;

// The block actions of this section (named in InputOlvex.h).
// Sets: one ND-SET or EL-SET block from its tables
// and the ID lists its grammar collected; the set goes to NodeSet_Map or
// ElementSet_Map (a second set of the same ID ends the run).
struct InputOlvex::set_nodes2set {
    KeywordTables* tables;  // ints, doubles, strings
    std::vector<int>* node_ids;
    void operator()(const char* first, const char* last) const;
};

struct InputOlvex::set_elements2set {
    KeywordTables* tables;  // ints, doubles, strings
    std::vector<int>* element_ids;
    std::vector<int>* part_ids;
    void operator()(const char* first, const char* last) const;
};

namespace {

// "NAME" blanks "=" blanks non-empty-word blanks
auto name_Group(KeywordTables& t) {
    return sp::str_p("NAME") >> blanks() >> sp::ch_p('=') >> blanks() >>
           non_empty_word()[sp::increment_a(t.strings["NAME"].count)][sp::assign_a(t.strings["NAME"].value)] >>
           blanks();
}

// The set's ID, which must be given once ("<kind> ID not valid! Exit!"
// otherwise), and its name: the given one, "none" when not given; a name
// given more than once ends the run.
int set_Id(IntTable& ints, const char* heading, const char* kind) {
    if (ints.count("ID") != 1) {
        OLVEX_FAIL_LINES(heading, olvex_log::format("%s ID not valid! Exit!", kind));
    }
    return ints.value("ID");
}
std::string set_Name(StringTable& strings, const char* heading) {
    const int count = strings.count("NAME");
    if (count > 1) {
        OLVEX_FAIL_LINES(heading,
                         olvex_log::format("Optional variable 'NAME' has been defined %d times! Exit!", count));
    }
    return count == 1 ? strings.value("NAME") : std::string("none");
}
// Ends the run when the map already holds a set of the ID: the refusal's own
// three lines (no heading above them), then the line naming where both
// blocks stand.
void refuse_Duplicate(const std::map<int, MeshSet*>& sets, int id, const char* caller, const char* kind,
                      const char* what, const char* block_first) {
    auto earlier = sets.find(id);
    if (earlier == sets.end()) return;
    model_input::refuse_Repeated_With(
        {olvex_log::format("%s, check input data for ", caller),
         olvex_log::format("%s %i! %s set with the same ID already exists!", kind, id, what), "Exit!"},
        kind, id, earlier->second, block_first);
}

}  // namespace

void InputOlvex::read_Node_Sets() {
    KeywordTables t;
    std::vector<int> node_ids;
    IntTable::Entry& id = t.ints["ID"];

    set_nodes2set action{&t, &node_ids};
    Rule header = white_space() >> sp::str_p("ND-SET")[sp::clear_a(node_ids)] >> blanks() >>
                  *(named(integer(), id) >> blanks()) >> *name_Group(t) >> sp::space_p;
    Rule node_line = white_space() >> sp::str_p("NODE") >> blanks() >>
                     *(integer()[sp::push_back_a(node_ids)] >> blanks()) >> white_space();
    Rule block = (header >> *node_line)[action];
    Rule top = +block;

    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::read_Element_Sets() {
    KeywordTables t;
    std::vector<int> element_ids;
    std::vector<int> part_ids;
    IntTable::Entry& id = t.ints["ID"];

    set_elements2set action{&t, &element_ids, &part_ids};
    Rule header = white_space() >> sp::str_p("EL-SET")[sp::clear_a(element_ids)][sp::clear_a(part_ids)] >>
                  blanks() >> *(named(integer(), id) >> blanks()) >> *name_Group(t) >> line_end();
    Rule nel_line = white_space() >> sp::str_p("NEL") >> blanks() >>
                    *(integer()[sp::push_back_a(element_ids)] >> blanks()) >> line_end();
    Rule part_line = white_space() >> sp::str_p("PART") >> blanks() >>
                     *(integer()[sp::push_back_a(part_ids)] >> blanks()) >> line_end();
    Rule top = (header >> +(nel_line | part_line))[action];

    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::set_nodes2set::operator()(const char* first, const char*) const {
    const char* heading = "Error in InputOlvex::set_nodes2set:";
    const int id = set_Id(tables->ints, heading, "ND-SET");
    const std::string name = set_Name(tables->strings, heading);

    GlobalObjectManager* registry = InputBasis::get_Registry();
    std::vector<Node*> nodes;
    nodes.reserve(node_ids->size());
    {
        model_input::Reference ref("The node list", "ND-SET", id, first);
        for (int node_id : *node_ids) nodes.push_back(registry->get_Node_Of_Id(node_id, true));
    }

    refuse_Duplicate(NodeSet_Map, id, "InputOlvex::set_nodes2set", "ND-SET", "Node", first);
    model_input::keep_Block(NodeSet_Map, id, MeshSet::make(id, nodes, name, true), first);

    tables->reset();
}

void InputOlvex::set_elements2set::operator()(const char* first, const char*) const {
    const char* heading = "Error in InputOlvex::set_elements2set:";
    const int id = set_Id(tables->ints, heading, "EL-SET");
    const std::string name = set_Name(tables->strings, heading);

    GlobalObjectManager* registry = InputBasis::get_Registry();
    std::vector<ElementBasis*> members;
    members.reserve(element_ids->size());
    {
        model_input::Reference ref("The element list", "EL-SET", id, first);
        for (int element_id : *element_ids) members.push_back(registry->get_Element_Of_Id(element_id, true));
    }

    if (!part_ids->empty()) {
        // The registered elements of each part, in ascending element ID
        // (one pass over the registry, whatever gaps the IDs have).
        std::map<int, std::vector<ElementBasis*>> by_part;
        for (int part_id : *part_ids) {
            by_part[part_id];
            PartNaming_Map[part_id].push_back({"The PART line", "EL-SET", id, first, false});
        }
        for (const auto& entry : registry->elements()) {
            ElementBasis* element = entry.second;
            if (!element || !element->get_Part()) continue;
            auto part = by_part.find(element->get_Part()->get_ID());
            if (part != by_part.end()) part->second.push_back(element);
        }
        for (int part_id : *part_ids) {
            const std::vector<ElementBasis*>& part_elements = by_part[part_id];
            if (part_elements.empty()) {
                rWarning("InputOlvex::set_elements2set, check input data for ");
                rWarning("PART %i! There are no elements referencing this part!", part_id);
                continue;
            }
            members.insert(members.end(), part_elements.begin(), part_elements.end());
        }
    }

    if (element_ids->empty() && part_ids->empty()) {
        // Two fixed lines, with no heading above them.
        OLVEX_FAIL_LINES("InputOlvex::set_elements2set, check input data for ",
                         olvex_log::format("EL-SET %i! No input data found! Exit!", id));
    }
    refuse_Duplicate(ElementSet_Map, id, "InputOlvex::set_elements2set", "EL-SET", "Element", first);
    model_input::keep_Block(ElementSet_Map, id, MeshSet::make(id, members, name, false), first);

    tables->reset();
}
