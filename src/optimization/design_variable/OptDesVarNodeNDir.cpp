/*
 * Moves a node along a unit normal built from the ring of nodes around it. The normal is computed
 * once in the constructor and then held as a member, so disturbing and direction queries all use
 * the same stored vector until update_Design rebuilds it. The rebuild starts from the stored
 * normal, which keeps the side it points to from flipping between designs.
 */
#include "optimization/design_variable/OptDesVarNodeNDir.h"

#include "fem_kernel/node/Node.h"
#include "math/MathTools.h"
#include "output/LogSinks.h"

#include <boost/numeric/ublas/vector_expression.hpp>

namespace ublas = boost::numeric::ublas;

namespace Opt {

OptDesVarNodeNDir::OptDesVarNodeNDir(const std::vector<OptVarBoundBasis*>& bounds, int category, Node* node,
                                     const std::vector<Node*>& ring_nodes, bool boundvar)
    : OptDesVarNodeBasis(bounds, category, node, boundvar),
      ring_nodes(ring_nodes),
      normal(make_Vector3(0.0, 0.0, 0.0)) {
    // Starts from the zero vector, so the first cross product that does not vanish decides which
    // side the normal points to.
    comp_Normal(normal);
}

bool OptDesVarNodeNDir::accumulate_Normal(const Vector3& x0, const std::vector<Vector3>& ring, Vector3& normal) {
    if (ring.empty()) return false;
    std::vector<Vector3> units;
    units.reserve(ring.size());
    for (const Vector3& x : ring) {
        const Vector3 e = x - x0;
        const double length = ublas::norm_2(e);
        if (length < OPT_ZERO_LENGTH) return false;
        units.push_back(e / length);
    }
    Vector3 sum = normal;
    // Turning each product towards the running sum keeps neighbouring products from cancelling.
    // For x0 at the origin and the ring (1,0,0), (0,1,0) with a zero start, the first product is
    // (0,0,-1); the closing one is (0,0,1), is flipped, and the sum (0,0,-2) gives the normal
    // (0,0,-1).
    auto accumulate = [&sum](const Vector3& current, const Vector3& previous) {
        Vector3 c = cross_product(current, previous);
        if (ublas::inner_prod(c, sum) < 0.0) c = -c;
        sum += c;
    };
    for (size_t i = 1; i < units.size(); ++i) accumulate(units[i], units[i - 1]);
    accumulate(units.front(), units.back());  // closes the ring
    const double length = ublas::norm_2(sum);
    // Written as a negated comparison so that a NaN length is rejected too.
    if (!(length >= OPT_ZERO_LENGTH)) return false;
    normal = sum / length;
    return true;
}

bool OptDesVarNodeNDir::comp_Normal(Vector3& normal_in_out) const {
    std::vector<Vector3> ring;
    ring.reserve(ring_nodes.size());
    for (Node* n : ring_nodes) ring.push_back(coords_Of(n));
    return accumulate_Normal(coords_Of(node), ring, normal_in_out);
}

void OptDesVarNodeNDir::disturb_By(double amount) { disturb_Along(amount, normal, false); }

void OptDesVarNodeNDir::undisturb() { undo_Disturbance(); }

void OptDesVarNodeNDir::update_Design() {
    // The stored normal enters the new sum as one more unit vector, so it both sets the sign and
    // pulls the result slightly towards the old direction.
    if (!comp_Normal(normal)) {
        rWarning("OptDesVarNodeNDir::update_Design:");
        rWarning("The normal of node %d has no valid length; the previous direction is kept.", node->get_ID());
    }
}

void OptDesVarNodeNDir::print_From_Global_Grad_Vec(GlobalVectorBasis& gradient, int gradient_type,
                                                   OutputBasis* writer, int step, const std::string& result_name,
                                                   const std::string& label) {
    print_Gradient(gradient, gradient_type, writer, step, result_name, label,
                   "OptDesVarNodeNDir::OptDesVarNodeDir::print_From_Global_Vec");
}

void OptDesVarNodeNDir::print_Yourself(OutputBasis* writer, int step, const std::string& result_name,
                                       const std::string& label) {
    print_Direction(writer, step, result_name, label);
}

void OptDesVarNodeNDir::get_Pure_Gradient_Vec(Vector& out, bool& valid) {
    scaled_Direction(pure_gradient, out, valid);
}

void OptDesVarNodeNDir::get_Smooth_Gradient_Vec(Vector& out, bool& valid) {
    scaled_Direction(smooth_gradient, out, valid);
}

void OptDesVarNodeNDir::get_Current_Direction(Vector& out, bool& valid) {
    out = to_Vector(normal);
    valid = true;
}

}  // namespace Opt
