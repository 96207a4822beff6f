#ifndef OLVEX_TESTS_SOLVERS_SOLVERFIXTURES_H
#define OLVEX_TESTS_SOLVERS_SOLVERFIXTURES_H

// Small test elements and meshes for the solver tests: a linear spring with
// one DOF type per node, and a 4-node scalar (Laplacian) quadrilateral on a
// structured grid.

#include "control/Domain.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"

#include <vector>

namespace solver_test {

// An element with one DOF type (DISP_X) per node and a given stiffness matrix.
class ScalarElement : public ElementBasis {
public:
    ScalarElement(int id, const std::vector<Node*>& nodes, const Matrix& stiffness)
        : ElementBasis(id, nullptr, nodes, nullptr), Ke(stiffness) {
        for (Node* node : nodes) node->add_Dofs({DISP_X});
    }
    const Matrix& stiffness() const { return Ke; }

    void calc_Geo_Nln_Stiff_Mass(Matrix& K, Matrix&, Vector&, int) override { K = Ke; }
    void calc_Geo_Lin_Stiff(Matrix& K) override { K = Ke; }
    void calc_Geo_Lin_Stiff_Mass(Matrix& K, Matrix&, int) override { K = Ke; }
    void calc_Geo_Nln_Stiff(Matrix& K, Vector&) override { K = Ke; }
    void calc_And_Ass_Complete_Load(GlobalVectorBasis&) override {}
    void calc_Load_Pres(ElementLoadBasis*, Vector&) override {}
    void calc_Load_Snow(ElementLoadBasis*, Vector&) override {}
    void calc_Load_Dead(ElementLoadBasis*, Vector&) override {}
    void calc_Load_Temperature(ElementLoadBasis*, Vector&) override {}
    int get_Element_Type() override { return 6; }
    void get_Dof_Types(std::vector<int>& types) override { types.assign(1, DISP_X); }
    int get_Nmb_Dofs_Per_Node() override { return 1; }
    int get_Nmb_Element_Dofs() override { return static_cast<int>(nodes.size()); }

private:
    Matrix Ke;
};

inline ElementBasis::Matrix spring_Stiffness(double k) {
    ElementBasis::Matrix K(2, 2);
    K(0, 0) = K(1, 1) = k;
    K(0, 1) = K(1, 0) = -k;
    return K;
}

// Stiffness of the bilinear unit-square Laplace element, nodes counter-clockwise.
inline ElementBasis::Matrix laplace_Quad_Stiffness() {
    ElementBasis::Matrix K(4, 4);
    const double d = 2.0 / 3.0, e = -1.0 / 6.0, f = -1.0 / 3.0;
    const double row[4] = {d, e, f, e};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) K(i, j) = row[(j - i + 4) % 4];
    return K;
}

// A structured grid of nx x ny nodes (IDs 1 .. nx*ny, x fastest) and
// (nx-1) x (ny-1) Laplace quadrilaterals.
struct Grid {
    std::vector<Node*> nodes;
    std::vector<ElementBasis*> elements;
    int nx = 0, ny = 0;

    Grid(int nx_, int ny_) : nx(nx_), ny(ny_) {
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) nodes.push_back(new Node(1 + i + nx * j, i, j, 0.0));
        const ElementBasis::Matrix K = laplace_Quad_Stiffness();
        int id = 1;
        for (int j = 0; j + 1 < ny; ++j)
            for (int i = 0; i + 1 < nx; ++i)
                elements.push_back(new ScalarElement(
                    id++, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}, K));
    }
    Node* at(int i, int j) const { return nodes[i + nx * j]; }
};

}  // namespace solver_test

#endif
