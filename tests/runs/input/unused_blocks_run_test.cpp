// Blocks that nothing of the run names: an output block no analysis writes
// to, actuators and sensors no control problem takes. They are valid input;
// the run ends as without them, and a sanitizer build finds no object of
// theirs lost at the end (support/OlvexRun.cpp fails the test on a leak
// report of the run).

#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using olvex_test::run_olvex_on;
using olvex_test::RunResult;

const auto example = olvex_test::example_text;
const auto replaced = olvex_test::replaced_once;

}  // namespace

TEST(UnusedBlocks, RunAsWithoutThemAndLoseNothing) {
    const std::string truss = example("truss/truss.dat");
    const std::string chain = example("state-space/chain.dat");
    struct Case {
        const char* what;
        std::string input;
        std::string example;
        const char* result_file;  // a result file the example writes
    };
    const Case cases[] = {
        {"an output block no analysis names", truss + "\nPC-OUT 2 : GID\n  GEOM = 1  DISP = 1\n", truss,
         "out.post.res"},
        {"an actuator block no control problem names",
         replaced(chain, "\nPC-CONTROLPROBLEM 1\n", "\nCONTROL-ACT 2\n  TYPE = LD-NODE 2\n\nPC-CONTROLPROBLEM 1\n"),
         chain, "B_mtx.dat"},
        {"a sensor block no control problem names",
         replaced(chain, "\nPC-CONTROLPROBLEM 1\n",
                  "\nCONTROL-SENS 2\n  TYPE = NODE_DISP\n  NODE 2 D1 = 1.0\n\nPC-CONTROLPROBLEM 1\n"),
         chain, "C_mtx.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult as_given = run_olvex_on(c.example);
        ASSERT_EQ(as_given.exit_status, 0) << as_given.out_err;
        const RunResult r = run_olvex_on(c.input);
        EXPECT_EQ(r.exit_status, 0) << r.out_err << r.std_err;
        EXPECT_EQ(r.out_err, "");
        ASSERT_TRUE(as_given.has_file(c.result_file));
        EXPECT_EQ(r.file(c.result_file), as_given.file(c.result_file));
    }
}
