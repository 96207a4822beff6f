/*
 * Turns per-node directions and magnitudes into entries of a global load vector. The constructor
 * checks and normalises the lists, and refill sends new data through that same constructor, so the
 * later methods index the lists without checking lengths. The assembling methods skip nodes that
 * acts_On rules out, ask each other node for the equation numbers and weights of its three
 * displacement DOFs, and hand the products to add_At_Equation. Time and factor must be set
 * beforehand: with the initial factor 0, calc_And_Ass_Your_Load adds only zeros, whereas
 * ass_Your_Load_Pattern uses neither.
 */
#include "fem_kernel/bound_con/NodeLoad.h"

#include "fem_kernel/bound_con/LoadCurveBasis.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "output/LogSinks.h"

#include <algorithm>
#include <cmath>
#include <utility>

NodeLoad::NodeLoad(int id, std::string type_, std::vector<Node*> nodes_,
                   std::vector<std::vector<double>> directions_, std::vector<double> values,
                   LoadCurveBasis* load_curve)
    : ID(id),
      type(std::move(type_)),
      nodes(std::move(nodes_)),
      directions(std::move(directions_)),
      _values_vec(std::move(values)),
      load_Curve(load_curve) {
    if (type != "FORCE" && type != "MOMENT") {
        OLVEX_FAIL_LINES("Error in NodeLoad::NodeLoad:",
                         olvex_log::format("Unknown node load type: %c.", type.empty() ? ' ' : type[0]));
    }
    if (directions.size() != nodes.size() || _values_vec.size() != nodes.size()) {
        OLVEX_FAIL_LINES(
            "Error in NodeLoad::NodeLoad:",
            olvex_log::format("Node load %d has %d nodes, %d directions and %d values; one of each per node is "
                              "needed.",
                              ID, static_cast<int>(nodes.size()), static_cast<int>(directions.size()),
                              static_cast<int>(_values_vec.size())));
    }
    if (load_Curve == nullptr) {
        OLVEX_FAIL_LINES("Error in NodeLoad::NodeLoad:", olvex_log::format("Node load %d has no load curve.", ID));
    }
    for (std::size_t i = 0; i < directions.size(); ++i) {
        std::vector<double>& d = directions[i];
        if (d.size() < 3) {
            OLVEX_FAIL_LINES(
                "Error in NodeLoad::NodeLoad:",
                olvex_log::format("Node load %d: the direction at node %d has fewer than three components.", ID,
                                  nodes[i] != nullptr ? nodes[i]->get_ID() : 0));
        }
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // The negated comparison also catches NaN, for which length > 0.0 is false; isfinite
        // catches a length that overflowed to infinity.
        if (!(length > 0.0) || !std::isfinite(length)) {
            OLVEX_FAIL_LINES("Error in NodeLoad::NodeLoad:",
                             olvex_log::format("Node load %d: the direction at node %d has length zero and cannot be "
                                               "normalised.",
                                               ID, nodes[i] != nullptr ? nodes[i]->get_ID() : 0));
        }
        // The direction (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8), so the magnitude alone
        // sets the size of the force. Components after the third stay unscaled.
        d[0] /= length;
        d[1] /= length;
        d[2] /= length;
    }
}

void NodeLoad::refill(std::vector<Node*> nodes_, std::vector<std::vector<double>> directions_,
                      std::vector<double> values) {
    // The temporary load runs all constructor checks before any member changes; its lists are then
    // moved over, already normalised.
    NodeLoad checked(ID, type, std::move(nodes_), std::move(directions_), std::move(values), load_Curve);
    nodes = std::move(checked.nodes);
    directions = std::move(checked.directions);
    _values_vec = std::move(checked._values_vec);
    // The verdicts belong to the old nodes. A new list of equal length would pass the size test in
    // acts_On and reuse them.
    acting.clear();
}

// Equation numbers count from 1 and vector entries from 0: with size 6, number 6 goes to entry 5
// and number 7 ends the run.
void NodeLoad::add_At_Equation(GlobalVectorBasis* v, int e, double value) const {
    if (e < 1) return;  // not numbered: the DOF takes no part in the system
    if (e > v->get_Size()) {
        OLVEX_FAIL_LINES("Error in NodeLoad::calc_And_Ass_Your_Load:",
                         olvex_log::format("Node load %d: equation number %d lies outside the load vector of size %d.",
                                           ID, e, v->get_Size()));
    }
    v->add_Value_At(e - 1, value);
}

bool NodeLoad::acts_On(std::size_t i) const {
    if (!domain_filter) return true;
    // A size mismatch marks verdicts not taken yet. All nodes are then judged in one pass, so
    // later changes to their element lists go unnoticed until acting is cleared.
    if (acting.size() != nodes.size()) {
        acting.assign(nodes.size(), 0);
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            const std::vector<ElementBasis*>& holding = nodes[k]->get_Neighbour_Elem_List();
            // The empty test is needed because any_of over no elements is false, which would drop
            // the load there.
            acting[k] = holding.empty() || std::any_of(holding.begin(), holding.end(), domain_filter);
        }
    }
    return acting[i] != 0;
}

void NodeLoad::calc_And_Ass_Your_Load(GlobalVectorBasis* v) {
    // The curve is asked even when factor is 0, so a LoadCurveDiscrete ends the run for a time
    // outside its table even for an inactive load.
    const double f = load_Curve->calc_Factor(time) * factor;
    static const int disp_types[3] = {DISP_X, DISP_Y, DISP_Z};
    std::vector<int> eqns;
    std::vector<double> weights;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // Checked before acts_On, so a moment load with at least one node is refused whatever its
        // factor or the domain filter.
        if (type != "FORCE")
            OLVEX_FAIL_LINES("Error in NodeLoad::calc_And_Ass_Your_Load:",
                             "this is obsolete and must be adapted to dof_type!",
                             "LD-NODE " + std::to_string(ID) + (block_place.empty() ? "" : " (" + block_place + ")") +
                                 " has TYPE = " + type +
                                 ": moment loads are read but refused when the load is applied. Use TYPE = FORCE. "
                                 "Exit!");
        if (!acts_On(i)) continue;
        for (int k = 0; k < 3; ++k) {
            nodes[i]->get_Eqn_Nr_And_Weight(disp_types[k], eqns, weights);
            // One DOF can yield several equations: with weights 0.5 and 0.5, a component of 10
            // adds 5 to each.
            for (std::size_t p = 0; p < eqns.size(); ++p)
                add_At_Equation(v, eqns[p], component(i, k, f) * weights[p]);
        }
    }
}

// Needs no equation numbers. Sums into the map, so a node listed twice, or loaded by several
// loads, collects all its forces. Moment loads are passed over here without ending the run.
void NodeLoad::add_Nodal_Forces(std::map<const Node*, std::map<int, double>>& forces, double scale) const {
    if (type != "FORCE") return;
    const double f = load_Curve->calc_Factor(time) * factor;
    static const int disp_types[3] = {DISP_X, DISP_Y, DISP_Z};
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (acts_On(i))
            for (int k = 0; k < 3; ++k) forces[nodes[i]][disp_types[k]] += component(i, k, f) * scale;
}

void NodeLoad::ass_Your_Load_Pattern(GlobalVectorBasis* v) {
    if (type != "FORCE") return;
    static const int disp_types[3] = {DISP_X, DISP_Y, DISP_Z};
    std::vector<int> eqns;
    std::vector<double> weights;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!acts_On(i)) continue;
        for (int k = 0; k < 3; ++k) {
            nodes[i]->get_Eqn_Nr_And_Weight(disp_types[k], eqns, weights);
            for (std::size_t p = 0; p < eqns.size(); ++p)
                add_At_Equation(v, eqns[p], directions[i][k] * weights[p]);
        }
    }
}

boost::numeric::ublas::vector<double> NodeLoad::get_Values() const {
    boost::numeric::ublas::vector<double> u(_values_vec.size());
    for (std::size_t i = 0; i < _values_vec.size(); ++i) u(i) = _values_vec[i];
    return u;
}

void NodeLoad::set_Values(const boost::numeric::ublas::vector<double>& u) {
    if (u.size() != _values_vec.size()) {
        rWarning("Warning in NodeLoad::set_Values:");
        rWarning("Vector '_values_vec' is not of correct size.");
    }
    // Only the common front part is copied: three values given for five nodes replace the first
    // three and leave the last two as they were.
    const std::size_t n = std::min<std::size_t>(u.size(), _values_vec.size());
    for (std::size_t i = 0; i < n; ++i) _values_vec[i] = u(i);
}
