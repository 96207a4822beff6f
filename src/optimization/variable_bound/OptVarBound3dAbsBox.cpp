#include "optimization/variable_bound/OptVarBound3dAbsBox.h"

#include "math/MathTools.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "output/LogSinks.h"
#include "output/OutputBasis.h"

#include <boost/numeric/ublas/matrix_expression.hpp>
#include <boost/numeric/ublas/matrix_proxy.hpp>
#include <boost/numeric/ublas/vector_expression.hpp>

#include <algorithm>
#include <cmath>

namespace ublas = boost::numeric::ublas;

namespace Opt {

namespace {

using Matrix3 = OptVarBound3dAbsBox::Matrix3;

Matrix3 rows(double a00, double a01, double a02, double a10, double a11, double a12, double a20, double a21,
             double a22) {
    Matrix3 m;
    m(0, 0) = a00; m(0, 1) = a01; m(0, 2) = a02;
    m(1, 0) = a10; m(1, 1) = a11; m(1, 2) = a12;
    m(2, 0) = a20; m(2, 1) = a21; m(2, 2) = a22;
    return m;
}

// The clamping tolerances of the faces: 1 + 5 * 2^-51 and -5 * 2^-51.
constexpr double kUpperFactor = 1.0000000000000022;
constexpr double kLowerFactor = -2.220446e-15;

}  // namespace

OptVarBound3dAbsBox::OptVarBound3dAbsBox(int id, double dim_x, double dim_y, double dim_z, const Vector3& corner,
                                         double rot_x, double rot_y, double rot_z, bool inner)
    : OptVarBound3dBasis(id, inner), dim{dim_x, dim_y, dim_z}, corner(corner), angles{rot_x, rot_y, rot_z} {
    const double ca = std::cos(rot_x), sa = std::sin(rot_x);
    const double cb = std::cos(rot_y), sb = std::sin(rot_y);
    const double cg = std::cos(rot_z), sg = std::sin(rot_z);
    const Matrix3 rx = rows(1, 0, 0, 0, ca, -sa, 0, sa, ca);
    const Matrix3 ry = rows(cb, 0, sb, 0, 1, 0, -sb, 0, cb);
    const Matrix3 rz = rows(cg, -sg, 0, sg, cg, 0, 0, 0, 1);
    const Matrix3 ryx = ublas::prod(ry, rx);
    rotation = ublas::prod(rz, ryx);
}

Vector3 OptVarBound3dAbsBox::box_Coords(const Vector3& q) const {
    const Vector3 shifted = q - corner;
    return ublas::prod(rotation, shifted);
}

int OptVarBound3dAbsBox::enforce_Bound(OptDesVarBasis* v) {
    if (!inner)
        OLVEX_FAIL_LINES("Error in OptVarBound3dAbsBox::enforce_Bound:",
                         "OptVarBound3dAbsBox::enforce_Outer_Bound: not defined yet!", "Exit!");
    const Vector3 y = to_Vector3(v->get_Position()) + to_Vector3(v->get_Design_Update_Vec());
    Vector3 l = box_Coords(y);
    int corrections = 0;
    for (int k = 0; k < 3; ++k) {
        if (l(k) > dim[k] * kUpperFactor) {
            l(k) = dim[k];
            ++corrections;
        } else if (l(k) < dim[k] * kLowerFactor) {
            l(k) = 0.0;
            ++corrections;
        }
    }
    if (corrections == 0) return 0;
    const Matrix3 inverse = compute_inverse_3x3(rotation);
    const Vector3 clamped = Vector3(ublas::prod(inverse, l)) + corner;
    Vector d(3, 0.0);
    bool valid = false;
    v->get_Current_Direction(d, valid);
    if (!valid)
        OLVEX_FAIL_LINES("Error in OptVarBound3dAbsBox::enforce_Bound:",
                         "OptVarBound3dAbsBox::check_Inner_Bound, Box constraint not valid for scalar",
                         "design variable! Exit!");
    const Vector3 d3 = to_Vector3(d);
    const Vector3 w = y - clamped;
    const double cos_theta = ublas::inner_prod(d3, w) / (ublas::norm_2(d3) * ublas::norm_2(w));
    // A direction (nearly) parallel to the face cannot remove the overshoot.
    if (!(std::fabs(cos_theta) >= 1e-10))
        OLVEX_FAIL_LINES(
            "Error in OptVarBound3dAbsBox::enforce_Bound:", "OptVarBound3dAbsBox::check_Inner_Bound:",
            olvex_log::format(
                "variable direction is parallel to a face of OPT-BOUND %d, correction not possible! Exit!", ID));
    v->add_Design_Update(-ublas::norm_2(w) / cos_theta);
    return corrections;
}

double OptVarBound3dAbsBox::distance2Bound(OptDesVarBasis* v) {
    if (!inner)
        OLVEX_FAIL_LINES("Error in OptVarBound3dAbsBox::distance2Bound:",
                         "OptVarBound3dAbsBox::distance2Bound: Fct. not impl. for outer variables!", "Exit!");
    const Vector3 l = box_Coords(to_Vector3(v->get_Position()));
    double distance = 0.0;
    for (int k = 0; k < 3; ++k) {
        double value;
        if (l(k) <= 0.0)
            value = -l(k);
        else if (l(k) >= dim[k])
            value = l(k) - dim[k];
        else
            value = dim[k] - l(k) < l(k) ? -(dim[k] - l(k)) : -l(k);
        distance = k == 0 ? value : std::max(distance, value);
    }
    return distance;
}

void OptVarBound3dAbsBox::write_Bound_Geometry(const std::vector<OutputBasis*>& writers, int step) {
    if (written) return;
    written = true;
    // Box coordinates map to space by the transpose (the inverse) of R, the
    // rotation that enforce_Bound applies.
    const Matrix3 back = ublas::trans(rotation);
    const Vector3 ex = ublas::column(back, 0) * dim[0];
    const Vector3 ey = ublas::column(back, 1) * dim[1];
    const Vector3 ez = ublas::column(back, 2) * dim[2];
    const int factors[8][3] = {{0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {1, 1, 0}, {1, 0, 0}, {1, 0, 1}, {1, 1, 1}};
    std::vector<std::vector<double>> corners;
    for (int k = 0; k < 8; ++k)
        corners.push_back(to_Std(Vector3(corner + factors[k][0] * ex + factors[k][1] * ey + factors[k][2] * ez)));
    draw_Mesh(writers, step, corners, {{1, 2, 3, 4, 5, 6, 7, 8}}, "Box Constraint", 11);
}

}  // namespace Opt
