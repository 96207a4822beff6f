// Whole-program runs of the faces a shell stress constraint covers:
// VMISES_TOP is the von Mises stress on the SHELL8's face on the side of its
// normal, VMISES_BOTTOM on the opposite face.

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A SHELL8 strip 3 x 1 (three elements 1 x 1, t = 0.1, E = 1000, nu = 0)
// simply supported at x = 0 and x = 3 and pulled along x by N = 0.2 at x = 3.
// The loads P = 0.01 (0.005 on each node) along z at x = 1 and x = 2 bend
// the middle element (x = 1 .. 2) purely, by M = P * 1 = 0.01 (statically
// determinate, no shear there). With nu = 0 the stress there is uniaxial:
// membrane N / (b t) = 2, bending +-6 M / (b t^2) = +-6 on the faces.
// `load_z` is the sign of the transverse loads (-1: sagging, the face at
// z = -t/2 in tension); `normal_z` the sign of the elements' normal (+1:
// nodes counter-clockwise seen from +z).
std::string strip(int load_z, int normal_z) {
    const std::string z = load_z > 0 ? "1.0" : "-1.0";
    std::string text =
        "PC-PROBLEM\n  MASTERJOB = OPT-CTR 1\n"
        "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n"
        "PC-SOLVER 1 : SANDIA_LDL\n"
        "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
        "  DOMAIN = EL-DOMAIN 1\n"
        "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 1.0\n"
        "EL-PROP 1 : SHELL8\n  MAT = EL-MAT 1  INT_TYPE_SHELL8 = FULL  THICKNESS = 0.1\n"
        "  EAS = 4, 0, 1, 0, 0  ANS = Q  FORCE = XYZ\n"
        "EL-PART 1 NAME = strip\n"
        "ND-COOR\n"
        "  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n  NODE 3 X 2.0 Y 0.0 Z 0.0\n"
        "  NODE 4 X 3.0 Y 0.0 Z 0.0\n  NODE 5 X 0.0 Y 1.0 Z 0.0\n  NODE 6 X 1.0 Y 1.0 Z 0.0\n"
        "  NODE 7 X 2.0 Y 1.0 Z 0.0\n  NODE 8 X 3.0 Y 1.0 Z 0.0\n";
    text += normal_z > 0 ? "EL-TOP 1\n  NEL 1 1 1 1 2 6 5\n  NEL 2 1 1 2 3 7 6\n  NEL 3 1 1 3 4 8 7\n"
                         : "EL-TOP 1\n  NEL 1 1 1 1 5 6 2\n  NEL 2 1 1 2 6 7 3\n  NEL 3 1 1 3 7 8 4\n";
    text +=
        "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 5 DISP_X DISP_Z\n"
        "  NODE 4 DISP_Z\n  NODE 8 DISP_Z\n"
        "LD-NODE 1 TYPE = FORCE\n"
        "  NODE 2 D1 = 0.0 D2 = 0.0 D3 = " + z + " VAL = 0.005\n"
        "  NODE 6 D1 = 0.0 D2 = 0.0 D3 = " + z + " VAL = 0.005\n"
        "  NODE 3 D1 = 0.0 D2 = 0.0 D3 = " + z + " VAL = 0.005\n"
        "  NODE 7 D1 = 0.0 D2 = 0.0 D3 = " + z + " VAL = 0.005\n"
        "  NODE 4 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.1\n"
        "  NODE 8 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.1\n"
        "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
        "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
        "EL-SET 1 NAME = middle\n  NEL 2\n"
        "OPT-VAR 1\n  TYPE = NODE 6 SUBTYPE = VEC D1 = 0.0 D2 = 1.0 D3 = 0.0\n"
        "  TYPE = NODE 7 SUBTYPE = VEC D1 = 0.0 D2 = 1.0 D3 = 0.0\n"
        "OPT-STATE_DERIVATIVE 1 : STA_LIN\n  ANALYSIS = PC-ANALYSIS 1  ETA = 1e-8\n"
        "OPT-RESPONSE_FCT 1 : STRAIN_ENERGY_LIN\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1\n"
        "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n";
    for (const char* face : {"VMISES_TOP", "VMISES_BOTTOM"}) {
        text += std::string("OPT-RESPONSE_FCT ") + (face == std::string("VMISES_TOP") ? "2" : "3") +
                " : STRESS\n  DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1  ELEMENTS = EL-SET 1\n"
                "  STRESS_TYPE = " + face + "  STATE_DERIVATIVE = OPT-STATE_DERIVATIVE 1\n"
                "  GRAD = ADJOINT  SA = SEMI_ANALYTIC  FDA = FOREWARD  ETA = 1e-8\n"
                "  CONSTRAINT_TYPE = INEQUALITY_LT  ABS_LIMIT = 100.0\n";
    }
    text +=
        "OPT-LINE_SEARCH 1 : FIXED MAX_STEP_LENGTH = 0.001\n"
        "OPT-CONVERGENCE 1 MAX_STEP = 1 OBJECTIVE_TOL = 1e-12 CONVERGENCE_STEPS = 1\n"
        "OPT-CTR 1 : FEAS_DIR_NAND\n  OBJ = OPT-RESPONSE_FCT 1\n  CON = OPT-RESPONSE_FCT 2, 3\n  THETA = 1.0\n"
        "  LINE_SEARCH = OPT-LINE_SEARCH 1\n  CONVERGENCE_CONTROL = OPT-CONVERGENCE 1\n  DOMAIN = EL-DOMAIN 1\n"
        "  OUTPUT = PC-OUT 1\n";
    return text;
}

}  // namespace

// The start design's row of the history holds the constraints' values: the
// face on the normal's side carries 2 - 6 = -4 (von Mises 4) when the bending
// compresses it and 2 + 6 = 8 when it stretches it. Reversing the load or the
// elements' normal swaps the faces.
TEST(ShellStressFaceRun, TopIsTheFaceOnTheSideOfTheNormal) {
    struct Case {
        int load_z;
        int normal_z;
        double top;     // von Mises on the face on the normal's side
        double bottom;  // on the opposite face
    };
    const double membrane = 0.2 / (1.0 * 0.1);               // N / (b t) = 2
    const double bending = 6.0 * 0.01 / (1.0 * 0.1 * 0.1);   // 6 M / (b t^2) = 6
    const double compressed = std::fabs(membrane - bending);  // 4
    const double stretched = membrane + bending;              // 8
    const Case cases[] = {
        // Sagging: the face at z = -t/2 is stretched.
        {-1, +1, compressed, stretched},
        {-1, -1, stretched, compressed},
        // Hogging: the face at z = +t/2 is stretched.
        {+1, +1, stretched, compressed},
        {+1, -1, compressed, stretched},
    };
    for (const Case& c : cases) {
        const std::string name = "load " + std::to_string(c.load_z) + ", normal " + std::to_string(c.normal_z);
        const olvex_test::RunResult r = olvex_test::run_olvex_on(strip(c.load_z, c.normal_z));
        ASSERT_EQ(r.exit_status, 0) << name << "\n" << r.out_err;
        EXPECT_EQ(r.out_err.find("Error"), std::string::npos) << name << "\n" << r.out_err;
        const auto rows = r.response_history();
        ASSERT_GE(rows.size(), 1u) << name;
        ASSERT_EQ(rows[0].size(), 4u) << name;  // step, energy, top, bottom
        EXPECT_NEAR(rows[0][2], c.top, 1e-6 * c.top) << name;
        EXPECT_NEAR(rows[0][3], c.bottom, 1e-6 * c.bottom) << name;
    }
}
