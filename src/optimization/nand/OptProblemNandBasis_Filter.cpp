// The sensitivity filter of the gradient algorithms: each design variable's
// gradient entry becomes a kernel-weighted mean of the entries of the design
// variables around it, found through the element topology ("topological")
// or by distance over all variables ("global").

#include "optimization/nand/OptProblemNandBasis.h"

#include "Timing.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/linking_and_filter_function/LinkAndFiltFuncBasis.h"
#include "optimization/response_function/OptRespFuncBasis.h"
#include "output/LogSinks.h"
#include "output/OutputBasis.h"

#include <boost/numeric/ublas/vector_expression.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace Opt {

namespace {

double distance_Between(const Vector3& a, const Vector3& b) {
    const double dx = a(0) - b(0);
    const double dy = a(1) - b(1);
    const double dz = a(2) - b(2);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The design variables of a block-only filter must come from an input block:
// the three fixed lines of the refusal (both searches), with no heading above.
const olvex_log::Lines kBlockOptionFailure = {"OptProblemNandBasis::detect_DesVars_In_Radius_top",
                                              "Filtering option 'CONCIDER_BLOCK_INTERACTION = 0'",
                                              "is not available for this kind of design variable."};

// Start value for the smallest distance to a boundary marker. With no entry in space_bounds it is
// the distance handed to get_Boundary_Weighting_Value, so it has to exceed every real distance in
// the model.
constexpr double kNoBoundary = 4503599627370496.0;  // 2^52

}  // namespace

// Runs the filter functions one after the other on the same vectors, so function k + 1 smooths
// what function k left behind and their order matters. Afterwards the weighted objective gradients
// are added onto search_direction, which is not cleared here: whatever it holds on entry stays
// part of the sum. constraint_gradients must be in the order of active_constraints, because both
// are read with the same index.
void OptProblemNandBasis::filter_Gradients() {
    rInfo("OptProblemNandBasis: Sensitivity Filter started using %s filtering concept", filtering_concept.c_str());
    const double start = get_clock_seconds();
    const int K = static_cast<int>(filter_functions.size());
    for (int k = 0; k < K; ++k) {
        rInfo("OptProblemNandBasis: Filtering for filter function %d of %d.", k + 1, K);
        filter_Gradient_Vecs(objective_gradients, constraint_gradients, k);
    }
    for (size_t i = 0; i < objectives.size(); ++i) {
        print_Gradient_Vec(9, objective_gradients[i], outputs, "Opt Step",
                           "Smooth Gradient Objective " + id_Text(objectives[i]->get_ID()));
        // Objectives are combined by weight before the sum is normalized. With weights 2 and 0.5
        // and filtered entries 3 and 4, the entry of search_direction grows by 6 + 2 = 8. Each
        // objective gradient needs at least as many entries as search_direction.
        const double weight = objectives[i]->get_Weight();
        for (size_t n = 0; n < search_direction.size(); ++n) search_direction[n] += weight * objective_gradients[i][n];
    }
    normalize_Gradient(search_direction);
    for (size_t j = 0; j < active_constraints.size(); ++j) {
        const double scale = normalize_Gradient(constraint_gradients[j]);
        // The stored divisor is multiplied, not replaced, because the gradient was already
        // normalized before filtering. An earlier divisor of 4 and one of 0.5 here give 2, and the
        // normalized entry times 2 has the original scale again.
        if (j < constraint_gradient_scales.size()) constraint_gradient_scales[j] *= scale;
        print_Gradient_Vec(9, constraint_gradients[j], outputs, "Opt Step",
                           "Smooth Gradient Constraint " + id_Text(active_constraints[j]->get_ID()));
    }
    rInfo("OptProblemNandBasis: Sensitivity Filter finished in %lf seconds!", get_elapsed_seconds(start));
}

// Works in two phases: the unfiltered entries of all responses are first stored in the design
// variables, then each entry is rebuilt from those stored values. This is why the vectors can be
// overwritten in place without a filtered entry feeding into the next one. A missing filter
// function leaves the gradients as they are.
void OptProblemNandBasis::filter_Gradient_Vecs(std::vector<std::vector<double>>& objective_grads,
                                               std::vector<std::vector<double>>& constraint_grads, int k) {
    if (k < 0 || k >= static_cast<int>(filter_functions.size()) || !filter_functions[k]) return;
    if (objective_grads.empty() && constraint_grads.empty())
        OLVEX_FAIL_LINES("Error in OptProblemNandBasis::filter_Gradient_Vecs:",
                         "OptProblemNandBasis::filter_Gradient_Vecs: no gradients provided!", "Exit!");
    // The table has to be current before the loop below, since both neighbour searches and
    // comp_Filter_Radius take their positions from it. Entry n belongs to design_variables[n].
    copy_Des_Var_Positions(design_variables, positions);
    // Objectives come first, then constraints, and the place in this list is the response index
    // under which a variable stores and returns its value. With two objectives and one constraint,
    // the constraint has index 2. The pointers stay valid because neither outer vector is resized
    // here.
    std::vector<std::vector<double>*> gradients;
    for (std::vector<double>& g : objective_grads) gradients.push_back(&g);
    for (std::vector<double>& g : constraint_grads) gradients.push_back(&g);
    for (size_t r = 0; r < gradients.size(); ++r) {
        // The push must come before the fill: from here on the variables hold the only copy of the
        // unfiltered values that this pass reads.
        push_Gradients2DesVar(*gradients[r], static_cast<int>(r));
        std::fill(gradients[r]->begin(), gradients[r]->end(), 0.0);
    }
    std::vector<OptDesVarBasis*> neighbours;
    std::vector<double> distances;
    Vector direction;
    for (size_t n = 0; n < design_variables.size(); ++n) {
        OptDesVarBasis* v = design_variables[n];
        const Vector3& position = positions[n];
        // The search depends on the variable and not on the response, so it is done once here and
        // its result serves all gradients in the inner loop. The two lists are parallel:
        // distances[j] belongs to neighbours[j].
        detect_DesVars_In_Radius(design_variables, position, neighbours, distances, k, v->get_Input_Tag(), v);
        const double kernel_radius = comp_Filter_Radius(position, neighbours);
        const bool direction_valid = v->get_Direction(direction);
        for (size_t r = 0; r < gradients.size(); ++r)
            filter_Gradients_Of_Des_Vars_Approx(static_cast<int>(n), kernel_radius, position, direction_valid,
                                                direction, neighbours, distances, k, static_cast<int>(r),
                                                *gradients[r]);
    }
}

void OptProblemNandBasis::detect_DesVars_In_Radius(const std::vector<OptDesVarBasis*>& variables,
                                                   const Vector3& position, std::vector<OptDesVarBasis*>& neighbours,
                                                   std::vector<double>& distances, int k, int input_tag,
                                                   OptDesVarBasis* variable) {
    // The concept is compared as plain text, so any other spelling ends in the failure below. Both
    // searches clear the lists first and accept a variable only when its distance is strictly
    // below the radius.
    if (filtering_concept == "topological") {
        detect_DesVars_In_Radius_top(variables, position, neighbours, distances, k, input_tag, variable);
    } else if (filtering_concept == "global") {
        detect_DesVars_In_Radius_glob(variables, position, neighbours, distances, k, input_tag, variable);
    } else {
        OLVEX_FAIL_LINES("Error in OptProblemNandBasis::detect_DesVars_In_Radius:",
                         "OptProblemNandBasis::detect_DesVars_In_Radius:", "Invalid algorithm selected.");
    }
}

// The position of a variable: from the table of this pass when the variable
// belongs to the problem, else its own.
static Vector3 position_Of(OptDesVarBasis* variable, const std::vector<OptDesVarBasis*>& variables,
                           const std::vector<Vector3>& table) {
    // The stored index is trusted only if the list holds this very variable at that place. An
    // index that is negative, too large or belongs to another list falls through to the variable's
    // own position.
    const int index = variable->get_Problem_Index();
    if (index >= 0 && static_cast<size_t>(index) < variables.size() && variables[index] == variable &&
        static_cast<size_t>(index) < table.size())
        return table[index];
    return to_Vector3(variable->get_Position());
}

// Walks outward ring by ring from the variable's direct neighbours, collecting those closer than
// R, until a ring contributes nothing. The cost therefore follows the size of the neighbourhood
// and not the number of design variables. The variable itself is not inserted explicitly; it
// enters the result only when a neighbour list leads back to it.
void OptProblemNandBasis::detect_DesVars_In_Radius_top(const std::vector<OptDesVarBasis*>& variables,
                                                       const Vector3& position,
                                                       std::vector<OptDesVarBasis*>& neighbours,
                                                       std::vector<double>& distances, int k, int input_tag,
                                                       OptDesVarBasis* variable) {
    neighbours.clear();
    distances.clear();
    if (k < 0 || k >= static_cast<int>(filter_functions.size()) || !filter_functions[k] || !variable) return;
    LinkAndFiltFuncBasis* function = filter_functions[k];
    const double R = function->get_Radius();
    const bool block_only = !function->get_Block_Interaction();
    if (block_only && input_tag == -1) OLVEX_FAIL_LINES(kBlockOptionFailure);

    // Found variables leave the frontier; the walk stays within the rings
    // around the variable.
    std::vector<OptDesVarBasis*> frontier = variable->get_Neighbours();
    // Holds the same variables as neighbours, but ordered by address for the binary search below.
    // neighbours itself cannot be sorted, as distances runs parallel to it.
    std::vector<OptDesVarBasis*> found_set;
    std::vector<OptDesVarBasis*> next;
    while (!frontier.empty()) {
        bool any = false;
        for (OptDesVarBasis* candidate : frontier) {
            const double d = distance_Between(position_Of(candidate, variables, positions), position);
            if (d < R) {
                neighbours.push_back(candidate);
                distances.push_back(d);
                found_set.push_back(candidate);
                any = true;
            }
        }
        // A ring without a hit ends the walk. With R = 1 and a ring at distances 1.2 and 1.5,
        // nothing beyond that ring is looked at, even if a variable further along the topology
        // lies closer.
        if (!any) break;
        // The binary search that removes found variables requires this order, so the sort must be
        // repeated after every ring that added entries.
        std::sort(found_set.begin(), found_set.end());
        next.clear();
        // The next ring grows from all members of the frontier, including those outside the
        // radius, so the walk can pass a single distant variable as long as another member of the
        // ring was a hit.
        for (OptDesVarBasis* member : frontier)
            for (OptDesVarBasis* candidate : member->get_Neighbours()) {
                if (block_only) {
                    if (candidate->get_Input_Tag() == -1) OLVEX_FAIL_LINES(kBlockOptionFailure);
                    if (candidate->get_Input_Tag() != input_tag) continue;
                }
                next.push_back(candidate);
            }
        // Sorting by running number brings repeated entries together for std::unique, which
        // compares pointers; this needs distinct running numbers. It also fixes the order in which
        // later rings are summed, independent of memory addresses.
        std::sort(next.begin(), next.end(), [](OptDesVarBasis* a, OptDesVarBasis* b) {
            return a->get_Running_Number() < b->get_Running_Number();
        });
        next.erase(std::unique(next.begin(), next.end()), next.end());
        // Without this step the walk would turn back into rings already collected and count their
        // variables twice. Candidates that were too far away may return; they fail the distance
        // test again. Each round that goes on has added at least one new variable, so the loop
        // ends.
        next.erase(std::remove_if(next.begin(), next.end(),
                                  [&](OptDesVarBasis* c) {
                                      return std::binary_search(found_set.begin(), found_set.end(), c);
                                  }),
                   next.end());
        frontier.swap(next);
    }
}

// Finds neighbours by distance alone, scanning the variable list by index. Iteration 1 scans the
// whole list and stores the lowest and highest index found as the variable's search window; later
// iterations scan only that window, widened on both sides.
void OptProblemNandBasis::detect_DesVars_In_Radius_glob(const std::vector<OptDesVarBasis*>& variables,
                                                        const Vector3& position,
                                                        std::vector<OptDesVarBasis*>& neighbours,
                                                        std::vector<double>& distances, int k, int input_tag,
                                                        OptDesVarBasis* variable) {
    neighbours.clear();
    distances.clear();
    if (k < 0 || k >= static_cast<int>(filter_functions.size()) || !filter_functions[k]) return;
    LinkAndFiltFuncBasis* function = filter_functions[k];
    const double R = function->get_Radius();
    const bool block_only = !function->get_Block_Interaction();
    if (block_only && input_tag == -1) OLVEX_FAIL_LINES(kBlockOptionFailure);
    const int N = static_cast<int>(variables.size());
    // Starts as an inverted window, so the first hit sets both ends through min and max.
    int lo = N;
    int hi = 0;
    int first = 0;
    int last = N - 1;
    if (act_iter != 1 && variable) {
        lo = variable->get_Search_Window_Low();
        hi = variable->get_Search_Window_High();
        // The window is widened by a quarter of its width on each side, rounded up, and cut to the
        // list. A window from 40 to 50 gives q = ceil(2.5) = 3 and a scan from 37 to 53.
        const int q = static_cast<int>(std::ceil((hi - lo) / 4.0));
        first = std::max(lo - q, 0);
        last = std::min(hi + q, N - 1);
        // Catches a window that was stored while still inverted, that is, without any hit. For N =
        // 8 it is (8, 0), so q = -2, first = 10 and last = -2: the lists stay empty and the stored
        // window is unchanged.
        if (first > last) return;
    }
    for (int i = first; i <= last; ++i) {
        OptDesVarBasis* candidate = variables[i];
        if (block_only) {
            if (candidate->get_Input_Tag() == -1) OLVEX_FAIL_LINES(kBlockOptionFailure);
            if (candidate->get_Input_Tag() != input_tag) continue;
        }
        // The table is read by list index, so variables must be in the order from which the table
        // was filled. Entries past its end use the candidate's own position.
        const Vector3 p = static_cast<size_t>(i) < positions.size() ? positions[i] : to_Vector3(candidate->get_Position());
        const double d = distance_Between(p, position);
        if (d < R) {
            neighbours.push_back(candidate);
            distances.push_back(d);
            lo = std::min(lo, i);
            hi = std::max(hi, i);
        }
    }
    // In later iterations lo and hi started from the stored window, so a stored window can grow
    // here but never shrink.
    if (variable) variable->set_Search_Window(lo, hi);
}

// Returns the distance to the nearest neighbour flagged by get_Boundvar, or -1 when none is
// flagged. The negative start value doubles as the mark for "none yet", which is safe to test
// because distances are never negative. The result is passed to get_Linking_Value together with
// each neighbour's distance.
double OptProblemNandBasis::comp_Filter_Radius(const Vector3& position,
                                               const std::vector<OptDesVarBasis*>& neighbours) {
    double smallest = -1.0;
    for (OptDesVarBasis* neighbour : neighbours) {
        if (!neighbour->get_Boundvar()) continue;
        const double d = distance_Between(position_Of(neighbour, design_variables, positions), position);
        if (smallest < 0.0 || d < smallest) smallest = d;
    }
    return smallest;
}

void OptProblemNandBasis::copy_Des_Var_Positions(const std::vector<OptDesVarBasis*>& variables,
                                                 std::vector<Vector3>& table) {
    table.resize(variables.size());
    for (size_t i = 0; i < variables.size(); ++i) table[i] = to_Vector3(variables[i]->get_Position());
}

// Sets one entry to b * sum(a * g * w) / sum(w), with kernel value w, unfiltered entry g,
// direction factor a and boundary factor b. The factor a is left out of the divisor, so neighbours
// pointing elsewhere lower the result. For w = 1 and 0.5, g = 2 and 4, a = 1 and 0.5 and b = 1 the
// entry is (2 + 1) / 1.5 = 2; without direction weighting it would be 2.67.
void OptProblemNandBasis::filter_Gradients_Of_Des_Vars_Approx(int index, double kernel_radius,
                                                              const Vector3& position, bool direction_valid,
                                                              const Vector& direction,
                                                              const std::vector<OptDesVarBasis*>& neighbours,
                                                              const std::vector<double>& distances, int k,
                                                              int response_index, std::vector<double>& gradient) {
    LinkAndFiltFuncBasis* function =
        (k >= 0 && k < static_cast<int>(filter_functions.size())) ? filter_functions[k] : nullptr;
    if (!function) {
        rError("OptProblemNandBasis::filter_Gradients_Of_Des_Vars_Approx: ");
        rError("Invalid pointer to filter function.");
        return;
    }
    // A variable without a valid direction is filtered without direction weighting. Once the
    // variable has one, every neighbour must have one too, otherwise the run fails below.
    const bool weighting = function->get_Direction_Weighting() && direction_valid;
    double sum = 0.0;
    double weights = 0.0;
    Vector other;
    for (size_t j = 0; j < neighbours.size(); ++j) {
        const double w = function->get_Linking_Value(distances[j], kernel_radius);
        // Read from the neighbour and not from gradient, whose entries are already zeroed or
        // filtered at this point.
        const double g = neighbours[j]->get_Gradient_Values()[response_index];
        double a = 1.0;
        if (weighting) {
            if (!neighbours[j]->get_Direction(other))
                OLVEX_FAIL_LINES("Error in OptProblemNandBasis::filter_Gradients_Of_Des_Vars_Approx:",
                                 "OptProblemNandBasis::filter_Gradients_Of_Des_Vars_Approx",
                                 "Try to filter directed with undirected design variable.");
            a = 0.0;
            for (size_t c = 0; c < std::min(other.size(), direction.size()); ++c) a += other(c) * direction(c);
            // Neighbours facing away contribute nothing instead of reversing the sign. For unit
            // directions 60 degrees apart a is 0.5; at 120 degrees the product -0.5 becomes 0,
            // while w still counts in the divisor.
            if (a < 0.0) a = 0.0;
        }
        sum += a * g * w;
        weights += w;
    }
    double D = kNoBoundary;
    for (OptDesVarBasis* marker : space_bounds)
        D = std::min(D, distance_Between(to_Vector3(marker->get_Position()), position));
    const double b = function->get_Boundary_Weighting_Value(D);
    // An empty neighbourhood gives 0. The threshold, the machine epsilon of double, keeps the mean
    // from being divided by a vanishing sum of kernel values; below it the plain sum is stored.
    if (neighbours.empty())
        gradient[index] = 0.0;
    else if (weights > 2.220446049250313e-16)
        gradient[index] = b * sum / weights;
    else
        gradient[index] = sum;
}

void OptProblemNandBasis::print_Filter_Functions(const std::vector<std::vector<OptDesVarBasis*>>& neighbour_lists,
                                                 const std::vector<std::vector<double>>& distance_lists, int k) {
    if (k < 0 || k >= static_cast<int>(filter_functions.size()) || !filter_functions[k]) return;
    LinkAndFiltFuncBasis* function = filter_functions[k];
    Vector direction;
    for (OptDesVarBasis* printed : desvars_to_print) {
        for (size_t n = 0; n < design_variables.size() && n < neighbour_lists.size(); ++n) {
            // Variables are matched by node number, so every design variable on the printed node
            // gets its neighbours written.
            if (design_variables[n]->get_Node_ID() != printed->get_Node_ID()) continue;
            for (size_t j = 0; j < neighbour_lists[n].size() && j < distance_lists[n].size(); ++j) {
                OptDesVarBasis* neighbour = neighbour_lists[n][j];
                bool valid = false;
                neighbour->get_Current_Direction(direction, valid);
                if (!valid)
                    OLVEX_FAIL_LINES("Error in OptProblemNandBasis::print_Filter_Functions:",
                                     "OptProblemNandBasis::filter_Gradients, direct. of desvar not valid!", "Exit!");
                // Uses -1, the value comp_Filter_Radius returns when no neighbour is flagged, so
                // the printed kernel takes no account of flagged neighbours.
                const double w = function->get_Linking_Value(distance_lists[n][j], -1.0);
                // Writers receive three components in any case; a direction with two leaves the
                // third at 0.
                std::vector<double> values(3, 0.0);
                for (size_t c = 0; c < 3 && c < direction.size(); ++c) values[c] = w * direction(c);
                for (OutputBasis* writer : outputs)
                    if (writer->output_Necessary(11))
                        writer->write_Node_Output(act_iter, neighbour->get_Node_ID(), values, 11, "Opt Step",
                                                  "Filter_Function");
            }
        }
    }
    for (OutputBasis* writer : outputs) writer->write_Output_Files();
}

// Tests every pair of neighbours and keeps those adjacent in angle around the centre. Neighbours
// at (1,0), (0,1), (-1,0) and (0,-1) give four triangles: opposite pairs are collinear and
// dropped, and no arm lies inside a quarter. Pairs are appended to the list, and one already
// present in either order is not added again.
void OptProblemNandBasis::find_Neighbour_Triangles(const std::vector<OptDesVarBasis*>& neighbours,
                                                   OptDesVarBasis* centre,
                                                   std::vector<std::pair<int, int>>& triangles) {
    const Vector3 c = to_Vector3(centre->get_Position());
    std::vector<Vector3> arms;
    // The centre gets an arm as well if it is in the list, so that arms[i] and neighbours[i] stay
    // in step.
    for (OptDesVarBasis* v : neighbours) arms.push_back(to_Vector3(v->get_Position()) - c);
    auto known = [&](int a, int b) {
        for (const auto& t : triangles)
            if ((t.first == a && t.second == b) || (t.first == b && t.second == a)) return true;
        return false;
    };
    for (size_t i = 0; i < neighbours.size(); ++i) {
        if (neighbours[i] == centre) continue;
        for (size_t j = i + 1; j < neighbours.size(); ++j) {
            if (neighbours[j] == centre) continue;
            const int a = neighbours[i]->get_Running_Number();
            const int b = neighbours[j]->get_Running_Number();
            if (known(a, b)) continue;
            const Vector3& u = arms[i];
            const Vector3& v = arms[j];
            const double lengths = norm_2(u) * norm_2(v);
            // Rejects coinciding points and arms that are parallel or opposite, which span no
            // area. It also protects the divisions below, because det would be zero for them.
            if (lengths <= 0.0 || std::fabs(inner_prod(u, v) / lengths) > 0.999999999) continue;
            // Decompose every third arm in (u, v, u x v): it lies inside the
            // angle when both coefficients of u and v are positive.
            Vector3 w;
            w(0) = u(1) * v(2) - u(2) * v(1);
            w(1) = u(2) * v(0) - u(0) * v(2);
            w(2) = u(0) * v(1) - u(1) * v(0);
            // As w is u x v, the determinant equals the squared length of w and is positive here.
            // For u = (2,0,0) and v = (0,3,0), w is (0,0,6) and det is 36.
            const double det = u(0) * (v(1) * w(2) - v(2) * w(1)) - v(0) * (u(1) * w(2) - u(2) * w(1)) +
                               w(0) * (u(1) * v(2) - u(2) * v(1));
            bool enclosed = false;
            for (size_t m = 0; m < neighbours.size() && !enclosed; ++m) {
                if (m == i || m == j || neighbours[m] == centre) continue;
                const Vector3& p = arms[m];
                // Cramer's rule for p = alpha u + beta v + gamma w.
                const double alpha = (p(0) * (v(1) * w(2) - v(2) * w(1)) - v(0) * (p(1) * w(2) - p(2) * w(1)) +
                                      w(0) * (p(1) * v(2) - p(2) * v(1))) /
                                     det;
                const double beta = (u(0) * (p(1) * w(2) - p(2) * w(1)) - p(0) * (u(1) * w(2) - u(2) * w(1)) +
                                     w(0) * (u(1) * p(2) - u(2) * p(1))) /
                                    det;
                // Only the angle counts, not the length of the arm or its part along w. With the u
                // and v above, p = (1,1,0) gives alpha 18/36 = 0.5 and beta 12/36 = 0.33 and
                // rejects the pair; p = (-1,1,0) gives alpha -0.5 and does not. An arm exactly
                // along u or v has one coefficient 0 and does not count as enclosed.
                enclosed = alpha > 0.0 && beta > 0.0;
            }
            if (!enclosed) triangles.emplace_back(a, b);
        }
    }
}

// Approximates an area integral of kernel times gradient over the surrounding triangles and
// divides it by the same integral of the kernel alone. A triangle reached from several of its
// corners is added several times, but to numerator and denominator alike.
void OptProblemNandBasis::filter_Gradient_Integrated(const std::vector<OptDesVarBasis*>& variables,
                                                     const std::vector<std::vector<OptDesVarBasis*>>& neighbour_lists,
                                                     int k, std::vector<double>& gradient) {
    if (k < 0 || k >= static_cast<int>(filter_functions.size()) || !filter_functions[k]) return;
    LinkAndFiltFuncBasis* function = filter_functions[k];
    if (gradient.size() != variables.size() || neighbour_lists.size() != variables.size())
        OLVEX_FAIL_LINES("Error in OptProblemNandBasis::filter_Gradient_Integrated:",
                         "OptProblemNandBasis::filter_Gradient_Integrated, sizes do not match! Exit!");
    // Triangles name their corners by running number.
    std::unordered_map<int, size_t> index_of;
    for (size_t i = 0; i < variables.size(); ++i) index_of[variables[i]->get_Running_Number()] = i;
    auto index_Of = [&](int running_number) {
        const auto it = index_of.find(running_number);
        if (it == index_of.end())
            OLVEX_FAIL_LINES(
                "Error in OptProblemNandBasis::filter_Gradient_Integrated:",
                "OptProblemNandBasis::filter_Gradient_Integrated: neighbour is not one of the design variables! "
                "Exit!");
        return it->second;
    };
    std::vector<Vector3> table;
    // A local table, because variables is an argument and the member table may belong to another
    // list.
    copy_Des_Var_Positions(variables, table);
    // The triangles around each variable depend only on the variable: found once.
    std::vector<std::vector<std::pair<int, int>>> fans(variables.size());
    std::vector<bool> fan_known(variables.size(), false);
    // Entries are overwritten while later ones still need their neighbours' old values, so all
    // reads go to this copy.
    const std::vector<double> unfiltered = gradient;
    for (size_t n = 0; n < variables.size(); ++n) {
        const Vector3& p = table[n];
        double numerator = 0.0;
        double denominator = 0.0;
        for (OptDesVarBasis* neighbour : neighbour_lists[n]) {
            const size_t j = index_Of(neighbour->get_Running_Number());
            if (!fan_known[j]) {
                find_Neighbour_Triangles(neighbour_lists[j], variables[j], fans[j]);
                fan_known[j] = true;
            }
            for (const auto& t : fans[j]) {
                const size_t corners[3] = {j, index_Of(t.first), index_Of(t.second)};
                const Vector3 u = table[corners[1]] - table[j];
                const Vector3 v = table[corners[2]] - table[j];
                const double cx = u(1) * v(2) - u(2) * v(1);
                const double cy = u(2) * v(0) - u(0) * v(2);
                const double cz = u(0) * v(1) - u(1) * v(0);
                const double area = 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
                double weighted = 0.0;
                double weights = 0.0;
                for (size_t c : corners) {
                    // The kernel is centred on variable n, not on the triangle's own centre j, so
                    // the distance is measured from p for all three corners.
                    const double w = function->get_Linking_Value(distance_Between(p, table[c]), -1.0);
                    weighted += w * unfiltered[c];
                    weights += w;
                }
                // The corner mean stands for the integrand over the triangle. With area 2, kernel
                // values 1, 0.5 and 0 and entries 3, 4 and 9, this adds 2 * 5 / 3 = 3.33 here and
                // 2 * 1.5 / 3 = 1 to the denominator; this triangle alone would give 3.33.
                numerator += area * weighted / 3.0;
                denominator += area * weights / 3.0;
            }
        }
        // Without a triangle of positive kernel weight the ratio is undefined:
        // the entry keeps its unfiltered value.
        gradient[n] = denominator > 2.220446049250313e-16 ? numerator / denominator : unfiltered[n];
    }
}

}  // namespace Opt
