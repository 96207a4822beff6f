// The optimization-driven control problem on one bar (L = 0.75, A = 0.5,
// E = 2e5, density 1e4; node 1 held, node 2 free in x only, a constant force
// P in x at node 2), undamped linear Newmark with beta = 1/4, gamma = 1/2,
// driven by a test optimizer that records its calls and moves node 2 along x.
// The single free DOF has the mass m = rho A L / 3 and the stiffness EA / L,
// so the plain motion is the scalar Newmark recurrence.

#include "unit/control/dynamic/DynamicsFixtures.h"
#include "unit/control/eigenvalue/EigenFixtures.h"

#include "Timing.h"
#include "control/analysis/dynamic/AnalysisDynamicNewmark_Lin.h"
#include "control/control/ControlProblemOpt.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "math/global_mat_vec/GlobalVectorC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const double kRho = 1.0e4, kP = 1000.0, kBeta = 0.25, kGamma = 0.5, kDt = 0.125, kDelta = 0.1;
const double kL = eigen_test::TrussRow<ElementTruss1>::kH;
const double kArea = eigen_test::TrussRow<ElementTruss1>::kA;
// The bar's axial stiffness times L: elastic EA plus the prestress force
// sigma0 A of its property.
const double kEA = (eigen_test::TrussRow<ElementTruss1>::kE + eigen_test::TrussRow<ElementTruss1>::kSig0) * kArea;

// A recording writer (values with 17 digits) that also notes, at every
// flush, how many "UpdatedDisplacement" records it has taken so far.
struct Writer : eigen_test::RecordingWriter {
    std::vector<size_t> updated_at_flush;
    using RecordingWriter::write_Node_Output;
    void write_Node_Output(int step, int id, std::vector<double> v, int, std::string name,
                           std::string label) override {
        std::ostringstream s;
        s.precision(17);
        s << step << " " << id << " " << name << " " << label << " " << v[0] << " " << v[1] << " " << v[2];
        results.push_back(s.str());
    }
    size_t updated() const {
        size_t n = 0;
        for (const std::string& r : results)
            if (r.find(" UpdatedDisplacement ") != std::string::npos) ++n;
        return n;
    }
    void write_Output_Files() override {
        RecordingWriter::write_Output_Files();
        updated_at_flush.push_back(updated());
    }
};

struct Bar : eigen_test::TrussRow<ElementTruss1> {
    Bar()
        : TrussRow(1, kRho,
                   [](int j) { return j == 0 ? std::vector<int>{DISP_X, DISP_Y, DISP_Z} : std::vector<int>{DISP_Y, DISP_Z}; },
                   1, {1.0, 0.0, 0.0}, kP) {}
    Writer out;
};

// K_eff(1, 1) of the analysis.
double effective_Stiffness(AnalysisDynamicBasis* analysis) {
    GlobalVectorC e(1), y(1);
    e.set_Value_At(0, 1.0);
    y.be_Product_Of(*analysis->give_Effective_Stiffness_Matrix(), e);
    return y.get_Value_At(0);
}

double expected_Effective_Stiffness(double length) {
    return kEA / length + kRho * kArea * length / 3.0 / (kBeta * kDt * kDt);
}

// Records every call with the analysis' step; moves node 2 by the factor
// times kDelta. At each update it also notes K_eff(1, 1), the matrix the
// last step used.
struct TestOptimizer : ControlProblemOpt::Optimizer {
    Node* node = nullptr;
    AnalysisDynamicBasis* analysis = nullptr;
    bool take_time = false;
    std::vector<std::string> calls;
    std::vector<double> stiffness_at_update;

    void move(double d) { node->set_Coords(node->get_X() + d, node->get_Y(), node->get_Z()); }
    void perform_1_Opt_Step() override {
        calls.push_back("opt " + std::to_string(analysis->get_Step()));
        move(kDelta);
        // Burn a millisecond of processor time, so that the step has a length.
        const double start = get_clock_seconds();
        while (get_elapsed_seconds(start) < 1e-3) {
        }
    }
    void apply_Scaled_Design_Update(const double& factor) override {
        std::ostringstream s;
        s << "update " << factor << " " << analysis->get_Step();
        calls.push_back(s.str());
        stiffness_at_update.push_back(effective_Stiffness(analysis));
        move(factor * kDelta);
    }
    void print_All_Gradients(int data_type, std::vector<OutputBasis*> outputs, const std::string& name,
                             const std::string& label) override {
        calls.push_back("gradients " + std::to_string(data_type) + " " + std::to_string(outputs.size()) + " " +
                        name + " " + label);
    }
};

struct ControlRun {
    ControlRun(double end_time, double limit, double duration, bool delay = false)
        : analysis(1, &bar.out, bar.domain.get(), bar.comp_case.get(), &bar.linear_solver, 0.0, end_time, kDt, false,
                   0.0, 0.0, {kBeta, kGamma}, false, false, 0, "", 5),
          problem(1, &bar.out, &analysis, &optimizer, delay, {limit, duration}) {
        optimizer.node = bar.nodes[1].get();
        optimizer.analysis = &analysis;
    }
    // The "UpdatedDisplacement" records in order: "step node x y z".
    std::vector<std::string> updated() const {
        std::vector<std::string> out;
        for (const std::string& r : bar.out.results)
            if (r.find(" UpdatedDisplacement Step ") != std::string::npos) out.push_back(r);
        return out;
    }
    Bar bar;
    TestOptimizer optimizer;
    AnalysisDynamicNewmark_Lin analysis;
    ControlProblemOpt problem;
};

std::string record(int step, int node, double x) {
    std::ostringstream s;
    s << step << " " << node << " UpdatedDisplacement Step " << x << " 0 0";
    return s.str();
}

}  // namespace

TEST(ControlProblemOpt, HighLimitIsPlainIntegrationWithEveryStepFlushed) {
    ControlRun run(1.0, 1e30, 3 * kDt);
    run.problem.solve_Yourself();
    EXPECT_TRUE(run.optimizer.calls.empty());
    EXPECT_EQ(run.problem.get_Control_Step(), 8);

    const double m = kRho * kArea * kL / 3.0, k = kEA / kL;
    // From rest, with the acceleration that balances the load at t = 0. The
    // linear integrator solves about the reference state as linear statics
    // does: the bar's prestress force sigma0 A pulls node 2 back, so the net
    // load is P - sigma0 A.
    const double load = kP - eigen_test::TrussRow<ElementTruss1>::kSig0 * kArea;
    const std::vector<double> u =
        dyn_test::newmark(kBeta, kGamma, kDt, 8, 0.0, 0.0, load / m, m, 0.0, k, [load](double) { return load; });
    const std::vector<std::string> got = run.updated();
    ASSERT_EQ(got.size(), 16u);
    for (int step = 1; step <= 8; ++step) {
        EXPECT_EQ(got[2 * (step - 1)], record(step, 1, 0.0));
        std::istringstream in(got[2 * step - 1]);
        int s = 0, node = 0;
        std::string name, label;
        double x = 0, y = 1, z = 1;
        in >> s >> node >> name >> label >> x >> y >> z;
        EXPECT_EQ(s, step);
        EXPECT_EQ(node, 2);
        EXPECT_NEAR(x, u[step - 1], 1e-12 + 1e-9 * std::fabs(u[step - 1])) << "step " << step;
        EXPECT_EQ(y, 0.0);
        EXPECT_EQ(z, 0.0);
    }
    // Each step's records were flushed before the next step began.
    for (size_t n = 2; n <= 16; n += 2)
        EXPECT_NE(std::find(run.bar.out.updated_at_flush.begin(), run.bar.out.updated_at_flush.end(), n),
                  run.bar.out.updated_at_flush.end())
            << n;
}

TEST(ControlProblemOpt, LimitExceededRunsOneOptimizationStepAndAppliesItInThirds) {
    ControlRun run(0.5, 1e-300, 3 * kDt);
    run.problem.solve_Yourself();
    const std::vector<std::string> expected = {"opt 1",
                                               "update -1 1",
                                               "gradients 8 1 Pure Gradient Objective Step",
                                               "update 0.333333 1",
                                               "update 0.333333 2",
                                               "update 0.333333 3"};
    EXPECT_EQ(run.optimizer.calls, expected);
    EXPECT_EQ(run.problem.get_Control_Step(), 4);
    EXPECT_EQ(run.analysis.get_Step(), 4);

    // Every update step ran on matrices reassembled on the geometry of the
    // update before it.
    ASSERT_EQ(run.optimizer.stiffness_at_update.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const double length = kL + (i < 2 ? 0.0 : (i - 1) * kDelta / 3.0);
        EXPECT_NEAR(run.optimizer.stiffness_at_update[i], expected_Effective_Stiffness(length),
                    1e-9 * expected_Effective_Stiffness(length))
            << i;
    }
    EXPECT_NEAR(effective_Stiffness(&run.analysis), expected_Effective_Stiffness(kL + kDelta),
                1e-9 * expected_Effective_Stiffness(kL));

    // The last record: the design change plus the displacement.
    const std::vector<std::string> got = run.updated();
    ASSERT_EQ(got.size(), 8u);
    std::istringstream in(got.back());
    int step = 0, node = 0;
    std::string name, label;
    double x = 0;
    in >> step >> node >> name >> label >> x;
    EXPECT_EQ(step, 4);
    EXPECT_EQ(node, 2);
    EXPECT_NEAR(x, kDelta + run.analysis.get_Old_Displacement()->get_Value_At(0), 1e-9);
}

TEST(ControlProblemOpt, DelayAddsStepsForTheOptimizationTime) {
    // The optimization takes about a millisecond of processor time: one
    // delay step of dt follows before the three update steps.
    ControlRun run(0.5, 1e-300, 3 * kDt, true);
    run.problem.solve_Yourself();
    const std::vector<std::string> expected = {"opt 1",
                                               "update -1 1",
                                               "gradients 8 1 Pure Gradient Objective Step",
                                               "update 0.333333 2",
                                               "update 0.333333 3",
                                               "update 0.333333 4"};
    EXPECT_EQ(run.optimizer.calls, expected);
    EXPECT_EQ(run.problem.get_Control_Step(), 5);
}

TEST(ControlProblemOpt, EnergyEqualToLimitTriggersNothing) {
    double energy = 0.0;
    {
        ControlRun plain(kDt, 1e30, 3 * kDt);
        plain.problem.solve_Yourself();
        energy = plain.analysis.calc_Strain_Energy();
    }
    ASSERT_GT(energy, 0.0);
    ControlRun equal(kDt, energy, 3 * kDt);
    equal.problem.solve_Yourself();
    EXPECT_TRUE(equal.optimizer.calls.empty());
    EXPECT_EQ(equal.problem.get_Control_Step(), 1);

    ControlRun below(kDt, std::nextafter(energy, 0.0), 3 * kDt);
    below.problem.solve_Yourself();
    ASSERT_FALSE(below.optimizer.calls.empty());
    EXPECT_EQ(below.optimizer.calls.front(), "opt 1");
    EXPECT_EQ(below.problem.get_Control_Step(), 4);
}

TEST(ControlProblemOpt, UpdateStepsCoverTheDurationOnce) {
    struct Case {
        double duration, dt;
        int steps;
    };
    // 0.15 / 0.05 is 2.9999999999999996 in doubles: still three steps.
    for (const Case& c : {Case{0.15, 0.05, 3}, Case{0.375, 0.125, 3}, Case{0.125, 0.125, 1}, Case{0.3125, 0.125, 3},
                          Case{0.05, 0.125, 1}, Case{1.0, 0.1, 10}})
        EXPECT_EQ(ControlProblemOpt::update_Step_Count(c.duration, c.dt), c.steps) << c.duration << " " << c.dt;

    // UPD_DUR = 2.5 dt: three update steps of a third each, the whole change once.
    ControlRun run(0.5, 1e-300, 2.5 * kDt);
    run.problem.solve_Yourself();
    const std::vector<std::string> expected = {"opt 1",
                                               "update -1 1",
                                               "gradients 8 1 Pure Gradient Objective Step",
                                               "update 0.333333 1",
                                               "update 0.333333 2",
                                               "update 0.333333 3"};
    EXPECT_EQ(run.optimizer.calls, expected);
    EXPECT_NEAR(run.bar.nodes[1]->get_X(), kL + kDelta, 1e-12);
}
