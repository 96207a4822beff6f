#ifndef OLVEX_INPUT_OLVEX_INPUTOLVEX_PNEUMATIC_H
#define OLVEX_INPUT_OLVEX_INPUTOLVEX_PNEUMATIC_H

// The field rule of the pneumatic-structure analysis block "PC-ANALYSIS <ID> :
// PNEUMATIC_STRUCTURES". Include this only from grammar translation units.

#include "input/olvex/FieldGrammar.h"

namespace olvex_grammar {

// The tables of the block kind.
using PneumaticTables = KeywordTables;

// One field of the block (any of its field alternatives), filling the tables.
VRule pneumatic_Field(PneumaticTables& tables);

}  // namespace olvex_grammar

#endif
