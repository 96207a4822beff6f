// Whole-program runs of the OPT-BOUND and OPT-VAR sections: a model with
// bounds and design variables of every kind is read without a message, and
// each input error ends the run with its own lines.

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <regex>

#include <string>
#include <vector>

using olvex_test::run_olvex;
using olvex_test::run_olvex_on;
using Lines = std::vector<std::string>;

namespace {

// A 3 x 3 grid of unit membranes (nodes 1 .. 9), a flat triangle 5 whose
// node 10 lies at the position of node 9, and a node load 2.
const std::string kModel =
    "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n"
    "  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n"
    "EL-PROP 1 : MEMBRANE1\n"
    "  MAT = EL-MAT 1 THICKNESS = 0.1\n"
    "  SIG11 = 0.0  SIG22 = 0.0  SIG12 = 0.0\n"
    "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0 B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n"
    "  LAGRANGE = TOTAL\n"
    "EL-PART 1 NAME = membrane\n"
    "ND-COOR\n"
    "  NODE 1 X 0 Y 0 Z 0\n  NODE 2 X 1 Y 0 Z 0\n  NODE 3 X 2 Y 0 Z 0\n"
    "  NODE 4 X 0 Y 1 Z 0\n  NODE 5 X 1 Y 1 Z 0\n  NODE 6 X 2 Y 1 Z 0\n"
    "  NODE 7 X 0 Y 2 Z 0\n  NODE 8 X 1 Y 2 Z 0\n  NODE 9 X 2 Y 2 Z 0\n"
    "  NODE 10 X 2 Y 2 Z 0\n"
    "EL-TOP 1\n"
    "  NEL 1 1 1 1 2 5 4\n  NEL 2 1 1 2 3 6 5\n  NEL 3 1 1 4 5 8 7\n  NEL 4 1 1 5 6 9 8\n  NEL 5 1 1 9 10 6\n"
    "ND-SET 4\n  NODE 1 2 3 4 5 6 7 8 9 10\n"
    "ND-SET 5\n  NODE 1 2 3\n"
    "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 1.0 VAL = 1.0\n"
    "LD-NODE 2 TYPE = FORCE LD-CURVE = LD-CURVE 1\n  NODE 5 D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = -10.0\n";

const std::string kVarHead = "OPT-VAR 3\n";
// Shared only by the messages that end the function name with a colon. Those that go on with a
// comma and the block name spell out their first line in the case itself.
const std::string kHeading = "Error in InputOlvex::set_opt_des_var_nodepos:";

// Does two jobs: not_Parsed puts it first in the expected lines, and expect_Errors recognises a
// completeness case by finding it there. Both must use the same text, or the line with the file
// position would stay in the comparison.
const std::string kNotParsedHeading = "Error in InputBasis::check_For_Complete_Parse:";

// One failing run: input is appended to kModel, and error_lines is the complete list of messages
// in their order, not a selection. The name only labels failures.
struct ErrorCase {
    const char* name;
    std::string input;
    // For a completeness case this omits the "model.dat line N:" line, which expect_Errors checks
    // and removes before it compares.
    Lines error_lines;
};

// Runs the cases one after another, each as a program run of its own. The checks are EXPECT and
// not ASSERT, so a failing case is reported by name and the rest still run.
void expect_Errors(const std::vector<ErrorCase>& cases) {
    for (const ErrorCase& c : cases) {
        // kModel ends with a newline, so the input of a case starts on a fresh line, as a block
        // head such as OPT-BOUND needs no separator of its own.
        auto r = run_olvex_on(kModel + c.input);
        EXPECT_EQ(r.exit_status, 255) << c.name;
        Lines err = r.err_messages();
        // The completeness check names the file and line of the text: its
        // third line, checked for its form here.
        if (!c.error_lines.empty() && c.error_lines[0] == kNotParsedHeading && err.size() > 2) {
            // regex_match needs the whole line to fit, but any line number passes, so these cases
            // survive a change of kModel's length. The size test above keeps err[2] in range; with
            // fewer lines the comparison below reports the difference.
            EXPECT_TRUE(std::regex_match(err[2], std::regex("model\\.dat line [0-9]+:"))) << c.name << ": " << err[2];
            // With the position line gone, the first line of the unparsed text moves up to index
            // 2, where not_Parsed places it.
            err.erase(err.begin() + 2);
        }
        // Compares whole lists, so a missing, an additional or a reordered line fails, not just a
        // wrong text.
        EXPECT_EQ(err, c.error_lines) << c.name;
    }
}

// The completeness check's lines for the unparsed text's lines (the log
// record's prefix takes the leading blanks of the first).
Lines not_Parsed(const Lines& text) {
    Lines lines = {kNotParsedHeading, "The following input block has not been successfully parsed:"};
    // Each caller ends its text with an empty string: the remaining text ends in a newline, which
    // gives one empty line before "Exit!". Only the first line is written without its leading
    // blanks; later ones keep theirs, as in "    SUBTYPE = XYZ".
    lines.insert(lines.end(), text.begin(), text.end());
    lines.push_back("Exit!");
    return lines;
}

}  // namespace

// The bounds come from an included file and the variables from the master file, so the references
// to OPT-BOUND 1 and 2 also cross a file border. The direction and plane variables use nodes 1 and
// 5, away from the coinciding nodes 9 and 10.
TEST(OptInputRun, BoundsAndVariablesOfEveryKindAreRead) {
    auto r = run_olvex({"master.dat"},
                       {{"master.dat", "PC-INCLUDE\n  bounds.dat\n" + kModel +
                                           "OPT-VAR 3\n"
                                           "  TYPE = NODE 5 SUBTYPE = XYZ BOUND = OPT-BOUND 1\n"
                                           "  TYPE = ND-SET 4 SUBTYPE = DIR BOUNDVAR = 1\n"
                                           "  TYPE =LD-NODE 2 BOUND = OPT-BOUND 2\n"
                                           "OPT-VAR 4\n"
                                           "  TYPE = NODE 2 SUBTYPE = VEC D1 = 0 D2 = 0 D3 = 1\n"
                                           "  TYPE = NODE 2 SUBTYPE = FIXED_DIR LINKFUNC = OPT-LINKFUNC 1 "
                                           "LINK_SET = ND-SET 4\n"
                                           "  TYPE = NODE 1 SUBTYPE = NDIR DIR_SET = ND-SET 4\n"
                                           "  TYPE = NODE 1 SUBTYPE = FIXED_NDIR DIR_SET = ND-SET 4\n"
                                           "  TYPE = NODE 5 SUBTYPE = PLANE PLANE_SET = ND-SET 4\n"},
                        {"bounds.dat",
                         "OPT-BOUND 1 : ABSOLUTE_SCALAR\n  UPPER = 1 LOWER = -1\n"
                         "OPT-BOUND 2 : RELATIVE_SPHERE\n  RADIUS = 3\n"
                         "OPT-BOUND 3 : ABSOLUTE_BOX\n  DIM_X = 1 DIM_Y = 1 DIM_Z = 1 CEN_X = 0 CEN_Y = 0 CEN_Z = 0\n"
                         "OPT-BOUND 4 : ABSOLUTE_CYLINDER\n  P1_X = 0 P1_Y = 0 P1_Z = 0\n"
                         "  P2_X = 0 P2_Y = 0 P2_Z = 1 RADIUS = 0.5\n"
                         "OPT-BOUND 5 : ABSOLUTE_PLANE\n  P_X = 0 P_Y = 0 P_Z = 1\n"
                         "  NORMAL_X = 0 NORMAL_Y = 0 NORMAL_Z = 1 HALFSPACE = POSITIVE\n"}});
    // Every block is accepted; the model holds no problem, the only error.
    EXPECT_EQ(r.exit_status, 255) << r.out_err;
    // Warnings appear in err_messages too, so any message about a bound or a variable would
    // lengthen this list and fail the test.
    EXPECT_EQ(r.err_messages(),
              (Lines{"Error in Olvex::Run_Shell_Mode:", "The input holds no problem to solve (no PC-PROBLEM block)."}));
}

// The scalar bound reports a count, 2 for a repeated UPPER and 0 for a missing LOWER, while the
// box and the plane name the block and can list several faults in one run. Order matters for the
// plane: with HALFSPACE ahead of the normal, all three NORMAL items count as undefined although
// they stand in the block. An unknown block head leaves the whole block unparsed, an unknown item
// only itself.
TEST(OptInputRun, BoundErrors) {
    // Holds the three DIM items only; the case adds the centre and rotation, so that one missing
    // and one repeated item are reported together.
    const std::string box = "OPT-BOUND 5 : ABSOLUTE_BOX\n  DIM_X = 1 DIM_Y = 1 DIM_Z = 1\n";
    expect_Errors({
        {"UPPER twice",
         "OPT-BOUND 1 : ABSOLUTE_SCALAR\n  UPPER = 1.0 UPPER = 2.0\n  LOWER = -1.0\n",
         {"Error in InputOlvex::set_abs_scalar_bound:", "Compulsory variable 'UPPER' has been defined 2 times"}},
        {"LOWER missing",
         "OPT-BOUND 1 : ABSOLUTE_SCALAR\n  UPPER = 1.0\n",
         {"Error in InputOlvex::set_abs_scalar_bound:", "Compulsory variable 'LOWER' has been defined 0 times"}},
        {"ROT_Z twice, CEN_Y missing",
         box + "  CEN_X = 0 CEN_Z = 0 ROT_Z = 0.1 ROT_Z = 0.2\n",
         {"Error in InputOlvex::set_abs_box_bound:", "Error while parsing OPT-BOUND 5",
          "Compulsory variable 'CEN_Y' has not been defined!",
          "Optional variable 'ROT_Z' has been defined multiple times", "Exit!"}},
        {"HALFSPACE twice",
         "OPT-BOUND 6 : ABSOLUTE_PLANE\n  P_X = 0 P_Y = 0 P_Z = 0 NORMAL_X = 0 NORMAL_Y = 0 NORMAL_Z = 1\n"
         "  HALFSPACE = POSITIVE HALFSPACE = NEGATIVE\n",
         {"Error in InputOlvex::set_abs_plane_bound:", "Error while parsing OPT-BOUND 6",
          "Variable 'HALFSPACE' has been defined multiple times!", "Exit!"}},
        {"HALFSPACE before the normal",
         "OPT-BOUND 6 : ABSOLUTE_PLANE\n  P_X = 0 P_Y = 0 P_Z = 0\n  HALFSPACE = POSITIVE\n"
         "  NORMAL_X = 0 NORMAL_Y = 0 NORMAL_Z = 1\n",
         {"Error in InputOlvex::set_abs_plane_bound:", "Error while parsing OPT-BOUND 6",
          "Compulsory variable 'NORMAL_X' has not been defined!",
          "Compulsory variable 'NORMAL_Y' has not been defined!",
          "Compulsory variable 'NORMAL_Z' has not been defined!", "Exit!"}},
        {"zero normal",
         "OPT-BOUND 6 : ABSOLUTE_PLANE\n  P_X = 0 P_Y = 0 P_Z = 0 NORMAL_X = 0 NORMAL_Y = 0 NORMAL_Z = 0\n",
         {"Error in InputOlvex::set_abs_plane_bound:", "Error while parsing OPT-BOUND 6",
          "The normal vector (NORMAL_X, NORMAL_Y, NORMAL_Z) has zero length!", "Exit!"}},
        {"equal cylinder ends",
         "OPT-BOUND 7 : ABSOLUTE_CYLINDER\n  P1_X = 1 P1_Y = 1 P1_Z = 1 P2_X = 1 P2_Y = 1 P2_Z = 1 RADIUS = 1\n",
         {"Error in OptVarBound3dAbsCylinder::OptVarBound3dAbsCylinder:",
          "OptVarBound3dAbsCylinder::OptVarBound3dAbsCylinder:", "Points P1 and P2 are equal! Exit!"}},
        {"lower-case block", "opt-bound 1 : ABSOLUTE_SCALAR\n  UPPER = 1.0 LOWER = 0.0\n",
         not_Parsed({"opt-bound 1 : ABSOLUTE_SCALAR", "  UPPER = 1.0 LOWER = 0.0", ""})},
        {"sphere with UPPER after RADIUS", "OPT-BOUND 2 : RELATIVE_SPHERE\n  RADIUS = 1\n  UPPER = 1.0\n",
         not_Parsed({"UPPER = 1.0", ""})},
    });
}

// An undefined name gives the reader's own lines and then a "Field ..." line with the block and
// its position; a bad value or geometry gives no such line. Layout counts as well: the node load
// is matched as "TYPE =LD-NODE 7", without a blank after the equals sign, and SUBTYPE must stand
// on the line of its TYPE.
TEST(OptInputRun, VariableErrors) {
    // The geometry cases rest on kModel's grid. Node 9 shares triangle 5 with node 10, both at (2,
    // 2, 0), so the direction between them is zero. ND-SET 5 holds nodes 1, 2 and 3 on the line y
    // = 0: of element 1's nodes it leaves node 1 a single neighbour, node 2, and it gives node 2
    // the directions (-1, 0, 0) and (1, 0, 0), whose cross product is zero. Moving a node or
    // changing a set can turn these into other errors.
    expect_Errors({
        {"missing node load", kVarHead + "  TYPE =LD-NODE 7\n", {kHeading, "LD-NODE 7 does not exist!", "Exit!",
                                                               "Field 'TYPE' of OPT-VAR 3 (model.dat line 36) names LD-NODE 7, which no block defines! Exit!"}},
        {"missing bound", kVarHead + "  TYPE = NODE 5 SUBTYPE = XYZ BOUND = OPT-BOUND 8\n",
         {kHeading, "OPT-BOUND 8 does not exist!", "Exit!",
          "Field 'BOUND' of OPT-VAR 3 (model.dat line 36) names OPT-BOUND 8, which no block defines! Exit!"}},
        {"BOUNDVAR 2", kVarHead + "  TYPE = NODE 5 SUBTYPE = XYZ BOUNDVAR = 2\n",
         {kHeading, "Value for variable 'BOUNDVAR' not valid!", "Exit!"}},
        {"two SUBTYPE items", kVarHead + "  TYPE = NODE 5 SUBTYPE = XYZ SUBTYPE = DIR\n",
         {kHeading, "Compulsory variable 'SUBTYPE' has been defined multiple times!", "Exit!"}},
        {"blank after the equals sign", kVarHead + "  TYPE = LD-NODE 4\n", not_Parsed({"TYPE = LD-NODE 4", ""})},
        {"missing node set", kVarHead + "  TYPE = ND-SET 9 SUBTYPE = DIR\n",
         {"Error in InputOlvex::set_opt_des_var_nodepos, ND-SET 9 ", "does not exist! Exit!",
          "Field 'TYPE' of OPT-VAR 3 (model.dat line 36) names ND-SET 9, which no block defines! Exit!"}},
        {"missing control point", kVarHead + "  TYPE = CTRLPT 1, 2 SUBTYPE = XYZ\n",
         {"Error in GlobalObjectManager::get_CtrlPt_Of_Id:", "CtrlPt of ID 1 does not not exist!",
          "Field 'TYPE' of OPT-VAR 3 (model.dat line 36) names control point 1, which no block defines! Exit!"}},
        {"control-point set", kVarHead + "  TYPE = CTRLPT-SET 1 SUBTYPE = XYZ\n",
         {"Error in InputOlvex::set_opt_des_var_nodepos, 'TYPE' entry in",
          "OPT-VAR 3 is not valid! Exit!"}},
        {"DIR_SET names no set", kVarHead + "  TYPE = NODE 5 SUBTYPE = NDIR DIR_SET = ND-SET 9\n",
         {kHeading, "ND-SET 9 not valid!", "Exit!", "Field 'DIR_SET' of OPT-VAR 3 (model.dat line 36) names ND-SET 9, which no block defines! Exit!"}},
        {"PLANE_SET names no set", kVarHead + "  TYPE = NODE 5 SUBTYPE = PLANE PLANE_SET = ND-SET 9\n",
         {kHeading, "ND-SET 9 not valid!", "Exit!", "Field 'PLANE_SET' of OPT-VAR 3 (model.dat line 36) names ND-SET 9, which no block defines! Exit!"}},
        {"zero VEC direction", kVarHead + "  TYPE = NODE 5 SUBTYPE = VEC D1 = 0 D2 = 0 D3 = 0\n",
         {kHeading, "OPT-VAR 3, node 5: the direction D1, D2, D3 has zero length!", "Exit!"}},
        {"ring node at the node", kVarHead + "  TYPE = NODE 9 SUBTYPE = NDIR DIR_SET = ND-SET 4\n",
         {kHeading, "OPT-VAR 3, node 9: node 10 lies at the position of the node and gives no direction!",
          "Exit!"}},
        {"too few ring nodes", kVarHead + "  TYPE = NODE 1 SUBTYPE = NDIR DIR_SET = ND-SET 5\n",
         {"Error in InputOlvex::set_opt_des_var_nodepos, Please add more nodes in ",
          "ND-SET 5 used to evaluate nodal directors! Exit!"}},
        {"collinear FIXED_NDIR ring", kVarHead + "  TYPE = NODE 2 SUBTYPE = FIXED_NDIR DIR_SET = ND-SET 5\n",
         {kHeading, "OPT-VAR 3, node 2: the normal from the nodes of ND-SET 5 has zero length!", "Exit!"}},
        {"one plane node", kVarHead + "  TYPE = NODE 1 SUBTYPE = PLANE PLANE_SET = ND-SET 5\n",
         {"InputOlvex::set_opt_des_var_nodepos, found only one neighboring element", "on node 1 !",
          "This is not sufficient for 'PLANE' design variable on that node!", kHeading,
          "At least two neighboring nodes with valid distance are",
          "neccessary for 'PLANE' design variable of node 1", "Exit!"}},
        {"first item on the next line", kVarHead + "  TYPE = NODE 5\n    SUBTYPE = XYZ\n",
         not_Parsed({"TYPE = NODE 5", "    SUBTYPE = XYZ", ""})},
        {"set list without the second ND-SET", kVarHead + "  TYPE = NODE 5 SUBTYPE = NDIR DIR_SET = ND-SET 4, 5\n",
         not_Parsed({", 5", ""})},
        {"NDIR without DIR_SET sets", kVarHead + "  TYPE = NODE 1 SUBTYPE = NDIR\n",
         not_Parsed({"TYPE = NODE 1 SUBTYPE = NDIR", ""})},
    });
}
