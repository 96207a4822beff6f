// The refusals of the actuator and sensor actions for entries that name no
// node load or no node (the grammars always give both; the actions still
// refuse an entry without them rather than build an actuator or sensor that
// cannot act).

#include "input/olvex/InputOlvex.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

TEST(ControlActions, ActuatorWithoutNodeLoadIsRefused) {
    IntTable ints;
    DoubleTable doubles;
    StringTable strings;
    DoubleVectorTable lists;
    int block = 1;
    ints["LD-NODE"];
    InputOlvex::set_Actuator_Nodeload action{&ints, &doubles, &strings, &lists, &block};
    OLVEX_EXPECT_FATAL(action(nullptr, nullptr),
                       "Error in InputOlvex::set_Actuator_NodeLoad:(.|\n)*No actuators defined");
}

TEST(ControlActions, SensorWithoutTypeOrNodeIsRefused) {
    IntTable ints;
    DoubleTable doubles;
    StringTable strings;
    DoubleVectorTable lists;
    int block = 4;
    ints["Node_ID"];
    strings["TYPE"];
    InputOlvex::set_Sensors action{&ints, &doubles, &strings, &lists, &block};
    OLVEX_EXPECT_FATAL(action(nullptr, nullptr), "Error in InputOlvex::set_Sensors:(.|\n)*Sensor type has not been "
                                                 "defined yet.");
    strings["TYPE"].count = 1;
    strings["TYPE"].value = "NODE_DISP";
    OLVEX_EXPECT_FATAL(action(nullptr, nullptr),
                       "CONTROL-SENS 4: a NODE_DISP sensor needs one NODE, 0 given. Exit!");
}
