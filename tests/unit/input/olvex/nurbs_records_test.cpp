// NURBS blocks read into control points, nets, setups, curves and patches.

#include "unit/input/olvex/NurbsInputFixture.h"

#include "unit/math/nurbs/NurbsTestTools.h"

#include "control/GlobalObjectManager.h"
#include "support/OlvexRun.h"

#include <cmath>
#include <memory>

namespace {

// Six points P1 ... P6 of a 2 x 3 net (NCTRL 1, MCTRL 2), point k at x = k.
const char* kSixPoints =
    "CTRL_PTS_DEF 1\n"
    "  CTRLPT 1  1.0 0.0 0.0 1.0\n"
    "  CTRLPT 2  2.0 0.0 0.0 1.0\n"
    "  CTRLPT 3  3.0 1.0 0.0 1.0\n"
    "  CTRLPT 4  4.0 1.0 0.0 1.0\n"
    "  CTRLPT 5  5.0 2.0 0.0 1.0\n"
    "  CTRLPT 6  6.0 2.0 0.0 1.0\n";
// NCTRL and MCTRL are the highest indices, not counts: (1 + 1) * (2 + 1) = 6 points. The knot
// counts follow as 1 + 1 + 2 = 4 in u and 2 + 2 + 2 = 6 in v.
const char* kSurfaceSetup =
    "NURBS_SETUP 1 : NURBS_SETUP_2D\n"
    "  RDIM = 3  NCTRL = 1  MCTRL = 2  PDEG = 1  QDEG = 2\n"
    "  UKNOT = 0.0, 0.0, 1.0, 1.0\n"
    "  VKNOT = 0.0, 0.0, 0.0, 1.0, 1.0, 1.0\n";

}  // namespace

TEST_F(NurbsInputTest, AutomaticAndExplicitNetsDealThePointsAlike) {
    // Each CTRLNET line lists the points of one u index with v running along it, so 1 3 5 is the
    // row for u index 0. Patch 2 also puts its three references on a single line, where patch 1
    // uses one line each.
    InputOlvex* r = read_Nurbs(std::string(kSixPoints) +
                               "CTRL_NET_DEF 4\n"
                               "  CTRLNET 1 3 5\n"
                               "  CTRLNET 2 4 6\n" +
                               kSurfaceSetup +
                               "NURBS_TOP 1 : NURBS_2D\n"
                               "  CTRL_PTS = CTRL_PTS_DEF 1\n"
                               "  CTRL_NET = AUTO\n"
                               "  SETUP = NURBS_SETUP 1\n"
                               "NURBS_TOP 2 : NURBS_2D\n"
                               "  CTRL_PTS = CTRL_PTS_DEF 1  CTRL_NET = CTRL_NET_DEF 4  SETUP = NURBS_SETUP 1\n");
    olvex_test::LogCapture log;
    r->check_For_Complete_Parse();
    EXPECT_TRUE(log.messages("error").empty());

    ASSERT_EQ(InputOlvex::CtrlPt_Map.at(1).size(), 6u);
    Nurbs2D* automatic = InputOlvex::Nurbs2D_Map.at(1);
    Nurbs2D* explicit_net = InputOlvex::Nurbs2D_Map.at(2);
    // The map of the reader and the registry must hand out the same object, not two equal patches.
    EXPECT_EQ(registry->get_Nurbs2D_Of_Id(1, true), automatic);
    EXPECT_EQ(registry->get_Nurbs2D_Of_Id(2, true), explicit_net);
    // u index fastest: P1 -> [0][0], P2 -> [1][0], P3 -> [0][1], ...
    const Nurbs2D::CtrlNet net = automatic->get_Ctrl_Net();
    // The ID at [i][j] is 1 + i + 2 * j, for example 1 + 1 + 2 * 2 = 6 at [1][2].
    const int expected[2][3] = {{1, 3, 5}, {2, 4, 6}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(net[i][j]->get_ID(), expected[i][j]);
            // Compares addresses: the net has to refer to the registered points of block 1, the
            // second argument of the lookup.
            EXPECT_EQ(net[i][j], registry->get_CtrlPt_Of_Id(expected[i][j], 1, true));
        }
    EXPECT_EQ(explicit_net->get_Ctrl_Net(), net);  // the very same points
    EXPECT_EQ(automatic->get_N_Ctrl(), 1);
    EXPECT_EQ(automatic->get_M_Ctrl(), 2);
    EXPECT_EQ(automatic->get_Q_Deg(), 2);
    for (double u : {0.0, 0.3, 1.0})
        for (double v : {0.0, 0.6, 1.0}) {
            const NurbsVector a = automatic->eval_Surface_Point(u, v);
            const NurbsVector b = explicit_net->eval_Surface_Point(u, v);
            // Exact equality is fair here, since both patches run the same arithmetic on the same
            // points and the same setup.
            for (int c = 0; c < 3; ++c) EXPECT_EQ(a(c), b(c));
        }
}

TEST_F(NurbsInputTest, CurveTopologyUsesItsSetupAndPointBlockAndStaysOutOfTheRegistry) {
    // Points, setup and curve carry the different IDs 2, 3 and 5, so that a mix-up of the
    // references would show. The blank line after the first point does not end a point block,
    // unlike one between the rows of a net.
    read_Nurbs(
        "CTRL_PTS_DEF 2\n"
        "  CTRLPT 1  0.0 0.0 0.0 1.0\n"
        "\n"
        "  CTRLPT 2  0.005 1050.0 0.0 1.0\n"
        "  CTRLPT 3  0.01 1500.0 0.0 1.0\n"
        "NURBS_SETUP 3 : NURBS_SETUP_1D\n"
        "  NCTRL = 2  PDEG = 2  RDIM = 3  UKNOT = 0, 0, 0, 1, 1, 1\n"
        "NURBS_TOP 5 : NURBS_1D\n"
        "  SETUP = NURBS_SETUP 3\n"
        "  CTRL_PTS = CTRL_PTS_DEF 2\n");
    Nurbs1D* curve = InputOlvex::Nurbs1D_Map.at(5);
    EXPECT_EQ(curve->get_P_Deg(), 2);
    // Index 2 is the third point, ID 3 of block 2, which also shows that the lines behind the
    // blank one were read.
    EXPECT_EQ(curve->get_Ctrl_Pts()[2], registry->get_CtrlPt_Of_Id(3, 2, true));
    // At u = 0.25 the quadratic weights are 0.5625, 0.375 and 0.0625. This gives x = 0.375 * 0.005
    // + 0.0625 * 0.01 = 0.0025 and y = 0.375 * 1050 + 0.0625 * 1500 = 487.5.
    const NurbsVector C = curve->eval_Curve_Point(0.25);
    EXPECT_NEAR(C(0), 0.0025, 1e-15);
    EXPECT_NEAR(C(1), 487.5, 1e-10);
    // Surface and curve topologies share the NURBS_TOP keyword, so a lookup of ID 5 among the
    // surfaces must find nothing. With false as second argument the lookup answers null.
    EXPECT_EQ(registry->get_Nurbs2D_Of_Id(5, false), nullptr);
}

TEST_F(NurbsInputTest, APatchWrittenByTheToolboxReadsBack) {
    std::unique_ptr<Nurbs2D> original(nurbs_test::make_Rational_Patch(11));
    // The writer gets the path without an extension; the file to read back is patch.txt.
    original->write_Nurbs_Block(dir + "/patch");
    const std::string text = olvex_test::read_file(dir + "/patch.txt");
    // Without text there would be no patch 11, and the at() below would throw instead of naming
    // the cause.
    ASSERT_FALSE(text.empty());
    InputOlvex* r = read_Nurbs(text);
    olvex_test::LogCapture log;
    r->check_For_Complete_Parse();
    EXPECT_TRUE(log.messages("error").empty());

    Nurbs2D* patch = InputOlvex::Nurbs2D_Map.at(11);
    EXPECT_EQ(patch->get_P_Deg(), original->get_P_Deg());
    EXPECT_EQ(patch->get_Q_Deg(), original->get_Q_Deg());
    // The loops below index both vectors up to the size of the first one, so the sizes have to
    // agree before any value is compared.
    ASSERT_EQ(patch->get_Knot_Vector_U().size(), original->get_Knot_Vector_U().size());
    ASSERT_EQ(patch->get_Knot_Vector_V().size(), original->get_Knot_Vector_V().size());
    // The tolerance is half a unit in the sixth decimal place, the most that rounding to six
    // decimals can move a value.
    for (std::size_t k = 0; k < patch->get_Knot_Vector_U().size(); ++k)
        EXPECT_NEAR(patch->get_Knot_Vector_U()(k), original->get_Knot_Vector_U()(k), 5e-7);
    for (std::size_t k = 0; k < patch->get_Knot_Vector_V().size(); ++k)
        EXPECT_NEAR(patch->get_Knot_Vector_V()(k), original->get_Knot_Vector_V()(k), 5e-7);
    const Nurbs2D::CtrlNet a = patch->get_Ctrl_Net(), b = original->get_Ctrl_Net();
    // The outer size is checked here and each row again inside the loop, because the net is a
    // vector of vectors whose rows could differ in length.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].size(), b[i].size());
        for (std::size_t j = 0; j < a[i].size(); ++j) {
            EXPECT_EQ(a[i][j]->get_ID(), b[i][j]->get_ID());
            EXPECT_NEAR(a[i][j]->x, b[i][j]->x, 5e-7);
            EXPECT_NEAR(a[i][j]->y, b[i][j]->y, 5e-7);
            EXPECT_NEAR(a[i][j]->z, b[i][j]->z, 5e-7);
            EXPECT_NEAR(a[i][j]->w, b[i][j]->w, 5e-7);
        }
    }
}

TEST_F(NurbsInputTest, RationalQuarterCylinderLiesOnTheCylinder) {
    // Radius 2 about the z axis, height 3: a quadratic arc in u (weights 1,
    // sqrt(2)/2, 1) swept linearly in v.
    read_Nurbs(
        "CTRL_PTS_DEF 7\n"
        "  CTRLPT 1  2.0 0.0 0.0 1.0\n"
        "  CTRLPT 2  2.0 2.0 0.0 0.70710678118654757\n"
        "  CTRLPT 3  0.0 2.0 0.0 1.0\n"
        "  CTRLPT 4  2.0 0.0 3.0 1.0\n"
        "  CTRLPT 5  2.0 2.0 3.0 0.70710678118654757\n"
        "  CTRLPT 6  0.0 2.0 3.0 1.0\n"
        "NURBS_SETUP 7 : NURBS_SETUP_2D\n"
        "  RDIM = 3 NCTRL = 2 MCTRL = 1 PDEG = 2 QDEG = 1\n"
        "  UKNOT = 0.0, 0.0, 0.0, 1.0, 1.0, 1.0\n"
        "  VKNOT = 0.0, 0.0, 1.0, 1.0\n"
        "NURBS_TOP 7 : NURBS_2D\n"
        "  CTRL_PTS = CTRL_PTS_DEF 7\n"
        "  CTRL_NET = AUTO\n"
        "  SETUP = NURBS_SETUP 7\n");
    Nurbs2D* patch = InputOlvex::Nurbs2D_Map.at(7);
    // The step 0.125 is exact in binary, so the sum reaches 1.0 without rounding and the end of
    // the arc is tested too.
    for (double u = 0.0; u <= 1.0; u += 0.125)
        for (double v : {0.0, 0.4, 1.0}) {
            const NurbsVector S = patch->eval_Surface_Point(u, v);
            // At u = 0.5 the weighted sum for x is 0.25 * 2 + 0.5 * 0.7071 * 2 = 1.2071 over a
            // weight sum of 0.8536, so x = y = 1.4142 and the radius is 2. Without the division by
            // the weights, or with all weights 1, the points would miss the cylinder.
            EXPECT_NEAR(std::sqrt(S(0) * S(0) + S(1) * S(1)), 2.0, 1e-14) << u << " " << v;
            EXPECT_NEAR(S(2), 3.0 * v, 1e-14);
        }
}

// A second setup block of an ID appends its rows behind the earlier ones;
// the patch takes the leading rows, those of the earlier block, and the
// reader warns.
TEST_F(NurbsInputTest, SecondSetupOfAnIdAppendsItsRowsAndThePatchUsesTheEarlierOnes) {
    // Opened before the reading, because the warning is written while the blocks are read.
    olvex_test::LogCapture log;
    read_Nurbs(std::string(kSixPoints) + kSurfaceSetup +
               "NURBS_SETUP 1 : NURBS_SETUP_2D\n"
               "  RDIM = 3  NCTRL = 2  MCTRL = 1  PDEG = 2  QDEG = 1\n"
               "  UKNOT = 0.0, 0.0, 0.0, 1.0, 1.0, 1.0\n"
               "  VKNOT = 0.0, 0.0, 1.0, 1.0\n"
               "NURBS_TOP 1 : NURBS_2D\n"
               "  CTRL_PTS = CTRL_PTS_DEF 1  CTRL_NET = AUTO  SETUP = NURBS_SETUP 1\n");
    const std::vector<std::vector<int>>& rows = InputOlvex::NurbsSetup_Degree_Map.at(1);
    // Two rows from each block: {1, 1, 3} and {2, 2} from the first, {2, 2, 3} and {1, 1} from the
    // second.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2], (std::vector<int>{2, 2, 3}));
    ASSERT_EQ(InputOlvex::NurbsSetup_Knot_Map.at(1).size(), 4u);
    const Nurbs2D* patch = InputOlvex::Nurbs2D_Map.at(1);
    // Both setups fit the six points, 2 * 3 and 3 * 2, so the number of points cannot tell which
    // one was used. The second would give 2, 1 and 1 in these three checks.
    EXPECT_EQ(patch->get_N_Ctrl(), 1);
    EXPECT_EQ(patch->get_M_Ctrl(), 2);
    EXPECT_EQ(patch->get_Q_Deg(), 2);
    const std::vector<std::string> warnings = log.messages("warning");
    // One warning makes two messages, the heading and the text.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "Warning in InputOlvex::set_Nurbs_Setup:");
    EXPECT_NE(warnings[1].find("): the earlier block ("), std::string::npos) << warnings[1];
}

// Three curve setups of one ID hold three rows, as many as a surface setup
// and a curve setup: the kind of the first block decides, so the later curve
// setups are kept behind it with a warning each, not refused as another kind.
TEST_F(NurbsInputTest, LaterCurveSetupsOfAnIdAreKeptBehindTheFirstWithAWarning) {
    olvex_test::LogCapture log;
    const std::string curve_setup = "NURBS_SETUP 4 : NURBS_SETUP_1D\n"
                                    "  RDIM = 3  NCTRL = 1  PDEG = 1\n"
                                    "  UKNOT = 0.0, 0.0, 1.0, 1.0\n";
    read_Nurbs(curve_setup + curve_setup + curve_setup);
    EXPECT_EQ(InputOlvex::NurbsSetup_Degree_Map.at(4).size(), 3u);
    EXPECT_EQ(log.messages("error").size(), 0u);
    // Two messages for each of the two later setups; the first one gives none.
    EXPECT_EQ(log.messages("warning").size(), 4u);
}

// The grammar gives only the curve and surface kinds; any other kind ends the
// run with the two lines of its own, without a heading.
TEST(NurbsSetupDeathTest, KindTheReaderDoesNotKnowWritesItsTwoLinesAlone) {
    // Called directly, since no input text leads here. The values suit a linear curve, with four
    // knots for NCTRL = 1 and PDEG = 1, so that only the kind 3 is out of place.
    OLVEX_EXPECT_FATAL_LINES(InputOlvex::keep_Nurbs_Setup(1, 3, {1, 1, 3}, {}, {0.0, 0.0, 1.0, 1.0}, {}, nullptr),
                             (std::vector<std::string>{"NURBS parameter are not recognized!", " "}));
}
