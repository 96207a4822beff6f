/*
 * Evaluates a filter kernel that depends on distance alone, and a weight that rises from 0 at a
 * boundary marker to 1 at the boundary radius. The kernel first settles the radius through
 * effective_Radius, then cuts off beyond it, then picks the formula by shape name.
 */
#include "optimization/linking_and_filter_function/LinkAndFiltFuncRotat.h"

#include "output/LogSinks.h"

#include <algorithm>
#include <utility>

namespace Opt {

LinkAndFiltFuncRotat::LinkAndFiltFuncRotat(int id, std::string shape, double radius, double minimum_radius,
                                           double boundary_radius, bool direction_weighting, bool block_interaction)
    : LinkAndFiltFuncBasis(id),
      shape(std::move(shape)),
      radius(radius),
      minimum_radius(minimum_radius),
      boundary_radius(boundary_radius),
      pi(3.141592653589793),
      direction_weighting(direction_weighting),
      block_interaction(block_interaction) {
    // Equal radii pass, and is_Radius_Variable then reports false.
    if (radius < minimum_radius)
        OLVEX_FAIL_LINES(
            "Error in LinkAndFiltFuncRotat::LinkAndFiltFuncRotat:", "LinkAndFiltFuncRotat::LinkAndFiltFuncRotat:",
            "'MINIMUM_RADIUS' has to be smaller than 'RADIUS'");
}

double LinkAndFiltFuncRotat::effective_Radius(double requested) const {
    if (requested == -1.0) return radius;
    // Only the lower end is limited: with a minimum of 1 and an own radius of 3, a request of 0.5
    // gives 1 and a request of 5 stays 5.
    return requested > minimum_radius ? requested : minimum_radius;
}

double LinkAndFiltFuncRotat::get_Linking_Value(double d, double r) {
    const double R = effective_Radius(r);
    const bool known = shape == "CONST" || shape == "LIN" || shape == "QUAD" || shape == "CUB";
    // Tested before the cut-off, so that an unknown shape ends the run even for a distance outside
    // the disc.
    if (!known)
        OLVEX_FAIL_LINES("Error in LinkAndFiltFuncRotat::get_Linking_Value:",
                         "LinkAndFiltFuncRotat::get_Linking_Value, function with shape !",
                         olvex_log::format("%s not implemented yet! Exit!", shape.c_str()));
    if (d > R) return 0.0;
    const double A = pi * R * R;
    if (shape == "CONST") return 1.0 / A;
    // With R = 2 this gives about 0.239 at the centre, 0.119 at d = 1 and 0 at the rim.
    if (shape == "LIN") return 3.0 / A - 3.0 * d / (pi * R * R * R);
    const double R4 = R * R * R * R;
    if (shape == "QUAD") return 2.0 / A - 2.0 * d * d / (pi * R4);
    // At d = R the terms are 10/3 - 10 + 20/3 over A, which is 0, so the kernel meets the cut-off
    // without a jump.
    return 10.0 / (3.0 * A) - 10.0 * d * d / (pi * R4) + 20.0 * d * d * d / (3.0 * pi * R4 * R);
}

double LinkAndFiltFuncRotat::get_Boundary_Weighting_Value(double d) {
    const double B = boundary_radius;
    // Without a boundary zone (B <= 0) the weight is full everywhere, also on
    // a marker, instead of 0/0.
    if (d > B || B <= 0.0) return 1.0;
    // Halfway through the zone, at d = B / 2, the weight is 1 - 0.25 = 0.75.
    return 2.0 * d / B - d * d / (B * B);
}

double LinkAndFiltFuncRotat::get_Max_Radius() { return std::max(boundary_radius, radius); }

}  // namespace Opt
