#ifndef OLVEX_FEM_KERNEL_REGULARIZATION_REGULARIZATION_2D_H
#define OLVEX_FEM_KERNEL_REGULARIZATION_REGULARIZATION_2D_H

#include "fem_kernel/regularization/RegularizationBasis.h"

// Regularization of a 3-node triangle or 4-node quadrilateral in space.
//
// Pi = sum_g w_g dA (eps11 + eps22 + 2 c eps12), with eps the components of
// half the current metric in the orthonormal frame of a template element;
// K is its Hessian and R its negative gradient with respect to the element
// DOFs. Pi is quadratic in the positions: K is constant, R = -K x.
//
// Template (3 x n, column a = template coordinates of node a): given by the
// creator, or built from the element at the first call:
// - 3 nodes: the equilateral triangle (0,0), (1,0), (0.5, 0.866025403);
// - 4 nodes, type 0: the square (-1,-1), (1,-1), (1,1), (-1,1);
// - 4 nodes, type 1: the rectangle b x h of the distances between the
//   midpoints of opposite edges;
// - 4 nodes, type 2: the rectangle |P1-P2| x |P3-P2|, with c the cosine of
//   the element's angle at node 2.
// Once built the template stays.
class Regularization_2D : public RegularizationBasis {
public:
    // An empty template matrix (0 rows) lets the regularization build it.
    Regularization_2D(ElementBasis* element, int template_type, const Matrix& template_matrix);
    ~Regularization_2D() override;

    void calc_Regularization_Stiff_RHS(Matrix& K, Vector& R) override;

    const Matrix& get_Template() const { return template_coords; }
    double get_Cosine() const { return cosine; }
    int get_Template_Type() const { return template_type; }

private:
    void build_Template();

    int template_type;
    Matrix template_coords;
    double cosine;
};

#endif
