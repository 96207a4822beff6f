// The fields of the pneumatic-structure analysis block.

#include "input/olvex/InputOlvex_Pneumatic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace olvex_grammar;

namespace {

// Parses as many fields as match; returns the text that is left.
std::string parse_Fields(PneumaticTables& t, const std::string& text) {
    // One or more fields. The rule fills t as it matches, so the tables must outlive the parse.
    VRule fields = +pneumatic_Field(t);
    const char* first = text.c_str();
    const char* last = first + text.size();
    sp::parse_info<const char*> info = sp::parse(first, last, fields);
    // Without a match the whole text is returned, wherever the parser stopped.
    return std::string(info.hit ? info.stop : first, last);
}

}  // namespace

TEST(PneumaticGrammar, ListsEndAtABlankBeforeACommaAndFieldsFillTheirEntries) {
    struct Case {
        std::string text;
        std::vector<int> ints;
        std::string rest;
    };
    // The blank before the first comma is accepted, the one before the second ends the list: 1 and
    // 2 are kept and ", 3" is left. A blank after a comma does no harm.
    for (const Case& c : std::vector<Case>{{"STEP_LENGTH_CONTROL_INTS = 1 , 2 , 3\n", {1, 2}, ", 3\n"},
                                           {"STEP_LENGTH_CONTROL_INTS = 1,2,3\n", {1, 2, 3}, ""},
                                           {"STEP_LENGTH_CONTROL_INTS = 1, 2, 3\n", {1, 2, 3}, ""}}) {
        PneumaticTables t;
        EXPECT_EQ(parse_Fields(t, c.text), c.rest) << c.text;
        EXPECT_EQ(t.int_lists.value("STEP_LENGTH_CONTROL_INTS"), c.ints) << c.text;
    }

    PneumaticTables t;
    // Several fields may share a line. The last value shows a prefix match: DISP_X is taken from
    // DISP_XY, and the parse stops at the "Y".
    EXPECT_EQ(parse_Fields(t, "  SOLVER = PC-SOLVER 2 PATHCONTROL = FORCE\n  PATHCONTROL = FSI\n"
                              "  NUM_CHAMBER = 3  SPECIFIC_PROBLEM = DFG_TENT  EIGEN_SOLVER = PC-SOLVER 4\n"
                              "  STEP_LENGTH_CONTROL_REALS = 0.5\n  STEP_LENGTH_CONTROL_REALS = 2\n"
                              "  TRACED_NODAL_DOF = DISP_XY\n"),
              "Y\n");
    EXPECT_EQ(t.ints.value("SOLVER_ID"), 2);
    // Both entries are counted, while the value is that of the later one. The count lets a caller
    // notice a repeated field.
    EXPECT_EQ(t.strings.count("PATHCONTROL"), 2);
    EXPECT_EQ(t.strings.value("PATHCONTROL"), "FSI");
    EXPECT_EQ(t.ints.value("NUM_CHAMBER"), 3);
    EXPECT_EQ(t.strings.value("SPECIFIC_PROBLEM"), "DFG_TENT");
    EXPECT_EQ(t.ints.value("EIGEN_SOLVER"), 4);
    // A repeated list field appends its values instead of replacing the earlier ones.
    EXPECT_EQ(t.real_lists.count("STEP_LENGTH_CONTROL_REALS"), 2);
    EXPECT_EQ(t.real_lists.value("STEP_LENGTH_CONTROL_REALS"), (std::vector<double>{0.5, 2.0}));
    EXPECT_EQ(t.strings.value("TRACED_NODAL_DOF"), "DISP_X");

    // Neither the eigenvalue nor the contact fields of nonlinear statics.
    for (const char* text : {"SIMULTANEOUS_EIGENVALUE_ANALYSIS = 1\n", "CONTACT = CONTACT 1\n"}) {
        // Fresh tables and an unchanged text: the first field already fails to match, so nothing
        // is consumed.
        PneumaticTables u;
        EXPECT_EQ(parse_Fields(u, text), text);
    }
}
