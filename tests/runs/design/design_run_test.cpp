// Whole-program runs of design models: the plate of one design element in a
// patch test (against the closed form and the hand-written mesh), the
// grammar cases the completeness check reports, and the input errors.

#include "support/GidResults.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::run_olvex_on;

namespace {

// Any material passed to head() must have ID 1, because the property there refers to EL-MAT 1.
const std::string kMaterial =
    "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n"
    "  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n";
// With E = 1000 and nu = 0.3 the shear modulus is 1000 / 2.6 = 384.615..., so the law equals the
// isotropic one and the same closed form applies.
const std::string kOrthotropic =  // isotropic values: G = E / (2 (1 + nu))
    "EL-MAT 1 : LIN_ELAST_ORTHOTROPIC\n"
    "  EK = 1000.0  ES = 1000.0  NUEKS = 0.3  G = 384.61538461538464  DENS = 0.0\n";

// Two tests below swap the element type by searching for the EL-PROP text exactly as written here.
// After a change of blanks or values `find` returns npos and `replace` throws, so their copies
// must change with it.
std::string head(const std::string& material = kMaterial) {
    return "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n"
           "PC-SOLVER 1 : SANDIA_LDL\n" +
           material +
           "EL-PROP 1 : QUAD1\n  MODE = PSTRESS  THICKNESS = 0.1  MAT = EL-MAT 1  INT_TYPE_QUAD = FULL\n"
           "EL-PART 1 NAME = plate\n";
}

// The corners run with u first and then v: 1 and 2 at y = 0, 3 and 4 at y = 2. This is not the
// walk round the cell that NEL uses in hand_Mesh().
const std::string kDesignNodes =
    "DE-COOR\n"
    "  DE-NODE 1  0.0 0.0 0.0\n"
    "  DE-NODE 2  4.0 0.0 0.0\n"
    "  DE-NODE 3  0.0 2.0 0.0\n"
    "  DE-NODE 4  4.0 2.0 0.0\n";

// Splitting the 4 x 2 plate into 4 by 2 spans gives unit cells and a 5 x 3 grid of nodes. The
// string is built from kDesignNodes at start-up, so it must stay below it: strings at this level
// are initialised in the order they are written.
const std::string kPlateDesign = kDesignNodes +
                                 "DE-ELTOP\n"
                                 "  DE-EL 1  1 1  DE-NODES 1 2 3 4\n"
                                 "DE-REFINEMENT\n"
                                 "  DE-EL 1 ru = 4 rv = 2\n";

// The same 5 x 3 grid and its 8 cells written out.
std::string hand_Mesh() {
    std::ostringstream s;
    s << "ND-COOR\n";
    // Rows of five nodes, x fastest: node 8 gets X = 7 % 5 = 2 and Y = 7 / 5 = 1. The design mesh
    // must number its nodes the same way, since kTail holds and loads nodes by ID.
    for (int k = 1; k <= 15; ++k) s << "  NODE " << k << " X " << (k - 1) % 5 << " Y " << (k - 1) / 5 << " Z 0\n";
    s << "EL-TOP 1\n";
    for (int e = 1; e <= 8; ++e) {
        // The lower left node of cell e. Each row has four cells but five nodes, so the second row
        // skips one number: cell 4 starts at node 4, cell 5 at 5 + 1 = 6.
        const int n1 = e + (e - 1) / 4;
        // The four nodes go round the cell anticlockwise; cell 5 reads 6 7 12 11.
        s << "  NEL " << e << " 1 1 " << n1 << " " << n1 + 1 << " " << n1 + 6 << " " << n1 + 5 << "\n";
    }
    return s.str();
}

// Nodes 1, 6 and 11 are the edge x = 0, nodes 5, 10 and 15 the edge x = 4. The middle node carries
// the load of two half cells, the corners of one, hence 0.25, 0.5, 0.25. The total of 1 on the
// section 2 * 0.1 gives the stress 5 and, with E = 1000, the strain 0.005.
const std::string kTail =
    "BC-DIRICHLET 1 : SPC-ZERO\n"
    "  NODE 1 DISP_X DISP_Y\n  NODE 6 DISP_X\n  NODE 11 DISP_X\n"
    "LD-NODE 1 TYPE = FORCE\n"
    "  NODE 5 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.25\n"
    "  NODE 10 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.5\n"
    "  NODE 15 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.25\n"
    "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
    "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
    "PC-ANALYSIS 1 : STA_GEO_LIN\n"
    "  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1\n"
    "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";

// Node ID -> the three displacements of the GiD result file.
std::map<int, std::vector<double>> displacements(const std::string& res) {
    std::map<int, std::vector<double>> out;
    const olvex_test::GidResults results = olvex_test::GidResults::parse(res);
    // The result is then empty and the test stops at its check for 15 nodes.
    if (!results.has("Displacement")) return out;
    for (const auto& row : results.first("Displacement").nodes)
        if (row.second.size() >= 3) out[row.first] = {row.second[0], row.second[1], row.second[2]};
    return out;
}

// One faulty input and the messages it must produce, in the order and wording the program prints
// them.
struct ErrorCase {
    const char* name;
    std::string input;
    std::vector<std::string> error_lines;
};

// Looks for `lines` as one unbroken run inside `messages`, so a header and its text must belong to
// the same report. Further messages around them are allowed.
bool contains_In_Order(const std::vector<std::string>& messages, const std::vector<std::string>& lines) {
    // Written as a sum, since a difference of the two unsigned sizes would wrap round for a short
    // message list.
    for (std::size_t i = 0; i + lines.size() <= messages.size(); ++i) {
        bool all = true;
        for (std::size_t k = 0; k < lines.size() && all; ++k) all = messages[i + k] == lines[k];
        if (all) return true;
    }
    return false;
}

// Used only to show every message of the run when an expectation fails.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

}  // namespace

// The same supports and loads act on both meshes, so a difference between the two runs can come
// only from how the design element builds its nodes and cells. The closed form catches the case
// where both are wrong alike.
TEST(DesignRun, PlatePatchTestMatchesClosedFormAndHandWrittenMesh) {
    const olvex_test::RunResult design = run_olvex_on(head() + kPlateDesign + kTail);
    // The result files are read further down, so a failed run ends the test here and shows its
    // error text.
    ASSERT_EQ(design.exit_status, 0) << design.out_err;
    EXPECT_EQ(design.out_err, "");
    const olvex_test::RunResult hand = run_olvex_on(head() + hand_Mesh() + kTail);
    ASSERT_EQ(hand.exit_status, 0) << hand.out_err;

    const auto u = displacements(design.file("out.post.res"));
    const auto reference = displacements(hand.file("out.post.res"));
    ASSERT_EQ(u.size(), 15u);
    ASSERT_EQ(reference.size(), 15u);
    // Uniform strain 0.005 in x: u_x = 0.005 x, u_y = -0.0015 y.
    for (int k = 1; k <= 15; ++k) {
        // Both operations are done on integers before the conversion; the division must drop the
        // remainder to give the row. For k = 8 this is x = 2, y = 1.
        const double x = (k - 1) % 5, y = (k - 1) / 5;
        EXPECT_NEAR(u.at(k)[0], 0.005 * x, 1e-12) << k;
        EXPECT_NEAR(u.at(k)[1], -0.0015 * y, 1e-12) << k;
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(u.at(k)[c], reference.at(k)[c], 1e-12) << k;
    }
    // The far corners by hand: 0.005 * 4 = 0.02 at node 5 and -0.0015 * 2 = -0.003 at node 15.
    EXPECT_NEAR(u.at(5)[0], 0.02, 1e-12);
    EXPECT_NEAR(u.at(15)[1], -0.003, 1e-12);
    // The mesh file holds the same cells as the hand-written mesh.
    EXPECT_EQ(design.file("out.post.msh"), hand.file("out.post.msh"));
}

TEST(DesignRun, OrthotropicDesignElementRuns) {
    // A membrane design element (the quad element takes no orthotropic law),
    // held in z, with the isotropic values: the same patch test.
    std::string input = head(kOrthotropic) + kPlateDesign + kTail;
    const std::string quad_property =
        "EL-PROP 1 : QUAD1\n  MODE = PSTRESS  THICKNESS = 0.1  MAT = EL-MAT 1  INT_TYPE_QUAD = FULL\n";
    // The membrane has the thickness of the quad and no prestress, so the expected strains stay
    // the same. Its axes A and B lie along x and y, which lets EK act in the direction of the
    // pull.
    input.replace(input.find(quad_property), quad_property.size(),
                  "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1  THICKNESS = 0.1\n"
                  "  SIG11 = 0.0  SIG22 = 0.0  SIG12 = 0.0\n"
                  "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0  B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\n");
    // A flat membrane without prestress has no stiffness across its plane in a linear analysis.
    // Without these supports the system of equations would be singular.
    std::string z_held;
    for (int k = 1; k <= 15; ++k) z_held += "  NODE " + std::to_string(k) + " DISP_Z\n";
    // A replacement of length 0 inserts. The new lines land inside BC-DIRICHLET 1, just before the
    // line of node 6, so nodes 1, 6 and 11 appear twice in the block with different directions.
    input.replace(input.find("  NODE 6 DISP_X\n"), 0, z_held);
    const olvex_test::RunResult r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto u = displacements(r.file("out.post.res"));
    ASSERT_EQ(u.size(), 15u);
    for (int k = 1; k <= 15; ++k) {
        EXPECT_NEAR(u.at(k)[0], 0.005 * ((k - 1) % 5), 1e-12) << k;
        EXPECT_NEAR(u.at(k)[1], -0.0015 * ((k - 1) / 5), 1e-12) << k;
        // Exact equality is meant: the value is prescribed as zero and not solved for.
        EXPECT_EQ(u.at(k)[2], 0.0) << k;
    }
}

TEST(DesignRun, Shell8DesignPlateMatchesPlaneStrainAndHandWrittenMesh) {
    // The plate as director shells. Held in z and in every director
    // difference, the thickness cannot change: plane strain,
    // u_x = (1 - nu^2) sigma / E x, u_y = -nu (1 + nu) sigma / E y.
    auto input = [](const std::string& mesh) {
        // Builds the complete input for either mesh, so that both runs share the shell property
        // and the supports and differ in the mesh alone.
        std::string text = head() + mesh + kTail;
        const std::string quad_property =
            "EL-PROP 1 : QUAD1\n  MODE = PSTRESS  THICKNESS = 0.1  MAT = EL-MAT 1  INT_TYPE_QUAD = FULL\n";
        text.replace(text.find(quad_property), quad_property.size(),
                     "EL-PROP 1 : SHELL8\n  MAT = EL-MAT 1  INT_TYPE_SHELL8 = FULL  THICKNESS = 0.1\n"
                     "  EAS = 4, 0, 1, 0, 0  ANS = Q  FORCE = XYZ\n");
        std::string held;
        for (int k = 1; k <= 15; ++k)
            held += "  NODE " + std::to_string(k) + " DISP_Z DIR_DIFF_SHELL8_X DIR_DIFF_SHELL8_Y DIR_DIFF_SHELL8_Z\n";
        // Inserted ahead of node 6 in the support block. Holding the director differences at all
        // 15 nodes is what turns plane stress into plane strain.
        text.replace(text.find("  NODE 6 DISP_X\n"), 0, held);
        return text;
    };
    const olvex_test::RunResult design = run_olvex_on(input(kPlateDesign));
    ASSERT_EQ(design.exit_status, 0) << design.out_err;
    const olvex_test::RunResult hand = run_olvex_on(input(hand_Mesh()));
    ASSERT_EQ(hand.exit_status, 0) << hand.out_err;
    const auto u = displacements(design.file("out.post.res"));
    const auto reference = displacements(hand.file("out.post.res"));
    ASSERT_EQ(u.size(), 15u);
    ASSERT_EQ(reference.size(), 15u);
    // Stress over E, the strain of the plane stress case; the factors below turn it into plane
    // strain. Per unit length that is 0.91 * 0.005 = 0.00455 in x and -0.39 * 0.005 = -0.00195 in
    // y.
    const double strain = 5.0 / 1000.0;
    for (int k = 1; k <= 15; ++k) {
        EXPECT_NEAR(u.at(k)[0], (1 - 0.09) * strain * ((k - 1) % 5), 1e-12) << k;
        EXPECT_NEAR(u.at(k)[1], -0.3 * 1.3 * strain * ((k - 1) / 5), 1e-12) << k;
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(u.at(k)[c], reference.at(k)[c], 1e-12) << k;
    }
}

TEST(DesignRun, ExampleRunsToTheClosedForm) {
    // OLVEX_EXAMPLES has to be defined by the build as the path of the examples directory. The
    // test therefore depends on a file outside this source: a change to the example's size, load
    // or refinement changes the numbers below.
    const std::string input = olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/design_plate/design_plate.dat");
    ASSERT_FALSE(input.empty());
    const olvex_test::RunResult r = run_olvex_on(input, "design_plate.dat");
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const auto u = displacements(r.file("out.post.res"));
    ASSERT_EQ(u.size(), 15u);
    // Two joined plates of 1 x 1, held and pulled through the design model.
    for (int k : {12, 15, 18}) EXPECT_NEAR(u.at(k)[0], 0.01, 1e-12) << k;
    // The nodes at y = 1, without 16, which the joint removes.
    for (int k : {7, 8, 9, 17, 18}) EXPECT_NEAR(u.at(k)[1], -0.0015, 1e-12) << k;
    // Nodes 10, 13 and 16 are the second plate's side of the joined edge. They must have no row of
    // their own, as the first plate's nodes 3, 6 and 9 stand for them.
    EXPECT_EQ(u.count(10) + u.count(13) + u.count(16), 0u);
}

TEST(DesignRun, InputErrorsNameTheirFault) {
    const std::string quad_only = head();
    // A flat unit square with 2 x 2 control points. NCTRL and MCTRL give the highest index and not
    // the number, so 1 means two points; with degree 1 that needs 1 + 1 + 2 = 4 knots in each
    // direction.
    const std::string nurbs_patch =
        "CTRL_PTS_DEF 1\n"
        "  CTRLPT 1 0 0 0 1\n  CTRLPT 2 1 0 0 1\n  CTRLPT 3 0 1 0 1\n  CTRLPT 4 1 1 0 1\n"
        "NURBS_SETUP 1 : NURBS_SETUP_2D\n  RDIM = 3 NCTRL = 1 MCTRL = 1 PDEG = 1 QDEG = 1\n"
        "  UKNOT = 0, 0, 1, 1\n  VKNOT = 0, 0, 1, 1\n"
        "NURBS_TOP 5 : NURBS_2D\n  CTRL_PTS = CTRL_PTS_DEF 1 CTRL_NET = AUTO SETUP = NURBS_SETUP 1\n";
    // Several cases append a second DE-REFINEMENT block to kPlateDesign, which already has one for
    // DE-EL 1, so the fault lies in the added line only. The ND-COOR case uses ID 5 because the
    // design mesh creates nodes 1 to 15. The case of the missing material writes its own property
    // instead of using head(), since that one refers to a material that exists.
    const std::vector<ErrorCase> cases = {
        {"five DE-NODES", quad_only + kDesignNodes + "DE-ELTOP\n  DE-EL 1 1 1 DE-NODES 1 2 3 4 4\n",
         {"Error in InputOlvex::set_Design_Element", "Designelement must have 4 DE-NODES!"}},
        {"undefined design node", quad_only + kDesignNodes + "DE-ELTOP\n  DE-EL 1 1 1 DE-NODES 1 2 13 4\n",
         {"Error in InputOlvex::set_Design_Element", "DE-NODE 13 in DE-COOR is not defined"}},
        {"a Truss1 property",
         quad_only + "EL-PROP 2 : TRUSS1\n  AREA = 1.0 SIG11 = 0.0 LAGRANGE = TOTAL MAT = EL-MAT 1\n" + kDesignNodes +
             "DE-ELTOP\n  DE-EL 1 1 2 DE-NODES 1 2 3 4\n",
         {"Error in DesignElement2D::constructor:", "Elementtype: Truss1 is not yet defined for DesignElemntNurbs2D!"}},
        {"knots not increasing", quad_only + kPlateDesign + "DE-REFINEMENT\n  DE-EL 1 ru = <0.3, 0.2>\n",
         {"Error in DesignElement2D::set_refine_par:", "Knots (u-dir) to be inserted are not monotonically increasing!"}},
        {"knot below the range", quad_only + kPlateDesign + "DE-REFINEMENT\n  DE-EL 1 ru = < -0.1 >\n",
         {"Error in DesignElement2D::set_refine_par:",
          "One or more knots (u-dir) to be inserted are either too small or too large!"}},
        {"an ND-COOR node beside a design mesh", quad_only + kPlateDesign + "ND-COOR\n  NODE 5 X 9 Y 9 Z 0\n",
         {"Error in GlobalObjectManager::add_Node:", "Node of ID 5 exists already!"}},
        {"refinement of an unknown element", quad_only + kPlateDesign + "DE-REFINEMENT\n  DE-EL 7 ru = 2\n",
         {"Error in GlobalObjectManager::get_DesignElement_Of_Id:", "DesignElement of ID 7 does not not exist!"}},
        {"a property without material in the reader",
         "EL-PROP 1 : QUAD1\n  MODE = PSTRESS  THICKNESS = 0.1  MAT = EL-MAT 3  INT_TYPE_QUAD = FULL\n"
         "EL-PART 1 NAME = plate\n" +
             kPlateDesign,
         {"Error in GlobalObjectManager::get_Material_Of_Id:", "Material of ID 3 does not not exist!"}},
        {"a missing patch", quad_only + "DE-ELTOP\n  DE-EL 1 1 1 NURBS_TOP 6\n",
         {"Error in GlobalObjectManager::get_Nurbs2D_Of_Id:", "Nurbs2D of ID 6 does not not exist!"}},
        {"the same design element twice",
         quad_only + kDesignNodes + "DE-ELTOP\n  DE-EL 1 1 1 DE-NODES 1 2 3 4\n  DE-EL 1 1 1 DE-NODES 1 2 3 4\n",
         {"Error in GlobalObjectManager::add_DesignElement:", "DesignElement of ID 1 exists already!"}},
        {"a NURBS shell design element without thickness",
         quad_only + "EL-PROP 3 : SHELL_NURBS_KL\n  MAT = EL-MAT 1 INT_TYPE_SHELL_NURBS_KL = FULL\n" + nurbs_patch +
             "DE-ELTOP\n  DE-EL 1 1 3 NURBS_TOP 5\n",
         {"Error in ElementShellNURBS_KL::ElementShellNURBS_KL:", "No thickness for element 1 specified"}},
    };
    for (const ErrorCase& c : cases) {
        const olvex_test::RunResult r = run_olvex_on(c.input);
        // A run without a PC-PROBLEM block ends with 255 too, and none of these inputs has one.
        // Only the next check shows that the intended fault was found.
        EXPECT_EQ(r.exit_status, 255) << c.name;
        EXPECT_TRUE(contains_In_Order(r.err_messages(), c.error_lines)) << c.name << "\n" << joined(r.err_messages());
    }
}

TEST(DesignRun, CompletenessCheckReportsTextNoDesignBlockTakes) {
    const std::string quad_only = head();
    // Each input is close to a valid one, and the reader takes what fits its grammar and leaves
    // the rest. Refinement fields have a fixed order with dp before dq, a knot list must end on
    // its line, and a blank line ends the refinement block.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"a misspelt line after DE-ELTOP", kPlateDesign + "LD-NODDE 1 TYPE = FORCE\n"},
        {"four node numbers without DE-NODES", kDesignNodes + "DE-ELTOP\n  DE-EL 1 1 1 1 2 3 4\n"},
        {"a topology with a further number", kDesignNodes + "DE-ELTOP\n  DE-EL 1 1 1 NURBS_TOP 5 6\n"},
        {"text after the DE-ELTOP keyword", kDesignNodes + "DE-ELTOP extra\n  DE-EL 1 1 1 DE-NODES 1 2 3 4\n"},
        {"dq before dp", kPlateDesign + "DE-REFINEMENT\n  DE-EL 1 dq = 1 dp = 1\n"},
        {"a knot list over two lines", kPlateDesign + "DE-REFINEMENT\n  DE-EL 1 ru = < 0.25,\n 0.5 >\n"},
        {"a refinement line after a blank line",
         kPlateDesign + "DE-REFINEMENT\n  DE-EL 1 ru = 2\n\n  DE-EL 1 rv = 2\n"},
        {"a design node with two coordinates", "DE-COOR\n  DE-NODE 1 0.0 0.0\n"},
    };
    for (const auto& c : cases) {
        const olvex_test::RunResult r = run_olvex_on(quad_only + c.second);
        EXPECT_EQ(r.exit_status, 255) << c.first;
        EXPECT_TRUE(contains_In_Order(r.err_messages(), {"Error in InputBasis::check_For_Complete_Parse:",
                                                          "The following input block has not been successfully parsed:"}))
            << c.first << "\n"
            << joined(r.err_messages());
    }
    // The accepted forms pass the check: a bare topology number, several
    // DE-ELTOP blocks with blank lines, refinement fields in their order.
    const std::string nurbs_patch =
        "CTRL_PTS_DEF 1\n"
        "  CTRLPT 1 0 0 0 1\n  CTRLPT 2 4 0 0 1\n  CTRLPT 3 0 2 0 1\n  CTRLPT 4 4 2 0 1\n"
        "NURBS_SETUP 1 : NURBS_SETUP_2D\n  RDIM = 3 NCTRL = 1 MCTRL = 1 PDEG = 1 QDEG = 1\n"
        "  UKNOT = 0, 0, 1, 1\n  VKNOT = 0, 0, 1, 1\n"
        "NURBS_TOP 5 : NURBS_2D\n  CTRL_PTS = CTRL_PTS_DEF 1 CTRL_NET = AUTO SETUP = NURBS_SETUP 1\n";
    // DE-EL 1 names its patch by the bare number 5 and DE-EL 2 by NURBS_TOP 5, so two design
    // elements may use one patch. DE-EL 2 in the refinement block shows that a line without any
    // field is accepted.
    const olvex_test::RunResult ok = run_olvex_on(
        quad_only + nurbs_patch + kDesignNodes +
        "DE-ELTOP\n\n  DE-EL 1 1 1 5\n\nDE-ELTOP\n  DE-EL 2 1 1 NURBS_TOP 5\n"
        "DE-REFINEMENT\n  DE-EL 1 dp = 0 dq = 0 ru = 2.9 rv = < 0.5 >\n  DE-EL 2\n");
    // Read to the end without error; the model holds no problem, the only error.
    EXPECT_EQ(ok.exit_status, 255);
    // The list must match in full. A completeness report or any other error would add lines and
    // fail the test, which a search for the two expected lines would miss.
    EXPECT_EQ(ok.err_messages(),
              (std::vector<std::string>{"Error in Olvex::Run_Shell_Mode:",
                                        "The input holds no problem to solve (no PC-PROBLEM block)."}));
}
