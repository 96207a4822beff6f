#include "optimization/variable_bound/OptVarBound3dAbsCylinder.h"

#include "math/MathTools.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "output/LogSinks.h"
#include "output/OutputBasis.h"

#include <boost/numeric/ublas/matrix_expression.hpp>
#include <boost/numeric/ublas/vector_expression.hpp>

#include <cmath>

namespace ublas = boost::numeric::ublas;

namespace Opt {

OptVarBound3dAbsCylinder::OptVarBound3dAbsCylinder(int id, const Vector3& p1, const Vector3& p2, double radius,
                                                   bool inner)
    : OptVarBound3dBasis(id, inner), p1(p1), p2(p2), radius(radius), axis(p2 - p1), length(ublas::norm_2(axis)) {
    if (length < OPT_ZERO_LENGTH)
        OLVEX_FAIL_LINES("Error in OptVarBound3dAbsCylinder::OptVarBound3dAbsCylinder:",
                         "OptVarBound3dAbsCylinder::OptVarBound3dAbsCylinder:", "Points P1 and P2 are equal! Exit!");
}

int OptVarBound3dAbsCylinder::enforce_Bound(OptDesVarBasis* v) {
    if (inner)
        OLVEX_FAIL_LINES("Error in OptVarBound3dAbsCylinder::enforce_Bound:",
                         "OptVarBound3dAbsCylinder::enforce_Inner_Bound: not defined yet!", "Exit!");
    const int passes = 10;
    const Vector3 x = to_Vector3(v->get_Position());
    int result = 0;
    for (int i = 1; i <= passes; ++i) {
        const Vector3 y = x + to_Vector3(v->get_Design_Update_Vec());
        const Vector3 e1 = y - p1, e2 = y - p2;
        if (ublas::inner_prod(axis, e1) / (length * ublas::norm_2(e1)) < 0.0) return result;   // before P1
        if (-ublas::inner_prod(axis, e2) / (length * ublas::norm_2(e2)) < 0.0) return result;  // beyond P2
        const double s = ublas::inner_prod(axis, e1) / (length * length);
        if (s > 1.0) return result;
        const Vector3 r = y - (p1 + s * axis);
        const double w = ublas::norm_2(r);
        if (w > radius) return result;
        double factor;
        if (i == 1) {
            result = 1;
            factor = 1.001;
        } else {
            const Vector3 m = x - y;
            const double c = ublas::inner_prod(r, m) / (ublas::norm_2(m) * w);
            factor = c >= 0.0 ? std::sqrt(1.0 - c * c) + 1.01 : c + 1.01;
        }
        v->reduce_Design_Update(factor * (radius - w));
    }
    rWarning("Constraint not satisfied after %i iterations!", passes);
    return result;
}

void OptVarBound3dAbsCylinder::write_Bound_Geometry(const std::vector<OutputBasis*>& writers, int step) {
    if (written) return;
    written = true;
    const Vector3 g = axis / length;
    // The coordinate axis in which g has its smallest component (x before y
    // before z on ties).
    int smallest = 0;
    for (int k = 1; k < 3; ++k)
        if (std::fabs(g(k)) < std::fabs(g(smallest))) smallest = k;
    Vector3 h = make_Vector3(0.0, 0.0, 0.0);
    h(smallest) = 1.0;
    const Vector3 gh = cross_product(g, h);
    Vector3 t = radius * gh / ublas::norm_2(gh);
    const auto turn = compute_rotation_matrix(g, std::cos(0.20943951023931953));
    std::vector<Vector3> ring;
    for (int k = 0; k <= 30; ++k) {
        ring.push_back(p1 + t);
        t = ublas::prod(turn, t);
    }
    // Nodes 1 to 31 on the ring at p1, 32 to 62 on the ring at p1 + axis.
    std::vector<std::vector<double>> points;
    for (int k = 0; k <= 30; ++k) points.push_back(to_Std(ring[k]));
    for (int k = 0; k <= 30; ++k) points.push_back(to_Std(Vector3(ring[k] + axis)));
    std::vector<std::vector<int>> quads;
    for (int j = 0; j < 30; ++j) quads.push_back({j + 1, j + 2, j + 33, j + 32});
    draw_Mesh(writers, step, points, quads, "Cylinder Constraint", 6);
}

}  // namespace Opt
