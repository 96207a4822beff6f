// Refusals whose lines are fixed as they stand: a single line, or lines of a
// fixed count and order, written without an "Error in" heading above them.
// Each run ends with 255, and its error records are exactly these lines
// (the listing of input text that no block accepted, which a refusal while
// reading appends, aside).

#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using olvex_test::RunResult;
using Lines = std::vector<std::string>;

const auto example = olvex_test::example_text;
const auto replaced = olvex_test::replaced_once;

// The strip optimization with one OPT-LINKFUNC section of the given blocks.
std::string strip_With_Link_Functions(const std::string& blocks) {
    return example("optimization/strip.dat") + "OPT-LINKFUNC\n" + blocks;
}

// The hexahedron cantilever with an element load of the given type on its
// brick, in place of its node loads.
std::string hexa_With_Element_Load(const std::string& type) {
    const std::string model = example("hexa_cantilever/hexa_cantilever.dat");
    const std::string with_load =
        replaced(model, "\nLD-COM 1\n", "\nLD-ELEM 2 PART = 1\n  TYPE = " + type +
                                            " D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 1.0\n\nLD-COM 1\n");
    return replaced(with_load, "TYPE = LD-NODE 1 FAC", "TYPE = LD-ELEM 2 FAC");
}

// The example with a temperature load on the given nodes of its part 1, in
// place of its node loads.
std::string with_Temperature_Load(const std::string& example_file, const std::string& nodes) {
    const std::string with_load =
        replaced(example(example_file), "\nLD-COM 1\n",
                 "\nLD-ELEM 2\n  TYPE = TEMPERATURE\n  INTERPOLATE_PART = 1\n  NODE = " + nodes +
                     " LAYER = 1 VAL = 20.0\n\nLD-COM 1\n");
    return replaced(with_load, "TYPE = LD-NODE 1 FAC = 1.0", "TYPE = LD-ELEM 2 FAC = 1.0");
}

struct Case {
    const char* name;
    std::vector<std::string> args;  // empty: "olvex model.dat" on `input`
    std::string input;
    Lines lines;  // every error record of the run, in order
};

TEST(FixedLinesRun, EachRefusalWritesExactlyItsOwnLines) {
    const std::string link = "  TYPE = CIRC ID = 1 SHAPE = CONST RADIUS = 1.0";
    const std::string two_element_sets = example("truss/truss.dat") + "\nEL-SET 2\n  NEL 1\nEL-SET 2\n  NEL 2 3\n";
    const std::string two_writers =
        replaced(example("truss/truss.dat"), "PC-SOLVER 1 :", "PC-OUT 1 : GID\n  GEOM = 1\n\nPC-SOLVER 1 :");
    // The line naming both blocks of `kind` (the first two lines of `input`
    // that hold `head`).
    auto twice = [](const std::string& input, const std::string& kind, const std::string& head) {
        return kind + " is given twice (model.dat line " + std::to_string(olvex_test::line_Of(input, head, 1)) +
               " and model.dat line " + std::to_string(olvex_test::line_Of(input, head, 2)) +
               "): a block ID names one block only! Exit!";
    };
    const std::vector<Case> cases = {
        {"three arguments",
         {"a", "b", "c"},
         "",
         {"ERROR: in Olvex::Olvex: Olvex++ has been started", "with too many parameters!", "Exit!"}},
        {"no argument", {"-"}, "", {"without any parameters (such as the name of the input file)!", "Exit!"}},
        {"BOUNDARY_RADIUS twice",
         {},
         strip_With_Link_Functions(link + " BOUNDARY_RADIUS = 2.0 BOUNDARY_RADIUS = 3.0\n"),
         {"Parameter 'BOUNDARY_RADIUS' defined multiple times."}},
        {"PERFORM_DIRECTION_WEIGHTING 2",
         {},
         strip_With_Link_Functions(link + " PERFORM_DIRECTION_WEIGHTING = 2\n"),
         {"Parameter 'PERFORM_DIRECTION_WEIGHTING' not valid."}},
        {"PERFORM_DIRECTION_WEIGHTING twice",
         {},
         strip_With_Link_Functions(link + " PERFORM_DIRECTION_WEIGHTING = 1 PERFORM_DIRECTION_WEIGHTING = 1\n"),
         {"Parameter 'PERFORM_DIRECTION_WEIGHTING' defined multiple times."}},
        {"CONCIDER_BLOCK_INTERACTION -1",
         {},
         strip_With_Link_Functions(link + " CONCIDER_BLOCK_INTERACTION = -1\n"),
         {"Parameter 'CONCIDER_BLOCK_INTERACTION' not valid."}},
        {"CONCIDER_BLOCK_INTERACTION twice",
         {},
         strip_With_Link_Functions(link + " CONCIDER_BLOCK_INTERACTION = 0 CONCIDER_BLOCK_INTERACTION = 1\n"),
         {"Parameter 'CONCIDER_BLOCK_INTERACTION' defined multiple times."}},
        {"interface partition of type 1 with BORDER 7",
         {},
         replaced(example("contact/contact.dat"), "BC-DIRICHLET 1 : SPC-ZERO\n",
                  "EL-IF 4\n  NIP 1 1 0 2 (1-1)\n  MSHTAG= 1 BORDER= 7;\n\nBC-DIRICHLET 1 : SPC-ZERO\n"),
         {"error by reading Interface with ID 4 & NIP 1",
          "bad entries in the BORDER-Vector! Please check the Inputfile!!!",
          "for this export type the argument of BORDER has to be 0!!!"}},
        {"simultaneous eigenvalue analysis without an eigen solver",
         {},
         replaced(example("snap-through/snap-through.dat"), "  TRACED_NODE = 3\n",
                  "  TRACED_NODE = 3\n  SIMULTANEOUS_EIGENVALUE_ANALYSIS = 1\n"),
         {"AnalysisStaGeoNonLin::AnalysisStaGeoNonLin: No Eigensolver specified for",
          "simultaneous eigenvalue analysis! Exit!"}},
        {"GEODESIC_LINES 2",
         {},
         replaced(example("formfinding/catenoid.dat"), "  FORMFINDING_STEP = 60\n",
                  "  FORMFINDING_STEP = 60\n  GEODESIC_LINES = 2\n"),
         {"Parameter GEODESIC_LINES in inputfile is equal to 2",
          "Choose 0 (for Formfinding) or 1 (for Geodesic Lines)!! Exit!!"}},
        {"pressure on hexahedra",
         {},
         hexa_With_Element_Load("PRES"),
         {"Error in Element Load setting: Function for element 'HEXA' not yet implemented."}},
        {"snow on hexahedra",
         {},
         hexa_With_Element_Load("SNOW"),
         {"calc_Load_Snow: Function for element 'HEXA' not yet implemented."}},
        {"empty input file name",
         {""},
         "",
         {"ERROR: in InputControl::InputControl:", "No input file has been specified!", "Exit!"}},
        {"input file that does not exist",
         {"nofile.dat"},
         "",
         {"ERROR: in InputOlvex::InputOlvex: the input file nofile.dat", "could not be opened!"}},
        {"membrane of five nodes",
         {},
         replaced(example("membrane/membrane.dat"), "  NEL 1 1 1 1 2 5 4\n", "  NEL 1 1 1 1 2 5 4 3\n"),
         {"error in Membrane Element with ID 1", "To many/few Nodes are defined",
          "The maximum of nodes that can defined are 4", "and the minimum of nodes that can defined are 3",
          "Execution stopped!", " ", "The element refused is element 1 of EL-TOP 1 (model.dat line 39). Exit!"}},
        {"temperature on a membrane",
         {},
         with_Temperature_Load("membrane/membrane.dat", "1, 2, 3"),
         {"ElementMembrane1::calc_Load_Temperature:", "Load-type is not available yet."}},
        {"temperature on a truss",
         {},
         with_Temperature_Load("truss/truss.dat", "1, 2"),
         {"ElementTruss1::calc_Load_Temperature:", "Load-type is not available yet."}},
        // A set or writer ID given twice: the refusal's own lines, then the
        // line naming both blocks.
        {"ND-SET 4 twice",
         {},
         replaced(example("regularization/regularization.dat"), "ND-SET 4 NAME = left\n  NODE 1 5 9 13\n",
                  "ND-SET 4 NAME = left\n  NODE 1 5 9 13\nND-SET 4 NAME = left\n  NODE 1 5 9 13\n"),
         {"InputOlvex::set_nodes2set, check input data for ", "ND-SET 4! Node set with the same ID already exists!",
          "Exit!",
          "ND-SET 4 is given twice (model.dat line 69 and model.dat line 71): a block ID names one block only! Exit!"}},
        {"EL-SET 2 twice",
         {},
         two_element_sets,
         {"InputOlvex::set_elements2set, check input data for ",
          "EL-SET 2! Element set with the same ID already exists!", "Exit!",
          twice(two_element_sets, "EL-SET 2", "EL-SET 2\n")}},
        {"EL-SET without elements or parts",
         {},
         example("truss/truss.dat") + "\nEL-SET 2\n  NEL\n",
         {"InputOlvex::set_elements2set, check input data for ", "EL-SET 2! No input data found! Exit!"}},
        {"PC-OUT 1 twice",
         {},
         two_writers,
         {"InputOlvex::set_Output, Output object with id 1 already exists!", "Exit!",
          twice(two_writers, "PC-OUT 1", "PC-OUT 1 :")}},
        {"element surface of three elements and two surface identifiers",
         {},
         replaced(example("contact/contact.dat"), "  2 , S1\n", "  2 , S1\n  2 , S1\n  2 , 1\n"),
         {"InputOlvex::set_element_surface: Number of elements and number of ", "Surface identifiers do %not match."}},
        {"NUM_ROOT 16",
         {},
         replaced(example("eigenfrequency/string.dat"), "  NUM_ROOT = 3\n", "  NUM_ROOT = 16\n"),
         {"AnalysisEigenvalue::solve4Comp_Case:", "Sorry, the number of eigen modes is limited to 15",
          "so far. Enlarge enum 'dof_result_type'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r;
        if (c.args.empty())
            r = olvex_test::run_olvex_on(c.input, "model.dat");
        else if (c.args.front() == "-")
            r = olvex_test::run_olvex({});
        else
            r = olvex_test::run_olvex(c.args);
        EXPECT_EQ(r.exit_status, 255) << r.out_err;
        // Three arguments end before any log file exists: standard error
        // holds the records.
        Lines errors;
        if (c.args.size() == 3)
            for (const std::string& line : olvex_test::split_lines(r.std_err))
                errors.push_back(olvex_test::strip_record_prefix(line));
        else
            errors = r.err_messages();
        EXPECT_EQ(errors, c.lines) << r.out_err << r.std_err;
    }
}

}  // namespace
