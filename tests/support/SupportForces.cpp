#include "support/SupportForces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>

namespace olvex_test {

SupportForces support_Forces_Of(const RunResult& r) {
    SupportForces f;
    const std::vector<std::string> log = r.log_messages();
    auto heading = std::find(log.begin(), log.end(), "Summation of Support Forces");
    EXPECT_NE(heading, log.end()) << r.out_log;
    if (heading == log.end() || log.end() - heading < 5) return f;
    std::istringstream sums(std::regex_replace(heading[4], std::regex("\\|"), " "));
    sums >> f.sum[0] >> f.sum[1] >> f.sum[2];
    EXPECT_TRUE(sums) << heading[4];
    const std::vector<std::string> res = split_lines(r.file("out.post.res"));
    auto result = std::find_if(res.begin(), res.end(), [](const std::string& l) {
        return l.rfind("Result \"Support Force\"", 0) == 0;
    });
    EXPECT_NE(result, res.end());
    if (result == res.end()) return f;
    for (auto it = result + 2; it != res.end() && it->rfind("End Values", 0) != 0; ++it) {
        std::istringstream row(*it);
        int node = 0;
        std::vector<double> v(3, 0.0);
        row >> node >> v[0] >> v[1] >> v[2];
        f.at[node] = v;
    }
    return f;
}

}  // namespace olvex_test
