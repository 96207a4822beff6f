#include "interface/Communicator.h"

// Every operation of the in-process communicator is defined in its header.
