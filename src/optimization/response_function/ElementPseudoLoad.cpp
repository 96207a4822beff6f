#include "optimization/response_function/ElementPseudoLoad.h"

#include "control/analysis/sta_geo_nonlin/AnalysisStaGeoNonLin.h"
#include "fem_kernel/bound_con/NodeLoad.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/response_function/OptRespFuncBasis.h"

#include <boost/numeric/ublas/lu.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/operation.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Opt {

namespace ublas = boost::numeric::ublas;

namespace {

using Matrix = boost::numeric::ublas::matrix<double>;

double max_Abs(const Matrix& A) {
    double m = 0.0;
    for (size_t i = 0; i < A.size1(); ++i)
        for (size_t j = 0; j < A.size2(); ++j) m = std::max(m, std::fabs(A(i, j)));
    return m;
}

// Least-squares coefficients c of u ~ B c (B: the six rigid-body columns),
// from the normal equations; false when they are singular. Any finite c
// gives the same dK u: it only decides how small the remainder is.
bool rigid_Coefficients(const Matrix& B, const PseudoLoad& u, PseudoLoad& c) {
    Matrix A = ublas::prod(ublas::trans(B), B);
    c = ublas::prod(ublas::trans(B), u);
    ublas::permutation_matrix<size_t> pivots(A.size1());
    if (ublas::lu_factorize(A, pivots) != 0) return false;
    ublas::lu_substitute(A, pivots, c);
    return std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

StiffnessState stiffness_State(ElementBasis* element) {
    Matrix K;
    element->calc_Geo_Lin_Stiff(K);
    return stiffness_State(element, K);
}

StiffnessState stiffness_State(ElementBasis* element, const Matrix& K) {
    StiffnessState state;
    state.K = K;
    if (!element->has_Rigid_Body_Rotvecs()) return state;
    const size_t nd = state.K.size1();
    // Plain rotations e x (X - c): linear in the node positions but for the
    // centre, whose change is a translation. Orthonormalized ones would bend
    // with the design, and their second derivative would enter dR.
    const Matrix R = OptRespFuncBasis::rotation_Vectors_Of(element, nd, false);
    std::vector<int> types;
    element->get_Dof_Types(types);
    Matrix B(nd, 6, 0.0);
    for (size_t i = 0; i < nd && !types.empty(); ++i) {
        const int type = types[i % types.size()];
        if (type == DISP_X || type == DISP_Y || type == DISP_Z) B(i, static_cast<size_t>(type - DISP_X)) = 1.0;
    }
    for (size_t i = 0; i < nd; ++i)
        for (size_t j = 0; j < 3; ++j) B(i, 3 + j) = R(i, j);
    // Only modes the stiffness leaves free (to its round-off) are rigid.
    if (max_Abs(ublas::prod(state.K, B)) > 1e-8 * max_Abs(state.K) * max_Abs(B)) return state;
    state.rigid = B;
    return state;
}

PseudoLoad stiffness_Change_Times(const StiffnessState& s0, const StiffnessState& s1, double h, const PseudoLoad& u,
                                  const Matrix* exact_rotations) {
    PseudoLoad c;
    if (s0.rigid.size2() == 6 && s1.rigid.size2() == 6 && s0.rigid.size1() == u.size() &&
        rigid_Coefficients(s0.rigid, u, c)) {
        const PseudoLoad d = u - ublas::prod(s0.rigid, c);
        PseudoLoad r(3);
        for (size_t j = 0; j < 3; ++j) r(j) = c(3 + j);
        const Matrix dR = ublas::subrange(Matrix(s1.rigid - s0.rigid), 0, u.size(), 3, 6) / h;
        const PseudoLoad dRr = ublas::prod(dR, r);
        return PseudoLoad(ublas::prod(Matrix((s1.K - s0.K) / h), d) - ublas::prod(s0.K, dRr));
    }
    Matrix dK = (s1.K - s0.K) / h;
    if (exact_rotations) OptRespFuncBasis::remove_Rigid_Body_Rotations(dK, *exact_rotations);
    return ublas::prod(dK, u);
}

PseudoLoad prestress_Change(const PseudoLoad& F0, const PseudoLoad& F1, double h, size_t size) {
    PseudoLoad change(size, 0.0);
    if (F1.size() == size) change += F1 / h;
    if (F0.size() == size) change -= F0 / h;
    return change;
}

PseudoLoad linear_Pseudo_Load(OptDesVarBasis* variable, ElementBasis* element, double h, bool exact) {
    const StiffnessState s0 = stiffness_State(element);
    PseudoLoad f0;
    bool loaded = false;
    element->calc_Complete_Load(f0, loaded);
    PseudoLoad F0, F1;
    element->calc_Prestress_Forces(F0);
    OptRespFuncBasis::Matrix R;
    if (exact) R = OptRespFuncBasis::rotation_Vectors_Of(element, s0.K.size1());
    variable->disturb_By(h);
    const StiffnessState s1 = stiffness_State(element);
    PseudoLoad f1;
    bool loaded_now = loaded;
    if (loaded) element->calc_Complete_Load(f1, loaded_now);
    element->calc_Prestress_Forces(F1);
    variable->undisturb();
    const PseudoLoad u = element->get_Own_Dof_Results(1);
    PseudoLoad p = -stiffness_Change_Times(s0, s1, h, u, exact ? &R : nullptr);
    if (loaded && loaded_now) p += (f1 - f0) / h;
    // The right-hand side f - F_pre moves with the prestress forces.
    if (!F0.empty() || !F1.empty()) p -= prestress_Change(F0, F1, h, p.size());
    return p;
}

void add_Following_Load_Change(OptDesVarBasis* variable, double h, double scale, GlobalVectorBasis& P) {
    const std::vector<NodeLoad*> loads = variable->get_Following_Loads();
    if (loads.empty() || !(h != 0.0)) return;
    const std::unique_ptr<GlobalVectorBasis> f0(P.give_Copy(false)), f1(P.give_Copy(false));
    f0->set_All_Values(0.0);
    f1->set_All_Values(0.0);
    for (NodeLoad* load : loads) load->calc_And_Ass_Your_Load(f0.get());
    variable->disturb_By(h);
    for (NodeLoad* load : loads) load->calc_And_Ass_Your_Load(f1.get());
    variable->undisturb();
    f1->add(-1.0, f0.get());
    P.add(scale / h, f1.get());
}

PseudoLoad nonlinear_Pseudo_Load(OptDesVarBasis* variable, ElementBasis* element, double h, double lambda,
                                 PseudoLoad* load_change) {
    OptRespFuncBasis::Matrix K;  // the tangent is not used
    PseudoLoad F0;
    element->calc_Geo_Nln_Stiff(K, F0);
    PseudoLoad f0;
    bool loaded = false;
    element->calc_Nonlinear_Load(f0, loaded);
    variable->disturb_By(h);
    PseudoLoad p;
    element->calc_Geo_Nln_Stiff(K, p);
    PseudoLoad f1;
    bool loaded_now = loaded;
    if (loaded) element->calc_Nonlinear_Load(f1, loaded_now);
    variable->undisturb();
    p = -(p - F0) / h;
    if (load_change) *load_change = PseudoLoad(p.size(), 0.0);
    if (loaded && loaded_now) {
        // The loads span the element's own nodes, the leading entries of p
        // (whose forces may span support nodes too).
        const PseudoLoad g = lambda * (f1 - f0) / h;
        for (size_t i = 0; i < g.size(); ++i) {
            p(i) += g(i);
            if (load_change) (*load_change)(i) = g(i);
        }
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

bool run_To_End_Of_Load_Path(AnalysisStaGeoNonLin* analysis) {
    const int step = analysis->get_Step_Counter();
    if (!analysis->is_Path_Finished()) analysis->perform_Time_Step_Loop();
    // The loop ran no step (it had reached its end): the step it ended with
    // anew, on the design as it stands.
    if (analysis->get_Step_Counter() == step) analysis->evaluate_Time_Step();
    return analysis->is_Step_Converged();
}

}  // namespace Opt
