#include "optimization/response_function/ElementPseudoLoad.h"

#include "control/analysis/sta_geo_nonlin/AnalysisStaGeoNonLin.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/response_function/OptRespFuncBasis.h"

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/operation.hpp>

namespace Opt {

namespace ublas = boost::numeric::ublas;

PseudoLoad linear_Pseudo_Load(OptDesVarBasis* variable, ElementBasis* element, double h, bool exact) {
    OptRespFuncBasis::Matrix K0;
    element->calc_Geo_Lin_Stiff(K0);
    PseudoLoad f0;
    bool loaded = false;
    element->calc_Complete_Load(f0, loaded);
    OptRespFuncBasis::Matrix R;
    if (exact) R = OptRespFuncBasis::rotation_Vectors_Of(element, K0.size1());
    variable->disturb_By(h);
    OptRespFuncBasis::Matrix dK;
    element->calc_Geo_Lin_Stiff(dK);
    PseudoLoad f1;
    bool loaded_now = loaded;
    if (loaded) element->calc_Complete_Load(f1, loaded_now);
    variable->undisturb();
    dK = (dK - K0) / h;
    if (exact) OptRespFuncBasis::remove_Rigid_Body_Rotations(dK, R);
    const PseudoLoad u = element->get_Own_Dof_Results(1);
    PseudoLoad p = -ublas::prod(dK, u);
    if (loaded && loaded_now) p += (f1 - f0) / h;
    return p;
}

PseudoLoad nonlinear_Pseudo_Load(OptDesVarBasis* variable, ElementBasis* element, double h, double lambda,
                                 PseudoLoad* load_change) {
    OptRespFuncBasis::Matrix K;  // the tangent is not used
    PseudoLoad F0;
    element->calc_Geo_Nln_Stiff(K, F0);
    PseudoLoad f0;
    bool loaded = false;
    element->calc_Complete_Load(f0, loaded);
    variable->disturb_By(h);
    PseudoLoad p;
    element->calc_Geo_Nln_Stiff(K, p);
    PseudoLoad f1;
    bool loaded_now = loaded;
    if (loaded) element->calc_Complete_Load(f1, loaded_now);
    variable->undisturb();
    p = -(p - F0) / h;
    if (load_change) *load_change = PseudoLoad(p.size(), 0.0);
    if (loaded && loaded_now) {
        const PseudoLoad g = lambda * (f1 - f0) / h;
        p += g;
        if (load_change) *load_change = g;
    }
    return p;
}

bool run_Nonlinear_Analysis(AnalysisStaGeoNonLin* analysis, int step, bool new_iteration, bool load_constant) {
    if (!new_iteration) {
        analysis->evaluate_Time_Step();
    } else if (step == 1) {
        analysis->perform_Time_Step_Loop();
    } else {
        if (!load_constant) analysis->set_Step_Counter(analysis->get_Step_Counter() + 1);
        analysis->evaluate_Time_Step();
    }
    return analysis->is_Step_Converged();
}

}  // namespace Opt
