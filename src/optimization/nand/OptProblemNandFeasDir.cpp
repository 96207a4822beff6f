/*
 * Runs one step at a time of a gradient-based design optimisation that moves along a direction
 * lowering the objective without raising the active constraints. A step gathers gradients, turns
 * them into a direction, stops if that direction vanishes, and otherwise hands it to a line
 * search. The vector search_direction is shared by these stages: it holds the objective's gradient
 * until the direction finder overwrites it in place, so their order matters. The step gets its
 * direction from a small linear system solved by pivoting; a second formulation poses a bounded
 * linear program and solves it with a tableau simplex method.
 */
#include "optimization/nand/OptProblemNandFeasDir.h"

#include "optimization/response_function/OptRespFuncBasis.h"
#include "output/InputNames.h"
#include "output/LogSinks.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <utility>

namespace Opt {

namespace {

// Serves as the zero threshold of the tableau simplex: smaller pivot-column entries yield no
// ratio, and objective-row entries this slightly negative still count as optimal.
const double kEps = 2.220446049250313e-16;
// Below this largest entry the feasible direction counts as zero.
const double kStationaryDirection = 1e-10;

void print_Markers(const std::vector<int>& basis) {
    for (int b : basis) std::cout << "  " << b;
    std::cout << "\n";
}

void print_Values(const std::vector<double>& values) {
    for (double v : values) std::cout << "  " << v;
    std::cout << "\n";
}

// Pivots T on (row, column) over its full width.
void pivot(OptProblemNandFeasDir::Matrix& T, size_t row, size_t column) {
    // Copied before the division, because the loop turns T(row, column) itself into 1 and would
    // divide the later entries by the wrong number. The caller has to choose a nonzero pivot;
    // there is no test here.
    const double p = T(row, column);
    for (size_t j = 0; j < T.size2(); ++j) T(row, j) /= p;
    for (size_t i = 0; i < T.size1(); ++i) {
        if (i == row) continue;
        // Also a copy: the inner loop clears T(i, column), and reading the factor from the tableau
        // would make the later columns subtract nothing.
        const double f = T(i, column);
        if (f == 0.0) continue;
        for (size_t j = 0; j < T.size2(); ++j) T(i, j) -= f * T(row, j);
    }
}

// The variables of a tableau: a basic column takes the right-hand side of
// the row in which its entry exceeds 0.99.
OptProblemNandFeasDir::DVector solution_Of(const OptProblemNandFeasDir::Matrix& T, const std::vector<int>& basis,
                                           size_t n) {
    // The last row is the objective row and belongs to no basic variable, so the search stops
    // before it. Only the first n columns are read; slack values are not returned.
    const size_t m = T.size1() - 1;
    const size_t last = T.size2() - 1;
    OptProblemNandFeasDir::DVector x(n);
    for (size_t j = 0; j < n; ++j) {
        x(j) = 0.0;
        // basis holds a 0/1 marker per column, not a list of column numbers. A column outside the
        // basis has the value 0.
        if (basis[j] != 1) continue;
        for (size_t i = 0; i < m; ++i)
            if (T(i, j) > 0.99) {
                x(j) = T(i, last);
                break;
            }
    }
    return x;
}

}  // namespace

OptProblemNandFeasDir::OptProblemNandFeasDir(
    int algorithm_type, int id, OptLineSearchBasis* line_search, std::vector<LinkAndFiltFuncBasis*> filter_functions,
    std::vector<OptRespFuncBasis*> objectives, std::vector<OptRespFuncBasis*> constraints,
    std::vector<OptDesVarBasis*> space_bounds, std::vector<OutputBasis*> outputs,
    std::vector<MeshRegularBasis*> regularizations, std::vector<int> nodes_to_print, Domain* domain,
    int restart_frequency, int perform_restart, OptProblemConvergence* convergence, double theta,
    std::string filtering_concept, std::string bound_filtering_concept)
    : OptProblemNandBasis(algorithm_type, id, line_search, std::move(filter_functions), std::move(objectives),
                          std::move(constraints), std::move(space_bounds), std::move(outputs),
                          std::move(regularizations), std::move(nodes_to_print), domain, restart_frequency,
                          perform_restart, convergence, std::move(filtering_concept),
                          std::move(bound_filtering_concept)),
      theta(theta) {
    // The qualifier matters: the parameter of the same name has already been moved into the base
    // class, so the member is the one to check. The direction finders keep a constraint from
    // growing, which suits a one-sided limit and not an equality.
    for (OptRespFuncBasis* constraint : this->constraints)
        if (constraint->is_Equality())
            OLVEX_FAIL_LINES("Error in OptProblemNandFeasDir::OptProblemNandFeasDir:",
                             "OptProblemNandFeasDir::OptProblemNandFeasDir: Equality constraints ",
                             "cannot be considered in Feasible Direction Method!", "Exit!");
}

void OptProblemNandFeasDir::setup_Block_Data4Restart(std::string& text) {
    setup_Basis_Block_Data4Restart(text);
    std::ostringstream s;
    s << " THETA = " << theta << " \n";
    text += s.str();
}

// One pass of the optimisation loop. Returning early, because the start design could not be
// analysed or is infeasible at step 1, skips both the restart data and the increment of act_iter.
// A failed line search does not: it reaches the end of the method and the step is counted.
void OptProblemNandFeasDir::perform_1_Opt_Step() {
    if (act_iter == 1)
        log_Step_Banner(60, "###  OptProblemNandFeasDir: performing iteration step 1  ###");
    else
        log_Step_Banner(62, olvex_log::format("###  OptProblemNandFeasDir: performing iteration step  %i  ###", act_iter));
    // The start design is analysed once per run, either at step 1 or at the first step after a
    // restart, where act_iter is already larger than 1. Only step 1 tests feasibility and writes
    // the initial response history.
    if (act_iter == 1 || !design_evaluated) {
        design_evaluated = true;
        if (act_iter != 1) reset_Design_Update();  // a restarted run: analyse the design it starts from
        if (!analyse_Start_Design(false)) return;
        if (act_iter == 1) {
            if (!feasible) {
                stop_Optimization("The initial design is infeasible: the feasible-direction method starts from a "
                                  "feasible design.");
                return;
            }
            write_Response_History(1);
        }
    }
    // From here to compute_Feasible_Direction the vector stands for the objective's gradient, so
    // the direction of the previous step has to be cleared first.
    std::fill(search_direction.begin(), search_direction.end(), 0.0);
    reset_Design_Update();
    print_Design_Variables(outputs, "Opt Step", "Design Variable");
    rInfo("OptProblemNandFeasDir: starting sensitivity analysis!");
    perform_Sensitivity_Analysis();
    rInfo("OptProblemNandFeasDir: sensitivity analysis finished!");
    filter_Gradients();
    compute_Feasible_Direction();
    // Tested before normalize_Gradient, since the test judges the size the direction finder gave
    // the vector. Both branches ask for ok first: after a failed solve search_direction still
    // holds the objective's gradient, which points uphill.
    if (ok && is_Stationary()) {
        // No direction lowers the objective without raising an active
        // constraint: the design meets the optimality conditions, and a line
        // search along the zero direction could only fail.
        met_criterion =
            "No feasible direction lowers the objective: optimality conditions of the active constraints met!";
        rInfo("Optimization problem converged!");
        rInfo("Matching convergence criterion: %s", met_criterion.c_str());
        converged = true;
    } else if (ok) {
        normalize_Gradient(search_direction);
        // Saved before the line search changes the design, so that the convergence test has the
        // old objective to compare with.
        previous_objective = actual_objective;
        bool success = false;
        perform_Line_Search(search_direction, success);
        if (success) {
            print_Design(outputs, "Opt Step", "Design Update");
            // After a failed search the objective is unchanged and would pass
            // the tolerance: the convergence test is left out.
            converged = check_Convergence();
        }
    }
    // Written while act_iter still carries the number of the step just finished; the increment has
    // to stay after it.
    write_Restart_Data();
    ++act_iter;
}

// Both direction finders multiply a constraint's gradient by this sign, so that in their rows a
// positive product with the direction means a growing constraint value. A factor of exactly 0
// gives +1.
double OptProblemNandFeasDir::growth_Sign(size_t i) const {
    // The gradients are those of the response's quantity; the constraint
    // value grows along them, or against them where its factor is negative
    // (a negative WEIGHT).
    return active_constraints[i]->comp_Constraint_Gradient_Factor() < 0.0 ? -1.0 : 1.0;
}

// A zero direction arises when the gradients cancel. With objective gradient (1, 0), one active
// constraint gradient (-1, 0) and a push-off of 1, the multipliers are 0.5 and 0.5, and the
// direction is -(0.5 - 0.5, 0) = (0, 0).
bool OptProblemNandFeasDir::is_Stationary() const {
    // The gradients enter the direction finder normalised to a largest
    // entry of 1, so the direction's entries compare with 1.
    for (double d : search_direction)
        if (std::fabs(d) > kStationaryDirection) return false;
    return true;
}

// Replaces the objective's gradient in search_direction by the direction. The rows of A are the
// active constraints' gradients followed by the objective's, each extended by a push-off entry p.
// Solving (A A^T) u = p gives one multiplier per row, and the direction is -A^T u without its last
// component. Example: constraint gradient (0, 1), objective gradient (1, 0) and p = (1, 1) give u
// = (1/3, 1/3) and the direction (-1/3, -1/3), which lowers both.
void OptProblemNandFeasDir::compute_Feasible_Direction() {
    rDebug("OptProblemNandFeasDir::compute_Feasible_Direction: started");
    const size_t n = search_direction.size();
    const size_t b = active_constraints.size();
    // Without active constraints the steepest descent direction is enough, and no system is
    // solved.
    if (b == 0) {
        for (double& d : search_direction) d = -d;
        rDebug("No constraints active.");
        rDebug("OptProblemNandFeasDir::compute_Feasible_Direction: finished");
        return;
    }
    const size_t m = b + 1;
    Matrix A(m, n + 1);
    for (size_t i = 0; i < b; ++i) {
        const double sign = growth_Sign(i);
        for (size_t k = 0; k < n; ++k) A(i, k) = sign * constraint_gradients[i][k];
        // A larger push-off turns the direction further away from the constraint. In the example
        // above, raising this entry from 1 to 2 gives u = (1/3, 1/6) and the direction (-1/6,
        // -1/3): twice as much movement off the constraint as along the objective.
        A(i, n) = theta * active_constraints[i]->get_Push_Off_Factor();
    }
    // The objective's gradient is copied into the last row here; search_direction may be
    // overwritten only after this.
    for (size_t k = 0; k < n; ++k) A(b, k) = search_direction[k];
    A(b, n) = 1.0;
    Matrix G(m, m);
    for (size_t i = 0; i < m; ++i)
        for (size_t j = i; j < m; ++j) {
            double sum = 0.0;
            // The sum runs to k = n inclusive, so the push-off column contributes too. The
            // objective row alone therefore adds at least 1 to its diagonal entry, even where its
            // gradient is zero.
            for (size_t k = 0; k <= n; ++k) sum += A(i, k) * A(j, k);
            // Both sides of the system are negated, here and in w. The diagonal of G is then
            // negative like the entries of s, which makes the ratios in comp_SIMPLEX positive. G
            // is symmetric, so half of the products suffice.
            G(i, j) = -sum;
            G(j, i) = -sum;
        }
    // Goes in as the right-hand side and comes back as the multipliers. If the solver fails, it is
    // left unchanged.
    DVector w(m);
    for (size_t i = 0; i < b; ++i) w(i) = -theta * active_constraints[i]->get_Push_Off_Factor();
    w(b) = -1.0;
    DVector s(m);
    for (size_t i = 0; i < m; ++i) s(i) = -1.0;
    // Has to start as false: comp_SIMPLEX sets the flag on success and does not clear it on
    // failure.
    bool solved = false;
    comp_SIMPLEX(G, w, s, solved);
    if (!solved) {
        rWarning("OptProblemNandFeasDir::compute_Feasible_Direction: the direction-finding system of the Feasible "
                 "Direction Method could not be solved! The design is not moved!");
        // The block and its THETA, the push-off of the active constraints
        // that the system is built on: with THETA = 0 the method loses the
        // push-off, and the system of active constraints has no solution.
        const Opt::OptProblemBasis* block = this;
        const std::string theta_place = input_names::field_Place_Of(block, "THETA");
        std::string name = input_names::name_Of(block, "OPT-CTR", get_ID());
        if (name.empty()) name = "OPT-CTR " + std::to_string(get_ID());
        std::string reason = "The direction-finding system of optimization step " + std::to_string(act_iter) +
                             " could not be solved: " + name +
                             " has THETA = " + olvex_log::format("%g", theta) +
                             (theta_place.empty() ? std::string() : " (" + theta_place + ")");
        reason += theta > 0.0 ? "." : ", which takes away the push-off from the active constraints, so that the "
                                      "system has no solution: THETA > 0 (1 is usual) pushes the design off them.";
        stop_Optimization(reason);
        rDebug("OptProblemNandFeasDir::compute_Feasible_Direction: finished");
        return;
    }
    // The component that belongs to the push-off column is left out, as it is no design variable.
    for (size_t j = 0; j < n; ++j) {
        double v = 0.0;
        for (size_t i = 0; i < m; ++i) v += A(i, j) * w(i);
        search_direction[j] = -v;
    }
    rDebug("OptProblemNandFeasDir::compute_Feasible_Direction: finished");
}

// ------------------------------------------------------- one-phase solver

void OptProblemNandFeasDir::comp_SIMPLEX(const Matrix& A, DVector& w, const DVector& s, bool& converged) {
    const size_t m = A.size1();
    const size_t width = 2 * m + 1;
    Matrix T(m, width);
    for (size_t i = 0; i < m; ++i)
        for (size_t j = 0; j < width; ++j) T(i, j) = 0.0;
    for (size_t k = 0; k < m; ++k) {
        for (size_t j = 0; j < m; ++j) T(k, j) = A(k, j);
        T(k, m + k) = s(k);
        T(k, 2 * m) = w(k);
    }
    // Each pass pivots on one row; a system of m rows is solved after at
    // most m passes (two for the smallest systems).
    const int max_passes = static_cast<int>(m < 2 ? 2 : m);
    int pass = 1;
    bool done = false;
    while (true) {
        size_t r = 0;
        double best = 0.0;
        for (size_t i = 0; i < m; ++i) {
            // Among the open rows the one with the largest ratio is taken, and a tie goes to the
            // lower row. For A = (-2, -1; -1, -2) both ratios are 0.5, so row 0 is first; row 1
            // then has -1 / -1.5 = 0.67 and follows in the second pass.
            if (T(i, m + i) < 0.0 && T(i, m + i) / T(i, i) > best) {
                r = i;
                best = T(i, m + i) / T(i, i);
            }
        }
        const double p = T(r, r);
        // Checked before pivot, which divides by this element. Leaving the loop here keeps done
        // false, since an earlier pass that had set it would have ended the loop.
        if (p == 0.0 || !std::isfinite(p)) {
            rDebug("SIMPLEX iteration: zero pivot element in row %i!", static_cast<int>(r));
            break;
        }
        pivot(T, r, r);
        done = true;
        // All rows are examined again, not only the pivot row, because the elimination changes the
        // middle block of the other rows as well.
        for (size_t i = 0; i < m; ++i)
            if (T(i, m + i) < 0.0) done = false;
        if (done) break;
        if (++pass > max_passes) break;
    }
    if (!done) return;
    rDebug("SIMPLEX iteration converged after %i iterations.", pass);
    converged = true;
    for (size_t k = 0; k < m; ++k) w(k) = T(k, 2 * m);
}

// ------------------------------------------------------- two-phase solver

void OptProblemNandFeasDir::comp_SIMPLEX(const Matrix& A, const DVector& b, const DVector& c, double p, DVector& x,
                                         bool& converged) {
    int negative = 0;
    for (size_t i = 0; i < b.size(); ++i)
        if (b(i) < 0.0) ++negative;
    if (negative > 0) {
        rDebug("SIMPLEX phase I necessary. %i negative slack variables found!", negative);
        comp_SIMPLEX_Phase_I(A, b);
    }
    rDebug("SIMPLEX phase I not necessary. Directly preparing SIMPLEX Tableau!");
    Matrix T;
    std::vector<int> basis;
    prepare_SIMPLEX_Tableau(A, b, c, p, T, basis);
    rDebug("Performing SIMPLEX phase II.");
    comp_SIMPLEX_Phase_II(A, b, T, basis, x, converged);
}

// Builds the tableau with the rows [A | I | b] and the objective row [-c | 0 | p]. The slack
// columns form the identity and are marked as the starting basis, so solution_Of would read x = 0
// from it. The size is (m + 1) by (n + m + 1).
void OptProblemNandFeasDir::prepare_SIMPLEX_Tableau(const Matrix& A, const DVector& b, const DVector& c, double p,
                                                    Matrix& T, std::vector<int>& basis) {
    const size_t m = A.size1();
    const size_t n = A.size2();
    T.resize(m + 1, n + m + 1, false);
    for (size_t i = 0; i <= m; ++i)
        for (size_t j = 0; j < n + m + 1; ++j) T(i, j) = 0.0;
    for (size_t i = 0; i < m; ++i) {
        for (size_t j = 0; j < n; ++j) T(i, j) = A(i, j);
        T(i, n + m) = b(i);
    }
    // With the negated costs, a negative entry in this row marks a column whose entry into the
    // basis raises the objective.
    for (size_t j = 0; j < n; ++j) T(m, j) = -c(j);
    T(m, n + m) = p;
    rDebug("SIMPLEX Tableau after filling in the matrix, rhs and objective");
    print_Tableau(T);
    basis.assign(n + m, 0);
    for (size_t i = 0; i < m; ++i) {
        T(i, n + i) = 1.0;
        basis[n + i] = 1;
    }
    rDebug("SIMPLEX Tableau after adding slack variables");
    print_Tableau(T);
    rDebug("Initial basis variables:");
    print_Markers(basis);
}

void OptProblemNandFeasDir::comp_SIMPLEX_Phase_I(const Matrix& A, const DVector& b) {
    const size_t m = A.size1();
    const size_t n = A.size2();
    int negative = 0;
    for (size_t i = 0; i < m; ++i)
        if (b(i) < 0.0) ++negative;
    const size_t width = negative + m + n + 1;
    Matrix T(m + 1, width);
    for (size_t i = 0; i <= m; ++i)
        for (size_t j = 0; j < width; ++j) T(i, j) = 0.0;
    for (size_t i = 0; i < m; ++i) {
        // Rows with a negative right-hand side are multiplied by -1: the row (1, -1 | -2) becomes
        // (-1, 1 | 2). The tableau has one extra column for each of these rows.
        const double sign = b(i) < 0.0 ? -1.0 : 1.0;
        for (size_t j = 0; j < n; ++j) T(i, j) = sign * A(i, j);
        T(i, width - 1) = sign * b(i);
    }
    rDebug("SIMPLEX Tableau after filling in the matrix");
    print_Tableau(T);
    // Phase I offers no further step: the run ends, and says why.
    OLVEX_FAIL("OptProblemNandFeasDir::comp_SIMPLEX_Phase_I",
               "The search-direction problem starts with %d negative slack variables; SIMPLEX phase I, which would "
               "find a feasible start, is not available.",
               negative);
}

void OptProblemNandFeasDir::comp_SIMPLEX_Phase_II(const Matrix& A, const DVector& b, Matrix& T,
                                                  std::vector<int>& basis, DVector& x, bool& converged) {
    rDebug("Start SIMPLEX Phase II algorithm to minimize objective");
    perform_SIMPLEX_iterations(A, b, T, basis, static_cast<int>(T.size2()), true, converged);
    // The solution is read from whatever tableau the iterations reached, so x is filled in even
    // when converged has not been set.
    x = solution_Of(T, basis, A.size2());
    rDebug("SIMPLEX Tableau after solution!");
    print_Tableau(T);
    rDebug("Final basis variables:");
    print_Markers(basis);
    rDebug("Final solution:");
    print_Values(std::vector<double>(x.begin(), x.end()));
}

// Repeats column choice, row choice and pivot until the objective row has no negative entry left
// or max_passes is used up. T and basis are changed in place. The flag converged is set to true
// after an optimal pivot and is not reset here, so the caller has to initialise it.
void OptProblemNandFeasDir::perform_SIMPLEX_iterations(const Matrix& A, const DVector& b, Matrix& T,
                                                       std::vector<int>& basis, int max_passes, bool trial_mode,
                                                       bool& converged) {
    const size_t m = T.size1() - 1;
    const size_t last = T.size2() - 1;
    // Marks the columns that may still enter. A column without a usable row is barred, and a
    // successful pivot frees all of them again because the ratios have changed.
    std::vector<bool> free_column(last, true);
    for (int pass = 1; pass <= max_passes; ++pass) {
        rDebug("Performing SIMPLEX iteration %i", pass);
        bool any_free = false;
        for (bool f : free_column) any_free = any_free || f;
        if (!any_free) {
            rDebug("No valid pivot column found! Actual table can not be solved!");
            return;
        }
        int column = -1;
        double minimum = kEps;
        // Takes the most negative entry of the objective row among the free columns; on a tie the
        // lower index stays. The right-hand side column lies beyond the loop's range.
        for (size_t j = 0; j < last; ++j)
            if (free_column[j] && T(m, j) < 0.0 && T(m, j) < minimum) {
                minimum = T(m, j);
                column = static_cast<int>(j);
            }
        if (column < 0) {
            rDebug("SIMPLEX converged, actual objective can not be reduced further!");
            break;
        }
        rDebug("Pivot column equals: %i", column);
        rDebug("Column %i enters basis!", column);
        std::vector<double> ratios(m, 0.0);
        // A ratio of 0 tells specify_Pivot_Row that the row cannot be used, which also avoids a
        // division by a vanishing entry.
        for (size_t k = 0; k < m; ++k)
            ratios[k] = std::fabs(T(k, column)) < kEps ? 0.0 : T(k, last) / T(k, column);
        rDebug("Scaled last column equals:");
        print_Values(ratios);
        // On success basis already describes the state after the exchange, so the pivot on T has
        // to follow before either is read again.
        const int row = specify_Pivot_Row(A, b, T, basis, column, ratios, trial_mode);
        if (row >= 0) {
            rDebug("Valid pivot row found! Pivot Row equals %i!", row);
            free_column.assign(last, true);
            rDebug("Pivot element equals %f!", T(row, column));
            pivot(T, row, column);
            rDebug("SIMPLEX tableau after iterations step %i equals:", pass);
            print_Tableau(T);
            if (is_Tableau_Optimal(T)) {
                rDebug("Simplex algorithm converged after %i iterations!", pass);
                converged = true;
                break;
            }
        } else {
            rDebug("Actual pivot row not valid!");
            free_column[column] = false;
        }
    }
}

// Picks the row with the smallest positive ratio and exchanges the entering and leaving columns in
// basis. In trial mode the resulting x is tested against the original inequalities, and a row that
// breaks one is set aside for the next smallest. With ratios (4, 0, 2.5), row 2 is tried first,
// then row 0, and then -1 is returned with basis as it was on entry.
int OptProblemNandFeasDir::specify_Pivot_Row(const Matrix& A, const DVector& b, const Matrix& T,
                                             std::vector<int>& basis, int column, const std::vector<double>& ratios,
                                             bool trial_mode) {
    const size_t m = T.size1() - 1;
    const size_t n = A.size2();
    std::vector<bool> tried(m, false);
    while (true) {
        int row = -1;
        for (size_t k = 0; k < m; ++k)
            if (!tried[k] && ratios[k] > 0.0 && ratios[k] < 4503599627370496.0 && (row < 0 || ratios[k] < ratios[row]))
                row = static_cast<int>(k);
        if (row < 0) return -1;
        int leaving = 0;
        // A basic column has a 1 in its own row and 0 in the others, so the positive entry in this
        // row identifies the variable that gives up its place.
        for (size_t j = 0; j < basis.size(); ++j)
            if (static_cast<int>(j) != column && basis[j] == 1 && T(row, j) > 0.0) {
                leaving = static_cast<int>(j);
                break;
            }
        basis[column] = 1;
        basis[leaving] = 0;
        if (!trial_mode) return row;
        rDebug("Test for row %i", row);
        rDebug("Column %i leaves basis!", leaving);
        rDebug("New basis variables:");
        print_Markers(basis);
        rDebug("Pivot Element equals: %f", T(row, column));
        // The trial: the tableau pivoted on a copy.
        Matrix trial = T;
        pivot(trial, row, column);
        std::vector<double> last_column(m), pivot_column(m);
        for (size_t k = 0; k < m; ++k) {
            last_column[k] = trial(k, trial.size2() - 1);
            pivot_column[k] = trial(k, column);
        }
        rDebug("Updated last column:");
        print_Values(last_column);
        rDebug("Updated pivot column:");
        print_Values(pivot_column);
        const DVector x = solution_Of(trial, basis, n);
        rDebug("Current solution:");
        print_Values(std::vector<double>(x.begin(), x.end()));
        rDebug("Check inequalities for current solution:");
        bool holds = true;
        // Uses the original A and b instead of the tableau. The tolerance of 1e-10 keeps a row
        // that holds with equality, as the pivot row does, from failing through rounding.
        for (size_t i = 0; i < A.size1(); ++i) {
            double ax = 0.0;
            for (size_t j = 0; j < n; ++j) ax += A(i, j) * x(j);
            if (ax <= b(i) + 1e-10) {
                std::cout << "act solution feasible! " << ax << " smaller or equal than " << b(i) << "\n";
            } else {
                std::cout << "act solution infeasible! " << ax << " greater than " << b(i) << "\n";
                holds = false;
            }
        }
        if (holds) return row;
        // The row is barred for this call and the exchange is undone, so the next candidate starts
        // from the same basis.
        tried[row] = true;
        basis[leaving] = 1;
        basis[column] = 0;
    }
}

bool OptProblemNandFeasDir::is_Tableau_Optimal(const Matrix& T) {
    const size_t m = T.size1() - 1;
    double smallest = 4503599627370496.0;
    // The bound j + 1 leaves out the last column: it holds the objective's value, whose sign says
    // nothing about optimality.
    for (size_t j = 0; j + 1 < T.size2(); ++j) smallest = std::min(smallest, T(m, j));
    return smallest > -kEps;
}

void OptProblemNandFeasDir::print_Tableau(const Matrix& T, std::ostream& out) {
    char buffer[64];
    for (size_t i = 0; i < T.size1(); ++i) {
        for (size_t j = 0; j < T.size2(); ++j) {
            // Non-negative numbers get a second blank in place of the minus sign, which keeps the
            // columns aligned.
            std::snprintf(buffer, sizeof buffer, T(i, j) >= 0.0 ? "  %.3f" : " %.3f", T(i, j));
            out << buffer;
        }
        out << "\n";
    }
}

void OptProblemNandFeasDir::print_Tableau(const Matrix& T) { print_Tableau(T, std::cout); }

double OptProblemNandFeasDir::comp_Vector_Norm(const std::vector<double>& v) {
    double sum = 0.0;
    for (double e : v) sum += e * e;
    return std::sqrt(sum);
}

// Valid only while search_direction still holds the objective's gradient, that is, before a
// direction finder has overwritten it.
void OptProblemNandFeasDir::comp_Gradient_Norms(double& objective_norm, std::vector<double>& constraint_norms) {
    objective_norm = comp_Vector_Norm(search_direction);
    constraint_norms.assign(active_constraints.size(), 0.0);
    for (size_t i = 0; i < active_constraints.size(); ++i)
        constraint_norms[i] = comp_Vector_Norm(constraint_gradients[i]);
}

// Finds the direction d as a linear program that maximises beta, with g d + beta <= 0 for the
// objective, g d + theta beta <= 0 for each active constraint and every entry of d between -1 and
// 1. The solver needs non-negative unknowns, so it works with x = d + 1. Example: the scaled
// gradient (0.6, 0.8) without constraints gives the row 0.6 x0 + 0.8 x1 + beta <= 1.4, solved by x
// = (0, 0) and beta = 1.4, hence d = (-1, -1).
void OptProblemNandFeasDir::compute_Feasible_Direction_1() {
    rDebug("OptProblemNandFeasDir::compute_Feasible_Direction: started");
    const size_t n = search_direction.size();
    const size_t b = active_constraints.size();
    double g_norm = 0.0;
    std::vector<double> norms;
    comp_Gradient_Norms(g_norm, norms);
    auto scaled = [](const std::vector<double>& v, double norm) {
        std::vector<double> out(v);
        // A zero gradient stays as it is, which avoids a division by zero.
        if (norm > 0.0)
            for (double& e : out) e /= norm;
        return out;
    };
    const size_t rows = 1 + b + n;
    Matrix A(rows, n + 1);
    DVector rhs(rows);
    for (size_t i = 0; i < rows; ++i)
        for (size_t j = 0; j <= n; ++j) A(i, j) = 0.0;
    auto fill_Row = [&](size_t row, const std::vector<double>& v, double last) {
        // Substituting d = x - 1 moves the sum of the gradient's entries to the right-hand side.
        double sum = 0.0;
        for (size_t j = 0; j < n; ++j) {
            A(row, j) = v[j];
            sum += v[j];
        }
        A(row, n) = last;
        rhs(row) = sum;
    };
    fill_Row(0, scaled(search_direction, g_norm), 1.0);
    for (size_t i = 0; i < b; ++i) {
        std::vector<double> row = scaled(constraint_gradients[i], norms[i]);
        // The sign has to be applied before fill_Row, which derives the right-hand side from the
        // entries it is given.
        for (double& e : row) e *= growth_Sign(i);
        fill_Row(1 + i, row, theta);
    }
    // One row per design variable sets x <= 2, that is d <= 1; the lower limit d >= -1 follows
    // from x >= 0. Without these limits beta could grow without end.
    for (size_t j = 0; j < n; ++j) {
        A(1 + b + j, j) = 1.0;
        rhs(1 + b + j) = 2.0;
    }
    DVector c(n + 1);
    for (size_t j = 0; j < n; ++j) c(j) = 0.0;
    c(n) = 1.0;
    DVector x(n + 1);
    bool converged = false;
    comp_SIMPLEX(A, rhs, c, 0.0, x, converged);
    rDebug("Parameter beta equals %f", x(n));
    // Shifts the unknowns back to the range from -1 to 1; beta, stored at x(n), is only logged.
    for (size_t j = 0; j < n; ++j) search_direction[j] = x(j) - 1.0;
    rDebug("OptProblemNandFeasDir::compute_Feasible_Direction: finished");
}

}  // namespace Opt
