// Grammars and actions of the load curves "LD-CURVE" and the load cases
// "LD-COM".
//
//   LD-CURVE 2 TYPE = DISCRETE
//     TIME = 0.0 VAL = 0.0
//     TIME = 1.0 VAL = 1.0
//   LD-COM 1
//     TYPE = LD-NODE 1 FAC = 1.5
//     TYPE = BC-DIRICHLET 1
//     TYPE = LD-ELEM 4 FAC = 2.0
//
// Load curves are kept in LoadCurve_Map, load cases in CompCase_Map; a second
// block of the same ID ends the run, naming both.

#include "input/olvex/GrammarCommon.h"
#include "input/olvex/InputOlvex.h"
#include "input/olvex/ModelInputCommon.h"

#include "control/GlobalObjectManager.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/bound_con/ElementLoadBasis.h"
#include "fem_kernel/bound_con/LoadCurveDiscrete.h"
#include "fem_kernel/bound_con/NodeLoad.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "output/FatalExitNote.h"
#include "output/LogSinks.h"

#include <cstring>
#include <string>
#include <vector>

using namespace olvex_grammar;

// The block actions of this section (named in InputOlvex.h).
// Load curves and load cases.
struct InputOlvex::set_LoadCurve {
    int* curve_id;
    std::string* curve_type;
    std::vector<double>* times;
    std::vector<double>* factors;
    void operator()(const char* first, const char* last) const;
};

struct InputOlvex::set_CompCase {
    int* case_id;
    std::vector<std::string>* load_kinds;
    std::vector<int>* load_ids;
    std::vector<double>* factors;
    std::vector<int>* dirichlet_ids;
    // Where each load entry and each Dirichlet entry names its block.
    std::vector<const char*>* load_places;
    std::vector<const char*>* dirichlet_places;
    void operator()(const char* first, const char* last) const;
};

void InputOlvex::read_Load_Curves() {
    int curve_id = 0;
    std::string curve_type;
    std::vector<double> times, factors;

    Rule header = white_space() >> sp::str_p("LD-CURVE") >> blanks() >> integer()[sp::assign_a(curve_id)] >>
                  white_space() >> sp::str_p("TYPE") >> blanks() >> sp::ch_p('=') >> blanks() >>
                  sp::str_p("DISCRETE")[sp::assign_a(curve_type)] >> blanks() >> *line_end();
    Rule point_line = blanks() >> sp::str_p("TIME") >> blanks() >> sp::ch_p('=') >> blanks() >>
                      real(then_Before("VAL"))[sp::push_back_a(times)] >> blanks() >> sp::str_p("VAL") >> blanks() >>
                      sp::ch_p('=') >> blanks() >> real(then_Keyword)[sp::push_back_a(factors)] >> white_space();
    set_LoadCurve action{&curve_id, &curve_type, &times, &factors};
    Rule block = (header >> +point_line)[action];

    record_Blocks(this, remaining_ranges, block);
}

void InputOlvex::read_Comp_Cases() {
    int case_id = 0;
    std::vector<std::string> load_kinds;
    std::vector<int> load_ids;
    std::vector<double> factors;
    std::vector<int> dirichlet_ids;
    std::vector<const char*> load_places, dirichlet_places;
    // Keeps where a match starts.
    struct PushPlace {
        std::vector<const char*>* places;
        void operator()(const char* first, const char*) const { places->push_back(first); }
    };

    Rule type_key = white_space() >> sp::str_p("TYPE") >> blanks() >> sp::ch_p('=') >> blanks();
    Rule load_line = type_key >> (sp::str_p("LD-NODE") | sp::str_p("LD-ELEM"))[sp::push_back_a(load_kinds)][PushPlace{&load_places}] >>
                     blanks() >> integer()[sp::push_back_a(load_ids)] >> blanks() >> sp::str_p("FAC") >> blanks() >>
                     sp::ch_p('=') >> blanks() >> real(then_Keyword)[sp::push_back_a(factors)] >> white_space();
    Rule dirichlet_line = type_key >> sp::str_p("BC-DIRICHLET")[PushPlace{&dirichlet_places}] >> blanks() >>
                          integer()[sp::push_back_a(dirichlet_ids)] >> white_space();
    // An entry naming a block of another kind ("TYPE = PC-OUT 1").
    Rule other_line = type_key >> other_Kind("TYPE", {"LD-NODE", "LD-ELEM", "BC-DIRICHLET"});
    set_CompCase action{&case_id, &load_kinds, &load_ids, &factors, &dirichlet_ids, &load_places, &dirichlet_places};
    Rule block = (sp::str_p("LD-COM")[sp::clear_a(load_kinds)][sp::clear_a(load_ids)][sp::clear_a(factors)]
                                     [sp::clear_a(dirichlet_ids)][sp::clear_a(load_places)]
                                     [sp::clear_a(dirichlet_places)] >>
                  blanks() >> integer()[sp::assign_a(case_id)] >> blanks() >> line_end() >>
                  *(load_line | dirichlet_line | other_line))[action];
    Rule top = white_space() >> block >> white_space();

    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::set_LoadCurve::operator()(const char* first, const char*) const {
    if (*curve_type != "DISCRETE") {
        OLVEX_FAIL_LINES("Error in InputOlvex::set_LoadCurve:",
                         olvex_log::format("Unknown load curve type: %s", curve_type->c_str()));
    }
    // A point line that broke off after its TIME leaves a time without a
    // factor; the curve never pairs it with another line's factor.
    if (times->size() != factors->size()) {
        OLVEX_FAIL_LINES(
            "Error in InputOlvex::set_LoadCurve:",
            olvex_log::format(
                "Load curve %d: a point line is incomplete (%d times, %d values); every line needs TIME and VAL! "
                "Exit!",
                *curve_id, static_cast<int>(times->size()), static_cast<int>(factors->size())));
    }
    model_input::replace_Block("InputOlvex::set_LoadCurve", LoadCurve_Map, *curve_id, "LD-CURVE",
                               new LoadCurveDiscrete(*curve_id, *times, *factors), first);
    times->clear();
    factors->clear();
}

namespace {

// The line below the refusal of an element load that no block built, where
// the LD-ELEM block of that ID is a TEMPERATURE load holding an LD-CURVE
// line: that form takes no curve, so the line stops the block unread.
std::string temperature_Curve_Line(const void* context) {
    const int id = *static_cast<const int*>(context);
    const char* head = InputBasis::find_Block_Head("LD-ELEM", id);
    if (!head) return "";
    const char* type = InputBasis::find_Field_In_Block(head, "TYPE");
    const char* curve = InputBasis::find_Field_In_Block(head, "LD-CURVE");
    if (!type || !curve) return "";
    const char* word = type + 4;
    while (*word == ' ' || *word == '\t' || *word == '=') ++word;
    if (std::strncmp(word, "TEMPERATURE", 11) != 0) return "";
    return "LD-ELEM " + std::to_string(id) + " (" + InputBasis::where_Is(head) +
           ") is a TEMPERATURE load, which takes no LD-CURVE: its LD-CURVE line (" + InputBasis::where_Is(curve) +
           ") ended the block, which was not read. Exit!";
}

}  // namespace

void InputOlvex::set_CompCase::operator()(const char* first, const char*) const {
    if (load_kinds->size() != factors->size() || load_ids->size() != factors->size()) {
        // The first entry without its factor: the line where the block broke off.
        const std::size_t k = factors->size();
        olvex_log::Lines lines{"Error in InputOlvex::set_CompCase:", "Number of load cases does not match with",
                               "number of load factors."};
        if (k < load_kinds->size() && k < load_ids->size() && k < load_places->size())
            lines.push_back("The entry 'TYPE = " + (*load_kinds)[k] + " " + std::to_string((*load_ids)[k]) +
                            "' of LD-COM " + std::to_string(*case_id) + model_input::place_Note((*load_places)[k]) +
                            " has no factor: a load entry takes 'FAC = <factor>' on its line! Exit!");
        OLVEX_FAIL_LINES(lines);
    }
    GlobalObjectManager* registry = InputBasis::get_Registry();
    std::vector<ElementLoadBasis*> element_loads;
    std::vector<double> element_factors;
    std::vector<NodeLoad*> node_loads;
    std::vector<double> node_factors;
    for (std::size_t j = 0; j < load_kinds->size(); ++j) {
        model_input::Reference ref("Field 'TYPE'", "LD-COM", *case_id, (*load_places)[j]);
        if ((*load_kinds)[j] == "LD-NODE") {
            node_loads.push_back(registry->get_NodeLoad_Of_Id((*load_ids)[j], true));
            node_factors.push_back((*factors)[j]);
        } else if ((*load_kinds)[j] == "LD-ELEM") {
            const int load_id = (*load_ids)[j];
            const FatalExitNote note(&temperature_Curve_Line, &load_id);
            element_loads.push_back(registry->get_ElementLoad_Of_Id(load_id, true));
            element_factors.push_back((*factors)[j]);
        }
    }
    std::vector<BcDirichletBlock*> blocks;
    for (std::size_t j = 0; j < dirichlet_ids->size(); ++j) {
        model_input::Reference ref("Field 'TYPE'", "LD-COM", *case_id, (*dirichlet_places)[j]);
        blocks.push_back(registry->get_BcDirichletBlock_Of_Id((*dirichlet_ids)[j], true));
    }

    model_input::replace_Block("InputOlvex::set_CompCase", CompCase_Map, *case_id, "LD-COM",
                               new CompCase(*case_id, element_loads, element_factors, node_loads, node_factors, blocks),
                               first);
}
