#ifndef OLVEX_OPTIMIZATION_LINE_SEARCH_OPTLINESEARCHBASIS_H
#define OLVEX_OPTIMIZATION_LINE_SEARCH_OPTLINESEARCHBASIS_H

#include "output/LogSinks.h"

#include <vector>

namespace Opt {

class OptProblemNandBasis;

// A line search: moves the design along the search direction to one or more
// trial points, has them analysed and leaves the design at the accepted one.
class OptLineSearchBasis {
public:
    // A negative maximum step ends the run.
    OptLineSearchBasis(int id, double max_step_length);
    virtual ~OptLineSearchBasis() {}

    // On success the design stands at the accepted point, objective holds
    // its objective and the current step length its step.
    virtual void perform_Line_Search(std::vector<double>& direction, bool& success, OptProblemNandBasis* problem,
                                     double& objective, double current_objective) = 0;

    int get_ID() const { return ID; }
    double get_Max_Step_Length() const { return max_step_length; }
    double get_Current_Step_Length() const { return current_step_length; }

protected:
    // The lines of a failed check of the search's data: the heading of
    // `where`, the search's ID, then `line` unless it is null, then `detail`
    // (the field and its value) unless it is empty, then "Exit!".
    static olvex_log::Lines integrity_Failure(const char* where, int id, const char* line,
                                              const std::string& detail = std::string());

    int ID;
    double max_step_length;
    double current_step_length;
};

// Always takes the maximum step; any valid analysis is accepted.
class OptLineSearchFixed : public OptLineSearchBasis {
public:
    OptLineSearchFixed(int id, double max_step_length);
    void perform_Line_Search(std::vector<double>& direction, bool& success, OptProblemNandBasis* problem,
                             double& objective, double current_objective) override;
};

// Takes the maximum step and accepts it when the objective falls below
// (1 - ARMIJO_PARAMETER) times the current one; a refused trial is taken back.
class OptLineSearchArmijo : public OptLineSearchBasis {
public:
    OptLineSearchArmijo(int id, double max_step_length, double armijo_parameter);
    void perform_Line_Search(std::vector<double>& direction, bool& success, OptProblemNandBasis* problem,
                             double& objective, double current_objective) override;
    double get_Armijo_Parameter() const { return armijo_parameter; }

private:
    double armijo_parameter;
};

}  // namespace Opt

#endif
