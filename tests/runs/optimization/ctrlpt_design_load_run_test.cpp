// Whole-program runs: design loads that follow the control points the
// optimizer moves (an edge load, a pressure on an inclined patch), and a
// control-point optimization continued from the control points its restart
// file writes. The reference of every number is a plain run: the same model
// with the line search's step fixed at 0, whose first history row is the
// objective of the design as the input gives it.

#include "runs/optimization/CtrlPtRunFixtures.h"
#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using ctrlpt_runs::history;
using ctrlpt_runs::real;
using ctrlpt_runs::restart_Coordinate;
using olvex_test::run_olvex_on;

namespace {

// The CTRL_PTS_DEF 2 block of a restart file.
std::string restart_Points(const olvex_test::RunResult& run, const std::string& file) {
    std::smatch m;
    const std::string text = run.file(file);
    if (!std::regex_search(text, m, std::regex("CTRL_PTS_DEF 2\n(?: CTRLPT [^\n]*\n)+"))) {
        ADD_FAILURE() << "no CTRL_PTS_DEF block in " << file;
        return "";
    }
    return m[0].str();
}

std::vector<double> written_Gradient(const olvex_test::RunResult& run, const std::vector<int>& points) {
    const olvex_test::GidResults results = olvex_test::GidResults::parse(run.file("out.post.res"));
    for (const olvex_test::GidResult& block : results.all())
        if (block.name == "Pure Gradient Objective 1" || block.analysis == "Pure Gradient Objective 1") {
            std::vector<double> g;
            for (int p : points) g.push_back(block.values(p).at(2));
            return g;
        }
    ADD_FAILURE() << "no gradient block";
    return std::vector<double>(points.size(), NAN);
}

// The example's model with control point 4 at x and the given line search,
// step count and OPT-CTR items.
std::string example(double x4, const std::string& line_search, int max_step, const std::string& ctr_items) {
    std::string s = olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/optimization/control_point.dat");
    auto replace = [&s](const std::string& from, const std::string& to) {
        const size_t at = s.find(from);
        if (at == std::string::npos) {
            ADD_FAILURE() << "the example has no " << from;
            return;
        }
        s.replace(at, from.size(), to);
    };
    replace(" CTRLPT 4  2.0 1.0 0.0 1.0", " CTRLPT 4  " + real(x4) + " 1.0 0.0 1.0");
    replace("OPT-LINE_SEARCH 1 : FIXED MAX_STEP_LENGTH = 0.1", "OPT-LINE_SEARCH 1 : " + line_search);
    replace("MAX_STEP = 5 OBJECTIVE_TOL = 1e-6", "MAX_STEP = " + std::to_string(max_step) + " OBJECTIVE_TOL = 1e-6");
    return s + ctr_items;
}

double example_Plain(double x4) {
    const olvex_test::RunResult run = run_olvex_on(example(x4, "FIXED MAX_STEP_LENGTH = 0.0", 1, ""));
    EXPECT_EQ(run.exit_status, 0) << run.out_err;
    const std::vector<double> rows = history(run);
    return rows.empty() ? NAN : rows.front();
}

// An inclined Kirchhoff-Love plate: biquadratic, 3 x 3 control points on
// the plane z = x / 2 over [0, 2] x [0, 2] (point k = 3 j + i + 1 at
// (i, j)), the middle point 5 lifted by z5 and the edge point 2 by z2;
// E 1e4, nu 0.3, t 0.1, meshed 4 x 4, the edges u = 0 and u = 1 hinged.
// Loaded by a pressure 1 over the patch ("PRES") or by a line load 1 along
// -z on the free edge v = 1 ("EDGE"). Variables: point 5 and point 2 along
// z, the strain energy as objective.
struct Plate {
    double z5 = 0.3, z2 = 0.2;
    std::string load = "PRES";
    std::string sa = "SEMI_ANALYTIC";
    std::string line_search = "FIXED MAX_STEP_LENGTH = 0.0";
    int max_step = 1;
    std::string ctr_items;
};

std::string input(const Plate& a) {
    std::ostringstream s;
    s << "PC-PROBLEM\n  MASTERJOB = OPT-CTR 1\nPC-OUT 1 : GID\n  GEOM = 1  DISP = 1  PURE_GRAD = 1\n"
         "PC-SOLVER 1 : SANDIA_LDL\nPC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n"
         "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n"
         "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1.0e4  NUE = 0.3  DENS = 1.0\n"
         "EL-PROP 1 : SHELL_NURBS_KL\n  MAT = EL-MAT 1\n  THICKNESS = 0.1\n  INT_TYPE_SHELL_NURBS_KL = FULL\n"
         "EL-PART 1 NAME = plate\nCTRL_PTS_DEF 2\n";
    for (int j = 0, k = 1; j < 3; ++j)
        for (int i = 0; i < 3; ++i, ++k) {
            double z = 0.5 * i;
            if (k == 5) z += a.z5;
            if (k == 2) z += a.z2;
            s << " CTRLPT " << k << "  " << i << ".0 " << j << ".0 " << real(z) << " 1.0\n";
        }
    s << "NURBS_SETUP 1 : NURBS_SETUP_2D\n RDIM = 3  NCTRL = 2  MCTRL = 2  PDEG = 2  QDEG = 2\n"
         " UKNOT = 0.0, 0.0, 0.0, 1.0, 1.0, 1.0\n VKNOT = 0.0, 0.0, 0.0, 1.0, 1.0, 1.0\n"
         "NURBS_TOP 1 : NURBS_2D\n CTRL_PTS = CTRL_PTS_DEF 2\n CTRL_NET = AUTO\n SETUP = NURBS_SETUP 1\n"
         "DE-ELTOP\n  DE-EL 1  1 1  NURBS_TOP 1\nDE-REFINEMENT\n  DE-EL 1 ru = 4 rv = 4\n"
         "DE-SUP 1  1  u = 0  DISP_X, DISP_Y, DISP_Z\nDE-SUP 2  1  u = 1  DISP_X, DISP_Y, DISP_Z\n"
      << (a.load == "PRES" ? "DE-LOAD 3 PRES 1 1.0\n" : "DE-LOAD 3 DEAD 1 v = 1 D1 = 0.0 D2 = 0.0 D3 = -1.0  1.0\n")
      << "LD-COM 1\n  TYPE = LD-NODE 3 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n"
         "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
         "OPT-VAR 1\n  TYPE = CTRLPT 5 SUBTYPE = VEC D1 = 0.0 D2 = 0.0 D3 = 1.0\n"
         "OPT-VAR 2\n  TYPE = CTRLPT 2 SUBTYPE = VEC D1 = 0.0 D2 = 0.0 D3 = 1.0\n"
         "OPT-RESPONSE_FCT 1 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1, 2  ANALYSIS = PC-ANALYSIS 1\n"
         "  GRAD = ADJOINT  SA = "
      << a.sa << "  FDA = FOREWARD  ETA = 1e-7\nOPT-LINE_SEARCH 1 : " << a.line_search
      << "\nOPT-CONVERGENCE 1 MAX_STEP = " << a.max_step
      << " OBJECTIVE_TOL = 1e-9 CONVERGENCE_STEPS = 2 CHECK_CONVERGENCE = 0\n"
         "OPT-CTR 1 : STEEP_DESC_NAND\n  OBJ = OPT-RESPONSE_FCT 1\n  LINE_SEARCH = OPT-LINE_SEARCH 1\n"
         "  CONVERGENCE_CONTROL = OPT-CONVERGENCE 1\n  DOMAIN = EL-DOMAIN 1\n  OUTPUT = PC-OUT 1\n"
      << a.ctr_items;
    return s.str();
}

double plain(const Plate& a) { return ctrlpt_runs::plain_Objective(a, input); }

}  // namespace

// The example moves the middle control point of its loaded edge along x:
// the edge bends and its load (per true length) grows. Every history row is
// the objective of a plain run of the design its restart file holds, and the
// gradient of the first step points the way central differences of plain
// runs do (one variable: the written gradient is its sign).
TEST(CtrlPtDesignLoadRuns, EdgeLoadOfTheExampleFollowsItsControlPoint) {
    const olvex_test::RunResult run =
        run_olvex_on(example(2.0, "FIXED MAX_STEP_LENGTH = 0.1", 5, "  RESTART_DATA_FREQ = 1\n"));
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const std::vector<double> rows = history(run);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_NEAR(rows[0], example_Plain(2.0), 1e-9 * rows[0]);
    for (size_t k = 1; k < rows.size(); ++k) {
        const double x = restart_Coordinate(run, "opt_restart_file_" + std::to_string(k) + ".dat", 4, 0);
        EXPECT_NEAR(rows[k], example_Plain(x), 1e-9 * rows[k]) << "row " << k;
    }
    // The first step goes against the central difference: x 2 -> 1.9.
    const double h = 1e-3;
    const double slope = (example_Plain(2.0 + h) - example_Plain(2.0 - h)) / (2 * h);
    ASSERT_GT(slope, 0.0);
    EXPECT_EQ(restart_Coordinate(run, "opt_restart_file_1.dat", 4, 0), 2.0 - 0.1);
    EXPECT_LT(rows[1], rows[0]);
}

// A pressure over an inclined patch and a line load on its free edge: both
// semi-analytic and global-difference gradients equal central differences
// of plain runs (normalised, 2e-3), and three steps of steepest descent
// write history rows equal to plain runs of the designs they write.
TEST(CtrlPtDesignLoadRuns, PressureAndEdgeLoadOnAnInclinedPatchFollowTheDesign) {
    for (const std::string& load : {std::string("PRES"), std::string("EDGE")}) {
        Plate a;
        a.load = load;
        const double h = 1e-3;
        auto value = [&](double d5, double d2) {
            Plate b = a;
            b.z5 += d5;
            b.z2 += d2;
            return plain(b);
        };
        const double g5 = (value(h, 0) - value(-h, 0)) / (2 * h);
        const double g2 = (value(0, h) - value(0, -h)) / (2 * h);
        const double largest = std::max(std::fabs(g5), std::fabs(g2));
        for (const char* kind : {"SEMI_ANALYTIC", "GLOBAL_FD"}) {
            a.sa = kind;
            const olvex_test::RunResult run = run_olvex_on(input(a));
            ASSERT_EQ(run.exit_status, 0) << load << ", " << kind << run.out_err;
            const std::vector<double> g = written_Gradient(run, {5, 2});
            EXPECT_NEAR(g[0], g5 / largest, 2e-3) << load << ", " << kind;
            EXPECT_NEAR(g[1], g2 / largest, 2e-3) << load << ", " << kind;
        }
        a.sa = "SEMI_ANALYTIC";
        a.line_search = "FIXED MAX_STEP_LENGTH = 0.05";
        a.max_step = 3;
        a.ctr_items = "  RESTART_DATA_FREQ = 1\n";
        const olvex_test::RunResult run = run_olvex_on(input(a));
        ASSERT_EQ(run.exit_status, 0) << load << run.out_err;
        const std::vector<double> rows = history(run);
        ASSERT_EQ(rows.size(), 4u) << load;
        for (size_t k = 1; k < rows.size(); ++k) {
            const std::string file = "opt_restart_file_" + std::to_string(k) + ".dat";
            Plate d = a;
            // The written z less the plane's height at the point.
            d.z5 = restart_Coordinate(run, file, 5, 2) - 0.5;
            d.z2 = restart_Coordinate(run, file, 2, 2) - 0.5;
            EXPECT_NEAR(rows[k], plain(d), 1e-9 * rows[k]) << load << ", row " << k;
        }
    }
}

// Stopped after 3 steps and continued as the reference says (the restart
// file's CTRLPT lines in place of the input's, ACT_ITER = 4), a run ends at
// the control points of the uninterrupted 6 steps: to the last digit with a
// fixed step, to 1e-6 with the 3-point search, whose step size the
// continued run does not know.
TEST(CtrlPtDesignLoadRuns, ContinuedRunEndsAtTheDesignOfTheUninterruptedRun) {
    struct Case {
        const char* name;
        std::string line_search;
        double tolerance;
    };
    const std::vector<Case> cases = {
        {"fixed step", "FIXED MAX_STEP_LENGTH = 0.05", 0.0},
        {"3-point search", "3-POINT_ADAPTIVE MIN_STEP_LENGTH = 0.01 MAX_STEP_LENGTH = 0.1", 1e-6},
    };
    for (const Case& c : cases) {
        Plate a;
        a.line_search = c.line_search;
        a.max_step = 6;
        a.ctr_items = "  RESTART_DATA_FREQ = 3\n";
        const olvex_test::RunResult whole = run_olvex_on(input(a));
        ASSERT_EQ(whole.exit_status, 0) << c.name << whole.out_err;
        Plate first = a;
        first.max_step = 3;
        const olvex_test::RunResult part = run_olvex_on(input(first));
        ASSERT_EQ(part.exit_status, 0) << c.name << part.out_err;
        // The original input with the restart file's points and ACT_ITER.
        std::string text = input(a);
        text = std::regex_replace(text, std::regex("CTRL_PTS_DEF 2\n(?: CTRLPT [^\n]*\n)+"),
                                  restart_Points(part, "opt_restart_file_3.dat"));
        text += "  ACT_ITER = 4\n";
        const olvex_test::RunResult rest = run_olvex_on(text);
        ASSERT_EQ(rest.exit_status, 0) << c.name << rest.out_err;
        for (int id : {5, 2}) {
            const double expected = restart_Coordinate(whole, "opt_restart_file_6.dat", id, 2);
            const double got = restart_Coordinate(rest, "opt_restart_file_6.dat", id, 2);
            if (c.tolerance == 0.0)
                EXPECT_EQ(got, expected) << c.name << ", point " << id;
            else
                EXPECT_NEAR(got, expected, c.tolerance) << c.name << ", point " << id;
        }
        // The continued history goes on with the rows of steps 4 to 6.
        const std::vector<double> all = history(whole), continued = history(rest);
        ASSERT_EQ(all.size(), 7u) << c.name;
        ASSERT_EQ(continued.size(), 4u) << c.name;
        EXPECT_NEAR(continued[0], all[3], 1e-9 * all[3]) << c.name;
        for (size_t k = 1; k < 4; ++k)
            EXPECT_NEAR(continued[k], all[3 + k], c.tolerance == 0.0 ? 1e-9 * all[3 + k] : 1e-5 * all[3 + k])
                << c.name << ", step " << 3 + k;
    }
}
