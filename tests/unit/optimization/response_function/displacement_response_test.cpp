// The displacement responses and the nonlinear strain energy read from
// OPT-RESPONSE_FCT blocks in process and driven directly: values against
// closed forms, adjoint gradients against central differences of the
// re-analysed model computed here, the adjoint solve against a fresh solve,
// and the load steps the nonlinear responses ask of their analysis.

#include "unit/optimization/ResponseFixtures.h"

#include "control/Domain.h"
#include "control/analysis/sta_geo_lin/AnalysisStaGeoLin.h"
#include "control/analysis/sta_geo_nonlin/AnalysisStaGeoNonLin.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "input/InputControl.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "math/solver/SolverSandiaLDL.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/response_function/OptRespFuncDispLin.h"
#include "optimization/response_function/OptRespFuncDispNln.h"
#include "optimization/response_function/OptRespFuncStrainEnergyNonLin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Opt::OptDesVarBasis;
using Opt::OptRespFuncBasis;

// One plane-stress quad 10 x 1, t = 0.1, E = 1000, nu = 0; the left nodes
// held in x, node 1 in y; `force` along x at nodes 2 and 3 (u = 2 F L / (E b
// t)); `extra_bc` conditions join the load case through `extra_case`.
// OPT-VAR 1 moves nodes 2 and 3 along x.
std::string strip(const std::string& force = "0.5", const std::string& extra_bc = "",
                  const std::string& extra_case = "") {
    return "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n"
           "PC-SOLVER 1 : SANDIA_LDL\n"
           "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 2.0\n"
           "EL-PROP 1 : QUAD1\n  MODE = PSTRESS\n  THICKNESS = 0.1\n  MAT = EL-MAT 1\n  INT_TYPE_QUAD = FULL\n"
           "EL-PART 1 NAME = strip\n"
           "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 10.0 Y 0.0 Z 0.0\n"
           "  NODE 3 X 10.0 Y 1.0 Z 0.0\n  NODE 4 X 0.0 Y 1.0 Z 0.0\n"
           "EL-TOP 1\n  NEL 1 1 1 1 2 3 4\n"
           "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y\n  NODE 4 DISP_X\n" +
           extra_bc +
           "LD-NODE 1 TYPE = FORCE\n  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = " + force +
           "\n  NODE 3 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = " + force +
           "\nLD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n" + extra_case +
           "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
           "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
           "  DOMAIN = EL-DOMAIN 1\n"
           "OPT-VAR 1\n  TYPE = NODE 2 SUBTYPE = VEC D1 = 1 D2 = 0 D3 = 0\n"
           "  TYPE = NODE 3 SUBTYPE = VEC D1 = 1 D2 = 0 D3 = 0\n";
}

// One MEMBRANE1 quad 1 x 1, t = 0.1, E = 1000, nu = 0.3, z held, 5 along x
// at each right node, load steps to 1/3, 2/3, 1 (then 1.2, 1.4, 1.4). Uniaxial
// stress: the stretch s obeys 10 = 50 s (s^2 - 1). OPT-VAR 1 moves both
// right nodes along x.
const std::string kMembrane =
    "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\nPC-SOLVER 1 : SANDIA_LDL\n"
    "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n"
    "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1\n  THICKNESS = 0.1\n"
    "  SIG11 = 0.0  SIG22 = 0.0  SIG12 = 0.0\n  A_X = 1.0  A_Y = 0.0  A_Z = 0.0\n"
    "  B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\n"
    "EL-PART 1 NAME = strip\n"
    "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n"
    "  NODE 3 X 1.0 Y 1.0 Z 0.0\n  NODE 4 X 0.0 Y 1.0 Z 0.0\n"
    "EL-TOP 1\n  NEL 1 1 1 1 2 3 4\n"
    "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 4 DISP_X DISP_Z\n"
    "  NODE 2 DISP_Z\n  NODE 3 DISP_Z\n"
    "LD-NODE 1 TYPE = FORCE\n  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 5.0\n"
    "  NODE 3 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 5.0\n"
    "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 1.0 VAL = 0.3333333333333333\n  TIME = 2.0 VAL = 0.6666666666666666\n"
    "  TIME = 3.0 VAL = 1.0\n  TIME = 4.0 VAL = 1.2\n  TIME = 5.0 VAL = 1.4\n  TIME = 6.0 VAL = 1.4\n"
    "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
    "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
    "PC-ANALYSIS 1 : STA_GEO_NONLIN\n"
    "  SOLVER = PC-SOLVER 1  PATHCONTROL = FORCE  OUTPUT = PC-OUT 1\n"
    "  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1  CURVE = LD-CURVE 1\n"
    "  NUM_STEP = 3  MAX_ITER_EQUILIBRIUM = 30  EQUILIBRIUM_ACCURACY = 1e-12\n"
    "OPT-VAR 1\n  TYPE = NODE 2 SUBTYPE = VEC D1 = 1 D2 = 0 D3 = 0\n"
    "  TYPE = NODE 3 SUBTYPE = VEC D1 = 1 D2 = 0 D3 = 0\n";

// The stretch of the membrane strip under the force P (EtW = 100).
double stretch(double P) {
    double s = 1.0 + P / 100.0;
    for (int i = 0; i < 50; ++i) s -= (50.0 * s * (s * s - 1.0) - P) / (50.0 * (3.0 * s * s - 1.0));
    return s;
}

class DisplacementResponseTest : public OptModelTest {
protected:
    static OptRespFuncBasis* response(int id) {
        EXPECT_EQ(InputOlvex::OptRespFunc_Map[id].size(), 1u) << "OPT-RESPONSE_FCT " << id;
        return InputOlvex::OptRespFunc_Map[id].front();
    }
    static std::vector<OptDesVarBasis*> number_Variables(OptRespFuncBasis* r) {
        const std::vector<OptDesVarBasis*>& vars = r->get_DesVar();
        for (size_t i = 0; i < vars.size(); ++i) vars[i]->set_Problem_Index(static_cast<int>(i));
        return vars;
    }
    static double evaluate(OptRespFuncBasis* r, int step = 0, bool new_iteration = true) {
        bool valid = false;
        const double v = r->comp_Value(step, {}, new_iteration, valid);
        EXPECT_TRUE(valid);
        return v;
    }
    static std::vector<double> gradient(OptRespFuncBasis* r, int size) {
        GlobalVectorC g(size);
        r->comp_Data4State_Derivative();
        r->comp_Gradients(g);
        std::vector<double> out;
        for (int i = 0; i < size; ++i) out.push_back(g.get_Value_At(i));
        return out;
    }
    // (f(+d) - f(-d)) / 2d; the variable is restored and f evaluated again.
    static double central_Difference(OptDesVarBasis* v, double d, const std::function<double()>& f) {
        v->disturb_By(d);
        const double plus = f();
        v->undisturb();
        v->disturb_By(-d);
        const double minus = f();
        v->undisturb();
        f();
        return (plus - minus) / (2.0 * d);
    }
    double result(int node, int dof, int key) {
        double u = 0.0;
        EXPECT_TRUE(registry->get_Node_Of_Id(node, true)->get_Dof(dof)->get_Result(key, u));
        return u;
    }
    SolverSandiaLDL* ldl() { return dynamic_cast<SolverSandiaLDL*>(registry->get_SolverLin_Of_Id(1, true)); }

};

// The forward differences of the element matrices with ETA 1e-8 err by
// about 2e-6 of the derivative on the strip (smaller ETA: more rounding):
// the semi-analytic entries are checked to 5e-6 of the closed-form sum.
const char* kAdjoint = "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n";
const double kSemiAnalytic = 5e-6;

}  // namespace

TEST_F(DisplacementResponseTest, LinearValueGoalWeightAndSign) {
    load(strip() +
         "OPT-RESPONSE_FCT 1 : DISPLACEMENT_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
         "  NODE = 2  DOF = DISP_X  GOAL = MIN\n"
         "OPT-RESPONSE_FCT 2 : DISPLACEMENT_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
         "  NODE = 2  DOF = DISP_X  GOAL = MAX  WEIGHT = 2.0\n" + std::string(kAdjoint) +
         "OPT-RESPONSE_FCT 3 : DISPLACEMENT_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
         "  NODE = 2  DOF = DISP_Y  GOAL = MIN\n" + kAdjoint);
    EXPECT_NEAR(evaluate(response(1)), 0.1, 1e-12);
    EXPECT_NEAR(evaluate(response(2)), -0.2, 1e-12);
    // GOAL MAX turns the gradient of |u| (0.01 along the length), without WEIGHT.
    number_Variables(response(2));
    const std::vector<double> g = gradient(response(2), 2);
    EXPECT_NEAR(g[0] + g[1], -0.01, kSemiAnalytic * 0.01);
    // nu = 0: no lateral displacement, value and sign factor 0, gradient 0.
    auto* lateral = static_cast<Opt::OptRespFuncDispLin*>(response(3));
    number_Variables(lateral);
    EXPECT_EQ(evaluate(lateral), 0.0);
    EXPECT_EQ(lateral->get_Sign_Factor(), 0);
    for (double g : gradient(lateral, 2)) EXPECT_EQ(g, 0.0);
}

TEST_F(DisplacementResponseTest, LinearAdjointGradientMatchesCentralDifferencesAndClosedForm) {
    // Pulled (u = 0.1) and pushed (u = -0.3, WEIGHT 2: value 0.6, gradient
    // that of |u|); du/dL = F / (E b t) per unit force.
    struct Case {
        std::string force, weight;
        double value, dvalue_dL;
    };
    bool first = true;
    for (const Case& c : {Case{"0.5", "1.0", 0.1, 0.01}, Case{"-1.5", "2.0", 0.6, 0.03}}) {
        SCOPED_TRACE("force " + c.force);
        if (!first) {
            // A fresh registry and reader tables for the next model.
            TearDown();
            SetUp();
        }
        first = false;
        load(strip(c.force) +
             "OPT-RESPONSE_FCT 1 : DISPLACEMENT_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
             "  NODE = 2  DOF = DISP_X  GOAL = MIN  WEIGHT = " + c.weight + "\n" + kAdjoint +
             "OPT-RESPONSE_FCT 2 : DISPLACEMENT_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
             "  NODE = 2  DOF = DISP_X  GOAL = MIN  SA = GLOBAL_FD  ETA = 1e-6\n");
        auto* r = static_cast<Opt::OptRespFuncDispLin*>(response(1));
        const std::vector<OptDesVarBasis*> vars = number_Variables(r);
        EXPECT_NEAR(evaluate(r), c.value, 1e-12);
        const std::vector<double> g = gradient(r, 2);
        const double weight = std::stod(c.weight);
        for (int i = 0; i < 2; ++i) {
            const double cd = central_Difference(vars[i], 1e-4, [&]() {
                r->get_Analysis()->set_Status_2_Sys_Mat_Content_Changed();
                return evaluate(r) / weight;
            });
            EXPECT_NEAR(g[i], cd, kSemiAnalytic * c.dvalue_dL) << "variable " << i;
        }
        EXPECT_NEAR(g[0] + g[1], c.dvalue_dL, kSemiAnalytic * c.dvalue_dL);
        // The same design again, for the finite differences.
        evaluate(response(2));
        const std::vector<double> fd = gradient(response(2), 2);
        for (int i = 0; i < 2; ++i) EXPECT_NEAR(fd[i], g[i], 1e-4 * std::fabs(c.dvalue_dL));
        // The finite differences leave the displacement of the design.
        EXPECT_NEAR(std::fabs(result(2, DISP_X, DISP)), c.value / weight, 1e-12);
    }
}

TEST_F(DisplacementResponseTest, AdjointSolveReusesTheFactorizationAndEqualsAFreshSolve) {
    load(strip() +
         "OPT-RESPONSE_FCT 1 : DISPLACEMENT_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
         "  NODE = 3  DOF = DISP_X  GOAL = MIN\n" + kAdjoint);
    auto* r = static_cast<Opt::OptRespFuncDispLin*>(response(1));
    number_Variables(r);
    evaluate(r);
    gradient(r, 2);
    EXPECT_EQ(ldl()->get_Nmb_Factorizations(), 1);
    // lambda = K^-1 e_traced by a solver of its own.
    AnalysisStaGeoLin* analysis = r->get_Analysis();
    const int n = analysis->get_Stiffness()->get_NRows();
    GlobalVectorC e(n), lambda(n);
    ASSERT_EQ(r->get_Eqn_Nrs().size(), 1u);
    e.set_Value_At(r->get_Eqn_Nrs()[0] - 1, 1.0);
    SolverSandiaLDL fresh(99);
    fresh.solve_EQ_System(&e, &lambda, analysis->get_Stiffness());
    for (Node* node : analysis->get_Domain()->get_Nodes())
        for (int dof : {DISP_X, DISP_Y}) {
            double stored = 0.0;
            ASSERT_TRUE(node->get_Dof(dof)->get_Result(ADJOINT, stored));
            std::vector<int> eqns;
            std::vector<double> weights;
            node->get_Dof(dof)->get_Eqn_Nr_And_Weight(eqns, weights);
            const double expected = eqns.empty() ? 0.0 : lambda.get_Value_At(eqns[0] - 1);
            EXPECT_NEAR(stored, expected, 1e-12) << "node " << node->get_ID() << " dof " << dof;
        }
    // A new design: one factorization more for the analysis, none for the adjoint.
    r->get_DesVar()[0]->disturb_By(0.5);
    analysis->set_Status_2_Sys_Mat_Content_Changed();
    evaluate(r);
    gradient(r, 2);
    EXPECT_EQ(ldl()->get_Nmb_Factorizations(), 2);
    r->get_DesVar()[0]->undisturb();
}

TEST_F(DisplacementResponseTest, TracedDofTiedByACouplingUsesTheConditionsEquation) {
    // Node 3 follows node 2 in x: one equation for both.
    load(strip("0.5", "BC-DIRICHLET 2 : MPC-COUPLING\n  DOFS = DISP_X NODES = 2, 3\n",
               "  TYPE = BC-DIRICHLET 2\n") +
         "OPT-RESPONSE_FCT 1 : DISPLACEMENT_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
         "  NODE = 3  DOF = DISP_X  GOAL = MIN\n" + kAdjoint);
    auto* r = static_cast<Opt::OptRespFuncDispLin*>(response(1));
    const std::vector<OptDesVarBasis*> vars = number_Variables(r);
    EXPECT_NEAR(evaluate(r), 0.1, 1e-12);
    std::vector<int> eqns;
    std::vector<double> weights;
    registry->get_Node_Of_Id(3, true)->get_Dof(DISP_X)->get_Eqn_Nr_And_Weight(eqns, weights);
    EXPECT_EQ(r->get_Eqn_Nrs(), eqns);
    EXPECT_EQ(r->get_Weights(), weights);
    std::vector<int> eqns2;
    registry->get_Node_Of_Id(2, true)->get_Dof(DISP_X)->get_Eqn_Nr_And_Weight(eqns2, weights);
    EXPECT_EQ(eqns2, eqns);
    const std::vector<double> g = gradient(r, 2);
    for (int i = 0; i < 2; ++i) {
        const double cd = central_Difference(vars[i], 1e-4, [&]() {
            r->get_Analysis()->set_Status_2_Sys_Mat_Content_Changed();
            return evaluate(r);
        });
        EXPECT_NEAR(g[i], cd, kSemiAnalytic * 0.01) << "variable " << i;
    }
    EXPECT_NEAR(g[0] + g[1], 0.01, kSemiAnalytic * 0.01);
}

TEST_F(DisplacementResponseTest, NonlinearValuesAndAdjointGradientsMatchTheUniaxialLaw) {
    load(kMembrane +
         "OPT-RESPONSE_FCT 1 : DISPLACEMENT_NONLIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
         "  NODE = 2  DOF = DISP_X  GOAL = MIN  LOAD_CONSTANT = 1\n" + kAdjoint +
         "OPT-RESPONSE_FCT 2 : STRAIN_ENERGY_NONLIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
         "  LOAD_CONSTANT = 1\n" + kAdjoint);
    const double s = stretch(10.0);
    auto* disp = static_cast<Opt::OptRespFuncDispNln*>(response(1));
    OptRespFuncBasis* energy = response(2);
    const std::vector<OptDesVarBasis*> vars = number_Variables(disp);
    EXPECT_NEAR(evaluate(disp, 1), s - 1.0, 1e-9);
    EXPECT_NEAR(evaluate(disp, 1), 0.0880339, 1e-7);
    AnalysisStaGeoNonLin* analysis = disp->get_Analysis();
    EXPECT_EQ(analysis->get_Step_Counter(), 3);
    EXPECT_NEAR(evaluate(energy, 2), 0.5 * 10.0 * (s - 1.0), 1e-9);
    EXPECT_NEAR(evaluate(energy, 2), 0.4401696, 1e-6);
    EXPECT_EQ(analysis->get_Step_Counter(), 3);

    struct Entry {
        OptRespFuncBasis* response;
        double closed_form;
    };
    for (const Entry& e : {Entry{disp, s - 1.0}, Entry{energy, 0.5 * 10.0 * (s - 1.0)}}) {
        SCOPED_TRACE("response " + std::to_string(e.response->get_ID()));
        evaluate(e.response, 2);
        const int factorizations = ldl()->get_Nmb_Factorizations();
        const std::vector<double> g = gradient(e.response, 2);
        // The adjoint solve reuses the factor of the last Newton iteration.
        EXPECT_EQ(ldl()->get_Nmb_Factorizations(), factorizations);
        EXPECT_NEAR(g[0] + g[1], e.closed_form, 1e-6 * e.closed_form);
        for (int i = 0; i < 2; ++i) {
            // Central differences at the same load step (trial evaluations).
            const double cd = central_Difference(vars[i], 1e-5, [&]() { return evaluate(e.response, 0, false); });
            EXPECT_NEAR(g[i], cd, 1e-6 * e.closed_form) << "variable " << i;
        }
        EXPECT_EQ(analysis->get_Step_Counter(), 3);
    }
}

TEST_F(DisplacementResponseTest, NonlinearFiniteDifferencesLeaveTheStateAsItWas) {
    load(kMembrane +
         "OPT-RESPONSE_FCT 1 : DISPLACEMENT_NONLIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
         "  NODE = 3  DOF = DISP_X  GOAL = MAX  LOAD_CONSTANT = 0  SA = GLOBAL_FD  ETA = 1e-7\n"
         "OPT-RESPONSE_FCT 2 : STRAIN_ENERGY_NONLIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
         "  GRAD = ADJOINT  SA = GLOBAL_FD  ETA = 1e-7\n");
    const double s = stretch(10.0);
    struct Entry {
        OptRespFuncBasis* response;
        double value, closed_form;
    };
    AnalysisStaGeoNonLin* analysis = static_cast<Opt::OptRespFuncDispNln*>(response(1))->get_Analysis();
    number_Variables(response(1));
    bool first = true;
    for (const Entry& e : {Entry{response(1), -(s - 1.0), -(s - 1.0)},
                           Entry{response(2), 0.5 * 10.0 * (s - 1.0), 0.5 * 10.0 * (s - 1.0)}}) {
        SCOPED_TRACE("response " + std::to_string(e.response->get_ID()));
        // Step 1 runs the loop to factor 1; the strain energy then repeats step 3.
        EXPECT_NEAR(evaluate(e.response, first ? 1 : 0, first), e.value, 1e-9);
        first = false;
        const int step = analysis->get_Step_Counter();
        const double u2 = result(2, DISP_X, DISP), u3y = result(3, DISP_Y, DISP);
        const std::vector<double> g = gradient(e.response, 2);
        EXPECT_NEAR(g[0] + g[1], e.closed_form, 1e-5 * std::fabs(e.closed_form));
        EXPECT_EQ(analysis->get_Step_Counter(), step);
        EXPECT_NEAR(e.response->get_Value(), e.value, 1e-9);
        EXPECT_NEAR(result(2, DISP_X, DISP), u2, 1e-11);
        EXPECT_NEAR(result(3, DISP_Y, DISP), u3y, 1e-11);
        EXPECT_NEAR(analysis->get_Load_Factor(), 1.0, 1e-15);
    }
    // GRAD ADJOINT with GLOBAL_FD still solves K_T mu = lambda F / 2.
    const int n = analysis->get_System_Matrix()->get_NRows();
    GlobalVectorC half_load(n), mu(n);
    half_load.add(0.5 * analysis->get_Load_Factor(), analysis->get_Reference_Load());
    SolverSandiaLDL fresh(99);
    fresh.solve_EQ_System(&half_load, &mu, analysis->get_System_Matrix());
    std::vector<int> eqns;
    std::vector<double> weights;
    registry->get_Node_Of_Id(2, true)->get_Dof(DISP_X)->get_Eqn_Nr_And_Weight(eqns, weights);
    EXPECT_NEAR(result(2, DISP_X, ADJOINT), mu.get_Value_At(eqns[0] - 1), 1e-12);
    EXPECT_GT(std::fabs(mu.get_Value_At(eqns[0] - 1)), 1e-3);
}

TEST_F(DisplacementResponseTest, NonlinearResponsesAdvanceTheLoadStepPerNewIteration) {
    load(kMembrane +
         "OPT-RESPONSE_FCT 1 : DISPLACEMENT_NONLIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
         "  NODE = 2  DOF = DISP_X  GOAL = MIN  LOAD_CONSTANT = 0\n"
         "OPT-RESPONSE_FCT 2 : STRAIN_ENERGY_NONLIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
         "  LOAD_CONSTANT = 1\n"
         "OPT-RESPONSE_FCT 3 : STRAIN_ENERGY_NONLIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n");
    AnalysisStaGeoNonLin* analysis = static_cast<Opt::OptRespFuncDispNln*>(response(1))->get_Analysis();
    // (response, optimization step, new iteration) -> load step, load factor
    struct Row {
        int response, step;
        bool new_iteration;
        int load_step;
        double factor;
    };
    const Row rows[] = {
        {1, 1, true, 3, 1.0},   // the whole loop
        {1, 2, true, 4, 1.2},   // one step further
        {1, 2, false, 4, 1.2},  // a line-search trial repeats it
        {2, 3, true, 4, 1.2},   // LOAD_CONSTANT
        {3, 3, true, 5, 1.4},   // the strain energy without it
        {1, 0, true, 6, 1.4},   // a new iteration at step 0 (finite differences, constructors) too
    };
    for (const Row& row : rows) {
        evaluate(response(row.response), row.step, row.new_iteration);
        EXPECT_EQ(analysis->get_Step_Counter(), row.load_step) << "response " << row.response << " step " << row.step;
        EXPECT_NEAR(analysis->get_Load_Factor(), row.factor, 1e-12);
    }
    EXPECT_NEAR(evaluate(response(1), 0, false), stretch(14.0) - 1.0, 1e-9);
}

TEST_F(DisplacementResponseTest, NonlinearGradientsScaleElementLoadsByTheLoadFactor) {
    // A dead load along x on the membrane (it grows with the area a moved
    // node changes) and a last load factor of 0.5: the load part of the
    // pseudo loads is lambda times the change of the element loads.
    std::string text = kMembrane;
    auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace("DENS = 0.0", "DENS = 20.0");
    replace("  TIME = 3.0 VAL = 1.0\n", "  TIME = 3.0 VAL = 0.5\n");
    replace("LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n",
            "LD-ELEM 1 PART = 1\n  TYPE = DEAD D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 1.0\n"
            "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = LD-ELEM 1 FAC = 1.0\n");
    load(text +
         "OPT-RESPONSE_FCT 1 : DISPLACEMENT_NONLIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
         "  NODE = 3  DOF = DISP_X  GOAL = MIN  LOAD_CONSTANT = 1\n" + kAdjoint +
         "OPT-RESPONSE_FCT 2 : STRAIN_ENERGY_NONLIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
         "  LOAD_CONSTANT = 1\n" + kAdjoint);
    const std::vector<OptDesVarBasis*> vars = number_Variables(response(1));
    evaluate(response(1), 1);
    ASSERT_NEAR(static_cast<Opt::OptRespFuncDispNln*>(response(1))->get_Analysis()->get_Load_Factor(), 0.5, 1e-15);
    for (OptRespFuncBasis* r : {response(1), response(2)}) {
        SCOPED_TRACE("response " + std::to_string(r->get_ID()));
        const double value = evaluate(r, 2);
        const std::vector<double> g = gradient(r, 2);
        for (int i = 0; i < 2; ++i) {
            const double cd = central_Difference(vars[i], 1e-5, [&]() { return evaluate(r, 0, false); });
            EXPECT_NEAR(g[i], cd, 1e-5 * std::fabs(value)) << "variable " << i;
            EXPECT_GT(std::fabs(cd), 1e-3 * std::fabs(value));
        }
    }
}

TEST_F(DisplacementResponseTest, HeatedSolidNonlinearGradientsMatchCentralDifferences) {
    // Two hexahedra 2 x 1 x 1 (E 1000, nu 0.3), every DOF of both end
    // faces held, heated by T = 50 with alpha 1e-3 (alpha T = 0.05: the heat
    // compresses the bar by about -E alpha T = -50) and pushed along z by
    // 0.5 at each of the two upper middle nodes, in three load steps. The
    // heat is carried in the elements' internal forces, so the pseudo loads
    // differentiate it with them: the adjoint gradients of the middle
    // deflection and of the strain energy, over the z positions of the
    // middle nodes 6 (top) and 2 (bottom), agree with central differences of
    // the re-solved model to 1e-4. (Hexahedra without enhanced strains: the
    // tangent of the enhanced ones is not the exact derivative of their
    // internal forces, which leaves their adjoint gradients off by some
    // 1e-4 unheated and by about 1e-2 under this compression.)
    const std::string model =
        "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\nPC-SOLVER 1 : SANDIA_LDL\n"
        "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 1.0  ALPHAT = 1e-3\n"
        "EL-PROP 1 : SOLIDHEXA1\n  INT_TYPE_HEXA = FULL\n  MAT = EL-MAT 1\n  EAS = 0\n"
        "EL-PART 1 NAME = bar\n"
        "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n  NODE 3 X 1.0 Y 1.0 Z 0.0\n"
        "  NODE 4 X 0.0 Y 1.0 Z 0.0\n  NODE 5 X 0.0 Y 0.0 Z 1.0\n  NODE 6 X 1.0 Y 0.0 Z 1.0\n"
        "  NODE 7 X 1.0 Y 1.0 Z 1.0\n  NODE 8 X 0.0 Y 1.0 Z 1.0\n  NODE 9 X 2.0 Y 0.0 Z 0.0\n"
        "  NODE 10 X 2.0 Y 1.0 Z 0.0\n  NODE 11 X 2.0 Y 0.0 Z 1.0\n  NODE 12 X 2.0 Y 1.0 Z 1.0\n"
        "EL-TOP 1\n  NEL 1 1 1 1 2 3 4 5 6 7 8\n  NEL 2 1 1 2 9 10 3 6 11 12 7\n"
        "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 4 DISP_X DISP_Y DISP_Z\n"
        "  NODE 5 DISP_X DISP_Y DISP_Z\n  NODE 8 DISP_X DISP_Y DISP_Z\n  NODE 9 DISP_X DISP_Y DISP_Z\n"
        "  NODE 10 DISP_X DISP_Y DISP_Z\n  NODE 11 DISP_X DISP_Y DISP_Z\n  NODE 12 DISP_X DISP_Y DISP_Z\n"
        "LD-ELEM 2\n  TYPE = TEMPERATURE\n  INTERPOLATE_PART = 1\n  NODE = 1 LAYER = 1 VAL = 50.0\n"
        "LD-NODE 1 TYPE = FORCE\n  NODE 6 D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 0.5\n"
        "  NODE 7 D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 0.5\n"
        "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 3.0 VAL = 1.0\n"
        "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = LD-ELEM 2 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
        "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
        "PC-ANALYSIS 1 : STA_GEO_NONLIN\n"
        "  SOLVER = PC-SOLVER 1  PATHCONTROL = FORCE  OUTPUT = PC-OUT 1\n"
        "  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1  CURVE = LD-CURVE 1\n"
        "  NUM_STEP = 3  MAX_ITER_EQUILIBRIUM = 30  EQUILIBRIUM_ACCURACY = 1e-12\n"
        "OPT-VAR 1\n  TYPE = NODE 6 SUBTYPE = VEC D1 = 0 D2 = 0 D3 = 1\n"
        "  TYPE = NODE 2 SUBTYPE = VEC D1 = 0 D2 = 0 D3 = 1\n";
    load(model +
         "OPT-RESPONSE_FCT 1 : DISPLACEMENT_NONLIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
         "  NODE = 7  DOF = DISP_Z  GOAL = MIN  LOAD_CONSTANT = 1\n" + kAdjoint +
         "OPT-RESPONSE_FCT 2 : STRAIN_ENERGY_NONLIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
         "  LOAD_CONSTANT = 1\n" + kAdjoint);
    const std::vector<OptDesVarBasis*> vars = number_Variables(response(1));
    evaluate(response(1), 1);
    AnalysisStaGeoNonLin* analysis = static_cast<Opt::OptRespFuncDispNln*>(response(1))->get_Analysis();
    ASSERT_NEAR(analysis->get_Load_Factor(), 1.0, 1e-15);
    for (OptRespFuncBasis* r : {response(1), response(2)}) {
        SCOPED_TRACE("response " + std::to_string(r->get_ID()));
        const double value = evaluate(r, 2);
        ASSERT_GT(std::fabs(value), 0.0);
        const std::vector<double> g = gradient(r, 2);
        for (int i = 0; i < 2; ++i) {
            const double cd = central_Difference(vars[i], 1e-5, [&]() { return evaluate(r, 0, false); });
            EXPECT_NEAR(g[i], cd, 1e-4 * std::fabs(cd)) << "variable " << i << " value " << value;
            EXPECT_GT(std::fabs(cd), 1e-3 * std::fabs(value)) << "variable " << i;
        }
    }
}
