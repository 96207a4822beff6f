// The element bound of the highest eigenfrequency that the explicit
// integrators' stable step rests on, for shell triangles whose stiffness
// spans their edge neighbours' nodes: it must lie at or above the highest
// eigenvalue of the assembled stiffness and mass.

#include "unit/fem_kernel/elements/shell8/Shell8Fixtures.h"

#include "control/analysis/dynamic/ElementPencilBound.h"
#include "fem_kernel/elements/shell8/ElementShell8_smoothed.h"
#include "math/ublas/solver/SymmetricEigenBounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace shell8_test;

namespace {

// The highest eigenvalue of K x = lambda M x assembled from the elements,
// every DOF free: stiffness over the assembly nodes, mass over the own
// nodes, six DOFs a node.
double assembled_Highest(const Model& m) {
    std::map<const Node*, size_t> index;
    for (const Node* node : m.nodes) index.emplace(node, index.size());
    const size_t n = 6 * index.size();
    Matrix K(n, n, 0.0), M(n, n, 0.0);
    for (ElementShell8* element : m.elements) {
        Matrix Ke, Me;
        element->calc_Geo_Lin_Stiff_Mass(Ke, Me, 0);
        auto global = [&](size_t i) { return 6 * index.at(element->get_Assembly_Node(i / 6)) + i % 6; };
        for (size_t i = 0; i < Ke.size1(); ++i)
            for (size_t j = 0; j < Ke.size2(); ++j) K(global(i), global(j)) += Ke(i, j);
        for (size_t i = 0; i < Me.size1(); ++i)
            for (size_t j = 0; j < Me.size2(); ++j) M(global(i), global(j)) += Me(i, j);
    }
    return highest_Eigenvalue_Bound(K, M);
}

}  // namespace

// Patches of 4 x 4 squares (edges about 0.5) on a cylinder and a sphere,
// from thin to thicker than the edges, cut along the first diagonal, the
// second or alternating: the bound of the triangles over their neighbours'
// nodes is finite, at or above the highest eigenvalue of the assembled
// pencil, and within a small factor of it, a bound the step can use (the
// same triangles without neighbours, each its own pencil, lie 1.03 to 2.0
// above their assembled pencil; these 1.14 to 2.8).
TEST(ElementPencilBound, TrianglesOverTheirNeighboursNodesBoundTheAssembledPencil) {
    struct Surface {
        const char* name;
        bool sphere;
    };
    const Surface surfaces[] = {{"cylinder", false}, {"sphere", true}};
    struct Cutting {
        const char* name;
        Cut cut;
    };
    const Cutting cuts[] = {{"first diagonal", Cut::kFirstDiagonal},
                            {"second diagonal", Cut::kSecondDiagonal},
                            {"alternating", Cut::kAlternating}};
    const double thicknesses[] = {0.02, 0.5, 2.0};
    for (const Surface& surface : surfaces)
        for (const Cutting& cutting : cuts)
            for (double t : thicknesses) {
                Options o;
                o.t = t;
                Model m(o);
                curved_Patch(m, 4, surface.sphere, cutting.cut, 0.25);
                std::vector<ElementBasis*> elements(m.elements.begin(), m.elements.end());
                s8_set_triangle_neighbours(elements);
                const double truth = assembled_Highest(m);
                const double bound = elements_Pencil_Bound(elements);
                ASSERT_TRUE(std::isfinite(truth) && truth > 0.0);
                EXPECT_TRUE(std::isfinite(bound)) << surface.name << ", " << cutting.name << ", t " << t;
                EXPECT_GE(bound, truth * (1.0 - 1e-9)) << surface.name << ", " << cutting.name << ", t " << t;
                EXPECT_LE(bound, 3.0 * truth) << surface.name << ", " << cutting.name << ", t " << t;
            }
}
