#ifndef OLVEX_INPUT_OLVEX_INPUTOLVEX_CONTROL_H
#define OLVEX_INPUT_OLVEX_INPUTOLVEX_CONTROL_H

// The actions of the control section ("CONTROL-ACT" and "CONTROL-SENS"
// entries) that other translation units, the tests, construct; the section's
// grammars and its other actions are in InputOlvex_Control.cpp.

#include "input/KeywordTable.h"
#include "input/olvex/InputOlvex.h"

// One CONTROL-ACT or CONTROL-SENS entry: appends an actuator on the node
// load (a NODE_DISP sensor) to Actuator_Map (Sensor_Map)[block number],
// resets the tables.
struct InputOlvex::set_Actuator_Nodeload {
    KeywordTables* tables;  // ints
    int* block_number;      // of the enclosing CONTROL-ACT block
    void operator()(const char* first, const char* last) const;
};

struct InputOlvex::set_Sensors {
    KeywordTables* tables;  // ints, doubles, strings
    int* block_number;      // of the enclosing CONTROL-SENS block
    void operator()(const char* first, const char* last) const;
};

#endif
