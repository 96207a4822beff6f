#ifndef OLVEX_TESTS_RUNS_OPTIMIZATION_CTRLPTRUNFIXTURES_H
#define OLVEX_TESTS_RUNS_OPTIMIZATION_CTRLPTRUNFIXTURES_H

// What the runs of control-point optimizations share: a real written with
// all its digits, the objective rows of a run's history, a control point's
// coordinate in a restart file, and a plain run: the model with the line
// search's step fixed at 0, whose first history row is the objective of the
// design as the input gives it, analysed once.

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace ctrlpt_runs {

inline std::string real(double x) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", x);
    return buffer;
}

// The objective rows of "opt_response_iter_curve.dat" (second column).
inline std::vector<double> history(const olvex_test::RunResult& run) {
    std::vector<double> rows;
    for (const std::vector<double>& row : run.response_history()) rows.push_back(row.size() > 1 ? row[1] : NAN);
    return rows;
}

// Coordinate k (0 x, 1 y, 2 z) of control point `id` in the CTRL_PTS_DEF
// block of a restart file.
inline double restart_Coordinate(const olvex_test::RunResult& run, const std::string& file, int id, int k) {
    std::smatch m;
    const std::string text = run.file(file);
    if (!std::regex_search(text, m, std::regex(" CTRLPT " + std::to_string(id) + "  (\\S+) (\\S+) (\\S+) (\\S+)\n"))) {
        ADD_FAILURE() << "no control point " << id << " in " << file;
        return NAN;
    }
    return std::stod(m[k + 1].str());
}

// The first history row of a plain run of the model `a` (any struct with
// the fields line_search, max_step and ctr_items) that `input` writes.
template <class Model, class Input>
double plain_Objective(Model a, const Input& input) {
    a.line_search = "FIXED MAX_STEP_LENGTH = 0.0";
    a.max_step = 1;
    a.ctr_items.clear();
    const olvex_test::RunResult run = olvex_test::run_olvex_on(input(a));
    EXPECT_EQ(run.exit_status, 0) << run.out_err;
    const std::vector<double> rows = history(run);
    EXPECT_FALSE(rows.empty());
    return rows.empty() ? NAN : rows.front();
}

// The history rows of a run that wrote restart files at every step, each
// checked (1e-9 relative) against the objective of a plain run of its
// design: `plain_of("")` for row 0, the start design, and
// `plain_of("opt_restart_file_<k>.dat")` for row k, the design of step k.
// At least `least` rows are wanted.
template <class PlainOf>
std::vector<double> rows_Of_Plain_Runs(const olvex_test::RunResult& run, const std::string& name, size_t least,
                                       const PlainOf& plain_of) {
    EXPECT_EQ(run.exit_status, 0) << name << run.out_err;
    const std::vector<double> rows = history(run);
    EXPECT_GE(rows.size(), least) << name;
    for (size_t k = 0; k < rows.size(); ++k) {
        const std::string file = k == 0 ? "" : "opt_restart_file_" + std::to_string(k) + ".dat";
        if (k > 0 && !run.has_file(file)) {
            ADD_FAILURE() << name << ", no " << file;
            break;
        }
        EXPECT_NEAR(rows[k], plain_of(file), 1e-9 * std::fabs(rows[k])) << name << ", row " << k;
    }
    return rows;
}

}  // namespace ctrlpt_runs

#endif
