#ifndef OLVEX_INPUT_OLVEX_INPUTOLVEX_NODES_H
#define OLVEX_INPUT_OLVEX_INPUTOLVEX_NODES_H

// The action of the node records "NODE ..." of the blocks "ND-COOR",
// "ND-F_HALO" and "ND-H_HALO", for the translation units that construct it:
// the node section (InputOlvex_Nodes.cpp) and the tests that drive it.

#include "input/KeywordTable.h"
#include "input/olvex/InputOlvex.h"

#include <map>
#include <string>

// One node record: checks the counts, builds the Node with its node vectors
// and DOFs, registers it, resets the tables.
struct InputOlvex::set_Node {
    KeywordTables* tables;  // ints, doubles, strings, real_lists
    // Where the record's stored DOF values were given, by table key; none:
    // their messages name no line.
    const std::map<std::string, const char*>* value_at = nullptr;
    void operator()(const char* first, const char* last) const;
};

#endif
