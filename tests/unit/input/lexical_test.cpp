// The lexical elements and composition rules shared by every section grammar,
// and the comment stripping of the text buffer.

#include "input/KeywordTable.h"
#include "input/olvex/GrammarCommon.h"
#include "input/olvex/InputOlvex.h"
#include "unit/input/ReaderFixture.h"
#include "output/LogSinks.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace olvex_grammar;

namespace {

// Length of the match of `p` at the start of `text`, or -1 for no match.
template <class P>
long match_Length(const P& p, const std::string& text) {
    const char* first = text.data();
    sp::parse_info<const char*> info = sp::parse(first, first + text.size(), p);
    return info.hit ? static_cast<long>(info.stop - first) : -1;
}

struct LexCase {
    const char* element;
    std::string text;
    long length;  // characters matched, -1 for no match
};

}  // namespace

TEST(Lexical, ElementsMatchExactlyTheirText) {
    Rule rules[] = {Rule(blanks()),    Rule(white_space()), Rule(line_end()), Rule(rest_of_line()),
                    Rule(word()),      Rule(non_empty_word()), Rule(integer()), Rule(real())};
    const char* names[] = {"blanks", "white space", "line end", "rest of line",
                           "word",   "non-empty word", "integer", "real"};
    const LexCase cases[] = {
        {"blanks", " \t x", 3},
        {"blanks", "\n", 0},
        {"white space", " \n\r\n\t\v\fx", 7},
        {"line end", "\n", 1},
        {"line end", "\r\n", 2},
        {"line end", "\r", 1},
        {"line end", " \n", -1},
        {"rest of line", "abc def\r\nx", 7},
        {"rest of line", "abc\rx", 3},
        {"word", "a.b/c=1 x", 7},
        {"word", " x", 0},
        {"word", "ab\xe4x", 2},
        {"non-empty word", " x", -1},
        {"integer", "2147483647", 10},
        {"integer", "-2147483648", 11},
        {"integer", "+12x", 3},
        {"integer", "x1", -1},
        {"integer", "-x", -1},
        {"integer", "2e", 1},            // an "e" without digits is no exponent
        {"integer", "2e+x", 1},
        {"integer", "5-6", 1},           // a range goes on with "-"
        {"real", ".5", 2},
        {"real", "5.", 2},
        {"real", "-5", 2},
        {"real", "1.25e-3 ", 7},
        {"real", "2E+2", 4},
        {"real", "1e", -1},              // an "e" without digits fails the real
        {"real", "1.0e+", -1},
        {"real", ".", -1},
        {"real", "e5", -1},
        {"real", "1e-999", 6},           // too small for a double: read as 0
        {"real", "0x12", 1},             // no hexadecimal form
        {"real", "info", -1},            // a word that begins like "inf" is none
        {"real", "nano 1", -1},
        {"real", "+.5e2x", 5},
    };
    for (const LexCase& c : cases) {
        int i = 0;
        while (std::string(names[i]) != c.element) ++i;
        EXPECT_EQ(match_Length(rules[i], c.text), c.length) << c.element << " on \"" << c.text << "\"";
    }
}

// Where an integer is read, a real or digits that do not fit an int end the
// run: read as a shorter integer (or not at all) they used to end the field
// list there, and the fields after them were reported as missing.
TEST(LexicalDeathTest, IntegerTextThatIsARealOrTooLargeEndsTheRun) {
    olvex_log::attach_Stderr_Sinks();
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"1.5", "The value takes an integer: '1.5' is a real number!"},
        {"5.", "The value takes an integer: '5.' is a real number!"},
        {"2e1 ", "The value takes an integer: '2e1' is a real number!"},
        {"-3.0E-2,", "The value takes an integer: '-3.0E-2' is a real number!"},
        {"2147483648", "The value takes an integer from -2147483648 to 2147483647: '2147483648' is out of that range!"},
        {"-2147483649", "The value takes an integer from -2147483648 to 2147483647: '-2147483649' is out of that "
                        "range!"},
        {"99999999999999999999999", "'99999999999999999999999' is out of that range!"},
    };
    for (const Case& c : cases)
        OLVEX_EXPECT_FATAL(match_Length(integer(), c.text),
                           "Error in InputBasis::refuse_Integer_Text:\n.*" + c.message);
}

// Where a real is read, text that is no finite number ends the run: not
// matched, it used to end the field list there, and the field was reported
// as given 0 times (or its block, or a node, as missing).
TEST(LexicalDeathTest, RealTextThatIsNoFiniteNumberEndsTheRun) {
    olvex_log::attach_Stderr_Sinks();
    struct Case {
        std::string text;
        std::string message;
    };
    const std::string finite = "The value takes a finite real number: '";
    const Case cases[] = {
        {"nan", finite + "nan' is not finite!"},
        {"-NaN ", finite + "-NaN' is not finite!"},
        {"+inf\n", finite + "\\+inf' is not finite!"},
        {"Infinity,", finite + "Infinity' is not finite!"},
        {"nan(1)", finite + "nan' is not finite!"},
        // The largest double is about 1.8e308.
        {"1e400", finite + "1e400' is too large for a real \\(at most about 1.8e308\\)!"},
        {"-1e999 ", finite + "-1e999' is too large for a real"},
        {"1.5.5", finite + "1.5.5' is not a number!"},
        {"2..5e1 x", finite + "2..5e1' is not a number!"},
        {"1e5.5", finite + "1e5.5' is not a number!"},
    };
    for (const Case& c : cases)
        OLVEX_EXPECT_FATAL(match_Length(real(), c.text), "Error in InputBasis::refuse_Real_Text:\n.*" + c.message);
}

// In a reader's text the report names the field as the line writes it and
// the line; the section grammars all read their integers through the one
// element.
using ReaderDeathTest = ReaderTest;
TEST_F(ReaderDeathTest, IntegerTextThatIsNoIntegerNamesItsFieldAndLine) {
    struct Case {
        const char* what;
        std::string text;
        void (InputOlvex::*section)();
        std::string message;
    };
    const std::string real = " takes an integer: '";
    const Case cases[] = {
        {"a field", "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  NUM_STEP = 2e1\n", &InputOlvex::read_Analyses,
         "Field 'NUM_STEP' \\(.*m.dat line 2\\)" + real + "2e1' is a real number!"},
        {"a field without blanks", "PC-SOLVER 2 : EIGEN_SUBSPACE_IT\n  REL_TOLERANCE=1e-9 MAX_NUM_ITER=+2.\n",
         &InputOlvex::read_Solvers, "Field 'MAX_NUM_ITER' \\(.*m.dat line 2\\)" + real + "\\+2.' is a real number!"},
        {"a reference", "PC-ANALYSIS 1 : STA_GEO_NONLIN\n\n  SOLVER = PC-SOLVER 1.5\n", &InputOlvex::read_Analyses,
         "Field 'SOLVER = PC-SOLVER' \\(.*m.dat line 3\\)" + real + "1.5' is a real number!"},
        {"a later value of a list", "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1, 2E+1\n", &InputOlvex::read_Domains,
         "Field 'ELEMENTS = EL-TOP' \\(.*m.dat line 2\\)" + real + "2E\\+1' is a real number!"},
        {"a block ID", "\nCONTROL-ACT 99999999999\n  TYPE = LD-NODE 1\n", &InputOlvex::read_Actuators,
         "Field 'CONTROL-ACT' \\(.*m.dat line 2\\) takes an integer from -2147483648 to 2147483647: '99999999999' is "
         "out of that range!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OLVEX_EXPECT_FATAL((reader_On(c.text)->*c.section)(), "Error in InputBasis::refuse_Integer_Text:\n.*" + c.message);
    }
}

// The real counterpart: every section reads its reals through the one
// element, so the report names the field as the line writes it.
TEST_F(ReaderDeathTest, RealTextThatIsNoFiniteNumberNamesItsFieldAndLine) {
    struct Case {
        const char* what;
        std::string text;
        std::function<void(InputOlvex*)> section;
        std::string message;
    };
    const std::string finite = " takes a finite real number: '";
    const Case cases[] = {
        {"a field among others", "PC-ANALYSIS 3 : DYNAMIC\n  ALGORITHM = NEWMARK_LIN\n  BETA = nan  GAMMA = 0.5\n",
         [](InputOlvex* r) { r->read_Analyses(); }, "Field 'BETA' \\(.*m.dat line 3\\)" + finite + "nan' is not finite!"},
        {"a material field", "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1e400  NUE = 0.0  DENS = 0.0\n",
         [](InputOlvex* r) { r->read_Materials(); },
         "Field 'EMOD' \\(.*m.dat line 2\\)" + finite + "1e400' is too large for a real"},
        // Node blocks are found while the reader is built.
        {"a coordinate", "ND-COOR\n  NODE 23 X 1.5.5 Y 0.0 Z 0.0\n", [](InputOlvex*) {},
         "Field 'X' \\(.*m.dat line 2\\)" + finite + "1.5.5' is not a number!"},
        {"a stored DOF value", "ND-COOR\n  NODE 23 X 0 Y 0 Z 0\n    DOF = DISP_Z  UPD_REF = 0.0  DISP = -inf\n",
         [](InputOlvex* r) { r->read_Nodes(false); },
         "Field 'DISP' \\(.*m.dat line 3\\)" + finite + "-inf' is not finite!"},
        {"a later value of a list", "ND-COOR\n  NODE 23 X 0 Y 0 Z 0\n    GEOM_UPD 0.0 NaN 0.0\n",
         [](InputOlvex* r) { r->read_Nodes(false); },
         "Field 'GEOM_UPD' \\(.*m.dat line 3\\)" + finite + "NaN' is not finite!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OLVEX_EXPECT_FATAL(c.section(reader_On(c.text)), "Error in InputBasis::refuse_Real_Text:\n.*" + c.message);
    }
}

// At its place in a block a real also looks at the character after it:
// where the block cannot go on with that character, the run ends naming the
// text up to the next blank (read as a shorter number, the block ended there
// and the run ended later under a wrong cause). Text that starts like a real
// but is none ends the run wherever a real stands.
TEST(LexicalDeathTest, PlacedRealThatItsPlaceCannotGoOnWithEndsTheRun) {
    olvex_log::attach_Stderr_Sinks();
    struct Case {
        std::string text;
        Then then;
        std::string message;
    };
    const std::string number = "The value takes a finite real number: '";
    const Case cases[] = {
        {"0,3 ", then_Keyword, number + "0,3' is not a number! The decimal mark is a point."},
        {"-1,5e2\n", then_Line_End, number + "-1,5e2' is not a number! The decimal mark is a point."},
        // One value followed by a comma and the next keyword: a digit after
        // the comma makes it a decimal comma.
        {"0,5 DISP_Y", Then{true, ",", true}, number + "0,5' is not a number! The decimal mark is a point."},
        // A comma that no digit follows is no decimal comma.
        {"0,x", then_Keyword, number + "0,x' is not a number! Exit!"},
        {"0.3d0", then_Keyword, number + "0.3d0' is not a number!"},
        {"3e-1x Y", then_Before("Y"), number + "3e-1x' is not a number!"},
        {"0.3%", then_List, number + "0.3%' is not a number!"},
        {"2.1e5e3", then_Keyword, number + "2.1e5e3' is not a number!"},
        // An upper-case letter may start the next keyword, a lower-case one not.
        {"1.0x", then_Keyword, number + "1.0x' is not a number!"},
        // A sign goes on only where the next value may follow directly.
        {"1-2", then_List, number + "1-2' is not a number!"},
        {"1.0Z", then_Before("Y"), number + "1.0Z' is not a number!"},
        // Never a real, wherever it stands.
        {"1.5e", then_Real, number + "1.5e' is not a number!"},
        {"1.5E+ ", then_Keyword, number + "1.5E\\+' is not a number!"},
        {"Inf_", then_Keyword, number + "Inf_' is not a number!"},
        {"-nan_1,", then_List, number + "-nan_1,' is not a number!"},
        // What the lexical element refused stays refused.
        {"nan", then_Keyword, number + "nan' is not finite!"},
        {"1.5.5", then_Keyword, number + "1.5.5' is not a number!"},
    };
    for (const Case& c : cases)
        OLVEX_EXPECT_FATAL(match_Length(real(c.then), c.text),
                           "Error in InputBasis::refuse_Real_Text:\n.*" + c.message);
}

// What its place goes on with is left to the block: a comma in a list, the
// next keyword, the next value's sign, white space.
TEST(Lexical, PlacedRealLeavesWhatItsPlaceGoesOnWith) {
    struct Case {
        std::string text;
        Then then;
        long length;
    };
    const Case cases[] = {
        {"0,3", then_List, 1},               // two values of a list
        {"0.5,", Then{true, ",", true}, 3},  // a prescribed value and its comma
        {"0.5, 1", Then{true, ",", true}, 3},
        {"1-2.5", then_Real, 1},  // the next control-point value
        {"0.0Y1.0", then_Before("Y"), 3},
        {"0.0D2 = 1", then_Before("D2"), 3},
        {"0.3DENS = 1", then_Keyword, 3},
        {"2.5 x", then_Keyword, 3},
        {"2.5\n", then_Line_End, 3},
        {"2.5", then_Line_End, 3},  // the end of the text
        {"x", then_Keyword, -1},    // no real: the block decides
        {"", then_Keyword, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(match_Length(real(c.then), c.text), c.length) << c.text;
    // The lexical element alone reads the number and leaves the rest.
    EXPECT_EQ(match_Length(real(), "0.3d0"), 3);
    EXPECT_EQ(match_Length(real(), "1.5e"), -1);
    EXPECT_EQ(match_Length(real(), "Inf_"), -1);
}

// In a reader's text the malformed number names its field and line, in the
// sections whose reals stand in lines of their own shape.
TEST_F(ReaderDeathTest, MalformedNumberNamesItsFieldTextAndLine) {
    struct Case {
        const char* what;
        std::string text;
        std::function<void(InputOlvex*)> section;
        std::string message;
    };
    const std::string number = " takes a finite real number: '";
    const Case cases[] = {
        {"a curve time", "LD-CURVE 1\n  TYPE = DISCRETE\n  TIME = 0,5 VAL = 1.0\n",
         [](InputOlvex* r) { r->read_Load_Curves(); },
         "Field 'TIME' \\(.*m.dat line 3\\)" + number + "0,5' is not a number! The decimal mark is a point."},
        {"a control point", "CTRL_PTS_DEF 1\n  CTRLPT 1 0.0 0.1d0 0.0 1.0\n",
         [](InputOlvex* r) { r->read_Ctrl_Points(); }, "Field 'CTRLPT' \\(.*m.dat line 2\\)" + number + "0.1d0'"},
        {"a knot", "NURBS_SETUP 1 : NURBS_SETUP_1D\n  RDIM = 3  NCTRL = 1  PDEG = 1\n  UKNOT = 0.0, 0.0, 1.0;1.0\n",
         [](InputOlvex* r) { r->read_Nurbs_Setups(); }, "Field 'UKNOT' \\(.*m.dat line 3\\)" + number + "1.0;1.0'"},
        {"a stress-strain point",
         "EL-MAT 1 : MULTI_LIN_ELAST_ISOTROPIC\n  DENS = 0.0\n  POINT 1 STRESS = 1.0x STRAIN = 0.1\n",
         [](InputOlvex* r) { r->read_Materials(); }, "Field 'STRESS' \\(.*m.dat line 3\\)" + number + "1.0x'"},
        {"a prescribed value", "BC-DIRICHLET 2 : SPC-NONZERO\n  NODE 3 DISP_X = 0.5; DISP_Y = 1.0\n",
         [](InputOlvex* r) { r->read_Dirichlet_BCs(); }, "Field 'DISP_X' \\(.*m.dat line 2\\)" + number + "0.5;'"},
        {"a prescribed value with a decimal comma",
         "BC-DIRICHLET 2 : SPC-NONZERO\n  NODE 3 DISP_Y = 1.0, DISP_X = 0,5\n",
         [](InputOlvex* r) { r->read_Dirichlet_BCs(); },
         "Field 'DISP_X' \\(.*m.dat line 2\\)" + number + "0,5' is not a number! The decimal mark is a point."},
        // Element blocks are found while the reader is built.
        {"an evaluation point", "EL-TOP 1\n  NEL 1 1 1 1 2\n  EVAL_PT = 1 PRE_FOFI = 1.0 2.0x 3.0\n",
         [](InputOlvex*) {}, "Field 'PRE_FOFI' \\(.*m.dat line 3\\)" + number + "2.0x'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OLVEX_EXPECT_FATAL(c.section(reader_On(c.text)), "Error in InputBasis::refuse_Real_Text:\n.*" + c.message);
    }
}

TEST(Lexical, CompositionRules) {
    // A keyword has no word boundary: "NODE" matches the start of "NODES".
    EXPECT_EQ(match_Length(sp::str_p("NODE"), "NODES"), 4);
    // Keywords are case-sensitive.
    EXPECT_EQ(match_Length(sp::str_p("NODE"), "node"), -1);
    // Repetitions are greedy and give nothing back: a word swallows a
    // following keyword.
    EXPECT_EQ(match_Length(word() >> sp::str_p("=") , "NAME="), -1);
    // Ordered alternatives: the first match wins, even if a later one is longer.
    EXPECT_EQ(match_Length(sp::str_p("EL-SET") | sp::str_p("EL-SETS"), "EL-SETS"), 6);
    EXPECT_EQ(match_Length(sp::str_p("EL-SETS") | sp::str_p("EL-SET"), "EL-SETS"), 7);
}

TEST(Lexical, RealsAreCorrectlyRounded) {
    const char* texts[] = {"0.1", "0.2", "2.2250738585072014e-308", "1.7976931348623157e308", "-123.456e-7",
                           "0.30000000000000004", "9007199254740993"};
    for (const char* text : texts) {
        double value = 0.0;
        std::string t(text);
        const char* first = t.data();
        ASSERT_TRUE(sp::parse(first, first + t.size(), real()[sp::assign_a(value)]).full) << text;
        EXPECT_EQ(value, std::strtod(text, nullptr)) << text;
    }
}

TEST(Lexical, UsualListFormAndPartialMatches) {
    struct ListCase {
        std::string text;
        std::vector<int> values;
        long length;
    };
    const ListCase cases[] = {
        {"1 , 2, 3, 4\n", {1, 2, 3, 4}, 11},       // blank before the first comma, after every comma
        {"1 , 2,\n   3, 4\n", {1, 2, 3, 4}, 14},   // broken after a comma
        {"1 , 2 , 3, 4\n", {1, 2}, 5},             // a blank before the second comma ends the list
        {"7\n", {7}, 2},
        {"1,,2", {1}, 1},
    };
    for (const ListCase& c : cases) {
        IntVectorTable table;
        IntVectorTable::Entry& entry = table["LIST"];
        EXPECT_EQ(match_Length(usual_Int_List(entry), c.text), c.length) << c.text;
        EXPECT_EQ(entry.count, 1) << c.text;
        EXPECT_EQ(entry.value, c.values) << c.text;
    }

    // A block that fails after its first field keeps that field's count
    // raised: nothing is undone.
    IntTable ints;
    DoubleTable doubles;
    Rule block = sp::str_p("BLOCK") >> blanks() >> named(integer(), ints["ID"]) >> white_space() >>
                 sp::str_p("EMOD") >> blanks() >> sp::ch_p('=') >> blanks() >> named(real(), doubles["EMOD"]) >>
                 white_space() >> sp::str_p("NU") >> blanks() >> sp::ch_p('=') >> blanks() >>
                 named(real(), doubles["NU"]) >> white_space();
    EXPECT_EQ(match_Length(block, "BLOCK 3\n EMOD = 2.1e5\n NUE = 0.3\n"), -1);
    EXPECT_EQ(ints.count("ID"), 1);
    EXPECT_EQ(ints.value("ID"), 3);
    EXPECT_EQ(doubles.count("EMOD"), 1);
    EXPECT_DOUBLE_EQ(doubles.value("EMOD"), 2.1e5);
    EXPECT_EQ(doubles.count("NU"), 0);
    // The next block adds to the raised counts until an action resets them.
    EXPECT_GT(match_Length(block, "BLOCK 4\n EMOD=1 \n NU=0.25\n"), 0);
    EXPECT_EQ(doubles.count("EMOD"), 2);
    reset_Double_Table(doubles);
    EXPECT_EQ(doubles.count("EMOD"), 0);
    EXPECT_DOUBLE_EQ(doubles.value("EMOD"), 1.0);  // values stay, counts go
}

TEST(KeywordTableTest, LookupInsertsAndResetsKeepEntries) {
    DoubleVectorTable lists;
    EXPECT_EQ(lists.count("GEOM_UPD"), 0);
    EXPECT_TRUE(lists.value("GEOM_UPD").empty());
    lists["GEOM_UPD"].count = 2;
    lists.value("GEOM_UPD") = {1.0, 2.0};
    reset_Double_Vector_Table(lists);
    EXPECT_EQ(lists.entries().size(), 1u);
    EXPECT_EQ(lists.count("GEOM_UPD"), 0);
    EXPECT_TRUE(lists.value("GEOM_UPD").empty());
}

TEST(TextBuffer, CommentsAndLineEnds) {
    struct BufferCase {
        std::string file;
        std::string buffer;
    };
    const BufferCase cases[] = {
        {"", ""},
        {"! only\n!comments\n", ""},                                // lines starting with "!" vanish
        {"NODE 1 X 0 ! a comment\n", "NODE 1 X 0 \n"},               // blanks before "!" stay
        {"  ! indented comment\n", "  \n"},
        {"a\n\nb", "a\n\nb\n"},                                       // blank lines stay, last line gets "\n"
        {"a\r\nb ! c\r\n!d\r\ne", "a\nb \ne\n"},                     // CRLF
        {"a\rb ! c\r!d\re\r", "a\nb \ne\n"},                         // CR alone
        {"x!y!z\n", "x\n"},                                          // the first "!" cuts
    };
    for (const BufferCase& c : cases) EXPECT_EQ(InputOlvex::strip_Comments(c.file), c.buffer) << c.file;
}

TEST(ParseDriver, TriesTheTopRuleAtEachLineAndAfterEachBlock) {
    const std::string text = "junk\n  BLOCK 1\n\nBLOCK 2 BLOCK 3\nmore junk\n  \nBLOCK 4";
    const char* begin = text.data();
    std::vector<TextRange> ranges{TextRange{begin, begin + text.size()}};
    std::vector<int> ids;
    Rule top = white_space() >> sp::str_p("BLOCK") >> blanks() >> integer()[sp::push_back_a(ids)] >> blanks();
    std::vector<std::string> blocks;
    walk_Ranges(ranges, top, [&](const TextRange& r) { blocks.push_back(std::string(r.first, r.last)); });
    // Leading white space belongs to the block, and a block is tried where
    // the previous one ended ("\n\nBLOCK 2 ", "BLOCK 3").
    EXPECT_EQ(blocks, (std::vector<std::string>{"  BLOCK 1", "\n\nBLOCK 2 ", "BLOCK 3", "  \nBLOCK 4"}));
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4}));

    // Stepping over empty lines only: the walk stops at the first other line.
    blocks.clear();
    const std::string text2 = "BLOCK 1\n \n\nBLOCK 2\nxx\nBLOCK 3\n";
    begin = text2.data();
    walk_Ranges(std::vector<TextRange>{TextRange{begin, begin + text2.size()}},
                sp::str_p("BLOCK") >> blanks() >> integer() >> blanks(),
                [&](const TextRange& r) { blocks.push_back(std::string(r.first, r.last)); }, true);
    EXPECT_EQ(blocks, (std::vector<std::string>{"BLOCK 1", "BLOCK 2"}));
}

namespace {
struct CountAttempt {
    int* attempts;
    void operator()(const char*, const char*) const { ++*attempts; }
};
}  // namespace

TEST(ParseDriver, RunsOfBlankLinesAreSteppedOverInOneGo) {
    // 100000 blank lines before a block: the walk stays linear and finds the
    // block with the same range as a try at every line would.
    std::string text = "junk\n" + std::string(100000, '\n') + "xx\n" + std::string(100000, '\n') +
                       "  \t\n  BLOCK 7\nrest\n";
    const char* begin = text.data();
    int attempts = 0;
    std::vector<int> ids;
    Rule top = sp::eps_p[CountAttempt{&attempts}] >> white_space() >> sp::str_p("BLOCK") >> blanks() >>
               integer()[sp::push_back_a(ids)] >> white_space();
    std::vector<std::string> blocks;
    walk_Ranges(std::vector<TextRange>{TextRange{begin, begin + text.size()}}, top,
                [&](const TextRange& r) { blocks.push_back(std::string(r.first, r.last)); });
    EXPECT_EQ(blocks, (std::vector<std::string>{std::string(100000, '\n') + "  \t\n  BLOCK 7\n"}));
    EXPECT_EQ(ids, std::vector<int>{7});
    // "junk", the first blank line, "xx", the first blank line of the second
    // run (where the block matches), "rest".
    EXPECT_EQ(attempts, 5);
}

TEST(Lexical, CachedWhiteSpaceMatchesWhatWhiteSpaceMatches) {
    // Every start position, in an order that starts inside runs already
    // crossed, and two scan ends: the match is that of plain white space.
    const std::string text = "a \n\n\t \r\n b\n\v\f  \n";
    const char* begin = text.data();
    WhiteSpaceCache cache;
    Rule cached = cached_White_Space(cache);
    Rule plain = white_space();
    for (std::size_t cut : {text.size(), std::size_t(6)}) {
        for (std::size_t start : {1, 3, 2, 5, 0, 9, 12, 10, 11, 14, 4, 6, 13}) {
            if (start > cut) continue;
            const auto want = sp::parse(begin + start, begin + cut, plain);
            const auto got = sp::parse(begin + start, begin + cut, cached);
            EXPECT_EQ(got.hit, want.hit) << start << " " << cut;
            EXPECT_EQ(got.stop, want.stop) << start << " " << cut;
        }
    }
}
