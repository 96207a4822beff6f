#ifndef OLVEX_TESTS_UNIT_TRUSTWORTHY_EXAMPLEEDITS_H
#define OLVEX_TESTS_UNIT_TRUSTWORTHY_EXAMPLEEDITS_H

// The examples as test inputs, each with one edit.

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <string>

namespace trustworthy_test {

// The text of an example file (path under examples/).
inline std::string example(const std::string& name) {
    return olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/" + name);
}

// The text with its one occurrence of `from` replaced by `to`.
inline std::string replaced(const std::string& text, const std::string& from, const std::string& to) {
    const std::string::size_type at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
    if (at == std::string::npos) return text;
    return text.substr(0, at) + to + text.substr(at + from.size());
}

}  // namespace trustworthy_test

#endif
