/*
 * Moves a node sideways, at right angles to its director, in a direction set by two further nodes.
 * The direction is computed in the constructor, stored as a member and used for disturbances and
 * queries until update_Design computes it afresh. Unlike an accumulated normal, the new value does
 * not depend on the previous one, which only serves as the fallback when the computation fails.
 */
#include "optimization/design_variable/OptDesVarNodePlane.h"

#include "fem_kernel/node/Node.h"
#include "math/MathTools.h"
#include "output/LogSinks.h"

#include <boost/numeric/ublas/vector_expression.hpp>

namespace ublas = boost::numeric::ublas;

namespace Opt {

OptDesVarNodePlane::OptDesVarNodePlane(const std::vector<OptVarBoundBasis*>& bounds, int category, Node* node,
                                       Node* plane_node_a, Node* plane_node_b, bool boundvar)
    : OptDesVarNodeBasis(bounds, category, node, boundvar),
      plane_node_a(plane_node_a),
      plane_node_b(plane_node_b),
      direction(make_Vector3(0.0, 0.0, 0.0)) {
    comp_Direction(direction);
}

bool OptDesVarNodePlane::plane_Direction(const Vector3& t, const Vector3& x0, const Vector3& xa, const Vector3& xb,
                                         Vector3& out) {
    const Vector3 ea = xa - x0, eb = xb - x0;
    const double la = ublas::norm_2(ea), lb = ublas::norm_2(eb);
    if (la < OPT_ZERO_LENGTH || lb < OPT_ZERO_LENGTH) return false;
    // Equals t x (a + b), so swapping the two plane nodes changes nothing, and the sum vanishes
    // when they lie on exactly opposite sides of the node. With t = (0,0,1), xa - x0 = (2,0,0) and
    // xb - x0 = (0,3,0), the terms are (0,1,0) and (-1,0,0), giving about (-0.707, 0.707, 0).
    const Vector3 sum = cross_product(t, ea / la) + cross_product(t, eb / lb);
    const double length = ublas::norm_2(sum);
    // The negated test also turns away a NaN length, so out is written only with a usable unit
    // vector.
    if (!(length >= OPT_ZERO_LENGTH)) return false;
    out = sum / length;
    return true;
}

bool OptDesVarNodePlane::comp_Direction(Vector3& out) const {
    return plane_Direction(node->get_Director(), coords_Of(node), coords_Of(plane_node_a), coords_Of(plane_node_b),
                           out);
}

// Uses the stored direction, so repeated disturbances between two design updates all go the same
// way.
void OptDesVarNodePlane::disturb_By(double amount) { disturb_Along(amount, direction, false); }

void OptDesVarNodePlane::undisturb() { undo_Disturbance(); }

void OptDesVarNodePlane::update_Design() {
    if (!comp_Direction(direction)) {
        rWarning("OptDesVarNodePlane::update_Design:");
        rWarning("The plane direction of node %d has no valid length; the previous direction is kept.",
                 node->get_ID());
    }
}

void OptDesVarNodePlane::print_From_Global_Grad_Vec(GlobalVectorBasis& gradient, int gradient_type,
                                                    OutputBasis* writer, int step, const std::string& result_name,
                                                    const std::string& label) {
    print_Gradient(gradient, gradient_type, writer, step, result_name, label,
                   "OptDesVarNodePlane::OptDesVarNodeDir::print_From_Global_Vec");
}

void OptDesVarNodePlane::print_Yourself(OutputBasis* writer, int step, const std::string& result_name,
                                        const std::string& label) {
    print_Direction(writer, step, result_name, label);
}

void OptDesVarNodePlane::get_Pure_Gradient_Vec(Vector& out, bool& valid) {
    scaled_Direction(pure_gradient, out, valid);
}

void OptDesVarNodePlane::get_Smooth_Gradient_Vec(Vector& out, bool& valid) {
    scaled_Direction(smooth_gradient, out, valid);
}

void OptDesVarNodePlane::get_Current_Direction(Vector& out, bool& valid) {
    out = to_Vector(direction);
    valid = true;
}

}  // namespace Opt
