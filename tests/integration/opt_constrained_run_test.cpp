// Whole-program runs of the constrained methods and the three-point line
// search: feasible directions and the augmented Lagrangian on the strip with
// a plane bound, and quadratic minima over node-load variables.

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::run_olvex_on;
using Lines = std::vector<std::string>;

namespace {

std::string constrained() {
    return olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/optimization/constrained.dat");
}

std::string constrained_With(const std::string& from, const std::string& to) {
    std::string s = constrained();
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

bool has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool has_Prefix(const Lines& lines, const std::string& prefix) {
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0) return true;
    return false;
}

// The rows of the response history, without its header.
std::vector<std::vector<double>> history_Rows(const std::string& text) {
    std::vector<std::vector<double>> rows;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::vector<double> row;
        double v;
        while (l >> v) row.push_back(v);
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST(OptConstrainedRun, FeasibleDirectionsStopAtThePlane) {
    auto r = run_olvex_on(constrained());
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto rows = history_Rows(r.file("opt_response_iter_curve.dat"));
    ASSERT_GE(rows.size(), 3u);
    // Mass 0.1 L: L = 10, 9.6 (step 0.4) and 9.5, where the constraint
    // (the distance beyond x = 9.5) reaches 0.
    EXPECT_NEAR(rows[0][1], 1.0, 1e-12);
    EXPECT_NEAR(rows[1][1], 0.96, 1e-12);
    EXPECT_NEAR(rows[2][1], 0.95, 1e-12);
    for (const auto& row : rows) EXPECT_LE(row[2], 1e-12);  // no accepted design violates the plane
    for (const char* node : {"  NODE  2   X  9.5   Y  0   Z  0\n", "  NODE  3   X  9.5   Y  1   Z  0\n"})
        EXPECT_NE(r.file("opt_restart_file_2.dat").find(node), std::string::npos) << node;
    EXPECT_NE(r.file("opt_restart_file_2.dat").find(" THETA = 1 \n"), std::string::npos);
    const Lines log = r.log_messages();
    EXPECT_TRUE(has(log, "###  OptProblemNandFeasDir: performing iteration step 1  ###"));
    EXPECT_TRUE(has(log, "###  OptProblemNandFeasDir: performing iteration step  2  ###"));
    // At the plane the objective and constraint gradients oppose each other:
    // no direction improves, the search fails, and no convergence is claimed.
    EXPECT_TRUE(has(log, "Optimization step 3 not successful!"));
    EXPECT_FALSE(has_Prefix(log, "Optimization converged"));
}

TEST(OptConstrainedRun, FeasibleDirectionsRefuseEqualityConstraints) {
    auto r = run_olvex_on(constrained_With("CONSTRAINT_TYPE = INEQUALITY_LT", "CONSTRAINT_TYPE = EQUALITY"));
    EXPECT_EQ(r.exit_status, 255);
    const Lines err = r.err_messages();
    const Lines expected = {"OptProblemNandFeasDir::OptProblemNandFeasDir: Equality constraints ",
                            "cannot be considered in Feasible Direction Method!", "Exit!"};
    EXPECT_NE(std::search(err.begin(), err.end(), expected.begin(), expected.end()), err.end()) << r.out_err;
}

TEST(OptConstrainedRun, AugmentedLagrangianPenaltyAndSummary) {
    std::string input = constrained_With("FEAS_DIR_NAND", "ALM_NAND");
    input.replace(input.find("  THETA = 1.0\n"), 14, "  PENALTY = 1 GAMMA = 1.1 PENALTY_MAX = 1.2\n");
    auto r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const Lines log = r.log_messages();
    EXPECT_TRUE(has(log, "###  OptProblemNandALM: performing iteration step 1  ###"));
    EXPECT_TRUE(has(log, "  ID   |     type     |   active   |   lambda   |   value    |    tol    |     psi    "));
    Lines penalties;
    for (const std::string& line : log)
        if (line.rfind("Actual penalty parameter:", 0) == 0) penalties.push_back(line);
    ASSERT_GE(penalties.size(), 2u);
    EXPECT_EQ(penalties[0], "Actual penalty parameter:  1.100000");
    EXPECT_EQ(penalties[1], "Actual penalty parameter:  1.200000");
    const std::string restart = r.file("opt_restart_file_1.dat");
    EXPECT_NE(restart.find(" PENALTY = 1.1 \n GAMMA = 1.1 \n PENALTY_MAX = 1.2 \n"), std::string::npos) << restart;

    input.replace(input.find("  PENALTY = 1 "), 14, "  PENALTY = -1 ");
    r = run_olvex_on(input);
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_TRUE(has(r.err_messages(), "OptProblemNandALM::OptProblemNandALM: Negative Penalty parameter not valid!"));
}
