#ifndef OLVEX_TESTS_RUNS_INPUT_REFUSALFIXTURES_H
#define OLVEX_TESTS_RUNS_INPUT_REFUSALFIXTURES_H

// What the refusal tables of the reader share: a run whose out.err must open
// with given lines, and the lines of a reference that finds nothing or names
// a block of another kind.

#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace olvex_test {

using Lines = std::vector<std::string>;

// An input and the first lines of the out.err of its run.
struct FirstLinesCase {
    const char* what;
    std::string input;
    Lines expected;
};

// Each input, run as "model.dat", ends with 255 and out.err opens with the
// expected lines.
inline void expect_Refused_With(const std::vector<FirstLinesCase>& cases) {
    for (const FirstLinesCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = run_olvex_on(c.input, "model.dat");
        EXPECT_EQ(r.exit_status, 255) << r.out_err;
        const Lines err = r.err_messages();
        ASSERT_GE(err.size(), c.expected.size()) << r.out_err;
        EXPECT_EQ(Lines(err.begin(), err.begin() + static_cast<std::ptrdiff_t>(c.expected.size())), c.expected)
            << r.out_err;
    }
}

// "model.dat line <n>" of the first line of `text` that holds `needle`.
inline std::string at(const std::string& text, const std::string& needle) {
    return "model.dat line " + std::to_string(line_Of(text, needle, 1));
}

// The registry's two lines on a look-up that finds nothing.
inline Lines registry_Missing(const std::string& kind, int id) {
    return {"Error in GlobalObjectManager::get_" + kind + "_Of_Id:",
            kind + " of ID " + std::to_string(id) + " does not not exist!"};
}

inline Lines with(Lines lines, const std::string& more) {
    lines.push_back(more);
    return lines;
}

// The line below them: "<field> of <block> (<place>) names <target>, which
// no block defines! Exit!".
inline std::string names_Nothing(const std::string& field, const std::string& block, const std::string& place,
                                 const std::string& target) {
    return field + " of " + block + " (" + place + ") names " + target + ", which no block defines! Exit!";
}

// A reference to a block of another kind: the field, its block and line, the
// block named and the kinds the field takes.
inline Lines other_Kind(const std::string& field, const std::string& block, const std::string& place,
                        const std::string& named, const std::string& takes) {
    return {"Error in InputBasis::refuse_Reference_Kind:",
            "Field '" + field + "' of " + block + " (" + place + ") names " + named + " but takes " + takes +
                "! Exit!"};
}

}  // namespace olvex_test

#endif
