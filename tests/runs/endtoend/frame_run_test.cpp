// The program frame run as a whole: command line, log files, banner, closing lines.

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    const char* expected[] = {"ERROR: in Olvex::Olvex: Olvex++ has been started", "with too many parameters!", "Exit!"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], kStderrRecord)) << lines[i];
        EXPECT_EQ(lines[i].substr(9), expected[i]);
    }
    EXPECT_FALSE(r.has_file("out.log"));
    EXPECT_FALSE(r.has_file("out.err"));
}

const std::vector<std::string> kBanner = {" ",
                                          " ",
                                          "   ***********************************************",
                                          "   *                 ===========                 *",
                                          "   *                  OLVEX 2.0                  *",
                                          "   *                 ===========                 *",
                                          "   *                                             *",
                                          "   *                 SERIAL CODE!                *",
                                          "   *                                             *",
                                          "   *                Version 0.1.0                *",
                                          "   *                                             *",
                                          "   *          (object-oriented version)          *",
                                          "   ***********************************************",
                                          " ",
                                          " "};

// out.log holds info records only, out.err error records only, and standard
// error shows every record in the order of logging.
TEST(FrameRun, NoArgumentWritesBannerThenEnds) {
    olvex_test::RunResult r = run_olvex({});
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_EQ(r.log_messages(), kBanner) << r.out_log;
    for (const std::string& line : split_lines(r.out_log)) EXPECT_TRUE(std::regex_match(line, kFileRecord)) << line;
    const std::vector<std::string> errors = {"without any parameters (such as the name of the input file)!", "Exit!"};
    EXPECT_EQ(r.err_messages(), errors);
    for (const std::string& line : split_lines(r.out_err)) EXPECT_TRUE(std::regex_match(line, kFileRecord)) << line;
    std::vector<std::string> all = kBanner;
    all.insert(all.end(), errors.begin(), errors.end());
    std::vector<std::string> shown;
    for (const std::string& line : split_lines(r.std_err)) {
        EXPECT_TRUE(std::regex_match(line, kStderrRecord)) << line;
        EXPECT_FALSE(std::regex_match(line, kFileRecord)) << line;  // no source position on standard error
        shown.push_back(olvex_test::strip_record_prefix(line));
    }
    EXPECT_EQ(shown, all);
}

// A model that declares no problem is read completely and then refused: a
// run with nothing to solve must not end as a success.
TEST(FrameRun, ModelWithoutProblemsIsRefusedAfterReading) {
    olvex_test::RunResult r = olvex_test::run_olvex_on("! a model that declares nothing\n");
    EXPECT_EQ(r.exit_status, 255) << r.std_err;
    EXPECT_EQ(r.err_messages(),
              (std::vector<std::string>{"Error in Olvex::Run_Shell_Mode:",
                                        "The input holds no problem to solve (no PC-PROBLEM block)."}));
    std::vector<std::string> log = r.log_messages();
    ASSERT_GE(log.size(), kBanner.size() + 4);
    const std::string rule = "--------------------------------------";
    EXPECT_EQ(std::vector<std::string>(log.begin() + 15, log.begin() + 19),
              (std::vector<std::string>{rule, " ... starting Preprocessing", rule, " "}));
    for (const std::string& line : log) {
        EXPECT_EQ(line.find("complete preprocessing done"), std::string::npos) << line;
        EXPECT_NE(line, "finishing Olvex++ successfully.");
    }
}

// Two arguments: the first is the path prefix, put in front of the second.
TEST(FrameRun, TwoArgumentsArePathPrefixAndInputFile) {
    olvex_test::RunResult r = run_olvex({"in_", "model.dat"}, {{"in_model.dat", "! nothing\n"}});
    // The file is found and read; it holds no problem, the only error.
    EXPECT_EQ(r.exit_status, 255) << r.std_err;
    EXPECT_EQ(r.err_messages(),
              (std::vector<std::string>{"Error in Olvex::Run_Shell_Mode:",
                                        "The input holds no problem to solve (no PC-PROBLEM block)."}));
    const std::vector<std::string> log = r.log_messages();
    EXPECT_NE(std::find(log.begin(), log.end(), "Reading input file: in_model.dat"), log.end()) << r.out_log;
}

}  // namespace
