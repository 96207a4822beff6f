#ifndef OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCMASS_H
#define OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCMASS_H

#include "optimization/response_function/OptRespFuncBasis.h"

#include <string>

class Domain;
class ElementBasis;

namespace Opt {

// The mass of the structure: WEIGHT times the sum of the element masses over
// the listed domains (an element in two domains counts twice). It needs no
// analysis. The gradient, that of the unweighted mass, differences the
// masses of each variable's influenced elements in each listed domain.
class OptRespFuncMass : public OptRespFuncBasis {
public:
    OptRespFuncMass(int id, double weight, double eta, std::vector<Domain*> domains, double limit_value,
                    bool rel_limit, bool abs_limit, bool inequality, bool equality, double rel_tolerance,
                    double lambda_abs_max, int grad, int sa, int fda, double eps_fd,
                    std::vector<OptDesVarBasis*> desvar, std::string place = "");

    double comp_Value(int step, std::vector<OutputBasis*> outputs, bool new_iteration, bool& valid) override;
    void comp_Data4State_Derivative() override {}
    void comp_Gradients_Global_FD(GlobalVectorBasis& gradient) override;
    void comp_Gradients_Adjoint_Analytic(GlobalVectorBasis& gradient) override;
    void comp_Gradients_Adjoint_Semi_Analytic(GlobalVectorBasis& gradient, bool exact) override;
    void comp_Gradients_Direct_Analytic(GlobalVectorBasis& gradient) override;
    void comp_Gradients_Direct_Semi_Analytic(GlobalVectorBasis& gradient, bool exact) override;
    void print_Analysis_Data(int, std::vector<OutputBasis*>) override {}

    const std::vector<Domain*>& get_Domains() const { return domains; }

private:
    // mass += the masses of the elements, in order; an element without a
    // mass of its own ends the run with its own lines, then the line naming
    // it, its kind (and its domain, when domain_id > 0) and this block.
    void add_Masses(const std::vector<ElementBasis*>& elements, int domain_id, double& mass) const;

    std::vector<Domain*> domains;  // domains not owned
    // " (<file> line <n>)" of the block, or "".
    std::string place;
};

}  // namespace Opt

#endif
