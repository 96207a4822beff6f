#include "input/olvex/ModelInputCommon.h"

#include "input/InputBasis.h"
#include "output/LogSinks.h"

#include <cmath>
#include <cstdio>

namespace model_input {

void report(const char* heading, const std::string& message) {
    rError("%s", heading);
    rError("%s", message.c_str());
    olvex_Fatal_Exit();
}

void report_All(const char* heading, const std::vector<std::string>& messages) {
    rError("%s", heading);
    for (const std::string& m : messages) rError("%s", m.c_str());
    rError("Exit!");
    olvex_Fatal_Exit();
}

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

void note_Block_Location(const void* object, const char* block_first) {
    // An object built later at a freed object's address replaces its note.
    block_Locations()[object] = InputBasis::where_Is(block_first);
}

void report_Repeated_Block(const char* heading, const char* kind, int id, const void* earlier,
                           const char* block_first) {
    std::string first = block_Location(earlier);
    std::string second = InputBasis::where_Is(block_first);
    if (first.empty()) first = "earlier";
    if (second.empty()) second = "again";
    report(heading, std::string(kind) + " " + std::to_string(id) + " is given twice (" + first + " and " + second +
                        "): a block ID names one block only! Exit!");
}

std::string count_Below_Least(const std::string& block, const char* key, int value, int least) {
    if (value >= least) return "";
    return block + ": " + key + " = " + std::to_string(value) + " is not valid, it must be at least " +
           std::to_string(least) + "!";
}

int at_Least(const char* heading, const std::string& block, const char* key, int value, int least) {
    const std::string message = count_Below_Least(block, key, value, least);
    if (!message.empty()) report(heading, message + " Exit!");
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

}  // namespace model_input
