// Linear statics on membrane patches: displacements, stresses and support
// forces against the closed-form uniform-stress solution, load cases,
// prescribed values, renumbering and the stage counter.

#include "unit/control/sta_geo_lin/StaticsFixtures.h"

#include "control/mesh_regularization/MeshRegularBasis.h"
#include "fem_kernel/bound_con/ElementLoadGeneralDead.h"
#include "fem_kernel/bound_con/ElementLoadGeneralPres.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace statics_test;

namespace {

const std::set<int> kAllResults = {0, 1, 2, 3, 4, 6, 7};

// Uniaxial tension sigma_x = 0.1 with E = 1000, nu = 0.3.
const double kEpsX = 1e-4, kEpsY = -3e-5;

void expect_Uniaxial_Field(const Patch& p, double tol) {
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const Node* n = p.grid[i][j];
            EXPECT_NEAR(p.disp(i, j, DISP_X), kEpsX * n->get_X(), tol) << "node " << n->get_ID();
            EXPECT_NEAR(p.disp(i, j, DISP_Y), kEpsY * n->get_Y(), tol) << "node " << n->get_ID();
            EXPECT_NEAR(p.disp(i, j, DISP_Z), 0.0, tol);
        }
}

// The reported stress is the Cauchy stress of the Green-Lagrange strain on the
// displaced geometry, so it matches the linear value to O(strain) = 1e-4
// relative.
void expect_Uniaxial_Stresses(const RecordingWriter& w, int step) {
    int rows = 0;
    for (const auto& r : w.gp_results) {
        if (r.step != step) continue;
        ASSERT_EQ(r.kinds, (std::vector<int>{0, 1, 3, 6, 7, 9}));
        ASSERT_EQ(r.points, 4);
        for (size_t g = 0; g < r.values.size1(); ++g, ++rows) {
            EXPECT_NEAR(r.values(g, 0), 0.1, 3e-5);
            EXPECT_NEAR(r.values(g, 1), 0.0, 3e-5);
            EXPECT_NEAR(r.values(g, 2), 0.0, 3e-5);
        }
    }
    EXPECT_EQ(rows, 16);
}

double left_Edge_Support_Sum(const RecordingWriter& w, const Patch& p, int step, size_t component) {
    double sum = 0.0;
    for (int j = 0; j < 3; ++j) {
        const std::vector<double> f = w.node_Value("Support Force", step, p.grid[0][j]->get_ID());
        EXPECT_EQ(f.size(), 3u);
        if (f.size() == 3) sum += f[component];
    }
    return sum;
}

}  // namespace

TEST(StaGeoLin, PatchTestOnRegularAndDistortedMeshes) {
    for (bool distort : {false, true}) {
        Patch p(distort);
        p.comp_Case({p.right_Edge_Load()}, {p.standard_Supports()});
        RecordingWriter w(kAllResults);
        AnalysisStaGeoLin a(1, &w, p.domain.get(), p.case_List(), p.solver.get());
        olvex_test::LogCapture log;
        a.solve_Yourself();
        EXPECT_EQ(a.get_Status(), 6);
        expect_Uniaxial_Field(p, 1e-12);
        EXPECT_NEAR(p.disp(2, 1, DISP_X), 1e-4, 1e-12);
        EXPECT_NEAR(p.disp(1, 2, DISP_Y), -3e-5, 1e-12);
        expect_Uniaxial_Stresses(w, 0);
        // Written displacements equal the stored ones.
        const std::vector<double> u = w.node_Value("Displacement", 0, p.grid[2][2]->get_ID());
        ASSERT_EQ(u.size(), 3u);
        EXPECT_NEAR(u[0], 1e-4, 1e-12);
        EXPECT_NEAR(u[1], -3e-5, 1e-12);
        // Support forces of the left edge balance the load.
        EXPECT_NEAR(left_Edge_Support_Sum(w, p, 0, 0), -0.01, 1e-12);
        EXPECT_NEAR(left_Edge_Support_Sum(w, p, 0, 1), 0.0, 1e-12);
        EXPECT_EQ(w.node_geometry, 9);
        EXPECT_EQ(w.element_topology, 4);
        const std::vector<std::string> info = log.messages("info");
        ASSERT_FALSE(info.empty());
        EXPECT_EQ(info.front(), "AnalysisStaGeoLin: starting static linear analysis.");
        EXPECT_TRUE(log.contains("AnalysisStaGeoLin: static linear analysis finished!", "info"));
        EXPECT_TRUE(log.contains("Summation of Support Forces", "info"));
        EXPECT_TRUE(log.contains("      F_x          |      F_y         |        F_z", "info"));
    }
}

// Every edge node held: the prestress is in equilibrium at the free centre
// node, nothing moves, and every point writes the prestress. (On the
// standard supports the free edges would give way under the prestress.)
TEST(StaGeoLin, PrestressOnlyReportsThePrestress) {
    Patch p(false, 5.0, 3.0, 0.0);
    std::vector<BcDirichletBasis*> edges;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            std::vector<int> types{DISP_Z};
            if (i != 1 || j != 1) types = {DISP_X, DISP_Y, DISP_Z};
            p.conditions.emplace_back(new BcDirichletSpcZero(p.grid[i][j], types));
            edges.push_back(p.conditions.back().get());
        }
    p.blocks.emplace_back(new BcDirichletBlock(1, edges));
    p.comp_Case({}, {p.blocks.back().get()});
    RecordingWriter w({7});
    AnalysisStaGeoLin a(1, &w, p.domain.get(), p.case_List(), p.solver.get());
    a.solve_Yourself();
    ASSERT_EQ(w.gp_results.size(), 4u);
    for (const auto& r : w.gp_results)
        for (size_t g = 0; g < r.values.size1(); ++g) {
            EXPECT_NEAR(r.values(g, 0), 5.0, 1e-12);
            EXPECT_NEAR(r.values(g, 1), 3.0, 1e-12);
            EXPECT_NEAR(r.values(g, 2), 0.0, 1e-12);
            EXPECT_NEAR(r.values(g, 3), 5.0, 1e-12);
            EXPECT_NEAR(r.values(g, 4), 3.0, 1e-12);
            EXPECT_NEAR(r.values(g, 5), 4.358899, 1e-6);
        }
}

TEST(StaGeoLin, PrescribedRightEdgeGivesTheSameFieldAndSupportForces) {
    Patch p;
    BcDirichletBlock* held = p.standard_Supports();
    BcDirichletBlock* pulled = p.prescribed({p.grid[2][0], p.grid[2][1], p.grid[2][2]}, DISP_X, {1e-4, 1e-4, 1e-4});
    p.comp_Case({}, {held, pulled});
    RecordingWriter w(kAllResults);
    AnalysisStaGeoLin a(1, &w, p.domain.get(), p.case_List(), p.solver.get());
    a.solve_Yourself();
    expect_Uniaxial_Field(p, 1e-12);
    EXPECT_NEAR(left_Edge_Support_Sum(w, p, 0, 0), -0.01, 1e-12);
    expect_Uniaxial_Stresses(w, 0);
    // The output shows the prescribed value at the held DOFs.
    EXPECT_NEAR(w.node_Value("Displacement", 0, p.grid[2][1]->get_ID()).at(0), 1e-4, 1e-15);
}

TEST(StaGeoLin, PureShearPatchGivesTauEqualsGGamma) {
    // Every boundary node prescribed on u = gamma/2 (y, x); the interior node
    // is free and must follow the same field.
    Patch p(true);
    const double gamma = 2e-5;
    std::vector<BcDirichletBasis*> z;
    std::vector<Node*> boundary;
    std::vector<double> ux, uy;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            Node* n = p.grid[i][j];
            p.conditions.emplace_back(new BcDirichletSpcZero(n, {DISP_Z}));
            z.push_back(p.conditions.back().get());
            if (i == 1 && j == 1) continue;
            boundary.push_back(n);
            ux.push_back(0.5 * gamma * n->get_Y());
            uy.push_back(0.5 * gamma * n->get_X());
        }
    p.blocks.emplace_back(new BcDirichletBlock(10, z));
    BcDirichletBlock* bx = p.prescribed(boundary, DISP_X, ux);
    BcDirichletBlock* by = p.prescribed(boundary, DISP_Y, uy);
    p.comp_Case({}, {p.blocks[0].get(), bx, by});
    RecordingWriter w({7});
    AnalysisStaGeoLin a(1, &w, p.domain.get(), p.case_List(), p.solver.get());
    a.solve_Yourself();
    EXPECT_NEAR(p.disp(1, 1, DISP_X), 0.5 * gamma * 0.42, 1e-14);
    EXPECT_NEAR(p.disp(1, 1, DISP_Y), 0.5 * gamma * 0.6, 1e-14);
    const double G = membrane_test::shear_Modulus(1000.0, 0.3);
    ASSERT_EQ(w.gp_results.size(), 4u);
    for (const auto& r : w.gp_results)
        for (size_t g = 0; g < r.values.size1(); ++g) EXPECT_NEAR(std::fabs(r.values(g, 2)), G * gamma, 1e-6 * G * gamma);
}

TEST(StaGeoLin, TwoLoadCasesEachGetTheirOwnDisplacementsAndLoads) {
    Patch p;
    BcDirichletBlock* held = p.standard_Supports();
    NodeLoad* pull = p.right_Edge_Load();
    p.comp_Case({pull}, {held});
    // Case 2: the same edge load pushing twice as hard, plus a dead load in
    // -z that the z supports carry.
    std::vector<ElementBasis*> all = p.model.elements;
    ElementLoadGeneralDead dead(1, nullptr, all, {0, 0, -1}, 9.81);
    p.comp_Case({pull}, {held}, {&dead}, -2.0);
    RecordingWriter w(kAllResults);
    AnalysisStaGeoLin a(1, &w, p.domain.get(), p.case_List(), p.solver.get());
    a.solve_Yourself();
    const int corner = p.grid[2][2]->get_ID();
    const std::vector<double> u0 = w.node_Value("Displacement", 0, corner);
    const std::vector<double> u1 = w.node_Value("Displacement", 1, corner);
    ASSERT_EQ(u0.size(), 3u);
    ASSERT_EQ(u1.size(), 3u);
    EXPECT_NEAR(u0[0], 1e-4, 1e-12);
    EXPECT_NEAR(u0[1], -3e-5, 1e-12);
    EXPECT_NEAR(u1[0], -2e-4, 1e-12);
    EXPECT_NEAR(u1[1], 6e-5, 1e-12);
    // z reactions: none in case 1, the whole dead load (rho t A g) in case 2.
    double z0 = 0.0, z1 = 0.0;
    for (Node* n : p.model.nodes) {
        z0 += w.node_Value("Support Force", 0, n->get_ID()).at(2);
        z1 += w.node_Value("Support Force", 1, n->get_ID()).at(2);
    }
    EXPECT_NEAR(z0, 0.0, 1e-12);
    EXPECT_NEAR(z1, p.model.rho * p.model.t * 1.0 * 9.81, 1e-12);
    // Afterwards the DOFs hold the last case.
    EXPECT_NEAR(p.disp(2, 2, DISP_X), -2e-4, 1e-12);
    // Strain energies 0.5 F u of both cases: 0.5e-6 and 2e-6.
    EXPECT_NEAR(a.calc_Strain_Energy(), 0.5 * 0.01 * 1e-4 * 5, 1e-14);
}

TEST(StaGeoLin, ASecondAnalysisOnTheSameDomainNumbersAllEquations) {
    Patch p;
    p.comp_Case({p.right_Edge_Load()}, {p.standard_Supports()});
    RecordingWriter w({});
    AnalysisStaGeoLin first(1, &w, p.domain.get(), p.case_List(), p.solver.get());
    first.solve_Yourself();
    const int equations = p.solver->get_Num_Equations();
    EXPECT_EQ(equations, 9 * 3 - 9 - 3 - 1);
    SolverSandiaLDL other_solver(2);
    AnalysisStaGeoLin second(2, &w, p.domain.get(), p.case_List(), &other_solver);
    second.solve_Yourself();
    EXPECT_EQ(other_solver.get_Num_Equations(), equations);
    expect_Uniaxial_Field(p, 1e-12);
}

// Two analyses of the same patch, the second with the right edge also held
// in x: asked for a result right after the other one solved, each answers
// with its own supports, equations and displacements, without being told.
TEST(StaGeoLin, AnAnalysisAskedAfterAnotherAnswersWithItsOwnSystem) {
    Patch p;
    NodeLoad* pull = p.right_Edge_Load();
    BcDirichletBlock* held = p.standard_Supports();
    CompCase* free_edge = p.comp_Case({pull}, {held});
    std::vector<BcDirichletBasis*> right;
    for (int j = 0; j < 3; ++j) {
        p.conditions.emplace_back(new BcDirichletSpcZero(p.grid[2][j], {DISP_X}));
        right.push_back(p.conditions.back().get());
    }
    p.blocks.emplace_back(new BcDirichletBlock(9, right));
    BcDirichletBlock* right_held = p.blocks.back().get();
    BcDirichletBlock* also_held = p.standard_Supports();
    CompCase* held_edge = p.comp_Case({pull}, {also_held, right_held});
    RecordingWriter w({});
    // One solver for both, as two PC-ANALYSIS blocks naming one PC-SOLVER.
    AnalysisStaGeoLin free(1, &w, p.domain.get(), {free_edge}, p.solver.get());
    AnalysisStaGeoLin fixed(2, &w, p.domain.get(), {held_edge}, p.solver.get());
    free.solve_Yourself();
    fixed.solve_Yourself();
    EXPECT_NEAR(p.disp(1, 1, DISP_X), 0.0, 1e-15);  // the held edge's state
    EXPECT_FALSE(free.holds_Equation_System());
    // The stress of the free analysis: sigma_x = 0.1 from its own
    // displacements (the held edge's state would give none).
    AnalysisStaGeoLin::Matrix stresses;
    std::vector<int> codes;
    free.comp_Element_Stress(stresses, codes, p.model.elements[0]);
    EXPECT_TRUE(free.holds_Equation_System());
    ASSERT_GT(stresses.size1(), 0u);
    for (size_t g = 0; g < stresses.size1(); ++g) EXPECT_NEAR(stresses(g, 0), 0.1, 3e-5);
    expect_Uniaxial_Field(p, 1e-12);
    EXPECT_NEAR(free.calc_Strain_Energy(), 0.5 * 0.01 * 1e-4 * 1, 1e-14);
    // And back: the held analysis' own state, the edge not moving.
    std::vector<GlobalVectorBasis*> rhs = fixed.give_New_Global_Vectors(1), solution = fixed.give_New_Global_Vectors(1);
    EXPECT_EQ(rhs.front()->get_Size(), 9 * 3 - 9 - 3 - 1 - 3);
    EXPECT_NEAR(p.disp(2, 1, DISP_X), 0.0, 1e-15);
    for (GlobalVectorBasis* v : rhs) delete v;
    for (GlobalVectorBasis* v : solution) delete v;
}

TEST(StaGeoLin, StatusOperationsRedoOnlyTheMissingSteps) {
    Patch p;
    p.comp_Case({p.right_Edge_Load()}, {p.standard_Supports()});
    RecordingWriter w({2, 7});
    AnalysisStaGeoLin a(1, &w, p.domain.get(), p.case_List(), p.solver.get());
    a.solve_Yourself();
    const size_t written = w.node_results.size();
    // Status 6: nothing to do.
    a.write_Results(&w, 5, "again", 0);
    EXPECT_EQ(w.node_results.size(), written);
    // Only the loads changed: new load vectors and solution, same stiffness.
    a.set_Status_2_RHS_Changed();
    EXPECT_EQ(a.get_Status(), 3);
    p.node_loads[0]->set_Factor(2.0);  // reset by the analysis: the load case sets its own factor
    // A spring added to the matrix stays: the stiffness is not assembled again.
    std::vector<int> eq;
    std::vector<double> weight;
    p.grid[2][0]->get_Eqn_Nr_And_Weight(DISP_X, eq, weight);
    ASSERT_EQ(eq.size(), 1u);
    a.get_Stiffness()->add_Value_At(eq[0], eq[0], 1e12);
    a.write_Results(&w, 5, "again", 0);
    EXPECT_EQ(a.get_Status(), 6);
    EXPECT_EQ(w.node_Value("Displacement", 5, p.grid[2][0]->get_ID()).at(0), p.disp(2, 0, DISP_X));
    EXPECT_NEAR(p.disp(2, 0, DISP_X), 0.0, 1e-12);
    // A content change assembles it afresh.
    a.set_Status_2_Sys_Mat_Content_Changed();
    EXPECT_EQ(a.get_Status(), 2);
    a.write_Results(&w, 6, "again", 0);
    EXPECT_NEAR(p.disp(2, 0, DISP_X), 1e-4, 1e-12);
    // Content and sparsity changes lower the counter; a bad index warns.
    a.set_Status_2_Sys_Mat_Content_Changed();
    EXPECT_EQ(a.get_Status(), 2);
    a.set_Status_2_RHS_Changed();
    EXPECT_EQ(a.get_Status(), 2);
    a.set_Status_2_Sys_Mat_Sparsity_Changed();
    EXPECT_EQ(a.get_Status(), 0);
    olvex_test::LogCapture log;
    const size_t before = w.node_results.size();
    a.write_Results(&w, 7, "bad", 1);
    EXPECT_TRUE(log.contains("AnalysisStaGeoLin:write_Results, requested result ID not valid!", "warning"));
    EXPECT_EQ(w.node_results.size(), before);
    EXPECT_EQ(a.get_Status(), 5);
    expect_Uniaxial_Field(p, 1e-12);
}

namespace {

// Records the analysis status when it runs and moves the interior node.
class MovingRegularization : public MeshRegularBasis {
public:
    MovingRegularization(AnalysisStaGeoLin** watched, Node* moved) : MeshRegularBasis(1, NodeList(), NodeList(), NodeList(), nullptr), analysis(watched), node(moved) {}
    void perform_Mesh_Regularization() override {
        status_seen = (*analysis)->get_Status();
        Node target(0, 0.55, 0.45, 0.0);
        node->set_Coords(target);
    }
    AnalysisStaGeoLin** analysis;
    Node* node;
    int status_seen = -1;
};

}  // namespace

TEST(StaGeoLin, MeshRegularizationsRunAfterTheEquationSystemAndBeforeTheStiffness) {
    Patch p;
    p.comp_Case({p.right_Edge_Load()}, {p.standard_Supports()});
    RecordingWriter w({});
    AnalysisStaGeoLin* a = new AnalysisStaGeoLin(1, &w, p.domain.get(), p.case_List(), p.solver.get());
    MovingRegularization reg(&a, p.grid[1][1]);
    a->set_Mesh_Regularization({&reg});
    olvex_test::LogCapture log;
    a->solve_Yourself();
    EXPECT_EQ(reg.status_seen, 2);
    EXPECT_TRUE(log.contains("sta_geo_lin: Starting Mesh Regularization!", "info"));
    EXPECT_TRUE(log.contains("sta_geo_lin: Mesh Regularization finished!", "info"));
    // The moved interior node carries the uniform field at its new place.
    EXPECT_NEAR(p.disp(1, 1, DISP_X), kEpsX * 0.55, 1e-12);
    EXPECT_NEAR(p.disp(1, 1, DISP_Y), kEpsY * 0.45, 1e-12);
    delete a;
}

TEST(StaGeoLin, ServicesForOtherProblemsUseThePresentStiffness) {
    Patch p;
    p.comp_Case({p.right_Edge_Load()}, {p.standard_Supports()});
    RecordingWriter w({});
    AnalysisStaGeoLin a(1, &w, p.domain.get(), p.case_List(), p.solver.get());
    // A stress request solves first.
    Matrix stresses;
    std::vector<int> codes;
    a.comp_Element_Stress(stresses, codes, p.model.elements[0]);
    EXPECT_EQ(a.get_Status(), 5);
    EXPECT_NEAR(stresses(0, 0), 0.1, 3e-5);
    // Given right-hand sides: twice the load gives twice the solution; the
    // stored results and the status stay.
    std::vector<GlobalVectorBasis*> given = a.give_New_Global_Vectors(2);
    ASSERT_EQ(given.size(), 2u);
    given[0]->add(2.0, a.get_RHS()[0]);
    a.solve4Given_RHS({given[0]}, {given[1]});
    for (int i = 0; i < given[1]->get_Size(); ++i)
        EXPECT_NEAR(given[1]->get_Value_At(i), 2.0 * a.get_Solutions()[0]->get_Value_At(i), 1e-15);
    EXPECT_EQ(a.get_Status(), 5);
    EXPECT_NEAR(p.disp(2, 2, DISP_X), 1e-4, 1e-12);
    for (GlobalVectorBasis* v : given) delete v;
}

TEST(StaGeoLin, FollowerPressureReSolvesToTheSameLinearSolution) {
    // Prestressed distorted patch under the edge pull and a pressure that
    // bulges it; left edge held, right edge held in z. A re-solve of the
    // unchanged model must repeat the first solution: the pressure's load
    // stiffness stays out of the matrix (its loads are active by then), and
    // the pressure vector is taken on the undeformed geometry again, not on
    // the bulged one of the previous solution.
    Patch p(true, 1.0, 1.0, 0.0);
    std::vector<BcDirichletBasis*> list;
    for (int j = 0; j < 3; ++j) {
        p.conditions.emplace_back(new BcDirichletSpcZero(p.grid[0][j], {DISP_X, DISP_Y, DISP_Z}));
        list.push_back(p.conditions.back().get());
        p.conditions.emplace_back(new BcDirichletSpcZero(p.grid[2][j], {DISP_Z}));
        list.push_back(p.conditions.back().get());
    }
    p.blocks.emplace_back(new BcDirichletBlock(1, list));
    std::vector<ElementBasis*> all = p.model.elements;
    ElementLoadGeneralPres pres(1, nullptr, all, {0, 0, 1}, 0.5);
    p.comp_Case({p.right_Edge_Load()}, {p.blocks[0].get()}, {&pres});
    RecordingWriter w({});
    AnalysisStaGeoLin a(1, &w, p.domain.get(), p.case_List(), p.solver.get());
    a.solve_Yourself();
    std::vector<double> first;
    for (Node* n : p.model.nodes)
        for (int c = 0; c < 3; ++c) first.push_back(p.disp((n->get_ID() - 1) % 3, (n->get_ID() - 1) / 3, c));
    ASSERT_GT(std::fabs(p.disp(1, 1, DISP_Z)), 0.1);
    // New loads only, then new matrix content.
    for (bool content : {false, true}) {
        if (content) {
            a.set_Status_2_Sys_Mat_Content_Changed();
        } else {
            a.set_Status_2_RHS_Changed();
        }
        a.solve();
        size_t k = 0;
        for (Node* n : p.model.nodes)
            for (int c = 0; c < 3; ++c, ++k)
                EXPECT_NEAR(p.disp((n->get_ID() - 1) % 3, (n->get_ID() - 1) / 3, c), first[k], 1e-12)
                    << content << " node " << n->get_ID() << " " << c;
    }
}

TEST(StaGeoLin, SupportForcesUnderFollowerPressureBalanceTheSolvedLoads) {
    // Prestressed distorted patch (t = 0.1, SIG11 = SIG22 = 1), edge pull
    // 0.01 in x and a pressure 0.5 on the flat unit square (counter-clockwise
    // nodes: +z, total p A = 0.5); left edge held in x, y, z, right edge in
    // z. The reactions of the linear system are the prestress forces on the
    // reference geometry plus K u - f with the matrix that was solved (no
    // load stiffness) and the pressure on the undeformed, flat geometry, and
    // the system solved is K u = f - F_pre: they carry the applied loads
    // exactly, although the solution bulges the patch and the prestress is
    // not in balance at the free edges (the structure carries that part to
    // the supports).
    Patch p(true, 1.0, 1.0, 0.0);
    std::vector<BcDirichletBasis*> list;
    for (int j = 0; j < 3; ++j) {
        p.conditions.emplace_back(new BcDirichletSpcZero(p.grid[0][j], {DISP_X, DISP_Y, DISP_Z}));
        list.push_back(p.conditions.back().get());
        p.conditions.emplace_back(new BcDirichletSpcZero(p.grid[2][j], {DISP_Z}));
        list.push_back(p.conditions.back().get());
    }
    p.blocks.emplace_back(new BcDirichletBlock(1, list));
    std::vector<ElementBasis*> all = p.model.elements;
    const double pressure = 0.5;
    ElementLoadGeneralPres pres(1, nullptr, all, {0, 0, 1}, pressure);
    p.comp_Case({p.right_Edge_Load()}, {p.blocks[0].get()}, {&pres});
    RecordingWriter w({2, 3});  // displacements, support forces
    AnalysisStaGeoLin a(1, &w, p.domain.get(), p.case_List(), p.solver.get());
    a.solve_Yourself();
    ASSERT_GT(std::fabs(p.disp(1, 1, DISP_Z)), 0.1);

    // Reactions of the held DOFs: x and y on the left edge, z on both edges.
    // Each direction's sum plus the applied load (pull 0.01 in x, p A in z)
    // must vanish.
    const double applied[3] = {0.01, 0.0, pressure * 1.0};
    double held[3] = {left_Edge_Support_Sum(w, p, 0, 0), left_Edge_Support_Sum(w, p, 0, 1), 0.0};
    int supported = 0;
    for (const auto& r : w.node_results) {
        if (r.name != "Support Force") continue;
        ++supported;
        held[2] += r.values.at(2);
    }
    EXPECT_EQ(supported, 6);
    for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(held[c] + applied[c], 0.0, 1e-10) << "direction " << c;
    // The left edge, the only one held in x, carries the whole pull.
    EXPECT_NEAR(left_Edge_Support_Sum(w, p, 0, 0), -0.01, 1e-10);

    // Writing the support forces left the stored displacements as written.
    for (Node* n : p.model.nodes) {
        const std::vector<double> u = w.node_Value("Displacement", 0, n->get_ID());
        ASSERT_EQ(u.size(), 3u);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(p.disp((n->get_ID() - 1) % 3, (n->get_ID() - 1) / 3, c), u[c]) << "node " << n->get_ID();
    }
}

// The run's analysis frees the factor once every load case is solved; what
// asks for a solve afterwards (given right-hand sides, a load change, a
// changed matrix) factorizes the stiffness again with the ordering kept and
// gets the closed-form uniaxial answers: u_x = 1e-4 at the free edge for the
// unit pull, twice that for twice the load, 0 where a stiff spring holds it.
TEST(StaGeoLin, TheFactorFreedAfterTheLastSolveIsMadeAgainWhenAskedFor) {
    Patch p;
    p.comp_Case({p.right_Edge_Load()}, {p.standard_Supports()});
    p.comp_Case({p.right_Edge_Load()}, {p.standard_Supports()}, {}, -2.0);
    RecordingWriter w({2});
    AnalysisStaGeoLin a(1, &w, p.domain.get(), p.case_List(), p.solver.get());
    a.solve_Yourself();
    const int corner = p.grid[2][2]->get_ID();
    EXPECT_NEAR(w.node_Value("Displacement", 0, corner).at(0), 1e-4, 1e-12);
    EXPECT_NEAR(w.node_Value("Displacement", 1, corner).at(0), -2e-4, 1e-12);
    // One factorization for both cases, and no factor held afterwards.
    EXPECT_EQ(p.solver->get_Nmb_Factorizations(), 1);
    EXPECT_EQ(p.solver->get_Nmb_Negative_Pivots(), -1);

    struct Case {
        const char* name;
        double spring;       // added at the corner's x equation (0: none)
        double load_factor;  // given right-hand side: this times case 1's
        double expected;     // corner u_x
        int factorizations;  // after the case
    };
    // The spring of 1e12 against the patch's stiffness of about E t = 10
    // leaves u_x ~ 1e-13 of the free value.
    const Case cases[] = {
        {"given right-hand side, same matrix", 0.0, 2.0, 2e-4, 2},
        {"the same again: the factor made is kept", 0.0, -1.0, -1e-4, 2},
        {"matrix changed by a spring", 1e12, 1.0, 0.0, 3},
    };
    std::vector<int> eq;
    std::vector<double> weight;
    p.grid[2][2]->get_Eqn_Nr_And_Weight(DISP_X, eq, weight);
    ASSERT_EQ(eq.size(), 1u);
    for (const Case& c : cases) {
        if (c.spring != 0.0) a.get_Stiffness()->add_Value_At(eq[0], eq[0], c.spring);
        std::vector<GlobalVectorBasis*> v = a.give_New_Global_Vectors(2);
        v[0]->add(c.load_factor, a.get_RHS()[0]);
        a.solve4Given_RHS({v[0]}, {v[1]});
        EXPECT_NEAR(v[1]->at(eq[0]), c.expected, 1e-12) << c.name;
        EXPECT_EQ(p.solver->get_Nmb_Factorizations(), c.factorizations) << c.name;
        EXPECT_EQ(p.solver->get_Nmb_Orderings_Computed(), 1) << c.name;
        for (GlobalVectorBasis* x : v) delete x;
    }
}
