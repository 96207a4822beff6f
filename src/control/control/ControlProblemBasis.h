#ifndef OLVEX_CONTROL_CONTROL_CONTROLPROBLEMBASIS_H
#define OLVEX_CONTROL_CONTROL_CONTROLPROBLEMBASIS_H

#include "control/ProblemBasis.h"

class AnalysisDynamicBasis;
class OutputBasis;

// A control problem: a masterjob of its own that drives a dynamic analysis
// (time integrator) and acts on the structure through it. The analysis and
// the writer belong to the reader's maps and live as long as the program.
class ControlProblemBasis : public ProblemBasis {
public:
    ControlProblemBasis(int id, OutputBasis* output, AnalysisDynamicBasis* analysis);
    ~ControlProblemBasis() override;

    void solve_Yourself() override = 0;

    AnalysisDynamicBasis* get_Analysis() const { return analysis; }
    OutputBasis* get_Output() const { return writer; }

protected:
    AnalysisDynamicBasis* analysis;  // not owned
    OutputBasis* writer;             // not owned
};

#endif
