// A membrane element that collapses during form finding is named as such.
// Between two rings of radius 1 held 2h apart no catenoid exists once h
// exceeds 0.6627 (a film spans rings at most 1.33 times their radius apart):
// form finding pulls the middle of the film through the axis. The shape
// every step ends with is tested before the step is written; the Newton
// iterates between are not (an iterate may pass through a bad shape, see
// geodesic_run_test.cpp). The run ends naming the first collapsed element
// of the step, with the steps before it written, not in the solver ("has no
// stiffness") or on numbers that are none. Each step's reference is the
// shape of the step before, so the shape is judged against the last state
// passed and against its own mean orientation, never a direction in space.

#include "unit/control/formfinding/FormfindingModels.h"

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

using namespace ff_test;
using olvex_test::RunResult;
using olvex_test::run_olvex_on;

namespace {

// The example catenoid (24 x 8 quads between rings of radius 1 at z = +-0.5)
// with every z coordinate scaled: its rings held `factor` times as far apart.
std::string example_Catenoid_Pulled(double factor) {
    const std::string text = olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/formfinding/catenoid.dat");
    static const std::regex node(R"((NODE \d+ X \S+ Y \S+ Z )(\S+))");
    std::string out;
    auto from = text.cbegin();
    for (std::sregex_iterator m(text.begin(), text.end(), node), end; m != end; ++m) {
        out.append(from, (*m)[0].first);
        char z[40];
        std::snprintf(z, sizeof z, "%.17g", factor * std::stod((*m)[2]));
        out += (*m)[1].str() + z;
        from = (*m)[0].second;
    }
    return out.append(from, text.cend());
}

}  // namespace

TEST(FormfindingCollapse, CollapsedElementEndsTheRunNamingIt) {
    struct Case {
        std::string name, model;
        // Where the collapse shows: the step and the element named. The
        // films reach no shape past it; these are the steps and elements
        // the check named when it judged each point against the reference
        // (the shape of the step before): the measure of the surface's own
        // orientation must find each collapse where it was found before.
        size_t step;
        int element;
    };
    const double pi = std::acos(-1.0);
    auto cylinder = [&](int nc, int nz, double half_height) {
        return membrane_Head("UPDATED", 0.01, {0.0, 0.0, 1.0}) +
               quad_Mesh(nc, nz, true,
                         [&](int i, int j) {
                             const double a = 2.0 * pi * i / nc;
                             return Point{std::cos(a), std::sin(a), half_height * (2.0 * j / nz - 1.0)};
                         },
                         [&](int, int j) { return j == 0 || j == nz; }) +
               formfinding_Tail(40, "1e-8", 20);
    };
    // 6 x 2 quads held 2 apart settle where the area elements of two points
    // per element vanish; held 4 apart the elements turn inside out; the
    // 16 x 6 film between rings at +-0.7 and +-1.0 is pulled through. In the
    // example catenoid pulled 1.4 and 2 times apart the quads of the two
    // waist rows become bow ties.
    const std::vector<Case> cases = {
        {"6 x 2, rings at +-1.0", cylinder(6, 2, 1.0), 15, 1},
        {"6 x 2, rings at +-2.0", cylinder(6, 2, 2.0), 3, 1},
        {"16 x 6, rings at +-0.7", cylinder(16, 6, 0.7), 19, 33},
        {"16 x 6, rings at +-1.0", cylinder(16, 6, 1.0), 6, 33},
        {"example catenoid pulled 1.4 times apart", example_Catenoid_Pulled(1.4), 20, 73},
        {"example catenoid pulled 2 times apart", example_Catenoid_Pulled(2.0), 6, 73},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = run_olvex_on(c.model);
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
        EXPECT_EQ(std::stoi(m[1]), c.element);
        EXPECT_LE(std::stod(m[2]), 1e-8);
        static const std::regex closing(R"(The results of step (\d+) are not written\. Exit!)");
        ASSERT_TRUE(std::regex_match(err.back(), m, closing)) << err.back();
        // Every step before the collapsed one is written, that one is not.
        const size_t step = std::stoul(m[1]);
        EXPECT_EQ(step, c.step);
        const olvex_test::GidResults res = olvex_test::GidResults::parse(r.file("out.post.res"));
        EXPECT_EQ(res.named("Displacement").size(), step - 1);
        EXPECT_EQ(r.out_err.find("has no stiffness"), std::string::npos);
        EXPECT_EQ(r.out_err.find("diverges"), std::string::npos);
    }
}
