/*
 * Moves a node along its own director and hands out that director as the variable's direction. No
 * copy is kept here: each method that needs the director asks the node for it again and passes it
 * on, while disturbing, undoing, scaling and printing are left to the shared helpers of the base
 * class.
 */
#include "optimization/design_variable/OptDesVarNodeDir.h"

#include "fem_kernel/node/Node.h"

namespace Opt {

OptDesVarNodeDir::OptDesVarNodeDir(const std::vector<OptVarBoundBasis*>& bounds, int category, Node* node,
                                   bool boundvar, int input_tag)
    : OptDesVarNodeBasis(bounds, category, node, boundvar) {
    this->input_tag = input_tag;
}

void OptDesVarNodeDir::disturb_By(double amount) { disturb_Along(amount, node->get_Director(), true); }

void OptDesVarNodeDir::undisturb() { undo_Disturbance(); }

// Stays empty because no direction is cached that a design update could make stale, unlike the
// variables that store a computed normal.
void OptDesVarNodeDir::update_Design() {}

bool OptDesVarNodeDir::get_Direction(Vector& direction) {
    direction = to_Vector(node->get_Director());
    return true;
}

void OptDesVarNodeDir::print_From_Global_Grad_Vec(GlobalVectorBasis& gradient, int gradient_type,
                                                  OutputBasis* writer, int step, const std::string& result_name,
                                                  const std::string& label) {
    print_Gradient(gradient, gradient_type, writer, step, result_name, label,
                   "OptProblemBasis::OptDesVarNodeDir::print_From_Global_Vec");
}

void OptDesVarNodeDir::print_Yourself(OutputBasis* writer, int step, const std::string& result_name,
                                      const std::string& label) {
    print_Direction(writer, step, result_name, label);
}

void OptDesVarNodeDir::get_Pure_Gradient_Vec(Vector& out, bool& valid) { scaled_Direction(pure_gradient, out, valid); }

void OptDesVarNodeDir::get_Smooth_Gradient_Vec(Vector& out, bool& valid) {
    scaled_Direction(smooth_gradient, out, valid);
}

// Delivers the same vector as get_Direction, but signals success through the valid argument
// instead of the return value.
void OptDesVarNodeDir::get_Current_Direction(Vector& direction, bool& valid) {
    direction = to_Vector(node->get_Director());
    valid = true;
}

}  // namespace Opt
