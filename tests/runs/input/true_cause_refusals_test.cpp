// Refusals that named a cause other than the one at hand: the fixed lines of
// each refusal stay as they were, and a line after them names the true
// cause with its block, field and line. A block that ended early, at text
// that is no field of its type, is named where a field it lacks is refused
// (with the form the text should take, where the reader knows it); a real
// written with a sign or point and no digits is refused where it stands; a
// design element's property, a moment load, a QUAD1 element in an
// eigenfrequency analysis, an output block without switches and a material
// type that builds nothing say what they are.

#include "runs/input/RefusalFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using olvex_test::at;
using olvex_test::FirstLinesCase;
using olvex_test::line_Of;
using olvex_test::RunResult;
using olvex_test::run_olvex_on;
using Lines = std::vector<std::string>;

const auto example = olvex_test::example_text;
const auto replaced = olvex_test::replaced_once;

// The real-number refusal of the field `field` on the line holding `needle`.
Lines not_A_Number(const std::string& input, const std::string& needle, const std::string& field,
                   const std::string& text) {
    return {"Error in InputBasis::refuse_Real_Text:",
            "Field '" + field + "' (" + at(input, needle) + ") takes a finite real number: '" + text +
                "' is not a number! Exit!"};
}

// "<block> (<place>) ended at '<text>' on line <n>, which is no field of
// <type>: the fields after it were not read" and the end of the line.
std::string ended_At(const std::string& input, const std::string& block, const std::string& head,
                     const std::string& text, const std::string& stop_line, const std::string& type,
                     const std::string& end) {
    return block + " (" + at(input, head) + ") ended at '" + text + "' on line " +
           std::to_string(line_Of(input, stop_line)) + ", which is no field of " + type +
           ": the fields after it were not read" + end;
}

}  // namespace

// A sign or point with no digit where a real stands ends the run naming
// field, text and line, at a material field and at a node coordinate
// alike. Before, the material's block ended there and the run blamed DENS
// ("Compulsory variable 'DENS' has been defined 0 times"), and the node
// line ended there and the run blamed an element ("Node of ID 3 does not
// not exist!").
TEST(TrueCauseRefusal, RealWithoutDigitsIsRefusedWhereItStands) {
    const std::string truss = example("truss/truss.dat");
    std::vector<FirstLinesCase> cases;
    for (const std::string text : {"--1", "+-1", "-.", ".e1", "-e5", "-", ".", "+"}) {
        const std::string dens = replaced(truss, "DENS = 7.85e-9", "DENS = " + text);
        cases.push_back({"DENS", dens, not_A_Number(dens, "DENS = " + text, "DENS", text)});
        const std::string node =
            replaced(truss, "NODE 3 X 1000.0 Y 1000.0 Z 0.0", "NODE 3 X 1000.0 Y " + text + " Z 0.0");
        cases.push_back({"node Y", node, not_A_Number(node, "NODE 3 X", "Y", text)});
    }
    olvex_test::expect_Refused_With(cases);
}

// Each refused input: the fixed lines of its refusal, unchanged, then the
// line naming the true cause with its block, field and line.
TEST(TrueCauseRefusal, FixedLinesThenTheLineNamingBlockFieldAndLine) {
    const std::string truss = example("truss/truss.dat");
    const std::string plate = example("design_plate/design_plate.dat");
    const std::string roof = example("shell_roof/shell_roof.dat");
    const std::string quad = example("quad/quad.dat");

    // A unit after a value ends the material block there.
    const std::string unit = replaced(truss, "EMOD = 210000.0  NUE", "EMOD = 210000.0 MPa  NUE");
    // A design element's property names a material that no block defines.
    const std::string de_material = replaced(plate, "MAT = EL-MAT 1", "MAT = EL-MAT 97");
    // A design element names a control point block for its patch.
    const std::string de_patch = replaced(plate, "DE-EL 2  1 1  DE-NODES 2 5 4 6", "DE-EL 2  1 1  CTRL_PTS_DEF 2");
    // A moment load.
    const std::string moment = replaced(truss, "LD-NODE 1 TYPE = FORCE", "LD-NODE 1 TYPE = MOMENT");
    // QUAD1 elements in an eigenfrequency analysis (the density is given, so
    // only the mass matrix is missing).
    const std::string quad_eigen = replaced(
        replaced(replaced(quad, "DENS = 0.0", "DENS = 1.0e-9"), "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1",
                 "PC-ANALYSIS 2 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 2\n  OUTPUT = PC-OUT 1\n"
                 "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = 2\n\n"
                 "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 2"),
        "PC-SOLVER 1 : SANDIA_LDL\n",
        "PC-SOLVER 1 : SANDIA_LDL\n\nPC-SOLVER 2 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 100  REL_TOLERANCE = 1e-10\n");
    // The load cases listed with their keyword at every ID.
    const std::string compcase = replaced(truss, "COMPCASE = LD-COM 1", "COMPCASE = LD-COM 1, LD-COM 2");
    // An output block without a switch.
    const std::string no_switch = replaced(truss, "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n", "PC-OUT 1 : GID\n");
    // A material type that builds no material.
    const std::string hooke = replaced(truss, "EL-MAT 1 : LIN_ELAST_ISOTROPIC", "EL-MAT 1 : NONLIN_HOOKE");
    // The EAS values parted by blanks.
    const std::string eas = replaced(roof, "EAS = 4, 0, 1, 0, 0  ANS", "EAS = 4 0 1 0 0  ANS");
    // A director DOF in a directional support.
    const std::string director = replaced(truss, "LD-NODE 1 TYPE",
                                          "BC-DIRICHLET 2 : SPC-DIRECTION\n  DOFS = DIR_DIFF_SHELL8_X  NODES = 3\n\n"
                                          "LD-NODE 1 TYPE");

    const std::vector<FirstLinesCase> cases = {
        {"5c: a unit after a value", unit,
         {"Error in InputOlvex::set_Material_Lin_isotrop:", 
          ended_At(unit, "EL-MAT 1", "EL-MAT 1 :", "MPa", "MPa", "LIN_ELAST_ISOTROPIC", ".")}},
        {"5b: the material of a design element's property", de_material,
         olvex_test::with(olvex_test::registry_Missing("Material", 97),
              olvex_test::names_Nothing("Field 'MAT'", "EL-PROP 1", at(de_material, "EL-PROP 1 :"), "EL-MAT 97"))},
        {"5b: a design element's patch", de_patch,
         olvex_test::other_Kind("NURBS_TOP", "DE-EL 2", at(de_patch, "DE-EL 2  1 1"), "CTRL_PTS_DEF 2",
                                "NURBS_TOP or DE-NODES")},
        {"5d: a moment load", moment,
         {"Error in NodeLoad::calc_And_Ass_Your_Load:", "this is obsolete and must be adapted to dof_type!",
          "LD-NODE 1 (" + at(moment, "LD-NODE 1 TYPE") +
              ") has TYPE = MOMENT: moment loads are read but refused when the load is applied. Use TYPE = "
              "FORCE. Exit!"}},
        {"5d: QUAD1 in an eigenfrequency analysis", quad_eigen,
         {"is not yet defined for this special element!",
          "Element 1 is a QUAD1 element, which has no mass matrix: PC-ANALYSIS 2 : EIGENFREQUENCY needs the mass "
          "matrix of every element of its domain. Exit!"}},
        {"82-2a: the list keyword at every ID", compcase,
         {"Error in InputOlvex::set_analysis_sta_geo_lin:", 
          ended_At(compcase, "PC-ANALYSIS 1", "PC-ANALYSIS 1 :", "LD-COM", "COMPCASE = LD-COM 1", "STA_GEO_LIN",
                   "; a list names LD-COM once: COMPCASE = LD-COM 1, 2")}},
        {"82-2b: an output block without a switch", no_switch,
         {"Error in InputOlvex::set_analysis_sta_geo_lin:", "Output block with ID 1 does not exist! Exit!",
          "Field 'OUTPUT' of PC-ANALYSIS 1 (" + at(no_switch, "PC-ANALYSIS 1 :") + ") names PC-OUT 1 (" +
              at(no_switch, "PC-OUT 1 :") +
              "), which holds no switch: a PC-OUT block takes at least one (such as DISP = 1)! Exit!"}},
        {"82-2c: a material type that builds no material", hooke,
         {"Material for part 1 not valid", "Error in InputOlvex::set_Element:",
          "Element 1: property 1 names no material! Exit!",
          "Field 'MAT' of EL-PROP 1 (" + at(hooke, "EL-PROP 1 :") + ") names EL-MAT 1 (" + at(hooke, "EL-MAT 1 :") +
              "), a block of type NONLIN_HOOKE, which builds no material! Exit!"}},
        {"82-2d: EAS values without commas", eas,
         {"Error in InputOlvex::set_PropertyShell8:", 
          ended_At(eas, "EL-PROP 1", "EL-PROP 1 :", "0", "EAS = 4 0", "SHELL8",
                   "; EAS takes its five values separated by commas: EAS = 4, 0, 1, 0, 0")}},
        {"82-2e: a director DOF in SPC-DIRECTION", director,
         {"Error in InputOlvex::set_BcDirichletSpcDirection:",
          "Neither parameter 'NODES' nor variable 'NODE_SETS' defined!", "Exit!",
          ended_At(director, "BC-DIRICHLET 2", "BC-DIRICHLET 2 :", "DIR_DIFF_SHELL8_X", "DOFS = DIR_DIFF", "SPC-DIRECTION",
                   "; director DOFs are not taken by SPC-DIRECTION")}},
    };
    olvex_test::expect_Refused_With(cases);
}

// A block that ends at the next block's head, or a field that is missing
// with nothing left unread, draws no line on an early end.
TEST(TrueCauseRefusal, BlockEndingAtTheNextHeadDrawsNoStopLine) {
    const std::string truss = example("truss/truss.dat");
    const std::string input = replaced(truss, "EMOD = 210000.0  NUE = 0.3  DENS = 7.85e-9", "EMOD = 210000.0  DENS = 7.85e-9");
    const RunResult r = run_olvex_on(input, "model.dat");
    EXPECT_EQ(r.exit_status, 255) << r.out_err;
    EXPECT_EQ(r.err_messages(),
              (Lines{"Error in InputOlvex::set_Material_Lin_isotrop:", "Compulsory variable 'NUE' has been defined 0 times"}))
        << r.out_err;
}

// The solvers of the Trilinos family as the reference gives them: the two
// linear ones need one of their fields (a bare head is text no block
// accepts), the eigenvalue ones run bare with their two lines.
TEST(TrueCauseRefusal, TrilinosSolversReadAsTheReferenceSays) {
    const std::string truss = example("truss/truss.dat");
    for (const std::string type : {"TRILINOS_AMESOS", "TRILINOS_AZTECOO"}) {
        SCOPED_TRACE(type);
        const std::string input =
            replaced(truss, "PC-SOLVER 1 : SANDIA_LDL\n", "PC-SOLVER 1 : SANDIA_LDL\n\nPC-SOLVER 2 : " + type + "\n");
        const RunResult r = run_olvex_on(input, "model.dat");
        EXPECT_EQ(r.exit_status, 255) << r.out_err;
        const Lines err = r.err_messages();
        ASSERT_GE(err.size(), 4u) << r.out_err;
        EXPECT_EQ(Lines(err.begin(), err.begin() + 4),
                  (Lines{"Error in InputBasis::check_For_Complete_Parse:",
                         "The following input block has not been successfully parsed:",
                         at(input, "PC-SOLVER 2") + ":", "PC-SOLVER 2 : " + type}))
            << r.out_err;
    }
    const std::string bare =
        replaced(truss, "PC-SOLVER 1 : SANDIA_LDL\n", "PC-SOLVER 1 : SANDIA_LDL\n\nPC-SOLVER 2 : TRILINOS_ANASAZI\n");
    const RunResult r = run_olvex_on(bare, "model.dat");
    EXPECT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_EQ(r.err_messages(), (Lines{"Platform has no TRILINOS packages.", "Anasazi solver from Trilinos package cannot be used."}))
        << r.out_err;
}

// What the reader takes, each refused with its place. An integer field's
// value with no digit where a number starts ends the run where it stands,
// naming field, block and line (before, the block ended there: a writer
// block was dropped without a word and the run blamed the analysis that
// names it). A block that ended early at a mark, inside a value or at an
// empty line quotes that text, and calls no field "no field".
TEST(TrueCauseRefusal, DigitlessIntegersAndStopLinesNameTheirPlace) {
    const std::string truss = example("truss/truss.dat");
    const std::string eigen = example("eigenfrequency/string.dat");
    const std::string oscillator = example("dynamics/oscillator.dat");
    std::vector<FirstLinesCase> cases;
    auto digitless = [](const std::string& input, const std::string& needle, const std::string& field,
                        const std::string& block, const std::string& text) {
        return Lines{"Error in InputBasis::refuse_Digitless_Integer:",
                     "Field '" + field + "' of " + block + " (" + at(input, needle) + ") takes an integer: '" + text +
                         "' is not a number! Exit!"};
    };
    static const std::vector<std::string> kTexts = {"--1", "-", "+", ".", "-."};
    for (const std::string& text : kTexts) {
        const std::string geom = replaced(truss, "GEOM = 1  DISP = 1", "GEOM = " + text + "  DISP = 1");
        cases.push_back({"GEOM", geom, digitless(geom, "GEOM = ", "GEOM", "PC-OUT 1", text)});
    }
    const std::string root = replaced(eigen, "NUM_ROOT = 3", "NUM_ROOT = --1");
    cases.push_back({"NUM_ROOT", root, digitless(root, "NUM_ROOT", "NUM_ROOT", "PC-ANALYSIS 1", "--1")});

    // A mark between two fields: the mark is quoted, not the field after it.
    const std::string mark = replaced(truss, "NUE = 0.3  DENS", "NUE = 0.3 ;  DENS");
    cases.push_back({"a mark", mark,
                     {"Error in InputOlvex::set_Material_Lin_isotrop:",
                      "EL-MAT 1 (" + at(mark, "EL-MAT 1 :") + ") ended at ';' on line " +
                          std::to_string(line_Of(mark, "NUE = 0.3 ;")) + ": the fields after it were not read."}});
    // A reference whose ID is preceded by a unit: the value is quoted.
    const std::string value = replaced(truss, "MAT = EL-MAT 1", "MAT = EL-MAT m/s 1");
    cases.push_back({"inside a value", value,
                     {"Error in InputOlvex::set_PropertyTruss1:",
                      "EL-PROP 1 (" + at(value, "EL-PROP 1 :") + ") ended at 'EL-MAT m/s 1' on line " +
                          std::to_string(line_Of(value, "MAT = EL-MAT m/s")) +
                          ", in the value of MAT: the fields after it were not read."}});
    // An empty line ends a DYNAMIC block: BETA after it is not read.
    const std::string empty = replaced(oscillator, "  ALGORITHM = NEWMARK_LIN\n",
                                       "  ALGORITHM = NEWMARK_LIN\n  RESTARTFILEPREFIX = osc\n\n");
    cases.push_back({"an empty line", empty,
                     {"Error in InputOlvex::set_analysis_dynamic:",
                      "PC-ANALYSIS 1 (" + at(empty, "PC-ANALYSIS 1 :") + ") ended at an empty line on line " +
                          std::to_string(line_Of(empty, "RESTARTFILEPREFIX = osc") + 1) +
                          ": the fields after it were not read."}});
    olvex_test::expect_Refused_With(cases);
}
