// Whole-program runs: the refusals of the NURBS blocks and of the
// response-surface materials, and linear statics with response-surface laws
// checked against closed forms and against the isotropic material.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::run_olvex_on;

namespace {

// The cases compare complete lines, so this text and the messages below must match the run
// character for character, down to the trailing blank that some of them end with.
const std::string kHeading = "Error in InputOlvex::set_Nurbs_Topology:";

const std::string kFourPoints =
    "CTRL_PTS_DEF 1\n"
    "  CTRLPT 1 0 0 0 1\n  CTRLPT 2 1 0 0 1\n  CTRLPT 3 0 1 0 1\n  CTRLPT 4 1 1 0 1\n";
const std::string kBilinearSetup =
    "NURBS_SETUP 1 : NURBS_SETUP_2D\n"
    "  RDIM = 3 NCTRL = 1 MCTRL = 1 PDEG = 1 QDEG = 1\n"
    "  UKNOT = 0, 0, 1, 1\n  VKNOT = 0, 0, 1, 1\n";
const std::string kCurveSetup = "NURBS_SETUP 2 : NURBS_SETUP_1D\n  RDIM = 3 NCTRL = 1 PDEG = 1 UKNOT = 0, 0, 1, 1\n";

// One refused input. The input is the entire model.dat, so line numbers in the expected messages
// count from its first character.
struct ErrorCase {
    const char* name;
    std::string input;
    // The full list of messages in their order, not a selection: an additional, missing or moved
    // line fails the case.
    std::vector<std::string> error_lines;
};

// Nodes, values and Gauss-point values of the first result block of that
// name in a GiD result file: per node its values, per element the values of
// all its Gauss points in order.
std::map<int, std::vector<double>> result_Block(const std::string& res, const std::string& name) {
    // The keys are node IDs for a nodal result and element IDs for a Gauss-point result, so a
    // caller has to know which kind it asked for.
    std::map<int, std::vector<double>> out;
    const olvex_test::GidResults results = olvex_test::GidResults::parse(res);
    // An absent block gives an empty map rather than a failure here, so callers check the size or
    // the key before they use at().
    if (!results.has(name)) return out;
    const olvex_test::GidResult& block = results.first(name);
    for (const auto& row : block.nodes) out[row.first] = row.second;
    // The points of an element are strung together in one vector without separators: four points
    // with one value each give four entries.
    for (const auto& element : block.elements)
        for (const std::vector<double>& point : element.second)
            out[element.first].insert(out[element.first].end(), point.begin(), point.end());
    return out;
}

// Seventeen significant digits let a double survive the way through text unchanged. The stream's
// default of six would turn 133.33333... into 133.333, a relative error of about 2.5e-6, far above
// the 1e-9 that the plate comparison allows.
std::string fmt17(double v) {
    std::ostringstream s;
    s << std::setprecision(17) << v;
    return s.str();
}

}  // namespace

TEST(NurbsInputRun, RefusedBlocksNameTheirFault) {
    // Most expected line numbers are written out, while the last case adds up the newlines of its
    // parts: 1 + 5 + 4 + 2 + 4 = 16, the line of its EL-MAT 3 after two NURBS_TOP blocks of two
    // lines each. The first case is one point short, since NCTRL = 1 and MCTRL = 2 ask for 2 * 3 =
    // 6.
    const std::vector<ErrorCase> cases = {
        {"five points for an automatic 2 x 3 net",
         "CTRL_PTS_DEF 1\n  CTRLPT 1 0 0 0 1\n  CTRLPT 2 1 0 0 1\n  CTRLPT 3 0 1 0 1\n  CTRLPT 4 1 1 0 1\n"
         "  CTRLPT 5 0 2 0 1\n"
         "NURBS_SETUP 1 : NURBS_SETUP_2D\n  RDIM = 3 NCTRL = 1 MCTRL = 2 PDEG = 1 QDEG = 2\n"
         "  UKNOT = 0, 0, 1, 1\n  VKNOT = 0, 0, 0, 1, 1, 1\n"
         "NURBS_TOP 1 : NURBS_2D\n  CTRL_PTS = CTRL_PTS_DEF 1 CTRL_NET = AUTO SETUP = NURBS_SETUP 1\n",
         {kHeading, "NURBS 2D: NCTRL or MCTRL in Input file and size of CTRL_PTS do not match "}},
        {"CTRL_NET twice",
         kFourPoints + kBilinearSetup +
             "NURBS_TOP 1 : NURBS_2D\n  CTRL_PTS = CTRL_PTS_DEF 1 CTRL_NET = AUTO\n  CTRL_NET = CTRL_NET_DEF 2\n"
             "  SETUP = NURBS_SETUP 1\n",
         {kHeading, "Variable 'CTRL_NET' has been defined 2 times"}},
        {"surface setup missing",
         kFourPoints + "NURBS_TOP 1 : NURBS_2D\n  CTRL_PTS = CTRL_PTS_DEF 1 CTRL_NET = AUTO SETUP = NURBS_SETUP 7\n",
         {kHeading, "NURBS_SETUP 7 does not exist",
          "Field 'SETUP' of NURBS_TOP 1 (model.dat line 6) names NURBS_SETUP 7, which no block defines! Exit!"}},
        {"repeated point of a block", kFourPoints + "CTRL_PTS_DEF 1\n  CTRLPT 3 5 5 5 1\n",
         {"Error in GlobalObjectManager::add_CtrlPt:", "CtrlPt of ID 3 exists already!",
          "Control point 3 is given twice (model.dat line 4 and model.dat line 7): a control point ID names one "
          "control point only! Exit!"}},
        {"zero weight", "CTRL_PTS_DEF 2\n  CTRLPT 1 0 0 0 1\n  CTRLPT 4 0 0 0 0.0\n",
         {"Error in InputOlvex::set_Nurbs_Ctrl_Pt:", "Weight of CTRLPT 4 in CTRL_PTS_DEF 2 must be positive!", "Exit!"}},
        {"negative weight", "CTRL_PTS_DEF 2\n  CTRLPT 5 0 0 0 -1\n",
         {"Error in InputOlvex::set_Nurbs_Ctrl_Pt:", "Weight of CTRLPT 5 in CTRL_PTS_DEF 2 must be positive!", "Exit!"}},
        {"curve setup missing",
         kFourPoints + "NURBS_TOP 4 : NURBS_1D\n  CTRL_PTS = CTRL_PTS_DEF 1 SETUP = NURBS_SETUP 9\n",
         {kHeading, "NURBS_TOP 4 : NURBS_1D", "NURBS_SETUP 9 does not exist", "Exit!",
          "Field 'SETUP' of NURBS_TOP 4 (model.dat line 6) names NURBS_SETUP 9, which no block defines! Exit!"}},
        {"curve point block missing",
         kCurveSetup + "NURBS_TOP 4 : NURBS_1D\n  CTRL_PTS = CTRL_PTS_DEF 8 SETUP = NURBS_SETUP 2\n",
         {kHeading, "NURBS_TOP 4 : NURBS_1D", "CTRL_PTS_DEF 8 does not exist", "Exit!",
          "Field 'CTRL_PTS' of NURBS_TOP 4 (model.dat line 3) names CTRL_PTS_DEF 8, which no block defines! Exit!"}},
        {"surface on a curve setup",
         kFourPoints + kCurveSetup +
             "NURBS_TOP 3 : NURBS_2D\n  CTRL_PTS = CTRL_PTS_DEF 1 CTRL_NET = AUTO SETUP = NURBS_SETUP 2\n",
         {kHeading, "NURBS_TOP 3 : NURBS_2D",
          "NURBS_SETUP 2 is a curve setup (NURBS_SETUP_1D); a surface needs NURBS_SETUP_2D", "Exit!"}},
        {"short second net row",
         kFourPoints + kBilinearSetup + "CTRL_NET_DEF 5\n  CTRLNET 1 3\n  CTRLNET 2\n" +
             "NURBS_TOP 1 : NURBS_2D\n  CTRL_PTS = CTRL_PTS_DEF 1 CTRL_NET = CTRL_NET_DEF 5 SETUP = NURBS_SETUP 1\n",
         {kHeading, "NURBS_TOP 1 : NURBS_2D",
          "NURBS 2D: row 2 of CTRL_NET_DEF 5 holds 1 control points, MCTRL + 1 = 2 are needed", "Exit!"}},
        {"net of the wrong row count",
         kFourPoints + kBilinearSetup + "CTRL_NET_DEF 5\n  CTRLNET 1 3\n" +
             "NURBS_TOP 1 : NURBS_2D\n  CTRL_PTS = CTRL_PTS_DEF 1 CTRL_NET = CTRL_NET_DEF 5 SETUP = NURBS_SETUP 1\n",
         {kHeading, "NURBS 2D: NCTRL in Input file and size of CTRL_NET_DEF 5 do not match "}},
        {"same surface ID twice",
         kFourPoints + kBilinearSetup +
             "NURBS_TOP 1 : NURBS_2D\n  CTRL_PTS = CTRL_PTS_DEF 1 CTRL_NET = AUTO SETUP = NURBS_SETUP 1\n"
             "NURBS_TOP 1 : NURBS_2D\n  CTRL_PTS = CTRL_PTS_DEF 1 CTRL_NET = AUTO SETUP = NURBS_SETUP 1\n",
         {kHeading, "NURBS 2D: multiple NURBS topologies for one ID are available", " ",
          "NURBS_TOP 1 is given twice (model.dat line 10 and model.dat line 12): a block ID names one block only! "
          "Exit!"}},
        {"material on a missing curve",
         "EL-MAT 1 : NON_LIN_ELAST_NURBS_1D\n  S-E-Rel = NURBS_TOP 9 ITMAX = 10 ITEPS = 1e-10\n",
         {"Error in InputOlvex::set_Material_RS_Nurbs:", "NURBS_1D topology 9 named by 'S-E-Rel' does not exist!",
          "Exit!",
          "Field 'S-E-Rel' of EL-MAT 1 (model.dat line 1) names NURBS_TOP 9 and takes a NURBS_1D topology: no "
          "NURBS_1D block of that ID is read! Exit!"}},
        {"plane material on a surface, a curve given as surface and a surface given as curve",
         kFourPoints + kBilinearSetup + kCurveSetup +
             "NURBS_TOP 1 : NURBS_2D\n  CTRL_PTS = CTRL_PTS_DEF 1 CTRL_NET = AUTO SETUP = NURBS_SETUP 1\n"
             "NURBS_TOP 2 : NURBS_1D\n  CTRL_PTS = CTRL_PTS_DEF 1 SETUP = NURBS_SETUP 2\n"
             "EL-MAT 3 : NON_LIN_ELAST_NURBS_2D\n  S11-E11-E22-Rel = NURBS_TOP 1  S22-E11-E22-Rel = NURBS_TOP 2\n"
             "  S12-E12-Rel = NURBS_TOP 1\n",
         {"Error in InputOlvex::set_Material_RS_Nurbs:",
          "NURBS_2D topology 2 named by 'S22-E11-E22-Rel' does not exist!",
          "NURBS_1D topology 1 named by 'S12-E12-Rel' does not exist!", "Exit!",
          // Below them, a line per field naming its block and line.
          "Field 'S22-E11-E22-Rel' of EL-MAT 3 (model.dat line " +
              std::to_string(1 + std::count(kFourPoints.begin(), kFourPoints.end(), '\n') +
                             std::count(kBilinearSetup.begin(), kBilinearSetup.end(), '\n') +
                             std::count(kCurveSetup.begin(), kCurveSetup.end(), '\n') + 4) +
              ") names NURBS_TOP 2 and takes a NURBS_2D topology: no NURBS_2D block of that ID is read! Exit!",
          "Field 'S12-E12-Rel' of EL-MAT 3 (model.dat line " +
              std::to_string(1 + std::count(kFourPoints.begin(), kFourPoints.end(), '\n') +
                             std::count(kBilinearSetup.begin(), kBilinearSetup.end(), '\n') +
                             std::count(kCurveSetup.begin(), kCurveSetup.end(), '\n') + 4) +
              ") names NURBS_TOP 1 and takes a NURBS_1D topology: no NURBS_1D block of that ID is read! Exit!"}},
    };
    // The checks are EXPECT, not ASSERT, so one failing case doesn't hide the ones after it; the
    // case name in the output tells them apart.
    for (const ErrorCase& c : cases) {
        const olvex_test::RunResult run = run_olvex_on(c.input);
        EXPECT_EQ(run.exit_status, 255) << c.name;
        EXPECT_EQ(run.err_messages(), c.error_lines) << c.name;
    }
}

// A bar of length 1000 and area 10 on the x axis, pulled by 500 at node 2.
const char* kTrussModel = R"(
PC-OUT 1 : GID
  GEOM = 1  DISP = 1  PREC = 15

PC-SOLVER 1 : SANDIA_LDL

EL-PROP 1 : TRUSS1
  AREA = 10.0  SIG11 = 0.0  MAT = EL-MAT 1  LAGRANGE = TOTAL

EL-PART 1 NAME = bar

ND-COOR
  NODE 1 X 0.0    Y 0.0 Z 0.0
  NODE 2 X 1000.0 Y 0.0 Z 0.0

EL-TOP 1
  NEL 1 1 1 1 2

BC-DIRICHLET 1 : SPC-ZERO
  NODE 1 DISP_X DISP_Y DISP_Z
  NODE 2 DISP_Y DISP_Z

LD-NODE 1 TYPE = FORCE
  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 500.0

LD-COM 1
  TYPE = LD-NODE 1 FAC = 1.0
  TYPE = BC-DIRICHLET 1

EL-DOMAIN 1
  ELEMENTS = EL-TOP 1

PC-ANALYSIS 1 : STA_GEO_LIN
  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1

PC-PROBLEM
  MASTERJOB = PC-ANALYSIS 1
)";

// The analysis is linear, so only the tangent of the law at zero strain may enter. Following the
// curve instead would give t = 0.02397 at the stress 500 / 10 = 50 and a displacement of about
// 0.2397, which the tolerance of 1e-12 tells clearly from 0.2381.
TEST(NurbsInputRun, TrussWithTheQuadraticLawTakesItsInitialSlope) {
    // strain = 0.01 t, stress = 2100 t - 600 t^2: slope 210000 at zero strain.
    const std::string law = R"(
CTRL_PTS_DEF 1
  CTRLPT 1  0.0   0.0    0.0 1.0
  CTRLPT 2  0.005 1050.0 0.0 1.0
  CTRLPT 3  0.01  1500.0 0.0 1.0
NURBS_SETUP 1 : NURBS_SETUP_1D
  RDIM = 3  NCTRL = 2  PDEG = 2
  UKNOT = 0.0, 0.0, 0.0, 1.0, 1.0, 1.0
NURBS_TOP 1 : NURBS_1D
  CTRL_PTS = CTRL_PTS_DEF 1
  SETUP = NURBS_SETUP 1
EL-MAT 1 : NON_LIN_ELAST_NURBS_1D
  S-E-Rel = NURBS_TOP 1
  ITMAX = 20  ITEPS = 1e-12  NGUESS = 10  DISC = 8  DENS = 7.85e-9
)";
    // The law comes from its three control points: 2 t (1 - t) * 1050 + t^2 * 1500 = 2100 t - 600
    // t^2. The strains 0, 0.005 and 0.01 are evenly spaced, which is what keeps strain linear in
    // t.
    const olvex_test::RunResult run = run_olvex_on(law + kTrussModel);
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const auto u = result_Block(run.file("out.post.res"), "Displacement");
    // Guards the at(2) below, which would throw if the result block or the node were absent.
    ASSERT_EQ(u.count(2), 1u);
    // u = F L / (E0 A) = 500 * 1000 / (210000 * 10)
    EXPECT_NEAR(u.at(2)[0], 0.238095238095238, 1e-12);
    EXPECT_TRUE(run.has_file("MatNonLinElastNurbs1D_S_E_Rel.m"));
    // The first step of 0.125 is 1 / 8, in line with DISC = 8 in the law. The tabs and the six
    // decimals are part of the text searched for.
    EXPECT_NE(run.file("MatNonLinElastNurbs1D_S_E_Rel.m").find("U_Vec = [ \t0.000000\t0.125000\t"), std::string::npos);
}

namespace {

// The unit square of 2 x 2 membrane quadrilaterals, thickness 0.1, with
// material 1 and the given supports and loads.
std::string plate_Model(const std::string& supports_and_loads) {
    // The text is complete only with a material of ID 1 put in front and supports and loads that
    // define LD-COM 1, which the analysis names. Nodes 2 and 5 are moved off the regular grid, so
    // the elements are not all rectangles and the comparison also covers distorted shapes.
    return std::string(R"(
PC-OUT 1 : GID
  GEOM = 1  DISP = 1  STRESS = 1  PREC = 15

PC-SOLVER 1 : SANDIA_LDL

EL-PROP 1 : MEMBRANE1
  MAT = EL-MAT 1
  THICKNESS = 0.1
  SIG11 = 0.0  SIG22 = 0.0  SIG12 = 0.0
  A_X = 1.0  A_Y = 0.0  A_Z = 0.0
  B_X = 0.0  B_Y = 1.0  B_Z = 0.0
  LAGRANGE = TOTAL

EL-PART 1 NAME = plate

ND-COOR
  NODE 1 X 0.0 Y 0.0 Z 0.0
  NODE 2 X 0.45 Y 0.0 Z 0.0
  NODE 3 X 1.0 Y 0.0 Z 0.0
  NODE 4 X 0.0 Y 0.5 Z 0.0
  NODE 5 X 0.55 Y 0.47 Z 0.0
  NODE 6 X 1.0 Y 0.5 Z 0.0
  NODE 7 X 0.0 Y 1.0 Z 0.0
  NODE 8 X 0.5 Y 1.0 Z 0.0
  NODE 9 X 1.0 Y 1.0 Z 0.0

EL-TOP 1
  NEL 1 1 1 1 2 5 4
  NEL 2 1 1 2 3 6 5
  NEL 3 1 1 4 5 8 7
  NEL 4 1 1 5 6 9 8

EL-DOMAIN 1
  ELEMENTS = EL-TOP 1

PC-ANALYSIS 1 : STA_GEO_LIN
  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1

PC-PROBLEM
  MASTERJOB = PC-ANALYSIS 1
)") + supports_and_loads;
}

// Uniaxial tension. The edge x = 1 has the cross-section 1 * 0.1, and its total force of 0.1 is
// split 1 : 2 : 1 over the nodes, as linear edges need for a uniform stress of 1. Node 1 alone is
// held in y, which leaves the plate free to contract, and z is held at every node because a flat
// membrane has no linear stiffness across its plane.
const char* kTension = R"(
BC-DIRICHLET 1 : SPC-ZERO
  NODE 1 DISP_X DISP_Y DISP_Z
  NODE 4 DISP_X DISP_Z
  NODE 7 DISP_X DISP_Z
  NODE 2 DISP_Z
  NODE 3 DISP_Z
  NODE 5 DISP_Z
  NODE 6 DISP_Z
  NODE 8 DISP_Z
  NODE 9 DISP_Z
LD-NODE 1 TYPE = FORCE
  NODE 3 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.025
  NODE 6 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.05
  NODE 9 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.025
LD-COM 1
  TYPE = LD-NODE 1 FAC = 1.0
  TYPE = BC-DIRICHLET 1
)";

// The edge y = 0 is clamped and the opposite edge is pushed along x with the same 1 : 2 : 1 split.
// The load has a moment about the clamped edge, so normal stresses arise beside the shear and all
// three laws take part, unlike in the tension case.
const char* kShear = R"(
BC-DIRICHLET 1 : SPC-ZERO
  NODE 1 DISP_X DISP_Y DISP_Z
  NODE 2 DISP_X DISP_Y DISP_Z
  NODE 3 DISP_X DISP_Y DISP_Z
  NODE 4 DISP_Z
  NODE 5 DISP_Z
  NODE 6 DISP_Z
  NODE 7 DISP_Z
  NODE 8 DISP_Z
  NODE 9 DISP_Z
LD-NODE 1 TYPE = FORCE
  NODE 7 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.025
  NODE 8 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.05
  NODE 9 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.025
LD-COM 1
  TYPE = LD-NODE 1 FAC = 1.0
  TYPE = BC-DIRICHLET 1
)";

// The plane law of an isotropic material (E = 1000, nu = 0.25) as NURBS:
// S11 = D11 E11 + D12 E22 and S22 = D12 E11 + D11 E22 as bilinear planes over
// [-0.1, 0.1]^2, S12 = 2 G E12 = 800 E12 as a line.
std::string isotropic_Law() {
    // Plane stress: D11 = E / (1 - nu^2) = 1066.67 and D12 = nu * D11 = 266.67.
    const double D11 = 1000.0 / (1.0 - 0.25 * 0.25), D12 = 0.25 * D11;
    std::ostringstream s;
    // Writes one point block for the plane a * x + b * y, with the strains as x and y and the
    // stress as z. x runs fastest, the same corner order as in kFourPoints. For block 1 the last
    // point is (0.1, 0.1) with the height (1066.67 + 266.67) * 0.1 = 133.33. A bilinear patch
    // through four points of a plane is that plane, so the law has no approximation error.
    auto block = [&s](int id, double a, double b) {
        s << "CTRL_PTS_DEF " << id << "\n";
        int k = 1;
        for (double y : {-0.1, 0.1})
            for (double x : {-0.1, 0.1})
                s << "  CTRLPT " << k++ << "  " << x << " " << y << " " << fmt17(a * x + b * y) << " 1.0\n";
    };
    block(1, D11, D12);
    // The factors change places because E22 is now the direct strain and E11 the coupled one.
    block(2, D12, D11);
    // In the curve the stress is the y coordinate, not z as in the surfaces. The slope is 80 / 0.1
    // = 800, which is E / (1 + nu) = 1000 / 1.25.
    s << "CTRL_PTS_DEF 3\n  CTRLPT 1 -0.1 -80.0 0.0 1.0\n  CTRLPT 2 0.1 80.0 0.0 1.0\n";
    s << "NURBS_SETUP 1 : NURBS_SETUP_2D\n  RDIM = 3 NCTRL = 1 MCTRL = 1 PDEG = 1 QDEG = 1\n"
         "  UKNOT = 0, 0, 1, 1\n  VKNOT = 0, 0, 1, 1\n"
         "NURBS_SETUP 2 : NURBS_SETUP_1D\n  RDIM = 3 NCTRL = 1 PDEG = 1 UKNOT = 0, 0, 1, 1\n";
    // Each surface takes the point block of its own ID, and both share setup 1, since they differ
    // only in their heights.
    for (int id : {1, 2})
        s << "NURBS_TOP " << id << " : NURBS_2D\n  CTRL_PTS = CTRL_PTS_DEF " << id
          << "\n  CTRL_NET = AUTO\n  SETUP = NURBS_SETUP 1\n";
    s << "NURBS_TOP 3 : NURBS_1D\n  CTRL_PTS = CTRL_PTS_DEF 3\n  SETUP = NURBS_SETUP 2\n";
    // The ID has to be 1, as plate_Model refers to EL-MAT 1.
    s << "EL-MAT 1 : NON_LIN_ELAST_NURBS_2D\n"
         "  S11-E11-E22-Rel = NURBS_TOP 1\n  S22-E11-E22-Rel = NURBS_TOP 2\n  S12-E12-Rel = NURBS_TOP 3\n"
         "  ITMAX = 20  ITEPS = 1e-13  NGUESS = 4  DISC = 4  DENS = 0.0\n";
    return s.str();
}

// Holds the same ID and constants as isotropic_Law, so either text can be put before plate_Model.
// A change to E or nu has to be made in both.
const char* kIsotropic = "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.25  DENS = 0.0\n";

// The largest magnitude in the named blocks of a result file.
double block_Scale(const std::string& res, const std::vector<std::string>& names) {
    // Missing blocks add nothing, so the result stays 0 if none of the names is found;
    // expect_Same_Block then fails on its check for a positive scale.
    double scale = 0.0;
    for (const std::string& name : names)
        for (const auto& entry : result_Block(res, name))
            for (double v : entry.second) scale = std::max(scale, std::fabs(v));
    return scale;
}

// Every value of the block agrees to 1e-9 of the scale of its quantity.
void expect_Same_Block(const std::string& res, const std::string& reference, const std::string& name,
                       std::size_t rows, double scale) {
    // An ASSERT in here ends only this function; the calling test goes on with its next block.
    const auto a = result_Block(res, name), b = result_Block(reference, name);
    ASSERT_EQ(a.size(), rows) << name;
    ASSERT_EQ(b.size(), rows) << name;
    // A reference of nothing but zeros would reduce the tolerance to zero and prove little, so it
    // counts as a failure.
    ASSERT_GT(scale, 0.0) << name;
    for (const auto& entry : b) {
        // The equal sizes checked above don't prove equal IDs; at() throws for an ID that only the
        // reference has, and the test fails.
        const std::vector<double>& x = a.at(entry.first);
        ASSERT_EQ(x.size(), entry.second.size()) << name;
        for (std::size_t i = 0; i < x.size(); ++i)
            EXPECT_NEAR(x[i], entry.second[i], 1e-9 * scale) << name << " at " << entry.first << "/" << i;
    }
}

}  // namespace

TEST(NurbsInputRun, MembranePlateWithTheIsotropicLawAsNurbsMatchesTheIsotropicMaterial) {
    // Both load cases run through both materials, so the two models differ in nothing but the
    // material text.
    for (const char* loads : {kTension, kShear}) {
        const olvex_test::RunResult nurbs = run_olvex_on(isotropic_Law() + plate_Model(loads));
        const olvex_test::RunResult iso = run_olvex_on(kIsotropic + plate_Model(loads));
        ASSERT_EQ(nurbs.exit_status, 0) << nurbs.out_err;
        ASSERT_EQ(iso.exit_status, 0) << iso.out_err;
        const std::string res = nurbs.file("out.post.res"), reference = iso.file("out.post.res");
        expect_Same_Block(res, reference, "Displacement", 9, block_Scale(reference, {"Displacement"}));
        // The three components share one scale. In pure tension Sig Y and Tau XY are zero but for
        // rounding, and measured against their own size that rounding noise would fail the
        // comparison.
        const double stress_scale = block_Scale(reference, {"Sig X", "Sig Y", "Tau XY"});
        // The 4 is the number of elements, as stresses are stored per element, while the
        // displacements above have a row for each of the 9 nodes.
        for (const char* name : {"Sig X", "Sig Y", "Tau XY"}) expect_Same_Block(res, reference, name, 4, stress_scale);
        for (const char* script : {"MatNonLinElastNurbs2D_S11_E11_E22_Rel.m", "MatNonLinElastNurbs2D_S22_E11_E22_Rel.m",
                                   "MatNonLinElastNurbs2D_S12_E12_Rel.m"})
            EXPECT_TRUE(nurbs.has_file(script)) << script;
        // The shear law is a curve too, but the plane material writes it under its own 2D name, so
        // the script of the 1D material must not appear.
        EXPECT_FALSE(nurbs.has_file("MatNonLinElastNurbs1D_S_E_Rel.m"));
    }
}

TEST(NurbsInputRun, ExampleMembraneWithNurbsLawGivesTheMembraneExampleAnswer) {
    const std::string input = olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/nurbs_material/nurbs_material.dat");
    // Stops at once on an empty text, so that a wrong example path doesn't show up as a puzzling
    // refusal from the run.
    ASSERT_FALSE(input.empty());
    const olvex_test::RunResult run = run_olvex_on(input);
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const auto u = result_Block(run.file("out.post.res"), "Displacement");
    // Makes sure of six nodes before the lookups by ID below.
    ASSERT_EQ(u.size(), 6u);
    // Uniform stress 10 on E = 1000, nu = 0.3 over the unit square.
    for (int id : {3, 6}) EXPECT_NEAR(u.at(id)[0], 0.01, 1e-12);
    // The strain is 10 / 1000 = 0.01, so the nodes halfway along the unit length move by half of
    // it. Across the load the plate contracts by 0.3 * 0.01 = 0.003, hence the negative y values
    // in the next check.
    for (int id : {2, 5}) EXPECT_NEAR(u.at(id)[0], 0.005, 1e-12);
    for (int id : {4, 5, 6}) EXPECT_NEAR(u.at(id)[1], -0.003, 1e-12);
    for (const char* script : {"MatNonLinElastNurbs2D_S11_E11_E22_Rel.m", "MatNonLinElastNurbs2D_S22_E11_E22_Rel.m",
                               "MatNonLinElastNurbs2D_S12_E12_Rel.m"})
        EXPECT_TRUE(run.has_file(script)) << script;
}
