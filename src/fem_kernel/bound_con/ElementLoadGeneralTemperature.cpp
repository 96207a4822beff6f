#include "fem_kernel/bound_con/ElementLoadGeneralTemperature.h"

#include "control/Part.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "output/LogSinks.h"

#include <cmath>
#include <set>

int ElementLoadGeneralTemperature::load_count = 0;

namespace {

const int kTemperatureKey = 5;

double distance(const Node* a, const Node* b) {
    const double dx = a->get_X() - b->get_X();
    const double dy = a->get_Y() - b->get_Y();
    const double dz = a->get_Z() - b->get_Z();
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

ElementLoadGeneralTemperature::ElementLoadGeneralTemperature(int id, const std::vector<Part*>& part_list,
                                                             LoadCurveBasis* curve)
    : ElementLoadGeneralBasis(id, curve, std::vector<ElementBasis*>()), initialised(false), parts(part_list) {
    if (load_count == 1) {
        rWarning("     !!!!!!!!!!!!!! WARNING !!!!!!!!!!!!!!!!!");
        rWarning("     Multiple temperature loads were defined.");
        rWarning("     This might lead to wrong results.");
        rWarning("     !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!");
    }
    ++load_count;
}

ElementLoadGeneralTemperature::~ElementLoadGeneralTemperature() {}

void ElementLoadGeneralTemperature::add_Node(Node* node, int layer) {
    if (layer < 0) {
        rError("Error in ElementLoadGeneralTemperature::add_Node:");
        rError("Layer %d of node %d of temperature load %d is not valid! Exit!", layer, node->get_ID(), ID);
        olvex_Fatal_Exit();
    }
    if (static_cast<size_t>(layer) >= layers.size()) layers.resize(static_cast<size_t>(layer) + 1);
    layers[static_cast<size_t>(layer)].push_back(node);
    load_nodes.push_back(node);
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

    // Temperatures of the layer nodes, read once before any node is overwritten.
    std::vector<std::vector<Vector>> layer_values(layers.size());
    std::vector<std::vector<bool>> layer_has_value(layers.size());
    for (size_t j = 0; j < layers.size(); ++j) {
        layer_values[j].resize(layers[j].size());
        layer_has_value[j].resize(layers[j].size());
        for (size_t n = 0; n < layers[j].size(); ++n)
            layer_has_value[j][n] = layers[j][n]->get_Node_Vector(kTemperatureKey, layer_values[j][n]);
    }

    std::vector<Vector> results(load_nodes.size());
    for (size_t p = 0; p < load_nodes.size(); ++p) {
        Node* node = load_nodes[p];
        Vector R;
        double S = 0.0;
        bool started = false;
        for (size_t j = 0; j < layers.size(); ++j) {
            // The nearest node of the layer; the first one wins a tie.
            double d = 4503599627370496.0;
            int nearest = -1;
            for (size_t n = 0; n < layers[j].size(); ++n) {
                const double dn = distance(node, layers[j][n]);
                if (dn < d) {
                    d = dn;
                    nearest = static_cast<int>(n);
                }
            }
            if (nearest < 0 || !layer_has_value[j][static_cast<size_t>(nearest)]) continue;
            const Vector& T = layer_values[j][static_cast<size_t>(nearest)];
            if (started && T.size() != R.size()) {
                rError("Error in ElementLoadGeneralTemperature::assemble_my_element_vec:");
                rError("Temperature load %d: node %d has %d layer temperatures, another layer node %d.", ID,
                       layers[j][static_cast<size_t>(nearest)]->get_ID(), static_cast<int>(T.size()),
                       static_cast<int>(R.size()));
                rError("All nodes with given temperatures must give the same number of layers! Exit!");
                olvex_Fatal_Exit();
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
            rError("Error in ElementLoadGeneralTemperature::assemble_my_element_vec:");
            rError("Temperature load %d: no layer gives a temperature for node %d.", ID, node->get_ID());
            rError("Every layer needs nodes with given temperatures! Exit!");
            olvex_Fatal_Exit();
        }
        results[p] = R / S;
    }
    for (size_t p = 0; p < load_nodes.size(); ++p) load_nodes[p]->set_Node_Vector(kTemperatureKey, results[p]);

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
    for (ElementBasis* element : elements) element->add_Load_Temperature(this);
}

void ElementLoadGeneralTemperature::deactivate_Yourself() {
    for (ElementBasis* element : elements) element->remove_Load_Temperature(this);
}

void ElementLoadGeneralTemperature::calc_And_Ass_Your_Load(GlobalVectorBasis& load_vector) {
    for (ElementBasis* element : elements) element->calc_And_Ass_Load_Temperature(this, load_vector);
}

void ElementLoadGeneralTemperature::get_Load_Values(Vector& direction, double& value) {
    for (size_t i = 0; i < direction.size(); ++i) direction(i) = 0.0;
    value = activation_factor;
}
