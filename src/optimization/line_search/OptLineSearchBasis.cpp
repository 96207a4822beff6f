/*
 * Implements the constructors and two single-trial line searches, one that accepts a valid
 * analysis as it is and one that also asks for enough decrease of the objective. Both take the
 * step held in current_step_length, which the base constructor sets to the maximum and which
 * neither search changes. Each applies the update first and evaluates the design second, because
 * the objective it judges comes from that evaluation. The outcome goes back through success and
 * objective, and the response history is written for accepted trials alone.
 */
#include "optimization/line_search/OptLineSearchBasis.h"

#include "optimization/nand/OptProblemNandBasis.h"
#include "output/LogSinks.h"

namespace Opt {

namespace {

void summary_Head(double f0) {
    rInfo("%s", "");
    rInfo("-------------------  Summary of line search data ------------------");
    rInfo("   Point    |    Step length    |     Value    |    Analysis valid ");
    // The start point is the row with step 0; its value is the f0 handed in by the caller, so no
    // analysis is run for it here.
    rInfo("    P 1            0.000000       %e          true ", f0);
}

void summary_Foot() {
    rInfo("-------------------------------------------------------------------");
    rInfo("%s", "");
}

}  // namespace

olvex_log::Lines OptLineSearchBasis::integrity_Failure(const char* where, int id, const char* line,
                                                       const std::string& detail) {
    olvex_log::Lines lines = {olvex_log::heading(where),
                              olvex_log::format("Check of data integrity failed for line search with ID %i", id)};
    if (line) lines.push_back(line);
    if (!detail.empty()) lines.push_back(detail);
    lines.push_back("Exit!");
    return lines;
}

OptLineSearchBasis::OptLineSearchBasis(int id, double max_step_length)
    : ID(id), max_step_length(max_step_length), current_step_length(max_step_length) {
    // Zero passes this check, so a search with a step length of 0 can be constructed.
    if (max_step_length < 0.0)
        OLVEX_FAIL_LINES(integrity_Failure(
            "OptLineSearchBasis::OptLineSearchBasis", id, "Negative values for 'MAX_STEP_LENGTH' are not allowed!",
            olvex_log::format("OPT-LINE_SEARCH %i: MAX_STEP_LENGTH = %g", id, max_step_length)));
}

OptLineSearchFixed::OptLineSearchFixed(int id, double max_step_length) : OptLineSearchBasis(id, max_step_length) {
    current_step_length = max_step_length;
}

void OptLineSearchFixed::perform_Line_Search(std::vector<double>& direction, bool& success,
                                             OptProblemNandBasis* problem, double& objective, double f0) {
    // Cleared before any work, so that success can only become true through the acceptance branch
    // below.
    success = false;
    const double s = current_step_length;
    rDebug("OptLineSearchFixed::perform_Line_Search: Fixed step length equals %f!", s);
    problem->apply_Design_Update(direction, s, true, true);
    bool valid = false;
    bool any_active = false;
    problem->evaluate_Design(false, valid, any_active, objective);
    // The objective is not compared with f0 here: a valid trial is accepted even when its
    // objective is larger.
    if (valid) {
        success = true;
        problem->write_Response_History(0);
    }
    summary_Head(f0);
    if (valid)
        rInfo("    P 2            %f       %e          true ", s, objective);
    else
        rInfo("    P 2            %f       %e          false ", s, objective);
    summary_Foot();
}

OptLineSearchArmijo::OptLineSearchArmijo(int id, double max_step_length, double armijo_parameter)
    : OptLineSearchBasis(id, max_step_length), armijo_parameter(armijo_parameter) {
    current_step_length = max_step_length;
    if (armijo_parameter < 0.0)
        OLVEX_FAIL_LINES(integrity_Failure(
            "OptLineSearchArmijo::OptLineSearchArmijo", id, "Negative values for 'ARMIJO_PARAMETER' are not allowed!",
            olvex_log::format("OPT-LINE_SEARCH %i: ARMIJO_PARAMETER = %g", id, armijo_parameter)));
    // Together with the check above this keeps the parameter in the closed range 0 to 1. At 0 a
    // plain decrease is enough; at 1 the limit becomes 0 and the objective has to turn negative.
    if (armijo_parameter > 1.0)
        OLVEX_FAIL_LINES(integrity_Failure(
            "OptLineSearchArmijo::OptLineSearchArmijo", id, "Values larger 1.0 are not allowed for 'ARMIJO_PARAMETER'!",
            olvex_log::format("OPT-LINE_SEARCH %i: ARMIJO_PARAMETER = %g", id, armijo_parameter)));
}

void OptLineSearchArmijo::perform_Line_Search(std::vector<double>& direction, bool& success,
                                              OptProblemNandBasis* problem, double& objective, double f0) {
    success = false;
    const double s = current_step_length;
    const double c = armijo_parameter;
    rDebug("OptLineSearchArmijo::perform_Line_Search: Armijo step length equals %f!", s);
    problem->apply_Design_Update(direction, s, true, true);
    bool valid = false;
    bool any_active = false;
    problem->evaluate_Design(false, valid, any_active, objective);
    // Without a valid analysis there is no objective to hold against the limit, so the method ends
    // with success false and prints no summary table.
    if (!valid) return;
    // For a positive f0 the parameter is the fraction by which the objective must fall. With f0 =
    // 50 and c = 0.1 the limit is 45: a trial of 44.9 passes, while one of exactly 45 is refused
    // because the comparison is strict.
    const double limit = (1.0 - c) * f0;
    rDebug("OptLineSearchArmijo::perform_Line_Search: Armijo limit equals %e!", limit);
    if (objective < limit) {
        success = true;
        problem->write_Response_History(0);
        rDebug("OptLineSearchArmijo::perform_Line_Search: Armijo test passed!");
    } else {
        rDebug("OptLineSearchArmijo::perform_Line_Search: Armijo test failed!");
        // The refused trial is taken back, so that the design does not stay at
        // a point the search did not accept.
        problem->undo_Design_Update(true);
    }
    // The table is printed for a refused trial too. This method does not set objective back to f0
    // after a refusal, so callers have to look at success before they use it.
    summary_Head(f0);
    rInfo("    P 2            %f       %e          true ", s, objective);
    rInfo("   Limit           %f       %e               ", s, limit);
    rInfo(" Armijo_P                         %f               ", c);
    rInfo("-------------------------------------------------------------------");
    if (success)
        rInfo("                     Armijo test passed!                           ");
    else
        rInfo("                     Armijo test failed!                           ");
    summary_Foot();
}

}  // namespace Opt
