#ifndef OLVEX_TESTS_UNIT_MEMBRANE_MEMBRANEFIXTURES_H
#define OLVEX_TESTS_UNIT_MEMBRANE_MEMBRANEFIXTURES_H

// Membrane meshes for the element and statics tests: nodes, an isotropic
// material, a membrane property and elements, with helpers to set node
// displacements.

#include "control/Part.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/membrane1/ElementMembrane1.h"
#include "fem_kernel/material/linear_elastic/MatLinElastIsotropic.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyMembrane1.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace membrane_test {

using Matrix = ElementMembrane1::Matrix;
using Vector = ElementMembrane1::Vector;

// 3 x 2 matrix of two direction columns.
inline Matrix two_Directions(double ax, double ay, double az, double bx, double by, double bz) {
    Matrix m(3, 2);
    m(0, 0) = ax; m(1, 0) = ay; m(2, 0) = az;
    m(0, 1) = bx; m(1, 1) = by; m(2, 1) = bz;
    return m;
}

struct Model {
    double E = 1000.0, nu = 0.3, rho = 2.0, t = 0.1;
    std::unique_ptr<Part> part{new Part(1, "membrane")};
    std::unique_ptr<MatLinElastIsotropic> material;
    std::unique_ptr<PropertyMembrane1> property;
    std::vector<Node*> nodes;
    std::vector<ElementBasis*> elements;

    explicit Model(double s11 = 0.0, double s22 = 0.0, double s12 = 0.0, const std::string& lagrange = "TOTAL") {
        material.reset(new MatLinElastIsotropic(1, E, nu, rho, 0.0, 0.0));
        // A along x, B along y; fibre directions the same.
        const Matrix ab = two_Directions(1, 0, 0, 0, 1, 0);
        property.reset(new PropertyMembrane1(1, t, s11, s22, s12, ab, lagrange, false, ab));
    }
    ~Model() {
        for (ElementBasis* e : elements) delete e;
        for (Node* n : nodes) delete n;
    }
    Node* node(int id, double x, double y, double z = 0.0) {
        nodes.push_back(new Node(id, x, y, z));
        return nodes.back();
    }
    ElementMembrane1* element(int id, const std::vector<Node*>& element_nodes) {
        auto* e = new ElementMembrane1(id, part.get(), element_nodes, material.get(), property.get());
        elements.push_back(e);
        return e;
    }
    // The unit square as one counter-clockwise quadrilateral.
    ElementMembrane1* unit_Square(double z = 0.0) {
        return element(1, {node(1, 0, 0, z), node(2, 1, 0, z), node(3, 1, 1, z), node(4, 0, 1, z)});
    }
};

// Sets the DOF results of a node under the key.
inline void set_Disp(Node* node, int key, double ux, double uy, double uz) {
    Vector u(3);
    u(0) = ux; u(1) = uy; u(2) = uz;
    node->set_Result2Dofs(key, {DISP_X, DISP_Y, DISP_Z}, u);
}

// Plane-stress shear modulus and biaxial modulus.
inline double shear_Modulus(double E, double nu) { return E / (2.0 * (1.0 + nu)); }

}  // namespace membrane_test

#endif
