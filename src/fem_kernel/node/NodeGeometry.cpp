#include "fem_kernel/node/NodeGeometry.h"

#include "fem_kernel/node/Node.h"
#include "output/LogSinks.h"

#include <cmath>

namespace {

using Vec3 = boost::numeric::ublas::bounded_vector<double, 3>;

Vec3 make_Vec3(double a, double b, double c) {
    Vec3 v;
    v(0) = a;
    v(1) = b;
    v(2) = c;
    return v;
}

double norm3(const Vec3& v) { return std::sqrt(v(0) * v(0) + v(1) * v(1) + v(2) * v(2)); }

}  // namespace

void comp_ctr_gravity(const std::vector<Node*>& nodes, Vec3& centre, double& area, double& perimeter,
                      bool with_geometry_update) {
    centre = boost::numeric::ublas::zero_vector<double>(3);
    area = 0.0;
    perimeter = 0.0;
    const size_t n = nodes.size();
    if (n < 3) {
        rError("comp_ctr_gravity:");
        rError("Surface defined by less than tree nodes.");
        olvex_Fatal_Exit();
    }
    std::vector<Vec3> p(n + 1);
    Vec3 mean = boost::numeric::ublas::zero_vector<double>(3);
    for (size_t i = 0; i < n; ++i) {
        p[i] = make_Vec3(nodes[i]->get_X(), nodes[i]->get_Y(), nodes[i]->get_Z());
        if (with_geometry_update) {
            boost::numeric::ublas::vector<double> update;
            if (nodes[i]->get_Node_Vector(0, update))
                for (size_t c = 0; c < 3 && c < update.size(); ++c) p[i](c) += update(c);
        }
        mean += p[i];
    }
    mean /= static_cast<double>(n);
    p[n] = p[0];
    for (size_t i = 0; i < n; ++i) {
        const double a = norm3(p[i] - mean);
        const double b = norm3(p[i + 1] - mean);
        const double c = norm3(p[i + 1] - p[i]);
        // Heron's product is never negative for a triangle; rounding can push
        // it below zero for a flat one (the centre on an edge), which counts 0.
        const double heron = (a + b + c) * (a + b - c) * (b + c - a) * (a + c - b);
        const double Ai = heron > 0.0 ? std::sqrt(heron) / 4.0 : 0.0;
        area += Ai;
        centre += Ai * (mean + p[i] + p[i + 1]);
        perimeter += c;
    }
    centre = centre / area / 3.0;
}
