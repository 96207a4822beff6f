/*
 * Turns the equation numbers that nodes' DOFs carry into a flat list of integers, compares two
 * such lists and moves vector entries accordingly. A caller takes one record under each numbering,
 * derives the index map from the pair and then applies it to each vector made under the first. The
 * records must come from the same nodes in the same order, because entries are matched purely by
 * position.
 */
#include "control/analysis/reduced_order_analysis/EquationNumbering.h"

#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"

#include <algorithm>

namespace equation_numbering {

std::vector<int> record(const std::vector<Node*>& nodes) {
    std::vector<int> numbers;
    std::vector<int> eqns;
    std::vector<double> weights;
    for (Node* node : nodes) {
        for (const auto& entry : node->get_Dofs()) {
            eqns.clear();
            weights.clear();
            entry.second->get_Eqn_Nr_And_Weight(eqns, weights);
            numbers.push_back(static_cast<int>(eqns.size()));
            numbers.insert(numbers.end(), eqns.begin(), eqns.end());
        }
    }
    return numbers;
}

bool map_Between(const std::vector<int>& from, const std::vector<int>& to, std::vector<int>& map) {
    map.clear();
    if (from.size() != to.size()) return false;
    const int n_from = from.empty() ? 0 : *std::max_element(from.begin(), from.end());
    const int n_to = to.empty() ? 0 : *std::max_element(to.begin(), to.end());
    if (n_from != n_to) return false;
    map.assign(static_cast<size_t>(n_from), -1);
    std::vector<bool> taken(static_cast<size_t>(n_to), false);
    size_t p = 0;
    while (p < from.size()) {
        // Each DOF: its list length, then its numbers (0 = not an unknown).
        const int length = from[p];
        // A length that disagrees would put the two records out of step, and one that runs past
        // the end would read outside them.
        if (to[p] != length || length < 0 || p + static_cast<size_t>(length) >= from.size()) return false;
        for (int k = 1; k <= length; ++k) {
            const int a = from[p + static_cast<size_t>(k)], b = to[p + static_cast<size_t>(k)];
            if ((a > 0) != (b > 0)) return false;
            if (a <= 0) continue;
            int& target = map[static_cast<size_t>(a - 1)];
            // With from = {1,2, 1,1, 1,0} and to = {1,1, 1,2, 1,0}, the first DOF sets map[1] = 0,
            // the second map[0] = 1, and the held third is skipped.
            if (target == b - 1) continue;  // an unknown shared by several DOFs
            // Keeps the map one to one: an index may neither get a second target nor share one, or
            // permuted would overwrite entries.
            if (target >= 0 || taken[static_cast<size_t>(b - 1)]) return false;
            target = b - 1;
            taken[static_cast<size_t>(b - 1)] = true;
        }
        p += static_cast<size_t>(length) + 1;
    }
    for (int target : map)
        if (target < 0) return false;
    return true;
}

GlobalVectorBasis* permuted(GlobalVectorBasis* x, const std::vector<int>& map) {
    GlobalVectorBasis* y = x->give_Copy(false);
    y->set_All_Values(0.0);
    // With map = {1, 0}, x = (5, 7) becomes y = (7, 5).
    for (size_t i = 0; i < map.size(); ++i) y->set_Value_At(map[i], x->get_Value_At(static_cast<int>(i)));
    return y;
}

}  // namespace equation_numbering
