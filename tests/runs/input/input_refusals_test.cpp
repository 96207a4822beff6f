// Whole runs on the examples with one edit each: a block given twice, a
// support line without DOFs, a load on a node without element, a domain of a
// missing element block, a count below its least value and a value word
// outside its set are refused with a message that names the block, the value
// and the line; rotations in a node record read back; a part may be 0; text
// no block accepts is echoed short and escaped.

#include "runs/input/RefusalFixtures.h"
#include "support/GidResults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using olvex_test::GidResults;
using olvex_test::RunResult;
using olvex_test::run_olvex_on;
using Lines = std::vector<std::string>;

const auto example = olvex_test::example_text;
const auto replaced = olvex_test::replaced_once;

using olvex_test::line_Of;

bool contains(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The text from `start` up to the next empty line or the end (a block as
// the examples write it).
std::string block_At(const std::string& text, const std::string& start) {
    const std::string::size_type at = text.find(start);
    EXPECT_NE(at, std::string::npos) << start;
    if (at == std::string::npos) return "";
    const std::string::size_type end = text.find("\n\n", at);
    return text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at) + "\n";
}

// The `count` lines of `text` from the one that starts with `start`.
std::string block_Lines(const std::string& text, const std::string& start, int count) {
    std::string::size_type at = text.find("\n" + start);
    EXPECT_NE(at, std::string::npos) << start;
    if (at == std::string::npos) return "";
    std::string::size_type end = ++at;
    for (int k = 0; k < count && end != std::string::npos; ++k) end = text.find('\n', end) + 1;
    return text.substr(at, end - at);
}

struct RefusalCase {
    const char* what;
    std::string input;
    std::string heading;  // the error's first line
    std::string message;  // a line of it after the heading
};

// Each case ends with 255 and its error's heading and message on out.err.
void expect_Refused(const RefusalCase& c) {
    SCOPED_TRACE(c.what);
    RunResult r = run_olvex_on(c.input, "model.dat");
    EXPECT_EQ(r.exit_status, 255) << r.out_err;
    const Lines err = r.err_messages();
    const auto at = std::find(err.begin(), err.end(), c.heading);
    ASSERT_NE(at, err.end()) << r.out_err;
    EXPECT_NE(std::find(at, err.end(), c.message), err.end()) << r.out_err;
}

std::string twice_Message(const std::string& block, const std::string& input, const std::string& keyword_line) {
    return block + " is given twice (model.dat line " + std::to_string(line_Of(input, keyword_line, 1)) +
           " and model.dat line " + std::to_string(line_Of(input, keyword_line, 2)) +
           "): a block ID names one block only! Exit!";
}

// ----------------------------------------------------------------------------
// A second block (or record) of a kind and ID is refused: the fixed lines of
// the refusal first, then the line naming the lines of both.

// The truss with `block` (a line of it) followed by `again`.
std::string truss_With(const std::string& block, const std::string& again) {
    return replaced(example("truss/truss.dat"), block, block + again);
}

TEST(RepeatedBlockId, EveryRefusingKindEndsTheRunNamingBothLines) {
    const std::string strip = example("optimization/strip.dat");
    const auto strip_With = [&strip](const std::string& block, const std::string& again) {
        return replaced(strip, block, block + again);
    };
    const std::string state_derivative = "OPT-STATE_DERIVATIVE 1 : STA_LIN\n  ANALYSIS = PC-ANALYSIS 1\n";
    const std::string response = block_Lines(strip, "OPT-RESPONSE_FCT 1 :", 3);
    const std::string line_search = block_Lines(strip, "OPT-LINE_SEARCH 1 :", 1);
    const std::string convergence = block_Lines(strip, "OPT-CONVERGENCE 1 ", 1);
    const std::string contact = example("contact/contact.dat");
    const auto contact_With = [&contact](const std::string& block, const std::string& again) {
        return replaced(contact, block, block + again);
    };
    const std::string interaction = block_At(contact, "SURFACE-INTERACTION 1\n");
    const std::string pair = block_At(contact, "CONTACT-PAIR 1\n");
    const std::string contact_block = block_At(contact, "CONTACT 1\n");
    const std::string design = example("design_plate/design_plate.dat");
    const auto design_With = [&design](const std::string& block, const std::string& again) {
        return replaced(design, block, block + again);
    };
    const std::string design_load = block_Lines(design, "DE-LOAD 3 DEAD", 1);
    const std::string roof = example("shell_roof/shell_roof.dat");
    const std::string roof_load = block_Lines(roof, "LD-ELEM 1 PART", 2);
    const std::string truss = example("truss/truss.dat");
    const std::string truss_prop = block_At(truss, "EL-PROP 1 : TRUSS1\n");
    const std::string nurbs = example("nurbs_material/nurbs_material.dat");
    const std::string curve_top = block_At(nurbs, "NURBS_TOP 3 :");
    const std::string chain = example("reduced-model/truss_chain.dat");
    const std::string reduction = block_At(chain, "PC-MODEL_ORDER_REDUCTION 1 :");
    struct Case {
        const char* what;
        std::string input;
        Lines fixed;               // the refusal's first lines
        std::string twice;         // "<KIND> <id>" of the line naming both
        std::string first_line;    // the text of the two lines (1st and 2nd occurrence)
        std::string noun;          // what one ID names
    };
    const std::vector<Case> cases = {
        {"EL-PART", truss_With("EL-PART 1 NAME = truss\n", "EL-PART 1 NAME = again\n"),
         {"Error in GlobalObjectManager::add_Part:", "Part of ID 1 exists already!"}, "EL-PART 1", "EL-PART 1", "block"},
        {"node", truss_With("  NODE 3 X 1000.0 Y 1000.0 Z 0.0\n", "  NODE 2 X 5.0 Y 5.0 Z 0.0\n"),
         {"Error in GlobalObjectManager::add_Node:", "Node of ID 2 exists already!"}, "NODE 2", "NODE 2", "node"},
        {"element", truss_With("  NEL 3 1 1 1 3\n", "  NEL 2 1 1 1 3\n"),
         {"Error in GlobalObjectManager::add_Element:", "Element of ID 2 exists already!"}, "NEL 2", "NEL 2",
         "element"},
        {"PC-SOLVER", truss_With("PC-SOLVER 1 : SANDIA_LDL\n", "PC-SOLVER 1 : CROUT_SKYLINE\n"),
         {"Error in GlobalObjectManager::add_SolverLin:", "SolverLin of ID 1 exists already!"}, "PC-SOLVER 1",
         "PC-SOLVER 1", "block"},
        {"EL-MAT isotropic",
         truss_With("  EMOD = 210000.0  NUE = 0.3  DENS = 7.85e-9\n",
                    "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1.0  NUE = 0.3  DENS = 1.0\n"),
         {"Error in GlobalObjectManager::add_Material:", "Material of ID 1 exists already!"}, "EL-MAT 1", "EL-MAT 1",
         "block"},
        {"PC-ANALYSIS",
         truss_With("  DOMAIN = EL-DOMAIN 1\n",
                    "\nPC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1 OUTPUT = PC-OUT 1\n"
                    "  COMPCASE = LD-COM 1 DOMAIN = EL-DOMAIN 1\n"),
         {"Error in InputOlvex::set_analysis_sta_geo_lin:", "Analysis with ID 1 defined multiple times! Exit!"},
         "PC-ANALYSIS 1", "PC-ANALYSIS 1", "block"},
        {"PC-OUT", truss_With("PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n", "PC-OUT 1 : GID\n  GEOM = 1\n"),
         // Its own two lines, without a heading, then the line naming both.
         {"InputOlvex::set_Output, Output object with id 1 already exists!", "Exit!"},
         "PC-OUT 1", "PC-OUT 1 :", "block"},
        {"OPT-LINKFUNC",
         strip + "OPT-LINKFUNC\n  TYPE = CIRC ID = 1 SHAPE = CONST RADIUS = 1.0\n"
                 "  TYPE = CIRC ID = 1 SHAPE = LIN RADIUS = 2.0\n",
         // Its own three lines, without a heading, then the line naming both.
         {"InputOlvex::set_circ_linkfunc, check input data for ",
          "OPT-LINKFUNC 1! Linking rule with the same ID already exists!", "Exit!"},
         "OPT-LINKFUNC 1", "TYPE = CIRC ID = 1", "block"},
        {"OPT-STATE_DERIVATIVE", strip + state_derivative + state_derivative,
         {"Error in InputOlvex::set_state_deriv:", "State Derivative ID 1 defined multiple times! Exit!"},
         "OPT-STATE_DERIVATIVE 1", "OPT-STATE_DERIVATIVE 1 :", "block"},
        {"OPT-RESPONSE_FCT", strip_With(response, response),
         {"Error in InputOlvex::set_respfunc: Response function ID 1 defined multiple times! Exit!"},
         "OPT-RESPONSE_FCT 1", "OPT-RESPONSE_FCT 1 :", "block"},
        {"OPT-LINE_SEARCH", strip_With(line_search, "OPT-LINE_SEARCH 1 : FIXED MAX_STEP_LENGTH = 0.2\n"),
         {"Error in GlobalObjectManager::add_LineSearchBasis:", "LineSearchBasis of ID 1 exists already!"},
         "OPT-LINE_SEARCH 1", "OPT-LINE_SEARCH 1 :", "block"},
        {"OPT-CONVERGENCE", strip_With(convergence, convergence),
         {"Error in GlobalObjectManager::add_OptConvergence:", "OptConvergence of ID 1 exists already!"},
         "OPT-CONVERGENCE 1", "OPT-CONVERGENCE 1 MAX_STEP", "block"},
        {"SURFACE", contact_With("SURFACE 1 : NODE\n  2\n", "SURFACE 1 : NODE\n  1\n"),
         {"Error in GlobalObjectManager::add_Surface:", "Surface of ID 1 exists already!"}, "SURFACE 1",
         "SURFACE 1 : NODE", "block"},
        {"SURFACE-INTERACTION", contact_With(interaction, interaction),
         {"Error in GlobalObjectManager::add_ContactInteraction:", "ContactInteraction of ID 1 exists already!"},
         "SURFACE-INTERACTION 1", "SURFACE-INTERACTION 1\n", "block"},
        {"CONTACT-PAIR", contact_With(pair, pair),
         {"Error in GlobalObjectManager::add_ContactPairing:", "ContactPairing of ID 1 exists already!"},
         "CONTACT-PAIR 1", "CONTACT-PAIR 1\n", "block"},
        {"CONTACT", contact_With(contact_block, contact_block),
         {"Error in GlobalObjectManager::add_Contact:", "Contact of ID 1 exists already!"}, "CONTACT 1",
         "CONTACT 1\n", "block"},
        {"LD-ELEM", replaced(roof, roof_load, roof_load + "\n" + roof_load),
         {"Error in GlobalObjectManager::add_ElementLoad:", "ElementLoad of ID 1 exists already!"}, "LD-ELEM 1",
         "LD-ELEM 1 PART", "block"},
        {"DE-EL", design_With("  DE-EL 2  1 1  DE-NODES 2 5 4 6\n", "  DE-EL 2  1 1  DE-NODES 2 5 4 6\n"),
         {"Error in GlobalObjectManager::add_DesignElement:", "DesignElement of ID 2 exists already!"}, "DE-EL 2",
         "DE-EL 2  1 1", "design element"},
        {"DE-JOINT", design_With("DE-JOINT 1  1 2\n", "DE-JOINT 1  2 1\n"),
         {"Error in DesignControl::add_Design_Joint:", "DE-JOINT of ID 1 exists already!"}, "DE-JOINT 1",
         "DE-JOINT 1", "block"},
        {"DE-SUP", design_With("DE-SUP 2  1  u = 0  v = 0  DISP_Y\n", "DE-SUP 2  2  u = 1  v = 0  DISP_Y\n"),
         {"Error in GlobalObjectManager::add_BcDirichletBlock:", "BcDirichletBlock of ID 2 exists already!"},
         "DE-SUP 2", "DE-SUP 2  ", "block"},
        {"DE-LOAD", design_With(design_load, design_load),
         {"Error in GlobalObjectManager::add_NodeLoad:", "NodeLoad of ID 3 exists already!"}, "DE-LOAD 3",
         "DE-LOAD 3 DEAD", "block"},
        {"EL-PROP", replaced(truss, truss_prop, replaced(truss_prop, "AREA = 100.0", "AREA = 50.0") + truss_prop),
         {"Error in GlobalObjectManager::add_PropertyBasis:", "PropertyBasis of ID 1 exists already!"}, "EL-PROP 1",
         "EL-PROP 1 :", "block"},
        {"BC-DIRICHLET",
         replaced(truss, "BC-DIRICHLET 1 :", "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X\n\nBC-DIRICHLET 1 :"),
         {"Error in GlobalObjectManager::add_BcDirichletBlock:", "BcDirichletBlock of ID 1 exists already!"},
         "BC-DIRICHLET 1", "BC-DIRICHLET 1 :", "block"},
        // The sets' own three lines, without a heading.
        {"ND-SET", truss + "\nND-SET 2\n  NODE 1\n\nND-SET 2\n  NODE 2\n",
         {"InputOlvex::set_nodes2set, check input data for ", "ND-SET 2! Node set with the same ID already exists!",
          "Exit!"},
         "ND-SET 2", "ND-SET 2\n", "block"},
        {"EL-SET", truss + "\nEL-SET 2\n  NEL 1\n\nEL-SET 2\n  NEL 2\n",
         {"InputOlvex::set_elements2set, check input data for ",
          "EL-SET 2! Element set with the same ID already exists!", "Exit!"},
         "EL-SET 2", "EL-SET 2\n", "block"},
        {"NURBS_TOP", replaced(nurbs, curve_top, curve_top + "\n" + curve_top),
         {"Error in InputOlvex::set_Nurbs_Topology:", "NURBS 1D: multiple NURBS topologies for one ID are available",
          " "},
         "NURBS_TOP 3", "NURBS_TOP 3 :", "block"},
        {"PC-MODEL_ORDER_REDUCTION",
         replaced(chain, reduction,
                  reduction + "\n" + replaced(reduction, "NUM_REDUCED_DOF = 3", "NUM_REDUCED_DOF = 2")),
         {"Error in InputOlvex::set_model_order_reduction:", "Analysis with ID 1 defined multiple times! Exit!"},
         "PC-MODEL_ORDER_REDUCTION 1", "PC-MODEL_ORDER_REDUCTION 1 :", "block"},
        // A node of ND-F_HALO and one of ND-COOR share their IDs.
        {"ND-F_HALO node", replaced(truss, "ND-COOR\n", "ND-F_HALO\n  NODE 2 X 5.0 Y 5.0 Z 0.0\n\nND-COOR\n"),
         {"Error in GlobalObjectManager::add_Node:", "Node of ID 2 exists already!"}, "NODE 2", "NODE 2 X", "node"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = run_olvex_on(c.input, "model.dat");
        EXPECT_EQ(r.exit_status, 255) << r.out_err;
        const Lines err = r.err_messages();
        const std::string article = c.noun[0] == 'e' ? "an " : "a ";
        Lines expected = c.fixed;
        expected.push_back(c.twice + " is given twice (model.dat line " +
                           std::to_string(line_Of(c.input, c.first_line, 1)) + " and model.dat line " +
                           std::to_string(line_Of(c.input, c.first_line, 2)) + "): " + article + c.noun +
                           " ID names one " + c.noun + " only! Exit!");
        ASSERT_GE(err.size(), expected.size()) << r.out_err;
        EXPECT_EQ(Lines(err.begin(), err.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected)
            << r.out_err;
    }
}

// A second LD-NODE block of an ID keeps the registry's refusal and names the
// lines of both blocks.
TEST(RepeatedBlockId, NodeLoadGivenTwiceNamesBothLines) {
    const std::string truss = example("truss/truss.dat");
    const std::string two_loads = replaced(truss, "\nLD-COM 1\n", "\n" + block_At(truss, "LD-NODE 1") + "LD-COM 1\n");
    RunResult r = run_olvex_on(two_loads, "model.dat");
    EXPECT_EQ(r.exit_status, 255) << r.out_err;
    const Lines err = r.err_messages();
    const Lines expected = {"Error in GlobalObjectManager::add_NodeLoad:", "NodeLoad of ID 1 exists already!",
                            twice_Message("LD-NODE 1", two_loads, "LD-NODE 1")};
    ASSERT_GE(err.size(), 3u) << r.out_err;
    EXPECT_EQ(Lines(err.begin(), err.begin() + 3), expected) << r.out_err;
}

// The kinds whose later block of an ID replaces the earlier one run with the
// later block and warn naming both lines. The truss's load of 10 kN at node 3
// moves it by u_y = -sum(N^2 L) / (EA * 10 kN) with the bar forces -7071.07 N
// (two inclined bars, L = 1414.21) and 5000 N (L = 2000), EA = 2.1e7:
// -(2 * 7071.07^2 * 1414.21 + 5000^2 * 2000) / (2.1e7 * 1e4) = -0.911530 mm.
// A later block that doubles the load (load-case factor 2, curve factor 2 at
// time 0) doubles it: -1.823060 mm.
TEST(RepeatedBlockId, ReplacingKindsRunWithTheLaterBlockAndWarnNamingBothLines) {
    const std::string truss = example("truss/truss.dat");
    const std::string curve = "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 1.0 VAL = 1.0\n";
    const std::string doubled_curve = "LD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 2.0\n  TIME = 1.0 VAL = 2.0\n";
    const std::string with_curve = replaced(replaced(truss, "LD-NODE 1 TYPE = FORCE\n",
                                                     "LD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n"),
                                            "BC-DIRICHLET 1 :", curve + "\n" + doubled_curve + "\nBC-DIRICHLET 1 :");
    const std::string two_cases =
        replaced(truss, "\nEL-DOMAIN 1\n", "\nLD-COM 1\n  TYPE = LD-NODE 1 FAC = 2.0\n  TYPE = BC-DIRICHLET 1\n\nEL-DOMAIN 1\n");
    const std::string ortho = "EL-MAT 2 : LIN_ELAST_ORTHOTROPIC\n  EK = 1.0 NUEKS = 0.3 DENS = 1.0 ES = 1.0 G = 1.0\n";
    // An orthotropic block before the isotropic one of the same ID: the
    // isotropic block, read later, is the one the truss uses (the result
    // stays -0.911530).
    const std::string two_materials =
        replaced(replaced(truss, "EL-MAT 1 : LIN_ELAST_ISOTROPIC", ortho + "\nEL-MAT 1 : LIN_ELAST_ISOTROPIC"),
                 "EL-MAT 2 :", "EL-MAT 1 :");
    struct Case {
        const char* what;
        std::string input;
        std::string action;  // of the warning heading
        std::string kind;    // "<KIND> <id>"
        double u_y;
    };
    const std::vector<Case> cases = {
        {"LD-CURVE", with_curve, "InputOlvex::set_LoadCurve", "LD-CURVE 1", -1.823060},
        {"LD-COM", two_cases, "InputOlvex::set_CompCase", "LD-COM 1", -1.823060},
        {"EL-MAT", two_materials, "InputOlvex::set_Material_Lin_isotrop", "EL-MAT 1", -0.911530},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = run_olvex_on(c.input, "model.dat");
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const std::string second = "model.dat line " + std::to_string(line_Of(c.input, c.kind, 2));
        const Lines expected = {"Warning in " + c.action + ":",
                                c.kind + " is given twice (model.dat line " +
                                    std::to_string(line_Of(c.input, c.kind, 1)) + " and " + second +
                                    "): the later block (" + second + ") is used."};
        const Lines err = r.err_messages();
        const auto at = std::find(err.begin(), err.end(), expected[0]);
        ASSERT_NE(at, err.end()) << r.out_err;
        ASSERT_NE(at + 1, err.end()) << r.out_err;
        EXPECT_EQ(*(at + 1), expected[1]) << r.out_err;
        const GidResults res = GidResults::read(r.dir + "/out.post.res");
        EXPECT_NEAR(res.last("Displacement").node(3)[1], c.u_y, 1e-5);
    }
}

// The other kinds whose later block of an ID replaces the earlier one: each
// model holds an earlier block that would change the results, then the
// block of the example. The run warns naming both lines, and its result
// files are those of the same model without the earlier block.
TEST(RepeatedBlockId, LaterBlockGivesTheResultsOfTheModelWithoutTheEarlierOne) {
    struct Case {
        const char* what;
        std::string later_only;  // the model without the earlier block
        std::string earlier;     // the earlier block
        std::string before;      // the text the earlier block goes before
        std::string action;      // of the warning heading
        std::string kind;        // "<KIND> <id>"
        std::string head;        // the text that starts both blocks
        Lines files;             // result files compared
    };
    // The truss's bars in two element blocks; a domain of the first block
    // alone leaves node 3 on one bar.
    const std::string split_truss = replaced(example("truss/truss.dat"), "  NEL 3 1 1 1 3\n", "\nEL-TOP 2\n  NEL 3 1 1 1 3\n");
    const std::string two_blocks = replaced(split_truss, "ELEMENTS = EL-TOP 1\n", "ELEMENTS = EL-TOP 1, 2\n");
    // A second, shorter fixed step that only the earlier OPT-CTR names.
    const std::string strip = replaced(example("optimization/strip.dat"), "OPT-CONVERGENCE 1 ",
                                       "OPT-LINE_SEARCH 2 : FIXED MAX_STEP_LENGTH = 0.05\nOPT-CONVERGENCE 1 ");
    const std::string strip_ctr = block_Lines(strip, "OPT-CTR 1 :", 6);
    // A second sensor, on node 2, that only the earlier control problem names.
    const std::string chain = replaced(example("state-space/chain.dat"), "\nCONTROL-SENS 1\n",
                                       "\nCONTROL-SENS 2\n  TYPE = NODE_DISP\n  NODE 2 D1 = 1.0\n\nCONTROL-SENS 1\n");
    const std::string chain_control = block_At(chain, "PC-CONTROLPROBLEM 1\n");
    const std::string saddle = example("coupled/saddle.dat");
    const std::string cushion = example("cushion/cushion.dat");
    const std::string design = example("design_plate/design_plate.dat");
    const std::string regularization = example("regularization/regularization.dat");
    const std::string regularization_block = block_At(regularization, "EL-REGULARIZATION 1 :");
    const std::vector<Case> cases = {
        {"EL-DOMAIN", two_blocks, "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n", "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1, 2",
         "InputOlvex::set_Domain", "EL-DOMAIN 1", "EL-DOMAIN 1\n", {"out.post.res"}},
        {"OPT-CTR", strip, replaced(strip_ctr, "OPT-LINE_SEARCH 1", "OPT-LINE_SEARCH 2"), strip_ctr,
         "InputOlvex::set_opt_control", "OPT-CTR 1", "OPT-CTR 1 :", {"out.post.res", "opt_response_iter_curve.dat"}},
        {"PC-CONTROLPROBLEM", chain, replaced(chain_control, "CONTROL-SENS 1", "CONTROL-SENS 2"), chain_control,
         "InputOlvex::set_controlled_analysis", "PC-CONTROLPROBLEM 1", "PC-CONTROLPROBLEM 1\n",
         {"A_mtx.dat", "B_mtx.dat", "C_mtx.dat"}},
        {"EL-CHAMBER", cushion, "EL-CHAMBER 1 NAME = piston\n  TOP = 1\n  KAPPA = 1.0  GAS_PRESSURE = 20.0\n\n",
         "EL-CHAMBER 1 NAME", "InputOlvex::set_Chamber", "EL-CHAMBER 1", "EL-CHAMBER 1 NAME",
         {"out.post.res", "sta_pneu_struct_gas_volume_curve.dat"}},
        // The same interface twice: the run couples through the later one.
        {"EL-IF", saddle, "\nEL-IF 1\n  NIP 1 1 0 (1-16)\n  MSHTAG= 1 BORDER= 0\n", "\nEL-IF 1\n  NIP",
         "InputOlvex::set_Interface", "EL-IF 1", "EL-IF 1\n", {"out.post.res"}},
        {"DE-NODE", design, "  DE-NODE 6  2.0 1.5 0.0\n", "  DE-NODE 6  2.0 1.0", "InputOlvex::set_Design_Node",
         "DE-NODE 6", "DE-NODE 6", {"out.post.res"}},
        // An earlier regularization of a single step.
        {"EL-REGULARIZATION", regularization,
         replaced(regularization_block, "NMB_STEPS = 50", "NMB_STEPS = 1"), regularization_block,
         "InputOlvex::set_Regularization_Laplace", "EL-REGULARIZATION 1", "EL-REGULARIZATION 1 :", {"out.post.res"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string both = replaced(c.later_only, c.before, c.earlier + c.before);
        ASSERT_NE(both, c.later_only);
        RunResult r = run_olvex_on(both, "model.dat");
        RunResult reference = run_olvex_on(c.later_only, "model.dat");
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        ASSERT_EQ(reference.exit_status, 0) << reference.out_err;
        const std::string what = c.kind.rfind("DE-NODE", 0) == 0 ? "line" : "block";
        const std::string second = "model.dat line " + std::to_string(line_Of(both, c.head, 2));
        const Lines expected = {"Warning in " + c.action + ":",
                                c.kind + " is given twice (model.dat line " + std::to_string(line_Of(both, c.head, 1)) +
                                    " and " + second + "): the later " + what + " (" + second + ") is used."};
        const Lines err = r.err_messages();
        EXPECT_NE(std::search(err.begin(), err.end(), expected.begin(), expected.end()), err.end()) << r.out_err;
        for (const std::string& file : c.files) {
            ASSERT_TRUE(reference.has_file(file)) << file;
            EXPECT_EQ(r.file(file), reference.file(file)) << file;
        }
    }
}

// A repeated OPT-BOUND replaces the earlier bound and warns naming both.
TEST(RepeatedBlockId, OptBoundGivenTwiceIsReplacedWithAWarning) {
    const std::string strip = example("optimization/strip.dat");
    const std::string bound = "OPT-BOUND 1 : ABSOLUTE_SCALAR UPPER = 1.0 LOWER = -0.25\n";
    const std::string two_bounds = replaced(strip, bound, bound + bound);
    RunResult r = run_olvex_on(two_bounds, "model.dat");
    EXPECT_EQ(r.exit_status, 0) << r.out_err;
    const std::string second = "model.dat line " + std::to_string(line_Of(two_bounds, "OPT-BOUND 1 :", 2));
    const Lines err = r.err_messages();
    const Lines expected = {"Warning in InputOlvex::set_abs_scalar_bound:",
                            "OPT-BOUND 1 is given twice (model.dat line " +
                                std::to_string(line_Of(two_bounds, "OPT-BOUND 1 :", 1)) + " and " + second +
                                "): the later block (" + second + ") is used."};
    EXPECT_NE(std::search(err.begin(), err.end(), expected.begin(), expected.end()), err.end()) << r.out_err;
}

// The NURBS example whose first patch takes its net from CTRL_NET_DEF 1
// (given by `nets`) in place of CTRL_NET = AUTO. AUTO deals the four points
// out with the u index fastest, so rows "1 3" and "2 4" give the same patch.
std::string nurbs_With_Net(const std::string& nets) {
    const std::string nurbs = example("nurbs_material/nurbs_material.dat");
    const std::string with_net = replaced(nurbs, "  CTRL_PTS = CTRL_PTS_DEF 1\n  CTRL_NET = AUTO\n",
                                          "  CTRL_PTS = CTRL_PTS_DEF 1\n  CTRL_NET = CTRL_NET_DEF 1\n");
    return replaced(with_net, "NURBS_SETUP 1 :", nets + "\nNURBS_SETUP 1 :");
}

// The kinds whose blocks of one ID join their entries in file order: a
// model with one block split in two runs as the model with the one block,
// file for file. Only CONTROL-ACT warns.
TEST(RepeatedBlockId, JoiningKindsRunAsTheModelWithTheBlocksJoined) {
    const std::string truss = example("truss/truss.dat");
    const std::string nurbs = example("nurbs_material/nurbs_material.dat");
    const std::string strip = example("optimization/strip.dat");
    const std::string chain = example("state-space/chain.dat");
    const std::string sensor_3 = "  TYPE = NODE_DISP\n  NODE 3 D1 = 1.0\n";
    const std::string sensor_2 = "  TYPE = NODE_DISP\n  NODE 2 D1 = 1.0\n";
    const std::string two_sensors =
        replaced(chain, "CONTROL-SENS 1\n" + sensor_3, "CONTROL-SENS 1\n" + sensor_3 + sensor_2);
    const std::string two_actuators = replaced(chain, "CONTROL-ACT 1\n  TYPE = LD-NODE 2\n",
                                               "CONTROL-ACT 1\n  TYPE = LD-NODE 2\n  TYPE = LD-NODE 1\n");
    const Lines nurbs_files = {"out.post.res", "MatNonLinElastNurbs2D_S11_E11_E22_Rel.m"};
    struct Case {
        const char* what;
        std::string joined;  // the model with the one block
        std::string split;   // the same entries in two blocks of the ID
        Lines files;
        std::string warning;  // the heading of the warning, "" for none
    };
    const std::vector<Case> cases = {
        {"EL-TOP", truss, replaced(truss, "  NEL 3 1 1 1 3\n", "\nEL-TOP 1\n  NEL 3 1 1 1 3\n"), {"out.post.res"}, ""},
        {"CTRL_PTS_DEF", nurbs,
         replaced(nurbs, "  CTRLPT 3  -0.1  0.1  -76.92307692307692 1.0\n",
                  "\nCTRL_PTS_DEF 1\n  CTRLPT 3  -0.1  0.1  -76.92307692307692 1.0\n"),
         nurbs_files, ""},
        // The example's own AUTO net against the net of two blocks.
        {"CTRL_NET_DEF", nurbs, nurbs_With_Net("CTRL_NET_DEF 1\n  CTRLNET 1 3\n\nCTRL_NET_DEF 1\n  CTRLNET 2 4\n"),
         nurbs_files, ""},
        {"OPT-VAR", strip, replaced(strip, "  TYPE = NODE 3 SUBTYPE", "OPT-VAR 1\n  TYPE = NODE 3 SUBTYPE"),
         {"out.post.res", "opt_response_iter_curve.dat"}, ""},
        {"CONTROL-SENS", two_sensors,
         replaced(two_sensors, sensor_3 + sensor_2, sensor_3 + "\nCONTROL-SENS 1\n" + sensor_2),
         {"A_mtx.dat", "B_mtx.dat", "C_mtx.dat"}, ""},
        {"CONTROL-ACT", two_actuators,
         replaced(two_actuators, "  TYPE = LD-NODE 1\n", "\nCONTROL-ACT 1\n  TYPE = LD-NODE 1\n"),
         {"A_mtx.dat", "B_mtx.dat", "C_mtx.dat"}, "Warning in InputOlvex::read_Actuators:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.split, c.joined);
        RunResult r = run_olvex_on(c.split, "model.dat");
        RunResult reference = run_olvex_on(c.joined, "model.dat");
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        ASSERT_EQ(reference.exit_status, 0) << reference.out_err;
        const Lines err = r.err_messages();
        if (c.warning.empty())
            EXPECT_TRUE(err.empty()) << r.out_err;
        else
            EXPECT_TRUE(!err.empty() && err.front() == c.warning) << r.out_err;
        for (const std::string& file : c.files) {
            ASSERT_TRUE(reference.has_file(file)) << file;
            EXPECT_EQ(r.file(file), reference.file(file)) << file;
        }
    }
}

// A joined net of the wrong number of rows: the size message, then the line
// naming the blocks it joins.
TEST(RepeatedBlockId, JoinedNetOfTheWrongSizeNamesTheLinesOfItsBlocks) {
    const std::string model = nurbs_With_Net(
        "CTRL_NET_DEF 1\n  CTRLNET 1 3\n\nCTRL_NET_DEF 1\n  CTRLNET 2 4\n\nCTRL_NET_DEF 1\n  CTRLNET 1 3\n");
    RunResult r = run_olvex_on(model, "model.dat");
    EXPECT_EQ(r.exit_status, 255) << r.out_err;
    auto at = [&model](int k) { return "model.dat line " + std::to_string(line_Of(model, "CTRL_NET_DEF 1\n", k)); };
    // Three rows joined; NCTRL = 1 asks for two.
    EXPECT_EQ(r.err_messages(),
              (Lines{"Error in InputOlvex::set_Nurbs_Topology:",
                     "NURBS 2D: NCTRL in Input file and size of CTRL_NET_DEF 1 do not match ",
                     "CTRL_NET_DEF 1 joins the rows of its blocks at " + at(1) + ", " + at(2) + " and " + at(3) +
                         " in file order: 3 rows, NCTRL + 1 = 2 are needed! Exit!"}))
        << r.out_err;
}

// A later NURBS_SETUP block of an ID appends its rows behind those of the
// earlier one, and a topology takes the leading rows: the earlier block is
// used, with a warning naming both lines. A later block of the other kind
// would mix curve and surface rows and is refused naming both lines.
TEST(RepeatedBlockId, NurbsSetupGivenTwiceKeepsTheEarlierBlockOrIsRefusedWhenTheKindsDiffer) {
    const std::string nurbs = example("nurbs_material/nurbs_material.dat");
    const std::string setup = block_At(nurbs, "NURBS_SETUP 1 :");
    // Other knots, which would change the patch if they were used.
    const std::string other = replaced(setup, "UKNOT = 0.0, 0.0, 1.0, 1.0", "UKNOT = 0.0, 0.0, 2.0, 2.0");
    const std::string kept = replaced(nurbs, setup, setup + other);
    RunResult r = run_olvex_on(kept, "model.dat");
    RunResult reference = run_olvex_on(nurbs, "model.dat");
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    ASSERT_EQ(reference.exit_status, 0) << reference.out_err;
    const std::string first = "model.dat line " + std::to_string(line_Of(kept, "NURBS_SETUP 1 :", 1));
    const std::string second = "model.dat line " + std::to_string(line_Of(kept, "NURBS_SETUP 1 :", 2));
    EXPECT_EQ(r.err_messages(), (Lines{"Warning in InputOlvex::set_Nurbs_Setup:",
                                       "NURBS_SETUP 1 is given twice (" + first + " and " + second +
                                           "): the earlier block (" + first + ") is used."}))
        << r.out_err;
    for (const char* file : {"out.post.res", "MatNonLinElastNurbs2D_S11_E11_E22_Rel.m",
                                    "MatNonLinElastNurbs2D_S22_E11_E22_Rel.m", "MatNonLinElastNurbs2D_S12_E12_Rel.m"}) {
        ASSERT_TRUE(reference.has_file(file)) << file;
        EXPECT_EQ(r.file(file), reference.file(file)) << file;
    }

    const std::string curve = "NURBS_SETUP 1 : NURBS_SETUP_1D\n  RDIM = 3  NCTRL = 1  PDEG = 1\n"
                              "  UKNOT = 0.0, 0.0, 1.0, 1.0\n\n";
    const std::string mixed = replaced(nurbs, setup, setup + curve);
    RunResult m = run_olvex_on(mixed, "model.dat");
    EXPECT_EQ(m.exit_status, 255) << m.out_err;
    const std::string places = "model.dat line " + std::to_string(line_Of(mixed, "NURBS_SETUP 1 :", 1)) +
                               " and model.dat line " + std::to_string(line_Of(mixed, "NURBS_SETUP 1 :", 2));
    EXPECT_EQ(m.err_messages(),
              (Lines{"Error in InputOlvex::set_Nurbs_Setup:",
                     "NURBS_SETUP 1 is given twice (" + places +
                         "): a NURBS_SETUP_2D block and a NURBS_SETUP_1D block of one ID would mix their rows! Exit!"}))
        << m.out_err;
}

// A block without an ID that may stand once only.
TEST(RepeatedBlockId, SecondProblemBlockIsRefused) {
    const std::string truss = example("truss/truss.dat");
    RunResult r = run_olvex_on(truss + "\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n", "model.dat");
    EXPECT_EQ(r.exit_status, 255) << r.out_err;
    const Lines err = r.err_messages();
    ASSERT_GE(err.size(), 2u) << r.out_err;
    EXPECT_EQ(Lines(err.begin(), err.begin() + 2),
              (Lines{"Error in GlobalObjectManager::add_Masterjob",
                     "Masterjob of ID 1 exists already in GlobalObjectManager"}))
        << r.out_err;
}

// ----------------------------------------------------------------------------
// A reference that finds nothing: the registry's lines first, then the field
// (or element node list), its block and line, and for a solver the type the
// field takes; a masterjob that names no problem says why.
TEST(FailedReference, NamesTheFieldItsBlockAndLine) {
    const std::string truss = example("truss/truss.dat");
    const std::string bad_node = replaced(truss, "NEL 1 1 1 1 2", "NEL 1 1 1 1 -2");
    // An eigenvalue analysis naming the truss's LDL solver as its eigen-solver.
    const std::string eigen = replaced(truss, "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n",
                                       "PC-ANALYSIS 1 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 1  NUM_ROOT = 2\n");
    const std::string wrong_kind = replaced(truss, "SOLVER = PC-SOLVER 1", "SOLVER = BC-DIRICHLET 1");
    const std::string wrong_type = replaced(truss, "STA_GEO_LIN", "STA_LIN");
    const std::string load_node = replaced(truss, "  NODE 3 D1 = 0.0", "  NODE 8 D1 = 0.0");
    const std::string master_node =
        replaced(truss, "LD-NODE 1 TYPE", "BC-DIRICHLET 2 : RBE\n  MASTERNODE = NODE 9 DOFS = DISP_X NODES = 1, 2\n\nLD-NODE 1 TYPE");
    const std::string traced = replaced(example("snap-through/snap-through.dat"), "TRACED_NODE = 3", "TRACED_NODE = 30");
    const std::string chamber = replaced(example("cushion/cushion.dat"), "  TOP = 1\n", "  TOP = 7\n");
    const std::string pattern =
        replaced(example("cutting_pattern/cylinder_strip.dat"), "PATTERN = PART 1, 2", "PATTERN = PART 1, 9");
    // The reduction names the chain's skyline solver as its eigen-solver.
    const std::string reduction = replaced(example("reduced-model/truss_chain.dat"), "EIGEN_SOLVER = PC-SOLVER 2",
                                           "EIGEN_SOLVER = PC-SOLVER 1");
    const std::string design_part =
        replaced(example("design_plate/design_plate.dat"), "  DE-EL 2  1 1  DE-NODES", "  DE-EL 2  4 1  DE-NODES");
    const std::string temperature_part = replaced(example("solids_thermal/solids_thermal.dat"),
                                                  "INTERPOLATE_PART = 1, 2", "INTERPOLATE_PART = 1, 5");
    const std::string temperature_node = replaced(example("solids_thermal/solids_thermal.dat"),
                                                  "  NODE = 1 LAYER = 1 VAL = 100.0", "  NODE = 99 LAYER = 1 VAL = 100.0");
    const std::string surface_node = replaced(example("contact/contact.dat"), "SURFACE 1 : NODE\n  2\n", "SURFACE 1 : NODE\n  9\n");
    const std::string sensor_node = replaced(example("state-space/chain.dat"), "  NODE 3 D1 = 1.0\n", "  NODE 30 D1 = 1.0\n");
    const std::string geodesic_end =
        replaced(example("geodesic/quarter_cylinder.dat"), "NODE_J = 625", "NODE_J = 6250");
    using olvex_test::at;
    using olvex_test::with;
    const auto missing = olvex_test::registry_Missing;
    const std::vector<olvex_test::FirstLinesCase> cases = {
        {"element node", bad_node,
         {"Error in GlobalObjectManager::get_Node_Of_Id:", "Node of ID -2 does not not exist!",
          "The node list of NEL 1 (" + at(bad_node, "NEL 1 ") + ") names node -2, which no block defines! Exit!"}},
        {"EIGEN_SOLVER naming a linear solver", eigen,
         {"Error in GlobalObjectManager::get_SolverEigen_Of_Id:", "SolverEigen of ID 1 does not not exist!",
          "Field 'EIGEN_SOLVER' of PC-ANALYSIS 1 (" + at(eigen, "PC-ANALYSIS 1 :") +
              ") names PC-SOLVER 1 and takes a solver of type EIGEN_SUBSPACE_IT: PC-SOLVER 1 (" +
              at(eigen, "PC-SOLVER 1 :") + ") is of type SANDIA_LDL! Exit!"}},
        // Refused where the field is read, before the problem block.
        {"SOLVER naming a BC-DIRICHLET block", wrong_kind,
         {"Error in InputBasis::refuse_Reference_Kind:",
          "Field 'SOLVER' of PC-ANALYSIS 1 (" + at(wrong_kind, "SOLVER = BC-DIRICHLET") +
              ") names BC-DIRICHLET 1 but takes PC-SOLVER! Exit!"}},
        {"unknown analysis type", wrong_type,
         {"Error in GlobalObjectManager::add_Masterjob", "Pointer of Masterjob not valid! Check input!", "Exit!",
          "MASTERJOB = PC-ANALYSIS 1 (" + at(wrong_type, "MASTERJOB") + "): PC-ANALYSIS 1 (" +
              at(wrong_type, "PC-ANALYSIS 1 :") +
              ") was not read: no PC-ANALYSIS type accepts the block; check its type 'STA_LIN' and its fields! "
              "Exit!"}},
        {"LD-NODE record", load_node,
         with(missing("Node", 8), "The NODE record of LD-NODE 1 (" + at(load_node, "NODE 8 D1") +
                                      ") names node 8, which no block defines! Exit!")},
        {"RBE master node", master_node,
         with(missing("Node", 9), "Field 'MASTERNODE' of BC-DIRICHLET 2 (" + at(master_node, "MASTERNODE") +
                                      ") names node 9, which no block defines! Exit!")},
        {"TRACED_NODE", traced,
         with(missing("Node", 30), "Field 'TRACED_NODE' of PC-ANALYSIS 1 (" + at(traced, "PC-ANALYSIS 1 :") +
                                       ") names node 30, which no block defines! Exit!")},
        {"chamber TOP", chamber,
         with(missing("Part", 7), "Field 'TOP' of EL-CHAMBER 1 (" + at(chamber, "EL-CHAMBER 1") +
                                      ") names EL-PART 7, which no block defines! Exit!")},
        {"cutting PATTERN", pattern,
         with(missing("Part", 9), "Field 'PATTERN' of PC-ANALYSIS 2 (" + at(pattern, "PC-ANALYSIS 2 :") +
                                      ") names EL-PART 9, which no block defines! Exit!")},
        {"reduction EIGEN_SOLVER", reduction,
         with(missing("SolverEigen", 1),
              "Field 'EIGEN_SOLVER' of PC-MODEL_ORDER_REDUCTION 1 (" + at(reduction, "PC-MODEL_ORDER_REDUCTION 1 :") +
                  ") names PC-SOLVER 1 and takes a solver of type EIGEN_SUBSPACE_IT: PC-SOLVER 1 (" +
                  at(reduction, "PC-SOLVER 1 :") + ") is of type CROUT_SKYLINE! Exit!")},
        {"design element part", design_part,
         with(missing("Part", 4), "The part field of DE-EL 2 (" + at(design_part, "DE-EL 2  4") +
                                      ") names EL-PART 4, which no block defines! Exit!")},
        {"temperature NODE line", temperature_node,
         with(missing("Node", 99), "The NODE line of LD-ELEM 2 (" + at(temperature_node, "NODE = 99") +
                                       ") names node 99, which no block defines! Exit!")},
        {"SURFACE node", surface_node,
         with(missing("Node", 9), "The node list of SURFACE 1 (" + at(surface_node, "SURFACE 1 : NODE") +
                                      ") names node 9, which no block defines! Exit!")},
        {"CONTROL-SENS node", sensor_node,
         with(missing("Node", 30), "The NODE entry of CONTROL-SENS 1 (" + at(sensor_node, "TYPE = NODE_DISP") +
                                       ") names node 30, which no block defines! Exit!")},
        {"geodesic NODE_J", geodesic_end,
         with(missing("Node", 6250), "Field 'NODE_J' of PC-ANALYSIS 1 (" + at(geodesic_end, "PC-ANALYSIS 1 :") +
                                         ") names node 6250, which no block defines! Exit!")},
        {"temperature INTERPOLATE_PART", temperature_part,
         with(missing("Part", 5), "Field 'INTERPOLATE_PART' of LD-ELEM 2 (" + at(temperature_part, "LD-ELEM 2\n") +
                                      ") names EL-PART 5, which no block defines! Exit!")},
    };
    olvex_test::expect_Refused_With(cases);
}

// ----------------------------------------------------------------------------
// A real, or digits beyond the int range, where an integer field is read:
// the field, its text and its line are named, not the fields after it
// reported missing. Counts read from a real on purpose keep doing so.

TEST(IntegerFieldAsReal, IsRefusedNamingTheFieldItsTextAndLine) {
    const std::string snap = example("snap-through/snap-through.dat");
    const std::string catenoid = example("formfinding/catenoid.dat");
    const std::string roof = example("shell_roof/shell_roof.dat");
    const std::string truss = example("truss/truss.dat");
    const std::string plate = example("design_plate/design_plate.dat");
    const std::string design_line = "  DE-EL 2  1 1  DE-NODES 2 5 4 6";
    struct Case {
        const char* what;
        std::string input;
        std::string line_text;  // the text of the line at fault, to find its number
        std::string field;
        std::string text;
        bool out_of_range;
    };
    const Case cases[] = {
        {"NUM_STEP with an exponent", replaced(snap, "NUM_STEP = 60", "NUM_STEP = 2e1"), "NUM_STEP = 2e1",
         "NUM_STEP", "2e1", false},
        {"FORMFINDING_STEP with a point", replaced(catenoid, "FORMFINDING_STEP = 60", "FORMFINDING_STEP = 5.0"),
         "FORMFINDING_STEP = 5.0", "FORMFINDING_STEP", "5.0", false},
        {"MAX_ITER_EQUILIBRIUM beyond the int range",
         replaced(snap, "MAX_ITER_EQUILIBRIUM = 30", "MAX_ITER_EQUILIBRIUM = 2147483648"),
         "MAX_ITER_EQUILIBRIUM = 2147483648", "MAX_ITER_EQUILIBRIUM", "2147483648", true},
        {"shell EAS with a point", replaced(roof, "EAS = 4, 0, 1", "EAS = 4.0, 0, 1"), "EAS = 4.0", "EAS", "4.0",
         false},
        {"a later value of the shell EAS list", replaced(roof, "EAS = 4, 0, 1", "EAS = 4, 0, 1.5"), "EAS = 4, 0, 1.5",
         "EAS", "1.5", false},
        {"EL-PART ID with a point", replaced(truss, "EL-PART 1 NAME", "EL-PART 1.0 NAME"), "EL-PART 1.0", "EL-PART",
         "1.0", false},
        {"a node of an element line", replaced(truss, "  NEL 3 1 1 1 3", "  NEL 3 1 1 1 3.0"), "NEL 3 1 1 1 3.0",
         "NEL", "3.0", false},
        // The numbers of a design-element line stand by their place: element,
        // part, property, then a patch or the design nodes.
        {"the property of a design-element line",
         replaced(plate, design_line, "  DE-EL 2  1 1.5  DE-NODES 2 5 4 6"), "DE-EL 2  1 1.5", "EL-PROP", "1.5", false},
        {"the part of a design-element line", replaced(plate, design_line, "  DE-EL 2  1.0 1  DE-NODES 2 5 4 6"),
         "DE-EL 2  1.0", "EL-PART", "1.0", false},
        {"a bare patch number of a design-element line", replaced(plate, design_line, "  DE-EL 2  1 1  3e0"),
         "DE-EL 2  1 1  3e0", "NURBS_TOP", "3e0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = run_olvex_on(c.input, "model.dat");
        EXPECT_EQ(r.exit_status, 255) << r.out_err;
        const std::string place = "'" + c.field + "' (model.dat line " + std::to_string(line_Of(c.input, c.line_text)) + ")";
        const std::string message =
            c.out_of_range
                ? "Field " + place + " takes an integer from -2147483648 to 2147483647: '" + c.text +
                      "' is out of that range! Exit!"
                : "Field " + place + " takes an integer: '" + c.text +
                      "' is a real number! Write the value without a decimal point or exponent. Exit!";
        const Lines err = r.err_messages();
        ASSERT_GE(err.size(), 2u) << r.out_err;
        EXPECT_EQ(Lines(err.begin(), err.begin() + 2),
                  (Lines{"Error in InputBasis::refuse_Integer_Text:", message}))
            << r.out_err;
        // The misleading reports of the fields after it are gone.
        EXPECT_EQ(r.out_err.find("not defined"), std::string::npos) << r.out_err;
        EXPECT_EQ(r.out_err.find("has been defined"), std::string::npos) << r.out_err;
        EXPECT_EQ(r.out_err.find("does not not exist"), std::string::npos) << r.out_err;
    }

    // The design refinement reads its counts as reals on purpose: 2.9 is 2,
    // the same mesh as ru = 2.
    RunResult two = run_olvex_on(plate, "plate.dat");
    RunResult cut = run_olvex_on(replaced(plate, "  DE-EL 1 ru = 2 rv = 2", "  DE-EL 1 ru = 2.9 rv = 2"), "plate.dat");
    ASSERT_EQ(two.exit_status, 0) << two.out_err;
    EXPECT_EQ(cut.exit_status, 0) << cut.out_err;
    EXPECT_EQ(cut.file("out.post.res"), two.file("out.post.res"));
    EXPECT_FALSE(two.file("out.post.res").empty());
}

// ----------------------------------------------------------------------------
// Input that used to leave a silent empty or partial model.

TEST(SilentModelFault, IsRefusedNamingTheNodeBlockValueAndLine) {
    const std::string truss = example("truss/truss.dat");
    const std::string snap = example("snap-through/snap-through.dat");
    const std::string strip = example("optimization/strip.dat");
    const std::string eigen = example("eigenfrequency/string.dat");

    // A support line cut after its node ID left node 3 free.
    const std::string no_dofs = replaced(truss, "  NODE 3 DISP_Z\n", "  NODE 3\n");
    // A node of no element: the load on it was dropped, all results zero.
    std::string free_node = replaced(truss, "  NODE 3 X 1000.0 Y 1000.0 Z 0.0\n",
                                     "  NODE 3 X 1000.0 Y 1000.0 Z 0.0\n  NODE 4 X 3000.0 Y 0.0 Z 0.0\n");
    free_node = replaced(free_node, "  NODE 3 D1 = 0.0", "  NODE 4 D1 = 0.0");
    // A domain of a missing element block solved an empty model.
    const std::string missing_block = replaced(truss, "ELEMENTS = EL-TOP 1", "ELEMENTS = EL-TOP 99");

    const std::vector<RefusalCase> cases = {
        {"support line without DOF", no_dofs, "Error in InputOlvex::set_BcDirichletSpcZero:",
         "BC-DIRICHLET 1: the line \"NODE 3\" names no DOF (model.dat line " +
             std::to_string(line_Of(no_dofs, "  NODE 3\n")) + ")! Exit!"},
        {"load on a node of no element", free_node, "Error in InputOlvex::set_NodeLoad:",
         "LD-NODE 1: node 4 belongs to no element, so a load on it acts on nothing (model.dat line " +
             std::to_string(line_Of(free_node, "LD-NODE 1")) + ")!"},
        {"domain of a missing element block", missing_block, "Error in InputOlvex::set_Domain:",
         "EL-DOMAIN 1 names EL-TOP block 99, which holds no elements (model.dat line " +
             std::to_string(line_Of(missing_block, "EL-DOMAIN 1")) + ")!"},
        {"NUM_STEP at the int minimum", replaced(snap, "NUM_STEP = 60", "NUM_STEP = -2147483648"),
         "Error in InputOlvex::set_analysis_sta_geo_nonlin:",
         "PC-ANALYSIS 1: NUM_STEP = -2147483648 is not valid, it must be at least 1!"},
        {"NUM_STEP 0", replaced(snap, "NUM_STEP = 60", "NUM_STEP = 0"),
         "Error in InputOlvex::set_analysis_sta_geo_nonlin:",
         "PC-ANALYSIS 1: NUM_STEP = 0 is not valid, it must be at least 1!"},
        {"MAX_STEP negative", replaced(strip, "MAX_STEP = 10", "MAX_STEP = -1"),
         "Error in InputOlvex::set_opt_convergence:",
         "OPT-CONVERGENCE 1: MAX_STEP = -1 is not valid, it must be at least 1!"},
        {"PATHCONTROL outside its set", replaced(snap, "PATHCONTROL = ARCLENGTH", "PATHCONTROL = LOAD"),
         "Error in InputOlvex::set_analysis_sta_geo_nonlin:",
         "Value 'LOAD' of 'PATHCONTROL' is not valid; allowed values: FORCE, DISPLACEMENT, ARCLENGTH, "
         "INDIRECT_DISPLACEMENT, FSI!"},
    };
    for (const RefusalCase& c : cases) expect_Refused(c);

    // NUM_ROOT is read in the eigenvalue analysis, which ends at the first fault.
    const std::string no_modes = replaced(eigen, "NUM_ROOT = 3", "NUM_ROOT = -3");
    RunResult r = run_olvex_on(no_modes, "model.dat");
    EXPECT_EQ(r.exit_status, 255) << r.out_err;
    EXPECT_TRUE(contains(r.err_messages(), "PC-ANALYSIS 1: NUM_ROOT = -3 is not valid, it must be at least 1! Exit!"))
        << r.out_err;

    // The wrong PATHCONTROL value no longer hides the fields after it.
    RunResult load = run_olvex_on(replaced(snap, "PATHCONTROL = ARCLENGTH", "PATHCONTROL = LOAD"), "model.dat");
    EXPECT_EQ(load.out_err.find("not defined"), std::string::npos) << load.out_err;
}

// ----------------------------------------------------------------------------
// Rotations in a node record, as a rigid body's master node writes them.

TEST(NodeRotations, ReadBackAndLeaveANodeWithoutRotationsAlone) {
    const std::string truss = example("truss/truss.dat");
    const std::string node = "  NODE 1 X 0.0    Y 0.0    Z 0.0\n";
    RunResult plain = run_olvex_on(truss, "truss.dat");
    RunResult rotated = run_olvex_on(
        replaced(truss, node, node + "    DOF = ROT_X  DISP = 0.5\n    DOF = ROT_Y  UPD_REF = 0.0  DISP = 0.25\n"),
        "truss.dat");
    ASSERT_EQ(plain.exit_status, 0) << plain.out_err;
    EXPECT_EQ(rotated.exit_status, 0) << rotated.out_err;
    // The truss has no rotations: the restored values change nothing.
    EXPECT_EQ(rotated.file("out.post.res"), plain.file("out.post.res"));
    EXPECT_FALSE(plain.file("out.post.res").empty());
}

// ----------------------------------------------------------------------------
// Part 0 is a part like any other; node and element 0 stay refused.

TEST(PartZero, IsAcceptedAndColouredWhileNodeAndElementZeroAreRefused) {
    const std::string truss = example("truss/truss.dat");
    std::string part0 = replaced(truss, "EL-PART 1 NAME = truss", "EL-PART 0 NAME = roof");
    part0 = replaced(part0, "  NEL 1 1 1 1 2\n  NEL 2 1 1 2 3\n  NEL 3 1 1 1 3\n",
                     "  NEL 1 0 1 1 2\n  NEL 2 0 1 2 3\n  NEL 3 0 1 1 3\n");
    RunResult r = run_olvex_on(part0, "truss.dat");
    EXPECT_EQ(r.exit_status, 0) << r.out_err;
    // GiD's colour of part 0.
    EXPECT_NE(r.file("out.post.msh").find("color 100 149 237"), std::string::npos) << r.file("out.post.msh");

    RunResult node0 = run_olvex_on(replaced(truss, "  NODE 3 X 1000.0", "  NODE 0 X 1000.0"), "truss.dat");
    EXPECT_EQ(node0.exit_status, 255);
    EXPECT_NE(node0.out_err.find("IDs start at 1"), std::string::npos) << node0.out_err;
    RunResult element0 = run_olvex_on(replaced(truss, "  NEL 3 1 1 1 3", "  NEL 0 1 1 1 3"), "truss.dat");
    EXPECT_EQ(element0.exit_status, 255);
    EXPECT_NE(element0.out_err.find("IDs start at 1"), std::string::npos) << element0.out_err;
    RunResult domain0 = run_olvex_on(replaced(truss, "\nEL-DOMAIN 1\n", "\nEL-DOMAIN 0\n"), "truss.dat");
    EXPECT_EQ(domain0.exit_status, 255);
}

// ----------------------------------------------------------------------------
// Text no block accepts: an error with file and line, echoed short.

TEST(UnparsedText, IsHeadedAsErrorWithLineAndEchoedShortAndEscaped) {
    const std::string truss = example("truss/truss.dat");
    std::string junk = "JUNK";
    junk += '\0';
    junk += "AFTER";
    junk += std::string(10 * 1024 * 1024, 'x');
    const std::string input = truss + "\n" + junk + "\n";
    RunResult r = run_olvex_on(input, "truss.dat");
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_LT(r.out_err.size(), 10u * 1024u) << r.out_err.substr(0, 2000);
    const Lines err = r.err_messages();
    const int line = 1 + static_cast<int>(std::count(truss.begin(), truss.end(), '\n')) + 1;
    const Lines expected = {"Error in InputBasis::check_For_Complete_Parse:",
                            "The following input block has not been successfully parsed:",
                            "truss.dat line " + std::to_string(line) + ":"};
    ASSERT_GE(err.size(), 6u) << r.out_err.substr(0, 2000);
    EXPECT_EQ(Lines(err.begin(), err.begin() + 3), expected);
    EXPECT_EQ(err[3].substr(0, 13), "JUNK\\0AFTERxx") << err[3].substr(0, 40);
    // 200 characters are shown: "JUNK", the NUL and 195 more.
    EXPECT_EQ(err[4], "... (" + std::to_string(junk.size() + 1 - 200) + " more characters not shown)");
    EXPECT_EQ(err[5], "Exit!");
}

// A block that broke off no longer makes the next one's fields count twice:
// the next chamber is read, and the broken block is the text reported.
TEST(BrokenChamberBlock, IsTheBlockNamedNotTheNextOne) {
    const std::string cushion = example("cushion/cushion.dat");
    const std::string broken = "EL-CHAMBER 2 NAME = broken\n  TOP = x\n\n";
    const std::string input = replaced(cushion, "EL-CHAMBER 1 NAME = piston", broken + "EL-CHAMBER 1 NAME = piston");
    RunResult r = run_olvex_on(input, "model.dat");
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_EQ(r.out_err.find("has been defined 2 times"), std::string::npos) << r.out_err;
    const Lines err = r.err_messages();
    EXPECT_TRUE(contains(err, "model.dat line " + std::to_string(line_Of(input, "EL-CHAMBER 2")) + ":")) << r.out_err;
    EXPECT_TRUE(contains(err, "EL-CHAMBER 2 NAME = broken")) << r.out_err;
}

}  // namespace
