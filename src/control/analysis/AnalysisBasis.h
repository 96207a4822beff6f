#ifndef OLVEX_CONTROL_ANALYSIS_ANALYSISBASIS_H
#define OLVEX_CONTROL_ANALYSIS_ANALYSISBASIS_H

#include "control/ProblemBasis.h"

// The base of every analysis.
class AnalysisBasis : public ProblemBasis {
public:
    explicit AnalysisBasis(int id) : ProblemBasis(id) {}
    ~AnalysisBasis() override {}

    // Lower the analysis's stage so the equation system (or the system
    // matrices) are set up again at the next solve. The base ends the run.
    virtual void set_Status_2_Sys_Mat_Sparsity_Changed();
    virtual void set_Status_2_Sys_Mat_Content_Changed();
};

#endif
