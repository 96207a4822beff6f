#ifndef OLVEX_TESTS_UNIT_SOLIDS_TETRA_TETRAFIXTURES_H
#define OLVEX_TESTS_UNIT_SOLIDS_TETRA_TETRAFIXTURES_H

// Tetrahedra (and hexahedra) built outside a model: the hexahedron fixture
// with 4-node tetrahedra on a property of their own, and nodal
// displacements under result key 1.

#include "fem_kernel/elements/3d_solid_1/ElementSolidTetra1.h"
#include "fem_kernel/property/PropertySolidTetra1.h"
#include "unit/fem_kernel/elements/solid/SolidsFixtures.h"

#include <memory>
#include <vector>

namespace tetra_test {

using solids_test::Point;
using Tet4 = ElementSolidTetra1<4>;
using Vector = boost::numeric::ublas::vector<double>;
using Matrix = boost::numeric::ublas::matrix<double>;

struct Model : solids_test::Model {
    std::vector<std::unique_ptr<PropertySolidTetra1>> tetra_properties;

    PropertySolidTetra1* tetra_Property(const std::string& integration = "FULL") {
        tetra_properties.emplace_back(
            new PropertySolidTetra1(static_cast<int>(tetra_properties.size()) + 1, integration, 4));
        return tetra_properties.back().get();
    }
    Tet4* tetra(const std::vector<Node*>& list, MaterialBasis* mat = nullptr, PropertySolidTetra1* prop = nullptr) {
        auto* e = new Tet4(static_cast<int>(elements.size()) + 1, nullptr, list, mat ? mat : material(),
                           prop ? prop : tetra_Property());
        elements.emplace_back(e);
        return e;
    }
    Tet4* tetra(const std::vector<Point>& corners, MaterialBasis* mat = nullptr, PropertySolidTetra1* prop = nullptr) {
        std::vector<Node*> list;
        for (const Point& p : corners) list.push_back(node(p));
        return tetra(list, mat, prop);
    }
};

// The reference tetrahedron 0, e_x, e_y, e_z.
inline std::vector<Point> reference_Corners() { return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; }
// A general right-handed tetrahedron.
inline std::vector<Point> skew_Corners() {
    return {{0.1, -0.2, 0.05}, {1.3, 0.1, -0.1}, {0.2, 0.9, 0.15}, {0.35, 0.25, 1.1}};
}

// Stores u (element DOF order) as the displacements of the nodes.
inline void set_Displacements(const std::vector<Node*>& nodes, const Vector& u) {
    for (size_t n = 0; n < nodes.size(); ++n) {
        Vector d(3);
        for (int k = 0; k < 3; ++k) d(k) = u(3 * n + k);
        nodes[n]->set_Result2Dofs(1, {DISP_X, DISP_Y, DISP_Z}, d);
    }
}

}  // namespace tetra_test

#endif
