// Responses over analyses of a part of the model, read from their blocks in
// process: every response kind's gradient takes the elements of its own
// analysis's domain (the mass those of its own DOMAIN) and agrees with central
// differences of the re-analysed response, whatever other analysis solved
// over the same nodes in between.

#include "unit/optimization/ResponseFixtures.h"

#include "control/Domain.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/response_function/OptRespFuncBasis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Opt::OptDesVarBasis;
using Opt::OptRespFuncBasis;

// A SHELL8 plate on [0, 2] x [0, 1] (t 0.1, E 1000, nu 0.3, rho 1), 4 x 2
// elements of 0.5, clamped at x = 0; node (i, j) at (0.5 i, 0.5 j) has the ID
// 1 + i + 5 j. EL-DOMAIN 2 is the left half (EL-TOP 1, x < 1), EL-DOMAIN 1 the
// whole plate. Analyses over the half: 2 linear (0.01 down at each node of
// x = 1), 3 eigenfrequency, 5 buckling (0.01 along -x at each node of x = 1);
// over the whole plate: 1 linear (0.01 down at each node of x = 2) and 4
// eigenfrequency. Variables: 1 node 8 (1, 0.5) along x, 2 node 7 (0.5, 0.5)
// along (0.6, 0.8, 0), 3 node 13 (1, 1) along y, 4 node 10 (2, 0.5) along x,
// 5 node 9 (1.5, 0.5) along z. Variable 4 moves no element of the half, not
// even through the directors of the shell (the elements two rings around the
// node); variable 5 tilts the directors of x = 1 and so reaches the half.
std::string plate() {
    std::ostringstream s;
    s << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n"
         "PC-SOLVER 1 : SANDIA_LDL\nPC-SOLVER 2 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 500  REL_TOLERANCE = 1e-14\n"
         "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 1.0\n"
         "EL-PROP 1 : SHELL8\n  MAT = EL-MAT 1  INT_TYPE_SHELL8 = FULL  THICKNESS = 0.1\n"
         "  EAS = 4, 0, 1, 0, 0  ANS = Q  FORCE = XYZ\n"
         "EL-PART 1 NAME = plate\nND-COOR\n";
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 4; ++i) s << "  NODE " << 1 + i + 5 * j << " X " << 0.5 * i << " Y " << 0.5 * j << " Z 0\n";
    for (int half = 0; half < 2; ++half) {
        s << "EL-TOP " << half + 1 << "\n";
        for (int j = 0; j < 2; ++j)
            for (int i = 2 * half; i < 2 * half + 2; ++i) {
                const int n = 1 + i + 5 * j;
                s << "  NEL " << 1 + i + 4 * j << " 1 1 " << n << " " << n + 1 << " " << n + 6 << " " << n + 5 << "\n";
            }
    }
    s << "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1, 2\nEL-DOMAIN 2\n  ELEMENTS = EL-TOP 1\n"
         "EL-SET 1 NAME = corner\n  NEL 1\n"
         "BC-DIRICHLET 1 : SPC-ZERO\n";
    for (int j = 0; j <= 2; ++j)
        s << "  NODE " << 1 + 5 * j << " DISP_X DISP_Y DISP_Z DIR_DIFF_SHELL8_X DIR_DIFF_SHELL8_Y DIR_DIFF_SHELL8_Z\n";
    auto edge_Load = [&s](int id, int first, const char* direction) {
        s << "LD-NODE " << id << " TYPE = FORCE\n";
        for (int node : {first, first + 5, first + 10}) s << "  NODE " << node << " " << direction << " VAL = 0.01\n";
        s << "LD-COM " << id << "\n  TYPE = LD-NODE " << id << " FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n";
    };
    edge_Load(1, 3, "D1 = 0.0 D2 = 0.0 D3 = -1.0");
    edge_Load(2, 5, "D1 = 0.0 D2 = 0.0 D3 = -1.0");
    edge_Load(3, 3, "D1 = -1.0 D2 = 0.0 D3 = 0.0");
    s << "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 2  DOMAIN = "
         "EL-DOMAIN 1\n"
         "PC-ANALYSIS 2 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = "
         "EL-DOMAIN 2\n"
         "PC-ANALYSIS 3 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 2  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1\n"
         "  DOMAIN = EL-DOMAIN 2  NUM_ROOT = 3\n"
         "PC-ANALYSIS 4 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 2  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1\n"
         "  DOMAIN = EL-DOMAIN 1  NUM_ROOT = 3\n"
         "PC-ANALYSIS 5 : LINEAR_BUCKLING\n  EIGEN_SOLVER = PC-SOLVER 2  LINEAR_SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1\n"
         "  COMPCASE = LD-COM 3  DOMAIN = EL-DOMAIN 2  NUM_ROOT = 2\n"
         "OPT-VAR 1\n  TYPE = NODE 8 SUBTYPE = VEC D1 = 1 D2 = 0 D3 = 0\n"
         "OPT-VAR 2\n  TYPE = NODE 7 SUBTYPE = VEC D1 = 0.6 D2 = 0.8 D3 = 0\n"
         "OPT-VAR 3\n  TYPE = NODE 13 SUBTYPE = VEC D1 = 0 D2 = 1 D3 = 0\n"
         "OPT-VAR 4\n  TYPE = NODE 10 SUBTYPE = VEC D1 = 1 D2 = 0 D3 = 0\n"
         "OPT-VAR 5\n  TYPE = NODE 9 SUBTYPE = VEC D1 = 0 D2 = 0 D3 = 1\n"
         "OPT-STATE_DERIVATIVE 1 : STA_LIN\n  ANALYSIS = PC-ANALYSIS 2  ETA = 1e-8\n";
    return s.str();
}

const char* const kVariables = "DESVAR = OPT-VAR 1, 2, 3, 4, 5";
const char* const kSemiAnalytic = "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n";

std::string response(int id, const std::string& type, const std::string& fields) {
    return "OPT-RESPONSE_FCT " + std::to_string(id) + " : " + type + "\n  " + kVariables + "  " + fields + "\n" +
           kSemiAnalytic;
}

class SubDomainGradientTest : public OptModelTest {
protected:
    static OptRespFuncBasis* response_Of(int id) { return InputOlvex::OptRespFunc_Map[id].front(); }
    static double evaluate(OptRespFuncBasis* r) {
        bool valid = false;
        const double v = r->comp_Value(0, {}, true, valid);
        EXPECT_TRUE(valid);
        return v;
    }
    // The response at the present design, its analysis solving anew.
    static double re_Evaluated(OptRespFuncBasis* r) {
        if (Domain* domain = r->get_Analysis_Domain()) domain->set_Status_2_Sys_Mat_Content_Changed();
        return evaluate(r);
    }
};

}  // namespace

TEST_F(SubDomainGradientTest, EveryResponseKindTakesTheElementsOfItsOwnDomain) {
    struct Case {
        int id;
        const char* name;
        bool outside_moves_it;  // whether variable 4 changes the response
    };
    const std::vector<Case> cases = {
        {1, "displacement of the half", false},   {2, "strain energy of the half", false},
        {3, "mass of the half", false},           {4, "mass of the half and of the plate", true},
        {5, "eigenvalue of the half", false},     {6, "frequency aggregate of the half", false},
        {7, "eigenvalue of the plate", true},     {8, "frequency aggregate of the plate", true},
        {9, "stress in the half", false},         {10, "buckling aggregate of the half", false},
    };
    load(plate() +
         response(1, "DISPLACEMENT_LIN", "ANALYSIS = PC-ANALYSIS 2  NODE = 8  DOF = DISP_Z  GOAL = MIN") +
         response(2, "STRAIN_ENERGY_LIN", "ANALYSIS = PC-ANALYSIS 2") +
         response(3, "MASS", "DOMAIN = EL-DOMAIN 2") +
         response(4, "MASS", "DOMAIN = EL-DOMAIN 2, 1") +
         response(5, "EIGENVALUE", "ANALYSIS = PC-ANALYSIS 3  NUM_EIGENVALUE = 1") +
         response(6, "EIGENFREQUENCY_KS", "ANALYSIS = PC-ANALYSIS 3  RHO = 10") +
         response(7, "EIGENVALUE", "ANALYSIS = PC-ANALYSIS 4  NUM_EIGENVALUE = 1") +
         response(8, "EIGENFREQUENCY_KS", "ANALYSIS = PC-ANALYSIS 4  RHO = 10") +
         response(9, "STRESS",
                  "ANALYSIS = PC-ANALYSIS 2  ELEMENTS = EL-SET 1  STRESS_TYPE = VMISES_TOP  AVERAGE_GP = 1\n"
                  "  STATE_DERIVATIVE = OPT-STATE_DERIVATIVE 1") +
         response(10, "LIN_BUCKLING_KS", "ANALYSIS = PC-ANALYSIS 5  RHO = 2.0"));
    std::vector<OptDesVarBasis*> vars;
    for (int k = 1; k <= 5; ++k) {
        vars.push_back(InputOlvex::OptDesVar_Map[k].front());
        vars.back()->set_Problem_Index(k - 1);
    }
    // As an optimization asks: every value, then every gradient, so that the
    // analyses over the half and over the plate take turns on the nodes.
    for (const Case& c : cases) evaluate(response_Of(c.id));
    std::vector<std::vector<double>> gradients;
    for (const Case& c : cases) {
        OptRespFuncBasis* r = response_Of(c.id);
        r->comp_Data4State_Derivative();
        GlobalVectorC g(5);
        r->comp_Gradients(g);
        gradients.emplace_back();
        for (int i = 0; i < 5; ++i) gradients.back().push_back(g.get_Value_At(i));
    }
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        OptRespFuncBasis* r = response_Of(c.id);
        std::vector<double> reference;
        for (OptDesVarBasis* v : vars) {
            const double d = 1e-4;
            v->disturb_By(d);
            const double plus = re_Evaluated(r);
            v->undisturb();
            v->disturb_By(-d);
            const double minus = re_Evaluated(r);
            v->undisturb();
            reference.push_back((plus - minus) / (2.0 * d));
        }
        re_Evaluated(r);
        double largest = 0.0;
        for (double entry : reference) largest = std::max(largest, std::fabs(entry));
        ASSERT_GT(largest, 0.0);
        // The semi-analytic forward differences of the thin shell's matrices
        // (ETA 1e-8) against central differences of the re-analysis: the
        // tolerance of the finite-difference gradients of the other tests.
        for (size_t i = 0; i < vars.size(); ++i)
            EXPECT_NEAR(gradients[k][i], reference[i], 1e-5 * largest) << "variable " << i + 1;
        // Variable 4 moves only elements outside the half: none is taken.
        if (!c.outside_moves_it) {
            EXPECT_EQ(gradients[k][3], 0.0);
        }
    }
}

// The buckling aggregate over the half runs beside the analyses of the whole
// plate, and takes no element outside the half.
TEST_F(SubDomainGradientTest, TheBucklingAggregateOfTheHalfTakesNoElementOutsideIt) {
    load(plate() + response(1, "LIN_BUCKLING_KS", "ANALYSIS = PC-ANALYSIS 5  RHO = 2.0") +
         response(2, "EIGENVALUE", "ANALYSIS = PC-ANALYSIS 4  NUM_EIGENVALUE = 1"));
    for (int k = 1; k <= 5; ++k) InputOlvex::OptDesVar_Map[k].front()->set_Problem_Index(k - 1);
    OptRespFuncBasis* ks = response_Of(1);
    evaluate(ks);
    evaluate(response_Of(2));
    GlobalVectorC g(5);
    ks->comp_Gradients(g);
    EXPECT_NE(g.get_Value_At(0), 0.0);
    EXPECT_NE(g.get_Value_At(1), 0.0);
    EXPECT_EQ(g.get_Value_At(3), 0.0);
}
