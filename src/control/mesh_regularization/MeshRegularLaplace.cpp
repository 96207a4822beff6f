/*
 * Smooths a mesh by repeated averaging, with the freedom of line and surface nodes restricted. The
 * constructor builds neighbour lists that run index by index alongside the node lists of the base
 * class, so neither may be reordered alone. An empty neighbour list means that the pass leaves the
 * node where it is, which is how corners are held. Each iteration runs the line, surface and
 * volume passes in that order, and each pass reads positions that include the moves of the one
 * before. The summed lengths of the moves decide when to stop.
 */
#include "control/mesh_regularization/MeshRegularLaplace.h"

#include "control/Domain.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/elements/ElementOrientation.h"
#include "fem_kernel/node/Node.h"
#include "math/MathTools.h"
#include "output/LogSinks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

namespace ublas = boost::numeric::ublas;
using Vector3 = MeshRegularBasis::Vector3;
using NodeList = MeshRegularBasis::NodeList;

namespace {

// Start value of the closest-node searches: only a strictly smaller distance
// is taken.
const double kFar = 4503599627370496.0;  // 2^52

// Role 1 marks a node that follows others; get_Coupled_Nodes then gives the nodes that steer it,
// which the detect methods store in place of mesh neighbours.
bool is_Slave(const Node* node) { return node->get_Coupling_Role() == 1; }

// Uses the coordinates without the geometry update, so the choice of neighbours does not depend on
// earlier moves.
double distance(const Node* a, const Node* b) {
    const double dx = a->get_X() - b->get_X(), dy = a->get_Y() - b->get_Y(), dz = a->get_Z() - b->get_Z();
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool contains(const NodeList& list, const Node* node) { return std::find(list.begin(), list.end(), node) != list.end(); }

// A node shared by several elements is listed once, so it does not pull with extra weight in
// mean_Position.
void append_Once(NodeList& list, Node* node) {
    if (!contains(list, node)) list.push_back(node);
}

// The node of the list closest to v (strictly smaller distance wins, from
// 2^52), leaving out the excluded node; null when none qualifies.
Node* closest(const Node* v, const NodeList& list, const Node* excluded) {
    Node* best = nullptr;
    double best_distance = kFar;
    for (Node* candidate : list) {
        if (candidate == excluded) continue;
        const double d = distance(v, candidate);
        if (d < best_distance) {
            best_distance = d;
            best = candidate;
        }
    }
    return best;
}

double norm(const Vector3& v) { return std::sqrt(v(0) * v(0) + v(1) * v(1) + v(2) * v(2)); }

// Adds each computed move to node vector 0 of its node.
void apply_Moves(const std::vector<std::pair<Node*, Vector3>>& moves) {
    // Called only after the moves of a whole set are computed, so within a set the result does not
    // depend on the order of the nodes.
    for (const auto& move : moves) {
        Node::Vector v(3);
        for (size_t i = 0; i < 3; ++i) v(i) = move.second(i);
        move.first->add_Node_Vector(GEOM_UPD, v);
    }
}

}  // namespace

MeshRegularLaplace::MeshRegularLaplace(Domain* mesh, int id, const std::vector<NodeList>& line_sets,
                                       const std::vector<NodeList>& surface_sets, const NodeList& volume,
                                       int steps, double tolerance, int parallel, bool simplified_approach,
                                       OutputBasis* writer)
    : MeshRegularBasis(id, line_sets, surface_sets, volume, writer),
      nmb_steps(steps),
      rel_tolerance(tolerance),
      inexact_parallel(parallel),
      simplified(simplified_approach) {
    // The detect methods ask for corners and line nodes, which the base constructor has already
    // sorted out.
    domain = mesh;
    detect_Line_Neighbours();
    detect_Surface_Neighbours();
    detect_Volume_Neighbours();
}

MeshRegularLaplace::~MeshRegularLaplace() {}

void MeshRegularLaplace::detect_Line_Neighbours() {
    line_neighbours.assign(line_node_sets.size(), std::vector<NodeList>());
    for (size_t s = 0; s < line_node_sets.size(); ++s) {
        const NodeList& set = line_node_sets[s];
        std::unordered_set<const Node*> in_set(set.begin(), set.end());
        line_neighbours[s].assign(set.size(), NodeList());
        for (size_t k = 0; k < set.size(); ++k) {
            Node* v = set[k];
            NodeList& neighbours = line_neighbours[s][k];
            if (is_Corner(v)) continue;
            // A slave takes its masters as they come and skips the trimming to two below.
            // line_Pass uses the first two, so a slave with a single master stays in place.
            if (is_Slave(v)) {
                neighbours = v->get_Coupled_Nodes();
                continue;
            }
            const std::vector<ElementBasis*> elements = v->get_Neighbour_Elems(1);
            std::vector<NodeList> candidates(elements.size());
            int with_candidates = 0;
            for (size_t e = 0; e < elements.size(); ++e) {
                for (Node* node : elements[e]->get_Nodes())
                    if (node != v && in_set.count(node)) candidates[e].push_back(node);
                if (!candidates[e].empty()) ++with_candidates;
            }
            if (with_candidates > 2) rWarning("MeshRegularLaplace: > 2 neighboring elements with line nodes found!");
            // Each element gives its nearest candidate not yet taken. On a line between two
            // surfaces of quadrilaterals, v has four elements with the candidates A, A, B and B:
            // two of them find nothing left, and the list becomes A, B.
            if (with_candidates >= 2) {
                for (size_t e = 0; e < elements.size(); ++e) {
                    // A triangle that touches the line in v alone ends up here; it is reported and
                    // adds nothing, while the other elements still count.
                    if (candidates[e].empty()) {
                        rWarning("MeshRegularLaplace: Node %i", v->get_ID());
                        rWarning("MeshRegularLaplace: no pot. neig. node found for neig. elem!(LineNode)");
                        continue;
                    }
                    Node* best = nullptr;
                    double best_distance = kFar;
                    for (Node* candidate : candidates[e]) {
                        if (contains(neighbours, candidate)) continue;
                        const double d = distance(v, candidate);
                        if (d < best_distance) {
                            best_distance = d;
                            best = candidate;
                        }
                    }
                    if (best) neighbours.push_back(best);
                }
            } else if (with_candidates == 1) {
                // One element holds all the line nodes next to v, such as a triangle with two
                // sides on the line, so all its candidates are taken.
                for (const NodeList& c : candidates)
                    if (!c.empty()) neighbours = c;
            }
            // The line is spanned by exactly two nodes, so a longer list is cut to the nearest and
            // the next nearest. Distances of 1.0, 2.5 and 1.2 keep the first and the third node.
            if (neighbours.size() > 2) {
                Node* first = closest(v, neighbours, nullptr);
                Node* second = first ? closest(v, neighbours, first) : nullptr;
                // Reached when fewer than two neighbours lie nearer than 2^52, for example when
                // coordinates are not numbers. The IDs, 0 for none, are flushed to stdout before
                // the failure is raised.
                if (!first || !second) {
                    std::printf("Sel1: %d    Sel2: %d\n", first ? first->get_ID() : 0, second ? second->get_ID() : 0);
                    std::fflush(stdout);
                    OLVEX_FAIL_LINES("Error in MeshRegularLaplace::detect_Line_Neighbours:",
                                     "MeshRegularLaplace: detection of closest neighbors", "for line node failed.");
                }
                neighbours = NodeList{first, second};
            }
        }
    }
}

void MeshRegularLaplace::detect_Surface_Neighbours() {
    surface_neighbours.assign(surface_node_sets.size(), std::vector<NodeList>());
    for (size_t s = 0; s < surface_node_sets.size(); ++s) {
        const NodeList& set = surface_node_sets[s];
        std::unordered_set<const Node*> in_set(set.begin(), set.end());
        surface_neighbours[s].assign(set.size(), NodeList());
        for (size_t k = 0; k < set.size(); ++k) {
            Node* v = set[k];
            NodeList& neighbours = surface_neighbours[s][k];
            // The empty list makes surface_Pass leave line nodes alone; otherwise they could be
            // pulled off their line.
            if (is_Line_Node(v)) continue;
            if (is_Slave(v)) {
                neighbours = v->get_Coupled_Nodes();
                continue;
            }
            // Only nodes of the same surface set steer v, so a surface on the far side of an edge
            // has no pull on it. The simplified approach also leaves out slaves, whose positions
            // derive from their masters.
            for (ElementBasis* element : v->get_Neighbour_Elems(1))
                for (Node* node : element->get_Nodes())
                    if (node != v && in_set.count(node) && !(simplified && is_Slave(node))) append_Once(neighbours, node);
        }
    }
}

void MeshRegularLaplace::detect_Volume_Neighbours() {
    std::unordered_set<const Node*> in_surface;
    for (const NodeList& set : surface_node_sets) in_surface.insert(set.begin(), set.end());
    volume_neighbours.assign(volume_nodes.size(), NodeList());
    for (size_t k = 0; k < volume_nodes.size(); ++k) {
        Node* v = volume_nodes[k];
        if (is_Corner(v) || is_Line_Node(v) || in_surface.count(v)) {
            // The entry is nulled, not erased, to keep volume_nodes and volume_neighbours aligned
            // by index. Code that walks volume_nodes afterwards has to expect null.
            volume_nodes[k] = nullptr;  // takes no further part
            continue;
        }
        NodeList& neighbours = volume_neighbours[k];
        if (is_Slave(v)) {
            neighbours = v->get_Coupled_Nodes();
            continue;
        }
        // Boundary nodes count as neighbours too. For a node that is no slave, the full approach
        // only asks whether this list is empty and averages over the elements instead.
        for (ElementBasis* element : v->get_Neighbour_Elems(1))
            for (Node* node : element->get_Nodes())
                if (node != v && !(simplified && is_Slave(node))) append_Once(neighbours, node);
    }
}

// The list must not be empty, since the sum is divided by its size; the passes skip nodes without
// neighbours before they call this.
Vector3 MeshRegularLaplace::mean_Position(const NodeList& nodes) {
    Vector3 c = ublas::zero_vector<double>(3);
    for (const Node* node : nodes) c += current_Position(node);
    return c / static_cast<double>(nodes.size());
}

void MeshRegularLaplace::perform_Mesh_Regularization() {
    // Without steps the method returns before the orientation check, so nothing is judged, moved
    // or written.
    if (nmb_steps < 1) return;
    refuse_Mixed_Orientation("MeshRegularLaplace::perform_Mesh_Regularization");
    double bound = 0.0;
    for (int i = 1; i <= nmb_steps; ++i) {
        double q = line_Pass();
        q += surface_Pass(i);
        q += volume_Pass();
        if (masterjob) write_design_update(i, "Regularization result", "Regularization step");
        if (i == 1) {
            // The first total sets the scale and is not tested itself, so iteration 2 is the
            // earliest that can converge. A first total of 8.0 with a tolerance of 0.01 ends the
            // run at the first later total below 0.08.
            bound = q * rel_tolerance;
            continue;
        }
        if (q < bound) {
            rInfo("Laplace regularization converged after %i iteration steps!", i);
            return;
        }
        if (i == nmb_steps) {
            rInfo("Laplace regularization truncated after maximum number of steps!");
            return;
        }
    }
}

double MeshRegularLaplace::line_Pass() {
    double q = 0.0;
    for (size_t s = 0; s < line_node_sets.size(); ++s) {
        std::vector<std::pair<Node*, Vector3>> moves;
        for (size_t k = 0; k < line_node_sets[s].size(); ++k) {
            const NodeList& neighbours = line_neighbours[s][k];
            // The line runs through two neighbours; with fewer the node stays.
            if (neighbours.size() < 2) continue;
            Node* v = line_node_sets[s][k];
            const Vector3 P = current_Position(v);
            const Vector3 X1 = current_Position(neighbours[0]);
            const Vector3 X2 = current_Position(neighbours[1]);
            const Vector3 chord = X1 - X2;
            const double length = norm(chord);
            if (!(length > 0.0)) continue;  // coinciding neighbours give no line direction
            const Vector3 t = chord / length;
            const Vector3 m = 0.5 * (X1 + X2) - P;
            // Only the part of m along the chord is taken, so the node keeps its distance from the
            // chord and a curved line is not flattened. With neighbours at (4,0,0) and (0,0,0) and
            // P at (1,1,0), m is (1,-1,0) and the move is (1,0,0).
            const Vector3 move = t * ublas::inner_prod(t, m);
            q += norm(move);
            moves.push_back({v, move});
        }
        // Applied per set, so later line sets already see these moves.
        apply_Moves(moves);
    }
    return q;
}

double MeshRegularLaplace::surface_Pass(int iteration) {
    double q = 0.0;
    // Gives 0.03, 0.0075 and 0.0033 for iterations 1, 2 and 3, so the motion along the director
    // soon fades while the motion in the surface stays undamped.
    const double damping = 0.03 / (static_cast<double>(iteration) * iteration);
    for (size_t s = 0; s < surface_node_sets.size(); ++s) {
        std::vector<std::pair<Node*, Vector3>> moves;
        for (size_t k = 0; k < surface_node_sets[s].size(); ++k) {
            const NodeList& neighbours = surface_neighbours[s][k];
            if (neighbours.empty()) continue;
            Node* v = surface_node_sets[s][k];
            Vector3 c;
            if (simplified || is_Slave(v)) {
                c = mean_Position(neighbours);
            } else {
                Vector3 weighted = ublas::zero_vector<double>(3);
                double area_sum = 0.0;
                for (ElementBasis* element : v->get_Neighbour_Elems(1)) {
                    Vector3 centre = ublas::zero_vector<double>(3);
                    double area = 0.0, perimeter = 0.0;
                    if (!element->compute_center_of_gravity_surface(v, neighbours, centre, area, perimeter)) continue;
                    // Centres are weighted by area: areas 1 and 3 with centres at x = 0 and x = 4
                    // give x = 3.
                    weighted += area * centre;
                    area_sum += area;
                }
                // No contribution or no area: no centre, the node stays.
                if (area_sum == 0.0) continue;
                c = weighted / area_sum;
            }
            const Vector3 d = c - current_Position(v);
            Vector3 n = v->get_Director();
            Vector3 t1, t2;
            // The callback words the message for a missing normal. It tells a node that no
            // membrane or shell element holds from one whose element normals cancel; the set
            // counts an element once even if it is listed twice.
            compute_Cartesian_Tangent_System(n, t1, t2, [this, v] {
                std::unordered_set<const ElementBasis*> holding;
                for (ElementBasis* element : v->get_Neighbour_Elem_List())
                    if (is_Oriented_Surface_Element(element)) holding.insert(element);
                if (holding.empty())
                    return olvex_log::format(
                        "EL-REGULARIZATION %d: node %d of SURFACE_NODES has no surface normal (no membrane or shell "
                        "element holds it).",
                        ID, v->get_ID());
                return olvex_log::format(
                    "EL-REGULARIZATION %d: node %d of SURFACE_NODES has no surface normal (the normals of the %d "
                    "membrane or shell elements holding it cancel).",
                    ID, v->get_ID(), static_cast<int>(holding.size()));
            });
            ublas::bounded_matrix<double, 3, 3> T;
            for (size_t r = 0; r < 3; ++r) {
                T(r, 0) = t1(r);
                T(r, 1) = t2(r);
                T(r, 2) = n(r);
            }
            // The inverse of T splits d into parts along the tangents and the director. With n =
            // (0,0,1), tangents in the x-y plane and d = (0.5,0,1), iteration 1 gives the move
            // (0.5,0,0.03).
            Vector3 l = ublas::prod(compute_inverse_3x3(T), d);
            l(2) *= damping;
            const Vector3 move = ublas::prod(T, l);
            q += norm(move);
            moves.push_back({v, move});
        }
        apply_Moves(moves);
    }
    return q;
}

double MeshRegularLaplace::volume_Pass() {
    double q = 0.0;
    std::vector<std::pair<Node*, Vector3>> moves;
    for (size_t k = 0; k < volume_nodes.size(); ++k) {
        Node* v = volume_nodes[k];
        // Null entries are the corner, line and surface nodes struck out by
        // detect_Volume_Neighbours.
        if (!v || volume_neighbours[k].empty()) continue;
        Vector3 c;
        if (simplified || is_Slave(v)) {
            c = mean_Position(volume_neighbours[k]);
        } else {
            Vector3 weighted = ublas::zero_vector<double>(3);
            double volume_sum = 0.0;
            for (ElementBasis* element : v->get_Neighbour_Elems(1)) {
                Vector3 centre = ublas::zero_vector<double>(3);
                double volume = 0.0;
                element->compute_center_of_gravity_volume(centre, volume);
                weighted += volume * centre;
                volume_sum += volume;
            }
            if (volume_sum == 0.0) continue;  // no volume: no centre, the node stays
            c = weighted / volume_sum;
        }
        // An interior node has no line or surface to keep to, so it goes the whole way to the
        // centre.
        const Vector3 move = c - current_Position(v);
        q += norm(move);
        moves.push_back({v, move});
    }
    // Applied after the loop, so all volume nodes are averaged from the state that the line and
    // surface passes left.
    apply_Moves(moves);
    return q;
}
