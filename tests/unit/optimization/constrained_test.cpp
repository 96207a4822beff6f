// The constrained gradient methods and their tools: the adaptive three-point
// line search and its two combinations, the pivoting solvers and the
// directions of the feasible-direction method, the parameter updates of the
// augmented Lagrangian method, and the triangle-integrated sensitivity filter.

#include "support/LogCapture.h"

#include "control/Domain.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/line_search/OptLineSearch3PointAdapt.h"
#include "optimization/line_search/OptLineSearchBasis.h"
#include "optimization/linking_and_filter_function/LinkAndFiltFuncRotat.h"
#include "optimization/nand/OptProblemConvergence.h"
#include "optimization/nand/OptProblemNandALM.h"
#include "optimization/nand/OptProblemNandFeasDir.h"
#include "optimization/nand/OptProblemNandGradient.h"
#include "optimization/response_function/OptRespFuncBasis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Opt::OptDesVarBasis;
using Opt::OptProblemNandFeasDir;
using Opt::Vector;
using Lines = std::vector<std::string>;

// A design variable at a point that moves along x.
class PointVar : public OptDesVarBasis {
public:
    PointVar(double x, double y = 0.0) : OptDesVarBasis({}, 0, false), x(x), y(y) { input_tag = 1; }
    double x;
    double y;
    bool get_Direction(Vector& direction) override {
        direction = Opt::make_Vector(1.0, 0.0, 0.0);
        return true;
    }
    void detect_Neig_Des_Var(const std::vector<OptDesVarBasis*>& all) override { neighbours = all; }
    void disturb_By(double) override {}
    void undisturb() override {}
    double comp_Discretization_Sensi_Weight_Fac() override { return 1.0; }
    void update_Design() override { x += design_update; }
    std::vector<ElementBasis*> get_Influenced_Elements() override { return {}; }
    Vector get_Position() override { return Opt::make_Vector(x, y, 0.0); }
    void print_From_Global_Grad_Vec(GlobalVectorBasis&, int, OutputBasis*, int, const std::string&,
                                    const std::string&) override {}
    void print_Yourself(OutputBasis*, int, const std::string&, const std::string&) override {}
};

// A response whose value the test sets; as a constraint its limit is 1, so
// its constraint value is value - 1.
class FakeResponse : public Opt::OptRespFuncBasis {
public:
    FakeResponse(int id, std::vector<OptDesVarBasis*> desvar, bool inequality = false, bool equality = false)
        : OptRespFuncBasis(id, 1.0, 1e-5, 1.0, false, inequality || equality, inequality, equality, 1e-7, 1e10,
                           NOGRAD, NOSA, NOFDA, 0.01, desvar) {
        limit = 1.0;
    }
    std::function<double()> value_of = [] { return 0.0; };
    int evaluations = 0;
    double comp_Value(int, std::vector<OutputBasis*>, bool, bool& valid) override {
        valid = true;
        ++evaluations;
        value = value_of();
        return value;
    }
    void comp_Data4State_Derivative() override {}
    void comp_Gradients_Global_FD(GlobalVectorBasis&) override {}
    void comp_Gradients_Adjoint_Analytic(GlobalVectorBasis&) override {}
    void comp_Gradients_Adjoint_Semi_Analytic(GlobalVectorBasis&, bool) override {}
    void comp_Gradients_Direct_Analytic(GlobalVectorBasis&) override {}
    void comp_Gradients_Direct_Semi_Analytic(GlobalVectorBasis&, bool) override {}
    void print_Analysis_Data(int, std::vector<OutputBasis*>) override {}
};

// A scratch working folder for the history file a search writes.
class ScratchDir {
public:
    ScratchDir() {
        char pattern[] = "/tmp/olvex_constrained_XXXXXX";
        dir = mkdtemp(pattern);
        char buffer[4096];
        old = getcwd(buffer, sizeof buffer);
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    ~ScratchDir() {
        EXPECT_EQ(chdir(old.c_str()), 0);
        std::system(("rm -rf " + dir).c_str());
    }

private:
    std::string dir;
    std::string old;
};

// Variables, an objective, optional constraints and a problem of the kind
// asked for ("SD", "FD" or "ALM").
struct Fixture {
    std::vector<std::unique_ptr<PointVar>> owned;
    std::vector<OptDesVarBasis*> vars;
    std::unique_ptr<FakeResponse> objective;
    std::vector<std::unique_ptr<FakeResponse>> constraints;
    std::unique_ptr<Domain> domain{new Domain(1, {})};
    std::unique_ptr<Opt::OptProblemConvergence> convergence{
        new Opt::OptProblemConvergence(1, 10, 0.0, 0.0, 0.0, 0, true)};
    std::vector<std::unique_ptr<Opt::LinkAndFiltFuncRotat>> filters;
    Opt::OptLineSearchBasis* search = nullptr;
    std::unique_ptr<Opt::OptLineSearchBasis> owned_search{new Opt::OptLineSearchFixed(1, 1.0)};

    explicit Fixture(int n_vars) {
        for (int i = 0; i < n_vars; ++i) {
            owned.emplace_back(new PointVar(0.0));
            vars.push_back(owned.back().get());
        }
        objective.reset(new FakeResponse(1, vars));
    }
    FakeResponse* add_Constraint(bool equality = false) {
        constraints.emplace_back(new FakeResponse(static_cast<int>(constraints.size()) + 2, vars, !equality, equality));
        return constraints.back().get();
    }
    Opt::OptProblemNandBasis* make(const std::string& kind, double a = 1.0, double b = 1.1, double c = -1.0) {
        std::vector<Opt::OptRespFuncBasis*> cons;
        for (auto& con : constraints) cons.push_back(con.get());
        std::vector<Opt::LinkAndFiltFuncBasis*> f;
        for (auto& p : filters) f.push_back(p.get());
        Opt::OptLineSearchBasis* s = search ? search : owned_search.get();
        if (kind == "FD")
            return new Opt::OptProblemNandFeasDir(2, 1, s, f, {objective.get()}, cons, {}, {}, {}, {}, domain.get(),
                                                  0, 0, convergence.get(), a, "topological", "topological");
        if (kind == "ALM")
            return new Opt::OptProblemNandALM(3, 1, s, f, {objective.get()}, cons, {}, {}, {}, {}, domain.get(), 0,
                                              0, convergence.get(), a, b, c, "topological", "topological");
        return new Opt::OptProblemNandSteepDesc(0, 1, s, f, {objective.get()}, cons, {}, {}, {}, {}, domain.get(), 0,
                                                0, convergence.get(), "topological", "topological");
    }
};

// Runs one search from x = 0 along +x, the objective given as a function of x.
struct SearchRun {
    bool success = false;
    double objective = 0.0;
    double x = 0.0;
};

SearchRun run_Search(Opt::OptLineSearchBasis& search, const std::function<double(double)>& f, double f0,
                     Fixture* given = nullptr) {
    ScratchDir scratch;
    Fixture local(1);
    Fixture& s = given ? *given : local;
    PointVar* v = s.owned[0].get();
    s.objective->value_of = [v, f] { return f(v->x); };
    std::unique_ptr<Opt::OptProblemNandBasis> p(s.make("SD"));
    p->reset_Design_Update();
    std::vector<double> direction = {1.0};
    SearchRun r;
    search.perform_Line_Search(direction, r.success, p.get(), r.objective, f0);
    r.x = v->x;
    return r;
}

// Sampled values at x = 0.5 and 1 (steps of a search with s2 = 1), a
// fallback elsewhere.
std::function<double(double)> sampled(double f2, double f3, double elsewhere = 20.0) {
    return [=](double x) {
        if (std::fabs(x - 0.5) < 1e-12) return f2;
        if (std::fabs(x - 1.0) < 1e-12) return f3;
        return elsewhere;
    };
}

// ----------------------------------------------------- three-point search

TEST(ThreePointSearch, QuadraticFitAndFallbacks) {
    {
        Opt::OptLineSearch3PointAdapt search(1, 1.0, 1.0, 0);
        const SearchRun r = run_Search(search, [](double s) { return 10.0 - 10.0 * s + 8.0 * s * s; }, 10.0);
        EXPECT_TRUE(r.success);
        EXPECT_NEAR(search.get_Current_Step_Length(), 0.625, 1e-14);
        EXPECT_NEAR(r.objective, 6.875, 1e-12);
        EXPECT_NEAR(r.x, 0.625, 1e-14);
    }
    const struct {
        const char* name;
        double f2, f3;
        bool success;
        double step, value;
    } cases[] = {
        {"fit beyond P3", 8.0, 7.0, true, 1.0, 7.0},
        {"zero denominator", 9.0, 8.0, true, 1.0, 8.0},
        {"concave, P3 best", 9.0, 7.0, true, 1.0, 7.0},
        {"negative fitted step", 12.0, 15.0, true, -0.75, 20.0},
    };
    for (const auto& c : cases) {
        Opt::OptLineSearch3PointAdapt search(1, 1.0, 1.0, 0);
        const SearchRun r = run_Search(search, sampled(c.f2, c.f3), 10.0);
        EXPECT_EQ(r.success, c.success) << c.name;
        EXPECT_NEAR(search.get_Current_Step_Length(), c.step, 1e-14) << c.name;
        EXPECT_NEAR(r.x, c.step, 1e-14) << c.name;
        EXPECT_EQ(r.objective, c.value) << c.name;
    }
    {  // concave without a better point restarts; no restart allowed
        olvex_test::LogCapture log;
        Opt::OptLineSearch3PointAdapt search(1, 1.0, 1.0, 0);
        const SearchRun r = run_Search(search, sampled(12.0, 11.0), 10.0);
        EXPECT_FALSE(r.success);
        EXPECT_EQ(r.x, 0.0);  // back at the start
        EXPECT_TRUE(log.contains("Line search could not find a better solution! Trying restart!"));
        EXPECT_TRUE(log.contains("Line search not successful after 0 restarts!"));
        EXPECT_TRUE(log.contains("!!! Line Search NOT Successful !!!", "warning"));
    }
    {  // one restart: the old P2 becomes P3 at s2 = 0.5, P2 at 0.25 improves
        Opt::OptLineSearch3PointAdapt search(1, 1.0, 1.0, 1);
        const SearchRun r = run_Search(search, [](double x) { return std::fabs(x - 0.25) < 1e-12 ? 9.0 : 12.0; }, 10.0);
        // f0 = 10, f2 = 9, f3 = 12 at s2 = 0.5: c = 4, fitted step
        // (30 - 36 + 12) * 0.5 / 16 = 0.1875 gives 12 > f0, so the better
        // sampled point P2 is taken.
        EXPECT_TRUE(r.success);
        EXPECT_NEAR(search.get_Current_Step_Length(), 0.25, 1e-14);
        EXPECT_NEAR(r.x, 0.25, 1e-14);
        EXPECT_EQ(r.objective, 9.0);
    }
}

TEST(ThreePointSearch, FirstStepAdaptsToThePreviousStep) {
    const double M = 1.0, m = 0.2;
    const struct {
        double a, expected;
    } cases[] = {{M, M}, {5.0, M}, {0.8, M}, {m / 2.0, m}, {0.05, m}, {0.3, 0.6}, {0.6, 1.0}};
    for (const auto& c : cases) {
        Opt::OptLineSearch3PointAdapt search(1, M, m, 0);
        search.set_Current_Step_Length(c.a);
        EXPECT_DOUBLE_EQ(search.compute_Initial_Step_Size(), c.expected) << c.a;
    }
}

TEST(ThreePointSearch, InfeasibleTrialsEndAfterABoundedNumberOfHalvings) {
    olvex_test::LogCapture log;
    Fixture s(1);
    FakeResponse* constraint = s.add_Constraint();
    constraint->value_of = [] { return 3.0; };  // constraint value 2: violated everywhere
    Opt::OptLineSearch3PointAdapt search(1, 1.0, 1.0, 3);
    const SearchRun r = run_Search(search, [](double x) { return 10.0 - x; }, 10.0, &s);
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.x, 0.0);
    EXPECT_LE(s.objective->evaluations, 53);
    EXPECT_GE(s.objective->evaluations, 50);
    EXPECT_FALSE(log.messages("warning").empty());
}

TEST(ThreePointSearch, CombinedSearches) {
    ScratchDir scratch;
    {  // Armijo until its first failure, three-point from then on
        Fixture s(1);
        PointVar* v = s.owned[0].get();
        s.objective->value_of = [v] { return 10.0 - 10.0 * v->x + 8.0 * v->x * v->x; };
        Opt::OptLineSearchArmijo3PointAdapt search(1, 1.0, new Opt::OptLineSearchArmijo(1, 1.0, 0.0),
                                                   new Opt::OptLineSearch3PointAdapt(1, 1.0, 1.0, 0));
        std::unique_ptr<Opt::OptProblemNandBasis> p(s.make("SD"));
        std::vector<double> direction = {1.0};
        bool success = false;
        double objective = 0.0;
        p->reset_Design_Update();
        search.perform_Line_Search(direction, success, p.get(), objective, 10.0);
        EXPECT_TRUE(success);  // f(1) = 8 < 10
        EXPECT_TRUE(search.is_Armijo_First());
        EXPECT_DOUBLE_EQ(v->x, 1.0);
        p->reset_Design_Update();
        search.perform_Line_Search(direction, success, p.get(), objective, 8.0);
        // Armijo: f(2) = 22 fails and is taken back. Three-point from x = 1:
        // f(1.5) = 13, f(2) = 22, fitted step -0.375 to x = 0.625.
        EXPECT_TRUE(success);
        EXPECT_FALSE(search.is_Armijo_First());
        EXPECT_NEAR(v->x, 0.625, 1e-14);
        EXPECT_NEAR(objective, 6.875, 1e-12);
        EXPECT_NEAR(search.get_Current_Step_Length(), -0.375, 1e-14);
    }
    {  // fixed steps until two consecutive feasible designs
        olvex_test::LogCapture log;
        Fixture s(1);
        PointVar* v = s.owned[0].get();
        s.objective->value_of = [v] { return 10.0 - 10.0 * v->x + 8.0 * v->x * v->x; };
        Opt::OptLineSearchFDS3PointAdapt search(1, 0.5, new Opt::OptLineSearchFixed(1, 0.5),
                                                new Opt::OptLineSearch3PointAdapt(1, 0.5, 0.5, 0), 2);
        std::unique_ptr<Opt::OptProblemNandBasis> p(s.make("SD"));
        bool valid = false, active = false;
        double f = 0.0;
        p->evaluate_Design(true, valid, active, f);  // feasible: no constraints
        std::vector<double> direction = {1.0};
        bool success = false;
        double objective = 0.0;
        const std::string fixed_head = "-------------------  Summary of line search data ------------------";
        const std::string three_head = "--------------  Summary of 3 point line search data ---------------";
        p->reset_Design_Update();
        search.perform_Line_Search(direction, success, p.get(), objective, f);
        EXPECT_EQ(search.get_Feasible_Step_Counter(), 1);
        EXPECT_TRUE(log.contains(fixed_head));
        EXPECT_FALSE(log.contains(three_head));
        EXPECT_DOUBLE_EQ(v->x, 0.5);
        log.clear();
        p->reset_Design_Update();
        search.perform_Line_Search(direction, success, p.get(), objective, objective);
        EXPECT_EQ(search.get_Feasible_Step_Counter(), 2);
        EXPECT_TRUE(log.contains(three_head));
        EXPECT_FALSE(log.contains(fixed_head));
    }
}

TEST(ThreePointSearchDeathTest, ConstructorChecks) {
    OLVEX_EXPECT_FATAL(Opt::OptLineSearch3PointAdapt(2, 1.0, -0.1, 0),
                       "line search with ID 2\n.*Negative values for 'MIN_STEP_LENGTH' are not allowed!\n.*Exit!");
    OLVEX_EXPECT_FATAL(Opt::OptLineSearch3PointAdapt(2, 1.0, 2.0, 0), "line search with ID 2\n.*Exit!");
    OLVEX_EXPECT_FATAL(Opt::OptLineSearch3PointAdapt(2, 1.0, 0.5, -1),
                       "Negative values for 'MAX_NUM_RESTART' are not allowed!");
    OLVEX_EXPECT_FATAL(Opt::OptLineSearchArmijo3PointAdapt(2, 1.0, nullptr, nullptr), "Armijo line search not valid!");
    OLVEX_EXPECT_FATAL(Opt::OptLineSearchFDS3PointAdapt(2, 1.0, new Opt::OptLineSearchFixed(2, 1.0), nullptr, 1),
                       "Adaptive 3 point line search not valid!");
}

// ------------------------------------------------------------------ simplex

OptProblemNandFeasDir::Matrix matrix(const std::vector<std::vector<double>>& rows) {
    OptProblemNandFeasDir::Matrix A(rows.size(), rows[0].size());
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j) A(i, j) = rows[i][j];
    return A;
}

OptProblemNandFeasDir::DVector vec(const std::vector<double>& v) {
    OptProblemNandFeasDir::DVector out(v.size());
    for (size_t i = 0; i < v.size(); ++i) out(i) = v[i];
    return out;
}

TEST(Simplex, TwoPhaseSolverMaximizes) {
    testing::internal::CaptureStdout();
    OptProblemNandFeasDir::DVector x;
    bool converged = false;
    OptProblemNandFeasDir::comp_SIMPLEX(matrix({{1, 0}, {0, 2}, {3, 2}}), vec({4, 12, 18}), vec({3, 5}), 0.0, x,
                                        converged);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(converged);
    ASSERT_EQ(x.size(), 2u);
    EXPECT_NEAR(x(0), 2.0, 1e-12);
    EXPECT_NEAR(x(1), 6.0, 1e-12);
    EXPECT_NEAR(3.0 * x(0) + 5.0 * x(1), 36.0, 1e-12);
}

TEST(Simplex, OnePhaseSolverSolvesTheDirectionSystem) {
    bool converged = false;
    OptProblemNandFeasDir::DVector w = vec({-4});
    OptProblemNandFeasDir::comp_SIMPLEX(matrix({{-2}}), w, vec({-1}), converged);
    EXPECT_TRUE(converged);
    EXPECT_DOUBLE_EQ(w(0), 2.0);

    converged = false;  // a positive entry never makes the slack entry non-negative
    w = vec({-4});
    OptProblemNandFeasDir::comp_SIMPLEX(matrix({{2}}), w, vec({-1}), converged);
    EXPECT_FALSE(converged);
    EXPECT_DOUBLE_EQ(w(0), -4.0);

    // -(A A^T) u = w for the rows of two and of three active constraints.
    const struct {
        std::vector<std::vector<double>> G;
        std::vector<double> w, u;
    } cases[] = {
        {{{-2, -1}, {-1, -2}}, {-1, -1}, {1.0 / 3.0, 1.0 / 3.0}},
        {{{-2, -1}, {-1, -5}}, {-1, -2}, {1.0 / 3.0, 1.0 / 3.0}},
        {{{-2, -1, -1}, {-1, -2, -1}, {-1, -1, -2}}, {-1, -1, -1}, {0.25, 0.25, 0.25}},
    };
    for (const auto& c : cases) {
        converged = false;
        w = vec(c.w);
        OptProblemNandFeasDir::comp_SIMPLEX(matrix(c.G), w, vec(std::vector<double>(c.w.size(), -1.0)), converged);
        EXPECT_TRUE(converged);
        for (size_t i = 0; i < c.u.size(); ++i) EXPECT_NEAR(w(i), c.u[i], 1e-14);
    }

    converged = false;  // a zero row: no pivot, w untouched
    w = vec({-1, -1});
    OptProblemNandFeasDir::comp_SIMPLEX(matrix({{0, 0}, {0, 0}}), w, vec({-1, -1}), converged);
    EXPECT_FALSE(converged);
    EXPECT_DOUBLE_EQ(w(0), -1.0);
}

TEST(Simplex, PrintTableau) {
    std::ostringstream out;
    OptProblemNandFeasDir::print_Tableau(matrix({{1, -2}}), out);
    EXPECT_EQ(out.str(), "  1.000 -2.000\n");
}

// ------------------------------------------------------ feasible directions

TEST(FeasibleDirections, DirectionsOfZeroOneAndTwoActiveConstraints) {
    {  // no constraint: -g
        Fixture s(2);
        std::unique_ptr<Opt::OptProblemNandBasis> p(s.make("FD"));
        p->get_Search_Direction() = {1.0, -0.5};
        static_cast<OptProblemNandFeasDir*>(p.get())->compute_Feasible_Direction();
        EXPECT_EQ(p->get_Search_Direction(), (std::vector<double>{-1.0, 0.5}));
    }
    const struct {
        int n;
        std::vector<std::vector<double>> gradients;
        std::vector<double> g, d;
    } cases[] = {
        {2, {{0, 1}}, {1, 0}, {-1.0 / 3.0, -1.0 / 3.0}},
        {3, {{0, 1, 0}, {0, 0, 1}}, {1, 0, 0}, {-0.25, -0.25, -0.25}},
    };
    for (const auto& c : cases) {
        Fixture s(c.n);
        for (size_t i = 0; i < c.gradients.size(); ++i)
            s.add_Constraint()->value_of = [] { return 1.0; };  // at the limit: push-off factor 1
        std::unique_ptr<Opt::OptProblemNandBasis> p(s.make("FD"));
        bool valid = false, active = false;
        EXPECT_TRUE(p->compute_Constraints(true, valid, active));
        EXPECT_TRUE(active);
        p->get_Constraint_Gradients() = c.gradients;
        p->get_Search_Direction() = c.g;
        static_cast<OptProblemNandFeasDir*>(p.get())->compute_Feasible_Direction();
        EXPECT_TRUE(p->is_Ok());
        for (int j = 0; j < c.n; ++j) EXPECT_NEAR(p->get_Search_Direction()[j], c.d[j], 1e-14) << c.n;
        // The direction keeps every active condition with equality.
        for (const auto& gc : c.gradients) {
            double dot = 0.0;
            for (int j = 0; j < c.n; ++j) dot += gc[j] * p->get_Search_Direction()[j];
            double obj = 0.0;
            for (int j = 0; j < c.n; ++j) obj += c.g[j] * p->get_Search_Direction()[j];
            EXPECT_NEAR(dot, obj, 1e-14);
        }
    }
    {  // an all-zero system is not solved: the design does not move
        olvex_test::LogCapture log;
        Fixture s(2);
        s.add_Constraint()->value_of = [] { return 1.0; };
        std::unique_ptr<Opt::OptProblemNandBasis> p(s.make("FD", 0.0));
        bool valid = false, active = false;
        p->compute_Constraints(true, valid, active);
        p->get_Constraint_Gradients() = {{0.0, 0.0}};
        p->get_Search_Direction() = {0.0, 0.0};
        static_cast<OptProblemNandFeasDir*>(p.get())->compute_Feasible_Direction();
        // THETA 0 and a zero gradient leave the constraint row all zero: a
        // zero pivot, no solution, a warning and a cleared ok flag.
        EXPECT_FALSE(p->is_Ok());
        EXPECT_EQ(p->get_Search_Direction(), (std::vector<double>{0.0, 0.0}));
        EXPECT_EQ(log.messages("warning").size(), 1u);
    }
}

TEST(FeasibleDirections, RestartText) {
    Fixture s(1);
    std::unique_ptr<Opt::OptProblemNandBasis> p(s.make("FD", 1.0));
    std::string text;
    p->setup_Block_Data4Restart(text);
    EXPECT_NE(text.find("OPT-CTR 1 : FEAS_DIR_NAND \n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 12), " THETA = 1 \n");
}

TEST(FeasibleDirectionsDeathTest, EqualityConstraintIsRefused) {
    Fixture s(1);
    s.add_Constraint(true);
    OLVEX_EXPECT_FATAL(delete s.make("FD"),
                       "OptProblemNandFeasDir::OptProblemNandFeasDir: Equality constraints \n.*cannot be considered "
                       "in Feasible Direction Method!\n.*Exit!");
}

// ------------------------------------------------------ augmented Lagrangian

TEST(AugmentedLagrangian, PenaltyGrowthAndRestartText) {
    Fixture s(1);
    std::unique_ptr<Opt::OptProblemNandBasis> base(s.make("ALM", 1.0, 1.1, 1.2));
    auto* p = static_cast<Opt::OptProblemNandALM*>(base.get());
    std::vector<double> r;
    for (int i = 0; i < 3; ++i) {
        p->update_Parameters();
        r.push_back(p->get_Penalty());
    }
    EXPECT_NEAR(r[0], 1.1, 1e-15);
    EXPECT_DOUBLE_EQ(r[1], 1.2);
    EXPECT_DOUBLE_EQ(r[2], 1.2);
    std::string text;
    p->setup_Block_Data4Restart(text);
    EXPECT_NE(text.find("OPT-CTR 1 : ALM_NAND \n"), std::string::npos);
    EXPECT_NE(text.find(" PENALTY = 1.2 \n GAMMA = 1.1 \n PENALTY_MAX = 1.2 \n"), std::string::npos);

    std::unique_ptr<Opt::OptProblemNandBasis> unbounded(s.make("ALM", 1.0, 1.1, -1.0));
    text.clear();
    unbounded->setup_Block_Data4Restart(text);
    EXPECT_EQ(text.find("PENALTY_MAX"), std::string::npos);
}

TEST(AugmentedLagrangian, PsiMultiplierUpdateAndLagrangeFunction) {
    Fixture s(1);
    FakeResponse* constraint = s.add_Constraint();
    constraint->value_of = [] { return -2.0; };  // constraint value -3
    bool valid = false;
    constraint->comp_Value(1, {}, true, valid);
    std::unique_ptr<Opt::OptProblemNandBasis> base(s.make("ALM", 1.0, 1.0, -1.0));
    auto* p = static_cast<Opt::OptProblemNandALM*>(base.get());
    p->get_Active_Constraints() = {constraint};
    constraint->set_Lagrange_Multiplier(2.0);
    p->compute_Actual_Psi();
    ASSERT_EQ(p->get_Psi().size(), 1u);
    EXPECT_DOUBLE_EQ(p->get_Psi()[0], -1.0);  // -lambda / (2 r), above c = -3
    p->set_Actual_Objective(5.0);
    p->comp_Lagrange_Function();
    EXPECT_DOUBLE_EQ(p->get_Lagrange_Function_Value(), 5.0);  // not considered: L = F
    p->get_Search_Direction() = {0.5};
    p->get_Constraint_Gradients() = {{1.0}};
    p->comp_Lagrange_Function_Derivative();
    EXPECT_DOUBLE_EQ(p->get_Search_Direction()[0], 0.5);
    p->update_Parameters();
    EXPECT_DOUBLE_EQ(constraint->get_Lagrange_Multiplier(), 0.0);

    // A considered constraint: c = 0.5 above -lambda/(2r) = -1.
    constraint->value_of = [] { return 1.5; };
    constraint->comp_Value(1, {}, true, valid);
    constraint->set_Lagrange_Multiplier(2.0);
    p->compute_Actual_Psi();
    EXPECT_DOUBLE_EQ(p->get_Psi()[0], 0.5);
    p->comp_Lagrange_Function();
    EXPECT_DOUBLE_EQ(p->get_Lagrange_Function_Value(), 5.0 + 2.0 * 0.5 + 0.25);
    p->comp_Lagrange_Function_Derivative();
    EXPECT_DOUBLE_EQ(p->get_Search_Direction()[0], 0.5 + (2.0 * 0.5 + 2.0));
}

TEST(AugmentedLagrangian, ZeroPenaltyGivesNoNaN) {
    Fixture s(1);
    FakeResponse* constraint = s.add_Constraint();
    constraint->value_of = [] { return 0.5; };  // constraint value -0.5
    bool valid = false;
    constraint->comp_Value(1, {}, true, valid);
    std::unique_ptr<Opt::OptProblemNandBasis> base(s.make("ALM", 0.0, 1.1, -1.0));
    auto* p = static_cast<Opt::OptProblemNandALM*>(base.get());
    p->get_Active_Constraints() = {constraint};
    constraint->set_Lagrange_Multiplier(0.0);
    p->compute_Actual_Psi();
    EXPECT_DOUBLE_EQ(p->get_Psi()[0], 0.0);  // c = -0.5 below the limit 0
    constraint->set_Lagrange_Multiplier(1.0);
    p->compute_Actual_Psi();
    EXPECT_DOUBLE_EQ(p->get_Psi()[0], -0.5);  // above -infinity: c itself
}

TEST(AugmentedLagrangianDeathTest, PenaltyChecks) {
    Fixture s(1);
    OLVEX_EXPECT_FATAL(delete s.make("ALM", -1.0),
                       "OptProblemNandALM::OptProblemNandALM: Negative Penalty parameter not valid!\n.*Exit!");
    olvex_test::LogCapture log;
    std::unique_ptr<Opt::OptProblemNandBasis> p(s.make("ALM", 2.0, 1.1, 1.0));
    EXPECT_EQ(log.messages("warning"), (Lines{"OptProblemNandALM::OptProblemNandALM: Penalty_Max < Penalty! Check input!"}));
}

// ------------------------------------------------ triangle-integrated filter

TEST(IntegratedFilter, KernelWeightedMeanOverTheTrianglesAroundEachNeighbour) {
    // Three variables at (0,0), (1,0), (0,1), each the neighbour of all: the
    // one triangle between them is found around each neighbour.
    Fixture s(0);
    const double xy[][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (const auto& p : xy) {
        s.owned.emplace_back(new PointVar(p[0], p[1]));
        s.vars.push_back(s.owned.back().get());
    }
    s.objective.reset(new FakeResponse(1, s.vars));
    s.filters.emplace_back(new Opt::LinkAndFiltFuncRotat(1, "LIN", 2.0, 2.0, 2.0, false, true));
    std::unique_ptr<Opt::OptProblemNandBasis> p(s.make("SD"));
    const std::vector<std::vector<OptDesVarBasis*>> lists(3, s.vars);
    std::vector<double> g = {3.0, 0.0, 0.0};
    p->filter_Gradient_Integrated(s.vars, lists, 0, g);
    // Kernel 1 - r/2 (up to its constant): at (0,0) the corner weights are
    // 1, 1/2, 1/2; at (1,0) they are 1/2, 1, 1 - sqrt(2)/2.
    EXPECT_NEAR(g[0], 3.0 * 1.0 / 2.0, 1e-12);
    const double w = 1.0 - std::sqrt(2.0) / 2.0;
    EXPECT_NEAR(g[1], 3.0 * 0.5 / (0.5 + 1.0 + w), 1e-12);
    EXPECT_NEAR(g[2], 3.0 * 0.5 / (0.5 + 1.0 + w), 1e-12);

    std::vector<double> same = {3.0, 0.0, 0.0};  // no filter function of that index: unchanged
    p->filter_Gradient_Integrated(s.vars, lists, 1, same);
    EXPECT_EQ(same, (std::vector<double>{3.0, 0.0, 0.0}));

    // Neighbours on one line span no triangle: the entries stay unfiltered.
    const std::vector<std::vector<OptDesVarBasis*>> pairs = {{s.vars[0], s.vars[1]}, {s.vars[1], s.vars[0]},
                                                             {s.vars[2]}};
    std::vector<double> lone = {3.0, 1.0, 2.0};
    p->filter_Gradient_Integrated(s.vars, pairs, 0, lone);
    EXPECT_EQ(lone, (std::vector<double>{3.0, 1.0, 2.0}));
}

// ------------------------------------------------------ failed line search

TEST(ConstrainedMethodsDeathTest, AFailedLineSearchEndsTheRunWithItsReason) {
    // A constant objective never passes the strict Armijo test: the first
    // search fails. The unchanged objective would meet the tolerance, but no
    // convergence is claimed: the closing lines are followed by the error
    // that names the failed search, and the run ends with exit code -1.
    ScratchDir scratch;
    Fixture s(1);
    s.objective->value_of = [] { return 4.0; };
    s.owned_search.reset(new Opt::OptLineSearchArmijo(1, 0.5, 0.0));
    std::unique_ptr<Opt::OptProblemNandBasis> p(s.make("ALM"));
    OLVEX_EXPECT_FATAL(p->solve_Yourself(),
                       "    Line Search of actual step NOT successful!   (.|\n)*Optimization step 1 not "
                       "successful!(.|\n)*optimization finished!(.|\n)*Error in "
                       "OptProblemNandBasis::solve_Yourself:\n[^\n]*The line search of optimization step 1 found "
                       "no acceptable design \\(see its summary in out.log\\).\n(.|\n)*Exit!");
}

TEST(ConstrainedMethods, FeasibleDirectionsStopWhereNoDirectionImproves) {
    // A constant objective has a zero gradient: the feasible direction is
    // zero, the design is optimal, and no line search is tried.
    ScratchDir scratch;
    olvex_test::LogCapture log;
    Fixture s(1);
    s.objective->value_of = [] { return 4.0; };
    s.owned_search.reset(new Opt::OptLineSearchArmijo(1, 0.5, 0.0));
    std::unique_ptr<Opt::OptProblemNandBasis> p(s.make("FD"));
    p->solve_Yourself();
    EXPECT_TRUE(p->is_Ok());
    EXPECT_TRUE(p->is_Converged());
    EXPECT_TRUE(log.contains("Optimization converged after 1 steps!"));
    EXPECT_FALSE(log.contains("-------------------  Summary of line search data ------------------"));
}

}  // namespace
