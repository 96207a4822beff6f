// Whole-program runs that tell a mechanism from a sound but ill-conditioned
// model by the null vector of each small pivot: a steel tank of shell
// elements with one in-plane support too few (a rigid rotation or
// translation is free), a brick held on one edge line (a hinge), each
// refused by both direct solvers and by the eigenvalue solver, naming the
// nodes that the mechanism moves most; and slender strips and thin tanks
// that are sound, solved to their closed-form values.

#include "runs/elements/Shell8RunModels.h"
#include "support/GidResults.h"
#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::RunResult;
using olvex_test::run_olvex_on;
using shell8_run::ShellInput;

namespace {

const double kPi = 3.14159265358979323846;

// The cylindrical tank: radius 5, height 10, nt x nz elements, steel; the
// base ring held in z, in y at 180 deg and in x at 90 deg. That leaves a
// rigid rotation about the vertical through (-R, R) free; `sound` holds y at
// 0 deg as well, `translation` holds x at 270 deg instead of y at 180 deg
// (a rigid translation along y is free).
enum class Supports { Rotation, Translation, Sound };
struct Tank {
    int nt = 96, nz = 20;
    double t = 0.01;
    Supports supports = Supports::Rotation;
    bool pushed = false;  // 1 kN along y at a top node instead of the pressure
};
const double kR = 5.0, kL = 10.0, kE = 2.1e11, kNu = 0.3, kPressure = 1e5;

int tank_Node(const Tank& k, int i, int j) { return j * k.nt + (i % k.nt) + 1; }

ShellInput tank_Input(const Tank& k) {
    ShellInput s;
    s.E = kE;
    s.nu = kNu;
    s.rho = 7850.0;
    s.t = k.t;
    for (int j = 0; j <= k.nz; ++j)
        for (int i = 0; i < k.nt; ++i) {
            const double a = 2.0 * kPi * i / k.nt;
            s.nodes.push_back({kR * std::cos(a), kR * std::sin(a), kL * j / k.nz});
        }
    for (int j = 0; j < k.nz; ++j)
        for (int i = 0; i < k.nt; ++i)
            s.elements.push_back({tank_Node(k, i, j), tank_Node(k, i + 1, j), tank_Node(k, i + 1, j + 1),
                                  tank_Node(k, i, j + 1)});
    for (int i = 0; i < k.nt; ++i) s.held[tank_Node(k, i, 0)] = {shell8_run::DISP_Z_};
    s.held[tank_Node(k, k.nt / 4, 0)].push_back(shell8_run::DISP_X_);
    if (k.supports == Supports::Translation)
        s.held[tank_Node(k, 3 * k.nt / 4, 0)].push_back(shell8_run::DISP_X_);
    else
        s.held[tank_Node(k, k.nt / 2, 0)].push_back(shell8_run::DISP_Y_);
    if (k.supports == Supports::Sound) s.held[tank_Node(k, 0, 0)].push_back(shell8_run::DISP_Y_);
    if (k.pushed) {
        s.node_loads.push_back({tank_Node(k, 0, k.nz), {0.0, 1000.0, 0.0}});
    } else {
        s.load_blocks = "LD-ELEM 1 PART = 1\n  TYPE = PRES D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = " +
                        shell8_run::num(kPressure) + "\n";
        s.load_case_lines = "  TYPE = LD-ELEM 1 FAC = 1.0\n";
    }
    return s;
}

std::string with_Solver(std::string model, const std::string& solver) {
    const std::string from = "PC-SOLVER 1 : SANDIA_LDL";
    const std::size_t at = model.find(from);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) model.replace(at, from.size(), "PC-SOLVER 1 : " + solver);
    return model;
}

// The brick of 20 x 2 x 2 hexahedra (100 x 10 x 10) held only on its edge
// line x = 0, y = 0 (nodes 1, 64, 127): free to turn about that line.
std::string hinged_Brick() {
    std::string model = olvex_test::model_text("brick_hexa8.dat");
    for (int node : {22, 43, 85, 106, 148, 169}) {
        const std::string line = "  NODE " + std::to_string(node) + " DISP_X DISP_Y DISP_Z\n";
        const std::size_t at = model.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        if (at != std::string::npos) model.erase(at, line.size());
    }
    return model;
}

// The nodes the refusal names as moved most, and how many move by more than
// 1 % of the largest motion ("... moves nodes 85, 106 and 21 most (2016
// nodes move by more than 1 % of the largest motion).").
struct Moving {
    std::vector<int> nodes;
    int moved = -1;
};
Moving moving_Nodes(const std::string& err) {
    static const std::regex line(
        "PC-ANALYSIS 1 \\(([A-Z_]+)\\): the mechanism \\(the null vector of this pivot\\) moves nodes? "
        "([0-9, and]+) most \\(([0-9]+) nodes? moves? by more than 1 % of the largest motion\\)\\.");
    Moving m;
    std::smatch match;
    if (!std::regex_search(err, match, line)) return m;
    std::istringstream ids(std::regex_replace(match[2].str(), std::regex("[,a-z]"), " "));
    for (int id; ids >> id;) m.nodes.push_back(id);
    m.moved = std::stoi(match[3]);
    return m;
}

// Angle in degrees (0 .. 360) of a tank node.
double angle_Of(const Tank& k, int node) { return 360.0 * ((node - 1) % k.nt) / k.nt; }

}  // namespace

// A mechanism is refused by both direct solvers (and the eigen solver), with
// the lines naming the pivot's node and DOF and then the analysis and the
// nodes the null vector moves most. The rigid rotation about the vertical
// through (-R, R) moves most the nodes farthest from it, at 315 deg; the
// rigid translation moves every node alike; the hinge about the edge line
// (x, y) = (0, 0) moves most the three nodes of the far edge (100, 10). One
// row a run, so that each has a test (and a time limit) of its own.
namespace {

struct Refusal {
    std::string name;
    std::function<std::string()> input;
    const char* solver;              // "EIGEN": an eigenfrequency analysis
    std::function<bool(int)> named;  // each of the first three named nodes passes
    int moved;                       // -1: not checked
    const char* pivot;               // the start of the pivot line
};

std::function<bool(int)> near_315(const Tank& k) {
    return [k](int node) { return std::fabs(angle_Of(k, node) - 315.0) <= 10.0; };
}

const std::vector<Refusal>& refusals() {
    static const std::vector<Refusal> table = [] {
        const Tank rotation;
        Tank pushed;
        pushed.pushed = true;
        Tank translation;
        translation.supports = Supports::Translation;
        Tank thinner;
        thinner.t = 0.001;
        Tank finer;
        finer.nt = 192;
        finer.nz = 40;
        const int tank_Nodes = rotation.nt * (rotation.nz + 1);
        const std::set<int> far_Edge = {63, 126, 189};
        std::vector<Refusal> rows;
        for (const char* solver : {"SANDIA_LDL", "CROUT_SKYLINE"}) {
            const std::string s = solver;
            rows.push_back({"RotationPressure_" + s, [=] { return tank_Input(rotation).statics(); }, solver,
                            near_315(rotation), -1, "pivot "});
            rows.push_back({"RotationPushed_" + s, [=] { return tank_Input(pushed).statics(); }, solver,
                            near_315(pushed), -1, "pivot "});
            rows.push_back({"Translation_" + s, [=] { return tank_Input(translation).statics(); }, solver,
                            [](int) { return true; }, tank_Nodes, "pivot "});
            rows.push_back({"HingedBrick_" + s, [] { return hinged_Brick(); }, solver,
                            [far_Edge](int node) { return far_Edge.count(node) == 1; }, -1, "pivot "});
            rows.push_back({"Thinner_" + s, [=] { return tank_Input(thinner).statics(); }, solver,
                            near_315(thinner), -1, "pivot "});
        }
        // The finer tank runs with the sparse solver only: the skyline of its
        // 46,000 equations takes 45 s and 0.9 GB. In the sparse factor its
        // lost pivot is negative: a mechanism all the same, not an
        // instability.
        rows.push_back({"Finer_SANDIA_LDL", [=] { return tank_Input(finer).statics(); }, "SANDIA_LDL",
                        near_315(finer), -1, "pivot -"});
        // The eigenvalue solver factorizes the stiffness with the same test.
        rows.push_back({"RotationEigenfrequencies", [=] { return tank_Input(rotation).eigenfrequency(4); }, "EIGEN",
                        near_315(rotation), -1, "pivot "});
        return rows;
    }();
    return table;
}

}  // namespace

class MechanismRefusal : public testing::TestWithParam<std::size_t> {};

TEST_P(MechanismRefusal, RefusedNamingTheNodesItMoves) {
    const Refusal& c = refusals()[GetParam()];
    const bool eigen = std::string(c.solver) == "EIGEN";
    const RunResult r = run_olvex_on(eigen ? c.input() : with_Solver(c.input(), c.solver));
    EXPECT_EQ(r.exit_status, 255);
    const std::vector<std::string> err = r.err_messages();
    ASSERT_GE(err.size(), 4u) << r.out_err;
    if (eigen) {
        EXPECT_EQ(err[0], "Error in SolverEigenSubspaceIt::solve_Eigen_System:");
    }
    EXPECT_EQ(err[1].rfind(c.pivot, 0), 0u) << err[1];
    EXPECT_NE(err[1].find("is lost in rounding"), std::string::npos) << err[1];
    EXPECT_NE(err[2].find(") has no stiffness: the model is not supported against rigid-body motion or is a "
                          "mechanism."),
              std::string::npos)
        << err[2];
    EXPECT_EQ(r.out_err.find("prestress"), std::string::npos) << r.out_err;
    EXPECT_NE(r.out_err.find(eigen ? "PC-ANALYSIS 1 (EIGENFREQUENCY): the mechanism"
                                   : "PC-ANALYSIS 1 (STA_GEO_LIN): the mechanism"),
              std::string::npos)
        << r.out_err;
    const Moving m = moving_Nodes(r.out_err);
    ASSERT_GE(m.nodes.size(), 3u) << r.out_err;
    // Exactly the nodes the count names (at most five).
    EXPECT_EQ(static_cast<int>(m.nodes.size()), std::min(m.moved, 5)) << r.out_err;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(c.named(m.nodes[i])) << "node " << m.nodes[i];
    if (c.moved >= 0) {
        EXPECT_EQ(m.moved, c.moved);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MechanismRefusal, testing::Range<std::size_t>(0, refusals().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) { return refusals()[info.param].name; });

// Sound models with small pivots pass the pivot screen. A clamped strip of
// 1000 and of 2000 shell elements (length 10, width 0.1, thickness 0.001,
// nu = 0; in the skyline its tip pivots are 6e-11 and 3e-11 of their
// diagonal entries) under a tip load P = 1 would deflect P L^3 / (3 E I),
// I = b t^3 / 12, times 1 - 1 / (4 n^2) for the mesh; the rounding of its
// matrix entries moves the solution by some 1e-4 and 1e-2: it is written
// with a warning of the digits it carries, which are within one of the
// digits its deviation from that value leaves, and the figure the warning
// gives is within a factor of 3 of that deviation (or, where fewer than two
// digits would remain, refused with the digits it would carry); the sound
// tank under inner pressure p
// (free to expand: held only in z and tangentially) takes the membrane state,
// radial displacement p R^2 / (E t), at t / L = 1e-2, 1e-3 and 1e-4.
namespace {

struct Sound {
    const char* solver;
    int strip;       // elements of the strip, or 0: the tank
    double t = 0.0;  // the tank's thickness
};
const Sound kSound[] = {{"SANDIA_LDL", 1000},       {"SANDIA_LDL", 2000},       {"SANDIA_LDL", 0, 0.1},
                        {"SANDIA_LDL", 0, 0.01},    {"SANDIA_LDL", 0, 0.001},   {"CROUT_SKYLINE", 1000},
                        {"CROUT_SKYLINE", 2000},    {"CROUT_SKYLINE", 0, 0.1},  {"CROUT_SKYLINE", 0, 0.01},
                        {"CROUT_SKYLINE", 0, 0.001}};

}  // namespace

class SoundModel : public testing::TestWithParam<Sound> {};

TEST_P(SoundModel, RunsToItsClosedForm) {
    const Sound& c = GetParam();
    if (c.strip > 0) {
        const int n = c.strip;
        const double L = 10.0, b = 0.1, t = 0.001, E = 2.1e11;
        ShellInput s;
        s.E = E;
        s.t = t;
        for (int k = 0; k <= n; ++k) {
            s.nodes.push_back({L * k / n, 0.0, 0.0});
            s.nodes.push_back({L * k / n, b, 0.0});
        }
        for (int k = 0; k < n; ++k) s.elements.push_back({2 * k + 1, 2 * k + 3, 2 * k + 4, 2 * k + 2});
        s.held[1] = shell8_run::kAllDofs;
        s.held[2] = shell8_run::kAllDofs;
        s.node_loads = {{2 * n + 1, {0.0, 0.0, 0.5}}, {2 * n + 2, {0.0, 0.0, 0.5}}};
        const RunResult r = run_olvex_on(with_Solver(s.statics(), c.solver));
        EXPECT_EQ(r.out_err.find("is lost in rounding"), std::string::npos) << r.out_err;
        if (r.exit_status != 0) {
            EXPECT_EQ(r.exit_status, 255) << r.out_err;
            EXPECT_NE(r.out_err.find("PC-ANALYSIS 1 (STA_GEO_LIN): the solution would carry only about 1 correct "
                                     "digits"),
                      std::string::npos)
                << r.out_err;
            return;
        }
        const double reference = L * L * L / (3.0 * E * (b * t * t * t / 12.0)) * (1.0 - 1.0 / (4.0 * n * n));
        const auto u = shell8_run::node_Block(r.file("out.post.res"), "Displacement");
        ASSERT_TRUE(u.count(2 * n + 1));
        const double off = std::fabs(u.at(2 * n + 1)[2] / reference - 1.0);
        static const std::regex warning("PC-ANALYSIS 1 \\(STA_GEO_LIN\\): the solution carries about ([0-9]+) "
                                        "correct digits: the rounding of the stored matrix entries moves it by "
                                        "([^ ]+) of its size");
        std::smatch w;
        ASSERT_TRUE(std::regex_search(r.out_err, w, warning)) << r.out_err;
        EXPECT_LT(off, 0.01);
        const double figure = std::stod(w[2].str());
        EXPECT_GT(figure, off / 3.0) << "true error " << off;
        EXPECT_LT(figure, off * 3.0) << "true error " << off;
        EXPECT_LE(std::abs(std::stoi(w[1].str()) - static_cast<int>(std::lround(-std::log10(off)))), 1)
            << "true error " << off;
        return;
    }
    Tank k;
    k.t = c.t;
    k.supports = Supports::Sound;
    const RunResult r = run_olvex_on(with_Solver(tank_Input(k).statics(), c.solver));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto u = shell8_run::node_Block(r.file("out.post.res"), "Displacement");
    const double membrane = kPressure * kR * kR / (kE * c.t);
    for (int i = 0; i < k.nt; i += k.nt / 8) {
        const int node = tank_Node(k, i, k.nz / 2);
        ASSERT_TRUE(u.count(node));
        const double a = 2.0 * kPi * i / k.nt;
        const double radial = u.at(node)[0] * std::cos(a) + u.at(node)[1] * std::sin(a);
        EXPECT_NEAR(std::fabs(radial) / membrane, 1.0, 0.01) << "node " << node;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SoundModel, testing::ValuesIn(kSound),
                         [](const testing::TestParamInfo<Sound>& info) {
                             const Sound& c = info.param;
                             std::string name = std::string(c.solver) + (c.strip > 0 ? "_Strip" : "_Tank");
                             if (c.strip > 0) return name + std::to_string(c.strip);
                             return name + (c.t > 0.05 ? "Slenderness100" : c.t > 0.005 ? "Slenderness1000" : "Slenderness10000");
                         });
