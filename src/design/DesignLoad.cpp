#include "design/DesignLoad.h"

#include "control/GlobalObjectManager.h"
#include "design/DesignElementBasis.h"
#include "fem_kernel/bound_con/LoadCurveConst.h"
#include "fem_kernel/bound_con/NodeLoad.h"
#include "fem_kernel/node/Node.h"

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

void DesignLoad::integrate(GlobalObjectManager* registry, std::vector<Node*>& nodes,
                           std::vector<std::vector<double>>& directions, std::vector<double>& values) {
    element->set_Load(registry, nodes, range, flags, directions, values, value, direction, type);
    integrated_coordinates = mesh_Coordinates();
}

std::vector<double> DesignLoad::mesh_Coordinates() const {
    std::vector<std::vector<Node*>> grid;
    element->get_MeshNodes(grid, 0, 0, 0);
    std::vector<double> x;
    for (const std::vector<Node*>& row : grid)
        for (const Node* node : row) x.insert(x.end(), {node->get_X(), node->get_Y(), node->get_Z()});
    return x;
}

bool DesignLoad::moved_Only_Along_Snow() const {
    if (type != "SNOW") return false;
    const std::vector<double> now = mesh_Coordinates();
    if (now.size() != integrated_coordinates.size()) return false;
    // Axis j must stand still when the direction has a share along another axis.
    bool still[3] = {false, false, false};
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
            if (k != j && k < static_cast<int>(direction.size()) && direction[k] != 0.0) still[j] = true;
    for (std::size_t i = 0; i < now.size(); ++i)
        if (still[i % 3] && now[i] != integrated_coordinates[i]) return false;
    return true;
}

void DesignLoad::apply_Load(GlobalObjectManager* registry) {
    LoadCurveBasis* curve = new LoadCurveConst(0, 1.0);
    std::vector<Node*> nodes;
    std::vector<std::vector<double>> directions;
    std::vector<double> values;
    integrate(registry, nodes, directions, values);
    node_load = new NodeLoad(ID, "FORCE", nodes, directions, values, curve);
    registry->add_NodeLoad(node_load, true);
}

void DesignLoad::refill_Load() {
    if (!node_load || moved_Only_Along_Snow()) return;
    std::vector<Node*> nodes;
    std::vector<std::vector<double>> directions;
    std::vector<double> values;
    // The ranges were completed and snapped by the first integration; the
    // element takes them again as they are.
    integrate(nullptr, nodes, directions, values);
    node_load->refill(std::move(nodes), std::move(directions), std::move(values));
}
