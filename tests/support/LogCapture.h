#ifndef OLVEX_TESTS_SUPPORT_LOGCAPTURE_H
#define OLVEX_TESTS_SUPPORT_LOGCAPTURE_H

// Reading back log records in unit tests, and checking fatal exits.
//
//   olvex_test::LogCapture log;               // captures error, warning, info
//   ... code under test ...
//   EXPECT_EQ(log.messages("warning"), (std::vector<std::string>{"..."}));
//
//   OLVEX_EXPECT_FATAL(stmt, "regex on the error lines");   // ends with -1 (status 255)
//
// Inside a death test the child writes its records to standard error as
// "HH:MM:SS message", which the regex is matched against.

#include "output/LogSinks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace olvex_test {

class LogCapture {
public:
    LogCapture() {}
    std::vector<std::string> messages(const std::string& channel = "") const { return sink_.messages(channel); }
    const std::vector<olvex_log::Record>& records() const { return sink_.records(); }
    bool contains(const std::string& message, const std::string& channel = "") const {
        for (const std::string& m : messages(channel))
            if (m == message) return true;
        return false;
    }
    void clear() { sink_.clear(); }
private:
    olvex_log::CaptureSink sink_;
};

}  // namespace olvex_test

// The statement must end the process with exit code -1 (status 255), and
// standard error must match the regex.
#define OLVEX_EXPECT_FATAL(statement, regex)                                          \
    EXPECT_EXIT(                                                                      \
        {                                                                             \
            olvex_log::attach_Stderr_Sinks();                                         \
            statement;                                                                \
        },                                                                            \
        ::testing::ExitedWithCode(255), regex)

// The statement must end the process with exit code -1 (status 255), and its
// records on standard error must be exactly the given lines, in order: no
// other line before, between or after them.
#define OLVEX_EXPECT_FATAL_LINES(statement, lines) OLVEX_EXPECT_FATAL(statement, olvex_test::only_lines_regex(lines))

namespace olvex_test {

// A regex that matches standard error of a death test holding exactly these
// records ("HH:MM:SS message" per line).
inline std::string only_lines_regex(const std::vector<std::string>& lines) {
    std::string regex = "^";
    for (const std::string& line : lines) {
        regex += "[0-9][0-9]:[0-9][0-9]:[0-9][0-9] ";
        for (char c : line) {
            if (std::string(".[]{}()*+?^$|\\").find(c) != std::string::npos) regex += '\\';
            regex += c;
        }
        regex += '\n';
    }
    return regex + "$";
}

}  // namespace olvex_test

#endif
