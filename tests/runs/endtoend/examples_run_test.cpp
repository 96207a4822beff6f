// Every example model under examples/ runs to the end without an error: the
// README points users at them, so each must work as shipped. Their numbers
// are checked by the tests of their own capability.

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::string> example_Inputs() {
    std::vector<std::string> inputs;
    for (const auto& dir : std::filesystem::directory_iterator(OLVEX_EXAMPLES)) {
        if (!dir.is_directory()) continue;
        for (const auto& file : std::filesystem::directory_iterator(dir.path()))
            if (file.path().extension() == ".dat") inputs.push_back(file.path().string());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

TEST(Examples, EveryExampleRunsWithoutAnError) {
    const std::vector<std::string> inputs = example_Inputs();
    ASSERT_GE(inputs.size(), 10u);
    for (const std::string& input : inputs) {
        const olvex_test::RunResult run = olvex_test::run_olvex({input});
        EXPECT_EQ(run.exit_status, 0) << input << "\n" << run.out_err;
        for (const std::string& message : run.err_messages())
            EXPECT_EQ(message.find("Error"), std::string::npos) << input << ": " << message;
        EXPECT_NE(run.out_log.find("...Feierabend!"), std::string::npos) << input;
    }
}

}  // namespace
