/*
 * Reads the processor clock, so time the process spends blocked or asleep hardly counts.
 */
#include "Timing.h"

#include <ctime>

double get_clock_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

double get_elapsed_seconds(double start) { return get_clock_seconds() - start; }
