// Nonlinear statics accepts no converged state that turns an element inside
// out. A prescribed displacement (SPC-NONZERO) acts in full in the first step
// and Newton's method starts from the unturned geometry, so a large turn or
// stroke in one step can meet the residual on a state no deformation reaches:
// a shell director against or in its current surface, a solid point with
// det F <= 0. Such a state ends the run naming the element, the step and the
// analysis; the same turn applied over several analyses is right.

#include "runs/elements/Shell8RunModels.h"
#include "support/GidResults.h"
#include "support/OlvexRun.h"
#include "support/RotationMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

using namespace shell8_run;
using olvex_test::RunResult;

namespace {

const double kPi = 3.14159265358979323846;

// The strip: L = 12, b = 1, t = 0.1, E = 1.2e6, nu = 0, 16 x 1 elements,
// clamped at x = 0 (nodes 1 and 18); tip nodes 17 and 34.
const int kNx = 16;
const double kL = 12.0, kT = 0.1;

ShellInput strip() { return clamped_Strip(kNx, kL, 1.2e6, kT); }

// The tip directors turned by theta about -y (the tip rises for theta > 0):
// the director, t / 2 times the unit normal (0, 0, 1), becomes
// t / 2 (-sin theta, 0, cos theta).
std::map<int, double> turned_Director(double theta) {
    return {{DIR_X_, -0.5 * kT * std::sin(theta)}, {DIR_Y_, 0.0}, {DIR_Z_, 0.5 * kT * (std::cos(theta) - 1.0)}};
}

std::string nonlinear_Analysis(int id, int load_case) {
    return "PC-ANALYSIS " + std::to_string(id) +
           " : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1\n  PATHCONTROL = FORCE\n  OUTPUT = PC-OUT 1\n"
           "  COMPCASE = LD-COM " +
           std::to_string(load_case) +
           "\n  DOMAIN = EL-DOMAIN 1\n  CURVE = LD-CURVE 1\n  NUM_STEP = 1\n  MAX_ITER_EQUILIBRIUM = 50\n"
           "  EQUILIBRIUM_ACCURACY = 1e-8\n\n";
}

std::string one_Analysis(const ShellInput& m) {
    return m.model() + "PC-SOLVER 1 : SANDIA_LDL\n\n" + nonlinear_Analysis(1, 1) +
           "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
}

// The model's strip with its tip turned by theta in one step.
std::string strip_Turned(double theta) {
    ShellInput m = strip();
    m.prescribed[kNx + 1] = turned_Director(theta);
    m.prescribed[2 * kNx + 2] = turned_Director(theta);
    return one_Analysis(m);
}

// A 2 x 2 plate [0, 2] x [0, 2] stretched by 1 % along x and turned as a
// rigid body by the rotation R: every node's displacement R (S X) - X is
// prescribed, its director is free.
std::string plate_Turned(const double R[3][3]) {
    ShellInput m;
    m.E = 1.0e4;
    m.nu = 0.3;
    m.t = 0.1;
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 2; ++i) m.nodes.push_back({1.0 * i, 1.0 * j, 0.0});
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) m.elements.push_back({3 * j + i + 1, 3 * j + i + 2, 3 * j + i + 5, 3 * j + i + 4});
    for (int k = 0; k < 9; ++k) {
        const double X[3] = {1.01 * m.nodes[k][0], m.nodes[k][1], m.nodes[k][2]};
        std::map<int, double> u;
        for (int r = 0; r < 3; ++r)
            u[r] = R[r][0] * X[0] + R[r][1] * X[1] + R[r][2] * X[2] - m.nodes[k][static_cast<size_t>(r)];
        m.prescribed[k + 1] = u;
    }
    return one_Analysis(m);
}

// The unit cube as one hexahedron, its bottom held in z (and enough in x
// and y against rigid motions), its top pushed down by `stroke`.
std::string cube_Pushed(double stroke) {
    std::ostringstream m;
    m << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n\nPC-SOLVER 1 : SANDIA_LDL\n\n"
      << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 0.0\n\n"
      << "EL-PROP 1 : SOLIDHEXA1\n  INT_TYPE_HEXA = FULL\n  MAT = EL-MAT 1\n  EAS = 0\n\n"
      << "EL-PART 1 NAME = cube\n\nND-COOR\n";
    const double xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int z = 0; z < 2; ++z)
        for (int k = 0; k < 4; ++k)
            m << "  NODE " << 4 * z + k + 1 << " X " << xy[k][0] << " Y " << xy[k][1] << " Z " << z << "\n";
    m << "\nEL-TOP 1\n  NEL 1 1 1 1 2 3 4 5 6 7 8\n\n"
      << "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_Y DISP_Z\n  NODE 3 DISP_Z\n"
         "  NODE 4 DISP_X DISP_Z\n  NODE 5 DISP_X DISP_Y\n  NODE 6 DISP_Y\n  NODE 8 DISP_X\n\n"
      << "BC-DIRICHLET 2 : SPC-NONZERO\n";
    for (int k = 5; k <= 8; ++k) m << "  NODE " << k << " DISP_Z = " << -stroke << "\n";
    m << "\nLD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 1.0 VAL = 1.0\n\n"
      << "LD-COM 1\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
      << nonlinear_Analysis(1, 1) << "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    return m.str();
}

// One tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1), its base held, its apex
// pushed down by `stroke` (free across).
std::string tetra_Pushed(double stroke) {
    return "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n\nPC-SOLVER 1 : SANDIA_LDL\n\n"
           "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 0.0\n\n"
           "EL-PROP 1 : SOLIDTETRA1\n  INT_TYPE_TETRA = FULL\n  MAT = EL-MAT 1\n\nEL-PART 1 NAME = tetra\n\n"
           "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n  NODE 3 X 0.0 Y 1.0 Z 0.0\n"
           "  NODE 4 X 0.0 Y 0.0 Z 1.0\n\nEL-TOP 1\n  NEL 1 1 1 1 2 3 4\n\n"
           "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_X DISP_Y DISP_Z\n"
           "  NODE 3 DISP_X DISP_Y DISP_Z\n\nBC-DIRICHLET 2 : SPC-NONZERO\n  NODE 4 DISP_Z = " +
           num(-stroke) +
           "\n\nLD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 1.0 VAL = 1.0\n\n"
           "LD-COM 1\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n" +
           nonlinear_Analysis(1, 1) + "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
}

}  // namespace

TEST(InsideOutRun, ATurnOrStrokeInOneStepThatTurnsAnElementInsideOutEndsTheRun) {
    const double third = 1.0 / std::sqrt(3.0);
    const double diagonal[3] = {third, third, third}, y_axis[3] = {0.0, 1.0, 0.0};
    double R120[3][3], R90[3][3];
    olvex_test::rotation_Matrix(2.0 * kPi / 3.0, diagonal, R120);
    olvex_test::rotation_Matrix(kPi / 2.0, y_axis, R90);
    struct Case {
        const char* name;
        std::string input;
        const char* element_line;  // the start of the line naming the element
    };
    const Case cases[] = {
        {"strip turned 162 degrees", strip_Turned(162.0 * kPi / 180.0), "Element 16 (SHELL8) is turned inside out"},
        {"strip turned 180 degrees", strip_Turned(kPi), "Element 16 (SHELL8) is turned inside out"},
        {"plate turned 120 degrees about (1, 1, 1)", plate_Turned(R120), " (SHELL8) is turned inside out"},
        {"plate turned 90 degrees about y", plate_Turned(R90), " (SHELL8) is turned inside out"},
        {"hexahedron pushed through itself", cube_Pushed(1.5), "Element 1 (solid) is turned inside out"},
        {"tetrahedron pushed through itself", tetra_Pushed(1.5), "Element 1 (solid) is turned inside out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = olvex_test::run_olvex_on(c.input);
        EXPECT_EQ(run.exit_status, 255) << run.out_err;
        EXPECT_NE(run.out_err.find("Error in AnalysisStaGeoNonLin::evaluate_Time_Step:"), std::string::npos)
            << run.out_err;
        EXPECT_NE(run.out_err.find(c.element_line), std::string::npos) << run.out_err;
        EXPECT_NE(run.out_err.find("PC-ANALYSIS 1 (STA_GEO_NONLIN), time step 1: "), std::string::npos)
            << run.out_err;
        EXPECT_NE(run.out_err.find("a large prescribed turn or stroke is to be applied over several analyses"),
                  std::string::npos)
            << run.out_err;
        EXPECT_NE(run.out_err.find("Time step 1 is not written; the results of the 0 converged steps before it "
                                   "are. Exit!"),
                  std::string::npos)
            << run.out_err;
        // Nothing of the inadmissible state is written.
        EXPECT_FALSE(olvex_test::GidResults::parse(run.file("out.post.res")).has("Displacement")) << c.name;
    }
}

TEST(InsideOutRun, StripTurnedHalfWayRoundInFourAnalysesBendsIntoTheCircleOfPureBending) {
    // Four analyses of 45 degrees chained in one MASTERJOB, each with the
    // total turn at its end prescribed in its own load case. A constant end
    // rotation theta bends the strip into a circular arc of radius
    // L / theta: the tip moves to (L sin theta / theta - L, 0,
    // L (1 - cos theta) / theta), for theta = 180 degrees to (-12, 0, 7.6394).
    ShellInput m = strip();
    m.prescribed[kNx + 1] = turned_Director(kPi / 4.0);
    m.prescribed[2 * kNx + 2] = turned_Director(kPi / 4.0);
    std::ostringstream more;
    for (int k = 2; k <= 4; ++k) {
        const std::map<int, double> director = turned_Director(k * kPi / 4.0);
        more << "BC-DIRICHLET " << k + 1 << " : SPC-NONZERO\n";
        for (int node : {kNx + 1, 2 * kNx + 2}) {
            more << "  NODE " << node;
            for (const auto& v : director) more << " " << dof_Name(v.first) << " = " << num(v.second);
            more << "\n";
        }
        more << "\nLD-COM " << k << "\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET " << k + 1 << "\n\n";
    }
    const std::string input = m.model() + more.str() + "PC-SOLVER 1 : SANDIA_LDL\n\n" + nonlinear_Analysis(1, 1) +
                              nonlinear_Analysis(2, 2) + nonlinear_Analysis(3, 3) + nonlinear_Analysis(4, 4) +
                              "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1, PC-ANALYSIS 2, PC-ANALYSIS 3, PC-ANALYSIS 4\n";
    const RunResult run = olvex_test::run_olvex_on(input);
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const olvex_test::GidResults results = olvex_test::GidResults::parse(run.file("out.post.res"));
    ASSERT_TRUE(results.has("Displacement"));
    const olvex_test::GidResult& u = results.last("Displacement");
    const double theta = kPi;
    for (int tip : {kNx + 1, 2 * kNx + 2}) {
        const std::array<double, 3> d = u.node(tip);
        // 16 elements along the arc: the tip lies within 0.5 % of L of the
        // closed form (the chord of an element's arc differs from it by
        // (L / 16) (theta / 16)^2 / 24 per element).
        EXPECT_NEAR(d[0], kL * std::sin(theta) / theta - kL, 0.005 * kL) << "tip " << tip;
        EXPECT_NEAR(d[1], 0.0, 1e-6) << "tip " << tip;
        EXPECT_NEAR(d[2], kL * (1.0 - std::cos(theta)) / theta, 0.005 * kL) << "tip " << tip;
    }
    // Each analysis starts where the one before ended: the middle node of
    // the strip's edge (x = 6, turned by 90 degrees at the end) lies on the
    // same circle, at (R sin 90 - 6, R (1 - cos 90)) = (3.8197 - 6, 3.8197).
    const std::array<double, 3> middle = u.node(kNx / 2 + 1);
    const double R = kL / theta;
    EXPECT_NEAR(middle[0], R - 6.0, 0.005 * kL);
    EXPECT_NEAR(middle[2], R, 0.005 * kL);
}

// The unit cube of one hexahedron (E = 1000, nu = 0) on the supports of
// cube_Pushed, its top face loaded by 150 downwards in load step 1 and by
// 1000 in load step 2, with nothing prescribed. A Green-Lagrange bar of a
// linear material carries at most E A / (3 sqrt 3) = 192.5 in compression
// (at the stretch 1 / sqrt 3): step 1 (stretch 0.787) stands, and in step 2
// Newton's method finds the one root of 500 s (s^2 - 1) = -1000, s = -1.52,
// the cube pushed through its bottom. No prescribed value moved in that step:
// the line names the load step and asks for smaller steps or path following.
TEST(InsideOutRun, ALoadStepThatPushesTheCubeThroughItselfAsksForSmallerSteps) {
    std::string input = cube_Pushed(1.5);
    const size_t prescribed = input.find("BC-DIRICHLET 2 : SPC-NONZERO\n");
    const size_t end = input.find("\n\n", prescribed);
    input.replace(prescribed, end + 2 - prescribed,
                  "LD-NODE 1 TYPE = FORCE\n  NODE 5 D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 37.5\n"
                  "  NODE 6 D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 37.5\n  NODE 7 D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 37.5\n"
                  "  NODE 8 D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 37.5\n\n");
    auto replace = [&input](const std::string& from, const std::string& to) {
        const size_t at = input.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        input.replace(at, from.size(), to);
    };
    replace("  TYPE = BC-DIRICHLET 2\n", "  TYPE = LD-NODE 1 FAC = 1.0\n");
    replace("  TIME = 0.0 VAL = 1.0\n  TIME = 1.0 VAL = 1.0\n",
            "  TIME = 0.0 VAL = 0.0\n  TIME = 1.0 VAL = 1.0\n  TIME = 2.0 VAL = 6.666666666666667\n");
    replace("NUM_STEP = 1", "NUM_STEP = 2");
    const RunResult run = olvex_test::run_olvex_on(input);
    EXPECT_EQ(run.exit_status, 255) << run.out_err;
    const std::vector<std::string> err = run.err_messages();
    ASSERT_EQ(err.size(), 4u) << run.out_err;
    EXPECT_EQ(err[0], "Error in AnalysisStaGeoNonLin::evaluate_Time_Step:");
    EXPECT_EQ(err[1].rfind("Element 1 (solid) is turned inside out", 0), 0u) << err[1];
    EXPECT_EQ(err[2], "The converged state of time step 2 is no admissible deformation. PC-ANALYSIS 1 "
                      "(STA_GEO_NONLIN), load step 2: no prescribed displacement moved in this step, and Newton's "
                      "method starts every step from the last converged geometry: the load step is too large. Take "
                      "more, smaller load steps (NUM_STEP and the LD-CURVE), or path following (PATHCONTROL = "
                      "ARCLENGTH).");
    EXPECT_EQ(err[3], "Time step 2 is not written; the results of the 1 converged steps before it are. Exit!");
    // Step 1 is written: the top at the stretch 0.787 of 500 s (s^2 - 1) = -150.
    double s = 1.0;
    for (int i = 0; i < 50; ++i) s -= (500.0 * s * (s * s - 1.0) + 150.0) / (500.0 * (3.0 * s * s - 1.0));
    const olvex_test::GidResults results = olvex_test::GidResults::parse(run.file("out.post.res"));
    ASSERT_EQ(results.named("Displacement").size(), 1u);
    EXPECT_NEAR(results.last("Displacement").node(7)[2], s - 1.0, 1e-6);
}
