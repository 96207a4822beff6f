#ifndef OLVEX_OPTIMIZATION_DESIGN_VARIABLE_OPTDESVARNODEDIR_H
#define OLVEX_OPTIMIZATION_DESIGN_VARIABLE_OPTDESVARNODEDIR_H

#include "optimization/design_variable/OptDesVarNodeBasis.h"

namespace Opt {

// A node variable that moves its node along the node's director, taken anew
// at every use, so the direction follows the geometry. Surface slave nodes
// move by half the node's finite-difference step.
class OptDesVarNodeDir : public OptDesVarNodeBasis {
public:
    // input_tag: the ID of the OPT-VAR block that made the variable.
    OptDesVarNodeDir(const std::vector<OptVarBoundBasis*>& bounds, int category, Node* node, bool boundvar,
                     int input_tag);

    void disturb_By(double amount) override;
    // Takes back exactly the offset that disturb_By applied (the director
    // itself has changed with the disturbed geometry).
    void undisturb() override;
    void update_Design() override;
    bool get_Direction(Vector& direction) override;
    void print_From_Global_Grad_Vec(GlobalVectorBasis& gradient, int gradient_type, OutputBasis* writer, int step,
                                    const std::string& result_name, const std::string& label) override;
    void print_Yourself(OutputBasis* writer, int step, const std::string& result_name,
                        const std::string& label) override;
    void get_Pure_Gradient_Vec(Vector& out, bool& valid) override;
    void get_Smooth_Gradient_Vec(Vector& out, bool& valid) override;
    void get_Current_Direction(Vector& direction, bool& valid) override;
};

}  // namespace Opt

#endif
