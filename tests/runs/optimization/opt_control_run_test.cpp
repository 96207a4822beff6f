// Whole-program runs of shape optimizations by steepest descent and
// conjugate gradients: the strip example, the ends of the loop, the restart
// cadence, and the input errors of the OPT-LINKFUNC, OPT-LINE_SEARCH,
// OPT-CONVERGENCE and OPT-CTR sections.
//
// The strip (one plane-stress quad 10 x 1, t = 0.1, E = 1000, pulled by 1.0
// in all) has the strain energy W = F^2 L / (2 E b t) = L / 200. Steepest
// descent moves its right edge by 0.1 per step until the bound stops it at
// L = 9.75: W = 0.05, 0.0495, 0.049, 0.04875, 0.04875.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using olvex_test::run_olvex_on;
using Lines = std::vector<std::string>;

namespace {

// Reads the example from disk on each call, so a test may edit the text it gets without changing
// what the next one starts from.
std::string strip() { return olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/optimization/strip.dat"); }

// The strip with one text replaced.
std::string strip_With(const std::string& from, const std::string& to) {
    // Only the first occurrence is replaced, so the search text must be long enough to single out
    // its place in the input. If it is absent, the failure is recorded and the unchanged text is
    // returned. The macro is EXPECT_NE because gtest's ASSERT macros return without a value and
    // cannot be used in a function that returns a string.
    std::string s = strip();
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// True when the lines hold the expected lines one after the other.
bool has_Run(const Lines& lines, const Lines& expected) {
    // The expected lines must be adjacent and in order; one extra line in between makes this
    // false. That is stricter than calling has() for each line, which would accept them scattered
    // or reordered.
    return std::search(lines.begin(), lines.end(), expected.begin(), expected.end()) != lines.end();
}

// Compares whole lines, so a message with extra text before or after it does not count as found.
bool has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The model with its ND-COOR block replaced by the one of a restart file
// (its nodes carry INIT_COORD, the original geometry).
std::string with_Nodes_Of(std::string model, const std::string& restart) {
    // In the restart text the block runs from ND-COOR up to the next "!====" rule, in the model
    // from ND-COOR up to "EL-TOP 1". The model must therefore hold both of its markers in that
    // order. Only the nodes are carried over: step number and restart flag stay with the caller,
    // which appends ACT_ITER and PERFORM_RESTART itself.
    const size_t from = restart.find("ND-COOR");
    EXPECT_NE(from, std::string::npos) << restart;
    if (from == std::string::npos) return model;
    const size_t a = model.find("ND-COOR");
    model.replace(a, model.find("EL-TOP 1") - a, restart.substr(from, restart.find("!====", from) - from));
    return model;
}

const char* const kHistory =
    "# Response function values \n  1  0.05\n  1  0.0495\n  2  0.049\n  3  0.04875\n  4  0.04875\n";

}  // namespace

TEST(OptControlRun, StripBySteepestDescent) {
    auto r = run_olvex_on(strip());
    // A failed run ends the test here with the program's output, since the checks below depend on
    // files that only a finished run can be expected to write.
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_EQ(r.file("opt_response_iter_curve.dat"), kHistory);
    const Lines log = r.log_messages();
    // The objective and factor belong to step 1: 9.9 / 200 = 0.0495, and 0.05 / 0.0495 = 1.010101,
    // so the improvement factor is the old value over the new one.
    for (const char* line : {"###  OptProblemNandBasis: starting optimization!  ###",
                             "###  OptProblemNandSteepDesc: performing iteration step   1  ###",
                             "Actual objective value:    4.950000e-02", "Actual improvement factor: 1.010101",
                             "Optimization converged after 4 steps!"})
        EXPECT_TRUE(has(log, line)) << line;
    EXPECT_FALSE(has(log, "Optimization stopped after maximum number of iteration steps!"));
    // The file of step 4 carries ACT_ITER = 5, the step a restart would perform next, not the one
    // just finished. Its node 2 already holds the updated position 9.75.
    const std::string restart = r.file("opt_restart_file_4.dat");
    for (const char* text : {"OPT-CTR 1 : STEEP_DESC_NAND \n", " ACT_ITER = 5\n", " DESVAR = OPT-VAR 1\n",
                             " PERFORM_RESTART = 1 \n", "  NODE  2   X  9.75   Y  0   Z  0\n"})
        EXPECT_NE(restart.find(text), std::string::npos) << text;
    // Without a constraint in the input, the written control block must not contain a CON
    // parameter either.
    EXPECT_EQ(restart.find(" CON "), std::string::npos);
    EXPECT_FALSE(r.has_file("opt_restart_file_5.dat"));
}

TEST(OptControlRun, StripByConjugateGradients) {
    // The curve must equal that of steepest descent: W is linear in L, so the gradient keeps its
    // direction, and the added conjugate part must not lengthen the step beyond 0.1.
    auto r = run_olvex_on(strip_With("STEEP_DESC_NAND", "CG_NAND"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_EQ(r.file("opt_response_iter_curve.dat"), kHistory);
    Lines betas;
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    for (const std::string& line : r.log_messages())
        if (line.rfind("Actual beta:", 0) == 0) betas.push_back(line);
    // One beta per step, four in all. The first is 0 because there is no previous direction yet.
    // The later ones are 1, which fits a ratio of successive gradient norms, as the gradient of W
    // = L / 200 does not change with L.
    EXPECT_EQ(betas, (Lines{"Actual beta:               0.000000", "Actual beta:               1.000000",
                            "Actual beta:               1.000000", "Actual beta:               1.000000"}));
    EXPECT_TRUE(has(r.log_messages(), "###  OptProblemNandCG: performing iteration step   2  ###"));
    EXPECT_NE(r.file("opt_restart_file_4.dat").find("OPT-CTR 1 : CG_NAND \n"), std::string::npos);
}

TEST(OptControlRun, RestartCadenceAndLoopEnds) {
    // With the convergence check switched off the loop must use up all 5 steps, although the
    // design stops moving after step 3.
    const std::string no_check = "MAX_STEP = 5 CHECK_CONVERGENCE = 0";
    const struct {
        const char* name;
        std::string convergence;
        const char* frequency;
        // Steps for which a restart file is expected. A frequency of 2 gives steps 2 and 4, and
        // the last step 5 is written as well although it is odd. With -1 only the last step is
        // written, whether the step limit (5) or convergence (4) ended the loop; 0 writes none.
        std::vector<int> written;
    } cases[] = {
        {"every second step", no_check, "2", {2, 4, 5}},
        {"last step only", no_check, "-1", {5}},
        {"converging step only", "MAX_STEP = 10 OBJECTIVE_TOL = 0.01 CONVERGENCE_STEPS = 1", "-1", {4}},
        {"never", no_check, "0", {}},
    };
    for (const auto& c : cases) {
        // The converging case replaces the text by itself, so it keeps the convergence settings of
        // the example.
        std::string input = strip_With("MAX_STEP = 10 OBJECTIVE_TOL = 0.01 CONVERGENCE_STEPS = 1", c.convergence);
        // 21 is the length of "RESTART_DATA_FREQ = 1"; only the frequency changes and the rest of
        // the block stays.
        input.replace(input.find("RESTART_DATA_FREQ = 1"), 21, std::string("RESTART_DATA_FREQ = ") + c.frequency);
        auto r = run_olvex_on(input);
        ASSERT_EQ(r.exit_status, 0) << c.name << r.out_err;
        // The loop goes to 6, one past the longest run, so that a file written after the last step
        // is noticed too.
        for (int step = 1; step <= 6; ++step) {
            const bool expected = std::count(c.written.begin(), c.written.end(), step) > 0;
            EXPECT_EQ(r.has_file("opt_restart_file_" + std::to_string(step) + ".dat"), expected)
                << c.name << " step " << step;
        }
        // Picks the three cases that end at the step limit. The fourth ends by convergence after
        // step 4 and must not be held to these messages.
        if (c.convergence == no_check) {
            EXPECT_TRUE(has(r.log_messages(), "Optimization stopped after maximum number of iteration steps!"));
            EXPECT_FALSE(has(r.log_messages(), "Optimization converged after 5 steps!"));
        }
    }

    // Here the convergence check stays on while the limit is cut to 2. Both end messages are then
    // expected, convergence first, with two empty lines between them, and the curve ends at L =
    // 9.8, W = 0.049.
    auto r = run_olvex_on(strip_With("MAX_STEP = 10", "MAX_STEP = 2"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_TRUE(has_Run(r.log_messages(), {"", "Optimization converged after 2 steps!", "", "",
                                           "Optimization stopped after maximum number of iteration steps!"}));
    EXPECT_EQ(r.file("opt_response_iter_curve.dat"), "# Response function values \n  1  0.05\n  1  0.0495\n  2  0.049\n");
}

// NOGRAD leaves the gradient at zero. Scaling it to unit length would divide zero by zero and
// spread NaN into the coordinates, so the run must report the case and leave the vector as it is.
// The design then stays at L = 10 and every line of the curve reads 0.05.
TEST(OptControlRun, ZeroGradientRunsToTheLastStepWithoutNaN) {
    std::string input = strip_With("GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD", "GRAD = NOGRAD");
    input.replace(input.find("MAX_STEP = 10"), 13, "MAX_STEP = 3");
    auto r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_EQ(r.file("opt_response_iter_curve.dat"),
              "# Response function values \n  1  0.05\n  1  0.05\n  2  0.05\n  3  0.05\n");
    EXPECT_TRUE(has(r.err_messages(),
                    "OptProblemNandBasis::normalize_Gradient: all entries are zero, the vector is left unscaled!"));
    EXPECT_TRUE(has(r.log_messages(), "Optimization stopped after maximum number of iteration steps!"));
    for (int step = 1; step <= 3; ++step) {
        const std::string restart = r.file("opt_restart_file_" + std::to_string(step) + ".dat");
        // An empty text would pass the search for "nan" without proving anything, so the content
        // is checked first.
        EXPECT_FALSE(restart.empty());
        EXPECT_EQ(restart.find("nan"), std::string::npos);
    }
    EXPECT_EQ(r.out_log.find("nan"), std::string::npos);
}

TEST(OptControlRun, ActiveConstraintIsRefusedBySteepestDescent) {
    // The second response is inserted ahead of the line search block, while the CON line goes to
    // the very end of the input. It has no block heading of its own, so this relies on OPT-CTR 1
    // being the last block of the example.
    auto r = run_olvex_on(strip_With("OPT-LINE_SEARCH 1", "OPT-RESPONSE_FCT 2 : MASS\n  DOMAIN = EL-DOMAIN 1  "
                                                          "DESVAR = OPT-VAR 1\n  CONSTRAINT_TYPE = INEQUALITY_LT "
                                                          "ABS_LIMIT = 0.5\nOPT-LINE_SEARCH 1") +
                          "  CON = OPT-RESPONSE_FCT 2\n");
    // 255 is what a POSIX shell or parent process sees for an exit code of -1, because only the
    // low eight bits are passed on.
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_TRUE(has_Run(r.err_messages(), {"Constraints can not be considered in Steepest Descent Method!", "Exit!"}))
        << r.out_err;
}

TEST(OptControlRun, InputErrors) {
    // Each entry is a complete input with the consecutive error lines it must produce. Most change
    // or append a single setting. The entry with regularization, filter and domain list expects
    // three complaints before one "Exit!", so the checks of that block must collect their messages
    // instead of stopping at the first.
    const struct {
        const char* name;
        std::string input;
        // Order and adjacency count, as has_Run compares the lines as one piece.
        Lines error_lines;
    } cases[] = {
        {"CHECK_CONVERGENCE 2",
         strip_With("CONVERGENCE_STEPS = 1", "CONVERGENCE_STEPS = 1 CHECK_CONVERGENCE = 2"),
         {"Error in InputOlvex::set_opt_convergence:", "Error while parsing OPT-CONVERGENCE 1",
          "Value for parameter 'CHECK_CONVERGENCE' not valid!", "Exit!"}},
        {"linking rule twice",
         strip() + "OPT-LINKFUNC\n  TYPE = CIRC ID = 1 SHAPE = CONST RADIUS = 1.0\n"
                   "  TYPE = CIRC ID = 1 SHAPE = LIN RADIUS = 2.0\n",
         {"InputOlvex::set_circ_linkfunc, check input data for ",
          "OPT-LINKFUNC 1! Linking rule with the same ID already exists!", "Exit!"}},
        {"direction weighting 2",
         strip() + "OPT-LINKFUNC\n  TYPE = CIRC ID = 1 SHAPE = CONST RADIUS = 1.0 PERFORM_DIRECTION_WEIGHTING = 2\n",
         {"Parameter 'PERFORM_DIRECTION_WEIGHTING' not valid."}},
        {"RESTART_DATA_FREQ -2",
         strip_With("RESTART_DATA_FREQ = 1", "RESTART_DATA_FREQ = -2"),
         {"Error in InputOlvex::set_Output_Control:", "Error in block: OPT-CTR 1",
          "Value for parameter 'RESTART_DATA_FREQ' not valid!", "Exit!"}},
        {"regularization, filter and domain list",
         strip_With("RESTART_DATA_FREQ = 1",
                    "RESTART_DATA_FREQ = 1 REGULARIZATION = EL-REGULARIZATION 2\n"
                    "  FILTFUNC = OPT-LINKFUNC 5 DOMAIN = EL-DOMAIN 1, 2"),
         {"Error in InputOlvex::set_Output_Control:", "Error in block: OPT-CTR 1",
          "Parameter 'DOMAIN' defined multiple times!", "Filter function of ID 5 does not exist!",
          "EL-REGULARIZATION block with ID2 specified at parameter 'REGULARIZATION' not valid!", "Exit!"}},
        {"negative step",
         strip_With("MAX_STEP_LENGTH = 0.1", "MAX_STEP_LENGTH = -0.1"),
         {"Error in OptLineSearchBasis::OptLineSearchBasis:",
          "Check of data integrity failed for line search with ID 1",
          "Negative values for 'MAX_STEP_LENGTH' are not allowed!", "OPT-LINE_SEARCH 1: MAX_STEP_LENGTH = -0.1",
          "Exit!"}},
        {"Armijo parameter 1.5",
         strip_With("FIXED MAX_STEP_LENGTH = 0.1", "ARMIJO MAX_STEP_LENGTH = 0.1 ARMIJO_PARAMETER = 1.5"),
         {"Error in OptLineSearchArmijo::OptLineSearchArmijo:",
          "Check of data integrity failed for line search with ID 1",
          "Values larger 1.0 are not allowed for 'ARMIJO_PARAMETER'!", "OPT-LINE_SEARCH 1: ARMIJO_PARAMETER = 1.5",
          "Exit!"}},
        {"three-point search, minimum above maximum",
         strip() + "OPT-LINE_SEARCH 3 : 3-POINT_ADAPTIVE MAX_STEP_LENGTH = 0.1 MIN_STEP_LENGTH = 0.2\n",
         {"Error in OptLineSearch3PointAdapt::OptLineSearch3PointAdapt:",
          "Check of data integrity failed for line search with ID 3",
          "OPT-LINE_SEARCH 3: MIN_STEP_LENGTH = 0.2 is larger than MAX_STEP_LENGTH = 0.1", "Exit!"}},
        {"feasible directions without THETA",
         strip_With("STEEP_DESC_NAND", "FEAS_DIR_NAND"),
         {"Error in InputOlvex::set_opt_control:",
          "Compulsory Parameter 'THETA' not defined in OPT-CTR block 1! Exit!"}},
        {"augmented Lagrangian without PENALTY",
         strip_With("STEEP_DESC_NAND", "ALM_NAND"),
         {"Error in InputOlvex::set_opt_control:",
          "Compulsory Parameter 'PENALTY' not defined in OPT-CTR block 1! Exit!"}},
        {"unknown OPT-CTR job",
         strip_With("MASTERJOB = OPT-CTR 1", "MASTERJOB = OPT-CTR 7"),
         {"Pointer of Masterjob not valid! Check input!"}},
    };
    // The checks are EXPECT, not ASSERT, so one failing entry does not hide the results of those
    // after it.
    for (const auto& c : cases) {
        auto r = run_olvex_on(c.input);
        EXPECT_EQ(r.exit_status, 255) << c.name;
        EXPECT_TRUE(has_Run(r.err_messages(), c.error_lines)) << c.name << "\n" << r.out_err;
    }

    // One report: OBJ missing and a domain that does not exist.
    std::string input = strip_With("  OBJ = OPT-RESPONSE_FCT 1\n", "");
    // The search text reaches into the following RESTART line to pick the DOMAIN parameter of the
    // control block, as other blocks may name the same domain. The 22 replaced characters cover
    // the parameter only, so RESTART itself is kept.
    input.replace(input.find("  DOMAIN = EL-DOMAIN 1\n  RESTART"), 22, "  DOMAIN = EL-DOMAIN 9\n");
    auto r = run_olvex_on(input);
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_TRUE(has_Run(r.err_messages(), {"Error in InputOlvex::set_Output_Control:", "Error in block: OPT-CTR 1",
                                           "Compulsory parameter 'OBJ' not defined!", "EL-DOMAIN 9 does not exist!",
                                           "Exit!"}))
        << r.out_err;

    // The composed message of an adaptive search without its minimum step.
    r = run_olvex_on(strip() + "OPT-LINE_SEARCH 4 : 3-POINT_ADAPTIVE MAX_STEP_LENGTH = 0.1\n");
    EXPECT_EQ(r.exit_status, 255);
    // Searches the raw output instead of the split messages, so the blanks before the line breaks
    // and the breaks themselves must match too.
    EXPECT_NE(r.out_err.find("Error in InputOlvex::set_line_search: \nError while parsing OPT-LINE_SEARCH 4\n"
                             "Adaptive 3 Point Line Search requires definition of 'MIN_STEP_LENGTH'! \nExit! \n"),
              std::string::npos)
        << r.out_err;
}

TEST(OptControlRun, RestartFromTheNodesOfARestartFile) {
    auto first = run_olvex_on(strip());
    ASSERT_EQ(first.exit_status, 0) << first.out_err;
    // The file of step 2 holds the strip at L = 9.8, so the second run has to go on with step 3,
    // which the appended ACT_ITER states.
    std::string input = with_Nodes_Of(strip(), first.file("opt_restart_file_2.dat"));
    input.replace(input.find("MAX_STEP = 10"), 13, "MAX_STEP = 4");
    input += "  ACT_ITER = 3 PERFORM_RESTART = 1\n";
    auto r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    // The restarted design (L = 9.8) is analysed first; the bound, measured
    // from the initial coordinates of the restart data, stops it at 9.75.
    EXPECT_EQ(r.file("opt_response_iter_curve.dat"),
              "# Response function values \n  3  0.049\n  3  0.04875\n  4  0.04875\n");
    // Had the bound of 0.25 been taken from the restarted length 9.8, it would lie at 9.55 and
    // step 3 would reach 9.7, giving W = 0.0485 instead of 0.04875. The step number in the log
    // must continue at 3 as well.
    EXPECT_TRUE(has(r.log_messages(), "###  OptProblemNandSteepDesc: performing iteration step   3  ###"));
}

TEST(OptControlRun, ARestartedConjugateGradientRunSaysItBeginsANewConjugation) {
    // The restart data hold no search direction: a restarted CG_NAND run
    // takes a steepest-descent step first, and says so; steepest descent
    // and an unbroken CG_NAND run say nothing of it.
    const std::string line =
        "OptProblemNandCG: restarted at optimization step 3; the restart data hold no previous search direction, "
        "so this step begins a new conjugation (beta = 0, a steepest-descent step).";
    // Both methods go through the same pair of runs, one unbroken and one restarted from step 2,
    // so the message can be tied to the method and to the restart together.
    for (const char* method : {"STEEP_DESC_NAND", "CG_NAND"}) {
        SCOPED_TRACE(method);
        const std::string model = strip_With("STEEP_DESC_NAND", method);
        auto first = run_olvex_on(model);
        ASSERT_EQ(first.exit_status, 0) << first.out_err;
        EXPECT_FALSE(has(first.log_messages(), line));
        auto r = run_olvex_on(with_Nodes_Of(model, first.file("opt_restart_file_2.dat")) +
                              "  ACT_ITER = 3 PERFORM_RESTART = 1\n");
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        // The right-hand side is the expected answer: true for CG_NAND, false for STEEP_DESC_NAND,
        // so the line must be absent there and not merely go unchecked.
        EXPECT_EQ(has(r.log_messages(), line), std::string(method) == "CG_NAND");
    }
}

TEST(OptControlRun, WritersFiltersAndBoundaryMarkers) {
    // Both variables move alike, so neither filter nor the markers far away
    // (nodes 1 and 4, beyond BOUNDARY_RADIUS) change the history.
    std::string input = strip_With("  GEOM = 1  DISP = 1\n", "  GEOM = 1  DISP = 1  PURE_GRAD = 1  SMOOTH_GRAD = 1\n");
    // The line breaks around "EL-DOMAIN 1" make the search hit the block heading and not a
    // parameter that refers to the domain. The heading is put back after the new node set.
    input.replace(input.find("\nEL-DOMAIN 1\n"), 13, "\nND-SET 3\n  NODE 1 4\nEL-DOMAIN 1\n");
    // The strip is 1 high, so the two moving corners lie within both filter radii, 2.0 and 1.5, of
    // each other. The marked nodes stay at least 9.75 away, far outside the boundary radius of
    // 1.0.
    input.replace(input.find("\nOPT-LINE_SEARCH 1"), 18,
                  "\nOPT-LINKFUNC\n  TYPE = CIRC ID = 1 SHAPE = LIN RADIUS = 2.0 BOUNDARY_RADIUS = 1.0\n"
                  "  TYPE = CIRC ID = 2 SHAPE = CUB RADIUS = 1.5\nOPT-LINE_SEARCH 1");
    // Each concept starts from the same prepared input, since the control lines are appended to a
    // temporary copy.
    for (const char* concept : {"TOP", "GLOB"}) {
        // The example names its writer in OUTPUT already.
        auto r = run_olvex_on(input + "  FILTFUNC = OPT-LINKFUNC 1, 2  DESIGN_SPACE_BOUNDS = ND-SET 3\n"
                                      "  FILTERING_CONCEPT = " + concept + "\n");
        ASSERT_EQ(r.exit_status, 0) << concept << r.out_err;
        EXPECT_EQ(r.file("opt_response_iter_curve.dat"), kHistory);
        // The message for filter 2 of 2 shows that the whole list "1, 2" was worked through and
        // not just its first entry.
        EXPECT_TRUE(has(r.log_messages(), "OptProblemNandBasis: Filtering for filter function 2 of 2."));
        const std::string restart = r.file("opt_restart_file_4.dat");
        // The restart file must repeat the filter list and the output writer, otherwise a run
        // started from it would lose those settings.
        EXPECT_NE(restart.find(" FILTFUNC = OPT-LINKFUNC 1, 2\n"), std::string::npos);
        EXPECT_NE(restart.find(" OUTPUT = PC-OUT  1\n"), std::string::npos);
        EXPECT_NE(restart.find("PC-OUT 1 : GID"), std::string::npos);
        const olvex_test::GidResults results = olvex_test::GidResults::parse(r.file("out.post.res"));
        // The gradient blocks carry the step word first and the title second
        // (`Result "Opt Step" "Pure Gradient Objective 1" 1 Vector OnNodes`):
        // the title is looked for in either place.
        const auto written = [&results](const std::string& title) {
            for (const olvex_test::GidResult& block : results.all())
                if (block.name == title || block.analysis == title) return true;
            return false;
        };
        // These two blocks answer to PURE_GRAD = 1 and SMOOTH_GRAD = 1, which were added to the
        // output settings above.
        EXPECT_TRUE(written("Pure Gradient Objective 1"));
        EXPECT_TRUE(written("Smooth Gradient Objective 1"));
    }
}
