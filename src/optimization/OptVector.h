#ifndef OLVEX_OPTIMIZATION_OPTVECTOR_H
#define OLVEX_OPTIMIZATION_OPTVECTOR_H

// The spatial vectors of the optimization: design variables and bounds hand
// positions, directions and update vectors around as vectors of three
// doubles (x, y, z).

#include <boost/numeric/ublas/vector.hpp>

#include <vector>

class Node;

namespace Opt {

using Vector = boost::numeric::ublas::vector<double>;
using Vector3 = boost::numeric::ublas::bounded_vector<double, 3>;

// Lengths below this count as zero (2^-52).
constexpr double OPT_ZERO_LENGTH = 2.220446049250313e-16;

inline Vector make_Vector(double x, double y, double z) {
    Vector v(3);
    v(0) = x;
    v(1) = y;
    v(2) = z;
    return v;
}
inline Vector3 make_Vector3(double x, double y, double z) {
    Vector3 v;
    v(0) = x;
    v(1) = y;
    v(2) = z;
    return v;
}
// The first three entries (missing ones 0.0).
inline Vector3 to_Vector3(const Vector& v) {
    return make_Vector3(v.size() > 0 ? v(0) : 0.0, v.size() > 1 ? v(1) : 0.0, v.size() > 2 ? v(2) : 0.0);
}
inline Vector to_Vector(const Vector3& v) { return make_Vector(v(0), v(1), v(2)); }
inline std::vector<double> to_Std(const Vector3& v) { return std::vector<double>{v(0), v(1), v(2)}; }

// The node's coordinates.
Vector3 coords_Of(const Node* node);

}  // namespace Opt

#endif
