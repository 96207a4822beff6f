// The 4-node tetrahedron.

#include "fem_kernel/elements/3d_solid_1/ElementSolidTetra1_inl.h"

template class ElementSolidTetra1<4>;
