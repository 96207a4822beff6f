#ifndef OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_STATE_DERIVATIVE_OPTDISPLSTATEDERIVSTALIN_H
#define OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_STATE_DERIVATIVE_OPTDISPLSTATEDERIVSTALIN_H

#include "optimization/response_function/state_derivative/OptDisplStateDerivBasis.h"

class AnalysisStaGeoLin;

namespace Opt {

// The displacement state derivative of a linear static analysis. The direct
// method solves the pseudo loads in batches of 20 right-hand sides against
// the analysis's present factorization; nothing is re-analysed.
class OptDisplStateDerivStaLin : public OptDisplStateDerivBasis {
public:
    static constexpr int kBatchSize = 20;

    OptDisplStateDerivStaLin(int id, double eta, int grad, int sa, int fda, AnalysisStaGeoLin* analysis);

    void comp_Pseudo_Loads() override;
    void comp_Element_Pseudo_Loads() override;

    AnalysisStaGeoLin* get_Analysis() const { return analysis; }
    // The number of batched solves of the last comp_Pseudo_Loads and the
    // used right-hand sides of each.
    const std::vector<int>& get_Last_Batches() const { return last_batches; }

protected:
    const Domain* analysis_Domain() const override;

private:
    AnalysisStaGeoLin* analysis;
    std::vector<int> last_batches;
};

}  // namespace Opt

#endif
