// Cutting patterns run by the program: the input block and its errors, the
// initial flattening (normals, areas), the support pair, the arrangement of
// the patterns and the restart file read back through a form finding.

#include "support/GidResults.h"
#include "support/OlvexRun.h"
#include "unit/control/cutting_pattern/CuttingPatternModels.h"
#include "unit/control/formfinding/FormfindingModels.h"

#include "control/analysis/cutting_pattern/AnalysisCuttingPattern.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "input/InputControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>

using namespace cutting_test;
using namespace ff_test;
using olvex_test::RunResult;
using olvex_test::run_olvex_on;

namespace {

const std::string kHold1 = "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n";

// The unit square of 2 x 2 quads through `at` (node (i, j) numbered 3 j + i + 1), part 1.
std::string square_2x2(const std::function<Point(double, double)>& at, const Point& a, const Point& b,
                       const std::string& fields) {
    std::map<int, Point> nodes;
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 2; ++i) nodes[3 * j + i + 1] = at(0.5 * i, 0.5 * j);
    std::vector<Quad> quads;
    int e = 1;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const int n = 3 * j + i + 1;
            quads.push_back({e++, 1, {n, n + 1, n + 4, n + 3}});
        }
    return model(nodes, quads, fields, a, b, kHold1);
}

// Two unit squares sharing the edge 2-5: Part 1 nodes 1 2 5 4, Part 2 nodes 2 3 6 5.
std::string two_Squares(const std::string& fields, int offset = 0) {
    std::map<int, Point> nodes;
    for (int j = 0; j <= 1; ++j)
        for (int i = 0; i <= 2; ++i) nodes[3 * j + i + 1 + offset] = {double(i), double(j), 0.0};
    const int o = offset;
    return model(nodes, {{1, 1, {1 + o, 2 + o, 5 + o, 4 + o}}, {2, 2, {2 + o, 3 + o, 6 + o, 5 + o}}}, fields, {1, 0, 0},
                 {0, 1, 0},
                 "BC-DIRICHLET 1 : SPC-ZERO\n  NODE " + std::to_string(1 + o) + " DISP_X DISP_Y DISP_Z\n  NODE " +
                     std::to_string(4 + o) + " DISP_X DISP_Y DISP_Z\n");
}

const std::string kBoth = "  PATTERN = PART 1, 2  BC_CONFIGURATION = TYPE 1, 1\n";

double logged(const RunResult& r, const std::string& label) {
    const size_t at = r.out_log.find(label);
    if (at == std::string::npos) return NAN;
    return std::stod(r.out_log.substr(at + label.size()));
}

bool has_Message(const std::vector<std::string>& messages, const std::string& text) {
    for (const std::string& m : messages)
        if (m == text) return true;
    return false;
}

// Arranged places: coordinates of the GiD mesh (the form) plus "Displacement".
std::map<int, Point> arranged(const RunResult& r) {
    const auto steps = displacement_Steps(r.file("out.post.res"));
    std::map<int, Point> form;
    static const std::regex line(R"(^\s*(\d+)\s+(\S+)\s+(\S+)\s+(\S+)\s*$)");
    std::istringstream in(r.file("out.post.msh"));
    bool coordinates = false;
    for (std::string l; std::getline(in, l);) {
        if (l.find("Coordinates") != std::string::npos) coordinates = !coordinates && l.find("End") == std::string::npos;
        std::smatch m;
        if (coordinates && std::regex_match(l, m, line))
            form[std::stoi(m[1])] = {std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
    }
    std::map<int, Point> out;
    if (steps.empty()) return out;
    for (const auto& entry : steps.front()) {
        const Point& x = form[entry.first];
        out[entry.first] = {x[0] + entry.second[0], x[1] + entry.second[1], x[2] + entry.second[2]};
    }
    return out;
}

}  // namespace

TEST(CuttingPatternInput, FaultsEndTheRunWithTheirMessages) {
    const std::string truss = "EL-PROP 2 : TRUSS1\n  AREA = 0.01\n  SIG11 = 1.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n";
    struct Case {
        std::string input;
        std::vector<std::string> messages;
    };
    std::map<int, Point> nodes = {{1, {0, 0, 0}}, {2, {1, 0, 0}}, {3, {1, 1, 0}}, {4, {0, 1, 0}}};
    std::string with_truss = model(nodes, {{1, 1, {1, 2, 3, 4}}}, "  PATTERN = PART 1  BC_CONFIGURATION = TYPE 1\n");
    with_truss.replace(with_truss.find("EL-PART 1"), 0, truss);
    with_truss.replace(with_truss.find("LD-COM 1"), 0, "EL-TOP 2\n  NEL 7 1 2 1 3\n" + kHold1);
    with_truss.replace(with_truss.find("ELEMENTS = EL-TOP 1"), 19, "ELEMENTS = EL-TOP 1, 2");
    const std::vector<Case> cases = {
        {with_truss,
         {"Error in AnalysisCuttingPattern", "In Part with ID 1", "Only Membrane Elements are allowed!",
          "Refer to Element with ID 7", "Execution stopped!"}},
        {two_Squares("  PATTERN = PART 1, 2  BC_CONFIGURATION = TYPE 1, 5\n"),
         {"Error in AnalysisCuttingPattern::prepare_Domain4Analysis!", "Unknown type of BC_CONFIGURATION: Type 5",
          "Exit!!"}},
        {two_Squares("  PATTERN = PART 1, 2, 1  BC_CONFIGURATION = TYPE 1, 1\n"),
         {"Error in InputOlvex::set_analysis_cutting_pattern:",
          "Number of BC_CONFIGURATION don't match to number of PARTS! Exit!", "Exit!"}},
        {two_Squares(kBoth + "  RELAXATION = 2\n"),
         {"Error in InputOlvex::set_analysis_cutting_pattern:",
          "No values larger than 1 allowed for variable 'RELAXATION'! Exit!", "Exit!"}},
        {two_Squares(kBoth + "  FLATTENING_AREA = -1\n"),
         {"Error in InputOlvex::set_analysis_cutting_pattern:",
          "No values smaller than 0 allowed for variable 'FLATTENING_AREA'! Exit!", "Exit!"}},
        // A square in y = 0 flattened onto the plane normal to z is a line:
        // with type 3 its support nodes coincide there, with type 1 it has no area.
        {square_2x2([](double u, double v) { return Point{v, 0.0, u}; }, {1, 0, 0}, {0, 1, 0},
                    "  PATTERN = PART 1  BC_CONFIGURATION = TYPE 3\n"),
         {"Error in AnalysisCuttingPattern::comp_InitialFlattening!", "In Part with ID 1",
          "The fixed and the guide node coincide in the flattening area!", "Exit!!"}},
        {square_2x2([](double u, double v) { return Point{v, 0.0, u}; }, {1, 0, 0}, {0, 1, 0},
                    "  PATTERN = PART 1  BC_CONFIGURATION = TYPE 1\n"),
         {"Error in AnalysisCuttingPattern::arrange_Patterns!", "In Part with ID 1", "The pattern has no area!",
          "Exit!!"}},
        {two_Squares("  BC_CONFIGURATION = TYPE 1, 1\n"),
         {"Error in InputOlvex::set_analysis_cutting_pattern:", "Compulsory variable 'PATTERN' not defined!",
          "Exit!"}},
    };
    for (const Case& c : cases) {
        const RunResult r = run_olvex_on(c.input);
        EXPECT_EQ(r.exit_status, 255) << c.messages[1];
        const auto messages = r.err_messages();
        for (const std::string& m : c.messages) EXPECT_TRUE(has_Message(messages, m)) << m << "\n" << r.out_err;
    }
    // The type is checked before any node is flattened or any file is written.
    EXPECT_FALSE(run_olvex_on(cases[1].input).has_file("CutPat_restart_file_0.dat"));
}

TEST(CuttingPatternInput, ListWithBlankBeforeTheSecondCommaKeepsTwoPartsAndReportsTheRest) {
    const RunResult r = run_olvex_on(two_Squares("  BC_CONFIGURATION = TYPE 1, 1  PATTERN = PART 1 , 2 , 3\n"));
    // The block itself was accepted with parts 1 and 2 (no fault about the
    // lists); the rest of the line is what no block accepted.
    EXPECT_EQ(r.out_err.find("Number of BC_CONFIGURATION"), std::string::npos) << r.out_err;
    const auto messages = r.err_messages();
    EXPECT_TRUE(has_Message(messages, "The following input block has not been successfully parsed:")) << r.out_err;
    EXPECT_TRUE(has_Message(messages, ", 3")) << r.out_err;
}

TEST(CuttingPatternFlattening, PlaneSquaresInAnyOrientationLieFlatWithTheirArea) {
    struct Case {
        const char* name;
        std::function<Point(double, double)> at;
        Point a, b;
    };
    const std::vector<Case> cases = {
        {"z = 0", [](double u, double v) { return Point{u, v, 0.0}; }, {1, 0, 0}, {0, 1, 0}},
        {"x = 0", [](double u, double v) { return Point{0.0, u, v}; }, {0, 1, 0}, {0, 0, 1}},
        {"y = 0", [](double u, double v) { return Point{v, 0.0, u}; }, {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        const RunResult r = run_olvex_on(square_2x2(c.at, c.a, c.b, "  PATTERN = PART 1  BC_CONFIGURATION = TYPE 3\n"));
        ASSERT_EQ(r.exit_status, 0) << c.name << "\n" << r.out_err;
        EXPECT_NEAR(logged(r, "Area_3D= "), 1.0, 1e-6) << c.name;
        EXPECT_NEAR(logged(r, "Area_2D= "), 1.0, 1e-6) << c.name;
        const std::string restart = r.file("CutPat_restart_file_0.dat");
        EXPECT_EQ(restart.find("nan"), std::string::npos) << c.name;
        const auto nodes = node_Coordinates(restart);
        ASSERT_EQ(nodes.size(), 9u) << c.name;
        for (const auto& n : nodes) EXPECT_NEAR(n.second[2], 0.0, 1e-12) << c.name << " node " << n.first;
        // The flat square keeps its shape, its first edge (support type 3)
        // along x: the centred corners are 0.5 away in x and y.
        for (int corner : {1, 3, 7, 9}) {
            EXPECT_NEAR(std::fabs(nodes.at(corner)[0]), 0.5, 1e-12) << c.name;
            EXPECT_NEAR(std::fabs(nodes.at(corner)[1]), 0.5, 1e-12) << c.name;
        }
    }
    const RunResult r = run_olvex_on(square_2x2([](double u, double v) { return Point{u, v, 0.0}; }, {1, 0, 0},
                                                {0, 1, 0}, "  PATTERN = PART 1  BC_CONFIGURATION = TYPE 1\n"));
    const auto log = r.log_messages();
    for (const char* line : {"Initial Flattening Informations for Part 1:", "          | 0.000000  |  ",
                             "      n=  | 0.000000  |  ", "          | 1.000000  |  ",
                             "3D-Configuration:             Area_3D= 1.000000",
                             "2D-Configuration:             Area_2D= 1.000000",
                             "AnalysisCuttingPattern: FINISHING CUTTING PATTERN GENERATION!"})
        EXPECT_TRUE(has_Message(log, line)) << line;
}

TEST(CuttingPatternFlattening, CylinderStripIsProjectedOntoThePlaneNormalToZ) {
    // Axis y, radius 1, arc from -45 to +45 degrees about +z in 8 segments, length 1.
    const double pi = std::acos(-1.0);
    std::map<int, Point> nodes;
    std::vector<Quad> quads;
    for (int i = 0; i <= 8; ++i) {
        const double t = -pi / 4 + i * pi / 16;
        nodes[i + 1] = {std::sin(t), 0.0, std::cos(t)};
        nodes[i + 10] = {std::sin(t), 1.0, std::cos(t)};
        if (i < 8) quads.push_back({i + 1, 1, {i + 1, i + 2, i + 11, i + 10}});
    }
    const RunResult r = run_olvex_on(model(nodes, quads, "  PATTERN = PART 1  BC_CONFIGURATION = TYPE 3\n",
                                           {1, 0, 0}, {0, 1, 0}, kHold1));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_TRUE(has_Message(r.log_messages(), "3D-Configuration:             Area_3D= 1.568274"));
    EXPECT_TRUE(has_Message(r.log_messages(), "2D-Configuration:             Area_2D= 1.414214"));
    EXPECT_NEAR(logged(r, "Area_3D= "), 16.0 * std::sin(pi / 32.0), 1e-6);
    EXPECT_NEAR(logged(r, "Area_2D= "), std::sqrt(2.0), 1e-6);
}

TEST(CuttingPatternSupports, TheSupportTypePicksTheLineTurnedOntoX) {
    // One square with the nodes 11 (0,0), 12 (1,0), 13 (1,1), 14 (0,1): the
    // line from the fixed to the guide node is turned onto +x, so node 11
    // ends, relative to the centre, where that turn takes (-0.5, -0.5).
    const std::map<int, Point> nodes = {{11, {0, 0, 0}}, {12, {1, 0, 0}}, {13, {1, 1, 0}}, {14, {0, 1, 0}}};
    const double h = std::sqrt(0.5);
    const std::vector<std::pair<int, std::array<double, 2>>> cases = {
        {1, {-0.5, 0.5}},  // 11 -> 14 along +y: turned by -90 degrees
        {2, {0.5, 0.5}},   // 13 -> 14 along -x: turned by 180 degrees
        {3, {-0.5, -0.5}}, // 11 -> 12 already along +x
        {4, {-h, 0.0}},    // first farthest pair 11 -> 13 (12 -> 14 is as long): turned by -45 degrees
    };
    const std::string three_blocks = "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 11 DISP_X\nBC-DIRICHLET 2 : SPC-ZERO\n"
                                     "  NODE 12 DISP_Z\nBC-DIRICHLET 3 : SPC-ZERO\n  NODE 13 DISP_Y\n";
    for (const auto& c : cases) {
        const RunResult r =
            run_olvex_on(model(nodes, {{1, 1, {11, 12, 13, 14}}},
                               "  PATTERN = PART 1  BC_CONFIGURATION = TYPE " + std::to_string(c.first) + "\n",
                               {1, 0, 0}, {0, 1, 0}, three_blocks, {1, 2, 3}));
        ASSERT_EQ(r.exit_status, 0) << c.first << "\n" << r.out_err;
        const auto places = arranged(r);
        ASSERT_EQ(places.count(11), 1u) << c.first;
        EXPECT_NEAR(places.at(11)[0], c.second[0], 1e-8) << "type " << c.first;
        EXPECT_NEAR(places.at(11)[1], c.second[1], 1e-8) << "type " << c.first;
        // The three blocks of the load case come back, the flattening block does not.
        const std::string restart = r.file("CutPat_restart_file_0.dat");
        for (const char* head : {"BC-DIRICHLET 1 : SPC-NONZERO", "BC-DIRICHLET 2 : SPC-NONZERO",
                                 "BC-DIRICHLET 3 : SPC-NONZERO"})
            EXPECT_NE(restart.find(head), std::string::npos) << head << "\n" << restart;
        EXPECT_EQ(restart.find("BC-DIRICHLET 4"), std::string::npos);
        EXPECT_EQ(restart.find("SPC-ZERO"), std::string::npos);
    }
}

TEST(CuttingPatternArrangement, TwoSquaresAreSplitAndLaidOutInARow) {
    const RunResult r = run_olvex_on(two_Squares(kBoth));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const olvex_test::GidResults res = olvex_test::GidResults::parse(r.file("out.post.res"));
    EXPECT_EQ(res.first("Displacement").header, "Result \"Displacement\" \"Load Case\" 0 Vector OnNodes")
        << r.file("out.post.res");
    EXPECT_TRUE(res.has("Director_Ref"));
    const auto places = arranged(r);
    ASSERT_EQ(places.size(), 8u);
    // Part 1 keeps 1 2 5 4, part 2 takes the copies 7 (of 2) and 8 (of 5).
    for (const auto& entry : places) {
        const bool second = entry.first == 3 || entry.first == 6 || entry.first == 7 || entry.first == 8;
        const double x = entry.second[0] - (second ? 1.0 : 0.0);
        EXPECT_NEAR(std::fabs(x), 0.5, 1e-10) << entry.first;
        EXPECT_NEAR(std::fabs(entry.second[1]), 0.5, 1e-10) << entry.first;
        EXPECT_NEAR(entry.second[2], 0.0, 1e-10) << entry.first;
    }
    EXPECT_TRUE(std::regex_search(r.file("CutPat_restart_file_0.dat"),
                                  std::regex(R"(NEL\s+2\s+2\s+3\s+7\s+3\s+6\s+8\s)")));
}

TEST(CuttingPatternArrangement, ATiltedRectangleIsTurnedOntoItsPrincipalAxesWithItsFibres) {
    // A 2 x 1 rectangle; support type 4 lays its diagonal 1 -> 3 along x, so
    // its long side stands at -atan(1/2). The principal-axes turn R puts the
    // short side along x and turns the fibres (1,0,0), (0,1,0) with it by
    // atan(1/2) - 90 degrees.
    const std::map<int, Point> nodes = {{1, {0, 0, 0}}, {2, {2, 0, 0}}, {3, {2, 1, 0}}, {4, {0, 1, 0}}};
    const RunResult r = run_olvex_on(
        model(nodes, {{1, 1, {1, 2, 3, 4}}}, "  PATTERN = PART 1  BC_CONFIGURATION = TYPE 4\n", {1, 0, 0}, {0, 1, 0},
              kHold1));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    for (const auto& entry : arranged(r)) {
        EXPECT_NEAR(std::fabs(entry.second[0]), 0.5, 1e-7) << entry.first;
        EXPECT_NEAR(std::fabs(entry.second[1]), 1.0, 1e-7) << entry.first;
    }
    const std::string restart = r.file("CutPat_restart_file_0.dat");
    const std::string copy = restart.substr(restart.find("EL-PROP  2 : MEMBRANE1"));
    const double s5 = std::sqrt(5.0);
    const std::vector<std::pair<const char*, double>> fibres = {
        {"FIB1_X = ", 1 / s5}, {"FIB1_Y = ", -2 / s5}, {"FIB2_X = ", 2 / s5}, {"FIB2_Y = ", 1 / s5}};
    for (const auto& f : fibres) {
        const std::vector<double> v = values_After(copy, f.first);
        ASSERT_FALSE(v.empty()) << f.first;
        EXPECT_NEAR(v.front(), f.second, 1e-5) << f.first << "\n" << copy;
    }
}

TEST(CuttingPatternRestart, ArrangedPatternsCarryTheirWayBackAndReadBack) {
    const RunResult r = run_olvex_on(two_Squares(kBoth));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const std::string restart = r.file("CutPat_restart_file_0.dat");
    const auto nodes = node_Coordinates(restart);
    ASSERT_EQ(nodes.size(), 8u);
    // Every node stands at its arranged place and carries the move back to
    // its place on the form: node 1 from (0,0), node 3 from (2,0), the copy
    // 7 of node 2 from (1,0).
    const std::map<int, Point> form = {{1, {0, 0, 0}}, {2, {1, 0, 0}}, {3, {2, 0, 0}}, {4, {0, 1, 0}},
                                       {5, {1, 1, 0}}, {6, {2, 1, 0}}, {7, {1, 0, 0}}, {8, {1, 1, 0}}};
    const auto places = arranged(r);
    for (const auto& entry : form) {
        const size_t at = restart.find("NODE  " + std::to_string(entry.first) + " ");
        ASSERT_NE(at, std::string::npos);
        const std::vector<double> back = values_After(restart.substr(at, restart.find("NODE", at + 5) - at), "DISP = ");
        ASSERT_EQ(back.size(), 3u) << entry.first;
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(nodes.at(entry.first)[k], places.at(entry.first)[k], 1e-10) << entry.first;
            EXPECT_NEAR(nodes.at(entry.first)[k] + back[k], entry.second[k], 1e-10) << entry.first << " " << k;
        }
    }
    EXPECT_EQ(restart.find("UPD_REF"), std::string::npos);
    // The property copies 2 and 3 (list length 1 + 1, + 2), one per pattern;
    // the squares need no principal-axes turn, so their fibres stay.
    for (const char* head : {"EL-PROP  2 : MEMBRANE1", "EL-PROP  3 : MEMBRANE1"}) {
        const size_t at = restart.find(head);
        ASSERT_NE(at, std::string::npos) << restart;
        const std::string text = restart.substr(at, 400);
        EXPECT_TRUE(std::regex_search(text, std::regex(R"(FIB1_X = 1 FIB1_Y = 0 FIB1_Z = 0)"))) << text;
        EXPECT_TRUE(std::regex_search(text, std::regex(R"(FIB2_X = 0 FIB2_Y = 1 FIB2_Z = 0)"))) << text;
    }
    EXPECT_TRUE(std::regex_search(restart, std::regex(R"(NEL\s+1\s+1\s+2\s)")));
    // Held nodes prescribed back to the form, the seams coupled, no flattening block.
    // (The values are written to read back exactly: node 1's DISP_Y is the
    // double next to -0.5 that the arrangement left.)
    EXPECT_TRUE(std::regex_search(restart, std::regex(R"(BC-DIRICHLET 1 : SPC-NONZERO\s+NODE\s+1\s+DISP_X = 0.5,\s+DISP_Y = -0\.(5|49999999999999\d*),\s+DISP_Z = 0\s+NODE\s+4\s+DISP_X = -0.5,\s+DISP_Y = 0.5,\s+DISP_Z = 0)"))) << restart;
    EXPECT_TRUE(std::regex_search(restart, std::regex(R"(BC-DIRICHLET 2 : MPC-COUPLING\s+DOFS =\s+DISP_X\s+NODES=\s+7, 2\s+DOFS =\s+DISP_Y\s+NODES=\s+7, 2\s+DOFS =\s+DISP_Z\s+NODES=\s+7, 2\s+DOFS =\s+DISP_X\s+NODES=\s+8, 5\s+DOFS =\s+DISP_Y\s+NODES=\s+8, 5\s+DOFS =\s+DISP_Z\s+NODES=\s+8, 5)"))) << restart;
    EXPECT_EQ(restart.find("BC-DIRICHLET 3"), std::string::npos);

    // Read back with a form finding that makes no iteration.
    const std::string again =
        "PC-SOLVER 1 : SANDIA_LDL\nEL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1.0  NUE = 0.0  DENS = 0.0\n"
        "EL-PART 1 NAME = one\nEL-PART 2 NAME = two\nPC-INCLUDE\n  CutPat_restart_file_0.dat\n"
        "LD-COM 1\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n" +
        analysis_Block(1, "1.0", 10) + "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    const RunResult back = olvex_test::run_olvex({"model.dat"}, {{"model.dat", again}, {"CutPat_restart_file_0.dat", restart}});
    ASSERT_EQ(back.exit_status, 0) << back.out_err;
    const auto found = node_Coordinates(back.file("Fofi_restart_file_1.dat"));
    ASSERT_EQ(found.size(), 8u);
    for (const auto& entry : nodes) {
        // The form finding starts where the file says each node belongs: the
        // prescribed nodes 1 and 4 and the free ones alike stand on the form,
        // the copies 7 and 8 on their nodes 2 and 5.
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(found.at(entry.first)[k], form.at(entry.first)[k], 1e-12) << entry.first;
    }
}

TEST(CuttingPatternRestart, ACopyIdInUseTakesTheLargestPlusOne) {
    // Six nodes numbered 3 ... 8: the copies would be 7 and 8, both in use.
    const RunResult r = run_olvex_on(two_Squares(kBoth, 2));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto nodes = node_Coordinates(r.file("CutPat_restart_file_0.dat"));
    EXPECT_EQ(nodes.size(), 8u);
    EXPECT_EQ(nodes.count(9), 1u);
    EXPECT_EQ(nodes.count(10), 1u);
    EXPECT_NE(r.out_err.find("Node ID 7 is already in use; the new Node takes the ID 9."), std::string::npos)
        << r.out_err;
}

TEST(CuttingPatternRestart, APropertyCopyIdInUseTakesTheLargestPlusOne) {
    // Part 2 uses property 3: the list holds 1 and 3, so the first copy's ID
    // 2 + 1 = 3 is taken (it becomes 4) and so is the second's 3 + 1 = 4 (5).
    std::string input = two_Squares(kBoth);
    const size_t from = input.find("EL-PROP 1"), to = input.find("EL-PART 1");
    std::string second = input.substr(from, to - from);
    second.replace(0, 9, "EL-PROP 3");
    input.insert(to, second);
    input.replace(input.find("NEL 2 2 1"), 9, "NEL 2 2 3");
    const RunResult r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const std::string restart = r.file("CutPat_restart_file_0.dat");
    EXPECT_TRUE(std::regex_search(restart, std::regex(R"(NEL\s+1\s+1\s+4\s)"))) << restart;
    EXPECT_TRUE(std::regex_search(restart, std::regex(R"(NEL\s+2\s+2\s+5\s)"))) << restart;
    EXPECT_NE(r.out_err.find("Property ID 3 is already in use; the new Property takes the ID 4."), std::string::npos)
        << r.out_err;
    EXPECT_NE(r.out_err.find("Property ID 4 is already in use; the new Property takes the ID 5."), std::string::npos)
        << r.out_err;
}

TEST(CuttingPatternRestart, MountedPatternsFormFoundCloseTheirSeamsOnTheForm) {
    // The flat unit square of 2 x 2 quads (node (i, j) numbered 3 j + i + 1)
    // cut into its left column (Part 1) and right column (Part 2), the edge
    // nodes held, the centre free: the seam nodes 2, 5, 8 get the copies 10,
    // 11, 12 for Part 2. Compensated for the prestress (E 1000, nu 0.3) the
    // patterns shrink; arranged, every node stands away from the form.
    std::map<int, Point> nodes;
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 2; ++i) nodes[3 * j + i + 1] = {0.5 * i, 0.5 * j, 0.0};
    const std::vector<Quad> quads = {{1, 1, {1, 2, 5, 4}}, {2, 2, {2, 3, 6, 5}}, {3, 1, {4, 5, 8, 7}},
                                     {4, 2, {5, 6, 9, 8}}};
    std::string held = "BC-DIRICHLET 1 : SPC-ZERO\n";
    for (int id : {1, 2, 3, 4, 6, 7, 8, 9}) held += "  NODE " + std::to_string(id) + " DISP_X DISP_Y DISP_Z\n";
    std::string input = model(nodes, quads, "  PATTERN = PART 1, 2  BC_CONFIGURATION = TYPE 1, 3\n  RELAXATION = 1\n",
                              {1, 0, 0}, {0, 1, 0}, held);
    input.replace(input.find("EMOD = 1.0  NUE = 0.0"), 21, "EMOD = 1000.0  NUE = 0.3");
    input.replace(input.find("EQUILIBRIUM_ACCURACY = 1.0"), 26, "EQUILIBRIUM_ACCURACY = 1e-10");
    const RunResult cut = run_olvex_on(input);
    ASSERT_EQ(cut.exit_status, 0) << cut.out_err;
    const std::string restart = cut.file("CutPat_restart_file_0.dat");
    const std::map<int, int> copy_of = {{10, 2}, {11, 5}, {12, 8}};
    auto form_Place = [&](int id) { return nodes.at(copy_of.count(id) ? copy_of.at(id) : id); };

    // Written to read back exactly: each held node's arranged place plus its
    // prescribed move is its place on the form to round-off.
    const auto arranged_places = node_Coordinates(restart);
    ASSERT_EQ(arranged_places.size(), 12u);
    EXPECT_GT(std::fabs(arranged_places.at(11)[0] - 0.5) + std::fabs(arranged_places.at(11)[1] - 0.5), 0.1);
    static const std::regex held_line(
        R"(NODE\s+(\d+)\s+DISP_X = (\S+),\s+DISP_Y = (\S+),\s+DISP_Z = (\S+))");
    int prescribed = 0;
    for (std::sregex_iterator it(restart.begin(), restart.end(), held_line), end; it != end; ++it, ++prescribed) {
        const int id = std::stoi((*it)[1]);
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(arranged_places.at(id)[k] + std::stod((*it)[k + 2]), form_Place(id)[k], 1e-14) << id;
    }
    EXPECT_EQ(prescribed, 10);  // the eight held nodes and the copies 10, 12

    // Mounted back as documented and form-found in two steps that iterate.
    const std::string mount =
        "PC-SOLVER 1 : SANDIA_LDL\nEL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n"
        "EL-PART 1 NAME = one\nEL-PART 2 NAME = two\nPC-INCLUDE\n  CutPat_restart_file_0.dat\n"
        "LD-COM 1\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n" +
        analysis_Block(2, "1e-10", 20) + "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    const RunResult back =
        olvex_test::run_olvex({"model.dat"}, {{"model.dat", mount}, {"CutPat_restart_file_0.dat", restart}});
    ASSERT_EQ(back.exit_status, 0) << back.out_err;
    // The form again: area 1 x thickness 0.01, half of it in each Part.
    EXPECT_NEAR(logged(back, "Actual volume: V = "), 1.0e-2, 1e-8);
    EXPECT_NEAR(logged(back, "Volume of Part 2: V = "), 0.5e-2, 1e-8);
    const auto found = node_Coordinates(back.file("Fofi_restart_file_2.dat"));
    ASSERT_EQ(found.size(), 12u);
    for (const auto& entry : found) {
        const bool is_held = entry.first != 5 && entry.first != 11;
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(entry.second[k], form_Place(entry.first)[k], is_held ? 1e-12 : 1e-10) << entry.first;
    }
    for (const auto& c : copy_of)
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(found.at(c.first)[k], found.at(c.second)[k], 1e-10) << c.first;
}

// The flattening holds the patterns by supports of its own: an SPC-NONZERO
// block of the load case is not applied, which the analysis says once,
// naming the block with its line, and the patterns lie flat as without it.
TEST(CuttingPatternSupports, APrescribedValueIsNotAppliedAndTheAnalysisSaysSo) {
    std::map<int, Point> nodes;
    for (int j = 0; j <= 1; ++j)
        for (int i = 0; i <= 2; ++i) nodes[3 * j + i + 1] = {double(i), double(j), 0.0};
    const std::vector<Quad> quads = {{1, 1, {1, 2, 5, 4}}, {2, 2, {2, 3, 6, 5}}};
    const std::string held = "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 4 DISP_X DISP_Y DISP_Z\n";
    const std::string input = model(nodes, quads, kBoth, {1, 0, 0}, {0, 1, 0},
                                    held + "BC-DIRICHLET 2 : SPC-NONZERO\n  NODE 3 DISP_Z = 0.1\n", {1, 2});
    const RunResult r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    auto line_Of = [&input](const std::string& start) {
        return std::to_string(
            std::count(input.begin(), input.begin() + static_cast<long>(input.find(start)), '\n') + 1);
    };
    const std::string warning = "SPC-NONZERO BC-DIRICHLET 2 (model.dat line " + line_Of("BC-DIRICHLET 2") +
                                ") of LD-COM 1 is not applied by the cutting pattern PC-ANALYSIS 1 (model.dat line " +
                                line_Of("PC-ANALYSIS 1") +
                                "): the flattening holds the patterns by supports of its own, and the block goes "
                                "to the restart data unchanged.";
    const std::vector<std::string> err = r.err_messages();
    ASSERT_EQ(std::count(err.begin(), err.end(), warning), 1) << r.out_err;
    EXPECT_EQ(*(std::find(err.begin(), err.end(), warning) - 1),
              "Warning in AnalysisCuttingPattern::prepare_Domain4Analysis:");
    const RunResult plain = run_olvex_on(model(nodes, quads, kBoth, {1, 0, 0}, {0, 1, 0}, held, {1}));
    ASSERT_EQ(plain.exit_status, 0) << plain.out_err;
    EXPECT_EQ(arranged(r), arranged(plain));
}
