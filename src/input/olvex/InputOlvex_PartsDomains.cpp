// Grammars and actions of the part blocks "EL-PART" and the domain blocks
// "EL-DOMAIN".
//
//   EL-PART 1 NAME = roof
//   EL-DOMAIN 1
//     ELEMENTS = EL-TOP 2, 1,
//                3
//
// A part is a named group of elements, registered before the elements that
// name it. A domain gathers the elements of EL-TOP blocks, block by block in
// list order, with their distinct properties in ascending property ID; it is
// kept in Domain_Map.

#include "input/olvex/GrammarCommon.h"
#include "input/olvex/InputOlvex.h"
#include "input/olvex/ModelInputCommon.h"

#include "control/Domain.h"
#include "control/GlobalObjectManager.h"
#include "control/Part.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/elements/membrane1/ElementMembrane1.h"
#include "fem_kernel/property/PropertyBasis.h"
#include "output/InputNames.h"
#include "output/LogSinks.h"

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace olvex_grammar;
using model_input::count_Message;

// The block actions of this section (named in InputOlvex.h).
// One EL-PART block.
struct InputOlvex::set_Part {
    KeywordTables* tables;  // ints, strings
    void operator()(const char* first, const char* last) const;
};

// One ELEMENTS line of an EL-DOMAIN block; elements_lines counts the
// ELEMENTS lines of the current block (a second one is refused) and
// block_first is where the block's keyword stands.
struct InputOlvex::set_Domain {
    KeywordTables* tables;  // ints, int_lists
    int* elements_lines;
    const char** block_first;
    void operator()(const char* first, const char* last) const;
};

namespace {
const int kZero = 0;  // assigned by the grammar (the actor keeps a reference)
}

void InputOlvex::read_Parts() {
    KeywordTables tables;
    auto& [ints, doubles, strings, int_lists, real_lists] = tables;

    set_Part action{&tables};
    Rule part_block = (blanks() >> sp::str_p("EL-PART") >> blanks() >> named(integer(), ints["ID"]) >>
                       white_space() >> sp::str_p("NAME") >> blanks() >> sp::ch_p('=') >> blanks() >>
                       named(word(), strings["NAME"]) >> blanks() >> line_end())[action];
    Rule top = white_space() >> part_block >> white_space();

    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::read_Domains() {
    KeywordTables tables;
    auto& [ints, doubles, strings, int_lists, real_lists] = tables;
    int elements_lines = 0;
    const char* block_first = nullptr;

    IntVectorTable::Entry& elements = int_lists["ELEMENTS"];
    set_Domain action{&tables, &elements_lines, &block_first};
    Rule elements_line = blanks() >> sp::str_p("ELEMENTS")[sp::increment_a(elements_lines)] >> blanks() >>
                         sp::ch_p('=') >> blanks() >> (sp::str_p("EL-TOP") | other_Kind("ELEMENTS", {"EL-TOP"})) >>
                         blanks() >> integer()[sp::increment_a(elements.count)][sp::push_back_a(elements.value)] >>
                         white_space() >>
                         *(sp::ch_p(',') >> white_space() >> integer()[sp::push_back_a(elements.value)]) >>
                         white_space();
    Rule top = white_space() >> sp::str_p("EL-DOMAIN")[sp::assign_a(elements_lines, kZero)][mark_Start(block_first)] >> blanks() >>
               named(integer(), ints["ID"]) >> white_space() >> +(elements_line[action]) >> white_space();

    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::set_Part::operator()(const char* first, const char*) const {
    const int id = tables->ints.value("ID");
    const int count = tables->strings.count("NAME");
    if (count != 1) OLVEX_FAIL_LINES("Error in InputOlvex::set_Part:", count_Message("Compulsory", "NAME", count));
    Part* part = new Part(id, tables->strings.value("NAME"));
    model_input::note_Block(part, first, "EL-PART");
    InputBasis::get_Registry()->add_Part(part, true);

    tables->reset();
}

void InputOlvex::set_Domain::operator()(const char*, const char*) const {
    const char* heading = "Error in InputOlvex::set_Domain:";
    const int id = tables->ints.value("ID");
    const int count = tables->int_lists.count("ELEMENTS");
    if (count != 1) {
        OLVEX_FAIL_LINES(heading, olvex_log::format("Compulsory variable 'ELEMENTS' has been defined %i times", count));
    }
    // A second ELEMENTS line, or a block listed twice, would put elements
    // into the domain twice and so double their stiffness.
    if (*elements_lines > 1)
        OLVEX_FAIL_LINES(heading, "Domain " + std::to_string(id) + " has more than one ELEMENTS line! Exit!");
    const std::vector<int>& blocks = tables->int_lists.value("ELEMENTS");
    std::set<int> seen;
    for (int block : blocks)
        if (!seen.insert(block).second)
            OLVEX_FAIL_LINES(heading, "Domain " + std::to_string(id) + " lists EL-TOP block " + std::to_string(block) +
                                          " more than once! Exit!");


    GlobalObjectManager* registry = InputBasis::get_Registry();
    std::vector<ElementBasis*> elements;
    for (int block : blocks) {
        const std::vector<ElementBasis*> block_elements = registry->get_Elements_Of_ElTop(block, true);
        // A block that no element names would leave its part of the model
        // out without a word, and a domain of only such blocks solves nothing.
        // Below the message, the line naming the field.
        if (block_elements.empty())
            OLVEX_FAIL_LINES(heading,
                             olvex_log::format("EL-DOMAIN %d names EL-TOP block %d, which holds no elements (%s)!", id,
                                               block, InputBasis::where_Is(*block_first).c_str()),
                             "Exit!",
                             model_input::field_Line({"EL-DOMAIN", id, *block_first}, "ELEMENTS",
                                                     "names EL-TOP " + std::to_string(block) +
                                                         ", which holds no elements! Exit!"));
        elements.insert(elements.end(), block_elements.begin(), block_elements.end());
    }
    std::map<int, PropertyBasis*> by_id;
    for (ElementBasis* element : elements) {
        const int property_id = element->get_Prop_ID();
        if (!by_id.count(property_id)) by_id[property_id] = registry->get_PropertyBasis_Of_Id(property_id, true);
    }
    std::vector<PropertyBasis*> properties;
    properties.reserve(by_id.size());
    for (const auto& entry : by_id) properties.push_back(entry.second);

    Domain* domain = new Domain(id, elements, properties);
    domain->set_DesignControl(registry->get_DesignControl());
    model_input::replace_Block("InputOlvex::set_Domain", Domain_Map, id, "EL-DOMAIN", domain, *block_first);

    tables->reset();
}

void InputOlvex::refuse_Folded_Membranes() {
    GlobalObjectManager* registry = InputBasis::get_Registry();
    if (!registry) return;
    // A membrane folded into a bow tie in its reference shape gets a
    // stiffness of both signs: a linear analysis would solve it without a
    // word, with displacements against the loads. Refused before any
    // analysis assembles it, as the other elements refuse inverted shapes.
    for (const auto& entry : registry->elements()) {
        const auto* membrane = dynamic_cast<const ElementMembrane1*>(entry.second);
        std::string what;
        if (!membrane || !membrane->folded_Reference(what)) continue;
        const std::string place = input_names::element_Place(membrane);
        OLVEX_FAIL_LINES("Error in InputOlvex::refuse_Folded_Membranes:",
                         what + (place.empty() ? std::string() : " It stands in " + place + ".") + " Exit!");
    }
}

void InputOlvex::warn_Unused_Parts_And_Properties() {
    const char* action = "InputOlvex::warn_Unused_Parts_And_Properties";
    GlobalObjectManager* registry = InputBasis::get_Registry();
    if (registry) {
        // A Part without elements: each load that names it loads nothing
        // there; named by no block at all, nothing reads it.
        for (const auto& entry : registry->parts()) {
            const Part* part = entry.second;
            if (!part->get_Elements().empty()) continue;
            const std::string named = model_input::named_Block("EL-PART", part->get_ID(), part);
            auto namings = PartNaming_Map.find(part->get_ID());
            if (namings == PartNaming_Map.end()) {
                rWarning("Warning in %s:", action);
                rWarning("%s holds no elements and no other block names it: nothing reads it.", named.c_str());
                continue;
            }
            for (const Naming& naming : namings->second)
                if (naming.loads)
                    model_input::warn_Reference_To_Nothing(action, naming.field, naming.block, naming.block_id,
                                                           naming.position, named + ", which holds no elements",
                                                           "the load acts on nothing there");
        }
        // A property is read by the elements that use it and by the blocks
        // that name it.
        std::set<int> used;
        for (const auto& entry : registry->elements()) used.insert(entry.second->get_Prop_ID());
        for (const auto& entry : registry->properties()) {
            const PropertyBasis* property = entry.second;
            if (used.count(property->get_ID()) || PropertyNaming_Map.count(property->get_ID())) continue;
            rWarning("Warning in %s:", action);
            rWarning("%s is used by no element and no other block names it: nothing reads it.",
                     model_input::named_Block("EL-PROP", property->get_ID(), property).c_str());
        }
    }
    PartNaming_Map.clear();
    PropertyNaming_Map.clear();
}
