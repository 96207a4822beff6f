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

}  // namespace

// Quarter cylinder R = 1 about z, height 1, boundary held; the line from
// (theta = 0, z = 0) to (theta = 90 deg, z = 1) is the helix of length
// sqrt((pi/2)^2 + 1); developed into (R theta, z) it is straight.
TEST_F(ReaderTest, GeodesicOnAQuarterCylinderFollowsTheHelix) {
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
TEST_F(ReaderTest, GeodesicCuttingGroupsOtherElementsByPart) {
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
