// Whole-program runs of the model-definition sections: a model that uses
// every block kind is read without a message, and the errors of each
// section end the run with their own lines.

#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using olvex_test::run_olvex_on;
using Lines = std::vector<std::string>;

namespace {

// One malformed input and the complete error output it must give. The inputs are fragments that
// hold little more than the blocks needed to reach the fault, so a case goes stale if the program
// starts to refuse something else in the fragment first.
struct ErrorCase {
    // Only a label for failure messages. It is a plain pointer that is not copied, so it must
    // outlive the case; string literals do, and so do the list texts that the PART list test
    // passes here.
    const char* name;
    std::string input;
    // Compared as a whole list: the number of lines, their order and their wording all count. A
    // further message, or two messages in the other order, fails the case.
    Lines error_lines;
};

// The line (from 1) that follows the text.
int line_After(const std::string& text) { return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Runs every case and checks status 255 and exactly the expected error lines.
void expect_Errors(const std::vector<ErrorCase>& cases) {
    // The checks inside are EXPECT, not ASSERT, so a failing case does not keep the later ones
    // from running. The case name is the only hint to which input failed, as there is no trace
    // scope here.
    for (const ErrorCase& c : cases) {
        // No file name is passed, yet the expected texts say "model.dat line ...". They rely on
        // the run helper naming its input model.dat when it is not told otherwise.
        auto r = run_olvex_on(c.input);
        EXPECT_EQ(r.exit_status, 255) << c.name;
        // Status 255 alone would not tell one refusal from another, since the expected refusals
        // here share it. This comparison is what proves that the run stopped for the intended
        // cause.
        EXPECT_EQ(r.err_messages(), c.error_lines) << c.name;
    }
}

const std::string kNodes =
    "ND-COOR\n"
    "  NODE 1 X 0 Y 0 Z 0\n"
    "  NODE 2 X 1 Y 0 Z 0\n"
    "  NODE 3 X 1 Y 1 Z 0\n";
// The gap at ID 4 is what the PART cases depend on. A range such as 1 - 6 must fail at part 4,
// while 1 - 3, 5-6 must pass. Defining part 4 here would leave those refusals without a cause. The
// parts hold no elements by themselves; the bars put elements into part 1 only.
const std::string kParts =
    "EL-PART 1 NAME = a\n"
    "EL-PART 2 NAME = b\n"
    "EL-PART 3 NAME = c\n"
    "EL-PART 5 NAME = e\n"
    "EL-PART 6 NAME = f\n";
// Bars on the nodes above, in part 1: EL-TOP 1 from node 1 to 2 and 2 to 3,
// EL-TOP 2 from node 1 to 3.
const std::string kBars =
    "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n"
    "  EMOD = 1.0 NUE = 0.3 DENS = 1.0\n"
    "EL-PROP 1 : TRUSS1\n"
    "  AREA = 1.0 SIG11 = 0.0 MAT = EL-MAT 1 LAGRANGE = TOTAL\n"
    "EL-TOP 1\n"
    "  NEL 1 1 1 1 2\n"
    "  NEL 2 1 1 2 3\n"
    "EL-TOP 2\n"
    "  NEL 3 1 1 1 3\n";
// The ID is 2, so that a reference to LD-CURVE 9 fails for its missing curve, while naming
// LD-CURVE 2 twice can fail only for the repetition. The cases that test a faulty curve define
// their own LD-CURVE 1 on the bare nodes instead of using this one.
const std::string kCurve =
    "LD-CURVE 2 TYPE = DISCRETE\n"
    "  TIME = 0.0 VAL = 0.0\n"
    "  TIME = 1.0 VAL = 1.0\n";

}  // namespace

// The missing PC-PROBLEM block serves as an end marker. Its refusal must be the sole message, so a
// block that is refused or warned about on the way shows up as an extra line, and the test needs
// no solution results to compare.
TEST(ModelInputRun, ModelWithEveryBlockKindIsReadCompletely) {
    auto r = run_olvex_on(olvex_test::read_file(olvex_test::test_data("data/modelinput/full_model.dat")));
    // Every block is accepted; the model holds no problem, the only error.
    EXPECT_EQ(r.exit_status, 255) << r.out_err;
    // A new block kind added to full_model.dat must bring along whatever it refers to. An
    // unresolved reference would put its own message into this list.
    EXPECT_EQ(r.err_messages(),
              (Lines{"Error in Olvex::Run_Shell_Mode:", "The input holds no problem to solve (no PC-PROBLEM block)."}));
}

TEST(ModelInputRun, MaterialErrors) {
    // Heading only, so each case writes its own fields. The case with EMOD twice puts the two on
    // different lines, which shows that fields are counted over the whole block and not for one
    // line.
    const std::string iso = "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n";
    // The elastic fields are complete, which leaves the yield data as the only thing a case can
    // get wrong. Without DENS, for example, the refusal could be about that field instead of
    // YIELD_CRITERIA.
    const std::string plastic = "EL-MAT 1 : ELASTOPLASTIC_ISOTROPIC\n  EMOD = 1.0 NUE = 0.3 DENS = 1.0\n";
    // The POINT lines are left to the cases. Two points are the least the curve takes, and their
    // strains must differ because the initial modulus comes from them: stresses 1.0 and 2.0, both
    // at strain 0.1, would give a slope of 1.0 / 0.0.
    const std::string multi = "EL-MAT 1 : MULTI_LIN_ELAST_ISOTROPIC\n  NUE = 0.3 DENS = 1.0\n";
    expect_Errors({
        {"EMOD twice", iso + "  EMOD = 1.0 NUE = 0.3\n  DENS = 1.0 EMOD = 2.0\n",
         {"Error in InputOlvex::set_Material_Lin_isotrop:", "Compulsory variable 'EMOD' has been defined 2 times"}},
        {"XSI zero", iso + "  EMOD = 1.0 NUE = 0.3 DENS = 1.0 XSI = 0\n",
         {"Error in InputOlvex::set_Material_Lin_isotrop:", "Parameter 'XSI' equals zero not valid!",
          "XSI = 0 of EL-MAT 1 (model.dat line 1) is not positive."}},
        {"XSI negative", iso + "  EMOD = 1.0 NUE = 0.3 DENS = 1.0 XSI = -1\n",
         {"Error in InputOlvex::set_Material_Lin_isotrop:", "Parameter 'XSI' equals zero not valid!",
          "XSI = -1 of EL-MAT 1 (model.dat line 1) is not positive."}},
        {"ALPHAT twice", iso + "  EMOD = 1.0 NUE = 0.3 DENS = 1.0 ALPHAT = 1 ALPHAT = 2\n",
         {"Error in InputOlvex::set_Material_Lin_isotrop:", "Optional variable 'ALPHAT' has been defined 2 times"}},
        {"isotropic ID twice", iso + "  EMOD = 1.0 NUE = 0.3 DENS = 1.0\n" + iso + "  EMOD = 1.0 NUE = 0.3 DENS = 1.0\n",
         {"Error in GlobalObjectManager::add_Material:", "Material of ID 1 exists already!",
          "EL-MAT 1 is given twice (model.dat line 1 and model.dat line 3): a block ID names one block only! Exit!"}},
        {"orthotropic without G", "EL-MAT 2 : LIN_ELAST_ORTHOTROPIC\n  EK = 1 ES = 1 DENS = 1 NUEKS = 0.2\n",
         {"Error in InputOlvex::set_Material_Lin_orthotrop:", "Compulsory variable 'G' has been defined 0 times"}},
        {"hyperelastic without DENS", "EL-MAT 3 : ST_VENANT_KIRCHHOFF_ISOTROPIC\n  EMOD = 1 NUE = 0.2\n",
         {"Error in InputOlvex::set_Material_Hyper_Elast:", "Compulsory variable 'DENS' has been defined 0 times"}},
        {"plastic without criterion", plastic + "  YIELD_STRESS = 1.0\n",
         {"Error in InputOlvex::set_Material_Elastoplastic_isotrop:",
          "Compulsory variable 'YIELD_CRITERIA' has been defined 0 times"}},
        {"KMOD twice", plastic + "  YIELD_STRESS = 1.0 YIELD_CRITERIA = VON_MISES KMOD = 1 KMOD = 2\n",
         {"Error in InputOlvex::set_Material_Elastoplastic_isotrop:",
          "Optional variable 'KMOD' has been defined 2 times"}},
        {"EXPONENT twice", plastic + "  YIELD_STRESS = 1.0 YIELD_CRITERIA = VON_MISES EXPONENT = 1 EXPONENT = 2\n",
         {"Error in InputOlvex::set_Material_Elastoplastic_isotrop:",
          "Optional variable 'EXPONENT' has been defined 2 times"}},
        {"one curve point", multi + "  POINT 1 STRESS = 1.0 STRAIN = 0.1\n",
         {"Error in InputOlvex::set_Material_Multi_Lin_isotrop:",
          "Material 1: the stress-strain curve needs at least two POINT lines (1 given)! Exit!"}},
        {"two points at one strain", multi + "  POINT 1 STRESS = 1.0 STRAIN = 0.1\n  POINT 2 STRESS = 2.0 STRAIN = 0.1\n",
         {"Error in InputOlvex::set_Material_Multi_Lin_isotrop:",
          "Material 1: the first two curve points have the same strain; the initial modulus is not defined! Exit!"}},
        {"response surface without its curve", "EL-MAT 4 : NON_LIN_ELAST_NURBS_1D\n  S-E-Rel = NURBS_TOP 1\n",
         {"Error in InputOlvex::set_Material_RS_Nurbs:", "NURBS_1D topology 1 named by 'S-E-Rel' does not exist!",
          "Exit!",
          "Field 'S-E-Rel' of EL-MAT 4 (model.dat line 1) names NURBS_TOP 1 and takes a NURBS_1D topology: no "
          "NURBS_1D block of that ID is read! Exit!"}},
    });
}

// No input here defines EL-MAT 1, although most of them name it, and no expected message mentions
// the missing material. The checks on a property's own fields therefore have to be reported ahead
// of any complaint about that reference.
TEST(ModelInputRun, PropertyErrors) {
    // Complete but for THICKNESS, which a case appends as the sixth line; that is the line number
    // its message gives. A line added to this text moves it. Zero is refused as well as a negative
    // value, since the thickness must be greater than 0.
    const std::string membrane =
        "EL-PROP 1 : MEMBRANE1\n"
        "  MAT = EL-MAT 1\n"
        "  PRESTRESS SIG11 = 2.0 SIG22 = 2.0 SIG12 = 0.0\n"
        "  A_X = 1.0 A_Y = 0.0 A_Z = 0.0 B_X = 0.0 B_Y = 1.0 B_Z = 0.0\n"
        "  LAGRANGE = UPDATED\n";
    // EAS is left out for the cases to add. Lists of four and of six values are refused for their
    // size, with and without blanks after the commas. The case that gives EAS twice uses five
    // values each time, so that the repetition is what gets refused and not the length.
    const std::string shell8 = "EL-PROP 2 : SHELL8\n  MAT = EL-MAT 1 INT_TYPE_SHELL8 = FULL ANS = QT FORCE = XYZ\n";
    // The integration type decides which Gauss fields may stand beside it: FULL is refused with
    // GAUSS_U, and USER is refused when GAUSS_V is absent. Both give the message about the type.
    // Once USER has both fields, a count below 1 gets a message of its own, as GAUSS_V = 0 shows.
    const std::string nurbs_kl = "EL-PROP 3 : SHELL_NURBS_KL\n  MAT = EL-MAT 1\n";
    expect_Errors({
        {"membrane thickness 0", membrane + "  THICKNESS = 0\n",
         {"Error in InputOlvex::set_PropertyMembrane1:", "error by reading Property Membrane1 with ID 1", "Property-Thickness should be greater than 0",
          "error in function InputOlvex::set_PropertyMembrane1!", "Execution stopped!", " ",
          "Field 'THICKNESS' of EL-PROP 1 (model.dat line 6) is 0, where it must be greater than 0! Exit!"}},
        {"membrane without SIG12", "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1 THICKNESS = 1 SIG11 = 1 SIG22 = 1\n",
         {"Error in InputOlvex::set_PropertyMembrane1:", "Compulsory variable 'SIG12' has been defined 0 times"}},
        {"truss area negative", "EL-PROP 4 : TRUSS1\n  AREA = -0.5 SIG11 = 0 MAT = EL-MAT 1 LAGRANGE = TOTAL\n",
         {"Error in InputOlvex::set_PropertyTruss1:", "error by reading Property Truss1 with ID 4", "Property-Area should be greater than 0",
          "error in function InputOlvex::set_PropertyTruss1!", "Execution stopped!", " ",
          "Field 'AREA' of EL-PROP 4 (model.dat line 2) is -0.5, where it must be greater than 0! Exit!"}},
        {"EAS of four", shell8 + "  EAS = 0, 0, 0, 0\n", {"Error in InputOlvex::set_PropertyShell8:", "wrong size of EAS"}},
        {"EAS of six", shell8 + "  EAS = 0,0,0,0,0,0\n", {"Error in InputOlvex::set_PropertyShell8:", "wrong size of EAS"}},
        {"EAS twice", shell8 + "  EAS = 0,0,0,0,0\n  EAS = 0,0,0,0,0\n",
         {"Error in InputOlvex::set_PropertyShell8:", "Compulsory variable 'EAS' has been defined 2 times"}},
        {"FULL with GAUSS_U", nurbs_kl + "  INT_TYPE_SHELL_NURBS_KL = FULL GAUSS_U = 3\n",
         {"Error in InputOlvex::set_PropertyShell_NURBS_KL:",
          "Compulsory variable 'INT_TYPE_SHELL_NURBS_KL' is not correct defined"}},
        {"USER without GAUSS_V", nurbs_kl + "  INT_TYPE_SHELL_NURBS_KL = USER GAUSS_U = 3\n",
         {"Error in InputOlvex::set_PropertyShell_NURBS_KL:",
          "Compulsory variable 'INT_TYPE_SHELL_NURBS_KL' is not correct defined"}},
        {"GAUSS_V zero", nurbs_kl + "  INT_TYPE_SHELL_NURBS_KL = USER GAUSS_U = 3 GAUSS_V = 0\n",
         {"Error in InputOlvex::set_PropertyShell_NURBS_KL:", "Optional variable 'GAUSS_V' can't be smaller then 1"}},
        {"quad without MODE", "EL-PROP 5 : QUAD1\n  THICKNESS = 1 MAT = EL-MAT 1 INT_TYPE_QUAD = FULL\n",
         {"Error in InputOlvex::set_PropertyQuad1:", "Compulsory variable 'MODE' has been defined 0 times"}},
        {"hexahedron without MAT", "EL-PROP 6 : SOLIDHEXA1\n  INT_TYPE_HEXA = FULL\n",
         {"Error in InputOlvex::set_Property3DSolid1:", "Compulsory variable 'MAT' has been defined 0 times"}},
    });
}

TEST(ModelInputRun, DirichletErrors) {
    // Some refusals collect several faults before they exit. The SPC-DIRECTION case that lacks
    // nodes and gives DIRECTION_2 without DIRECTION_1 expects both complaints from one run, and so
    // does the coupling that lacks both nodes and DOFs. Stopping at the first fault would drop a
    // line and fail these cases.
    expect_Errors({
        {"two DOFs one value", kNodes + "BC-DIRICHLET 1 : SPC-NONZERO\n  NODE 1 DISP_X = 1.0 DISP_Y\n",
         {"Error in InputOlvex::set_BcDirichletSpcNonZero:", "Number of fixed dofs doesn't match to numer of values!",
          "Check the Inputfile!! Exit!!"}},
        {"two master nodes",
         kNodes + "BC-DIRICHLET 3 : RBE\n  MASTERNODE = NODE 1\n  MASTERNODE = NODE 2\n  DOFS = DISP_X NODES = 3\n",
         {"Error in InputOlvex::set_BcDirichletRbe:", "Optional variable 'MASTERNODE' has been defined 2 times"}},
        {"direction faults",
         kNodes + "BC-DIRICHLET 4 : SPC-DIRECTION\n  DOFS = DISP_X DISP_Y DIRECTION_2 = 1.0, 0.0, 0.0\n",
         {"Error in InputOlvex::set_BcDirichletSpcDirection:", "Neither parameter 'NODES' nor variable 'NODE_SETS' defined!",
          "Param 'DIRECTION_2' only valid with param 'DIRECTION_1'!", "Exit!"}},
        {"direction with director",
         kNodes +
             "BC-DIRICHLET 4 : SPC-DIRECTION\n  DOFS = DISP_X DISP_Y NODES = 1\n  DIRECTION_1 = 1.0, 0.0\n"
             "  DIRECTION = NODE_DIR_ACT\n",
         {"Error in InputOlvex::set_BcDirichletSpcDirection:", "Parameter 'DIRECTION_1' not valid!", "Exit!"}},
        {"unknown node set", kNodes + "BC-DIRICHLET 4 : SPC-DIRECTION\n  DOFS = DISP_X DISP_Y NODE_SETS = NODE-SET 8\n",
         {"Error in InputOlvex::set_BcDirichletSpcDirection:",
          "Node set 8 given at 'NODE_SETS' does not exist (no ND-SET block with this ID)!", "Exit!",
          "Field 'NODE_SETS' of BC-DIRICHLET 4 (model.dat line " + std::to_string(line_After(kNodes) + 1) +
              ") names ND-SET 8, which no block defines! Exit!"}},
        {"coupling without nodes and DOFs", kNodes + "BC-DIRICHLET 5 : MPC-COUPLING\n  DOFS =\n",
         {"Error in InputOlvex::set_BcDirichletMpcCoupling:", "set_BcDirichletMpcCoupling: Parameter 'NODES' not defined!",
          "set_BcDirichletMpcCoupling: No DOFs defined.", "Exit!"}},
        {"unknown node", kNodes + "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 4 DISP_X\n",
         {"Error in GlobalObjectManager::get_Node_Of_Id:", "Node of ID 4 does not not exist!",
          "The NODE record of BC-DIRICHLET 1 (model.dat line " + std::to_string(line_After(kNodes) + 1) +
              ") names node 4, which no block defines! Exit!"}},
        {"block ID twice", kNodes + "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X\nBC-DIRICHLET 1 : SPC-ZERO\n  NODE 2 DISP_X\n",
         {"Error in GlobalObjectManager::add_BcDirichletBlock:", "BcDirichletBlock of ID 1 exists already!",
          "BC-DIRICHLET 1 is given twice (model.dat line 5 and model.dat line 7): a block ID names one block only! "
          "Exit!"}},
    });
}

// Covers the chain from curve to load to load case. An ID that no block defines is refused where
// it is named, and records whose parts do not match in number are refused instead of being paired
// up by position.
TEST(ModelInputRun, LoadCurveAndLoadCaseErrors) {
    const std::string model = kNodes + kParts + kCurve;
    // Node loads act on nodes that bars hold.
    const std::string loaded = model + kBars;
    expect_Errors({
        {"missing curve",
         loaded + "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 9\n  NODE 1 D1 = 1 D2 = 0 D3 = 0 VAL = 1\n",
         {"Error in InputOlvex::set_NodeLoad:", "Load curve with ID 9 does not exist.",
          "Field 'LD-CURVE' of LD-NODE 1 (model.dat line " + std::to_string(line_After(loaded)) +
              ") names LD-CURVE 9, which no block defines! Exit!"}},
        {"curve given twice",
         loaded + "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 2 LD-CURVE = LD-CURVE 2\n"
                  "  NODE 1 D1 = 1 D2 = 0 D3 = 0 VAL = 1\n",
         {"Error in InputOlvex::set_NodeLoad:", "Optional variable 'LD-CURVE' has been defined 2 times"}},
        {"times not ascending",
         kNodes + "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0 VAL = 0\n  TIME = 2 VAL = 1\n  TIME = 1 VAL = 1\n",
         {"Error in 'LoadCurve::LoadCurve'", "Curve with ID 1 does not have time values in ascending order"}},
        // The last point line breaks off after TIME: no time without a factor.
        {"point line broken off",
         kNodes + "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0 VAL = 0\n  TIME = 1 VAL = 1\n  TIME = 2\n",
         {"Error in InputOlvex::set_LoadCurve:",
          "Load curve 1: a point line is incomplete (3 times, 2 values); every line needs TIME and VAL! Exit!"}},
        // The second NODE line breaks off after its node ID: the node must
        // not be paired with the first line's direction and value.
        {"node line broken off",
         loaded + "LD-NODE 1 TYPE = FORCE\n  NODE 1 D1 = 1 D2 = 0 D3 = 0 VAL = 1\n  NODE 2 D1 = 1 VAL = 2\n",
         {"Error in InputOlvex::set_NodeLoad:",
          "Node load 1: a NODE line is incomplete (2 nodes, 1 directions, 1 values read);",
          "every NODE line needs D1, D2, D3 and VAL. Exit!"}},
        // Parts 1 to 3 and 5 to 6 exist, part 4 does not.
        {"range over a missing part",
         model + "LD-ELEM 2 PART = 1 - 6\n  TYPE = DEAD D1 = 0 D2 = 0 D3 = -1 VAL = 1\n",
         {"Error in GlobalObjectManager::get_Part_Of_Id:", "Part of ID 4 does not not exist!",
          "The PART line of LD-ELEM 2 (model.dat line " + std::to_string(line_After(model)) +
              ") names EL-PART 4, which no block defines! Exit!"}},
        {"two TYPE lines",
         model + "LD-ELEM 2 PART = 1\n  TYPE = DEAD D1 = 0 D2 = 0 D3 = -1 VAL = 1\n"
                 "  TYPE = PRES D1 = 0 D2 = 0 D3 = 1 VAL = 2\n",
         {"Error in InputOlvex::set_ElementLoad:", "Element load 2 has 2 TYPE lines; exactly one is allowed! Exit!"}},
        {"LIVE",
         model + "LD-ELEM 2 PART = 1\n  TYPE = LIVE D1 = 0 D2 = 0 D3 = -1 VAL = 1\n",
         {"Error in InputOlvex::set_ElementLoad:",
          "Element load 2: TYPE = LIVE has no element load kind; use DEAD, PRES or SNOW! Exit!"}},
        {"element load curve missing",
         model + "LD-ELEM 2 PART = 1\n  LD-CURVE = LD-CURVE 9\n  TYPE = DEAD D1 = 0 D2 = 0 D3 = -1 VAL = 1\n",
         {"Error in InputOlvex::set_ElementLoad:", "Load curve with ID 9 does not exist.",
          "Field 'LD-CURVE' of LD-ELEM 2 (model.dat line " + std::to_string(line_After(model)) +
              ") names LD-CURVE 9, which no block defines! Exit!"}},
        {"layer 0",
         model + "LD-ELEM 3\n  TYPE = TEMPERATURE\n  INTERPOLATE_PART = 1\n  NODE = 1 LAYER = 0 VAL = 5\n",
         {"Error in InputOlvex::add_nodes_to_temperature_load:", "InputOlvex::add_nodes_to_temperature_load",
          "Layer 0 not valid: layers are numbered from 1! Exit!"}},
        {"layers and values differ",
         model + "LD-ELEM 3\n  TYPE = TEMPERATURE\n  INTERPOLATE_PART = 1\n  NODE = 1 LAYER = 1, 2 VAL = 5\n",
         {"Error in InputOlvex::add_nodes_to_temperature_load:", "InputOlvex::add_nodes_to_temperature_load",
          "Number of temperatures does not coincide with number of", "given layers."}},
        {"unknown node set in temperature",
         model + "LD-ELEM 3\n  TYPE = TEMPERATURE\n  INTERPOLATE_PART = 1\n  ND-SET = 4 LAYER = 1 VAL = 5\n",
         {"Error in InputOlvex::add_nodesets_to_temperature_load:", "InputOlvex::add_nodesets_to_temperature_load",
          "Node set 4 of temperature load 3 does not exist (no ND-SET block with this ID)! Exit!",
          "Field 'ND-SET' of LD-ELEM 3 (model.dat line " + std::to_string(line_After(model) + 3) +
              ") names ND-SET 4, which no block defines! Exit!"}},
        // The last load line has no FAC: three entries, two factors.
        {"more entries than factors",
         loaded + "LD-NODE 1 TYPE = FORCE\n  NODE 1 D1 = 1 D2 = 0 D3 = 0 VAL = 1\n"
                  "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = LD-NODE 1 FAC = 2.0\n  TYPE = LD-NODE 1\n",
         {"Error in InputOlvex::set_CompCase:", "Number of load cases does not match with", "number of load factors.",
          "The entry 'TYPE = LD-NODE 1' of LD-COM 1 (model.dat line " + std::to_string(line_After(loaded) + 5) +
              ") has no factor: a load entry takes 'FAC = <factor>' on its line! Exit!"}},
        {"unknown load in case",
         model + "LD-COM 1\n  TYPE = LD-ELEM 7 FAC = 1.0\n",
         {"Error in GlobalObjectManager::get_ElementLoad_Of_Id:", "ElementLoad of ID 7 does not not exist!",
          "Field 'TYPE' of LD-COM 1 (model.dat line " + std::to_string(line_After(model) + 1) +
              ") names LD-ELEM 7, which no block defines! Exit!"}},
    });

    // The same range written as two ranges that leave out part 4 selects
    // only existing parts, and a backward range selects none. Each part
    // named holds a bar (a part without elements would load nothing).
    auto ok = run_olvex_on(loaded + "EL-TOP 3\n  NEL 4 2 1 1 2\n  NEL 5 3 1 2 3\n  NEL 6 5 1 1 3\n  NEL 7 6 1 1 2\n" +
                           "LD-ELEM 2 PART = 1 - 3, 5-6\n  TYPE = DEAD D1 = 0 D2 = 0 D3 = -1 VAL = 1\n"
                           "LD-ELEM 3 PART = 6 - 1\n  TYPE = PRES D1 = 0 D2 = 0 D3 = 1 VAL = 1\n"
                           "LD-COM 1\n  TYPE = LD-ELEM 2 FAC = 1.0\n  TYPE = LD-ELEM 3 FAC = 1.0\n");
    // Read without error; the model holds no problem, the only error.
    EXPECT_EQ(ok.err_messages(),
              (Lines{"Error in Olvex::Run_Shell_Mode:", "The input holds no problem to solve (no PC-PROBLEM block)."}))
        << ok.out_err;
}

// One rule reads every PART list: IDs and ranges in any mix, apart by a
// comma (blanks on either side or none) or by blanks. Each list below ends
// with the missing part 4, so the PART line's refusal of part 4 shows that
// the whole list was read up to its last item; before, "1, 4", "2, 1 - 4"
// and "1 - 1, 4" were not read at all, and the run ended on the load case
// that names the load ("names LD-ELEM 2, which no block defines") ahead of
// the unread line.
TEST(ModelInputRun, EveryPartListIsReadByOneRule) {
    const std::string loaded = kNodes + kParts + kCurve + kBars;
    // Part 4 has to stay the last item and the only missing one. If it came earlier, the run would
    // end there and the rest of the list would go untested. The list "2, 1 - 4" names part 2 a
    // second time through its range, and the run must still get as far as part 4.
    const char* const lists[] = {"1, 4", "2, 1 - 4", "1 - 1, 4", "1 - 1, 2-2, 4", "1 - 3, 4-4",
                                 "1 4",  "1,4",      "3 ,4",     "1 - 2 4",       "2 , 1 - 1 ,4"};
    std::vector<ErrorCase> cases;
    for (const char* list : lists) {
        // The load case names LD-ELEM 2 on purpose. If a list were not read, the load would not
        // exist and the run would end with a different message, so a grammar failure cannot pass
        // for the expected refusal.
        const std::string input = loaded + "LD-ELEM 2 PART = " + list +
                                  "\n  TYPE = DEAD D1 = 0 D2 = 0 D3 = -1 VAL = 1\nLD-COM 1\n  TYPE = LD-ELEM 2 FAC = 1.0\n";
        // The list text doubles as the case name, so a failure shows the spelling that was not
        // read. The expected lines are the same for every spelling.
        cases.push_back({list, input,
                         {"Error in GlobalObjectManager::get_Part_Of_Id:", "Part of ID 4 does not not exist!",
                          "The PART line of LD-ELEM 2 (model.dat line " + std::to_string(line_After(loaded)) +
                              ") names EL-PART 4, which no block defines! Exit!"}});
    }
    expect_Errors(cases);
}

// The status cannot show whether the empty part was only warned about, because the missing problem
// gives 255 anyway. The proof is the last pair of messages: they appear only if reading went on
// past the warning to the end of the input.
TEST(ModelInputRun, ElementSetByPartAcrossIdGaps) {
    // Elements 1, 2, 4, 7, 9: a scan of IDs 1 to 5 would stop at the missing
    // element 3. Part 5 has no elements: a warning, and the run goes on.
    auto r = run_olvex_on(olvex_test::read_file(olvex_test::test_data("data/modelinput/sets_domains.dat")));
    // The model holds no problem: read to the end, then refused.
    EXPECT_EQ(r.exit_status, 255) << r.out_err;
    // The warning is kept among the error messages and must come first, since it is written during
    // reading and the refusal after it. If elements behind the ID gap were missed, the list could
    // gain or change lines.
    EXPECT_EQ(r.err_messages(),
              (Lines{"InputOlvex::set_elements2set, check input data for ",
                     "PART 5! There are no elements referencing this part!",
                     "Error in Olvex::Run_Shell_Mode:", "The input holds no problem to solve (no PC-PROBLEM block)."}));
}

// Sets and domains take their ID checks from different places, and the wording differs with them:
// the set refusals open without an "Error in" heading, the domain refusals with one. The expected
// lists keep that difference, so giving both the same form means changing the expectations here.
TEST(ModelInputRun, SetAndDomainErrors) {
    const std::string mesh = kNodes + "EL-PART 1 NAME = a\n" + kBars;
    // The domain list "2, 1," goes on after its comma on the next line, where 2 comes again. The
    // repetition must be found across the line break, so the check has to cover the whole list. In
    // the last case the blank splits "a b" into two names, hence a count of 2 for NAME.
    expect_Errors({
        {"empty element set",
         "EL-SET 5\n  NEL\n",
         // The two lines of their own, without a heading above them.
         {"InputOlvex::set_elements2set, check input data for ", "EL-SET 5! No input data found! Exit!"}},
        // The refusal's own three lines, then the line naming both blocks.
        {"node set ID twice",
         kNodes + "ND-SET 4\n  NODE 1\nND-SET 4\n  NODE 2\n",
         {"InputOlvex::set_nodes2set, check input data for ", "ND-SET 4! Node set with the same ID already exists!",
          "Exit!",
          "ND-SET 4 is given twice (model.dat line 5 and model.dat line 7): a block ID names one block only! Exit!"}},
        {"element set ID twice",
         mesh + "EL-SET 3\n  NEL 1\nEL-SET 3\n  PART 1\n",
         {"InputOlvex::set_elements2set, check input data for ",
          "EL-SET 3! Element set with the same ID already exists!", "Exit!",
          "EL-SET 3 is given twice (model.dat line " + std::to_string(line_After(mesh)) + " and model.dat line " +
              std::to_string(line_After(mesh) + 2) + "): a block ID names one block only! Exit!"}},
        {"second ELEMENTS line",
         mesh + "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n  ELEMENTS = EL-TOP 2\n",
         {"Error in InputOlvex::set_Domain:", "Domain 1 has more than one ELEMENTS line! Exit!"}},
        {"block listed twice",
         mesh + "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 2, 1,\n    2\n",
         {"Error in InputOlvex::set_Domain:", "Domain 1 lists EL-TOP block 2 more than once! Exit!"}},
        {"part name with a blank",
         "EL-PART 1 NAME = a b\nEL-PART 2 NAME = c\n",
         {"Error in InputOlvex::set_Part:", "Compulsory variable 'NAME' has been defined 2 times"}},
    });
}

// RBE and MPC-COUPLING take DOFS and NODES on one line. Two bars along x
// (nodes 1-2 and 3-4, nodes 1 and 3 held), nodes 2 and 4 tied in x, a force
// of 10 along x at node 2: on one line the tie carries the force into both
// bars (u2 = u4 = F / (2 EA / L) = 0.005); on two lines the block is not
// read, and the run ends with its error, then the lines no block accepted.
TEST(ModelInputSections, TiesTakeDofsAndNodesOnOneLine) {
    // Builds the complete input around a tie block, with a choice of the loaded node. Only the
    // digit of that node changes with the second argument, so line numbers depend on the tie text
    // alone. Callers that need a line number build the same text again and search it.
    auto model = [](const std::string& tie, int loaded) {
        // Nodes 2 and 4 are held in y and z because straight bars without prestress give no
        // stiffness across their axis in a linear analysis; the equations would be singular
        // otherwise. Node 5 belongs to no bar: it is there as the master of the RBE block and as a
        // node on which a load must be refused. The load case names BC-DIRICHLET 2, so a tie that
        // was not read cannot go unnoticed.
        return "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  PREC = 16\nPC-SOLVER 1 : CROUT_SKYLINE\n"
               "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 1.0\n"
               "EL-PROP 1 : TRUSS1\n  AREA = 1.0  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n"
               "EL-PART 1 NAME = bars\n"
               "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n"
               "  NODE 3 X 0.0 Y 1.0 Z 0.0\n  NODE 4 X 1.0 Y 1.0 Z 0.0\n  NODE 5 X 0.5 Y 1.5 Z 0.0\n"
               "EL-TOP 1\n  NEL 1 1 1 1 2\n  NEL 2 1 1 3 4\n"
               "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 3 DISP_X DISP_Y DISP_Z\n"
               "  NODE 2 DISP_Y DISP_Z\n  NODE 4 DISP_Y DISP_Z\n" +
               tie + "LD-NODE 1 TYPE = FORCE\n  NODE " + std::to_string(loaded) +
               " D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 10.0\n"
               "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n"
               "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
               "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1\n"
               "  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    };
    // Each bar has the stiffness EA / L = 1000 * 1 / 1 = 1000. The tie makes both act together, so
    // the force of 10 moves the nodes by 10 / 2000 = 0.005. Without the tie node 2 would move by
    // 0.01 and node 4 not at all, so the two values tell a working tie from an ignored one.
    const auto one = run_olvex_on(model("BC-DIRICHLET 2 : MPC-COUPLING\n  DOFS = DISP_X NODES = 2, 4\n", 2));
    ASSERT_EQ(one.exit_status, 0) << one.out_err;
    const std::string res = one.file("out.post.res");
    // The trailing 1 is the double nearest to 0.005 written with 16 decimals, as PREC = 16 asks
    // for. The comparison is on text, so a result that is off in the last digit, or a change of
    // column spacing, fails it.
    EXPECT_NE(res.find("  2  5.0000000000000001e-03"), std::string::npos) << res;
    EXPECT_NE(res.find("  4  5.0000000000000001e-03"), std::string::npos) << res;

    // Like ErrorCase, but it holds the tie text and the loaded node in place of a finished input,
    // because the check on the unaccepted text needs the tie block by itself to work out which
    // line to look for.
    struct Case {
        const char* name;
        std::string tie;
        int loaded;
        Lines error;
    };
    // DOFS and NODES stand on separate lines, which is the fault under test. Two cases share this
    // text: with the load on node 2 the run fails at the load case that names the unread tie, and
    // with the load on node 5 it fails earlier, at the load itself.
    const std::string kRbe = "BC-DIRICHLET 2 : RBE\n  MASTERNODE = NODE 5\n  DOFS = DISP_X\n  NODES = 2, 4\n";
    // The MPC-COUPLING case expects no "No DOFs defined." line, unlike the coupling in the
    // Dirichlet errors that gives neither: here the DOFS line was read and only the nodes are
    // missing.
    const std::vector<Case> cases = {
        {"MPC-COUPLING", "BC-DIRICHLET 2 : MPC-COUPLING\n  DOFS = DISP_X\n  NODES = 2, 4\n", 2,
         {"Error in InputOlvex::set_BcDirichletMpcCoupling:", "set_BcDirichletMpcCoupling: Parameter 'NODES' not defined!",
          "Exit!"}},
        {"RBE", kRbe, 2,
         {"Error in GlobalObjectManager::get_BcDirichletBlock_Of_Id:", "BcDirichletBlock of ID 2 does not not exist!",
          "Field 'TYPE' of LD-COM 1 (model.dat line " +
              std::to_string(olvex_test::line_Of(model(kRbe, 2), "TYPE = BC-DIRICHLET 2")) +
              ") names BC-DIRICHLET 2, which no block defines! Exit!"}},
        {"RBE loaded at its master", kRbe, 5,
         {"Error in InputOlvex::set_NodeLoad:",
          "LD-NODE 1: node 5 belongs to no element, so a load on it acts on nothing (model.dat line " +
              std::to_string(olvex_test::line_Of(model(kRbe, 5), "LD-NODE 1")) + ")!",
          "Exit!"}},
    };
    // The messages may blame a block other than the tie, as with the RBE, where the load case or
    // the node load is named. The list of unaccepted text is what leads back to the real cause, so
    // both are checked for each case.
    for (const Case& c : cases) {
        const auto r = run_olvex_on(model(c.tie, c.loaded));
        EXPECT_EQ(r.exit_status, 255) << c.name;
        EXPECT_EQ(r.err_messages(), c.error) << c.name;
        const Lines text = r.unaccepted_text();
        // An ASSERT, so an empty list ends the whole test here and the cases after it do not run.
        ASSERT_FALSE(text.empty()) << c.name;
        // The text no block accepted: the tie block from its first line, or,
        // where its grammar read it up to the NODES line and its action
        // refused it, from that line on (the part read is not listed).
        const std::string first =
            c.name == std::string("MPC-COUPLING") ? "NODES = 2, 4" : c.tie.substr(0, c.tie.find('\n'));
        // The expected entry is two blanks, the file and line, and then the text without its
        // indent. For the RBE the searched text is the full heading "BC-DIRICHLET 2 : RBE"; the
        // shorter "BC-DIRICHLET 2" would also match the entry in the load case.
        const std::string first_line =
            "  model.dat line " + std::to_string(olvex_test::line_Of(model(c.tie, c.loaded), first)) + ": " + first;
        // Looks for one whole entry that is equal, not for a part of one. Where it stands in the
        // list and which entries surround it is left open, so further unaccepted lines do not fail
        // the case.
        EXPECT_NE(std::find(text.begin(), text.end(), first_line), text.end()) << c.name << "\n" << r.out_err;
    }
}
