#include "support/SupportForces.h"

#include "support/GidResults.h"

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
    const GidResults res = GidResults::parse(r.file("out.post.res"));
    if (!res.has("Support Force")) {
        ADD_FAILURE() << "no result \"Support Force\" in out.post.res";
        return f;
    }
    const GidResult& forces = res.first("Support Force");
    for (const auto& row : forces.nodes) {
        const std::array<double, 3> v = forces.node(row.first);
        f.at[row.first] = std::vector<double>(v.begin(), v.end());
    }
    return f;
}

std::vector<SupportForces> support_Force_Steps_Of(const RunResult& r) {
    std::vector<SupportForces> steps;
    const std::vector<std::string> log = r.log_messages();
    for (auto heading = log.begin(); heading != log.end(); ++heading) {
        if (*heading != "Summation of Support Forces" || log.end() - heading < 5) continue;
        SupportForces f;
        std::istringstream sums(std::regex_replace(heading[4], std::regex("\\|"), " "));
        sums >> f.sum[0] >> f.sum[1] >> f.sum[2];
        EXPECT_TRUE(sums) << heading[4];
        steps.push_back(f);
    }
    const GidResults res = GidResults::parse(r.file("out.post.res"));
    const std::vector<const GidResult*> blocks = res.named("Support Force");
    EXPECT_EQ(blocks.size(), steps.size()) << "result blocks against summations";
    for (size_t k = 0; k < blocks.size() && k < steps.size(); ++k)
        for (const auto& row : blocks[k]->nodes) {
            const std::array<double, 3> v = blocks[k]->node(row.first);
            steps[k].at[row.first] = std::vector<double>(v.begin(), v.end());
        }
    return steps;
}

}  // namespace olvex_test
