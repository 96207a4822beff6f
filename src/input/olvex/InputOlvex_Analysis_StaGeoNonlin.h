#ifndef OLVEX_INPUT_OLVEX_INPUTOLVEX_ANALYSIS_STAGEONONLIN_H
#define OLVEX_INPUT_OLVEX_INPUTOLVEX_ANALYSIS_STAGEONONLIN_H

// The block rule of the nonlinear static analysis "PC-ANALYSIS <ID> :
// STA_GEO_NONLIN", one alternative of the analysis section's top rule.
// Include this only from the analysis grammar translation units.

#include "input/olvex/FieldGrammar.h"

#include <string>
#include <vector>

namespace olvex_grammar {

// The tables of the block kind.
using StaGeoNonlinTables = KeywordTables;

// Shared with the pneumatic-structure block: a list on one line (the first
// value raises the count once, then blanks and zero or more times ","
// blanks value; every value is appended).
template <class Entry>
VRule line_Int_List(Entry& entry) {
    return integer()[sp::increment_a(entry.count)][sp::push_back_a(entry.value)] >> blanks() >>
           *(sp::ch_p(',') >> blanks() >> integer()[sp::push_back_a(entry.value)]);
}
template <class Entry>
VRule line_Real_List(Entry& entry) {
    return real(then_List)[sp::increment_a(entry.count)][sp::push_back_a(entry.value)] >> blanks() >>
           *(sp::ch_p(',') >> blanks() >> real(then_List)[sp::push_back_a(entry.value)]);
}

// The entry under which a value keyword keeps a word that is none of its
// values ("PATHCONTROL = LOAD"), so that the action names the word, not
// every field after it as missing.
inline std::string other_Value_Key(const char* keyword) { return std::string(keyword) + " (other value)"; }

// One field alternative per value keyword, tried in the order given.
inline VRule keyword_Value_Fields(const char* keyword, const std::vector<const char*>& values, StringTable& strings) {
    std::vector<VRule> alternatives;
    for (const char* v : values) alternatives.push_back(field(keyword, named(sp::str_p(v), strings[keyword])));
    return any_Of(alternatives);
}
// The same, then any other word, kept under other_Value_Key (the action
// checks it with check_Value_Word).
inline VRule checked_Value_Fields(const char* keyword, const std::vector<const char*>& values,
                                  StringTable& strings) {
    return keyword_Value_Fields(keyword, values, strings) |
           field(keyword, named(non_empty_word(), strings[other_Value_Key(keyword)]));
}

// Adds "Value '<word>' of '<KEY>' is not valid; allowed values: A, B!" when
// the block gave the keyword a word outside `values`.
inline void check_Value_Word(std::vector<std::string>& messages, StringTable& strings, const char* keyword,
                             const std::vector<const char*>& values) {
    const std::string key = other_Value_Key(keyword);
    if (strings.count(key) == 0) return;
    std::string allowed;
    for (const char* v : values) allowed += (allowed.empty() ? "" : ", ") + std::string(v);
    messages.push_back("Value '" + strings.value(key) + "' of '" + keyword + "' is not valid; allowed values: " +
                       allowed + "!");
}

// The value words of the path-following analyses' keywords.
const std::vector<const char*> kStaGeoNonlinPathControls = {"FORCE", "DISPLACEMENT", "ARCLENGTH",
                                                            "INDIRECT_DISPLACEMENT", "FSI"};
const std::vector<const char*> kPneumaticPathControls = {"FORCE", "DISPLACEMENT", "ARCLENGTH", "FSI"};
const std::vector<const char*> kStepLengthControls = {"FIXED", "CRISFIELD_RAMM"};

// The traced and controlled DOF keywords of the path-following analyses.
const std::vector<const char*> kDofWords = {"DISP_X",           "DISP_Y",           "DISP_Z",
                                            "DIR_DIFF_SHELL8_X", "DIR_DIFF_SHELL8_Y", "DIR_DIFF_SHELL8_Z"};

// The field alternatives the path-following analyses share, in the order they
// are tried, the path controls being the kind's PATHCONTROL values; registers
// their keywords in the tables.
std::vector<VRule> path_Following_Fields(KeywordTables& tables, const std::vector<const char*>& path_controls);

// One field of the block (any of its field alternatives), filling the tables.
VRule sta_Geo_Nonlin_Field(StaGeoNonlinTables& tables);
// The whole block, header and fields; its action runs as soon as it matched.
// The tables must outlive the rule.
VRule sta_Geo_Nonlin_Block(StaGeoNonlinTables& tables);

}  // namespace olvex_grammar

// The DOF type of a traced or controlled DOF keyword, -1 for any other word.
int analysis_Dof_Code(const std::string& word);
// Stores the DOF type of a DOF keyword given once; a word of no DOF type adds
// "Type of parameter '<KEY>' not defined!".
void read_Dof_Keyword(std::vector<std::string>& messages, StringTable& strings, const char* key, int& dof);
// When STEP_LENGTH_CONTROL is given once: stores the algorithm and the reals,
// adds the faults of the parameter lists the algorithm needs, returns true.
bool read_Step_Length_Control(std::vector<std::string>& messages, KeywordTables& tables, std::string& algorithm,
                              std::vector<double>& step_reals);

#endif
