#ifndef OLVEX_FEM_KERNEL_PROPERTY_PROPERTYSHELL8_H
#define OLVEX_FEM_KERNEL_PROPERTY_PROPERTYSHELL8_H

#include "fem_kernel/property/PropertyBasis.h"

#include <string>
#include <vector>

// Property of the shell8: optional thickness, integration type, five
// enhanced-strain parameter counts, the SDC value, the FORCE text and the
// assumed-natural-strain variant. With integration type "FULL" it keeps,
// under key 6, a 2 x 2 x 2 rule and then a 2 x 2 in-plane rule, and under
// key 3 a rule without points and then a one-point triangle rule; the
// element integrates with the second (in-plane) rule of its key.
class PropertyShell8 : public PropertyBasis {
public:
    // ANS codes.
    enum AnsType { ANS_NONE = 0, ANS_Q = 1, ANS_T = 2, ANS_TQ = 3 };

    // The integration type must be "FULL"; the ANS text "NONE", "Q", "TQ" or
    // "QT" ("T" and any other text end the run); eas must hold five counts.
    PropertyShell8(int id, bool has_thickness, double thickness, const std::string& int_type,
                   const std::vector<int>& eas, double sdc, const std::string& force, const std::string& ans);

    std::string get_Prop_Type() override { return "Shell8"; }

    bool has_Thickness() const { return thickness_given; }
    // The thickness; without one the run ends.
    double get_thickness() const;
    std::string get_Int_Type() const { return int_type; }
    std::vector<int> get_EAS() const { return eas; }
    void set_EAS(std::vector<int> counts) { eas = counts; }
    double get_SDC() const { return sdc; }
    std::string get_Force() const { return force; }
    int get_ANS_Type() const { return ans_type; }

private:
    bool thickness_given;
    double thickness;
    std::string int_type;
    std::vector<int> eas;
    double sdc;
    std::string force;
    int ans_type;
};

#endif
