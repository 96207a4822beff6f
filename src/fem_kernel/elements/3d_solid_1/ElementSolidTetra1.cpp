// Bodies of the tetrahedron template and its instantiations, the 4- and
// 10-node tetrahedra.

#include "fem_kernel/elements/3d_solid_1/ElementSolidTetra1.h"
#include "fem_kernel/elements/3d_solid_1/SolidElementSupport.h"
#include "fem_kernel/elements/3d_solid_1/SolidStrainOperator.h"

#include "fem_kernel/bound_con/ElementLoadGeneralBasis.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/3d_solid_1/ElementSolidHexa1.h"
#include "fem_kernel/eval_pt/EvalPtBasis.h"
#include "fem_kernel/material/MaterialBasis.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/node/NodeGeometry.h"
#include "fem_kernel/property/PropertySolidTetra1.h"
#include "math/MathTools.h"
#include "math/integration/NumIntRule.h"
#include "output/LogSinks.h"

#include <algorithm>
#include <cmath>

namespace tetra_detail {

// The Voigt strain routines and the stress rows are the hexahedra's.
using Solid = ElementSolidHexa1<8, 1>;

// Corners of the mid-side nodes 4 ... 9.
constexpr int kEdge[6][2] = {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}};

}  // namespace tetra_detail

// ---------------------------------------------------------------- construction

template <int N>
ElementSolidTetra1<N>::ElementSolidTetra1(int id, Part* element_part, std::vector<Node*> element_nodes,
                                          MaterialBasis* element_material, PropertySolidTetra1* element_property)
    : ElementBasis(id, element_part, element_nodes, element_material), property(element_property) {
    std::vector<int> dof_types;
    get_Dof_Types(dof_types);
    for (Node* node : nodes) node->add_Dofs(dof_types);
    discretization_type = N == 4 ? 16 : 17;

    const char* where = "ElementSolidTetra1::ElementSolidTetra1";
    if (static_cast<int>(nodes.size()) != N)
        OLVEX_FAIL_LINES(olvex_log::heading(where),
                         olvex_log::format("Element %d with %d nodes cannot be built as a %d-node tetrahedron. Exit!",
                                           ID, static_cast<int>(nodes.size()), N));
    if (property == nullptr || material == nullptr)
        OLVEX_FAIL_LINES(olvex_log::heading(where), olvex_log::format("Element %d has no %s. Exit!", ID,
                                                                      property == nullptr ? "property" : "material"));
    if (!property->has_IntRule(15, 0))
        OLVEX_FAIL_LINES(olvex_log::heading(where),
                         olvex_log::format("Element %d: property %d holds no tetrahedron rule; tetrahedra need "
                                           "INT_TYPE_TETRA = FULL. Exit!",
                                           ID, property->get_ID()));

    const int n = property->get_IntRule(15, 0)->NumPts;
    collect_Solid_Eval_Pts(material, n, "ElementSolidTetra1", eval_pts, eval_pt_flag);
}

template <int N>
void ElementSolidTetra1<N>::get_Dof_Types(std::vector<int>& dof_types) {
    dof_types.assign({DISP_X, DISP_Y, DISP_Z});
}

template <int N>
int ElementSolidTetra1<N>::get_Prop_ID() {
    return property->get_ID();
}

template <int N>
NumIntRule* ElementSolidTetra1<N>::get_IntRule(int, int) {
    return property->get_IntRule(15, 0);
}

template <int N>
EvalPtBasis* ElementSolidTetra1<N>::eval_Pt_Of(int p) const {
    return solid_Eval_Pt(eval_pts, eval_pt_flag, p);
}

// ---------------------------------------------------------------- local geometry

template <int N>
typename ElementSolidTetra1<N>::Vec4 ElementSolidTetra1<N>::get_local_coordiantes_by_local_id(int local_id) {
    Vec4 L = boost::numeric::ublas::zero_vector<double>(4);
    if (local_id >= 0 && local_id < 4) {
        L(local_id) = 1.0;
    } else if (local_id >= 4 && local_id < 10) {
        L(tetra_detail::kEdge[local_id - 4][0]) = 0.5;
        L(tetra_detail::kEdge[local_id - 4][1]) = 0.5;
    } else {
        OLVEX_FAIL_LINES("Error in ElementSolidTetra1::get_local_coordiantes_by_local_id:",
                         "ElementSolidTetra1::get_local_coordiantes_by_local_id", "Local node ID is not valid.");
    }
    return L;
}

template <int N>
void ElementSolidTetra1<N>::derive_face_shape_fct(Matrix& dN, const boost::numeric::ublas::bounded_vector<double, 3>& L,
                                                  int local_id) {
    if (1.0 - L(1) - L(2) != L(0))
        OLVEX_FAIL_LINES(
            "Error in ElementSolidTetra1::derive_face_shape_fct:", "ElementSolidTetra1::derive_face_shape_fct",
            "Dismatch in triangular corrdinates", olvex_log::format("Local ID: %d", local_id),
            olvex_log::format("%lf   %lf    %lf", L(0), L(1), L(2)));
    if (N == 10) {
        // Six-node triangle: corners 1-3, then the edges 1-2, 2-3, 3-1; rows
        // d/da and d/db with a = L2, b = L3.
        const double a = L(1), b = L(2);
        dN.resize(2, 6, false);
        const double rows[2][6] = {{4 * a + 4 * b - 3, 4 * a - 1, 0.0, 4 * (1 - 2 * a - b), 4 * b, -4 * b},
                                   {4 * a + 4 * b - 3, 0.0, 4 * b - 1, -4 * a, 4 * a, 4 * (1 - a - 2 * b)}};
        for (int r = 0; r < 2; ++r)
            for (int j = 0; j < 6; ++j) dN(r, j) = rows[r][j];
        return;
    }
    dN.resize(2, 3, false);
    dN(0, 0) = -1.0;
    dN(0, 1) = 1.0;
    dN(0, 2) = 0.0;
    dN(1, 0) = -1.0;
    dN(1, 1) = 0.0;
    dN(1, 2) = 1.0;
}

template <int N>
void ElementSolidTetra1<N>::get_face_node_ids_tetra4(std::vector<int>& ids, int face) {
    static const int faces[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};
    if (face < 0 || face > 3) {
        ids.assign(3, 0);
        return;
    }
    ids.assign(faces[face], faces[face] + 3);
}

template <int N>
void ElementSolidTetra1<N>::comp_shape_fct_tetra10(boost::numeric::ublas::bounded_vector<double, 10>& Nv,
                                                   const Vec4& L) {
    for (int i = 0; i < 4; ++i) Nv(i) = L(i) * (2.0 * L(i) - 1.0);
    for (int m = 0; m < 6; ++m) Nv(4 + m) = 4.0 * L(tetra_detail::kEdge[m][0]) * L(tetra_detail::kEdge[m][1]);
}

template <int N>
void ElementSolidTetra1<N>::derive_shape_fct_tetra10(DerivK<10>& dN, const Vec4& L) {
    dN = boost::numeric::ublas::zero_matrix<double>(10, 4);
    for (int i = 0; i < 4; ++i) dN(i, i) = 4.0 * L(i) - 1.0;
    for (int m = 0; m < 6; ++m) {
        const int a = tetra_detail::kEdge[m][0], b = tetra_detail::kEdge[m][1];
        dN(4 + m, a) = 4.0 * L(b);
        dN(4 + m, b) = 4.0 * L(a);
    }
}

template <int N>
void ElementSolidTetra1<N>::comp_N_matrix_tetra10(boost::numeric::ublas::bounded_matrix<double, 3, 30>& Nm,
                                                  const Vec4& L) {
    boost::numeric::ublas::bounded_vector<double, 10> Nv;
    comp_shape_fct_tetra10(Nv, L);
    Nm = boost::numeric::ublas::zero_matrix<double>(3, 30);
    for (int i = 0; i < 10; ++i)
        for (int k = 0; k < 3; ++k) Nm(k, 3 * i + k) = Nv(i);
}

template <int N>
typename ElementSolidTetra1<N>::Mat4 ElementSolidTetra1<N>::invert_matrix4x4(const Mat4& A) {
    return gauss_Jordan(A, 4);
}

template <int N>
template <int K>
void ElementSolidTetra1<N>::comp_jacobian_tetra(Mat4& J, const DerivK<K>& dN) const {
    J = boost::numeric::ublas::zero_matrix<double>(4, 4);
    for (int j = 0; j < 4; ++j) J(0, j) = 1.0;
    for (int i = 0; i < K && static_cast<size_t>(i) < nodes.size(); ++i) {
        const Node* node = nodes[static_cast<size_t>(i)];
        const double X[3] = {node->get_X(), node->get_Y(), node->get_Z()};
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 4; ++j) J(1 + k, j) += X[k] * dN(i, j);
    }
}

template <int N>
void ElementSolidTetra1<N>::invert_jacobian_tetra(Mat43& dL, const Mat4& J) {
    const Mat4 inverse = invert_matrix4x4(J);
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 3; ++k) dL(j, k) = inverse(j, 1 + k);
}

// ---------------------------------------------------------------- strain operators

template <int N>
template <int K>
void ElementSolidTetra1<N>::B_operator_K(const Mat43& dL, const DerivK<K>& dN, bool nonlinear, BMatK<K>& B, GMatK<K>* G,
                                         Mat3* F) {
    double g[K][3];  // dN_i / dx_k
    global_Shape_Gradients<K, 4>(
        dN, [&dL](int j, int k) { return dL(j, k); }, g);
    solid_Strain_Operator<K>(*this, g, nonlinear, B, G, F,
                             [] { return "ElementSolidTetra1::comp_B_operator_tetra" + std::to_string(K); });
}

template <int N>
void ElementSolidTetra1<N>::comp_B_operator_tetra4(const Mat43& dL, const DerivK<4>& dN, bool nonlinear, BMatK<4>& B,
                                                   GMatK<4>* G, Mat3* F) {
    B_operator_K<4>(dL, dN, nonlinear, B, G, F);
}

template <int N>
double ElementSolidTetra1<N>::comp_volume_tetra4() const {
    const Node* P[4] = {nodes[0], nodes[1], nodes[2], nodes[3]};
    double a[3], b[3], c[3];
    const double x0[3] = {P[0]->get_X(), P[0]->get_Y(), P[0]->get_Z()};
    for (int k = 0; k < 3; ++k) {
        const double p1[3] = {P[1]->get_X(), P[1]->get_Y(), P[1]->get_Z()};
        const double p2[3] = {P[2]->get_X(), P[2]->get_Y(), P[2]->get_Z()};
        const double p3[3] = {P[3]->get_X(), P[3]->get_Y(), P[3]->get_Z()};
        a[k] = p1[k] - x0[k];
        b[k] = p2[k] - x0[k];
        c[k] = p3[k] - x0[k];
    }
    return (a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
            a[2] * (b[0] * c[1] - b[1] * c[0])) /
           6.0;
}

template <int N>
void ElementSolidTetra1<N>::comp_kinematics_tetra4(double& volume, bool nonlinear, BMatK<4>& B, GMatK<4>* G,
                                                   Mat3* F) {
    volume = comp_volume_tetra4();
    double X[4][3];
    for (int i = 0; i < 4; ++i) {
        X[i][0] = nodes[static_cast<size_t>(i)]->get_X();
        X[i][1] = nodes[static_cast<size_t>(i)]->get_Y();
        X[i][2] = nodes[static_cast<size_t>(i)]->get_Z();
    }
    double a[3], b[3], c[3];
    for (int k = 0; k < 3; ++k) {
        a[k] = X[1][k] - X[0][k];
        b[k] = X[2][k] - X[0][k];
        c[k] = X[3][k] - X[0][k];
    }
    auto cross = [](const double* p, const double* q, double* r) {
        r[0] = p[1] * q[2] - p[2] * q[1];
        r[1] = p[2] * q[0] - p[0] * q[2];
        r[2] = p[0] * q[1] - p[1] * q[0];
    };
    // Gradients of the volume coordinates: grad L1 = (b x c) / 6V and so on.
    double g[4][3];
    cross(b, c, g[1]);
    cross(c, a, g[2]);
    cross(a, b, g[3]);
    const double six_v = 6.0 * volume;
    for (int k = 0; k < 3; ++k) {
        for (int i = 1; i < 4; ++i) g[i][k] /= six_v;
        g[0][k] = -(g[1][k] + g[2][k] + g[3][k]);
    }
    // With dN/dL the identity, dL/dx are the gradients themselves.
    Mat43 dL;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) dL(i, k) = g[i][k];
    const DerivK<4> identity = boost::numeric::ublas::identity_matrix<double>(4);
    B_operator_K<4>(dL, identity, nonlinear, B, G, F);
}

template <int N>
double ElementSolidTetra1<N>::checked_Volume(const char* operation) const {
    const double V = comp_volume_tetra4();
    if (!(V > 0.0))
        OLVEX_FAIL_LINES(olvex_log::format("Error in ElementSolidTetra1::%s:", operation),
                         olvex_log::format("Element %d: signed volume %g is not positive.", ID, V),
                         "The element is degenerate or its node order is mirrored. Exit!");
    return V;
}

// ---------------------------------------------------------------- ten-node kernels

template <int N>
void ElementSolidTetra1<N>::shape_Values(const Vec4& L, double Nv[N]) {
    if constexpr (N == 10) {
        boost::numeric::ublas::bounded_vector<double, 10> v;
        comp_shape_fct_tetra10(v, L);
        for (int k = 0; k < 10; ++k) Nv[k] = v(k);
    } else {
        for (int k = 0; k < 4; ++k) Nv[k] = L(k);
    }
}

template <int N>
double ElementSolidTetra1<N>::point_Geometry(const Vec4& L, DerivK<N>& dN, Mat43& P, bool check,
                                             const char* operation) const {
    if constexpr (N == 10)
        derive_shape_fct_tetra10(dN, L);
    else
        dN = boost::numeric::ublas::identity_matrix<double>(4);
    Mat4 J;
    comp_jacobian_tetra<N>(J, dN);
    const double detJ = det_4x4_unit_row(J);
    if (check && !(detJ > 0.0))
        OLVEX_FAIL_LINES(olvex_log::format("Error in ElementSolidTetra1::%s:", operation),
                         olvex_log::format("Element %d: Jacobian determinant %g at the point (%g, %g, %g, %g) is not "
                                           "positive.",
                                           ID, detJ, L(0), L(1), L(2), L(3)),
                         "The element is degenerate or its node order is mirrored. Exit!");
    invert_jacobian_tetra(P, J);
    return detJ;
}

template <int N>
SolidRule ElementSolidTetra1<N>::rule() {
    return SolidRule(get_IntRule(15, 0));
}

template <int N>
typename ElementSolidTetra1<N>::Vec4 ElementSolidTetra1<N>::rule_Point(const Matrix& points, int p) {
    Vec4 L;
    for (int j = 0; j < 4; ++j) L(j) = points(p, j);
    return L;
}

template <int N>
boost::numeric::ublas::bounded_vector<double, 3> ElementSolidTetra1<N>::comp_global_coords_tetra10(
    const Vec4& L) const {
    boost::numeric::ublas::bounded_vector<double, 3> x = boost::numeric::ublas::zero_vector<double>(3);
    double Nv[N];
    shape_Values(L, Nv);
    for (int k = 0; k < N; ++k) {
        const Node* node = nodes[static_cast<size_t>(k)];
        x(0) += Nv[k] * node->get_X();
        x(1) += Nv[k] * node->get_Y();
        x(2) += Nv[k] * node->get_Z();
    }
    return x;
}

template <int N>
void ElementSolidTetra1<N>::comp_B_operator_tetra10(const Mat43& P, const DerivK<10>& dN, bool nonlinear,
                                                    BMatK<10>& B, GMatK<10>* G, Mat3* F) {
    B_operator_K<10>(P, dN, nonlinear, B, G, F);
}

template <int N>
void ElementSolidTetra1<N>::set_master_nodes() {
    if constexpr (N == 10) {
        for (int m = 0; m < 6; ++m)
            nodes[static_cast<size_t>(4 + m)]->set_master_nodes(
                {nodes[static_cast<size_t>(tetra_detail::kEdge[m][0])],
                 nodes[static_cast<size_t>(tetra_detail::kEdge[m][1])]});
    }
}

template <int N>
void ElementSolidTetra1<N>::lin_Stiff_Rule(Matrix& K, const Mat6& D) {
    const auto& [points, weights, n] = rule();
    DerivK<N> dN;
    Mat43 P;
    BMat B;
    double* Kd = &K.data()[0];
    for (int p = 0; p < n; ++p) {
        const double detJ = point_Geometry(rule_Point(points, p), dN, P, true, "calc_Geo_Lin_Stiff");
        B_operator_K<N>(P, dN, false, B, nullptr, nullptr);
        const double f = weights(p) * detJ / 6.0;
        add_BtDB<ND>(Kd, B, D, f);
    }
}

template <int N>
void ElementSolidTetra1<N>::nln_Stiff_Rule(Matrix& K, Vector& F_int, bool nonlinear, const Mat6& D0, bool heated,
                                          double lambda, Vector* heat_rate) {
    using Solid = tetra_detail::Solid;
    const auto& [points, weights, n] = rule();
    DerivK<N> dN;
    Mat43 P;
    BMat B;
    GMat G;
    Mat3 F;
    Mat6 D = D0;
    double* Kd = &K.data()[0];
    for (int p = 0; p < n; ++p) {
        const double detJ = point_Geometry(rule_Point(points, p), dN, P, true, "calc_Geo_Nln_Stiff");
        B_operator_K<N>(P, dN, true, B, &G, &F);
        Vec6 E = green_Lagrange_Strain<Vec6>(F);
        // The mechanical strain: the free thermal stretch takes no stress.
        Vec6 E_rate = boost::numeric::ublas::zero_vector<double>(6);
        if (heated) E -= nonlinear_Thermal_Strain(rule_Point(points, p), lambda, &E_rate);
        Vec6 S;
        material_Response(E, p, nonlinear, D, S);
        const double f = weights(p) * detJ / 6.0;
        add_BtDB<ND>(Kd, B, D, f);
        Solid::add_Geometric_Stiffness(Kd, G, S, f, ND);
        add_BtS(F_int, B, S, f, ND);
        if (heated && heat_rate) {
            const Vec6 dS = -boost::numeric::ublas::prod(D, E_rate);
            add_BtS(*heat_rate, B, dS, f, ND);
        }
    }
}

template <int N>
bool ElementSolidTetra1<N>::turned_Inside_Out(std::string& what) {
    const auto& [points, weights, n] = rule();
    DerivK<N> dN;
    Mat43 P;
    BMat B;
    GMat G;
    Mat3 F;
    for (int p = 0; p < n; ++p) {
        const Vec4 L = rule_Point(points, p);
        point_Geometry(L, dN, P, true, "turned_Inside_Out");
        B_operator_K<N>(P, dN, true, B, &G, &F);
        const double det_F = F(0, 0) * (F(1, 1) * F(2, 2) - F(1, 2) * F(2, 1)) -
                             F(0, 1) * (F(1, 0) * F(2, 2) - F(1, 2) * F(2, 0)) +
                             F(0, 2) * (F(1, 0) * F(2, 1) - F(1, 1) * F(2, 0));
        if (det_F > 0.0) continue;
        what = olvex_log::format("Element %d (solid) is turned inside out at the point (%g, %g, %g, %g): the "
                                 "deformation gradient has det F = %g.",
                                 ID, L(0), L(1), L(2), L(3), det_F);
        return true;
    }
    return false;
}

template <int N>
void ElementSolidTetra1<N>::mass_Rule(Matrix& Mm, bool lumped) {
    const double rho = material->get_Eng_Constant("Rho");
    const auto& [points, weights, n] = rule();
    DerivK<N> dN;
    Mat43 P;
    double Nv[N];
    double m[N][N];
    for (int a = 0; a < N; ++a)
        for (int b = 0; b < N; ++b) m[a][b] = 0.0;
    double V = 0.0;
    for (int p = 0; p < n; ++p) {
        const Vec4 L = rule_Point(points, p);
        const double f = weights(p) * point_Geometry(L, dN, P, true, "comp_mass_matrix") / 6.0;
        shape_Values(L, Nv);
        add_Point_Mass<N>(m, Nv, f);
        V += f;
    }
    place_Mass<N>(Mm, m, rho, V, lumped);
}

template <int N>
void ElementSolidTetra1<N>::compute_center_of_gravity_volume(Vector3& centre, double& volume) {
    centre = boost::numeric::ublas::zero_vector<double>(3);
    volume = 0.0;
    if constexpr (N == 10) {
        // Integrated over the reference geometry.
        const auto& [points, weights, n] = rule();
        DerivK<N> dN;
        Mat43 P;
        for (int p = 0; p < n; ++p) {
            const Vec4 L = rule_Point(points, p);
            const double f = weights(p) * point_Geometry(L, dN, P, true, "compute_center_of_gravity_volume") / 6.0;
            centre += comp_global_coords_tetra10(L) * f;
            volume += f;
        }
        if (volume != 0.0) centre /= volume;
    } else {
        // The mean of the updated corners and the signed volume they span.
        // Centre and volume come from the same geometry, so that
        // volume-weighted centres of elements filling a region give the
        // region's centre however its inner nodes have been moved.
        double x[4][3];
        for (int a = 0; a < 4; ++a) {
            updated_Position(nodes[static_cast<size_t>(a)], x[a]);
            for (int k = 0; k < 3; ++k) centre(k) += 0.25 * x[a][k];
        }
        double e[3][3];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) e[r][k] = x[r + 1][k] - x[0][k];
        volume = (e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                  e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0])) /
                 6.0;
    }
    if (volume == 0.0)
        OLVEX_FAIL_LINES("Error in ElementSolidTetra1::compute_center_of_gravity_volume:",
                         "ElementSolidTetra1::compute_center_of_gravity_volume:",
                         olvex_log::format("Element %d has no volume. Exit!", ID));
}

// ---------------------------------------------------------------- stiffness

template <int N>
void ElementSolidTetra1<N>::calc_Geo_Lin_Stiff(Matrix& K) {
    property->set_Update_Flag(false);
    K = boost::numeric::ublas::zero_matrix<double>(ND, ND);
    if (material->is_Nonlinear())
        OLVEX_FAIL_LINES("Error in ElementSolidTetra1::calc_Geo_Lin_Stiff:",
                         "The selected material is not suitable for a linear analysis.");
    Mat6 D;
    material_Tangent(D, "calc_Geo_Lin_Stiff");
    if constexpr (N == 10) {
        lin_Stiff_Rule(K, D);
    } else {
        checked_Volume("calc_Geo_Lin_Stiff");
        double V = 0.0;
        BMatK<4> B;
        comp_kinematics_tetra4(V, false, B);
        add_BtDB<ND>(&K.data()[0], B, D, V);
    }
}

template <int N>
void ElementSolidTetra1<N>::calc_Geo_Lin_Stiff_Mass(Matrix& K, Matrix& Mm, int mass_option) {
    calc_Geo_Lin_Stiff(K);
    comp_mass_matrix(Mm, mass_option != 0);
}

template <int N>
void ElementSolidTetra1<N>::calc_Geo_Nln_Stiff_Mass(Matrix& K, Matrix& Mm, Vector& F_int, int mass_option) {
    calc_Geo_Nln_Stiff(K, F_int);
    comp_mass_matrix(Mm, mass_option != 0);
}

template <int N>
void ElementSolidTetra1<N>::calc_Geo_Nln_Stiff(Matrix& K, Vector& F_int) {
    nonlinear_Stiffness(K, F_int, nullptr);
}

template <int N>
bool ElementSolidTetra1<N>::calc_Heat_Rate_Forces(Vector& f_rate) {
    if (loads().temperature.empty()) return false;
    Matrix K;
    Vector F_int;
    nonlinear_Stiffness(K, F_int, &f_rate);
    return true;
}

template <int N>
typename ElementSolidTetra1<N>::Vec6 ElementSolidTetra1<N>::nonlinear_Thermal_Strain(const Vec4& L, double lambda,
                                                                                     Vec6* rate) {
    // alpha T of the unit load factor, summed over the temperature loads.
    return free_Thermal_Stretch_Strain(comp_thermal_strain(L)(0), lambda, rate);
}

template <int N>
void ElementSolidTetra1<N>::nonlinear_Stiffness(Matrix& K, Vector& F_int, Vector* heat_rate) {
    namespace ublas = boost::numeric::ublas;
    // A later stress output must use the Green-Lagrange strain again.
    property->set_Update_Flag(true);
    K = ublas::zero_matrix<double>(ND, ND);
    F_int = ublas::zero_vector<double>(ND);
    // Gathered first: a node without displacement results ends the run here.
    get_Own_Dof_Results(1);
    const bool nonlinear = material->is_Nonlinear();
    Mat6 D = ublas::zero_matrix<double>(6, 6);
    if (!nonlinear) material_Tangent(D, "calc_Geo_Nln_Stiff");
    // The heat of the temperature loads at the load factor of the state.
    const bool heated = !loads().temperature.empty();
    const double lambda = heated ? state_Load_Factor() : 0.0;
    if (heat_rate) *heat_rate = ublas::zero_vector<double>(ND);
    if constexpr (N == 10) {
        nln_Stiff_Rule(K, F_int, nonlinear, D, heated, lambda, heat_rate);
    } else {
        using Solid = tetra_detail::Solid;
        checked_Volume("calc_Geo_Nln_Stiff");
        double V = 0.0;
        BMatK<4> B;
        GMatK<4> G;
        Mat3 F;
        comp_kinematics_tetra4(V, true, B, &G, &F);
        Vec6 E = green_Lagrange_Strain<Vec6>(F);
        // The mechanical strain: the free thermal stretch takes no stress.
        const Vec4 centre = ublas::scalar_vector<double>(4, 0.25);
        Vec6 E_rate = ublas::zero_vector<double>(6);
        if (heated) E -= nonlinear_Thermal_Strain(centre, lambda, &E_rate);
        Vec6 S;
        material_Response(E, 0, nonlinear, D, S);
        double* Kd = &K.data()[0];
        for (int a = 0; a < ND; ++a)
            for (int c = 0; c < ND; ++c) {
                double sum = 0.0;
                for (int i = 0; i < 6; ++i) {
                    const double b = B(i, a);
                    if (b == 0.0) continue;
                    for (int k = 0; k < 6; ++k) sum += b * D(i, k) * B(k, c);
                }
                Kd[static_cast<size_t>(a) * ND + c] = sum * V;
            }
        Solid::add_Geometric_Stiffness(Kd, G, S, V, ND);
        for (int c = 0; c < ND; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 6; ++k) sum += B(k, c) * S(k);
            F_int(c) = sum * V;
        }
        if (heated && heat_rate) {
            const Vec6 dS = -ublas::prod(D, E_rate);
            add_BtS(*heat_rate, B, dS, V, ND);
        }
    }
}

template <int N>
void ElementSolidTetra1<N>::material_Tangent(Mat6& D, const char* operation) {
    tetra_detail::Solid::point_Tangent(material, this, eval_Pt_Of(0), boost::numeric::ublas::zero_vector<double>(6),
                                       std::string("ElementSolidTetra1::") + operation, D);
}

template <int N>
void ElementSolidTetra1<N>::material_Response(const Vec6& E, int p, bool nonlinear, Mat6& D, Vec6& S) {
    const char* where = "ElementSolidTetra1::calc_Geo_Nln_Stiff";
    if (nonlinear)
        tetra_detail::Solid::point_Tangent_And_Stress(material, this, eval_Pt_Of(p), E, where, D, S);
    else
        S = tetra_detail::Solid::point_Stress(material, this, eval_Pt_Of(0), E, where);
}

// ---------------------------------------------------------------- volume, mass

template <int N>
double ElementSolidTetra1<N>::comp_Volume_Ref() {
    if constexpr (N == 10) {
        const auto& [points, weights, n] = rule();
        DerivK<N> dN;
        Mat43 P;
        double V = 0.0;
        for (int p = 0; p < n; ++p) V += weights(p) * point_Geometry(rule_Point(points, p), dN, P, false, "") / 6.0;
        return V;
    } else {
        return comp_volume_tetra4();
    }
}

template <int N>
double ElementSolidTetra1<N>::comp_Dimension_Disc_Element_Ref() {
    return comp_Volume_Ref();
}

template <int N>
double ElementSolidTetra1<N>::comp_Mass() {
    const double V = comp_Volume_Ref();
    return V * material->get_Eng_Constant("Rho");
}

template <int N>
void ElementSolidTetra1<N>::comp_mass_matrix(Matrix& Mm, bool lumped) {
    if constexpr (N == 10) {
        Mm = boost::numeric::ublas::zero_matrix<double>(ND, ND);
        mass_Rule(Mm, lumped);
    } else {
        Mm = boost::numeric::ublas::zero_matrix<double>(ND, ND);
        const double rho = material->get_Eng_Constant("Rho");
        const double m = rho * checked_Volume("comp_mass_matrix");
        // The exact integral of N_a N_b over the tetrahedron: V (1 + delta_ab) / 20.
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b) {
                const double value = lumped ? (a == b ? m / 4.0 : 0.0) : m * (a == b ? 2.0 : 1.0) / 20.0;
                for (int k = 0; k < 3; ++k) Mm(3 * a + k, 3 * b + k) = value;
            }
    }
}

// ---------------------------------------------------------------- loads

template <int N>
void ElementSolidTetra1<N>::calc_And_Ass_Complete_Load(GlobalVectorBasis& load) {
    calc_And_Ass_Element_Loads(load);
}

template <int N>
void ElementSolidTetra1<N>::calc_Load_Dead(ElementLoadBasis* load, Vector& F) {
    F = boost::numeric::ublas::zero_vector<double>(ND);
    Vector3 d;
    double q = 0.0;
    solid_Dead_Load(load, ID, "ElementSolidTetra1::calc_Load_Dead", d, q);
    const double rho = material->get_Eng_Constant("Rho");
    if constexpr (N == 10) {
        const auto& [points, weights, n] = rule();
        DerivK<N> dN;
        Mat43 P;
        double Nv[N];
        for (int p = 0; p < n; ++p) {
            const Vec4 L = rule_Point(points, p);
            const double f = weights(p) * point_Geometry(L, dN, P, true, "calc_Load_Dead") / 6.0;
            shape_Values(L, Nv);
            for (int a = 0; a < N; ++a)
                for (int k = 0; k < 3; ++k) F(3 * a + k) += Nv[a] * rho * q * d(k) * f;
        }
    } else {
        const double share = rho * q * checked_Volume("calc_Load_Dead") / 4.0;
        for (int a = 0; a < 4; ++a)
            for (int k = 0; k < 3; ++k) F(3 * a + k) = share * d(k);
    }
}

template <int N>
void ElementSolidTetra1<N>::calc_Load_Pres(ElementLoadBasis*, Vector&) {
    OLVEX_FAIL_LINES("Error in ElementSolidTetra1::calc_Load_Pres:",
                     "ElementTetra: Function calc_Load_Pres not implemented.");
}

template <int N>
void ElementSolidTetra1<N>::calc_Load_Snow(ElementLoadBasis*, Vector&) {
    OLVEX_FAIL_LINES("Error in ElementSolidTetra1::calc_Load_Snow:",
                     "ElementTetra: Function calc_Load_Snow not implemented.");
}

template <int N>
void ElementSolidTetra1<N>::calc_Load_Temperature(ElementLoadBasis* load, Vector& F) {
    namespace ublas = boost::numeric::ublas;
    F = ublas::zero_vector<double>(ND);
    const double alpha = material->get_Eng_Constant("Alpha_T");
    // The factor the load was activated with (no load-curve value).
    const double factor = load->get_Activation_Factor();
    double T[N];
    tetra_detail::Solid::nodal_Temperatures(nodes, T);
    const auto& [points, weights, n] = rule();
    const bool nonlinear = material->is_Nonlinear();
    Mat6 D = ublas::zero_matrix<double>(6, 6);
    if (!nonlinear) material_Tangent(D, "calc_Load_Temperature");
    if constexpr (N == 10) {
        DerivK<N> dN;
        Mat43 P;
        BMat B;
        double Nv[N];
        for (int p = 0; p < n; ++p) {
            const Vec4 L = rule_Point(points, p);
            shape_Values(L, Nv);
            double Tp = 0.0;
            for (int a = 0; a < N; ++a) Tp += Nv[a] * T[a];
            const double detJ = point_Geometry(L, dN, P, true, "calc_Load_Temperature");
            B_operator_K<N>(P, dN, false, B, nullptr, nullptr);
            if (nonlinear)
                OLVEX_FAIL_LINES("Error in ElementSolidTetra1::calc_Load_Temperature:",
                                 "ElementHexa::calc_Load_Temperature:", "No non-linear material implemented yet.");
            const double scale = alpha * factor * Tp * weights(p) * detJ / 6.0;
            for (int c = 0; c < ND; ++c) {
                double sum = 0.0;
                for (int k = 0; k < 6; ++k) sum += B(k, c) * (D(k, 0) + D(k, 1) + D(k, 2));
                F(c) += sum * scale;
            }
        }
    } else {
        const double V = checked_Volume("calc_Load_Temperature");
        double Vk = 0.0;
        BMatK<4> B;
        comp_kinematics_tetra4(Vk, false, B);
        // B is constant: the load is B^T D (1, 1, 1, 0, 0, 0) times the
        // integral of the thermal strain over the element.
        double theta_V = 0.0;
        for (int p = 0; p < n; ++p) {
            if (nonlinear)
                OLVEX_FAIL_LINES("Error in ElementSolidTetra1::calc_Load_Temperature:",
                                 "ElementHexa::calc_Load_Temperature:", "No non-linear material implemented yet.");
            double Tp = 0.0;
            for (int i = 0; i < 4; ++i) Tp += points(p, i) * T[i];
            theta_V += alpha * factor * Tp * weights(p) * V;
        }
        for (int c = 0; c < ND; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 6; ++k) sum += B(k, c) * (D(k, 0) + D(k, 1) + D(k, 2));
            F(c) = sum * theta_V;
        }
    }
}

template <int N>
typename ElementSolidTetra1<N>::Vec6 ElementSolidTetra1<N>::comp_thermal_strain(const Vec4& L) {
    Vec6 eps = boost::numeric::ublas::zero_vector<double>(6);
    if (loads().temperature.empty()) return eps;
    const double alpha = material->get_Eng_Constant("Alpha_T");
    double Tk[N], Nv[N];
    tetra_detail::Solid::nodal_Temperatures(nodes, Tk);
    shape_Values(L, Nv);
    double T = 0.0;
    for (int i = 0; i < N; ++i) T += Nv[i] * Tk[i];
    double f = 0.0;
    for (ElementLoadBasis* load : loads().temperature) f += load->get_Activation_Factor();
    const double e = f * alpha * T;
    eps(0) = eps(1) = eps(2) = e;
    return eps;
}

// ---------------------------------------------------------------- stresses

template <int N>
void ElementSolidTetra1<N>::comp_Stress(Matrix& S, std::vector<int>& codes, StressStrain strain) {
    using Solid = tetra_detail::Solid;
    bool green_lagrange = true;
    property->get_Update_Flag(green_lagrange);
    // The analysis that asks for the stresses chooses the strain (linear
    // for a linear solution), whatever stiffness the element computed last
    // (another analysis of the problem may have formed it since).
    if (strain == StressStrain::Linear) green_lagrange = false;
    if (strain == StressStrain::GreenLagrange) green_lagrange = true;
    const auto& [points, weights, n] = rule();
    S.resize(static_cast<size_t>(n), 10, false);
    Solid::set_stress_codes(codes);
    if constexpr (N == 4) checked_Volume("comp_Stress");
    const Vector u = solid_Displacements(*this, ND, "ElementSolidTetra1::comp_Stress");
    DerivK<N> dN;
    Mat43 P;
    BMat B;
    GMat G;
    Mat3 F;
    // B of the point (the 4-node element's closed form), with G and F when nonlinear.
    auto strain_Operator = [&](bool nonlinear) {
        GMat* Gp = nonlinear ? &G : nullptr;
        Mat3* Fp = nonlinear ? &F : nullptr;
        if constexpr (N == 10) {
            B_operator_K<N>(P, dN, nonlinear, B, Gp, Fp);
        } else {
            double V = 0.0;
            comp_kinematics_tetra4(V, nonlinear, B, Gp, Fp);
        }
    };
    // The temperature of the written state: its load factor scales the
    // thermal strains as it scales the temperature loads.
    const double thermal = state_Load_Factor();
    for (int p = 0; p < n; ++p) {
        const Vec4 L = rule_Point(points, p);
        if constexpr (N == 10) point_Geometry(L, dN, P, true, "comp_Stress");
        Vec6 eps;
        if (green_lagrange) {
            strain_Operator(true);
            eps = green_Lagrange_Strain<Vec6>(F);
        } else {
            strain_Operator(false);
            strain_Of(B, u, ND, eps);
        }
        // The linear thermal strain of the linear strain, the free thermal
        // stretch's Green-Lagrange strain of the nonlinear one.
        if (green_lagrange)
            eps -= nonlinear_Thermal_Strain(L, thermal, nullptr);
        else
            eps -= comp_thermal_strain(L) * thermal;
        const Vec6 sigma = Solid::point_Stress(material, this, eval_Pt_Of(p), eps, "ElementSolidTetra1::comp_Stress");
        Solid::comp_stress_row(sigma, S, p);
    }
}

// ---------------------------------------------------------------- faces and normals

namespace tetra_detail {

// Faces 0 ... 3 (opposite the corner of the same number): corners, then the
// edge nodes of the edges c1-c2, c2-c3, c3-c1.
constexpr int kFace[4][6] = {{1, 2, 3, 5, 9, 8}, {0, 3, 2, 7, 9, 6}, {0, 1, 3, 4, 8, 7}, {0, 2, 1, 6, 5, 4}};

}  // namespace tetra_detail

template <int N>
void ElementSolidTetra1<N>::get_face_node_ids_tetra10(std::vector<int>& ids, int face) {
    if (face < 0 || face > 3) {
        ids.assign(6, 0);
        return;
    }
    ids.assign(tetra_detail::kFace[face], tetra_detail::kFace[face] + 6);
}

template <int N>
void ElementSolidTetra1<N>::get_faces_of_local_node_tetra(std::vector<int>& faces, int local_id) {
    static const std::vector<int> table[10] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}, {2, 3},
                                               {0, 3},    {1, 3},    {1, 2},    {0, 2},    {0, 1}};
    if (local_id < 0 || local_id > 9)
        faces.clear();
    else
        faces = table[local_id];
}

template <int N>
int ElementSolidTetra1<N>::local_Index(const Node* node) const {
    for (int k = 0; k < N; ++k)
        if (nodes[static_cast<size_t>(k)] == node) return k;
    return -1;
}

template <int N>
void ElementSolidTetra1<N>::get_Faces_for_Node(Node* node, std::vector<int>& face_numbers,
                                               std::vector<std::vector<int>>& faces) {
    face_numbers.clear();
    faces.clear();
    const int k = local_Index(node);
    if (k < 0)
        OLVEX_FAIL_LINES("Error in ElementSolidTetra1::get_Faces_for_Node:", "ElementSolidTetra1::get_Faces_for_Node",
                         "Node does not belong to this element.");
    get_faces_of_local_node_tetra(face_numbers, k);
    const int count = N == 10 ? 6 : 3;
    for (int f : face_numbers) {
        std::vector<int> key;
        for (int j = 0; j < count; ++j) key.push_back(nodes[static_cast<size_t>(tetra_detail::kFace[f][j])]->get_ID());
        std::sort(key.begin(), key.end());
        faces.push_back(key);
    }
}

template <int N>
bool ElementSolidTetra1<N>::find_neighbour_surface_faces(Node* node, std::vector<int>& free_faces) {
    free_faces.clear();
    std::vector<int> own_numbers;
    std::vector<std::vector<int>> own_keys;
    get_Faces_for_Node(node, own_numbers, own_keys);
    std::vector<std::vector<int>> pool;
    for (ElementBasis* other : node->get_Neighbour_Elems(1)) {
        if (other == this) continue;
        std::vector<int> numbers;
        std::vector<std::vector<int>> keys;
        other->get_Faces_for_Node(node, numbers, keys);
        pool.insert(pool.end(), keys.begin(), keys.end());
    }
    for (size_t f = 0; f < own_numbers.size(); ++f)
        if (std::find(pool.begin(), pool.end(), own_keys[f]) == pool.end()) free_faces.push_back(own_numbers[f]);
    return !free_faces.empty();
}

template <int N>
double ElementSolidTetra1<N>::comp_Dimension_Disc_Element(Node* node) {
    std::vector<int> free_faces;
    return find_neighbour_surface_faces(node, free_faces) ? comp_Volume_Ref() : 0.0;
}

template <int N>
typename ElementSolidTetra1<N>::Vector3 ElementSolidTetra1<N>::get_Node_Normal(Node* node, bool& valid) {
    Vector3 n = boost::numeric::ublas::zero_vector<double>(3);
    valid = false;
    const int k = local_Index(node);
    if (k < 0)
        OLVEX_FAIL_LINES("Error in ElementSolidTetra1::get_Node_Normal:", "ElementSolidTetra1::get_Node_Normal:",
                         "Requested node does not belong to this element.");
    std::vector<int> free_faces;
    if (!find_neighbour_surface_faces(node, free_faces)) return n;
    const Vec4 L = get_local_coordiantes_by_local_id(k);
    const int count = N == 10 ? 6 : 3;
    for (int f : free_faces) {
        // The node's triangle coordinates on the face: its volume
        // coordinates other than that of the opposite corner f.
        boost::numeric::ublas::bounded_vector<double, 3> t;
        for (int j = 0, m = 0; j < 4; ++j)
            if (j != f) t(m++) = L(j);
        Matrix D;
        derive_face_shape_fct(D, t, k);
        double t1[3] = {0, 0, 0}, t2[3] = {0, 0, 0};
        for (int j = 0; j < count; ++j) {
            const Node* p = nodes[static_cast<size_t>(tetra_detail::kFace[f][j])];
            const double X[3] = {p->get_X(), p->get_Y(), p->get_Z()};
            for (int c = 0; c < 3; ++c) {
                t1[c] += D(0, j) * X[c];
                t2[c] += D(1, j) * X[c];
            }
        }
        const double nf[3] = {t1[1] * t2[2] - t1[2] * t2[1], t1[2] * t2[0] - t1[0] * t2[2],
                              t1[0] * t2[1] - t1[1] * t2[0]};
        const double len = std::sqrt(nf[0] * nf[0] + nf[1] * nf[1] + nf[2] * nf[2]);
        if (len > 1e-10)
            for (int c = 0; c < 3; ++c) n(c) += nf[c] / len;
    }
    const double len = boost::numeric::ublas::norm_2(n);
    if (len < 1e-10) return boost::numeric::ublas::zero_vector<double>(3);
    valid = true;
    return n / len;
}

template <int N>
void ElementSolidTetra1<N>::get_nodes_of_element_surface(std::vector<Node*>& face, int a, int b) {
    if (a > b) std::swap(a, b);
    static const int pairs[4][3][2] = {{{0, 8}, {1, 7}, {3, 4}},
                                       {{0, 9}, {2, 7}, {3, 6}},
                                       {{0, 5}, {1, 6}, {2, 4}},
                                       {{1, 9}, {2, 8}, {3, 5}}};
    static const int loops[4][6] = {{0, 4, 1, 8, 3, 7}, {2, 6, 0, 7, 3, 9}, {2, 6, 0, 4, 1, 5}, {2, 5, 1, 8, 3, 9}};
    for (int f = 0; f < 4; ++f)
        for (const auto& p : pairs[f])
            if (p[0] == a && p[1] == b && N == 10) {
                face.clear();
                for (int j : loops[f]) face.push_back(nodes[static_cast<size_t>(j)]);
                return;
            }
    OLVEX_FAIL_LINES("Error in ElementSolidTetra1::get_nodes_of_element_surface:",
                     "ElementSolidTetra1::get_nodes_of_element_surface:",
                     olvex_log::format("Nodes do not define a surface diagonal. loc. IDs %d , %d", a, b));
}

// ---------------------------------------------------------------- surface query

template <int N>
bool ElementSolidTetra1<N>::compute_center_of_gravity_surface(Node* node, std::vector<Node*> surface, Vector3& centre,
                                                             double& area, double& perimeter) {
    if constexpr (N == 10) {
        auto listed = [&](const Node* n) { return std::find(surface.begin(), surface.end(), n) != surface.end(); };
        bool touches = false;
        for (int i = 0; i < N; ++i)
            if (nodes[static_cast<size_t>(i)] != node && listed(nodes[static_cast<size_t>(i)])) touches = true;
        if (!touches) {
            centre = boost::numeric::ublas::zero_vector<double>(3);
            area = 0.0;
            return false;
        }
        const int j = local_Index(node);
        if (j < 0)
            OLVEX_FAIL_LINES(
                "Error in ElementSolidTetra1::compute_center_of_gravity_surface:",
                "ElementSolidTetra1::compute_center_of_gravity_surface:", "Node does not belong to this element.");
        static const std::vector<int> partners[10] = {{5, 8, 9}, {6, 7, 9}, {4, 7, 8}, {4, 5, 6}, {2, 3},
                                                      {0, 3},    {1, 3},    {0, 2},    {0, 2},    {0, 1}};
        for (Node* entry : surface)
            for (int d : partners[j])
                if (nodes[static_cast<size_t>(d)] == entry) {
                    std::vector<Node*> face;
                    get_nodes_of_element_surface(face, j, d);
                    comp_ctr_gravity(face, centre, area, perimeter, true);
                    return true;
                }
        return false;
    } else {
        auto listed = [&](const Node* n) { return std::find(surface.begin(), surface.end(), n) != surface.end(); };
        bool touches = false;
        for (int i = 0; i < 4; ++i)
            if (nodes[static_cast<size_t>(i)] != node && listed(nodes[static_cast<size_t>(i)])) touches = true;
        if (!touches) {
            centre = boost::numeric::ublas::zero_vector<double>(3);
            area = 0.0;
            return false;
        }
        if (std::find(nodes.begin(), nodes.begin() + 4, node) == nodes.begin() + 4)
            OLVEX_FAIL_LINES(
                "Error in ElementSolidTetra1::compute_center_of_gravity_surface:",
                "ElementSolidTetra1::compute_center_of_gravity_surface:", "Node does not belong to this element.");
        int k = -1;
        for (int i = 0; i < 4 && k < 0; ++i)
            if (!listed(nodes[static_cast<size_t>(i)])) k = i;
        if (k < 0) return false;
        std::vector<Node*> face;
        for (int i = 0; i < 4; ++i)
            if (i != k) face.push_back(nodes[static_cast<size_t>(i)]);
        comp_ctr_gravity(face, centre, area, perimeter, true);
        return true;
    }
}

// ---------------------------------------------------------------- instantiations

template class ElementSolidTetra1<4>;
template class ElementSolidTetra1<10>;
template void ElementSolidTetra1<4>::comp_jacobian_tetra<4>(Mat4&, const DerivK<4>&) const;
template void ElementSolidTetra1<4>::comp_jacobian_tetra<10>(Mat4&, const DerivK<10>&) const;
template void ElementSolidTetra1<10>::comp_jacobian_tetra<4>(Mat4&, const DerivK<4>&) const;
template void ElementSolidTetra1<10>::comp_jacobian_tetra<10>(Mat4&, const DerivK<10>&) const;
