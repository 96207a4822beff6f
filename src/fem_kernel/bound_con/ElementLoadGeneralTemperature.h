#ifndef OLVEX_FEM_KERNEL_BOUND_CON_ELEMENTLOADGENERALTEMPERATURE_H
#define OLVEX_FEM_KERNEL_BOUND_CON_ELEMENTLOADGENERALTEMPERATURE_H

#include "fem_kernel/bound_con/ElementLoadGeneralBasis.h"

#include <vector>

class Node;
class Part;

// A temperature field on the elements of some parts. Nodes with given
// temperatures (their node vector under key 5) are grouped in layers; on the
// first activation every node of the parts receives temperatures
// interpolated by inverse distance from the nearest node of each layer, and
// the load then acts on every element around these nodes.
class ElementLoadGeneralTemperature : public ElementLoadGeneralBasis {
public:
    using Vector = boost::numeric::ublas::vector<double>;

    // The second temperature load of a run logs a warning that several
    // temperature loads may give wrong results. The load curve is not read.
    ElementLoadGeneralTemperature(int id, const std::vector<Part*>& parts, LoadCurveBasis* load_curve);
    ~ElementLoadGeneralTemperature() override;

    // Builds the temperature data on the first call, then enters the load
    // into the temperature lists of its elements.
    void activate_Yourself(double factor) override;
    void deactivate_Yourself() override;
    void calc_And_Ass_Your_Load(GlobalVectorBasis& load_vector) override;
    int get_Load_Type() override { return 3; }

    // Appends the node to the layer (layers numbered from 0, the list grows
    // as needed) and to the load nodes.
    void add_Node(Node* node, int layer);
    // Interpolates the temperatures of all load nodes and collects the
    // elements around them (run once, by the first activation).
    void assemble_my_element_vec();
    // Every entry of direction := 0 (its size stays); value := the
    // activation factor.
    void get_Load_Values(Vector& direction, double& value);

    const std::vector<Node*>& get_Load_Nodes() const { return load_nodes; }
    const std::vector<std::vector<Node*>>& get_Layers() const { return layers; }
    const std::vector<Part*>& get_Parts() const { return parts; }
    bool is_Initialised() const { return initialised; }

    // Number of temperature loads constructed in this process.
    static int get_Load_Count() { return load_count; }

private:
    std::vector<Node*> load_nodes;
    bool initialised;
    std::vector<Part*> parts;
    std::vector<std::vector<Node*>> layers;

    static int load_count;
};

#endif
