// Grammar and action of the cutting-pattern analysis block:
//
//   PC-ANALYSIS 2 : CUTTING_PATTERN
//     DOMAIN = EL-DOMAIN 1  SOLVER = PC-SOLVER 1  COMPCASE = LD-COM 1
//     OUTPUT = PC-OUT 1  MAX_ITER_EQUILIBRIUM = 20  EQUILIBRIUM_ACCURACY = 1e-6
//     PATTERN = PART 1, 2  BC_CONFIGURATION = TYPE 1, 4
//     RELAXATION = 0  FLATTENING_AREA = 0
//
// Fields "KEYWORD = value" in any order, repeats counted for the action.

#include "input/olvex/FieldGrammar.h"
#include "input/olvex/InputOlvex.h"
#include "input/olvex/ModelInputCommon.h"

#include "control/GlobalObjectManager.h"
#include "control/Part.h"
#include "control/analysis/cutting_pattern/AnalysisCuttingPattern.h"
#include "math/solver/SolverLinBasis.h"
#include "output/LogSinks.h"

#include <string>
#include <vector>

using namespace olvex_grammar;

// The block actions of this section (named in InputOlvex.h).
// One PC-ANALYSIS block of the action's kind, from the kind's int,
// double, string and int-list tables: checks the counts, looks the named
// blocks up, builds the analysis, keeps it in Analysis_Map under the
// block ID (a second analysis of that ID ends the run) and resets the
// tables.
struct InputOlvex::set_analysis_cutting_pattern {
    KeywordTables* tables;  // ints, doubles, strings, int_lists
    void operator()(const char* first, const char* last) const;
};

void InputOlvex::read_Analyses_Cutting_Pattern() {
    KeywordTables tables;
    auto& [ints, doubles, strings, int_lists, real_lists] = tables;
    for (const char* k : {"ID", "MAX_ITER_EQUILIBRIUM", "COMPCASE", "DOMAIN", "SOLVER", "OUTPUT", "RELAXATION",
                          "FLATTENING_AREA"})
        ints[k];
    doubles["EQUILIBRIUM_ACCURACY"];
    for (const char* k : {"PATTERN", "BC_CONFIGURATION"}) int_lists[k];

    VRule fields = any_Of({
        int_Field("MAX_ITER_EQUILIBRIUM", ints),
        real_Field("EQUILIBRIUM_ACCURACY", doubles),
        reference_Field("COMPCASE", "LD-COM", ints),
        reference_Field("DOMAIN", "EL-DOMAIN", ints),
        reference_Field("SOLVER", "PC-SOLVER", ints),
        field("PATTERN", (sp::str_p("PART") >> blanks() >> usual_Int_List(int_lists["PATTERN"])) |
                             other_Kind("PATTERN", {"PART"})),
        field("BC_CONFIGURATION", sp::str_p("TYPE") >> blanks() >> usual_Int_List(int_lists["BC_CONFIGURATION"])),
        reference_Field("OUTPUT", "PC-OUT", ints),
        int_Field("RELAXATION", ints),
        int_Field("FLATTENING_AREA", ints),
    });
    VRule header = typed_Header(VRule(blanks()), "PC-ANALYSIS", ints) >> sp::str_p("CUTTING_PATTERN") >> white_space();
    VRule block = (header >> +fields)[set_analysis_cutting_pattern{&tables}];
    Rule top = white_space() >> +block >> white_space();

    record_Blocks(this, remaining_ranges, top);
}

namespace {

// A support configuration type other than 1 to 4 ends the run where the block
// is read, with the lines the analysis would give when it ran, and the line
// naming block, field and line.
void refuse_Unknown_Configuration(const std::vector<int>& configurations, int id, const char* first) {
    for (int type : configurations) {
        if (type >= 1 && type <= 4) continue;
        const char* field = InputBasis::find_Field_In_Block(first, "BC_CONFIGURATION");
        const std::string place = InputBasis::where_Is(field ? field : first);
        OLVEX_FAIL_LINES("Error in AnalysisCuttingPattern::prepare_Domain4Analysis!",
                         olvex_log::format("Unknown type of BC_CONFIGURATION: Type %i", type), "Exit!!",
                         olvex_log::format("Field 'BC_CONFIGURATION' of PC-ANALYSIS %d (%s) gives TYPE %d: the "
                                           "support types of a pattern are 1 to 4! Exit!",
                                           id, place.c_str(), type));
    }
}

}  // namespace

void InputOlvex::set_analysis_cutting_pattern::operator()(const char* first, const char*) const {
    const char* heading = "Error in InputOlvex::set_analysis_cutting_pattern:";
    auto& [ints, doubles, strings, int_lists, real_lists] = *tables;
    GlobalObjectManager* registry = get_Registry();
    model_input::BlockFaults faults;
    std::vector<std::string>& messages = faults.messages;

    const int id = ints.value("ID");
    faults.place = {"PC-ANALYSIS", id, first};

    // A switch 0 or 1, 0 when absent.
    auto switch_Value = [&](const char* key) {
        if (tables->ints.count(key) != 1) return 0;
        const int value = tables->ints.value(key);
        if (value > 1)
            messages.push_back(std::string("No values larger than 1 allowed for variable '") + key + "'! Exit!");
        return value;
    };

    CompCase* comp_case = faults.compulsory_Block(CompCase_Map, ints, "COMPCASE", "Comp case");
    Domain* domain = faults.compulsory_Block(Domain_Map, ints, "DOMAIN", "DOMAIN");
    faults.compulsory(ints.count("MAX_ITER_EQUILIBRIUM"), "MAX_ITER_EQUILIBRIUM", "Variable");
    faults.compulsory(doubles.count("EQUILIBRIUM_ACCURACY"), "EQUILIBRIUM_ACCURACY", "Variable");
    faults.compulsory(ints.count("OUTPUT"), "OUTPUT", "Compulsory");
    // Any iteration limit is sound: one of 0 or less runs without iteration,
    // as an accuracy of 1.0 or more does. The accuracy is checked.
    model_input::check_Solution_Controls(messages, ints, nullptr, doubles, "EQUILIBRIUM_ACCURACY");
    OutputBasis* output = faults.look_Up(Output_Map, ints, "OUTPUT", "OUTPUT");

    std::vector<Part*> parts;
    faults.compulsory(int_lists.count("PATTERN"), "PATTERN", "Compulsory");
    if (int_lists.count("PATTERN") == 1) {
        model_input::Reference ref("Field 'PATTERN'", "PC-ANALYSIS", id, first);
        for (int part_id : int_lists.value("PATTERN")) {
            PartNaming_Map[part_id].push_back({"Field 'PATTERN'", "PC-ANALYSIS", id, first, false});
            parts.push_back(registry->get_Part_Of_Id(part_id, true));
        }
    }
    std::vector<int> configurations;
    faults.compulsory(int_lists.count("BC_CONFIGURATION"), "BC_CONFIGURATION", "Compulsory");
    if (int_lists.count("BC_CONFIGURATION") == 1) {
        configurations = int_lists.value("BC_CONFIGURATION");
        if (configurations.size() != parts.size())
            messages.push_back("Number of BC_CONFIGURATION don't match to number of PARTS! Exit!");
    }
    faults.compulsory(ints.count("SOLVER"), "SOLVER", "Compulsory");
    const int relaxation = switch_Value("RELAXATION");
    const int flattening_area = switch_Value("FLATTENING_AREA");
    // The plane of the flattening is found one of two ways; a negative
    // choice would leave the plane undefined.
    if (flattening_area < 0)
        messages.push_back("No values smaller than 0 allowed for variable 'FLATTENING_AREA'! Exit!");

    if (!messages.empty()) OLVEX_FAIL_LINES(faults.lines(heading));
    refuse_Unknown_Configuration(configurations, id, first);

    SolverLinBasis* solver = model_input::referenced("Field 'SOLVER'", "PC-ANALYSIS", id, first, model_input::kLinearSolverTypes,
                                    [&] { return registry->get_SolverLin_Of_Id(ints.value("SOLVER"), true); });
    model_input::refuse_Repeated_Analysis(heading, Analysis_Map, id, first);
    Analysis_Map[id] = new AnalysisCuttingPattern(id, ints.value("MAX_ITER_EQUILIBRIUM"),
                                                  doubles.value("EQUILIBRIUM_ACCURACY"), comp_case, domain, output,
                                                  parts, solver, configurations, relaxation, flattening_area);
    model_input::note_Block(Analysis_Map[id], first);
    warn_Loads_Outside_Domain({comp_case}, domain, id);

    tables->reset();
}
