// The optimization-driven control problem from an input file: a membrane
// strip 10 x 1 pulled along x, integrated by linear Newmark (dt = 0.05, end
// 0.5) while steepest descent (fixed step 0.1 along x of the right edge)
// acts whenever the strain energy exceeds OBJ_LIMIT, each change applied in
// thirds over UPD_DUR = 0.15. "UpdatedDisplacement" minus "Displacement" of
// a step is the design change so far: 0 before the first optimization step,
// then a third of each step's change per update step.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>

namespace {

// x of every node of every vector result: (name, step, node) -> x.
std::map<std::tuple<std::string, int, int>, double> results_Of(const std::string& res) {
    std::map<std::tuple<std::string, int, int>, double> out;
    const olvex_test::GidResults gid = olvex_test::GidResults::parse(res);
    for (const olvex_test::GidResult& block : gid.all()) {
        if (block.type != "Vector" || block.location != "OnNodes") continue;
        for (const auto& row : block.nodes)
            if (!row.second.empty())
                out[std::make_tuple(block.name, static_cast<int>(block.step), row.first)] = row.second[0];
    }
    return out;
}

}  // namespace

TEST(ControlOptRun, AdaptiveStripWritesUpdatedDisplacements) {
    const auto r = olvex_test::run_olvex_on(
        olvex_test::read_file(olvex_test::test_data("data/control/adaptive_strip.dat")));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto res = results_Of(r.file("out.post.res"));
    // Steps 1 .. 14: optimization steps after steps 3, 7 and 11, each
    // applied over the next three steps; the first two move the edge by the
    // fixed step 0.1, the third by 0.05 to its bound (L = 9.75). The run ends
    // at the first t >= 0.5 after an update phase.
    const std::map<int, double> change = {{1, 0.0},        {2, 0.0},          {3, 0.0},          {4, -0.1 / 3},
                                          {5, -0.2 / 3},   {6, -0.1},         {7, -0.1},         {8, -0.4 / 3},
                                          {9, -0.5 / 3},   {10, -0.2},        {11, -0.2},        {12, -0.2 - 0.05 / 3},
                                          {13, -0.2 - 0.1 / 3}, {14, -0.25}};
    for (const auto& step : change) {
        for (int node = 1; node <= 4; ++node) {
            const auto updated = res.find(std::make_tuple("UpdatedDisplacement", step.first, node));
            const auto disp = res.find(std::make_tuple("Displacement", step.first, node));
            ASSERT_NE(updated, res.end()) << "step " << step.first << " node " << node;
            ASSERT_NE(disp, res.end()) << "step " << step.first << " node " << node;
            const double expected = (node == 2 || node == 3) ? step.second : 0.0;
            EXPECT_NEAR(updated->second - disp->second, expected, 1e-7) << "step " << step.first << " node " << node;
        }
    }
    EXPECT_EQ(res.count(std::make_tuple("UpdatedDisplacement", 15, 1)), 0u);
    int iterations = 0;
    for (const std::string& line : r.log_messages())
        if (line.find("OptProblemNandSteepDesc: performing iteration step") != std::string::npos) ++iterations;
    EXPECT_EQ(iterations, 3);
}
