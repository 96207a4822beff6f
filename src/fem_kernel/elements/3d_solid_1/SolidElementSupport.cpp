#include "fem_kernel/elements/3d_solid_1/SolidElementSupport.h"

#include "fem_kernel/bound_con/ElementLoadGeneralBasis.h"
#include "fem_kernel/material/MaterialBasis.h"
#include "fem_kernel/node/Node.h"
#include "math/integration/NumIntRule.h"
#include "output/LogSinks.h"

SolidRule::SolidRule(NumIntRule* rule) { rule->get_Points_And_Weights(points, weights, n); }

ElementBasis::Vector solid_Displacements(ElementBasis& element, int nd, const std::string& where) {
    ElementBasis::Vector u = element.get_Own_Dof_Results(1);
    const int count = static_cast<int>(u.size());
    if (count < nd) OLVEX_FAIL_LINES(displacement_Shortage(where, element.get_ID(), count));
    return u;
}

olvex_log::Lines displacement_Shortage(const std::string& where, int id, int count) {
    return {olvex_log::heading(where.c_str()),
            olvex_log::format("Element %d has only %d displacement values. Exit!", id, count)};
}

void collect_Solid_Eval_Pts(MaterialBasis* material, int n, const char* element_class,
                            std::vector<EvalPtBasis*>& points, bool& flag) {
    for (int i = 0; i < n; ++i) {
        EvalPtBasis* point = material->initialize_Eval_Pt(0, 3, i);
        if (point) {
            points.push_back(point);
            flag = true;
        } else if (i == 0) {
            points.push_back(nullptr);
            flag = false;
            break;
        } else {
            OLVEX_FAIL_LINES(olvex_log::heading(element_class),
                             olvex_log::format("%s: #EvalPt does not match with #GaussPt", element_class), " ");
        }
    }
}

EvalPtBasis* solid_Eval_Pt(const std::vector<EvalPtBasis*>& points, bool flag, int p) {
    if (flag && p >= 0 && static_cast<size_t>(p) < points.size()) return points[static_cast<size_t>(p)];
    return points.empty() ? nullptr : points[0];
}

void updated_Position(const Node* node, double (&X)[3]) {
    X[0] = node->get_X();
    X[1] = node->get_Y();
    X[2] = node->get_Z();
    ElementBasis::Vector update;
    if (node->get_Node_Vector(0, update) && update.size() >= 3)
        for (int k = 0; k < 3; ++k) X[k] += update(k);
}

void solid_Dead_Load(ElementLoadBasis* load, int id, const char* where, ElementBasis::Vector3& direction,
                     double& value) {
    auto* dead = dynamic_cast<ElementLoadGeneralDirected*>(load);
    if (!dead)
        OLVEX_FAIL_LINES(olvex_log::heading(where),
                         olvex_log::format("Element %d: the load is no dead load. Exit!", id));
    dead->get_Load_Values(direction, value);
}
