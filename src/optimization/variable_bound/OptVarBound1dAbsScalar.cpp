#include "optimization/variable_bound/OptVarBound1dAbsScalar.h"

#include "optimization/design_variable/OptDesVarBasis.h"

#include <boost/numeric/ublas/vector_expression.hpp>

namespace ublas = boost::numeric::ublas;

namespace Opt {

OptVarBound1dAbsScalar::OptVarBound1dAbsScalar(int id, double upper, double lower)
    : OptVarBound1dBasis(id), upper(upper), lower(lower) {}

int OptVarBound1dAbsScalar::enforce_Bound(OptDesVarBasis* v) {
    Vector p0(3, 0.0);
    v->get_initial_value(p0);
    const Vector3 moved = to_Vector3(v->get_Position()) - to_Vector3(p0);
    double travelled = ublas::norm_2(moved);
    Vector d(3, 0.0);
    bool valid = false;
    v->get_Current_Direction(d, valid);
    if (ublas::inner_prod(to_Vector3(d), moved) < 0.0) travelled = -travelled;
    const double u = v->get_Design_Update();
    if (u + travelled > upper) {
        v->set_Design_Update(upper - travelled);
        return 1;
    }
    if (u + travelled < lower) {
        v->set_Design_Update(lower - travelled);
        return 1;
    }
    return 0;
}

void OptVarBound1dAbsScalar::write_Bound_Geometry(const std::vector<OutputBasis*>&, int) {}

}  // namespace Opt
