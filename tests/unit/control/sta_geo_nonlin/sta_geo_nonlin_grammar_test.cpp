// The fields of the nonlinear static analysis block: keyword values, the
// lists that stay on their line, and where a field that breaks the form
// ends the block.

#include "input/olvex/InputOlvex_Analysis_StaGeoNonlin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace olvex_grammar;

namespace {

// Parses as many fields as match; returns the text that is left.
std::string parse_Fields(StaGeoNonlinTables& t, const std::string& text) {
    VRule fields = +sta_Geo_Nonlin_Field(t);
    const char* first = text.c_str();
    const char* last = first + text.size();
    sp::parse_info<const char*> info = sp::parse(first, last, fields);
    return std::string(info.hit ? info.stop : first, last);
}

}  // namespace

TEST(StaGeoNonLinGrammar, ListsStayOnTheirLineAndEndAtABlankBeforeAComma) {
    struct Case {
        std::string text;
        std::vector<double> reals;
        std::vector<int> ints;
        std::string rest;
    };
    const std::vector<Case> cases = {
        {"STEP_LENGTH_CONTROL_REALS = 1.0, 0.5, 2\n", {1.0, 0.5, 2.0}, {}, ""},
        {"STEP_LENGTH_CONTROL_REALS = 1.0,0.5,2\n", {1.0, 0.5, 2.0}, {}, ""},  // a comma right after a value
        {"STEP_LENGTH_CONTROL_REALS = 1.0, 0.5 , 2\n", {1.0, 0.5}, {}, ", 2\n"},
        {"STEP_LENGTH_CONTROL_INTS = 4, 5,\n 6\n", {}, {4, 5}, ",\n 6\n"},
        {"STEP_LENGTH_CONTROL_INTS = 4, 5\n , 6\n", {}, {4, 5}, ", 6\n"},
        {"STEP_LENGTH_CONTROL_INTS = 7 ,8\n", {}, {7, 8}, ""},  // a blank after the first value is allowed
    };
    for (const Case& c : cases) {
        StaGeoNonlinTables t;
        EXPECT_EQ(parse_Fields(t, c.text), c.rest) << c.text;
        EXPECT_EQ(t.real_lists.value("STEP_LENGTH_CONTROL_REALS"), c.reals) << c.text;
        EXPECT_EQ(t.int_lists.value("STEP_LENGTH_CONTROL_INTS"), c.ints) << c.text;
        EXPECT_EQ(t.real_lists.count("STEP_LENGTH_CONTROL_REALS") + t.int_lists.count("STEP_LENGTH_CONTROL_INTS"), 1);
    }
}

TEST(StaGeoNonLinGrammar, FieldsFillTheirEntries) {
    StaGeoNonlinTables t;
    EXPECT_EQ(parse_Fields(t, "  SOLVER = PC-SOLVER 2 PATHCONTROL = ARCLENGTH\n  PATHCONTROL = FORCE\n"
                              "  STEP_LENGTH_CONTROL = CRISFIELD_RAMM  CONTACT = CONTACT 1\n"
                              "  TRACED_NODAL_DOF = DIR_DIFF_SHELL8_Z  CONTROLED_NODE = 12\n"
                              "  IMPERFECTION_MODES = 3, 1, 3  IMPERFECTION_SIZE = -0.5\n"
                              "  EQUILIBRIUM_ACCURACY = 1e-8  EIGEN_SOLVER = PC-SOLVER 4\n"),
              "");
    EXPECT_EQ(t.ints.count("SOLVER_ID"), 1);
    EXPECT_EQ(t.ints.value("SOLVER_ID"), 2);
    EXPECT_EQ(t.ints.count("SOLVER"), 0);
    EXPECT_EQ(t.strings.count("PATHCONTROL"), 2);
    EXPECT_EQ(t.strings.value("PATHCONTROL"), "FORCE");
    EXPECT_EQ(t.strings.value("STEP_LENGTH_CONTROL"), "CRISFIELD_RAMM");
    EXPECT_EQ(t.ints.value("CONTACT"), 1);
    EXPECT_EQ(t.strings.value("TRACED_NODAL_DOF"), "DIR_DIFF_SHELL8_Z");
    EXPECT_EQ(t.ints.value("CONTROLED_NODE"), 12);
    EXPECT_EQ(t.int_lists.value("IMPERFECTION_MODES"), (std::vector<int>{3, 1, 3}));
    EXPECT_EQ(t.doubles.value("IMPERFECTION_SIZE"), -0.5);
    EXPECT_EQ(t.doubles.value("EQUILIBRIUM_ACCURACY"), 1e-8);
    EXPECT_EQ(t.ints.value("EIGEN_SOLVER"), 4);

    // A value outside the set, or in lower case, starts no field; a
    // PATHCONTROL word outside the set is kept apart, for the action to name.
    for (const char* text : {"PATHCONTROL = force\n", "PATHCONTROL = LOAD\n"}) {
        StaGeoNonlinTables u;
        EXPECT_EQ(parse_Fields(u, text), "");
        EXPECT_EQ(u.strings.count("PATHCONTROL"), 0);
        EXPECT_EQ(u.strings.count(other_Value_Key("PATHCONTROL")), 1);
    }
    for (const char* text : {"TRACED_NODAL_DOF = ROT_X\n", "STEP_LENGTH_CONTROL = ADAPTIVE\n"}) {
        StaGeoNonlinTables u;
        EXPECT_EQ(parse_Fields(u, text), text);
        EXPECT_EQ(u.strings.count("PATHCONTROL") + u.strings.count("TRACED_NODAL_DOF") +
                      u.strings.count("STEP_LENGTH_CONTROL"),
                  0);
    }
}
