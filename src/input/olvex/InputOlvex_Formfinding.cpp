// Grammar and action of the form-finding analysis block:
//
//   PC-ANALYSIS 2 : FORMFINDING
//     DOMAIN = EL-DOMAIN 1  SOLVER = PC-SOLVER 1  COMPCASE = LD-COM 1
//     OUTPUT = PC-OUT 1  FORMFINDING_STEP = 3
//     MAX_ITER_EQUILIBRIUM = 20  EQUILIBRIUM_ACCURACY = 1e-6
//     STRESS_ADAPTION = PROP_ID 1, 2  LAMBDA_MAX = 1.2  MUE_RELAX = 0.5
//     GEODESIC_LINES = 1
//     NUMGEO 1 NODE_I = 4 NODE_J = 9
//     GEO_LINE = NODES = 4, 5, 6
//
// Fields "KEYWORD = value" in any order, repeats counted for the action. A
// NUMGEO or GEO_LINE line stays on its line and takes no white space after
// its line end, so the next field starts on the very next line.

#include "input/olvex/FieldGrammar.h"
#include "input/olvex/InputOlvex.h"
#include "input/olvex/ModelInputCommon.h"

#include "control/GlobalObjectManager.h"
#include "control/analysis/formfinding/AnalysisFormfinding.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyBasis.h"
#include "math/solver/SolverLinBasis.h"
#include "output/LogSinks.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace olvex_grammar;

// The block actions of this section (named in InputOlvex.h).
// Form finding: the kind's int, double,
// string and int-list tables and the three node lists of its NUMGEO and
// GEO_LINE lines; faults are collected, then reported. The node lists are
// emptied with the tables, so each block sees only its own lines.
struct InputOlvex::set_analysis_formfinding {
    KeywordTables* tables;  // ints, doubles, strings, int_lists
    std::vector<int>* node_i;
    std::vector<int>* node_j;
    std::vector<int>* line_nodes;
    void operator()(const char* first, const char* last) const;
};

void InputOlvex::read_Analyses_Formfinding() {
    KeywordTables tables;
    auto& [ints, doubles, strings, int_lists, real_lists] = tables;
    std::vector<int> node_i, node_j, line_nodes;
    for (const char* k : {"ID", "DOMAIN", "SOLVER", "COMPCASE", "FORMFINDING_STEP", "MAX_ITER_EQUILIBRIUM", "OUTPUT",
                          "HOMOTOPIE_CURVE", "GEODESIC_LINES", "NUMGEO"})
        ints[k];
    for (const char* k : {"EQUILIBRIUM_ACCURACY", "LAMBDA_MAX", "MUE_RELAX"}) doubles[k];
    int_lists["STRESS_ADAPTION"];

    VRule numgeo_line = blanks() >> sp::str_p("NUMGEO") >> blanks() >> named(integer(), ints["NUMGEO"]) >> blanks() >>
                        sp::str_p("NODE_I") >> blanks() >> sp::ch_p('=') >> blanks() >>
                        integer()[sp::push_back_a(node_i)] >> blanks() >> sp::str_p("NODE_J") >> blanks() >>
                        sp::ch_p('=') >> blanks() >> integer()[sp::push_back_a(node_j)] >> blanks() >> line_end();
    const int line_end_marker = 0;
    VRule geo_line = blanks() >> sp::str_p("GEO_LINE") >> blanks() >> sp::ch_p('=') >> blanks() >> sp::str_p("NODES") >>
                     blanks() >> sp::ch_p('=') >> blanks() >> integer()[sp::push_back_a(line_nodes)] >>
                     *(blanks() >> sp::ch_p(',') >> blanks() >> integer()[sp::push_back_a(line_nodes)]) >> blanks() >>
                     line_end()[sp::push_back_a(line_nodes, line_end_marker)];

    VRule fields = any_Of({
        reference_Field("DOMAIN", "EL-DOMAIN", ints),
        reference_Field("SOLVER", "PC-SOLVER", ints),
        reference_Field("COMPCASE", "LD-COM", ints),
        int_Field("FORMFINDING_STEP", ints),
        int_Field("MAX_ITER_EQUILIBRIUM", ints),
        real_Field("EQUILIBRIUM_ACCURACY", doubles),
        reference_Field("OUTPUT", "PC-OUT", ints),
        reference_Field("HOMOTOPIE_CURVE", "LD-CURVE", ints),
        field("STRESS_ADAPTION", (sp::str_p("PROP_ID") >> blanks() >> usual_Int_List(int_lists["STRESS_ADAPTION"])) |
                                     other_Kind("STRESS_ADAPTION", {"PROP_ID"})),
        real_Field("LAMBDA_MAX", doubles),
        real_Field("MUE_RELAX", doubles),
        int_Field("GEODESIC_LINES", ints),
        numgeo_line,
        geo_line,
    });
    VRule header = typed_Header(VRule(blanks()), "PC-ANALYSIS", ints) >> sp::str_p("FORMFINDING") >> white_space();
    VRule block = (header >> +fields)[set_analysis_formfinding{&tables, &node_i, &node_j, &line_nodes}];
    Rule top = white_space() >> +block >> white_space();

    record_Blocks(this, remaining_ranges, top);
}

namespace {

// The end node rows of the lines kept, in their order.
void keep_Lines(AnalysisFormfinding::NodeMatrix& end_nodes, int& num_geo, const std::vector<int>& kept) {
    if (static_cast<int>(kept.size()) == num_geo) return;
    AnalysisFormfinding::NodeMatrix merged(kept.size(), 2);
    for (size_t n = 0; n < kept.size(); ++n) {
        merged(n, 0) = end_nodes(kept[n], 0);
        merged(n, 1) = end_nodes(kept[n], 1);
    }
    end_nodes = merged;
    num_geo = static_cast<int>(kept.size());
}

// A line given twice, either way round, is one line: cut twice along the same
// path, its copies would slide the same nodes against each other. The later
// copy is dropped with a warning naming both NUMGEO lines.
void merge_Repeated_Lines(AnalysisFormfinding::NodeMatrix& end_nodes, int& num_geo, const std::vector<int>& node_i,
                          const std::vector<int>& node_j, int id, const char* first) {
    std::map<std::pair<const Node*, const Node*>, int> seen;  // unordered end pair -> its first line
    std::vector<int> kept;
    for (int k = 0; k < num_geo; ++k) {
        const Node* a = end_nodes(k, 0);
        const Node* b = end_nodes(k, 1);
        auto [it, is_new] = seen.emplace(std::minmax(a, b), k);
        if (is_new) {
            kept.push_back(k);
            continue;
        }
        const int e = it->second;
        const auto line = [&](int n) {
            return std::to_string(n + 1) + " (NODE_I = " + std::to_string(node_i[n]) +
                   " NODE_J = " + std::to_string(node_j[n]) + ")";
        };
        rWarning("Warning in InputOlvex::set_analysis_formfinding:");
        rWarning("%s", ("PC-ANALYSIS " + std::to_string(id) + model_input::place_Note(first) + ": NUMGEO lines " +
                        line(e) + " and " + line(k) +
                        " join the same two nodes; the line is taken once, as the line of NUMGEO " +
                        std::to_string(e + 1) + ".")
                           .c_str());
    }
    keep_Lines(end_nodes, num_geo, kept);
}

// The text of a GEO_LINE line: its number, counted from 1 in the order
// given, and its nodes.
std::string node_Line_Text(const std::vector<std::vector<Node*>>& node_lines, size_t n) {
    std::string text = std::to_string(n + 1) + " (NODES =";
    for (size_t i = 0; i < node_lines[n].size(); ++i)
        text += (i ? ", " : " ") + std::to_string(node_lines[n][i]->get_ID());
    return text + ")";
}

// A line between two nodes that a GEO_LINE line joins as well is that line:
// found from the same ends, it would run beside the given one onto the same
// geodesic. It is dropped with a warning naming both.
void drop_Lines_Given_Node_By_Node(AnalysisFormfinding::NodeMatrix& end_nodes, int& num_geo,
                                   const std::vector<std::vector<Node*>>& node_lines, int id, const char* first) {
    std::map<std::pair<const Node*, const Node*>, size_t> given;  // unordered end pair -> its first GEO_LINE line
    for (size_t g = 0; g < node_lines.size(); ++g)
        if (!node_lines[g].empty())
            given.emplace(std::minmax<const Node*>(node_lines[g].front(), node_lines[g].back()), g);
    std::vector<int> kept;
    for (int k = 0; k < num_geo; ++k) {
        auto it = given.find(std::minmax<const Node*>(end_nodes(k, 0), end_nodes(k, 1)));
        if (it == given.end()) {
            kept.push_back(k);
            continue;
        }
        rWarning("Warning in InputOlvex::set_analysis_formfinding:");
        rWarning("%s", ("PC-ANALYSIS " + std::to_string(id) + model_input::place_Note(first) +
                        ": the NUMGEO line (NODE_I = " + std::to_string(end_nodes(k, 0)->get_ID()) +
                        " NODE_J = " + std::to_string(end_nodes(k, 1)->get_ID()) + ") and GEO_LINE line " +
                        node_Line_Text(node_lines, it->second) +
                        " join the same two nodes; the line is taken once, as the line of GEO_LINE " +
                        std::to_string(it->second + 1) + ".")
                           .c_str());
    }
    keep_Lines(end_nodes, num_geo, kept);
}

// A line given node by node twice, the same way or reversed, is one line as
// well: the later copy is dropped with a warning naming both GEO_LINE lines
// (counted from 1 in the order given). Returns the numbers of the lines kept.
std::vector<int> merge_Repeated_Node_Lines(std::vector<std::vector<Node*>>& node_lines, int id, const char* first) {
    std::map<std::vector<Node*>, size_t> seen;  // the list from its end of the lower ID -> its first line
    std::vector<std::vector<Node*>> kept;
    std::vector<int> numbers;
    for (size_t k = 0; k < node_lines.size(); ++k) {
        std::vector<Node*> key = node_lines[k];
        if (!key.empty() && key.back()->get_ID() < key.front()->get_ID()) std::reverse(key.begin(), key.end());
        auto [it, is_new] = seen.emplace(key, k);
        if (is_new) {
            kept.push_back(node_lines[k]);
            numbers.push_back(static_cast<int>(k) + 1);
            continue;
        }
        rWarning("Warning in InputOlvex::set_analysis_formfinding:");
        rWarning("%s", ("PC-ANALYSIS " + std::to_string(id) + model_input::place_Note(first) + ": GEO_LINE lines " +
                        node_Line_Text(node_lines, it->second) + " and " + node_Line_Text(node_lines, k) +
                        " run over the same nodes; the line is taken once, as the line of GEO_LINE " +
                        std::to_string(it->second + 1) + ".")
                           .c_str());
    }
    node_lines = kept;
    return numbers;
}

}  // namespace

void InputOlvex::set_analysis_formfinding::operator()(const char* first, const char*) const {
    const char* heading = "Error in InputOlvex::set_analysis_formfinding:";
    auto& [ints, doubles, strings, int_lists, real_lists] = *tables;
    GlobalObjectManager* registry = get_Registry();
    model_input::BlockFaults faults;
    std::vector<std::string>& messages = faults.messages;

    const int id = ints.value("ID");
    faults.place = {"PC-ANALYSIS", id, first};


    // A block without the field has no step number, whatever an earlier block left in the table.
    const int steps = ints.count("FORMFINDING_STEP") > 0 ? ints.value("FORMFINDING_STEP") : 0;
    if (steps == 0)
        messages.push_back("Compulsory variable 'FORMFINDING_STEP' is 0");
    else if (steps < 0)
        messages.push_back(model_input::count_Below_Least("PC-ANALYSIS " + std::to_string(ints.value("ID")),
                                                          "FORMFINDING_STEP", steps, 1));
    else if (ints.count("FORMFINDING_STEP") > 1)
        messages.push_back("Compulsory variable 'FORMFINDING_STEP' defined multiple times!");
    faults.compulsory(ints.count("SOLVER"), "SOLVER", "Compulsory");
    CompCase* comp_case = faults.compulsory_Block(CompCase_Map, ints, "COMPCASE", "Comp case");
    Domain* domain = faults.compulsory_Block(Domain_Map, ints, "DOMAIN", "DOMAIN");
    OutputBasis* output = faults.compulsory_Block(Output_Map, ints, "OUTPUT", "OUTPUT");
    faults.compulsory(ints.count("MAX_ITER_EQUILIBRIUM"), "MAX_ITER_EQUILIBRIUM", "Variable");
    faults.compulsory(doubles.count("EQUILIBRIUM_ACCURACY"), "EQUILIBRIUM_ACCURACY", "Variable");
    // Any iteration limit is sound: one of 0 or less runs without iteration,
    // as an accuracy of 1.0 or more does. The accuracy is checked.
    model_input::check_Solution_Controls(messages, ints, nullptr, doubles, "EQUILIBRIUM_ACCURACY");
    LoadCurveBasis* homotopy_curve = faults.look_Up(LoadCurve_Map, ints, "HOMOTOPIE_CURVE", "LD-CURVE");
    const int geodesic = ints.count("GEODESIC_LINES") == 1 ? ints.value("GEODESIC_LINES") : 0;

    // Geodesic lines by their end nodes.
    int num_geo = 0;
    AnalysisFormfinding::NodeMatrix end_nodes(0, 2);
    if (ints.count("GEODESIC_LINES") == 1) {
        num_geo = ints.count("NUMGEO") > 0 ? ints.value("NUMGEO") : 0;
        if (geodesic == 1 && num_geo == 0 && line_nodes->empty()) messages.push_back("No geodesic lines are defined! Exit!!");
        if (node_i->size() != node_j->size() || static_cast<int>(node_i->size()) != num_geo) {
            messages.push_back("Numbering of geodesic lines do not match!! Exit!!");
        } else {
            end_nodes.resize(static_cast<size_t>(num_geo), 2, false);
            for (size_t i = 0; i < node_i->size(); ++i) {
                {
                    model_input::Reference ref("Field 'NODE_I'", "PC-ANALYSIS", id, first);
                    end_nodes(i, 0) = registry->get_Node_Of_Id((*node_i)[i], true);
                }
                model_input::Reference ref("Field 'NODE_J'", "PC-ANALYSIS", id, first);
                end_nodes(i, 1) = registry->get_Node_Of_Id((*node_j)[i], true);
                // A line from a node to itself has no length and cuts nothing.
                if (end_nodes(i, 0) == end_nodes(i, 1))
                    messages.push_back("Geodesic line " + std::to_string(i + 1) + ": NODE_I and NODE_J name the same node " +
                                       std::to_string((*node_i)[i]) + " (a line of length 0)!! Exit!!");
            }
            merge_Repeated_Lines(end_nodes, num_geo, *node_i, *node_j, id, first);
        }
    }

    // Geodesic lines node by node: each line closed by a 0; nodes after the
    // last 0 (a GEO_LINE line the grammar broke off) are dropped.
    std::vector<std::vector<Node*>> node_lines;
    std::vector<int> line_numbers;  // of the lines kept, among those given
    std::vector<Node*> current;
    for (int number : *line_nodes) {
        if (number > 0) {
            Node* node = model_input::referenced("Field 'GEO_LINE'", "PC-ANALYSIS", id, first, nullptr,
                                                 [&] { return registry->get_Node_Of_Id(number, true); });
            // The same node twice in a row would make a truss of length 0.
            if (!current.empty() && current.back() == node)
                messages.push_back("Geodesic line " + std::to_string(node_lines.size() + 1) + ": node " +
                                   std::to_string(number) + " follows itself (a piece of length 0)!! Exit!!");
            current.push_back(node);
        } else if (number == 0) {
            node_lines.push_back(current);
            current.clear();
        }
    }
    if (messages.empty() && std::none_of(node_lines.begin(), node_lines.end(), [](const std::vector<Node*>& nodes) {
            return std::find(nodes.begin(), nodes.end(), nullptr) != nodes.end();
        })) {
        drop_Lines_Given_Node_By_Node(end_nodes, num_geo, node_lines, id, first);
        line_numbers = merge_Repeated_Node_Lines(node_lines, id, first);
    }

    // Stress adaption.
    std::vector<PropertyBasis*> adaption_properties;
    double lambda_max = 0.0, mue_relax = 0.0;
    if (int_lists.count("STRESS_ADAPTION") == 1) {
        model_input::referenced_Field(faults.place, "STRESS_ADAPTION", [&] {
            for (int property_id : int_lists.value("STRESS_ADAPTION")) {
                PropertyNaming_Map[property_id].push_back({"Field 'STRESS_ADAPTION'", "PC-ANALYSIS", id, first, false});
                adaption_properties.push_back(registry->get_PropertyBasis_Of_Id(property_id, true));
            }
        });
        if (doubles.count("LAMBDA_MAX") > 0) lambda_max = doubles.value("LAMBDA_MAX");
        if (lambda_max == 0.0)
            messages.push_back("In case of stress adaption compulsory variable 'LAMBDA_MAX' does not exist!");
        if (doubles.count("MUE_RELAX") > 0)
            mue_relax = doubles.value("MUE_RELAX");
        else
            messages.push_back("In case of stress adaption compulsory variable 'MUE_RELAX' does not exist!");
    }

    if (!messages.empty()) OLVEX_FAIL_LINES(faults.lines(heading));

    SolverLinBasis* solver = model_input::referenced("Field 'SOLVER'", "PC-ANALYSIS", id, first, model_input::kLinearSolverTypes,
                                    [&] { return registry->get_SolverLin_Of_Id(ints.value("SOLVER"), true); });
    AnalysisFormfinding* analysis = new AnalysisFormfinding(
        id, solver, comp_case, domain, output, steps, ints.value("MAX_ITER_EQUILIBRIUM"),
        doubles.value("EQUILIBRIUM_ACCURACY"), homotopy_curve, geodesic, num_geo, end_nodes, node_lines,
        adaption_properties, lambda_max, mue_relax);
    analysis->set_Given_Line_Numbers(line_numbers);
    warn_Loads_Outside_Domain({comp_case}, domain, id);

    auto earlier = Analysis_Map.find(id);
    if (earlier != Analysis_Map.end())
        model_input::refuse_Repeated_With(
            {"Error in InputOlvex::set_analysis_formfinding:" + model_input::repeated_Analysis_Line(id)}, "PC-ANALYSIS",
            id, earlier->second, first);
    model_input::keep_Block(Analysis_Map, id, analysis, first);

    tables->reset();
    node_i->clear();
    node_j->clear();
    line_nodes->clear();
}
