// Whole-program runs of the OPT-RESPONSE_FCT section: accepted blocks, the
// warnings they may give, and every input error with its own lines.

#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using olvex_test::line_Of;
using olvex_test::run_olvex_on;
using Lines = std::vector<std::string>;

namespace {

// A quad strip with a linear static analysis (1), an eigenfrequency
// analysis (2), a buckling analysis (3), a static analysis of two load
// cases (4), a Newmark integrator (5) and a nonlinear static analysis (6);
// design variables on node 2 (OPT-VAR 1), the node load (OPT-VAR 2) and a
// plane bound.
const std::string kModel =
    "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n"
    "PC-SOLVER 1 : SANDIA_LDL\n"
    "PC-SOLVER 2 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 200  REL_TOLERANCE = 1e-12\n"
    "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 2.0\n"
    "EL-PROP 1 : QUAD1\n  MODE = PSTRESS\n  THICKNESS = 0.1\n  MAT = EL-MAT 1\n  INT_TYPE_QUAD = FULL\n"
    "EL-PART 1 NAME = strip\n"
    "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 10.0 Y 0.0 Z 0.0\n"
    "  NODE 3 X 10.0 Y 1.0 Z 0.0\n  NODE 4 X 0.0 Y 1.0 Z 0.0\n"
    "EL-TOP 1\n  NEL 1 1 1 1 2 3 4\n"
    "EL-SET 1 NAME = all\n  NEL 1\n"
    "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y\n  NODE 4 DISP_X\n"
    "LD-NODE 1 TYPE = FORCE\n  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
    "  NODE 3 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
    "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
    "LD-COM 2\n  TYPE = LD-NODE 1 FAC = 2.0\n  TYPE = BC-DIRICHLET 1\n"
    "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
    "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
    "  DOMAIN = EL-DOMAIN 1\n"
    "PC-ANALYSIS 2 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 2\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
    "  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = 1\n"
    "PC-ANALYSIS 3 : LINEAR_BUCKLING\n  EIGEN_SOLVER = PC-SOLVER 2\n  LINEAR_SOLVER = PC-SOLVER 1\n"
    "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = 1\n"
    "PC-ANALYSIS 4 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1, 2\n"
    "  DOMAIN = EL-DOMAIN 1\n"
    "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 10.0 VAL = 1.0\n"
    "PC-ANALYSIS 5 : DYNAMIC\n  SOLVER = PC-SOLVER 1\n  ENDTIME = 0.1  TIMESTEP = 0.01\n"
    "  ALGORITHM = NEWMARK_LIN\n  BETA = 0.25  GAMMA = 0.5\n"
    "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n"
    "PC-ANALYSIS 6 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1  PATHCONTROL = FORCE  OUTPUT = PC-OUT 1\n"
    "  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1  CURVE = LD-CURVE 1\n"
    "  NUM_STEP = 3  MAX_ITER_EQUILIBRIUM = 20  EQUILIBRIUM_ACCURACY = 1e-10\n"
    "  TRACED_NODE = 3  TRACED_NODAL_DOF = DISP_X\n"
    "OPT-BOUND 1 : ABSOLUTE_PLANE\n  P_X = 0 P_Y = 0 P_Z = 0 NORMAL_X = 1 NORMAL_Y = 0 NORMAL_Z = 0\n"
    "OPT-VAR 1\n  TYPE = NODE 2 SUBTYPE = VEC D1 = 1 D2 = 0 D3 = 0\n"
    "OPT-VAR 2\n  TYPE =LD-NODE 1\n";

// A complete, accepted block of two lines that ends in a line end. A case adds a fault by
// appending further indented fields, which still belong to this block, or by repeating the whole
// text. Since it gives neither CONSTRAINT_TYPE nor a limit, a case that is about a constraint has
// to append those itself.
const std::string kMass = "OPT-RESPONSE_FCT 1 : MASS\n  DOMAIN = EL-DOMAIN 1  DESVAR = OPT-VAR 1\n";
// Only the errors that print their text on the following lines have this heading as a line of its
// own. Others, such as the wrong analysis type, carry on after the colon on the same line, so
// their cases spell the whole line out instead of using this constant.
const std::string kHeading = "Error in InputOlvex::set_respfunc:";

// The stage-2 report of block `id` with its messages.
Lines report(int id, const Lines& messages, const Lines& field_lines = {}) {
    // The caller's order of messages is kept, because the tests compare whole lists line by line.
    // With id 1 and one message the result has four lines: the heading, the block line, the
    // message and "Exit!". The id is the one the program prints, not always the one in the input:
    // after the misspelt type MAS the report speaks of block 0, so that case passes 0.
    Lines lines = {kHeading, "Error while parsing OPT-RESPONSE_FCT " + std::to_string(id)};
    lines.insert(lines.end(), messages.begin(), messages.end());
    lines.push_back("Exit!");
    // Below them, a line per field whose ID names no block.
    lines.insert(lines.end(), field_lines.begin(), field_lines.end());
    return lines;
}

}  // namespace

// Seven blocks are read in one run, and only block 3 gives warnings: DESVAR lists variable 1 twice
// and RHO = 0.5 lies below 1. The others fix what must pass silently: a negative absolute limit
// (2), a domain listed twice (4), a VARIABLE_BOUND constraint without any limit (5), a strain
// energy over two load cases with GLOBAL_FD (6) and one over a dynamic analysis (7). Blocks 4 to 6
// contrast with cases of the error test below, where a repeated block ID, a MASS constraint
// without a limit and semi-analytic gradients over two load cases are refused.
TEST(OptResponseRun, AcceptedBlocksAndTheirWarnings) {
    // The relative limit runs the static analysis while the file is read.
    auto r = run_olvex_on(kModel +
                          "OPT-RESPONSE_FCT 1 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1, 2  ANALYSIS = PC-ANALYSIS 1\n"
                          "  GRAD = ADJOINT SA = EXACT_SEMI_ANALYTIC FDA = FOREWARD\n"
                          "  CONSTRAINT_TYPE = INEQUALITY_LT REL_LIMIT = 0.8\n"
                          "OPT-RESPONSE_FCT 2 : EIGENVALUE\n  DESVAR = OPT-VAR 1 ANALYSIS = PC-ANALYSIS 2\n"
                          "  NUM_EIGENVALUE = 1 CONSTRAINT_TYPE = EQUALITY ABS_LIMIT = -5.0\n"
                          "OPT-RESPONSE_FCT 3 : EIGENFREQUENCY_KS\n  DESVAR = OPT-VAR 1, 1 ANALYSIS = PC-ANALYSIS 2\n"
                          "  RHO = 0.5 SA = GLOBAL_FD\n" +
                          "OPT-RESPONSE_FCT 4 : MASS\n  DOMAIN = EL-DOMAIN 1, 1  DESVAR = OPT-VAR 1\n" +
                          "OPT-RESPONSE_FCT 5 : VARIABLE_BOUND\n  DESVAR = OPT-VAR 1 BOUND = OPT-BOUND 1\n"
                          "  CONSTRAINT_TYPE = INEQUALITY_LT\n"
                          "OPT-RESPONSE_FCT 6 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1 ANALYSIS = PC-ANALYSIS 4\n"
                          "  SA = GLOBAL_FD\n"
                          "OPT-RESPONSE_FCT 7 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1, 2 ANALYSIS = PC-ANALYSIS 5\n"
                          "  GRAD = ADJOINT SA = SEMI_ANALYTIC FDA = FOREWARD\n");
    // Read with warnings only; the model holds no problem, the last error.
    EXPECT_EQ(r.exit_status, 255) << r.out_err;
    // The whole list is compared, so an extra warning from any of the seven blocks fails the test
    // just as a missing one does. The two lines about RHO do not name their block; their place
    // after the DESVAR warning of block 3 is part of what is checked.
    EXPECT_EQ(r.err_messages(),
              (Lines{"Warning in InputOlvex::set_respfunc:",
                     "OPT-RESPONSE_FCT 3: a design variable listed more than once in 'DESVAR' is "
                     "kept once.",
                     "  OptRespFuncEigenFreqKS::OptRespFuncEigenFreqKS:",
                     "  Parameter 'RHO' is out of the recommended range", "  of [1, 100]",
                     "Error in Olvex::Run_Shell_Mode:", "The input holds no problem to solve (no PC-PROBLEM block)."}));
    // The run stops for want of a problem to solve, so this line of the linear solver comes from
    // the reading stage, where REL_LIMIT = 0.8 of block 1 needs the initial strain energy. Without
    // it the test could not tell whether the limit was evaluated at all.
    EXPECT_NE(r.out_log.find("Solver LDL: starting solution of equation system."), std::string::npos);
}

// Each case appends its faulty text to kModel and gets a run of its own, because an input error
// ends the program. Two kinds of end appear in the table. Some faults are collected, so that one
// report can hold several messages, as in the case with OPT-VAR 9, DOMAIN 9 and AVERAGE_GP = 2.
// Others, such as an analysis of the wrong type, end the run with their own lines and no report.
TEST(OptResponseRun, InputErrors) {
    // The text breaks off before the analysis number, so a case must supply the number and the
    // line end, as in "2\n". With analysis 1 the initial value can be checked by hand: the
    // stiffness is 1000 * 0.1 * 1 / 10 = 10, the two node loads add up to 1, the end moves by 0.1
    // and the strain energy is 0.5 * 1 * 0.1 = 0.05. That is the 0.050000 in the message for the
    // relative limit 0.
    const std::string strain = "OPT-RESPONSE_FCT 1 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS ";
    const struct {
        // Used only as the label of a failed check, since all cases share the same two checks in
        // the loop.
        const char* name;
        // Only the text that follows kModel. It must start with a block header, or it would
        // continue the last block of the model, OPT-VAR 2.
        std::string input;
        // The full error output in order, not an excerpt. An empty string stands for an empty line
        // that the program prints.
        Lines error_lines;
    } cases[] = {
        {"both limits",
         kMass + "  ABS_LIMIT = 1.0 REL_LIMIT = 0.5 CONSTRAINT_TYPE = INEQUALITY_LT\n",
         {"Both ABS_LIMIT and REL_LIMIT given in 'OPT-RESPONSE_FCT 1' !",
          "Please delete one of these parameters! Exit!"}},
        {"ID twice",
         kMass + kMass,
         {"Error in InputOlvex::set_respfunc: Response function ID 1 defined multiple times! Exit!",
          "OPT-RESPONSE_FCT 1 is given twice (model.dat line " + std::to_string(line_Of(kModel + kMass, "OPT-RESPONSE_FCT 1 :")) +
              " and model.dat line " + std::to_string(line_Of(kModel + kMass + kMass, "OPT-RESPONSE_FCT 1 :", 2)) +
              "): a block ID names one block only! Exit!"}},
        {"MASS without DOMAIN",
         "OPT-RESPONSE_FCT 3 : MASS\n  ELEMENTS = EL-SET 1  DESVAR = OPT-VAR 1\n",
         {"Error in InputOlvex::set_respfunc:", "No domains specified for 'OPT-RESPONSE_FCT 3' ! Exit!"}},
        {"no DESVAR", "OPT-RESPONSE_FCT 1 : MASS\n  DOMAIN = EL-DOMAIN 1\n",
         report(1, {"Compulsory parameter 'DESVAR' not defined!"})},
        {"GRAD twice", kMass + "  GRAD = ADJOINT GRAD = ADJOINT\n",
         report(1, {"Parameter 'GRAD' defined multiple times!"})},
        {"INEQUALITY_GT", kMass + "  CONSTRAINT_TYPE = INEQUALITY_GT ABS_LIMIT = 1.0\n",
         report(1, {"CONSTRAINT_TYPE equals 'INEQUALITY_GT' not implemented yet!"})},
        {"unknown OPT-VAR and DOMAIN, AVERAGE_GP 2",
         "OPT-RESPONSE_FCT 1 : MASS\n  DOMAIN = EL-DOMAIN 1, 9  DESVAR = OPT-VAR 1, 9  AVERAGE_GP = 2\n",
         report(1, {"OPT-VAR 9 does not exist!", "DOMAIN 9 does not exist!",
                    "Value of Parameter 'AVERAGE_GP' not valid!"},
                {"Field 'DESVAR' of OPT-RESPONSE_FCT 1 (model.dat line 82) names OPT-VAR 9, which no block defines! Exit!",
                 "Field 'DOMAIN' of OPT-RESPONSE_FCT 1 (model.dat line 82) names EL-DOMAIN 9, which no block defines! Exit!"})},
        {"constraint without limit", kMass + "  CONSTRAINT_TYPE = EQUALITY\n",
         report(1, {"Constraint needs 'ABS_LIMIT' or 'REL_LIMIT'!"})},
        {"absolute limit 0", kMass + "  CONSTRAINT_TYPE = INEQUALITY_LT ABS_LIMIT = 0.0\n",
         report(1, {"Limit of constraint equals zero!"})},
        {"KS over buckling",
         "OPT-RESPONSE_FCT 2 : EIGENFREQUENCY_KS\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 3\n",
         {"Error in InputOlvex::set_respfunc: Analysis of response function 2 is not of correct type! Exit!"}},
        {"strain energy over an eigenvalue analysis",
         strain + "2\n",
         {"Error in InputOlvex::set_respfunc: Analysis of response function 1 is not of correct type! Exit!"}},
        {"strain energy over a nonlinear static analysis",
         strain + "6\n",
         {"Error in InputOlvex::set_respfunc: Analysis of response function 1 is not of correct type! Exit!"}},
        {"strain energy without analysis",
         "OPT-RESPONSE_FCT 1 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1\n",
         {"Error in InputOlvex::set_respfunc: Analysis of response function 1 is not of correct type! Exit!"}},
        {"unknown analysis", strain + "8\n",
         report(1, {"Analysis ID not valid!"}, {"Field 'ANALYSIS' of OPT-RESPONSE_FCT 1 (model.dat line 82) names PC-ANALYSIS 8, which no block defines! Exit!"})},
        {"semi-analytic over two load cases",
         strain + "4\n  GRAD = ADJOINT SA = SEMI_ANALYTIC FDA = FOREWARD\n",
         {kHeading, "OPT-RESPONSE_FCT 1: semi-analytic gradients of the strain energy need an analysis with",
          "one load case; PC-ANALYSIS 4 has 2. Use SA = GLOBAL_FD instead! Exit!"}},
        {"relative limit 0",
         strain + "1\n  CONSTRAINT_TYPE = INEQUALITY_LT REL_LIMIT = 0.0\n",
         {"Error in OptRespFuncBasis::init_Limit:",
          "The relative limit of response function 1 equals zero (REL_LIMIT 0.000000 times the initial value "
          "0.050000)!",
          "A constraint cannot be normalised by it. Exit!"}},
        {"ETA 0",
         kMass + "  ETA = 0.0\n",
         {"Error in OptRespFuncBasis::OptRespFuncBasis:",
          "OptRespFuncBasis::OptRespFuncBasis: Value for Eta equals 0.000000 not valid!",
          "OPT-RESPONSE_FCT 1: ETA = 0, it must be at least 2.220446049250313e-16.", "Choose larger value! Exit!"}},
        {"RHO 0",
         "OPT-RESPONSE_FCT 2 : EIGENFREQUENCY_KS\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 2  RHO = 0.0\n",
         {"OptRespFuncEigenFreqKS::OptRespFuncEigenFreqKS:", "Parameter 'RHO' has to be positive."}},
        {"variable bound without BOUND",
         "OPT-RESPONSE_FCT 4 : VARIABLE_BOUND\n  DESVAR = OPT-VAR 1\n",
         // The message ends in a line end of its own.
         {"Error in InputOlvex::set_respfunc: Variable bounds must be specified for response function 4! Exit! ", ""}},
        {"unknown bound", "OPT-RESPONSE_FCT 4 : VARIABLE_BOUND\n  DESVAR = OPT-VAR 1 BOUND = OPT-BOUND 3\n",
         report(4, {"OPT-BOUND 3 does not exist!"}, {"Field 'BOUND' of OPT-RESPONSE_FCT 4 (model.dat line 82) names OPT-BOUND 3, which no block defines! Exit!"})},
        {"a misspelt type raises the next block's ID count",
         "OPT-RESPONSE_FCT 5 : MAS\n  DOMAIN = EL-DOMAIN 1  DESVAR = OPT-VAR 1\n" + kMass,
         report(0, {"ID defined multiple times!"})},
        {"DOMAIN and ELEMENTS", kMass + "  ELEMENTS = EL-SET 1\n",
         report(1, {"Optional variables 'DOMAIN' and 'ELEMENTS' cannot be defined simultaneously!"})},
        {"displacement without analysis",
         "OPT-RESPONSE_FCT 1 : DISPLACEMENT_LIN\n  DESVAR = OPT-VAR 1\n",
         {"Error in InputOlvex::set_respfunc: Analysis of response function 1 is not of correct type! Exit!"}},
        {"stress with a state derivative",
         "OPT-RESPONSE_FCT 1 : STRESS\n  DESVAR = OPT-VAR 1 STATE_DERIVATIVE = OPT-STATE_DERIVATIVE 1\n",
         report(1, {"State Derivative ID not valid!"},
                {"Field 'STATE_DERIVATIVE' of OPT-RESPONSE_FCT 1 (model.dat line 82) names OPT-STATE_DERIVATIVE 1, which no block defines! Exit!"})},
    };
    // The checks in the loop are EXPECT and not ASSERT, so a failing case is reported by name and
    // the remaining ones still run.
    for (const auto& c : cases) {
        auto r = run_olvex_on(kModel + c.input);
        EXPECT_EQ(r.exit_status, 255) << c.name;
        // None of the expected lists holds the "no problem to solve" error that ends the accepted
        // run above, although these inputs have no PC-PROBLEM block either. Equality therefore
        // also shows that the run ended at the response block, before that later check.
        EXPECT_EQ(r.err_messages(), c.error_lines) << c.name;
    }
}

// A membrane has no mass of its own: MASS over membrane elements ends the
// run with the element's own lines, then the line naming the element, its
// kind, its domain and the response block with its line. The relative limit
// evaluates the mass while the file is read.
TEST(OptResponseRun, MassOverMembranesNamesTheElementItsKindAndTheBlock) {
    // The element is number 7 and the response block number 3, while the domain is number 1, so a
    // message that mixed up these IDs would not match. Solver, analysis and loads are left out
    // because the mass needs only the elements, their property and their material.
    const std::string model =
        "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n"
        "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 2.0\n"
        "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1  THICKNESS = 0.1  LAGRANGE = TOTAL\n"
        "  SIG11 = 1.0  SIG22 = 1.0  SIG12 = 0.0\n"
        "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0  B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n"
        "EL-PART 1 NAME = sheet\n"
        "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n"
        "  NODE 3 X 1.0 Y 1.0 Z 0.0\n  NODE 4 X 0.0 Y 1.0 Z 0.0\n"
        "EL-TOP 1\n  NEL 7 1 1 1 2 3 4\n"
        "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
        "OPT-VAR 1\n  TYPE = NODE 2 SUBTYPE = VEC D1 = 1 D2 = 0 D3 = 0\n"
        "OPT-RESPONSE_FCT 3 : MASS\n  DOMAIN = EL-DOMAIN 1  DESVAR = OPT-VAR 1\n"
        "  CONSTRAINT_TYPE = INEQUALITY_LT REL_LIMIT = 0.8\n";
    const auto r = run_olvex_on(model);
    EXPECT_EQ(r.exit_status, 255) << r.out_err;
    const int line = line_Of(model, "OPT-RESPONSE_FCT 3 : MASS");
    // Both parts are required: the element's own two lines first, then the one line that leads
    // back to the input. The list has no "no problem to solve" error, so the run must end while
    // the limit of the block is being evaluated.
    EXPECT_EQ(r.err_messages(),
              (Lines{"Error in ElementBasis::comp_Mass:", "ElementBasis::comp_Mass, Function not implemented yet! Exit!",
                     "Element 7 (MEMBRANE1) of EL-DOMAIN 1 has no mass of its own: OPT-RESPONSE_FCT 3 : MASS "
                     "(model.dat line " +
                         std::to_string(line) +
                         ") sums the masses of SOLIDHEXA1, SOLIDTETRA1, SOLIDPENTA1, QUAD1, SHELL8 and "
                         "SHELL_NURBS_KL elements only."}));
}
