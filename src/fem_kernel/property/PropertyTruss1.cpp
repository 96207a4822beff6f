#include "fem_kernel/property/PropertyTruss1.h"

#include "math/integration/NumIntRule.h"

PropertyTruss1::PropertyTruss1(int id, double area_value, double sig11_value, const std::string& lagrange)
    : PropertyBasis(id), area(area_value), sig11(sig11_value), lagrange_type(lagrange) {
    property_checks::check_Lagrange_Type(lagrange, "PropertyTruss1::PropertyTruss1", id);
    add_IntRule(1, new NumIntRule(0, {1}));
}
