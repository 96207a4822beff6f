/*
 * Differentiates element stiffness and mass matrices by forward differences and supplies the modal
 * masses and quadratic forms that eigenvalue gradients combine with them. The difference routine
 * records all elements, perturbs the design variable once, records them again, restores the
 * variable and only then hands each element's derivatives to the callback.
 */
#include "optimization/response_function/EigenSensitivity.h"

#include "control/analysis/eigenvalue/AnalysisEigenvalue.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalSparseMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/response_function/ElementPseudoLoad.h"
#include "optimization/response_function/OptRespFuncBasis.h"
#include "output/LogSinks.h"

#include <boost/numeric/ublas/matrix_expression.hpp>
#include <boost/numeric/ublas/operation.hpp>
#include <boost/numeric/ublas/vector_proxy.hpp>

#include <memory>

namespace Opt {

namespace ublas = boost::numeric::ublas;

bool visit_Element_Matrix_Derivatives(
    OptDesVarBasis* variable, const std::vector<ElementBasis*>& elements, double eta, bool exact,
    const std::function<void(ElementBasis*, const StiffnessChange&, const EigenMatrix&, const EigenMatrix&)>& visit) {
    // Also keeps the mean edge length below from dividing by zero.
    if (elements.empty()) return false;
    const size_t n = elements.size();
    std::vector<StiffnessState> K0(n), K1(n);
    std::vector<EigenMatrix> M0(n), R(n);
    double edge_sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        EigenMatrix K;
        elements[i]->calc_Geo_Lin_Stiff_Mass(K, M0[i], 0);
        K0[i] = stiffness_State(elements[i], K);
        edge_sum += elements[i]->comp_Mean_Edge_Length();
        if (exact) R[i] = OptRespFuncBasis::rotation_Vectors_Of(elements[i], K.size1());
    }
    // One step length serves all elements: with eta = 1e-4 and edge lengths 1, 2 and 3, h = 1e-4 *
    // 6 / 3 = 2e-4. Since h is a divisor, eta must not be zero.
    const double h = eta * edge_sum / static_cast<double>(n);
    variable->disturb_By(h);
    std::vector<EigenMatrix> dM(n);
    for (size_t i = 0; i < n; ++i) {
        EigenMatrix K, M1;
        elements[i]->calc_Geo_Lin_Stiff_Mass(K, M1, 0);
        K1[i] = stiffness_State(elements[i], K);
        dM[i] = (M1 - M0[i]) / h;
    }
    variable->undisturb();
    // The stiffness product handed to visit refers to local data and the loop index, so a callback
    // may use it only during its own call and must not store it.
    for (size_t i = 0; i < n; ++i)
        visit(elements[i],
              [&](const PseudoLoad& x) {
                  return stiffness_Change_Times(K0[i], K1[i], h, x, exact ? &R[i] : nullptr);
              },
              dM[i], R[i]);
    return true;
}

std::vector<double> modal_Masses(AnalysisEigenvalue* analysis) {
    std::vector<GlobalVectorBasis*> modes = analysis->get_Eigenvectors();
    std::vector<double> masses;
    std::unique_ptr<GlobalVectorBasis> Mv;
    for (GlobalVectorBasis* v : modes) {
        // The product vector is created from the first mode and reused for the others.
        if (!Mv) Mv.reset(v->give_Copy(false));
        Mv->be_Product_Of(*analysis->get_Mass(), *v);
        masses.push_back(v->dot_Product_With(Mv.get()));
        // The mode vectors are released here, so the caller of get_Eigenvectors owns them.
        delete v;
    }
    for (size_t k = 0; k < masses.size(); ++k) {
        // Written as a negation so that a NaN mass is caught too; the message counts modes from 1.
        if (!(masses[k] > 0.0))
            OLVEX_FAIL_LINES("Error in the eigenvalue sensitivities:",
                             olvex_log::format("Mode %i of analysis %i has no positive modal mass (%e). Exit!",
                                               static_cast<int>(k + 1), analysis->get_ID(), masses[k]));
    }
    return masses;
}

double quadratic_Form(const EigenMatrix& A, const boost::numeric::ublas::vector<double>& x) {
    // For example, with an 18 x 18 matrix and 24 entries in x, only the first 18 entries enter the
    // product.
    if (x.size() > A.size1() && A.size1() == A.size2()) {
        const ublas::vector<double> own = ublas::subrange(x, 0, A.size1());
        return ublas::inner_prod(own, ublas::prod(A, own));
    }
    return ublas::inner_prod(x, ublas::prod(A, x));
}

}  // namespace Opt
