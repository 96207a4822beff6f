/*
 * Holds the element list of a load and, for directed loads, turns the input direction into a unit
 * vector once, so that each later value query only has to scale the magnitude.
 */
#include "fem_kernel/bound_con/ElementLoadGeneralBasis.h"

#include "fem_kernel/bound_con/LoadCurveBasis.h"
#include "output/LogSinks.h"

#include <cmath>

ElementLoadGeneralBasis::ElementLoadGeneralBasis(int id, LoadCurveBasis* curve,
                                                 const std::vector<ElementBasis*>& element_list)
    : ElementLoadBasis(id, curve), elements(element_list) {}

ElementLoadGeneralBasis::~ElementLoadGeneralBasis() {}

ElementLoadGeneralDirected::ElementLoadGeneralDirected(int id, LoadCurveBasis* curve,
                                                       const std::vector<ElementBasis*>& element_list,
                                                       const std::vector<double>& dir, double load_magnitude,
                                                       const char* caller)
    : ElementLoadGeneralBasis(id, curve, element_list), magnitude(load_magnitude) {
    double length = 0.0;
    // With a wrong component count the length stays 0 and no component is read.
    if (dir.size() == 3) length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    // Written as !(length > 0.0) so that a NaN length is refused too; isfinite refuses an infinite
    // one.
    if (dir.size() != 3 || !(length > 0.0) || !std::isfinite(length)) {
        OLVEX_FAIL_LINES(olvex_log::format("Error in %s:", caller),
                         dir.size() != 3
                             ? olvex_log::format("Element load %d needs a direction of 3 components, "
                                                 "%d given! Exit!",
                                                 id, static_cast<int>(dir.size()))
                             : olvex_log::format("The direction of element load %d has length zero! Exit!", id));
    }
    // For example, (0, 3, 4) has length 5 and is stored as (0, 0.6, 0.8).
    for (int i = 0; i < 3; ++i) direction(i) = dir[static_cast<size_t>(i)] / length;
}

void ElementLoadGeneralDirected::get_Load_Values(Vector3& dir, double& value) {
    dir = direction;
    // The curve is read at the time set by now: factor 0.5, magnitude 4 and activation factor 1.5
    // give 3.
    const double curve_factor = load_curve ? load_curve->calc_Factor(time) : 1.0;
    value = curve_factor * magnitude * activation_factor;
}
