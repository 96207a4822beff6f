/*
 * Gives a load factor by linear interpolation in a table of times and factors. The constructor
 * ends the run on unusable tables, which lets the lookup index both arrays together and rely on at
 * least two entries.
 */
#include "fem_kernel/bound_con/LoadCurveDiscrete.h"

#include "output/LogSinks.h"

#include <cmath>
#include <utility>

LoadCurveDiscrete::LoadCurveDiscrete(int id, std::vector<double> times_,
                                     std::vector<double> factors_)
    : LoadCurveBasis(id), times(std::move(times_)), factors(std::move(factors_)) {
    for (std::size_t i = 0; i < times.size(); ++i) {
        // The first entry is compared with itself, so it passes.
        const double predecessor = times[i == 0 ? 0 : i - 1];
        if (times[i] - predecessor < -1e-6) {
            OLVEX_FAIL_LINES("Error in 'LoadCurve::LoadCurve'",
                             olvex_log::format("Curve with ID %d does not have time values in ascending order", ID));
        }
    }
    // Also stops an empty table before front() and back() are called on it.
    if (times.size() < 2) {
        OLVEX_FAIL_LINES(
            "Error in 'LoadCurve::LoadCurve'",
            olvex_log::format("Curve with ID %d: A load curve with less than 2 value pairs defined doesn't make "
                              "much sense ...",
                              ID));
    }
    if (factors.size() != times.size()) {
        OLVEX_FAIL_LINES(
            "Error in 'LoadCurve::LoadCurve'",
            olvex_log::format("Curve with ID %d: the number of time values (%d) and of factors (%d) differ.", ID,
                              static_cast<int>(times.size()), static_cast<int>(factors.size())));
    }
    first_Time = times.front();
    last_Time = times.back();
}

double LoadCurveDiscrete::calc_Factor(double t) {
    if (t < first_Time || t > last_Time) {
        OLVEX_FAIL_LINES("Error in 'LoadCurve::compute_Factor'",
                         olvex_log::format("For curve with ID %d requested time %f not specified!", ID, t));
    }
    const std::size_t last = times.size() - 1;
    for (std::size_t i = 0; i <= last; ++i) {
        // A time within 1e-6 of an entry takes its factor directly, and the earliest match wins:
        // times 0, 1, 1, 2 with factors 0, 2, 5, 5 give 2 at time 1.
        if (std::fabs(t - times[i]) < 1e-6) return factors[i];
        // Keeps times[i + 1] below within the table.
        if (i == last) break;
        // Times 0 and 2 with factors 1 and 3 give 1 + 2 * 0.5 / 2 = 1.5 at time 0.5.
        if (times[i] < t && t < times[i + 1])
            return factors[i] +
                   (factors[i + 1] - factors[i]) * (t - times[i]) / (times[i + 1] - times[i]);
    }
    // A NaN time ends up here, as every comparison above is false for it.
    OLVEX_FAIL_LINES("Error in 'LoadCurve::compute_Factor'",
                     olvex_log::format("For curve with ID %d requested time %f not able to interpolate!", ID, t));
}
