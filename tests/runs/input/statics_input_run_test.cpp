// The typical run from an input file: membrane patch, linear statics, GiD
// results and the log; and the membrane refusals as whole-program exits.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Model shared by the runs below: a unit square of four membrane elements, skewed by placing nodes
// 2, 5 and 8 off the regular grid, so a uniform stress state is not simply a product of equal
// squares. The left edge is held in x but only node 1 in y, which leaves the sideways contraction
// free. The analysis names LD-COM 1, which is not defined here: each test has to append a text
// that defines it.
const char* kHead = R"(
PC-OUT 1 : GID
  GEOM = 1  DISP = 1  STRESS = 1  SUPPORT_FORCE = 1

PC-SOLVER 1 : SANDIA_LDL

EL-MAT 1 : LIN_ELAST_ISOTROPIC
  EMOD = 1000.0  NUE = 0.3  DENS = 0.0

EL-PROP 1 : MEMBRANE1
  MAT = EL-MAT 1
  THICKNESS = 0.1
  SIG11 = 0.0  SIG22 = 0.0  SIG12 = 0.0
  A_X = 1.0  A_Y = 0.0  A_Z = 0.0
  B_X = 0.0  B_Y = 1.0  B_Z = 0.0
  LAGRANGE = TOTAL

EL-PART 1 NAME = membrane

ND-COOR
  NODE 1 X 0.0 Y 0.0 Z 0.0
  NODE 2 X 0.35 Y 0.0 Z 0.0
  NODE 3 X 1.0 Y 0.0 Z 0.0
  NODE 4 X 0.0 Y 0.5 Z 0.0
  NODE 5 X 0.6 Y 0.42 Z 0.0
  NODE 6 X 1.0 Y 0.5 Z 0.0
  NODE 7 X 0.0 Y 1.0 Z 0.0
  NODE 8 X 0.58 Y 1.0 Z 0.0
  NODE 9 X 1.0 Y 1.0 Z 0.0

EL-TOP 1
  NEL 1 1 1 1 2 5 4
  NEL 2 1 1 2 3 6 5
  NEL 3 1 1 4 5 8 7
  NEL 4 1 1 5 6 9 8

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

EL-DOMAIN 1
  ELEMENTS = EL-TOP 1

PC-ANALYSIS 1 : STA_GEO_LIN
  SOLVER = PC-SOLVER 1
  OUTPUT = PC-OUT 1
  COMPCASE = LD-COM 1
  DOMAIN = EL-DOMAIN 1

PC-PROBLEM
  MASTERJOB = PC-ANALYSIS 1
)";

// Pulls the right edge with 0.01 in total. The two edge segments are equally long, so the corner
// nodes take a quarter each and the middle node takes half, which is the nodal form of an even
// edge load.
const char* kLoaded = R"(
LD-NODE 1 TYPE = FORCE
  NODE 3 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.0025
  NODE 6 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.005
  NODE 9 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.0025

LD-COM 1
  TYPE = LD-NODE 1 FAC = 1.0
  TYPE = BC-DIRICHLET 1
)";

// Moves the right edge by 1e-4 instead of loading it. Over the unit length this is a strain of
// 1e-4, the one the loads of kLoaded produce, so both inputs share one set of expected values.
const char* kPrescribed = R"(
BC-DIRICHLET 2 : SPC-NONZERO
  NODE 3 DISP_X = 0.0001
  NODE 6 DISP_X = 0.0001
  NODE 9 DISP_X = 0.0001

LD-COM 1
  TYPE = BC-DIRICHLET 1
  TYPE = BC-DIRICHLET 2
)";

// Node vectors of one "Vector OnNodes" result block of a GiD result file.
std::map<int, std::vector<double>> node_Block(const std::string& res, const std::string& name) {
    std::map<int, std::vector<double>> out;
    const olvex_test::GidResults results = olvex_test::GidResults::parse(res);
    // A missing block gives an empty map, which the caller's count of nodes then reports.
    if (!results.has(name)) return out;
    for (const auto& row : results.first(name).nodes)
        if (row.second.size() >= 3) out[row.first] = {row.second[0], row.second[1], row.second[2]};
    return out;
}

// Every number of one Gauss-point result block (element IDs dropped).
std::vector<double> gauss_Values(const std::string& res, const std::string& name) {
    std::vector<double> out;
    const olvex_test::GidResults results = olvex_test::GidResults::parse(res);
    if (!results.has(name)) return out;
    // Taking the last entry gives the value of a scalar result whether or not the row begins with
    // an element ID.
    for (const std::vector<double>& row : results.first(name).rows)
        if (!row.empty()) out.push_back(row.back());
    return out;
}

// Checks the uniaxial solution: stress 0.01 / (0.1 * 1.0) = 0.1, strain 0.1 / 1000 = 1e-4,
// contraction at y = 1 of 0.3 * 1e-4 = 3e-5. An ASSERT leaves only this function, here before
// lookups or loops that rely on it.
void check_Patch_Run(const olvex_test::RunResult& run) {
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const std::vector<std::string> log = run.log_messages();
    auto has = [&](const std::string& text) {
        for (const std::string& l : log)
            if (l == text) return true;
        return false;
    };
    EXPECT_TRUE(has("AnalysisStaGeoLin: starting static linear analysis."));
    EXPECT_TRUE(has("AnalysisStaGeoLin: static linear analysis finished!"));
    const std::string res = run.file("out.post.res");
    const auto u = node_Block(res, "Displacement");
    ASSERT_EQ(u.size(), 9u);
    for (int id : {3, 6, 9}) EXPECT_NEAR(u.at(id)[0], 1e-4, 1e-11);
    for (int id : {7, 8, 9}) EXPECT_NEAR(u.at(id)[1], -3e-5, 1e-11);
    // The interior node must lie on the linear field: x = 0.6 times the strain 1e-4.
    EXPECT_NEAR(u.at(5)[0], 0.6e-4, 1e-11);
    const auto f = node_Block(res, "Support Force");
    // The held edge balances the applied 0.01, hence the sign.
    EXPECT_NEAR(f.at(1)[0] + f.at(4)[0] + f.at(7)[0], -0.01, 1e-10);
    const std::vector<double> sx = gauss_Values(res, "Sig X");
    const std::vector<double> txy = gauss_Values(res, "Tau XY");
    // Four elements with four Gauss points each.
    ASSERT_EQ(sx.size(), 16u);
    ASSERT_EQ(txy.size(), 16u);
    for (double s : sx) EXPECT_NEAR(s, 0.1, 3e-5);
    for (double t : txy) EXPECT_NEAR(t, 0.0, 3e-5);
}

}  // namespace

TEST(StaGeoLinInputRun, LoadedPatchFromAnInputFile) {
    check_Patch_Run(olvex_test::run_olvex_on(std::string(kHead) + kLoaded));
}

TEST(StaGeoLinInputRun, PrescribedRightEdgeFromAnInputFile) {
    check_Patch_Run(olvex_test::run_olvex_on(std::string(kHead) + kPrescribed));
}

TEST(StaGeoLinInputRun, FiveNodeMembraneEndsTheRun) {
    std::string input = std::string(kHead) + kLoaded;
    const std::string nel = "  NEL 4 1 1 5 6 9 8";
    // Adds a fifth node to element 4. The searched text must match the line in kHead exactly,
    // since replace throws when find returns npos.
    input.replace(input.find(nel), nel.size(), "  NEL 4 1 1 5 6 9 8 3");
    const olvex_test::RunResult run = olvex_test::run_olvex_on(input);
    EXPECT_EQ(run.exit_status, 255);
    bool reported = false;
    for (const std::string& l : run.err_messages())
        if (l == "To many/few Nodes are defined") reported = true;
    EXPECT_TRUE(reported) << run.out_err;
}

TEST(StaGeoLinInputRun, TemperatureLoadOnAMembraneEndsTheRun) {
    // Leaves kLoaded out because this text defines LD-COM 1 itself.
    std::string input = std::string(kHead) + R"(
LD-ELEM 2
  TYPE = TEMPERATURE
  INTERPOLATE_PART = 1
  NODE = 1, 2, 3 LAYER = 1 VAL = 20.0

LD-COM 1
  TYPE = LD-ELEM 2 FAC = 1.0
  TYPE = BC-DIRICHLET 1
)";
    const olvex_test::RunResult run = olvex_test::run_olvex_on(input);
    EXPECT_EQ(run.exit_status, 255);
    bool reported = false;
    for (const std::string& l : run.err_messages())
        if (l == "Load-type is not available yet.") reported = true;
    EXPECT_TRUE(reported) << run.out_err;
}
