#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletMpcCoupling.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletRbe.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "support/LogCapture.h"
#include "unit/fem_kernel/bound_con/ConditionFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace conditions_test;

namespace {

const std::vector<int> DISP_XYZ = {DISP_X, DISP_Y, DISP_Z};
const std::vector<int> ALL_SIX = {DISP_X, DISP_Y, DISP_Z, ROT_X, ROT_Y, ROT_Z};

struct Terms {
    std::vector<int> eqns;
    std::vector<double> weights;
};

Terms terms_Of(Node& node, int type) {
    Terms t;
    node.get_Eqn_Nr_And_Weight(type, t.eqns, t.weights);
    return t;
}

int eqn(Node& node, int type) { return node.get_Dof(type)->get_Eqn_Nr(); }

// The six master results under a key.
void set_Master_Results(Node& master, int key, const std::vector<double>& values) {
    for (size_t i = 0; i < values.size(); ++i) master.get_Dof(ALL_SIX[i])->set_Own_Result(key, values[i]);
}

}  // namespace

// Master at the origin, dependent node at (1, 2, 3): u = u_m + theta x d.
TEST(RigidBody, DependentDofsAssembleThroughTheMasterWithLeverArms) {
    RigidBodyPair body(false);
    auto& [master, dep, rbe] = body;
    ASSERT_EQ(master.get_Dofs().size(), 6u);  // the six DOFs are added on activation
    int counter = 0;
    dep.set_Equation_Nr(counter);
    EXPECT_EQ(counter, 6);  // the master's DOFs, numbered through the dependent
    const int ux = eqn(master, DISP_X), uy = eqn(master, DISP_Y), uz = eqn(master, DISP_Z);
    const int rx = eqn(master, ROT_X), ry = eqn(master, ROT_Y), rz = eqn(master, ROT_Z);
    Terms x = terms_Of(dep, DISP_X), y = terms_Of(dep, DISP_Y), z = terms_Of(dep, DISP_Z);
    EXPECT_EQ(x.eqns, (std::vector<int>{ux, ry, rz}));
    EXPECT_EQ(x.weights, (std::vector<double>{1.0, 3.0, -2.0}));
    EXPECT_EQ(y.eqns, (std::vector<int>{uy, rx, rz}));
    EXPECT_EQ(y.weights, (std::vector<double>{1.0, -3.0, 1.0}));
    EXPECT_EQ(z.eqns, (std::vector<int>{uz, rx, ry}));
    EXPECT_EQ(z.weights, (std::vector<double>{1.0, 2.0, -1.0}));
    EXPECT_EQ(rbe.get_Type(), 2);
    EXPECT_EQ(rbe.get_Nodes(), std::vector<Node*>{&master});
}

// Conditions at the master's rotations shape the dependent weights.
TEST(RigidBody, HeldAndCoupledMasterRotations) {
    Node master(10, 0, 0, 0), dep(11, 1, 2, 3), other(12, 5, 5, 5);
    dep.add_Dofs(DISP_XYZ);
    other.add_Dofs({ROT_X});
    BcDirichletRbe rbe(DISP_XYZ, {&dep}, &master);
    rbe.activate_Yourself();
    BcDirichletSpcZero no_rz(&master, {ROT_Z});
    BcDirichletMpcCoupling rx_coupled(ROT_X, {&other, &master});
    no_rz.activate_Yourself();
    rx_coupled.activate_Yourself();
    int counter = 0;
    other.set_Equation_Nr(counter);  // the coupling gets equation 1
    dep.set_Equation_Nr(counter);
    EXPECT_EQ(counter, 5);  // 1 coupling + DISP_X, DISP_Y, DISP_Z, ROT_Y of the master
    Terms x = terms_Of(dep, DISP_X), y = terms_Of(dep, DISP_Y), z = terms_Of(dep, DISP_Z);
    EXPECT_EQ(x.eqns, (std::vector<int>{eqn(master, DISP_X), eqn(master, ROT_Y)}));
    EXPECT_EQ(x.weights, (std::vector<double>{1.0, 3.0}));
    EXPECT_EQ(y.eqns, (std::vector<int>{eqn(master, DISP_Y), 1}));
    EXPECT_EQ(y.weights, (std::vector<double>{1.0, -3.0}));
    EXPECT_EQ(z.eqns, (std::vector<int>{eqn(master, DISP_Z), 1, eqn(master, ROT_Y)}));
    EXPECT_EQ(z.weights, (std::vector<double>{1.0, 2.0, -1.0}));
}

TEST(RigidBody, OwnMasterAtTheCentroidIsRenumberedWithTheDependents) {
    Node a(1, 0, 0, 0), b(2, 2, 0, 0), free_node(3, 9, 9, 9);
    a.add_Dofs(DISP_XYZ);
    b.add_Dofs(DISP_XYZ);
    free_node.add_Dofs({DISP_X});
    BcDirichletRbe rbe(DISP_XYZ, {&a, &b}, nullptr);
    Node* master = rbe.get_Master_Node();
    EXPECT_TRUE(rbe.owns_Master_Node());
    EXPECT_EQ(master->get_ID(), 0);
    EXPECT_EQ(master->get_X(), 1.0);
    EXPECT_EQ(master->get_Y(), 0.0);
    EXPECT_EQ(master->get_Z(), 0.0);
    EXPECT_TRUE(master->get_Dofs().empty());
    rbe.activate_Yourself();
    EXPECT_EQ(master->get_Dofs().size(), 6u);

    int counter = 0;
    a.set_Equation_Nr(counter);
    b.set_Equation_Nr(counter);
    free_node.set_Equation_Nr(counter);
    EXPECT_EQ(counter, 7);
    // The master is in no domain: resetting the dependents' numbers reaches
    // it, so a count in another order hands out each number once.
    for (Node* n : {&a, &b, &free_node}) n->reset_Equation_Nr();
    for (int t : ALL_SIX) EXPECT_EQ(eqn(*master, t), 0);
    counter = 0;
    free_node.set_Equation_Nr(counter);
    a.set_Equation_Nr(counter);
    EXPECT_EQ(counter, 7);
    EXPECT_EQ(eqn(free_node, DISP_X), 1);
    for (int t = 0; t < 6; ++t) EXPECT_EQ(eqn(*master, ALL_SIX[t]), 2 + t);
}

// Master results theta_z = pi/2, lever arm (1, 0, 0): the dependent point
// (1, 0, 0) turns into (0, 1, 0), i.e. DISP_X -1, DISP_Y 1, DISP_Z 0.
TEST(RigidBody, FiniteRotationReadBack) {
    Node master(10, 0, 0, 0), dep(11, 1, 0, 0), far(12, 1, 2, 3);
    dep.add_Dofs(DISP_XYZ);
    far.add_Dofs(DISP_XYZ);
    BcDirichletRbe rbe(DISP_XYZ, {&dep, &far}, &master);
    rbe.activate_Yourself();
    set_Master_Results(master, DISP, {0, 0, 0, 0, 0, M_PI / 2});
    double out = 9.0;
    ASSERT_TRUE(dep.get_Dof_Result(DISP, DISP_X, out));
    EXPECT_NEAR(out, -1.0, 1e-15);
    ASSERT_TRUE(dep.get_Dof_Result(DISP, DISP_Y, out));
    EXPECT_NEAR(out, 1.0, 1e-15);
    ASSERT_TRUE(dep.get_Dof_Result(DISP, DISP_Z, out));
    EXPECT_NEAR(out, 0.0, 1e-15);

    // Each rotation about its own axis, the changes of the lever arm added:
    // compare with the rotation matrices applied one at a time to d.
    const double tx = 0.3, ty = -0.2, tz = 0.5, d[3] = {1, 2, 3};
    set_Master_Results(master, DISP, {0.1, 0.2, 0.3, tx, ty, tz});
    const double Rx_d[3] = {d[0], std::cos(tx) * d[1] - std::sin(tx) * d[2], std::sin(tx) * d[1] + std::cos(tx) * d[2]};
    const double Ry_d[3] = {std::cos(ty) * d[0] + std::sin(ty) * d[2], d[1], -std::sin(ty) * d[0] + std::cos(ty) * d[2]};
    const double Rz_d[3] = {std::cos(tz) * d[0] - std::sin(tz) * d[1], std::sin(tz) * d[0] + std::cos(tz) * d[1], d[2]};
    const double u_m[3] = {0.1, 0.2, 0.3};
    for (int t = 0; t < 3; ++t) {
        const double expected = u_m[t] + (Rx_d[t] - d[t]) + (Ry_d[t] - d[t]) + (Rz_d[t] - d[t]);
        ASSERT_TRUE(far.get_Dof_Result(DISP, t, out));
        EXPECT_NEAR(out, expected, 1e-15) << "DOF type " << t;
    }

    // The master's own DOFs answer with their stored results.
    EXPECT_TRUE(rbe.get_Result_For_Dof(master.get_Dof(ROT_Z), DISP, out));
    EXPECT_DOUBLE_EQ(out, tz);
    Node stranger(13, 0, 0, 0);
    stranger.add_Dofs({DISP_X});
    EXPECT_FALSE(rbe.get_Result_For_Dof(stranger.get_Dof(DISP_X), DISP, out));
}

// Under a key where DISP_Z has no result the reading stops there: u_z and
// all three rotations count as 0.0.
TEST(RigidBody, MissingMasterResultsCountAsZero) {
    RigidBodyPair body(false);
    auto& [master, dep, rbe] = body;
    master.get_Dof(DISP_X)->set_Own_Result(UPD_REF, 0.5);
    master.get_Dof(DISP_Y)->set_Own_Result(UPD_REF, 0.25);
    for (int t : {ROT_X, ROT_Y, ROT_Z}) master.get_Dof(t)->set_Own_Result(UPD_REF, 1.0);
    double out = 9.0;
    EXPECT_TRUE(dep.get_Dof_Result(UPD_REF, DISP_X, out));
    EXPECT_DOUBLE_EQ(out, 0.5);
    EXPECT_TRUE(dep.get_Dof_Result(UPD_REF, DISP_Y, out));
    EXPECT_DOUBLE_EQ(out, 0.25);
    EXPECT_TRUE(dep.get_Dof_Result(UPD_REF, DISP_Z, out));
    EXPECT_DOUBLE_EQ(out, 0.0);
}

TEST(RigidBody, FiniteRotationWeights) {
    RigidBodyPair body(true);
    auto& [master, dep, rbe] = body;
    const double d[3] = {1, 2, 3};
    std::vector<int> e;
    std::vector<double> w;
    OLVEX_EXPECT_FATAL(rbe.calc_Nonlin_Trafo(d, DISP_X, e, w),
                       "Error in BcDirichletRbe::calc_Trafo:\n.*Displacement result is not \\(yet\\) existing at "
                       "master dof.");
    const double tx = 0.3, ty = -0.2, tz = 0.5;
    set_Master_Results(master, DISP, {0, 0, 0, tx, ty, tz});
    rbe.calc_Nonlin_Trafo(d, DISP_Y, e, w);
    EXPECT_EQ(e, (std::vector<int>{eqn(master, DISP_Y), eqn(master, ROT_X), eqn(master, ROT_Z)}));
    ASSERT_EQ(w.size(), 3u);
    EXPECT_DOUBLE_EQ(w[0], 1.0);
    EXPECT_DOUBLE_EQ(w[1], (std::cos(tx) - 1) * 2 - std::sin(tx) * 3);
    EXPECT_DOUBLE_EQ(w[2], (std::cos(tz) - 1) * 2 + std::sin(tz) * 1);
}

// Storing through a dependent stores the master's results; assembling writes
// them back, so the unknowns survive the round trip that nonlinear analyses make.
TEST(RigidBody, StoreExtractAndAssemble) {
    RigidBodyPair body(true);
    auto& [master, dep, rbe] = body;
    GlobalVectorC v(6);
    const double values[6] = {0.1, 0.2, 0.3, 0.01, 0.02, 0.03};
    for (int t = 0; t < 6; ++t) v.set_Value_At(eqn(master, ALL_SIX[t]) - 1, values[t]);
    // Small rotations: u_x = u_mx + theta_y d_z - theta_z d_y.
    EXPECT_NEAR(dep.get_Dof(DISP_X)->extract_Result(v, DISP), 0.1 + 0.02 * 3 - 0.03 * 2, 1e-15);
    EXPECT_NEAR(rbe.extract_Result_For_DOF(master.get_Dof(ROT_Y), v, DISP), 0.02, 1e-15);
    Node stranger(13, 0, 0, 0);
    stranger.add_Dofs({DISP_X});
    OLVEX_EXPECT_FATAL(rbe.extract_Result_For_DOF(stranger.get_Dof(DISP_X), v, DISP),
                       "Error in BcDirichletRbe::extract_Result_For_DOF:\n.*Wanted dof has neither been found at "
                       "master node of RBE b.c.,\n.*nor at any dependent node.");

    dep.store_Dof_Results(v, DISP);
    double out = 0.0;
    for (int t = 0; t < 6; ++t) {
        ASSERT_TRUE(master.get_Dof_Result(DISP, ALL_SIX[t], out));
        EXPECT_DOUBLE_EQ(out, values[t]);
    }
    GlobalVectorC back(6);
    dep.assemble_Dof_Results_2_GlobalVector(back, DISP);
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(back.get_Value_At(i), v.get_Value_At(i));
}

TEST(RigidBody, FailuresAndWarnings) {
    Node master(10, 0, 0, 0), dep(11, 1, 2, 3);
    dep.add_Dofs({DISP_X, DISP_Y, ROT_X});
    olvex_test::LogCapture log;
    BcDirichletRbe rbe({DISP_X, DISP_Z, ROT_X}, {&dep}, &master);
    rbe.activate_Yourself();
    EXPECT_EQ(log.messages("warning"),
              (std::vector<std::string>{"Warning in BcDirichletRbe::activate_Yourself:",
                                        "Dirichlet BCs were defined at not active DOFs for Node 11.",
                                        "These BCs have been eliminated (computation goes on).",
                                        "Please correct the input for the next time.", ""}));
    EXPECT_EQ(dep.get_Dof(ROT_X)->get_BCDirichlet(), &rbe);  // attached, but cannot be assembled
    std::vector<int> e;
    std::vector<double> w;
    OLVEX_EXPECT_FATAL(dep.get_Eqn_Nr_And_Weight(ROT_X, e, w),
                       "Error in BcDirichletRbe::calc_Trafo:\n.*Only translatoric dofs can be coupled via an "
                       "rigid body.");
    double out = 0.0;
    OLVEX_EXPECT_FATAL(dep.get_Dof_Result(DISP, ROT_X, out),
                       "Error in BcDirichletRbe::get_Result_For_Dof:\n.*Only translatoric dofs can be coupled via "
                       "a rigid body so far.");

    // Deactivation leaves the dependent DOFs tied.
    rbe.deactivate_Yourself();
    EXPECT_EQ(dep.get_Dof(DISP_X)->get_BCDirichlet(), &rbe);

    OLVEX_EXPECT_FATAL(rbe.give_Copy({&dep}), "Error in BcDirichletRbe:\n.*Function give_Copy not implemented so far! "
                                              "Exit!");
    OLVEX_EXPECT_FATAL(rbe.write_Restart_Data(), "BcDirichletRbe::write_Restart_Data:\n.*Restart function is not "
                                                 "implemented so far!\n.*Exit!");
    RestartFile file;
    OLVEX_EXPECT_FATAL(rbe.dump_Restart_Data(file), "BcDirichletRbe::dump_Restart_Data:\n.*Restart function is not "
                                                    "implemented so far!\n.*Exit!");
    OLVEX_EXPECT_FATAL(BcDirichletRbe(DISP_XYZ, {}, nullptr), "Rigid body element without master node and without "
                                                               "dependent nodes! Exit!");
    OLVEX_EXPECT_FATAL(BcDirichletRbe(DISP_XYZ, {&dep, &master}, &master), "Master node 10 is also listed as a "
                                                                          "dependent node! Exit!");
    EXPECT_FALSE(rbe.set_Prescribed_Value(dep.get_Dof(DISP_X), 0, 1.0));
}

TEST(RigidBody, MastersChainedInALoopAreRefused) {
    // a's master is b's dependent and b's master is a's dependent.
    Node ma(1, 0, 0, 0), mb(2, 1, 0, 0);
    ma.add_Dofs(DISP_XYZ);
    mb.add_Dofs(DISP_XYZ);
    BcDirichletRbe a(DISP_XYZ, {&mb}, &ma);
    BcDirichletRbe b(DISP_XYZ, {&ma}, &mb);
    a.activate_Yourself();
    OLVEX_EXPECT_FATAL(b.activate_Yourself(), "Error in BcDirichletRbe::activate_Yourself:\n.*Rigid body elements "
                                              "are chained in a loop through master node [12]! Exit!");
}

TEST(RigidBody, ChainedMastersWithoutLoopAreFine) {
    Node ma(1, 0, 0, 0), mb(2, 1, 0, 0), dep(3, 2, 0, 0);
    mb.add_Dofs(DISP_XYZ);
    dep.add_Dofs(DISP_XYZ);
    BcDirichletRbe a(DISP_XYZ, {&mb}, &ma);
    BcDirichletRbe b(DISP_XYZ, {&dep}, &mb);
    a.activate_Yourself();
    b.activate_Yourself();
    EXPECT_EQ(dep.get_Dof(DISP_X)->get_BCDirichlet(), &b);
}

// A DOF a dependent node receives after the condition was built is tied at activation.
TEST(RigidBody, DofsAddedBeforeActivationAreTied) {
    Node master(10, 0, 0, 0), dep(11, 0, 1, 0);
    BcDirichletRbe rbe(DISP_XYZ, {&dep}, &master);
    dep.add_Dofs(DISP_XYZ);
    rbe.activate_Yourself();
    int counter = 0;
    dep.set_Equation_Nr(counter);
    Terms x = terms_Of(dep, DISP_X);
    EXPECT_EQ(x.eqns, (std::vector<int>{eqn(master, DISP_X), eqn(master, ROT_Y), eqn(master, ROT_Z)}));
    EXPECT_EQ(x.weights, (std::vector<double>{1.0, 0.0, -1.0}));
}

namespace {

// Solves the dense n x n system A x = b by Gaussian elimination with partial pivoting.
std::vector<double> dense_Solve(std::vector<std::vector<double>> A, std::vector<double> b) {
    const size_t n = b.size();
    for (size_t c = 0; c < n; ++c) {
        size_t p = c;
        for (size_t r = c + 1; r < n; ++r)
            if (std::fabs(A[r][c]) > std::fabs(A[p][c])) p = r;
        std::swap(A[c], A[p]);
        std::swap(b[c], b[p]);
        for (size_t r = c + 1; r < n; ++r) {
            const double f = A[r][c] / A[c][c];
            for (size_t k = c; k < n; ++k) A[r][k] -= f * A[c][k];
            b[r] -= f * b[c];
        }
    }
    std::vector<double> x(n);
    for (size_t i = n; i-- > 0;) {
        double s = b[i];
        for (size_t k = i + 1; k < n; ++k) s -= A[i][k] * x[k];
        x[i] = s / A[i][i];
    }
    return x;
}

}  // namespace

// Three dependent nodes on grounded springs, tied to an own master at their
// centroid, a force at one of them; solved through the static path. The
// rigid-body motion (u_m, theta) is computed independently from the 6 x 6
// system sum_i T_i^T k_i T_i, T_i = [I | -skew(d_i)], and every dependent
// node follows u = u_m + theta x d. Renumbering and solving again gives the same.
TEST(RigidBody, SolvedModelMovesAsARigidBody) {
    Node a(1, 1, 0, 0), b(2, 0, 2, 0), c(3, 0, 0, 3);
    const double k[3][3] = {{100, 200, 300}, {400, 150, 250}, {350, 120, 500}};
    std::vector<std::unique_ptr<SpringElement>> springs;
    std::vector<ElementBasis*> elements;
    Node* nodes[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        springs.emplace_back(SpringElement::grounded(i + 1, nodes[i], k[i][0], k[i][1], k[i][2]));
        elements.push_back(springs.back().get());
    }
    Domain domain(1, elements);
    BcDirichletRbe rbe(DISP_XYZ, {&a, &b, &c}, nullptr);
    rbe.activate_Yourself();
    Node* m = rbe.get_Master_Node();
    LoadCurveConst curve(0, 1.0);
    const double f[3] = {3.0, -4.0, 12.0};  // at node b, |f| = 13
    NodeLoad load(1, "FORCE", {&b}, {{f[0], f[1], f[2]}}, {13.0}, &curve);
    load.set_Factor(1.0);

    // Independent rigid-body solution about the master at the centroid.
    std::vector<std::vector<double>> K(6, std::vector<double>(6, 0.0));
    std::vector<double> P(6, 0.0);
    double d[3][3];
    for (int i = 0; i < 3; ++i) {
        d[i][0] = nodes[i]->get_X() - m->get_X();
        d[i][1] = nodes[i]->get_Y() - m->get_Y();
        d[i][2] = nodes[i]->get_Z() - m->get_Z();
        // T = [I | -skew(d)]: u = u_m + theta x d = u_m - d x theta.
        double T[3][6] = {{1, 0, 0, 0, d[i][2], -d[i][1]}, {0, 1, 0, -d[i][2], 0, d[i][0]}, {0, 0, 1, d[i][1], -d[i][0], 0}};
        for (int r = 0; r < 6; ++r)
            for (int s = 0; s < 6; ++s)
                for (int t = 0; t < 3; ++t) K[r][s] += T[t][r] * k[i][t] * T[t][s];
        if (i == 1)
            for (int r = 0; r < 6; ++r)
                for (int t = 0; t < 3; ++t) P[r] += T[t][r] * f[t];
    }
    const std::vector<double> q = dense_Solve(K, P);

    SolverSandiaLDL solver(1);
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(static_Step(domain, solver, {&load}), 6);
        for (int t = 0; t < 6; ++t) EXPECT_NEAR(disp(*m, ALL_SIX[t]), q[t], 1e-12) << "master DOF " << t;
        GlobalVectorC U(6);
        m->assemble_Dof_Results_2_GlobalVector(U, DISP);
        for (int i = 0; i < 3; ++i) {
            const double th[3] = {q[3], q[4], q[5]};
            const double expected[3] = {q[0] + th[1] * d[i][2] - th[2] * d[i][1],
                                        q[1] + th[2] * d[i][0] - th[0] * d[i][2],
                                        q[2] + th[0] * d[i][1] - th[1] * d[i][0]};
            for (int t = 0; t < 3; ++t)
                EXPECT_NEAR(nodes[i]->get_Dof(t)->extract_Result(U, DISP), expected[t], 1e-12);
        }
        for (int t = 0; t < 6; ++t) m->get_Dof(ALL_SIX[t])->set_Results({});
    }
}
