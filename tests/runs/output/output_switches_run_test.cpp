// Whole runs on the linear static thermal example with one result switch at
// a time: the temperature field starts its result file like every other
// result, and the switches whose data nothing in the program writes say so.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

namespace {

const std::string kHeader = "GiD Post Results File 1.0\n";

// The thermal example with its writer block replaced by `block` (the block
// stands on lines 7 and 8).
std::string thermal_With(const std::string& block) {
    std::string text = olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/solids_thermal/solids_thermal.dat");
    const std::string original = "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  STRESS = 1\n";
    const size_t at = text.find(original);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) text.replace(at, original.size(), block);
    return text;
}

long count(const Lines& lines, const std::string& line) { return std::count(lines.begin(), lines.end(), line); }

}  // namespace

// TEMPERATURE alone: out.post.res is emptied and headed when the writer is
// built, so a second run in the same folder leaves one headed file with one
// temperature block (the first run's block is gone, not followed by a second).
TEST(OutputSwitchRuns, TemperatureAloneRunTwiceInOneFolderLeavesOneHeadedBlock) {
    const std::string input = thermal_With("PC-OUT 1 : GID\n  GEOM = 1  TEMPERATURE = 1\n");
    const olvex_test::RunResult r = olvex_test::run_olvex(
        {"model.dat"}, {{"model.dat", input}}, 0, "'" + olvex_test::olvex_Binary() + "' model.dat >/dev/null 2>&1");
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const std::string res = r.file("out.post.res");
    EXPECT_EQ(res.rfind(kHeader, 0), 0u) << res;
    const olvex_test::GidResults blocks = olvex_test::GidResults::parse(res);
    ASSERT_EQ(blocks.all().size(), 1u) << res;
    EXPECT_EQ(blocks.all()[0].name, "Temperature Field, Layer 1");
    EXPECT_EQ(blocks.all()[0].analysis, "Load Case");
    // Exactly one header line: the file was started once, by this run.
    EXPECT_EQ(res.find(kHeader, 1), std::string::npos);
}

// NODAL_DIRECTOR_ACT, DOMAIN_DECOMP and FILTER_FUNCTION: nothing in the
// program hands over their data. A GiD or RHINO writer warns once per switch,
// naming it with its block and line; its files stay as the writer sets them
// up. The NASTRAN writer warns for them itself when it is built and gets no
// second warning.
TEST(OutputSwitchRuns, SwitchesNothingWritesWarnOnceAndLeaveTheirFilesAsSetUp) {
    const std::string heading = "Warning in InputOlvex::set_Output:";
    const std::string director =
        "Field 'NODAL_DIRECTOR_ACT' of PC-OUT 1 (model.dat line 7) is 1, but nothing in this program writes the "
        "nodal directors of the actual configuration: no analysis hands them over, and the result file gets no "
        "block of them.";
    const std::string decomp =
        "Field 'DOMAIN_DECOMP' of PC-OUT 1 (model.dat line 7) is 1, but nothing in this program writes a domain "
        "decomposition: no problem asks for one, and out_mpp_domain_decomp.post.msh stays empty.";
    const std::string filter =
        "Field 'FILTER_FUNCTION' of PC-OUT 1 (model.dat line 7) is 1, but nothing in this program writes the filter "
        "functions: no optimization step hands them over, and the file they go to gets no block of them.";
    struct Case {
        const char* name;
        std::string block;
        std::string warning;  // "" for none of this kind
        std::vector<std::pair<std::string, std::string>> files;  // name -> contents after the run
    };
    const std::vector<Case> cases = {
        {"GiD NODAL_DIRECTOR_ACT", "PC-OUT 1 : GID\n  NODAL_DIRECTOR_ACT = 1\n", director, {{"out.post.res", kHeader}}},
        {"GiD DOMAIN_DECOMP", "PC-OUT 1 : GID\n  DOMAIN_DECOMP = 1\n", decomp,
         {{"out.post.res", kHeader}, {"out_mpp_domain_decomp.post.msh", ""}}},
        {"GiD FILTER_FUNCTION", "PC-OUT 1 : GID\n  FILTER_FUNCTION = 1\n", filter,
         {{"out.post.res", kHeader + "include \"includes.dat\"\n"}, {"includes.dat", "#\n"}}},
        {"GiD FILTER_FUNCTION with SPREAD_FILES", "PC-OUT 1 : GID\n  FILTER_FUNCTION = 1  SPREAD_FILES = 1\n", filter,
         {{"out_opt_filtfunc.txt", kHeader}, {"out.post.res", kHeader + "include \"includes.dat\"\n"}}},
        {"RHINO NODAL_DIRECTOR_ACT", "PC-OUT 1 : RHINO\n  NODAL_DIRECTOR_ACT = 1\n", director,
         {{"out.post.res", kHeader}}},
        {"NASTRAN NODAL_DIRECTOR_ACT", "PC-OUT 1 : NASTRAN\n  NODAL_DIRECTOR_ACT = 1\n", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const olvex_test::RunResult r = olvex_test::run_olvex_on(thermal_With(c.block));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const Lines err = r.err_messages();
        if (c.warning.empty()) {
            EXPECT_EQ(count(err, heading), 0) << r.out_err;
            EXPECT_EQ(count(err, "OutputNastran::OutputNastran: Nodal_Director_Act output not implemented yet!"), 1)
                << r.out_err;
        } else {
            EXPECT_EQ(count(err, heading), 1) << r.out_err;
            EXPECT_EQ(count(err, c.warning), 1) << r.out_err;
        }
        for (const auto& f : c.files) {
            EXPECT_TRUE(r.has_file(f.first)) << f.first;
            EXPECT_EQ(r.file(f.first), f.second) << f.first;
        }
    }
}
