#ifndef OLVEX_OPTIMIZATION_NAND_OPTPROBLEMNANDGRADIENT_H
#define OLVEX_OPTIMIZATION_NAND_OPTPROBLEMNANDGRADIENT_H

#include "optimization/nand/OptProblemNandBasis.h"

#include <string>
#include <vector>

namespace Opt {

// Steepest descent ("STEEP_DESC_NAND"): moves the design along the negative
// filtered gradient of the objective. Constraints are refused when active at
// the first evaluation and not looked at afterwards.
class OptProblemNandSteepDesc : public OptProblemNandBasis {
public:
    OptProblemNandSteepDesc(int algorithm_type, int id, OptLineSearchBasis* line_search,
                            std::vector<LinkAndFiltFuncBasis*> filter_functions,
                            std::vector<OptRespFuncBasis*> objectives, std::vector<OptRespFuncBasis*> constraints,
                            std::vector<OptDesVarBasis*> space_bounds, std::vector<OutputBasis*> outputs,
                            std::vector<MeshRegularBasis*> regularizations, std::vector<int> nodes_to_print,
                            Domain* domain, int restart_frequency, int perform_restart,
                            OptProblemConvergence* convergence, std::string filtering_concept,
                            std::string bound_filtering_concept);
    void perform_1_Opt_Step() override;
    void setup_Block_Data4Restart(std::string& text) override;
};

// Conjugate gradients ("CG_NAND", Fletcher-Reeves): as steepest descent, with
// the direction d = beta * d_prev - g.
class OptProblemNandCG : public OptProblemNandBasis {
public:
    OptProblemNandCG(int algorithm_type, int id, OptLineSearchBasis* line_search,
                     std::vector<LinkAndFiltFuncBasis*> filter_functions, std::vector<OptRespFuncBasis*> objectives,
                     std::vector<OptRespFuncBasis*> constraints, std::vector<OptDesVarBasis*> space_bounds,
                     std::vector<OutputBasis*> outputs, std::vector<MeshRegularBasis*> regularizations,
                     std::vector<int> nodes_to_print, Domain* domain, int restart_frequency, int perform_restart,
                     OptProblemConvergence* convergence, std::string filtering_concept,
                     std::string bound_filtering_concept);
    void perform_1_Opt_Step() override;
    void setup_Block_Data4Restart(std::string& text) override;
};

}  // namespace Opt

#endif
