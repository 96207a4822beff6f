#ifndef OLVEX_OPTIMIZATION_DESIGN_VARIABLE_OPTDESVARNODEVEC_H
#define OLVEX_OPTIMIZATION_DESIGN_VARIABLE_OPTDESVARNODEVEC_H

#include "optimization/design_variable/OptDesVarNodeBasis.h"

namespace Opt {

// A node variable that moves its node along a fixed unit vector (the VEC,
// XYZ, FIXED_DIR and FIXED_NDIR subtypes of the input). Surface slave nodes
// move by half the node's finite-difference step.
class OptDesVarNodeVec : public OptDesVarNodeBasis {
public:
    // The direction is scaled to unit length (it must not be zero);
    // input_tag: the ID of the OPT-VAR block that made the variable.
    OptDesVarNodeVec(const std::vector<OptVarBoundBasis*>& bounds, int category, Node* node,
                     const Vector3& direction, bool boundvar, int input_tag);

    void disturb_By(double amount) override;
    void undisturb() override;
    void update_Design() override;
    // |u| with the sign of v . u (u the node's update vector, v the
    // direction); 0 for an update of zero length or perpendicular to v.
    double get_Design_Update() override;
    bool get_Direction(Vector& direction) override;
    void print_From_Global_Grad_Vec(GlobalVectorBasis& gradient, int gradient_type, OutputBasis* writer, int step,
                                    const std::string& result_name, const std::string& label) override;
    void print_Yourself(OutputBasis* writer, int step, const std::string& result_name,
                        const std::string& label) override;
    void get_Pure_Gradient_Vec(Vector& out, bool& valid) override;
    void get_Smooth_Gradient_Vec(Vector& out, bool& valid) override;
    void get_Current_Direction(Vector& direction, bool& valid) override;

private:
    Vector3 direction;
};

}  // namespace Opt

#endif
