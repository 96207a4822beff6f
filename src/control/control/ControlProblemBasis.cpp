/*
 * Stores the two borrowed pointers every control problem works with and ends in OLVEX_FAIL_LINES
 * when either is null, so derived classes can use both unchecked.
 */
#include "control/control/ControlProblemBasis.h"

#include "output/LogSinks.h"

ControlProblemBasis::ControlProblemBasis(int id, OutputBasis* output, AnalysisDynamicBasis* dynamic_analysis)
    : ProblemBasis(id), analysis(dynamic_analysis), writer(output) {
    if (!analysis || !writer)
        OLVEX_FAIL_LINES(
            "Error in ControlProblemBasis::ControlProblemBasis:",
            olvex_log::format("Control problem %d needs a dynamic analysis and an output block. Exit!", id));
}

ControlProblemBasis::~ControlProblemBasis() = default;
