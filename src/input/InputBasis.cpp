#include "input/InputBasis.h"

#include "control/GlobalObjectManager.h"
#include "output/LogSinks.h"
#include "output/RealText.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

GlobalObjectManager* InputBasis::registry_ = nullptr;
std::vector<const InputBasis*> InputBasis::live_readers_;

namespace {

// The reader's text helpers, one of each.

// Whether `w` is an integer's text: digits, after a "+" or "-" where
// `sign` allows one.
bool is_Integer_Text(const std::string& w, bool sign = true) {
    std::size_t i = (sign && !w.empty() && (w[0] == '+' || w[0] == '-')) ? 1 : 0;
    return i < w.size() && w.find_first_not_of("0123456789", i) == std::string::npos;
}

// The words of [first, last), parted by white space and, with `commas`, by
// commas as well.
std::vector<std::string> words_Of(const char* first, const char* last, bool commas = false) {
    std::vector<std::string> words;
    std::string word;
    for (const char* p = first; p < last; ++p) {
        if (std::isspace(static_cast<unsigned char>(*p)) || (commas && *p == ',')) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += *p;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// The end of the line that holds `p`, before its line end ("\n" or "\r\n").
const char* line_End_Of(const char* p, const char* end) {
    while (p < end && *p != '\n' && *p != '\r') ++p;
    return p;
}

}  // namespace

InputBasis::InputBasis(GlobalObjectManager* registry) : buffer_length(0) {
    // A reader follows the registry it is given. Only while the registry of
    // the earlier readers still exists is a different one refused: readers
    // built after that registry was destroyed (one registry after another in
    // one process) serve the new one.
    if (registry_ != nullptr && registry_ != registry && GlobalObjectManager::is_Live(registry_)) {
        OLVEX_FAIL_LINES("Error in InputBasis::InputBasis:",
                         "More than one instance of GlobalObjectManager has been tried to be used.",
                         "This is not allowed as the data would not be consistent", "anymore in GlobalObjectManager.",
                         "Only class Olvex is meant to create one unique instance of",
                         "GlobalObjectManager that manages all objects.");
    }
    registry_ = registry;
    live_readers_.push_back(this);
}

InputBasis::~InputBasis() {
    live_readers_.erase(std::remove(live_readers_.begin(), live_readers_.end(), this), live_readers_.end());
}

void InputBasis::read_Design_Refinement(DesignControl*) {}

std::string InputBasis::open_And_Read(std::ifstream& stream, const std::string& file_name, const char* caller) {
    std::error_code ec;
    if (!std::filesystem::is_directory(file_name, ec)) stream.open(file_name.c_str(), std::ios::in | std::ios::binary);
    if (!stream.is_open()) {
        // Two fixed lines, with no heading above them.
        OLVEX_FAIL_LINES(olvex_log::format("ERROR: in %s: the input file %s", caller, file_name.c_str()),
                         "could not be opened!");
    }
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

void InputBasis::set_Buffer(std::string text) {
    buffer = std::move(text);
    buffer_length = buffer.size();
}

void InputBasis::set_Source(std::string name, std::vector<int> line_numbers) {
    source_name = std::move(name);
    source_lines = std::move(line_numbers);
}

int InputBasis::file_Line_Of(const char* position) const {
    const char* begin = buffer.data();
    if (position < begin || position > begin + buffer_length) return 0;
    const std::size_t line = static_cast<std::size_t>(std::count(begin, position, '\n'));
    return line < source_lines.size() ? source_lines[line] : 0;
}

std::string InputBasis::where_Is(const char* position) {
    for (const InputBasis* reader : live_readers_) {
        const char* begin = reader->buffer.data();
        const char* end = begin + reader->buffer_length;
        if (position < begin || position >= end) continue;
        while (position + 1 < end && std::isspace(static_cast<unsigned char>(*position))) ++position;
        return reader->source_name + " line " + std::to_string(reader->file_Line_Of(position));
    }
    return "";
}

bool InputBasis::is_Live_Text(const char* position) {
    for (const InputBasis* reader : live_readers_) {
        const char* begin = reader->buffer.data();
        if (position >= begin && position < begin + reader->buffer_length) return true;
    }
    return false;
}

std::string InputBasis::master_Source_Name() {
    return live_readers_.empty() ? std::string() : live_readers_.front()->source_name;
}

const char* InputBasis::find_Block_Head(const std::string& keyword, int id) {
    const std::string id_text = std::to_string(id);
    for (const InputBasis* reader : live_readers_) {
        const char* p = reader->buffer.data();
        const char* end = p + reader->buffer_length;
        while (p < end) {
            const char* line = p;
            const char* line_end = std::find(p, end, '\n');
            while (p < line_end && (*p == ' ' || *p == '\t')) ++p;
            if (static_cast<std::size_t>(line_end - p) > keyword.size() &&
                std::string(p, keyword.size()) == keyword && (p[keyword.size()] == ' ' || p[keyword.size()] == '\t')) {
                const char* q = p + keyword.size();
                while (q < line_end && (*q == ' ' || *q == '\t')) ++q;
                const char* digits = q;
                while (q < line_end && std::isdigit(static_cast<unsigned char>(*q))) ++q;
                if (std::string(digits, q) == id_text && (q == line_end || !std::isdigit(static_cast<unsigned char>(*q))))
                    return line;
            }
            p = line_end + 1;
        }
    }
    return nullptr;
}

namespace {

// The field whose value starts at `value` on a line that starts at
// `line_first`: walking back over the numbers (a list's earlier values) and
// commas before it, the keyword before an "=" ("NUM_STEP = 2e1"), a
// reference with its field ("SOLVER = PC-SOLVER 1.5"), else the first other
// word ("EL-PART 1.0", "NEL 3 1 1 2.5"). "" when the line holds none.
std::string field_Before(const char* line_first, const char* value) {
    std::vector<std::string> words;
    std::string word;
    auto flush = [&]() {
        if (!word.empty()) words.push_back(word);
        word.clear();
    };
    for (const char* p = line_first; p < value; ++p) {
        if (*p == ' ' || *p == '\t' || *p == ',') {
            flush();
        } else if (*p == '=') {
            flush();
            words.push_back("=");
        } else {
            word += *p;
        }
    }
    flush();
    auto is_Number = [](const std::string& w) {
        return w.find_first_not_of("+-.0123456789eE") == std::string::npos &&
               w.find_first_of("0123456789") != std::string::npos;
    };
    std::size_t i = words.size();
    while (i > 0 && is_Number(words[i - 1])) --i;
    if (i == 0) return "";
    if (words[i - 1] == "=") return i >= 2 ? words[i - 2] : "";
    if (i >= 3 && words[i - 2] == "=") return words[i - 3] + " = " + words[i - 1];
    return words[i - 1];
}

}  // namespace

std::string InputBasis::value_Place(const char* first, const char* field) {
    const char* line_first = first;
    for (const InputBasis* reader : live_readers_) {
        const char* begin = reader->buffer.data();
        if (first < begin || first >= begin + reader->buffer_length) continue;
        while (line_first > begin && line_first[-1] != '\n' && line_first[-1] != '\r') --line_first;
        break;
    }
    const std::string name = field ? std::string(field) : field_Before(line_first, first);
    const std::string where = where_Is(first);
    std::string place = name.empty() ? std::string("The value") : "Field '" + name + "'";
    if (!where.empty()) place += " (" + where + ")";
    return place;
}

void InputBasis::refuse_Integer_Text(const char* first, const char* last, bool out_of_range, const char* field) {
    const std::string text(first, last);
    std::string message = value_Place(first, field);
    if (out_of_range)
        message += " takes an integer from -2147483648 to 2147483647: '" + text + "' is out of that range! Exit!";
    else
        message += " takes an integer: '" + text +
                   "' is a real number! Write the value without a decimal point or exponent. Exit!";
    OLVEX_FAIL_LINES("Error in InputBasis::refuse_Integer_Text:", message);
}

void InputBasis::refuse_Digitless_Integer(const char* first, const char* last, const char* field) {
    const char* end = first;
    while (end < last && !std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (end == first) return;
    for (const char* p = first; p < end; ++p)
        if (std::string("+-.eE0123456789").find(*p) == std::string::npos) return;
    // A real (".5", "-.5e1") is left to the field's own verdict.
    if (real_text::scan(first, end).has_mantissa) return;
    // Only right after a field's "=" or a list's ",", within a live reader's
    // buffer.
    const char* line_first = nullptr;
    for (const InputBasis* reader : live_readers_) {
        const char* begin = reader->buffer.data();
        if (first < begin || first >= begin + reader->buffer_length) continue;
        line_first = first;
        while (line_first > begin && line_first[-1] != '\n') --line_first;
    }
    if (!line_first) return;
    const char* before = first;
    while (before > line_first && (before[-1] == ' ' || before[-1] == '\t')) --before;
    if (before == line_first || (before[-1] != '=' && before[-1] != ',')) return;
    const std::string name = field ? std::string(field) : field_Before(line_first, first);
    const std::string block = block_Head_Before(first);
    std::string message = name.empty() ? std::string("The value") : "Field '" + name + "'";
    if (!block.empty()) message += " of " + block;
    message += " (" + where_Is(first) + ") takes an integer: '" + std::string(first, end) + "' is not a number! Exit!";
    OLVEX_FAIL_LINES("Error in InputBasis::refuse_Digitless_Integer:", message);
}

void InputBasis::refuse_Real_Text(const char* first, const char* last, RealFault fault) {
    const std::string text(first, last);
    std::string message = value_Place(first, nullptr) + " takes a finite real number: '" + text + "' is ";
    switch (fault) {
        case RealFault::not_finite:
            message += "not finite!";
            break;
        case RealFault::too_large:
            message += "too large for a real (at most about 1.8e308)!";
            break;
        case RealFault::malformed:
            message += "not a number!";
            break;
        case RealFault::decimal_comma: message += "not a number! The decimal mark is a point."; break;
    }
    OLVEX_FAIL_LINES("Error in InputBasis::refuse_Real_Text:", message + " Exit!");
}

std::vector<ProblemBasis*> InputBasis::get_Masterjobs() {
    if (!registry_) return {};
    return registry_->get_Masterjobs();
}

void InputBasis::comp_Remaining_Ranges() {
    remaining_ranges.clear();
    const char* begin = buffer.data();
    const char* end = begin + buffer_length;
    if (mesh_blocks.empty()) {
        remaining_ranges.push_back(TextRange{begin, end});
        return;
    }
    std::vector<TextRange> sorted = mesh_blocks;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TextRange& a, const TextRange& b) { return a.first < b.first; });
    // Gaps between the blocks; a block reaching past a later one's start
    // (nested or overlapping ranges) leaves no gap there.
    const char* covered_to = begin;
    for (const TextRange& block : sorted) {
        if (covered_to < block.first) remaining_ranges.push_back(TextRange{covered_to, block.first});
        covered_to = std::max(covered_to, block.last);
    }
    if (covered_to < end) remaining_ranges.push_back(TextRange{covered_to, end});
}

namespace {

// The stretches of [begin, end) that no range covers, in text order.
// Overlapping and touching ranges leave no gap between them, and a range
// lying inside an earlier, longer one does not open one.
std::vector<TextRange> uncovered_Ranges(std::vector<TextRange> ranges, const char* begin, const char* end) {
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const TextRange& a, const TextRange& b) { return a.first < b.first; });
    std::vector<TextRange> gaps;
    const char* covered_to = begin;
    for (const TextRange& range : ranges) {
        if (covered_to < range.first) gaps.push_back(TextRange{covered_to, range.first});
        if (range.last > covered_to) covered_to = range.last;
    }
    if (covered_to < end) gaps.push_back(TextRange{covered_to, end});
    return gaps;
}

bool only_White_Space(const char* first, const char* last) {
    return std::all_of(first, last, [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

std::string InputBasis::echo_Text(const char* first, const char* last, std::size_t shown) {
    std::string text;
    const char* p = first;
    for (; p < last && shown > 0; ++p, --shown) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\0') {
            text += "\\0";
        } else if (c == '\r') {
            text += "\\r";
        } else if (c < 0x20 && c != '\n' && c != '\t') {
            static const char* const kHex = "0123456789abcdef";
            text += "\\x";
            text += kHex[c >> 4];
            text += kHex[c & 15];
        } else if (c == 0x7f) {
            text += "\\x7f";
        } else {
            text += static_cast<char>(c);
        }
    }
    if (p < last) text += "\n... (" + std::to_string(last - p) + " more characters not shown)";
    return text;
}

std::vector<std::string> InputBasis::unparsed_Lines(const char* first, const char* last) const {
    // The stretch starts after the last accepted block: its first line that
    // holds anything is where the fault is.
    const char* start = first;
    while (start < last && std::isspace(static_cast<unsigned char>(*start))) ++start;
    const std::string text = echo_Text(first, last, kUnparsedEchoLength);
    std::vector<std::string> lines = {
        "Error in InputBasis::check_For_Complete_Parse:", "The following input block has not been successfully parsed:",
        olvex_log::format("%s line %d:", source_name.c_str(), file_Line_Of(start)), text, "Exit!"};
    // A block that its section reads only elsewhere: where it must stand.
    for (const auto& note : misplaced_blocks)
        if (note.first >= first && note.first < last) lines.push_back(note.second);
    const std::string cut = cut_Element_Line_Note(first, last);
    if (!cut.empty()) lines.push_back(cut);
    return lines;
}

std::string InputBasis::cut_Element_Line_Note(const char* first, const char* last) const {
    const char* const begin = buffer.data();
    const char* p = first;
    while (p < last && std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (p == last) return "";
    // The stretch's first line: integers alone, from its first character on.
    const char* line = p;
    while (line > begin && line[-1] != '\n') --line;
    if (!only_White_Space(line, p)) return "";
    const std::vector<std::string> numbers = words_Of(p, line_End_Of(p, last));
    if (numbers.empty() || !std::all_of(numbers.begin(), numbers.end(), [](const std::string& w) { return is_Integer_Text(w, false); })) return "";
    // The line right before it: an element line ("NEL" and integers)...
    if (line == begin) return "";
    const char* previous = line - 1;
    while (previous > begin && previous[-1] != '\n') --previous;
    std::vector<std::string> words = words_Of(previous, line_End_Of(previous, line));
    if (words.empty() || words.front().compare(0, 3, "NEL") != 0) return "";
    words.front().erase(0, 3);  // "NEL1": the ID may follow without a blank
    if (words.front().empty()) words.erase(words.begin());
    if (words.empty() || !std::all_of(words.begin(), words.end(), [](const std::string& w) { return is_Integer_Text(w, false); })) return "";
    // ... inside an element block found by the pre-scan, which ends before
    // the numbers.
    for (const TextRange& block : mesh_blocks) {
        if (!(block.first <= previous && line <= block.last && block.last <= p)) continue;
        const char* keyword = block.first;
        while (keyword < block.last && std::isspace(static_cast<unsigned char>(*keyword))) ++keyword;
        const std::vector<std::string> head_words = words_Of(keyword, line_End_Of(keyword, block.last));
        if (head_words.size() < 2 || head_words[0] != "EL-TOP") return "";
        const int number_line = file_Line_Of(p);
        return olvex_log::format(
            "%s line %d follows the element line of element %s (EL-TOP %s, %s line %d): an element line holds all "
            "its nodes, so the numbers on line %d and the records after them in that block were not read.",
            source_name.c_str(), number_line, words.front().c_str(), head_words[1].c_str(), source_name.c_str(),
            file_Line_Of(previous), number_line);
    }
    return "";
}

namespace {

// The text of a buffer [begin, end) accepted so far: its parsed blocks, the
// blocks of the pre-scan and what the parses under way have read in full (a
// block whose action ends the run was read by its grammar).
std::vector<TextRange> accepted_So_Far(const std::vector<TextRange>& parsed, const std::vector<TextRange>& mesh,
                                       const char* begin, const char* end) {
    std::vector<TextRange> accepted = parsed;
    accepted.insert(accepted.end(), mesh.begin(), mesh.end());
    for (const TextRange& read : InputBasis::ParsePosition::read_So_Far())
        if (read.first >= begin && read.last <= end) accepted.push_back(read);
    return accepted;
}

}  // namespace

std::vector<std::string> InputBasis::describe_Cut_Element_Lines() const {
    const char* begin = buffer.data();
    const std::vector<TextRange> accepted = accepted_So_Far(parsed_blocks, mesh_blocks, begin, begin + buffer_length);
    std::vector<std::string> lines;
    for (const TextRange& gap : uncovered_Ranges(accepted, begin, begin + buffer_length)) {
        const std::string cut = cut_Element_Line_Note(gap.first, gap.last);
        if (!cut.empty()) lines.push_back(cut);
    }
    return lines;
}

void InputBasis::note_Misplaced_Block(const char* head, std::string line) {
    misplaced_blocks.emplace_back(head, std::move(line));
}

std::string InputBasis::misplaced_Block_Line(const std::string& keyword, int id) {
    const char* const head = find_Block_Head(keyword, id);
    if (!head) return "";
    for (const InputBasis* reader : live_readers_)
        for (const auto& note : reader->misplaced_blocks)
            if (note.first == head) return note.second;
    return "";
}

void InputBasis::refuse_Byte_Order_Mark() const {
    static const char kMark[] = "\xEF\xBB\xBF";
    const std::string::size_type at = buffer.find(kMark, 0, 3);
    if (at == std::string::npos || at >= buffer_length) return;
    // The line that holds the mark, with its line end: the stretch that the
    // completeness check would report (the mark shows in the echo).
    const char* const begin = buffer.data();
    const char* const end = begin + buffer_length;
    const char* line = begin + at;
    while (line > begin && line[-1] != '\n') --line;
    const char* line_end = std::find(begin + at, end, '\n');
    if (line_end < end) ++line_end;
    std::vector<std::string> lines = unparsed_Lines(line, line_end);
    const int file_line = file_Line_Of(begin + at);
    if (begin + at == line)
        lines.push_back(olvex_log::format(
            "%s line %d starts with a UTF-8 byte-order mark (bytes EF BB BF): save the file without it.",
            source_name.c_str(), file_line));
    else
        lines.push_back(olvex_log::format(
            "%s line %d holds a UTF-8 byte-order mark (bytes EF BB BF) after its first %d characters: remove it.",
            source_name.c_str(), file_line, static_cast<int>(begin + at - line)));
    OLVEX_FAIL_LINES(lines);
}

void InputBasis::check_For_Complete_Parse() {
    const char* begin = buffer.data();
    const char* end = begin + buffer_length;
    if (parsed_blocks.empty()) {
        // Nothing was accepted: a buffer holding nothing but white space (an
        // empty file, or only comments) passes; any other text is unparsed.
        if (!only_White_Space(begin, end)) OLVEX_FAIL_LINES(unparsed_Lines(begin, end));
        return;
    }
    // Only the first gap is reported.
    const std::vector<TextRange> gaps = uncovered_Ranges(parsed_blocks, begin, end);
    if (!gaps.empty()) OLVEX_FAIL_LINES(unparsed_Lines(gaps.front().first, gaps.front().last));
}

std::vector<std::string> InputBasis::describe_Unaccepted_Text(std::size_t lines_per_stretch) const {
    const char* begin = buffer.data();
    const std::vector<TextRange> accepted = accepted_So_Far(parsed_blocks, mesh_blocks, begin, begin + buffer_length);
    std::vector<std::string> lines;
    for (const TextRange& gap : uncovered_Ranges(accepted, begin, begin + buffer_length)) {
        // The stretch's lines that hold anything, each from its first
        // character: a block that was not accepted shows its heading and
        // the lines after it, where the fault usually is.
        std::size_t shown = 0;
        for (const char* p = gap.first; p < gap.last;) {
            while (p < gap.last && std::isspace(static_cast<unsigned char>(*p))) ++p;
            if (p == gap.last) break;
            if (shown == lines_per_stretch) {
                lines.push_back(source_name + " ...");
                break;
            }
            const char* stop = line_End_Of(p, gap.last);
            const std::size_t kShown = 60;
            std::string text(p, std::min(stop, p + kShown));
            if (static_cast<std::size_t>(stop - p) > kShown) text += " ...";
            lines.push_back(source_name + " line " + std::to_string(file_Line_Of(p)) + ": " + text);
            ++shown;
            p = stop;
        }
    }
    return lines;
}

namespace {

// Whether the line [line, line_end) heads a block: a block keyword (one of
// the reader's, see InputBasis::is_Block_Keyword, or an upper-case word
// with a "-", such as a misspelt "EL-MATT") and an ID not followed by "=",
// or such a word with a "-" alone on its line. The head is told in `head`
// ("<KEYWORD> <id>" or "<KEYWORD>").
bool is_Block_Head(const char* line, const char* line_end, std::string* head = nullptr) {
    const std::vector<std::string> words = words_Of(line, line_end);
    const std::string keyword = words.size() > 0 ? words[0] : std::string();
    const std::string id = words.size() > 1 ? words[1] : std::string();
    const std::string next = words.size() > 2 ? words[2] : std::string();
    const bool named_kind = InputBasis::is_Block_Keyword(keyword) || keyword.find('-') != std::string::npos;
    const bool upper = !keyword.empty() && std::all_of(keyword.begin(), keyword.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
    if (named_kind && upper && is_Integer_Text(id, false) && next != "=") {
        if (head) *head = keyword + " " + id;
        return true;
    }
    // A block without an ID ("PC-PROBLEM") heads its line alone.
    if (keyword.find('-') != std::string::npos && upper && id.empty()) {
        if (head) *head = keyword;
        return true;
    }
    return false;
}

// The start of the nearest line at or before the one holding `position`
// that heads a block (see is_Block_Head), or null; `begin` and `end` bound
// the buffer.
const char* head_Line_Before(const char* begin, const char* end, const char* position, std::string* head) {
    const char* line_end = position;
    while (line_end < end && *line_end != '\n') ++line_end;
    while (true) {
        const char* line = line_end;
        while (line > begin && line[-1] != '\n') --line;
        if (is_Block_Head(line, line_end, head)) return line;
        if (line == begin) return nullptr;
        line_end = line - 1;
    }
}

// The type word of the block headed at `line`: the word after the ":" that
// follows its ID ("EL-MAT 1 : LIN_ELAST_ISOTROPIC"), else its keyword.
std::string block_Type(const char* line, const char* end, const std::string& head) {
    const char* p = line;
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    p += std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(head.size()), end - p);
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    const std::string keyword = head.substr(0, head.find(' '));
    if (p == end || *p != ':') return keyword;
    ++p;
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    const char* word = p;
    while (p < end && !std::isspace(static_cast<unsigned char>(*p))) ++p;
    return p == word ? keyword : std::string(word, p);
}

// The hints of the sections on the forms of their fields.
std::vector<InputBasis::StopFormHint>& stop_Form_Hints() {
    static std::vector<InputBasis::StopFormHint> hints;
    return hints;
}

// The form a block that ended at `stop` takes there, where the text before
// it (from `field_first`, the block's head line) is a field written in a
// form the reader does not take: "" when no such form is known. A list
// naming its block keyword at every ID ("KEY = KIND a, KIND b") is told
// here, for every block; the forms of one block kind are told by the hints
// its section adds (add_Stop_Form_Hint).
std::string stop_Form(const char* field_first, const char* stop, const char* line_end, const std::string& stop_text,
                      const std::string& type) {
    InputBasis::StopForm form{type, "", {}, {}, stop_text};
    // The field whose value the stop interrupts: the "=" before it, with
    // only list text (IDs, block keywords, commas, white space) between.
    const char* eq = stop;
    while (eq > field_first && eq[-1] != '=') {
        const char c = eq[-1];
        if (!(std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == '-' || c == '_' || c == '+' ||
              (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            eq = field_first;
            break;
        }
        --eq;
    }
    if (eq != field_first) {
        const char* key_last = eq - 1;
        while (key_last > field_first && (key_last[-1] == ' ' || key_last[-1] == '\t')) --key_last;
        const char* key_first = key_last;
        while (key_first > field_first && !std::isspace(static_cast<unsigned char>(key_first[-1]))) --key_first;
        form.key.assign(key_first, key_last);
        form.before = words_Of(eq, stop, true);
        // The words of the stop's line from the stop on, while they are list text.
        for (const std::string& w : words_Of(stop, line_end, true)) {
            if (w.find('=') != std::string::npos) break;
            form.after.push_back(w);
        }
    }
    if (!form.before.empty() && !form.after.empty()) {
        const std::string& kind = form.before.front();
        if (kind.find('-') != std::string::npos && !is_Integer_Text(kind) && form.after.front() == kind) {
            std::vector<std::string> words = form.before;
            words.insert(words.end(), form.after.begin(), form.after.end());
            std::vector<std::string> ids;
            for (const std::string& w : words) {
                if (w == kind) continue;
                if (!is_Integer_Text(w)) break;
                ids.push_back(w);
            }
            if (ids.empty()) return "";
            return "a list names " + kind + " once: " + form.key + " = " + kind + " " +
                   InputBasis::joined_Words(ids);
        }
    }
    for (InputBasis::StopFormHint hint : stop_Form_Hints()) {
        std::string told = hint(form);
        if (!told.empty()) return told;
    }
    return "";
}

// The start of the first empty line in the white space [scan, stop), the
// stretch between where a block ended and the next text; null when none.
// `begin` is the buffer's start.
const char* first_Empty_Line(const char* scan, const char* stop, const char* begin) {
    const char* line = (scan == begin || scan[-1] == '\n') ? scan : nullptr;
    for (const char* p = scan; p < stop; ++p) {
        if (*p != '\n') continue;
        if (line) return line;
        line = p + 1;
    }
    return nullptr;
}

// Whether a field's value [first, last) holds text that no field takes: a
// character other than letters, digits, blanks and "_+-.," ("m/s", "0.3;"),
// or a block keyword not followed by an ID ("EL-MAT m 1").
bool is_Broken_Value(const char* first, const char* last) {
    if (first == last) return false;
    for (const char* p = first; p < last; ++p)
        if (!std::isalnum(static_cast<unsigned char>(*p)) && std::string(" \t_+-.,").find(*p) == std::string::npos)
            return true;
    const std::vector<std::string> words = words_Of(first, last, true);
    const std::string& kind = words.front();
    const bool reference = kind.find('-') != std::string::npos && kind[0] >= 'A' && kind[0] <= 'Z' &&
                           std::all_of(kind.begin(), kind.end(), [](char c) {
                               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
                           });
    return reference && (words.size() < 2 || !is_Integer_Text(words[1]));
}

const InputBasis::ParsePosition* g_parse_position = nullptr;

}  // namespace

InputBasis::ParsePosition::ParsePosition(const char* const* scan_, const char* range_last_, const char* first_)
    : scan(scan_), range_last(range_last_), first(first_), outer_(g_parse_position) {
    g_parse_position = this;
}

std::vector<TextRange> InputBasis::ParsePosition::read_So_Far() {
    std::vector<TextRange> ranges;
    for (const ParsePosition* p = g_parse_position; p; p = p->outer_) {
        // Whole lines only: a parse stopped inside a line (a value refused
        // where it stands, a block that ended early) leaves that line listed.
        const char* last = *p->scan;
        while (last > p->first && last[-1] != '\n') --last;
        if (p->first && last > p->first) ranges.push_back(TextRange{p->first, last});
    }
    return ranges;
}

InputBasis::ParsePosition::~ParsePosition() { g_parse_position = outer_; }

bool InputBasis::is_Block_Keyword(const std::string& word) {
    static const std::set<std::string> keywords = {
        "BC-DIRICHLET", "CONTACT", "CONTACT-PAIR", "CONTROL-ACT", "CONTROL-SENS", "CTRL_NET_DEF", "CTRL_PTS_DEF",
        "DE-COOR", "DE-ELTOP", "DE-JOINT", "DE-LOAD", "DE-REFINEMENT", "DE-SUP", "EL-CHAMBER", "EL-DOMAIN", "EL-IF",
        "EL-MAT", "EL-PART", "EL-PROP", "EL-REGULARIZATION", "EL-SET", "EL-TOP", "LD-COM", "LD-CURVE", "LD-ELEM",
        "LD-NODE", "ND-COOR", "ND-F_HALO", "ND-H_HALO", "ND-SET", "NURBS_SETUP", "NURBS_TOP", "OPT-BOUND",
        "OPT-CONVERGENCE", "OPT-CTR", "OPT-LINE_SEARCH", "OPT-LINKFUNC", "OPT-RESPONSE_FCT", "OPT-STATE_DERIVATIVE",
        "OPT-VAR", "PC-ANALYSIS", "PC-CONTROLPROBLEM", "PC-INCLUDE", "PC-MODEL_ORDER_REDUCTION", "PC-OUT",
        "PC-PROBLEM", "PC-SOLVER", "SURFACE", "SURFACE-INTERACTION"};
    return keywords.count(word) != 0;
}

std::string InputBasis::joined_Words(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : ", ") + w;
    return text;
}

bool InputBasis::is_Integer_Word(const std::string& word) { return is_Integer_Text(word); }

void InputBasis::add_Stop_Form_Hint(StopFormHint hint) {
    std::vector<StopFormHint>& hints = stop_Form_Hints();
    if (std::find(hints.begin(), hints.end(), hint) == hints.end()) hints.push_back(hint);
}

std::string InputBasis::block_Stop_Line() {
    if (!g_parse_position) return "";
    const char* stop = *g_parse_position->scan;
    const char* const range_last = g_parse_position->range_last;
    while (stop < range_last && std::isspace(static_cast<unsigned char>(*stop))) ++stop;
    if (stop >= range_last) return "";
    for (const InputBasis* reader : live_readers_) {
        const char* begin = reader->buffer.data();
        const char* end = begin + reader->buffer_length;
        if (stop < begin || stop >= end) continue;
        const char* line = stop;
        while (line > begin && line[-1] != '\n') --line;
        const char* line_end = std::find(stop, end, '\n');
        const bool starts_line = std::all_of(line, stop, [](char c) { return c == ' ' || c == '\t'; });
        // The next block's head: the block ended where it should.
        if (starts_line && is_Block_Head(line, line_end)) return "";
        std::string head_text;
        const char* head = head_Line_Before(begin, end, stop, &head_text);
        if (!head) return "";
        const std::string ended = head_text + " (" + where_Is(head) + ") ended at ";
        const std::string unread = ": the fields after it were not read";
        // An empty line between where the block ended and the text after
        // it: the empty line ended the block.
        if (const char* empty = first_Empty_Line(*g_parse_position->scan, stop, begin))
            return ended + "an empty line on line " + std::to_string(reader->file_Line_Of(empty)) + unread + ".";
        const std::string on_line = " on line " + std::to_string(reader->file_Line_Of(stop));
        // The text named: the word at the stop (the word after it where the
        // stop is a lone mark such as a comma before list text) and, for a
        // keyword followed by "=", its value.
        auto word_End = [line_end](const char* p) {
            while (p < line_end && !std::isspace(static_cast<unsigned char>(*p))) ++p;
            return p;
        };
        auto skip_Blanks = [line_end](const char* p) {
            while (p < line_end && (*p == ' ' || *p == '\t')) ++p;
            return p;
        };
        // Whether the word at `p` is a field: "KEY = ..." or "KEY=...".
        auto is_Field = [&](const char* p) {
            const char* word_end = word_End(p);
            if (std::find(p, word_end, '=') != word_end) return true;
            const char* after = skip_Blanks(word_end);
            return after < line_end && *after == '=';
        };
        const char* text_first = stop;
        const char* text_end = word_End(stop);
        if (std::none_of(stop, text_end, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; })) {
            // A lone mark: the mark stopped the block, unless list text
            // follows it (", LD-COM 2": the text after the comma did).
            const char* next = skip_Blanks(text_end);
            if (next == line_end || is_Field(next)) return ended + "'" + std::string(stop, text_end) + "'" + on_line + unread + ".";
            text_first = next;
            text_end = word_End(text_first);
        }
        // A field whose value holds text that no value of a field has: the
        // value stopped the block, not the field's keyword.
        const char* eq = std::find(text_first, text_end, '=');
        if (eq == text_end) {
            eq = skip_Blanks(text_end);
            if (eq == line_end || *eq != '=') eq = nullptr;
        }
        if (eq) {
            const char* value_first = skip_Blanks(eq + 1);
            const char* value_end = value_first;
            while (value_end < line_end && !is_Field(value_end)) value_end = skip_Blanks(word_End(value_end));
            while (value_end > value_first && std::isspace(static_cast<unsigned char>(value_end[-1]))) --value_end;
            if (is_Broken_Value(value_first, value_end)) {
                const char* key_end = text_first;
                while (key_end < eq && *key_end != ' ' && *key_end != '\t' && *key_end != '=') ++key_end;
                return ended + "'" + std::string(value_first, value_end) + "'" + on_line + ", in the value of " +
                       std::string(text_first, key_end) + unread + ".";
            }
        }
        const char* after = skip_Blanks(text_end);
        if (after < line_end && *after == '=' && text_end[-1] != '=') text_end = word_End(skip_Blanks(after + 1));
        while (text_end > text_first && std::isspace(static_cast<unsigned char>(text_end[-1]))) --text_end;
        const std::string text(text_first, text_end);
        const std::string type = block_Type(head, end, head_text);
        const std::string form = stop_Form(head, stop, line_end, text, type);
        return ended + "'" + text + "'" + on_line + ", which is no field of " + type + unread +
               (form.empty() ? "." : "; " + form);
    }
    return "";
}

bool InputBasis::field_Unread_After_Stop(const std::string& key) {
    if (!g_parse_position || block_Stop_Line().empty()) return false;
    return find_Field_In_Block(*g_parse_position->scan, key) != nullptr;
}

std::string InputBasis::refused_Block_Line(const std::vector<std::string>& refusal) {
    if (!g_parse_position || !g_parse_position->first) return "";
    // The scan stands where the block under way has got to (past its blank
    // lines when its action runs): its last text is in the block.
    const char* last = *g_parse_position->scan;
    while (last > g_parse_position->first && std::isspace(static_cast<unsigned char>(last[-1]))) --last;
    if (last == g_parse_position->first) return "";
    for (const InputBasis* reader : live_readers_) {
        const char* begin = reader->buffer.data();
        const char* end = begin + reader->buffer_length;
        if (last <= begin || last > end) continue;
        std::string head;
        const char* line = head_Line_Before(begin, end, last - 1, &head);
        if (!line) return "";
        // A refusal that names a line of the file (its block, record or
        // field) points there already.
        const std::string place = reader->source_name + " line ";
        for (const std::string& said : refusal)
            if (said.find(place) != std::string::npos) return "";
        return "The block refused is " + head + " (" + where_Is(line) + ").";
    }
    return "";
}

std::string InputBasis::block_Head_Before(const char* position) {
    for (const InputBasis* reader : live_readers_) {
        const char* begin = reader->buffer.data();
        const char* end = begin + reader->buffer_length;
        if (position < begin || position >= end) continue;
        std::string head;
        return head_Line_Before(begin, end, position, &head) ? head : "";
    }
    return "";
}

const char* InputBasis::find_Field_In_Block(const char* block_first, const std::string& key) {
    for (const InputBasis* reader : live_readers_) {
        const char* begin = reader->buffer.data();
        const char* end = begin + reader->buffer_length;
        if (block_first < begin || block_first >= end || key.empty()) continue;
        const char* line = block_first;
        while (line + 1 < end && std::isspace(static_cast<unsigned char>(*line))) ++line;
        while (line > begin && line[-1] != '\n') --line;
        for (bool head_line = true; line < end; head_line = false) {
            const char* line_end = std::find(line, end, '\n');
            if (!head_line && is_Block_Head(line, line_end)) return nullptr;
            const char* comment = std::find(line, line_end, '!');
            for (const char* p = std::search(line, comment, key.begin(), key.end()); p != comment;
                 p = std::search(p + 1, comment, key.begin(), key.end())) {
                const char* after = p + key.size();
                const bool word_start = p == line || std::isspace(static_cast<unsigned char>(p[-1]));
                while (after < comment && (*after == ' ' || *after == '\t')) ++after;
                if (word_start && after < comment && *after == '=') return p;
            }
            line = line_end + 1;
        }
        return nullptr;
    }
    return nullptr;
}

void InputBasis::refuse_Reference_Kind(const char* keyword, const char* takes, const char* first, const char* last) {
    const std::string block = block_Head_Before(first);
    const std::string where = where_Is(first);
    std::string message = std::string("Field '") + keyword + "'";
    if (!block.empty()) message += " of " + block;
    if (!where.empty()) message += " (" + where + ")";
    message += " names " + std::string(first, last) + " but takes " + takes + "! Exit!";
    OLVEX_FAIL_LINES("Error in InputBasis::refuse_Reference_Kind:", message);
}
