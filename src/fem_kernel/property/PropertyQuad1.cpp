#include "fem_kernel/property/PropertyQuad1.h"

#include "math/integration/NumIntRule.h"
#include "output/LogSinks.h"

PropertyQuad1::PropertyQuad1(int id, const std::string& int_type, int eas_count, double thickness_value,
                             const std::string& mode_text)
    : PropertyBasis(id), eas(eas_count), thickness(thickness_value), mode(0) {
    if (mode_text == "PSTRESS") {
        mode = 1;
    } else if (mode_text == "PSTRAIN") {
        mode = 2;
    } else {
        OLVEX_FAIL_LINES(
            "Error in PropertyQuad1::PropertyQuad1:",
            olvex_log::format("PropertyQuad1::PropertyQuad1, variable 'MODE' = %s not valid!", mode_text.c_str()),
            olvex_log::format("EL-PROP %d: MODE is PSTRESS or PSTRAIN.", id), "Check input data! Exit!");
    }
    if (int_type != "FULL") {
        OLVEX_FAIL_LINES("Error in PropertyQuad1::PropertyQuad1:",
                         olvex_log::format("PropertyQuad1::PropertyQuad1, variable 'INT_TYPE_QUAD' = %s not valid!",
                                           int_type.c_str()),
                         olvex_log::format("EL-PROP %d: INT_TYPE_QUAD is FULL.", id), "Check input data! Exit!");
    }
    add_IntRule(6, new NumIntRule(2, {2, 2}));
}
