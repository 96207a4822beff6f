// Support forces are the forces the supports exert on the structure: in every
// static analysis that writes them (linear and nonlinear statics under force,
// displacement and arc-length control, form finding) they balance the loads
// of the step, element loads at the step's load factor and loads on held DOFs
// included; ties (RBE, MPC-COUPLING) pass their share on and are no supports.

#include "support/GidResults.h"
#include "support/InputText.h"
#include "support/OlvexRun.h"
#include "support/SupportForces.h"
#include "unit/control/formfinding/FormfindingModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using olvex_test::RunResult;
using olvex_test::run_olvex_on;
using olvex_test::support_Force_Steps_Of;
using olvex_test::SupportForces;

// The load factors of the converged steps of a nonlinear statics run (the
// first number of every row of its load-displacement curve).
std::vector<double> load_Factors(const RunResult& r) {
    std::vector<double> factors;
    std::istringstream in(r.file("sta_geo_nonlin_load_disp_curve.dat"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        double lambda = 0.0;
        if (row >> lambda) factors.push_back(lambda);
    }
    return factors;
}

const char* kOutput = "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  SUPPORT_FORCE = 1  PREC = 14\n"
                      "PC-SOLVER 1 : SANDIA_LDL\n";

std::string nonlinear_Block(const std::string& control, int steps, const std::string& curve_values,
                            const std::string& extra = "") {
    std::string s = "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 0.0\n" + curve_values + "\n" +
                    "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1\n"
                    "  DOMAIN = EL-DOMAIN 1  PATHCONTROL = " +
                    control + "  CURVE = LD-CURVE 1  NUM_STEP = " + std::to_string(steps) +
                    "\n  MAX_ITER_EQUILIBRIUM = 40  EQUILIBRIUM_ACCURACY = 1e-11\n" + extra;
    return s;
}

const char* kLinearBlock =
    "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1\n"
    "  DOMAIN = EL-DOMAIN 1\n";

const char* kProblem = "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";

// A unit hexahedron (E 1e4, nu 0.3, density 1) on the four bottom corners:
// node 1 held in x, y, z and loaded by 5 in x (a load on a held DOF), node 2
// held in y and z and loaded by 7 in y (held), node 3 on a roller that holds
// z (SPC-DIRECTION), node 4 settled by SPC-NONZERO u_z = -0.001. A dead load
// of 18 per unit volume pulls it down. Node 9, at top corner 5, is tied to it
// by MPC-COUPLING in x, y and z and carries 4 downwards; a bar 9-6 along x
// stands beside the top edge 5-6. Top nodes 7 and 8 are tied by an RBE to
// master node 10 (in no element), whose rotations are held, so the tie moves
// without turning; it carries (0, 2, -6). Top node 6 carries 3 in x.
// The applied loads at factor 1: (5 + 3, 7 + 2, -18 - 4 - 6) = (8, 9, -28).
const double kBlockLoads[3] = {8.0, 9.0, -28.0};

std::string block_Model(const std::string& analysis) {
    return std::string(kOutput) +
           "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 10000.0  NUE = 0.3  DENS = 1.0\n"
           "EL-MAT 2 : LIN_ELAST_ISOTROPIC\n  EMOD = 10000.0  NUE = 0.3  DENS = 0.0\n"
           "EL-PROP 1 : SOLIDHEXA1\n  INT_TYPE_HEXA = FULL\n  MAT = EL-MAT 1\n  EAS = 0\n"
           "EL-PROP 2 : TRUSS1\n  AREA = 0.01\n  SIG11 = 0.0\n  MAT = EL-MAT 2\n  LAGRANGE = TOTAL\n"
           "EL-PART 1 NAME = block\nEL-PART 2 NAME = bar\n"
           "ND-COOR\n"
           "  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n  NODE 3 X 1.0 Y 1.0 Z 0.0\n"
           "  NODE 4 X 0.0 Y 1.0 Z 0.0\n  NODE 5 X 0.0 Y 0.0 Z 1.0\n  NODE 6 X 1.0 Y 0.0 Z 1.0\n"
           "  NODE 7 X 1.0 Y 1.0 Z 1.0\n  NODE 8 X 0.0 Y 1.0 Z 1.0\n  NODE 9 X 0.0 Y 0.0 Z 1.0\n"
           "  NODE 10 X 0.5 Y 1.0 Z 1.0\n\n"
           "EL-TOP 1\n  NEL 1 1 1 1 2 3 4 5 6 7 8\n\n"
           "EL-TOP 2\n  NEL 2 2 2 9 6\n\n"
           "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_Y DISP_Z\n\n"
           "BC-DIRICHLET 2 : SPC-DIRECTION\n  DOFS = DISP_X, DISP_Y, DISP_Z  NODES = 3  DIRECTION_1 = 0.0, 0.0, 1.0\n\n"
           "BC-DIRICHLET 3 : SPC-NONZERO\n  NODE 4 DISP_Z = -0.001\n\n"
           "BC-DIRICHLET 4 : MPC-COUPLING\n  DOFS = DISP_X DISP_Y DISP_Z NODES = 5, 9\n\n"
           "BC-DIRICHLET 5 : RBE\n  MASTERNODE = NODE 10  DOFS = DISP_X DISP_Y DISP_Z NODES = 7, 8\n\n"
           "BC-DIRICHLET 6 : SPC-ZERO\n  NODE 10 ROT_X ROT_Y ROT_Z\n\n"
           "LD-NODE 1 TYPE = FORCE\n"
           "  NODE 1 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 5.0\n"
           "  NODE 2 D1 = 0.0 D2 = 1.0 D3 = 0.0 VAL = 7.0\n"
           "  NODE 9 D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 4.0\n"
           "  NODE 10 D1 = 0.0 D2 = 1.0 D3 = 0.0 VAL = 2.0\n"
           "  NODE 10 D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 6.0\n"
           "  NODE 6 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 3.0\n\n"
           "LD-ELEM 1 PART = 1\n  TYPE = DEAD D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 18.0\n\n"
           "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = LD-ELEM 1 FAC = 1.0\n"
           "  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n  TYPE = BC-DIRICHLET 3\n"
           "  TYPE = BC-DIRICHLET 4\n  TYPE = BC-DIRICHLET 5\n  TYPE = BC-DIRICHLET 6\n\n"
           "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1, 2\n\n" +
           analysis + kProblem;
}

// The flat unit square of 2 x 2 prestressed membranes held on its edges,
// under a pressure of 0.05 (applied load 0.05 in z: the projected area of a
// surface whose boundary stays in the x-y plane is 1) and a load of 5 in x on
// the held corner node 1.
std::string formfinding_Model() {
    std::string model = ff_test::flat_Square();
    model = olvex_test::replaced_once(model, "  GEOM = 1  DISP = 1\n", "  GEOM = 1  DISP = 1  SUPPORT_FORCE = 1\n");
    return model +
           "LD-NODE 1 TYPE = FORCE\n  NODE 1 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 5.0\n\n"
           "LD-ELEM 1 PART = 1\n  TYPE = PRES D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 0.05\n\n"
           "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = LD-ELEM 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n"
           "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n" +
           ff_test::analysis_Block(3, "1e-12", 50) + kProblem;
}

const double kFormfindingLoads[3] = {5.0, 0.0, 0.05};

}  // namespace

// Summation of the support forces plus the applied loads of the step is zero:
// to round-off in linear statics, to the equilibrium accuracy in the
// nonlinear analyses (their loads at the step's factor λ).
TEST(SupportForceBalance, SummationPlusAppliedLoadsIsZeroInEveryStaticAnalysis) {
    struct Case {
        const char* name;
        std::string input;
        const double* loads;
        bool nonlinear;  // λ from the load-displacement curve; else 1
        size_t steps;
    };
    const std::string three_steps = "  TIME = 1.0 VAL = 1.0\n  TIME = 2.0 VAL = 2.0\n  TIME = 3.0 VAL = 3.0\n";
    const std::string traced = "  TRACED_NODE = 6  TRACED_NODAL_DOF = DISP_Z\n";
    const std::vector<Case> cases = {
        {"linear statics", block_Model(kLinearBlock), kBlockLoads, false, 1},
        {"force control", block_Model(nonlinear_Block("FORCE", 3, three_steps, traced)), kBlockLoads, true, 3},
        {"displacement control",
         block_Model(nonlinear_Block("DISPLACEMENT", 3,
                                     "  TIME = 1.0 VAL = -0.004\n  TIME = 2.0 VAL = -0.008\n  TIME = 3.0 VAL = -0.012\n",
                                     traced + "  CONTROLED_NODE = 6  CONTROLED_NODAL_DOF = DISP_Z\n")),
         kBlockLoads, true, 3},
        {"arc-length control",
         block_Model(nonlinear_Block("ARCLENGTH", 3, three_steps,
                                     traced + "  STEP_LENGTH_CONTROL = FIXED  STEP_LENGTH_CONTROL_REALS = 0.5\n")),
         kBlockLoads, true, 3},
        {"form finding", formfinding_Model(), kFormfindingLoads, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = run_olvex_on(c.input);
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const std::vector<SupportForces> steps = support_Force_Steps_Of(r);
        ASSERT_EQ(steps.size(), c.steps);
        std::vector<double> factors(c.steps, 1.0);
        if (c.nonlinear) factors = load_Factors(r);
        ASSERT_EQ(factors.size(), c.steps);
        for (size_t s = 0; s < steps.size(); ++s) {
            double rows[3] = {0.0, 0.0, 0.0};
            for (const auto& node : steps[s].at)
                for (int d = 0; d < 3; ++d) rows[d] += node.second[d];
            // The rows are written with 14 digits, the load factors of the
            // curve with 10, the log's summation with 7.
            const double scale = std::fabs(factors[s]) * 30.0;
            for (int d = 0; d < 3; ++d) {
                const double applied = factors[s] * c.loads[d];
                EXPECT_NEAR(rows[d] + applied, 0.0, 1e-9 * scale) << "step " << s << " direction " << d;
                EXPECT_NEAR(steps[s].sum[d], rows[d], 1e-6 * std::fabs(rows[d]) + 1e-12)
                    << "step " << s << " direction " << d;
            }
            // Ties are no supports: the tied nodes 9, 7, 8 of the block and
            // the coupled node 5 (its x, y, z all tied) have no row.
            if (c.loads == kBlockLoads) {
                for (int node : {5, 7, 8, 9}) EXPECT_EQ(steps[s].at.count(node), 0u) << "node " << node;
            }
        }
    }
}

// A unit hexahedron on its held bottom face under a dead load of 18 per unit
// volume, force control λ = 1, 2, 3: the supports carry 18 λ upwards.
TEST(SupportForceBalance, ElementLoadsCountAtTheLoadFactorOfTheStep) {
    const std::string input =
        std::string(kOutput) +
        "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 1.0\n"
        "EL-PROP 1 : SOLIDHEXA1\n  INT_TYPE_HEXA = FULL\n  MAT = EL-MAT 1\n  EAS = 0\n"
        "EL-PART 1 NAME = block\n"
        "ND-COOR\n"
        "  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n  NODE 3 X 1.0 Y 1.0 Z 0.0\n"
        "  NODE 4 X 0.0 Y 1.0 Z 0.0\n  NODE 5 X 0.0 Y 0.0 Z 1.0\n  NODE 6 X 1.0 Y 0.0 Z 1.0\n"
        "  NODE 7 X 1.0 Y 1.0 Z 1.0\n  NODE 8 X 0.0 Y 1.0 Z 1.0\n\n"
        "EL-TOP 1\n  NEL 1 1 1 1 2 3 4 5 6 7 8\n\n"
        "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_X DISP_Y DISP_Z\n"
        "  NODE 3 DISP_X DISP_Y DISP_Z\n  NODE 4 DISP_X DISP_Y DISP_Z\n\n"
        "LD-ELEM 1 PART = 1\n  TYPE = DEAD D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 18.0\n\n"
        "LD-COM 1\n  TYPE = LD-ELEM 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n"
        "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n" +
        nonlinear_Block("FORCE", 3, "  TIME = 1.0 VAL = 1.0\n  TIME = 2.0 VAL = 2.0\n  TIME = 3.0 VAL = 3.0\n") +
        kProblem;
    const RunResult r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const std::vector<SupportForces> steps = support_Force_Steps_Of(r);
    ASSERT_EQ(steps.size(), 3u);
    for (int s = 0; s < 3; ++s) {
        // Weight 18 * 1 (density 1, unit volume) times λ = s + 1.
        EXPECT_NEAR(steps[s].sum[2], 18.0 * (s + 1), 1e-8) << "step " << s + 1;
        EXPECT_NEAR(steps[s].sum[0], 0.0, 1e-8);
        EXPECT_NEAR(steps[s].sum[1], 0.0, 1e-8);
    }
}

// A prestressed square membrane held on its edges under a follower pressure
// of 0.5, λ = 1 ... 4: whatever the bulge, the pressure on a surface whose
// boundary stays in the x-y plane sums to λ p times the projected area 1
// along z, so the supports carry -0.5 λ.
TEST(SupportForceBalance, FollowerPressureCountsOnThePresentSurfaceAtTheLoadFactor) {
    std::string head = ff_test::membrane_Head("TOTAL", 0.1);
    head = olvex_test::replaced_once(head, "  GEOM = 1  DISP = 1\n", "  GEOM = 1  DISP = 1  SUPPORT_FORCE = 1  PREC = 14\n");
    head = olvex_test::replaced_once(head, "EMOD = 1.0", "EMOD = 100.0");
    head = olvex_test::replaced_once(head, "SIG11 = 1.0  SIG22 = 1.0", "SIG11 = 10.0  SIG22 = 10.0");
    const std::string mesh = ff_test::quad_Mesh(
        4, 4, false, [](int i, int j) { return ff_test::Point{0.25 * i, 0.25 * j, 0.0}; },
        [](int i, int j) { return i == 0 || j == 0 || i == 4 || j == 4; });
    const std::string input =
        head + mesh +
        "\nLD-ELEM 1 PART = 1\n  TYPE = PRES D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = 0.5\n\n"
        "LD-COM 1\n  TYPE = LD-ELEM 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n"
        "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n" +
        nonlinear_Block("FORCE", 4,
                        "  TIME = 1.0 VAL = 1.0\n  TIME = 2.0 VAL = 2.0\n  TIME = 3.0 VAL = 3.0\n"
                        "  TIME = 4.0 VAL = 4.0\n") +
        kProblem;
    const RunResult r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const std::vector<SupportForces> steps = support_Force_Steps_Of(r);
    ASSERT_EQ(steps.size(), 4u);
    for (int s = 0; s < 4; ++s) {
        const double expected = -0.5 * (s + 1);
        EXPECT_NEAR(steps[s].sum[2], expected, 1e-9 * std::fabs(expected)) << "step " << s + 1;
        EXPECT_NEAR(steps[s].sum[0], 0.0, 1e-9);
        EXPECT_NEAR(steps[s].sum[1], 0.0, 1e-9);
    }
    // The membrane bulges (the balance is not that of the flat square).
    const olvex_test::GidResults res = olvex_test::GidResults::parse(r.file("out.post.res"));
    EXPECT_GT(res.last("Displacement").node(13)[2], 1e-3);
}

// Two bars along x (nodes 1, 2, 3); node 1 held in x, y, z, nodes 2 and 3 in
// y and z; 10 in x at node 3, 5 in x at held node 1, 7 in y at node 2 (y
// held). A load on a held DOF goes straight into its support: RF1 = -10 - 5
// in x, RF2 = -7 in y.
TEST(SupportForceBalance, LoadsOnHeldDofsGoIntoTheirSupport) {
    const std::string input =
        std::string(kOutput) +
        "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n"
        "EL-PROP 1 : TRUSS1\n  AREA = 1.0\n  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n"
        "EL-PART 1 NAME = bars\n"
        "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n  NODE 3 X 2.0 Y 0.0 Z 0.0\n\n"
        "EL-TOP 1\n  NEL 1 1 1 1 2\n  NEL 2 1 1 2 3\n\n"
        "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_Y DISP_Z\n  NODE 3 DISP_Y DISP_Z\n\n"
        "LD-NODE 1 TYPE = FORCE\n  NODE 3 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 10.0\n"
        "  NODE 1 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 5.0\n  NODE 2 D1 = 0.0 D2 = 1.0 D3 = 0.0 VAL = 7.0\n\n"
        "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\n"
        "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n" +
        kLinearBlock + kProblem;
    const RunResult r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const SupportForces f = olvex_test::support_Forces_Of(r);
    ASSERT_EQ(f.at.count(1), 1u);
    ASSERT_EQ(f.at.count(2), 1u);
    ASSERT_EQ(f.at.count(3), 1u);
    EXPECT_EQ(f.at.at(1), (std::vector<double>{-15.0, 0.0, 0.0}));
    EXPECT_EQ(f.at.at(2), (std::vector<double>{0.0, -7.0, 0.0}));
    EXPECT_EQ(f.at.at(3), (std::vector<double>{0.0, 0.0, 0.0}));
    EXPECT_NEAR(f.sum[0], -15.0, 1e-12);
    EXPECT_NEAR(f.sum[1], -7.0, 1e-12);
    EXPECT_NEAR(f.sum[2], 0.0, 1e-12);
}

namespace {

// Four vertical hangers of length 1 (areas 1, 2, 3, 4, E 1000) from held top
// nodes 1 to 4 at (±1, ±1, 1) down to nodes 5 to 8 at z = 0, tied by an RBE
// to master node 9 at the origin, which carries 10 downwards and is held in
// x, y and about z (the vertical bars give no lateral stiffness): the tops
// carry 10 upwards together. `master_held` holds the master in z as well.
std::string hanger_Model(bool master_held) {
    std::string s = std::string(kOutput) +
                    "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n";
    for (int k = 1; k <= 4; ++k)
        s += "EL-PROP " + std::to_string(k) + " : TRUSS1\n  AREA = " + std::to_string(k) +
             ".0\n  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n";
    s += "EL-PART 1 NAME = hangers\nND-COOR\n"
         "  NODE 1 X 1.0 Y 1.0 Z 1.0\n  NODE 2 X -1.0 Y 1.0 Z 1.0\n  NODE 3 X -1.0 Y -1.0 Z 1.0\n"
         "  NODE 4 X 1.0 Y -1.0 Z 1.0\n  NODE 5 X 1.0 Y 1.0 Z 0.0\n  NODE 6 X -1.0 Y 1.0 Z 0.0\n"
         "  NODE 7 X -1.0 Y -1.0 Z 0.0\n  NODE 8 X 1.0 Y -1.0 Z 0.0\n  NODE 9 X 0.0 Y 0.0 Z 0.0\n\n"
         "EL-TOP 1\n  NEL 1 1 1 1 5\n  NEL 2 1 2 2 6\n  NEL 3 1 3 3 7\n  NEL 4 1 4 4 8\n\n"
         "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_X DISP_Y DISP_Z\n"
         "  NODE 3 DISP_X DISP_Y DISP_Z\n  NODE 4 DISP_X DISP_Y DISP_Z\n\n"
         "BC-DIRICHLET 2 : RBE\n  MASTERNODE = NODE 9  DOFS = DISP_X DISP_Y DISP_Z NODES = 5, 6, 7, 8\n\n"
         "BC-DIRICHLET 3 : SPC-ZERO\n  NODE 9 DISP_X DISP_Y " +
         std::string(master_held ? "DISP_Z " : "") +
         "ROT_Z\n\n"
         "LD-NODE 1 TYPE = FORCE\n  NODE 9 D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 10.0\n\n"
         "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n"
         "  TYPE = BC-DIRICHLET 3\n\n"
         "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n" +
         kLinearBlock + kProblem;
    return s;
}

}  // namespace

// Ties are no supports: the tied lower ends get no row, their hanger forces
// pass through the RBE to the master. A free master passes the 10 on to the
// tops; a held master carries it in its own row.
TEST(SupportForceBalance, RigidBodyTiesPassTheirShareToTheMaster) {
    {
        const RunResult r = run_olvex_on(hanger_Model(false));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const SupportForces f = olvex_test::support_Forces_Of(r);
        EXPECT_NEAR(f.sum[2], 10.0, 1e-10);
        EXPECT_NEAR(f.sum[0], 0.0, 1e-10);
        EXPECT_NEAR(f.sum[1], 0.0, 1e-10);
        for (int node : {5, 6, 7, 8}) EXPECT_EQ(f.at.count(node), 0u) << "tied node " << node;
        // The tie is rigid: lower end i drops by u_i = w + a y_i + b x_i (w
        // the master's drop, a and b its small rotations) and hanger i pulls
        // with F_i = 1000 A_i u_i (L = 1). With c = A = (1, 2, 3, 4),
        // x = (1, -1, -1, 1), y = (1, 1, -1, -1) and s = 1000 (w, a, b):
        //   force      sum c u = 10:     10 s_w - 4 s_a = 10
        //   moment     sum c u y = 0:    -4 s_w + 10 s_a - 2 s_b = 0
        //   moment     sum c u x = 0:    -2 s_a + 10 s_b = 0
        // so s_b = s_a / 5, s_a = s_w / 2.4, s_w = 1.2: 1000 u = (1.8, 1.6,
        // 0.6, 0.8) and F = (1.8, 3.2, 1.8, 3.2), summing to 10.
        // The tied ends read the master's rotations back as finite rotations
        // (sin a for a, a about 5e-4): off by a^3 / 6 d = 2e-11 against
        // u = 1.2e-3, which the hanger forces show at 1e-8 of their size.
        const double tops[4] = {1.8, 3.2, 1.8, 3.2};
        for (int node : {1, 2, 3, 4}) {
            ASSERT_EQ(f.at.count(node), 1u) << node;
            EXPECT_NEAR(f.at.at(node)[2], tops[node - 1], 1e-7) << node;
        }
        // The master is held in x and y only: its row shows no z.
        ASSERT_EQ(f.at.count(9), 1u);
        EXPECT_EQ(f.at.at(9)[2], 0.0);
    }
    {
        // Held in z, the master does not move: the hangers stay unstrained
        // and the master's support carries the whole 10.
        const RunResult r = run_olvex_on(hanger_Model(true));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const SupportForces f = olvex_test::support_Forces_Of(r);
        EXPECT_NEAR(f.sum[2], 10.0, 1e-10);
        ASSERT_EQ(f.at.count(9), 1u);
        EXPECT_NEAR(f.at.at(9)[2], 10.0, 1e-10);
        for (int node : {5, 6, 7, 8}) EXPECT_EQ(f.at.count(node), 0u) << "tied node " << node;
        for (int node : {1, 2, 3, 4}) EXPECT_NEAR(f.at.at(node)[2], 0.0, 1e-10) << node;
    }
}

// A bar split at x = 1 into two nodes (2 and 3) joined in x by MPC-COUPLING,
// node 1 held, 10 in x at node 4; every node held in y and z. The coupled
// nodes pass 10 from one bar to the other: no support holds their x, so
// their rows show 0 there (and their y, z rows stay); node 1 carries -10.
TEST(SupportForceBalance, CoupledDofsAreNoSupports) {
    const std::string input =
        std::string(kOutput) +
        "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n"
        "EL-PROP 1 : TRUSS1\n  AREA = 1.0\n  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n"
        "EL-PART 1 NAME = bars\n"
        "ND-COOR\n  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n  NODE 3 X 1.0 Y 0.0 Z 0.0\n"
        "  NODE 4 X 2.0 Y 0.0 Z 0.0\n\n"
        "EL-TOP 1\n  NEL 1 1 1 1 2\n  NEL 2 1 1 3 4\n\n"
        "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_Y DISP_Z\n  NODE 3 DISP_Y DISP_Z\n"
        "  NODE 4 DISP_Y DISP_Z\n\n"
        "BC-DIRICHLET 2 : MPC-COUPLING\n  DOFS = DISP_X NODES = 2, 3\n\n"
        "LD-NODE 1 TYPE = FORCE\n  NODE 4 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 10.0\n\n"
        "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n\n"
        "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n" +
        kLinearBlock + kProblem;
    const RunResult r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const SupportForces f = olvex_test::support_Forces_Of(r);
    for (int node : {2, 3}) {
        ASSERT_EQ(f.at.count(node), 1u) << node;
        EXPECT_EQ(f.at.at(node)[0], 0.0) << node;
    }
    EXPECT_NEAR(f.at.at(1)[0], -10.0, 1e-10);
    EXPECT_NEAR(f.sum[0], -10.0, 1e-10);
    // The displacement passes the coupling: u4 = 2 * 10 / 1000.
    const olvex_test::GidResults res = olvex_test::GidResults::parse(r.file("out.post.res"));
    EXPECT_NEAR(res.last("Displacement").node(4)[0], 0.02, 1e-12);
}

// The pneumatic analysis has no support forces: an output block that asks
// for them draws one warning naming the block, its line and the analysis,
// and the result file holds none.
TEST(SupportForceBalance, PneumaticAnalysisWritesNoneAndSaysSoOnce) {
    const std::string cushion = olvex_test::example_text("cushion/cushion.dat");
    const std::string input =
        olvex_test::replaced_once(cushion, "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n",
                                  "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  SUPPORT_FORCE = 1\n");
    const size_t at = input.find("\nPC-OUT 1 : GID");
    ASSERT_NE(at, std::string::npos);
    const int line = static_cast<int>(std::count(input.begin(), input.begin() + static_cast<long>(at) + 1, '\n')) + 1;
    const RunResult r = run_olvex_on(input, "cushion.dat");
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const std::vector<std::string> err = r.err_messages();
    const std::string warning = "PC-OUT 1 (cushion.dat line " + std::to_string(line) +
                                ") sets SUPPORT_FORCE = 1, but PC-ANALYSIS 1 : PNEUMATIC_STRUCTURES writes no "
                                "support forces (linear and nonlinear statics and form finding write them).";
    EXPECT_EQ(std::count(err.begin(), err.end(), warning), 1) << r.out_err;
    auto heading = std::find(err.begin(), err.end(), warning);
    ASSERT_NE(heading, err.begin());
    EXPECT_EQ(*(heading - 1), "Warning in InputOlvex::set_analysis_pneumatic_structures:");
    EXPECT_FALSE(olvex_test::GidResults::parse(r.file("out.post.res")).has("Support Force"));
    const std::vector<std::string> log = r.log_messages();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Summation of Support Forces"), 0);
}

// A node held by a direction support whose free direction has no stiffness:
// node 2 between four bars along x and y (all other nodes held), its support
// direction y leaves the free directions (0, 0, -1) and (-1, 0, 0) (the
// auxiliary axis x: y x x = -z, then y x -z = -x). The bars do not hold z,
// so the first equation, node 2's free direction along -z, has no stiffness:
// the message names the direction and its block, not a DOF of the axes.
TEST(SupportForceBalance, AnEquationOfADirectionSupportIsNamedByItsFreeDirectionAndBlock) {
    const std::string input =
        "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n"
        "PC-SOLVER 1 : SANDIA_LDL\n"
        "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n"
        "EL-PROP 1 : TRUSS1\n  AREA = 1.0\n  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n"
        "EL-PART 1 NAME = bars\n"
        "ND-COOR\n  NODE 1 X -1.0 Y 0.0 Z 0.0\n  NODE 2 X 0.0 Y 0.0 Z 0.0\n  NODE 3 X 1.0 Y 0.0 Z 0.0\n"
        "  NODE 4 X 0.0 Y -1.0 Z 0.0\n  NODE 5 X 0.0 Y 1.0 Z 0.0\n\n"
        "EL-TOP 1\n  NEL 1 1 1 1 2\n  NEL 2 1 1 2 3\n  NEL 3 1 1 4 2\n  NEL 4 1 1 2 5\n\n"
        "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 3 DISP_X DISP_Y DISP_Z\n"
        "  NODE 4 DISP_X DISP_Y DISP_Z\n  NODE 5 DISP_X DISP_Y DISP_Z\n\n"
        "BC-DIRICHLET 2 : SPC-DIRECTION\n  DOFS = DISP_X, DISP_Y, DISP_Z  NODES = 2  DIRECTION_1 = 0.0, 1.0, 0.0\n\n"
        "LD-NODE 1 TYPE = FORCE\n  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 10.0\n\n"
        "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n\n"
        "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n" +
        std::string(kLinearBlock) + kProblem;
    const RunResult r = run_olvex_on(input);
    EXPECT_EQ(r.exit_status, 255);
    const std::vector<std::string> err = r.err_messages();
    EXPECT_NE(std::find(err.begin(), err.end(),
                        "Equation 1 (node 2, free direction (0, 0, -1) of SPC-DIRECTION BC-DIRICHLET 2) has no "
                        "stiffness: the model is not supported against rigid-body motion or is a mechanism."),
              err.end())
        << r.out_err;
}
