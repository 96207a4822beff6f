#ifndef OLVEX_INPUT_OLVEX_MODELINPUTCOMMON_H
#define OLVEX_INPUT_OLVEX_MODELINPUTCOMMON_H

// Helpers shared by the grammars and actions of the input sections: keyword
// count checks and their messages (model definition, solvers, analyses).

#include "input/KeywordTable.h"

#include <string>
#include <vector>

namespace model_input {

// Logs the action's heading and one message, then ends the run.
// (Defined out of line: log statements may not stand in inline functions.)
[[noreturn]] void report(const char* heading, const std::string& message);
// Logs the heading, every message in order and "Exit!", then ends the run.
[[noreturn]] void report_All(const char* heading, const std::vector<std::string>& messages);

inline std::string count_Message(const char* kind, const char* keyword, int count) {
    return std::string(kind) + " variable '" + keyword + "' has been defined " + std::to_string(count) + " times";
}

// A compulsory keyword: its value when given exactly once, else the run ends
// with "Compulsory variable '<KEY>' has been defined <n> times".
template <class T>
T compulsory(const char* heading, KeywordTable<T>& table, const char* keyword) {
    const int count = table.count(keyword);
    if (count != 1) report(heading, count_Message("Compulsory", keyword, count));
    return table.value(keyword);
}

// An optional keyword: the default when not given, its value when given
// once; given more often, the run ends with "Optional variable '<KEY>' has
// been defined <n> times".
template <class T>
T optional(const char* heading, KeywordTable<T>& table, const char* keyword, const T& default_value) {
    const int count = table.count(keyword);
    if (count == 0) return default_value;
    if (count != 1) report(heading, count_Message("Optional", keyword, count));
    return table.value(keyword);
}

// For readers that collect every fault of a block before they report: a
// keyword wanted exactly once adds "Compulsory variable '<KEY>' not defined!"
// when absent and "<prefix> variable '<KEY>' defined multiple times!" when
// repeated.
inline void check_Compulsory(std::vector<std::string>& messages, int count, const char* key,
                             const char* multiple_prefix) {
    if (count == 0) messages.push_back(std::string("Compulsory variable '") + key + "' not defined!");
    if (count > 1) messages.push_back(std::string(multiple_prefix) + " variable '" + key + "' defined multiple times!");
}

// Solution controls that can never be met are refused: with the keywords
// given once, an iteration limit below 1 adds "Variable '<KEY>' = <n>: an
// iteration limit must be at least 1!" and a tolerance not greater than 0
// adds "Variable '<KEY>' = <x>: a tolerance must be greater than 0!". A null
// iteration key checks the tolerance alone.
void check_Solution_Controls(std::vector<std::string>& messages, IntTable& ints, const char* iteration_key,
                             DoubleTable& doubles, const char* tolerance_key);

// Values whose products in the element matrices (areas, volumes, strains
// times moduli, prestress times thickness) would overflow or underflow:
// a coordinate, modulus or prestress above 1e50 in magnitude, or a modulus
// that is not 0 but below 1e-50. "" when the value is usable, else
// "<what> = <value> is outside <range>: the element matrices would not stay
// finite!".
std::string magnitude_Fault(const std::string& what, double value, bool modulus);

// The object that the ID under `key` names in `map`; null when the keyword
// is not given once, and null with "<what> with ID <n> does not exist!" when
// the ID names none.
template <class Map, class Table>
typename Map::mapped_type look_Up_Id(std::vector<std::string>& messages, const Map& map, Table& table,
                                     const char* key, const char* what) {
    if (table.count(key) != 1) return nullptr;
    const int ref = table.value(key);
    auto it = map.find(ref);
    if (it == map.end() || !it->second) {
        messages.push_back(std::string(what) + " with ID " + std::to_string(ref) + " does not exist!");
        return nullptr;
    }
    return it->second;
}

}  // namespace model_input

#endif
