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
#include <map>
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

namespace {

// The rows of the "Coordinates" blocks (ID, x, y, z) and of the "Elements"
// blocks (ID, node IDs..., colour) of a mesh file, in file order.
struct MeshRows {
    std::vector<std::vector<double>> nodes;
    std::vector<std::vector<int>> elements;
};
MeshRows mesh_Rows(const std::string& msh) {
    MeshRows rows;
    enum { none, coordinates, elements } inside = none;
    for (const std::string& line : olvex_test::split_lines(msh)) {
        if (line == "Coordinates") inside = coordinates;
        else if (line == "Elements") inside = elements;
        else if (line.rfind("End ", 0) == 0) inside = none;
        else if (inside != none) {
            std::istringstream in(line);
            if (inside == coordinates) {
                std::vector<double> row(4);
                in >> row[0] >> row[1] >> row[2] >> row[3];
                rows.nodes.push_back(row);
            } else {
                std::vector<int> row;
                for (int v; in >> v;) row.push_back(v);
                rows.elements.push_back(row);
            }
        }
    }
    return rows;
}

// constrained.dat with VARIABLE_BOUND written and node 2's variable bounded
// by the OPT-BOUND blocks `blocks` as well (named by `ids`), far from where
// the optimization takes it.
std::string with_Bounds(const std::string& blocks, const std::string& ids) {
    std::string input = replaced(example("constrained"), "  GEOM = 1\n", "  GEOM = 1  VARIABLE_BOUND = 1\n");
    input = replaced(input, "\nOPT-VAR 1\n", "\n" + blocks + "OPT-VAR 1\n");
    return replaced(input, "  TYPE = NODE 2 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0\n",
                    "  TYPE = NODE 2 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0 BOUND = OPT-BOUND " + ids + "\n");
}

}  // namespace

// Two planes drawn apart: each bound's nodes and element are numbered after
// those written before, so the mesh holds eight distinct corner nodes and
// two elements, each on the four corners of its own plane (x = 100 for the
// added bound 3, drawn first by the variable; x = 9.5 for bound 2).
TEST(OptOutputRun, TwoVariableBoundsAreDrawnApart) {
    const olvex_test::RunResult r = run_olvex_on(
        with_Bounds("OPT-BOUND 3 : ABSOLUTE_PLANE\n  P_X = 100 P_Y = 0 P_Z = 0 NORMAL_X = -1 NORMAL_Y = 0 NORMAL_Z = 0\n"
                    "  HALFSPACE = POSITIVE\n",
                    "3"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const MeshRows mesh = mesh_Rows(r.file("out_opt_varbound.post.msh"));
    ASSERT_EQ(mesh.nodes.size(), 8u);
    std::map<int, std::vector<double>> nodes;
    for (const auto& row : mesh.nodes) nodes[static_cast<int>(row[0])] = row;
    ASSERT_EQ(nodes.size(), 8u) << "eight distinct node IDs";
    ASSERT_EQ(mesh.elements.size(), 2u);
    EXPECT_NE(mesh.elements[0][0], mesh.elements[1][0]) << "two distinct element IDs";
    std::set<double> planes;
    std::set<int> used;
    for (const auto& element : mesh.elements) {
        ASSERT_EQ(element.size(), 6u);  // ID, four nodes, colour
        const double x = nodes.at(element[1])[1];
        for (int k = 1; k <= 4; ++k) {
            ASSERT_TRUE(nodes.count(element[k]));
            EXPECT_NEAR(nodes.at(element[k])[1], x, 1e-12) << "the four corners of one plane";
            used.insert(element[k]);
        }
        planes.insert(x);
    }
    EXPECT_EQ(used.size(), 8u);
    EXPECT_EQ(planes, (std::set<double>{9.5, 100.0}));
}

// Planes, boxes and cylinders in one mesh: two planes (bounds 2 and 3), a
// box and a cylinder give 4 + 4 + 8 + 62 = 78 nodes and 1 + 1 + 1 + 30 = 33
// elements, all IDs distinct, each element on nodes of its own bound (a box
// corner lies at +-150, a cylinder point within 1 of y = 50).
TEST(OptOutputRun, PlanesBoxesAndCylindersAreNumberedOneAfterTheOther) {
    const olvex_test::RunResult r = run_olvex_on(with_Bounds(
        "OPT-BOUND 3 : ABSOLUTE_PLANE\n  P_X = 100 P_Y = 0 P_Z = 0 NORMAL_X = -1 NORMAL_Y = 0 NORMAL_Z = 0\n"
        "  HALFSPACE = POSITIVE\n"
        "OPT-BOUND 4 : ABSOLUTE_BOX\n  DIM_X = 300 DIM_Y = 300 DIM_Z = 300 CEN_X = -150 CEN_Y = -150 CEN_Z = -150\n"
        "OPT-BOUND 5 : ABSOLUTE_CYLINDER\n  P1_X = 0 P1_Y = 50 P1_Z = 0 P2_X = 0 P2_Y = 50 P2_Z = 10 RADIUS = 1\n",
        "3, 4, 5"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const MeshRows mesh = mesh_Rows(r.file("out_opt_varbound.post.msh"));
    std::map<int, std::vector<double>> nodes;
    for (const auto& row : mesh.nodes) nodes[static_cast<int>(row[0])] = row;
    EXPECT_EQ(mesh.nodes.size(), 78u);
    EXPECT_EQ(nodes.size(), 78u) << "distinct node IDs";
    std::set<int> element_ids;
    std::map<std::size_t, int> by_size;
    for (const auto& element : mesh.elements) {
        element_ids.insert(element[0]);
        const std::size_t count = element.size() - 2;
        ++by_size[count];
        for (std::size_t k = 1; k <= count; ++k) {
            ASSERT_TRUE(nodes.count(element[k])) << element[k];
            const std::vector<double>& p = nodes.at(element[k]);
            if (count == 8) {
                EXPECT_NEAR(std::fabs(p[1]), 150.0, 1e-9) << "a box corner";
            } else if (std::fabs(p[1] - 100.0) > 1e-9 && std::fabs(p[1] - 9.5) > 1e-9) {
                EXPECT_NEAR(std::hypot(p[1], p[2] - 50.0), 1.0, 1e-6) << "a cylinder point";
            }
        }
    }
    EXPECT_EQ(mesh.elements.size(), 33u);
    EXPECT_EQ(element_ids.size(), 33u) << "distinct element IDs";
    EXPECT_EQ(by_size, (std::map<std::size_t, int>{{4, 32}, {8, 1}}));
}

// A writer named twice in OUTPUT would write every mesh block twice: the
// block is refused, as a domain's ELEMENTS and MASTERJOB refuse a repeat.
TEST(OptOutputRun, AWriterNamedTwiceIsRefused) {
    const std::string input = replaced(example("constrained"), "  RESTART_DATA_FREQ = 1\n  OUTPUT = PC-OUT 1\n",
                                       "  RESTART_DATA_FREQ = 1\n  OUTPUT = PC-OUT 1, 1\n");
    const olvex_test::RunResult r = run_olvex_on(input);
    EXPECT_EQ(r.exit_status, 255) << r.out_err;
    EXPECT_EQ(r.err_messages(), (Lines{"Error in InputOlvex::set_Output_Control:", "Error in block: OPT-CTR 1",
                                       "Parameter 'OUTPUT' lists PC-OUT block 1 more than once!", "Exit!"}))
        << r.out_err;
}
