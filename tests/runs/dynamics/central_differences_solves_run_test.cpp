// The nonlinear central differences solve a step once more while the residual
// their solve starts from exceeds EQUILIBRIUM_ACCURACY, and out.log shows one
// row per solve: what the reference says of CENTRALDIFFERENCES_NLN.

#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

TEST(CentralDifferencesNln, AStepSolvesAgainWhileItsResidualExceedsTheAccuracy) {
    const double accuracy = 0.5;
    const std::string input = olvex_test::replaced_once(
        olvex_test::example_text("dynamics/oscillator.dat"), "  ALGORITHM = NEWMARK_LIN\n  BETA = 0.25  GAMMA = 0.5\n",
        "  ALGORITHM = CENTRALDIFFERENCES_NLN\n  EQUILIBRIUM_ACCURACY = 0.5\n");
    const olvex_test::RunResult r = olvex_test::run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    // The residual of each solve of each step, in order.
    std::vector<std::vector<double>> steps;
    const std::regex row(R"(^\s*(\d+)\s+\|\s+(\S+)\s*$)");
    for (const std::string& line : r.log_messages()) {
        if (line.rfind("Step: ", 0) == 0) steps.emplace_back();
        std::smatch m;
        if (!steps.empty() && std::regex_match(line, m, row)) steps.back().push_back(std::stod(m[2].str()));
    }
    ASSERT_EQ(steps.size(), 100u);
    int twice = 0, once = 0;
    for (size_t s = 0; s < steps.size(); ++s) {
        const std::vector<double>& rows = steps[s];
        ASSERT_FALSE(rows.empty()) << "step " << s + 1;
        // Two rows exactly when the first solve started above the accuracy;
        // the second takes up the rounding and ends the step.
        EXPECT_EQ(rows.size(), rows[0] > accuracy ? 2u : 1u) << "step " << s + 1 << ": " << rows[0];
        if (rows.size() == 2) {
            EXPECT_LE(rows[1], accuracy) << "step " << s + 1;
        }
        (rows.size() == 2 ? twice : once) += 1;
    }
    EXPECT_GT(twice, 0);
    EXPECT_GT(once, 0);
}
