// Grammar and actions of the mesh regularization blocks.
//
//   EL-REGULARIZATION 1 : LAPLACE
//     DOMAIN = EL-DOMAIN 1
//     LINE_NODES = ND-SET 1, 2, 3, 4
//     SURFACE_NODES = ND-SET 5
//     NMB_STEPS = 10  REL_TOLERANCE = 0.01  USE_SIMPLIFIED_APPROACH = 1
//     OUTPUT = PC-OUT 1
//
//   EL-REGULARIZATION 2 : MSR
//     DOMAIN = EL-DOMAIN 1  LINE_NODES = ND-SET 1, 2, 3, 4
//     COMPCASE = LD-COM 1  SOLVER = PC-SOLVER 1  OUTPUT = PC-OUT 1
//     NMB_STEPS = 1  TEMPLATE = 0
//
// The ":" stands on the line of the ID; the fields follow in any order (a
// repeated field is counted for the action). The two kinds have tables of
// their own; the LAPLACE block is tried first.

#include "input/olvex/FieldGrammar.h"
#include "input/olvex/InputOlvex.h"
#include "input/olvex/ModelInputCommon.h"

#include "control/GlobalObjectManager.h"
#include "control/mesh_regularization/MeshRegularLaplace.h"
#include "control/mesh_regularization/MeshRegularMSR.h"
#include "input/MeshSet.h"
#include "math/solver/SolverEigenBasis.h"
#include "math/solver/SolverLinBasis.h"
#include "output/LogSinks.h"

#include <string>
#include <utility>
#include <vector>

using namespace olvex_grammar;

// The block actions of this section (named in InputOlvex.h).
// One EL-REGULARIZATION block of type LAPLACE or MSR: checks the fields,
// resolves the node sets, builds the regularization, keeps it in
// MeshRegularization_Map under the block ID (a second block of that ID
// ends the run) and resets its kind's four tables.
struct InputOlvex::set_Regularization_Laplace {
    KeywordTables* tables;  // ints, doubles, strings, int_lists
    void operator()(const char* first, const char* last) const;
};

struct InputOlvex::set_Regularization_MSR {
    KeywordTables* tables;  // ints, doubles, strings, int_lists
    void operator()(const char* first, const char* last) const;
};

namespace {

VRule header(const char* type_word, KeywordTables& t) {
    return blanks() >> sp::str_p("EL-REGULARIZATION") >> blanks() >> named(integer(), t.ints["ID"]) >> blanks() >>
           sp::ch_p(':') >> blanks() >> named(sp::str_p(type_word), t.strings["TYPE"]) >> white_space();
}

// The optional NMB_STEPS and REL_TOLERANCE of both kinds, 0 when absent.
void read_Steps_And_Tolerance(KeywordTables& t, std::vector<std::string>& faults, int& nmb_steps,
                              double& tolerance) {
    if (t.ints.count("NMB_STEPS") > 1) faults.push_back("Parameter 'NMB_STEPS' defined multiple times!");
    if (t.doubles.count("REL_TOLERANCE") > 1) faults.push_back("Parameter 'REL_TOLERANCE' defined multiple times!");
    nmb_steps = t.ints.count("NMB_STEPS") == 1 ? t.ints.value("NMB_STEPS") : 0;
    tolerance = t.doubles.count("REL_TOLERANCE") == 1 ? t.doubles.value("REL_TOLERANCE") : 0.0;
}

const char* kFaultHeading = "Error in InputOlvex::set_Regularization:";


// The faults of the keywords both kinds test the same way.
void check_Node_Set_Counts(IntVectorTable& lists, std::vector<std::string>& faults) {
    const int lines = lists.count("LINE_NODES");
    if (lines > 1) faults.push_back("Parameter 'LINE_NODES' defined multiple times!");
    if (lines == 0) faults.push_back("Parameter 'LINE_NODES' not defined!");
    if (lists.count("SURFACE_NODES") > 1) faults.push_back("Parameter 'SURFACE_NODES' defined multiple times!");
    if (lists.count("VOLUME_NODES") > 1) faults.push_back("Parameter 'VOLUME_NODES' defined multiple times!");
}

// Where the block being checked starts and its ID, for the lines naming
// the fields whose IDs name no block (below the faults).
struct FieldPlace {
    int id;
    const char* first;
    std::vector<std::string> lines;
};

// The node lists of the sets of one keyword, one list per set; an unknown
// set adds a fault, its field line and an empty list.
std::vector<std::vector<Node*>> resolve_Sets(IntVectorTable& lists, const char* keyword,
                                             std::vector<std::string>& faults, FieldPlace& place) {
    std::vector<std::vector<Node*>> sets;
    for (int set_id : lists.value(keyword)) {
        auto it = InputOlvex::NodeSet_Map.find(set_id);
        if (it == InputOlvex::NodeSet_Map.end() || !it->second) {
            faults.push_back("NODE-SET " + std::to_string(set_id) + " not valid!");
            place.lines.push_back(
                model_input::missing_Field_Line(keyword, "EL-REGULARIZATION", place.id, place.first, "ND-SET", set_id));
            sets.push_back(std::vector<Node*>());
            continue;
        }
        sets.push_back(it->second->get_Members<Node>());
    }
    return sets;
}

// Line, surface and volume sets by the dimension of the block: the number of
// the three keywords given once. Volume sets need surface sets beside them.
struct ResolvedSets {
    std::vector<std::vector<Node*>> lines, surfaces, volumes;
};
ResolvedSets resolve_By_Dimension(int id, IntVectorTable& lists, std::vector<std::string>& faults,
                                  FieldPlace& place) {
    int dimension = 0;
    for (const char* k : {"LINE_NODES", "SURFACE_NODES", "VOLUME_NODES"})
        if (lists.count(k) == 1) ++dimension;
    if (lists.count("VOLUME_NODES") == 1 && lists.count("SURFACE_NODES") != 1) {
        rWarning("Warning in InputOlvex::set_Regularization:");
        rWarning("EL-REGULARIZATION %i: VOLUME_NODES are not used without SURFACE_NODES.", id);
    }
    ResolvedSets sets;
    if (dimension >= 1) sets.lines = resolve_Sets(lists, "LINE_NODES", faults, place);
    if (dimension >= 2) sets.surfaces = resolve_Sets(lists, "SURFACE_NODES", faults, place);
    if (dimension == 3) sets.volumes = resolve_Sets(lists, "VOLUME_NODES", faults, place);
    return sets;
}

// The faults under the heading and the block line, then the field lines.
[[noreturn]] void refuse_Faults(int id, const std::vector<std::string>& faults, const FieldPlace& place) {
    std::vector<std::string> lines =
        model_input::fault_Lines(kFaultHeading, model_input::block_Line("EL-REGULARIZATION", id), faults);
    lines.insert(lines.end(), place.lines.begin(), place.lines.end());
    OLVEX_FAIL_LINES(lines);
}

}  // namespace

void InputOlvex::read_Mesh_Regularization() {
    KeywordTables lap, msr;
    for (const char* k : {"ID", "DOMAIN", "NMB_STEPS", "PERFORM_INEXACT_PARALLEL_REG", "USE_SIMPLIFIED_APPROACH",
                          "OUTPUT"})
        lap.ints[k];
    for (const char* k : {"LINE_NODES", "SURFACE_NODES", "VOLUME_NODES"}) lap.int_lists[k];
    lap.doubles["REL_TOLERANCE"];
    lap.strings["TYPE"];
    for (const char* k : {"ID", "DOMAIN", "SOLVER", "OUTPUT", "NMB_STEPS", "TEMPLATE"}) msr.ints[k];
    for (const char* k : {"LINE_NODES", "SURFACE_NODES", "VOLUME_NODES", "COMPCASE"}) msr.int_lists[k];
    msr.doubles["REL_TOLERANCE"];
    msr.strings["TYPE"];

    VRule lap_fields = any_Of({
        reference_List_Field("LINE_NODES", "ND-SET", lap.int_lists),
        reference_List_Field("SURFACE_NODES", "ND-SET", lap.int_lists),
        reference_List_Field("VOLUME_NODES", "ND-SET", lap.int_lists),
        reference_Field("DOMAIN", "EL-DOMAIN", lap.ints),
        int_Field("NMB_STEPS", lap.ints),
        int_Field("PERFORM_INEXACT_PARALLEL_REG", lap.ints),
        int_Field("USE_SIMPLIFIED_APPROACH", lap.ints),
        real_Field("REL_TOLERANCE", lap.doubles),
        reference_Field("OUTPUT", "PC-OUT", lap.ints),
    });
    VRule msr_fields = any_Of({
        reference_List_Field("LINE_NODES", "ND-SET", msr.int_lists),
        reference_List_Field("SURFACE_NODES", "ND-SET", msr.int_lists),
        reference_List_Field("VOLUME_NODES", "ND-SET", msr.int_lists),
        reference_Field("DOMAIN", "EL-DOMAIN", msr.ints),
        reference_List_Field("COMPCASE", "LD-COM", msr.int_lists),
        reference_Field("SOLVER", "PC-SOLVER", msr.ints),
        reference_Field("OUTPUT", "PC-OUT", msr.ints),
        int_Field("NMB_STEPS", msr.ints),
        real_Field("REL_TOLERANCE", msr.doubles),
        int_Field("TEMPLATE", msr.ints),
    });
    VRule lap_block = (header("LAPLACE", lap) >> +lap_fields)[set_Regularization_Laplace{&lap}];
    VRule msr_block =
        (header("MSR", msr) >> +msr_fields)[set_Regularization_MSR{&msr}];
    Rule top = white_space() >> +(lap_block | msr_block) >> white_space();

    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::set_Regularization_Laplace::operator()(const char* first, const char*) const {
    const char* heading = "ERROR in InputOlvex::set_Regularization_Laplace:";
    auto& [ints, doubles, strings, lists, real_lists] = *tables;
    std::vector<std::string> faults;

    const int id = ints.value("ID");
    const int domain_count = ints.count("DOMAIN");
    if (domain_count == 0) OLVEX_FAIL_LINES(kFaultHeading, heading, "Compulsary variable 'DOMAIN' not defined.");
    if (domain_count > 1) OLVEX_FAIL_LINES(kFaultHeading, heading, "'DOMAIN' defined multiple times.");
    if (strings.count("TYPE") != 1) faults.push_back("Type of EL-REGULARIZATION-LAPLACE not valid!");
    check_Node_Set_Counts(lists, faults);
    int nmb_steps = 0;
    double tolerance = 0.0;
    read_Steps_And_Tolerance(*tables, faults, nmb_steps, tolerance);

    bool simplified = false;
    const int simplified_count = ints.count("USE_SIMPLIFIED_APPROACH");
    if (simplified_count == 1) {
        const int value = ints.value("USE_SIMPLIFIED_APPROACH");
        if (value == 1) {
            simplified = true;
        } else if (value != 0) {
            faults.push_back("REGULAR LAPALCE:  ");
            faults.push_back("Paramter 'USE_SIMPLIFIED_APPROACH' has to be a binary!");
        }
    } else if (simplified_count > 1) {
        faults.push_back("USE_SIMPLIFIED_APPROACH defined multiple times.");
    }

    int parallel = 0;
    const int parallel_count = ints.count("PERFORM_INEXACT_PARALLEL_REG");
    if (parallel_count == 1) {
        parallel = ints.value("PERFORM_INEXACT_PARALLEL_REG");
        if (parallel < 0) faults.push_back("Paramter PERFORM_INEXACT_PARALLEL_REG has to be non-negative.");
    } else if (parallel_count > 1) {
        faults.push_back("PERFORM_INEXACT_PARALLEL_REG defined multiple times.");
    }

    OutputBasis* output = nullptr;
    const int output_count = ints.count("OUTPUT");
    if (output_count == 1) {
        // An ID that names no output block leaves the regularization without
        // one, as if OUTPUT were not given: the run goes on and says so.
        auto it = Output_Map.find(ints.value("OUTPUT"));
        if (it != Output_Map.end()) output = it->second;
        if (!output)
            model_input::warn_Reference_To_Nothing(
                "InputOlvex::set_Regularization_Laplace", "Field 'OUTPUT'", "EL-REGULARIZATION", id, first,
                model_input::block_Reference_Target("PC-OUT", ints.value("OUTPUT"), "was not read"),
                "the regularization writes no results");
    } else if (output_count > 1) {
        faults.push_back("RegularLapalce: OUTPUT defined multiple times.");
    }

    FieldPlace place{id, first, {}};
    const ResolvedSets sets = resolve_By_Dimension(id, lists, faults, place);
    if (!faults.empty()) refuse_Faults(id, faults, place);

    Domain* domain = nullptr;
    {
        model_input::Reference ref("Field 'DOMAIN'", "EL-REGULARIZATION", id, first);
        domain = model_input::existing(Domain_Map, ints.value("DOMAIN"), heading, "Domain");
    }
    model_input::replace_Block("InputOlvex::set_Regularization_Laplace", MeshRegularization_Map, id,
                               "EL-REGULARIZATION",
                               new MeshRegularLaplace(domain, id, sets.lines, sets.surfaces, MeshRegularBasis::join(sets.volumes),
                                                      nmb_steps, tolerance, parallel, simplified, output),
                               first);
    tables->reset();
}

void InputOlvex::set_Regularization_MSR::operator()(const char* first, const char*) const {
    const char* heading = "Error in InputOlvex::set_Regularization_MSR:";
    auto& [ints, doubles, strings, lists, real_lists] = *tables;
    std::vector<std::string> faults;

    const int id = ints.value("ID");
    if (strings.count("TYPE") != 1) faults.push_back("Type of EL-REGULARIZATION-MSR not valid!");
    check_Node_Set_Counts(lists, faults);

    const int domain_count = ints.count("DOMAIN");
    if (domain_count != 1) OLVEX_FAIL_LINES(heading, model_input::count_Message("Compulsory", "DOMAIN", domain_count));
    Domain* domain = nullptr;
    {
        model_input::Reference ref("Field 'DOMAIN'", "EL-REGULARIZATION", id, first);
        domain = model_input::existing(Domain_Map, ints.value("DOMAIN"), heading, "Domain");
    }

    const int case_count = lists.count("COMPCASE");
    if (case_count != 1) OLVEX_FAIL_LINES(heading, model_input::count_Message("Compulsory", "COMPCASE", case_count));
    std::vector<CompCase*> cases;
    for (int case_id : lists.value("COMPCASE")) {
        model_input::Reference ref("Field 'COMPCASE'", "EL-REGULARIZATION", id, first);
        cases.push_back(model_input::existing(CompCase_Map, case_id, heading, "Comp case"));
    }

    const int solver_count = ints.count("SOLVER");
    if (solver_count != 1) OLVEX_FAIL_LINES(heading, model_input::count_Message("Compulsory", "SOLVER", solver_count));
    const int solver_id = ints.value("SOLVER");
    // A solver that no block defines, or one of the eigenvalue kind, names
    // the field, its block and the types it takes.
    SolverLinBasis* solver = nullptr;
    {
        model_input::Reference solver_field("Field 'SOLVER'", "EL-REGULARIZATION", id, first,
                                            model_input::kLinearSolverTypes);
        solver = dynamic_cast<SolverLinBasis*>(get_Registry()->get_Solver_Of_Id(solver_id, true));
        if (!solver) {
            OLVEX_FAIL_LINES(heading, olvex_log::format("The solver No.%d is not of correct type ", solver_id),
                             "(not derived from SolverLinBasis), please check the input file. Exit!",
                             model_input::missing_Reference_Line("SolverLin", solver_id));
        }
    }

    const int output_count = ints.count("OUTPUT");
    if (output_count != 1)
        OLVEX_FAIL_LINES("Error in InputOlvexset_Regularization_MSR:",
                         model_input::count_Message("Compulsory", "OUTPUT", output_count));
    OutputBasis* output = nullptr;
    {
        model_input::Reference ref("Field 'OUTPUT'", "EL-REGULARIZATION", id, first);
        output = model_input::existing(Output_Map, ints.value("OUTPUT"), heading, "Output block");
    }

    int nmb_steps = 0;
    double tolerance = 0.0;
    read_Steps_And_Tolerance(*tables, faults, nmb_steps, tolerance);

    FieldPlace place{id, first, {}};
    const ResolvedSets sets = resolve_By_Dimension(id, lists, faults, place);
    if (!faults.empty()) refuse_Faults(id, faults, place);
    const int template_type = ints.count("TEMPLATE") == 1 ? ints.value("TEMPLATE") : 0;
    model_input::replace_Block("InputOlvex::set_Regularization_MSR", MeshRegularization_Map, id, "EL-REGULARIZATION",
                               new MeshRegularMSR(id, sets.lines, MeshRegularBasis::join(sets.surfaces), MeshRegularBasis::join(sets.volumes),
                                                  nmb_steps, tolerance, domain, cases, solver, output, template_type),
                               first);
    tables->reset();
}
