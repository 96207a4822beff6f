#include "control/control/ControlProblemBasis.h"

#include "output/LogSinks.h"

ControlProblemBasis::ControlProblemBasis(int id, OutputBasis* output, AnalysisDynamicBasis* dynamic_analysis)
    : ProblemBasis(id), analysis(dynamic_analysis), writer(output) {
    if (!analysis || !writer) {
        rError("Error in ControlProblemBasis::ControlProblemBasis:");
        rError("Control problem %d needs a dynamic analysis and an output block. Exit!", id);
        olvex_Fatal_Exit();
    }
}

ControlProblemBasis::~ControlProblemBasis() = default;
