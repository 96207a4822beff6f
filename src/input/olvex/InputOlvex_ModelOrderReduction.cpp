// Grammar and action of the model-order-reduction blocks:
//
//   PC-MODEL_ORDER_REDUCTION 1 : MODAL_TRUNCATION
//     EIGEN_SOLVER = PC-SOLVER 2  NUM_REDUCED_DOF = 3  MASS_LUMPED = 0
//     OUTPUT = PC-OUT 1  COMPCASE = LD-COM 1  DOMAIN = EL-DOMAIN 1
//
// The header is the block keyword, the ID, ":" (which may stand on a later
// line) and the scheme keyword on the line of the ":". One or more fields
// follow, in any order, each "KEYWORD = value" followed by white space (the
// first may stand on the header line); a field may repeat (the action judges
// the counts). The block ends before the first text that starts no field.
// Each block's action runs as soon as it has matched; a run of blocks with
// only white space between them is recorded as one parsed range.

#include "input/olvex/FieldGrammar.h"
#include "input/olvex/InputOlvex.h"
#include "input/olvex/ModelInputCommon.h"

#include "control/Domain.h"
#include "control/GlobalObjectManager.h"
#include "control/analysis/reduced_order_analysis/ModelOrderReductionModalTrunc.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "math/solver/SolverEigenBasis.h"
#include "output/LogSinks.h"
#include "output/OutputBasis.h"

#include <string>

using namespace olvex_grammar;
using model_input::compulsory;
using model_input::count_Message;

// The block actions of this section (named in InputOlvex.h).
// Model order reduction: one
// PC-MODEL_ORDER_REDUCTION block: checks the counts, looks the named
// blocks up, builds the scheme, keeps it in ReducedModel_Map under the
// block ID (a second scheme of that ID ends the run), resets the tables.
struct InputOlvex::set_model_order_reduction {
    KeywordTables* tables;  // ints, strings
    void operator()(const char* first, const char* last) const;
};

void InputOlvex::read_Model_Order_Reduction() {
    KeywordTables tables;
    auto& [ints, doubles, strings, int_lists, real_lists] = tables;
    for (const char* k : {"ID", "EIGEN_SOLVER", "NUM_REDUCED_DOF", "MASS_LUMPED", "OUTPUT", "COMPCASE", "DOMAIN"})
        ints[k];
    StringTable::Entry& scheme = strings["REDUCTION_SCHEME_TYPE"];

    VRule fields = reference_Field("EIGEN_SOLVER", "PC-SOLVER", ints) | int_Field("NUM_REDUCED_DOF", ints) |
                   int_Field("MASS_LUMPED", ints) | reference_Field("OUTPUT", "PC-OUT", ints) |
                   reference_Field("COMPCASE", "LD-COM", ints) | reference_Field("DOMAIN", "EL-DOMAIN", ints);
    VRule scheme_word = sp::str_p("MODAL_TRUNCATION") | sp::str_p("PADE_APPROXIMATION") |
                        sp::str_p("BALANCED_TRUNCATION");
    Rule block = (typed_Header(VRule(blanks()), "PC-MODEL_ORDER_REDUCTION", ints) >> named(scheme_word, scheme) >>
                  white_space() >> +fields)[set_model_order_reduction{&tables}];
    Rule top = white_space() >> +block >> white_space();

    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::set_model_order_reduction::operator()(const char* first, const char*) const {
    const char* heading = "Error in InputOlvex::set_model_order_reduction:";
    IntTable& ints = tables->ints;

    const int id = ints.value("ID");
    const std::string type = tables->strings.value("REDUCTION_SCHEME_TYPE");
    const int eigen_solver_id = compulsory(heading, ints, "EIGEN_SOLVER");
    const auto [output, comp_case, domain] =
        output_Case_Domain(heading, ints, "PC-MODEL_ORDER_REDUCTION", id, first);
    const int reduced_dofs = compulsory(heading, ints, "NUM_REDUCED_DOF");
    // A basis needs at least one mode (the upper limit is the eigenvalue
    // analysis' own, checked when it runs).
    if (reduced_dofs < 1)
        OLVEX_FAIL_LINES(heading, "PC-MODEL_ORDER_REDUCTION " + std::to_string(id) + ": NUM_REDUCED_DOF = " +
                                      std::to_string(reduced_dofs) + ", at least one mode must be kept. Exit!");
    // Given more than once, the optional "MASS_LUMPED" is refused with the
    // message of the compulsory variables.
    if (ints.count("MASS_LUMPED") > 1)
        OLVEX_FAIL_LINES(heading, count_Message("Compulsory", "MASS_LUMPED", ints.count("MASS_LUMPED")));
    const bool lumped = ints.count("MASS_LUMPED") == 1 && ints.value("MASS_LUMPED") > 0;

    SolverEigenBasis* eigen_solver =
        model_input::referenced("Field 'EIGEN_SOLVER'", "PC-MODEL_ORDER_REDUCTION", id, first,
                                model_input::kEigenSolverTypes,
                                [&] { return get_Registry()->get_SolverEigen_Of_Id(eigen_solver_id, true); });

    ModelOrderReductionBasis* reduction = nullptr;
    if (type == "MODAL_TRUNCATION")
        reduction = new ModelOrderReductionModalTrunc(id, reduced_dofs, output, domain, comp_case, eigen_solver, lumped);
    else if (type == "PADE_APPROXIMATION" || type == "BALANCED_TRUNCATION")
        OLVEX_FAIL_LINES(heading, "Reduction scheme " + type + " not defined yet.Exit!");
    else
        OLVEX_FAIL_LINES(heading, "Analysis type " + type + " not valid! Exit!");

    model_input::refuse_Repeated_Analysis(heading, ReducedModel_Map, id, first, "PC-MODEL_ORDER_REDUCTION");
    model_input::keep_Block(ReducedModel_Map, id, reduction, first);
    tables->reset();
}
