// Whole-program runs: control-point variables on shell design meshes, checked
// against plain runs of the same designs. A "plain run" is the same model
// with the line search's step fixed at 0: its first history row is the
// objective of the design as the input gives it, analysed once, with no
// gradient in it. Central differences of plain runs are the reference for
// every gradient; a parabola through plain runs around a design is the
// reference for an optimum.
//
// The arch: span 10, width 1, t 0.1, E 1e4, nu 0; one B-spline patch,
// quadratic along the span (knots 0, 0, 0, 1/3, 2/3, 1, 1, 1) and linear
// across, 5 x 2 control points with x at the Greville points 0, 10/6, 5,
// 50/6, 10; z1 = z5 = 0, the crown pair z3 = 2.222. Ends hinged. Meshed
// either into Kirchhoff-Love shells (degree raised across, each span cut in
// 12: 36 elements) or into SHELL8 quads (the whole span cut in 12 or 36).

#include "runs/optimization/CtrlPtRunFixtures.h"
#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using ctrlpt_runs::history;
using ctrlpt_runs::real;
using ctrlpt_runs::restart_Coordinate;
using olvex_test::run_olvex_on;

namespace {

struct Arch {
    bool nurbs = true;           // SHELL_NURBS_KL, else SHELL8
    int ru = 36;                 // SHELL8 division of the span
    std::string load = "SNOW";   // DE-LOAD type, value 1 along -z
    std::string range;           // its parameter range ("" the whole patch)
    double z2 = 0.6, z4 = 0.9;   // control points 2, 7 and 4, 9
    bool one_variable = false;   // one variable moving 2, 4, 7, 9 together
    std::string response = "STRAIN_ENERGY_LIN";
    std::string response_items;  // NODE, DOF ... of a displacement
    std::string sa = "SEMI_ANALYTIC";
    std::string line_search = "FIXED MAX_STEP_LENGTH = 0.0";
    int max_step = 1;
    std::string ctr_items;       // more OPT-CTR items
};

std::string input(const Arch& a) {
    const bool nonlinear = a.response == "STRAIN_ENERGY_NONLIN" || a.response == "DISPLACEMENT_NONLIN";
    std::ostringstream s;
    s << "PC-PROBLEM\n  MASTERJOB = OPT-CTR 1\nPC-OUT 1 : GID\n  GEOM = 1  DISP = 1  PURE_GRAD = 1\n"
         "PC-SOLVER 1 : SANDIA_LDL\n";
    if (nonlinear)
        s << "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 2.0 VAL = 1.0\n"
             "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1\n  PATHCONTROL = FORCE\n  OUTPUT = PC-OUT 1\n"
             "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  CURVE = LD-CURVE 1\n  NUM_STEP = 2\n"
             "  MAX_ITER_EQUILIBRIUM = 30\n  EQUILIBRIUM_ACCURACY = 1e-10\n";
    else
        s << "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
             "  DOMAIN = EL-DOMAIN 1\n";
    s << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1.0e4  NUE = 0.0  DENS = 1.0\n";
    if (a.nurbs)
        s << "EL-PROP 1 : SHELL_NURBS_KL\n  MAT = EL-MAT 1\n  THICKNESS = 0.1\n  INT_TYPE_SHELL_NURBS_KL = FULL\n";
    else
        s << "EL-PROP 1 : SHELL8\n  MAT = EL-MAT 1  INT_TYPE_SHELL8 = FULL  THICKNESS = 0.1\n"
             "  EAS = 4, 0, 1, 0, 0  ANS = Q  FORCE = XYZ\n";
    s << "EL-PART 1 NAME = arch\nCTRL_PTS_DEF 2\n";
    const double x[5] = {0.0, 10.0 / 6, 5.0, 50.0 / 6, 10.0};
    const double z[5] = {0.0, a.z2, 2.222, a.z4, 0.0};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 5; ++i)
            s << " CTRLPT " << j * 5 + i + 1 << "  " << real(x[i]) << " " << j << ".0 " << real(z[i]) << " 1.0\n";
    s << "NURBS_SETUP 1 : NURBS_SETUP_2D\n RDIM = 3  NCTRL = 4  MCTRL = 1  PDEG = 2  QDEG = 1\n"
         " UKNOT = 0.0, 0.0, 0.0, 0.3333333333333333, 0.6666666666666666, 1.0, 1.0, 1.0\n"
         " VKNOT = 0.0, 0.0, 1.0, 1.0\nNURBS_TOP 1 : NURBS_2D\n CTRL_PTS = CTRL_PTS_DEF 2\n CTRL_NET = AUTO\n"
         " SETUP = NURBS_SETUP 1\nDE-ELTOP\n  DE-EL 1  1 1  NURBS_TOP 1\nDE-REFINEMENT\n";
    if (a.nurbs)
        s << "  DE-EL 1 dq = 1 ru = 12\n";
    else
        s << "  DE-EL 1 ru = " << a.ru << "\n";
    s << "DE-SUP 1  1  u = 0  DISP_X, DISP_Y, DISP_Z\nDE-SUP 2  1  u = 1  DISP_X, DISP_Y, DISP_Z\n"
         "DE-LOAD 3 "
      << a.load << " 1" << a.range
      << " D1 = 0.0 D2 = 0.0 D3 = -1.0  1.0\n"
         "LD-COM 1\n  TYPE = LD-NODE 3 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n"
         "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n";
    if (a.one_variable)
        s << "OPT-VAR 1\n  TYPE = CTRLPT 2, 4, 7, 9 SUBTYPE = VEC D1 = 0.0 D2 = 0.0 D3 = 1.0\n";
    else
        s << "OPT-VAR 1\n  TYPE = CTRLPT 2, 7 SUBTYPE = VEC D1 = 0.0 D2 = 0.0 D3 = 1.0\n"
             "OPT-VAR 2\n  TYPE = CTRLPT 4, 9 SUBTYPE = VEC D1 = 0.0 D2 = 0.0 D3 = 1.0\n";
    s << "OPT-RESPONSE_FCT 1 : " << a.response << "\n  DESVAR = OPT-VAR " << (a.one_variable ? "1" : "1, 2") << "  "
      << (a.response == "MASS" ? "DOMAIN = EL-DOMAIN 1" : "ANALYSIS = PC-ANALYSIS 1") << "\n"
      << a.response_items << "  GRAD = ADJOINT  SA = " << a.sa << "  FDA = FOREWARD  ETA = 1e-7\n"
      << "OPT-LINE_SEARCH 1 : " << a.line_search << "\nOPT-CONVERGENCE 1 MAX_STEP = " << a.max_step
      << " OBJECTIVE_TOL = 1e-9 CONVERGENCE_STEPS = 2\n"
         "OPT-CTR 1 : STEEP_DESC_NAND\n  OBJ = OPT-RESPONSE_FCT 1\n  LINE_SEARCH = OPT-LINE_SEARCH 1\n"
         "  CONVERGENCE_CONTROL = OPT-CONVERGENCE 1\n  DOMAIN = EL-DOMAIN 1\n  OUTPUT = PC-OUT 1\n"
      << a.ctr_items;
    return s.str();
}

// The objective of a design analysed once.
double plain(const Arch& a) {
    if (a.response != "MASS" && a.response != "STRAIN_ENERGY_LIN" && a.response != "STRAIN_ENERGY_NONLIN" &&
        a.response != "DISPLACEMENT_LIN" && a.response != "DISPLACEMENT_NONLIN")
        ADD_FAILURE() << a.response;
    return ctrlpt_runs::plain_Objective(a, input);
}

// The written gradient's z entry at control points 2 and 4 (normalised).
std::vector<double> written_Gradient(const olvex_test::RunResult& run) {
    const olvex_test::GidResults results = olvex_test::GidResults::parse(run.file("out.post.res"));
    for (const olvex_test::GidResult& block : results.all())
        if (block.name == "Pure Gradient Objective 1" || block.analysis == "Pure Gradient Objective 1")
            return {block.values(2).at(2), block.values(4).at(2)};
    ADD_FAILURE() << "no gradient block";
    return {NAN, NAN};
}

// Central differences (h = 1e-3) of plain runs along z2 and z4, normalised
// by the larger entry.
std::vector<double> central_Differences(const Arch& at) {
    const double h = 1e-3;
    Arch a = at;
    auto value = [&](double z2, double z4) {
        a.z2 = z2;
        a.z4 = z4;
        return plain(a);
    };
    const double d2 = (value(at.z2 + h, at.z4) - value(at.z2 - h, at.z4)) / (2 * h);
    const double d4 = (value(at.z2, at.z4 + h) - value(at.z2, at.z4 - h)) / (2 * h);
    const double largest = std::max(std::fabs(d2), std::fabs(d4));
    return {d2 / largest, d4 / largest};
}

// The minimum of the parabola through plain runs at z - d, z, z + d of the
// one-variable arch.
double parabola_Minimum(const Arch& at, double z, double d) {
    Arch a = at;
    auto value = [&](double x) {
        a.z2 = a.z4 = x;
        return plain(a);
    };
    const double w0 = value(z - d), w1 = value(z), w2 = value(z + d);
    return z + 0.5 * d * (w0 - w2) / (w0 - 2 * w1 + w2);
}

struct GradientCase {
    const char* name;
    bool nurbs;
    std::string load;
    std::string response;
    std::string items;
    std::vector<std::string> kinds;
    std::string range = "";
    int ru = 12;
};

const char* const kCrownDisplacement = "  NODE = 57  DOF = DISP_Z  GOAL = MIN\n";

void check_Gradients(const std::vector<GradientCase>& cases, double tolerance = 2e-3) {
    for (const GradientCase& c : cases) {
        Arch a;
        a.nurbs = c.nurbs;
        a.ru = c.ru;
        a.load = c.load;
        a.range = c.range;
        a.response = c.response;
        a.response_items = c.items;
        const std::vector<double> reference = central_Differences(a);
        for (const std::string& kind : c.kinds) {
            a.sa = kind;
            const olvex_test::RunResult run = run_olvex_on(input(a));
            ASSERT_EQ(run.exit_status, 0) << c.name << ", " << kind << run.out_err;
            EXPECT_EQ(run.out_err.find("all entries are zero"), std::string::npos) << c.name << ", " << kind;
            const std::vector<double> g = written_Gradient(run);
            for (size_t k = 0; k < 2; ++k)
                EXPECT_NEAR(g[k], reference[k], tolerance) << c.name << ", " << kind << ", entry " << k;
        }
    }
}

// Steepest descent with one variable (control points 2, 4, 7, 9 along z,
// from 0.6) reaches the minimum of the parabola through plain runs around
// the design it writes (to 1e-3 in z), every history row is the objective
// of a plain run of the design that step wrote (restart files of every
// step, 1e-9 relative) and the design moved from the start.
void check_Descent(const char* name, bool nurbs, const std::string& load) {
    Arch a;
    a.nurbs = nurbs;
    a.ru = 12;
    a.load = load;
    a.one_variable = true;
    a.z2 = a.z4 = 0.6;
    a.line_search = "3-POINT_ADAPTIVE MIN_STEP_LENGTH = 0.01 MAX_STEP_LENGTH = 0.3";
    a.max_step = 30;
    a.ctr_items = "  RESTART_DATA_FREQ = 1\n";
    const olvex_test::RunResult run = run_olvex_on(input(a));
    double z = 0.6;
    ctrlpt_runs::rows_Of_Plain_Runs(run, name, 3, [&](const std::string& file) {
        Arch d = a;
        if (!file.empty()) {
            z = restart_Coordinate(run, file, 2, 2);
            EXPECT_EQ(restart_Coordinate(run, file, 9, 2), z) << name;
            d.z2 = d.z4 = z;
        }
        return plain(d);
    });
    EXPECT_GT(z, 1.2) << name;
    EXPECT_NEAR(parabola_Minimum(a, z, 0.01), z, 1e-3) << name;
}

}  // namespace

// Every gradient kind of the Kirchhoff-Love arch (start z2 = 0.6, z4 = 0.9)
// under snow along z (the same forces whatever z) against central
// differences of plain runs, normalised, to 2e-3. Displacements are those of
// node 57, the middle of the refined net's crown row.
TEST(CtrlPtShellRuns, KirchhoffLoveArchGradientsEqualCentralDifferences) {
    check_Gradients({
        {"energy", true, "SNOW", "STRAIN_ENERGY_LIN", "", {"SEMI_ANALYTIC", "GLOBAL_FD"}},
        {"displacement", true, "SNOW", "DISPLACEMENT_LIN", kCrownDisplacement, {"SEMI_ANALYTIC", "GLOBAL_FD"}},
        {"mass", true, "SNOW", "MASS", "", {"SEMI_ANALYTIC"}},
    });
}

TEST(CtrlPtShellRuns, KirchhoffLoveArchNonlinearGradientsEqualCentralDifferences) {
    check_Gradients({
        {"nonlinear energy", true, "SNOW", "STRAIN_ENERGY_NONLIN", "", {"SEMI_ANALYTIC", "GLOBAL_FD"}},
        {"nonlinear displacement", true, "SNOW", "DISPLACEMENT_NONLIN",
         std::string(kCrownDisplacement) + "  LOAD_CONSTANT = 1\n", {"SEMI_ANALYTIC", "EXACT_SEMI_ANALYTIC", "GLOBAL_FD"}},
    });
}

// Under self-weight the arch grows heavier as it lengthens: the gradients
// carry the change of the loads (with the first design's forces kept the
// SHELL8 energy's second entry is -0.043 where the differences give -0.035).
TEST(CtrlPtShellRuns, SelfWeightGradientsCarryTheLoadsChange) {
    check_Gradients({
        {"KL energy", true, "DEAD", "STRAIN_ENERGY_LIN", "", {"SEMI_ANALYTIC", "GLOBAL_FD"}},
        {"KL nonlinear displacement", true, "DEAD", "DISPLACEMENT_NONLIN",
         std::string(kCrownDisplacement) + "  LOAD_CONSTANT = 1\n", {"SEMI_ANALYTIC"}},
        {"SHELL8 energy", false, "DEAD", "STRAIN_ENERGY_LIN", "", {"SEMI_ANALYTIC", "GLOBAL_FD"}},
        {"SHELL8 displacement", false, "DEAD", "DISPLACEMENT_LIN", "  NODE = 7  DOF = DISP_Z  GOAL = MIN\n",
         {"SEMI_ANALYTIC"}},
    });
}

TEST(CtrlPtShellRuns, KirchhoffLoveArchUnderSnowDescendsToTheOptimumOfPlainRuns) {
    check_Descent("KL snow", true, "SNOW");
}

// The self-weight cases need the loads that follow the design: with the
// first design's forces kept, the SHELL8 run stopped near z = 1.357 with an
// objective 1.9 % below that of its own design.
TEST(CtrlPtShellRuns, SelfWeightArchesDescendToTheOptimumOfPlainRuns) {
    check_Descent("KL self-weight", true, "DEAD");
    check_Descent("SHELL8 self-weight, 12 chords", false, "DEAD");
}

// A SHELL8 node's director is the mean of the normals of the elements around
// it: moving the arch's nodes turns the directors of the nodes around them,
// and the elements beyond (outside the points' supports, next to the
// supports here) change with them. Their share was missing from the
// semi-analytic gradients: 7.0e-3 off under self-weight on the half span,
// whatever ETA, 6.7e-4 under snow on the whole span.
TEST(CtrlPtShellRuns, Shell8ArchSemiAnalyticGradientsUnderAnyDesignLoad) {
    const std::string half = " u = 0 ~ 0.5";
    GradientCase cases[] = {
        {"12 chords, dead, half", false, "DEAD", "STRAIN_ENERGY_LIN", "", {"SEMI_ANALYTIC"}, half, 12},
        {"12 chords, snow, half", false, "SNOW", "STRAIN_ENERGY_LIN", "", {"SEMI_ANALYTIC"}, half, 12},
        {"12 chords, snow", false, "SNOW", "STRAIN_ENERGY_LIN", "", {"SEMI_ANALYTIC"}, "", 12},
        {"8 chords, dead, half", false, "DEAD", "STRAIN_ENERGY_LIN", "", {"SEMI_ANALYTIC"}, half, 8},
        {"16 chords, snow, half", false, "SNOW", "STRAIN_ENERGY_LIN", "", {"SEMI_ANALYTIC"}, half, 16},
        {"16 chords, dead", false, "DEAD", "STRAIN_ENERGY_LIN", "", {"SEMI_ANALYTIC"}, "", 16},
    };
    check_Gradients(std::vector<GradientCase>(std::begin(cases), std::end(cases)), 5e-4);
}
