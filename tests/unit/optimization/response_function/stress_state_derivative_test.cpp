// Stress responses, the displacement state derivative and the buckling
// aggregate, read from their blocks in process and driven directly: values
// against hand results, gradients against central differences of the
// re-analysed model computed here. The last tests hold the semi-analytic
// gradients of the other responses on shells and hexahedra to the same
// accuracy (ETA 1e-8).

#include "unit/optimization/ResponseFixtures.h"
#include "support/LogCapture.h"

#include "control/Domain.h"
#include "control/analysis/linear_buckling/AnalysisLinearBuckling.h"
#include "control/analysis/sta_geo_lin/AnalysisStaGeoLin.h"
#include "control/analysis/sta_geo_nonlin/AnalysisStaGeoNonLin.h"
#include "support/OlvexRun.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "input/InputControl.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/response_function/OptRespFuncLinBucklKS.h"
#include "optimization/response_function/OptRespFuncStrainEnergyLin.h"
#include "optimization/response_function/OptRespFuncStressStatic.h"
#include "optimization/response_function/state_derivative/OptDisplStateDerivStaLin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Opt::OptDesVarBasis;
using Opt::OptRespFuncBasis;
using Stress = Opt::OptRespFuncStressStatic<AnalysisStaGeoLin*>;
using Matrix = OptRespFuncBasis::Matrix;

// A flat Shell8 plate L x W of nx x ny elements in the x-y plane, every DOF
// held at x = 0 (and at x = L with `clamp_far_end`); nodes numbered row by
// row (node = j (nx + 1) + i + 1). `tip` is the force on each node at x = L;
// `z` lifts node k by z(k).
std::string plate(int nx, int ny, double L, double W, const double tip[3],
                  const std::function<double(int)>& z = nullptr, bool clamp_far_end = false) {
    std::ostringstream s;
    s.precision(17);
    s << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n"
         "PC-SOLVER 1 : SANDIA_LDL\nPC-SOLVER 2 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 500  REL_TOLERANCE = 1e-14\n"
         "PC-SOLVER 3 : CROUT_SKYLINE\n"
         "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 1.0\n"
         "EL-PROP 1 : SHELL8\n  MAT = EL-MAT 1  INT_TYPE_SHELL8 = FULL  THICKNESS = 0.4\n"
         "  EAS = 4, 0, 1, 0, 0  ANS = Q  FORCE = XYZ\n"
         "EL-PART 1 NAME = plate\nND-COOR\n";
    int id = 1;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i, ++id)
            s << "  NODE " << id << " X " << L * i / nx << " Y " << W * j / ny << " Z " << (z ? z(id) : 0.0)
              << "\n";
    s << "EL-TOP 1\n";
    int e = 1;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i, ++e) {
            const int n1 = j * (nx + 1) + i + 1;
            s << "  NEL " << e << " 1 1 " << n1 << " " << n1 + 1 << " " << n1 + nx + 2 << " " << n1 + nx + 1
              << "\n";
        }
    s << "BC-DIRICHLET 1 : SPC-ZERO\n";
    for (int j = 0; j <= ny; ++j)
        for (int i : {0, nx})
            if (i == 0 || clamp_far_end)
                s << "  NODE " << j * (nx + 1) + i + 1
                  << " DISP_X DISP_Y DISP_Z DIR_DIFF_SHELL8_X DIR_DIFF_SHELL8_Y DIR_DIFF_SHELL8_Z\n";
    const double size = std::sqrt(tip[0] * tip[0] + tip[1] * tip[1] + tip[2] * tip[2]);
    s << "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 1.0 VAL = 1.0\n"
         "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n";
    for (int j = 0; j <= ny; ++j)
        s << "  NODE " << (j + 1) * (nx + 1) << " D1 = " << tip[0] / size << " D2 = " << tip[1] / size
          << " D3 = " << tip[2] / size << " VAL = " << size << "\n";
    s << "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
         "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
         "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
         "  DOMAIN = EL-DOMAIN 1\n"
         "PC-ANALYSIS 2 : LINEAR_BUCKLING\n  EIGEN_SOLVER = PC-SOLVER 2\n  LINEAR_SOLVER = PC-SOLVER 3\n"
         "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = 2\n";
    return s.str();
}

class StressTest : public OptModelTest {
protected:
    AnalysisStaGeoLin* statics() { return dynamic_cast<AnalysisStaGeoLin*>(InputOlvex::Analysis_Map[1]); }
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
    // The semi-analytic gradient of the response with respect to its DESVAR
    // (problem indices in DESVAR order), and central differences (step
    // 1e-5) of `reanalysed`, which re-analyses and returns the value.
    struct Gradients {
        std::vector<double> semi, central;
    };
    // With `state_data` the response's state data are computed first, as the
    // optimization does before every gradient.
    static Gradients gradients_Of(OptRespFuncBasis* r, const std::function<double()>& reanalysed,
                                  bool state_data = false) {
        const std::vector<OptDesVarBasis*>& vars = r->get_DesVar();
        for (size_t i = 0; i < vars.size(); ++i) vars[i]->set_Problem_Index(static_cast<int>(i));
        bool valid = false;
        r->comp_Value(0, {}, true, valid);
        EXPECT_TRUE(valid);
        if (state_data) r->comp_Data4State_Derivative();
        GlobalVectorC g(static_cast<int>(vars.size()));
        r->comp_Gradients(g);
        Gradients out;
        for (size_t i = 0; i < vars.size(); ++i) {
            out.semi.push_back(g.get_Value_At(static_cast<int>(i)));
            out.central.push_back(central_Difference(vars[i], 1e-5, reanalysed));
            EXPECT_NE(out.central.back(), 0.0) << "variable " << i << " moves nothing";
        }
        return out;
    }
    std::function<double()> energy_Reanalysed() {
        return [this]() {
            statics()->set_Status_2_Sys_Mat_Content_Changed();
            return statics()->calc_Strain_Energy();
        };
    }
};

const std::string kStateDerivativeBlock = "OPT-STATE_DERIVATIVE 1 : STA_LIN\n  ANALYSIS = PC-ANALYSIS 1\n";

// Variables on the given nodes, one OPT-VAR block each.
std::string node_Variables(int first_block, const std::vector<int>& nodes, const char* direction) {
    std::ostringstream s;
    int block = first_block;
    for (int node : nodes) s << "OPT-VAR " << block++ << "\n  TYPE = NODE " << node << " SUBTYPE = VEC " << direction << "\n";
    return s.str();
}

}  // namespace

// The stress of the chosen kind: maximum (first row wins ties), mean, the
// all-zero case and a kind list without the chosen kind.
TEST(StressValue, MaximumMeanZeroAndMissingKind) {
    olvex_log::attach_Stderr_Sinks();
    const std::vector<int> kinds = {10, 14, 15};
    Matrix S(4, 3, 0.0);
    const double column[] = {3, 7, 7, 5};
    for (size_t j = 0; j < 4; ++j) S(j, 1) = column[j];
    Stress maximum(1, 2.0, 1e-6, 100.0, false, true, true, false, 1e-7, 1e10, 0, 0, 0, nullptr, 14, false, nullptr,
                   1.0, nullptr, 0.01, {});
    EXPECT_EQ(maximum.get_Remembered_Point(), -1);
    EXPECT_DOUBLE_EQ(maximum.comp_Stress_Value(S, kinds, false), 7.0);
    EXPECT_EQ(maximum.get_Remembered_Point(), 1);
    S(1, 1) = 1.0;  // the remembered point is read, not searched again
    EXPECT_DOUBLE_EQ(maximum.comp_Stress_Value(S, kinds, true), 1.0);
    Stress mean(1, 1.0, 1e-6, 100.0, false, true, true, false, 1e-7, 1e10, 0, 0, 0, nullptr, 14, true, nullptr, 1.0,
                nullptr, 0.01, {});
    S(1, 1) = 7.0;
    EXPECT_DOUBLE_EQ(mean.comp_Stress_Value(S, kinds, false), 5.5);
    Matrix zero(4, 3, 0.0);
    EXPECT_DOUBLE_EQ(maximum.comp_Stress_Value(zero, kinds, false), 0.0);
    EXPECT_EQ(maximum.get_Remembered_Point(), 0);
    EXPECT_EXIT(maximum.comp_Stress_Value(S, {10, 11, 15}, false), ::testing::ExitedWithCode(255),
                "has no stress of kind 14");
}

TEST(BucklingAggregate, ValuesOfLoadFactors) {
    double v = 0.0;
    ASSERT_TRUE(Opt::OptRespFuncLinBucklKS::aggregate({2.0, 4.0}, 1.0, v));
    EXPECT_NEAR(v, 1.075939420, 1e-9);
    EXPECT_NEAR(std::log(std::exp(0.5) + std::exp(0.25)), v, 1e-14);
    ASSERT_TRUE(Opt::OptRespFuncLinBucklKS::aggregate({8.0}, 3.0, v));
    EXPECT_NEAR(v, 1.0 / 8.0, 1e-14);
    EXPECT_FALSE(Opt::OptRespFuncLinBucklKS::aggregate({2.0, 0.0}, 1.0, v));
}

// Direct store: 45 variables take solves of 20, 20 and 5 right-hand sides, a
// later registration of 21 replaces them and takes 20 and 1. The derivative
// of a tip node agrees with central differences of the re-analysed model.
// The adjoint store keeps the elements of a first registration, is computed
// on request after the direct one, and warns with P = 0 for a stranger.
TEST_F(StressTest, StateDerivativeBatchesAndStores) {
    const double tip[3] = {0.0, 0.0, 0.01};
    std::vector<int> nodes;
    for (int k = 1; k <= 45; ++k) nodes.push_back(k);
    load(plate(8, 4, 4.0, 2.0, tip) + node_Variables(1, nodes, "D1 = 1 D2 = 0 D3 = 0") +
         "OPT-STATE_DERIVATIVE 1 : STA_LIN\n  ANALYSIS = PC-ANALYSIS 1  ETA = 1e-8\n");
    ASSERT_EQ(InputOlvex::OptStateDeriv_Map.count(1), 1u);
    auto* sd = dynamic_cast<Opt::OptDisplStateDerivStaLin*>(InputOlvex::OptStateDeriv_Map[1]);
    ASSERT_NE(sd, nullptr);
    EXPECT_EQ(sd->get_Grad(), 0);
    AnalysisStaGeoLin* analysis = statics();
    analysis->calc_Strain_Energy();  // solves
    std::vector<OptDesVarBasis*> vars;
    for (int k = 1; k <= 45; ++k) vars.push_back(InputOlvex::OptDesVar_Map[k].front());
    ElementBasis* element = registry->get_Element_Of_Id(8, true);  // at the tip, nodes 8, 9, 17, 18
    sd->register_Design_Variables4Element(vars, element);
    OptRespFuncBasis::Vector du;
    sd->get_Element_Displ_Derivative(vars[17], element, du);  // node 18
    EXPECT_EQ(sd->get_Last_Batches(), (std::vector<int>{20, 20, 5}));
    // Central differences of the element's DOF values.
    const OptRespFuncBasis::Vector du_direct = du;
    const double d = 1e-5;
    std::vector<double> fd(du.size());
    for (size_t a = 0; a < du.size(); ++a) {
        fd[a] = central_Difference(vars[17], d, [&]() {
            analysis->set_Status_2_Sys_Mat_Content_Changed();
            analysis->calc_Strain_Energy();
            return element->get_Own_Dof_Results(1)(a);
        });
    }
    double scale = 0.0;
    for (double f : fd) scale = std::max(scale, std::fabs(f));
    ASSERT_GT(scale, 0.0);
    for (size_t a = 0; a < du.size(); ++a) EXPECT_NEAR(du_direct(a), fd[a], 1e-6 * scale) << "DOF " << a;

    sd->register_Design_Variables4Element(std::vector<OptDesVarBasis*>(vars.begin(), vars.begin() + 21), element);
    EXPECT_EQ(sd->get_Displ_Derivative_Store().size(), 21u);
    sd->get_Element_Displ_Derivative(vars[0], element, du);
    EXPECT_EQ(sd->get_Last_Batches(), (std::vector<int>{20, 1}));
    EXPECT_EXIT(sd->get_Element_Displ_Derivative(vars[30], element, du), ::testing::ExitedWithCode(255),
                "design variable of node 31 is not registered");

    // Adjoint store: the first registration's elements stay.
    sd->register_Design_Variables({vars[17]});
    const size_t elements_of_18 = sd->get_Pseudo_Load_Store().at(vars[17]).size();
    sd->register_Design_Variables({vars[17], vars[16]});
    EXPECT_EQ(sd->get_Pseudo_Load_Store().at(vars[17]).size(), elements_of_18);
    EXPECT_FALSE(sd->is_Pseudo_Load_Computed());
    std::vector<GlobalVectorBasis*> P = analysis->give_New_Global_Vectors(1);
    sd->get_Pseudo_Load(vars[17], *P.front());  // computed now, though the direct store is
    EXPECT_TRUE(sd->is_Pseudo_Load_Computed());
    double norm = P.front()->dot_Product_With(P.front());
    EXPECT_GT(norm, 0.0);
    {
        ::testing::internal::CaptureStderr();
        sd->get_Pseudo_Load(vars[40], *P.front());
        const std::string logged = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(logged.find("OptDisplStateDerivBasis::get_Pseudo_Load: Design Variable not available!"),
                  std::string::npos);
    }
    EXPECT_EQ(P.front()->dot_Product_With(P.front()), 0.0);
    delete P.front();
}

// Stress gradients of VMISES_TOP (ABS_LIMIT 100) on a cantilever plate under
// a tip load, with DESVAR in an order unlike the problem's: the adjoint one
// (of sigma / limit) and the direct one (of sigma) agree with each other
// tightly and with central differences of the re-analysed stress at the
// remembered point. A variable at exactly the radius is not local;
// SA GLOBAL_FD with FDA NOFDA leaves zeros.
TEST_F(StressTest, AdjointAndDirectGradientsAgreeWithCentralDifferences) {
    const double tip[3] = {0.0, 0.0, 0.01};
    // Element 1 (nodes 1, 2, 7, 8 of a 5 x 2 mesh of 0.5 x 0.5): centre (0.25,
    // 0.25), mean edge 0.5. Node 3 at (1, 0) is sqrt(0.625) away, and the
    // DISTANCE_FACTOR 2 sqrt(0.625) makes that the radius to the last bit:
    // not local. Node 8 at (0.5, 0.5) and node 2 at (0.5, 0) are local.
    ASSERT_EQ(0.5 * 1.5811388300841898, std::sqrt(0.625));
    const std::string common = "  STRESS_TYPE = VMISES_TOP  STATE_DERIVATIVE = OPT-STATE_DERIVATIVE 1\n"
                               "  ANALYSIS = PC-ANALYSIS 1  ELEMENTS = EL-SET 1  DISTANCE_FACTOR = 1.5811388300841898\n"
                               "  ETA = 1e-8  ABS_LIMIT = 100.0  CONSTRAINT_TYPE = INEQUALITY_LT\n";
    load(plate(5, 2, 2.5, 1.0, tip) + node_Variables(1, {8, 3, 2}, "D1 = 0.6 D2 = 0.8 D3 = 0") +
         "EL-SET 1 NAME = first\n  NEL 1\n"
         "OPT-STATE_DERIVATIVE 1 : STA_LIN\n  ANALYSIS = PC-ANALYSIS 1  ETA = 1e-8\n"
         "OPT-RESPONSE_FCT 1 : STRESS\n  DESVAR = OPT-VAR 3, 1, 2  GRAD = ADJOINT  SA = SEMI_ANALYTIC\n" + common +
         "OPT-RESPONSE_FCT 2 : STRESS\n  DESVAR = OPT-VAR 3, 1, 2  GRAD = DIRECT  SA = SEMI_ANALYTIC\n" + common +
         "OPT-RESPONSE_FCT 3 : STRESS\n  DESVAR = OPT-VAR 3, 1, 2  SA = GLOBAL_FD  FDA = NOFDA\n" + common +
         "OPT-RESPONSE_FCT 4 : STRESS\n  DESVAR = OPT-VAR 3, 1, 2  SA = GLOBAL_FD  FDA = FOREWARD\n" +
         common.substr(0, common.find("ETA")) + "ETA = 1e-6  ABS_LIMIT = 100.0\n");
    ASSERT_EQ(InputOlvex::OptRespFunc_Map[1].size(), 1u);
    auto* adjoint = dynamic_cast<Stress*>(InputOlvex::OptRespFunc_Map[1].front());
    auto* direct = dynamic_cast<Stress*>(InputOlvex::OptRespFunc_Map[2].front());
    auto* nofda = dynamic_cast<Stress*>(InputOlvex::OptRespFunc_Map[3].front());
    ASSERT_TRUE(adjoint && direct && nofda);
    // Problem indices: OPT-VAR 1 (node 8) -> 2, 2 (node 3) -> 0, 3 (node 2) -> 1.
    OptDesVarBasis* v8 = InputOlvex::OptDesVar_Map[1].front();
    OptDesVarBasis* v3 = InputOlvex::OptDesVar_Map[2].front();
    OptDesVarBasis* v2 = InputOlvex::OptDesVar_Map[3].front();
    v8->set_Problem_Index(2);
    v3->set_Problem_Index(0);
    v2->set_Problem_Index(1);
    bool valid = false;
    const double sigma = adjoint->comp_Value(0, {}, true, valid);
    ASSERT_TRUE(valid);
    ASSERT_GT(sigma, 0.0);
    EXPECT_DOUBLE_EQ(direct->comp_Value(0, {}, true, valid), sigma);
    nofda->comp_Value(0, {}, true, valid);

    GlobalVectorC ga(3), gd(3), gn(3);
    adjoint->comp_Data4State_Derivative();
    adjoint->comp_Gradients(ga);
    direct->comp_Data4State_Derivative();
    direct->comp_Gradients(gd);
    nofda->comp_Data4State_Derivative();
    {
        olvex_test::LogCapture log;
        nofda->comp_Gradients(gn);
        EXPECT_TRUE(log.messages().empty()) << log.messages().front();
    }
    EXPECT_EQ(adjoint->get_Distance_Factor(), 1.5811388300841898);  // read to the last bit
    EXPECT_EQ(adjoint->get_Local_Design_Variables().size(), 2u);
    EXPECT_EQ(gd.get_Value_At(0), 0.0);  // node 3: exactly at the radius
    EXPECT_EQ(ga.get_Value_At(0), 0.0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(gn.get_Value_At(i), 0.0);

    // Element-local forward differences, at the problem indices.
    auto* local_fd = dynamic_cast<Stress*>(InputOlvex::OptRespFunc_Map[4].front());
    ASSERT_NE(local_fd, nullptr);
    GlobalVectorC gf(3);
    local_fd->comp_Value(0, {}, true, valid);
    local_fd->comp_Data4State_Derivative();
    local_fd->comp_Gradients(gf);
    EXPECT_EQ(gf.get_Value_At(0), 0.0);
    AnalysisStaGeoLin* analysis = statics();
    ElementBasis* element = adjoint->get_Element();
    auto stress_At_Remembered = [&]() {
        analysis->set_Status_2_Sys_Mat_Content_Changed();
        Matrix S;
        std::vector<int> kinds;
        analysis->comp_Element_Stress(S, kinds, element);
        return adjoint->comp_Stress_Value(S, kinds, true);
    };
    // The two share the pseudo loads; they differ only in the stress
    // derivative per DOF (differenced with ETA for the direct method).
    for (auto entry : {std::make_pair(v8, 2), std::make_pair(v2, 1)}) {
        const double fd = central_Difference(entry.first, 1e-5, stress_At_Remembered);
        ASSERT_NE(fd, 0.0);
        EXPECT_NEAR(gd.get_Value_At(entry.second), 100.0 * ga.get_Value_At(entry.second),
                    1e-6 * std::fabs(gd.get_Value_At(entry.second)))
            << "variable " << entry.second;
        EXPECT_NEAR(gd.get_Value_At(entry.second), fd, 1e-6 * std::fabs(fd)) << "variable " << entry.second;
        // Forward differences of the re-analysis with ETA 1e-6: their own
        // truncation error.
        EXPECT_NEAR(gf.get_Value_At(entry.second), fd, 1e-5 * std::fabs(fd)) << "variable " << entry.second;
    }
}

// The buckling aggregate of a Shell8 cantilever strip under axial
// compression: the value from the load factors, and the gradient of variables
// on a free-end node, a node of the far edge and an inner node (in the plane
// and out of it) against central differences of the value, the whole
// buckling analysis (pre-load included) solved anew at each design (ETA
// 1e-7: the out-of-plane variable's geometric stiffness differences lose
// 1e-6 of the largest entry to round-off at 1e-8). SA GLOBAL_FD is not
// implemented.
TEST_F(StressTest, BucklingAggregateGradientAgreesWithCentralDifferences) {
    const double tip[3] = {-0.01, 0.0, 0.0};
    load(plate(6, 1, 6.0, 1.0, tip, [](int node) { return node == 10 ? 0.05 : 0.0; }) +
         node_Variables(1, {7, 10, 4}, "D1 = 0.6 D2 = 0.8 D3 = 0") + node_Variables(4, {11}, "D1 = 0 D2 = 0.6 D3 = 0.8") +
         "OPT-RESPONSE_FCT 1 : LIN_BUCKLING_KS\n  DESVAR = OPT-VAR 1, 2, 3, 4  ANALYSIS = PC-ANALYSIS 2  RHO = 2.0\n"
         "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-7  WEIGHT = 3.0\n"
         "OPT-RESPONSE_FCT 2 : LIN_BUCKLING_KS\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 2\n"
         "  GRAD = ADJOINT  SA = GLOBAL_FD  FDA = FOREWARD\n");
    auto* ks = dynamic_cast<Opt::OptRespFuncLinBucklKS*>(InputOlvex::OptRespFunc_Map[1].front());
    ASSERT_NE(ks, nullptr);
    auto* buckling = ks->get_Analysis();
    bool valid = false;
    const double value = ks->comp_Value(0, {}, true, valid);
    ASSERT_TRUE(valid);
    const std::vector<double> mu = buckling->get_Load_Factors();
    ASSERT_EQ(mu.size(), 2u);
    EXPECT_NEAR(value, 3.0 * std::log(std::exp(2.0 / mu[0]) + std::exp(2.0 / mu[1])) / 2.0, 1e-12 * value);
    const Gradients g = gradients_Of(ks, [&]() {
        bool ok = false;
        ks->comp_Value(0, {}, true, ok);
        EXPECT_TRUE(ok);
        double result = 0.0;
        EXPECT_TRUE(Opt::OptRespFuncLinBucklKS::aggregate(buckling->get_Load_Factors(), 2.0, result));
        return result;
    });
    double scale = 0.0;
    for (double c : g.central) scale = std::max(scale, std::fabs(c));
    for (size_t i = 0; i < g.semi.size(); ++i) EXPECT_NEAR(g.semi[i], g.central[i], 1e-6 * scale) << "variable " << i;
    // One line only.
    GlobalVectorC unused(4);
    EXPECT_EXIT(
        InputOlvex::OptRespFunc_Map[2].front()->comp_Gradients(unused), ::testing::ExitedWithCode(255),
        olvex_test::only_lines_regex({"OptRespFuncLinBucklKS::comp_Gradients_Global_FD, not implemented yet! Exit!"}));
}

// The Euler strip of the shell-buckling example (L = 10, mu = 24.698,
// 224.05, 632.39, RHO 1): every mu_k goes as 1 / L^2, so moving one tip node
// along x (half the lengthening of moving both) changes KS = ln sum exp(x_k)
// with x_k = 1 / mu_k by sum t_k x_k / (L S), t_k = exp(x_k), S = sum t_k:
// 0.0015826. An inner node along y against central differences of the
// value.
TEST_F(StressTest, BucklingAggregateOfTheEulerStripFollowsItsLength) {
    std::string input = olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/shell_buckling/shell_buckling.dat");
    ASSERT_FALSE(input.empty());
    load(input + node_Variables(1, {21, 42}, "D1 = 1 D2 = 0 D3 = 0") + node_Variables(3, {5}, "D1 = 0 D2 = 1 D3 = 0") +
         "OPT-RESPONSE_FCT 1 : LIN_BUCKLING_KS\n  DESVAR = OPT-VAR 1, 2, 3  ANALYSIS = PC-ANALYSIS 1  RHO = 1.0\n"
         "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n");
    auto* ks = dynamic_cast<Opt::OptRespFuncLinBucklKS*>(InputOlvex::OptRespFunc_Map[1].front());
    ASSERT_NE(ks, nullptr);
    const Gradients g = gradients_Of(ks, [&]() {
        bool ok = false;
        return ks->comp_Value(0, {}, true, ok);
    });
    ASSERT_EQ(g.semi.size(), 3u);
    for (size_t i : {0u, 1u}) {
        EXPECT_NEAR(g.semi[i], 0.0015826, 1e-3 * 0.0015826) << "tip variable " << i;
        EXPECT_NEAR(g.central[i], 0.0015826, 1e-3 * 0.0015826) << "tip variable " << i;
    }
    EXPECT_NEAR(g.semi[2], g.central[2], 1e-4 * std::fabs(g.central[2]));
}

// Over nonlinear statics the stress response's semi-analytic gradients stand
// on the converged state at the end of the load path: the adjoint and the
// direct form (a limit of 2) against central differences of the stress, the
// last load step solved anew at each design; a strip 4 x 1 whose tip
// deflects by about a quarter of the span under a load rising over 5 steps.
TEST_F(StressTest, NonlinearStressGradientsAgreeWithCentralDifferences) {
    using NonlinearStress = Opt::OptRespFuncStressStatic<AnalysisStaGeoNonLin*>;
    const double tip[3] = {0.0, 0.0, 0.15};
    const std::string common = "  ANALYSIS = PC-ANALYSIS 3  ELEMENTS = EL-SET 1  DESVAR = OPT-VAR 1, 2, 3, 4\n"
                               "  STRESS_TYPE = VMISES_TOP  AVERAGE_GP = 1  STATE_DERIVATIVE = OPT-STATE_DERIVATIVE 1\n"
                               "  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n";
    load(plate(4, 1, 4.0, 1.0, tip) +
         "LD-CURVE 2 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n  TIME = 5.0 VAL = 1.0\n"
         "PC-ANALYSIS 3 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1\n  PATHCONTROL = FORCE\n  OUTPUT = PC-OUT 1\n"
         "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  CURVE = LD-CURVE 2\n  NUM_STEP = 5\n"
         "  MAX_ITER_EQUILIBRIUM = 30\n  EQUILIBRIUM_ACCURACY = 1e-12\n"
         "EL-SET 1 NAME = second\n  NEL 2\n" + node_Variables(1, {2, 3}, "D1 = 0 D2 = 0 D3 = 1") +
         node_Variables(3, {7, 8}, "D1 = 0.6 D2 = 0.8 D3 = 0") + kStateDerivativeBlock +
         "OPT-RESPONSE_FCT 1 : STRESS\n  GRAD = ADJOINT\n" + common +
         "OPT-RESPONSE_FCT 2 : STRESS\n  GRAD = DIRECT  ABS_LIMIT = 2.0  CONSTRAINT_TYPE = INEQUALITY_LT\n" + common);
    auto* adjoint = dynamic_cast<NonlinearStress*>(InputOlvex::OptRespFunc_Map[1].front());
    auto* direct = dynamic_cast<NonlinearStress*>(InputOlvex::OptRespFunc_Map[2].front());
    ASSERT_TRUE(adjoint && direct);
    AnalysisStaGeoNonLin* analysis = adjoint->get_Analysis();
    const Gradients g = gradients_Of(
        adjoint,
        [&]() {
            bool ok = false;
            const double sigma = adjoint->comp_Value(0, {}, true, ok);
            EXPECT_TRUE(ok);
            return sigma;
        },
        true);
    // The end of the path: the last of the 5 steps, at the full load, far
    // from the linear state (the tip deflects by more than 0.2 of the span).
    EXPECT_EQ(analysis->get_Step_Counter(), 5);
    EXPECT_DOUBLE_EQ(analysis->get_Load_Factor(), 1.0);
    double scale = 0.0;
    for (double c : g.central) scale = std::max(scale, std::fabs(c));
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(g.semi[i], g.central[i], 1e-5 * scale) << "variable " << i;
    // The direct form solves for the displacement derivatives with the same
    // tangent and pseudo loads; it differences the stress per DOF (step ETA)
    // where the adjoint form takes its derivative.
    bool valid = false;
    direct->comp_Value(0, {}, true, valid);
    ASSERT_TRUE(valid);
    direct->comp_Data4State_Derivative();
    GlobalVectorC gd(4);
    direct->comp_Gradients(gd);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(gd.get_Value_At(static_cast<int>(i)), g.semi[i], 1e-5 * scale) << "variable " << i;
        EXPECT_NEAR(gd.get_Value_At(static_cast<int>(i)), g.central[i], 1e-5 * scale) << "variable " << i;
    }
}

// The exact semi-analytic eigenvalue gradient takes the rigid-body correction
// in the stiffness derivative alone: on a curved Shell8 plate clamped at both
// ends it is within 1e-5 of the largest entry of central differences of the
// re-solved eigenproblem, as the plain variant is.
TEST_F(StressTest, ExactEigenvalueGradientOfAPlateClampedAtBothEnds) {
    const double no_load[3] = {0.0, 0.0, 1e-3};
    load(plate(4, 2, 2.0, 1.0, no_load, [](int node) { const int i = (node - 1) % 5; return 0.05 * i * (4 - i) / 4.0; },
               true) +
         "PC-ANALYSIS 3 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 2\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
         "  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = 2\n" +
         node_Variables(1, {8, 7}, "D1 = 0.6 D2 = 0 D3 = 0.8") + node_Variables(3, {2}, "D1 = 0 D2 = 0.6 D3 = 0.8") +
         "OPT-RESPONSE_FCT 1 : EIGENVALUE\n  DESVAR = OPT-VAR 1, 2, 3  ANALYSIS = PC-ANALYSIS 3  NUM_EIGENVALUE = 1\n"
         "  GRAD = ADJOINT  SA = EXACT_SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n"
         "OPT-RESPONSE_FCT 2 : EIGENVALUE\n  DESVAR = OPT-VAR 1, 2, 3  ANALYSIS = PC-ANALYSIS 3  NUM_EIGENVALUE = 1\n"
         "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n");
    AnalysisBasis* analysis = InputOlvex::Analysis_Map[3];
    for (int id : {1, 2}) {
        OptRespFuncBasis* r = InputOlvex::OptRespFunc_Map[id].front();
        const Gradients g = gradients_Of(r, [&]() {
            analysis->set_Status_2_Sys_Mat_Content_Changed();
            bool valid = false;
            return r->comp_Value(0, {}, true, valid);
        });
        double scale = 0.0;
        for (double c : g.central) scale = std::max(scale, std::fabs(c));
        for (size_t i = 0; i < g.semi.size(); ++i)
            EXPECT_NEAR(g.semi[i], g.central[i], 1e-5 * scale) << "response " << id << ", variable " << i;
    }
}

// The buckling aggregate over the strip with its tip load and with the load
// times 1000 (a second load case and buckling analysis): the geometric
// stiffness rests on the linear pre-load stresses, so the load factors of
// the second are those of the first divided by 1000 (1e-9), and the
// responses read them.
TEST_F(StressTest, BucklingAggregateFollowsTheLoadFactorsTimesTheReferenceLoad) {
    const double tip[3] = {-0.01, 0.0, 0.0};
    load(plate(6, 1, 6.0, 1.0, tip) + node_Variables(1, {7}, "D1 = 0.6 D2 = 0.8 D3 = 0") +
         "LD-COM 2\n  TYPE = LD-NODE 1 FAC = 1000.0\n  TYPE = BC-DIRICHLET 1\n"
         "PC-ANALYSIS 3 : LINEAR_BUCKLING\n  EIGEN_SOLVER = PC-SOLVER 2\n  LINEAR_SOLVER = PC-SOLVER 3\n"
         "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 2\n  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = 2\n"
         "OPT-RESPONSE_FCT 1 : LIN_BUCKLING_KS\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 2  RHO = 2.0\n"
         "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n"
         "OPT-RESPONSE_FCT 2 : LIN_BUCKLING_KS\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 3  RHO = 2.0\n"
         "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n");
    auto* unit = dynamic_cast<Opt::OptRespFuncLinBucklKS*>(InputOlvex::OptRespFunc_Map[1].front());
    auto* thousand = dynamic_cast<Opt::OptRespFuncLinBucklKS*>(InputOlvex::OptRespFunc_Map[2].front());
    ASSERT_TRUE(unit && thousand);
    bool valid = false;
    const double value = unit->comp_Value(0, {}, true, valid);
    ASSERT_TRUE(valid);
    const std::vector<double> mu = unit->get_Analysis()->get_Load_Factors();
    const double value_1000 = thousand->comp_Value(0, {}, true, valid);
    ASSERT_TRUE(valid);
    const std::vector<double> mu_1000 = thousand->get_Analysis()->get_Load_Factors();
    ASSERT_EQ(mu.size(), 2u);
    ASSERT_EQ(mu_1000.size(), 2u);
    for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(1000.0 * mu_1000[i], mu[i], 1e-9 * mu[i]) << "mode " << i;
    // KS = log(sum exp(rho / mu)) / rho of each analysis's factors.
    EXPECT_NEAR(value, std::log(std::exp(2.0 / mu[0]) + std::exp(2.0 / mu[1])) / 2.0, 1e-12 * value);
    EXPECT_NEAR(value_1000, std::log(std::exp(2.0 / mu_1000[0]) + std::exp(2.0 / mu_1000[1])) / 2.0,
                1e-12 * value_1000);
}

// STRESS over a domain of 120 elements: 120 responses in the domain's order
// under the block's ID; without ANALYSIS the block stores none.
TEST_F(StressTest, OneResponsePerElementOfTheDomain) {
    const double tip[3] = {0.01, 0.0, 0.0};
    const std::string common = "  DESVAR = OPT-VAR 1  DOMAIN = EL-DOMAIN 1  STRESS_TYPE = VMISES_BOTTOM\n"
                               "  STATE_DERIVATIVE = OPT-STATE_DERIVATIVE 1\n";
    load(plate(12, 10, 12.0, 10.0, tip) + node_Variables(1, {13}, "D1 = 1 D2 = 0 D3 = 0") + kStateDerivativeBlock +
         "OPT-RESPONSE_FCT 1 : STRESS\n  ANALYSIS = PC-ANALYSIS 1\n" + common + "OPT-RESPONSE_FCT 2 : STRESS\n" +
         common);
    const std::vector<OptRespFuncBasis*>& responses = InputOlvex::OptRespFunc_Map[1];
    const std::vector<ElementBasis*>& elements = InputOlvex::Domain_Map[1]->get_Elements();
    ASSERT_EQ(responses.size(), 120u);
    ASSERT_EQ(elements.size(), 120u);
    for (size_t k = 0; k < 120; ++k) {
        auto* r = dynamic_cast<Stress*>(responses[k]);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->get_Element(), elements[k]);
        EXPECT_EQ(r->get_Stress_Type(), 15);
        EXPECT_EQ(r->get_ID(), 1);
    }
    EXPECT_TRUE(InputOlvex::OptRespFunc_Map.count(2) == 1 && InputOlvex::OptRespFunc_Map[2].empty());
}

// STRAIN_ENERGY_LIN with EXACT_SEMI_ANALYTIC on a curved Shell8 shell (a
// cantilever whose nodes rise along a parabola) against central differences
// of the re-analysed energy.
TEST_F(StressTest, ExactSemiAnalyticStrainEnergyOfACurvedShell) {
    const double tip[3] = {0.0, 0.0, 0.01};
    load(plate(4, 2, 2.0, 1.0, tip, [](int node) { const int i = (node - 1) % 5; return 0.1 * i * i / 4.0; }) +
         node_Variables(1, {8, 5}, "D1 = 0.6 D2 = 0 D3 = 0.8") +
         "OPT-RESPONSE_FCT 1 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1, 2  ANALYSIS = PC-ANALYSIS 1\n"
         "  GRAD = ADJOINT  SA = EXACT_SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n");
    const Gradients g = gradients_Of(InputOlvex::OptRespFunc_Map[1].front(), energy_Reanalysed());
    // Relative to the larger entry: node 8 sits where the energy hardly
    // depends on it (its entry is 4 % of node 5's), and differences of
    // step 1e-8 leave an error of about 1e-8 of each element's own share.
    const double scale = std::max(std::fabs(g.central[0]), std::fabs(g.central[1]));
    for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(g.semi[i], g.central[i], 1e-6 * scale) << "variable " << i;
    EXPECT_NEAR(g.semi[1], g.central[1], 1e-6 * std::fabs(g.central[1]));
}

// The same rigid-body split serves the hexahedron: STRAIN_ENERGY_LIN with
// SEMI_ANALYTIC (ETA 1e-8) on a 4 x 1 x 1 brick of unit cubes with nine
// enhanced modes, clamped at x = 0 and loaded along z at x = 4, against
// central differences of the re-analysed energy.
TEST_F(StressTest, SemiAnalyticStrainEnergyOfAHexahedronBrick) {
    const int nx = 4, row = nx + 1, layer = 2 * row;
    std::ostringstream s;
    s << "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\nPC-SOLVER 1 : SANDIA_LDL\n"
         "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 1.0\n"
         "EL-PROP 1 : SOLIDHEXA1\n  INT_TYPE_HEXA = FULL\n  MAT = EL-MAT 1\n  EAS = 9\n"
         "EL-PART 1 NAME = brick\nND-COOR\n";
    for (int k = 0, id = 1; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i <= nx; ++i, ++id) s << "  NODE " << id << " X " << i << " Y " << j << " Z " << k << "\n";
    s << "EL-TOP 1\n";
    for (int e = 1; e <= nx; ++e)
        s << "  NEL " << e << " 1 1 " << e << " " << e + 1 << " " << e + 1 + row << " " << e + row << " "
          << e + layer << " " << e + 1 + layer << " " << e + 1 + row + layer << " " << e + row + layer << "\n";
    s << "BC-DIRICHLET 1 : SPC-ZERO\n";
    for (int node : {1, 1 + row, 1 + layer, 1 + row + layer}) s << "  NODE " << node << " DISP_X DISP_Y DISP_Z\n";
    s << "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 1.0 VAL = 1.0\n"
         "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n";
    for (int node : {row, 2 * row, row + layer, 2 * row + layer})
        s << "  NODE " << node << " D1 = 0 D2 = 0 D3 = 1 VAL = 0.25\n";
    s << "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
         "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
         "  DOMAIN = EL-DOMAIN 1\n";
    // Node 3 at (2, 0, 0) along z (it thins the section) and node 15 at
    // (4, 0, 1) along (0.6, 0, 0.8). (Node 3 along x lengthens one element
    // as much as it shortens the next: their shares cancel to 1e-3 of
    // each, and so would any forward difference's error relative to it.)
    load(s.str() + node_Variables(1, {3}, "D1 = 0 D2 = 0 D3 = 1") +
         node_Variables(2, {15}, "D1 = 0.6 D2 = 0 D3 = 0.8") +
         "OPT-RESPONSE_FCT 1 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1, 2  ANALYSIS = PC-ANALYSIS 1\n"
         "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n");
    const Gradients g = gradients_Of(InputOlvex::OptRespFunc_Map[1].front(), energy_Reanalysed());
    for (size_t i = 0; i < 2; ++i)
        EXPECT_NEAR(g.semi[i], g.central[i], 1e-6 * std::fabs(g.central[i])) << "variable " << i;
}

// The eigenvalue responses take dK the same way: the first eigenvalue
// (SEMI_ANALYTIC) and the frequency aggregate (EXACT_SEMI_ANALYTIC) of the
// curved Shell8 cantilever, ETA 1e-8, against central differences of the
// re-solved eigenproblem.
TEST_F(StressTest, EigenvalueGradientsOfACurvedShell) {
    const double tip[3] = {0.0, 0.0, 0.01};
    load(plate(4, 2, 2.0, 1.0, tip, [](int node) { const int i = (node - 1) % 5; return 0.1 * i * i / 4.0; }) +
         "PC-ANALYSIS 3 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 2\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
         "  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = 2\n" +
         node_Variables(1, {5, 8}, "D1 = 0.6 D2 = 0 D3 = 0.8") +
         "OPT-RESPONSE_FCT 1 : EIGENVALUE\n  DESVAR = OPT-VAR 1, 2  ANALYSIS = PC-ANALYSIS 3  NUM_EIGENVALUE = 1\n"
         "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n"
         "OPT-RESPONSE_FCT 2 : EIGENFREQUENCY_KS\n  DESVAR = OPT-VAR 1, 2  ANALYSIS = PC-ANALYSIS 3  RHO = 10\n"
         "  GRAD = ADJOINT  SA = EXACT_SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n");
    for (int id : {1, 2}) {
        OptRespFuncBasis* r = InputOlvex::OptRespFunc_Map[id].front();
        AnalysisBasis* analysis = InputOlvex::Analysis_Map[3];
        const Gradients g = gradients_Of(r, [&]() {
            analysis->set_Status_2_Sys_Mat_Content_Changed();
            bool valid = false;
            return r->comp_Value(0, {}, true, valid);
        });
        const double scale = std::max(std::fabs(g.central[0]), std::fabs(g.central[1]));
        for (size_t i = 0; i < 2; ++i)
            EXPECT_NEAR(g.semi[i], g.central[i], 1e-6 * scale) << "response " << id << ", variable " << i;
    }
}

// Element-local finite differences of a stress response re-analyse perturbed
// designs; afterwards the analysis holds the restored design again: a
// displacement response evaluated after it in the same sensitivity pass
// gives the value and adjoint gradient of a pass without the stress response.
TEST_F(StressTest, LocalFiniteDifferencesOfAStressLeaveTheAnalysisAsTheyFoundIt) {
    const double tip[3] = {0.0, 0.0, 0.01};
    load(plate(4, 2, 2.0, 1.0, tip) + node_Variables(1, {2, 8, 14}, "D1 = 0.6 D2 = 0 D3 = 0.8") +
         "EL-SET 1 NAME = first\n  NEL 1\n" + kStateDerivativeBlock +
         "OPT-RESPONSE_FCT 1 : STRESS\n  DESVAR = OPT-VAR 1, 2, 3  SA = GLOBAL_FD  FDA = FOREWARD  ETA = 1e-4\n"
         "  STRESS_TYPE = VMISES_TOP  STATE_DERIVATIVE = OPT-STATE_DERIVATIVE 1\n"
         "  ANALYSIS = PC-ANALYSIS 1  ELEMENTS = EL-SET 1\n"
         "OPT-RESPONSE_FCT 2 : DISPLACEMENT_LIN\n  DESVAR = OPT-VAR 1, 2, 3  ANALYSIS = PC-ANALYSIS 1\n"
         "  NODE = 15  DOF = DISP_Z  GOAL = MIN\n"
         "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n");
    OptRespFuncBasis* stress = InputOlvex::OptRespFunc_Map[1].front();
    OptRespFuncBasis* displacement = InputOlvex::OptRespFunc_Map[2].front();
    const std::vector<OptDesVarBasis*>& vars = displacement->get_DesVar();
    ASSERT_EQ(vars.size(), 3u);
    for (size_t i = 0; i < vars.size(); ++i) vars[i]->set_Problem_Index(static_cast<int>(i));

    // One pass: every value, then per response its state data and gradient.
    auto pass = [&](bool with_stress, double& u, std::vector<double>& gradient) {
        bool valid = false;
        if (with_stress) stress->comp_Value(0, {}, true, valid);
        u = displacement->comp_Value(0, {}, true, valid);
        ASSERT_TRUE(valid);
        if (with_stress) {
            GlobalVectorC g(3);
            stress->comp_Data4State_Derivative();
            stress->comp_Gradients(g);
            ASSERT_NE(g.get_Value_At(0), 0.0);  // the design was perturbed
            u = displacement->comp_Value(0, {}, true, valid);
        }
        GlobalVectorC g(3);
        displacement->comp_Data4State_Derivative();
        displacement->comp_Gradients(g);
        gradient.clear();
        for (int i = 0; i < 3; ++i) gradient.push_back(g.get_Value_At(i));
    };
    double alone = 0.0, after = 0.0;
    std::vector<double> without_stress, with_stress;
    pass(false, alone, without_stress);
    pass(true, after, with_stress);
    ASSERT_NE(alone, 0.0);
    EXPECT_NEAR(after, alone, 1e-12 * std::fabs(alone));
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(without_stress[i], 0.0) << "variable " << i;
        EXPECT_NEAR(with_stress[i], without_stress[i], 1e-12 * std::fabs(without_stress[i])) << "variable " << i;
    }
}
