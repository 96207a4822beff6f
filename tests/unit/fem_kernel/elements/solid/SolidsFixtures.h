#ifndef OLVEX_TESTS_UNIT_SOLIDS_SOLIDSFIXTURES_H
#define OLVEX_TESTS_UNIT_SOLIDS_SOLIDSFIXTURES_H

// Hexahedra built outside a model: nodes placed by a map of the natural
// coordinates, a linear elastic material, the property of the node count,
// and a temperature load whose factor the test sets.

#include "fem_kernel/bound_con/ElementLoadBasis.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/3d_solid_1/ElementSolidHexa1.h"
#include "fem_kernel/material/linear_elastic/MatLinElastIsotropic.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertySolidHexa1.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace solids_test {

using Point = std::array<double, 3>;

// Natural coordinates of the 27 nodes in the element's local order (the
// first 8 and 20 serve the smaller elements).
inline Point natural_Node(int a) {
    static const double r[27] = {-1, 1, 1, -1, -1, 1, 1, -1, 0, 1, 0, -1, -1, 1, 1, -1, 0, 1, 0, -1, 0, 0, 1, 0, -1, 0, 0};
    static const double s[27] = {-1, -1, 1, 1, -1, -1, 1, 1, -1, 0, 1, 0, -1, -1, 1, 1, -1, 0, 1, 0, 0, -1, 0, 1, 0, 0, 0};
    static const double t[27] = {-1, -1, -1, -1, 1, 1, 1, 1, -1, -1, -1, -1, 0, 0, 0, 0, 1, 1, 1, 1, -1, 0, 0, 0, 0, 1, 0};
    return {r[a], s[a], t[a]};
}

// Maps of the natural coordinates to positions.
inline Point cube_Map(const Point& xi, double a) {  // the cube [0, a]^3
    return {0.5 * a * (xi[0] + 1.0), 0.5 * a * (xi[1] + 1.0), 0.5 * a * (xi[2] + 1.0)};
}
inline Point parallelepiped_Map(const Point& xi) {  // an affine, skewed brick
    return {1.0 + 2.0 * xi[0] + 0.3 * xi[1] + 0.2 * xi[2], -0.5 + 0.1 * xi[0] + 1.5 * xi[1] + 0.25 * xi[2],
            0.3 + 0.15 * xi[0] - 0.2 * xi[1] + 1.2 * xi[2]};
}
inline Point distorted_Map(const Point& xi) {  // not affine: corners moved unevenly
    const Point p = parallelepiped_Map(xi);
    return {p[0] + 0.2 * xi[0] * xi[1] + 0.1 * xi[1] * xi[2], p[1] + 0.15 * xi[0] * xi[2] - 0.1 * xi[0] * xi[1] * xi[2],
            p[2] + 0.12 * xi[0] * xi[1]};
}

// Owns what the elements point to: nodes, materials, properties.
struct Model {
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::unique_ptr<MaterialBasis>> materials;
    std::vector<std::unique_ptr<PropertySolidHexa1>> properties;
    std::vector<std::unique_ptr<ElementBasis>> elements;
    int next_node = 1;

    MaterialBasis* material(double e = 210000.0, double nu = 0.3, double rho = 7.85e-9, double alpha = 1.2e-5) {
        materials.emplace_back(new MatLinElastIsotropic(1, e, nu, rho, alpha, 0.0));
        return materials.back().get();
    }
    PropertySolidHexa1* property(int nodes_count, int eas = 0, const std::string& integration = "FULL") {
        properties.emplace_back(new PropertySolidHexa1(static_cast<int>(properties.size()) + 1, integration, eas,
                                                       nodes_count));
        return properties.back().get();
    }
    Node* node(const Point& x) {
        nodes.emplace_back(new Node(next_node++, x[0], x[1], x[2]));
        return nodes.back().get();
    }
    // N nodes at the images of the natural node coordinates.
    std::vector<Node*> nodes_Of(int count, const std::function<Point(const Point&)>& map) {
        std::vector<Node*> list;
        for (int a = 0; a < count; ++a) list.push_back(node(map(natural_Node(a))));
        return list;
    }
    template <int N, int M>
    ElementSolidHexa1<N, M>* hexa(const std::vector<Node*>& list, MaterialBasis* mat, PropertySolidHexa1* prop) {
        auto* e = new ElementSolidHexa1<N, M>(static_cast<int>(elements.size()) + 1, nullptr, list, mat, prop);
        elements.emplace_back(e);
        return e;
    }
    template <int N, int M>
    ElementSolidHexa1<N, M>* hexa(const std::function<Point(const Point&)>& map, MaterialBasis* mat = nullptr,
                                  const std::string& integration = "FULL") {
        return hexa<N, M>(nodes_Of(N, map), mat ? mat : material(), property(N, M > 1 ? M : 0, integration));
    }
};

// Element displacements of a field u(x) at the element's nodes.
template <class Element>
boost::numeric::ublas::vector<double> nodal_Field(Element* e, const std::function<Point(const Point&)>& u) {
    boost::numeric::ublas::vector<double> v(e->get_Nmb_Element_Dofs());
    for (size_t a = 0; a < e->get_Nodes().size(); ++a) {
        const Node* n = e->get_Nodes()[a];
        const Point d = u({n->get_X(), n->get_Y(), n->get_Z()});
        for (int k = 0; k < 3; ++k) v(3 * a + k) = d[static_cast<size_t>(k)];
    }
    return v;
}

// A temperature load with a factor the test sets.
class FactorLoad : public ElementLoadBasis {
public:
    explicit FactorLoad(double factor) : ElementLoadBasis(1, nullptr) { activation_factor = factor; }
    void activate_Yourself(double factor) override { activation_factor = factor; }
    void deactivate_Yourself() override {}
    void calc_And_Ass_Your_Load(GlobalVectorBasis&) override {}
    int get_Load_Type() override { return 3; }
};

}  // namespace solids_test

#endif
