// What each element load is on each element kind, through the sum of the
// support forces of a plate held at every loaded node: the SHELL8 pressure
// as a traction in the element frame (D1 along g1, D3 along g1 x g2, on the
// reference surface), the SHELL8 dead load as mass times VAL, and the
// SHELL_NURBS_KL dead load and pressure per unit area.

#include "runs/elements/Shell8RunModels.h"
#include "support/SupportForces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace shell8_run;

namespace {

// The plate 2 x 1 m (normal +z) of 8 x 4 SHELL8 quadrilaterals numbered
// (x+, y+), (x-, y+), (x-, y-), (x+, y-): g1 runs from the second node to
// the first (+x), g2 from the fourth to the first (+y). `clockwise`
// numbers every element the other way round and `triangles` cuts each
// square in two, counter-clockwise. t = 10 mm, density 2500. Every
// displacement is held, so the support forces carry the whole load.
ShellInput plate(bool clockwise, bool triangles) {
    ShellInput m;
    m.E = 70e9;
    m.nu = 0.22;
    m.rho = 2500.0;
    m.t = 0.01;
    m.eas = triangles ? "0, 0, 0, 0, 0" : "4, 0, 1, 0, 0";
    const int nx = 8, ny = 4;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) m.nodes.push_back({2.0 * i / nx, 1.0 * j / ny, 0.0});
    auto id = [&](int i, int j) { return j * (nx + 1) + i + 1; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int a = id(i + 1, j + 1), b = id(i, j + 1), c = id(i, j), d = id(i + 1, j);
            if (triangles) {
                m.elements.push_back({c, d, a});
                m.elements.push_back({c, a, b});
            } else if (clockwise) {
                m.elements.push_back({a, d, c, b});
            } else {
                m.elements.push_back({a, b, c, d});
            }
        }
    for (int k = 1; k <= (nx + 1) * (ny + 1); ++k) m.held[k] = {DISP_X_, DISP_Y_, DISP_Z_};
    return m;
}

// The load the structure carries: minus the summed support forces.
std::array<double, 3> carried(const std::string& input) {
    std::string text = input;
    text.replace(text.find("DISP = 1"), 8, "DISP = 1  SUPPORT_FORCE = 1  PREC = 14");
    const olvex_test::RunResult run = olvex_test::run_olvex_on(text);
    EXPECT_EQ(run.exit_status, 0) << run.out_err;
    const olvex_test::SupportForces forces = olvex_test::support_Forces_Of(run);
    return {-forces.sum[0], -forces.sum[1], -forces.sum[2]};
}

}  // namespace

TEST(ElementLoadKindsRun, Shell8PressureIsATractionInTheElementFrameAndDeadIsMassTimesVal) {
    struct Case {
        const char* name;
        bool clockwise, triangles;
        const char* type_line;
        double fx, fy, fz;  // the carried load
    };
    const double s = std::sqrt(0.5);
    // Area 2 m^2; VAL -1000 times the unit direction in the element frame.
    const Case cases[] = {
        // D3 = -1: -1000 * -1 along +z on 2 m^2, the plate pushed up.
        {"D3 = -1, VAL = -1000", false, false, "PRES D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = -1000.0", 0.0, 0.0, 2000.0},
        // The docs' worked line: straight down.
        {"D3 = 1, VAL = -1000", false, false, "PRES D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = -1000.0", 0.0, 0.0, -2000.0},
        // D1 = 1: along g1 = +x, in the plane, no pressure.
        {"D1 = 1", false, false, "PRES D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = -1000.0", -2000.0, 0.0, 0.0},
        // D1 = D3 = 1: the unit direction (1, 0, 1)/sqrt 2: 1414 N along -x and down.
        {"D1 = D3 = 1", false, false, "PRES D1 = 1.0 D2 = 0.0 D3 = 1.0 VAL = -1000.0", -2000.0 * s, 0.0, -2000.0 * s},
        // Numbered (x+, y+), (x+, y-), (x-, y-), (x-, y+): g1 from the
        // second node to the first is +y, g2 from the fourth to the first +x,
        // the normal g1 x g2 = -z.
        {"D1 = D3 = 1, clockwise", true, false, "PRES D1 = 1.0 D2 = 0.0 D3 = 1.0 VAL = -1000.0", 0.0, -2000.0 * s,
         2000.0 * s},
        // Triangles (x-, y-), (x+, y-), (x+, y+) with g1 along +x and
        // (x-, y-), (x+, y+), (x-, y+) with g1 along the diagonal (1, 1)/sqrt 2,
        // 1 m^2 each: in the plane -1000 s ((1, 0) + (s, s)).
        {"D1 = D3 = 1, triangles", false, true, "PRES D1 = 1.0 D2 = 0.0 D3 = 1.0 VAL = -1000.0",
         -1000.0 * s * (1.0 + s), -1000.0 * s * s, -2000.0 * s},
        // Self-weight: 2500 * 0.01 * 9.81 * 2 = 490.5 N down.
        {"DEAD", false, false, "DEAD D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 9.81", 0.0, 0.0, -490.5},
        // Snow, on the area projected normal to its direction, either numbering.
        {"SNOW, clockwise", true, false, "SNOW D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 1000.0", 0.0, 0.0, -2000.0},
    };
    for (const Case& c : cases) {
        ShellInput m = plate(c.clockwise, c.triangles);
        m.load_blocks = std::string("LD-ELEM 2 PART = 1\n  TYPE = ") + c.type_line + "\n\n";
        m.load_case_lines = "  TYPE = LD-ELEM 2 FAC = 1.0\n";
        const auto f = carried(m.statics());
        EXPECT_NEAR(f[0], c.fx, 0.01) << c.name;
        EXPECT_NEAR(f[1], c.fy, 0.01) << c.name;
        EXPECT_NEAR(f[2], c.fz, 0.01) << c.name;
    }
}

namespace {

// The plate 2 x 1 m as one SHELL_NURBS_KL patch (u along x, v along y, the
// normal g1 x g2 along +z), t = 10 mm, density 2500, simply supported on
// its edges and held in its plane at two corners.
std::string nurbs_Plate(const std::string& type_line) {
    return "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n\nPC-SOLVER 1 : SANDIA_LDL\n\n"
           "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 70e9  NUE = 0.22  DENS = 2500.0\n\n"
           "EL-PROP 1 : SHELL_NURBS_KL\n  MAT = EL-MAT 1\n  THICKNESS = 0.01\n  INT_TYPE_SHELL_NURBS_KL = FULL\n\n"
           "EL-PART 1 NAME = plate\n\n"
           "DE-COOR\n  DE-NODE 1  0.0 0.0 0.0\n  DE-NODE 2  2.0 0.0 0.0\n  DE-NODE 3  0.0 1.0 0.0\n"
           "  DE-NODE 4  2.0 1.0 0.0\n\n"
           "DE-ELTOP\n  DE-EL 1  1 1  DE-NODES 1 2 3 4\n\n"
           "DE-REFINEMENT\n  DE-EL 1 dp = 1 dq = 1 ru = 4 rv = 2\n\n"
           "DE-SUP 1  1  u = 0  DISP_Z\nDE-SUP 2  1  u = 1  DISP_Z\nDE-SUP 3  1  v = 0  DISP_Z\n"
           "DE-SUP 4  1  v = 1  DISP_Z\nDE-SUP 5  1  u = 0  v = 0  DISP_X, DISP_Y\nDE-SUP 6  1  u = 1  v = 0  DISP_Y\n\n"
           "LD-ELEM 7 PART = 1\n  TYPE = " + type_line + "\n\n"
           "LD-COM 1\n  TYPE = LD-ELEM 7 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n"
           "  TYPE = BC-DIRICHLET 3\n  TYPE = BC-DIRICHLET 4\n  TYPE = BC-DIRICHLET 5\n  TYPE = BC-DIRICHLET 6\n\n"
           "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
           "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
           "  DOMAIN = EL-DOMAIN 1\n\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
}

}  // namespace

TEST(ElementLoadKindsRun, NurbsShellDeadIsValPerAreaAndPressureFollowsTheNormal) {
    struct Case {
        const char* name;
        const char* type_line;
        double fz;
    };
    const Case cases[] = {
        // 9.81 per m^2 on 2 m^2: 19.62 N; density and thickness do not enter.
        {"DEAD 9.81", "DEAD D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 9.81", -19.62},
        // Self-weight of 10 mm glass: VAL = 25 kg/m^2 * 9.81 = 245.25, 490.5 N.
        {"DEAD rho t g", "DEAD D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 245.25", -490.5},
        // -1000 along the normal +z on 2 m^2; the direction is not used.
        {"PRES", "PRES D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = -1000.0", -2000.0},
    };
    for (const Case& c : cases) {
        const auto f = carried(nurbs_Plate(c.type_line));
        EXPECT_NEAR(f[0], 0.0, 0.01) << c.name;
        EXPECT_NEAR(f[1], 0.0, 0.01) << c.name;
        EXPECT_NEAR(f[2], c.fz, 0.01) << c.name;
    }
}
