#include "input/olvex/ModelInputCommon.h"

#include "control/analysis/dynamic/AnalysisDynamicBasis.h"
#include "control/analysis/dynamic/AnalysisDynamicCentralDifferences_Lin.h"
#include "control/analysis/dynamic/AnalysisDynamicCentralDifferenes_Nln.h"
#include "control/analysis/dynamic/AnalysisDynamicGenAlpha_Lin.h"
#include "control/analysis/dynamic/AnalysisDynamicGenAlpha_Nln.h"
#include "control/analysis/dynamic/AnalysisDynamicNewmark_Lin.h"
#include "control/analysis/dynamic/AnalysisDynamicNewmark_Nln.h"
#include "input/InputBasis.h"
#include "output/LogSinks.h"

#include <cmath>
#include <cstdio>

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
    if (count != 1) OLVEX_FAIL_LINES(heading, count_Message("Compulsory", keyword, count));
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
std::map<const void*, std::string>& block_Locations() {
    static std::map<const void*, std::string> locations;
    return locations;
}
}  // namespace

std::string block_Location(const void* object) {
    auto it = block_Locations().find(object);
    return it == block_Locations().end() ? std::string() : it->second;
}

std::string place_Note(const char* position) {
    const std::string place = InputBasis::where_Is(position);
    return place.empty() ? "" : " (" + place + ")";
}

void note_Block_Location(const void* object, const char* block_first) {
    // An object built later at a freed object's address replaces its note.
    block_Locations()[object] = InputBasis::where_Is(block_first);
}

std::string repeated_Block_Message(const char* kind, int id, const void* earlier, const char* block_first) {
    std::string first = block_Location(earlier);
    std::string second = InputBasis::where_Is(block_first);
    if (first.empty()) first = "earlier";
    if (second.empty()) second = "again";
    return std::string(kind) + " " + std::to_string(id) + " is given twice (" + first + " and " + second +
           "): a block ID names one block only! Exit!";
}

void refuse_Repeated_Object(const char* heading, const char* kind, int id, const void* earlier,
                            const char* block_first) {
    if (earlier) OLVEX_FAIL_LINES(heading, repeated_Block_Message(kind, id, earlier, block_first));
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

std::string magnitude_Fault(const std::string& what, double value, bool modulus) {
    const double largest = 1e50, smallest = 1e-50;
    const double size = std::fabs(value);
    const bool too_large = !(size <= largest);
    const bool too_small = modulus && size > 0.0 && size < smallest;
    if (!too_large && !too_small) return "";
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return what + " = " + text + " is outside " + (modulus ? "1e-50 <= |value| <= 1e50" : "|value| <= 1e50") +
           ": the element matrices would not stay finite!";
}

std::string dynamic_Algorithm_Name(AnalysisDynamicBasis* analysis) {
    if (dynamic_cast<AnalysisDynamicNewmark_Lin*>(analysis)) return "NEWMARK_LIN";
    if (dynamic_cast<AnalysisDynamicNewmark_Nln*>(analysis)) return "NEWMARK_NLN";
    if (dynamic_cast<AnalysisDynamicGenAlpha_Lin*>(analysis)) return "GENALPHA_LIN";
    if (dynamic_cast<AnalysisDynamicGenAlpha_Nln*>(analysis)) return "GENALPHA_NLN";
    if (dynamic_cast<AnalysisDynamicCentralDifferences_Lin*>(analysis)) return "CENTRALDIFFERENCES_LIN";
    if (dynamic_cast<AnalysisDynamicCentralDifferenes_Nln*>(analysis)) return "CENTRALDIFFERENCES_NLN";
    return "unknown";
}

}  // namespace model_input
