// The program frame run as a whole: command line, log files, banner, closing lines.

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <regex>

using olvex_test::run_olvex;
using olvex_test::split_lines;

namespace {

const std::regex kStderrRecord(R"(^\d\d:\d\d:\d\d .*)");
const std::regex kFileRecord(R"(^\d\d:\d\d:\d\d \([A-Za-z0-9_.]+:\d+\) .*)");

TEST(FrameRun, TooManyArgumentsEndsAtOnceOnStandardErrorOnly) {
    olvex_test::RunResult r = run_olvex({"a", "b", "c"});
    EXPECT_EQ(r.exit_status, 255);
    std::vector<std::string> lines = split_lines(r.std_err);
    ASSERT_EQ(lines.size(), 3u) << r.std_err;
    const char* expected[] = {"ERROR: in Olvex::Olvex: Olvex++ has been started", "with too many parameters!",
                              "Exit!"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], kStderrRecord)) << lines[i];
        EXPECT_EQ(lines[i].substr(9), expected[i]);
    }
    EXPECT_FALSE(r.has_file("out.log"));
    EXPECT_FALSE(r.has_file("out.err"));
}

TEST(FrameRun, NoArgumentWritesBannerThenEnds) {
    olvex_test::RunResult r = run_olvex({});
    EXPECT_EQ(r.exit_status, 255);
    std::vector<std::string> log = r.log_messages();
    ASSERT_EQ(log.size(), 15u) << r.out_log;
    EXPECT_EQ(log[0], " ");
    EXPECT_EQ(log[2], "   ***********************************************");
    EXPECT_EQ(log[4], "   *                  OLVEX 2.0                  *");
    EXPECT_EQ(log[9], "   *                Version 0.1.0                *");
    EXPECT_EQ(log[11], "   *          (object-oriented version)          *");
    EXPECT_EQ(log[14], " ");
    for (const std::string& line : split_lines(r.out_log)) EXPECT_TRUE(std::regex_match(line, kFileRecord)) << line;
    EXPECT_EQ(r.err_messages(),
              (std::vector<std::string>{"without any parameters (such as the name of the input file)!", "Exit!"}));
    for (const std::string& line : split_lines(r.std_err)) EXPECT_TRUE(std::regex_match(line, kStderrRecord)) << line;
}

TEST(FrameRun, ModelWithoutProblemsRunsToTheClosingLines) {
    olvex_test::RunResult r = olvex_test::run_olvex_on("! a model that declares nothing\n");
    EXPECT_EQ(r.exit_status, 0) << r.std_err;
    EXPECT_EQ(r.out_err, "");
    std::vector<std::string> log = r.log_messages();
    ASSERT_GE(log.size(), 6u);
    bool preprocessing = false;
    for (const std::string& line : log)
        if (std::regex_match(line, std::regex(R"(complete preprocessing done in \d+\.\d{6} seconds\.)")))
            preprocessing = true;
    EXPECT_TRUE(preprocessing) << r.out_log;
    size_t n = log.size();
    EXPECT_TRUE(std::regex_match(log[n - 5], std::regex(R"(complete programm execution done in 0 hours, 0 minutes and  \d+\.\d{6} seconds\.)")))
        << log[n - 5];
    EXPECT_EQ(log[n - 4], " ");
    EXPECT_EQ(log[n - 3], "finishing Olvex++ successfully.");
    EXPECT_EQ(log[n - 2], " ");
    EXPECT_EQ(log[n - 1], "...Feierabend! ");
}

}  // namespace
