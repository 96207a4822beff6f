// The coupled analysis driven by a scripted partner: the static, dynamic and
// subspace loops, the convergence tags and the constructor's checks.

#include "unit/control/coupled_problems/CoupledFixtures.h"
#include "unit/control/sta_geo_lin/StaticsFixtures.h"

#include "support/LogCapture.h"
#include "support/ModelFixtures.h"

#include "control/analysis/coupled_problems/AnalysisCoupledProblems.h"
#include "control/analysis/dynamic/AnalysisDynamicGenAlpha_Nln.h"
#include "interface/CoupledPartitionBasis.h"
#include "math/global_mat_vec/GlobalVectorC.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using coupled_test::ScriptedInterface;
using statics_test::Patch;
using statics_test::RecordingWriter;

namespace {

// Uniaxial stress 0.1 on the unit patch (E = 1000): u_x = 1e-4 x.
const double kEpsX = 1e-4;

// The edge-load pattern of the patch's right edge as received forces (three
// per node in the partition's node order), scaled.
std::vector<double> edge_Forces(Patch& p, const std::vector<Node*>& order, double scale) {
    std::vector<double> f;
    // The order has to be the partition's own node order, because the forces travel as one flat
    // array without node names. A node off the right edge still gets its three zeros; leaving it
    // out would shift the forces of the nodes after it.
    for (Node* n : order) {
        double fx = 0.0;
        // The corner nodes take a quarter of the edge load and the middle node half: 0.0025 +
        // 0.005 + 0.0025 = 0.01 at scale 1, which doubles the structure's own load.
        if (n == p.grid[2][0] || n == p.grid[2][2]) fx = 0.0025;
        if (n == p.grid[2][1]) fx = 0.005;
        f.insert(f.end(), {scale * fx, 0.0, 0.0});
    }
    return f;
}

}  // namespace

// Tag 2 asks for another solve in the same step, tag 1 closes the step and starts the next one,
// and tag 3 closes the step and ends the run. The script 2, 1, 3 therefore gives two solves in
// step 1 and one in step 2.
TEST(CoupledStatic, TagsTwoOneThreeGiveThreeSolvesAndTwoResultSteps) {
    Patch p;
    p.comp_Case({p.right_Edge_Load()}, {p.standard_Supports()});
    RecordingWriter w({2});
    AnalysisStaGeoLin lin(1, &w, p.domain.get(), p.case_List(), p.solver.get());
    ScriptedInterface s(0);
    s.interface->create_Partition(p.model.elements, {1, 1, 1, 0}, {1}, {});
    AnalysisCoupledProblems coupled(2, &w, &lin, s.interface.get(), "BLACKBOX");
    s.comm->tags = {2, 1, 3};
    // The partition's node order is known once the geometry is prepared.
    s.interface->get_Partition(0)->prepare_Geometry();
    const std::vector<Node*> order = s.interface->get_Partition(0)->get_Nodes();
    // Received forces replace those of the previous iteration: scales 0, 1 and 2 must give 1, 2
    // and 3 times the plain solution. If they piled up, the third solve would give 4 times it.
    s.comm->forces = {edge_Forces(p, order, 0.0), edge_Forces(p, order, 1.0), edge_Forces(p, order, 2.0)};

    olvex_test::LogCapture log;
    coupled.solve_Yourself();
    EXPECT_EQ(coupled.get_Step(), 2);
    EXPECT_TRUE(coupled.is_Finished());
    EXPECT_TRUE(s.comm->finalised);
    EXPECT_TRUE(log.contains("Step: 1, Time: 1.000000", "info"));
    EXPECT_TRUE(log.contains("Step: 2, Time: 2.000000", "info"));

    // Each solve: K^-1 (f + received forces) = (1 + scale) u.
    std::vector<coupled_test::ScriptedCommunicator::Message> sends;
    // The geometry's coordinates are sent as doubles too, with tags counted from 0 for process 0.
    // Result tags start at 20000, so the threshold leaves the displacements alone.
    for (const auto& m : s.comm->of_Kind("doubles"))
        if (m.tag >= 20000) sends.push_back(m);
    ASSERT_EQ(sends.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(sends[k].tag, 20000);
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_NEAR(sends[k].doubles[3 * i], (1.0 + k) * kEpsX * order[i]->get_X(), 1e-12);
    }
    // Results written at the end of steps 1 and 2: 9 nodes each.
    int displacement_records = 0;
    for (const auto& r : w.node_results) displacement_records += r.name == "Displacement";
    // Nine nodes times two closed steps make 18; writing the unconverged first iteration as well
    // would make 27.
    EXPECT_EQ(displacement_records, 18);
}

TEST(CoupledStatic, WithoutForcesTheSolutionIsThePlainLinearOne) {
    Patch p;
    p.comp_Case({p.right_Edge_Load()}, {p.standard_Supports()});
    RecordingWriter w({});
    AnalysisStaGeoLin lin(1, &w, p.domain.get(), p.case_List(), p.solver.get());
    ScriptedInterface s(0);
    s.interface->create_Partition(p.model.elements, {1, 1, 1, 0}, {1}, {});
    AnalysisCoupledProblems coupled(2, &w, &lin, s.interface.get(), "BLACKBOX");
    // With no force array queued, receive_Doubles leaves the buffer as it came, and that buffer
    // starts at zero. Tag 4 ends the run after this one solve; a further request would get -1 from
    // the empty queue and be refused.
    s.comm->tags = {4};
    coupled.solve_Yourself();
    for (int j = 0; j < 3; ++j) {
        // The right column lies at x = 1 and the middle one at x = 0.5, so u_x = 1e-4 x gives 1e-4
        // and 0.5e-4.
        EXPECT_NEAR(p.disp(2, j, DISP_X), kEpsX, 1e-12);
        EXPECT_NEAR(p.disp(1, j, DISP_X), 0.5 * kEpsX, 1e-12);
    }
}

TEST(CoupledStatic, InvalidTagEndsTheRun) {
    // The scripted communicator also returns -1 once its tags have run out, so a loop that asks
    // for more tags than a test supplies stops with this error and does not spin. 0 and 6 lie just
    // outside the tags 1 to 5 that the other tests here use.
    for (int tag : {-1, 0, 6}) {
        Patch p;
        p.comp_Case({p.right_Edge_Load()}, {p.standard_Supports()});
        RecordingWriter w({});
        AnalysisStaGeoLin lin(1, &w, p.domain.get(), p.case_List(), p.solver.get());
        ScriptedInterface s(0);
        s.interface->create_Partition(p.model.elements, {1, 1, 1, 0}, {1}, {});
        AnalysisCoupledProblems coupled(2, &w, &lin, s.interface.get(), "BLACKBOX");
        s.comm->tags = {tag};
        OLVEX_EXPECT_FATAL(coupled.solve_Yourself(),
                           "AnalysisCoupledProblems::determineConvergence Recieved non-valid convergence tag!");
    }
}

// Neither a partition nor a tag is set up, so the expected message has to come from a check ahead
// of the loop: asking for the first tag would yield -1 and a different error.
TEST(CoupledStatic, TwoLoadCasesAreRefusedBeforeTheFirstStep) {
    Patch p;
    p.comp_Case({p.right_Edge_Load()}, {p.standard_Supports()});
    p.comp_Case({p.right_Edge_Load()}, {p.standard_Supports()});
    RecordingWriter w({});
    AnalysisStaGeoLin lin(1, &w, p.domain.get(), p.case_List(), p.solver.get());
    ScriptedInterface s(0);
    AnalysisCoupledProblems coupled(2, &w, &lin, s.interface.get(), "BLACKBOX");
    OLVEX_EXPECT_FATAL(coupled.solve_Yourself(),
                       "Error in CoupledProblems::prepareStaticAnalysis:(.|\n)*Number of specified loadcases not "
                       "equal to 1!");
}

// ------------------------------------------------------------ dynamics

namespace {

// Records the integrator steps the coupling calls; the load vector f takes
// the external loads as the integrators do.
template <class Base>
class RecordingIntegrator : public Base {
public:
    // The leading n is the length of the three recording vectors and is not passed on; everything
    // after it goes to the base constructor.
    template <class... Args>
    explicit RecordingIntegrator(int n, Args... args) : Base(args...), f_ext(n), f_load(n), g_load(n) {}

    std::vector<std::string> calls;
    // Both lists take the first entry of f_load, the node's DISP_X equation. Together they show
    // which received forces were in the load during a solve and which were still there when the
    // step was closed.
    std::vector<double> load_at_solve, load_at_update;
    // f_ext holds the partner's forces and f_load the load they are added to, while g_load takes
    // the forces of a Krylov iteration and stays out of f_load. The give functions below lend
    // these vectors out; the fake keeps owning them.
    GlobalVectorC f_ext, f_load, g_load;

    // The coupling drives the integrator through the single operations below, so a full run has
    // nothing to do here and leaves no record.
    void solve_Yourself() override {}
    void write_Initial_Configuration() override { calls.push_back("write_Initial_Configuration"); }
    void define_EquationSystem() override { calls.push_back("define_EquationSystem"); }
    void compute_GlobalMatrices() override { calls.push_back("compute_GlobalMatrices"); }
    void set_Initial_Conditions() override { calls.push_back("set_Initial_Conditions"); }
    void check_initalLoad() override { calls.push_back("check_initalLoad"); }
    // Clearing the load lets a step start without the forces that the previous step left in it. In
    // the dynamic test step 2 then sees 11 and not 7 + 11 = 18.
    void assemble_Load_Vector() override {
        calls.push_back("assemble_Load_Vector");
        f_load.set_All_Values(0.0);
    }
    void compute_Effective_RHS() override { calls.push_back("compute_Effective_RHS"); }
    void solve() override {
        calls.push_back("solve");
        load_at_solve.push_back(f_load.get_Value_At(0));
    }
    void solveAdditionalNewtonSteps() override {
        calls.push_back("solveAdditionalNewtonSteps");
        load_at_solve.push_back(f_load.get_Value_At(0));
    }
    void update_Kinematics() override {
        calls.push_back("update_Kinematics");
        load_at_update.push_back(f_load.get_Value_At(0));
    }
    void write_Time_Step_Results() override {
        calls.push_back("write_Time_Step_Results@" + std::to_string(this->get_Step()));
    }
    void write_Results_And_Restart() override { calls.push_back("write_Results_And_Restart"); }
    void add_External_Loads() override {
        calls.push_back("add");
        f_load.add(1.0, &f_ext);
    }
    // This takes out whatever f_ext holds now, so it has to run before the next forces overwrite
    // f_ext; otherwise the old forces would stay in f_load.
    void subtract_External_Loads() override {
        calls.push_back("subtract");
        f_load.add(-1.0, &f_ext);
    }
    void set_External_Loads(double x) override {
        calls.push_back("set");
        f_ext.set_All_Values(x);
    }
    GlobalVectorBasis* give_External_Load_Vector() override { return &f_ext; }
    GlobalVectorBasis* give_Load_Vector() override { return &f_load; }
    // The fake has no displacements to offer; OneNode stores results on the node itself, which is
    // where send_Results looks for them.
    GlobalVectorBasis* give_Displacement_Vector() override { return nullptr; }
    // The Krylov operations (generalized alpha only).
    void set_Krylov_Load_Vector(double x) {
        calls.push_back("set_Krylov");
        g_load.set_All_Values(x);
    }
    GlobalVectorBasis* give_Krylov_Load_Vector() { return &g_load; }
    void evaluateKrylovSpace_LP() { calls.push_back("krylov_LP@" + std::to_string(g_load.get_Value_At(0))); }
    void evaluateKrylovSpace_FD() { calls.push_back("krylov_FD"); }
};

// A plate element with one node and three DOFs, numbered 1 to 3 and with
// displacement results, as the partition's one node.
struct OneNode {
    // The node is declared first because the element and the domain point to it: members are
    // destroyed in reverse order, so it outlives both.
    Node node{1, 0.0, 0.0, 0.0};
    std::unique_ptr<olvex_test::MatrixElement> element;
    std::unique_ptr<Domain> domain;
    CompCase no_loads{1, {}, {}, {}, {}, {}};
    SolverSandiaLDL solver{1};
    OneNode() {
        element.reset(new olvex_test::MatrixElement(1, nullptr, {&node, &node, &node}, {DISP_X, DISP_Y, DISP_Z}, 7));
        domain.reset(new Domain(1, {element.get()}));
        int counter = 0;
        node.set_Equation_Nr(counter);
        // The zero results are needed although no test reads them: sending the results of a node
        // that has none ends the run.
        node.set_Result2Dofs(DISP, {DISP_X, DISP_Y, DISP_Z}, Node::Vector(3, 0.0));
    }
};

using DynamicFake = RecordingIntegrator<AnalysisDynamicGenAlpha_Nln>;

// The 9 is the length of the recording vectors and the 3 is the first argument of the base. End
// time 1.0 with steps of 0.25 leaves room for four steps, so it is the tags that stop the runs
// after one or two. The caller owns the returned object.
DynamicFake* new_Integrator(OutputBasis* w, OneNode& one) {
    return new DynamicFake(9, 3, w, one.domain.get(), &one.no_loads, &one.solver, 0.0, 1.0, 0.25, false, 0.0, 0.0,
                           std::vector<double>{0.25, 0.5, 0.0, 0.0}, false, false, 1, std::string(), 5, 10, 1e-8);
}

}  // namespace

TEST(CoupledDynamic, LaterIterationsRunNewtonStepsAndTheLastForcesStayInTheLoads) {
    olvex_test::NullWriter w;
    OneNode one;
    std::unique_ptr<DynamicFake> dyn(new_Integrator(&w, one));
    ScriptedInterface s(0);
    s.interface->create_Partition({one.element.get()}, {1, 1, 1, 0}, {1}, {});
    AnalysisCoupledProblems coupled(4, &w, dyn.get(), s.interface.get(), "BLACKBOX");
    s.comm->tags = {2, 1, 3};
    // One node listed three times in the triangle, once in the partition.
    s.comm->forces = {{5, 0, 0}, {7, 0, 0}, {11, 0, 0}};
    coupled.solve_Yourself();

    // Every solve is followed by a subtract, so the next iteration starts from a load without
    // partner forces. Once a step has converged the last forces are added back, because
    // update_Kinematics needs them in the load. The effective right-hand side is computed once per
    // step, before the forces arrive.
    const std::vector<std::string> expected{
        "write_Initial_Configuration", "define_EquationSystem", "compute_GlobalMatrices", "set_Initial_Conditions",
        "check_initalLoad",
        // step 1: tag 2, then tag 1
        "assemble_Load_Vector", "compute_Effective_RHS", "set", "add", "solve", "subtract", "set", "add",
        "solveAdditionalNewtonSteps", "subtract", "add", "update_Kinematics", "write_Time_Step_Results@1",
        // step 2: tag 3
        "assemble_Load_Vector", "compute_Effective_RHS", "set", "add", "solve", "subtract", "add", "update_Kinematics",
        "write_Time_Step_Results@2", "write_Results_And_Restart"};
    EXPECT_EQ(dyn->calls, expected);
    // Step 1 solves with 5, then 5 - 5 + 7 = 7; step 2 starts from zero and solves with 11. The
    // values at the update are those of the last iteration of each step, 7 and 11.
    EXPECT_EQ(dyn->load_at_solve, (std::vector<double>{5, 7, 11}));
    EXPECT_EQ(dyn->load_at_update, (std::vector<double>{7, 11}));
    EXPECT_DOUBLE_EQ(dyn->get_Time(), 0.5);
    EXPECT_EQ(dyn->get_Step(), 2);
}

TEST(CoupledSubspace, TagFiveEndsTheKrylovLoopAndTagTwoThereConvergesTheStep) {
    olvex_test::NullWriter w;
    OneNode one;
    std::unique_ptr<DynamicFake> dyn(new_Integrator(&w, one));
    ScriptedInterface s(0);
    s.interface->create_Partition({one.element.get()}, {1, 1, 1, 0}, {1}, {});
    AnalysisCoupledProblems coupled(4, &w, dyn.get(), s.interface.get(), "SUBSPACE_LP");
    // First iteration: 2 (not converged); Krylov: 5; Newton: 2; Krylov: 2
    // then 5; Newton: 3 (finished).
    s.comm->tags = {2, 5, 2, 2, 5, 3};
    // Forces are used up alternately by the two loops. 1 goes to the first solve, 20 to a Krylov
    // iteration ended by tag 5, and 2 to a Newton step. Tag 2 after 30 asks for another Krylov
    // iteration, which takes 40, and the last Newton step gets 3.
    s.comm->forces = {{1, 0, 0}, {20, 0, 0}, {2, 0, 0}, {30, 0, 0}, {40, 0, 0}, {3, 0, 0}};
    olvex_test::LogCapture log;
    coupled.solve_Yourself();

    const std::vector<std::string> expected{
        "write_Initial_Configuration", "define_EquationSystem", "compute_GlobalMatrices", "set_Initial_Conditions",
        "check_initalLoad", "assemble_Load_Vector", "set", "add", "solve",
        "set_Krylov", "krylov_LP@20.000000",
        "subtract", "set", "add", "solveAdditionalNewtonSteps",
        "set_Krylov", "krylov_LP@30.000000", "set_Krylov", "krylov_LP@40.000000",
        "subtract", "set", "add", "solveAdditionalNewtonSteps", "update_Kinematics", "write_Time_Step_Results@1"};
    EXPECT_EQ(dyn->calls, expected);
    // The Krylov forces 20, 30 and 40 never reach the load vector. Here the subtract comes just
    // before the next forces are set, so after the final Newton step the 3 is still in place for
    // update_Kinematics.
    EXPECT_EQ(dyn->load_at_solve, (std::vector<double>{1, 2, 3}));
    EXPECT_TRUE(log.contains("Olvex - Evaluating Krylov subspace", "info"));
}

TEST(CoupledSubspace, ConvergedTagDuringTheKrylovIterationEndsTheRun) {
    olvex_test::NullWriter w;
    OneNode one;
    std::unique_ptr<DynamicFake> dyn(new_Integrator(&w, one));
    ScriptedInterface s(0);
    s.interface->create_Partition({one.element.get()}, {1, 1, 1, 0}, {1}, {});
    AnalysisCoupledProblems coupled(4, &w, dyn.get(), s.interface.get(), "SUBSPACE_FD");
    // Tag 2 after the first solve leads into the Krylov loop, where tag 1 is then read. The same
    // tag would close a step in the outer loop, but inside the Krylov loop it is refused.
    s.comm->tags = {2, 1};
    OLVEX_EXPECT_FATAL(coupled.solve_Yourself(),
                       "AnalysisCoupledProblems::determineKrylovConvergence Recieved non-valid convergence tag in "
                       "Krylov-Iteration!");
}

TEST(CoupledConstruction, MethodMustSuitTheWrappedAnalysis) {
    olvex_test::NullWriter w;
    Patch p;
    p.comp_Case({p.right_Edge_Load()}, {p.standard_Supports()});
    AnalysisStaGeoLin lin(1, &w, p.domain.get(), p.case_List(), p.solver.get());
    Interface interface(1);
    const std::string head = "Error in CoupledProblems::CoupledProblems:(.|\n)*";
    // The wrapped analysis is a linear static one, which has no Krylov operations, so the subspace
    // method is refused at construction, before anything is sent.
    OLVEX_EXPECT_FATAL(AnalysisCoupledProblems(2, &w, &lin, &interface, "SUBSPACE_LP"),
                       head + "Subspace coupling only valid in combination with dynamic nonlinear GenAlpha method!");
    // Method names are compared with regard to case: "BLACKBOX" is accepted with this same kind of
    // analysis in the tests above, "blackbox" is not.
    OLVEX_EXPECT_FATAL(AnalysisCoupledProblems(2, &w, &lin, &interface, "blackbox"),
                       head + "Unknown coupling method specified - valid are BLACKBOX, SUBSPACE_LP and SUBSPACE_FD!");
}
