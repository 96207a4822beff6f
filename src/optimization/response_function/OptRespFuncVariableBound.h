#ifndef OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCVARIABLEBOUND_H
#define OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCVARIABLEBOUND_H

#include "optimization/response_function/OptRespFuncBasis.h"

namespace Opt {

class OptVarBoundBasis;

// The mean distance of the DESVAR variables to a variable bound. Its
// constraint value is the value itself (not value / limit - 1), and every
// gradient operation gives the same difference quotient of each variable's
// own distance, perturbed by ETA itself.
class OptRespFuncVariableBound : public OptRespFuncBasis {
public:
    // REL_LIMIT is not available: two error lines, and construction goes on.
    OptRespFuncVariableBound(int id, double weight, double eta, double limit_value, bool rel_limit, bool abs_limit,
                             bool inequality, bool equality, double rel_tolerance, double lambda_abs_max, int grad,
                             int sa, int fda, OptVarBoundBasis* bound, std::vector<OptDesVarBasis*> desvar,
                             double eps_fd);

    double comp_Value(int step, std::vector<OutputBasis*> outputs, bool new_iteration, bool& valid) override;
    double comp_Constraint_Value() override { return value; }
    double comp_Constraint_Gradient_Factor() override { return 1.0; }
    void comp_Data4State_Derivative() override {}
    void comp_Gradients_Global_FD(GlobalVectorBasis& gradient) override { distance_Gradient(gradient); }
    void comp_Gradients_Adjoint_Analytic(GlobalVectorBasis& gradient) override { distance_Gradient(gradient); }
    void comp_Gradients_Adjoint_Semi_Analytic(GlobalVectorBasis& gradient, bool) override {
        distance_Gradient(gradient);
    }
    void comp_Gradients_Direct_Analytic(GlobalVectorBasis& gradient) override { distance_Gradient(gradient); }
    void comp_Gradients_Direct_Semi_Analytic(GlobalVectorBasis& gradient, bool) override {
        distance_Gradient(gradient);
    }
    void print_Analysis_Data(int, std::vector<OutputBasis*>) override {}
    void write_Bound_Geometry(std::vector<OutputBasis*> outputs, int step) override;

    OptVarBoundBasis* get_Bound() const { return bound; }

private:
    void distance_Gradient(GlobalVectorBasis& gradient);

    OptVarBoundBasis* bound;  // not owned
};

}  // namespace Opt

#endif
