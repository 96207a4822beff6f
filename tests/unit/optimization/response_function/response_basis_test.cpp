// The response-function base: constraint arithmetic, Lagrange multiplier,
// ETA check and gradient dispatch on a stand-in kind; the variable-bound
// response on a plane bound.

#include "unit/optimization/OptFixtures.h"

#include "support/LogCapture.h"

#include "math/global_mat_vec/GlobalVectorC.h"
#include "optimization/design_variable/OptDesVarNodeVec.h"
#include "optimization/response_function/OptRespFuncBasis.h"
#include "optimization/response_function/OptRespFuncVariableBound.h"
#include "optimization/variable_bound/OptVarBound3dPlane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Opt::OptRespFuncBasis;

// A kind whose value is set by the test and whose gradient operations only
// record that they were called.
class StubResponse : public OptRespFuncBasis {
public:
    StubResponse(double eta, double limit, bool inequality, bool equality, double rel_tolerance, double lambda_abs_max,
                 int grad, int sa, std::vector<Opt::OptDesVarBasis*> desvar = {})
        : OptRespFuncBasis(1, 1.0, eta, limit, false, true, inequality, equality, rel_tolerance, lambda_abs_max, grad,
                           sa, FOREWARD, 0.01, std::move(desvar)) {
        init_Limit(limit, {"stub"});
    }
    // A relative limit whose initial evaluation is invalid: the run ends with
    // `failure_lines`.
    explicit StubResponse(const olvex_log::Lines& failure_lines)
        : OptRespFuncBasis(1, 1.0, 1e-5, 0.5, true, false, true, false, 1e-7, 1e10, NOGRAD, NOSA, FOREWARD, 0.01, {}),
          invalid(true) {
        init_Limit(0.5, failure_lines);
    }
    std::string called;
    bool invalid = false;
    // The shared finite differences with steps of 0.1 over this kind's
    // evaluation, under the header line the displacement responses use.
    void finite_Differences(GlobalVectorBasis& gradient) {
        global_Finite_Differences(
            gradient, "OptRespFuncEigenvalue::comp_Gradients_Global_FD:",
            [this](bool& valid) { return comp_Value(0, {}, true, valid); }, [](Opt::OptDesVarBasis*) { return 0.1; },
            [] {}, [] {});
    }
    void set_Value(double v) { value = v; }
    double comp_Value(int, std::vector<OutputBasis*>, bool, bool& valid) override {
        valid = !invalid;
        return value;
    }
    void comp_Data4State_Derivative() override {}
    void comp_Gradients_Global_FD(GlobalVectorBasis&) override { called = "Global_FD"; }
    void comp_Gradients_Adjoint_Analytic(GlobalVectorBasis&) override { called = "Adjoint_Analytic"; }
    void comp_Gradients_Adjoint_Semi_Analytic(GlobalVectorBasis&, bool exact) override {
        called = exact ? "Adjoint_Semi_Analytic exact" : "Adjoint_Semi_Analytic";
    }
    void comp_Gradients_Direct_Analytic(GlobalVectorBasis&) override { called = "Direct_Analytic"; }
    void comp_Gradients_Direct_Semi_Analytic(GlobalVectorBasis&, bool exact) override {
        called = exact ? "Direct_Semi_Analytic exact" : "Direct_Semi_Analytic";
    }
    void print_Analysis_Data(int, std::vector<OutputBasis*>) override {}
};

StubResponse inequality(double rel_tolerance = 1e-7) {
    return StubResponse(1e-5, 1.0, true, false, rel_tolerance, 1e10, OptRespFuncBasis::NOGRAD,
                        OptRespFuncBasis::NOSA);
}

}  // namespace

TEST(ResponseBasis, ConstraintArithmetic) {
    // c = value / limit - 1 with limit 1, EPS_FD 0.01.
    {
        StubResponse r = inequality();
        r.set_Value(1.0);
        EXPECT_EQ(r.comp_Constraint_Value(), 0.0);
        EXPECT_TRUE(r.is_Design_Feasible());
        EXPECT_TRUE(r.is_Constraint_Active());
        EXPECT_EQ(r.get_Push_Off_Factor(), 1.0);
    }
    {
        StubResponse r = inequality();
        r.set_Value(1.0 - 5e-8);
        EXPECT_TRUE(r.is_Constraint_Active());
        EXPECT_NEAR(r.get_Push_Off_Factor(), 0.999990000025, 1e-12);
    }
    {
        // c exactly -REL_TOLERANCE: the test is strict; the push-off factor
        // keeps the value of the last active test.
        const double c = (1.0 - 1e-7) - 1.0;
        StubResponse r = inequality(-c);
        r.set_Value(1.2);
        EXPECT_TRUE(r.is_Constraint_Active());
        const double push_off = r.get_Push_Off_Factor();
        EXPECT_NEAR(push_off, 441.0, 1e-9);
        r.set_Value(1.0 - 1e-7);
        EXPECT_FALSE(r.is_Constraint_Active());
        EXPECT_EQ(r.get_Push_Off_Factor(), push_off);
        EXPECT_TRUE(r.is_Design_Feasible());
        r.set_Value(1.2);
        EXPECT_FALSE(r.is_Design_Feasible());
    }
    {
        // An equality constraint is always active and never changes the
        // push-off factor; it is feasible only near c = 0.
        StubResponse r(1e-5, 2.0, false, true, 1e-7, 1e10, 0, 0);
        EXPECT_EQ(r.get_Limit(), 2.0);
        r.set_Value(-7.0);
        EXPECT_TRUE(r.is_Constraint_Active());
        EXPECT_EQ(r.get_Push_Off_Factor(), 0.0);
        EXPECT_FALSE(r.is_Design_Feasible());
        r.set_Value(2.0);
        EXPECT_TRUE(r.is_Design_Feasible());
    }
}

TEST(ResponseBasis, LagrangeMultiplierIsClipped) {
    StubResponse none(1e-5, 1.0, true, false, 1e-7, 0.0, 0, 0);
    none.update_Lagrange_Multiplier(5.0);
    EXPECT_EQ(none.get_Lagrange_Multiplier(), 0.0);
    none.update_Lagrange_Multiplier(-5.0);
    EXPECT_EQ(none.get_Lagrange_Multiplier(), 0.0);
    StubResponse one(1e-5, 1.0, true, false, 1e-7, 1.0, 0, 0);
    one.update_Lagrange_Multiplier(0.75);
    EXPECT_EQ(one.get_Lagrange_Multiplier(), 0.75);
    one.update_Lagrange_Multiplier(0.75);
    EXPECT_EQ(one.get_Lagrange_Multiplier(), 1.0);
    one.update_Lagrange_Multiplier(-5.0);
    EXPECT_EQ(one.get_Lagrange_Multiplier(), -1.0);
}

TEST(ResponseBasis, EtaAndConstraintTypeChecks) {
    StubResponse smallest(2.220446049250313e-16, 1.0, true, false, 1e-7, 1.0, 0, 0);
    EXPECT_EQ(smallest.get_Eta(), 2.220446049250313e-16);
    OLVEX_EXPECT_FATAL(StubResponse(0.0, 1.0, true, false, 1e-7, 1.0, 0, 0),
                       "OptRespFuncBasis::OptRespFuncBasis: Value for Eta equals 0.000000 not valid!\n"
                       ".*Choose larger value! Exit!");
    OLVEX_EXPECT_FATAL(StubResponse(-1e-3, 1.0, true, false, 1e-7, 1.0, 0, 0), "Value for Eta equals -0.001000");
    StubResponse objective(1e-5, 1.0, false, false, 1e-7, 1.0, 0, 0);
    OLVEX_EXPECT_FATAL(objective.is_Constraint_Active(),
                       "OptRespFuncBasis::comp_Constraint_Value: Constraint type not specified!\n.*Exit!");
}

// A relative limit over an invalid initial evaluation ends the run with the
// kind's own lines and nothing else: one line for the stress response, the
// heading and "Analysis not successful! Exit!" for the displacement and
// nonlinear strain-energy responses, the heading with that text and "Exit!"
// for the others.
TEST(ResponseBasis, InvalidInitialEvaluationWritesTheKindsOwnLines) {
    const olvex_log::Lines cases[] = {
        {"OptRespFuncStress::OptRespFuncStress: Analysis not successful! Exit!"},
        {"OptRespFuncDispLin::OptRespFuncDispLin: ", "Analysis not successful! Exit!"},
        {"OptRespFuncEigenvalue::OptRespFuncEigenvalue: Analysis not successful!", "Exit!"},
    };
    for (const olvex_log::Lines& lines : cases) {
        SCOPED_TRACE(lines.front());
        OLVEX_EXPECT_FATAL_LINES(StubResponse{lines}, lines);
    }
}

// An invalid evaluation inside the shared finite differences ends the run
// with the header line and "Evaluation of objective failed." alone.
TEST(ResponseBasis, InvalidEvaluationInFiniteDifferencesWritesTwoLines) {
    opt_test::Mesh mesh;
    Opt::OptDesVarNodeVec variable({}, 0, mesh.node(1, 0.0, 0.0, 0.0), Opt::make_Vector3(0.0, 0.0, 1.0), false, 1);
    StubResponse r(1e-5, 1.0, true, false, 1e-7, 1e10, OptRespFuncBasis::NOGRAD, OptRespFuncBasis::GLOBAL_FD,
                   {&variable});
    r.invalid = true;
    GlobalVectorC g(1);
    OLVEX_EXPECT_FATAL_LINES(r.finite_Differences(g),
                             (std::vector<std::string>{"OptRespFuncEigenvalue::comp_Gradients_Global_FD:",
                                                       "Evaluation of objective failed."}));
}

TEST(ResponseBasis, GradientDispatch) {
    using R = OptRespFuncBasis;
    const struct {
        int sa;
        int grad;
        const char* expected;
    } cases[] = {
        {R::GLOBAL_FD, R::NOGRAD, "Global_FD"},
        {R::GLOBAL_FD, R::DIRECT, "Global_FD"},
        {R::ANALYTIC, R::ADJOINT, "Adjoint_Analytic"},
        {R::SEMI_ANALYTIC, R::ADJOINT, "Adjoint_Semi_Analytic"},
        {R::EXACT_SEMI_ANALYTIC, R::ADJOINT, "Adjoint_Semi_Analytic exact"},
        {R::ANALYTIC, R::DIRECT, "Direct_Analytic"},
        {R::SEMI_ANALYTIC, R::DIRECT, "Direct_Semi_Analytic"},
        {R::EXACT_SEMI_ANALYTIC, R::DIRECT, "Direct_Semi_Analytic exact"},
        {R::SEMI_ANALYTIC, R::NOGRAD, ""},
        {R::NOSA, R::ADJOINT, ""},
        {R::NOSA, R::DIRECT, ""},
    };
    for (const auto& c : cases) {
        StubResponse r(1e-5, 1.0, false, false, 1e-7, 1.0, c.grad, c.sa);
        GlobalVectorC g(2);
        r.comp_Gradients(g);
        EXPECT_EQ(r.called, c.expected) << "SA " << c.sa << ", GRAD " << c.grad;
    }
}

TEST(ResponseBasis, VariableBoundDistanceAndGradient) {
    opt_test::Mesh mesh;
    // The plane through the origin with normal n = (0, 0.6, 0.8): nodes at
    // n . x = 1, 2, 6, each moved along d = (0, 1, 1) / sqrt(2).
    Opt::OptVarBound3dPlane plane(1, Opt::make_Vector3(0, 0, 0), Opt::make_Vector3(0, 0.6, 0.8), true);
    const Opt::Vector3 d = Opt::make_Vector3(0.0, 1.0, 1.0);
    std::vector<std::unique_ptr<Opt::OptDesVarBasis>> owned;
    std::vector<Opt::OptDesVarBasis*> vars;
    const double heights[] = {1.0, 2.0, 6.0};
    for (int i = 0; i < 3; ++i) {
        Node* node = mesh.node(i + 1, 0.0, 0.0, heights[i] / 0.8);
        owned.emplace_back(new Opt::OptDesVarNodeVec({}, 0, node, d, false, 1));
        owned.back()->set_Problem_Index(2 - i);
        vars.push_back(owned.back().get());
    }
    const double n_dot_d = 1.4 / std::sqrt(2.0);
    using R = OptRespFuncBasis;
    const struct {
        int grad;
        int sa;
    } operations[] = {{R::NOGRAD, R::GLOBAL_FD}, {R::ADJOINT, R::ANALYTIC}, {R::ADJOINT, R::SEMI_ANALYTIC},
                      {R::DIRECT, R::ANALYTIC}, {R::DIRECT, R::EXACT_SEMI_ANALYTIC}};
    for (const auto& op : operations) {
        Opt::OptRespFuncVariableBound r(7, 3.0, 1e-5, 0.0, false, false, true, false, 1e-7, 1.0, op.grad, op.sa,
                                        R::NOFDA, &plane, vars, 0.01);
        bool valid = false;
        EXPECT_NEAR(r.comp_Value(0, {}, true, valid), 3.0, 1e-12);
        EXPECT_TRUE(valid);
        EXPECT_NEAR(r.comp_Constraint_Value(), 3.0, 1e-12);
        EXPECT_FALSE(r.is_Design_Feasible());
        GlobalVectorC g(3);
        r.comp_Gradients(g);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(g.get_Value_At(i), n_dot_d, 1e-9) << "GRAD " << op.grad << ", SA " << op.sa;
        EXPECT_NEAR(r.comp_Value(0, {}, true, valid), 3.0, 1e-12);
    }

    // A relative limit is not available: two error lines, and no exit.
    olvex_test::LogCapture log;
    Opt::OptRespFuncVariableBound relative(8, 1.0, 1e-5, 0.5, true, false, true, false, 1e-7, 1.0, 0, 0, 0, &plane,
                                           vars, 0.01);
    EXPECT_EQ(log.messages("error"),
              (std::vector<std::string>{"OptRespFuncVariableBound::OptRespFuncVariableBound: relative limit is not",
                                        "available for variable bound constraint!"}));
    EXPECT_EQ(relative.get_Limit(), 0.0);
}
