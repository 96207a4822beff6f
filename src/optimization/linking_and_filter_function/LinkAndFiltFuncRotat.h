#ifndef OLVEX_OPTIMIZATION_LINKING_AND_FILTER_FUNCTION_LINKANDFILTFUNCROTAT_H
#define OLVEX_OPTIMIZATION_LINKING_AND_FILTER_FUNCTION_LINKANDFILTFUNCROTAT_H

#include "optimization/linking_and_filter_function/LinkAndFiltFuncBasis.h"

#include <string>

namespace Opt {

// A rotationally symmetric kernel over a disc: "CONST", "LIN", "QUAD" or
// "CUB", each integrating to 1 over its disc.
class LinkAndFiltFuncRotat : public LinkAndFiltFuncBasis {
public:
    // A radius below the minimum radius ends the run; the shape is checked
    // at the first kernel evaluation.
    LinkAndFiltFuncRotat(int id, std::string shape, double radius, double minimum_radius, double boundary_radius,
                         bool direction_weighting, bool block_interaction);

    double get_Linking_Value(double distance, double radius) override;
    double get_Boundary_Weighting_Value(double distance) override;
    double get_Max_Radius() override;
    double get_Radius() override { return radius; }
    bool is_Radius_Variable() override { return minimum_radius != radius; }
    bool get_Direction_Weighting() override { return direction_weighting; }
    bool get_Block_Interaction() override { return block_interaction; }

    // The radius used for a requested one: -1 the own radius, else at least
    // the minimum radius.
    double effective_Radius(double requested) const;
    const std::string& get_Shape() const { return shape; }
    double get_Minimum_Radius() const { return minimum_radius; }
    double get_Boundary_Radius() const { return boundary_radius; }

private:
    std::string shape;
    double radius;
    double minimum_radius;
    double boundary_radius;
    double pi;
    bool direction_weighting;
    bool block_interaction;
};

}  // namespace Opt

#endif
