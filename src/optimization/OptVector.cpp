#include "optimization/OptVector.h"

#include "fem_kernel/node/Node.h"

namespace Opt {

Vector3 coords_Of(const Node* node) { return make_Vector3(node->get_X(), node->get_Y(), node->get_Z()); }

}  // namespace Opt
