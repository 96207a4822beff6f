// Geodesic lines read and run in-process: the optimized line on a cylinder
// against the helix, and the grouping of truss elements after the cutting.

#include "unit/control/formfinding/GeodesicModels.h"
#include "unit/input/ReaderFixture.h"

#include "control/Domain.h"
#include "control/Part.h"
#include "control/analysis/formfinding/AnalysisFormfinding.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "input/InputControl.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

using namespace geo_test;

namespace {

AnalysisFormfinding* load(GlobalObjectManager* registry, const std::string& dir, const std::string& model) {
    InputOlvex::Output_Map.clear();
    clear_Reader_Maps();
    std::ofstream(dir + "/master.dat") << model;
    InputControl control("master.dat", "out", dir + "/", registry);
    control.load_Problem();
    return dynamic_cast<AnalysisFormfinding*>(InputOlvex::Analysis_Map.at(1));
}

// Coordinates plus the DISP results under key 0.
Point key0(Node* node) {
    Point p{node->get_X(), node->get_Y(), node->get_Z()};
    for (int c = 0; c < 3; ++c) {
        double u = 0.0;
        if (node->get_Dof_Result(UPD_REF, c, u)) p[c] += u;
    }
    return p;
}

// The runs write their restart files into the working folder: the test's
// scratch folder while it runs, not the folder ctest starts it in.
class GeodesicRunInProcess : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        started_In = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    void TearDown() override {
        std::filesystem::current_path(started_In);
        ReaderTest::TearDown();
    }
    std::filesystem::path started_In;
};

}  // namespace

// Quarter cylinder R = 1 about z, height 1, boundary held; the line from
// (theta = 0, z = 0) to (theta = 90 deg, z = 1) is the helix of length
// sqrt((pi/2)^2 + 1); developed into (R theta, z) it is straight.
TEST_F(GeodesicRunInProcess, GeodesicOnAQuarterCylinderFollowsTheHelix) {
    const int n = 24;
    Grid g;
    g.nx = g.ny = n;
    g.at = [](int i, int j) {
        const double t = M_PI / 2 * i / 24;
        return Point{std::cos(t), std::sin(t), j / 24.0};
    };
    AnalysisFormfinding* analysis =
        load(registry, dir, grid_Model(g) + geodesic_Tail(3, numgeo(1, g.id(0, 0), g.id(n, n))));
    ASSERT_NE(analysis, nullptr);
    analysis->solve_Yourself();

    const std::vector<Node*>& line = analysis->get_Line_Nodes().at(0);
    ASSERT_GE(line.size(), 2u);
    EXPECT_EQ(line.front()->get_ID(), g.id(0, 0));
    EXPECT_EQ(line.back()->get_ID(), g.id(n, n));
    double approximate = 0.0, optimized = 0.0;
    for (size_t k = 1; k < line.size(); ++k) {
        const Point a{line[k - 1]->get_X(), line[k - 1]->get_Y(), line[k - 1]->get_Z()};
        const Point b{line[k]->get_X(), line[k]->get_Y(), line[k]->get_Z()};
        approximate += std::sqrt(std::pow(a[0] - b[0], 2) + std::pow(a[1] - b[1], 2) + std::pow(a[2] - b[2], 2));
        const Point p = key0(line[k - 1]), q = key0(line[k]);
        optimized += std::sqrt(std::pow(p[0] - q[0], 2) + std::pow(p[1] - q[1], 2) + std::pow(p[2] - q[2], 2));
    }
    const double helix = std::sqrt(M_PI * M_PI / 4 + 1.0);
    EXPECT_NEAR(optimized, helix, 0.01 * helix);
    EXPECT_LE(optimized, approximate + 1e-9);
    // Developed: distance of (R theta, z) from the segment (0, 0) - (pi/2, 1).
    const double ex = M_PI / 2, ez = 1.0, len = std::sqrt(ex * ex + ez * ez);
    for (Node* node : line) {
        const Point p = key0(node);
        const double s = std::atan2(p[1], p[0]), z = p[2];
        EXPECT_LT(std::fabs(s * ez - z * ex) / len, 0.01) << "node " << node->get_ID();
    }
    // Two regions, one per side of the line, holding every triangle once.
    ASSERT_EQ(analysis->get_Region_Elements().size(), 2u);
    EXPECT_EQ(analysis->get_Region_Elements()[0].size() + analysis->get_Region_Elements()[1].size(),
              static_cast<size_t>(2 * n * n));
}

// Trusses of Parts 2 and 3 besides the membrane of Part 1 become two more
// regions, in the order of their Parts' first elements (Part 3 comes first
// in the element list); the line trusses are gone after the run.
TEST_F(GeodesicRunInProcess, GeodesicCuttingGroupsOtherElementsByPart) {
    Grid g = flat_Rectangle();
    const std::string trusses = "  NEL 101 3 2 " + std::to_string(g.id(0, 0)) + " " + std::to_string(g.id(0, 2)) +
                                "\n  NEL 102 2 2 " + std::to_string(g.id(8, 0)) + " " + std::to_string(g.id(8, 2)) +
                                "\n  NEL 103 3 2 " + std::to_string(g.id(1, 0)) + " " + std::to_string(g.id(1, 2)) +
                                "\n";
    AnalysisFormfinding* analysis =
        load(registry, dir, grid_Model(g, trusses) + geodesic_Tail(2, numgeo(1, g.id(0, 1), g.id(8, 1))));
    ASSERT_NE(analysis, nullptr);
    Domain* domain = InputOlvex::Domain_Map.at(1);
    const std::vector<ElementBasis*> input = domain->get_Elements();
    ASSERT_EQ(input.size(), 35u);
    analysis->solve_Yourself();

    EXPECT_EQ(analysis->get_Truss_Count(), 8);
    EXPECT_EQ(domain->get_Elements(), input);
    for (Node* node : domain->get_Nodes())
        for (ElementBasis* e : node->get_Neighbour_Elem_List())
            EXPECT_NE(std::find(input.begin(), input.end(), e), input.end()) << "node " << node->get_ID();

    const auto& regions = analysis->get_Region_Elements();
    ASSERT_EQ(regions.size(), 4u);
    EXPECT_EQ(regions[0].size(), 16u);
    EXPECT_EQ(regions[1].size(), 16u);
    ASSERT_EQ(regions[2].size(), 2u);
    EXPECT_EQ(regions[2][0]->get_ID(), 101);
    EXPECT_EQ(regions[2][1]->get_ID(), 103);
    ASSERT_EQ(regions[3].size(), 1u);
    EXPECT_EQ(regions[3][0]->get_ID(), 102);
    // Every region is a Part of the domain, listing exactly its elements.
    ASSERT_EQ(domain->get_Parts().size(), 4u);
    for (const auto& region : regions) {
        Part* part = region.front()->get_Part();
        EXPECT_EQ(part->get_Elements(), region);
        for (ElementBasis* e : region) EXPECT_EQ(e->get_Part(), part);
    }
}

namespace {

// Mean length of the mesh edges at a node, in reference coordinates.
double edge_At(Node* node) {
    double sum = 0.0;
    int count = 0;
    for (Node* other : node->get_Neighbour_Nodes()) {
        if (other == node) continue;
        sum += std::sqrt(std::pow(other->get_X() - node->get_X(), 2) + std::pow(other->get_Y() - node->get_Y(), 2) +
                         std::pow(other->get_Z() - node->get_Z(), 2));
        ++count;
    }
    return sum / count;
}

struct LineNode {
    int id;
    Point at;     // position under key 0
    double edge;  // edge_At
};

// The line of a catenoid run from node (0, 0) to (to, ny), 6 steps at
// accuracy 1e-10 of at most max_iter iterations: its nodes at their positions under key 0 (the start of
// the last step, where the log measures the line). Only one registry may
// exist at a time: every run reads its model into a new one.
std::vector<LineNode> catenoid_Line(GlobalObjectManager*& registry, const std::string& dir, const Grid& g, int to,
                                   int max_iter) {
    delete registry;
    registry = new GlobalObjectManager();
    const std::string model = grid_Model(g) + "LD-COM 1\n  TYPE = BC-DIRICHLET 1\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n" +
                              ff_test::analysis_Block(6, "1e-10", max_iter,
                                                      "  GEODESIC_LINES = 1\n" + numgeo(1, g.id(0, 0), g.id(to, g.ny))) +
                              "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    AnalysisFormfinding* analysis = load(registry, dir, model);
    std::vector<LineNode> line;
    if (!analysis) return line;
    analysis->solve_Yourself();
    for (Node* node : analysis->get_Line_Nodes().at(0)) line.push_back({node->get_ID(), key0(node), edge_At(node)});
    return line;
}

// Distance of p from the catenoid r = a cosh(z / a), to first order: the
// radial offset times the cosine of the meridian's slope, 1 / cosh(z / a).
double off_Catenoid(const Point& p) {
    const double c = std::cosh(p[2] / kCatenoidWaist);
    return std::fabs(std::hypot(p[0], p[1]) - kCatenoidWaist * c) / c;
}

}  // namespace

// The inner nodes of a line slide in the tangent planes of the catenoid at
// their start positions and stay in them: a node that slides by s leaves a
// surface of normal curvature k by about k s^2 / 2 (k at most 1 / a = 1.18
// on this catenoid). The 60 deg line's nodes slide by half an edge at most
// on 24 x 8 squares (edge about 0.2, so k s^2 / 2 < 0.006, 3 % of an edge)
// and stay within 3 % of an edge of the catenoid, as does the line along
// the diagonals; across the diagonals the traced path zigzags and its
// nodes slide by up to 1.2 edges, k s^2 / 2 < 0.035, under 18 % of an edge.
TEST_F(GeodesicRunInProcess, CatenoidLineNodesStayInTheirTangentPlanes) {
    struct Case {
        const char* name;
        int to;
        double off;  // bound of the distance from the catenoid, in edges
    };
    const Grid g = catenoid(24, 8);
    for (const Case& c : {Case{"60 deg", 4, 0.03}, Case{"along the diagonals", 8, 0.03},
                          Case{"across the diagonals", -8, 0.18}}) {
        SCOPED_TRACE(c.name);
        const std::vector<LineNode> line = catenoid_Line(registry, dir, g, c.to, 60);
        ASSERT_GE(line.size(), 3u);
        EXPECT_EQ(line.front().id, g.id(0, 0));
        EXPECT_EQ(line.back().id, g.id(c.to, g.ny));
        for (const LineNode& node : line) EXPECT_LT(off_Catenoid(node.at), c.off * node.edge) << "node " << node.id;
    }
}

// The 48 x 16 catenoid and a copy whose x coordinates differ by 3e-14 (a
// node in three shifted by -3e-14, one by +3e-14): the same traced path and
// the same optimized line to 1e-9, its nodes within 5 % of an edge of the
// catenoid (the 60 deg line slides its nodes by a little more than an edge
// at most: k s^2 / 2 < 0.0041, 4 % of an edge of 0.1).
TEST_F(GeodesicRunInProcess, CatenoidLineIsTheSameOnAMeshDisplacedByRoundOff) {
    const Grid g = catenoid(48, 16);
    Grid shifted = g;
    shifted.at = [g](int i, int j) {
        Point p = g.at(i, j);
        p[0] += 3e-14 * ((g.id(i, j) % 3) - 1);
        return p;
    };
    // Some steps stop at the iteration limit (the membrane beside the line
    // wanders, see the runs' test): 20 iterations find the same line as 60.
    const std::vector<LineNode> line = catenoid_Line(registry, dir, g, 8, 20);
    const std::vector<LineNode> copy = catenoid_Line(registry, dir, shifted, 8, 20);
    ASSERT_GE(line.size(), 3u);
    ASSERT_EQ(copy.size(), line.size());
    for (size_t k = 0; k < line.size(); ++k) {
        EXPECT_EQ(copy[k].id, line[k].id);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(copy[k].at[c], line[k].at[c], 1e-9) << "node " << line[k].id;
        EXPECT_LT(off_Catenoid(line[k].at), 0.05 * line[k].edge) << "node " << line[k].id;
    }
}
