/*
 * Checks the property objects of the finite elements: which integration rules a kind creates for a
 * discretization key, how input counts and texts are corrected, warned of or refused, and what a
 * membrane writes to a restart file. Most of this happens in the constructors, so a test builds a
 * property and reads the result back through getters, captured log messages or a fatal-error
 * pattern. Small helpers supply a standard membrane, a compact form of the rule lists and a
 * temporary restart file. The restart buffer is shared between properties, so the restart test
 * resets it between its two files and again at its end.
 */
#include "fem_kernel/property/PropertyMembrane1.h"
#include "fem_kernel/property/PropertyQuad1.h"
#include "fem_kernel/property/PropertyShell8.h"
#include "fem_kernel/property/PropertyShell_NURBS_KL.h"
#include "fem_kernel/property/PropertySolidHexa1.h"
#include "fem_kernel/property/PropertySolidPenta1.h"
#include "fem_kernel/property/PropertySolidTetra1.h"
#include "fem_kernel/property/PropertyTruss1.h"
#include "math/integration/NumIntRule.h"
#include "output/RestartFile.h"
#include "support/LogCapture.h"
#include "unit/fem_kernel/elements/ElementsFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using Matrix = PropertyMembrane1::Matrix;

// Rows x, y, z; columns as given.
Matrix columns(double a0, double a1, double a2, double b0, double b1, double b2) {
    // The numbers arrive vector by vector: columns(1, 0, 0, 0, 1, 0) sets m(0, 0) and m(1, 1) to 1
    // and the rest to 0.
    Matrix m(3, 2);
    m(0, 0) = a0;
    m(1, 0) = a1;
    m(2, 0) = a2;
    m(0, 1) = b0;
    m(1, 1) = b1;
    m(2, 1) = b2;
    return m;
}

// The caller owns the returned object, and the tests wrap it in a unique_ptr at once. These
// numbers reappear in kMembraneBlock and in the copy test, so a change here must be repeated
// there.
PropertyMembrane1* membrane(int id, bool pattern = false) {
    return new PropertyMembrane1(id, 0.001, 2.5, 3.0, 0.0, columns(1, 0, 0, 0, 1, 0), "TOTAL", pattern,
                                 columns(0.5, 0.25, 0, -0.125, 1, 0));
}

// Type and points of every rule under the key.
std::vector<std::pair<int, int>> rule_Summary(const PropertyBasis& p, int key) {
    // The pairs keep the order in which the property stores its rules, so a comparison also checks
    // that order. A key without rules gives an empty list.
    std::vector<std::pair<int, int>> out;
    for (NumIntRule* r : p.get_IntRules(key)) out.push_back({r->IntType, r->NumPts});
    return out;
}

using Summary = std::vector<std::pair<int, int>>;

}  // namespace

TEST(Properties, RulesAndTypeNamesOfEveryKind) {
    PropertyTruss1 truss(1, 0.01, 5.0, "UPDATED");
    EXPECT_EQ(truss.get_Prop_Type(), "Truss1");
    EXPECT_EQ(rule_Summary(truss, 1), (Summary{{0, 1}}));
    EXPECT_EQ(truss.get_Lagrange_Type(), "UPDATED");

    PropertyQuad1 quad(2, "FULL", 0, 0.2, "PSTRAIN");
    EXPECT_EQ(quad.get_Prop_Type(), "Quad1");
    EXPECT_EQ(quad.get_Mode(), 2);
    EXPECT_EQ(rule_Summary(quad, 6), (Summary{{2, 4}}));
    // Asking for the whole list under an unknown key is harmless and gives an empty vector,
    // whereas get_IntRule for the same key ends the run.
    EXPECT_TRUE(quad.get_IntRules(3).empty());

    std::unique_ptr<PropertyMembrane1> mem(membrane(3));
    EXPECT_EQ(mem->get_Prop_Type(), "Membrane1");
    EXPECT_EQ(rule_Summary(*mem, 3), (Summary{{1, 1}}));
    EXPECT_EQ(rule_Summary(*mem, 6), (Summary{{2, 4}}));
    // The triangle rule: one point at (1/3, 1/3) with weight 1/2.
    NumIntRule* tri = mem->get_IntRule(3, 0);
    EXPECT_NEAR(tri->Points[0][0], 1.0 / 3.0, 1e-14);
    EXPECT_NEAR(tri->Weights[0], 0.5, 1e-14);

    PropertyShell8 shell(4, true, 0.1, "FULL", {0, 0, 0, 0, 0}, 1.0, "N_X", "Q");
    EXPECT_EQ(shell.get_Prop_Type(), "Shell8");
    EXPECT_EQ(shell.get_ANS_Type(), 1);
    // Three-dimensional rule first, in-plane rule second.
    EXPECT_EQ(rule_Summary(shell, 6), (Summary{{3, 8}, {2, 4}}));
    EXPECT_EQ(shell.get_IntRules(3).size(), 2u);
    // Key 3 keeps the order of key 6: position 0 holds the three-dimensional rule and position 1
    // the in-plane one, here the same type 1 that the membrane uses for triangles.
    EXPECT_EQ(shell.get_IntRule(3, 0)->IntType, 4);
    EXPECT_EQ(shell.get_IntRule(3, 1)->IntType, 1);
    EXPECT_DOUBLE_EQ(shell.get_thickness(), 0.1);

    // The point count depends on both the integration text and the node count: FULL gives 8 points
    // for 8 nodes but 27 for 20 nodes, and REDUCED gives 1 point for 8 nodes but 8 for 27 nodes.
    PropertySolidHexa1 hexa_reduced8(5, "REDUCED", 0, 8), hexa_full20(5, "FULL", 0, 20),
        hexa_full8(6, "FULL", 9, 8), hexa_reduced27(6, "REDUCED", 0, 27);
    EXPECT_EQ(rule_Summary(hexa_reduced8, 10), (Summary{{3, 1}}));
    EXPECT_EQ(rule_Summary(hexa_full20, 10), (Summary{{3, 27}}));
    EXPECT_EQ(rule_Summary(hexa_full8, 10), (Summary{{3, 8}}));
    EXPECT_EQ(rule_Summary(hexa_reduced27, 10), (Summary{{3, 8}}));
    // The key joins the ID with the node count, so properties of the same ID built for different
    // node counts, such as hexa_reduced8 and hexa_full20, stay distinct.
    EXPECT_EQ(hexa_full20.get_Key(), std::make_pair(5, 20));
    EXPECT_EQ(hexa_full20.get_Prop_Type(), "Hexa");
    EXPECT_EQ(hexa_full8.get_EAS(), 9);

    PropertySolidPenta1 penta(7, "FULL", 0);
    EXPECT_EQ(penta.get_Prop_Type(), "Penta");
    // The pentahedron takes no node count, yet its key carries 8, and it gets the same 8-point
    // rule as the full eight-node hexahedron.
    EXPECT_EQ(penta.get_Key(), std::make_pair(7, 8));
    EXPECT_EQ(rule_Summary(penta, 10), (Summary{{3, 8}}));

    // REDUCED is accepted for a tetrahedron but leaves it without a rule, while an unknown text
    // such as HALF ends the run.
    PropertySolidTetra1 tet4(8, "FULL", 4), tet10(8, "FULL", 10), tet_reduced(8, "REDUCED", 4);
    EXPECT_EQ(tet4.get_Prop_Type(), "Tetra");
    EXPECT_EQ(rule_Summary(tet4, 15), (Summary{{5, 1}}));
    EXPECT_EQ(rule_Summary(tet10, 15), (Summary{{5, 4}}));
    EXPECT_TRUE(tet_reduced.get_IntRules(15).empty());
    EXPECT_EQ(tet10.get_Key(), std::make_pair(8, 10));

    // The update flag starts true and toggles.
    bool flag = false;
    // The getter writes into its argument. The flag holds false beforehand, so a true can only
    // come from the property.
    tet4.get_Update_Flag(flag);
    EXPECT_TRUE(flag);
    hexa_full8.set_Update_Flag(false);
    hexa_full8.get_Update_Flag(flag);
    EXPECT_FALSE(flag);

    // Default constructors: ID 1, no nodes, no rule.
    PropertySolidHexa1 hexa_default;
    EXPECT_EQ(hexa_default.get_Key(), std::make_pair(1, 0));
    EXPECT_TRUE(hexa_default.get_IntRule_Map().empty());
    EXPECT_EQ(hexa_default.get_IntRule_Type(), "void");
}

TEST(Properties, EnhancedStrainCountIsCorrectedWithThreeInfoLines) {
    struct Case {
        int given;
        int expected;
    };
    // Most wrong counts move up to the next valid one: 1 becomes 9, 10 becomes 15, 16 becomes 24.
    // The exceptions are 27 and 29, which drop to 24, and values above 30, which are cut to 30.
    for (const Case& c : std::vector<Case>{{12, 15}, {27, 24}, {29, 24}, {1, 9}, {8, 9}, {10, 15},
                                           {16, 24}, {23, 24}, {31, 30}, {100, 30}}) {
        // The capture must exist before the property, because the constructor already reports. A
        // new one in each pass keeps the messages of the cases apart.
        olvex_test::LogCapture log;
        PropertySolidHexa1 p(1, "FULL", c.given, 8);
        int eas = -1;
        p.get_EAS(eas);
        EXPECT_EQ(eas, c.expected) << "given " << c.given;
        EXPECT_EQ(log.messages("info"),
                  (std::vector<std::string>{"EAS=" + std::to_string(c.given) + " is no valid input.",
                                            "Valid inputs are: 9, 15, 24, 30",
                                            "--> set EAS=" + std::to_string(c.expected)}))
            << "given " << c.given;
    }
    // A negative count also stays as it is, silently on the info channel (it
    // is warned of: see the test below).
    for (int valid : {0, 9, 15, 24, 30}) {
        olvex_test::LogCapture log;
        PropertySolidPenta1 p(1, "FULL", valid);
        int eas = -1;
        p.get_EAS(eas);
        EXPECT_EQ(eas, valid);
        EXPECT_TRUE(log.messages().empty());
    }
}

TEST(Properties, AReplacedEnhancedStrainCountIsAWarningOfTheEightNodeProperty) {
    // The reader builds one property per node count from one block; only the
    // eight-node hexahedron and the pentahedron have enhanced strains, so the
    // warning comes once per block.
    const std::vector<std::string> warning = {
        "Warning in PropertySolidHexa1::check_EAS:",
        "Property 4: EAS = 10 is no valid count (valid: 0, 9, 15, 24, 30); EAS = 15 is used instead."};
    // The three info lines appear for each node count; only the warning is limited to eight nodes.
    for (int nodes : {8, 20, 27}) {
        olvex_test::LogCapture log;
        PropertySolidHexa1 p(4, "FULL", 10, nodes);
        EXPECT_EQ(log.messages("warning"), nodes == 8 ? warning : std::vector<std::string>{}) << nodes << " nodes";
        EXPECT_EQ(log.messages("info").size(), 3u) << nodes << " nodes";
    }
    olvex_test::LogCapture log;
    PropertySolidPenta1 penta(4, "FULL", 10);
    // The same text is expected as for the hexahedron, so the warning for a pentahedron also names
    // PropertySolidHexa1::check_EAS.
    EXPECT_EQ(log.messages("warning"), warning);

    // A negative count stays as given, with no info lines; the element
    // builders take it for 30, and the warning says so.
    olvex_test::LogCapture negative_log;
    // The first capture is still alive here, but its messages have been compared already. The
    // messages of this property are read from negative_log alone.
    PropertySolidPenta1 negative(4, "FULL", -3);
    int eas = 0;
    negative.get_EAS(eas);
    EXPECT_EQ(eas, -3);
    EXPECT_TRUE(negative_log.messages("info").empty());
    EXPECT_EQ(negative_log.messages("warning"),
              (std::vector<std::string>{"Warning in PropertySolidHexa1::check_EAS:",
                                        "Property 4: EAS = -3 is no valid count (valid: 0, 9, 15, 24, 30); the "
                                        "elements use 30 enhanced-strain parameters."}));
}

TEST(Properties, Shell8AnsVariants) {
    {
        olvex_test::LogCapture log;
        // Both letter orders, TQ and QT, give type 3 with two info lines, while T alone ends the
        // run.
        PropertyShell8 p(1, false, -1.0, "FULL", {1, 2, 3, 4, 5}, 0.0, "", "TQ");
        EXPECT_EQ(p.get_ANS_Type(), 3);
        EXPECT_EQ(log.messages("info"),
                  (std::vector<std::string>{"ANS=T is not working up to now!", "ANS is working with Q only..."}));
        // The five counts of the shell are kept as given, without the correction to 9, 15, 24 or
        // 30 that the solids apply. set_EAS replaces all five together.
        EXPECT_EQ(p.get_EAS(), (std::vector<int>{1, 2, 3, 4, 5}));
        p.set_EAS({0, 0, 0, 0, 0});
        EXPECT_EQ(p.get_EAS(), (std::vector<int>(5, 0)));
    }
    {
        olvex_test::LogCapture log;
        // The three properties share one capture, so a total of two info lines shows that NONE and
        // Q stay silent.
        PropertyShell8 qt(1, false, -1.0, "FULL", {0, 0, 0, 0, 0}, 0.0, "", "QT");
        PropertyShell8 none(2, false, -1.0, "FULL", {0, 0, 0, 0, 0}, 0.0, "", "NONE");
        PropertyShell8 q(3, false, -1.0, "FULL", {0, 0, 0, 0, 0}, 0.0, "", "Q");
        EXPECT_EQ(qt.get_ANS_Type(), 3);
        EXPECT_EQ(none.get_ANS_Type(), 0);
        EXPECT_EQ(q.get_ANS_Type(), 1);
        EXPECT_EQ(log.messages("info").size(), 2u);  // only the QT property reports
    }
}

TEST(Properties, NurbsShellRulesFollowThePatchDegrees) {
    PropertyShell_NURBS_KL full(1, true, 0.02, "FULL", -1, -1);
    EXPECT_EQ(full.get_Prop_Type(), "SHELL_NURBS_KL");
    EXPECT_EQ(full.get_IntRule_Type(), "FULL");
    // Before any patch degrees are known, FULL starts with two rules of 3 points each, one per
    // parameter direction.
    EXPECT_EQ(rule_Summary(full, 18), (Summary{{0, 3}, {0, 3}}));
    // The vector is a copy of the pointers, so the old addresses remain available for comparison
    // after the update. Only the addresses are compared; the old rules are not read through them.
    std::vector<NumIntRule*> initial = full.get_IntRules(18);

    std::vector<NumIntRule*> rules;
    // With FULL, a direction gets one point more than its degree: degrees 2 and 3 give 3 and 4
    // points. The new rules also replace those stored under key 18.
    full.get_updated_IntRule(rules, 2, 3);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0]->NumPts, 3);
    EXPECT_EQ(rules[1]->NumPts, 4);
    EXPECT_NE(rules[0], initial[0]);  // replaced although the u count already fitted
    EXPECT_EQ(full.get_IntRules(18), rules);

    // Equal pointers, not just equal point counts, are required, so rules handed out earlier for
    // the same degrees remain the current ones.
    std::vector<NumIntRule*> again;
    full.get_updated_IntRule(again, 2, 3);
    EXPECT_EQ(again, rules);  // no new rules for the same degrees

    // With USER the last two arguments are the point counts themselves. The later update with
    // degrees 5 and 5 therefore hands back the stored 4 and 2 points unchanged.
    PropertyShell_NURBS_KL user(2, false, -1.0, "USER", 4, 2);
    EXPECT_FALSE(user.has_Thickness());
    EXPECT_EQ(rule_Summary(user, 18), (Summary{{0, 4}, {0, 2}}));
    std::vector<NumIntRule*> user_rules;
    user.get_updated_IntRule(user_rules, 5, 5);
    EXPECT_EQ(user_rules, user.get_IntRules(18));
    EXPECT_EQ(user_rules[0]->NumPts, 4);
    EXPECT_DOUBLE_EQ(full.get_Thickness(), 0.02);
}

TEST(Properties, MembraneCopyAndStressAdaption) {
    std::unique_ptr<PropertyMembrane1> p(membrane(3, true));
    p->set_Stress_Adaption(1, 1.2, 0.8);
    bool on = false;
    double a = 0, b = 0;
    p->get_Stress_Adaption(on, a, b);
    EXPECT_TRUE(on);
    EXPECT_DOUBLE_EQ(a, 1.2);
    EXPECT_DOUBLE_EQ(b, 0.8);

    // The copy gets the ID passed in and belongs to the caller. It takes over thickness,
    // prestress, pattern, Lagrange type and both matrices, but starts with the stress adaption
    // switched off.
    std::unique_ptr<PropertyMembrane1> copy(p->give_Copy(17));
    EXPECT_EQ(copy->get_ID(), 17);
    // The three variables still hold true, 1.2 and 0.8 from the original, so false and zeros prove
    // that the getter overwrites them for a property without adaption.
    copy->get_Stress_Adaption(on, a, b);
    EXPECT_FALSE(on);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.0);
    EXPECT_DOUBLE_EQ(copy->get_Thickness(), 0.001);
    EXPECT_DOUBLE_EQ(copy->get_Sig22(), 3.0);
    EXPECT_TRUE(copy->get_Pattern());
    EXPECT_EQ(copy->get_Lagrange_Type(), "TOTAL");
    EXPECT_DOUBLE_EQ(copy->get_Fiber_Directions()(0, 1), -0.125);
    EXPECT_DOUBLE_EQ(copy->get_AB_Vectors()(1, 1), 1.0);
    // Own rules, not shared with the original.
    EXPECT_NE(copy->get_IntRule(6, 0), p->get_IntRule(6, 0));

    // The first column becomes (0, 0, 1), so row 2 reads 1 in the original and still 0 in the
    // copy: the matrices are not shared.
    p->set_Fiber_Directions(columns(0, 0, 1, 1, 0, 0));
    EXPECT_DOUBLE_EQ(p->get_Fiber_Directions()(2, 0), 1.0);
    EXPECT_DOUBLE_EQ(copy->get_Fiber_Directions()(2, 0), 0.0);
}

namespace {

// Needs a running test, because the file name is taken from current_test_info(), which is null
// outside of one.
struct TempRestart {
    RestartFile file;
    explicit TempRestart(int number = 1) {
        file.open_New(number, ::testing::TempDir() + "elements_prop_" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // The member is destroyed only after this body, so its file name can still be asked for here.
    ~TempRestart() { std::remove(file.get_File_Name().c_str()); }
    std::string text() {
        // Closing first brings buffered output to disk before the file is read, so text() has to
        // come after the last dump.
        file.close();
        return elements_test::read_File(file.get_File_Name());
    }
};

// The block as the restart file must hold it, written out by hand.
const std::string kMembraneBlock =
    "!=============================================================================\n"
    "  EL-PROP  3 : MEMBRANE1\n"
    " MAT = EL-MAT ??  THICKNESS = 0.001\n"
    "PRESTRESS  SIG11 = 2.5 SIG22 = 3 SIG12 = 0\n"
    " A_X = 1 A_Y = 0 A_Z = 0\n"
    " B_X = 0 B_Y = 1 B_Z = 0\n"
    "LAGRANGE = TOTAL\n"
    "PATTERN = FALSE\n"
    " FIB1_X = 0.5 FIB1_Y = 0.25 FIB1_Z = 0\n"
    " FIB2_X = -0.125 FIB2_Y = 1 FIB2_Z = 0\n"
    "!=============================================================================\n";
// Shorter than the lines that open and close a property block. It stands once before the first
// block and once after the last.
const std::string kSeparator = "!===================================================================\n";

}  // namespace

// Compares the whole file as one string, so blanks, line ends and number format all count.
TEST(Properties, MembraneRestartBlockToTheCharacter) {
    std::unique_ptr<PropertyMembrane1> p(membrane(3));
    // The values bring out the number format of six significant digits: 1/3 is written as 0.333333
    // and 1234567 as 1.23457e+06. The text therefore holds less precision than the property.
    std::unique_ptr<PropertyMembrane1> q(new PropertyMembrane1(4, 1.0 / 3.0, 1234567.0, 0.0, -2.0,
                                                               columns(0, 0, 1, 1, 0, 0), "UPDATED", true,
                                                               columns(0, 0, 1, 1, 0, 0)));
    TempRestart first(1);
    // Written twice before the dump: the block enters the buffer once.
    p->write_Restart_Data();
    p->write_Restart_Data();
    q->write_Restart_Data();
    // Two properties dump into the same file, yet the expected text holds each block once and a
    // single pair of separators around both.
    p->dump_Restart_Data(first.file);
    q->dump_Restart_Data(first.file);
    const std::string q_block =
        "!=============================================================================\n"
        "  EL-PROP  4 : MEMBRANE1\n"
        " MAT = EL-MAT ??  THICKNESS = 0.333333\n"
        "PRESTRESS  SIG11 = 1.23457e+06 SIG22 = 0 SIG12 = -2\n"
        " A_X = 0 A_Y = 0 A_Z = 1\n"
        " B_X = 1 B_Y = 0 B_Z = 0\n"
        "LAGRANGE = UPDATED\n"
        "PATTERN = TRUE\n"
        " FIB1_X = 0 FIB1_Y = 0 FIB1_Z = 1\n"
        " FIB2_X = 1 FIB2_Y = 0 FIB2_Z = 0\n"
        "!=============================================================================\n";
    EXPECT_EQ(first.text(), "\n" + kSeparator + kMembraneBlock + q_block + kSeparator);

    // The next restart file of the run gets its own block once the domain's
    // writer has reset the dump.
    PropertyBasis::reset_Restart_Dump();
    TempRestart second(2);
    // After the reset p has to be written again, and its earlier entry no longer blocks it. The
    // block of q does not return, because q is not written a second time.
    p->write_Restart_Data();
    p->dump_Restart_Data(second.file);
    EXPECT_EQ(second.text(), "\n" + kSeparator + kMembraneBlock + kSeparator);
    // The dump state is static and outlives this test, so it is reset for whichever test runs next
    // in the same process.
    PropertyBasis::reset_Restart_Dump();
}

TEST(Properties, RuleLookupAndThicknessWithoutValueEndTheRun) {
    PropertyQuad1 quad(2, "FULL", 0, 0.2, "PSTRESS");
    // The index counts from 0 but the message counts from 1, so index 0 is reported as rule number
    // 1. The expected texts are regular expressions.
    OLVEX_EXPECT_FATAL(quad.get_IntRule(3, 0), "Property 2 holds no integration rule number 1 for discretization key 3");
    // A shell without thickness can be built; the run ends only when the value is asked for.
    PropertyShell8 shell(4, false, -1.0, "FULL", {0, 0, 0, 0, 0}, 1.0, "", "NONE");
    OLVEX_EXPECT_FATAL(shell.get_thickness(), "Error in PropertyShell8::get_thickness[^\n]*\n.*No thickness for this property defined!");
    PropertyShell_NURBS_KL nurbs(1, false, -1.0, "FULL", -1, -1);
    OLVEX_EXPECT_FATAL(nurbs.get_Thickness(), "Error in PropertyShell_NURBS_KL::get_thickness");
    // The truss has no patch degrees to follow, so the call ends in the error of the base class.
    PropertyTruss1 truss(1, 1.0, 0.0, "TOTAL");
    std::vector<NumIntRule*> rules;
    OLVEX_EXPECT_FATAL(truss.get_updated_IntRule(rules, 2, 2),
                       "Error in PropertyBasis::get_IntRule[^\n]*\n.*Function for this type of Property not defined!");
    std::unique_ptr<PropertyMembrane1> mem(membrane(3));
    // Fiber directions need 3 rows and 2 columns, as columns() builds them; the transposed shape
    // is refused.
    OLVEX_EXPECT_FATAL(mem->set_Fiber_Directions(Matrix(2, 3)),
                       "Error in PropertyMembrane1::set_Fiber_Directions:[^\n]*\n.*Size of new fiber directions don't match! Exit!");
}

TEST(Properties, InvalidInputTextsEndTheRun) {
    // The mode is tested before the integration type.
    OLVEX_EXPECT_FATAL(PropertyQuad1(1, "REDUCED", 0, 1.0, "PLANE"),
                       "PropertyQuad1::PropertyQuad1, variable 'MODE' = PLANE not valid![^\n]*\n.*Check input data! Exit!");
    // The mode is valid this time, so the check of the integration type is reached.
    OLVEX_EXPECT_FATAL(PropertyQuad1(1, "REDUCED", 0, 1.0, "PSTRESS"),
                       "PropertyQuad1::PropertyQuad1, variable 'INT_TYPE_QUAD' = REDUCED not valid!");
    OLVEX_EXPECT_FATAL(PropertyShell8(1, true, 1.0, "FULL", {0, 0, 0, 0, 0}, 0.0, "", "T"),
                       "ANS=T is not working up to now! Exit!");
    OLVEX_EXPECT_FATAL(PropertyShell8(1, true, 1.0, "FULL", {0, 0, 0, 0, 0}, 0.0, "", "X"),
                       "ANS = 'X' of property 1 is not valid");
    OLVEX_EXPECT_FATAL(PropertyShell8(1, true, 1.0, "REDUCED", {0, 0, 0, 0, 0}, 0.0, "", "Q"),
                       "INT_TYPE_SHELL8 = 'REDUCED' of property 1 is not valid");
    // The list must hold exactly one count for each of the five groups; three entries are refused
    // instead of being filled up.
    OLVEX_EXPECT_FATAL(PropertyShell8(1, true, 1.0, "FULL", {0, 0, 0}, 0.0, "", "Q"), "EAS needs 5 parameter counts");
    OLVEX_EXPECT_FATAL(PropertyShell_NURBS_KL(1, true, 1.0, "HALF", 2, 2),
                       "Error in PropertyShell_NURBS_KL::Constructor[^\n]*\n.*NumIntRule is not yet implemented!");
    OLVEX_EXPECT_FATAL(PropertySolidHexa1(1, "SELECTIVE", 0, 8), "Integration type 'SELECTIVE' of property 1 is not valid");
    OLVEX_EXPECT_FATAL(PropertySolidTetra1(1, "HALF", 4), "Integration type 'HALF' of property 1 is not valid");
    OLVEX_EXPECT_FATAL(PropertyTruss1(9, 1.0, 0.0, "EULER"), "LAGRANGE = 'EULER' of property 9 is not valid");
    // The constructor refuses a wrong matrix size with the same text as set_Fiber_Directions, here
    // for a third column.
    OLVEX_EXPECT_FATAL(new PropertyMembrane1(1, 1.0, 0, 0, 0, columns(1, 0, 0, 0, 1, 0), "TOTAL", false, Matrix(3, 3)),
                       "Size of new fiber directions don't match!");
}
