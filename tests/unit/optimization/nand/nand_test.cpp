// The pieces of the gradient algorithms: filter kernels, the convergence
// record, the sensitivity filter and the fixed and Armijo line searches.

#include "support/LogCapture.h"
#include "support/ModelFixtures.h"
#include "unit/optimization/OptFixtures.h"

#include "control/Domain.h"
#include "control/Part.h"
#include "fem_kernel/elements/quad1/ElementQuad1.h"
#include "fem_kernel/material/linear_elastic/MatLinElastIsotropic.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyQuad1.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/design_variable/OptDesVarNodeVec.h"
#include "optimization/line_search/OptLineSearchBasis.h"
#include "optimization/linking_and_filter_function/LinkAndFiltFuncRotat.h"
#include "optimization/nand/OptProblemConvergence.h"
#include "optimization/nand/OptProblemNandGradient.h"
#include "optimization/response_function/OptRespFuncBasis.h"
#include "optimization/variable_bound/OptVarBound1dAbsScalar.h"

#include <boost/numeric/ublas/vector_expression.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Opt::LinkAndFiltFuncRotat;
using Opt::OptDesVarBasis;
using Opt::OptProblemConvergence;
using Opt::OptRespFuncBasis;
using Opt::Vector;

const double kPi = 3.141592653589793;

// ------------------------------------------------------------------ kernels

TEST(FilterKernel, ValuesAtTheCentreAndUnitIntegralOverTheDisc) {
    // The centre values follow from the unit integral over a disc of radius R: 1 / (pi R^2) for
    // CONST, twice that for QUAD, 10/3 of it for CUB and three times it for LIN. LIN with R = 2
    // gives 3 / (4 pi), about 0.2387.
    const struct {
        const char* shape;
        double radius;
        double at_centre;
    } cases[] = {{"CONST", 1.0, 0.3183098862}, {"QUAD", 1.0, 0.6366197724}, {"CUB", 1.0, 1.0610329539},
                 {"LIN", 2.0, 0.2387324146}, {"CONST", 2.5, 1.0 / (kPi * 6.25)}};
    for (const auto& c : cases) {
        LinkAndFiltFuncRotat f(1, c.shape, c.radius, c.radius, c.radius, false, true);
        // A negative second argument means that no local radius is given, so the filter uses its
        // own.
        EXPECT_NEAR(f.get_Linking_Value(0.0, -1.0), c.at_centre, 1e-10) << c.shape;
        // Simpson's rule for the integral of w(r) 2 pi r over [0, R].
        const int n = 2000;
        // Simpson's rule needs an even number of intervals; the weights run 1, 4, 2, 4, ..., 4, 1
        // and the sum is multiplied by h / 3. The sample at r = R counts as well: for CONST with R
        // = 1 losing it would cost about 3.3e-4, far above the tolerance.
        const double h = c.radius / n;
        double sum = 0.0;
        for (int i = 0; i <= n; ++i) {
            const double r = i * h;
            const double g = f.get_Linking_Value(r, -1.0) * 2.0 * kPi * r;
            sum += (i == 0 || i == n) ? g : (i % 2 ? 4.0 * g : 2.0 * g);
        }
        EXPECT_NEAR(sum * h / 3.0, 1.0, 1e-6) << c.shape;
    }
}

TEST(FilterKernel, EdgeRadiiAndBoundaryWeight) {
    LinkAndFiltFuncRotat unit(1, "CONST", 1.0, 1.0, 1.0, false, true);
    // The edge belongs to the kernel, so a neighbour at exactly the radius still gets the full
    // constant weight, and one slightly farther gets exactly zero.
    EXPECT_NEAR(unit.get_Linking_Value(1.0, -1.0), 1.0 / kPi, 1e-15);
    EXPECT_EQ(unit.get_Linking_Value(1.0000001, -1.0), 0.0);
    // Minimum radius and radius are equal here, which leaves no range to vary in. The second
    // filter, with 1 and 2, counts as variable.
    EXPECT_FALSE(unit.is_Radius_Variable());

    LinkAndFiltFuncRotat f(2, "CONST", 2.0, 1.0, 2.0, false, true);
    // A local radius is raised to the minimum 1 but not limited by the filter's radius 2, so 3.0
    // passes unchanged. A negative one stands for the filter's own radius.
    EXPECT_DOUBLE_EQ(f.effective_Radius(0.5), 1.0);
    EXPECT_DOUBLE_EQ(f.effective_Radius(3.0), 3.0);
    EXPECT_DOUBLE_EQ(f.effective_Radius(-1.0), 2.0);
    EXPECT_NEAR(f.get_Linking_Value(0.0, 0.5), 1.0 / kPi, 1e-15);  // raised to the minimum radius 1
    EXPECT_TRUE(f.is_Radius_Variable());
    EXPECT_DOUBLE_EQ(f.get_Boundary_Weighting_Value(0.0), 0.0);
    // The weight rises from 0 at the boundary to 1 at distance 2 and stays there. The values fit 1
    // - (1 - d / 2)^2, which for d = 1 is 1 - 0.25 = 0.75.
    EXPECT_DOUBLE_EQ(f.get_Boundary_Weighting_Value(1.0), 0.75);
    EXPECT_DOUBLE_EQ(f.get_Boundary_Weighting_Value(2.0), 1.0);
    EXPECT_DOUBLE_EQ(f.get_Boundary_Weighting_Value(5.0), 1.0);
}

TEST(FilterKernelDeathTest, RadiusBelowMinimumAndUnknownShape) {
    // A minimum of 2 over a radius of 1 is refused. Equal values are accepted, as the other
    // filters here show.
    OLVEX_EXPECT_FATAL(LinkAndFiltFuncRotat(1, "CONST", 1.0, 2.0, 1.0, false, true),
                       "LinkAndFiltFuncRotat::LinkAndFiltFuncRotat:.*'MINIMUM_RADIUS' has to be smaller than 'RADIUS'");
    // Construction and first evaluation stand in one statement, so the check holds whichever of
    // the two refuses the shape.
    OLVEX_EXPECT_FATAL(LinkAndFiltFuncRotat(1, "HAT", 1.0, 1.0, 1.0, false, true).get_Linking_Value(0.0, -1.0),
                       "function with shape !.*HAT not implemented yet! Exit!");
}

// -------------------------------------------------------------- convergence

TEST(ConvergenceRecord, StepsCountersAndMaximum) {
    std::string message;
    {  // three converged steps required, criteria met in steps 4, 5 and 6
        // Step 1 improves by 10 - 9 = 1, and the tolerance 0.1 times this gives the limit 0.1.
        // Steps 2 and 3 improve by 1 and do not count; from step 4 on the gain is 0.01, so the
        // counter reaches the required 3 in step 6.
        OptProblemConvergence c(1, 20, 0.0, 0.0, 0.1, 3, true);
        EXPECT_FALSE(c.test4Convergence(1, 9.0, 10.0, true, message));  // initial improvement 1
        EXPECT_FALSE(c.test4Convergence(2, 8.0, 9.0, true, message));
        EXPECT_FALSE(c.test4Convergence(3, 7.0, 8.0, true, message));
        EXPECT_FALSE(c.test4Convergence(4, 6.99, 7.0, true, message));
        EXPECT_EQ(c.get_Converged_Step_Counter(), 1);
        EXPECT_FALSE(c.test4Convergence(5, 6.98, 6.99, true, message));
        EXPECT_EQ(c.get_Converged_Step_Counter(), 2);
        EXPECT_TRUE(c.test4Convergence(6, 6.97, 6.98, true, message));
    }
    {  // one step required: true at once, with the closing line
        OptProblemConvergence c(1, 20, 0.0, 0.0, 0.1, 1, true);
        EXPECT_FALSE(c.test4Convergence(1, 9.0, 10.0, true, message));
        EXPECT_TRUE(c.test4Convergence(2, 9.5, 9.0, true, message));  // a rise counts
        EXPECT_EQ(message, "Actual objective larger than previous objective! \n" + std::string(41, ' ') +
                               "Required number of converged steps reached! \n");
        // An improvement of 0.05 is below the limit 0.1 and meets the other criterion. The message
        // is replaced and not appended to, although the same string is passed in again.
        EXPECT_TRUE(c.test4Convergence(3, 8.95, 9.0, true, message));
        EXPECT_EQ(message, "Actual objective improvement smaller than \n " + std::string(40, ' ') +
                               "TOL * initial objective improvement! \n" + std::string(41, ' ') +
                               "Required number of converged steps reached! \n");
    }
    {  // infeasible: neither counts nor resets
        // Step 2 brings the counter to 1. If the infeasible step 3 counted, it would already
        // return true; if it reset the counter, step 4 would reach just 1 and return false.
        OptProblemConvergence c(1, 20, 0.0, 0.0, 0.1, 2, true);
        EXPECT_FALSE(c.test4Convergence(1, 9.0, 10.0, true, message));
        EXPECT_FALSE(c.test4Convergence(2, 9.5, 9.0, true, message));
        EXPECT_FALSE(c.test4Convergence(3, 9.6, 9.5, false, message));
        EXPECT_TRUE(c.test4Convergence(4, 9.7, 9.6, true, message));
    }
    {  // maximum 1: true at step 1
        // The first step has to record the initial improvement even when the maximum ends the run
        // in that same step.
        OptProblemConvergence c(1, 1, 0.0, 0.0, 0.1, 1, true);
        EXPECT_TRUE(c.test4Convergence(1, 9.0, 10.0, true, message));
        EXPECT_EQ(message, "Maximum number of optimization steps reached!");
        EXPECT_DOUBLE_EQ(c.get_Initial_Improvement(), 1.0);
    }
    {  // check off: only the maximum ends
        // The rise in step 2 would end the run if the check were on, since one converged step is
        // enough here.
        OptProblemConvergence c(1, 3, 0.0, 0.0, 0.1, 1, false);
        EXPECT_FALSE(c.test4Convergence(1, 9.0, 10.0, true, message));
        EXPECT_FALSE(c.test4Convergence(2, 10.0, 9.0, true, message));
        EXPECT_TRUE(c.test4Convergence(3, 10.0, 10.0, true, message));
    }
}

// At MAX_STEP the test returns true with the maximum's message whatever the
// criteria say; the criterion met (also one met at that last step) is kept
// for the run's closing line, none where the maximum alone ended it.
TEST(ConvergenceRecord, CriterionMetIsToldFromTheMaximum) {
    // Steps 1 and 2 are the same in all cases and improve by 0.5 each, so the limit is 0.05 and
    // neither step counts. Step 3 alone decides, and max_steps says whether it is also the last
    // one allowed.
    struct Case {
        const char* name;
        int max_steps;
        bool check;
        double step3_actual;  // step 3 from 9.0 (steps 1, 2: 10 -> 9.5 -> 9.0)
        bool step3_feasible;
        bool converged_before_max;
        std::string criterion;  // get_Met_Criterion after the last true
    };
    const std::string risen = "Actual objective larger than previous objective! \n" + std::string(41, ' ') +
                              "Required number of converged steps reached! \n";
    const Case cases[] = {
        {"improving at the maximum", 3, true, 8.5, true, false, ""},
        {"rising at the maximum", 3, true, 9.2, true, false, risen},
        {"rising, infeasible, at the maximum", 3, true, 9.2, false, false, ""},
        {"rising at the maximum, check off", 3, false, 9.2, true, false, ""},
        {"rising before the maximum", 10, true, 9.2, true, true, risen},
    };
    // A new record for each case, because the initial improvement, the counter and the criterion
    // met are carried from step to step.
    for (const Case& c : cases) {
        OptProblemConvergence record(1, c.max_steps, 0.0, 0.0, 0.1, 1, c.check);
        std::string message;
        EXPECT_FALSE(record.test4Convergence(1, 9.5, 10.0, true, message)) << c.name;  // improvement 0.5
        EXPECT_FALSE(record.test4Convergence(2, 9.0, 9.5, true, message)) << c.name;
        EXPECT_TRUE(record.test4Convergence(3, c.step3_actual, 9.0, c.step3_feasible, message)) << c.name;
        EXPECT_EQ(message, c.converged_before_max ? risen : "Maximum number of optimization steps reached!") << c.name;
        // This must be told apart from the message: at the maximum the message hides that a
        // criterion was met as well. An infeasible step leaves the criterion empty, even though
        // its objective rose.
        EXPECT_EQ(record.get_Met_Criterion(), c.criterion) << c.name;
    }
}

// ------------------------------------------------- problems for the tests

// A design variable at a point on the x axis that moves along x.
class PointVar : public OptDesVarBasis {
public:
    // In the initializers x names the parameter, so start keeps the first position while the
    // member x moves with the updates.
    PointVar(double x, int category = 0, int tag = 1) : OptDesVarBasis({}, category, false), x(x), start(x) {
        input_tag = tag;
    }
    double x;
    double start;
    double direction_x = 0.0;  // 0: no direction
    // The vector is written in either case; the return value tells the caller whether it is a
    // usable direction.
    bool get_Direction(Vector& direction) override {
        direction = Opt::make_Vector(direction_x, 0.0, 0.0);
        return direction_x != 0.0;
    }
    // Goes by x alone and leaves y out. The variable finds itself too, at distance 0, so in a row
    // at 0, 1 and 2 the middle one gets three neighbours and the end ones two. Clearing first
    // keeps repeated calls from piling up entries.
    void detect_Neig_Des_Var(const std::vector<OptDesVarBasis*>& all) override {
        neighbours.clear();
        for (OptDesVarBasis* v : all)
            if (std::fabs(v->get_Position()(0) - x) < 1.5) neighbours.push_back(v);
    }
    void disturb_By(double) override {}
    void undisturb() override {}
    double comp_Discretization_Sensi_Weight_Fac() override { return 1.0; }
    // Like a node: the pending update is added to the position.
    void update_Design() override { x += design_update; }
    // With no elements to report, the point variables can be used with a domain that has none.
    std::vector<ElementBasis*> get_Influenced_Elements() override { return {}; }
    double y = 0.0;
    Vector get_Position() override { return Opt::make_Vector(x, y, 0.0); }
    void print_From_Global_Grad_Vec(GlobalVectorBasis&, int, OutputBasis*, int, const std::string&,
                                    const std::string&) override {}
    void print_Yourself(OutputBasis*, int, const std::string&, const std::string&) override {}
};

// An objective whose value the test sets.
class FakeResponse : public OptRespFuncBasis {
public:
    explicit FakeResponse(std::vector<OptDesVarBasis*> desvar)
        : OptRespFuncBasis(1, 1.0, 1e-5, 0.0, false, false, false, false, 1e-7, 1e10, NOGRAD, NOSA, NOFDA, 0.01,
                           desvar) {}
    // Set this after ProblemSetup::make, which builds a new objective and so drops a function set
    // earlier.
    std::function<double()> value_of = [] { return 0.0; };
    // Keeps the value in the inherited member as well as returning it. It reports a valid result
    // in each call, so a refused trial in these tests comes from the value alone.
    double comp_Value(int, std::vector<OutputBasis*>, bool, bool& valid) override {
        valid = true;
        value = value_of();
        return value;
    }
    // The gradient computations are left empty because the tests write the gradient vectors by
    // hand.
    void comp_Data4State_Derivative() override {}
    void comp_Gradients_Global_FD(GlobalVectorBasis&) override {}
    void comp_Gradients_Adjoint_Analytic(GlobalVectorBasis&) override {}
    void comp_Gradients_Adjoint_Semi_Analytic(GlobalVectorBasis&, bool) override {}
    void comp_Gradients_Direct_Analytic(GlobalVectorBasis&) override {}
    void comp_Gradients_Direct_Semi_Analytic(GlobalVectorBasis&, bool) override {}
    void print_Analysis_Data(int, std::vector<OutputBasis*>) override {}
};

// A scratch working folder for the files a problem writes.
class ScratchDir {
public:
    // mkdtemp writes the name it found into pattern, which therefore has to be a writable array.
    // The working folder belongs to the whole process, so the old one is kept for the destructor.
    ScratchDir() {
        char pattern[] = "/tmp/olvex_nand_XXXXXX";
        dir = mkdtemp(pattern);
        char buffer[4096];
        old = getcwd(buffer, sizeof buffer);
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    // Leaves the folder before removing it, so the process does not stay in a deleted one. Tests
    // declare this object first, so it is destroyed last, after the problem that may still write
    // there.
    ~ScratchDir() {
        EXPECT_EQ(chdir(old.c_str()), 0);
        std::system(("rm -rf " + dir).c_str());
    }

private:
    std::string dir;
    std::string old;
};

// Holds what a problem points to without owning it, so it has to outlive the problem; the tests
// declare it first for that reason. Variables, filters and a special search must be in place
// before make, which hands their pointers on.
struct ProblemSetup {
    std::vector<OptDesVarBasis*> vars;
    std::unique_ptr<FakeResponse> objective;
    std::unique_ptr<Domain> domain{new Domain(1, {})};
    std::unique_ptr<OptProblemConvergence> convergence{new OptProblemConvergence(1, 10, 0.0, 0.0, 0.0, 0, true)};
    std::unique_ptr<Opt::OptLineSearchBasis> search;
    std::vector<std::unique_ptr<LinkAndFiltFuncRotat>> filters;
    std::vector<std::unique_ptr<PointVar>> owned;

    // The caller owns the problem returned. Each call replaces the objective, so a problem made
    // earlier from the same setup must be gone by then, or it would keep a pointer to a deleted
    // one.
    Opt::OptProblemNandSteepDesc* make(const std::string& concept, std::vector<OptDesVarBasis*> markers = {}) {
        objective.reset(new FakeResponse(vars));
        // A fixed step of 1.0 is put in when the test has not chosen a search.
        if (!search) search.reset(new Opt::OptLineSearchFixed(1, 1.0));
        std::vector<Opt::LinkAndFiltFuncBasis*> f;
        for (auto& p : filters) f.push_back(p.get());
        return new Opt::OptProblemNandSteepDesc(0, 1, search.get(), f, {objective.get()}, {}, markers, {}, {}, {},
                                                domain.get(), 0, 0, convergence.get(), concept, concept);
    }
    void points(const std::vector<double>& xs) {
        for (double x : xs) {
            // Each point is allocated on its own, so the pointers in vars stay valid when the
            // owning vector grows and moves its entries.
            owned.emplace_back(new PointVar(x));
            vars.push_back(owned.back().get());
        }
    }
};

// ------------------------------------------------------------ set-up

// The problem's variables are those of its responses in the order they first
// appear, each once however often the responses list it, numbered in that
// order; an objective and a constraint that share some and repeat one.
TEST(ProblemSetUp, VariablesOfTheResponsesInTheirFirstOrderEachOnce) {
    ScratchDir scratch;
    ProblemSetup setup;
    setup.points({0.0, 1.0, 2.0, 3.0, 4.0});
    // A copy in the order of creation, since setup.vars is reordered in the next line to become
    // the objective's list.
    const std::vector<OptDesVarBasis*> v = setup.vars;
    setup.vars = {v[3], v[0], v[3], v[1]};
    // The objective gives 3, 0, 1 after its repeated 3 is dropped; the constraint adds 4 and then
    // 2, its other entries being known already. The expected order is therefore 3, 0, 1, 4, 2.
    FakeResponse constraint({v[1], v[4], v[0], v[2], v[4]});
    setup.objective.reset(new FakeResponse(setup.vars));
    setup.search.reset(new Opt::OptLineSearchFixed(1, 1.0));
    // Built by hand because make passes no constraints.
    std::unique_ptr<Opt::OptProblemNandSteepDesc> problem(new Opt::OptProblemNandSteepDesc(
        0, 1, setup.search.get(), {}, {setup.objective.get()}, {&constraint}, {}, {}, {}, {}, setup.domain.get(), 0, 0,
        setup.convergence.get(), "topological", "topological"));
    const std::vector<OptDesVarBasis*> expected{v[3], v[0], v[1], v[4], v[2]};
    EXPECT_EQ(problem->get_Design_Variables(), expected);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i]->get_Problem_Index(), static_cast<int>(i));
}

// ------------------------------------------------------------ design update

TEST(DesignUpdate, ATakenBackTrialPutsEveryNodeBackWhateverItsVariables) {
    // Four unit quads around the centre node 5, the grid shifted so that the
    // centre stands at (1.1, 1.3, 0.7). The centre carries
    // one to four node-vector variables (two are its x and y, as two VEC
    // records; three the XYZ kind), node 1 one more. Each trial moves the
    // centre by step * sum of direction_k * entry_k; taking it back must put
    // it where it was, however many variables share its update vector.
    opt_test::Mesh mesh;
    mesh.grid(true);
    Node* centre = mesh.nodes[4];
    Node* corner = mesh.nodes[0];
    for (Node* node : mesh.nodes) node->set_Coords(node->get_X() + 0.1, node->get_Y() + 0.3, 0.7);
    const std::vector<ElementBasis*>& list = mesh.elements;
    // The fourth axis has length sqrt(2) and lies in the plane of the first two, so it tests both
    // the scaling to unit length and variables whose directions overlap.
    const std::vector<Opt::Vector3> axes = {Opt::make_Vector3(1, 0, 0), Opt::make_Vector3(0, 1, 0),
                                            Opt::make_Vector3(0, 0, 1), Opt::make_Vector3(1, -1, 0)};
    // The same mesh serves all counts, so a node that is not put back would also spoil the rounds
    // that follow.
    for (size_t count = 1; count <= axes.size(); ++count) {
        ProblemSetup s;
        s.domain.reset(new Domain(1, list));
        std::vector<std::unique_ptr<OptDesVarBasis>> owned;
        for (size_t k = 0; k < count; ++k) {
            owned.emplace_back(new Opt::OptDesVarNodeVec({}, 0, centre, axes[k], false, 1));
            s.vars.push_back(owned.back().get());
        }
        owned.emplace_back(new Opt::OptDesVarNodeVec({}, 0, corner, axes[0], false, 1));
        s.vars.push_back(owned.back().get());
        std::unique_ptr<Opt::OptProblemNandSteepDesc> p(s.make("topological"));
        std::vector<double> direction;
        // One entry for each variable in the order of s.vars: 0.3, -0.15, -0.6 and so on, the last
        // one belonging to the corner node.
        for (size_t k = 0; k <= count; ++k) direction.push_back(0.3 - 0.45 * k);
        const double start[2][3] = {{1.1, 1.3, 0.7}, {0.1, 0.3, 0.7}};
        for (double step : {0.37, -0.2, 0.111}) {
            // The order for a trial is reset, apply, undo. The reset comes first so that a trial
            // starts without an update pending from the one before.
            p->reset_Design_Update();
            p->apply_Design_Update(direction, step, false, false);
            // With two variables and step 0.37 the centre goes to x = 1.1 + 0.37 * 0.3 = 1.211 and
            // y = 1.3 - 0.37 * 0.15 = 1.2445.
            Opt::Vector3 moved = Opt::make_Vector3(start[0][0], start[0][1], start[0][2]);
            for (size_t k = 0; k < count; ++k)
                moved += step * direction[k] * axes[k] / boost::numeric::ublas::norm_2(axes[k]);
            EXPECT_NEAR(centre->get_X(), moved(0), 1e-14) << count;
            EXPECT_NEAR(centre->get_Y(), moved(1), 1e-14) << count;
            EXPECT_NEAR(centre->get_Z(), moved(2), 1e-14) << count;
            // The node holds one update vector for all its variables. Subtracting it once per
            // variable would overshoot: with two variables and step 0.37, x would end at 1.211 - 2
            // * 0.111 = 0.989 instead of 1.1.
            p->undo_Design_Update(false);
            for (int n : {0, 1}) {
                const Node* node = n == 0 ? centre : corner;
                EXPECT_NEAR(node->get_X(), start[n][0], 1e-14) << count << " variables, step " << step;
                EXPECT_NEAR(node->get_Y(), start[n][1], 1e-14) << count << " variables, step " << step;
                EXPECT_NEAR(node->get_Z(), start[n][2], 1e-14) << count << " variables, step " << step;
            }
        }
    }
}

// ----------------------------------------------------------------- filter

TEST(SensitivityFilter, GlobalConstantKernelAndBoundaryMarker) {
    for (const char* concept : {"global", "topological"}) {
        ProblemSetup s;
        s.points({0.0, 1.0, 2.0});
        s.filters.emplace_back(new LinkAndFiltFuncRotat(1, "CONST", 1.5, 1.5, 1.5, false, true));
        std::unique_ptr<Opt::OptProblemNandSteepDesc> p(s.make(concept));
        // Radius 1.5 reaches the next point but not the one after it, and CONST weighs them alike,
        // so the filter takes a plain mean: 3 / 2 = 1.5 at the end, 3 / 3 = 1 in the middle and 0
        // at the far end.
        p->get_Objective_Gradients()[0] = {3.0, 0.0, 0.0};
        p->filter_Gradients();
        const std::vector<double>& g = p->get_Objective_Gradients()[0];
        EXPECT_NEAR(g[0], 1.5, 1e-12) << concept;
        EXPECT_NEAR(g[1], 1.0, 1e-12) << concept;
        EXPECT_NEAR(g[2], 0.0, 1e-12) << concept;
        // The search direction is the filtered gradient divided by its largest entry, so 1.5
        // becomes 1 and 1.0 becomes 2/3.
        const std::vector<double>& d = p->get_Search_Direction();
        EXPECT_NEAR(d[0], 1.0, 1e-12);
        EXPECT_NEAR(d[1], 2.0 / 3.0, 1e-12);
        EXPECT_NEAR(d[2], 0.0, 1e-12);
    }
    ProblemSetup s;
    s.points({0.0, 1.0, 2.0});
    s.filters.emplace_back(new LinkAndFiltFuncRotat(1, "CONST", 1.5, 1.5, 1.5, false, true));
    // The marker sits on the first point. The weights are 0 at distance 0, 1 - (1 - 1 / 1.5)^2 =
    // 8/9 at distance 1 and 1 beyond the radius. They act after the filtering: applied before it,
    // they would wipe out the one nonzero entry and leave the middle at 0.
    PointVar marker(0.0, 2, -1);
    std::unique_ptr<Opt::OptProblemNandSteepDesc> p(s.make("global", {&marker}));
    p->get_Objective_Gradients()[0] = {3.0, 0.0, 0.0};
    p->filter_Gradient_Vecs(p->get_Objective_Gradients(), p->get_Constraint_Gradients(), 0);
    const std::vector<double>& g = p->get_Objective_Gradients()[0];
    EXPECT_NEAR(g[0], 0.0, 1e-12);
    EXPECT_NEAR(g[1], 0.8888888889, 1e-10);
    EXPECT_NEAR(g[2], 0.0, 1e-12);
}

TEST(SensitivityFilter, TopologicalAndGlobalAgreeOnAQuadGrid) {
    Part part(1, "part");
    MatLinElastIsotropic material(1, 1000.0, 0.3, 0.0, 0.0, 0.0);
    PropertyQuad1 property(1, "FULL", 0, 1.0, "PSTRESS");
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::unique_ptr<ElementBasis>> elements;
    const int n = 5;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) nodes.emplace_back(new Node(j * n + i + 1, i, j, 0.0));
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            // The index of the quad's lower left node. The corners then follow counterclockwise:
            // a, a + 1, a + n + 1, a + n.
            const int a = j * n + i;
            elements.emplace_back(new ElementQuad1(
                static_cast<int>(elements.size()) + 1, &part,
                {nodes[a].get(), nodes[a + 1].get(), nodes[a + n + 1].get(), nodes[a + n].get()}, &material,
                &property));
        }
    std::vector<std::unique_ptr<OptDesVarBasis>> owned;
    ProblemSetup s;
    for (auto& node : nodes) {
        owned.emplace_back(
            new Opt::OptDesVarNodeVec({}, 0, node.get(), Opt::make_Vector3(0.0, 0.0, 1.0), false, 1));
        s.vars.push_back(owned.back().get());
    }
    // Radius 1.2 reaches the direct neighbours at distance 1 but not the diagonal ones at 1.41.
    // Radius 2.5 goes beyond the quads that touch a node, as far as a node at (2, 1), 2.24 away,
    // so the topological search has to go on from neighbour to neighbour.
    for (double radius : {1.2, 2.5}) {
        // Replacing the filter is possible here because the problems of the previous radius ended
        // with the inner loop.
        s.filters.clear();
        s.filters.emplace_back(new LinkAndFiltFuncRotat(1, "LIN", radius, radius, radius, false, true));
        std::vector<std::vector<double>> results;
        for (const char* concept : {"topological", "global"}) {
            std::unique_ptr<Opt::OptProblemNandSteepDesc> p(s.make(concept));
            std::vector<double>& g = p->get_Objective_Gradients()[0];
            // An uneven gradient of both signs, so that a neighbour missed or counted twice
            // changes the result and is not hidden by symmetry.
            for (size_t i = 0; i < g.size(); ++i) g[i] = std::sin(1.0 + 3.0 * i) + 0.1 * i;
            p->filter_Gradient_Vecs(p->get_Objective_Gradients(), p->get_Constraint_Gradients(), 0);
            // Stores a copy, as g refers to a vector inside the problem, which ends with this pass
            // of the loop.
            results.push_back(g);
        }
        ASSERT_EQ(results[0].size(), 25u);
        for (size_t i = 0; i < results[0].size(); ++i) EXPECT_NEAR(results[0][i], results[1][i], 1e-12) << i;
    }
}

TEST(SensitivityFilter, LaterGlobalStepsAndDirectionWeighting) {
    ProblemSetup s;
    s.points({0.0, 1.0, 2.0});
    // The first of the two flags turns on the weighting by direction; the other filters in these
    // tests leave it off.
    s.filters.emplace_back(new LinkAndFiltFuncRotat(1, "CONST", 1.5, 1.5, 1.5, true, true));
    std::unique_ptr<Opt::OptProblemNandSteepDesc> p(s.make("global"));
    const double directions[] = {1.0, -1.0, 1.0};
    for (int i = 0; i < 3; ++i) s.owned[i]->direction_x = directions[i];
    // The opposite neighbour adds nothing to the sum but its weight to the
    // divisor; in step 2 the search window found in step 1 gives the same.
    for (int step : {1, 2}) {
        p->set_Act_Iter(step);
        // Filled anew in each step, since the filter overwrites the vector. The middle point has
        // two opposite neighbours, so 6 / 3 = 2; the ends have one each, so 3 / 2 = 1.5 and 9 / 2
        // = 4.5.
        p->get_Objective_Gradients()[0] = {3.0, 6.0, 9.0};
        p->filter_Gradient_Vecs(p->get_Objective_Gradients(), p->get_Constraint_Gradients(), 0);
        const std::vector<double>& g = p->get_Objective_Gradients()[0];
        EXPECT_NEAR(g[0], 1.5, 1e-12) << step;
        EXPECT_NEAR(g[1], 2.0, 1e-12) << step;
        EXPECT_NEAR(g[2], 4.5, 1e-12) << step;
    }
    // The window holds the lowest and highest index within the radius. For the middle point these
    // are the two ends of the row.
    EXPECT_EQ(s.owned[1]->get_Search_Window_Low(), 0);
    EXPECT_EQ(s.owned[1]->get_Search_Window_High(), 2);
}

TEST(SensitivityFilter, NeighbourTrianglesEncloseNoThirdNeighbour) {
    ProblemSetup s;
    const double xy[][2] = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}};
    for (const auto& p : xy) {
        s.owned.emplace_back(new PointVar(p[0]));
        s.owned.back()->y = p[1];
        s.vars.push_back(s.owned.back().get());
    }
    std::unique_ptr<Opt::OptProblemNandSteepDesc> p(s.make("topological"));
    std::vector<std::pair<int, int>> triangles;
    p->find_Neighbour_Triangles(s.vars, s.vars[0], triangles);
    // The triangles are stored as pairs of running numbers, which need not equal the positions in
    // the list. The expected pairs are written in ascending order, which holds as long as these
    // numbers rise in the order of creation.
    auto rn = [&](int i) { return s.vars[i]->get_Running_Number(); };
    // (1,0)-(0,1) holds (1,1); the straight pairs and the wide pairs through
    // (1,1) are left out.
    const std::vector<std::pair<int, int>> expected = {{rn(1), rn(4)}, {rn(1), rn(5)}, {rn(2), rn(3)},
                                                       {rn(2), rn(5)}, {rn(3), rn(4)}};
    std::vector<std::pair<int, int>> sorted = triangles;
    // The order inside a pair and among the pairs carries no meaning, so both are sorted before
    // the comparison.
    for (auto& t : sorted)
        if (t.first > t.second) std::swap(t.first, t.second);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, expected);
    const size_t before = triangles.size();
    p->find_Neighbour_Triangles(s.vars, s.vars[0], triangles);  // known pairs are not added again
    EXPECT_EQ(triangles.size(), before);
}

// Both searches write the same three lines, the first naming the topological
// search, with no heading above them (after the filter's two progress lines).
TEST(SensitivityFilterDeathTest, BlockOptionNeedsBlocks) {
    for (const char* concept : {"topological", "global"}) {
        SCOPED_TRACE(concept);
        ProblemSetup s;
        // The tag -1 and the last flag false of the filter below belong together: the point offers
        // no block, while the filter asks for blocks to be kept apart.
        s.owned.emplace_back(new PointVar(0.0, 0, -1));
        s.vars.push_back(s.owned.back().get());
        s.filters.emplace_back(new LinkAndFiltFuncRotat(1, "CONST", 1.5, 1.5, 1.5, false, false));
        std::unique_ptr<Opt::OptProblemNandSteepDesc> p(s.make(concept));
        // The lines are compared in full and in this order, progress lines included. The
        // parentheses around the vector keep the preprocessor from splitting the macro's argument
        // at the commas in the braces.
        OLVEX_EXPECT_FATAL_LINES(p->filter_Gradients(),
                                 (std::vector<std::string>{"OptProblemNandBasis: Sensitivity Filter started using " +
                                                               std::string(concept) + " filtering concept",
                                                           "OptProblemNandBasis: Filtering for filter function 1 of 1.",
                                                           "OptProblemNandBasis::detect_DesVars_In_Radius_top",
                                                           "Filtering option 'CONCIDER_BLOCK_INTERACTION = 0'",
                                                           "is not available for this kind of design variable."}));
    }
}

TEST(SensitivityFilterDeathTest, UnknownFilteringConcept) {
    ProblemSetup s;
    s.points({0.0, 1.0});
    s.filters.emplace_back(new LinkAndFiltFuncRotat(1, "CONST", 1.5, 1.5, 1.5, false, true));
    // The problem is made outside the checked statement, so an unknown concept gets through
    // construction and is refused when the filter starts.
    std::unique_ptr<Opt::OptProblemNandSteepDesc> p(s.make("nearby"));
    OLVEX_EXPECT_FATAL(p->filter_Gradients(),
                       "OptProblemNandBasis::detect_DesVars_In_Radius:\n.*Invalid algorithm selected.");
}

TEST(Normalization, ZeroVectorStaysAndBetaWithoutPreviousNormIsZero) {
    olvex_test::LogCapture log;
    ProblemSetup s;
    s.points({0.0, 1.0});
    std::unique_ptr<Opt::OptProblemNandSteepDesc> p(s.make("topological"));
    std::vector<double> zero = {0.0, 0.0};
    // The largest entry is 0 and cannot serve as a divisor, so the vector has to stay as it is,
    // without NaN, and a warning is logged.
    p->normalize_Gradient(zero);
    EXPECT_EQ(zero, (std::vector<double>{0.0, 0.0}));
    EXPECT_FALSE(log.messages("warning").empty());
    p->set_Act_Iter(2);
    p->get_Search_Direction() = {1.0, 0.5};
    // Beta is the squared norm of the direction over the one kept from the previous call. This
    // call finds none and gives 0, but keeps 1 + 0.25 = 1.25 for the next, which then yields 1 /
    // 1.25 = 0.8.
    p->compute_Beta();  // previous norm 0
    EXPECT_EQ(p->get_Beta(), 0.0);
    p->get_Search_Direction() = {1.0, 0.0};
    p->compute_Beta();
    EXPECT_DOUBLE_EQ(p->get_Beta(), 1.0 / 1.25);
}

// ----------------------------------------------------------- line searches

TEST(LineSearch, ArmijoAcceptsBelowTheLimitAndTakesARefusedTrialBack) {
    ScratchDir scratch;
    // The two values lie on either side of the limit, half of the start objective 10 with the
    // parameter 0.5. Reaching exactly 5.0 is not enough.
    for (double trial : {4.99, 5.0}) {
        ProblemSetup s;
        s.points({0.0});
        // Set before make, which would otherwise put in the fixed search.
        s.search.reset(new Opt::OptLineSearchArmijo(1, 0.5, 0.5));
        std::unique_ptr<Opt::OptProblemNandSteepDesc> p(s.make("topological"));
        s.objective->value_of = [trial] { return trial; };
        p->reset_Design_Update();
        std::vector<double> direction = {1.0};
        bool success = false;
        double objective = 0.0;
        // The last argument is the objective at the start design that the trial is measured
        // against; success and objective are results.
        s.search->perform_Line_Search(direction, success, p.get(), objective, 10.0);
        PointVar* v = s.owned[0].get();
        if (trial < 5.0) {
            EXPECT_TRUE(success);
            // An accepted trial leaves the design moved by step length times direction, 0.5 * 1.0.
            EXPECT_DOUBLE_EQ(v->x, 0.5);
        } else {
            EXPECT_FALSE(success);
            EXPECT_DOUBLE_EQ(v->x, 0.0);  // back at the start
        }
    }
    ProblemSetup s;  // the fixed step accepts a rise
    s.points({0.0});
    s.search.reset(new Opt::OptLineSearchFixed(1, 0.25));
    std::unique_ptr<Opt::OptProblemNandSteepDesc> p(s.make("topological"));
    // Twice the start objective of 10, which the Armijo search would refuse. The fixed search
    // takes it, returns 20 as the new objective and leaves the point at 0.25 * 1.0.
    s.objective->value_of = [] { return 20.0; };
    p->reset_Design_Update();
    std::vector<double> direction = {1.0};
    bool success = false;
    double objective = 0.0;
    s.search->perform_Line_Search(direction, success, p.get(), objective, 10.0);
    EXPECT_TRUE(success);
    EXPECT_EQ(objective, 20.0);
    EXPECT_DOUBLE_EQ(s.owned[0]->x, 0.25);
}

// A search whose every trial is held where the design stands by the bound
// of the one variable the direction moves fails; the reason names the bound
// and the variable, and says the design stands on it. Without the bound the
// reason is the plain one.
TEST(LineSearch, FailedSearchOnABoundNamesTheBound) {
    // A point variable with a start position and a direction, so that an
    // absolute bound measures how far it travelled.
    class HeldVar : public PointVar {
    public:
        using PointVar::PointVar;
        // The start is reported and not the present x, because the bound limits the travel from
        // there.
        void get_initial_value(Vector& position) override { position = Opt::make_Vector(start, 0.0, 0.0); }
        void get_Current_Direction(Vector& direction, bool& valid) override {
            direction = Opt::make_Vector(1.0, 0.0, 0.0);
            valid = true;
        }
        // Replaces the inherited list, so the variable has this one bound and no other.
        void hold_By(Opt::OptVarBoundBasis* bound) { bounds = {bound}; }
    };
    ScratchDir scratch;
    for (bool bounded : {true, false}) {
        // Allows a travel from -1 to 0 measured from the start. The variable begins at 0 and the
        // direction is +1, so there is no room and each trial is cut to nothing.
        Opt::OptVarBound1dAbsScalar bound(7, 0.0, -1.0);
        ProblemSetup s;
        HeldVar held(0.0);
        if (bounded) held.hold_By(&bound);
        s.vars = {&held};
        s.search.reset(new Opt::OptLineSearchArmijo(1, 0.5, 0.5));
        std::unique_ptr<Opt::OptProblemNandSteepDesc> p(s.make("topological"));
        // High enough to be refused in every trial, so the search without the bound fails as well
        // and the two reasons can be compared.
        s.objective->value_of = [] { return 1e3; };
        p->reset_Design_Update();
        std::vector<double> direction = {1.0};
        // Starts as true, so the check below shows that the search itself reported the failure.
        bool success = true;
        // Called on the problem and not on the search, as in the test above, because the problem
        // is what gives the stop reason.
        p->perform_Line_Search(direction, success);
        EXPECT_FALSE(success);
        // Holds in both cases for different reasons: with the bound the point did not move,
        // without it the refused trials were taken back.
        EXPECT_DOUBLE_EQ(held.x, 0.0);
        const std::string plain =
            "The line search of optimization step 1 found no acceptable design (see its "
            "summary in out.log)";
        EXPECT_EQ(p->get_Stop_Reason(),
                  bounded ? plain +
                                ": every trial stayed on the bounds that hold the variables the search direction "
                                "moves (OPT-BOUND 7 of the variable of design variable 1), so the start design "
                                "stands on its bounds."
                          : plain + ".");
    }
}

TEST(LineSearchDeathTest, ConstructorChecks) {
    // The check sits in the constructor, so a wrong input ends the run before a search begins.
    OLVEX_EXPECT_FATAL(Opt::OptLineSearchFixed(1, -0.1),
                       "Check of data integrity failed for line search with ID 1\n.*Negative values for "
                       "'MAX_STEP_LENGTH' are not allowed!\n.*Exit!");
    // The step length 0.1 is valid in this call and the next, so it is the Armijo parameter that
    // is refused, once above 1 and once below 0.
    OLVEX_EXPECT_FATAL(Opt::OptLineSearchArmijo(1, 0.1, 1.5),
                       "Values larger 1.0 are not allowed for 'ARMIJO_PARAMETER'!");
    OLVEX_EXPECT_FATAL(Opt::OptLineSearchArmijo(1, 0.1, -0.5),
                       "Negative values for 'ARMIJO_PARAMETER' are not allowed!");
}

}  // namespace
