#ifndef OLVEX_OPTIMIZATION_VARIABLE_BOUND_OPTVARBOUND3DABSBOX_H
#define OLVEX_OPTIMIZATION_VARIABLE_BOUND_OPTVARBOUND3DABSBOX_H

#include "optimization/variable_bound/OptVarBoundBasis.h"

#include <boost/numeric/ublas/matrix.hpp>

namespace Opt {

// Keeps a variable inside a rotated box. Box coordinates of a point q are
// l = R (q - c) with R = Rz(ROT_Z) Ry(ROT_Y) Rx(ROT_X) and the corner point
// c; the box spans [0, DIM] on each of its axes. Only the inner form exists.
class OptVarBound3dAbsBox : public OptVarBound3dBasis {
public:
    using Matrix3 = boost::numeric::ublas::bounded_matrix<double, 3, 3>;

    OptVarBound3dAbsBox(int id, double dim_x, double dim_y, double dim_z, const Vector3& corner, double rot_x,
                        double rot_y, double rot_z, bool inner);

    // Clamps the position after the update to the box and shortens the
    // update along the variable's direction by the overshoot seen along
    // that direction; returns the number of clamped axes.
    const char* type_Keyword() const override { return "ABSOLUTE_BOX"; }
    // The distance of an inner box (the only kind the input builds).
    bool measures_Distance() const override { return inner; }
    int enforce_Bound(OptDesVarBasis* variable) override;
    // Positive outside (distance to the farthest violated face), negative
    // inside (minus the distance to the nearest face).
    double distance2Bound(OptDesVarBasis* variable) override;
    // The box as one hexahedron (mesh "Box Constraint"), drawn where it acts.
    void write_Bound_Geometry(const std::vector<OutputBasis*>& writers, int step) override;

    const Matrix3& get_Rotation() const { return rotation; }
    // Box coordinates of a point.
    Vector3 box_Coords(const Vector3& q) const;

private:
    double dim[3];
    Vector3 corner;
    double angles[3];
    Matrix3 rotation;
};

}  // namespace Opt

#endif
