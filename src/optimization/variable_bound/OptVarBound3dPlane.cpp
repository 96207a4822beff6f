#include "optimization/variable_bound/OptVarBound3dPlane.h"

#include "math/MathTools.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "output/LogSinks.h"
#include "output/OutputBasis.h"

#include <boost/numeric/ublas/vector_expression.hpp>

#include <cmath>

namespace ublas = boost::numeric::ublas;

namespace Opt {

namespace {

// The unit vector along `normal`: scaled by its largest component first, so
// that components near the ends of the double range keep their direction
// (their squares would overflow or vanish).
Vector3 unit_Normal(const Vector3& normal) {
    const Vector3 scaled = normal / ublas::norm_inf(normal);
    return scaled / ublas::norm_2(scaled);
}

}  // namespace

OptVarBound3dPlane::OptVarBound3dPlane(int id, const Vector3& point, const Vector3& normal, bool positive)
    : OptVarBound3dBasis(id, positive), point(point), normal(unit_Normal(normal)) {
    offset = ublas::inner_prod(this->point, this->normal);
}

int OptVarBound3dPlane::enforce_Bound(OptDesVarBasis* v) {
    const Vector3 y = to_Vector3(v->get_Position()) + to_Vector3(v->get_Design_Update_Vec());
    const double s = ublas::inner_prod(y, normal) - offset;
    if ((s >= 0.0 && inner) || (s <= 0.0 && !inner)) return 0;
    Vector d(3, 0.0);
    bool valid = false;
    v->get_Current_Direction(d, valid);
    if (!valid)
        OLVEX_FAIL_LINES("Error in OptVarBound3dPlane::enforce_Bound:", "OptVarBound3dPlane::enforce_Bound_positive:",
                         "variable direction is not of type vector.");
    const Vector3 d3 = to_Vector3(d);
    const double k = ublas::norm_2(d3);
    const double b = ublas::inner_prod(d3 / k, normal);
    if (!(std::fabs(b) >= 1e-10))
        OLVEX_FAIL_LINES("Error in OptVarBound3dPlane::enforce_Bound:", "OptVarBound3dPlane::enforce_Bound_positive:",
                         "variable direction is parallel to plane, projection not possible (so far).");
    v->add_Design_Update(-s / b / k);
    return 1;
}

double OptVarBound3dPlane::distance2Bound(OptDesVarBasis* v) {
    return ublas::inner_prod(to_Vector3(v->get_Position()), normal) - offset;
}

void OptVarBound3dPlane::write_Bound_Geometry(const std::vector<OutputBasis*>& writers, int step) {
    if (written) return;
    written = true;
    Vector3 n = normal, t1, t2;
    compute_Cartesian_Tangent_System(n, t1, t2);
    const Vector3 corners[4] = {point + 5.0 * (t1 + t2), point + 5.0 * (t1 - t2), point - 5.0 * (t1 + t2),
                                point + 5.0 * (t2 - t1)};
    draw_Mesh(writers, step, {to_Std(corners[0]), to_Std(corners[1]), to_Std(corners[2]), to_Std(corners[3])},
              {{1, 2, 3, 4}}, "Box Constraint", 6);
}

}  // namespace Opt
