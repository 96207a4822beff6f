#include "fem_kernel/property/PropertySolidTetra1.h"

#include "math/integration/NumIntRule.h"
#include "output/LogSinks.h"

PropertySolidTetra1::PropertySolidTetra1() : PropertyBasis(1), number_of_nodes(0), update_flag(true) {}

PropertySolidTetra1::PropertySolidTetra1(int id, const std::string& int_type, int nodes)
    : PropertyBasis(id), number_of_nodes(nodes), update_flag(true) {
    if (int_type != "FULL" && int_type != "REDUCED") {
        OLVEX_FAIL_LINES(
            "Error in PropertySolidTetra1::PropertySolidTetra1:",
            olvex_log::format("Integration type '%s' of property %d is not valid; valid types are FULL and REDUCED.",
                              int_type.c_str(), id),
            "Check input data! Exit!");
    }
    if (int_type == "FULL") {
        if (nodes == 4)
            add_IntRule(15, new NumIntRule(5, {1}));
        else if (nodes == 10)
            add_IntRule(15, new NumIntRule(5, {4}));
    }
}
