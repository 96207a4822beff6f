// Whole-program runs of design models with joints, supports and loads: the
// joined plates in a patch test, the errors of each block with their
// messages, and the lines the completeness check reports.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using olvex_test::run_olvex_on;

namespace {

const std::string kHead =
    "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n"
    "PC-SOLVER 1 : SANDIA_LDL\n"
    "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n"
    "EL-PROP 1 : QUAD1\n  MODE = PSTRESS  THICKNESS = 0.1  MAT = EL-MAT 1  INT_TYPE_QUAD = FULL\n"
    "EL-PART 1 NAME = plate\n";

// Two plates of 1 x 1 meeting at x = 1, each split 2 x 2.
const std::string kPlates =
    "DE-COOR\n"
    "  DE-NODE 1  0.0 0.0 0.0\n  DE-NODE 2  1.0 0.0 0.0\n  DE-NODE 3  0.0 1.0 0.0\n"
    "  DE-NODE 4  1.0 1.0 0.0\n  DE-NODE 5  2.0 0.0 0.0\n  DE-NODE 6  2.0 1.0 0.0\n"
    "DE-ELTOP\n  DE-EL 1  1 1  DE-NODES 1 2 3 4\n  DE-EL 2  1 1  DE-NODES 2 5 4 6\n"
    "DE-REFINEMENT\n  DE-EL 1 ru = 2 rv = 2\n  DE-EL 2 ru = 2 rv = 2\n";

// The line names two elements and no edge. The pair shares the edge at x = 1, which is u = 1 of
// DE-EL 1 and u = 0 of DE-EL 2.
const std::string kJoint = "DE-JOINT 1  1 2\n";
// The whole edge x = 0 is held in x, but only its corner at the origin in y. That stops rigid
// motion and still lets the plates contract sideways, which the closed form with u_y = -0.0015 y
// needs.
const std::string kSupports = "DE-SUP 1  1  u = 0  DISP_X\nDE-SUP 2  1  u = 0  v = 0  DISP_Y\n";
// A line load on the edge u = 1 of DE-EL 2, at x = 2, pulling in x. The edge has length 1, so the
// total force is 0.5.
const std::string kLoad = "DE-LOAD 3 DEAD 2 u = 1 D1 = 1.0 D2 = 0.0 D3 = 0.0  0.5\n";

// The load case refers to the design blocks through the objects they create: DE-LOAD 3 is LD-NODE
// 3, DE-SUP 1 and 2 are BC-DIRICHLET 1 and 2. Changing an ID in kSupports or kLoad means changing
// it here too.
const std::string kTail =
    "LD-COM 1\n  TYPE = LD-NODE 3 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n"
    "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
    "PC-ANALYSIS 1 : STA_GEO_LIN\n"
    "  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1\n"
    "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";

// Node ID -> (x, y, z) of the GiD mesh file.
std::map<int, std::vector<double>> table(const std::string& text, const std::string& start, const std::string& end) {
    // Stays empty when no line holds `start`, so the size checks of the callers fail instead of a
    // lookup going wrong unnoticed.
    std::map<int, std::vector<double>> out;
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!inside) {
            // The line that holds `start` is itself skipped; rows count from the next line on.
            inside = line.find(start) != std::string::npos;
            continue;
        }
        // Stopping here matters because an element row also begins with four numbers: "1 1 2 5 4"
        // would replace node 1 by (1, 2, 5).
        if (line.find(end) != std::string::npos) break;
        std::istringstream row(line);
        int id;
        double x, y, z;
        // Lines without an integer and three numbers are passed over. The variables are read only
        // after all four extractions succeeded, so they need no start values.
        if (row >> id >> x >> y >> z) out[id] = {x, y, z};
    }
    return out;
}

// Node ID -> the displacements of the first displacement result of the GiD result file.
std::map<int, std::vector<double>> displacements(const std::string& res) {
    std::map<int, std::vector<double>> out;
    const olvex_test::GidResults results = olvex_test::GidResults::parse(res);
    // Without a displacement result the map is empty, and the caller's check of the node count
    // reports it.
    if (!results.has("Displacement")) return out;
    for (const auto& row : results.first("Displacement").nodes)
        if (row.second.size() >= 3) out[row.first] = {row.second[0], row.second[1], row.second[2]};
    return out;
}

// Despite the name the lines must follow each other directly, not just appear in this order. The
// comparison is exact, down to a trailing blank or a missing colon in the expected text; other
// messages before or after the block do no harm.
bool contains_In_Order(const std::vector<std::string>& messages, const std::vector<std::string>& lines) {
    // The sum on the left avoids an unsigned subtraction, which would wrap round when there are
    // fewer messages than lines. In that case the loop does not run and the result is false.
    for (std::size_t i = 0; i + lines.size() <= messages.size(); ++i) {
        bool all = true;
        for (std::size_t k = 0; k < lines.size() && all; ++k) all = messages[i + k] == lines[k];
        if (all) return true;
    }
    return false;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// The two fixed lines of the completeness report. Which text was left unread is not compared, only
// shown when a test fails.
const std::vector<std::string> kIncomplete = {"Error in InputBasis::check_For_Complete_Parse:",
                                              "The following input block has not been successfully parsed:"};

}  // namespace

// The exact displacement field is linear, and four-node quads can represent it, so the tolerance
// is round-off and not a discretisation error. A joint that left the edge open would leave the
// second plate without supports.
TEST(DesignBlocksRun, JoinedPlatesHeldAndPulledThroughTheDesignModel) {
    // Plane stress 5 along x: u_x = 0.005 x, u_y = -0.0015 y everywhere.
    const olvex_test::RunResult r = run_olvex_on(kHead + kPlates + kJoint + kSupports + kLoad + kTail);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_EQ(r.out_err, "");
    const auto coords = table(r.file("out.post.msh"), "Coordinates", "End Coordinates");
    const auto u = displacements(r.file("out.post.res"));
    // Each plate of 2 x 2 cells has 9 nodes; the joint merges the 3 on the common edge, so 18 - 3
    // = 15 remain.
    ASSERT_EQ(coords.size(), 15u);
    ASSERT_EQ(u.size(), 15u);
    for (const auto& node : coords) {
        const double x = node.second[0], y = node.second[1];
        // The coordinates come from the mesh file and the displacements from the result file. `at`
        // throws when the two files disagree on a node ID, which also fails the test.
        EXPECT_NEAR(u.at(node.first)[0], 0.005 * x, 1e-12) << node.first;
        EXPECT_NEAR(u.at(node.first)[1], -0.0015 * y, 1e-12) << node.first;
    }
    // The loop above holds for any numbering; these two lines pin it down. The second plate has
    // nodes 10 to 18, row by row in x, so 12 lies at (2, 0) and 18 at (2, 1).
    EXPECT_NEAR(u.at(12)[0], 0.01, 1e-12);
    EXPECT_NEAR(u.at(18)[1], -0.0015, 1e-12);
}

TEST(DesignBlocksRun, EdgeJoinedTwiceAndAThirdPatchOnTheEdgeRun) {
    // The joint given twice: the patch test as before. A third plate over
    // the second one that takes the joined edge from it: it stiffens the
    // edge, so only the count of nodes is known.
    const std::string third =
        "DE-ELTOP\n  DE-EL 3  1 1  DE-NODES 2 5 4 6\n"
        "DE-REFINEMENT\n  DE-EL 3 ru = 2 rv = 2\n";
    // Expected node counts: a repeated joint merges nothing more, hence 15 again. With the third
    // plate there are 27 nodes, and two joints of 3 nodes each leave 21.
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {kJoint + "DE-JOINT 2  1 2\n", 15u},
        {third + kJoint + "DE-JOINT 2  2 3\n", 21u},
    };
    for (const auto& c : cases) {
        const olvex_test::RunResult r = run_olvex_on(kHead + kPlates + c.first + kSupports + kLoad + kTail);
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const auto u = displacements(r.file("out.post.res"));
        EXPECT_EQ(u.size(), c.second);
        // The closed form does not hold for the stiffened edge, so the values are compared only in
        // the case with 15 nodes.
        if (c.second != 15u) continue;
        // The nodes of the loaded edge x = 2, where u_x = 0.005 * 2 = 0.01.
        for (int k : {12, 15, 18}) EXPECT_NEAR(u.at(k)[0], 0.01, 1e-12) << k;
        // The nodes at y = 1. Number 16 is left out: it would be the corner of the second plate on
        // the joined edge, where node 9 of the first plate stands.
        for (int k : {7, 8, 9, 17, 18}) EXPECT_NEAR(u.at(k)[1], -0.0015, 1e-12) << k;
    }
}

TEST(DesignBlocksRun, ErrorsOfJointsSupportsAndLoads) {
    const std::string plates = kHead + kPlates;
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> lines;
    };
    // The first case moves the second plate by 1e-12, which is already too much for a joint. The
    // load case "u_end inside a span" relies on ru = 2 in kPlates: the spans meet at 0.5, so 0.3
    // is no span boundary. The last case and "DE-SUP beside BC-DIRICHLET" show that design blocks
    // share their IDs with the plain blocks.
    const std::vector<Case> cases = {
        {"edges 1e-12 apart",
         kHead +
             "DE-COOR\n  DE-NODE 1 0 0 0\n  DE-NODE 2 1 0 0\n  DE-NODE 3 0 1 0\n  DE-NODE 4 1 1 0\n"
             "  DE-NODE 5 1.000000000001 0 0\n  DE-NODE 6 2 0 0\n  DE-NODE 7 1.000000000001 1 0\n  DE-NODE 8 2 1 0\n"
             "DE-ELTOP\n  DE-EL 1 1 1 DE-NODES 1 2 3 4\n  DE-EL 2 1 1 DE-NODES 5 6 7 8\n" +
             kJoint,
         {"Error in DesignJoint::set_Joint:", "Design DeEle on joint 1 are not compatible!"}},
        {"an element joined with itself",
         plates + "DE-JOINT 1 1 1\n",
         {"Error in DesignJoint::set_Joint:", "Joining of equal elements (Join 1) is not allowed!"}},
        {"a bending strip on Quad1",
         plates + "DE-JOINT 1 1 2 BS-PAR = 0.5\n",
         {"Error in DesignJoint::set_Joint:", "Bending Strip Paramter is not allowed for Quad1 DeEle!"}},
        {"a joint ID twice",
         plates + kJoint + "DE-JOINT 1 2 1\n",
         {"Error in DesignControl::add_Design_Joint:", "DE-JOINT of ID 1 exists already!"}},
        {"a missing element in a joint",
         plates + "DE-JOINT 1 1 9\n",
         {"Error in InputOlvex::set_Design_Joint", "DE-EL 9 in DE-ELTOP is not defined"}},
        {"a support at u = 2",
         plates + "DE-SUP 1 1 u = 2 DISP_X\n",
         {"Error in InputOlvex::set_Design_Support:",
          "Design NURBS Element can't apply supports: only 0 or 1 allowed "}},
        {"a support on a missing element",
         plates + "DE-SUP 1 4 u = 0 DISP_X\n",
         {"Error in InputOlvex::set_Design_Support", "DE-EL 4 in DE-SUP is not defined"}},
        {"DE-SUP beside BC-DIRICHLET",
         plates + "DE-SUP 1 1 u = 0 DISP_X\nBC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_Y\n",
         {"Error in GlobalObjectManager::add_BcDirichletBlock:", "BcDirichletBlock of ID 1 exists already!"}},
        {"u_end inside a span",
         plates + "DE-LOAD 1 DEAD 1 u = 0 ~ 0.3 D1 = 0 D2 = 0 D3 = -1 1.0\n",
         {"Error in DesignElement2D::set_Load:", "Loadparameter u=0.300000 for area load is not allowed"}},
        {"a bound below the range",
         plates + "DE-LOAD 1 DEAD 1 u = -0.1 ~ 0.5 D1 = 0 D2 = 0 D3 = -1 1.0\n",
         {"Error in DesignElement2D::set_Load:", "Parameter u=-0.100000 is not allowed"}},
        {"u_start above u_end",
         plates + "DE-LOAD 1 DEAD 1 u = 1 ~ 0.5 D1 = 0 D2 = 0 D3 = -1 1.0\n",
         {"Error in DesignElement2D::set_Load:", "Range of loadparameters u and v has to be positiv"}},
        {"PRES at a point",
         plates + "DE-LOAD 1 PRES 1 u = 0.5 v = 0.5 1.0\n",
         {"Error in DesignElement2D::set_Load:", "PRES is not yet defined for point load!"}},
        {"PAR_G1 on an area",
         plates + "DE-LOAD 1 PAR_G1 1 1.0\n",
         {"Error in DesignElement2D::set_Load:", "PAR_G1 is not yet defined for area load!"}},
        {"a zero direction",
         plates + "DE-LOAD 1 SNOW 1 D1 = 0 D2 = 0 D3 = 0 1.0\n",
         {"Error in DesignElement2D::set_Load:", "Load direction (0, 0, 0) is not allowed for DEAD and SNOW loads!"}},
        {"a load on a missing element",
         plates + "DE-LOAD 1 PRES 5 1.0\n",
         {"Error in InputOlvex::set_Design_Load", "DE-EL 5 in DE-LOAD is not defined"}},
        {"DE-LOAD beside LD-NODE",
         plates + "DE-LOAD 7 PRES 1 1.0\nLD-NODE 7 TYPE = FORCE\n  NODE 1 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 1.0\n",
         {"Error in GlobalObjectManager::add_NodeLoad:", "NodeLoad of ID 7 exists already!"}},
    };
    for (const Case& c : cases) {
        const olvex_test::RunResult r = run_olvex_on(c.input);
        // The status alone proves little: these inputs have no PC-PROBLEM block, and a run without
        // one ends with 255 as well. The message check below tells the cases apart.
        EXPECT_EQ(r.exit_status, 255) << c.name;
        EXPECT_TRUE(contains_In_Order(r.err_messages(), c.lines)) << c.name << "\n" << joined(r.err_messages());
    }
}

// Here the reader accepts part of a block and leaves the rest, and the check at the end of reading
// finds the remainder. The order of the direction fields is fixed (D2 before D1 is reported),
// while DE-LOAD 5 of the accepted input gives v before u.
TEST(DesignBlocksRun, CompletenessCheckReportsWhatTheBlocksDoNotTake) {
    const std::string plates = kHead + kPlates;
    // ROT_X ends the support's DOF list: the support is built on DISP_X (it
    // holds the plate in x, so the run gets as far as the check).
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"ROT_X in a support", "DE-SUP 1 1 u = 0 DISP_X, ROT_X\n"},
        {"SNOW without a direction", "DE-LOAD 1 SNOW 1 1.0\n"},
        {"PRES with a direction", "DE-LOAD 1 PRES 1 D1 = 0 D2 = 0 D3 = 1 1.0\n"},
        {"D2 before D1", "DE-LOAD 1 DEAD 1 D2 = 0 D1 = 0 D3 = 1 1.0\n"},
        {"a load without its value", "DE-LOAD 1 DEAD 1 D1 = 0 D2 = 0 D3 = 1\n"},
        {"a joint of three elements", "DE-JOINT 1 1 2 3\n"},
        {"a joint of one element", "DE-JOINT 1 1\n"},
    };
    for (const auto& c : cases) {
        const olvex_test::RunResult r = run_olvex_on(plates + c.second);
        EXPECT_EQ(r.exit_status, 255) << c.first;
        EXPECT_TRUE(contains_In_Order(r.err_messages(), kIncomplete)) << c.first << "\n" << joined(r.err_messages());
    }
    // The accepted forms: DOF words with commas, blanks or both, fields on
    // the next line, a load value on the next line, ranges with "~".
    const olvex_test::RunResult ok = run_olvex_on(
        plates + kJoint +
        "DE-SUP 1 1 u = 0 DISP_X,DISP_Y , DISP_Z\nDE-SUP 2 2\n  u = 1 v = 0\n  DISP_X DISP_Y\nDE-SUP 3 1 CLAMPED\n"
        "DE-LOAD 4 PRES 2 u = 0 ~ 0.5\n  1.0\nDE-LOAD 5 DEAD 1 v = 1 u = 0 ~ 1 D1 = 0 D2 = 0 D3 = -1 2.0\n"
        "DE-LOAD 6 SNOW 2 D1 = 0 D2 = 0 D3 = -1 1.0\nDE-LOAD 7 PAR_G2 2 v = 0 0.5\n");
    // Read to the end without error; the model holds no problem, the only error.
    EXPECT_EQ(ok.exit_status, 255);
    // Comparing the whole list, not searching in it, is what proves the input was read completely:
    // any unread text would add its own messages.
    EXPECT_EQ(ok.err_messages(),
              (std::vector<std::string>{"Error in Olvex::Run_Shell_Mode:",
                                        "The input holds no problem to solve (no PC-PROBLEM block)."}));
}
