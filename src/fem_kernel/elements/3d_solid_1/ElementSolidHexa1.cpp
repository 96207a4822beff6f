// Bodies of the hexahedron templates and their instantiations: 8 nodes
// without and with 9, 15, 24 or 30 enhanced-strain parameters, 20 and 27
// nodes without.

#include "fem_kernel/elements/3d_solid_1/ElementSolidHexa1.h"
#include "fem_kernel/elements/3d_solid_1/SolidElementSupport.h"
#include "fem_kernel/elements/3d_solid_1/SolidStrainOperator.h"

#include "fem_kernel/bound_con/ElementLoadGeneralBasis.h"
#include "fem_kernel/bound_con/ElementLoadGeneralDead.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/eval_pt/EvalPtBasis.h"
#include "fem_kernel/material/MaterialBasis.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/node/NodeGeometry.h"
#include "fem_kernel/property/PropertySolidHexa1.h"
#include "math/MathTools.h"
#include "math/integration/NumIntRule.h"
#include "output/LogSinks.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace hexa_detail {

// Natural coordinates of the 27 nodes; the first 8 and 20 serve the smaller elements.
constexpr double kNodeR[27] = {-1, 1, 1, -1, -1, 1, 1, -1, 0, 1, 0, -1, -1, 1, 1, -1, 0, 1, 0, -1, 0, 0, 1, 0, -1, 0, 0};
constexpr double kNodeS[27] = {-1, -1, 1, 1, -1, -1, 1, 1, -1, 0, 1, 0, -1, -1, 1, 1, -1, 0, 1, 0, 0, -1, 0, 1, 0, 0, 0};
constexpr double kNodeT[27] = {-1, -1, -1, -1, 1, 1, 1, 1, -1, -1, -1, -1, 0, 0, 0, 0, 1, 1, 1, 1, -1, 0, 0, 0, 0, 1, 0};

// One-dimensional quadratic Lagrange polynomial of the node coordinate a.
inline double lagrange2(double a, double x) {
    if (a < -0.5) return 0.5 * x * (x - 1.0);
    if (a > 0.5) return 0.5 * x * (x + 1.0);
    return 1.0 - x * x;
}

// Natural strain components of the enhanced modes, in Voigt rows
// (0 rr, 1 ss, 2 tt, 3 st, 4 rt, 5 rs), and their functions
// (bit 0: r, bit 1: s, bit 2: t; the product of the flagged coordinates).
constexpr int kModeRow[30] = {0, 1, 2, 5, 5, 3, 3, 4, 4, 5, 5, 3, 3, 4, 4,
                              0, 0, 1, 1, 2, 2, 5, 3, 4, 0, 1, 2, 5, 3, 4};
constexpr int kModeFct[30] = {1, 2, 4, 1, 2, 2, 4, 1, 4, 5, 6, 3, 5, 3, 6,
                              3, 5, 3, 6, 5, 6, 3, 6, 5, 7, 7, 7, 7, 7, 7};

}  // namespace hexa_detail

// ---------------------------------------------------------------- construction

template <int N, int M>
ElementSolidHexa1<N, M>::ElementSolidHexa1(int id, Part* element_part, std::vector<Node*> element_nodes,
                                           MaterialBasis* element_material, PropertySolidHexa1* element_property)
    : ElementBasis(id, element_part, M > 1 ? wedge_Reference_Orientation(element_nodes) : element_nodes,
                   element_material),
      property(element_property) {
    F_work = boost::numeric::ublas::identity_matrix<double>(3);
    eas_temperature_load = boost::numeric::ublas::zero_vector<double>(M);
    std::vector<int> dof_types;
    get_Dof_Types(dof_types);
    for (Node* node : nodes) node->add_Dofs(dof_types);

    const int count = static_cast<int>(nodes.size());
    if (count == 8) {
        discretization_type = 11;
    } else if (count == 20) {
        discretization_type = 12;
    } else if (count == 27) {
        discretization_type = 13;
    } else {
        OLVEX_FAIL_LINES(olvex_log::heading("Hexa::Hexa"),
                         olvex_log::format("Unknown number of node objects (%d) are appended to this element", count),
                         " ");
    }
    // The element's arrays have N nodes: another valid count would read past
    // the node list or leave nodes out.
    if (count != N)
        OLVEX_FAIL_LINES(
            olvex_log::heading("Hexa::Hexa"),
            olvex_log::format("Element %d with %d nodes cannot be built as a %d-node hexahedron.", ID, count, N), " ");
    if (property == nullptr || material == nullptr)
        OLVEX_FAIL_LINES(olvex_log::heading("Hexa::Hexa"),
                         olvex_log::format("Element %d has no %s.", ID, property == nullptr ? "property" : "material"),
                         " ");

    NumIntRule* int_rule = property->get_IntRule(10, 0);
    const int n = int_rule->NumPts;
    // Every enhanced mode vanishes at the centre: with the one-point rule the
    // enhanced stiffness H is zero and cannot be inverted.
    if (M > 1 && n < 2)
        OLVEX_FAIL_LINES(olvex_log::heading("Hexa::Hexa"),
                         olvex_log::format("Element %d: property %d asks for enhanced strains (EAS = %d), which need "
                                           "the FULL integration;",
                                           ID, property->get_ID(), M),
                         "the REDUCED integration has only the centre point. Exit!");
    collect_Solid_Eval_Pts(material, n, "ElementSolidHexa1", eval_pts, eval_pt_flag);
}

template <int N, int M>
void ElementSolidHexa1<N, M>::get_Dof_Types(std::vector<int>& dof_types) {
    dof_types.assign({DISP_X, DISP_Y, DISP_Z});
}

template <int N, int M>
int ElementSolidHexa1<N, M>::get_Prop_ID() {
    return property->get_ID();
}

template <int N, int M>
NumIntRule* ElementSolidHexa1<N, M>::get_IntRule(int, int) {
    return property->get_IntRule(10, 0);
}

// ---------------------------------------------------------------- interpolation

template <int N, int M>
void ElementSolidHexa1<N, M>::comp_shape_fct_hexa8(ShapeK<8>& Nv, double r, double s, double t) {
    using namespace hexa_detail;
    for (int a = 0; a < 8; ++a)
        Nv(a) = 0.125 * (1.0 + r * kNodeR[a]) * (1.0 + s * kNodeS[a]) * (1.0 + t * kNodeT[a]);
}

template <int N, int M>
void ElementSolidHexa1<N, M>::derive_shape_fct_hexa8(DerivK<8>& dN, double r, double s, double t) {
    using namespace hexa_detail;
    for (int a = 0; a < 8; ++a) {
        const double fr = 1.0 + r * kNodeR[a], fs = 1.0 + s * kNodeS[a], ft = 1.0 + t * kNodeT[a];
        dN(a, 0) = 0.125 * kNodeR[a] * fs * ft;
        dN(a, 1) = 0.125 * fr * kNodeS[a] * ft;
        dN(a, 2) = 0.125 * fr * fs * kNodeT[a];
    }
}

template <int N, int M>
void ElementSolidHexa1<N, M>::comp_shape_fct_hexa20(ShapeK<20>& Nv, double r, double s, double t) {
    using namespace hexa_detail;
    for (int a = 0; a < 8; ++a)
        Nv(a) = 0.125 * (1.0 + r * kNodeR[a]) * (1.0 + s * kNodeS[a]) * (1.0 + t * kNodeT[a]) *
                (r * kNodeR[a] + s * kNodeS[a] + t * kNodeT[a] - 2.0);
    for (int a = 8; a < 20; ++a) {
        const double fr = kNodeR[a] == 0.0 ? 1.0 - r * r : 1.0 + r * kNodeR[a];
        const double fs = kNodeS[a] == 0.0 ? 1.0 - s * s : 1.0 + s * kNodeS[a];
        const double ft = kNodeT[a] == 0.0 ? 1.0 - t * t : 1.0 + t * kNodeT[a];
        Nv(a) = 0.25 * fr * fs * ft;
    }
}

template <int N, int M>
void ElementSolidHexa1<N, M>::derive_shape_fct_hexa20(DerivK<20>& dN, double r, double s, double t) {
    using namespace hexa_detail;
    for (int a = 0; a < 8; ++a) {
        const double ra = kNodeR[a], sa = kNodeS[a], ta = kNodeT[a];
        const double fr = 1.0 + r * ra, fs = 1.0 + s * sa, ft = 1.0 + t * ta;
        dN(a, 0) = 0.125 * ra * fs * ft * (2.0 * r * ra + s * sa + t * ta - 1.0);
        dN(a, 1) = 0.125 * sa * fr * ft * (r * ra + 2.0 * s * sa + t * ta - 1.0);
        dN(a, 2) = 0.125 * ta * fr * fs * (r * ra + s * sa + 2.0 * t * ta - 1.0);
    }
    for (int a = 8; a < 20; ++a) {
        const double ra = kNodeR[a], sa = kNodeS[a], ta = kNodeT[a];
        const double fr = ra == 0.0 ? 1.0 - r * r : 1.0 + r * ra;
        const double fs = sa == 0.0 ? 1.0 - s * s : 1.0 + s * sa;
        const double ft = ta == 0.0 ? 1.0 - t * t : 1.0 + t * ta;
        const double dr = ra == 0.0 ? -2.0 * r : ra;
        const double ds = sa == 0.0 ? -2.0 * s : sa;
        const double dt = ta == 0.0 ? -2.0 * t : ta;
        dN(a, 0) = 0.25 * dr * fs * ft;
        dN(a, 1) = 0.25 * fr * ds * ft;
        dN(a, 2) = 0.25 * fr * fs * dt;
    }
}

template <int N, int M>
void ElementSolidHexa1<N, M>::comp_shape_fct_hexa27(ShapeK<27>& Nv, double r, double s, double t) {
    using namespace hexa_detail;
    for (int a = 0; a < 27; ++a)
        Nv(a) = lagrange2(kNodeR[a], r) * lagrange2(kNodeS[a], s) * lagrange2(kNodeT[a], t);
}

template <int N, int M>
void ElementSolidHexa1<N, M>::derive_shape_fct_hexa27(DerivK<27>& dN, double r, double s, double t) {
    const double h = 1e-6;
    ShapeK<27> N0, Nr, Ns, Nt;
    comp_shape_fct_hexa27(N0, r, s, t);
    comp_shape_fct_hexa27(Nr, r + h, s, t);
    comp_shape_fct_hexa27(Ns, r, s + h, t);
    comp_shape_fct_hexa27(Nt, r, s, t + h);
    for (int a = 0; a < 27; ++a) {
        dN(a, 0) = (Nr(a) - N0(a)) / h;
        dN(a, 1) = (Ns(a) - N0(a)) / h;
        dN(a, 2) = (Nt(a) - N0(a)) / h;
    }
}

namespace hexa_detail {
template <int K, class NM, class SV>
void place_N(NM& Nm, const SV& Nv) {
    for (size_t i = 0; i < Nm.size1(); ++i)
        for (size_t j = 0; j < Nm.size2(); ++j) Nm(i, j) = 0.0;
    for (int a = 0; a < K; ++a)
        for (int k = 0; k < 3; ++k) Nm(k, 3 * a + k) = Nv(a);
}
}  // namespace hexa_detail

template <int N, int M>
void ElementSolidHexa1<N, M>::comp_N_matrix_hexa8(NMatK<8>& Nm, double r, double s, double t) {
    ShapeK<8> Nv;
    comp_shape_fct_hexa8(Nv, r, s, t);
    hexa_detail::place_N<8>(Nm, Nv);
}

template <int N, int M>
void ElementSolidHexa1<N, M>::comp_N_matrix_hexa20(NMatK<20>& Nm, double r, double s, double t) {
    ShapeK<20> Nv;
    comp_shape_fct_hexa20(Nv, r, s, t);
    hexa_detail::place_N<20>(Nm, Nv);
}

template <int N, int M>
void ElementSolidHexa1<N, M>::comp_N_matrix_hexa27(NMatK<27>& Nm, double r, double s, double t) {
    ShapeK<27> Nv;
    comp_shape_fct_hexa27(Nv, r, s, t);
    hexa_detail::place_N<27>(Nm, Nv);
}

template <int N, int M>
template <int K>
void ElementSolidHexa1<N, M>::jacobian_K(Mat3& J, const DerivK<K>& dN) const {
    if (static_cast<int>(nodes.size()) < K)
        OLVEX_FAIL_LINES(olvex_log::format("Error in ElementSolidHexa1::comp_jacobian_hexa%d:", K),
                         olvex_log::format("Element %d has only %d nodes. Exit!", ID, static_cast<int>(nodes.size())));
    double j[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    for (int a = 0; a < K; ++a) {
        const Node* node = nodes[static_cast<size_t>(a)];
        const double X[3] = {node->get_X(), node->get_Y(), node->get_Z()};
        for (int k = 0; k < 3; ++k) {
            const double d = dN(a, k);
            j[k][0] += d * X[0];
            j[k][1] += d * X[1];
            j[k][2] += d * X[2];
        }
    }
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c) J(k, c) = j[k][c];
}

template <int N, int M>
void ElementSolidHexa1<N, M>::comp_jacobian_hexa8(Mat3& J, const DerivK<8>& dN) const {
    jacobian_K<8>(J, dN);
}

template <int N, int M>
void ElementSolidHexa1<N, M>::comp_jacobian_hexa20(Mat3& J, const DerivK<20>& dN) const {
    jacobian_K<20>(J, dN);
}

template <int N, int M>
void ElementSolidHexa1<N, M>::comp_jacobian_hexa27(Mat3& J, const DerivK<27>& dN) const {
    jacobian_K<27>(J, dN);
}

template <int N, int M>
double ElementSolidHexa1<N, M>::invert_matrix3x3(const Mat3& A, Mat3& inv, double& det) {
    const double a11 = A(0, 0), a12 = A(0, 1), a13 = A(0, 2);
    const double a21 = A(1, 0), a22 = A(1, 1), a23 = A(1, 2);
    const double a31 = A(2, 0), a32 = A(2, 1), a33 = A(2, 2);
    const double C11 = a22 * a33 - a32 * a23;
    const double C12 = a23 * a31 - a33 * a21;
    const double C13 = a32 * a21 - a22 * a31;
    det = a11 * C11 + a12 * C12 + a13 * C13;
    inv(0, 0) = C11 / det;
    inv(0, 1) = (a32 * a13 - a33 * a12) / det;
    inv(0, 2) = (a23 * a12 - a22 * a13) / det;
    inv(1, 0) = C12 / det;
    inv(1, 1) = (a33 * a11 - a31 * a13) / det;
    inv(1, 2) = (a21 * a13 - a23 * a11) / det;
    inv(2, 0) = C13 / det;
    inv(2, 1) = (a31 * a12 - a32 * a11) / det;
    inv(2, 2) = (a22 * a11 - a21 * a12) / det;
    return det;
}

template <int N, int M>
void ElementSolidHexa1<N, M>::shape_fct(ShapeVec& Nv, double r, double s, double t) {
    if constexpr (N == 8)
        comp_shape_fct_hexa8(Nv, r, s, t);
    else if constexpr (N == 20)
        comp_shape_fct_hexa20(Nv, r, s, t);
    else
        comp_shape_fct_hexa27(Nv, r, s, t);
}

template <int N, int M>
void ElementSolidHexa1<N, M>::derive_shape_fct(DerivMat& dN, double r, double s, double t) {
    if constexpr (N == 8)
        derive_shape_fct_hexa8(dN, r, s, t);
    else if constexpr (N == 20)
        derive_shape_fct_hexa20(dN, r, s, t);
    else
        derive_shape_fct_hexa27(dN, r, s, t);
}

template <int N, int M>
void ElementSolidHexa1<N, M>::N_matrix(NMat& Nm, double r, double s, double t) {
    ShapeVec Nv;
    shape_fct(Nv, r, s, t);
    hexa_detail::place_N<N>(Nm, Nv);
}

template <int N, int M>
void ElementSolidHexa1<N, M>::jacobian(Mat3& J, const DerivMat& dN) const {
    jacobian_K<N>(J, dN);
}

// ---------------------------------------------------------------- strain operators

template <int N, int M>
template <int K>
void ElementSolidHexa1<N, M>::B_operator_K(const Mat3& Jinv, const DerivK<K>& dN, bool nonlinear, BMatK<K>& B,
                                           GMatK<K>* G, Mat3* F) {
    double g[K][3];
    global_Shape_Gradients<K, 3>(
        dN, [&Jinv](int q, int j) { return Jinv(j, q); }, g);
    solid_Strain_Operator<K>(*this, g, nonlinear, B, G, F,
                             [] { return "ElementSolidHexa1::comp_B_operator_hexa" + std::to_string(K); });
}

template <int N, int M>
void ElementSolidHexa1<N, M>::comp_B_operator_hexa8(const Mat3& Jinv, const DerivK<8>& dN, bool nonlinear,
                                                    BMatK<8>& B, GMatK<8>* G, Mat3* F) {
    B_operator_K<8>(Jinv, dN, nonlinear, B, G, F);
}

template <int N, int M>
void ElementSolidHexa1<N, M>::comp_B_operator_hexa20(const Mat3& Jinv, const DerivK<20>& dN, bool nonlinear,
                                                     BMatK<20>& B, GMatK<20>* G, Mat3* F) {
    B_operator_K<20>(Jinv, dN, nonlinear, B, G, F);
}

template <int N, int M>
void ElementSolidHexa1<N, M>::comp_B_operator_hexa27(const Mat3& Jinv, const DerivK<27>& dN, bool nonlinear,
                                                     BMatK<27>& B, GMatK<27>* G, Mat3* F) {
    B_operator_K<27>(Jinv, dN, nonlinear, B, G, F);
}

template <int N, int M>
void ElementSolidHexa1<N, M>::B_operator(const Mat3& Jinv, const DerivMat& dN, bool nonlinear, BMat& B, GMat* G,
                                         Mat3* F) {
    B_operator_K<N>(Jinv, dN, nonlinear, B, G, F);
}

template <int N, int M>
typename ElementSolidHexa1<N, M>::Vec6 ElementSolidHexa1<N, M>::comp_green_lagrange_strain_voigt(const Mat3& F) {
    return green_Lagrange_Strain<Vec6>(F);
}

template <int N, int M>
typename ElementSolidHexa1<N, M>::Vec6 ElementSolidHexa1<N, M>::trans_strain_voigt2tensor_vector(Vec6 strain) {
    strain(3) *= 0.5;
    strain(4) *= 0.5;
    strain(5) *= 0.5;
    return strain;
}

// ---------------------------------------------------------------- enhanced strains

template <int N, int M>
void ElementSolidHexa1<N, M>::comp_eas_strain_interpolation(EasG& G, double r, double s, double t, double detJ,
                                                            const Mat3& J0, double detJ0) {
    using namespace hexa_detail;
    // Mode matrix E (6 x M) in natural components.
    double E[6][M];
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < M; ++k) E[i][k] = 0.0;
    const double fct[8] = {1.0, r, s, r * s, t, r * t, s * t, r * s * t};
    for (int k = 0; k < M && k < 30; ++k) E[kModeRow[k]][k] = fct[kModeFct[k]];

    // T0 from the centre Jacobian: rows xx, yy, zz, yz, xz, xy; columns rr,
    // ss, tt, st, rt, rs. Jn(a, j): natural direction a, Cartesian axis j.
    Mat6 T0;
    const int row_pair[6][2] = {{0, 0}, {1, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};  // Cartesian (i, j)
    const int col_pair[6][2] = {{0, 0}, {1, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};  // natural (a, b)
    for (int I = 0; I < 6; ++I) {
        const int i = row_pair[I][0], j = row_pair[I][1];
        for (int A = 0; A < 6; ++A) {
            const int a = col_pair[A][0], b = col_pair[A][1];
            double v;
            if (I < 3)
                v = (A < 3) ? J0(a, i) * J0(a, j) : 2.0 * J0(a, i) * J0(b, j);
            else
                v = (A < 3) ? J0(a, i) * J0(a, j) : J0(a, i) * J0(b, j) + J0(a, j) * J0(b, i);
            T0(I, A) = v;
        }
    }
    const Mat6 T0_inv_T = invert_matrix6x6(boost::numeric::ublas::trans(T0));
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < M; ++k) {
            double sum = 0.0;
            for (int m = 0; m < 6; ++m) sum += T0_inv_T(i, m) * E[m][k];
            G(i, k) = sum * detJ0 / detJ;
        }
}

template <int N, int M>
typename ElementSolidHexa1<N, M>::Mat6 ElementSolidHexa1<N, M>::invert_matrix6x6(Mat6 A) {
    return gauss_Jordan(A, 6);
}

template <int N, int M>
typename ElementSolidHexa1<N, M>::EasH ElementSolidHexa1<N, M>::invert_matrix_eas(EasH A) {
    return gauss_Jordan(A, M);
}

// ---------------------------------------------------------------- shared steps

template <int N, int M>
SolidRule ElementSolidHexa1<N, M>::rule() {
    return SolidRule(get_IntRule(10, 0));
}

template <int N, int M>
double ElementSolidHexa1<N, M>::geometry_At(double r, double s, double t, DerivMat& dN, Mat3& Jinv, bool check,
                                            const char* operation) {
    derive_shape_fct(dN, r, s, t);
    Mat3 J;
    jacobian(J, dN);
    double det = 0.0;
    invert_matrix3x3(J, Jinv, det);
    if (check && !(det > 0.0))
        OLVEX_FAIL_LINES(
            olvex_log::format("Error in ElementSolidHexa1::%s:", operation),
            olvex_log::format("Element %d: Jacobian determinant %g at the point (%g, %g, %g) is not positive.", ID, det,
                              r, s, t),
            "The element is degenerate or its node order is mirrored. Exit!");
    return det;
}

template <int N, int M>
void ElementSolidHexa1<N, M>::material_Tangent(Mat6& D) {
    point_Tangent(material, this, eval_Pt_Of(0), boost::numeric::ublas::zero_vector<double>(6),
                  "ElementSolidHexa1::calc_Geo_Lin_Stiff", D);
}

// ---------------------------------------------------------------- stiffness

template <int N, int M>
void ElementSolidHexa1<N, M>::calc_Geo_Lin_Stiff(Matrix& K) {
    property->set_Update_Flag(false);
    K.resize(ND, ND, false);
    for (int i = 0; i < ND; ++i)
        for (int j = 0; j < ND; ++j) K(i, j) = 0.0;

    Mat3 J0 = boost::numeric::ublas::zero_matrix<double>(3, 3);
    double detJ0 = 1.0;
    if constexpr (M > 1) centre_Jacobian(J0, detJ0);

    const auto& [points, weights, n] = rule();

    if (material->is_Nonlinear())
        OLVEX_FAIL_LINES("Error in ElementSolidHexa1::calc_Geo_Lin_Stiff:",
                         "The selected material is not suitable for a linear analysis.");
    Mat6 D;
    material_Tangent(D);

    // Work arrays for EAS: the sums H and L.
    double Hs[M][M];
    double Ls[M][ND];
    if constexpr (M > 1) {
        for (int i = 0; i < M; ++i) {
            for (int j = 0; j < M; ++j) Hs[i][j] = 0.0;
            for (int j = 0; j < ND; ++j) Ls[i][j] = 0.0;
        }
    }
    DerivMat dN;
    Mat3 Jinv;
    BMat B;
    double* Kd = &K.data()[0];
    for (int p = 0; p < n; ++p) {
        const double r = points(p, 0), s = points(p, 1), t = points(p, 2);
        const double detJ = geometry_At(r, s, t, dN, Jinv, true, "calc_Geo_Lin_Stiff");
        B_operator(Jinv, dN, false, B, nullptr, nullptr);
        const double f = weights(p) * detJ;
        add_BtDB<ND>(Kd, B, D, f);
        if constexpr (M > 1) {
            EasG G;
            comp_eas_strain_interpolation(G, r, s, t, detJ, J0, detJ0);
            double GtD[M][6];
            for (int i = 0; i < M; ++i)
                for (int k = 0; k < 6; ++k) {
                    double sum = 0.0;
                    for (int m = 0; m < 6; ++m) sum += G(m, i) * D(m, k);
                    GtD[i][k] = sum * f;
                }
            for (int i = 0; i < M; ++i) {
                for (int k = 0; k < 6; ++k) {
                    const double g = GtD[i][k];
                    if (g == 0.0) continue;
                    for (int c = 0; c < ND; ++c) Ls[i][c] += g * B(k, c);
                    for (int j = 0; j < M; ++j) Hs[i][j] += g * G(k, j);
                }
            }
        }
    }
    if constexpr (M > 1) {
        EasH H;
        for (int i = 0; i < M; ++i)
            for (int j = 0; j < M; ++j) H(i, j) = Hs[i][j];
        const EasH Hinv = checked_Eas_Inverse(H, "calc_Geo_Lin_Stiff");
        // K -= (L^T H^-1) L
        double LtHinv[ND][M];
        for (int a = 0; a < ND; ++a)
            for (int j = 0; j < M; ++j) {
                double sum = 0.0;
                for (int i = 0; i < M; ++i) sum += Ls[i][a] * Hinv(i, j);
                LtHinv[a][j] = sum;
            }
        for (int a = 0; a < ND; ++a) {
            double* row = Kd + static_cast<size_t>(a) * ND;
            for (int j = 0; j < M; ++j) {
                const double v = LtHinv[a][j];
                for (int c = 0; c < ND; ++c) row[c] -= v * Ls[j][c];
            }
        }
    }
}

template <int N, int M>
void ElementSolidHexa1<N, M>::calc_Geo_Lin_Stiff_Mass(Matrix& K, Matrix& Mm, int mass_option) {
    calc_Geo_Lin_Stiff(K);
    comp_mass_matrix(Mm, mass_option != 0);
}

template <int N, int M>
void ElementSolidHexa1<N, M>::calc_Geo_Nln_Stiff_Mass(Matrix& K, Matrix& Mm, Vector& F_int, int mass_option) {
    calc_Geo_Nln_Stiff(K, F_int);
    comp_mass_matrix(Mm, mass_option != 0);
}

template <int N, int M>
void ElementSolidHexa1<N, M>::calc_Geo_Nln_Stiff(Matrix& K, Vector& F_int) {
    nonlinear_Stiffness(K, F_int, nullptr);
}

template <int N, int M>
bool ElementSolidHexa1<N, M>::calc_Heat_Rate_Forces(Vector& f_rate) {
    if (loads().temperature.empty()) return false;
    Matrix K;
    Vector F_int;
    nonlinear_Stiffness(K, F_int, &f_rate);
    return true;
}

template <int N, int M>
typename ElementSolidHexa1<N, M>::Vec6 ElementSolidHexa1<N, M>::nonlinear_Thermal_Strain(double r, double s, double t,
                                                                                         double lambda, Vec6* rate) {
    // alpha T of the unit load factor, summed over the temperature loads.
    return free_Thermal_Stretch_Strain(comp_thermal_strain(r, s, t)(0), lambda, rate);
}

template <int N, int M>
void ElementSolidHexa1<N, M>::nonlinear_Stiffness(Matrix& K, Vector& F_int, Vector* heat_rate) {
    namespace ublas = boost::numeric::ublas;
    // A later stress output must use the Green-Lagrange strain again, also
    // after a linear analysis of the same run cleared the flag.
    property->set_Update_Flag(true);
    K.resize(ND, ND, false);
    for (int i = 0; i < ND; ++i)
        for (int j = 0; j < ND; ++j) K(i, j) = 0.0;
    F_int = ublas::zero_vector<double>(ND);
    // Gathered first: a node without displacement results ends the run here.
    const Vector d = get_Own_Dof_Results(1);

    const auto& [points, weights, n] = rule();
    const bool nonlinear = material->is_Nonlinear();
    Mat6 D0 = ublas::zero_matrix<double>(6, 6);
    if (!nonlinear) material_Tangent(D0);

    DerivMat dN;
    Mat3 Jinv;
    BMat B;
    GMat G;
    Mat6 D;
    Vec6 S;

    // Enhanced parameters: H, L and H^-1 L d, all from the current displacements.
    Mat3 J0 = ublas::zero_matrix<double>(3, 3);
    double detJ0 = 1.0;
    EasH Hinv;
    ublas::bounded_matrix<double, M, ND> L;
    EasVec HinvLd;
    // The heat of the temperature loads at the load factor of the state.
    const bool heated = !loads().temperature.empty();
    const double lambda = heated ? state_Load_Factor() : 0.0;
    if (heat_rate) *heat_rate = ublas::zero_vector<double>(ND);
    // The change of the enhanced parameters per unit of load factor.
    EasVec alpha_rate = ublas::zero_vector<double>(M);
    if constexpr (M > 1) {
        centre_Jacobian(J0, detJ0);
        EasVec f_rate;
        HinvLd = nonlinear_Eas_Condensation(d, D0, J0, detJ0, "calc_Geo_Nln_Stiff", Hinv, L, heated, lambda, &f_rate);
        if (heated) alpha_rate = ublas::prod(Hinv, f_rate);
    }

    double* Kd = &K.data()[0];
    for (int p = 0; p < n; ++p) {
        const double r = points(p, 0), s = points(p, 1), t = points(p, 2);
        const double detJ = geometry_At(r, s, t, dN, Jinv, true, "calc_Geo_Nln_Stiff");
        G = ublas::zero_matrix<double>(9, ND);
        B_operator(Jinv, dN, true, B, &G, &F_work);
        Vec6 E = comp_green_lagrange_strain_voigt(F_work);
        EasG Gm;
        if constexpr (M > 1) {
            comp_eas_strain_interpolation(Gm, r, s, t, detJ, J0, detJ0);
            E -= ublas::prod(Gm, HinvLd);
        }
        // The mechanical strain: the free thermal stretch takes no stress.
        Vec6 E_rate = ublas::zero_vector<double>(6);
        if (heated) E -= nonlinear_Thermal_Strain(r, s, t, lambda, &E_rate);
        material_Tangent_And_Stress(E, p, nonlinear, D0, D, S);
        const double f = weights(p) * detJ;
        add_BtDB<ND>(Kd, B, D, f);
        add_Geometric_Stiffness(Kd, G, S, f, ND);
        if constexpr (M > 1) {
            // Internal forces with the enhanced variation B - Gamma H^-1 L.
            const ublas::bounded_matrix<double, M, ND> HinvL = ublas::prod(Hinv, L);
            B -= ublas::prod(Gm, HinvL);
        }
        add_BtS(F_int, B, S, f, ND);
        if (heated && heat_rate) {
            // dS / dlambda = D (Gamma dalpha / dlambda - dE_th / dlambda).
            Vec6 dE = -E_rate;
            if constexpr (M > 1) dE += ublas::prod(Gm, alpha_rate);
            const Vec6 dS = ublas::prod(D, dE);
            add_BtS(*heat_rate, B, dS, f, ND);
        }
    }
    if constexpr (M > 1) {
        const ublas::bounded_matrix<double, M, ND> HinvL = ublas::prod(Hinv, L);
        for (int a = 0; a < ND; ++a) {
            double* row = Kd + static_cast<size_t>(a) * ND;
            for (int j = 0; j < M; ++j) {
                const double v = L(j, a);
                if (v == 0.0) continue;
                for (int c = 0; c < ND; ++c) row[c] -= v * HinvL(j, c);
            }
        }
    }
}

template <int N, int M>
void ElementSolidHexa1<N, M>::centre_Jacobian(Mat3& J0, double& detJ0) const {
    DerivMat dN0;
    derive_shape_fct(dN0, 0.0, 0.0, 0.0);
    jacobian(J0, dN0);
    detJ0 = det_3x3(J0);
}

template <int N, int M>
typename ElementSolidHexa1<N, M>::EasVec ElementSolidHexa1<N, M>::nonlinear_Eas_Condensation(
    const Vector& d, const Mat6& D0, const Mat3& J0, double detJ0, const char* operation, EasH& Hinv,
    boost::numeric::ublas::bounded_matrix<double, M, ND>& L, bool heat, double lambda, EasVec* f_rate) {
    namespace ublas = boost::numeric::ublas;
    const auto& [points, weights, n] = rule();
    const bool nonlinear = material->is_Nonlinear();
    EasH H = ublas::zero_matrix<double>(M, M);
    L = ublas::zero_matrix<double>(M, ND);
    const Vec6 zero = ublas::zero_vector<double>(6);
    EasVec f_th = ublas::zero_vector<double>(M), f_th_rate = ublas::zero_vector<double>(M);
    DerivMat dN;
    Mat3 Jinv;
    BMat B;
    Mat6 D;
    for (int p = 0; p < n; ++p) {
        const double r = points(p, 0), s = points(p, 1), t = points(p, 2);
        if (nonlinear)
            tangent_At(zero, p, D);
        else
            D = D0;
        const double detJ = geometry_At(r, s, t, dN, Jinv, true, operation);
        B_operator(Jinv, dN, true, B, nullptr, nullptr);
        EasG Gm;
        comp_eas_strain_interpolation(Gm, r, s, t, detJ, J0, detJ0);
        const double f = weights(p) * detJ;
        const ublas::bounded_matrix<double, M, 6> GtD = ublas::prod(ublas::trans(Gm), D) * f;
        L += ublas::prod(GtD, B);
        H += ublas::prod(GtD, Gm);
        if (heat) {
            Vec6 rate;
            f_th += ublas::prod(GtD, nonlinear_Thermal_Strain(r, s, t, lambda, &rate));
            f_th_rate += ublas::prod(GtD, rate);
        }
    }
    Hinv = checked_Eas_Inverse(H, operation);
    if (f_rate) *f_rate = f_th_rate;
    // Without heat f_th is zero and L d - f_th is L d to the bit.
    const EasVec Ld = ublas::prod(L, d) - f_th;
    return ublas::prod(Hinv, Ld);
}

template <int N, int M>
void ElementSolidHexa1<N, M>::material_Tangent_And_Stress(const Vec6& E, int p, bool nonlinear, const Mat6& D0,
                                                          Mat6& D, Vec6& S) {
    if (!nonlinear) {
        D = D0;
        S = stress_At(E, 0);
        return;
    }
    point_Tangent_And_Stress(material, this, eval_Pt_Of(p), E, "ElementSolidHexa1::calc_Geo_Nln_Stiff", D, S);
}

template <int N, int M>
typename ElementSolidHexa1<N, M>::EasH ElementSolidHexa1<N, M>::checked_Eas_Inverse(const EasH& H,
                                                                                    const char* operation) {
    const EasH Hinv = invert_matrix_eas(H);
    bool finite = true;
    for (int i = 0; i < M && finite; ++i)
        for (int j = 0; j < M; ++j)
            if (!std::isfinite(Hinv(i, j))) {
                finite = false;
                break;
            }
    if (!finite)
        OLVEX_FAIL_LINES(olvex_log::format("Error in ElementSolidHexa1::%s:", operation),
                         olvex_log::format("Element %d: the matrix of the enhanced strains is singular. Exit!", ID));
    return Hinv;
}

template <int N, int M>
void ElementSolidHexa1<N, M>::comp_Nln_Stiff_Displ_Derivs(Matrix& K, Vector& u, Matrix& DKU, Vector& UKU,
                                                          Matrix& DF, double eps) {
    namespace ublas = boost::numeric::ublas;
    UKU = ublas::zero_vector<double>(ND);
    DKU = ublas::zero_matrix<double>(ND, ND);
    DF = ublas::zero_matrix<double>(ND, ND);
    u = get_Own_Dof_Results(1);
    Vector f0;
    calc_Geo_Nln_Stiff(K, f0);
    // A DOF at rest gets a step of the element's size instead of a zero step.
    // (The mean of the 12 corner-to-corner edges, also for 20 and 27 nodes.)
    double edge = 0.0;
    {
        static const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 3}, {4, 5}, {5, 6},
                                         {6, 7}, {4, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (const auto& e : edges) {
            const Node* a = nodes[static_cast<size_t>(e[0])];
            const Node* b = nodes[static_cast<size_t>(e[1])];
            const double dx = a->get_X() - b->get_X(), dy = a->get_Y() - b->get_Y(), dz = a->get_Z() - b->get_Z();
            edge += std::sqrt(dx * dx + dy * dy + dz * dz) / 12.0;
        }
    }
    std::vector<int> dof_types;
    get_Dof_Types(dof_types);
    Matrix Kp;
    Vector fp;
    for (int a = 0; a < N; ++a) {
        for (int k = 0; k < 3; ++k) {
            const int i = 3 * a + k;
            Dof* dof = nodes[static_cast<size_t>(a)]->get_Dof(dof_types[static_cast<size_t>(k)]);
            const std::map<int, double> saved = dof->get_Results();
            const double ui = u(i);
            const double step = (ui != 0.0) ? eps * ui : eps * edge;
            dof->set_Own_Result(1, ui + step);
            calc_Geo_Nln_Stiff(Kp, fp);
            dof->set_Results(saved);
            const Matrix dK = (Kp - K) / step;
            const Vector dKu = ublas::prod(dK, u);
            for (int c = 0; c < ND; ++c) {
                DKU(i, c) = dKu(c);
                DF(i, c) = (fp(c) - f0(c)) / step;
            }
            UKU(i) = ublas::inner_prod(u, dKu);
        }
    }
}

// ---------------------------------------------------------------- volume, mass

template <int N, int M>
double ElementSolidHexa1<N, M>::comp_Volume_Ref() {
    const auto& [points, weights, n] = rule();
    DerivMat dN;
    Mat3 Jinv;
    double V = 0.0;
    for (int p = 0; p < n; ++p)
        V += weights(p) * geometry_At(points(p, 0), points(p, 1), points(p, 2), dN, Jinv, false, "comp_Volume_Ref");
    return V;
}

template <int N, int M>
void ElementSolidHexa1<N, M>::check_Int_Pt_Jacobians() {
    const auto& [points, weights, n] = rule();
    DerivMat dN;
    Mat3 Jinv;
    for (int p = 0; p < n; ++p)
        geometry_At(points(p, 0), points(p, 1), points(p, 2), dN, Jinv, true, "check_Int_Pt_Jacobians");
}

template <int N, int M>
bool ElementSolidHexa1<N, M>::turned_Inside_Out(std::string& what) {
    const Vector u = solid_Displacements(*this, ND, "ElementSolidHexa1::turned_Inside_Out");
    const auto& [points, weights, n] = rule();
    DerivMat dN;
    for (int p = 0; p < n; ++p) {
        const double r = points(p, 0), s = points(p, 1), t = points(p, 2);
        derive_shape_fct(dN, r, s, t);
        Mat3 J, j, inverse;
        jacobian(J, dN);
        j = J;
        for (int a = 0; a < N; ++a)
            for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 3; ++c) j(k, c) += dN(a, k) * u(3 * a + c);
        double det_J = 0.0, det_j = 0.0;
        invert_matrix3x3(J, inverse, det_J);
        invert_matrix3x3(j, inverse, det_j);
        const double det_F = det_j / det_J;
        if (det_F > 0.0) continue;
        what = olvex_log::format("Element %d (solid) is turned inside out at the point (%g, %g, %g): the deformation "
                                 "gradient has det F = %g.",
                                 ID, r, s, t, det_F);
        return true;
    }
    return false;
}

template <int N, int M>
double ElementSolidHexa1<N, M>::comp_Dimension_Disc_Element_Ref() {
    return comp_Volume_Ref();
}

template <int N, int M>
double ElementSolidHexa1<N, M>::comp_Mass() {
    const double V = comp_Volume_Ref();
    return V * material->get_Eng_Constant("Rho");
}

template <int N, int M>
void ElementSolidHexa1<N, M>::comp_mass_matrix(Matrix& Mm, bool lumped) {
    Mm.resize(ND, ND, false);
    for (int i = 0; i < ND; ++i)
        for (int j = 0; j < ND; ++j) Mm(i, j) = 0.0;
    const double rho = material->get_Eng_Constant("Rho");
    const auto& [points, weights, n] = rule();
    DerivMat dN;
    Mat3 Jinv;
    ShapeVec Nv;
    double V = 0.0;
    // Node-by-node scalar mass; the three directions get the same entries.
    double m[N][N];
    for (int a = 0; a < N; ++a)
        for (int b = 0; b < N; ++b) m[a][b] = 0.0;
    for (int p = 0; p < n; ++p) {
        const double r = points(p, 0), s = points(p, 1), t = points(p, 2);
        const double detJ = geometry_At(r, s, t, dN, Jinv, true, "comp_mass_matrix");
        shape_fct(Nv, r, s, t);
        const double f = weights(p) * detJ;
        add_Point_Mass<N>(m, Nv, f);
        V += f;
    }
    place_Mass<N>(Mm, m, rho, V, lumped);
}

// ---------------------------------------------------------------- loads

template <int N, int M>
void ElementSolidHexa1<N, M>::calc_And_Ass_Complete_Load(GlobalVectorBasis& load) {
    calc_And_Ass_Element_Loads(load);
}

template <int N, int M>
void ElementSolidHexa1<N, M>::calc_Load_Dead(ElementLoadBasis* load, Vector& F) {
    F = boost::numeric::ublas::zero_vector<double>(ND);
    Vector3 d;
    double q = 0.0;
    solid_Dead_Load(load, ID, "ElementSolidHexa1::calc_Load_Dead", d, q);
    const double rho = material->get_Eng_Constant("Rho");
    const double b[3] = {rho * q * d(0), rho * q * d(1), rho * q * d(2)};
    const auto& [points, weights, n] = rule();
    DerivMat dN;
    Mat3 Jinv;
    ShapeVec Nv;
    for (int p = 0; p < n; ++p) {
        const double r = points(p, 0), s = points(p, 1), t = points(p, 2);
        const double detJ = geometry_At(r, s, t, dN, Jinv, true, "calc_Load_Dead");
        shape_fct(Nv, r, s, t);
        const double f = weights(p) * detJ;
        for (int a = 0; a < N; ++a)
            for (int k = 0; k < 3; ++k) F(3 * a + k) += Nv(a) * b[k] * f;
    }
}

// The pressure and snow refusals write one line each, with no heading above
// it (on the error channel, so that out.err holds the reason).
template <int N, int M>
void ElementSolidHexa1<N, M>::calc_Load_Pres(ElementLoadBasis*, Vector&) {
    OLVEX_FAIL_LINES("Error in Element Load setting: Function for element 'HEXA' not yet implemented.");
}

template <int N, int M>
void ElementSolidHexa1<N, M>::calc_Load_Snow(ElementLoadBasis*, Vector&) {
    OLVEX_FAIL_LINES("calc_Load_Snow: Function for element 'HEXA' not yet implemented.");
}

template <int N, int M>
template <int K>
void ElementSolidHexa1<N, M>::nodal_Temperatures(const std::vector<Node*>& nodes, double (&T)[K]) {
    for (int a = 0; a < K; ++a) {
        Vector v;
        T[a] = (nodes[static_cast<size_t>(a)]->get_Node_Vector(NODAL_TEMPERATURE, v) && v.size() > 0) ? v(0) : 0.0;
    }
}

template <int N, int M>
void ElementSolidHexa1<N, M>::calc_Load_Temperature(ElementLoadBasis* load, Vector& F) {
    namespace ublas = boost::numeric::ublas;
    F = ublas::zero_vector<double>(ND);
    const double alpha = material->get_Eng_Constant("Alpha_T");
    // The factor the load was activated with (no load-curve value).
    const double factor = load->get_Activation_Factor();
    double T[N];
    nodal_Temperatures(nodes, T);
    const auto& [points, weights, n] = rule();
    const bool nonlinear = material->is_Nonlinear();
    Mat6 D = ublas::zero_matrix<double>(6, 6);
    if (!nonlinear) material_Tangent(D);

    Mat3 J0 = ublas::zero_matrix<double>(3, 3);
    double detJ0 = 1.0;
    if constexpr (M > 1) centre_Jacobian(J0, detJ0);
    EasH H = ublas::zero_matrix<double>(M, M);
    ublas::bounded_matrix<double, M, ND> L = ublas::zero_matrix<double>(M, ND);
    // f_alpha of a unit factor: every temperature load of the element sees
    // the same nodal temperatures, so a load's f_alpha is its factor times this.
    EasVec fa_unit = ublas::zero_vector<double>(M);

    DerivMat dN;
    Mat3 Jinv;
    BMat B;
    ShapeVec Nv;
    for (int p = 0; p < n; ++p) {
        const double r = points(p, 0), s = points(p, 1), t = points(p, 2);
        shape_fct(Nv, r, s, t);
        double Tp = 0.0;
        for (int a = 0; a < N; ++a) Tp += Nv(a) * T[a];
        const double theta = alpha * Tp;  // per unit factor
        const double detJ = geometry_At(r, s, t, dN, Jinv, true, "calc_Load_Temperature");
        B_operator(Jinv, dN, false, B, nullptr, nullptr);
        if (nonlinear)
            OLVEX_FAIL_LINES("Error in ElementSolidHexa1::calc_Load_Temperature:",
                             "ElementSolidHexa1::calc_Load_Temperature:", "No non-linear material implemented yet.");
        const double f = weights(p) * detJ;
        Vec6 Deps;
        for (int i = 0; i < 6; ++i) Deps(i) = theta * (D(i, 0) + D(i, 1) + D(i, 2));
        for (int c = 0; c < ND; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 6; ++k) sum += B(k, c) * Deps(k);
            F(c) += sum * factor * f;
        }
        if constexpr (M > 1) {
            EasG Gm;
            comp_eas_strain_interpolation(Gm, r, s, t, detJ, J0, detJ0);
            const ublas::bounded_matrix<double, M, 6> GtD = ublas::prod(ublas::trans(Gm), D) * f;
            L += ublas::prod(GtD, B);
            H += ublas::prod(GtD, Gm);
            for (int i = 0; i < M; ++i) fa_unit(i) += theta * (GtD(i, 0) + GtD(i, 1) + GtD(i, 2));
        }
    }
    if constexpr (M > 1) {
        // The element's enhanced thermal vector is the sum over its current
        // temperature loads, whatever loads were asked for and in what order.
        double factors = 0.0;
        for (ElementLoadBasis* l : loads().temperature) factors += l->get_Activation_Factor();
        eas_temperature_load = fa_unit * factors;
        const EasH Hinv = checked_Eas_Inverse(H, "calc_Load_Temperature");
        const EasVec Hf = ublas::prod(Hinv, EasVec(fa_unit * factor));
        F -= ublas::prod(ublas::trans(L), Hf);
    }
}

template <int N, int M>
typename ElementSolidHexa1<N, M>::Vec6 ElementSolidHexa1<N, M>::comp_thermal_strain(double r, double s, double t) {
    Vec6 eps = boost::numeric::ublas::zero_vector<double>(6);
    if (loads().temperature.empty()) return eps;
    const double alpha = material->get_Eng_Constant("Alpha_T");
    ShapeVec Nv;
    shape_fct(Nv, r, s, t);
    double Tk[N];
    nodal_Temperatures(nodes, Tk);
    double T = 0.0;
    for (int a = 0; a < N; ++a) T += Nv(a) * Tk[a];
    for (ElementLoadBasis* load : loads().temperature) {
        const double e = load->get_Activation_Factor() * alpha * T;
        eps(0) += e;
        eps(1) += e;
        eps(2) += e;
    }
    return eps;
}

// ---------------------------------------------------------------- volume centre, rotations

template <int N, int M>
void ElementSolidHexa1<N, M>::compute_center_of_gravity_volume(Vector3& centre, double& volume) {
    centre = boost::numeric::ublas::zero_vector<double>(3);
    volume = 0.0;
    if constexpr (N != 8) {
        OLVEX_FAIL_LINES(
            "Error in ElementSolidHexa1::compute_center_of_gravity_volume:",
            "ElementSolidHexa1::compute_center_of_gravity_volume: ", "Function not availible for quadratic elements.");
    } else {
        // Updated corners, split into five tetrahedra (the repeated corners
        // of a pentahedron leave two of them empty).
        double X[8][3];
        for (int a = 0; a < 8; ++a) updated_Position(nodes[static_cast<size_t>(a)], X[a]);
        static const int tets[5][4] = {{0, 1, 3, 4}, {1, 2, 3, 6}, {6, 4, 3, 1}, {5, 4, 6, 1}, {4, 7, 6, 3}};
        for (const auto& t : tets) {
            Mat3 A;
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k) A(r, k) = X[t[0]][k] - X[t[r + 1]][k];
            const double V = std::fabs(det_3x3(A)) / 6.0;
            for (int k = 0; k < 3; ++k) centre(k) += V * (X[t[0]][k] + X[t[1]][k] + X[t[2]][k] + X[t[3]][k]);
            volume += V;
        }
        if (!(volume > 0.0))
            OLVEX_FAIL_LINES("Error in ElementSolidHexa1::compute_center_of_gravity_volume:",
                             "ElementSolidHexa1::compute_center_of_gravity_volume: ",
                             olvex_log::format("Element %d has no volume. Exit!", ID));
        centre /= 4.0 * volume;
    }
}

template <int N, int M>
typename ElementSolidHexa1<N, M>::Matrix ElementSolidHexa1<N, M>::comp_rigid_body_rotvecs_lin(double angle,
                                                                                              int orthonormalize) {
    Vector3 c;
    double volume = 0.0;
    compute_center_of_gravity_volume(c, volume);
    std::vector<Vector> modes(3, Vector(ND, 0.0));
    for (int axis = 0; axis < 3; ++axis) {
        for (int a = 0; a < N; ++a) {
            const Node* node = nodes[static_cast<size_t>(a)];
            const double r[3] = {node->get_X() - c(0), node->get_Y() - c(1), node->get_Z() - c(2)};
            // alpha (e_axis x r): the part of r along the axis does not move.
            const int j = (axis + 1) % 3, k = (axis + 2) % 3;
            modes[axis](3 * a + j) = -angle * r[k];
            modes[axis](3 * a + k) = angle * r[j];
        }
    }
    if (orthonormalize) orthogonalize_vectors(modes, true);
    Matrix out(ND, 3);
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < ND; ++i) out(i, axis) = modes[axis](i);
    return out;
}

template <int N, int M>
typename ElementSolidHexa1<N, M>::Vector3 ElementSolidHexa1<N, M>::get_Node_Normal(Node* node, bool& valid) {
    Vector3 n = boost::numeric::ublas::zero_vector<double>(3);
    valid = false;
    if constexpr (N != 8) {
        rWarning("Function 'ElementSolidHexa1::get_Node_Normal' is only defined for");
        rWarning("eight-noded elements. --> exit");
        return n;
    } else {
        int k = -1;
        for (int a = 0; a < 8 && k < 0; ++a)
            if (nodes[static_cast<size_t>(a)]->get_ID() == node->get_ID()) k = a;
        if (k < 0)
            OLVEX_FAIL_LINES("Error in ElementSolidHexa1::get_Node_Normal:",
                             "Function 'ElementSolidHexa1::get_Node_Normal'", "Node does not belong to this element.");
        // The three corners joined to k by an edge; the cross products of the
        // edge vectors are the outward normals of the three faces at k.
        static const int neighbours[8][3] = {{3, 1, 4}, {5, 0, 2}, {6, 1, 3}, {7, 2, 0},
                                             {0, 5, 7}, {1, 6, 4}, {2, 7, 5}, {3, 4, 6}};
        const Node* p = nodes[static_cast<size_t>(k)];
        double e[3][3];
        for (int i = 0; i < 3; ++i) {
            const Node* q = nodes[static_cast<size_t>(neighbours[k][i])];
            e[i][0] = q->get_X() - p->get_X();
            e[i][1] = q->get_Y() - p->get_Y();
            e[i][2] = q->get_Z() - p->get_Z();
        }
        for (int i = 0; i < 3; ++i) {
            const double* a = e[i];
            const double* b = e[(i + 1) % 3];
            const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            const double len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
            // A collapsed edge (the repeated corners of a pentahedron) spans no face.
            if (len > 0.0)
                for (int j = 0; j < 3; ++j) n(j) += c[j] / len;
        }
        valid = true;
        return n;
    }
}

// ---------------------------------------------------------------- stresses

namespace hexa_detail {

// Eigenvalues of a symmetric 3 x 3 matrix by cyclic Jacobi rotations; they
// end on the diagonal. (An unshifted QR iteration stalls on eigenvalues of
// equal magnitude and opposite sign, as in pure shear.)
inline void symmetric_Eigenvalues(double a[3][3]) {
    for (int sweep = 0; sweep < 50; ++sweep) {
        const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
        const double diag = a[0][0] * a[0][0] + a[1][1] * a[1][1] + a[2][2] * a[2][2];
        if (off <= 1e-32 * diag || off == 0.0) return;
        for (int p = 0; p < 2; ++p)
            for (int q = p + 1; q < 3; ++q) {
                if (a[p][q] == 0.0) continue;
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0), sn = t * c;
                for (int k = 0; k < 3; ++k) {  // columns p, q
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - sn * akq;
                    a[k][q] = sn * akp + c * akq;
                }
                for (int k = 0; k < 3; ++k) {  // rows p, q
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - sn * aqk;
                    a[q][k] = sn * apk + c * aqk;
                }
                a[p][q] = a[q][p] = 0.0;
            }
    }
}

}  // namespace hexa_detail

template <int N, int M>
void ElementSolidHexa1<N, M>::comp_stress_row(const Vec6& sigma, Matrix& S, int p) {
    for (int i = 0; i < 6; ++i) S(p, i) = sigma(i);
    // sigma: 11, 22, 33, 23, 13, 12
    double T[3][3] = {{sigma(0), sigma(5), sigma(4)}, {sigma(5), sigma(1), sigma(3)}, {sigma(4), sigma(3), sigma(2)}};
    hexa_detail::symmetric_Eigenvalues(T);
    double e[3] = {T[0][0], T[1][1], T[2][2]};
    if (e[2] > e[1]) std::swap(e[2], e[1]);
    if (e[1] > e[0]) std::swap(e[1], e[0]);
    if (e[2] > e[1]) std::swap(e[2], e[1]);
    S(p, 6) = e[0];
    S(p, 7) = e[1];
    S(p, 8) = e[2];
    S(p, 9) = std::sqrt(0.5 * ((e[0] - e[1]) * (e[0] - e[1]) + (e[1] - e[2]) * (e[1] - e[2]) +
                               (e[2] - e[0]) * (e[2] - e[0])));
}

template <int N, int M>
void ElementSolidHexa1<N, M>::set_stress_codes(std::vector<int>& codes) {
    codes.assign({0, 1, 2, 4, 5, 3, 6, 7, 8, 9});
}

template <int N, int M>
EvalPtBasis* ElementSolidHexa1<N, M>::eval_Pt_Of(int p) const {
    return solid_Eval_Pt(eval_pts, eval_pt_flag, p);
}

template <int N, int M>
void ElementSolidHexa1<N, M>::tangent_At(const Vec6& eps, int p, Mat6& D) {
    point_Tangent(material, this, eval_Pt_Of(p), eps, "ElementSolidHexa1::comp_Stress", D);
}

template <int N, int M>
typename ElementSolidHexa1<N, M>::Vec6 ElementSolidHexa1<N, M>::stress_At(const Vec6& eps, int p) {
    return point_Stress(material, this, eval_Pt_Of(p), eps, "ElementSolidHexa1::comp_Stress");
}

namespace hexa_detail {

// The material's strain argument: tensor shears from the Voigt strain.
inline MaterialBasis::Vector material_Strain(const ElementSolidHexa1<8, 1>::Vec6& tensor) {
    MaterialBasis::Vector strain(6);
    for (int i = 0; i < 6; ++i) strain(i) = tensor(i);
    return strain;
}

// The lines of a material that gives no three-dimensional answer.
inline olvex_log::Lines material_Refusal(const std::string& where, ElementBasis* element, const char* what) {
    return {olvex_log::heading(where.c_str()),
            olvex_log::format("Element %d: the material gave no three-dimensional %s. Exit!", element->get_ID(), what)};
}

}  // namespace hexa_detail

template <int N, int M>
void ElementSolidHexa1<N, M>::point_Tangent(MaterialBasis* material, ElementBasis* element, EvalPtBasis* point,
                                            const Vec6& eps, const std::string& where, Mat6& D) {
    MaterialBasis::Vector strain = hexa_detail::material_Strain(trans_strain_voigt2tensor_vector(eps));
    Matrix tangent;
    material->calc_Tangent_Modulus(0, strain, 3, point, element, tangent);
    if (tangent.size1() != 6 || tangent.size2() != 6)
        OLVEX_FAIL_LINES(hexa_detail::material_Refusal(where, element, "tangent"));
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) D(i, j) = tangent(i, j);
}

template <int N, int M>
typename ElementSolidHexa1<N, M>::Vec6 ElementSolidHexa1<N, M>::point_Stress(MaterialBasis* material,
                                                                              ElementBasis* element,
                                                                              EvalPtBasis* point, const Vec6& eps,
                                                                              const std::string& where) {
    MaterialBasis::Vector strain = hexa_detail::material_Strain(trans_strain_voigt2tensor_vector(eps)), stress;
    material->calc_Stress(0, strain, 3, point, element, stress);
    if (stress.size() != 6) OLVEX_FAIL_LINES(hexa_detail::material_Refusal(where, element, "stress"));
    Vec6 sigma;
    for (int i = 0; i < 6; ++i) sigma(i) = stress(i);
    return sigma;
}

template <int N, int M>
void ElementSolidHexa1<N, M>::point_Tangent_And_Stress(MaterialBasis* material, ElementBasis* element,
                                                       EvalPtBasis* point, const Vec6& eps,
                                                       const std::string& where, Mat6& D, Vec6& S) {
    MaterialBasis::Vector strain = hexa_detail::material_Strain(trans_strain_voigt2tensor_vector(eps)), stress;
    Matrix tangent;
    material->calc_Tangent_Modulus_And_Stress(0, strain, 3, point, element, tangent, stress);
    if (tangent.size1() != 6 || tangent.size2() != 6 || stress.size() != 6)
        OLVEX_FAIL_LINES(hexa_detail::material_Refusal(where, element, "tangent and stress"));
    for (int i = 0; i < 6; ++i) {
        S(i) = stress(i);
        for (int j = 0; j < 6; ++j) D(i, j) = tangent(i, j);
    }
}

template <int N, int M>
void ElementSolidHexa1<N, M>::comp_Stress(Matrix& S, std::vector<int>& codes, StressStrain strain) {
    const Vector u = solid_Displacements(*this, ND, "ElementSolidHexa1::comp_Stress");
    bool green_lagrange = true;
    property->get_Update_Flag(green_lagrange);
    // The analysis that asks for the stresses chooses the strain (linear
    // for a linear solution), whatever stiffness the element computed last
    // (another analysis of the problem may have formed it since).
    if (strain == StressStrain::Linear) green_lagrange = false;
    if (strain == StressStrain::GreenLagrange) green_lagrange = true;
    // The temperature of the written state: its load factor scales the
    // thermal strains as it scales the temperature loads.
    const double thermal = state_Load_Factor();
    // Named members, not bindings: the condensation below captures them.
    const SolidRule rule_points = rule();
    const Matrix& points = rule_points.points;
    const Vector& weights = rule_points.weights;
    const int n = rule_points.n;
    S.resize(static_cast<size_t>(n), 10, false);
    set_stress_codes(codes);

    DerivMat dN;
    Mat3 Jinv;
    BMat B;
    GMat Gnl;

    if constexpr (M == 1) {
        for (int p = 0; p < n; ++p) {
            const double r = points(p, 0), s = points(p, 1), t = points(p, 2);
            geometry_At(r, s, t, dN, Jinv, true, "comp_Stress");
            Vec6 eps;
            if (green_lagrange) {
                B_operator(Jinv, dN, true, B, &Gnl, &F_work);
                eps = comp_green_lagrange_strain_voigt(F_work);
            } else {
                B_operator(Jinv, dN, false, B, nullptr, nullptr);
                strain_Of(B, u, ND, eps);
            }
            // The linear thermal strain of the linear strain, the free
            // thermal stretch's Green-Lagrange strain of the nonlinear one.
            if (green_lagrange)
                eps -= nonlinear_Thermal_Strain(r, s, t, thermal, nullptr);
            else
                eps -= comp_thermal_strain(r, s, t) * thermal;
            comp_stress_row(stress_At(eps, p), S, p);
        }
    } else {
        const bool nonlinear = material->is_Nonlinear();
        Mat3 J0;
        double detJ0 = 1.0;
        centre_Jacobian(J0, detJ0);
        if (green_lagrange) {
            // E(F) + G alpha - eps_th, with alpha the root of the element's
            // enhanced-strain equation for the Green-Lagrange strain,
            // sum G^T sigma w det J = 0 (the thermal strain, and so the
            // enhanced share of the temperature loads, included): Newton
            // passes with the matrix H of the nonlinear stiffness, whose own
            // parameters -H^-1 L d start them (exact for a linear material
            // after one pass, which the next confirms).
            namespace ublas = boost::numeric::ublas;
            Mat6 D0 = ublas::zero_matrix<double>(6, 6);
            if (!nonlinear) material_Tangent(D0);
            EasH Hinv_nl;
            ublas::bounded_matrix<double, M, ND> L_nl;
            EasVec alpha = -nonlinear_Eas_Condensation(u, D0, J0, detJ0, "comp_Stress", Hinv_nl, L_nl);
            std::vector<EasG> G(static_cast<size_t>(n));
            std::vector<Vec6> strain(static_cast<size_t>(n));
            std::vector<double> f(static_cast<size_t>(n));
            // The size of the strains whose difference the parameters
            // balance: changes at its rounding level are no change.
            double strain_scale = 0.0;
            for (int p = 0; p < n; ++p) {
                const double r = points(p, 0), s = points(p, 1), t = points(p, 2);
                const double detJ = geometry_At(r, s, t, dN, Jinv, true, "comp_Stress");
                B_operator(Jinv, dN, true, B, &Gnl, &F_work);
                comp_eas_strain_interpolation(G[p], r, s, t, detJ, J0, detJ0);
                const Vec6 green = comp_green_lagrange_strain_voigt(F_work);
                const Vec6 heat = nonlinear_Thermal_Strain(r, s, t, thermal, nullptr);
                strain[p] = green - heat;
                strain_scale = std::max(strain_scale, std::max(ublas::norm_inf(green), ublas::norm_inf(heat)));
                f[p] = weights(p) * detJ;
            }
            const int max_passes = 50;
            int pass = 0;
            double last_change = 0.0;
            for (; pass < max_passes; ++pass) {
                EasVec residual = ublas::zero_vector<double>(M);
                for (int p = 0; p < n; ++p) {
                    const Vec6 sigma = stress_At(strain[p] + ublas::prod(G[p], alpha), p);
                    residual += ublas::prod(ublas::trans(G[p]), sigma) * f[p];
                }
                double change = 0.0, size = 0.0;
                for (int i = 0; i < M; ++i) {
                    double delta = 0.0;
                    for (int j = 0; j < M; ++j) delta += Hinv_nl(i, j) * residual(j);
                    alpha(i) -= delta;
                    change = std::max(change, std::fabs(delta));
                    size = std::max(size, std::fabs(alpha(i)));
                }
                last_change = change;
                if (change <= 1e-10 * size) break;
            }
            // Parameters that vanish (a uniform state) settle at the rounding
            // level of the strains, never relative to their own size.
            if (pass == max_passes && last_change > 1e-12 * strain_scale) {
                rWarning("Warning in ElementSolidHexa1::comp_Stress:");
                rWarning("Element %d: the enhanced strains did not settle in %d passes; the last values are used.", ID,
                         max_passes);
            }
            for (int p = 0; p < n; ++p) comp_stress_row(stress_At(strain[p] + ublas::prod(G[p], alpha), p), S, p);
            return;
        }

        // H and L of the enhanced parameters at the strains G alpha + B u.
        EasVec alpha = boost::numeric::ublas::zero_vector<double>(M);
        EasH H;
        boost::numeric::ublas::bounded_matrix<double, M, ND> L;
        Mat6 D;
        if (!nonlinear) material_Tangent(D);
        auto condensation = [&](bool with_alpha) {
            H = boost::numeric::ublas::zero_matrix<double>(M, M);
            L = boost::numeric::ublas::zero_matrix<double>(M, ND);
            for (int p = 0; p < n; ++p) {
                const double r = points(p, 0), s = points(p, 1), t = points(p, 2);
                const double detJ = geometry_At(r, s, t, dN, Jinv, true, "comp_Stress");
                B_operator(Jinv, dN, false, B, nullptr, nullptr);
                EasG G;
                comp_eas_strain_interpolation(G, r, s, t, detJ, J0, detJ0);
                if (with_alpha) {
                    Vec6 eps;
                    strain_Of(B, u, ND, eps);
                    eps += boost::numeric::ublas::prod(G, alpha);
                    tangent_At(eps, p, D);
                }
                const double f = weights(p) * detJ;
                const boost::numeric::ublas::bounded_matrix<double, M, 6> GtD =
                    boost::numeric::ublas::prod(boost::numeric::ublas::trans(G), D) * f;
                H += boost::numeric::ublas::prod(GtD, G);
                L += boost::numeric::ublas::prod(GtD, B);
            }
        };

        if (nonlinear) {
            // Phase A: alpha of the current displacements, by Newton passes.
            const int max_passes = 50;
            int pass = 0;
            for (; pass < max_passes; ++pass) {
                condensation(true);
                double residual[M];
                for (int i = 0; i < M; ++i) {
                    double sum = 0.0;
                    for (int j = 0; j < M; ++j) sum += H(i, j) * alpha(j);
                    for (int c = 0; c < ND; ++c) sum += L(i, c) * u(c);
                    residual[i] = sum;
                }
                const EasH Hinv_pass = invert_matrix_eas(H);
                double norm = 0.0;
                for (int i = 0; i < M; ++i) {
                    double delta = 0.0;
                    for (int j = 0; j < M; ++j) delta += Hinv_pass(i, j) * residual[j];
                    alpha(i) -= delta;
                    norm += delta * delta;
                }
                if (std::sqrt(norm) <= 1e-6) break;
            }
            if (pass == max_passes) {
                rWarning("Warning in ElementSolidHexa1::comp_Stress:");
                rWarning("Element %d: the enhanced strains did not settle in %d passes; the last values are used.",
                         ID, max_passes);
            }
        }
        // Phase B: the condensation matrices of the stresses.
        condensation(nonlinear);
        const EasH Hinv = invert_matrix_eas(H);
        const boost::numeric::ublas::bounded_matrix<double, M, ND> HinvL = boost::numeric::ublas::prod(Hinv, L);
        // The enhanced share of the temperature loads counts only while the
        // element has temperature loads.
        EasVec Hinv_f = boost::numeric::ublas::zero_vector<double>(M);
        if (!loads().temperature.empty()) Hinv_f = boost::numeric::ublas::prod(Hinv, eas_temperature_load);

        // Phase C: one row per point.
        for (int p = 0; p < n; ++p) {
            const double r = points(p, 0), s = points(p, 1), t = points(p, 2);
            const double detJ = geometry_At(r, s, t, dN, Jinv, true, "comp_Stress");
            B_operator(Jinv, dN, false, B, nullptr, nullptr);
            EasG G;
            comp_eas_strain_interpolation(G, r, s, t, detJ, J0, detJ0);
            const BMat B_enhanced = B - boost::numeric::ublas::prod(G, HinvL);
            Vec6 eps = boost::numeric::ublas::prod(B_enhanced, u);
            eps -= comp_thermal_strain(r, s, t) * thermal;
            eps += boost::numeric::ublas::prod(G, Hinv_f) * thermal;
            comp_stress_row(stress_At(eps, p), S, p);
        }
    }
}

// ---------------------------------------------------------------- surface queries

template <int N, int M>
void ElementSolidHexa1<N, M>::get_nodes_of_element_surface(std::vector<Node*>& face, int a, int b) {
    // Faces (local positions from 0) and their two diagonals.
    static const int faces[6][4] = {{0, 1, 2, 3}, {0, 1, 5, 4}, {0, 3, 7, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {4, 5, 6, 7}};
    face.assign(4, nullptr);
    for (const auto& f : faces) {
        const bool first = (a == f[0] && b == f[2]) || (a == f[2] && b == f[0]);
        const bool second = (a == f[1] && b == f[3]) || (a == f[3] && b == f[1]);
        if (first || second) {
            for (int k = 0; k < 4; ++k) face[static_cast<size_t>(k)] = nodes[static_cast<size_t>(f[k])];
            return;
        }
    }
    // Two fixed lines, with no heading above them.
    OLVEX_FAIL_LINES("ElementSolidHexa1::get_nodes_of_element_surface:", "Nodes do not define a surface diagonal.");
}

template <int N, int M>
bool ElementSolidHexa1<N, M>::compute_center_of_gravity_surface(Node* node, std::vector<Node*> surface,
                                                                Vector3& centre, double& area, double& perimeter) {
    // Whether another node of the element is in the list.
    bool touches = false;
    for (Node* n : nodes)
        if (n != node && std::find(surface.begin(), surface.end(), n) != surface.end()) {
            touches = true;
            break;
        }
    if (!touches) {
        centre = boost::numeric::ublas::zero_vector<double>(3);
        area = 0.0;
        return false;
    }
    if constexpr (N != 8) {
        OLVEX_FAIL_LINES("Error in ElementSolidHexa1::compute_center_of_gravity_surface:",
                         "ElementSolidHexa1::compute_center_of_gravity_surface:",
                         "This function is only available for 8-noded elements.");
    } else {
        const auto at = std::find(nodes.begin(), nodes.end(), node);
        if (at == nodes.end())
            OLVEX_FAIL_LINES(
                "Error in ElementSolidHexa1::compute_center_of_gravity_surface:",
                "ElementSolidHexa1::compute_center_of_gravity_surface:", "Node does not belong to this element.");
        const int j = static_cast<int>(at - nodes.begin());
        // The corners diagonally opposite to each corner on its three faces.
        static const int partners[8][3] = {{2, 5, 7}, {3, 4, 6}, {0, 5, 7}, {1, 4, 6},
                                           {1, 3, 6}, {0, 2, 7}, {1, 3, 4}, {0, 2, 5}};
        for (Node* entry : surface)
            for (int p : partners[j]) {
                if (nodes[static_cast<size_t>(p)] != entry) continue;
                std::vector<Node*> face;
                get_nodes_of_element_surface(face, j, p);
                comp_ctr_gravity(face, centre, area, perimeter, true);
                return true;
            }
        return false;
    }
}

// ---------------------------------------------------------------- instantiations

template class ElementSolidHexa1<8, 1>;
template class ElementSolidHexa1<8, 9>;
template class ElementSolidHexa1<8, 15>;
template class ElementSolidHexa1<8, 24>;
template class ElementSolidHexa1<8, 30>;
template class ElementSolidHexa1<20, 1>;
template class ElementSolidHexa1<27, 1>;

// The tetrahedra read their nodal temperatures through the hexahedra's helper.
template void ElementSolidHexa1<8, 1>::nodal_Temperatures<4>(const std::vector<Node*>&, double (&)[4]);
template void ElementSolidHexa1<8, 1>::nodal_Temperatures<10>(const std::vector<Node*>&, double (&)[10]);
