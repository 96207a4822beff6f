/*
 * Moves a node along a direction that is given once, scaled to unit length in the constructor and
 * not changed afterwards. Disturbances and direction queries all use this stored vector. The
 * signed size of a design update is not stored here but derived on demand from the update vector
 * kept at the node.
 */
#include "optimization/design_variable/OptDesVarNodeVec.h"

#include "fem_kernel/node/Node.h"
#include "output/LogSinks.h"

#include <boost/numeric/ublas/vector_expression.hpp>

#include <cmath>

namespace ublas = boost::numeric::ublas;

namespace Opt {

OptDesVarNodeVec::OptDesVarNodeVec(const std::vector<OptVarBoundBasis*>& bounds, int category, Node* node,
                                   const Vector3& direction, bool boundvar, int input_tag)
    : OptDesVarNodeBasis(bounds, category, node, boundvar), direction(direction / ublas::norm_2(direction)) {
    this->input_tag = input_tag;
}

void OptDesVarNodeVec::disturb_By(double amount) { disturb_Along(amount, direction, true); }

void OptDesVarNodeVec::undisturb() { undo_Disturbance(); }

// Nothing to recompute, since the direction does not depend on the geometry.
void OptDesVarNodeVec::update_Design() {}

double OptDesVarNodeVec::get_Design_Update() {
    Vector u;
    if (!node->get_Node_Vector(GEOM_UPD, u))
        OLVEX_FAIL_LINES("Error in OptDesVarNodeVec::get_Design_Update:", "OptDesVarNodeVec::get_Design_Update",
                         "call for design update failed.");
    // The projection supplies only the sign; the size is the full length of the update. For
    // direction (0,0,1) and u = (3,0,-4) the projection is -4 and the result is -5. A node without
    // the update vector has ended in the failure above.
    const double s = ublas::inner_prod(direction, to_Vector3(u));
    if (s == 0.0) return 0.0;
    return s > 0.0 ? ublas::norm_2(u) : -ublas::norm_2(u);
}

bool OptDesVarNodeVec::get_Direction(Vector& out) {
    out = to_Vector(direction);
    return true;
}

void OptDesVarNodeVec::print_From_Global_Grad_Vec(GlobalVectorBasis& gradient, int gradient_type,
                                                  OutputBasis* writer, int step, const std::string& result_name,
                                                  const std::string& label) {
    print_Gradient(gradient, gradient_type, writer, step, result_name, label,
                   "OptDesVarNodeVec::OptDesVarNodeDir::print_From_Global_Vec");
}

void OptDesVarNodeVec::print_Yourself(OutputBasis* writer, int step, const std::string& result_name,
                                      const std::string& label) {
    print_Direction(writer, step, result_name, label);
}

void OptDesVarNodeVec::get_Pure_Gradient_Vec(Vector& out, bool& valid) { scaled_Direction(pure_gradient, out, valid); }

void OptDesVarNodeVec::get_Smooth_Gradient_Vec(Vector& out, bool& valid) {
    scaled_Direction(smooth_gradient, out, valid);
}

void OptDesVarNodeVec::get_Current_Direction(Vector& out, bool& valid) {
    out = to_Vector(direction);
    valid = true;
}

}  // namespace Opt
