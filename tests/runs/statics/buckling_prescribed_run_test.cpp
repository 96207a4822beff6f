// Whole-program runs of linear buckling on the Shell8 cantilever strip of
// examples/shell_buckling (L = 10, b = 1, t = 0.1, E = 1.2e7, nu = 0): the
// pre-load given by a prescribed displacement (SPC-NONZERO) in place of the
// node load, and what the "Norm of Eigenvector" column holds.

#include "support/GidResults.h"
#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using olvex_test::GidResults;
using olvex_test::replaced_once;
using olvex_test::run_olvex_on;

namespace {

const std::string kLoad =
    "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n"
    "  NODE 21 D1 = -1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
    "  NODE 42 D1 = -1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n";
const std::string kCase = "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n";

std::string example() {
    return replaced_once(olvex_test::example_text("shell_buckling/shell_buckling.dat"), "GEOM = 1  DISP = 1",
                         "GEOM = 1  DISP = 1  PREC = 16");
}

// The strip with the tip held in y and z (a propped cantilever).
std::string propped(const std::string& text) {
    const std::string held = replaced_once(text, "LD-CURVE 1 TYPE = DISCRETE",
                                           "BC-DIRICHLET 3 : SPC-ZERO\n  NODE 21 DISP_Y DISP_Z\n  NODE 42 DISP_Y DISP_Z\n\n"
                                           "LD-CURVE 1 TYPE = DISCRETE");
    return replaced_once(held, kCase, kCase + "  TYPE = BC-DIRICHLET 3\n");
}

// The strip without its node load, the tip nodes given u_x = -1e-5 (and,
// propped, u_y = u_z = 0) by SPC-NONZERO.
std::string prescribed(bool prop) {
    const std::string values = prop ? "DISP_X = -1e-5 DISP_Y = 0.0 DISP_Z = 0.0" : "DISP_X = -1e-5";
    std::string text = replaced_once(example(), kLoad,
                                     "BC-DIRICHLET 2 : SPC-NONZERO\n  NODE 21 " + values + "\n  NODE 42 " + values +
                                         "\n");
    return replaced_once(text, kCase, "LD-COM 1\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n");
}

struct Row {
    double factor = 0.0;
    double norm = 0.0;
};

// The rows of the table "Results of linear buckling analysis" in out.log.
std::vector<Row> buckling_Table(const olvex_test::RunResult& r) {
    std::vector<Row> rows;
    const std::vector<std::string> lines = r.log_messages();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("Load Factor") == std::string::npos) continue;
        for (size_t k = i + 2; k < lines.size(); ++k) {
            int n = 0;
            Row row;
            if (std::sscanf(lines[k].c_str(), " %d %lf %lf", &n, &row.factor, &row.norm) != 3) break;
            rows.push_back(row);
        }
    }
    return rows;
}

std::vector<Row> run_Table(const std::string& text) {
    const auto r = run_olvex_on(text);
    EXPECT_EQ(r.exit_status, 0) << r.out_err;
    return buckling_Table(r);
}

}  // namespace

// N = EA delta / L = 1.2e7 * 0.1 * 1e-5 / 10 = 1.2: the prescribed tip
// displacement loads the strip as a tip force of 1.2 does, so every load
// factor is the plain run's (force 1) divided by 1.2, free tip and propped.
TEST(LinearBucklingPrescribed, AprescribedTipDisplacementLoadsTheStripAsItsForce) {
    struct Case {
        const char* name;
        bool prop;
    };
    for (const Case c : {Case{"free tip", false}, Case{"propped tip", true}}) {
        const std::vector<Row> plain = run_Table(c.prop ? propped(example()) : example());
        const std::vector<Row> moved = run_Table(prescribed(c.prop));
        ASSERT_EQ(plain.size(), 3u) << c.name;
        ASSERT_EQ(moved.size(), 3u) << c.name;
        // Euler's first factors for a force 1: pi^2 E I / (4 L^2) = 24.674 free,
        // 2.0457^2 pi^2 E I / L^2 = 201.9 propped (the shell gives a little more).
        EXPECT_NEAR(plain[0].factor, c.prop ? 201.9 : 24.674, c.prop ? 3.0 : 0.1) << c.name;
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(moved[k].factor, plain[k].factor / 1.2, 1e-3 * plain[k].factor / 1.2) << c.name << " mode " << k + 1;
    }
}

// The pre-load displacement writes the prescribed values: u_x = -1e-5 at the
// tip nodes and, the strain being uniform, -0.5e-5 at mid-span (x = 5).
TEST(LinearBucklingPrescribed, ThePreloadDisplacementWritesThePrescribedValues) {
    const auto r = run_olvex_on(prescribed(false));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const GidResults res = GidResults::parse(r.file("out.post.res"));
    const olvex_test::GidResult& u = res.first("Displacement");
    for (int tip : {21, 42}) EXPECT_EQ(u.node(tip)[0], -1e-5) << tip;
    for (int mid : {11, 32}) EXPECT_NEAR(u.node(mid)[0], -0.5e-5, 1e-12) << mid;
    // The modes hold the prescribed DOFs at zero.
    EXPECT_EQ(res.first("Buckling mode").node(21)[0], 0.0);
}

// "Norm of Eigenvector" is the norm over all unknowns of the mode, the
// director differences of Shell8 included: more than the length of the
// written displacements of the mode, though of the same mode.
TEST(LinearBucklingLog, TheNormOfEigenvectorCountsEveryUnknownOfTheMode) {
    const auto r = run_olvex_on(example());
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const std::vector<Row> rows = buckling_Table(r);
    ASSERT_EQ(rows.size(), 3u);
    const GidResults res = GidResults::parse(r.file("out.post.res"));
    const std::vector<const olvex_test::GidResult*> modes = res.named("Buckling mode");
    ASSERT_EQ(modes.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        double sum = 0.0;
        for (const auto& node : modes[k]->nodes)
            for (double v : node.second) sum += v * v;
        const double written = std::sqrt(sum);
        EXPECT_GT(rows[k].norm, written * (1.0 + 1e-5)) << "mode " << k + 1;
        EXPECT_LT(rows[k].norm, written * 1.01) << "mode " << k + 1;
    }
}
