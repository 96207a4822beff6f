// Geodesic lines run end to end: the log, the Parts found and the restart
// file, checked against the geometry of the models.

#include "unit/control/formfinding/GeodesicModels.h"
#include "support/GidResults.h"
#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
// The mesh beside it slides within the cylinder, which is no motion out of
// the surface: no warning (measured along the start normals, the sliding
// of node 473 used to count 7 % of an edge).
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
        EXPECT_EQ(r.out_err.find("moved out of its surface"), std::string::npos) << r.out_err;
        EXPECT_NEAR(optimized_Length(r.out_log), helix, 1e-3) << r.out_log;
        EXPECT_TRUE(r.has_file("Fofi_restart_file_3.dat"));
    }
}

// The example's quarter cylinder (radius 1, height 1, 24 x 24 squares, the
// edges held) with lines from its corner node 1 = (0, 0) to nodes (i, j)
// whose straight developments cross the diagonals: each is the helix of
// length sqrt((pi / 2 i / 24)^2 + (j / 24)^2) within 0.02 % (the chords of
// the line a little shorter), every step converged (80 iterations: the
// nodes slide several edges at a quarter of an edge per iteration). The
// example's own line to node 625 = (24, 24) and the one to 600 = (24, 23)
// leave no warning; towards 450 = (24, 17) and 620 = (19, 24), which slide
// the mesh farthest, the cylinder, not in balance under its prestress,
// moves off its surface beside the line, and the run says so.
TEST(GeodesicRun, QuarterCylinderLinesAreItsHelices) {
    const std::string example = olvex_test::example_text("geodesic/quarter_cylinder.dat");
    const double pi = std::acos(-1.0);
    struct Case {
        int i, j;
        bool silent;
    };
    for (const Case& c : {Case{24, 24, true}, Case{24, 23, true}, Case{24, 17, false}, Case{19, 24, false}}) {
        const int node = 25 * c.j + c.i + 1;
        SCOPED_TRACE(node);
        std::string input = olvex_test::replaced_once(example, "NODE_J = 625", "NODE_J = " + std::to_string(node));
        input = olvex_test::replaced_once(input, "MAX_ITER_EQUILIBRIUM = 20", "MAX_ITER_EQUILIBRIUM = 80");
        const RunResult r = run_olvex_on(input);
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_EQ(r.out_err.find("not reached"), std::string::npos) << r.out_err;
        if (c.silent) {
            EXPECT_EQ(r.out_err, "");
        } else {
            EXPECT_NE(r.out_err.find("moved out of its surface"), std::string::npos) << r.out_err;
        }
        const double helix = std::hypot(pi / 2.0 * c.i / 24.0, c.j / 24.0);
        EXPECT_NEAR(optimized_Length(r.out_log), helix, 2e-4 * helix);
    }
}

// A load beside a line that the prestress cannot carry no longer runs the
// optimization away. The flat 4 x 2 rectangle of 8 x 4 squares with
// prestress 1e-3 (trusses A S = 1e3) and a load of 10 normal to it at the
// free node (4, 1) beside the line along row 2: against the prestress
// stiffness alone (p t = 1e-5) the first correction would lift the node by
// some 3e5 and the residual would pass 1e4 times the truss force, which used
// to end the run as divergent. No node now moves farther than a quarter of
// its shortest edge (0.5 / 4) in one iteration, so the membrane (E = 1000,
// t = 0.01) stiffens as the node climbs and carries the load: the run ends
// with 0, and the warning of a membrane that left its surface names the
// loaded node, 14 = (4, 1), lifted by more than 5 % of its mean edge.
TEST(GeodesicRun, LoadBesideALineIsCarriedWithoutRunningAway) {
    Grid g = flat_Rectangle();
    g.ny = 4;
    std::string input = olvex_test::replaced_once(grid_Model(g), "SIG11 = 1.0  SIG22 = 1.0",
                                                  "SIG11 = 1e-3  SIG22 = 1e-3");
    input += "LD-NODE 1 TYPE = FORCE\n  NODE " + std::to_string(g.id(4, 1)) +
             " D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 10.0\n";
    input += olvex_test::replaced_once(geodesic_Tail(2, numgeo(1, g.id(0, 2), g.id(8, 2))), "TYPE = BC-DIRICHLET 1\n",
                                       "TYPE = BC-DIRICHLET 1\n  TYPE = LD-NODE 1 FAC = 1.0\n");
    const RunResult r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_EQ(r.out_err.find("diverges"), std::string::npos) << r.out_err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out_err, m, std::regex(R"(node (\d+) lies (\S+) off the surface it started on, )"
                                                           R"((\S+) % of the mean edge length)")))
        << r.out_err;
    EXPECT_EQ(std::stoi(m[1]), g.id(4, 1));
    EXPECT_GT(std::stod(m[3]), 5.0);
    // Every iteration moved each node by a quarter of its shortest edge at
    // most: the largest increment norm logged stays below that of all 45
    // nodes together, sqrt(45) 0.125.
    for (const auto& row : ff_test::iteration_Rows(r.log_messages())) EXPECT_LE(row[0], std::sqrt(45.0) * 0.125);
    EXPECT_TRUE(r.has_file("Fofi_restart_file_2.dat"));
}

// A residual that is no finite number ends the line run as divergent: the
// rectangle above with a load of 1e160 normal to it at node (4, 1) beside
// the line; the square of the load, 1e320, is past the largest double, so
// the residual norm of the first iteration is infinite. The run ends with
// 255 before the first solve, and no step is written (no displacement
// results, no restart file).
TEST(GeodesicRun, ResidualThatIsNoNumberEndsTheLineRun) {
    Grid g = flat_Rectangle();
    g.ny = 4;
    std::string input = grid_Model(g);
    input += "LD-NODE 1 TYPE = FORCE\n  NODE " + std::to_string(g.id(4, 1)) +
             " D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 1e160\n";
    input += olvex_test::replaced_once(geodesic_Tail(2, numgeo(1, g.id(0, 2), g.id(8, 2))), "TYPE = BC-DIRICHLET 1\n",
                                       "TYPE = BC-DIRICHLET 1\n  TYPE = LD-NODE 1 FAC = 1.0\n");
    const RunResult r = run_olvex_on(input);
    EXPECT_EQ(r.exit_status, 255);
    const std::vector<std::string> err = r.err_messages();
    ASSERT_EQ(err.size(), 3u) << r.out_err;
    EXPECT_EQ(err[0], "Error in AnalysisFormfinding::perform_Optimization:");
    EXPECT_EQ(err[1], "The optimization of the geodesic lines diverges in step 1: ||RHS|| = inf in iteration 1, from "
                      "inf in iteration 1.");
    EXPECT_EQ(err[2], "The results of this step are not written. Exit!");
    EXPECT_TRUE(ff_test::iteration_Rows(r.log_messages()).empty());
    EXPECT_EQ(r.has_file("out.post.res") ? r.file("out.post.res").find("Displacement") : std::string::npos,
              std::string::npos);
    EXPECT_FALSE(r.has_file("Fofi_restart_file_2.dat"));
    EXPECT_FALSE(r.has_file("Fofi_restart_file_1.dat"));
}

// Inner nodes of a line held by the supports of the load case cannot slide
// (held in every direction) or slide only partly (held in some): the run
// goes on as before and out.err names them, line by line (where every such
// node slides partly, the line is still shortened, through where they can
// go); a line over free nodes gets no warning.
//  - Quarter cylinder, node 1 to node 576 (theta = 0, z = 23/24): the only
//    shortest path runs up the held edge theta = 0 through nodes 26, 51,
//    ..., 551 (25 j + 1), so no inner node can move and the optimized length
//    is the approximate one, 23/24 = 0.958333.
//  - Flat 4 x 1 rectangle, the straight line along row 1 (nodes 10 to 18,
//    length 4): node 12 held in every direction, node 14 in z alone; or
//    node 14 alone on a direction support along z.
//  - The same rectangle, a line given node by node along the held edge
//    y = 0 (nodes 1 to 9): its seven inner nodes cannot slide; they are
//    named as nodes of the membrane's rim, as are the 22 of the cylinder's
//    line. Along that edge to node 3 and on along row 1 from the held node
//    12 (length 4.5): 1 inner node and 2 of the rim.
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
    for (int j = 1; j <= 22; ++j) edge_nodes += (j > 1 ? ", " : "") + std::to_string(25 * j + 1);
    const double along_edge = 23.0 / 24.0;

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
    // Along the held edge to node 3, up to the held node 12 and along row 1.
    const std::string mixed =
        grid_Model(g) + geodesic_Tail(2, "  GEO_LINE = NODES = 1, 2, 3, 12, 13, 14, 15, 16, 17, 18\n");

    const std::string heading = "Warning in AnalysisFormfinding::solve4GeodesicLines:";
    const std::string not_shortened = "the line is not shortened there.";
    const std::string on_rim = "nodes of the membrane's rim held by the Dirichlet conditions of LD-COM 1; ";
    const Case cases[] = {
        {"along the held edge",
         olvex_test::replaced_once(example, "NODE_I = 1 NODE_J = 625", "NODE_I = 1 NODE_J = 576"),
         {heading, "Geodesic line 1 runs over 22 " + on_rim + not_shortened,
          "Held in every displacement direction, these cannot slide: nodes " + edge_nodes + "."},
         along_edge},
        {"held and partly held", partly,
         {heading, "Geodesic line 1 runs over 2 inner nodes held by the Dirichlet conditions of LD-COM 1; " +
                       not_shortened,
          "Held in every displacement direction, these cannot slide: nodes 12.",
          "Held in some directions, these slide only partly: nodes 14 (DISP_Z)."},
         4.0},
        {"on a direction support", direction,
         {heading, "Geodesic line 1 runs over 1 inner node held by the Dirichlet conditions of LD-COM 1; the line "
                   "runs through it only where it can slide.",
          "Held in some directions, these slide only partly: nodes 14 (SPC-DIRECTION)."},
         4.0, 3},
        {"given along the held edge", given,
         {heading, "Geodesic line 1 runs over 7 " + on_rim + not_shortened,
          "Held in every displacement direction, these cannot slide: nodes 2, 3, 4, 5, 6, 7, 8."},
         4.0},
        {"given along the held edge and over a held inner node", mixed,
         {heading, "Geodesic line 1 runs over 1 inner node and 2 " + on_rim + not_shortened,
          "Held in every displacement direction, these cannot slide: nodes 2, 3, 12."},
         4.5},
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

// The optimization form-finds the whole membrane with the lines, so the lines
// lie on the equilibrium shape of the prestress. A membrane node that ends
// farther from the surface it started on (the membrane triangles where the
// optimization started) than 5 % of the mean edge length of its triangles
// gets a warning naming the node farthest off; motion within the surface
// does not count.
// Three meshes of 8 x 8 squares, edges held, E = 1, prestress 1:
//  - a unit-sphere patch (longitude 0 to 40 deg, latitude 10 to 50 deg), the
//    line along the meridian of longitude 20 deg (a great circle, a geodesic
//    of the sphere): isotropic prestress does not hold a sphere in balance
//    (its mean curvature is not zero), the membrane sinks off the sphere,
//    and the run warns. The node it names lies off the unit sphere by more
//    than 5 % of its edge, | |x + u| - 1 |, the sphere's own measure.
//  - the catenoid r = cosh z (z from -0.5 to 0.5, theta 0 to 90 deg), the
//    meridian at 45 deg: a minimal surface, in balance under isotropic
//    prestress; its nodes stay on it but for the mesh's own error (every
//    node within 1 % of an edge of r = cosh z), and the run does not warn.
//  - the flat square 4 x 4, the line from (0, 1) to (4, 2.5): the traced path
//    zigzags along the mesh, the line straightens to sqrt(4^2 + 1.5^2) =
//    4.272002 and draws the mesh in its plane by more than a quarter of an
//    edge, but nothing leaves the plane z = 0: no warning.
TEST(GeodesicRun, MotionOfTheSurfaceOutOfItselfIsWarned) {
    const double pi = std::acos(-1.0);
    const double deg = pi / 180.0;
    const int n = 8;
    const Grid sphere = sphere_Patch(n);
    Grid catenoid = sphere;
    catenoid.at = [&](int i, int j) {
        const double t = 90.0 * deg * i / n, z = -0.5 + double(j) / n;
        return Point{std::cosh(z) * std::cos(t), std::cosh(z) * std::sin(t), z};
    };
    Grid flat = sphere;
    flat.b = {0.0, 1.0, 0.0};
    flat.at = [](int i, int j) { return Point{0.5 * i, 0.5 * j, 0.0}; };

    struct Case {
        const char* name;
        const Grid& grid;
        int from, to;
        bool warns;
    };
    const Case cases[] = {
        {"sphere patch", sphere, sphere.id(n / 2, 0), sphere.id(n / 2, n), true},
        {"catenoid", catenoid, catenoid.id(n / 2, 0), catenoid.id(n / 2, n), false},
        {"flat square", flat, flat.id(0, 2), flat.id(n, 5), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Grid& g = c.grid;
        const RunResult r = run_olvex_on(grid_Model(g) + geodesic_Tail(3, numgeo(1, c.from, c.to)));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const olvex_test::GidResults res = olvex_test::GidResults::parse(r.file("out.post.res"));
        const olvex_test::GidResult& u = res.last("Displacement");
        auto position = [&](int i, int j) {
            const Point x = g.at(i, j);
            const std::array<double, 3> d = u.node(g.id(i, j));
            return Point{x[0] + d[0], x[1] + d[1], x[2] + d[2]};
        };
        auto edge = [&](int i, int j) {
            // Mean edge length of the triangles at node (i, j) (each
            // triangle's three edges, the triangles of the squares around).
            double sum = 0.0;
            int count = 0;
            auto length = [&](const Point& a, const Point& b) {
                return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                 (a[2] - b[2]) * (a[2] - b[2]));
            };
            for (int si = i - 1; si <= i; ++si)
                for (int sj = j - 1; sj <= j; ++sj) {
                    if (si < 0 || sj < 0 || si >= g.nx || sj >= g.ny) continue;
                    // The square's triangles (00, 10, 11) and (00, 11, 01).
                    const std::array<std::array<int, 2>, 3> triangles[2] = {
                        {{{si, sj}, {si + 1, sj}, {si + 1, sj + 1}}}, {{{si, sj}, {si + 1, sj + 1}, {si, sj + 1}}}};
                    for (const auto& t : triangles) {
                        bool at = false;
                        for (const auto& v : t) at = at || (v[0] == i && v[1] == j);
                        if (!at) continue;
                        for (int a = 0; a < 3; ++a)
                            sum += length(g.at(t[a][0], t[a][1]), g.at(t[(a + 1) % 3][0], t[(a + 1) % 3][1])) / 3.0;
                        ++count;
                    }
                }
            return sum / count;
        };
        const std::vector<std::string> err = r.err_messages();
        if (!c.warns) {
            EXPECT_EQ(r.out_err, "");
            double largest = 0.0;
            for (int j = 0; j <= g.ny; ++j)
                for (int i = 0; i <= g.nx; ++i) {
                    const Point p = position(i, j);
                    const double off = std::string(c.name) == "catenoid"
                                           ? std::hypot(p[0], p[1]) - std::cosh(p[2])
                                           : p[2];
                    largest = std::max(largest, std::fabs(off) / edge(i, j));
                }
            EXPECT_LT(largest, 0.01);
            if (std::string(c.name) == "flat square") {
                EXPECT_EQ(largest, 0.0);
                double drawn = 0.0;
                for (int j = 0; j <= g.ny; ++j)
                    for (int i = 0; i <= g.nx; ++i) {
                        const std::array<double, 3> d = u.node(g.id(i, j));
                        drawn = std::max(drawn, std::hypot(d[0], d[1]) / edge(i, j));
                    }
                EXPECT_GT(drawn, 0.25);
                EXPECT_NEAR(optimized_Length(r.out_log), std::hypot(4.0, 1.5), 1e-6);
            }
            continue;
        }
        ASSERT_EQ(err.size(), 3u) << r.out_err;
        EXPECT_EQ(err[0], "Warning in AnalysisFormfinding::solve4GeodesicLines:");
        std::smatch m;
        ASSERT_TRUE(std::regex_match(
            err[1], m,
            std::regex(R"(The membrane moved out of its surface while the geodesic lines were found: node (\d+) lies )"
                       R"((\S+) off the surface it started on, (\S+) % of the mean edge length (\S+) of its )"
                       R"(triangles \((\d+) nodes by more than 5 % of theirs\)\.)")))
            << err[1];
        EXPECT_EQ(err[2], "The lines lie on the equilibrium shape of the prestress, not on the surface as given: "
                          "form-find the membrane first and find the lines on the form-found shape (read back from "
                          "its restart file).");
        const int id = std::stoi(m[1]);
        const int i = (id - g.first_node) % (g.nx + 1), j = (id - g.first_node) / (g.nx + 1);
        const double motion = std::stod(m[2]), percent = std::stod(m[3]), h = std::stod(m[4]);
        EXPECT_NEAR(h, edge(i, j), 1e-3 * h);
        EXPECT_NEAR(percent, 100.0 * motion / h, 0.01 * percent);
        EXPECT_GT(percent, 5.0);
        const Point p = position(i, j);
        const double off_sphere = std::fabs(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) - 1.0);
        EXPECT_GT(off_sphere, 0.05 * h);
        EXPECT_NEAR(off_sphere, motion, 0.05 * motion);
        EXPECT_GT(std::stoi(m[5]), 0);
    }
}

namespace {

// The form-finding steps of a run: per step, its table rows (||dU||, ||RHS||).
std::vector<std::vector<std::array<double, 2>>> step_Rows(const std::vector<std::string>& messages) {
    std::vector<std::vector<std::array<double, 2>>> steps;
    static const std::regex row(R"(^\s+(\d+)\s+\|\s+(\S+)\s+\|\s+(\S+)\s+\|$)");
    std::smatch m;
    for (const std::string& line : messages) {
        if (!std::regex_match(line, m, row)) continue;
        if (std::stoi(m[1]) == 1 || steps.empty()) steps.emplace_back();
        steps.back().push_back({std::stod(m[2]), std::stod(m[3])});
    }
    return steps;
}

double log_Length(const std::string& log, const std::string& kind) {
    const std::regex length("Length of " + kind + R"( geodesic line: (\S+))");
    std::smatch m;
    return std::regex_search(log, m, length) ? std::stod(m[1]) : std::nan("");
}

// The catenoid of geo_test::catenoid with one line from node (0, 0) on the
// lower ring to node (to, ny) on the upper ring, 6 steps at accuracy 1e-10.
std::string catenoid_Line(const Grid& g, int to, int max_iter) {
    return grid_Model(g) + "LD-COM 1\n  TYPE = BC-DIRICHLET 1\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n" +
           ff_test::analysis_Block(6, "1e-10", max_iter,
                                   "  GEODESIC_LINES = 1\n" + numgeo(1, g.id(0, 0), g.id(to, g.ny))) +
           "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
}

}  // namespace

// Lines between the rings of the catenoid r = a cosh(z / a) (a = 0.8483379,
// rings of radius 1 at z = -0.5 and 0.5; E = 1000, t = 0.01, prestress 1,
// LAGRANGE = TOTAL, rings held), a minimal surface in balance under its
// prestress. The geodesic from the lower ring to the upper ring dt around
// obeys Clairaut's relation r sin(psi) = c: with r = a cosh(z / a),
//   dt = integral over z from -0.5 to 0.5 of c / (a sqrt(r^2 - c^2)) dz,
//   L  = integral over z from -0.5 to 0.5 of r^2 / (a sqrt(r^2 - c^2)) dz;
// solving the first for c (bisection, 5-point Gauss-Legendre on 20000
// panels) gives c = 0.5935709, L = 1.4150835 for dt = 60 deg and
// c = 0.7734600, L = 2.1513535 for dt = 120 deg. A line of ny segments is a
// chain of chords, shorter than the curve it follows: the chain inscribed in
// the geodesic with one corner on each ring of nodes (z = -0.5 + j / ny, its
// angle from the first integral taken up to z) is 2.1488601 for 120 deg on 8
// rows of squares and 2.1507262 on 16 (0.116 % and 0.029 % short of the
// geodesic).
//  - 60 deg: node (0, 0) to (nx / 6, ny).
//  - Along the diagonals (each square is cut from (i, j) to (i + 1, j + 1)):
//    to (ny, ny), 120 deg; one node per ring, so the line is held to the
//    inscribed chain (to 0.02 %).
//  - Across the diagonals: to (-ny, ny), 120 deg the other way round; the
//    traced path zigzags over the diagonals and its nodes slide by one to
//    several edges.
// Every run ends with 0 and no message, every step converges, its last
// residual at the round-off of the trusses' forces (A S = 1e6, residual at
// most 1e-10 A S), the other lines are within 0.1 % of the geodesic, every
// line comes closer to the geodesic on the finer mesh, and no node ends
// farther from the catenoid than 8 % of the shorter edge of its ring (its
// distance to first order: the radial offset over cosh(z / a), the secant
// of the meridian's slope). The membrane is strained only by its nodes'
// motion off the surface while the lines are found, not by the mesh sliding
// after them. A copy of the 48 x 16 mesh whose coordinates differ by 3e-14
// gives the same line: every displacement to 1e-9.
TEST(GeodesicRun, CatenoidLinesFollowTheGeodesicOfClairautsRelation) {
    const double sixty = 1.4150835, one_twenty = 2.1513535;
    struct Case {
        const char* name;
        int nx, ny, to;
        double exact;  // the geodesic
        double chain;  // the inscribed chain with a corner on each ring; 0: none
    };
    const Case cases[] = {
        {"60 deg, 24 x 8", 24, 8, 4, sixty, 0.0},
        {"60 deg, 48 x 16", 48, 16, 8, sixty, 0.0},
        {"60 deg, 96 x 32", 96, 32, 16, sixty, 0.0},
        {"along the diagonals, 24 x 8", 24, 8, 8, one_twenty, 2.1488601},
        {"along the diagonals, 48 x 16", 48, 16, 16, one_twenty, 2.1507262},
        {"across the diagonals, 24 x 8", 24, 8, -8, one_twenty, 0.0},
        {"across the diagonals, 48 x 16", 48, 16, -16, one_twenty, 0.0},
        {"across the diagonals, 96 x 32", 96, 32, -32, one_twenty, 0.0},
    };
    std::map<std::string, double> error;
    auto displacements = [](const RunResult& r) {
        const olvex_test::GidResults res = olvex_test::GidResults::parse(r.file("out.post.res"));
        return olvex_test::GidResult(res.last("Displacement"));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Grid g = catenoid(c.nx, c.ny);
        const RunResult r = run_olvex_on(catenoid_Line(g, c.to, 60));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_EQ(r.out_err, "");
        const double length = log_Length(r.out_log, "optimized");
        if (c.chain > 0.0) {
            EXPECT_NEAR(length, c.chain, 2e-4 * c.chain);
        } else {
            EXPECT_NEAR(length, c.exact, 1e-3 * c.exact);
        }
        EXPECT_LE(length, log_Length(r.out_log, "approximative"));
        error[c.name] = std::fabs(length - c.exact);
        const auto steps = step_Rows(r.log_messages());
        ASSERT_EQ(steps.size(), 6u);
        for (const auto& rows : steps) {
            EXPECT_LE(rows.back()[0], 1e-10);
            EXPECT_LE(rows.back()[1], 1e-10 * 1e6);
        }

        const olvex_test::GidResult u = displacements(r);
        double worst = 0.0;
        for (int j = 0; j <= g.ny; ++j)
            for (int i = 0; i < g.nx; ++i) {
                const Point x = g.at(i, j);
                const std::array<double, 3> d = u.node(g.id(i, j));
                const double z = x[2] + d[2], ring = std::hypot(x[0], x[1]);
                const double off =
                    (std::hypot(x[0] + d[0], x[1] + d[1]) - kCatenoidWaist * std::cosh(z / kCatenoidWaist)) /
                    std::cosh(z / kCatenoidWaist);
                const double edge = std::min(2.0 * M_PI * ring / g.nx, 1.0 / g.ny);
                worst = std::max(worst, std::fabs(off) / edge);
            }
        EXPECT_LT(worst, 0.08);

        if (c.nx == 48 && c.to == 8) {
            Grid moved = g;
            moved.at = [&g](int i, int j) {
                const Point x = g.at(i, j);
                return Point{x[0] + 3e-14, x[1] - 3e-14, x[2] + 3e-14};
            };
            const RunResult copy = run_olvex_on(catenoid_Line(moved, c.to, 60));
            ASSERT_EQ(copy.exit_status, 0) << copy.out_err;
            EXPECT_EQ(copy.out_err, "");
            const olvex_test::GidResult v = displacements(copy);
            double apart = 0.0;
            for (int j = 0; j <= g.ny; ++j)
                for (int i = 0; i < g.nx; ++i)
                    for (int k = 0; k < 3; ++k)
                        apart = std::max(apart, std::fabs(u.node(g.id(i, j))[k] - v.node(g.id(i, j))[k]));
            EXPECT_LE(apart, 1e-9);
            EXPECT_NEAR(log_Length(copy.out_log, "optimized"), length, 1e-9);
        }
    }
    for (const char* line : {"60 deg", "along the diagonals", "across the diagonals"})
        EXPECT_LT(error[std::string(line) + ", 48 x 16"], error[std::string(line) + ", 24 x 8"]) << line;
    for (const char* line : {"60 deg", "across the diagonals"})
        EXPECT_LT(error[std::string(line) + ", 96 x 32"], error[std::string(line) + ", 48 x 16"]) << line;
}

namespace {

// A four-point sail 10 x 10 m in plan, n x n squares cut into triangles,
// the corners (0, 0) and (10, 10) low, (10, 0) and (0, 10) 2 m high; fabric
// E t = 600 kN/m at 3 kN/m prestress (LAGRANGE = UPDATED), edge cables of
// 40 kN (EA = 1e5 kN) between the held corners. Node (i, j) is
// j (n + 1) + i + 1. `tail` follows the elements (load case, domain,
// analyses).
std::string sail_Materials() {
    return "PC-SOLVER 1 : SANDIA_LDL\n"
           "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 600.0  NUE = 0.0  DENS = 0.0\n"
           "EL-MAT 2 : LIN_ELAST_ISOTROPIC\n  EMOD = 100000.0  NUE = 0.0  DENS = 0.0\n"
           "EL-PROP 2 : TRUSS1\n  AREA = 1.0\n  SIG11 = 40.0\n  MAT = EL-MAT 2\n  LAGRANGE = UPDATED\n"
           "EL-PART 1 NAME = fabric\nEL-PART 2 NAME = cables\n";
}

std::string sail_Formfinding(int n) {
    auto id = [n](int i, int j) { return std::to_string(j * (n + 1) + i + 1); };
    std::ostringstream s;
    s << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n" << sail_Materials()
      << "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1\n  THICKNESS = 1.0\n  SIG11 = 3.0  SIG22 = 3.0  SIG12 = 0.0\n"
         "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0\n  B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = UPDATED\nND-COOR\n";
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const double u = double(i) / n, v = double(j) / n;
            s << "  NODE " << id(i, j) << " X " << ff_test::num(10.0 * u) << " Y " << ff_test::num(10.0 * v) << " Z "
              << ff_test::num(2.0 * (u * (1.0 - v) + (1.0 - u) * v)) << "\n";
        }
    s << "EL-TOP 1\n";
    int e = 1;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            s << "  NEL " << e++ << " 1 1 " << id(i, j) << " " << id(i + 1, j) << " " << id(i + 1, j + 1) << "\n";
            s << "  NEL " << e++ << " 1 1 " << id(i, j) << " " << id(i + 1, j + 1) << " " << id(i, j + 1) << "\n";
        }
    for (int k = 0; k < n; ++k) {
        s << "  NEL " << e++ << " 2 2 " << id(k, 0) << " " << id(k + 1, 0) << "\n";
        s << "  NEL " << e++ << " 2 2 " << id(n, k) << " " << id(n, k + 1) << "\n";
        s << "  NEL " << e++ << " 2 2 " << id(k + 1, n) << " " << id(k, n) << "\n";
        s << "  NEL " << e++ << " 2 2 " << id(0, k + 1) << " " << id(0, k) << "\n";
    }
    s << "BC-DIRICHLET 1 : SPC-ZERO\n";
    for (const auto& corner : {std::array<int, 2>{0, 0}, {n, 0}, {n, n}, {0, n}})
        s << "  NODE " << id(corner[0], corner[1]) << " DISP_X DISP_Y DISP_Z\n";
    s << ff_test::formfinding_Tail(10, "1e-10", 30);
    return s.str();
}

}  // namespace

// The sail form-found, then a line between two free nodes on its edge
// cables, (n / 4, 0) on the low-to-high cable along y = 0 and (n, n / 2) on
// the cable along x = 10, found on the form read back from the restart file.
// The line ends stay where the line run found them: their DISP results stay
// 0 to 1e-12 (the form-found coordinates carry no displacement) in every
// step and in the restart file. The line is within 2 mm of the geodesic
// between the two nodes on the form-found triangles, computed by
// benchmarks/polyhedral_geodesic.py from the form finding's restart file
// (Dijkstra over the nodes and 6 points per edge, then the crossing points
// slid along their edges until the path is straight; 10 points per edge
// give the same length on 16 x 16): 7.7805306 m on 16 x 16 squares,
// 7.7805800 m on 32 x 32. The optimized length is below the approximate
// one, and the seam that the cutting leaves between the two Parts of fabric
// (the edges shared by triangles of both, at their positions under key 0,
// as the log measures the line) has the optimized length.
TEST(GeodesicRun, SailLineEndsStayOnTheirCablesAndTheLineIsTheGeodesic) {
    struct Case {
        int n;
        double geodesic;
    };
    for (const Case& c : {Case{16, 7.7805306}, Case{32, 7.7805800}}) {
        SCOPED_TRACE(c.n);
        const RunResult form = run_olvex_on(sail_Formfinding(c.n));
        ASSERT_EQ(form.exit_status, 0) << form.out_err;
        EXPECT_EQ(form.out_err, "");
        const int from = c.n / 4 + 1, to = (c.n / 2) * (c.n + 1) + c.n + 1;
        const std::string lines =
            "PC-INCLUDE\n  form.dat\n" + sail_Materials() + "LD-COM 1\n  TYPE = BC-DIRICHLET 1\n" +
            "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n" +
            ff_test::analysis_Block(6, "1e-10", 30, "  GEODESIC_LINES = 1\n" + numgeo(1, from, to)) +
            "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
        const RunResult r = olvex_test::run_olvex(
            {"model.dat"}, {{"model.dat", lines}, {"form.dat", form.file("Fofi_restart_file_10.dat")}});
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_EQ(r.out_err, "");

        const olvex_test::GidResults res = olvex_test::GidResults::parse(r.file("out.post.res"));
        ASSERT_EQ(res.all().size(), 6u);
        for (const olvex_test::GidResult& step : res.all())
            for (int end : {from, to})
                for (double u : step.node(end)) EXPECT_LE(std::fabs(u), 1e-12) << "node " << end;
        const std::string restart = r.file("Fofi_restart_file_6.dat");
        std::map<int, Point> at, key0;
        {
            std::istringstream in(restart);
            int node = 0;
            for (std::string line; std::getline(in, line);) {
                std::smatch m;
                if (std::regex_search(line, m, std::regex(R"(^\s*NODE\s+(\d+)\s+X\s+(\S+)\s+Y\s+(\S+)\s+Z\s+(\S+))"))) {
                    node = std::stoi(m[1]);
                    at[node] = key0[node] = {std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
                } else if (std::regex_search(line, m,
                                             std::regex(R"(DOF = DISP_(\w)\s+UPD_REF = (\S+)\s+DISP = (\S+))"))) {
                    const int c = std::string("XYZ").find(m[1].str());
                    key0[node][c] += std::stod(m[2]);
                    at[node][c] += std::stod(m[3]);
                    if (node == from || node == to) {
                        EXPECT_LE(std::fabs(std::stod(m[2])), 1e-12) << "node " << node;
                        EXPECT_LE(std::fabs(std::stod(m[3])), 1e-12) << "node " << node;
                    }
                }
            }
        }
        const double optimized = log_Length(r.out_log, "optimized");
        EXPECT_NEAR(optimized, c.geodesic, 0.002);
        EXPECT_LE(optimized, log_Length(r.out_log, "approximative"));

        // Seam: edges of fabric triangles (three nodes) of two different Parts.
        std::map<std::pair<int, int>, std::set<int>> edge_parts;
        for (const auto& element : restart_Elements(restart)) {
            const std::vector<int>& v = element.second.nodes;
            if (v.size() != 3) continue;
            for (int k = 0; k < 3; ++k)
                edge_parts[{std::min(v[k], v[(k + 1) % 3]), std::max(v[k], v[(k + 1) % 3])}].insert(
                    element.second.part);
        }
        double seam = 0.0;
        for (const auto& edge : edge_parts) {
            if (edge.second.size() < 2) continue;
            const Point a = key0[edge.first.first], b = key0[edge.first.second];
            seam += std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                              (a[2] - b[2]) * (a[2] - b[2]));
        }
        EXPECT_NEAR(seam, optimized, 1e-5);
    }
}

// The reference says what the line run does: the held ends, the surface
// and planes of the inner nodes, the sliding mesh, the membrane it leaves
// unstrained, the seams of patterns compensated one by one, and the
// warning's measure; the old reading of a collapsed element as the way a
// curved mesh ends is gone.
TEST(GeodesicRun, ReferenceSaysWhatTheLineRunDoesToTheMesh) {
    std::string docs;
    for (const std::string& line :
         olvex_test::split_lines(olvex_test::read_file(std::string(OLVEX_SOURCE_DIR) + "/docs/input.md")))
        docs += (line.empty() ? "\n\n" : line + " ");
    for (const char* sentence : {
             "The line ends (`NODE_I`, `NODE_J`, the first and last node of a `GEO_LINE`) are held where the line "
             "run starts, for the whole run, free nodes on edge cables as well;",
             "every inner node of a line that is free in x, y and z slides on the surface where the run started: "
             "at the start of each step it is put on the nearest point of that surface, and within the step it "
             "slides in the tangent plane there: after each solve the part of its increment along the plane's "
             "normal is taken out, and the normal part of the residual there, a reaction of the plane, does not "
             "count towards convergence.",
             "the point q of a triangle with the weights w_a of its corners x_a is lifted by half the sum of w_a "
             "((x_a − q) · n_a) n_a, n_a being the unit normals of the corners.",
             "The line run also moves the rest of the mesh: the inner membrane nodes slide along the surface after "
             "the lines' nodes",
             "With `LAGRANGE = TOTAL` that sliding does not strain the membrane while the lines are found: its "
             "elastic strain comes from its nodes' motion off the surface where the run started alone",
             "where a membrane node ends farther from the surface it started on (the membrane triangles where the "
             "line optimization started, curved as above) than 5 % of the mean edge length of its triangles,",
             "\"The membrane moved out of its surface while the geodesic lines were found: node n lies d off the "
             "surface it started on, p % of the mean edge length h of its triangles (k nodes by more than 5 % of "
             "theirs).\"",
             "Each pattern is compensated on its own, so the two sides of a seam come out of the compensation with "
             "lengths of their own: compare the seam lengths of neighbouring patterns before they are joined.",
         })
        EXPECT_NE(docs.find(sentence), std::string::npos) << sentence;
    EXPECT_EQ(docs.find("a node can slide past its neighbours and turn triangles of the membrane over"),
              std::string::npos);
}

// The distance field over the 48 x 16 catenoid from node (-16, 16) on the
// upper ring, 120 deg around from node (0, 0): triangles whose two known
// distances differ by more than their shared edge place no virtual source,
// and the unfolded distance used to overshoot, from strip to strip, until it
// was infinite and the trace left node 1 ("node 1 has no neighbour"). The
// path over a known corner bounds it now: the traced path (no optimization
// at EQUILIBRIUM_ACCURACY 1) reaches the upper ring over at least 17 nodes,
// one per ring, and is no shorter than the geodesic of Clairaut's relation,
// 2.1513535 (see above), and shorter than the meridian from node (0, 0) up
// plus the upper ring's arc of 120 deg, 1.0589 + 2 pi / 3 = 3.1533 (the
// meridian's length: the integral of cosh(z / a) over z from -0.5 to 0.5 is
// 2 a sinh(0.5 / a) = 2 0.848338 0.624109 = 1.0589).
TEST(GeodesicRun, DistanceFieldCrossesTrianglesWhoseDistancesDoNotFitTheirEdge) {
    const Grid g = catenoid(48, 16);
    const std::string input =
        grid_Model(g) + "LD-COM 1\n  TYPE = BC-DIRICHLET 1\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n" +
        ff_test::analysis_Block(1, "1.0", 10, "  GEODESIC_LINES = 1\n" + numgeo(1, g.id(0, 0), g.id(-16, 16))) +
        "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    const RunResult r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_EQ(r.out_err.find("trace_Geodesic_Line"), std::string::npos) << r.out_err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out_log, m, std::regex(R"(Number of nodes on geodesic line: (\d+))")));
    EXPECT_GE(std::stoi(m[1]), 17);
    const double meridian = 2.0 * kCatenoidWaist * std::sinh(0.5 / kCatenoidWaist);
    EXPECT_NEAR(meridian, 1.0589, 1e-4);
    const double approximate = log_Length(r.out_log, "approximative");
    EXPECT_GE(approximate, 2.1513535);
    EXPECT_LT(approximate, meridian + 2.0 * M_PI / 3.0);
}
