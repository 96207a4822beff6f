#ifndef OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCBASIS_H
#define OLVEX_OPTIMIZATION_RESPONSE_FUNCTION_OPTRESPFUNCBASIS_H

#include "output/LogSinks.h"

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <cmath>
#include <functional>
#include <vector>

class AnalysisBasis;
class Domain;
class ElementBasis;
class GlobalVectorBasis;
class OutputBasis;

namespace Opt {

class OptDesVarBasis;

// A response function: one scalar quantity of the model that an optimization
// uses as objective or constraint, with its gradient with respect to the
// design variables of its DESVAR list. The gradient dispatch picks one of five
// gradient operations from GRAD and SA; the constraint arithmetic turns the
// value into a normalised constraint value c = (value - limit) / |limit|,
// which is value / limit - 1 for a positive limit.
//
// Gradients are written into the caller's gradient vector at each variable's
// problem index. Unless a kind says otherwise, gradients are those of the
// unweighted quantity, while values carry WEIGHT.
class OptRespFuncBasis {
public:
    using Matrix = boost::numeric::ublas::matrix<double>;
    using Vector = boost::numeric::ublas::vector<double>;

    // Settings of GRAD, SA and FDA, with the values stored.
    enum GradientApproach { NOGRAD = 0, ADJOINT = 1, DIRECT = 2 };
    enum SensitivityApproach { NOSA = 0, ANALYTIC = 1, SEMI_ANALYTIC = 2, EXACT_SEMI_ANALYTIC = 3, GLOBAL_FD = 4 };
    enum FiniteDifferenceApproximation { NOFDA = 0, FOREWARD = 1, CENTRAL = 2 };

    // limit_value is the ABS_LIMIT or REL_LIMIT number; the derived
    // constructor turns it into the limit (init_Limit). ETA below the machine
    // epsilon ends the run.
    OptRespFuncBasis(int id, double weight, double eta, double limit_value, bool rel_limit, bool abs_limit,
                     bool inequality, bool equality, double rel_tolerance, double lambda_abs_max, int grad, int sa,
                     int fda, double eps_fd, std::vector<OptDesVarBasis*> desvar);
    virtual ~OptRespFuncBasis() {}
    OptRespFuncBasis(const OptRespFuncBasis&) = delete;
    OptRespFuncBasis& operator=(const OptRespFuncBasis&) = delete;

    // ------------------------------------------------ virtual interface
    // Stores and returns the value; valid tells whether the analysis succeeded.
    virtual double comp_Value(int step, std::vector<OutputBasis*> outputs, bool new_iteration, bool& valid) = 0;
    // (value - limit) / |limit|, at most 0 where value <= limit; without a
    // constraint type the run ends.
    virtual double comp_Constraint_Value();
    // The change of the constraint value per unit change of the quantity
    // whose gradient the gradient operations give: WEIGHT / |limit|, as the
    // value is WEIGHT times that quantity. Its sign turns that gradient into
    // the direction in which the constraint value grows.
    virtual double comp_Constraint_Gradient_Factor() { return weight / std::fabs(limit); }
    virtual void comp_Data4State_Derivative() = 0;
    virtual void comp_Gradients_Global_FD(GlobalVectorBasis& gradient) = 0;
    virtual void comp_Gradients_Adjoint_Analytic(GlobalVectorBasis& gradient) = 0;
    virtual void comp_Gradients_Adjoint_Semi_Analytic(GlobalVectorBasis& gradient, bool exact) = 0;
    virtual void comp_Gradients_Direct_Analytic(GlobalVectorBasis& gradient) = 0;
    virtual void comp_Gradients_Direct_Semi_Analytic(GlobalVectorBasis& gradient, bool exact) = 0;
    virtual void print_Analysis_Data(int step, std::vector<OutputBasis*> outputs) = 0;
    // The analysis whose results the response reads (not owned); none for a
    // response of the geometry alone (mass, variable bounds).
    virtual AnalysisBasis* get_Response_Analysis() const { return nullptr; }
    // The domain of that analysis (not owned; none without an analysis). The
    // response feels the elements of this domain only: its gradients and
    // state derivatives take no other element, and a design change makes the
    // analyses of this domain solve anew.
    virtual Domain* get_Analysis_Domain() const { return nullptr; }
    // Only the variable-bound response draws anything: it hands the writers
    // and the step on to its bound.
    virtual void write_Bound_Geometry(std::vector<OutputBasis*> outputs, int step);

    // ------------------------------------------------ fixed operations
    // Calls the one gradient operation that GRAD and SA select, or none.
    // The gradients read the analysis's state from the DOFs (displacements,
    // modes, adjoint solutions), so the analysis first takes its equation
    // system back: another analysis may have solved over the same nodes
    // since this response's value was computed.
    void comp_Gradients(GlobalVectorBasis& gradient);
    bool is_Design_Feasible();
    // Sets the push-off factor of an active inequality constraint.
    bool is_Constraint_Active();
    // Adds the increment and clips to [-LAMBDA_ABS_MAX, LAMBDA_ABS_MAX].
    void update_Lagrange_Multiplier(double increment);

    // The element's rigid-body rotation vectors (scale 1.0), orthonormalized
    // or not, as the columns of a matrix with `dof_count` rows.
    static Matrix rotation_Vectors_Of(ElementBasis* element, size_t dof_count, bool orthonormal = true);
    // D := D - R (R^T D R) R^T: removes the part of D that acts within the
    // rigid-body rotations R.
    static void remove_Rigid_Body_Rotations(Matrix& D, const Matrix& R);
    // The element's part of a global vector of equation size that is no
    // displacement (a derivative, a mode): DOFs without an equation give 0
    // rather than their displacement. `zero` is a zero vector of that size.
    static Vector element_Part_Of(ElementBasis* element, GlobalVectorBasis& global, GlobalVectorBasis& zero);

    // ------------------------------------------------ data access
    int get_ID() const { return ID; }
    double get_Weight() const { return weight; }
    double get_Eta() const { return eta; }
    double get_Value() const { return value; }
    int get_Grad() const { return grad; }
    int get_SA() const { return sa; }
    int get_FDA() const { return fda; }
    bool has_Rel_Limit() const { return rel_limit; }
    bool has_Abs_Limit() const { return abs_limit; }
    double get_Limit() const { return limit; }
    double get_Rel_Tolerance() const { return rel_tolerance; }
    double get_Eps_FD() const { return eps_fd; }
    double get_Push_Off_Factor() const { return push_off_factor; }
    double get_Lagrange_Multiplier() const { return lagrange_multiplier; }
    void set_Lagrange_Multiplier(double multiplier) { lagrange_multiplier = multiplier; }
    double get_Lambda_Abs_Max() const { return lambda_abs_max; }
    bool is_Inequality() const { return inequality; }
    bool is_Equality() const { return equality; }
    const std::vector<OptDesVarBasis*>& get_DesVar() const { return desvar; }

protected:
    // The limit of a derived constructor: ABS_LIMIT as given; REL_LIMIT times
    // one evaluation of the initial design (an invalid one logs the kind's
    // own `failure_lines` and ends the run);
    // otherwise it stays 0. A constraint whose relative limit comes out 0
    // ends the run: its constraint value would divide by it.
    void init_Limit(double limit_value, const olvex_log::Lines& failure_lines);

    // The variable's influenced elements that the response feels: those of
    // its analysis's domain (get_Analysis_Domain), all of them without one.
    std::vector<ElementBasis*> response_Elements(OptDesVarBasis* variable) const;
    // ETA times the mean of the mean edge lengths of the variable's step
    // elements in the domain (get_Step_Elements_In); 0 for none.
    double perturbation_Size(OptDesVarBasis* variable) const;
    // The change of the node loads that follow the variable's moves (design
    // loads, Opt::OptDesVarBasis::get_Following_Loads) by a forward
    // difference over h, dotted with the nodes' results under each key:
    // one entry per key, sum over the displacement DOFs of w . dF/ds. All
    // zero, without moving the variable, when no load follows it.
    std::vector<double> following_Load_Derivatives(OptDesVarBasis* variable, double h,
                                                   const std::vector<int>& result_keys) const;

    // The shared global finite differences of the unweighted quantity that
    // `evaluate` computes (valid as for comp_Value; it must leave the stored
    // values alone), from the stored unweighted value. For each variable with
    // influenced elements: perturb by `step_size`, call `before_evaluate`,
    // difference quotient at the problem index, restore; a variable without
    // influenced elements gets 0. An invalid evaluation logs `heading` and
    // "Evaluation of objective failed." and ends the run. The stored value is
    // kept; `after_restore` runs once at the end, so the analysis can hold
    // the restored design again.
    void global_Finite_Differences(GlobalVectorBasis& gradient, const char* heading,
                                   const std::function<double(bool&)>& evaluate,
                                   const std::function<double(OptDesVarBasis*)>& step_size,
                                   const std::function<void()>& before_evaluate,
                                   const std::function<void()>& after_restore);

    // Ends the run unless FDA is FOREWARD, with the two lines.
    void require_Foreward(const char* first_line, const char* second_line) const;
    // The exact variant removes rigid-body rotations, which only shells and
    // hexahedra give: an element that a variable of DESVAR influences and
    // that has none ends the run with the element's own lines and one that
    // names this response's block.
    void require_Rigid_Body_Rotations() const;


    int ID;
    double weight;
    double eta;
    double value;
    // The value of the last comp_Value without WEIGHT: the base point of the
    // finite differences.
    double unweighted_value;
    int grad;
    int sa;
    int fda;
    bool rel_limit;
    bool abs_limit;
    double limit;
    double rel_tolerance;
    double eps_fd;
    double push_off_factor;
    double lagrange_multiplier;
    double lambda_abs_max;
    bool inequality;
    bool equality;
    std::vector<OptDesVarBasis*> desvar;  // not owned
};

}  // namespace Opt

#endif
