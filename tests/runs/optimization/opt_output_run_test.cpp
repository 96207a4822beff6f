// Whole-program runs of what an optimization writes: the mesh and the
// results of every optimization step reach the writers that OUTPUT of the
// OPT-CTR names (the optimization examples name theirs), an analysis whose
// own writer is left out of them says so, and the geometry of the variable
// bounds is written before the first step whatever else the writer wants.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::GidResults;
using olvex_test::run_olvex_on;
using Lines = std::vector<std::string>;

namespace {

std::string example(const std::string& name) {
    return olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/optimization/" + name + ".dat");
}

// The text with its one occurrence of `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from << " stands more than once";
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The node IDs of the "Coordinates" blocks of a mesh file.
std::set<int> mesh_Nodes(const std::string& msh) {
    std::set<int> ids;
    bool inside = false;
    for (const std::string& line : olvex_test::split_lines(msh)) {
        if (line == "Coordinates") inside = true;
        else if (line.rfind("End Coordinates", 0) == 0) inside = false;
        else if (inside) ids.insert(std::stoi(line));
    }
    return ids;
}

int history_Rows(const std::string& text) {
    const Lines lines = olvex_test::split_lines(text);
    return static_cast<int>(std::count_if(lines.begin() + (lines.empty() ? 0 : 1), lines.end(),
                                          [](const std::string& l) { return !l.empty(); }));
}

const char* const kLeftOutHeading = "Warning in InputOlvex::warn_Writers_Left_Out_Of_Optimization:";

bool has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

// Each optimization example names its writer in OUTPUT of its OPT-CTR: the
// writer gets the mesh before the first step and, after every analysed
// design, the displacements its response's analysis writes, as "Opt Step" 0,
// 1, ... (one per row of the history). constrained's responses (mass and a
// variable bound) use no analysis: its writer gets the mesh alone.
TEST(OptOutputRun, EachOptimizationExampleWritesTheMeshAndTheResultsOfItsSteps) {
    struct Case {
        const char* name;
        bool step_results;
    };
    const std::vector<Case> cases = {{"control_point", true}, {"displacement", true}, {"shell_stress", true},
                                     {"strip", true},         {"constrained", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const olvex_test::RunResult r = run_olvex_on(example(c.name));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_FALSE(has(r.err_messages(), kLeftOutHeading)) << r.out_err;
        const std::set<int> nodes = mesh_Nodes(r.file("out.post.msh"));
        EXPECT_FALSE(nodes.empty());
        EXPECT_NE(r.file("out.post.msh").find("Elements\n"), std::string::npos);
        if (!c.step_results) {
            EXPECT_FALSE(r.has_file("out.post.res"));
            continue;
        }
        const GidResults res = GidResults::parse(r.file("out.post.res"));
        const std::vector<const olvex_test::GidResult*> steps = res.named("Displacement");
        ASSERT_EQ(static_cast<int>(steps.size()), history_Rows(r.file("opt_response_iter_curve.dat")));
        ASSERT_EQ(res.all().size(), steps.size()) << "only displacements are asked for";
        for (size_t k = 0; k < steps.size(); ++k) {
            EXPECT_EQ(steps[k]->analysis, "Opt Step");
            EXPECT_EQ(steps[k]->step, static_cast<double>(k));
            std::set<int> written;
            for (const auto& row : steps[k]->nodes) written.insert(row.first);
            EXPECT_EQ(written, nodes) << "step " << k;
        }
    }
}

// The displacement example's numbers: a strip of length L, section b t =
// 1 x 0.1, E = 1000, pulled by F = 1 stretches by u = F L / (E b t) = L / 100
// (NUE = 0, so the one quad is exact): 0.1 for the first design (L = 10) and
// 0.0975 for the last, where the bound stops the edge at L = 9.75.
TEST(OptOutputRun, DisplacementExampleWritesTheStretchOfTheFirstAndTheLastDesign) {
    const olvex_test::RunResult r = run_olvex_on(example("displacement"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const GidResults res = GidResults::parse(r.file("out.post.res"));
    EXPECT_NEAR(res.first("Displacement").node(2)[0], 0.1, 1e-12);
    EXPECT_NEAR(res.first("Displacement").node(3)[0], 0.1, 1e-12);
    EXPECT_NEAR(res.last("Displacement").node(2)[0], 0.0975, 1e-12);
}

// An analysis that runs only under an OPT-CTR masterjob, with a writer that
// no masterjob drives and that wants data, warns once when OUTPUT of the
// OPT-CTR does not name that writer; naming another writer does not help it.
// An analysis that is a masterjob itself writes into its writer on its own
// run, and a writer that wants no data misses nothing: neither warns.
TEST(OptOutputRun, AnalysisWhoseWriterIsLeftOutOfTheOptimizationWarns) {
    const std::string base = example("displacement");
    const std::string opt_output = "  RESTART_DATA_FREQ = 1\n  OUTPUT = PC-OUT 1\n";
    const std::string without = replaced(base, opt_output, "  RESTART_DATA_FREQ = 1\n");
    struct Case {
        const char* name;
        std::string input;
        std::string warning;  // "" for none
    };
    const std::vector<Case> cases = {
        {"OUTPUT removed from OPT-CTR", without,
         "PC-ANALYSIS 1 (model.dat line 11) runs only under OPT-CTR 1 (model.dat line 52): its writer PC-OUT 1 "
         "(model.dat line 8) gets neither the mesh nor the results of the optimization steps, which go only to the "
         "writers named by OUTPUT in OPT-CTR 1. Add OUTPUT = PC-OUT 1 there."},
        {"OPT-CTR names another writer",
         replaced(replaced(base, opt_output, "  RESTART_DATA_FREQ = 1\n  OUTPUT = PC-OUT 2\n"),
                  "PC-SOLVER 1 : SANDIA_LDL", "PC-OUT 2 : GID\n  GEOM = 1\nPC-SOLVER 1 : SANDIA_LDL"),
         "PC-ANALYSIS 1 (model.dat line 13) runs only under OPT-CTR 1 (model.dat line 54): its writer PC-OUT 1 "
         "(model.dat line 8) gets neither the mesh nor the results of the optimization steps, which go only to the "
         "writers named by OUTPUT in OPT-CTR 1. Add OUTPUT = PC-OUT 1 there."},
        {"the writer wants no data", replaced(without, "  GEOM = 1  DISP = 1\n", "  PREC = 6\n"), ""},
        {"the analysis is a masterjob as well",
         replaced(without, "MASTERJOB = OPT-CTR 1", "MASTERJOB = OPT-CTR 1, PC-ANALYSIS 1"), ""},
        // Run first on its own, the analysis is driven again by the
        // optimization: it sets up its equations and supports afresh.
        {"the analysis is a masterjob before the optimization",
         replaced(without, "MASTERJOB = OPT-CTR 1", "MASTERJOB = PC-ANALYSIS 1, OPT-CTR 1"), ""},
        {"the example as it stands", base, ""},
    };
    const std::string history = run_olvex_on(base).file("opt_response_iter_curve.dat");
    ASSERT_FALSE(history.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const olvex_test::RunResult r = run_olvex_on(c.input);
        EXPECT_EQ(r.exit_status, 0) << r.out_err;
        // What the optimization computes does not depend on its writers.
        EXPECT_EQ(r.file("opt_response_iter_curve.dat"), history);
        const Lines err = r.err_messages();
        const long headings = std::count(err.begin(), err.end(), std::string(kLeftOutHeading));
        if (c.warning.empty()) {
            EXPECT_EQ(headings, 0) << r.out_err;
            continue;
        }
        EXPECT_EQ(headings, 1) << r.out_err;
        const auto at = std::find(err.begin(), err.end(), std::string(kLeftOutHeading));
        ASSERT_NE(at, err.end());
        ASSERT_NE(at + 1, err.end());
        EXPECT_EQ(*(at + 1), c.warning);
    }
}

// VARIABLE_BOUND alone in the optimization's writer: the plane bound of
// constrained.dat (point (9.5, 0, 0), normal -x) is written before the first
// step as 4 corners at x = 9.5, 5 from the point along both tangents (y and z
// = +-5), and one "Box Constraint" element; byte for byte what the writer
// holds when it also wants the design variables, whose first output used to
// be what wrote the bound.
TEST(OptOutputRun, VariableBoundAloneWritesTheBoundGeometry) {
    const std::string base = example("constrained");
    const olvex_test::RunResult alone =
        run_olvex_on(replaced(base, "  GEOM = 1\n", "  GEOM = 1  VARIABLE_BOUND = 1\n"));
    const olvex_test::RunResult with_variables =
        run_olvex_on(replaced(base, "  GEOM = 1\n", "  GEOM = 1  VARIABLE_BOUND = 1  DESIGN_VARIABLE = 1\n"));
    ASSERT_EQ(alone.exit_status, 0) << alone.out_err;
    ASSERT_EQ(with_variables.exit_status, 0) << with_variables.out_err;
    const std::string bound = alone.file("out_opt_varbound.post.msh");
    EXPECT_EQ(bound, with_variables.file("out_opt_varbound.post.msh"));

    std::vector<std::vector<double>> corners;
    bool inside = false;
    for (const std::string& line : olvex_test::split_lines(bound)) {
        if (line == "Coordinates") inside = true;
        else if (line.rfind("End Coordinates", 0) == 0) inside = false;
        else if (inside) {
            std::istringstream in(line);
            int id = 0;
            double x = 0, y = 0, z = 0;
            in >> id >> x >> y >> z;
            corners.push_back({x, y, z});
        }
    }
    ASSERT_EQ(corners.size(), 4u) << bound;
    std::set<std::pair<int, int>> signs;
    for (const auto& p : corners) {
        EXPECT_NEAR(p[0], 9.5, 1e-12);
        EXPECT_NEAR(std::fabs(p[1]), 5.0, 1e-12);
        EXPECT_NEAR(std::fabs(p[2]), 5.0, 1e-12);
        signs.insert({p[1] > 0 ? 1 : -1, p[2] > 0 ? 1 : -1});
    }
    EXPECT_EQ(signs.size(), 4u) << "the four corners of the square";
    EXPECT_NE(bound.find("MESH \"Box Constraint\""), std::string::npos);
    EXPECT_NE(bound.find("Elements\n  1  1  2  3  4  2\nEnd Elements \n"), std::string::npos) << bound;
}
