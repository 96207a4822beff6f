// A membrane element that collapses during form finding is named as such.
// Between two rings of radius 1 held 4 apart no catenoid exists (a film
// spans rings at most 1.33 times their radius apart): form finding pulls
// the middle ring through the axis, its elements turn inside out, and the
// run ends naming the first collapsed element instead of failing later in
// the solver or on numbers that are none.

#include "unit/formfinding/FormfindingModels.h"

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

using namespace ff_test;
using olvex_test::RunResult;
using olvex_test::run_olvex_on;

TEST(FormfindingCollapse, ElementTurnedInsideOutEndsTheRunNamingIt) {
    // 6 x 2 quads around and along the axis; the rings at z = -2 and 2.
    const int nc = 6, nz = 2;
    const double pi = std::acos(-1.0);
    const std::string model =
        membrane_Head("UPDATED", 0.01, {0.0, 0.0, 1.0}) +
        quad_Mesh(nc, nz, true,
                  [&](int i, int j) {
                      const double a = 2.0 * pi * i / nc;
                      return Point{std::cos(a), std::sin(a), -2.0 + 4.0 * j / nz};
                  },
                  [&](int, int j) { return j == 0 || j == nz; }) +
        formfinding_Tail(20, "1e-8", 20);
    const RunResult r = run_olvex_on(model);
    EXPECT_EQ(r.exit_status, 255) << r.out_err;
    const std::vector<std::string> err = r.err_messages();
    ASSERT_EQ(err.size(), 2u) << r.out_err;
    EXPECT_EQ(err[0], "Error in ElementMembrane1::calc_Geo_Nln_Stiff:");
    // Every element touches the middle ring (nodes 7 to 12); the first one
    // assembled is element 1.
    static const std::regex line(R"(Element (\d+) has collapsed: its area became zero or negative at integration )"
                                 R"(point [1-4] \(current over reference area element (\S+)\)\. Exit!)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(err[1], m, line)) << err[1];
    EXPECT_EQ(std::stoi(m[1]), 1);
    EXPECT_LE(std::stod(m[2]), 0.0);
    EXPECT_EQ(r.out_err.find("has no stiffness"), std::string::npos);
}
