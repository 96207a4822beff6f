#ifndef OLVEX_INPUT_OLVEX_FIELDGRAMMAR_H
#define OLVEX_INPUT_OLVEX_FIELDGRAMMAR_H

// Rules of the typed blocks whose fields are "KEYWORD = value" items in any
// order (materials, properties): the header up to the type word and the
// field items with their table entries. Include this only from the grammar
// translation units that use it.

#include "input/KeywordTable.h"
#include "input/olvex/GrammarCommon.h"
#include "input/olvex/ModelInputCommon.h"

#include <boost/spirit/include/classic_stored_rule.hpp>

#include <string>
#include <vector>

namespace olvex_grammar {

// A rule held by value, so that rules can be built in helper functions and
// combined after those return.
using VRule = sp::stored_rule<sp::nil_t, sp::nil_t, sp::nil_t, true>;

// A field item: blanks, the keyword, blanks, "=", blanks, the value, white
// space (so items may stand one per line or several on a line).
inline VRule field(const char* keyword, const VRule& value) {
    return blanks() >> sp::str_p(keyword) >> blanks() >> sp::ch_p('=') >> blanks() >> value >> white_space();
}
// A real or integer value, stored under the keyword. The real is followed by
// white space or by the next field's keyword.
inline VRule real_Field(const char* keyword, DoubleTable& doubles) {
    return field(keyword, named(real(then_Keyword), doubles[keyword]));
}
inline VRule int_Field(const char* keyword, IntTable& ints) { return field(keyword, named(integer(), ints[keyword])); }
// A reference to another block: its keyword, blanks and its ID, the ID stored
// under the field's keyword ("MAT = EL-MAT 3"). A block of another kind ends
// the run (other_Kind).
inline VRule reference_Field(const char* keyword, const char* block_keyword, IntTable& ints) {
    return field(keyword, (sp::str_p(block_keyword) >> blanks() >> named(integer(), ints[keyword])) |
                              other_Kind(keyword, {block_keyword}));
}
// A reference to a list of blocks: the block keyword once, then the usual
// list, stored under the field's keyword ("COMPCASE = LD-COM 1, 2").
inline VRule reference_List_Field(const char* keyword, const char* block_keyword, IntVectorTable& lists) {
    return field(keyword, (sp::str_p(block_keyword) >> blanks() >> usual_Int_List(lists[keyword])) |
                              other_Kind(keyword, {block_keyword}));
}
// A reference field read by a rule of its own, naming a block of another
// kind than `block_keyword` ("ACTUATORS = PC-CONTROLPROBLEM 1"): the run ends
// where it stands (other_Kind). Not matched, the field would end the block's
// field list and the block would be refused for a field it lacks. Put it
// after the field's own rule.
inline VRule other_Kind_Field(const char* keyword, const char* block_keyword) {
    return blanks() >> sp::str_p(keyword) >> blanks() >> sp::ch_p('=') >> blanks() >> other_Kind(keyword, {block_keyword});
}
// The first matching rule of the list, tried in list order.
inline VRule any_Of(const std::vector<VRule>& alternatives) {
    VRule all = sp::nothing_p;
    for (const VRule& a : alternatives) all = all | a;
    return all;
}
// One of a fixed set of words, tried in the order given (a longer word before
// a shorter one that begins it).
inline VRule one_Of_Words(const std::vector<const char*>& words) {
    VRule alternatives = sp::nothing_p;
    for (const char* w : words) alternatives = alternatives | sp::str_p(w);
    return alternatives;
}
// One of a fixed set of words (see one_Of_Words), stored under the keyword.
inline VRule choice_Field(const char* keyword, const std::vector<const char*>& words, StringTable& strings) {
    return field(keyword, named(one_Of_Words(words), strings[keyword]));
}
// A typed block's start up to its type word: lead, the block keyword,
// blanks, the ID (int "ID"), white space, ":", blanks.
inline VRule typed_Header(const VRule& lead, const char* block_keyword, IntTable& ints) {
    return lead >> sp::str_p(block_keyword) >> blanks() >> named(integer(), ints["ID"]) >> white_space() >>
           sp::ch_p(':') >> blanks();
}

}  // namespace olvex_grammar

#endif
