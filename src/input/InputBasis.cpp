#include "input/InputBasis.h"

#include "control/GlobalObjectManager.h"
#include "output/LogSinks.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

GlobalObjectManager* InputBasis::registry_ = nullptr;

InputBasis::InputBasis(GlobalObjectManager* registry) : buffer_length(0) {
    // A reader follows the registry it is given. Only while the registry of
    // the earlier readers still exists is a different one refused: readers
    // built after that registry was destroyed (one registry after another in
    // one process) serve the new one.
    if (registry_ != nullptr && registry_ != registry && GlobalObjectManager::is_Live(registry_)) {
        rError("Error in InputBasis::InputBasis:");
        rError("More than one instance of GlobalObjectManager has been tried to be used.");
        rError("This is not allowed as the data would not be consistent");
        rError("anymore in GlobalObjectManager.");
        rError("Only class Olvex is meant to create one unique instance of");
        rError("GlobalObjectManager that manages all objects.");
        olvex_Fatal_Exit();
    }
    registry_ = registry;
}

InputBasis::~InputBasis() {}

void InputBasis::read_Design_Refinement(DesignControl*) {}

std::string InputBasis::open_And_Read(std::ifstream& stream, const std::string& file_name, const char* caller) {
    std::error_code ec;
    if (!std::filesystem::is_directory(file_name, ec)) stream.open(file_name.c_str(), std::ios::in | std::ios::binary);
    if (!stream.is_open()) {
        rError("ERROR: in %s: the input file %s", caller, file_name.c_str());
        rError("could not be opened!");
        olvex_Fatal_Exit();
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
    for (const char* p = first; p != last; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r' && *p != '\v' && *p != '\f') return false;
    return true;
}

[[noreturn]] void report_Unparsed(const char* first, const char* last) {
    std::string text(first, last);
    rError("Warning from InputBasis::check_For_Complete_Parse:");
    rError("The following input block has not been successfully parsed:");
    rError("%s", text.c_str());
    olvex_Fatal_Exit();
}

}  // namespace

void InputBasis::check_For_Complete_Parse() {
    const char* begin = buffer.data();
    const char* end = begin + buffer_length;
    if (parsed_blocks.empty()) {
        // Nothing was accepted: a buffer holding nothing but white space (an
        // empty file, or only comments) passes; any other text is unparsed.
        if (!only_White_Space(begin, end)) report_Unparsed(begin, end);
        return;
    }
    // Only the first gap is reported.
    const std::vector<TextRange> gaps = uncovered_Ranges(parsed_blocks, begin, end);
    if (!gaps.empty()) report_Unparsed(gaps.front().first, gaps.front().last);
}

std::vector<std::string> InputBasis::describe_Unaccepted_Text(std::size_t lines_per_stretch) const {
    std::vector<TextRange> accepted = parsed_blocks;
    accepted.insert(accepted.end(), mesh_blocks.begin(), mesh_blocks.end());
    const char* begin = buffer.data();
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
            const char* stop = p;
            while (stop < gap.last && *stop != '\n' && *stop != '\r') ++stop;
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
