#ifndef OLVEX_OPTIMIZATION_LINE_SEARCH_OPTLINESEARCH3POINTADAPT_H
#define OLVEX_OPTIMIZATION_LINE_SEARCH_OPTLINESEARCH3POINTADAPT_H

#include "optimization/line_search/OptLineSearchBasis.h"

#include <memory>
#include <vector>

namespace Opt {

// Fits a quadratic through the current design and two trial points along the
// search direction and moves to its minimiser, falling back to the better
// sampled point when the fit is unreliable. Without improvement it restarts
// with halved steps, at most MAX_NUM_RESTART times. Its first step adapts to
// the step accepted in the previous call.
class OptLineSearch3PointAdapt : public OptLineSearchBasis {
public:
    OptLineSearch3PointAdapt(int id, double max_step_length, double min_step_length, int max_num_restart);
    void perform_Line_Search(std::vector<double>& direction, bool& success, OptProblemNandBasis* problem,
                             double& objective, double current_objective) override;
    double compute_Initial_Step_Size();
    double get_Min_Step_Length() const { return min_step_length; }
    int get_Max_Num_Restart() const { return max_num_restart; }
    // Sets the step the next first step adapts to.
    void set_Current_Step_Length(double step) { current_step_length = step; }

    // Halvings of the first pass (infeasible or non-improving first trial)
    // after which the search gives up: the step is then below 2^-52 of the
    // first one.
    static const int kMaxFirstPassHalvings = 52;

private:
    double min_step_length;
    int max_num_restart;
};

// The Armijo test until it first fails, the three-point search from then on.
class OptLineSearchArmijo3PointAdapt : public OptLineSearchBasis {
public:
    OptLineSearchArmijo3PointAdapt(int id, double max_step_length, OptLineSearchArmijo* armijo,
                                   OptLineSearch3PointAdapt* three_point);
    void perform_Line_Search(std::vector<double>& direction, bool& success, OptProblemNandBasis* problem,
                             double& objective, double current_objective) override;
    bool is_Armijo_First() const { return armijo_first; }

private:
    std::unique_ptr<OptLineSearchArmijo> armijo;
    std::unique_ptr<OptLineSearch3PointAdapt> three_point;
    bool armijo_first;
};

// Fixed steps until the design has been feasible in MIN_NMB_FEASIBLE_STEPS
// consecutive calls, the three-point search while it stays feasible.
class OptLineSearchFDS3PointAdapt : public OptLineSearchBasis {
public:
    OptLineSearchFDS3PointAdapt(int id, double max_step_length, OptLineSearchFixed* fixed,
                                OptLineSearch3PointAdapt* three_point, int min_nmb_feasible_steps);
    void perform_Line_Search(std::vector<double>& direction, bool& success, OptProblemNandBasis* problem,
                             double& objective, double current_objective) override;
    int get_Feasible_Step_Counter() const { return feasible_steps; }

private:
    std::unique_ptr<OptLineSearchFixed> fixed;
    std::unique_ptr<OptLineSearch3PointAdapt> three_point;
    int min_nmb_feasible_steps;
    int feasible_steps;
};

}  // namespace Opt

#endif
