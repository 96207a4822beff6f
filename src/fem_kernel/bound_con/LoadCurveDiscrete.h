#ifndef OLVEX_FEM_KERNEL_LOADCURVEDISCRETE_H
#define OLVEX_FEM_KERNEL_LOADCURVEDISCRETE_H

#include "fem_kernel/bound_con/LoadCurveBasis.h"

#include <vector>

// A piecewise linear load curve through (times[i], factors[i]), times
// ascending. Asking for a time outside [first time, last time] ends the run.
class LoadCurveDiscrete : public LoadCurveBasis {
public:
    // Checks the table: times ascending (falling back by at most 1e-6 is
    // accepted), at least two pairs, as many factors as times. A failed check
    // ends the run.
    LoadCurveDiscrete(int id, std::vector<double> times, std::vector<double> factors);

    double calc_Factor(double time) override;

    const std::vector<double>& get_Times() const { return times; }
    const std::vector<double>& get_Factors() const { return factors; }

private:
    std::vector<double> times;
    std::vector<double> factors;
    double first_Time = 0.0;
    double last_Time = 0.0;
};

#endif
