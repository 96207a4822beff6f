#ifndef OLVEX_OPTIMIZATION_VARIABLE_BOUND_OPTVARBOUND3DABSCYLINDER_H
#define OLVEX_OPTIMIZATION_VARIABLE_BOUND_OPTVARBOUND3DABSCYLINDER_H

#include "optimization/variable_bound/OptVarBoundBasis.h"

namespace Opt {

// Keeps a variable outside the finite cylinder of the radius around the axis
// from P1 to P2. Only the outer form exists.
class OptVarBound3dAbsCylinder : public OptVarBound3dBasis {
public:
    // Equal end points end the run.
    OptVarBound3dAbsCylinder(int id, const Vector3& p1, const Vector3& p2, double radius, bool inner);

    // Shrinks an update that leads into the cylinder, at most ten times;
    // returns 1 if the update first led inside.
    const char* type_Keyword() const override { return "ABSOLUTE_CYLINDER"; }
    int enforce_Bound(OptDesVarBasis* variable) override;
    // The mantle as 30 quadrilaterals (mesh "Cylinder Constraint").
    void write_Bound_Geometry(const std::vector<OutputBasis*>& writers, int step) override;

private:
    Vector3 p1;
    Vector3 p2;
    double radius;
    Vector3 axis;
    double length;
};

}  // namespace Opt

#endif
