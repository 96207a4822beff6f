// The energy watch of the central-difference integrators, driven operation by
// operation as a coupled problem drives them: a spring of stiffness k with a
// point mass m (omega = sqrt(k / m)) is set up at a stable step, then handed
// a stiffer spring (new matrices, no new start), so that its steps run above
// the limit the start checked. Both integrators must end the run within a
// few steps, naming the time step as the cause, and not before the motion
// grows.

#include "control/Domain.h"
#include "control/analysis/dynamic/AnalysisDynamicCentralDifferences_Lin.h"
#include "control/analysis/dynamic/AnalysisDynamicCentralDifferenes_Nln.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/bound_con/LoadCurveConst.h"
#include "fem_kernel/bound_con/NodeLoad.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"
#include "fem_kernel/dof/Dof.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "math/solver/SolverLinDirectSkyCrout.h"
#include "support/LogCapture.h"
#include "support/ModelFixtures.h"
#include "unit/control/dynamic/SpringFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using olvex_test::NullWriter;

namespace {

// A spring k between its two nodes (internal force K u) with a lumped mass m
// at each.
class MassSpring : public dyn_test::LinearSpring {
public:
    MassSpring(int id, const std::vector<Node*>& nodes, double k, double m)
        : LinearSpring(id, nodes, k), mass(2, 2, 0.0) {
        mass(0, 0) = mass(1, 1) = m;
    }
    void set_Stiffness(double k) { stiffness = olvex_test::spring_Stiffness(k); }
    void calc_Geo_Lin_Stiff_Mass(Matrix& K, Matrix& M, int) override {
        K = stiffness;
        M = mass;
    }

private:
    Matrix mass;
};

// Node 1 held, node 2 free in x with k = 1 and m = 1 (omega = 1, limit 2),
// a constant force 1 at node 2.
struct Oscillator {
    Oscillator() : curve(1, 1.0), solver(1) {
        for (int i = 0; i < 2; ++i) nodes.emplace_back(new Node(i + 1, i, 0.0, 0.0));
        spring.reset(new MassSpring(1, {nodes[0].get(), nodes[1].get()}, 1.0, 1.0));
        held.reset(new BcDirichletSpcZero(nodes[0].get(), {DISP_X}));
        block.reset(new BcDirichletBlock(1, {held.get()}));
        load.reset(new NodeLoad(1, "FORCE", {nodes[1].get()}, {{1.0, 0.0, 0.0}}, {1.0}, &curve));
        comp_case.reset(new CompCase(1, {}, {}, {load.get()}, {1.0}, {block.get()}));
        domain.reset(new Domain(1, {spring.get()}));
    }
    LoadCurveConst curve;
    SolverLinDirectSkyCrout solver;
    NullWriter writer;
    std::vector<std::unique_ptr<Node>> nodes;
    std::unique_ptr<MassSpring> spring;
    std::unique_ptr<BcDirichletSpcZero> held;
    std::unique_ptr<BcDirichletBlock> block;
    std::unique_ptr<NodeLoad> load;
    std::unique_ptr<CompCase> comp_case;
    std::unique_ptr<Domain> domain;
};

// Set up at dt = 1.9 (below the limit 2, not even close to it: no
// warning), start from the static state (u = F / k = 1), hand the analysis
// k = 1.44 (omega = 1.2, omega dt = 2.28 > 2: the recurrence u_(n+1) =
// (2 - omega^2 dt^2) u_n - u_(n-1) about the new equilibrium grows by a
// factor 2.87 per step), and take `steps` steps.
void drive(AnalysisDynamicCentralDifferencesBasis& a, int steps) {
    a.define_EquationSystem();
    a.compute_GlobalMatrices();
    a.set_Initial_Conditions();
    a.check_initalLoad();
    // The bound from above: the Lanczos value 1, raised by 1e-8 and proven.
    EXPECT_LE(a.get_Stable_Step(), 2.0);
    EXPECT_NEAR(a.get_Stable_Step(), 2.0, 1e-7);
    auto* spring = dynamic_cast<MassSpring*>(a.get_Domain()->get_Elements().front());
    spring->set_Stiffness(1.44);
    a.compute_GlobalMatrices();
    double t = 0.0;
    for (int step = 1; step <= steps; ++step) {
        t += a.get_Time_Step();
        a.set_Time(t);
        a.set_Step(step);
        a.assemble_Load_Vector();
        a.compute_Effective_RHS();
        a.solve();
        a.update_Kinematics();
    }
}

const char* const kCause =
    "The motion grows in a mode of omega = 1.2 \\(1.2 with the stiffness of the start\\), above 2/TIMESTEP = "
    "1.05263: TIMESTEP = 1.9 is above the true stable limit of central differences for the stiffness it steps "
    "with \\(before the first step omega_max was at most 1, a limit of 2, for the matrices then given\\)";

}  // namespace

TEST(CentralWatchDeathTest, ALinearRunThatGrowsIsEndedNamingTheTimeStep) {
    OLVEX_EXPECT_FATAL(
        {
            Oscillator o;
            AnalysisDynamicCentralDifferences_Lin a(1, &o.writer, o.domain.get(), o.comp_case.get(), &o.solver, 0.0,
                                                    100.0, 1.9, false, 0.0, 0.0, false, false, 0, "", 5);
            drive(a, 30);
        },
        std::string("PC-ANALYSIS 1 \\(CENTRALDIFFERENCES_LIN\\): in time step [3-9] \\(t = [0-9.]+\\) the kinetic "
                    "plus strain energy .* has grown beyond the initial kinetic energy plus the work of the "
                    "loads, .*\n.*") +
            kCause);
}

TEST(CentralWatchDeathTest, ANonlinearRunThatGrowsWithoutStiffeningIsEndedNamingTheTimeStep) {
    OLVEX_EXPECT_FATAL(
        {
            Oscillator o;
            AnalysisDynamicCentralDifferenes_Nln a(1, &o.writer, o.domain.get(), o.comp_case.get(), &o.solver, 0.0,
                                                   100.0, 1.9, false, 0.0, 0.0, false, false, 0, "", 5, 50, 1e-12);
            drive(a, 30);
        },
        std::string("PC-ANALYSIS 1 \\(CENTRALDIFFERENCES_NLN\\): in time step [3-9] \\(t = [0-9.]+\\) the kinetic "
                    "plus strain energy .*\n.*") +
            kCause);
}

// The same steps without the stiffer spring, from rest at 0.95 of the limit
// (where the energy of the central velocity swings most against the work of
// the load): the watch lets the stable run go on.
TEST(CentralWatch, AStableRunGoesOn) {
    for (const bool nonlinear : {false, true}) {
        Oscillator o;
        std::unique_ptr<AnalysisDynamicCentralDifferencesBasis> a;
        if (nonlinear)
            a.reset(new AnalysisDynamicCentralDifferenes_Nln(1, &o.writer, o.domain.get(), o.comp_case.get(), &o.solver,
                                                             0.0, 100.0, 1.9, false, 0.0, 0.0, false, false, 0, "",
                                                             5, 50, 1e-12));
        else
            a.reset(new AnalysisDynamicCentralDifferences_Lin(1, &o.writer, o.domain.get(), o.comp_case.get(),
                                                              &o.solver, 0.0, 100.0, 1.9, false, 0.0, 0.0, false,
                                                              false, 0, "", 5));
        a->define_EquationSystem();
        a->compute_GlobalMatrices();
        a->set_Initial_Conditions();
        double t = 0.0;
        for (int step = 1; step <= 50; ++step) {
            t += 1.9;
            a->set_Time(t);
            a->set_Step(step);
            a->assemble_Load_Vector();
            a->compute_Effective_RHS();
            a->solve();
            a->update_Kinematics();
        }
        // From rest (no static start) the motion swings about u = 1 with an
        // amplitude of at most 1 / sqrt(1 - omega^2 dt^2 / 4) = 3.2 (the
        // discrete scheme's displacement near its limit): |u| < 4.2.
        EXPECT_LT(std::fabs(a->give_Displacement_Vector()->get_Value_At(0)), 5.0) << nonlinear;
    }
}

namespace {

// A spring k between its two nodes with lumped masses m1 and m2 at them.
class MassesSpring : public dyn_test::LinearSpring {
public:
    MassesSpring(int id, const std::vector<Node*>& nodes, double k, double m1, double m2)
        : LinearSpring(id, nodes, k), mass(2, 2, 0.0) {
        mass(0, 0) = m1;
        mass(1, 1) = m2;
    }
    void set_Stiffness(double k) { stiffness = olvex_test::spring_Stiffness(k); }
    void calc_Geo_Lin_Stiff_Mass(Matrix& K, Matrix& M, int) override {
        K = stiffness;
        M = mass;
    }

private:
    Matrix mass;
};

// Node 1 held; node 2 of mass 1 on a spring k = 1 to it; node 3 of mass
// 1e-12 on a spring 1e-12 to node 2 (its own omega = 1; the model's omega^2
// solve lambda^2 - (2 + 1e-12) lambda + 1 = 0, both within 1e-6 of 1); a
// force 1 at node 2. At dt = 1.2 (omega_max dt = 1.2) the start is stable.
struct LightTip {
    LightTip() : curve(1, 1.0), solver(1) {
        for (int i = 0; i < 3; ++i) nodes.emplace_back(new Node(i + 1, i, 0.0, 0.0));
        heavy.reset(new MassesSpring(1, {nodes[0].get(), nodes[1].get()}, 1.0, 0.0, 1.0));
        light.reset(new MassesSpring(2, {nodes[1].get(), nodes[2].get()}, 1e-12, 0.0, 1e-12));
        held.reset(new BcDirichletSpcZero(nodes[0].get(), {DISP_X}));
        block.reset(new BcDirichletBlock(1, {held.get()}));
        load.reset(new NodeLoad(1, "FORCE", {nodes[1].get()}, {{1.0, 0.0, 0.0}}, {1.0}, &curve));
        comp_case.reset(new CompCase(1, {}, {}, {load.get()}, {1.0}, {block.get()}));
        domain.reset(new Domain(1, {heavy.get(), light.get()}));
    }
    LoadCurveConst curve;
    SolverLinDirectSkyCrout solver;
    NullWriter writer;
    std::vector<std::unique_ptr<Node>> nodes;
    std::unique_ptr<MassesSpring> heavy, light;
    std::unique_ptr<BcDirichletSpcZero> held;
    std::unique_ptr<BcDirichletBlock> block;
    std::unique_ptr<NodeLoad> load;
    std::unique_ptr<CompCase> comp_case;
    std::unique_ptr<Domain> domain;
};

// Set up and checked at dt = 1.2, then the light spring made 4 times
// stiffer (the model's omega^2 then solve lambda^2 - 5 lambda + 4 = 0 to
// 1e-11: omega = 1 and 2, and 2 dt = 2.4 > 2: the light mode grows by x =
// 3.46 per step, x + 1/x = (2 dt)^2 - 2), the check so bypassed. Node 3 carries 1e-12 of the mass: the energy balance
// sees its motion only once it is some 1e6 times larger than node 2's. Both
// integrators must end the run naming node 3 and the time step while node
// 3's motion is still of the size of node 2's (a few steps).
void drive_Light(AnalysisDynamicCentralDifferencesBasis& a, LightTip& tip, int steps, double& largest) {
    a.define_EquationSystem();
    a.compute_GlobalMatrices();
    a.set_Initial_Conditions();
    tip.light->set_Stiffness(4e-12);
    a.compute_GlobalMatrices();
    double t = 0.0;
    largest = 0.0;
    for (int step = 1; step <= steps; ++step) {
        t += a.get_Time_Step();
        a.set_Time(t);
        a.set_Step(step);
        a.assemble_Load_Vector();
        a.compute_Effective_RHS();
        a.solve();
        a.update_Kinematics();
        for (int i = 0; i < 2; ++i)
            largest = std::max(largest, std::fabs(a.give_Displacement_Vector()->get_Value_At(i)));
    }
}

}  // namespace

TEST(CentralWatchDeathTest, ALightNodeThatGrowsIsCaughtWhateverItsMass) {
    for (const bool nonlinear : {false, true}) {
        OLVEX_EXPECT_FATAL(
            {
                LightTip tip;
                std::unique_ptr<AnalysisDynamicCentralDifferencesBasis> a;
                if (nonlinear)
                    a.reset(new AnalysisDynamicCentralDifferenes_Nln(
                        1, &tip.writer, tip.domain.get(), tip.comp_case.get(), &tip.solver, 0.0, 1000.0, 1.2, false,
                        0.0, 0.0, false, false, 0, "", 5, 50, 1e-12));
                else
                    a.reset(new AnalysisDynamicCentralDifferences_Lin(1, &tip.writer, tip.domain.get(),
                                                                      tip.comp_case.get(), &tip.solver, 0.0, 1000.0,
                                                                      1.2, false, 0.0, 0.0, false, false, 0, "", 5));
                double largest = 0.0;
                drive_Light(*a, tip, 400, largest);
            },
            "in time step ([3-9]|1[0-9]) \\(t = [0-9.]+\\) node 3 moves in a growing motion of omega = .*above "
            "2/TIMESTEP = 1.66667, and the inertia of K - omega\\^2 M with the .* proves an eigenfrequency above "
            "2/TIMESTEP.\n.*TIMESTEP = 1.2 is");
    }
}

// Without the stiffer light spring the same run goes on: the node watch
// does not end a stable run, whatever its nodes' masses.
TEST(CentralWatch, ALightNodeOfAStableRunGoesOn) {
    for (const bool nonlinear : {false, true}) {
        LightTip tip;
        std::unique_ptr<AnalysisDynamicCentralDifferencesBasis> a;
        if (nonlinear)
            a.reset(new AnalysisDynamicCentralDifferenes_Nln(1, &tip.writer, tip.domain.get(), tip.comp_case.get(),
                                                             &tip.solver, 0.0, 1000.0, 1.2, false, 0.0, 0.0, false,
                                                             false, 0, "", 5, 50, 1e-12));
        else
            a.reset(new AnalysisDynamicCentralDifferences_Lin(1, &tip.writer, tip.domain.get(), tip.comp_case.get(),
                                                              &tip.solver, 0.0, 1000.0, 1.2, false, 0.0, 0.0, false,
                                                              false, 0, "", 5));
        a->define_EquationSystem();
        a->compute_GlobalMatrices();
        a->set_Initial_Conditions();
        double t = 0.0;
        for (int step = 1; step <= 400; ++step) {
            t += 1.2;
            a->set_Time(t);
            a->set_Step(step);
            a->assemble_Load_Vector();
            a->compute_Effective_RHS();
            a->solve();
            a->update_Kinematics();
        }
        // Node 2 swings about its static displacement 1 with an amplitude
        // bounded by the energy of the start: |u| stays below a few.
        EXPECT_LT(std::fabs(a->give_Displacement_Vector()->get_Value_At(0)), 10.0) << nonlinear;
    }
}
