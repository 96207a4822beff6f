// The table of docs/input.md that says which analysis writes which result:
// one model per analysis kind (an example, or a model under tests/data/ where
// no example has the kind), run with every result switch of its writer on,
// writes exactly the result names of its row, under the labels the row names.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using olvex_test::GidResults;

namespace {

const std::vector<std::string> kSwitches = {"DISP", "STRESS", "SUPPORT_FORCE", "NODAL_DIRECTOR_REF",
                                            "NODAL_DIRECTOR_ACT", "TEMPERATURE"};

std::vector<std::string> cells(const std::string& row) {
    std::vector<std::string> out;
    size_t start = 1;
    for (size_t bar = row.find('|', start); bar != std::string::npos; bar = row.find('|', start)) {
        std::string cell = row.substr(start, bar - start);
        const size_t b = cell.find_first_not_of(' ');
        const size_t e = cell.find_last_not_of(' ');
        out.push_back(b == std::string::npos ? "" : cell.substr(b, e - b + 1));
        start = bar + 1;
    }
    return out;
}

// The rows of the table whose header is "| Analysis | `DISP` | ...": the
// first cell, then one cell per switch.
std::map<std::string, std::vector<std::string>> table_Rows() {
    const std::string docs = olvex_test::read_file(std::string(OLVEX_SOURCE_DIR) + "/docs/input.md");
    std::map<std::string, std::vector<std::string>> rows;
    bool inside = false;
    for (const std::string& line : olvex_test::split_lines(docs)) {
        if (line.rfind("| Analysis | `DISP` | `STRESS` | `SUPPORT_FORCE` | `NODAL_DIRECTOR_REF` | "
                       "`NODAL_DIRECTOR_ACT` | `TEMPERATURE` |",
                       0) == 0) {
            inside = true;
            continue;
        }
        if (!inside) continue;
        if (line.rfind("|---", 0) == 0) continue;
        if (line.rfind("|", 0) != 0) break;
        std::vector<std::string> c = cells(line);
        EXPECT_EQ(c.size(), kSwitches.size() + 1) << line;
        if (c.size() != kSwitches.size() + 1) continue;
        rows[c[0]] = std::vector<std::string>(c.begin() + 1, c.end());
    }
    return rows;
}

// What a cell says is written: the quoted names outside parentheses; a
// cell that starts with "no" writes nothing, "written" (stresses) some
// Gauss-point result. A quoted text inside parentheses is the label (the
// analysis name of the result header, "Opt Step") the blocks carry.
struct Expected {
    bool written = false;
    std::set<std::string> names;
    std::set<std::string> labels;
};
Expected expected_From(const std::string& cell) {
    Expected e;
    if (cell.rfind("no", 0) == 0) return e;
    e.written = true;
    int depth = 0;
    for (size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] == '(') ++depth;
        if (cell[i] == ')') --depth;
        if (cell[i] == '"') {
            const size_t end = cell.find('"', i + 1);
            (depth == 0 ? e.names : e.labels).insert(cell.substr(i + 1, end - i - 1));
            i = end;
        }
    }
    return e;
}

// The switch a written block belongs to.
std::string switch_Of(const olvex_test::GidResult& block) {
    if (block.location == "OnGaussPoints") return "STRESS";
    if (block.name == "Support Force") return "SUPPORT_FORCE";
    if (block.name == "Director_Ref" || block.name == "Node Normal Reference") return "NODAL_DIRECTOR_REF";
    if (block.name.rfind("Temperature Field", 0) == 0) return "TEMPERATURE";
    if (block.name == "Displacement" || block.name == "Eigenvector" || block.name == "Buckling mode")
        return "DISP";
    ADD_FAILURE() << "result name not in the table of result names: " << block.name;
    return "";
}

}  // namespace

TEST(AnalysisResultsTable, EveryAnalysisKindWritesTheResultsItsRowNames) {
    struct Case {
        const char* row;  // the first cell of the table row
        std::string model;
        // Only the blocks of step 0 belong to the row (the cutting pattern
        // after its form finding, whose steps count from 1).
        bool step_0_only = false;
        // The label under which the analysis of an optimization writes its
        // own load steps into the writer it shares with the optimization
        // ("" where it writes none there).
        std::string own_label = "";
    };
    const auto example = [](const std::string& name) {
        return std::string(OLVEX_EXAMPLES) + "/" + name + ".dat";
    };
    const auto data = [](const std::string& name) { return olvex_test::test_data("data/output/" + name + ".dat"); };
    const std::vector<Case> cases = {
        {"`STA_GEO_LIN`", example("solids_thermal/solids_thermal")},
        {"`STA_GEO_NONLIN`", example("tutorial_truss/tutorial_truss")},
        {"`FORMFINDING`", example("formfinding/catenoid")},
        {"`FSI`", example("coupled/saddle")},
        {"`PNEUMATIC_STRUCTURES`", example("cushion/cushion")},
        {"`CUTTING_PATTERN`", example("cutting_pattern/cylinder_strip"), true},
        {"`DYNAMIC` (all six integrators)", example("dynamics/oscillator")},
        {"`REDUCED_MODEL_DYN`", example("reduced-model/truss_chain")},
        {"`STATE_SPACE` (`PC-CONTROLPROBLEM`)", example("state-space/chain")},
        {"`EIGENFREQUENCY`", example("eigenfrequency/string")},
        {"`LINEAR_BUCKLING`", example("shell_buckling/shell_buckling")},
        {"`OPT-CTR` over `STA_GEO_LIN`", example("optimization/shell_stress")},
        // A membrane strip under the nonlinear strain energy; each evaluation
        // also writes its load step as "Load Case" 1 into the shared writer.
        {"`OPT-CTR` over `STA_GEO_NONLIN`", data("opt_nonlin_strip"), false, "Load Case"},
        // A Shell8 plate under the aggregate of its eigenvalues, and of its
        // buckling load factors.
        {"`OPT-CTR` over `EIGENFREQUENCY`", data("opt_eigen_plate")},
        {"`OPT-CTR` over `LINEAR_BUCKLING`", data("opt_buckling_plate")},
        {"`OPT-CTR` with `MASS` and `VARIABLE_BOUND` responses only", example("optimization/constrained")},
    };
    const std::map<std::string, std::vector<std::string>> rows = table_Rows();
    ASSERT_FALSE(rows.empty()) << "the table is not in docs/input.md";
    const std::string all_on =
        "  GEOM = 1  DISP = 1  STRESS = 1  SUPPORT_FORCE = 1  NODAL_DIRECTOR_REF = 1  NODAL_DIRECTOR_ACT = 1"
        "  TEMPERATURE = 1\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        auto row = rows.find(c.row);
        ASSERT_NE(row, rows.end()) << "no row " << c.row;
        std::string input = olvex_test::read_file(c.model);
        ASSERT_FALSE(input.empty()) << c.model;
        const std::string head = "PC-OUT 1 : GID\n";
        const size_t at = input.find(head);
        ASSERT_NE(at, std::string::npos);
        const size_t line_end = input.find('\n', at + head.size());
        input.replace(at + head.size(), line_end + 1 - (at + head.size()), all_on);
        const olvex_test::RunResult r = olvex_test::run_olvex_on(input);
        ASSERT_EQ(r.exit_status, 0) << r.out_err;

        std::map<std::string, std::set<std::string>> written;
        std::map<std::string, std::set<std::string>> labels;
        const GidResults res = GidResults::parse(r.file("out.post.res"));
        for (const olvex_test::GidResult& block : res.all()) {
            if (c.step_0_only && block.step != 0.0) continue;
            written[switch_Of(block)].insert(block.name);
            labels[switch_Of(block)].insert(block.analysis);
        }
        for (size_t k = 0; k < kSwitches.size(); ++k) {
            SCOPED_TRACE(kSwitches[k]);
            const Expected e = expected_From(row->second[k]);
            const std::set<std::string>& got = written[kSwitches[k]];
            EXPECT_EQ(!got.empty(), e.written) << row->second[k];
            if (kSwitches[k] != "STRESS") {
                EXPECT_EQ(got, e.names) << row->second[k];
            }
            // Every label the cell names is written; no block carries
            // another one, but for the analysis's own load steps.
            if (e.labels.empty()) continue;
            const std::set<std::string>& carried = labels[kSwitches[k]];
            for (const std::string& label : e.labels) {
                EXPECT_EQ(carried.count(label), 1u) << row->second[k] << ": no block labelled " << label;
            }
            for (const std::string& label : carried) {
                EXPECT_TRUE(e.labels.count(label) == 1 || label == c.own_label)
                    << row->second[k] << ": a block labelled " << label;
            }
        }
    }
}
