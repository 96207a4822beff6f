#include "fem_kernel/property/PropertyShell_NURBS_KL.h"

#include "math/integration/NumIntRule.h"
#include "output/LogSinks.h"

namespace {
const int kNurbsKey = 18;
}

PropertyShell_NURBS_KL::PropertyShell_NURBS_KL(int id, bool has_thickness, double thickness_value,
                                               const std::string& int_type_text, int points_u, int points_v)
    : PropertyBasis(id),
      thickness_given(has_thickness),
      thickness(thickness_value),
      int_type(int_type_text),
      gauss_u(points_u),
      gauss_v(points_v) {
    if (int_type == "FULL") {
        add_IntRule(kNurbsKey, new NumIntRule(0, {3}));
        add_IntRule(kNurbsKey, new NumIntRule(0, {3}));
    } else if (int_type == "USER") {
        add_IntRule(kNurbsKey, new NumIntRule(0, {gauss_u}));
        add_IntRule(kNurbsKey, new NumIntRule(0, {gauss_v}));
    } else {
        OLVEX_FAIL_LINES("Error in PropertyShell_NURBS_KL::Constructor", "NumIntRule is not yet implemented!");
    }
}

void PropertyShell_NURBS_KL::set_Gauss_Rules(int u_degree, int v_degree) {
    replace_IntRule(kNurbsKey, 0, new NumIntRule(0, {u_degree + 1}));
    replace_IntRule(kNurbsKey, 1, new NumIntRule(0, {v_degree + 1}));
}

void PropertyShell_NURBS_KL::get_updated_IntRule(std::vector<NumIntRule*>& rules, int u_degree, int v_degree) {
    if (int_type == "FULL") {
        const std::vector<NumIntRule*> kept = get_IntRules(kNurbsKey);
        const bool fits = kept.size() == 2 && kept[0]->NumPts == u_degree + 1 && kept[1]->NumPts == v_degree + 1;
        if (!fits) set_Gauss_Rules(u_degree, v_degree);
    }
    rules = get_IntRules(kNurbsKey);
}

double PropertyShell_NURBS_KL::get_Thickness() const {
    if (!thickness_given) {
        OLVEX_FAIL_LINES("Error in PropertyShell_NURBS_KL::get_thickness", "No thickness for this property defined!");
    }
    return thickness;
}
