// Grammar and action of the response-function blocks "OPT-RESPONSE_FCT".
//
//   OPT-RESPONSE_FCT 1 : STRAIN_ENERGY_LIN
//     DESVAR = OPT-VAR 1, 2  ANALYSIS = PC-ANALYSIS 1
//     GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-6
//     CONSTRAINT_TYPE = INEQUALITY_LT  REL_LIMIT = 0.8
//
// The head (keyword, ID, ":" and the type word) stands on one line; one or
// more items "KEY = value" follow in any order, each ended by white space.
// Every type accepts every item; items a type does not use are ignored. The
// block ends before the first text that is no item. Each block's action runs
// when the block has matched, and the block is recorded as parsed.

#include "input/olvex/FieldGrammar.h"
#include "input/olvex/InputOlvex.h"
#include "input/olvex/ModelInputCommon.h"

#include "control/Domain.h"
#include "control/analysis/dynamic/AnalysisDynamicBasis.h"
#include "control/analysis/eigenvalue/AnalysisEigenvalue.h"
#include "control/analysis/linear_buckling/AnalysisLinearBuckling.h"
#include "control/analysis/sta_geo_lin/AnalysisStaGeoLin.h"
#include "control/analysis/sta_geo_nonlin/AnalysisStaGeoNonLin.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "input/MeshSet.h"
#include "optimization/design_variable/OptDesVarCtrPtBasis.h"
#include "optimization/response_function/OptRespFuncDispLin.h"
#include "optimization/response_function/OptRespFuncDispNln.h"
#include "optimization/response_function/OptRespFuncEigenFreqKS.h"
#include "optimization/response_function/OptRespFuncEigenvalue.h"
#include "optimization/response_function/OptRespFuncLinBucklKS.h"
#include "optimization/response_function/OptRespFuncMass.h"
#include "optimization/response_function/OptRespFuncStrainEnergyDynLin.h"
#include "optimization/response_function/OptRespFuncStrainEnergyLin.h"
#include "optimization/response_function/OptRespFuncStrainEnergyNonLin.h"
#include "optimization/response_function/OptRespFuncStressStatic.h"
#include "optimization/response_function/OptRespFuncVariableBound.h"
#include "optimization/variable_bound/OptVarBoundBasis.h"
#include "output/LogSinks.h"

#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace olvex_grammar;

// The block actions of this section (named in InputOlvex.h).
// OPT-RESPONSE_FCT: one response block:
// checks the keys, builds the response function of the block's type and
// stores it in OptRespFunc_Map under the block ID, resets the tables.
struct InputOlvex::set_respfunc {
    // Not owned: it points at the tables local to read_Opt_Response_Functions. The parser copies
    // its actions, and through the pointer every copy works on the same tables the item rules
    // fill. It also lets the const call operator reset them.
    KeywordTables* tables;  // ints, doubles, strings, int_lists
    void operator()(const char* first, const char* last) const;
};

// Maps a block ID to a list, since one block can give several responses: STRESS builds one per
// element. The map is created with new and bound to a reference, so no destructor runs on it at
// program end and it can still be read while other static objects are being destroyed.
std::map<int, std::vector<Opt::OptRespFuncBasis*>>& InputOlvex::OptRespFunc_Map =
    *new std::map<int, std::vector<Opt::OptRespFuncBasis*>>;
// Holds an entry only for responses whose block named an existing analysis. A MASS or
// VARIABLE_BOUND block without ANALYSIS leaves none, so a lookup must allow for a missing key.
std::map<const Opt::OptRespFuncBasis*, AnalysisBasis*>& InputOlvex::OptRespAnalysis_Map =
    *new std::map<const Opt::OptRespFuncBasis*, AnalysisBasis*>;

// Builds the grammar of one block from a rule per key and hands it to record_Blocks, with
// set_respfunc as the action. The action looks up design variables, analyses, domains, element
// sets, state derivatives and bounds in their maps, so the blocks defining those must have been
// read before this is called. The rules write into the local tables, so neither rules nor action
// may be used after it returns.
void InputOlvex::read_Opt_Response_Functions() {
    KeywordTables tables;
    // The names bind by position, so their order has to follow the members of KeywordTables.
    auto& [ints, doubles, strings, lists, real_lists] = tables;

    std::vector<VRule> items;
    // A key written twice still matches here: the tables count each occurrence, and check_Keys
    // turns a count above one into a message.
    for (const char* k : {"WEIGHT", "ETA", "REL_LIMIT", "ABS_LIMIT", "REL_TOLERANCE", "RHO", "DISTANCE_FACTOR",
                          "EPS_FD", "LAMBDA_ABS_MAX"})
        items.push_back(real_Field(k, doubles));
    // Any integer is taken for these. That AVERAGE_GP and LOAD_CONSTANT must be 0 or 1 is checked
    // later by the flag helper in check_Keys.
    for (const char* k : {"NODE", "NUM_EIGENVALUE", "AVERAGE_GP", "LOAD_CONSTANT"}) items.push_back(int_Field(k, ints));
    // A reference leaves only its number in the integer table: "ANALYSIS = PC-ANALYSIS 1" is
    // stored as 1 under "ANALYSIS". Whether such a block exists is decided in check_Keys.
    items.push_back(reference_Field("ANALYSIS", "PC-ANALYSIS", ints));
    items.push_back(reference_Field("STATE_DERIVATIVE", "OPT-STATE_DERIVATIVE", ints));
    items.push_back(reference_Field("BOUND", "OPT-BOUND", ints));
    // Lists go to their own table: "DESVAR = OPT-VAR 1, 2" counts as one occurrence holding the
    // two IDs 1 and 2, not as two occurrences.
    items.push_back(reference_List_Field("DESVAR", "OPT-VAR", lists));
    items.push_back(reference_List_Field("DOMAIN", "EL-DOMAIN", lists));
    items.push_back(reference_List_Field("ELEMENTS", "EL-SET", lists));
    // The words of GRAD, SA and FDA appear again in check_Keys, which turns them into codes. A
    // word added only here would match and then be refused there as not valid.
    items.push_back(choice_Field("GRAD", {"ADJOINT", "DIRECT", "NOGRAD"}, strings));
    items.push_back(
        choice_Field("SA", {"NOSA", "ANALYTIC", "SEMI_ANALYTIC", "EXACT_SEMI_ANALYTIC", "GLOBAL_FD"}, strings));
    items.push_back(choice_Field("FDA", {"FOREWARD", "CENTRAL", "NOFDA"}, strings));
    // Any word: a value the type does not take is refused by the action,
    // naming it and the values taken, rather than ending the block there.
    items.push_back(field("STRESS_TYPE", named(non_empty_word(), strings["STRESS_TYPE"])));
    // INEQUALITY_GT is accepted by the grammar so that check_Keys can answer it with a message of
    // its own instead of the block ending at this item.
    items.push_back(choice_Field("CONSTRAINT_TYPE", {"EQUALITY", "INEQUALITY_LT", "INEQUALITY_GT"}, strings));
    items.push_back(choice_Field("GOAL", {"MIN", "MAX"}, strings));
    items.push_back(choice_Field("DOF", {"DISP_X", "DISP_Y", "DISP_Z"}, strings));
    // A single alternative over all keys, repeated below, is what allows the items to come in any
    // order.
    const VRule item = any_Of(items);

    // Each of these words has its branch in construct, compared there as a string. A new type
    // needs both an entry here and a branch there.
    const VRule type_word =
        one_Of_Words({"DISPLACEMENT_LIN", "DISPLACEMENT_NONLIN", "STRAIN_ENERGY_LIN", "STRAIN_ENERGY_NONLIN",
                      "LIN_BUCKLING_KS", "EIGENVALUE", "EIGENFREQUENCY_KS", "MASS", "STRESS", "VARIABLE_BOUND"});

    set_respfunc action{&tables};
    // The ID and the type word are written to the tables while the head is matched, whereas the
    // action hangs on the whole sequence and so runs after the last item. The "+" asks for at
    // least one item: a head standing alone is no block.
    VRule top = (white_space() >> sp::str_p("OPT-RESPONSE_FCT") >> blanks() >> named(integer(), ints["ID"]) >>
                 blanks() >> sp::ch_p(':') >> blanks() >> named(type_word, strings["TYPE"]) >> white_space() >>
                 +item)[action];
    record_Blocks(this, remaining_ranges, top);
}

namespace {

const char* const kHeading = "Error in InputOlvex::set_respfunc:";

// Everything stage 1 derives from one block.
struct ResponseValues {
    // Stays 0 when the ID cannot be read, and messages about such a block then name response 0.
    int id = 0;
    // Set by the action before check_Keys runs. construct_Stress uses it to find out whether a key
    // stands behind the place where the block stopped early.
    const char* block_first = nullptr;  // where the block starts
    std::string type;
    // Runs parallel to desvar_blocks: both grow together, so entry k of one belongs to entry k of
    // the other. refuse_Control_Points_Without_Elements depends on this.
    std::vector<Opt::OptDesVarBasis*> desvar;
    // The OPT-VAR block of each entry of desvar.
    std::vector<int> desvar_blocks;
    bool repeated_desvar = false;
    // Null when no ANALYSIS was given. The types that need an analysis notice this through their
    // dynamic_cast, which yields null for a null pointer as it does for a wrong kind.
    AnalysisBasis* analysis = nullptr;
    int analysis_id = 0;
    double weight = 1.0;
    double eta = 1e-5;
    double rel_limit = 1.0;
    // Needed beside the value because the default 1.0 cannot be told from an entered 1.0. The
    // choice of the limit, the check for a missing limit and the response constructors all go by
    // the flag.
    bool rel_limit_given = false;
    double abs_limit = 0.0;
    bool abs_limit_given = false;
    // The limit in force, chosen by the action after check_Keys and before construct. It is 0.0
    // when the block gives neither limit.
    double limit = 0.0;
    // Filled by DOMAIN only, while elements is filled by DOMAIN or by ELEMENTS. MASS reads this
    // list, so ELEMENTS alone does not satisfy it.
    std::vector<Domain*> domains;
    std::vector<ElementBasis*> elements;
    double rel_tolerance = 1e-7;
    double rho = 1.0;
    bool load_constant = false;
    int grad = Opt::OptRespFuncBasis::NOGRAD;
    int sa = Opt::OptRespFuncBasis::NOSA;
    int fda = Opt::OptRespFuncBasis::NOFDA;
    // "NONE" marks a value not given. The grammar would take NONE as a word, but check_Keys
    // refuses it, so it cannot come from the input.
    std::string stress_type = "NONE";
    int stress_code = 0;
    bool average_gp = false;
    int state_derivative_id = 0;
    Opt::OptDisplStateDerivBasis* state_derivative = nullptr;
    double distance_factor = 4503599627370496.0;
    double eps_fd = 0.01;
    Opt::OptVarBoundBasis* bound = nullptr;
    int num_eigenvalue = 1;
    // Both flags stay false when no CONSTRAINT_TYPE is given, and then no limit is demanded.
    bool equality = false;
    bool inequality = false;
    double lambda_abs_max = 4503599627370496.0;
    // The displacement keys, checked by the displacement types themselves.
    int node_count = 0;
    // Meaningful only when node_count is 1. With any other count it stays 0, and the displacement
    // types stop before using it.
    int node_id = 0;
    int dof_count = 0;
    int dof_type = 0;
    int goal_count = 0;
    bool goal_max = false;
    int load_constant_count = 0;
    // The lines naming the fields whose IDs name no block (below the
    // messages).
    std::vector<std::string> field_lines;
    // Where the block stands, for the line of a NODE that the analysis's
    // domain lacks (found when the response is first evaluated).
    const char* first = nullptr;
};

// Stage 1: the key checks; every fault adds its message.
std::vector<std::string> check_Keys(KeywordTables& tables, ResponseValues& v, const char* first) {
    // Reads the tables into v and collects one message per fault instead of stopping at the first,
    // so the user sees all of them in one report. A faulty key leaves its default in v, which is
    // why v may be used for construction only when the returned list is empty.
    IntTable& ints = tables.ints;
    DoubleTable& doubles = tables.doubles;
    StringTable& strings = tables.strings;
    IntVectorTable& lists = tables.int_lists;
    std::vector<std::string> m;
    // 1, 2: ID and TYPE
    if (ints.count("ID") == 1)
        v.id = ints.value("ID");
    else
        m.push_back(ints.count("ID") > 1 ? "ID defined multiple times!" : "ID not valid!");
    if (strings.count("TYPE") == 1)
        v.type = strings.value("TYPE");
    else
        m.push_back("TYPE not valid!");
    v.first = first;
    // Adds to field_lines, not to the messages, and the action reports field_lines only together
    // with messages. Each call therefore goes with a message pushed beside it. The line contains
    // v.id, so the ID has to be read before the first call.
    auto missing = [&](const char* key, const char* kind, int ref) {
        v.field_lines.push_back(model_input::missing_Field_Line(key, "OPT-RESPONSE_FCT", v.id, first, kind, ref));
    };

    // 3: DESVAR. Every variable is kept once: an adjoint gradient adds up per
    // entry and would count a repeated variable twice.
    const int desvar_count = lists.count("DESVAR");
    // DESVAR is demanded here for every type, unlike ANALYSIS, whose absence is left to construct.
    if (desvar_count == 1) {
        const std::vector<int>& ids = lists.value("DESVAR");
        if (ids.empty()) m.push_back("No design variables specified!");
        // The set compares pointers and serves only to detect repeats. The order of the variables
        // comes from the vector and follows the input.
        std::set<Opt::OptDesVarBasis*> seen;
        for (int id : ids) {
            auto found = InputOlvex::OptDesVar_Map.find(id);
            // An ID with an empty list counts as missing too, since it would contribute no
            // variable.
            if (found == InputOlvex::OptDesVar_Map.end() || found->second.empty()) {
                m.push_back("OPT-VAR " + std::to_string(id) + " does not exist!");
                missing("DESVAR", "OPT-VAR", id);
                // Goes on with the next ID so that every missing block of the list gets its
                // message.
                continue;
            }
            // One OPT-VAR block may hold several variables. With block 1 holding a and b, and
            // block 2 holding c, the list 1, 2, 1 gives desvar = a, b, c and desvar_blocks = 1, 1,
            // 2, and the second 1 sets repeated_desvar.
            for (Opt::OptDesVarBasis* variable : found->second) {
                if (seen.insert(variable).second) {
                    v.desvar.push_back(variable);
                    v.desvar_blocks.push_back(id);
                } else
                    v.repeated_desvar = true;
            }
        }
    } else if (desvar_count == 0) {
        m.push_back("Compulsory parameter 'DESVAR' not defined!");
    } else {
        m.push_back("Parameter 'DESVAR' defined multiple times!");
    }

    // 4: ANALYSIS
    if (ints.count("ANALYSIS") == 1) {
        v.analysis_id = ints.value("ANALYSIS");
        auto found = InputOlvex::Analysis_Map.find(v.analysis_id);
        // An ID that is absent from the map and an ID stored with a null pointer end alike, as
        // "not valid".
        v.analysis = found == InputOlvex::Analysis_Map.end() ? nullptr : found->second;
        if (!v.analysis) {
            m.push_back("Analysis ID not valid!");
            missing("ANALYSIS", "PC-ANALYSIS", v.analysis_id);
        }
    } else if (ints.count("ANALYSIS") > 1) {
        // No message when ANALYSIS is missing altogether: some types do without it, and construct
        // refuses its absence where one is needed.
        m.push_back("Parameter 'ANALYSIS' specified multiple times!");
    }

    // 5, 9, 15, 19: the double keys
    auto take = [&](const char* key, double& target, bool* given) {
        // Three outcomes: no occurrence keeps the default, one overwrites it and sets the flag if
        // the caller passed one, and more than one keeps the default and adds a message. For ETA
        // that means 1e-5, the entered value, or 1e-5 with a fault.
        const int count = doubles.count(key);
        if (count == 1) {
            target = doubles.value(key);
            if (given) *given = true;
        } else if (count > 1) {
            m.push_back(std::string("Parameter '") + key + "' specified multiple times!");
        }
    };
    take("WEIGHT", v.weight, nullptr);
    take("ETA", v.eta, nullptr);
    // Only the two limits ask for the flag. For the other keys a missing entry and an entered
    // default mean the same.
    take("REL_LIMIT", v.rel_limit, &v.rel_limit_given);
    take("ABS_LIMIT", v.abs_limit, &v.abs_limit_given);

    // 6, 7, 8: DOMAIN and ELEMENTS
    const int domain_count = lists.count("DOMAIN");
    if (domain_count == 1) {
        for (int id : lists.value("DOMAIN")) {
            auto found = InputOlvex::Domain_Map.find(id);
            if (found == InputOlvex::Domain_Map.end() || !found->second) {
                m.push_back("DOMAIN " + std::to_string(id) + " does not exist!");
                missing("DOMAIN", "EL-DOMAIN", id);
                continue;
            }
            // The domain itself is kept for MASS, and its elements are collected as well for
            // STRESS, which works element by element.
            v.domains.push_back(found->second);
            const std::vector<ElementBasis*>& elements = found->second->get_Elements();
            v.elements.insert(v.elements.end(), elements.begin(), elements.end());
        }
    } else if (domain_count > 1) {
        m.push_back("Optional variable 'DOMAIN' defined multiple times!");
    }
    const int elements_count = lists.count("ELEMENTS");
    if (elements_count == 1) {
        for (int id : lists.value("ELEMENTS")) {
            auto found = InputOlvex::ElementSet_Map.find(id);
            if (found == InputOlvex::ElementSet_Map.end() || !found->second) {
                m.push_back("EL-SET " + std::to_string(id) + " does not exist!");
                missing("ELEMENTS", "EL-SET", id);
                continue;
            }
            const std::vector<ElementBasis*> members = found->second->get_Members<ElementBasis>();
            v.elements.insert(v.elements.end(), members.begin(), members.end());
        }
    } else if (elements_count > 1) {
        m.push_back("Optional variable 'ELEMENTS' defined multiple times!");
    }
    // Tests for any occurrence rather than exactly one, so the clash is also reported when one of
    // the keys is repeated. By now elements may hold entries from both keys, but the message keeps
    // the block from being built.
    if (domain_count > 0 && elements_count > 0)
        m.push_back("Optional variables 'DOMAIN' and 'ELEMENTS' cannot be defined simultaneously!");

    take("REL_TOLERANCE", v.rel_tolerance, nullptr);
    take("RHO", v.rho, nullptr);

    // 10, 13: flags 0 or 1
    auto flag = [&](const char* key, bool& target) {
        // Only 0 and 1 are taken: AVERAGE_GP = 2 adds a message and leaves the flag false.
        const int count = ints.count(key);
        if (count == 1) {
            const int value = ints.value(key);
            if (value == 0 || value == 1)
                target = value == 1;
            else
                m.push_back(std::string("Value of Parameter '") + key + "' not valid!");
        } else if (count > 1) {
            m.push_back(std::string("Parameter '") + key + "' specified multiple times!");
        }
    };
    flag("LOAD_CONSTANT", v.load_constant);
    // The count is kept because DISPLACEMENT_NONLIN insists on exactly one LOAD_CONSTANT, whereas
    // STRAIN_ENERGY_NONLIN is content with the default false.
    v.load_constant_count = ints.count("LOAD_CONSTANT");
    // NODE, DOF and GOAL raise no message here. Only the displacement types need them, so a wrong
    // count must not stop a block of another type; construct tests the counts.
    v.node_count = ints.count("NODE");
    if (v.node_count == 1) v.node_id = ints.value("NODE");
    v.dof_count = strings.count("DOF");
    if (v.dof_count == 1) {
        const std::string& word = strings.value("DOF");
        // The last branch takes every word that is neither DISP_X nor DISP_Y. That is DISP_Z alone
        // as long as the grammar admits just these three, so a further DOF word needs its own case
        // here.
        v.dof_type = word == "DISP_X" ? 0 : (word == "DISP_Y" ? 1 : 2);
    }
    v.goal_count = strings.count("GOAL");
    if (v.goal_count == 1) v.goal_max = strings.value("GOAL") == "MAX";

    // 11: GRAD, SA, FDA
    auto code = [&](const char* key, const std::vector<const char*>& words, int& target) {
        // The position of the word in the list becomes the code, so each list below must stand in
        // the order of the matching constants of OptRespFuncBasis. SA = SEMI_ANALYTIC is found at
        // index 2, and construct compares that number with OptRespFuncBasis::SEMI_ANALYTIC.
        const int count = strings.count(key);
        if (count == 1) {
            const std::string& word = strings.value(key);
            for (size_t i = 0; i < words.size(); ++i)
                if (word == words[i]) {
                    target = static_cast<int>(i);
                    // Leaves only the helper. It skips the message below, which is reached when no
                    // word of the list matched.
                    return;
                }
            m.push_back(std::string("Parameter '") + key + "' equals " + word + " not valid!");
        } else if (count > 1) {
            m.push_back(std::string("Parameter '") + key + "' defined multiple times!");
        }
    };
    code("GRAD", {"NOGRAD", "ADJOINT", "DIRECT"}, v.grad);
    code("SA", {"NOSA", "ANALYTIC", "SEMI_ANALYTIC", "EXACT_SEMI_ANALYTIC", "GLOBAL_FD"}, v.sa);
    code("FDA", {"NOFDA", "FOREWARD", "CENTRAL"}, v.fda);

    // 12: STRESS_TYPE
    const int stress_count = strings.count("STRESS_TYPE");
    // Checked whatever the block's type is: a MASS block with an unknown STRESS_TYPE is refused as
    // well.
    if (stress_count == 1) {
        const std::string& word = strings.value("STRESS_TYPE");
        if (word == "VMISES_TOP" || word == "VMISES_BOTTOM") {
            v.stress_type = word;
            v.stress_code = word == "VMISES_TOP" ? 14 : 15;
        } else {
            m.push_back("Parameter 'STRESS_TYPE' equals " + word +
                        " not valid! It takes VMISES_TOP (the von Mises stress on the shell's face on the side of "
                        "its normal) or VMISES_BOTTOM (on the opposite face).");
        }
    } else if (stress_count > 1) {
        m.push_back("Parameter 'STRESS_TYPE' defined multiple times!");
    }

    flag("AVERAGE_GP", v.average_gp);

    // 14: STATE_DERIVATIVE
    if (ints.count("STATE_DERIVATIVE") == 1) {
        v.state_derivative_id = ints.value("STATE_DERIVATIVE");
        auto found = InputOlvex::OptStateDeriv_Map.find(v.state_derivative_id);
        v.state_derivative = found == InputOlvex::OptStateDeriv_Map.end() ? nullptr : found->second;
        // As with ANALYSIS, only a reference that leads nowhere is a fault here. That STRESS
        // cannot do without a state derivative is checked in construct_Stress.
        if (!v.state_derivative) {
            m.push_back("State Derivative ID not valid!");
            missing("STATE_DERIVATIVE", "OPT-STATE_DERIVATIVE", v.state_derivative_id);
        }
    } else if (ints.count("STATE_DERIVATIVE") > 1) {
        m.push_back("Parameter 'STATE_DERIVATIVE' specified multiple times!");
    }

    take("DISTANCE_FACTOR", v.distance_factor, nullptr);
    take("EPS_FD", v.eps_fd, nullptr);

    // 16: BOUND
    if (ints.count("BOUND") == 1) {
        const int id = ints.value("BOUND");
        auto found = InputOlvex::OptVarBound_Map.find(id);
        v.bound = found == InputOlvex::OptVarBound_Map.end() ? nullptr : found->second;
        // A missing BOUND passes; the VARIABLE_BOUND branch of construct refuses it.
        if (!v.bound) {
            m.push_back("OPT-BOUND " + std::to_string(id) + " does not exist!");
            missing("BOUND", "OPT-BOUND", id);
        }
    } else if (ints.count("BOUND") > 1) {
        m.push_back("Optional variable 'BOUND' has been defined multiple times!");
    }

    // 17: NUM_EIGENVALUE
    if (ints.count("NUM_EIGENVALUE") == 1)
        v.num_eigenvalue = ints.value("NUM_EIGENVALUE");
    else if (ints.count("NUM_EIGENVALUE") > 1)
        m.push_back("Optional variable 'NUM_EIGENVALUE' has been defined multiple times!");

    // 18: CONSTRAINT_TYPE
    const int constraint_count = strings.count("CONSTRAINT_TYPE");
    if (constraint_count == 1) {
        const std::string& word = strings.value("CONSTRAINT_TYPE");
        if (word == "EQUALITY") {
            v.equality = true;
        } else if (word == "INEQUALITY_LT") {
            v.inequality = true;
        } else if (word == "INEQUALITY_GT") {
            v.inequality = true;
            // The inequality flag is set as well, so the limit check further down still runs and a
            // missing limit shows up in the same report.
            m.push_back("CONSTRAINT_TYPE equals 'INEQUALITY_GT' not implemented yet!");
        }
    } else if (constraint_count > 1) {
        m.push_back("Parameter 'CONSTRAINT_TYPE' defined multiple times!");
    }

    take("LAMBDA_ABS_MAX", v.lambda_abs_max, nullptr);

    // A constraint value divides by the limit: a constraint needs one, and
    // one other than zero. The variable-bound constraint uses no limit.
    if ((v.equality || v.inequality) && v.type != "VARIABLE_BOUND") {
        // At most one of the two messages appears. INEQUALITY_LT without a limit gives the first,
        // and INEQUALITY_LT with ABS_LIMIT = 0 gives the second. Both limits given at once pass
        // here and are refused by the action.
        if (!v.abs_limit_given && !v.rel_limit_given)
            m.push_back("Constraint needs 'ABS_LIMIT' or 'REL_LIMIT'!");
        else if (v.abs_limit_given && v.abs_limit == 0.0)
            m.push_back("Limit of constraint equals zero!");
    }
    return m;
}

std::string wrong_Analysis_Kind(int id) {
    // Only builds the text; the caller raises the failure. Callers use it whenever their
    // dynamic_cast yields null, so a block without ANALYSIS gets this message too.
    return olvex_log::format(
        "Error in InputOlvex::set_respfunc: Analysis of response function %i is not of correct type! Exit!", id);
}

// STRESS: one response per element, over a linear or nonlinear static
// analysis; without an analysis none.
std::vector<Opt::OptRespFuncBasis*> construct_Stress(const ResponseValues& v) {
    using namespace Opt;
    // Faults of the block are collected in failed and reported together. The required fields are
    // checked even when there is no analysis and nothing will be built.
    const std::string id = std::to_string(v.id);
    std::vector<std::string> failed;
    AnalysisStaGeoLin* linear = nullptr;
    AnalysisStaGeoNonLin* nonlinear = nullptr;
    // Without an ANALYSIS both pointers stay null and nothing is reported. With one, a kind that
    // is neither linear nor nonlinear static is a fault.
    if (v.analysis_id > 0) {
        linear = dynamic_cast<AnalysisStaGeoLin*>(v.analysis);
        nonlinear = dynamic_cast<AnalysisStaGeoNonLin*>(v.analysis);
        if (!linear && !nonlinear)
            failed.push_back("Error in InputOlvex::set_respfunc: Analysis of resp. func. " + id +
                             " is not of correct type! Exit! \n");
    }
    // A field not given but standing after where the block ended early was
    // not read: the line on that stop says so, in place of its absence.
    bool stopped = false;
    // True when the keys are really missing from the block, so the caller reports them. If one of
    // them stands in the unread text behind an early stop, it notes the stop and returns false.
    // Each caller tests the value first, so a field that was read never gets here.
    auto absent = [&](std::initializer_list<const char*> keys) {
        for (const char* key : keys)
            if (model_input::unread_After_Stop(v.block_first, key)) {
                stopped = true;
                return false;
            }
        return true;
    };
    if (v.stress_type == "NONE" && absent({"STRESS_TYPE"}))
        failed.push_back("Error in InputOlvex::set_respfunc: No stress type specified for response function " + id +
                         "! Exit! \n");
    if (v.state_derivative_id == 0 && absent({"STATE_DERIVATIVE"}))
        failed.push_back("Error in InputOlvex::set_respfunc: No state derivative specified for resonse function " +
                         id + "! Exit!, \n");
    if (v.elements.empty() && v.domains.empty() && absent({"DOMAIN", "ELEMENTS"}))
        failed.push_back(
            "Error in InputOlvex::set_respfunc: Neither 'DOMAIN' nor 'ELEMENTS' specified for response function " +
            id + "! Exit! \n");
    // The other messages each carry their own heading and "Exit!". If the stop is the only fault,
    // its lines have to be framed with both here; otherwise they are appended to the messages
    // already there.
    if (stopped && failed.empty()) {
        failed.push_back(kHeading);
        model_input::add_Block_Stop(failed);
        failed.push_back("Exit!");
    } else if (stopped) {
        model_input::add_Block_Stop(failed);
    }
    if (!failed.empty()) OLVEX_FAIL_LINES(failed);
    std::vector<OptRespFuncBasis*> created;
    // Reached with all required fields present but no analysis to evaluate: the empty list means
    // that the block yields no response.
    if (!linear && !nonlinear) return created;
    created.reserve(v.elements.size());
    // Every response gets the same ID and settings and differs only in its element, so three
    // elements give three responses under one ID.
    for (ElementBasis* element : v.elements) {
        // The analysis type is a template argument, so it has to be chosen at compile time in two
        // branches. They differ only in that argument and in the pointer passed; a change to one
        // belongs in the other too.
        if (linear)
            created.push_back(new OptRespFuncStressStatic<AnalysisStaGeoLin*>(
                v.id, v.weight, v.eta, v.limit, v.rel_limit_given, v.abs_limit_given, v.inequality, v.equality,
                v.rel_tolerance, v.lambda_abs_max, v.grad, v.sa, v.fda, element, v.stress_code, v.average_gp,
                v.state_derivative, v.distance_factor, linear, v.eps_fd, v.desvar));
        else
            created.push_back(new OptRespFuncStressStatic<AnalysisStaGeoNonLin*>(
                v.id, v.weight, v.eta, v.limit, v.rel_limit_given, v.abs_limit_given, v.inequality, v.equality,
                v.rel_tolerance, v.lambda_abs_max, v.grad, v.sa, v.fda, element, v.stress_code, v.average_gp,
                v.state_derivative, v.distance_factor, nonlinear, v.eps_fd, v.desvar));
    }
    return created;
}

// Stage 4, step 1: the response function of the block's type.
std::vector<Opt::OptRespFuncBasis*> construct(const ResponseValues& v) {
    using namespace Opt;
    // Expects v to have passed check_Keys and v.limit to be set. The constructors take long
    // positional lists whose order differs from class to class (OptRespFuncMass has the domains
    // before the limit), and neighbours often share a type, such as inequality and equality.
    // Swapped arguments would still compile.
    const std::string& t = v.type;
    if (t == "STRAIN_ENERGY_LIN") {
        // Every time integrator counts as a dynamic analysis.
        if (AnalysisDynamicBasis* dynamic = dynamic_cast<AnalysisDynamicBasis*>(v.analysis))
            return {new OptRespFuncStrainEnergyDynLin(v.id, v.weight, v.eta, v.limit, v.rel_limit_given,
                                                      v.abs_limit_given, v.inequality, v.equality, v.rel_tolerance,
                                                      v.lambda_abs_max, dynamic, v.grad, v.sa, v.fda, v.eps_fd,
                                                      v.desvar)};
        // Tried only after the dynamic analysis, whose branch has already returned. Anything that
        // is neither, including no analysis, is refused.
        AnalysisStaGeoLin* analysis = dynamic_cast<AnalysisStaGeoLin*>(v.analysis);
        // The lines below use the pointer without a further test, so they rely on the failure
        // macro not returning. The other branches do the same.
        if (!analysis) OLVEX_FAIL_LINES(wrong_Analysis_Kind(v.id));
        // The position derivative reads the displacements of the last load
        // case, the node-load derivative those of the first, while the value
        // sums all cases: with several cases the two do not belong together.
        const bool semi_analytic = v.grad == OptRespFuncBasis::ADJOINT &&
                                   (v.sa == OptRespFuncBasis::SEMI_ANALYTIC ||
                                    v.sa == OptRespFuncBasis::EXACT_SEMI_ANALYTIC);
        // With three load cases, GRAD = ADJOINT and SA = SEMI_ANALYTIC stop here, while the same
        // block with SA = GLOBAL_FD, or with GRAD = NOGRAD, goes through.
        if (semi_analytic && analysis->get_Comp_Cases().size() > 1) {
            OLVEX_FAIL_LINES(
                kHeading,
                olvex_log::format(
                    "OPT-RESPONSE_FCT %i: semi-analytic gradients of the strain energy need an analysis with", v.id),
                olvex_log::format("one load case; PC-ANALYSIS %i has %i. Use SA = GLOBAL_FD instead! Exit!",
                                  v.analysis_id, static_cast<int>(analysis->get_Comp_Cases().size())));
        }
        return {new OptRespFuncStrainEnergyLin(v.id, v.weight, v.eta, v.limit, v.rel_limit_given,
                                               v.abs_limit_given, v.inequality, v.equality, v.rel_tolerance,
                                               v.lambda_abs_max, analysis, v.grad, v.sa, v.fda, v.eps_fd,
                                               v.desvar)};
    }
    if (t == "MASS") {
        // Needs no analysis, but at least one domain. Elements named through ELEMENTS do not help,
        // since they never enter v.domains.
        if (v.domains.empty()) {
            OLVEX_FAIL_LINES(kHeading,
                             olvex_log::format("No domains specified for 'OPT-RESPONSE_FCT %i' ! Exit!", v.id));
        }
        return {new OptRespFuncMass(v.id, v.weight, v.eta, v.domains, v.limit, v.rel_limit_given,
                                    v.abs_limit_given, v.inequality, v.equality, v.rel_tolerance,
                                    v.lambda_abs_max, v.grad, v.sa, v.fda, v.eps_fd, v.desvar,
                                    model_input::place_Note(v.first))};
    }
    if (t == "EIGENFREQUENCY_KS" || t == "EIGENVALUE") {
        // Both types work on the same kind of analysis. They differ in what they take from it: the
        // KS form is given RHO, the plain one NUM_EIGENVALUE.
        AnalysisEigenvalue* analysis = dynamic_cast<AnalysisEigenvalue*>(v.analysis);
        if (!analysis) OLVEX_FAIL_LINES(wrong_Analysis_Kind(v.id));
        if (t == "EIGENFREQUENCY_KS")
            return {new OptRespFuncEigenFreqKS(v.id, v.weight, v.eta, analysis, v.limit, v.rel_limit_given,
                                               v.abs_limit_given, v.inequality, v.equality, v.rel_tolerance,
                                               v.lambda_abs_max, v.rho, v.grad, v.sa, v.fda, v.eps_fd, v.desvar)};
        return {new OptRespFuncEigenvalue(v.id, v.weight, v.eta, v.num_eigenvalue, analysis, v.limit,
                                          v.rel_limit_given, v.abs_limit_given, v.inequality, v.equality,
                                          v.rel_tolerance, v.lambda_abs_max, v.grad, v.sa, v.fda, v.eps_fd,
                                          v.desvar)};
    }
    if (t == "VARIABLE_BOUND") {
        // Must come before the distance test, which already uses the bound.
        if (!v.bound)
            OLVEX_FAIL_LINES(
                "Error in InputOlvex::set_respfunc: Variable bounds must be specified for response function " +
                std::to_string(v.id) + "! Exit! \n");
        // The response's value and gradient are the bound's distance, which
        // not every kind of bound gives: refused here rather than in the
        // first optimization step.
        if (!v.bound->measures_Distance())
            OLVEX_FAIL_LINES(kHeading,
                             "OPT-RESPONSE_FCT " + std::to_string(v.id) + model_input::place_Note(v.first) +
                                 ": BOUND = OPT-BOUND " + std::to_string(v.bound->get_ID()) + " is of type " +
                                 v.bound->type_Keyword() +
                                 ", whose distance to a variable is not available: a VARIABLE_BOUND response takes "
                                 "ABSOLUTE_PLANE and ABSOLUTE_BOX bounds. Exit!");
        // No analysis is passed on. v.limit may be 0.0 even for a constraint, because check_Keys
        // demands no limit of this type.
        return {new OptRespFuncVariableBound(v.id, v.weight, v.eta, v.limit, v.rel_limit_given, v.abs_limit_given,
                                             v.inequality, v.equality, v.rel_tolerance, v.lambda_abs_max, v.grad,
                                             v.sa, v.fda, v.bound, v.desvar, v.eps_fd)};
    }
    if (t == "STRESS") return construct_Stress(v);
    if (t == "LIN_BUCKLING_KS") {
        AnalysisLinearBuckling* analysis = dynamic_cast<AnalysisLinearBuckling*>(v.analysis);
        if (!analysis) OLVEX_FAIL_LINES(wrong_Analysis_Kind(v.id));
        return {new OptRespFuncLinBucklKS(v.id, v.weight, v.eta, analysis, v.limit, v.rel_limit_given,
                                          v.abs_limit_given, v.inequality, v.equality, v.rel_tolerance,
                                          v.lambda_abs_max, v.rho, v.grad, v.sa, v.fda, v.eps_fd, v.desvar)};
    }
    if (t == "STRAIN_ENERGY_NONLIN") {
        // LOAD_CONSTANT is optional here and counts as false when it is not given.
        AnalysisStaGeoNonLin* analysis = dynamic_cast<AnalysisStaGeoNonLin*>(v.analysis);
        if (!analysis) OLVEX_FAIL_LINES(wrong_Analysis_Kind(v.id));
        return {new OptRespFuncStrainEnergyNonLin(v.id, v.weight, v.eta, v.limit, v.rel_limit_given,
                                                  v.abs_limit_given, v.inequality, v.equality, v.rel_tolerance,
                                                  v.lambda_abs_max, analysis, v.load_constant, v.grad, v.sa, v.fda,
                                                  v.eps_fd, v.desvar)};
    }
    if (t == "DISPLACEMENT_LIN" || t == "DISPLACEMENT_NONLIN") {
        const bool linear = t == "DISPLACEMENT_LIN";
        // Both casts are made, but only the one belonging to the type is tested: DISPLACEMENT_LIN
        // over a nonlinear analysis is refused although the other cast succeeded.
        AnalysisStaGeoLin* linear_analysis = dynamic_cast<AnalysisStaGeoLin*>(v.analysis);
        AnalysisStaGeoNonLin* nonlinear_analysis = dynamic_cast<AnalysisStaGeoNonLin*>(v.analysis);
        if (linear ? !linear_analysis : !nonlinear_analysis) OLVEX_FAIL_LINES(wrong_Analysis_Kind(v.id));
        const std::string heading = linear ? "InputOlvex::set_respfunc (Displacement linear):"
                                           : "InputOlvex::set_respfunc (Displacement nonlinear):";
        // Zero and several occurrences fail alike, with the same text. Unlike check_Keys it stops
        // at the first fault, so a block lacking both NODE and DOF is told about NODE only.
        auto once = [&](int count, const char* key) {
            if (count == 1) return;
            OLVEX_FAIL_LINES(kHeading, heading, olvex_log::format("Parameter %s defined invalid times.", key));
        };
        once(v.node_count, "NODE");
        once(v.dof_count, "DOF");
        once(v.goal_count, "GOAL");
        // The line a traced node outside the analysis's domain adds, worked
        // out while the reader's text is there.
        const std::string node_note = "Field 'NODE' of OPT-RESPONSE_FCT " + std::to_string(v.id) +
                                      model_input::place_Note(v.first) + " names node " +
                                      std::to_string(v.node_id) + ", which is no node of the domain of PC-ANALYSIS " +
                                      std::to_string(v.analysis_id) + "! Exit!";
        OptRespFuncDispBasis* response = nullptr;
        if (linear) {
            response = new OptRespFuncDispLin(v.id, v.weight, v.eta, v.limit, v.rel_limit_given, v.abs_limit_given,
                                              v.inequality, v.equality, v.rel_tolerance, v.lambda_abs_max,
                                              linear_analysis, v.grad, v.sa, v.fda, v.eps_fd, v.goal_max, v.node_id,
                                              v.dof_type, v.desvar);
        } else {
            // Asked of the nonlinear type only. A linear block may leave LOAD_CONSTANT out, and
            // its value is not used there.
            once(v.load_constant_count, "LOAD_CONSTANT");
            response = new OptRespFuncDispNln(v.id, v.weight, v.eta, v.limit, v.rel_limit_given, v.abs_limit_given,
                                              v.inequality, v.equality, v.rel_tolerance, v.lambda_abs_max,
                                              nonlinear_analysis, v.grad, v.sa, v.fda, v.eps_fd, v.load_constant,
                                              v.goal_max, v.node_id, v.dof_type, v.desvar);
        }
        // Set through the common base class, so one call serves both kinds.
        response->set_Node_Note(node_note);
        return {response};
    }
    // Not reached by the words the grammar admits today; it catches a type added to the grammar
    // without a branch here. It also ends a function that must return a value, so it must not come
    // back.
    OLVEX_FAIL_LINES(olvex_log::format("Error in InputOlvex::set_respfunc: type %s not defined yet!", t.c_str()));
}

// An inequality constraint whose value is never positive (minus an
// eigenvalue, minus a largest displacement, at a positive WEIGHT) holds at
// every design under a positive limit: a lower bound on the quantity is
// written with a negative limit. Warned of once the limit is known.
void warn_Limit_Always_Met(const ResponseValues& v, const std::vector<Opt::OptRespFuncBasis*>& created) {
    // An empty text marks a block that cannot have this problem: another type, or a displacement
    // without GOAL = MAX.
    std::string what, quantity;
    if (v.type == "EIGENVALUE") {
        what = "EIGENVALUE";
        quantity = "the eigenvalue";
    } else if ((v.type == "DISPLACEMENT_LIN" || v.type == "DISPLACEMENT_NONLIN") && v.goal_max) {
        what = v.type + " with GOAL = MAX";
        quantity = "the displacement's magnitude";
    }
    // The weight matters because a negative one turns the sign of the value and the argument no
    // longer holds. Written as a negated comparison, the test also leaves out a weight that is not
    // a number.
    if (what.empty() || !v.inequality || !(v.weight > 0.0) || created.empty()) return;
    // Asks the built response for its limit instead of using v.limit, so this can run only after
    // construct. A value of -12 under a limit of 5 holds whatever the design does; under -5 it
    // holds only while the quantity is at least 5.
    const double limit = created.front()->get_Limit();
    if (!(limit > 0.0)) return;
    rWarning("Warning in InputOlvex::set_respfunc:");
    // The assembled text goes in as an argument of "%s", so a percent sign inside it is not read
    // as a format. This only warns: the response is kept as entered.
    rWarning("%s", ("OPT-RESPONSE_FCT " + std::to_string(v.id) + model_input::place_Note(v.first) + ": " + what +
                    " is minus " + quantity + ", never positive, so its limit " + olvex_log::format("%g", limit) +
                    " holds at every design and the constraint never acts. Write a lower bound a on " + quantity +
                    " as ABS_LIMIT = -a, or as a positive REL_LIMIT.")
                       .c_str());
}

// A control-point variable that moves nodes of the response's elements must
// find the elements it moves, or its gradient would be zero.
void refuse_Control_Points_Without_Elements(const ResponseValues& v,
                                            const std::vector<Opt::OptRespFuncBasis*>& created) {
    // The first response can speak for all, since those of one block share their analysis. The
    // pointer is null when the block built none.
    const Domain* domain = created.empty() ? nullptr : created.front()->get_Analysis_Domain();
    // Counts by index because the block ID is looked up at the same position in desvar_blocks.
    for (size_t k = 0; k < v.desvar.size(); ++k) {
        auto* variable = dynamic_cast<Opt::OptDesVarCtrPtBasis*>(v.desvar[k]);
        // Variables of other kinds are passed over.
        if (!variable) continue;
        const int id = v.desvar_blocks[k];
        // The head of the OPT-VAR block may not be found. The message then names the block without
        // saying where it stands.
        const char* head = InputBasis::find_Block_Head("OPT-VAR", id);
        variable->refuse_Empty_Influence(
            domain, "OPT-VAR " + std::to_string(id) + (head ? model_input::place_Note(head) : std::string()));
    }
}

}  // namespace

// Runs once per matched block and takes it through checks, choice of the limit, construction and
// storage. The order matters: construct relies on checked values and a chosen limit, and the maps
// receive a response only after all refusals are passed. The end of the matched text is not
// needed, so that parameter has no name.
void InputOlvex::set_respfunc::operator()(const char* first, const char*) const {
    ResponseValues v;
    v.block_first = first;
    // Stage 1 and 2: the key checks and their report.
    const std::vector<std::string> messages = check_Keys(*tables, v, first);
    // From here on v is used only if there is no message, because faulty keys have left their
    // defaults in it.
    if (!messages.empty()) {
        std::vector<std::string> lines = model_input::fault_Lines(
            kHeading, olvex_log::format("Error while parsing OPT-RESPONSE_FCT %i", v.id), messages);
        // The lines on references that name no block follow after the numbered report, and are
        // shown only along with it.
        lines.insert(lines.end(), v.field_lines.begin(), v.field_lines.end());
        OLVEX_FAIL_LINES(lines);
    }
    // Not a fault: check_Keys has already dropped the repeats, so the block goes on with each
    // variable once.
    if (v.repeated_desvar) {
        rWarning("Warning in InputOlvex::set_respfunc:");
        rWarning("OPT-RESPONSE_FCT %i: a design variable listed more than once in 'DESVAR' is kept once.", v.id);
    }
    // Stage 3: the limit.
    if (v.rel_limit_given && v.abs_limit_given) {
        // Two fixed lines, with no heading above them.
        OLVEX_FAIL_LINES(olvex_log::format("Both ABS_LIMIT and REL_LIMIT given in 'OPT-RESPONSE_FCT %i' !", v.id),
                         "Please delete one of these parameters! Exit!");
    }
    // At most one limit is left at this point. REL_LIMIT = 0.8 gives 0.8, ABS_LIMIT = -5 gives -5,
    // and neither gives 0.0. Which of the two the number is, the response learns from the two
    // flags passed beside it.
    v.limit = v.rel_limit_given ? v.rel_limit : (v.abs_limit_given ? v.abs_limit : 0.0);
    // Stage 4: construction and storage.
    std::vector<Opt::OptRespFuncBasis*> created = construct(v);
    warn_Limit_Always_Met(v, created);
    refuse_Control_Points_Without_Elements(v, created);
    // The index operator creates an empty list for a new ID, so a non-empty list means an earlier
    // block has used this ID.
    std::vector<Opt::OptRespFuncBasis*>& slot = OptRespFunc_Map[v.id];
    if (!slot.empty()) {
        // The address of the list identifies the earlier block, under which note_Block recorded it
        // below, so the report can refer to it.
        model_input::refuse_Repeated_With(
            {olvex_log::format("Error in InputOlvex::set_respfunc: Response function ID %i defined multiple times! Exit!",
                               v.id)},
            "OPT-RESPONSE_FCT", v.id, &slot, first);
    }
    // Copies the pointers into the map's own list. The address of that list, used as a key below,
    // stays valid when further IDs are added, since a std::map does not move its entries.
    slot = created;
    // Goes by the reference alone, not by the type: a MASS block that names an analysis gets an
    // entry as well.
    if (v.analysis)
        for (const Opt::OptRespFuncBasis* response : created) OptRespAnalysis_Map[response] = v.analysis;
    // The list kept under the ID stands for its block in later messages, and
    // so does each response of it.
    model_input::note_Block(&slot, first);
    for (const Opt::OptRespFuncBasis* response : created) model_input::note_Block(response, first);
    // Must come last and for every block. The tables are shared by all blocks, so without it the
    // next block would find ID with a count of 2 and be refused as defined multiple times.
    tables->reset();
}
