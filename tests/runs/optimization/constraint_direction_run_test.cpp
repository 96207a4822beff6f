// Whole-program runs of constraints with negative limits (lower bounds on a
// quantity that the response negates), of scalar bounds and variable-bound
// responses refused at read, and of the lines that tell a run stopped by
// MAX_STEP from a converged one.

#include "support/GidResults.h"
#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::run_olvex_on;
using Lines = std::vector<std::string>;

namespace {

std::string data(const std::string& name) {
    return olvex_test::read_file(olvex_test::test_data("data/optimization/" + name));
}

std::string example(const std::string& name) { return olvex_test::example_text("optimization/" + name); }

bool has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Index of the first line equal to `line`, or lines.size().
size_t index_Of(const Lines& lines, const std::string& line) {
    return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// The widening strip (data/optimization/widening_strip.dat) under `algorithm`
// with its own items (THETA or PENALTY) and the constraint's limit items.
std::string strip(const std::string& algorithm, const std::string& algorithm_items, const std::string& limit) {
    std::string text = olvex_test::replaced_once(data("widening_strip.dat"), "OPT-CTR 1 : FEAS_DIR_NAND\n",
                                "OPT-CTR 1 : " + algorithm + "\n");
    text = olvex_test::replaced_once(text, "  THETA = 1.0\n", algorithm_items);
    return olvex_test::replaced_once(text, "ABS_LIMIT = -0.125", limit);
}

}  // namespace

// The strip's tip moves |u| = 0.1 / b and stores W = 0.05 / b (closed form,
// see the data file). GOAL = MAX makes the constraint's value -|u|, so a limit
// -a (or REL_LIMIT = a / 0.1 of the first value -0.1) asks |u| >= a, that is
// b <= 0.1 / a; minimizing W widens the strip up to that width.
TEST(ConstraintDirectionRun, LowerBoundOnTheDisplacementStopsTheWideningStrip) {
    struct Case {
        const char* algorithm;
        const char* items;
        const char* limit;
        double a;      // |u| >= a
        bool reached;  // the optimum b = 0.1 / a, else a refusal of the first design
    };
    const char* alm = "  PENALTY = 3.0\n";
    const char* alm_limit_125 = "ABS_LIMIT = -0.125  REL_TOLERANCE = 1e-3";
    const Case cases[] = {
        {"FEAS_DIR_NAND", "  THETA = 1.0\n", "ABS_LIMIT = -0.08", 0.08, true},
        {"FEAS_DIR_NAND", "  THETA = 1.0\n", "REL_LIMIT = 0.8", 0.08, true},
        {"STEEP_DESC_NAND", "", "ABS_LIMIT = -0.08", 0.08, true},
        {"CG_NAND", "", "REL_LIMIT = 0.8", 0.08, true},
        {"ALM_NAND", alm, "REL_LIMIT = 0.8  REL_TOLERANCE = 1e-3", 0.08, true},
        {"ALM_NAND", alm, alm_limit_125, 0.125, true},
        {"ALM_NAND", alm, "REL_LIMIT = 1.25  REL_TOLERANCE = 1e-3", 0.125, true},
        // |u| = 0.1 < 0.125 at the first design: methods that start only
        // from a feasible design refuse it, naming the constraint with its
        // value c = 1 - (-0.1) / (-0.125) = 0.2.
        {"FEAS_DIR_NAND", "  THETA = 1.0\n", "ABS_LIMIT = -0.125", 0.125, false},
        {"STEEP_DESC_NAND", "", "REL_LIMIT = 1.25", 0.125, false},
        {"CG_NAND", "", "ABS_LIMIT = -0.125", 0.125, false},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.algorithm) + " " + c.limit;
        const olvex_test::RunResult r = run_olvex_on(strip(c.algorithm, c.items, c.limit));
        const Lines err = r.err_messages();
        if (!c.reached) {
            EXPECT_EQ(r.exit_status, 255) << name;
            EXPECT_TRUE(has(err, "Constraint OPT-RESPONSE_FCT 2 is violated: constraint value 2.000000e-01, "
                                 "tolerance 1.000000e-07"))
                << name << "\n" << r.out_err;
            continue;
        }
        ASSERT_EQ(r.exit_status, 0) << name << "\n" << r.out_err;
        for (const std::string& m : err) EXPECT_EQ(m.find("Error"), std::string::npos) << name << ": " << m;
        const auto rows = r.response_history();
        ASSERT_GE(rows.size(), 2u) << name;
        const double W = rows.back()[1], u = -rows.back()[2];
        // The edge stays straight: W = F |u| / 2 with F = 1 at every design.
        EXPECT_NEAR(W, 0.5 * u, 1e-9) << name;
        // The final design meets the constraint as written: |u| >= a.
        const double tolerance = std::string(c.limit).find("REL_TOLERANCE") == std::string::npos ? 1e-7 : 1e-3;
        EXPECT_GE(u, c.a * (1.0 - tolerance)) << name;
        // And stands at the optimum b = 0.1 / a.
        EXPECT_NEAR(0.1 / u, 0.1 / c.a, 3e-3) << name;
        if (std::string(c.algorithm) != "ALM_NAND") continue;
        // The constraint table of the last step gives the relative value
        // (value - limit) / |limit| = (-u + a) / a ("%f": 6 decimals).
        std::string row;
        for (const std::string& line : r.log_messages())
            if (line.rfind("   2      inequality", 0) == 0) row = line;
        std::istringstream fields(row.substr(std::string("   2      inequality").size()));
        std::string active;
        double lambda = 0.0, value = 1e9;
        fields >> active >> lambda >> value;
        EXPECT_NEAR(value, (c.a - u) / c.a, 1e-6) << name << ": " << row;
    }
}

// An EIGENVALUE response is minus the eigenvalue: lambda_1 >= f lambda_1^0
// is REL_LIMIT = f. Minimizing the mass of the curved plate flattens it and
// lowers lambda_1; the bound 0.95 stops the flattening, the bound 1.05 (not
// met at the start, so for the augmented Lagrangian) makes the plate curve
// more. The final design meets the bound and stands near it (the mass falls
// or rises only as far as the bound lets it).
TEST(ConstraintDirectionRun, LowerBoundOnTheEigenvalueOfACurvedPlate) {
    struct Case {
        const char* algorithm;
        const char* items;
        double factor;
    };
    const Case cases[] = {
        {"FEAS_DIR_NAND", "  THETA = 1.0\n", 0.95},
        {"ALM_NAND", "  PENALTY = 10.0\n", 0.95},
        {"ALM_NAND", "  PENALTY = 10.0\n", 1.05},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.algorithm) + " " + std::to_string(c.factor);
        std::string text = olvex_test::replaced_once(data("curved_plate_eigen.dat"), "FEAS_DIR_NAND", c.algorithm);
        text = olvex_test::replaced_once(text, "  THETA = 1.0\n", c.items);
        text = olvex_test::replaced_once(text, "REL_LIMIT = 0.95", "REL_LIMIT = " + std::to_string(c.factor));
        const olvex_test::RunResult r = run_olvex_on(text);
        ASSERT_EQ(r.exit_status, 0) << name << "\n" << r.out_err;
        const auto rows = r.response_history();
        ASSERT_GE(rows.size(), 3u) << name;
        const double lambda0 = -rows.front()[2], lambda = -rows.back()[2];
        const double bound = c.factor * lambda0;
        EXPECT_GE(lambda, bound * (1.0 - 1e-7)) << name;
        EXPECT_LT(lambda, bound * 1.001) << name;
        if (c.factor < 1.0)
            EXPECT_LT(rows.back()[1], rows.front()[1]) << name;
        else
            EXPECT_GT(rows.back()[1], rows.front()[1]) << name;
    }
}

// A positive limit on a response that is never positive holds at every
// design: the run goes on, warned at read with the block, its line and how a
// lower bound is written.
TEST(ConstraintDirectionRun, PositiveLimitOnANegatedQuantityIsWarnedOf) {
    struct Case {
        std::string input;
        std::string line;
    };
    const std::string plate = olvex_test::replaced_once(olvex_test::replaced_once(data("curved_plate_eigen.dat"), "REL_LIMIT = 0.95", "ABS_LIMIT = 0.05"),
                                       "MAX_STEP = 40", "MAX_STEP = 1");
    const Case cases[] = {
        {strip("FEAS_DIR_NAND", "  THETA = 1.0\n", "ABS_LIMIT = 0.125"),
         "OPT-RESPONSE_FCT 2 (model.dat line 54): DISPLACEMENT_LIN with GOAL = MAX is minus the displacement's "
         "magnitude, never positive, so its limit 0.125 holds at every design and the constraint never acts. Write a "
         "lower bound a on the displacement's magnitude as ABS_LIMIT = -a, or as a positive REL_LIMIT."},
        {plate,
         "OPT-RESPONSE_FCT 2 (model.dat line 67): EIGENVALUE is minus the eigenvalue, never positive, so its limit "
         "0.05 holds at every design and the constraint never acts. Write a lower bound a on the eigenvalue as "
         "ABS_LIMIT = -a, or as a positive REL_LIMIT."},
    };
    for (const Case& c : cases) {
        const olvex_test::RunResult r = run_olvex_on(c.input);
        EXPECT_EQ(r.exit_status, 0) << r.out_err;
        const Lines err = r.err_messages();
        const size_t at = index_Of(err, "Warning in InputOlvex::set_respfunc:");
        ASSERT_LT(at + 1, err.size()) << r.out_err;
        EXPECT_EQ(err[at + 1], c.line);
    }
}

TEST(ConstraintDirectionRun, BoundsThatCannotBeMetOrMeasuredAreRefusedAtRead) {
    // UPPER below LOWER: the strip would run 1 -> 0.7 -> 1.5 under such a bound.
    std::string swapped = olvex_test::replaced_once(example("displacement.dat"), "UPPER = 1.0 LOWER = -0.25", "UPPER = -0.3 LOWER = 0.5");
    olvex_test::RunResult r = run_olvex_on(swapped);
    EXPECT_EQ(r.exit_status, 255);
    Lines err = r.err_messages();
    const Lines expected = {"Error in InputOlvex::set_abs_scalar_bound:",
                            "OPT-BOUND 1 (model.dat line 42): UPPER = -0.3 lies below LOWER = 0.5, so no position "
                            "meets the bound! UPPER must be at least LOWER (equal values hold the variable). Exit!"};
    EXPECT_NE(std::search(err.begin(), err.end(), expected.begin(), expected.end()), err.end()) << r.out_err;
    EXPECT_FALSE(r.has_file("opt_response_iter_curve.dat"));

    // A variable-bound response measures the distance to its bound, which
    // only planes and boxes give.
    for (const char* bound : {"ABSOLUTE_SCALAR UPPER = 1 LOWER = 0", "RELATIVE_SPHERE RADIUS = 1",
                              "ABSOLUTE_CYLINDER P1_X = 0 P1_Y = 0 P1_Z = 0 P2_X = 0 P2_Y = 0 P2_Z = 1 RADIUS = 1"}) {
        const std::string type(bound, std::string(bound).find(' '));
        std::string text = olvex_test::replaced_once(example("constrained.dat"), "OPT-BOUND 2 : ABSOLUTE_PLANE",
                                    std::string("OPT-BOUND 3 : ") + bound + "\nOPT-BOUND 2 : ABSOLUTE_PLANE");
        text = olvex_test::replaced_once(text, "BOUND = OPT-BOUND 2", "BOUND = OPT-BOUND 3");
        r = run_olvex_on(text);
        EXPECT_EQ(r.exit_status, 255) << type;
        err = r.err_messages();
        const Lines refusal = {"Error in InputOlvex::set_respfunc:",
                               "OPT-RESPONSE_FCT 2 (model.dat line 54): BOUND = OPT-BOUND 3 is of type " + type +
                                   ", whose distance to a variable is not available: a VARIABLE_BOUND response takes "
                                   "ABSOLUTE_PLANE and ABSOLUTE_BOX bounds. Exit!"};
        EXPECT_NE(std::search(err.begin(), err.end(), refusal.begin(), refusal.end()), err.end()) << r.out_err;
    }
}

// Equal limits hold the variables: the strip keeps L = 10 and u = F L / (E A)
// = 1 * 10 / (1000 * 0.1) = 0.1 at every step. No criterion is met (the
// objective neither rises nor improves), so MAX_STEP ends the run, and after
// the convergence test's own lines the run says so in out.log and out.err.
TEST(ConstraintDirectionRun, EqualBoundsHoldTheVariableAndMaxStepIsCalledAStop) {
    const olvex_test::RunResult r =
        run_olvex_on(olvex_test::replaced_once(example("displacement.dat"), "UPPER = 1.0 LOWER = -0.25", "UPPER = 0.0 LOWER = 0.0"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto rows = r.response_history();
    ASSERT_EQ(rows.size(), 11u);
    for (const auto& row : rows) EXPECT_NEAR(row[1], 0.1, 1e-12);
    // The start design and step 1 both carry step number 1, step k >= 2 k.
    EXPECT_EQ(rows[0][0], 1.0);
    for (size_t k = 1; k < rows.size(); ++k) EXPECT_EQ(rows[k][0], static_cast<double>(k));
    const Lines log = r.log_messages();
    const size_t part = index_Of(log, "Optimization stopped after maximum number of iteration steps!");
    const size_t ours = index_Of(log, "stopped by MAX_STEP after 10 steps: no convergence criterion was met");
    EXPECT_LT(index_Of(log, "Optimization converged after 10 steps!"), part);
    EXPECT_LT(part, ours);
    EXPECT_LT(ours, log.size());
    EXPECT_EQ(r.err_messages(),
              (Lines{"Warning in OptProblemNandBasis::solve_Yourself:",
                     "stopped by MAX_STEP after 10 steps: no convergence criterion was met; the last design is the "
                     "result, not a converged optimum."}));

    // With the bound of the example the run meets a criterion and names it.
    // Its writer also writes the pure gradients: in step 1, where no bound
    // holds a variable, normalised to a largest entry of magnitude 1 (nodes
    // 2 and 3, along x).
    const olvex_test::RunResult converged =
        run_olvex_on(olvex_test::replaced_once(example("displacement.dat"), "GEOM = 1  DISP = 1", "GEOM = 1  DISP = 1  PURE_GRAD = 1"));
    ASSERT_EQ(converged.exit_status, 0) << converged.out_err;
    const Lines clog = converged.log_messages();
    bool named = false;
    for (const std::string& line : clog)
        named = named || line.rfind("converged after ", 0) == 0;
    EXPECT_TRUE(named) << converged.out_log;
    for (const std::string& line : clog) EXPECT_EQ(line.find("stopped by MAX_STEP"), std::string::npos);
    EXPECT_EQ(converged.out_err, "");
    const olvex_test::GidResults results = olvex_test::GidResults::parse(converged.file("out.post.res"));
    int blocks = 0;
    for (const olvex_test::GidResult& block : results.all()) {
        if (block.name != "Pure Gradient Objective 1" && block.analysis != "Pure Gradient Objective 1") continue;
        if (++blocks > 1) break;
        const double g2 = block.values(2).at(0), g3 = block.values(3).at(0);
        EXPECT_NEAR(std::max(std::fabs(g2), std::fabs(g3)), 1.0, 1e-12);
    }
    EXPECT_GE(blocks, 1);
}

// Two refusals of fields the optimization examples use, each naming what the
// field takes.
TEST(ConstraintDirectionRun, MasterjobTwiceAndAStressTypeNotTakenAreRefusedSayingWhatTheFieldTakes) {
    struct Case {
        std::string input;
        Lines lines;
    };
    const Case cases[] = {
        {olvex_test::replaced_once(example("constrained.dat"), "  MASTERJOB = OPT-CTR 1\n",
                  "  MASTERJOB = OPT-CTR 1\n  MASTERJOB = OPT-CTR 1\n"),
         {"Error in InputOlvex::set_Problem_Definition_Block:", "Parameter 'MASTERJOB' has been defined 2 times! Exit!",
          "A PC-PROBLEM block takes one MASTERJOB field, whose comma-separated list names all its master jobs in the "
          "order they are solved, e.g. MASTERJOB = PC-ANALYSIS 1, OPT-CTR 1."}},
        {olvex_test::replaced_once(example("shell_stress.dat"), "STRESS_TYPE = VMISES_TOP", "STRESS_TYPE = VMISES"),
         {"Error in InputOlvex::set_respfunc:", "Error while parsing OPT-RESPONSE_FCT 2",
          "Parameter 'STRESS_TYPE' equals VMISES not valid! It takes VMISES_TOP (the von Mises stress on the shell's "
          "face on the side of its normal) or VMISES_BOTTOM (on the opposite face).",
          "Exit!"}},
    };
    for (const Case& c : cases) {
        const olvex_test::RunResult r = run_olvex_on(c.input);
        EXPECT_EQ(r.exit_status, 255);
        const Lines err = r.err_messages();
        EXPECT_NE(std::search(err.begin(), err.end(), c.lines.begin(), c.lines.end()), err.end()) << r.out_err;
    }
}
