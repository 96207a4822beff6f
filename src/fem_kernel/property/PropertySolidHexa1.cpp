#include "fem_kernel/property/PropertySolidHexa1.h"

#include "math/integration/NumIntRule.h"
#include "output/LogSinks.h"

PropertySolidHexa1::PropertySolidHexa1() : PropertyBasis(1), eas(0), number_of_nodes(0), update_flag(true) {}

PropertySolidHexa1::PropertySolidHexa1(int id, const std::string& int_type, int eas_count, int nodes)
    : PropertyBasis(id), eas(eas_count), number_of_nodes(nodes), update_flag(true) {
    if (int_type != "FULL" && int_type != "REDUCED") {
        OLVEX_FAIL_LINES(
            "Error in PropertySolidHexa1::PropertySolidHexa1:",
            olvex_log::format("Integration type '%s' of property %d is not valid; valid types are FULL and REDUCED.",
                              int_type.c_str(), id),
            "Check input data! Exit!");
    }
    const bool full = (int_type == "FULL");
    if (nodes == 8) {
        const int n = full ? 2 : 1;
        add_IntRule(10, new NumIntRule(3, {n, n, n}));
    } else if (nodes == 20 || nodes == 27) {
        const int n = full ? 3 : 2;
        add_IntRule(10, new NumIntRule(3, {n, n, n}));
    }
    check_EAS();
}

void PropertySolidHexa1::check_EAS() {
    const int old_eas = eas;
    // The warnings reach out.err, where a user looks: the info lines below
    // reach out.log only. The reader builds one property per node count (8,
    // 20, 27) from one block; the warning comes once, from the eight-node
    // one, the only element that has enhanced strains (the pentahedron's
    // property is an eight-node one too).
    const bool warn = number_of_nodes == 8;
    if (eas < 0) {
        // Kept as given; the element builders take a count outside 0, 9, 15
        // and 24 for 30.
        if (warn) {
            rWarning("Warning in PropertySolidHexa1::check_EAS:");
            rWarning("Property %d: EAS = %d is no valid count (valid: 0, 9, 15, 24, 30); the elements use 30 "
                     "enhanced-strain parameters.",
                     ID, eas);
        }
        return;
    }
    if (eas == 0 || eas == 9 || eas == 15 || eas == 24 || eas == 30) return;
    if (eas < 9)
        eas = 9;
    else if (eas < 15)
        eas = 15;
    else if (eas < 30)
        eas = 24;
    else
        eas = 30;
    rInfo("EAS=%d is no valid input.", old_eas);
    rInfo("Valid inputs are: 9, 15, 24, 30");
    rInfo("--> set EAS=%d", eas);
    if (!warn) return;
    rWarning("Warning in PropertySolidHexa1::check_EAS:");
    rWarning("Property %d: EAS = %d is no valid count (valid: 0, 9, 15, 24, 30); EAS = %d is used instead.", ID,
             old_eas, eas);
}
