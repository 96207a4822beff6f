// Whole-program runs of shell models: linear buckling of the cantilever
// strip (the example), the large-deflection cantilever against the elastica,
// the stresses in the GiD result file, a load path back to zero load and
// dynamic restarts that continue the uninterrupted motion.

#include "runs/elements/Shell8RunModels.h"
#include "support/BucklingTable.h"
#include "support/GidResults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace shell8_run;

namespace {

// The strip: L = 10, b = 1, t = 0.1, E = 1.2e7, nu = 0, nx x 1 elements,
// every DOF held at x = 0; tip nodes nx + 1 and 2 nx + 2.
ShellInput strip(int nx, const std::string& eas) {
    ShellInput m;
    m.E = 1.2e7;
    m.nu = 0.0;
    m.t = 0.1;
    m.ans = "Q";
    m.eas = eas;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i <= nx; ++i) m.nodes.push_back({10.0 * i / nx, 1.0 * j, 0.0});
    for (int i = 0; i < nx; ++i) m.elements.push_back({i + 1, i + 2, nx + 3 + i, nx + 2 + i});
    m.held[1] = kAllDofs;
    m.held[nx + 2] = kAllDofs;
    return m;
}

// The rows of the last node result block of that name.
std::map<int, std::array<double, 3>> last_Node_Block(const std::string& res, const std::string& name) {
    std::map<int, std::array<double, 3>> out;
    const olvex_test::GidResults results = olvex_test::GidResults::parse(res);
    if (!results.has(name)) return out;
    const olvex_test::GidResult& block = results.last(name);
    for (const auto& row : block.nodes)
        if (row.second.size() >= 3) out[row.first] = block.node(row.first);
    return out;
}

// Gauss-point results: element -> values, of every block of that name.
std::map<int, std::vector<double>> gauss_Block(const std::string& res, const std::string& name) {
    std::map<int, std::vector<double>> out;
    const olvex_test::GidResults gid = olvex_test::GidResults::parse(res);
    for (const olvex_test::GidResult* block : gid.named(name))
        for (const auto& element : block->elements)
            for (const std::vector<double>& point : element.second)
                if (point.size() == 1) out[element.first].push_back(point[0]);
    return out;
}

}  // namespace

TEST(Shell8NonlinearRuns, BucklingExampleGivesEulersLoadFactors) {
    const std::string input = olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/shell_buckling/shell_buckling.dat");
    ASSERT_FALSE(input.empty());
    const olvex_test::RunResult run = olvex_test::run_olvex_on(input);
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    EXPECT_TRUE(run.err_messages().empty()) << run.out_err;
    std::map<int, double> factors = olvex_test::buckling_Factors(run);
    ASSERT_GE(factors.size(), 2u) << run.out_log;
    // (2k - 1)^2 pi^2 E I / (4 L^2), E I = 1.2e7 * 1 * 0.1^3 / 12 = 1000.
    const double first = M_PI * M_PI * 1000.0 / 400.0;
    EXPECT_NEAR(factors[1], first, 0.01 * first);
    EXPECT_NEAR(factors[2], 9.0 * first, 0.02 * 9.0 * first);
}

TEST(Shell8NonlinearRuns, CantileverUnderTipLoadFollowsTheElastica) {
    // P L^2 / E I = 1: P = 10 in ten load steps; Mattiasson's elastica gives
    // the tip deflection 0.30172 L and the shortening 0.05643 L.
    for (const char* eas : {"0, 0, 0, 0, 0", "4, 0, 1, 0, 0"}) {
        const int nx = 20;
        ShellInput m = strip(nx, eas);
        m.node_loads = {{nx + 1, {0, 0, 5.0}}, {2 * nx + 2, {0, 0, 5.0}}};
        const std::string input = m.model() +
                                  "LD-CURVE 2 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 10.0 VAL = 1.0\n\n"
                                  "PC-SOLVER 1 : SANDIA_LDL\n\n"
                                  "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1\n  PATHCONTROL = FORCE\n"
                                  "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n"
                                  "  CURVE = LD-CURVE 2\n  NUM_STEP = 10\n  MAX_ITER_EQUILIBRIUM = 30\n"
                                  "  EQUILIBRIUM_ACCURACY = 1e-8\n\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
        const olvex_test::RunResult run = olvex_test::run_olvex_on(input);
        ASSERT_EQ(run.exit_status, 0) << run.out_err;
        const auto u = last_Node_Block(run.file("out.post.res"), "Displacement");
        ASSERT_EQ(u.size(), 42u);
        for (int tip : {nx + 1, 2 * nx + 2}) {
            EXPECT_NEAR(u.at(tip)[2] / 10.0, 0.30172, 0.015 * 0.30172) << eas;
            EXPECT_NEAR(-u.at(tip)[0] / 10.0, 0.05643, 0.015 * 0.05643) << eas;
        }
    }
}

TEST(Shell8NonlinearRuns, StressesReachTheResultFileAtTheirPoints) {
    // The MacNeal-Harder membrane patch (the director difference along z
    // free): every row of every element under both von Mises results. Linear
    // statics writes the stress of the linear strain of u = 1e-3 (x + y / 2),
    // v = 1e-3 (y + x / 2): eps_xx = eps_yy = 1e-3, gamma_xy = 1e-3; plane
    // stress sigma_xx = sigma_yy = E (1 + nu) 1e-3 / (1 - nu^2) = 1333.33,
    // tau = E / (2 (1 + nu)) 1e-3 = 400, von Mises
    // sqrt(sigma^2 + 3 tau^2) = 1502.590.
    ShellInput m;
    m.E = 1e6;
    m.nu = 0.25;
    m.t = 0.001;
    m.eas = "4, 0, 1, 0, 0";
    m.nodes = {{0, 0, 0},       {0.24, 0, 0},    {0.24, 0.12, 0}, {0, 0.12, 0},
               {0.04, 0.02, 0}, {0.18, 0.03, 0}, {0.16, 0.08, 0}, {0.08, 0.08, 0}};
    m.elements = {{1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}, {5, 6, 7, 8}};
    for (int id = 1; id <= 8; ++id) {
        std::map<int, double> values = {{DISP_Z_, 0.0}, {DIR_X_, 0.0}, {DIR_Y_, 0.0}};
        if (id <= 4) {
            const auto& p = m.nodes[id - 1];
            values[DISP_X_] = 1e-3 * (p[0] + p[1] / 2);
            values[DISP_Y_] = 1e-3 * (p[1] + p[0] / 2);
        }
        m.prescribed[id] = values;
    }
    std::string input = m.statics();
    input.replace(input.find("DISP = 1"), 8, "DISP = 1  STRESS = 1");
    const olvex_test::RunResult run = olvex_test::run_olvex_on(input);
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const std::string res = run.file("out.post.res");
    const double g = 0.5773502691896258;
    // The shell's points (r, s) = (-g, -g), (-g, g), (g, -g), (g, g) at the
    // writer's (-r, -s).
    const auto points = olvex_test::GidResults::parse(res).natural_coordinates("Quadrilateral4");
    ASSERT_EQ(points.size(), 4u) << res;
    const double expected[4][2] = {{g, g}, {g, -g}, {-g, g}, {-g, -g}};
    for (size_t p = 0; p < 4; ++p)
        for (size_t c = 0; c < 2; ++c) EXPECT_NEAR(points[p][c], expected[p][c], 1e-6);
    for (const char* name : {"von Mises Top", "von Mises Bottom"}) {
        const auto values = gauss_Block(res, name);
        ASSERT_EQ(values.size(), 5u) << name;
        for (const auto& e : values) {
            ASSERT_EQ(e.second.size(), 4u) << name << " element " << e.first;
            for (double v : e.second) EXPECT_NEAR(v, 1502.590, 0.01);
        }
    }
    for (const char* name : {"Principle Stress 1 Top", "Principle Stress 2 Bottom"})
        EXPECT_EQ(gauss_Block(res, name).size(), 5u) << name;

    // Two triangles: three rows each at the three points of their rule.
    ShellInput t = strip(1, "0, 0, 0, 0, 0");
    t.elements = {{1, 2, 4}, {1, 4, 3}};
    t.node_loads = {{2, {0, 0, 0.5}}, {4, {0, 0, 0.5}}};
    input = t.statics();
    input.replace(input.find("DISP = 1"), 8, "DISP = 1  STRESS = 1");
    const olvex_test::RunResult tri = olvex_test::run_olvex_on(input);
    ASSERT_EQ(tri.exit_status, 0) << tri.out_err;
    const std::string tres = tri.file("out.post.res");
    const auto tpoints = olvex_test::GidResults::parse(tres).natural_coordinates("Triangle3");
    ASSERT_EQ(tpoints.size(), 3u) << tres;
    const double texpected[3][2] = {{0.5, 0.0}, {0.5, 0.5}, {0.0, 0.5}};
    for (size_t p = 0; p < 3; ++p)
        for (size_t c = 0; c < 2; ++c) EXPECT_NEAR(tpoints[p][c], texpected[p][c], 1e-12);
    for (const char* name : {"von Mises Top", "von Mises Bottom"}) {
        const auto values = gauss_Block(tres, name);
        ASSERT_EQ(values.size(), 2u) << name;
        for (const auto& e : values) EXPECT_EQ(e.second.size(), 3u) << name;
    }
}

namespace {

// The strip of `strip` (L = 10, E = 1.2e7, t = 0.1, nx = 8) as quadrilaterals
// under `ans` and `eas`, or each quadrilateral cut into two triangles (ANS Q,
// their own thickness modes), with the tip nodes pushed along z by `load`
// each and along x by a tenth of it.
struct StripKind {
    const char* name;
    bool triangles;
    const char* ans;
    const char* eas;
};

const StripKind kStripKinds[] = {{"quadrilaterals Q, EAS 4 0 1 0 0", false, "Q", "4, 0, 1, 0, 0"},
                                 {"quadrilaterals QT, EAS 7 7 9 4 4", false, "QT", "7, 7, 9, 4, 4"},
                                 {"triangles Q", true, "Q", "0, 0, 0, 0, 0"}};

ShellInput loaded_Strip(const StripKind& kind, double load, double rho) {
    const int nx = 8;
    ShellInput m = strip(nx, kind.eas);
    m.ans = kind.ans;
    m.rho = rho;
    if (kind.triangles) {
        std::vector<std::vector<int>> cut;
        for (const std::vector<int>& q : m.elements) {
            cut.push_back({q[0], q[1], q[2]});
            cut.push_back({q[0], q[2], q[3]});
        }
        m.elements = cut;
    }
    m.node_loads = {{nx + 1, {0.1 * load, 0, load}}, {2 * nx + 2, {0.1 * load, 0, load}}};
    return m;
}

}  // namespace

// Nonlinear statics that start at zero load and take the load back to zero:
// an elastic structure without load is at its reference state, so the first
// step (load factor exactly 0, the state never moved) holds every
// displacement and stress at exactly 0, and the last one (back at 0 after a
// large deflection, the tip at a tenth of L and more) at 0 to the
// equilibrium accuracy: its displacements within 1e-9 of the largest on the
// path, its stresses within 1e-9 of the largest stress. Quadrilaterals with two
// enhanced-strain sets (their parameters return to zero as well) and
// triangles.
TEST(Shell8NonlinearRuns, LoadTakenBackToZeroLeavesNeitherDisplacementNorStress) {
    const char* kStresses[] = {"Principle Stress 1 Top", "Principle Stress 2 Bottom", "von Mises Top"};
    for (const StripKind& kind : kStripKinds) {
        // P L^2 / (2 EI) = 0.5 at the peak (EI = 1000, 2 P = 5).
        const ShellInput m = loaded_Strip(kind, 2.5, 0.0);
        std::string model = m.model();
        model.replace(model.find("DISP = 1"), 8, "DISP = 1  STRESS = 1");
        const std::string input =
            model +
            "LD-CURVE 2 TYPE = DISCRETE\n  TIME = 0 VAL = 0\n  TIME = 1 VAL = 0\n  TIME = 5 VAL = 1\n"
            "  TIME = 9 VAL = 0\n\nPC-SOLVER 1 : SANDIA_LDL\n\n"
            "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1\n  PATHCONTROL = FORCE\n"
            "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n"
            "  CURVE = LD-CURVE 2\n  NUM_STEP = 9\n  MAX_ITER_EQUILIBRIUM = 30\n"
            "  EQUILIBRIUM_ACCURACY = 1e-10\n\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
        const olvex_test::RunResult run = olvex_test::run_olvex_on(input);
        ASSERT_EQ(run.exit_status, 0) << kind.name << "\n" << run.out_err;
        const olvex_test::GidResults gid = olvex_test::GidResults::parse(run.file("out.post.res"));
        // Nine steps: load factors 0 (step 1), 0.25 ... 1, 0.75 ... 0 (step 9).
        const std::vector<const olvex_test::GidResult*> u = gid.named("Displacement");
        ASSERT_EQ(u.size(), 9u) << kind.name;
        double peak_U = 0.0;
        for (const olvex_test::GidResult* block : u) {
            std::vector<double> all;
            for (const auto& row : block->rows) all.insert(all.end(), row.begin(), row.end());
            peak_U = std::max(peak_U, max_Abs(all));
        }
        EXPECT_GT(peak_U, 1.0) << kind.name;  // a tenth of L and more: a nonlinear path
        const auto& first = u.front()->rows;
        const auto& last = u.back()->rows;
        for (const auto& row : first)
            for (double x : row) EXPECT_EQ(x, 0.0) << kind.name << ", step 1";
        for (const auto& row : last)
            for (double x : row) EXPECT_LE(std::fabs(x), 1e-9 * peak_U) << kind.name << ", step 9";
        // The stresses against the largest of them all (the minor principal
        // stress of the bent strip, nu = 0, is zero but for rounding).
        double peak_S = 0.0;
        for (const char* name : kStresses)
            for (const olvex_test::GidResult* block : gid.named(name))
                for (const auto& row : block->rows) peak_S = std::max(peak_S, max_Abs(row));
        EXPECT_GT(peak_S, 0.0) << kind.name;
        for (const char* name : kStresses) {
            const std::vector<const olvex_test::GidResult*> s = gid.named(name);
            ASSERT_EQ(s.size(), 9u) << kind.name << ", " << name;
            for (const auto& row : s.front()->rows)
                for (double x : row) EXPECT_EQ(x, 0.0) << kind.name << ", " << name << ", step 1";
            for (const auto& row : s.back()->rows)
                for (double x : row) EXPECT_LE(std::fabs(x), 1e-9 * peak_S) << kind.name << ", " << name << ", step 9";
        }
    }
}

// A restart of each nonlinear integrator continues the uninterrupted motion of
// the shell: the run from t = 6 dt, its state read back from the restart files
// the first run wrote every step, writes at every later time the displacements
// the first run wrote there, to the twelve digits of the files (1e-9 of the
// largest displacement). Newmark starts from the static state under the load
// (a large deflection), generalized alpha and central differences from rest.
TEST(Shell8NonlinearRuns, RestartContinuesTheUninterruptedMotion) {
    struct Integrator {
        const char* fields;
        double dt;  // central differences: below the thickness mode's limit
    };
    const Integrator integrators[] = {
        {"  ALGORITHM = NEWMARK_NLN\n  BETA = 0.25  GAMMA = 0.5\n", 0.01},
        {"  ALGORITHM = GENALPHA_NLN\n  BETA = 0.36  GAMMA = 0.7  ALPHA_M = 0.2  ALPHA_F = 0.4\n", 0.01},
        {"  ALGORITHM = CENTRALDIFFERENCES_NLN\n", 1e-5},
    };
    for (const Integrator& integrator : integrators)
        for (const StripKind& kind : kStripKinds) {
            const std::string what = std::string(kind.name) + ", " + integrator.fields;
            const std::string model = loaded_Strip(kind, 2.5, 1.0).model() + "PC-SOLVER 1 : SANDIA_LDL\n\n";
            auto analysis = [&](double start, const std::string& restart) {
                return "PC-ANALYSIS 1 : DYNAMIC\n  SOLVER = PC-SOLVER 1\n  STARTTIME = " + num(start) +
                       "  ENDTIME = " + num(11.5 * integrator.dt) + "  TIMESTEP = " + num(integrator.dt) + "\n" +
                       integrator.fields +
                       "  EQUILIBRIUM_ACCURACY = 1e-12\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
                       "  DOMAIN = EL-DOMAIN 1\n" +
                       restart + "\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
            };
            const olvex_test::RunResult writer = olvex_test::run_olvex_on(
                model + analysis(0.0,
                                 "  RESTARTOUTPUT = 1  RESTARTFREQUENCY = 1  RESTARTINFOINSTANCES = 100\n"
                                 "  RESTARTFILEPREFIX = rs\n"));
            ASSERT_EQ(writer.exit_status, 0) << what << "\n" << writer.out_err;
            const olvex_test::RunResult reader =
                olvex_test::run_olvex({"model.dat"}, {{"model.dat", model + analysis(6 * integrator.dt,
                                                                                     "  RESTARTRUN = 1\n"
                                                                                     "  RESTARTFILEPREFIX = rs\n")},
                                                      {"rs.restart_1", writer.file("rs.restart_1")},
                                                      {"rs.restart_2", writer.file("rs.restart_2")}});
            ASSERT_EQ(reader.exit_status, 0) << what << "\n" << reader.out_err;
            const olvex_test::GidResults whole = olvex_test::GidResults::parse(writer.file("out.post.res"));
            const olvex_test::GidResults continued = olvex_test::GidResults::parse(reader.file("out.post.res"));
            double largest = 0.0;
            for (const olvex_test::GidResult* block : whole.named("Displacement"))
                for (const auto& row : block->rows) largest = std::max(largest, max_Abs(row));
            ASSERT_GT(largest, 0.0) << what;
            // Both runs number their written steps from 1: step k of the
            // continued run is step k + 6 of the whole one.
            const std::vector<const olvex_test::GidResult*> before = whole.named("Displacement");
            const std::vector<const olvex_test::GidResult*> later = continued.named("Displacement");
            ASSERT_EQ(before.size(), 12u) << what;
            ASSERT_EQ(later.size(), 6u) << what;
            for (size_t k = 0; k < later.size(); ++k) {
                std::vector<double> got, expected;
                for (const auto& row : later[k]->rows) got.insert(got.end(), row.begin(), row.end());
                for (const auto& row : before[k + 6]->rows) expected.insert(expected.end(), row.begin(), row.end());
                ASSERT_EQ(got.size(), expected.size()) << what << ", step " << k + 7;
                for (size_t i = 0; i < got.size(); ++i)
                    EXPECT_NEAR(got[i], expected[i], 1e-9 * largest) << what << ", step " << k + 7;
            }
        }
}
