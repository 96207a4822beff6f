// The statically indeterminate three-bar truss solved by the linear static
// analysis (assembly through the DOFs' equation numbers, LDL solver), with
// and without prestress, against the closed form.

#include "control/Domain.h"
#include "control/Part.h"
#include "control/analysis/sta_geo_lin/AnalysisStaGeoLin.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/bound_con/LoadCurveConst.h"
#include "fem_kernel/bound_con/NodeLoad.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/truss1/ElementTruss1.h"
#include "fem_kernel/material/linear_elastic/MatLinElastIsotropic.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyTruss1.h"
#include "math/solver/SolverSandiaLDL.h"
#include "support/ModelFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using SilentWriter = olvex_test::NullWriter;

// Free node (0, 0), supports at (-L0 tan t, L0), (0, L0), (L0 tan t, L0);
// the free node is held in z. With prestress sigma0 a bar of length L_e and
// unit vector e adds at the free node
//   k_e = A / L_e ((E + sigma0) e e^T + sigma0 (I - e e^T)).
// By symmetry x and y decouple:
//   k_y = A/L0 (E + sigma0) + 2 A cos t / L0 ((E + sigma0) cos^2 t + sigma0 sin^2 t)
//   k_x = A sigma0 / L0 + 2 A cos t / L0 ((E + sigma0) sin^2 t + sigma0 cos^2 t).
// The prestress is not in equilibrium at the free node: the three bars pull
// it towards the supports with sigma0 A (1 + 2 cos t) along y, which linear
// statics adds to the load (K u = f - F_pre).
TEST(TrussStatics, IndeterminateThreeBarTrussThroughLinearStatics) {
    const double E = 2.1e5, A = 3.0, L0 = 4.0, t = 0.6, Px = 3.0e3, Py = -7.0e3;
    for (double sigma0 : {0.0, 250.0}) {
        Node free_node(1, 0.0, 0.0, 0.0);
        Node s1(2, -L0 * std::tan(t), L0, 0.0), s2(3, 0.0, L0, 0.0), s3(4, L0 * std::tan(t), L0, 0.0);
        Part part(1, "BARS");
        MatLinElastIsotropic material(1, E, 0.3, 1.0, 0.0, 0.0);
        PropertyTruss1 property(1, A, sigma0, "TOTAL");
        ElementTruss1 b1(1, &part, {&free_node, &s1}, &material, &property);
        ElementTruss1 b2(2, &part, {&s2, &free_node}, &material, &property);
        ElementTruss1 b3(3, &part, {&free_node, &s3}, &material, &property);
        BcDirichletSpcZero z(&free_node, {DISP_Z});
        BcDirichletSpcZero c1(&s1, {DISP_X, DISP_Y, DISP_Z}), c2(&s2, {DISP_X, DISP_Y, DISP_Z}),
            c3(&s3, {DISP_X, DISP_Y, DISP_Z});
        BcDirichletBlock block(1, {&z, &c1, &c2, &c3});
        LoadCurveConst curve(1, 1.0);
        NodeLoad load(1, "FORCE", {&free_node, &free_node}, {{1.0, 0.0, 0.0}, {0.0, -1.0, 0.0}}, {Px, -Py}, &curve);
        CompCase load_case(1, {}, {}, {&load}, {1.0}, {&block});
        Domain domain(1, {&b1, &b2, &b3});
        SolverSandiaLDL solver(1);
        SilentWriter writer;
        AnalysisStaGeoLin analysis(1, &writer, &domain, {&load_case}, &solver);
        analysis.solve_Yourself();

        const double c = std::cos(t), s = std::sin(t);
        const double ky = A / L0 * (E + sigma0) + 2.0 * A * c / L0 * ((E + sigma0) * c * c + sigma0 * s * s);
        const double kx = A * sigma0 / L0 + 2.0 * A * c / L0 * ((E + sigma0) * s * s + sigma0 * c * c);
        double ux = 0.0, uy = 0.0;
        ASSERT_TRUE(free_node.get_Dof_Result(1, DISP_X, ux));
        ASSERT_TRUE(free_node.get_Dof_Result(1, DISP_Y, uy));
        const double fy = Py + sigma0 * A * (1.0 + 2.0 * c);
        EXPECT_NEAR(uy, fy / ky, 1e-10 * std::fabs(fy / ky)) << sigma0;
        EXPECT_NEAR(ux, Px / kx, 1e-10 * std::fabs(Px / kx)) << sigma0;
    }
}
