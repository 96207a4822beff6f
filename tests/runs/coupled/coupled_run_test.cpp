// Whole-program runs of coupled problems: the input blocks, their refusals
// and the in-process coupling, which stops at the first convergence tag.

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using olvex_test::RunResult;
using olvex_test::run_olvex_on;

namespace {

bool has(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

// The two membranes of the membrane example (or ten Shell8 elements in a
// strip, nodes k, k+1, k+12, k+11), the EL-IF block right after the
// elements, the analysis blocks and the problem block naming the coupled
// analysis 5.
std::string model(const std::string& interface_block, const std::string& analyses, bool shells = false) {
    std::string text =
        "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n\n"
        "PC-SOLVER 1 : SANDIA_LDL\n\n"
        "PC-SOLVER 2 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 200  REL_TOLERANCE = 1e-12\n\n"
        "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 1.0\n\n";
    if (shells)
        text += "EL-PROP 1 : SHELL8\n  MAT = EL-MAT 1  INT_TYPE_SHELL8 = FULL  THICKNESS = 0.1\n"
                "  EAS = 4, 0, 1, 0, 0  ANS = Q  FORCE = XYZ\n\n";
    else
        text += "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1\n  THICKNESS = 0.1\n  SIG11 = 0.0  SIG22 = 0.0  SIG12 = 0.0\n"
                "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0\n  B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\n\n";
    text += "EL-PART 1 NAME = sheet\n\nND-COOR\n";
    const int columns = shells ? 11 : 3;
    const double width = shells ? 0.1 : 0.5;
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < columns; ++i)
            text += "  NODE " + std::to_string(1 + i + columns * row) + " X " + std::to_string(width * i) + " Y " +
                    std::to_string(1.0 * row) + " Z 0.0\n";
    text += "\nEL-TOP 1\n";
    for (int e = 1; e < columns; ++e)
        text += "  NEL " + std::to_string(e) + " 1 1 " + std::to_string(e) + " " + std::to_string(e + 1) + " " +
                std::to_string(e + 1 + columns) + " " + std::to_string(e + columns) + "\n";
    text += "\n" + interface_block + "\n";
    text += "BC-DIRICHLET 1 : SPC-ZERO\n";
    if (shells)
        text += "  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 12 DISP_X DISP_Y DISP_Z\n";
    else
        text += "  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 4 DISP_X DISP_Z\n  NODE 2 DISP_Z\n  NODE 3 DISP_Z\n"
                "  NODE 5 DISP_Z\n  NODE 6 DISP_Z\n";
    text +=
        "\nLD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 10.0 VAL = 1.0\n\n"
        "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n"
        "  NODE 3 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n  NODE 6 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n\n"
        "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n"
        "LD-COM 2\n  TYPE = LD-NODE 1 FAC = 2.0\n  TYPE = BC-DIRICHLET 1\n\n"
        "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n";
    text += analyses + "\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 5\n";
    return text;
}

const std::string kSurface = "EL-IF 1\n  NIP 1 1 0 (1-2)\n  MSHTAG= 11 BORDER= 0\n";
const std::string kLinear =
    "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
    "  DOMAIN = EL-DOMAIN 1\n\n";

std::string coupled(const std::string& method, int analysis = 1, int interface = 1) {
    return "PC-ANALYSIS 5 : FSI\n  ANALYSIS = PC-ANALYSIS " + std::to_string(analysis) + "  INTERFACE = EL-IF " +
           std::to_string(interface) + "\n  METHOD = " + method + "  OUTPUT = PC-OUT 1\n";
}

void expect_Error(const RunResult& r, const std::vector<std::string>& lines) {
    EXPECT_EQ(r.exit_status, 255) << r.out_err;
    const std::vector<std::string> errors = r.err_messages();
    for (const std::string& line : lines) EXPECT_TRUE(has(errors, line)) << line << "\n" << r.out_err;
}

}  // namespace

TEST(CoupledRun, InProcessBlackboxSolvesOnceAndStopsAtTheFirstTag) {
    const RunResult r = run_olvex_on(model(kSurface, kLinear + coupled("BLACKBOX")));
    expect_Error(r, {"AnalysisCoupledProblems::determineConvergence Recieved non-valid convergence tag!"});
    const std::vector<std::string> log = r.log_messages();
    const std::vector<std::string> expected{"AnalysisCoupledProblems: starting coupled analysis.",
                                            "AnalysisCoupledProblems: initialize Communication.",
                                            "AnalysisCoupledProblems: send Interface Geometry.",
                                            "Number of Communications: 1",
                                            "Sending geometry of Partition 1",
                                            "Step: 1, Time: 1.000000",
                                            "AnalysisCoupledProblems: recieve external loads.",
                                            "AnalysisCoupledProblems: send displacements.",
                                            "AnalysisCoupledProblems: recieve convergence Tag."};
    size_t at = 0;
    for (const std::string& line : log)
        if (at < expected.size() && line == expected[at]) ++at;
    EXPECT_EQ(at, expected.size()) << "missing in order: " << (at < expected.size() ? expected[at] : "") << "\n"
                                   << r.out_log;
    int solves = 0;
    for (const std::string& line : log) solves += line == "Solver LDL: starting solution of equation system.";
    EXPECT_EQ(solves, 1);
}

TEST(CoupledRun, InProcessNonlinearStaticsRunsItsStepLoopOnceAndStopsAtTheFirstTag) {
    const std::string nonlinear =
        "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1\n  PATHCONTROL = FSI\n  OUTPUT = PC-OUT 1\n"
        "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  CURVE = LD-CURVE 1\n  NUM_STEP = 2\n"
        "  MAX_ITER_EQUILIBRIUM = 10\n  EQUILIBRIUM_ACCURACY = 1e-8\n\n";
    const RunResult r = run_olvex_on(model(kSurface, nonlinear + coupled("BLACKBOX")));
    expect_Error(r, {"AnalysisCoupledProblems::determineConvergence Recieved non-valid convergence tag!"});
    const std::vector<std::string> log = r.log_messages();
    EXPECT_TRUE(has(log, "Reset equation system!")) << r.out_log;
    EXPECT_TRUE(has(log, "AnalysisCoupledProblems: send displacements.")) << r.out_log;
}

// Under PATHCONTROL = FSI the loads come from the partner: a load case that
// lists none draws no zero-load warning there, while the same analysis under
// force control does.
TEST(CoupledRun, NonlinearStaticsUnderFsiControlIsNotWarnedOfALoadCaseWithoutLoads) {
    const std::string analysis =
        "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1\n  PATHCONTROL = FSI\n  OUTPUT = PC-OUT 1\n"
        "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  CURVE = LD-CURVE 1\n  NUM_STEP = 2\n"
        "  MAX_ITER_EQUILIBRIUM = 10\n  EQUILIBRIUM_ACCURACY = 1e-8\n\n";
    const std::string with_load = "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n";
    for (const char* control : {"FSI", "FORCE"}) {
        SCOPED_TRACE(control);
        std::string input = model(kSurface, analysis + coupled("BLACKBOX"));
        input.replace(input.find(with_load), with_load.size(), "LD-COM 1\n");
        if (std::string(control) == "FORCE") {
            input.replace(input.find("PATHCONTROL = FSI"), 17, "PATHCONTROL = FORCE");
            input.replace(input.find("MASTERJOB = PC-ANALYSIS 5"), 25, "MASTERJOB = PC-ANALYSIS 1");
        }
        const RunResult r = run_olvex_on(input);
        const bool warned = r.out_err.find("Warning in InputOlvex::set_analysis_sta_geo_nonlin:") != std::string::npos;
        EXPECT_EQ(warned, std::string(control) == "FORCE") << r.out_err;
    }
}

TEST(CoupledRun, FormfindingExampleMakesOnePassAndEndsNormally) {
    const RunResult r = olvex_test::run_olvex(
        {"saddle.dat"}, {{"saddle.dat", olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/coupled/saddle.dat")}});
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_EQ(r.err_messages(), std::vector<std::string>{});
    const std::vector<std::string> log = r.log_messages();
    // Receive lines, the form finding, then the send lines; no convergence tag.
    std::vector<size_t> at;
    for (const std::string& line : {std::string("AnalysisCoupledProblems: recieve external loads."),
                                    std::string("Time Step No. 1"), std::string("Time Step No. 5"),
                                    std::string("AnalysisCoupledProblems: send displacements.")}) {
        size_t i = 0;
        while (i < log.size() && log[i] != line) ++i;
        EXPECT_LT(i, log.size()) << line;
        at.push_back(i);
    }
    EXPECT_TRUE(at[0] < at[1] && at[1] < at[2] && at[2] < at[3]);
    EXPECT_FALSE(has(log, "AnalysisCoupledProblems: recieve convergence Tag."));
    EXPECT_FALSE(has(log, "Time Step No. 6"));
}

TEST(CoupledRun, ConstructorRefusesAMethodThatDoesNotSuitTheAnalysis) {
    const std::string heading = "Error in CoupledProblems::CoupledProblems:";
    const std::string eigen =
        "PC-ANALYSIS 1 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 2\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
        "  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = 2\n\n";
    expect_Error(run_olvex_on(model(kSurface, eigen + coupled("BLACKBOX"))),
                 {heading, "Basic analysis is not of dynamic or static linear type!"});

    const std::string newmark =
        "PC-ANALYSIS 1 : DYNAMIC\n  SOLVER = PC-SOLVER 1\n  STARTTIME = 0.0  ENDTIME = 1.0  TIMESTEP = 0.1\n"
        "  ALGORITHM = NEWMARK_LIN\n  BETA = 0.25  GAMMA = 0.5\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
        "  DOMAIN = EL-DOMAIN 1\n\n";
    expect_Error(run_olvex_on(model(kSurface, newmark + coupled("SUBSPACE_LP"))),
                 {heading, "Subspace coupling only valid in combination with dynamic nonlinear GenAlpha method!"});

    expect_Error(run_olvex_on(model(kSurface, kLinear + coupled("FORMFINDING"))),
                 {heading, "Basic analysis is not of formfinding type!"});

    // Without PATHCONTROL = FSI the nonlinear analysis has no vector for the
    // partner's forces.
    const std::string nonlinear =
        "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1\n  PATHCONTROL = FORCE\n  OUTPUT = PC-OUT 1\n"
        "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  CURVE = LD-CURVE 1\n  NUM_STEP = 2\n"
        "  MAX_ITER_EQUILIBRIUM = 10\n  EQUILIBRIUM_ACCURACY = 1e-8\n\n";
    expect_Error(run_olvex_on(model(kSurface, nonlinear + coupled("BLACKBOX"))),
                 {heading, "Nonlinear static analysis needs PATHCONTROL = FSI to take the coupling forces!"});
}

TEST(CoupledRun, LinearStaticsWithTwoLoadCasesIsRefusedWhenPrepared) {
    const std::string two_cases =
        "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1, 2\n"
        "  DOMAIN = EL-DOMAIN 1\n\n";
    expect_Error(run_olvex_on(model(kSurface, two_cases + coupled("BLACKBOX"))),
                 {"Error in CoupledProblems::prepareStaticAnalysis:", "Number of specified loadcases not equal to 1!"});
}

TEST(CoupledRun, CoupledBlockNamesExistingBlocksAndAKnownMethod) {
    expect_Error(run_olvex_on(model(kSurface, kLinear + coupled("BLACKBOX", 1, 9))),
                 {"Error in InputOlvex::set_analysis_fsi:", "Interface with ID 9 does not exist! Exit!"});
    expect_Error(run_olvex_on(model(kSurface, kLinear + coupled("BLACKBOX", 3, 1))),
                 {"Error in InputOlvex::set_analysis_fsi:", "Subanalysis with ID 3 does not exist! Exit!"});

    // A word that is no method (the methods are upper case) is named with
    // the accepted ones, where the block is read.
    for (const char* word : {"SUBSPACE", "blackbox"}) {
        const RunResult r = run_olvex_on(model(kSurface, kLinear + coupled(word)));
        expect_Error(r, {"Error in InputOlvex::set_analysis_fsi:",
                         std::string("PC-ANALYSIS 5 : FSI: Value '") + word +
                             "' of 'METHOD' is not valid; allowed values: BLACKBOX, SUBSPACE_LP, SUBSPACE_FD, "
                             "FORMFINDING! Exit!"});
        EXPECT_EQ(r.out_err.find("defined 0 times"), std::string::npos) << r.out_err;
        EXPECT_FALSE(has(r.log_messages(), "AnalysisCoupledProblems: starting coupled analysis."));
    }
}

TEST(CoupledRun, PartitionEntriesAreCheckedWhenRead) {
    const std::string head = "error by reading Interface with ID 1 & NIP 2";
    expect_Error(run_olvex_on(model("EL-IF 1\n  NIP 2 2 0 (1-2)\n  MSHTAG= 1, 2 BORDER= 7\n", kLinear + coupled("BLACKBOX"))),
                 {head, "bad entries in the BORDER-Vector! Please check the Inputfile!!!",
                  "for this export type the argument of BORDER has to be 0!!!"});
    expect_Error(run_olvex_on(model("EL-IF 1\n  NIP 2 3 0 (1-2)\n  MSHTAG= 1, 2, 3 BORDER= 0\n",
                                    kLinear + coupled("BLACKBOX"))),
                 {head, "No entries in the BORDER-Vector! Please check the Inputfile!!!"});
    expect_Error(run_olvex_on(model("EL-IF 1\n  NIP 2 4 0 (1-2)\n  MSHTAG= 1 BORDER= 0\n", kLinear + coupled("BLACKBOX"))),
                 {head});
    // Membranes carry three DOF types; the shell faces need six.
    expect_Error(run_olvex_on(model("EL-IF 1\n  NIP 2 2 0 (1-2)\n  MSHTAG= 1, 2 BORDER= 0\n", kLinear + coupled("BLACKBOX"))),
                 {head, "for this export type the elements need six DOF types (displacements and director "
                        "differences)!!!"});
    expect_Error(run_olvex_on(model("EL-IF 1\n  NIP 2 1 0 (2-1)\n  MSHTAG= 1 BORDER= 0\n", kLinear + coupled("BLACKBOX"))),
                 {head, "The partition holds no elements! Please check the Inputfile!!!"});
    expect_Error(run_olvex_on(model("EL-IF 1\n  NIP 2 3 1 (1-10)\n  MSHTAG= 1, 2, 3 BORDER= 1, 2, 3\n",
                                    kLinear + coupled("BLACKBOX"), true)),
                 {head, "odd number of entries in the BORDER-Vector! Please check the Inputfile!!!"});
}

TEST(CoupledRun, ShellFacePartitionTakesSingleElementsAndRanges) {
    // Elements 3, 4, 5 and 10 of the strip: 8 + 4 nodes. (The strip is not
    // supported for a solve; the geometry is sent before that.)
    const RunResult r = run_olvex_on(
        model("EL-IF 1\n  NIP 1 2 1 (3-5) (10-10)\n  MSHTAG= 1, 2 BORDER= 0\n", kLinear + coupled("BLACKBOX"), true));
    EXPECT_EQ(r.exit_status, 255);
    const std::vector<std::string> log = r.log_messages();
    EXPECT_TRUE(has(log, "Number of Communications: 2")) << r.out_log;
    EXPECT_TRUE(has(log, "Partition contains 12 Nodes")) << r.out_log;
}
