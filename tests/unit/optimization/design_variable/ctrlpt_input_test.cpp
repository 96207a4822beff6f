// CTRLPT records of OPT-VAR blocks read in process, and the control-point
// example: its semi-analytic gradient against central
// differences of the re-meshed and re-analysed model, and its optimization
// run with the mesh following the moved patch.

#include "unit/optimization/ResponseFixtures.h"

#include "support/OlvexRun.h"

#include "control/ProblemBasis.h"
#include "control/analysis/sta_geo_lin/AnalysisStaGeoLin.h"
#include "design/DesignControl.h"
#include "design/DesignElement2D.h"
#include "fem_kernel/node/Node.h"
#include "input/InputControl.h"
#include "math/NURBS_Toolbox/CtrlPt.h"
#include "math/NURBS_Toolbox/Nurbs2D.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "optimization/design_variable/OptDesVarCtrPtVec.h"
#include "optimization/response_function/OptRespFuncStrainEnergyLin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::string example() {
    return olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/optimization/control_point.dat");
}

const std::string kPoints =
    "CTRL_PTS_DEF 2\n CTRLPT 1  0.0 0.0 0.0 1.0\n CTRLPT 2  1.0 0.0 0.0 1.0\n CTRLPT 3  2.0 0.0 0.0 1.0\n";

class CtrlPtInputTest : public OptModelTest {
protected:
    std::vector<Opt::OptDesVarCtrPtVec*> variables(int block) {
        std::vector<Opt::OptDesVarCtrPtVec*> out;
        for (Opt::OptDesVarBasis* v : InputOlvex::OptDesVar_Map[block]) {
            out.push_back(dynamic_cast<Opt::OptDesVarCtrPtVec*>(v));
            EXPECT_NE(out.back(), nullptr);
        }
        return out;
    }
    static std::vector<double> direction(Opt::OptDesVarBasis* v) {
        Opt::Vector d;
        bool valid = false;
        v->get_Current_Direction(d, valid);
        EXPECT_TRUE(valid);
        return std::vector<double>(d.begin(), d.end());
    }

};

}  // namespace

TEST_F(CtrlPtInputTest, VecRecordMakesOneVariableOfItsPointsAndXyzThree) {
    load(kPoints + "OPT-VAR 1\n  TYPE = CTRLPT 1, 2, 3 SUBTYPE = VEC D1 = 0.0 D2 = 0.0 D3 = 1.0\n"
                   "OPT-VAR 2\n  TYPE = CTRLPT 2 SUBTYPE = XYZ\n"
                   "OPT-VAR 3\n  TYPE = CTRLPT 3 SUBTYPE = VEC D1 = 3.0 D2 = 4.0 D3 = 0.0\n");
    const std::vector<Opt::OptDesVarCtrPtVec*> one = variables(1);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(one[0]->get_Control_Points().size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(one[0]->get_Control_Points()[k], registry->get_CtrlPt_Of_Id(k + 1, 2, true));
    EXPECT_EQ(direction(one[0]), (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(one[0]->get_Category(), 0);
    const std::vector<Opt::OptDesVarCtrPtVec*> three = variables(2);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(direction(three[0]), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(direction(three[1]), (std::vector<double>{0, 1, 0}));
    EXPECT_EQ(direction(three[2]), (std::vector<double>{0, 0, 1}));
    const std::vector<Opt::OptDesVarCtrPtVec*> unit = variables(3);
    ASSERT_EQ(unit.size(), 1u);
    const std::vector<double> d = direction(unit[0]);
    EXPECT_NEAR(d[0], 0.6, 1e-15);
    EXPECT_NEAR(d[1], 0.8, 1e-15);
}

TEST_F(CtrlPtInputTest, GradientOfTheExampleAgreesWithCentralDifferences) {
    load(example());
    ASSERT_EQ(InputOlvex::OptRespFunc_Map[1].size(), 1u);
    auto* response = static_cast<Opt::OptRespFuncStrainEnergyLin*>(InputOlvex::OptRespFunc_Map[1].front());
    AnalysisStaGeoLin* analysis = response->get_Analysis();
    const std::vector<Opt::OptDesVarCtrPtVec*> vars = variables(1);
    ASSERT_EQ(vars.size(), 1u);
    vars[0]->set_Problem_Index(0);
    bool valid = false;
    response->comp_Value(0, {}, true, valid);
    ASSERT_TRUE(valid);
    GlobalVectorC g(1);
    response->comp_Gradients(g);

    // Move control point 4 along x by -h and +h, re-mesh the design element
    // from the moved patch and re-analyse.
    CtrlPt* point = registry->get_CtrlPt_Of_Id(4, 2, true);
    DesignElement2D* element = registry->get_DesignControl()->get_DesignEl2D_to_Patch_ID(1);
    auto energy_At = [&](double dx) {
        NurbsVector x = point->get_Position();
        x(0) = 2.0 + dx;
        point->set_Position(x);
        element->disturb_FE_Nodes();
        analysis->set_Status_2_Sys_Mat_Content_Changed();
        return analysis->calc_Strain_Energy();
    };
    const double h = 1e-4;
    const double reference = (energy_At(h) - energy_At(-h)) / (2.0 * h);
    energy_At(0.0);
    EXPECT_GT(reference, 0.0);  // a longer middle stores more energy
    EXPECT_NEAR(g.get_Value_At(0), reference, 1e-6 * std::fabs(reference));
}

TEST_F(CtrlPtInputTest, ExampleRunMovesThePointAndTheMeshFollowsThePatch) {
    load(example());
    const std::vector<ProblemBasis*> jobs = registry->get_Masterjobs();
    ASSERT_EQ(jobs.size(), 1u);
    jobs[0]->solve_Yourself();

    // The edge load follows the bent edge: the first step (x 2 -> 1.9)
    // lowers the objective, the second (1.8) passes the optimum and raises
    // it, which ends the run (the convergence test stops on a rising
    // objective). Plain runs of the three designs: 0.004923, 0.004846,
    // 0.004860.
    std::istringstream history(olvex_test::read_file(dir + "/opt_response_iter_curve.dat"));
    std::string header;
    std::getline(history, header);
    std::vector<double> values;
    int step = 0;
    double value = 0.0;
    while (history >> step >> value) values.push_back(value);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_LT(values[1], values[0]);
    EXPECT_GT(values[2], values[1]);

    // The point moved back along -x; the mesh nodes stand on the control points
    // of the moved design patch refined anew here (degree 1: knots 0.25,
    // 0.75 in v and 0.25, 0.5, 0.75 in u put control points on the lines).
    CtrlPt* point = registry->get_CtrlPt_Of_Id(4, 2, true);
    EXPECT_LT(point->x, 2.0);
    DesignElement2D* element = registry->get_DesignControl()->get_DesignEl2D_to_Patch_ID(1);
    Nurbs2D fresh(*element->get_Nurbs_Patch2D());
    NurbsVector Xu(3), Xv(2);
    Xu(0) = 0.25, Xu(1) = 0.5, Xu(2) = 0.75;
    Xv(0) = 0.25, Xv(1) = 0.75;
    fresh.insert_Knots(Xu, Xv);
    const Nurbs2D::CtrlNet net = fresh.get_Ctrl_Net();
    const DesignElement2D::NodeGrid grid = element->get_MeshNodes();
    ASSERT_EQ(net.size(), grid.size());
    for (size_t i = 0; i < grid.size(); ++i) {
        ASSERT_EQ(net[i].size(), grid[i].size());
        for (size_t j = 0; j < grid[i].size(); ++j) {
            EXPECT_NEAR(grid[i][j]->get_X(), net[i][j]->x, 1e-12) << i << " " << j;
            EXPECT_NEAR(grid[i][j]->get_Y(), net[i][j]->y, 1e-12) << i << " " << j;
            EXPECT_NEAR(grid[i][j]->get_Z(), net[i][j]->z, 1e-12) << i << " " << j;
        }
    }
}
