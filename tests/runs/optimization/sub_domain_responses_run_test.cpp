// Whole-program runs of optimizations whose responses read analyses over a
// part of the optimized domain: every response is evaluated at the design it
// is written for (its analysis solves anew after each design change), each
// analysis answers with its own supports and equations whoever asks it, and
// every gradient takes the elements of its own analysis's domain (and, for
// the mass, of its own DOMAIN) only.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::GidResults;
using olvex_test::RunResult;
using olvex_test::run_olvex_on;

namespace {

using Coordinates = GidResults::Coordinates;

std::string node_Lines(const Coordinates& nodes) {
    std::ostringstream s;
    s.precision(17);
    s << "ND-COOR\n";
    for (const auto& n : nodes)
        s << "  NODE " << n.first << " X " << n.second[0] << " Y " << n.second[1] << " Z " << n.second[2] << "\n";
    return s.str();
}

std::map<int, Coordinates> written_Designs(const RunResult& r) {
    return GidResults::read(r.dir + "/out.post.res").written_designs();
}

// ------------------------------------------------------------ the strip
//
// Two plane-stress QUAD1 (E 1000, t 0.1, nu 0): element 1 on nodes 1 2 5 4
// (x in [0, 1]), element 2 on nodes 2 3 6 5 (x in [1, 2]), each its own
// EL-TOP. Analysis 1 over both (EL-DOMAIN 1) is pulled by 1 at x = 2,
// analysis 2 over element 1 alone (EL-DOMAIN 2) by 1 at x = 1 (nodes 2 and
// 5); node 1 is held in x and y, node 4 in x. With nu = 0 a pull F gives the
// uniform strain F / (E b t), so in analysis 2 u2 = x2 / 100 and its strain
// energy W2 = F u2 / 2 = x2 / 200. The variables move nodes 2, 5, 3, 6 along
// x; the optimization's DOMAIN is EL-DOMAIN 1.
const Coordinates kStripNodes = {{1, {0.0, 0.0, 0.0}}, {2, {1.0, 0.0, 0.0}}, {3, {2.0, 0.0, 0.0}},
                                 {4, {0.0, 1.0, 0.0}}, {5, {1.0, 1.0, 0.0}}, {6, {2.0, 1.0, 0.0}}};

std::string strip_Model(const Coordinates& nodes, const std::string& masterjob, const std::string& extra) {
    return "PC-PROBLEM\n  MASTERJOB = " + masterjob +
           "\n"
           "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  OPT_DESIGN = 1  PURE_GRAD = 1\n"
           "PC-SOLVER 1 : SANDIA_LDL\n"
           "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 1.0\n"
           "EL-PROP 1 : QUAD1\n  MODE = PSTRESS\n  THICKNESS = 0.1\n  MAT = EL-MAT 1\n  INT_TYPE_QUAD = FULL\n"
           "EL-PART 1 NAME = strip\n" +
           node_Lines(nodes) +
           "EL-TOP 1\n  NEL 1 1 1 1 2 5 4\n"
           "EL-TOP 2\n  NEL 2 1 1 2 3 6 5\n"
           "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1, 2\n"
           "EL-DOMAIN 2\n  ELEMENTS = EL-TOP 1\n"
           "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y\n  NODE 4 DISP_X\n"
           "LD-NODE 1 TYPE = FORCE\n  NODE 3 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
           "  NODE 6 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
           "LD-NODE 2 TYPE = FORCE\n  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
           "  NODE 5 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
           "LD-COM 2\n  TYPE = LD-NODE 2 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
           "PC-ANALYSIS 2 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 2  DOMAIN = "
           "EL-DOMAIN 2\n" +
           extra;
}

// Analysis 1 with the supports of `supports` besides BC-DIRICHLET 1.
std::string strip_Analysis_1(const std::string& supports = "") {
    return "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n" + supports +
           "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = "
           "EL-DOMAIN 1\n";
}

const char* const kStripVariables =
    "OPT-VAR 1\n  TYPE = NODE 2 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0\n"
    "  TYPE = NODE 5 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0\n"
    "  TYPE = NODE 3 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0\n"
    "  TYPE = NODE 6 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0\n";

std::string optimization(const std::string& objectives, const std::string& constraints, int steps, double step) {
    std::ostringstream s;
    s << "OPT-LINE_SEARCH 1 : FIXED MAX_STEP_LENGTH = " << step << "\n"
      << "OPT-CONVERGENCE 1 MAX_STEP = " << steps << " OBJECTIVE_TOL = 1e-12 CONVERGENCE_STEPS = 1\n"
      << "OPT-CTR 1 : STEEP_DESC_NAND\n  OBJ = " << objectives << "\n"
      << (constraints.empty() ? "" : "  CON = " + constraints + "\n")
      << "  LINE_SEARCH = OPT-LINE_SEARCH 1\n  CONVERGENCE_CONTROL = OPT-CONVERGENCE 1\n"
      << "  DOMAIN = EL-DOMAIN 1\n  OUTPUT = PC-OUT 1\n";
    return s.str();
}

std::string response(int id, const std::string& type, const std::string& fields) {
    return "OPT-RESPONSE_FCT " + std::to_string(id) + " : " + type + "\n  DESVAR = OPT-VAR 1  " + fields + "\n";
}

const char* const kSemiAnalytic = "GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD";
const char* const kGlobalFd = "GRAD = ADJOINT  SA = GLOBAL_FD  FDA = FOREWARD";

std::string strip_Displacement(const char* gradient) {
    return response(1, "DISPLACEMENT_LIN",
                    std::string("ANALYSIS = PC-ANALYSIS 2  NODE = 2  DOF = DISP_X  GOAL = MIN\n  ") + gradient);
}

// u2 of analysis 2 run alone on the nodes of a design.
double strip_U2_Alone(const Coordinates& design) {
    const RunResult r = run_olvex_on(strip_Model(design, "PC-ANALYSIS 2", ""));
    EXPECT_EQ(r.exit_status, 0) << r.out_err;
    const GidResults results = GidResults::read(r.dir + "/out.post.res");
    return results.last("Displacement").node(2)[0];
}

// The written pure gradient of the objective, by node (entries along x).
std::map<int, double> pure_Gradient(const RunResult& r, int step) {
    const GidResults results = GidResults::read(r.dir + "/out.post.res");
    std::map<int, double> gradient;
    for (const olvex_test::GidResult& block : results.all()) {
        if (block.analysis.find("Pure Gradient Objective") == std::string::npos || block.step != step) continue;
        for (const auto& n : block.nodes) gradient[n.first] = block.node(n.first)[0];
    }
    return gradient;
}

// ------------------------------------------------------------ the plate
//
// A SHELL8 plate on [0, 2] x [0, 1] (t 0.1, E 1000, nu 0.3, rho 1), 4 x 2
// elements of 0.5, clamped at x = 0. Node (i, j) at (0.5 i, 0.5 j) has the ID
// 1 + i + 5 j. The left half (elements at x < 1, EL-TOP 1) is EL-DOMAIN 2,
// the whole plate EL-DOMAIN 1, the optimization's DOMAIN. Analysis 2 is a
// linear analysis of the left half pulled down by 0.01 at each node of
// x = 1, analysis 3 its eigenfrequency analysis. The variables move the
// nodes of x = 1 and of x = 2 along x: those of x = 1 change the half, those
// of x = 2 do not.
Coordinates plate_Nodes() {
    Coordinates nodes;
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 4; ++i) nodes[1 + i + 5 * j] = {0.5 * i, 0.5 * j, 0.0};
    return nodes;
}

std::string plate_Model(const Coordinates& nodes, const std::string& masterjob, const std::string& extra) {
    std::ostringstream top1, top2, clamp;
    int id = 1;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i, ++id) {
            const int n = 1 + i + 5 * j;
            (i < 2 ? top1 : top2) << "  NEL " << id << " 1 1 " << n << " " << n + 1 << " " << n + 6 << " " << n + 5
                                  << "\n";
        }
    for (int j = 0; j <= 2; ++j)
        clamp << "  NODE " << 1 + 5 * j
              << " DISP_X DISP_Y DISP_Z DIR_DIFF_SHELL8_X DIR_DIFF_SHELL8_Y DIR_DIFF_SHELL8_Z\n";
    return "PC-PROBLEM\n  MASTERJOB = " + masterjob +
           "\n"
           "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  OPT_DESIGN = 1\n"
           "PC-SOLVER 1 : SANDIA_LDL\n"
           "PC-SOLVER 2 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 400  REL_TOLERANCE = 1e-13\n"
           "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 1.0\n"
           "EL-PROP 1 : SHELL8\n  MAT = EL-MAT 1  INT_TYPE_SHELL8 = FULL  THICKNESS = 0.1\n"
           "  EAS = 4, 0, 1, 0, 0  ANS = Q  FORCE = XYZ\n"
           "EL-PART 1 NAME = plate\n" +
           node_Lines(nodes) + "EL-TOP 1\n" + top1.str() + "EL-TOP 2\n" + top2.str() +
           "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1, 2\n"
           "EL-DOMAIN 2\n  ELEMENTS = EL-TOP 1\n"
           "BC-DIRICHLET 1 : SPC-ZERO\n" +
           clamp.str() +
           "LD-NODE 1 TYPE = FORCE\n  NODE 3 D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 0.01\n"
           "  NODE 8 D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 0.01\n"
           "  NODE 13 D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 0.01\n"
           "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
           "PC-ANALYSIS 2 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = "
           "EL-DOMAIN 2\n"
           "PC-ANALYSIS 3 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 2  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1\n"
           "  DOMAIN = EL-DOMAIN 2  NUM_ROOT = 2\n" +
           extra;
}

const char* const kPlateVariables =
    "OPT-VAR 1\n"
    "  TYPE = NODE 3 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0\n"
    "  TYPE = NODE 8 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0\n"
    "  TYPE = NODE 13 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0\n"
    "  TYPE = NODE 5 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0\n"
    "  TYPE = NODE 10 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0\n"
    "  TYPE = NODE 15 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0\n";

// The quantities of the analyses of the half run alone.
double plate_Deflection_Alone(const Coordinates& design) {
    const RunResult r = run_olvex_on(plate_Model(design, "PC-ANALYSIS 2", ""));
    EXPECT_EQ(r.exit_status, 0) << r.out_err;
    const GidResults results = GidResults::read(r.dir + "/out.post.res");
    return std::fabs(results.last("Displacement").node(8)[2]);
}
double plate_Energy_Alone(const Coordinates& design) {
    // W = f . u / 2 over the three loaded nodes.
    const RunResult r = run_olvex_on(plate_Model(design, "PC-ANALYSIS 2", ""));
    EXPECT_EQ(r.exit_status, 0) << r.out_err;
    const GidResults results = GidResults::read(r.dir + "/out.post.res");
    double w = 0.0;
    for (int node : {3, 8, 13}) w += 0.5 * -0.01 * results.last("Displacement").node(node)[2];
    return w;
}
double plate_Eigenvalue_Alone(const Coordinates& design) {
    const RunResult r = run_olvex_on(plate_Model(design, "PC-ANALYSIS 3", ""));
    EXPECT_EQ(r.exit_status, 0) << r.out_err;
    const std::vector<double> lambda = r.final_eigenvalues();
    EXPECT_FALSE(lambda.empty());
    return lambda.empty() ? 0.0 : lambda.front();
}

}  // namespace

// Every row of the history is the response at the design written for that
// step: the analysis over the part of the domain solves anew after each
// design change.
TEST(SubDomainResponses, TheHistoryFollowsTheDesignOfEveryAnalysis) {
    struct Case {
        const char* name;
        std::function<std::string(const Coordinates&, const std::string&, const std::string&)> model;
        std::string blocks;
        Coordinates start;
        double step;
        std::function<double(const Coordinates&)> alone;  // the value the run alone gives at a design
        double tolerance;
        std::vector<double> closed_form;  // the rows where known: u2 = x2 / 100 with x2 = 1, 0.9, 0.8, 0.7
    };
    const std::vector<Case> cases = {
        {"strip, semi-analytic",
         [](const Coordinates& n, const std::string& m, const std::string& e) {
             return strip_Model(n, m, strip_Analysis_1() + e);
         },
         kStripVariables + strip_Displacement(kSemiAnalytic), kStripNodes, 0.1,
         [](const Coordinates& d) { return d.at(2)[0] / 100.0; }, 1e-9, {0.01, 0.009, 0.008, 0.007}},
        {"strip, global finite differences",
         [](const Coordinates& n, const std::string& m, const std::string& e) {
             return strip_Model(n, m, strip_Analysis_1() + e);
         },
         kStripVariables + strip_Displacement(kGlobalFd), kStripNodes, 0.1, strip_U2_Alone, 1e-9, {}},
        {"plate, deflection of the half",
         plate_Model, kPlateVariables + response(1, "DISPLACEMENT_LIN",
                                                 "ANALYSIS = PC-ANALYSIS 2  NODE = 8  DOF = DISP_Z  GOAL = MIN\n  " +
                                                     std::string(kSemiAnalytic)),
         plate_Nodes(), 0.1, plate_Deflection_Alone, 1e-7, {}},
        {"plate, strain energy of the half",
         plate_Model, kPlateVariables + response(1, "STRAIN_ENERGY_LIN", "ANALYSIS = PC-ANALYSIS 2\n  " +
                                                                              std::string(kSemiAnalytic)),
         plate_Nodes(), 0.1, plate_Energy_Alone, 1e-7, {}},
        {"plate, eigenvalue of the half",
         plate_Model, kPlateVariables + response(1, "EIGENVALUE", "ANALYSIS = PC-ANALYSIS 3  NUM_EIGENVALUE = 1\n  " +
                                                                       std::string(kSemiAnalytic)),
         plate_Nodes(), 0.1, [](const Coordinates& d) { return -plate_Eigenvalue_Alone(d); }, 1e-6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r =
            run_olvex_on(c.model(c.start, "OPT-CTR 1", c.blocks + optimization("OPT-RESPONSE_FCT 1", "", 3, c.step)));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const std::vector<std::vector<double>> rows = r.response_history();
        ASSERT_EQ(rows.size(), 4u);
        std::map<int, Coordinates> designs = written_Designs(r);
        designs[0] = c.start;
        double first = 0.0;
        for (size_t k = 0; k < rows.size(); ++k) {
            ASSERT_EQ(rows[k].size(), 2u);
            ASSERT_TRUE(designs.count(static_cast<int>(k))) << "design of row " << k;
            const double alone = c.alone(designs[static_cast<int>(k)]);
            EXPECT_NEAR(rows[k][1], alone, c.tolerance * std::fabs(alone)) << "row " << k;
            if (k == 0) first = rows[k][1];
            if (!c.closed_form.empty()) {
                EXPECT_NEAR(rows[k][1], c.closed_form[k], 1e-9) << "row " << k;
            }
        }
        // The design changed the response (a stale analysis would repeat it).
        EXPECT_GT(std::fabs(rows.back()[1] - first), 1e-3 * std::fabs(first));
    }
}

// A relative limit is computed while the file is read, response by response:
// each analysis answers with its own supports and equations, so the limits
// (and the whole history) are those of absolute limits of the same size.
// Analysis 1 also holds nodes 5 and 6 in y, which analysis 2 lacks (no change
// of the values with nu = 0, another numbering). Responses: 1 (objective) and
// 2 u3 of analysis 1 (0.02), 3 u2 of analysis 2 (0.01), 4 u2 of analysis 1
// (0.01).
TEST(SubDomainResponses, ARelativeLimitReadsTheAnalysisItNames) {
    auto displacement = [](int id, int analysis, int node, const std::string& limit) {
        return response(id, "DISPLACEMENT_LIN",
                        "ANALYSIS = PC-ANALYSIS " + std::to_string(analysis) + "  NODE = " + std::to_string(node) +
                            "  DOF = DISP_X  GOAL = MIN\n  " + kSemiAnalytic +
                            (limit.empty() ? "" : "\n  CONSTRAINT_TYPE = INEQUALITY_LT  " + limit));
    };
    auto model = [&](const std::string& limit_2, const std::string& limit_3, const std::string& limit_4) {
        return strip_Model(kStripNodes, "OPT-CTR 1",
                           strip_Analysis_1("  TYPE = BC-DIRICHLET 2\n") +
                               "BC-DIRICHLET 2 : SPC-ZERO\n  NODE 5 DISP_Y\n  NODE 6 DISP_Y\n" + kStripVariables +
                               displacement(1, 1, 3, "") + displacement(2, 1, 3, limit_2) +
                               displacement(3, 2, 2, limit_3) + displacement(4, 1, 2, limit_4) +
                               optimization("OPT-RESPONSE_FCT 1", "OPT-RESPONSE_FCT 2, 3, 4", 3, 0.1));
    };
    const RunResult relative = run_olvex_on(model("REL_LIMIT = 2.0", "REL_LIMIT = 2.0", "REL_LIMIT = 2.0"));
    ASSERT_EQ(relative.exit_status, 0) << relative.out_err;
    const RunResult absolute = run_olvex_on(model("ABS_LIMIT = 0.04", "ABS_LIMIT = 0.02", "ABS_LIMIT = 0.02"));
    ASSERT_EQ(absolute.exit_status, 0) << absolute.out_err;
    const std::vector<std::vector<double>> rows = relative.response_history();
    const std::vector<std::vector<double>> reference = absolute.response_history();
    ASSERT_EQ(rows.size(), reference.size());
    ASSERT_GE(rows.size(), 2u);
    const std::vector<double> first = {1.0, 0.02, 0.02, 0.01, 0.01};
    for (size_t i = 0; i < first.size(); ++i) EXPECT_NEAR(rows[0][i], first[i], 1e-12) << "column " << i;
    for (size_t k = 0; k < rows.size(); ++k) {
        ASSERT_EQ(rows[k].size(), 5u);
        for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(rows[k][i], reference[k][i], 1e-12) << "row " << k << ", " << i;
    }
}

// The written pure gradient of a response over analysis 2 is that of
// element 1 alone: W2 = x2 / 200 and the mass of EL-DOMAIN 2, rho t A1, both
// change by the same amount per unit move of node 2 and of node 5, and not
// at all with nodes 3 and 6; divided by the first-ring areas (2, 2, 1, 1) and
// normalised: (1, 1, 0, 0). The strain energy also without analysis 1 in the
// model.
TEST(SubDomainResponses, TheGradientTakesTheElementsOfTheResponsesOwnDomain) {
    struct Case {
        const char* name;
        std::string blocks;
        double value;  // the first row
    };
    const std::vector<Case> cases = {
        {"strain energy beside analysis 1",
         strip_Analysis_1() + response(1, "STRAIN_ENERGY_LIN", std::string("ANALYSIS = PC-ANALYSIS 2\n  ") + kSemiAnalytic),
         0.005},
        {"strain energy alone",
         response(1, "STRAIN_ENERGY_LIN", std::string("ANALYSIS = PC-ANALYSIS 2\n  ") + kSemiAnalytic), 0.005},
        {"mass of EL-DOMAIN 2",
         strip_Analysis_1() + response(1, "MASS", std::string("DOMAIN = EL-DOMAIN 2\n  ") + kSemiAnalytic), 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = run_olvex_on(strip_Model(kStripNodes, "OPT-CTR 1",
                                                     c.blocks + kStripVariables +
                                                         optimization("OPT-RESPONSE_FCT 1", "", 1, 0.1)));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const std::vector<std::vector<double>> rows = r.response_history();
        ASSERT_GE(rows.size(), 1u);
        EXPECT_NEAR(rows[0][1], c.value, 1e-12);
        const std::map<int, double> gradient = pure_Gradient(r, 1);
        const std::map<int, double> expected = {{2, 1.0}, {5, 1.0}, {3, 0.0}, {6, 0.0}};
        ASSERT_EQ(gradient.size(), expected.size());
        for (const auto& entry : expected)
            EXPECT_NEAR(gradient.at(entry.first), entry.second, 1e-6) << "node " << entry.first;
    }
}
