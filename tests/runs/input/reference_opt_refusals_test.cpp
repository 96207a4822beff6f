// Whole runs on the optimization, design, NURBS, control and regularization
// examples with one reference changed: an ID that names no block, and a
// block of another kind where the field takes one kind. Each ends with 255;
// the refusal's own lines come first, then the line that names the field,
// its block, the file and line, and what the field names.

#include "runs/input/RefusalFixtures.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using olvex_test::at;
using olvex_test::names_Nothing;
using olvex_test::registry_Missing;
using olvex_test::with;
using Case = olvex_test::FirstLinesCase;
using Lines = olvex_test::Lines;

// Short local names for the shared helpers, so that the long case tables below read mostly as
// input text and expected text.
const auto example = olvex_test::example_text;
const auto replaced = olvex_test::replaced_once;
const auto expect_Refusals = olvex_test::expect_Refused_With;

// The optimization examples with an extra line in a block: `after` stays,
// `added` follows it.
std::string added(const std::string& text, const std::string& after, const std::string& line) {
    // The replacement puts `after` back in front of `line`, so the anchor survives the edit. Both
    // texts carry their own line end: with "  RESTART_DATA_FREQ = 1\n" and "  FILTFUNC =
    // OPT-LINKFUNC 97\n" the new field gets a line of its own, and what followed the anchor
    // follows the new line.
    return replaced(text, after, after + line);
}

}  // namespace

// ----------------------------------------------------------------------------
// An ID that names no block of the kind the field takes.

TEST(OptimizationReference, MissingIdNamesTheFieldItsBlockAndLine) {
    // The base texts stay unchanged. Each variant below starts from one of them and carries one
    // reference to ID 97, so the refusal can only be matched by the field under test and no edit
    // builds on another.
    const std::string strip = example("optimization/strip.dat");
    const std::string constrained = example("optimization/constrained.dat");
    const std::string stress = example("optimization/shell_stress.dat");
    const std::string points = example("optimization/control_point.dat");
    // Header texts that mark where the expected position is taken from. For OPT-CTR and
    // OPT-RESPONSE_FCT the refusal gives the line of the block's header, not the line of the
    // field, so the same marker serves every field of the block.
    const std::string ctr = "OPT-CTR 1 :";
    const std::string respfunc = "OPT-RESPONSE_FCT 1 :";
    // The refusal of an OPT-CTR field before the naming line is added: four lines, of which only
    // the third differs from field to field. Fields looked up through a registry do not use it,
    // since their first lines have another form.
    const auto ctr_Lines = [](const std::string& message) {
        return Lines{"Error in InputOlvex::set_Output_Control:", "Error in block: OPT-CTR 1", message, "Exit!"};
    };
    // The ID is a parameter because the cases break both response 1 and response 2. For example,
    // (2, "OPT-BOUND 97 does not exist!") gives the heading, "Error while parsing OPT-RESPONSE_FCT
    // 2", the message and "Exit!".
    const auto response_Lines = [](int id, const std::string& message) {
        return Lines{"Error in InputOlvex::set_respfunc:",
                     "Error while parsing OPT-RESPONSE_FCT " + std::to_string(id), message, "Exit!"};
    };
    // Unlike the two helpers above, this one has no line naming the block: OPT-VAR refusals go
    // from the heading straight to the message. The block is therefore known only from the naming
    // line that the case adds at the end.
    const auto variable_Lines = [](const std::string& message) {
        return Lines{"Error in InputOlvex::set_opt_des_var_nodepos:", message, "Exit!"};
    };

    // OBJ and CON are refused with the same message about OPT-RESPONSE_FCT 97, so only the naming
    // line tells the two fields apart.
    const std::string obj = replaced(strip, "OBJ = OPT-RESPONSE_FCT 1", "OBJ = OPT-RESPONSE_FCT 97");
    // CON is edited in the constrained example, where it names response 2; the OBJ reference
    // beside it keeps its valid ID.
    const std::string con = replaced(constrained, "CON = OPT-RESPONSE_FCT 2", "CON = OPT-RESPONSE_FCT 97");
    const std::string line_search = replaced(strip, "LINE_SEARCH = OPT-LINE_SEARCH 1", "LINE_SEARCH = OPT-LINE_SEARCH 97");
    const std::string convergence =
        replaced(strip, "CONVERGENCE_CONTROL = OPT-CONVERGENCE 1", "CONVERGENCE_CONTROL = OPT-CONVERGENCE 97");
    // The RESTART that starts the next line is part of the match, so the edit hits the DOMAIN
    // field of OPT-CTR 1 and not a DOMAIN field of some other block.
    const std::string domain = replaced(strip, "  DOMAIN = EL-DOMAIN 1\n  RESTART", "  DOMAIN = EL-DOMAIN 97\n  RESTART");
    // The field is added below the block's header, so the header line that the refusal reports
    // keeps its number.
    const std::string filter = added(strip, "  RESTART_DATA_FREQ = 1\n", "  FILTFUNC = OPT-LINKFUNC 97\n");
    // The first entry of the list, PC-OUT 1, stays valid. The expected line names PC-OUT 97 alone,
    // which shows that list entries are checked one by one and that the faulty one is reported,
    // not the whole list.
    const std::string output = replaced(strip, "  RESTART_DATA_FREQ = 1\n  OUTPUT = PC-OUT 1\n",
                                        "  RESTART_DATA_FREQ = 1\n  OUTPUT = PC-OUT 1, 97\n");
    const std::string regularization =
        added(strip, "  RESTART_DATA_FREQ = 1\n", "  REGULARIZATION = EL-REGULARIZATION 97\n");
    const std::string space_bounds = added(strip, "  RESTART_DATA_FREQ = 1\n", "  DESIGN_SPACE_BOUNDS = ND-SET 97\n");
    const std::string desvar = replaced(strip, "DESVAR = OPT-VAR 1", "DESVAR = OPT-VAR 97");
    // The DESVAR in front ties the match to the ANALYSIS field of the response function, as other
    // blocks can name PC-ANALYSIS 1 too.
    const std::string analysis = replaced(strip, "DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 1",
                                          "DESVAR = OPT-VAR 1  ANALYSIS = PC-ANALYSIS 97");
    // The DESVAR that follows on the same line picks the DOMAIN field of response 1, the response
    // expected in the naming line.
    const std::string mass_domain = replaced(constrained, "DOMAIN = EL-DOMAIN 1  DESVAR", "DOMAIN = EL-DOMAIN 97  DESVAR");
    // This field belongs to response 2, so both the "Error while parsing" line and the header
    // marker in its case must carry the ID 2.
    const std::string bound = replaced(constrained, "BOUND = OPT-BOUND 2", "BOUND = OPT-BOUND 97");
    const std::string state = replaced(stress, "STATE_DERIVATIVE = OPT-STATE_DERIVATIVE 1",
                                       "STATE_DERIVATIVE = OPT-STATE_DERIVATIVE 97");
    // Here the field itself changes, not just its ID: ELEMENTS takes the place of DOMAIN, so that
    // response 2 picks its elements through an EL-SET.
    const std::string elements = replaced(stress, "ANALYSIS = PC-ANALYSIS 1  DOMAIN = EL-DOMAIN 1",
                                          "ANALYSIS = PC-ANALYSIS 1  ELEMENTS = EL-SET 97");
    // ANALYSIS = PC-ANALYSIS 1 stands in two blocks of this example. Followed by DOMAIN it belongs
    // to response 2, as in the variant above; followed by ETA it belongs to OPT-STATE_DERIVATIVE
    // 1, which is the one wanted here.
    const std::string derivative_analysis =
        replaced(stress, "ANALYSIS = PC-ANALYSIS 1  ETA = 1e-8", "ANALYSIS = PC-ANALYSIS 97  ETA = 1e-8");
    // OPT-VAR refusals give the line of the TYPE entry and not the block's header. The marker in
    // the case is therefore the entry as it reads after the edit, "TYPE = NODE 97".
    const std::string var_node = replaced(strip, "TYPE = NODE 3 SUBTYPE", "TYPE = NODE 97 SUBTYPE");
    // The match runs on to BOUND, so the whole entry for node 3 is rewritten in one piece and
    // keeps its direction and its bound; only the kind and ID after TYPE change.
    const std::string var_set = replaced(strip, "TYPE = NODE 3 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0 BOUND",
                                         "TYPE = ND-SET 97 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0 BOUND");
    // Two entries end in the same BOUND text, one for node 2 and one for node 3. The start of the
    // node 3 entry is part of the match, so the bound changed is the one on the line before it.
    // That is why the case expects the position of "TYPE = NODE 2".
    const std::string var_bound =
        replaced(strip, "D3 = 0.0 BOUND = OPT-BOUND 1\n  TYPE = NODE 3", "D3 = 0.0 BOUND = OPT-BOUND 97\n  TYPE = NODE 3");
    // The direction given by D1 to D3 is replaced by a subtype that takes DIR_SET, and BOUND is
    // dropped with it. The set is then the only reference left in the entry besides node 3, which
    // is valid.
    const std::string var_dir_set =
        replaced(strip, "TYPE = NODE 3 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0 BOUND = OPT-BOUND 1",
                 "TYPE = NODE 3 SUBTYPE = NDIR DIR_SET = ND-SET 97");
    // The same entry as in the variant above, with the PLANE subtype. This subtype also prints a
    // warning ahead of the refusal, so its case spells out all lines instead of using
    // variable_Lines.
    const std::string var_plane_set =
        replaced(strip, "TYPE = NODE 3 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0 BOUND = OPT-BOUND 1",
                 "TYPE = NODE 3 SUBTYPE = PLANE PLANE_SET = ND-SET 97");
    // The anchor covers the entries of nodes 2 and 3, so the new entry becomes the last of the
    // three. It is written without a space after the equals sign, and the marker in its case has
    // to repeat that spelling exactly.
    const std::string var_load = added(strip, "D3 = 0.0 BOUND = OPT-BOUND 1\n  TYPE = NODE 3 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0 BOUND = OPT-BOUND 1\n",
                                       "  TYPE =LD-NODE 97\n");
    // Point 4 is valid and 97 is not, so the refusal has to come from the second entry of the
    // list. The marker in the case stops before the numbers and so does not depend on them.
    const std::string var_point = replaced(points, "TYPE = CTRLPT 4 SUBTYPE", "TYPE = CTRLPT 4, 97 SUBTYPE");
    // The traced node is looked up when the response is first evaluated.
    const std::string traced =
        replaced(example("optimization/displacement.dat"), "NODE = 2  DOF = DISP_X", "NODE = 97  DOF = DISP_X");

    // Each case holds a label, the changed input and the lines expected first in the output. Where
    // the lookup goes through a registry, the opening lines name an internal type such as
    // LineSearchBasis, while the naming line uses the input's own words, such as OPT-LINE_SEARCH
    // 97. The traced node is the odd one: its last line speaks of the domain of PC-ANALYSIS 1,
    // since the node is sought there and not among blocks.
    const std::vector<Case> cases = {
        {"OPT-CTR OBJ", obj,
         with(ctr_Lines("OPT-RESPONSE_FCT with ID 97 does not exist!"),
              names_Nothing("Field 'OBJ'", "OPT-CTR 1", at(obj, ctr), "OPT-RESPONSE_FCT 97"))},
        {"OPT-CTR CON", con,
         with(ctr_Lines("OPT-RESPONSE_FCT with ID 97 does not exist!"),
              names_Nothing("Field 'CON'", "OPT-CTR 1", at(con, ctr), "OPT-RESPONSE_FCT 97"))},
        {"OPT-CTR LINE_SEARCH", line_search,
         with(registry_Missing("LineSearchBasis", 97),
              names_Nothing("Field 'LINE_SEARCH'", "OPT-CTR 1", at(line_search, ctr), "OPT-LINE_SEARCH 97"))},
        {"OPT-CTR CONVERGENCE_CONTROL", convergence,
         with(registry_Missing("OptConvergence", 97),
              names_Nothing("Field 'CONVERGENCE_CONTROL'", "OPT-CTR 1", at(convergence, ctr), "OPT-CONVERGENCE 97"))},
        {"OPT-CTR DOMAIN", domain,
         with(ctr_Lines("EL-DOMAIN 97 does not exist!"),
              names_Nothing("Field 'DOMAIN'", "OPT-CTR 1", at(domain, ctr), "EL-DOMAIN 97"))},
        {"OPT-CTR FILTFUNC", filter,
         with(ctr_Lines("Filter function of ID 97 does not exist!"),
              names_Nothing("Field 'FILTFUNC'", "OPT-CTR 1", at(filter, ctr), "OPT-LINKFUNC 97"))},
        {"OPT-CTR OUTPUT, the second of a list", output,
         with(ctr_Lines("Output block with ID97 specified at parameter 'OUTPUT' not valid!"),
              names_Nothing("Field 'OUTPUT'", "OPT-CTR 1", at(output, ctr), "PC-OUT 97"))},
        {"OPT-CTR REGULARIZATION", regularization,
         with(ctr_Lines("EL-REGULARIZATION block with ID97 specified at parameter 'REGULARIZATION' not valid!"),
              names_Nothing("Field 'REGULARIZATION'", "OPT-CTR 1", at(regularization, ctr), "EL-REGULARIZATION 97"))},
        // The message holds line ends of its own.
        {"OPT-CTR DESIGN_SPACE_BOUNDS", space_bounds,
         {"Error in InputOlvex::set_Output_Control:", "Error in block: OPT-CTR 1", "DESIGN_SPACE_BOUNDS: ",
          "Node-set of ID 97 does not exist! ", "", "Exit!",
          names_Nothing("Field 'DESIGN_SPACE_BOUNDS'", "OPT-CTR 1", at(space_bounds, ctr), "ND-SET 97")}},
        {"OPT-RESPONSE_FCT DESVAR", desvar,
         with(response_Lines(1, "OPT-VAR 97 does not exist!"),
              names_Nothing("Field 'DESVAR'", "OPT-RESPONSE_FCT 1", at(desvar, respfunc), "OPT-VAR 97"))},
        {"OPT-RESPONSE_FCT ANALYSIS", analysis,
         with(response_Lines(1, "Analysis ID not valid!"),
              names_Nothing("Field 'ANALYSIS'", "OPT-RESPONSE_FCT 1", at(analysis, respfunc), "PC-ANALYSIS 97"))},
        {"OPT-RESPONSE_FCT DOMAIN", mass_domain,
         with(response_Lines(1, "DOMAIN 97 does not exist!"),
              names_Nothing("Field 'DOMAIN'", "OPT-RESPONSE_FCT 1", at(mass_domain, respfunc), "EL-DOMAIN 97"))},
        {"OPT-RESPONSE_FCT BOUND", bound,
         with(response_Lines(2, "OPT-BOUND 97 does not exist!"),
              names_Nothing("Field 'BOUND'", "OPT-RESPONSE_FCT 2", at(bound, "OPT-RESPONSE_FCT 2 :"), "OPT-BOUND 97"))},
        {"OPT-RESPONSE_FCT STATE_DERIVATIVE", state,
         with(response_Lines(2, "State Derivative ID not valid!"),
              names_Nothing("Field 'STATE_DERIVATIVE'", "OPT-RESPONSE_FCT 2", at(state, "OPT-RESPONSE_FCT 2 :"),
                         "OPT-STATE_DERIVATIVE 97"))},
        {"OPT-RESPONSE_FCT ELEMENTS", elements,
         with(response_Lines(2, "EL-SET 97 does not exist!"),
              names_Nothing("Field 'ELEMENTS'", "OPT-RESPONSE_FCT 2", at(elements, "OPT-RESPONSE_FCT 2 :"), "EL-SET 97"))},
        {"OPT-STATE_DERIVATIVE ANALYSIS", derivative_analysis,
         {"Error in InputOlvex::set_state_deriv", "Error while parsing OPT-STATE_DERIVATIVE 1", "Analysis ID not valid!",
          "Exit!",
          names_Nothing("Field 'ANALYSIS'", "OPT-STATE_DERIVATIVE 1", at(derivative_analysis, "OPT-STATE_DERIVATIVE 1 :"),
                     "PC-ANALYSIS 97")}},
        {"OPT-VAR node", var_node,
         with(registry_Missing("Node", 97),
              names_Nothing("Field 'TYPE'", "OPT-VAR 1", at(var_node, "TYPE = NODE 97"), "node 97"))},
        {"OPT-VAR node set", var_set,
         {"Error in InputOlvex::set_opt_des_var_nodepos, ND-SET 97 ", "does not exist! Exit!",
          names_Nothing("Field 'TYPE'", "OPT-VAR 1", at(var_set, "TYPE = ND-SET 97"), "ND-SET 97")}},
        {"OPT-VAR BOUND", var_bound,
         with(variable_Lines("OPT-BOUND 97 does not exist!"),
              names_Nothing("Field 'BOUND'", "OPT-VAR 1", at(var_bound, "TYPE = NODE 2"), "OPT-BOUND 97"))},
        {"OPT-VAR DIR_SET", var_dir_set,
         with(variable_Lines("ND-SET 97 not valid!"),
              names_Nothing("Field 'DIR_SET'", "OPT-VAR 1", at(var_dir_set, "TYPE = NODE 3"), "ND-SET 97"))},
        // Node 3 has one element: the warning on it comes first.
        {"OPT-VAR PLANE_SET", var_plane_set,
         {"InputOlvex::set_opt_des_var_nodepos, found only one neighboring element", "on node 3 !",
          "This is not sufficient for 'PLANE' design variable on that node!",
          "Error in InputOlvex::set_opt_des_var_nodepos:", "ND-SET 97 not valid!", "Exit!",
          names_Nothing("Field 'PLANE_SET'", "OPT-VAR 1", at(var_plane_set, "TYPE = NODE 3"), "ND-SET 97")}},
        {"OPT-VAR node load", var_load,
         with(variable_Lines("LD-NODE 97 does not exist!"),
              names_Nothing("Field 'TYPE'", "OPT-VAR 1", at(var_load, "TYPE =LD-NODE 97"), "LD-NODE 97"))},
        {"OPT-RESPONSE_FCT NODE", traced,
         {"Error in OptRespFuncDispBasis::init_yourself:", "OptRespFuncDispBasis::init_yourself:",
          "invalid number of target nodes found.",
          "Field 'NODE' of OPT-RESPONSE_FCT 1 (" + at(traced, respfunc) +
              ") names node 97, which is no node of the domain of PC-ANALYSIS 1! Exit!"}},
        {"OPT-VAR control point", var_point,
         with(registry_Missing("CtrlPt", 97),
              names_Nothing("Field 'TYPE'", "OPT-VAR 1", at(var_point, "TYPE = CTRLPT"), "control point 97"))},
    };
    expect_Refusals(cases);
}

// All five cases change the state-space chain. Four of them break a field of the control problem
// and expect the line of its header; the actuator case breaks a list entry and expects the line of
// that entry.
TEST(ControlReference, MissingIdNamesTheFieldItsBlockAndLine) {
    const std::string chain = example("state-space/chain.dat");
    // This header has no colon after the ID. The line end closes it instead, so the marker cannot
    // match the start of a longer ID such as 10.
    const std::string problem = "PC-CONTROLPROBLEM 1\n";
    // These refusals take two lines before the naming line, with "Exit!" at the end of the second
    // one and not on a line of its own.
    const char* heading = "Error in InputOlvex::set_controlled_analysis:";
    // The CONTROL field on the next line is part of the match and ties it to the ANALYSIS field of
    // the control problem.
    const std::string analysis = replaced(chain, "ANALYSIS = PC-ANALYSIS 1\n  CONTROL", "ANALYSIS = PC-ANALYSIS 97\n  CONTROL");
    const std::string reduction = replaced(chain, "MODEL_REDUCTION = PC-MODEL_ORDER_REDUCTION 1",
                                           "MODEL_REDUCTION = PC-MODEL_ORDER_REDUCTION 97");
    // The SENSORS line comes along unchanged because OUTPUT = PC-OUT 1 alone would not say which
    // block's output is meant.
    const std::string output = replaced(chain, "SENSORS = CONTROL-SENS 1\n  OUTPUT = PC-OUT 1",
                                        "SENSORS = CONTROL-SENS 1\n  OUTPUT = PC-OUT 97");
    // C_OPT_ALGORITHM goes with CONTROL = C_OPT, so the control type changes along with the field
    // and the model reduction is taken out. OBJ_LIMIT and UPD_DUR are given valid numbers, so that
    // the run stops on the reference to OPT-CTR 97 and not on one of them.
    const std::string optimizer =
        replaced(chain, "CONTROL = STATE_SPACE\n  MODEL_REDUCTION = PC-MODEL_ORDER_REDUCTION 1",
                 "CONTROL = C_OPT\n  C_OPT_ALGORITHM = OPT-CTR 97  OBJ_LIMIT = 1.0  UPD_DUR = 0.1");
    // The header is part of the match, so the first entry of CONTROL-ACT 1 is the one changed. The
    // refusal is expected on the TYPE line, one line below that header.
    const std::string actuator = replaced(chain, "CONTROL-ACT 1\n  TYPE = LD-NODE 2", "CONTROL-ACT 1\n  TYPE = LD-NODE 97");
    // The first four refusals share the heading of the control problem. The load of the actuator
    // is looked up in the registry of node loads, so its opening lines name NodeLoad instead.
    const std::vector<Case> cases = {
        {"ANALYSIS", analysis,
         {heading, "Analysis with ID 97 does not exist! Exit!",
          names_Nothing("Field 'ANALYSIS'", "PC-CONTROLPROBLEM 1", at(analysis, problem), "PC-ANALYSIS 97")}},
        {"MODEL_REDUCTION", reduction,
         {heading, "Model Reduction with ID 97 does not exist! Exit!",
          names_Nothing("Field 'MODEL_REDUCTION'", "PC-CONTROLPROBLEM 1", at(reduction, problem),
                     "PC-MODEL_ORDER_REDUCTION 97")}},
        {"OUTPUT", output,
         {heading, "Output object with ID 97 does not exist! Exit!",
          names_Nothing("Field 'OUTPUT'", "PC-CONTROLPROBLEM 1", at(output, problem), "PC-OUT 97")}},
        {"C_OPT_ALGORITHM", optimizer,
         {heading, "OptProblem with ID 97 does not exist! Exit!",
          names_Nothing("Field 'C_OPT_ALGORITHM'", "PC-CONTROLPROBLEM 1", at(optimizer, problem), "OPT-CTR 97")}},
        {"CONTROL-ACT load", actuator,
         with(registry_Missing("NodeLoad", 97),
              names_Nothing("Field 'TYPE'", "CONTROL-ACT 1", at(actuator, "TYPE = LD-NODE 97"), "LD-NODE 97"))},
    };
    expect_Refusals(cases);
}

TEST(RegularizationReference, MissingIdNamesTheFieldItsBlockAndLine) {
    const std::string laplace = example("regularization/regularization.dat");
    // Both the LAPLACE and the MSR form of the block start with this text, so one marker serves
    // every case of this test.
    const std::string block = "EL-REGULARIZATION 1 :";
    // The node sets are refused under this heading whichever form follows. The domain is refused
    // by the code of the chosen form, so its heading differs: the LAPLACE one begins with "ERROR"
    // in capitals, and that spelling is part of the expected text.
    const std::string set_heading = "Error in InputOlvex::set_Regularization:";
    // Only the third of the four sets is changed, from 3 to 97. The sets around it are valid, and
    // the naming line must give ND-SET 97 and none of the others.
    const std::string lines = replaced(laplace, "LINE_NODES = ND-SET 1, 2, 3, 4", "LINE_NODES = ND-SET 1, 2, 97, 4");
    // This refusal has the same four opening lines as the one for LINE_NODES, so only the field
    // name in the naming line separates the two cases.
    const std::string surface = replaced(laplace, "SURFACE_NODES = ND-SET 5", "SURFACE_NODES = ND-SET 97");
    // The LINE_NODES field that starts the next line ties the match to the DOMAIN field of the
    // regularization block.
    const std::string domain = replaced(laplace, "  DOMAIN = EL-DOMAIN 1\n  LINE", "  DOMAIN = EL-DOMAIN 97\n  LINE");
    // The same mesh regularized by MSR, with a solver and a load case.
    const std::string msr = replaced(
        laplace,
        "EL-REGULARIZATION 1 : LAPLACE\n  DOMAIN = EL-DOMAIN 1\n  LINE_NODES = ND-SET 1, 2, 3, 4\n"
        "  SURFACE_NODES = ND-SET 5\n  NMB_STEPS = 50\n  REL_TOLERANCE = 0.001\n  USE_SIMPLIFIED_APPROACH = 1\n"
        "  OUTPUT = PC-OUT 1\n",
        "PC-SOLVER 1 : SANDIA_LDL\nBC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X\nLD-COM 1\n  TYPE = BC-DIRICHLET 1\n"
        "EL-REGULARIZATION 1 : MSR\n  DOMAIN = EL-DOMAIN 1\n  LINE_NODES = ND-SET 1, 2, 3, 4\n"
        "  COMPCASE = LD-COM 1  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1\n");
    // The MSR cases edit the rewritten text, not the example. The solver, the support and the load
    // case put five lines ahead of the EL-REGULARIZATION header, so its position must be taken
    // from each changed MSR text; a line number from the LAPLACE text would be five too low.
    const std::string msr_case = replaced(msr, "COMPCASE = LD-COM 1", "COMPCASE = LD-COM 97");
    // SOLVER stands on the same line ahead of OUTPUT and stays valid, so the match can only be the
    // output field of the MSR block.
    const std::string msr_output = replaced(msr, "SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1", "SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 97");
    // The rewritten block keeps DOMAIN directly above LINE_NODES, which is why the edit used for
    // LAPLACE works here too. The expected heading is the MSR one.
    const std::string msr_domain = replaced(msr, "  DOMAIN = EL-DOMAIN 1\n  LINE", "  DOMAIN = EL-DOMAIN 97\n  LINE");
    const std::string msr_heading = "Error in InputOlvex::set_Regularization_MSR:";
    const std::vector<Case> cases = {
        {"LINE_NODES", lines,
         {set_heading, "Error in block: EL-REGULARIZATION 1", "NODE-SET 97 not valid!", "Exit!",
          names_Nothing("Field 'LINE_NODES'", "EL-REGULARIZATION 1", at(lines, block), "ND-SET 97")}},
        {"SURFACE_NODES", surface,
         {set_heading, "Error in block: EL-REGULARIZATION 1", "NODE-SET 97 not valid!", "Exit!",
          names_Nothing("Field 'SURFACE_NODES'", "EL-REGULARIZATION 1", at(surface, block), "ND-SET 97")}},
        {"LAPLACE DOMAIN", domain,
         {"ERROR in InputOlvex::set_Regularization_Laplace:", "Domain with ID 97 does not exist! Exit!",
          names_Nothing("Field 'DOMAIN'", "EL-REGULARIZATION 1", at(domain, block), "EL-DOMAIN 97")}},
        {"MSR DOMAIN", msr_domain,
         {msr_heading, "Domain with ID 97 does not exist! Exit!",
          names_Nothing("Field 'DOMAIN'", "EL-REGULARIZATION 1", at(msr_domain, block), "EL-DOMAIN 97")}},
        {"MSR COMPCASE", msr_case,
         {msr_heading, "Comp case with ID 97 does not exist! Exit!",
          names_Nothing("Field 'COMPCASE'", "EL-REGULARIZATION 1", at(msr_case, block), "LD-COM 97")}},
        {"MSR OUTPUT", msr_output,
         {msr_heading, "Output block with ID 97 does not exist! Exit!",
          names_Nothing("Field 'OUTPUT'", "EL-REGULARIZATION 1", at(msr_output, block), "PC-OUT 97")}},
    };
    expect_Refusals(cases);
}

// Two ways of naming a field meet here. Blocks with NAME = value fields are refused with "Field
// 'SETUP'" and the like, while the design blocks are lines of values in a fixed order, so their
// refusals describe the place, such as "The element field".
TEST(NurbsAndDesignReference, MissingIdNamesTheFieldItsBlockAndLine) {
    const std::string material = example("nurbs_material/nurbs_material.dat");
    const std::string points = example("optimization/control_point.dat");
    const std::string plate = example("design_plate/design_plate.dat");
    const char* topology = "Error in InputOlvex::set_Nurbs_Topology:";
    // The lines above SETUP are part of the match and tie it to the surface NURBS_TOP 1, which
    // uses CTRL_PTS_DEF 1.
    const std::string surface_setup =
        replaced(material, "CTRL_PTS = CTRL_PTS_DEF 1\n  CTRL_NET = AUTO\n  SETUP = NURBS_SETUP 1",
                 "CTRL_PTS = CTRL_PTS_DEF 1\n  CTRL_NET = AUTO\n  SETUP = NURBS_SETUP 97");
    // With CTRL_NET = AUTO the opening lines do not say that the points block is absent. They
    // report that NCTRL or MCTRL and the number of points do not match, and only the naming line
    // gives CTRL_PTS_DEF 97 as the cause.
    const std::string surface_points = replaced(material, "CTRL_PTS = CTRL_PTS_DEF 1\n", "CTRL_PTS = CTRL_PTS_DEF 97\n");
    // NURBS_TOP 3 is a curve. Its refusals add a line with the block and its type and end in
    // "Exit!" on a line of its own, neither of which the refusals of the surface have.
    const std::string curve_setup = replaced(material, "SETUP = NURBS_SETUP 2", "SETUP = NURBS_SETUP 97");
    const std::string curve_points = replaced(material, "CTRL_PTS = CTRL_PTS_DEF 3", "CTRL_PTS = CTRL_PTS_DEF 97");
    // As with the points block, a net that does not exist is first reported as a size that does
    // not match NCTRL; the naming line then says that CTRL_NET_DEF 97 is not there.
    const std::string net = replaced(points, "CTRL_NET = AUTO", "CTRL_NET = CTRL_NET_DEF 97");
    // A net of the six points, two rows of three.
    const std::string with_net = replaced(replaced(points, "NURBS_SETUP 1 : NURBS_SETUP_2D",
                                                   "CTRL_NET_DEF 1\n CTRLNET 1 3 5\n CTRLNET 2 4 6\n"
                                                   "NURBS_SETUP 1 : NURBS_SETUP_2D"),
                                          "CTRL_NET = AUTO", "CTRL_NET = CTRL_NET_DEF 1");
    // The net is valid here but its points block is not. The first point of the first row, 1, is
    // therefore the first lookup to fail, so the opening lines speak of CtrlPt 1 while the naming
    // line gives the real cause, CTRL_PTS_DEF 97.
    const std::string net_points = replaced(with_net, "CTRL_PTS = CTRL_PTS_DEF 2", "CTRL_PTS = CTRL_PTS_DEF 97");
    // Both blocks that NURBS_TOP 1 names exist in this variant; the fault lies one step deeper, in
    // the second row, where 6 becomes 9. The naming line therefore has a form of its own: it gives
    // the net, the point in its row and CTRL_PTS_DEF 2, which does not define that point.
    const std::string net_row = replaced(with_net, "CTRLNET 2 4 6", "CTRLNET 2 4 9");
    // The registry knows the patch as Nurbs2D, the input as NURBS_TOP. The case expects each name
    // in its own place.
    const std::string patch = replaced(points, "DE-EL 1  1 1  NURBS_TOP 1", "DE-EL 1  1 1  NURBS_TOP 97");
    // The last of the four design nodes changes from 6 to 97, so the first three are valid when
    // the refusal comes.
    const std::string design_node = replaced(plate, "DE-EL 2  1 1  DE-NODES 2 5 4 6", "DE-EL 2  1 1  DE-NODES 2 5 4 97");
    // The number after the support's own ID is the element it sits on. The marker in the case
    // includes the changed element, "DE-SUP 2  97".
    const std::string support = replaced(plate, "DE-SUP 2  1  u = 0", "DE-SUP 2  97  u = 0");
    const std::string load = replaced(plate, "DE-LOAD 3 DEAD 2", "DE-LOAD 3 DEAD 97");
    // A joint names two elements. The first stays valid, and the expected text says "The second
    // element field", so a refusal that blames the wrong one of the two does not pass.
    const std::string joint = replaced(plate, "DE-JOINT 1  1 2", "DE-JOINT 1  1 97");
    // A refinement line has no ID of its own, so the naming line speaks of "a DE-REFINEMENT line"
    // and only the position says which one it is.
    const std::string refinement = replaced(plate, "  DE-EL 2 ru = 2 rv = 2", "  DE-EL 97 ru = 2 rv = 2");
    // The opening lines of the design blocks have no "Exit!", so the one that ends the naming line
    // is the only one in those cases.
    const std::vector<Case> cases = {
        {"NURBS_TOP 2D SETUP", surface_setup,
         {topology, "NURBS_SETUP 97 does not exist",
          names_Nothing("Field 'SETUP'", "NURBS_TOP 1", at(surface_setup, "NURBS_TOP 1 :"), "NURBS_SETUP 97")}},
        {"NURBS_TOP 2D CTRL_PTS with CTRL_NET = AUTO", surface_points,
         {topology, "NURBS 2D: NCTRL or MCTRL in Input file and size of CTRL_PTS do not match ",
          names_Nothing("Field 'CTRL_PTS'", "NURBS_TOP 1", at(surface_points, "NURBS_TOP 1 :"), "CTRL_PTS_DEF 97")}},
        {"NURBS_TOP 1D SETUP", curve_setup,
         {topology, "NURBS_TOP 3 : NURBS_1D", "NURBS_SETUP 97 does not exist", "Exit!",
          names_Nothing("Field 'SETUP'", "NURBS_TOP 3", at(curve_setup, "NURBS_TOP 3 :"), "NURBS_SETUP 97")}},
        {"NURBS_TOP 1D CTRL_PTS", curve_points,
         {topology, "NURBS_TOP 3 : NURBS_1D", "CTRL_PTS_DEF 97 does not exist", "Exit!",
          names_Nothing("Field 'CTRL_PTS'", "NURBS_TOP 3", at(curve_points, "NURBS_TOP 3 :"), "CTRL_PTS_DEF 97")}},
        {"NURBS_TOP CTRL_NET", net,
         {topology, "NURBS 2D: NCTRL in Input file and size of CTRL_NET_DEF 97 do not match ",
          names_Nothing("Field 'CTRL_NET'", "NURBS_TOP 1", at(net, "NURBS_TOP 1 :"), "CTRL_NET_DEF 97")}},
        {"NURBS_TOP CTRL_PTS with a net", net_points,
         with(registry_Missing("CtrlPt", 1),
              names_Nothing("Field 'CTRL_PTS'", "NURBS_TOP 1", at(net_points, "NURBS_TOP 1 :"), "CTRL_PTS_DEF 97"))},
        {"a net row naming a point the points block lacks", net_row,
         with(registry_Missing("CtrlPt", 9),
              "Field 'CTRL_NET' of NURBS_TOP 1 (" + at(net_row, "NURBS_TOP 1 :") +
                  ") names CTRL_NET_DEF 1, whose rows name control point 9, which CTRL_PTS_DEF 2 does not define! "
                  "Exit!")},
        {"DE-EL patch", patch,
         with(registry_Missing("Nurbs2D", 97),
              names_Nothing("The NURBS_TOP field", "DE-EL 1", at(patch, "DE-EL 1  1 1  NURBS_TOP"), "NURBS_TOP 97"))},
        {"DE-EL design node", design_node,
         {"Error in InputOlvex::set_Design_Element", "DE-NODE 97 in DE-COOR is not defined",
          names_Nothing("The DE-NODES field", "DE-EL 2", at(design_node, "DE-EL 2  1 1"), "DE-NODE 97")}},
        {"DE-SUP element", support,
         {"Error in InputOlvex::set_Design_Support", "DE-EL 97 in DE-SUP is not defined",
          names_Nothing("The element field", "DE-SUP 2", at(support, "DE-SUP 2  97"), "DE-EL 97")}},
        {"DE-LOAD element", load,
         {"Error in InputOlvex::set_Design_Load", "DE-EL 97 in DE-LOAD is not defined",
          names_Nothing("The element field", "DE-LOAD 3", at(load, "DE-LOAD 3 DEAD 97"), "DE-EL 97")}},
        {"DE-JOINT element", joint,
         {"Error in InputOlvex::set_Design_Joint", "DE-EL 97 in DE-ELTOP is not defined",
          names_Nothing("The second element field", "DE-JOINT 1", at(joint, "DE-JOINT 1 "), "DE-EL 97")}},
        {"DE-REFINEMENT element", refinement,
         with(registry_Missing("DesignElement", 97),
              "The DE-EL field of a DE-REFINEMENT line (" + at(refinement, "DE-EL 97 ru") +
                  ") names DE-EL 97, which no block defines! Exit!")},
    };
    expect_Refusals(cases);
}

// ----------------------------------------------------------------------------
// A reference to a block of another kind: the field, its block and line, what
// it names and the kind it takes, where the block's field list would
// otherwise have ended there and a later field been reported missing.

TEST(OtherKindReference, NamesTheFieldAndTheKindItTakes) {
    // One row holds a single edit and the parts of the refusal that cannot be read from it. The
    // kind and ID that the field wrongly names are not stored, because the loop below takes them
    // from `to`.
    struct Row {
        const char* example;
        // The text may reach into neighbouring fields or lines where the field alone would not be
        // specific enough, as with "SENSORS = CONTROL-SENS 1\n  OUTPUT = PC-OUT 1".
        const char* from;        // the field as the example gives it
        const char* to;          // naming a block of another kind
        // The name must stand in `to` followed by " = ", with one space on each side, or the loop
        // cannot find the field. The first place found counts, so `to` must not hold a longer name
        // that ends in this one ahead of the field.
        const char* field;
        const char* block;       // with its ID
        const char* takes;
    };
    // Rows whose field the example does not offer for editing put it in the place of another one:
    // RESTART_DATA_FREQ = 1 makes way for FILTFUNC, REGULARIZATION and others. The C_OPT_ALGORITHM
    // row also switches CONTROL to C_OPT, the setting that goes with that field.
    const Row rows[] = {
        {"state-space/chain.dat", "ACTUATORS = CONTROL-ACT 1", "ACTUATORS = PC-CONTROLPROBLEM 1",
         "ACTUATORS", "PC-CONTROLPROBLEM 1", "CONTROL-ACT"},
        {"state-space/chain.dat", "SENSORS = CONTROL-SENS 1", "SENSORS = CONTROL-ACT 1",
         "SENSORS", "PC-CONTROLPROBLEM 1", "CONTROL-SENS"},
        {"state-space/chain.dat", "ANALYSIS = PC-ANALYSIS 1", "ANALYSIS = PC-MODEL_ORDER_REDUCTION 1",
         "ANALYSIS", "PC-CONTROLPROBLEM 1", "PC-ANALYSIS"},
        {"state-space/chain.dat", "MODEL_REDUCTION = PC-MODEL_ORDER_REDUCTION 1", "MODEL_REDUCTION = PC-ANALYSIS 1",
         "MODEL_REDUCTION", "PC-CONTROLPROBLEM 1",
         "PC-MODEL_ORDER_REDUCTION"},
        {"state-space/chain.dat", "SENSORS = CONTROL-SENS 1\n  OUTPUT = PC-OUT 1",
         "SENSORS = CONTROL-SENS 1\n  OUTPUT = PC-SOLVER 1", "OUTPUT", "PC-CONTROLPROBLEM 1", "PC-OUT"},
        {"state-space/chain.dat", "CONTROL = STATE_SPACE", "CONTROL = C_OPT  C_OPT_ALGORITHM = PC-ANALYSIS 1",
         "C_OPT_ALGORITHM", "PC-CONTROLPROBLEM 1", "OPT-CTR"},
        {"state-space/chain.dat", "CONTROL-ACT 1\n  TYPE = LD-NODE 2", "CONTROL-ACT 1\n  TYPE = LD-ELEM 2",
         "TYPE", "CONTROL-ACT 1", "LD-NODE"},
        {"optimization/constrained.dat", "OBJ = OPT-RESPONSE_FCT 1", "OBJ = OPT-VAR 1",
         "OBJ", "OPT-CTR 1", "OPT-RESPONSE_FCT"},
        {"optimization/constrained.dat", "CON = OPT-RESPONSE_FCT 2", "CON = OPT-BOUND 2",
         "CON", "OPT-CTR 1", "OPT-RESPONSE_FCT"},
        {"optimization/strip.dat", "LINE_SEARCH = OPT-LINE_SEARCH 1", "LINE_SEARCH = OPT-CONVERGENCE 1",
         "LINE_SEARCH", "OPT-CTR 1", "OPT-LINE_SEARCH"},
        {"optimization/strip.dat", "CONVERGENCE_CONTROL = OPT-CONVERGENCE 1", "CONVERGENCE_CONTROL = OPT-LINE_SEARCH 1",
         "CONVERGENCE_CONTROL", "OPT-CTR 1", "OPT-CONVERGENCE"},
        {"optimization/strip.dat", "  DOMAIN = EL-DOMAIN 1\n  RESTART", "  DOMAIN = EL-TOP 1\n  RESTART",
         "DOMAIN", "OPT-CTR 1", "EL-DOMAIN"},
        {"optimization/strip.dat", "RESTART_DATA_FREQ = 1", "FILTFUNC = OPT-LINE_SEARCH 1",
         "FILTFUNC", "OPT-CTR 1", "OPT-LINKFUNC"},
        {"optimization/strip.dat", "RESTART_DATA_FREQ = 1\n  OUTPUT = PC-OUT 1",
         "RESTART_DATA_FREQ = 1\n  OUTPUT = PC-SOLVER 1",
         "OUTPUT", "OPT-CTR 1", "PC-OUT"},
        {"optimization/strip.dat", "RESTART_DATA_FREQ = 1", "REGULARIZATION = EL-DOMAIN 1",
         "REGULARIZATION", "OPT-CTR 1", "EL-REGULARIZATION"},
        {"optimization/strip.dat", "RESTART_DATA_FREQ = 1", "DESIGN_SPACE_BOUNDS = EL-SET 1",
         "DESIGN_SPACE_BOUNDS", "OPT-CTR 1", "ND-SET"},
        {"optimization/strip.dat", "RESTART_DATA_FREQ = 1", "NODE_DESVARS2PRINT = ND-SET 1",
         "NODE_DESVARS2PRINT", "OPT-CTR 1", "NODE"},
        {"optimization/strip.dat", "DESVAR = OPT-VAR 1", "DESVAR = OPT-BOUND 1", "DESVAR", "OPT-RESPONSE_FCT 1", "OPT-VAR"},
        {"optimization/strip.dat", "ANALYSIS = PC-ANALYSIS 1\n  GRAD", "ANALYSIS = PC-SOLVER 1\n  GRAD",
         "ANALYSIS", "OPT-RESPONSE_FCT 1", "PC-ANALYSIS"},
        {"optimization/constrained.dat", "DOMAIN = EL-DOMAIN 1  DESVAR", "DOMAIN = EL-TOP 1  DESVAR",
         "DOMAIN", "OPT-RESPONSE_FCT 1", "EL-DOMAIN"},
        {"optimization/shell_stress.dat", "ANALYSIS = PC-ANALYSIS 1  DOMAIN = EL-DOMAIN 1",
         "ANALYSIS = PC-ANALYSIS 1  ELEMENTS = EL-DOMAIN 1", "ELEMENTS",
         "OPT-RESPONSE_FCT 2", "EL-SET"},
        {"optimization/shell_stress.dat", "STATE_DERIVATIVE = OPT-STATE_DERIVATIVE 1",
         "STATE_DERIVATIVE = PC-ANALYSIS 1", "STATE_DERIVATIVE",
         "OPT-RESPONSE_FCT 2", "OPT-STATE_DERIVATIVE"},
        {"optimization/constrained.dat", "BOUND = OPT-BOUND 2", "BOUND = OPT-VAR 1",
         "BOUND", "OPT-RESPONSE_FCT 2", "OPT-BOUND"},
        {"optimization/shell_stress.dat", "ANALYSIS = PC-ANALYSIS 1  ETA = 1e-8", "ANALYSIS = PC-SOLVER 1  ETA = 1e-8",
         "ANALYSIS", "OPT-STATE_DERIVATIVE 1", "PC-ANALYSIS"},
        {"optimization/strip.dat", "D3 = 0.0 BOUND = OPT-BOUND 1\n  TYPE = NODE 3",
         "D3 = 0.0 BOUND = OPT-RESPONSE_FCT 1\n  TYPE = NODE 3", "BOUND", "OPT-VAR 1", "OPT-BOUND"},
        {"optimization/strip.dat", "TYPE = NODE 3 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0",
         "TYPE = NODE 3 SUBTYPE = NDIR DIR_SET = EL-SET 1 D1 = 1.0 D2 = 0.0 D3 = 0.0",
         "DIR_SET", "OPT-VAR 1", "ND-SET"},
        {"optimization/strip.dat", "TYPE = NODE 3 SUBTYPE = VEC D1 = 1.0 D2 = 0.0 D3 = 0.0",
         "TYPE = NODE 3 SUBTYPE = PLANE PLANE_SET = EL-DOMAIN 1 D1 = 1.0 D2 = 0.0 D3 = 0.0",
         "PLANE_SET", "OPT-VAR 1", "ND-SET"},
        {"regularization/regularization.dat", "LINE_NODES = ND-SET 1, 2, 3, 4", "LINE_NODES = EL-SET 1",
         "LINE_NODES", "EL-REGULARIZATION 1", "ND-SET"},
        {"regularization/regularization.dat", "SURFACE_NODES = ND-SET 5", "SURFACE_NODES = EL-DOMAIN 1",
         "SURFACE_NODES", "EL-REGULARIZATION 1", "ND-SET"},
        {"regularization/regularization.dat", "SURFACE_NODES = ND-SET 5", "VOLUME_NODES = EL-TOP 1",
         "VOLUME_NODES", "EL-REGULARIZATION 1", "ND-SET"},
        {"regularization/regularization.dat", "  DOMAIN = EL-DOMAIN 1\n  LINE", "  DOMAIN = EL-TOP 1\n  LINE",
         "DOMAIN", "EL-REGULARIZATION 1", "EL-DOMAIN"},
        {"regularization/regularization.dat", "OUTPUT = PC-OUT 1", "OUTPUT = EL-DOMAIN 1",
         "OUTPUT", "EL-REGULARIZATION 1", "PC-OUT"},
        {"nurbs_material/nurbs_material.dat", "CTRL_PTS = CTRL_PTS_DEF 3", "CTRL_PTS = CTRL_NET_DEF 3",
         "CTRL_PTS", "NURBS_TOP 3", "CTRL_PTS_DEF"},
        {"nurbs_material/nurbs_material.dat", "SETUP = NURBS_SETUP 2", "SETUP = NURBS_TOP 2",
         "SETUP", "NURBS_TOP 3", "NURBS_SETUP"},
        {"nurbs_material/nurbs_material.dat", "CTRL_NET = AUTO\n  SETUP = NURBS_SETUP 1\n\nNURBS_TOP 2",
         "CTRL_NET = CTRL_PTS_DEF 1\n  SETUP = NURBS_SETUP 1\n\nNURBS_TOP 2", "CTRL_NET", "NURBS_TOP 1", "CTRL_NET_DEF"},
    };
    std::vector<Case> cases;
    for (const Row& row : rows) {
        const std::string input = replaced(example(row.example), row.from, row.to);
        // The field as written (up to its line end) and the kind and ID it names.
        const std::string to = row.to;
        // Whatever `to` holds ahead of the field is dropped. From "CONTROL = C_OPT
        // C_OPT_ALGORITHM = PC-ANALYSIS 1" with the field C_OPT_ALGORITHM, "C_OPT_ALGORITHM =
        // PC-ANALYSIS 1" is left. If the field were not in `to`, find would give npos and substr
        // would throw std::out_of_range.
        std::string field_text = to.substr(to.find(std::string(row.field) + " = "));
        // Lines after the field's own are cut off: "ANALYSIS = PC-SOLVER 1\n  GRAD" becomes
        // "ANALYSIS = PC-SOLVER 1". Without a line end, find gives npos and the whole text is
        // kept.
        field_text = field_text.substr(0, field_text.find('\n'));
        // Reading starts behind the first "= ", which is the field's own, since the text begins
        // with the field name.
        std::istringstream words(field_text.substr(field_text.find("= ") + 2));
        std::string kind, id;
        // The words are split at blanks, so later fields on the same line do no harm: "PC-SOLVER 1
        // ETA = 1e-8" gives the kind PC-SOLVER and the ID 1, and the rest is left unread.
        words >> kind >> id;
        // The refusal has two lines, and its position is that of the field text itself, not of the
        // block's header. The OBJ row, for example, ends in "names OPT-VAR 1 but takes
        // OPT-RESPONSE_FCT! Exit!". Several rows share a field name and so a label; the block in
        // the expected line tells them apart.
        cases.push_back({row.field, input,
                         {"Error in InputBasis::refuse_Reference_Kind:", std::string("Field '") + row.field + "' of " + row.block + " (" +
                                           at(input, field_text) + ") names " + kind + " " + id + " but takes " +
                                           row.takes + "! Exit!"}});
    }
    expect_Refusals(cases);
}

