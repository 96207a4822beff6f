// Whole-program runs of the six time integrators on two bars along x
// (nodes 1, 2, 3 at x = 0, 1, 2; EA = 1000, L = 1, rho A = 1; node 1 held):
// a run continued from its restart file at a middle step against the
// uninterrupted run, and a prescribed displacement (SPC-NONZERO) at node 3.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::GidResults;
using olvex_test::run_olvex;
using olvex_test::run_olvex_on;

namespace {

struct Integrator {
    const char* name;
    std::string fields;  // ALGORITHM and its parameters
};

const std::vector<Integrator>& integrators() {
    static const std::vector<Integrator> all = {
        {"NEWMARK_LIN", "  ALGORITHM = NEWMARK_LIN\n  BETA = 0.25  GAMMA = 0.5\n"},
        {"NEWMARK_NLN", "  ALGORITHM = NEWMARK_NLN\n  BETA = 0.25  GAMMA = 0.5\n"
                        "  MAX_ITER_EQUILIBRIUM = 30  EQUILIBRIUM_ACCURACY = 1e-13\n"},
        {"GENALPHA_LIN", "  ALGORITHM = GENALPHA_LIN\n  BETA = 0.3025  GAMMA = 0.6  ALPHA_M = 0.0  ALPHA_F = 0.1\n"},
        {"GENALPHA_NLN", "  ALGORITHM = GENALPHA_NLN\n  BETA = 0.3025  GAMMA = 0.6  ALPHA_M = 0.0  ALPHA_F = 0.1\n"
                         "  MAX_ITER_EQUILIBRIUM = 30  EQUILIBRIUM_ACCURACY = 1e-13\n"},
        {"CENTRALDIFFERENCES_LIN", "  ALGORITHM = CENTRALDIFFERENCES_LIN\n"},
        {"CENTRALDIFFERENCES_NLN", "  ALGORITHM = CENTRALDIFFERENCES_NLN\n"
                                   "  MAX_ITER_EQUILIBRIUM = 30  EQUILIBRIUM_ACCURACY = 1e-13\n"},
    };
    return all;
}

// The model: a force F along x at node 3 on the curve `curve` ("TIME = ..
// VAL = .." lines), or, with a prescribed value, node 3 held at u_x = delta
// by SPC-NONZERO and no load worth the name (zero at node 2).
struct TwoBars {
    double F = 100.0;
    std::string curve = "  TIME = 0.0 VAL = 0.0\n  TIME = 0.0390625 VAL = 1.0\n  TIME = 1000.0 VAL = 1.0\n";
    bool prescribed = false;
    bool held_at_zero = false;  // node 3 held by SPC-ZERO in place of SPC-NONZERO
    double delta = 1e-6;
    std::string analysis;  // everything of the analysis block but OUTPUT, COMPCASE and DOMAIN

    std::string input() const {
        std::ostringstream s;
        s.precision(17);
        s << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  PREC = 16\n\n"
          << "PC-SOLVER 1 : CROUT_SKYLINE\n\n"
          << "PC-SOLVER 2 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 200  REL_TOLERANCE = 1e-12\n\n"
          << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 1.0\n\n"
          << "EL-PROP 1 : TRUSS1\n  AREA = 1.0  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n\n"
          << "EL-PART 1 NAME = bars\n\n"
          << "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n  NODE 3 X 2.0 Y 0.0 Z 0.0\n\n"
          << "EL-TOP 1\n  NEL 1 1 1 1 2\n  NEL 2 1 1 2 3\n\n"
          << "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_Y DISP_Z\n"
          << "  NODE 3 DISP_Y DISP_Z\n\n";
        if (prescribed && held_at_zero) s << "BC-DIRICHLET 2 : SPC-ZERO\n  NODE 3 DISP_X\n\n";
        if (prescribed && !held_at_zero) s << "BC-DIRICHLET 2 : SPC-NONZERO\n  NODE 3 DISP_X = " << delta << "\n\n";
        s << "LD-CURVE 1 TYPE = DISCRETE\n" << curve << "\n"
          << "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n  NODE " << (prescribed ? 2 : 3)
          << " D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = " << (prescribed ? 0.0 : F) << "\n\n"
          << "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
          << (prescribed ? "  TYPE = BC-DIRICHLET 2\n" : "") << "\n"
          << "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
          << (analysis.find("EIGEN_SOLVER") == std::string::npos ? "PC-ANALYSIS 1 : DYNAMIC\n  SOLVER = PC-SOLVER 1\n"
                                                                 : "PC-ANALYSIS 1 : EIGENFREQUENCY\n")
          << analysis
          << "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n\n"
          << "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
        return s.str();
    }
};

// u_x of a node in every "Displacement" block of the run, in step order.
std::vector<double> series(const std::string& res, int node) {
    std::vector<double> u;
    const GidResults gid = GidResults::parse(res);
    for (const olvex_test::GidResult* block : gid.named("Displacement")) u.push_back(block->node(node)[0]);
    return u;
}

double largest(const std::vector<double>& v) {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

}  // namespace

// A run continued from its restart file at t = 30 dt gives, step by step,
// what the uninterrupted run gives from there on: the restart file holds the
// state of each step (central differences: the state one step behind, from
// which the displacement of the step is rebuilt; the generalized-alpha
// integrators: the old level's internal forces and loads are rebuilt).
TEST(DynamicsRestartContinuation, EveryIntegratorContinuesTheUninterruptedRun) {
    for (const Integrator& c : integrators()) {
        TwoBars model;
        // dt = 1/256, 60 steps (the loop runs while the time has not passed
        // ENDTIME = 59.5 dt).
        model.analysis = "  STARTTIME = 0.0  ENDTIME = 0.232421875  TIMESTEP = 0.00390625\n" + c.fields +
                         "  RESTARTOUTPUT = 1  RESTARTFREQUENCY = 1  RESTARTINFOINSTANCES = 100\n"
                         "  RESTARTFILEPREFIX = rs\n";
        const auto whole = run_olvex_on(model.input());
        ASSERT_EQ(whole.exit_status, 0) << c.name << whole.out_err;
        const std::vector<double> full = series(whole.file("out.post.res"), 3);
        ASSERT_EQ(full.size(), 60u) << c.name;
        const double scale = largest(full);
        ASSERT_GT(scale, 0.05) << c.name;

        // 30 dt = 0.1171875, exact in binary and in the file's 12 digits.
        model.analysis = "  STARTTIME = 0.1171875  ENDTIME = 0.232421875  TIMESTEP = 0.00390625\n" + c.fields +
                         "  RESTARTRUN = 1\n  RESTARTFILEPREFIX = rs\n";
        const auto rest = run_olvex({"model.dat"}, {{"model.dat", model.input()},
                                                    {"rs.restart_1", whole.file("rs.restart_1")},
                                                    {"rs.restart_2", whole.file("rs.restart_2")}});
        ASSERT_EQ(rest.exit_status, 0) << c.name << rest.out_err;
        const std::vector<double> continued = series(rest.file("out.post.res"), 3);
        ASSERT_EQ(continued.size(), 30u) << c.name;
        for (size_t k = 0; k < continued.size(); ++k)
            ASSERT_NEAR(continued[k], full[k + 30], 1e-10 * scale) << c.name << " step " << k + 31;
        // The node in the middle continues as well.
        const std::vector<double> mid_full = series(whole.file("out.post.res"), 2);
        const std::vector<double> mid = series(rest.file("out.post.res"), 2);
        for (size_t k = 0; k < mid.size(); ++k)
            ASSERT_NEAR(mid[k], mid_full[k + 30], 1e-10 * scale) << c.name << " node 2 step " << k + 31;
    }
}

// Node 3 held at u_x = delta by SPC-NONZERO: every integrator writes delta
// there in every step, and each linear integrator moves node 2 as its
// nonlinear form does (at delta = 1e-6 the bars are linear to 1e-6).
TEST(DynamicsPrescribedDisplacement, LinearIntegratorsMoveAsTheirNonlinearFormsAndAllWriteTheValue) {
    const double delta = 1e-6;
    std::map<std::string, std::vector<double>> node2;
    for (const Integrator& c : integrators()) {
        TwoBars model;
        model.prescribed = true;
        model.delta = delta;
        model.analysis = "  STARTTIME = 0.0  ENDTIME = 0.1999  TIMESTEP = 0.005\n" + c.fields;
        const auto r = run_olvex_on(model.input());
        ASSERT_EQ(r.exit_status, 0) << c.name << r.out_err;
        const std::vector<double> u3 = series(r.file("out.post.res"), 3);
        ASSERT_EQ(u3.size(), 40u) << c.name;
        for (size_t k = 0; k < u3.size(); ++k) ASSERT_EQ(u3[k], delta) << c.name << " step " << k + 1;
        node2[c.name] = series(r.file("out.post.res"), 2);
        // Node 2 moves: the prescribed value pulls it.
        EXPECT_GT(largest(node2[c.name]), 0.1 * delta) << c.name;
    }
    for (const char* kind : {"NEWMARK", "GENALPHA", "CENTRALDIFFERENCES"}) {
        const std::vector<double>& lin = node2[std::string(kind) + "_LIN"];
        const std::vector<double>& nln = node2[std::string(kind) + "_NLN"];
        ASSERT_EQ(lin.size(), nln.size()) << kind;
        const double scale = largest(nln);
        for (size_t k = 0; k < lin.size(); ++k) EXPECT_NEAR(lin[k], nln[k], 1e-4 * scale) << kind << " step " << k + 1;
    }
    // Step 1 of Newmark (beta = 1/4) from rest: (k11 + m11 / (beta dt^2)) u2 =
    // -k12 delta with k11 = 2 EA/L = 2000, k12 = -1000 and the consistent mass
    // of node 2, m11 = 2 rho A L / 3 = 2/3 (the prescribed node has no
    // equation): u2 = 1000e-6 / (2000 + (2/3) * 4 / 0.005^2) = 9.2025e-9.
    const double u2 = 1000.0 * delta / (2000.0 + (2.0 / 3.0) * 4.0 / (0.005 * 0.005));
    EXPECT_NEAR(node2["NEWMARK_LIN"][0], u2, 1e-12 * u2);
    // The nonlinear bar's force EA (s^2 - 1) s / 2 = EA eps (1 + 3 eps / 2 + ...)
    // is stiffer by 1.5e-6 at eps = delta.
    EXPECT_NEAR(node2["NEWMARK_NLN"][0], u2, 1e-5 * u2);
}

// The eigenfrequency analysis holds a DOF with a prescribed value at zero,
// as SPC-ZERO does: the same frequencies and modes, digit for digit.
TEST(DynamicsPrescribedDisplacement, EigenfrequenciesHoldThePrescribedDofAtZero) {
    TwoBars nonzero;
    nonzero.prescribed = true;
    nonzero.delta = 0.01;
    nonzero.analysis = "  EIGEN_SOLVER = PC-SOLVER 2\n  NUM_ROOT = 1\n";
    TwoBars zero = nonzero;
    zero.held_at_zero = true;
    const auto a = run_olvex_on(nonzero.input());
    const auto b = run_olvex_on(zero.input());
    ASSERT_EQ(a.exit_status, 0) << a.out_err;
    ASSERT_EQ(b.exit_status, 0) << b.out_err;
    EXPECT_EQ(a.file("out.post.res"), b.file("out.post.res"));
    // Node 2 alone moves: omega^2 = k / m = 2000 / (2/3) = 3000.
    bool found = false;
    for (const std::string& line : a.log_messages())
        if (line.find("3.000000e+03") != std::string::npos) found = true;
    EXPECT_TRUE(found) << a.out_log;
}
