#include "optimization/variable_bound/OptVarBoundBasis.h"

#include "output/LogSinks.h"

namespace Opt {

double OptVarBoundBasis::distance2Bound(OptDesVarBasis*) {
    rError("OptVarBoundBasis::distance2Bound: Function not implemented yet!");
    rError("Exit!");
    olvex_Fatal_Exit();
}

}  // namespace Opt
