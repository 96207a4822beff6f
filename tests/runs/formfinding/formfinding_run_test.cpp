// Form finding run end to end: the log, the shapes found (checked against
// closed forms and independent area minimisations) and the errors.

#include "unit/control/formfinding/FormfindingModels.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace ff_test;
using olvex_test::RunResult;
using olvex_test::run_olvex_on;

namespace {

int count_Of(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

// Every line of `expected` appears in `lines` in this order.
void expect_In_Order(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    auto at = lines.begin();
    for (const std::string& e : expected) {
        at = std::find(at, lines.end(), e);
        ASSERT_NE(at, lines.end()) << "missing in order: \"" << e << "\"";
        ++at;
    }
}

double distance(const Point& a, const Point& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The largest move of a node between the last two result steps.
double last_Step_Move(const RunResult& r) {
    const auto steps = displacement_Steps(r.file("out.post.res"));
    if (steps.size() < 2) return 1e300;
    double m = 0.0;
    for (const auto& entry : steps.back()) m = std::max(m, distance(entry.second, steps[steps.size() - 2].at(entry.first)));
    return m;
}

}  // namespace

TEST(FormfindingRun, FlatSquareStaysFlatLogsEveryStepAndLeavesItsRestartFile) {
    const RunResult r = run_olvex_on(flat_Square() + formfinding_Tail(3, "1e-6", 20));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const std::vector<std::string> log = r.log_messages();
    const std::string eq(69, '=');
    std::vector<std::string> expected = {eq,
                                         "F O R M F I N D I N G  - C A L C U L A T I O N",
                                         eq,
                                         "Formfinding Steps               :  3",
                                         "Equilibrium Accuracy     :   1.000000e-06",
                                         "Max Iter Equilibrium     :  20"};
    for (int s = 1; s <= 3; ++s)
        for (const char* line : {"Time Step No. ", "  Iter  |          ||dU||      |     ||RHS||",
                                 "Volume of Part 1: V =   1.000000e-02", "Actual volume: V =   1.000000e-02",
                                 "Iteration sucessful. ----------------------------------------------"})
            expected.push_back(line == std::string("Time Step No. ") ? line + std::to_string(s) : line);
    expected.push_back("Time step procedure finished. Final Summary.");
    expected.push_back("Time Steps               :  3");
    expect_In_Order(log, expected);
    // The residual is zero from the start: one iteration per step.
    EXPECT_EQ(iteration_Rows(log).size(), 3u);
    EXPECT_EQ(count_Of(log, "Iteration sucessful. ----------------------------------------------"), 3);

    const auto steps = displacement_Steps(r.file("out.post.res"));
    ASSERT_EQ(steps.size(), 3u);
    for (const auto& step : steps)
        for (const auto& node : step)
            for (double u : node.second) EXPECT_NEAR(u, 0.0, 1e-12) << "node " << node.first;

    // Restart text: named after the step count, all results zero.
    ASSERT_TRUE(r.has_file("Fofi_restart_file_3.dat"));
    const std::string restart = r.file("Fofi_restart_file_3.dat");
    for (const char* block : {"PC-OUT 1 : GID", "ND-COOR", "EL-PROP  1 : MEMBRANE1", "EL-TOP", "BC-DIRICHLET 1 : SPC-ZERO"})
        EXPECT_NE(restart.find(block), std::string::npos) << block;
    const auto disp = values_After(restart, "  DISP = ");
    const auto upd = values_After(restart, "  UPD_REF = ");
    EXPECT_EQ(disp.size(), 3u);  // the free centre node
    EXPECT_EQ(upd.size(), 3u);
    for (double v : disp) EXPECT_EQ(v, 0.0);
    for (double v : upd) EXPECT_EQ(v, 0.0);
}

TEST(FormfindingRun, NoIterationWhenTheBoundIsOneOrTheLimitZeroOrLess) {
    // A limit of 0 or less, like a bound of 1.0, means "no iteration".
    struct Case {
        const char* accuracy;
        int max_iter;
    };
    for (const Case& c : {Case{"1.0", 20}, Case{"1e-6", 0}, Case{"1e-6", -1}}) {
        SCOPED_TRACE(std::string(c.accuracy) + ", " + std::to_string(c.max_iter));
        const RunResult r = run_olvex_on(flat_Square({0.6, 0.4, 0.1}) + formfinding_Tail(3, c.accuracy, c.max_iter));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const auto log = r.log_messages();
        EXPECT_EQ(count_Of(log, "Iteration terminated. ---------------------------------------------"), 3) << c.accuracy;
        EXPECT_EQ(count_Of(log, "Iteration sucessful. ----------------------------------------------"), 0);
        EXPECT_TRUE(iteration_Rows(log).empty());
        EXPECT_EQ(count_Of(log, "Actual volume: V =   1.000000e-02"), 0);  // the centre is still off the plane
        EXPECT_EQ(r.out_err.find("not reached"), std::string::npos) << r.out_err;
        EXPECT_EQ(displacement_Steps(r.file("out.post.res")).size(), 3u);
        EXPECT_EQ(count_Of(log, "Max Iter Equilibrium     :  " + std::to_string(c.max_iter)), 5);  // header, 3 steps, summary
    }
}

TEST(FormfindingRun, IterationLimitStillReportsTheStepAndWarns) {
    // One iteration cannot bring the displaced centre back: every step warns.
    const RunResult r = run_olvex_on(flat_Square({0.6, 0.4, 0.1}) + formfinding_Tail(2, "1e-300", 1));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_EQ(count_Of(r.log_messages(), "Iteration sucessful. ----------------------------------------------"), 2);
    const auto err = r.err_messages();
    for (int s = 1; s <= 2; ++s)
        EXPECT_EQ(count_Of(err, "Warning in AnalysisFormfinding::solve4FormfindingSteps: equilibrium accuracy not "
                                "reached in step " + std::to_string(s)), 1) << r.out_err;
}

TEST(FormfindingRun, CatenoidBetweenTwoRingsApproachesTheMinimalSurface) {
    // Rings of radius 1 about z at z = -0.5 and 0.5, 24 x 8 quads, B along the axis.
    const int nc = 24, nz = 8, steps = 600;
    const double pi = std::acos(-1.0), t = 0.01;
    const std::string model =
        membrane_Head("UPDATED", t, {0.0, 0.0, 1.0}) +
        quad_Mesh(nc, nz, true,
                  [&](int i, int j) {
                      const double a = 2.0 * pi * i / nc;
                      return Point{std::cos(a), std::sin(a), -0.5 + double(j) / nz};
                  },
                  [&](int, int j) { return j == 0 || j == nz; }) +
        formfinding_Tail(steps, "1e-6", 20);
    const RunResult r = run_olvex_on(model);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_LE(last_Step_Move(r), 1e-6);

    // a cosh(0.5 / a) = 1 gives the neck radius a = 0.84834; an area
    // minimisation of the same mesh gives 0.8453.
    // (The largest move per step falls below 1e-6 from step 537 on.)
    const auto nodes = node_Coordinates(r.file("Fofi_restart_file_600.dat"));
    int ring = 0;
    for (int i = 0; i < nc; ++i) {
        const Point& p = nodes.at(nz / 2 * nc + i + 1);
        EXPECT_NEAR(std::hypot(p[0], p[1]), 0.84834, 0.01 * 0.84834) << "node " << nz / 2 * nc + i + 1;
        EXPECT_NEAR(p[2], 0.0, 1e-8);
        ++ring;
    }
    EXPECT_EQ(ring, nc);
    // The catenoid's area pi a (1 + a sinh(1 / a)) = 5.9918.
    const auto log = r.log_messages();
    double volume = 0.0;
    for (const std::string& line : log)
        if (line.rfind("Actual volume: V = ", 0) == 0) volume = std::stod(line.substr(19));
    EXPECT_NEAR(volume / t, 5.9918, 0.01 * 5.9918);
}

TEST(FormfindingRun, HyparKeepsTheSymmetryOfItsBoundaryAndLiesNearTheParaboloid) {
    // Corners (0,0,0), (1,0,h), (1,1,0), (0,1,h); straight edges held; the
    // interior starts flat at z = h / 2, which the boundary's symmetry
    // (x, y, z) -> (1 - x, y, h - z) maps onto itself.
    const int n = 10;
    const double h = 0.5;
    auto paraboloid = [h](double x, double y) { return h * (x + y - 2.0 * x * y); };
    auto edge = [n](int i, int j) { return i == 0 || j == 0 || i == n || j == n; };
    const std::string model =
        membrane_Head() +
        quad_Mesh(n, n, false,
                  [&](int i, int j) {
                      const double x = double(i) / n, y = double(j) / n;
                      return Point{x, y, edge(i, j) ? paraboloid(x, y) : h / 2};
                  },
                  edge) +
        formfinding_Tail(30, "1e-10", 20);
    const RunResult r = run_olvex_on(model);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto nodes = node_Coordinates(r.file("Fofi_restart_file_30.dat"));
    const Point centre = nodes.at(n / 2 * (n + 1) + n / 2 + 1);
    EXPECT_NEAR(centre[0], 0.5, 1e-8);
    EXPECT_NEAR(centre[1], 0.5, 1e-8);
    EXPECT_NEAR(centre[2], 0.25, 1e-8);
    for (int j = 1; j < n; ++j)
        for (int i = 1; i < n; ++i) {
            const Point& p = nodes.at(j * (n + 1) + i + 1);
            EXPECT_NEAR(p[2], paraboloid(p[0], p[1]), 0.01) << "node " << j * (n + 1) + i + 1;
        }
    const auto rows = iteration_Rows(r.log_messages());
    ASSERT_FALSE(rows.empty());
    EXPECT_LE(rows.back()[1], 1e-10);
}

TEST(FormfindingRun, RestartFileRerunsAsInputWithoutMovingANode) {
    const RunResult first = run_olvex_on(flat_Square({0.6, 0.4, 0.1}) + formfinding_Tail(3, "1e-10", 20));
    ASSERT_EQ(first.exit_status, 0) << first.out_err;
    const std::string restart = first.file("Fofi_restart_file_3.dat");
    // Back into the plane; any place in the plane is in equilibrium under an
    // isotropic prestress (the flat area does not change).
    const auto found = node_Coordinates(restart);
    EXPECT_NEAR(found.at(5)[2], 0.0, 1e-8);
    EXPECT_NE(restart.find("MAT = EL-MAT 1 "), std::string::npos);

    // The restart text and what it does not carry: material, part, domain,
    // solver, load case naming its Dirichlet blocks, a one-step analysis.
    const std::string rest = "PC-SOLVER 1 : SANDIA_LDL\n"
                             "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1.0  NUE = 0.0  DENS = 0.0\n"
                             "EL-PART 1 NAME = membrane\n" +
                             formfinding_Tail(1, "1e-10", 20);
    const RunResult second = run_olvex_on(restart + rest);
    ASSERT_EQ(second.exit_status, 0) << second.out_err;
    const auto steps = displacement_Steps(second.file("out.post.res"));
    ASSERT_EQ(steps.size(), 1u) << second.dir;
    for (const auto& node : steps.back())
        EXPECT_LE(distance(node.second, {0.0, 0.0, 0.0}), 1e-6) << "node " << node.first;
}

TEST(FormfindingRun, StressAdaptionIsSwitchedOnAndLogged) {
    const RunResult r = run_olvex_on(flat_Square({0.6, 0.4, 0.1}) +
                                     formfinding_Tail(2, "1e-10", 20,
                                                      "  STRESS_ADAPTION = PROP_ID 1  LAMBDA_MAX = 1.5\n"
                                                      "  MUE_RELAX = 0.5\n"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    expect_In_Order(r.log_messages(), {"Lambda max    :    1.500000e+00", "Mue relax    :    5.000000e-01",
                                       "Time Step No. 2", "Time Steps               :  2"});
}

TEST(FormfindingRun, ErrorsEndTheRunWithTheirMessages) {
    const std::string truss_property = "EL-PROP 2 : TRUSS1\n  AREA = 0.01\n  SIG11 = 0.0\n  MAT = EL-MAT 1\n"
                                       "  LAGRANGE = TOTAL\n";
    struct Case {
        std::string model;
        std::vector<std::string> lines;  // in this order on the error channel
    };
    const std::string square = flat_Square();
    const std::vector<Case> cases = {
        {square + formfinding_Tail(1, "1e-6", 20, "  GEODESIC_LINES = 2\n  GEO_LINE = NODES = 1, 5, 9\n"),
         {"Parameter GEODESIC_LINES in inputfile is equal to 2",
          "Choose 0 (for Formfinding) or 1 (for Geodesic Lines)!! Exit!!"}},
        {square + formfinding_Tail(1, "1e-6", 20, "  GEODESIC_LINES = -1\n  NUMGEO 1 NODE_I = 1 NODE_J = 9\n"),
         {"Parameter GEODESIC_LINES in inputfile is equal to -1"}},
        {square + formfinding_Tail(1, "1e-6", 20, "  GEODESIC_LINES = 1\n  GEO_LINE = NODES = 1, 5, 9\n"),
         {"Error in AnalysisFormfinding::prepare_Data4Geodesic:",
          "Geodesic lines calculation is only available for triangular meshes!! Exit!!"}},
        {square + truss_property +
             formfinding_Tail(1, "1e-6", 20, "  STRESS_ADAPTION = PROP_ID 2  LAMBDA_MAX = 1.2  MUE_RELAX = 0.5\n"),
         {"Error in AnalysisFormfinding::activate_StressAdaption",
          "Property of ID 2 could not work with Stress Adaption", "Exit!!"}},
        {square + formfinding_Tail(1, "1e-6", 20, "  STRESS_ADAPTION = PROP_ID 1  MUE_RELAX = 0.5\n"),
         {"Error in InputOlvex::set_analysis_formfinding:",
          "In case of stress adaption compulsory variable 'LAMBDA_MAX' does not exist!", "Exit!"}},
        {square + "LD-COM 1\n  TYPE = BC-DIRICHLET 1\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
                  "PC-ANALYSIS 1 : FORMFINDING\n  COMPCASE = LD-COM 1  OUTPUT = PC-OUT 1\n"
                  "  MAX_ITER_EQUILIBRIUM = 20  EQUILIBRIUM_ACCURACY = 1e-6\n"
                  "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n",
         {"Error in InputOlvex::set_analysis_formfinding:", "Compulsory variable 'FORMFINDING_STEP' is 0",
          "Compulsory variable 'SOLVER' not defined!", "Compulsory variable 'DOMAIN' not defined!", "Exit!"}},
        {square + formfinding_Tail(1, "1e-6", 20) +
             "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1\n"
             "  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1\n",
         {"Error in InputOlvex::set_analysis_formfinding:Analysis with ID 1 defined multiple times! Exit!"}},
        {square + "LD-COM 1\n  TYPE = BC-DIRICHLET 1\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n" +
             analysis_Block(1, "1e-6", 20, "").replace(analysis_Block(1, "1e-6", 20, "").find("LD-COM 1"), 8,
                                                        "LD-COM 7") +
             "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n",
         {"Error in InputOlvex::set_analysis_formfinding:", "Comp case with ID 7 does not exist!", "Exit!"}},
    };
    for (const Case& c : cases) {
        const RunResult r = run_olvex_on(c.model);
        EXPECT_EQ(r.exit_status, 255) << c.lines.front();
        expect_In_Order(r.err_messages(), c.lines);
    }
}

TEST(FormfindingRun, DivergingIterationEndsTheRunWithoutRestartFile) {
    // The flat square of TOTAL membranes (prestress 1, E 1) under a load of 10
    // across it at its free centre: the first Newton step moves the centre
    // 375 out of the plane and the residual grows from 10 to 2.6e6.
    std::string input = membrane_Head("TOTAL") + quad_Mesh(2, 2, false, [](int i, int j) { return Point{0.5 * i, 0.5 * j, 0.0}; },
                                                           [](int i, int j) { return !(i == 1 && j == 1); }) +
                        "LD-NODE 1 TYPE = FORCE\n  NODE 5 D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 10.0\n" +
                        formfinding_Tail(2, "1e-10", 50);
    input.replace(input.find("LD-COM 1\n"), 9, "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n");
    const RunResult r = run_olvex_on(input);
    EXPECT_EQ(r.exit_status, 255);
    const auto messages = r.err_messages();
    ASSERT_GE(messages.size(), 3u) << r.out_err;
    EXPECT_EQ(messages[0], "Error in AnalysisFormfinding::solve4FormfindingSteps:");
    EXPECT_TRUE(std::regex_match(messages[1], std::regex(R"(The form finding diverges in step 1: \|\|RHS\|\| = (\S+) in )"
                                                         R"(iteration 2, from 1\.000000e\+01 in iteration 1\.)")))
        << messages[1];
    EXPECT_EQ(messages[2], "The results of this step are not written. Exit!");
    EXPECT_EQ(iteration_Rows(r.log_messages()).size(), 1u);
    EXPECT_FALSE(r.has_file("Fofi_restart_file_2.dat"));
    // The same model with a load of 1e-3 converges and ends as before.
    input.replace(input.find("VAL = 10.0"), 10, "VAL = 0.001");
    const RunResult small = run_olvex_on(input);
    EXPECT_EQ(small.exit_status, 0) << small.out_err;
    EXPECT_TRUE(small.has_file("Fofi_restart_file_2.dat"));
}

// A prestressed 4 x 4 square membrane (SIG 10, UPDATED), edges held, the
// centre (node 13) raised by SPC-NONZERO DISP_Z = 0.2: the elements read the
// centre at 0.2 from step 1, so it is written at 0.2 in every step (as
// linear statics writes a prescribed value), and the free nodes around it
// rise towards it (node 8 between the centre at 0.2 and the edge at 0).
TEST(FormfindingRun, APrescribedValueIsWrittenInEveryStep) {
    std::string head = membrane_Head();
    head.replace(head.find("SIG11 = 1.0  SIG22 = 1.0"), 24, "SIG11 = 10.0  SIG22 = 10.0");
    const std::string input =
        head +
        quad_Mesh(4, 4, false, [](int i, int j) { return Point{0.25 * i, 0.25 * j, 0.0}; },
                  [](int i, int j) { return i == 0 || j == 0 || i == 4 || j == 4; }) +
        "BC-DIRICHLET 2 : SPC-NONZERO\n  NODE 13 DISP_Z = 0.2\n" + formfinding_Tail(4, "1e-10", 30, "", "1 2");
    const RunResult r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_EQ(r.out_err, "");
    const olvex_test::GidResults res = olvex_test::GidResults::parse(r.file("out.post.res"));
    const std::vector<const olvex_test::GidResult*> steps = res.named("Displacement");
    ASSERT_EQ(steps.size(), 4u);
    for (size_t k = 0; k < steps.size(); ++k) {
        EXPECT_EQ(steps[k]->node(13)[2], 0.2) << "step " << k + 1;
        const double z8 = steps[k]->node(8)[2];
        EXPECT_GT(z8, 0.0) << "step " << k + 1;
        EXPECT_LT(z8, 0.2) << "step " << k + 1;
    }
}

namespace {

// A four-point sail: 8 x 8 membranes (t = 0.01, SIG 1, modulus `E`) on the
// bilinear surface through the corners (0, 0, 0), (4, 0, 2), (4, 4, 0),
// (0, 4, 2), edged by cables (TRUSS1, A = 0.01, SIG11 = 6: a cable force of
// 0.06 against the membrane's pull of 0.01 per length), the four corners
// held; all of it LAGRANGE = UPDATED. Displacements and stresses written.
std::string sail(const std::string& E, int steps) {
    const int n = 8;
    auto at = [](int i, int j) {
        const double x = 0.5 * i, y = 0.5 * j;
        return Point{x, y, 2.0 * ((x / 4.0) * (1.0 - y / 4.0) + (1.0 - x / 4.0) * (y / 4.0))};
    };
    auto corner = [n](int i, int j) { return (i == 0 || i == n) && (j == 0 || j == n); };
    std::string model = membrane_Head() + quad_Mesh(n, n, false, at, corner);
    model.replace(model.find("EMOD = 1.0"), 10, "EMOD = " + E);
    model.replace(model.find("  GEOM = 1  DISP = 1\n"), 21, "  GEOM = 1  DISP = 1  STRESS = 1  PREC = 14\n");
    std::ostringstream cables;
    cables << "EL-PROP 2 : TRUSS1\n  AREA = 0.01\n  SIG11 = 6.0\n  MAT = EL-MAT 1\n  LAGRANGE = UPDATED\n"
           << "EL-PART 2 NAME = cables\nEL-TOP 2\n";
    auto id = [n](int i, int j) { return j * (n + 1) + i + 1; };
    int e = n * n;
    for (int k = 0; k < n; ++k) {
        cables << "  NEL " << ++e << " 2 2 " << id(k, 0) << " " << id(k + 1, 0) << "\n";
        cables << "  NEL " << ++e << " 2 2 " << id(n, k) << " " << id(n, k + 1) << "\n";
        cables << "  NEL " << ++e << " 2 2 " << id(k + 1, n) << " " << id(k, n) << "\n";
        cables << "  NEL " << ++e << " 2 2 " << id(0, k + 1) << " " << id(0, k) << "\n";
    }
    std::string tail = formfinding_Tail(steps, "1e-10", 30);
    tail.replace(tail.find("ELEMENTS = EL-TOP 1\n"), 20, "ELEMENTS = EL-TOP 1, 2\n");
    return model + cables.str() + tail;
}

// The values of "Largest nodal motion of the step: <m> (node <k>)" in the log.
std::vector<std::pair<double, int>> step_Motions(const RunResult& r) {
    std::vector<std::pair<double, int>> motions;
    static const std::regex line(R"(^Largest nodal motion of the step:\s+(\S+) \(node (\d+)\)$)");
    std::smatch m;
    for (const std::string& message : r.log_messages())
        if (std::regex_match(message, m, line)) motions.push_back({std::stod(m[1]), std::stoi(m[2])});
    return motions;
}

}  // namespace

// The log gives every step's largest nodal motion (against the displacements
// written for consecutive steps). The form never meets the modulus: with E
// doubled every step writes the same displacements; the written stress adds
// the material's stress of the step's own motion, so it changes with E.
TEST(FormfindingRun, SailLogsTheMotionOfEveryStepAndWritesTheStressOfThatMotion) {
    const int steps = 8;
    const RunResult one = run_olvex_on(sail("1.0", steps));
    const RunResult two = run_olvex_on(sail("2.0", steps));
    ASSERT_EQ(one.exit_status, 0) << one.out_err;
    ASSERT_EQ(two.exit_status, 0) << two.out_err;

    const olvex_test::GidResults res1 = olvex_test::GidResults::parse(one.file("out.post.res"));
    const olvex_test::GidResults res2 = olvex_test::GidResults::parse(two.file("out.post.res"));
    const std::vector<const olvex_test::GidResult*> u1 = res1.named("Displacement");
    const std::vector<const olvex_test::GidResult*> u2 = res2.named("Displacement");
    ASSERT_EQ(u1.size(), static_cast<size_t>(steps));
    ASSERT_EQ(u2.size(), static_cast<size_t>(steps));

    const std::vector<std::pair<double, int>> motions = step_Motions(one);
    ASSERT_EQ(motions.size(), static_cast<size_t>(steps));
    for (int s = 0; s < steps; ++s) {
        double largest = 0.0;
        for (const auto& row : u1[s]->nodes) {
            const std::array<double, 3> now = u1[s]->node(row.first);
            const std::array<double, 3> before =
                s == 0 ? std::array<double, 3>{0.0, 0.0, 0.0} : u1[s - 1]->node(row.first);
            largest = std::max(largest, std::sqrt((now[0] - before[0]) * (now[0] - before[0]) +
                                                  (now[1] - before[1]) * (now[1] - before[1]) +
                                                  (now[2] - before[2]) * (now[2] - before[2])));
            EXPECT_EQ(now, u2[s]->node(row.first)) << "step " << s + 1 << ", node " << row.first;
        }
        // The log writes 7 digits, the result file 14.
        EXPECT_NEAR(motions[s].first, largest, 1e-6 * largest + 1e-300) << "step " << s + 1;
    }
    EXPECT_GT(motions.back().first, 0.0);

    // The written stress is affine in E (a third run, E = 3, gives the same
    // step again): the material's stress of the step's motion, E times its
    // strain, on top of the prestress carried to the current geometry.
    const RunResult three = run_olvex_on(sail("3.0", steps));
    ASSERT_EQ(three.exit_status, 0) << three.out_err;
    const olvex_test::GidResults res3 = olvex_test::GidResults::parse(three.file("out.post.res"));
    const std::vector<const olvex_test::GidResult*> b1 = res1.named("Sig X"), b2 = res2.named("Sig X"),
                                                    b3 = res3.named("Sig X");
    ASSERT_FALSE(b1.empty());
    ASSERT_EQ(b1.size(), b2.size());
    ASSERT_EQ(b1.size(), b3.size());
    double material = 0.0;
    for (size_t k = 0; k < b1.size(); ++k)
        for (const auto& e : b1[k]->elements)
            for (size_t p = 0; p < e.second.size(); ++p) {
                const double s1 = e.second[p][0], s2 = b2[k]->elements.at(e.first)[p][0],
                             s3 = b3[k]->elements.at(e.first)[p][0];
                EXPECT_NEAR(s3 - s2, s2 - s1, 1e-9 * (std::fabs(s1) + std::fabs(s3)))
                    << "block " << k << ", element " << e.first << ", point " << p;
                material = std::max(material, std::fabs(s2 - s1));
            }
    EXPECT_GT(material, 0.0);
}
