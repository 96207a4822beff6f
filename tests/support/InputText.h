#ifndef OLVEX_TESTS_SUPPORT_INPUTTEXT_H
#define OLVEX_TESTS_SUPPORT_INPUTTEXT_H

// Edits of input text for run tests that change one line of an example.

#include <string>

namespace olvex_test {

// The text with its one occurrence of `from` replaced by `to`; a `from` that
// is missing or occurs more than once fails the running test.
std::string replaced_once(const std::string& text, const std::string& from, const std::string& to);

// The file line (from 1) on which the n-th (from 1) occurrence of `needle`
// stands, as the program names it in "<file> line <n>"; a missing needle
// fails the running test and gives 0.
int line_Of(const std::string& text, const std::string& needle, int n = 1);

// The text of an example model (path under examples/).
std::string example_text(const std::string& name);

// The text of a model shared by several tests (path under tests/data/models/);
// a test applies its own small change with `replaced_once`.
std::string model_text(const std::string& name);

}  // namespace olvex_test

#endif
