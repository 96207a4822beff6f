#ifndef OLVEX_FEM_KERNEL_BOUND_CON_ELEMENTLOADGENERALTEMPERATURE_H
#define OLVEX_FEM_KERNEL_BOUND_CON_ELEMENTLOADGENERALTEMPERATURE_H

#include "fem_kernel/bound_con/ElementLoadGeneralBasis.h"

#include <map>
#include <vector>

class Node;
class Part;

// A temperature field on the elements of some parts. Nodes with given
// temperatures are grouped in layers; on the first activation every node of
// the parts receives temperatures interpolated by inverse distance from the
// nearest node of each layer, and the load then acts on every element around
// these nodes. The load keeps its temperatures itself: each activation
// writes them into its nodes (node vector 5, which the elements read), each
// deactivation takes them out again, so that a node holds the temperatures
// of the loads active on it and no other load's.
class ElementLoadGeneralTemperature : public ElementLoadGeneralBasis {
public:
    using Vector = boost::numeric::ublas::vector<double>;

    // The load curve is not read.
    ElementLoadGeneralTemperature(int id, const std::vector<Part*>& parts, LoadCurveBasis* load_curve);
    ~ElementLoadGeneralTemperature() override;

    // Builds the temperature data on the first call, writes the load's
    // temperatures into its load nodes and enters the load into the
    // temperature lists of its elements.
    void activate_Yourself(double factor) override;
    // Takes the load out of its elements' lists and its temperatures out of
    // its load nodes.
    void deactivate_Yourself() override;
    void calc_And_Ass_Your_Load(GlobalVectorBasis& load_vector) override;
    // The elements that carry their heat in their nonlinear strain
    // (ElementBasis::heat_In_Nonlinear_Strain) add nothing.
    void calc_And_Ass_Nonlinear_Load(GlobalVectorBasis& load_vector) override;
    int get_Load_Type() override { return 3; }

    // Appends the node to the layer (layers numbered from 0, the list grows
    // as needed) and to the load nodes, with its given temperatures (one per
    // layer of the shell or solid); a node given twice keeps the last ones.
    void add_Node(Node* node, int layer, const Vector& temperatures);
    // Interpolates the temperatures of all load nodes and collects the
    // elements around them (run once, by the first activation).
    void assemble_my_element_vec();
    // Every entry of direction := 0 (its size stays); value := the
    // activation factor.
    void get_Load_Values(Vector& direction, double& value);

    const std::vector<Node*>& get_Load_Nodes() const { return load_nodes; }
    // The temperatures of the load nodes, in their order (empty before the
    // first activation).
    const std::vector<Vector>& get_Load_Temperatures() const { return load_temperatures; }
    // The temperatures given for a node of a layer (null for another node).
    const Vector* get_Given_Temperatures(const Node* node) const;
    const std::vector<std::vector<Node*>>& get_Layers() const { return layers; }
    const std::vector<Part*>& get_Parts() const { return parts; }
    bool is_Initialised() const { return initialised; }

    // Logs the warning that two temperature loads of load case `case_id`
    // give a node two different temperatures, if they do (the loads
    // activated, other load types skipped).
    static void warn_Conflicting_Temperatures(int case_id, const std::vector<ElementLoadBasis*>& loads);

private:
    std::vector<Node*> load_nodes;
    std::vector<Vector> load_temperatures;
    std::map<const Node*, Vector> given_temperatures;
    bool initialised;
    std::vector<Part*> parts;
    std::vector<std::vector<Node*>> layers;
};

#endif
