// Where the NURBS block grammars start and stop: what they read and what
// they leave for the completeness check.

#include "unit/input/olvex/NurbsInputFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

struct GrammarCase {
    const char* name;
    // A std::string rather than a char pointer, because several rows build their text at run time
    // from kCurveSetupHead and further lines.
    std::string text;
    // Checks what was read.
    std::function<void()> check;
    // Regex of the text the completeness check reports, or "" when all is read.
    std::string leftover;
};

// UKNOT is left out so that each row can add its own knot line. NCTRL = 1 and PDEG = 1 go with 1 +
// 1 + 2 = 4 knots, such as 0, 0, 1, 1.
const char* kCurveSetupHead = "NURBS_SETUP 2 : NURBS_SETUP_1D\n  NCTRL = 1  PDEG = 1  RDIM = 3\n";

// Index 0 holds the U knots. at() throws for a setup that was not read, where operator[] would
// quietly add an empty entry to the shared map.
std::vector<double> knots_U(int setup) { return InputOlvex::NurbsSetup_Knot_Map.at(setup).at(0); }

}  // namespace

TEST_F(NurbsInputTest, GrammarCases) {
    const std::vector<GrammarCase> cases = {
        {"point line over two lines",
         "CTRL_PTS_DEF 3\n  CTRLPT 1  0.0 1.0\n     2.0 0.5\n  CTRLPT 2 1-2.5 0 1\n",
         [] {
             const std::vector<CtrlPt*>& points = InputOlvex::CtrlPt_Map.at(3);
             // A failed ASSERT leaves only this lambda, which is enough to keep points[1] from
             // being indexed when it is not there.
             ASSERT_EQ(points.size(), 2u);
             EXPECT_EQ(points[0]->get_ID(), 1);
             EXPECT_EQ(points[0]->y, 1.0);
             EXPECT_EQ(points[0]->z, 2.0);
             // The weight comes from the continuation line: 0.0 1.0 and then 2.0 0.5 fill x, y, z,
             // w in turn.
             EXPECT_EQ(points[0]->w, 0.5);
             // "1-2.5" is the two numbers 1 and -2.5.
             EXPECT_EQ(points[1]->x, 1.0);
             EXPECT_EQ(points[1]->y, -2.5);
         },
         ""},
        {"knot list with a blank before its first comma",
         std::string(kCurveSetupHead) + "  UKNOT = 0.0 , 0.0, 1.0, 1.0\n",
         [] { EXPECT_EQ(knots_U(2), (std::vector<double>{0, 0, 1, 1})); }, ""},
        {"knot list with a blank before its second comma",
         std::string(kCurveSetupHead) + "  UKNOT = 0.0, 0.0 , 1.0, 1.0\n",
         [] { EXPECT_EQ(knots_U(2), (std::vector<double>{0, 0})); }, "successfully parsed:\n.*, 1.0, 1.0"},
        {"blank line between net rows",
         "CTRL_NET_DEF 6\n  CTRLNET 1 2\n  CTRLNET\n    3 4\n\n  CTRLNET 5 6\n",
         [] {
             // A row may carry its numbers on the next line, as 3 4 does, but a blank line ends
             // the block, so 5 6 is not stored.
             EXPECT_EQ(InputOlvex::CtrlNet_Map.at(6), (std::vector<std::vector<int>>{{1, 2}, {3, 4}}));
         },
         "successfully parsed:\n.*CTRLNET 5 6"},
        {"MCTRL in a curve setup",
         std::string(kCurveSetupHead) + "  UKNOT = 0, 0, 1, 1\n  MCTRL = 2\n",
         [] {
             // The row holds NCTRL, PDEG, RDIM in that order.
             EXPECT_EQ(InputOlvex::NurbsSetup_Degree_Map.at(2), (std::vector<std::vector<int>>{{1, 1, 3}}));
             EXPECT_EQ(knots_U(2), (std::vector<double>{0, 0, 1, 1}));
         },
         "successfully parsed:\n.*MCTRL = 2"},
        {"surface setup fields in reverse order, two per line, then a second setup",
         "NURBS_SETUP 4 : NURBS_SETUP_2D\n  VKNOT = 0, 0, 1, 1  UKNOT = 0, 0, 0, 1, 1, 1\n  QDEG = 1 PDEG = 2\n"
         "  MCTRL = 1  NCTRL = 2\n  RDIM = 3\n" +
             std::string(kCurveSetupHead) + "  UKNOT = 0, 0, 1, 1\n",
         [] {
             // The storage order is fixed whatever the order in the text: {NCTRL, PDEG, RDIM} =
             // {2, 2, 3}, then {MCTRL, QDEG} = {1, 1}.
             EXPECT_EQ(InputOlvex::NurbsSetup_Degree_Map.at(4), (std::vector<std::vector<int>>{{2, 2, 3}, {1, 1}}));
             EXPECT_EQ(InputOlvex::NurbsSetup_Knot_Map.at(4).at(1), (std::vector<double>{0, 0, 1, 1}));
             // A curve setup adds one row where a surface setup adds two.
             EXPECT_EQ(InputOlvex::NurbsSetup_Degree_Map.at(2).size(), 1u);
         },
         ""},
        {"CTRL_NET in a curve topology",
         std::string(kCurveSetupHead) + "  UKNOT = 0, 0, 1, 1\nCTRL_PTS_DEF 1\n  CTRLPT 1 0 0 0 1\n  CTRLPT 2 1 2 0 1\n" +
             "NURBS_TOP 4 : NURBS_1D\n  CTRL_PTS = CTRL_PTS_DEF 1\n  SETUP = NURBS_SETUP 2\n  CTRL_NET = AUTO\n",
         [] {
             ASSERT_EQ(InputOlvex::Nurbs1D_Map.count(4), 1u);
             // Halfway between y = 0 and y = 2 with equal weights: 0.5 * 0 + 0.5 * 2 = 1, exact in
             // binary.
             EXPECT_EQ(InputOlvex::Nurbs1D_Map.at(4)->eval_Curve_Point(0.5)(1), 1.0);
         },
         "successfully parsed:\n.*CTRL_NET = AUTO"},
        {"text after the block number of a point block",
         "CTRL_PTS_DEF 3 extra\n  CTRLPT 1 0 0 0 1\n",
         [] { EXPECT_EQ(InputOlvex::CtrlPt_Map.count(3), 0u); }, "successfully parsed:\n.*CTRL_PTS_DEF 3 extra"},
    };
    for (const GrammarCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once and runs TearDown after the last case, so this
        // order keeps the calls paired.
        TearDown();  // a fresh registry and empty maps for each case
        SetUp();
        InputOlvex* r = read_Nurbs(c.text);
        c.check();
        if (c.leftover.empty()) {
            // Opened after the reading, so that only messages of the completeness check are
            // counted.
            olvex_test::LogCapture log;
            r->check_For_Complete_Parse();
            EXPECT_TRUE(log.messages("error").empty());
            EXPECT_TRUE(log.messages("warning").empty());
        } else {
            OLVEX_EXPECT_FATAL(r->check_For_Complete_Parse(), c.leftover);
        }
        delete r;
    }
}
