#ifndef OLVEX_TESTS_UNIT_OPTIMIZATION_OPTFIXTURES_H
#define OLVEX_TESTS_UNIT_OPTIMIZATION_OPTFIXTURES_H

// Meshes and a recording writer for the tests of the design variables and
// variable bounds.

#include "support/ModelFixtures.h"

#include "control/Part.h"
#include "fem_kernel/elements/membrane1/ElementMembrane1.h"
#include "fem_kernel/elements/quad1/ElementQuad1.h"
#include "fem_kernel/material/linear_elastic/MatLinElastIsotropic.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyMembrane1.h"
#include "fem_kernel/property/PropertyQuad1.h"
#include "optimization/OptVector.h"

#include <memory>
#include <string>
#include <vector>

namespace opt_test {

using Opt::Vector;
using Opt::Vector3;

// What a writer received.
struct RecordingWriter : public olvex_test::NullWriter {
    struct NodeOutput {
        int node_id;
        std::vector<double> values;
        int data_type;
        std::string result_name;
    };
    struct Geometry {
        int node_id;
        std::vector<double> coords;
        int data_type;
    };
    struct Topology {
        int element_id;
        std::vector<int> node_ids;
        std::string name;
        int part_id;
        int element_type;
        int data_type;
    };
    std::vector<NodeOutput> outputs;
    std::vector<Geometry> geometry;
    std::vector<Topology> topology;

    void write_Node_Output(int, int node_id, std::vector<double> values, int data_type, std::string result_name,
                           std::string) override {
        outputs.push_back({node_id, values, data_type, result_name});
    }
    void write_Node_Geometry(int node_id, std::vector<double> coords, int, int data_type) override {
        geometry.push_back({node_id, coords, data_type});
    }
    void write_Element_Topology(int element_id, std::vector<int> node_ids, std::string name, int part_id,
                                int element_type, int data_type) override {
        topology.push_back({element_id, node_ids, name, part_id, element_type, data_type});
    }
};

// A mesh of membrane or quad elements on nodes that the mesh owns.
struct Mesh {
    std::unique_ptr<Part> part{new Part(1, "part")};
    std::unique_ptr<MatLinElastIsotropic> material{new MatLinElastIsotropic(1, 1000.0, 0.3, 0.0, 0.0, 0.0)};
    std::unique_ptr<PropertyMembrane1> membrane_property;
    std::unique_ptr<PropertyQuad1> quad_property{new PropertyQuad1(1, "FULL", 0, 1.0, "PSTRESS")};
    std::vector<Node*> nodes;
    std::vector<ElementBasis*> elements;

    Mesh() {
        ElementBasis::Matrix ab(3, 2, 0.0);
        ab(0, 0) = 1.0;
        ab(1, 1) = 1.0;
        membrane_property.reset(new PropertyMembrane1(1, 0.1, 0.0, 0.0, 0.0, ab, "TOTAL", false, ab));
    }
    ~Mesh() {
        for (ElementBasis* e : elements) delete e;
        for (Node* n : nodes) delete n;
    }
    Node* node(int id, double x, double y, double z) {
        nodes.push_back(new Node(id, x, y, z));
        return nodes.back();
    }
    ElementBasis* membrane(int id, const std::vector<Node*>& element_nodes) {
        elements.push_back(new ElementMembrane1(id, part.get(), element_nodes, material.get(),
                                                membrane_property.get()));
        return elements.back();
    }
    ElementBasis* quad(int id, const std::vector<Node*>& element_nodes) {
        elements.push_back(new ElementQuad1(id, part.get(), element_nodes, material.get(), quad_property.get()));
        return elements.back();
    }
    // Nodes 1 .. 9 at (i, j, z(i, j)) for j = 0..2 outer, i = 0..2 inner, and
    // four counter-clockwise unit elements 1 .. 4 (membranes or quads).
    void grid(bool quads, double centre_lift = 0.0) {
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) node(3 * j + i + 1, i, j, (i == 1 && j == 1) ? centre_lift : 0.0);
        int id = 1;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                const int a = 3 * j + i;
                const std::vector<Node*> n = {nodes[a], nodes[a + 1], nodes[a + 4], nodes[a + 3]};
                quads ? quad(id++, n) : membrane(id++, n);
            }
    }
};

inline std::vector<double> std_Of(const Vector& v) { return std::vector<double>(v.begin(), v.end()); }
inline Vector vec(double x, double y, double z) { return Opt::make_Vector(x, y, z); }

}  // namespace opt_test

#endif
