// Grammar and action of the state-derivative blocks "OPT-STATE_DERIVATIVE".
//
//   OPT-STATE_DERIVATIVE 1 : STA_LIN
//     ANALYSIS = PC-ANALYSIS 1  ETA = 1e-6
//     GRAD = DIRECT  SA = SEMI_ANALYTIC  FDA = FOREWARD
//
// The head stands on one line; one or more items "KEY = value" follow in any
// order, each ended by white space. The analysis item's ID is kept under
// "PC-ANALYSIS".

#include "input/olvex/FieldGrammar.h"
#include "input/olvex/InputOlvex.h"
#include "input/olvex/ModelInputCommon.h"

#include "control/analysis/sta_geo_lin/AnalysisStaGeoLin.h"
#include "control/analysis/sta_geo_nonlin/AnalysisStaGeoNonLin.h"
#include "optimization/response_function/OptRespFuncBasis.h"
#include "optimization/response_function/state_derivative/OptDisplStateDerivStaLin.h"
#include "output/LogSinks.h"

#include <string>
#include <vector>

using namespace olvex_grammar;

// The block actions of this section (named in InputOlvex.h).
// OPT-STATE_DERIVATIVE: one block:
// checks the keys, builds the state derivative and stores it in
// OptStateDeriv_Map under the block ID, resets the tables.
struct InputOlvex::set_state_deriv {
    KeywordTables* tables;  // ints, doubles, strings, int_lists
    void operator()(const char* first, const char* last) const;
};

std::map<int, Opt::OptDisplStateDerivBasis*>& InputOlvex::OptStateDeriv_Map =
    *new std::map<int, Opt::OptDisplStateDerivBasis*>;

void InputOlvex::read_Opt_State_Derivatives() {
    KeywordTables tables;
    auto& [ints, doubles, strings, lists, real_lists] = tables;

    std::vector<VRule> items;
    items.push_back(real_Field("ETA", doubles));
    items.push_back(field("ANALYSIS", sp::str_p("PC-ANALYSIS") >> blanks() >> named(integer(), ints["PC-ANALYSIS"])));
    items.push_back(other_Kind_Field("ANALYSIS", "PC-ANALYSIS"));
    items.push_back(choice_Field("GRAD", {"ADJOINT", "DIRECT", "NOGRAD"}, strings));
    items.push_back(
        choice_Field("SA", {"NOSA", "ANALYTIC", "SEMI_ANALYTIC", "EXACT_SEMI_ANALYTIC", "GLOBAL_FD"}, strings));
    items.push_back(choice_Field("FDA", {"FOREWARD", "CENTRAL", "NOFDA"}, strings));
    const VRule item = any_Of(items);
    const VRule type_word = sp::str_p("STA_LIN") | sp::str_p("STA_NONLIN");

    set_state_deriv action{&tables};
    VRule top = (white_space() >> sp::str_p("OPT-STATE_DERIVATIVE") >> blanks() >> named(integer(), ints["ID"]) >>
                 blanks() >> sp::ch_p(':') >> blanks() >> named(type_word, strings["TYPE"]) >> white_space() >>
                 +item)[action];
    record_Blocks(this, remaining_ranges, top);
}

namespace {

// Maps a word of a code key to its code; an unknown word or a repeated key
// adds its message.
int code_Of(StringTable& strings, const char* key, const std::vector<std::pair<const char*, int>>& words,
            std::vector<std::string>& m) {
    const int count = strings.count(key);
    if (count > 1) {
        m.push_back(std::string("Parameter '") + key + "' defined multiple times!");
        return 0;
    }
    if (count == 0) return 0;
    const std::string& word = strings.value(key);
    for (const auto& w : words)
        if (word == w.first) return w.second;
    m.push_back(std::string("Parameter '") + key + "' equals " + word + " not valid!");
    return 0;
}

}  // namespace

void InputOlvex::set_state_deriv::operator()(const char* first, const char*) const {
    using Opt::OptRespFuncBasis;
    IntTable& ints = tables->ints;
    DoubleTable& doubles = tables->doubles;
    StringTable& strings = tables->strings;
    std::vector<std::string> m;
    std::string field_line;  // below the messages: the ANALYSIS that names no analysis
    int id = 0;
    std::string type;
    AnalysisBasis* analysis = nullptr;
    double eta = 1e-5;
    if (ints.count("ID") == 1)
        id = ints.value("ID");
    else
        m.push_back(ints.count("ID") > 1 ? "ID defined multiple times!" : "ID not valid!");
    if (strings.count("TYPE") == 1)
        type = strings.value("TYPE");
    else
        m.push_back("TYPE not valid!");
    const int analysis_count = ints.count("PC-ANALYSIS");
    if (analysis_count == 1) {
        auto found = Analysis_Map.find(ints.value("PC-ANALYSIS"));
        if (found != Analysis_Map.end()) analysis = found->second;
        if (!analysis) {
            m.push_back("Analysis ID not valid!");
            field_line = model_input::missing_Field_Line("ANALYSIS", "OPT-STATE_DERIVATIVE", id, first, "PC-ANALYSIS",
                                                         ints.value("PC-ANALYSIS"));
        }
    } else if (analysis_count > 1) {
        m.push_back("Parameter 'PC-ANALYSIS' specified multiple times!");
    }
    if (doubles.count("ETA") == 1)
        eta = doubles.value("ETA");
    else if (doubles.count("ETA") > 1)
        m.push_back("Parameter 'ETA' specified multiple times!");
    const int grad = code_Of(strings, "GRAD",
                             {{"NOGRAD", OptRespFuncBasis::NOGRAD},
                              {"ADJOINT", OptRespFuncBasis::ADJOINT},
                              {"DIRECT", OptRespFuncBasis::DIRECT}},
                             m);
    const int sa = code_Of(strings, "SA",
                           {{"NOSA", OptRespFuncBasis::NOSA},
                            {"ANALYTIC", OptRespFuncBasis::ANALYTIC},
                            {"SEMI_ANALYTIC", OptRespFuncBasis::SEMI_ANALYTIC},
                            {"EXACT_SEMI_ANALYTIC", OptRespFuncBasis::EXACT_SEMI_ANALYTIC},
                            {"GLOBAL_FD", OptRespFuncBasis::GLOBAL_FD}},
                           m);
    const int fda = code_Of(strings, "FDA",
                            {{"NOFDA", OptRespFuncBasis::NOFDA},
                             {"FOREWARD", OptRespFuncBasis::FOREWARD},
                             {"CENTRAL", OptRespFuncBasis::CENTRAL}},
                            m);
    if (!m.empty()) {
        std::vector<std::string> lines = model_input::fault_Lines(
            "Error in InputOlvex::set_state_deriv", olvex_log::format("Error while parsing OPT-STATE_DERIVATIVE %i", id), m);
        if (!field_line.empty()) lines.push_back(field_line);
        OLVEX_FAIL_LINES(lines);
    }
    Opt::OptDisplStateDerivBasis* created = nullptr;
    // The two lines of the kind test: the analysis is not one that a state
    // derivative of this type can be built over.
    const olvex_log::Lines wrong_kind = {
        olvex_log::format("Error in InputOlvex::set_state_deriv: Analysis of state derivative %i", id),
        "is not of correct type! Exit!"};
    if (type == "STA_LIN") {
        AnalysisStaGeoLin* linear = dynamic_cast<AnalysisStaGeoLin*>(analysis);
        if (!linear) OLVEX_FAIL_LINES(wrong_kind);
        created = new Opt::OptDisplStateDerivStaLin(id, eta, grad, sa, fda, linear);
    } else {
        // No state derivative exists for nonlinear static analyses: over such
        // an analysis the kind test refuses the block, over any other the type.
        if (dynamic_cast<AnalysisStaGeoNonLin*>(analysis)) OLVEX_FAIL_LINES(wrong_kind);
        OLVEX_FAIL_LINES(
            olvex_log::format("Error in InputOlvex::set_state_deriv: type %s not defined yet!", type.c_str()));
    }
    auto earlier = OptStateDeriv_Map.find(id);
    if (earlier != OptStateDeriv_Map.end()) {
        model_input::refuse_Repeated_With({"Error in InputOlvex::set_state_deriv:",
                                           olvex_log::format("State Derivative ID %i defined multiple times! Exit!", id)},
                                          "OPT-STATE_DERIVATIVE", id, earlier->second, first);
    }
    model_input::keep_Block(OptStateDeriv_Map, id, created, first);
    tables->reset();
}
