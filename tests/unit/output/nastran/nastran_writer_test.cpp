// The Nastran bulk-data writer at its interface: the master file, GRID and
// element cards in 8-character fields, what is left out and why, and the
// result switches.

#include "unit/output/WriterTestSupport.h"

#include "output/nastran/OutputNastran.h"
#include "support/LogCapture.h"

#include <cmath>
#include <cstdlib>
#include <memory>

using writers_test::Switches;

namespace {

// Builds the writer from the switches and hands ownership to the caller. The constructor takes a
// long row of switches by position, many of them plain ints, so two swapped arguments would still
// compile: keep this list in step with the constructor. The value offset is derived from the same
// prec and fpn that are passed on, so the two cannot disagree.
std::unique_ptr<OutputNastran> make_Nastran(const Switches& s, const std::string& prefix) {
    return std::unique_ptr<OutputNastran>(new OutputNastran(
        s.id, s.stem, prefix, s.geom, s.disp, s.stress, s.prec, s.pure_grad, s.smooth_grad, s.design_update,
        s.design_variable, s.filter_function, s.variable_bound, s.opt_design, s.domain_decomp, s.spread_files,
        s.append, s.fpn, OutputBasis::value_Offset_For(s.prec, s.fpn), s.support_force, s.nodal_director_ref,
        s.nodal_director_act, s.temperature));
}

// Switches with only geometry output on. Tests that need more change their own copy.
Switches geometry() {
    Switches s;
    s.geom = 1;
    return s;
}

// Second warning for a dropped node; the first one names the reason.
const std::vector<std::string> kNodeNotGenerated = {"NASTRAN output! Output for this node is not generated!"};

class NastranWriter : public writers_test::ScratchDir {
protected:
    // Splits a written file into lines, so that expected content can be listed card by card.
    std::vector<std::string> lines(const std::string& name) const { return olvex_test::split_lines(read(name)); }
};

TEST_F(NastranWriter, MasterFileHoldsHeaderIncludesAndEnddata) {
    // The returned writer is not kept and is destroyed at the end of this statement. The files
    // checked below therefore exist without any call of write_Output_Files.
    make_Nastran(geometry(), prefix);
    const std::vector<std::string> expected = {"$",
                                               "$  NASTRAN DATA FILE CREATED BY OLVEX ",
                                               "$",
                                               "BEGIN BULK",
                                               "$",
                                               "$",
                                               "$ Elements:",
                                               "INCLUDE " + prefix + "out.elements.nas",
                                               "$",
                                               "$ Nodes:",
                                               "INCLUDE " + prefix + "out.nodes.nas",
                                               "$",
                                               "ENDDATA"};
    EXPECT_EQ(lines("out.master.nas"), expected);
    EXPECT_TRUE(exists("out.nodes.nas"));
    EXPECT_TRUE(exists("out.elements.nas"));

    // With APPEND 1 only the INCLUDE block is appended, and the node and
    // element files are emptied all the same.
    write("out.nodes.nas", "old\n");
    Switches s = geometry();
    s.append = 1;
    make_Nastran(s, prefix);
    std::vector<std::string> appended = expected;
    appended.insert(appended.end(), expected.begin() + 5, expected.begin() + 11);
    EXPECT_EQ(lines("out.master.nas"), appended);
    EXPECT_EQ(read("out.nodes.nas"), "");

    // No switch on: no file at all.
    make_Nastran(Switches(), prefix + "none_");
    EXPECT_FALSE(exists("none_out.master.nas"));
}

TEST_F(NastranWriter, NodeCardsHaveEightCharacterFields) {
    auto w = make_Nastran(geometry(), prefix);
    w->write_Node_Geometry(7, {1.5, 2.0, -2.25}, 0, 0);
    // A second card of one ID in one output is not written (one card per ID).
    w->write_Node_Geometry(7, {1.5, 0.0, -2.25}, 0, 0);
    // An ID of eight digits fills its field completely. Negative zero must lose its sign, and the
    // tiny values take the exponent form without the letter E: -1e-9 becomes -1.000-9 and 1e-20
    // becomes 1.000-20. Full fields touch each other, so only the column positions separate them.
    w->write_Node_Geometry(12345678, {-0.0, -1e-9, 1e-20}, 0, 0);
    w->write_Output_Files();
    const std::vector<std::string> expected = {"$",
                                               "$  BEGIN GRID DATA ",
                                               "$",
                                               "GRID           7         1.50000 2.00000-2.25000",
                                               "GRID    12345678         0.00000-1.000-91.000-20"};
    EXPECT_EQ(lines("out.nodes.nas"), expected);
    // The limit shared through OutputBasis must not refuse an ID that the eight-character field
    // can hold.
    EXPECT_GE(OutputBasis::max_Node_Id, 12345678);
}

TEST(NastranFields, RealFieldsAreEightCharactersWithAPoint) {
    // A field has one place for the sign, one for the point and six for digits. The values sit
    // where rounding adds a digit: 9.999996 becomes 10.0000 with one decimal fewer, and -999.99951
    // becomes -1000.00. So the number of decimals has to follow from the rounded value. -999999.5
    // would round to seven digits and no longer fit, hence -1.000+6.
    const std::pair<double, const char*> cases[] = {
        {9.999996, " 10.0000"},  {99999.96, " 100000."}, {123456.4, " 123456."}, {-99999.7, "-99999.7"},
        {0.0, " 0.00000"},       {-2.25, "-2.25000"},    {1.5, " 1.50000"},      {9.99999, " 9.99999"},
        {12.345678, " 12.3457"}, {-999.99951, "-1000.00"}, {999999.0, " 999999."}, {-999999.0, "-999999."},
        {-0.000004, "-4.000-6"}, {-0.000006, "-6.000-6"}, {54321.06, " 54321.1"},
        // The exponent form where it keeps more digits than the fixed point.
        {1000000.0, "1.0000+6"}, {-999999.5, "-1.000+6"}, {1.5e6, "1.5000+6"}, {-0.00123456, "-1.235-3"},
        {0.012345, "1.2345-2"},  {4e-6, "4.0000-6"},      {1.234e-12, "1.234-12"}, {-2.5e-7, "-2.500-7"}};
    for (const auto& c : cases) {
        std::string field;
        // Stops the test if the value is refused, since the field would then hold nothing worth
        // comparing.
        ASSERT_TRUE(OutputNastran::format_Real_Field(c.first, field)) << c.first;
        EXPECT_EQ(field, c.second) << c.first;
        EXPECT_EQ(field.size(), 8u) << c.first;
    }
    std::string field;
    // NaN has no form as a real field, so the function has to refuse it by its return value.
    EXPECT_FALSE(OutputNastran::format_Real_Field(std::nan(""), field));
}

TEST(NastranFields, IntegerGapsUpToEightDigits) {
    // The gap is eight minus the number of digits, and zero counts as one digit: 0 gives 7, 9999
    // gives 4, 10000 gives 3. The pairs lie mostly on both sides of a power of ten, where an
    // off-by-one would show.
    const std::pair<int, int> cases[] = {{0, 7},       {9, 7},        {10, 6},      {99, 6},      {100, 5},
                                         {9999, 4},    {10000, 3},    {999999, 2},  {1000000, 1}, {9999999, 1},
                                         {10000000, 0}, {99999999, 0}};
    for (const auto& c : cases) {
        // Starts at a value that no row expects, so a call that leaves it unset cannot pass.
        int gap = -1;
        EXPECT_TRUE(OutputNastran::compute_Gap_To_8_Digits(c.first, gap)) << c.first;
        EXPECT_EQ(gap, c.second) << c.first;
    }
    int gap = 0;
    // Nine digits leave no room, which is reported through the return value.
    EXPECT_FALSE(OutputNastran::compute_Gap_To_8_Digits(100000000, gap));
    // Capturing starts only here, so the list below holds just what the negative number causes.
    olvex_test::LogCapture log;
    EXPECT_FALSE(OutputNastran::compute_Gap_To_8_Digits(-1, gap));
    EXPECT_EQ(log.messages("warning"),
              (std::vector<std::string>{"OutputNastran::compute_Gap_To_8_Digits: negative numbers not expected!"}));
}

TEST_F(NastranWriter, NodesThatDoNotFitAreDroppedWithTwoWarnings) {
    auto w = make_Nastran(geometry(), prefix);
    // Starts after construction, so only messages about the cards are collected.
    olvex_test::LogCapture log;
    // A coordinate above 999999 is written in the exponent form.
    w->write_Node_Geometry(8, {1000000.0, 0.0, 0.0}, 0, 0);
    EXPECT_TRUE(log.messages("warning").empty());
    // Empties the capture, so that the next comparison sees the messages of one call only.
    log.clear();
    w->write_Node_Geometry(100000000, {1.0, 0.0, 0.0}, 0, 0);
    EXPECT_EQ(log.messages("warning"),
              (std::vector<std::string>{"OutputNastran::write_Node_Geometry: node ID exceeds limit for",
                                        kNodeNotGenerated[0]}));
    // A valid node after the refused one must still be written. 999999.0 just fits in fixed-point
    // form, with the point as its last character.
    w->write_Node_Geometry(3, {1.0, 999999.0, -4.0}, 0, 0);
    w->write_Output_Files();
    EXPECT_EQ(lines("out.nodes.nas"), (std::vector<std::string>{"$", "$  BEGIN GRID DATA ", "$",
                                                                "GRID           8        1.0000+6 0.00000 0.00000",
                                                                "GRID           3         1.00000 999999.-4.00000"}));
}

TEST_F(NastranWriter, ElementCardsPerPartAndCardType) {
    auto w = make_Nastran(geometry(), prefix);
    olvex_test::LogCapture log;
    // The arguments are the element ID, its nodes, the part name, the part ID and the
    // discretization type, then a last value that is 1 throughout. Type 6 with four nodes gives
    // CQUAD4 and type 3 with three nodes gives CTRIA3. The part ID becomes the property ID on the
    // card.
    w->write_Element_Topology(12, {1, 2, 3, 4}, "plate", 3, 6, 1);
    w->write_Element_Topology(13, {2, 5, 3}, "plate", 3, 3, 1);
    w->write_Element_Topology(14, {5, 6, 7, 8}, "plate", 3, 6, 1);
    // Left out: no card for type 0, none for the NURBS shell (18), none for
    // a 27-node hexahedron (13).
    w->write_Element_Topology(20, {1, 2}, "x", 4, 0, 1);
    w->write_Element_Topology(21, {1, 2, 3, 4}, "x", 4, 18, 1);
    std::vector<int> nodes27;
    // Fills in 27 distinct nodes, so that the element is refused for its type and not for a node
    // list of the wrong length.
    for (int k = 1; k <= 27; ++k) nodes27.push_back(k);
    w->write_Element_Topology(22, nodes27, "x", 4, 13, 1);
    // A pentahedron is stored with its third and sixth node repeated.
    w->write_Element_Topology(30, {1, 2, 3, 3, 4, 5, 6, 6}, "solid", 5, 14, 1);
    // An 8-node hexahedron needs a continuation line.
    w->write_Element_Topology(31, {11, 12, 13, 14, 15, 16, 17, 18}, "solid", 5, 11, 1);
    w->write_Output_Files();
    // Cards are grouped by property ID and then by card type, not in the order of the calls:
    // element 13 comes before 12, and 31 before 30. Within a group the call order remains, as 12
    // and 14 show. The refused elements of part 4 leave no heading behind.
    const std::vector<std::string> expected = {
        "$",
        "$ CTRIA3   elements of property id 3",
        "CTRIA3        13       3       2       5       3",
        "$",
        "$ CQUAD4   elements of property id 3",
        "CQUAD4        12       3       1       2       3       4",
        "CQUAD4        14       3       5       6       7       8",
        "$",
        "$ CHEXA    elements of property id 5",
        "CHEXA         31       5      11      12      13      14      15      16",
        "+             17      18",
        "$",
        "$ CPENTA   elements of property id 5",
        "CPENTA        30       5       1       2       3       4       5       6"};
    EXPECT_EQ(lines("out.elements.nas"), expected);
    // The card name and eight data fields of eight characters make 72 columns. The hexahedron uses
    // all of them for its ID, its property and six nodes, which is why its last two nodes move to
    // the "+" line.
    for (const std::string& line : lines("out.elements.nas")) EXPECT_LE(line.size(), 72u) << line;

    const std::string left_out = "NASTRAN output! Output for this element is not generated!";
    // Type 0 gives two messages only, while types 18 and 13 first bring a warning from
    // specify_Element_Type. The order of the messages is part of the check.
    EXPECT_EQ(log.messages("warning"),
              (std::vector<std::string>{
                  "OutputNastran::write_Element_Topology: discretization type 0 not supported by", left_out,
                  "OutputNastran::specify_Element_Type", "Discretization type not known!",
                  "OutputNastran::write_Element_Topology: discretization type 18 not supported by", left_out,
                  "OutputNastran::specify_Element_Type: NASTRAN does not support hexahedrons",
                  "with more than 20 nodes!",
                  "OutputNastran::write_Element_Topology: discretization type 13 not supported by", left_out}));
}

// Discretization types 7 and 8 have no card in the writer's set: they are
// left out with the warnings of the other types without a card.
TEST_F(NastranWriter, DiscretizationTypesSevenAndEightAreLeftOut) {
    auto w = make_Nastran(geometry(), prefix);
    olvex_test::LogCapture log;
    // Types 7 and 8 come with eight and nine nodes, so the node lists differ in length while the
    // outcome is the same.
    w->write_Element_Topology(40, {1, 2, 3, 4, 5, 6, 7, 8}, "x", 4, 7, 1);
    w->write_Element_Topology(41, {1, 2, 3, 4, 5, 6, 7, 8, 9}, "x", 4, 8, 1);
    w->write_Output_Files();
    // Searching for the bare stem covers every CQUAD card, whatever digit follows it.
    EXPECT_EQ(read("out.elements.nas").find("CQUAD"), std::string::npos) << read("out.elements.nas");
    const std::string left_out = "NASTRAN output! Output for this element is not generated!";
    EXPECT_EQ(log.messages("warning"),
              (std::vector<std::string>{
                  "OutputNastran::specify_Element_Type", "Discretization type not known!",
                  "OutputNastran::write_Element_Topology: discretization type 7 not supported by", left_out,
                  "OutputNastran::specify_Element_Type", "Discretization type not known!",
                  "OutputNastran::write_Element_Topology: discretization type 8 not supported by", left_out}));
}

// Ends the process by a signal. If the report were called, the exit code expected below could not
// occur and the test would fail.
[[noreturn]] void abort_Report(void*) { std::abort(); }

// A file that cannot be written is no reading failure: the report that the
// reading sets (the input not accepted so far) is left out.
TEST_F(NastranWriter, AFileThatCannotBeOpenedLeavesTheReadingReportOut) {
    // EXPECT_EXIT runs the block in a child process, so the sinks and the report set there do not
    // carry over to other tests. The sinks are attached first because the message is matched
    // against what the child writes to stderr.
    EXPECT_EXIT(
        {
            olvex_log::attach_Stderr_Sinks();
            olvex_Set_Fatal_Exit_Report(&abort_Report, nullptr);
            make_Nastran(geometry(), prefix + "missing/");
        },
        ::testing::ExitedWithCode(255), "could not be opened");
}

TEST_F(NastranWriter, ElementsWithIdsThatDoNotFitAreDropped) {
    auto w = make_Nastran(geometry(), prefix);
    struct Case {
        int element_id, part_id;
        std::vector<int> nodes;
        const char* message;
    };
    // Each row has exactly one ID of nine digits, in turn the element, the part and a node, so
    // each message can be tied to its cause.
    const Case cases[] = {
        {100000000, 1, {1, 2, 3, 4}, "OutputNastran::write_Element_Topology: element ID exceeds limit for"},
        {5, 100000000, {1, 2, 3, 4}, "OutputNastran::write_Element_Topology: part ID exceeds limit for"},
        {5, 1, {1, 2, 100000000, 4}, "OutputNastran::write_Element_Topology: node ID exceeds limit for"}};
    for (const Case& c : cases) {
        // A new capture per row keeps the messages of the rows apart.
        olvex_test::LogCapture log;
        w->write_Element_Topology(c.element_id, c.nodes, "p", c.part_id, 6, 1);
        EXPECT_EQ(log.messages("warning"),
                  (std::vector<std::string>{c.message,
                                            "NASTRAN output! Output for this element is not generated!"}));
    }
    w->write_Output_Files();
    // With every element refused, not even a comment heading is written.
    EXPECT_EQ(read("out.elements.nas"), "");
}

TEST_F(NastranWriter, ResultSwitchesWarnAndNodalVectorsGoToAFilePerResultAndStep) {
    Switches s = geometry();
    s.disp = 1;
    s.stress = 1;
    s.support_force = 1;
    olvex_test::LogCapture log;
    auto w = make_Nastran(s, prefix);
    // One warning per result switch, in a fixed order. It does not turn the data type off:
    // displacement and stress are still wanted below.
    EXPECT_EQ(log.messages("warning"),
              (std::vector<std::string>{"OutputNastran::OutputNastran: displacement output not implemented yet!",
                                        "OutputNastran::OutputNastran: stress output not implemented yet!",
                                        "OutputNastran::OutputNastran: Support_Force output not implemented yet!"}));
    EXPECT_TRUE(w->output_Necessary(2));
    EXPECT_TRUE(w->output_Necessary(7));
    log.clear();
    // Support forces are switched on above, yet this writer does not know type 3: the answer is
    // false and a warning follows.
    EXPECT_FALSE(w->output_Necessary(3));
    EXPECT_EQ(log.messages("warning"),
              (std::vector<std::string>{"OutputNastran::output_Necessary: Output type not known!"}));

    // The first argument is the step and the second the node. Step 2 is written between two calls
    // for step 1, so the files below show that the lines are sorted by step. 0.001 takes the
    // exponent form 1.0000-3, because the fixed point would keep fewer digits.
    w->write_Node_Output(1, 4, {0.001, -0.5, 0.0}, 2, "Displacement", "Load Case");
    w->write_Node_Output(2, 4, {0.002, -1.0, 0.0}, 2, "Displacement", "Load Case");
    w->write_Node_Output(1, 5, {0.003, 0.0, 0.0}, 2, "Displacement", "Load Case");
    log.clear();
    // A single number selects the scalar variant, which only warns.
    w->write_Node_Output(1, 5, 1.0, 6, "Temperature Field", "Load Case");
    EXPECT_EQ(log.messages("warning"),
              (std::vector<std::string>{"OutputNastran: no output of scalar nodal data available."}));
    w->write_Output_Files();
    // The file name joins stem, result name and step. The displacements stand where a GRID card
    // has its coordinates.
    EXPECT_EQ(lines("out_Displacement_1.nas"),
              (std::vector<std::string>{"$ Displacement, step 1", "GRID           4        1.0000-3-0.50000 0.00000",
                                        "GRID           5        3.0000-3 0.00000 0.00000"}));
    EXPECT_EQ(lines("out_Displacement_2.nas"),
              (std::vector<std::string>{"$ Displacement, step 2", "GRID           4        2.0000-3-1.00000 0.00000"}));

    std::string echo;
    w->print_Output_Block(echo);
    // Looks for one fragment only, so other parts of the block may change without breaking this
    // test.
    EXPECT_NE(echo.find("PC-OUT 1 : NASTRAN \n"), std::string::npos);
}

TEST_F(NastranWriter, EachSwitchAnswersForItsDataTypes) {
    struct Case {
        int Switches::*field;
        std::vector<int> types;
    };
    // Geometry brings two types and the other switches at most one. The last three rows expect
    // none, because this writer has no data type for those switches.
    const Case cases[] = {{&Switches::geom, {0, 1}},           {&Switches::disp, {2}},
                          {&Switches::stress, {7}},            {&Switches::pure_grad, {8}},
                          {&Switches::smooth_grad, {9}},       {&Switches::design_variable, {10}},
                          {&Switches::filter_function, {11}},  {&Switches::design_update, {13}},
                          {&Switches::variable_bound, {14}},   {&Switches::opt_design, {15}},
                          {&Switches::domain_decomp, {16}},    {&Switches::support_force, {}},
                          {&Switches::nodal_director_ref, {}}, {&Switches::temperature, {}}};
    for (const Case& c : cases) {
        Switches s;
        // The dot binds tighter than the pointer-to-member operator, so this reads as
        // s.*(c.field).
        s.*c.field = 1;
        auto w = make_Nastran(s, prefix);
        // Created after the writer, because some switches already warn during construction and
        // would spoil the count of five.
        olvex_test::LogCapture log;
        EXPECT_EQ(writers_test::wanted_Types(*w), c.types);
        // Codes 3 to 6 and 12 have no switch in this writer: each question warns.
        EXPECT_EQ(log.messages("warning"),
                  std::vector<std::string>(5, "OutputNastran::output_Necessary: Output type not known!"));
    }
}

TEST_F(NastranWriter, GaussPointAndInterfaceDataEndTheRun) {
    Switches s = geometry();
    s.stress = 1;
    auto w = make_Nastran(s, prefix);
    // The expected text is a regular expression, so the parentheses of the function name are
    // escaped; otherwise they would form an empty group and not match.
    OLVEX_EXPECT_FATAL(w->write_GP_Data(6, 1, {{0.0, 0.0}}, 1, boost::numeric::ublas::matrix<double>(1, 1), {0},
                                        "Load Case", 1, 7),
                       "Function OutputNastran::write_GP_Data\\(\\) is not defined yet!");
    OLVEX_EXPECT_FATAL(w->write_interface(nullptr, 1, 0, "a", "b"),
                       "Function OutputNastran::write_interface\\(\\) is not defined yet!");
}

TEST_F(NastranWriter, FilesThatCannotBeOpenedEndTheRun) {
    // Every file in the missing folder would fail to open. The message names the master file, so
    // that one has to be opened first.
    OLVEX_EXPECT_FATAL(make_Nastran(geometry(), prefix + "missing/"),
                       "Error in OutputNastran::OutputNastran:.*missing/out.master.nas' could not be opened");
    auto w = make_Nastran(geometry(), prefix);
    // Gives the flush a card to write into the node file.
    w->write_Node_Geometry(1, {0.0, 0.0, 0.0}, 0, 0);
    // Replaces the node file, opened without trouble during construction, by a folder of the same
    // name. The mkdir runs only if the rm succeeded, and the assertion stops the test if either
    // fails, since the flush could then succeed.
    ASSERT_EQ(std::system(("rm -f '" + path("out.nodes.nas") + "' && mkdir '" + path("out.nodes.nas") + "'").c_str()),
              0);
    OLVEX_EXPECT_FATAL(w->write_Output_Files(),
                       "Error in OutputNastran::write_Output_Files:\n.*out.nodes.nas' could not be opened for writing: Is a directory.\n.*Exit!");
}

}  // namespace
