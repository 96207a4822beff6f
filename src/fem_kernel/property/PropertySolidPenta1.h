#ifndef OLVEX_FEM_KERNEL_PROPERTY_PROPERTYSOLIDPENTA1_H
#define OLVEX_FEM_KERNEL_PROPERTY_PROPERTYSOLIDPENTA1_H

#include "fem_kernel/property/PropertySolidHexa1.h"

// Property of the solid pentahedron, which is stored as a degenerate 8-node
// hexahedron: the hexahedron property of 8 nodes under its own type name.
class PropertySolidPenta1 : public PropertySolidHexa1 {
public:
    PropertySolidPenta1(int id, const std::string& int_type, int eas)
        : PropertySolidHexa1(id, int_type, eas, 8) {}

    std::string get_Prop_Type() override { return "Penta"; }
};

#endif
