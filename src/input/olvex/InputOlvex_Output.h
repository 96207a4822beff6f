#ifndef OLVEX_INPUT_OLVEX_INPUTOLVEX_OUTPUT_H
#define OLVEX_INPUT_OLVEX_INPUTOLVEX_OUTPUT_H

// The action of the output blocks "PC-OUT", for the translation units that
// construct it: the output section (InputOlvex_Output.cpp) and the tests that
// drive it.

#include "input/KeywordTable.h"
#include "input/olvex/InputOlvex.h"

#include <string>

// One PC-OUT block: builds the writer of its type into Output_Map, resets the
// tables.
struct InputOlvex::set_Output {
    std::string* output_name;
    std::string* path_prefix;
    KeywordTables* tables;  // ints, strings
    void operator()(const char* first, const char* last) const;
};

#endif
