#ifndef OLVEX_OPTIMIZATION_DESIGN_VARIABLE_OPTDESVARNODESPACEBOUND_H
#define OLVEX_OPTIMIZATION_DESIGN_VARIABLE_OPTDESVARNODESPACEBOUND_H

#include "optimization/design_variable/OptDesVarBasis.h"

class Node;

namespace Opt {

// Marks one node of the boundary of the design space (category 2). It is a
// design variable in form only: it gives its position and node ID, and every
// operation that would move, update or differentiate it ends the run.
class OptDesVarNodeSpacebound : public OptDesVarBasis {
public:
    explicit OptDesVarNodeSpacebound(Node* node);

    void detect_Neig_Des_Var(const std::vector<OptDesVarBasis*>& all) override;
    void disturb_By(double amount) override;
    void undisturb() override;
    double comp_Discretization_Sensi_Weight_Fac() override;
    void update_Design() override;
    void apply_Scaled_Design_Update(double scale) override;
    std::vector<ElementBasis*> get_Influenced_Elements() override;
    Vector get_Position() override;
    void print_From_Global_Grad_Vec(GlobalVectorBasis& gradient, int gradient_type, OutputBasis* writer, int step,
                                    const std::string& result_name, const std::string& label) override;
    // Twice the node's director.
    void print_Yourself(OutputBasis* writer, int step, const std::string& result_name,
                        const std::string& label) override;
    int get_Node_ID() override;

    Node* get_Node() const { return node; }

private:
    Node* node;
};

}  // namespace Opt

#endif
