// Kernels of the membrane element for the cutting patterns.

#include "fem_kernel/elements/membrane1/ElementMembrane1.h"

#include <cmath>

void ElementMembrane1::add_Area_Moments(const Matrix& coords, double m[6]) const {
    for (const RulePoint& p : rule_Points()) {
        const Matrix g = comp_Base_Vectors(coords, p.xi, p.eta);
        const double c0 = g(1, 0) * g(2, 1) - g(2, 0) * g(1, 1);
        const double c1 = g(2, 0) * g(0, 1) - g(0, 0) * g(2, 1);
        const double c2 = g(0, 0) * g(1, 1) - g(1, 0) * g(0, 1);
        const double dA = std::sqrt(c0 * c0 + c1 * c1 + c2 * c2) * p.weight;
        const Vector N = comp_Shape_Function(p.xi, p.eta);
        double x = 0.0, y = 0.0;
        for (size_t i = 0; i < N.size(); ++i) {
            x += N(i) * coords(0, i);
            y += N(i) * coords(1, i);
        }
        m[0] += dA;
        m[1] += dA * x;
        m[2] += dA * y;
        m[3] += dA * x * x;
        m[4] += dA * y * y;
        m[5] += dA * x * y;
    }
}
