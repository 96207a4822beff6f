/*
 * Treats the size of a node load as a design variable. Disturbing, undoing and updating all run
 * through one helper that reads the load's values, shifts each by the same amount and writes them
 * back. A disturbance is remembered so that undisturb can subtract it again. The outputs share a
 * check for a single loaded node and a writer that scales the load's first direction.
 */
#include "optimization/design_variable/load/OptDesVarNodeLoad.h"

#include "fem_kernel/bound_con/NodeLoad.h"
#include "fem_kernel/node/Node.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "output/LogSinks.h"
#include "output/OutputBasis.h"

namespace Opt {

OptDesVarNodeLoad::OptDesVarNodeLoad(const std::vector<OptVarBoundBasis*>& bounds, NodeLoad* load, bool boundvar)
    : OptDesVarBasis(bounds, 1, boundvar), load(load) {}

void OptDesVarNodeLoad::detect_Neig_Des_Var(const std::vector<OptDesVarBasis*>&) {}

void OptDesVarNodeLoad::add_To_Values(double amount) {
    // Works on a local vector, so the change reaches the load only through set_Values.
    Vector values = load->get_Values();
    for (size_t i = 0; i < values.size(); ++i) values(i) += amount;
    load->set_Values(values);
}

void OptDesVarNodeLoad::disturb_By(double amount) {
    add_To_Values(amount);
    // Holds just the latest amount, so each disturbance has to be undone before the next one is
    // applied.
    disturbance = amount;
    disturbed = true;
}

void OptDesVarNodeLoad::undisturb() {
    add_To_Values(-disturbance);
    // Resetting to zero makes a repeated undisturb shift the load by nothing.
    disturbance = 0.0;
    disturbed = false;
}

double OptDesVarNodeLoad::comp_Discretization_Sensi_Weight_Fac() { return 1.0; }

void OptDesVarNodeLoad::update_Design() { add_To_Values(design_update); }

// A scale of 1 has the same effect as update_Design, and a second call with the opposite scale
// takes the first one back, up to rounding.
void OptDesVarNodeLoad::apply_Scaled_Design_Update(double scale) { add_To_Values(scale * design_update); }

std::vector<ElementBasis*> OptDesVarNodeLoad::get_Influenced_Elements() { return {}; }

bool OptDesVarNodeLoad::printable(const char* heading) const {
    // A load without nodes is skipped as well, which the writer depends on because it takes the
    // first node unchecked.
    if (load->get_Nodes().size() == 1) return true;
    rDebug("%s", heading);
    rDebug("Load acts on more than one node, printing is skipped!");
    return false;
}

void OptDesVarNodeLoad::write_Load_Vector(OutputBasis* writer, int step, double factor, int data_type,
                                          const std::string& result_name, const std::string& label) const {
    std::vector<double> w = load->get_Directions().front();
    // Brings the direction to three components, as zeros fill a shorter one and extra entries are
    // dropped. A direction {1, 0} with factor 2.5 is written as {2.5, 0, 0}.
    w.resize(3, 0.0);
    for (double& value : w) value *= factor;
    writer->write_Node_Output(step, load->get_Nodes().front()->get_ID(), w, data_type, result_name, label);
}

void OptDesVarNodeLoad::print_Yourself(OutputBasis* writer, int step, const std::string& result_name,
                                       const std::string& label) {
    if (!printable("OptDesVarNodeLoad::print_Yourself:")) return;
    // Factor 1.0 writes the bare direction, without the load's values.
    write_Load_Vector(writer, step, 1.0, OutputDataType::DESIGN_VARIABLES, result_name, label);
}

void OptDesVarNodeLoad::print_Design_Update(OutputBasis* writer, int step, const std::string& result_name,
                                            const std::string& label) {
    if (!printable("OptDesVarNodeLoad::print_Yourself:")) return;
    write_Load_Vector(writer, step, design_update, OutputDataType::DESIGN_VARIABLES, result_name + "NodeLoad",
                      label);
}

void OptDesVarNodeLoad::print_From_Global_Grad_Vec(GlobalVectorBasis& gradient, int gradient_type,
                                                   OutputBasis* writer, int step, const std::string& result_name,
                                                   const std::string& label) {
    if (!printable("OptDesVarNodeLoad::print_From_Global_Grad_Vec")) return;
    if (gradient_type != OutputDataType::PURE_GRADIENT && gradient_type != OutputDataType::SMOOTH_GRADIENT)
        OLVEX_FAIL_LINES(
            "Error in OptDesVarNodeLoad::print_From_Global_Grad_Vec:", "OptDesVarNodeLoad::print_From_Global_Grad_Vec",
            "Unknown gradient type specified for output!");
    // The variable has one scalar gradient entry, found at problem_index, which becomes the length
    // factor of the load direction.
    write_Load_Vector(writer, step, gradient.get_Value_At(problem_index), gradient_type, result_name, label);
}

}  // namespace Opt
