// Actions of the coupling-interface blocks "EL-IF" (their grammar stands
// beside the surface and contact grammars), and grammar and action of the
// coupled-problem analysis blocks.
//
//   EL-IF 1
//     NIP 1 1 0 (1-4) 7
//     MSHTAG= 11 BORDER= 0
//
//   PC-ANALYSIS 5 : FSI
//     ANALYSIS = PC-ANALYSIS 1  INTERFACE = EL-IF 1
//     METHOD = BLACKBOX  OUTPUT = PC-OUT 1
//
// A NIP line gives the NIP number, the partition kind (1 surface, 2 shell
// faces, 3 shell faces closed by a border band), the director flag, the
// elements (single IDs, then ranges "(first-last)"), the partner's mesh tags
// and the border nodes (kind 3; a single 0 for kinds 1 and 2).

#include "input/olvex/FieldGrammar.h"
#include "input/olvex/InputOlvex_Analysis_StaGeoNonlin.h"
#include "input/olvex/InputOlvex.h"
#include "input/olvex/ModelInputCommon.h"

#include "control/GlobalObjectManager.h"
#include "control/analysis/coupled_problems/AnalysisCoupledProblems.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "interface/Interface.h"
#include "output/LogSinks.h"

#include <string>
#include <vector>

using namespace olvex_grammar;
using model_input::compulsory;

// ---------------------------------------------------------------- EL-IF

void InputOlvex::set_Interface::operator()(const char*, const char*) const {
    // A later block of the same number replaces the interface.
    Interface_Map[*interface_id] = new Interface(*interface_id);
}

void InputOlvex::set_CoupledPartition::operator()(const char*, const char*) const {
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
    for (int id : ids) elements.push_back(registry->get_Element_Of_Id(id, true));

    // The lines of a refused partition: the heading, the interface, the reasons.
    auto fault_Lines = [&](std::initializer_list<const char*> reasons) {
        olvex_log::Lines lines{
            "Error in InputOlvex::set_CoupledPartition:",
            olvex_log::format("error by reading Interface with ID %i & NIP %i", header[0], header[1])};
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
        for (int id : *border) border_nodes.push_back(registry->get_Node_Of_Id(id, true));
    } else {
        OLVEX_FAIL_LINES(fault_Lines({}));
    }

    auto it = Interface_Map.find(header[0]);
    if (it == Interface_Map.end() || !it->second) OLVEX_FAIL_LINES(fault_Lines({}));
    it->second->create_Partition(elements, header, *mesh_tags, border_nodes);
}

// ---------------------------------------------------------------- PC-ANALYSIS : FSI

void InputOlvex::read_Analyses_FSI() {
    IntTable ints;
    DoubleTable doubles;
    StringTable strings;
    IntVectorTable int_lists;
    for (const char* k : {"ID", "ANALYSIS", "INTERFACE", "OUTPUT"}) ints[k];
    strings["METHOD"];

    VRule fields = any_Of({reference_Field("ANALYSIS", "PC-ANALYSIS", ints),
                           reference_Field("INTERFACE", "EL-IF", ints),
                           keyword_Value_Fields("METHOD", {"BLACKBOX", "SUBSPACE_LP", "SUBSPACE_FD", "FORMFINDING"},
                                                strings),
                           reference_Field("OUTPUT", "PC-OUT", ints)});
    VRule header = typed_Header(VRule(blanks()), "PC-ANALYSIS", ints) >> sp::str_p("FSI") >> white_space();
    VRule block = (header >> +fields)[set_analysis_fsi{&ints, &doubles, &strings, &int_lists}];
    Rule top = white_space() >> +block >> white_space();

    add_parsed_block record{this};
    walk_Ranges(remaining_ranges, top, [&](const TextRange& r) { record(r.first, r.last); });
}

void InputOlvex::set_analysis_fsi::operator()(const char*, const char*) const {
    const char* heading = "Error in InputOlvex::set_analysis_fsi:";
    IntTable& ints = *int_table;

    const int id = ints.value("ID");
    auto look_Up = [heading](const auto& map, int key, const char* what) {
        auto it = map.find(key);
        if (it == map.end() || !it->second)
            OLVEX_FAIL_LINES(heading, std::string(what) + " with ID " + std::to_string(key) + " does not exist! Exit!");
        return it->second;
    };
    AnalysisBasis* analysis = look_Up(Analysis_Map, compulsory(heading, ints, "ANALYSIS"), "Subanalysis");
    OutputBasis* output = look_Up(Output_Map, compulsory(heading, ints, "OUTPUT"), "Output block");
    Interface* interface = look_Up(Interface_Map, compulsory(heading, ints, "INTERFACE"), "Interface");
    const std::string method = compulsory(heading, *string_table, "METHOD");

    AnalysisCoupledProblems* coupled = new AnalysisCoupledProblems(id, output, analysis, interface, method);
    if (Analysis_Map.count(id))
        OLVEX_FAIL_LINES(heading, "Analysis with ID " + std::to_string(id) + " defined multiple times! Exit!");
    Analysis_Map[id] = coupled;
    reset_Tables(ints, *double_table, *string_table);
    reset_Int_Vector_Table(*int_vector_table);
}
