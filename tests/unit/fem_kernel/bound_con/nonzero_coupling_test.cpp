/*
 * Checks two kinds of Dirichlet condition: one that holds DOFs of a node at prescribed values, and
 * one that ties the same DOF type of several nodes to a single equation. The tests work through
 * the nodes: a condition is activated on its DOFs, the equations are numbered, and later calls on
 * a node to store, read or assemble results are passed on to the condition. Activation has to come
 * before numbering, because it decides which DOFs receive an equation of their own. Two tests
 * carry this through to solved spring models with hand-computed answers, and the last ones compare
 * the text written for a restart.
 */
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletMpcCoupling.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcNonZero.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "support/LogCapture.h"
#include "unit/fem_kernel/bound_con/ConditionFixtures.h"

#include <gtest/gtest.h>

using namespace conditions_test;

namespace {
const std::vector<int> DISP_XYZ = {DISP_X, DISP_Y, DISP_Z};
}

// ------------------------------------------------------------ non-zero values

TEST(NonZeroCondition, HeldDofsReadThePrescribedValueUnderEveryKey) {
    Node node(4, 0, 0, 0);
    node.add_Dofs({DISP_X, DISP_Z, ROT_X});
    // ROT_X is held as well but has no entry in the value map, which counts as a prescribed 0.
    BcDirichletSpcNonZero bc(&node, {DISP_Z, ROT_X}, {{DISP_Z, 0.25}});
    bc.activate_Yourself();
    int counter = 0;
    node.set_Equation_Nr(counter);
    EXPECT_EQ(counter, 1);  // only the free DISP_X

    double out = -1.0;
    // The prescribed value does not depend on the result key, so it is found even though nothing
    // was ever stored.
    for (int key : {0, 1, 17, 42}) {
        EXPECT_TRUE(node.get_Dof_Result(key, DISP_Z, out));
        EXPECT_DOUBLE_EQ(out, 0.25);
    }
    EXPECT_TRUE(node.get_Dof_Result(DISP, ROT_X, out));  // listed without a value
    EXPECT_DOUBLE_EQ(out, 0.0);

    // Filled beforehand so that the check proves the call empties the lists. An empty list is how
    // a held DOF says that it takes part in no equation.
    std::vector<int> e = {9};
    std::vector<double> w = {9.0};
    node.get_Eqn_Nr_And_Weight(DISP_Z, e, w);
    EXPECT_TRUE(e.empty());
    EXPECT_TRUE(w.empty());

    // The single entry belongs to the free DISP_X. Neither storing nor assembling may change it on
    // behalf of the held DOFs, and extracting a held DOF from a vector gives 0, not the prescribed
    // 0.25.
    GlobalVectorC v(1);
    v.set_Value_At(0, 3.0);
    node.store_Dof_Results(v, DISP);
    node.assemble_Dof_Results_2_GlobalVector(v, DISP);
    EXPECT_DOUBLE_EQ(v.get_Value_At(0), 3.0);
    EXPECT_DOUBLE_EQ(node.get_Dof(DISP_Z)->extract_Result(v, DISP), 0.0);

    // A type outside the list still enters the map.
    EXPECT_TRUE(bc.set_Prescribed_Value(node.get_Dof(DISP_X), 0, 0.5));
    EXPECT_DOUBLE_EQ(bc.get_Prescribed_Values().at(DISP_X), 0.5);
    EXPECT_EQ(bc.get_Type(), 4);

    // Deactivation detaches the condition from the DOF, which then no longer refers to it.
    bc.deactivate_Yourself();
    EXPECT_FALSE(node.get_Dof(DISP_Z)->has_BCDirichlet());
}

// The copy takes over the DOF types but not the values: the 9.0 entries are replaced by what the
// target node holds under DISP. That is 0.7 for DISP_X and 0 for DISP_Y, whose 0.3 lies under
// another key. Only the first node of the list is used.
TEST(NonZeroCondition, CopyPrescribesTheTargetNodesCurrentDisplacements) {
    Node source(1, 0, 0, 0), target(2, 1, 0, 0), other(3, 2, 0, 0);
    source.add_Dofs(DISP_XYZ);
    target.add_Dofs(DISP_XYZ);
    other.add_Dofs(DISP_XYZ);
    target.get_Dof(DISP_X)->set_Own_Result(DISP, 0.7);
    target.get_Dof(DISP_Y)->set_Own_Result(UPD_REF, 0.3);  // not a displacement
    BcDirichletSpcNonZero bc(&source, {DISP_X, DISP_Y}, {{DISP_X, 9.0}, {DISP_Y, 9.0}});
    // The caller owns the copy. The cast is needed because give_Copy returns the base class.
    std::unique_ptr<BcDirichletSpcNonZero> copy(
        static_cast<BcDirichletSpcNonZero*>(bc.give_Copy({&target, &other})));
    EXPECT_EQ(copy->get_Node(), &target);
    EXPECT_EQ(copy->get_Dof_Types(), (std::vector<int>{DISP_X, DISP_Y}));
    EXPECT_EQ(copy->get_Prescribed_Values(), (std::map<int, double>{{DISP_X, 0.7}, {DISP_Y, 0.0}}));

    // Without a target node there is nothing to copy to, and a target lacking one of the held DOFs
    // is refused as well; both end the run.
    OLVEX_EXPECT_FATAL(bc.give_Copy({}), "Error in BcDirichletSpcNonZero::give_Copy:");
    Node bare(5, 0, 0, 0);
    OLVEX_EXPECT_FATAL(bc.give_Copy({&bare}), "Error in Node::get_Dof:\n.*Wanted Dof is not existing at Node 5");
}

// A prescribed displacement through the static path: node 1 is moved by
// u1 = 0.02 (non-zero condition), node 3 is held (zero condition), node 2
// carries F = 1 between springs k1 = 100 and k2 = 300:
// u2 = (F + k1 u1) / (k1 + k2) = 0.0075.
TEST(NonZeroCondition, PrescribedDisplacementIsMetExactlyInTheSolvedModel) {
    Node n1(1, 0, 0, 0), n2(2, 1, 0, 0), n3(3, 2, 0, 0);
    std::unique_ptr<SpringElement> s1(SpringElement::axial(1, &n1, &n2, DISP_X, 100.0));
    std::unique_ptr<SpringElement> s2(SpringElement::axial(2, &n2, &n3, DISP_X, 300.0));
    Domain domain(1, {s1.get(), s2.get()});
    BcDirichletSpcNonZero moved(&n1, {DISP_X}, {{DISP_X, 0.02}});
    BcDirichletSpcZero held(&n3, {DISP_X});
    // Both conditions must be active before the step, so that nodes 1 and 3 drop out and the only
    // unknown is DISP_X of node 2.
    moved.activate_Yourself();
    held.activate_Yourself();
    LoadCurveConst curve(0, 1.0);
    NodeLoad load(1, "FORCE", {&n2}, {{1.0, 0.0, 0.0}}, {1.0}, &curve);
    load.set_Factor(1.0);
    SolverSandiaLDL solver(1);
    // With one unknown left, the solution is (1 + 100 * 0.02) / 400 = 0.0075. The spring to the
    // moved node adds the 2 to the applied force of 1.
    EXPECT_EQ(static_Step(domain, solver, {&load}), 1);
    EXPECT_DOUBLE_EQ(disp(n1, DISP_X), 0.02);
    EXPECT_NEAR(disp(n2, DISP_X), 0.0075, 1e-15);
    EXPECT_DOUBLE_EQ(disp(n3, DISP_X), 0.0);
    // Started at 1.0, so that the zero expected below can only come from the step itself. The
    // second step begins at the stored solution, which is already in equilibrium.
    double correction = 1.0;
    static_Step(domain, solver, {&load}, &correction);
    EXPECT_NEAR(correction, 0.0, 1e-15);
}

// ------------------------------------------------------------ coupling

TEST(CouplingCondition, CoupledDofsShareOneEquationNumberedOncePerCount) {
    Node a(3, 0, 0, 0), b(8, 1, 0, 0), c(12, 2, 0, 0);
    for (Node* n : {&a, &b, &c}) n->add_Dofs(DISP_XYZ);
    // Nine DOFs need only seven equations: six of their own plus one shared by the three DISP_Z.
    BcDirichletMpcCoupling bc(DISP_Z, {&a, &b, &c});
    bc.activate_Yourself();
    int counter = 0;
    for (Node* n : {&a, &b, &c}) n->set_Equation_Nr(counter);
    // a: X 1, Y 2, Z -> common 3; b: X 4, Y 5; c: X 6, Y 7.
    EXPECT_EQ(counter, 7);
    for (Node* n : {&a, &b, &c}) {
        std::vector<int> e;
        std::vector<double> w;
        n->get_Eqn_Nr_And_Weight(DISP_Z, e, w);
        EXPECT_EQ(e, std::vector<int>{3});
        EXPECT_EQ(w, std::vector<double>{1.0});
    }

    // Renumbering after a reset: the common unknown gets the first number.
    for (Node* n : {&a, &b, &c}) n->reset_Equation_Nr();
    EXPECT_FALSE(bc.is_Numbered());
    counter = 0;
    // The condition can be numbered directly, without a DOF. Done before the nodes, it takes 1,
    // and the six remaining DOFs follow with 2 to 7; the nodes then find it numbered and do not
    // count it again.
    bc.set_Equation_Nr(counter, nullptr);
    for (Node* n : {&a, &b, &c}) n->set_Equation_Nr(counter);
    EXPECT_EQ(counter, 7);
    EXPECT_EQ(bc.get_Eqn_Nr(), 1);
    EXPECT_EQ(bc.get_Type(), 3);
    EXPECT_EQ(bc.get_Nodes(), (std::vector<Node*>{&a, &b, &c}));
}

TEST(CouplingCondition, ResultsAreCommonPlusTheDofsOwn) {
    Node a(1, 0, 0, 0), b(2, 1, 0, 0);
    a.add_Dofs({DISP_X, DISP_Y});
    b.add_Dofs({DISP_X});
    // An own result of a coupled DOF acts as an offset to the shared value: b reads 1.0 + 0.5 =
    // 1.5, while a reads 1.0.
    b.get_Dof(DISP_X)->set_Own_Result(DISP, 0.5);
    BcDirichletMpcCoupling bc(DISP_X, {&a, &b});
    bc.activate_Yourself();
    int counter = 0;
    a.set_Equation_Nr(counter);
    b.set_Equation_Nr(counter);
    ASSERT_EQ(bc.get_Eqn_Nr(), 1);

    GlobalVectorC v(2);
    v.set_Value_At(0, 1.0);
    v.set_Value_At(1, 4.0);
    // Storing through a is enough for b too, since the shared value is kept in the condition.
    // Equation 1 reads entry 0; the 4.0 in entry 1 belongs to a's DISP_Y.
    a.store_Dof_Results(v, DISP);
    double out = 0.0;
    EXPECT_TRUE(a.get_Dof_Result(DISP, DISP_X, out));
    EXPECT_DOUBLE_EQ(out, 1.0);
    EXPECT_TRUE(b.get_Dof_Result(DISP, DISP_X, out));
    EXPECT_DOUBLE_EQ(out, 1.5);
    EXPECT_TRUE(a.get_Dof_Result(UPD_REF, DISP_X, out));  // nothing stored: common 0.0
    EXPECT_DOUBLE_EQ(out, 0.0);
    // DISP_Y is not the coupled type, so the condition reports no result for it, and extracting it
    // through the condition below gives 0.
    EXPECT_FALSE(bc.get_Result_For_Dof(a.get_Dof(DISP_Y), DISP, out));
    EXPECT_DOUBLE_EQ(b.get_Dof(DISP_X)->extract_Result(v, DISP), 1.5);
    EXPECT_DOUBLE_EQ(bc.extract_Result_For_DOF(a.get_Dof(DISP_Y), v, DISP), 0.0);

    // Store then assemble writes the stored value back into the same entry.
    GlobalVectorC back(2);
    // Only the shared 1.0 goes back, without b's offset of 0.5, so storing and assembling are a
    // round trip for the unknown.
    a.assemble_Dof_Results_2_GlobalVector(back, DISP);
    EXPECT_DOUBLE_EQ(back.get_Value_At(0), 1.0);
    // The 8.0 shows that assembling overwrites the entry: with nothing stored under the key, 0 is
    // written instead of the old value being kept.
    back.set_Value_At(0, 8.0);
    bc.assemble_DOF_Results_2_GlobalVector(back, UPD_REF);  // nothing stored under key 0
    EXPECT_DOUBLE_EQ(back.get_Value_At(0), 0.0);
}

// A node without the coupled DOF is warned about and left out, and the run goes on. Activation and
// deactivation both report it, with the same lines; only activation puts its function name in
// front.
TEST(CouplingCondition, MissingDofIsReportedAndTheOthersStayCoupled) {
    olvex_test::LogCapture log;
    Node a(1, 0, 0, 0), b(2, 0, 0, 0);
    a.add_Dofs({DISP_X});
    b.add_Dofs({DISP_Y});
    BcDirichletMpcCoupling bc(DISP_X, {&a, &b});
    const std::vector<std::string> lines = {"Dirichlet BCs were defined at not active DOFs for Node 2.",
                                            "These BCs have been eliminated (computation goes on).",
                                            "Please correct the input for the next time.", ""};
    std::vector<std::string> activation = {"BcDirichletMpcCoupling::activate_Yourself:"};
    activation.insert(activation.end(), lines.begin(), lines.end());
    bc.activate_Yourself();
    EXPECT_EQ(log.messages("warning"), activation);
    EXPECT_EQ(a.get_Dof(DISP_X)->get_BCDirichlet(), &bc);
    // Emptied so that the next comparison sees the messages of the deactivation alone.
    log.clear();
    bc.deactivate_Yourself();
    EXPECT_EQ(log.messages("warning"), lines);
    EXPECT_FALSE(a.get_Dof(DISP_X)->has_BCDirichlet());
    OLVEX_EXPECT_FATAL(bc.give_Copy({&a}),
                       "Error in BcDirichletMpcCoupling:\n.*Function give_Copy not implemented so far! Exit!");
}

// A chain through the static path: node 1 fixed, springs k1, k2, k3 in a row
// to node 4, which carries F; DISP_X of nodes 2 and 3 coupled. Nodes 2 and 3
// move as one, the middle spring carries nothing:
// u2 = u3 = F / k1, u4 = F / k1 + F / k3. Renumbering and solving again
// gives the same answer.
TEST(CouplingCondition, CoupledChainMovesAsOneInTheSolvedModel) {
    Node n1(1, 0, 0, 0), n2(2, 1, 0, 0), n3(3, 2, 0, 0), n4(4, 3, 0, 0);
    std::unique_ptr<SpringElement> s1(SpringElement::axial(1, &n1, &n2, DISP_X, 100.0));
    std::unique_ptr<SpringElement> s2(SpringElement::axial(2, &n2, &n3, DISP_X, 200.0));
    std::unique_ptr<SpringElement> s3(SpringElement::axial(3, &n3, &n4, DISP_X, 400.0));
    Domain domain(1, {s1.get(), s2.get(), s3.get()});
    // Conditions and load come through a load case, as in an analysis.
    BcDirichletSpcZero fixed(&n1, {DISP_X});
    BcDirichletMpcCoupling coupled(DISP_X, {&n2, &n3});
    // A block groups conditions of one kind, and the load case activates both blocks along with
    // the load.
    BcDirichletBlock supports(1, {&fixed}), couplings(2, {&coupled});
    LoadCurveConst curve(0, 1.0);
    NodeLoad load(1, "FORCE", {&n4}, {{1.0, 0.0, 0.0}}, {5.0}, &curve);
    // The 2.0 is the factor of the load, which turns its magnitude of 5 into F = 10. The expected
    // values follow: 10 / 100 = 0.1 for nodes 2 and 3, and a further 10 / 400 = 0.025 for node 4.
    CompCase load_case(1, {}, {}, {&load}, {2.0}, {&supports, &couplings});
    load_case.activate_Yourself();  // F = 2 * 5
    SolverSandiaLDL solver(1);
    for (int run = 0; run < 2; ++run) {
        // Stored results are cleared so that the second run solves from zero again instead of
        // starting at the finished solution.
        for (Node* n : {&n1, &n2, &n3, &n4}) n->get_Dof(DISP_X)->set_Results({});
        // Two unknowns remain: the one shared by nodes 2 and 3, and that of node 4.
        EXPECT_EQ(static_Step(domain, solver, load_case), 2);
        EXPECT_NEAR(disp(n2, DISP_X), 0.1, 1e-14);
        EXPECT_NEAR(disp(n3, DISP_X), 0.1, 1e-14);
        EXPECT_NEAR(disp(n4, DISP_X), 0.1 + 0.025, 1e-14);
    }
}

// ------------------------------------------------------------ restart lines

TEST(ConditionRestart, LinesOfNonZeroAndCouplingBlocks) {
    TempRestartFile restart;
    Node n3(3, 0, 0, 0), n4(4, 0, 0, 0), n8(8, 0, 0, 0), n12(12, 0, 0, 0);
    BcDirichletSpcNonZero a(&n4, {DISP_Z, ROT_X}, {{DISP_Z, 0.25}, {ROT_X, 0.0}});
    // DISP_Y without a value; DISP_X with all its digits (restart numbers read back exactly).
    BcDirichletSpcNonZero b(&n3, {DISP_X, DISP_Y}, {{DISP_X, 0.123456789}});
    BcDirichletSpcNonZero c(&n8, {DISP_Y}, {{DISP_Y, -1.5e-7}});
    BcDirichletBlock nonzero(7, {&a, &b, &c});
    nonzero.write_Restart_Data(restart.file);
    BcDirichletMpcCoupling z(DISP_Z, {&n3, &n8, &n12});
    BcDirichletMpcCoupling single(DISP_X, {&n4});
    BcDirichletBlock mpc(9, {&z, &single});
    mpc.write_Restart_Data(restart.file);
    // Lines keep the order of the conditions in the block, so node 4 comes before node 3. Each
    // block is framed by separators, which is why two of them meet between the blocks.
    EXPECT_EQ(restart.text(), separator() + "BC-DIRICHLET 7 : SPC-NONZERO\n" +
                                  "  NODE  4  DISP_Z = 0.25,    ROT_X = 0\n"
                                  "  NODE  3  DISP_X = 0.123456789,    DISP_Y = 0\n"
                                  "  NODE  8  DISP_Y = -1.5e-07\n" +
                                  separator() + separator() + "BC-DIRICHLET 9 : MPC-COUPLING\n" +
                                  "DOFS =  DISP_Z   NODES=  3, 8, 12\n"
                                  "DOFS =  DISP_X   NODES=  4\n" +
                                  separator());
}

TEST(ConditionRestart, CouplingOfAnInvalidTypeOrWithoutNodes) {
    olvex_test::LogCapture log;
    Node n(1, 0, 0, 0);
    // The constructor accepts the type; it is refused only when the restart line is written and no
    // name can be given for it.
    BcDirichletMpcCoupling bad(11, {&n});
    OLVEX_EXPECT_FATAL(bad.write_Restart_Data(), "BcDirichletMpcCoupling::write_Restart_Data:\n.*Invalid dof_type "
                                                 "detected.");
    TempRestartFile restart;
    // A coupling without nodes is no fatal error: it leaves the file empty and gives a warning.
    BcDirichletMpcCoupling empty(DISP_X, {});
    empty.write_Restart_Data();
    empty.dump_Restart_Data(restart.file);
    EXPECT_EQ(restart.text(), "");
    EXPECT_TRUE(log.contains("Coupling of DISP_X holds no node; it is not written to the restart file.", "warning"));
}
