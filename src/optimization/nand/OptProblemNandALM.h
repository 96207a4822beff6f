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

protected:
    // The line searches compare the augmented Lagrange function: the
    // objective plus the multiplier and penalty terms of the constraints,
    // with the multipliers and the penalty of the current step.
    double search_Value(double objective) override;
    double accepted_Objective(double value) override;
    // Also an inequality constraint inside its limit that still enters the
    // augmented Lagrange function (c > -lambda / (2 r)): its term and
    // gradient belong to the function the step descends.
    bool takes_Part(OptRespFuncBasis* constraint) override;
    // Feasible, and every inequality constraint that carries a multiplier
    // at its limit: inside the limit the multiplier still has to fall, and
    // the design to move to the limit or the multiplier to 0.
    bool constraints_Settled() override;

private:
    void summary(bool search_failed);
    // The augmented Lagrange function for the objective, on the active list
    // and the psi values.
    double lagrange_Function_Of(double objective);
    // -lambda / (2 r): above it an inequality constraint's psi is its value;
    // with a penalty of 0 the limit of the quotient.
    double psi_Limit(double lambda) const;
    // The search direction from the filtered objective gradients, each
    // back at its own scale and weighted, normalised; returns the divisor.
    double objective_Direction();
    // The conjugate-gradient direction of the objective (without memory
    // when with_beta is false), normalised, with the constraint terms added.
    void build_Direction(const std::vector<double>& steepest, double objective_scale, bool with_beta);
    // Adds each considered constraint's term of the gradient of the
    // augmented Lagrange function, over `scale`, to the direction.
    void add_Constraint_Terms(std::vector<double>& direction, double scale, bool log);

    double penalty;
    double gamma;
    double penalty_max;
    bool max_in_force;
    std::vector<double> psi;
    std::vector<bool> psi_flags;
    double lagrange_value;
    // The factor that takes the objective part of the search direction to
    // the objective's gradient: the constraint terms enter at that scale,
    // so that the direction is one of the augmented Lagrange function.
    double direction_scale;
};

}  // namespace Opt

#endif
