// Whole-program runs on QUAD1 elements: the element has no mass matrix, so
// it takes part in no eigenfrequency or dynamic analysis.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using olvex_test::run_olvex_on;

namespace {

// A quad strip 10 x 1 held at x = 0, with the analysis block `analysis`.
std::string strip(const std::string& analysis) {
    return "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n"
           "PC-SOLVER 1 : CROUT_SKYLINE\n"
           "PC-SOLVER 2 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 200  REL_TOLERANCE = 1e-12\n"
           "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 2.0\n"
           "EL-PROP 1 : QUAD1\n  MODE = PSTRESS\n  THICKNESS = 0.1\n  MAT = EL-MAT 1\n  INT_TYPE_QUAD = FULL\n"
           "EL-PART 1 NAME = strip\n"
           "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 10.0 Y 0.0 Z 0.0\n"
           "  NODE 3 X 10.0 Y 1.0 Z 0.0\n  NODE 4 X 0.0 Y 1.0 Z 0.0\n"
           "EL-TOP 1\n  NEL 1 1 1 1 2 3 4\n"
           "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y\n  NODE 4 DISP_X\n"
           "LD-NODE 1 TYPE = FORCE\n  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
           "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
           "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n" +
           analysis + "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
}

}  // namespace

TEST(Quad1Run, EigenfrequencyAndDynamicAnalysesFindNoMassMatrix) {
    struct Case {
        const char* name;
        std::string analysis;
    };
    const std::vector<Case> cases = {
        {"eigenfrequency", "PC-ANALYSIS 1 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 2\n  OUTPUT = PC-OUT 1\n"
                           "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = 1\n"},
        {"dynamics", "PC-ANALYSIS 1 : DYNAMIC\n  SOLVER = PC-SOLVER 1\n  ENDTIME = 0.1  TIMESTEP = 0.01\n"
                     "  ALGORITHM = NEWMARK_LIN\n  BETA = 0.25  GAMMA = 0.5\n"
                     "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n"},
    };
    for (const Case& c : cases) {
        const auto r = run_olvex_on(strip(c.analysis));
        EXPECT_EQ(r.exit_status, 255) << c.name;
        const std::vector<std::string> err = r.err_messages();
        EXPECT_NE(std::find(err.begin(), err.end(), "is not yet defined for this special element!"), err.end())
            << c.name << "\n" << r.out_err;
    }
    // The same strip solves in linear statics.
    const auto statics = run_olvex_on(strip("PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n"
                                            "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n"));
    EXPECT_EQ(statics.exit_status, 0) << statics.out_err;
}

namespace {

// One QUAD1 on the unit square (nodes counter-clockwise from the origin),
// every DOF held; `nonzero` prescribes DISP_X values ("NODE 2 DISP_X = ...").
std::string unit_Square(const std::string& mode, double E, double nu, const std::string& nonzero) {
    return "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  STRESS = 1  PREC = 14\n"
           "PC-SOLVER 1 : SANDIA_LDL\n"
           "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = " +
           std::to_string(E) + "  NUE = " + std::to_string(nu) +
           "  DENS = 1.0\n"
           "EL-PROP 1 : QUAD1\n  MODE = " +
           mode +
           "\n  THICKNESS = 1.0\n  MAT = EL-MAT 1\n  INT_TYPE_QUAD = FULL\n"
           "EL-PART 1 NAME = quad\n"
           "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n"
           "  NODE 3 X 1.0 Y 1.0 Z 0.0\n  NODE 4 X 0.0 Y 1.0 Z 0.0\n"
           "EL-TOP 1\n  NEL 1 1 1 1 2 3 4\n"
           "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y\n  NODE 2 DISP_Y\n  NODE 3 DISP_Y\n"
           "  NODE 4 DISP_X DISP_Y\n"
           "BC-DIRICHLET 2 : SPC-NONZERO\n" +
           nonzero +
           "LD-COM 1\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n"
           "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
           "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1\n"
           "  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1\n"
           "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
}

}  // namespace

// A uniform stretch eps_x = 1e-3 with eps_y = 0 (E 1000, nu 0.3): plane
// strain carries sigma_zz = nu (sigma_x + sigma_y), which enters the von
// Mises stress; plane stress has none. Hand values: plane strain
// sigma_x = E (1 - nu) eps / ((1 + nu)(1 - 2 nu)) = 1.3461538..., sigma_y =
// sigma_zz = E nu eps / ((1 + nu)(1 - 2 nu)) = 0.5769230..., von Mises
// |sigma_x - sigma_y| = 0.7692307...; plane stress sigma_x = E eps / (1 - nu^2),
// sigma_y = nu sigma_x (held in y), von Mises sigma_x sqrt(1 - nu + nu^2).
TEST(Quad1Run, VonMisesOfPlaneStrainIncludesTheThicknessStress) {
    const double E = 1000.0, nu = 0.3, eps = 1e-3;
    const double c = E / ((1.0 + nu) * (1.0 - 2.0 * nu));
    const double ps = E / (1.0 - nu * nu);
    struct Case {
        const char* mode;
        double sx, sy, von_mises;
    };
    const std::vector<Case> cases = {
        {"PSTRAIN", c * (1.0 - nu) * eps, c * nu * eps, c * (1.0 - 2.0 * nu) * eps},
        {"PSTRESS", ps * eps, ps * nu * eps, ps * eps * std::sqrt(1.0 - nu + nu * nu)},
    };
    for (const Case& k : cases) {
        const auto run = run_olvex_on(unit_Square(k.mode, E, nu, "  NODE 2 DISP_X = 1e-3\n  NODE 3 DISP_X = 1e-3\n"));
        ASSERT_EQ(run.exit_status, 0) << k.mode << "\n" << run.out_err;
        const olvex_test::GidResults res = olvex_test::GidResults::parse(run.file("out.post.res"));
        for (int g = 0; g < 4; ++g) {
            EXPECT_NEAR(res.last("Sig X").gauss_point(1, g)[0], k.sx, 1e-9) << k.mode;
            EXPECT_NEAR(res.last("Sig Y").gauss_point(1, g)[0], k.sy, 1e-9) << k.mode;
            EXPECT_NEAR(res.last("von Mises").gauss_point(1, g)[0], k.von_mises, 1e-6) << k.mode;
        }
    }
    EXPECT_NEAR(cases[0].von_mises, 0.769231, 1e-6);
}

// The probe u = (x y, 0) (E 1, nu 0, plane stress) has "Sig X" = y and
// "Tau XY" = x / 2 at every point: each row of the element equals the field
// at the point the file declares for it (x = (1 + r) / 2, y = (1 + s) / 2 on
// the unit square).
TEST(Quad1Run, EveryGaussPointRowStandsAtItsDeclaredPoint) {
    const auto run = run_olvex_on(unit_Square("PSTRESS", 1.0, 0.0, "  NODE 3 DISP_X = 1.0\n"));
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const olvex_test::GidResults res = olvex_test::GidResults::parse(run.file("out.post.res"));
    const std::vector<std::vector<double>> points = res.natural_coordinates("Quadrilateral4");
    ASSERT_EQ(points.size(), 4u);
    for (int g = 0; g < 4; ++g) {
        const double x = 0.5 * (1.0 + points[static_cast<size_t>(g)][0]);
        const double y = 0.5 * (1.0 + points[static_cast<size_t>(g)][1]);
        EXPECT_NEAR(res.last("Sig X").gauss_point(1, g)[0], y, 1e-12) << "point " << g + 1;
        EXPECT_NEAR(res.last("Tau XY").gauss_point(1, g)[0], 0.5 * x, 1e-12) << "point " << g + 1;
        EXPECT_NEAR(res.last("Sig Y").gauss_point(1, g)[0], 0.0, 1e-12) << "point " << g + 1;
    }
    // The points are distinct in y, so the check above tells the rows apart.
    EXPECT_NE(points[1][1], points[2][1]);
}
