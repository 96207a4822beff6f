#ifndef OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCSTRESSSTATIC_H
#define OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCSTRESSSTATIC_H

#include "optimization/response_function/OptRespFuncBasis.h"

#include <vector>

class ElementBasis;
class AnalysisStaGeoLin;
class AnalysisStaGeoNonLin;

class Domain;

namespace Opt {

class OptDisplStateDerivBasis;

// The stress of one element of a static analysis: the maximum over its
// integration points of one stress kind (VMISES_TOP 14, VMISES_BOTTOM 15),
// or their mean with AVERAGE_GP. Gradients (adjoint or direct
// semi-analytic, or element-local forward differences) cover only the design
// variables within DISTANCE_FACTOR mean edge lengths of the element's
// centre; the pseudo loads and displacement derivatives come from the shared
// state derivative over linear statics, and from the converged state of the
// analysis itself (its tangent, internal forces and loads) over nonlinear
// statics, whose stress is that of the end of the load path. WEIGHT is not
// applied to the value.
template <class AnalysisPtr>
class OptRespFuncStressStatic : public OptRespFuncBasis {
public:
    OptRespFuncStressStatic(int id, double weight, double eta, double limit_value, bool rel_limit, bool abs_limit,
                            bool inequality, bool equality, double rel_tolerance, double lambda_abs_max, int grad,
                            int sa, int fda, ElementBasis* element, int stress_type, bool average_gp,
                            OptDisplStateDerivBasis* state_derivative, double distance_factor,
                            AnalysisPtr analysis, double eps_fd, std::vector<OptDesVarBasis*> desvar);

    double comp_Value(int step, std::vector<OutputBasis*> outputs, bool new_iteration, bool& valid) override;
    // The stress value carries no WEIGHT.
    double comp_Constraint_Gradient_Factor() override { return 1.0 / std::fabs(limit); }
    void comp_Data4State_Derivative() override;
    void comp_Gradients_Global_FD(GlobalVectorBasis& gradient) override;
    void comp_Gradients_Adjoint_Analytic(GlobalVectorBasis& gradient) override;
    void comp_Gradients_Adjoint_Semi_Analytic(GlobalVectorBasis& gradient, bool exact) override;
    void comp_Gradients_Direct_Analytic(GlobalVectorBasis& gradient) override;
    void comp_Gradients_Direct_Semi_Analytic(GlobalVectorBasis& gradient, bool exact) override;
    void print_Analysis_Data(int step, std::vector<OutputBasis*> outputs) override;
    AnalysisBasis* get_Response_Analysis() const override;
    Domain* get_Analysis_Domain() const override;
    void write_Bound_Geometry(std::vector<OutputBasis*>, int) override {}

    // The stress of the chosen kind from the element's stress matrix (rows:
    // integration points, columns: the kinds of `kinds`): the mean with
    // AVERAGE_GP; else with `remembered` the value at the remembered point;
    // else the maximum (from 0, the first row wins ties), whose row is
    // remembered (row 0 when no stress exceeds 0). A kind list without the
    // chosen kind ends the run.
    double comp_Stress_Value(const Matrix& S, const std::vector<int>& kinds, bool remembered);

    ElementBasis* get_Element() const { return element; }
    int get_Stress_Type() const { return stress_type; }
    bool get_Average_GP() const { return average_gp; }
    OptDisplStateDerivBasis* get_State_Derivative() const { return state_derivative; }
    double get_Distance_Factor() const { return distance_factor; }
    AnalysisPtr get_Analysis() const { return analysis; }
    const std::vector<OptDesVarBasis*>& get_Local_Design_Variables() const { return local_desvar; }
    int get_Remembered_Point() const { return remembered_point; }

private:
    // The analysis's stresses of the element (solving first when needed,
    // nonlinear statics at the end of their load path); false when that
    // state is not valid.
    bool analysis_Stress(Matrix& S, std::vector<int>& kinds);
    // P := the global pseudo load of the variable: from the state derivative
    // over linear statics, from the converged state's internal forces and
    // loads over nonlinear statics.
    void pseudo_Load(OptDesVarBasis* variable, GlobalVectorBasis& P);
    // du/dv on the element's DOFs for every local design variable, in their
    // order.
    std::vector<Vector> element_Displ_Derivatives();
    // Over nonlinear statics, stores the analysis's displacements in the
    // DOFs again before a gradient reads them.
    void restore_State();
    // The element's stresses as they stand, of the chosen kind.
    double element_Stress_Now();
    // s(a): the stress derivative per element DOF at the remembered point,
    // or averaged over the points.
    Vector stress_Displ_Derivative(double step);
    // The explicit term: (sigma(x + ETA) - sigma0) / ETA for a variable
    // that influences the element, else 0.
    double explicit_Term(OptDesVarBasis* variable, double sigma0);

    ElementBasis* element;
    int stress_type;
    bool average_gp;
    OptDisplStateDerivBasis* state_derivative;
    double distance_factor;
    AnalysisPtr analysis;
    std::vector<OptDesVarBasis*> local_desvar;
    std::vector<int> local_positions;
    int remembered_point = -1;
};

extern template class OptRespFuncStressStatic<AnalysisStaGeoLin*>;
extern template class OptRespFuncStressStatic<AnalysisStaGeoNonLin*>;

}  // namespace Opt

#endif
