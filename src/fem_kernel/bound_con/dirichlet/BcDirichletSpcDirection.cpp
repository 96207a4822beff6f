#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcDirection.h"

#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "math/MathTools.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "output/LogSinks.h"

#include <cmath>

namespace {

const double EPS = 2.220446049250313e-16;

double length(const BcDirichletSpcDirection::Vector3& v) { return std::sqrt(v(0) * v(0) + v(1) * v(1) + v(2) * v(2)); }

// Whether the list holds DISP_X, DISP_Y and DISP_Z, each once.
bool holds_Three_Displacements(const std::vector<int>& types) {
    if (types.size() != 3) return false;
    bool seen[3] = {false, false, false};
    for (int t : types) {
        if (t < DISP_X || t > DISP_Z || seen[t]) return false;
        seen[t] = true;
    }
    return true;
}

}  // namespace

BcDirichletSpcDirection::BcDirichletSpcDirection(Node* held_node, const std::vector<int>& types,
                                                 const std::vector<Vector3>& supports, bool ref_director,
                                                 bool act_director)
    : node(held_node),
      dof_types(types),
      support_directions(supports),
      reference_director(ref_director),
      current_director(act_director),
      free_count(0),
      support_count(0),
      numbered(false) {
    if (current_director)
        support_directions.assign(1, node->get_Director_Act_Geo());
    else if (reference_director)
        support_directions.assign(1, node->get_Director());

    support_count = static_cast<int>(support_directions.size());
    free_count = static_cast<int>(dof_types.size()) - support_count;
    if (free_count < 1)
        OLVEX_FAIL_LINES("Error in BcDirichletSpcDirection::BcDirichletSpcDirection:",
                         "BcDirichletSpcDirection::BcDirichletSpcDirection: nmb of free dofs < 1 not ", "valid! Exit!");
    eqn_nrs.assign(free_count, 0);
    if (free_count > 2)
        OLVEX_FAIL_LINES("Error in BcDirichletSpcDirection::BcDirichletSpcDirection:",
                         "BcDirichletSpcDirection::BcDirichletSpcDirection: nmb of free dofs > 2 not ", "valid! Exit!");
    // One support direction leaves two free ones and two leave one, which
    // only adds up with the three displacements held.
    if (!holds_Three_Displacements(dof_types)) {
        OLVEX_FAIL_LINES(
            "Error in BcDirichletSpcDirection::BcDirichletSpcDirection:",
            olvex_log::format("BcDirichletSpcDirection::BcDirichletSpcDirection: the DOF types of node %d must be",
                              node->get_ID()),
            "DISP_X, DISP_Y and DISP_Z, each once. Exit!");
    }
    for (int t = DISP_X; t <= DISP_Z; ++t) weights[t].assign(free_count, 0.0);
    free_directions.assign(free_count, Vector3(boost::numeric::ublas::zero_vector<double>(3)));
    compute_Free_Directions();
}

void BcDirichletSpcDirection::compute_Free_Directions() {
    for (Vector3& s : support_directions) {
        const double len = length(s);
        if (!(len > EPS)) {
            // A direction of length zero (also a director that could not be
            // formed) gives no free directions.
            OLVEX_FAIL_LINES("Error in BcDirichletSpcDirection::compute_Free_Directions:",
                             "BcDirichletSpcDirection::compute_Free_Directions: support direction of zero length",
                             olvex_log::format("at node %d! Exit!", node->get_ID()));
        }
        s /= len;
    }
    if (free_count == 1) {
        const Vector3 f = cross_product(support_directions[0], support_directions[1]);
        const double len = length(f);
        if (!(len > EPS))
            OLVEX_FAIL_LINES("Error in BcDirichletSpcDirection::compute_Free_Directions:",
                             "BcDirichletSpcDirection::compute_Free_Directions: provided support",
                             "directions are co-linear! Exit!");
        free_directions[0] = f / len;
    } else {
        const Vector3& s = support_directions[0];
        Vector3 axis = boost::numeric::ublas::zero_vector<double>(3);
        const double ax = std::fabs(s(0)), ay = std::fabs(s(1)), az = std::fabs(s(2));
        if (ay + EPS > ax && az + EPS > ax)
            axis(0) = 1.0;
        else if (ax + EPS > ay && az + EPS > ay)
            axis(1) = 1.0;
        else
            axis(2) = 1.0;
        const Vector3 f1 = cross_product(s, axis);
        free_directions[0] = f1 / length(f1);
        free_directions[1] = cross_product(s, free_directions[0]);
    }
    for (int t = DISP_X; t <= DISP_Z; ++t)
        for (int k = 0; k < free_count; ++k) weights[t][k] = free_directions[k](t);
}

void BcDirichletSpcDirection::refresh_Director() {
    if (current_director)
        support_directions[0] = node->get_Director_Act_Geo();
    else if (reference_director)
        support_directions[0] = node->get_Director();
    else
        return;
    compute_Free_Directions();
}

void BcDirichletSpcDirection::activate_For(const CompCase* load_case) {
    activate_On_Node(node, dof_types, nullptr, load_case);
}

void BcDirichletSpcDirection::deactivate_Yourself() { deactivate_On_Node(node, dof_types, nullptr); }

void BcDirichletSpcDirection::set_Equation_Nr(int& counter, Dof*) {
    if (numbered) return;
    for (int& e : eqn_nrs) e = ++counter;
    numbered = true;
}

void BcDirichletSpcDirection::reset_Equation_Nr(Dof*) {
    numbered = false;
    for (int& e : eqn_nrs) e = 0;
}

void BcDirichletSpcDirection::get_Eqn_Nr_And_Weight(Dof* dof, std::vector<int>& out_eqns,
                                                    std::vector<double>& out_weights) {
    refresh_Director();
    out_eqns = eqn_nrs;
    auto it = weights.find(dof->get_Type());
    if (it == weights.end())
        OLVEX_FAIL_LINES("Error in BcDirichletSpcDirection::get_Eqn_Nr_And_Weight:",
                         "BcDirichletSpcDirection::get_Eqn_Nr_And_Weight: Requested dof not valid!");
    out_weights = it->second;
}

void BcDirichletSpcDirection::store_Result_For_DOF(GlobalVectorBasis& vec, int key) {
    if (!numbered) return;  // no unknowns in any vector yet
    for (int t = DISP_X; t <= DISP_Z; ++t) {
        double u = 0.0;
        for (int k = 0; k < free_count; ++k) u += weights[t][k] * vec.get_Value_At(eqn_nrs[k] - 1);
        results[t][key] = u;
    }
}

double BcDirichletSpcDirection::extract_Result_For_DOF(Dof* dof, GlobalVectorBasis& vec, int) {
    auto it = weights.find(dof->get_Type());
    if (!numbered || it == weights.end()) return 0.0;
    double u = 0.0;
    for (int k = 0; k < free_count; ++k) u += vec.get_Value_At(eqn_nrs[k] - 1) * it->second[k];
    return u;
}

BcDirichletBasis* BcDirichletSpcDirection::give_Copy(const std::vector<Node*>&) {
    OLVEX_FAIL_LINES("Error in BcDirichletSpcDirection:", "Function give_Copy not implemented so far! Exit!");
}

bool BcDirichletSpcDirection::get_Result_For_Dof(Dof* dof, int key, double& out) {
    out = 0.0;
    bool held = false;
    for (int t : dof_types) held = held || t == dof->get_Type();
    if (!held) return false;
    auto by_type = results.find(dof->get_Type());
    if (by_type == results.end()) return false;
    auto by_key = by_type->second.find(key);
    if (by_key == by_type->second.end()) return false;
    out = by_key->second;
    return true;
}

void BcDirichletSpcDirection::assemble_DOF_Results_2_GlobalVector(GlobalVectorBasis& vec, int key) {
    if (!numbered) return;
    for (int k = 0; k < free_count; ++k) {
        double q = 0.0;
        for (int t = DISP_X; t <= DISP_Z; ++t) {
            auto by_type = results.find(t);
            if (by_type == results.end()) continue;
            auto by_key = by_type->second.find(key);
            if (by_key != by_type->second.end()) q += weights[t][k] * by_key->second;
        }
        vec.set_Value_At(eqn_nrs[k] - 1, q);
    }
}

void BcDirichletSpcDirection::write_Restart_Data() {
    OLVEX_FAIL_LINES("Error in BcDirichletSpcDirection::write_Restart_Data:",
                     "BcDirichletSpcDirection::write_Restart_Data:", "Restart function is not implemented so far!",
                     "Exit!");
}

void BcDirichletSpcDirection::dump_Restart_Data(RestartFile&) {
    OLVEX_FAIL_LINES("Error in BcDirichletSpcDirection::dump_Restart_Data:",
                     "BcDirichletSpcDirection::dump_Restart_Data:", "Restart function is not implemented so far!",
                     "Exit!");
}

std::string BcDirichletSpcDirection::unknown_Words(std::size_t k) const {
    if (k >= free_directions.size()) return "";
    const Vector3& t = free_directions[k];
    // + 0.0: a component -0 reads as 0.
    std::string text = olvex_log::format("free direction (%g, %g, %g) of SPC-DIRECTION", t(0) + 0.0, t(1) + 0.0,
                                         t(2) + 0.0);
    if (get_Block_ID() != 0) text += " BC-DIRICHLET " + std::to_string(get_Block_ID());
    return text;
}

std::string BcDirichletSpcDirection::replaced_Words(std::size_t k) const {
    if (k >= free_directions.size()) return "";
    const Vector3& t = free_directions[k];
    for (int type : get_Dof_Types()) {
        if (type < DISP_X || type > DISP_Z || t(static_cast<std::size_t>(type)) == 0.0) continue;
        const Dof* dof = get_Node()->find_Dof(type);
        const BcDirichletBasis* other = dof ? dof->get_BCDirichlet() : nullptr;
        if (!other || other == this) continue;
        const char* keyword = BcDirichletBasis::restart_Keyword(other->get_Type());
        return olvex_log::format("%s%s replaced node %d, %s of that direction condition: the free direction "
                                 "moves the node only through the DOFs the condition still holds.",
                                 keyword ? (std::string(keyword) + " ").c_str() : "", other->origin().c_str(),
                                 get_Node()->get_ID(), Dof::type_Name(type));
    }
    return std::string();
}
