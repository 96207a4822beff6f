// The 4- and 10-node tetrahedra.

#include "fem_kernel/elements/3d_solid_1/ElementSolidTetra1_inl.h"

template class ElementSolidTetra1<4>;
template class ElementSolidTetra1<10>;
template void ElementSolidTetra1<4>::comp_jacobian_tetra<4>(Mat4&, const DerivK<4>&) const;
template void ElementSolidTetra1<4>::comp_jacobian_tetra<10>(Mat4&, const DerivK<10>&) const;
template void ElementSolidTetra1<10>::comp_jacobian_tetra<4>(Mat4&, const DerivK<4>&) const;
template void ElementSolidTetra1<10>::comp_jacobian_tetra<10>(Mat4&, const DerivK<10>&) const;
