// The buckling aggregate of an optimization over shells whose buckling load
// puts part of them in tension (an indefinite geometric stiffness): its value
// is that of the factors the buckling analysis alone writes.

#include "support/BucklingTensionModels.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using olvex_test::RunResult;
using olvex_test::run_olvex_on;

namespace {

bool takes_K_As_Metric(const RunResult& r) {
    for (const std::string& line : r.log_messages())
        if (line.find("the iteration starts again with K as its metric") != std::string::npos) return true;
    return false;
}

}  // namespace

// LIN_BUCKLING_KS (RHO 2) over the buckling analysis of the model, one step
// of steepest descent with one node as the variable: exit 0, and the first
// history value is ln(sum exp(RHO / mu_k)) / RHO of the 4 factors the
// analysis alone writes, whatever their signs. The log's factors carry 7
// significant digits: each is off by at most 5e-7 |mu_k|, which moves the
// aggregate by at most 5e-7 sum w_k / |mu_k| (w_k = exp(RHO / mu_k) / sum).
// The arched strip (height 0.05: its bending stretches part of it) and the
// shear plate (factors in pairs of both signs, solved with K as the metric,
// in the optimization as alone).
TEST(BucklingTensionResponseRun, TheAggregateIsThatOfTheFactorsTheAnalysisAloneWrites) {
    struct Case {
        const char* name;
        std::string model;
        const char* variable;
        bool k_Metric;
    };
    const std::vector<Case> cases = {
        {"arched strip", olvex_test::arched_Strip(0.05), "NODE 43 SUBTYPE = VEC D1 = 0.0 D2 = 0.0 D3 = 1.0", false},
        {"shear plate", olvex_test::shear_Plate(8), "NODE 41 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0", true},
    };
    const double rho = 2.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult alone = run_olvex_on(c.model);
        ASSERT_EQ(alone.exit_status, 0) << alone.out_err;
        const std::vector<double> mu = alone.buckling_factors();
        ASSERT_EQ(mu.size(), 4u) << alone.out_log;
        double sum = 0.0;
        for (double m : mu) sum += std::exp(rho / m);
        const double ks = std::log(sum) / rho;
        double tolerance = 0.0;
        for (double m : mu) tolerance += 5e-7 * std::exp(rho / m) / sum / std::fabs(m);

        std::string input = c.model;
        const std::string masterjob = "MASTERJOB = PC-ANALYSIS 1";
        ASSERT_NE(input.find(masterjob), std::string::npos);
        input.replace(input.find(masterjob), masterjob.size(), "MASTERJOB = OPT-CTR 1");
        input += std::string("OPT-VAR 1\n  TYPE = ") + c.variable +
                 "\nOPT-RESPONSE_FCT 1 : LIN_BUCKLING_KS\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1  RHO = 2.0\n"
                 "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n"
                 "OPT-LINE_SEARCH 1 : FIXED MAX_STEP_LENGTH = 0.001\n"
                 "OPT-CONVERGENCE 1 MAX_STEP = 1 OBJECTIVE_TOL = 1e-12 CONVERGENCE_STEPS = 1\n"
                 "OPT-CTR 1 : STEEP_DESC_NAND\n  OBJ = OPT-RESPONSE_FCT 1\n  LINE_SEARCH = OPT-LINE_SEARCH 1\n"
                 "  CONVERGENCE_CONTROL = OPT-CONVERGENCE 1\n  DOMAIN = EL-DOMAIN 1\n  OUTPUT = PC-OUT 1\n";
        const RunResult run = run_olvex_on(input);
        ASSERT_EQ(run.exit_status, 0) << run.out_err;
        const std::vector<std::vector<double>> history = run.response_history();
        ASSERT_GE(history.size(), 1u);
        ASSERT_EQ(history[0].size(), 2u);
        EXPECT_NEAR(history[0][1], ks, tolerance);
        EXPECT_EQ(takes_K_As_Metric(alone), c.k_Metric);
        EXPECT_EQ(takes_K_As_Metric(run), c.k_Metric);
    }
}
