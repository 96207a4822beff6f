#include "optimization/variable_bound/OptVarBound3dRelSphere.h"

#include "optimization/design_variable/OptDesVarBasis.h"

#include <boost/numeric/ublas/vector_expression.hpp>

#include <cmath>

namespace ublas = boost::numeric::ublas;

namespace Opt {

OptVarBound3dRelSphere::OptVarBound3dRelSphere(int id, double radius) : OptVarBound3dBasis(id, true), radius(radius) {}

int OptVarBound3dRelSphere::enforce_Bound(OptDesVarBasis* v) {
    Vector p0(3, 0.0);
    v->get_initial_value(p0);
    const double travelled = ublas::norm_2(to_Vector3(v->get_Position()) - to_Vector3(p0));
    const double u = v->get_Design_Update();
    if (std::fabs(u) + travelled <= radius) return 0;
    const double rest = radius - travelled;
    if (u > 0.0) v->set_Design_Update(rest);
    if (u < 0.0) v->set_Design_Update(-rest);
    return 1;
}

void OptVarBound3dRelSphere::write_Bound_Geometry(const std::vector<OutputBasis*>&, int) {}

}  // namespace Opt
