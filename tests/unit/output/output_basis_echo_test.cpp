// The writer's number settings and the echo of its PC-OUT block into the text
// restart file.

#include "unit/output/WriterTestSupport.h"

#include "output/RestartFile.h"

#include <cmath>

using writers_test::make_Gid;
using writers_test::Switches;

namespace {

// Gives the echo tests a scratch folder of their own: prefix, path, read and exists come from the
// base class. WriterSettings needs none of it, since it only calls a static function and touches
// no file.
class WriterEcho : public writers_test::ScratchDir {};

// The offset is 10^-(prec + 2) when fpn is exactly 1, so prec 6 gives 1e-8. The values 0, 2 and -1
// for fpn give 0. A negative prec counts as 0: -3 gives 1e-2, the same as prec 0.
TEST(WriterSettings, ValueOffsetIsTenToTheMinusPrecPlusTwoOnlyForFixedPoint) {
    struct Case {
        int prec, fpn;
        double offset;
    };
    const Case cases[] = {{8, 0, 0.0},  {6, 1, 1e-8},  {4, 1, 1e-6}, {0, 1, 1e-2},
                          {-3, 1, 1e-2}, {4, 2, 0.0},  {4, -1, 0.0}, {12, 1, 1e-14}};
    for (const Case& c : cases) {
        const double got = OutputBasis::value_Offset_For(c.prec, c.fpn);
        // Zero needs its own branch because the ratio below would divide by it. The ratio makes
        // the tolerance relative; an absolute 1e-12 would also accept 0 in place of 1e-14.
        if (c.offset == 0.0)
            EXPECT_EQ(got, 0.0) << c.prec << " " << c.fpn;
        else
            EXPECT_NEAR(got / c.offset, 1.0, 1e-12) << c.prec << " " << c.fpn;
    }
}

TEST_F(WriterEcho, BlockWithoutSwitchesHasPrec8ScientificNotationAndWantsNothing) {
    auto gid = make_Gid(Switches(), prefix);
    EXPECT_EQ(gid->get_PREC(), 8);
    EXPECT_EQ(gid->get_FPN(), 0);
    EXPECT_EQ(gid->get_Value_Offset(), 0.0);
    EXPECT_TRUE(writers_test::wanted_Types(*gid).empty());
    // Building a writer with every switch off must leave the folder as it was, with no empty
    // result or mesh file.
    EXPECT_FALSE(exists("out.post.res"));
    EXPECT_FALSE(exists("out.post.msh"));
}

// The echo writes GEOM as 0 and APPEND as 1, and leaves out OPT_DESIGN, FPN and
// TEMPERATURE, so a run that reads it back appends to the files and writes no mesh.
TEST_F(WriterEcho, EchoInTheRestartFileMatchesTheBlockFormat) {
    const std::string rule = "!===================================================================\n";
    ASSERT_EQ(rule.size(), 69u);  // "!", 67 "=", newline

    Switches s;
    s.id = 3;
    s.geom = 1;
    s.disp = 1;
    s.stress = 1;
    s.prec = 6;
    s.fpn = 1;
    // OPT_DESIGN, FPN and TEMPERATURE are set here although the expected text has no line for
    // them; left at 0, their absence would show less.
    s.opt_design = 1;
    s.temperature = 1;
    s.support_force = 1;
    s.nodal_director_ref = 1;
    auto first = make_Gid(s, prefix);
    // Turns on the switches that the first writer left off and leaves its DISP, STRESS and support
    // force off. A line that ignored its switch would then be wrong in one of the two blocks.
    Switches t;
    t.id = 12;
    t.pure_grad = 1;
    t.smooth_grad = 1;
    t.design_update = 1;
    t.design_variable = 1;
    t.filter_function = 1;
    t.variable_bound = 1;
    t.domain_decomp = 1;
    t.spread_files = 1;
    t.nodal_director_act = 1;
    auto second = make_Gid(t, prefix);

    RestartFile restart;
    restart.open_New(1, path("echo"));
    std::string text;
    // Both calls add to the same string, so the second block must follow the first without
    // replacing it.
    first->print_Output_Block(text);
    second->print_Output_Block(text);
    restart.append(text);
    restart.close();

    // Each block has rule, blank line, rule both before and after it, so two such frames meet
    // between the blocks. The blanks around the values differ from line to line and belong to the
    // format.
    const std::string expected = rule + "\n" + rule +
                                 "PC-OUT 3 : GID \n"
                                 " GEOM = 0 \n"
                                 " DISP =  1\n"
                                 " STRESS =  1\n"
                                 " PREC =  6\n"
                                 " PURE_GRAD =  0\n"
                                 " SMOOTH_GRAD =  0\n"
                                 " DESIGN_UPDATE =  0\n"
                                 " DESIGN_VARIABLE =  0\n"
                                 " FILTER_FUNCTION =  0\n"
                                 " VARIABLE_BOUND =  0\n"
                                 " DOMAIN_DECOMP =  0\n"
                                 " SPREAD_FILES =  0\n"
                                 " APPEND = 1 \n"
                                 " SUPPORT_FORCE =  1\n"
                                 " NODAL_DIRECTOR_REF = 1\n"
                                 " NODAL_DIRECTOR_ACT = 0\n" +
                                 rule + "\n" + rule +
                                 rule + "\n" + rule +
                                 "PC-OUT 12 : GID \n"
                                 " GEOM = 0 \n"
                                 " DISP =  0\n"
                                 " STRESS =  0\n"
                                 " PREC =  8\n"
                                 " PURE_GRAD =  1\n"
                                 " SMOOTH_GRAD =  1\n"
                                 " DESIGN_UPDATE =  1\n"
                                 " DESIGN_VARIABLE =  1\n"
                                 " FILTER_FUNCTION =  1\n"
                                 " VARIABLE_BOUND =  1\n"
                                 " DOMAIN_DECOMP =  1\n"
                                 " SPREAD_FILES =  1\n"
                                 " APPEND = 1 \n"
                                 " SUPPORT_FORCE =  0\n"
                                 " NODAL_DIRECTOR_REF = 0\n"
                                 " NODAL_DIRECTOR_ACT = 1\n" +
                                 rule + "\n" + rule;
    EXPECT_EQ(read("echo_restart_file_1.dat"), expected);
}

}  // namespace
