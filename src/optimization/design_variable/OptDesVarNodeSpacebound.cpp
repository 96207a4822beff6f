#include "optimization/design_variable/OptDesVarNodeSpacebound.h"

#include "fem_kernel/node/Node.h"
#include "output/LogSinks.h"
#include "output/OutputBasis.h"

namespace Opt {

namespace {

[[noreturn]] void refuse(const char* heading) {
    rError("%s", heading);
    rError("This function should not be called for a design variable of");
    rError("type 'OptDesVarNodeSpacebound'");
    olvex_Fatal_Exit();
}

}  // namespace

OptDesVarNodeSpacebound::OptDesVarNodeSpacebound(Node* node) : OptDesVarBasis(2), node(node) {}

void OptDesVarNodeSpacebound::detect_Neig_Des_Var(const std::vector<OptDesVarBasis*>&) {
    refuse("OptDesVarNodeSpacebound::detect_Neig_Des_Var:");
}

void OptDesVarNodeSpacebound::disturb_By(double) { refuse("OptDesVarNodeSpacebound::disturb_By:"); }

void OptDesVarNodeSpacebound::undisturb() { refuse("OptDesVarNodeSpacebound:::undisturb"); }

double OptDesVarNodeSpacebound::comp_Discretization_Sensi_Weight_Fac() {
    refuse("OptDesVarNodeSpacebound::comp_Discretization_Sensi_Weight_Fac:");
}

void OptDesVarNodeSpacebound::update_Design() { refuse("OptDesVarNodeSpacebound::update_Design:"); }

void OptDesVarNodeSpacebound::apply_Scaled_Design_Update(double) {
    refuse("OptDesVarNodeSpacebound::apply_Scaled_Design_Update:");
}

std::vector<ElementBasis*> OptDesVarNodeSpacebound::get_Influenced_Elements() {
    refuse("OptDesVarNodeSpacebound::get_Influenced_Elements:");
}

Vector OptDesVarNodeSpacebound::get_Position() { return to_Vector(coords_Of(node)); }

void OptDesVarNodeSpacebound::print_From_Global_Grad_Vec(GlobalVectorBasis&, int, OutputBasis*, int,
                                                         const std::string&, const std::string&) {
    refuse("OptDesVarNodeSpacebound::print_From_Global_Grad_Vec:");
}

void OptDesVarNodeSpacebound::print_Yourself(OutputBasis* writer, int step, const std::string& result_name,
                                             const std::string& label) {
    writer->write_Node_Output(step, node->get_ID(), to_Std(2.0 * node->get_Director()),
                              OutputDataType::DESIGN_VARIABLES, result_name, label);
}

int OptDesVarNodeSpacebound::get_Node_ID() { return node->get_ID(); }

}  // namespace Opt
