/*
 * Finds a step length along a given direction by sampling the objective at the start, at half a
 * step and at a full step, and fitting a parabola through the three. Trials are applied to the
 * problem itself, so each one is undone before the next and the accepted one stays in place.
 * Unusable samples lead to shorter steps, within fixed bounds on the number of passes. Two further
 * searches wrap this one: one switches to it for good once an Armijo search fails, the other uses
 * it after enough consecutive feasible designs and takes fixed steps otherwise.
 */
#include "optimization/line_search/OptLineSearch3PointAdapt.h"

#include "optimization/nand/OptProblemNandBasis.h"
#include "output/LogSinks.h"

#include <cmath>

namespace Opt {

namespace {

// Used as an absolute tolerance, not scaled by the size of the compared values.
const double kEps = 2.220446049250313e-16;

}  // namespace

// ------------------------------------------------------------ three-point

OptLineSearch3PointAdapt::OptLineSearch3PointAdapt(int id, double max_step_length, double min_step_length,
                                                   int max_num_restart)
    : OptLineSearchBasis(id, max_step_length), min_step_length(min_step_length), max_num_restart(max_num_restart) {
    // Zero is accepted for both the minimum step and the number of restarts, and the minimum may
    // equal the maximum.
    const char* where = "OptLineSearch3PointAdapt::OptLineSearch3PointAdapt";
    if (min_step_length < 0.0)
        OLVEX_FAIL_LINES(
            integrity_Failure(where, id, "Negative values for 'MIN_STEP_LENGTH' are not allowed!",
                              olvex_log::format("OPT-LINE_SEARCH %i: MIN_STEP_LENGTH = %g", id, min_step_length)));
    if (min_step_length > max_step_length)
        OLVEX_FAIL_LINES(integrity_Failure(
            where, id, nullptr,
            olvex_log::format("OPT-LINE_SEARCH %i: MIN_STEP_LENGTH = %g is larger than MAX_STEP_LENGTH = %g", id,
                              min_step_length, max_step_length)));
    if (max_num_restart < 0)
        OLVEX_FAIL_LINES(
            integrity_Failure(where, id, "Negative values for 'MAX_NUM_RESTART' are not allowed!",
                              olvex_log::format("OPT-LINE_SEARCH %i: MAX_NUM_RESTART = %i", id, max_num_restart)));
    // Makes the first search start from the maximum step.
    current_step_length = max_step_length;
}

// Derives the first full step from the step length the previous search left behind, letting it
// grow at most to double or up to a limit. With M = 1 and m = 0.1, a step of 0.6 lies above the
// middle 0.55 and gives 1, 0.3 gives 0.6, and 0.04 gives 0.1. A negative step left by a backward
// move also gives m.
double OptLineSearch3PointAdapt::compute_Initial_Step_Size() {
    const double M = max_step_length;
    const double m = min_step_length;
    const double a = current_step_length;
    double result = 0.0;
    if (a > M + kEps)
        result = M;
    else if (a > m + (M - m) / 2.0)
        result = M;
    else if (a > m / 2.0)
        result = 2.0 * a;
    else if (a < m / 2.0 + kEps)
        result = m;
    else {
        OLVEX_FAIL_LINES("Error in OptLineSearch3PointAdapt::compute_Initial_Step_Size!",
                         "I should not be here! Exit!");
    }
    // Needed because doubling can overshoot: with M = 1 and m = 0.1, a step of 0.54 passes the
    // middle test and doubles to 1.08.
    return result > M ? M : result;
}

void OptLineSearch3PointAdapt::perform_Line_Search(std::vector<double>& direction, bool& success,
                                                   OptProblemNandBasis* problem, double& objective, double f0) {
    success = false;
    bool valid2 = false;
    bool valid3 = false;
    bool opt = false;
    bool p3_sampled = false;  // whether the P 3 row holds computed values
    int r = 0;
    int halvings = 0;
    // Halved at the top of every pass, so the first pass works with a factor of 1.
    double q = 2.0;
    double s1 = 0.0;
    double s2 = 0.0;
    double f2 = 0.0;
    double f3 = 0.0;
    bool active2 = false;
    bool active3 = false;
    const int N = max_num_restart;
    const double M = max_step_length;
    const bool allowed = problem->get_Infeasible_Designs_Allowed();
    // Keeps the start value as the reported objective if no trial is accepted.
    objective = f0;

    // Leaves the trial design applied, so the caller must undo it before trying another step.
    auto trial = [&](double step, bool& valid, bool& active, double& value) {
        active = false;
        problem->apply_Design_Update(direction, step, true, true);
        problem->evaluate_Design(false, valid, active, value);
    };
    auto undo = [&]() { problem->undo_Design_Update(true); };
    auto feasible = [&]() { return problem->is_Feasible(); };
    // Only records the result. The design for this step has to be the one currently applied.
    auto accept = [&](double step, double value) {
        current_step_length = step;
        objective = value;
        success = true;
        opt = true;
    };
    // A first-pass trial that only halves the steps; false once the bound on
    // such halvings is reached.
    auto halve = [&]() {
        // Such passes do not raise the restart counter, so without this separate bound the loop
        // could go on halving forever.
        if (++halvings < kMaxFirstPassHalvings) return true;
        rWarning("OptLineSearch3PointAdapt::perform_Line_Search: no feasible and improving trial point found after "
                 "%i halvings of the step! Line search stopped!",
                 halvings);
        return false;
    };

    const double a0 = compute_Initial_Step_Size();
    rDebug("Initial step size equals %f", a0);
    bool failed = false;
    while (!success && !failed && r <= N) {
        if (r >= 1) rDebug("Performing restart nmb. %i !", r);
        rDebug("Obj. at P1 equals %e", f0);
        q /= 2.0;
        // Each pass halves both points, so the new s2 equals the old s1. With a0 = 1 the pairs
        // (s1, s2) are (0.5, 1), (0.25, 0.5), (0.125, 0.25).
        s2 = q * a0;
        s1 = s2 / 2.0;
        const bool restart_pass = r >= 1;
        // Tries s1 again after a rejected P3 and accepts it.
        auto accept_P2_Again = [&]() {
            // P3 is the applied design at this point and must be taken back before s1 can be
            // applied again.
            current_step_length = s1;
            undo();
            trial(s1, valid2, active2, f2);
            if (!valid2) {
                failed = true;
                return;
            }
            accept(s1, f2);
        };
        if (!restart_pass) {
            trial(s1, valid2, active2, f2);
            if (!valid2) break;
            if (!feasible() && !allowed) {
                undo();
                if (!halve()) failed = true;
                continue;
            }
            if (active2 && !allowed) {
                // A point flagged active is not used for the fit: it is taken at once if it
                // improves on the start, otherwise the step is halved.
                if (f2 < f0) {
                    accept(s1, f2);
                    break;
                }
                undo();
                if (!halve()) failed = true;
                continue;
            }
            rDebug("Obj. at P2 equals %e", f2);
            undo();
            trial(s2, valid3, active3, f3);
            p3_sampled = true;
            if (!valid3) break;
            if (!feasible() && !allowed) {
                if (f0 > f2) {
                    accept_P2_Again();
                    break;
                }
                // Turns the next pass into a restart pass, which reuses f2 as its P3 value. With
                // max_num_restart = 0 the loop ends here instead.
                r = 1;
                undo();
                continue;
            }
            if (active3 && !allowed) {
                // An improving P3 is taken without comparing it with P2; P2 gets its turn only if
                // P3 does not improve.
                if (f3 < f0) {
                    accept(s2, f3);
                    break;
                }
                if (f0 > f2) {
                    accept_P2_Again();
                    break;
                }
                r = 1;
                undo();
                continue;
            }
            rDebug("Obj. at P3 equals %e", f3);
        } else {
            // The old P2 lies at the new s2: it becomes P3 without a new analysis.
            f3 = f2;
            // valid3 needs no update, because a restart pass can only follow a first pass whose P3
            // analysis was valid.
            p3_sampled = true;
            trial(s1, valid2, active2, f2);
            if (!valid2) break;
            if (!feasible() && !allowed) {
                ++r;
                undo();
                continue;
            }
            if (active2) {
                if (f2 < f0) {
                    accept(s1, f2);
                    break;
                }
                ++r;
                undo();
                continue;
            }
            rDebug("Obj. at P2 equals %e", f2);
        }

        // Quadratic through (0, f0), (s2/2, f2) and (s2, f3).
        const double c = f0 - 2.0 * f2 + f3;
        // s is the stationary point of the parabola and k its quadratic coefficient. For f0 = 4,
        // f2 = 1, f3 = 2 and s2 = 1, c is 4, so s = 10 / 16 = 0.625 and k = 8.
        double s = 0.0;
        double k = 0.0;
        if (-kEps <= 4.0 * c && 4.0 * c <= kEps) {
            rDebug("Zero denominator in line search!");
            // Three points on a line have no stationary point. A step beyond s2 with zero
            // curvature passes the concave test and reaches the branch that limits the step to s2.
            s = 2.0 * s2;
            k = 0.0;
        } else {
            s = (3.0 * f0 - 4.0 * f2 + f3) * s2 / (4.0 * c);
            k = 2.0 * c / (s2 * s2);
        }
        // Set before any acceptance, so this value also appears in the summary if the search ends
        // without success.
        current_step_length = s;
        rDebug("Step size computed by quadratic equation equals %f", s);
        rDebug("Curvature computed by quadratic equation equals %f", k);

        bool valid = false;
        bool active = false;
        double value = 0.0;
        if (k < 0.0) {
            rDebug("Line search approximation yields to concave problem!");
            // A concave parabola has a maximum at s, so s is useless here; only the far end s2 is
            // considered, and only if it lies below both other points.
            if (f3 < f0 && f2 > f3) {
                current_step_length = s2;
                value = f3;
                // In a restart pass the applied design is P2 and f3 was carried over, so s2 has to
                // be applied and evaluated anew. In the first pass P3 is still in place.
                if (restart_pass) {
                    undo();
                    trial(s2, valid, active, value);
                    if (!valid) break;
                }
                accept(s2, value);
                break;
            }
            rInfo("Line search could not find a better solution! Trying restart!");
            ++r;
            undo();
            continue;
        }
        if (s < 0.0) {
            rDebug("Computed step length less than zero!");
            // The minimum lies behind the start, so a backward step is taken. Its length is kept
            // up to M and replaced by M / 2 beyond that: with M = 1, -0.8 stays and -1.4 becomes
            // -0.5.
            if (s < -M) s = -M / 2.0;
            undo();
            trial(s, opt, active, value);
            if (!opt) break;
            accept(s, value);
            break;
        }
        if (s > s2) {
            // The fit is not trusted outside the sampled range, so the step ends at s2, where the
            // objective is already known.
            s = s2;
            rDebug("Using maximum step length defined by parameter 'Max_Step_Size' !");
            value = f3;
            if (restart_pass) {
                undo();
                trial(s2, valid, active, value);
                if (!valid) break;
            }
            accept(s2, value);
            break;
        }
        undo();
        // Passes opt as the validity flag, which the summary later prints.
        trial(s, opt, active, value);
        if (!opt) break;
        // An objective equal to the start value also counts as success.
        if (value <= f0) {
            accept(s, value);
            break;
        }
        // The fitted minimum turned out worse than the start, so the better sampled point replaces
        // it, provided that point lies below f0.
        if (f2 < f3 && f2 < f0)
            s = s1;
        else if (f2 > f3 && f3 < f0)
            s = s2;
        undo();
        trial(s, opt, active, value);
        if (!opt) break;
        accept(s, value);
    }

    // Reports used-up restarts only; an invalid analysis or the halving bound leaves the loop
    // without this line.
    if (r > N) rInfo("Line search not successful after %i restarts!", N);
    rInfo("%s", "");
    rInfo("--------------  Summary of 3 point line search data ---------------");
    if (!success) rWarning("!!! Line Search NOT Successful !!!");
    rInfo("   Point    |    Step length    |     Value    |    Analysis valid ");
    rInfo("    P 1            0.000000       %e          true ", f0);
    rInfo(valid2 ? "    P 2            %f       %e          true " : "    P 2            %f       %e          false ",
          s2 / 2.0, f2);
    // A P 3 that was never sampled shows zeros, not stale numbers.
    const bool p3_valid = p3_sampled && valid3;
    rInfo(p3_valid ? "    P 3            %f       %e          true " : "    P 3            %f       %e          false ",
          p3_sampled ? s2 : 0.0, p3_sampled ? f3 : 0.0);
    rInfo(opt ? "    opt            %f       %e          true " : "    opt            %f       %e          false ",
          current_step_length, objective);
    rInfo("-------------------------------------------------------------------");
    rInfo("%s", "");
    problem->write_Response_History(0);
}

// ------------------------------------------------- Armijo, then three-point

OptLineSearchArmijo3PointAdapt::OptLineSearchArmijo3PointAdapt(int id, double max_step_length,
                                                               OptLineSearchArmijo* armijo_search,
                                                               OptLineSearch3PointAdapt* three_point_search)
    : OptLineSearchBasis(id, max_step_length), armijo(armijo_search), three_point(three_point_search),
      armijo_first(true) {
    // Both searches are checked here because perform_Line_Search uses them without a further test.
    if (!armijo)
        OLVEX_FAIL_LINES(integrity_Failure("OptLineSearchArmijo3PointAdapt::OptLineSearchArmijo3PointAdapt", id,
                                           "Armijo line search not valid!"));
    if (!three_point)
        OLVEX_FAIL_LINES(integrity_Failure("OptLineSearchArmijo3PointAdapt::OptLineSearchArmijo3PointAdapt", id,
                                           "Adaptive 3 point line search not valid!"));
    current_step_length = max_step_length;
}

void OptLineSearchArmijo3PointAdapt::perform_Line_Search(std::vector<double>& direction, bool& success,
                                                         OptProblemNandBasis* problem, double& objective,
                                                         double current_objective) {
    // The flag is cleared at the first failure and not set again, so later calls go straight to
    // the three-point search.
    if (armijo_first) {
        armijo->perform_Line_Search(direction, success, problem, objective, current_objective);
        if (success) return;
        // The failed Armijo search has already taken its trial back.
        armijo_first = false;
    }
    three_point->perform_Line_Search(direction, success, problem, objective, current_objective);
    // Copied so that this object reports the step of the search that did the work.
    current_step_length = three_point->get_Current_Step_Length();
}

// ------------------------------------- fixed steps until feasible, then 3-point

OptLineSearchFDS3PointAdapt::OptLineSearchFDS3PointAdapt(int id, double max_step_length,
                                                         OptLineSearchFixed* fixed_search,
                                                         OptLineSearch3PointAdapt* three_point_search,
                                                         int min_nmb_feasible_steps)
    : OptLineSearchBasis(id, max_step_length), fixed(fixed_search), three_point(three_point_search),
      min_nmb_feasible_steps(min_nmb_feasible_steps), feasible_steps(0) {
    if (!fixed)
        OLVEX_FAIL_LINES(integrity_Failure("OptLineSearchFDS3PointAdapt::OptLineSearchFDS3PointAdapt", id,
                                           "Fixed size line search method not valid!"));
    if (!three_point)
        OLVEX_FAIL_LINES(integrity_Failure("OptLineSearchFDS3PointAdapt::OptLineSearchFDS3PointAdapt", id,
                                           "Adaptive 3 point line search not valid!"));
    current_step_length = max_step_length;
}

void OptLineSearchFDS3PointAdapt::perform_Line_Search(std::vector<double>& direction, bool& success,
                                                      OptProblemNandBasis* problem, double& objective,
                                                      double current_objective) {
    // Asked before the search moves the design, so it describes the starting point.
    const bool feasible = problem->is_Feasible();
    feasible_steps = feasible ? feasible_steps + 1 : 0;
    // With a minimum of 3, the first two feasible starts in a row still take fixed steps, the
    // third uses the three-point search, and an infeasible start resets the count. The extra
    // feasible test matters for a minimum of zero or less, which a count of 0 would already
    // satisfy.
    if (feasible_steps >= min_nmb_feasible_steps && feasible) {
        three_point->perform_Line_Search(direction, success, problem, objective, current_objective);
        current_step_length = three_point->get_Current_Step_Length();
    } else {
        fixed->perform_Line_Search(direction, success, problem, objective, current_objective);
        current_step_length = fixed->get_Current_Step_Length();
    }
}

}  // namespace Opt
