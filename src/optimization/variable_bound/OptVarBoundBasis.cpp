#include "optimization/variable_bound/OptVarBoundBasis.h"

#include "output/LogSinks.h"

namespace Opt {

double OptVarBoundBasis::distance2Bound(OptDesVarBasis*) {
    OLVEX_FAIL_LINES("Error in OptVarBoundBasis::distance2Bound:",
                     "OptVarBoundBasis::distance2Bound: Function not implemented yet!", "Exit!");
}

}  // namespace Opt
