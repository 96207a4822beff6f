/*
 * Lets a node of the design space boundary stand among the design variables while refusing to act
 * as one. Position, node ID and the director output are answered from the node itself. The
 * remaining overrides all go through one helper that builds a three-line message, which is then
 * handed to the failure macro.
 */
#include "optimization/design_variable/OptDesVarNodeSpacebound.h"

#include "fem_kernel/node/Node.h"
#include "output/LogSinks.h"
#include "output/OutputBasis.h"

namespace Opt {

namespace {

// The three fixed lines of an operation that a space-bound design variable
// does not offer: the operation's own heading, then the reason.
olvex_log::Lines not_For_Spacebound(const char* heading) {
    // The heading comes from the caller, so the message tells which operation was requested; the
    // other two lines are the same for all of them.
    return {heading, "This function should not be called for a design variable of", "type 'OptDesVarNodeSpacebound'"};
}

}  // namespace

OptDesVarNodeSpacebound::OptDesVarNodeSpacebound(Node* node) : OptDesVarBasis(2), node(node) {}

void OptDesVarNodeSpacebound::detect_Neig_Des_Var(const std::vector<OptDesVarBasis*>&) {
    OLVEX_FAIL_LINES(not_For_Spacebound("OptDesVarNodeSpacebound::detect_Neig_Des_Var:"));
}

void OptDesVarNodeSpacebound::disturb_By(double) {
    OLVEX_FAIL_LINES(not_For_Spacebound("OptDesVarNodeSpacebound::disturb_By:"));
}

void OptDesVarNodeSpacebound::undisturb() {
    OLVEX_FAIL_LINES(not_For_Spacebound("OptDesVarNodeSpacebound:::undisturb"));
}

// Has no return statement, as do the other refusing methods with a result: they rely on the
// failure macro not coming back.
double OptDesVarNodeSpacebound::comp_Discretization_Sensi_Weight_Fac() {
    OLVEX_FAIL_LINES(not_For_Spacebound("OptDesVarNodeSpacebound::comp_Discretization_Sensi_Weight_Fac:"));
}

void OptDesVarNodeSpacebound::update_Design() {
    OLVEX_FAIL_LINES(not_For_Spacebound("OptDesVarNodeSpacebound::update_Design:"));
}

void OptDesVarNodeSpacebound::apply_Scaled_Design_Update(double) {
    OLVEX_FAIL_LINES(not_For_Spacebound("OptDesVarNodeSpacebound::apply_Scaled_Design_Update:"));
}

std::vector<ElementBasis*> OptDesVarNodeSpacebound::get_Influenced_Elements() {
    OLVEX_FAIL_LINES(not_For_Spacebound("OptDesVarNodeSpacebound::get_Influenced_Elements:"));
}

// Reads the coordinates at the time of the call, so no position is stored that could go stale.
Vector OptDesVarNodeSpacebound::get_Position() { return to_Vector(coords_Of(node)); }

void OptDesVarNodeSpacebound::print_From_Global_Grad_Vec(GlobalVectorBasis&, int, OutputBasis*, int,
                                                         const std::string&, const std::string&) {
    OLVEX_FAIL_LINES(not_For_Spacebound("OptDesVarNodeSpacebound::print_From_Global_Grad_Vec:"));
}

void OptDesVarNodeSpacebound::print_Yourself(OutputBasis* writer, int step, const std::string& result_name,
                                             const std::string& label) {
    // The factor 2.0 only scales the written vector; the node's director is left unchanged.
    writer->write_Node_Output(step, node->get_ID(), to_Std(2.0 * node->get_Director()),
                              OutputDataType::DESIGN_VARIABLES, result_name, label);
}

int OptDesVarNodeSpacebound::get_Node_ID() { return node->get_ID(); }

}  // namespace Opt
