// Whole-program runs of optimizations that drive several analyses whose load
// cases hold element loads: each analysis solves, writes and differentiates
// with its own element loads only, whichever analysis the optimization drove
// last. Every number is checked against the same run without the other
// analysis, a plain run of the analysis alone, or central differences of
// such plain runs.
//
// The cantilever: SOLIDHEXA1 on [0, 4] x [0, 1] x [0, 1], four elements of
// one unit along x (E 1000, nu 0.3, ALPHAT 1e-3, no enhanced strains),
// clamped at x = 0. Node (i, j, k) at (i, j, k) has the ID 1 + i + 5 j + 10 k.
// Analysis 1 (STA_GEO_LIN, LD-COM 1) heats it by T = 10 z (every node given
// its temperature); analysis 2 (LD-COM 2), linear or nonlinear statics,
// carries 0.25 along z at each of the four tip nodes 5, 10, 15, 20 and no
// temperature. The objective is the tip displacement u_z of node 15 over
// analysis 2; the constraint, the strain energy of analysis 1 with a limit
// it never reaches. The variables move nodes 13 and 18 (x = 2, z = 1) along
// z.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::GidResult;
using olvex_test::GidResults;
using olvex_test::RunResult;
using olvex_test::run_olvex_on;

namespace {

int node_Id(int i, int j, int k) { return 1 + i + 5 * j + 10 * k; }

// z offsets of nodes (by ID) against the regular grid.
using Offsets = std::map<int, double>;

struct Cantilever {
    bool nonlinear = false;   // analysis 2: STA_GEO_NONLIN in place of STA_GEO_LIN
    bool heated_con = true;   // the constraint over the heated analysis 1
    std::string masterjob = "OPT-CTR 1";
    Offsets offsets;
};

std::string cantilever(const Cantilever& c) {
    std::ostringstream s;
    s.precision(17);
    s << "PC-PROBLEM\n  MASTERJOB = " << c.masterjob << "\n"
      << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  STRESS = 1  PURE_GRAD = 1  PREC = 14\n"
      << "PC-SOLVER 1 : SANDIA_LDL\n"
      << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 1.0  ALPHAT = 1e-3\n"
      << "EL-PROP 1 : SOLIDHEXA1\n  INT_TYPE_HEXA = FULL\n  MAT = EL-MAT 1\n  EAS = 0\n"
      << "EL-PART 1 NAME = beam\n"
      << "ND-COOR\n";
    for (int k = 0; k <= 1; ++k)
        for (int j = 0; j <= 1; ++j)
            for (int i = 0; i <= 4; ++i) {
                const int id = node_Id(i, j, k);
                const auto moved = c.offsets.find(id);
                s << "  NODE " << id << " X " << i << " Y " << j << " Z "
                  << k + (moved == c.offsets.end() ? 0.0 : moved->second) << "\n";
            }
    s << "EL-TOP 1\n";
    for (int i = 0; i < 4; ++i)
        s << "  NEL " << i + 1 << " 1 1 " << node_Id(i, 0, 0) << " " << node_Id(i + 1, 0, 0) << " "
          << node_Id(i + 1, 1, 0) << " " << node_Id(i, 1, 0) << " " << node_Id(i, 0, 1) << " "
          << node_Id(i + 1, 0, 1) << " " << node_Id(i + 1, 1, 1) << " " << node_Id(i, 1, 1) << "\n";
    s << "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
      << "BC-DIRICHLET 1 : SPC-ZERO\n";
    for (int k = 0; k <= 1; ++k)
        for (int j = 0; j <= 1; ++j) s << "  NODE " << node_Id(0, j, k) << " DISP_X DISP_Y DISP_Z\n";
    // T = 10 z at the nodes of the regular grid.
    s << "LD-ELEM 1\n  TYPE = TEMPERATURE\n  INTERPOLATE_PART = 1\n";
    for (int k = 0; k <= 1; ++k)
        for (int j = 0; j <= 1; ++j)
            for (int i = 0; i <= 4; ++i) s << "  NODE = " << node_Id(i, j, k) << " LAYER = 1 VAL = " << 10 * k << "\n";
    s << "LD-NODE 1 TYPE = FORCE\n";
    for (int k = 0; k <= 1; ++k)
        for (int j = 0; j <= 1; ++j) s << "  NODE " << node_Id(4, j, k) << " D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 0.25\n";
    s << "LD-COM 1\n  TYPE = LD-ELEM 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
      << "LD-COM 2\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
      << "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = "
         "EL-DOMAIN 1\n";
    if (c.nonlinear)
        s << "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 10.0 VAL = 1.0\n"
          << "PC-ANALYSIS 2 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1  PATHCONTROL = FORCE\n"
          << "  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 2  DOMAIN = EL-DOMAIN 1  CURVE = LD-CURVE 1\n"
          << "  NUM_STEP = 1  MAX_ITER_EQUILIBRIUM = 30  EQUILIBRIUM_ACCURACY = 1e-12\n";
    else
        s << "PC-ANALYSIS 2 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 2  DOMAIN = "
             "EL-DOMAIN 1\n";
    s << "OPT-VAR 1\n  TYPE = NODE 13 SUBTYPE = VEC D1 = 0.0 D2 = 0.0 D3 = 1.0\n"
      << "  TYPE = NODE 18 SUBTYPE = VEC D1 = 0.0 D2 = 0.0 D3 = 1.0\n"
      << "OPT-RESPONSE_FCT 1 : " << (c.nonlinear ? "DISPLACEMENT_NONLIN" : "DISPLACEMENT_LIN")
      << "\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 2  NODE = 15  DOF = DISP_Z  GOAL = MIN\n"
      << "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8"
      << (c.nonlinear ? "  LOAD_CONSTANT = 1" : "") << "\n"
      << "OPT-RESPONSE_FCT 2 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
      << "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n"
      << "  CONSTRAINT_TYPE = INEQUALITY_LT  ABS_LIMIT = 1e6\n"
      << "OPT-LINE_SEARCH 1 : FIXED MAX_STEP_LENGTH = 0.01\n"
      << "OPT-CONVERGENCE 1 MAX_STEP = 1 OBJECTIVE_TOL = 1e-12 CONVERGENCE_STEPS = 1\n"
      << "OPT-CTR 1 : STEEP_DESC_NAND\n  OBJ = OPT-RESPONSE_FCT 1\n"
      << (c.heated_con ? "  CON = OPT-RESPONSE_FCT 2\n" : "")
      << "  LINE_SEARCH = OPT-LINE_SEARCH 1\n  CONVERGENCE_CONTROL = OPT-CONVERGENCE 1\n"
      << "  DOMAIN = EL-DOMAIN 1\n  OUTPUT = PC-OUT 1\n";
    return s.str();
}

// The written pure gradient of the objective at the start design (that of
// optimization step 1), along z at nodes 13 and 18. It is written scaled to
// a largest entry of magnitude 1.
std::array<double, 2> start_Gradient(const RunResult& r) {
    const GidResults results = GidResults::read(r.dir + "/out.post.res");
    for (const GidResult& block : results.all())
        if (block.analysis.find("Pure Gradient Objective") != std::string::npos && block.step == 1.0)
            return {block.node(13)[2], block.node(18)[2]};
    ADD_FAILURE() << "no pure gradient of the start design";
    return {0.0, 0.0};
}

// u_z of node 15 of analysis 2 run alone with nodes 13 and 18 moved.
double tip_Alone(bool nonlinear, const Offsets& offsets) {
    Cantilever c;
    c.nonlinear = nonlinear;
    c.masterjob = "PC-ANALYSIS 2";
    c.offsets = offsets;
    const RunResult r = run_olvex_on(cantilever(c));
    EXPECT_EQ(r.exit_status, 0) << r.out_err;
    const GidResults results = GidResults::read(r.dir + "/out.post.res");
    return results.last("Displacement").node(15)[2];
}

// The "Sig X" values of every Gauss point of a block, in file order.
std::vector<double> sig_X(const GidResult& block) {
    std::vector<double> values;
    for (const std::vector<double>& row : block.rows) values.push_back(row.empty() ? 0.0 : row[0]);
    return values;
}

// The last "Sig X" block of an analysis run alone.
std::vector<double> sig_X_Alone(bool nonlinear, const std::string& masterjob) {
    Cantilever c;
    c.nonlinear = nonlinear;
    c.masterjob = masterjob;
    const RunResult r = run_olvex_on(cantilever(c));
    EXPECT_EQ(r.exit_status, 0) << r.out_err;
    const GidResults results = GidResults::read(r.dir + "/out.post.res");
    return sig_X(results.last("Sig X"));
}

bool same_Values(const std::vector<double>& a, const std::vector<double>& b, double tolerance) {
    if (a.size() != b.size() || a.empty()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > tolerance * (1.0 + std::fabs(b[i]))) return false;
    return true;
}

}  // namespace

TEST(AnalysisOwnLoadsRun, TheGradientAndStressesOfTheUnheatedAnalysisIgnoreTheHeatedOne) {
    for (bool nonlinear : {false, true}) {
        const char* kind = nonlinear ? "nonlinear analysis 2" : "linear analysis 2";
        Cantilever with_heat;
        with_heat.nonlinear = nonlinear;
        const RunResult r = run_olvex_on(cantilever(with_heat));
        ASSERT_EQ(r.exit_status, 0) << kind << "\n" << r.out_err;

        // The same optimization without the heated analysis's constraint.
        Cantilever without_heat = with_heat;
        without_heat.heated_con = false;
        const RunResult plain = run_olvex_on(cantilever(without_heat));
        ASSERT_EQ(plain.exit_status, 0) << kind << "\n" << plain.out_err;

        const std::array<double, 2> g = start_Gradient(r), g_plain = start_Gradient(plain);
        for (int n = 0; n < 2; ++n) EXPECT_NEAR(g[n], g_plain[n], 1e-8 * std::fabs(g_plain[n])) << kind << " " << n;

        // Central differences of analysis 2 alone: (u(z + h) - u(z - h)) / 2h,
        // scaled as the written gradient. The objective is the magnitude of
        // u_z, which is positive here.
        const double h = 1e-4;
        const int moved[2] = {13, 18};
        double central[2];
        for (int n = 0; n < 2; ++n)
            central[n] = (tip_Alone(nonlinear, {{moved[n], h}}) - tip_Alone(nonlinear, {{moved[n], -h}})) / (2.0 * h);
        const double largest = std::max(std::fabs(central[0]), std::fabs(central[1]));
        for (int n = 0; n < 2; ++n)
            EXPECT_NEAR(g[n], central[n] / largest, 1e-4) << kind << " node " << moved[n];

        // Every "Sig X" block the optimization wrote for the start design is
        // that of one analysis alone, and each analysis's is there.
        const std::vector<double> heated = sig_X_Alone(false, "PC-ANALYSIS 1");
        const std::vector<double> loaded = sig_X_Alone(nonlinear, "PC-ANALYSIS 2");
        ASSERT_FALSE(same_Values(heated, loaded, 1e-6)) << kind;
        const GidResults results = GidResults::read(r.dir + "/out.post.res");
        bool heated_written = false, loaded_written = false;
        for (const GidResult* block : results.named("Sig X")) {
            if (block->analysis != "Opt Step" || block->step != 0.0) continue;
            const std::vector<double> written = sig_X(*block);
            const bool is_heated = same_Values(written, heated, 1e-9);
            const bool is_loaded = same_Values(written, loaded, 1e-9);
            EXPECT_TRUE(is_heated || is_loaded) << kind << ": a written Sig X is neither analysis's alone";
            heated_written = heated_written || is_heated;
            loaded_written = loaded_written || is_loaded;
        }
        EXPECT_TRUE(heated_written) << kind;
        EXPECT_TRUE(loaded_written) << kind;
    }
}

namespace {

// The adaptive strip of the control tests with a prestress of 1 in both
// directions, its right edge free across the plane (nodes 2 and 3 free in z),
// and a follower pressure of 0.01 on the membrane in the load case of the
// controlled dynamics (LD-COM 2) only. `masterjob` runs the control problem
// or the optimization alone.
std::string pressed_Strip(const std::string& masterjob) {
    std::string s = olvex_test::read_file(olvex_test::test_data("data/control/adaptive_strip.dat"));
    auto replace = [&s](const std::string& from, const std::string& to) {
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
    };
    replace("SIG11 = 0.0  SIG22 = 0.0", "SIG11 = 1.0  SIG22 = 1.0");
    replace("  NODE 2 DISP_Z\n  NODE 3 DISP_Z\n", "");
    replace("LD-COM 2\n  TYPE = LD-NODE 2 FAC = 1.0\n",
            "LD-ELEM 1 PART = 1\n  LD-CURVE = LD-CURVE 1\n  TYPE = PRES D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 0.01\n"
            "LD-COM 2\n  TYPE = LD-NODE 2 FAC = 1.0\n  TYPE = LD-ELEM 1 FAC = 1.0\n");
    replace("MASTERJOB = PC-CONTROLPROBLEM 1", "MASTERJOB = " + masterjob);
    return s;
}

}  // namespace

TEST(AnalysisOwnLoadsRun, TheControlledDynamicsPressureStaysOutOfTheOptimizationsStatics) {
    // The first history row is the strain energy of the linear statics at the
    // start design: the control problem reaches it after some steps of the
    // pressed dynamics, the optimization alone at once.
    const RunResult control = run_olvex_on(pressed_Strip("PC-CONTROLPROBLEM 1"));
    ASSERT_EQ(control.exit_status, 0) << control.out_err;
    const RunResult alone = run_olvex_on(pressed_Strip("OPT-CTR 1"));
    ASSERT_EQ(alone.exit_status, 0) << alone.out_err;
    const std::vector<std::vector<double>> rows = control.response_history(), plain = alone.response_history();
    ASSERT_FALSE(rows.empty());
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(rows[0].size(), 2u);
    ASSERT_EQ(plain[0].size(), 2u);
    EXPECT_NEAR(rows[0][1], plain[0][1], 1e-12 * std::fabs(plain[0][1]));
}
