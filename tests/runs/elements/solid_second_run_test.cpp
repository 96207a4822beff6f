// Whole-program runs of the ten-node tetrahedra, the pentahedra and the
// solids' temperature loads and nonlinear stiffness. The models were written
// by tests/data/solids_second/gen_solids.py; the cantilevers were run once
// in CalculiX 2.20 (C3D10, and C3D8 on the same repeated-node connectivity
// for the pentahedra), whose inputs and printed displacements are kept there.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::RunResult;

namespace {

using Point = std::array<double, 3>;

std::string data(const std::string& name) {
    return olvex_test::read_file(olvex_test::test_data("data/solids_second/" + name));
}

// Node coordinates of an input file.
std::map<int, Point> node_Coordinates(const std::string& input) {
    std::map<int, Point> nodes;
    std::regex node_line(R"(^\s*NODE (\d+) X (\S+) Y (\S+) Z (\S+))");
    std::istringstream in(input);
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, node_line))
            nodes[std::stoi(m[1])] = {std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
    return nodes;
}

// The last displacement block of the GiD results.
std::map<int, Point> last_Displacements(const std::string& res) {
    std::map<int, Point> u;
    const olvex_test::GidResults results = olvex_test::GidResults::parse(res);
    if (!results.has("Displacement")) return u;
    const olvex_test::GidResult& last = results.last("Displacement");
    for (const auto& row : last.nodes)
        if (row.second.size() >= 3) u[row.first] = {row.second[0], row.second[1], row.second[2]};
    return u;
}

// Every value of the stress results (all Gauss-point blocks).
std::vector<double> stress_Values(const std::string& res) {
    std::vector<double> values;
    const olvex_test::GidResults gid = olvex_test::GidResults::parse(res);
    for (const olvex_test::GidResult& block : gid.all())
        if (block.location == "OnGaussPoints")
            for (const std::vector<double>& row : block.rows)
                if (!row.empty()) values.push_back(row.back());
    return values;
}

// The displacement table CalculiX printed.
std::map<int, Point> ccx_Displacements(const std::string& text) {
    std::map<int, Point> u;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        int id;
        double x, y, z;
        if (std::sscanf(line.c_str(), "%d %lf %lf %lf", &id, &x, &y, &z) == 4) u[id] = {x, y, z};
    }
    return u;
}

}  // namespace

TEST(SolidSecondRun, FreeThermalExpansionOnRollersOfEverySolidKind) {
    // T = 100, alpha 1e-5: u = alpha T x at every node and no stress.
    for (const char* kind : {"hexa8", "hexa8eas9", "hexa20", "tetra10", "penta"}) {
        SCOPED_TRACE(kind);
        const std::string input = data(std::string("thermal_") + kind + ".dat");
        const RunResult run = olvex_test::run_olvex_on(input);
        ASSERT_EQ(run.exit_status, 0) << run.out_err;
        const auto nodes = node_Coordinates(input);
        const auto u = last_Displacements(run.file("out.post.res"));
        ASSERT_EQ(u.size(), nodes.size());
        for (const auto& n : nodes)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(u.at(n.first)[k], 1e-3 * n.second[k], 1e-10 * 2e-3) << "node " << n.first << " " << k;
        const std::vector<double> stresses = stress_Values(run.file("out.post.res"));
        EXPECT_GE(stresses.size(), 10u);
        for (double s : stresses) EXPECT_LT(std::fabs(s), 1e-9);
    }
}

TEST(SolidSecondRun, CantileversAgreeWithCalculix) {
    const struct {
        const char* model;
        const char* ccx;
        size_t nodes;
    } cases[] = {{"cantilever_tetra10.dat", "cantilever_c3d10.ccx_results.txt", 45},
                 {"cantilever_penta.dat", "cantilever_c3d8_degenerate.ccx_results.txt", 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        const RunResult run = olvex_test::run_olvex_on(data(c.model));
        ASSERT_EQ(run.exit_status, 0) << run.out_err;
        const auto u = last_Displacements(run.file("out.post.res"));
        const auto ref = ccx_Displacements(data(c.ccx));
        ASSERT_EQ(ref.size(), c.nodes);
        double scale = 0.0;
        for (const auto& r : ref)
            for (double v : r.second) scale = std::max(scale, std::fabs(v));
        ASSERT_GT(scale, 1e-3);
        // CalculiX prints seven digits.
        for (const auto& r : ref)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(u.at(r.first)[k], r.second[k], 1e-6 * scale) << r.first;
    }
    // The pentahedra are written as 8-node hexahedra with repeated nodes.
    const RunResult run = olvex_test::run_olvex_on(data("cantilever_penta.dat"));
    EXPECT_NE(run.file("out.post.msh").find("  1  1  2  3  3  4  5  6  6  1"), std::string::npos);
}

TEST(SolidSecondRun, LargeDeflectionCantileverFollowsTheElastica) {
    // P L^2 / EI = 1: tip deflection w / L = 0.3017, shortening u / L = 0.0564.
    const std::string input = data("elastica_hexa20.dat");
    const RunResult run = olvex_test::run_olvex_on(input);
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const auto nodes = node_Coordinates(input);
    const auto u = last_Displacements(run.file("out.post.res"));
    double w = 0.0, shortening = 0.0;
    int count = 0;
    for (const auto& n : nodes)
        if (std::fabs(n.second[0] - 10.0) < 1e-9) {
            w += -u.at(n.first)[2];
            shortening += -u.at(n.first)[0];
            ++count;
        }
    ASSERT_EQ(count, 8);
    EXPECT_NEAR(w / count / 10.0, 0.3017, 0.02 * 0.3017);
    EXPECT_NEAR(shortening / count / 10.0, 0.0564, 0.03 * 0.0564);
}

TEST(SolidSecondRun, ThermalExampleExpandsFreely) {
    const std::string input =
        olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/solids_thermal/solids_thermal.dat");
    ASSERT_FALSE(input.empty());
    const RunResult run = olvex_test::run_olvex_on(input);
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const auto nodes = node_Coordinates(input);
    const auto u = last_Displacements(run.file("out.post.res"));
    ASSERT_EQ(u.size(), nodes.size());
    for (const auto& n : nodes)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(u.at(n.first)[k], 1e-3 * n.second[k], 1e-12) << n.first;
    // Both element kinds write their stresses, all (numerically) zero.
    const std::string res = run.file("out.post.res");
    const olvex_test::GidResults gid = olvex_test::GidResults::parse(res);
    EXPECT_TRUE(gid.has_point_set("Tetrahedra4"));
    EXPECT_TRUE(gid.has_point_set("Hexahedra8"));
    for (double s : stress_Values(res)) EXPECT_LT(std::fabs(s), 1e-9);
}
