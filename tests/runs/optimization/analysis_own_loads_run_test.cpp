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
#include <utility>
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

namespace {

// The prestressed membrane: MEMBRANE1 on [0, 4] x [0, 4], 4 x 4 elements of
// one unit (t 0.1, E 1000, nu 0.3, density 1e-4, prestress 1 in both
// directions), every edge node held. Node (i, j) at (i, j) has the ID
// 1 + i + 5 j. Analysis 1 (STA_GEO_NONLIN, LD-COM 1) inflates it by a
// follower pressure `pressure` in four load steps; analysis 2 (LD-COM 2,
// supports only) is its eigenfrequency analysis; analysis 3 (STA_GEO_LIN,
// LD-COM 3) pushes the middle node 13 by 0.01 along z. The objectives are
// over analyses 2 and 3: minus the first eigenvalue, u_z of node 13 and the
// strain energy; with `pressed` a constraint over the inflated analysis 1
// (u_z of node 13, a limit it never reaches) makes the optimization solve
// analysis 1 at every design, between the values and the gradients of the
// others. The variables move six inner nodes in the plane.
using Coordinates = GidResults::Coordinates;

Coordinates membrane_Nodes() {
    Coordinates nodes;
    for (int j = 0; j <= 4; ++j)
        for (int i = 0; i <= 4; ++i) nodes[1 + i + 5 * j] = {1.0 * i, 1.0 * j, 0.0};
    return nodes;
}

struct Membrane {
    std::string masterjob = "OPT-CTR 1";
    bool pressed = true;
    Coordinates nodes = membrane_Nodes();
};

const double kMembranePush = 0.01;

std::string membrane(const Membrane& m) {
    std::ostringstream s;
    s.precision(17);
    s << "PC-PROBLEM\n  MASTERJOB = " << m.masterjob << "\n"
      << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  OPT_DESIGN = 1  PURE_GRAD = 1  PREC = 14\n"
      << "PC-SOLVER 1 : SANDIA_LDL\n"
      << "PC-SOLVER 2 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 400  REL_TOLERANCE = 1e-13\n"
      << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 1e-4\n"
      << "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1 THICKNESS = 0.1\n  SIG11 = 1.0  SIG22 = 1.0  SIG12 = 0.0\n"
      << "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0 B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\n"
      << "EL-PART 1 NAME = membrane\n"
      << "ND-COOR\n";
    for (const auto& n : m.nodes)
        s << "  NODE " << n.first << " X " << n.second[0] << " Y " << n.second[1] << " Z " << n.second[2] << "\n";
    s << "EL-TOP 1\n";
    for (int j = 0, e = 1; j < 4; ++j)
        for (int i = 0; i < 4; ++i, ++e) {
            const int n = 1 + i + 5 * j;
            s << "  NEL " << e << " 1 1 " << n << " " << n + 1 << " " << n + 6 << " " << n + 5 << "\n";
        }
    s << "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
      << "BC-DIRICHLET 1 : SPC-ZERO\n";
    for (int j = 0; j <= 4; ++j)
        for (int i = 0; i <= 4; ++i)
            if (i == 0 || i == 4 || j == 0 || j == 4) s << "  NODE " << 1 + i + 5 * j << " DISP_X DISP_Y DISP_Z\n";
    s << "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 4.0 VAL = 1.0\n"
      << "LD-ELEM 1 PART = 1\n  TYPE = PRES D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 0.05\n"
      << "LD-NODE 1 TYPE = FORCE\n  NODE 13 D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = " << kMembranePush << "\n"
      << "LD-COM 1\n  TYPE = LD-ELEM 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
      << "LD-COM 2\n  TYPE = BC-DIRICHLET 1\n"
      << "LD-COM 3\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
      << "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1  PATHCONTROL = FORCE\n"
      << "  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1  CURVE = LD-CURVE 1\n"
      << "  NUM_STEP = 4  MAX_ITER_EQUILIBRIUM = 40  EQUILIBRIUM_ACCURACY = 1e-10\n"
      << "PC-ANALYSIS 2 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 2  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 2\n"
      << "  DOMAIN = EL-DOMAIN 1  NUM_ROOT = 2\n"
      << "PC-ANALYSIS 3 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 3  DOMAIN = "
         "EL-DOMAIN 1\n"
      << "OPT-VAR 1\n"
      << "  TYPE = NODE 7 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0\n"
      << "  TYPE = NODE 8 SUBTYPE = VEC D1 = 0.0 D2 = 1.0 D3 = 0.0\n"
      << "  TYPE = NODE 9 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0\n"
      << "  TYPE = NODE 12 SUBTYPE = VEC D1 = 0.0 D2 = 1.0 D3 = 0.0\n"
      << "  TYPE = NODE 14 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0\n"
      << "  TYPE = NODE 17 SUBTYPE = VEC D1 = 0.0 D2 = 1.0 D3 = 0.0\n";
    const char* gradient = "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n";
    s << "OPT-RESPONSE_FCT 1 : EIGENVALUE\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 2  NUM_EIGENVALUE = 1\n"
      << gradient
      << "OPT-RESPONSE_FCT 2 : DISPLACEMENT_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 3  NODE = 13  DOF = "
         "DISP_Z  GOAL = MIN\n"
      << gradient << "OPT-RESPONSE_FCT 3 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 3\n"
      << gradient
      << "OPT-RESPONSE_FCT 4 : DISPLACEMENT_NONLIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1  NODE = 13  DOF = "
         "DISP_Z  GOAL = MIN\n"
      << gradient << "  LOAD_CONSTANT = 1  CONSTRAINT_TYPE = INEQUALITY_LT  ABS_LIMIT = 1e6\n"
      << "OPT-LINE_SEARCH 1 : FIXED MAX_STEP_LENGTH = 0.05\n"
      << "OPT-CONVERGENCE 1 MAX_STEP = 3 OBJECTIVE_TOL = 1e-12 CONVERGENCE_STEPS = 1\n"
      << "OPT-CTR 1 : STEEP_DESC_NAND\n  OBJ = OPT-RESPONSE_FCT 1, 2, 3\n"
      << (m.pressed ? "  CON = OPT-RESPONSE_FCT 4\n" : "")
      << "  LINE_SEARCH = OPT-LINE_SEARCH 1\n  CONVERGENCE_CONTROL = OPT-CONVERGENCE 1\n"
      << "  DOMAIN = EL-DOMAIN 1\n  OUTPUT = PC-OUT 1\n";
    return s.str();
}

// Every "Pure Gradient ..." block of a run, by its name and optimization
// step, node by node.
using Gradients = std::map<std::pair<std::string, double>, std::map<int, std::array<double, 3>>>;

Gradients written_Gradients(const RunResult& r) {
    const GidResults results = GidResults::read(r.dir + "/out.post.res");
    Gradients gradients;
    for (const GidResult& block : results.all()) {
        if (block.analysis.find("Pure Gradient") == std::string::npos) continue;
        auto& nodes = gradients[{block.analysis, block.step}];
        for (const auto& n : block.nodes) nodes[n.first] = block.node(n.first);
    }
    return gradients;
}

// The gradients of two runs agree block by block and entry by entry (they
// are written scaled to a largest entry of 1).
void expect_Same_Gradients(const Gradients& run, const Gradients& reference, const std::string& what) {
    ASSERT_FALSE(reference.empty()) << what;
    ASSERT_EQ(run.size(), reference.size()) << what;
    for (const auto& block : reference) {
        const auto found = run.find(block.first);
        ASSERT_NE(found, run.end()) << what << ": " << block.first.first << " " << block.first.second;
        ASSERT_EQ(found->second.size(), block.second.size()) << what;
        for (const auto& n : block.second)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(found->second.at(n.first)[c], n.second[c], 1e-9)
                    << what << ": " << block.first.first << " of step " << block.first.second << ", node "
                    << n.first;
    }
}

}  // namespace

// Each row of the history is the value a plain run of the design written for
// that step gives (analysis 2 or 3 alone), and each gradient is that of the
// same optimization without the inflated analysis, though that analysis
// solves under its follower pressure at every design between the others.
TEST(AnalysisOwnLoadsRun, TheMembranesResponsesIgnoreItsInflatedAnalysisAtEveryDesign) {
    const RunResult r = run_olvex_on(membrane(Membrane{}));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    Membrane plain_Optimization;
    plain_Optimization.pressed = false;
    const RunResult plain = run_olvex_on(membrane(plain_Optimization));
    ASSERT_EQ(plain.exit_status, 0) << plain.out_err;
    // Nothing else to say: no support of one load case meets another's.
    EXPECT_EQ(r.err_messages(), plain.err_messages()) << r.out_err;

    const std::vector<std::vector<double>> rows = r.response_history();
    ASSERT_EQ(rows.size(), 4u);  // the start design and MAX_STEP = 3 steps
    std::map<int, Coordinates> designs = GidResults::read(r.dir + "/out.post.res").written_designs();
    designs[0] = membrane_Nodes();
    for (size_t k = 0; k < rows.size(); ++k) {
        ASSERT_EQ(rows[k].size(), 5u) << "row " << k;  // step, three objectives, the constraint
        ASSERT_TRUE(designs.count(static_cast<int>(k))) << "design of row " << k;
        Membrane alone;
        alone.nodes = designs[static_cast<int>(k)];
        alone.masterjob = "PC-ANALYSIS 2";
        const RunResult eigen = run_olvex_on(membrane(alone));
        ASSERT_EQ(eigen.exit_status, 0) << eigen.out_err;
        const std::vector<double> lambda = eigen.final_eigenvalues();
        ASSERT_FALSE(lambda.empty()) << "row " << k;
        EXPECT_NEAR(rows[k][1], -lambda.front(), 1e-9 * lambda.front()) << "eigenvalue, row " << k;

        alone.masterjob = "PC-ANALYSIS 3";
        const RunResult pushed = run_olvex_on(membrane(alone));
        ASSERT_EQ(pushed.exit_status, 0) << pushed.out_err;
        const GidResults pushed_Results = GidResults::read(pushed.dir + "/out.post.res");
        const double u = pushed_Results.last("Displacement").node(13)[2];
        ASSERT_GT(u, 0.0);
        EXPECT_NEAR(rows[k][2], u, 1e-9 * u) << "displacement, row " << k;
        const double energy = 0.5 * kMembranePush * u;
        EXPECT_NEAR(rows[k][3], energy, 1e-9 * energy) << "strain energy, row " << k;
    }
    // The designs changed the responses (a stale analysis would repeat them).
    EXPECT_GT(std::fabs(rows.back()[2] - rows.front()[2]), 1e-2 * rows.front()[2]);

    expect_Same_Gradients(written_Gradients(r), written_Gradients(plain), "membrane");
}

namespace {

// The SHELL8 strip of the face tests (3 x 1, three elements 1 x 1, t 0.1,
// E 1000, nu 0, simply supported at x = 0 and x = 3): analysis 2
// (STA_GEO_LIN, LD-COM 2) pulls it by 0.2 along x and pushes it by 0.01 at
// x = 1 and x = 2, so the middle element is bent purely and its face on the
// normal's side carries 2 - 6 = -4 (von Mises 4). The objective is that
// stress (VMISES_TOP of element 2, through the state derivative of analysis
// 2) with the gradient `gradient`; with `pressed` a constraint over analysis
// 1 (STA_GEO_NONLIN, LD-COM 1: a follower pressure `pressure` on the whole
// strip in two load steps, a limit it never reaches) makes the optimization
// solve analysis 1 after the stress value and before its gradient. The
// variables move nodes 6, 7 and 3.
std::string pressed_Shell_Strip(bool pressed, double pressure, const std::string& gradient) {
    std::ostringstream s;
    s.precision(17);
    s << "PC-PROBLEM\n  MASTERJOB = OPT-CTR 1\n"
      << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  PURE_GRAD = 1  PREC = 14\n"
      << "PC-SOLVER 1 : SANDIA_LDL\n"
      << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 1.0\n"
      << "EL-PROP 1 : SHELL8\n  MAT = EL-MAT 1  INT_TYPE_SHELL8 = FULL  THICKNESS = 0.1\n"
      << "  EAS = 4, 0, 1, 0, 0  ANS = Q  FORCE = XYZ\n"
      << "EL-PART 1 NAME = strip\n"
      << "ND-COOR\n"
      << "  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n  NODE 3 X 2.0 Y 0.0 Z 0.0\n"
      << "  NODE 4 X 3.0 Y 0.0 Z 0.0\n  NODE 5 X 0.0 Y 1.0 Z 0.0\n  NODE 6 X 1.0 Y 1.0 Z 0.0\n"
      << "  NODE 7 X 2.0 Y 1.0 Z 0.0\n  NODE 8 X 3.0 Y 1.0 Z 0.0\n"
      << "EL-TOP 1\n  NEL 1 1 1 1 2 6 5\n  NEL 2 1 1 2 3 7 6\n  NEL 3 1 1 3 4 8 7\n"
      << "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
      << "EL-SET 1 NAME = middle\n  NEL 2\n"
      << "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 5 DISP_X DISP_Z\n"
      << "  NODE 4 DISP_Z\n  NODE 8 DISP_Z\n"
      << "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 2.0 VAL = 1.0\n"
      << "LD-ELEM 1 PART = 1\n  TYPE = PRES D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = " << pressure << "\n"
      << "LD-NODE 1 TYPE = FORCE\n";
    for (int node : {2, 6, 3, 7}) s << "  NODE " << node << " D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 0.005\n";
    s << "  NODE 4 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.1\n  NODE 8 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.1\n"
      << "LD-COM 1\n  TYPE = LD-ELEM 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
      << "LD-COM 2\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
      << "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1  PATHCONTROL = FORCE\n"
      << "  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1  CURVE = LD-CURVE 1\n"
      << "  NUM_STEP = 2  MAX_ITER_EQUILIBRIUM = 40  EQUILIBRIUM_ACCURACY = 1e-10\n"
      << "PC-ANALYSIS 2 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 2  DOMAIN = "
         "EL-DOMAIN 1\n"
      << "OPT-VAR 1\n  TYPE = NODE 6 SUBTYPE = VEC D1 = 0.0 D2 = 1.0 D3 = 0.0\n"
      << "  TYPE = NODE 7 SUBTYPE = VEC D1 = 0.3 D2 = 1.0 D3 = 0.0\n"
      << "  TYPE = NODE 3 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0\n"
      << "OPT-STATE_DERIVATIVE 1 : STA_LIN\n  ANALYSIS = PC-ANALYSIS 2  ETA = 1e-8\n"
      << "OPT-RESPONSE_FCT 1 : STRESS\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 2  ELEMENTS = EL-SET 1\n"
      << "  STRESS_TYPE = VMISES_TOP  STATE_DERIVATIVE = OPT-STATE_DERIVATIVE 1\n"
      << "  GRAD = " << gradient << "  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n"
      << "OPT-RESPONSE_FCT 2 : DISPLACEMENT_NONLIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1  NODE = 3  DOF = "
         "DISP_Z  GOAL = MIN\n"
      << "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8  LOAD_CONSTANT = 1\n"
      << "  CONSTRAINT_TYPE = INEQUALITY_LT  ABS_LIMIT = 1e6\n"
      << "OPT-LINE_SEARCH 1 : FIXED MAX_STEP_LENGTH = 0.01\n"
      << "OPT-CONVERGENCE 1 MAX_STEP = 1 OBJECTIVE_TOL = 1e-12 CONVERGENCE_STEPS = 1\n"
      << "OPT-CTR 1 : STEEP_DESC_NAND\n  OBJ = OPT-RESPONSE_FCT 1\n"
      << (pressed ? "  CON = OPT-RESPONSE_FCT 2\n" : "")
      << "  LINE_SEARCH = OPT-LINE_SEARCH 1\n  CONVERGENCE_CONTROL = OPT-CONVERGENCE 1\n"
      << "  DOMAIN = EL-DOMAIN 1\n  OUTPUT = PC-OUT 1\n";
    return s.str();
}

}  // namespace

// The stress gradient at the start design, adjoint and direct, is that of
// the run without the pressed analysis, at a pressure and at ten times it.
TEST(AnalysisOwnLoadsRun, TheShellStripsStressGradientIgnoresItsPressedAnalysis) {
    for (const char* gradient : {"ADJOINT", "DIRECT"}) {
        const RunResult plain = run_olvex_on(pressed_Shell_Strip(false, 0.01, gradient));
        ASSERT_EQ(plain.exit_status, 0) << gradient << "\n" << plain.out_err;
        const std::vector<std::vector<double>> plain_Rows = plain.response_history();
        ASSERT_FALSE(plain_Rows.empty()) << gradient;
        ASSERT_EQ(plain_Rows[0].size(), 2u) << gradient;
        EXPECT_NEAR(plain_Rows[0][1], 4.0, 1e-6 * 4.0) << gradient;
        for (double pressure : {0.01, 0.1}) {
            const std::string what = std::string(gradient) + ", pressure " + std::to_string(pressure);
            const RunResult r = run_olvex_on(pressed_Shell_Strip(true, pressure, gradient));
            ASSERT_EQ(r.exit_status, 0) << what << "\n" << r.out_err;
            EXPECT_EQ(r.err_messages(), plain.err_messages()) << what << "\n" << r.out_err;
            const std::vector<std::vector<double>> rows = r.response_history();
            ASSERT_FALSE(rows.empty()) << what;
            ASSERT_EQ(rows[0].size(), 3u) << what;  // step, stress, the pressed strip's deflection
            EXPECT_GT(rows[0][2], 0.0) << what;
            EXPECT_NEAR(rows[0][1], plain_Rows[0][1], 1e-12 * plain_Rows[0][1]) << what;
            expect_Same_Gradients(written_Gradients(r), written_Gradients(plain), what);
        }
    }
}

namespace {

// Two separate prestressed membranes, each 2 x 2 elements of one unit
// (MEMBRANE1, t 0.1, E 1000, nu 0.3, prestress 1 in both directions) with
// its edge nodes held: A (part 1, nodes 1 .. 9, EL-DOMAIN 1) and B (part 2,
// nodes 101 .. 109, ten units along x, EL-DOMAIN 2), each held by its own
// BC-DIRICHLET, so the two analyses number separate nodes and neither takes
// the other's equations. One pressure LD-ELEM 1 on both parts is listed by
// both load cases: LD-COM 1 (factor 1) of analysis 1, nonlinear statics of
// A in two load steps, and LD-COM 2 (factor 2) of analysis 2, linear statics
// of B. `objectives`: u_z of A's middle node over analysis 1, u_z of B's
// middle node over analysis 2, or both. The variables move a node of each
// membrane.
std::string membranes_Sharing_A_Load(const std::string& objectives) {
    std::ostringstream s;
    s << "PC-PROBLEM\n  MASTERJOB = OPT-CTR 1\n"
      << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  PURE_GRAD = 1  PREC = 14\n"
      << "PC-SOLVER 1 : SANDIA_LDL\n"
      << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 1.0\n"
      << "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1 THICKNESS = 0.1\n  SIG11 = 1.0  SIG22 = 1.0  SIG12 = 0.0\n"
      << "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0 B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\n"
      << "EL-PART 1 NAME = a\nEL-PART 2 NAME = b\n"
      << "ND-COOR\n";
    for (int b = 0; b < 2; ++b)
        for (int j = 0; j <= 2; ++j)
            for (int i = 0; i <= 2; ++i)
                s << "  NODE " << 100 * b + 1 + i + 3 * j << " X " << 10 * b + i << " Y " << j << " Z 0\n";
    for (int b = 0; b < 2; ++b) {
        s << "EL-TOP " << b + 1 << "\n";
        for (int j = 0, e = 1; j < 2; ++j)
            for (int i = 0; i < 2; ++i, ++e) {
                const int n = 100 * b + 1 + i + 3 * j;
                s << "  NEL " << 100 * b + e << " " << b + 1 << " 1 " << n << " " << n + 1 << " " << n + 4 << " "
                  << n + 3 << "\n";
            }
    }
    s << "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\nEL-DOMAIN 2\n  ELEMENTS = EL-TOP 2\n"
      << "EL-DOMAIN 3\n  ELEMENTS = EL-TOP 1, 2\n";
    for (int b = 0; b < 2; ++b) {
        s << "BC-DIRICHLET " << b + 1 << " : SPC-ZERO\n";
        for (int j = 0; j <= 2; ++j)
            for (int i = 0; i <= 2; ++i)
                if (i != 1 || j != 1) s << "  NODE " << 100 * b + 1 + i + 3 * j << " DISP_X DISP_Y DISP_Z\n";
    }
    s << "LD-ELEM 1 PART = 1 - 2\n  TYPE = PRES D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 0.01\n"
      << "LD-COM 1\n  TYPE = LD-ELEM 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
      << "LD-COM 2\n  TYPE = LD-ELEM 1 FAC = 2.0\n  TYPE = BC-DIRICHLET 2\n"
      << "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 2.0 VAL = 1.0\n"
      << "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1  PATHCONTROL = FORCE\n"
      << "  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1  CURVE = LD-CURVE 1\n"
      << "  NUM_STEP = 2  MAX_ITER_EQUILIBRIUM = 40  EQUILIBRIUM_ACCURACY = 1e-10\n"
      << "PC-ANALYSIS 2 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 2  DOMAIN = "
         "EL-DOMAIN 2\n"
      << "OPT-VAR 1\n  TYPE = NODE 2 SUBTYPE = VEC D1 = 0.0 D2 = 1.0 D3 = 0.0\n"
      << "  TYPE = NODE 102 SUBTYPE = VEC D1 = 0.0 D2 = 1.0 D3 = 0.0\n"
      << "  TYPE = NODE 4 SUBTYPE = VEC D1 = 1.0 D2 = 0.3 D3 = 0.0\n"
      << "  TYPE = NODE 104 SUBTYPE = VEC D1 = 1.0 D2 = 0.3 D3 = 0.0\n"
      << "OPT-RESPONSE_FCT 1 : DISPLACEMENT_NONLIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1  NODE = 5  DOF = "
         "DISP_Z  GOAL = MIN\n"
      << "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8  LOAD_CONSTANT = 1\n"
      << "OPT-RESPONSE_FCT 2 : DISPLACEMENT_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 2  NODE = 105  DOF = "
         "DISP_Z  GOAL = MIN\n"
      << "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n"
      << "OPT-LINE_SEARCH 1 : FIXED MAX_STEP_LENGTH = 0.01\n"
      << "OPT-CONVERGENCE 1 MAX_STEP = 2 OBJECTIVE_TOL = 1e-12 CONVERGENCE_STEPS = 1\n"
      << "OPT-CTR 1 : STEEP_DESC_NAND\n  OBJ = " << objectives << "\n"
      << "  LINE_SEARCH = OPT-LINE_SEARCH 1\n  CONVERGENCE_CONTROL = OPT-CONVERGENCE 1\n"
      << "  DOMAIN = EL-DOMAIN 3\n  OUTPUT = PC-OUT 1\n";
    return s.str();
}

}  // namespace

// An element load that two load cases list, active for two analyses at once
// (their equations apart), acts in each with that case's factor on that
// analysis's domain: every row and every gradient of the optimization over
// both equals that of the optimization over one analysis alone. (The steps
// agree: each objective's gradient moves only its own membrane's nodes.)
TEST(AnalysisOwnLoadsRun, ALoadTwoCasesListActsInEachWithItsOwnFactorAndDomain) {
    const RunResult both = run_olvex_on(membranes_Sharing_A_Load("OPT-RESPONSE_FCT 1, 2"));
    ASSERT_EQ(both.exit_status, 0) << both.out_err;
    const std::vector<std::vector<double>> rows = both.response_history();
    ASSERT_EQ(rows.size(), 3u) << both.out_err;  // the start design and MAX_STEP = 2 steps
    const Gradients gradients = written_Gradients(both);
    Gradients each;
    for (int column : {1, 2}) {
        const std::string what = "objective " + std::to_string(column) + " alone";
        const RunResult alone = run_olvex_on(membranes_Sharing_A_Load("OPT-RESPONSE_FCT " + std::to_string(column)));
        ASSERT_EQ(alone.exit_status, 0) << what << "\n" << alone.out_err;
        EXPECT_EQ(both.err_messages(), alone.err_messages()) << what;
        const std::vector<std::vector<double>> single = alone.response_history();
        ASSERT_EQ(single.size(), rows.size()) << what;
        for (size_t k = 0; k < rows.size(); ++k) {
            ASSERT_EQ(rows[k].size(), 3u);
            ASSERT_EQ(single[k].size(), 2u);
            EXPECT_NEAR(rows[k][column], single[k][1], 1e-9 * std::fabs(single[k][1])) << what << ", row " << k;
        }
        const Gradients own = written_Gradients(alone);
        each.insert(own.begin(), own.end());
    }
    expect_Same_Gradients(gradients, each, "both objectives");
}
