#include "fem_kernel/regularization/RegularizationBasis.h"

#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "output/LogSinks.h"

RegularizationBasis::RegularizationBasis(ElementBasis* regularized_element) : element(regularized_element) {}

// The rules may still be referenced elsewhere; they live until the process ends.
RegularizationBasis::~RegularizationBasis() {}

void RegularizationBasis::collect_Equations(std::vector<std::vector<int>>& eqns,
                                            std::vector<std::vector<double>>& weights) {
    std::vector<int> dof_types;
    element->get_Dof_Types(dof_types);
    if (dof_types.size() < 3) {
        OLVEX_FAIL_LINES(
            "Error in RegularizationBasis::collect_Equations:",
            olvex_log::format("Element %d has fewer than three DOF types per node; it cannot be regularized. Exit!",
                              element->get_ID()));
    }
    const std::vector<Node*>& nodes = element->get_Nodes();
    eqns.assign(3 * nodes.size(), std::vector<int>());
    weights.assign(3 * nodes.size(), std::vector<double>());
    for (size_t a = 0; a < nodes.size(); ++a)
        for (size_t d = 0; d < 3; ++d)
            nodes[a]->get_Eqn_Nr_And_Weight(dof_types[d], eqns[3 * a + d], weights[3 * a + d]);
}

void RegularizationBasis::calc_And_Ass_Regularization(GlobalMatrixBasis& A, GlobalVectorBasis& F) {
    Matrix K;
    Vector R;
    calc_Regularization_Stiff_RHS(K, R);
    assemble_Mtx(K, A);
    assemble_Vec_Global(R, F);
}

void RegularizationBasis::assemble_Mtx(const Matrix& K, GlobalMatrixBasis& A) {
    std::vector<std::vector<int>> E;
    std::vector<std::vector<double>> W;
    collect_Equations(E, W);
    for (size_t I = 0; I < E.size() && I < K.size1(); ++I)
        for (size_t J = 0; J < E.size() && J < K.size2(); ++J)
            for (size_t a = 0; a < E[I].size(); ++a)
                for (size_t b = 0; b < E[J].size(); ++b) {
                    const int r = E[I][a];
                    const int c = E[J][b];
                    if (c >= r) A.add_Value_At(r, c, W[I][a] * K(I, J) * W[J][b]);
                }
}

void RegularizationBasis::assemble_Vec_Global(const Vector& R, GlobalVectorBasis& F) {
    std::vector<std::vector<int>> E;
    std::vector<std::vector<double>> W;
    collect_Equations(E, W);
    const int size = F.get_Size();
    for (size_t I = 0; I < E.size() && I < R.size(); ++I)
        for (size_t a = 0; a < E[I].size(); ++a) {
            const int e = E[I][a];
            if (e < 1 || e > size) {
                // Unnumbered DOFs or a vector of another system: the vector
                // checks no bounds, so refuse instead of writing past its end.
                OLVEX_FAIL_LINES(
                    "Error in RegularizationBasis::assemble_Vec_Global:",
                    olvex_log::format("Element %d: equation number %d lies outside the global vector of size %d.",
                                      element->get_ID(), e, size));
            }
            F.add_Value_At(e - 1, W[I][a] * R(I));
        }
}
