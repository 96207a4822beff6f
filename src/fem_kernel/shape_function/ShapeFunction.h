#ifndef OLVEX_FEM_KERNEL_SHAPE_FUNCTION_SHAPEFUNCTION_H
#define OLVEX_FEM_KERNEL_SHAPE_FUNCTION_SHAPEFUNCTION_H

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

// Two-dimensional Lagrange shape functions on the natural square
// -1 <= r, s <= 1. Only the bilinear four-node case (order 1 in both
// directions) is defined; every other request ends the run.
//
// A point of the natural square is a vector of two doubles: its FIRST
// component is s, its SECOND r. The four nodes sit at (r, s) = (-1, -1),
// (1, -1), (1, 1), (-1, 1), numbered counter-clockwise.
//
// The outputs must already have their size (4, or 4 x 2): the operations
// fill entries and never resize.
//
// The class holds no data; callers reach it through the one process-wide
// instance of ShapeFunction::instance().
class ShapeFunction {
public:
    using Vector = boost::numeric::ublas::vector<double>;
    using Matrix = boost::numeric::ublas::matrix<double>;

    static ShapeFunction& instance();

    // N_a = 1/4 (1 +- r)(1 +- s), node order above.
    void get_Func_Values_2d_Lagrange(int order_1, int order_2, const Vector& point, Vector& values) const;
    // D_a = 1/4 (1 +- 3r)(1 +- 3s), node order of N.
    void get_Func_Values_2d_DualLagrange(int order_1, int order_2, const Vector& point, Vector& values) const;
    // Row a for node a; column 0 dN_a/dr, column 1 dN_a/ds.
    void get_Func_Deriv_Values_2d_Lagrange(int order_1, int order_2, const Vector& point, Matrix& derivs) const;
};

#endif
