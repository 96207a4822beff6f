// CTRLPT records of OPT-VAR blocks read by the program: the refused records
// and their messages, and the control-point example run to its end.

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string example() { return olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/optimization/control_point.dat"); }

const std::string kPoints =
    "CTRL_PTS_DEF 2\n CTRLPT 1  0.0 0.0 0.0 1.0\n CTRLPT 2  1.0 0.0 0.0 1.0\n CTRLPT 3  2.0 0.0 0.0 1.0\n";

}  // namespace

TEST(CtrlPtInputRun, RefusedRecords) {
    struct Case {
        const char* record;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"TYPE = CTRLPT-SET 1 SUBTYPE = XYZ",
         {"Error in InputOlvex::set_opt_des_var_nodepos, 'TYPE' entry in", "OPT-VAR 4 is not valid! Exit!"}},
        {"TYPE = CTRLPT 1, 2 SUBTYPE = DIR",
         {"Error in InputOlvex::set_opt_des_var_nodepos:", "SUBTYPE DIR is not defined for control points!", "Exit!"}},
        {"TYPE = CTRLPT 1 SUBTYPE = VEC D1 = 0.0 D2 = 0.0 D3 = 0.0",
         {"Error in InputOlvex::set_opt_des_var_nodepos:",
          "OPT-VAR 4, control points: the direction D1, D2, D3 has zero length!", "Exit!"}},
        {"TYPE = CTRLPT 7 SUBTYPE = XYZ", {"Error in GlobalObjectManager::get_CtrlPt_Of_Id:"}},
    };
    for (const Case& c : cases) {
        auto r = olvex_test::run_olvex_on(kPoints + "OPT-VAR 4\n  " + c.record + "\n");
        EXPECT_EQ(r.exit_status, 255) << c.record;
        const std::vector<std::string> err = r.err_messages();
        auto at = std::search(err.begin(), err.end(), c.messages.begin(), c.messages.end());
        EXPECT_NE(at, err.end()) << c.record << "\n" << r.out_err;
    }
}

TEST(CtrlPtExampleRun, RunsToTheEnd) {
    auto r = olvex_test::run_olvex_on(example());
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_TRUE(r.has_file("opt_response_iter_curve.dat"));
}
