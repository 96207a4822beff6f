#ifndef OLVEX_TIMING_H
#define OLVEX_TIMING_H

// Processor time in seconds (the processor clock divided by CLOCKS_PER_SEC).
double get_clock_seconds();
// Processor seconds since the given start value of get_clock_seconds.
double get_elapsed_seconds(double start);

#endif
