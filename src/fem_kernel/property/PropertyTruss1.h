#ifndef OLVEX_FEM_KERNEL_PROPERTY_PROPERTYTRUSS1_H
#define OLVEX_FEM_KERNEL_PROPERTY_PROPERTYTRUSS1_H

#include "fem_kernel/property/PropertyBasis.h"

#include <string>

// Property of the truss: cross-section area, axial prestress SIG11 and the
// Lagrange type; keeps the one-point line rule under key 1.
class PropertyTruss1 : public PropertyBasis {
public:
    // A Lagrange type other than "TOTAL" or "UPDATED" ends the run.
    PropertyTruss1(int id, double area, double sig11, const std::string& lagrange);

    std::string get_Prop_Type() override { return "Truss1"; }

    double get_Area() const { return area; }
    double get_Prestress() const { return sig11; }
    std::string get_Lagrange_Type() const { return lagrange_type; }
    // "TOTAL" or "UPDATED" (form finding switches its properties for a while).
    void set_Lagrange_Type(const std::string& lagrange) { lagrange_type = lagrange; }

private:
    double area;
    double sig11;
    std::string lagrange_type;
};

#endif
