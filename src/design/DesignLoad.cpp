#include "design/DesignLoad.h"

#include "control/GlobalObjectManager.h"
#include "design/DesignElementBasis.h"
#include "fem_kernel/bound_con/LoadCurveConst.h"
#include "fem_kernel/bound_con/NodeLoad.h"

#include <utility>

DesignLoad::DesignLoad(int id, std::string type_, DesignElementBasis* element_,
                       std::vector<std::vector<double>> range_, std::vector<std::vector<bool>> flags_,
                       std::vector<double> direction_, double value_)
    : ID(id),
      type(std::move(type_)),
      element(element_),
      range(std::move(range_)),
      flags(std::move(flags_)),
      direction(std::move(direction_)),
      value(value_),
      node_load(nullptr) {
    // Two entries per direction and a flag pair for each, as the element reads them.
    if (range.size() < 3) range.resize(3);
    for (std::vector<double>& r : range)
        if (r.size() < 2) r.resize(2, 0.0);
    if (flags.size() < 3) flags.resize(3);
    for (std::vector<bool>& f : flags)
        if (f.size() < 2) f.resize(2, false);
}

void DesignLoad::apply_Load(GlobalObjectManager* registry) {
    LoadCurveBasis* curve = new LoadCurveConst(0, 1.0);
    std::vector<Node*> nodes;
    std::vector<std::vector<double>> directions;
    std::vector<double> values;
    element->set_Load(registry, nodes, range, flags, directions, values, value, direction, type);
    node_load = new NodeLoad(ID, "FORCE", nodes, directions, values, curve);
    registry->add_NodeLoad(node_load, true);
}
