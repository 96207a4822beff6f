// Whole runs on the examples with one reference field of a model or
// analysis block changed: to an ID that no block defines, or to a block of
// another kind than the field takes. Each run ends with 255; out.err gives
// the refusal's own lines first and then one line naming the field, its
// block, the file and line, and what the field names.

#include "runs/input/RefusalFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using olvex_test::at;
using olvex_test::names_Nothing;
using olvex_test::other_Kind;
using olvex_test::registry_Missing;
using olvex_test::with;
using Case = olvex_test::FirstLinesCase;
using Lines = olvex_test::Lines;

// Local short names for the fixture helpers. A using-declaration cannot rename, hence variables,
// unlike the imports above that keep their names. If the helper is a function, auto makes the
// variable a pointer to it: default arguments are then not available through the short name, and a
// helper that gains an overload no longer compiles here.
const auto example = olvex_test::example_text;
const auto replaced = olvex_test::replaced_once;
const auto check_Cases = olvex_test::expect_Refused_With;

// ----------------------------------------------------------------------------
// Analyses and reduction schemes: the reader's own look-ups of writers, load
// cases, domains, curves and schemes, and the registry's of contacts and
// properties.

TEST(ReferenceToMissingBlock, AnalysisFieldsNameFieldBlockAndLine) {
    // The three truss variants all start from this unedited text, not from one another, so a
    // variant carries a single broken reference and the refusal can be traced to one field.
    const std::string truss = example("truss/truss.dat");
    const std::string lin_output = replaced(truss, "OUTPUT = PC-OUT 1", "OUTPUT = PC-OUT 97");
    const std::string lin_case = replaced(truss, "COMPCASE = LD-COM 1", "COMPCASE = LD-COM 97");
    const std::string lin_domain = replaced(truss, "DOMAIN = EL-DOMAIN 1", "DOMAIN = EL-DOMAIN 97");
    const std::string string_model = example("eigenfrequency/string.dat");
    const std::string eigen_case = replaced(string_model, "COMPCASE = LD-COM 1", "COMPCASE = LD-COM 97");
    const std::string oscillator = example("dynamics/oscillator.dat");
    // The text to replace runs on to the PC-PROBLEM header, which ties the edit to the DOMAIN line
    // directly before that block. The replacement has to repeat the blank line and the header, or
    // the edit would also remove the start of PC-PROBLEM.
    const std::string dynamic_domain = replaced(oscillator, "DOMAIN = EL-DOMAIN 1\n\nPC-PROBLEM",
                                                "DOMAIN = EL-DOMAIN 97\n\nPC-PROBLEM");
    const std::string snap = example("snap-through/snap-through.dat");
    const std::string nonlin_curve = replaced(snap, "CURVE = LD-CURVE 1", "CURVE = LD-CURVE 97");
    const std::string contact_field =
        replaced(example("contact/contact.dat"), "CONTACT = CONTACT 1", "CONTACT = CONTACT 97");
    const std::string cushion = example("cushion/cushion.dat");
    // The newline belongs to the text searched for, so the match needs the ID to end the line:
    // 'PC-OUT 1' followed by a further digit or another field does not fit. The replacement puts
    // the newline back to keep the next field on its own line.
    const std::string pneumatic_output = replaced(cushion, "OUTPUT = PC-OUT 1\n", "OUTPUT = PC-OUT 97\n");
    // NUM_CHAMBER is a count, not an ID, so the missing block comes from raising the count. With 2
    // the analysis needs EL-CHAMBER 1 and 2, and 2 is undefined. In the expected 'EL-CHAMBER 1 to
    // 2, of which 1 no block defines' the second 1 is the number of missing chambers, not chamber
    // 1.
    const std::string pneumatic_chambers = replaced(cushion, "NUM_CHAMBER = 1", "NUM_CHAMBER = 2");
    const std::string catenoid = example("formfinding/catenoid.dat");
    const std::string form_output = replaced(catenoid, "OUTPUT = PC-OUT 1\n", "OUTPUT = PC-OUT 97\n");
    // The edit adds STRESS_ADAPTION as a further line after FORMFINDING_STEP. The input gives the
    // ID as 'PROP_ID 97', while the expected field line calls the target by its block name,
    // EL-PROP 97.
    const std::string form_adaption =
        replaced(catenoid, "  FORMFINDING_STEP = 60\n",
                 "  FORMFINDING_STEP = 60\n  STRESS_ADAPTION = PROP_ID 97  LAMBDA_MAX = 1.2  MUE_RELAX = 0.5\n");
    const std::string strip = example("cutting_pattern/cylinder_strip.dat");
    // The block's type stands in front of DOMAIN in the search text so that the cutting pattern's
    // own DOMAIN is changed. The refusal must then name PC-ANALYSIS 2; an edit that hit a DOMAIN
    // of another analysis would make the case expect the wrong block.
    const std::string cutting_domain =
        replaced(strip, "CUTTING_PATTERN\n  DOMAIN = EL-DOMAIN 1", "CUTTING_PATTERN\n  DOMAIN = EL-DOMAIN 97");
    const std::string chain = example("reduced-model/truss_chain.dat");
    // NUM_REDUCED_DOF on the line before ties the edit to the OUTPUT of the reduction block. The
    // expected owner is therefore PC-MODEL_ORDER_REDUCTION 1 and not one of the analyses.
    const std::string reduction_output =
        replaced(chain, "NUM_REDUCED_DOF = 3\n  OUTPUT = PC-OUT 1", "NUM_REDUCED_DOF = 3\n  OUTPUT = PC-OUT 97");
    const std::string reduced_scheme =
        replaced(chain, "REDUCTION_SCHEME = PC-MODEL_ORDER_REDUCTION 1", "REDUCTION_SCHEME = PC-MODEL_ORDER_REDUCTION 97");
    // For an ID that no block defines, the reader's own lines speak of an analysis that 'is not of
    // correct type', the same words as for an existing analysis of the wrong type. The closing
    // field line is what tells the two apart; the last test of this file holds the other half of
    // the pair.
    const std::string reduced_analysis = replaced(chain, "ANALYSIS = PC-ANALYSIS 1", "ANALYSIS = PC-ANALYSIS 97");
    const std::string saddle = example("coupled/saddle.dat");
    const std::string fsi_interface = replaced(saddle, "INTERFACE = EL-IF 1", "INTERFACE = EL-IF 97");
    const std::string fsi_analysis = replaced(saddle, "ANALYSIS = PC-ANALYSIS 1", "ANALYSIS = PC-ANALYSIS 97");

    // A case is a label, the edited input and the expected lines in order. The position is looked
    // up in the edited text, since an inserted line moves what follows it. It is the line of the
    // block's header, not of the changed field; the colon in 'PC-ANALYSIS 1 :' keeps the search
    // off references such as 'MASTERJOB = PC-ANALYSIS 1'. Where the registry refuses, with() joins
    // its lines and the field line.
    const std::vector<Case> cases = {
        {"STA_GEO_LIN OUTPUT", lin_output,
         {"Error in InputOlvex::set_analysis_sta_geo_lin:", "Output block with ID 97 does not exist! Exit!",
          names_Nothing("Field 'OUTPUT'", "PC-ANALYSIS 1", at(lin_output, "PC-ANALYSIS 1 :"), "PC-OUT 97")}},
        {"STA_GEO_LIN COMPCASE", lin_case,
         {"Error in InputOlvex::set_analysis_sta_geo_lin:", "Comp case with ID 97 does not exist! Exit!",
          names_Nothing("Field 'COMPCASE'", "PC-ANALYSIS 1", at(lin_case, "PC-ANALYSIS 1 :"), "LD-COM 97")}},
        {"STA_GEO_LIN DOMAIN", lin_domain,
         {"Error in InputOlvex::set_analysis_sta_geo_lin:", "Domain with ID 97 does not exist! Exit!",
          names_Nothing("Field 'DOMAIN'", "PC-ANALYSIS 1", at(lin_domain, "PC-ANALYSIS 1 :"), "EL-DOMAIN 97")}},
        {"EIGENFREQUENCY COMPCASE", eigen_case,
         {"Error in InputOlvex::set_analysis_eigenvalue:", "Comp case with ID 97 does not exist! Exit!",
          names_Nothing("Field 'COMPCASE'", "PC-ANALYSIS 1", at(eigen_case, "PC-ANALYSIS 1 :"), "LD-COM 97")}},
        {"DYNAMIC DOMAIN", dynamic_domain,
         {"Error in InputOlvex::set_analysis_dynamic:", "Domain with ID 97 does not exist! Exit!",
          names_Nothing("Field 'DOMAIN'", "PC-ANALYSIS 1", at(dynamic_domain, "PC-ANALYSIS 1 :"),
                        "EL-DOMAIN 97")}},
        // The collected faults end with "Exit!"; the field line follows.
        {"STA_GEO_NONLIN CURVE", nonlin_curve,
         {"Error in InputOlvex::set_analysis_sta_geo_nonlin:", "Load curve with ID 97 does not exist!", "Exit!",
          names_Nothing("Field 'CURVE'", "PC-ANALYSIS 1", at(nonlin_curve, "PC-ANALYSIS 1 :"), "LD-CURVE 97")}},
        {"STA_GEO_NONLIN CONTACT", contact_field,
         with(registry_Missing("Contact", 97), names_Nothing("Field 'CONTACT'", "PC-ANALYSIS 1",
                                                             at(contact_field, "PC-ANALYSIS 1 :"), "CONTACT 97"))},
        {"PNEUMATIC_STRUCTURES OUTPUT", pneumatic_output,
         {"Error in InputOlvex::set_analysis_pneumatic_structures:", "Output block with ID 97 does not exist!",
          "Exit!",
          names_Nothing("Field 'OUTPUT'", "PC-ANALYSIS 1", at(pneumatic_output, "PC-ANALYSIS 1 :"), "PC-OUT 97")}},
        {"PNEUMATIC_STRUCTURES NUM_CHAMBER", pneumatic_chambers,
         {"Error in InputOlvex::set_analysis_pneumatic_structures:",
          "Chamber 2 of NUM_CHAMBER = 2 is not defined (no EL-CHAMBER block with ID 2)!", "Exit!",
          "Field 'NUM_CHAMBER' of PC-ANALYSIS 1 (" + at(pneumatic_chambers, "PC-ANALYSIS 1 :") +
              ") names EL-CHAMBER 1 to 2, of which 1 no block defines! Exit!"}},
        {"FORMFINDING OUTPUT", form_output,
         {"Error in InputOlvex::set_analysis_formfinding:", "OUTPUT with ID 97 does not exist!", "Exit!",
          names_Nothing("Field 'OUTPUT'", "PC-ANALYSIS 1", at(form_output, "PC-ANALYSIS 1 :"), "PC-OUT 97")}},
        {"FORMFINDING STRESS_ADAPTION", form_adaption,
         with(registry_Missing("PropertyBasis", 97),
              names_Nothing("Field 'STRESS_ADAPTION'", "PC-ANALYSIS 1", at(form_adaption, "PC-ANALYSIS 1 :"),
                            "EL-PROP 97"))},
        {"CUTTING_PATTERN DOMAIN", cutting_domain,
         {"Error in InputOlvex::set_analysis_cutting_pattern:", "DOMAIN with ID 97 does not exist!", "Exit!",
          names_Nothing("Field 'DOMAIN'", "PC-ANALYSIS 2", at(cutting_domain, "PC-ANALYSIS 2 :"), "EL-DOMAIN 97")}},
        {"PC-MODEL_ORDER_REDUCTION OUTPUT", reduction_output,
         {"Error in InputOlvex::set_model_order_reduction:", "Output block with ID 97 does not exist! Exit!",
          names_Nothing("Field 'OUTPUT'", "PC-MODEL_ORDER_REDUCTION 1",
                        at(reduction_output, "PC-MODEL_ORDER_REDUCTION 1 :"), "PC-OUT 97")}},
        {"REDUCED_MODEL_DYN REDUCTION_SCHEME", reduced_scheme,
         {"Error in InputOlvex::set_reduced_model_analysis:", "Reduction scheme with ID 97 does not exist! Exit!",
          names_Nothing("Field 'REDUCTION_SCHEME'", "PC-ANALYSIS 2", at(reduced_scheme, "PC-ANALYSIS 2 :"),
                        "PC-MODEL_ORDER_REDUCTION 97")}},
        {"REDUCED_MODEL_DYN ANALYSIS", reduced_analysis,
         {"Error in InputOlvex::set_reduced_model_analysis:", "The analysis instance No.97 is not of correct type ",
          "please check the input file. Exit!",
          names_Nothing("Field 'ANALYSIS'", "PC-ANALYSIS 2", at(reduced_analysis, "PC-ANALYSIS 2 :"),
                        "PC-ANALYSIS 97")}},
        {"FSI INTERFACE", fsi_interface,
         {"Error in InputOlvex::set_analysis_fsi:", "Interface with ID 97 does not exist! Exit!",
          names_Nothing("Field 'INTERFACE'", "PC-ANALYSIS 2", at(fsi_interface, "PC-ANALYSIS 2 :"), "EL-IF 97")}},
        {"FSI ANALYSIS", fsi_analysis,
         {"Error in InputOlvex::set_analysis_fsi:", "Subanalysis with ID 97 does not exist! Exit!",
          names_Nothing("Field 'ANALYSIS'", "PC-ANALYSIS 2", at(fsi_analysis, "PC-ANALYSIS 2 :"),
                        "PC-ANALYSIS 97")}},
    };
    check_Cases(cases);
}

// ----------------------------------------------------------------------------
// Model blocks: a property's material, load case entries, a load's curve,
// node and element sets, surfaces, interfaces, contact blocks and the node
// sets of supports and temperature loads.

TEST(ReferenceToMissingBlock, ModelFieldsNameFieldBlockAndLine) {
    const std::string truss = example("truss/truss.dat");
    // A missing material is expected to surface when element 1 is set up, which is why the
    // reader's lines speak of part 1 and element 1. The closing line has to lead back to the block
    // that holds the wrong field, EL-PROP 1.
    const std::string material = replaced(truss, "MAT = EL-MAT 1", "MAT = EL-MAT 97");
    // The expected position of a load case entry is the entry's own line, not the LD-COM header,
    // because one LD-COM block holds several TYPE lines. The lookup therefore searches for the
    // entry with its new ID, 'TYPE = LD-NODE 97'.
    const std::string case_load = replaced(truss, "TYPE = LD-NODE 1 FAC", "TYPE = LD-NODE 97 FAC");
    const std::string case_support = replaced(truss, "TYPE = BC-DIRICHLET 1", "TYPE = BC-DIRICHLET 97");
    // Here the reference stays valid: LD-NODE 1 exists and just its factor is dropped. The
    // reader's lines report two counts that do not match, so the closing line must quote the entry
    // and the form 'FAC = <factor>' that it lacks.
    const std::string case_no_factor = replaced(truss, "TYPE = LD-NODE 1 FAC = 1.0", "TYPE = LD-NODE 1");
    const std::string oscillator = example("dynamics/oscillator.dat");
    const std::string load_curve = replaced(oscillator, "LD-CURVE = LD-CURVE 1", "LD-CURVE = LD-CURVE 97");
    // The newline before 'EL-TOP 1' makes the match start at a line's beginning, which rules out
    // the reference 'ELEMENTS = EL-TOP 1' in the domain. The new set lists node 1 as well as 97,
    // and the refusal has to name 97, the entry that is missing.
    const std::string node_set = replaced(truss, "\nEL-TOP 1\n", "\nND-SET 4 NAME = top\n  NODE 1 97\n\nEL-TOP 1\n");
    // The colon selects the header of the support block; the load case entry 'TYPE = BC-DIRICHLET
    // 1' has none after its ID. Without it the new EL-SET block could land in the middle of an
    // LD-COM entry.
    const std::string element_set =
        replaced(truss, "BC-DIRICHLET 1 :", "EL-SET 5 NAME = bars\n  NEL 1 97\n\nBC-DIRICHLET 1 :");
    // The truss gets a second support block here, as its first one is of no use for NODE_SETS. The
    // input spells the reference NODE-SET 97, the refusal spells it ND-SET 97 after the block that
    // would define it. The expected position is the DOFS line that carries the field, one line
    // below the block's header.
    const std::string support_set =
        replaced(truss, "LD-NODE 1 TYPE",
                 "BC-DIRICHLET 2 : SPC-DIRECTION\n  DOFS = DISP_X, DISP_Y, DISP_Z  NODE_SETS = NODE-SET 97"
                 "  DIRECTION_1 = 0.0, 0.0, 1.0\n\nLD-NODE 1 TYPE");
    const std::string contact = example("contact/contact.dat");
    // The header is part of the search text because the element number '2 ,' alone says nothing
    // about its surface. Only the first number of the list changes, from 2 to 97, so header and
    // list stay readable and the element look-up is what fails.
    const std::string surface_element = replaced(contact, "SURFACE 2 : ELEMENT\n  2 ,", "SURFACE 2 : ELEMENT\n  97 ,");
    const std::string pair_surface = replaced(contact, "SLAVE-SURFACE = SURFACE 1", "SLAVE-SURFACE = SURFACE 97");
    const std::string pair_law =
        replaced(contact, "CONTACT-PROPERTIES = SURFACE-INTERACTION 1", "CONTACT-PROPERTIES = SURFACE-INTERACTION 97");
    const std::string contact_pairs = replaced(contact, "CONTACT-PAIRS = CONTACT-PAIR 1", "CONTACT-PAIRS = CONTACT-PAIR 97");
    const std::string saddle = example("coupled/saddle.dat");
    // The range 1-16 stays and 97 is added behind it, so the list mixes a range with a single
    // number. The position expected is that of the NIP line inside EL-IF 1, not that of the
    // block's header.
    const std::string interface_element = replaced(saddle, "NIP 1 1 0 (1-16)", "NIP 1 1 0 (1-16) 97");
    // Unlike the other missing blocks, an undefined EL-TOP 97 is expected to be reported as one
    // that 'holds no elements', in the reader's message and in the field line alike. Both give the
    // position of EL-DOMAIN 1.
    const std::string domain_block = replaced(truss, "ELEMENTS = EL-TOP 1", "ELEMENTS = EL-TOP 97");
    const std::string thermal = example("solids_thermal/solids_thermal.dat");
    // The direct node reference becomes a set reference while LAYER and VAL stay as they were, so
    // the line is still a complete temperature entry. The expected owner is LD-ELEM 2, the same
    // number that the reader's message gives as temperature load 2.
    const std::string temperature_set =
        replaced(thermal, "  NODE = 1 LAYER = 1 VAL = 100.0", "  ND-SET = 97 LAYER = 1 VAL = 100.0");

    // Registry refusals use the program's type names and the field line the input's block names,
    // so the two differ within one case: NodeLoad and LD-NODE, ContactInteraction and
    // SURFACE-INTERACTION, ContactPairing and CONTACT-PAIR. A change to one of them must not be
    // copied to the other.
    const std::vector<Case> cases = {
        {"EL-PROP MAT", material,
         {"Material for part 1 not valid", "Error in InputOlvex::set_Element:",
          "Element 1: property 1 names no material! Exit!",
          names_Nothing("Field 'MAT'", "EL-PROP 1", at(material, "EL-PROP 1 :"), "EL-MAT 97")}},
        {"LD-COM load entry", case_load,
         with(registry_Missing("NodeLoad", 97),
              names_Nothing("Field 'TYPE'", "LD-COM 1", at(case_load, "TYPE = LD-NODE 97"), "LD-NODE 97"))},
        {"LD-COM support entry", case_support,
         with(registry_Missing("BcDirichletBlock", 97),
              names_Nothing("Field 'TYPE'", "LD-COM 1", at(case_support, "TYPE = BC-DIRICHLET 97"),
                            "BC-DIRICHLET 97"))},
        {"LD-COM load entry without its factor", case_no_factor,
         {"Error in InputOlvex::set_CompCase:", "Number of load cases does not match with", "number of load factors.",
          "The entry 'TYPE = LD-NODE 1' of LD-COM 1 (" + at(case_no_factor, "TYPE = LD-NODE 1") +
              ") has no factor: a load entry takes 'FAC = <factor>' on its line! Exit!"}},
        {"LD-NODE curve", load_curve,
         {"Error in InputOlvex::set_NodeLoad:", "Load curve with ID 97 does not exist.",
          names_Nothing("Field 'LD-CURVE'", "LD-NODE 1", at(load_curve, "LD-NODE 1 "), "LD-CURVE 97")}},
        {"EL-DOMAIN ELEMENTS", domain_block,
         {"Error in InputOlvex::set_Domain:",
          "EL-DOMAIN 1 names EL-TOP block 97, which holds no elements (" + at(domain_block, "EL-DOMAIN 1") + ")!",
          "Exit!",
          "Field 'ELEMENTS' of EL-DOMAIN 1 (" + at(domain_block, "EL-DOMAIN 1") +
              ") names EL-TOP 97, which holds no elements! Exit!"}},
        {"ND-SET node", node_set,
         with(registry_Missing("Node", 97),
              names_Nothing("The node list", "ND-SET 4", at(node_set, "ND-SET 4"), "node 97"))},
        {"EL-SET element", element_set,
         with(registry_Missing("Element", 97),
              names_Nothing("The element list", "EL-SET 5", at(element_set, "EL-SET 5"), "element 97"))},
        {"SPC-DIRECTION NODE_SETS", support_set,
         {"Error in InputOlvex::set_BcDirichletSpcDirection:",
          "Node set 97 given at 'NODE_SETS' does not exist (no ND-SET block with this ID)!", "Exit!",
          names_Nothing("Field 'NODE_SETS'", "BC-DIRICHLET 2", at(support_set, "DOFS = DISP_X, DISP_Y, DISP_Z  NODE_SETS"),
                        "ND-SET 97")}},
        {"SURFACE element", surface_element,
         with(registry_Missing("Element", 97),
              names_Nothing("The element list", "SURFACE 2", at(surface_element, "SURFACE 2 :"), "element 97"))},
        {"CONTACT-PAIR SLAVE-SURFACE", pair_surface,
         with(registry_Missing("Surface", 97), names_Nothing("Field 'SLAVE-SURFACE'", "CONTACT-PAIR 1",
                                                             at(pair_surface, "CONTACT-PAIR 1"), "SURFACE 97"))},
        {"CONTACT-PAIR CONTACT-PROPERTIES", pair_law,
         with(registry_Missing("ContactInteraction", 97),
              names_Nothing("Field 'CONTACT-PROPERTIES'", "CONTACT-PAIR 1", at(pair_law, "CONTACT-PAIR 1"),
                            "SURFACE-INTERACTION 97"))},
        {"CONTACT CONTACT-PAIRS", contact_pairs,
         with(registry_Missing("ContactPairing", 97),
              names_Nothing("Field 'CONTACT-PAIRS'", "CONTACT 1", at(contact_pairs, "CONTACT 1"), "CONTACT-PAIR 97"))},
        {"EL-IF element", interface_element,
         with(registry_Missing("Element", 97),
              names_Nothing("The element list of NIP", "EL-IF 1", at(interface_element, "NIP 1 1 0"), "element 97"))},
        {"temperature ND-SET line", temperature_set,
         {"Error in InputOlvex::add_nodesets_to_temperature_load:", "InputOlvex::add_nodesets_to_temperature_load",
          "Node set 97 of temperature load 2 does not exist (no ND-SET block with this ID)! Exit!",
          names_Nothing("Field 'ND-SET'", "LD-ELEM 2", at(temperature_set, "ND-SET = 97"), "ND-SET 97")}},
    };
    check_Cases(cases);
}

// ----------------------------------------------------------------------------
// A reference field that names a block of another kind: refused where the
// field is read, naming the field, its block and line and the kind it takes,
// instead of ending the block there and blaming a later field or the problem
// block.

TEST(ReferenceToOtherKind, NamesTheFieldAndTheKindItTakes) {
    // These variants keep a small ID and change the kind instead, for example from PC-SOLVER 1 to
    // BC-DIRICHLET 1, which the truss does define. The refusal must rest on the kind, since a
    // look-up by the number alone could find a block.
    const std::string truss = example("truss/truss.dat");
    const std::string lin_solver = replaced(truss, "SOLVER = PC-SOLVER 1", "SOLVER = BC-DIRICHLET 1");
    const std::string lin_output = replaced(truss, "OUTPUT = PC-OUT 1", "OUTPUT = LD-COM 1");
    const std::string lin_case = replaced(truss, "COMPCASE = LD-COM 1", "COMPCASE = PC-OUT 1");
    const std::string lin_domain = replaced(truss, "DOMAIN = EL-DOMAIN 1", "DOMAIN = EL-TOP 1");
    // The property names itself: EL-PROP 1 appears in the expected line both as the block that
    // holds MAT and as the block that MAT names. The contact pair below, whose SLAVE-SURFACE is
    // CONTACT-PAIR 1, does the same.
    const std::string material = replaced(truss, "MAT = EL-MAT 1", "MAT = EL-PROP 1");
    const std::string case_entry = replaced(truss, "TYPE = BC-DIRICHLET 1", "TYPE = PC-OUT 1");
    const std::string domain_elements = replaced(truss, "ELEMENTS = EL-TOP 1", "ELEMENTS = EL-PART 1");
    const std::string masterjob = replaced(truss, "MASTERJOB = PC-ANALYSIS 1", "MASTERJOB = LD-COM 1");
    const std::string form_solver =
        replaced(example("formfinding/catenoid.dat"), "SOLVER = PC-SOLVER 1", "SOLVER = LD-COM 1");
    const std::string snap = example("snap-through/snap-through.dat");
    const std::string nonlin_solver = replaced(snap, "SOLVER = PC-SOLVER 1", "SOLVER = LD-COM 1");
    const std::string nonlin_curve = replaced(snap, "CURVE = LD-CURVE 1", "CURVE = LD-COM 1");
    const std::string load_curve =
        replaced(example("dynamics/oscillator.dat"), "LD-CURVE = LD-CURVE 1", "LD-CURVE = LD-COM 1");
    // EL-PART ends in the accepted word PART, so this case fails if the kind is compared by its
    // ending and not as a whole. Of the list '1, 2' the refusal names the first entry, EL-PART 1.
    const std::string pattern =
        replaced(example("cutting_pattern/cylinder_strip.dat"), "PATTERN = PART 1, 2", "PATTERN = EL-PART 1, 2");
    const std::string pair_surface =
        replaced(example("contact/contact.dat"), "SLAVE-SURFACE = SURFACE 1", "SLAVE-SURFACE = CONTACT-PAIR 1");
    // The RBE block is added for this case. MASTERNODE takes a single NODE, and a node set is the
    // nearest wrong choice; the other fields are filled in so that the master node is the fault to
    // report.
    const std::string master_node = replaced(
        truss, "LD-NODE 1 TYPE",
        "BC-DIRICHLET 2 : RBE\n  MASTERNODE = ND-SET 3 DOFS = DISP_X NODES = 1, 2\n\nLD-NODE 1 TYPE");
    const std::string reduction_kind =
        replaced(example("reduced-model/truss_chain.dat"), "REDUCTION_SCHEME = PC-MODEL_ORDER_REDUCTION 1",
                 "REDUCTION_SCHEME = PC-ANALYSIS 1");

    // The expected lines come from other_Kind() alone, without a reader's or registry's lines in
    // front. Its arguments are the field, the owning block, the position, the block found and the
    // kind accepted. The position is now that of the changed field, as the refusal happens while
    // the field is read. TYPE and MASTERJOB accept several kinds, so their last argument lists
    // them all.
    const std::vector<Case> cases = {
        {"STA_GEO_LIN SOLVER", lin_solver,
         other_Kind("SOLVER", "PC-ANALYSIS 1", at(lin_solver, "SOLVER = BC-DIRICHLET"), "BC-DIRICHLET 1", "PC-SOLVER")},
        {"STA_GEO_LIN OUTPUT", lin_output,
         other_Kind("OUTPUT", "PC-ANALYSIS 1", at(lin_output, "OUTPUT = LD-COM"), "LD-COM 1", "PC-OUT")},
        {"STA_GEO_LIN COMPCASE", lin_case,
         other_Kind("COMPCASE", "PC-ANALYSIS 1", at(lin_case, "COMPCASE = PC-OUT"), "PC-OUT 1", "LD-COM")},
        {"STA_GEO_LIN DOMAIN", lin_domain,
         other_Kind("DOMAIN", "PC-ANALYSIS 1", at(lin_domain, "DOMAIN = EL-TOP"), "EL-TOP 1", "EL-DOMAIN")},
        {"EL-PROP MAT", material, other_Kind("MAT", "EL-PROP 1", at(material, "MAT = EL-PROP"), "EL-PROP 1", "EL-MAT")},
        {"LD-COM entry", case_entry,
         other_Kind("TYPE", "LD-COM 1", at(case_entry, "TYPE = PC-OUT"), "PC-OUT 1",
                    "LD-NODE, LD-ELEM or BC-DIRICHLET")},
        {"EL-DOMAIN ELEMENTS", domain_elements,
         other_Kind("ELEMENTS", "EL-DOMAIN 1", at(domain_elements, "ELEMENTS = EL-PART"), "EL-PART 1", "EL-TOP")},
        {"PC-PROBLEM MASTERJOB", masterjob,
         other_Kind("MASTERJOB", "PC-PROBLEM", at(masterjob, "MASTERJOB"), "LD-COM 1",
                    "OPT-CTR, PC-ANALYSIS, PC-CONTROLPROBLEM or EL-REGULARIZATION")},
        // Today's wrong blame: "Compulsory variable 'FORMFINDING_STEP' is 0".
        {"FORMFINDING SOLVER", form_solver,
         other_Kind("SOLVER", "PC-ANALYSIS 1", at(form_solver, "SOLVER = LD-COM"), "LD-COM 1", "PC-SOLVER")},
        {"STA_GEO_NONLIN SOLVER", nonlin_solver,
         other_Kind("SOLVER", "PC-ANALYSIS 1", at(nonlin_solver, "SOLVER = LD-COM"), "LD-COM 1", "PC-SOLVER")},
        {"STA_GEO_NONLIN CURVE", nonlin_curve,
         other_Kind("CURVE", "PC-ANALYSIS 1", at(nonlin_curve, "CURVE = LD-COM"), "LD-COM 1", "LD-CURVE")},
        {"LD-NODE LD-CURVE", load_curve,
         other_Kind("LD-CURVE", "LD-NODE 1", at(load_curve, "LD-CURVE = LD-COM"), "LD-COM 1", "LD-CURVE")},
        {"CUTTING_PATTERN PATTERN", pattern,
         other_Kind("PATTERN", "PC-ANALYSIS 2", at(pattern, "PATTERN = EL-PART"), "EL-PART 1", "PART")},
        {"CONTACT-PAIR SLAVE-SURFACE", pair_surface,
         other_Kind("SLAVE-SURFACE", "CONTACT-PAIR 1", at(pair_surface, "SLAVE-SURFACE ="), "CONTACT-PAIR 1",
                    "SURFACE")},
        {"RBE MASTERNODE", master_node,
         other_Kind("MASTERNODE", "BC-DIRICHLET 2", at(master_node, "MASTERNODE"), "ND-SET 3", "NODE")},
        {"REDUCED_MODEL_DYN REDUCTION_SCHEME", reduction_kind,
         other_Kind("REDUCTION_SCHEME", "PC-ANALYSIS 2", at(reduction_kind, "REDUCTION_SCHEME ="), "PC-ANALYSIS 1",
                    "PC-MODEL_ORDER_REDUCTION")},
    };
    check_Cases(cases);
}

// A reduced model names an analysis of another type, and a pneumatic
// analysis a linear solver as its eigenvalue solver: the blocks exist, so
// the line names the block found and the type the field takes.
TEST(ReferenceToOtherKind, NamesTheTypeABlockOfTheKindLacks) {
    const std::string chain = example("reduced-model/truss_chain.dat");
    // The example gets an analysis 3 of a type the reduced model cannot use. It refers to solver,
    // output, load case and domain 1, because a missing output, case or domain would be refused at
    // analysis 3 itself, before the reference under test matters. The colon puts the new block
    // before the reduction block's header and not inside the REDUCTION_SCHEME reference.
    const std::string static_analysis = replaced(
        chain, "PC-MODEL_ORDER_REDUCTION 1 :",
        "PC-ANALYSIS 3 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1\n"
        "  DOMAIN = EL-DOMAIN 1\n\nPC-MODEL_ORDER_REDUCTION 1 :");
    // This second edit builds on the first and points the reduced model at the new block. The
    // inserted text holds no 'ANALYSIS = PC-ANALYSIS 1', so it adds no further match for the
    // search.
    const std::string reduced = replaced(static_analysis, "ANALYSIS = PC-ANALYSIS 1", "ANALYSIS = PC-ANALYSIS 3");
    const std::string cushion = example("cushion/cushion.dat");
    // NUM_CHAMBER stays 1, which avoids the missing-chamber refusal of the first test, and the
    // eigenvalue solver is added on the same line. PC-SOLVER 1 exists but is of type SANDIA_LDL,
    // so the type and not the ID is at fault.
    const std::string eigen = replaced(cushion, "NUM_CHAMBER = 1", "NUM_CHAMBER = 1  EIGEN_SOLVER = PC-SOLVER 1");

    // The closing lines give two positions, the header of the block holding the field and the
    // header of the block it names, since either may be the one to correct. The blanks at the end
    // of 'correct type ' and 'input file. ' belong to the expected lines and should survive any
    // reformatting.
    const std::vector<Case> cases = {
        {"REDUCED_MODEL_DYN ANALYSIS of type STA_GEO_LIN", reduced,
         {"Error in InputOlvex::set_reduced_model_analysis:", "The analysis instance No.3 is not of correct type ",
          "please check the input file. Exit!",
          "Field 'ANALYSIS' of PC-ANALYSIS 2 (" + at(reduced, "PC-ANALYSIS 2 :") + ") names PC-ANALYSIS 3 (" +
              at(reduced, "PC-ANALYSIS 3 :") + ") and takes a DYNAMIC analysis! Exit!"}},
        {"PNEUMATIC_STRUCTURES EIGEN_SOLVER of a linear type", eigen,
         {"Error in InputOlvex::set_analysis_pneumatic_structures:",
          "Eigen solver is not of correct type (not derived from", "SolverEigenBasis), please check the input file. ",
          "Exit!",
          "Field 'EIGEN_SOLVER' of PC-ANALYSIS 1 (" + at(eigen, "PC-ANALYSIS 1 :") +
              ") names PC-SOLVER 1 and takes a solver of type EIGEN_SUBSPACE_IT: PC-SOLVER 1 (" +
              at(eigen, "PC-SOLVER 1 :") + ") is of type SANDIA_LDL! Exit!"}},
    };
    check_Cases(cases);
}

}  // namespace
