// Whole-program runs of the reduced Newmark analysis on a chain of six bars
// (E = 1000, A = 1, density 1, L = 1 each; node 1 held, the others free in x
// only): with all modes it reproduces the full analysis, with three modes it
// follows an independent modal superposition written here, also when the
// full and the eigen solver number the equations differently; and the input
// errors of the reduction and reduced-model blocks.

#include "unit/control/reduced_order_analysis/DenseEigen.h"
#include "unit/control/dynamic/DynamicsFixtures.h"

#include "runs/dynamics/RestartText.h"
#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace reduced_test;
using olvex_test::run_olvex_on;

namespace {

const int kN = 6;
const double kE = 1000.0, kRho = 1.0, kF = 2.0, kA1 = 0.5, kA2 = 0.001, kDt = 0.01;
const int kSteps = 100;  // ENDTIME 0.995

// The load factor over time: linear between the points.
struct Curve {
    std::vector<std::pair<double, double>> points;
    double operator()(double t) const {
        for (size_t i = 1; i < points.size(); ++i)
            if (t <= points[i].first) {
                const auto& a = points[i - 1];
                const auto& b = points[i];
                return a.second + (b.second - a.second) * (t - a.first) / (b.first - a.first);
            }
        return points.back().second;
    }
    std::string text() const {
        std::ostringstream s;
        s.precision(17);
        for (const auto& p : points) s << "  TIME = " << p.first << " VAL = " << p.second << "\n";
        return s.str();
    }
};

const Curve kStartsLoaded{{{0.0, 0.5}, {0.05, 1.0}, {0.25, 1.0}, {0.26, 0.0}, {100.0, 0.0}}};

struct Chain {
    int modes = kN;
    bool damping = true;
    bool scrambled = false;       // nodes created out of chain order
    std::string full_bandwith;    // e.g. "  BANDWITH = CUTHILL_MCKEE\n"
    Curve curve = kStartsLoaded;
    int masterjob = 2;            // 1 the full analysis, 2 the reduced one
    std::string times = "  ENDTIME = 0.995";
    std::string extra;            // further fields of the dynamic analysis

    std::string input() const {
        std::ostringstream s;
        s.precision(17);
        s << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  PREC = 16\n\n"
          << "PC-SOLVER 1 : CROUT_SKYLINE\n" << full_bandwith << "\n"
          << "PC-SOLVER 2 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 200  REL_TOLERANCE = 1e-13\n\n"
          << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = " << kE << "  NUE = 0.0  DENS = " << kRho << "\n\n"
          << "EL-PROP 1 : TRUSS1\n  AREA = 1.0  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n\n"
          << "EL-PART 1 NAME = chain\n\nND-COOR\n";
        const std::vector<int> natural = {1, 2, 3, 4, 5, 6, 7}, mixed = {4, 7, 1, 5, 2, 6, 3};
        for (int id : scrambled ? mixed : natural) s << "  NODE " << id << " X " << id - 1 << ".0 Y 0.0 Z 0.0\n";
        s << "\nEL-TOP 1\n";
        for (int e = 1; e <= kN; ++e) s << "  NEL " << e << " 1 1 " << e << " " << e + 1 << "\n";
        s << "\nBC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n";
        for (int id = 2; id <= kN + 1; ++id) s << "  NODE " << id << " DISP_Y DISP_Z\n";
        s << "\nLD-CURVE 1 TYPE = DISCRETE\n" << curve.text() << "\n"
          << "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n  NODE 7 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = " << kF
          << "\n\n"
          << "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n"
          << "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
          << "PC-ANALYSIS 1 : DYNAMIC\n  SOLVER = PC-SOLVER 1\n" << times << "  TIMESTEP = " << kDt
          << "\n  ALGORITHM = NEWMARK_LIN\n  BETA = 0.25  GAMMA = 0.5\n";
        if (damping) s << "  DAMPING = 1  A1 = " << kA1 << "  A2 = " << kA2 << "\n";
        s << extra;
        s << "  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1\n\n"
          << "PC-MODEL_ORDER_REDUCTION 1 : MODAL_TRUNCATION\n  EIGEN_SOLVER = PC-SOLVER 2\n  NUM_REDUCED_DOF = "
          << modes << "\n  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1\n\n"
          << "PC-ANALYSIS 2 : REDUCED_MODEL_DYN\n  ANALYSIS = PC-ANALYSIS 1\n"
          << "  REDUCTION_SCHEME = PC-MODEL_ORDER_REDUCTION 1\n  OUTPUT = PC-OUT 1\n\n"
          << "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS " << masterjob << "\n  GLOBAL_MATH_SPACE = SKYLINE\n";
        return s.str();
    }
};

// x displacement of every node (by ID) of every "Displacement" result, by step.
using History = std::map<int, std::map<int, double>>;

History read_History(const std::string& res) {
    History out;
    const olvex_test::GidResults gid = olvex_test::GidResults::parse(res);
    for (const olvex_test::GidResult* block : gid.named("Displacement")) {
        if (block->analysis != "Load Case") continue;
        for (const auto& row : block->nodes)
            if (!row.second.empty()) out[static_cast<int>(block->step)][row.first] = row.second[0];
    }
    return out;
}

History run_History(const Chain& chain) {
    const auto r = run_olvex_on(chain.input());
    EXPECT_EQ(r.exit_status, 0) << r.out_err;
    return read_History(r.file("out.post.res"));
}

void expect_Same(const History& got, const History& expected, double tol, const std::string& what) {
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (const auto& step : expected) {
        auto it = got.find(step.first);
        ASSERT_NE(it, got.end()) << what << " step " << step.first;
        for (const auto& node : step.second)
            ASSERT_NEAR(it->second.at(node.first), node.second, tol) << what << " step " << step.first << " node "
                                                                     << node.first;
    }
}

// The same motion from the closed-form chain matrices: consistent mass
// rho A L / 6 [2 1; 1 2] and stiffness EA/L [1 -1; -1 1] per bar, modes of a
// dense solve, one scalar Newmark recurrence per kept mode on the modal load
// phi_i . f(t) from the static state under f(0), expanded u = sum phi_i q_i.
History modal_Superposition(int modes, const Curve& curve) {
    Dense K = zeros(kN), M = zeros(kN);
    for (int e = 0; e < kN; ++e) {
        const int a = e - 1, b = e;  // free DOF index of the bar's nodes (node 1 held: -1)
        const int dofs[2] = {a, b};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                if (dofs[i] < 0 || dofs[j] < 0) continue;
                K[static_cast<size_t>(dofs[i])][static_cast<size_t>(dofs[j])] += kE * (i == j ? 1.0 : -1.0);
                M[static_cast<size_t>(dofs[i])][static_cast<size_t>(dofs[j])] += kRho / 6.0 * (i == j ? 2.0 : 1.0);
            }
    }
    const EigenPairs pairs = generalized_Eigen(K, M);
    History out;
    for (int i = 0; i < modes; ++i) {
        const std::vector<double>& phi = pairs.phi[static_cast<size_t>(i)];
        const double w2 = pairs.lambda[static_cast<size_t>(i)];
        const double p = kF * phi[kN - 1];  // the load acts at node 7, the last free DOF
        const auto load = [&](double t) { return p * curve(t); };
        const std::vector<double> q = dyn_test::newmark(0.25, 0.5, kDt, kSteps, load(0.0) / w2, 0.0, 0.0, 1.0,
                                                        kA1 + kA2 * w2, w2, load);
        for (int step = 1; step <= kSteps; ++step) {
            out[step][1] = 0.0;
            for (int k = 0; k < kN; ++k) out[step][k + 2] += phi[static_cast<size_t>(k)] * q[static_cast<size_t>(step - 1)];
        }
    }
    return out;
}

bool has(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

}  // namespace

TEST(ReducedModelRun, AllModesReproduceTheFullNewmarkAnalysis) {
    Chain chain;
    const auto r = run_olvex_on(chain.input());
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto log = r.log_messages();
    EXPECT_TRUE(has(log, "AnalysisReducedModelDyn: starting analysis."));
    EXPECT_TRUE(has(log, "AnalysisReducedModelDyn: reduced model dynamic analysis finished!"));
    const History reduced = read_History(r.file("out.post.res"));
    ASSERT_EQ(reduced.size(), static_cast<size_t>(kSteps));

    chain.masterjob = 1;
    const History full = run_History(chain);
    expect_Same(reduced, full, 1e-8, "six of six modes");
    // The load is not trivial: the tip moves by about F L / EA = 0.012.
    EXPECT_GT(std::fabs(full.at(30).at(7)), 0.01);
}

TEST(ReducedModelRun, ThreeModesFollowTheModalSuperposition) {
    Chain chain;
    chain.modes = 3;
    const History expected = modal_Superposition(3, chain.curve);
    expect_Same(run_History(chain), expected, 1e-8, "three of six modes");

    // The truncation matters: six modes differ from three.
    chain.modes = kN;
    const History all = run_History(chain);
    double largest = 0.0;
    for (int step = 1; step <= kSteps; ++step)
        largest = std::max(largest, std::fabs(all.at(step).at(4) - expected.at(step).at(4)));
    EXPECT_GT(largest, 1e-5);
    expect_Same(all, modal_Superposition(kN, chain.curve), 1e-8, "six modes superposed");
}

TEST(ReducedModelRun, TwoNumberingsOfTheSharedDomain) {
    // Nodes created out of order: the eigen solver (no reordering) numbers
    // them so, the full analysis' solver along the chain (Cuthill-McKee).
    Chain chain;
    chain.scrambled = true;
    chain.full_bandwith = "  BANDWITH = CUTHILL_MCKEE\n";
    // (That the two numberings differ on this chain is shown by the unit
    // test ModalTruncation.ModesFollowTheFullNumbering.)
    const History reduced_all = run_History(chain);
    chain.masterjob = 1;
    expect_Same(reduced_all, run_History(chain), 1e-8, "six of six modes, two numberings");

    chain.masterjob = 2;
    chain.modes = 3;
    expect_Same(run_History(chain), modal_Superposition(3, chain.curve), 1e-8, "three of six modes, two numberings");
}

TEST(ReducedModelRun, WithoutDampingTheReducedRunIsUndamped) {
    Chain chain;
    chain.damping = false;
    chain.modes = kN;
    const History reduced = run_History(chain);
    chain.masterjob = 1;
    expect_Same(reduced, run_History(chain), 1e-8, "undamped, six of six modes");
}

TEST(ReducedModelRun, LaterStartAndRestartState) {
    // A start time after 0: the reduced loop steps from it, as the full one.
    Chain chain;
    chain.times = "  STARTTIME = 0.1  ENDTIME = 0.595";
    const History reduced = run_History(chain);
    ASSERT_EQ(reduced.size(), 50u);
    chain.masterjob = 1;
    expect_Same(reduced, run_History(chain), 1e-8, "start at 0.1");

    // Restart at t = 0.5 from the restart vectors of a full run: the reduced
    // run takes displacements, velocities and accelerations from them.
    chain.times = "  ENDTIME = 0.995";
    chain.extra = "  RESTARTOUTPUT = 1  RESTARTFREQUENCY = 1  RESTARTINFOINSTANCES = 1000\n  RESTARTFILEPREFIX = rs\n";
    const auto first = run_olvex_on(chain.input());
    ASSERT_EQ(first.exit_status, 0) << first.out_err;
    ASSERT_TRUE(first.has_file("rs.restart_1"));
    chain.times = "  STARTTIME = 0.5  ENDTIME = 0.995";
    chain.extra = "  RESTARTRUN = 1\n  RESTARTFILEPREFIX = rs\n";
    const std::map<std::string, std::string> files = {{"rs.restart_1", first.file("rs.restart_1")},
                                                      {"rs.restart_2", first.file("rs.restart_2")}};
    std::map<int, History> runs;
    for (int job : {1, 2}) {
        chain.masterjob = job;
        auto with_model = files;
        with_model["model.dat"] = chain.input();
        const auto r = olvex_test::run_olvex({"model.dat"}, with_model);
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        runs[job] = read_History(r.file("out.post.res"));
    }
    ASSERT_EQ(runs[1].size(), 50u);
    expect_Same(runs[2], runs[1], 1e-8, "restart at 0.5");
}

TEST(ReducedModelRun, ARestartFromTheReducedRunsOwnFilesContinuesIt) {
    // The reduced run writes the restart vectors of its full analysis: the
    // expanded displacements, velocities and accelerations phi q, phi q',
    // phi q''. Restarted at t = 0.5 from them, with every mode and with
    // three, the reduced run continues the unbroken one.
    for (int modes : {kN, 3}) {
        SCOPED_TRACE(std::to_string(modes) + " modes");
        Chain chain;
        chain.modes = modes;
        chain.extra = "  RESTARTOUTPUT = 1  RESTARTFREQUENCY = 1  RESTARTINFOINSTANCES = 1000\n"
                      "  RESTARTFILEPREFIX = rs\n";
        const auto unbroken = run_olvex_on(chain.input());
        ASSERT_EQ(unbroken.exit_status, 0) << unbroken.out_err;
        const History whole = read_History(unbroken.file("out.post.res"));
        ASSERT_EQ(whole.size(), static_cast<size_t>(kSteps));

        // The chain vibrates at t = 0.5: the velocities written are not zero.
        double largest_v = 0.0;
        for (const char* file : {"rs.restart_1", "rs.restart_2"})
            for (const dyn_test::Block& b : dyn_test::read_Blocks(unbroken.file(file)))
                if (b.name == "v" && std::fabs(b.time - 0.5) < 1e-9)
                    for (double v : b.values) largest_v = std::max(largest_v, std::fabs(v));
        EXPECT_GT(largest_v, 1e-3);

        chain.times = "  STARTTIME = 0.5  ENDTIME = 0.995";
        chain.extra = "  RESTARTRUN = 1\n  RESTARTFILEPREFIX = rs\n";
        const auto restarted = olvex_test::run_olvex({"model.dat"}, {{"model.dat", chain.input()},
                                                                    {"rs.restart_1", unbroken.file("rs.restart_1")},
                                                                    {"rs.restart_2", unbroken.file("rs.restart_2")}});
        ASSERT_EQ(restarted.exit_status, 0) << restarted.out_err;
        const History tail = read_History(restarted.file("out.post.res"));
        ASSERT_EQ(tail.size(), 50u);
        // Its first step (t = 0.51) is step 51 of the unbroken run.
        const int offset = 51 - tail.begin()->first;
        History expected;
        for (const auto& step : tail) expected[step.first] = whole.at(step.first + offset);
        expect_Same(tail, expected, 1e-12, "restart at 0.5");
    }
}

TEST(ReducedModelRun, TheExampleRuns) {
    const auto r =
        run_olvex_on(olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/reduced-model/truss_chain.dat"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_TRUE(has(r.log_messages(), "AnalysisReducedModelDyn: reduced model dynamic analysis finished!"));
    const History h = read_History(r.file("out.post.res"));
    ASSERT_EQ(h.size(), static_cast<size_t>(kSteps));
    // The example is the three-mode chain with a load that starts at zero.
    const Curve ramp{{{0.0, 0.0}, {0.05, 1.0}, {0.25, 1.0}, {0.26, 0.0}, {100.0, 0.0}}};
    expect_Same(h, modal_Superposition(3, ramp), 1e-9, "example");
}

// ---------------------------------------------------------------- input

namespace {

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

const std::string kScheme = "PC-MODEL_ORDER_REDUCTION 1 : MODAL_TRUNCATION\n";
const std::string kReduced = "PC-ANALYSIS 2 : REDUCED_MODEL_DYN\n";

}  // namespace

TEST(ReducedModelInput, RefusedBlocksEndTheRun) {
    const std::string base = Chain().input();
    const std::string schemes = "Error in InputOlvex::set_model_order_reduction:";
    const std::string analyses = "Error in InputOlvex::set_reduced_model_analysis:";
    struct Case {
        std::string name, input;
        std::vector<std::string> errors;
        bool when_read = true;  // refused while reading, before any analysis runs
    };
    const std::vector<Case> cases = {
        {"Pade", replaced(base, "MODAL_TRUNCATION", "PADE_APPROXIMATION"),
         {schemes, "Reduction scheme PADE_APPROXIMATION not defined yet.Exit!"}},
        {"balanced", replaced(base, "MODAL_TRUNCATION", "BALANCED_TRUNCATION"),
         {schemes, "Reduction scheme BALANCED_TRUNCATION not defined yet.Exit!"}},
        {"lumped twice", replaced(base, kScheme, kScheme + "  MASS_LUMPED = 1  MASS_LUMPED = 0\n"),
         {schemes, "Compulsory variable 'MASS_LUMPED' has been defined 2 times"}},
        {"no modes", replaced(base, "NUM_REDUCED_DOF = 6", "NUM_REDUCED_DOF = 0"),
         {schemes, "PC-MODEL_ORDER_REDUCTION 1: NUM_REDUCED_DOF = 0, at least one mode must be kept. Exit!"}},
        {"scheme twice",
         replaced(base, kScheme,
                  kScheme + "  EIGEN_SOLVER = PC-SOLVER 2  NUM_REDUCED_DOF = 2\n"
                            "  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1\n\n" + kScheme),
         {schemes, "Analysis with ID 1 defined multiple times! Exit!"}},
        {"no scheme", replaced(base, "REDUCTION_SCHEME = PC-MODEL_ORDER_REDUCTION 1", "REDUCTION_SCHEME = PC-MODEL_ORDER_REDUCTION 7"),
         {analyses, "Reduction scheme with ID 7 does not exist! Exit!"}},
        {"eigenfrequency analysis",
         replaced(replaced(base, "ANALYSIS = PC-ANALYSIS 1\n", "ANALYSIS = PC-ANALYSIS 2\n"), kReduced,
                  "PC-ANALYSIS 2 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 2  OUTPUT = PC-OUT 1\n"
                  "  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1  NUM_ROOT = 2\n\n"
                  "PC-ANALYSIS 5 : REDUCED_MODEL_DYN\n"),
         {analyses, "The analysis instance No.2 is not of correct type ", "please check the input file. Exit!"}},
        {"no analysis", replaced(base, "ANALYSIS = PC-ANALYSIS 1\n", "ANALYSIS = PC-ANALYSIS 9\n"),
         {analyses, "The analysis instance No.9 is not of correct type ", "please check the input file. Exit!"}},
        {"static", replaced(base, "REDUCED_MODEL_DYN", "REDUCED_MODEL_STAT"),
         {analyses, "The analysis.REDUCED_MODEL_STAT is not defined yet "}},
        {"generalized alpha",
         replaced(base, "ALGORITHM = NEWMARK_LIN\n", "ALGORITHM = GENALPHA_LIN\n  ALPHA_M = 0.2  ALPHA_F = 0.4\n"),
         {analyses, "PC-ANALYSIS 2 (REDUCED_MODEL_DYN) names PC-ANALYSIS 1, whose ALGORITHM is GENALPHA_LIN; "
                    "only NEWMARK_LIN analyses can be reduced. Exit!"}},
        {"sixteen modes", replaced(base, "NUM_REDUCED_DOF = 6", "NUM_REDUCED_DOF = 16"),
         {"AnalysisEigenvalue::solve4Comp_Case:", "Sorry, the number of eigen modes is limited to 15",
          "so far. Enlarge enum 'dof_result_type'"},
         false},
    };
    for (const Case& c : cases) {
        const auto r = run_olvex_on(c.input);
        EXPECT_EQ(r.exit_status, 255) << c.name;
        const auto errors = r.err_messages();
        auto at = errors.begin();
        for (const std::string& e : c.errors) {
            at = std::find(at, errors.end(), e);
            EXPECT_NE(at, errors.end()) << c.name << ": " << e << "\n" << r.out_err;
        }
        EXPECT_EQ(has(r.log_messages(), "AnalysisReducedModelDyn: starting analysis."), !c.when_read) << c.name;
    }
}

TEST(ReducedModelInput, ASchemeOnOtherSupportsIsRefused) {
    // The scheme's load case holds node 4 as well: its modes have five
    // entries, the full analysis six equations. (The full analysis takes its
    // own supports back after the eigenvalue analysis, so its numbering
    // returns, and the modes cannot be carried over into it.)
    std::string input = replaced(Chain().input(), "EL-DOMAIN 1\n",
                                 "BC-DIRICHLET 2 : SPC-ZERO\n  NODE 4 DISP_X\n\n"
                                 "LD-COM 2\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n\nEL-DOMAIN 1\n");
    input = replaced(input, "NUM_REDUCED_DOF = 6\n  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1",
                     "NUM_REDUCED_DOF = 3\n  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 2");
    const auto r = run_olvex_on(input);
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_TRUE(has(r.err_messages(), "Error in ModelOrderReductionModalTrunc::follow_Equation_Numbering:"))
        << r.out_err;
    EXPECT_TRUE(has(r.err_messages(), "The equations of reduction scheme 1 differ from those of the analysis that uses "
                                      "it (other free DOFs or conditions): its modes cannot be carried over. Exit!"))
        << r.out_err;
    EXPECT_FALSE(has(r.log_messages(), "AnalysisReducedModelDyn: reduced model dynamic analysis finished!"));
}

TEST(ReducedModelInput, FieldsOnTheHeaderLineAndInAnyOrder) {
    Chain chain;
    chain.modes = 3;
    const History standard = run_History(chain);
    const std::string block = "PC-MODEL_ORDER_REDUCTION 1 : MODAL_TRUNCATION\n  EIGEN_SOLVER = PC-SOLVER 2\n"
                              "  NUM_REDUCED_DOF = 3\n  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1\n";
    for (const std::string& variant :
         {std::string("PC-MODEL_ORDER_REDUCTION 1 : MODAL_TRUNCATION EIGEN_SOLVER = PC-SOLVER 2 NUM_REDUCED_DOF = 3 "
                      "MASS_LUMPED = 0 OUTPUT = PC-OUT 1 COMPCASE = LD-COM 1 DOMAIN = EL-DOMAIN 1\n"),
          std::string("PC-MODEL_ORDER_REDUCTION1\n  : MODAL_TRUNCATION\n  DOMAIN = EL-DOMAIN 1\n"
                      "  COMPCASE = LD-COM 1\n  OUTPUT = PC-OUT 1\n  MASS_LUMPED = 0\n  NUM_REDUCED_DOF = 3\n"
                      "  EIGEN_SOLVER = PC-SOLVER 2\n")}) {
        const auto r = run_olvex_on(replaced(chain.input(), block, variant));
        ASSERT_EQ(r.exit_status, 0) << variant << r.out_err;
        expect_Same(read_History(r.file("out.post.res")), standard, 0.0, variant);
    }
}
