// Response functions read from OPT-RESPONSE_FCT blocks in process and driven
// directly: values, limits and gradients against closed forms and against
// central differences of the re-analysed model computed here.

#include "unit/optimization/ResponseFixtures.h"

#include "support/LogCapture.h"

#include "control/analysis/dynamic/AnalysisDynamicBasis.h"
#include "control/analysis/eigenvalue/AnalysisEigenvalue.h"
#include "control/analysis/sta_geo_lin/AnalysisStaGeoLin.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "input/InputControl.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/response_function/EigenSensitivity.h"
#include "optimization/response_function/OptRespFuncDispLin.h"
#include "optimization/response_function/OptRespFuncEigenFreqKS.h"
#include "optimization/response_function/OptRespFuncEigenvalue.h"
#include "optimization/response_function/OptRespFuncMass.h"
#include "optimization/response_function/OptRespFuncStrainEnergyDynLin.h"
#include "optimization/response_function/OptRespFuncStrainEnergyLin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Opt::OptDesVarBasis;
using Opt::OptRespFuncBasis;

// One plane-stress quad 10 x 1, t = 0.1, E = 1000, nu = 0, rho = 2; the left
// nodes held in x, node 1 in y; 0.5 along x at nodes 2 and 3. Closed form:
// u = F L / (E b t) = 0.1, W = 0.05. OPT-VAR 1 moves nodes 2 and 3 along x,
// OPT-VAR 2 is the node load.
const std::string kStrip =
    "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n"
    "PC-SOLVER 1 : SANDIA_LDL\n"
    "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 2.0\n"
    "EL-PROP 1 : QUAD1\n  MODE = PSTRESS\n  THICKNESS = 0.1\n  MAT = EL-MAT 1\n  INT_TYPE_QUAD = FULL\n"
    "EL-PART 1 NAME = strip\n"
    "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 10.0 Y 0.0 Z 0.0\n"
    "  NODE 3 X 10.0 Y 1.0 Z 0.0\n  NODE 4 X 0.0 Y 1.0 Z 0.0\n"
    "EL-TOP 1\n  NEL 1 1 1 1 2 3 4\n"
    "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y\n  NODE 4 DISP_X\n"
    "LD-NODE 1 TYPE = FORCE\n  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
    "  NODE 3 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
    "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
    "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
    "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
    "  DOMAIN = EL-DOMAIN 1\n"
    "OPT-VAR 1\n  TYPE = NODE 2 SUBTYPE = VEC D1 = 1 D2 = 0 D3 = 0\n"
    "  TYPE = NODE 3 SUBTYPE = VEC D1 = 1 D2 = 0 D3 = 0\n"
    "OPT-VAR 2\n  TYPE =LD-NODE 1\n";

// A unit-square quad, rho = 2, t = 0.1 (mass 0.2); OPT-VAR 1 moves the corner
// (1, 1) along +x.
const std::string kSquare =
    "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 2.0\n"
    "EL-PROP 1 : QUAD1\n  MODE = PSTRESS\n  THICKNESS = 0.1\n  MAT = EL-MAT 1\n  INT_TYPE_QUAD = FULL\n"
    "EL-PART 1 NAME = square\n"
    "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n"
    "  NODE 3 X 1.0 Y 1.0 Z 0.0\n  NODE 4 X 0.0 Y 1.0 Z 0.0\n"
    "EL-TOP 1\n  NEL 1 1 1 1 2 3 4\n"
    "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
    "OPT-VAR 1\n  TYPE = NODE 3 SUBTYPE = VEC D1 = 1 D2 = 0 D3 = 0\n";

// A 2 x 1 membrane in its plane: all DISP_Z held, the left edge held; three
// modes. OPT-VAR 1 moves nodes 3, 6 and 5 in three directions.
const std::string kMembrane =
    "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n"
    "PC-SOLVER 1 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 500  REL_TOLERANCE = 1e-14\n"
    "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 1.0\n"
    "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1 THICKNESS = 0.1\n  SIG11 = 0.0  SIG22 = 0.0  SIG12 = 0.0\n"
    "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0 B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\n"
    "EL-PART 1 NAME = membrane\n"
    "ND-COOR\n  NODE 1 X 0 Y 0 Z 0\n  NODE 2 X 1 Y 0 Z 0\n  NODE 3 X 2 Y 0 Z 0\n"
    "  NODE 4 X 0 Y 1 Z 0\n  NODE 5 X 1 Y 1 Z 0\n  NODE 6 X 2 Y 1 Z 0\n"
    "EL-TOP 1\n  NEL 1 1 1 1 2 5 4\n  NEL 2 1 1 2 3 6 5\n"
    "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 4 DISP_X DISP_Y DISP_Z\n"
    "  NODE 2 DISP_Z\n  NODE 3 DISP_Z\n  NODE 5 DISP_Z\n  NODE 6 DISP_Z\n"
    "LD-COM 1\n  TYPE = BC-DIRICHLET 1\n"
    "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
    "PC-ANALYSIS 1 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
    "  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = 3\n"
    "OPT-VAR 1\n  TYPE = NODE 3 SUBTYPE = VEC D1 = 1 D2 = 0 D3 = 0\n"
    "  TYPE = NODE 6 SUBTYPE = VEC D1 = 0.6 D2 = 0.8 D3 = 0\n"
    "  TYPE = NODE 5 SUBTYPE = VEC D1 = 0 D2 = 1 D3 = 0\n";

class ResponseTest : public OptModelTest {
protected:
    static OptRespFuncBasis* response(int id) {
        EXPECT_EQ(InputOlvex::OptRespFunc_Map[id].size(), 1u) << "OPT-RESPONSE_FCT " << id;
        return InputOlvex::OptRespFunc_Map[id].front();
    }
    // Numbers the response's variables 0, 1, ... as a problem would.
    static std::vector<OptDesVarBasis*> number_Variables(OptRespFuncBasis* r) {
        const std::vector<OptDesVarBasis*>& vars = r->get_DesVar();
        for (size_t i = 0; i < vars.size(); ++i) vars[i]->set_Problem_Index(static_cast<int>(i));
        return vars;
    }
    static double evaluate(OptRespFuncBasis* r) {
        bool valid = false;
        const double v = r->comp_Value(0, {}, true, valid);
        EXPECT_TRUE(valid);
        return v;
    }
    static std::vector<double> gradient(OptRespFuncBasis* r, int size) {
        GlobalVectorC g(size);
        r->comp_Gradients(g);
        std::vector<double> out;
        for (int i = 0; i < size; ++i) out.push_back(g.get_Value_At(i));
        return out;
    }
    // (f(+d) - f(-d)) / 2d with the variable moved by -d, 0, +d and `f`
    // re-analysing; the variable is restored and f evaluated there again.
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
    static void expect_Relative(double actual, double expected, double tolerance, const std::string& what) {
        EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected)) << what;
    }

};

double disp_X(int node_id, GlobalObjectManager* registry) {
    double u = 0.0;
    registry->get_Node_Of_Id(node_id, true)->get_Dof(DISP_X)->get_Result(1, u);
    return u;
}

}  // namespace

TEST_F(ResponseTest, StrainEnergyOfTheStrip) {
    load(kStrip +
         "OPT-RESPONSE_FCT 1 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1, 2  ANALYSIS = PC-ANALYSIS 1\n"
         "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n"
         "OPT-RESPONSE_FCT 2 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1, 2  ANALYSIS = PC-ANALYSIS 1\n"
         "  SA = GLOBAL_FD  ETA = 1e-8  WEIGHT = -2.0\n"
         "OPT-RESPONSE_FCT 3 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 2  ANALYSIS = PC-ANALYSIS 1\n"
         "  SA = GLOBAL_FD  ETA = 0.1\n"
         "OPT-RESPONSE_FCT 4 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
         "  CONSTRAINT_TYPE = INEQUALITY_LT  REL_LIMIT = 0.8\n"
         "OPT-RESPONSE_FCT 5 : MASS\n  DESVAR = OPT-VAR 1, 2  DOMAIN = EL-DOMAIN 1\n"
         "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n"
         "OPT-RESPONSE_FCT 6 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
         "  GRAD = ADJOINT  SA = SEMI_ANALYTIC\n"
         "OPT-RESPONSE_FCT 7 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 2  ANALYSIS = PC-ANALYSIS 1\n"
         "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = CENTRAL\n");
    OptRespFuncBasis* sa = response(1);
    OptRespFuncBasis* fd = response(2);
    OptRespFuncBasis* load_fd = response(3);
    EXPECT_NEAR(response(4)->get_Limit(), 0.04, 1e-12);

    auto* analysis = static_cast<Opt::OptRespFuncStrainEnergyLin*>(sa)->get_Analysis();
    const std::vector<OptDesVarBasis*> vars = number_Variables(sa);
    ASSERT_EQ(vars.size(), 3u);
    EXPECT_NEAR(evaluate(sa), 0.05, 1e-12);
    EXPECT_NEAR(disp_X(2, registry), 0.1, 1e-12);

    // Central differences of the re-analysed model.
    std::vector<double> reference;
    for (size_t i = 0; i < 2; ++i)
        reference.push_back(central_Difference(vars[i], 1e-4, [&]() {
            analysis->set_Status_2_Sys_Mat_Content_Changed();
            return analysis->calc_Strain_Energy();
        }));
    reference.push_back(central_Difference(vars[2], 1e-4, [&]() {
        analysis->set_Status_2_RHS_Changed();
        return analysis->calc_Strain_Energy();
    }));
    EXPECT_NEAR(reference[0], 0.0025, 1e-9);
    EXPECT_NEAR(reference[1], 0.0025, 1e-9);
    EXPECT_NEAR(reference[2], 0.2, 1e-9);

    // The forward difference of the element stiffness with ETA 1e-8 is
    // limited by rounding on this 10:1 element: measured 1.8e-6 relative (its
    // truncation error is 1.9e-7), so the position entries get 5e-6.
    evaluate(sa);
    const std::vector<double> semi = gradient(sa, 3);
    for (size_t i = 0; i < 3; ++i)
        expect_Relative(semi[i], reference[i], i < 2 ? 5e-6 : 1e-7, "semi-analytic " + std::to_string(i));

    // The finite differences are those of the unweighted energy, and the
    // restored design is analysed again.
    EXPECT_NEAR(evaluate(fd), -0.1, 1e-12);
    const std::vector<double> global = gradient(fd, 3);
    for (size_t i = 0; i < 3; ++i) expect_Relative(global[i], reference[i], 1e-4, "global FD " + std::to_string(i));
    EXPECT_NEAR(fd->get_Value(), -0.1, 1e-12);

    // A load step of 0.1 per node: W = 0.2 f^2, (W(0.6) - W(0.5)) / 0.1 = 0.22;
    // the displacement of the perturbed load (0.12) is not left behind.
    evaluate(load_fd);
    EXPECT_NEAR(gradient(load_fd, 3)[2], 0.22, 1e-9);
    EXPECT_NEAR(disp_X(2, registry), 0.1, 1e-12);

    // The node load moves no element: its mass derivative is 0, not 0/0.
    OptRespFuncBasis* mass = response(5);
    EXPECT_NEAR(evaluate(mass), 2.0, 1e-12);
    const std::vector<double> dm = gradient(mass, 3);
    EXPECT_NEAR(dm[0], 0.1, 1e-7);
    EXPECT_NEAR(dm[1], 0.1, 1e-7);
    EXPECT_EQ(dm[2], 0.0);

    // Semi-analytic derivatives need forward differences: two lines, with no
    // heading above them.
    OLVEX_EXPECT_FATAL_LINES(gradient(response(6), 3),
                             (std::vector<std::string>{"OptRespFuncStrainEnergy::comp_Gradients_Adjoint_Semi_Analytic",
                                                       "Requested approximation of derivatives not implemented yet! "
                                                       "Exit!"}));
    OLVEX_EXPECT_FATAL_LINES(
        gradient(response(7), 3),
        (std::vector<std::string>{"OptRespFuncStrainEnergyLin::comp_Gradients_Adjoint_Semi_Analytic_NodeLoad:",
                                  "Central difference approximation of derivatives not implemented yet! Exit!"}));
}

// A prestressed membrane whose prestress is not in equilibrium: 2 x 2
// quads on [0, 2] x [0, 2] (t = 0.1, E = 1000, nu = 0.3, SIG11 = SIG22 = 3),
// edges held, the centre node 5 raised to z = 0.2 and loaded by 1 along +z.
// Linear statics solves K u = f - F_pre, and F_pre changes as the design
// moves node 5 (OPT-VAR 1 along z, OPT-VAR 2 along x).
const std::string kRaisedMembrane =
    "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n"
    "PC-SOLVER 1 : SANDIA_LDL\n"
    "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n"
    "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1 THICKNESS = 0.1\n  SIG11 = 3.0  SIG22 = 3.0  SIG12 = 0.0\n"
    "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0 B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\n"
    "EL-PART 1 NAME = membrane\n"
    "ND-COOR\n  NODE 1 X 0 Y 0 Z 0\n  NODE 2 X 1 Y 0 Z 0\n  NODE 3 X 2 Y 0 Z 0\n"
    "  NODE 4 X 0 Y 1 Z 0\n  NODE 5 X 1 Y 1 Z 0.2\n  NODE 6 X 2 Y 1 Z 0\n"
    "  NODE 7 X 0 Y 2 Z 0\n  NODE 8 X 1 Y 2 Z 0\n  NODE 9 X 2 Y 2 Z 0\n"
    "EL-TOP 1\n  NEL 1 1 1 1 2 5 4\n  NEL 2 1 1 2 3 6 5\n  NEL 3 1 1 4 5 8 7\n  NEL 4 1 1 5 6 9 8\n"
    "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_X DISP_Y DISP_Z\n"
    "  NODE 3 DISP_X DISP_Y DISP_Z\n  NODE 4 DISP_X DISP_Y DISP_Z\n  NODE 6 DISP_X DISP_Y DISP_Z\n"
    "  NODE 7 DISP_X DISP_Y DISP_Z\n  NODE 8 DISP_X DISP_Y DISP_Z\n  NODE 9 DISP_X DISP_Y DISP_Z\n"
    "LD-NODE 1 TYPE = FORCE\n  NODE 5 D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 1.0\n"
    "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
    "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
    "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
    "  DOMAIN = EL-DOMAIN 1\n"
    "OPT-VAR 1\n  TYPE = NODE 5 SUBTYPE = VEC D1 = 0 D2 = 0 D3 = 1\n"
    "OPT-VAR 2\n  TYPE = NODE 5 SUBTYPE = VEC D1 = 1 D2 = 0 D3 = 0\n";

// The strain energy u . (f - F_pre) / 2 and its semi-analytic gradient,
// which takes the change of the prestress forces with the design as a load
// change, against central differences of the re-analysed model (to the
// 5e-6 the forward differences of the element matrices with ETA 1e-8 allow).
TEST_F(ResponseTest, StrainEnergyAndDisplacementGradientsOfAPrestressedMembraneWhoseDesignMoves) {
    load(kRaisedMembrane +
         "OPT-RESPONSE_FCT 1 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1, 2  ANALYSIS = PC-ANALYSIS 1\n"
         "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n"
         "OPT-RESPONSE_FCT 2 : DISPLACEMENT_LIN\n  DESVAR = OPT-VAR 1, 2  ANALYSIS = PC-ANALYSIS 1\n"
         "  NODE = 5  DOF = DISP_Z  GOAL = MIN\n  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n");
    OptRespFuncBasis* sa = response(1);
    auto* analysis = static_cast<Opt::OptRespFuncStrainEnergyLin*>(sa)->get_Analysis();
    const std::vector<OptDesVarBasis*> vars = number_Variables(sa);
    ASSERT_EQ(vars.size(), 2u);
    const double W = evaluate(sa);
    ASSERT_GT(std::fabs(W), 0.0);
    std::vector<double> reference;
    for (OptDesVarBasis* v : vars)
        reference.push_back(central_Difference(v, 1e-5, [&]() {
            analysis->set_Status_2_Sys_Mat_Content_Changed();
            return analysis->calc_Strain_Energy();
        }));
    evaluate(sa);
    const std::vector<double> semi = gradient(sa, 2);
    const double scale = std::max(std::fabs(reference[0]), std::fabs(reference[1]));
    ASSERT_GT(scale, 0.0);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_NEAR(semi[i], reference[i], 5e-6 * scale) << "variable " << i;

    // The displacement of node 5 along z: its adjoint pseudo loads take the
    // same change of the prestress forces.
    OptRespFuncBasis* displacement = response(2);
    number_Variables(displacement);
    auto* disp = static_cast<Opt::OptRespFuncDispLin*>(displacement);
    std::vector<double> dref;
    for (OptDesVarBasis* v : vars)
        dref.push_back(central_Difference(v, 1e-5, [&]() {
            disp->get_Analysis()->set_Status_2_Sys_Mat_Content_Changed();
            return evaluate(displacement);
        }));
    evaluate(displacement);
    displacement->comp_Data4State_Derivative();
    const std::vector<double> dsemi = gradient(displacement, 2);
    const double dscale = std::max(std::fabs(dref[0]), std::fabs(dref[1]));
    ASSERT_GT(dscale, 0.0);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_NEAR(dsemi[i], dref[i], 5e-6 * dscale) << "displacement, variable " << i;
}

TEST_F(ResponseTest, MassOfTheSquare) {
    load(kSquare +
         "OPT-RESPONSE_FCT 1 : MASS\n  DOMAIN = EL-DOMAIN 1  DESVAR = OPT-VAR 1\n"
         "  GRAD = ADJOINT  SA = EXACT_SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n"
         "OPT-RESPONSE_FCT 2 : MASS\n  DOMAIN = EL-DOMAIN 1, 1  DESVAR = OPT-VAR 1\n"
         "  WEIGHT = 2.0  REL_LIMIT = 0.9  CONSTRAINT_TYPE = INEQUALITY_LT\n"
         "OPT-RESPONSE_FCT 3 : MASS\n  DOMAIN = EL-DOMAIN 1  DESVAR = OPT-VAR 1\n"
         "OPT-RESPONSE_FCT 4 : MASS\n  DOMAIN = EL-DOMAIN 1  DESVAR = OPT-VAR 1  SA = GLOBAL_FD\n");
    OptRespFuncBasis* mass = response(1);
    number_Variables(mass);
    EXPECT_NEAR(evaluate(mass), 0.2, 1e-12);
    EXPECT_NEAR(gradient(mass, 1)[0], 0.1, 1e-7);
    // The domain listed twice counts twice: 2 x 2 x 0.2, limit 0.9 of it.
    EXPECT_NEAR(response(2)->get_Limit(), 0.72, 1e-12);

    // Every default of a block with only DOMAIN and DESVAR.
    OptRespFuncBasis* plain = response(3);
    EXPECT_EQ(plain->get_Weight(), 1.0);
    EXPECT_EQ(plain->get_Eta(), 1e-5);
    EXPECT_FALSE(plain->is_Inequality());
    EXPECT_FALSE(plain->is_Equality());
    EXPECT_FALSE(plain->has_Rel_Limit());
    EXPECT_FALSE(plain->has_Abs_Limit());
    EXPECT_EQ(plain->get_Limit(), 0.0);
    EXPECT_EQ(plain->get_Grad(), OptRespFuncBasis::NOGRAD);
    EXPECT_EQ(plain->get_SA(), OptRespFuncBasis::NOSA);
    EXPECT_EQ(plain->get_FDA(), OptRespFuncBasis::NOFDA);
    EXPECT_EQ(plain->get_Eps_FD(), 0.01);
    EXPECT_EQ(plain->get_Rel_Tolerance(), 1e-7);
    EXPECT_EQ(plain->get_Lambda_Abs_Max(), 4503599627370496.0);
    EXPECT_EQ(plain->get_Value(), 0.0);
    EXPECT_EQ(plain->get_Push_Off_Factor(), 0.0);
    EXPECT_EQ(plain->get_Lagrange_Multiplier(), 0.0);
    // NOGRAD / NOSA: the gradient stays as the caller set it, without a message.
    olvex_test::LogCapture log;
    GlobalVectorC g(1);
    g.set_Value_At(0, 7.0);
    plain->comp_Gradients(g);
    EXPECT_EQ(g.get_Value_At(0), 7.0);
    EXPECT_TRUE(log.messages().empty());

    // One line only.
    OLVEX_EXPECT_FATAL_LINES(
        gradient(response(4), 1),
        std::vector<std::string>{"OptRespFuncMass::comp_Gradients_Global_FD, not implemented yet! Exit!"});
    OLVEX_EXPECT_FATAL(plain->is_Design_Feasible(),
                       "OptRespFuncBasis::comp_Constraint_Value: Constraint type not specified!\n.*Exit!");
}

TEST_F(ResponseTest, MassWithTheDomainTwiceAndRelativeLimit) {
    // REL_LIMIT 0.9 with WEIGHT 2 on the single square: 0.9 x 2 x 0.2.
    load(kSquare + "OPT-RESPONSE_FCT 2 : MASS\n  DOMAIN = EL-DOMAIN 1  DESVAR = OPT-VAR 1\n"
                   "  WEIGHT = 2.0  REL_LIMIT = 0.9  CONSTRAINT_TYPE = EQUALITY\n");
    EXPECT_NEAR(response(2)->get_Limit(), 0.36, 1e-12);
}

TEST_F(ResponseTest, EigenvalueGradientsAgreeWithCentralDifferences) {
    load(kMembrane +
         "OPT-RESPONSE_FCT 1 : EIGENVALUE\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1  NUM_EIGENVALUE = 1\n"
         "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n"
         "OPT-RESPONSE_FCT 2 : EIGENVALUE\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1  NUM_EIGENVALUE = 2\n"
         "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n"
         "OPT-RESPONSE_FCT 3 : EIGENFREQUENCY_KS\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1  RHO = 10\n"
         "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n"
         "OPT-RESPONSE_FCT 4 : EIGENVALUE\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1  NUM_EIGENVALUE = 1\n"
         "  SA = GLOBAL_FD  ETA = 1e-6  WEIGHT = 2.0\n"
         "OPT-RESPONSE_FCT 5 : EIGENFREQUENCY_KS\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1  RHO = 10\n"
         "  SA = GLOBAL_FD  ETA = 1e-6  WEIGHT = 2.0\n");
    std::vector<OptDesVarBasis*> vars = number_Variables(response(1));
    ASSERT_EQ(vars.size(), 3u);
    auto* analysis = static_cast<Opt::OptRespFuncEigenvalue*>(response(1))->get_Analysis();

    struct Case {
        int semi_id;
        int fd_id;
    };
    for (const Case c : {Case{1, 4}, Case{2, 0}, Case{3, 5}}) {
        OptRespFuncBasis* semi = response(c.semi_id);
        const std::string name = "OPT-RESPONSE_FCT " + std::to_string(c.semi_id);
        evaluate(semi);
        std::vector<double> reference;
        for (OptDesVarBasis* v : vars)
            reference.push_back(central_Difference(v, 1e-4, [&]() {
                analysis->set_Status_2_Sys_Mat_Content_Changed();
                return evaluate(semi);
            }));
        evaluate(semi);
        const std::vector<double> g = gradient(semi, 3);
        for (size_t i = 0; i < 3; ++i) {
            ASSERT_GT(std::fabs(reference[i]), 1e-6) << name << ", variable " << i << " moves nothing";
            expect_Relative(g[i], reference[i], 1e-6, name + ", semi-analytic " + std::to_string(i));
        }
        if (c.fd_id == 0) continue;
        // The finite differences with WEIGHT 2 give the unweighted gradient.
        OptRespFuncBasis* fd = response(c.fd_id);
        const double value = evaluate(fd);
        const std::vector<double> f = gradient(fd, 3);
        for (size_t i = 0; i < 3; ++i)
            expect_Relative(f[i], reference[i], 1e-4, name + ", global FD " + std::to_string(i));
        EXPECT_EQ(fd->get_Value(), value);
    }
}

namespace {

// One-DOF trusses of length 1 along x, rho = 3: truss k has only DISP_X of
// its right node free and the eigenvalue 3 E / (rho L^2) = E_k.
// EL-TOP 1: E = 1, 2, 3; EL-TOP 2: E = 100 .. 600; EL-TOP 3: E = 50;
// EL-TOP 4: three trusses with E = 5.
std::string trusses() {
    const std::vector<std::vector<double>> blocks = {
        {1, 2, 3}, {100, 200, 300, 400, 500, 600}, {50}, {5, 5, 5}};
    std::string mats, props, coords = "ND-COOR\n", tops, bc = "BC-DIRICHLET 1 : SPC-ZERO\n";
    int k = 0;
    for (size_t b = 0; b < blocks.size(); ++b) {
        tops += "EL-TOP " + std::to_string(b + 1) + "\n";
        for (double E : blocks[b]) {
            ++k;
            const std::string id = std::to_string(k);
            mats += "EL-MAT " + id + " : LIN_ELAST_ISOTROPIC\n  EMOD = " + std::to_string(E) +
                    "  NUE = 0.0  DENS = 3.0\n";
            props += "EL-PROP " + id + " : TRUSS1\n  AREA = 0.01  SIG11 = 0.0\n  MAT = EL-MAT " + id +
                     "\n  LAGRANGE = TOTAL\n";
            coords += "  NODE " + std::to_string(2 * k - 1) + " X 0.0 Y " + id + " Z 0.0\n";
            coords += "  NODE " + std::to_string(2 * k) + " X 1.0 Y " + id + " Z 0.0\n";
            tops += "  NEL " + id + " 1 " + id + " " + std::to_string(2 * k - 1) + " " + std::to_string(2 * k) + "\n";
            bc += "  NODE " + std::to_string(2 * k - 1) + " DISP_X DISP_Y DISP_Z\n";
            bc += "  NODE " + std::to_string(2 * k) + " DISP_Y DISP_Z\n";
        }
    }
    auto analysis = [](int id, int domain, int modes) {
        return "PC-ANALYSIS " + std::to_string(id) +
               " : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
               "  DOMAIN = EL-DOMAIN " + std::to_string(domain) + "\n  NUM_ROOT = " + std::to_string(modes) + "\n";
    };
    return "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n"
           "PC-SOLVER 1 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 500  REL_TOLERANCE = 1e-14\n" +
           mats + props + "EL-PART 1 NAME = trusses\n" + coords + tops + bc + "LD-COM 1\n  TYPE = BC-DIRICHLET 1\n" +
           "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1, 2\nEL-DOMAIN 2\n  ELEMENTS = EL-TOP 2, 3\n"
           "EL-DOMAIN 3\n  ELEMENTS = EL-TOP 4, 2\n" +
           analysis(1, 1, 3) + analysis(2, 2, 1) + analysis(3, 1, 1) + analysis(4, 3, 3) +
           "OPT-VAR 1\n  TYPE = NODE 2 SUBTYPE = VEC D1 = 1 D2 = 0 D3 = 0\n";
}

}  // namespace

TEST_F(ResponseTest, EigenvalueAndAggregateValuesOfTrusses) {
    auto block = [](int id, const char* type, int analysis, const std::string& items) {
        return "OPT-RESPONSE_FCT " + std::to_string(id) + " : " + type + "\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS " +
               std::to_string(analysis) + "\n" + items + "\n";
    };
    load(trusses() + block(1, "EIGENVALUE", 2, "  WEIGHT = 2.0") + block(2, "EIGENFREQUENCY_KS", 1, "  RHO = 10") +
         block(3, "EIGENFREQUENCY_KS", 3, "  RHO = 10") + block(4, "EIGENFREQUENCY_KS", 1, "  RHO = 10 WEIGHT = 2") +
         block(5, "EIGENFREQUENCY_KS", 4, "  RHO = 10"));
    EXPECT_NEAR(evaluate(response(1)), -100.0, 1e-9);

    const double ks = std::log(std::exp(79.0) + std::exp(77.0) + std::exp(75.0)) / 10.0;
    EXPECT_NEAR(ks, 7.914293163, 1e-9);
    EXPECT_NEAR(evaluate(response(2)), ks, 1e-10);
    const std::vector<double>& w = static_cast<Opt::OptRespFuncEigenFreqKS*>(response(2))->get_Weights();
    ASSERT_EQ(w.size(), 3u);
    EXPECT_NEAR(w[0], 0.1, 1e-12);
    EXPECT_NEAR(w[1], 0.15, 1e-12);
    EXPECT_NEAR(w[2], 0.5 / 3.0, 1e-12);
    // One eigenvalue: (80 - 0.5 rho) / rho whatever the eigenvalue.
    EXPECT_NEAR(evaluate(response(3)), 7.5, 1e-10);
    EXPECT_NEAR(evaluate(response(4)), 2.0 * ks, 1e-10);
    // All eigenvalues equal: every weight 0.1 / lambda.
    EXPECT_NEAR(evaluate(response(5)), (std::log(3.0) + 79.0) / 10.0, 1e-10);
}

TEST_F(ResponseTest, StrainEnergyOfATimeIntegrator) {
    // A bar with K = EA / L = 300 under a constant force 3 along x stays in
    // static equilibrium u = 0.01 under Newmark: W = K u^2 / 2 = 0.015, and
    // dW/d(load value) = u . (f1 - f0) / ETA = 0.01.
    load("PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n"
         "PC-SOLVER 1 : SANDIA_LDL\n"
         "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 300.0  NUE = 0.0  DENS = 1.0\n"
         "EL-PROP 1 : TRUSS1\n  AREA = 1.0  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n"
         "EL-PART 1 NAME = bar\n"
         "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n"
         "EL-TOP 1\n  NEL 1 1 1 1 2\n"
         "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_Y DISP_Z\n"
         "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 1000.0 VAL = 1.0\n"
         "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 3.0\n"
         "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
         "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
         "PC-ANALYSIS 1 : DYNAMIC\n  SOLVER = PC-SOLVER 1\n  ENDTIME = 0.1  TIMESTEP = 0.01\n"
         "  ALGORITHM = NEWMARK_LIN\n  BETA = 0.25  GAMMA = 0.5\n"
         "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n"
         "OPT-VAR 1\n  TYPE =LD-NODE 1\n"
         "OPT-RESPONSE_FCT 1 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1  WEIGHT = 3.0\n"
         "  GRAD = ADJOINT  SA = EXACT_SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-6\n"
         "OPT-RESPONSE_FCT 2 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1  SA = GLOBAL_FD\n");
    auto* dyn = dynamic_cast<Opt::OptRespFuncStrainEnergyDynLin*>(response(1));
    ASSERT_NE(dyn, nullptr);
    AnalysisDynamicBasis* analysis = dyn->get_Analysis();
    analysis->set_Initial_Conditions();
    analysis->check_initalLoad();
    analysis->solve4NextTimestep();
    number_Variables(dyn);
    EXPECT_NEAR(evaluate(dyn), 0.045, 1e-12);
    EXPECT_NEAR(gradient(dyn, 1)[0], 0.01, 1e-9);
    OLVEX_EXPECT_FATAL(gradient(response(2), 1),
                       "OptRespFuncStrainEnergyDynLin::comp_Gradients_Global_FD, not implemented yet!\n.*Exit!");
}

TEST_F(ResponseTest, PositionDerivativeOfATimeIntegratorUsesItsState) {
    // A membrane strip 10 x 1 in its plane under a constant 0.5 + 0.5 along
    // x: Newmark stays in static equilibrium, so the integrator's position
    // derivative is that of the static energy. A static analysis of a
    // quarter of the load runs first and leaves its displacements in the
    // DOFs: they must not be read.
    load("PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n"
         "PC-SOLVER 1 : SANDIA_LDL\n"
         "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 1.0\n"
         "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1 THICKNESS = 0.1\n  SIG11 = 0.0  SIG22 = 0.0  SIG12 = 0.0\n"
         "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0 B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\n"
         "EL-PART 1 NAME = strip\n"
         "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 10.0 Y 0.0 Z 0.0\n"
         "  NODE 3 X 10.0 Y 1.0 Z 0.0\n  NODE 4 X 0.0 Y 1.0 Z 0.0\n"
         "EL-TOP 1\n  NEL 1 1 1 1 2 3 4\n"
         "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 4 DISP_X DISP_Z\n"
         "  NODE 2 DISP_Z\n  NODE 3 DISP_Z\n"
         "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 1000.0 VAL = 1.0\n"
         "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
         "  NODE 3 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
         "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
         "LD-COM 2\n  TYPE = LD-NODE 1 FAC = 0.25\n  TYPE = BC-DIRICHLET 1\n"
         "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
         "PC-ANALYSIS 1 : DYNAMIC\n  SOLVER = PC-SOLVER 1\n  ENDTIME = 0.1  TIMESTEP = 0.01\n"
         "  ALGORITHM = NEWMARK_LIN\n  BETA = 0.25  GAMMA = 0.5\n"
         "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n"
         "PC-ANALYSIS 2 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
         "  DOMAIN = EL-DOMAIN 1\n"
         "PC-ANALYSIS 3 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 2\n"
         "  DOMAIN = EL-DOMAIN 1\n"
         "OPT-VAR 1\n  TYPE = NODE 2 SUBTYPE = VEC D1 = 1 D2 = 0 D3 = 0\n"
         "  TYPE = NODE 3 SUBTYPE = VEC D1 = 0.6 D2 = 0.8 D3 = 0\n"
         "OPT-RESPONSE_FCT 1 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
         "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n"
         "OPT-RESPONSE_FCT 2 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 2\n");
    auto* dyn = dynamic_cast<Opt::OptRespFuncStrainEnergyDynLin*>(response(1));
    ASSERT_NE(dyn, nullptr);
    auto* statics = static_cast<Opt::OptRespFuncStrainEnergyLin*>(response(2))->get_Analysis();
    const std::vector<OptDesVarBasis*> vars = number_Variables(dyn);
    std::vector<double> reference;
    for (OptDesVarBasis* v : vars)
        reference.push_back(central_Difference(v, 1e-4, [&]() {
            statics->set_Status_2_Sys_Mat_Content_Changed();
            return statics->calc_Strain_Energy();
        }));
    ASSERT_GT(std::fabs(reference[0]), 1e-3);
    ASSERT_GT(std::fabs(reference[1]), 1e-3);

    AnalysisDynamicBasis* analysis = dyn->get_Analysis();
    analysis->set_Initial_Conditions();
    analysis->check_initalLoad();
    analysis->solve4NextTimestep();
    EXPECT_NEAR(evaluate(dyn), 0.05, 1e-9);
    static_cast<AnalysisStaGeoLin*>(InputOlvex::Analysis_Map[3])->calc_Strain_Energy();
    const std::vector<double> g = gradient(dyn, 2);
    for (size_t i = 0; i < 2; ++i) expect_Relative(g[i], reference[i], 5e-6, "variable " + std::to_string(i));
}

// The quadratic form of an element matrix with element DOF values: A = [2 1;
// 1 3] over two DOFs, x = (1, 2) gives 2 + 2 * 2 + 3 * 4 = 18; x over more
// DOFs than A (a mass of the own nodes, the values over own and support
// nodes, the own first) takes its leading entries, whatever follows.
TEST(EigenSensitivityForms, QuadraticFormOfAnElementMatrixOverItsLeadingDofs) {
    Opt::EigenMatrix A(2, 2);
    A(0, 0) = 2.0;
    A(0, 1) = A(1, 0) = 1.0;
    A(1, 1) = 3.0;
    struct Case {
        std::vector<double> x;
        double expected;
    };
    const Case cases[] = {{{1.0, 2.0}, 18.0}, {{1.0, 2.0, 7.0}, 18.0}, {{1.0, 2.0, -5.0, 9.0}, 18.0}, {{0.0, 1.0}, 3.0}};
    for (const Case& c : cases) {
        boost::numeric::ublas::vector<double> x(c.x.size());
        std::copy(c.x.begin(), c.x.end(), x.begin());
        EXPECT_DOUBLE_EQ(Opt::quadratic_Form(A, x), c.expected) << c.x.size() << " entries";
    }
}
