#ifndef OLVEX_OPTIMIZATION_VARIABLE_BOUND_OPTVARBOUND1DABSSCALAR_H
#define OLVEX_OPTIMIZATION_VARIABLE_BOUND_OPTVARBOUND1DABSSCALAR_H

#include "optimization/variable_bound/OptVarBoundBasis.h"

namespace Opt {

// Limits the signed distance that a variable travels from its initial
// position along its direction to [lower, upper].
class OptVarBound1dAbsScalar : public OptVarBound1dBasis {
public:
    OptVarBound1dAbsScalar(int id, double upper, double lower);

    const char* type_Keyword() const override { return "ABSOLUTE_SCALAR"; }
    int enforce_Bound(OptDesVarBasis* variable) override;
    void write_Bound_Geometry(const std::vector<OutputBasis*>& writers, int step) override;

    double get_Upper() const { return upper; }
    double get_Lower() const { return lower; }

private:
    double upper;
    double lower;
};

}  // namespace Opt

#endif
