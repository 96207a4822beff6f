// Support forces of an element with two DOFs per node: the element's DOF
// vector is read by its own number of DOFs per node.

#include "unit/control/sta_geo_lin/StaticsFixtures.h"

#include "fem_kernel/elements/quad1/ElementQuad1.h"
#include "fem_kernel/property/PropertyQuad1.h"

#include <gtest/gtest.h>

using namespace statics_test;

TEST(StaGeoLinSupportForces, TwoDofsPerNodeQuadBalancesItsEdgeLoad) {
    Part part(1, "quad");
    MatLinElastIsotropic material(1, 1000.0, 0.3, 0.0, 0.0, 0.0);
    PropertyQuad1 property(1, "FULL", 0, 0.1, "PSTRESS");
    Node n1(1, 0, 0, 0), n2(2, 1, 0, 0), n3(3, 1, 1, 0), n4(4, 0, 1, 0);
    ElementQuad1 quad(1, &part, {&n1, &n2, &n3, &n4}, &material, &property);
    Domain domain(1, {&quad});
    BcDirichletSpcZero hold1(&n1, {DISP_X, DISP_Y}), hold4(&n4, {DISP_X});
    BcDirichletBlock block(1, {&hold1, &hold4});
    LoadCurveConst curve(1, 1.0);
    NodeLoad pull(1, "FORCE", {&n2, &n3}, {{1, 0, 0}, {1, 0, 0}}, {0.005, 0.005}, &curve);
    CompCase load_case(1, {}, {}, {&pull}, {1.0}, {&block});
    SolverSandiaLDL solver(1);
    RecordingWriter w({2, 3});
    AnalysisStaGeoLin a(1, &w, &domain, {&load_case}, &solver);
    a.solve_Yourself();
    // sigma_x = 0.1: u_x = 1e-4 at the right edge.
    EXPECT_NEAR(w.node_Value("Displacement", 0, 2).at(0), 1e-4, 1e-12);
    const std::vector<double> f1 = w.node_Value("Support Force", 0, 1);
    const std::vector<double> f4 = w.node_Value("Support Force", 0, 4);
    ASSERT_EQ(f1.size(), 3u);
    ASSERT_EQ(f4.size(), 3u);
    EXPECT_NEAR(f1[0], -0.005, 1e-12);
    EXPECT_NEAR(f4[0], -0.005, 1e-12);
    EXPECT_NEAR(f1[1], 0.0, 1e-12);
    EXPECT_NEAR(f1[2], 0.0, 1e-12);
    EXPECT_NEAR(f4[2], 0.0, 1e-12);
}
