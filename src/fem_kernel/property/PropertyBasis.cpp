/*
 * Keeps integration rules in two places: the map finds a rule by key and position, while
 * owned_rules records each rule handed in and decides what gets deleted. Derived classes fill both
 * through add_IntRule and replace_IntRule. The static buffer and flag are shared by all
 * properties, so their restart text can go out as one block.
 */
#include "fem_kernel/property/PropertyBasis.h"

#include "math/integration/NumIntRule.h"
#include "output/LogSinks.h"

std::string PropertyBasis::restart_buffer;
bool PropertyBasis::restart_block_written = false;

PropertyBasis::PropertyBasis(int id) : ID(id), restart_written(false) {}

PropertyBasis::~PropertyBasis() {
    IntRules.clear();
    // Deletion runs over owned_rules and not the map, because a replaced rule is no longer in the
    // map. A rule must therefore be handed in only once, or it would be deleted twice.
    for (NumIntRule* rule : owned_rules) delete rule;
    owned_rules.clear();
}

std::string PropertyBasis::get_IntRule_Type() { return "void"; }

void PropertyBasis::get_updated_IntRule(std::vector<NumIntRule*>&, int, int) {
    OLVEX_FAIL_LINES("Error in PropertyBasis::get_IntRule", "Function for this type of Property not defined!");
}

std::vector<NumIntRule*> PropertyBasis::get_IntRules(int key) const {
    auto it = IntRules.find(key);
    if (it == IntRules.end()) return std::vector<NumIntRule*>();
    return it->second;
}

bool PropertyBasis::has_IntRule(int key, int index) const {
    auto it = IntRules.find(key);
    return it != IntRules.end() && index >= 0 && index < static_cast<int>(it->second.size());
}

NumIntRule* PropertyBasis::get_IntRule(int key, int index) const {
    if (!has_IntRule(key, index)) {
        // The message counts from 1: a request for index 0 is reported as rule number 1.
        OLVEX_FAIL_LINES("Error in PropertyBasis::get_IntRule:",
                         olvex_log::format("Property %d holds no integration rule number %d for discretization key %d.",
                                           ID, index + 1, key),
                         "Check the integration type and the element kind of the property! Exit!");
    }
    return IntRules.find(key)->second[static_cast<size_t>(index)];
}

void PropertyBasis::add_IntRule(int key, NumIntRule* rule) {
    owned_rules.push_back(rule);
    IntRules[key].push_back(rule);
}

void PropertyBasis::replace_IntRule(int key, int index, NumIntRule* rule) {
    owned_rules.push_back(rule);
    std::vector<NumIntRule*>& rules = IntRules[key];
    // Index 2 in a list of one rule stretches it to three entries, with null in slot 1.
    if (index >= static_cast<int>(rules.size())) rules.resize(static_cast<size_t>(index) + 1, nullptr);
    rules[static_cast<size_t>(index)] = rule;
}

// Clears just the flag; text still waiting in the buffer stays for the next block.
void PropertyBasis::reset_Restart_Dump() { restart_block_written = false; }

namespace property_checks {

void check_Lagrange_Type(const std::string& lagrange, const char* caller, int id) {
    if (lagrange == "TOTAL" || lagrange == "UPDATED") return;
    OLVEX_FAIL_LINES(
        olvex_log::format("Error in %s:", caller),
        olvex_log::format("LAGRANGE = '%s' of property %d is not valid; valid types are TOTAL and UPDATED.",
                          lagrange.c_str(), id),
        "Check input data! Exit!");
}

}  // namespace property_checks
