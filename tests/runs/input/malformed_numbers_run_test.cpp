// Numbers written the way another program or another country writes them
// ("0,3", "0.3d0", "1.5e") and numbers that go on with a stray character:
// where a block reads one real and the character after it cannot go on
// there, the run ends naming the field, the text and its line. Not refused,
// the block ended early and the run ended under a wrong cause ("Compulsory
// variable 'DENS' has been defined 0 times", "Material for part 1 not
// valid"). What the grammar reads on from there (a comma in a list, the next
// keyword without a blank, the next value's sign) reads as before.

#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using olvex_test::run_olvex_on;
using olvex_test::RunResult;
using Lines = std::vector<std::string>;

// An example with some of its text changed: each `from` found once.
struct Edit {
    std::string example;  // path under examples/
    std::vector<std::pair<std::string, std::string>> changes;
    std::string input() const {
        std::string text = olvex_test::example_text(example);
        for (const auto& [from, to] : changes) text = olvex_test::replaced_once(text, from, to);
        return text;
    }
};

}  // namespace

// Each malformed number ends the run with 255 and the field line alone: the
// message the early end of the block used to lead to is not written.
TEST(MalformedNumber, EndsTheRunNamingFieldTextAndLine) {
    const std::string truss = "truss/truss.dat";
    const std::string oscillator = "dynamics/oscillator.dat";
    const std::string snap = "snap-through/snap-through.dat";
    const std::string not_a_number = "not a number!";
    const std::string decimal_point = "not a number! The decimal mark is a point.";
    struct Case {
        std::string example;
        std::string from, to;  // the edit; `to` stands once in the input
        std::string field;
        std::string text;  // the text named
        std::string why;
    };
    const Case cases[] = {
        // EL-MAT
        {truss, "NUE = 0.3", "NUE = 0,3", "NUE", "0,3", decimal_point},
        {truss, "NUE = 0.3", "NUE = 0.3d0", "NUE", "0.3d0", not_a_number},
        {truss, "EMOD = 210000.0", "EMOD = 2.1e5e3", "EMOD", "2.1e5e3", not_a_number},
        // EL-PROP
        {truss, "SIG11 = 0.0", "SIG11 = 0.3%", "SIG11", "0.3%", not_a_number},
        {truss, "AREA = 100.0", "AREA = 1.5e", "AREA", "1.5e", not_a_number},
        // Node coordinates, found while the reader is built
        {truss, "NODE 3 X 1000.0 Y 1000.0", "NODE 3 X 1000.0 Y 3e-1x", "Y", "3e-1x", not_a_number},
        {truss, "NODE 3 X 1000.0 Y 1000.0 Z 0.0", "NODE 3 X 1000.0 Y 1000.0 Z Inf_", "Z", "Inf_", not_a_number},
        {truss, "NODE 2 X 2000.0", "NODE 2 X 2000,0", "X", "2000,0", decimal_point},
        // A node load
        {truss, "VAL = 10000.0", "VAL = 10000,0", "VAL", "10000,0", decimal_point},
        // Analysis fields
        {oscillator, "  BETA = 0.25  GAMMA", "  BETA = 0,25  GAMMA", "BETA", "0,25", decimal_point},
        {oscillator, "  BETA = 0.25  GAMMA = 0.5", "  BETA = 0.25  GAMMA = Inf_", "GAMMA", "Inf_", not_a_number},
        {oscillator, "TIMESTEP = 0.01", "TIMESTEP = 0.01d0", "TIMESTEP", "0.01d0", not_a_number},
        // A list of reals: a comma goes on there, a letter does not.
        {snap, "STEP_LENGTH_CONTROL_REALS = 0.03", "STEP_LENGTH_CONTROL_REALS = 0.03d0", "STEP_LENGTH_CONTROL_REALS",
         "0.03d0", not_a_number},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const std::string input = Edit{c.example, {{c.from, c.to}}}.input();
        const int line = olvex_test::line_Of(input, c.to);
        const RunResult r = run_olvex_on(input, "model.dat");
        EXPECT_EQ(r.exit_status, 255) << r.out_err;
        EXPECT_EQ(r.err_messages(),
                  (Lines{"Error in InputBasis::refuse_Real_Text:",
                         "Field '" + c.field + "' (model.dat line " + std::to_string(line) +
                             ") takes a finite real number: '" + c.text + "' is " + c.why + " Exit!"}))
            << r.out_err;
        EXPECT_EQ(r.out_log.find("starting Solution"), std::string::npos) << "the run went on to solve";
    }
}

// What the grammar reads on from the character after a real reads as it
// did: each spelling gives the results of the usual one.
TEST(MalformedNumber, WhatGoesOnAfterARealReadsAsTheUsualSpelling) {
    const std::string truss = "truss/truss.dat";
    const std::string nurbs = "nurbs_material/nurbs_material.dat";
    const std::string contact = "contact/contact.dat";
    const std::string knots = "  UKNOT = 0.0, 0.0, 1.0, 1.0\n  VKNOT = 0.0, 0.0, 1.0, 1.0\n";
    const std::string point_1 = "CTRLPT 1  -0.1 -0.1 -142.8571428571429  1.0\n  CTRLPT 2   0.1 -0.1   76";
    const std::string load = "D1 = 0.0 D2 = -1.0 D3 = 0.0 VAL = 10000.0";
    // The truss with node 2 held by prescribed zeros in place of its supports.
    auto truss_Nonzero = [&truss](const std::string& node_line) {
        return Edit{truss,
                    {{"  NODE 2 DISP_Y DISP_Z\n", ""},
                     {"  TYPE = BC-DIRICHLET 1\n", "  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n"},
                     {"\nLD-COM 1\n", "\nBC-DIRICHLET 2 : SPC-NONZERO\n" + node_line + "\nLD-COM 1\n"}}};
    };
    struct Case {
        const char* what;
        Edit edit;   // the spelling that must read
        Edit usual;  // the usual spelling of the same values
    };
    const Case cases[] = {
        {"knot lists without blanks after the commas",
         {nurbs, {{knots, "  UKNOT = 0.0,0.0,1.0,1.0\n  VKNOT = 0.0,0.0,1.0,1.0\n"}}},
         {nurbs, {}}},
        // Only the first penalty value is used; the further ones are kept.
        {"a penalty list without a blank after its comma",
         {contact, {{"PENALTY_PARAMETER = 1.0e4", "PENALTY_PARAMETER = 1.0e4,3"}}},
         {contact, {{"PENALTY_PARAMETER = 1.0e4", "PENALTY_PARAMETER = 1.0e4, 3"}}}},
        // The way restart files write prescribed values: "<value>,".
        {"SPC-NONZERO values followed directly by a comma", truss_Nonzero("  NODE 2 DISP_Y = 0.0, DISP_Z = 0.0,\n"),
         truss_Nonzero("  NODE 2 DISP_Y = 0.0 DISP_Z = 0.0\n")},
        {"coordinates followed directly by the next keyword",
         {truss, {{"NODE 3 X 1000.0 Y 1000.0 Z 0.0", "NODE 3 X1000.0Y1000.0Z0.0"}}},
         {truss, {}}},
        {"load directions followed directly by the next keyword",
         {truss, {{load, "D1 = 0.0D2 = -1.0D3 = 0.0VAL = 10000.0"}}},
         {truss, {}}},
        {"control-point values followed directly by the next one's sign",
         {nurbs, {{point_1, "CTRLPT 1 -0.1-0.1-142.8571428571429 1.0\n  CTRLPT 2   0.1 -0.1   76"}}},
         {nurbs, {}}},
        // A word that begins like "nan" or "inf" is a name where a word is read.
        {"a part named nan_1",
         {truss, {{"NAME = truss", "NAME = nan_1"}}},
         {truss, {{"NAME = truss", "NAME = infix"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult usual = run_olvex_on(c.usual.input(), "model.dat");
        const RunResult r = run_olvex_on(c.edit.input(), "model.dat");
        ASSERT_EQ(usual.exit_status, 0) << usual.out_err;
        EXPECT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_EQ(r.out_err, "");
        ASSERT_NE(usual.file("out.post.res").find("\nResult "), std::string::npos);
        EXPECT_EQ(r.file("out.post.res"), usual.file("out.post.res"));
    }
}
