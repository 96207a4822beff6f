/*
 * Keeps the registry of the run's objects: it takes in problems and element lists, frees the kinds
 * it owns, and words the errors for repeated or missing IDs. One registry may live at a time; the
 * constructor publishes it in a static pointer, through which the static element lookup reaches
 * its lists when a message needs the block of an element. Problems are collected in the order
 * added, which is the order the run solves them in. Fatal paths end the process, while the others
 * return and leave the caller to go on.
 */
#include "control/GlobalObjectManager.h"

#include "control/ProblemBasis.h"
#include "control/analysis/AnalysisBasis.h"
#include "output/InputNames.h"
#include "output/LogSinks.h"

#include <algorithm>

// Null whenever no registry exists; the constructor's check for a second instance and
// element_Block both rely on that.
const GlobalObjectManager* GlobalObjectManager::live_ = nullptr;
GlobalObjectManager::RepeatNote GlobalObjectManager::repeat_note_ = nullptr;
GlobalObjectManager::MissingNote GlobalObjectManager::missing_note_ = nullptr;

// The notes are static, so they are kept independently of any registry. Passing null for `missing`
// leaves out the extra line in print_Error_Msg_Get.
void GlobalObjectManager::set_Message_Notes(RepeatNote repeat, MissingNote missing) {
    repeat_note_ = repeat;
    missing_note_ = missing;
}

// Compares addresses only and never follows the pointer. An element listed under block 3 gives
// "EL-TOP 3"; one in no list, or a call without a registry, gives an empty text.
std::string GlobalObjectManager::element_Block(const void* element) {
    if (live_)
        for (const auto& entry : live_->el_top_lists_)
            if (std::find(entry.second.begin(), entry.second.end(), element) != entry.second.end())
                return "EL-TOP " + std::to_string(entry.first);
    return "";
}


void GlobalObjectManager::refuse_Null_Masterjob(const std::vector<std::string>& more) {
    olvex_log::Lines lines{"Error in GlobalObjectManager::add_Masterjob", "Pointer of Masterjob not valid! Check input!",
                           "Exit!"};
    lines.insert(lines.end(), more.begin(), more.end());
    OLVEX_FAIL_LINES(lines);
}

GlobalObjectManager::GlobalObjectManager() {
    if (live_)
        OLVEX_FAIL_LINES("Error in GlobalObjectManager::GlobalObjectManager:",
                         "A second instance of GlobalObjectManager has been tried to be created.",
                         "This is not allowed as the data would not be consistent", "any more in GlobalObjectManager.",
                         "Only class Olvex is meant to create one unique instance of",
                         "GlobalObjectManager that manages all objects.");
    live_ = this;
    input_names::install_Block_Note(&element_Block);
}

GlobalObjectManager::~GlobalObjectManager() {
    // The analyses outlive the registry (it does not delete them); none of
    // them holds the nodes and load cases about to go.
    AnalysisBasis::forget_Equation_Systems(kind_AnalysisBasis_.objects());
    // Owned kinds, kind by kind, each in ascending key order. The contact
    // pairings free their contact elements, which leave their nodes' lists:
    // before the nodes go.
    kind_Contact_.delete_All();
    kind_ContactPairing_.delete_All();
    kind_ContactInteraction_.delete_All();
    kind_Surface_.delete_All();
    elements_.delete_All();
    nodes_.delete_All();
    solvers_lin_.delete_All();
    solvers_eigen_.delete_All();
    kind_Material_.delete_All();
    kind_Part_.delete_All();
    kind_Property_.delete_All();
    kind_Domain_.delete_All();
    kind_BcDirichletBlock_.delete_All();
    kind_NodeLoad_.delete_All();
    kind_ElementLoad_.delete_All();
    kind_LoadCurveBasis_.delete_All();
    kind_CompCase_.delete_All();
    kind_OutputBasis_.delete_All();
    // The input's control points: curves and patches built on them only refer to them.
    ctrl_pts_.delete_All();
    live_ = nullptr;
    input_names::install_Block_Note(nullptr);
}

// Repeats are recognised by pointer, not by ID: two different problems that share an ID are both
// kept. Without `fatal`, a repeat warns and leaves the list as it was.
void GlobalObjectManager::add_Masterjob(ProblemBasis* problem, bool fatal) {
    if (!problem) refuse_Null_Masterjob();
    for (ProblemBasis* job : masterjobs_) {
        if (job != problem) continue;
        if (fatal)
            OLVEX_FAIL_LINES(
                "Error in GlobalObjectManager::add_Masterjob",
                olvex_log::format("Masterjob of ID %i exists already in GlobalObjectManager", problem->get_ID()));
        rWarning("Error in GlobalObjectManager::add_Masterjob:");
        rWarning("Masterjob of ID %i exists already in GlobalObjectManager!", problem->get_ID());
        rWarning("Masterjob is not added a second time.");
        return;
    }
    masterjobs_.push_back(problem);
}

std::vector<ProblemBasis*> GlobalObjectManager::get_Masterjobs() const { return masterjobs_; }

// The first element of a block creates its list. Repeats are not checked, so an element added
// twice appears twice.
void GlobalObjectManager::add_Element2ElTop(int block_id, ElementBasis* element, bool /*flag*/) {
    el_top_lists_[block_id].push_back(element);
}

std::vector<ElementBasis*> GlobalObjectManager::get_Elements_Of_ElTop(int block_id, bool /*flag*/) const {
    // Looked up with find, since operator[] would create an empty list for an unknown block and
    // cannot be used in a const method.
    auto it = el_top_lists_.find(block_id);
    return it == el_top_lists_.end() ? std::vector<ElementBasis*>() : it->second;
}

void GlobalObjectManager::print_Error_Msg_Add(bool fatal, int id, const char* kind, const std::string& more) {
    if (fatal) {
        olvex_log::Lines lines{olvex_log::format("Error in GlobalObjectManager::add_%s:", kind),
                               olvex_log::format("%s of ID %i exists already!", kind, id)};
        if (!more.empty()) lines.push_back(more);
        OLVEX_FAIL_LINES(lines);
    }
    // This path returns after warning, so leaving the object out is up to the caller.
    rWarning("Error in GlobalObjectManager::add_%s:", kind);
    rWarning("%s of ID %i exists already in GlobalObjectManager!", kind, id);
    rWarning("%s is not added a second time.", kind);
}

void GlobalObjectManager::print_Error_Msg_Get(bool fatal, int id, const char* kind) {
    // A failed lookup that is not fatal stays silent; the caller has to handle the missing object.
    if (!fatal) return;
    olvex_log::Lines lines{olvex_log::format("Error in GlobalObjectManager::get_%s_Of_Id:", kind),
                           olvex_log::format("%s of ID %i does not not exist!", kind, id)};
    const std::string more = missing_note_ ? missing_note_(kind, id) : std::string();
    if (!more.empty()) lines.push_back(more);
    OLVEX_FAIL_LINES(lines);
}
