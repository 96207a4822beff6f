// A membrane element that collapses during form finding is named as such.
// Between two rings of radius 1 held 2 or 4 apart no catenoid exists (a film
// spans rings at most 1.33 times their radius apart): form finding pulls the
// middle ring of a 6 x 2 mesh through the axis. Held 2 apart the ring
// settles where the area elements of two integration points per element
// vanish (the minimum of the integrated area); held 4 apart the elements
// turn inside out. Either way the run ends naming the first collapsed
// element, not in the solver ("has no stiffness") or on numbers that are none.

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
    const int nc = 6, nz = 2;
    const double pi = std::acos(-1.0);
    for (double height : {2.0, 4.0}) {
        SCOPED_TRACE(height);
        const std::string model =
            membrane_Head("UPDATED", 0.01, {0.0, 0.0, 1.0}) +
            quad_Mesh(nc, nz, true,
                      [&](int i, int j) {
                          const double a = 2.0 * pi * i / nc;
                          return Point{std::cos(a), std::sin(a), height * (double(j) / nz - 0.5)};
                      },
                      [&](int, int j) { return j == 0 || j == nz; }) +
            formfinding_Tail(20, "1e-8", 20);
        const RunResult r = run_olvex_on(model);
        EXPECT_EQ(r.exit_status, 255) << r.out_err;
        const std::vector<std::string> err = r.err_messages();
        ASSERT_FALSE(err.empty()) << r.out_err;
        // The steps before may warn that they did not reach the accuracy.
        ASSERT_GE(err.size(), 2u) << r.out_err;
        EXPECT_EQ(err[err.size() - 2], "Error in ElementMembrane1::calc_Geo_Nln_Stiff:") << r.out_err;
        static const std::regex line(
            R"(Element (\d+) has collapsed: its area became zero or negative at integration point [1-4] )"
            R"(\(area element (\S+) of the squared lengths of its base vectors, limit 1e-08\)\. Exit!)");
        std::smatch m;
        ASSERT_TRUE(std::regex_match(err.back(), m, line)) << err.back();
        // Elements 1 to 12 all touch the middle ring; the first assembled is named.
        EXPECT_EQ(std::stoi(m[1]), 1);
        EXPECT_LE(std::stod(m[2]), 1e-8);
        EXPECT_EQ(r.out_err.find("has no stiffness"), std::string::npos);
    }
}
