#ifndef OLVEX_DESIGN_DESIGNLOAD_H
#define OLVEX_DESIGN_DESIGNLOAD_H

// A load on a design element (a DE-LOAD block), in the parameter space of
// its refined patch: at a point, along a parameter line or over a union of
// knot spans. Types: "DEAD" and "SNOW" along a given direction (per true or
// per projected length or area), "PRES" along the surface normal, "PAR_G1"
// and "PAR_G2" in the surface across and along a line. Applied after
// meshing, it becomes one FORCE node load with a constant factor 1.0 under
// its own ID, which a load case names like an LD-NODE block.

#include <string>
#include <vector>

class GlobalObjectManager;
class DesignElementBasis;
class Node;
class NodeLoad;

class DesignLoad {
public:
    // range: [u_start, u_end], [v_start, v_end], [w_start, w_end]; flags say
    // per bound whether it was given; direction (D1, D2, D3) of any length.
    DesignLoad(int id, std::string type, DesignElementBasis* element, std::vector<std::vector<double>> range,
               std::vector<std::vector<bool>> flags, std::vector<double> direction, double value);

    // Integrates the load into node forces and registers them as a node load
    // under the load's ID (a repeated ID ends the run).
    void apply_Load(GlobalObjectManager* registry);
    // Integrates the load again over its element as the element's mesh
    // stands now and puts the forces into the node load in place (same ID,
    // same object, so the load cases keep it). Before apply_Load: nothing.
    void refill_Load();

    int get_ID() const { return ID; }
    const std::string& get_Type() const { return type; }
    // The ranges; after applying, completed and snapped onto knots.
    const std::vector<std::vector<double>>& get_Range() const { return range; }
    const std::vector<std::vector<bool>>& get_Flags() const { return flags; }
    const std::vector<double>& get_Direction() const { return direction; }
    double get_Value() const { return value; }
    DesignElementBasis* get_Design_Element() const { return element; }
    // Null until the load is applied.
    NodeLoad* get_Node_Load() const { return node_load; }

private:
    // The node forces of the load over the element's current mesh; keeps
    // the mesh's node positions it integrated over.
    void integrate(GlobalObjectManager* registry, std::vector<Node*>& nodes,
                   std::vector<std::vector<double>>& directions, std::vector<double>& values);
    // The element's mesh-node coordinates, grid row by row.
    std::vector<double> mesh_Coordinates() const;
    // A snow load is per area projected onto the plane normal to each axis
    // its direction has a share in: a mesh moved only along those axes
    // since the last integration carries the same load.
    bool moved_Only_Along_Snow() const;

    int ID;
    std::string type;
    DesignElementBasis* element;
    std::vector<std::vector<double>> range;
    std::vector<std::vector<bool>> flags;
    std::vector<double> direction;
    double value;
    NodeLoad* node_load;
    std::vector<double> integrated_coordinates;
};

#endif
