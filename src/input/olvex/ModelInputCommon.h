#ifndef OLVEX_INPUT_OLVEX_MODELINPUTCOMMON_H
#define OLVEX_INPUT_OLVEX_MODELINPUTCOMMON_H

// Helpers shared by the grammars and actions of the input sections: keyword
// count checks and their messages (model definition, solvers, analyses).

#include "input/KeywordTable.h"
#include "output/LogSinks.h"

#include <map>
#include <string>
#include <vector>

class AnalysisDynamicBasis;
class CompCase;
class Domain;

namespace model_input {

// The lines of a fault report: the heading, every message in order, "Exit!".
std::vector<std::string> fault_Lines(const std::string& heading, const std::vector<std::string>& messages);
// The line that names the block at fault: "Error in block: <block> <id>".
std::string block_Line(const char* block, int id);
// The same with `first` (the block at fault) between the heading and the messages.
std::vector<std::string> fault_Lines(const std::string& heading, const std::string& first,
                                     const std::vector<std::string>& messages);

inline std::string count_Message(const char* kind, const char* keyword, int count) {
    return std::string(kind) + " variable '" + keyword + "' has been defined " + std::to_string(count) + " times";
}

// A compulsory keyword: its value when given exactly once, else the run ends
// with "Compulsory variable '<KEY>' has been defined <n> times" (and, for a
// keyword not given, the line on where its block ended early: see
// add_Block_Stop).
// (Defined out of line for the value types of the tables: log statements may
// not stand in inline functions.)
template <class T>
T compulsory(const char* heading, KeywordTable<T>& table, const char* keyword);

// An optional keyword: the default when not given, its value when given
// once; given more often, the run ends with "Optional variable '<KEY>' has
// been defined <n> times".
template <class T>
T optional(const char* heading, KeywordTable<T>& table, const char* keyword, const T& default_value);

// For readers that collect every fault of a block before they report: a
// keyword wanted exactly once adds "Compulsory variable '<KEY>' not defined!"
// when absent and "<prefix> variable '<KEY>' defined multiple times!" when
// repeated.
inline void check_Compulsory(std::vector<std::string>& messages, int count, const char* key,
                             const char* multiple_prefix) {
    if (count == 0) messages.push_back(std::string("Compulsory variable '") + key + "' not defined!");
    if (count > 1) messages.push_back(std::string(multiple_prefix) + " variable '" + key + "' defined multiple times!");
}

// Appends the line on where the block of the running action ended early
// (InputBasis::block_Stop_Line), for a refusal of a field it lacks; nothing
// when the block ended in order or the line is there already.
void add_Block_Stop(std::vector<std::string>& lines);
// Whether the field `key`, which the action found not given, stands in the
// text of its block (starting at `block_first`) after where the block ended
// early: the fields after the stop were not read, so the field is not
// absent, and the stop line (add_Block_Stop) says what happened.
bool unread_After_Stop(const char* block_first, const char* key);

// Solution controls that can never be met are refused: with the keywords
// given once, an iteration limit below 1 adds "Variable '<KEY>' = <n>: an
// iteration limit must be at least 1!" and a tolerance not greater than 0
// adds "Variable '<KEY>' = <x>: a tolerance must be greater than 0!". A null
// iteration key checks the tolerance alone (also for analyses that read a
// limit of 0 or less as "no iteration": form finding, cutting patterns).
void check_Solution_Controls(std::vector<std::string>& messages, IntTable& ints, const char* iteration_key,
                             DoubleTable& doubles, const char* tolerance_key);

// Values whose products in the element matrices (areas, volumes, strains
// times moduli, prestress times thickness) would overflow or underflow:
// a coordinate, modulus or prestress above 1e50 in magnitude, or a modulus
// that is not 0 but below 1e-50. "" when the value is usable, else
// "<what> = <value> is outside <range>: the element matrices would not stay
// finite!", the value written by read_Back_Text.
std::string magnitude_Fault(const std::string& what, double value, bool modulus);
// A value as a message writes it: in %g form with the fewest significant
// digits that read back as the same double ("1e+300", "1.00000001e+50"), so
// a value just outside a bound does not show as the bound itself.
std::string read_Back_Text(double value);

// The line naming the field of the innermost live Reference (see below)
// that looked up `kind` `id` and found nothing (or an object of another
// kind): "<field> of <BLOCK> <id> (<place>) names <KIND> <id>, which no block
// defines! Exit!"; "" outside a Reference. `kind` is a registry kind
// ("Node", "SolverLin"), a reader's name of a kind ("Output block", "Comp
// case") or a block keyword.
std::string missing_Reference_Line(const char* kind, int id);

// The object that the ID under `key` names in `map`; null when the keyword
// is not given once, and null with "<what> with ID <n> does not exist!" when
// the ID names none. Under a live Reference the line naming its field is
// added to `notes` (when given).
template <class Map, class Table>
typename Map::mapped_type look_Up_Id(std::vector<std::string>& messages, const Map& map, Table& table,
                                     const char* key, const char* what, std::vector<std::string>* notes = nullptr) {
    if (table.count(key) != 1) return nullptr;
    const int ref = table.value(key);
    auto it = map.find(ref);
    if (it == map.end() || !it->second) {
        messages.push_back(std::string(what) + " with ID " + std::to_string(ref) + " does not exist!");
        std::string note = missing_Reference_Line(what, ref);
        if (notes && !note.empty()) notes->push_back(std::move(note));
        return nullptr;
    }
    return it->second;
}

// The block whose fields an action reads: its keyword, its ID and where it
// starts (a position in a reader's buffer), for the lines naming a field
// whose reference finds nothing.
struct BlockPlace {
    const char* block = nullptr;
    int id = 0;
    const char* position = nullptr;
};

// The faults a block action collects to report them all at once: counts of
// keywords and IDs that must name a block (see check_Compulsory and
// look_Up_Id). With the block's place set, a reference that finds nothing
// also adds the line naming its field, block and place to `notes`; they
// stand below the messages and their "Exit!" (see lines()).
struct BlockFaults {
    std::vector<std::string> messages;
    std::vector<std::string> notes;
    BlockPlace place;

    // A keyword wanted exactly once (see check_Compulsory); when it is
    // absent, the line on where the block ended early joins the notes.
    void compulsory(int count, const char* key, const char* multiple_prefix);
    // Adds the message when a keyword is given more than once.
    void at_Most_Once(int count, const std::string& message) {
        if (count > 1) messages.push_back(message);
    }
    template <class Map, class Table>
    typename Map::mapped_type look_Up(const Map& map, Table& table, const char* key, const char* what);
    // The report: the heading, the messages, "Exit!", then the notes.
    std::vector<std::string> lines(const std::string& heading) const;
    // A compulsory reference: its count, then the block it names.
    template <class Map, class Table>
    typename Map::mapped_type compulsory_Block(const Map& map, Table& table, const char* key, const char* what) {
        compulsory(table.count(key), key, "Compulsory");
        return look_Up(map, table, key, what);
    }
};

// --- blocks kept by ID in the reader's maps ------------------------------
// Where the block (or record) that built an object was read: its start in a
// reader's buffer, the keyword that names it in messages ("EL-PART",
// "NODE"; null for the kind's own block keyword), what one ID names ("block",
// "node", "element") and, for a typed block, its type word. The place is
// worked out only when a message is written.
struct BlockNote {
    const char* position = nullptr;
    const char* keyword = nullptr;
    const char* noun = "block";
    const char* type = nullptr;
};
// The message on a TYPE line of the general LD-ELEM block [first, last)
// that its rule does not read: the line, what it lacks or what it should
// be, and the form of the line.
std::string refused_Type_Line(int load_id, const char* first, const char* last);
// The same for a NODE line of a node block.
std::string refused_Node_Line(const char* first, const char* last);

// Notes where the block of `object` starts (a position in a reader's
// buffer); the other fields as in BlockNote.
void note_Block(const void* object, const char* block_first, const char* keyword = nullptr,
                const char* noun = "block", const char* type = nullptr);
inline void note_Block_Location(const void* object, const char* block_first) { note_Block(object, block_first); }
// The note of `object`, or null.
const BlockNote* block_Note(const void* object);
// Where the block kept under an object was read ("<file> line <n>"), or "".
std::string block_Location(const void* object);
// "<KIND> <id> (<place>)" for the block that built `object` (see
// note_Block), "<KIND> <id>" where none is noted.
std::string named_Block(const char* kind, int id, const void* object);
// " (<file> line <n>)" of a position in a reader's buffer (where a block
// starts), for the end of a message; "" where no reader holds it. It counts
// the lines up to the position: call it only for a message that is written.
std::string place_Note(const char* position);
// "<KIND> <id> is given twice (<earlier place> and <this place>)", where
// `earlier` is the object kept under the ID (see note_Block).
std::string given_Twice(const char* kind, int id, const void* earlier, const char* block_first);
// The message on a second block of one kind and ID: "<KIND> <id> is given
// twice (<earlier place> and <this place>): a block ID names one block only!
// Exit!" One block read twice (its file included twice, or the master file
// included in itself) names its place once: "(<place>, read twice: the file
// is included twice)" or "... the master file includes itself)".
std::string repeated_Block_Message(const char* kind, int id, const void* earlier, const char* block_first);
// Ends the run under the heading with that message when `earlier` (the
// object kept under the ID) is not null.
void refuse_Repeated_Object(const char* heading, const char* kind, int id, const void* earlier,
                            const char* block_first);

// Refuses a block whose kind and ID `map` already holds (a null entry counts
// as absent); call before the block's object is built.
template <class Map>
void refuse_Repeated_Block(const char* heading, const Map& map, int id, const char* kind, const char* block_first) {
    auto it = map.find(id);
    if (it != map.end()) refuse_Repeated_Object(heading, kind, id, it->second, block_first);
}
// Ends the run on a repeated ID with the refusal's fixed lines (`fixed`)
// first and, below them, the line naming both places (when `earlier`, the
// object kept under the ID, is not null).
[[noreturn]] void refuse_Repeated_With(const std::vector<std::string>& fixed, const char* kind, int id, const void* earlier,
                          const char* block_first);
// Keeps an object read until the process ends, reachable also where no
// problem or analysis of the run uses it and the reader's maps, which are
// static, are gone (the objects the registry owns are held by it).
void keep_Until_Exit(const void* object);
// Keeps an object whose block a later one of its ID replaced: like every
// object read, it lives until the process ends (objects read before the
// later block may point to it), but no map holds it any more.
inline void keep_Replaced(const void* object) { keep_Until_Exit(object); }
// A kind whose later block of an ID replaces the earlier one: when
// `earlier` is not null, warns under "Warning in <action>:" with "<KIND>
// <id> is given twice (<earlier place> and <this place>): the later block
// (<this place>) is used." (`what` in place of "block", e.g. "line").
void warn_Replaced_Object(const char* action, const char* kind, int id, const void* earlier,
                          const char* block_first, const char* what = "block");
// A kind whose earlier block of an ID stays in use: when `earlier` is not
// null, warns under "Warning in <action>:" with "<KIND> <id> is given twice
// (<earlier place> and <this place>): the earlier block (<earlier place>) is
// used."
void warn_Kept_Object(const char* action, const char* kind, int id, const void* earlier, const char* block_first);
template <class Map>
void warn_Replaced_Block(const char* action, const Map& map, int id, const char* kind, const char* block_first) {
    auto it = map.find(id);
    if (it == map.end()) return;
    warn_Replaced_Object(action, kind, id, it->second, block_first);
    keep_Replaced(it->second);
}
// Keeps the block's object in `map` under its ID and notes where the block
// stands, for the message of a later block of the same ID.
template <class Map>
void keep_Block(Map& map, int id, typename Map::mapped_type object, const char* block_first) {
    map[id] = object;
    note_Block(object, block_first);
}
// The same for a kind whose later block of an ID replaces the earlier one,
// with the warning of warn_Replaced_Object.
template <class Map>
void replace_Block(const char* action, Map& map, int id, const char* kind, typename Map::mapped_type object,
                   const char* block_first) {
    warn_Replaced_Block(action, map, id, kind, block_first);
    keep_Block(map, id, object, block_first);
}

// --- references that find nothing -----------------------------------------
// What makes the registry look-ups that run while a Reference lives: the
// field as the message names it ("Field 'SOLVER'", "The node list"), the
// block and its ID (a null block: a line of no block ID, named by its place
// alone), where the block starts, and for a solver the type the field takes. A
// look-up that fails then names them below the registry's lines. Nothing is
// worked out unless a look-up fails.
class Reference {
public:
    Reference(const char* field, const char* block, int block_id, const char* position,
              const char* needs = nullptr);
    ~Reference();
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    const char* field;
    const char* block;
    int block_id;
    const char* position;
    const char* needs;
    // Where set, what the line says the field names, in place of the kind
    // and ID of the failed look-up and ", which no block defines" (for a
    // field whose look-up runs on what the block it names holds).
    const char* names = nullptr;

private:
    const Reference* outer_;
};
// The result of `look_up` (registry look-ups) run under a Reference.
template <class F>
auto referenced(const char* field, const char* block, int block_id, const char* position, const char* needs,
                F look_up) {
    Reference ref(field, block, block_id, position, needs);
    return look_up();
}
// A reference field of a block: its look-ups run under a Reference naming
// "Field '<key>'" of the block at `place`.
template <class F>
auto referenced_Field(const BlockPlace& place, const char* key, F look_up, const char* needs = nullptr) {
    const std::string field = std::string("Field '") + key + "'";
    Reference ref(field.c_str(), place.block, place.id, place.position, needs);
    return look_up();
}

// "Field '<key>' of <BLOCK> <id> (<place>) <rest>": a line on a reference
// field that names a block of the wrong kind or type.
std::string field_Line(const BlockPlace& place, const char* key, const std::string& rest);

template <class Map, class Table>
typename Map::mapped_type BlockFaults::look_Up(const Map& map, Table& table, const char* key, const char* what) {
    if (!place.block) return look_Up_Id(messages, map, table, key, what);
    return referenced_Field(place, key, [&] { return look_Up_Id(messages, map, table, key, what, &notes); });
}
// A reference that may come to nothing (an ID under which nothing was
// read): the run goes on, with a warning under "Warning in <action>:" and
// "<field> of <BLOCK> <id> (<place>) names <target>: <effect>." below it.
void warn_Reference_To_Nothing(const char* action, const char* field, const char* block, int block_id,
                               const char* position, const std::string& target, const std::string& effect);
// The target of that warning for an ID of a block kind: "<KIND> <n>, which
// no block defines", or, where a block of that kind and ID stands in the
// input, "<KIND> <n> (<place>), which <holds_nothing>".
std::string block_Reference_Target(const char* kind, int id, const std::string& holds_nothing);
// The types a field takes that names a linear or an eigenvalue solver.
extern const char* const kLinearSolverTypes;
extern const char* const kEigenSolverTypes;
// Why a MASTERJOB entry names no problem, for the line below the registry's
// refusal: "MASTERJOB = <KIND> <id> (<place>): ..." naming the block of that
// kind and ID that was not read, with its type and the reference fields that
// name a block of another kind, or saying that no such block exists.
std::string missing_Job_Line(const std::string& kind, int id, const char* problem_first);

// The line below the refusal of the PC-OUT block `id` starting at
// `block_first` that finds its ID and type given twice: the PC-OUT block
// right before it holds no switch, so its head was read and not taken.
// "The head line before PC-OUT <id> (<place>) names PC-OUT <n> (<place>),
// which holds no switch: ...! Exit!"; "" when no such block stands there.
std::string switchless_Output_Before(const char* block_first, int id);

// A static analysis whose load case gives it nothing to solve for: no
// SPC-NONZERO condition and no load, or, where `own_curves_at_start` (the
// analysis reads a load's own LD-CURVE at time 0 in every step, as
// nonlinear statics does), only loads whose own curve is 0 there. Warns
// under "Warning in <action>:" with a line naming the load case, the
// analysis and, for a curve, the LD-CURVE block and its value. Where an
// element of `domain` holds a prestress (which moves a structure where it is
// not in equilibrium) the line says that only the prestress acts, in place
// of zero displacements.
void warn_Zero_Load_Case(const char* action, const CompCase* comp_case, int analysis_id, const char* type,
                         bool own_curves_at_start, const Domain* domain);

// Lets the registry's messages name where repeated and missing objects of
// the reader stand (see Reference and note_Block), and the messages of the
// model's layers the blocks that made an object (input_names).
void install_Registry_Notes();

// Ends the run under the heading with "<what> with ID <id> does not exist!
// Exit!" and, under a live Reference, the line naming its field.
[[noreturn]] void refuse_Missing(const char* heading, const char* what, int id);
// The object a block refers to by ID in a reader-side map, or the run ends
// with refuse_Missing.
template <class T>
T* existing(const std::map<int, T*>& map, int id, const char* heading, const char* what) {
    auto it = map.find(id);
    if (it == map.end() || !it->second) refuse_Missing(heading, what, id);
    return it->second;
}
// The line below a reader's own refusal of an ID its field names, for the
// readers that collect their faults: "Field '<key>' of <block> <block_id>
// (<place>) names <kind> <id>, which no block defines! Exit!" (the form of
// missing_Reference_Line).
std::string missing_Field_Line(const char* key, const char* block, int block_id, const char* position,
                               const char* kind, int id);
// The same for the field `key` of the block at `place`.
template <class T>
T* existing_Field(const std::map<int, T*>& map, int id, const char* heading, const char* what, const BlockPlace& place,
                  const char* key) {
    return referenced_Field(place, key, [&] { return existing(map, id, heading, what); });
}
// "Analysis with ID <id> defined multiple times! Exit!"
std::string repeated_Analysis_Line(int id);
// Ends the run under the heading with that line, and the line naming both
// blocks' places below it, when `map` already holds the ID.
template <class Map>
void refuse_Repeated_Analysis(const char* heading, const Map& map, int id, const char* block_first,
                              const char* kind = "PC-ANALYSIS") {
    auto it = map.find(id);
    if (it != map.end()) refuse_Repeated_With({heading, repeated_Analysis_Line(id)}, kind, id, it->second, block_first);
}

// The ALGORITHM keyword of a time integrator, "unknown" for another kind.
std::string dynamic_Algorithm_Name(AnalysisDynamicBasis* analysis);

// --- counts read from the input -------------------------------------------
// A count field (steps, iterations) below the least value that means
// anything: "<block>: <KEY> = <value> is not valid, it must be at least
// <least>!"; "" when the value is valid.
std::string count_Below_Least(const std::string& block, const char* key, int value, int least);
// For readers that collect their faults: adds that message when the field
// is given exactly once and is too small.
inline void check_Least_Count(std::vector<std::string>& messages, const std::string& block, KeywordTable<int>& table,
                              const char* key, int least) {
    if (table.count(key) != 1) return;
    std::string message = count_Below_Least(block, key, table.value(key), least);
    if (!message.empty()) messages.push_back(std::move(message));
}
// For readers that stop at the first fault: reports the message (with
// "Exit!") under the heading and ends the run; otherwise returns the value.
int at_Least(const char* heading, const std::string& block, const char* key, int value, int least);

}  // namespace model_input

#endif
