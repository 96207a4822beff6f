// The refusals of the actuator and sensor actions for entries that name no
// node load or no node (the grammars always give both; the actions still
// refuse an entry without them rather than build an actuator or sensor that
// cannot act).

#include "input/olvex/InputOlvex_Control.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

TEST(ControlActions, ActuatorWithoutNodeLoadIsRefused) {
    KeywordTables tables;
    int block = 1;
    tables.ints["LD-NODE"];
    InputOlvex::set_Actuator_Nodeload action{&tables, &block};
    OLVEX_EXPECT_FATAL(action(nullptr, nullptr),
                       "Error in InputOlvex::set_Actuator_NodeLoad:(.|\n)*No actuators defined");
}

TEST(ControlActions, SensorWithoutTypeOrNodeIsRefused) {
    KeywordTables tables;
    StringTable& strings = tables.strings;
    int block = 4;
    tables.ints["Node_ID"];
    strings["TYPE"];
    InputOlvex::set_Sensors action{&tables, &block};
    OLVEX_EXPECT_FATAL(action(nullptr, nullptr), "Error in InputOlvex::set_Sensors:(.|\n)*Sensor type has not been "
                                                 "defined yet.");
    strings["TYPE"].count = 1;
    strings["TYPE"].value = "NODE_DISP";
    OLVEX_EXPECT_FATAL(action(nullptr, nullptr),
                       "CONTROL-SENS 4: a NODE_DISP sensor needs one NODE, 0 given. Exit!");
}
