// Grammar and actions of the load blocks "LD-NODE" and "LD-ELEM".
//
//   LD-NODE 1
//     TYPE = FORCE  LD-CURVE = LD-CURVE 2
//     NODE 3 D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 5.0
//     NODE 4 D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 5.0
//   LD-ELEM 2 PART = 1 - 3, 5-6
//     LD-CURVE = LD-CURVE 2
//     TYPE = DEAD D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 2.0
//   LD-ELEM 3
//     TYPE = TEMPERATURE
//     INTERPOLATE_PART = 1, 2
//     NODE = 1, 2, 3 LAYER = 1, 2 VAL = 20.0, 10.0
//     ND-SET = 4 LAYER = 1 VAL = 15.0
//
// Three passes over the text, one per block form (node loads, distributed
// element loads, temperature loads); each pass steps over the others' blocks.

#include "input/olvex/GrammarCommon.h"
#include "input/olvex/InputOlvex.h"
#include "input/olvex/ModelInputCommon.h"

#include <boost/spirit/include/classic_stored_rule.hpp>

#include "control/GlobalObjectManager.h"
#include "control/Part.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletRbe.h"
#include "fem_kernel/bound_con/ElementLoadGeneralDead.h"
#include "fem_kernel/bound_con/ElementLoadGeneralPres.h"
#include "fem_kernel/bound_con/ElementLoadGeneralSnow.h"
#include "fem_kernel/bound_con/ElementLoadGeneralTemperature.h"
#include "fem_kernel/bound_con/LoadCurveConst.h"
#include "fem_kernel/bound_con/NodeLoad.h"
#include "fem_kernel/node/Node.h"
#include "input/MeshSet.h"
#include "output/LogSinks.h"

#include <string>
#include <vector>

using namespace olvex_grammar;
using model_input::count_Message;

// The block actions of this section (named in InputOlvex.h).
// Loads.
struct InputOlvex::set_NodeLoad {
    KeywordTables* tables;  // ints ("LD-CURVE")
    int* load_id;
    std::string* load_type;
    std::vector<Node*>* nodes;
    std::vector<std::vector<double>>* directions;
    std::vector<double>* values;
    std::vector<const char*>* node_lines;  // where each node's NODE record starts
    void operator()(const char* first, const char* last) const;
};

struct InputOlvex::set_ElementLoad {
    KeywordTables* tables;  // ints ("LD-CURVE")
    int* load_id;
    std::string* load_type;
    std::vector<int>* part_ids;
    std::vector<double>* direction;  // D1, D2, D3 of every TYPE line
    double* value;
    int* type_lines;  // TYPE lines of the block
    void operator()(const char* first, const char* last) const;
};

struct InputOlvex::set_TempLoad {
    int* load_id;
    std::vector<int>* part_ids;
    const char* const* block_first;  // where the block's "LD-ELEM" stands
    void operator()(const char* first, const char* last) const;
};

// What the grammar of a temperature block gathers for one NODE or ND-SET
// line: the block's load ID, the line number, the node or set IDs and the
// layers with their temperatures.
namespace {
struct TemperatureLine {
    int* load_id;
    int* line_number;
    std::vector<int>* ids;
    std::vector<int>* layers;
    std::vector<double>* temperatures;
};
}  // namespace

// One NODE (or ND-SET) line of a temperature block.
struct InputOlvex::add_nodes_to_temperature_load : TemperatureLine {
    void operator()(const char* first, const char* last) const;
};

struct InputOlvex::add_nodesets_to_temperature_load : TemperatureLine {
    void operator()(const char* first, const char* last) const;
};

namespace {

using VRule = sp::stored_rule<sp::nil_t, sp::nil_t, sp::nil_t, true>;

const int kZero = 0;
const int kMinusOne = -1;

// The load curve a load names with "LD-CURVE": a constant factor 1.0 when it
// names none (a curve of the load's own, in no map), the curve of the ID
// otherwise. A missing curve names the field of the load's block.
LoadCurveBasis* load_Curve(const char* heading, IntTable& ints, const model_input::BlockPlace& place) {
    const int count = ints.count("LD-CURVE");
    if (count == 0) return new LoadCurveConst(0, 1.0);
    if (count != 1) OLVEX_FAIL_LINES(heading, count_Message("Optional", "LD-CURVE", count));
    const int curve_id = ints.value("LD-CURVE");
    auto found = InputOlvex::LoadCurve_Map.find(curve_id);
    if (found == InputOlvex::LoadCurve_Map.end() || !found->second) {
        OLVEX_FAIL_LINES(heading, olvex_log::format("Load curve with ID %d does not exist.", curve_id),
                         model_input::referenced_Field(place, "LD-CURVE", [&] {
                             return model_input::missing_Reference_Line("LD-CURVE", curve_id);
                         }));
    }
    return found->second;
}

// "LD-CURVE" blanks "=" blanks "LD-CURVE" blanks ID white-space
VRule curve_Item(IntTable& ints) {
    return blanks() >> sp::str_p("LD-CURVE") >> blanks() >> sp::ch_p('=') >> blanks() >>
           ((sp::str_p("LD-CURVE") >> blanks() >> named(integer(), ints["LD-CURVE"])) |
            other_Kind("LD-CURVE", {"LD-CURVE"})) >>
           white_space();
}

// blanks KEY blanks "=" blanks
VRule key(const char* keyword) { return blanks() >> sp::str_p(keyword) >> blanks() >> sp::ch_p('=') >> blanks(); }

}  // namespace

void InputOlvex::read_Neumann_BCs() {
    add_parsed_block record{this};
    auto on_block = [&](const TextRange& r) { record(r.first, r.last); };
    GlobalObjectManager* registry = get_Registry();

    // --- LD-NODE -----------------------------------------------------------
    {
        KeywordTables tables;
        int load_id = 0;
        int node_lines = 0;
        std::string load_type;
        std::vector<Node*> nodes;
        std::vector<std::vector<double>> directions;
        std::vector<double> values;
        std::vector<const char*> node_lines_first;
        double d[3] = {0.0, 0.0, 0.0};

        auto set_space_for_NodeLoad = [&](const char*, const char*) {
            nodes.clear();
            node_lines_first.clear();
            directions.clear();
            values.clear();
        };
        const char* node_line_first = nullptr;
        auto mark_Node_Line = [&](const char* first, const char*) { node_line_first = first; };
        // A node that no block defines names the NODE record and its line.
        auto pushback_NodePtr_from_ID = [&](int id) {
            model_input::Reference ref("The NODE record", "LD-NODE", load_id, node_line_first);
            nodes.push_back(registry->get_Node_Of_Id(id, true));
            node_lines_first.push_back(node_line_first);
        };
        auto add_node_load_dir = [&](const char*, const char*) {
            directions.push_back(std::vector<double>{d[0], d[1], d[2]});
        };
        VRule node_line =
            (blanks() >> sp::str_p("NODE")[sp::increment_a(node_lines)][mark_Node_Line] >> blanks() >>
             integer()[pushback_NodePtr_from_ID] >> key("D1") >> real(then_Before("D2"))[sp::assign_a(d[0])] >>
             key("D2") >> real(then_Before("D3"))[sp::assign_a(d[1])] >> key("D3") >>
             real(then_Before("VAL"))[sp::assign_a(d[2])] >> key("VAL") >>
             real(then_Keyword)[sp::push_back_a(values)] >> white_space())[add_node_load_dir];
        set_NodeLoad action{&tables, &load_id, &load_type, &nodes, &directions, &values, &node_lines_first};
        VRule block = (white_space() >> sp::str_p("LD-NODE")[sp::assign_a(node_lines, kZero)] >> blanks() >>
                       integer()[sp::assign_a(load_id)] >> blanks() >> sp::eps_p[set_space_for_NodeLoad] >>
                       white_space() >> key("TYPE") >>
                       (sp::str_p("FORCE") | sp::str_p("MOMENT"))[sp::assign_a(load_type)] >> blanks() >>
                       *curve_Item(tables.ints) >> *line_end() >> +node_line)[action];
        walk_Ranges(remaining_ranges, block, on_block);
    }

    // --- general LD-ELEM -----------------------------------------------------
    {
        KeywordTables tables;
        int load_id = 0;
        int type_lines = 0;
        int range_from = 0, range_to = 0;
        std::string load_type;
        std::vector<int> part_ids;
        std::vector<double> direction;
        double value = 0.0;

        auto set_PartID = [&](const char*, const char*) {
            for (int i = range_from; i <= range_to; ++i) part_ids.push_back(i);
        };
        auto start_Block = [&](int id) {
            load_id = id;
            part_ids.clear();
            direction.clear();
            type_lines = 0;
        };
        // One rule for the whole list: each item an ID or a range "a - b",
        // the items apart by a comma or blanks, with blanks on either side of
        // a comma ("1 - 3, 5-6", "1, 2", "2, 1 - 1", "1 2").
        VRule part_item = (blanks() >> integer()[sp::assign_a(range_from)][sp::assign_a(range_to)] >>
                           !(blanks() >> sp::ch_p('-') >> blanks() >> integer()[sp::assign_a(range_to)]))[set_PartID];
        VRule part_list = +(part_item >> blanks() >> !sp::ch_p(',')) >> blanks() >> line_end();
        VRule part_line = key("PART") >> part_list;
        VRule type_line = key("TYPE") >> (sp::str_p("SNOW") | sp::str_p("DEAD") | sp::str_p("PRES") |
                                          sp::str_p("LIVE"))[sp::assign_a(load_type)][sp::increment_a(type_lines)] >>
                          key("D1") >> real(then_Before("D2"))[sp::push_back_a(direction)] >> key("D2") >>
                          real(then_Before("D3"))[sp::push_back_a(direction)] >> key("D3") >>
                          real(then_Before("VAL"))[sp::push_back_a(direction)] >> key("VAL") >>
                          real(then_Keyword)[sp::assign_a(value)] >> white_space();
        // A TYPE line the rule above does not read ends the run at once,
        // naming the line and what it lacks: left unread, it would leave the
        // load undefined and the load case would name a missing block.
        auto refuse_Type_Line = [&](const char* first, const char* last) {
            OLVEX_FAIL_LINES("Error in InputOlvex::set_ElementLoad:",
                             model_input::refused_Type_Line(load_id, first, last));
        };
        VRule refused_type_line = (blanks() >> sp::str_p("TYPE") >> rest_of_line())[refuse_Type_Line];
        set_ElementLoad action{&tables, &load_id, &load_type, &part_ids, &direction, &value, &type_lines};
        VRule block = (white_space() >> sp::str_p("LD-ELEM") >> blanks() >> integer()[start_Block] >> +part_line >>
                       *curve_Item(tables.ints) >> +(type_line | refused_type_line))[action];
        walk_Ranges(remaining_ranges, block, on_block);
    }

    // --- temperature LD-ELEM -------------------------------------------------
    {
        int load_id = 0;
        int line_number = -1;
        std::vector<int> part_ids;
        std::vector<int> ids, layers;
        std::vector<double> temperatures;

        const char* block_first = nullptr;
        auto mark_Block = [&](const char* first, const char*) { block_first = first; };
        set_TempLoad head_action{&load_id, &part_ids, &block_first};
        add_nodes_to_temperature_load nodes_action{{&load_id, &line_number, &ids, &layers, &temperatures}};
        add_nodesets_to_temperature_load sets_action{{&load_id, &line_number, &ids, &layers, &temperatures}};
        auto start_Line = [&](const char*, const char*) {
            ++line_number;
            ids.clear();
            layers.clear();
            temperatures.clear();
        };
        VRule rest_of_temperature_line =
            key("") >> *(integer()[sp::push_back_a(ids)] >> blanks() >> *sp::ch_p(',') >> blanks()) >> key("LAYER") >>
            *(integer()[sp::push_back_a(layers)] >> blanks() >> *sp::ch_p(',') >> blanks()) >> key("VAL") >>
            *(real(Then{true, ",+-"})[sp::push_back_a(temperatures)] >> blanks() >> *sp::ch_p(',') >> blanks()) >>
            white_space();
        VRule node_line = (blanks() >> sp::str_p("NODE")[start_Line] >> rest_of_temperature_line)[nodes_action];
        VRule set_line = (blanks() >> sp::str_p("ND-SET")[start_Line] >> rest_of_temperature_line)[sets_action];
        VRule block = white_space() >> sp::str_p("LD-ELEM")[mark_Block] >> blanks() >>
                      integer()[sp::assign_a(load_id)] >> white_space() >> key("TYPE") >>
                      sp::str_p("TEMPERATURE")[sp::assign_a(line_number, kMinusOne)][sp::clear_a(part_ids)] >>
                      white_space() >>
                      *(sp::str_p("INTERPOLATE_PART") >> blanks() >> sp::ch_p('=') >> blanks() >>
                        integer()[sp::push_back_a(part_ids)] >>
                        *(blanks() >> sp::ch_p(',') >> blanks() >> integer()[sp::push_back_a(part_ids)])) >>
                      white_space() >> sp::eps_p[head_action] >> *(node_line | set_line) >> white_space();
        walk_Ranges(remaining_ranges, block, on_block);
    }
}

namespace {

// True when the node takes part in the model: it belongs to an element or is
// the master node of a rigid body (which gets its DOFs from the rigid body).
bool carries_Loads(const Node* node, GlobalObjectManager* registry) {
    if (!node->get_Neighbour_Elem_List().empty()) return true;
    for (const auto& entry : registry->bc_Dirichlet_Blocks()) {
        if (!entry.second) continue;
        for (BcDirichletBasis* condition : entry.second->get_Conditions()) {
            const auto* rigid_body = dynamic_cast<const BcDirichletRbe*>(condition);
            if (rigid_body && rigid_body->get_Master_Node() == node) return true;
        }
    }
    return false;
}

}  // namespace

void InputOlvex::set_NodeLoad::operator()(const char* first, const char*) const {
    const char* heading = "Error in InputOlvex::set_NodeLoad:";
    // A load on a node that no element holds has no DOF to act on: it would
    // be dropped, and the run would answer with zero displacements.
    for (const Node* node : *nodes)
        OLVEX_REQUIRE(carries_Loads(node, InputBasis::get_Registry()), "InputOlvex::set_NodeLoad",
                      "LD-NODE %d: node %d belongs to no element, so a load on it acts on nothing (%s)!",
                      *load_id, node->get_ID(), InputBasis::where_Is(first).c_str());
    LoadCurveBasis* curve = load_Curve(heading, tables->ints, {"LD-NODE", *load_id, first});
    // A NODE line that broke off after its node ID (or its value) leaves the
    // three lists out of step: the i-th node must never get another line's
    // direction or value.
    if (nodes->size() != directions->size() || nodes->size() != values->size()) {
        OLVEX_FAIL_LINES(
            heading,
            olvex_log::format("Node load %d: a NODE line is incomplete (%d nodes, %d directions, %d values read);",
                              *load_id, static_cast<int>(nodes->size()), static_cast<int>(directions->size()),
                              static_cast<int>(values->size())),
            "every NODE line needs D1, D2, D3 and VAL. Exit!");
    }
    // A second LD-NODE block of the ID: the registry's refusal, with the
    // lines of both blocks.
    auto earlier = NodeLoad_Map.find(*load_id);
    if (earlier != NodeLoad_Map.end() && earlier->second)
        GlobalObjectManager::print_Error_Msg_Add(
            true, *load_id, "NodeLoad", model_input::repeated_Block_Message("LD-NODE", *load_id, earlier->second, first));
    NodeLoad* load = new NodeLoad(*load_id, *load_type, *nodes, *directions, *values, curve);
    // A moment load is refused when it is applied, naming its block's line.
    if (*load_type != "FORCE") load->set_Block_Place(InputBasis::where_Is(first));
    InputBasis::get_Registry()->add_NodeLoad(load, true);
    model_input::keep_Block(NodeLoad_Map, *load_id, load, first);
    // Each node's NODE record, for the messages on one node of the load: its
    // slot in the load's node list stands for it (the list is fixed once
    // the load is built).
    for (size_t i = 0; i < load->get_Nodes().size() && i < node_lines->size(); ++i)
        model_input::note_Block(&load->get_Nodes()[i], (*node_lines)[i], "NODE", "record");
    tables->reset();
}

void InputOlvex::set_ElementLoad::operator()(const char* first, const char*) const {
    const char* heading = "Error in InputOlvex::set_ElementLoad:";
    // Several TYPE lines would mix the directions of all lines into one.
    if (*type_lines != 1)
        OLVEX_FAIL_LINES(heading, "Element load " + std::to_string(*load_id) + " has " + std::to_string(*type_lines) +
                                      " TYPE lines; exactly one is allowed! Exit!");
    GlobalObjectManager* registry = InputBasis::get_Registry();
    std::vector<ElementBasis*> elements;
    {
        model_input::Reference ref("The PART line", "LD-ELEM", *load_id, first);
        for (int part_id : *part_ids) {
            PartNaming_Map[part_id].push_back({"The PART line", "LD-ELEM", *load_id, first, true});
            const std::vector<ElementBasis*>& part_elements = registry->get_Part_Of_Id(part_id, true)->get_Elements();
            elements.insert(elements.end(), part_elements.begin(), part_elements.end());
        }
    }
    LoadCurveBasis* curve = load_Curve(heading, tables->ints, {"LD-ELEM", *load_id, first});
    // "LIVE" is read by the grammar but has no element load kind: refused
    // rather than registered as an empty load.
    ElementLoadBasis* load = nullptr;
    if (*load_type == "DEAD")
        load = new ElementLoadGeneralDead(*load_id, curve, elements, *direction, *value);
    else if (*load_type == "PRES")
        load = new ElementLoadGeneralPres(*load_id, curve, elements, *direction, *value);
    else if (*load_type == "SNOW")
        load = new ElementLoadGeneralSnow(*load_id, curve, elements, *direction, *value);
    else
        OLVEX_FAIL_LINES(heading, "Element load " + std::to_string(*load_id) + ": TYPE = " + *load_type +
                                      " has no element load kind; use DEAD, PRES or SNOW! Exit!");
    model_input::note_Block(load, first, "LD-ELEM");
    registry->add_ElementLoad(load, true);
    tables->reset();
}

void InputOlvex::set_TempLoad::operator()(const char*, const char*) const {
    GlobalObjectManager* registry = InputBasis::get_Registry();
    std::vector<Part*> parts;
    {
        model_input::Reference ref("Field 'INTERPOLATE_PART'", "LD-ELEM", *load_id, *block_first);
        for (int part_id : *part_ids) {
            PartNaming_Map[part_id].push_back({"Field 'INTERPOLATE_PART'", "LD-ELEM", *load_id, *block_first, true});
            parts.push_back(registry->get_Part_Of_Id(part_id, true));
        }
    }
    auto* load = new ElementLoadGeneralTemperature(*load_id, parts, nullptr);
    model_input::note_Block(load, *block_first, "LD-ELEM");
    registry->add_ElementLoad(load, true);
}

std::vector<double> InputOlvex::layer_Temperatures(const char* caller, const std::vector<int>& layers,
                                                   const std::vector<double>& temperatures) {
    if (layers.size() != temperatures.size()) {
        OLVEX_FAIL_LINES(olvex_log::heading(caller), caller, "Number of temperatures does not coincide with number of",
                         "given layers.");
    }
    // Every layer up to the highest one named takes a value in each node of
    // the line and a result block per output step: the number is bounded
    // before it sizes anything.
    const int kMaxLayer = 1000;
    int top = 0;
    for (int layer : layers) {
        if (layer < 1) {
            OLVEX_FAIL_LINES(olvex_log::heading(caller), caller,
                             olvex_log::format("Layer %d not valid: layers are numbered from 1! Exit!", layer));
        }
        if (layer > kMaxLayer) {
            OLVEX_FAIL_LINES(
                olvex_log::heading(caller), caller,
                olvex_log::format("LAYER = %d not valid: a node holds the temperatures of at most %d layers! Exit!",
                                  layer, kMaxLayer));
        }
        if (layer > top) top = layer;
    }
    std::vector<double> out(static_cast<std::size_t>(top), 0.0);
    for (std::size_t i = 0; i < layers.size(); ++i) out[static_cast<std::size_t>(layers[i] - 1)] = temperatures[i];
    return out;
}

namespace {

// The temperature load of the block, which its header registered.
ElementLoadGeneralTemperature* temperature_Load(const char* caller, int load_id) {
    ElementLoadBasis* load = InputBasis::get_Registry()->get_ElementLoad_Of_Id(load_id, true);
    ElementLoadGeneralTemperature* temperature = dynamic_cast<ElementLoadGeneralTemperature*>(load);
    if (!temperature) {
        OLVEX_FAIL_LINES(olvex_log::heading(caller), caller,
                         olvex_log::format("Cast for Temperature load with ID %d failed.", load_id));
    }
    return temperature;
}

// Adds the nodes to the load under the line's group number with the line's
// layer temperatures; the load writes them into the nodes when its load case
// is activated.
void add_Temperature_Nodes(ElementLoadGeneralTemperature* load, const std::vector<Node*>& nodes, int line_number,
                           const std::vector<double>& values) {
    Node::Vector temperatures(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) temperatures(i) = values[i];
    for (Node* node : nodes) load->add_Node(node, line_number, temperatures);
}

}  // namespace

void InputOlvex::add_nodes_to_temperature_load::operator()(const char* first, const char*) const {
    const char* caller = "InputOlvex::add_nodes_to_temperature_load";
    ElementLoadGeneralTemperature* load = temperature_Load(caller, *load_id);
    const std::vector<double> values = layer_Temperatures(caller, *layers, *temperatures);
    GlobalObjectManager* registry = InputBasis::get_Registry();
    std::vector<Node*> nodes;
    {
        model_input::Reference ref("The NODE line", "LD-ELEM", *load_id, first);
        for (int node_id : *ids) nodes.push_back(registry->get_Node_Of_Id(node_id, true));
    }
    add_Temperature_Nodes(load, nodes, *line_number, values);
}

void InputOlvex::add_nodesets_to_temperature_load::operator()(const char* first, const char*) const {
    const char* caller = "InputOlvex::add_nodesets_to_temperature_load";
    ElementLoadGeneralTemperature* load = temperature_Load(caller, *load_id);
    const std::vector<double> values = layer_Temperatures(caller, *layers, *temperatures);
    std::vector<Node*> nodes;
    for (int set_id : *ids) {
        auto found = NodeSet_Map.find(set_id);
        if (found == NodeSet_Map.end() || !found->second || !found->second->holds_Nodes()) {
            OLVEX_FAIL_LINES(
                olvex_log::heading(caller), caller,
                olvex_log::format(
                    "Node set %d of temperature load %d does not exist (no ND-SET block with this ID)! Exit!", set_id,
                    *load_id),
                model_input::referenced_Field({"LD-ELEM", *load_id, first}, "ND-SET", [&] {
                    return model_input::missing_Reference_Line("ND-SET", set_id);
                }));
        }
        const std::vector<Node*> members = found->second->get_Members<Node>();
        nodes.insert(nodes.end(), members.begin(), members.end());
    }
    add_Temperature_Nodes(load, nodes, *line_number, values);
}
