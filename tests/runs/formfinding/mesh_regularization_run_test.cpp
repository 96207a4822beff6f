// Mesh regularizations run by the olvex binary: Laplace smoothing and MSR as
// masterjobs and inside linear statics, their result files and log lines, and
// the refusals of faulty EL-REGULARIZATION blocks.

#include "support/GidResults.h"
#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::RunResult;
using olvex_test::line_Of;
using olvex_test::run_olvex_on;

namespace {

using NodeValues = std::map<int, std::array<double, 3>>;

const char* kHead = R"(
PC-OUT 1 : GID
  GEOM = 1  DISP = 1  DESIGN_UPDATE = 1  PREC = 15
PC-SOLVER 1 : SANDIA_LDL
PC-SOLVER 2 : EIGEN_SUBSPACE_IT
  MAX_NUM_ITER = 200  REL_TOLERANCE = 1e-12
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
)";

// 3 x 3 nodes on [0, 2]^2 (2 x 2 quads), the centre node 5 at the given
// position; line sets 1 to 4 are the sides, set 5 all nine nodes.
std::string grid3(double cx, double cy, double cz) {
    std::ostringstream s;
    s << kHead << "ND-COOR\n";
    for (int k = 1; k <= 9; ++k) {
        double x = (k - 1) % 3, y = (k - 1) / 3, z = 0.0;
        if (k == 5) x = cx, y = cy, z = cz;
        s << "  NODE " << k << " X " << x << " Y " << y << " Z " << z << "\n";
    }
    s << R"(EL-TOP 1
  NEL 1 1 1 1 2 5 4
  NEL 2 1 1 2 3 6 5
  NEL 3 1 1 4 5 8 7
  NEL 4 1 1 5 6 9 8
ND-SET 1 NAME = bottom
  NODE 1 2 3
ND-SET 2 NAME = right
  NODE 3 6 9
ND-SET 3 NAME = top
  NODE 7 8 9
ND-SET 4 NAME = left
  NODE 1 4 7
ND-SET 5 NAME = all
  NODE 1 2 3 4 5 6 7 8 9
EL-DOMAIN 1
  ELEMENTS = EL-TOP 1
BC-DIRICHLET 1 : SPC-ZERO
  NODE 1 DISP_X DISP_Y DISP_Z
  NODE 2 DISP_X DISP_Y DISP_Z
  NODE 3 DISP_X DISP_Y DISP_Z
  NODE 4 DISP_X DISP_Y DISP_Z
  NODE 6 DISP_X DISP_Y DISP_Z
  NODE 7 DISP_X DISP_Y DISP_Z
  NODE 8 DISP_X DISP_Y DISP_Z
  NODE 9 DISP_X DISP_Y DISP_Z
LD-COM 1
  TYPE = BC-DIRICHLET 1
)";
    return s.str();
}

std::string laplace(const std::string& fields) {
    return "EL-REGULARIZATION 1 : LAPLACE\n  DOMAIN = EL-DOMAIN 1\n  LINE_NODES = ND-SET 1, 2, 3, 4\n"
           "  SURFACE_NODES = ND-SET 5\n" +
           fields + "\nPC-PROBLEM\n  MASTERJOB = EL-REGULARIZATION 1\n";
}

// The values of one nodal vector result block of the GiD result file.
NodeValues result_Block(const RunResult& r, const std::string& name, const std::string& step_name, int step,
                        bool* found = nullptr) {
    NodeValues values;
    if (found) *found = false;
    const olvex_test::GidResults gid = olvex_test::GidResults::parse(r.file("out.post.res"));
    for (const olvex_test::GidResult* block : gid.named(name)) {
        if (block->analysis != step_name || block->step != step || block->type != "Vector" ||
            block->location != "OnNodes")
            continue;
        if (found) *found = true;
        for (const auto& row : block->nodes)
            if (row.second.size() >= 3) values[row.first] = block->node(row.first);
        break;
    }
    return values;
}

int count_Of(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

void expect_Vector(const NodeValues& values, int node, double x, double y, double z, double tol) {
    auto it = values.find(node);
    ASSERT_NE(it, values.end()) << "node " << node;
    EXPECT_NEAR(it->second[0], x, tol) << "node " << node;
    EXPECT_NEAR(it->second[1], y, tol) << "node " << node;
    EXPECT_NEAR(it->second[2], z, tol) << "node " << node;
}

}  // namespace

// ---------------------------------------------------------------- Laplace

TEST(LaplaceRun, CentreGoesToTheMeanOfItsNeighboursAndTheRunConvergesInTheSecondIteration) {
    const RunResult r = run_olvex_on(
        grid3(1.1, 1.05, 0.0) +
        laplace("  NMB_STEPS = 5  REL_TOLERANCE = 0.5  USE_SIMPLIFIED_APPROACH = 1\n  OUTPUT = PC-OUT 1"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto log = r.log_messages();
    EXPECT_EQ(count_Of(log, "Laplace regularization converged after 2 iteration steps!"), 1);

    const NodeValues first = result_Block(r, "Regularization result", "Regularization step", 1);
    ASSERT_EQ(first.size(), 9u);
    expect_Vector(first, 5, -0.1, -0.05, 0.0, 1e-12);
    for (int k : {1, 2, 3, 4, 6, 7, 8, 9}) expect_Vector(first, k, 0.0, 0.0, 0.0, 0.0);
    bool second_written = false, third_written = true;
    result_Block(r, "Regularization result", "Regularization step", 2, &second_written);
    result_Block(r, "Regularization result", "Regularization step", 3, &third_written);
    EXPECT_TRUE(second_written);
    EXPECT_FALSE(third_written);
    expect_Vector(result_Block(r, "Regularization result", "Regularization step", 999999), 5, -0.1, -0.05, 0.0,
                  1e-12);
    // The mesh keeps the reference coordinates.
    EXPECT_NE(r.file("out.post.msh").find("1.1"), std::string::npos);
}

TEST(LaplaceRun, AreaWeightedElementCentresGiveTheCentroidOfTheSurroundingSurface) {
    // The four quads around the centre cover the square [0, 2]^2 wherever the
    // centre lies: their area-weighted centres average to (1, 1).
    const RunResult r = run_olvex_on(
        grid3(1.1, 1.05, 0.0) +
        laplace("  NMB_STEPS = 1  USE_SIMPLIFIED_APPROACH = 0\n  OUTPUT = PC-OUT 1"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    expect_Vector(result_Block(r, "Regularization result", "Regularization step", 1), 5, -0.1, -0.05, 0.0, 1e-12);
}

TEST(LaplaceRun, DirectorPartOfASurfaceMoveIsDampedByThreeHundredthsOverTheIterationSquared) {
    const RunResult r = run_olvex_on(
        grid3(1.0, 1.0, 0.1) +
        laplace("  NMB_STEPS = 2  REL_TOLERANCE = 0.0  USE_SIMPLIFIED_APPROACH = 1\n  OUTPUT = PC-OUT 1"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    // Iteration 1: -0.1 * 0.03; iteration 2: -(0.1 - 0.003) * 0.0075 more.
    expect_Vector(result_Block(r, "Regularization result", "Regularization step", 1), 5, 0.0, 0.0, -0.003, 1e-12);
    expect_Vector(result_Block(r, "Regularization result", "Regularization step", 2), 5, 0.0, 0.0, -0.0037275,
                  1e-12);
    EXPECT_EQ(count_Of(r.log_messages(), "Laplace regularization truncated after maximum number of steps!"), 1);
}

TEST(LaplaceRun, IterationLimitAndToleranceDecideTheClosingMessage) {
    struct Case {
        const char* fields;
        const char* message;  // "" = neither message
    };
    const Case cases[] = {
        {"NMB_STEPS = 3  REL_TOLERANCE = 0.0", "Laplace regularization truncated after maximum number of steps!"},
        {"NMB_STEPS = 0  REL_TOLERANCE = 0.5", ""},
        {"NMB_STEPS = 1  REL_TOLERANCE = 0.5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const RunResult r = run_olvex_on(grid3(1.1, 1.05, 0.1) +
                                         laplace(std::string("  ") + c.fields + "\n  OUTPUT = PC-OUT 1"));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const auto log = r.log_messages();
        int closing = 0;
        for (const std::string& line : log)
            if (line.rfind("Laplace regularization", 0) == 0) ++closing;
        EXPECT_EQ(closing, *c.message ? 1 : 0);
        if (*c.message) {
            EXPECT_EQ(count_Of(log, c.message), 1);
        }
        if (std::string(c.fields).rfind("NMB_STEPS = 0", 0) == 0) {
            // Nothing moves: the final design update is all zero.
            const NodeValues last = result_Block(r, "Regularization result", "Regularization step", 999999);
            for (int k = 1; k <= 9; ++k) expect_Vector(last, k, 0.0, 0.0, 0.0, 0.0);
        }
    }
}

TEST(LaplaceRun, AnOpenLineMovesItsInnerNodeToTheMidpointAndKeepsItsEnds) {
    // Line 1-2-3 alone, node 2 off its midpoint; the ends have one neighbour
    // each and stay. VOLUME_NODES without SURFACE_NODES stays unused.
    std::string model = grid3(1.0, 1.0, 0.0);
    model.replace(model.find("NODE 2 X 1 Y 0 Z 0"), 18, "NODE 2 X 1.3 Y 0.2 Z 0");
    const RunResult r = run_olvex_on(
        model +
        "EL-REGULARIZATION 1 : LAPLACE\n  DOMAIN = EL-DOMAIN 1\n  LINE_NODES = ND-SET 1\n  VOLUME_NODES = ND-SET 5\n"
        "  NMB_STEPS = 1  OUTPUT = PC-OUT 1\nPC-PROBLEM\n  MASTERJOB = EL-REGULARIZATION 1\n");
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const NodeValues v = result_Block(r, "Regularization result", "Regularization step", 1);
    // Chord 1-3 along x: the move is the x part of the way to (1, 0, 0).
    expect_Vector(v, 2, -0.3, 0.0, 0.0, 1e-12);
    for (int k : {1, 3, 4, 5, 6, 7, 8, 9}) expect_Vector(v, k, 0.0, 0.0, 0.0, 0.0);
    EXPECT_NE(r.out_err.find("EL-REGULARIZATION 1: VOLUME_NODES are not used without SURFACE_NODES."),
              std::string::npos);
}

TEST(LaplaceRun, MasterjobBannersAndNoOutputWarning) {
    std::string model = grid3(1.1, 1.05, 0.0);
    const std::string writer = "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  DESIGN_UPDATE = 1  PREC = 15\n";
    model.erase(model.find(writer), writer.size());  // no writer in the run at all
    const RunResult r = run_olvex_on(model + laplace("  NMB_STEPS = 2  USE_SIMPLIFIED_APPROACH = 1"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto log = r.log_messages();
    const std::vector<std::string> opening = {"", std::string(45, '#'), "#   RUNNING MASTERJOB MESH REGULARIZATION   #",
                                              std::string(45, '#'), ""};
    const std::vector<std::string> closing = {"", std::string(44, '#'), "#  MASTERJOB MESH REGULARIZATION FINISHED  #",
                                              std::string(44, '#'), ""};
    auto open_at = std::search(log.begin(), log.end(), opening.begin(), opening.end());
    auto close_at = std::search(log.begin(), log.end(), closing.begin(), closing.end());
    ASSERT_NE(open_at, log.end());
    ASSERT_NE(close_at, log.end());
    EXPECT_LT(open_at - log.begin(), close_at - log.begin());
    EXPECT_NE(r.out_err.find(" MeshRegularBasis: no output possible as no output object defined."),
              std::string::npos);
}

TEST(LaplaceRun, WriterWithoutDesignUpdatesGetsTheMeshOnly) {
    std::string model = grid3(1.1, 1.05, 0.0);
    model.replace(model.find("DESIGN_UPDATE = 1"), 17, "DESIGN_UPDATE = 0");
    const RunResult r = run_olvex_on(model + laplace("  NMB_STEPS = 2  USE_SIMPLIFIED_APPROACH = 1  OUTPUT = PC-OUT 1"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_NE(r.file("out.post.msh").find("Coordinates"), std::string::npos);
    const olvex_test::GidResults res = olvex_test::GidResults::parse(r.file("out.post.res"));
    EXPECT_FALSE(res.has("Regularization result"));
    EXPECT_EQ(r.out_err.find("no output possible"), std::string::npos);
}

namespace {

// 3 x 3 x 3 nodes on [0, 2]^3, node 1 + i + 3 j + 9 k at (i, j, k), the
// centre node 14 and the bottom-face centre node 5 at the given positions,
// meshed by eight hexahedra; node sets and the regularization block follow.
std::string cube27(const std::array<double, 3>& centre, const std::array<double, 3>& bottom,
                   const std::string& sets_and_block) {
    std::ostringstream s;
    s << "PC-OUT 1 : GID\n  GEOM = 1  DESIGN_UPDATE = 1  PREC = 15\n"
         "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1.0  NUE = 0.3  DENS = 0.0\n"
         "EL-PROP 1 : SOLIDHEXA1\n  INT_TYPE_HEXA = FULL\n  MAT = EL-MAT 1\n  EAS = 0\nEL-PART 1 NAME = brick\n"
         "ND-COOR\n";
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                const int id = 1 + i + 3 * j + 9 * k;
                std::array<double, 3> x{{double(i), double(j), double(k)}};
                if (id == 14) x = centre;
                if (id == 5) x = bottom;
                s << "  NODE " << id << " X " << x[0] << " Y " << x[1] << " Z " << x[2] << "\n";
            }
    s << "EL-TOP 1\n";
    int e = 0;
    for (int c = 0; c < 2; ++c)
        for (int b = 0; b < 2; ++b)
            for (int a = 0; a < 2; ++a) {
                auto n = [&](int i, int j, int k) { return 1 + (a + i) + 3 * (b + j) + 9 * (c + k); };
                s << "  NEL " << ++e << " 1 1 " << n(0, 0, 0) << " " << n(1, 0, 0) << " " << n(1, 1, 0) << " "
                  << n(0, 1, 0) << " " << n(0, 0, 1) << " " << n(1, 0, 1) << " " << n(1, 1, 1) << " "
                  << n(0, 1, 1) << "\n";
            }
    s << "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n" << sets_and_block << "PC-PROBLEM\n  MASTERJOB = EL-REGULARIZATION 1\n";
    return s.str();
}

// An ND-SET block holding the nodes 1 to 27 except the excluded ones.
std::string node_Set(int id, const std::vector<int>& excluded) {
    std::ostringstream s;
    s << "ND-SET " << id << "\n  NODE";
    for (int k = 1; k <= 27; ++k)
        if (std::find(excluded.begin(), excluded.end(), k) == excluded.end()) s << " " << k;
    s << "\n";
    return s.str();
}

// The 26 outer nodes twice as line set (so all of them corners) and once as
// surface set, the centre node 14 as the only volume node.
std::string centre_Only(const std::string& fields) {
    return node_Set(1, {14}) + node_Set(2, {14}) + node_Set(3, {14}) + "ND-SET 4\n  NODE 14\n" +
           "EL-REGULARIZATION 1 : LAPLACE\n  DOMAIN = EL-DOMAIN 1\n  LINE_NODES = ND-SET 1, 2\n"
           "  SURFACE_NODES = ND-SET 3\n  VOLUME_NODES = ND-SET 4\n  OUTPUT = PC-OUT 1\n" +
           fields + "\n";
}

}  // namespace

TEST(LaplaceSolidRun, VolumeNodeGoesToTheMeanOfItsTwentySixNeighboursInOneIteration) {
    // The 26 outer nodes of the cube average to its centre (1, 1, 1).
    const RunResult r = run_olvex_on(
        cube27({{1.2, 0.9, 1.1}}, {{1, 1, 0}}, centre_Only("  NMB_STEPS = 1  USE_SIMPLIFIED_APPROACH = 1")));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const NodeValues first = result_Block(r, "Regularization result", "Regularization step", 1);
    ASSERT_EQ(first.size(), 27u);
    expect_Vector(first, 14, -0.2, 0.1, -0.1, 1e-12);
    for (const auto& node : first)
        if (node.first != 14) expect_Vector(first, node.first, 0.0, 0.0, 0.0, 0.0);
}

TEST(LaplaceSolidRun, VolumeWeightedElementCentresConvergeToTheCubeCentre) {
    // At (1, 1, 1) the eight unit cubes balance each other; elsewhere the
    // volume-weighted mean of their centres draws the node back towards it.
    const RunResult r = run_olvex_on(cube27({{1.2, 0.9, 1.1}}, {{1, 1, 0}},
                                            centre_Only("  NMB_STEPS = 50  REL_TOLERANCE = 1e-8\n"
                                                        "  USE_SIMPLIFIED_APPROACH = 0")));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    int converged_at = 0;
    for (const std::string& line : r.log_messages())
        std::sscanf(line.c_str(), "Laplace regularization converged after %d iteration steps!", &converged_at);
    EXPECT_GT(converged_at, 1);
    EXPECT_LT(converged_at, 50);
    const NodeValues last = result_Block(r, "Regularization result", "Regularization step", 999999);
    expect_Vector(last, 14, -0.2, 0.1, -0.1, 1e-6);
    expect_Vector(last, 1, 0.0, 0.0, 0.0, 0.0);
}

TEST(LaplaceSolidRun, SurfaceNodeMovesInItsHexahedronFaceToTheAreaCentreOrTheMeanOfItsNeighbours) {
    // The bottom-face centre node 5 at (1.2, 0.9, 0) and the bottom edge node
    // 2 at (0.5, 0, 0); the bottom face (nodes 1 to 9) is the surface set,
    // every other node a corner. The four bottom quads cover [0, 2]^2
    // wherever node 5 lies, so their area-weighted centres give (1, 1, 0);
    // the mean of the eight other bottom nodes is (7.5 / 8, 1, 0). The
    // director (0, 0, -1) takes no part of these in-plane moves.
    for (int simplified : {0, 1}) {
        SCOPED_TRACE(simplified);
        const std::string sets = node_Set(1, {5}) + node_Set(2, {5}) + "ND-SET 3\n  NODE 1 2 3 4 5 6 7 8 9\n" +
                                 "EL-REGULARIZATION 1 : LAPLACE\n  DOMAIN = EL-DOMAIN 1\n  LINE_NODES = ND-SET 1, 2\n"
                                 "  SURFACE_NODES = ND-SET 3\n  OUTPUT = PC-OUT 1\n"
                                 "  NMB_STEPS = 1  USE_SIMPLIFIED_APPROACH = " +
                                 std::to_string(simplified) + "\n";
        std::string input = cube27({{1, 1, 1}}, {{1.2, 0.9, 0.0}}, sets);
        const std::string node2 = "  NODE 2 X 1 Y 0 Z 0\n";
        ASSERT_NE(input.find(node2), std::string::npos);
        input.replace(input.find(node2), node2.size(), "  NODE 2 X 0.5 Y 0 Z 0\n");
        const RunResult r = run_olvex_on(input);
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const NodeValues first = result_Block(r, "Regularization result", "Regularization step", 1);
        if (simplified)
            expect_Vector(first, 5, 7.5 / 8 - 1.2, 0.1, 0.0, 1e-12);
        else
            expect_Vector(first, 5, -0.2, 0.1, 0.0, 1e-12);
        expect_Vector(first, 2, 0.0, 0.0, 0.0, 0.0);
        expect_Vector(first, 14, 0.0, 0.0, 0.0, 0.0);
    }
}

TEST(LaplaceSolidRun, TetrahedraAroundTheCentreGiveTheCubeCentreOrTheMeanOfTheirNodes) {
    // [0, 2]^3: 8 corners, 6 face points and the centre node 15 at
    // (1.2, 0.9, 1.1); each face is cut into four triangles at its point (the
    // bottom one off-centre at (0.5, 0.5, 0)), each triangle with the centre
    // node is a four-node tetrahedron (24 in all). They fill the cube, so
    // their volume-weighted centres average to the cube centre (1, 1, 1).
    // The plain mean of the 14 outer nodes is ((8, 8, 8) + (5.5, 5.5, 6)) / 14.
    // Either centre stays where it is once the node is there: the second
    // iteration moves nothing (elements weighted by the volume they span
    // after the first move) and the run converges.
    const std::array<std::array<double, 3>, 15> x{{{{0, 0, 0}}, {{2, 0, 0}}, {{2, 2, 0}}, {{0, 2, 0}},
                                                   {{0, 0, 2}}, {{2, 0, 2}}, {{2, 2, 2}}, {{0, 2, 2}},
                                                   {{0.5, 0.5, 0}}, {{1, 1, 2}}, {{1, 0, 1}}, {{1, 2, 1}},
                                                   {{0, 1, 1}}, {{2, 1, 1}}, {{1.2, 0.9, 1.1}}}};
    // Each face: its centre node and its four corners in a loop.
    const int faces[6][5] = {{9, 1, 2, 3, 4}, {10, 5, 6, 7, 8}, {11, 1, 2, 6, 5},
                             {12, 4, 3, 7, 8}, {13, 1, 4, 8, 5}, {14, 2, 3, 7, 6}};
    std::ostringstream s;
    s << "PC-OUT 1 : GID\n  GEOM = 1  DESIGN_UPDATE = 1  PREC = 15\n"
         "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1.0  NUE = 0.3  DENS = 0.0\n"
         "EL-PROP 1 : SOLIDTETRA1\n  INT_TYPE_TETRA = FULL\n  MAT = EL-MAT 1\nEL-PART 1 NAME = tets\nND-COOR\n";
    for (int k = 0; k < 15; ++k) s << "  NODE " << k + 1 << " X " << x[k][0] << " Y " << x[k][1] << " Z " << x[k][2] << "\n";
    s << "EL-TOP 1\n";
    auto p = [&](int id, int c) { return x[static_cast<size_t>(id - 1)][static_cast<size_t>(c)]; };
    int e = 0;
    for (const auto& f : faces)
        for (int m = 0; m < 4; ++m) {
            int a = f[0], b = f[1 + m], c = f[1 + (m + 1) % 4];
            // Order the corners for a positive volume.
            double u[3], v[3], w[3];
            for (int q = 0; q < 3; ++q) {
                u[q] = p(a, q) - p(15, q);
                v[q] = p(b, q) - p(15, q);
                w[q] = p(c, q) - p(15, q);
            }
            const double det = u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
                               u[2] * (v[0] * w[1] - v[1] * w[0]);
            if (det < 0) std::swap(b, c);
            s << "  NEL " << ++e << " 1 1 15 " << a << " " << b << " " << c << "\n";
        }
    s << "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n";
    for (int set : {1, 2, 3}) {
        s << "ND-SET " << set << "\n  NODE";
        for (int k = 1; k <= 14; ++k) s << " " << k;
        s << "\n";
    }
    s << "ND-SET 4\n  NODE 15\nEL-REGULARIZATION 1 : LAPLACE\n  DOMAIN = EL-DOMAIN 1\n  LINE_NODES = ND-SET 1, 2\n"
         "  SURFACE_NODES = ND-SET 3\n  VOLUME_NODES = ND-SET 4\n  OUTPUT = PC-OUT 1\n"
         "  NMB_STEPS = 3  REL_TOLERANCE = 0.5  USE_SIMPLIFIED_APPROACH = ";
    for (int simplified : {0, 1}) {
        SCOPED_TRACE(simplified);
        const RunResult r = run_olvex_on(s.str() + std::to_string(simplified) +
                                         "\nPC-PROBLEM\n  MASTERJOB = EL-REGULARIZATION 1\n");
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_EQ(count_Of(r.log_messages(), "Laplace regularization converged after 2 iteration steps!"), 1);
        for (int step : {1, 999999}) {
            const NodeValues values = result_Block(r, "Regularization result", "Regularization step", step);
            ASSERT_EQ(values.size(), 15u);
            if (simplified)
                expect_Vector(values, 15, 13.5 / 14 - 1.2, 13.5 / 14 - 0.9, 1.0 - 1.1, 1e-12);
            else
                expect_Vector(values, 15, -0.2, 0.1, -0.1, 1e-12);
            expect_Vector(values, 9, 0.0, 0.0, 0.0, 0.0);
        }
    }
}

TEST(LaplaceSolidRun, EdgeNodesOfATenNodeTetrahedronFollowTheMiddleOfTheirCorners) {
    // The unit tetrahedron; its four corners are fixed (twice in the line
    // sets), its six edge nodes are the volume nodes. Edge node 5 (corners 1
    // and 2) is given off its edge, at (0.6, 0.1, 0.05); as a slave it is
    // steered by its two masters and goes to their middle (0.5, 0, 0) in the
    // first iteration, also with volume-weighted centres asked for. The other
    // edge nodes are already in the middle and stay.
    const std::string input =
        "PC-OUT 1 : GID\n  GEOM = 1  DESIGN_UPDATE = 1  PREC = 15\n"
        "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1.0  NUE = 0.3  DENS = 0.0\n"
        "EL-PROP 1 : SOLIDTETRA1\n  INT_TYPE_TETRA = FULL\n  MAT = EL-MAT 1\nEL-PART 1 NAME = tet\nND-COOR\n"
        "  NODE 1 X 0 Y 0 Z 0\n  NODE 2 X 1 Y 0 Z 0\n  NODE 3 X 0 Y 1 Z 0\n  NODE 4 X 0 Y 0 Z 1\n"
        "  NODE 5 X 0.6 Y 0.1 Z 0.05\n  NODE 6 X 0.5 Y 0.5 Z 0\n  NODE 7 X 0 Y 0.5 Z 0\n"
        "  NODE 8 X 0 Y 0 Z 0.5\n  NODE 9 X 0.5 Y 0 Z 0.5\n  NODE 10 X 0 Y 0.5 Z 0.5\n"
        "EL-TOP 1\n  NEL 1 1 1 1 2 3 4 5 6 7 8 9 10\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
        "ND-SET 1\n  NODE 1 2 3 4\nND-SET 2\n  NODE 5 6 7 8 9 10\n"
        "EL-REGULARIZATION 1 : LAPLACE\n  DOMAIN = EL-DOMAIN 1\n  LINE_NODES = ND-SET 1, 1\n"
        "  SURFACE_NODES = ND-SET 1\n  VOLUME_NODES = ND-SET 2\n  OUTPUT = PC-OUT 1\n"
        "  NMB_STEPS = 1  USE_SIMPLIFIED_APPROACH = 0\nPC-PROBLEM\n  MASTERJOB = EL-REGULARIZATION 1\n";
    const RunResult r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const NodeValues first = result_Block(r, "Regularization result", "Regularization step", 1);
    ASSERT_EQ(first.size(), 10u);
    expect_Vector(first, 5, -0.1, -0.1, -0.05, 1e-12);
    for (int k : {1, 2, 3, 4, 6, 7, 8, 9, 10}) expect_Vector(first, k, 0.0, 0.0, 0.0, 1e-15);
}

TEST(MsrRun, SolidMeshesAreRefusedByName) {
    const std::string sets = "ND-SET 1\n  NODE 1 2\nPC-SOLVER 1 : SANDIA_LDL\nBC-DIRICHLET 1 : SPC-ZERO\n"
                             "  NODE 1 DISP_X\nLD-COM 1\n  TYPE = BC-DIRICHLET 1\n"
                             "EL-REGULARIZATION 1 : MSR\n  DOMAIN = EL-DOMAIN 1\n  LINE_NODES = ND-SET 1\n"
                             "  COMPCASE = LD-COM 1  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1\n";
    const RunResult r = run_olvex_on(cube27({{1, 1, 1}}, {{1, 1, 0}}, sets));
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_NE(r.out_err.find("EL-REGULARIZATION 1: element 1 of EL-DOMAIN 1 is a solid element; MSR regularization"),
              std::string::npos)
        << r.out_err;
}

// ---------------------------------------------------------------- MSR

namespace {

std::string msr(const std::string& fields, const std::string& problem = "EL-REGULARIZATION 1") {
    return "EL-REGULARIZATION 1 : MSR\n  DOMAIN = EL-DOMAIN 1\n  LINE_NODES = ND-SET 1, 2, 3, 4\n"
           "  COMPCASE = LD-COM 1  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1\n" +
           fields + "\nPC-PROBLEM\n  MASTERJOB = " + problem + "\n";
}

}  // namespace

TEST(MsrRun, SquareTemplatePutsTheFreeCentreAtTheMeanOfItsEightNeighbours) {
    const RunResult r = run_olvex_on(grid3(1.1, 1.05, 0.0) + msr("  NMB_STEPS = 1  TEMPLATE = 0"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    bool found = false;
    const NodeValues step0 = result_Block(r, "Displacement_regul", "Load Case", 0, &found);
    ASSERT_TRUE(found) << r.file("out.post.res");
    expect_Vector(step0, 5, -0.1, -0.05, 0.0, 1e-12);
    for (int k : {1, 2, 3, 4, 6, 7, 8, 9}) expect_Vector(step0, k, 0.0, 0.0, 0.0, 1e-14);
    const auto log = r.log_messages();
    EXPECT_EQ(count_Of(log, "MeshRegularMSR: Mesh Regularization finished!"), 1);
    // The frame has no writer: the masterjob ends with its warning.
    EXPECT_NE(r.out_err.find(" MeshRegularBasis: no output possible as no output object defined."),
              std::string::npos);
}

// MSR keeps every node its load case holds where it is: a node given a
// value by SPC-NONZERO does not move to it, and the regularization says so
// once (two steps, one warning), naming the block with its line.
TEST(MsrRun, APrescribedValueIsNotAppliedAndTheRegularizationSaysSoOnce) {
    const std::string input = grid3(1.1, 1.05, 0.0) + "  TYPE = BC-DIRICHLET 2\n"
                              "BC-DIRICHLET 2 : SPC-NONZERO\n  NODE 5 DISP_Z = 0.01\n" + msr("  NMB_STEPS = 2");
    const RunResult r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const size_t at = input.find("BC-DIRICHLET 2 : SPC-NONZERO");
    const int line = static_cast<int>(std::count(input.begin(), input.begin() + static_cast<long>(at), '\n')) + 1;
    const int block = static_cast<int>(
        std::count(input.begin(), input.begin() + static_cast<long>(input.find("EL-REGULARIZATION 1 : MSR")), '\n')) + 1;
    const std::string warning = "SPC-NONZERO BC-DIRICHLET 2 (model.dat line " + std::to_string(line) +
                                ") of LD-COM 1 is not applied by the mesh regularization EL-REGULARIZATION 1 "
                                "(model.dat line " + std::to_string(block) +
                                "): it keeps every node its load case holds where it is.";
    const std::vector<std::string> err = r.err_messages();
    ASSERT_EQ(count_Of(err, warning), 1) << r.out_err;
    EXPECT_EQ(*(std::find(err.begin(), err.end(), warning) - 1),
              "Warning in MeshRegularMSR::define_Regularization_System:");
    expect_Vector(result_Block(r, "Displacement_regul", "Load Case", 0), 5, 0.0, 0.0, 0.0, 0.0);
}

TEST(MsrRun, StepsAreWrittenFromStepZero) {
    const RunResult two_steps = run_olvex_on(grid3(1.1, 1.05, 0.0) + msr("  NMB_STEPS = 2"));
    ASSERT_EQ(two_steps.exit_status, 0) << two_steps.out_err;
    bool step0 = false, step1 = false, step2 = true;
    result_Block(two_steps, "Displacement_regul", "Load Case", 0, &step0);
    // The second step starts from the harmonic position: no further move.
    expect_Vector(result_Block(two_steps, "Displacement_regul", "Load Case", 1, &step1), 5, -0.1, -0.05, 0.0, 1e-12);
    result_Block(two_steps, "Displacement_regul", "Load Case", 2, &step2);
    EXPECT_TRUE(step0);
    EXPECT_TRUE(step1);
    EXPECT_FALSE(step2);
}

TEST(MsrRun, NodesHeldOnlyAtTheCornersStayInThePlaneAndSideNodesSlideAlongTheirSide) {
    // 4 x 4 nodes on [0, 3]^2, interior nodes displaced in the plane.
    std::ostringstream s;
    s << kHead << "ND-COOR\n";
    const double dx[16] = {0, 0, 0, 0, 0, 0.2, -0.15, 0, 0, 0.1, 0.25, 0, 0, 0, 0, 0};
    const double dy[16] = {0, 0, 0, 0, 0, -0.1, 0.2, 0, 0, 0.3, -0.2, 0, 0, 0, 0, 0};
    for (int k = 0; k < 16; ++k)
        s << "  NODE " << k + 1 << " X " << k % 4 + dx[k] << " Y " << k / 4 + dy[k] << " Z 0\n";
    s << "EL-TOP 1\n";
    int e = 1;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const int a = 4 * j + i + 1;
            s << "  NEL " << e++ << " 1 1 " << a << " " << a + 1 << " " << a + 5 << " " << a + 4 << "\n";
        }
    s << "ND-SET 1\n  NODE 1 2 3 4\nND-SET 2\n  NODE 4 8 12 16\nND-SET 3\n  NODE 13 14 15 16\n"
         "ND-SET 4\n  NODE 1 5 9 13\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n";
    // The corners supported in the load case, or not supported at all (a
    // corner has no line to move along and is held all the same).
    const std::string supports[] = {
        "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 4 DISP_X DISP_Y DISP_Z\n"
        "  NODE 13 DISP_X DISP_Y DISP_Z\n  NODE 16 DISP_X DISP_Y DISP_Z\nLD-COM 1\n  TYPE = BC-DIRICHLET 1\n",
        "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 7 DISP_Z\nLD-COM 1\n  TYPE = BC-DIRICHLET 1\n"};
    for (const std::string& support : supports) {
        SCOPED_TRACE(support);
        const RunResult r = run_olvex_on(s.str() + support + msr("  NMB_STEPS = 1"));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const NodeValues v = result_Block(r, "Displacement_regul", "Load Case", 0);
        ASSERT_EQ(v.size(), 16u);
        for (const auto& entry : v) EXPECT_NEAR(entry.second[2], 0.0, 1e-12) << "node " << entry.first;
        for (int k : {2, 3}) EXPECT_NEAR(v.at(k)[1], 0.0, 1e-12) << "bottom node " << k;
        for (int k : {14, 15}) EXPECT_NEAR(v.at(k)[1], 0.0, 1e-12) << "top node " << k;
        for (int k : {5, 9}) EXPECT_NEAR(v.at(k)[0], 0.0, 1e-12) << "left node " << k;
        for (int k : {8, 12}) EXPECT_NEAR(v.at(k)[0], 0.0, 1e-12) << "right node " << k;
        for (int k : {1, 4, 13, 16}) expect_Vector(v, k, 0.0, 0.0, 0.0, 0.0);
        // The interior moves back towards the regular grid.
        EXPECT_LT(v.at(6)[0], 0.0);
        EXPECT_LT(v.at(10)[1], 0.0);
    }
}

TEST(LaplaceRun, LinearStaticsRunsItsRegularizationsBeforeTheStiffness) {
    // The analysis holds the centre in z (a flat membrane has no stiffness
    // across its plane); its regularization moves the centre in the plane.
    // The same regularization then runs as a masterjob: no further move, so
    // its design updates show what the analysis' call left in node vector 0.
    const std::string input = grid3(1.1, 1.05, 0.0) +
                              "BC-DIRICHLET 2 : SPC-ZERO\n  NODE 5 DISP_Z\nLD-COM 2\n  TYPE = BC-DIRICHLET 1\n"
                              "  TYPE = BC-DIRICHLET 2\n"
                              "EL-REGULARIZATION 1 : LAPLACE\n  DOMAIN = EL-DOMAIN 1\n  LINE_NODES = ND-SET 1, 2, 3, 4\n"
                              "  SURFACE_NODES = ND-SET 5  NMB_STEPS = 1  USE_SIMPLIFIED_APPROACH = 1  OUTPUT = PC-OUT 1\n"
                              "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n"
                              "  COMPCASE = LD-COM 2\n  DOMAIN = EL-DOMAIN 1\n"
                              "  REGULARIZATION = EL-REGULARIZATION 1\n"
                              "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1, EL-REGULARIZATION 1\n";
    const RunResult r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto log = r.log_messages();
    auto start = std::find(log.begin(), log.end(), "sta_geo_lin: Starting Mesh Regularization!");
    auto end = std::find(log.begin(), log.end(), "sta_geo_lin: Mesh Regularization finished!");
    auto solved = std::find(log.begin(), log.end(), "AnalysisStaGeoLin: static linear analysis finished!");
    ASSERT_NE(start, log.end());
    ASSERT_NE(end, log.end());
    ASSERT_NE(solved, log.end());
    EXPECT_LT(start - log.begin(), end - log.begin());
    EXPECT_LT(end - log.begin(), solved - log.begin());
    expect_Vector(result_Block(r, "Regularization result", "Regularization step", 1), 5, -0.1, -0.05, 0.0, 1e-12);
}

// ---------------------------------------------------------------- input

TEST(RegularizationInput, FaultyBlocksAreRefusedWithTheirMessages) {
    struct Case {
        std::string block;
        std::vector<std::string> expected;  // consecutive lines of out.err
    };
    const std::string lap_head = "EL-REGULARIZATION 1 : LAPLACE\n";
    const std::string msr_head = "EL-REGULARIZATION 1 : MSR\n";
    const std::string msr_common = "  DOMAIN = EL-DOMAIN 1\n  LINE_NODES = ND-SET 1\n  COMPCASE = LD-COM 1\n";
    const Case cases[] = {
        {lap_head + "  LINE_NODES = ND-SET 1\n",
         {"ERROR in InputOlvex::set_Regularization_Laplace:", "Compulsary variable 'DOMAIN' not defined."}},
        {lap_head + "  DOMAIN = EL-DOMAIN 1\n  LINE_NODES = ND-SET 1\n  USE_SIMPLIFIED_APPROACH = 2\n",
         {"Error in InputOlvex::set_Regularization:", "Error in block: EL-REGULARIZATION 1", "REGULAR LAPALCE:  ",
          "Paramter 'USE_SIMPLIFIED_APPROACH' has to be a binary!", "Exit!"}},
        {lap_head + "  DOMAIN = EL-DOMAIN 1\n  LINE_NODES = ND-SET 9\n",
         {"Error in InputOlvex::set_Regularization:", "Error in block: EL-REGULARIZATION 1", "NODE-SET 9 not valid!",
          "Exit!"}},
        // The field line names both places: the MSR block (the line after
        // the grid) and the eigenvalue solver's block in the head.
        {msr_head + msr_common + "  SOLVER = PC-SOLVER 2\n  OUTPUT = PC-OUT 1\n",
         {"The solver No.2 is not of correct type ",
          "(not derived from SolverLinBasis), please check the input file. Exit!",
          "Field 'SOLVER' of EL-REGULARIZATION 1 (model.dat line " +
              std::to_string(line_Of(grid3(1.0, 1.0, 0.0) + msr_head, msr_head)) +
              ") names PC-SOLVER 2 and takes a solver of type SANDIA_LDL, CROUT_SKYLINE or MKL_CG: PC-SOLVER 2 "
              "(model.dat line " +
              std::to_string(line_Of(kHead, "PC-SOLVER 2 :")) + ") is of type EIGEN_SUBSPACE_IT! Exit!"}},
        {msr_head + msr_common + "  SOLVER = PC-SOLVER 1\n",
         {"Error in InputOlvexset_Regularization_MSR:", "Compulsory variable 'OUTPUT' has been defined 0 times"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        const RunResult r = run_olvex_on(grid3(1.0, 1.0, 0.0) + c.block);
        EXPECT_EQ(r.exit_status, 255);
        const std::vector<std::string> err = r.err_messages();
        EXPECT_NE(std::search(err.begin(), err.end(), c.expected.begin(), c.expected.end()), err.end()) << r.out_err;
    }
}

// A second block of an ID replaces the first, with a warning naming both
// lines. The first block holds only the sides, so under it the centre would
// stay where it is; the second also smooths the surface and moves the centre
// (1.1, 1.05) to the mean (1, 1) of its eight neighbours.
TEST(RegularizationInput, ALaterBlockOfAnIdIsUsedAndTheWarningNamesBothLines) {
    const std::string earlier = "EL-REGULARIZATION 1 : LAPLACE\n  DOMAIN = EL-DOMAIN 1\n"
                                "  LINE_NODES = ND-SET 1, 2, 3, 4\n  NMB_STEPS = 1  OUTPUT = PC-OUT 1\n\n";
    const std::string input =
        grid3(1.1, 1.05, 0.0) + earlier + laplace("  NMB_STEPS = 1  USE_SIMPLIFIED_APPROACH = 1  OUTPUT = PC-OUT 1");
    const RunResult r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const std::string second = "model.dat line " + std::to_string(line_Of(input, "EL-REGULARIZATION 1 :", 2));
    const std::vector<std::string> warning = {
        "Warning in InputOlvex::set_Regularization_Laplace:",
        "EL-REGULARIZATION 1 is given twice (model.dat line " +
            std::to_string(line_Of(input, "EL-REGULARIZATION 1 :", 1)) + " and " + second + "): the later block (" +
            second + ") is used."};
    const std::vector<std::string> err = r.err_messages();
    EXPECT_NE(std::search(err.begin(), err.end(), warning.begin(), warning.end()), err.end()) << r.out_err;
    expect_Vector(result_Block(r, "Regularization result", "Regularization step", 1), 5, -0.1, -0.05, 0.0, 1e-12);
}

TEST(RegularizationInput, BlocksOfBothKindsFollowEachOtherAndABrokenHeaderIsReported) {
    const std::string both = grid3(1.1, 1.05, 0.0) +
                             "EL-REGULARIZATION 1 : LAPLACE\n  DOMAIN = EL-DOMAIN 1\n  LINE_NODES = ND-SET 1, 2, 3, 4\n"
                             "  SURFACE_NODES = ND-SET 5  NMB_STEPS = 1  USE_SIMPLIFIED_APPROACH = 1\n\n\n"
                             "EL-REGULARIZATION 2 : MSR\n  DOMAIN = EL-DOMAIN 1\n  LINE_NODES = ND-SET 1, 2, 3, 4\n"
                             "  COMPCASE = LD-COM 1  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  NMB_STEPS = 1\n"
                             "PC-PROBLEM\n  MASTERJOB = EL-REGULARIZATION 1, EL-REGULARIZATION 2\n";
    const RunResult r = run_olvex_on(both);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto log = r.log_messages();
    EXPECT_EQ(count_Of(log, "#  MASTERJOB MESH REGULARIZATION FINISHED  #"), 2);
    // The Laplace job moved the centre by (-0.1, -0.05); the MSR job found
    // the harmonic position already reached.
    expect_Vector(result_Block(r, "Displacement_regul", "Load Case", 0), 5, -0.1, -0.05, 0.0, 1e-12);

    const RunResult broken =
        run_olvex_on(grid3(1.0, 1.0, 0.0) + "EL-REGULARIZATION 1\n: LAPLACE\n  DOMAIN = EL-DOMAIN 1\n"
                                            "  LINE_NODES = ND-SET 1\n");
    EXPECT_EQ(broken.exit_status, 255);
    EXPECT_NE(broken.out_err.find("has not been successfully parsed:"), std::string::npos) << broken.out_err;
    EXPECT_NE(broken.out_err.find("EL-REGULARIZATION 1\n: LAPLACE\n"), std::string::npos) << broken.out_err;
}

TEST(RegularizationExample, DistortedInteriorNodesReturnToTheRegularGrid) {
    const std::string name = "regularization.dat";
    const RunResult r = olvex_test::run_olvex(
        {name}, {{name, olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/regularization/" + name)}});
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const NodeValues v = result_Block(r, "Regularization result", "Regularization step", 999999);
    // Input positions of the interior nodes against the grid positions.
    expect_Vector(v, 6, -0.3, 0.2, 0.0, 1e-3);
    expect_Vector(v, 7, -0.2, -0.25, 0.0, 1e-3);
    expect_Vector(v, 10, 0.3, -0.3, 0.0, 1e-3);
    expect_Vector(v, 11, 0.2, 0.1, 0.0, 1e-3);
    for (int k : {1, 2, 3, 4, 5, 8, 9, 12, 13, 14, 15, 16}) expect_Vector(v, k, 0.0, 0.0, 0.0, 0.0);
}

TEST(MsrRun, TemplateMeshFromTheWorkingFolder) {
    // The template is the regular grid in GiD mesh syntax (each element a
    // unit square), so the centre goes to (1, 1) as with the square
    // template; a patch file is read and moves nothing.
    std::string mesh = "MESH \"m\" dimension 3 ElemType Quadrilateral Nnode 4\nCoordinates\n";
    for (int k = 1; k <= 9; ++k)
        mesh += "  " + std::to_string(k) + " " + std::to_string((k - 1) % 3) + " " + std::to_string((k - 1) / 3) +
                " 0\n";
    mesh += "End Coordinates\nElements\n  1 1 2 5 4\nEnd Elements\n";
    const RunResult r = olvex_test::run_olvex(
        {"model.dat"}, {{"model.dat", grid3(1.1, 1.05, 0.0) + msr("  NMB_STEPS = 1  TEMPLATE = 1")},
                        {"initial_template.msh", mesh},
                        {"patch.txt", "5 6\nEnd\n"}});
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    expect_Vector(result_Block(r, "Displacement_regul", "Load Case", 0), 5, -0.1, -0.05, 0.0, 1e-12);
    EXPECT_EQ(r.out_err.find("initial_template.msh"), std::string::npos) << r.out_err;
    EXPECT_EQ(r.out_err.find("patch.txt"), std::string::npos) << r.out_err;

    // A template equal to the distorted mesh: the identity map is already
    // harmonic, nothing moves.
    const std::string distorted = "Coordinates\n 1 0 0 0\n 2 1 0 0\n 3 2 0 0\n 4 0 1 0\n 5 1.1 1.05 0\n"
                                  " 6 2 1 0\n 7 0 2 0\n 8 1 2 0\n 9 2 2 0\nEnd Coordinates\n";
    const RunResult same = olvex_test::run_olvex(
        {"model.dat"}, {{"model.dat", grid3(1.1, 1.05, 0.0) + msr("  NMB_STEPS = 1  TEMPLATE = 1")},
                        {"initial_template.msh", distorted}});
    ASSERT_EQ(same.exit_status, 0) << same.out_err;
    expect_Vector(result_Block(same, "Displacement_regul", "Load Case", 0), 5, 0.0, 0.0, 0.0, 1e-12);
}

TEST(RegularizationInput, AFieldOfTheOtherKindOrABlankBeforeAListCommaEndsTheBlock) {
    struct Case {
        const char* fields;
        const char* reported;  // the text left to the completeness check
    };
    const Case cases[] = {
        {"  LINE_NODES = ND-SET 1\n  TEMPLATE = 1\n", "TEMPLATE = 1"},
        {"  LINE_NODES = ND-SET 1 , 2 , 3\n", ", 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const RunResult r = run_olvex_on(grid3(1.0, 1.0, 0.0) + "EL-REGULARIZATION 1 : LAPLACE\n  DOMAIN = EL-DOMAIN 1\n" +
                                         c.fields);
        EXPECT_EQ(r.exit_status, 255);
        EXPECT_NE(r.out_err.find("has not been successfully parsed:"), std::string::npos) << r.out_err;
        EXPECT_NE(r.out_err.find(c.reported), std::string::npos) << r.out_err;
        // The block before it was built: no action reported a fault.
        EXPECT_EQ(r.out_err.find("set_Regularization"), std::string::npos) << r.out_err;
    }
}

// ---------------------------------------------------------------- MSR on triangle meshes

namespace {

// An n x n grid of squares, each split into the triangles (a, b, c) and
// (a, c, d) with a the lower left corner, on the surface given by `place`
// (grid point (i, j) -> position); each side is a line set (1 bottom, 2
// right, 3 top, 4 left), the four corners held by the load case.
template <class Place>
std::string triangle_Grid(int n, const Place& place, const std::string& fields) {
    auto node = [n](int i, int j) { return j * (n + 1) + i + 1; };
    std::ostringstream s;
    s.precision(17);
    s << kHead << "ND-COOR\n";
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const std::array<double, 3> p = place(i, j);
            s << "  NODE " << node(i, j) << " X " << p[0] << " Y " << p[1] << " Z " << p[2] << "\n";
        }
    s << "EL-TOP 1\n";
    int e = 1;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = node(i, j), b = node(i + 1, j), c = node(i + 1, j + 1), d = node(i, j + 1);
            s << "  NEL " << e++ << " 1 1 " << a << " " << b << " " << c << "\n";
            s << "  NEL " << e++ << " 1 1 " << a << " " << c << " " << d << "\n";
        }
    auto side = [&](int set, auto at) {
        s << "ND-SET " << set << "\n  NODE";
        for (int k = 0; k <= n; ++k) s << " " << at(k);
        s << "\n";
    };
    side(1, [&](int k) { return node(k, 0); });
    side(2, [&](int k) { return node(n, k); });
    side(3, [&](int k) { return node(k, n); });
    side(4, [&](int k) { return node(0, k); });
    s << "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\nBC-DIRICHLET 1 : SPC-ZERO\n";
    for (int corner : {node(0, 0), node(n, 0), node(0, n), node(n, n)})
        s << "  NODE " << corner << " DISP_X DISP_Y DISP_Z\n";
    s << "LD-COM 1\n  TYPE = BC-DIRICHLET 1\n" << msr(fields);
    return s.str();
}

using Positions = std::map<int, std::array<double, 3>>;

// The node positions of the input text with the regularization's moves of step 0 added.
Positions moved_Positions(const std::string& input, const NodeValues& moves) {
    Positions p;
    std::istringstream in(input);
    std::string word;
    while (in >> word) {
        if (word != "NODE") continue;
        int id = 0;
        std::string x, xv, y, yv, z, zv;
        if (!(in >> id >> x >> xv >> y >> yv >> z >> zv) || x != "X") continue;
        std::array<double, 3> at = {std::stod(xv), std::stod(yv), std::stod(zv)};
        auto m = moves.find(id);
        if (m != moves.end())
            for (int k = 0; k < 3; ++k) at[k] += m->second[k];
        p[id] = at;
    }
    return p;
}

// The smallest interior angle, in degrees, of the triangles of EL-TOP 1.
double smallest_Angle(const std::string& input, const Positions& p) {
    double smallest = 180.0;
    std::istringstream in(input);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string key;
        int e = 0, part = 0, prop = 0;
        std::array<int, 3> t{};
        if (!(l >> key) || key != "NEL" || !(l >> e >> part >> prop >> t[0] >> t[1] >> t[2])) continue;
        for (int k = 0; k < 3; ++k) {
            const auto& o = p.at(t[k]);
            const auto& a = p.at(t[(k + 1) % 3]);
            const auto& b = p.at(t[(k + 2) % 3]);
            double dot = 0.0, la = 0.0, lb = 0.0;
            for (int c = 0; c < 3; ++c) {
                dot += (a[c] - o[c]) * (b[c] - o[c]);
                la += (a[c] - o[c]) * (a[c] - o[c]);
                lb += (b[c] - o[c]) * (b[c] - o[c]);
            }
            smallest = std::min(smallest, std::acos(dot / std::sqrt(la * lb)) * 180.0 / M_PI);
        }
    }
    return smallest;
}

}  // namespace

// A flat grid of right triangles with sliding sides: a node next to a corner
// lies in a triangle that holds a node of the adjacent side too. It slides
// along its own side (to rounding), the warning about it says so, and no
// angle falls below the input's 45 degrees.
TEST(MsrRun, SideNodesOfATriangleGridSlideAlongTheirOwnSide) {
    for (int n : {3, 4, 8}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        const std::string input =
            triangle_Grid(n, [](int i, int j) { return std::array<double, 3>{double(i), double(j), 0.0}; },
                          "  NMB_STEPS = 1");
        const RunResult r = run_olvex_on(input);
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const NodeValues moves = result_Block(r, "Displacement_regul", "Load Case", 0);
        ASSERT_EQ(moves.size(), static_cast<size_t>((n + 1) * (n + 1)));
        const Positions p = moved_Positions(input, moves);
        for (const auto& entry : p) {
            const int id = entry.first, i = (id - 1) % (n + 1), j = (id - 1) / (n + 1);
            const std::array<double, 3>& x = entry.second;
            EXPECT_NEAR(x[2], 0.0, 1e-12) << "node " << id;
            if (j == 0 || j == n) {
                EXPECT_NEAR(x[1], j, 1e-12) << "node " << id;
            }
            if (i == 0 || i == n) {
                EXPECT_NEAR(x[0], i, 1e-12) << "node " << id;
            }
        }
        EXPECT_GE(smallest_Angle(input, p), 45.0 - 1e-6);  // the solve is exact to about 1e-10

        // Each node next to a corner in a triangle with a node of the other
        // side: the warning, then what the regularization does about it.
        const std::vector<std::string> err = r.err_messages();
        const std::string warning = "MeshRegularLaplace: > 2 neighboring elements with line nodes found!";
        ASSERT_GE(count_Of(err, warning), 1) << r.out_err;
        for (size_t k = 0; k < err.size(); ++k)
            if (err[k] == warning) {
                ASSERT_LT(k + 1, err.size());
                EXPECT_EQ(err[k + 1].rfind("MeshRegularMSR: node ", 0), 0u) << err[k + 1];
                EXPECT_NE(err[k + 1].find(" of EL-REGULARIZATION 1 lies in elements with nodes of other lines; it "
                                          "moves along its own line set"),
                          std::string::npos)
                    << err[k + 1];
            }
        if (n == 3) {
            // Node 8 = (3, 1) on the right side, in triangle (3, 8, 7) with
            // node 3 of the bottom: it moves between 4 and 12.
            EXPECT_EQ(count_Of(err, "MeshRegularMSR: node 8 of EL-REGULARIZATION 1 lies in elements with nodes of "
                                    "other lines; it moves along its own line set, in the direction its neighbours "
                                    "4 and 12 on that line give."),
                      1)
                << r.out_err;
        }
    }
}

// A patch of the unit sphere between the meridians 0 and 40 degrees and the
// latitudes 10 and 50 degrees, its grid points moved off the regular grid
// in longitude and latitude (side nodes along their side). Each side node
// stays in the plane of its side's circle and the smallest angle goes up.
TEST(MsrRun, SideNodesOfASpherePatchStayInThePlaneOfTheirSide) {
    const int n = 6;
    const double deg = M_PI / 180.0, lon0 = 0.0, lon1 = 40.0 * deg, lat0 = 10.0 * deg, lat1 = 50.0 * deg;
    auto place = [&](int i, int j) {
        double u = double(i) / n, v = double(j) / n;
        // A smooth distortion that keeps each side on its side.
        u += 0.35 / n * std::sin(M_PI * u) * std::cos(2.0 * M_PI * v);
        v += 0.35 / n * std::sin(M_PI * v) * std::sin(3.0 * M_PI * u + 0.5);
        const double lon = lon0 + u * (lon1 - lon0), lat = lat0 + v * (lat1 - lat0);
        return std::array<double, 3>{std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
    };
    const std::string input = triangle_Grid(n, place, "  NMB_STEPS = 1");
    const RunResult r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const NodeValues moves = result_Block(r, "Displacement_regul", "Load Case", 0);
    const Positions before = moved_Positions(input, NodeValues());
    const Positions after = moved_Positions(input, moves);
    double largest_side_move = 0.0;
    for (const auto& entry : after) {
        const int id = entry.first, i = (id - 1) % (n + 1), j = (id - 1) / (n + 1);
        const std::array<double, 3>& x = entry.second;
        if (j == 0) {
            EXPECT_NEAR(x[2], std::sin(lat0), 1e-8) << "node " << id;
        }
        if (j == n) {
            EXPECT_NEAR(x[2], std::sin(lat1), 1e-8) << "node " << id;
        }
        if (i == 0) {
            EXPECT_NEAR(-std::sin(lon0) * x[0] + std::cos(lon0) * x[1], 0.0, 1e-8) << "node " << id;
        }
        if (i == n) {
            EXPECT_NEAR(-std::sin(lon1) * x[0] + std::cos(lon1) * x[1], 0.0, 1e-8) << "node " << id;
        }
        if (i == 0 || i == n || j == 0 || j == n) {
            const auto& m = moves.at(id);
            largest_side_move = std::max(largest_side_move, std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]));
        }
    }
    EXPECT_GT(largest_side_move, 1e-3);  // the sides did slide
    EXPECT_GT(smallest_Angle(input, after), smallest_Angle(input, before));
}
