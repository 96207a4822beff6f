#ifndef OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCDISPBASIS_H
#define OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCDISPBASIS_H

#include "optimization/response_function/OptRespFuncBasis.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class AnalysisBasis;
class Domain;
class Dof;
class Node;

namespace Opt {

// The displacement of one node in one coordinate direction (DISP_X, DISP_Y
// or DISP_Z), traced through a static analysis. The value is WEIGHT * |d|
// (its negative with GOAL MAX); the gradient is that of |d| (negated with
// GOAL MAX), without WEIGHT. The adjoint gradient solves K lambda = e, e the
// unit load on the traced DOF spread over its equations by their weights,
// stores lambda under result key 2 and sums lambda_e . p_e over the pseudo
// loads of the influenced elements.
class OptRespFuncDispBasis : public OptRespFuncBasis {
public:
    OptRespFuncDispBasis(int id, double weight, double eta, double limit_value, bool rel_limit, bool abs_limit,
                         bool inequality, bool equality, double rel_tolerance, double lambda_abs_max, int grad,
                         int sa, int fda, double eps_fd, std::vector<OptDesVarBasis*> desvar, bool goal_max,
                         int node_id, int dof_type, AnalysisBasis* analysis);

    // Writes the analysis results of the step ("Opt Step", result 0).
    void print_Analysis_Data(int step, std::vector<OutputBasis*> outputs) override;
    AnalysisBasis* get_Response_Analysis() const override { return analysis; }
    // The domain of the linear or nonlinear static analysis.
    Domain* get_Analysis_Domain() const override;

    // Finds the traced node in the analysis's domain, its DOF and the DOF's
    // equation numbers and weights; each failure ends the run.
    void init_yourself();
    // The line that a node not found adds below the refusal's own lines
    // (where the NODE field stands; given by the reader).
    void set_Node_Note(std::string note) { node_note = std::move(note); }

    int get_Node_ID() const { return node_id; }
    int get_Dof_Type() const { return dof_type; }
    bool is_Goal_Max() const { return goal_max; }
    int get_Sign_Factor() const { return sign_factor; }
    const std::vector<int>& get_Eqn_Nrs() const { return eqn_nrs; }
    const std::vector<double>& get_Weights() const { return weights; }

protected:
    // The displacement of the traced DOF after an analysis (initialising
    // first): stores the sign factor and returns the unweighted, signed value
    // |d| (or -|d| with GOAL MAX).
    double traced_Value();
    // The value from the signed displacement: WEIGHT times it; also stored.
    double store_Value(double signed_value);
    // Unit load on the traced DOF's equations (with their weights) solved by
    // `solve` (right-hand sides, solutions) against the analysis's factorized
    // matrix; the solution is stored in the domain's DOFs under result key 2.
    // `vectors` are two new vectors of equation size, freed here.
    void solve_Adjoint(std::vector<GlobalVectorBasis*> vectors,
                       const std::function<void(std::vector<GlobalVectorBasis*>, std::vector<GlobalVectorBasis*>)>& solve);
    // Sign factor and GOAL applied to a derivative of d.
    double signed_Derivative(double derivative) const;
    // The adjoint gradient: per variable of DESVAR the adjoint solution
    // (result key 2) of every influenced element times the element's pseudo
    // load `pseudo_load(variable, element, h)`, h the variable's perturbation
    // size (no elements or h = 0: 0), signed, at the problem index.
    // `load_scale` multiplies the change of the node loads that follow the
    // design (the load factor of a nonlinear state, 1 for a linear one).
    void adjoint_Gradient(GlobalVectorBasis& gradient,
                          const std::function<Vector(OptDesVarBasis*, ElementBasis*, double)>& pseudo_load,
                          double load_scale);

    AnalysisBasis* analysis;  // not owned
    bool goal_max;
    bool initialised;
    int node_id;
    std::string node_note;
    Node* node;
    int dof_type;
    Dof* dof;
    std::vector<int> eqn_nrs;
    std::vector<double> weights;
    int sign_factor;
};

}  // namespace Opt

#endif
