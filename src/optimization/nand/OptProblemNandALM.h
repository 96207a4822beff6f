#ifndef OLVEX_OPTIMIZATION_NAND_OPTPROBLEMNANDALM_H
#define OLVEX_OPTIMIZATION_NAND_OPTPROBLEMNANDALM_H

#include "optimization/nand/OptProblemNandBasis.h"

#include <string>
#include <vector>

namespace Opt {

// The augmented Lagrangian method ("ALM_NAND") for equality and inequality
// constraints: conjugate-gradient directions of the objective plus the
// constraint terms of the augmented Lagrangian's gradient. The multipliers
// (kept in the responses) are updated after every successful line search,
// and the penalty parameter grows by GAMMA up to PENALTY_MAX.
class OptProblemNandALM : public OptProblemNandBasis {
public:
    OptProblemNandALM(int algorithm_type, int id, OptLineSearchBasis* line_search,
                      std::vector<LinkAndFiltFuncBasis*> filter_functions, std::vector<OptRespFuncBasis*> objectives,
                      std::vector<OptRespFuncBasis*> constraints, std::vector<OptDesVarBasis*> space_bounds,
                      std::vector<OutputBasis*> outputs, std::vector<MeshRegularBasis*> regularizations,
                      std::vector<int> nodes_to_print, Domain* domain, int restart_frequency, int perform_restart,
                      OptProblemConvergence* convergence, double penalty, double gamma, double penalty_max,
                      std::string filtering_concept, std::string bound_filtering_concept);
    void perform_1_Opt_Step() override;
    void setup_Block_Data4Restart(std::string& text) override;

    void reset_Lagrange_Multipliers();
    void compute_Actual_Psi();
    void comp_Lagrange_Function();
    void comp_Lagrange_Function_Derivative();
    void update_Parameters();

    double get_Penalty() const { return penalty; }
    double get_Lagrange_Function_Value() const { return lagrange_value; }
    const std::vector<double>& get_Psi() const { return psi; }
    // The active list, as compute_Constraints leaves it (for tests of the
    // parameter updates).
    std::vector<OptRespFuncBasis*>& get_Active_Constraints() { return active_constraints; }
    void set_Actual_Objective(double value) { actual_objective = value; }

private:
    void summary(bool search_failed);

    double penalty;
    double gamma;
    double penalty_max;
    bool max_in_force;
    std::vector<double> psi;
    std::vector<bool> psi_flags;
    double lagrange_value;
};

}  // namespace Opt

#endif
