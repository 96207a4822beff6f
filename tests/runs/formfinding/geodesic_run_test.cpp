// Geodesic lines run end to end: the log, the Parts found and the restart
// file, checked against the geometry of the models.

#include "unit/control/formfinding/GeodesicModels.h"
#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <set>

using namespace geo_test;
using olvex_test::RunResult;
using olvex_test::run_olvex_on;

namespace {

bool has(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

struct RestartElement {
    int part;
    std::vector<int> nodes;
};

// The NEL lines of a restart file: element ID -> Part and nodes.
std::map<int, RestartElement> restart_Elements(const std::string& text) {
    std::map<int, RestartElement> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        std::string key;
        int id = 0, part = 0, prop = 0;
        if (!(f >> key >> id >> part >> prop) || key != "NEL") continue;
        RestartElement e{part, {}};
        for (int n; f >> n;) e.nodes.push_back(n);
        out[id] = e;
    }
    return out;
}

// The length the log gives for the optimized line; NaN (failing every
// comparison) where the log has none.
double optimized_Length(const std::string& log) {
    static const std::regex optimized(R"(Length of optimized geodesic line: (\S+))");
    std::smatch m;
    return std::regex_search(log, m, optimized) ? std::stod(m[1]) : std::nan("");
}

const char* kLines2[] = {"Number of Geodesic Lines :  1",
                         "Length of approximative geodesic line: 4.000000",
                         "Number of nodes on geodesic line: 9",
                         "Length of optimized geodesic line: 4.000000",
                         "Total number of generated Parts: 2",
                         "Number of elements in Part 1: 16",
                         "Number of elements in Part 2: 16",
                         "Total number of elements added to the new Parts: 32"};

}  // namespace

TEST(GeodesicRun, QuadMembranesAreRefused) {
    const RunResult r = run_olvex_on(ff_test::flat_Square() + geodesic_Tail(1, numgeo(1, 1, 9)));
    EXPECT_EQ(r.exit_status, 255);
    const std::vector<std::string> err = r.err_messages();
    EXPECT_TRUE(has(err, "Error in AnalysisFormfinding::prepare_Data4Geodesic:")) << r.out_err;
    EXPECT_TRUE(has(err, "Geodesic lines calculation is only available for triangular meshes!! Exit!!"));
}

// A line along y = 0.5 between the mid-nodes of the short sides cuts the
// rectangle into its two halves; numbered from 1 or from 101, and computed
// or given node by node, the result is the same.
TEST(GeodesicRun, FlatRectangleIsCutIntoItsTwoHalves) {
    struct Case {
        const char* name;
        int first_id;
        bool given;
    };
    for (const Case& c : {Case{"from 1", 1, false}, Case{"from 101", 101, false}, Case{"given line", 1, true}}) {
        SCOPED_TRACE(c.name);
        const Grid g = flat_Rectangle(c.first_id);
        std::string lines;
        if (c.given) {
            lines = "  GEO_LINE = NODES = ";
            for (int i = 0; i <= 8; ++i) lines += (i ? ", " : "") + std::to_string(g.id(i, 1));
            lines += "\n";
        } else {
            lines = numgeo(1, g.id(0, 1), g.id(8, 1));
        }
        const RunResult r = run_olvex_on(grid_Model(g) + geodesic_Tail(2, lines));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const std::vector<std::string> log = r.log_messages();
        // The count of the header is that of the lines to compute.
        EXPECT_TRUE(has(log, c.given ? "Number of Geodesic Lines :  0" : "Number of Geodesic Lines :  1"));
        for (const char* line : kLines2)
            if (std::string(line).rfind("Number of Geodesic", 0) != 0) {
                EXPECT_TRUE(has(log, line)) << line;
            }
        EXPECT_EQ(r.out_err.find("Warning"), std::string::npos) << r.out_err;

        // Every triangle of a Part lies on one side of y = 0.5.
        ASSERT_TRUE(r.has_file("Fofi_restart_file_2.dat"));
        const auto elements = restart_Elements(r.file("Fofi_restart_file_2.dat"));
        ASSERT_EQ(elements.size(), 32u);
        std::map<int, std::set<bool>> sides;  // Part -> below y = 0.5?
        std::map<int, int> counts;
        for (const auto& e : elements) {
            // Node IDs of row 0 run below those of row 1, those of row 2 above.
            bool below = true;
            for (int n : e.second.nodes) below = below && n <= g.id(8, 1);
            sides[e.second.part].insert(below);
            ++counts[e.second.part];
        }
        EXPECT_EQ(counts, (std::map<int, int>{{1, 16}, {2, 16}}));
        for (const auto& s : sides) EXPECT_EQ(s.second.size(), 1u) << "Part " << s.first << " crosses the line";
    }
}

// A given line bent down at its middle node, on a flat 4 x 2 membrane: the
// first step pulls it straight (length 4, closed form); the length logged is
// that at the start of the last step, so one step keeps the bent length
// 2 sqrt(2^2 + 0.5^2).
TEST(GeodesicRun, OptimizationStraightensAGivenLineFromTheSecondStepOn) {
    Grid g = flat_Rectangle();
    g.ny = 4;
    const std::string line = "  GEO_LINE = NODES = " + std::to_string(g.id(0, 2)) + ", " + std::to_string(g.id(4, 1)) +
                             ", " + std::to_string(g.id(8, 2)) + "\n";
    for (int steps : {1, 2}) {
        SCOPED_TRACE(steps);
        const RunResult r = run_olvex_on(grid_Model(g) + geodesic_Tail(steps, line));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const std::vector<std::string> log = r.log_messages();
        EXPECT_TRUE(has(log, "Length of approximative geodesic line: 4.123106"));
        EXPECT_TRUE(has(log, "Number of nodes on geodesic line: 3"));
        EXPECT_TRUE(has(log, steps == 1 ? "Length of optimized geodesic line: 4.123106"
                                        : "Length of optimized geodesic line: 4.000000"))
            << r.out_log;
        EXPECT_TRUE(r.has_file("Fofi_restart_file_" + std::to_string(steps) + ".dat"));
    }
}

// A given line that names a node twice in a row is refused while reading.
TEST(GeodesicRun, NodeFollowingItselfIsRefused) {
    Grid g = flat_Rectangle();
    const std::string node = std::to_string(g.id(4, 1));
    const std::string line = "  GEO_LINE = NODES = " + std::to_string(g.id(0, 1)) + ", " + node + ", " + node + ", " +
                             std::to_string(g.id(8, 1)) + "\n";
    const RunResult r = run_olvex_on(grid_Model(g) + geodesic_Tail(1, line));
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_TRUE(has(r.err_messages(), "Geodesic line 1: node " + node + " follows itself (a piece of length 0)!! Exit!!"))
        << r.out_err;
}

// The line stops at the centre of a membrane of two Parts: one region
// around its end holds every triangle, and the second Part is dropped.
TEST(GeodesicRun, LineEndingInsideCutsNothing) {
    Grid g = flat_Rectangle();
    g.part = [](int i, int) { return i < 4 ? 1 : 2; };
    const RunResult r = run_olvex_on(grid_Model(g) + geodesic_Tail(2, numgeo(1, g.id(0, 1), g.id(4, 1))));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const std::vector<std::string> log = r.log_messages();
    for (const char* line : {"Length of approximative geodesic line: 2.000000", "Total number of generated Parts: 1",
                             "Number of elements in Part 1: 32", "New number of Parts are lower than old one!!",
                             "Old number of Parts: 2", "The redundant Parts are deleted!!",
                             "This message is only for information!!"})
        EXPECT_TRUE(has(log, line)) << line;
    for (const auto& e : restart_Elements(r.file("Fofi_restart_file_2.dat"))) EXPECT_EQ(e.second.part, 1);
}

// The membrane is Part 2 alone: the second region's Part "dummy" would take
// the ID 2 of the first region's Part and takes 3 instead, with a warning.
TEST(GeodesicRun, NewPartTakesAFreeId) {
    Grid g = flat_Rectangle();
    g.part = [](int, int) { return 2; };
    const RunResult r = run_olvex_on(grid_Model(g) + geodesic_Tail(2, numgeo(1, g.id(0, 1), g.id(8, 1))));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_TRUE(has(r.log_messages(), "Total number of generated Parts: 2"));
    EXPECT_NE(r.out_err.find("Part ID 2 is already in use; the new Part takes the ID 3."), std::string::npos)
        << r.out_err;
    std::map<int, int> counts;
    for (const auto& e : restart_Elements(r.file("Fofi_restart_file_2.dat"))) ++counts[e.second.part];
    EXPECT_EQ(counts, (std::map<int, int>{{2, 16}, {3, 16}}));
}

// A triangle that shares no edge with the mesh is never reached by the
// distance front: a warning counts it, and the run goes on.
TEST(GeodesicRun, TriangleNotConnectedThroughEdgesIsReported) {
    Grid g = flat_Rectangle();
    const std::string loose = "  NEL 33 1 1 " + std::to_string(g.id(0, 0)) + " " + std::to_string(g.id(8, 0)) + " " +
                              std::to_string(g.id(4, 2)) + "\n";
    const RunResult r = run_olvex_on(grid_Model(g, loose) + geodesic_Tail(2, numgeo(1, g.id(0, 1), g.id(8, 1))));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_NE(r.out_err.find("Geodesic line 1: 1 triangles are not reached from the end node " +
                             std::to_string(g.id(8, 1))),
              std::string::npos)
        << r.out_err;
    EXPECT_TRUE(has(r.log_messages(), "Length of approximative geodesic line: 4.000000"));
}

// A helix between two interior points of a quarter cylinder (radius 1 about
// z, height 1, 24 x 24 squares, prestress 1 as in examples/geodesic/): the
// nodes of the mesh diagonal that the approximate line follows are set off
// the diagonal by a tenth of a square, alternately ahead and behind, so that
// the optimization has to slide them back. On its way it passes Newton
// iterates with elements turned inside out (the collapse test on every
// iterate used to end this run with 255, naming element 549); the steps it
// writes are sound, it converges in every step, and the line it finds is the
// helix of length sqrt((20 pi / 48)^2 + (20 / 24)^2) = 1.551747 within 1e-3
// (the chords of a polyline of 20 segments are a little shorter).
TEST(GeodesicRun, HelixOnACylinderConvergesThroughBadIterates) {
    const double pi = std::acos(-1.0);
    const int n = 24, from = 2, to = 22;
    Grid g;
    g.nx = g.ny = n;
    g.b = {0.0, 0.0, 1.0};
    g.at = [&](int i, int j) {
        double t = pi / 2.0 * i / n;
        if (i == j && from < i && i < to) t += 0.1 * (pi / 2.0) / n * (i % 2 ? 1.0 : -1.0);
        return Point{std::cos(t), std::sin(t), double(j) / n};
    };
    const std::string lines = "  GEODESIC_LINES = 1\n" + numgeo(1, g.id(from, from), g.id(to, to));
    const RunResult r = run_olvex_on(grid_Model(g) + "LD-COM 1\n  TYPE = BC-DIRICHLET 1\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n" +
                                     ff_test::analysis_Block(3, "1e-6", 60, lines) +
                                     "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n");
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_EQ(r.out_err.find("not reached"), std::string::npos) << r.out_err;
    EXPECT_EQ(ff_test::displacement_Steps(r.file("out.post.res")).size(), 3u);
    const double helix = std::hypot((to - from) * pi / 2.0 / n, double(to - from) / n);
    EXPECT_NEAR(helix, 1.551747, 1e-6);
    EXPECT_NEAR(optimized_Length(r.out_log), helix, 1e-3) << r.out_log;
    EXPECT_TRUE(r.has_file("Fofi_restart_file_3.dat"));
}

// The example's quarter cylinder with its line between the interior nodes
// 53 = (2, 2) and 573 = (22, 22) of the 25 x 25 grid: the approximate line
// follows the mesh diagonal, which already lies on the helix, so the first
// residual is round-off (6e-4). The first correction moves the line's
// trusses, which carry A S = 1 * 1e6 (a million times the prestress 1), and
// the residual passes 1.2e3 before it falls again: a transient far below the
// force of one truss, no divergence. The line found is the helix of length
// sqrt((20 pi / 48)^2 + (20 / 24)^2) = 1.551747 within 1e-3 at every accuracy.
TEST(GeodesicRun, LineInBalanceConvergesAtEveryAccuracy) {
    const std::string example = olvex_test::example_text("geodesic/quarter_cylinder.dat");
    const double pi = std::acos(-1.0);
    const double helix = std::hypot(20.0 * pi / 48.0, 20.0 / 24.0);
    EXPECT_NEAR(helix, 1.551747, 1e-6);
    for (const char* accuracy : {"1e-4", "1e-6", "1e-8"}) {
        SCOPED_TRACE(accuracy);
        std::string input = olvex_test::replaced_once(example, "NUMGEO 1 NODE_I = 1 NODE_J = 625",
                                                      "NUMGEO 1 NODE_I = 53 NODE_J = 573");
        input = olvex_test::replaced_once(input, "MAX_ITER_EQUILIBRIUM = 20  EQUILIBRIUM_ACCURACY = 1e-8",
                                          std::string("MAX_ITER_EQUILIBRIUM = 30  EQUILIBRIUM_ACCURACY = ") + accuracy);
        const RunResult r = run_olvex_on(input);
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_EQ(r.out_err.find("diverges"), std::string::npos) << r.out_err;
        EXPECT_EQ(r.out_err.find("collapsed"), std::string::npos) << r.out_err;
        EXPECT_NEAR(optimized_Length(r.out_log), helix, 1e-3) << r.out_log;
        EXPECT_TRUE(r.has_file("Fofi_restart_file_3.dat"));
    }
}

// A line that runs away still ends the run. The flat 4 x 2 rectangle of
// 8 x 4 squares with prestress 1e-3 (trusses A S = 1e3) and a load of 10
// normal to it at the free node (4, 1) beside the line along row 2: against
// the prestress stiffness alone (p t = 1e-5) the first correction lifts the
// node by some 3e5, so that the membrane (E = 1000, t = 0.01) next to it is
// stretched by eps = (3e5 / 0.5)^2 / 2 ~ 2e11 and pulls on the node with
// E eps t 0.5 (3e5 / 0.5) ~ 6e17, far past 1e4 times the truss force 1e3
// and the first residual 10.
TEST(GeodesicRun, LineRunningAwayEndsTheRun) {
    Grid g = flat_Rectangle();
    g.ny = 4;
    std::string input = olvex_test::replaced_once(grid_Model(g), "SIG11 = 1.0  SIG22 = 1.0",
                                                  "SIG11 = 1e-3  SIG22 = 1e-3");
    input += "LD-NODE 1 TYPE = FORCE\n  NODE " + std::to_string(g.id(4, 1)) +
             " D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 10.0\n";
    input += olvex_test::replaced_once(geodesic_Tail(2, numgeo(1, g.id(0, 2), g.id(8, 2))), "TYPE = BC-DIRICHLET 1\n",
                                       "TYPE = BC-DIRICHLET 1\n  TYPE = LD-NODE 1 FAC = 1.0\n");
    const RunResult r = run_olvex_on(input);
    EXPECT_EQ(r.exit_status, 255);
    const std::vector<std::string> err = r.err_messages();
    ASSERT_EQ(err.size(), 3u) << r.out_err;
    EXPECT_EQ(err[0], "Error in AnalysisFormfinding::perform_Optimization:");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(err[1], m,
                                 std::regex(R"(The optimization of the geodesic lines diverges in step 1: )"
                                            R"(\|\|RHS\|\| = (\S+) in iteration 2, from 1\.000000e\+01 in iteration 1\.)")))
        << err[1];
    EXPECT_GT(std::stod(m[1]), 1e4 * 1e3);
    EXPECT_EQ(err[2], "The results of this step are not written. Exit!");
    EXPECT_FALSE(r.has_file("Fofi_restart_file_2.dat"));
}

// Inner nodes of a line held by the supports of the load case cannot slide
// (held in every direction) or slide only partly (held in some): the run
// goes on as before and out.err names them, line by line; a line over free
// nodes gets no warning.
//  - Quarter cylinder, node 1 to node 602 (theta one square from 0, z = 1):
//    the trace runs up the held edge theta = 0 through nodes 26, 51, ...,
//    576 (25 j + 1) and takes the diagonal to 602 last, so no inner node can
//    move and the optimized length is the approximate one,
//    23/24 + sqrt((1/24)^2 + (2 sin(pi/96))^2) = 1.035911.
//  - Flat 4 x 1 rectangle, the straight line along row 1 (nodes 10 to 18,
//    length 4): node 12 held in every direction, node 14 in z alone; or
//    node 14 alone on a direction support along z.
//  - The same rectangle, a line given node by node along the held edge
//    y = 0 (nodes 1 to 9): its seven inner nodes cannot slide.
//  - The example's line from corner to corner runs over free nodes.
TEST(GeodesicRun, InnerNodesHeldBySupportsAreNamedInAWarning) {
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> warning;  // out.err messages; empty: none
        double length;                     // approximate and optimized (-1: not checked)
        size_t later = 0;                  // messages after the warning (the restart file's, a
                                           // direction support has no restart text)
    };
    const std::string example = olvex_test::example_text("geodesic/quarter_cylinder.dat");
    std::string edge_nodes;
    for (int j = 1; j <= 23; ++j) edge_nodes += (j > 1 ? ", " : "") + std::to_string(25 * j + 1);
    const double pi = std::acos(-1.0);
    const double along_edge = 23.0 / 24.0 + std::hypot(1.0 / 24.0, 2.0 * std::sin(pi / 96.0));
    EXPECT_NEAR(along_edge, 1.035911, 1e-6);

    Grid g = flat_Rectangle();
    g.held = [](int i, int j) { return i == 0 || j == 0 || i == 8 || j == 2 || (i == 2 && j == 1); };
    const std::string partly = grid_Model(g) + "  NODE " + std::to_string(g.id(4, 1)) + " DISP_Z\n" +
                               geodesic_Tail(2, numgeo(1, g.id(0, 1), g.id(8, 1)));
    // Node 14 on a direction support (held along z only) in a second block.
    const std::string direction =
        grid_Model(flat_Rectangle()) + "BC-DIRICHLET 2 : SPC-DIRECTION\n  DOFS = DISP_X, DISP_Y, DISP_Z  NODES = " +
        std::to_string(g.id(4, 1)) + "  DIRECTION_1 = 0.0, 0.0, 1.0\n" +
        olvex_test::replaced_once(geodesic_Tail(2, numgeo(1, g.id(0, 1), g.id(8, 1))), "TYPE = BC-DIRICHLET 1\n",
                                  "TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n");
    std::string given_line = "  GEO_LINE = NODES = ";
    for (int i = 0; i <= 8; ++i) given_line += (i ? ", " : "") + std::to_string(g.id(i, 0));
    const std::string given = grid_Model(flat_Rectangle()) + geodesic_Tail(2, given_line + "\n");

    const std::string heading = "Warning in AnalysisFormfinding::solve4GeodesicLines:";
    const std::string not_shortened = "the line is not shortened there.";
    const Case cases[] = {
        {"along the held edge",
         olvex_test::replaced_once(example, "NODE_I = 1 NODE_J = 625", "NODE_I = 1 NODE_J = 602"),
         {heading, "Geodesic line 1 runs over 23 inner nodes held by the Dirichlet conditions of LD-COM 1; " +
                       not_shortened,
          "Held in every displacement direction, these cannot slide: nodes " + edge_nodes + "."},
         along_edge},
        {"held and partly held", partly,
         {heading, "Geodesic line 1 runs over 2 inner nodes held by the Dirichlet conditions of LD-COM 1; " +
                       not_shortened,
          "Held in every displacement direction, these cannot slide: nodes 12.",
          "Held in some directions, these slide only partly: nodes 14 (DISP_Z)."},
         4.0},
        {"on a direction support", direction,
         {heading, "Geodesic line 1 runs over 1 inner node held by the Dirichlet conditions of LD-COM 1; " +
                       not_shortened,
          "Held in some directions, these slide only partly: nodes 14 (SPC-DIRECTION)."},
         4.0, 3},
        {"given along the held edge", given,
         {heading, "Geodesic line 1 runs over 7 inner nodes held by the Dirichlet conditions of LD-COM 1; " +
                       not_shortened,
          "Held in every displacement direction, these cannot slide: nodes 2, 3, 4, 5, 6, 7, 8."},
         4.0},
        {"the example's line", example, {}, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = run_olvex_on(c.input);
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const std::vector<std::string> err = r.err_messages();
        if (c.warning.empty()) {
            EXPECT_EQ(r.out_err, "");
        } else {
            ASSERT_EQ(err.size(), c.warning.size() + c.later) << r.out_err;
            EXPECT_EQ(std::vector<std::string>(err.begin(), err.begin() + c.warning.size()), c.warning) << r.out_err;
        }
        if (c.length > 0.0) {
            const std::vector<std::string> log = r.log_messages();
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%f", c.length);
            const std::string length = buffer;
            EXPECT_TRUE(has(log, "Length of approximative geodesic line: " + length)) << length;
            EXPECT_TRUE(has(log, "Length of optimized geodesic line: " + length)) << length;
        }
    }
}
