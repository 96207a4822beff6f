// Design joints of two isogeometric half cylinders that meet along two
// seams: a joint joins one edge and warns of the other coincident edge it
// left open; a second joint of the pair joins that one, whichever way the
// second patch runs, and the closed silo expands as the membrane theory
// says.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using olvex_test::RunResult;

// R 3 m, H 6 m, t 8 mm, E 210 GPa, nu 0.3, inner pressure 100 kPa.
const double kR = 3.0, kH = 6.0, kT = 0.008, kE = 210e9, kP = 1e5;

// One half circle, an exact rational quadratic with a double knot at its
// middle, from angle a0 to a0 + sweep (sweep +-180 degrees), at heights 0
// and H: CTRL_PTS_DEF `id` with u (the angle) fastest.
std::string half_Cylinder_Points(int id, double a0, double sweep) {
    std::ostringstream s;
    s.precision(17);
    s << "CTRL_PTS_DEF " << id << "\n";
    int k = 0;
    const double w = std::sqrt(0.5);
    for (double z : {0.0, kH})
        for (int i = 0; i < 5; ++i) {
            // Even points on the circle, odd ones at the corners of the
            // circumscribed square (distance R sqrt 2, weight sqrt 1/2).
            const double angle = (a0 + sweep * i / 4.0) * M_PI / 180.0;
            const double radius = i % 2 == 0 ? kR : kR * std::sqrt(2.0);
            s << "  CTRLPT " << ++k << "  " << radius * std::cos(angle) << " " << radius * std::sin(angle) << " " << z
              << " " << (i % 2 == 0 ? 1.0 : w) << "\n";
        }
    return s.str() + "\n";
}

// The silo: patch 1 from 0 to 180 degrees, patch 2 from 180 to 360 (or,
// `reversed`, from 0 to -180), base clamped, the inner pressure on both
// (its sign follows each patch's normal: outward for patch 1, inward for
// the reversed patch 2), and the given DE-JOINT lines.
std::string silo(bool reversed, const std::string& joints) {
    std::ostringstream s;
    s << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  PREC = 12\n\nPC-SOLVER 1 : SANDIA_LDL\n\n";
    s << half_Cylinder_Points(1, 0.0, 180.0) << half_Cylinder_Points(2, reversed ? 0.0 : 180.0, reversed ? -180.0 : 180.0);
    s << "NURBS_SETUP 1 : NURBS_SETUP_2D\n  RDIM = 3  NCTRL = 4  MCTRL = 1  PDEG = 2  QDEG = 1\n"
         "  UKNOT = 0.0, 0.0, 0.0, 0.5, 0.5, 1.0, 1.0, 1.0\n  VKNOT = 0.0, 0.0, 1.0, 1.0\n\n";
    for (int id : {1, 2})
        s << "NURBS_TOP " << id << " : NURBS_2D\n  CTRL_PTS = CTRL_PTS_DEF " << id
          << "\n  CTRL_NET = AUTO\n  SETUP = NURBS_SETUP 1\n\n";
    s << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 210e9  NUE = 0.3  DENS = 0.0\n\n"
         "EL-PROP 1 : SHELL_NURBS_KL\n  MAT = EL-MAT 1\n  THICKNESS = 0.008\n  INT_TYPE_SHELL_NURBS_KL = FULL\n\n"
         "EL-PART 1 NAME = silo\n\nDE-ELTOP\n  DE-EL 1  1 1  NURBS_TOP 1\n  DE-EL 2  1 1  NURBS_TOP 2\n\n"
         "DE-REFINEMENT\n  DE-EL 1 dq = 1 ru = 16 rv = 32\n  DE-EL 2 dq = 1 ru = 16 rv = 32\n\n"
      << joints
      << "\nDE-SUP 1  1  v = 0  DISP_X, DISP_Y, DISP_Z, CLAMPED\nDE-SUP 2  2  v = 0  DISP_X, DISP_Y, DISP_Z, CLAMPED\n\n"
      << "DE-LOAD 3 PRES 1  100000.0\nDE-LOAD 4 PRES 2  " << (reversed ? "-100000.0" : "100000.0") << "\n\n"
      << "LD-COM 1\n  TYPE = LD-NODE 3 FAC = 1.0\n  TYPE = LD-NODE 4 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
         "  TYPE = BC-DIRICHLET 2\n\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
         "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
         "  DOMAIN = EL-DOMAIN 1\n\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    return s.str();
}

// The hoop strain u . p / |p|^2 (p the horizontal position) of every
// control point at 1.5 <= z <= 4.5, over the membrane value p R / (E t):
// a uniform expansion moves every control point of the exact circle by the
// same ratio, on the circle or off it.
std::vector<double> hoop_Ratios(const RunResult& run) {
    std::map<int, std::vector<double>> coordinates;
    std::istringstream mesh(run.file("out.post.msh"));
    std::string line;
    bool inside = false;
    while (std::getline(mesh, line)) {
        if (line.find("End Coordinates") != std::string::npos) break;
        if (line.find("Coordinates") != std::string::npos) {
            inside = true;
            continue;
        }
        if (!inside) continue;
        std::istringstream row(line);
        int id = 0;
        double x = 0, y = 0, z = 0;
        if (row >> id >> x >> y >> z) coordinates[id] = {x, y, z};
    }
    const olvex_test::GidResults results = olvex_test::GidResults::parse(run.file("out.post.res"));
    std::vector<double> ratios;
    if (!results.has("Displacement")) return ratios;
    const olvex_test::GidResult& block = results.first("Displacement");
    const double membrane = kP * kR / (kE * kT);
    for (const auto& c : coordinates) {
        const std::vector<double>& p = c.second;
        if (p[2] < 1.5 || p[2] > 4.5) continue;
        const auto u = block.node(c.first);
        ratios.push_back((u[0] * p[0] + u[1] * p[1]) / (p[0] * p[0] + p[1] * p[1]) / membrane);
    }
    return ratios;
}

std::string warnings_Of(const RunResult& run) { return run.out_log + "\n" + run.out_err; }

}  // namespace

// One joint: the seam at 0 degrees is joined, the seam at 180 stays a slit
// of 34 coincident control points (16 spans of degree 2 ... 32 spans of
// degree 2 along v: 34 points); the run warns, naming the joint and its
// line, both elements, both edges and the remedy, and ends 0.
TEST(DesignJointRun, OneJointOfTwoSeamsWarnsOfTheSeamItLeftOpen) {
    const RunResult run = olvex_test::run_olvex_on(silo(false, "DE-JOINT 1  1 2  BS-PAR = 1.0\n"), "silo.dat");
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const std::string text = warnings_Of(run);
    EXPECT_NE(text.find("Warning in DesignJoint::warn_Open_Edges:"), std::string::npos) << text;
    EXPECT_NE(text.find("DE-JOINT 1 (silo.dat line "), std::string::npos) << text;
    EXPECT_NE(text.find("joins DE-EL 1 and DE-EL 2 along one edge; their edges u = 1 of DE-EL 1 and u = 0 of DE-EL 2 "
                        "coincide in 34 nodes but stay unconnected (a slit)."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("A joint joins one edge: to close this one add a second joint of the pair, DE-JOINT <id>  1 2."),
              std::string::npos)
        << text;
}

// Two joints close the silo, with the second patch running either way
// round (the second joint passes over the seam the first one joined): no
// warning, and every control point of the middle height expands by the
// membrane hoop strain p R / (E t) within 2 %, their mean within 0.5 %.
// The reversed pair with one joint warns of its own open seam.
TEST(DesignJointRun, ASecondJointOfThePairClosesTheSecondSeamWhicheverWayThePatchRuns) {
    struct Case {
        const char* name;
        bool reversed;
        const char* second_joint;
    };
    const Case cases[] = {{"same way, 1 2 twice", false, "DE-JOINT 6  1 2\n"},
                          {"same way, 2 1", false, "DE-JOINT 6  2 1\n"},
                          {"reversed, 2 1", true, "DE-JOINT 6  2 1\n"},
                          {"reversed, 1 2 twice", true, "DE-JOINT 6  1 2\n"}};
    for (const Case& c : cases) {
        const RunResult run =
            olvex_test::run_olvex_on(silo(c.reversed, std::string("DE-JOINT 1  1 2  BS-PAR = 1.0\n") + c.second_joint),
                                     "silo.dat");
        ASSERT_EQ(run.exit_status, 0) << c.name << "\n" << run.out_err;
        EXPECT_EQ(warnings_Of(run).find("warn_Open_Edges"), std::string::npos) << c.name;
        const std::vector<double> ratios = hoop_Ratios(run);
        ASSERT_GT(ratios.size(), 100u) << c.name;
        double mean = 0.0;
        for (double r : ratios) {
            EXPECT_NEAR(r, 1.0, 0.02) << c.name;
            mean += r / ratios.size();
        }
        EXPECT_NEAR(mean, 1.0, 0.005) << c.name;
    }
    const RunResult one = olvex_test::run_olvex_on(silo(true, "DE-JOINT 1  1 2  BS-PAR = 1.0\n"), "silo.dat");
    ASSERT_EQ(one.exit_status, 0) << one.out_err;
    EXPECT_NE(warnings_Of(one).find("their edges u = 1 of DE-EL 1 and u = 1 of DE-EL 2 coincide in 34 nodes"),
              std::string::npos)
        << warnings_Of(one);
}
