// Three-node director shells with the assumed transverse shear tied along
// their edges and their own condensed thickness strain: the simply
// supported glass panel converges to Navier's plate on meshes of
// triangles (either diagonal, thick and thin), and a single free triangle
// held 3-2-1 follows a prescribed rigid turn without support forces.

#include "runs/elements/Shell8RunModels.h"
#include "support/SupportForces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace shell8_run;

namespace {

// Navier's series for the centre deflection of the simply supported plate
// a x b under the uniform load q (Kirchhoff theory):
// w = 16 q / (pi^6 D) sum_{m, n odd} sin(m pi/2) sin(n pi/2) / (m n (m^2/a^2 + n^2/b^2)^2).
double navier_Centre(double a, double b, double q, double E, double nu, double t) {
    const double D = E * t * t * t / (12.0 * (1.0 - nu * nu));
    double sum = 0.0;
    for (int m = 1; m <= 401; m += 2)
        for (int n = 1; n <= 401; n += 2) {
            const double sign = ((m / 2 + n / 2) % 2 == 0) ? 1.0 : -1.0;
            const double k = m * m / (a * a) + n * n / (b * b);
            sum += sign / (m * n * k * k);
        }
    return 16.0 * q / (std::pow(M_PI, 6) * D) * sum;
}

// The glass panel 2 x 1 m, E 70 GPa, nu 0.22, on nx x ny squares each cut
// into two triangles (`diagonal` 0: from the square's lower left corner,
// 1: from its lower right), counter-clockwise seen from +z; hard simple
// support: DISP_Z on the edges and the director difference along each edge
// held; q = 1 kPa down. Returns the centre deflection (negative: down).
double panel_Centre(int nx, int ny, int diagonal, double t) {
    const double a = 2.0, b = 1.0;
    ShellInput m;
    m.E = 70e9;
    m.nu = 0.22;
    m.t = t;
    m.ans = "Q";
    m.eas = "0, 0, 0, 0, 0";
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) m.nodes.push_back({a * i / nx, b * j / ny, 0.0});
    auto id = [&](int i, int j) { return j * (nx + 1) + i + 1; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int p = id(i, j), q = id(i + 1, j), r = id(i + 1, j + 1), s = id(i, j + 1);
            if (diagonal == 0) {
                m.elements.push_back({p, q, r});
                m.elements.push_back({p, r, s});
            } else {
                m.elements.push_back({p, q, s});
                m.elements.push_back({q, r, s});
            }
        }
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            std::vector<int> dofs;
            if (j == 0 || j == ny) dofs.push_back(DIR_X_);
            if (i == 0 || i == nx) dofs.push_back(DIR_Y_);
            if (dofs.empty()) continue;
            dofs.push_back(DISP_Z_);
            m.held[id(i, j)] = dofs;
        }
    m.held[id(0, 0)].insert(m.held[id(0, 0)].end(), {DISP_X_, DISP_Y_});
    m.held[id(nx, 0)].push_back(DISP_Y_);
    m.load_blocks = "LD-ELEM 2 PART = 1\n  TYPE = PRES D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = -1000.0\n\n";
    m.load_case_lines = "  TYPE = LD-ELEM 2 FAC = 1.0\n";
    const olvex_test::RunResult run = olvex_test::run_olvex_on(m.statics());
    EXPECT_EQ(run.exit_status, 0) << run.out_err;
    const auto u = node_Block(run.file("out.post.res"), "Displacement");
    const auto centre = u.find(id(nx / 2, ny / 2));
    return centre == u.end() ? 0.0 : centre->second[2];
}

}  // namespace

// Navier: 1.6523 mm at t = 10 mm, 206.5 mm at t = 2 mm (the plate's
// transverse shear adds less than 0.1 %). The triangles come within 10 %
// on 40 x 20 x 2 and 5 % on 80 x 40 x 2, the error falling with the mesh.
TEST(Shell8TriangleRuns, GlassPanelOfTrianglesConvergesToNavier) {
    for (double t : {0.01, 0.002}) {
        const double navier = navier_Centre(2.0, 1.0, 1000.0, 70e9, 0.22, t);
        for (int diagonal = 0; diagonal < 2; ++diagonal) {
            const double coarse = -panel_Centre(40, 20, diagonal, t) / navier;
            const double fine = -panel_Centre(80, 40, diagonal, t) / navier;
            const std::string what =
                "t " + num(t) + " diagonal " + std::to_string(diagonal) + ": " + num(coarse) + ", " + num(fine);
            EXPECT_NEAR(coarse, 1.0, 0.10) << what;
            EXPECT_NEAR(fine, 1.0, 0.05) << what;
            EXPECT_LT(std::fabs(fine - 1.0), std::fabs(coarse - 1.0)) << what;
        }
    }
}

// One free triangle in a tilted plane, held 3-2-1 at the values of a small
// rigid turn about an axis through the origin: the run solves (no further
// zero-energy mode), every node follows the turn and no support force is
// left.
TEST(Shell8TriangleRuns, FreeTriangleHeldThreeTwoOneFollowsARigidTurnWithoutSupportForces) {
    ShellInput m;
    m.E = 2.1e11;
    m.nu = 0.3;
    m.t = 0.05;
    m.ans = "Q";
    m.eas = "0, 0, 0, 0, 0";
    m.nodes = {{0.0, 0.0, 0.0}, {1.5, 0.2, 0.3}, {0.3, 1.2, -0.4}};
    m.elements = {{1, 2, 3}};
    const double angle = 1e-3, axis[3] = {1.0 / 3, 2.0 / 3, 2.0 / 3};
    auto turn = [&](const std::array<double, 3>& p) {
        return std::array<double, 3>{angle * (axis[1] * p[2] - axis[2] * p[1]),
                                     angle * (axis[2] * p[0] - axis[0] * p[2]),
                                     angle * (axis[0] * p[1] - axis[1] * p[0])};
    };
    const auto u1 = turn(m.nodes[0]), u2 = turn(m.nodes[1]), u3 = turn(m.nodes[2]);
    m.prescribed[1] = {{DISP_X_, u1[0]}, {DISP_Y_, u1[1]}, {DISP_Z_, u1[2]}};
    m.prescribed[2] = {{DISP_Y_, u2[1]}, {DISP_Z_, u2[2]}};
    m.prescribed[3] = {{DISP_Z_, u3[2]}};
    std::string input = m.statics();
    input.replace(input.find("DISP = 1"), 8, "DISP = 1  SUPPORT_FORCE = 1  PREC = 14");
    const olvex_test::RunResult run = olvex_test::run_olvex_on(input);
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const auto u = node_Block(run.file("out.post.res"), "Displacement");
    for (int k = 0; k < 3; ++k) {
        const auto expected = turn(m.nodes[k]);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(u.at(k + 1)[i], expected[i], 1e-9 * angle) << "node " << k + 1;
    }
    // A force of the element's stiffness on the turn's size would be
    // E t L angle ~ 1e7 N: none is left beyond round-off.
    const olvex_test::SupportForces forces = olvex_test::support_Forces_Of(run);
    ASSERT_FALSE(forces.at.empty());
    for (const auto& row : forces.at)
        for (double f : row.second) EXPECT_LE(std::fabs(f), 1e-6) << "node " << row.first;
}
