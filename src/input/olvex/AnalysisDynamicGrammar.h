#ifndef OLVEX_INPUT_OLVEX_ANALYSISDYNAMICGRAMMAR_H
#define OLVEX_INPUT_OLVEX_ANALYSISDYNAMICGRAMMAR_H

// The dynamic-analysis block ("PC-ANALYSIS n : DYNAMIC") of the analysis
// section; its grammar and action live in InputOlvex_Analysis_Dynamic.cpp.

#include "input/olvex/FieldGrammar.h"

namespace olvex_grammar {

// The tables of the block kind.
using DynamicAnalysisTables = KeywordTables;

// The block rule, its action InputOlvex::set_analysis_dynamic attached.
VRule dynamic_Analysis_Block(DynamicAnalysisTables& tables);

}  // namespace olvex_grammar

#endif
