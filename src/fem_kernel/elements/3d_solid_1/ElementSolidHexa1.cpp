// The hexahedron instantiations: 8 nodes without and with 9, 15, 24 or 30
// enhanced-strain parameters, 20 and 27 nodes without.

#include "fem_kernel/elements/3d_solid_1/ElementSolidHexa1_inl.h"

template class ElementSolidHexa1<8, 1>;
template class ElementSolidHexa1<8, 9>;
template class ElementSolidHexa1<8, 15>;
template class ElementSolidHexa1<8, 24>;
template class ElementSolidHexa1<8, 30>;
template class ElementSolidHexa1<20, 1>;
template class ElementSolidHexa1<27, 1>;

// The tetrahedra read their nodal temperatures through the hexahedra's helper.
template void ElementSolidHexa1<8, 1>::nodal_Temperatures<4>(const std::vector<Node*>&, double (&)[4]);
template void ElementSolidHexa1<8, 1>::nodal_Temperatures<10>(const std::vector<Node*>&, double (&)[10]);
