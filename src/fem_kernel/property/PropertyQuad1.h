#ifndef OLVEX_FEM_KERNEL_PROPERTY_PROPERTYQUAD1_H
#define OLVEX_FEM_KERNEL_PROPERTY_PROPERTYQUAD1_H

#include "fem_kernel/property/PropertyBasis.h"

#include <string>

// Property of the plane quad: thickness, plane stress or plane strain, the
// number of enhanced-strain parameters; keeps the 2 x 2 Gauss rule under
// key 6.
class PropertyQuad1 : public PropertyBasis {
public:
    // Mode "PSTRESS" (1) or "PSTRAIN" (2), integration type "FULL"; any other
    // text ends the run (the mode is tested first).
    PropertyQuad1(int id, const std::string& int_type, int eas, double thickness, const std::string& mode);

    std::string get_Prop_Type() override { return "Quad1"; }

    int get_EAS() const { return eas; }
    double get_Thickness() const { return thickness; }
    // 1 plane stress, 2 plane strain: the material's stress-strain relation.
    int get_Mode() const { return mode; }

private:
    int eas;
    double thickness;
    int mode;
};

#endif
