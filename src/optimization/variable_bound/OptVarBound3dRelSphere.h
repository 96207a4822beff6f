#ifndef OLVEX_OPTIMIZATION_VARIABLE_BOUND_OPTVARBOUND3DRELSPHERE_H
#define OLVEX_OPTIMIZATION_VARIABLE_BOUND_OPTVARBOUND3DRELSPHERE_H

#include "optimization/variable_bound/OptVarBoundBasis.h"

namespace Opt {

// Keeps a variable within the radius around its initial position.
class OptVarBound3dRelSphere : public OptVarBound3dBasis {
public:
    OptVarBound3dRelSphere(int id, double radius);

    const char* type_Keyword() const override { return "RELATIVE_SPHERE"; }
    int enforce_Bound(OptDesVarBasis* variable) override;
    void write_Bound_Geometry(const std::vector<OutputBasis*>& writers, int step) override;

    double get_Radius() const { return radius; }

private:
    double radius;
};

}  // namespace Opt

#endif
