// Grammars and actions of the control blocks: actuators, sensors and the
// control problems built on them.
//
//   CONTROL-ACT 1
//     TYPE = LD-NODE 3
//   CONTROL-SENS 1
//     TYPE = NODE_DISP
//     NODE 3 D1 = 1.0
//   PC-CONTROLPROBLEM 1
//     ANALYSIS = PC-ANALYSIS 1  CONTROL = STATE_SPACE
//     MODEL_REDUCTION = PC-MODEL_ORDER_REDUCTION 1
//     ACTUATORS = CONTROL-ACT 1  SENSORS = CONTROL-SENS 1  OUTPUT = PC-OUT 1
//
// An actuator or sensor block gathers its entries under its block number;
// each entry's action runs as soon as it has matched. A control block has
// no ":" and no type word; its fields come in any order and may repeat (the
// action judges the counts); it ends before the first text that starts no
// field.

#include "input/olvex/FieldGrammar.h"
#include "input/olvex/InputOlvex.h"
#include "input/olvex/InputOlvex_Control.h"
#include "input/olvex/ModelInputCommon.h"

#include "control/GlobalObjectManager.h"
#include "control/analysis/dynamic/AnalysisDynamicBasis.h"
#include "control/analysis/dynamic/AnalysisDynamicCentralDifferences_Lin.h"
#include "control/analysis/dynamic/AnalysisDynamicCentralDifferenes_Nln.h"
#include "control/analysis/dynamic/AnalysisDynamicGenAlpha_Lin.h"
#include "control/analysis/dynamic/AnalysisDynamicGenAlpha_Nln.h"
#include "control/analysis/dynamic/AnalysisDynamicNewmark_Lin.h"
#include "control/analysis/dynamic/AnalysisDynamicNewmark_Nln.h"
#include "control/control/ControlProblemOpt.h"
#include "control/control/ControlProblemStateSpace.h"
#include "fem_kernel/bound_con/ActuatorNodeLoad.h"
#include "fem_kernel/bound_con/SensorNodeDisp.h"
#include "output/LogSinks.h"

#include <string>
#include <utility>

using namespace olvex_grammar;
using model_input::compulsory;
using model_input::count_Message;

// The block actions of this section (named in InputOlvex.h).
// One PC-CONTROLPROBLEM block: checks it, builds the control problem of
// its CONTROL kind into ControlProblem_Map (a second block of the same
// ID ends the run), resets the tables.
struct InputOlvex::set_controlled_analysis {
    KeywordTables* tables;  // ints, doubles, strings, int_lists
    void operator()(const char* first, const char* last) const;
};

std::map<int, std::vector<ActuatorBasis*>>& InputOlvex::Actuator_Map = *new std::map<int, std::vector<ActuatorBasis*>>;
std::map<int, std::vector<SensorBasis*>>& InputOlvex::Sensor_Map = *new std::map<int, std::vector<SensorBasis*>>;
std::map<int, ControlProblemBasis*>& InputOlvex::ControlProblem_Map = *new std::map<int, ControlProblemBasis*>;

// ------------------------------------------------------------------ grammars

void InputOlvex::read_Actuators() {
    KeywordTables tables;
    auto& [ints, doubles, strings, int_lists, real_lists] = tables;
    int block_number = 0;
    const char* block_first = nullptr;
    IntTable::Entry& load = ints["LD-NODE"];

    // A block number given again joins the actuators of both blocks under it
    // (the control problem takes them all); the warning names both blocks.
    auto start_Block = [&block_number, &block_first](int number) {
        block_number = number;
        auto earlier = Actuator_Map.find(number);
        if (earlier == Actuator_Map.end()) {
            model_input::note_Block_Location(&Actuator_Map[number], block_first);
            return;
        }
        std::string first_place = model_input::block_Location(&earlier->second);
        std::string this_place = InputBasis::where_Is(block_first);
        rWarning("Warning in InputOlvex::read_Actuators:");
        rWarning("CONTROL-ACT %d is given twice (%s and %s): the actuators of both blocks are joined under "
                 "number %d.",
                 number, first_place.empty() ? "earlier" : first_place.c_str(),
                 this_place.empty() ? "again" : this_place.c_str(), number);
    };
    Rule actuator = (white_space() >> sp::str_p("TYPE") >> blanks() >> sp::ch_p('=') >> blanks() >>
                     sp::str_p("LD-NODE") >> blanks() >> named(integer(), load) >> white_space())
        [set_Actuator_Nodeload{&tables, &block_number}];
    Rule other_kind = white_space() >> other_Kind_Field("TYPE", "LD-NODE");
    Rule top = white_space() >> sp::str_p("CONTROL-ACT")[mark_Start(block_first)] >> blanks() >>
               integer()[start_Block] >> blanks() >> *(actuator | other_kind) >> white_space();

    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::read_Sensors() {
    KeywordTables tables;
    auto& [ints, doubles, strings, int_lists, real_lists] = tables;
    int block_number = 0;
    StringTable::Entry& type = strings["TYPE"];
    IntTable::Entry& node = ints["Node_ID"];

    VRule direction = real_Field("D1", doubles) | real_Field("D2", doubles) | real_Field("D3", doubles);
    Rule sensor = (white_space() >> blanks() >> sp::str_p("TYPE") >> blanks() >> sp::ch_p('=') >> blanks() >>
                   named(sp::str_p("NODE_DISP"), type) >> white_space() >> blanks() >> sp::str_p("NODE") >>
                   blanks() >> named(integer(), node) >> blanks() >> +direction >> white_space())
        [set_Sensors{&tables, &block_number}];
    Rule top = white_space() >> sp::str_p("CONTROL-SENS") >> blanks() >> integer()[sp::assign_a(block_number)] >>
               blanks() >> *sensor >> white_space();

    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::read_Control_Problems() {
    KeywordTables tables;
    auto& [ints, doubles, strings, int_lists, real_lists] = tables;
    for (const char* k : {"ID", "ANALYSIS", "C_OPT_ALGORITHM", "DELAY", "MODEL_REDUCTION", "OUTPUT"}) ints[k];
    for (const char* k : {"OBJ_LIMIT", "UPD_DUR"}) doubles[k];
    StringTable::Entry& control = strings["CONTROL"];

    VRule fields = reference_Field("ANALYSIS", "PC-ANALYSIS", ints) |
                   field("CONTROL", named(sp::str_p("C_OPT"), control)) |
                   field("CONTROL", named(sp::str_p("STATE_SPACE"), control)) |
                   reference_Field("C_OPT_ALGORITHM", "OPT-CTR", ints) | int_Field("DELAY", ints) |
                   real_Field("OBJ_LIMIT", doubles) | real_Field("UPD_DUR", doubles) |
                   reference_Field("MODEL_REDUCTION", "PC-MODEL_ORDER_REDUCTION", ints) |
                   reference_List_Field("ACTUATORS", "CONTROL-ACT", int_lists) |
                   reference_List_Field("SENSORS", "CONTROL-SENS", int_lists) |
                   reference_Field("OUTPUT", "PC-OUT", ints);
    Rule block = (blanks() >> sp::str_p("PC-CONTROLPROBLEM") >> blanks() >> named(integer(), ints["ID"]) >>
                  white_space() >> +fields)[set_controlled_analysis{&tables}];
    Rule top = white_space() >> +block >> white_space();

    record_Blocks(this, remaining_ranges, top);
}

// ------------------------------------------------------------------ actions

void InputOlvex::set_Actuator_Nodeload::operator()(const char* first, const char*) const {
    if (tables->ints.count("LD-NODE") != 1)
        OLVEX_FAIL_LINES("Error in InputOlvex::set_Actuator_NodeLoad:", "No actuators defined");
    NodeLoad* load = model_input::referenced("Field 'TYPE'", "CONTROL-ACT", *block_number, first, nullptr, [&] {
        return get_Registry()->get_NodeLoad_Of_Id(tables->ints.value("LD-NODE"), true);
    });
    ActuatorNodeLoad* actuator = new ActuatorNodeLoad(load);
    actuator->set_Block_ID(*block_number);
    model_input::note_Block(actuator, first);
    Actuator_Map[*block_number].push_back(actuator);
    // Held also where no control problem names the block.
    model_input::keep_Until_Exit(actuator);
    tables->reset();
}

void InputOlvex::set_Sensors::operator()(const char* first, const char*) const {
    const char* heading = "Error in InputOlvex::set_Sensors:";
    IntTable& ints = tables->ints;
    DoubleTable& doubles = tables->doubles;
    StringTable& strings = tables->strings;
    if (strings.count("TYPE") != 1) OLVEX_FAIL_LINES(heading, "Sensor type has not been defined yet.");
    if (strings.value("TYPE") == "NODE_DISP") {
        if (ints.count("Node_ID") != 1)
            OLVEX_FAIL_LINES(heading, "CONTROL-SENS " + std::to_string(*block_number) +
                                          ": a NODE_DISP sensor needs one "
                                          "NODE, " +
                                          std::to_string(ints.count("Node_ID")) + " given. Exit!");
        Node* node = model_input::referenced("The NODE entry", "CONTROL-SENS", *block_number, first, nullptr,
                                             [&] { return get_Registry()->get_Node_Of_Id(ints.value("Node_ID"), true); });
        // A component the entry does not give is 0, whatever an earlier entry gave.
        std::vector<double> direction;
        for (const char* k : {"D1", "D2", "D3"})
            direction.push_back(doubles.count(k) > 0 ? doubles.value(k) : 0.0);
        SensorNodeDisp* sensor = new SensorNodeDisp(node, direction);
        sensor->set_Block_ID(*block_number);
        model_input::note_Block(sensor, first);
        Sensor_Map[*block_number].push_back(sensor);
        // Held also where no control problem names the block.
        model_input::keep_Until_Exit(sensor);
    }
    tables->reset();
}

void InputOlvex::set_controlled_analysis::operator()(const char* first, const char*) const {
    const char* heading = "Error in InputOlvex::set_controlled_analysis:";
    IntTable& ints = tables->ints;
    DoubleTable& doubles = tables->doubles;

    const int id = ints.value("ID");
    // A field naming no block of its kind: the refusal, then the field line.
    auto field_Line = [&](const char* key, const char* kind, int ref) {
        return model_input::missing_Field_Line(key, "PC-CONTROLPROBLEM", id, first, kind, ref);
    };
    const int analysis_id = compulsory(heading, ints, "ANALYSIS");
    auto found = Analysis_Map.find(analysis_id);
    if (found == Analysis_Map.end() || !found->second)
        OLVEX_FAIL_LINES(heading, "Analysis with ID " + std::to_string(analysis_id) + " does not exist! Exit!",
                         field_Line("ANALYSIS", "PC-ANALYSIS", analysis_id));
    auto* dynamic = dynamic_cast<AnalysisDynamicBasis*>(found->second);
    if (!dynamic) {
        OLVEX_FAIL_LINES(heading, olvex_log::format("Analysis No.%d is not of correct type ", analysis_id),
                         "(not derived from AnalysisDynamicBasis), please check the input file. Exit!");
    }

    const std::string control = compulsory(heading, tables->strings, "CONTROL");
    if (control != "C_OPT" && control != "STATE_SPACE")
        OLVEX_FAIL_LINES(heading, "Unknown control type, valid types are C_OPT, STATE_SPACE");
    // Only the linear Newmark integrator hands out its matrices and its
    // strain energy; any other would end the run in the middle of solving.
    if (!dynamic_cast<AnalysisDynamicNewmark_Lin*>(dynamic))
        OLVEX_FAIL_LINES(heading, "Analysis No." + std::to_string(analysis_id) + " uses the algorithm " +
                                      model_input::dynamic_Algorithm_Name(dynamic) + "; control type " + control +
                                      " needs ALGORITHM = NEWMARK_LIN. Exit!");

    Opt::OptProblemBasis* optimizer = nullptr;
    std::vector<double> limits;
    ModelOrderReductionBasis* reduction = nullptr;
    std::vector<ActuatorBasis*> actuators;
    std::vector<SensorBasis*> sensors;
    if (control == "C_OPT") {
        const int opt_id = compulsory(heading, ints, "C_OPT_ALGORITHM");
        auto opt = OptProblem_Map.find(opt_id);
        if (opt != OptProblem_Map.end()) optimizer = opt->second;
        limits.push_back(compulsory(heading, doubles, "OBJ_LIMIT"));
        limits.push_back(compulsory(heading, doubles, "UPD_DUR"));
        // A non-positive duration would take each design change back and
        // never apply it again.
        if (!(limits[1] > 0.0))
            OLVEX_FAIL_LINES(heading, "PC-CONTROLPROBLEM " + std::to_string(id) + ": UPD_DUR = " +
                                          std::to_string(limits[1]) + " must be greater than zero. Exit!");
        if (!optimizer)
            OLVEX_FAIL_LINES(heading, "OptProblem with ID " + std::to_string(opt_id) + " does not exist! Exit!",
                             field_Line("C_OPT_ALGORITHM", "OPT-CTR", opt_id));
    } else {
        const int reduction_id = compulsory(heading, ints, "MODEL_REDUCTION");
        auto it = ReducedModel_Map.find(reduction_id);
        if (it == ReducedModel_Map.end() || !it->second)
            OLVEX_FAIL_LINES(heading,
                             "Model Reduction with ID " + std::to_string(reduction_id) + " does not exist! Exit!",
                             field_Line("MODEL_REDUCTION", "PC-MODEL_ORDER_REDUCTION", reduction_id));
        reduction = it->second;
        // The actuators (sensors) of the blocks named, in the order named. A
        // number under which none was read adds nothing: the run goes on
        // with a warning, as B (C) then lacks the column the user meant.
        auto gather = [&](const char* field, const char* kind, const auto& map, auto& list, const char* holds_nothing,
                          const char* effect) {
            if (tables->int_lists.count(field) != 1) return;
            for (int block : tables->int_lists.value(field)) {
                auto found = map.find(block);
                if (found != map.end() && !found->second.empty()) {
                    list.insert(list.end(), found->second.begin(), found->second.end());
                    continue;
                }
                model_input::warn_Reference_To_Nothing(
                    "InputOlvex::set_controlled_analysis", (std::string("Field '") + field + "'").c_str(),
                    "PC-CONTROLPROBLEM", id, first, model_input::block_Reference_Target(kind, block, holds_nothing),
                    effect);
            }
        };
        gather("ACTUATORS", "CONTROL-ACT", Actuator_Map, actuators, "holds no actuator",
               "the matrix B gets no column from it");
        gather("SENSORS", "CONTROL-SENS", Sensor_Map, sensors, "holds no sensor", "the matrix C gets no column from it");
    }

    const int output_id = compulsory(heading, ints, "OUTPUT");
    auto out = Output_Map.find(output_id);
    if (out == Output_Map.end() || !out->second)
        OLVEX_FAIL_LINES(heading, "Output object with ID " + std::to_string(output_id) + " does not exist! Exit!",
                         field_Line("OUTPUT", "PC-OUT", output_id));
    const bool delay = ints.count("DELAY") == 1 && ints.value("DELAY") == 1;

    ControlProblemBasis* problem = nullptr;
    if (control == "C_OPT")
        problem = new ControlProblemOpt(id, out->second, dynamic, optimizer, delay, limits);
    else
        problem = new ControlProblemStateSpace(id, out->second, dynamic, reduction, actuators, sensors);
    model_input::replace_Block("InputOlvex::set_controlled_analysis", ControlProblem_Map, id, "PC-CONTROLPROBLEM",
                               problem, first);

    tables->reset();
}
