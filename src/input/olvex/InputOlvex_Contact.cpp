// Grammars and actions of the coupling-interface blocks "EL-IF", the
// "SURFACE" blocks and the contact blocks "SURFACE-INTERACTION",
// "CONTACT-PAIR" and "CONTACT".
//
//   SURFACE 1 : NODE               SURFACE 2 : ELEMENT
//     5, 6 , 7                       10 , S1
//                                    11 , S1
//   SURFACE-INTERACTION 1
//     PHYSICAL-NORMAL-BEHAVIOR = HARD  PHYSICAL-TANGENTIAL-BEHAVIOR = NOFRICTION
//     CONSTRAINT-ENFORCEMENT-NORMAL = PENALTY_CONST  PENALTY_PARAMETER = 1.0e4
//   CONTACT-PAIR 1
//     SLAVE-SURFACE = SURFACE 1  MASTER-SURFACE = SURFACE 2
//     CONTACT-PROPERTIES = SURFACE-INTERACTION 1
//     CONTACT-TRACKING = SMALL-SLIDING  CONTACT-DISCRETIZATION = NODE-TO-SURFACE
//   CONTACT 1
//     CONTACT-PAIRS = CONTACT-PAIR 1, 2
//
//   EL-IF 1
//     NIP 1 1 0 (1-4) 7
//     MSHTAG= 11 BORDER= 0
//
// A NIP line gives the NIP number, the partition kind (1 surface, 2 shell
// faces, 3 shell faces closed by a border band), the director flag, the
// elements (single IDs, then ranges "(first-last)"), the partner's mesh tags
// and the border nodes (kind 3; a single 0 for kinds 1 and 2).
//
// Surfaces, interactions, pairings and contacts are registered in the
// registry; a nonlinear static analysis names a contact by its ID.

#include "input/olvex/FieldGrammar.h"
#include "input/olvex/InputOlvex.h"
#include "input/olvex/ModelInputCommon.h"

#include "control/GlobalObjectManager.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/elements/mechanicalContact/Contact.h"
#include "fem_kernel/elements/mechanicalContact/ContactInteraction.h"
#include "fem_kernel/elements/mechanicalContact/ContactPairing.h"
#include "fem_kernel/elements/mechanicalContact/Surface.h"
#include "fem_kernel/node/Node.h"
#include "interface/Interface.h"
#include "output/LogSinks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

using namespace olvex_grammar;

// The block actions of this section (named in InputOlvex.h).
// An EL-IF header and each of its NIP lines:
// the interface of the block's number (replacing one of the same number)
// and one coupling partition per NIP line.
struct InputOlvex::set_Interface {
    int* interface_id;
    void operator()(const char* first, const char* last) const;
};

struct InputOlvex::set_CoupledPartition {
    int* interface_id;
    int* nip;
    int* export_type;
    int* director_flag;
    std::vector<int>* element_ids;
    std::vector<int>* range_ends;
    std::vector<int>* mesh_tags;
    std::vector<int>* border;
    void operator()(const char* first, const char* last) const;
};

// A node or element SURFACE block: looks up the nodes or elements
// (fatal when missing) and registers the Surface, named by its kind.
struct InputOlvex::set_node_surface {
    int* surface_id;
    std::string* kind;
    std::vector<int>* node_ids;
    void operator()(const char* first, const char* last) const;
};

struct InputOlvex::set_element_surface {
    int* surface_id;
    std::string* kind;
    std::vector<int>* element_ids;
    std::vector<int>* face_ids;
    void operator()(const char* first, const char* last) const;
};

// SURFACE-INTERACTION, CONTACT-PAIR and CONTACT blocks: every field is
// compulsory; the faults of a block are collected and reported together.
struct InputOlvex::set_contactInteraction {
    KeywordTables* tables;  // ints, strings, real_lists
    void operator()(const char* first, const char* last) const;
};

struct InputOlvex::set_contactPairing {
    KeywordTables* tables;  // ints, strings
    void operator()(const char* first, const char* last) const;
};

struct InputOlvex::set_contact {
    KeywordTables* tables;  // ints, int_lists
    void operator()(const char* first, const char* last) const;
};

namespace {

// The header of a contact block: white space, the keyword, blanks, the ID
// (int "ID"), blanks, line end.
VRule block_Header(const char* keyword, IntTable& ints) {
    return white_space() >> sp::str_p(keyword) >> blanks() >> named(integer(), ints["ID"]) >> blanks() >> line_end();
}

// The fault of a compulsory field given `count` times, or "" when it is given once.
std::string count_Fault(const char* keyword, int count, const char* missing_text = nullptr) {
    if (count > 1) return std::string("Parameter '") + keyword + "' defined multiple times!";
    if (count == 0) return missing_text ? missing_text : std::string("Parameter '") + keyword + "' not defined!";
    return "";
}

}  // namespace

// ---------------------------------------------------------------- EL-IF

void InputOlvex::read_Interfaces() {
    int interface_id = 0;
    int nip = 0, export_type = 0, third = 0;
    std::vector<int> element_ids, range_ends, mesh_tags, border;

    set_Interface on_header{&interface_id};
    Rule header = white_space() >> sp::str_p("EL-IF") >> blanks() >> integer()[sp::assign_a(interface_id)] >>
                  blanks() >> line_end();
    Rule item = (white_space() >> sp::ch_p('(') >> integer()[sp::push_back_a(range_ends)] >> sp::ch_p('-') >>
                 integer()[sp::push_back_a(range_ends)] >> sp::ch_p(')')) |
                (white_space() >> integer()[sp::push_back_a(element_ids)]);
    Rule nip_line = blanks() >> sp::str_p("NIP")[sp::clear_a(element_ids)][sp::clear_a(range_ends)] >>
                    white_space() >> integer()[sp::assign_a(nip)] >> blanks() >>
                    integer()[sp::assign_a(export_type)] >> blanks() >> integer()[sp::assign_a(third)] >>
                    *(item >> *line_end()) >> white_space() >> sp::str_p("MSHTAG=")[sp::clear_a(mesh_tags)] >>
                    +(white_space() >> integer()[sp::push_back_a(mesh_tags)] >> *sp::ch_p(',')) >> blanks() >>
                    sp::str_p("BORDER=")[sp::clear_a(border)] >>
                    +(white_space() >> integer()[sp::push_back_a(border)] >> white_space() >> *sp::ch_p(',') >>
                      *sp::ch_p(';')) >>
                    blanks();
    set_CoupledPartition on_partition{&interface_id, &nip,        &export_type, &third,
                                      &element_ids,  &range_ends, &mesh_tags,   &border};
    Rule block = white_space() >> header[on_header] >> white_space() >> +(nip_line[on_partition]) >> white_space();

    // The walk of a range steps over blank lines only: it stops at the first
    // line that is no EL-IF block. An EL-IF head after that line is not read
    // where it stands; it is noted with where it must stand, for the message
    // that its missing interface or its unparsed text leads to.
    for (const TextRange& range : remaining_ranges) {
        const char* read_to = range.first;
        walk_Ranges(std::vector<TextRange>{range}, block,
                    [this, &read_to](const TextRange& r) {
                        add_Parsed_Block(r);
                        read_to = r.last;
                    },
                    true);
        note_Unread_Interfaces(read_to, range.last);
    }
}

void InputOlvex::note_Unread_Interfaces(const char* read_to, const char* last) {
    // The line the walk stopped at: the first one after the last block read
    // that holds anything. A head there is one the grammar refused.
    const char* p = read_to;
    while (p < last && std::isspace(static_cast<unsigned char>(*p))) ++p;
    p = std::find(p, last, '\n');
    while (p < last) {
        const char* const line = ++p;
        while (p < last && (*p == ' ' || *p == '\t')) ++p;
        const char* const keyword = p;
        p = std::find(p, last, '\n');
        if (p - keyword < 6 || std::string(keyword, 5) != "EL-IF" || (keyword[5] != ' ' && keyword[5] != '\t'))
            continue;
        const char* id = keyword + 5;
        while (id < p && (*id == ' ' || *id == '\t')) ++id;
        const char* id_end = id;
        while (id_end < p && std::isdigit(static_cast<unsigned char>(*id_end))) ++id_end;
        note_Misplaced_Block(
            line, "EL-IF " + std::string(id, id_end) + model_input::place_Note(keyword) +
                      " is not read where it stands: an EL-IF block is read only at the start of a file or right "
                      "after a node block (ND-COOR) or an element block (EL-TOP), behind nothing but blank lines, "
                      "comments and other EL-IF blocks. Move it there.");
    }
}

// The interface and partition actions: InputOlvex_Coupled.cpp.

void InputOlvex::set_Interface::operator()(const char* first, const char*) const {
    // A later block of the same number replaces the interface.
    model_input::replace_Block("InputOlvex::set_Interface", Interface_Map, *interface_id, "EL-IF",
                               new Interface(*interface_id), first);
}

void InputOlvex::set_CoupledPartition::operator()(const char* first, const char*) const {
    const std::vector<int> header{*interface_id, *nip, *export_type, *director_flag};

    // The single IDs first, then every range in increasing order; a range
    // whose first ID exceeds its last gives nothing, an unpaired end is
    // ignored.
    std::vector<int> ids = *element_ids;
    for (size_t i = 0; i + 1 < range_ends->size(); i += 2)
        for (int id = (*range_ends)[i]; id <= (*range_ends)[i + 1]; ++id) ids.push_back(id);

    GlobalObjectManager* registry = get_Registry();
    std::vector<ElementBasis*> elements;
    elements.reserve(ids.size());
    {
        model_input::Reference ref("The element list of NIP", "EL-IF", *interface_id, first);
        for (int id : ids) elements.push_back(registry->get_Element_Of_Id(id, true));
    }

    // The lines of a refused partition: the interface line, then the reasons.
    // The interface line stands first, with no "Error in" heading above it.
    auto fault_Lines = [&](std::initializer_list<const char*> reasons) {
        olvex_log::Lines lines{olvex_log::format("error by reading Interface with ID %i & NIP %i", header[0], header[1])};
        lines.insert(lines.end(), reasons.begin(), reasons.end());
        return lines;
    };
    std::vector<Node*> border_nodes;
    const int kind = *export_type;
    if (kind == 1 || kind == 2) {
        // An empty list is refused like a non-zero first entry.
        if (border->empty() || border->front() != 0)
            OLVEX_FAIL_LINES(fault_Lines({"bad entries in the BORDER-Vector! Please check the Inputfile!!!",
                                          "for this export type the argument of BORDER has to be 0!!!"}));
    } else if (kind == 3) {
        if (border->empty() || border->front() == 0)
            OLVEX_FAIL_LINES(fault_Lines({"No entries in the BORDER-Vector! Please check the Inputfile!!!"}));
        model_input::Reference ref("Field 'BORDER'", "EL-IF", *interface_id, first);
        for (int id : *border) border_nodes.push_back(registry->get_Node_Of_Id(id, true));
    } else {
        OLVEX_FAIL_LINES(fault_Lines({}));
    }

    auto it = Interface_Map.find(header[0]);
    if (it == Interface_Map.end() || !it->second) OLVEX_FAIL_LINES(fault_Lines({}));
    it->second->create_Partition(elements, header, *mesh_tags, border_nodes);
}

// ---------------------------------------------------------------- SURFACE

void InputOlvex::read_Surfaces() {
    int surface_id = 0;
    std::string kind;
    std::vector<int> node_ids, element_ids, face_ids;

    auto header = [&](const char* kind_word) {
        return white_space() >> sp::str_p("SURFACE") >> blanks() >> integer()[sp::assign_a(surface_id)] >> blanks() >>
               sp::ch_p(':') >> blanks() >> sp::str_p(kind_word)[sp::assign_a(kind)] >> blanks() >> line_end();
    };
    Rule node_header = header("NODE")[sp::clear_a(node_ids)];
    Rule element_header = header("ELEMENT")[sp::clear_a(element_ids)][sp::clear_a(face_ids)];
    Rule node_line = white_space() >> integer()[sp::push_back_a(node_ids)] >> blanks() >>
                     *(sp::ch_p(',') >> blanks() >> integer()[sp::push_back_a(node_ids)] >> blanks()) >> blanks() >>
                     line_end();
    Rule element_line = white_space() >> integer()[sp::push_back_a(element_ids)] >> blanks() >> sp::ch_p(',') >>
                        blanks() >> sp::ch_p('S') >> integer()[sp::push_back_a(face_ids)] >> blanks() >> line_end();
    set_node_surface node_action{&surface_id, &kind, &node_ids};
    set_element_surface element_action{&surface_id, &kind, &element_ids, &face_ids};
    Rule top = (element_header >> +element_line)[element_action] | (node_header >> +node_line)[node_action];

    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::set_node_surface::operator()(const char* first, const char*) const {
    GlobalObjectManager* registry = InputBasis::get_Registry();
    std::vector<Node*> nodes;
    nodes.reserve(node_ids->size());
    {
        model_input::Reference ref("The node list", "SURFACE", *surface_id, first);
        for (int id : *node_ids) nodes.push_back(registry->get_Node_Of_Id(id, true));
    }
    Surface* surface = new Surface(*surface_id, *kind, nodes, {}, {});
    model_input::note_Block(surface, first, "SURFACE");
    registry->add_Surface(surface, true);
}

void InputOlvex::set_element_surface::operator()(const char* first, const char*) const {
    if (element_ids->size() != face_ids->size()) {
        // Two fixed lines, with no heading above them ("%" as written).
        OLVEX_FAIL_LINES("InputOlvex::set_element_surface: Number of elements and number of ",
                         "Surface identifiers do %not match.");
    }
    GlobalObjectManager* registry = InputBasis::get_Registry();
    std::vector<ElementBasis*> elements;
    elements.reserve(element_ids->size());
    {
        model_input::Reference ref("The element list", "SURFACE", *surface_id, first);
        for (int id : *element_ids) elements.push_back(registry->get_Element_Of_Id(id, true));
    }
    Surface* surface = new Surface(*surface_id, *kind, {}, elements, *face_ids);
    model_input::note_Block(surface, first, "SURFACE");
    registry->add_Surface(surface, true);
}

// ---------------------------------------------------------------- contact blocks

void InputOlvex::read_Contact_Interactions() {
    KeywordTables tables;
    auto& [ints, doubles, strings, int_lists, real_lists] = tables;

    DoubleVectorTable::Entry& penalty = real_lists["PENALTY_PARAMETER"];
    VRule penalty_value = real(then_List)[sp::increment_a(penalty.count)][sp::push_back_a(penalty.value)] >> blanks() >>
                          *(sp::ch_p(',') >> blanks() >> real(then_List)[sp::push_back_a(penalty.value)]);
    VRule fields = any_Of({choice_Field("PHYSICAL-NORMAL-BEHAVIOR", {"HARD"}, strings),
                           choice_Field("PHYSICAL-TANGENTIAL-BEHAVIOR", {"NOFRICTION"}, strings),
                           choice_Field("CONSTRAINT-ENFORCEMENT-NORMAL", {"PENALTY_CONST"}, strings),
                           field("PENALTY_PARAMETER", penalty_value)});
    set_contactInteraction action{&tables};
    Rule top = (block_Header("SURFACE-INTERACTION", ints) >> *fields)[action];

    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::read_Contact_Pairs() {
    KeywordTables tables;
    auto& [ints, doubles, strings, int_lists, real_lists] = tables;

    VRule fields = any_Of({choice_Field("CONTACT-TRACKING", {"SMALL-SLIDING", "FINITE-SLIDING"}, strings),
                           choice_Field("CONTACT-DISCRETIZATION", {"NODE-TO-SURFACE"}, strings),
                           reference_Field("SLAVE-SURFACE", "SURFACE", ints),
                           reference_Field("MASTER-SURFACE", "SURFACE", ints),
                           reference_Field("CONTACT-PROPERTIES", "SURFACE-INTERACTION", ints)});
    set_contactPairing action{&tables};
    Rule top = (block_Header("CONTACT-PAIR", ints) >> *fields)[action];

    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::read_Contacts() {
    KeywordTables tables;
    auto& [ints, doubles, strings, int_lists, real_lists] = tables;

    IntVectorTable::Entry& pairs = int_lists["CONTACT-PAIRS"];
    VRule pair_list = (sp::str_p("CONTACT-PAIR") | other_Kind("CONTACT-PAIRS", {"CONTACT-PAIR"})) >> blanks() >>
                      integer()[sp::increment_a(pairs.count)][sp::push_back_a(pairs.value)] >> white_space() >>
                      *(sp::ch_p(',') >> white_space() >> integer()[sp::push_back_a(pairs.value)]);
    VRule fields = field("CONTACT-PAIRS", pair_list);
    set_contact action{&tables};
    Rule top = (block_Header("CONTACT", ints) >> *fields)[action];

    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::set_contactInteraction::operator()(const char* first, const char*) const {
    const int id = tables->ints.value("ID");
    std::vector<std::string> faults;
    for (const char* keyword :
         {"PHYSICAL-NORMAL-BEHAVIOR", "PHYSICAL-TANGENTIAL-BEHAVIOR", "CONSTRAINT-ENFORCEMENT-NORMAL"}) {
        const std::string fault = count_Fault(keyword, tables->strings.count(keyword));
        if (!fault.empty()) faults.push_back(fault);
    }
    const int penalty_count = tables->real_lists.count("PENALTY_PARAMETER");
    const std::vector<double>& penalty = tables->real_lists.value("PENALTY_PARAMETER");
    const std::string fault =
        count_Fault("PENALTY_PARAMETER", penalty_count, "Parameter 'PENALTY_PARAMETERL' not defined!");
    if (!fault.empty()) {
        faults.push_back(fault);
    } else if (!(penalty.front() > 0.0)) {
        // A penalty of zero or below would let the surfaces pass or pull them together.
        char text[160];
        std::snprintf(text, sizeof text, "Parameter 'PENALTY_PARAMETER': the first value (%g) must be positive!",
                      penalty.front());
        faults.push_back(text);
    }
    if (!faults.empty())
        OLVEX_FAIL_LINES(model_input::fault_Lines("Error in InputOlvex::set_contactInteraction:",
                                                  model_input::block_Line("SURFACE-INTERACTION", id), faults));

    auto* interaction = new ContactInteraction(id, tables->strings.value("PHYSICAL-NORMAL-BEHAVIOR"),
                                               tables->strings.value("PHYSICAL-TANGENTIAL-BEHAVIOR"),
                                               tables->strings.value("CONSTRAINT-ENFORCEMENT-NORMAL"), penalty);
    model_input::note_Block(interaction, first, "SURFACE-INTERACTION");
    InputBasis::get_Registry()->add_ContactInteraction(interaction, true);
    tables->reset();
}

void InputOlvex::set_contactPairing::operator()(const char* first, const char*) const {
    GlobalObjectManager* registry = InputBasis::get_Registry();
    const int id = tables->ints.value("ID");
    std::vector<std::string> faults;
    const model_input::BlockPlace place{"CONTACT-PAIR", id, first};
    Surface* surfaces[2] = {nullptr, nullptr};
    const char* surface_keys[2] = {"SLAVE-SURFACE", "MASTER-SURFACE"};
    for (int k = 0; k < 2; ++k) {
        const std::string fault = count_Fault(surface_keys[k], tables->ints.count(surface_keys[k]));
        if (fault.empty())
            surfaces[k] = model_input::referenced_Field(place, surface_keys[k], [&] {
                return registry->get_Surface_Of_Id(tables->ints.value(surface_keys[k]), true);
            });
        else
            faults.push_back(fault);
    }
    ContactInteraction* interaction = nullptr;
    std::string fault = count_Fault("CONTACT-PROPERTIES", tables->ints.count("CONTACT-PROPERTIES"));
    if (fault.empty())
        interaction = model_input::referenced_Field(place, "CONTACT-PROPERTIES", [&] {
            return registry->get_ContactInteraction_Of_Id(tables->ints.value("CONTACT-PROPERTIES"), true);
        });
    else
        faults.push_back(fault);
    for (const char* keyword : {"CONTACT-TRACKING", "CONTACT-DISCRETIZATION"}) {
        fault = count_Fault(keyword, tables->strings.count(keyword));
        if (!fault.empty()) faults.push_back(fault);
    }
    if (!faults.empty())
        OLVEX_FAIL_LINES(model_input::fault_Lines(
            "Error in InputOlvex::set_contactPairing:", model_input::block_Line("CONTACT-PAIR", id), faults));

    auto* pairing = new ContactPairing(id, surfaces[0], surfaces[1], interaction,
                                       tables->strings.value("CONTACT-TRACKING"),
                                       tables->strings.value("CONTACT-DISCRETIZATION"));
    model_input::note_Block(pairing, first, "CONTACT-PAIR");
    registry->add_ContactPairing(pairing, true);
    tables->reset();
}

void InputOlvex::set_contact::operator()(const char* first, const char*) const {
    const int id = tables->ints.value("ID");
    const std::string fault = count_Fault("CONTACT-PAIRS", tables->int_lists.count("CONTACT-PAIRS"));
    if (!fault.empty())
        OLVEX_FAIL_LINES(model_input::fault_Lines(
            "Error in InputOlvex::set_contact:", model_input::block_Line("CONTACT", id), {fault}));

    GlobalObjectManager* registry = InputBasis::get_Registry();
    std::vector<ContactPairing*> pairings;
    {
        model_input::Reference ref("Field 'CONTACT-PAIRS'", "CONTACT", id, first);
        for (int pair_id : tables->int_lists.value("CONTACT-PAIRS"))
            pairings.push_back(registry->get_ContactPairing_Of_Id(pair_id, true));
    }
    Contact* contact = new Contact(id, pairings);
    model_input::note_Block(contact, first, "CONTACT");
    registry->add_Contact(contact, true);
    tables->reset();
}
