#ifndef OLVEX_FEM_KERNEL_PROPERTY_PROPERTYSHELL_NURBS_KL_H
#define OLVEX_FEM_KERNEL_PROPERTY_PROPERTYSHELL_NURBS_KL_H

#include "fem_kernel/property/PropertyBasis.h"

#include <string>
#include <vector>

// Property of the NURBS Kirchhoff-Love shell: optional thickness and the
// integration type, "FULL" (p + 1 by q + 1 Gauss points for a patch of
// degrees p, q) or "USER" (the given numbers of Gauss points in u and v).
// Keeps two one-dimensional Gauss rules under key 18, the u rule first.
class PropertyShell_NURBS_KL : public PropertyBasis {
public:
    // "FULL" starts with two 3-point rules, "USER" with gauss_u and gauss_v
    // points; any other integration type ends the run.
    PropertyShell_NURBS_KL(int id, bool has_thickness, double thickness, const std::string& int_type, int gauss_u,
                           int gauss_v);

    std::string get_Prop_Type() override { return "SHELL_NURBS_KL"; }
    std::string get_IntRule_Type() override { return int_type; }
    // The two rules for a patch of degrees (p, q): "USER" the given ones;
    // "FULL" rules of p + 1 and q + 1 points, created when the kept ones
    // differ.
    void get_updated_IntRule(std::vector<NumIntRule*>& rules, int u_degree, int v_degree) override;
    // Replaces the two rules by Gauss rules of u_degree + 1 and v_degree + 1 points.
    void set_Gauss_Rules(int u_degree, int v_degree);

    bool has_Thickness() const { return thickness_given; }
    // The thickness; without one the run ends.
    double get_Thickness() const;
    int get_Gauss_U() const { return gauss_u; }
    int get_Gauss_V() const { return gauss_v; }

private:
    bool thickness_given;
    double thickness;
    std::string int_type;
    int gauss_u;
    int gauss_v;
};

#endif
