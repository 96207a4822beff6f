// Whole-program runs of NURBS Kirchhoff-Love shells meshed from design
// patches, against closed-form and published reference values.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::run_olvex_on;

namespace {

// Node ID -> the three displacements of the last displacement result of a
// GiD result file.
std::map<int, std::vector<double>> last_Displacements(const std::string& res) {
    std::map<int, std::vector<double>> out;
    const olvex_test::GidResults results = olvex_test::GidResults::parse(res);
    if (!results.has("Displacement")) return out;
    const olvex_test::GidResult& u = results.last("Displacement");
    for (const auto& row : u.nodes)
        if (row.second.size() >= 3) out[row.first] = {row.second[0], row.second[1], row.second[2]};
    return out;
}

// The z displacement of the surface at a knot of a uniform cubic B-spline
// direction: 1/6, 2/3, 1/6 of the three control points around it (the other
// direction interpolates, or enters the same way through `cross`).
double at_Knot(const std::map<int, std::vector<double>>& u, const std::vector<int>& ids) {
    const double N[3] = {1.0 / 6.0, 2.0 / 3.0, 1.0 / 6.0};
    double w = 0.0;
    for (int b = 0; b < 3; ++b) w += N[b] * u.at(ids[static_cast<std::size_t>(b)])[2];
    return w;
}

olvex_test::RunResult run_File(const std::string& path, const std::string& name) {
    const std::string input = olvex_test::read_file(path);
    EXPECT_FALSE(input.empty()) << path;
    return run_olvex_on(input, name);
}

}  // namespace

TEST(NurbsShellRun, NavierPlateOfOnePatch) {
    // examples/nurbs_plate: 11 x 11 control points, the centre at the knot
    // u = v = 0.5 between the control points 4 ... 6 of either direction.
    const olvex_test::RunResult r = run_File(std::string(OLVEX_EXAMPLES) + "/nurbs_plate/nurbs_plate.dat",
                                             "nurbs_plate.dat");
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto u = last_Displacements(r.file("out.post.res"));
    ASSERT_EQ(u.size(), 121u);
    const double N[3] = {1.0 / 6.0, 2.0 / 3.0, 1.0 / 6.0};
    double w = 0.0;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) w += N[a] * N[b] * u.at(11 * (4 + b) + 4 + a + 1)[2];
    // Kirchhoff plate series: 0.0040624 q a^4 / D.
    EXPECT_NEAR(w, -4.0624e-5, 0.01 * 4.0624e-5);
    // The supported edges stay in place.
    for (int k = 1; k <= 11; ++k) EXPECT_EQ(u.at(k)[2], 0.0) << k;
}

TEST(NurbsShellRun, TwoPatchesJoinedByABendingStripBendAsOne) {
    const olvex_test::RunResult r =
        run_File(olvex_test::test_data("data/shell_nurbs_kl/plate_two_patches_strip.dat"), "plate.dat");
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto u = last_Displacements(r.file("out.post.res"));
    ASSERT_EQ(u.size(), 143u);  // 2 x 77 control points, 11 shared
    // The centre lies on the joint edge (u index 6 of the first patch).
    const double w = at_Knot(u, {35, 42, 49});
    EXPECT_NEAR(w, -4.0624e-5, 0.01 * 4.0624e-5);
}

TEST(NurbsShellRun, ScordelisLoRoof) {
    const olvex_test::RunResult r =
        run_File(olvex_test::test_data("data/shell_nurbs_kl/scordelis_lo_roof.dat"), "roof.dat");
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto u = last_Displacements(r.file("out.post.res"));
    ASSERT_EQ(u.size(), 121u);
    // Midpoints of both free edges (u = 0 and u = 1), at v = 0.5.
    EXPECT_NEAR(at_Knot(u, {45, 56, 67}), -0.3006, 0.02 * 0.3006);
    EXPECT_NEAR(at_Knot(u, {55, 66, 77}), -0.3006, 0.02 * 0.3006);
}

TEST(NurbsShellRun, ElasticaOfACantileverStrip) {
    const olvex_test::RunResult r = run_File(olvex_test::test_data("data/shell_nurbs_kl/elastica.dat"), "strip.dat");
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto u = last_Displacements(r.file("out.post.res"));
    ASSERT_EQ(u.size(), 26u);
    // Tip control points (interpolated by the surface), L = 1.
    for (int k : {13, 26}) {
        EXPECT_NEAR(-u.at(k)[2], 0.30172, 0.02 * 0.30172) << k;
        EXPECT_NEAR(-u.at(k)[0], 0.05643, 0.02 * 0.05643) << k;
    }
}
