// Whole-program runs of an optimization whose responses read two linear
// analyses over the same nodes: each analysis solves with the supports of its
// own load case and the equation numbers of its own domain, whichever of them
// the optimization drives first and however often it goes back and forth.
//
// The model: two plane-stress QUAD1 on [0, 2] x [0, 1] (E 1000, t 0.1,
// nu 0), element 1 on nodes 1 2 5 4 (x in [0, 1]), element 2 on nodes
// 2 3 6 5 (x in [1, 2]); nodes 1, 2, 3 at y = 0, nodes 4, 5, 6 at y = 1.
// BC-DIRICHLET 1 holds node 1 in x and y and node 4 in x. With nu = 0 a pull
// F along x gives the uniform strain F / (E b t) = F / 100 (b = 1), so
// u(x) = F x / 100 along the loaded length.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using olvex_test::GidResults;
using olvex_test::run_olvex_on;

namespace {

const char* const kMesh =
    "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n"
    "PC-SOLVER 1 : SANDIA_LDL\n"
    "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 1.0\n"
    "EL-PROP 1 : QUAD1\n  MODE = PSTRESS\n  THICKNESS = 0.1\n  MAT = EL-MAT 1\n  INT_TYPE_QUAD = FULL\n"
    "EL-PART 1 NAME = strip\n"
    "ND-COOR\n"
    "  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n  NODE 3 X 2.0 Y 0.0 Z 0.0\n"
    "  NODE 4 X 0.0 Y 1.0 Z 0.0\n  NODE 5 X 1.0 Y 1.0 Z 0.0\n  NODE 6 X 2.0 Y 1.0 Z 0.0\n"
    "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y\n  NODE 4 DISP_X\n"
    "OPT-LINE_SEARCH 1 : FIXED MAX_STEP_LENGTH = 0.1\n"
    "OPT-CONVERGENCE 1 MAX_STEP = 4 OBJECTIVE_TOL = 1e-6 CONVERGENCE_STEPS = 1\n";

std::string response(int id, int analysis, int node) {
    return "OPT-RESPONSE_FCT " + std::to_string(id) + " : DISPLACEMENT_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS " +
           std::to_string(analysis) + "\n  NODE = " + std::to_string(node) +
           "  DOF = DISP_X  GOAL = MIN\n  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD\n";
}

std::string optimization(const std::string& objectives) {
    return "PC-PROBLEM\n  MASTERJOB = OPT-CTR 1\n"
           "OPT-CTR 1 : STEEP_DESC_NAND\n  OBJ = " +
           objectives +
           "\n  LINE_SEARCH = OPT-LINE_SEARCH 1\n  CONVERGENCE_CONTROL = OPT-CONVERGENCE 1\n"
           "  DOMAIN = EL-DOMAIN 1\n  OUTPUT = PC-OUT 1\n";
}

// Model a: one domain; analysis 1 also holds x = 1 in x (BC-DIRICHLET 2),
// analysis 2 does not; both pulled by 1 at x = 2; the responses trace u3 of
// analysis 1 and of analysis 2; the variables move the loaded edge (nodes 3
// and 6) along x.
std::string model_A(const std::string& objectives) {
    return optimization(objectives) + kMesh +
           "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = "
           "EL-DOMAIN 1\n"
           "PC-ANALYSIS 2 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 2  DOMAIN = "
           "EL-DOMAIN 1\n"
           "EL-TOP 1\n  NEL 1 1 1 1 2 5 4\n  NEL 2 1 1 2 3 6 5\n"
           "BC-DIRICHLET 2 : SPC-ZERO\n  NODE 2 DISP_X\n  NODE 5 DISP_X\n"
           "LD-NODE 1 TYPE = FORCE\n  NODE 3 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
           "  NODE 6 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
           "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n"
           "LD-COM 2\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
           "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
           "OPT-BOUND 1 : ABSOLUTE_SCALAR UPPER = 1.0 LOWER = -0.5\n"
           "OPT-VAR 1\n  TYPE = NODE 3 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0 BOUND = OPT-BOUND 1\n"
           "  TYPE = NODE 6 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0 BOUND = OPT-BOUND 1\n" +
           response(1, 1, 3) + response(2, 2, 3);
}

// Model b: two domains; analysis 1 on both elements (EL-DOMAIN 1) pulled by
// 1 at x = 2, analysis 2 on element 1 alone (EL-DOMAIN 2) pulled by 1 at
// x = 1 (nodes 2 and 5), both held by BC-DIRICHLET 1; response 1 traces u3 of
// analysis 1, response 2 u2 of analysis 2; the variables move nodes 2 and 5
// along x. `extra` is added to the load of LD-COM 2.
std::string model_B(const std::string& objectives, const std::string& extra = "") {
    return optimization(objectives) + kMesh +
           "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = "
           "EL-DOMAIN 1\n"
           "PC-ANALYSIS 2 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 2  DOMAIN = "
           "EL-DOMAIN 2\n"
           "EL-TOP 1\n  NEL 1 1 1 1 2 5 4\n"
           "EL-TOP 2\n  NEL 2 1 1 2 3 6 5\n"
           "LD-NODE 1 TYPE = FORCE\n  NODE 3 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
           "  NODE 6 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
           "LD-NODE 2 TYPE = FORCE\n  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
           "  NODE 5 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n" +
           extra +
           "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
           "LD-COM 2\n  TYPE = LD-NODE 2 FAC = 1.0\n" +
           (extra.empty() ? "" : "  TYPE = LD-NODE 3 FAC = 1.0\n") +
           "  TYPE = BC-DIRICHLET 1\n"
           "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1, 2\n"
           "EL-DOMAIN 2\n  ELEMENTS = EL-TOP 1\n"
           "OPT-BOUND 1 : ABSOLUTE_SCALAR UPPER = 0.5 LOWER = -0.5\n"
           "OPT-VAR 1\n  TYPE = NODE 2 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0 BOUND = OPT-BOUND 1\n"
           "  TYPE = NODE 5 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0 BOUND = OPT-BOUND 1\n" +
           response(1, 1, 3) + response(2, 2, 2);
}

}  // namespace

TEST(TwoAnalysesRun, EachResponseReadsTheSupportsOfItsOwnLoadCaseInEitherOrder) {
    // Analysis 1 (x = 1 held): u3 = F (x3 - 1) / 100; analysis 2: u3 = F x3 / 100.
    // At the start (x3 = 2) 0.01 and 0.02; both responses move the edge alike,
    // so at every design the two differ by F * 1 / 100 = 0.01.
    struct Case {
        const char* objectives;
        size_t column_1, column_2;  // the history columns of responses 1 and 2
    };
    for (const Case& c : {Case{"OPT-RESPONSE_FCT 1, 2", 1, 2}, Case{"OPT-RESPONSE_FCT 2, 1", 2, 1}}) {
        const olvex_test::RunResult r = run_olvex_on(model_A(c.objectives));
        ASSERT_EQ(r.exit_status, 0) << c.objectives << "\n" << r.out_err;
        // The run ends at MAX_STEP with no criterion met: that warning is all
        // out.err holds.
        EXPECT_EQ(r.err_messages(),
                  (std::vector<std::string>{"Warning in OptProblemNandBasis::solve_Yourself:",
                                            "stopped by MAX_STEP after 4 steps: no convergence criterion was met; the "
                                            "last design is the result, not a converged optimum."}))
            << c.objectives;
        const std::vector<std::vector<double>> rows = r.response_history();
        ASSERT_GE(rows.size(), 3u) << c.objectives;
        EXPECT_NEAR(rows[0][c.column_1], 0.01, 1e-12) << c.objectives;
        EXPECT_NEAR(rows[0][c.column_2], 0.02, 1e-12) << c.objectives;
        for (const std::vector<double>& row : rows) {
            ASSERT_EQ(row.size(), 3u) << c.objectives;
            EXPECT_NEAR(row[c.column_2] - row[c.column_1], 0.01, 1e-12) << c.objectives << " step " << row[0];
        }
        EXPECT_LT(rows.back()[c.column_2], 0.02 - 1e-3) << c.objectives << ": the edge moved inwards";
    }
}

TEST(TwoAnalysesRun, EachResponseReadsTheEquationsOfItsOwnDomain) {
    const olvex_test::RunResult both = run_olvex_on(model_B("OPT-RESPONSE_FCT 1, 2"));
    ASSERT_EQ(both.exit_status, 0) << both.out_err;
    EXPECT_EQ(both.out_err, "");

    // Opt step 0 of analysis 1 (the block that holds node 3): node 4 held in
    // x and free of strain across (nu = 0), node 5 at x = 1 moves
    // F * 1 / 100 = 0.01; node 3 at x = 2 moves 0.02.
    const GidResults results = GidResults::read(both.dir + "/out.post.res");
    const olvex_test::GidResult* analysis_1 = nullptr;
    for (const olvex_test::GidResult* block : results.named("Displacement"))
        if (block->analysis == "Opt Step" && block->step == 0.0 && block->has_node(3)) analysis_1 = block;
    ASSERT_NE(analysis_1, nullptr);
    const std::array<double, 3> u4 = analysis_1->node(4), u5 = analysis_1->node(5), u3 = analysis_1->node(3);
    EXPECT_NEAR(u4[0], 0.0, 1e-12);
    EXPECT_NEAR(u4[1], 0.0, 1e-12);
    EXPECT_NEAR(u5[0], 0.01, 1e-12);
    EXPECT_NEAR(u5[1], 0.0, 1e-12);
    EXPECT_NEAR(u3[0], 0.02, 1e-12);

    // Each analysis gives the value it gives alone: response 1 reads
    // F * 2 / 100 = 0.02, response 2 reads F * 1 / 100 = 0.01 (u2 of element 1
    // alone); the run of each response alone is the reference at the first
    // design (the later designs differ: the steps of the two-objective run
    // follow both gradients; that each row follows its design is tested with
    // the sub-domain responses).
    const std::vector<std::vector<double>> rows = both.response_history();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_NEAR(rows[0][1], 0.02, 1e-12);
    EXPECT_NEAR(rows[0][2], 0.01, 1e-12);
    for (size_t column = 1; column <= 2; ++column) {
        const olvex_test::RunResult alone = run_olvex_on(model_B("OPT-RESPONSE_FCT " + std::to_string(column)));
        ASSERT_EQ(alone.exit_status, 0) << column << "\n" << alone.out_err;
        const std::vector<std::vector<double>> single = alone.response_history();
        ASSERT_GE(single.size(), 1u) << column;
        ASSERT_EQ(rows[0].size(), 3u);
        ASSERT_EQ(single[0].size(), 2u);
        EXPECT_NEAR(rows[0][column], single[0][1], 1e-12) << "response " << column;
    }
}

TEST(TwoAnalysesRun, ALoadOutsideTheDomainOfItsAnalysisTakesNoEquationOfAnother) {
    // LD-COM 2 also pulls node 3 (outside EL-DOMAIN 2) along y: no equation
    // of analysis 2 takes it, so u2 stays F * 1 / 100 = 0.01.
    const olvex_test::RunResult r = run_olvex_on(
        model_B("OPT-RESPONSE_FCT 1, 2", "LD-NODE 3 TYPE = FORCE\n  NODE 3 D1 = 0.0 D2 = 1.0 D3 = 0.0 VAL = 1.0\n"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const std::vector<std::vector<double>> rows = r.response_history();
    ASSERT_GE(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 3u);
    EXPECT_NEAR(rows[0][1], 0.02, 1e-12);
    EXPECT_NEAR(rows[0][2], 0.01, 1e-12);
}

namespace {

// Two prestressed membranes 2 x 2 (A: nodes 1-9, EL-DOMAIN 1; B: nodes
// 101-109, EL-DOMAIN 2), each held on its border by its own BC-DIRICHLET
// block, so neither analysis gives up the other's numbering. LD-NODE 1 loads
// both middle nodes 5 and 105 and both load cases list it. Node 5 is outside
// EL-DOMAIN 2, yet analysis 1 keeps it numbered: analysis 2 must leave its
// load out and read what it reads alone, not add it at analysis 1's
// equations.
const char* const kTwoMembranesHead = R"(PC-PROBLEM
  MASTERJOB = OPT-CTR 1
PC-OUT 1 : GID
  GEOM = 1  DISP = 1  PURE_GRAD = 1  PREC = 14
PC-SOLVER 1 : SANDIA_LDL
EL-MAT 1 : LIN_ELAST_ISOTROPIC
  EMOD = 1000.0  NUE = 0.3  DENS = 1.0
EL-PROP 1 : MEMBRANE1
  MAT = EL-MAT 1 THICKNESS = 0.1
  SIG11 = 1.0  SIG22 = 1.0  SIG12 = 0.0
  A_X = 1.0  A_Y = 0.0  A_Z = 0.0 B_X = 0.0  B_Y = 1.0  B_Z = 0.0
  LAGRANGE = TOTAL
EL-PART 1 NAME = a
EL-PART 2 NAME = b
ND-COOR
  NODE 1 X 0.0 Y 0.0 Z 0.0
  NODE 2 X 1.0 Y 0.0 Z 0.0
  NODE 3 X 2.0 Y 0.0 Z 0.0
  NODE 4 X 0.0 Y 1.0 Z 0.0
  NODE 5 X 1.0 Y 1.0 Z 0.0
  NODE 6 X 2.0 Y 1.0 Z 0.0
  NODE 7 X 0.0 Y 2.0 Z 0.0
  NODE 8 X 1.0 Y 2.0 Z 0.0
  NODE 9 X 2.0 Y 2.0 Z 0.0
  NODE 101 X 10.0 Y 0.0 Z 0.0
  NODE 102 X 11.0 Y 0.0 Z 0.0
  NODE 103 X 12.0 Y 0.0 Z 0.0
  NODE 104 X 10.0 Y 1.0 Z 0.0
  NODE 105 X 11.0 Y 1.0 Z 0.0
  NODE 106 X 12.0 Y 1.0 Z 0.0
  NODE 107 X 10.0 Y 2.0 Z 0.0
  NODE 108 X 11.0 Y 2.0 Z 0.0
  NODE 109 X 12.0 Y 2.0 Z 0.0
EL-TOP 1
  NEL 1 1 1 1 2 5 4
  NEL 2 1 1 2 3 6 5
  NEL 3 1 1 4 5 8 7
  NEL 4 1 1 5 6 9 8
EL-TOP 2
  NEL 101 2 1 101 102 105 104
  NEL 102 2 1 102 103 106 105
  NEL 103 2 1 104 105 108 107
  NEL 104 2 1 105 106 109 108
EL-DOMAIN 1
  ELEMENTS = EL-TOP 1
EL-DOMAIN 2
  ELEMENTS = EL-TOP 2
EL-DOMAIN 3
  ELEMENTS = EL-TOP 1, 2
BC-DIRICHLET 1 : SPC-ZERO
  NODE 1 DISP_X DISP_Y DISP_Z
  NODE 2 DISP_X DISP_Y DISP_Z
  NODE 3 DISP_X DISP_Y DISP_Z
  NODE 4 DISP_X DISP_Y DISP_Z
  NODE 6 DISP_X DISP_Y DISP_Z
  NODE 7 DISP_X DISP_Y DISP_Z
  NODE 8 DISP_X DISP_Y DISP_Z
  NODE 9 DISP_X DISP_Y DISP_Z
BC-DIRICHLET 2 : SPC-ZERO
  NODE 101 DISP_X DISP_Y DISP_Z
  NODE 102 DISP_X DISP_Y DISP_Z
  NODE 103 DISP_X DISP_Y DISP_Z
  NODE 104 DISP_X DISP_Y DISP_Z
  NODE 106 DISP_X DISP_Y DISP_Z
  NODE 107 DISP_X DISP_Y DISP_Z
  NODE 108 DISP_X DISP_Y DISP_Z
  NODE 109 DISP_X DISP_Y DISP_Z
LD-ELEM 1 PART = 1 - 2
  TYPE = PRES D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 0.01
LD-NODE 1 TYPE = FORCE
  NODE 5 D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 0.01
  NODE 105 D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 0.01
LD-COM 1
  TYPE = LD-ELEM 1 FAC = 1.0
  TYPE = LD-NODE 1 FAC = 1.0
  TYPE = BC-DIRICHLET 1
LD-COM 2
  TYPE = LD-ELEM 1 FAC = 2.0
  TYPE = LD-NODE 1 FAC = 3.0
  TYPE = BC-DIRICHLET 2
LD-CURVE 1 TYPE = DISCRETE
  TIME = 0.0 VAL = 0.0
  TIME = 2.0 VAL = 1.0
PC-ANALYSIS 1 : STA_GEO_NONLIN
  SOLVER = PC-SOLVER 1  PATHCONTROL = FORCE
  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1  CURVE = LD-CURVE 1
  NUM_STEP = 2  MAX_ITER_EQUILIBRIUM = 40  EQUILIBRIUM_ACCURACY = 1e-10
PC-ANALYSIS 2 : STA_GEO_LIN
  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 2  DOMAIN = EL-DOMAIN 2
OPT-VAR 1
  TYPE = NODE 2 SUBTYPE = VEC D1 = 0.0 D2 = 1.0 D3 = 0.0
  TYPE = NODE 102 SUBTYPE = VEC D1 = 0.0 D2 = 1.0 D3 = 0.0
  TYPE = NODE 4 SUBTYPE = VEC D1 = 1.0 D2 = 0.3 D3 = 0.0
  TYPE = NODE 104 SUBTYPE = VEC D1 = 1.0 D2 = 0.3 D3 = 0.0
OPT-RESPONSE_FCT 1 : DISPLACEMENT_NONLIN
  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1  NODE = 5  DOF = DISP_Z  GOAL = MIN
  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8  LOAD_CONSTANT = 1
OPT-RESPONSE_FCT 2 : DISPLACEMENT_LIN
  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 2  NODE = 105  DOF = DISP_Z  GOAL = MIN
  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8
OPT-LINE_SEARCH 1 : FIXED MAX_STEP_LENGTH = 0.01
OPT-CONVERGENCE 1 MAX_STEP = 2 OBJECTIVE_TOL = 1e-12 CONVERGENCE_STEPS = 1
OPT-CTR 1 : STEEP_DESC_NAND
  )";
const char* const kTwoMembranesTail = R"(  LINE_SEARCH = OPT-LINE_SEARCH 1
  CONVERGENCE_CONTROL = OPT-CONVERGENCE 1
  DOMAIN = EL-DOMAIN 3
  OUTPUT = PC-OUT 1

)";

std::string two_Membranes(const std::string& objectives) {
    return std::string(kTwoMembranesHead) + "OBJ = " + objectives + "\n" + kTwoMembranesTail;
}

}  // namespace

TEST(TwoAnalysesRun, ANodeLoadOutsideTheDomainTakesNoEquationAnotherAnalysisNumbered) {
    const olvex_test::RunResult both = run_olvex_on(two_Membranes("OPT-RESPONSE_FCT 1, 2"));
    ASSERT_EQ(both.exit_status, 0) << both.out_err;
    const std::vector<std::vector<double>> rows = both.response_history();
    ASSERT_GE(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 3u);
    for (size_t column = 1; column <= 2; ++column) {
        const olvex_test::RunResult alone = run_olvex_on(two_Membranes("OPT-RESPONSE_FCT " + std::to_string(column)));
        ASSERT_EQ(alone.exit_status, 0) << column << "\n" << alone.out_err;
        const std::vector<std::vector<double>> single = alone.response_history();
        ASSERT_GE(single.size(), 1u) << column;
        ASSERT_EQ(single[0].size(), 2u);
        EXPECT_NEAR(rows[0][column], single[0][1], 1e-10) << "response " << column;
    }
    // The input said so: the load on node 5 is left out of analysis 2.
    EXPECT_NE(both.out_err.find("LD-NODE 1 of LD-COM 2 loads node 5"), std::string::npos) << both.out_err;
}
