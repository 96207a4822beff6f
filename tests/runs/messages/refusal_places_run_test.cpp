// Where a message points: a refusal keeps its own lines and adds one naming
// the block (or field, element, analysis) and the line at fault; a warning
// about one thing is said once; a block that ended early does not report
// the fields after the stop as missing.

#include "runs/input/RefusalFixtures.h"
#include "support/GidResults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace {

using olvex_test::at;
using olvex_test::FirstLinesCase;
using olvex_test::Lines;
using olvex_test::RunResult;
using olvex_test::run_olvex_on;

const auto example = olvex_test::example_text;
const auto replaced = olvex_test::replaced_once;

// The line a refusal of a block's action ends with when its own lines name
// no block: the block and the line of its head.
std::string refused(const std::string& block, const std::string& input, const std::string& head) {
    return "The block refused is " + block + " (" + at(input, head) + ").";
}

// How many lines of `lines` contain `needle`.
std::size_t count_Containing(const Lines& lines, const std::string& needle) {
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.find(needle) != std::string::npos; }));
}

// The snap-through truss of the example (one free equation, the apex along
// y) with a chain of four bars beside it, free along x only (four more
// equations, stiff and independent of the load), so that the eigenvalue
// check of the tangent has its five equations.
std::string snap_With_Chain(bool eigen_check) {
    std::string t = example("snap-through/snap-through.dat");
    t = replaced(t, "  NODE 3 X 0.0  Y 0.5 Z 0.0\n",
                 "  NODE 3 X 0.0  Y 0.5 Z 0.0\n  NODE 4 X 0.0 Y -2.0 Z 0.0\n  NODE 5 X 1.0 Y -2.0 Z 0.0\n"
                 "  NODE 6 X 2.0 Y -2.0 Z 0.0\n  NODE 7 X 3.0 Y -2.0 Z 0.0\n  NODE 8 X 4.0 Y -2.0 Z 0.0\n");
    t = replaced(t, "  NEL 2 1 1 3 2\n",
                 "  NEL 2 1 1 3 2\n  NEL 3 1 1 4 5\n  NEL 4 1 1 5 6\n  NEL 5 1 1 6 7\n  NEL 6 1 1 7 8\n");
    t = replaced(t, "  NODE 3 DISP_X DISP_Z\n",
                 "  NODE 3 DISP_X DISP_Z\n  NODE 4 DISP_X DISP_Y DISP_Z\n  NODE 5 DISP_Y DISP_Z\n"
                 "  NODE 6 DISP_Y DISP_Z\n  NODE 7 DISP_Y DISP_Z\n  NODE 8 DISP_Y DISP_Z\n");
    t = replaced(t, "PC-SOLVER 1 : SANDIA_LDL\n",
                 "PC-SOLVER 1 : SANDIA_LDL\nPC-SOLVER 2 : EIGEN_SUBSPACE_IT\n"
                 "  MAX_NUM_ITER = 100  REL_TOLERANCE = 1e-10\n");
    if (eigen_check)
        t = replaced(t, "  TRACED_NODAL_DOF = DISP_Y\n",
                     "  TRACED_NODAL_DOF = DISP_Y\n  SIMULTANEOUS_EIGENVALUE_ANALYSIS = 1\n"
                     "  EIGEN_SOLVER = PC-SOLVER 2\n");
    return t;
}

// Two bars along x (nodes 1, 2, 3), node 3 tied in DISP_X by an RBE to the
// master node 4 at its place, the master held but for DISP_X and pulled
// along x, under nonlinear statics; nodes 11 to 22 belong to no element and
// BC-DIRICHLET 7 holds them, and ROT_X of node 2, which a truss does not
// have. `extra` goes into the load case after the tie.
std::string tied_Bars(const std::string& extra = "") {
    std::string nodes;
    std::string held;
    for (int n = 11; n <= 22; ++n) {
        nodes += "  NODE " + std::to_string(n) + " X " + std::to_string(n) + ".0 Y 5.0 Z 0.0\n";
        held += "  NODE " + std::to_string(n) + " DISP_X DISP_Y DISP_Z\n";
    }
    return "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n\nPC-SOLVER 1 : SANDIA_LDL\n\n"
           "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 1.0\n\n"
           "EL-PROP 1 : TRUSS1\n  AREA = 1.0  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n\n"
           "EL-PART 1 NAME = bars\n\n"
           "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n  NODE 3 X 2.0 Y 0.0 Z 0.0\n"
           "  NODE 4 X 2.0 Y 0.0 Z 0.0\n" +
           nodes +
           "\nEL-TOP 1\n  NEL 1 1 1 1 2\n  NEL 2 1 1 2 3\n\n"
           "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_Y DISP_Z\n  NODE 3 DISP_Y DISP_Z\n\n"
           "BC-DIRICHLET 2 : SPC-ZERO\n  NODE 4 DISP_Y DISP_Z ROT_X ROT_Y ROT_Z\n\n"
           "BC-DIRICHLET 5 : RBE\n  MASTERNODE = NODE 4  DOFS = DISP_X NODES = 3\n\n"
           "BC-DIRICHLET 6 : SPC-ZERO\n  NODE 3 DISP_X\n\n"
           "BC-DIRICHLET 7 : SPC-ZERO\n" +
           held + "  NODE 2 ROT_X\n" +
           "\nLD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 10.0 VAL = 10.0\n\n"
           "LD-NODE 1 TYPE = FORCE\n  NODE 4 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 1.0\n\n"
           "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n"
           "  TYPE = BC-DIRICHLET 5\n" +
           extra +
           "  TYPE = BC-DIRICHLET 7\n\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
           "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1\n  PATHCONTROL = FORCE\n  CURVE = LD-CURVE 1\n"
           "  NUM_STEP = 2\n  MAX_ITER_EQUILIBRIUM = 20\n  EQUILIBRIUM_ACCURACY = 1e-10\n"
           "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n\n"
           "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
}

// The displacement of the tied end node 3 of `tied_Bars` under the force F
// on the master: a bar of Green-Lagrange strain (EA = 1000, L = 1) carries
// F = EA s (s^2 - 1) / 2 at the stretch s, so u_x(3) = 2 (s - 1) with s the
// root of that cubic (bisection).
double tied_End_Motion(double force) {
    double low = 1.0, high = 1.1;
    for (int i = 0; i < 200; ++i) {
        const double s = 0.5 * (low + high);
        (1000.0 * s * (s * s - 1.0) / 2.0 < force ? low : high) = s;
    }
    return 2.0 * (low - 1.0);
}

}  // namespace

// A block that its grammar read in full and its action refused: the
// refusal's own lines, then the block and its line, whatever the list of
// text no block accepted shows (here it starts at a later block or is empty).
TEST(RefusalPlaces, ARefusedBlockIsNamedWithItsLine) {
    const std::string truss = example("truss/truss.dat");
    const std::string no_dens = replaced(truss, "  DENS = 7.85e-9", "");
    const std::string nue_twice = replaced(truss, "NUE = 0.3", "NUE = 0.3 NUE = 0.3");
    const std::string disp_twice = replaced(truss, "GEOM = 1  DISP = 1", "GEOM = 1  DISP = 1 DISP = 1");
    // The file ends inside its last analysis block.
    const std::string cut = truss.substr(0, truss.find("  OUTPUT = PC-OUT 1\n  COMPCASE"));
    const std::string buckling =
        replaced(replaced(truss, "PC-SOLVER 1 : SANDIA_LDL\n",
                          "PC-SOLVER 1 : SANDIA_LDL\nPC-SOLVER 2 : EIGEN_SUBSPACE_IT\n"
                          "  MAX_NUM_ITER = 100  REL_TOLERANCE = 1e-10\n"),
                 "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n",
                 "PC-ANALYSIS 1 : LINEAR_BUCKLING\n  EIGEN_SOLVER = PC-SOLVER 2\n  NUM_ROOT = 1\n");
    const std::string flat =
        replaced(example("cutting_pattern/cylinder_strip.dat"), "FLATTENING_AREA = 0", "FLATTENING_AREA = 2");
    const std::string no_step =
        replaced(example("formfinding/catenoid.dat"), "FORMFINDING_STEP = 60", "FORMFINDING_STEP = 0");
    const std::string no_reduction =
        replaced(example("state-space/chain.dat"), "  MODEL_REDUCTION = PC-MODEL_ORDER_REDUCTION 1\n", "");
    const std::string string_model = example("eigenfrequency/string.dat");
    const std::string no_root = replaced(string_model, "  NUM_ROOT = 3\n", "");
    const std::string no_curve = replaced(example("snap-through/snap-through.dat"), "  CURVE = LD-CURVE 1\n", "");

    const std::string lin_iso = "Error in InputOlvex::set_Material_Lin_isotrop:";
    // The refusal's own lines, then the line naming the block.
    struct BlockCase {
        const char* what;
        std::string input;
        Lines lines;
        std::string block;
    };
    const std::vector<BlockCase> cases = {
        {"truss without DENS", no_dens, {lin_iso, "Compulsory variable 'DENS' has been defined 0 times"},
         refused("EL-MAT 1", no_dens, "EL-MAT 1 :")},
        {"NUE twice", nue_twice, {lin_iso, "Compulsory variable 'NUE' has been defined 2 times"},
         refused("EL-MAT 1", nue_twice, "EL-MAT 1 :")},
        {"an output switch twice", disp_twice,
         {"Error in InputOlvex::set_Output:", "Optional variable 'DISP' has been defined multiple times!", "Exit!"},
         refused("PC-OUT 1", disp_twice, "PC-OUT 1 :")},
        {"a file cut inside its last analysis block", cut,
         {"Error in InputOlvex::set_analysis_sta_geo_lin:", "Compulsory variable 'OUTPUT' has been defined 0 times"},
         refused("PC-ANALYSIS 1", cut, "PC-ANALYSIS 1 :")},
        {"buckling without LINEAR_SOLVER", buckling,
         {"Error in InputOlvex::set_analysis_eigenvalue:",
          "Compulsory variable 'LINEAR_SOLVER' has been defined 0 times"},
         refused("PC-ANALYSIS 1", buckling, "PC-ANALYSIS 1 :")},
        {"FLATTENING_AREA above 1", flat,
         {"Error in InputOlvex::set_analysis_cutting_pattern:",
          "No values larger than 1 allowed for variable 'FLATTENING_AREA'! Exit!", "Exit!"},
         refused("PC-ANALYSIS 2", flat, "PC-ANALYSIS 2 :")},
        {"FORMFINDING_STEP 0", no_step,
         {"Error in InputOlvex::set_analysis_formfinding:", "Compulsory variable 'FORMFINDING_STEP' is 0", "Exit!"},
         refused("PC-ANALYSIS 1", no_step, "PC-ANALYSIS 1 :")},
        {"a control problem without MODEL_REDUCTION", no_reduction,
         {"Error in InputOlvex::set_controlled_analysis:",
          "Compulsory variable 'MODEL_REDUCTION' has been defined 0 times"},
         refused("PC-CONTROLPROBLEM 1", no_reduction, "PC-CONTROLPROBLEM 1")},
        {"EIGENFREQUENCY without NUM_ROOT", no_root,
         {"Error in InputOlvex::set_analysis_eigenvalue:", "Compulsory variable 'NUM_ROOT' has been defined 0 times"},
         refused("PC-ANALYSIS 1", no_root, "PC-ANALYSIS 1 :")},
        {"STA_GEO_NONLIN without CURVE", no_curve,
         {"Error in InputOlvex::set_analysis_sta_geo_nonlin:", "Compulsory variable 'CURVE' not defined!", "Exit!"},
         refused("PC-ANALYSIS 1", no_curve, "PC-ANALYSIS 1 :")},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = run_olvex_on(c.input);
        EXPECT_EQ(r.exit_status, 255);
        const Lines err = r.err_messages();
        ASSERT_GE(err.size(), c.lines.size()) << r.out_err;
        EXPECT_EQ(Lines(err.begin(), err.begin() + static_cast<std::ptrdiff_t>(c.lines.size())), c.lines) << r.out_err;
        EXPECT_EQ(r.refused_block(), c.block) << r.out_err;
        // It stands right after the refusal's own lines.
        const Lines all = olvex_test::split_lines(r.out_err);
        ASSERT_GT(all.size(), c.lines.size()) << r.out_err;
        EXPECT_EQ(olvex_test::strip_record_prefix(all[c.lines.size()]), c.block) << r.out_err;
    }

    // A refusal whose own lines name a line of the file gets no such line.
    const RunResult r = run_olvex_on(
        replaced(example("cushion/cushion.dat"), "NUM_CHAMBER = 1", "NUM_CHAMBER = 2"));
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_EQ(r.refused_block(), "") << r.out_err;
    EXPECT_EQ(count_Containing(r.err_messages(), "Field 'NUM_CHAMBER' of PC-ANALYSIS 1 ("), 1u) << r.out_err;
}

// Refusals met in a first hour: each keeps its lines and names the field,
// block, element or analysis and its line.
TEST(RefusalPlaces, FirstHourRefusalsNameTheirPlace) {
    const std::string truss = example("truss/truss.dat");
    const std::string area = replaced(truss, "AREA = 100.0", "AREA = -1");
    const std::string no_area = replaced(truss, "AREA = 100.0", "AREA = 0");
    const std::string roof = example("shell_roof/shell_roof.dat");
    const std::string thin = replaced(roof, "THICKNESS = 0.25", "THICKNESS = -0.25");
    const std::string orthotropic =
        replaced(roof, "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 4.32e8  NUE = 0.0  DENS = 360.0",
                 "EL-MAT 1 : LIN_ELAST_ORTHOTROPIC\n  EK = 4.32e8  ES = 4.32e8  NUEKS = 0.0 G = 1e8 DENS = 360.0");
    // The curve reaches time 1; step 2 reads it at time 2.
    const std::string short_curve =
        replaced(example("snap-through/snap-through.dat"), "TIME = 100.0 VAL = 10.0", "TIME = 1.0 VAL = 0.1");
    const std::string snow = replaced(
        replaced(truss, "\nLD-COM 1\n",
                 "\nLD-ELEM 2 PART = 1\n  TYPE = SNOW D1 = 0.0 D2 = -1.0 D3 = 0.0 VAL = 1.0\n\nLD-COM 1\n"),
        "TYPE = LD-NODE 1 FAC = 1.0", "TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = LD-ELEM 2 FAC = 1.0");
    const std::string two_problems = truss + "\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";

    auto size_Lines = [](const char* kind, const char* what, const std::string& field_line) {
        return Lines{std::string("Error in InputOlvex::set_Property") + kind + ":",
                     std::string("error by reading Property ") + kind + " with ID 1",
                     std::string("Property-") + what + " should be greater than 0",
                     std::string("error in function InputOlvex::set_Property") + kind + "!",
                     "Execution stopped!",
                     " ",
                     field_line};
    };
    const std::vector<FirstLinesCase> cases = {
        {"AREA -1", area,
         size_Lines("Truss1", "Area",
                    "Field 'AREA' of EL-PROP 1 (" + at(area, "AREA =") + ") is -1, where it must be greater than 0! Exit!")},
        {"AREA 0", no_area,
         size_Lines("Truss1", "Area",
                    "Field 'AREA' of EL-PROP 1 (" + at(no_area, "AREA =") + ") is 0, where it must be greater than 0! Exit!")},
        {"SHELL8 THICKNESS -0.25", thin,
         size_Lines("Shell8", "Thickness",
                    "Field 'THICKNESS' of EL-PROP 1 (" + at(thin, "THICKNESS =") +
                        ") is -0.25, where it must be greater than 0! Exit!")},
        {"a curve shorter than NUM_STEP", short_curve,
         {"Error in 'LoadCurve::compute_Factor'", "For curve with ID 1 requested time 2.000000 not specified!",
          "PC-ANALYSIS 1 (" + at(short_curve, "PC-ANALYSIS 1 :") + ") reads its CURVE LD-CURVE 1 (" +
              at(short_curve, "LD-CURVE 1 TYPE") +
              ") at step 2, time 2: the time of step n is n times the step size, here 1, so the curve must reach "
              "time 60 (NUM_STEP = 60)! Exit!"}},
        {"snow on a truss", snow,
         {"Error in ElementTruss1::calc_Load_Snow:", "This load is not yet defined for this special element!",
          "Element 1 (TRUSS1, EL-TOP 1, " + at(snow, "NEL 1 1 1 1 2") + ", of EL-PART 1 (" + at(snow, "EL-PART 1") +
              ") \"truss\") takes no snow load: LD-ELEM 2 (" +
              at(snow, "LD-ELEM 2") +
              ") gives it one. Snow and pressure loads act on MEMBRANE1, SHELL8 and SHELL_NURBS_KL elements; a "
              "truss is loaded by forces on its nodes (LD-NODE)! Exit!"}},
        {"a second PC-PROBLEM", two_problems,
         {"Error in GlobalObjectManager::add_Masterjob", "Masterjob of ID 1 exists already in GlobalObjectManager",
          "Field 'MASTERJOB' of PC-PROBLEM (model.dat line " +
              std::to_string(olvex_test::line_Of(two_problems, "MASTERJOB", 2)) +
              ") names PC-ANALYSIS 1, which a MASTERJOB before it names already: every job is listed once, in the "
              "one PC-PROBLEM block of the file! Exit!"}},
        {"SHELL8 with an orthotropic material", orthotropic,
         {"Error in ElementShell8::s8tmat:", "ElementShell8::s8tmat, Material type is not implemented yet!", "Exit!",
          "Element 1 (SHELL8, EL-TOP 1, " + at(orthotropic, "NEL 1 ") + ") uses EL-MAT 1 (" +
              at(orthotropic, "EL-MAT 1 :") +
              ") of type LIN_ELAST_ORTHOTROPIC, which it does not take: SHELL8 takes LIN_ELAST_ISOTROPIC only! "
              "Exit!"}},
    };
    olvex_test::expect_Refused_With(cases);
}

// A block whose DOFs a later problem's analysis meets again warns again:
// what a block has said belongs to the problem that activated it. Two
// problems, the nonlinear analysis of the bars and a linear one over the same
// load case, each warn once of the nodes of BC-DIRICHLET 7.
TEST(RefusalPlaces, ABlockWarnsAgainInTheNextProblem) {
    std::string input = replaced(tied_Bars(), "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n",
                                 "PC-ANALYSIS 2 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = "
                                 "LD-COM 1  DOMAIN = EL-DOMAIN 1\n\n"
                                 "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1, PC-ANALYSIS 2\n");
    const RunResult r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const Lines err = r.err_messages();
    EXPECT_EQ(count_Containing(err, "Dirichlet BCs were defined at not active DOFs for Node 11."), 2u) << r.out_err;
    EXPECT_EQ(count_Containing(err, "BC-DIRICHLET 7 (" + at(input, "BC-DIRICHLET 7") + ") holds nodes 11, 12"), 2u)
        << r.out_err;
    EXPECT_EQ(count_Containing(err, "No active Dirichlet BCs"), 0u) << r.out_err;
}

// Nodes held by a block but in no element: the warning once for the block,
// then one line naming the nodes (ten, then how many more), however often
// the analysis activates and deactivates its load case. The RBE that the
// load case lists once is met again through its own tie without a warning;
// another condition on its tied DOF still warns.
TEST(RefusalPlaces, AWarningIsSaidOnce) {
    const std::string input = tied_Bars();
    const RunResult r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const Lines err = r.err_messages();
    EXPECT_EQ(count_Containing(err, "Dirichlet BCs were defined at not active DOFs for Node 11."), 1u) << r.out_err;
    EXPECT_EQ(count_Containing(err, "not active DOFs"), 1u) << r.out_err;
    EXPECT_EQ(count_Containing(err, "No active Dirichlet BCs"), 0u) << r.out_err;
    EXPECT_EQ(count_Containing(err, "BC-DIRICHLET 7 (" + at(input, "BC-DIRICHLET 7") +
                                        ") holds nodes 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 and 2 more, which "
                                        "belong to no element of the analysis's domain, and DOFs that node 2 does "
                                        "not have (their elements take no such DOF): its conditions there hold "
                                        "nothing."),
              1u)
        << r.out_err;
    EXPECT_EQ(count_Containing(err, "DOF has already an activated Dirichlet BC"), 0u) << r.out_err;
    // The master pulled by F = 2 at the last step moves the tied end of the
    // two bars (node 1 held).
    const olvex_test::GidResults res = olvex_test::GidResults::parse(r.file("out.post.res"));
    EXPECT_NEAR(res.named("Displacement").back()->node(3)[0], tied_End_Motion(2.0), 1e-9);

    // Form finding and the pneumatic analysis take the load case off and on
    // again at every step as well, and meet the tie again in silence.
    // Form finding: the same bars, the force at factor 1 in each of three
    // steps (the TOTAL bars keep their reference). Pneumatics: the gas piston
    // of the example with the DISP_Z of its four top nodes tied to a master
    // at the face's centre, held but for DISP_Z: the face stays level by
    // symmetry, so the tie changes nothing.
    const std::string nonlinear_block = input.substr(input.find("PC-ANALYSIS 1 : STA_GEO_NONLIN"));
    const std::string formfinding = replaced(
        input, nonlinear_block,
        "PC-ANALYSIS 1 : FORMFINDING\n  DOMAIN = EL-DOMAIN 1  SOLVER = PC-SOLVER 1  COMPCASE = LD-COM 1\n"
        "  OUTPUT = PC-OUT 1  FORMFINDING_STEP = 3  MAX_ITER_EQUILIBRIUM = 20  EQUILIBRIUM_ACCURACY = 1e-10\n\n"
        "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n");
    const std::string cushion = example("cushion/cushion.dat");
    std::string pneumatic = replaced(cushion, "  NODE 12 X 0.0 Y 1.0 Z 2.0\n",
                                     "  NODE 12 X 0.0 Y 1.0 Z 2.0\n  NODE 13 X 0.5 Y 0.5 Z 1.0\n");
    pneumatic = replaced(pneumatic, "LD-NODE 1 TYPE",
                         "BC-DIRICHLET 2 : SPC-ZERO\n  NODE 13 DISP_X DISP_Y ROT_X ROT_Y ROT_Z\n\n"
                         "BC-DIRICHLET 3 : RBE\n  MASTERNODE = NODE 13  DOFS = DISP_Z NODES = 5, 6, 7, 8\n\n"
                         "LD-NODE 1 TYPE");
    pneumatic = replaced(pneumatic, "  TYPE = BC-DIRICHLET 1\n",
                         "  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 3\n  TYPE = BC-DIRICHLET 2\n");
    const RunResult untied = run_olvex_on(cushion);
    ASSERT_EQ(untied.exit_status, 0) << untied.out_err;
    const olvex_test::GidResults untied_res = olvex_test::GidResults::parse(untied.file("out.post.res"));
    const double rise = untied_res.named("Displacement").back()->node(5)[2];
    struct TiedCase {
        const char* what;
        std::string input;
        int node;
        int component;
        double expected;
    };
    const std::vector<TiedCase> tied = {
        {"form finding", formfinding, 3, 0, tied_End_Motion(1.0)},
        {"pneumatics", pneumatic, 8, 2, rise},
    };
    for (const TiedCase& c : tied) {
        SCOPED_TRACE(c.what);
        const RunResult t = run_olvex_on(c.input);
        ASSERT_EQ(t.exit_status, 0) << t.out_err;
        EXPECT_EQ(count_Containing(t.err_messages(), "DOF has already an activated Dirichlet BC"), 0u) << t.out_err;
        const olvex_test::GidResults tres = olvex_test::GidResults::parse(t.file("out.post.res"));
        EXPECT_NEAR(tres.named("Displacement").back()->node(c.node)[c.component], c.expected, 1e-9) << t.out_err;
    }

    // SPC-ZERO on the tied DOF after the tie: it replaces the tie, and says so.
    const std::string held = tied_Bars("  TYPE = BC-DIRICHLET 6\n");
    const RunResult h = run_olvex_on(held);
    const Lines herr = h.err_messages();
    EXPECT_GE(count_Containing(herr, "Node 3, DISP_X: BC-DIRICHLET 6 (" + at(held, "BC-DIRICHLET 6") +
                                         ") replaces BC-DIRICHLET 5"),
              1u)
        << h.out_err;
}

// A list written with its block keyword at every ID, or ELEMENTS given a
// bare number, ends the block there: the refusal names the field and where
// it stopped, and does not call the fields after the stop missing.
TEST(RefusalPlaces, AFieldAfterAStopIsNotCalledMissing) {
    const std::string strip = replaced(example("optimization/strip.dat"), "  OBJ = OPT-RESPONSE_FCT 1\n",
                                       "  OBJ = OPT-RESPONSE_FCT 1, OPT-RESPONSE_FCT 2\n");
    const RunResult r = run_olvex_on(strip);
    EXPECT_EQ(r.exit_status, 255);
    const Lines err = r.err_messages();
    const Lines expected = {"Error in InputOlvex::set_Output_Control:", "Error in block: OPT-CTR 1",
                            "OPT-CTR 1 (" + at(strip, "OPT-CTR 1 :") + ") ended at 'OPT-RESPONSE_FCT' on line " +
                                std::to_string(olvex_test::line_Of(strip, "OBJ =")) +
                                ", which is no field of STEEP_DESC_NAND: the fields after it were not read; a list "
                                "names OPT-RESPONSE_FCT once: OBJ = OPT-RESPONSE_FCT 1, 2",
                            "Exit!"};
    ASSERT_GE(err.size(), expected.size()) << r.out_err;
    EXPECT_EQ(Lines(err.begin(), err.begin() + 4), expected) << r.out_err;

    const std::string stress = replaced(example("optimization/shell_stress.dat"), "  STRESS_TYPE = VMISES_TOP",
                                        "  ELEMENTS = 6\n  STRESS_TYPE = VMISES_TOP");
    const RunResult s = run_olvex_on(stress);
    EXPECT_EQ(s.exit_status, 255);
    const Lines serr = s.err_messages();
    EXPECT_EQ(count_Containing(serr, "No stress type specified"), 0u) << s.out_err;
    EXPECT_EQ(count_Containing(serr, "No state derivative specified"), 0u) << s.out_err;
    const Lines stress_expected = {"Error in InputOlvex::set_respfunc:",
                            "OPT-RESPONSE_FCT 2 (" + at(stress, "OPT-RESPONSE_FCT 2 :") + ") ended at 'ELEMENTS = 6' on line " +
                                std::to_string(olvex_test::line_Of(stress, "ELEMENTS = 6")) +
                                ", which is no field of STRESS: the fields after it were not read.",
                            "Exit!"};
    ASSERT_GE(serr.size(), stress_expected.size()) << s.out_err;
    EXPECT_EQ(Lines(serr.begin(), serr.begin() + 3), stress_expected) << s.out_err;
}

// Nonlinear statics with the eigenvalue check of the tangent ends at the
// first step past the limit point of the snap-through truss (its load
// factor below the limit 2 EA h^3 / (3 sqrt(3) L0^3) = 1.0328 of the
// example's header, as the path has turned down), naming the step, the
// field and its line; without the field the path runs all 60 steps.
TEST(RefusalPlaces, TheTangentCheckEndsAtTheLimitPointAndSaysThePathRunsOn) {
    const std::string input = snap_With_Chain(true);
    const RunResult r = run_olvex_on(input);
    EXPECT_EQ(r.exit_status, 255);
    const Lines log = r.log_messages();
    const int steps = static_cast<int>(count_Containing(log, "Time Step No."));
    ASSERT_GT(steps, 1);
    const Lines err = r.err_messages();
    ASSERT_FALSE(err.empty());
    const std::string& last = err.back();
    const std::string head = "The tangent of step " + std::to_string(steps) + " (load factor ";
    ASSERT_EQ(last.compare(0, head.size(), head), 0) << r.out_err;
    const double factor = std::stod(last.substr(head.size()));
    EXPECT_LT(factor, 1.0328);
    EXPECT_GT(factor, 0.0);
    const std::string tail = ") lost its positive definiteness: the path has passed a limit or bifurcation point, "
                             "where the eigenvalue analysis of the tangent asked by SIMULTANEOUS_EIGENVALUE_ANALYSIS (" +
                             at(input, "SIMULTANEOUS_EIGENVALUE_ANALYSIS") +
                             ") ends the run; without that field the path runs on past it. Exit!";
    ASSERT_GE(last.size(), tail.size());
    EXPECT_EQ(last.substr(last.size() - tail.size()), tail);

    const RunResult free_run = run_olvex_on(snap_With_Chain(false));
    EXPECT_EQ(free_run.exit_status, 0) << free_run.out_err;
    EXPECT_EQ(count_Containing(free_run.log_messages(), "Time Step No."), 60u);
}

// An RBE whose tied node lies on a line through its master leaves the
// master's turn about that line free: the refusal of its equation names the
// tie, the master and the free rotation.
TEST(RefusalPlaces, ARigidBodyWithAFreeTurnNamesIt) {
    const std::string input =
        "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n\nPC-SOLVER 1 : SANDIA_LDL\n\n"
        "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 1.0\n\n"
        "EL-PROP 1 : TRUSS1\n  AREA = 1.0  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n\n"
        "EL-PART 1 NAME = bars\n\n"
        "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n  NODE 3 X 2.0 Y 0.0 Z 0.0\n"
        "  NODE 4 X 3.0 Y 0.0 Z 0.0\n\n"
        "EL-TOP 1\n  NEL 1 1 1 1 2\n  NEL 2 1 1 2 3\n\n"
        "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_Y DISP_Z\n\n"
        "BC-DIRICHLET 2 : SPC-ZERO\n  NODE 4 DISP_Y DISP_Z ROT_Y ROT_Z\n\n"
        "BC-DIRICHLET 5 : RBE\n  MASTERNODE = NODE 4  DOFS = DISP_X DISP_Y DISP_Z NODES = 3\n\n"
        "LD-NODE 1 TYPE = FORCE\n  NODE 4 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 1.0\n\n"
        "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n"
        "  TYPE = BC-DIRICHLET 5\n\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
        "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
        "  DOMAIN = EL-DOMAIN 1\n\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    const RunResult r = run_olvex_on(input);
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_EQ(count_Containing(r.err_messages(),
                               "BC-DIRICHLET 5 (" + at(input, "BC-DIRICHLET 5") +
                                   ") ties node 3 to master node 4, and a turn of the master about (1, 0, 0) moves "
                                   "none of the tied DOFs: ROT_X of node 4 is free (tie nodes off that axis, or hold "
                                   "the master's rotation)."),
              1u)
        << r.out_err;
    // The refusal leads with the master and its free rotation, whose unknown
    // the tied DOF opened.
    ASSERT_GE(r.err_messages().size(), 3u) << r.out_err;
    EXPECT_TRUE(std::regex_match(r.err_messages()[2],
                                 std::regex("Equation [0-9]+ \\(node 4, ROT_X\\) has no stiffness: .*")))
        << r.out_err;
    // The mechanism's shape is the master's turn: the master moves, the tied
    // node on the axis does not.
    EXPECT_NE(r.out_err.find("PC-ANALYSIS 1 (STA_GEO_LIN): the mechanism (the null vector of this pivot) moves node 4 "
                             "most (1 node moves"),
              std::string::npos)
        << r.out_err;
}

// The form-finding restart file goes on with the run's result files (GEOM =
// 0, APPEND = 1): a loaded run from it as it stands writes no mesh file, and
// with the two lines changed as the reference says it writes its own.
TEST(RefusalPlaces, ALoadedRunFromAFormFoundShapeWritesItsMeshAfterTheTwoLinesChange) {
    const std::string catenoid =
        replaced(example("formfinding/catenoid.dat"), "FORMFINDING_STEP = 60", "FORMFINDING_STEP = 2");
    const RunResult found = run_olvex_on(catenoid);
    ASSERT_EQ(found.exit_status, 0) << found.out_err;
    std::string restart = replaced(found.file("Fofi_restart_file_2.dat"), "LAGRANGE = UPDATED", "LAGRANGE = TOTAL");
    const std::string rest =
        "\nPC-SOLVER 1 : SANDIA_LDL\nEL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1.0  NUE = 0.0  DENS = 0.0\n"
        "EL-PART 1 NAME = film\nLD-COM 1\n  TYPE = BC-DIRICHLET 1\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
        "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  "
        "DOMAIN = EL-DOMAIN 1\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    const RunResult as_written = run_olvex_on(restart + rest);
    ASSERT_EQ(as_written.exit_status, 0) << as_written.out_err;
    EXPECT_FALSE(as_written.has_file("out.post.msh"));
    EXPECT_NE(as_written.file("out.post.res").rfind("GiD Post Results File 1.0", 0), 0u);

    restart = replaced(replaced(restart, "\n GEOM = 0 \n", "\n GEOM = 1\n"), "\n APPEND = 1 \n", "\n APPEND = 0\n");
    const RunResult changed = run_olvex_on(restart + rest);
    ASSERT_EQ(changed.exit_status, 0) << changed.out_err;
    EXPECT_TRUE(changed.has_file("out.post.msh"));
    EXPECT_EQ(changed.file("out.post.res").rfind("GiD Post Results File 1.0", 0), 0u);
}
