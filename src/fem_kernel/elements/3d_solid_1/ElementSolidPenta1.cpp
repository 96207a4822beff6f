// The pentahedron instantiations, one per enhanced-strain count of the base.

#include "fem_kernel/elements/3d_solid_1/ElementSolidPenta1.h"

#include "fem_kernel/property/PropertySolidPenta1.h"

template <int M>
ElementSolidPenta1<M>::ElementSolidPenta1(int id, Part* element_part, std::vector<Node*> element_nodes,
                                          MaterialBasis* element_material, PropertySolidPenta1* property)
    : ElementSolidHexa1<8, M>(id, element_part, element_nodes, element_material, property),
      penta_property(property) {
    this->discretization_type = 14;
}

template class ElementSolidPenta1<1>;
template class ElementSolidPenta1<9>;
template class ElementSolidPenta1<15>;
template class ElementSolidPenta1<24>;
template class ElementSolidPenta1<30>;
