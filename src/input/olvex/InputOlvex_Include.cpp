// The "PC-INCLUDE" block of the master file: one further input file per line.

#include "input/olvex/GrammarCommon.h"
#include "input/olvex/InputOlvex.h"

using namespace olvex_grammar;

namespace {

// Appends the last matched file name once its whole line has matched.
struct append_File_Name {
    const std::string* name;
    std::vector<std::string>* list;
    bool* found;
    void operator()(const char*, const char*) const {
        list->push_back(*name);
        *found = true;
    }
};

}  // namespace

bool InputOlvex::check_For_More_Input_Files(std::vector<std::string>& file_names) {
    bool found = false;
    std::string name;

    // A file name holds at least one "." and no blank: printable characters
    // other than "." up to the first ".", then a word.
    Rule file_name_rule = *(sp::range_p('!', '~') - sp::ch_p('.')) >> sp::ch_p('.') >> word();
    Rule include_line = (blanks() >> file_name_rule[sp::assign_a(name)] >> blanks() >>
                         line_end())[append_File_Name{&name, &file_names, &found}];
    Rule block = white_space() >> sp::str_p("PC-INCLUDE") >> blanks() >> line_end() >> *include_line >>
                 white_space();

    // The whole buffer is searched, not only the remaining ranges.
    std::vector<TextRange> whole(1, whole_Buffer());
    record_Blocks(this, whole, block);
    return found;
}
