// The table of docs/input.md that says which analysis writes which result:
// one model per analysis kind (an example), run with every result switch of
// its writer on, writes exactly the result names of its row.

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
// Gauss-point result.
struct Expected {
    bool written = false;
    std::set<std::string> names;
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
            if (depth == 0) e.names.insert(cell.substr(i + 1, end - i - 1));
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
        const char* row;      // the first cell of the table row
        const char* example;  // the model, under examples/
        // Only the blocks of step 0 belong to the row (the cutting pattern
        // after its form finding, whose steps count from 1).
        bool step_0_only;
    };
    const std::vector<Case> cases = {
        {"`STA_GEO_LIN`", "solids_thermal/solids_thermal", false},
        {"`STA_GEO_NONLIN`", "tutorial_truss/tutorial_truss", false},
        {"`FORMFINDING`", "formfinding/catenoid", false},
        {"`FSI`", "coupled/saddle", false},
        {"`PNEUMATIC_STRUCTURES`", "cushion/cushion", false},
        {"`CUTTING_PATTERN`", "cutting_pattern/cylinder_strip", true},
        {"`DYNAMIC` (all six integrators)", "dynamics/oscillator", false},
        {"`REDUCED_MODEL_DYN`", "reduced-model/truss_chain", false},
        {"`STATE_SPACE` (`PC-CONTROLPROBLEM`)", "state-space/chain", false},
        {"`EIGENFREQUENCY`", "eigenfrequency/string", false},
        {"`LINEAR_BUCKLING`", "shell_buckling/shell_buckling", false},
        {"`OPT-CTR` over `STA_GEO_LIN`", "optimization/shell_stress", false},
        {"`OPT-CTR` with `MASS` and `VARIABLE_BOUND` responses only", "optimization/constrained", false},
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
        std::string input = olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/" + c.example + ".dat");
        const std::string head = "PC-OUT 1 : GID\n";
        const size_t at = input.find(head);
        ASSERT_NE(at, std::string::npos);
        const size_t line_end = input.find('\n', at + head.size());
        input.replace(at + head.size(), line_end + 1 - (at + head.size()), all_on);
        const olvex_test::RunResult r = olvex_test::run_olvex_on(input);
        ASSERT_EQ(r.exit_status, 0) << r.out_err;

        std::map<std::string, std::set<std::string>> written;
        const GidResults res = GidResults::parse(r.file("out.post.res"));
        for (const olvex_test::GidResult& block : res.all()) {
            if (c.step_0_only && block.step != 0.0) continue;
            written[switch_Of(block)].insert(block.name);
        }
        for (size_t k = 0; k < kSwitches.size(); ++k) {
            SCOPED_TRACE(kSwitches[k]);
            const Expected e = expected_From(row->second[k]);
            const std::set<std::string>& got = written[kSwitches[k]];
            EXPECT_EQ(!got.empty(), e.written) << row->second[k];
            if (kSwitches[k] != "STRESS") {
                EXPECT_EQ(got, e.names) << row->second[k];
            }
        }
    }
}
