#ifndef OLVEX_TESTS_SUPPORT_BUCKLINGTABLE_H
#define OLVEX_TESTS_SUPPORT_BUCKLINGTABLE_H

// The load factors a linear buckling run logs.

#include "support/OlvexRun.h"

#include <map>
#include <regex>
#include <string>

namespace olvex_test {

// The load factors by mode number, from the rows
// "    k        factor            norm" of the buckling table in out.log.
inline std::map<int, double> buckling_Factors(const RunResult& run) {
    const std::regex row(R"(^\s+([0-9]+)\s+([-+0-9.eE]+)\s+([-+0-9.eE]+)\s*$)");
    std::map<int, double> factors;
    for (const std::string& line : run.log_messages()) {
        std::smatch match;
        if (std::regex_match(line, match, row)) factors[std::stoi(match[1])] = std::stod(match[2]);
    }
    return factors;
}

}  // namespace olvex_test

#endif
