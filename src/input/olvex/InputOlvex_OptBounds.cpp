// Grammar and actions of the variable-bound blocks "OPT-BOUND".
//
//   OPT-BOUND 1 : ABSOLUTE_SCALAR
//     UPPER = 1.0  LOWER = -1.0
//   OPT-BOUND 2 : ABSOLUTE_PLANE
//     P_X = 0 P_Y = 0 P_Z = 0
//     NORMAL_X = 0 NORMAL_Y = 0 NORMAL_Z = 1
//     HALFSPACE = NEGATIVE
//
// The head (keyword, ID, ":" and the type) stands on one line; the items of
// the type follow in any order, each "KEYWORD = value" ended by white space.
// A block ends before the first text that is no item of its type; in a plane
// block the HALFSPACE items come after all real items. Each block's action
// runs as soon as the block has matched; a run of consecutive blocks is
// recorded as one parsed range. All types share the section's tables.

#include "input/olvex/FieldGrammar.h"
#include "input/olvex/InputOlvex.h"
#include "input/olvex/ModelInputCommon.h"

#include "optimization/variable_bound/OptVarBound1dAbsScalar.h"
#include "optimization/variable_bound/OptVarBound3dAbsBox.h"
#include "optimization/variable_bound/OptVarBound3dAbsCylinder.h"
#include "optimization/variable_bound/OptVarBound3dPlane.h"
#include "optimization/variable_bound/OptVarBound3dRelSphere.h"
#include "output/LogSinks.h"

#include <boost/numeric/ublas/vector_expression.hpp>

#include <cstring>
#include <string>
#include <vector>

using namespace olvex_grammar;

// The block actions of this section (named in InputOlvex.h).
// OPT-BOUND: one bound block of the action's
// type from the section's int, double and string tables: checks the
// counts, builds the bound, keeps it in OptVarBound_Map under the block
// ID (a second block of the same ID ends the run) and resets the tables.
struct InputOlvex::set_abs_scalar_bound {
    KeywordTables* tables;  // ints, doubles, strings
    void operator()(const char* first, const char* last) const;
};

struct InputOlvex::set_rel_sphere_bound {
    KeywordTables* tables;  // ints, doubles, strings
    void operator()(const char* first, const char* last) const;
};

struct InputOlvex::set_abs_box_bound {
    KeywordTables* tables;  // ints, doubles, strings
    void operator()(const char* first, const char* last) const;
};

struct InputOlvex::set_abs_cylinder_bound {
    KeywordTables* tables;  // ints, doubles, strings
    void operator()(const char* first, const char* last) const;
};

struct InputOlvex::set_abs_plane_bound {
    KeywordTables* tables;  // ints, doubles, strings
    void operator()(const char* first, const char* last) const;
};

std::map<int, Opt::OptVarBoundBasis*>& InputOlvex::OptVarBound_Map = *new std::map<int, Opt::OptVarBoundBasis*>;

void InputOlvex::read_Opt_Bounds() {
    KeywordTables tables;
    IntTable& ints = tables.ints;
    DoubleTable& doubles = tables.doubles;
    StringTable& strings = tables.strings;
    IntTable::Entry& id = ints["ID"];
    StringTable::Entry& type = strings["TYPE"];

    // "OPT-BOUND", the ID (value only), ":" and the type word.
    auto head = [&](const char* type_word) -> VRule {
        return sp::str_p("OPT-BOUND") >> blanks() >> integer()[sp::assign_a(id.value)] >> blanks() >>
               sp::ch_p(':') >> blanks() >> named(sp::str_p(type_word), type) >> white_space();
    };
    auto reals = [&](const std::vector<const char*>& keywords) {
        std::vector<VRule> items;
        for (const char* k : keywords) items.push_back(real_Field(k, doubles));
        return any_Of(items);
    };

    set_abs_scalar_bound scalar_action{&tables};
    set_rel_sphere_bound sphere_action{&tables};
    set_abs_box_bound box_action{&tables};
    set_abs_cylinder_bound cylinder_action{&tables};
    set_abs_plane_bound plane_action{&tables};

    VRule scalar = (head("ABSOLUTE_SCALAR") >> +reals({"UPPER", "LOWER"}))[scalar_action];
    VRule sphere = (head("RELATIVE_SPHERE") >> +reals({"RADIUS"}))[sphere_action];
    VRule box = (head("ABSOLUTE_BOX") >>
                 +reals({"DIM_X", "DIM_Y", "DIM_Z", "CEN_X", "CEN_Y", "CEN_Z", "ROT_X", "ROT_Y", "ROT_Z"}))[box_action];
    VRule cylinder =
        (head("ABSOLUTE_CYLINDER") >> +reals({"P1_X", "P1_Y", "P1_Z", "P2_X", "P2_Y", "P2_Z", "RADIUS"}))[cylinder_action];
    VRule plane = (head("ABSOLUTE_PLANE") >> +reals({"P_X", "P_Y", "P_Z", "NORMAL_X", "NORMAL_Y", "NORMAL_Z"}) >>
                   *choice_Field("HALFSPACE", {"POSITIVE", "NEGATIVE"}, strings))[plane_action];

    VRule top = white_space() >> +(scalar | sphere | box | cylinder | plane);
    record_Blocks(this, remaining_ranges, top);
}

namespace {

// The checks of the box, cylinder and plane actions: every faulty keyword
// adds its message; the run ends after all keywords were looked at.
struct CollectedChecks {
    DoubleTable& doubles;
    std::vector<std::string> messages;

    double compulsory(const char* keyword) {
        const int count = doubles.count(keyword);
        if (count > 1)
            messages.push_back(std::string("Compulsory variable '") + keyword + "' has been defined multiple times!");
        else if (count == 0)
            messages.push_back(std::string("Compulsory variable '") + keyword + "' has not been defined!");
        return doubles.value(keyword);
    }
    double rotation(const char* keyword) {
        const int count = doubles.count(keyword);
        if (count == 0) return 0.0;
        if (count > 1)
            messages.push_back(std::string("Optional variable '") + keyword + "' has been defined multiple times");
        return doubles.value(keyword);
    }
    // The lines that report the faults of the block.
    std::vector<std::string> fault_Lines(const char* heading, int id) const {
        return model_input::fault_Lines(heading, "Error while parsing OPT-BOUND " + std::to_string(id), messages);
    }
};

// Keeps the bound of the block at `first`; it replaces the bound of an
// earlier block of the ID, with a warning naming both blocks.
void store(const char* heading, const char* first, int id, Opt::OptVarBoundBasis* bound, KeywordTables& tables) {
    // The action's name: the heading without "Error in " and the colon.
    const std::string action(heading + 9, std::strlen(heading) - 10);
    model_input::replace_Block(action.c_str(), InputOlvex::OptVarBound_Map, id, "OPT-BOUND", bound, first);
    tables.reset();
}

}  // namespace

void InputOlvex::set_abs_scalar_bound::operator()(const char* first, const char*) const {
    const char* heading = "Error in InputOlvex::set_abs_scalar_bound:";
    const int id = tables->ints.value("ID");
    const double upper = model_input::compulsory(heading, tables->doubles, "UPPER");
    const double lower = model_input::compulsory(heading, tables->doubles, "LOWER");
    // An upper limit below the lower one leaves the variable no position:
    // enforcing it would push the update past one limit to the other.
    // Equal limits hold the variable where it is.
    if (!(upper >= lower))
        OLVEX_FAIL_LINES(heading,
                         "OPT-BOUND " + std::to_string(id) + model_input::place_Note(first) + ": UPPER = " +
                             olvex_log::format("%g", upper) + " lies below LOWER = " + olvex_log::format("%g", lower) +
                             ", so no position meets the bound! UPPER must be at least LOWER (equal values hold the "
                             "variable). Exit!");
    store(heading, first, id, new Opt::OptVarBound1dAbsScalar(id, upper, lower), *tables);
}

void InputOlvex::set_rel_sphere_bound::operator()(const char* first, const char*) const {
    const char* heading = "Error in InputOlvex::set_rel_sphere_bound:";
    const int id = tables->ints.value("ID");
    const double radius = model_input::compulsory(heading, tables->doubles, "RADIUS");
    store(heading, first, id, new Opt::OptVarBound3dRelSphere(id, radius), *tables);
}

void InputOlvex::set_abs_box_bound::operator()(const char* first, const char*) const {
    const int id = tables->ints.value("ID");
    CollectedChecks checks{tables->doubles, {}};
    const double dim_x = checks.compulsory("DIM_X"), dim_y = checks.compulsory("DIM_Y"),
                 dim_z = checks.compulsory("DIM_Z");
    const double cen_x = checks.compulsory("CEN_X"), cen_y = checks.compulsory("CEN_Y"),
                 cen_z = checks.compulsory("CEN_Z");
    const double rot_x = checks.rotation("ROT_X"), rot_y = checks.rotation("ROT_Y"), rot_z = checks.rotation("ROT_Z");
    if (!checks.messages.empty()) OLVEX_FAIL_LINES(checks.fault_Lines("Error in InputOlvex::set_abs_box_bound:", id));
    store("Error in InputOlvex::set_abs_box_bound:", first, id,
          new Opt::OptVarBound3dAbsBox(id, dim_x, dim_y, dim_z, Opt::make_Vector3(cen_x, cen_y, cen_z), rot_x, rot_y,
                                       rot_z, true),
          *tables);
}

void InputOlvex::set_abs_cylinder_bound::operator()(const char* first, const char*) const {
    const int id = tables->ints.value("ID");
    CollectedChecks checks{tables->doubles, {}};
    const double p1x = checks.compulsory("P1_X"), p1y = checks.compulsory("P1_Y"), p1z = checks.compulsory("P1_Z");
    const double p2x = checks.compulsory("P2_X"), p2y = checks.compulsory("P2_Y"), p2z = checks.compulsory("P2_Z");
    const double radius = checks.compulsory("RADIUS");
    if (!checks.messages.empty())
        OLVEX_FAIL_LINES(checks.fault_Lines("Error in InputOlvex::set_abs_cylinder_bound:", id));
    store("Error in InputOlvex::set_abs_cylinder_bound:", first, id,
          new Opt::OptVarBound3dAbsCylinder(id, Opt::make_Vector3(p1x, p1y, p1z), Opt::make_Vector3(p2x, p2y, p2z),
                                            radius, false),
          *tables);
}

void InputOlvex::set_abs_plane_bound::operator()(const char* first, const char*) const {
    const int id = tables->ints.value("ID");
    CollectedChecks checks{tables->doubles, {}};
    // One keyword after the other, so the messages come in keyword order.
    const double px = checks.compulsory("P_X"), py = checks.compulsory("P_Y"), pz = checks.compulsory("P_Z");
    const double nx = checks.compulsory("NORMAL_X"), ny = checks.compulsory("NORMAL_Y"),
                 nz = checks.compulsory("NORMAL_Z");
    const Opt::Vector3 point = Opt::make_Vector3(px, py, pz);
    const Opt::Vector3 normal = Opt::make_Vector3(nx, ny, nz);
    const int halfspace_count = tables->strings.count("HALFSPACE");
    if (halfspace_count > 1) checks.messages.push_back("Variable 'HALFSPACE' has been defined multiple times!");
    // A zero normal gives the plane no side.
    if (checks.messages.empty() && !(boost::numeric::ublas::norm_2(normal) >= Opt::OPT_ZERO_LENGTH))
        checks.messages.push_back("The normal vector (NORMAL_X, NORMAL_Y, NORMAL_Z) has zero length!");
    if (!checks.messages.empty()) OLVEX_FAIL_LINES(checks.fault_Lines("Error in InputOlvex::set_abs_plane_bound:", id));
    const bool positive = !(halfspace_count == 1 && tables->strings.value("HALFSPACE") == "NEGATIVE");
    store("Error in InputOlvex::set_abs_plane_bound:", first, id, new Opt::OptVarBound3dPlane(id, point, normal, positive), *tables);
}
