#ifndef OLVEX_CONTROL_ANALYSIS_REDUCED_ORDER_ANALYSIS_ANALYSISREDUCEDMODELBASIS_H
#define OLVEX_CONTROL_ANALYSIS_REDUCED_ORDER_ANALYSIS_ANALYSISREDUCEDMODELBASIS_H

#include "control/analysis/AnalysisBasis.h"

class ModelOrderReductionBasis;

// An analysis that works in the reduced coordinates of a model-order
// reduction scheme. It keeps no stage (status stays 0).
class AnalysisReducedModelBasis : public AnalysisBasis {
public:
    AnalysisReducedModelBasis(int id, OutputBasis* output, ModelOrderReductionBasis* scheme)
        : AnalysisBasis(id, output), reduction(scheme) {}

    ModelOrderReductionBasis* get_Reduction_Scheme() const { return reduction; }

protected:
    ModelOrderReductionBasis* reduction;  // not owned
};

#endif
