#include "design/DesignSupport.h"

#include "control/GlobalObjectManager.h"
#include "design/DesignElementBasis.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"

#include <utility>

DesignSupport::DesignSupport(int id, DesignElementBasis* element_, std::vector<std::vector<int>> location_,
                             std::vector<int> dof_types_, bool clamped_)
    : ID(id), element(element_), location(std::move(location_)), clamped(clamped_), dof_types(std::move(dof_types_)) {}

void DesignSupport::apply_Support(GlobalObjectManager* registry) {
    if (clamped) dof_types = {0, 1, 2};  // DISP_X, DISP_Y, DISP_Z
    const std::vector<Node*> nodes = element->get_Nodes(location, clamped);
    std::vector<BcDirichletBasis*> conditions;
    conditions.reserve(nodes.size());
    for (Node* node : nodes) conditions.push_back(new BcDirichletSpcZero(node, dof_types));
    registry->add_BcDirichletBlock(new BcDirichletBlock(ID, conditions), true);
}
