// A membrane element that collapses during form finding is named as such.
// Between two rings of radius 1 held 2h apart no catenoid exists once h
// exceeds 0.6627 (a film spans rings at most 1.33 times their radius apart):
// form finding pulls the middle of the film through the axis. The shape
// every step ends with is tested before the step is written; the Newton
// iterates between are not (an iterate may pass through a bad shape, see
// geodesic_run_test.cpp). The run ends naming the first collapsed element
// of the step, with the steps before it written, not in the solver ("has no
// stiffness") or on numbers that are none.

#include "unit/control/formfinding/FormfindingModels.h"

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

using namespace ff_test;
using olvex_test::RunResult;
using olvex_test::run_olvex_on;

TEST(FormfindingCollapse, CollapsedElementEndsTheRunNamingIt) {
    struct Case {
        int nc, nz;
        double half_height;
    };
    const double pi = std::acos(-1.0);
    // 6 x 2 quads held 2 apart settle where the area elements of two points
    // per element vanish; held 4 apart the elements turn inside out; the
    // 16 x 6 film between rings at +-0.7 and +-1.0 is pulled through.
    for (const Case& c : {Case{6, 2, 1.0}, Case{6, 2, 2.0}, Case{16, 6, 0.7}, Case{16, 6, 1.0}}) {
        SCOPED_TRACE(std::to_string(c.nc) + " x " + std::to_string(c.nz) + ", rings at +-" +
                     std::to_string(c.half_height));
        const std::string model =
            membrane_Head("UPDATED", 0.01, {0.0, 0.0, 1.0}) +
            quad_Mesh(c.nc, c.nz, true,
                      [&](int i, int j) {
                          const double a = 2.0 * pi * i / c.nc;
                          return Point{std::cos(a), std::sin(a), c.half_height * (2.0 * j / c.nz - 1.0)};
                      },
                      [&](int, int j) { return j == 0 || j == c.nz; }) +
            formfinding_Tail(40, "1e-8", 20);
        const RunResult r = run_olvex_on(model);
        EXPECT_EQ(r.exit_status, 255) << r.out_err;
        const std::vector<std::string> err = r.err_messages();
        // The steps before may warn that they did not reach the accuracy.
        ASSERT_GE(err.size(), 3u) << r.out_err;
        EXPECT_EQ(err[err.size() - 3], "Error in AnalysisFormfinding::solve4FormfindingSteps:") << r.out_err;
        static const std::regex line(
            R"(Element (\d+) has collapsed: its area became zero or negative at integration point [1-4] )"
            R"(\(area element (\S+) of the squared lengths of its base vectors, limit 1e-08\)\.)");
        std::smatch m;
        ASSERT_TRUE(std::regex_match(err[err.size() - 2], m, line)) << err[err.size() - 2];
        EXPECT_GE(std::stoi(m[1]), 1);
        EXPECT_LE(std::stoi(m[1]), c.nc * c.nz);
        EXPECT_LE(std::stod(m[2]), 1e-8);
        static const std::regex closing(R"(The results of step (\d+) are not written\. Exit!)");
        ASSERT_TRUE(std::regex_match(err.back(), m, closing)) << err.back();
        // Every step before the collapsed one is written, that one is not.
        const size_t step = std::stoul(m[1]);
        EXPECT_EQ(displacement_Steps(r.file("out.post.res")).size(), step - 1);
        EXPECT_EQ(r.out_err.find("has no stiffness"), std::string::npos);
        EXPECT_EQ(r.out_err.find("diverges"), std::string::npos);
    }
}
