#ifndef OLVEX_INPUT_OLVEX_INPUTOLVEX_PROPERTIES_H
#define OLVEX_INPUT_OLVEX_INPUTOLVEX_PROPERTIES_H

// The action of the solid property blocks "EL-PROP <ID> : SOLIDHEXA1",
// "SOLIDTETRA1" and "SOLIDPENTA1", for the translation units that construct
// it: the property section (InputOlvex_Properties.cpp) and the tests that
// drive it.

#include "input/KeywordTable.h"
#include "input/olvex/InputOlvex.h"

// One EL-PROP block of a solid kind: registers the property objects of the
// kind (one per node count) and records the property's material ID in
// PropertyMaterial_Map.
struct InputOlvex::set_Property3DSolid1 {
    KeywordTables* tables;  // ints, strings
    void operator()(const char* first, const char* last) const;
};

#endif
