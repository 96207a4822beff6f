// Grammars and actions of the optimization control sections.
//
//   OPT-LINKFUNC
//     TYPE = CIRC ID = 1 SHAPE = CONST RADIUS = 3.0
//       BOUNDARY_RADIUS = 2.0
//   OPT-LINE_SEARCH 1 : FIXED MAX_STEP_LENGTH = 0.1
//   OPT-CONVERGENCE 1 MAX_STEP = 10 OBJECTIVE_TOL = 0.01 CONVERGENCE_STEPS = 1
//   OPT-CTR 1 : STEEP_DESC_NAND
//     OBJ = OPT-RESPONSE_FCT 1  LINE_SEARCH = OPT-LINE_SEARCH 1
//     CONVERGENCE_CONTROL = OPT-CONVERGENCE 1  DOMAIN = EL-DOMAIN 1
//     FILTFUNC = OPT-LINKFUNC 1  RESTART_DATA_FREQ = 1
//
// OPT-LINKFUNC stands alone on its line and carries any number of blocks, each
// opened by "TYPE = CIRC" with its first item on the same line. The other
// three sections have one block per head; OPT-CONVERGENCE has no colon and
// no type word. Items are "KEY = value" ended by white space, in any order.

#include "input/olvex/FieldGrammar.h"
#include "input/olvex/InputOlvex.h"
#include "input/olvex/ModelInputCommon.h"

#include "control/Domain.h"
#include "control/GlobalObjectManager.h"
#include "control/analysis/AnalysisBasis.h"
#include "control/control/ControlProblemBasis.h"
#include "control/mesh_regularization/MeshRegularBasis.h"
#include "fem_kernel/node/Node.h"
#include "input/MeshSet.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/design_variable/OptDesVarNodeSpacebound.h"
#include "optimization/line_search/OptLineSearchBasis.h"
#include "optimization/line_search/OptLineSearch3PointAdapt.h"
#include "optimization/linking_and_filter_function/LinkAndFiltFuncRotat.h"
#include "optimization/nand/OptProblemConvergence.h"
#include "optimization/nand/OptProblemNandALM.h"
#include "optimization/nand/OptProblemNandFeasDir.h"
#include "optimization/nand/OptProblemNandGradient.h"
#include "output/LogSinks.h"
#include "output/OutputBasis.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace olvex_grammar;

// The block actions of this section (named in InputOlvex.h).
// Optimization control. OPT-LINKFUNC: one
// filter function into OptLinkFunc_Map (a second one of the same ID ends
// the run). OPT-LINE_SEARCH and OPT-CONVERGENCE: one line search or
// convergence record into the registry. OPT-CTR: one optimization
// problem into OptProblem_Map (a second block of the same ID ends the run).
// Each action checks its keys, ends the run on a fault and resets the
// tables.
struct InputOlvex::set_circ_linkfunc {
    // The grammar library copies an action into the rule it is attached to and calls it through a
    // const operator(). A pointer lets such copies work on the one set of tables that the item
    // rules fill, and lets the const call still reset them.
    KeywordTables* tables;  // ints, doubles, strings
    void operator()(const char* first, const char* last) const;
};

// Works in two stages: key counts are gathered as messages and reported together, then the needs
// of the chosen type are checked one at a time. The finished search goes to the registry, where
// set_opt_control fetches it by ID for LINE_SEARCH.
struct InputOlvex::set_line_search {
    KeywordTables* tables;  // ints, doubles, strings, int_lists
    void operator()(const char* first, const char* last) const;
};

// Fills in defaults for the keys other than MAX_STEP and hands the record to the registry, where
// set_opt_control fetches it by ID for CONVERGENCE_CONTROL.
struct InputOlvex::set_opt_convergence {
    KeywordTables* tables;  // ints, doubles, strings
    void operator()(const char* first, const char* last) const;
};

// Turns the IDs of a block into pointers while the block is being read. Filter functions, line
// searches, convergence records, responses, domains, node sets, writers and regularizations must
// therefore be in their maps or in the registry before read_Opt_Control runs.
struct InputOlvex::set_opt_control {
    KeywordTables* tables;  // ints, doubles, strings, int_lists
    void operator()(const char* first, const char* last) const;
};

// The reference is bound to a map made with new, so no destructor runs for it among the static
// objects at program exit. set_circ_linkfunc fills it and set_opt_control looks up FILTFUNC in it.
std::map<int, Opt::LinkAndFiltFuncBasis*>& InputOlvex::OptLinkFunc_Map = *new std::map<int, Opt::LinkAndFiltFuncBasis*>;
// Held in the same way as OptLinkFunc_Map. A problem enters it at the end of set_opt_control, once
// its block has passed the checks there.
std::map<int, Opt::OptProblemBasis*>& InputOlvex::OptProblem_Map = *new std::map<int, Opt::OptProblemBasis*>;

// ------------------------------------------------------------- OPT-LINKFUNC

void InputOlvex::read_Opt_Link_Functions() {
    // These tables are locals of this call. The item rules write to them and the action reads them
    // through its pointer, so parsing has to be finished before the function returns.
    KeywordTables tables;
    IntTable& ints = tables.ints;
    DoubleTable& doubles = tables.doubles;
    StringTable& strings = tables.strings;
    std::vector<VRule> items;
    items.push_back(int_Field("ID", ints));
    items.push_back(choice_Field("SHAPE", {"CONST", "LIN", "QUAD", "CUB"}, strings));
    for (const char* k : {"RADIUS", "MINIMUM_RADIUS", "BOUNDARY_RADIUS"}) items.push_back(real_Field(k, doubles));
    // The flags are read as plain integers, not as a choice of 0 and 1. A value such as 2 thus
    // still parses and reaches the action, which can name the faulty parameter.
    for (const char* k : {"PERFORM_DIRECTION_WEIGHTING", "CONCIDER_BLOCK_INTERACTION"})
        items.push_back(int_Field(k, ints));
    const VRule item = any_Of(items);

    set_circ_linkfunc action{&tables};
    // The action hangs on the whole block, so it runs once, after the last item has been stored.
    // The repetition of items stops at the next TYPE, which is not among the items, and that word
    // then opens the following block.
    VRule block = (white_space() >> sp::str_p("TYPE") >> blanks() >> sp::ch_p('=') >> blanks() >>
                   named(sp::str_p("CIRC"), strings["TYPE"]) >> blanks() >> +item)[action];
    // After the head only blanks may follow up to the line end: a line such as "OPT-LINKFUNC 1"
    // does not match. One head then takes as many blocks as follow it, but at least one.
    VRule top = white_space() >> sp::str_p("OPT-LINKFUNC") >> blanks() >> sp::eol_p >> +block;
    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::set_circ_linkfunc::operator()(const char* first, const char*) const {
    IntTable& ints = tables->ints;
    DoubleTable& doubles = tables->doubles;
    StringTable& strings = tables->strings;
    const char* heading = "Error in InputOlvex::set_circ_linkfunc:";
    // Catches a missing key and a repeated one with the same test, the count in the text telling
    // them apart: "0 times" or "2 times". The run ends at the first such fault, whereas the line
    // search, convergence and control actions gather theirs.
    auto compulsory = [&](int count, const char* keyword) {
        if (count != 1)
            OLVEX_FAIL_LINES(heading, "Compulsory variable '" + std::string(keyword) + "' has been defined " +
                                          std::to_string(count) + " times!");
    };
    // These four checks come before the reads below, which rely on exactly one value being stored
    // for each key.
    compulsory(strings.count("TYPE"), "TYPE");
    compulsory(ints.count("ID"), "ID");
    compulsory(strings.count("SHAPE"), "SHAPE");
    compulsory(doubles.count("RADIUS"), "RADIUS");
    const int id = ints.value("ID");
    const double radius = doubles.value("RADIUS");
    // Both further radii start out equal to RADIUS and change only if given. RADIUS = 3.0 with
    // BOUNDARY_RADIUS = 2.0 gives a radius of 3.0, a minimum radius of 3.0 and a boundary radius
    // of 2.0.
    double boundary_radius = radius;
    double minimum_radius = radius;
    // The checks of BOUNDARY_RADIUS and of the two flags, and the repeated ID,
    // write their fixed lines alone, with no heading above them.
    if (doubles.count("BOUNDARY_RADIUS") >= 2) OLVEX_FAIL_LINES("Parameter 'BOUNDARY_RADIUS' defined multiple times.");
    if (doubles.count("BOUNDARY_RADIUS") == 1) boundary_radius = doubles.value("BOUNDARY_RADIUS");
    if (doubles.count("MINIMUM_RADIUS") >= 2)
        OLVEX_FAIL_LINES(heading, "Variable 'MINIMUM_RADIUS' has been defined several times!");
    if (doubles.count("MINIMUM_RADIUS") == 1) minimum_radius = doubles.value("MINIMUM_RADIUS");
    // Reads an optional 0/1 key: not given yields the fallback, given once it must be 0 or 1, and
    // given more often it ends the run. The fallbacks differ by key: direction weighting is off
    // and block interaction is on unless the input says otherwise.
    auto flag = [&](const char* keyword, bool fallback) {
        const int count = ints.count(keyword);
        if (count == 1) {
            const int value = ints.value(keyword);
            if (value != 0 && value != 1) OLVEX_FAIL_LINES("Parameter '" + std::string(keyword) + "' not valid.");
            return value == 1;
        }
        if (count >= 2) OLVEX_FAIL_LINES("Parameter '" + std::string(keyword) + "' defined multiple times.");
        return fallback;
    };
    const bool direction_weighting = flag("PERFORM_DIRECTION_WEIGHTING", false);
    const bool block_interaction = flag("CONCIDER_BLOCK_INTERACTION", true);
    auto* function = new Opt::LinkAndFiltFuncRotat(id, strings.value("SHAPE"), radius, minimum_radius,
                                                   boundary_radius, direction_weighting, block_interaction);
    auto earlier = OptLinkFunc_Map.find(id);
    if (earlier != OptLinkFunc_Map.end()) {
        // The new function is in no map yet, so nothing else would release it. The earlier one
        // stays in place, as its pointer is still needed for the message.
        delete function;
        OLVEX_FAIL_LINES("InputOlvex::set_circ_linkfunc, check input data for ",
                         olvex_log::format("OPT-LINKFUNC %i! Linking rule with the same ID already exists!", id),
                         "Exit!", model_input::repeated_Block_Message("OPT-LINKFUNC", id, earlier->second, first));
    }
    model_input::keep_Block(OptLinkFunc_Map, id, function, first);
    // Several blocks can follow one head and share these tables. Without the reset a second block
    // would add to the counts of the first, and the check of TYPE would stop the run with "2
    // times".
    tables->reset();
}

// ---------------------------------------------------------- OPT-LINE_SEARCH

void InputOlvex::read_Opt_Line_Searches() {
    KeywordTables tables;
    IntTable& ints = tables.ints;
    DoubleTable& doubles = tables.doubles;
    StringTable& strings = tables.strings;
    std::vector<VRule> items;
    items.push_back(int_Field("MAX_NUM_RESTART", ints));
    for (const char* k : {"MAX_STEP_LENGTH", "MIN_STEP_LENGTH", "ARMIJO_PARAMETER"})
        items.push_back(real_Field(k, doubles));
    items.push_back(int_Field("MIN_NMB_FEASIBLE_STEPS", ints));
    const VRule item = any_Of(items);
    // Longer words stand before the shorter ones they begin with. Where the first fitting word is
    // taken, 3-POINT placed ahead of 3-POINT_ADAPTIVE would match too early and leave "_ADAPTIVE"
    // unread. Keep that order when adding a word, and give the word a branch in set_line_search.
    const VRule type_word = one_Of_Words(
        {"FIXED", "3-POINT_ADAPTIVE", "3-POINT", "ARMIJO_3-POINT_ADAPTIVE", "ARMIJO", "FDS_3-POINT_ADAPTIVE"});

    set_line_search action{&tables};
    // ID and TYPE come from the head but land in the same tables as the items, so the action can
    // check them by count like any other key. At least one item must follow, or the block does not
    // match.
    VRule top = (white_space() >> sp::str_p("OPT-LINE_SEARCH") >> blanks() >> named(integer(), ints["ID"]) >>
                 blanks() >> sp::ch_p(':') >> blanks() >> named(type_word, strings["TYPE"]) >> white_space() >>
                 +item)[action];
    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::set_line_search::operator()(const char* first, const char*) const {
    IntTable& ints = tables->ints;
    DoubleTable& doubles = tables->doubles;
    StringTable& strings = tables->strings;
    // Count faults are collected here and reported in one go, so that a user sees them together
    // and need not start a run for each.
    std::vector<std::string> messages;
    const bool id_valid = ints.count("ID") == 1;
    if (!id_valid) messages.push_back("ID not valid!");
    if (strings.count("TYPE") != 1) messages.push_back("TYPE not valid!");
    if (doubles.count("MAX_STEP_LENGTH") == 0) messages.push_back("Compulsory Parameter 'MAX_STEP_LENGTH' not specified!");
    if (doubles.count("MAX_STEP_LENGTH") >= 2) messages.push_back("Parameter 'MAX_STEP_LENGTH' specified multiple times!");
    // For the optional keys only a repetition is a fault. Whether a missing one matters depends on
    // the type and is settled further down by require.
    auto once = [&](int count, const char* keyword) {
        if (count >= 2) messages.push_back("Parameter '" + std::string(keyword) + "' specified multiple times!");
    };
    once(ints.count("MAX_NUM_RESTART"), "MAX_NUM_RESTART");
    once(doubles.count("MIN_STEP_LENGTH"), "MIN_STEP_LENGTH");
    once(doubles.count("ARMIJO_PARAMETER"), "ARMIJO_PARAMETER");
    once(ints.count("MIN_NMB_FEASIBLE_STEPS"), "MIN_NMB_FEASIBLE_STEPS");
    // The 0 serves only the error text: an invalid ID has already put a message in the list, so
    // the run ends before a search could be built with it.
    const int id = id_valid ? ints.value("ID") : 0;
    if (!messages.empty())
        OLVEX_FAIL_LINES(model_input::fault_Lines(
            "Error in InputOlvex::set_line_search:", olvex_log::format("Error while parsing OPT-LINE_SEARCH %i", id),
            messages));
    // From here on TYPE and MAX_STEP_LENGTH are known to have been given exactly once, and the
    // optional keys at most once. A count of 1 therefore simply means "given".
    const std::string type = strings.value("TYPE");
    const double max_step = doubles.value("MAX_STEP_LENGTH");
    const bool min_given = doubles.count("MIN_STEP_LENGTH") == 1;
    const bool armijo_given = doubles.count("ARMIJO_PARAMETER") == 1;
    const double armijo = armijo_given ? doubles.value("ARMIJO_PARAMETER") : 0.0;
    const std::string head = "Error in InputOlvex::set_line_search: \nError while parsing OPT-LINE_SEARCH " +
                             std::to_string(id);
    // Second-stage check, used for keys that only some types need. It ends the run at once, so
    // where a type needs two keys the order of the calls decides which one is reported.
    auto require = [&](bool given, const char* reason) {
        if (given) return;
        OLVEX_FAIL_LINES((head + reason + "Exit! \n").c_str());
    };
    const char* kNeedsMin = "\nAdaptive 3 Point Line Search requires definition of 'MIN_STEP_LENGTH'! \n";
    const char* kNeedsArmijo = "\nArmijo's method requires definition of 'ARMIJO_PARAMETER'! \n";
    // Only the three-point searches receive the restart count, alone or as the inner part of a
    // combined search. It is 0 if not given.
    const int restarts = ints.count("MAX_NUM_RESTART") == 1 ? ints.value("MAX_NUM_RESTART") : 0;
    // The fallback to the maximum step is not what adaptive types run with: they require
    // MIN_STEP_LENGTH before they use min_step.
    double min_step = min_given ? doubles.value("MIN_STEP_LENGTH") : max_step;
    // Remains null if no branch below knows the type word. The words here and in the grammar of
    // read_Opt_Line_Searches must therefore be changed together, as the pointer is registered
    // below without a test.
    Opt::OptLineSearchBasis* search = nullptr;
    if (type == "FIXED") {
        search = new Opt::OptLineSearchFixed(id, max_step);
    } else if (type == "3-POINT" || type == "3-POINT_ADAPTIVE") {
        // The simple three-point search is the adaptive class with equal bounds. With
        // MAX_STEP_LENGTH = 0.1 and MIN_STEP_LENGTH = 0.01, the type 3-POINT warns and passes 0.1
        // for both, while 3-POINT_ADAPTIVE passes 0.1 and 0.01.
        if (type == "3-POINT") {
            if (min_given)
                rWarning("%s", (head + "\nSimple 3 Point Line Search does not consider 'MIN_STEP_LENGTH'! \n" +
                                "Further computations are not affected! \n")
                                   .c_str());
            min_step = max_step;
        } else {
            require(min_given, kNeedsMin);
        }
        search = new Opt::OptLineSearch3PointAdapt(id, max_step, min_step, restarts);
    } else if (type == "ARMIJO") {
        require(armijo_given, kNeedsArmijo);
        search = new Opt::OptLineSearchArmijo(id, max_step, armijo);
    } else if (type == "ARMIJO_3-POINT_ADAPTIVE") {
        // If both keys are missing, the message on ARMIJO_PARAMETER is the one that appears.
        require(armijo_given, kNeedsArmijo);
        require(min_given, kNeedsMin);
        // The combined search is put together from two complete searches, which carry the same ID
        // and maximum step as the outer one. Only the outer one is registered, so a lookup by this
        // ID is not offered the inner ones.
        auto* three_point = new Opt::OptLineSearch3PointAdapt(id, max_step, min_step, restarts);
        auto* armijo_search = new Opt::OptLineSearchArmijo(id, max_step, armijo);
        search = new Opt::OptLineSearchArmijo3PointAdapt(id, max_step, armijo_search, three_point);
    } else if (type == "FDS_3-POINT_ADAPTIVE") {
        require(min_given, kNeedsMin);
        // One feasible step is assumed if the key is not given. The other types accept
        // MIN_NMB_FEASIBLE_STEPS in the grammar but do not use its value.
        const int feasible_steps =
            ints.count("MIN_NMB_FEASIBLE_STEPS") == 1 ? ints.value("MIN_NMB_FEASIBLE_STEPS") : 1;
        auto* three_point = new Opt::OptLineSearch3PointAdapt(id, max_step, min_step, restarts);
        auto* fixed = new Opt::OptLineSearchFixed(id, max_step);
        search = new Opt::OptLineSearchFDS3PointAdapt(id, max_step, fixed, three_point, feasible_steps);
    }
    model_input::note_Block(search, first, "OPT-LINE_SEARCH");
    get_Registry()->add_LineSearchBasis(search, true);
    tables->reset();
}

// ---------------------------------------------------------- OPT-CONVERGENCE

void InputOlvex::read_Opt_Convergence() {
    KeywordTables tables;
    IntTable& ints = tables.ints;
    DoubleTable& doubles = tables.doubles;
    // No key here tells variants apart, so this section needs no string table: the ID from the
    // head and the four numeric items are the whole input.
    const VRule item = any_Of({int_Field("MAX_STEP", ints), real_Field("OBJECTIVE_TOL", doubles),
                               int_Field("CONVERGENCE_STEPS", ints), int_Field("CHECK_CONVERGENCE", ints)});
    set_opt_convergence action{&tables};
    VRule top = (white_space() >> sp::str_p("OPT-CONVERGENCE") >> blanks() >> named(integer(), ints["ID"]) >>
                 white_space() >> +item)[action];
    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::set_opt_convergence::operator()(const char* first, const char*) const {
    IntTable& ints = tables->ints;
    DoubleTable& doubles = tables->doubles;
    std::vector<std::string> messages;
    const bool id_valid = ints.count("ID") == 1;
    if (!id_valid) messages.push_back("ID not valid!");
    if (ints.count("MAX_STEP") == 0) messages.push_back("Compulsory Parameter 'MAX_STEP' not specified!");
    if (ints.count("MAX_STEP") >= 2) messages.push_back("Parameter 'MAX_STEP' specified multiple times!");
    model_input::check_Least_Count(messages, "OPT-CONVERGENCE " + std::to_string(ints.value("ID")), ints,
                                   "MAX_STEP", 1);
    // A tolerance that is not given stays 0.0. A repeated one also leaves 0.0, which has no effect
    // because the message pushed here ends the run before the record is made.
    double objective_tol = 0.0;
    if (doubles.count("OBJECTIVE_TOL") >= 2) messages.push_back("Parameter 'OBJECTIVE_TOL' specified multiple times!");
    if (doubles.count("OBJECTIVE_TOL") == 1) objective_tol = doubles.value("OBJECTIVE_TOL");
    int steps = 0;
    if (ints.count("CONVERGENCE_STEPS") >= 2)
        messages.push_back("Parameter 'CONVERGENCE_STEPS' specified multiple times!");
    if (ints.count("CONVERGENCE_STEPS") == 1) steps = ints.value("CONVERGENCE_STEPS");
    // Checking is on unless CHECK_CONVERGENCE = 0 turns it off. A value other than 0 or 1 is a
    // fault and is not read as "on".
    bool check = true;
    if (ints.count("CHECK_CONVERGENCE") == 1) {
        const int value = ints.value("CHECK_CONVERGENCE");
        if (value == 0 || value == 1)
            check = value == 1;
        else
            messages.push_back("Value for parameter 'CHECK_CONVERGENCE' not valid!");
    } else if (ints.count("CHECK_CONVERGENCE") >= 2) {
        messages.push_back("Parameter 'CHECK_CONVERGENCE' defined multiple times!");
    }
    const int id = id_valid ? ints.value("ID") : 0;
    if (!messages.empty())
        OLVEX_FAIL_LINES(model_input::fault_Lines("Error in InputOlvex::set_opt_convergence:",
                                                  olvex_log::format("Error while parsing OPT-CONVERGENCE %i", id),
                                                  messages));
    // The test stops when the objective improves by less than OBJECTIVE_TOL
    // times the first improvement: a negative factor never stops it, as 0.
    if (objective_tol < 0.0) {
        // Kept in a named string so that the pointer passed to the warning below stays valid. The
        // negative tolerance itself is not changed and goes into the record as given.
        const std::string at = model_input::place_Note(first);
        rWarning("Warning in InputOlvex::set_opt_convergence:");
        rWarning("OPT-CONVERGENCE %i: OBJECTIVE_TOL = %g is negative and acts as 0: the objective improvement never "
                 "stops the optimization%s.",
                 id, objective_tol, at.c_str());
    }
    // "OPT-CONVERGENCE 1 MAX_STEP = 10 OBJECTIVE_TOL = 0.01 CONVERGENCE_STEPS = 1" arrives here as
    // 1, 10, 0.0, 0.0, 0.01, 1, true. No keyword of this section feeds the two fixed zeros.
    auto* record =
        new Opt::OptProblemConvergence(id, ints.value("MAX_STEP"), 0.0, 0.0, objective_tol, steps, check);
    model_input::note_Block(record, first, "OPT-CONVERGENCE");
    get_Registry()->add_OptConvergence(record, true);
    tables->reset();
}

// ------------------------------------------------------------------ OPT-CTR

void InputOlvex::read_Opt_Control() {
    KeywordTables tables;
    // The names are aliases of the members of KeywordTables, bound by their order of declaration
    // and not by name. Reordering or adding members there means changing this line too.
    auto& [ints, doubles, strings, lists, real_lists] = tables;
    std::vector<VRule> items;
    // The lists of referenced blocks: field keyword, block keyword.
    const std::pair<const char*, const char*> block_lists[] = {{"OBJ", "OPT-RESPONSE_FCT"},
                                                               {"CON", "OPT-RESPONSE_FCT"},
                                                               {"FILTFUNC", "OPT-LINKFUNC"},
                                                               {"OUTPUT", "PC-OUT"},
                                                               {"REGULARIZATION", "EL-REGULARIZATION"},
                                                               {"NODE_DESVARS2PRINT", "NODE"},
                                                               {"DOMAIN", "EL-DOMAIN"},
                                                               {"DESIGN_SPACE_BOUNDS", "ND-SET"}};
    // An ID list is stored under its field keyword, not under the block keyword. OBJ and CON both
    // refer to OPT-RESPONSE_FCT and still stay apart: "OBJ = OPT-RESPONSE_FCT 1" stores 1 under
    // OBJ.
    for (const auto& [keyword, block] : block_lists) items.push_back(reference_List_Field(keyword, block, lists));
    // A reference to a single block is stored as a plain integer, so the action reads LINE_SEARCH
    // and CONVERGENCE_CONTROL from the integer table and not from the lists.
    items.push_back(reference_Field("LINE_SEARCH", "OPT-LINE_SEARCH", ints));
    items.push_back(reference_Field("CONVERGENCE_CONTROL", "OPT-CONVERGENCE", ints));
    for (const char* k : {"ACT_ITER", "RESTART_DATA_FREQ", "PERFORM_RESTART"}) items.push_back(int_Field(k, ints));
    for (const char* k : {"THETA", "PENALTY", "PENALTY_MAX", "GAMMA"}) items.push_back(real_Field(k, doubles));
    items.push_back(choice_Field("FILTERING_CONCEPT", {"TOP", "GLOB"}, strings));
    items.push_back(choice_Field("FILTERING_CONCEPT_BOUND_FILTERING", {"TOP", "GLOB"}, strings));
    const VRule item = any_Of(items);
    // The alternatives are tried from left to right and the first match is taken. None of the four
    // words begins with another, so their order is free; a new word that extends one of them would
    // have to stand before it.
    VRule type_word = sp::str_p("STEEP_DESC_NAND") | sp::str_p("CG_NAND") | sp::str_p("FEAS_DIR_NAND") |
                      sp::str_p("ALM_NAND");

    set_opt_control action{&tables};
    // The action takes the whole block, so that it knows the block's line.
    VRule block = (sp::str_p("OPT-CTR") >> blanks() >> named(integer(), ints["ID"]) >> blanks() >> sp::ch_p(':') >>
                   blanks() >> named(type_word, strings["TYPE"]) >> white_space() >> blanks() >> +item)[action];
    // Leading white space is matched outside the block. Inside it, the start handed to the action
    // could lie on a line above the head, and the places given in messages would be off.
    VRule top = white_space() >> block;
    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::set_opt_control::operator()(const char* first, const char*) const {
    IntTable& ints = tables->ints;
    DoubleTable& doubles = tables->doubles;
    StringTable& strings = tables->strings;
    IntVectorTable& lists = tables->int_lists;
    GlobalObjectManager* registry = get_Registry();
    // Faults of the whole block are gathered here, and the run ends only after the last field has
    // been looked at. Until then the code goes on with null pointers or incomplete lists, so
    // nothing before that point may use the resolved objects.
    std::vector<std::string> messages;
    // The head cannot match without an ID, so it is read here without a check of its count.
    const int id = ints.value("ID");
    auto twice = [&](const char* keyword) {
        messages.push_back("Parameter '" + std::string(keyword) + "' defined multiple times!");
    };
    // The lines naming the fields whose IDs name no block, below the
    // messages.
    std::vector<std::string> field_lines;
    // Adds only the explanatory line. The run is stopped by entries in messages alone, so a call
    // of this must go together with a message, as it does at the places below.
    auto missing = [&](const char* keyword, const char* kind, int ref) {
        field_lines.push_back(model_input::missing_Field_Line(keyword, "OPT-CTR", id, first, kind, ref));
    };

    // The number selects the compulsory keys and the class further down and is also passed to the
    // problem. 3 is what remains after three comparisons, so a new type word would be taken for
    // ALM_NAND until this chain is extended.
    int algorithm = 0;
    std::string type_text;
    if (strings.count("TYPE") == 1) {
        type_text = strings.value("TYPE");
        algorithm = type_text == "STEEP_DESC_NAND" ? 0 : type_text == "CG_NAND" ? 1 : type_text == "FEAS_DIR_NAND" ? 2 : 3;
    } else {
        twice("TYPE");
    }

    // A compulsory field not given: missing, unless it stands after where
    // the block ended early (a list written in a form the reader does not
    // take), where the line on that stop says why it was not read.
    bool stopped = false;
    // Setting the flag adds no message by itself. The one line on the early stop is added after
    // the last field, however many fields were lost behind it.
    auto absent = [&](const char* keyword) {
        if (model_input::unread_After_Stop(first, keyword))
            stopped = true;
        else
            messages.push_back("Compulsory parameter '" + std::string(keyword) + "' not defined!");
    };

    // One response ID can stand for several functions, and they are appended in stored order. If
    // ID 1 holds two functions and ID 2 holds one, listing both gives three entries. An ID with an
    // empty entry counts as not existing.
    auto responses = [&](const char* keyword, bool compulsory, std::vector<Opt::OptRespFuncBasis*>& out) {
        const int count = lists.count(keyword);
        if (count == 1) {
            for (int rid : lists.value(keyword)) {
                auto found = OptRespFunc_Map.find(rid);
                if (found == OptRespFunc_Map.end() || found->second.empty()) {
                    messages.push_back("OPT-RESPONSE_FCT with ID " + std::to_string(rid) + " does not exist!");
                    missing(keyword, "OPT-RESPONSE_FCT", rid);
                } else
                    out.insert(out.end(), found->second.begin(), found->second.end());
            }
        } else if (count == 0 && compulsory) {
            absent(keyword);
        } else if (count >= 2) {
            twice(keyword);
        }
    };
    std::vector<Opt::OptRespFuncBasis*> objectives;
    responses("OBJ", true, objectives);

    Opt::OptLineSearchBasis* line_search = nullptr;
    const int ls_count = ints.count("LINE_SEARCH");
    // The search must already be in the registry, which means that the OPT-LINE_SEARCH sections
    // are read before this one.
    if (ls_count == 1)
        line_search = model_input::referenced("Field 'LINE_SEARCH'", "OPT-CTR", id, first, nullptr, [&] {
            return registry->get_LineSearchBasis_Of_Id(ints.value("LINE_SEARCH"), true);
        });
    else if (ls_count == 0)
        absent("LINE_SEARCH");
    else
        twice("LINE_SEARCH");

    Domain* domain = nullptr;
    const int domain_count = lists.count("DOMAIN");
    if (domain_count == 1) {
        const std::vector<int>& ids = lists.value("DOMAIN");
        // The field is read with the list grammar although one domain is the limit. Several IDs
        // therefore parse and get a message of their own instead of cutting the block short.
        if (ids.size() > 1) {
            messages.push_back("More than one domain is not allowed!");
        } else if (!ids.empty()) {
            auto found = Domain_Map.find(ids[0]);
            if (found != Domain_Map.end() && found->second)
                domain = found->second;
            else {
                messages.push_back("EL-DOMAIN " + std::to_string(ids[0]) + " does not exist!");
                missing("DOMAIN", "EL-DOMAIN", ids[0]);
            }
        }
    } else if (domain_count == 0) {
        absent("DOMAIN");
    } else {
        twice("DOMAIN");
    }

    Opt::OptProblemConvergence* convergence = nullptr;
    const int conv_count = ints.count("CONVERGENCE_CONTROL");
    if (conv_count == 1)
        convergence = model_input::referenced("Field 'CONVERGENCE_CONTROL'", "OPT-CTR", id, first, nullptr, [&] {
            return registry->get_OptConvergence_Of_Id(ints.value("CONVERGENCE_CONTROL"), true);
        });
    else if (conv_count == 0)
        absent("CONVERGENCE_CONTROL");
    else
        twice("CONVERGENCE_CONTROL");

    std::vector<Opt::LinkAndFiltFuncBasis*> filters;
    // Filter functions are optional: without the field the problem receives an empty list. Their
    // order follows the input.
    if (lists.count("FILTFUNC") == 1) {
        for (int fid : lists.value("FILTFUNC")) {
            auto found = OptLinkFunc_Map.find(fid);
            if (found == OptLinkFunc_Map.end()) {
                messages.push_back("Filter function of ID " + std::to_string(fid) + " does not exist!");
                missing("FILTFUNC", "OPT-LINKFUNC", fid);
            } else
                filters.push_back(found->second);
        }
    } else if (lists.count("FILTFUNC") >= 2) {
        twice("FILTFUNC");
    }

    std::vector<Opt::OptRespFuncBasis*> constraints;
    responses("CON", false, constraints);

    // The blocks an ID list names, each checked in its map.
    auto blocks_Of = [&](const char* key, const auto& map, const char* block, const char* kind, auto& out) {
        // Shared by fields whose maps hold one pointer per ID. A null entry is treated like a
        // missing one. Here block is the wording for the message and kind is the input keyword for
        // the line that names the field.
        if (lists.count(key) == 1) {
            for (int bid : lists.value(key)) {
                auto found = map.find(bid);
                if (found == map.end() || !found->second) {
                    messages.push_back(std::string(block) + " block with ID" + std::to_string(bid) +
                                       " specified at parameter '" + key + "' not valid!");
                    missing(key, kind, bid);
                } else
                    out.push_back(found->second);
            }
        } else if (lists.count(key) >= 2) {
            messages.push_back(std::string("Parameter '") + key + "' defined multiple times! ");
        }
    };
    std::vector<OutputBasis*> outputs;
    blocks_Of("OUTPUT", Output_Map, "Output", "PC-OUT", outputs);
    // A writer named twice would be handed every mesh and result twice and
    // write each block twice into its files.
    if (lists.count("OUTPUT") == 1) {
        // Insertion fails for an ID already seen, which marks the repetition. Only the first is
        // reported: for the IDs 1, 2, 1, 2 the loop stops at the third entry and names block 1.
        std::set<int> seen;
        for (int bid : lists.value("OUTPUT"))
            if (!seen.insert(bid).second) {
                messages.push_back("Parameter 'OUTPUT' lists PC-OUT block " + std::to_string(bid) +
                                   " more than once!");
                break;
            }
    }
    std::vector<MeshRegularBasis*> regularizations;
    blocks_Of("REGULARIZATION", MeshRegularization_Map, "EL-REGULARIZATION", "EL-REGULARIZATION", regularizations);

    std::vector<Opt::OptDesVarBasis*> markers;
    if (lists.count("DESIGN_SPACE_BOUNDS") == 1) {
        for (int sid : lists.value("DESIGN_SPACE_BOUNDS")) {
            auto found = NodeSet_Map.find(sid);
            if (found == NodeSet_Map.end() || !found->second) {
                messages.push_back("DESIGN_SPACE_BOUNDS: \nNode-set of ID " + std::to_string(sid) + " does not exist! \n");
                missing("DESIGN_SPACE_BOUNDS", "ND-SET", sid);
                continue;
            }
            // A new marker is made for every node of the set. The sets are walked independently,
            // so a node that belongs to two listed sets gets two markers.
            for (Node* node : found->second->get_Members<Node>()) markers.push_back(new Opt::OptDesVarNodeSpacebound(node));
        }
    } else if (lists.count("DESIGN_SPACE_BOUNDS") >= 2) {
        twice("DESIGN_SPACE_BOUNDS");
    }

    std::vector<int> nodes_to_print;
    if (lists.count("NODE_DESVARS2PRINT") == 1)
        nodes_to_print = lists.value("NODE_DESVARS2PRINT");
    else if (lists.count("NODE_DESVARS2PRINT") >= 2)
        twice("NODE_DESVARS2PRINT");

    // Not given means 0. Values from -1 upwards pass and smaller ones are a fault.
    int restart_frequency = 0;
    if (ints.count("RESTART_DATA_FREQ") == 1) {
        restart_frequency = ints.value("RESTART_DATA_FREQ");
        if (restart_frequency < -1) messages.push_back("Value for parameter 'RESTART_DATA_FREQ' not valid!");
    } else if (ints.count("RESTART_DATA_FREQ") >= 2) {
        twice("RESTART_DATA_FREQ");
    }
    int perform_restart = 0;
    if (ints.count("PERFORM_RESTART") == 1) {
        perform_restart = ints.value("PERFORM_RESTART");
        if (perform_restart != 0 && perform_restart != 1)
            messages.push_back("Value for parameter 'PERFORM_RESTART' not valid!");
    } else if (ints.count("PERFORM_RESTART") >= 2) {
        twice("PERFORM_RESTART");
    }
    // An iteration number is accepted from 1 upwards. It is no constructor argument: it is set on
    // the finished problem, and only if it was given.
    const bool act_iter_given = ints.count("ACT_ITER") == 1;
    if (act_iter_given && ints.value("ACT_ITER") < 1) messages.push_back("Value for parameter 'ACT_ITER' not valid!");
    if (ints.count("ACT_ITER") >= 2) twice("ACT_ITER");
    // Only repetition is checked here, since whether THETA or PENALTY is needed depends on the
    // algorithm and is tested after the messages have been reported.
    for (const char* k : {"THETA", "PENALTY", "PENALTY_MAX", "GAMMA"})
        if (doubles.count(k) >= 2) twice(k);

    // The grammar admits only TOP and GLOB for these fields, so whatever is not GLOB is TOP.
    auto concept_Of = [](const std::string& word) { return word == "GLOB" ? "global" : "topological"; };
    std::string filtering = "topological";
    if (strings.count("FILTERING_CONCEPT") == 1)
        filtering = concept_Of(strings.value("FILTERING_CONCEPT"));
    else if (strings.count("FILTERING_CONCEPT") >= 2)
        twice("FILTERING_CONCEPT");
    // Bound filtering follows the main concept unless it has its own key, so this line must stay
    // below the evaluation of FILTERING_CONCEPT. GLOB alone makes both "global"; GLOB with TOP for
    // the bounds gives "global" and "topological".
    std::string bound_filtering = filtering;
    if (strings.count("FILTERING_CONCEPT_BOUND_FILTERING") == 1)
        bound_filtering = concept_Of(strings.value("FILTERING_CONCEPT_BOUND_FILTERING"));
    else if (strings.count("FILTERING_CONCEPT_BOUND_FILTERING") >= 2)
        twice("FILTERING_CONCEPT_BOUND_FILTERING");

    // Has to come before the test for an empty list, so that a block whose only fault is the early
    // stop is reported as well.
    if (stopped) model_input::add_Block_Stop(messages);
    if (!messages.empty()) {
        std::vector<std::string> lines = model_input::fault_Lines(
            "Error in InputOlvex::set_Output_Control:", model_input::block_Line("OPT-CTR", id), messages);
        lines.insert(lines.end(), field_lines.begin(), field_lines.end());
        OLVEX_FAIL_LINES(lines);
    }

    // Repetitions have already ended the run, so a count other than 1 means that THETA is missing.
    // The other algorithms accept the key but make no use of it.
    if (algorithm == 2 && doubles.count("THETA") != 1) {
        OLVEX_FAIL_LINES("Error in InputOlvex::set_opt_control:",
                         olvex_log::format("Compulsory Parameter 'THETA' not defined in OPT-CTR block %i! Exit!", id));
    }
    if (algorithm == 3 && doubles.count("PENALTY") != 1) {
        OLVEX_FAIL_LINES(
            "Error in InputOlvex::set_opt_control:",
            olvex_log::format("Compulsory Parameter 'PENALTY' not defined in OPT-CTR block %i! Exit!", id));
    }
    // The four constructors share their leading arguments up to convergence and end with the two
    // filtering concepts. FEAS_DIR_NAND puts THETA between them; ALM_NAND puts PENALTY, GAMMA and
    // PENALTY_MAX there. With PENALTY = 5 alone, ALM_NAND gets 5, 1.1 and -1.0.
    Opt::OptProblemBasis* problem = nullptr;
    if (algorithm == 0)
        problem = new Opt::OptProblemNandSteepDesc(algorithm, id, line_search, filters, objectives, constraints,
                                                   markers, outputs, regularizations, nodes_to_print, domain,
                                                   restart_frequency, perform_restart, convergence, filtering,
                                                   bound_filtering);
    else if (algorithm == 1)
        problem = new Opt::OptProblemNandCG(algorithm, id, line_search, filters, objectives, constraints, markers,
                                            outputs, regularizations, nodes_to_print, domain, restart_frequency,
                                            perform_restart, convergence, filtering, bound_filtering);
    else if (algorithm == 2)
        problem = new Opt::OptProblemNandFeasDir(algorithm, id, line_search, filters, objectives, constraints,
                                                 markers, outputs, regularizations, nodes_to_print, domain,
                                                 restart_frequency, perform_restart, convergence,
                                                 doubles.value("THETA"), filtering, bound_filtering);
    else
        problem = new Opt::OptProblemNandALM(
            algorithm, id, line_search, filters, objectives, constraints, markers, outputs, regularizations,
            nodes_to_print, domain, restart_frequency, perform_restart, convergence, doubles.value("PENALTY"),
            doubles.count("GAMMA") == 1 ? doubles.value("GAMMA") : 1.1,
            doubles.count("PENALTY_MAX") == 1 ? doubles.value("PENALTY_MAX") : -1.0, filtering, bound_filtering);
    if (act_iter_given) problem->set_Act_Iter(ints.value("ACT_ITER"));
    // Each listed node selects one node design variable of the problem; an
    // entry that selects none is dropped, and the run goes on and says so.
    std::vector<int> unmatched = nodes_to_print;
    // Each variable found strikes out one entry, not every entry with its node ID. For the nodes
    // 5, 5, 7 and a single printed variable at node 5, the entries 5 and 7 remain. The problem
    // must exist by now, as it makes the selection.
    for (Opt::OptDesVarBasis* printed : problem->get_Design_Variables_To_Print()) {
        auto found = std::find(unmatched.begin(), unmatched.end(), printed->get_Node_ID());
        if (found != unmatched.end()) unmatched.erase(found);
    }
    // The added words depend on the original list, not on what is left. In the case of 5, 5, 7
    // node 5 occurs twice there and gets "left for this entry", as its other entry did find a
    // variable; node 7 gets the plain text.
    for (int node_id : unmatched)
        model_input::warn_Reference_To_Nothing(
            "InputOlvex::set_opt_control", "Field 'NODE_DESVARS2PRINT'", "OPT-CTR", id, first,
            "node " + std::to_string(node_id) + ", which holds no node design variable of the problem" +
                (std::count(nodes_to_print.begin(), nodes_to_print.end(), node_id) > 1 ? " left for this entry"
                                                                                         : ""),
            "no filter function is written for it");
    model_input::replace_Block("InputOlvex::set_opt_control", OptProblem_Map, id, "OPT-CTR", problem, first);
    tables->reset();
}

// Works in two passes over the jobs: the first collects the writers they drive, the second follows
// the responses of each optimization to their analyses and warns about writers outside that set.
// The passes cannot be merged, because a job later in the list may drive a writer met earlier. It
// only warns and changes nothing.
void InputOlvex::warn_Writers_Left_Out_Of_Optimization(const std::vector<ProblemBasis*>& masterjobs) {
    // The writers that some masterjob drives itself: they get a mesh and
    // results from that job whatever the optimizations do.
    std::set<const OutputBasis*> driven;
    // The casts are tested one by one, without else, so a job that fits several types adds its
    // writers for each. A null writer may enter the set; the second pass tests for null before it
    // looks there.
    for (ProblemBasis* job : masterjobs) {
        if (auto* analysis = dynamic_cast<AnalysisBasis*>(job)) driven.insert(analysis->get_Writer());
        if (auto* optimization = dynamic_cast<Opt::OptProblemBasis*>(job))
            driven.insert(optimization->get_Outputs().begin(), optimization->get_Outputs().end());
        if (auto* control = dynamic_cast<ControlProblemBasis*>(job)) driven.insert(control->get_Output());
        if (auto* regularization = dynamic_cast<MeshRegularBasis*>(job)) driven.insert(regularization->get_Output());
    }
    const std::set<const ProblemBasis*> jobs(masterjobs.begin(), masterjobs.end());
    std::set<const AnalysisBasis*> warned;
    for (ProblemBasis* job : masterjobs) {
        auto* optimization = dynamic_cast<Opt::OptProblemBasis*>(job);
        if (!optimization) continue;
        // A copy, because the constraints are appended to it. The range insert below takes its
        // begin and end from two separate calls, so get_Constraints has to return the same
        // container both times; get_Outputs is used in that way above.
        std::vector<Opt::OptRespFuncBasis*> responses = optimization->get_Objectives();
        responses.insert(responses.end(), optimization->get_Constraints().begin(),
                         optimization->get_Constraints().end());
        const std::vector<OutputBasis*>& outputs = optimization->get_Outputs();
        for (const Opt::OptRespFuncBasis* response : responses) {
            // Responses with no entry in this map have no analysis to look at and are passed over.
            auto found = OptRespAnalysis_Map.find(response);
            if (found == OptRespAnalysis_Map.end()) continue;
            const AnalysisBasis* analysis = found->second;
            const OutputBasis* writer = analysis->get_Writer();
            // No warning is due if the analysis is itself a masterjob, has been reported already,
            // has no writer or one that wants no data, or if its writer is served by a masterjob
            // or named in this optimization's OUTPUT.
            if (jobs.count(analysis) || warned.count(analysis) || !writer || !writer->wants_Any_Data() ||
                driven.count(writer) || std::count(outputs.begin(), outputs.end(), writer))
                continue;
            // Several responses, even of different optimizations, can share an analysis.
            // Remembering it limits the output to one warning, which names the first optimization
            // found to use it.
            warned.insert(analysis);
            const std::string opt_ctr = "OPT-CTR " + std::to_string(optimization->get_ID());
            const std::string pc_out = "PC-OUT " + std::to_string(writer->get_ID());
            rWarning("Warning in InputOlvex::warn_Writers_Left_Out_Of_Optimization:");
            // The text is passed as an argument to "%s" and not as the format itself, so a percent
            // sign in a block's name is printed and not interpreted.
            rWarning("%s", (model_input::named_Block("PC-ANALYSIS", analysis->get_ID(), analysis) +
                            " runs only under " +
                            model_input::named_Block("OPT-CTR", optimization->get_ID(), optimization) +
                            ": its writer " + model_input::named_Block("PC-OUT", writer->get_ID(), writer) +
                            " gets neither the mesh nor the results of the optimization steps, which go only to "
                            "the writers named by OUTPUT in " +
                            opt_ctr + ". Add OUTPUT = " + pc_out + " there.")
                               .c_str());
        }
    }
}
