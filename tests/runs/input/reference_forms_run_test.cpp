// The forms the input reference (docs/input.md) documents, run as a new user
// would write them, and the refusals of forms the reader does not take: each
// refused run keeps its own lines and adds one naming the block, the field
// and the line at fault.
//
// - An element line holds all its nodes: numbers on the line after it are
//   listed as text no block accepted, and a line below the list names the
//   element line they follow.
// - Two Dirichlet blocks of one load case on one DOF: the later replaces the
//   earlier, and the warning names node, DOF, both blocks and the load case.
// - QUAD1 with a material that has no plane tangent of its own, XSI out of
//   range, and a Nastran writer with DISP = 1.

#include "runs/input/RefusalFixtures.h"
#include "support/GidResults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using olvex_test::at;
using olvex_test::GidResults;
using olvex_test::Lines;
using olvex_test::run_olvex_on;
using olvex_test::RunResult;

const auto example = olvex_test::example_text;
const auto replaced = olvex_test::replaced_once;

// Whether `expected` stands in `lines` as one run of consecutive lines.
bool holds_Run(const Lines& lines, const Lines& expected) {
    return std::search(lines.begin(), lines.end(), expected.begin(), expected.end()) != lines.end();
}

std::string reference_Text() {
    std::ifstream in(std::string(OLVEX_SOURCE_DIR) + "/docs/input.md");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first example of the reference's section "### `<block>`": its
// indented lines (four blanks), without the indent.
std::string reference_Example(const std::string& block) {
    const std::string text = reference_Text();
    const std::size_t heading = text.find("### `" + block + "`\n");
    EXPECT_NE(heading, std::string::npos) << block;
    if (heading == std::string::npos) return "";
    std::istringstream lines(text.substr(heading));
    std::string line, example;
    bool inside = false;
    while (std::getline(lines, line)) {
        const bool indented = line.compare(0, 4, "    ") == 0;
        if (inside && !indented) break;
        if (indented) {
            inside = true;
            example += line.substr(4) + "\n";
        }
    }
    EXPECT_FALSE(example.empty()) << block;
    return example;
}

// A flat SHELL8 strip in the x-y plane, three square elements of side 1:
//
//   4 --- 3 --- 6 --- 8
//   |  1  |  2  |  3  |
//   1 --- 2 --- 5 --- 7
//
// The element, domain and Dirichlet (and load) blocks come from the caller;
// the load case holds `case_lines`, by default Dirichlet blocks 1, 2, 3 in
// this order. `material` goes on the material's field line.
const char* const kThreeBlocks = "  TYPE = BC-DIRICHLET 1\n  TYPE = BC-DIRICHLET 2\n  TYPE = BC-DIRICHLET 3\n";
std::string shell_Strip(const std::string& element_blocks, const std::string& dirichlet_blocks,
                        const std::string& case_lines = kThreeBlocks, const std::string& solver = "SANDIA_LDL",
                        const std::string& material = "") {
    return "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n\n"
           "PC-SOLVER 1 : " + solver + "\n\n"
           "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0" + material + "\n\n"
           "EL-PROP 1 : SHELL8\n  MAT = EL-MAT 1  INT_TYPE_SHELL8 = FULL  THICKNESS = 0.1\n"
           "  EAS = 4, 0, 1, 0, 0  ANS = Q  FORCE = XYZ\n\n"
           "EL-PART 1 NAME = strip\n\n"
           "ND-COOR\n"
           "  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n  NODE 3 X 1.0 Y 1.0 Z 0.0\n"
           "  NODE 4 X 0.0 Y 1.0 Z 0.0\n  NODE 5 X 2.0 Y 0.0 Z 0.0\n  NODE 6 X 2.0 Y 1.0 Z 0.0\n"
           "  NODE 7 X 3.0 Y 0.0 Z 0.0\n  NODE 8 X 3.0 Y 1.0 Z 0.0\n\n" +
           element_blocks + "\n" + dirichlet_blocks +
           "\nLD-COM 1\n" + case_lines + "\n"
           "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n"
           "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n\n"
           "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
}

const char* const kOverwritten[] = {"Warning in Dof::activate_BCDirichlet:",
                                    "DOF has already an activated Dirichlet BC.",
                                    "Old Dirichlet BC will be overwritten."};

Lines overwritten_With(const std::string& line) {
    Lines lines(std::begin(kOverwritten), std::end(kOverwritten));
    lines.push_back(line);
    return lines;
}

}  // namespace

// ----------------------------------------------------------------------------
// The reference's own examples of EL-TOP, EL-DOMAIN and BC-DIRICHLET, used
// together in one model, run as written: the element records on their lines,
// the domain list going on after a comma at the line end, and the three
// Dirichlet blocks on nodes of their own, with no condition replaced.

TEST(ReferenceForms, ExamplesOfElementDomainAndDirichletBlocksRunTogether) {
    const std::string elements = reference_Example("EL-TOP") + "\nEL-TOP 2\n  NEL 3  1 1  5 7 8 6\n\n" +
                                 reference_Example("EL-DOMAIN");
    ASSERT_NE(elements.find("ELEMENTS = EL-TOP 1,\n"), std::string::npos) << elements;
    const std::string input = shell_Strip(elements, reference_Example("BC-DIRICHLET"));
    const RunResult r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_EQ(r.out_err.find("Old Dirichlet BC will be overwritten"), std::string::npos) << r.out_err;
    const GidResults res = GidResults::parse(r.file("out.post.res"));
    const auto& u = res.last("Displacement");
    // The blocks prescribe these values; the solve keeps them exactly:
    // node 1 held at zero, node 3 moved by (0.5, -1.5) in x and y, nodes 2
    // and 4 held along z by the direction support (0, 0, 1).
    for (int k = 0; k < 3; ++k) EXPECT_EQ(u.node(1)[k], 0.0) << k;
    EXPECT_NEAR(u.node(3)[0], 0.5, 1e-12);
    EXPECT_NEAR(u.node(3)[1], -1.5, 1e-12);
    EXPECT_NEAR(u.node(2)[2], 0.0, 1e-12);
    EXPECT_NEAR(u.node(4)[2], 0.0, 1e-12);
    // Elements of both EL-TOP blocks are in the domain: node 7 of EL-TOP 2
    // has results.
    EXPECT_TRUE(u.has_node(7));
}

// ----------------------------------------------------------------------------
// Two blocks of one load case on one DOF: the block activated later holds it,
// and the three warning lines of the replacement are followed by one naming
// node, DOF, both blocks with their lines and the load case with its line.

TEST(ReferenceForms, TwoDirichletBlocksOnOneDofWarnNamingBothBlocks) {
    const std::string elements = "EL-TOP 1\n  NEL 1  1 1  1 2 3 4\n  NEL 2  1 1  2 5 6 3\n  NEL 3  1 1  5 7 8 6\n\n"
                                 "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n";
    // Node 1 held in every displacement; nodes 2 and 4 held in z, so that
    // the strip has no rigid motion left.
    const std::string zero = "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X, DISP_Y DISP_Z\n";
    const std::string hold = "BC-DIRICHLET 3 : SPC-ZERO\n  NODE 2 DISP_Z\n  NODE 4 DISP_Z\n  NODE 3 DISP_X\n";
    const std::string move = "BC-DIRICHLET 2 : SPC-NONZERO\n  NODE 1 DISP_X = 0.5\n";
    struct Case {
        const char* what;
        std::string blocks;
        const char* earlier;  // the head lines of the replaced and the replacing block
        const char* later;
        double node1_x;  // u_x of node 1: the later block's value
    };
    const Case cases[] = {
        // Activated in the order 1, 2, 3: the non-zero block comes later.
        {"a zero block, then a non-zero block", zero + move + hold, "BC-DIRICHLET 1 :", "BC-DIRICHLET 2 :", 0.5},
        // The same blocks with the IDs of the zero and non-zero block
        // swapped: the zero block is activated later and holds u_x at 0.
        {"a non-zero block, then a zero block",
         replaced(move, "BC-DIRICHLET 2", "BC-DIRICHLET 1") + replaced(zero, "BC-DIRICHLET 1", "BC-DIRICHLET 2") +
             hold,
         "BC-DIRICHLET 1 :", "BC-DIRICHLET 2 :", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string input = shell_Strip(elements, c.blocks);
        const RunResult r = run_olvex_on(input);
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const std::string line = "Node 1, DISP_X: BC-DIRICHLET 2 (" + at(input, c.later) + ") replaces BC-DIRICHLET 1 (" +
                                 at(input, c.earlier) + ") in LD-COM 1 (" + at(input, "LD-COM 1") + ").";
        EXPECT_TRUE(holds_Run(r.err_messages(), overwritten_With(line))) << r.out_err;
        const GidResults res = GidResults::parse(r.file("out.post.res"));
        EXPECT_NEAR(res.last("Displacement").node(1)[0], c.node1_x, 1e-12);
    }
}

// The reference's former example: node 1 in the zero block and in the
// direction block (nodes 1, 2). Activated after the zero block, the
// direction support frees node 1 in x and y, and the run ends with a
// mechanism; the warning says which blocks met on which DOFs.
TEST(ReferenceForms, ADirectionBlockOverAZeroBlockNamesTheDofsItFrees) {
    const std::string elements = "EL-TOP 1\n  NEL 1  1 1  1 2 3 4\n  NEL 2  1 1  2 5 6 3\n  NEL 3  1 1  5 7 8 6\n\n"
                                 "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n";
    const std::string blocks =
        "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X, DISP_Y DISP_Z\n"
        "BC-DIRICHLET 2 : SPC-NONZERO\n  NODE 3 DISP_X = 0.5, DISP_Y -1.5\n"
        "BC-DIRICHLET 3 : SPC-DIRECTION\n  DOFS = DISP_X, DISP_Y, DISP_Z  NODES = 1, 2  DIRECTION_1 = 0.0, 0.0, 1.0\n";
    const std::string input = shell_Strip(elements, blocks);
    const RunResult r = run_olvex_on(input);
    EXPECT_EQ(r.exit_status, 255) << r.out_err;
    const Lines messages = r.err_messages();
    const std::string blocks_line = ": BC-DIRICHLET 3 (" + at(input, "BC-DIRICHLET 3") + ") replaces BC-DIRICHLET 1 (" +
                                    at(input, "BC-DIRICHLET 1") + ") in LD-COM 1 (" + at(input, "LD-COM 1") + ").";
    for (const char* dof : {"DISP_X", "DISP_Y", "DISP_Z"})
        EXPECT_TRUE(holds_Run(messages, overwritten_With(std::string("Node 1, ") + dof + blocks_line)))
            << dof << "\n" << r.out_err;
}

// ----------------------------------------------------------------------------
// XSI far below 1: the shell plate of thickness 0.1 and elements of side 1,
// clamped at x = 0 and loaded at x = 3, with XSI = 1e-12. The material block
// warns once, whatever the solver (the direct ones then find the equations
// singular, the iterative one returns a wrong result); at 1e-3 it does not.

TEST(ReferenceForms, AnXsiFarBelowOneWarnsUnderEverySolver) {
    const std::string elements = "EL-TOP 1\n  NEL 1  1 1  1 2 3 4\n  NEL 2  1 1  2 5 6 3\n  NEL 3  1 1  5 7 8 6\n\n"
                                 "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n";
    const std::string clamp_and_load =
        "BC-DIRICHLET 1 : SPC-ZERO\n"
        "  NODE 1 DISP_X DISP_Y DISP_Z DIR_DIFF_SHELL8_X DIR_DIFF_SHELL8_Y DIR_DIFF_SHELL8_Z\n"
        "  NODE 4 DISP_X DISP_Y DISP_Z DIR_DIFF_SHELL8_X DIR_DIFF_SHELL8_Y DIR_DIFF_SHELL8_Z\n"
        "LD-NODE 1 TYPE = FORCE\n"
        "  NODE 7 D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = -0.5\n"
        "  NODE 8 D1 = 0.0 D2 = 0.0 D3 = 1.0 VAL = -0.5\n";
    const std::string case_lines = "  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n";
    const char* const solvers[] = {"SANDIA_LDL", "CROUT_SKYLINE", "MKL_CG  MAX_NUM_ITER = 2000  REL_TOLERANCE = 1e-10"};
    for (const char* solver : solvers) {
        SCOPED_TRACE(solver);
        const std::string input = shell_Strip(elements, clamp_and_load, case_lines, solver, "  XSI = 1e-12");
        const RunResult r = run_olvex_on(input);
        EXPECT_TRUE(r.exit_status == 0 || r.exit_status == 255) << r.exit_status << r.out_err;
        const Lines warning = {"Warning in InputOlvex::set_Material_Lin_isotrop:",
                               "EL-MAT 1 (" + at(input, "EL-MAT 1 :") +
                                   "): XSI = 1e-12 divides the transverse shear stiffness of SHELL8 by 1e-12; below "
                                   "about 1e-3 this changes no result and ill-conditions the equations (1 to 1.2 is "
                                   "usual)."};
        const Lines messages = r.err_messages();
        EXPECT_TRUE(holds_Run(messages, warning)) << r.out_err;
        EXPECT_EQ(std::count(messages.begin(), messages.end(), warning[0]), 1) << r.out_err;
    }
    // At the bound the run is quiet.
    const RunResult at_bound =
        run_olvex_on(shell_Strip(elements, clamp_and_load, case_lines, "SANDIA_LDL", "  XSI = 1e-3"));
    EXPECT_EQ(at_bound.exit_status, 0) << at_bound.out_err;
    EXPECT_EQ(at_bound.out_err, "");
}

// ----------------------------------------------------------------------------
// A Nastran writer with DISP = 1 writes the displacements; its constructor's
// "displacement output not implemented yet!" and the "Output type not
// known!" of the results it has no switch for stay, and one line says what
// was written and which types the writer does not take.

TEST(ReferenceForms, ANastranWriterWithDispSaysWhatItWrote) {
    const RunResult r = run_olvex_on(example("membrane/membrane_nastran.dat"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    ASSERT_TRUE(r.has_file("out_Displacement_0.nas"));
    // A linear static analysis asks for its displacements, then for support
    // forces, nodal directors and temperatures: three types without a
    // Nastran switch.
    const std::string not_known = "OutputNastran::output_Necessary: Output type not known!";
    const Lines expected = {"OutputNastran::OutputNastran: displacement output not implemented yet!",
                            "OutputNastran: PC-OUT 1 wrote the displacements as GRID lines (out_Displacement_0.nas); "
                            "the Nastran writer does not take support forces, nodal directors or temperature fields, "
                            "and each of them asked for draws \"Output type not known!\".",
                            not_known, not_known, not_known};
    EXPECT_EQ(r.err_messages(), expected);
}

// ----------------------------------------------------------------------------
// Documented forms the reader does not take, and refusals whose own lines
// name no cause at hand: each run ends with 255, out.err gives the refusal's
// own lines unchanged and then one line naming the element or block, the
// field and the line. (The list of text no block accepted, which a fatal
// error while reading adds, stands between them; err_messages() leaves it
// out, and the cases check it apart.)

TEST(ReferenceForms, RefusedFormsAddTheLineNamingTheCause) {
    const std::string quad = example("quad/quad.dat");
    const std::string membrane = example("membrane/membrane.dat");
    const std::string elastic = "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 10000.0  NUE = 0.3  DENS = 0.0";
    auto with_Xsi = [&](const std::string& xsi) { return replaced(quad, elastic, elastic + "  XSI = " + xsi); };
    // An element line that goes on on the next line: the pre-scan ends the
    // element block before the numbers.
    const std::string quad_two_nodes = replaced(quad, "  NEL 1 1 1 1 2 7 6\n", "  NEL 1 1 1 1 2\n    7 6\n");
    const std::string triangle = replaced(membrane, "  NEL 1 1 1 1 2 5 4\n", "  NEL 1 1 1 1 2 5\n    4\n");
    const std::string last_element = replaced(quad, "  NEL 8 1 1 9 10 15 14\n", "  NEL 8 1 1 9 10 15 14\n    16\n");
    const std::string plastic = replaced(quad, elastic,
                                         "EL-MAT 1 : ELASTOPLASTIC_ISOTROPIC\n  EMOD = 10000.0  NUE = 0.3  DENS = 0.0\n"
                                         "  YIELD_CRITERIA = VON_MISES  YIELD_STRESS = 240.0");
    const std::string multilinear =
        replaced(quad, elastic,
                 "EL-MAT 1 : MULTI_LIN_ELAST_ISOTROPIC\n  NUE = 0.3  DENS = 0.0\n  STRESS-STRAIN_CURVE\n"
                 "  POINT 1 STRESS = 0.0  STRAIN = 0.0\n  POINT 2 STRESS = 100.0  STRAIN = 0.01\n");
    const std::string xsi_negative = with_Xsi("-1.2"), xsi_zero = with_Xsi("0"), xsi_tiny = with_Xsi("1e-17");
    auto cut_Line = [](const std::string& input, const std::string& numbers, const std::string& element_line,
                       const char* element) {
        const std::string line = std::to_string(olvex_test::line_Of(input, numbers));
        return "model.dat line " + line + " follows the element line of element " + element + " (EL-TOP 1, " +
               at(input, element_line) + "): an element line holds all its nodes, so the numbers on line " + line +
               " and the records after them in that block were not read.";
    };
    const Lines not_defined = {"Error in MaterialBasis::calc_Tangent_Modulus:",
                               "Not defined yet - please update your material",
                               "Will be changed to a pure virutal funciton soon"};
    auto quad_Material = [&](const std::string& input, const char* type) {
        return olvex_test::with(not_defined, "Element 1 (QUAD1, plane stress) uses EL-MAT 1 (" +
                                                 at(input, "EL-MAT 1 :") + ") of type " + type +
                                                 ", which it does not take: QUAD1 takes LIN_ELAST_ISOTROPIC only.");
    };
    const Lines xsi_refused = {"Error in InputOlvex::set_Material_Lin_isotrop:", "Parameter 'XSI' equals zero not valid!"};
    struct Case {
        const char* what;
        std::string input;
        Lines expected;          // the whole of err_messages()
        std::string unaccepted;  // a line of the unaccepted-text list, or ""
    };
    const Case cases[] = {
        {"the last node IDs of a QUAD1 element on the next line", quad_two_nodes,
         {"Error in ElementQuad1::ElementQuad1:", "Unknown number of node objects (2) are appended to this element",
          "Exit!", "The element refused is element 1 of EL-TOP 1 (" + at(quad_two_nodes, "NEL 1 1 1 1 2\n") + "). Exit!",
          cut_Line(quad_two_nodes, "    7 6", "NEL 1 1 1 1 2\n", "1")},
         "  " + at(quad_two_nodes, "    7 6") + ": 7 6"},
        // The first three nodes make a triangle; element 2 is never read, so
        // the load on node 3 acts on nothing.
        {"the last node ID of a membrane element on the next line", triangle,
         {"Error in InputOlvex::set_NodeLoad:",
          "LD-NODE 1: node 3 belongs to no element, so a load on it acts on nothing (" +
              at(triangle, "LD-NODE 1 TYPE") + ")!",
          "Exit!", cut_Line(triangle, "    4\n", "NEL 1 1 1 1 2 5\n", "1")},
         "  " + at(triangle, "    4\n") + ": 4"},
        // Every element is read; the numbers are left to the completeness
        // check, which lists them itself.
        {"a number after the last element line of a valid model", last_element,
         {"Error in InputBasis::check_For_Complete_Parse:", "The following input block has not been successfully parsed:",
          at(last_element, "    16") + ":", "16", "", "Exit!",
          cut_Line(last_element, "    16", "NEL 8 1 1 9 10 15 14", "8")},
         ""},
        {"QUAD1 with an elastoplastic material", plastic, quad_Material(plastic, "ELASTOPLASTIC_ISOTROPIC"), ""},
        {"QUAD1 with a multilinear material", multilinear, quad_Material(multilinear, "MULTI_LIN_ELAST_ISOTROPIC"), ""},
        {"a negative XSI", xsi_negative,
         olvex_test::with(xsi_refused, "XSI = -1.2 of EL-MAT 1 (" + at(xsi_negative, "EL-MAT 1 :") + ") is not positive."),
         ""},
        {"XSI = 0", xsi_zero,
         olvex_test::with(xsi_refused, "XSI = 0 of EL-MAT 1 (" + at(xsi_zero, "EL-MAT 1 :") + ") is not positive."), ""},
        {"a positive XSI below 2^-52", xsi_tiny,
         olvex_test::with(xsi_refused, "XSI = 1e-17 of EL-MAT 1 (" + at(xsi_tiny, "EL-MAT 1 :") +
                                           ") is below 2.220446049250313e-16."),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = run_olvex_on(c.input);
        EXPECT_EQ(r.exit_status, 255) << r.out_err;
        EXPECT_EQ(r.err_messages(), c.expected) << r.out_err;
        if (!c.unaccepted.empty()) {
            const Lines listed = r.unaccepted_text();
            EXPECT_NE(std::find(listed.begin(), listed.end(), c.unaccepted), listed.end()) << r.out_err;
        }
    }
}

// Numbers that do not follow an element line directly (a blank line stands
// between) and the examples' own element blocks draw no such line.
TEST(ReferenceForms, NumbersAfterABlankLineAreNoElementLineContinuation) {
    const std::string quad = example("quad/quad.dat");
    const std::string stray = replaced(quad, "  NEL 8 1 1 9 10 15 14\n", "  NEL 8 1 1 9 10 15 14\n\n    16\n");
    const RunResult r = run_olvex_on(stray);
    EXPECT_EQ(r.exit_status, 255) << r.out_err;
    EXPECT_EQ(r.out_err.find("follows the element line"), std::string::npos) << r.out_err;
    EXPECT_NE(r.out_err.find("The following input block has not been successfully parsed:"), std::string::npos);
}

// examples/nurbs_plate: the supports of the four edges meet at the corners,
// and the edge activated later holds the corner's deflection. A design
// support becomes the Dirichlet block of its ID, named with its DE-SUP line.
TEST(ReferenceForms, DesignSupportsMeetingOnADofNameTheirDesignBlocks) {
    const std::string input = example("nurbs_plate/nurbs_plate.dat");
    const RunResult r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    auto support = [&](int id) {
        return "BC-DIRICHLET " + std::to_string(id) + " (the support of DE-SUP " + std::to_string(id) + ", " +
               at(input, "DE-SUP " + std::to_string(id) + " ") + ")";
    };
    const std::string load_case = " in LD-COM 1 (" + at(input, "LD-COM 1") + ").";
    EXPECT_TRUE(holds_Run(r.err_messages(),
                          overwritten_With("Node 1, DISP_Z: " + support(3) + " replaces " + support(1) + load_case)))
        << r.out_err;
    EXPECT_TRUE(holds_Run(r.err_messages(),
                          overwritten_With("Node 121, DISP_Z: " + support(4) + " replaces " + support(2) + load_case)))
        << r.out_err;
}
