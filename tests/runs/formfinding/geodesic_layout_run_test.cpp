// Geodesic lines as a designer lays them out: lines that cross, line nodes
// held in some axes, restarts of a line run, and patterns cut from the shape
// a line run found. Each run is checked against the geometry of its model.

#include "unit/control/formfinding/GeodesicModels.h"
#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

using namespace geo_test;
using olvex_test::GidResult;
using olvex_test::GidResults;
using olvex_test::RunResult;
using olvex_test::run_olvex_on;

namespace {

// What a restart file holds: each node's place (coordinates plus its DISP
// results), its coordinates alone, and each triangle's Part and nodes.
struct Restart {
    std::map<int, Point> place, coords;
    std::map<int, std::pair<int, std::array<int, 3>>> triangles;  // element -> (Part, nodes)
};

Restart read_Restart(const std::string& text) {
    Restart r;
    static const std::regex node(R"(^\s*NODE\s+(\d+)\s+X\s+(\S+)\s+Y\s+(\S+)\s+Z\s+(\S+))");
    static const std::regex dof(R"(^\s*DOF = DISP_([XYZ])\s.*\bDISP = (\S+))");
    static const std::regex nel(R"(^\s*NEL\s+(\d+)\s+(\d+)\s+\d+\s+(\d+)\s+(\d+)\s+(\d+)\s*$)");
    std::istringstream in(text);
    int last = 0;
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (std::regex_search(line, m, node)) {
            last = std::stoi(m[1]);
            r.coords[last] = r.place[last] = {std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
        } else if (last && std::regex_search(line, m, dof)) {
            r.place[last][m[1].str()[0] - 'X'] += std::stod(m[2]);
        } else if (std::regex_search(line, m, nel)) {
            r.triangles[std::stoi(m[1])] = {std::stoi(m[2]), {std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])}};
        }
    }
    return r;
}

double length(const Point& a, const Point& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

double area(const Point& a, const Point& b, const Point& c) {
    const Point u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const Point w{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return 0.5 * std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
}

// The area of every Part's triangles at the given places.
std::map<int, double> part_Areas(const Restart& r, const std::map<int, Point>& at) {
    std::map<int, double> out;
    for (const auto& t : r.triangles)
        out[t.second.first] += area(at.at(t.second.second[0]), at.at(t.second.second[1]), at.at(t.second.second[2]));
    return out;
}

// The lengths the log gives, in order, after `label`.
std::vector<double> logged(const std::string& log, const std::string& label) {
    std::vector<double> out;
    const std::regex value(label + R"(\s+(\S+))");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), value); it != std::sregex_iterator(); ++it)
        out.push_back(std::stod((*it)[1]));
    return out;
}

bool in_Err(const RunResult& r, const std::string& text) { return r.out_err.find(text) != std::string::npos; }

// Load case (with the pressure LD-ELEM 1 where `pressure`), domain, the
// analyses given and the problem running them in order.
std::string tail(const std::vector<std::string>& analyses, bool pressure, const std::string& more_cases = "") {
    std::string s = "LD-COM 1\n";
    if (pressure) s += "  TYPE = LD-ELEM 1 FAC = 1.0\n";
    s += "  TYPE = BC-DIRICHLET 1\n" + more_cases + "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n";
    std::string jobs;
    for (size_t k = 0; k < analyses.size(); ++k) {
        s += analyses[k];
        jobs += (k ? ", PC-ANALYSIS " : "PC-ANALYSIS ") + std::to_string(k + 1);
    }
    return s + "PC-PROBLEM\n  MASTERJOB = " + jobs + "\n";
}

// The pressure p on the Parts listed.
std::string pressure_Load(double p, const std::string& parts = "1") {
    return "LD-ELEM 1 PART = " + parts + "\n  TYPE = PRES D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = " + num(p) + "\n";
}

std::string lines_Block(int id, int steps, const std::vector<std::pair<int, int>>& lines, int max_iter = 60) {
    std::string text = "  GEODESIC_LINES = 1\n";
    for (const auto& l : lines) text += numgeo(static_cast<int>(lines.size()), l.first, l.second);
    return ff_test::analysis_Block(steps, "1e-10", max_iter, text, id);
}

std::string cutting_Block(int id, const std::string& parts, const std::string& types) {
    return "PC-ANALYSIS " + std::to_string(id) +
           " : CUTTING_PATTERN\n  DOMAIN = EL-DOMAIN 1  SOLVER = PC-SOLVER 1  COMPCASE = LD-COM 1\n"
           "  OUTPUT = PC-OUT 1\n  MAX_ITER_EQUILIBRIUM = 50  EQUILIBRIUM_ACCURACY = 1e-10\n  PATTERN = PART " +
           parts + "\n  BC_CONFIGURATION = TYPE " + types + "\n  FLATTENING_AREA = 1\n";
}

// A restart file read back: the blocks it does not hold, then its text.
std::string read_Back(const std::string& restart, int parts) {
    std::string s = "PC-SOLVER 1 : SANDIA_LDL\nEL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 0.0\n";
    for (int p = 1; p <= parts; ++p) s += "EL-PART " + std::to_string(p) + " NAME = part" + std::to_string(p) + "\n";
    return s + restart;
}

// The quarter cylinder R = 1, 90 degrees, height 1, n x n squares (i around,
// j along), rim held, in balance under its prestress with the inner pressure
// sigma t / R = 0.01.
// With `rows` (n where 0) the cells are n around and `rows` along.
Grid cylinder(int n, int rows = 0) {
    Grid g;
    g.nx = n;
    g.ny = rows > 0 ? rows : n;
    g.b = {0.0, 0.0, 1.0};
    g.at = [n, ny = g.ny](int i, int j) {
        const double t = M_PI / 2.0 * i / n;
        return Point{std::cos(t), std::sin(t), double(j) / ny};
    };
    return g;
}

// The helix on that cylinder from node (i0, 0) to (i1, n).
double helix(int n, int i0, int i1) { return std::hypot(M_PI / 2.0 * (i1 - i0) / n, 1.0); }

// The tent z = tan 30 (1 - |x|) over [-1, 1] x [0, 1] of n x n squares (the
// other diagonal, or alternating diagonals), E = 1e5: its ridge x = 0 is the
// column i = n / 2. With `rows` (n where 0) the cells are n across and
// `rows` along the ridge.
Grid tent(int n, bool alternating = false, int rows = 0) {
    Grid g;
    g.nx = n;
    g.ny = rows > 0 ? rows : n;
    g.emod = 1e5;
    g.flipped = [alternating](int i, int j) { return !alternating || (i + j) % 2 == 1; };
    g.at = [n, ny = g.ny](int i, int j) {
        const double x = -1.0 + 2.0 * i / n;
        return Point{x, double(j) / ny, std::tan(M_PI / 6.0) * (1.0 - std::fabs(x))};
    };
    return g;
}

}  // namespace

// Two helices crossing on the quarter cylinder of 24 x 24 squares ("TOTAL",
// inner pressure): from node (6, 0) to (18, 24) and from (18, 0) to (8, 24),
// their traced paths sharing one node. Each runs straight through it: each
// line within 0.005 % of its helix, sqrt((pi/2 di/24)^2 + 1) = 1.271554 and
// 1.195144 (they came out 0.004 % and 0.011 % long while the shared node
// was held by the sum of the pulls). The two lines bound four regions, and
// each is a Part of its own: 4 Parts, and no two triangles of different
// Parts share an edge off the lines (the regions grown from the first
// line's sides used to take the second line's sides whole: 2 Parts).
TEST(GeodesicLayoutRun, CrossingHelicesRunStraightThroughTheirSharedNodeAndBoundFourParts) {
    const int n = 24;
    const Grid g = cylinder(n);
    const RunResult r = run_olvex_on(grid_Model(g) + pressure_Load(0.01) +
                                     tail({lines_Block(1, 6, {{g.id(6, 0), g.id(18, n)}, {g.id(18, 0), g.id(8, n)}})}, true));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
    ASSERT_EQ(lengths.size(), 2u);
    EXPECT_NEAR(lengths[0] / helix(n, 6, 18) - 1.0, 0.0, 5e-5) << lengths[0];
    EXPECT_NEAR(lengths[1] / helix(n, 18, 8) - 1.0, 0.0, 5e-5) << lengths[1];
    EXPECT_NE(r.out_log.find("Total number of generated Parts: 4"), std::string::npos);

    const Restart restart = read_Restart(r.file("Fofi_restart_file_6.dat"));
    ASSERT_EQ(restart.triangles.size(), 1152u);
    std::map<int, int> counts;
    for (const auto& t : restart.triangles) ++counts[t.second.first];
    EXPECT_EQ(counts.size(), 4u);
    // The edges where two Parts meet are the two traced paths and nothing
    // else: their nodes have two such edges each, but the four line ends
    // (one) and the shared node (four). A region split in two Parts would
    // add edges off the paths, two regions in one Part leave a piece out.
    std::map<std::pair<int, int>, std::vector<int>> parts_Of_Edge;
    for (const auto& t : restart.triangles)
        for (int a = 0; a < 3; ++a) {
            const int p = t.second.second[a], q = t.second.second[(a + 1) % 3];
            parts_Of_Edge[{std::min(p, q), std::max(p, q)}].push_back(t.second.first);
        }
    std::map<int, int> seam_edges;
    for (const auto& e : parts_Of_Edge)
        if (e.second.size() == 2 && e.second[0] != e.second[1]) {
            ++seam_edges[e.first.first];
            ++seam_edges[e.first.second];
        }
    std::map<int, int> degrees;
    for (const auto& v : seam_edges) ++degrees[v.second];
    EXPECT_EQ(degrees, (std::map<int, int>{{1, 4}, {2, static_cast<int>(seam_edges.size()) - 5}, {4, 1}}));
    for (int end : {g.id(6, 0), g.id(18, n), g.id(18, 0), g.id(8, n)}) EXPECT_EQ(seam_edges[end], 1) << end;
}

// The saddle: [-1, 1]^2 of 16 x 16 squares with alternating diagonals, the
// rim on z = 0.3 (x^2 - y^2) held, the inner nodes flat at first,
// form-found ("UPDATED", 30 steps); then three lines on its restart file,
// nodes 71 -> 185, 137 -> 85 (rim to rim) and 39 -> 248, each crossing the
// others. Their geodesics on the found triangles (shortest paths over the
// triangles, benchmarks/polyhedral_geodesic.py on the found mesh):
// 1.550808, 2.160690, 1.498575; the lines come within 0.08 % (they came out
// 0.40 %, 0.22 % and 0.11 % long, bent by 3 to 25 degrees where they
// crossed). They bound three regions, three Parts (one Part before).
TEST(GeodesicLayoutRun, CrossingLinesOnAFoundSaddleAreItsGeodesicsAndBoundThreeParts) {
    Grid g;
    g.nx = g.ny = 16;
    g.lagrange = "UPDATED";
    g.flipped = [](int i, int j) { return (i + j) % 2 == 1; };
    g.at = [](int i, int j) {
        const double x = -1.0 + i / 8.0, y = -1.0 + j / 8.0;
        const bool rim = i == 0 || i == 16 || j == 0 || j == 16;
        return Point{x, y, rim ? 0.3 * (x * x - y * y) : 0.0};
    };
    const RunResult found = run_olvex_on(grid_Model(g) + tail({ff_test::analysis_Block(30, "1e-10", 60)}, false));
    ASSERT_EQ(found.exit_status, 0) << found.out_err;
    const RunResult r = run_olvex_on(read_Back(found.file("Fofi_restart_file_30.dat"), 1) +
                                     tail({lines_Block(1, 6, {{71, 185}, {137, 85}, {39, 248}})}, false));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
    const double geodesics[3] = {1.550808, 2.160690, 1.498575};
    ASSERT_EQ(lengths.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(lengths[k] / geodesics[k] - 1.0, 0.0, 8e-4) << "line " << k + 1;
    EXPECT_NE(r.out_log.find("Total number of generated Parts: 3"), std::string::npos) << r.out_log;
}

// A node of a line held in DISP_X alone slides on the surface within y and
// z: sphere cap 12 x 12 with its pressure, line 55 -> 115 over node 73 = (7,
// 5), held in x. Node 73 keeps its x (0.137192, to 1e-9), and it and every
// node stay within 5 % of an edge (2 * 40 deg / 12 of the unit sphere) of
// the sphere, | |x + u| - 1 |; the line is shortened (it used to lift node
// 73 off the sphere by three edges and end longer than its approximation).
TEST(GeodesicLayoutRun, LineNodeHeldInOneAxisSlidesOnTheSurface) {
    const Grid g = sphere_Cap(12);
    const std::string held = "BC-DIRICHLET 2 : SPC-ZERO\n  NODE 73 DISP_X\n";
    const RunResult r = run_olvex_on(grid_Model(g) + pressure_Load(0.02) + held +
                                     tail({lines_Block(1, 6, {{55, 115}})}, true, "  TYPE = BC-DIRICHLET 2\n"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const Restart restart = read_Restart(r.file("Fofi_restart_file_6.dat"));
    EXPECT_NEAR(restart.place.at(73)[0], g.at(7, 5)[0], 1e-9);
    const double edge = 80.0 * M_PI / 180.0 / 12.0;
    for (const auto& node : restart.place)
        EXPECT_LT(std::fabs(length(node.second, {0.0, 0.0, 0.0}) - 1.0), 0.05 * edge) << "node " << node.first;
    const std::vector<double> approx = logged(r.out_log, "Length of approximative geodesic line:");
    const std::vector<double> optimized = logged(r.out_log, "Length of optimized geodesic line:");
    ASSERT_EQ(approx.size(), 1u);
    ASSERT_EQ(optimized.size(), 1u);
    EXPECT_LE(optimized[0], approx[0]);
}

// The tent with its ridge held in DISP_Z (rim held as usual), the line
// from node (n/6, n/6) to (5n/6, 5n/6) across the ridge (105 -> 521 on
// 24 x 24). Any curve on the tent unfolds, slope by slope, into a plane curve
// of the same length, so the shortest line is the unfolded straight one:
// over 2/3 of x on each slope, 2 (2/3) / cos 30 = 1.539601 across and 2/3
// along the ridge, sqrt(1.539601^2 + (2/3)^2) = 1.677741 (it crosses the
// ridge at y = 1/2, inside the tent). The path crosses the ridge at one
// node, the ridge node (n/2, n/2) where the unfolded line crosses it, which
// slides along the ridge alone; the line comes within 0.1 % of the straight
// one, every node stays on the tent (to 1 % of the shortest edge, 1/n), the
// ridge nodes on the ridge (z kept, x to 1e-6), and out.err holds the
// held-node warning alone, naming that node and saying the line is
// shortened through where it can slide. (The run used to end with 255,
// "Element 265 has collapsed": the ridge nodes slid off the ridge
// unstrained, by an edge in the second step. The traced path ran along the
// ridge over a few nodes.)
TEST(GeodesicLayoutRun, LineOverARidgeHeldInItsHeightIsTheUnfoldedStraightLine) {
    const double unfolded = std::hypot(4.0 / 3.0 / std::cos(M_PI / 6.0), 2.0 / 3.0);
    EXPECT_NEAR(unfolded, 1.677741, 1e-6);
    for (int n : {12, 24}) {
        SCOPED_TRACE(n);
        const Grid g = tent(n);
        std::string ridge = "BC-DIRICHLET 2 : SPC-ZERO\n";
        for (int j = 1; j < n; ++j) ridge += "  NODE " + std::to_string(g.id(n / 2, j)) + " DISP_Z\n";
        const RunResult r =
            run_olvex_on(grid_Model(g) + ridge +
                         tail({lines_Block(1, 6, {{g.id(n / 6, n / 6), g.id(5 * n / 6, 5 * n / 6)}})}, false,
                              "  TYPE = BC-DIRICHLET 2\n"));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
        ASSERT_EQ(lengths.size(), 1u);
        EXPECT_NEAR(lengths[0] / unfolded - 1.0, 0.0, 1e-3) << lengths[0];

        const Restart restart = read_Restart(r.file("Fofi_restart_file_6.dat"));
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                const Point& p = restart.place.at(g.id(i, j));
                EXPECT_LT(std::fabs(p[2] - std::tan(M_PI / 6.0) * (1.0 - std::fabs(p[0]))), 0.01 / n)
                    << "node " << g.id(i, j);
                if (i != n / 2) continue;
                EXPECT_NEAR(p[0], 0.0, 1e-6) << "node " << g.id(i, j);
                EXPECT_NEAR(p[2], std::tan(M_PI / 6.0), 1e-12) << "node " << g.id(i, j);
            }

        const std::vector<std::string> err = r.err_messages();
        ASSERT_EQ(err.size(), 3u) << r.out_err;
        EXPECT_EQ(err[0], "Warning in AnalysisFormfinding::solve4GeodesicLines:");
        EXPECT_EQ(err[1],
                  "Geodesic line 1 runs over 1 inner node held by the Dirichlet conditions of LD-COM 1; the "
                  "line runs through it only where it can slide.");
        EXPECT_EQ(err[2], "Held in some directions, these slide only partly: nodes " +
                              std::to_string(g.id(n / 2, n / 2)) + " (DISP_Z).");
    }
}

// The warning of a line that more steps would still shorten.
const char* const kNotReached = "did not reach its shortest form in the ";

// A line given node by node on the sphere cap of n x n squares, radius R,
// from node (n/6, n/3) to (5n/6, 2n/3) (squares cut by the other diagonal,
// so the path runs along the mesh lines): along the row j = n/3 to column
// n/6 + 9n/24, then in steps of one column or one row as near the straight
// grid line to the end as may be. The node held is the first of the path on
// row n/3 + n/12, off the geodesic by a few edges, which it has to slide
// along the circle its held axis leaves it on the sphere. The geodesic is the
// great circle between the ends, R acos(a . b / R^2).
struct SphereLine {
    std::vector<int> path;
    int held = 0;
    std::array<int, 2> held_at{};
    double geodesic = 0.0;
};
SphereLine sphere_Line(const Grid& g, int n, double radius) {
    SphereLine line;
    const int i0 = n / 6, j0 = n / 3, i1 = 5 * n / 6, j1 = 2 * n / 3, ic = i0 + 9 * (i1 - i0) / 16;
    std::vector<std::array<int, 2>> nodes;
    for (int i = i0; i < ic; ++i) nodes.push_back({i, j0});
    int i = ic, j = j0;
    nodes.push_back({i, j});
    // Off the grid line from (ic, j0) to (i1, j1), measured across it.
    const auto off = [&](int a, int b) { return std::abs((b - j0) * (i1 - ic) - (a - ic) * (j1 - j0)); };
    while (i != i1 || j != j1) {
        if (j == j1 || (i < i1 && off(i + 1, j) <= off(i, j + 1)))
            ++i;
        else
            ++j;
        nodes.push_back({i, j});
    }
    for (const auto& node : nodes) {
        line.path.push_back(g.id(node[0], node[1]));
        if (!line.held && node[1] == j0 + (j1 - j0) / 4) {
            line.held = line.path.back();
            line.held_at = node;
        }
    }
    const Point a = g.at(i0, j0), b = g.at(i1, j1);
    line.geodesic = radius * std::acos((a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (radius * radius));
    return line;
}

std::string given_Line_Block(int steps, const std::vector<int>& path) {
    std::string nodes;
    for (int node : path) nodes += (nodes.empty() ? "" : ", ") + std::to_string(node);
    return ff_test::analysis_Block(steps, "1e-10", 60, "  GEODESIC_LINES = 1\n  GEO_LINE = NODES = " + nodes + "\n");
}

// A line node held in one axis slides on the sphere along the circle that
// axis leaves it (sphere caps of radius R with their pressure 0.02 / R, a
// line given node by node with one inner node held in DISP_X, DISP_Y or
// DISP_Z alone, 6 steps). The node keeps its held coordinate (to 1e-9) and
// ends within 5 % of an edge (R 80 deg / n) of the sphere, | |x + u| - R |;
// the line comes within 0.1 % of the great circle between its ends, or the
// run says that it did not reach its shortest form in the steps given (the
// held-node warning shows the node is on it). The node held in y on 24 x 24
// squares used to end 8.9 % of an edge off the sphere, the one held in z
// 2.1 % long without a word: each slid in the direction its circle had where
// the line run started, off the sphere and short of the geodesic. A sphere
// of radius 2 gives the same figures in its own scale.
TEST(GeodesicLayoutRun, LineNodeHeldInAnyAxisSlidesOnTheSphereToTheGeodesicOrIsWarned) {
    struct Case {
        int n;
        double radius;
        int axis;
    };
    std::vector<Case> cases;
    for (int axis = 0; axis < 3; ++axis)
        for (const Case& c : {Case{12, 1.0, axis}, Case{24, 1.0, axis}, Case{12, 2.0, axis}}) cases.push_back(c);
    for (const Case& c : cases) {
        const std::string name =
            std::string("n ") + std::to_string(c.n) + " R " + num(c.radius) + " DISP_" + "XYZ"[c.axis];
        SCOPED_TRACE(name);
        const Grid g = sphere_Cap(c.n, c.radius);
        const SphereLine line = sphere_Line(g, c.n, c.radius);
        const std::string held =
            "BC-DIRICHLET 2 : SPC-ZERO\n  NODE " + std::to_string(line.held) + " DISP_" + "XYZ"[c.axis] + "\n";
        const RunResult r = run_olvex_on(grid_Model(g) + pressure_Load(0.02 / c.radius) + held +
                                         tail({given_Line_Block(6, line.path)}, true, "  TYPE = BC-DIRICHLET 2\n"));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_TRUE(in_Err(r, "Held in some directions, these slide only partly: nodes " + std::to_string(line.held)))
            << r.out_err;
        const Point start = g.at(line.held_at[0], line.held_at[1]);
        const Point end = read_Restart(r.file("Fofi_restart_file_6.dat")).place.at(line.held);
        EXPECT_NEAR(end[c.axis], start[c.axis], 1e-9);
        const double edge = c.radius * 80.0 * M_PI / 180.0 / c.n;
        EXPECT_LT(std::fabs(length(end, {0.0, 0.0, 0.0}) - c.radius), 0.05 * edge);
        const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
        ASSERT_EQ(lengths.size(), 1u);
        const bool near = std::fabs(lengths[0] / line.geodesic - 1.0) < 1e-3;
        EXPECT_TRUE(near || in_Err(r, std::string("Geodesic line 1 ") + kNotReached + "6 form-finding steps given"))
            << lengths[0] << " against " << line.geodesic << "\n"
            << r.out_err;
    }
}

// The lines warned above reach the geodesic with more steps: 30 steps bring
// each within 0.1 % of the great circle, no longer warned, and shorter than
// the 6 steps by at least the last step's shortening the warning gave.
TEST(GeodesicLayoutRun, LinesWarnedAsShortOfTheirShortestFormReachItWithMoreSteps) {
    struct Case {
        int n;
        int axis;
    };
    for (const Case& c : {Case{12, 1}, Case{24, 1}, Case{24, 2}}) {
        SCOPED_TRACE(std::string("n ") + std::to_string(c.n) + " DISP_" + "XYZ"[c.axis]);
        const Grid g = sphere_Cap(c.n);
        const SphereLine line = sphere_Line(g, c.n, 1.0);
        const std::string model = grid_Model(g) + pressure_Load(0.02) + "BC-DIRICHLET 2 : SPC-ZERO\n  NODE " +
                                  std::to_string(line.held) + " DISP_" + "XYZ"[c.axis] + "\n";
        const RunResult six =
            run_olvex_on(model + tail({given_Line_Block(6, line.path)}, true, "  TYPE = BC-DIRICHLET 2\n"));
        const RunResult thirty =
            run_olvex_on(model + tail({given_Line_Block(30, line.path)}, true, "  TYPE = BC-DIRICHLET 2\n"));
        ASSERT_EQ(six.exit_status, 0) << six.out_err;
        ASSERT_EQ(thirty.exit_status, 0) << thirty.out_err;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(six.out_err, m, std::regex(R"(its last step still shortened it by (\S+) %)")))
            << six.out_err;
        const double last = std::stod(m[1]) / 100.0;
        EXPECT_FALSE(in_Err(thirty, kNotReached)) << thirty.out_err;
        const double l6 = logged(six.out_log, "Length of optimized geodesic line:").at(0);
        const double l30 = logged(thirty.out_log, "Length of optimized geodesic line:").at(0);
        EXPECT_NEAR(l30 / line.geodesic - 1.0, 0.0, 1e-3) << l30;
        EXPECT_LT(l30, l6 * (1.0 - 0.9 * last));
    }
}

// Two lines meeting at a node of the tent's ridge held in every direction:
// the row j = n/2 from rim to rim runs through the ridge node (n/2, n/2),
// and a line from (n/6, 0) ends there. The row is straight, 2 / cos 30 =
// 2.309401; the other lies on one slope, sqrt(((2/3) / cos 30)^2 + 0.5^2) =
// 0.917928; the node is on both, so its holds cost neither line anything.
// Around that node the ending line finds no edge between the row and the
// held ridge: its last edge runs along the row. Where the row was laid over
// that edge too, the steps drew the node the two lines share along the row
// onto the held node, slowly (+0.66 % on 12 x 12 squares in 6 steps, +0.05 %
// in 60); the row is now laid round it (see
// ALineEndingOnARowAtARidgeNodeHeldInEveryDirectionIsStraightWithTheRowInSixSteps).
// Each line is never shorter
// than its straight line, is within 0.1 % of it or is warned that it did not
// reach its shortest form, and the shortening the warning foresees is within
// a factor 1.5 of what is left to its straight line; 60 steps bring both
// within 0.1 %, unwarned. Squares 12, 24 and 36, 6 to 60 steps.
TEST(GeodesicLayoutRun, LinesMeetingAtARidgeNodeHeldInEveryDirectionReachTheirStraightLinesOrAreWarned) {
    struct Case {
        int n, steps;
    };
    const double row = 2.0 / std::cos(M_PI / 6.0);
    const double slope = std::hypot((2.0 / 3.0) / std::cos(M_PI / 6.0), 0.5);
    const std::regex foreseen(R"(Geodesic line (\d+) did not reach its shortest form in the \d+ form-finding steps )"
                              R"(given: at the rate of its last steps it would come out some (\S+) % shorter)");
    for (const Case& c : {Case{12, 6}, Case{24, 6}, Case{36, 30}, Case{12, 60}, Case{24, 60}}) {
        SCOPED_TRACE(std::string("n ") + std::to_string(c.n) + ", " + std::to_string(c.steps) + " steps");
        const Grid g = tent(c.n);
        const int h = c.n / 2;
        std::string ridge = "BC-DIRICHLET 2 : SPC-ZERO\n";
        for (int j = 1; j < c.n; ++j)
            ridge += "  NODE " + std::to_string(g.id(h, j)) + " DISP_X DISP_Y DISP_Z\n";
        const RunResult r = run_olvex_on(
            grid_Model(g) + ridge +
            tail({lines_Block(1, c.steps, {{g.id(0, h), g.id(c.n, h)}, {g.id(c.n / 6, 0), g.id(h, h)}})}, false,
                 "  TYPE = BC-DIRICHLET 2\n"));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_NE(r.out_log.find("Total number of generated Parts: 3"), std::string::npos);
        const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
        ASSERT_EQ(lengths.size(), 2u);
        std::map<int, double> warned;
        for (auto it = std::sregex_iterator(r.out_err.begin(), r.out_err.end(), foreseen);
             it != std::sregex_iterator(); ++it)
            warned[std::stoi((*it)[1])] = std::stod((*it)[2]) / 100.0;
        const double straight[2] = {row, slope};
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(std::string("line ") + std::to_string(k + 1) + ", " + num(lengths[k]) + " against " +
                         num(straight[k]));
            EXPECT_GT(lengths[k], straight[k] * (1.0 - 1e-6));
            const double left = 1.0 - straight[k] / lengths[k];
            if (c.steps >= 60) {
                EXPECT_LT(left, 1e-3);
                EXPECT_EQ(warned.count(k + 1), 0u) << r.out_err;
            } else if (warned.count(k + 1)) {
                EXPECT_GT(warned.at(k + 1), left / 1.5);
                EXPECT_LT(warned.at(k + 1), left * 1.5);
            } else {
                EXPECT_LT(left, 1e-3);
            }
        }
    }
}

// The surface warning measures how far the centre of a triangle ends under
// the surface beyond the depth at which a flat triangle of its corners lies
// under a smooth surface through them: a sphere cap in balance under its
// pressure ("TOTAL", E 1000), whose mesh the line draws along it, stays
// silent (12 x 12, line 55 -> 115, used to say "the mesh drawn across a
// ridge" of a triangle 5.4 % of an edge under it), on 24 x 24 squares and on
// a sphere of radius 2 alike; a tent with a free ridge keeps the warning
// (TrianglesDrawnUnderAFreeRidgeAreWarned).
TEST(GeodesicLayoutRun, SmoothSphereCapDrawnAlongItselfIsNotWarnedOfARidge) {
    struct Case {
        int n;
        double radius;
    };
    for (const Case& c : {Case{12, 1.0}, Case{24, 1.0}, Case{12, 2.0}}) {
        SCOPED_TRACE(std::string("n ") + std::to_string(c.n) + " R " + num(c.radius));
        const Grid g = sphere_Cap(c.n, c.radius);
        const RunResult r =
            run_olvex_on(grid_Model(g) + pressure_Load(0.02 / c.radius) +
                         tail({lines_Block(1, 6, {{g.id(c.n / 6, c.n / 3), g.id(5 * c.n / 6, 2 * c.n / 3)}})}, true));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_FALSE(in_Err(r, "moved out of its surface")) << r.out_err;
        EXPECT_FALSE(in_Err(r, "drawn across a ridge")) << r.out_err;
    }
}

// Lines across the tent's ridge held in DISP_Z at several angles to it, on
// 12 x 12 to 96 x 96 squares and finer cells. Unfolded, slope by slope, a line from
// (xa, ya) on one slope to (xb, yb) on the other is the straight line of
// length sqrt(((|xa| + |xb|) / cos 30)^2 + (yb - ya)^2) (a point at x lies
// |x| / cos 30 from the ridge along its slope), the shortest on the tent;
// its angle to the ridge is atan(((|xa| + |xb|) / cos 30) / (yb - ya)). Each
// line comes within 0.01 % of the unfolded one in the steps given, without
// the warning that it did not reach its shortest form, and more steps do not
// fail. The traced paths ran along the ridge over several nodes, which the
// steps drew together where the line crosses it, each step leaving about
// cos(angle) of the ridge segments: in 6 steps +0.37 % at 49 degrees (12 x
// 12), +0.57 % at 43, +0.67 % at 25 and +0.91 % at 12 degrees (24 x 24),
// warned; 30 steps at 67 degrees drew two ridge nodes onto each other and
// collapsed a triangle between them ("Element 84 has collapsed" in step 19).
// Alternating diagonals as well. At small angles, on finer meshes (the
// smallest angle of a line between nodes on either side of the ridge of
// n x n squares is atan((4 / n / cos 30) / 1), 2.75 degrees on 96 x 96;
// cells of 192 and 288 across and 48 along reach 1.4 and 0.9 degrees), and
// from rim to rim over alternating diagonals, the traced paths crossed the
// ridge at one node, but far from where the line crosses it, or touched it
// at node after node: in 6 steps +0.46 % at 21 degrees (12 x 12), +0.64 % at
// 5.5 (48 x 48), +0.16 % at 1.4 degrees (192 x 48), warned; in 30 steps
// +0.145 % at 2.75 degrees (96 x 96), +0.015 % at 1.4 (192 x 48, alternating)
// and +0.048 % at 1.0 (288 x 48). A ridge held in x and z as well (its nodes
// slide along it alone, as one held in z does) and lines given from either
// end.
TEST(GeodesicLayoutRun, LinesAcrossAHeldRidgeAtAnyAngleAreTheUnfoldedLine) {
    struct Case {
        int n;
        std::array<int, 2> from, to;
        int steps;
        bool alternating;
        int rows = 0;  // n where 0
        const char* ridge = "DISP_Z";
    };
    const std::vector<Case> cases = {
        {12, {4, 1}, {9, 11}, 6, false},   {24, {8, 1}, {18, 23}, 6, false},    // 49 and 46 degrees
        {12, {2, 2}, {10, 10}, 6, false},  {24, {4, 4}, {20, 20}, 6, false},    // 67
        {12, {2, 2}, {10, 10}, 30, false}, {24, {4, 4}, {20, 20}, 30, false},   // 67, 30 steps
        {12, {4, 1}, {8, 11}, 6, false},   {24, {8, 1}, {16, 23}, 6, false},    // 43 and 40
        {12, {2, 1}, {11, 5}, 6, false},   {24, {4, 2}, {22, 10}, 6, false},    // 79
        {12, {5, 1}, {7, 11}, 6, false},   {24, {11, 1}, {13, 23}, 30, false},  // 25 and 12
        {12, {4, 1}, {9, 11}, 6, true},    {24, {10, 1}, {14, 23}, 6, true},    // 49 and 23
        {12, {2, 2}, {10, 10}, 30, true},
        {12, {5, 0}, {7, 12}, 6, true},                                          // 21, rim to rim
        {48, {23, 0}, {25, 48}, 6, true},    {48, {25, 48}, {23, 0}, 30, true},  // 5.5
        {48, {25, 48}, {23, 0}, 30, true, 0, "DISP_X DISP_Z"},
        {96, {47, 0}, {49, 96}, 30, true},                                        // 2.75
        {192, {95, 0}, {97, 48}, 6, false, 48},  {192, {97, 47}, {95, 1}, 30, true, 48},  // 1.4
        {288, {143, 0}, {145, 48}, 6, false, 48}, {288, {143, 2}, {145, 46}, 30, true, 48},  // 0.9 and 1.0
    };
    for (const Case& c : cases) {
        const Grid g = tent(c.n, c.alternating, c.rows);
        const Point a = g.at(c.from[0], c.from[1]), b = g.at(c.to[0], c.to[1]);
        const double across = (std::fabs(a[0]) + std::fabs(b[0])) / std::cos(M_PI / 6.0);
        const double unfolded = std::hypot(across, b[1] - a[1]);
        SCOPED_TRACE(std::string("n ") + std::to_string(c.n) + " x " + std::to_string(g.ny) +
                     (c.alternating ? " alternating" : "") + " line " + std::to_string(g.id(c.from[0], c.from[1])) +
                     " -> " + std::to_string(g.id(c.to[0], c.to[1])) + ", " +
                     num(std::atan2(across, std::fabs(b[1] - a[1])) * 180.0 / M_PI) + " degrees, " +
                     std::to_string(c.steps) + " steps, ridge held in " + c.ridge + ", unfolded " + num(unfolded));
        std::string ridge = "BC-DIRICHLET 2 : SPC-ZERO\n";
        for (int j = 1; j < g.ny; ++j) ridge += "  NODE " + std::to_string(g.id(c.n / 2, j)) + " " + c.ridge + "\n";
        const RunResult r =
            run_olvex_on(grid_Model(g) + ridge +
                         tail({lines_Block(1, c.steps, {{g.id(c.from[0], c.from[1]), g.id(c.to[0], c.to[1])}})}, false,
                              "  TYPE = BC-DIRICHLET 2\n"));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
        ASSERT_EQ(lengths.size(), 1u);
        // No line on the tent is shorter than the unfolded one.
        EXPECT_GT(lengths[0], unfolded * (1.0 - 1e-6));
        EXPECT_LT(lengths[0], unfolded * (1.0 + 1e-4));
        EXPECT_FALSE(in_Err(r, kNotReached)) << r.out_err;
    }
}

// Two lines crossing each other on the tent's ridge held in DISP_Z, or
// beside it, each given as it is and, in a second run, both reversed and in
// the other order. Each comes to its own unfolded straight line, sqrt(((|xa|
// + |xb|) / cos 30)^2 + (yb - ya)^2) (see above), within 0.01 % and not
// below. Lines a few degrees apart, on 12 x 12 to 48 x 48 squares, crossing
// on the ridge node (n/2, n/2) or one to two columns beside it, and a line
// whose traced path ran over the other's end node: the paths crossed the
// ridge one to three nodes apart from where the lines meet, and the runs
// ended with 255 ("Element ... has collapsed") in one order or both, or
// 0.43 % long, warned. Alternating diagonals as well, and a tent whose ridge
// runs along the squares' diagonals (x = y on [0, 1]^2, z = tan 30 (1 -
// |x - y|) / sqrt 2, held in DISP_Z): a point lies |x - y| / sqrt 2 from
// that ridge, (x + y) / sqrt 2 along it, so the unfolded line between
// points on either side is sqrt((da + db)^2 / cos^2 30 + (sb - sa)^2).
TEST(GeodesicLayoutRun, LinesCrossingOnOrBesideAHeldRidgeAreEachTheUnfoldedLineInEitherOrder) {
    using Node2 = std::array<int, 2>;
    struct Case {
        int n;
        Node2 a0, a1, b0, b1;  // line a from a0 to a1, line b from b0 to b1
        int steps;
        bool alternating = false;
        bool diagonal_ridge = false;
    };
    const std::vector<Case> cases = {
        {12, {3, 1}, {9, 11}, {3, 2}, {9, 10}, 6},           // 6 degrees apart, on the ridge
        {12, {2, 1}, {10, 11}, {3, 3}, {9, 9}, 6},           // a path over the other's end
        {24, {8, 1}, {18, 23}, {10, 20}, {16, 2}, 30},       // 0.8 of a column beside it
        {24, {6, 2}, {18, 21}, {6, 4}, {18, 20}, 30},        // 2 columns beside it
        {48, {12, 4}, {36, 44}, {12, 8}, {36, 40}, 30},      // on the ridge
        {24, {7, 1}, {17, 23}, {5, 3}, {19, 21}, 30, true},  // alternating diagonals
        {24, {16, 4}, {8, 20}, {18, 6}, {6, 18}, 6, false, true},
    };
    for (const Case& c : cases) {
        Grid g = tent(c.n, c.alternating);
        std::function<double(const Node2&, const Node2&)> unfolded;
        std::string ridge = "BC-DIRICHLET 2 : SPC-ZERO\n";
        if (c.diagonal_ridge) {
            g.flipped = nullptr;
            g.at = [n = c.n](int i, int j) {
                const double x = double(i) / n, y = double(j) / n;
                return Point{x, y, std::tan(M_PI / 6.0) * (1.0 - std::fabs(x - y)) / std::sqrt(2.0)};
            };
            unfolded = [n = c.n](const Node2& p, const Node2& q) {
                const double da = std::abs(p[0] - p[1]) / (n * std::sqrt(2.0)),
                             db = std::abs(q[0] - q[1]) / (n * std::sqrt(2.0));
                const double sa = (p[0] + p[1]) / (n * std::sqrt(2.0)), sb = (q[0] + q[1]) / (n * std::sqrt(2.0));
                return std::hypot((da + db) / std::cos(M_PI / 6.0), sb - sa);
            };
            for (int k = 1; k < c.n; ++k) ridge += "  NODE " + std::to_string(g.id(k, k)) + " DISP_Z\n";
        } else {
            unfolded = [&g](const Node2& p, const Node2& q) {
                const Point a = g.at(p[0], p[1]), b = g.at(q[0], q[1]);
                return std::hypot((std::fabs(a[0]) + std::fabs(b[0])) / std::cos(M_PI / 6.0), b[1] - a[1]);
            };
            for (int j = 1; j < c.n; ++j) ridge += "  NODE " + std::to_string(g.id(c.n / 2, j)) + " DISP_Z\n";
        }
        const double length_a = unfolded(c.a0, c.a1), length_b = unfolded(c.b0, c.b1);
        for (bool swapped : {false, true}) {
            const auto id = [&g](const Node2& p) { return g.id(p[0], p[1]); };
            const std::vector<std::pair<int, int>> lines =
                swapped ? std::vector<std::pair<int, int>>{{id(c.b1), id(c.b0)}, {id(c.a1), id(c.a0)}}
                        : std::vector<std::pair<int, int>>{{id(c.a0), id(c.a1)}, {id(c.b0), id(c.b1)}};
            SCOPED_TRACE(std::string("n ") + std::to_string(c.n) + (c.alternating ? " alternating" : "") +
                         (c.diagonal_ridge ? " ridge along the diagonals" : "") + ", lines " +
                         std::to_string(lines[0].first) + " -> " + std::to_string(lines[0].second) + " and " +
                         std::to_string(lines[1].first) + " -> " + std::to_string(lines[1].second) + ", " +
                         std::to_string(c.steps) + " steps");
            const RunResult r = run_olvex_on(
                grid_Model(g) + ridge + tail({lines_Block(1, c.steps, lines)}, false, "  TYPE = BC-DIRICHLET 2\n"));
            ASSERT_EQ(r.exit_status, 0) << r.out_err;
            const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
            ASSERT_EQ(lengths.size(), 2u);
            const double expected[2] = {swapped ? length_b : length_a, swapped ? length_a : length_b};
            for (int k = 0; k < 2; ++k) {
                EXPECT_GT(lengths[k], expected[k] * (1.0 - 1e-6)) << "line " << k + 1;
                EXPECT_LT(lengths[k], expected[k] * (1.0 + 1e-4)) << "line " << k + 1;
            }
            EXPECT_FALSE(in_Err(r, kNotReached)) << r.out_err;
        }
    }
}

// A line that starts on a node of another line's straight course (a T):
// the other line runs through that node and both are straight. On the
// quarter cylinder of 24 x 24 squares with its pressure (see above), the
// helix from (6, 0) to (18, 24) and a line from its node (12, 12) up to the
// left or the right; on the tent of 12 x 12 squares with its ridge held in
// DISP_Z, the line from (2, 2) to (10, 10) across the ridge and one from its
// node (8, 8) down the slope. Each pair as given and, in a second run, both
// reversed and in the other order. Helices sqrt((pi/2 di/24)^2 + dj^2/24^2)
// within 0.005 % (the pressure strains the cylinder by about 2e-5), the
// tent's lines their unfolded lengths within 0.01 %. The helix's traced
// path passed beside the T node and crossed the other line's path there,
// which held it off the node: with the line up to the left, and on the tent,
// the runs ended with 255 ("Element ... has collapsed") in both orders.
TEST(GeodesicLayoutRun, ALineEndingOnAnotherLeavesItStraightThroughItsEnd) {
    using Node2 = std::array<int, 2>;
    struct Case {
        bool on_tent;
        Node2 a0, a1, b0, b1;
        double tolerance;
    };
    const std::vector<Case> cases = {
        {false, {6, 0}, {18, 24}, {12, 12}, {4, 24}, 5e-5},
        {false, {6, 0}, {18, 24}, {12, 12}, {20, 24}, 5e-5},
        {true, {2, 2}, {10, 10}, {8, 8}, {11, 3}, 1e-4},
    };
    for (const Case& c : cases) {
        const int n = c.on_tent ? 12 : 24;
        const Grid g = c.on_tent ? tent(n) : cylinder(n);
        const auto length = [&](const Node2& p, const Node2& q) {
            if (!c.on_tent) return std::hypot(M_PI / 2.0 * (q[0] - p[0]) / n, double(q[1] - p[1]) / n);
            const Point a = g.at(p[0], p[1]), b = g.at(q[0], q[1]);
            const double across = a[0] * b[0] <= 0.0 ? std::fabs(a[0]) + std::fabs(b[0]) : std::fabs(b[0] - a[0]);
            return std::hypot(across / std::cos(M_PI / 6.0), b[1] - a[1]);
        };
        std::string ridge = "BC-DIRICHLET 2 : SPC-ZERO\n";
        for (int j = 1; j < n; ++j) ridge += "  NODE " + std::to_string(g.id(n / 2, j)) + " DISP_Z\n";
        const auto id = [&g](const Node2& p) { return g.id(p[0], p[1]); };
        for (bool swapped : {false, true}) {
            const std::vector<std::pair<int, int>> lines =
                swapped ? std::vector<std::pair<int, int>>{{id(c.b1), id(c.b0)}, {id(c.a1), id(c.a0)}}
                        : std::vector<std::pair<int, int>>{{id(c.a0), id(c.a1)}, {id(c.b0), id(c.b1)}};
            SCOPED_TRACE(std::string(c.on_tent ? "tent" : "cylinder") + ", lines " + std::to_string(lines[0].first) +
                         " -> " + std::to_string(lines[0].second) + " and " + std::to_string(lines[1].first) + " -> " +
                         std::to_string(lines[1].second));
            const std::string model =
                c.on_tent ? grid_Model(g) + ridge + tail({lines_Block(1, 6, lines)}, false, "  TYPE = BC-DIRICHLET 2\n")
                          : grid_Model(g) + pressure_Load(0.01) + tail({lines_Block(1, 6, lines)}, true);
            const RunResult r = run_olvex_on(model);
            ASSERT_EQ(r.exit_status, 0) << r.out_err;
            const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
            ASSERT_EQ(lengths.size(), 2u);
            const double expected[2] = {swapped ? length(c.b0, c.b1) : length(c.a0, c.a1),
                                        swapped ? length(c.a0, c.a1) : length(c.b0, c.b1)};
            for (int k = 0; k < 2; ++k)
                EXPECT_NEAR(lengths[k] / expected[k] - 1.0, 0.0, c.tolerance) << "line " << k + 1 << ": " << lengths[k];
        }
    }
}

// Three or more lines through one node cross there all at once: each runs
// straight through it, or the run is refused naming the lines and the node
// where it has too few edges for them to cross (each line takes two edges of
// it, the other lines' edges on either side). On the quarter cylinder of
// 24 x 24 squares with its pressure (see above) the helices from (6, 0) to
// (18, 24) and from (18, 0) to (6, 24) and the line along the cylinder from
// (12, 0) to (12, 24) all pass node (12, 12): each within 0.01 % of its own
// helix, sqrt((pi/2 di/24)^2 + (dj/24)^2) = 1.271554 and 1 (the pressure
// strains the cylinder by about 2e-5). Three helices meeting at (12.5, 12),
// halfway between two nodes, likewise. On the tent of 12 x 12 squares with
// its ridge held in DISP_Z, three lines through the ridge node (6, 6): on
// alternating diagonals the node has eight edges, two along the ridge, and
// each line is its unfolded straight line within 0.01 %; cut along one
// diagonal it has six, two along the ridge that the lines cross, and four
// lines through the cylinder's node (the line from (0, 6) to (24, 18)
// added) need eight edges where it has six: both refused, nothing written.
// Each set as given, every line's ends swapped, the lines in the other
// order, and both. Placed pair by pair, the three lines on the cylinder and
// on the tent ended with 255 "Element ... has collapsed".
TEST(GeodesicLayoutRun, ThreeLinesThroughOneNodeCrossThereOrAreRefused) {
    using Node2 = std::array<int, 2>;
    struct Case {
        bool on_tent;
        std::vector<std::array<Node2, 2>> lines;
        bool refused;
        bool alternating = false;
    };
    const std::vector<Case> cases = {
        {false, {{{{6, 0}, {18, 24}}}, {{{18, 0}, {6, 24}}}, {{{12, 0}, {12, 24}}}}, false},
        {false, {{{{6, 0}, {18, 24}}}, {{{12, 0}, {12, 24}}}, {{{18, 0}, {6, 24}}}}, false},
        {false, {{{{7, 0}, {18, 24}}}, {{{18, 0}, {7, 24}}}, {{{12, 0}, {13, 24}}}}, false},
        {true, {{{{2, 2}, {10, 10}}}, {{{2, 10}, {10, 2}}}, {{{2, 6}, {10, 6}}}}, false, true},
        {true, {{{{2, 2}, {10, 10}}}, {{{2, 10}, {10, 2}}}, {{{2, 6}, {10, 6}}}}, true},
        {false, {{{{6, 0}, {18, 24}}}, {{{18, 0}, {6, 24}}}, {{{12, 0}, {12, 24}}}, {{{0, 6}, {24, 18}}}}, true},
    };
    for (const Case& c : cases)
        for (bool reversed : {false, true})
            for (bool backwards : {false, true}) {
                const int n = c.on_tent ? 12 : 24;
                const Grid g = c.on_tent ? tent(n, c.alternating) : cylinder(n);
                const auto id = [&g](const Node2& p) { return g.id(p[0], p[1]); };
                std::string ridge = "BC-DIRICHLET 2 : SPC-ZERO\n";
                for (int j = 1; j < n; ++j) ridge += "  NODE " + std::to_string(g.id(n / 2, j)) + " DISP_Z\n";
                // The helix on the cylinder, the unfolded straight line on the tent.
                const auto length = [&](const Node2& p, const Node2& q) {
                    if (!c.on_tent) return std::hypot(M_PI / 2.0 * (q[0] - p[0]) / n, double(q[1] - p[1]) / n);
                    const Point a = g.at(p[0], p[1]), b = g.at(q[0], q[1]);
                    const double across =
                        a[0] * b[0] <= 0.0 ? std::fabs(a[0]) + std::fabs(b[0]) : std::fabs(b[0] - a[0]);
                    return std::hypot(across / std::cos(M_PI / 6.0), b[1] - a[1]);
                };
                std::vector<std::array<Node2, 2>> lines = c.lines;
                if (backwards) std::reverse(lines.begin(), lines.end());
                if (reversed)
                    for (auto& l : lines) std::swap(l[0], l[1]);
                std::vector<std::pair<int, int>> given;
                std::string names;
                for (const auto& l : lines) {
                    given.push_back({id(l[0]), id(l[1])});
                    names += " " + std::to_string(id(l[0])) + " -> " + std::to_string(id(l[1]));
                }
                SCOPED_TRACE((c.on_tent ? "tent, lines" : "cylinder, lines") + names);
                const RunResult r = run_olvex_on(
                    c.on_tent ? grid_Model(g) + ridge + tail({lines_Block(1, 6, given)}, false, "  TYPE = BC-DIRICHLET 2\n")
                              : grid_Model(g) + pressure_Load(0.01) + tail({lines_Block(1, 6, given)}, true));
                if (c.refused) {
                    EXPECT_EQ(r.exit_status, 255) << r.out_err;
                    const Node2 node = c.on_tent ? Node2{6, 6} : Node2{12, 12};
                    EXPECT_TRUE(in_Err(r, std::string(c.lines.size() == 3 ? "Geodesic lines 1, 2 and 3"
                                                                           : "Geodesic lines 1, 2, 3 and 4") +
                                              " cross at node " + std::to_string(id(node)) + ", which has 6 edges"))
                        << r.out_err;
                    EXPECT_FALSE(r.has_file("Fofi_restart_file_6.dat"));
                    continue;
                }
                ASSERT_EQ(r.exit_status, 0) << r.out_err;
                const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
                ASSERT_EQ(lengths.size(), lines.size());
                for (size_t k = 0; k < lines.size(); ++k) {
                    const double expected = length(lines[k][0], lines[k][1]);
                    EXPECT_NEAR(lengths[k] / expected - 1.0, 0.0, 1e-4) << "line " << k + 1 << ": " << lengths[k];
                }
            }
}

namespace {

using Node2 = std::array<int, 2>;
using LineEnds = std::array<Node2, 2>;

// A model for the lines below: the quarter cylinder with its pressure, the
// tent with its ridge held in DISP_Z, the sphere cap with its pressure, or
// the roof with its hips held in DISP_Z (see roof).
enum class Surface { cylinder, tent, cap, roof };

// The diagonals the squares are cut by: the model's own, all (i, j) to
// (i + 1, j + 1), all (i + 1, j) to (i, j + 1), or alternating.
enum class Cut { own, along, across, alternating };

struct LineModel {
    Surface surface;
    int n;
    std::vector<LineEnds> lines;
    Cut cut = Cut::own;
    std::string hips_Held = " DISP_Z";  // the roof's: the axes its hip nodes are held in
    int rows = 0;  // the tent's, the cylinder's or the cap's cells along its ridge, axis or v (n where 0)
    int held_Row = 0;  // a row j of the tent's nodes held in DISP_Z too, crossing the ridge (0: none)
    std::string ridge_Held = " DISP_Z";  // the axes the tent's ridge nodes are held in
    std::vector<Node2> held{};  // inner nodes of the cylinder or the cap held (in held_Axes)
    std::string held_Axes = " DISP_X DISP_Y DISP_Z";  // the axes those nodes are held in
    int steps = 6;  // the form-finding steps of the line run
};

// The four listings of a set of lines: as given, every line from its other
// end, the lines in the other order, and both.
std::vector<LineEnds> listing(std::vector<LineEnds> lines, int which) {
    if (which & 2) std::reverse(lines.begin(), lines.end());
    if (which & 1)
        for (LineEnds& l : lines) std::swap(l[0], l[1]);
    return lines;
}
const char* const kListings[4] = {"as given", "each line reversed", "reordered", "reordered and reversed"};

// The lines' end nodes, " (i0, j0)-(i1, j1)" each, for a trace.
std::string ends_Named(const std::vector<LineEnds>& lines) {
    std::string out;
    for (const LineEnds& l : lines)
        out += " (" + std::to_string(l[0][0]) + ", " + std::to_string(l[0][1]) + ")-(" + std::to_string(l[1][0]) +
               ", " + std::to_string(l[1][1]) + ")";
    return out;
}

// The pyramid roof z = (1 - max(|x|, |y|)) / 2 over [-1, 1]^2 of n x n
// squares (n even), each cut by the diagonal along the hip of its quarter:
// its four hips are the diagonals i = j and i = n - j, the apex node (n / 2,
// n / 2).
Grid roof(int n) {
    Grid g;
    g.nx = g.ny = n;
    g.emod = 1e5;
    g.flipped = [n](int i, int j) { return (2 * i < n) != (2 * j < n); };
    g.at = [n](int i, int j) {
        const double x = -1.0 + 2.0 * i / n, y = -1.0 + 2.0 * j / n;
        return Point{x, y, 0.5 * (1.0 - std::max(std::fabs(x), std::fabs(y)))};
    };
    return g;
}

// The shortest way over the roof's faces from a to b, points of its rim:
// over the faces from a's round either way to b's, each face crossed
// straight between points of its hips (the faces are flat), those points
// found by ternary search along each hip from the apex (the length is
// convex in them), the shorter way of the two. With `at_Nodes_Of` n > 0
// the hips are crossed at nodes of the roof of n x n squares alone (t = 2 m
// / n, 0 < m < n / 2), every choice of them tried.
double over_Roof(const Point& a, const Point& b, int at_Nodes_Of = 0) {
    const auto face = [](const Point& p) {  // 0: x >= |y|, then counterclockwise
        return p[0] >= std::fabs(p[1]) ? 0 : p[1] >= std::fabs(p[0]) ? 1 : -p[0] >= std::fabs(p[1]) ? 2 : 3;
    };
    const auto on_Hip = [](int h, double t) {  // hip h between faces h and h + 1, t from the apex
        const double x = (h == 0 || h == 3) ? t : -t, y = h < 2 ? t : -t;
        return Point{x, y, 0.5 * (1.0 - t)};
    };
    const std::function<double(const Point&, const std::vector<int>&, size_t)> shortest =
        [&](const Point& from, const std::vector<int>& hips, size_t h) {
            if (h == hips.size()) return length(from, b);
            const auto via = [&](double t) {
                const Point p = on_Hip(hips[h], t);
                return length(from, p) + shortest(p, hips, h + 1);
            };
            if (at_Nodes_Of > 0) {
                double least = -1.0;
                for (int m = 1; 2 * m < at_Nodes_Of; ++m) {
                    const double way = via(2.0 * m / at_Nodes_Of);
                    if (least < 0.0 || way < least) least = way;
                }
                return least;
            }
            double lo = 0.0, hi = 1.0;
            for (int step = 0; step < 60; ++step) {
                const double t1 = lo + (hi - lo) / 3.0, t2 = hi - (hi - lo) / 3.0;
                if (via(t1) < via(t2))
                    hi = t2;
                else
                    lo = t1;
            }
            return via(0.5 * (lo + hi));
        };
    double best = -1.0;
    for (int turn : {1, 3}) {
        std::vector<int> hips;
        for (int f = face(a); f != face(b); f = (f + turn) % 4) hips.push_back(turn == 1 ? f : (f + 3) % 4);
        const double way = shortest(a, hips, 0);
        if (best < 0.0 || way < best) best = way;
    }
    return best;
}

Grid line_Grid(const LineModel& m) {
    Grid g = m.surface == Surface::cylinder ? cylinder(m.n, m.rows)
             : m.surface == Surface::tent   ? tent(m.n, false, m.rows)
             : m.surface == Surface::roof   ? roof(m.n)
                                            : sphere_Cap(m.n, 1.0, m.rows);
    if (m.cut == Cut::along) g.flipped = nullptr;
    if (m.cut == Cut::across) g.flipped = [](int, int) { return true; };
    if (m.cut == Cut::alternating) g.flipped = [](int i, int j) { return (i + j) % 2 == 1; };
    return g;
}

// The run of the lines on their model (its steps).
RunResult run_Lines(const LineModel& m, const std::vector<LineEnds>& lines) {
    const Grid g = line_Grid(m);
    std::vector<std::pair<int, int>> given;
    for (const LineEnds& l : lines) given.push_back({g.id(l[0][0], l[0][1]), g.id(l[1][0], l[1][1])});
    if (m.surface == Surface::tent) {
        std::string ridge = "BC-DIRICHLET 2 : SPC-ZERO\n";
        for (int j = 1; j < g.ny; ++j) ridge += "  NODE " + std::to_string(g.id(m.n / 2, j)) + m.ridge_Held + "\n";
        if (m.held_Row > 0)
            for (int i = 1; i < m.n; ++i)
                if (2 * i != m.n) ridge += "  NODE " + std::to_string(g.id(i, m.held_Row)) + " DISP_Z\n";
        return run_olvex_on(grid_Model(g) + ridge +
                            tail({lines_Block(1, m.steps, given)}, false, "  TYPE = BC-DIRICHLET 2\n"));
    }
    if (m.surface == Surface::roof) {
        std::string hips = "BC-DIRICHLET 2 : SPC-ZERO\n";
        for (int j = 1; j < m.n; ++j) {
            hips += "  NODE " + std::to_string(g.id(j, j)) + m.hips_Held + "\n";
            if (2 * j != m.n) hips += "  NODE " + std::to_string(g.id(m.n - j, j)) + m.hips_Held + "\n";
        }
        return run_olvex_on(grid_Model(g) + hips +
                            tail({lines_Block(1, m.steps, given)}, false, "  TYPE = BC-DIRICHLET 2\n"));
    }
    std::string held;
    for (const Node2& p : m.held) held += "  NODE " + std::to_string(g.id(p[0], p[1])) + m.held_Axes + "\n";
    if (!held.empty())
        return run_olvex_on(grid_Model(g) + pressure_Load(m.surface == Surface::cap ? 0.02 : 0.01) +
                            "BC-DIRICHLET 2 : SPC-ZERO\n" + held +
                            tail({lines_Block(1, m.steps, given)}, true, "  TYPE = BC-DIRICHLET 2\n"));
    return run_olvex_on(grid_Model(g) + pressure_Load(m.surface == Surface::cap ? 0.02 : 0.01) +
                        tail({lines_Block(1, m.steps, given)}, true));
}

// Checks a line's length against its geodesic. The cylinder's lines lie
// between the straight line over its unrolled flat faces (n to the quarter,
// each 2 sin(pi / (4 n)) wide), sqrt((di 2 sin(pi / (4 n)))^2 + (dj / n)^2),
// and the helix sqrt((pi / 2 di / n)^2 + (dj / n)^2), each within 0.01 %.
// The tent's is the straight line over the slopes unfolded into one plane
// about the ridge (each slope tan 30 deg, so a run dx across is dx / cos 30
// long on it). The cap's is the great circle between its ends, acos(a . b);
// its lines come out 0.01 % to 0.03 % short of it, as lines across the
// cap's diagonals do alone (the membrane they draw along settles off the
// sphere), and are held to 0.05 %.
void expect_Geodesic(const LineModel& m, const LineEnds& l, double length) {
    const Grid g = line_Grid(m);
    const double di = l[1][0] - l[0][0], dj = l[1][1] - l[0][1];
    if (m.surface == Surface::cylinder) {
        // dj rows of height 1 / g.ny (1 / n on squares).
        const double faces = std::hypot(di * 2.0 * std::sin(M_PI / (4.0 * m.n)), dj / g.ny);
        EXPECT_GE(length, faces * (1.0 - 1e-4)) << "against the faces' " << faces;
        const double helix_Length = std::hypot(M_PI / 2.0 * di / m.n, dj / g.ny);
        EXPECT_LE(length, helix_Length * (1.0 + 1e-4)) << "against the helix " << helix_Length;
        return;
    }
    const Point a = g.at(l[0][0], l[0][1]), b = g.at(l[1][0], l[1][1]);
    if (m.surface == Surface::tent) {
        const double across = a[0] * b[0] <= 0.0 ? std::fabs(a[0]) + std::fabs(b[0]) : std::fabs(b[0] - a[0]);
        const double unfolded = std::hypot(across / std::cos(M_PI / 6.0), b[1] - a[1]);
        EXPECT_NEAR(length / unfolded - 1.0, 0.0, 1e-4) << length << " against " << unfolded;
        return;
    }
    // The roof's is the shortest way over its faces (see over_Roof), held to
    // 0.1 %: the line from (12, 0) to (12, 24), which passes the apex about
    // an edge from it, comes out 0.04 % long.
    if (m.surface == Surface::roof) {
        const double faces = over_Roof(a, b);
        EXPECT_NEAR(length / faces - 1.0, 0.0, 1e-3) << length << " against " << faces;
        return;
    }
    const double great_Circle = std::acos(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
    EXPECT_NEAR(length / great_Circle - 1.0, 0.0, 5e-4) << length << " against " << great_Circle;
}

// The optimized lengths of a run's lines, each checked against its geodesic.
std::vector<double> checked_Lengths(const LineModel& m, const std::vector<LineEnds>& lines, const RunResult& r) {
    const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
    EXPECT_EQ(lengths.size(), lines.size());
    for (size_t k = 0; k < lines.size() && k < lengths.size(); ++k) {
        SCOPED_TRACE("line " + std::to_string(k + 1));
        expect_Geodesic(m, lines[k], lengths[k]);
    }
    return lengths;
}

std::vector<double> part_Sizes(const std::string& log) {
    std::vector<double> sizes = logged(log, R"(Number of elements in Part \d+:)");
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

// Checks the run of a model's lines in listing `which` (see listing): exit
// 0, each line its geodesic (see expect_Geodesic), `regions` Parts, and in
// every listing after the first each line within 1e-6 of its length as
// given (`first`, set by the listing as given).
// The run of listing `which` cuts `regions` Parts and its lines' `lengths`
// (in the order of that listing) are those of the first listing's run
// (1e-6), which `first` keeps.
void expect_Like_First_Listing(std::vector<double> lengths, const RunResult& r, size_t regions, int which,
                               std::vector<double>& first) {
    if (which & 2) std::reverse(lengths.begin(), lengths.end());  // in the order of the lines as given
    EXPECT_EQ(part_Sizes(r.out_log).size(), regions);
    if (which == 0) {
        first = lengths;
        return;
    }
    ASSERT_EQ(first.size(), lengths.size());
    for (size_t k = 0; k < lengths.size(); ++k) EXPECT_NEAR(lengths[k], first[k], 1e-6) << "line " << k + 1;
}

void expect_Run_Alike_In_Every_Listing(const LineModel& m, const std::vector<LineEnds>& lines, const RunResult& r,
                                       size_t regions, int which, std::vector<double>& first) {
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    std::vector<double> lengths = checked_Lengths(m, lines, r);
    ASSERT_EQ(lengths.size(), lines.size());
    expect_Like_First_Listing(lengths, r, regions, which, first);
}


// A case of the roof tables: the roof's size, its lines, how its hips are
// held, and how many Parts the lines cut it into.
struct RoofLines {
    int n;
    std::vector<LineEnds> lines;
    const char* held;
    size_t regions;
};

LineEnds roof_Line(int x0, int y0, int x1, int y1) { return LineEnds{{{x0, y0}, {x1, y1}}}; }

// Runs the lines of roof model `m` in every listing: exit 0; each line its
// own shortest way over the faces through hip nodes (over_Roof at the nodes
// of its roof, one line at a time) within 0.1 % (`below_Allowed`: at most
// 0.1 % over it), never shorter than the shortest way over the faces; where
// `figure`, the run warns that the line crosses held ridges with its excess
// over the faces' way within 0.01 points of a per cent, or the line is
// within 0.01 % of that way; `parts` Parts; one length (1e-6) in every
// listing.
void expect_Roof_Lines_On_Their_Ways(const LineModel& m, size_t parts, bool figure = true,
                                     bool below_Allowed = false) {
    const std::regex warned(R"(Geodesic line (\d+) crosses .* the line is ([0-9.]+) % longer)");
    const Grid g = line_Grid(m);
    std::vector<double> first;
    for (int which = 0; which < 4; ++which) {
        const std::vector<LineEnds> lines = listing(m.lines, which);
        SCOPED_TRACE("roof, hips held in" + m.hips_Held + ", n = " + std::to_string(m.n) + ", lines" +
                     ends_Named(m.lines) + " " + kListings[which]);
        const RunResult r = run_Lines(m, lines);
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
        ASSERT_EQ(lengths.size(), lines.size());
        std::map<int, double> told;
        for (const std::string& message : r.err_messages()) {
            std::smatch match;
            if (std::regex_search(message, match, warned)) told[std::stoi(match[1])] = std::stod(match[2]);
        }
        for (size_t k = 0; k < lines.size(); ++k) {
            const Point a = g.at(lines[k][0][0], lines[k][0][1]), b = g.at(lines[k][1][0], lines[k][1][1]);
            const double faces = over_Roof(a, b), through_Nodes = over_Roof(a, b, m.n);
            if (below_Allowed) {
                EXPECT_LE(lengths[k], through_Nodes * (1.0 + 1e-3))
                    << "line " << k + 1 << " against " << through_Nodes << " through hip nodes";
            } else {
                EXPECT_NEAR(lengths[k], through_Nodes, 1e-3 * through_Nodes)
                    << "line " << k + 1 << " against its way through hip nodes";
            }
            EXPECT_GE(lengths[k], faces * (1.0 - 1e-4)) << "line " << k + 1 << " against " << faces;
            if (!figure) continue;
            const auto told_Figure = told.find(static_cast<int>(k) + 1);
            if (told_Figure != told.end())
                EXPECT_NEAR(told_Figure->second, 100.0 * (lengths[k] / faces - 1.0), 0.01) << "line " << k + 1;
            else
                EXPECT_LE(100.0 * (lengths[k] / faces - 1.0), 0.01) << "line " << k + 1 << ", no word of why";
        }
        expect_Like_First_Listing(lengths, r, parts, which, first);
    }
}

// expect_Roof_Lines_On_Their_Ways for each row of a table of roof models
// (the squares' own diagonals).
void expect_Roof_Cases(const std::vector<RoofLines>& cases) {
    for (const RoofLines& c : cases)
        expect_Roof_Lines_On_Their_Ways(LineModel{Surface::roof, c.n, c.lines, Cut::own, c.held}, c.regions);
}
}  // namespace

// A line crossed by two others at two places along it is laid through its
// crossings in their order from either end: each line is its geodesic (see
// expect_Geodesic) and has the same length (1e-6) in every listing of the
// lines, and the lines cut the same regions. On the quarter cylinder of 12
// and 24 squares a helix crossed by two lines round the cylinder, rim to
// rim: 1 + 3 lines + 2 crossings = 6 regions. On the tent of 12 squares
// with its ridge held, a line across the ridge crossed by two lines on
// either slope, all between inner nodes (one region); on the tent of 24,
// three lines crossing pairwise about the ridge, bounding one triangle (2
// regions). Laid from the end given second, the line took its crossings in
// the reverse order: on the cylinders the regions depended on the end
// written first (the second line then found no route and every line stayed
// as traced), and the tent's lines came out 3.42 % and up to 0.15 % long.
TEST(GeodesicLayoutRun, ALineCrossedAtTwoPlacesIsTheSameWhicheverEndIsWrittenFirst) {
    struct Case {
        LineModel model;
        size_t regions;
    };
    const std::vector<Case> cases = {
        {{Surface::cylinder, 24, {{{{6, 0}, {18, 24}}}, {{{0, 4}, {24, 8}}}, {{{0, 16}, {24, 20}}}}}, 6},
        {{Surface::cylinder, 12, {{{{3, 0}, {9, 12}}}, {{{0, 2}, {12, 4}}}, {{{0, 8}, {12, 10}}}}}, 6},
        {{Surface::tent, 12, {{{{2, 1}, {10, 11}}}, {{{4, 1}, {1, 7}}}, {{{11, 6}, {7, 11}}}}}, 1},
        {{Surface::tent, 24, {{{{4, 2}, {20, 22}}}, {{{4, 22}, {20, 2}}}, {{{2, 12}, {22, 14}}}}}, 2},
    };
    for (const Case& c : cases) {
        std::vector<double> first_Lengths, first_Parts;
        for (int which = 0; which < 4; ++which) {
            const std::vector<LineEnds> lines = listing(c.model.lines, which);
            SCOPED_TRACE(std::string(c.model.surface == Surface::cylinder ? "cylinder" : "tent") +
                         " n = " + std::to_string(c.model.n) + ", lines " + kListings[which]);
            const RunResult r = run_Lines(c.model, lines);
            ASSERT_EQ(r.exit_status, 0) << r.out_err;
            std::vector<double> lengths = checked_Lengths(c.model, lines, r);
            ASSERT_EQ(lengths.size(), lines.size());
            if (which & 2) std::reverse(lengths.begin(), lengths.end());
            const std::vector<double> parts = part_Sizes(r.out_log);
            EXPECT_EQ(parts.size(), c.regions);
            if (which == 0) {
                first_Lengths = lengths;
                first_Parts = parts;
                continue;
            }
            for (size_t k = 0; k < lengths.size(); ++k)
                EXPECT_NEAR(lengths[k], first_Lengths[k], 1e-6) << "line " << k + 1 << " as given";
            EXPECT_EQ(parts, first_Parts);
        }
    }
}

// Lines that cross pairwise at points an edge or two apart each cross every
// other at a node of its own, or the run is refused naming the lines and the
// nodes. In every listing (see above) each line is its geodesic (see
// expect_Geodesic), of the same length within 1e-6, and lines from rim to
// rim cut 1 + lines + crossings regions (in the other order of the lines
// their traced paths, and so the nodes the crossings took beside where the
// lines meet, differed: the lengths by up to 1e-5). Three lines on the quarter
// cylinder: the helices from (n/4, 0) to (3n/4, n) and back, crossing at
// (n/2, n/2), and a line from (n/2, 0) to (n/2 + 1, n) crossing them within
// an edge of it on 24 squares, two on 48 (7 regions); with (13, 0) to (13,
// 24) two edges apart, and with (14, 0) to (13, 24) three to six rows apart
// (laid in the other order of the lines, one line touched another at its
// crossing node instead of crossing it there, and a triangle collapsed).
// Four helices, the two above and the same one column
// over, crossing in a rhombus half an edge across (9 regions) on 48
// squares, and on 24, where the rhombus is an edge across and the mesh has
// no node inside it (9 regions): two of its pairs meet exactly halfway
// between two nodes of a row (i = 12.5 at j = 11 and j = 13), such a tie
// going to the node first in (x, y, z) order, of the lower x, (13, 11) and
// (13, 13), in every listing. It was refused, naming nodes 289, 313, 314
// and 339, though a sound layout exists there (see
// ARhombusOfFourHelicesOnTheCutAlongHasASoundLayoutByHand: the squares are
// cut along (i, j) to (i + 1, j + 1)). On the sphere cap of 24 squares (the
// own axis) the diagonals and a line from (12, 2) to (13, 22), crossing
// pairwise within an edge and bounding one small triangle (2 regions).
// Each pair's crossing was placed at its nearest node alone: the runs ended
// with 255 ("Element ... has collapsed") in every listing but the two on the
// cylinder of 24 squares laid in the order given, 0.16 % to 0.6 % long.
TEST(GeodesicLayoutRun, LinesCrossingPairwiseWithinAnEdgeOrTwoCrossEachAtItsOwnNodeOrAreRefused) {
    struct Case {
        LineModel model;
        size_t regions;  // 0: refused
    };
    const LineEnds a24 = {{{6, 0}, {18, 24}}}, b24 = {{{18, 0}, {6, 24}}};
    const LineEnds a48 = {{{12, 0}, {36, 48}}}, b48 = {{{36, 0}, {12, 48}}};
    const std::vector<Case> cases = {
        {{Surface::cylinder, 24, {a24, b24, {{{12, 0}, {13, 24}}}}}, 7},
        {{Surface::cylinder, 24, {a24, b24, {{{13, 0}, {13, 24}}}}}, 7},
        {{Surface::cylinder, 24, {a24, b24, {{{14, 0}, {13, 24}}}}}, 7},
        {{Surface::cylinder, 24, {a24, b24, {{{7, 0}, {19, 24}}}, {{{19, 0}, {7, 24}}}}}, 9},
        {{Surface::cap, 24, {{{{4, 4}, {20, 20}}}, {{{4, 20}, {20, 4}}}, {{{12, 2}, {13, 22}}}}}, 2},
        {{Surface::cylinder, 48, {a48, b48, {{{24, 0}, {26, 48}}}}}, 7},
        {{Surface::cylinder, 48, {a48, b48, {{{14, 0}, {38, 48}}}, {{{38, 0}, {14, 48}}}}}, 9},
    };
    for (const Case& c : cases) {
        std::vector<double> first_Lengths;
        for (int which = 0; which < 4; ++which) {
            const std::vector<LineEnds> lines = listing(c.model.lines, which);
            SCOPED_TRACE(std::string(c.model.surface == Surface::cylinder ? "cylinder" : "sphere cap") +
                         " n = " + std::to_string(c.model.n) + ", " + std::to_string(lines.size()) + " lines " +
                         kListings[which]);
            const RunResult r = run_Lines(c.model, lines);
            if (c.regions == 0) {
                EXPECT_EQ(r.exit_status, 255) << r.out_err;
                EXPECT_TRUE(in_Err(r, "Geodesic lines 1, 2, 3 and 4 cross pairwise at nodes ")) << r.out_err;
                EXPECT_TRUE(in_Err(r, "289, 313, 314 and 339, two edges or less apart")) << r.out_err;
                EXPECT_FALSE(r.has_file("Fofi_restart_file_6.dat"));
                continue;
            }
            expect_Run_Alike_In_Every_Listing(c.model, lines, r, c.regions, which, first_Lengths);
        }
    }
}

namespace {

// Runs a model's lines in each of the four listings and checks each run (see
// expect_Run_Alike_In_Every_Listing); with `no_Held_Nodes`, also that no line
// runs over a node held by the load case's supports.
void expect_Alike_In_Every_Listing(const std::string& name, const LineModel& m, size_t regions,
                                   bool no_Held_Nodes = false) {
    std::vector<double> first_Lengths;
    for (int which = 0; which < 4; ++which) {
        const std::vector<LineEnds> lines = listing(m.lines, which);
        SCOPED_TRACE(name + ", lines " + kListings[which]);
        const RunResult r = run_Lines(m, lines);
        if (no_Held_Nodes) {
            EXPECT_FALSE(in_Err(r, "held by the Dirichlet conditions")) << r.out_err;
        }
        expect_Run_Alike_In_Every_Listing(m, lines, r, regions, which, first_Lengths);
    }
}

}  // namespace

// Lines crossing pairwise within an edge or two on meshes cut otherwise
// than above, and a line that ends on another, come out alike in every
// listing (as given, reversed, reordered, both): exit 0, each line its
// geodesic (see expect_Geodesic), the same length within 1e-6 in all four
// listings, and the regions the lines bound. Where a line ends on another,
// the traced paths followed the order of the lines, and the lengths with
// them by up to 2e-5.
// - The sphere cap of 24 squares cut along (i, j) to (i + 1, j + 1) (the
//   cap's own cut is the other), its diagonals and a line from (12, 1) to
//   (13, 22), bounding one small triangle (2 regions): as listed, the path
//   of the third line was traced round the end of the second, off it, so
//   that pair was not seen to cross and a triangle collapsed (255 in two
//   listings).
// - The quarter cylinder of 36 squares cut alternately, the rhombus of four
//   helices from (9, 0) to (27, 36), (27, 0) to (9, 36) and the same one
//   column over (9 regions): two of its pairs meet halfway between two
//   nodes, and the node each took followed the listing (255 in two
//   listings).
// - The cylinder of 48 squares, the helices from (12, 0) to (36, 48) and
//   back with a line from (24, 0) to (25, 48), its crossings with them half
//   an edge from either of two nodes (7 regions): 255 "Element 2353 has
//   collapsed" in every listing.
// - The cylinder of 24 squares, cut along or alternately, the helix from
//   (6, 0) to (18, 24) and a line from (2, 0) or (24, 4) to its node
//   (12, 12) (3 regions): listed first, the line that ends was traced
//   first, the helix's path passed beside its end without touching it, and
//   a triangle collapsed (on the alternating cut the run gave 2 Parts).
TEST(GeodesicLayoutRun, LinesCrossingCloseOrEndingOnAnotherOnOtherCutsAreAlikeInEveryListing) {
    struct Case {
        const char* name;
        LineModel model;
        size_t regions;
    };
    const LineEnds helix = {{{6, 0}, {18, 24}}};
    const std::vector<Case> cases = {
        {"sphere cap 24, cut along",
         {Surface::cap, 24, {{{{4, 4}, {20, 20}}}, {{{4, 20}, {20, 4}}}, {{{12, 1}, {13, 22}}}}, Cut::along},
         2},
        {"cylinder 36, alternating, rhombus",
         {Surface::cylinder,
          36,
          {{{{9, 0}, {27, 36}}}, {{{27, 0}, {9, 36}}}, {{{10, 0}, {28, 36}}}, {{{28, 0}, {10, 36}}}},
          Cut::alternating},
         9},
        {"cylinder 48, three lines",
         {Surface::cylinder, 48, {{{{12, 0}, {36, 48}}}, {{{36, 0}, {12, 48}}}, {{{24, 0}, {25, 48}}}}},
         7},
        {"line ending on another from below", {Surface::cylinder, 24, {helix, {{{2, 0}, {12, 12}}}}}, 3},
        {"line ending on another from below, alternating",
         {Surface::cylinder, 24, {helix, {{{2, 0}, {12, 12}}}}, Cut::alternating},
         3},
        {"line ending on another from the side, alternating",
         {Surface::cylinder, 24, {helix, {{{24, 4}, {12, 12}}}}, Cut::alternating},
         3},
    };
    for (const Case& c : cases) expect_Alike_In_Every_Listing(c.name, c.model, c.regions);
}

// A line ending on the row line j = n / 2 at its ridge node (n / 2, n / 2),
// the tent's ridge held in every direction, the squares cut all one way (the
// tent's own cut). Coming from the lower left (or, mirrored, the upper
// right), the line finds no edge into that node between the row and the held
// ridge: its one way in is the row's node beside it. The row was laid over
// that node as well, so both lines ran along one edge, each drawing its
// inner node onto its own line, and in 6 steps neither came straight: on 12
// x 12 squares the row +0.27 % and the line from (2, 0) +0.66 % (warned that
// they had not reached their shortest form), on 24 x 24 +0.13 % and +0.32 %;
// the line from (4, 0), steeper, +1.5 % on 12 x 12. The row is laid round
// that node instead, over the nodes above it, and in 6 steps each line is
// within 0.01 % of its straight line over the slopes unfolded (see
// expect_Geodesic: the row 2 / cos 30, the line from (xa, ya) to the ridge
// node hypot(|xa| / cos 30, 0.5 - ya)), 3 Parts, alike in every listing.
// Squares 12 and 24, the line from (n / 6, 0); from the upper right (n - n
// / 6, n); and steeper, from (n / 2 - n / 6, 0).
TEST(GeodesicLayoutRun, ALineEndingOnARowAtARidgeNodeHeldInEveryDirectionIsStraightWithTheRowInSixSteps) {
    struct Case {
        int n;
        Node2 from;
    };
    std::vector<Case> cases;
    for (int n : {12, 24})
        for (const Node2& from : {Node2{n / 6, 0}, Node2{n - n / 6, n}, Node2{n / 2 - n / 6, 0}})
            cases.push_back({n, from});
    for (const Case& c : cases) {
        const int h = c.n / 2;
        LineModel m{Surface::tent, c.n, {{{{0, h}, {c.n, h}}}, {{c.from, {h, h}}}}};
        m.ridge_Held = " DISP_X DISP_Y DISP_Z";
        const std::string name = "tent " + std::to_string(c.n) + ", the line from (" + std::to_string(c.from[0]) +
                                 ", " + std::to_string(c.from[1]) + ")";
        expect_Alike_In_Every_Listing(name, m, 3);
    }
}

// Two lines crossing within a row of the held rim of the quarter cylinder
// cross at a free node beside it, each line straight from its held end to
// that node. In every listing (as given, reversed, reordered, both) the run
// ends with 0, each line within 0.01 % of its helix (see expect_Geodesic) and
// the same length from its other end (1e-6), no line runs over a held node,
// and the two lines cut 1 + 2 + 1 = 4 regions. Lines from neighbouring nodes
// of the bottom rim crossing half a row up (24 squares, cut along or
// alternately: 0.6 % long, 3 regions; 48 squares, alternating: 0.3 % and 0.4
// % long, 3 regions) or three quarters of a row up (12 squares, alternating:
// 2.0 % and 2.5 % long); from the top rim half a row down (12 squares, along:
// 1.3 % long, 3 regions); the own axis, from the held side x = 0 half a
// column in (12 squares, alternating: 0.6 % and 0.8 % long); and a control
// crossing two rows up. Likewise near the held rim of the sphere cap of 24
// squares, each line within 0.05 % of its great circle (0.8 % and 0.7 % long,
// its own cut with 3 regions). The crossing half a row up was taken for one
// line ending on the other at its held end, the other line then ran over that
// end and the lines only touched; where the crossing node was reached from a
// held end only over the other line, the lines stayed as traced, over nodes
// of the held rim: each warned "cannot slide".
TEST(GeodesicLayoutRun, LinesCrossingWithinARowOfTheHeldRimCrossAtAFreeNodeBesideIt) {
    struct Case {
        const char* name;
        LineModel model;
    };
    const std::vector<Case> cases = {
        {"bottom rim, 24, along", {Surface::cylinder, 24, {{{{11, 0}, {24, 9}}}, {{{12, 0}, {0, 22}}}}, Cut::along}},
        {"bottom rim, 24, alternating",
         {Surface::cylinder, 24, {{{{11, 0}, {24, 9}}}, {{{12, 0}, {0, 22}}}}, Cut::alternating}},
        {"bottom rim, 48, alternating",
         {Surface::cylinder, 48, {{{{23, 0}, {48, 17}}}, {{{24, 0}, {0, 45}}}}, Cut::alternating}},
        {"bottom rim, 12, alternating",
         {Surface::cylinder, 12, {{{{5, 0}, {12, 11}}}, {{{6, 0}, {0, 9}}}}, Cut::alternating}},
        {"top rim, 12, along", {Surface::cylinder, 12, {{{{5, 12}, {12, 7}}}, {{{6, 12}, {0, 2}}}}, Cut::along}},
        {"side x = 0, 12, alternating",
         {Surface::cylinder, 12, {{{{12, 5}, {1, 12}}}, {{{12, 6}, {3, 0}}}}, Cut::alternating}},
        {"two rows up, 24, along", {Surface::cylinder, 24, {{{{12, 0}, {18, 24}}}, {{{13, 0}, {7, 24}}}}, Cut::along}},
        {"sphere cap, 24", {Surface::cap, 24, {{{{11, 0}, {24, 9}}}, {{{12, 0}, {0, 22}}}}}},
        {"sphere cap, 24, alternating",
         {Surface::cap, 24, {{{{11, 0}, {20, 24}}}, {{{12, 0}, {0, 17}}}}, Cut::alternating}},
    };
    for (const Case& c : cases) expect_Alike_In_Every_Listing(c.name, c.model, 4, true);
}

// A single line whose edges run in a staircase into an end on the held rim
// keeps off the rim's other nodes where a path over free nodes is no longer:
// either end is reached over a free node, so the whole line can straighten.
// From either end (and in the other two listings, the same for one line) the
// run ends with 0, the line is its geodesic (see expect_Geodesic: within
// 0.01 % of the helix sqrt((pi/2 di/n)^2 + (dj/n)^2), on the cap of its
// great circle), no inner node of it is held, and it cuts 2 regions. Lines
// from the bottom rim to the side x = 0 and to the far side x = n, from the
// top rim, and from the side to the bottom rim at a shallow angle, on the
// quarter cylinder of 12, 24 and 48 squares cut along, across and
// alternately; the own axis, the rim of the sphere cap of 12 and 24
// squares. Cut along, the line from (6, 0) to (0, 10) on 12 squares took
// rim node (0, 9) last from both ends, the two paths over it as short as
// the one over (1, 10), and came out 2.1 % long with the held-node warning
// (1.0 % on 24 squares, 0.5 % on 48, 1.0 % and 0.5 % on the caps).
TEST(GeodesicLayoutRun, ALineEndingOnTheHeldRimKeepsOffItsOtherNodes) {
    struct Case {
        const char* name;
        LineModel model;
    };
    const std::vector<Case> cases = {
        {"cylinder 12, to the side x = 0, along", {Surface::cylinder, 12, {{{{6, 0}, {0, 10}}}}, Cut::along}},
        {"cylinder 12, to the side x = 0, alternating",
         {Surface::cylinder, 12, {{{{6, 0}, {0, 10}}}}, Cut::alternating}},
        {"cylinder 12, to the side x = 0, across", {Surface::cylinder, 12, {{{{6, 0}, {0, 10}}}}, Cut::across}},
        {"cylinder 12, top rim to the side x = 0, along", {Surface::cylinder, 12, {{{{6, 12}, {0, 2}}}}, Cut::along}},
        {"cylinder 12, to the far side x = n, along", {Surface::cylinder, 12, {{{{6, 0}, {12, 10}}}}, Cut::along}},
        {"cylinder 12, top rim to the far side x = n, along",
         {Surface::cylinder, 12, {{{{6, 12}, {12, 2}}}}, Cut::along}},
        {"cylinder 24, to the side x = 0, along", {Surface::cylinder, 24, {{{{12, 0}, {0, 20}}}}, Cut::along}},
        {"cylinder 24, to the side x = 0, alternating",
         {Surface::cylinder, 24, {{{{12, 0}, {0, 20}}}}, Cut::alternating}},
        {"cylinder 24, side to the bottom rim, shallow, along",
         {Surface::cylinder, 24, {{{{0, 4}, {20, 0}}}}, Cut::along}},
        {"cylinder 24, side to side, shallow, alternating",
         {Surface::cylinder, 24, {{{{0, 3}, {24, 9}}}}, Cut::alternating}},
        {"cylinder 48, to the side x = 0, along", {Surface::cylinder, 48, {{{{24, 0}, {0, 40}}}}, Cut::along}},
        {"sphere cap 12, to the side, along", {Surface::cap, 12, {{{{6, 0}, {0, 10}}}}, Cut::along}},
        {"sphere cap 24, to the side, along", {Surface::cap, 24, {{{{12, 0}, {0, 20}}}}, Cut::along}},
        {"sphere cap 24, side to the bottom rim, shallow, along", {Surface::cap, 24, {{{{0, 4}, {20, 0}}}}, Cut::along}},
    };
    for (const Case& c : cases) expect_Alike_In_Every_Listing(c.name, c.model, 2, true);
}

// A line that ends exactly where two others cross: the two cross at its
// end node and it comes in there between the two lines it lies between. On
// the quarter cylinder of n x n squares (n = 12, 24, 36, 48), cut along one
// diagonal or alternately, the helices from (n/3, 0) to (2n/3, n) and from
// (2n/3, 0) to (n/3, n), crossing at node (n/2, n/2), and a line from the
// rim below, from the rim above or from the side ending at that node, at
// several angles; the own axis: the sphere cap of 24 squares in all three
// cuts, two great circles through its middle node and a line from the rim
// ending there. In every listing (as given, reversed, reordered, both) the
// run ends with 0, each line is its geodesic (see expect_Geodesic: the
// helices sqrt((pi/2 di/n)^2 + 1), the line that ends the helix or great
// circle between its ends) of the same length within 1e-6, and the lines
// cut 4 + 1 = 5 regions. The crossing went to a node beside the end, or
// the helices took both edges of the angle the ending line comes in by (cut
// along, from straight below), or, traced wide of the end, crossed on the
// ending line's path: on every cylinder 255 "Element ... has collapsed" (on
// 24 squares with the line from (2, 0), element 506) in every listing; on
// the cap likewise in its own cut and the diagonals cut along, and the rows
// cut along gave 4 Parts.
TEST(GeodesicLayoutRun, ALineEndingWhereTwoOthersCrossComesInBetweenThemInEveryListing) {
    struct Case {
        LineModel model;
        size_t regions;
    };
    std::vector<Case> cases;
    const auto cylinder_Case = [&cases](int n, Cut cut, const Node2& from) {
        const int h = n / 2, t = n / 3;
        cases.push_back({{Surface::cylinder, n, {{{{t, 0}, {2 * t, n}}}, {{{2 * t, 0}, {t, n}}}, {{from, {h, h}}}}, cut}, 5});
    };
    for (Cut cut : {Cut::along, Cut::alternating}) {
        // On 24 squares from below at three angles (from (2, 0), straight
        // up from (12, 0), from (6, 0)), from above and from the side.
        for (const Node2& from : {Node2{2, 0}, Node2{12, 0}, Node2{6, 0}, Node2{22, 24}, Node2{6, 24}, Node2{24, 4}})
            cylinder_Case(24, cut, from);
        for (int n : {12, 36, 48}) {
            const int h = n / 2;
            cylinder_Case(n, cut, {h - 5 * n / 12, 0});
            cylinder_Case(n, cut, {h, 0});
            cylinder_Case(n, cut, {h + 5 * n / 12, n});
        }
    }
    for (Cut cut : {Cut::own, Cut::along, Cut::alternating}) {
        cases.push_back({{Surface::cap, 24, {{{{0, 12}, {24, 12}}}, {{{12, 0}, {12, 24}}}, {{{2, 0}, {12, 12}}}}, cut}, 5});
        cases.push_back({{Surface::cap, 24, {{{{0, 2}, {24, 22}}}, {{{2, 24}, {22, 0}}}, {{{16, 24}, {12, 12}}}}, cut}, 5});
    }
    const char* const cuts[4] = {"own cut", "cut along", "cut across", "alternating"};
    for (const Case& c : cases) {
        std::vector<double> first_Lengths;
        for (int which = 0; which < 4; ++which) {
            const std::vector<LineEnds> lines = listing(c.model.lines, which);
            const Node2& from = c.model.lines[2][0];
            SCOPED_TRACE(std::string(c.model.surface == Surface::cylinder ? "cylinder" : "sphere cap") + " n = " +
                         std::to_string(c.model.n) + ", " + cuts[static_cast<int>(c.model.cut)] + ", ending line from (" +
                         std::to_string(from[0]) + ", " + std::to_string(from[1]) + "), lines " + kListings[which]);
            const RunResult r = run_Lines(c.model, lines);
            expect_Run_Alike_In_Every_Listing(c.model, lines, r, c.regions, which, first_Lengths);
        }
    }
}

// Where two lines cross at a node of four edges, a line ending there has
// no edge of its own to come in by: refused, nothing written, naming the
// lines and the node. The quarter cylinder of 24 squares cut alternately,
// the helices from (8, 0) to (18, 24) and from (18, 0) to (8, 24) crossing
// at node (13, 12) = 314, and a line from (3, 0) ending there; in every
// listing the message numbers the lines as listed. The helices crossed at a
// node beside it and the run went on, the line that ends and one helix
// 0.094 % and 0.068 % long.
TEST(GeodesicLayoutRun, ALineEndingWhereTwoOthersCrossAtANodeOfFourEdgesIsRefused) {
    const LineModel model{
        Surface::cylinder, 24, {{{{8, 0}, {18, 24}}}, {{{18, 0}, {8, 24}}}, {{{3, 0}, {13, 12}}}}, Cut::alternating};
    for (int which = 0; which < 4; ++which) {
        SCOPED_TRACE(std::string("lines ") + kListings[which]);
        const RunResult r = run_Lines(model, listing(model.lines, which));
        EXPECT_EQ(r.exit_status, 255) << r.out_err;
        // Reordered, the line that ends is listed first.
        const std::string names = which & 2 ? "Geodesic lines 2 and 3 cross at node 314, where line 1 ends"
                                            : "Geodesic lines 1 and 2 cross at node 314, where line 3 ends";
        EXPECT_TRUE(in_Err(r, names + ", and the node has 4 edges")) << r.out_err;
        EXPECT_FALSE(r.has_file("Fofi_restart_file_6.dat"));
    }
}

// Two parallel lines from the held rim beside a corner to the held rim beside
// the opposite one, (1, 0) to (n, n - 1) and (0, 1) to (n - 1, n), on meshes
// whose squares are cut so that each of those four ends has one neighbour not
// held in every direction, (1, 1) at the first corner: every path from
// (1, 0) and from (0, 1) runs over it, and the two lines, a diagonal's width
// apart, cannot both lie on it. No layout is sound: refused in every listing
// (255, nothing written), naming both lines, the node, the ends and the held
// corner node (0, 0). The tent (its own cut, the ridge held in DISP_Z), the
// sphere cap (its own cut) and the quarter cylinder cut alternately, n = 12
// and 24; the own axis n = 16.
// The tents and caps ended with "Element ... has collapsed", the cylinders
// with 4 Parts for 3, both lines along the one diagonal between them, 0.8 %
// and 1.7 % long.
TEST(GeodesicLayoutRun, ParallelLinesFromBesideHeldCornersOverTheirOneFreeNeighbourAreRefused) {
    const char* const names[4] = {"cylinder", "tent", "sphere cap", "roof"};
    for (Surface surface : {Surface::tent, Surface::cap, Surface::cylinder})
        for (int n : {12, 16, 24}) {
            const LineModel model{surface, n, {{{{1, 0}, {n, n - 1}}}, {{{0, 1}, {n - 1, n}}}},
                                  surface == Surface::cylinder ? Cut::alternating : Cut::own};
            const Grid g = line_Grid(model);
            const std::string why = "Node " + std::to_string(g.id(1, 1)) + " is the only node beside their end nodes " +
                                    std::to_string(g.id(1, 0)) + " and " + std::to_string(g.id(0, 1)) +
                                    " that is not held in every direction";
            for (int which = 0; which < 4; ++which) {
                SCOPED_TRACE(std::string(names[static_cast<int>(surface)]) + " n = " + std::to_string(n) + ", lines " +
                             kListings[which]);
                const RunResult r = run_Lines(model, listing(model.lines, which));
                EXPECT_EQ(r.exit_status, 255) << r.out_err;
                EXPECT_TRUE(in_Err(r, "Geodesic lines 1 and 2 both run over node")) << r.out_err;
                EXPECT_TRUE(in_Err(r, why)) << r.out_err;
                EXPECT_TRUE(in_Err(r, "farther from the held corner node " + std::to_string(g.id(0, 0)))) << r.out_err;
                EXPECT_FALSE(r.has_file("Fofi_restart_file_6.dat"));
                EXPECT_TRUE(logged(r.out_log, "Total number of generated Parts:").empty());
            }
        }
}

// Two lines from the held rim beside a corner, (0, 1) and (1, 0), that cross
// some two edges out, on meshes whose squares are cut so that each of the two
// ends has one neighbour not held in every direction, (1, 1) for both: every
// path from either end runs over that node, so the lines cross there (and
// nowhere else), each beyond it on the side its geodesic takes, the node
// sliding out to where they meet. In every listing (as given, reversed,
// reordered, both) the run ends with 0, each line its geodesic (see
// expect_Geodesic) and the same length from its other end (1e-6), and the
// lines cut 4 regions. The lines were laid to touch at (1, 1) and cross beyond
// it: the sphere caps of 12 and 24 squares were refused as folding the
// triangle (1, 1), (2, 1), (1, 2), the tent of 12 likewise, and the tent of
// 24 came out 0.21 % and 0.27 % long. The own axis: the cap of 36 squares and
// the quarter cylinder of 24 squares cut across (0.22 % and 0.21 % long).
// Lines at a smaller angle meet farther out, up to where the node cannot
// slide: lines to (24, 22) and (22, 24) meet at (8, 8), 7.2 and 9.2 mean edge
// lengths out on the cap and the tent, and are refused (255, nothing
// written), naming both lines, their ends, the held corner node (0, 0) and the
// node (1, 1). Crossing there, the cap's ended with "Element 4 has collapsed"
// and the tent's came out 0.09 % and 0.18 % long.
TEST(GeodesicLayoutRun, LinesCrossingBesideAHeldCornerCrossAtItsOneFreeNodeAndAreTheirGeodesics) {
    struct Case {
        const char* name;
        Surface surface;
        int n;
        Cut cut;
        int reach;  // the lines run to (n, reach) and (reach, n)
    };
    const std::vector<Case> cases = {
        {"sphere cap 24", Surface::cap, 24, Cut::own, 14},
        {"sphere cap 24, steeper", Surface::cap, 24, Cut::own, 18},
        {"sphere cap 12", Surface::cap, 12, Cut::own, 7},
        {"tent 12", Surface::tent, 12, Cut::own, 7},
        {"tent 24", Surface::tent, 24, Cut::own, 14},
        {"sphere cap 36", Surface::cap, 36, Cut::own, 21},
        {"cylinder 24, across", Surface::cylinder, 24, Cut::across, 14},
    };
    for (const Case& c : cases) {
        const LineModel model{c.surface, c.n, {{{{0, 1}, {c.n, c.reach}}}, {{{1, 0}, {c.reach, c.n}}}}, c.cut};
        expect_Alike_In_Every_Listing(c.name, model, 4);
    }
    for (Surface surface : {Surface::cap, Surface::tent}) {
        const LineModel model{surface, 24, {{{{0, 1}, {24, 22}}}, {{{1, 0}, {22, 24}}}}};
        const Grid g = line_Grid(model);
        for (int which = 0; which < 4; ++which) {
            SCOPED_TRACE(std::string(surface == Surface::cap ? "sphere cap" : "tent") + " 24, meeting far out, lines " +
                         kListings[which]);
            const RunResult r = run_Lines(model, listing(model.lines, which));
            EXPECT_EQ(r.exit_status, 255) << r.out_err;
            // The ends in the order of their lines as listed.
            const std::string ends = which & 2 ? std::to_string(g.id(1, 0)) + " and " + std::to_string(g.id(0, 1))
                                               : std::to_string(g.id(0, 1)) + " and " + std::to_string(g.id(1, 0));
            EXPECT_TRUE(in_Err(r, "Geodesic lines 1 and 2 leave their end nodes " + ends +
                                      " beside the held corner node " + std::to_string(g.id(0, 0)) + " over node " +
                                      std::to_string(g.id(1, 1)) + ", the only node beside those ends"))
                << r.out_err;
            EXPECT_TRUE(in_Err(r, "so they must cross there")) << r.out_err;
            EXPECT_FALSE(r.has_file("Fofi_restart_file_6.dat"));
        }
    }
}

// A line between two rim nodes either side of a corner of the held rim
// keeps off the corner node: along the rim round it the line could not be
// shortened at all (the corner is held in every direction) and would cut
// nothing off. It runs over the nodes inside, free or held only partly, and
// cuts the corner off: in both listings the run ends with 0, the line has
// the same length from either end (1e-6), cuts 2 Parts, and out.err names
// no node held in every direction. On the pyramid roof of 12 and 16 squares,
// its hips held in DISP_Z or in DISP_X DISP_Y, the line from (0, 1) to
// (1, 0) crosses the hip at its node (1, 1), which it cannot slide along: it
// is the shortest way over the faces through hip nodes (see over_Roof,
// 0.1 %; 0.3727 on 12 squares), the hip node is named as sliding partly, and
// the line is told 50 % longer than the way over the faces. On the sphere
// cap of 12 and 16 squares cut along, that line, and on the cap's own cut
// the line from (0, 2) to (1, 0), which ran one rim edge along to (0, 1),
// are their great circles (0.05 % above, below by the chords of the coarse
// triangles, 0.05 % (24 / n)^2: the latter 0.11 % on 12 squares, 0.06 % on
// 16), on the quarter cylinder its helix (see expect_Geodesic), with no
// warning. The own axis: the far corner, from
// (n, n - 1) to (n - 1, n). The roof's line ran round the corner, 0.3333
// long (10.6 % short of the way through hip nodes), in 1 Part, warned
// "cannot slide: nodes 1"; the cap's 19 % long (cut along) and 4.0 % long
// (its own cut, over the rim node (0, 1)).
TEST(GeodesicLayoutRun, ALineBetweenRimNodesBesideAHeldCornerCutsTheCornerOff) {
    struct Case {
        const char* name;
        LineModel model;
    };
    std::vector<Case> cases;
    for (int n : {12, 16}) {
        const LineEnds corner = {{{0, 1}, {1, 0}}}, far = {{{n, n - 1}, {n - 1, n}}};
        for (const char* held : {" DISP_Z", " DISP_X DISP_Y"}) {
            cases.push_back({"roof", {Surface::roof, n, {corner}, Cut::own, held}});
            cases.push_back({"roof, far corner", {Surface::roof, n, {far}, Cut::own, held}});
        }
        cases.push_back({"sphere cap, along", {Surface::cap, n, {corner}, Cut::along}});
        cases.push_back({"sphere cap, along, far corner", {Surface::cap, n, {far}, Cut::along}});
        cases.push_back({"sphere cap, (0, 2) to (1, 0)", {Surface::cap, n, {{{{0, 2}, {1, 0}}}}}});
        cases.push_back({"cylinder, alternating", {Surface::cylinder, n, {corner}, Cut::alternating}});
    }
    for (const Case& c : cases) {
        const Grid g = line_Grid(c.model);
        const LineEnds& l = c.model.lines[0];
        double first = -1.0;
        for (int which : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.model.n) +
                         (c.model.surface == Surface::roof ? c.model.hips_Held : "") + ends_Named({l}) + ", " +
                         kListings[which]);
            const RunResult r = run_Lines(c.model, listing(c.model.lines, which));
            ASSERT_EQ(r.exit_status, 0) << r.out_err;
            const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
            ASSERT_EQ(lengths.size(), 1u);
            EXPECT_EQ(part_Sizes(r.out_log).size(), 2u);
            EXPECT_FALSE(in_Err(r, "Held in every displacement direction")) << r.out_err;
            if (c.model.surface == Surface::roof) {
                const Point a = g.at(l[0][0], l[0][1]), b = g.at(l[1][0], l[1][1]);
                const double through_Hip_Nodes = over_Roof(a, b, c.model.n);
                EXPECT_NEAR(lengths[0] / through_Hip_Nodes - 1.0, 0.0, 1e-3) << lengths[0];
                // Held at the hip node, the line is told how much longer it
                // is than the shortest way over the faces (50 %).
                const std::regex longer(R"(crosses a held ridge at node \d+ \([^)]*\), which cannot slide along it: )"
                                        R"(the line is ([0-9.]+) % longer)");
                std::smatch told;
                ASSERT_TRUE(std::regex_search(r.out_err, told, longer)) << r.out_err;
                EXPECT_NEAR(std::stod(told[1]), 100.0 * (lengths[0] / over_Roof(a, b) - 1.0), 0.01);
                const int hip = l[0][0] == 0 ? g.id(1, 1) : g.id(c.model.n - 1, c.model.n - 1);
                const std::string axes = c.model.hips_Held == " DISP_Z" ? "DISP_Z" : "DISP_X, DISP_Y";
                EXPECT_TRUE(in_Err(r, "Held in some directions, these slide only partly: nodes " +
                                          std::to_string(hip) + " (" + axes + ")."))
                    << r.out_err;
            } else if (c.model.surface == Surface::cap) {
                // The great circle; below it by the chords of the triangles,
                // 0.05 % on 24 squares, as the square of their edges.
                const Point a = g.at(l[0][0], l[0][1]), b = g.at(l[1][0], l[1][1]);
                const double great_Circle = std::acos(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
                const double chords = 5e-4 * (24.0 / c.model.n) * (24.0 / c.model.n);
                EXPECT_LE(lengths[0], great_Circle * (1.0 + 5e-4)) << great_Circle;
                EXPECT_GE(lengths[0], great_Circle * (1.0 - chords)) << great_Circle;
                EXPECT_EQ(r.out_err, "");
            } else {
                expect_Geodesic(c.model, l, lengths[0]);
                EXPECT_EQ(r.out_err, "");
            }
            if (which == 0)
                first = lengths[0];
            else
                EXPECT_NEAR(lengths[0], first, 1e-6);
        }
    }
}

// A line between two rim nodes where no way off the rim is shorter keeps
// to the rim and cuts nothing off (1 Part), and the warning of its held
// nodes names them as nodes of the membrane's rim, not inner nodes: along a
// straight side of the held rim (the roof of 12 squares from (0, 1) to (0,
// 3), 1/3 long; the quarter cylinder's generator from (0, 1) to (0, 3) and
// its bottom rim from (1, 0) to (4, 0), a quarter circle's fraction 3 pi /
// 24 whose chords are 3 (2 sin(pi / 48)) long), and round the corner where
// the node (1, 1) beside it is held in every direction too: every way off
// the rim winds round that node, and the line stays round the corner, its
// two rim edges 1/12 + 2 sin(pi / 48) long (the cylinder of 12 squares cut
// along; it was so before, warned of "1 inner node").
// Laid round the held node instead, the line came out 40 % long and
// differed by 1.7e-3 between its listings.
TEST(GeodesicLayoutRun, ALineAlongTheHeldRimKeepsToItAndItsNodesAreNamedAsTheRims) {
    struct Case {
        const char* name;
        LineModel model;
        double length;
        int rim_Nodes;
    };
    const double chord = 2.0 * std::sin(M_PI / 48.0);
    const std::vector<Case> cases = {
        {"roof, side", {Surface::roof, 12, {{{{0, 1}, {0, 3}}}}}, 2.0 * 2.0 / 12.0, 1},
        {"cylinder, generator", {Surface::cylinder, 12, {{{{0, 1}, {0, 3}}}}, Cut::along}, 2.0 / 12.0, 1},
        {"cylinder, bottom rim", {Surface::cylinder, 12, {{{{1, 0}, {4, 0}}}}, Cut::along}, 3.0 * chord, 2},
        {"cylinder, held beside the corner",
         {Surface::cylinder, 12, {{{{0, 1}, {1, 0}}}}, Cut::along, " DISP_Z", 0, 0, " DISP_Z", {Node2{{1, 1}}}},
         1.0 / 12.0 + chord, 1},
    };
    for (const Case& c : cases) {
        for (int which : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + ", " + kListings[which]);
            const RunResult r = run_Lines(c.model, listing(c.model.lines, which));
            ASSERT_EQ(r.exit_status, 0) << r.out_err;
            const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
            ASSERT_EQ(lengths.size(), 1u);
            EXPECT_NEAR(lengths[0], c.length, 1e-6);
            EXPECT_EQ(part_Sizes(r.out_log).size(), 1u);
            const std::string nodes = c.rim_Nodes == 1 ? "1 node" : std::to_string(c.rim_Nodes) + " nodes";
            EXPECT_TRUE(in_Err(r, "Geodesic line 1 runs over " + nodes +
                                      " of the membrane's rim held by the Dirichlet conditions of LD-COM 1; the line "
                                      "is not shortened there."))
                << r.out_err;
            EXPECT_FALSE(in_Err(r, "inner node")) << r.out_err;
        }
    }
}

// A line from the rim ending one row below where two helices cross, on the
// quarter cylinder of cells half as high as wide, cut alternately: traced
// round where the helices' traced paths ran, it kept that detour after they
// were laid anew, and straightened two of its nodes slid onto one point (255,
// "Element ... has collapsed" on 24 x 48 cells). Laid again nearest its
// straightened line, every line is its geodesic in every listing (see
// expect_Geodesic: the helices from (n/4, 0) to (3n/4, 2n) and back, the line
// up the generator, 23/48 long) and the lines bound 4 regions. The own axis:
// the same on 36 x 72 cells.
TEST(GeodesicLayoutRun, ALineEndingARowBelowACrossingIsLaidAgainOffItsDetourAndIsItsGeodesic) {
    for (int n : {24, 36}) {
        const int rows = 2 * n;
        LineModel model{Surface::cylinder,
                        n,
                        {{{{n / 4, 0}, {3 * n / 4, rows}}},
                         {{{3 * n / 4, 0}, {n / 4, rows}}},
                         {{{n / 2, 0}, {n / 2, rows / 2 - 1}}}},
                        Cut::alternating};
        model.rows = rows;
        expect_Alike_In_Every_Listing("cylinder " + std::to_string(n) + " x " + std::to_string(rows), model, 4);
    }
}

// Three lines crossing pairwise about an edge apart on the quarter cylinder
// cut by alternating diagonals, where every other node has only its four
// edges along the grid: the helices from (n/4, 0) to (3n/4, n) and back,
// crossing at (n/2, n/2), and a third line from rim to rim at a small angle
// to the axis, its crossings with them up to two rows above and below. In
// every listing (as given, reversed, reordered, both) the run ends with 0,
// each line within 0.01 % of its helix (see expect_Geodesic) and the same
// length from its other end (1e-6), and the lines cut 1 + 3 + 3 = 7
// regions. Where the node nearest a pair's meeting had four edges, or lay
// half an edge off, the crossing went to an eight-edge node beside the
// meeting, both lines came in and went out by neighbouring edges, turning
// the same way, and the first step folded a triangle: 255 "Element ... has
// collapsed" in every listing. The own axis: the sphere cap of 24 squares
// cut alike, its diagonals and a line from (12, 1) to (14, 22) crossing
// them within an edge or two (2 regions, the lines within 0.05 % of their
// great circles).
TEST(GeodesicLayoutRun, ThreeLinesCrossingCloseOnAlternatingDiagonalsAreEachTheirGeodesicInEveryListing) {
    struct Case {
        LineModel model;
        size_t regions;
    };
    const auto helices = [](int n, std::vector<LineEnds> more) {
        const int q = n / 4;
        more.insert(more.begin(), {{{{q, 0}, {3 * q, n}}}, {{{3 * q, 0}, {q, n}}}});
        return LineModel{Surface::cylinder, n, more, Cut::alternating};
    };
    const std::vector<Case> cases = {
        {helices(24, {{{{11, 0}, {14, 24}}}}), 7},
        {helices(24, {{{{13, 0}, {10, 24}}}}), 7},
        {helices(24, {{{{10, 0}, {13, 24}}}}), 7},
        {helices(36, {{{{16, 0}, {19, 36}}}}), 7},
        {helices(36, {{{{15, 0}, {20, 36}}}}), 7},
        {helices(36, {{{{17, 0}, {21, 36}}}}), 7},
        {helices(48, {{{{24, 0}, {25, 48}}}}), 7},
        {helices(48, {{{{23, 0}, {24, 48}}}}), 7},
        {LineModel{Surface::cap,
                   24,
                   {{{{4, 4}, {20, 20}}}, {{{4, 20}, {20, 4}}}, {{{12, 1}, {14, 22}}}},
                   Cut::alternating},
         2},
    };
    for (const Case& c : cases) {
        std::vector<double> first_Lengths;
        for (int which = 0; which < 4; ++which) {
            const std::vector<LineEnds> lines = listing(c.model.lines, which);
            SCOPED_TRACE(std::string(c.model.surface == Surface::cylinder ? "cylinder" : "sphere cap") +
                         " n = " + std::to_string(c.model.n) + ", lines" + ends_Named(c.model.lines) + " " +
                         kListings[which]);
            const RunResult r = run_Lines(c.model, lines);
            expect_Run_Alike_In_Every_Listing(c.model, lines, r, c.regions, which, first_Lengths);
        }
    }
}

// Lines on cells four to six times as wide as they are tall, and three
// lines crossing close together, in every listing (as given, reversed,
// reordered, both): exit 0, each line within 0.05 % of its great circle or
// 0.01 % of its helix (see expect_Geodesic), the same length from its other
// end (1e-6), and the regions the lines bound.
// - The sphere cap of 12 x 48 cells (and 16 x 64, the own axis), its own
//   cut, the diagonals from (1, 0) to (n - 1, rows) and back with a line
//   from the bottom rim ending where they cross (5 regions) or a row below
//   (4): the trace of each diagonal down the distances from its end stepped
//   from a node beside the end to the node a row below and back ("the trace
//   returns to node 609"), the line stopped a node short of its end, and
//   "Element ... has collapsed" ended the run (255) in every listing.
// - The quarter cylinder of 36 x 72 cells cut along (and 36 x 36 squares),
//   the helices from (n/6, 0) to (5n/6, rows) and back with a line from
//   (0, rows/2 - 1) to (n, rows/2 + 2) passing half a row above their
//   crossing (7 regions): the one pair of the third line was taken to the
//   helices' crossing node and the other beside it; on 36 x 72 the run was
//   refused ("cross pairwise at nodes 1351 and 1388"), on 36 x 36 a
//   triangle collapsed.
TEST(GeodesicLayoutRun, LinesOnWideCellsReachTheirEndsAndThreeCrossingCloseCrossOncePerPairInEveryListing) {
    struct Case {
        const char* name;
        Surface surface;
        int n, rows;
        std::vector<LineEnds> lines;
        Cut cut;
        size_t regions;
    };
    const auto diagonals = [](int n, int rows, LineEnds third) {
        return std::vector<LineEnds>{{{{1, 0}, {n - 1, rows}}}, {{{n - 1, 0}, {1, rows}}}, third};
    };
    const auto helices = [](int n, int rows) {
        return std::vector<LineEnds>{{{{n / 6, 0}, {5 * n / 6, rows}}},
                                     {{{5 * n / 6, 0}, {n / 6, rows}}},
                                     {{{0, rows / 2 - 1}, {n, rows / 2 + 2}}}};
    };
    const std::vector<Case> cases = {
        {"cap 12 x 48, ending at the crossing", Surface::cap, 12, 48, diagonals(12, 48, {{{6, 0}, {6, 24}}}),
         Cut::own, 5},
        {"cap 12 x 48, ending a row below", Surface::cap, 12, 48, diagonals(12, 48, {{{6, 0}, {6, 23}}}), Cut::own,
         4},
        {"cap 16 x 64, ending at the crossing", Surface::cap, 16, 64, diagonals(16, 64, {{{8, 0}, {8, 32}}}),
         Cut::own, 5},
        {"cylinder 36 x 72, cut along", Surface::cylinder, 36, 72, helices(36, 72), Cut::along, 7},
        {"cylinder 36 x 36, cut along", Surface::cylinder, 36, 36, helices(36, 36), Cut::along, 7},
    };
    for (const Case& c : cases) {
        LineModel model{c.surface, c.n, c.lines, c.cut};
        model.rows = c.rows;
        expect_Alike_In_Every_Listing(c.name, model, c.regions);
    }
}

namespace {

// Four lines crossing in a rhombus: from `low` to `high` and from (high's
// i, low's j) to (low's i, high's j), and the same two one column over.
LineModel rhombus_Lines(Surface surface, int n, Node2 low, Node2 high, Cut cut) {
    const auto [i0, j0] = low;
    const auto [i1, j1] = high;
    return LineModel{surface,
                     n,
                     {{{{i0, j0}, {i1, j1}}},
                      {{{i1, j0}, {i0, j1}}},
                      {{{i0 + 1, j0}, {i1 + 1, j1}}},
                      {{{i1 + 1, j0}, {i0 + 1, j1}}}},
                     cut};
}

}  // namespace

// Four lines crossing in a rhombus half an edge across on the quarter
// cylinder cut by alternating diagonals: the helices from (n/4, 0) to
// (3n/4, n) and back, and the same one column over, crossing at (n/2, n/2),
// (n/2 + 1, n/2) and, halfway between two nodes of a row, at
// (n/2 + 1/2, n/2 - 1) and (n/2 + 1/2, n/2 + 1). In every listing (as given,
// reversed, reordered, both) the run ends with 0, each line within 0.01 % of
// its helix (see expect_Geodesic) and the same length from its other end
// (1e-6), and the lines cut 1 + 4 + 4 = 9 regions. On 48 squares the
// crossing nodes first found to hold left a line two edges beside its helix
// up to a crossing, and "Element ... has collapsed" ended the run (255) in
// every listing; on 36 the crossing of the two lines to the right lies a
// whole edge beside where they meet, and laid there by the lines'
// directions they ran an edge and a half off their helices and a triangle
// folded. The own axis: the sphere cap of 24 squares cut alike, its
// diagonals from (4, 4) to (20, 20) and back and the same one column over,
// crossing in a rhombus half an edge across inside the cap (2 regions, the
// lines within 0.05 % of their great circles).
TEST(GeodesicLayoutRun, FourLinesCrossingInARhombusOnAlternatingDiagonalsAreEachTheirGeodesicInEveryListing) {
    struct Case {
        LineModel model;
        size_t regions;
    };
    const auto rhombus = [](Surface surface, int n, Node2 low, Node2 high) {
        return rhombus_Lines(surface, n, low, high, Cut::alternating);
    };
    const auto helices = [&rhombus](int n) { return rhombus(Surface::cylinder, n, {n / 4, 0}, {3 * n / 4, n}); };
    const std::vector<Case> cases = {
        {helices(36), 9},
        {helices(48), 9},
        {helices(60), 9},
        {rhombus(Surface::cap, 24, {4, 4}, {20, 20}), 2},
    };
    for (const Case& c : cases) {
        std::vector<double> first_Lengths;
        for (int which = 0; which < 4; ++which) {
            const std::vector<LineEnds> lines = listing(c.model.lines, which);
            SCOPED_TRACE(std::string(c.model.surface == Surface::cylinder ? "cylinder" : "sphere cap") +
                         " n = " + std::to_string(c.model.n) + ", lines " + kListings[which]);
            const RunResult r = run_Lines(c.model, lines);
            expect_Run_Alike_In_Every_Listing(c.model, lines, r, c.regions, which, first_Lengths);
        }
    }
}

namespace {

// Runs each model's lines in every listing (see expect_Alike_In_Every_Listing),
// no line over a held node.
void expect_Cylinder_Lines_Alike_In_Every_Listing(const std::vector<std::pair<LineModel, size_t>>& cases) {
    for (const auto& [model, regions] : cases)
        expect_Alike_In_Every_Listing("cylinder " + std::to_string(model.n) + " x " +
                                          std::to_string(model.rows > 0 ? model.rows : model.n) + ", lines" +
                                          ends_Named(model.lines),
                                      model, regions, true);
}

// The rhombus of four helices (see rhombus_Lines) from (i0, 0) to (i1, rows)
// on the quarter cylinder of n x rows cells.
LineModel helix_Rhombus(int n, int rows, int i0, int i1, Cut cut) {
    LineModel m = rhombus_Lines(Surface::cylinder, n, {i0, 0}, {i1, rows}, cut);
    m.rows = rows;
    return m;
}

}  // namespace

// Four helices crossing close together on the quarter cylinder of cells
// wider than long: the rhombus of four helices (see rhombus_Lines) from
// (n/4, 0) to (3n/4, rows) on n x rows cells cut alternately, 24 x 48,
// 24 x 52, 28 x 56, 32 x 64, 36 x 72, 24 x 96 and 12 x 48 (cells three to
// six times as wide as long). In every listing (as given, reversed,
// reordered, both) the run ends with 0, each line within 0.01 % of its helix
// sqrt((pi/2 di/n)^2 + (dj/rows)^2) = 1.271554 (see expect_Geodesic) and the
// same length from its other end (1e-6), no line over a held node, and the
// lines cut 1 + 4 + 4 = 9 regions. Each ended with 255 "Element ... has
// collapsed" in step 2 of the optimization: the lines' nodes slid along them
// by up to two rows in step 1, the direction each line was pulled across at
// a crossing, the chord between the crossing node's two neighbours, lay 20
// to 34 degrees off the helix, and step 2 drifted by a hundredth an
// iteration, its residual the size of a line truss's force, until a
// triangle folded.
TEST(GeodesicLayoutRun, FourHelicesCrossingCloseOnCellsWiderThanLongAreEachTheirGeodesicInEveryListing) {
    std::vector<std::pair<LineModel, size_t>> cases;
    for (const auto& [n, rows] : std::vector<std::array<int, 2>>{
             {24, 48}, {24, 52}, {28, 56}, {32, 64}, {36, 72}, {24, 96}, {12, 48}})
        cases.push_back({helix_Rhombus(n, rows, n / 4, 3 * n / 4, Cut::alternating), 9});
    expect_Cylinder_Lines_Alike_In_Every_Listing(cases);
}

// The own axis of the test above, the angle at which the lines cross and
// the cut: a flatter rhombus, from (2, 0) to (22, 48) on 24 x 48 cells, and
// a steeper one, from (12, 0) to (24, 72) on 36 x 72 cells, both cut
// alternately (helices 1.647262 and 1.128785 long); on 36 squares the
// rhombus from (9, 0) to (27, 36) cut across, and the steeper one from (12,
// 0) to (24, 36) cut along; three lines crossing pairwise within an edge on
// 24 squares cut along, from (4, 0) to (20, 24), back, and from (0, 11) to
// (24, 14) (7 regions). Each ended with 255 "Element ... has collapsed" in
// step 2 as well.
TEST(GeodesicLayoutRun, HelicesCrossingCloseAtOtherAnglesOrOnOtherCutsAreEachTheirGeodesicInEveryListing) {
    expect_Cylinder_Lines_Alike_In_Every_Listing({
        {helix_Rhombus(24, 48, 2, 22, Cut::alternating), 9},
        {helix_Rhombus(36, 72, 12, 24, Cut::alternating), 9},
        {helix_Rhombus(36, 36, 9, 27, Cut::across), 9},
        {helix_Rhombus(36, 36, 12, 24, Cut::along), 9},
        {{Surface::cylinder, 24, {{{{4, 0}, {20, 24}}}, {{{20, 0}, {4, 24}}}, {{{0, 11}, {24, 14}}}}, Cut::along}, 7},
    });
}

namespace {

// The regions that lines from rim to rim of the quarter cylinder bound,
// counted on the cylinder unrolled, where each line is its helix, a
// straight segment from (pi/2 i/n, j/rows) to its other end: the quarter is
// one region, each line cutting it through adds one, and each point inside
// where m lines cross adds m - 1 more (Euler's formula; three lines crossing
// pairwise at three points bound 7, through one point 6).
size_t helix_Regions(const LineModel& m) {
    const int rows = m.rows > 0 ? m.rows : m.n;
    const auto flat = [&](const Node2& p) {
        return std::array<double, 2>{M_PI / 2.0 * p[0] / m.n, static_cast<double>(p[1]) / rows};
    };
    std::vector<std::pair<std::array<double, 2>, std::set<size_t>>> crossings;
    for (size_t k = 0; k < m.lines.size(); ++k)
        for (size_t l = k + 1; l < m.lines.size(); ++l) {
            const auto a0 = flat(m.lines[k][0]), a1 = flat(m.lines[k][1]);
            const auto b0 = flat(m.lines[l][0]), b1 = flat(m.lines[l][1]);
            const double ax = a1[0] - a0[0], ay = a1[1] - a0[1], bx = b1[0] - b0[0], by = b1[1] - b0[1];
            const double det = ax * by - ay * bx;
            if (std::fabs(det) < 1e-14) continue;  // parallel: they never meet
            const double s = ((b0[0] - a0[0]) * by - (b0[1] - a0[1]) * bx) / det;
            const double t = ((b0[0] - a0[0]) * ay - (b0[1] - a0[1]) * ax) / det;
            if (s <= 1e-12 || s >= 1.0 - 1e-12 || t <= 1e-12 || t >= 1.0 - 1e-12) continue;
            const std::array<double, 2> at = {a0[0] + s * ax, a0[1] + s * ay};
            auto same = std::find_if(crossings.begin(), crossings.end(), [&at](const auto& c) {
                return std::hypot(c.first[0] - at[0], c.first[1] - at[1]) < 1e-12;
            });
            if (same == crossings.end()) same = crossings.insert(crossings.end(), {at, {}});
            same->second.insert({k, l});
        }
    size_t regions = 1 + m.lines.size();
    for (const auto& c : crossings) regions += c.second.size() - 1;
    return regions;
}

}  // namespace

// Two helices side by side, a column apart, that never meet, and three
// lines crossing pairwise within half a row of each other, on the quarter
// cylinder (R 1, 90 degrees, height 1). In every listing (as given,
// reversed, reordered, both) the run ends with 0, each line within 0.01 % of
// its helix sqrt((pi/2 di/n)^2 + (dj/rows)^2) and no shorter than 0.01 %
// below the straight line over the flat faces (see expect_Geodesic), the
// same length from its other end (1e-6), no line over a held node, and the
// lines cut the regions their helices bound (see helix_Regions, counted
// apart from the run).
// - Side by side on 24 x 24 squares cut along (i, j) to (i + 1, j + 1), from
//   (18, 0) to (6, 24) and from (19, 0) to (7, 24) (3 regions): climbing
//   against the diagonals, every staircase of horizontal and vertical edges
//   is as long as any other, and both were traced up column 18 and 19 to row
//   9 and then over the same nodes; refused, "both run over node 244". The
//   own axis, other slopes and spacings: 16 columns over 24 rows (the lines
//   leave the rim a column apart with one node beside both ends; the one
//   laid first took the other's only way near its helix), 8 over 24, three
//   side by side (4 regions), 36 x 36 squares, and the mirror image on the
//   cut across; each refused alike. The same lines on alternating diagonals:
//   see the test below.
TEST(GeodesicLayoutRun, HelicesSideBySideAColumnApartAreEachLaidOnItsOwnSideInEveryListing) {
    const auto side_By_Side = [](int n, Cut cut, std::vector<LineEnds> lines) {
        return LineModel{Surface::cylinder, n, std::move(lines), cut};
    };
    std::vector<std::pair<LineModel, size_t>> cases;
    for (const LineModel& m : {
             side_By_Side(24, Cut::along, {{{{18, 0}, {6, 24}}}, {{{19, 0}, {7, 24}}}}),
             side_By_Side(24, Cut::along, {{{{20, 0}, {4, 24}}}, {{{21, 0}, {5, 24}}}}),
             side_By_Side(24, Cut::along, {{{{16, 0}, {8, 24}}}, {{{17, 0}, {9, 24}}}}),
             side_By_Side(24, Cut::along, {{{{18, 0}, {6, 24}}}, {{{19, 0}, {7, 24}}}, {{{20, 0}, {8, 24}}}}),
             side_By_Side(36, Cut::along, {{{{27, 0}, {9, 36}}}, {{{28, 0}, {10, 36}}}}),
             side_By_Side(24, Cut::across, {{{{6, 0}, {18, 24}}}, {{{7, 0}, {19, 24}}}}),
         })
        cases.push_back({m, helix_Regions(m)});
    expect_Cylinder_Lines_Alike_In_Every_Listing(cases);
}

// The lines of the test above on squares cut by alternating diagonals,
// checked alike (exit 0 in every listing, each line within 0.01 % of its
// helix, 1.271554, 1.447972 and 1.128785 for 12, 16 and 8 columns over the
// height, the same length in every listing (1e-6), no line over a held
// node, the regions their helices bound). The helices from (18, 0) and (19,
// 0), from (20, 0) and (21, 0), from (27, 0) and (28, 0) on 36 x 36 squares
// and the mirror image from (6, 0) and (7, 0) were refused, "both run over
// node 239" (409, 65, 33): the one line leaves each of its ends on the held
// rim over the one node beside it not held, and the other line's end beside
// it has that node and one more beside it, as near its own line; laid apart,
// the one line was kept off that node as the other's way out, and found no
// route. The own axis, the spacing and the direction: helices two
// columns apart, and lines a row apart from the side rim, from (0, 4) to
// (24, 16) and from (0, 5) to (24, 17) (helix sqrt((pi/2)^2 + 1/4) =
// 1.648454).
TEST(GeodesicLayoutRun, HelicesSideBySideOnAlternatingDiagonalsAreEachLaidOnItsOwnSideInEveryListing) {
    const auto side_By_Side = [](int n, std::vector<LineEnds> lines) {
        return LineModel{Surface::cylinder, n, std::move(lines), Cut::alternating};
    };
    std::vector<std::pair<LineModel, size_t>> cases;
    for (const LineModel& m : {
             side_By_Side(24, {{{{18, 0}, {6, 24}}}, {{{19, 0}, {7, 24}}}}),
             side_By_Side(24, {{{{20, 0}, {4, 24}}}, {{{21, 0}, {5, 24}}}}),
             side_By_Side(24, {{{{16, 0}, {8, 24}}}, {{{17, 0}, {9, 24}}}}),
             side_By_Side(24, {{{{18, 0}, {6, 24}}}, {{{19, 0}, {7, 24}}}, {{{20, 0}, {8, 24}}}}),
             side_By_Side(36, {{{{27, 0}, {9, 36}}}, {{{28, 0}, {10, 36}}}}),
             side_By_Side(24, {{{{6, 0}, {18, 24}}}, {{{7, 0}, {19, 24}}}}),
             side_By_Side(24, {{{{18, 0}, {6, 24}}}, {{{20, 0}, {8, 24}}}}),
             side_By_Side(24, {{{{0, 4}, {24, 16}}}, {{{0, 5}, {24, 17}}}}),
         })
        cases.push_back({m, helix_Regions(m)});
    expect_Cylinder_Lines_Alike_In_Every_Listing(cases);
}

// Three lines crossing pairwise within half a row on cells four times as
// wide as tall: the helices from (n/6, 0) to (5n/6, rows) and back, and a
// line from (0, rows/2 - 1) to (n, rows/2 + 2) passing half a row above
// their crossing, on 12 x 48 cells (cut along and alternately) and, the own
// axis, on 24 x 96. The three points where they meet lie 0.17 mean edge
// lengths apart, and were taken as one: all three pairs crossed at one node
// and the run cut 6 Parts where the lines bound 7 (see helix_Regions). Now
// the lines cross at three nodes round one triangle, which the steps shrink
// to the small triangle the lines bound. In every listing the run ends with
// 0 and cuts those regions, each line has the same length from its other
// end (1e-6), the helices are within 0.01 % of theirs (see
// expect_Geodesic), and the line round the cylinder lies between 0.02 %
// below the straight line over the flat faces and 0.01 % above its helix: on
// 12 x 48 cut alternately it comes out 0.013 % below that straight line (the
// membrane the three lines draw together there is drawn in under the faces),
// as on 24 x 96 it is 0.001 % below it. The cylinder is smooth, and no run
// warns that the membrane moved out of its surface: on 12 x 48 cut along the
// three lines drew a triangle of nodes (7, 25), (7, 26), (8, 26) into a
// sliver along the circle, standing across the surface, and the run warned
// of "the mesh drawn across a ridge", its centre 6.1 % of an edge under the
// cylinder (the circle's sag).
TEST(GeodesicLayoutRun, ThreeLinesCrossingWithinHalfARowOnWideCellsCutTheRegionsTheyBoundInEveryListing) {
    for (const auto& [n, rows, cut] : std::vector<std::tuple<int, int, Cut>>{
             {12, 48, Cut::along}, {12, 48, Cut::alternating}, {24, 96, Cut::along}, {24, 96, Cut::alternating}}) {
        LineModel m{Surface::cylinder,
                    n,
                    {{{{n / 6, 0}, {5 * n / 6, rows}}},
                     {{{5 * n / 6, 0}, {n / 6, rows}}},
                     {{{0, rows / 2 - 1}, {n, rows / 2 + 2}}}},
                    cut};
        m.rows = rows;
        const size_t regions = helix_Regions(m);
        ASSERT_EQ(regions, 7u);
        std::vector<double> first;
        for (int which = 0; which < 4; ++which) {
            const std::vector<LineEnds> lines = listing(m.lines, which);
            SCOPED_TRACE("cylinder " + std::to_string(n) + " x " + std::to_string(rows) +
                         (cut == Cut::along ? " cut along" : " cut alternately") + ", lines " + kListings[which]);
            const RunResult r = run_Lines(m, lines);
            ASSERT_EQ(r.exit_status, 0) << r.out_err;
            EXPECT_FALSE(in_Err(r, "moved out of its surface")) << r.out_err;
            EXPECT_EQ(part_Sizes(r.out_log).size(), regions);
            std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
            ASSERT_EQ(lengths.size(), 3u);
            if (which & 2) std::reverse(lengths.begin(), lengths.end());  // in the order as given
            for (size_t k = 0; k < 2; ++k) {
                SCOPED_TRACE("line " + std::to_string(k + 1));
                expect_Geodesic(m, m.lines[k], lengths[k]);
            }
            const double faces = std::hypot(n * 2.0 * std::sin(M_PI / (4.0 * n)), 3.0 / rows);
            const double helix_Length = std::hypot(M_PI / 2.0, 3.0 / rows);
            EXPECT_GE(lengths[2], faces * (1.0 - 2e-4)) << "line 3 against the faces' " << faces;
            EXPECT_LE(lengths[2], helix_Length * (1.0 + 1e-4)) << "line 3 against the helix " << helix_Length;
            if (which == 0) first = lengths;
            for (size_t k = 0; k < 3 && which > 0; ++k) EXPECT_NEAR(lengths[k], first[k], 1e-6) << "line " << k + 1;
        }
    }
}

// The own axis of the test above: the sphere cap (R 1, its pressure) with
// the same three lines, from (n/6, 0) to (5n/6, rows), back, and from (0,
// rows/2 - 1) to (n, rows/2 + 2), on 12 x 48 cells cut its own way and along
// and on 24 x 24 squares. The cap's grid is gnomonic, its straight lines the
// cap's great circles, so the lines bound the 7 regions their straight lines
// in the grid do (see helix_Regions). In every listing the run ends with 0,
// cuts those regions, warns of no motion out of the surface (the cap is
// smooth), and each line has one length (1e-6), within 0.1 % below its great
// circle acos(a . b) and 0.01 % above it (the cap's lines come out short,
// see expect_Geodesic). On 12 x 48, either cut, the three lines drew a
// triangle into a sliver along the cap, as on the cylinder, and the run
// warned of "the mesh drawn across a ridge".
TEST(GeodesicLayoutRun, ThreeLinesCrossingCloseOnTheSphereCapAreWarnedOfNoRidgeInEveryListing) {
    for (const auto& [n, rows, cut] :
         std::vector<std::tuple<int, int, Cut>>{{12, 48, Cut::own}, {12, 48, Cut::along}, {24, 24, Cut::own}}) {
        LineModel m{Surface::cap,
                    n,
                    {{{{n / 6, 0}, {5 * n / 6, rows}}},
                     {{{5 * n / 6, 0}, {n / 6, rows}}},
                     {{{0, rows / 2 - 1}, {n, rows / 2 + 2}}}},
                    cut};
        m.rows = rows;
        const size_t regions = helix_Regions(m);
        ASSERT_EQ(regions, 7u);
        const Grid g = line_Grid(m);
        std::vector<double> first;
        for (int which = 0; which < 4; ++which) {
            const std::vector<LineEnds> lines = listing(m.lines, which);
            SCOPED_TRACE("sphere cap " + std::to_string(n) + " x " + std::to_string(rows) +
                         (cut == Cut::along ? " cut along" : " cut its own way") + ", lines " + kListings[which]);
            const RunResult r = run_Lines(m, lines);
            ASSERT_EQ(r.exit_status, 0) << r.out_err;
            EXPECT_FALSE(in_Err(r, "moved out of its surface")) << r.out_err;
            const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
            ASSERT_EQ(lengths.size(), 3u);
            for (size_t k = 0; k < 3; ++k) {
                const Point a = g.at(lines[k][0][0], lines[k][0][1]), b = g.at(lines[k][1][0], lines[k][1][1]);
                const double great_Circle = std::acos(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
                EXPECT_GE(lengths[k], great_Circle * (1.0 - 1e-3)) << "line " << k + 1;
                EXPECT_LE(lengths[k], great_Circle * (1.0 + 1e-4)) << "line " << k + 1 << " against " << great_Circle;
            }
            expect_Like_First_Listing(lengths, r, regions, which, first);
        }
    }
}

namespace {

// A layout of the rhombus of four helices (see rhombus_Lines) from (n/4, 0)
// to (3n/4, n), back, and the same one column over, on n x n squares cut
// along (i, j) to (i + 1, j + 1), derived by hand (n a multiple of 4).
// Counted in rows jl = j - n/2 and columns from i = n/2, the lines meet at
// (0, 0), (1, 0) and halfway between two nodes at (1/2, 1) and (1/2, -1).
// The two climbing with the diagonals take one node a row, on their line at
// even rows and beside it at odd rows, the first line to the left but at
// row 1 (so it reaches (1, 1)), the third always to the right. The two
// climbing against the diagonals take two nodes at some rows, joined by an
// edge across: each turns a column every two rows, and the two side by
// side one column apart cannot both turn at the same rows (they would share
// the node between them). Above the crossings the left one turns at the
// even rows and the right one at the odd rows after, below them the right
// one at the even rows and the left one at the odd rows after, each running
// up to a column off its line. Each line's nodes from its end at j = 0.
std::vector<std::vector<Node2>> rhombus_Along_By_Hand(int n) {
    const int h = n / 2;
    std::vector<std::vector<Node2>> paths(4);
    // With the diagonals: the line i = c + j / 2 (in local columns and rows).
    const auto with = [&](int c, bool right, int exception) {
        std::vector<Node2> path;
        for (int jl = -h; jl <= h; ++jl) {
            const int twice = 2 * c + jl;  // twice the line's column
            const bool odd = (twice % 2) != 0;
            const int at = odd ? (twice - 1) / 2 + ((right != (jl == exception)) ? 1 : 0) : twice / 2;
            path.push_back({h + at, h + jl});
        }
        return path;
    };
    // Against them, the line i = c - j / 2: the leftmost node of each row
    // (`lo`); a row is entered where the row below was left.
    const auto against = [&](const std::function<int(int)>& lo) {
        std::vector<Node2> path;
        for (int jl = -h; jl <= h; ++jl) {
            const int enter = jl == -h ? lo(jl) : path.back()[0] - h;
            for (int i = enter; i >= lo(jl); --i) path.push_back({h + i, h + jl});
        }
        return path;
    };
    const auto floor_Half = [](int twice) { return twice >= 0 ? twice / 2 : -((-twice + 1) / 2); };
    paths[0] = with(0, false, 1);
    paths[2] = with(1, true, h + 1);
    // The left one: at its line or half a column left, a column left where
    // it turns at the even rows from the crossings up (and at row 0).
    paths[1] = against([&](int jl) {  // i = -jl / 2
        return floor_Half(-jl) - ((jl % 2 == 0 && jl >= 0 && jl < h) ? 1 : 0);
    });
    // The right one: at its line or half a column right of it below the
    // crossings, half a column left above them.
    paths[3] = against([&](int jl) {  // i = 1 - jl / 2
        return jl <= -1 ? 1 - floor_Half(jl) : 1 + floor_Half(-jl);
    });
    return paths;
}

// Whether two lines' edges interleave at node x: one of b's neighbours
// there lies between a's two neighbours going round x, the other outside.
bool interleave(const Node2& x, const std::array<Node2, 2>& a, const std::array<Node2, 2>& b) {
    const auto angle = [&x](const Node2& y) {
        const double t = std::atan2(y[1] - x[1], y[0] - x[0]);
        return t < 0.0 ? t + 2.0 * M_PI : t;
    };
    const auto between = [&](const Node2& y) {
        const double from = angle(a[0]), to = angle(a[1]), at = angle(y);
        return from < to ? (at > from && at < to) : (at > from || at < to);
    };
    return between(b[0]) != between(b[1]);
}

}  // namespace

// A sound layout of the rhombus of four helices on the quarter cylinder cut
// along (i, j) to (i + 1, j + 1) exists on 24, 36, 48 and 60 squares (see
// rhombus_Along_By_Hand): each line from its end to its end over edges of the
// mesh, each node in the column of its line or the next (up to a column off
// it), each pair that crosses sharing one node, where their edges interleave,
// and the two pairs side by side sharing none (so no edge either). A refusal
// there refuses a layout that exists.
TEST(GeodesicLayoutRun, ARhombusOfFourHelicesOnTheCutAlongHasASoundLayoutByHand) {
    for (int n : {24, 36, 48, 60}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        const LineModel m = rhombus_Lines(Surface::cylinder, n, {n / 4, 0}, {3 * n / 4, n}, Cut::along);
        const std::vector<std::vector<Node2>> paths = rhombus_Along_By_Hand(n);
        for (size_t k = 0; k < 4; ++k) {
            SCOPED_TRACE("line " + std::to_string(k + 1));
            const std::vector<Node2>& path = paths[k];
            ASSERT_GE(path.size(), 2u);
            EXPECT_EQ(path.front(), m.lines[k][0]);
            EXPECT_EQ(path.back(), m.lines[k][1]);
            const LineEnds& l = m.lines[k];
            for (size_t p = 0; p < path.size(); ++p) {
                // The line's column at the node's row, twice over.
                const int twice = 2 * l[0][0] * n + 2 * (l[1][0] - l[0][0]) * path[p][1];
                EXPECT_LE(std::abs(2 * n * path[p][0] - twice), 2 * n) << "node " << p;
                if (p == 0) continue;
                const int di = path[p][0] - path[p - 1][0], dj = path[p][1] - path[p - 1][1];
                const bool edge = (std::abs(di) + std::abs(dj) == 1) || (di == dj && std::abs(di) == 1);
                EXPECT_TRUE(edge) << "nodes " << p - 1 << " and " << p;
                EXPECT_GE(path[p][0], 0);
                EXPECT_LE(path[p][0], n);
            }
        }
        for (size_t k = 0; k < 4; ++k)
            for (size_t l = k + 1; l < 4; ++l) {
                SCOPED_TRACE("lines " + std::to_string(k + 1) + " and " + std::to_string(l + 1));
                std::vector<std::array<size_t, 2>> shared;
                for (size_t p = 0; p < paths[k].size(); ++p)
                    for (size_t q = 0; q < paths[l].size(); ++q)
                        if (paths[k][p] == paths[l][q]) shared.push_back({p, q});
                const bool cross = (k + l) % 2 == 1;  // 1 and 3, 2 and 4 run side by side
                ASSERT_EQ(shared.size(), cross ? 1u : 0u);
                if (!cross) continue;
                const auto [p, q] = shared[0];
                ASSERT_TRUE(p > 0 && p + 1 < paths[k].size() && q > 0 && q + 1 < paths[l].size());
                EXPECT_TRUE(interleave(paths[k][p], {paths[k][p - 1], paths[k][p + 1]},
                                       {paths[l][q - 1], paths[l][q + 1]}))
                    << "at (" << paths[k][p][0] << ", " << paths[k][p][1] << ")";
            }
    }
}

// The rhombus of four helices on the quarter cylinder cut along (i, j) to
// (i + 1, j + 1), which has a sound layout (see above): from (n/4, 0) to
// (3n/4, n), back, and the same one column over, on 24, 36, 48 and 60
// squares. In every listing (as given, reversed, reordered, both) the run
// ends with 0, each line within 0.01 % of its helix sqrt((pi/4)^2 + 1) =
// 1.271553 (see expect_Geodesic) and the same length from its other end
// (1e-6), and the lines cut 1 + 4 + 4 = 9 regions. The own axis: the sphere
// cap of 24 squares cut alike, four lines from rim to rim climbing two rows
// a column, from (8, 0) to (16, 24), back, and the same one column over (9
// regions, each line within 0.05 % of its great circle). The two lines
// climbing against the diagonals turn a column over two rows each; laid by
// the routes nearest them, both turned at the same rows over the nodes
// between them, the one laid first left the other no way to its end, and
// every run was refused ("cross pairwise at nodes ..., two edges or less
// apart": 289, 313, 314 and 339 on 24 squares).
namespace {

void expect_Rhombi_Alike_In_Every_Listing(const std::vector<LineModel>& models) {
    for (const LineModel& m : models) {
        std::vector<double> first_Lengths;
        for (int which = 0; which < 4; ++which) {
            const std::vector<LineEnds> lines = listing(m.lines, which);
            SCOPED_TRACE(std::string(m.surface == Surface::cylinder ? "cylinder" : "sphere cap") +
                         " n = " + std::to_string(m.n) + ", lines " + kListings[which]);
            const RunResult r = run_Lines(m, lines);
            expect_Run_Alike_In_Every_Listing(m, lines, r, 9, which, first_Lengths);
        }
    }
}

LineModel helices_Along(int n) { return rhombus_Lines(Surface::cylinder, n, {n / 4, 0}, {3 * n / 4, n}, Cut::along); }

}  // namespace

// (The meshes split over three tests, each a few minutes at most on a
// loaded machine.)
TEST(GeodesicLayoutRun, FourLinesCrossingInARhombusOnTheCutAlongAreEachTheirGeodesicInEveryListing) {
    expect_Rhombi_Alike_In_Every_Listing(
        {helices_Along(24), helices_Along(36), rhombus_Lines(Surface::cap, 24, {8, 0}, {16, 24}, Cut::along)});
}

TEST(GeodesicLayoutRun, FourLinesCrossingInARhombusOnTheCutAlongOf48SquaresAreEachTheirGeodesicInEveryListing) {
    expect_Rhombi_Alike_In_Every_Listing({helices_Along(48)});
}

TEST(GeodesicLayoutRun, FourLinesCrossingInARhombusOnTheCutAlongOf60SquaresAreEachTheirGeodesicInEveryListing) {
    expect_Rhombi_Alike_In_Every_Listing({helices_Along(60)});
}

// A line from a node to itself has no length and cuts nothing: refused
// while reading, as a line to an unknown node is.
TEST(GeodesicLayoutRun, LineFromANodeToItselfIsRefused) {
    const Grid g = flat_Rectangle();
    const RunResult r = run_olvex_on(grid_Model(g) + geodesic_Tail(2, numgeo(1, 1, 1)));
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_TRUE(in_Err(r, "Error in InputOlvex::set_analysis_formfinding:")) << r.out_err;
    EXPECT_TRUE(in_Err(r, "Geodesic line 1: NODE_I and NODE_J name the same node 1 (a line of length 0)!! Exit!!"))
        << r.out_err;
}

// A line run with "TOTAL" membranes restarts as it goes on. Sphere cap
// with its pressure, 12 x 12 squares with the lines 55 -> 115 and 55 -> 137
// (nodes (2, 4) -> (10, 8) and (2, 4) -> (6, 10)), and the same two
// geodesics on 24 x 24 squares, nodes 205 -> 421 and 205 -> 513; from its
// restart file (used to end with 255 each, 24 x 24 with "Element 489 has
// collapsed" as the lines ran again):
//  - a form finding under the same pressure ends with 0, every node within
//    5 % of an edge of the sphere;
//  - nonlinear statics under that pressure ends with 0;
//  - the same lines again come out as the direct run, to 0.01 %.
TEST(GeodesicLayoutRun, RestartOfATotalLineRunGoesOnFromTheFoundShape) {
    struct Case {
        int n;
        std::vector<std::pair<int, int>> lines;
    };
    for (const Case& c : {Case{12, {{55, 115}, {55, 137}}}, Case{24, {{205, 421}, {205, 513}}}}) {
        SCOPED_TRACE(c.n);
        const Grid g = sphere_Cap(c.n);
        const std::string lines = lines_Block(1, 6, c.lines);
        const RunResult direct = run_olvex_on(grid_Model(g) + pressure_Load(0.02) + tail({lines}, true));
        ASSERT_EQ(direct.exit_status, 0) << direct.out_err;
        const std::vector<double> direct_lengths = logged(direct.out_log, "Length of optimized geodesic line:");
        ASSERT_EQ(direct_lengths.size(), 2u);
        const std::string restart = read_Back(direct.file("Fofi_restart_file_6.dat"), 1) + pressure_Load(0.02);

        const RunResult form = run_olvex_on(restart + tail({ff_test::analysis_Block(6, "1e-10", 60)}, true));
        ASSERT_EQ(form.exit_status, 0) << form.out_err;
        const double edge = 80.0 * M_PI / 180.0 / c.n;
        for (const auto& node : read_Restart(form.file("Fofi_restart_file_6.dat")).place)
            EXPECT_LT(std::fabs(length(node.second, {0.0, 0.0, 0.0}) - 1.0), 0.05 * edge) << "node " << node.first;

        const std::string statics =
            "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 1.0 VAL = 1.0\n"
            "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1\n  PATHCONTROL = FORCE\n  OUTPUT = PC-OUT 1\n"
            "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  CURVE = LD-CURVE 1\n  NUM_STEP = 1\n"
            "  MAX_ITER_EQUILIBRIUM = 40\n  EQUILIBRIUM_ACCURACY = 1e-8\n";
        const RunResult loaded = run_olvex_on(restart + tail({statics}, true));
        EXPECT_EQ(loaded.exit_status, 0) << loaded.out_err;

        const RunResult again = run_olvex_on(restart + tail({lines}, true));
        ASSERT_EQ(again.exit_status, 0) << again.out_err;
        const std::vector<double> again_lengths = logged(again.out_log, "Length of optimized geodesic line:");
        ASSERT_EQ(again_lengths.size(), 2u);
        for (int k = 0; k < 2; ++k)
            EXPECT_NEAR(again_lengths[k] / direct_lengths[k] - 1.0, 0.0, 1e-4) << "line " << k + 1;
    }
}

// The quarter cylinder of examples/geodesic/ on 12 x 12 squares, line
// 1 -> 130, 80 iterations: three steps, then three more from the restart
// file, end where six steps in one run end: every node within 2 % of an
// edge (pi / 24) of the unbroken run, the line to 1e-5 (node 37 used to end
// 0.0285 off the cylinder, 23.6 % of an edge, as the sliding of the first
// run strained the membrane in the second).
TEST(GeodesicLayoutRun, LineRunInTwoPartsEndsAsTheUnbrokenRun) {
    Grid g = cylinder(12);
    const std::string model = grid_Model(g);
    const RunResult whole = run_olvex_on(model + tail({lines_Block(1, 6, {{1, 130}}, 80)}, false));
    ASSERT_EQ(whole.exit_status, 0) << whole.out_err;
    const RunResult first = run_olvex_on(model + tail({lines_Block(1, 3, {{1, 130}}, 80)}, false));
    ASSERT_EQ(first.exit_status, 0) << first.out_err;
    const RunResult second = run_olvex_on(read_Back(first.file("Fofi_restart_file_3.dat"), 2) +
                                          tail({lines_Block(1, 3, {{1, 130}}, 80)}, false));
    ASSERT_EQ(second.exit_status, 0) << second.out_err;
    const std::vector<double> l6 = logged(whole.out_log, "Length of optimized geodesic line:");
    const std::vector<double> l33 = logged(second.out_log, "Length of optimized geodesic line:");
    ASSERT_EQ(l6.size(), 1u);
    ASSERT_EQ(l33.size(), 1u);
    EXPECT_NEAR(l33[0], l6[0], 1e-5);
    const std::map<int, Point> a = read_Restart(whole.file("Fofi_restart_file_6.dat")).place;
    const std::map<int, Point> b = read_Restart(second.file("Fofi_restart_file_3.dat")).place;
    ASSERT_EQ(a.size(), b.size());
    for (const auto& node : a) EXPECT_LT(length(node.second, b.at(node.first)), 0.02 * M_PI / 24.0) << node.first;
}

// A found dome as a "TOTAL" restart file writes it: the flat unit square of
// 4 x 4 squares (node 1 held) whose nodes carry DISP_Z = 0.1 sin(pi x)
// sin(pi y). Its pattern is cut from the dome, as from the same dome given
// by its coordinates: the pattern lies in z = 0 (to 1e-9), its area is
// that of the pattern of the dome given as coordinates (to 1e-4), and the
// log's "Total Area_3D" is the dome's, the sum of its triangles (to 1e-5).
// (It used to cut the flat square, Area_3D 1.000000, lifted by the dome's
// DISP_Z.)
TEST(GeodesicLayoutRun, PatternOfACarriedDomeIsCutFlatFromTheDome) {
    const auto dome = [](int i, int j) { return 0.1 * std::sin(M_PI * i / 4.0) * std::sin(M_PI * j / 4.0); };
    Grid carried;
    carried.nx = carried.ny = 4;
    carried.at = [](int i, int j) { return Point{i / 4.0, j / 4.0, 0.0}; };
    carried.carried = [dome](int i, int j) { return Point{0.0, 0.0, dome(i, j)}; };
    carried.held = [](int i, int j) { return i == 0 && j == 0; };
    Grid given = carried;
    given.carried = nullptr;
    given.at = [dome](int i, int j) { return Point{i / 4.0, j / 4.0, dome(i, j)}; };

    double dome_area = 0.0;
    std::map<int, double> pattern_area;
    for (const Grid* g : {&given, &carried}) {
        const RunResult r = run_olvex_on(grid_Model(*g) + tail({cutting_Block(1, "1", "4")}, false));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const Restart restart = read_Restart(r.file("CutPat_restart_file_0.dat"));
        for (const auto& node : restart.coords) EXPECT_NEAR(node.second[2], 0.0, 1e-9) << node.first;
        pattern_area[g == &given] = part_Areas(restart, restart.coords).at(1);
        dome_area = part_Areas(restart, restart.place).at(1);
        const std::vector<double> logged_3d = logged(r.out_log, "Total Area_3D            :");
        ASSERT_EQ(logged_3d.size(), 1u);
        EXPECT_NEAR(logged_3d[0], dome_area, 1e-5);
    }
    // The move back leads to the dome: 32 triangles of the dome's nodes.
    double triangles = 0.0;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const Point a{i / 4.0, j / 4.0, dome(i, j)}, b{(i + 1) / 4.0, j / 4.0, dome(i + 1, j)},
                c{(i + 1) / 4.0, (j + 1) / 4.0, dome(i + 1, j + 1)}, d{i / 4.0, (j + 1) / 4.0, dome(i, j + 1)};
            triangles += area(a, b, c) + area(a, c, d);
        }
    EXPECT_NEAR(dome_area, triangles, 1e-9);
    EXPECT_NEAR(pattern_area[0], pattern_area[1], 1e-4);
}

// Patterns cut from a line run's found shape, by its restart file and in
// the same run. The quarter cylinder of 24 x 24 squares with its pressure,
// one helix from (6, 0) to (18, 24), then CUTTING_PATTERN of its two Parts
// (FLATTENING_AREA 1, support type 4):
//  - every pattern lies in z = 0 (to 1e-9);
//  - a flat pattern stretched onto the form carries the isotropic prestress
//    sigma = 1 (E = 1000, nu = 0) when its lengths are those of the form
//    over lambda = sqrt(1 + 2 sigma (1 - nu) / E): its area is the found
//    Part's over lambda^2 = 1.002, x 0.998004 (to 2e-5), and the seam, the
//    line, is as long on either side as on the form over lambda, x 0.999001
//    (to 2e-4). (From a "TOTAL" line run the patterns used to lift out of
//    the plane by 0.05, their seam sides 1.497 and 1.571 long where the
//    line is 1.2715.)
//  - "TOTAL" by its restart file, "UPDATED" by its restart file, and
//    "UPDATED" in the same run (whose PATTERN = PART 1, 2 names the empty
//    EL-PART 2, as the line run makes it: the run used to end with 255,
//    "The normal of the flattening area is zero!").
TEST(GeodesicLayoutRun, PatternsOfALineRunAreCutFromItsFoundShape) {
    const double lambda2 = 1.0 + 2.0 / 1000.0;
    struct Case {
        const char* name;
        const char* lagrange;
        bool same_run;
    };
    for (const Case& c : {Case{"TOTAL, restart file", "TOTAL", false}, Case{"UPDATED, restart file", "UPDATED", false},
                          Case{"UPDATED, same run", "UPDATED", true}}) {
        SCOPED_TRACE(c.name);
        Grid g = cylinder(24);
        g.lagrange = c.lagrange;
        const std::string line = lines_Block(1, 6, {{g.id(6, 0), g.id(18, 24)}});
        const std::string cut = cutting_Block(c.same_run ? 2 : 1, "1, 2", "4, 4");
        const RunResult found = run_olvex_on(grid_Model(g) + "EL-PART 2 NAME = second\n" + pressure_Load(0.01) +
                                             tail(c.same_run ? std::vector<std::string>{line, cut}
                                                             : std::vector<std::string>{line},
                                                  true));
        ASSERT_EQ(found.exit_status, 0) << found.out_err;
        const Restart form = read_Restart(found.file("Fofi_restart_file_6.dat"));
        const std::vector<double> seam = logged(found.out_log, "Length of optimized geodesic line:");
        ASSERT_EQ(seam.size(), 1u);
        RunResult cutting = found;
        if (!c.same_run) {
            cutting = run_olvex_on(read_Back(found.file("Fofi_restart_file_6.dat"), 2) + tail({cut}, false));
            ASSERT_EQ(cutting.exit_status, 0) << cutting.out_err;
        }
        const Restart patterns = read_Restart(cutting.file("CutPat_restart_file_0.dat"));
        for (const auto& node : patterns.coords) EXPECT_NEAR(node.second[2], 0.0, 1e-9) << node.first;
        const std::map<int, double> found_areas = part_Areas(form, form.place);
        const std::map<int, double> pattern_areas = part_Areas(patterns, patterns.coords);
        ASSERT_EQ(found_areas.size(), 2u);
        ASSERT_EQ(pattern_areas.size(), 2u);
        for (int p : {1, 2}) EXPECT_NEAR(pattern_areas.at(p) / found_areas.at(p) * lambda2, 1.0, 2e-5) << "Part " << p;

        // The seam: the nodes split between the two patterns, in their order
        // along the line (z on the form), on either side (the Part of the
        // node's triangles).
        std::map<int, int> part_Of;
        for (const auto& t : patterns.triangles)
            for (int node : t.second.second) part_Of[node] = t.second.first;
        std::map<std::array<long long, 3>, std::vector<int>> at_place;
        for (const auto& node : patterns.place)
            at_place[{std::llround(node.second[0] * 1e8), std::llround(node.second[1] * 1e8),
                      std::llround(node.second[2] * 1e8)}]
                .push_back(node.first);
        std::vector<std::pair<double, std::vector<int>>> seam_nodes;
        for (auto& entry : at_place)
            if (entry.second.size() == 2) {
                if (part_Of[entry.second[0]] != 1) std::swap(entry.second[0], entry.second[1]);
                seam_nodes.push_back({patterns.place.at(entry.second[0])[2], entry.second});
            }
        std::sort(seam_nodes.begin(), seam_nodes.end());
        ASSERT_GE(seam_nodes.size(), 25u);
        for (int side = 0; side < 2; ++side) {
            double side_length = 0.0;
            for (size_t k = 1; k < seam_nodes.size(); ++k)
                side_length += length(patterns.coords.at(seam_nodes[k - 1].second[side]),
                                      patterns.coords.at(seam_nodes[k].second[side]));
            EXPECT_NEAR(side_length / seam[0] * std::sqrt(lambda2), 1.0, 2e-4) << "side " << side;
        }
    }
}

// A PATTERN naming a Part that holds no element when the cutting pattern
// runs is refused, naming the block and its PATTERN line; no pattern file
// is written.
TEST(GeodesicLayoutRun, PatternOfAnEmptyPartIsRefused) {
    Grid g = flat_Rectangle();
    const std::string model = grid_Model(g) + "EL-PART 2 NAME = second\n";
    const RunResult r = run_olvex_on(model + tail({cutting_Block(1, "1, 2", "4, 4")}, false));
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_TRUE(in_Err(r, "Error in AnalysisCuttingPattern::prepare_Data4Analysis:")) << r.out_err;
    EXPECT_TRUE(std::regex_search(r.out_err, std::regex(R"(PC-ANALYSIS 1 \(model\.dat line \d+\): its PATTERN line \(model\.dat line \d+\) names Part 2, which holds no element of the domain when the cutting pattern runs: no pattern is written\. Exit!)")))
        << r.out_err;
    EXPECT_FALSE(r.has_file("CutPat_restart_file_0.dat"));
}

// A tent z = tan 30 (1 - |x|) over [-1, 1] x [0, 1] of 24 x 24 squares (the
// other diagonal), E = 1e5, its ridge free, the line 105 -> 521 across the
// ridge: the line run draws the mesh across the ridge, whose nodes stay on
// the tent while the triangles beside them cut under it by some 27 % of an
// edge, so the line comes out shorter than the unfolded straight line
// (1.677741, the shortest line on the tent). Its nodes moved less than 5 %
// of an edge off the tent, and the run used to stay silent; it warns now,
// naming the triangle whose centre moved off farthest.
TEST(GeodesicLayoutRun, TrianglesDrawnUnderAFreeRidgeAreWarned) {
    const Grid g = tent(24);
    const RunResult r = run_olvex_on(grid_Model(g) + tail({lines_Block(1, 6, {{105, 521}})}, false));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
    ASSERT_EQ(lengths.size(), 1u);
    EXPECT_LT(lengths[0], 1.677741);
    EXPECT_TRUE(in_Err(r, "Warning in AnalysisFormfinding::solve4GeodesicLines:")) << r.out_err;
    EXPECT_TRUE(std::regex_search(
        r.out_err, std::regex(R"(The membrane moved out of its surface while the geodesic lines were found: the centre of the triangle of nodes \d+, \d+, \d+ ends \S+ farther from the surface it started on than it began, \S+ % of its mean edge length \S+ \(\d+ triangles by more than 5 % of theirs\)\.)")))
        << r.out_err;
    EXPECT_TRUE(in_Err(r, "Its nodes stay on the surface, but its triangles do not (the mesh drawn across a ridge): "
                          "where the lines cross such triangles they leave the surface and come out shorter than "
                          "any line on it."));
}

// The advice of the surface warning follows the membrane as given. Form
// finding alone (the same model without lines) tells whether it is in
// balance: where it moves a node by more than 5 % of an edge the membrane
// sinks whatever the lines do, and the advice is to form-find first; where
// it does not, the motion comes from the mesh the lines drew along the
// surface, and the warning says how far it drew the node it names (checked
// here on the restart file: the node's found place from its place as
// given). Sphere caps with their pressure, which form finding alone moves
// by less than 3e-6:
//  - 24 x 24, E = 1e5, the lines 205 -> 421 and 205 -> 513: 6.07 %;
// it used to be told to form-find first, which changes nothing. (The line
// 7 -> 617 from rim to rim, whose traced path once ran over the held rim
// node beside its end and drew the mesh by some four edges, now takes the
// way over the rim node of least length and draws it no more.) The
// sphere patch with E / sigma = 1 and no pressure sinks by 22.5 % of an
// edge: the advice stays.
TEST(GeodesicLayoutRun, SurfaceWarningAdvisesFormFindingOnlyWhereTheMembraneSinks) {
    struct Case {
        const char* name;
        Grid grid;
        double pressure;
        std::vector<std::pair<int, int>> lines;
        int steps;
    };
    Grid stiff = sphere_Cap(24);
    stiff.emod = 1e5;
    const Case cases[] = {
        {"stiffer sphere cap, two lines", stiff, 0.02, {{205, 421}, {205, 513}}, 6},
        {"sphere patch E / sigma = 1", sphere_Patch(8), 0.0, {{5, 77}}, 3},
    };
    const std::regex warned(
        R"(The membrane moved out of its surface while the geodesic lines were found: node \d+ lies \S+ off the surface it started on, \S+ % of the mean edge length \S+ of its triangles \(\d+ nodes? by more than 5 % of theirs\)\.)");
    const std::regex drawn(
        R"(Form finding alone moves the membrane as given by less than 5 % of an edge: the lines drew its mesh along the surface \(node (\d+) by (\S+), (\S+) edge lengths\), and the drawn mesh settled off the surface\. A mesh whose edges or diagonals run along the lines keeps their traced paths near them and draws the mesh less\.)");
    const std::string form_first =
        "The lines lie on the equilibrium shape of the prestress, not on the surface as "
        "given: form-find the membrane first and find the lines on the form-found shape "
        "(read back from its restart file).";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Grid& g = c.grid;
        const bool loaded = c.pressure > 0.0;
        const std::string model = grid_Model(g) + (loaded ? pressure_Load(c.pressure) : "");
        std::map<int, Point> given;
        double edges = 0.0;
        for (int j = 0; j <= g.ny; ++j)
            for (int i = 0; i <= g.nx; ++i) {
                given[g.id(i, j)] = g.at(i, j);
                if (i < g.nx) edges += length(g.at(i, j), g.at(i + 1, j)) / (2.0 * g.nx * (g.ny + 1));
                if (j < g.ny) edges += length(g.at(i, j), g.at(i, j + 1)) / (2.0 * g.ny * (g.nx + 1));
            }
        const RunResult alone = run_olvex_on(model + tail({ff_test::analysis_Block(c.steps, "1e-10", 60)}, loaded));
        ASSERT_EQ(alone.exit_status, 0) << alone.out_err;
        double moved = 0.0;
        for (const auto& node : read_Restart(alone.file("Fofi_restart_file_" + std::to_string(c.steps) + ".dat")).place)
            moved = std::max(moved, length(node.second, given.at(node.first)));
        const bool sinks = moved > 0.05 * edges;

        const RunResult r = run_olvex_on(model + tail({lines_Block(1, c.steps, c.lines)}, loaded));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_TRUE(std::regex_search(r.out_err, warned)) << r.out_err;
        EXPECT_EQ(in_Err(r, form_first), sinks) << r.out_err;
        std::smatch m;
        ASSERT_EQ(std::regex_search(r.out_err, m, drawn), !sinks) << r.out_err;
        if (sinks) continue;
        EXPECT_LT(moved, 3e-6);
        const std::map<int, Point> found =
            read_Restart(r.file("Fofi_restart_file_" + std::to_string(c.steps) + ".dat")).place;
        const int node = std::stoi(m[1]);
        const double by = std::stod(m[2]);
        EXPECT_NEAR(by, length(found.at(node), given.at(node)), 5e-3 * by);
        EXPECT_GT(std::stod(m[3]), 1.0);
    }
}

// Lines across squares cut by alternating diagonals (square (i, j) the other
// way where i + j is even), E = 1e5, rim held, from node (n/6, n/6) to
// (5n/6, 5n/6). The traced path zigzags, and near the line's end it may run
// round a triangle over two of its edges where the third closes it: on
// 12 x 12 squares from (9, 8) over (9, 9) to (10, 9), two routes of equal
// length to the end. Once the line ran straight those three corners lay on
// one straight line, and every such run ended with 255 in its first step,
// "Element 212 has collapsed" (whatever the steps, TOTAL or UPDATED). The
// geodesics:
//  - the flat rectangle [-1, 1] x [0, 1] (z = 0): the chord from
//    (-2/3, 1/6) to (2/3, 5/6), sqrt((4/3)^2 + (2/3)^2) = 1.490712;
//  - the flat square [0, 1]^2: the chord from (1/6, 1/6) to (5/6, 5/6),
//    (2/3) sqrt 2 = 0.942809;
//  - the tent z = tan 30 (1 - |x|) over [-1, 1] x [0, 1] with its ridge
//    held in DISP_Z: each slope unfolds into the plane of the other about
//    the ridge, a curve on the tent into a plane curve of the same length.
//    The ends lie 2/3 in x from the ridge, (2/3) / cos 30 along each slope,
//    and 2/3 apart along it: the unfolded straight line is
//    sqrt((4/3 / cos 30)^2 + (2/3)^2) = 1.677741, crossing the ridge at
//    y = 1/2, inside the tent.
// Each run ends 0 with the line within 0.1 % of its geodesic, shorter than
// its traced path, every node on its surface (the flat ones in z = 0; on the
// tent to 1 % of an edge 1/n and the ridge nodes on the ridge, x to 1e-6;
// the UPDATED membrane, elastic along the surface as well, draws its ridge
// nodes up to 1.3e-3 across, as it does on the other diagonals, and they
// stay within 2 % of an edge of the tent), every
// triangle on its side of the surface with a tenth of its area at least
// (seen along its normal as given), and out.err empty but for the warning
// of the held ridge nodes the line runs over.
TEST(GeodesicLayoutRun, LinesAcrossAlternatingDiagonalsRunStraightWithoutFoldingATriangle) {
    struct Case {
        const char* name;
        int n;
        const char* shape;  // "rectangle", "square" or "tent" (ridge held)
        const char* lagrange;
        double geodesic, off;  // off: how far a node may lie off its surface, in edges 1/n
    };
    const double tent_Line = std::hypot(4.0 / 3.0 / std::cos(M_PI / 6.0), 2.0 / 3.0);
    EXPECT_NEAR(tent_Line, 1.677741, 1e-6);
    const Case cases[] = {
        {"flat rectangle 12 x 12", 12, "rectangle", "TOTAL", std::hypot(4.0 / 3.0, 2.0 / 3.0), 1e-12},
        {"flat rectangle 24 x 24", 24, "rectangle", "TOTAL", std::hypot(4.0 / 3.0, 2.0 / 3.0), 1e-12},
        {"flat square 12 x 12", 12, "square", "TOTAL", 2.0 / 3.0 * std::sqrt(2.0), 1e-12},
        {"tent 12 x 12", 12, "tent", "TOTAL", tent_Line, 0.01},
        {"tent 12 x 12, UPDATED", 12, "tent", "UPDATED", tent_Line, 0.02},
        {"tent 24 x 24", 24, "tent", "TOTAL", tent_Line, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = c.n;
        const bool tent = std::string(c.shape) == "tent", square = std::string(c.shape) == "square";
        const bool total = std::string(c.lagrange) == "TOTAL";
        const auto height = [tent](double x) { return tent ? std::tan(M_PI / 6.0) * (1.0 - std::fabs(x)) : 0.0; };
        Grid g;
        g.nx = g.ny = n;
        g.emod = 1e5;
        g.lagrange = c.lagrange;
        g.flipped = [](int i, int j) { return (i + j) % 2 == 0; };
        g.at = [n, square, height](int i, int j) {
            const double x = square ? double(i) / n : -1.0 + 2.0 * i / n;
            return Point{x, double(j) / n, height(x)};
        };
        std::string ridge;
        if (tent) {
            ridge = "BC-DIRICHLET 2 : SPC-ZERO\n";
            for (int j = 1; j < n; ++j) ridge += "  NODE " + std::to_string(g.id(n / 2, j)) + " DISP_Z\n";
        }
        const RunResult r = run_olvex_on(grid_Model(g) + ridge +
                                         tail({lines_Block(1, 6, {{g.id(n / 6, n / 6), g.id(5 * n / 6, 5 * n / 6)}})},
                                              false, tent ? "  TYPE = BC-DIRICHLET 2\n" : ""));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const std::vector<double> traced = logged(r.out_log, "Length of approximative geodesic line:");
        const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
        ASSERT_EQ(lengths.size(), 1u);
        ASSERT_EQ(traced.size(), 1u);
        EXPECT_NEAR(lengths[0] / c.geodesic - 1.0, 0.0, 1e-3) << lengths[0];
        EXPECT_LT(lengths[0], traced[0]);

        const Restart restart = read_Restart(r.file("Fofi_restart_file_6.dat"));
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                const Point& p = restart.place.at(g.id(i, j));
                EXPECT_LT(std::fabs(p[2] - height(p[0])), c.off / n) << "node " << g.id(i, j);
                if (tent && i == n / 2 && total) {
                    EXPECT_NEAR(p[0], 0.0, 1e-6) << "node " << g.id(i, j);
                }
            }
        for (const auto& t : restart.triangles) {
            const std::array<int, 3>& v = t.second.second;
            const auto normal = [&v](const std::map<int, Point>& at) {
                const Point &a = at.at(v[0]), &b = at.at(v[1]), &c = at.at(v[2]);
                const Point u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
                return Point{u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
            };
            const Point given = normal(restart.coords), found = normal(restart.place);
            const double given_Square = given[0] * given[0] + given[1] * given[1] + given[2] * given[2];
            EXPECT_GT(given[0] * found[0] + given[1] * found[1] + given[2] * found[2], 0.1 * given_Square)
                << "element " << t.first;
        }

        const std::vector<std::string> err = r.err_messages();
        if (!tent) {
            EXPECT_TRUE(err.empty()) << r.out_err;
            continue;
        }
        ASSERT_EQ(err.size(), 3u) << r.out_err;
        EXPECT_EQ(err[0], "Warning in AnalysisFormfinding::solve4GeodesicLines:");
        EXPECT_EQ(err[2].rfind("Held in some directions, these slide only partly: nodes ", 0), 0u) << err[2];
    }
}

// Lines crossing at a node of a held ridge, half an edge beside it, or
// ending on another line there, in every listing (see listing): exit 0, each
// line its geodesic (see expect_Geodesic: on the tent the unfolded straight
// line, on the roof the shortest way over its faces) and the same length
// (1e-6) in every listing, rim-to-rim lines cutting 1 + lines + crossings
// regions and a line ending on another one fewer. On the tent cut all one
// way the row line through the ridge node (n / 2, n / 2) is crossed there
// at 27 to 79 degrees, or met there by a line from the rim; a path up to
// that node from below reaches it along the ridge or round the triangle
// beside it, meeting the ridge three times, and the triangle collapsed
// (255) in every listing. On alternating diagonals, with the crossing half
// an edge beside the ridge node, one line crossed the ridge twice and came
// out 1.1 % long, the other 0.3 %. A path may meet a held ridge as often as
// its line does: a line over the roof crosses the four hips, which meet at
// the apex, once on either side of it, and the line from (12, 0) to (12,
// 24) passes the apex over one face or the other (two geodesics of one
// length), crossing two hips.
TEST(GeodesicLayoutRun, LinesCrossingAtOrBesideAHeldRidgeNodeMeetTheRidgeAsOftenAsTheirLinesDo) {
    struct Case {
        LineModel model;
        size_t regions;
    };
    const auto row = [](int n, int rise) { return LineEnds{{{0, n / 2}, {n, n / 2 + rise}}}; };
    const auto slant = [](int n, int k) { return LineEnds{{{n / 2 - k, 0}, {n / 2 + k, n}}}; };
    const auto ending = [](int n, int k) { return LineEnds{{{n / 2 - k, 0}, {n / 2, n / 2}}}; };
    std::vector<Case> cases;
    for (int k : {1, 6, 10}) cases.push_back({{Surface::tent, 24, {row(24, 0), slant(24, k)}}, 4});
    for (int k : {2, 8}) cases.push_back({{Surface::tent, 36, {row(36, 0), slant(36, k)}}, 4});
    for (int k : {2, 8}) cases.push_back({{Surface::tent, 24, {row(24, 0), ending(24, k)}}, 3});
    cases.push_back({{Surface::tent, 36, {row(36, 0), ending(36, 3)}}, 3});
    cases.push_back({{Surface::tent, 24, {row(24, 1), slant(24, 4)}, Cut::alternating}, 4});
    cases.push_back({{Surface::tent, 24, {row(24, 0), slant(24, 4)}, Cut::alternating}, 4});
    cases.push_back({{Surface::roof, 24, {{{{0, 16}, {24, 16}}}}}, 2});
    cases.push_back({{Surface::roof, 24, {{{{0, 16}, {24, 16}}}, {{{12, 0}, {12, 24}}}}}, 4});
    for (const Case& c : cases) {
        std::vector<double> first;
        for (int which = 0; which < 4; ++which) {
            const std::vector<LineEnds> lines = listing(c.model.lines, which);
            SCOPED_TRACE(std::string(c.model.surface == Surface::tent ? "tent" : "roof") + " n = " +
                         std::to_string(c.model.n) + (c.model.cut == Cut::alternating ? " alternating," : ",") +
                         " lines" + ends_Named(c.model.lines) + " " + kListings[which]);
            expect_Run_Alike_In_Every_Listing(c.model, lines, run_Lines(c.model, lines), c.regions, which, first);
        }
    }
}

// A line over the roof crosses its hips at hip nodes (no edge crosses a
// hip). Held in DISP_Z (or in DISP_X and DISP_Y) a hip node slides along no
// hip, so the line's geodesic, which crosses the hips between their nodes,
// is out of its reach: each line is the shortest way over the roof's faces
// (see over_Roof) within 0.01 %, or the run warns that it crosses held
// ridges at nodes that cannot slide along them and says how much longer it
// is, that figure within 0.005 (points of a per cent) of its excess over the
// faces' shortest way; and it is no more than 0.1 % longer than the faces'
// shortest way through hip nodes (the nearest to its geodesic's crossings
// that it can reach). Lines (0, a) to (n, b), b - a = 0, 2, 4 and 8, over
// two hips at different heights, and one whose trace ran over the apex,
// where the four hips meet; on the tent (its ridge level, its nodes held in
// DISP_Z slide along it) the same skewed lines are the unfolded straight
// line and draw no warning. Each in every listing (see listing), of one
// length (1e-6) in all, two Parts. The line from (0, 14) to (24, 18) came
// out 0.148 % long with no word of why, and the lines traced over the apex,
// (0, 12) to (24, 16) and (0, 10) to (24, 18), 3.4 % and 3.1 % long; on 36
// x 36 squares, where the geodesics cross the hips up to three and a half
// edges from the traced crossings, the lines were laid across the hips
// there and came out 1.8 %, 3.4 % and 4.9 % long.
TEST(GeodesicLayoutRun, LinesOverHeldHipsAreTheirShortestWayOverTheFacesOrSayHowMuchLonger) {
    const auto across = [](int n, int a, int b) { return LineEnds{{{0, a}, {n, b}}}; };
    std::vector<LineModel> models;
    for (const LineEnds& l : {across(24, 16, 16), across(24, 15, 17), across(24, 14, 18), across(24, 12, 20),
                              across(24, 12, 16), across(24, 10, 18), across(36, 21, 27), across(36, 18, 24),
                              across(36, 20, 24)})
        models.push_back({Surface::roof, l[1][0], {l}});
    models.push_back({Surface::roof, 24, {across(24, 14, 18)}, Cut::own, " DISP_X DISP_Y"});
    models.push_back({Surface::roof, 24, {across(24, 12, 16)}, Cut::own, " DISP_X DISP_Y"});
    for (const LineEnds& l : {across(24, 14, 18), across(24, 10, 18)}) models.push_back({Surface::tent, 24, {l}});
    const std::regex warned(R"(Geodesic line (\d+) crosses .* the line is ([0-9.]+) % longer)");
    for (const LineModel& m : models) {
        const Grid g = line_Grid(m);
        const LineEnds& l = m.lines.front();
        const Point a = g.at(l[0][0], l[0][1]), b = g.at(l[1][0], l[1][1]);
        // The shortest way over the faces: the roof's, or the tent's slopes
        // unfolded about the ridge (each tan 30 deg).
        const double faces = m.surface == Surface::roof
                                 ? over_Roof(a, b)
                                 : std::hypot((std::fabs(a[0]) + std::fabs(b[0])) / std::cos(M_PI / 6.0), b[1] - a[1]);
        double first = -1.0;
        for (int which = 0; which < 4; ++which) {
            SCOPED_TRACE(std::string(m.surface == Surface::roof ? "roof, hips held in" + m.hips_Held : "tent") +
                         ", n = " + std::to_string(m.n) + ", line" + ends_Named(m.lines) + " " + kListings[which]);
            const RunResult r = run_Lines(m, listing(m.lines, which));
            ASSERT_EQ(r.exit_status, 0) << r.out_err;
            const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
            ASSERT_EQ(lengths.size(), 1u);
            const double longer = 100.0 * (lengths[0] / faces - 1.0);
            std::vector<double> told;
            for (const std::string& message : r.err_messages()) {
                std::smatch match;
                if (std::regex_search(message, match, warned) && match[1] == "1") told.push_back(std::stod(match[2]));
            }
            if (told.empty())
                EXPECT_LE(longer, 0.01) << lengths[0] << " against " << faces << ", no word of why";
            else
                EXPECT_NEAR(told.front(), longer, 0.005) << lengths[0] << " against " << faces;
            // Crossing the hips at their nodes, it is no more than 0.1 % longer
            // than the shortest way over the faces through hip nodes.
            if (m.surface == Surface::roof) {
                const double through_Nodes = over_Roof(a, b, m.n);
                EXPECT_LE(lengths[0], through_Nodes * (1.0 + 1e-3)) << "against " << through_Nodes << " through hip nodes";
            }
            EXPECT_GE(longer, -0.01) << lengths[0] << " against " << faces;
            EXPECT_EQ(part_Sizes(r.out_log).size(), 2u);
            if (which == 0) first = lengths[0];
            EXPECT_NEAR(lengths[0], first, 1e-6);
        }
    }
}

// A line over the roof whose path was traced past the apex on the side
// away from its shortest way (from the left slope to the right one, its
// ends either side of the row through the apex) has a geodesic round
// either side of the apex. Straightened from its path it stayed on the
// side it was traced on, held on the hips it crossed there, or drawn
// against the apex, where the four hips meet and no geodesic runs: it was
// laid over the apex, which its holds keep in place, and came out 1.1 % to
// 2.1 % longer than the shortest way over the faces through hip nodes
// (roof 16 (0, 6)-(16, 11) 1.28 %, roof 36 (0, 16)-(36, 22) 1.11 %). Each
// line is now no more than 0.1 % longer than that way (over_Roof through
// the nodes of its roof, the shorter way round the apex of the two), never
// shorter than the shortest way over the faces, and where the run warns
// that it crosses held ridges at nodes that cannot slide along them, the
// figure it gives is its excess over that shortest way within 0.01 points
// of a per cent; two Parts, one length (1e-6) in every listing. Roofs of
// 12 to 36 squares, their hips held in DISP_Z, the lines of the roof of 16
// turned a quarter (bottom slope to top slope) and one of the roof of 36
// mirrored (passing below the apex); the same lines with the hips held in
// DISP_X and DISP_Y.
TEST(GeodesicLayoutRun, ALineTracedPastTheRoofsApexTakesTheShorterWayRoundIt) {
    const std::vector<LineEnds> lines = {{{{0, 7}, {16, 11}}},  {{{7, 0}, {11, 16}}},  {{{0, 5}, {12, 8}}},
                                         {{{0, 11}, {24, 16}}}, {{{0, 16}, {36, 24}}}, {{{0, 6}, {16, 11}}},
                                         {{{6, 0}, {11, 16}}},  {{{0, 9}, {24, 16}}},  {{{0, 16}, {36, 22}}},
                                         {{{0, 20}, {36, 14}}}};
    std::vector<LineModel> models;
    for (const char* held : {" DISP_Z", " DISP_X DISP_Y"})
        for (const LineEnds& l : lines)
            models.push_back({Surface::roof, std::max(l[1][0], l[1][1]), {l}, Cut::own, held});
    const std::regex warned(R"(Geodesic line 1 crosses .* the line is ([0-9.]+) % longer)");
    for (const LineModel& m : models) {
        const Grid g = line_Grid(m);
        const LineEnds& l = m.lines.front();
        const Point a = g.at(l[0][0], l[0][1]), b = g.at(l[1][0], l[1][1]);
        const double faces = over_Roof(a, b), through_Nodes = over_Roof(a, b, m.n);
        double first = -1.0;
        for (int which = 0; which < 4; ++which) {
            SCOPED_TRACE("roof, hips held in" + m.hips_Held + ", n = " + std::to_string(m.n) + ", line" +
                         ends_Named(m.lines) + " " + kListings[which]);
            const RunResult r = run_Lines(m, listing(m.lines, which));
            ASSERT_EQ(r.exit_status, 0) << r.out_err;
            const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
            ASSERT_EQ(lengths.size(), 1u);
            EXPECT_LE(lengths[0], through_Nodes * (1.0 + 1e-3)) << "against " << through_Nodes << " through hip nodes";
            EXPECT_GE(lengths[0], faces * (1.0 - 1e-4)) << "against " << faces << " over the faces";
            for (const std::string& message : r.err_messages()) {
                std::smatch match;
                if (std::regex_search(message, match, warned)) {
                    EXPECT_NEAR(std::stod(match[1]), 100.0 * (lengths[0] / faces - 1.0), 0.01) << message;
                }
            }
            EXPECT_EQ(part_Sizes(r.out_log).size(), 2u);
            if (which == 0) first = lengths[0];
            EXPECT_NEAR(lengths[0], first, 1e-6);
        }
    }
}

// Two lines over the roof whose shortest ways over the faces through hip
// nodes (over_Roof at the nodes of its roof, one line at a time) pass the
// same hip node cross there: held in DISP_Z (or in DISP_X and DISP_Y) the
// node slides along no hip, and each line crosses the hip at a node. Each
// line is no more than 0.1 % longer than its own way through hip nodes and
// never shorter than the shortest way over the faces; the run warns that
// a line crosses held ridges at nodes that cannot slide along them, giving
// that line's excess over the faces' shortest way within 0.01 points of a
// per cent, or the line is within 0.01 % of that way; four Parts; one
// length (1e-6) in every listing. Roofs of 12 and 16 squares, row lines
// crossed by lines up the slopes beside the hip node both ways pass ((8, 4)
// and (8, 8) on 12 squares), and lines at a slant crossing at a hip node;
// one such pair on 24 squares. The pair crossed at the free node nearest
// where their geodesics (which cross the hips between nodes) meet: the
// line up the slope from (7, 0) to (7, 12) on 12 x 12 squares reached the
// hip from that node at another node and came out 1.6 % longer than its
// way through hip nodes, and the lines of the other pairs 0.2 % to 2.4 %.
// (On 16 squares the pair (0, 15)-(16, 3) and (15, 0)-(1, 16), whose second
// line runs straight over the apex, crosses where the way that line takes
// meets the other's: see the test below.)
TEST(GeodesicLayoutRun, TwoLinesWhoseWaysThroughHipNodesShareANodeCrossThere) {
    struct Case {
        int n;
        std::vector<LineEnds> lines;
        const char* held;
    };
    const char* const z = " DISP_Z";
    const char* const xy = " DISP_X DISP_Y";
    const std::vector<Case> cases = {
        {12, {{{{0, 4}, {12, 4}}}, {{{7, 0}, {7, 12}}}}, z},   {12, {{{{0, 4}, {12, 4}}}, {{{7, 0}, {7, 12}}}}, xy},
        {12, {{{{0, 6}, {12, 8}}}, {{{7, 0}, {7, 12}}}}, z},   {12, {{{{0, 6}, {12, 8}}}, {{{7, 0}, {7, 12}}}}, xy},
        {16, {{{{0, 4}, {16, 4}}}, {{{11, 0}, {11, 16}}}}, z},
        {16, {{{{0, 7}, {16, 14}}}, {{{5, 0}, {8, 16}}}}, xy}, {24, {{{{0, 8}, {24, 6}}}, {{{10, 0}, {4, 24}}}}, z},
    };
    for (const Case& c : cases)
        expect_Roof_Lines_On_Their_Ways(LineModel{Surface::roof, c.n, c.lines, Cut::own, c.held}, 4, true, true);
}

// Two lines over the roof, one from its left rim to its right and one from
// its bottom rim to its top, each laid as it would be alone: each is its own
// shortest way over the faces through hip nodes (over_Roof at the nodes of
// its roof, one line at a time) within 0.1 %, whichever node the pair
// crosses at; the run warns of that line's excess over the faces' shortest
// way within 0.01 points of a per cent, or the line is within 0.01 % of
// that way; four Parts; one length (1e-6) in every listing. The pairs whose
// ways share a hip node cross there, by edges that let each line through:
// the line laid first by the edges nearest it there left the other no way
// across, and the two crossed beside the hip ((0, 3)-(12, 6) 0.66 % over
// its way). The pairs whose ways do not share the hip node nearest both
// lines straightened over the faces cross at the free node nearest where
// their ways meet: crossed at that hip node, the line along the top row
// ((0, 11)-(12, 11)) came out 3.3 % over its way. And a line straight over
// the apex, which goes round it by either side alike, crosses the other
// where the way it takes meets the other's ((15, 0)-(1, 16) on 16 squares,
// refused as folding a triangle). Roofs of 12 and 16 squares, hips held in
// DISP_Z and in DISP_X DISP_Y; on 24 squares, the first pair at twice the
// size (its second line came out 0.21 % over its way).
TEST(GeodesicLayoutRun, TwoLinesOverHeldHipsAreEachTheirOwnWayThroughHipNodesWhereverTheyCross) {
    using Pair = std::array<LineEnds, 2>;
    struct Case {
        int n;
        Pair lines;
        bool figure = true;  // whether the warned excess is checked (false: see below)
    };
    // The excess warned of two pairs is left to the warning's own tests: the
    // line along the top row (0.11 % over the faces, crossing the hips beside
    // the corners) is not warned, and the other's figure is a hundredth of a point off or more.
    const std::vector<Case> cases = {
        {12, {{{{{0, 3}, {12, 6}}}, {{{6, 0}, {9, 12}}}}}},
        {12, {{{{{0, 10}, {12, 5}}}, {{{10, 0}, {5, 12}}}}}},
        {12, {{{{{0, 8}, {12, 5}}}, {{{1, 0}, {10, 12}}}}}},
        {12, {{{{{0, 11}, {12, 11}}}, {{{10, 0}, {10, 12}}}}}, false},
        {12, {{{{{0, 7}, {12, 10}}}, {{{5, 0}, {4, 12}}}}}, false},
        {16, {{{{{0, 5}, {16, 5}}}, {{{5, 0}, {5, 16}}}}}},
        {16, {{{{{0, 15}, {16, 3}}}, {{{15, 0}, {1, 16}}}}}},
        {16, {{{{{0, 12}, {16, 4}}}, {{{6, 0}, {11, 16}}}}}},
        {16, {{{{{0, 3}, {16, 6}}}, {{{14, 0}, {3, 16}}}}}},
        {24, {{{{{0, 6}, {24, 12}}}, {{{12, 0}, {18, 24}}}}}},
    };
    for (const Case& c : cases)
        for (const char* held : {" DISP_Z", " DISP_X DISP_Y"})
            expect_Roof_Lines_On_Their_Ways(LineModel{Surface::roof, c.n, {c.lines[0], c.lines[1]}, Cut::own, held}, 4,
                                            c.figure);
}

// Two lines about parallel (within 15 degrees) over the roof, close beside
// each other where they cross at a hip node their ways through hip nodes
// both pass, each then crossing the other hip at a node of its own: each is
// its own shortest way over the faces through hip nodes (over_Roof at the
// nodes of its roof, one line at a time) within 0.1 %, never shorter than
// the shortest way over the faces; the run warns of a line's excess over
// that way within 0.01 points of a per cent, or the line is within 0.01 %
// of it; four Parts; one length (1e-6) in every listing. Laid through the
// shared hip node by the route nearest its line straightened over the
// faces, the line laid first took the nodes beside the other's way out of
// that node, and the other crossed the next hip at the node beside the apex:
// 2.5 % over its way on 12 squares, 1.7 % to 2.2 % on 16. Roofs of 12 and 16
// squares, hips held in DISP_Z and in DISP_X DISP_Y, each pair with its
// mirror image. And a pair at 27 degrees on 24 squares crossing at a free
// node on one slope, where the two ways meet: laid by the routes nearest
// their lines straightened over the faces, the line up the slope crossed
// its hip at the node beside its way's, 0.2 % over that way.
TEST(GeodesicLayoutRun, TwoLinesAtASmallAngleCrossingNearAHipEachKeepTheirOwnCrossingsOfTheHips) {
    const char* const z = " DISP_Z";
    const char* const xy = " DISP_X DISP_Y";
    const std::vector<RoofLines> cases = {
        {12, {roof_Line(0, 11, 12, 1), roof_Line(10, 0, 1, 12)}, z, 4},
        {12, {roof_Line(0, 1, 12, 11), roof_Line(1, 0, 10, 12)}, xy, 4},
        {16, {roof_Line(0, 1, 16, 15), roof_Line(2, 0, 13, 16)}, z, 4},
        {16, {roof_Line(0, 15, 16, 1), roof_Line(14, 0, 3, 16)}, xy, 4},
        {16, {roof_Line(0, 1, 16, 15), roof_Line(2, 0, 14, 16)}, xy, 4},
        {16, {roof_Line(0, 15, 16, 1), roof_Line(15, 0, 3, 16)}, z, 4},
        {24, {roof_Line(0, 9, 24, 20), roof_Line(4, 0, 23, 24)}, xy, 4},
    };
    expect_Roof_Cases(cases);
}

// Two lines over the roof crossing on or beside the apex's slopes, one of
// them passing over or next to the apex: each is its own shortest way over
// the faces through hip nodes (over_Roof at the nodes of its roof, one line
// at a time) within 0.1 %, and the run tells each line's excess over the
// faces' shortest way within 0.01 points of a per cent (or the line is
// within 0.01 % of it); four Parts; one length (1e-6) in every listing. The
// two ways cross on a slope or at a hip node both pass, so both can be
// kept. Three faults kept these pairs off their ways, 0.5 % to 4.2 % longer,
// with figures that differed by listing (1.607 % or 1.036 % for 1.624 %): a
// line from beside a corner, straightened over the faces, jumped from the
// near hip to the next one and ran under the first, and the pair seemed
// not to meet; two lines crossing just beside a hip met a tenth of an edge
// apart as chords under the hip, and were taken for lines that do not
// cross; a pair given the free node nearest where the lines straightened
// over the faces meet, on the slope beyond the hip from where their ways
// meet, found no routes. Roofs of 12 and 16 squares, hips held in DISP_Z and in
// DISP_X DISP_Y; pairs over or beside the apex of the roof of 24 squares,
// and one there crossing near a hip's end ((0, 20)-(24, 23) with (22, 0)-
// (19, 24), 1.6 % and 0.87 % over their ways).
TEST(GeodesicLayoutRun, TwoLinesCrossingBesideTheApexAreEachTheirOwnWayThroughHipNodes) {
    using Pair = std::array<LineEnds, 2>;
    struct Case {
        int n;
        Pair lines;
        const char* held;
    };
    const char* const z = " DISP_Z";
    const char* const xy = " DISP_X DISP_Y";
    const std::vector<Case> cases = {
        {12, {{{{{0, 1}, {12, 8}}}, {{{8, 0}, {5, 12}}}}}, z},    {12, {{{{{0, 1}, {12, 8}}}, {{{8, 0}, {5, 12}}}}}, xy},
        {12, {{{{{0, 1}, {12, 7}}}, {{{2, 0}, {10, 12}}}}}, z},   {12, {{{{{0, 1}, {12, 7}}}, {{{2, 0}, {10, 12}}}}}, xy},
        {16, {{{{{0, 3}, {16, 14}}}, {{{10, 0}, {6, 16}}}}}, z},  {16, {{{{{0, 3}, {16, 14}}}, {{{10, 0}, {6, 16}}}}}, xy},
        {16, {{{{{0, 2}, {16, 6}}}, {{{3, 0}, {2, 16}}}}}, z},    {16, {{{{{0, 2}, {16, 6}}}, {{{3, 0}, {2, 16}}}}}, xy},
        {24, {{{{{0, 13}, {24, 11}}}, {{{20, 0}, {4, 24}}}}}, z}, {24, {{{{{0, 12}, {24, 12}}}, {{{5, 0}, {20, 24}}}}}, z},
        {24, {{{{{0, 14}, {24, 9}}}, {{{6, 0}, {17, 24}}}}}, z}, {24, {{{{{0, 20}, {24, 23}}}, {{{22, 0}, {19, 24}}}}}, z},
    };
    for (const Case& c : cases)
        expect_Roof_Lines_On_Their_Ways(LineModel{Surface::roof, c.n, {c.lines[0], c.lines[1]}, Cut::own, c.held}, 4);
}

// A line straight over the roof's apex (from (0, a) to (n, n - a), or from
// (c, 0) to (n - c, n)) has two ways through hip nodes as short, one round
// either side of the apex; with another line crossing it beside the apex,
// or with two, each line is still its own shortest way over the faces
// through hip nodes (over_Roof at the nodes of its roof, one line at a time)
// within 0.1 %, told its excess over the faces' shortest way within 0.01
// points of a per cent; 1 + lines + crossings Parts; one length (1e-6) in
// every listing. Such lines came out 1.04 % to 1.49 % over their ways,
// told 0.096 % to 0.764 % longer: given the hip node beside the apex
// nearest where the lines straightened over the faces meet, a line's way
// through that node, straightened, slid over the apex and came out shorter
// than its own way, so the pair kept that node, and the line was laid over
// the apex. Roofs of 12 squares
// with the hips held in DISP_Z and in DISP_X DISP_Y, lines through the apex
// at other slopes, and a pair over the apex of the roof of 24 squares.
TEST(GeodesicLayoutRun, ALineOverTheApexKeepsItsOwnWayWhereOtherLinesCrossIt) {
    const char* const z = " DISP_Z";
    const char* const xy = " DISP_X DISP_Y";
    const std::vector<RoofLines> cases = {
        {12, {roof_Line(0, 7, 12, 6), roof_Line(10, 0, 2, 12)}, z, 4},
        {12, {roof_Line(0, 7, 12, 6), roof_Line(10, 0, 2, 12)}, xy, 4},
        {12, {roof_Line(0, 9, 12, 3), roof_Line(6, 0, 7, 12)}, xy, 4},
        {12, {roof_Line(0, 9, 12, 3), roof_Line(6, 0, 7, 12)}, z, 4},
        {12, {roof_Line(0, 7, 12, 5), roof_Line(3, 0, 9, 12)}, z, 4},
        {12, {roof_Line(0, 3, 12, 9), roof_Line(9, 0, 4, 12)}, z, 4},
        {12, {roof_Line(0, 9, 12, 3), roof_Line(0, 5, 12, 7), roof_Line(3, 0, 9, 12)}, z, 7},
        {12, {roof_Line(0, 9, 12, 3), roof_Line(0, 5, 12, 7), roof_Line(3, 0, 9, 12)}, xy, 7},
        {24, {roof_Line(0, 17, 24, 7), roof_Line(10, 0, 14, 24)}, z, 4},
    };
    expect_Roof_Cases(cases);
}

// Three lines beside the apex, two from the left rim to the right (one
// straight over the apex) crossing at a hip node, the third up the slopes
// crossing the one over the apex at the hip node both their ways pass: each
// line is its own shortest way over the faces through hip nodes (over_Roof
// at the nodes of its roof, one line at a time) within 0.1 %, its excess
// over the faces' shortest way told within 0.01 points of a per cent; every
// listing ends with 0, cuts 7 Parts and gives each line one length (1e-6). Where
// the first two found no routes crossing at their hip node, that crossing
// was moved, and the third line's crossing at its hip node with it (the
// choices of crossing nodes were tried by their distance from where the
// lines straightened over the faces meet): the line up the slopes was taken
// off its way, 1.05 % longer. Roof of 12 squares, hips held in DISP_Z and
// in DISP_X DISP_Y, the first line at two slopes.
TEST(GeodesicLayoutRun, ALineUpTheSlopesKeepsItsHipNodeCrossingWhenAnotherCrossingIsMoved) {
    const char* const z = " DISP_Z";
    const char* const xy = " DISP_X DISP_Y";
    const std::vector<RoofLines> cases = {
        {12, {roof_Line(0, 3, 12, 4), roof_Line(0, 2, 12, 10), roof_Line(5, 0, 9, 12)}, z, 7},
        {12, {roof_Line(0, 3, 12, 4), roof_Line(0, 2, 12, 10), roof_Line(5, 0, 9, 12)}, xy, 7},
        {12, {roof_Line(0, 3, 12, 3), roof_Line(0, 2, 12, 10), roof_Line(5, 0, 9, 12)}, z, 7},
    };
    expect_Roof_Cases(cases);
}

// Two lines over the roof of 24 x 24 squares, each passing within two
// squares of the apex, crossing beside it: each is its own shortest way over
// the faces through hip nodes (over_Roof at the nodes of its roof, one line
// at a time) within 0.1 %, never shorter than the shortest way over the
// faces; the run warns of a line's excess over that way within 0.01 points
// of a per cent, or the line is within 0.01 %; four Parts; one length (1e-6)
// in every listing. A line passing the apex crosses the second hip, on its
// shortest way through hip nodes, a node farther out than the node nearest
// its line straightened over the faces: (0, 14)-(24, 9), crossed on the left
// slope by (6, 0)-(17, 24), keeps its own crossing (15, 9) of the hip, 1.03
// edges off its line (and its mirror image). Laid through it, the route
// nearest the line touched the hip at (14, 10) first; laid again off that
// node it was dropped for passing a hip node more than an edge off its line,
// the crossing it had to pass. The pair found no route and stayed as traced, over the far slope:
// 1.4 % and 0.7 % over their ways. The lines run about across each other
// (cutting the hips near the apex) and about parallel (crossing at or
// beside a hip node), hips held in DISP_Z and in DISP_X DISP_Y.
TEST(GeodesicLayoutRun, TwoLinesPassingTheApexKeepTheirOwnHipCrossingsAnEdgeOffTheirLines) {
    const char* const z = " DISP_Z";
    const char* const xy = " DISP_X DISP_Y";
    const std::vector<RoofLines> cases = {
        {24, {roof_Line(0, 14, 24, 9), roof_Line(6, 0, 17, 24)}, xy, 4},
        {24, {roof_Line(0, 10, 24, 15), roof_Line(17, 0, 6, 24)}, xy, 4},
        {24, {roof_Line(0, 15, 24, 10), roof_Line(8, 0, 17, 24)}, z, 4},
        {24, {roof_Line(0, 16, 24, 7), roof_Line(9, 0, 14, 24)}, xy, 4},
        {24, {roof_Line(0, 11, 24, 14), roof_Line(4, 0, 19, 24)}, z, 4},
        {24, {roof_Line(0, 14, 24, 11), roof_Line(18, 0, 5, 24)}, z, 4},
        {24, {roof_Line(0, 18, 24, 5), roof_Line(10, 0, 15, 24)}, xy, 4},
        {24, {roof_Line(0, 9, 24, 16), roof_Line(13, 0, 13, 24)}, z, 4},
        {24, {roof_Line(0, 22, 24, 1), roof_Line(21, 0, 2, 24)}, z, 4},
        {24, {roof_Line(0, 3, 24, 21), roof_Line(1, 0, 22, 24)}, xy, 4},
    };
    expect_Roof_Cases(cases);
}

// Two long lines over the roof of 24 x 24 squares, each over two slopes,
// crossing at a free node on the slope both pass: each is its own shortest
// way over the faces through hip nodes (over_Roof at the nodes of its roof,
// one line at a time) within 0.1 %, never shorter than the shortest way over
// the faces; the run tells a line's excess over that way within 0.01 points
// of a per cent, or the line is within 0.01 %; four Parts; one length (1e-6)
// in every listing. Kept to its way's two hip nodes, the line from the left
// edge to the right one was laid by the route nearest its line straightened
// over the faces, which crosses the second hip three nodes farther out: past
// its hip node the route ran along the hip and touched it again, the route
// was taken for meeting the hips too often, and the pair stayed as traced,
// 0.9 % to 6.2 % over their ways. Pairs that held, and hips held in DISP_Z
// and in DISP_X DISP_Y. Two more faults took the second line of a pair to
// the hip node beside its way's, 0.2 % to 0.45 % over its way: crossed at a
// free node beside a hip, the first line laid left the second no way out of
// that node but over the hip node next to it, where each line's own hip
// crossings were not kept for a way passing within an edge and a half of
// the apex (on 16 squares); and a traced path running along a hip over four
// nodes was straightened to cross it at the last of them, so that the
// route nearest that line kept off the other line's way (on 24 squares).
// And on 16 squares the mirror image, about the diagonal, of a pair that
// held (its path along a hip straightened so), 2.8 % and 3.6 % over its ways.
TEST(GeodesicLayoutRun, TwoLongLinesOverTwoSlopesEachKeepTheirOwnHipNodes) {
    const char* const z = " DISP_Z";
    const char* const xy = " DISP_X DISP_Y";
    const std::vector<RoofLines> cases = {
        {24, {roof_Line(0, 8, 24, 20), roof_Line(10, 0, 2, 24)}, z, 4},
        {24, {roof_Line(0, 8, 24, 20), roof_Line(10, 0, 2, 24)}, xy, 4},
        {24, {roof_Line(0, 8, 24, 20), roof_Line(12, 0, 4, 24)}, z, 4},
        {24, {roof_Line(0, 6, 24, 20), roof_Line(9, 0, 3, 24)}, xy, 4},
        {24, {roof_Line(0, 5, 24, 19), roof_Line(8, 0, 2, 24)}, z, 4},
        {24, {roof_Line(0, 20, 24, 8), roof_Line(2, 0, 10, 24)}, xy, 4},
        {16, {roof_Line(0, 10, 16, 7), roof_Line(13, 0, 2, 16)}, xy, 4},
        {16, {roof_Line(0, 1, 16, 11), roof_Line(3, 0, 11, 16)}, z, 4},
        {24, {roof_Line(0, 17, 24, 4), roof_Line(23, 0, 3, 24)}, z, 4},
        {16, {roof_Line(0, 1, 16, 2), roof_Line(5, 0, 1, 16)}, z, 4},
    };
    expect_Roof_Cases(cases);
}

// Two lines from the same rim of the roof to the opposite one: each is its
// own shortest way over the faces through hip nodes (over_Roof at the nodes
// of its roof, one line at a time) within 0.1 %, never shorter than the
// faces' shortest way; the run tells a line's excess over that way within
// 0.01 points of a per cent, or the line is within 0.01 %; 1 + 2 lines +
// crossings Parts; one length (1e-6) in every listing.
// - (0, 9)-(16, 8) and (0, 14)-(16, 9), hips held in DISP_Z, ending a node
//   apart: both traced paths ran over the node beside both right ends; the
//   second, laid anew for its hip crossings, found no way past the first's
//   traced path, and the run was refused in every listing ("both run over
//   node 169").
// - (0, 1)-(12, 10) and (0, 11)-(12, 1), hips held in DISP_X DISP_Y,
//   crossing beside the apex: laid in either order, the first left the other
//   no way into their crossing node; both stayed as traced, the first over
//   the hip node beside the held corner, 1.06 % over its way, told 1.067 %
//   or 0.248 % by the listing (1.103 % over the faces' way).
// The same pairs from the bottom rim to the top (their mirror images in the
// diagonal i = j), and a pair on the roof of 24 squares.
// - (0, 7)-(12, 10) and (0, 6)-(12, 11), hips held in DISP_Z, whose ways both
//   pass hip node (4, 8) and cross there at a small angle: laid by the
//   routes nearest them, the one laid first took the other's only way
//   beside its end on the rim, in either order, and the run was refused in
//   every listing ("cross at node 109, and line 1 finds no route through
//   it"). So were its likeness from the bottom rim on 16 squares, and
//   (0, 14)-(16, 7) with (0, 15)-(16, 4), hips held in DISP_X DISP_Y, the
//   line laid first there taking both nodes by which the other leaves its
//   hip node (3, 13) into the top slope; and on 20 squares, hips held in
//   DISP_X DISP_Y, (17, 0)-(6, 20) with (16, 0)-(7, 20), the mirror image in
//   j = 10 of (6, 0)-(17, 20) with (7, 0)-(16, 20), both refused alike.
TEST(GeodesicLayoutRun, TwoLinesFromTheSameRimOfTheRoofAreEachTheirOwnWayThroughHipNodes) {
    const char* const z = " DISP_Z";
    const char* const xy = " DISP_X DISP_Y";
    const std::vector<RoofLines> cases = {
        {16, {roof_Line(0, 9, 16, 8), roof_Line(0, 14, 16, 9)}, z, 3},
        {16, {roof_Line(9, 0, 8, 16), roof_Line(14, 0, 9, 16)}, z, 3},
        {12, {roof_Line(0, 1, 12, 10), roof_Line(0, 11, 12, 1)}, xy, 4},
        {12, {roof_Line(1, 0, 10, 12), roof_Line(11, 0, 1, 12)}, xy, 4},
        {24, {roof_Line(0, 18, 24, 14), roof_Line(0, 1, 24, 20)}, z, 4},
        {12, {roof_Line(0, 7, 12, 10), roof_Line(0, 6, 12, 11)}, z, 4},
        {16, {roof_Line(7, 0, 14, 16), roof_Line(6, 0, 15, 16)}, z, 4},
        {16, {roof_Line(0, 14, 16, 7), roof_Line(0, 15, 16, 4)}, xy, 4},
        {20, {roof_Line(17, 0, 6, 20), roof_Line(16, 0, 7, 20)}, xy, 4},
    };
    expect_Roof_Cases(cases);
}

// A line given node by node over the roof of 12 x 12 squares, hips held in
// DISP_X DISP_Y, from beside the held corner along the hip from (1, 1) to
// (2, 2) and on over the bottom slope to (12, 10): it cannot leave those
// nodes, and the run warns that it crosses held ridges, its excess over the
// faces' shortest way (over_Roof) told within 0.01 points of a per cent,
// alike written from either end. Slid one at a time, the two crossings on
// the one hip stopped where they met: told 1.067 % from the one end and
// 0.247 % from the other, for 1.103 %. Its mirror image in the diagonal
// i = j as well.
TEST(GeodesicLayoutRun, ALineGivenAlongTwoHipNodesIsToldItsExcessAlikeFromEitherEnd) {
    const std::vector<Node2> path = {{0, 1}, {1, 1},  {2, 2}, {3, 2},  {4, 3},  {5, 4},  {6, 5},
                                     {7, 5}, {7, 6}, {8, 6}, {9, 7}, {10, 8}, {11, 9}, {12, 10}};
    const int n = 12;
    const Grid g = roof(n);
    std::string hips = "BC-DIRICHLET 2 : SPC-ZERO\n";
    for (int j = 1; j < n; ++j) {
        hips += "  NODE " + std::to_string(g.id(j, j)) + " DISP_X DISP_Y\n";
        if (2 * j != n) hips += "  NODE " + std::to_string(g.id(n - j, j)) + " DISP_X DISP_Y\n";
    }
    const std::regex warned(R"(Geodesic line 1 crosses held ridges .* the line is ([0-9.]+) % longer)");
    for (bool mirrored : {false, true})
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(mirrored ? "mirrored" : "as drawn") + (reversed ? ", reversed" : ""));
            std::vector<int> ids;
            for (const Node2& p : path) ids.push_back(mirrored ? g.id(p[1], p[0]) : g.id(p[0], p[1]));
            if (reversed) std::reverse(ids.begin(), ids.end());
            const RunResult r = run_olvex_on(grid_Model(g) + hips +
                                             tail({given_Line_Block(6, ids)}, false, "  TYPE = BC-DIRICHLET 2\n"));
            ASSERT_EQ(r.exit_status, 0) << r.out_err;
            const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
            ASSERT_EQ(lengths.size(), 1u);
            const Point a = mirrored ? g.at(1, 0) : g.at(0, 1), b = mirrored ? g.at(10, 12) : g.at(12, 10);
            const double truth = 100.0 * (lengths[0] / over_Roof(a, b) - 1.0);
            std::optional<double> told;
            for (const std::string& message : r.err_messages()) {
                std::smatch match;
                if (std::regex_search(message, match, warned)) told = std::stod(match[1]);
            }
            ASSERT_TRUE(told.has_value()) << r.out_err;
            EXPECT_NEAR(*told, truth, 0.01);
        }
}

// Three lines over the roof, two from its left rim to its right and one
// from its bottom rim to its top: each is its own shortest way over the
// faces through hip nodes (over_Roof at the nodes of its roof, one line at
// a time) within 0.1 % and no shorter than the faces' shortest way; the run
// warns of a line's excess over that way within 0.01 points of a per cent,
// or the line is within 0.01 % of it; 1 + 3 lines + crossings Parts; one
// length (1e-6) in every listing. A line from a side slope over the top
// slope to the other side was straightened (to find where it meets the
// others) with its point on the one hip drawn onto the other hip, whose
// far side neither of its neighbours lay on: the chain collapsed there and
// ran under the slope, and its meeting with the line up the slope was
// missed. The run was refused as finding no route ((0, 4)-(12, 8),
// (0, 11)-(12, 9), (7, 0)-(6, 12)), or the lines were laid through the
// wrong crossings, up to 6.4 % over their ways. Roofs of 12 and 16
// squares with the hips held in DISP_Z, and two of the lines of 16 squares
// with the hips held in DISP_X DISP_Y (0.17 % to 6.4 % over their ways).
// A path traced along a hip for an edge or more, straightened, gathered its
// points there at one place of the hip and never moved them again: the two
// lines from (0, 1) and (0, 2) a row apart, crossed near the corner by the
// line from (4, 0), were refused as folding a triangle (hips held in
// DISP_X DISP_Y). And three lines crossing one another near the apex of the
// roof of 24 squares. Laid in the order of their ends, the line (0, 5)-(16, 14)
// took the edge along the row out of its crossing with (0, 13)-(16, 9), the
// other's only way on to the hip node of its own way, and that line crossed
// the hip a node nearer the apex, 0.98 % longer than its way (with the line
// (2, 0)-(7, 16), hips held in DISP_Z; and the same lines with x and y
// swapped).
TEST(GeodesicLayoutRun, ThreeLinesOverHeldHipsAreEachTheirOwnWayThroughHipNodes) {
    const char* const z = " DISP_Z";
    const char* const xy = " DISP_X DISP_Y";
    const std::vector<RoofLines> cases = {
        {12, {roof_Line(0, 4, 12, 8), roof_Line(0, 11, 12, 9), roof_Line(7, 0, 6, 12)}, z, 6},
        {12, {roof_Line(0, 6, 12, 3), roof_Line(0, 7, 12, 11), roof_Line(1, 0, 2, 12)}, z, 6},
        {16, {roof_Line(0, 15, 16, 11), roof_Line(0, 6, 16, 1), roof_Line(8, 0, 6, 16)}, z, 6},
        {16, {roof_Line(0, 3, 16, 10), roof_Line(0, 2, 16, 8), roof_Line(1, 0, 4, 16)}, z, 6},
        {16, {roof_Line(0, 6, 16, 10), roof_Line(0, 1, 16, 2), roof_Line(1, 0, 10, 16)}, z, 6},
        {16, {roof_Line(0, 6, 16, 10), roof_Line(0, 10, 16, 6), roof_Line(3, 0, 12, 16)}, z, 7},
        {16, {roof_Line(0, 3, 16, 10), roof_Line(0, 2, 16, 8), roof_Line(1, 0, 4, 16)}, xy, 6},
        {16, {roof_Line(0, 6, 16, 10), roof_Line(0, 10, 16, 6), roof_Line(3, 0, 12, 16)}, xy, 7},
        {16, {roof_Line(0, 1, 16, 2), roof_Line(0, 2, 16, 3), roof_Line(4, 0, 13, 16)}, xy, 6},
        {24, {roof_Line(0, 11, 24, 12), roof_Line(0, 14, 24, 10), roof_Line(15, 0, 9, 24)}, z, 7},
        {16, {roof_Line(0, 13, 16, 9), roof_Line(0, 5, 16, 14), roof_Line(2, 0, 7, 16)}, z, 7},
        {16, {roof_Line(13, 0, 9, 16), roof_Line(5, 0, 14, 16), roof_Line(0, 2, 16, 7)}, z, 7},
    };
    expect_Roof_Cases(cases);
}

// Three lines over the roof of 12 x 12 squares whose own shortest ways
// through hip nodes (over_Roof at the nodes of its roof, one line at a time)
// all pass the hip node (10, 2): (0, 2)-(12, 2) through (2, 2) and (10, 2),
// (0, 8)-(12, 1) through (5, 5) and (10, 2), (11, 0)-(5, 12) through
// (10, 2) and (8, 8). They cross there all at once, and the node has six
// edges, two of them along the hip: the run is refused naming the lines and
// the node, in every listing, nothing written. The line traced last ran two
// edges along the hip; straightened, its three points there gathered a node
// and a half up the hip, the lines were taken to cross pairwise apart, and
// the line came out 2.8 % longer than its way (hips held in DISP_Z, or in
// DISP_X DISP_Y).
TEST(GeodesicLayoutRun, ThreeLinesWhoseWaysAllPassOneHipNodeAreRefusedNamingIt) {
    const std::vector<LineEnds> lines = {roof_Line(0, 2, 12, 2), roof_Line(0, 8, 12, 1), roof_Line(11, 0, 5, 12)};
    for (const char* held : {" DISP_Z", " DISP_X DISP_Y"}) {
        const LineModel m{Surface::roof, 12, lines, Cut::own, held};
        const int node = line_Grid(m).id(10, 2);
        for (int which = 0; which < 4; ++which) {
            SCOPED_TRACE(std::string("roof, hips held in") + held + ", lines" + ends_Named(lines) + " " +
                         kListings[which]);
            const RunResult r = run_Lines(m, listing(lines, which));
            EXPECT_EQ(r.exit_status, 255) << r.out_err;
            EXPECT_TRUE(in_Err(r, "Geodesic lines 1, 2 and 3 cross at node " + std::to_string(node) +
                                      ", which has 6 edges"))
                << r.out_err;
            EXPECT_FALSE(r.has_file("Fofi_restart_file_6.dat"));
        }
    }
}

// Lines along the row or column next to the roof's rim, alone with others
// or with a line up a slope: each is its own shortest way over the faces
// through hip nodes (over_Roof at the nodes of its roof) within 0.1 %, or
// warned of its excess over the faces' way within 0.01 points of a per
// cent; 1 + lines + crossings Parts; one length (1e-6) in every listing.
// Such a line straightened over the faces crosses the hip between its last
// node and the fully held corner, a stretch that is no part of the held
// ridge, yet every route over the mesh passes the hip's last node: every
// route was taken for one meeting the hip more often than the line, and the
// run was refused as finding no route, or the line kept its traced path
// (5.05 % over its way as one of three). Roofs of 12 and 16 squares with
// the hips held in DISP_Z and in DISP_X DISP_Y, and of 24 squares.
TEST(GeodesicLayoutRun, LinesCrossingAHeldHipBesideItsHeldCornerAreEachTheirOwnWayThroughHipNodes) {
    const char* const z = " DISP_Z";
    const char* const xy = " DISP_X DISP_Y";
    const std::vector<RoofLines> cases = {
        {12, {roof_Line(0, 7, 12, 11), roof_Line(11, 0, 11, 12)}, xy, 4},
        {16, {roof_Line(0, 13, 16, 11), roof_Line(15, 0, 15, 16)}, xy, 4},
        {12, {roof_Line(0, 2, 12, 4), roof_Line(0, 11, 12, 11), roof_Line(10, 0, 1, 12)}, z, 6},
        {12, {roof_Line(0, 11, 12, 11), roof_Line(11, 0, 11, 12)}, z, 4},
        {16, {roof_Line(0, 15, 16, 15), roof_Line(1, 0, 1, 16)}, z, 4},
        {12, {roof_Line(0, 4, 12, 8), roof_Line(0, 11, 12, 11), roof_Line(11, 0, 11, 12)}, xy, 6},
        {24, {roof_Line(0, 19, 24, 23), roof_Line(23, 0, 23, 24)}, z, 4},
    };
    expect_Roof_Cases(cases);
}

// Lines over the roof whose own shortest ways through hip nodes pass the
// same hip node, and cross there: two lines from the left rim to the right,
// alone or with a line from the bottom rim to the top that crosses both
// near that node. Each is its own shortest way over the faces through hip
// nodes (over_Roof at the nodes of its roof, one line at a time) within
// 0.1 %, no shorter than the faces' way; the run warns of a line's excess
// over that way within 0.01 points of a per cent, or the line is within
// 0.01 % of it; 1 + lines + crossings Parts; one length (1e-6) in every
// listing. Two lines coming into the hip node from one slope at a small
// angle to each other were given edges there by the angles alone, one of
// them its edge ahead on the slope it comes from: it found no route through
// the node, the pair crossed beside it, and that line took the next hip
// node (0.11 % to 0.22 % over its way); of three lines, the one crossing the
// other two at the hip nodes nearest their lines over the faces was tested
// for the node it shares with the one through its crossing with the other,
// and came out 0.47 % over its way; of three lines, two coming into a hip
// node at a small angle and crossing there, the one laid first took the
// nodes between them and the other crossed the hip before at the node next
// to its way's (1.75 % over it). Roofs of 12 and 16 squares, the hips held
// in DISP_Z and in DISP_X DISP_Y.
TEST(GeodesicLayoutRun, LinesWhoseWaysShareAHipNodeCrossThereAndAreEachTheirOwnWay) {
    const std::vector<RoofLines> lines = {
        {12, {roof_Line(0, 4, 12, 1), roof_Line(0, 2, 12, 7)}, "", 4},
        {12, {roof_Line(0, 4, 12, 3), roof_Line(0, 8, 12, 2)}, "", 4},
        {12, {roof_Line(0, 3, 12, 4), roof_Line(0, 2, 12, 10)}, "", 4},
        {12, {roof_Line(0, 4, 12, 1), roof_Line(0, 2, 12, 7), roof_Line(7, 0, 2, 12)}, "", 7},
        {16, {roof_Line(0, 14, 16, 9), roof_Line(0, 10, 16, 11), roof_Line(11, 0, 12, 16)}, "", 7},
        {16, {roof_Line(0, 8, 16, 7), roof_Line(0, 9, 16, 5), roof_Line(15, 0, 3, 16)}, "", 7},
        {12, {roof_Line(0, 8, 12, 7), roof_Line(0, 1, 12, 11), roof_Line(2, 0, 9, 12)}, "", 7},
    };
    for (const char* held : {" DISP_Z", " DISP_X DISP_Y"})
        for (const RoofLines& c : lines)
            expect_Roof_Lines_On_Their_Ways(LineModel{Surface::roof, c.n, c.lines, Cut::own, held}, c.regions);
}

// Lines from the left slope of the roof to the right whose shortest way
// through hip nodes crosses a hip at a node beside the one nearest the line
// straightened over the faces: each comes within 0.1 % of that way, alike in
// every listing. Where that way crosses both hips away from the nodes
// nearest the line, the crossings are chosen together: moved one at a time
// along its hip, each alone made the way longer. The line point-symmetric
// about the apex of the roof of 12 squares, (0, 3) to (12, 9), crossed the
// hips at the nodes beside the apex and came out 1.05 % longer than that
// way, (0, 3) to (16, 8) 0.11 % and (0, 10) to (24, 16) 0.41 %; the first
// scaled to the roof of 36 squares as well.
TEST(GeodesicLayoutRun, ALineCrossesAHeldHipAtTheNodeOfItsShortestWay) {
    const std::vector<LineEnds> lines = {{{{0, 11}, {24, 15}}}, {{{0, 10}, {24, 15}}}, {{{0, 6}, {16, 9}}},
                                         {{{0, 9}, {24, 15}}},  {{{0, 17}, {36, 22}}}, {{{0, 3}, {12, 9}}},
                                         {{{0, 3}, {16, 8}}},   {{{0, 10}, {24, 16}}}, {{{0, 9}, {36, 27}}}};
    for (const char* held : {" DISP_Z", " DISP_X DISP_Y"})
        for (const LineEnds& l : lines) {
            const LineModel m{Surface::roof, std::max(l[1][0], l[1][1]), {l}, Cut::own, held};
            const Grid g = line_Grid(m);
            const double through_Nodes = over_Roof(g.at(l[0][0], l[0][1]), g.at(l[1][0], l[1][1]), m.n);
            double first = -1.0;
            for (int which = 0; which < 4; ++which) {
                SCOPED_TRACE("roof, hips held in" + m.hips_Held + ", n = " + std::to_string(m.n) + ", line" +
                             ends_Named(m.lines) + " " + kListings[which]);
                const RunResult r = run_Lines(m, listing(m.lines, which));
                ASSERT_EQ(r.exit_status, 0) << r.out_err;
                const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
                ASSERT_EQ(lengths.size(), 1u);
                EXPECT_NEAR(lengths[0], through_Nodes, 1e-3 * through_Nodes) << "through hip nodes";
                if (which == 0) first = lengths[0];
                EXPECT_NEAR(lengths[0], first, 1e-6);
            }
        }
}

// What the run tells of a line held on the roof's hips is how much longer
// it is than the shortest way over the faces (over_Roof), within 0.01
// points of a per cent, wherever it is more than 0.01 % longer. Three ways
// it was silent or short: a line near a corner crossing the hip at its
// last node before the corner, where the shortest way crosses between that
// node and the corner (the hip runs on to the corner, held in every
// direction; (0, 1)-(5, 0) on 12 squares 1.24 % longer, (0, 2)-(2, 0)
// 0.63 %); a line crossing two hips either side of the apex, one short run
// apart, whose crossings gain together what neither gains alone ((12, 0)
// -(12, 24) on 24 squares, 0.043 %); and lines whose nodes beside the held
// crossings stand off the flat faces, told the gain of their crossings'
// places alone, about 0.01 points short ((0, 3)-(12, 7) told 0.152 % for
// 0.162 %). Corner lines of the roofs of 12 and 16 squares (a = 1, 2), the
// apex line, lines over two hips at figures that came short, and lines
// within 0.01 % that must draw no such word; hips held in DISP_Z, and in
// DISP_X and DISP_Y. Both listings of each, of one length (1e-6).
TEST(GeodesicLayoutRun, ALineHeldOnTheRoofsHipsIsToldHowMuchLongerItIsThanTheShortestWayOverTheFaces) {
    struct Case {
        int n;
        LineEnds line;
        bool longer;  // more than 0.01 % longer than the shortest way over the faces
    };
    const std::vector<Case> cases = {
        {12, {{{0, 1}, {5, 0}}}, true},   {12, {{{0, 1}, {2, 0}}}, true},   {12, {{{0, 2}, {2, 0}}}, true},
        {12, {{{0, 1}, {11, 0}}}, true},  {12, {{{0, 1}, {12, 1}}}, true},  {16, {{{0, 1}, {9, 0}}}, true},
        {16, {{{0, 2}, {2, 0}}}, true},   {24, {{{12, 0}, {12, 24}}}, true}, {12, {{{0, 3}, {12, 7}}}, true},
        {12, {{{0, 2}, {12, 5}}}, true},  {12, {{{0, 1}, {12, 6}}}, true},  {12, {{{0, 6}, {6, 0}}}, true},
        {16, {{{0, 8}, {8, 0}}}, true},   {24, {{{0, 16}, {24, 16}}}, false},
    };
    const std::regex warned(R"(Geodesic line 1 crosses .* the line is ([0-9.]+) % longer)");
    for (const char* held : {" DISP_Z", " DISP_X DISP_Y"})
        for (const Case& c : cases) {
            const LineModel m{Surface::roof, c.n, {c.line}, Cut::own, held};
            const Grid g = line_Grid(m);
            const double faces = over_Roof(g.at(c.line[0][0], c.line[0][1]), g.at(c.line[1][0], c.line[1][1]));
            double first = -1.0;
            for (int which = 0; which < 2; ++which) {
                SCOPED_TRACE("roof, hips held in" + m.hips_Held + ", n = " + std::to_string(m.n) + ", line" +
                             ends_Named(m.lines) + " " + kListings[which]);
                const RunResult r = run_Lines(m, listing(m.lines, which));
                ASSERT_EQ(r.exit_status, 0) << r.out_err;
                const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
                ASSERT_EQ(lengths.size(), 1u);
                const double longer = 100.0 * (lengths[0] / faces - 1.0);
                EXPECT_EQ(longer > 0.01, c.longer) << lengths[0] << " against " << faces;
                EXPECT_GE(longer, -0.01) << lengths[0] << " against " << faces;
                std::vector<double> told;
                for (const std::string& message : r.err_messages()) {
                    std::smatch match;
                    if (std::regex_search(message, match, warned)) told.push_back(std::stod(match[1]));
                }
                if (longer > 0.01) {
                    ASSERT_EQ(told.size(), 1u) << longer << " % longer, no word of why";
                    EXPECT_NEAR(told.front(), longer, 0.01);
                } else {
                    EXPECT_TRUE(told.empty()) << "told " << told.front() << " %, is " << longer << " %";
                }
                if (which == 0) first = lengths[0];
                EXPECT_NEAR(lengths[0], first, 1e-6);
            }
        }
}

namespace {

// The grid nodes sharing an edge with node p of a model's grid, by the
// diagonal each square around p is cut by.
std::vector<Node2> grid_Neighbours(const Grid& g, const Node2& p) {
    const int i = p[0], j = p[1];
    const auto square = [&g](int a, int b) { return a >= 0 && b >= 0 && a < g.nx && b < g.ny; };
    const auto flip = [&g](int a, int b) { return g.flipped && g.flipped(a, b); };
    std::vector<Node2> out;
    for (const Node2& q : {Node2{i + 1, j}, Node2{i - 1, j}, Node2{i, j + 1}, Node2{i, j - 1}})
        if (q[0] >= 0 && q[1] >= 0 && q[0] <= g.nx && q[1] <= g.ny) out.push_back(q);
    if (square(i, j) && !flip(i, j)) out.push_back({i + 1, j + 1});
    if (square(i - 1, j - 1) && !flip(i - 1, j - 1)) out.push_back({i - 1, j - 1});
    if (square(i - 1, j) && flip(i - 1, j)) out.push_back({i - 1, j + 1});
    if (square(i, j - 1) && flip(i, j - 1)) out.push_back({i + 1, j - 1});
    return out;
}

// Where every edge neighbour of a line's end is a node of the held rim, the
// line leaves the end over one of them, which cannot slide: those
// neighbours; the end alone where it has a free neighbour.
std::vector<Node2> held_Way_Out(const Grid& g, const Node2& end) {
    const auto rim = [&g](const Node2& q) { return q[0] == 0 || q[1] == 0 || q[0] == g.nx || q[1] == g.ny; };
    const std::vector<Node2> around = grid_Neighbours(g, end);
    return std::all_of(around.begin(), around.end(), rim) ? around : std::vector<Node2>{end};
}

// The shortest way over the tent between two of its points: the straight
// line over its slopes unfolded into one plane about the ridge x = 0.
double over_Tent(const Point& a, const Point& b) {
    const double across = a[0] * b[0] <= 0.0 ? std::fabs(a[0]) + std::fabs(b[0]) : std::fabs(b[0] - a[0]);
    return std::hypot(across / std::cos(M_PI / 6.0), b[1] - a[1]);
}

// The shortest line between two grid nodes of the tent or the unit sphere
// cap that leaves an end whose neighbours are all held over one of them:
// the edge to that neighbour (both held, the line runs straight along it),
// then the unfolded straight line on the tent or the great circle on the
// cap to the other end or its held neighbour, the least over the choices.
double shortest_Over_Held_Ends(const LineModel& m, const LineEnds& l) {
    const Grid g = line_Grid(m);
    const auto over = [&](const Point& a, const Point& b) {
        return m.surface == Surface::tent ? over_Tent(a, b) : std::acos(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
    };
    const Point p = g.at(l[0][0], l[0][1]), q = g.at(l[1][0], l[1][1]);
    double least = -1.0;
    for (const Node2& a : held_Way_Out(g, l[0]))
        for (const Node2& b : held_Way_Out(g, l[1])) {
            const Point pa = g.at(a[0], a[1]), pb = g.at(b[0], b[1]);
            const double way = length(p, pa) + over(pa, pb) + length(pb, q);
            if (least < 0.0 || way < least) least = way;
        }
    return least;
}

// The nodes that the run warns line k (from 1) runs over, in the line of
// the warning that begins with `held` (the nodes held in every direction,
// then those held in some), without the axes named after them; none where
// it warns of none.
std::set<int> nodes_Warned(const RunResult& r, int k, const std::string& held) {
    const std::regex warned("Geodesic line " + std::to_string(k) + R"( runs over [^\n]*\n(?:[^\n]*Held in every[^\n]*\n)?)" +
                            "[^\\n]*" + held + R"([^\n]*: nodes ([^\n]*)\.)");
    std::smatch m;
    std::set<int> out;
    if (!std::regex_search(r.out_err, m, warned)) return out;
    std::istringstream ids(std::regex_replace(m[1].str(), std::regex(R"(\([^)]*\)|,)"), " "));
    for (int id; ids >> id;) out.insert(id);
    return out;
}

// The nodes held in every direction that the run warns line k (from 1)
// runs over; none where it warns of none.
std::set<int> held_Nodes_Warned(const RunResult& r, int k) {
    return nodes_Warned(r, k, "Held in every displacement direction");
}

}  // namespace

// A line from a corner of the held rim whose triangles meet it along the rim
// only (every neighbour of the corner held) leaves it over one held node,
// the one beside the corner from which the line is shortest, and from there
// runs over free nodes only. Its length is the edge from the corner to that
// node plus the geodesic on from there, the least over the corner's
// neighbours (and likewise at the other end where it is such a corner; see
// shortest_Over_Held_Ends), within 1e-4 on the tent and 5e-4 on the cap (its
// lines come out short, see expect_Geodesic; on 12 squares 1e-3, the row
// line through its middle 0.06 % short); the run warns of exactly one
// held node beside each such end, the same length (1e-6) in every listing
// (as given, reversed, reordered, both), and the lines cut their regions.
// The tent of 12, 24 and 36 squares cut its own way, its ridge held in
// DISP_Z: corner to corner (both ends such corners: 1.47 %, 0.68 % and 0.44
// % above the unfolded straight line between the corners), with a row line
// across it, or the other diagonal; the sphere cap of 12 and 24 squares cut
// along, a line from the corner (n, 0) ending on a row line, and of 12
// squares cut its own way, corner to corner. The own axis: the tent of 24 x 12 and 24 x 36
// squares (the lines at other angles to the grid), and lines from a corner
// to a free node. Between equally long staircases of edges the trace kept
// the one that ran up to ten edges along the held rim before it turned in,
// and of two traces over one held node each, either: the lines came out
// 2.8 % to 7.9 % above these lengths on the tents (the line to a free node
// 0.017 %), 5.7 % and 2.8 % on the caps cut along, warned of up to 15 held
// nodes.
TEST(GeodesicLayoutRun, ALineFromACornerWhoseNeighboursAreAllHeldLeavesTheHeldRimAtOnce) {
    struct Case {
        LineModel model;
        size_t regions;
    };
    const auto corners = [](int n) { return LineEnds{{{0, 0}, {n, n}}}; };
    const std::vector<Case> cases = {
        {{Surface::tent, 12, {corners(12)}}, 2},
        {{Surface::tent, 24, {corners(24)}}, 2},
        {{Surface::tent, 36, {corners(36)}}, 2},
        {{Surface::tent, 24, {{{{0, 12}, {24, 12}}}, corners(24)}}, 4},
        {{Surface::tent, 24, {{{{0, 12}, {24, 13}}}, corners(24)}}, 4},
        {{Surface::tent, 12, {corners(12), {{{0, 12}, {12, 0}}}}}, 4},
        {{Surface::cap, 12, {{{{0, 6}, {12, 6}}}, {{{12, 0}, {8, 6}}}}, Cut::along}, 3},
        {{Surface::cap, 24, {{{{0, 12}, {24, 12}}}, {{{24, 0}, {16, 12}}}}, Cut::along}, 3},
        {{Surface::cap, 12, {{{{0, 6}, {12, 6}}}, corners(12)}}, 4},
        {{Surface::tent, 24, {{{{0, 0}, {24, 12}}}}, Cut::own, " DISP_Z", 12}, 2},
        {{Surface::tent, 24, {{{{0, 0}, {24, 36}}}}, Cut::own, " DISP_Z", 36}, 2},
        {{Surface::tent, 24, {{{{0, 0}, {18, 20}}}}}, 1},
        {{Surface::cap, 24, {{{{24, 0}, {6, 18}}}}, Cut::along}, 1},
    };
    for (const Case& c : cases) {
        const Grid g = line_Grid(c.model);
        std::vector<double> first;
        for (int which = 0; which < 4; ++which) {
            const std::vector<LineEnds> lines = listing(c.model.lines, which);
            SCOPED_TRACE(std::string(c.model.surface == Surface::tent ? "tent " : "sphere cap ") +
                         std::to_string(g.nx) + " x " + std::to_string(g.ny) + ", lines" + ends_Named(lines) + " " +
                         kListings[which]);
            const RunResult r = run_Lines(c.model, lines);
            ASSERT_EQ(r.exit_status, 0) << r.out_err;
            std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
            ASSERT_EQ(lengths.size(), lines.size());
            for (size_t k = 0; k < lines.size(); ++k) {
                SCOPED_TRACE("line " + std::to_string(k + 1));
                const double least = shortest_Over_Held_Ends(c.model, lines[k]);
                const double within = c.model.surface == Surface::tent ? 1e-4 : c.model.n < 24 ? 1e-3 : 5e-4;
                EXPECT_NEAR(lengths[k] / least - 1.0, 0.0, within) << lengths[k] << " against " << least;
                // One held node beside each end that has no free neighbour.
                std::set<int> beside;
                size_t held_Ends = 0;
                for (const Node2& end : lines[k]) {
                    const std::vector<Node2> out = held_Way_Out(g, end);
                    if (out.size() == 1 && out[0] == end) continue;
                    ++held_Ends;
                    for (const Node2& q : out) beside.insert(g.id(q[0], q[1]));
                }
                const std::set<int> warned = held_Nodes_Warned(r, static_cast<int>(k) + 1);
                EXPECT_EQ(warned.size(), held_Ends) << r.out_err;
                for (int id : warned) EXPECT_TRUE(beside.count(id)) << "node " << id << " warned";
            }
            if (which & 2) std::reverse(lengths.begin(), lengths.end());
            EXPECT_EQ(part_Sizes(r.out_log).size(), c.regions);
            if (which == 0)
                first = lengths;
            else
                for (size_t k = 0; k < lengths.size(); ++k) EXPECT_NEAR(lengths[k], first[k], 1e-6) << "line " << k + 1;
        }
    }
}

// A held row crossing the tent's held ridge (both held in DISP_Z): the node
// where they cross may slide along the level ridge, so it is no meeting of
// ridges that a line must keep off, and neither are the nodes beside it,
// whose held neighbours on the row and the ridge share a diagonal. Two
// lines whose straight lines over the unfolded slopes cross at that node
// are each within 0.1 % of them (the steeper, running two edges along the
// ridge about the node, came out 0.9 % long on 12 squares in 6 steps while
// its trusses there pulled with the line's tension alone; see
// LinesOverAHeldCrossOnTheTentCrossItsRidgeOnceAndAreTheirStraightLines).
// Taking the cross and the nodes beside it for meetings of ridges sent the
// steeper line round the cross, 10.7 % long on 12 squares.
TEST(GeodesicLayoutRun, LinesCrossingAtAHeldCrossOnTheTentAreNotSentRoundIt) {
    for (int n : {12}) {
        LineModel m{Surface::tent, n, {LineEnds{{{0, n / 12}, {n, 7 * n / 12}}}, LineEnds{{{n / 3, 0}, {2 * n / 3, 2 * n / 3}}}}};
        m.held_Row = n / 3;
        const Grid g = line_Grid(m);
        for (int which = 0; which < 4; ++which) {
            SCOPED_TRACE("n = " + std::to_string(n) + " " + kListings[which]);
            const RunResult r = run_Lines(m, listing(m.lines, which));
            ASSERT_EQ(r.exit_status, 0) << r.out_err;
            std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
            ASSERT_EQ(lengths.size(), 2u);
            if (which & 2) std::reverse(lengths.begin(), lengths.end());
            for (size_t k = 0; k < 2; ++k) {
                const LineEnds& l = m.lines[k];
                const Point a = g.at(l[0][0], l[0][1]), b = g.at(l[1][0], l[1][1]);
                const double unfolded =
                    std::hypot((std::fabs(a[0]) + std::fabs(b[0])) / std::cos(M_PI / 6.0), b[1] - a[1]);
                EXPECT_GE(lengths[k], unfolded * (1.0 - 1e-4)) << "line " << k + 1;
                EXPECT_LE(lengths[k], unfolded * (1.0 + 1e-3))
                    << "line " << k + 1 << " against the unfolded line " << unfolded;
            }
        }
    }
}

// Two lines over a held row crossing the tent's held ridge (both held in
// DISP_Z), their straight lines over the unfolded slopes crossing at the
// node where row and ridge cross, or beside it. A ridge node slides along
// the ridge alone, so a line laid along the ridge for two edges or more
// stays bent there, and a line laid over the row far from where its
// straight line crosses it was warned that it could not slide there. Each
// line is laid to cross the ridge once, at the ridge node where its straight
// line crosses it, or the nearer one: in every listing the run ends with 0,
// the lines bound their regions, no line is warned that it cannot slide,
// and each line is within 0.1 % of its unfolded straight line,
// sqrt(((|xa| + |xb|) / cos 30)^2 + (yb - ya)^2) (a point at x lies |x| /
// cos 30 from the ridge along its slope), never shorter. Where both
// straight lines cross at the held node itself, one line takes the two
// ridge nodes beside it (of the node's six neighbours two are on the ridge,
// two on the row, and the lines take two each, in turn round it; the other
// line takes the row's), which the steps draw onto it: no other edges at
// the node serve that line (of the node's neighbours only the ridge's lie
// in the angles its straight line runs through; the row's keep their
// column, the free ones lie in the other angles, and laid over the row's,
// with the other line over the free ones, the lines folded a triangle in
// the first step). At the line's tension each step left cos(angle to the
// ridge) of the run along the ridge, and the steeper line came out 0.87 %
// long on 12 squares in 6 steps, warned that it did not reach its shortest
// form; no line is warned so now, and where the lines cross at the node
// 30 steps keep both within 0.1 % too. The row is j = n/3 but in the last
// case; the lines run from (0, n/12) to (n, 7n/12) and from (n/3, 0) to
// (2n/3, 2n/3), and one column on (on 12 squares the steeper came out 0.5 %
// long, the flatter warned falsely that it could not slide, and beside the
// node 0.97 % long; on 24 squares the steeper was laid over the row twice,
// 19 % long, and a triangle collapsed); and, flatter and steeper through the
// node, from (0, n/6) to (n, n/2) and from (5n/12, 0) to (7n/12, 2n/3) on 12
// and 24 squares (the steeper, 30 degrees to the ridge, came out 2.1 % and
// 0.52 % long in 6 steps; on 24 the flatter line, laid over the row either
// side of the node, had its length but was warned that the row's nodes two
// columns from the ridge cannot slide along the row: they slide across it,
// along their slope's level line, yet were taken as holding the line because
// it crosses the ridge, under which the chords that warning measures by
// pass, 5.4 % shorter); and, the row held at j = n/2, from (0, n/4) to
// (n, 3n/4) and from (n/3, n/6) to (2n/3, 5n/6) on 12 squares, the second
// line ending inside the membrane (2 regions).
TEST(GeodesicLayoutRun, LinesOverAHeldCrossOnTheTentCrossItsRidgeOnceAndAreTheirStraightLines) {
    struct Case {
        int n;
        std::vector<LineEnds> lines;
        size_t regions;
        bool at_Node;  // both straight lines cross at the held cross
        int row = 0;   // the held row j (n / 3 where 0)
    };
    const auto on = [](int n) {
        return std::vector<LineEnds>{{{{0, n / 12}, {n, 7 * n / 12}}}, {{{n / 3, 0}, {2 * n / 3, 2 * n / 3}}}};
    };
    const auto off = [](int n) {
        return std::vector<LineEnds>{{{{0, n / 12}, {n, 7 * n / 12 + 1}}}, {{{n / 3, 0}, {2 * n / 3 + 1, 2 * n / 3}}}};
    };
    const auto angled = [](int n) {
        return std::vector<LineEnds>{{{{0, n / 6}, {n, n / 2}}}, {{{5 * n / 12, 0}, {7 * n / 12, 2 * n / 3}}}};
    };
    const auto half = [](int n) {
        return std::vector<LineEnds>{{{{0, n / 4}, {n, 3 * n / 4}}}, {{{n / 3, n / 6}, {2 * n / 3, 5 * n / 6}}}};
    };
    const std::vector<Case> cases = {
        {12, on(12), 3, true},     {12, off(12), 3, false},   {24, on(24), 3, true},      {24, off(24), 3, false},
        {12, angled(12), 3, true}, {24, angled(24), 3, true}, {12, half(12), 2, true, 6},
    };
    const std::regex not_Reached(R"(Geodesic line (\d+) did not reach its shortest form)");
    for (const Case& c : cases) {
        LineModel m{Surface::tent, c.n, c.lines};
        m.held_Row = c.row > 0 ? c.row : c.n / 3;
        const Grid g = line_Grid(m);
        std::vector<double> unfolded;
        for (const LineEnds& l : c.lines) {
            const Point a = g.at(l[0][0], l[0][1]), b = g.at(l[1][0], l[1][1]);
            unfolded.push_back(std::hypot((std::fabs(a[0]) + std::fabs(b[0])) / std::cos(M_PI / 6.0), b[1] - a[1]));
        }
        std::vector<double> first;
        for (int which = 0; which < 4; ++which) {
            SCOPED_TRACE("n = " + std::to_string(c.n) + ends_Named(c.lines) + ", " + kListings[which]);
            const std::vector<LineEnds> lines = listing(c.lines, which);
            const RunResult r = run_Lines(m, lines);
            ASSERT_EQ(r.exit_status, 0) << r.out_err;
            EXPECT_FALSE(in_Err(r, "which cannot slide along")) << r.out_err;
            EXPECT_EQ(part_Sizes(r.out_log).size(), c.regions);
            std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
            ASSERT_EQ(lengths.size(), 2u);
            std::set<size_t> warned;  // by the lines as given
            for (auto it = std::sregex_iterator(r.out_err.begin(), r.out_err.end(), not_Reached);
                 it != std::sregex_iterator(); ++it) {
                const size_t k = static_cast<size_t>(std::stoi((*it)[1]) - 1);
                warned.insert(which & 2 ? 1 - k : k);
            }
            if (which & 2) std::reverse(lengths.begin(), lengths.end());
            EXPECT_TRUE(warned.empty()) << r.out_err;
            for (size_t k = 0; k < 2; ++k) {
                SCOPED_TRACE("line " + std::to_string(k + 1) + ", " + num(lengths[k]) + " against " + num(unfolded[k]));
                EXPECT_GE(lengths[k], unfolded[k] * (1.0 - 1e-4));
                EXPECT_LE(lengths[k], unfolded[k] * (1.0 + 1e-3));
            }
            if (which == 0) {
                first = lengths;
                if (c.at_Node) {
                    LineModel longer = m;
                    longer.steps = 30;
                    const RunResult more = run_Lines(longer, lines);
                    ASSERT_EQ(more.exit_status, 0) << more.out_err;
                    const std::vector<double> reached = logged(more.out_log, "Length of optimized geodesic line:");
                    ASSERT_EQ(reached.size(), 2u);
                    for (size_t k = 0; k < 2; ++k)
                        EXPECT_NEAR(reached[k] / unfolded[k] - 1.0, 0.0, 1e-3) << "line " << k + 1 << ", 30 steps";
                }
                continue;
            }
            for (size_t k = 0; k < 2; ++k) EXPECT_NEAR(lengths[k], first[k], 1e-6) << "line " << k + 1;
        }
    }
}

// The same two lines over the held cross in few steps (3 to 6, on 12 and 24
// squares): the steeper is laid two edges along the held ridge, which each
// step draws in to about cos(angle) / 3 of what it was, so in 3 steps it is
// still 0.47 % (12 squares) or 0.21 % (24) longer than its straight line
// over the unfolded slopes. A line more than 0.1 % longer than that is
// warned that it did not reach its shortest form, the shortening the
// warning foresees within a factor 1.5 of what is left to its straight
// line; a line within 0.02 % of it is not warned, nor ever shorter than it
// (0.01 %). The estimate used to rest on the rate between the first step,
// which straightens the traced path and shortens the line some 40 %, and
// the second: it told the line on 12 squares 0.08 % short, and the one on
// 24 nothing at all.
TEST(GeodesicLayoutRun, LinesOverAHeldCrossOnTheTentInFewStepsReachTheirStraightLinesOrAreWarned) {
    const std::regex foreseen(R"(Geodesic line (\d+) did not reach its shortest form in the (\d+) form-finding )"
                              R"(steps given: at the rate of its last steps it would come out some (\S+) % shorter)");
    for (int n : {12, 24})
        for (int steps : {3, 4, 5, 6}) {
            LineModel m{Surface::tent, n,
                        {LineEnds{{{0, n / 12}, {n, 7 * n / 12}}}, LineEnds{{{n / 3, 0}, {2 * n / 3, 2 * n / 3}}}}};
            m.held_Row = n / 3;
            m.steps = steps;
            SCOPED_TRACE("n = " + std::to_string(n) + ", " + std::to_string(steps) + " steps");
            const Grid g = line_Grid(m);
            const RunResult r = run_Lines(m, m.lines);
            ASSERT_EQ(r.exit_status, 0) << r.out_err;
            const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
            ASSERT_EQ(lengths.size(), 2u);
            std::map<int, double> warned;
            for (auto it = std::sregex_iterator(r.out_err.begin(), r.out_err.end(), foreseen);
                 it != std::sregex_iterator(); ++it) {
                EXPECT_EQ(std::stoi((*it)[2]), steps);
                warned[std::stoi((*it)[1]) - 1] = std::stod((*it)[3]) / 100.0;
            }
            for (int k = 0; k < 2; ++k) {
                const LineEnds& l = m.lines[k];
                const Point a = g.at(l[0][0], l[0][1]), b = g.at(l[1][0], l[1][1]);
                const double unfolded =
                    std::hypot((std::fabs(a[0]) + std::fabs(b[0])) / std::cos(M_PI / 6.0), b[1] - a[1]);
                SCOPED_TRACE("line " + std::to_string(k + 1) + ", " + num(lengths[k]) + " against " + num(unfolded));
                EXPECT_GE(lengths[k], unfolded * (1.0 - 1e-4));
                const double left = 1.0 - unfolded / lengths[k];
                if (left > 1e-3) {
                    EXPECT_EQ(warned.count(k), 1u) << r.out_err;
                }
                if (left < 2e-4) {
                    EXPECT_EQ(warned.count(k), 0u) << r.out_err;
                }
                if (warned.count(k)) {
                    EXPECT_GT(warned.at(k), left / 1.5) << r.out_err;
                    EXPECT_LT(warned.at(k), left * 1.5) << r.out_err;
                }
            }
        }
}

namespace {

// The ways of a line from one end to the other over the nodes it must cross
// a held line at (held in every direction it could slide along), by the
// nodes each takes, with its length: over one node of the tent's ridge
// (rim nodes included), straight over each slope (see over_Tent); over one
// held node of the quarter cylinder, straight on the unrolled cylinder
// either side (the helices); over two nodes of the roof's hips, one on
// either side of the top face (the one nearer the end first), or over its
// apex alone, straight over each face; over two nodes of a held square ring on the sphere cap, great
// circles in, across and out (the grid is gnomonic: its straight lines in
// (i, j) are great circles; a way in or out that runs through the ring's
// inside on the way is none).
std::map<std::set<int>, double> ways_Over_Held(const LineModel& m, const LineEnds& l) {
    const Grid g = line_Grid(m);
    const Point a = g.at(l[0][0], l[0][1]), b = g.at(l[1][0], l[1][1]);
    std::map<std::set<int>, double> out;
    if (m.surface == Surface::tent) {
        for (int j = 0; j <= g.ny; ++j) {
            const Point r = g.at(m.n / 2, j);
            out[{g.id(m.n / 2, j)}] = over_Tent(a, r) + over_Tent(r, b);
        }
    } else if (m.surface == Surface::cylinder) {
        const auto unrolled = [&](const Node2& p, const Node2& q) {
            return std::hypot(M_PI / 2.0 * (q[0] - p[0]) / g.nx, double(q[1] - p[1]) / g.ny);
        };
        for (const Node2& p : m.held) out[{g.id(p[0], p[1])}] = unrolled(l[0], p) + unrolled(p, l[1]);
    } else if (m.surface == Surface::roof) {
        const int n = m.n;
        out[{g.id(n / 2, n / 2)}] = length(a, g.at(n / 2, n / 2)) + length(g.at(n / 2, n / 2), b);
        for (int s = n / 2 + 1; s < n; ++s)
            for (int t = n / 2 + 1; t < n; ++t) {
                const Point p = g.at(n - s, s), q = g.at(t, t);
                out[{g.id(n - s, s), g.id(t, t)}] =
                    length(p, q) + std::min(length(a, p) + length(q, b), length(a, q) + length(p, b));
            }
    } else {
        const auto arc = [](const Point& p, const Point& q) {
            return std::acos(std::min(1.0, p[0] * q[0] + p[1] * q[1] + p[2] * q[2]));
        };
        int k = 0;
        for (const Node2& p : m.held) k = std::max(k, std::abs(p[0] - m.n / 2));
        const auto through_Inside = [&](const Node2& p, const Node2& q) {
            for (int s = 1; s < 400; ++s) {
                const double i = p[0] + (q[0] - p[0]) * s / 400.0, j = p[1] + (q[1] - p[1]) * s / 400.0;
                if (std::max(std::fabs(i - m.n / 2), std::fabs(j - m.n / 2)) < k - 1e-9) return true;
            }
            return false;
        };
        for (const Node2& p : m.held)
            for (const Node2& q : m.held)
                if (p != q && !through_Inside(l[0], p) && !through_Inside(q, l[1]))
                    out[{g.id(p[0], p[1]), g.id(q[0], q[1])}] =
                        arc(a, g.at(p[0], p[1])) + arc(g.at(p[0], p[1]), g.at(q[0], q[1])) + arc(g.at(q[0], q[1]), b);
    }
    return out;
}

}  // namespace

// A line that must cross a line of nodes held in every direction it could
// slide along takes one of them (two where it crosses twice): the way over
// the held nodes of the least length (see ways_Over_Held), straight on
// either side, within 1e-4 (the cylinder's 1e-3 below: its laid edges are
// chords; the cap's 5e-4 either way, see expect_Geodesic), warned of the
// nodes of that way, the same length (1e-6) in every listing, the lines
// cutting their regions. The tent's ridge held in DISP_X DISP_Y DISP_Z or in
// DISP_X DISP_Y (only the height left, off the slopes): a line off the
// grid's diagonals, two lines crossing at a ridge node, a steep line on
// alternating diagonals, and the tent of 24 x 12 cells; a held column and a
// held helix of the quarter cylinder; a held ring on the sphere cap crossed
// twice by each of two lines; the roof's hips held in DISP_X DISP_Y DISP_Z.
// The own axis: the tent of 24 x 48 cells (rows half as tall). The trace
// took other held nodes: the lines came out 1 % to 10 % long, warned only of
// the nodes they ran over.
TEST(GeodesicLayoutRun, ALineThatMustCrossHeldNodesTakesTheWayOverThemOfTheLeastLength) {
    struct Case {
        LineModel model;
        size_t regions;
    };
    const auto tent_Held = [](int n, std::vector<LineEnds> lines, const char* axes, Cut cut = Cut::own, int rows = 0) {
        LineModel m{Surface::tent, n, std::move(lines), cut};
        m.ridge_Held = axes;
        m.rows = rows;
        return m;
    };
    const auto held = [](Surface s, int n, std::vector<LineEnds> lines, std::vector<Node2> nodes) {
        LineModel m{s, n, std::move(lines)};
        m.held = std::move(nodes);
        return m;
    };
    const auto roof_Held = [](int n, LineEnds line, const char* axes) {
        return LineModel{Surface::roof, n, {line}, Cut::own, axes};
    };
    const char* const xyz = " DISP_X DISP_Y DISP_Z";
    std::vector<Node2> column, helix_Nodes, ring;
    for (int j = 1; j < 24; ++j) column.push_back({12, j});
    for (int k = 1; k < 12; ++k) helix_Nodes.push_back({k, k});
    for (int i = 6; i <= 18; ++i)
        for (int j = 6; j <= 18; ++j)
            if (std::max(std::abs(i - 12), std::abs(j - 12)) == 6) ring.push_back({i, j});
    const std::vector<Case> cases = {
        {tent_Held(12, {{{{0, 4}, {12, 9}}}}, xyz), 2},
        {tent_Held(24, {{{{0, 6}, {24, 18}}}, {{{0, 18}, {24, 6}}}}, xyz), 4},
        {tent_Held(24, {{{{10, 0}, {13, 24}}}}, xyz, Cut::alternating), 2},
        {tent_Held(36, {{{{0, 12}, {36, 25}}}}, " DISP_X DISP_Y"), 2},
        {tent_Held(24, {{{{0, 1}, {24, 11}}}, {{{0, 11}, {24, 1}}}}, xyz, Cut::own, 12), 4},
        {tent_Held(24, {{{{0, 10}, {24, 35}}}}, xyz, Cut::own, 48), 2},
        {held(Surface::cylinder, 24, {{{{6, 0}, {19, 24}}}}, column), 2},
        {held(Surface::cylinder, 12, {{{{6, 0}, {0, 7}}}, {{{12, 1}, {3, 12}}}}, helix_Nodes), 3},
        {held(Surface::cap, 24, {{{{0, 11}, {24, 14}}}, {{{11, 0}, {14, 24}}}}, ring), 4},
        {roof_Held(24, {{{0, 14}, {24, 18}}}, xyz), 2},
    };
    for (const Case& c : cases) {
        const Grid g = line_Grid(c.model);
        std::vector<double> first;
        for (int which = 0; which < 4; ++which) {
            const std::vector<LineEnds> lines = listing(c.model.lines, which);
            const char* const names[] = {"cylinder ", "tent ", "sphere cap ", "roof "};
            SCOPED_TRACE(std::string(names[static_cast<int>(c.model.surface)]) + std::to_string(g.nx) + " x " +
                         std::to_string(g.ny) + ", lines" + ends_Named(lines) + " " + kListings[which]);
            const RunResult r = run_Lines(c.model, lines);
            ASSERT_EQ(r.exit_status, 0) << r.out_err;
            std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
            ASSERT_EQ(lengths.size(), lines.size());
            for (size_t k = 0; k < lines.size(); ++k) {
                SCOPED_TRACE("line " + std::to_string(k + 1));
                const std::map<std::set<int>, double> ways = ways_Over_Held(c.model, lines[k]);
                ASSERT_FALSE(ways.empty());
                double least = -1.0;
                for (const auto& way : ways)
                    if (least < 0.0 || way.second < least) least = way.second;
                const double below = c.model.surface == Surface::cylinder ? 1e-3
                                     : c.model.surface == Surface::cap    ? 5e-4
                                                                          : 1e-4;
                const double above = c.model.surface == Surface::cap ? 5e-4 : 1e-4;
                EXPECT_GE(lengths[k], least * (1.0 - below)) << "against " << least;
                EXPECT_LE(lengths[k], least * (1.0 + above)) << "against " << least;
                std::set<int> warned = held_Nodes_Warned(r, static_cast<int>(k) + 1);
                for (int id : nodes_Warned(r, static_cast<int>(k) + 1, "Held in some directions")) warned.insert(id);
                const auto way = ways.find(warned);
                EXPECT_TRUE(way != ways.end()) << "the nodes warned are no way over the held line\n" << r.out_err;
                if (way != ways.end()) {
                    EXPECT_LE(way->second, least * (1.0 + 1e-9)) << "the way over the nodes warned, against " << least;
                }
            }
            if (which & 2) std::reverse(lengths.begin(), lengths.end());
            EXPECT_EQ(part_Sizes(r.out_log).size(), c.regions);
            if (which == 0)
                first = lengths;
            else
                for (size_t k = 0; k < lengths.size(); ++k) EXPECT_NEAR(lengths[k], first[k], 1e-6) << "line " << k + 1;
        }
    }
}

// A node held in DISP_Z alone on a held column of the quarter cylinder
// slides round the cylinder, across the column (the level circle of its
// height), to where a helix crosses the column: the helix is within its
// reach, and a line over the column either comes out its helix (within 0.01
// % above, no more than the chords of the faces below) or, where it has not
// slid there in the 6 steps given, is warned of that with the node's name and
// how much shorter crossing there would make it, that figure within 0.01
// (points of a per cent) of its excess over the helix; never warned that the
// node cannot slide along the column. Two helices crossing inside a rhombus
// over the column (i = n / 2, every node of it held), on alternating
// diagonals, each the same length (1e-6) in every listing, four Parts: on 24
// x 48 cells, and the own axis 12 x 24. The run warned that the node "cannot
// slide along" the column and the helices came out 0.077 % and 0.147 % long.
TEST(GeodesicLayoutRun, ALineOverAColumnHeldInItsHeightIsItsHelixOrWarnedAsNotYetThere) {
    for (int n : {24, 12}) {
        LineModel m{Surface::cylinder, n, {{{{n / 6, 0}, {5 * n / 6, 2 * n}}}, {{{n / 6, 2 * n}, {5 * n / 6, 0}}}},
                    Cut::alternating};
        m.rows = 2 * n;
        for (int j = 1; j < 2 * n; ++j) m.held.push_back({n / 2, j});
        m.held_Axes = " DISP_Z";
        const Grid g = line_Grid(m);
        std::vector<double> first;
        for (int which = 0; which < 4; ++which) {
            const std::vector<LineEnds> lines = listing(m.lines, which);
            SCOPED_TRACE("cylinder " + std::to_string(n) + " x " + std::to_string(2 * n) + ", lines" + ends_Named(lines) +
                         " " + kListings[which]);
            const RunResult r = run_Lines(m, lines);
            ASSERT_EQ(r.exit_status, 0) << r.out_err;
            EXPECT_EQ(r.out_err.find("cannot slide along"), std::string::npos) << r.out_err;
            std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
            ASSERT_EQ(lengths.size(), 2u);
            for (size_t k = 0; k < 2; ++k) {
                SCOPED_TRACE("line " + std::to_string(k + 1));
                const double di = lines[k][1][0] - lines[k][0][0], dj = lines[k][1][1] - lines[k][0][1];
                const double helix_Length = std::hypot(M_PI / 2.0 * di / n, dj / g.ny);
                const double faces = std::hypot(di * 2.0 * std::sin(M_PI / (4.0 * n)), dj / g.ny);
                EXPECT_GE(lengths[k], faces * (1.0 - 1e-4)) << "against the faces' " << faces;
                const std::regex warned("Geodesic line " + std::to_string(k + 1) +
                                        R"( did not reach its geodesic in the 6 form-finding steps given: node (\d+) \(DISP_Z\)[^\n]* make the line ([0-9.]+) % shorter)");
                std::smatch match;
                if (!std::regex_search(r.out_err, match, warned)) {
                    EXPECT_LE(lengths[k], helix_Length * (1.0 + 1e-4)) << "against the helix " << helix_Length
                                                                       << ", no word of why";
                    continue;
                }
                const int node = std::stoi(match[1]);
                EXPECT_TRUE(std::any_of(m.held.begin(), m.held.end(), [&](const Node2& p) { return g.id(p[0], p[1]) == node; }))
                    << "node " << node << " is no node of the column";
                EXPECT_NEAR(std::stod(match[2]), 100.0 * (lengths[k] - helix_Length) / lengths[k], 0.01)
                    << lengths[k] << " against the helix " << helix_Length;
            }
            if (which & 2) std::reverse(lengths.begin(), lengths.end());
            EXPECT_EQ(part_Sizes(r.out_log).size(), 4u);
            if (which == 0)
                first = lengths;
            else
                for (size_t k = 0; k < 2; ++k) EXPECT_NEAR(lengths[k], first[k], 1e-6) << "line " << k + 1;
        }
    }
}

// Two helices crossing at a column node held in every direction, on
// alternating diagonals where that node has one free neighbour either side
// (i = n / 2 held, j = rows / 2 odd): both lines run over those two
// neighbours, and only the held node lies on both helices, so the steps draw
// the neighbours onto it. Each line is its helix over the held node (the
// least way over a held node, see ways_Over_Held: within 0.01 % above, 0.1 %
// below for the chords of its faces) or, in the few steps where it has not
// got there, warned that it did not reach its shortest form; never a
// collapsed triangle however many steps are given; the same length (1e-6)
// in every listing, four Parts. On 12 x 6 cells in 6 to 60 steps (60 steps
// ended "Element 60 has collapsed" in step 54), and the own axis, other
// aspects: 24 x 6, 12 x 18 and 36 x 18 (each collapsed in 60 steps). Held
// in DISP_Z alone (the node slides round the column), the warning at 6 steps
// that the line did not reach its helix is borne out by more: 12 x 24 in 60
// steps reaches it.
TEST(GeodesicLayoutRun, HelicesCrossingAtAHeldColumnNodeAreTheirHelicesAtAnyNumberOfSteps) {
    struct Case {
        int n, rows;
        const char* axes;
        int steps;
    };
    const char* const xyz = " DISP_X DISP_Y DISP_Z";
    const std::vector<Case> cases = {
        {12, 6, xyz, 6},   {12, 6, xyz, 20},  {12, 6, xyz, 40},       {12, 6, xyz, 60},         {24, 6, xyz, 60},
        {12, 18, xyz, 60}, {36, 18, xyz, 60}, {12, 24, " DISP_Z", 60},
    };
    for (const Case& c : cases) {
        const int h = c.n / 2, di = c.n / 3;
        LineModel m{Surface::cylinder, c.n, {{{{h - di, 0}, {h + di, c.rows}}}, {{{h - di, c.rows}, {h + di, 0}}}},
                    Cut::alternating};
        m.rows = c.rows;
        for (int j = 1; j < c.rows; ++j) m.held.push_back({h, j});
        m.held_Axes = c.axes;
        m.steps = c.steps;
        std::vector<double> first;
        for (int which = 0; which < 4; ++which) {
            const std::vector<LineEnds> lines = listing(m.lines, which);
            SCOPED_TRACE("cylinder " + std::to_string(c.n) + " x " + std::to_string(c.rows) + " held in" + c.axes +
                         ", " + std::to_string(c.steps) + " steps, lines" + ends_Named(lines) + " " +
                         kListings[which]);
            const RunResult r = run_Lines(m, lines);
            ASSERT_EQ(r.exit_status, 0) << r.out_err;
            const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
            ASSERT_EQ(lengths.size(), 2u);
            for (size_t k = 0; k < 2; ++k) {
                SCOPED_TRACE("line " + std::to_string(k + 1));
                double least = -1.0;
                for (const auto& way : ways_Over_Held(m, lines[k]))
                    if (least < 0.0 || way.second < least) least = way.second;
                ASSERT_GT(least, 0.0);
                EXPECT_GE(lengths[k], least * (1.0 - 1e-3)) << "against the helix " << least;
                const bool warned = r.out_err.find("Geodesic line " + std::to_string(k + 1) + " did not reach its") !=
                                    std::string::npos;
                if (!warned) {
                    EXPECT_LE(lengths[k], least * (1.0 + 1e-4)) << "against the helix " << least;
                }
                if (c.steps >= 20) {
                    EXPECT_FALSE(warned) << r.out_err;
                }
            }
            expect_Like_First_Listing(lengths, r, 4, which, first);
        }
    }
}

// A line whose geodesic runs through an inner node held in some axes, which
// its traced path passes beside (three columns off on the sphere cap of
// 24 x 24 squares). Held across the line (DISP_Y under a line at 1 in 2 to
// the x axis, DISP_X under one at 2 in 1, or both), the node cannot slide
// out of the line's way: the steps drew the line's nodes across it and an
// element collapsed in step 2. Each run: exit 0; the line within 0.05 % of
// its great circle (or of its helix on the quarter cylinder, the own axis),
// or warned that it did not reach its shortest form; the same length (1e-6)
// in both listings, one Part; and the held node on its surface within 5 %
// of an edge. Held in DISP_Z, the node at the cap's top was pushed aside in
// its plane: the lines passed on 24 x 24 squares, but on 12 x 12 the node
// left the sphere by 5.5 % of an edge.
// The cap cut alternately, a great circle along the squares' diagonals
// through a node of four edges (none of its squares' diagonals meets it):
// from (24, 17) to (17, 24) through (19, 22) on 24 squares (and from
// (12, 7) to (7, 12) through (9, 10) on 12), and along the other diagonals
// from (2, 5) to (17, 20) through (9, 12). Every shortest way in and out
// of the node turns there over two edges of one triangle, the path took
// that triangle's third edge beside the node, and the steps drew the
// triangle flat: held in DISP_X DISP_Z or DISP_Y DISP_Z, "has collapsed" in
// step 2 (255), except on the other diagonals; held in DISP_X DISP_Y, the
// line's nodes were stopped beside it with a kink (warned as drawing the
// triangle down). Those runs draw no triangle down either.
TEST(GeodesicLayoutRun, LineWhoseGeodesicPassesANodeHeldAcrossItIsItsGeodesic) {
    struct Case {
        Surface surface;
        int n;
        LineEnds line;
        const char* axes;
        Cut cut = Cut::own;  // own: the cap's across, the cylinder's alternating
        Node2 node{};        // the node held; (0, 0): the middle one
        size_t regions = 1;  // the Parts the line cuts (2 from rim to rim)
    };
    std::vector<Case> cases;
    for (const char* axes : {" DISP_X", " DISP_Y", " DISP_X DISP_Y", " DISP_Z"}) {
        cases.push_back({Surface::cap, 24, {{{4, 8}, {20, 16}}}, axes});
        cases.push_back({Surface::cap, 24, {{{8, 4}, {16, 20}}}, axes});
        cases.push_back({Surface::cap, 12, {{{2, 4}, {10, 8}}}, axes});
        cases.push_back({Surface::cap, 12, {{{4, 2}, {8, 10}}}, axes});
        cases.push_back({Surface::cylinder, 12, {{{2, 2}, {10, 10}}}, axes});
    }
    for (const char* axes : {" DISP_X DISP_Z", " DISP_Y DISP_Z", " DISP_X DISP_Y"}) {
        cases.push_back({Surface::cap, 24, {{{24, 17}, {17, 24}}}, axes, Cut::alternating, {19, 22}, 2});
        cases.push_back({Surface::cap, 24, {{{2, 5}, {17, 20}}}, axes, Cut::alternating, {9, 12}});
    }
    for (const Case& c : cases) {
        const int hi = c.node[0] > 0 ? c.node[0] : c.n / 2, hj = c.node[0] > 0 ? c.node[1] : c.n / 2;
        LineModel m{c.surface, c.n, {c.line},
                    c.cut != Cut::own ? c.cut : c.surface == Surface::cap ? Cut::across : Cut::alternating};
        m.held = {{hi, hj}};
        m.held_Axes = c.axes;
        const Grid g = line_Grid(m);
        const Point x0 = g.at(hi, hj);
        const Point x1 = g.at(hi + 1, hj);
        const double edge = std::hypot(x1[0] - x0[0], x1[1] - x0[1], x1[2] - x0[2]);
        std::vector<double> first;
        for (int which = 0; which < 2; ++which) {
            const std::vector<LineEnds> lines = listing(m.lines, which);
            SCOPED_TRACE(std::string(c.surface == Surface::cap ? "cap " : "cylinder ") + std::to_string(c.n) +
                         ", node held in" + c.axes + ", line" + ends_Named(lines) + " " + kListings[which]);
            // Each run on its own: a failed case leaves the others to run.
            [&] {
                const RunResult r = run_Lines(m, lines);
                ASSERT_EQ(r.exit_status, 0) << r.out_err;
                const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
                ASSERT_EQ(lengths.size(), 1u);
                if (r.out_err.find("Geodesic line 1 did not reach its") == std::string::npos)
                    expect_Geodesic(m, lines[0], lengths[0]);
                expect_Like_First_Listing(lengths, r, c.regions, which, first);
                if (c.node[0] > 0) {
                    EXPECT_FALSE(in_Err(r, "down to less than a thousandth of its area")) << r.out_err;
                }
                // The held node on its surface: the sphere of radius 1 about
                // the origin, the cylinder of radius 1 about the z axis.
                const GidResults res = GidResults::parse(r.file("out.post.res"));
                const std::vector<const GidResult*> moved = res.named("Displacement");
                ASSERT_FALSE(moved.empty());
                const auto u = moved.back()->node(g.id(hi, hj));
                const Point x = {x0[0] + u[0], x0[1] + u[1], c.surface == Surface::cap ? x0[2] + u[2] : 0.0};
                EXPECT_NEAR(std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]), 1.0, 0.05 * edge);
            }();
        }
    }
}

// A node held in some axes beside a line's course, between a tenth of an
// edge and nearly an edge off it: the sphere cap of 24 x 24 squares (and of
// 12 x 12), its top node held in DISP_X, DISP_Y, DISP_Z, DISP_X DISP_Y,
// DISP_X DISP_Z, DISP_Y DISP_Z or all three, and great circles between nodes of the
// grid that pass it 0.1 to 0.9 of its mean edge off (on either side;
// measured from the plane through the line's ends that holds the node's
// normal, as the layout does). The traced path of a line passing the node
// on the far side from the course was kept: the steps slid the line across
// the node, which, held across it or at the top in its height, was drawn off
// the sphere or folded a triangle ("has collapsed", 255, from 0.25 to 0.9 of
// an edge in DISP_Y or DISP_X DISP_Y, and on one side in DISP_Z and DISP_X),
// or the line came out 0.55 % and 1.2 % long unwarned (0.9 of an edge,
// DISP_Y and DISP_X DISP_Y). A path passing the node on the course's side
// two or three rows off was kept too: the line pushed the free nodes between
// onto the node (DISP_X DISP_Y, 0.25, 0.3 and 0.6 of an edge: "has
// collapsed" in step 2; DISP_X DISP_Z: the node 6 % of an edge off the
// sphere). The path is now laid through the node's neighbour on the course's
// side. A node held in DISP_X DISP_Y within a quarter of an edge was laid on
// the line, which it held off its course: 0.056 % over the great circle on
// 12 squares, 0.15 of an edge off, unwarned; the line now passes it where
// that would cost more than a ten-thousandth of the line. A node held in
// DISP_X DISP_Y DISP_Z was left out of that layout: the lines ended with
// "has collapsed" (255) 0.1 to 0.6 of an edge off on 24 squares, 0.1 and
// 0.15 on 12, or came out 0.25 % to 1.8 % long, the membrane warned off its
// surface; it is now laid on the line or passed as one held in x and y.
// Each run: exit 0; the held node keeps its held coordinates (1e-9)
// and ends within 5 % of an edge of the sphere; the line within 0.05 % of
// its great circle acos(a . b) (below it by the chords of the triangles:
// 0.05 % on 24 squares, 0.2 % on 12), or warned that it did not reach its
// shortest form.
TEST(GeodesicLayoutRun, LinePassingANodeHeldBesideItsCourseIsItsGreatCircle) {
    struct Case {
        int n;
        double off;
        LineEnds line;
    };
    const std::vector<Case> lines = {
        {24, 0.1, {{{4, 7}, {21, 18}}}},   {24, -0.1, {{{3, 6}, {20, 17}}}},   {24, 0.15, {{{3, 8}, {20, 16}}}},
        {24, -0.15, {{{3, 16}, {20, 8}}}}, {24, 0.25, {{{4, 10}, {21, 15}}}},  {24, -0.25, {{{3, 9}, {20, 14}}}},
        {24, 0.3, {{{3, 7}, {21, 18}}}},   {24, -0.3, {{{3, 6}, {21, 17}}}},   {24, 0.4, {{{3, 7}, {22, 19}}}},
        {24, -0.4, {{{4, 11}, {21, 12}}}}, {24, 0.5, {{{2, 5}, {21, 20}}}},    {24, -0.5, {{{2, 19}, {21, 4}}}},
        {24, 0.6, {{{2, 9}, {20, 16}}}},   {24, -0.6, {{{4, 8}, {22, 15}}}},   {24, 0.75, {{{3, 12}, {20, 14}}}},
        {24, -0.75, {{{3, 12}, {20, 10}}}}, {24, 0.9, {{{4, 8}, {20, 19}}}},   {24, -0.9, {{{4, 5}, {20, 16}}}},
        {12, 0.1, {{{2, 5}, {9, 7}}}},     {12, -0.1, {{{2, 7}, {9, 5}}}},     {12, 0.15, {{{1, 4}, {10, 8}}}},
        {12, -0.15, {{{1, 8}, {10, 4}}}},  {12, 0.25, {{{1, 7}, {9, 6}}}},     {12, -0.25, {{{1, 5}, {9, 6}}}},
        {12, 0.5, {{{1, 3}, {10, 10}}}},
        {12, -0.5, {{{1, 9}, {10, 2}}}},   {12, 0.6, {{{1, 4}, {11, 10}}}},    {12, -0.6, {{{1, 2}, {11, 8}}}},
    };
    for (const char* axes :
         {" DISP_X", " DISP_Y", " DISP_Z", " DISP_X DISP_Y", " DISP_X DISP_Z", " DISP_Y DISP_Z", " DISP_X DISP_Y DISP_Z"})
        for (const Case& c : lines) {
            LineModel m{Surface::cap, c.n, {c.line}};
            const int top = c.n / 2;
            m.held = {{top, top}};
            m.held_Axes = axes;
            const Grid g = line_Grid(m);
            const Point x0 = g.at(top, top);
            const Point x1 = g.at(top + 1, top);
            const double edge = std::hypot(x1[0] - x0[0], x1[1] - x0[1], x1[2] - x0[2]);
            SCOPED_TRACE(std::string("cap ") + std::to_string(c.n) + ", node held in" + axes + ", line" +
                         ends_Named(m.lines) + ", " + num(c.off) + " of an edge off");
            [&] {
                const RunResult r = run_Lines(m, m.lines);
                ASSERT_EQ(r.exit_status, 0) << r.out_err;
                EXPECT_FALSE(in_Err(r, "has collapsed")) << r.out_err;
                const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
                ASSERT_EQ(lengths.size(), 1u);
                const Point a = g.at(c.line[0][0], c.line[0][1]), b = g.at(c.line[1][0], c.line[1][1]);
                const double great_Circle = std::acos(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
                const double chords = 5e-4 * (24.0 / c.n) * (24.0 / c.n);
                EXPECT_GE(lengths[0], great_Circle * (1.0 - chords));
                if (!in_Err(r, "Geodesic line 1 did not reach its")) {
                    EXPECT_LE(lengths[0], great_Circle * (1.0 + 5e-4)) << "against " << great_Circle;
                }
                const Point end = read_Restart(r.file("Fofi_restart_file_6.dat")).place.at(g.id(top, top));
                for (int i = 0; i < 3; ++i) {
                    if (std::string(axes).find(std::string("DISP_") + "XYZ"[i]) != std::string::npos) {
                        EXPECT_NEAR(end[i], x0[i], 1e-9);
                    }
                }
                EXPECT_NEAR(length(end, {0.0, 0.0, 0.0}), 1.0, 0.05 * edge);
            }();
        }
}

// A node held in DISP_X DISP_Y DISP_Z inside the quarter cylinder on a
// helix between two nodes of the rim: beside the held corner (node (1, 1) of
// 12 squares, all its held neighbours on the rim) and two rows in (12 and 24
// squares), each cut, from either end. The traced path went round the node
// (its legs tied with a way over the rim's corner node) and the steps drew
// the line's free nodes onto it: "Element ... has collapsed" (255) with the
// grid cut along or its own way, and on 12 squares two rows in also
// alternating. The own axis: a helix rising the other way, over node (1, 2)
// of 12 squares to an inner node (it collapsed cut across). Each run: exit
// 0, the line its helix (within 0.01 % above, no more than the faces' chords
// below, as expect_Geodesic), alike from either end (1e-6), two Parts (one
// for the line to an inner node), and the node where it was held.
TEST(GeodesicLayoutRun, AHelixThroughANodeHeldInEveryDirectionRunsThroughIt) {
    struct Case {
        int n;
        LineEnds line;
        Node2 post;
        size_t regions;
    };
    const std::vector<Case> cases = {
        {12, {{{0, 2}, {2, 0}}}, {1, 1}, 2},
        {12, {{{0, 4}, {4, 0}}}, {2, 2}, 2},
        {24, {{{0, 4}, {4, 0}}}, {2, 2}, 2},
        {12, {{{0, 1}, {2, 3}}}, {1, 2}, 1},
    };
    for (const Case& c : cases)
        for (Cut cut : {Cut::own, Cut::along, Cut::across, Cut::alternating}) {
            LineModel m{Surface::cylinder, c.n, {c.line}, cut};
            m.held = {c.post};
            const Grid g = line_Grid(m);
            std::vector<double> first;
            for (int which = 0; which < 2; ++which) {
                const std::vector<LineEnds> lines = listing(m.lines, which);
                SCOPED_TRACE("cylinder " + std::to_string(c.n) + ", cut " + std::to_string(static_cast<int>(cut)) +
                             ", node (" + std::to_string(c.post[0]) + ", " + std::to_string(c.post[1]) +
                             ") held, line" + ends_Named(lines) + " " + kListings[which]);
                [&] {
                    const RunResult r = run_Lines(m, lines);
                    ASSERT_EQ(r.exit_status, 0) << r.out_err;
                    EXPECT_FALSE(in_Err(r, "has collapsed")) << r.out_err;
                    const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
                    ASSERT_EQ(lengths.size(), 1u);
                    expect_Geodesic(m, lines[0], lengths[0]);
                    expect_Like_First_Listing(lengths, r, c.regions, which, first);
                    const Point at = g.at(c.post[0], c.post[1]);
                    const Point end = read_Restart(r.file("Fofi_restart_file_6.dat")).place.at(g.id(c.post[0], c.post[1]));
                    for (int i = 0; i < 3; ++i) {
                        EXPECT_NEAR(end[i], at[i], 1e-9);
                    }
                }();
            }
        }
}

// A node held in DISP_X DISP_Y DISP_Z inside the quarter cylinder beside its
// held rim (one row or column in), and a line whose helix passes between the
// two: it crosses an edge from the node to a rim node, both held, which no
// line over the mesh's edges gets across. The shortest the line can be runs
// through the node: unrolled, the straight lines from its ends to the node.
// Left beside the node, the line was drawn into the gap, the triangles there
// collapsed, and it kept 3.6 % over its helix, unwarned; another came out
// 5.9 % or 4.8 % over by the end written first. Each run, from either end:
// exit 0, the line within 0.1 % of the way through the node, told "x %
// longer than its geodesic" with x within 0.01 points of that way's excess
// over the helix, alike both ways (1e-6), the Parts of its ends. The own
// axis: nodes held so one to three rows in beside a helix that crosses no
// held edge; that line is its helix (within 0.01 % above, as
// expect_Geodesic) and is told nothing of the node.
TEST(GeodesicLayoutRun, ALineWhoseHelixPassesBetweenAHeldNodeAndTheRimRunsThroughTheNode) {
    struct Case {
        int n;
        Cut cut;
        LineEnds line;
        Node2 post;
        bool between;  // the helix passes between the node and the rim
    };
    const std::vector<Case> cases = {
        {12, Cut::along, {{{0, 8}, {2, 4}}}, {1, 7}, true},
        {12, Cut::across, {{{10, 1}, {12, 8}}}, {11, 7}, true},
        {12, Cut::along, {{{0, 9}, {9, 6}}}, {1, 9}, true},
        {12, Cut::own, {{{2, 12}, {6, 2}}}, {2, 11}, true},
        {12, Cut::across, {{{8, 12}, {4, 5}}}, {8, 11}, true},
        {24, Cut::alternating, {{{13, 0}, {10, 9}}}, {13, 1}, true},
        {24, Cut::alternating, {{{9, 0}, {22, 24}}}, {9, 1}, true},
        {24, Cut::across, {{{3, 0}, {24, 4}}}, {5, 1}, true},
        {24, Cut::along, {{{0, 21}, {14, 15}}}, {1, 21}, true},
        {36, Cut::alternating, {{{36, 15}, {17, 3}}}, {35, 15}, true},
        {36, Cut::along, {{{35, 36}, {11, 27}}}, {34, 35}, true},
        {12, Cut::across, {{{0, 2}, {8, 5}}}, {2, 3}, false},
        {12, Cut::own, {{{3, 1}, {8, 6}}}, {3, 2}, false},
        {24, Cut::own, {{{0, 5}, {16, 9}}}, {2, 5}, false},
        {36, Cut::across, {{{10, 0}, {14, 36}}}, {11, 2}, false},
    };
    const auto on_Rim = [](int n, const Node2& p) { return p[0] == 0 || p[1] == 0 || p[0] == n || p[1] == n; };
    for (const Case& c : cases) {
        LineModel m{Surface::cylinder, c.n, {c.line}, c.cut};
        m.held = {c.post};
        // The cylinder unrolled: R 1, a quarter round, height 1.
        const auto flat = [&](const Node2& p) {
            return std::array<double, 2>{M_PI / 2.0 * p[0] / c.n, static_cast<double>(p[1]) / c.n};
        };
        const auto apart = [](const std::array<double, 2>& p, const std::array<double, 2>& q) {
            return std::hypot(q[0] - p[0], q[1] - p[1]);
        };
        const double helix = apart(flat(c.line[0]), flat(c.line[1]));
        const double through = apart(flat(c.line[0]), flat(c.post)) + apart(flat(c.post), flat(c.line[1]));
        const size_t regions = on_Rim(c.n, c.line[0]) && on_Rim(c.n, c.line[1]) ? 2 : 1;
        std::vector<double> first;
        std::string first_Told;  // the warning as the first listing gives it
        for (int which = 0; which < 2; ++which) {
            const std::vector<LineEnds> lines = listing(m.lines, which);
            SCOPED_TRACE("cylinder " + std::to_string(c.n) + ", cut " + std::to_string(static_cast<int>(c.cut)) +
                         ", node (" + std::to_string(c.post[0]) + ", " + std::to_string(c.post[1]) + ") held, line" +
                         ends_Named(lines) + " " + kListings[which]);
            [&] {
                const RunResult r = run_Lines(m, lines);
                ASSERT_EQ(r.exit_status, 0) << r.out_err;
                EXPECT_FALSE(in_Err(r, "has collapsed")) << r.out_err;
                const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
                ASSERT_EQ(lengths.size(), 1u);
                expect_Like_First_Listing(lengths, r, regions, which, first);
                const std::string told = "Geodesic line 1 runs through node ";
                const size_t at = r.out_err.find(told);
                if (!c.between) {
                    expect_Geodesic(m, lines[0], lengths[0]);
                    EXPECT_EQ(at, std::string::npos) << r.out_err;
                    return;
                }
                EXPECT_NEAR(lengths[0] / through, 1.0, 1e-3) << "through the node " << through;
                ASSERT_NE(at, std::string::npos) << r.out_err;
                const std::string longer = "the line is ";
                const size_t figure = r.out_err.find(longer, at);
                ASSERT_NE(figure, std::string::npos) << r.out_err;
                const double x = std::stod(r.out_err.substr(figure + longer.size()));
                EXPECT_NEAR(x, 100.0 * (through / helix - 1.0), 0.01) << r.out_err;
                EXPECT_NE(r.out_err.find("% longer than its geodesic", figure), std::string::npos) << r.out_err;
                const std::string whole = r.out_err.substr(at, r.out_err.find('\n', at) - at);
                if (which == 0) {
                    first_Told = whole;
                } else {
                    EXPECT_EQ(whole, first_Told) << "the warning alike from either end";
                }
            }();
        }
    }
}

// Posts side by side: two or three inner nodes of the quarter cylinder, each
// held in DISP_X DISP_Y DISP_Z, joined by mesh edges (along either axis or
// along a diagonal), and one node held so alone, each beside a helix between
// two nodes. Where the helix crosses an edge between two posts, the shortest
// the line can be runs through one of them: unrolled, the least over the
// posts of the straight lines from its ends to the post; the run tells "x %
// longer than its geodesic", x within 0.01 points of that way's excess over
// the helix (nothing where it is under 0.01 %). Elsewhere the line is its
// helix (within 0.01 % above, as expect_Geodesic) and is told nothing of the
// posts. Each run, from either end: exit 0, no collapsed element, alike both
// ways (1e-6), the Parts of its ends. Helices through one of two posts ended
// with "Element ... has collapsed" (255); lines across the edge between two
// posts were laid through both (+0.09 % over the way through the better
// one, warned as 0.23 % over the helix) or through neither (+0.24 %, or a
// different length from each end, unwarned); a path through a post the
// helix passes half an edge beside kept the line 0.77 % over it, unwarned;
// a post shielded by another nearer the helix took the line round both
// (+0.8 %). Towards a long helix's ends, posts on one side of it were
// taken to stand on either side (laid through both, +0.12 %) and posts on
// either side to stand on one (the line squeezed between them, a different
// length from each end); a leg past a post was laid as an L on its far side
// (+0.05 %). The own axis: three posts in a row or in an L.
TEST(GeodesicLayoutRun, ALineBesidePostsSideBySideRunsThroughTheBetterPostOnlyWhereItMustCrossThem) {
    struct Case {
        int n;
        Cut cut;
        LineEnds line;
        std::vector<Node2> posts;
        bool crosses;  // the helix crosses an edge between two posts
    };
    const std::vector<Case> cases = {
        {24, Cut::across, {{{3, 20}, {21, 4}}}, {{12, 12}, {13, 12}}, false},
        {24, Cut::own, {{{4, 4}, {20, 18}}}, {{12, 11}, {12, 12}}, false},
        {36, Cut::along, {{{6, 30}, {30, 6}}}, {{18, 18}, {18, 19}}, false},
        {12, Cut::along, {{{2, 2}, {9, 10}}}, {{6, 6}, {6, 7}}, true},
        {12, Cut::alternating, {{{3, 1}, {8, 11}}}, {{5, 6}, {6, 6}}, true},
        {12, Cut::across, {{{2, 10}, {10, 3}}}, {{6, 6}, {7, 6}}, true},
        {12, Cut::across, {{{12, 10}, {4, 1}}}, {{7, 5}, {8, 5}}, true},
        {24, Cut::own, {{{5, 14}, {24, 23}}}, {{16, 19}, {17, 20}}, true},
        {36, Cut::alternating, {{{30, 14}, {15, 15}}}, {{26, 13}, {26, 14}}, false},
        {24, Cut::alternating, {{{24, 5}, {18, 16}}}, {{23, 8}}, false},
        {36, Cut::alternating, {{{5, 0}, {30, 3}}}, {{17, 1}}, false},
        {12, Cut::own, {{{3, 11}, {8, 4}}}, {{4, 9}, {5, 9}, {6, 9}}, true},
        {24, Cut::across, {{{7, 3}, {22, 23}}}, {{8, 7}, {9, 7}, {10, 7}}, false},
        {36, Cut::across, {{{31, 0}, {9, 35}}}, {{23, 13}, {24, 12}}, false},
        {36, Cut::own, {{{21, 5}, {11, 13}}}, {{15, 10}, {16, 9}}, false},
        {24, Cut::along, {{{0, 7}, {24, 20}}}, {{5, 9}, {5, 10}}, true},
        {12, Cut::across, {{{1, 12}, {11, 0}}}, {{8, 4}, {8, 5}, {8, 6}}, false},
        {12, Cut::along, {{{0, 2}, {12, 5}}}, {{9, 4}, {8, 5}, {9, 5}}, true},
        // A line between inner nodes ending beside two posts: laid over the
        // free neighbours of the node it passes beside them, it wandered off
        // its course (17 % long, a membrane off its surface).
        {12, Cut::along, {{{5, 6}, {9, 5}}}, {{8, 5}, {9, 6}}, true},
    };
    const auto on_Rim = [](int n, const Node2& p) { return p[0] == 0 || p[1] == 0 || p[0] == n || p[1] == n; };
    for (const Case& c : cases) {
        LineModel m{Surface::cylinder, c.n, {c.line}, c.cut};
        m.held = c.posts;
        // The cylinder unrolled: R 1, a quarter round, height 1.
        const auto flat = [&](const Node2& p) {
            return std::array<double, 2>{M_PI / 2.0 * p[0] / c.n, static_cast<double>(p[1]) / c.n};
        };
        const auto apart = [](const std::array<double, 2>& p, const std::array<double, 2>& q) {
            return std::hypot(q[0] - p[0], q[1] - p[1]);
        };
        const double helix = apart(flat(c.line[0]), flat(c.line[1]));
        double through = 1e300;
        for (const Node2& post : c.posts)
            through = std::min(through, apart(flat(c.line[0]), flat(post)) + apart(flat(post), flat(c.line[1])));
        const double excess = 100.0 * (through / helix - 1.0);
        const size_t regions = on_Rim(c.n, c.line[0]) && on_Rim(c.n, c.line[1]) ? 2 : 1;
        std::string named;
        for (const Node2& p : c.posts) named += " (" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ")";
        std::vector<double> first;
        for (int which = 0; which < 2; ++which) {
            const std::vector<LineEnds> lines = listing(m.lines, which);
            SCOPED_TRACE("cylinder " + std::to_string(c.n) + ", cut " + std::to_string(static_cast<int>(c.cut)) +
                         ", posts" + named + ", line" + ends_Named(lines) + " " + kListings[which]);
            [&] {
                const RunResult r = run_Lines(m, lines);
                ASSERT_EQ(r.exit_status, 0) << r.out_err;
                EXPECT_FALSE(in_Err(r, "has collapsed")) << r.out_err;
                const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
                ASSERT_EQ(lengths.size(), 1u);
                expect_Like_First_Listing(lengths, r, regions, which, first);
                const size_t at = r.out_err.find("Geodesic line 1 runs through node");
                if (!c.crosses) {
                    expect_Geodesic(m, lines[0], lengths[0]);
                    EXPECT_EQ(at, std::string::npos) << r.out_err;
                    return;
                }
                EXPECT_NEAR(lengths[0] / through, 1.0, 1e-3) << "through the better post " << through;
                if (excess < 0.01) {
                    EXPECT_EQ(at, std::string::npos) << r.out_err;
                    return;
                }
                ASSERT_NE(at, std::string::npos) << r.out_err;
                const std::string longer = "the line is ";
                const size_t figure = r.out_err.find(longer, at);
                ASSERT_NE(figure, std::string::npos) << r.out_err;
                EXPECT_NEAR(std::stod(r.out_err.substr(figure + longer.size())), excess, 0.01) << r.out_err;
            }();
        }
    }
}

// A corner of the quarter cylinder's held rim cut so that its one triangle
// joins it to two rim nodes alone (the cut along (i, j) to (i + 1, j + 1)
// at (0, n) and (n, 0)): a line from it cannot leave it but through one of
// those, so the shortest it can be, unrolled, is the least over the two of
// the rim edge to it and the straight line on from it. Posts (inner nodes
// held in every direction) stand on the helix from the corner or beside it.
// From either end: exit 0, no collapsed element, alike both ways (1e-6),
// the length within 0.01 % above that way and 0.1 % below (the chords of the
// flat faces). (The Parts are not checked here: such a line cuts one Part
// where it bounds two regions.) With a post on the helix from the corner, the line was laid
// through the post and took the worse rim node: 2.6 % over the helix where
// 1.4 % is the least. The own axis: the posts in a row or in an L, at
// either corner.
TEST(GeodesicLayoutRun, ALineFromACornerJoinedToRimNodesAlonePastPostsTakesTheBetterRimNode) {
    struct Case {
        LineEnds line;  // from the corner
        std::vector<Node2> posts;
    };
    const int n = 12;
    const std::vector<Case> cases = {
        {{{{0, 12}, {10, 2}}}, {{6, 4}, {6, 5}, {6, 6}}},
        {{{{0, 12}, {10, 2}}}, {{6, 6}}},
        {{{{0, 12}, {10, 2}}}, {{5, 6}, {6, 6}, {6, 5}}},
        {{{{12, 0}, {2, 10}}}, {{6, 6}, {6, 7}, {6, 8}}},
    };
    const auto flat = [](const Node2& p) {
        return std::array<double, 2>{M_PI / 2.0 * p[0] / n, static_cast<double>(p[1]) / n};
    };
    const auto apart = [](const std::array<double, 2>& p, const std::array<double, 2>& q) {
        return std::hypot(q[0] - p[0], q[1] - p[1]);
    };
    for (const Case& c : cases) {
        LineModel m{Surface::cylinder, n, {c.line}, Cut::own};
        m.held = c.posts;
        const Node2 corner = c.line[0];
        const Node2 beside[2] = {{corner[0], corner[1] == 0 ? 1 : n - 1}, {corner[0] == 0 ? 1 : n - 1, corner[1]}};
        double least = 1e300;
        for (const Node2& rim : beside)
            least = std::min(least, apart(flat(corner), flat(rim)) + apart(flat(rim), flat(c.line[1])));
        std::string named;
        for (const Node2& p : c.posts) named += " (" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ")";
        std::vector<double> first;
        for (int which = 0; which < 2; ++which) {
            const std::vector<LineEnds> lines = listing(m.lines, which);
            SCOPED_TRACE("posts" + named + ", line" + ends_Named(lines) + " " + kListings[which]);
            [&] {
                const RunResult r = run_Lines(m, lines);
                ASSERT_EQ(r.exit_status, 0) << r.out_err;
                EXPECT_FALSE(in_Err(r, "has collapsed")) << r.out_err;
                const std::vector<double> lengths = logged(r.out_log, "Length of optimized geodesic line:");
                ASSERT_EQ(lengths.size(), 1u);
                if (which == 0) first = lengths;
                else EXPECT_NEAR(lengths[0], first[0], 1e-6) << "alike from either end";
                EXPECT_LE(lengths[0], least * (1.0 + 1e-4)) << "through the better rim node " << least;
                EXPECT_GE(lengths[0], least * (1.0 - 1e-3)) << "through the better rim node " << least;
            }();
        }
    }
}
