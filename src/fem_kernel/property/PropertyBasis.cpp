#include "fem_kernel/property/PropertyBasis.h"

#include "math/integration/NumIntRule.h"
#include "output/LogSinks.h"

std::string PropertyBasis::restart_buffer;
bool PropertyBasis::restart_block_written = false;

PropertyBasis::PropertyBasis(int id) : ID(id), restart_written(false) {}

PropertyBasis::~PropertyBasis() {
    IntRules.clear();
    for (NumIntRule* rule : owned_rules) delete rule;
    owned_rules.clear();
}

std::string PropertyBasis::get_IntRule_Type() { return "void"; }

void PropertyBasis::get_updated_IntRule(std::vector<NumIntRule*>&, int, int) {
    rError("Error in PropertyBasis::get_IntRule");
    rError("Function for this type of Property not defined!");
    olvex_Fatal_Exit();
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
        rError("Error in PropertyBasis::get_IntRule:");
        rError("Property %d holds no integration rule number %d for discretization key %d.", ID, index + 1, key);
        rError("Check the integration type and the element kind of the property! Exit!");
        olvex_Fatal_Exit();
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
    if (index >= static_cast<int>(rules.size())) rules.resize(static_cast<size_t>(index) + 1, nullptr);
    rules[static_cast<size_t>(index)] = rule;
}

void PropertyBasis::reset_Restart_Dump() { restart_block_written = false; }

namespace property_checks {

void check_Lagrange_Type(const std::string& lagrange, const char* caller, int id) {
    if (lagrange == "TOTAL" || lagrange == "UPDATED") return;
    rError("Error in %s:", caller);
    rError("LAGRANGE = '%s' of property %d is not valid; valid types are TOTAL and UPDATED.", lagrange.c_str(), id);
    rError("Check input data! Exit!");
    olvex_Fatal_Exit();
}

}  // namespace property_checks
