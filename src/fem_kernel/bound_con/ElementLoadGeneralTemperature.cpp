#include "fem_kernel/bound_con/ElementLoadGeneralTemperature.h"

#include "control/Part.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "output/LogSinks.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

const int kTemperatureKey = 5;

double distance(const Node* a, const Node* b) {
    const double dx = a->get_X() - b->get_X();
    const double dy = a->get_Y() - b->get_Y();
    const double dz = a->get_Z() - b->get_Z();
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Start of the nearest-node search: nodes this far or farther are never taken.
const double kFarAway = 4503599627370496.0;  // 2^52

// The nodes of one layer in a k-d tree, for the nearest layer node of a
// point without scanning the whole layer. The search gives what a scan of the
// layer in order gives: the smallest distance (computed as the scan computes
// it), the first node of the layer on ties, and no node when none lies
// closer than kFarAway. Nodes with non-finite coordinates can never be that
// node and are left out.
class LayerIndex {
public:
    explicit LayerIndex(const std::vector<Node*>& layer) : nodes(layer) {
        for (std::size_t n = 0; n < layer.size(); ++n) {
            const Node* node = layer[n];
            const Point p{{node->get_X(), node->get_Y(), node->get_Z()}, static_cast<int>(n)};
            if (std::isfinite(p.x[0]) && std::isfinite(p.x[1]) && std::isfinite(p.x[2])) points.push_back(p);
        }
        if (!points.empty()) build(0, points.size());
    }

    // The index in the layer of the node nearest to `node` (-1 if none) and
    // its distance.
    int nearest(const Node* node, double& best_distance) const {
        const double q[3] = {node->get_X(), node->get_Y(), node->get_Z()};
        best_distance = kFarAway;
        int best = -1;
        if (!tree.empty()) search(0, node, q, best_distance, best);
        return best;
    }

private:
    struct Point {
        double x[3];
        int index;  // in the layer
    };
    // A subtree over points[first, last) with their bounding box: a leaf, or
    // split at `split` on `axis`, the points of `below` at or below it and
    // those of `above` at or above it.
    struct TreeNode {
        std::size_t first, last;
        int axis;  // -1: leaf
        double split;
        int below, above;  // children
        double low[3], high[3];
    };
    static const std::size_t kLeafSize = 8;

    int build(std::size_t first, std::size_t last) {
        const int id = static_cast<int>(tree.size());
        TreeNode node{first, last, -1, 0.0, -1, -1, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
        int axis = -1;
        double widest = 0.0;
        for (int a = 0; a < 3; ++a) {
            double low = points[first].x[a], high = low;
            for (std::size_t i = first + 1; i < last; ++i) {
                low = std::min(low, points[i].x[a]);
                high = std::max(high, points[i].x[a]);
            }
            node.low[a] = low;
            node.high[a] = high;
            if (high - low > widest) {
                widest = high - low;
                axis = a;
            }
        }
        tree.push_back(node);
        // A few points, or points that all coincide: one leaf.
        if (last - first <= kLeafSize || axis < 0) return id;
        const std::size_t middle = first + (last - first) / 2;
        std::nth_element(points.begin() + static_cast<std::ptrdiff_t>(first),
                         points.begin() + static_cast<std::ptrdiff_t>(middle),
                         points.begin() + static_cast<std::ptrdiff_t>(last),
                         [axis](const Point& a, const Point& b) { return a.x[axis] < b.x[axis]; });
        const double split = points[middle].x[axis];
        const int below = build(first, middle);
        const int above = build(middle, last);
        TreeNode& t = tree[static_cast<std::size_t>(id)];
        t.axis = axis;
        t.split = split;
        t.below = below;
        t.above = above;
        return id;
    }

    void search(int id, const Node* node, const double* q, double& best_distance, int& best) const {
        const TreeNode& t = tree[static_cast<std::size_t>(id)];
        // Every point of the subtree is at least `gap` away (the distance to
        // its box). The margin covers the rounding of both distances, so a
        // node whose computed distance could equal the best one is still
        // looked at; below 1e-150 the squares in a distance may underflow,
        // so there is no pruning there.
        double sum = 0.0;
        for (int a = 0; a < 3; ++a) {
            const double outside = std::max(std::max(t.low[a] - q[a], q[a] - t.high[a]), 0.0);
            sum += outside * outside;
        }
        const double gap = std::sqrt(sum);
        if (gap > 1e-150 && gap * (1.0 - 1e-12) > best_distance) return;
        if (t.axis < 0) {
            for (std::size_t i = t.first; i < t.last; ++i) {
                const int n = points[i].index;
                const double d = distance(node, nodes[static_cast<std::size_t>(n)]);
                // Smaller distance, or the same one from an earlier node.
                if (d < best_distance || (d == best_distance && best >= 0 && n < best)) {
                    best_distance = d;
                    best = n;
                }
            }
            return;
        }
        // The side of the point first.
        const bool below_first = q[t.axis] < t.split;
        search(below_first ? t.below : t.above, node, q, best_distance, best);
        search(below_first ? t.above : t.below, node, q, best_distance, best);
    }

    const std::vector<Node*>& nodes;
    std::vector<Point> points;
    std::vector<TreeNode> tree;
};

}  // namespace

ElementLoadGeneralTemperature::ElementLoadGeneralTemperature(int id, const std::vector<Part*>& part_list,
                                                             LoadCurveBasis* curve)
    : ElementLoadGeneralBasis(id, curve, std::vector<ElementBasis*>()), initialised(false), parts(part_list) {}

ElementLoadGeneralTemperature::~ElementLoadGeneralTemperature() {}

void ElementLoadGeneralTemperature::add_Node(Node* node, int layer, const Vector& temperatures) {
    if (layer < 0) {
        OLVEX_FAIL_LINES("Error in ElementLoadGeneralTemperature::add_Node:",
                         olvex_log::format("Layer %d of node %d of temperature load %d is not valid! Exit!", layer,
                                           node->get_ID(), ID));
    }
    if (static_cast<size_t>(layer) >= layers.size()) layers.resize(static_cast<size_t>(layer) + 1);
    layers[static_cast<size_t>(layer)].push_back(node);
    load_nodes.push_back(node);
    given_temperatures[node] = temperatures;
}

const ElementLoadGeneralTemperature::Vector* ElementLoadGeneralTemperature::get_Given_Temperatures(
    const Node* node) const {
    auto found = given_temperatures.find(node);
    return found == given_temperatures.end() ? nullptr : &found->second;
}

void ElementLoadGeneralTemperature::assemble_my_element_vec() {
    rDebug("ElementLoadGeneralTemperature: initializing data ...");
    initialised = true;

    // Load nodes: the layer nodes, then every node of the parts' elements, each once.
    {
        std::set<Node*> known;
        std::vector<Node*> unique_nodes;
        for (Node* node : load_nodes)
            if (known.insert(node).second) unique_nodes.push_back(node);
        load_nodes.swap(unique_nodes);
        for (Part* part : parts)
            for (ElementBasis* element : part->get_Elements())
                for (Node* node : element->get_Nodes())
                    if (known.insert(node).second) load_nodes.push_back(node);
    }

    // Temperatures of the layer nodes: those given to this load.
    std::vector<std::vector<const Vector*>> layer_values(layers.size());
    for (size_t j = 0; j < layers.size(); ++j) {
        layer_values[j].resize(layers[j].size());
        for (size_t n = 0; n < layers[j].size(); ++n) layer_values[j][n] = get_Given_Temperatures(layers[j][n]);
    }

    std::vector<LayerIndex> indexes;
    indexes.reserve(layers.size());
    for (const std::vector<Node*>& layer : layers) indexes.emplace_back(layer);

    std::vector<Vector> results(load_nodes.size());
    for (size_t p = 0; p < load_nodes.size(); ++p) {
        Node* node = load_nodes[p];
        Vector R;
        double S = 0.0;
        bool started = false;
        for (size_t j = 0; j < layers.size(); ++j) {
            // The nearest node of the layer; the first one wins a tie.
            double d = kFarAway;
            const int nearest = indexes[j].nearest(node, d);
            if (nearest < 0 || !layer_values[j][static_cast<size_t>(nearest)]) continue;
            const Vector& T = *layer_values[j][static_cast<size_t>(nearest)];
            if (started && T.size() != R.size()) {
                OLVEX_FAIL_LINES(
                    "Error in ElementLoadGeneralTemperature::assemble_my_element_vec:",
                    olvex_log::format("Temperature load %d: node %d has %d layer temperatures, another layer node %d.",
                                      ID, layers[j][static_cast<size_t>(nearest)]->get_ID(), static_cast<int>(T.size()),
                                      static_cast<int>(R.size())),
                    "All nodes with given temperatures must give the same number of layers! Exit!");
            }
            if (d <= 1e-9) {
                // A coinciding layer node decides alone.
                R = T;
                S = 1.0;
                started = true;
                break;
            }
            if (!started) {
                R = T / d;
                started = true;
            } else {
                R += T / d;
            }
            S += 1.0 / d;
        }
        if (!started || !(S > 0.0)) {
            OLVEX_FAIL_LINES(
                "Error in ElementLoadGeneralTemperature::assemble_my_element_vec:",
                olvex_log::format("Temperature load %d: no layer gives a temperature for node %d.", ID, node->get_ID()),
                "Every layer needs nodes with given temperatures! Exit!");
        }
        results[p] = R / S;
    }
    load_temperatures.swap(results);

    // Elements: every element within one ring of a load node, each once.
    elements.clear();
    std::set<ElementBasis*> known_elements;
    for (Node* node : load_nodes)
        for (ElementBasis* element : node->get_Neighbour_Elems(1))
            if (known_elements.insert(element).second) elements.push_back(element);

    rDebug("ElementLoadGeneralTemperature: ... done.");
}

void ElementLoadGeneralTemperature::activate_Yourself(double factor) {
    if (!initialised) assemble_my_element_vec();
    activation_factor = factor;
    for (size_t p = 0; p < load_nodes.size(); ++p)
        load_nodes[p]->set_Node_Vector(kTemperatureKey, load_temperatures[p]);
    for (ElementBasis* element : elements)
        if (acts_On(element)) element->add_Load_Temperature(this);
}

void ElementLoadGeneralTemperature::deactivate_Yourself() {
    for (ElementBasis* element : elements) element->remove_Load_Temperature(this);
    if (initialised)
        for (Node* node : load_nodes) node->remove_Node_Vector(kTemperatureKey);
}

void ElementLoadGeneralTemperature::warn_Conflicting_Temperatures(int case_id,
                                                                 const std::vector<ElementLoadBasis*>& loads) {
    struct Given {
        const Vector* values;
        int load;
    };
    std::map<const Node*, Given> first;
    for (ElementLoadBasis* load : loads) {
        const auto* temperature = dynamic_cast<const ElementLoadGeneralTemperature*>(load);
        if (!temperature) continue;
        const std::vector<Node*>& nodes = temperature->get_Load_Nodes();
        const std::vector<Vector>& values = temperature->get_Load_Temperatures();
        for (size_t p = 0; p < nodes.size() && p < values.size(); ++p) {
            const auto known = first.emplace(nodes[p], Given{&values[p], temperature->get_ID()});
            if (known.second) continue;
            const Vector& other = *known.first->second.values;
            bool same = other.size() == values[p].size();
            // Equal to the rounding of the interpolation: the same temperature.
            for (size_t i = 0; same && i < other.size(); ++i)
                same = std::fabs(other(i) - values[p](i)) <=
                       1e-12 * std::max(std::fabs(other(i)), std::fabs(values[p](i)));
            if (same) continue;
            rWarning("     !!!!!!!!!!!!!! WARNING !!!!!!!!!!!!!!!!!");
            rWarning("     Multiple temperature loads were defined.");
            rWarning("     This might lead to wrong results.");
            rWarning("     !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!");
            rWarning("%s", olvex_log::format("     LD-COM %d: LD-ELEM %d and LD-ELEM %d give node %d two temperatures; "
                                             "the last temperature load of the case on the node holds.",
                                             case_id, known.first->second.load, temperature->get_ID(),
                                             nodes[p]->get_ID())
                                 .c_str());
            return;
        }
    }
}

void ElementLoadGeneralTemperature::calc_And_Ass_Your_Load(GlobalVectorBasis& load_vector) {
    for (ElementBasis* element : elements)
        if (acts_On(element)) element->calc_And_Ass_Load_Temperature(this, load_vector);
}

void ElementLoadGeneralTemperature::calc_And_Ass_Nonlinear_Load(GlobalVectorBasis& load_vector) {
    for (ElementBasis* element : elements)
        if (acts_On(element) && !element->heat_In_Nonlinear_Strain())
            element->calc_And_Ass_Load_Temperature(this, load_vector);
}

void ElementLoadGeneralTemperature::get_Load_Values(Vector& direction, double& value) {
    for (size_t i = 0; i < direction.size(); ++i) direction(i) = 0.0;
    value = activation_factor;
}
