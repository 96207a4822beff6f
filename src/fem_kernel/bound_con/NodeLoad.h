#ifndef OLVEX_FEM_KERNEL_NODELOAD_H
#define OLVEX_FEM_KERNEL_NODELOAD_H

#include <boost/numeric/ublas/vector.hpp>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class Node;
class LoadCurveBasis;
class GlobalVectorBasis;

// A load on a list of nodes: one unit direction and one magnitude per node,
// scaled by a load curve at the current time and by the factor of the load
// case that activated it (0 while inactive). The load enters the global
// vector through the equation numbers and weights of the nodes' DOFs, so loads
// on DOFs held by Dirichlet conditions act through those conditions.
class CompCase;
class ElementBasis;

class NodeLoad {
public:
    // type: "FORCE" or "MOMENT"; one direction (x, y, z, ...) and one
    // magnitude per node. Directions are scaled to unit length. An unknown
    // type, a zero direction, list lengths that do not match the nodes or a
    // missing load curve end the run.
    NodeLoad(int id, std::string type, std::vector<Node*> nodes,
             std::vector<std::vector<double>> directions, std::vector<double> values,
             LoadCurveBasis* load_curve);

    // Adds direction * magnitude * curve(time) * factor * weight into v at
    // every equation of the DISP_X, DISP_Y, DISP_Z DOFs of every node.
    void calc_And_Ass_Your_Load(GlobalVectorBasis* v);
    // Adds each node's force (direction * magnitude * curve(time) * factor,
    // times `scale`) into forces[node], by displacement type, whatever holds
    // the node's DOFs: the load as it acts at the node.
    void add_Nodal_Forces(std::map<const Node*, std::map<int, double>>& forces, double scale) const;
    // Adds the unit-direction components times the DOF weights (no
    // magnitude, factor or curve) into v; only "FORCE" loads add anything.
    void ass_Your_Load_Pattern(GlobalVectorBasis* v);

    void set_Factor(double f) { factor = f; }
    void reset_Factor() { factor = 0.0; }
    double get_Factor() const { return factor; }
    // The load case whose factor the load carries; null while none does.
    CompCase* get_Active_Case() const { return active_case; }
    void set_Active_Case(CompCase* load_case) { active_case = load_case; }
    // The load acts on a node that some element of the analysis's domain
    // holds, or that no element holds (a rigid body's master); a node that
    // only elements outside the domain hold is left out. No filter: every node.
    // The verdict for each node is taken at the first use after the filter
    // is set, and kept while it stays (a time integration loads every step).
    void set_Domain_Filter(std::function<bool(const ElementBasis*)> in_domain) {
        domain_filter = std::move(in_domain);
        acting.clear();
    }
    // Whether the load acts on its node i.
    bool acts_On(std::size_t i) const;
    void set_Time(double t) { time = t; }
    double get_Time() const { return time; }

    // Replaces nodes, directions and magnitudes in place (checked and the
    // directions scaled as by the constructor); the ID, type, curve, factor
    // and domain filter stay, the filter's verdicts are taken anew.
    void refill(std::vector<Node*> nodes, std::vector<std::vector<double>> directions, std::vector<double> values);

    // A copy of the magnitudes.
    boost::numeric::ublas::vector<double> get_Values() const;
    // Replaces the magnitudes as far as both hold; a size mismatch is warned.
    void set_Values(const boost::numeric::ublas::vector<double>& u);
    const std::vector<double>& get_Values_Vec() const { return _values_vec; }

    int get_ID() const { return ID; }
    const std::string& get_Type() const { return type; }
    const std::vector<Node*>& get_Nodes() const { return nodes; }
    const std::vector<std::vector<double>>& get_Directions() const { return directions; }
    LoadCurveBasis* get_Load_Curve() const { return load_Curve; }
    // Where the load's block was read ("model.dat line 12"), for the
    // refusal of a "MOMENT" load when it is applied; "" when unknown.
    void set_Block_Place(std::string place) { block_place = std::move(place); }

private:
    int ID;
    std::string type;
    std::vector<Node*> nodes;
    std::vector<std::vector<double>> directions;
    std::vector<double> _values_vec;
    double factor = 0.0;
    CompCase* active_case = nullptr;
    LoadCurveBasis* load_Curve;
    double time = 0.0;
    std::string block_place;
    std::function<bool(const ElementBasis*)> domain_filter;
    mutable std::vector<char> acting;  // per node, of the filter set; empty: not taken yet

    // Component k of the force at node i, for the curve-and-case factor f.
    double component(std::size_t i, int k, double f) const { return directions[i][k] * _values_vec[i] * f; }
    // v[e - 1] += value, for an equation number e of the vector.
    void add_At_Equation(GlobalVectorBasis* v, int e, double value) const;
};

#endif
