#include "input/olvex/ModelInputCommon.h"

#include "control/analysis/dynamic/AnalysisDynamicBasis.h"
#include "control/Domain.h"
#include "control/GlobalObjectManager.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/bound_con/ElementLoadBasis.h"
#include "fem_kernel/bound_con/LoadCurveDiscrete.h"
#include "fem_kernel/bound_con/NodeLoad.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcNonZero.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "input/InputBasis.h"
#include "input/olvex/InputOlvex.h"
#include "output/InputNames.h"
#include "output/LogSinks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <functional>
#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <unordered_map>

namespace model_input {

std::vector<std::string> fault_Lines(const std::string& heading, const std::vector<std::string>& messages) {
    std::vector<std::string> lines{heading};
    lines.insert(lines.end(), messages.begin(), messages.end());
    lines.push_back("Exit!");
    return lines;
}

std::string block_Line(const char* block, int id) {
    return std::string("Error in block: ") + block + " " + std::to_string(id);
}

std::vector<std::string> fault_Lines(const std::string& heading, const std::string& first,
                                     const std::vector<std::string>& messages) {
    std::vector<std::string> lines{first};
    lines.insert(lines.end(), messages.begin(), messages.end());
    return fault_Lines(heading, lines);
}

template <class T>
T compulsory(const char* heading, KeywordTable<T>& table, const char* keyword) {
    const int count = table.count(keyword);
    if (count != 1) {
        // A field not read because its block ended early before it: where
        // the block ended, in place of its count.
        if (count == 0 && InputBasis::field_Unread_After_Stop(keyword))
            OLVEX_FAIL_LINES(heading, InputBasis::block_Stop_Line());
        olvex_log::Lines lines{heading, count_Message("Compulsory", keyword, count)};
        // A field missing, and its block ended early: where it ended.
        if (count == 0) add_Block_Stop(lines);
        OLVEX_FAIL_LINES(lines);
    }
    return table.value(keyword);
}

template <class T>
T optional(const char* heading, KeywordTable<T>& table, const char* keyword, const T& default_value) {
    const int count = table.count(keyword);
    if (count == 0) return default_value;
    if (count != 1) OLVEX_FAIL_LINES(heading, count_Message("Optional", keyword, count));
    return table.value(keyword);
}

// The value types of the keyword tables.
#define OLVEX_KEYWORD_VALUE(T)                                            \
    template T compulsory<T>(const char*, KeywordTable<T>&, const char*); \
    template T optional<T>(const char*, KeywordTable<T>&, const char*, const T&);
OLVEX_KEYWORD_VALUE(int)
OLVEX_KEYWORD_VALUE(double)
OLVEX_KEYWORD_VALUE(std::string)
OLVEX_KEYWORD_VALUE(std::vector<int>)
OLVEX_KEYWORD_VALUE(std::vector<double>)
OLVEX_KEYWORD_VALUE(std::vector<std::string>)
#undef OLVEX_KEYWORD_VALUE

namespace {

// The notes of every object read, kept for the whole run (one per element
// and node of a model): 24 bytes a note in one array instead of a hash
// node of its own each (64 bytes with the heap's overhead, 15 MB for a
// model of 200,000 elements). A note holds its position and the index of
// its (keyword, noun, type), of which a run has a handful. Notes are
// appended in the order they are made; a look-up, which only a message
// asks for, sorts them by object first (the later note of an object, one
// built at a freed object's address, replacing the earlier) unless few
// were added since, which it then searches newest first.
class NoteTable {
public:
    void add(const void* object, const BlockNote& note) {
        entries.push_back(Entry{object, note.position, kind_Of(note)});
    }

    const BlockNote* find(const void* object) {
        if (entries.size() - sorted > kUnsortedSearch) sort_All();
        for (std::size_t k = entries.size(); k-- > sorted;)
            if (entries[k].object == object) return materialized(entries[k]);
        const auto end = entries.begin() + static_cast<std::ptrdiff_t>(sorted);
        const auto it = std::lower_bound(entries.begin(), end, object, [](const Entry& e, const void* o) {
            return std::less<const void*>()(e.object, o);
        });
        return it != end && it->object == object ? materialized(*it) : nullptr;
    }

private:
    struct Entry {
        const void* object;
        const char* position;
        std::uint32_t kind;
    };
    static constexpr std::size_t kUnsortedSearch = 1024;

    std::uint32_t kind_Of(const BlockNote& note) {
        for (std::size_t k = 0; k < kinds.size(); ++k)
            if (kinds[k].keyword == note.keyword && kinds[k].noun == note.noun && kinds[k].type == note.type)
                return static_cast<std::uint32_t>(k);
        kinds.push_back(BlockNote{nullptr, note.keyword, note.noun, note.type});
        return static_cast<std::uint32_t>(kinds.size() - 1);
    }

    // The note of an entry, valid until the next look-up.
    const BlockNote* materialized(const Entry& e) {
        found = kinds[e.kind];
        found.position = e.position;
        return &found;
    }

    // By object, the last note of each object kept.
    void sort_All() {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return std::less<const void*>()(a.object, b.object); });
        std::size_t out = 0;
        for (std::size_t k = 0; k < entries.size(); ++k) {
            if (k + 1 < entries.size() && entries[k + 1].object == entries[k].object) continue;
            entries[out++] = entries[k];
        }
        entries.resize(out);
        sorted = out;
    }

    std::vector<Entry> entries;
    std::size_t sorted = 0;  // entries [0, sorted) are sorted by object, each object once
    std::vector<BlockNote> kinds;
    BlockNote found;
};

NoteTable& block_Notes() {
    static NoteTable notes;
    return notes;
}

// "a" or "an" before a noun.
std::string with_Article(const std::string& noun) {
    const bool vowel = !noun.empty() && std::string("aeiou").find(noun[0]) != std::string::npos;
    return (vowel ? "an " : "a ") + noun;
}

// "<KIND> <id> is given twice (<first> and <second>)". One place twice is
// one block read twice: its file was read twice, included twice or, for the
// master file, included in itself.
std::string twice_Text(const std::string& kind, int id, std::string first, std::string second) {
    const std::string head = kind + " " + std::to_string(id) + " is given twice (";
    if (!first.empty() && first == second) {
        const std::string file = first.substr(0, first.rfind(" line "));
        return head + first + ", read twice: " +
               (file == InputBasis::master_Source_Name() ? "the master file includes itself)"
                                                         : "the file is included twice)");
    }
    if (first.empty()) first = "earlier";
    if (second.empty()) second = "again";
    return head + first + " and " + second + ")";
}

// Where an object that the registry keeps was made: its block, or the
// design model, which makes nodes, elements, conditions and loads of its own.
std::string kept_Place(const void* kept) {
    const std::string place = block_Location(kept);
    if (!place.empty()) return place;
    return InputBasis::get_Registry() && InputBasis::get_Registry()->get_DesignControl() ? "the design model"
                                                                                         : "";
}

std::string registry_Repeat_Line(const char* kind, int id, const void* kept, const void* refused) {
    const BlockNote* note = block_Note(refused);
    if (!note) return "";
    const std::string noun = note->noun ? note->noun : "block";
    return twice_Text(note->keyword ? note->keyword : kind, id, kept_Place(kept), InputBasis::where_Is(note->position)) +
           ": " + with_Article(noun) + " ID names one " + noun + " only! Exit!";
}

const Reference*& current_Reference() {
    static const Reference* current = nullptr;
    return current;
}

// The kind of block a registry kind (or a reader's name of a kind) is given
// by, for the reference line.
const char* block_Keyword_Of(const std::string& kind) {
    static const std::map<std::string, const char*> keywords = {
        // registry kinds
        {"Node", "node"},
        {"Part", "EL-PART"},
        {"Material", "EL-MAT"},
        {"NodeLoad", "LD-NODE"},
        {"ElementLoad", "LD-ELEM"},
        {"BcDirichletBlock", "BC-DIRICHLET"},
        {"LineSearchBasis", "OPT-LINE_SEARCH"},
        {"OptConvergence", "OPT-CONVERGENCE"},
        {"Nurbs2D", "NURBS_TOP"},
        {"CtrlPt", "control point"},
        {"DesignElement", "DE-EL"},
        {"Element", "element"},
        {"Surface", "SURFACE"},
        {"ContactInteraction", "SURFACE-INTERACTION"},
        {"ContactPairing", "CONTACT-PAIR"},
        {"Contact", "CONTACT"},
        {"CompCase", "LD-COM"},
        {"OutputBasis", "PC-OUT"},
        {"AnalysisBasis", "PC-ANALYSIS"},
        {"LoadCurveBasis", "LD-CURVE"},
        // the names of the reader's own maps (see existing) and fields
        {"Output block", "PC-OUT"},
        {"OUTPUT", "PC-OUT"},
        {"Comp case", "LD-COM"},
        {"Domain", "EL-DOMAIN"},
        {"DOMAIN", "EL-DOMAIN"},
        {"Load curve", "LD-CURVE"},
        {"LD-CURVE", "LD-CURVE"},
        {"Reduction scheme", "PC-MODEL_ORDER_REDUCTION"},
        {"Subanalysis", "PC-ANALYSIS"},
        {"Interface", "EL-IF"},
        {"Node set", "ND-SET"}};
    auto found = keywords.find(kind);
    if (found != keywords.end()) return found->second;
    // Kinds of one family each ("PropertyMembrane1", "SolverLin").
    if (kind.compare(0, 8, "Property") == 0) return "EL-PROP";
    if (kind.compare(0, 6, "Solver") == 0) return "PC-SOLVER";
    return nullptr;
}

// Why the block `target` `id`, which stands in the input, built nothing a
// field can name: a PC-OUT block without a switch (the grammar takes one
// at least), an EL-MAT block of the type NONLIN_HOOKE (read, builds no
// material). " (<place>), which ..." or "" when neither holds.
std::string unbuilt_Block(const char* target, int id) {
    if (!target) return "";
    const std::string kind(target);
    if (kind != "PC-OUT" && kind != "EL-MAT") return "";
    const char* head = InputBasis::find_Block_Head(kind, id);
    if (!head) return "";
    const char* head_end = head;
    while (*head_end && *head_end != '\n') ++head_end;
    const std::string head_text(head, head_end);
    const std::string place = " (" + InputBasis::where_Is(head) + ")";
    if (kind == "EL-MAT") {
        const std::string::size_type colon = head_text.find(':');
        std::istringstream words(colon == std::string::npos ? std::string() : head_text.substr(colon + 1));
        std::string type;
        words >> type;
        if (type == "NONLIN_HOOKE") return place + ", a block of type NONLIN_HOOKE, which builds no material";
        return "";
    }
    // The text after the head line, when it is the next block's head (or
    // nothing), holds no switch.
    const char* next = head_end;
    while (*next == '\n' || *next == '\r' || *next == ' ' || *next == '\t' || *next == '\v' || *next == '\f') ++next;
    if (*next && InputBasis::block_Head_Before(next) == kind + " " + std::to_string(id)) return "";
    return place + ", which holds no switch: a PC-OUT block takes at least one (such as DISP = 1)";
}

}  // namespace

namespace {

// The factor of a load's own curve at time 0: 1 without a curve, and 1 for
// a curve that starts later (it is refused when the load is applied).
double factor_At_Start(LoadCurveBasis* curve) {
    if (!curve) return 1.0;
    if (const auto* discrete = dynamic_cast<const LoadCurveDiscrete*>(curve)) {
        const std::vector<double>& times = discrete->get_Times();
        if (times.empty() || times.front() > 1e-6 || times.back() < -1e-6) return 1.0;
    }
    return curve->calc_Factor(0.0);
}

}  // namespace

void warn_Zero_Load_Case(const char* action, const CompCase* comp_case, int analysis_id, const char* type,
                         bool own_curves_at_start, const Domain* domain) {
    if (!comp_case) return;
    for (const BcDirichletBlock* block : comp_case->get_BcDirichletBlocks())
        if (block)
            for (const BcDirichletBasis* condition : block->get_Conditions())
                if (dynamic_cast<const BcDirichletSpcNonZero*>(condition)) return;
    LoadCurveBasis* zero_curve = nullptr;
    auto acts = [&zero_curve, own_curves_at_start](LoadCurveBasis* curve) {
        if (!own_curves_at_start || factor_At_Start(curve) != 0.0) return true;
        if (!zero_curve) zero_curve = curve;
        return false;
    };
    bool any_load = false;
    for (const NodeLoad* load : comp_case->get_Node_Loads())
        if (load) {
            any_load = true;
            if (acts(load->get_Load_Curve())) return;
        }
    for (const ElementLoadBasis* load : comp_case->get_Element_Loads())
        if (load) {
            any_load = true;
            if (acts(load->get_Load_Curve())) return;
        }
    const std::string load_case = named_Block("LD-COM", comp_case->get_ID(), comp_case) + ", the load case of PC-ANALYSIS " +
                                  std::to_string(analysis_id) + " : " + type + ",";
    bool prestressed = false;
    if (domain)
        for (ElementBasis* element : domain->get_Elements()) prestressed = prestressed || element->has_Prestress();
    const char* outcome = prestressed ? "the analysis solves under the prestress of its elements alone (zero "
                                        "displacements where that is in equilibrium)"
                                      : "the analysis solves for zero displacements";
    rWarning("Warning in %s:", action);
    if (!any_load || !zero_curve) {
        rWarning("%s lists no load (TYPE = LD-NODE n or TYPE = LD-ELEM n) and prescribes no displacement: %s.",
                 load_case.c_str(), outcome);
        return;
    }
    rWarning("%s prescribes no displacement, and its loads follow %s, whose value at time 0 is 0: a load's own "
             "curve is read at time 0, so the loads are 0 in every step and %s.",
             load_case.c_str(), named_Block("LD-CURVE", zero_curve->get_ID(), zero_curve).c_str(), outcome);
}

std::string switchless_Output_Before(const char* block_first, int id) {
    // The head line of the block, then the block head above it.
    const char* line = block_first;
    while (*line == '\n' || *line == '\r' || *line == ' ' || *line == '\t') ++line;
    while (line > block_first && line[-1] != '\n') --line;
    const std::string head = InputBasis::block_Head_Before(line - 1);
    const std::string keyword = "PC-OUT ";
    if (head.compare(0, keyword.size(), keyword) != 0) return "";
    const int earlier = std::atoi(head.c_str() + keyword.size());
    const std::string why = unbuilt_Block("PC-OUT", earlier);
    if (why.empty()) return "";
    return "The head line before PC-OUT " + std::to_string(id) + place_Note(line) + " names " + head + why + "! Exit!";
}

std::string missing_Reference_Line(const char* kind, int id) {
    const Reference* ref = current_Reference();
    if (!ref) return "";
    const char* target = block_Keyword_Of(kind);
    std::string line = std::string(ref->field) +
                       (ref->block ? " of " + std::string(ref->block) + " " + std::to_string(ref->block_id) : "") +
                       place_Note(ref->position) + " names ";
    if (ref->names) return line + ref->names + "! Exit!";
    line += std::string(target ? target : kind) + " " + std::to_string(id);
    // A solver of the other family under the ID: the field takes another type.
    GlobalObjectManager* registry = InputBasis::get_Registry();
    const void* other = nullptr;
    if (registry && std::string(kind) == "SolverEigen") other = registry->get_SolverLin_Of_Id(id, false);
    if (registry && std::string(kind) == "SolverLin") other = registry->get_SolverEigen_Of_Id(id, false);
    if (ref->needs) line += " and takes a solver of type " + std::string(ref->needs);
    if (other) {
        const BlockNote* note = block_Note(other);
        line += ": PC-SOLVER " + std::to_string(id);
        if (note) line += " (" + InputBasis::where_Is(note->position) + ")";
        line += note && note->type ? " is of type " + std::string(note->type) : " is a solver of another kind";
        return line + "! Exit!";
    }
    const std::string unbuilt = unbuilt_Block(target ? target : kind, id);
    if (!unbuilt.empty()) return line + unbuilt + "! Exit!";
    return line + ", which no block defines! Exit!";
}

void refuse_Missing(const char* heading, const char* what, int id) {
    olvex_log::Lines lines{heading, std::string(what) + " with ID " + std::to_string(id) + " does not exist! Exit!"};
    const std::string field = missing_Reference_Line(what, id);
    if (!field.empty()) lines.push_back(field);
    OLVEX_FAIL_LINES(lines);
}

std::string missing_Field_Line(const char* key, const char* block, int block_id, const char* position,
                               const char* kind, int id) {
    return referenced_Field(BlockPlace{block, block_id, position}, key, [&] { return missing_Reference_Line(kind, id); });
}

std::string field_Line(const BlockPlace& place, const char* key, const std::string& rest) {
    return std::string("Field '") + key + "' of " + place.block + " " + std::to_string(place.id) +
           place_Note(place.position) + " " + rest;
}

void add_Block_Stop(std::vector<std::string>& lines) {
    std::string stop = InputBasis::block_Stop_Line();
    if (!stop.empty() && std::find(lines.begin(), lines.end(), stop) == lines.end()) lines.push_back(std::move(stop));
}

bool unread_After_Stop(const char* block_first, const char* key) {
    return InputBasis::find_Field_In_Block(block_first, key) && !InputBasis::block_Stop_Line().empty();
}

void BlockFaults::compulsory(int count, const char* key, const char* multiple_prefix) {
    // A field not read because its block ended early before it is not
    // missing: the line on the stop says why.
    if (count == 0 && InputBasis::field_Unread_After_Stop(key)) {
        add_Block_Stop(messages);
        return;
    }
    check_Compulsory(messages, count, key, multiple_prefix);
    if (count == 0) add_Block_Stop(notes);
}

std::vector<std::string> BlockFaults::lines(const std::string& heading) const {
    std::vector<std::string> all = fault_Lines(heading, messages);
    all.insert(all.end(), notes.begin(), notes.end());
    return all;
}

void note_Block(const void* object, const char* block_first, const char* keyword, const char* noun,
                const char* type) {
    // An object built later at a freed object's address replaces its note.
    block_Notes().add(object, BlockNote{block_first, keyword, noun, type});
}

const BlockNote* block_Note(const void* object) { return block_Notes().find(object); }

std::string block_Location(const void* object) {
    const BlockNote* note = block_Note(object);
    return note ? InputBasis::where_Is(note->position) : std::string();
}

std::string named_Block(const char* kind, int id, const void* object) {
    const BlockNote* note = block_Note(object);
    return std::string(kind) + " " + std::to_string(id) + (note ? place_Note(note->position) : std::string());
}

std::string place_Note(const char* position) {
    const std::string place = InputBasis::where_Is(position);
    return place.empty() ? "" : " (" + place + ")";
}

std::string given_Twice(const char* kind, int id, const void* earlier, const char* block_first) {
    return twice_Text(kind, id, block_Location(earlier), InputBasis::where_Is(block_first));
}

std::string repeated_Block_Message(const char* kind, int id, const void* earlier, const char* block_first) {
    return given_Twice(kind, id, earlier, block_first) + ": a block ID names one block only! Exit!";
}

void refuse_Repeated_Object(const char* heading, const char* kind, int id, const void* earlier,
                            const char* block_first) {
    if (earlier) OLVEX_FAIL_LINES(heading, repeated_Block_Message(kind, id, earlier, block_first));
}

void refuse_Repeated_With(const std::vector<std::string>& fixed, const char* kind, int id, const void* earlier,
                          const char* block_first) {
    olvex_log::Lines lines(fixed);
    if (earlier) lines.push_back(repeated_Block_Message(kind, id, earlier, block_first));
    OLVEX_FAIL_LINES(lines);
}

std::string repeated_Analysis_Line(int id) {
    return "Analysis with ID " + std::to_string(id) + " defined multiple times! Exit!";
}

void keep_Until_Exit(const void* object) {
    // Never destroyed, unlike the reader's static maps, so the objects stay
    // reachable until the process has ended.
    static auto* const kept = new std::vector<const void*>();
    kept->push_back(object);
}

void warn_Replaced_Object(const char* action, const char* kind, int id, const void* earlier,
                          const char* block_first, const char* what) {
    if (!earlier) return;
    const std::string here = InputBasis::where_Is(block_first);
    rWarning("Warning in %s:", action);
    rWarning("%s: the later %s (%s) is used.", given_Twice(kind, id, earlier, block_first).c_str(), what,
             here.empty() ? "read last" : here.c_str());
}

void warn_Kept_Object(const char* action, const char* kind, int id, const void* earlier, const char* block_first) {
    if (!earlier) return;
    const std::string kept = block_Location(earlier);
    rWarning("Warning in %s:", action);
    rWarning("%s: the earlier block (%s) is used.", given_Twice(kind, id, earlier, block_first).c_str(),
             kept.empty() ? "read first" : kept.c_str());
}

Reference::Reference(const char* field_, const char* block_, int block_id_, const char* position_,
                     const char* needs_)
    : field(field_), block(block_), block_id(block_id_), position(position_), needs(needs_),
      outer_(current_Reference()) {
    current_Reference() = this;
}

Reference::~Reference() { current_Reference() = outer_; }

std::string missing_Job_Line(const std::string& kind, int id, const char* problem_first) {
    // The MASTERJOB line of the problem block.
    const char* job_line = problem_first ? std::strstr(problem_first, "MASTERJOB") : nullptr;
    std::string line = "MASTERJOB = " + kind + " " + std::to_string(id) +
                       place_Note(job_line ? job_line : problem_first) + ": ";
    const char* head = InputBasis::find_Block_Head(kind, id);
    if (!head) return line + "no " + kind + " block of ID " + std::to_string(id) + " is given! Exit!";
    line += kind + " " + std::to_string(id) + place_Note(head) + " was not read";
    // The type word after the colon of the head line.
    const char* head_end = head;
    while (*head_end && *head_end != '\n') ++head_end;
    const std::string head_text(head, head_end);
    std::istringstream head_words(head_text.substr(std::min(head_text.size(), head_text.find(':') + 1)));
    std::string type;
    if (head_text.find(':') != std::string::npos) head_words >> type;
    // Reference fields ("SOLVER = BC-DIRICHLET 1") that name a block of
    // another kind than the one the field takes, up to the next block head.
    static const std::map<std::string, std::string> takes = {
        {"SOLVER", "PC-SOLVER"}, {"SOLVER_ID", "PC-SOLVER"}, {"EIGEN_SOLVER", "PC-SOLVER"},
        {"LINEAR_SOLVER", "PC-SOLVER"}, {"OUTPUT", "PC-OUT"}, {"COMPCASE", "LD-COM"},
        {"DOMAIN", "EL-DOMAIN"}, {"CURVE", "LD-CURVE"}, {"ANALYSIS", "PC-ANALYSIS"}};
    std::vector<std::string> wrong;
    std::istringstream rest{std::string(head_end)};
    std::string text_line;
    std::getline(rest, text_line);
    while (std::getline(rest, text_line)) {
        std::istringstream words(text_line);
        std::string first_word;
        if (!(words >> first_word)) continue;
        if (first_word.find('-') != std::string::npos && first_word != "=") break;  // the next block
        std::vector<std::string> all{first_word};
        for (std::string w; words >> w;) all.push_back(w);
        for (std::size_t k = 0; k + 2 < all.size(); ++k) {
            auto field = takes.find(all[k]);
            if (field == takes.end() || all[k + 1] != "=" || all[k + 2] == field->second) continue;
            wrong.push_back("field '" + all[k] + "' names " + all[k + 2] +
                            (k + 3 < all.size() ? " " + all[k + 3] : std::string()) + " but takes " + field->second);
        }
    }
    if (!wrong.empty()) {
        line += ":";
        for (std::size_t k = 0; k < wrong.size(); ++k) line += (k ? "; " : " ") + wrong[k];
        return line + "! Exit!";
    }
    if (!type.empty()) return line + ": no " + kind + " type accepts the block; check its type '" + type + "' and its fields! Exit!";
    return line + ": check its fields! Exit!";
}

void warn_Reference_To_Nothing(const char* action, const char* field, const char* block, int block_id,
                               const char* position, const std::string& target, const std::string& effect) {
    rWarning("Warning in %s:", action);
    rWarning("%s of %s %d%s names %s: %s.", field, block, block_id, place_Note(position).c_str(), target.c_str(),
             effect.c_str());
}

std::string block_Reference_Target(const char* kind, int id, const std::string& holds_nothing) {
    const std::string target = std::string(kind) + " " + std::to_string(id);
    const char* head = InputBasis::find_Block_Head(kind, id);
    if (!head) return target + ", which no block defines";
    return target + place_Note(head) + ", which " + holds_nothing;
}

const char* const kLinearSolverTypes = "SANDIA_LDL, CROUT_SKYLINE or MKL_CG";
const char* const kEigenSolverTypes = "EIGEN_SUBSPACE_IT";

namespace {
// The name of an object read from a block, for the messages of the model's
// layers: "<KIND> <id> (<file> line <n>)", or "" for one no block made.
std::string read_Object_Name(const void* object, const char* kind, int id) {
    const BlockNote* note = block_Note(object);
    // A design support becomes the Dirichlet block of its ID.
    if (!note && std::strcmp(kind, "BC-DIRICHLET") == 0) {
        auto support = InputOlvex::DesignSupport_Map.find(id);
        GlobalObjectManager* registry = InputBasis::get_Registry();
        if (support != InputOlvex::DesignSupport_Map.end() && registry &&
            registry->bc_Dirichlet_Blocks().count(id) && registry->bc_Dirichlet_Blocks().at(id) == object)
            return "BC-DIRICHLET " + std::to_string(id) + " (the support of DE-SUP " + std::to_string(id) + ", " +
                   block_Location(support->second) + ")";
    }
    if (!note) return "";
    return std::string(note->keyword ? note->keyword : kind) + " " + std::to_string(id) + place_Note(note->position);
}

std::string read_Object_Type(const void* object) {
    const BlockNote* note = block_Note(object);
    if (note == nullptr) return "";
    if (note->type != nullptr) return note->type;
    // A block noted without its type ("PC-ANALYSIS 3 : STA_GEO_LIN"): the
    // word after the ":" of its head line, while its reader's text lives.
    if (note->position == nullptr || !InputBasis::is_Live_Text(note->position)) return "";
    const char* p = note->position;
    while (*p != '\0' && *p != '\n' && *p != ':') ++p;
    if (*p != ':') return "";
    ++p;
    while (*p == ' ' || *p == '\t') ++p;
    const char* word = p;
    while (std::isupper(static_cast<unsigned char>(*p)) || std::isdigit(static_cast<unsigned char>(*p)) || *p == '_') ++p;
    return std::string(word, p);
}

std::string read_Field_Place(const void* object, const char* key) {
    const BlockNote* note = block_Note(object);
    const char* field = note ? InputBasis::find_Field_In_Block(note->position, key) : nullptr;
    return field ? InputBasis::where_Is(field) : "";
}
}  // namespace

void install_Registry_Notes() {
    GlobalObjectManager::set_Message_Notes(&registry_Repeat_Line, &missing_Reference_Line);
    input_names::install_Name_Note(&read_Object_Name, &read_Object_Type, &block_Location);
    input_names::install_Field_Note(&read_Field_Place);
}

std::string count_Below_Least(const std::string& block, const char* key, int value, int least) {
    if (value >= least) return "";
    return block + ": " + key + " = " + std::to_string(value) + " is not valid, it must be at least " +
           std::to_string(least) + "!";
}

int at_Least(const char* heading, const std::string& block, const char* key, int value, int least) {
    const std::string message = count_Below_Least(block, key, value, least);
    if (!message.empty()) OLVEX_FAIL_LINES(heading, message + " Exit!");
    return value;
}

void check_Solution_Controls(std::vector<std::string>& messages, IntTable& ints, const char* iteration_key,
                             DoubleTable& doubles, const char* tolerance_key) {
    if (iteration_key != nullptr && ints.count(iteration_key) == 1 && ints.value(iteration_key) < 1)
        messages.push_back(std::string("Variable '") + iteration_key + "' = " + std::to_string(ints.value(iteration_key)) +
                           ": an iteration limit must be at least 1!");
    if (doubles.count(tolerance_key) == 1 && !(doubles.value(tolerance_key) > 0.0)) {
        char value[32];
        std::snprintf(value, sizeof value, "%g", doubles.value(tolerance_key));
        messages.push_back(std::string("Variable '") + tolerance_key + "' = " + value +
                           ": a tolerance must be greater than 0!");
    }
}

std::string read_Back_Text(double value) { return read_Back_Number(value, 1); }

std::string magnitude_Fault(const std::string& what, double value, bool modulus) {
    const double largest = 1e50, smallest = 1e-50;
    const double size = std::fabs(value);
    const bool too_large = !(size <= largest);
    const bool too_small = modulus && size > 0.0 && size < smallest;
    if (!too_large && !too_small) return "";
    return what + " = " + read_Back_Text(value) + " is outside " + (modulus ? "1e-50 <= |value| <= 1e50" : "|value| <= 1e50") +
           ": the element matrices would not stay finite!";
}

std::string dynamic_Algorithm_Name(AnalysisDynamicBasis* analysis) { return analysis->algorithm_Name(); }

namespace {

// The words of a line, with every '=' a word of its own.
std::vector<std::string> line_Words(const char* first, const char* last) {
    std::string text(first, last);
    std::string spaced;
    for (char c : text) {
        if (c == '=')
            spaced += " = ";
        else
            spaced += c;
    }
    std::istringstream in(spaced);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

bool is_Number(const std::string& word) {
    if (word.empty()) return false;
    char* end = nullptr;
    std::strtod(word.c_str(), &end);
    return end == word.c_str() + word.size();
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t k = 0; k < items.size(); ++k)
        out += (k == 0 ? "" : (k + 1 == items.size() ? " and " : ", ")) + items[k];
    return out;
}

}  // namespace

std::string refused_Type_Line(int load_id, const char* first, const char* last) {
    const std::vector<std::string> words = line_Words(first, last);
    const std::string kind = words.size() > 2 && words[1] == "=" ? words[2] : std::string();
    std::string upper = kind;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool known = upper == "DEAD" || upper == "PRES" || upper == "SNOW" || upper == "LIVE";
    std::vector<std::string> faults;
    if (kind.empty())
        faults.push_back("gives no load type");
    else if (upper == "TEMPERATURE")
        faults.push_back("names a TEMPERATURE load, which is a block of its own form, without PART (see LD-ELEM)");
    else if (!known)
        faults.push_back("names the load type '" + kind + "', which is none");
    else if (kind != upper)
        faults.push_back("writes the load type '" + kind + "' in small letters (write " + upper + ")");
    if (known) {
        std::vector<std::string> missing;
        for (const char* field : {"D1", "D2", "D3", "VAL"})
            if (std::find(words.begin(), words.end(), field) == words.end()) missing.push_back(field);
        if (!missing.empty())
            faults.push_back("lacks " + listed(missing) +
                             (missing.size() > 1 || missing[0] != "VAL" ? " (the direction is needed by every type)"
                                                                         : ""));
        else if (kind == upper)
            faults.push_back("holds a value that is no number, or its fields stand in another order");
    }
    return "The TYPE line of LD-ELEM " + std::to_string(load_id) + place_Note(first) + " " + listed(faults) +
           ": a TYPE line reads TYPE = DEAD, PRES or SNOW, then D1 = d1 D2 = d2 D3 = d3 VAL = v, on one line. Exit!";
}

std::string refused_Node_Line(const char* first, const char* last) {
    const std::vector<std::string> words = line_Words(first, last);
    const std::string id = words.size() > 1 ? words[1] : std::string();
    std::vector<std::string> faults, missing;
    const bool integer_id = !id.empty() && id.find_first_not_of("0123456789") == std::string::npos;
    if (!integer_id) faults.push_back(id.empty() ? "gives no node ID" : "gives the ID '" + id + "', which is no integer");
    for (const char* axis : {"X", "Y", "Z"}) {
        const auto at = std::find(words.begin(), words.end(), axis);
        if (at == words.end())
            missing.push_back(axis);
        else if (at + 1 == words.end() || !is_Number(*(at + 1)))
            faults.push_back(std::string("gives its ") + axis + " coordinate as '" +
                             (at + 1 == words.end() ? std::string() : *(at + 1)) + "', which is no number");
    }
    if (!missing.empty())
        faults.insert(faults.begin(),
                      "lacks its " + listed(missing) + " coordinate" + (missing.size() > 1 ? "s" : ""));
    if (faults.empty()) faults.push_back("cannot be read (a word too many, or the coordinates in another order)");
    return "The line NODE " + id + place_Note(first) + " " + listed(faults) +
           ": a node line reads NODE n X x Y y Z z, on one line. Exit!";
}

}  // namespace model_input
