#ifndef OLVEX_TESTS_UNIT_SHELL8_SHELL8FIXTURES_H
#define OLVEX_TESTS_UNIT_SHELL8_SHELL8FIXTURES_H

// Director-shell models for the element tests: nodes, an isotropic material,
// a shell property and elements, all owned by the model.

#include "control/Part.h"
#include "fem_kernel/elements/shell8/ElementShell8.h"
#include "fem_kernel/material/linear_elastic/MatLinElastIsotropic.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyShell8.h"

#include <boost/numeric/ublas/matrix.hpp>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace shell8_test {

using Matrix = ElementShell8::Matrix;
using Vector = ElementShell8::Vector;

struct Options {
    std::string ans = "Q";
    std::vector<int> eas = {0, 0, 0, 0, 0};
    double sdc = 1.0;
    double t = 0.1;
    bool has_thickness = true;
    double E = 1.2e7, nu = 0.3, rho = 2.0;
};

struct Model {
    Options o;
    std::unique_ptr<Part> part{new Part(1, "shell")};
    std::unique_ptr<MaterialBasis> material;
    std::unique_ptr<PropertyShell8> property;
    std::vector<Node*> nodes;
    std::vector<ElementShell8*> elements;

    explicit Model(const Options& options = Options()) : o(options) {
        material.reset(new MatLinElastIsotropic(1, o.E, o.nu, o.rho, 0.0, 1.0));
        property.reset(new PropertyShell8(1, o.has_thickness, o.t, "FULL", o.eas, o.sdc, "XYZ", o.ans));
    }
    ~Model() {
        for (ElementShell8* e : elements) delete e;
        for (Node* n : nodes) delete n;
    }
    Node* node(double x, double y, double z = 0.0) {
        nodes.push_back(new Node(static_cast<int>(nodes.size()) + 1, x, y, z));
        return nodes.back();
    }
    ElementShell8* element(const std::vector<Node*>& element_nodes) {
        elements.push_back(new ElementShell8(static_cast<int>(elements.size()) + 1, part.get(), element_nodes,
                                             material.get(), property.get()));
        return elements.back();
    }
    // The two triangles of the cell (i, j) of a grid of nodes `columns` wide
    // listed row by row: corners p (i, j), q (i + 1, j), r (i + 1, j + 1) and
    // s (i, j + 1), cut along p r (the first diagonal) or q s.
    void cell_Triangles(int columns, int i, int j, bool first_diagonal) {
        Node* p = nodes[static_cast<size_t>(columns * j + i)];
        Node* q = nodes[static_cast<size_t>(columns * j + i + 1)];
        Node* r = nodes[static_cast<size_t>(columns * (j + 1) + i + 1)];
        Node* s = nodes[static_cast<size_t>(columns * (j + 1) + i)];
        if (first_diagonal) {
            element({p, q, r});
            element({p, r, s});
        } else {
            element({p, q, s});
            element({q, r, s});
        }
    }
    // One element through the given points, in the given order.
    ElementShell8* element_At(const std::vector<std::array<double, 3>>& points) {
        std::vector<Node*> list;
        for (const auto& p : points) list.push_back(node(p[0], p[1], p[2]));
        return element(list);
    }
};

// How the squares of a grid become triangles: cut along the diagonal from
// the square's first corner (i, j), along the one from its second corner
// (i + 1, j), or alternating between the two like a chessboard.
enum class Cut { kFirstDiagonal, kSecondDiagonal, kAlternating };

// cells x cells squares on a cylinder or a sphere of radius 2, node (i, j) at
// the angles a = step (i - cells/2) about the axis and b = step (j -
// cells/2) along it (on the cylinder the height 2 b), each square cut into
// two triangles as `cut` says.
inline void curved_Patch(Model& m, int cells, bool sphere, Cut cut, double step) {
    const double R = 2.0;
    const int n = cells + 1;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double a = step * (i - 0.5 * cells), b = step * (j - 0.5 * cells);
            if (sphere)
                m.node(R * std::cos(b) * std::sin(a), R * std::sin(b), R * std::cos(b) * std::cos(a));
            else
                m.node(R * std::sin(a), R * b, R * std::cos(a));
        }
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i)
            m.cell_Triangles(n, i, j, cut == Cut::kFirstDiagonal || (cut == Cut::kAlternating && (i + j) % 2 == 0));
}

}  // namespace shell8_test

#endif
