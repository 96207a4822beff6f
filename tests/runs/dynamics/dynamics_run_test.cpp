// Whole-program runs of the time integrators on the one-DOF oscillator
// (m = 1/3, k = 300, omega = 30): displacements against scalar recurrences of
// the methods, energy, stability, damping, step numbering, restart vectors and
// the input errors.

#include "unit/control/dynamic/DynamicsFixtures.h"
#include "runs/dynamics/RestartText.h"
#include "support/GidResults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace dyn_test;
using olvex_test::run_olvex;
using olvex_test::run_olvex_on;

namespace {

const double kU0 = 0.01;  // static displacement under F = 3

std::string newmark_Fields(double dt, double end, const std::string& extra = "") {
    return "  ENDTIME = " + std::to_string(end) + "  TIMESTEP = " + std::to_string(dt) +
           "\n  ALGORITHM = NEWMARK_LIN\n  BETA = 0.25  GAMMA = 0.5\n" + extra;
}

Series run_Series(const Oscillator& o) {
    const auto r = run_olvex_on(o.input());
    EXPECT_EQ(r.exit_status, 0) << r.out_err;
    return read_Displacements(r.file("out.post.res"));
}

void expect_Series(const std::vector<double>& got, const std::vector<double>& expected, double tol,
                   const std::string& what) {
    ASSERT_GE(got.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_NEAR(got[i], expected[i], tol) << what << " step " << i + 1;
}

bool has(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

}  // namespace

// ---------------------------------------------------------------- Newmark

TEST(DynamicsNewmark, FreeVibrationFollowsTheRecurrenceAndKeepsItsEnergy) {
    Oscillator o;
    o.analysis = newmark_Fields(0.01, 0.995, "  RESTARTOUTPUT = 1  RESTARTFREQUENCY = 1  RESTARTINFOINSTANCES = 1000\n"
                                             "  RESTARTFILEPREFIX = rs\n");
    const auto r = run_olvex_on(o.input());
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const Series s = read_Displacements(r.file("out.post.res"));
    ASSERT_EQ(s.u.size(), 100u);
    const auto expected = newmark(0.25, 0.5, 0.01, 100, kU0, 0.0, 0.0, kM, 0.0, kK, ramp_Down(3.0, 0.01));
    expect_Series(s.u, expected, 1e-12, "NEWMARK_LIN");

    // u, v, a of every step from the restart vectors (12 digits).
    const auto blocks = read_Blocks(r.file("rs.restart_1"));
    ASSERT_EQ(blocks.size(), 300u);
    double e1 = 0.0;
    for (size_t i = 0; i < 100; ++i) {
        const double u = blocks[3 * i].values[0], v = blocks[3 * i + 1].values[0];
        const double e = 0.5 * kK * u * u + 0.5 * kM * v * v;
        if (i == 0) e1 = e;
        ASSERT_NEAR(e, e1, 1e-10) << "step " << i + 1;
    }
}

TEST(DynamicsNewmark, TheThreeLinearSolversGiveTheSameMotion) {
    const auto expected = newmark(0.25, 0.5, 0.01, 40, kU0, 0.0, 0.0, kM, 0.0, kK, ramp_Down(3.0, 0.01));
    for (const std::string solver :
         {"SANDIA_LDL", "CROUT_SKYLINE", "MKL_CG MAX_NUM_ITER = 100  REL_TOLERANCE = 1e-14"}) {
        Oscillator o;
        o.solver = solver;
        o.analysis = newmark_Fields(0.01, 0.395);
        expect_Series(run_Series(o).u, expected, 1e-12, solver);
    }
}

// ---------------------------------------------------------------- constant load from the start

TEST(DynamicsInitialLoad, LinearIntegratorsStayInStaticEquilibrium) {
    for (const std::string fields :
         {"  ALGORITHM = NEWMARK_LIN\n  BETA = 0.25  GAMMA = 0.5\n",
          "  ALGORITHM = GENALPHA_LIN\n  BETA = 0.36  GAMMA = 0.7  ALPHA_M = 0.2  ALPHA_F = 0.4\n",
          "  ALGORITHM = CENTRALDIFFERENCES_LIN\n"}) {
        for (const std::string solver : {"SANDIA_LDL", "CROUT_SKYLINE"}) {
            Oscillator o;
            o.solver = solver;
            o.curve = "  TIME = 0.0 VAL = 1.0\n  TIME = 1000.0 VAL = 1.0\n";
            o.analysis = "  ENDTIME = 0.195  TIMESTEP = 0.01\n" + fields;
            const Series s = run_Series(o);
            ASSERT_EQ(s.u.size(), 20u) << fields;
            for (double u : s.u) ASSERT_NEAR(u, kU0, 1e-12) << fields << solver;
        }
    }
}

TEST(DynamicsInitialLoad, NonlinearNewmarkStaysAtTheStaticRootTheOthersStartFromRest) {
    const double F = 60.0;
    double root = F / kK;  // Newton on the bar's force law
    for (int i = 0; i < 50; ++i) {
        const double s = 1.0 + root;
        root -= (bar_Force(root) - F) / (0.5 * kEA * (3.0 * s * s - 1.0));
    }
    const std::string constant = "  TIME = 0.0 VAL = 1.0\n  TIME = 1000.0 VAL = 1.0\n";
    Oscillator o;
    o.F = F;
    o.curve = constant;
    o.analysis = "  ENDTIME = 0.195  TIMESTEP = 0.01\n  ALGORITHM = NEWMARK_NLN\n  BETA = 0.25  GAMMA = 0.5\n"
                 "  EQUILIBRIUM_ACCURACY = 1e-11\n";
    for (double u : run_Series(o).u) ASSERT_NEAR(u, root, 1e-10);

    // Central differences from rest: the explicit recurrence with the force law.
    o.analysis = "  ENDTIME = 0.195  TIMESTEP = 0.01\n  ALGORITHM = CENTRALDIFFERENCES_NLN\n"
                 "  EQUILIBRIUM_ACCURACY = 1e-12\n";
    const auto from_rest =
        central(0.01, 20, 0.0, 0.0, 0.0, kM, 0.0, bar_Force, [F](double) { return F; });
    expect_Series(run_Series(o).u, from_rest, 1e-10, "CENTRALDIFFERENCES_NLN");
    EXPECT_LT(from_rest[0], 0.2 * root);

    o.analysis = "  ENDTIME = 0.195  TIMESTEP = 0.01\n  ALGORITHM = GENALPHA_NLN\n"
                 "  BETA = 0.25  GAMMA = 0.5  ALPHA_M = 0.0  ALPHA_F = 0.0\n";
    EXPECT_LT(run_Series(o).u[0], 0.5 * root);
}

// ---------------------------------------------------------------- generalized alpha

TEST(DynamicsGenAlpha, WithoutAlphasItIsNewmark) {
    Oscillator o;
    o.analysis = newmark_Fields(0.01, 0.295);
    const Series newmark_run = run_Series(o);
    o.analysis = "  ENDTIME = 0.295  TIMESTEP = 0.01\n  ALGORITHM = GENALPHA_LIN\n"
                 "  BETA = 0.25  GAMMA = 0.5  ALPHA_M = 0.0  ALPHA_F = 0.0\n";
    expect_Series(run_Series(o).u, newmark_run.u, 1e-12, "GENALPHA_LIN");

    // Nonlinear, with a load that starts at t = dt (both start from rest).
    o.F = 60.0;
    o.curve = "  TIME = 0.0 VAL = 0.0\n  TIME = 0.01 VAL = 1.0\n  TIME = 1000.0 VAL = 1.0\n";
    o.analysis = "  ENDTIME = 0.295  TIMESTEP = 0.01\n  ALGORITHM = NEWMARK_NLN\n  BETA = 0.25  GAMMA = 0.5\n"
                 "  EQUILIBRIUM_ACCURACY = 1e-12\n";
    const Series newmark_nln = run_Series(o);
    ASSERT_EQ(newmark_nln.u.size(), 30u);
    o.analysis = "  ENDTIME = 0.295  TIMESTEP = 0.01\n  ALGORITHM = GENALPHA_NLN\n"
                 "  BETA = 0.25  GAMMA = 0.5  ALPHA_M = 0.0  ALPHA_F = 0.0\n  EQUILIBRIUM_ACCURACY = 1e-12\n";
    expect_Series(run_Series(o).u, newmark_nln.u, 1e-10, "GENALPHA_NLN");
}

TEST(DynamicsGenAlpha, FollowsTheChungHulbertRecurrence) {
    Oscillator o;
    o.analysis = "  ENDTIME = 0.995  TIMESTEP = 0.01\n  ALGORITHM = GENALPHA_LIN\n"
                 "  BETA = 0.444444444444444444  GAMMA = 0.833333333333333333\n"
                 "  ALPHA_M = 0.0  ALPHA_F = 0.333333333333333333\n";
    const auto expected = chung_Hulbert(4.0 / 9.0, 5.0 / 6.0, 0.0, 1.0 / 3.0, 0.01, 100, kU0, 0.0, 0.0, kM, 0.0,
                                        kK, ramp_Down(3.0, 0.01));
    expect_Series(run_Series(o).u, expected, 1e-12, "GENALPHA_LIN");
}

// The nonlinear integrator weighs the old level's internal forces with
// alpha_f: those of the state the last step accepted, whatever the size of
// its last correction. A force 0.003 ramped in over 0.01 and held (strain
// 2e-5: the bar's force EA u (1 + 3u/2 + u^2/2) departs from k u by 3e-5),
// at the default equilibrium accuracy (1e-6, which the first correction of
// a step already meets, so that most steps stop after one iteration): every
// step agrees with the Chung-Hulbert recurrence of the linear oscillator to
// 3e-4 of the largest displacement, and a run continued from its restart
// file at step 50 continues the uninterrupted run to 1e-10 of it. Two
// parameter sets: alpha_f = 0.3 with the issue's beta and gamma, and the
// spectral radius 0.8 (alpha_m = (2 rho - 1)/(rho + 1) = 1/3, alpha_f =
// rho/(rho + 1) = 4/9, gamma = 1/2 - alpha_m + alpha_f = 11/18, beta =
// (1 - alpha_m + alpha_f)^2 / 4 = 25/81).
TEST(DynamicsGenAlpha, NonlinearStepsOnFromTheAcceptedState) {
    struct Case {
        const char* name;
        double beta, gamma, am, af;
    };
    const Case cases[] = {{"alpha_f 0.3", 0.4225, 0.8, 0.0, 0.3},
                          {"rho 0.8", 25.0 / 81.0, 11.0 / 18.0, 1.0 / 3.0, 4.0 / 9.0}};
    for (const Case& c : cases) {
        char parameters[256];
        std::snprintf(parameters, sizeof parameters,
                      "  ALGORITHM = GENALPHA_NLN\n  BETA = %.17g  GAMMA = %.17g  ALPHA_M = %.17g  ALPHA_F = %.17g\n",
                      c.beta, c.gamma, c.am, c.af);
        Oscillator o;
        o.F = 0.003;
        o.curve = "  TIME = 0.0 VAL = 0.0\n  TIME = 0.01 VAL = 1.0\n  TIME = 1000.0 VAL = 1.0\n";
        o.analysis = std::string("  ENDTIME = 0.995  TIMESTEP = 0.01\n") + parameters +
                     "  RESTARTOUTPUT = 1  RESTARTFREQUENCY = 10  RESTARTINFOINSTANCES = 100\n"
                     "  RESTARTFILEPREFIX = rs\n";
        const auto whole = run_olvex_on(o.input());
        ASSERT_EQ(whole.exit_status, 0) << c.name << whole.out_err;
        const Series full = read_Displacements(whole.file("out.post.res"));
        ASSERT_EQ(full.u.size(), 100u) << c.name;

        const auto expected = chung_Hulbert(c.beta, c.gamma, c.am, c.af, 0.01, 100, 0.0, 0.0, 0.0, kM, 0.0, kK,
                                            [](double t) { return 0.003 * std::min(t / 0.01, 1.0); });
        double scale = 0.0;
        for (double u : expected) scale = std::max(scale, std::fabs(u));
        // The static displacement is F/k = 1e-5; the suddenly applied load
        // overshoots it.
        ASSERT_GT(scale, 1e-5) << c.name;
        expect_Series(full.u, expected, 3e-4 * scale, c.name);

        o.analysis = std::string("  STARTTIME = 0.5  ENDTIME = 0.995  TIMESTEP = 0.01\n") + parameters +
                     "  RESTARTRUN = 1\n  RESTARTFILEPREFIX = rs\n";
        const auto rest = run_olvex({"model.dat"}, {{"model.dat", o.input()},
                                                    {"rs.restart_1", whole.file("rs.restart_1")},
                                                    {"rs.restart_2", whole.file("rs.restart_2")}});
        ASSERT_EQ(rest.exit_status, 0) << c.name << rest.out_err;
        const Series continued = read_Displacements(rest.file("out.post.res"));
        ASSERT_EQ(continued.u.size(), 50u) << c.name;
        for (size_t k = 0; k < continued.u.size(); ++k)
            ASSERT_NEAR(continued.u[k], full.u[k + 50], 1e-10 * scale) << c.name << " step " << k + 51;
    }
}

// ---------------------------------------------------------------- central differences

TEST(DynamicsCentral, LinearFollowsItsRecurrenceAndItsStabilityLimit) {
    Oscillator o;
    o.analysis = "  ENDTIME = 0.995  TIMESTEP = 0.01\n  ALGORITHM = CENTRALDIFFERENCES_LIN\n";
    const auto linear = [](double u) { return kK * u; };
    expect_Series(run_Series(o).u, central(0.01, 100, kU0, 0.0, 0.0, kM, 0.0, linear, ramp_Down(3.0, 0.01)), 1e-12,
                  "CENTRALDIFFERENCES_LIN");

    // 2/omega = 0.0667: 0.06 stays bounded over 200 steps; 0.07 would
    // diverge and is refused before the first step.
    o.analysis = "  ENDTIME = 11.99  TIMESTEP = 0.06\n  ALGORITHM = CENTRALDIFFERENCES_LIN\n";
    const Series stable = run_Series(o);
    ASSERT_EQ(stable.u.size(), 200u);
    for (double u : stable.u) ASSERT_LT(std::fabs(u), 3.0 * kU0);
    o.analysis = "  ENDTIME = 3.49  TIMESTEP = 0.07\n  ALGORITHM = CENTRALDIFFERENCES_LIN\n";
    const auto unstable = run_olvex_on(o.input());
    EXPECT_EQ(unstable.exit_status, 255);
    EXPECT_NE(unstable.out_err.find("above the stable limit 0.0666667"), std::string::npos) << unstable.out_err;
}

// The oscillator under an end force 1e-3 from just after t = 0 (true peak
// 2 F/k = 6.7e-6), omega = 30, stable limit 2/30: a step above the limit is
// refused by both integrators before the first step, naming the analysis,
// its TIMESTEP, the limit and the node the highest mode moves; a step just
// below it runs as the recurrence of the method (to 1e-12 of the peak), with
// a warning, and writes every result as the build before the check did (its
// values stored in the test data): the linear run byte for byte, the
// nonlinear one within 1e-8 of the peak, for the values stored for it carry
// the rounding of the strain that build formed from the bar's current length
// (1.2e-9 of the peak off the recurrence); one well below it runs without a
// warning.
TEST(DynamicsCentral, StepsAboveTheStableLimitAreRefusedBeforeTheFirstStep) {
    const double limit = 2.0 / kOmega, F = 1e-3;
    // The end displacements at 0.99 of the limit as written before the check:
    // the 17 digits of each written number, one line per result block.
    std::map<std::string, std::vector<double>> before;
    {
        std::istringstream data(
            olvex_test::read_file(olvex_test::test_data("data/dynamics/bar_0.99_of_stable_limit.txt")));
        std::string line;
        while (std::getline(data, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream row(line);
            int block = 0;
            std::string lin, nln;
            row >> block >> lin >> nln;
            before["CENTRALDIFFERENCES_LIN"].push_back(std::strtod(lin.c_str(), nullptr));
            before["CENTRALDIFFERENCES_NLN"].push_back(std::strtod(nln.c_str(), nullptr));
        }
    }
    ASSERT_EQ(before["CENTRALDIFFERENCES_LIN"].size(), 300u);
    struct Case {
        const char* algorithm;
        double share;  // of the limit
        int exit_status;
        bool warned;
    };
    const Case cases[] = {
        {"CENTRALDIFFERENCES_LIN", 1.01, 255, false}, {"CENTRALDIFFERENCES_NLN", 1.01, 255, false},
        {"CENTRALDIFFERENCES_LIN", 1.5, 255, false},  {"CENTRALDIFFERENCES_NLN", 1.5, 255, false},
        {"CENTRALDIFFERENCES_LIN", 0.99, 0, true},    {"CENTRALDIFFERENCES_NLN", 0.99, 0, true},
        {"CENTRALDIFFERENCES_LIN", 0.9, 0, false},    {"CENTRALDIFFERENCES_NLN", 0.9, 0, false},
    };
    for (const Case& c : cases) {
        const double dt = c.share * limit;
        const int steps = 300;
        char fields[256];
        std::snprintf(fields, sizeof fields,
                      "  ENDTIME = %.17g  TIMESTEP = %.17g\n  ALGORITHM = %s\n  EQUILIBRIUM_ACCURACY = 1e-13\n",
                      (steps - 0.5) * dt, dt, c.algorithm);
        Oscillator o;
        o.F = F;
        // Zero at t = 0, so that the linear integrator too starts from rest.
        o.curve = "  TIME = 0.0 VAL = 0.0\n  TIME = 1e-6 VAL = 1.0\n  TIME = 1000.0 VAL = 1.0\n";
        o.analysis = fields;
        if (std::string(c.algorithm) == "CENTRALDIFFERENCES_LIN") o.analysis.erase(o.analysis.rfind("  EQUI"));
        const std::string what = std::string(c.algorithm) + " at " + std::to_string(c.share) + " of 2/omega";
        const auto r = run_olvex_on(o.input());
        ASSERT_EQ(r.exit_status, c.exit_status) << what << r.out_err;
        const Series s = read_Displacements(r.file("out.post.res"));
        if (c.exit_status != 0) {
            const std::vector<std::string> err = r.err_messages();
            bool named = false;
            for (const std::string& line : err) {
                named = named || (line.find(std::string("PC-ANALYSIS 1 (") + c.algorithm + "): TIMESTEP = ") == 0 &&
                                  line.find("above the stable limit 0.0666667") != std::string::npos &&
                                  line.find("is at most 30, ") != std::string::npos &&
                                  line.find("moves node 2 most") != std::string::npos);
            }
            EXPECT_TRUE(named) << what << r.out_err;
            EXPECT_TRUE(s.u.empty()) << what << ": no step is taken";
            continue;
        }
        EXPECT_EQ(r.out_err.find("is close to the stable limit") != std::string::npos, c.warned)
            << what << r.out_err;
        // The recurrence of the method with the bar's force law.
        const bool linear = std::string(c.algorithm) == "CENTRALDIFFERENCES_LIN";
        const auto expected = central(
            dt, steps, 0.0, 0.0, 0.0, kM, 0.0, [linear](double u) { return linear ? kK * u : bar_Force(u); },
            [F](double t) { return t > 0.0 ? F : 0.0; });
        ASSERT_EQ(s.u.size(), expected.size()) << what;
        double peak = 0.0;
        for (double e : expected) peak = std::max(peak, std::fabs(e));
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_NEAR(s.u[i], expected[i], 1e-12 * peak) << what << " step " << i + 1;
        if (c.share == 0.99) {
            const std::vector<double>& old = before[c.algorithm];
            ASSERT_EQ(s.u.size(), old.size()) << what;
            for (size_t i = 0; i < old.size(); ++i) {
                if (linear)
                    ASSERT_EQ(s.u[i], old[i]) << what << ": result block " << i + 1 << " differs from the build before";
                else
                    ASSERT_NEAR(s.u[i], old[i], 1e-8 * peak) << what << ": result block " << i + 1;
            }
        }
    }
}

// The bar stiffens as it stretches (tangent (EA/2)(3 s^2 - 1)): a load
// ramped up to 60 stretches it to s = 1.16, where omega = 37 > 2/0.06, so a
// step of 0.06, stable at the start (limit 2/30), is refused by the energy
// watch once the motion grows, naming the step; a step of 0.02 stays below
// every limit on the path and follows the recurrence with the force law.
TEST(DynamicsCentral, NonlinearRunThatStiffensPastItsStableStepIsRefused) {
    Oscillator o;
    o.F = 60.0;
    o.curve = "  TIME = 0.0 VAL = 0.0\n  TIME = 6.0 VAL = 1.0\n  TIME = 1000.0 VAL = 1.0\n";
    const auto ramp = [](double t) { return 60.0 * std::min(t / 6.0, 1.0); };
    o.analysis = "  ENDTIME = 11.99  TIMESTEP = 0.02\n  ALGORITHM = CENTRALDIFFERENCES_NLN\n"
                 "  EQUILIBRIUM_ACCURACY = 1e-12\n";
    const auto calm = run_olvex_on(o.input());
    ASSERT_EQ(calm.exit_status, 0) << calm.out_err;
    const auto expected = central(0.02, 600, 0.0, 0.0, 0.0, kM, 0.0, bar_Force, ramp);
    expect_Series(read_Displacements(calm.file("out.post.res")).u, expected, 1e-9, "TIMESTEP = 0.02");

    o.analysis = "  ENDTIME = 11.99  TIMESTEP = 0.06\n  ALGORITHM = CENTRALDIFFERENCES_NLN\n"
                 "  EQUILIBRIUM_ACCURACY = 1e-12\n";
    const auto r = run_olvex_on(o.input());
    ASSERT_EQ(r.exit_status, 255) << r.out_err;
    const std::regex refused(
        "PC-ANALYSIS 1 \\(CENTRALDIFFERENCES_NLN\\): in time step ([0-9]+) \\(t = [0-9.e+-]+\\) the kinetic plus "
        "strain energy .* has grown beyond the initial kinetic energy plus the work of the loads, .*");
    int refused_step = 0;
    for (const std::string& line : r.err_messages()) {
        std::smatch m;
        if (std::regex_match(line, m, refused)) refused_step = std::stoi(m[1]);
    }
    ASSERT_GT(refused_step, 0) << r.out_err;
    // Every step before it is written, and the bar was stretched by then.
    const Series s = read_Displacements(r.file("out.post.res"));
    EXPECT_EQ(static_cast<int>(s.u.size()), refused_step - 1);
    EXPECT_NE(r.out_err.find("no longer stable (its limit was 0.0666667 before the first step)"), std::string::npos)
        << r.out_err;
}

// ---------------------------------------------------------------- Rayleigh damping

TEST(DynamicsDamping, RayleighDampingGivesItsDampingRatio) {
    // zeta = A1/(2 omega) + A2 omega/2 = 0.01 + 0.01.
    const double T = 2.0 * M_PI / kOmega, dt = T / 200.0;
    char fields[512];
    for (const char* algorithm : {"NEWMARK_LIN\n  BETA = 0.25  GAMMA = 0.5", "CENTRALDIFFERENCES_LIN"}) {
        std::snprintf(fields, sizeof fields,
                      "  ENDTIME = %.17g  TIMESTEP = %.17g\n  ALGORITHM = %s\n"
                      "  DAMPING = 1  A1 = 0.6  A2 = 0.000666666666666666667\n",
                      6.0 * T, dt, algorithm);
        Oscillator o;
        o.curve = "  TIME = 0.0 VAL = 1.0\n  TIME = 0.0001 VAL = 0.0\n  TIME = 1000.0 VAL = 0.0\n";
        o.analysis = fields;
        const Series s = run_Series(o);
        std::vector<double> peaks;
        for (size_t i = 1; i + 1 < s.u.size(); ++i)
            if (s.u[i] > s.u[i - 1] && s.u[i] >= s.u[i + 1] && s.u[i] > 0.0) peaks.push_back(s.u[i]);
        ASSERT_GE(peaks.size(), 5u) << algorithm;
        const double delta = std::log(peaks[0] / peaks[4]) / 4.0;
        const double zeta = delta / std::sqrt(4.0 * M_PI * M_PI + delta * delta);
        EXPECT_NEAR(zeta, 0.02, 0.0002) << algorithm;
    }
}

// ---------------------------------------------------------------- steps and restart vectors

TEST(DynamicsSteps, TimeLoopRunsUntilTheEndTimeIsPassed) {
    Oscillator o;
    o.analysis = newmark_Fields(0.5, 1.0);
    const auto r = run_olvex_on(o.input());
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto log = r.log_messages();
    const std::vector<std::string> expected = {"Step: 1, Time: 0.500000", "---------", "Step: 2, Time: 1.000000",
                                               "---------", "Step: 3, Time: 1.500000", "---------"};
    auto first = std::find(log.begin(), log.end(), expected[0]);
    ASSERT_NE(first, log.end());
    ASSERT_GE(static_cast<size_t>(log.end() - first), expected.size());
    EXPECT_EQ(std::vector<std::string>(first, first + 6), expected);
    EXPECT_FALSE(has(log, "Step: 4, Time: 2.000000"));
    EXPECT_EQ(read_Displacements(r.file("out.post.res")).steps, (std::vector<int>{1, 2, 3}));
}

TEST(DynamicsRestart, EverySecondStepIntoTheFirstFile) {
    Oscillator o;
    o.analysis = newmark_Fields(0.01, 0.045, "  RESTARTOUTPUT = 1  RESTARTFREQUENCY = 2\n  RESTARTFILEPREFIX = rs\n");
    const auto r = run_olvex_on(o.input());
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const Series s = read_Displacements(r.file("out.post.res"));
    ASSERT_EQ(s.u.size(), 5u);
    const auto blocks = read_Blocks(r.file("rs.restart_1"));
    ASSERT_EQ(blocks.size(), 6u);
    const std::vector<std::string> names = {"u", "v", "a", "u", "v", "a"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(blocks[i].name, names[i]);
        EXPECT_EQ(blocks[i].time_text, i < 3 ? "0.02" : "0.04");
        ASSERT_EQ(blocks[i].values.size(), 1u);
    }
    EXPECT_NEAR(blocks[0].values[0], s.u[1], 1e-13);
    EXPECT_NEAR(blocks[3].values[0], s.u[3], 1e-13);
    EXPECT_TRUE(r.has_file("rs.restart_2"));
    EXPECT_EQ(r.file("rs.restart_2"), "");
}

TEST(DynamicsRestart, FilesAlternateWhenFull) {
    Oscillator o;
    o.analysis = newmark_Fields(0.01, 0.045,
                                "  RESTARTOUTPUT = 1  RESTARTFREQUENCY = 1  RESTARTINFOINSTANCES = 2\n"
                                "  RESTARTFILEPREFIX = rs\n");
    const auto r = run_olvex_on(o.input());
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    auto times = [](const std::vector<Block>& blocks) {
        std::vector<std::string> t;
        for (const Block& b : blocks)
            if (b.name == "u") t.push_back(b.time_text);
        return t;
    };
    EXPECT_EQ(times(read_Blocks(r.file("rs.restart_1"))), (std::vector<std::string>{"0.05"}));
    EXPECT_EQ(times(read_Blocks(r.file("rs.restart_2"))), (std::vector<std::string>{"0.03", "0.04"}));
}

TEST(DynamicsRestart, ARestartRunContinuesTheInterruptedMotion) {
    for (const std::string algorithm : {"  ALGORITHM = NEWMARK_LIN\n  BETA = 0.25  GAMMA = 0.5\n",
                                        "  ALGORITHM = GENALPHA_NLN\n  BETA = 0.25  GAMMA = 0.5  ALPHA_M = 0.0"
                                        "  ALPHA_F = 0.0\n  EQUILIBRIUM_ACCURACY = 1e-12\n"}) {
        Oscillator o;
        o.analysis = "  ENDTIME = 0.095  TIMESTEP = 0.01\n" + algorithm +
                     "  RESTARTOUTPUT = 1  RESTARTFREQUENCY = 2\n  RESTARTFILEPREFIX = rs\n";
        const auto whole = run_olvex_on(o.input());
        ASSERT_EQ(whole.exit_status, 0) << whole.out_err;
        const Series full = read_Displacements(whole.file("out.post.res"));
        ASSERT_EQ(full.u.size(), 10u);

        o.analysis = "  STARTTIME = 0.04  ENDTIME = 0.095  TIMESTEP = 0.01\n" + algorithm +
                     "  RESTARTRUN = 1\n  RESTARTFILEPREFIX = rs\n";
        const auto rest = run_olvex({"model.dat"}, {{"model.dat", o.input()},
                                                    {"rs.restart_1", whole.file("rs.restart_1")},
                                                    {"rs.restart_2", whole.file("rs.restart_2")}});
        ASSERT_EQ(rest.exit_status, 0) << rest.out_err;
        const Series continued = read_Displacements(rest.file("out.post.res"));
        ASSERT_EQ(continued.u.size(), 6u);
        for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(continued.u[k], full.u[k + 4], 1e-10) << algorithm << k;
    }
}

TEST(DynamicsRestart, CentralDifferenceVectorsLagOneStep) {
    Oscillator o;
    o.analysis = "  ENDTIME = 0.045  TIMESTEP = 0.01\n  ALGORITHM = CENTRALDIFFERENCES_LIN\n"
                 "  RESTARTOUTPUT = 1  RESTARTFREQUENCY = 1\n  RESTARTFILEPREFIX = cd\n";
    const auto r = run_olvex_on(o.input());
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const Series s = read_Displacements(r.file("out.post.res"));
    const auto blocks = read_Blocks(r.file("cd.restart_1"));
    ASSERT_EQ(blocks.size(), 15u);
    for (int k = 1; k <= 5; ++k) {
        const Block& u = blocks[static_cast<size_t>(3 * (k - 1))];
        EXPECT_NEAR(u.time, 0.01 * k, 1e-12);
        EXPECT_NEAR(u.values[0], k == 1 ? kU0 : s.u[static_cast<size_t>(k - 2)], 1e-13) << k;
    }
}

// Restart vectors must not be lost silently: a file that cannot be written
// ends the run, naming it and the reason.
TEST(DynamicsRestart, AnUnwritableFileEndsTheRunNamingIt) {
    Oscillator o;
    o.analysis = newmark_Fields(0.01, 0.025,
                                "  RESTARTOUTPUT = 1  RESTARTFREQUENCY = 1\n  RESTARTFILEPREFIX = no_such_dir/rs\n");
    const auto r = run_olvex_on(o.input());
    EXPECT_EQ(r.exit_status, 255) << r.out_err;
    EXPECT_EQ(r.err_messages(), (std::vector<std::string>{"Error in Restarter::writeVectorsToFile:",
                                                          "File 'no_such_dir/rs.restart_1' could not be opened for "
                                                          "writing: No such file or directory.",
                                                          "Exit!"}))
        << r.out_err;
}

// ---------------------------------------------------------------- errors

TEST(DynamicsErrors, BadDataEndsTheRunWithItsMessage) {
    struct Case {
        std::string fields;
        std::vector<std::string> messages;
    };
    const std::string nm = "  ALGORITHM = NEWMARK_LIN\n  BETA = 0.25  GAMMA = 0.5\n";
    const std::vector<Case> cases = {
        {"  ENDTIME = 1.0  TIMESTEP = 1e-7\n" + nm,
         {"Error in 'AnalysisDynamicNewmark_Lin::AnalysisDynamicNewmark_Lin'",
          "Timestep size 0.000000 zero or nearly zero"}},
        {"  STARTTIME = 1.0  ENDTIME = 1.0  TIMESTEP = 0.1\n" + nm, {"Endtime 1.000000 less than starttime 1.000000"}},
        {"  ENDTIME = 1.0  TIMESTEP = 0.1\n  ALGORITHM = NEWMARK_LIN\n  BETA = 0.0  GAMMA = 0.5\n",
         {"Algorithm parameter beta nearly zero: 0.000000"}},
        {"  ENDTIME = 1.0  TIMESTEP = 0.1\n  ALGORITHM = NEWMARK_NLN\n  BETA = 0.25  GAMMA = 0.5\n"
         "  MAX_ITER_EQUILIBRIUM = 0\n",
         {"Error in 'AnalysisDynamicNewmarkNln::AnalysisDynamicNewmarkNln'",
          "Algorithm parameter maxiter_equilibrium: 0 has to be greater than zero"}},
        {"  ENDTIME = 1.0  TIMESTEP = 0.1\n" + nm + "  RESTARTOUTPUT = 1\n",
         {"Error in InputOlvex::set_analysis_dynamic:", "Restartoutput requested, but no restartfrequency spcified"}},
        {"  ENDTIME = 1.0  TIMESTEP = 0.1\n" + nm + "  RESTARTOUTPUT = 1  RESTARTFREQUENCY = 0\n  RESTARTFILEPREFIX = rs\n",
         {"Error in InputOlvex::set_analysis_dynamic:"}},
        {"  ENDTIME = 1.0  TIMESTEP = 0.1\n" + nm + "  RESTARTRUN = 1\n",
         {"Restartoutput or restartRun requested, but no restartfileprefix specified"}},
        {"  ENDTIME = 1.0  TIMESTEP = 0.1\n" + nm + "  RESTARTRUN = 1\n  RESTARTFILEPREFIX = rs\n",
         {"Error in 'Restarter::readVectorFromFile'", "Restart files with names ... and ...  doe not exist"}},
        {"  ENDTIME = 1.0  TIMESTEP = 0.1\n  ALGORITHM = NEWMARK_LIN\n  GAMMA = 0.5\n",
         {"Error in InputOlvex::set_analysis_dynamic:", "Compulsory variable 'BETA' has been defined 0 times"}},
        {"  ENDTIME = 1.0  TIMESTEP = 0.1\n  ALGORITHM = GENALPHA_LIN\n  BETA = 0.25  GAMMA = 0.5  ALPHA_M = 0.1\n",
         {"Compulsory variable 'ALPHA_F' has been defined 0 times"}},
        {"  TIMESTEP = 0.1\n" + nm, {"Compulsory variable 'ENDTIME' has been defined 0 times"}},
        {"  ENDTIME = 1.0  TIMESTEP = 0.1\n" + nm + "  STARTTIME = 0.0  STARTTIME = 0.1\n",
         {"Optional variable 'STARTTIME' has been defined 2 times"}},
        {"  ENDTIME = 1.0  TIMESTEP = 0.1\n" + nm + "  DAMPING = 1  A1 = 0.1\n",
         {"Rayleigh damping turned on, but variable 'A2' has been defined 0 times"}},
    };
    for (const Case& c : cases) {
        Oscillator o;
        o.analysis = c.fields;
        const auto r = run_olvex_on(o.input());
        EXPECT_EQ(r.exit_status, 255) << c.fields;
        const auto errors = r.err_messages();
        for (const std::string& m : c.messages) EXPECT_TRUE(has(errors, m)) << c.fields << "\n" << r.out_err;
    }
}

TEST(DynamicsErrors, ASecondAnalysisOfTheSameIdIsRefused) {
    Oscillator o;
    o.analysis = newmark_Fields(0.1, 0.3);
    std::string input = o.input();
    const std::string block = input.substr(input.find("PC-ANALYSIS 1"), input.find("PC-PROBLEM") - input.find("PC-ANALYSIS 1"));
    input.insert(input.find("PC-PROBLEM"), block);
    const auto r = run_olvex_on(input);
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_TRUE(has(r.err_messages(), "Analysis with ID 1 defined multiple times! Exit!")) << r.out_err;
}

TEST(DynamicsGrammar, AnEmptyLineAfterThePrefixEndsTheBlock) {
    Oscillator o;
    o.analysis = newmark_Fields(0.1, 0.3, "  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1\n"
                                          "  RESTARTOUTPUT = 1  RESTARTFREQUENCY = 1\n  RESTARTFILEPREFIX = rs\n\n"
                                          "  DAMPING = 0\n");
    const auto r = run_olvex_on(o.input());
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_TRUE(has(r.err_messages(), "The following input block has not been successfully parsed:")) << r.out_err;
    EXPECT_NE(r.out_err.find("DAMPING = 0"), std::string::npos);

    // On its own line, followed directly by the next field, the prefix is
    // part of the block.
    o.analysis = newmark_Fields(0.1, 0.25, "  RESTARTOUTPUT = 1  RESTARTFREQUENCY = 1\n  RESTARTFILEPREFIX = pre\n"
                                           "  DAMPING = 0\n");
    const auto ok = run_olvex_on(o.input());
    EXPECT_EQ(ok.exit_status, 0) << ok.out_err;
    EXPECT_TRUE(ok.has_file("pre.restart_1"));
}

TEST(DynamicsExample, TheOscillatorExampleSwingsBetweenItsStaticDisplacements) {
    const auto r = run_olvex_on(olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/dynamics/oscillator.dat"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const Series s = read_Displacements(r.file("out.post.res"));
    ASSERT_EQ(s.u.size(), 100u);
    const auto expected = newmark(0.25, 0.5, 0.01, 100, kU0, 0.0, 0.0, kM, 0.0, kK, ramp_Down(3.0, 0.01));
    expect_Series(s.u, expected, 1e-7, "example");  // 8 digits in the result file
    const double lowest = *std::min_element(s.u.begin(), s.u.end());
    EXPECT_LT(lowest, -0.0098);
}

TEST(DynamicsNewton, OneIterationPerStepWithALimitOfOne) {
    Oscillator o;
    o.F = 60.0;
    o.curve = "  TIME = 0.0 VAL = 0.0\n  TIME = 0.01 VAL = 1.0\n  TIME = 1000.0 VAL = 1.0\n";
    o.analysis = "  ENDTIME = 0.025  TIMESTEP = 0.01\n  ALGORITHM = NEWMARK_NLN\n  BETA = 0.25  GAMMA = 0.5\n"
                 "  MAX_ITER_EQUILIBRIUM = 1\n";
    const auto r = run_olvex_on(o.input());
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto log = r.log_messages();
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "Warning: Max number of Number of Newton iterations reached - go to next timestep"),
              3);
    EXPECT_EQ(std::count(log.begin(), log.end(), " Iteration | Residuum Forces | Residuum Dispalcements"), 3);
}

// A flap swinging about a hinge: one MEMBRANE1 quad 1 x 1 (t = 0.1, density
// 10, so 1 of mass per area; E = 1e5, nu = 0, prestress 1) hinged on its
// edge 1-2 along x (held), its free edge 3-4 held along x and pulled down
// by 2 x 20 from t = 0 on. Released flat, it swings as a rigid pendulum
// (I = 1/3 about the hinge, the consistent mass is exact for a turn) of
// I phi'' = -40 sin(phi) about the hanging position, amplitude 90 degrees:
// it reaches the flat position on the other side, -180 degrees, after half
// a period, 2 K(1/sqrt(2)) / sqrt(120) = 0.3385 s. At the bottom it turns
// at omega = sqrt(2 * 40 / I) = 15.5 rad/s: time steps of 0.12 and 0.16 are
// far too long for the motion (omega dt = 1.9 and 2.5). At 0.12 every step
// of the integrator still turns the flap by less than 90 degrees; at 0.16
// the third turns it further, which the collapse check cannot tell from the
// flap pressed through zero area.
std::string swinging_Flap(double timestep) {
    char analysis[200];
    std::snprintf(analysis, sizeof analysis, "  STARTTIME = 0.0  ENDTIME = 0.48  TIMESTEP = %g\n", timestep);
    return std::string(
               "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\nPC-SOLVER 1 : SANDIA_LDL\n"
               "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 100000.0  NUE = 0.0  DENS = 10.0\n"
               "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1\n  THICKNESS = 0.1\n"
               "  SIG11 = 1.0  SIG22 = 1.0  SIG12 = 0.0\n  A_X = 1.0  A_Y = 0.0  A_Z = 0.0\n"
               "  B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\nEL-PART 1 NAME = flap\n"
               "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n"
               "  NODE 3 X 1.0 Y 1.0 Z 0.0\n  NODE 4 X 0.0 Y 1.0 Z 0.0\nEL-TOP 1\n  NEL 1 1 1 1 2 3 4\n"
               "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_X DISP_Y DISP_Z\n"
               "  NODE 3 DISP_X\n  NODE 4 DISP_X\n"
               // No load at the start time: NEWMARK_NLN starts from the static
               // displacement under it.
               "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 1e-6 VAL = 1.0\n"
               "  TIME = 100.0 VAL = 1.0\n"
               "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n  NODE 3 D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 20.0\n"
               "  NODE 4 D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 20.0\n"
               "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
               "PC-ANALYSIS 1 : DYNAMIC\n  SOLVER = PC-SOLVER 1\n") +
           analysis +
           "  ALGORITHM = NEWMARK_NLN\n  BETA = 0.25  GAMMA = 0.5\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
           "  DOMAIN = EL-DOMAIN 1\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
}

// The flap's angle from +y (degrees, negative downwards) in a written step.
double flap_Angle(const olvex_test::GidResult& step) {
    const std::array<double, 3> u = step.node(3);
    return std::atan2(u[2], 1.0 + u[1]) * 180.0 / std::acos(-1.0);
}

TEST(DynamicsNewmark, AFlapSwingingThroughAQuarterTurnInOneStepIsTakenForACollapse) {
    struct Case {
        double timestep;
        int failing_step;  // 0: the run ends with 0
    };
    for (const Case& c : {Case{0.12, 0}, Case{0.16, 3}}) {
        SCOPED_TRACE("TIMESTEP = " + std::to_string(c.timestep));
        const auto r = run_olvex_on(swinging_Flap(c.timestep));
        const olvex_test::GidResults res = olvex_test::GidResults::parse(r.file("out.post.res"));
        const std::vector<const olvex_test::GidResult*> steps = res.named("Displacement");
        // Every written step turns the flap by less than a quarter.
        double before = 0.0;
        for (const olvex_test::GidResult* step : steps) {
            EXPECT_LT(std::fabs(flap_Angle(*step) - before), 90.0) << "t = " << step->step;
            before = flap_Angle(*step);
        }
        if (c.failing_step == 0) {
            EXPECT_EQ(r.exit_status, 0) << r.out_err;
            EXPECT_EQ(r.out_err.find("collapsed"), std::string::npos) << r.out_err;
            ASSERT_FALSE(steps.empty());
            EXPECT_GE(steps.back()->step * c.timestep, 0.48 - 1e-9);
            continue;
        }
        EXPECT_EQ(r.exit_status, 255) << r.out_err;
        EXPECT_EQ(steps.size(), static_cast<size_t>(c.failing_step - 1));
        const std::vector<std::string> err = r.err_messages();
        ASSERT_GE(err.size(), 3u) << r.out_err;
        EXPECT_EQ(err[err.size() - 3], "Error in AnalysisDynamicBasis::solve4NextTimestep:");
        EXPECT_TRUE(std::regex_match(
            err[err.size() - 2],
            std::regex("Element 1 has collapsed: at integration point [1-4] it passed through zero area or turned "
                       "by more than 90 degrees since the last accepted state \\(area element \\S+ of the squared "
                       "lengths of its base vectors, oriented as in that state, limit 1e-08\\); if it only turned, "
                       "take smaller steps\\.")))
            << err[err.size() - 2];
        char closing[100];
        std::snprintf(closing, sizeof closing, "Time step %d (t = %g) is not written. Exit!", c.failing_step,
                      c.failing_step * c.timestep);
        EXPECT_EQ(err.back(), closing);
    }
    // With small steps the flap swings as the pendulum does: flat on the
    // other side after half a period.
    const auto fine = run_olvex_on(swinging_Flap(0.01));
    ASSERT_EQ(fine.exit_status, 0) << fine.out_err;
    EXPECT_EQ(fine.out_err.find("collapsed"), std::string::npos) << fine.out_err;
    const olvex_test::GidResults res = olvex_test::GidResults::parse(fine.file("out.post.res"));
    double lowest = 0.0, when = 0.0;
    for (const olvex_test::GidResult* step : res.named("Displacement"))
        if (flap_Angle(*step) < lowest) lowest = flap_Angle(*step), when = 0.01 * step->step;
    EXPECT_NEAR(lowest, -180.0, 0.5);
    EXPECT_NEAR(when, 0.3385, 0.015);
}

// One MEMBRANE1 quad 1 x 1 (t = 0.1, E = 1000, density 1), edge 1-2 held,
// edge 3-4 free along y and pushed down by 2 x 15 N from t = 0.01 on: past
// the limit force of the St. Venant-Kirchhoff law (19.2 N) nothing holds the
// edge, and it runs through the held one. The time step whose state has the
// element turned inside out is not written: the run ends naming it, with the
// steps before it written. Only the state of a step is tested, not the
// Newton iterates within it.
TEST(DynamicsNewmark, AStepWithACollapsedMembraneEndsTheRun) {
    const std::string model =
        "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\nPC-SOLVER 1 : SANDIA_LDL\n"
        "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 1.0\n"
        "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1\n  THICKNESS = 0.1\n"
        "  SIG11 = 0.0  SIG22 = 0.0  SIG12 = 0.0\n  A_X = 1.0  A_Y = 0.0  A_Z = 0.0\n"
        "  B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\nEL-PART 1 NAME = strip\n"
        "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n"
        "  NODE 3 X 1.0 Y 1.0 Z 0.0\n  NODE 4 X 0.0 Y 1.0 Z 0.0\nEL-TOP 1\n  NEL 1 1 1 1 2 3 4\n"
        "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_X DISP_Y DISP_Z\n"
        "  NODE 3 DISP_X DISP_Z\n  NODE 4 DISP_X DISP_Z\n"
        "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 0.01 VAL = 1.0\n  TIME = 10.0 VAL = 1.0\n"
        "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n  NODE 3 D1 = 0.0 D2 = -1.0 D3 = 0.0 VAL = 15.0\n"
        "  NODE 4 D1 = 0.0 D2 = -1.0 D3 = 0.0 VAL = 15.0\n"
        "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
        "PC-ANALYSIS 1 : DYNAMIC\n  SOLVER = PC-SOLVER 1\n  STARTTIME = 0.0  ENDTIME = 0.5  TIMESTEP = 0.005\n"
        "  ALGORITHM = NEWMARK_NLN\n  BETA = 0.25  GAMMA = 0.5\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
        "  DOMAIN = EL-DOMAIN 1\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    const auto r = run_olvex_on(model);
    EXPECT_EQ(r.exit_status, 255) << r.out_err;
    const std::vector<std::string> err = r.err_messages();
    ASSERT_GE(err.size(), 3u) << r.out_err;
    EXPECT_EQ(err[err.size() - 3], "Error in AnalysisDynamicBasis::solve4NextTimestep:");
    // Judged alone, the square run through its held edge is a mirrored
    // square, sound; against the step before, it passed through zero area.
    EXPECT_EQ(err[err.size() - 2].rfind("Element 1 has collapsed: at integration point ", 0), 0u) << err[err.size() - 2];
    EXPECT_NE(err[err.size() - 2].find(" it passed through zero area or turned by more than 90 degrees since the last "
                                       "accepted state "),
              std::string::npos)
        << err[err.size() - 2];
    std::smatch m;
    ASSERT_TRUE(std::regex_match(err.back(), m, std::regex(R"(Time step (\d+) \(t = (\S+)\) is not written\. Exit!)")))
        << err.back();
    const int step = std::stoi(m[1]);
    EXPECT_GT(step, 2);
    EXPECT_NEAR(std::stod(m[2]), 0.005 * step, 1e-12);
    // The steps before it are written, one "Displacement" each.
    const std::string res = r.file("out.post.res");
    size_t results = 0;
    for (size_t at = res.find("Result \"Displacement\""); at != std::string::npos;
         at = res.find("Result \"Displacement\"", at + 1))
        ++results;
    EXPECT_EQ(results, static_cast<size_t>(step - 1));
}
