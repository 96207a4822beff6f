// Grammar and action of the coupled-problem analysis blocks (the
// coupling-interface blocks "EL-IF" they name are read in
// InputOlvex_Contact.cpp).
//
//   PC-ANALYSIS 5 : FSI
//     ANALYSIS = PC-ANALYSIS 1  INTERFACE = EL-IF 1
//     METHOD = BLACKBOX  OUTPUT = PC-OUT 1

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

namespace {

// The value words of METHOD.
const std::vector<const char*> kCouplingMethods = {"BLACKBOX", "SUBSPACE_LP", "SUBSPACE_FD", "FORMFINDING"};

}  // namespace

// The block actions of this section (named in InputOlvex.h).
// One PC-ANALYSIS block of the action's kind, from the kind's tables:
// checks the counts, looks the named blocks up, builds the analysis, keeps
// it in Analysis_Map under the block ID (a second analysis of that ID ends
// the run) and resets the tables.
struct InputOlvex::set_analysis_fsi {
    KeywordTables* tables;  // ints, strings
    void operator()(const char* first, const char* last) const;
};

// ---------------------------------------------------------------- PC-ANALYSIS : FSI

void InputOlvex::read_Analyses_FSI() {
    KeywordTables tables;
    auto& [ints, doubles, strings, int_lists, real_lists] = tables;
    for (const char* k : {"ID", "ANALYSIS", "INTERFACE", "OUTPUT"}) ints[k];
    strings["METHOD"];

    VRule fields = any_Of({reference_Field("ANALYSIS", "PC-ANALYSIS", ints),
                           reference_Field("INTERFACE", "EL-IF", ints),
                           checked_Value_Fields("METHOD", kCouplingMethods, strings),
                           reference_Field("OUTPUT", "PC-OUT", ints)});
    VRule header = typed_Header(VRule(blanks()), "PC-ANALYSIS", ints) >> sp::str_p("FSI") >> white_space();
    VRule block = (header >> +fields)[set_analysis_fsi{&tables}];
    Rule top = white_space() >> +block >> white_space();

    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::set_analysis_fsi::operator()(const char* first, const char*) const {
    const char* heading = "Error in InputOlvex::set_analysis_fsi:";
    IntTable& ints = tables->ints;

    const int id = ints.value("ID");
    const model_input::BlockPlace place{"PC-ANALYSIS", id, first};
    // A METHOD word outside the accepted ones (they are upper case) is named
    // with them, rather than ending the block before the fields after it.
    std::vector<std::string> messages;
    check_Value_Word(messages, tables->strings, "METHOD", kCouplingMethods);
    if (!messages.empty())
        OLVEX_FAIL_LINES(heading, "PC-ANALYSIS " + std::to_string(id) + " : FSI: " + messages.front() + " Exit!");
    auto look_Up = [heading, &place](const auto& map, int key, const char* what, const char* field) {
        return model_input::existing_Field(map, key, heading, what, place, field);
    };
    AnalysisBasis* analysis = look_Up(Analysis_Map, compulsory(heading, ints, "ANALYSIS"), "Subanalysis", "ANALYSIS");
    OutputBasis* output = look_Up(Output_Map, compulsory(heading, ints, "OUTPUT"), "Output block", "OUTPUT");
    const int interface_id = compulsory(heading, ints, "INTERFACE");
    const auto known = Interface_Map.find(interface_id);
    if (known == Interface_Map.end() || !known->second) {
        // An EL-IF block of the ID that stands where no EL-IF block is read:
        // the line below says where it must stand.
        const std::string unread = InputBasis::misplaced_Block_Line("EL-IF", interface_id);
        if (!unread.empty())
            OLVEX_FAIL_LINES(heading, "Interface with ID " + std::to_string(interface_id) + " does not exist! Exit!",
                             unread);
    }
    Interface* interface = look_Up(Interface_Map, interface_id, "Interface", "INTERFACE");
    const std::string method = compulsory(heading, tables->strings, "METHOD");

    AnalysisCoupledProblems* coupled = new AnalysisCoupledProblems(id, output, analysis, interface, method);
    model_input::refuse_Repeated_Analysis(heading, Analysis_Map, id, first);
    model_input::keep_Block(Analysis_Map, id, coupled, first);
    tables->reset();
}
