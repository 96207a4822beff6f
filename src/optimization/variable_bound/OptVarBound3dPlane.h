#ifndef OLVEX_OPTIMIZATION_VARIABLE_BOUND_OPTVARBOUND3DPLANE_H
#define OLVEX_OPTIMIZATION_VARIABLE_BOUND_OPTVARBOUND3DPLANE_H

#include "optimization/variable_bound/OptVarBoundBasis.h"

namespace Opt {

// Keeps a variable on one side of the plane through P with normal n:
// positive: x . n >= P . n, else x . n <= P . n (points on the plane are
// allowed on both sides).
class OptVarBound3dPlane : public OptVarBound3dBasis {
public:
    // The normal is scaled to unit length (it must not be zero).
    OptVarBound3dPlane(int id, const Vector3& point, const Vector3& normal, bool positive);

    // Shortens the update along the variable's direction so that the new
    // position lies on the plane; a direction parallel to the plane ends
    // the run.
    const char* type_Keyword() const override { return "ABSOLUTE_PLANE"; }
    bool measures_Distance() const override { return true; }
    int enforce_Bound(OptDesVarBasis* variable) override;
    // x . n - P . n for the variable's position x.
    double distance2Bound(OptDesVarBasis* variable) override;
    // A square of side 10 around P in the plane (mesh "Box Constraint").
    void write_Bound_Geometry(const std::vector<OutputBasis*>& writers, int step) override;

private:
    Vector3 point;
    Vector3 normal;
    double offset;
};

}  // namespace Opt

#endif
