#ifndef OLVEX_INPUT_OLVEX_INPUTOLVEX_ANALYSIS_STAGEONONLIN_H
#define OLVEX_INPUT_OLVEX_INPUTOLVEX_ANALYSIS_STAGEONONLIN_H

// The block rule of the nonlinear static analysis "PC-ANALYSIS <ID> :
// STA_GEO_NONLIN", one alternative of the analysis section's top rule.
// Include this only from the analysis grammar translation units.

#include "input/olvex/FieldGrammar.h"

namespace olvex_grammar {

// The tables of the kind, in the order handed to its action.
struct StaGeoNonlinTables {
    IntTable ints;
    DoubleTable doubles;
    StringTable strings;
    IntVectorTable int_lists;
    DoubleVectorTable real_lists;
};

// One field of the block (any of its field alternatives), filling the tables.
VRule sta_Geo_Nonlin_Field(StaGeoNonlinTables& tables);
// The whole block, header and fields; its action runs as soon as it matched.
// The tables must outlive the rule.
VRule sta_Geo_Nonlin_Block(StaGeoNonlinTables& tables);

}  // namespace olvex_grammar

#endif
