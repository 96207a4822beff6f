/*
 * Condenses the eigenvalues of a structure into one smooth number and differentiates it by finite
 * differences or semi-analytically. aggregate() assembles, solves and sums the exponentials from
 * terms(), using weights that fix_Weights() sets once and later designs then share. The
 * semi-analytic gradient reuses those weights together with the eigenvalues and mode shapes of the
 * last solve, so an evaluation of the same design must come first. No adjoint system is solved,
 * because the eigenvectors already supply what the derivative needs.
 */
#include "optimization/response_function/OptRespFuncEigenFreqKS.h"

#include "control/Domain.h"
#include "control/analysis/eigenvalue/AnalysisEigenvalue.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/response_function/EigenSensitivity.h"
#include "output/LogSinks.h"

#include <cmath>
#include <string>

namespace Opt {

namespace {
const double kMachineEpsilon = 2.220446049250313e-16;
// Shifting every exponent by 80 multiplies all terms by the same factor. It adds the constant 80 /
// RHO to the aggregate, 1.6 for RHO = 50, and cancels in the gradient, where the terms appear in
// numerator and denominator.
const double kShift = 80.0;
}  // namespace

OptRespFuncEigenFreqKS::OptRespFuncEigenFreqKS(int id, double weight, double eta, AnalysisEigenvalue* analysis,
                                               double limit_value, bool rel_limit, bool abs_limit, bool inequality,
                                               bool equality, double rel_tolerance, double lambda_abs_max,
                                               double rho, int grad, int sa, int fda, double eps_fd,
                                               std::vector<OptDesVarBasis*> desvar)
    : OptRespFuncBasis(id, weight, eta, limit_value, rel_limit, abs_limit, inequality, equality, rel_tolerance,
                       lambda_abs_max, grad, sa, fda, eps_fd, std::move(desvar)),
      analysis(analysis),
      rho(rho),
      weights_computed(false) {
    init_Limit(limit_value, {"OptRespFuncEigenFreqKS::OptRespFuncEigenFreqKS: Analysis not successful!", "Exit!"});
    // Weights fixed by the limit's evaluation are fixed anew at the next one.
    weights_computed = false;
    // Two fixed lines, with no heading above them.
    if (!(rho > 0.0))
        OLVEX_FAIL_LINES("OptRespFuncEigenFreqKS::OptRespFuncEigenFreqKS:", "Parameter 'RHO' has to be positive.");
    // NaN does not get this far, since the negated test above is true for it as well. The bounds 1
    // and 100 themselves give no warning.
    if (rho < 1.0 || rho > 100.0) {
        rWarning("  OptRespFuncEigenFreqKS::OptRespFuncEigenFreqKS:");
        rWarning("  Parameter 'RHO' is out of the recommended range");
        rWarning("  of [1, 100]");
    }
}

void OptRespFuncEigenFreqKS::fix_Weights(const std::vector<double>& lambda) {
    const size_t n = lambda.size();
    weights.assign(n, 0.0);
    if (n == 1) {
        weights[0] = 0.5 / lambda[0];
    } else if (n > 1) {
        const double span = lambda[n - 1] - lambda[0];
        for (size_t i = 0; i < n; ++i) {
            // Equal eigenvalues leave no span to spread the weights over.
            const double product = span != 0.0 ? 0.1 + 0.4 * (lambda[i] - lambda[0]) / span : 0.1;
            weights[i] = product / lambda[i];
        }
    }
    weights_computed = true;
}

std::vector<double> OptRespFuncEigenFreqKS::terms(const std::vector<double>& lambda) const {
    std::vector<double> t(lambda.size());
    // The lowest product gives the largest term: with RHO = 50, products 0.1 and 0.5 give exp(75)
    // and exp(55), so the lowest mode dominates the sum. The weights are matched by position, so
    // there must be at least as many of them as eigenvalues.
    for (size_t i = 0; i < lambda.size(); ++i) t[i] = std::exp(kShift - rho * weights[i] * lambda[i]);
    return t;
}

double OptRespFuncEigenFreqKS::aggregate(bool& valid) {
    // The matrices are assembled on every call, so a changed design needs no separate status flag.
    // This is why the finite differences below pass an empty hook.
    analysis->compute_System_Matrices();
    analysis->solve4Comp_Case();
    if (!analysis->is_Solved()) {
        valid = false;
        return 0.0;
    }
    valid = true;
    const std::vector<double>& lambda = analysis->get_Eigenvalues();
    // Refitting the weights for each design would normalise the eigenvalue changes away, so they
    // stay fixed once set. A failed solve returns earlier and leaves them unset.
    if (!weights_computed) fix_Weights(lambda);
    double sum = 0.0;
    for (double t : terms(lambda)) sum += t;
    return std::log(sum) / rho;
}

double OptRespFuncEigenFreqKS::comp_Value(int, std::vector<OutputBasis*>, bool, bool& valid) {
    rDebug("OptRespFuncEigenFreqKS::comp_Value, Computing Kreisselmeier-Steinhauser value!");
    unweighted_value = aggregate(valid);
    value = weight * unweighted_value;
    return value;
}

void OptRespFuncEigenFreqKS::comp_Gradients_Global_FD(GlobalVectorBasis& gradient) {
    global_Finite_Differences(
        gradient, "OptRespFuncEigenFreqKS::comp_Gradients_Global_FD:",
        [this](bool& valid) { return aggregate(valid); },
        [this](OptDesVarBasis* v) {
            // The sum of the mean edge lengths, not their mean.
            double sum = 0.0;
            for (ElementBasis* e : response_Elements(v)) sum += e->comp_Mean_Edge_Length();
            // Four elements with mean edge length 0.5 and eta = 0.001 give a perturbation of
            // 0.002. A variable without elements gets 0.
            return eta * sum;
        },
        []() {},
        [this]() {
            // The modes in the DOFs must be those of the restored design.
            bool valid = false;
            aggregate(valid);
        });
}

void OptRespFuncEigenFreqKS::comp_Gradients_Adjoint_Semi_Analytic(GlobalVectorBasis& gradient, bool exact) {
    require_Foreward("OptRespFuncEigenFreqKS::comp_Gradients_Adjoint_Semi_Analytic",
                     "This approximation type of derivatives is not implemented yet! Exit!");
    if (exact) require_Rigid_Body_Rotations();
    const std::vector<double> lambda = analysis->get_Eigenvalues();
    // Uses the fixed weights, so it gives the same terms as the last aggregate() if the design is
    // unchanged.
    const std::vector<double> t = terms(lambda);
    double S = 0.0;
    for (double ti : t) S += ti;
    const std::vector<double> modal_mass = modal_Masses(analysis);
    const int n = analysis->get_Number_Of_Modes();
    for (OptDesVarBasis* variable : desvar) {
        const int index = variable->get_Problem_Index();
        gradient.set_Value_At(index, 0.0);
        double entry = 0.0;
        visit_Element_Matrix_Derivatives(
            variable, response_Elements(variable), eta, exact,
            [&](ElementBasis* element, const StiffnessChange& dK, const EigenMatrix& dM, const EigenMatrix&) {
                // With `exact` the rigid-body correction acts in dK alone.
                for (int i = 1; i <= n; ++i) {
                    const size_t k = static_cast<size_t>(i - 1);
                    // Mode i is stored under result key i + 2, so the first mode is read from key
                    // 3.
                    const Vector phi = element->get_Own_Dof_Results(i + 2);
                    // This is the element's share of the eigenvalue derivative, (phi . dK phi -
                    // lambda phi . dM phi) / modal mass. Dividing by the modal mass makes it
                    // independent of how the mode is scaled.
                    const double a =
                        (boost::numeric::ublas::inner_prod(phi, dK(phi)) - lambda[k] * quadratic_Form(dM, phi)) /
                        modal_mass[k];
                    // Shares no larger than machine epsilon are treated as round-off and dropped.
                    if (std::fabs(a) > kMachineEpsilon) entry += weights[k] * t[k] * a;
                }
            });
        // The chain rule gives -sum(w_i t_i dlambda_i) / S, with RHO cancelling against the 1 /
        // RHO before the logarithm. For one mode with lambda = 100, w = 0.005 and dlambda = 2, the
        // entry is -0.01: raising the eigenvalue lowers the response.
        gradient.set_Value_At(index, -entry / S);
    }
}

void OptRespFuncEigenFreqKS::comp_Gradients_Adjoint_Analytic(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("OptRespFuncEigenFreqKS::comp_Gradients_Adjoint_Analytic, not implemented yet!", "Exit!");
}

void OptRespFuncEigenFreqKS::comp_Gradients_Direct_Analytic(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("OptRespFuncLinBucklKS::comp_Gradients_Direct_Analytic, not implemented yet!", "Exit!");
}

void OptRespFuncEigenFreqKS::comp_Gradients_Direct_Semi_Analytic(GlobalVectorBasis&, bool) {
    OLVEX_FAIL_LINES("OptRespFuncLinBucklKS::comp_Gradients_Direct_Semi_Analytic, not implemented!", "Exit!");
}

void OptRespFuncEigenFreqKS::print_Analysis_Data(int step, std::vector<OutputBasis*> outputs) {
    rDebug("OptRespFuncEigenFreqKS::print_Analysis_Data: printing Analysis Data!");
    const std::string label = "Eigen modes of optimization step " + std::to_string(step);
    // Nothing is solved here, so the modes written are those the analysis holds from its last run.
    for (OutputBasis* output : outputs) analysis->write_Eigenvectors(output, label);
}

AnalysisBasis* OptRespFuncEigenFreqKS::get_Response_Analysis() const { return analysis; }

Domain* OptRespFuncEigenFreqKS::get_Analysis_Domain() const { return analysis->get_Domain(); }

}  // namespace Opt
