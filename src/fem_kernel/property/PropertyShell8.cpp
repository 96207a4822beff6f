#include "fem_kernel/property/PropertyShell8.h"

#include "math/integration/NumIntRule.h"
#include "output/LogSinks.h"

PropertyShell8::PropertyShell8(int id, bool has_thickness, double thickness_value, const std::string& int_type_text,
                               const std::vector<int>& eas_counts, double sdc_value, const std::string& force_text,
                               const std::string& ans)
    : PropertyBasis(id),
      thickness_given(has_thickness),
      thickness(thickness_value),
      int_type(int_type_text),
      eas(eas_counts),
      sdc(sdc_value),
      force(force_text),
      ans_type(ANS_NONE) {
    if (eas.size() != 5) {
        OLVEX_FAIL_LINES("Error in PropertyShell8::PropertyShell8:",
                         olvex_log::format("Property %d: EAS needs 5 parameter counts, %d given! Exit!", id,
                                           static_cast<int>(eas.size())));
    }
    if (ans == "NONE") {
        ans_type = ANS_NONE;
    } else if (ans == "Q") {
        ans_type = ANS_Q;
    } else if (ans == "TQ" || ans == "QT") {
        ans_type = ANS_TQ;
        rInfo("ANS=T is not working up to now!");
        rInfo("ANS is working with Q only...");
    } else if (ans == "T") {
        OLVEX_FAIL_LINES("Error in PropertyShell8::PropertyShell8:", "ANS=T is not working up to now! Exit!");
    } else {
        OLVEX_FAIL_LINES(
            "Error in PropertyShell8::PropertyShell8:",
            olvex_log::format("ANS = '%s' of property %d is not valid; valid inputs are NONE, Q, TQ and QT.",
                              ans.c_str(), id),
            "Check input data! Exit!");
    }
    if (int_type != "FULL") {
        OLVEX_FAIL_LINES(
            "Error in PropertyShell8::PropertyShell8:",
            olvex_log::format("INT_TYPE_SHELL8 = '%s' of property %d is not valid; the valid type is FULL.",
                              int_type.c_str(), id),
            "Check input data! Exit!");
    }
    add_IntRule(6, new NumIntRule(3, {2, 2, 2}));
    add_IntRule(3, new NumIntRule(4, {3, 1, 2}));
    add_IntRule(6, new NumIntRule(2, {2, 2}));
    add_IntRule(3, new NumIntRule(1, {1, 1}));
}

double PropertyShell8::get_thickness() const {
    if (!thickness_given) {
        OLVEX_FAIL_LINES("Error in PropertyShell8::get_thickness", "No thickness for this property defined!");
    }
    return thickness;
}
