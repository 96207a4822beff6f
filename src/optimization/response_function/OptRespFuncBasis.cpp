/*
 * Holds the arithmetic and services that the kinds of response functions share, while the derived
 * classes supply the quantity and its gradient operations. A derived constructor first calls
 * init_Limit, as the constraint value divides by that limit. After comp_Value has stored a value,
 * the constraint methods normalise it and test feasibility and activity, and comp_Gradients hands
 * over to one gradient operation. Those operations draw on the helpers here for step size,
 * following loads, global differences and rigid-body rotations. A helper that moves a design
 * variable restores it before the next one is moved, so the variables are perturbed one at a time.
 */
#include "optimization/response_function/OptRespFuncBasis.h"

#include "control/analysis/AnalysisBasis.h"
#include "fem_kernel/bound_con/NodeLoad.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "output/FatalExitNote.h"
#include "output/InputNames.h"
#include "output/LogSinks.h"

#include <boost/numeric/ublas/matrix_expression.hpp>
#include <boost/numeric/ublas/operation.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

namespace Opt {

namespace {
// Machine epsilon of double. A relative step below it is lost in rounding: 1.0 + 1e-17 is still
// 1.0, so the two designs of a difference would be the same.
const double kMinEta = 2.220446049250313e-16;
}

// The limit number stays unnamed and `limit` starts at 0, because a relative limit needs
// comp_Value, which is pure virtual here and can be called only from the derived constructor on.
// Until init_Limit has run there, the constraint value has no usable limit.
OptRespFuncBasis::OptRespFuncBasis(int id, double weight, double eta, double, bool rel_limit, bool abs_limit,
                                   bool inequality, bool equality, double rel_tolerance, double lambda_abs_max,
                                   int grad, int sa, int fda, double eps_fd, std::vector<OptDesVarBasis*> desvar)
    : ID(id),
      weight(weight),
      eta(eta),
      value(0.0),
      unweighted_value(0.0),
      grad(grad),
      sa(sa),
      fda(fda),
      rel_limit(rel_limit),
      abs_limit(abs_limit),
      limit(0.0),
      rel_tolerance(rel_tolerance),
      eps_fd(eps_fd),
      push_off_factor(0.0),
      lagrange_multiplier(0.0),
      lambda_abs_max(lambda_abs_max),
      inequality(inequality),
      equality(equality),
      desvar(std::move(desvar)) {
    // Also refuses NaN.
    if (!(eta >= kMinEta))
        OLVEX_FAIL_LINES(
            "Error in OptRespFuncBasis::OptRespFuncBasis:",
            olvex_log::format("OptRespFuncBasis::OptRespFuncBasis: Value for Eta equals %f not valid!", eta),
            olvex_log::format("OPT-RESPONSE_FCT %i: ETA = %g, it must be at least %.16g.", id, eta, kMinEta),
            "Choose larger value! Exit!");
}

// An absolute limit wins when both flags are set, and then nothing is evaluated. With neither flag
// the limit stays 0.
void OptRespFuncBasis::init_Limit(double limit_value, const olvex_log::Lines& failure_lines) {
    if (abs_limit) {
        limit = limit_value;
        return;
    }
    if (!rel_limit) return;
    bool valid = false;
    // Evaluates the initial design through the derived class, whose members must therefore be
    // ready before init_Limit is called. The result carries WEIGHT, so the limit does too: an
    // initial value of 8 with REL_LIMIT 0.5 gives a limit of 4.
    const double initial = comp_Value(0, std::vector<OutputBasis*>(), true, valid);
    if (!valid) OLVEX_FAIL_LINES(failure_lines);
    limit = initial * limit_value;
    // Only a constraint divides by the limit; an objective may keep a limit of 0.
    if ((inequality || equality) && limit == 0.0)
        OLVEX_FAIL_LINES(
            "Error in OptRespFuncBasis::init_Limit:",
            olvex_log::format(
                "The relative limit of response function %i equals zero (REL_LIMIT %f times the initial value %f)!", ID,
                limit_value, initial),
            "A constraint cannot be normalised by it. Exit!");
}

void OptRespFuncBasis::write_Bound_Geometry(std::vector<OutputBasis*>, int) {}

double OptRespFuncBasis::comp_Constraint_Value() {
    if (!inequality && !equality)
        OLVEX_FAIL_LINES("Error in OptRespFuncBasis::comp_Constraint_Value:",
                         "OptRespFuncBasis::comp_Constraint_Value: Constraint type not specified!", "Exit!");
    // c = (value - limit) / |limit|, so that c <= 0 means value <= limit
    // whatever the limit's sign: value / limit - 1 for a positive limit, and
    // 1 - value / limit for a negative one (a lower bound on a quantity the
    // response negates, such as an eigenvalue), where value / limit - 1
    // would turn the constraint round.
    if (limit < 0.0) return 1.0 - value / limit;
    // For example, value 12 with limit 10 gives 0.2, violated; value -12 with limit -10 takes the
    // branch above and gives 1 - 1.2 = -0.2, satisfied.
    return value / limit - 1.0;
}

void OptRespFuncBasis::comp_Gradients(GlobalVectorBasis& gradient) {
    // Must come before either path below, since the gradient operations read displacements and
    // adjoint solutions from DOFs that another analysis may have overwritten. A response of the
    // geometry alone has no analysis and skips this.
    if (AnalysisBasis* analysis = get_Response_Analysis()) analysis->take_Equation_System();
    // Global differences need no state derivative, so GRAD is not looked at in this case. For the
    // other settings a combination without a branch below leaves `gradient` as the caller passed
    // it.
    if (sa == GLOBAL_FD) {
        comp_Gradients_Global_FD(gradient);
        return;
    }
    if (grad == ADJOINT) {
        if (sa == ANALYTIC)
            comp_Gradients_Adjoint_Analytic(gradient);
        else if (sa == SEMI_ANALYTIC)
            comp_Gradients_Adjoint_Semi_Analytic(gradient, false);
        else if (sa == EXACT_SEMI_ANALYTIC)
            comp_Gradients_Adjoint_Semi_Analytic(gradient, true);
    } else if (grad == DIRECT) {
        if (sa == ANALYTIC)
            comp_Gradients_Direct_Analytic(gradient);
        else if (sa == SEMI_ANALYTIC)
            comp_Gradients_Direct_Semi_Analytic(gradient, false);
        else if (sa == EXACT_SEMI_ANALYTIC)
            comp_Gradients_Direct_Semi_Analytic(gradient, true);
    }
}

// An inequality is tested on one side, an equality on both. With a tolerance of 0.01, c = -0.3 is
// feasible for an inequality but not for an equality. If both flags are set, the inequality test
// applies.
bool OptRespFuncBasis::is_Design_Feasible() {
    const double c = comp_Constraint_Value();
    if (inequality) return c < rel_tolerance;
    return std::fabs(c) < rel_tolerance;
}

bool OptRespFuncBasis::is_Constraint_Active() {
    if (equality) return true;
    const double c = comp_Constraint_Value();
    // Active begins slightly inside the feasible side, at -rel_tolerance. The push-off factor is
    // (c / eps_fd + 1) squared: 1 on the limit itself, and with eps_fd = 0.02 and c = -0.005 it is
    // 0.75 squared, 0.5625. Equalities and inactive constraints leave the former factor in place.
    if (c > -rel_tolerance) {
        const double f = c / eps_fd + 1.0;
        push_off_factor = f * f;
        return true;
    }
    return false;
}

void OptRespFuncBasis::update_Lagrange_Multiplier(double increment) {
    // The clip acts on the sum, not on the increment: 95 plus 10 with a bound of 100 gives 100.
    // set_Lagrange_Multiplier does not clip, so a value set there is bounded only at the next
    // update.
    lagrange_multiplier += increment;
    if (lagrange_multiplier > lambda_abs_max) lagrange_multiplier = lambda_abs_max;
    if (lagrange_multiplier < -lambda_abs_max) lagrange_multiplier = -lambda_abs_max;
}

OptRespFuncBasis::Vector OptRespFuncBasis::element_Part_Of(ElementBasis* element, GlobalVectorBasis& global,
                                                           GlobalVectorBasis& zero) {
    // DOFs held by a condition answer with their displacement for any vector.
    return element->extract_Own_Dof_Results(global) - element->extract_Own_Dof_Results(zero);
}

std::vector<ElementBasis*> OptRespFuncBasis::response_Elements(OptDesVarBasis* variable) const {
    return variable->get_Influenced_Elements_In(get_Analysis_Domain());
}

namespace {

// Text for a FatalExitNote. It names the response's input block, or falls back to the keyword with
// the ID when the block has no name.
std::string step_Length_Line(const OptRespFuncBasis* response) {
    std::string block = input_names::name_Of(response, "OPT-RESPONSE_FCT", response->get_ID());
    if (block.empty()) block = "OPT-RESPONSE_FCT " + std::to_string(response->get_ID());
    return block +
           " takes the finite-difference step of its gradient as ETA times the mean edge length of the elements "
           "of its analysis' domain that its design variables move; those elements must be membranes, quads, "
           "shells or solids. Exit!";
}

}  // namespace

double OptRespFuncBasis::perturbation_Size(OptDesVarBasis* variable) const {
    const std::vector<ElementBasis*> elements = variable->get_Step_Elements_In(get_Analysis_Domain());
    if (elements.empty()) return 0.0;
    // Has to stay in scope during the loop, so that an element that cannot give an edge length
    // ends the run with the response named as well.
    const FatalExitNote note(&step_Length_Line, this);
    double sum = 0.0;
    for (ElementBasis* e : elements) sum += e->comp_Mean_Edge_Length();
    // Two elements with mean edges 0.5 and 1.5 and ETA = 1e-6 give h = 1e-6 * 2.0 / 2 = 1e-6.
    // Every element counts equally, whatever its size.
    return eta * sum / static_cast<double>(elements.size());
}

std::vector<double> OptRespFuncBasis::following_Load_Derivatives(OptDesVarBasis* variable, double h,
                                                                 const std::vector<int>& result_keys) const {
    std::vector<double> sums(result_keys.size(), 0.0);
    const std::vector<NodeLoad*> loads = variable->get_Following_Loads();
    if (loads.empty() || !(h != 0.0)) return sums;
    std::map<const Node*, std::map<int, double>> change;
    // The difference is built up in one map: the forces of the present design enter with -1/h,
    // those of the moved design with +1/h. A force going from 5.0 to 5.1 with h = 0.01 leaves -500
    // + 510 = 10.
    for (const NodeLoad* load : loads) load->add_Nodal_Forces(change, -1.0 / h);
    variable->disturb_By(h);
    for (const NodeLoad* load : loads) load->add_Nodal_Forces(change, 1.0 / h);
    variable->undisturb();
    // Summed in node ID order, the same from run to run.
    std::vector<std::pair<const Node*, const std::map<int, double>*>> ordered;
    // The map is sorted by node address, which can differ between runs, and floating-point sums
    // depend on their order. The entries point into `change`, which must not be altered from here
    // on.
    for (const auto& node : change) ordered.emplace_back(node.first, &node.second);
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& a, const auto& b) { return a.first->get_ID() < b.first->get_ID(); });
    for (const auto& node : ordered)
        for (const auto& dof : *node.second) {
            if (dof.second == 0.0) continue;
            for (size_t k = 0; k < result_keys.size(); ++k) {
                double w = 0.0;
                // A DOF that has no result under the key adds nothing to that sum; it is not an
                // error.
                if (const_cast<Node*>(node.first)->get_Dof_Result(result_keys[k], dof.first, w))
                    sums[k] += w * dof.second;
            }
        }
    return sums;
}

void OptRespFuncBasis::global_Finite_Differences(GlobalVectorBasis& gradient, const char* heading,
                                                 const std::function<double(bool&)>& evaluate,
                                                 const std::function<double(OptDesVarBasis*)>& step_size,
                                                 const std::function<void()>& before_evaluate,
                                                 const std::function<void()>& after_restore) {
    // The base point is the stored unweighted value, so comp_Value must have run on the present
    // design before. With v0 = 2.0, v1 = 2.003 and h = 0.001 the entry becomes 3.
    const double v0 = unweighted_value;
    bool valid = false;
    for (OptDesVarBasis* variable : desvar) {
        const double h = step_size(variable);
        if (!(h != 0.0)) {
            // No element depends on the variable: nothing to difference.
            gradient.set_Value_At(variable->get_Problem_Index(), 0.0);
            continue;
        }
        variable->disturb_By(h);
        // Runs after the variable has moved, so that whatever it prepares belongs to the perturbed
        // design that `evaluate` then sees.
        before_evaluate();
        valid = false;
        const double v1 = evaluate(valid);
        if (!valid) OLVEX_FAIL_LINES(heading, "Evaluation of objective failed.");
        gradient.set_Value_At(variable->get_Problem_Index(), (v1 - v0) / h);
        variable->undisturb();
    }
    after_restore();
}

void OptRespFuncBasis::require_Foreward(const char* first_line, const char* second_line) const {
    if (fda != FOREWARD) OLVEX_FAIL_LINES(first_line, second_line);
}

namespace {

std::string exact_Variant_Line(const OptRespFuncBasis* response) {
    std::string block = input_names::name_Of(response, "OPT-RESPONSE_FCT", response->get_ID());
    if (block.empty()) block = "OPT-RESPONSE_FCT " + std::to_string(response->get_ID());
    return block +
           ": SA = EXACT_SEMI_ANALYTIC removes the rigid-body rotations of the elements, which only shells "
           "(SHELL8) and hexahedra (SOLIDHEXA1) give; for other elements give SA = SEMI_ANALYTIC. Exit!";
}

}  // namespace

void OptRespFuncBasis::require_Rigid_Body_Rotations() const {
    for (OptDesVarBasis* variable : desvar)
        for (ElementBasis* element : variable->get_Influenced_Elements()) {
            // An element that gives rotations passes without being asked for them, so the call
            // below is reached only by one that does not.
            if (element->has_Rigid_Body_Rotvecs()) continue;
            const FatalExitNote note(&exact_Variant_Line, this);
            // Ends the run with the element's own lines, then the note.
            element->comp_rigid_body_rotvecs_lin(1.0, 1);
        }
}

OptRespFuncBasis::Matrix OptRespFuncBasis::rotation_Vectors_Of(ElementBasis* element, size_t dof_count,
                                                               bool orthonormal) {
    Matrix R = element->comp_rigid_body_rotvecs_lin(1.0, orthonormal ? 1 : 0);
    // Elements may deliver the vectors as columns or as rows. For 24 DOFs a 24 x 3 matrix is
    // returned as it is and a 3 x 24 one is transposed into a new matrix; any other shape ends the
    // run.
    if (R.size1() == dof_count) return R;
    if (R.size2() == dof_count) return Matrix(boost::numeric::ublas::trans(R));
    OLVEX_FAIL_LINES("Error in OptRespFuncBasis::rotation_Vectors_Of:",
                     olvex_log::format("The rigid-body rotation vectors of element %i do not fit its %i DOFs. Exit!",
                                       element->get_ID(), static_cast<int>(dof_count)));
}

// With orthonormal columns in R the new D satisfies R^T D R = 0, while the coupling between
// rotations and other motions stays. For R = (1, 0) and D = [[4, 1], [1, 3]], C is 4 and D becomes
// [[0, 1], [1, 3]]. Columns that are not orthonormal would remove the wrong amount.
void OptRespFuncBasis::remove_Rigid_Body_Rotations(Matrix& D, const Matrix& R) {
    namespace ublas = boost::numeric::ublas;
    const Matrix DR = ublas::prod(D, R);
    const Matrix C = ublas::prod(ublas::trans(R), DR);  // R^T D R
    const Matrix RC = ublas::prod(R, C);
    D -= ublas::prod(RC, ublas::trans(R));
}

}  // namespace Opt
