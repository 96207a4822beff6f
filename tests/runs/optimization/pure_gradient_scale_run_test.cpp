// Whole-program run of the scale of the written "Pure Gradient": each entry
// divided by its node's tributary area and the vector divided by its largest
// absolute entry. Undoing the area division gives the direction of the
// derivatives, checked against central differences of re-solved runs.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using Coordinates = std::map<int, std::array<double, 2>>;

// Two plane-stress quads of unequal size, 1 x 1 and 3 x 1 (t = 0.1,
// E = 1000, nu = 0.3), held at x = 0 and pulled at x = 4; the objective is
// the displacement of node 3 along x. Variables: nodes 2 and 3 along x,
// nodes 5 and 6 along y, no bounds.
const int kElements[2][4] = {{1, 2, 5, 4}, {2, 3, 6, 5}};

struct Variable {
    int node;
    int axis;  // 0: x, 1: y
};
const Variable kVariables[] = {{2, 0}, {3, 0}, {5, 1}, {6, 1}};

Coordinates start_design() {
    return {{1, {0.0, 0.0}}, {2, {1.0, 0.0}}, {3, {4.0, 0.0}}, {4, {0.0, 1.0}}, {5, {1.0, 1.0}}, {6, {4.0, 1.0}}};
}

std::string number(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

std::string model(const Coordinates& xy) {
    std::string text =
        "PC-PROBLEM\n  MASTERJOB = OPT-CTR 1\n"
        "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  PURE_GRAD = 1\n"
        "PC-SOLVER 1 : SANDIA_LDL\n"
        "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
        "  DOMAIN = EL-DOMAIN 1\n"
        "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 1.0\n"
        "EL-PROP 1 : QUAD1\n  MODE = PSTRESS\n  THICKNESS = 0.1\n  MAT = EL-MAT 1\n  INT_TYPE_QUAD = FULL\n"
        "EL-PART 1 NAME = strip\n"
        "ND-COOR\n";
    for (const auto& [id, p] : xy)
        text += "  NODE " + std::to_string(id) + " X " + number(p[0]) + " Y " + number(p[1]) + " Z 0.0\n";
    text += "EL-TOP 1\n";
    for (int e = 0; e < 2; ++e) {
        text += "  NEL " + std::to_string(e + 1) + " 1 1";
        for (int n : kElements[e]) text += " " + std::to_string(n);
        text += "\n";
    }
    text +=
        "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y\n  NODE 4 DISP_X DISP_Y\n"
        "LD-NODE 1 TYPE = FORCE\n  NODE 3 D1 = 1.0 D2 = 0.3 D3 = 0.0 VAL = 0.5\n"
        "  NODE 6 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
        "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
        "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
        "OPT-VAR 1\n";
    for (const Variable& v : kVariables)
        text += "  TYPE = NODE " + std::to_string(v.node) + " SUBTYPE = VEC D1 = " + (v.axis == 0 ? "1.0" : "0.0") +
                " D2 = " + (v.axis == 1 ? "1.0" : "0.0") + " D3 = 0.0\n";
    text +=
        "OPT-RESPONSE_FCT 1 : DISPLACEMENT_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
        "  NODE = 3  DOF = DISP_X  GOAL = MIN\n  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n"
        "OPT-LINE_SEARCH 1 : FIXED MAX_STEP_LENGTH = 0.01\n"
        "OPT-CONVERGENCE 1 MAX_STEP = 1 OBJECTIVE_TOL = 1e-12 CONVERGENCE_STEPS = 1\n"
        "OPT-CTR 1 : STEEP_DESC_NAND\n  OBJ = OPT-RESPONSE_FCT 1\n  LINE_SEARCH = OPT-LINE_SEARCH 1\n"
        "  CONVERGENCE_CONTROL = OPT-CONVERGENCE 1\n  DOMAIN = EL-DOMAIN 1\n  OUTPUT = PC-OUT 1\n";
    return text;
}

// The objective at the start design of a run (first row of the history).
double objective(const Coordinates& xy) {
    const olvex_test::RunResult r = olvex_test::run_olvex_on(model(xy));
    EXPECT_EQ(r.exit_status, 0) << r.out_err;
    const auto rows = r.response_history();
    EXPECT_GE(rows.size(), 1u) << r.out_err;
    return rows.empty() || rows[0].size() < 2 ? 0.0 : rows[0][1];
}

// Each node's share of the element areas around it: a quarter of each
// quad's area (shoelace formula on the coordinates).
std::map<int, double> tributary_areas(const Coordinates& xy) {
    std::map<int, double> area;
    for (const auto& element : kElements) {
        double a = 0.0;
        for (int k = 0; k < 4; ++k) {
            const auto& p = xy.at(element[k]);
            const auto& q = xy.at(element[(k + 1) % 4]);
            a += p[0] * q[1] - q[0] * p[1];
        }
        for (int n : element) area[n] += std::fabs(a) / 2.0 / 4.0;
    }
    return area;
}

std::vector<double> scaled_to_largest_one(std::vector<double> v) {
    double largest = 0.0;
    for (double x : v) largest = std::max(largest, std::fabs(x));
    for (double& x : v) x /= largest;
    return v;
}

}  // namespace

// The nodes' tributary areas differ (nodes 2 and 5: 1/4 + 3/4 = 1, nodes 3
// and 6: 3/4), so a gradient written without the area division, or divided
// by another weight, points elsewhere than the central differences.
TEST(PureGradientScaleRun, UndoingTheAreaDivisionGivesTheDirectionOfTheDerivatives) {
    const Coordinates start = start_design();
    const olvex_test::RunResult r = olvex_test::run_olvex_on(model(start));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_EQ(r.out_err.find("Error"), std::string::npos) << r.out_err;
    const olvex_test::GidResults results = olvex_test::GidResults::parse(r.file("out.post.res"));
    // The block of the start design's gradient, the first one that names it
    // (the writer puts its name in the header's second field).
    const olvex_test::GidResult* found = nullptr;
    for (const olvex_test::GidResult& block : results.all())
        if (!found && (block.name == "Pure Gradient Objective 1" || block.analysis == "Pure Gradient Objective 1"))
            found = &block;
    ASSERT_NE(found, nullptr) << r.file("out.post.res");
    const olvex_test::GidResult& written = *found;

    const std::map<int, double> area = tributary_areas(start);
    EXPECT_NEAR(area.at(2), 1.0, 1e-15);
    EXPECT_NEAR(area.at(3), 0.75, 1e-15);

    std::vector<double> pure, undone, differences;
    const double h = 1e-3;
    for (const Variable& v : kVariables) {
        // The written vector is the entry times the variable's direction.
        const auto row = written.node(v.node);
        EXPECT_EQ(row[1 - v.axis], 0.0) << "node " << v.node;
        pure.push_back(row[v.axis]);
        undone.push_back(row[v.axis] * area.at(v.node));
        Coordinates plus = start, minus = start;
        plus[v.node][v.axis] += h;
        minus[v.node][v.axis] -= h;
        differences.push_back((objective(plus) - objective(minus)) / (2.0 * h));
    }
    // Written: the largest absolute entry is 1 (no bound holds a variable).
    double largest = 0.0;
    for (double g : pure) largest = std::max(largest, std::fabs(g));
    EXPECT_NEAR(largest, 1.0, 1e-12);
    // Undone: the direction of the central differences.
    const std::vector<double> a = scaled_to_largest_one(undone), b = scaled_to_largest_one(differences);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i], b[i], 1e-4) << "variable " << i + 1 << " (node " << kVariables[i].node << ")";
        EXPECT_GT(std::fabs(b[i]), 1e-2) << "variable " << i + 1;  // every derivative counts
    }
    // Without the area division the direction is another one.
    const std::vector<double> raw = scaled_to_largest_one(pure);
    double worst = 0.0;
    for (size_t i = 0; i < raw.size(); ++i) worst = std::max(worst, std::fabs(raw[i] - b[i]));
    EXPECT_GT(worst, 1e-2);
}
