// Published shell benchmarks with assumed shear strains (ANS "Q") and
// enhanced strains (4, 0, 1, 0, 0): the Scordelis-Lo roof of the example
// folder, the pinched cylinder with diaphragms and the pinched hemisphere
// with an 18 degree hole.
//
// Diaphragms hold the displacements and director differences in their plane;
// symmetry planes hold the displacement and the director difference normal
// to them.

#include "runs/elements/Shell8RunModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace shell8_run;

namespace {

// An (n + 1) x (n + 1) grid of nodes, node (i, j) = j (n + 1) + i + 1, with
// one element per cell numbered (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1).
ShellInput grid(int n, const std::function<std::array<double, 3>(double u, double v)>& point) {
    ShellInput m;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) m.nodes.push_back(point(static_cast<double>(i) / n, static_cast<double>(j) / n));
    auto id = [n](int i, int j) { return j * (n + 1) + i + 1; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) m.elements.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)});
    return m;
}

void hold(ShellInput& m, int node, std::vector<int> dofs) {
    std::vector<int>& list = m.held[node];
    for (int d : dofs)
        if (std::find(list.begin(), list.end(), d) == list.end()) list.push_back(d);
}

std::array<double, 3> run_And_Read(const ShellInput& m, int node) {
    const olvex_test::RunResult run = olvex_test::run_olvex_on(m.statics());
    EXPECT_EQ(run.exit_status, 0) << run.out_err;
    return node_Block(run.file("out.post.res"), "Displacement").at(node);
}

}  // namespace

TEST(Shell8Benchmarks, ScordelisLoRoofExample) {
    // The example's quarter roof of 16 x 16 elements: the vertical
    // displacement at the midpoint of the free edge (node 273).
    const std::string input = olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/shell_roof/shell_roof.dat");
    ASSERT_FALSE(input.empty());
    const olvex_test::RunResult run = olvex_test::run_olvex_on(input);
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const auto u = node_Block(run.file("out.post.res"), "Displacement");
    ASSERT_EQ(u.size(), 289u);
    EXPECT_NEAR(u.at(273)[2], -0.3024, 0.02 * 0.3024);
}

TEST(Shell8Benchmarks, PinchedCylinderWithDiaphragms) {
    // Octant: 0 <= x <= 300 (midspan x = 0, diaphragm x = 300), quarter arc
    // from the loaded crown (y = 0) to the plane z = 0.
    const int n = 32;
    const double R = 300.0;
    ShellInput m = grid(n, [R](double u, double v) {
        const double theta = 0.5 * M_PI * v;
        return std::array<double, 3>{300.0 * u, R * std::sin(theta), R * std::cos(theta)};
    });
    m.E = 3e6;
    m.nu = 0.3;
    m.t = 3.0;
    auto id = [n](int i, int j) { return j * (n + 1) + i + 1; };
    for (int j = 0; j <= n; ++j) {
        hold(m, id(n, j), {DISP_Y_, DISP_Z_, DIR_Y_, DIR_Z_});
        hold(m, id(0, j), {DISP_X_, DIR_X_});
    }
    for (int i = 0; i <= n; ++i) {
        hold(m, id(i, 0), {DISP_Y_, DIR_Y_});
        hold(m, id(i, n), {DISP_Z_, DIR_Z_});
    }
    m.node_loads = {{id(0, 0), {0.0, 0.0, -0.25}}};
    EXPECT_NEAR(run_And_Read(m, id(0, 0))[2], -1.8248e-5, 0.04 * 1.8248e-5);
}

TEST(Shell8Benchmarks, PinchedHemisphereWithAnEighteenDegreeHole) {
    // Quarter: longitude 0 .. 90 degrees, latitude from the equator to 72
    // degrees; the equator and the hole are free. Outward load at (R, 0, 0),
    // inward at (0, R, 0).
    const int n = 16;
    const double R = 10.0, top = 72.0 * M_PI / 180.0;
    ShellInput m = grid(n, [R, top](double u, double v) {
        const double phi = 0.5 * M_PI * u, theta = top * v;
        return std::array<double, 3>{R * std::cos(theta) * std::cos(phi), R * std::cos(theta) * std::sin(phi),
                                     R * std::sin(theta)};
    });
    m.E = 6.825e7;
    m.nu = 0.3;
    m.t = 0.04;
    auto id = [n](int i, int j) { return j * (n + 1) + i + 1; };
    for (int j = 0; j <= n; ++j) {
        hold(m, id(0, j), {DISP_Y_, DIR_Y_});
        hold(m, id(n, j), {DISP_X_, DIR_X_});
    }
    // The loads have no vertical resultant: one vertical support takes no force.
    hold(m, id(0, 0), {DISP_Z_});
    m.node_loads = {{id(0, 0), {1.0, 0.0, 0.0}}, {id(n, 0), {0.0, -1.0, 0.0}}};
    const olvex_test::RunResult run = olvex_test::run_olvex_on(m.statics());
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const auto u = node_Block(run.file("out.post.res"), "Displacement");
    EXPECT_NEAR(u.at(id(0, 0))[0], 0.094, 0.03 * 0.094);
    EXPECT_NEAR(u.at(id(n, 0))[1], -0.094, 0.03 * 0.094);
}
