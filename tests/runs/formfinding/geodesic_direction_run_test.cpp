// A geodesic line is one line whichever end the input names first, and a
// line given twice, either way round, is cut once: runs on a quarter
// cylinder under inner pressure, checked against its helices.

#include "unit/control/formfinding/GeodesicModels.h"
#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <sstream>

using namespace geo_test;
using olvex_test::RunResult;
using olvex_test::run_olvex_on;

namespace {

const double kPi = std::acos(-1.0);

// The quarter cylinder of radius 1 about z, 90 degrees, height 1, n x n
// squares, node (i, j) at angle 90 i / n degrees and height j / n; the rim
// held; prestress 1 and an inner pressure of 0.01 (the membrane numbered
// with its normal outwards).
Grid quarter_Cylinder(int n, bool other_diagonal) {
    Grid g;
    g.nx = g.ny = n;
    g.b = {0.0, 0.0, 1.0};
    g.at = [n](int i, int j) {
        const double angle = kPi / 2.0 * i / n;
        return Point{std::cos(angle), std::sin(angle), static_cast<double>(j) / n};
    };
    if (other_diagonal) g.flipped = [](int, int) { return true; };
    return g;
}

std::string pressed_Tail(const std::string& lines, double pressure = 0.01, int steps = 3, int iterations = 80) {
    return "LD-ELEM 1 PART = 1\n  TYPE = PRES D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = " + num(pressure) + "\n"
           "LD-COM 1\n  TYPE = LD-ELEM 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
           "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n" +
           ff_test::analysis_Block(steps, "1e-8", iterations, "  GEODESIC_LINES = 1\n" + lines) +
           "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
}

// The lengths the log gives for the optimized lines, line by line.
std::vector<double> optimized_Lengths(const std::string& log) {
    static const std::regex optimized(R"(Length of optimized geodesic line: (\S+))");
    std::vector<double> out;
    for (std::sregex_iterator it(log.begin(), log.end(), optimized), end; it != end; ++it)
        out.push_back(std::stod((*it)[1]));
    return out;
}

// The nodes and the Parts of the restart file the line run writes: node ID
// -> (x, y, z), element ID -> Part.
struct Restart {
    std::map<int, Point> nodes;
    std::map<int, int> parts;
    std::map<int, std::array<int, 3>> triangles;  // element -> its nodes
};

Restart read_Restart(const std::string& text) {
    Restart out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        std::string key, x, y, z;
        int id = 0, part = 0;
        Point p{};
        if (!(f >> key >> id)) continue;
        if (key == "NODE" && f >> x >> p[0] >> y >> p[1] >> z >> p[2]) out.nodes[id] = p;
        if (key != "NEL" || !(f >> part)) continue;
        out.parts[id] = part;
        int property = 0;
        std::array<int, 3> t{};
        if (f >> property >> t[0] >> t[1] >> t[2]) out.triangles[id] = t;
    }
    return out;
}

// The largest difference of a coordinate between two runs' nodes.
double farthest_Apart(const Restart& a, const Restart& b) {
    double apart = 0.0;
    for (const auto& [id, p] : a.nodes)
        for (int k = 0; k < 3; ++k) apart = std::max(apart, std::abs(p[k] - b.nodes.at(id)[k]));
    return apart;
}

// Two maps of element -> Part that cut the mesh into the same regions (the
// Part numbers may differ: a line names the Parts by its sides).
bool same_Regions(const std::map<int, int>& a, const std::map<int, int>& b) {
    if (a.size() != b.size()) return false;
    std::map<int, int> forward, backward;
    for (const auto& [id, part] : a) {
        auto it = b.find(id);
        if (it == b.end()) return false;
        forward.emplace(part, it->second);
        if (forward.at(part) != it->second || backward.emplace(it->second, part).first->second != part) return false;
    }
    return true;
}

// For every node on an edge where two Parts meet, the number of such edges
// at it, and how many nodes have each number.
std::map<int, int> seam_Degrees(const Restart& r) {
    std::map<std::pair<int, int>, std::vector<int>> parts_Of_Edge;
    for (const auto& [id, t] : r.triangles)
        for (int a = 0; a < 3; ++a)
            parts_Of_Edge[std::minmax(t[a], t[(a + 1) % 3])].push_back(r.parts.at(id));
    std::map<int, int> at_Node, degrees;
    for (const auto& [edge, parts] : parts_Of_Edge)
        if (parts.size() == 2 && parts[0] != parts[1]) {
            ++at_Node[edge.first];
            ++at_Node[edge.second];
        }
    for (const auto& [node, count] : at_Node) ++degrees[count];
    return degrees;
}

// Grid points of a line's ends, as fractions of n.
struct End {
    int num_i, den_i, num_j, den_j;
    int i(int n) const { return n * num_i / den_i; }
    int j(int n) const { return n * num_j / den_j; }
};

}  // namespace

// Each line is run as written and reversed. The two runs end with the same
// nodes (1e-6) and cut the same regions, no inner node of the line is held,
// and the line lies within 0.01 % of the span between the two geodesics
// that bound it. Under the pressure p = sigma t / R the cylinder is in
// balance and keeps its mesh: squares with flat faces, n to the quarter,
// each face 2 R sin(pi / (4 n)) wide. Unrolled, the faces lie in a plane and
// the geodesic of the faces is the straight line of length
// sqrt((di 2 R sin(pi / (4 n)))^2 + dz^2), dz = dj / n; the helix on the
// cylinder itself, sqrt((R pi / 2 di / n)^2 + dz^2), is longer by 0.06 % at
// n = 12, 0.015 % at 24 and 0.004 % at 48 for the steepest line here. Lines
// between inner nodes follow the faces; lines from the rim lie between. The rim-to-rim lines are those
// of nodes 19 -> 609 and 7 -> 619 of the 24 x 24 mesh: traced from 609,
// the line used to take rim node 18 beside 19, which cannot move, and end
// 2.6 % long. Meshes of 12, 24 and 48 squares a side, and the 24 x 24 mesh
// cut along the other diagonal.
TEST(GeodesicDirectionRun, LineIsTheSameWhicheverEndItStartsFrom) {
    struct Case {
        int n;
        bool other_diagonal;
        End from, to;
    };
    const End rim_a{3, 4, 0, 1}, rim_b{1, 3, 1, 1};    // (3n/4, 0) -> (n/3, n)
    const End rim_c{1, 4, 0, 1}, rim_d{3, 4, 1, 1};    // (n/4, 0) -> (3n/4, n)
    const End inner_a{1, 6, 1, 4}, inner_b{5, 6, 3, 4};  // inside the rim
    const Case cases[] = {
        {12, false, rim_a, rim_b}, {12, false, rim_c, rim_d}, {12, false, inner_a, inner_b},
        {24, false, rim_a, rim_b}, {24, false, rim_c, rim_d}, {24, false, inner_a, inner_b},
        {48, false, rim_a, rim_b}, {48, false, inner_a, inner_b},
        {24, true, rim_a, rim_b},  {24, true, rim_c, rim_d},  {24, true, inner_a, inner_b},
    };
    for (const Case& c : cases) {
        const Grid g = quarter_Cylinder(c.n, c.other_diagonal);
        const int a = g.id(c.from.i(c.n), c.from.j(c.n)), b = g.id(c.to.i(c.n), c.to.j(c.n));
        SCOPED_TRACE("n = " + std::to_string(c.n) + (c.other_diagonal ? ", other diagonal" : "") + ", nodes " +
                     std::to_string(a) + " and " + std::to_string(b));
        const std::string model = grid_Model(g);
        const RunResult forward = run_olvex_on(model + pressed_Tail(numgeo(1, a, b)));
        const RunResult backward = run_olvex_on(model + pressed_Tail(numgeo(1, b, a)));
        ASSERT_EQ(forward.exit_status, 0) << forward.out_err;
        ASSERT_EQ(backward.exit_status, 0) << backward.out_err;
        for (const RunResult* r : {&forward, &backward})
            EXPECT_EQ(r->out_err.find("held by the Dirichlet conditions"), std::string::npos) << r->out_err;

        const double di = c.to.i(c.n) - c.from.i(c.n), dj = c.to.j(c.n) - c.from.j(c.n);
        const double geodesic = std::hypot(di * 2.0 * std::sin(kPi / (4.0 * c.n)), dj / c.n);
        const std::vector<double> lf = optimized_Lengths(forward.out_log), lb = optimized_Lengths(backward.out_log);
        ASSERT_EQ(lf.size(), 1u);
        ASSERT_EQ(lb.size(), 1u);
        const double helix = std::hypot(kPi / 2.0 * di / c.n, dj / c.n);
        EXPECT_GE(lf[0], geodesic * (1.0 - 1e-4));
        EXPECT_LE(lf[0], helix * (1.0 + 1e-4));
        EXPECT_NEAR(lb[0], lf[0], 1e-6);

        const std::string file = "Fofi_restart_file_3.dat";
        const Restart rf = read_Restart(forward.file(file)), rb = read_Restart(backward.file(file));
        ASSERT_EQ(rf.nodes.size(), static_cast<size_t>((c.n + 1) * (c.n + 1)));
        ASSERT_EQ(rb.nodes.size(), rf.nodes.size());
        EXPECT_LE(farthest_Apart(rf, rb), 1e-6);
        EXPECT_TRUE(same_Regions(rf.parts, rb.parts));
    }
}

// A line given twice, the same way or the other way round, is taken once:
// the run warns naming both NUMGEO lines and gives the result of the line
// given once (the same nodes and Parts; the lines 7 -> 619 and 619 -> 7 of
// the 24 x 24 mesh together used to end the run with 255, "Element 162 has
// collapsed"). A third line after the repeated one keeps its own path.
TEST(GeodesicDirectionRun, LineGivenTwiceIsTakenOnce) {
    const Grid g = quarter_Cylinder(24, false);
    const std::string model = grid_Model(g);
    const int a = g.id(6, 0), b = g.id(18, 24), c = g.id(4, 6), d = g.id(20, 18);
    const RunResult once = run_olvex_on(model + pressed_Tail(numgeo(1, a, b) + numgeo(2, c, d)));
    ASSERT_EQ(once.exit_status, 0) << once.out_err;
    EXPECT_EQ(once.out_err.find("join the same two nodes"), std::string::npos) << once.out_err;
    const std::string file = "Fofi_restart_file_3.dat";
    struct Case {
        const char* name;
        int second_i, second_j;
    };
    for (const Case& k : {Case{"reversed", b, a}, Case{"repeated", a, b}}) {
        SCOPED_TRACE(k.name);
        const RunResult r =
            run_olvex_on(model + pressed_Tail(numgeo(1, a, b) + numgeo(2, k.second_i, k.second_j) + numgeo(3, c, d)));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const std::string warning = "NUMGEO lines 1 (NODE_I = " + std::to_string(a) + " NODE_J = " +
                                    std::to_string(b) + ") and 2 (NODE_I = " + std::to_string(k.second_i) +
                                    " NODE_J = " + std::to_string(k.second_j) +
                                    ") join the same two nodes; the line is taken once, as the line of NUMGEO 1.";
        EXPECT_NE(r.out_err.find(warning), std::string::npos) << r.out_err;
        EXPECT_NE(r.out_log.find("Number of Geodesic Lines :  2"), std::string::npos);
        EXPECT_EQ(optimized_Lengths(r.out_log), optimized_Lengths(once.out_log));
        const Restart r1 = read_Restart(once.file(file)), r2 = read_Restart(r.file(file));
        ASSERT_EQ(r2.nodes.size(), r1.nodes.size());
        EXPECT_LE(farthest_Apart(r1, r2), 1e-9);
        EXPECT_EQ(r2.parts, r1.parts);
    }
}

// A line beside a held edge keeps off it. On the quarter cylinder of
// examples/geodesic/ (24 x 24 squares, rim held, no pressure) the line from
// node 1 (theta = 0, z = 0) to node 602 (one square round, z = 1) traced from
// node 1 runs up the held edge theta = 0 and takes the diagonal last: no
// inner node could move, and the line stayed 3.4 % long (1.035911). Traced
// from 602 it runs up the free column beside the edge, and the line is the
// geodesic of the flat faces, sqrt((2 sin(pi / 96))^2 + 1) = 1.002139,
// written either way, with no held-node warning.
TEST(GeodesicDirectionRun, LineBesideAHeldEdgeKeepsOffIt) {
    const std::string example = olvex_test::example_text("geodesic/quarter_cylinder.dat");
    const double geodesic = std::hypot(2.0 * std::sin(kPi / 96.0), 1.0);
    for (const char* ends : {"NODE_I = 1 NODE_J = 602", "NODE_I = 602 NODE_J = 1"}) {
        SCOPED_TRACE(ends);
        const RunResult r = run_olvex_on(olvex_test::replaced_once(example, "NODE_I = 1 NODE_J = 625", ends));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_EQ(r.out_err.find("held by the Dirichlet conditions"), std::string::npos) << r.out_err;
        const std::vector<double> lengths = optimized_Lengths(r.out_log);
        ASSERT_EQ(lengths.size(), 1u);
        EXPECT_NEAR(lengths[0], geodesic, 1e-4 * geodesic);
    }
}

namespace {

// Two lines that cross.
struct Crossing {
    bool cap;  // the sphere cap, else the quarter cylinder
    int n;
    End a_from, a_to, b_from, b_to;
    int steps = 3, iterations = 80;
};

// Both lines run as written and both reversed: each line lies within 0.01 %
// of its geodesic, the two runs end with the same lines (1e-6) and nodes
// (1e-6) and cut the same regions, and no line runs over a held node. On the
// cylinder the geodesic is bracketed as in the test above: between the
// straight line over the unrolled flat faces and the helix. On the cap, in
// balance, it is the great circle between the end nodes (held where they
// are given), R acos(x_a . x_b): a line across the mesh's diagonals comes out
// short of it by 0.02 % on 24 x 24 squares alone (the mesh it draws settles
// off the sphere), so each line is held to 0.05 % of the great circle and to
// 0.01 % of itself run alone. Lines from rim to rim bound four regions,
// four Parts, whose seams are the two traced paths meeting at one node:
// every seam node has two seam edges but the four line ends (one) and the
// crossing (four); paths that ran together along an edge would give two
// nodes of three.
void check_Crossing(const Crossing& c) {
    const Grid g = c.cap ? sphere_Cap(c.n) : quarter_Cylinder(c.n, false);
    const std::array<std::pair<End, End>, 2> lines = {{{c.a_from, c.a_to}, {c.b_from, c.b_to}}};
    std::array<std::pair<int, int>, 2> ids;
    for (size_t k = 0; k < 2; ++k)
        ids[k] = {g.id(lines[k].first.i(c.n), lines[k].first.j(c.n)),
                  g.id(lines[k].second.i(c.n), lines[k].second.j(c.n))};
    SCOPED_TRACE(std::string(c.cap ? "sphere cap" : "cylinder") + " n = " + std::to_string(c.n) + ", lines " +
                 std::to_string(ids[0].first) + " -> " + std::to_string(ids[0].second) + " and " +
                 std::to_string(ids[1].first) + " -> " + std::to_string(ids[1].second));
    const std::string model = grid_Model(g);
    const double pressure = c.cap ? 0.02 : 0.01;
    const RunResult forward = run_olvex_on(
        model + pressed_Tail(numgeo(2, ids[0].first, ids[0].second) + numgeo(2, ids[1].first, ids[1].second), pressure,
                             c.steps, c.iterations));
    const RunResult backward = run_olvex_on(
        model + pressed_Tail(numgeo(2, ids[0].second, ids[0].first) + numgeo(2, ids[1].second, ids[1].first), pressure,
                             c.steps, c.iterations));
    ASSERT_EQ(forward.exit_status, 0) << forward.out_err;
    ASSERT_EQ(backward.exit_status, 0) << backward.out_err;
    for (const RunResult* r : {&forward, &backward})
        EXPECT_EQ(r->out_err.find("held by the Dirichlet conditions"), std::string::npos) << r->out_err;
    const std::vector<double> lf = optimized_Lengths(forward.out_log), lb = optimized_Lengths(backward.out_log);
    ASSERT_EQ(lf.size(), 2u);
    ASSERT_EQ(lb.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE("line " + std::to_string(k + 1));
        EXPECT_NEAR(lb[k], lf[k], 1e-6);
        if (c.cap) {
            const Point x = g.at(lines[k].first.i(c.n), lines[k].first.j(c.n));
            const Point y = g.at(lines[k].second.i(c.n), lines[k].second.j(c.n));
            const double great_Circle = std::acos(x[0] * y[0] + x[1] * y[1] + x[2] * y[2]);
            EXPECT_NEAR(lf[k] / great_Circle - 1.0, 0.0, 5e-4) << lf[k] << " against " << great_Circle;
            const RunResult alone = run_olvex_on(
                model + pressed_Tail(numgeo(1, ids[k].first, ids[k].second), pressure, c.steps, c.iterations));
            ASSERT_EQ(alone.exit_status, 0) << alone.out_err;
            const std::vector<double> la = optimized_Lengths(alone.out_log);
            ASSERT_EQ(la.size(), 1u);
            EXPECT_NEAR(lf[k] / la[0] - 1.0, 0.0, 1e-4) << lf[k] << " against " << la[0] << " alone";
        } else {
            const double di = lines[k].second.i(c.n) - lines[k].first.i(c.n);
            const double dj = lines[k].second.j(c.n) - lines[k].first.j(c.n);
            const double faces = std::hypot(di * 2.0 * std::sin(kPi / (4.0 * c.n)), dj / c.n);
            const double helix = std::hypot(kPi / 2.0 * di / c.n, dj / c.n);
            EXPECT_GE(lf[k], faces * (1.0 - 1e-4)) << lf[k] << " against " << faces;
            EXPECT_LE(lf[k], helix * (1.0 + 1e-4)) << lf[k] << " against " << helix;
        }
    }
    const std::string file = "Fofi_restart_file_" + std::to_string(c.steps) + ".dat";
    const Restart rf = read_Restart(forward.file(file)), rb = read_Restart(backward.file(file));
    ASSERT_EQ(rb.nodes.size(), rf.nodes.size());
    // On the cylinder every node ends where it ends in the other order. On
    // the sphere cap the membrane nodes off the lines, drawn along the
    // surface, settle where the rounding of the iterations leaves them (the
    // two orders end 1e-3 to 3e-3 apart with OpenBLAS's Sandybridge kernels,
    // within 1e-6 with others): there the lines' lengths and the regions are
    // compared.
    if (!c.cap) {
        EXPECT_LE(farthest_Apart(rf, rb), 1e-6);
    }
    EXPECT_TRUE(same_Regions(rf.parts, rb.parts));
    const bool rim_To_Rim = c.a_from.j(c.n) == 0 && c.b_from.j(c.n) == 0;
    if (rim_To_Rim) {
        const std::map<int, int> degrees = seam_Degrees(rf);
        ASSERT_EQ(degrees.count(2), 1u);
        EXPECT_EQ(degrees, (std::map<int, int>{{1, 4}, {2, degrees.at(2)}, {4, 1}}));
    }
    std::set<int> parts;
    for (const auto& entry : rf.parts) parts.insert(entry.second);
    EXPECT_EQ(parts.size(), rim_To_Rim ? 4u : 1u);
}

// Lines across the cylinder from rim to rim at crossing angles of about 30,
// 55 and 65 degrees (unrolled), and lines between inner nodes of the cap.
const End kShallowA{5, 12, 0, 1}, kShallowB{7, 12, 1, 1};  // (5n/12, 0) -> (7n/12, n)
const End kMediumA{1, 6, 0, 1}, kMediumB{1, 2, 1, 1};      // (n/6, 0) -> (n/2, n)
const End kWideA{1, 4, 0, 1}, kWideB{5, 8, 1, 1};          // (n/4, 0) -> (5n/8, n)
Crossing cylinder_Crossing(int n, End a, End b) {
    return {false, n, a, b, End{b.num_i, b.den_i, 0, 1}, End{a.num_i, a.den_i, 1, 1}};
}
// On the cap: from (i n / 12, n / 12) to (i' n / 12, 11 n / 12) and mirrored.
// Their paths zigzag across the diagonals, and their nodes slide by several
// edges: on 48 x 48 squares 3 steps of 80 iterations end before the lines'
// balance (then 0.02 % longer than alone), and the mesh they draw ends
// where the iteration limit leaves it, by round-off another way for either
// order of the lines' trusses (1.4e-3 apart); 6 steps of 200 reach it.
Crossing cap_Crossing(int n, int from, int to, int steps = 3, int iterations = 80) {
    return {true, n, End{from, 12, 1, 12}, End{to, 12, 11, 12}, End{to, 12, 1, 12}, End{from, 12, 11, 12}, steps,
            iterations};
}

}  // namespace

// Crossing lines whose traced paths ran together along mesh edges: the
// paths of every cylinder case of 12 squares (6, 1 and 1 edges), of the
// shallow one of 24 (10 edges) and of the cap of 48 between columns 2n/12 and 6n/12 (1
// edge). Both lines were held on both nodes of those edges and bent there:
// on 48 x 48 squares (6 steps) the medium and the wide pair came out 0.24 %
// and 0.22 % long, the shallow one 1.4 %. A later line now keeps off the
// edges of the lines before it and crosses them at one node.
TEST(GeodesicDirectionRun, CrossingLinesMeetAtOneNodeAndRunAsTheirGeodesics) {
    const Crossing cases[] = {
        cylinder_Crossing(12, kShallowA, kShallowB), cylinder_Crossing(12, kMediumA, kMediumB),
        cylinder_Crossing(12, kWideA, kWideB),       cylinder_Crossing(24, kShallowA, kShallowB),
        cylinder_Crossing(24, kMediumA, kMediumB),   cap_Crossing(24, 2, 6),
    };
    for (const Crossing& c : cases) check_Crossing(c);
}

TEST(GeodesicDirectionRun, CrossingLinesOnFineMeshesMeetAtOneNode) {
    const Crossing cases[] = {
        cylinder_Crossing(48, kShallowA, kShallowB), cylinder_Crossing(48, kMediumA, kMediumB),
        cylinder_Crossing(48, kWideA, kWideB),       cylinder_Crossing(24, kWideA, kWideB),
        cap_Crossing(48, 2, 6, 6, 200),              cap_Crossing(48, 3, 9, 6, 200),
    };
    for (const Crossing& c : cases) check_Crossing(c);
}

namespace {

// The node IDs of a GEO_LINE line.
std::string geo_Line(const std::vector<int>& ids) {
    std::string text = "  GEO_LINE = NODES = ";
    for (size_t k = 0; k < ids.size(); ++k) text += (k ? ", " : "") + std::to_string(ids[k]);
    return text + "\n";
}

// The number of triangles of each Part, in ascending order.
std::vector<int> part_Sizes(const Restart& r) {
    std::map<int, int> count;
    for (const auto& entry : r.parts) ++count[entry.second];
    std::vector<int> sizes;
    for (const auto& entry : count) sizes.push_back(entry.second);
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

}  // namespace

// Lines that share edges cut the regions their paths bound. A flat square of
// 12 x 12 squares, rim held, and two lines given node by node (they keep
// their nodes): one along row 6 from rim to rim, the other up column 4 to
// row 6, along row 6 to column 8 and up column 8 to the rim, sharing four
// edges with the first. The two bound four regions: below row 6 left of
// column 4 (4 x 6 squares, 48 triangles) and right of it (8 x 6, 96), above
// row 6 left of column 8 (96) and right of it (48). The second line once
// more, reversed, is taken once with a warning naming both GEO_LINE lines,
// and so is a line between the ends of row 6 (NUMGEO), naming it and the
// GEO_LINE line; each run ends as with the lines given once. Every run warns
// once that the two given lines share the edges over nodes (4, 6) to (8, 6)
// and bend there, naming them by their numbers among the GEO_LINE lines as
// given (1 and 3 where the bent line and its reverse come first). Row 6 and
// column 6, which cross at one node, cut four quarters of 6 x 6 squares (72
// triangles each) without that warning.
TEST(GeodesicDirectionRun, LinesSharingEdgesCutTheRegionsTheirPathsBound) {
    Grid g;
    g.nx = g.ny = 12;
    g.at = [](int i, int j) { return Point{i / 12.0, j / 12.0, 0.0}; };
    std::vector<int> bent;
    for (int j = 0; j <= 6; ++j) bent.push_back(g.id(4, j));
    for (int i = 5; i <= 8; ++i) bent.push_back(g.id(i, 6));
    for (int j = 7; j <= 12; ++j) bent.push_back(g.id(8, j));
    std::vector<int> reversed(bent.rbegin(), bent.rend());
    std::vector<int> straight;
    for (int i = 0; i <= 12; ++i) straight.push_back(g.id(i, 6));
    const std::string model = grid_Model(g), row = geo_Line(straight);
    const RunResult once = run_olvex_on(model + geodesic_Tail(1, row + geo_Line(bent)));
    const RunResult twice = run_olvex_on(model + geodesic_Tail(1, row + geo_Line(bent) + geo_Line(reversed)));
    const RunResult ends =
        run_olvex_on(model + geodesic_Tail(1, numgeo(1, g.id(12, 6), g.id(0, 6)) + row + geo_Line(bent)));
    const RunResult reordered = run_olvex_on(model + geodesic_Tail(1, geo_Line(bent) + geo_Line(reversed) + row));
    for (const RunResult* r : {&once, &twice, &ends, &reordered}) {
        ASSERT_EQ(r->exit_status, 0) << r->out_err;
        EXPECT_NE(r->out_log.find("Total number of generated Parts: 4"), std::string::npos);
        EXPECT_EQ(part_Sizes(read_Restart(r->file("Fofi_restart_file_1.dat"))), (std::vector<int>{48, 48, 96, 96}));
    }
    EXPECT_EQ(once.out_err.find("GEO_LINE lines"), std::string::npos) << once.out_err;
    auto listed = [](const std::vector<int>& ids) {
        std::string text;
        for (size_t k = 0; k < ids.size(); ++k) text += (k ? ", " : "") + std::to_string(ids[k]);
        return text;
    };
    EXPECT_NE(twice.out_err.find("GEO_LINE lines 2 (NODES = " + listed(bent) + ") and 3 (NODES = " + listed(reversed) +
                                 ") run over the same nodes; the line is taken once, as the line of GEO_LINE 2."),
              std::string::npos)
        << twice.out_err;
    EXPECT_NE(ends.out_err.find("the NUMGEO line (NODE_I = " + std::to_string(g.id(12, 6)) + " NODE_J = " +
                                std::to_string(g.id(0, 6)) + ") and GEO_LINE line 1 (NODES = " + listed(straight) +
                                ") join the same two nodes; the line is taken once, as the line of GEO_LINE 1."),
              std::string::npos)
        << ends.out_err;
    std::vector<int> shared;
    for (int i = 4; i <= 8; ++i) shared.push_back(g.id(i, 6));
    const auto sharing = [&](const std::string& first, const std::string& second) {
        return first + " and " + second + " run along the same edges over nodes " + listed(shared) +
               ": lines given node by node keep their nodes, so both lines are held there by the sum of their pulls "
               "and bend there. Give them without shared edges for their own geodesics.";
    };
    const std::string straight_Line = "GEO_LINE line 1 (NODES = " + listed(straight) + ")",
                      bent_Line = "GEO_LINE line 2 (NODES = " + listed(bent) + ")";
    for (const auto& [r, text] :
         {std::make_pair(&once, sharing(straight_Line, bent_Line)), std::make_pair(&twice, sharing(straight_Line, bent_Line)),
          std::make_pair(&ends, sharing(straight_Line, bent_Line)),
          std::make_pair(&reordered, sharing("GEO_LINE line 1 (NODES = " + listed(bent) + ")",
                                             "GEO_LINE line 3 (NODES = " + listed(straight) + ")"))}) {
        const std::vector<std::string> err = r->err_messages();
        const auto at = std::find(err.begin(), err.end(), text);
        ASSERT_NE(at, err.end()) << r->out_err;
        EXPECT_EQ(std::count(err.begin(), err.end(), text), 1) << r->out_err;
        ASSERT_NE(at, err.begin());
        EXPECT_EQ(*(at - 1), "Warning in AnalysisFormfinding::solve4GeodesicLines:");
    }
    std::vector<int> column;
    for (int j = 0; j <= 12; ++j) column.push_back(g.id(6, j));
    const RunResult crossing = run_olvex_on(model + geodesic_Tail(1, row + geo_Line(column)));
    ASSERT_EQ(crossing.exit_status, 0) << crossing.out_err;
    EXPECT_EQ(part_Sizes(read_Restart(crossing.file("Fofi_restart_file_1.dat"))), (std::vector<int>{72, 72, 72, 72}));
    EXPECT_EQ(crossing.out_err.find("run along the same edges"), std::string::npos) << crossing.out_err;
    for (const RunResult* r : {&twice, &ends}) {
        EXPECT_EQ(optimized_Lengths(r->out_log), optimized_Lengths(once.out_log));
        EXPECT_LE(farthest_Apart(read_Restart(once.file("Fofi_restart_file_1.dat")),
                                 read_Restart(r->file("Fofi_restart_file_1.dat"))),
                  0.0);
    }
}

namespace {

// The saddle over [-1, 1]^2 of n x n squares with alternating diagonals, its
// rim on z = 0.3 (x^2 - y^2) held, the inner nodes flat at first; `found`
// gets the model form-found ("UPDATED", 30 steps) and read back from its
// restart file.
Grid saddle(int n) {
    Grid g;
    g.nx = g.ny = n;
    g.lagrange = "UPDATED";
    g.flipped = [](int i, int j) { return (i + j) % 2 == 1; };
    g.at = [n](int i, int j) {
        const double x = -1.0 + 2.0 * i / n, y = -1.0 + 2.0 * j / n;
        const bool rim = i == 0 || i == n || j == 0 || j == n;
        return Point{x, y, rim ? 0.3 * (x * x - y * y) : 0.0};
    };
    return g;
}

bool found_Saddle(const Grid& g, std::string& found) {
    const RunResult r =
        run_olvex_on(grid_Model(g) + "LD-COM 1\n  TYPE = BC-DIRICHLET 1\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n" +
                     ff_test::analysis_Block(30, "1e-10", 60) + "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n");
    EXPECT_EQ(r.exit_status, 0) << r.out_err;
    found =
        "PC-SOLVER 1 : SANDIA_LDL\nEL-MAT 1 : LIN_ELAST_ISOTROPIC\n"
        "  EMOD = 1000.0  NUE = 0.0  DENS = 0.0\nEL-PART 1 NAME = part1\n" +
        r.file("Fofi_restart_file_30.dat");
    return r.exit_status == 0;
}

}  // namespace

// The found saddle (see saddle above). It
// goes into itself turned by 180 degrees about the line x = y, z = 0 (and
// about x = -y), as does its mesh (every square on those diagonals is cut
// along them): the found nodes on them keep z = 0 and the diagonals are
// straight lines in the surface, geodesics of length 2 sqrt(2) from corner to
// corner, crossing at the centre. They bound four regions, the quarters of
// the square, each of n^2 / 2 triangles. A pair of lines mirrored in x = 0,
// from (n/4, 1) to (3n/4, n - 1) and from (3n/4, 1) to (n/4, n - 1), crossing
// at about 55 degrees (their paths ran together along two edges on 32 x 32
// squares and came out 0.34 % longer than either line alone in 6 steps): each within
// 0.01 % of itself run alone. Every line is the same run reversed (1e-6).
TEST(GeodesicDirectionRun, CrossingLinesOnAFoundSaddleAreItsGeodesics) {
    for (int n : {16, 32, 48}) {
        SCOPED_TRACE("saddle n = " + std::to_string(n));
        const Grid g = saddle(n);
        std::string model;
        ASSERT_TRUE(found_Saddle(g, model));
        auto run = [&](const std::vector<std::pair<int, int>>& lines) {
            std::string text;
            for (const auto& l : lines) text += numgeo(static_cast<int>(lines.size()), l.first, l.second);
            RunResult r = run_olvex_on(model + pressed_Tail(text, 0.0));
            EXPECT_EQ(r.exit_status, 0) << r.out_err;
            EXPECT_EQ(r.out_err.find("held by the Dirichlet conditions"), std::string::npos) << r.out_err;
            return r;
        };
        const int q = n / 4;
        const std::vector<std::pair<int, int>> diagonals = {{g.id(0, 0), g.id(n, n)}, {g.id(n, 0), g.id(0, n)}};
        const std::vector<std::pair<int, int>> pair = {{g.id(q, 1), g.id(n - q, n - 1)},
                                                       {g.id(n - q, 1), g.id(q, n - 1)}};
        for (const auto& lines : {diagonals, pair}) {
            const RunResult forward = run(lines);
            const RunResult backward = run({{lines[0].second, lines[0].first}, {lines[1].second, lines[1].first}});
            const std::vector<double> lf = optimized_Lengths(forward.out_log), lb = optimized_Lengths(backward.out_log);
            ASSERT_EQ(lf.size(), 2u);
            ASSERT_EQ(lb.size(), 2u);
            for (size_t k = 0; k < 2; ++k) {
                SCOPED_TRACE("line " + std::to_string(lines[k].first) + " -> " + std::to_string(lines[k].second));
                EXPECT_NEAR(lb[k], lf[k], 1e-6);
                double reference = 2.0 * std::sqrt(2.0);
                if (lines == pair) {
                    const std::vector<double> la = optimized_Lengths(run({lines[k]}).out_log);
                    ASSERT_EQ(la.size(), 1u);
                    reference = la[0];
                }
                EXPECT_NEAR(lf[k] / reference - 1.0, 0.0, 1e-4) << lf[k] << " against " << reference;
            }
            const Restart rf = read_Restart(forward.file("Fofi_restart_file_3.dat"));
            EXPECT_LE(farthest_Apart(rf, read_Restart(backward.file("Fofi_restart_file_3.dat"))), 1e-6);
            if (lines == diagonals) {
                EXPECT_EQ(part_Sizes(rf), std::vector<int>(4, n * n / 2));
            }
        }
    }
}

namespace {

// Lines given by their end nodes run on the found saddle `model`, in
// `steps` steps of at most `iterations` iterations, with no pressure.
RunResult saddle_Lines(const std::string& model, const std::vector<std::pair<int, int>>& lines, int steps,
                       int iterations) {
    std::string text;
    for (const auto& l : lines) text += numgeo(static_cast<int>(lines.size()), l.first, l.second);
    return run_olvex_on(model + pressed_Tail(text, 0.0, steps, iterations));
}

// The lines in listing `which`: as given (0), each from its other end (1),
// in the other order (2), or both (3).
std::vector<std::pair<int, int>> listed(std::vector<std::pair<int, int>> lines, int which) {
    if (which & 2) std::reverse(lines.begin(), lines.end());
    if (which & 1)
        for (auto& l : lines) std::swap(l.first, l.second);
    return lines;
}

// The optimized lengths a run of lines in listing `which` (see listed) logs,
// in the order the lines were first given.
std::vector<double> lengths_As_Given(const std::string& log, int which) {
    std::vector<double> lengths = optimized_Lengths(log);
    if (which & 2) std::reverse(lengths.begin(), lengths.end());
    return lengths;
}

}  // namespace

// Two lines from neighbouring nodes of the held rim of the found saddle (see
// saddle), leaving it to either side, cross within the first row above it:
// on 32 x 32 squares from (15, 0) to (32, 12) and from (16, 0) to (0, 28),
// their geodesics over the found triangles crossing 0.3 of the first row's
// height above the rim (polyhedral_geodesic.py on the found mesh), and on
// 24 x 24 squares from (11, 0) to (24, 9) and from (12, 0) to (0, 21). On
// 32 squares the node their paths share, pulled across both lines at once,
// was carried over the rim within the first step, turning the triangle
// between it and the rim over; the next step began from that fold and the
// run ended with 255 ("the frame direction (0, 1, 0) is normal to the
// element"); taken again with its corrections cut back, the step keeps the
// node inside and every later step goes on from there. In every
// listing (as given, each line from its other end, the lines in the other
// order, and both): exit 0, each line within 0.01 % of itself run alone on
// the same surface and within 1e-6 of itself as given, the lines crossing
// once and bounding four Parts.
TEST(GeodesicDirectionRun, LinesCrossingWithinARowOfTheFoundSaddlesHeldRimAreEachAsAlone) {
    struct Case {
        int n;
        std::array<std::array<int, 4>, 2> lines;  // (i, j) of each end
    };
    const std::vector<Case> cases = {{32, {{{15, 0, 32, 12}, {16, 0, 0, 28}}}},
                                     {24, {{{11, 0, 24, 9}, {12, 0, 0, 21}}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("saddle n = " + std::to_string(c.n));
        const Grid g = saddle(c.n);
        std::string model;
        ASSERT_TRUE(found_Saddle(g, model));
        const auto run = [&](const std::vector<std::pair<int, int>>& lines) {
            return saddle_Lines(model, lines, 6, 60);
        };
        std::vector<std::pair<int, int>> given;
        for (const auto& l : c.lines) given.push_back({g.id(l[0], l[1]), g.id(l[2], l[3])});
        std::vector<double> alone;
        for (const auto& l : given) {
            const RunResult r = run({l});
            ASSERT_EQ(r.exit_status, 0) << r.out_err;
            const std::vector<double> la = optimized_Lengths(r.out_log);
            ASSERT_EQ(la.size(), 1u);
            alone.push_back(la[0]);
        }
        std::vector<double> as_Written;
        for (int which = 0; which < 4; ++which) {
            SCOPED_TRACE("listing " + std::to_string(which));
            const RunResult r = run(listed(given, which));
            ASSERT_EQ(r.exit_status, 0) << r.out_err;
            const std::vector<double> lengths = lengths_As_Given(r.out_log, which);
            ASSERT_EQ(lengths.size(), 2u);
            if (which == 0) as_Written = lengths;
            for (size_t k = 0; k < 2; ++k) {
                EXPECT_NEAR(lengths[k] / alone[k] - 1.0, 0.0, 1e-4) << "line " << k + 1 << ": " << lengths[k];
                EXPECT_NEAR(lengths[k], as_Written[k], 1e-6) << "line " << k + 1;
            }
            EXPECT_NE(r.out_log.find("Total number of generated Parts: 4"), std::string::npos) << r.out_log;
        }
    }
}

// Two lines over the found saddle (see saddle; its squares cut by
// alternating diagonals or all along one) across its row j = n/4 held in
// DISP_Z, a row curved with the surface: from (n/4, 0) to (3n/4 + 1, n) and
// from (0, n/2) to (n, n/8). A node held in DISP_Z slides within the surface
// along its level line, across the row, so each line can reach its geodesic:
// in 6 steps, in every listing (as given, each line from its other end, the
// lines in the other order, and both), exit 0, 4 Parts, each line within
// 0.08 % of the geodesic over the found triangles (polyhedral_geodesic.py,
// 16 points on each edge) and within 1e-6 of itself as given, and no word of
// a line held at the row or short of its shortest form. On 16 x 16 squares
// cut along, the second line was traced along the row's last three edges;
// kept on the row as it was straightened, it crossed the row four edges
// from where its geodesic does, and came out 0.43 % long in 6 steps (0.32 %
// on 32 x 32 squares). Where the lines did cross at their geodesics' nodes
// (cut alternately), chords between the line's ends and the crossing, which
// run under the curved surface, told the lines 0.05 % and 0.12 % longer than
// they would be crossing the row where they are shortest.
TEST(GeodesicDirectionRun, LinesOverAHeldCurvedRowOfAFoundSaddleAreItsGeodesicsWithNoWordOfBeingHeld) {
    struct Case {
        int n;
        bool along;                     // squares all cut along one diagonal
        std::array<double, 2> geodesic;  // over the found triangles
    };
    const std::vector<Case> cases = {{16, true, {2.343296690, 2.219826018}},  {16, false, {2.343424547, 2.219612204}},
                                     {32, true, {2.318544473, 2.219659254}},  {32, false, {2.318627951, 2.219503318}},
                                     {24, true, {2.326595918, 2.219546740}}, {24, false, {2.326657977, 2.219901439}}};
    const std::regex not_There(R"(Geodesic line \d+ (crosses|did not reach))");
    for (const Case& c : cases) {
        SCOPED_TRACE("saddle n = " + std::to_string(c.n) + (c.along ? ", cut along" : ", cut alternately"));
        Grid g = saddle(c.n);
        if (c.along) g.flipped = nullptr;
        std::string model;
        ASSERT_TRUE(found_Saddle(g, model));
        const int q = c.n / 4;
        model += "BC-DIRICHLET 2 : SPC-ZERO\n";
        for (int i = 1; i < c.n; ++i) model += "  NODE " + std::to_string(g.id(i, q)) + " DISP_Z\n";
        const std::vector<std::pair<int, int>> given = {{g.id(q, 0), g.id(3 * q + 1, c.n)},
                                                        {g.id(0, 2 * q), g.id(c.n, c.n / 8)}};
        std::vector<double> as_Written;
        for (int which = 0; which < 4; ++which) {
            SCOPED_TRACE("listing " + std::to_string(which));
            std::string lines;
            for (const auto& l : listed(given, which)) lines += numgeo(2, l.first, l.second);
            std::string tail = pressed_Tail(lines, 0.0, 6, 60);
            const std::string held = "  TYPE = BC-DIRICHLET 1\n";
            tail.insert(tail.find(held) + held.size(), "  TYPE = BC-DIRICHLET 2\n");
            const RunResult r = run_olvex_on(model + tail);
            ASSERT_EQ(r.exit_status, 0) << r.out_err;
            const std::vector<double> lengths = lengths_As_Given(r.out_log, which);
            ASSERT_EQ(lengths.size(), 2u);
            if (which == 0) as_Written = lengths;
            for (size_t k = 0; k < 2; ++k) {
                EXPECT_NEAR(lengths[k] / c.geodesic[k] - 1.0, 0.0, 8e-4)
                    << "line " << k + 1 << ": " << lengths[k] << " against " << c.geodesic[k];
                EXPECT_NEAR(lengths[k], as_Written[k], 1e-6) << "line " << k + 1;
            }
            for (const std::string& message : r.err_messages())
                EXPECT_FALSE(std::regex_search(message, not_There)) << message;
            EXPECT_NE(r.out_log.find("Total number of generated Parts: 4"), std::string::npos) << r.out_log;
        }
    }
}

// Lines that cross at small angles: their traced paths run up the mesh side
// by side and used to meet far from where the lines cross (on the found
// saddle of 32 x 32 squares the line from (14, 1) to (18, 31) and its mirror
// image, 15 degrees apart, met at row 27 while they cross at row 16: the
// crossing node had to slide 11 rows, a triangle beside it collapsed and the
// run ended with 255; 9.5 degrees apart they came out 0.03 % long; on the
// quarter cylinder of 24 x 24 squares lines 22 degrees apart 0.05 % long).
// Each pair is run as written and with both lines reversed: exit 0, nothing
// in out.err, the two runs' lengths within 1e-6, and each line within 0.01 %
// of its geodesic: on the saddle the same line run alone on the same
// surface, on the cylinder (inner pressure sigma t / R, in balance) its helix
// sqrt((pi/2 di/n)^2 + 1), unrolled the straight line between its ends
// (the flat faces of the mesh unroll within 1e-6 of it for these slopes).
// The crossing angles, unrolled (the saddle's tangent plane at its centre is
// level): atan(di_a / dj_a) - atan(di_b / dj_b) with the columns scaled by
// pi/2 on the cylinder. On the saddle the second line is also given node by
// node up the column x = 0 (it keeps its nodes, and the computed line
// crosses it at one of them; these ended with 255 as well). On the sphere
// cap of 24 x 24 squares in balance (6 steps of 200 iterations, as the
// crossing lines on its fine mesh above) each line is held to its run alone
// as well and to 0.05 % of its great circle, R acos(x_a . x_b) (the mesh the
// lines draw settles off the sphere by some 0.02 %); lines 11 degrees apart
// there came out 0.48 % long, with the warning that they did not reach
// their shortest form.
TEST(GeodesicDirectionRun, LinesCrossingAtSmallAnglesMeetWhereTheyCross) {
    enum Surface { kSaddle, kCylinder, kCap };
    struct Case {
        Surface surface;  // the found saddle, the quarter cylinder or the sphere cap
        int n;
        std::array<int, 2> a_from, a_to, b_from, b_to;
        bool b_given;  // the second line given node by node, up its column
    };
    const Case cases[] = {
        {kSaddle, 32, {15, 1}, {17, 31}, {17, 1}, {15, 31}, false},    // 7.6 degrees
        {kSaddle, 32, {14, 1}, {17, 31}, {17, 1}, {15, 31}, false},    // 9.5
        {kSaddle, 32, {14, 1}, {18, 31}, {18, 1}, {14, 31}, false},    // 15.2
        {kSaddle, 32, {13, 1}, {19, 31}, {19, 1}, {13, 31}, false},    // 22.6
        {kSaddle, 32, {12, 1}, {20, 31}, {20, 1}, {12, 31}, false},    // 29.9
        {kSaddle, 32, {10, 1}, {22, 31}, {22, 1}, {10, 31}, false},    // 43.6
        {kSaddle, 32, {15, 1}, {17, 31}, {16, 1}, {16, 31}, true},     // 3.8
        {kSaddle, 32, {14, 1}, {18, 31}, {16, 1}, {16, 31}, true},     // 7.6
        {kSaddle, 32, {13, 1}, {18, 31}, {16, 1}, {16, 31}, true},     // 9.5
        {kCylinder, 48, {18, 0}, {22, 48}, {24, 0}, {21, 48}, false},  // 13.1, crossing at row 41
        {kCylinder, 48, {22, 0}, {26, 48}, {26, 0}, {22, 48}, false},  // 14.9
        {kCylinder, 24, {8, 0}, {11, 24}, {12, 0}, {10, 24}, false},   // 18.6
        {kCylinder, 24, {6, 0}, {8, 24}, {9, 0}, {5, 24}, false},      // 22.1
        {kCylinder, 48, {10, 0}, {16, 48}, {20, 0}, {12, 48}, false},  // 25.8
        {kCylinder, 48, {18, 0}, {30, 48}, {30, 0}, {18, 48}, false},  // 42.9
        {kCap, 24, {11, 2}, {13, 22}, {13, 2}, {11, 22}, false},       // 11.4
        {kCap, 24, {10, 2}, {14, 22}, {14, 2}, {10, 22}, false},       // 22.6
    };
    std::string found;
    ASSERT_TRUE(found_Saddle(saddle(32), found));
    for (const Case& c : cases) {
        const Grid g = c.surface == kSaddle ? saddle(c.n)
                       : c.surface == kCap  ? sphere_Cap(c.n)
                                            : quarter_Cylinder(c.n, false);
        const std::string model = c.surface == kSaddle ? found : grid_Model(g);
        const double pressure = c.surface == kSaddle ? 0.0 : c.surface == kCap ? 0.02 : 0.01;
        const int steps = c.surface == kCap ? 6 : 3, iterations = c.surface == kCap ? 200 : 80;
        const std::array<std::pair<int, int>, 2> lines = {
            {{g.id(c.a_from[0], c.a_from[1]), g.id(c.a_to[0], c.a_to[1])},
             {g.id(c.b_from[0], c.b_from[1]), g.id(c.b_to[0], c.b_to[1])}}};
        SCOPED_TRACE(std::string(c.surface == kSaddle ? "saddle"
                                 : c.surface == kCap  ? "sphere cap"
                                                      : "cylinder") +
                     " n = " + std::to_string(c.n) + ", lines " + std::to_string(lines[0].first) + " -> " +
                     std::to_string(lines[0].second) + " and " + std::to_string(lines[1].first) + " -> " +
                     std::to_string(lines[1].second) + (c.b_given ? " (given)" : ""));
        // Line k as written (or reversed), as the input gives it.
        auto line_Text = [&](size_t k, bool reversed, int count) {
            const int from = reversed ? lines[k].second : lines[k].first,
                      to = reversed ? lines[k].first : lines[k].second;
            if (k == 0 || !c.b_given) return numgeo(count, from, to);
            std::vector<int> column;
            for (int j = c.b_from[1]; j <= c.b_to[1]; ++j) column.push_back(g.id(c.b_from[0], j));
            if (reversed) std::reverse(column.begin(), column.end());
            return geo_Line(column);
        };
        const int computed = c.b_given ? 1 : 2;
        const RunResult forward =
            run_olvex_on(model + pressed_Tail(line_Text(0, false, computed) + line_Text(1, false, computed), pressure,
                                              steps, iterations));
        const RunResult backward =
            run_olvex_on(model + pressed_Tail(line_Text(0, true, computed) + line_Text(1, true, computed), pressure,
                                              steps, iterations));
        ASSERT_EQ(forward.exit_status, 0) << forward.out_err;
        ASSERT_EQ(backward.exit_status, 0) << backward.out_err;
        EXPECT_EQ(forward.out_err, "");
        EXPECT_EQ(backward.out_err, "");
        const std::vector<double> lf = optimized_Lengths(forward.out_log), lb = optimized_Lengths(backward.out_log);
        ASSERT_EQ(lf.size(), 2u);
        ASSERT_EQ(lb.size(), 2u);
        const std::array<std::array<std::array<int, 2>, 2>, 2> ends = {{{c.a_from, c.a_to}, {c.b_from, c.b_to}}};
        for (size_t k = 0; k < 2; ++k) {
            SCOPED_TRACE("line " + std::to_string(k + 1));
            EXPECT_NEAR(lb[k], lf[k], 1e-6);
            double reference = 0.0;
            if (c.surface != kCylinder) {
                const RunResult alone =
                    run_olvex_on(model + pressed_Tail(line_Text(k, false, 1), pressure, steps, iterations));
                ASSERT_EQ(alone.exit_status, 0) << alone.out_err;
                const std::vector<double> la = optimized_Lengths(alone.out_log);
                ASSERT_EQ(la.size(), 1u);
                reference = la[0];
                if (c.surface == kCap) {
                    const Point x = g.at(ends[k][0][0], ends[k][0][1]), y = g.at(ends[k][1][0], ends[k][1][1]);
                    const double great_Circle = std::acos(x[0] * y[0] + x[1] * y[1] + x[2] * y[2]);
                    EXPECT_NEAR(lf[k] / great_Circle - 1.0, 0.0, 5e-4) << lf[k] << " against " << great_Circle;
                }
            } else {
                const double di = ends[k][1][0] - ends[k][0][0];
                reference = std::hypot(kPi / 2.0 * di / c.n, 1.0);
            }
            EXPECT_NEAR(lf[k] / reference - 1.0, 0.0, 1e-4) << lf[k] << " against " << reference;
        }
    }
}

// Three lines crossing pairwise within an edge on the found saddle of 32 x 32
// squares (see saddle above): the line from (8, 1) to (24, 31), its mirror
// image in x = 0, crossing it at the centre, and the line from (16, 1) to
// (17, 31), crossing both within an edge of the centre. In every listing (as
// given, each line from its other end, the lines in the other order, and
// both): exit 0, each line within 0.01 % of itself run alone on the same
// surface, within 1e-6 of itself as given, and the lines bound the
// small triangle between their crossings, 2 Parts. Each pair's crossing was
// placed at its nearest node alone, and every listing ended with 255
// ("Element ... has collapsed").
TEST(GeodesicDirectionRun, LinesCrossingPairwiseWithinAnEdgeOnAFoundSaddleAreEachAsAlone) {
    const int n = 32;
    const Grid g = saddle(n);
    std::string model;
    ASSERT_TRUE(found_Saddle(g, model));
    const auto run = [&](const std::vector<std::pair<int, int>>& lines) { return saddle_Lines(model, lines, 6, 80); };
    const std::vector<std::pair<int, int>> given = {
        {g.id(8, 1), g.id(24, 31)}, {g.id(24, 1), g.id(8, 31)}, {g.id(16, 1), g.id(17, 31)}};
    std::map<std::pair<int, int>, double> alone;  // by the line's ends, the lower ID first
    for (const auto& l : given) {
        const RunResult r = run({l});
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const std::vector<double> la = optimized_Lengths(r.out_log);
        ASSERT_EQ(la.size(), 1u);
        alone[std::minmax(l.first, l.second)] = la[0];
    }
    std::vector<double> as_Written;
    for (int which = 0; which < 4; ++which) {
        const std::vector<std::pair<int, int>> lines = listed(given, which);
        std::string names;
        for (const auto& l : lines) names += " " + std::to_string(l.first) + " -> " + std::to_string(l.second);
        SCOPED_TRACE("lines" + names);
        const RunResult r = run(lines);
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const std::vector<double> lengths = optimized_Lengths(r.out_log);
        ASSERT_EQ(lengths.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            const double reference = alone.at(std::minmax(lines[k].first, lines[k].second));
            EXPECT_NEAR(lengths[k] / reference - 1.0, 0.0, 1e-4) << "line " << k + 1 << ": " << lengths[k];
        }
        std::vector<double> as_Given = lengths;
        if (which & 2) std::reverse(as_Given.begin(), as_Given.end());
        if (which == 0) as_Written = as_Given;
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(as_Given[k], as_Written[k], 1e-6) << "line " << k + 1;
        EXPECT_NE(r.out_log.find("Total number of generated Parts: 2"), std::string::npos) << r.out_log;
    }
}

// One set of lines, one answer however it is listed. Each set runs in four
// listings: as given, each line from its other end, the lines in the other
// order, and both. In every listing the run ends with exit 0, each line is
// its geodesic, each line's optimized length is the same as in every other
// listing (within the log's 1e-6), and the regions the lines cut are of the
// same sizes. The geodesics: on the quarter cylinder (see quarter_Cylinder)
// between the straight line over the unrolled flat faces, sqrt((di 2 sin(pi
// / (4 n)))^2 + (dj / n)^2), and the helix sqrt((pi/2 di / n)^2 + (dj /
// n)^2), each within 0.01 %; on the sphere cap (see sphere_Cap, its nodes on
// the unit sphere, a straight row of them on a great circle) between the
// great circle acos(x_a . x_b) and its chords as long as the cut diagonal
// of a square at the cap's centre (its longest edge), of angle t, shorter by
// t^2 / 24, within 0.01 % and 0.05 % (the membrane the lines draw settles
// off the sphere by some 0.02 %); on the
// found saddle (see saddle) its diagonals, straight lines in it by its
// symmetry, 2 sqrt(2) within 0.01 %. The sets: two helices crossing on the
// cylinder of 12, 24 and 48 squares, cut along (i, j) to (i + 1, j + 1) and
// cut alternately, at 22 to 76 degrees unrolled (2 atan(pi/2 di / dj) for
// the mirrored pairs), with a line ending on a node of a helix; two great
// circles crossing on the cap of 12 and 24 squares and a line ending on a
// node of one of them; the saddle's diagonals; and, in number of lines, three lines crossing pairwise
// at three places on the cylinder of 24 squares (a helix and two lines round
// the cylinder, rim to rim). The traced paths kept off the paths of the lines
// traced before them, in the order listed, and the lines were laid anew in
// that order: a line ending on a helix on the cylinder of 12 squares cut
// alternately differed by 1.1e-4 between the listings, the regions the lines
// cut differed on the cylinders of 12, 24 and 48 squares, and on the
// cylinder of 24 squares cut alternately the runs of two listings ended with
// 255 ("Element ... has collapsed").
TEST(GeodesicDirectionRun, EveryLineIsTheSameInEveryListingOfTheLines) {
    enum Surface { kCylinder, kCylinderAlternating, kCap, kSaddle };
    using Ends = std::array<std::array<int, 2>, 2>;  // (i, j) of the two end nodes
    struct Case {
        const char* name;
        Surface surface;
        int n;
        std::vector<Ends> lines;
    };
    const std::vector<Case> cases = {
        {"cylinder 12, 76 degrees", kCylinder, 12, {{{{3, 0}, {9, 12}}}, {{{9, 0}, {3, 12}}}}},
        {"cylinder 12 alternating, a line ending on a helix",
         kCylinderAlternating,
         12,
         {{{{3, 0}, {9, 12}}}, {{{1, 0}, {6, 6}}}}},
        {"cylinder 24, 55 degrees and a line ending on a helix",
         kCylinder,
         24,
         {{{{8, 0}, {16, 24}}}, {{{16, 0}, {8, 24}}}, {{{2, 0}, {10, 6}}}}},
        {"cylinder 24 alternating, 76 degrees and a line ending on a helix",
         kCylinderAlternating,
         24,
         {{{{6, 0}, {18, 24}}}, {{{18, 0}, {6, 24}}}, {{{24, 4}, {15, 18}}}}},
        {"cylinder 48, 43 degrees", kCylinder, 48, {{{{18, 0}, {30, 48}}}, {{{30, 0}, {18, 48}}}}},
        {"cylinder 48 alternating, 22 degrees",
         kCylinderAlternating,
         48,
         {{{{21, 0}, {27, 48}}}, {{{27, 0}, {21, 48}}}}},
        {"sphere cap 12, two great circles and a line ending on one",
         kCap,
         12,
         {{{{1, 3}, {11, 8}}}, {{{3, 11}, {9, 1}}}, {{{11, 11}, {9, 7}}}}},
        {"sphere cap 24, two great circles and a line ending on one",
         kCap,
         24,
         {{{{2, 6}, {22, 16}}}, {{{6, 22}, {18, 2}}}, {{{21, 21}, {18, 14}}}}},
        {"saddle 16, diagonals", kSaddle, 16, {{{{0, 0}, {16, 16}}}, {{{16, 0}, {0, 16}}}}},
        {"cylinder 24, three lines crossing pairwise",
         kCylinder,
         24,
         {{{{6, 0}, {18, 24}}}, {{{0, 4}, {24, 8}}}, {{{0, 16}, {24, 20}}}}},
    };
    std::string found_Saddle_Model;
    ASSERT_TRUE(found_Saddle(saddle(16), found_Saddle_Model));
    for (const Case& c : cases) {
        Grid g = c.surface == kSaddle ? saddle(c.n)
                 : c.surface == kCap  ? sphere_Cap(c.n)
                                      : quarter_Cylinder(c.n, false);
        if (c.surface == kCylinderAlternating) g.flipped = [](int i, int j) { return (i + j) % 2 == 1; };
        const std::string model = c.surface == kSaddle ? found_Saddle_Model : grid_Model(g);
        const double pressure = c.surface == kSaddle ? 0.0 : c.surface == kCap ? 0.02 : 0.01;
        const int steps = c.surface == kCap ? 6 : 3, iterations = c.surface == kCap ? 200 : 80;
        std::vector<double> first_Lengths;
        std::vector<int> first_Parts;
        for (int which = 0; which < 4; ++which) {
            const bool reordered = which & 2, reversed = which & 1;
            static const char* const kNames[4] = {"as given", "each line reversed", "reordered",
                                                  "reordered and reversed"};
            SCOPED_TRACE(std::string(c.name) + ", lines " + kNames[which]);
            const size_t count = c.lines.size();
            // Listed line m is line k of the set.
            const auto line_Of = [&](size_t m) { return reordered ? count - 1 - m : m; };
            std::string text;
            for (size_t m = 0; m < count; ++m) {
                const Ends& l = c.lines[line_Of(m)];
                const int a = g.id(l[0][0], l[0][1]), b = g.id(l[1][0], l[1][1]);
                text += numgeo(static_cast<int>(count), reversed ? b : a, reversed ? a : b);
            }
            const RunResult r = run_olvex_on(model + pressed_Tail(text, pressure, steps, iterations));
            EXPECT_EQ(r.exit_status, 0) << r.out_err;
            const std::vector<double> listed = optimized_Lengths(r.out_log);
            if (listed.size() != count) {
                ADD_FAILURE() << "the log gives " << listed.size() << " optimized lengths of " << count << " lines";
                continue;
            }
            std::vector<double> lengths(count);
            for (size_t m = 0; m < count; ++m) lengths[line_Of(m)] = listed[m];
            for (size_t k = 0; k < count; ++k) {
                SCOPED_TRACE("line " + std::to_string(k + 1) + " of the set");
                const Ends& l = c.lines[k];
                const Point a = g.at(l[0][0], l[0][1]), b = g.at(l[1][0], l[1][1]);
                if (c.surface == kCap) {
                    const double great_Circle = std::acos(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
                    const Point p = g.at(c.n / 2 + 1, c.n / 2), q = g.at(c.n / 2, c.n / 2 + 1);
                    const double edge = std::acos(p[0] * q[0] + p[1] * q[1] + p[2] * q[2]);
                    const double chords = great_Circle * (1.0 - edge * edge / 24.0);
                    EXPECT_GE(lengths[k], chords * (1.0 - 5e-4)) << "against the chords' " << chords;
                    EXPECT_LE(lengths[k], great_Circle * (1.0 + 1e-4)) << "against the great circle " << great_Circle;
                } else if (c.surface == kSaddle) {
                    EXPECT_NEAR(lengths[k] / (2.0 * std::sqrt(2.0)) - 1.0, 0.0, 1e-4) << lengths[k];
                } else {
                    const double di = l[1][0] - l[0][0], dj = l[1][1] - l[0][1];
                    const double faces = std::hypot(di * 2.0 * std::sin(kPi / (4.0 * c.n)), dj / c.n);
                    const double helix = std::hypot(kPi / 2.0 * di / c.n, dj / c.n);
                    EXPECT_GE(lengths[k], faces * (1.0 - 1e-4)) << "against the faces' " << faces;
                    EXPECT_LE(lengths[k], helix * (1.0 + 1e-4)) << "against the helix " << helix;
                }
                // The log gives 6 decimals: the same length may differ there
                // by one unit of the last.
                if (which > 0 && first_Lengths.size() == count) {
                    EXPECT_LE(std::fabs(lengths[k] - first_Lengths[k]), 1e-6 * (1.0 + 1e-9))
                        << lengths[k] << " against " << first_Lengths[k] << " as given";
                }
            }
            std::vector<int> parts;
            static const std::regex part(R"(Number of elements in Part \d+: (\d+))");
            for (std::sregex_iterator it(r.out_log.begin(), r.out_log.end(), part), end; it != end; ++it)
                parts.push_back(std::stoi((*it)[1]));
            std::sort(parts.begin(), parts.end());
            if (which == 0) {
                first_Lengths = lengths;
                first_Parts = parts;
            } else {
                EXPECT_EQ(parts, first_Parts);
            }
        }
    }
}
