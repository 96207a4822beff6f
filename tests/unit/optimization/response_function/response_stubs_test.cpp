// The gradient operations that a response kind does not offer end the run
// with their own two lines (the operation's message, then "Exit!") and no
// heading above them. Each kind is read from an OPT-RESPONSE_FCT block of one
// quad strip and its operation called directly.

#include "unit/optimization/ResponseFixtures.h"

#include "support/LogCapture.h"

#include "math/global_mat_vec/GlobalVectorC.h"
#include "optimization/response_function/OptRespFuncBasis.h"
#include "optimization/response_function/OptRespFuncStrainEnergyNonLin.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Opt::OptRespFuncBasis;

// A quad strip with a linear static analysis (1), an eigenfrequency
// analysis (2), a buckling analysis (3), a Newmark integrator (5) and a
// nonlinear static analysis (6); OPT-VAR 1 moves node 2 along x.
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
    "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
    "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
    "  DOMAIN = EL-DOMAIN 1\n"
    "PC-ANALYSIS 2 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 2\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
    "  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = 1\n"
    "PC-ANALYSIS 3 : LINEAR_BUCKLING\n  EIGEN_SOLVER = PC-SOLVER 2\n  LINEAR_SOLVER = PC-SOLVER 1\n"
    "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = 1\n"
    "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 10.0 VAL = 1.0\n"
    "PC-ANALYSIS 5 : DYNAMIC\n  SOLVER = PC-SOLVER 1\n  ENDTIME = 0.1  TIMESTEP = 0.01\n"
    "  ALGORITHM = NEWMARK_LIN\n  BETA = 0.25  GAMMA = 0.5\n"
    "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n"
    "PC-ANALYSIS 6 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1  PATHCONTROL = FORCE  OUTPUT = PC-OUT 1\n"
    "  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1  CURVE = LD-CURVE 1\n"
    "  NUM_STEP = 3  MAX_ITER_EQUILIBRIUM = 20  EQUILIBRIUM_ACCURACY = 1e-10\n"
    "  TRACED_NODE = 3  TRACED_NODAL_DOF = DISP_X\n"
    "OPT-VAR 1\n  TYPE = NODE 2 SUBTYPE = VEC D1 = 1 D2 = 0 D3 = 0\n"
    "OPT-STATE_DERIVATIVE 1 : STA_LIN\n  ANALYSIS = PC-ANALYSIS 1\n";

// One response of each kind, numbered as in the table below.
const std::string kResponses =
    "OPT-RESPONSE_FCT 1 : DISPLACEMENT_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
    "  NODE = 2  DOF = DISP_X  GOAL = MIN\n"
    "OPT-RESPONSE_FCT 2 : DISPLACEMENT_NONLIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 6\n"
    "  NODE = 2  DOF = DISP_X  GOAL = MIN  LOAD_CONSTANT = 1\n"
    "OPT-RESPONSE_FCT 3 : STRESS\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1  ELEMENTS = EL-SET 1\n"
    "  STRESS_TYPE = VMISES_TOP  STATE_DERIVATIVE = OPT-STATE_DERIVATIVE 1\n"
    "OPT-RESPONSE_FCT 4 : EIGENVALUE\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 2  NUM_EIGENVALUE = 1\n"
    "OPT-RESPONSE_FCT 5 : EIGENFREQUENCY_KS\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 2  RHO = 10\n"
    "OPT-RESPONSE_FCT 6 : LIN_BUCKLING_KS\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 3\n"
    "OPT-RESPONSE_FCT 7 : MASS\n  DESVAR = OPT-VAR 1  DOMAIN = EL-DOMAIN 1\n"
    "OPT-RESPONSE_FCT 8 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
    "OPT-RESPONSE_FCT 9 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 5\n"
    "OPT-RESPONSE_FCT 10 : STRAIN_ENERGY_NONLIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 6  LOAD_CONSTANT = 1\n";

// The enumeration is unscoped so the case table can name an operation without a prefix. GLOBAL_FD
// to DIRECT_SEMI_ANALYTIC are reached through the OptRespFuncBasis pointer that every response
// shares; NODE_LOAD needs the concrete nonlinear strain energy type. A new enumerator also needs
// its own case in call(), because the switch has no default and would otherwise return without
// invoking anything.
enum Operation { GLOBAL_FD, ADJOINT_ANALYTIC, DIRECT_ANALYTIC, DIRECT_SEMI_ANALYTIC, NODE_LOAD };

// Turns a table row's operation into the matching member call, so one loop can cover every
// response kind. The results are local and thrown away: the rows are about the lines written when
// the operation ends the run, not about gradient values. The return type must stay void because
// the ASSERT_NE below expands to a plain return.
void call(OptRespFuncBasis* response, Operation operation) {
    // The argument 1 agrees with the single design variable, OPT-VAR 1, that each response block
    // names as its DESVAR. Adding design variables to the model would mean revisiting it.
    GlobalVectorC gradient(1);
    switch (operation) {
        case GLOBAL_FD: response->comp_Gradients_Global_FD(gradient); break;
        case ADJOINT_ANALYTIC: response->comp_Gradients_Adjoint_Analytic(gradient); break;
        case DIRECT_ANALYTIC: response->comp_Gradients_Direct_Analytic(gradient); break;
        // The extra flag is fixed at false for every row, so the table says nothing about a call
        // that passes true.
        case DIRECT_SEMI_ANALYTIC: response->comp_Gradients_Direct_Semi_Analytic(gradient, false); break;
        // The braces give energy and derivative their own scope. Without them, a case label added
        // after this one would jump past their initialisation, which C++ rejects.
        case NODE_LOAD: {
            // The node load operation is called on the derived type, so the base pointer is cast
            // down first. The cast gives null for any other kind, which is why only response 10,
            // the STRAIN_ENERGY_NONLIN block, is paired with NODE_LOAD in the table.
            auto* energy = dynamic_cast<Opt::OptRespFuncStrainEnergyNonLin*>(response);
            // On a null cast this records a failure and leaves call() at once, before energy is
            // dereferenced. It returns only from this helper, not from the test that called it.
            ASSERT_NE(energy, nullptr);
            double derivative = 0.0;
            // Unlike the other operations, this one takes one design variable and a scalar instead
            // of the gradient vector. front() needs a non-empty list, which the DESVAR = OPT-VAR 1
            // entry of response 10 is there to supply.
            energy->comp_Gradients_Adjoint_Semi_Analytic_NodeLoad(response->get_DesVar().front(), derivative,
                                                                  true);
            break;
        }
    }
}

// Adds nothing to the fixture except a suite name ending in DeathTest, which googletest uses to
// run such suites ahead of the others.
class ResponseStubsDeathTest : public OptModelTest {};

// Loads the model once and then walks the table, looking up each response by its number and
// comparing the fatal lines of one operation with the row.
TEST_F(ResponseStubsDeathTest, EachStubWritesItsMessageAndExitAlone) {
    // Must come before the loop, which finds the responses by number. The model text goes first
    // and the response blocks are appended to it, since they refer to its analyses, variables,
    // element set and domain.
    load(kModel + kResponses);
    // One row: the number of the OPT-RESPONSE_FCT block, the operation to call on it, and the
    // expected output with one string per line. For example, {7, GLOBAL_FD, ...} calls
    // comp_Gradients_Global_FD on the MASS response and expects a single line.
    struct Case {
        int response;
        Operation operation;
        std::vector<std::string> lines;
    };
    // Line breaks are part of the expectation. Responses 6 and 7 have one string for GLOBAL_FD,
    // while response 9 has two; the NODE_LOAD row breaks after the comma, so "Exit!" shares its
    // second line. Responses 8 and 9 are both STRAIN_ENERGY_LIN, on analyses 1 and 5: their three
    // analytic rows expect identical text, and only 9 has a GLOBAL_FD row, naming
    // OptRespFuncStrainEnergyDynLin.
    const std::vector<Case> cases = {
        {1, ADJOINT_ANALYTIC, {"OptRespFuncDispLin::comp_Gradients_Adjoint_Analytic, not impl. yet!", "Exit!"}},
        {1, DIRECT_ANALYTIC, {"OptRespFuncDispLin::comp_Gradients_Direct_Analytic, not impl. yet!", "Exit!"}},
        {1, DIRECT_SEMI_ANALYTIC, {"OptRespFuncDispLin::comp_Gradients_Direct_Semi_Analytic, not impl.!", "Exit!"}},
        {2, ADJOINT_ANALYTIC, {"OptRespFuncDispNln::comp_Gradients_Adjoint_Analytic, not impl. yet!", "Exit!"}},
        {2, DIRECT_ANALYTIC, {"OptRespFuncDispNln::comp_Gradients_Direct_Analytic, not impl. yet!", "Exit!"}},
        {2, DIRECT_SEMI_ANALYTIC, {"OptRespFuncDispNln::comp_Gradients_Direct_Semi_Analytic, not impl.!", "Exit!"}},
        {3, ADJOINT_ANALYTIC, {"OptRespFuncStress::comp_Gradients_Adjoint_Analytic, not implemented yet!", "Exit!"}},
        {3, DIRECT_ANALYTIC, {"OptRespFuncStress::comp_Gradients_Direct_Analytic, not implemented!", "Exit!"}},
        {4, ADJOINT_ANALYTIC,
         {"OptRespFuncEigenvalue::comp_Gradients_Adjoint_Analytic, not implemented yet!", "Exit!"}},
        {4, DIRECT_ANALYTIC, {"OptRespFuncEigenvalue::comp_Gradients_Direct_Analytic, not implemented yet!", "Exit!"}},
        {4, DIRECT_SEMI_ANALYTIC,
         {"OptRespFuncEigenvalue::comp_Gradients_Direct_Semi_Analytic, not implemented!", "Exit!"}},
        // The aggregate of eigenfrequencies writes the buckling aggregate's
        // name in two of its messages.
        {5, ADJOINT_ANALYTIC,
         {"OptRespFuncEigenFreqKS::comp_Gradients_Adjoint_Analytic, not implemented yet!", "Exit!"}},
        {5, DIRECT_ANALYTIC, {"OptRespFuncLinBucklKS::comp_Gradients_Direct_Analytic, not implemented yet!", "Exit!"}},
        {5, DIRECT_SEMI_ANALYTIC,
         {"OptRespFuncLinBucklKS::comp_Gradients_Direct_Semi_Analytic, not implemented!", "Exit!"}},
        // One line only: the message ends in "Exit!".
        {6, GLOBAL_FD, {"OptRespFuncLinBucklKS::comp_Gradients_Global_FD, not implemented yet! Exit!"}},
        {6, ADJOINT_ANALYTIC,
         {"OptRespFuncLinBucklKS::comp_Gradients_Adjoint_Analytic, not implemented yet!", "Exit!"}},
        {6, DIRECT_ANALYTIC, {"OptRespFuncLinBucklKS::comp_Gradients_Direct_Analytic, not implemented yet!", "Exit!"}},
        {6, DIRECT_SEMI_ANALYTIC,
         {"OptRespFuncLinBucklKS::comp_Gradients_Direct_Semi_Analytic, not implemented!", "Exit!"}},
        {7, GLOBAL_FD, {"OptRespFuncMass::comp_Gradients_Global_FD, not implemented yet! Exit!"}},
        {7, ADJOINT_ANALYTIC, {"OptRespFuncMass::comp_Gradients_Adjoint_Analytic, not implemented yet!", "Exit!"}},
        {7, DIRECT_ANALYTIC, {"OptRespFuncMass::comp_Gradients_Direct_Analytic, not implemented yet!", "Exit!"}},
        {7, DIRECT_SEMI_ANALYTIC,
         {"OptRespFuncMass::comp_Gradients_Direct_Semi_Analytic, not implemented!", "Exit!"}},
        {8, ADJOINT_ANALYTIC,
         {"OptRespFuncStrainEnergy::comp_Gradients_Adjoint_Analytic, not implemented yet!", "Exit!"}},
        {8, DIRECT_ANALYTIC,
         {"OptRespFuncStrainEnergy::comp_Gradients_Direct_Analytic, not implemented yet!", "Exit!"}},
        {8, DIRECT_SEMI_ANALYTIC,
         {"OptRespFuncStrainEnergy::comp_Gradients_Direct_Semi_Analytic, not implemented!", "Exit!"}},
        {9, GLOBAL_FD,
         {"OptRespFuncStrainEnergyDynLin::comp_Gradients_Global_FD, not implemented yet!", "Exit!"}},
        {9, ADJOINT_ANALYTIC,
         {"OptRespFuncStrainEnergy::comp_Gradients_Adjoint_Analytic, not implemented yet!", "Exit!"}},
        {9, DIRECT_ANALYTIC,
         {"OptRespFuncStrainEnergy::comp_Gradients_Direct_Analytic, not implemented yet!", "Exit!"}},
        {9, DIRECT_SEMI_ANALYTIC,
         {"OptRespFuncStrainEnergy::comp_Gradients_Direct_Semi_Analytic, not implemented!", "Exit!"}},
        {10, ADJOINT_ANALYTIC,
         {"OptRespFuncStrainEnergyNonLin::comp_Gradients_Adjoint_Analytic, not impl. yet!", "Exit!"}},
        {10, DIRECT_ANALYTIC,
         {"OptRespFuncStrainEnergyNonLin::comp_Gradients_Direct_Analytic, not impl. yet!", "Exit!"}},
        {10, DIRECT_SEMI_ANALYTIC,
         {"OptRespFuncStrainEnergyNonLin::comp_Gradients_Direct_Semi_Analytic, not impl.!", "Exit!"}},
        {10, NODE_LOAD,
         {"OptRespFuncStrainEnergyNonLin::comp_Gradients_Adjoint_Semi_Analytic_NodeLoad,",
          "not implemented yet! Exit!"}},
    };
    for (const Case& c : cases) {
        // Attaches the first expected line to any failure in this iteration. Some rows share that
        // text, such as DIRECT_ANALYTIC for responses 5 and 6, so the trace names the message
        // rather than a unique row.
        SCOPED_TRACE(c.lines.front());
        // Guards the front() below, which needs a non-empty entry, and also rules out two
        // responses stored under one number. Being an ASSERT in the test body, it ends the whole
        // test, so later rows are not run; the streamed text tells which block was affected.
        ASSERT_EQ(InputOlvex::OptRespFunc_Map[c.response].size(), 1u) << "OPT-RESPONSE_FCT " << c.response;
        OptRespFuncBasis* response = InputOlvex::OptRespFunc_Map[c.response].front();
        // The operation is expected to end the run, so it is handed to the macro as an expression
        // rather than called beforehand. An operation that gains a real implementation no longer
        // belongs in the table, and its row has to go.
        OLVEX_EXPECT_FATAL_LINES(call(response, c.operation), c.lines);
    }
}

}  // namespace
