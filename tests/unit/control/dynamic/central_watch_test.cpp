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
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using olvex_test::NullWriter;

namespace {

// A spring k between its two nodes (internal force K u) with lumped masses
// m1 and m2 at them.
class MassSpring : public dyn_test::LinearSpring {
public:
    MassSpring(int id, const std::vector<Node*>& nodes, double k, double m1, double m2)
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

// A chain of springs along x, spring i (k, m1, m2) between nodes i and i + 1:
// node 1 held, the others free in x, a constant force 1 at node 2.
struct SpringChain {
    explicit SpringChain(const std::vector<std::array<double, 3>>& springs) : curve(1, 1.0), solver(1) {
        for (size_t i = 0; i <= springs.size(); ++i) nodes.emplace_back(new Node(static_cast<int>(i) + 1, i, 0.0, 0.0));
        std::vector<ElementBasis*> elements;
        for (size_t i = 0; i < springs.size(); ++i) {
            chain.emplace_back(new MassSpring(static_cast<int>(i) + 1, {nodes[i].get(), nodes[i + 1].get()},
                                              springs[i][0], springs[i][1], springs[i][2]));
            elements.push_back(chain.back().get());
        }
        held.reset(new BcDirichletSpcZero(nodes[0].get(), {DISP_X}));
        block.reset(new BcDirichletBlock(1, {held.get()}));
        load.reset(new NodeLoad(1, "FORCE", {nodes[1].get()}, {{1.0, 0.0, 0.0}}, {1.0}, &curve));
        comp_case.reset(new CompCase(1, {}, {}, {load.get()}, {1.0}, {block.get()}));
        domain.reset(new Domain(1, elements));
    }
    LoadCurveConst curve;
    SolverLinDirectSkyCrout solver;
    NullWriter writer;
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::unique_ptr<MassSpring>> chain;
    std::unique_ptr<BcDirichletSpcZero> held;
    std::unique_ptr<BcDirichletBlock> block;
    std::unique_ptr<NodeLoad> load;
    std::unique_ptr<CompCase> comp_case;
    std::unique_ptr<Domain> domain;
};

// Node 1 held, node 2 free in x with k = 1 and m = 1 (omega = 1, limit 2),
// a constant force 1 at node 2.
struct Oscillator : SpringChain {
    Oscillator() : SpringChain({{1.0, 1.0, 1.0}}) {}
};

// Node 1 held; node 2 of mass 1 on a spring k = 1 to it; node 3 of mass
// 1e-12 on a spring 1e-12 to node 2 (its own omega = 1; the model's omega^2
// solve lambda^2 - (2 + 1e-12) lambda + 1 = 0, both within 1e-6 of 1); a
// force 1 at node 2. At dt = 1.2 (omega_max dt = 1.2) the start is stable.
struct LightTip : SpringChain {
    LightTip() : SpringChain({{1.0, 0.0, 1.0}, {1e-12, 0.0, 1e-12}}) {}
};

// Either integrator on the chain with time step dt.
std::unique_ptr<AnalysisDynamicCentralDifferencesBasis> central(bool nonlinear, SpringChain& c, double dt) {
    if (nonlinear)
        return std::make_unique<AnalysisDynamicCentralDifferenes_Nln>(1, &c.writer, c.domain.get(), c.comp_case.get(),
                                                                      &c.solver, 0.0, 1000.0, dt, false, 0.0, 0.0,
                                                                      false, false, 0, "", 5, 50, 1e-12);
    return std::make_unique<AnalysisDynamicCentralDifferences_Lin>(1, &c.writer, c.domain.get(), c.comp_case.get(),
                                                                   &c.solver, 0.0, 1000.0, dt, false, 0.0, 0.0, false,
                                                                   false, 0, "", 5);
}

// Steps 1 .. steps, operation by operation.
void take_Steps(AnalysisDynamicCentralDifferencesBasis& a, int steps) {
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
    take_Steps(a, steps);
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
// the load): the watch lets the stable run go on. From rest (no static
// start) the motion swings about u = 1 with an amplitude of at most 1 /
// sqrt(1 - omega^2 dt^2 / 4) = 3.2 (the discrete scheme's displacement near
// its limit): |u| < 4.2. The light tip of the same mass and stiffness ratio
// at dt = 1.2 (omega dt = 1.2): node 2 swings about u = 1 by at most 1 /
// sqrt(1 - 0.36) = 1.25; the node watch does not end it, whatever the mass
// of node 3.
TEST(CentralWatch, AStableRunGoesOn) {
    for (const bool nonlinear : {false, true})
        for (const bool light : {false, true}) {
            Oscillator o;
            LightTip tip;
            SpringChain& c = light ? static_cast<SpringChain&>(tip) : o;
            auto a = central(nonlinear, c, light ? 1.2 : 1.9);
            a->define_EquationSystem();
            a->compute_GlobalMatrices();
            a->set_Initial_Conditions();
            take_Steps(*a, light ? 400 : 50);
            EXPECT_LT(std::fabs(a->give_Displacement_Vector()->get_Value_At(0)), light ? 2.5 : 5.0) << nonlinear;
        }
}

// Set up and checked at dt = 1.2, then the light spring made 4 times
// stiffer (the model's omega^2 then solve lambda^2 - 5 lambda + 4 = 0 to
// 1e-11: omega = 1 and 2, and 2 dt = 2.4 > 2: the light mode grows by x =
// 3.46 per step, x + 1/x = (2 dt)^2 - 2), the check so bypassed. Node 3
// carries 1e-12 of the mass: the energy balance sees its motion only once
// it is some 1e6 times larger than node 2's. Both integrators must end the
// run naming node 3 and the time step within a few steps.
TEST(CentralWatchDeathTest, ALightNodeThatGrowsIsCaughtWhateverItsMass) {
    for (const bool nonlinear : {false, true}) {
        OLVEX_EXPECT_FATAL(
            {
                LightTip tip;
                auto a = central(nonlinear, tip, 1.2);
                a->define_EquationSystem();
                a->compute_GlobalMatrices();
                a->set_Initial_Conditions();
                tip.chain[1]->set_Stiffness(4e-12);
                a->compute_GlobalMatrices();
                take_Steps(*a, 400);
            },
            "in time step ([3-9]|1[0-9]) \\(t = [0-9.]+\\) node 3 moves in a growing motion of omega = .*above "
            "2/TIMESTEP = 1.66667, and the inertia of K - omega\\^2 M with the stiffness stepped with proves an "
            "eigenfrequency above 2/TIMESTEP.\n.*TIMESTEP = 1.2 is above the true stable limit");
    }
}
