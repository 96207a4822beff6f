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
    "CTRL_PTS_DEF 2\n CTRLPT 1  0.0 0.0 0.0 1.0\n CTRLPT 2  1.0 0.0 0.0 1.0\n CTRLPT 3  2.0 0.0 0.0 1.0\n"
    "CTRL_PTS_DEF 3\n CTRLPT 14  0.0 2.0 0.0 1.0\n";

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
        // A point of another block: the rule is named.
        {"TYPE = CTRLPT 1, 14 SUBTYPE = XYZ",
         {"Error in InputOlvex::set_opt_des_var_nodepos:",
          "OPT-VAR 4 (model.dat line 8): control point 14 is defined in CTRL_PTS_DEF 3 only;",
          "a CTRLPT variable moves points of CTRL_PTS_DEF 2 (patches that share points take their nets of them "
          "from CTRL_NET_DEF blocks).",
          "Exit!"}},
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

// A node-load variable on the node load that a design load fills, beside a
// control-point variable: each move of the points integrates the design
// loads again and would overwrite the variable's change, so the input is
// refused while it is read, naming both records and the design load; no
// result and no history is written. Without the control-point variable the
// same node-load variable is taken.
TEST(CtrlPtInputRun, NodeLoadVariableOnARefilledDesignLoadIsRefused) {
    const std::string variable = "OPT-VAR 2\n  TYPE =LD-NODE 3\n";
    std::string text = example();
    text.insert(text.find("OPT-RESPONSE_FCT 1"), variable);
    auto r = olvex_test::run_olvex_on(text);
    EXPECT_EQ(r.exit_status, 255);
    const std::vector<std::string> expected = {
        "Error in InputOlvex::set_opt_des_var_nodeload:",
        "OPT-VAR 2 (model.dat line 70) varies LD-NODE 3, the node load that DE-LOAD 3 (model.dat line 59) fills;",
        "the control points that OPT-VAR 1 (model.dat line 68) moves have every design load integrated again over "
        "the moved mesh, which would overwrite the variable's change of the load. A node-load variable needs an "
        "LD-NODE block of its own.",
        "Exit!"};
    const std::vector<std::string> err = r.err_messages();
    EXPECT_NE(std::search(err.begin(), err.end(), expected.begin(), expected.end()), err.end()) << r.out_err;
    EXPECT_FALSE(r.has_file("opt_response_iter_curve.dat"));
    EXPECT_EQ(r.file("out.post.res").find("\nResult "), std::string::npos);

    // The node-load variable alone is taken (the response runs to the end).
    std::string alone = example();
    const std::string record = "  TYPE = CTRLPT 4 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0\n";
    alone.replace(alone.find(record), record.size(), "  TYPE =LD-NODE 3\n");
    auto taken = olvex_test::run_olvex_on(alone);
    EXPECT_EQ(taken.exit_status, 0) << taken.out_err;
}
