// Elements with LAGRANGE = UPDATED carry their prestress alone, without
// elastic stiffness: the description form finding needs and its restart file
// writes. An analysis that loads such elements warns once per property; a
// linear static analysis whose stiffness has negative pivots (a model
// unstable under its prestress) warns with their count.

#include "support/GidResults.h"
#include "support/OlvexRun.h"
#include "unit/control/formfinding/FormfindingModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace ff_test;
using olvex_test::RunResult;
using olvex_test::run_olvex_on;

namespace {

const char* const kWarningStart = "LAGRANGE = UPDATED: its ";

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The 1-based number of the line of `text` on which `part` starts.
int line_Of(const std::string& text, const std::string& part) {
    const size_t at = text.find(part);
    if (at == std::string::npos) return -1;
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// Loads a form-found model from its restart text: the material (E, nu = 0),
// part, solver, a node force F along x at node 5 and a one-step nonlinear
// static analysis.
std::string loaded(const std::string& restart, double E, double F) {
    return restart + "PC-SOLVER 1 : SANDIA_LDL\nEL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = " + num(E) +
           "  NUE = 0.0  DENS = 0.0\nEL-PART 1 NAME = membrane\n"
           "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 1.0 VAL = 1.0\n"
           "LD-NODE 1 TYPE = FORCE\n  NODE 5 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = " +
           num(F) +
           "\nLD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
           "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1\n  PATHCONTROL = FORCE\n  OUTPUT = PC-OUT 1\n"
           "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  CURVE = LD-CURVE 1\n  NUM_STEP = 1\n"
           "  MAX_ITER_EQUILIBRIUM = 30\n  EQUILIBRIUM_ACCURACY = 1e-14\n"
           "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
}

double centre_Move_X(const RunResult& run) {
    const olvex_test::GidResults results = olvex_test::GidResults::parse(run.file("out.post.res"));
    if (!results.has("Displacement")) return NAN;
    return results.last("Displacement").node(5)[0];
}

}  // namespace

TEST(PrestressOnlyRun, FormFoundMembraneLoadedFromItsRestartFileWarnsUnlessTotal) {
    // The flat square of 2 x 2 membranes (t = 0.01, isotropic prestress
    // sigma = 1), its centre started 0.1 above the plane: the form finding
    // brings it back to (0.5, 0.5, 0), four squares of side 0.5.
    const RunResult found = run_olvex_on(flat_Square({0.5, 0.5, 0.1}) + formfinding_Tail(3, "1e-12", 30));
    ASSERT_EQ(found.exit_status, 0) << found.out_err;
    EXPECT_EQ(found.out_err.find(kWarningStart), std::string::npos) << found.out_err;
    const std::string restart = found.file("Fofi_restart_file_3.dat");
    ASSERT_NE(restart.find("LAGRANGE = UPDATED"), std::string::npos) << restart;

    // A force F along x at the centre, in the plane. The centre's stiffness
    // along x, by element (2 x 2 Gauss points integrate the square exactly):
    //  - the elastic part of a square bilinear element in plane stress with
    //    nu = 0 at a corner, E t (1/3 + 1/6) = E t / 2, four elements: 2 E t;
    //  - the prestress part sigma t times the corner entry 2/3 of the square
    //    bilinear element's Laplacian, four elements: 8 sigma t / 3.
    // UPDATED keeps the second alone: u = F / (8 sigma t / 3) whatever E;
    // TOTAL both: u = F / (2 E t + 8 sigma t / 3).
    const double t = 0.01, sigma = 1.0, F = 1e-7;
    const double u_updated = F / (8.0 * sigma * t / 3.0);
    struct Case {
        const char* lagrange;
        double E;
        double expected;
    };
    for (const Case& c : {Case{"UPDATED", 30.0, u_updated}, Case{"UPDATED", 300.0, u_updated},
                          Case{"TOTAL", 30.0, F / (2.0 * 30.0 * t + 8.0 * sigma * t / 3.0)},
                          Case{"TOTAL", 300.0, F / (2.0 * 300.0 * t + 8.0 * sigma * t / 3.0)}}) {
        SCOPED_TRACE(std::string(c.lagrange) + ", E = " + num(c.E));
        std::string text = restart;
        const size_t at = text.find("LAGRANGE = UPDATED");
        text.replace(at, std::string("LAGRANGE = UPDATED").size(), std::string("LAGRANGE = ") + c.lagrange);
        const std::string input = loaded(text, c.E, F);
        const RunResult run = run_olvex_on(input);
        ASSERT_EQ(run.exit_status, 0) << run.out_err;
        EXPECT_NEAR(centre_Move_X(run), c.expected, 1e-6 * c.expected) << run.out_log;
        const std::string warning =
            "EL-PROP 1 (model.dat line " + std::to_string(line_Of(input, "EL-PROP  1 : MEMBRANE1")) +
            "): LAGRANGE = UPDATED: its MEMBRANE1 elements carry their prestress alone, without elastic stiffness, "
            "in PC-ANALYSIS 1 (STA_GEO_NONLIN). Set LAGRANGE = TOTAL to load a form-found shape elastically.";
        const std::vector<std::string> messages = run.err_messages();
        const int expected_count = std::string(c.lagrange) == "UPDATED" ? 1 : 0;
        EXPECT_EQ(std::count(messages.begin(), messages.end(), warning), expected_count) << run.out_err;
        EXPECT_EQ(occurrences(run.out_err, kWarningStart), expected_count) << run.out_err;
    }
}

TEST(PrestressOnlyRun, PlaneGuyedMastInLinearStaticsWarnsOfItsNegativePivot) {
    // A mast (0, 0, 0)-(0, 0, 10) under the compression -300 and two guys
    // from its top to (+-10, 0, 0) under the tension 100 (A = 1, E = 2e5),
    // all in the plane y = 0: across that plane only the prestress holds the
    // top, with the stiffness N / l of each bar, 2 * 100 / (10 sqrt 2) -
    // 300 / 10 = -15.86 < 0: one negative pivot, the model is unstable under
    // its prestress. In the plane the elastic stiffness (EA / l ~ 1e4)
    // dominates. A force 1 along x at the top.
    std::string model =
        "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\nPC-SOLVER 1 : SANDIA_LDL\n"
        "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 2e5  NUE = 0.0  DENS = 0.0\n"
        "EL-PROP 1 : TRUSS1\n  AREA = 1.0\n  SIG11 = -300.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n"
        "EL-PROP 2 : TRUSS1\n  AREA = 1.0\n  SIG11 = 100.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n"
        "EL-PART 1 NAME = mast\nEL-PART 2 NAME = guys\n"
        "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 0.0 Y 0.0 Z 10.0\n  NODE 3 X 10.0 Y 0.0 Z 0.0\n"
        "  NODE 4 X -10.0 Y 0.0 Z 0.0\n"
        "EL-TOP 1\n  NEL 1 1 1 1 2\n  NEL 2 2 2 2 3\n  NEL 3 2 2 2 4\n"
        "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 3 DISP_X DISP_Y DISP_Z\n"
        "  NODE 4 DISP_X DISP_Y DISP_Z\n"
        "LD-NODE 1 TYPE = FORCE\n  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 1.0\n"
        "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
        "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
        "  DOMAIN = EL-DOMAIN 1\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    // Both direct solvers count the negative pivots of their factor.
    for (const char* solver : {"SANDIA_LDL", "CROUT_SKYLINE"}) {
        SCOPED_TRACE(solver);
        std::string input = model;
        input.replace(input.find("SANDIA_LDL"), 10, solver);
        const RunResult run = run_olvex_on(input);
        ASSERT_EQ(run.exit_status, 0) << run.out_err;
        EXPECT_NE(run.out_err.find("PC-ANALYSIS 1 (STA_GEO_LIN): the matrix is not positive definite (1 negative "
                                   "pivots): the model is unstable under its prestress"),
                  std::string::npos)
            << run.out_err;
        EXPECT_EQ(occurrences(run.out_err, "negative pivots"), 1) << run.out_err;
        EXPECT_EQ(run.out_err.find(kWarningStart), std::string::npos) << run.out_err;

        // The same mast with the guys' tension 300 holds across the plane
        // (2 * 300 / 14.14 - 30 = +12.4): no warning.
        const std::string held = std::string(input).replace(input.find("SIG11 = 100.0"), 13, "SIG11 = 300.0");
        const RunResult stable = run_olvex_on(held);
        ASSERT_EQ(stable.exit_status, 0) << stable.out_err;
        EXPECT_EQ(stable.out_err.find("negative pivots"), std::string::npos) << stable.out_err;
    }
}

TEST(PrestressOnlyRun, FormFindingCuttingPatternsAndTheCoupledSaddleStaySilent) {
    // Their UPDATED elements are the description these analyses are meant for.
    for (const char* example : {"coupled/saddle.dat", "cutting_pattern/cylinder_strip.dat",
                                "geodesic/quarter_cylinder.dat"}) {
        SCOPED_TRACE(example);
        const std::string path = std::string(OLVEX_EXAMPLES) + "/" + example;
        const std::string input = olvex_test::read_file(path);
        if (input.empty()) {
            ADD_FAILURE() << "no example " << path;
            continue;
        }
        const RunResult run = olvex_test::run_olvex({path});
        EXPECT_EQ(run.exit_status, 0) << run.out_err;
        EXPECT_EQ(run.out_err.find(kWarningStart), std::string::npos) << run.out_err;
    }
}

TEST(PrestressOnlyRun, EachAnalysisNamesEachUpdatedPropertyOnceBeforeItsFirstStep) {
    // The flat square of 2 x 2 UPDATED membranes under a force at its centre,
    // solved by linear statics and then by nonlinear statics in three steps:
    // each analysis names the property once, whatever its steps.
    const std::string model =
        flat_Square({0.5, 0.5, 0.0}) +
        "LD-NODE 1 TYPE = FORCE\n  NODE 5 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 1e-6\n"
        "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 3.0 VAL = 1.0\n"
        "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
        "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
        "  DOMAIN = EL-DOMAIN 1\n"
        "PC-ANALYSIS 2 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1\n  PATHCONTROL = FORCE\n  OUTPUT = PC-OUT 1\n"
        "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  CURVE = LD-CURVE 1\n  NUM_STEP = 3\n"
        "  MAX_ITER_EQUILIBRIUM = 30\n  EQUILIBRIUM_ACCURACY = 1e-12\n"
        "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1, PC-ANALYSIS 2\n";
    const RunResult run = run_olvex_on(model);
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const std::string property = "EL-PROP 1 (model.dat line " + std::to_string(line_Of(model, "EL-PROP 1 : MEMBRANE1")) +
                                 "): LAGRANGE = UPDATED: its MEMBRANE1 elements carry their prestress alone, without "
                                 "elastic stiffness, in PC-ANALYSIS ";
    EXPECT_EQ(occurrences(run.out_err, property + "1 (STA_GEO_LIN). Set LAGRANGE = TOTAL"), 1) << run.out_err;
    EXPECT_EQ(occurrences(run.out_err, property + "2 (STA_GEO_NONLIN). Set LAGRANGE = TOTAL"), 1) << run.out_err;
    EXPECT_EQ(occurrences(run.out_err, kWarningStart), 2) << run.out_err;
}

TEST(PrestressOnlyRun, UpdatedBarCarriesItsPrestressAloneAndIsNamed) {
    // One bar (L = 1, A = 1, E = 2e5, SIG11 = 100) from the held node 1 to
    // node 2, free along the bar, pulled by F = 1. Its prestress force 100
    // pulls node 2 back; the equilibrium A (SIG11 + sigma) l / L = F:
    //  - UPDATED, prestress alone (sigma = 0): l = F L / (A SIG11) = 0.01,
    //    u = -0.99, the bar shrinks to a hundredth, whatever E;
    //  - TOTAL: sigma = E (l^2 - L^2) / (2 L^2), to first order
    //    u = -(A SIG11 - F) L / (E A) = -99 / 2e5 = -4.95e-4 (the exact root
    //    of A (SIG11 + sigma) l / L = F is -4.95120e-4).
    struct Case {
        const char* lagrange;
        double expected;
        double tolerance;
        int warnings;
    };
    for (const Case& c : {Case{"UPDATED", -0.99, 1e-9, 1}, Case{"TOTAL", -4.95e-4, 1e-6, 0}}) {
        SCOPED_TRACE(c.lagrange);
        const std::string model =
            "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\nPC-SOLVER 1 : SANDIA_LDL\n"
            "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 2e5  NUE = 0.0  DENS = 0.0\n"
            "EL-PROP 1 : TRUSS1\n  AREA = 1.0\n  SIG11 = 100.0\n  MAT = EL-MAT 1\n  LAGRANGE = " +
            std::string(c.lagrange) +
            "\nEL-PART 1 NAME = bar\n"
            "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n"
            "EL-TOP 1\n  NEL 1 1 1 1 2\n"
            "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_Y DISP_Z\n"
            "LD-NODE 1 TYPE = FORCE\n  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 1.0\n"
            "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 1.0 VAL = 1.0\n"
            "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
            "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1\n  PATHCONTROL = FORCE\n  OUTPUT = PC-OUT 1\n"
            "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  CURVE = LD-CURVE 1\n  NUM_STEP = 1\n"
            "  MAX_ITER_EQUILIBRIUM = 30\n  EQUILIBRIUM_ACCURACY = 1e-12\n"
            "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
        const RunResult run = run_olvex_on(model);
        ASSERT_EQ(run.exit_status, 0) << run.out_err;
        const olvex_test::GidResults results = olvex_test::GidResults::parse(run.file("out.post.res"));
        ASSERT_TRUE(results.has("Displacement"));
        EXPECT_NEAR(results.last("Displacement").node(2)[0], c.expected, c.tolerance);
        const std::string warning =
            "EL-PROP 1 (model.dat line " + std::to_string(line_Of(model, "EL-PROP 1 : TRUSS1")) +
            "): LAGRANGE = UPDATED: its TRUSS1 elements carry their prestress alone, without elastic stiffness, in "
            "PC-ANALYSIS 1 (STA_GEO_NONLIN). Set LAGRANGE = TOTAL to load a form-found shape elastically.";
        const std::vector<std::string> messages = run.err_messages();
        EXPECT_EQ(std::count(messages.begin(), messages.end(), warning), c.warnings) << run.out_err;
    }
}
