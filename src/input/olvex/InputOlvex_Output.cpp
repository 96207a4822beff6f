// Grammar and action of the output blocks "PC-OUT".
//
//   PC-OUT 1 : GID
//     GEOM = 1  DISP = 1
//     STRESS = 1
//     PREC = 6  FPN = 1
//
// The header (block keyword, ID, ":" and the type "GID", "NASTRAN" or
// "RHINO") stands on one line; at least one switch field "KEYWORD = integer"
// follows, on the same line or on later ones, in any order. The block ends
// before the first text that starts no switch field. Consecutive blocks with
// only white space between them are recorded as one parsed range.
//
// Each block builds one result writer, kept in Output_Map under the block ID.

#include "input/olvex/GrammarCommon.h"
#include "input/olvex/InputOlvex_Output.h"
#include "input/olvex/ModelInputCommon.h"

#include "output/LogSinks.h"
#include "output/gid/OutputGid.h"
#include "output/nastran/OutputNastran.h"
#include "output/rhino/OutputRhino.h"

using namespace olvex_grammar;

namespace {

// The switch keywords, in the order in which the grammar tries them.
const char* const kSwitchKeywords[] = {"GEOM",           "DOMAIN_DECOMP",      "DISP",
                                       "PREC",           "FPN",                "STRESS",
                                       "TEMPERATURE",    "PURE_GRAD",          "SMOOTH_GRAD",
                                       "DESIGN_UPDATE",  "DESIGN_VARIABLE",    "FILTER_FUNCTION",
                                       "VARIABLE_BOUND", "OPT_DESIGN",         "SPREAD_FILES",
                                       "SUPPORT_FORCE",  "NODAL_DIRECTOR_REF", "NODAL_DIRECTOR_ACT",
                                       "APPEND"};
const int kSwitchCount = sizeof(kSwitchKeywords) / sizeof(kSwitchKeywords[0]);

// Switches of a GiD or RHINO block whose data no problem of this program
// hands over: the writer sets up their files all the same, and the run says
// so once per switch rather than leaving them empty without a word. (The
// NASTRAN writer warns for them itself when it is built.)
void warn_Switches_Nothing_Writes(int id, const char* block_first, const std::string& stem, int nodal_director_act,
                                  int domain_decomp, int filter_function) {
    struct Unwritten {
        const char* keyword;
        int value;
        std::string what;
    };
    const Unwritten unwritten[] = {
        {"NODAL_DIRECTOR_ACT", nodal_director_act,
         "the nodal directors of the actual configuration: no analysis hands them over, and the result file gets "
         "no block of them"},
        {"DOMAIN_DECOMP", domain_decomp,
         "a domain decomposition: no problem asks for one, and " + stem + "_mpp_domain_decomp.post.msh stays empty"},
        {"FILTER_FUNCTION", filter_function,
         "the filter functions: no optimization step hands them over, and the file they go to gets no block of "
         "them"}};
    const model_input::BlockPlace place{"PC-OUT", id, block_first};
    for (const Unwritten& u : unwritten) {
        if (u.value != 1) continue;
        rWarning("Warning in InputOlvex::set_Output:");
        const std::string line =
            model_input::field_Line(place, u.keyword, "is 1, but nothing in this program writes " + u.what + ".");
        rWarning("%s", line.c_str());
    }
}

}  // namespace

void InputOlvex::read_Output_Blocks(std::string output_name, std::string path_prefix) {
    KeywordTables tables;
    auto& [int_table, double_table, string_table, int_lists, real_lists] = tables;

    IntTable::Entry& id = int_table["ID"];
    StringTable::Entry& type = string_table["TYPE"];

    Rule f[kSwitchCount];
    for (int i = 0; i < kSwitchCount; ++i) {
        IntTable::Entry& entry = int_table[kSwitchKeywords[i]];
        f[i] = blanks() >> sp::str_p(kSwitchKeywords[i]) >> blanks() >> sp::ch_p('=') >> blanks() >>
               named(integer(), entry) >> white_space();
    }
    static_assert(kSwitchCount == 19, "one alternative per switch keyword");
    Rule switch_field = f[0] | f[1] | f[2] | f[3] | f[4] | f[5] | f[6] | f[7] | f[8] | f[9] | f[10] | f[11] |
                        f[12] | f[13] | f[14] | f[15] | f[16] | f[17] | f[18];

    Rule type_keyword = sp::str_p("GID") | sp::str_p("NASTRAN") | sp::str_p("RHINO");
    set_Output output_action{&output_name, &path_prefix, &tables};
    Rule output_block = (blanks() >> sp::str_p("PC-OUT") >> blanks() >> named(integer(), id) >> blanks() >>
                         sp::ch_p(':') >> blanks() >> named(type_keyword, type) >> white_space() >>
                         +switch_field)[output_action];
    Rule top = white_space() >> +output_block >> white_space();

    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::set_Output::operator()(const char* first, const char*) const {
    IntTable& ints = tables->ints;
    StringTable& strings = tables->strings;

    const int id = ints.count("ID") == 1 ? ints.value("ID") : 0;
    const std::string type = strings.count("TYPE") == 1 ? strings.value("TYPE") : std::string();

    // Each switch: its value when given once, its default when not given; a
    // switch given more than once is collected and reported.
    struct Switch {
        const char* keyword;
        bool long_message;  // "has been defined multiple times!" instead of "defined multiple times!"
        int default_value;
        int value;
    };
    Switch switches[] = {{"GEOM", true, 0, 0},           {"DOMAIN_DECOMP", false, 0, 0},
                         {"DISP", true, 0, 0},           {"STRESS", true, 0, 0},
                         {"TEMPERATURE", true, 0, 0},    {"PREC", false, 8, 0},
                         {"PURE_GRAD", false, 0, 0},     {"SMOOTH_GRAD", false, 0, 0},
                         {"DESIGN_UPDATE", false, 0, 0}, {"DESIGN_VARIABLE", false, 0, 0},
                         {"FILTER_FUNCTION", false, 0, 0}, {"VARIABLE_BOUND", false, 0, 0},
                         {"OPT_DESIGN", false, 0, 0},    {"SPREAD_FILES", false, 0, 0},
                         {"APPEND", false, 0, 0},        {"FPN", false, 0, 0},
                         {"SUPPORT_FORCE", true, 0, 0},  {"NODAL_DIRECTOR_REF", true, 0, 0},
                         {"NODAL_DIRECTOR_ACT", true, 0, 0}};
    std::vector<std::string> messages;
    for (Switch& s : switches) {
        const int count = ints.count(s.keyword);
        s.value = count == 1 ? ints.value(s.keyword) : s.default_value;
        if (count > 1)
            messages.push_back(std::string("Optional variable '") + s.keyword + "' " +
                               (s.long_message ? "has been defined multiple times!" : "defined multiple times!"));
    }
    if (!messages.empty()) OLVEX_FAIL_LINES(model_input::fault_Lines("Error in InputOlvex::set_Output:", messages));
    auto value = [&switches](const char* keyword) {
        for (const Switch& s : switches)
            if (std::string(s.keyword) == keyword) return s.value;
        return 0;
    };
    const int geom = value("GEOM"), domain_decomp = value("DOMAIN_DECOMP"), disp = value("DISP"),
              stress = value("STRESS"), temperature = value("TEMPERATURE"), prec = value("PREC"),
              pure_grad = value("PURE_GRAD"), smooth_grad = value("SMOOTH_GRAD"),
              design_update = value("DESIGN_UPDATE"), design_variable = value("DESIGN_VARIABLE"),
              filter_function = value("FILTER_FUNCTION"), variable_bound = value("VARIABLE_BOUND"),
              opt_design = value("OPT_DESIGN"), spread_files = value("SPREAD_FILES"), append = value("APPEND"),
              fpn = value("FPN"), support_force = value("SUPPORT_FORCE"),
              nodal_director_ref = value("NODAL_DIRECTOR_REF"), nodal_director_act = value("NODAL_DIRECTOR_ACT");
    const double value_offset = OutputBasis::value_Offset_For(prec, fpn);

    if (type != "GID" && type != "NASTRAN" && type != "RHINO") {
        olvex_log::Lines lines{"Error in InputOlvex::set_Output:", "InputOlvex::set_Output, I should not be here!",
                               "Exit!"};
        // A type given twice: the head of a block without switches before
        // this one raised the counts.
        const std::string cause =
            strings.count("TYPE") > 1 ? model_input::switchless_Output_Before(first, ints.value("ID")) : "";
        if (!cause.empty()) lines.push_back(cause);
        OLVEX_FAIL_LINES(lines);
    }
    // Refused before the writer is built, so that the files of the writer
    // already kept under this ID are not emptied by a second one.
    auto earlier = Output_Map.find(id);
    if (earlier != Output_Map.end()) {
        model_input::refuse_Repeated_With(
            {olvex_log::format("InputOlvex::set_Output, Output object with id %i already exists!", id), "Exit!"},
            "PC-OUT", id, earlier->second, first);
    }

    // Writers of one family name their files alike from the stem: GiD and
    // RHINO writers share the mesh and result files, Nastran writers their
    // bulk-data files. A later writer of a family would empty and rewrite
    // the files of the first, so that the first analysis's results were
    // lost; it writes files of its own instead, named from the stem
    // "<stem>_PC-OUT-<ID>". The first writer of each family keeps the stem.
    const bool nastran = type == "NASTRAN";
    std::string stem = *output_name;
    for (const auto& kept : Output_Map) {
        if ((dynamic_cast<OutputNastran*>(kept.second) != nullptr) != nastran) continue;
        stem = OutputBasis::own_Stem(*output_name, id);
        rInfo("PC-OUT %i%s writes its own files, named from \"%s\": %s already writes those named from \"%s\".",
              id, model_input::place_Note(first).c_str(), stem.c_str(),
              model_input::named_Block("PC-OUT", kept.first, kept.second).c_str(), output_name->c_str());
        break;
    }

    OutputBasis* writer = nullptr;
    if (type == "GID") {
        writer = new OutputGid(id, stem, *path_prefix, geom, disp, stress, prec, pure_grad, smooth_grad,
                               design_update, design_variable, filter_function, variable_bound, opt_design,
                               domain_decomp, spread_files, append, fpn, value_offset, support_force,
                               nodal_director_ref, nodal_director_act, temperature);
    } else if (type == "NASTRAN") {
        writer = new OutputNastran(id, stem, *path_prefix, geom, disp, stress, prec, pure_grad, smooth_grad,
                                   design_update, design_variable, filter_function, variable_bound, opt_design,
                                   domain_decomp, spread_files, append, fpn, value_offset, support_force,
                                   nodal_director_ref, nodal_director_act, temperature);
    } else {
        writer = new OutputRhino(id, stem, *path_prefix, geom, disp, stress, prec, pure_grad, smooth_grad,
                                 design_update, design_variable, filter_function, variable_bound, opt_design,
                                 domain_decomp, spread_files, append, fpn, value_offset, support_force,
                                 nodal_director_ref, nodal_director_act, temperature);
    }
    model_input::keep_Block(Output_Map, id, writer, first);
    if (type != "NASTRAN")
        warn_Switches_Nothing_Writes(id, first, *output_name, nodal_director_act, domain_decomp, filter_function);
    // Held also where no analysis or problem names the block.
    model_input::keep_Until_Exit(writer);

    tables->reset();
}
