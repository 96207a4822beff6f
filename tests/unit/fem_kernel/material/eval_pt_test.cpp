// Evaluation points: stored vectors by key, the restart line, and the state
// of the elastoplastic point.

#include "fem_kernel/eval_pt/eval_LinInelast/EvalPtElastoplastic.h"
#include "fem_kernel/eval_pt/eval_linelast/EvalPtLinElast.h"
#include "fem_kernel/eval_pt/eval_linelast/EvalPtLinElastOrthotropic.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Drives evaluation points directly, with no material or analysis around them. Each test builds
// its own point, so no state passes between tests. The restart tests fill the point through
// set_Stored_Vector and compare the text of write_Restart_Data exactly, blanks included. The
// elastoplastic test follows one state from the setters, which change only the current values, to
// set_Plastic_variables, which makes them the converged ones. The last test expects a fatal error
// from setters given a wrong size or called on a linear point.
typedef EvalPtBasis::Vector Vector;

Vector vec(std::initializer_list<double> values) {
    Vector v(values.size());
    size_t i = 0;
    for (double x : values) v(i++) = x;
    return v;
}

// A std::vector lets EXPECT_EQ compare length and entries in one exact check.
std::vector<double> as_Std(const Vector& v) {
    return std::vector<double>(v.begin(), v.end());
}

// Values(3, 0.0) means three zeros, while Values{0.1, 0.2, 0.3} lists entries. The braced form
// needs extra parentheses inside a macro, or its commas would split the macro's arguments.
typedef std::vector<double> Values;

// Compared as a whole with the logged warning, so the four colons and the wording must match the
// logged text exactly.
const char* const kUnknownKey = "EvalPtBasis::::write_Restart_Data: Result type not known!";

}  // namespace

TEST(EvalPt, StoredVectorsByKey) {
    EvalPtLinElast pt(4, 1, 0);
    EXPECT_EQ(pt.get_ID(), 4);
    EXPECT_EQ(pt.get_Material_Mode(), 1);
    EXPECT_EQ(pt.get_Conjungate_Work_Pair(), 0);

    Vector out = vec({1.0, 2.0});
    EXPECT_FALSE(pt.get_Stored_Vector(0, out));
    EXPECT_EQ(out.size(), 0u);  // emptied, although it held values

    pt.set_Stored_Vector(0, vec({1.0, 2.0, 3.0}));
    pt.set_Stored_Vector(0, vec({4.0, 5.0}));  // replaces
    pt.set_Stored_Vector(3, vec({9.0}));
    // A length of 2 instead of 3 or 5 shows that the second vector under key 0 neither merged with
    // nor extended the first.
    ASSERT_TRUE(pt.get_Stored_Vector(0, out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_DOUBLE_EQ(out(0), 4.0);
    EXPECT_DOUBLE_EQ(out(1), 5.0);
    ASSERT_TRUE(pt.get_Stored_Vector(3, out));
    EXPECT_EQ(out.size(), 1u);

    // The point keeps its own copy.
    out(0) = -1.0;
    pt.get_Stored_Vector(3, out);
    EXPECT_DOUBLE_EQ(out(0), 9.0);

    pt.clear_Stored_Vectors();
    EXPECT_FALSE(pt.get_Stored_Vector(0, out));
    EXPECT_FALSE(pt.get_Stored_Vector(3, out));
}

TEST(EvalPt, RestartLine) {
    olvex_test::LogCapture log;
    EvalPtLinElast pt(2, 1, 0);
    std::string text = "before\n";
    // The text is appended to, so "before" survives, and callers who want a single line must clear
    // the string first. A point with nothing stored writes only its number.
    pt.write_Restart_Data(text);
    EXPECT_EQ(text, "before\n EVAL_PT =  2\n");

    pt.set_Stored_Vector(0, vec({12.5, 250.0, 0.0}));
    text.clear();
    pt.write_Restart_Data(text);
    // Each value brings its own two leading blanks after "= ", which is why three blanks stand
    // before 12.5 and one remains when the vector is empty.
    EXPECT_EQ(text, " EVAL_PT =  2  PRE_FOFI =   12.5  250  0\n");

    // Twelve significant digits, general format.
    pt.set_Stored_Vector(0, vec({1.0 / 3.0, -2.5e-7, 123456789012345.0}));
    text.clear();
    pt.write_Restart_Data(text);
    EXPECT_EQ(text, " EVAL_PT =  2  PRE_FOFI =   0.333333333333  -2.5e-07  1.23456789012e+14\n");

    // An empty key-0 vector.
    pt.set_Stored_Vector(0, Vector());
    text.clear();
    pt.write_Restart_Data(text);
    EXPECT_EQ(text, " EVAL_PT =  2  PRE_FOFI = \n");
    EXPECT_TRUE(log.messages("warning").empty());
}

TEST(EvalPt, RestartLineSkipsUnknownKeysWithAWarningEach) {
    olvex_test::LogCapture log;
    EvalPtLinElast pt(0, 1, 0);
    // Key 7 has no entry in the restart line: it is left out with a warning, while key 0 is still
    // written.
    pt.set_Stored_Vector(7, vec({1.0}));
    pt.set_Stored_Vector(0, vec({3.0, 4.0}));
    std::string text;
    pt.write_Restart_Data(text);
    EXPECT_EQ(text, " EVAL_PT =  0  PRE_FOFI =   3  4\n");
    EXPECT_EQ(log.messages("warning"), std::vector<std::string>{kUnknownKey});

    log.clear();
    // Key 7 is still stored, so this write meets two unknown keys and warns twice, although the
    // log was emptied in between.
    pt.set_Stored_Vector(-1, vec({2.0}));
    text.clear();
    pt.write_Restart_Data(text);
    EXPECT_EQ(text, " EVAL_PT =  0  PRE_FOFI =   3  4\n");
    EXPECT_EQ(log.messages("warning"), (std::vector<std::string>{kUnknownKey, kUnknownKey}));
}

TEST(EvalPt, StoredVectorsGivenAtConstruction) {
    EvalPtBasis::StoredVectors stored;
    stored[0] = vec({1.0, 2.0, 3.0});
    EvalPtLinElastOrthotropic pt(5, 1, 0, stored);
    Vector out;
    ASSERT_TRUE(pt.get_Stored_Vector(0, out));
    EXPECT_DOUBLE_EQ(out(2), 3.0);
    std::string text;
    pt.write_Restart_Data(text);
    EXPECT_EQ(text, " EVAL_PT =  5  PRE_FOFI =   1  2  3\n");
}

TEST(EvalPtElastoplastic, StartsNearZeroAndCommitsOnlyOnRequest) {
    EvalPtElastoplastic pt(1, 1, 0);
    Vector v;
    // A start value that no getter should return, so a getter that leaves it untouched is noticed.
    double s = -1.0;
    pt.get_Plastic_variables(v, s);
    EXPECT_EQ(as_Std(v), Values(3, 0.0));
    EXPECT_EQ(s, 1e-14);
    pt.get_Plastic_Multiplier(s);
    EXPECT_EQ(s, 1e-14);
    pt.get_Equivalent_Plastic_Strain(s);
    EXPECT_EQ(s, 1e-14);
    pt.get_Strain(v);
    EXPECT_EQ(as_Std(v), Values(3, 0.0));

    pt.set_Strain(vec({0.1, 0.2, 0.3}));
    pt.set_Plastic_Strain(vec({0.01, 0.02, 0.03}));
    pt.set_Plastic_Multiplier(0.5);
    pt.set_Equivalent_Plastic_Strain(0.04);
    pt.get_Strain(v);
    EXPECT_EQ(as_Std(v), (Values{0.1, 0.2, 0.3}));
    pt.get_Plastic_Strain(v);
    EXPECT_EQ(as_Std(v), (Values{0.01, 0.02, 0.03}));
    pt.get_Plastic_Multiplier(s);
    EXPECT_EQ(s, 0.5);

    // The converged state is still the initial one ...
    pt.get_Plastic_variables(v, s);
    EXPECT_EQ(as_Std(v), Values(3, 0.0));
    EXPECT_EQ(s, 1e-14);

    // ... until the analysis commits the current state.
    Vector plastic;
    double equivalent = 0.0;
    pt.get_Plastic_Strain(plastic);
    pt.get_Equivalent_Plastic_Strain(equivalent);
    // Only the plastic strain and the equivalent plastic strain are handed over. Both have to be
    // read from the current state first, since the call takes its values from the caller.
    pt.set_Plastic_variables(plastic, equivalent);
    pt.get_Plastic_variables(v, s);
    EXPECT_EQ(as_Std(v), (Values{0.01, 0.02, 0.03}));
    EXPECT_EQ(s, 0.04);

    // Stored vectors work as on every point.
    pt.set_Stored_Vector(0, vec({1.0}));
    std::string text;
    pt.write_Restart_Data(text);
    EXPECT_EQ(text, " EVAL_PT =  1  PRE_FOFI =   1\n");
}

TEST(EvalPtDeath, SettersRefuseWrongSizesAndLinearPointsHaveNoStrain) {
    // In mode 1 the strain vectors have three entries, so lengths 6, 2 and 0 must all be refused.
    EvalPtElastoplastic pt(1, 1, 0);
    const char* const kSize = "GL-Strain tensor does not match with the chosen material mode";
    OLVEX_EXPECT_FATAL(pt.set_Plastic_Strain(Vector(6, 0.0)), kSize);
    OLVEX_EXPECT_FATAL(pt.set_Strain(Vector(2, 0.0)), kSize);
    OLVEX_EXPECT_FATAL(pt.set_Plastic_variables(Vector(), 0.0), kSize);

    EvalPtLinElast lin(0, 1, 0);
    OLVEX_EXPECT_FATAL(lin.set_Strain(Vector(3, 0.0)),
                       "Error in EvalPtLinElast::set_Strain.*"
                       "Not defined yet - please update your material.*Exit!!");
    EvalPtLinElastOrthotropic ortho(0, 1, 0);
    OLVEX_EXPECT_FATAL(ortho.set_Strain(Vector(3, 0.0)),
                       "Not defined yet - please update your material.*Exit!!");
}
