// Grammar and action of the nonlinear static analysis block:
//
//   PC-ANALYSIS 3 : STA_GEO_NONLIN
//     SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1
//     DOMAIN = EL-DOMAIN 1  CURVE = LD-CURVE 1
//     PATHCONTROL = ARCLENGTH  NUM_STEP = 20
//     MAX_ITER_EQUILIBRIUM = 20  EQUILIBRIUM_ACCURACY = 1e-8
//     TRACED_NODE = 3  TRACED_NODAL_DOF = DISP_Y
//     STEP_LENGTH_CONTROL = CRISFIELD_RAMM
//     STEP_LENGTH_CONTROL_REALS = 0.05, 0.5  STEP_LENGTH_CONTROL_INTS = 4
//
// Fields as in the other analysis blocks ("KEYWORD = value", any order,
// repeats counted for the action). Keyword values are one of a fixed set;
// the two parameter lists and IMPERFECTION_MODES stay on their line ("1, 2"
// with no blank before a later comma). "SOLVER" is stored as "SOLVER_ID".

#include "input/olvex/InputOlvex_Analysis_StaGeoNonlin.h"

#include "input/olvex/InputOlvex.h"
#include "input/olvex/ModelInputCommon.h"

#include "control/GlobalObjectManager.h"
#include "control/analysis/sta_geo_nonlin/AnalysisStaGeoNonLin.h"
#include "math/solver/SolverEigenBasis.h"
#include "math/solver/SolverLinBasis.h"
#include "output/LogSinks.h"

#include <string>
#include <vector>

// The block actions of this section (named in InputOlvex.h).
// Nonlinear statics: the same with
// the kind's real-list table; faults are collected, then reported.
struct InputOlvex::set_analysis_sta_geo_nonlin {
    // Not owned. The field rules fill these same tables while the block is parsed, and the action
    // reads them after the match and resets them at its end.
    KeywordTables* tables;  // ints, doubles, strings, int_lists, real_lists
    void operator()(const char* first, const char* last) const;
};

namespace olvex_grammar {

// Registers the shared keywords first, then builds one alternative for each field. The
// alternatives write straight into the table entries: a match stores the value and raises the
// keyword's count, and the action later judges the block by those counts.
std::vector<VRule> path_Following_Fields(KeywordTables& t, const std::vector<const char*>& path_controls) {
    // EIGEN_SOLVER is registered here although its field is not in the list below;
    // sta_Geo_Nonlin_Field adds that alternative itself.
    for (const char* k : {"ID", "SOLVER_ID", "OUTPUT", "COMPCASE", "DOMAIN", "NUM_STEP", "MAX_ITER_EQUILIBRIUM",
                          "CURVE", "TRACED_NODE", "CONTROLED_NODE", "MAX_NUM_RESTARTS", "EIGEN_SOLVER"})
        t.ints[k];
    t.doubles["EQUILIBRIUM_ACCURACY"];
    for (const char* k : {"PATHCONTROL", "TRACED_NODAL_DOF", "CONTROLED_NODAL_DOF", "STEP_LENGTH_CONTROL"})
        t.strings[k];
    // line_Int_List and line_Real_List bind references to the count and value of these entries, so
    // an entry has to stay at its address for as long as the rules are in use.
    t.int_lists["STEP_LENGTH_CONTROL_INTS"];
    t.real_lists["STEP_LENGTH_CONTROL_REALS"];

    return {
        field("SOLVER", (sp::str_p("PC-SOLVER") >> blanks() >> named(integer(), t.ints["SOLVER_ID"])) |
                            other_Kind("SOLVER", {"PC-SOLVER"})),
        checked_Value_Fields("PATHCONTROL", path_controls, t.strings),
        reference_Field("OUTPUT", "PC-OUT", t.ints),
        reference_Field("COMPCASE", "LD-COM", t.ints),
        reference_Field("DOMAIN", "EL-DOMAIN", t.ints),
        int_Field("NUM_STEP", t.ints),
        int_Field("MAX_ITER_EQUILIBRIUM", t.ints),
        real_Field("EQUILIBRIUM_ACCURACY", t.doubles),
        reference_Field("CURVE", "LD-CURVE", t.ints),
        int_Field("TRACED_NODE", t.ints),
        keyword_Value_Fields("TRACED_NODAL_DOF", kDofWords, t.strings),
        int_Field("CONTROLED_NODE", t.ints),
        keyword_Value_Fields("CONTROLED_NODAL_DOF", kDofWords, t.strings),
        int_Field("MAX_NUM_RESTARTS", t.ints),
        keyword_Value_Fields("STEP_LENGTH_CONTROL", kStepLengthControls, t.strings),
        field("STEP_LENGTH_CONTROL_INTS", line_Int_List(t.int_lists["STEP_LENGTH_CONTROL_INTS"])),
        field("STEP_LENGTH_CONTROL_REALS", line_Real_List(t.real_lists["STEP_LENGTH_CONTROL_REALS"])),
    };
}

// Extends the shared path-following fields by those of this analysis kind and joins them into one
// rule. A new keyword needs three things: an entry in the tables, an alternative here and a count
// check in the action.
VRule sta_Geo_Nonlin_Field(StaGeoNonlinTables& t) {
    for (const char* k : {"SIMULTANEOUS_EIGENVALUE_ANALYSIS", "CONTACT"}) t.ints[k];
    t.doubles["IMPERFECTION_SIZE"];
    t.int_lists["IMPERFECTION_MODES"];

    std::vector<VRule> fields = path_Following_Fields(t, kStaGeoNonlinPathControls);
    // Appended at the end, so these alternatives are tried after the shared ones.
    fields.insert(fields.end(), {
        int_Field("SIMULTANEOUS_EIGENVALUE_ANALYSIS", t.ints),
        reference_Field("EIGEN_SOLVER", "PC-SOLVER", t.ints),
        field("IMPERFECTION_MODES", line_Int_List(t.int_lists["IMPERFECTION_MODES"])),
        real_Field("IMPERFECTION_SIZE", t.doubles),
        reference_Field("CONTACT", "CONTACT", t.ints),
    });
    return any_Of(fields);
}

VRule sta_Geo_Nonlin_Block(StaGeoNonlinTables& t) {
    VRule fields = sta_Geo_Nonlin_Field(t);
    // The kind word belongs to the header, so a PC-ANALYSIS block of another kind fails here
    // before any of its fields is tried.
    VRule header = typed_Header(VRule(blanks()), "PC-ANALYSIS", t.ints) >> sp::str_p("STA_GEO_NONLIN") >> white_space();
    // At least one field must follow the header, otherwise the block does not match and the action
    // does not run. The repetition ends at the first text that no field alternative accepts;
    // whether the fields read so far are complete is left to the action.
    return (header >> +fields)[InputOlvex::set_analysis_sta_geo_nonlin{&t}];
}

}  // namespace olvex_grammar

using olvex_grammar::check_Value_Word;
using olvex_grammar::kStaGeoNonlinPathControls;
using olvex_grammar::other_Value_Key;

// Inverts AnalysisStaGeoNonLin::dof_Name_Of_Code by comparing the word with the name of each
// permitted code. The spelling thus comes from the analysis class, and the words in kDofWords have
// to agree with it.
int analysis_Dof_Code(const std::string& word) {
    // Codes 3 to 5 are not tried, so a word naming one of them yields -1 like an unknown word.
    for (int code : {0, 1, 2, 6, 7, 8})
        if (word == AnalysisStaGeoNonLin::dof_Name_Of_Code(code)) return code;
    return -1;
}

// Leaves dof at the caller's default unless the keyword was given exactly once. Repeats are
// reported by the count checks of the action, not here.
void read_Dof_Keyword(std::vector<std::string>& messages, StringTable& strings, const char* key, int& dof) {
    if (strings.count(key) != 1) return;
    dof = analysis_Dof_Code(strings.value(key));
    // dof stays -1 in this case, so the caller must stop on a non-empty message list before it
    // uses the value.
    if (dof < 0) messages.push_back(std::string("Type of parameter '") + key + "' not defined!");
}

// On false, algorithm and step_reals keep the caller's defaults. On true both are overwritten,
// even if faults were added, so the caller must look at messages before using them.
bool read_Step_Length_Control(std::vector<std::string>& messages, KeywordTables& tables, std::string& algorithm,
                              std::vector<double>& step_reals) {
    if (tables.strings.count("STEP_LENGTH_CONTROL") != 1) return false;
    algorithm = tables.strings.value("STEP_LENGTH_CONTROL");
    // The count is that of the keyword, not of its values: "STEP_LENGTH_CONTROL_REALS = 0.05, 0.5"
    // raises it to 1 and stores two reals. How many values an algorithm needs is not checked here.
    auto needs = [&messages](int count, const char* key) {
        if (count == 0) messages.push_back(std::string("Param. ") + key + " not defined!");
        if (count > 1) messages.push_back(std::string("Param. ") + key + " defined multiple times!");
    };
    // FIXED needs the reals only, CRISFIELD_RAMM needs the reals and the ints.
    if (algorithm == "FIXED" || algorithm == "CRISFIELD_RAMM") {
        needs(tables.real_lists.count("STEP_LENGTH_CONTROL_REALS"), "STEP_LENGTH_CONTROL_REALS");
        if (algorithm == "CRISFIELD_RAMM")
            needs(tables.int_lists.count("STEP_LENGTH_CONTROL_INTS"), "STEP_LENGTH_CONTROL_INTS");
    } else {
        // The grammar stores only words from kStepLengthControls, so this branch catches a word
        // that was added to that list but not handled here.
        messages.push_back("Param. STEP_LENGTH_CONTROL not valid!");
    }
    step_reals = tables.real_lists.value("STEP_LENGTH_CONTROL_REALS");
    return true;
}

// Works in three stages: check the counts and values while collecting faults, report them all at
// once, then build and register the analysis. A new check belongs before the report, and code that
// relies on complete input belongs after it.
void InputOlvex::set_analysis_sta_geo_nonlin::operator()(const char* first, const char*) const {
    const char* heading = "Error in InputOlvex::set_analysis_sta_geo_nonlin:";
    IntTable& ints = tables->ints;
    DoubleTable& doubles = tables->doubles;
    StringTable& strings = tables->strings;
    IntVectorTable& int_lists = tables->int_lists;
    DoubleVectorTable& real_lists = tables->real_lists;
    GlobalObjectManager* registry = get_Registry();
    model_input::BlockFaults faults;
    // Alias of the list inside faults, so messages pushed directly, or by the helpers that take
    // the list, end up in the same report.
    std::vector<std::string>& messages = faults.messages;

    const int id = ints.value("ID");
    faults.place = {"PC-ANALYSIS", id, first};

    // Counts, in this order: compulsory keywords must be given once, optional
    // ones at most once.
    faults.compulsory(ints.count("SOLVER_ID"), "SOLVER_ID", "Compulsory");
    check_Value_Word(messages, strings, "PATHCONTROL", kStaGeoNonlinPathControls);
    // For "PATHCONTROL = LOAD" the word is kept under the other key and PATHCONTROL itself counts
    // 0. Without this condition the block would be told both that LOAD is not valid and that the
    // keyword is missing.
    if (strings.count(other_Value_Key("PATHCONTROL")) == 0)
        faults.compulsory(strings.count("PATHCONTROL"), "PATHCONTROL", "Compulsory");
    faults.compulsory(ints.count("OUTPUT"), "OUTPUT", "Compulsory");
    faults.compulsory(ints.count("COMPCASE"), "COMPCASE", "Compulsory");
    faults.compulsory(ints.count("DOMAIN"), "DOMAIN", "Compulsory");
    faults.compulsory(ints.count("NUM_STEP"), "NUM_STEP", "Compulsory");
    model_input::check_Least_Count(messages, "PC-ANALYSIS " + std::to_string(id), ints, "NUM_STEP", 1);
    faults.compulsory(ints.count("MAX_ITER_EQUILIBRIUM"), "MAX_ITER_EQUILIBRIUM", "Variable");
    faults.compulsory(doubles.count("EQUILIBRIUM_ACCURACY"), "EQUILIBRIUM_ACCURACY", "Variable");
    faults.compulsory(ints.count("CURVE"), "CURVE", "Compulsory");
    model_input::check_Solution_Controls(messages, ints, "MAX_ITER_EQUILIBRIUM", doubles, "EQUILIBRIUM_ACCURACY");
    faults.at_Most_Once(ints.count("TRACED_NODE"), "Variable 'TRACED_NODE' defined multiple times!");
    faults.at_Most_Once(ints.count("CONTROLED_NODE"), "Variable 'CONTROLED_NODE' defined multiple times!");
    faults.at_Most_Once(strings.count("TRACED_NODAL_DOF"), "Variable 'TRACED_NODAL_DOF' defined multiple times!");
    faults.at_Most_Once(strings.count("CONTROLED_NODAL_DOF"), "Variable 'CONTROLED_NODAL_DOF' defined multiple times!");
    faults.at_Most_Once(strings.count("STEP_LENGTH_CONTROL"), "Param. STEP_LENGTH_CONTROL specified multiple times!");
    faults.at_Most_Once(ints.count("SIMULTANEOUS_EIGENVALUE_ANALYSIS"),
                        "Compulsory variable 'SIMULTANEOUS_EIGENVALUE_ANALYSIS' defined multiple times!");
    faults.at_Most_Once(ints.count("EIGEN_SOLVER"), "Compulsory variable 'EIGEN_SOLVER' defined multiple times");
    faults.at_Most_Once(int_lists.count("IMPERFECTION_MODES"),
                        "Compulsory variable 'IMPERFECTION_MODES' defined multiple times");
    faults.at_Most_Once(doubles.count("IMPERFECTION_SIZE"),
                        "Compulsory variable 'IMPERFECTION_SIZE' defined multiple times");
    faults.at_Most_Once(ints.count("MAX_NUM_RESTARTS"),
                        "Compulsory variable 'MAX_NUM_RESTARTS' defined multiple times");
    faults.at_Most_Once(ints.count("CONTACT"), "Optional variable 'CONTACT' defined multiple times!");

    // Values of the keywords given once.
    OutputBasis* output = faults.look_Up(Output_Map, ints, "OUTPUT", "Output block");
    CompCase* comp_case = faults.look_Up(CompCase_Map, ints, "COMPCASE", "Comp case");
    Domain* domain = faults.look_Up(Domain_Map, ints, "DOMAIN", "Domain");
    LoadCurveBasis* curve = faults.look_Up(LoadCurve_Map, ints, "CURVE", "Load curve");

    // The node is looked up only for a count of exactly 1. A repeated keyword leaves the pointer
    // null, and its fault is already noted above.
    Node* traced_node =
        ints.count("TRACED_NODE") == 1 ? model_input::referenced("Field 'TRACED_NODE'", "PC-ANALYSIS", id, first, nullptr,
                                                  [&] { return registry->get_Node_Of_Id(ints.value("TRACED_NODE"), true); })
                             : nullptr;
    Node* controlled_node =
        ints.count("CONTROLED_NODE") == 1 ? model_input::referenced("Field 'CONTROLED_NODE'", "PC-ANALYSIS", id, first, nullptr,
                                                  [&] { return registry->get_Node_Of_Id(ints.value("CONTROLED_NODE"), true); })
                             : nullptr;

    int traced_dof = 0, controlled_dof = 0;  // DISP_X unless given
    read_Dof_Keyword(messages, strings, "TRACED_NODAL_DOF", traced_dof);
    read_Dof_Keyword(messages, strings, "CONTROLED_NODAL_DOF", controlled_dof);

    // An empty string means that PATHCONTROL was missing, repeated or not valid. Each of these has
    // already added a message, so the empty string does not reach the constructor.
    const std::string path_control = strings.count("PATHCONTROL") == 1 ? strings.value("PATHCONTROL") : "";
    if (path_control == "DISPLACEMENT") {
        // Tests the pointer, not the count, so a repeated CONTROLED_NODE brings this message as
        // well as the one about multiple definitions.
        if (!controlled_node) messages.push_back("Param. 'CONTROLED_NODE' neccessary for DISPLACEMENT method!");
        if (strings.count("CONTROLED_NODAL_DOF") == 0)
            messages.push_back("Param. 'CONTROLED_NODAL_DOF' needed for DISPLACEMENT method!");
    }

    // Defaults for a block without STEP_LENGTH_CONTROL: FIXED with the single real 1.0 and no
    // ints. The two list keywords take effect only together with STEP_LENGTH_CONTROL.
    std::string algorithm = "FIXED";
    std::vector<int> step_ints;
    std::vector<double> step_reals = {1.0};
    // In the example at the top this gives CRISFIELD_RAMM, the reals {0.05, 0.5} and the ints {4}.
    if (read_Step_Length_Control(messages, *tables, algorithm, step_reals))
        step_ints = int_lists.value("STEP_LENGTH_CONTROL_INTS");

    bool simultaneous = false;
    if (ints.count("SIMULTANEOUS_EIGENVALUE_ANALYSIS") == 1) {
        const int flag = ints.value("SIMULTANEOUS_EIGENVALUE_ANALYSIS");
        // Only 0 and 1 are accepted; a 2, for instance, adds a message instead of counting as
        // true.
        if (flag != 0 && flag != 1)
            messages.push_back("Parameter for 'SIMULTANEOUS_EIGENVALUE_ANALYSIS' not valid!");
        simultaneous = flag == 1;
    }

    SolverEigenBasis* eigen_solver = ints.count("EIGEN_SOLVER") == 1
                                         ? model_input::referenced("Field 'EIGEN_SOLVER'", "PC-ANALYSIS", id, first, model_input::kEigenSolverTypes,
                                    [&] { return registry->get_SolverEigen_Of_Id(ints.value("EIGEN_SOLVER"), true); })
                                         : nullptr;

    const bool modes_given = int_lists.count("IMPERFECTION_MODES") > 0;
    const bool size_given = doubles.count("IMPERFECTION_SIZE") > 0;
    // Modes without a size, or a size without modes, give the first message. Only when both are
    // present is the eigenvalue solver required, and with neither the block passes.
    if (modes_given != size_given)
        messages.push_back("Parameters 'IMPERFECTION_MODES' and 'IMPERFECTION_SIZE' must be defined together!");
    else if (modes_given && !eigen_solver)
        messages.push_back("'EIGEN_SOLVER' must be defined to calculate imperfection modes!");

    // Does not continue past this point with any collected fault. The code below relies on that:
    // it reads the compulsory values without looking at their counts again.
    if (!messages.empty()) OLVEX_FAIL_LINES(faults.lines(heading));

    // The contact and the linear solver are resolved only after the report, so a wrong ID in
    // either shows up once the block has no collected faults left.
    Contact* contact = ints.count("CONTACT") == 1 ? model_input::referenced_Field(faults.place, "CONTACT", [&] {
        return registry->get_Contact_Of_Id(ints.value("CONTACT"), true);
    })
                                                  : nullptr;
    SolverLinBasis* solver = model_input::referenced("Field 'SOLVER'", "PC-ANALYSIS", id, first, model_input::kLinearSolverTypes,
                                    [&] { return registry->get_SolverLin_Of_Id(ints.value("SOLVER_ID"), true); });

    // Stands before the construction, so a refused combination of output and domain creates no
    // analysis.
    refuse_What_Nurbs_Shells_Lack(heading, output, domain, id, "STA_GEO_NONLIN", first, false);
    // Optional values left out are passed as neutral ones: 0 restarts, an empty mode list, an
    // imperfection size of 0.0 and null pointers for the nodes, the eigenvalue solver and the
    // contact.
    AnalysisStaGeoNonLin* analysis = new AnalysisStaGeoNonLin(
        id, output, domain, comp_case, solver, path_control, ints.value("NUM_STEP"),
        ints.value("MAX_ITER_EQUILIBRIUM"), doubles.value("EQUILIBRIUM_ACCURACY"), curve, traced_node, traced_dof,
        controlled_node, controlled_dof, algorithm, step_ints, step_reals, simultaneous, eigen_solver,
        ints.count("MAX_NUM_RESTARTS") == 1 ? ints.value("MAX_NUM_RESTARTS") : 0,
        modes_given ? int_lists.value("IMPERFECTION_MODES") : std::vector<int>{},
        size_given ? doubles.value("IMPERFECTION_SIZE") : 0.0, contact);
    warn_Loads_Outside_Domain({comp_case}, domain, id);
    // Under a coupled problem's FSI control the loads come from the partner.
    if (path_control != "FSI")
        model_input::warn_Zero_Load_Case("InputOlvex::set_analysis_sta_geo_nonlin", comp_case, id, "STA_GEO_NONLIN",
                                         true, domain);

    // Has to come before keep_Block: once the new analysis is in Analysis_Map, its own ID would
    // look like a repeat.
    model_input::refuse_Repeated_Analysis("Error in InputOlvex::set_analysis_sta_geo_non_lin:", Analysis_Map, id, first);
    model_input::keep_Block(Analysis_Map, id, analysis, first);

    // The rules keep filling the same tables for the next block. Without the resets, a second
    // block's NUM_STEP would count 2 and be refused as a repeat, and its list values would be
    // appended to the old ones: {1, 2} followed by 3 would read {1, 2, 3}.
    reset_Tables(ints, doubles, strings);
    reset_Int_Vector_Table(int_lists);
    reset_Double_Vector_Table(real_lists);
}
