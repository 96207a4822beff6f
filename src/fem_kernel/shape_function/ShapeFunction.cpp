/*
 * Evaluates the bilinear four-node functions, their dual counterparts and their natural
 * derivatives at one point by closed formulas. Each evaluation passes its orders through one
 * shared check before it touches the output. Nothing is kept between calls, and a point outside
 * the square is not refused but extrapolated.
 */
#include "fem_kernel/shape_function/ShapeFunction.h"

#include "output/LogSinks.h"

#include <string>

namespace {

// Refuses every request but equal orders of 1: the two-line message for
// equal orders, the four-line message for different ones. Both are fixed
// lines that stand without a heading above them.
void check_Orders(const char* function, int order_1, int order_2) {
    if (order_1 == order_2 && order_1 == 1) return;
    const std::string head = std::string("ShapeFunction::") + function;
    // Orders (2, 2) end here; (1, 2) goes on to the message below.
    if (order_1 == order_2) OLVEX_FAIL_LINES(head + ", Requested order not", "implemented! Exit!");
    OLVEX_FAIL_LINES(head + ", Function not implemented", "for the requested shape function type ",
                     "Please feel free to implement it.", "Exit!");
}

}  // namespace

ShapeFunction& ShapeFunction::instance() {
    // Built at the first call; C++ guarantees a single initialization even with concurrent
    // callers.
    static ShapeFunction the_instance;
    return the_instance;
}

void ShapeFunction::get_Func_Values_2d_Lagrange(int order_1, int order_2, const Vector& point,
                                                Vector& values) const {
    check_Orders("get_Func_Values_2d_Lagrange", order_1, order_2);
    // s comes first in the point, although r is the first direction of the node order and of the
    // derivative columns.
    const double s = point(0);
    const double r = point(1);
    values(0) = 0.25 * (1.0 - r) * (1.0 - s);
    values(1) = 0.25 * (1.0 + r) * (1.0 - s);
    values(2) = 0.25 * (1.0 + r) * (1.0 + s);
    values(3) = 0.25 * (1.0 - r) * (1.0 + s);
}

void ShapeFunction::get_Func_Values_2d_DualLagrange(int order_1, int order_2, const Vector& point,
                                                    Vector& values) const {
    check_Orders("get_Func_Values_2d_DualLagrange", order_1, order_2);
    const double s = point(0);
    const double r = point(1);
    // Biorthogonal to N over the square: the integral of D_a N_b is 0 for a != b and that of N_a
    // for a = b. Values are not nodal: at (-1, -1) they are 4, -2, 1, -2, which still sum to 1.
    values(0) = 0.25 * (1.0 - 3.0 * r) * (1.0 - 3.0 * s);
    values(1) = 0.25 * (1.0 + 3.0 * r) * (1.0 - 3.0 * s);
    values(2) = 0.25 * (1.0 + 3.0 * r) * (1.0 + 3.0 * s);
    values(3) = 0.25 * (1.0 - 3.0 * r) * (1.0 + 3.0 * s);
}

void ShapeFunction::get_Func_Deriv_Values_2d_Lagrange(int order_1, int order_2, const Vector& point,
                                                      Matrix& derivs) const {
    check_Orders("get_Func_Deriv_Values_2d_Lagrange", order_1, order_2);
    const double s = point(0);
    const double r = point(1);
    // Each column sums to zero, since the four N_a sum to 1 everywhere.
    derivs(0, 0) = -0.25 * (1.0 - s);
    derivs(0, 1) = -0.25 * (1.0 - r);
    derivs(1, 0) = 0.25 * (1.0 - s);
    derivs(1, 1) = -0.25 * (1.0 + r);
    derivs(2, 0) = 0.25 * (1.0 + s);
    derivs(2, 1) = 0.25 * (1.0 + r);
    derivs(3, 0) = -0.25 * (1.0 + s);
    derivs(3, 1) = 0.25 * (1.0 - r);
}
