// Grammar and actions of the property blocks "EL-PROP".
//
//   EL-PROP 1 : MEMBRANE1
//     THICKNESS = 0.001  MAT = EL-MAT 1
//     PRESTRESS SIG11 = 2.0 SIG22 = 2.0 SIG12 = 0.0
//     A_X = 1.0 A_Y = 0.0 A_Z = 0.0
//     B_X = 0.0 B_Y = 1.0 B_Z = 0.0
//     LAGRANGE = UPDATED
//   EL-PROP 2 : SHELL8
//     MAT = EL-MAT 1  INT_TYPE_SHELL8 = FULL
//     EAS = 0, 0, 0, 0, 0  ANS = QT  FORCE = XYZ
//
// The header (block keyword, ID, ":" and the element kind, the ":" possibly
// on the next line) is followed by the fields of the kind in any order. A
// block ends before the first text that starts no field of its kind. The
// three solid kinds share one set of tables; every other kind has its own.
// A run of blocks with white space around it is one parsed range.

#include "input/olvex/FieldGrammar.h"
#include "input/olvex/InputOlvex_Properties.h"
#include "input/olvex/ModelInputCommon.h"

#include "control/GlobalObjectManager.h"
#include "fem_kernel/property/PropertyMembrane1.h"
#include "fem_kernel/property/PropertyQuad1.h"
#include "fem_kernel/property/PropertyShell8.h"
#include "fem_kernel/property/PropertyShell_NURBS_KL.h"
#include "fem_kernel/property/PropertySolidHexa1.h"
#include "fem_kernel/property/PropertySolidPenta1.h"
#include "fem_kernel/property/PropertySolidTetra1.h"
#include "fem_kernel/property/PropertyTruss1.h"
#include "output/LogSinks.h"

#include <boost/numeric/ublas/matrix.hpp>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using namespace olvex_grammar;
using model_input::compulsory;
using model_input::count_Message;
using model_input::optional;

// The block actions of this section (named in InputOlvex.h; the solid
// kinds' action, which tests build, is in InputOlvex_Properties.h).
// One EL-PROP block of the action's element kind: registers the property
// objects and records the property's material ID in PropertyMaterial_Map.
struct InputOlvex::set_PropertyQuad1 {
    // Borrowed from read_Properties, which owns the tables on its stack. The grammar writes field
    // values into them and the action reads them back, so both must be given the same object. The
    // pointer also lets the const call operator empty the tables.
    KeywordTables* tables;
    void operator()(const char* first, const char* last) const;
};

// The membrane action also keeps the property pointer in MembraneProperty_Map, where the quad and
// truss actions add theirs to a registry list of their kind.
struct InputOlvex::set_PropertyMembrane1 {
    KeywordTables* tables;
    void operator()(const char* first, const char* last) const;
};

struct InputOlvex::set_PropertyTruss1 {
    KeywordTables* tables;
    void operator()(const char* first, const char* last) const;
};

// This action accepts just two combinations of integration type and Gauss counts. The grammar
// takes the fields in any mix, so the combination is checked in the call operator.
struct InputOlvex::set_PropertyShell_NURBS_KL {
    KeywordTables* tables;
    void operator()(const char* first, const char* last) const;
};

// Properties: one EL-PROP block of the
// action's element kind; registers the property objects and records the
// property's material ID in PropertyMaterial_Map.
struct InputOlvex::set_PropertyShell8 {
    KeywordTables* tables;  // ints, doubles, strings, int_lists
    void operator()(const char* first, const char* last) const;
};

namespace {

// Ties the general field rule to the doubles table of one element kind. The action later looks the
// value up under the same keyword, so a keyword changed in the grammar must be changed in the
// action too.
VRule real_Field(const char* keyword, KeywordTables& t) { return olvex_grammar::real_Field(keyword, t.doubles); }
VRule int_Field(const char* keyword, KeywordTables& t) { return olvex_grammar::int_Field(keyword, t.ints); }
// The reference is kept as a plain integer under "MAT". Nothing is looked up here, so reading a
// property does not itself need the material to exist.
VRule mat_Field(KeywordTables& t) { return reference_Field("MAT", "EL-MAT", t.ints); }
VRule choice_Field(const char* keyword, const std::vector<const char*>& words, KeywordTables& t) {
    return olvex_grammar::choice_Field(keyword, words, t.strings);
}
// Matches a word that has no value and stores nothing. The action therefore can't tell whether the
// word was given, and leaving it out or repeating it changes nothing.
VRule bare_Keyword(const char* keyword) { return blanks() >> sp::str_p(keyword) >> white_space(); }
// The block's ID goes into the ints table, where each action reads it back as "ID". The lead rule
// is the spacing the caller allows in the header.
VRule header(const VRule& lead, KeywordTables& t) { return typed_Header(lead, "EL-PROP", t.ints); }

// Ends the run on a thickness or area that is not greater than 0: the
// lines of the action, then the field with its value, block and line.
[[noreturn]] void refuse_Size(const char* kind, int id, const char* what, const char* key, double value,
                              const char* block_first) {
    // The search may find no such field. The stop line is then placed at the start of the block
    // instead.
    const char* field = InputBasis::find_Field_In_Block(block_first, key);
    OLVEX_FAIL_LINES(olvex_log::format("Error in InputOlvex::set_Property%s:", kind),
                     olvex_log::format("error by reading Property %s with ID %i", kind, id),
                     olvex_log::format("Property-%s should be greater than 0", what),
                     olvex_log::format("error in function InputOlvex::set_Property%s!", kind), "Execution stopped!",
                     " ",
                     model_input::field_Line(model_input::BlockPlace{"EL-PROP", id, field ? field : block_first}, key,
                                             "is " + model_input::read_Back_Text(value) +
                                                 ", where it must be greater than 0! Exit!"));
}

// Prestresses whose products would overflow (see magnitude_Fault).
void check_Prestress(const char* heading, int id, std::initializer_list<std::pair<const char*, double>> values) {
    // An empty fault text means the value is acceptable. The first value with a fault ends the
    // run, so the order of the list decides which one is reported.
    for (const auto& v : values) {
        const std::string fault = model_input::magnitude_Fault(
            "Property " + std::to_string(id) + ": " + v.first, v.second, false);
        if (!fault.empty()) OLVEX_FAIL_LINES(heading, fault + " Exit!");
    }
}

// For the stop line of a block that ended early inside its EAS values:
// they were given without commas ("EAS = 4 0 1 0 0").
std::string eas_Form(const InputBasis::StopForm& form) {
    // The hint applies only when the block stopped in EAS, all words before the stop are integers
    // and the next word is one too. In other cases the result is empty.
    const auto integer = &InputBasis::is_Integer_Word;
    if (form.key != "EAS" || form.before.empty() || form.after.empty() || !integer(form.after.front()) ||
        !std::all_of(form.before.begin(), form.before.end(), integer))
        return "";
    // Joins the words on both sides of the stop. With 4 before it and 0 1 0 0 ANS after it, the
    // values become 4 0 1 0 0, and the loop ends at ANS so that the next field stays out of the
    // hint.
    std::vector<std::string> values = form.before;
    for (const std::string& w : form.after) {
        if (!integer(w)) break;
        values.push_back(w);
    }
    return "EAS takes its five values separated by commas: EAS = " + InputBasis::joined_Words(values);
}

}  // namespace

void InputOlvex::read_Properties() {
    // Registered before any parsing, so that the hint is in place if a block stops early.
    add_Stop_Form_Hint(&eas_Form);
    // The actions hold pointers to these tables and the rules write into their entries, so the
    // tables must outlive the parse. The separate sets keep a value read for one kind from
    // counting as a field of another.
    KeywordTables solid, quad, membrane, shell8, truss, nurbs_kl;

    const VRule ws = white_space();
    const VRule bl = blanks();
    // The three solid rules store the matched kind word in this entry, and their shared action
    // reads it to choose which objects to build. The rules write to the entry itself, so it has to
    // stay in place while they are in use.
    StringTable::Entry& element_type = solid.strings["Elementtype"];

    set_Property3DSolid1 solid_action{&solid};
    // The + asks for at least one field but not for particular ones. Missing and repeated fields
    // are left to the action, which runs once the whole block has matched.
    VRule hexa_block = (header(bl, solid) >> named(sp::str_p("SOLIDHEXA1"), element_type) >> white_space() >>
                        +any_Of({choice_Field("INT_TYPE_HEXA", {"FULL", "REDUCED"}, solid), mat_Field(solid),
                                 int_Field("EAS", solid)}))[solid_action];
    VRule tetra_block = (header(bl, solid) >> named(sp::str_p("SOLIDTETRA1"), element_type) >> white_space() >>
                         +any_Of({choice_Field("INT_TYPE_TETRA", {"FULL"}, solid), mat_Field(solid)}))[solid_action];
    VRule penta_block = (header(bl, solid) >> named(sp::str_p("SOLIDPENTA1"), element_type) >> white_space() >>
                         +any_Of({choice_Field("INT_TYPE_PENTA", {"FULL"}, solid), mat_Field(solid),
                                  int_Field("EAS", solid)}))[solid_action];

    set_PropertyQuad1 quad_action{&quad};
    VRule quad_block = (header(bl, quad) >> sp::str_p("QUAD1") >> white_space() >>
                        +any_Of({choice_Field("MODE", {"PSTRAIN", "PSTRESS"}, quad), real_Field("THICKNESS", quad),
                                 mat_Field(quad), choice_Field("INT_TYPE_QUAD", {"FULL"}, quad),
                                 int_Field("EAS", quad)}))[quad_action];

    set_PropertyMembrane1 membrane_action{&membrane};
    // The fields are gathered in a vector because many share one form. The grammar treats them
    // alike; the action decides that PATTERN and the FIB components may be left out while the
    // others with a value may not.
    std::vector<VRule> membrane_fields = {real_Field("THICKNESS", membrane)};
    for (const char* k : {"SIG11", "SIG22", "SIG12", "A_X", "A_Y", "A_Z", "B_X", "B_Y", "B_Z"})
        membrane_fields.push_back(real_Field(k, membrane));
    membrane_fields.push_back(mat_Field(membrane));
    membrane_fields.push_back(choice_Field("LAGRANGE", {"UPDATED", "TOTAL"}, membrane));
    membrane_fields.push_back(choice_Field("PATTERN", {"TRUE", "FALSE"}, membrane));
    for (const char* k : {"FIB1_X", "FIB1_Y", "FIB1_Z", "FIB2_X", "FIB2_Y", "FIB2_Z"})
        membrane_fields.push_back(real_Field(k, membrane));
    // PRESTRESS is a field of its own, not a prefix of the stresses. "PRESTRESS SIG11 = 2.0" is
    // read as two fields, and SIG11 is accepted without the word before it.
    membrane_fields.push_back(bare_Keyword("PRESTRESS"));
    VRule membrane_block =
        (header(bl, membrane) >> sp::str_p("MEMBRANE1") >> white_space() >> +any_Of(membrane_fields))[membrane_action];

    // The EAS list of a shell: integers separated by commas, on one line.
    IntVectorTable::Entry& eas = shell8.int_lists["EAS"];
    // Only the first integer raises the count, while each integer is appended to the value. "0, 0,
    // 0, 0, 0" thus gives count 1 and five values, and the action can treat the list as one
    // definition. The rule accepts a list of any length; the action insists on five.
    VRule eas_list = integer()[sp::increment_a(eas.count)][sp::push_back_a(eas.value)] >> blanks() >>
                     *(sp::ch_p(',') >> blanks() >> integer()[sp::push_back_a(eas.value)]);
    set_PropertyShell8 shell8_action{&shell8};
    // Longer words stand before their own prefixes: RST_ORTHO before RST, QT before Q and TQ
    // before T. With alternatives tried in order, RST placed first would match the start of
    // RST_ORTHO and leave "_ORTHO" unread. Keep this order when adding words.
    VRule shell8_block =
        (header(bl, shell8) >> sp::str_p("SHELL8") >> white_space() >>
         +any_Of({real_Field("THICKNESS", shell8), mat_Field(shell8), choice_Field("INT_TYPE_SHELL8", {"FULL"}, shell8),
                  real_Field("SDC", shell8), field("EAS", eas_list),
                  choice_Field("FORCE", {"XYZ", "RST_ORTHO", "RST"}, shell8),
                  choice_Field("ANS", {"NONE", "QT", "Q", "TQ", "T"}, shell8)}))[shell8_action];

    set_PropertyTruss1 truss_action{&truss};
    // This is the one header built with ws instead of bl, so its lead takes general white space
    // rather than blanks alone.
    VRule truss_block = (header(ws, truss) >> sp::str_p("TRUSS1") >> white_space() >>
                         +any_Of({real_Field("AREA", truss), real_Field("SIG11", truss), mat_Field(truss),
                                  choice_Field("LAGRANGE", {"UPDATED", "TOTAL"}, truss),
                                  bare_Keyword("PRESTRESS")}))[truss_action];

    set_PropertyShell_NURBS_KL nurbs_kl_action{&nurbs_kl};
    VRule nurbs_kl_block =
        (header(bl, nurbs_kl) >> sp::str_p("SHELL_NURBS_KL") >> white_space() >>
         +any_Of({mat_Field(nurbs_kl), real_Field("THICKNESS", nurbs_kl),
                  choice_Field("INT_TYPE_SHELL_NURBS_KL", {"FULL", "USER"}, nurbs_kl), int_Field("GAUSS_U", nurbs_kl),
                  int_Field("GAUSS_V", nurbs_kl)}))[nurbs_kl_action];

    // The kinds are tried in this order, and each reads the header again before its kind word can
    // fail: a TRUSS1 block passes six other rules first. A block's action runs before the next
    // block is read, so each action must leave its tables empty.
    VRule top = white_space() >>
                +(hexa_block | tetra_block | penta_block | quad_block | membrane_block | shell8_block | truss_block |
                  nurbs_kl_block) >>
                white_space();

    // The rules, actions and tables are all locals of this function, so the parsing has to be
    // finished when this call returns.
    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::set_Property3DSolid1::operator()(const char* block_first, const char*) const {
    const char* heading = "Error in InputOlvex::set_Property3DSolid1:";
    IntTable& ints = tables->ints;
    StringTable& strings = tables->strings;
    // Read without a count check, unlike the compulsory fields, because no block can match without
    // a header that carries the ID.
    const int id = ints.value("ID");
    const std::string kind = strings.value("Elementtype");

    // The integration type comes from the keyword of the block's own kind; a
    // type given only under another solid kind's keyword names a rule the
    // property cannot build.
    const char* own = kind == "SOLIDHEXA1" ? "INT_TYPE_HEXA" : kind == "SOLIDTETRA1" ? "INT_TYPE_TETRA" : "INT_TYPE_PENTA";
    // Both a missing type and a repeated one come here. The grammar offers each solid kind only
    // its own keyword, so the search for another kind's keyword serves callers that fill the
    // tables themselves.
    if (strings.count(own) != 1) {
        // The list includes the kind's own keyword, which does no harm: its count is known not to
        // be 1 at this point.
        for (const char* other : {"INT_TYPE_HEXA", "INT_TYPE_TETRA", "INT_TYPE_PENTA"}) {
            if (strings.count(other) == 1)
                OLVEX_FAIL_LINES(heading, std::string("Variable '") + other + "' does not fit solid element type " +
                                              kind + " of property " + std::to_string(id) + "! Exit!");
        }
        OLVEX_FAIL_LINES(heading, "Number of definitions for compulsory variable 'INT_TYPE'",
                         olvex_log::format("of solid element with ID %d is invalid", id));
    }
    const std::string int_type = strings.value(own);
    const int mat = compulsory(heading, ints, "MAT");
    // Without EAS the count is 0. The tetrahedron's grammar has no such field and its constructor
    // takes no count, so the value is used for hexahedra and pentahedra only.
    const int eas = optional(heading, ints, "EAS", 0);

    GlobalObjectManager* registry = InputBasis::get_Registry();
    if (kind == "SOLIDHEXA1") {
        PropertySolidHexa1* first = nullptr;
        // One property object is made for each node count, all under the same ID. Only the first,
        // with 8 nodes, is also added as the basis property, so the ID is entered there once and
        // not three times.
        for (int nodes : {8, 20, 27}) {
            PropertySolidHexa1* p = new PropertySolidHexa1(id, int_type, eas, nodes);
            // The block's place is noted before the object is registered, so it is already on
            // record while the registration runs. The other actions keep the same order.
            model_input::note_Block(p, block_first, "EL-PROP");
            registry->add_PropertySolidHexa1(p, true);
            if (!first) first = p;
        }
        // Only the material's number is stored. The link to the material object is not made here.
        PropertyMaterial_Map[id] = mat;
        registry->add_PropertyBasis(first, true);
    } else if (kind == "SOLIDTETRA1") {
        PropertySolidTetra1* first = nullptr;
        // Same scheme as for the hexahedron: both objects go to the list of their kind, and the
        // one with 4 nodes stands for the ID as basis property.
        for (int nodes : {4, 10}) {
            PropertySolidTetra1* p = new PropertySolidTetra1(id, int_type, nodes);
            model_input::note_Block(p, block_first, "EL-PROP");
            registry->add_PropertySolidTetra1(p, true);
            if (!first) first = p;
        }
        PropertyMaterial_Map[id] = mat;
        registry->add_PropertyBasis(first, true);
    } else {
        PropertySolidPenta1* p = new PropertySolidPenta1(id, int_type, eas);
        model_input::note_Block(p, block_first, "EL-PROP");
        registry->add_PropertyBasis(p, true);
        registry->add_PropertySolidPenta1(p, true);
        PropertyMaterial_Map[id] = mat;
    }
    // Must follow the last use of the values. Otherwise a SOLIDPENTA1 block without EAS, read
    // after a SOLIDHEXA1 block with EAS = 1, would still find a count of 1 and take over that
    // value.
    tables->reset();
}

void InputOlvex::set_PropertyQuad1::operator()(const char* block_first, const char*) const {
    const char* heading = "Error in InputOlvex::set_PropertyQuad1:";
    const int id = tables->ints.value("ID");
    const std::string mode = compulsory(heading, tables->strings, "MODE");
    const int mat = compulsory(heading, tables->ints, "MAT");
    const double thickness = compulsory(heading, tables->doubles, "THICKNESS");
    const std::string int_type = compulsory(heading, tables->strings, "INT_TYPE_QUAD");
    // The only field a quad block may leave out; it then gets 0.
    const int eas = optional(heading, tables->ints, "EAS", 0);

    PropertyQuad1* p = new PropertyQuad1(id, int_type, eas, thickness, mode);
    GlobalObjectManager* registry = InputBasis::get_Registry();
    model_input::note_Block(p, block_first, "EL-PROP");
    registry->add_PropertyBasis(p, true);
    registry->add_PropertyQuad(p, true);
    PropertyMaterial_Map[id] = mat;
    // Clears the three tables the quad grammar writes to, so that the next QUAD1 block counts its
    // fields from zero.
    reset_Tables(tables->ints, tables->doubles, tables->strings);
}

void InputOlvex::set_PropertyMembrane1::operator()(const char* block_first, const char*) const {
    const char* heading = "Error in InputOlvex::set_PropertyMembrane1:";
    const int id = tables->ints.value("ID");
    const int mat = compulsory(heading, tables->ints, "MAT");
    const double thickness = compulsory(heading, tables->doubles, "THICKNESS");
    const double sig11 = compulsory(heading, tables->doubles, "SIG11");
    const double sig22 = compulsory(heading, tables->doubles, "SIG22");
    const double sig12 = compulsory(heading, tables->doubles, "SIG12");
    // Column 0 holds the first direction and column 1 the second, with rows X, Y, Z. A = (1, 0, 0)
    // and B = (0, 1, 0) give the rows (1, 0), (0, 1), (0, 0).
    PropertyMembrane1::Matrix ab(3, 2), fibres(3, 2);
    const char* a_keys[3] = {"A_X", "A_Y", "A_Z"};
    const char* b_keys[3] = {"B_X", "B_Y", "B_Z"};
    // Zero components must be written out too, since each of the six is compulsory.
    for (int i = 0; i < 3; ++i) ab(i, 0) = compulsory(heading, tables->doubles, a_keys[i]);
    for (int i = 0; i < 3; ++i) ab(i, 1) = compulsory(heading, tables->doubles, b_keys[i]);
    const std::string lagrange = compulsory(heading, tables->strings, "LAGRANGE");
    // True only when PATTERN is given exactly once and says TRUE. Any other count gives false
    // without ending the run.
    const bool pattern = tables->strings.count("PATTERN") == 1 && tables->strings.value("PATTERN") == "TRUE";
    // Each fibre component: its own value when given once, else A's or B's.
    const char* fibre_keys[2][3] = {{"FIB1_X", "FIB1_Y", "FIB1_Z"}, {"FIB2_X", "FIB2_Y", "FIB2_Z"}};
    // The choice is made per component, not per vector. With A = (0, 1, 0) and FIB1_X = 0.5 alone,
    // the first fibre becomes (0.5, 1, 0). Nothing is normalized here. The matrix ab must be
    // filled before this loop.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 3; ++i)
            fibres(i, c) =
                tables->doubles.count(fibre_keys[c][i]) == 1 ? tables->doubles.value(fibre_keys[c][i]) : ab(i, c);
    // Written as a negated comparison so that a value that is not a number is refused as well;
    // "thickness <= 0.0" would let it pass.
    if (!(thickness > 0.0)) refuse_Size("Membrane1", id, "Thickness", "THICKNESS", thickness, block_first);
    check_Prestress(heading, id, {{"SIG11", sig11}, {"SIG22", sig22}, {"SIG12", sig12}});

    // Thickness and the three stresses are all doubles in a row, so swapped arguments would still
    // compile. The shear stress comes last.
    PropertyMembrane1* p = new PropertyMembrane1(id, thickness, sig11, sig22, sig12, ab, lagrange, pattern, fibres);
    model_input::note_Block(p, block_first, "EL-PROP");
    InputBasis::get_Registry()->add_PropertyBasis(p, true);
    // A second, typed pointer to the object just registered, stored under the property's ID.
    MembraneProperty_Map[id] = p;
    PropertyMaterial_Map[id] = mat;
    reset_Tables(tables->ints, tables->doubles, tables->strings);
}

void InputOlvex::set_PropertyTruss1::operator()(const char* block_first, const char*) const {
    const char* heading = "Error in InputOlvex::set_PropertyTruss1:";
    const int id = tables->ints.value("ID");
    const int mat = compulsory(heading, tables->ints, "MAT");
    const double area = compulsory(heading, tables->doubles, "AREA");
    const double sig11 = compulsory(heading, tables->doubles, "SIG11");
    const std::string lagrange = compulsory(heading, tables->strings, "LAGRANGE");
    // The checks come before the object is created, so a refused truss leaves nothing in the
    // registry or the maps.
    if (!(area > 0.0)) refuse_Size("Truss1", id, "Area", "AREA", area, block_first);
    check_Prestress(heading, id, {{"SIG11", sig11}});

    PropertyTruss1* p = new PropertyTruss1(id, area, sig11, lagrange);
    GlobalObjectManager* registry = InputBasis::get_Registry();
    model_input::note_Block(p, block_first, "EL-PROP");
    registry->add_PropertyBasis(p, true);
    // The truss is registered twice, as a basis property and in the list of its own kind, with the
    // same pointer.
    registry->add_PropertyTruss(p, true);
    PropertyMaterial_Map[id] = mat;
    reset_Tables(tables->ints, tables->doubles, tables->strings);
}

void InputOlvex::set_PropertyShell8::operator()(const char* block_first, const char*) const {
    const char* heading = "Error in InputOlvex::set_PropertyShell8:";
    const int id = tables->ints.value("ID");
    const int mat = compulsory(heading, tables->ints, "MAT");
    const std::string int_type = compulsory(heading, tables->strings, "INT_TYPE_SHELL8");
    // The default of 1.0 applies when the block has no SDC.
    const double sdc = optional(heading, tables->doubles, "SDC", 1.0);
    // Taken as a copy, so the values remain usable whatever happens to the table, which is emptied
    // at the end.
    const std::vector<int> eas = compulsory(heading, tables->int_lists, "EAS");
    const std::string ans = compulsory(heading, tables->strings, "ANS");
    const std::string force = compulsory(heading, tables->strings, "FORCE");
    // A shell may omit its thickness. The flag records whether one was given, and -1.0 only fills
    // the place when it was not, so test the flag and not the number.
    const bool has_thickness = tables->doubles.count("THICKNESS") == 1;
    const double thickness = optional(heading, tables->doubles, "THICKNESS", -1.0);
    // A thickness given must be positive: a shell of no or negative
    // thickness would be reported as an inverted element when built.
    if (has_thickness && !(thickness > 0.0)) refuse_Size("Shell8", id, "Thickness", "THICKNESS", thickness, block_first);
    // Must precede the range check, which indexes five entries without looking at the size.
    if (eas.size() != 5) OLVEX_FAIL_LINES(heading, "wrong size of EAS");
    // Each count sizes the element's EAS matrices: it is bounded by the
    // largest count of its group in the element's table of modes.
    const char* const groups[5] = {"membrane", "bending", "thickness", "transverse shear constant",
                                   "transverse shear linear"};
    // The limits follow the order of the group names, which is also the order of the values in the
    // input. All three must stay in step.
    const int largest[5] = {7, 7, 9, 4, 4};
    // Zero is allowed for each group, and the limits themselves are too: 7, 7, 9, 4, 4 passes.
    // With 4, 0, 10, 0, 0 the run ends at the third value, reported as the thickness group,
    // because 10 exceeds 9.
    for (int g = 0; g < 5; ++g)
        if (eas[static_cast<size_t>(g)] < 0 || eas[static_cast<size_t>(g)] > largest[g])
            OLVEX_FAIL_LINES(heading, "Property " + std::to_string(id) + ": EAS count " +
                                          std::to_string(eas[static_cast<size_t>(g)]) + " of the " + groups[g] +
                                          " group is out of range: the shell8 element has 0 to " +
                                          std::to_string(largest[g]) + " " + groups[g] + " parameters! Exit!");

    PropertyShell8* p = new PropertyShell8(id, has_thickness, thickness, int_type, eas, sdc, force, ans);
    model_input::note_Block(p, block_first, "EL-PROP");
    InputBasis::get_Registry()->add_PropertyBasis(p, true);
    Shell8Property_Map[id] = p;
    PropertyMaterial_Map[id] = mat;
    reset_Tables(tables->ints, tables->doubles, tables->strings);
    // The list table needs its own reset. Without it the next SHELL8 block would append its five
    // values to the old five and raise the count to 2.
    reset_Int_Vector_Table(tables->int_lists);
}

void InputOlvex::set_PropertyShell_NURBS_KL::operator()(const char* block_first, const char*) const {
    const char* heading = "Error in InputOlvex::set_PropertyShell_NURBS_KL:";
    const int id = tables->ints.value("ID");
    // -1 stands for "not given". It can't be confused with an input value, because the loop
    // refuses a given count below 1.
    int gauss[2] = {-1, -1};
    const char* gauss_keys[2] = {"GAUSS_U", "GAUSS_V"};
    for (int i = 0; i < 2; ++i) {
        const int count = tables->ints.count(gauss_keys[i]);
        if (count == 1) {
            gauss[i] = tables->ints.value(gauss_keys[i]);
            if (gauss[i] < 1)
                OLVEX_FAIL_LINES(heading,
                                 std::string("Optional variable '") + gauss_keys[i] + "' can't be smaller then 1");
        } else if (count != 0) {
            // Reached when the same Gauss count is given more than once; a count of 0 is accepted
            // and leaves -1 in place.
            OLVEX_FAIL_LINES(heading, count_Message("Optional", gauss_keys[i], count));
        }
    }
    const int mat = compulsory(heading, tables->ints, "MAT");
    const std::string int_type = compulsory(heading, tables->strings, "INT_TYPE_SHELL_NURBS_KL");
    // FULL is valid only without Gauss counts, and USER only with both. USER with GAUSS_U = 3
    // alone leaves the pair (3, -1) and ends the run, as does FULL with any Gauss count.
    const bool full_ok = int_type == "FULL" && gauss[0] == -1 && gauss[1] == -1;
    const bool user_ok = int_type == "USER" && gauss[0] >= 1 && gauss[1] >= 1;
    if (!full_ok && !user_ok)
        OLVEX_FAIL_LINES(heading, "Compulsory variable 'INT_TYPE_SHELL_NURBS_KL' is not correct defined");
    // The thickness is optional here too, and the constructor receives the flag along with the
    // value.
    const bool has_thickness = tables->doubles.count("THICKNESS") == 1;
    const double thickness = optional(heading, tables->doubles, "THICKNESS", -1.0);

    PropertyShell_NURBS_KL* p = new PropertyShell_NURBS_KL(id, has_thickness, thickness, int_type, gauss[0], gauss[1]);
    model_input::note_Block(p, block_first, "EL-PROP");
    InputBasis::get_Registry()->add_PropertyBasis(p, true);
    NurbsKLProperty_Map[id] = p;
    PropertyMaterial_Map[id] = mat;
    // Without this reset, Gauss counts from a USER block would still be present for a following
    // FULL block and make it invalid.
    reset_Tables(tables->ints, tables->doubles, tables->strings);
}
