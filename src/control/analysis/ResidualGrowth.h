#ifndef OLVEX_CONTROL_ANALYSIS_RESIDUALGROWTH_H
#define OLVEX_CONTROL_ANALYSIS_RESIDUALGROWTH_H

#include <algorithm>
#include <cmath>

// How far the residual norm of a Newton iteration may grow beyond its start
// before the iteration counts as diverged. A Newton step from a poor start
// may raise the residual for a while, but not by four orders of magnitude.
constexpr double kResidualGrowthLimit = 1.0e4;

// Whether an iteration has run away: its residual norm is not finite, or it
// lies beyond kResidualGrowthLimit times the start. The start is taken at
// least as `floor` (the iteration's accuracy bound, or a force scale of the
// model that does not fall as the residual does), so that an iteration that
// starts in balance does not count round-off as growth.
inline bool residual_Diverged(double start, double floor, double current) {
    if (!std::isfinite(current)) return true;
    return current > kResidualGrowthLimit * std::max(start, floor);
}

#endif
