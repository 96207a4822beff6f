// Stresses of the director shell: principal and von Mises stresses of the
// Cauchy stress (or, for a linear analysis, of the stress of the linear
// strain) at the top and bottom surface of every in-plane Gauss point, and
// their derivatives with respect to the element DOFs.

#include "fem_kernel/elements/shell8/ElementShell8.h"
#include "fem_kernel/elements/shell8/ElementShell8_smoothed.h"

#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyShell8.h"
#include "math/MathTools.h"
#include "output/LogSinks.h"

#include <algorithm>
#include <cmath>

namespace ublas = boost::numeric::ublas;

namespace {

using Mat3 = S8Mat3;
using Mat2 = ublas::bounded_matrix<double, 2, 2>;
using Vec3 = ublas::bounded_vector<double, 3>;

const double kCos20 = 0.93969262;

Mat3 to_Mat3(const double A[3][3]) {
    Mat3 M;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) M(i, j) = A[i][j];
    return M;
}

Vec3 column_Of(const Mat3& M, int j) {
    Vec3 v;
    for (int i = 0; i < 3; ++i) v(i) = M(i, j);
    return v;
}

// The surface (zeta = -1 bottom, +1 top) and the quantity (0 sigma_I, 1
// sigma_II, 2 von Mises) of a stress code; false for another code.
bool code_Quantity(int code, double& zeta, int& quantity) {
    if (code < 10 || code > 15) return false;
    zeta = (code % 2 == 1) ? -1.0 : 1.0;
    quantity = (code - 10) / 2;
    return true;
}

Mat3 from_Columns(const Vec3& c0, const Vec3& c1, const Vec3& c2) {
    Mat3 M;
    for (int i = 0; i < 3; ++i) {
        M(i, 0) = c0(i);
        M(i, 1) = c1(i);
        M(i, 2) = c2(i);
    }
    return M;
}

// Orthonormal frame of the current base: e3 along g3, e2 normal to e3 and
// g1, e1 = e2 x e3 (columns of the result).
Mat3 local_Frame(const Mat3& g) {
    const Vec3 g1 = column_Of(g, 0), g3 = column_Of(g, 2);
    const Vec3 e3 = g3 / ublas::norm_2(g3);
    Vec3 e2 = cross_product(e3, g1);
    e2 /= ublas::norm_2(e2);
    const Vec3 e1 = cross_product(e2, e3);
    return from_Columns(e1, e2, e3);
}

// Variation of that frame for a variation dg of the base: the derivative of
// a normalised vector v / |v| is (I - e e^T) dv / |v|.
Mat3 local_Frame_Variation(const Mat3& g, const Mat3& dg) {
    const Vec3 g1 = column_Of(g, 0), g3 = column_Of(g, 2);
    const Vec3 dg1 = column_Of(dg, 0), dg3 = column_Of(dg, 2);
    const double l3 = ublas::norm_2(g3);
    const Vec3 e3 = g3 / l3;
    const Vec3 de3 = (dg3 - ublas::inner_prod(e3, dg3) * e3) / l3;
    const Vec3 c = cross_product(e3, g1);
    const double lc = ublas::norm_2(c);
    const Vec3 e2 = c / lc;
    const Vec3 dc = cross_product(de3, g1) + cross_product(e3, dg1);
    const Vec3 de2 = (dc - ublas::inner_prod(e2, dc) * e2) / lc;
    const Vec3 de1 = cross_product(de2, e3) + cross_product(e2, de3);
    return from_Columns(de1, de2, de3);
}

Mat3 stress_Matrix(const double S[6]) {
    Mat3 M;
    M(0, 0) = S[0]; M(0, 1) = S[1]; M(0, 2) = S[2];
    M(1, 0) = S[1]; M(1, 1) = S[3]; M(1, 2) = S[4];
    M(2, 0) = S[2]; M(2, 1) = S[4]; M(2, 2) = S[5];
    return M;
}

void select_Principal(double l1, double l2, double dl1, double dl2, double& sI, double& sII, double& dsI,
                      double& dsII) {
    if (std::fabs(l2) >= std::fabs(l1)) {
        sI = l2; sII = l1; dsI = dl2; dsII = dl1;
    } else {
        sI = l1; sII = l2; dsI = dl1; dsII = dl2;
    }
}

double dot(const std::vector<double>& a, const std::vector<double>& b) {
    double v = 0.0;
    for (size_t i = 0; i < a.size(); ++i) v += a[i] * b[i];
    return v;
}

// The in-plane coordinates of the point (lr, ls) (a triangle's point takes
// r and s of index lr).
void point_Coordinates(const ElementShell8::GaussPoints& gp, int lr, int ls, int n, double& r, double& s) {
    r = gp.r[lr];
    s = n == 3 ? gp.s[lr] : gp.s[ls];
}

}  // namespace

// The Cauchy stress of the contravariant second Piola-Kirchhoff components S
// (on the reference base) as contravariant components on the current base
// g: sigma = F S F^T / J = S^ij g_i x g_j / J, J = det F = det[g] det[G^].
// (F applied to the component matrix itself would push forward twice, as
// the local frame reads the result on the base g.)
void s8_push_forward_stress(const double S[6], const Mat3& g, const Mat3& Gcontra, Mat3& P) {
    const double J = det_3x3(g) * det_3x3(Gcontra);
    P = stress_Matrix(S) / J;
}

void s8_push_forward_stress_deriv(const double S[6], const double dS[6], const Mat3& g, const Mat3& dg,
                                  const Mat3& Gcontra, Mat3& dP) {
    const double detG = det_3x3(Gcontra);
    const double J = det_3x3(g) * detG;
    const double dJ = det_3x3_deriv(g, dg) * detG;
    dP = stress_Matrix(dS) / J - stress_Matrix(S) * (dJ / (J * J));
}

// The tensor of components P on the base g in the local frame.
void s8_local_frame_tensor(Mat3& T, const Mat3& P, const Mat3& g) { transform_tensor(T, local_Frame(g), P, g); }

void s8_local_frame_tensor_deriv(Mat3& dT, const Mat3& P, const Mat3& dP, const Mat3& g, const Mat3& dg) {
    transform_tensor_deriv(dT, local_Frame(g), local_Frame_Variation(g, dg), P, dP, g, dg);
}

// Principal values of the in-plane block: sigma_I the one of larger
// magnitude (the second on a tie), and the von Mises value.
void s8_principal_stresses(const Mat3& T, double& sI, double& sII, double& vm) {
    Mat2 A;
    A(0, 0) = T(0, 0); A(0, 1) = T(0, 1);
    A(1, 0) = T(1, 0); A(1, 1) = T(1, 1);
    // T is symmetric, so the discriminant is never negative: a warning of
    // compute_eigenvalues could only flag repeated values (a zero stress).
    compute_eigenvalues(A, false);
    const double l1 = A(0, 0), l2 = A(1, 1), tau = A(0, 1);
    double d1 = 0.0, d2 = 0.0;
    select_Principal(l1, l2, 0.0, 0.0, sI, sII, d1, d2);
    vm = std::sqrt(std::max(0.0, l1 * l1 + l2 * l2 - l1 * l2 + 3.0 * tau * tau));
}

void s8_principal_stresses_deriv(const Mat3& T, const Mat3& dT, double& dsI, double& dsII, double& dvm) {
    Mat2 A, dA;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            A(i, j) = T(i, j);
            dA(i, j) = dT(i, j);
        }
    compute_eigenvalues_deriv(A, dA, false);
    const double l1 = A(0, 0), l2 = A(1, 1), tau = A(0, 1);
    const double dl1 = dA(0, 0), dl2 = dA(1, 1), dtau = dA(0, 1);
    double sI = 0.0, sII = 0.0;
    select_Principal(l1, l2, dl1, dl2, sI, sII, dsI, dsII);
    const double vm = std::sqrt(std::max(0.0, l1 * l1 + l2 * l2 - l1 * l2 + 3.0 * tau * tau));
    // At a point without stress the von Mises value has no slope to follow.
    dvm = vm > 0.0 ? (2.0 * l1 * dl1 - dl1 * l2 - l1 * dl2 + 2.0 * l2 * dl2 + 6.0 * tau * dtau) / (2.0 * vm) : 0.0;
}

// ---------------------------------------------------------------- element

void ElementShell8::stress_Arrays(const Vector& u, bool derivative_rule, StressArrays& s) {
    const size_t n = nodes.size();
    double h[9];
    s8_node_coordinates(s.X);
    s8_node_directors(s.A);
    if (derivative_rule) {
        const double t = property->get_thickness();
        for (size_t k = 0; k < n; ++k) {
            h[k] = t;
            bool valid = false;
            const Vector3 normal = get_Node_Normal(nodes[k], valid);
            const double c = s.A[0][k] * normal(0) + s.A[1][k] * normal(1) + s.A[2][k] * normal(2);
            if (!(c > kCos20))
                for (int i = 0; i < 3; ++i) s.A[i][k] = normal(i);
        }
    } else {
        s8_nodal_thickness(h);
    }
    const double sdc = property->get_SDC();
    for (size_t k = 0; k < 9; ++k)
        for (int i = 0; i < 3; ++i) {
            if (k < n) {
                s.A[i][k] *= 0.5 * h[k];
                s.u[i][k] = u(6 * k + i);
                // The director DOFs change the scaled director (h/2) sdc D.
                s.w[i][k] = u(6 * k + 3 + i) / sdc;
                s.x[i][k] = s.X[i][k] + s.u[i][k];
                s.a[i][k] = s.A[i][k] + s.w[i][k];
            } else {
                s.A[i][k] = s.x[i][k] = s.a[i][k] = s.u[i][k] = s.w[i][k] = 0.0;
            }
        }
}

namespace {

// Stress state at one point of the shell body (metrics with scale 1) and
// the shape functions of its in-plane point.
struct PointState {
    double N[9], dN[2][9];
    ElementShell8::Metrics ref, cur;
    double S[6];
    Mat3 g, Gcontra, P, T;
};

}  // namespace

// The three stress values at the in-plane Gauss point (lr, ls) and zeta of
// the nodal arrays (a triangle's point takes r and s of index lr); `st`
// keeps the intermediate data for a derivative. `linear`: the strain linear
// in the DOFs, its stress read in the frame of the reference base (no push
// forward); otherwise the Green-Lagrange strain and the Cauchy stress in the
// frame of the current base. `thickness_strain`: the enhanced thickness
// strain E33 at the point, added to the strain of the displacements.
// `membrane`: changes of the metric components g11, g12, g22 constant
// through the thickness added to those of the displacements (null: none).
static void point_Values(ElementShell8& element, const ElementShell8::StressArrays& arrays,
                         const ElementShell8::GaussPoints& gp, int lr, int ls, int n, double zeta, bool linear,
                         double thickness_strain, double values[3], PointState& st,
                         const double* membrane = nullptr) {
    double r = 0.0, s = 0.0;
    point_Coordinates(gp, lr, ls, n, r, s);
    ElementShell8::s8_shapefunctions(st.N, st.dN, r, s, n, 1);
    s8_point_metrics(arrays.X, arrays.A, zeta, st.N, st.dN, n, 1.0, st.ref);
    s8_point_metrics(arrays.x, arrays.a, zeta, st.N, st.dN, n, 1.0, st.cur);
    // The metric change g - G = G_i . d_j + d_i . G_j + d_i . d_j from the
    // base-vector changes d of the displacements: formed from the two
    // nearly equal metrics it would carry their round-off, which a small
    // strain cannot afford (its derivatives are differenced).
    ElementShell8::Metrics change;
    s8_point_metrics_variation(arrays.u, arrays.w, zeta, st.N, st.dN, n, 1.0, st.ref, change);
    double dg[3][3];
    for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q) {
            dg[p][q] = change.metric[p][q];
            if (!linear)
                for (int i = 0; i < 3; ++i) dg[p][q] += change.base[i][p] * change.base[i][q];
        }
    if (element.triangle_Thickness()) {
        // The triangle's thickness stretch is tied at its nodes, as in its
        // stiffness: a3 . a3 - A3 . A3 there, interpolated.
        dg[2][2] = 0.0;
        for (int k = 0; k < 3; ++k) {
            double stretch = 0.0;
            for (int i = 0; i < 3; ++i)
                stretch += 2.0 * arrays.A[i][k] * arrays.w[i][k] + (linear ? 0.0 : arrays.w[i][k] * arrays.w[i][k]);
            dg[2][2] += st.N[k] * stretch;
        }
    }
    dg[2][2] += 2.0 * thickness_strain;
    if (membrane) {
        dg[0][0] += membrane[0];
        dg[0][1] += membrane[1];
        dg[1][0] += membrane[1];
        dg[1][1] += membrane[2];
    }
    double E[6], C[6][6];
    element.s8tmat_deriv(dg, st.ref.imetric, st.S, E, C);
    st.Gcontra = to_Mat3(st.ref.contra);
    if (linear) {
        st.g = to_Mat3(st.ref.base);
        st.P = stress_Matrix(st.S);
    } else {
        st.g = to_Mat3(st.cur.base);
        s8_push_forward_stress(st.S, st.g, st.Gcontra, st.P);
    }
    s8_local_frame_tensor(st.T, st.P, st.g);
    s8_principal_stresses(st.T, values[0], values[1], values[2]);
}

// The common start of both stress derivatives: the element displacements
// u, the Gauss points with ns in-plane points per r index, the derivative
// sized (nd DOFs x points) and zeroed, and the surface and quantity of the
// code; false for a code of no stress (the derivative stays zero).
static bool derivative_Setup(ElementShell8& element, int code, int nd, ElementShell8::Matrix& derivative,
                             ElementShell8::Vector& u, ElementShell8::GaussPoints& gp, int& ns, double& zeta,
                             int& quantity) {
    const int n = static_cast<int>(element.get_Nodes().size());
    element.s8_element_displacements(u);
    element.s8_integration_points(gp);
    const bool triangle = n == 3;
    ns = triangle ? 1 : gp.ns;
    const int points = gp.nr * ns;
    derivative = ublas::zero_matrix<double>(static_cast<size_t>(nd), static_cast<size_t>(points));
    zeta = 0.0;
    quantity = 0;
    return code_Quantity(code, zeta, quantity);
}

void ElementShell8::comp_Stress(Matrix& stresses, std::vector<int>& result_codes, StressStrain strain) {
    const int n = static_cast<int>(nodes.size());
    Vector u;
    s8_element_displacements(u);
    GaussPoints gp;
    s8_integration_points(gp);
    const bool triangle = n == 3;
    const int ns = triangle ? 1 : gp.ns;
    stresses = ublas::zero_matrix<double>(static_cast<size_t>(gp.nr * ns), 6);
    result_codes = {10, 11, 12, 13, 14, 15};
    StressArrays arrays;
    stress_Arrays(u, false, arrays);
    const bool linear = strain == StressStrain::Linear;
    if (property->get_ANS_Type() < 0) rError("s8_linstiffmass:Cannot get data ans");
    // The enhanced thickness strain of the displacements written: without
    // it the 3-D material law would add a thickness stress.
    // A triangle with neighbours writes the stresses of the smoothed
    // membrane strain its stiffness rests on, linear or Green-Lagrange at
    // the current displacements; its enhanced parameters are solved with
    // that strain too (over the assembly DOFs), as its stiffness solves them.
    thread_local SmoothingRows smoothed;
    Vector u_all;
    const bool smoothing = smoothed_Displacements(smoothed, u_all);
    const std::vector<double> alpha = smoothing ? s8_eas_parameters(u_all, linear, nullptr, &smoothed)
                                                : s8_eas_parameters(u, linear, nullptr);
    std::vector<double> row_Eas;
    for (int lr = 0; lr < gp.nr; ++lr)
        for (int ls = 0; ls < ns; ++ls) {
            const size_t row = static_cast<size_t>(lr * ns + ls);
            double r = 0.0, s = 0.0;
            point_Coordinates(gp, lr, ls, n, r, s);
            // The smoothed membrane metric change in place of the element's
            // own (both of the same strain, constant in zeta).
            double membrane[3] = {0.0, 0.0, 0.0};
            if (smoothing) smoothed.membrane_Change(r, s, u_all, arrays, membrane, linear);
            for (int side = 0; side < 2; ++side) {
                const double zeta = side == 0 ? -1.0 : 1.0;
                s8_eas_thickness_row(r, s, zeta, row_Eas);
                double v[3];
                PointState st;
                point_Values(*this, arrays, gp, lr, ls, n, zeta, linear, dot(row_Eas, alpha), v, st,
                             smoothing ? membrane : nullptr);
                // Columns 0, 2, 4 top; 1, 3, 5 bottom.
                for (int q = 0; q < 3; ++q) stresses(row, static_cast<size_t>(2 * q + (side == 0 ? 1 : 0))) = v[q];
            }
        }
}

bool ElementShell8::smoothed_Displacements(SmoothingRows& rows, Vector& u) const {
    if (!(triangle_Thickness() && smoothing_On() && smoothing_Reference(rows))) return false;
    const size_t count = get_Nmb_Assembly_Nodes();
    if (static_cast<size_t>(rows.dofs) != 6 * count) return false;
    u = ublas::zero_vector<double>(6 * count);
    for (size_t k = 0; k < count; ++k) {
        double v[6];
        node_Results(get_Assembly_Node(k), v);
        for (size_t j = 0; j < 6; ++j) u(6 * k + j) = v[j];
    }
    return true;
}

void ElementShell8::get_Stress_Points(std::vector<std::vector<double>>& points) {
    GaussPoints gp;
    s8_integration_points(gp);
    points.clear();
    if (nodes.size() == 3) {
        // The writer's triangle has the shell's node layout.
        for (int i = 0; i < gp.nr; ++i) points.push_back({gp.r[i], gp.s[i]});
        return;
    }
    // The writer's quadrilateral has node 1 at (-1, -1): the shell's (r, s)
    // is its (-r, -s).
    for (int i = 0; i < gp.nr; ++i)
        for (int j = 0; j < gp.ns; ++j) points.push_back({-gp.r[i], -gp.s[j]});
}

void ElementShell8::comp_Stress_Displ_Deriv(int code, Matrix& derivative, double step, StressStrain strain) {
    const bool linear = strain == StressStrain::Linear;
    if (std::fabs(step) > MATH_TOOLS_EPS)
        s8_stress_displ_deriv_fd(code, derivative, step, linear);
    else
        s8_stress_displ_deriv_analytic(code, derivative, linear);
}

void ElementShell8::s8_stress_displ_deriv_fd(int code, Matrix& derivative, double step, bool linear) {
    const int n = static_cast<int>(nodes.size());
    // A triangle with neighbours: its smoothed membrane strain couples the
    // support nodes' displacements, so the derivative spans the assembly DOFs.
    thread_local SmoothingRows smoothed;
    Vector u_all;
    const bool smoothing = smoothed_Displacements(smoothed, u_all);
    const int nd = smoothing ? smoothed.dofs : 6 * n;
    Vector u;
    GaussPoints gp;
    int ns = 0, quantity = 0;
    double zeta = 0.0;
    if (!derivative_Setup(*this, code, nd, derivative, u, gp, ns, zeta, quantity)) return;
    if (smoothing) u = u_all;
    const int points = gp.nr * ns;
    // The factors of the enhanced parameters in the thickness strain of
    // every point.
    std::vector<std::vector<double>> rows_Eas(static_cast<size_t>(points));
    for (int lr = 0; lr < gp.nr; ++lr)
        for (int ls = 0; ls < ns; ++ls) {
            double r = 0.0, s = 0.0;
            point_Coordinates(gp, lr, ls, n, r, s);
            s8_eas_thickness_row(r, s, zeta, rows_Eas[static_cast<size_t>(lr * ns + ls)]);
        }

    // On the linear path the enhanced parameters are linear in the
    // displacements: their operator is formed once.
    Matrix linear_Eas;
    if (linear) s8_eas_parameters(u, true, &linear_Eas, smoothing ? &smoothed : nullptr);

    // The value at every point for a displacement vector, all from the same
    // nodal arrays (property thickness, directors within 20 degrees), with
    // the enhanced parameters solved at that displacement vector (over the
    // assembly DOFs where smoothing: with the smoothed strain at it).
    auto values_At = [&](const Vector& w, std::vector<double>& out) {
        StressArrays arrays;
        stress_Arrays(w, true, arrays);
        std::vector<double> alpha;
        if (!linear)
            alpha = s8_eas_parameters(w, false, nullptr);
        else if (linear_Eas.size1() > 0) {
            const Vector a = ublas::prod(linear_Eas, w);
            alpha.assign(a.begin(), a.end());
        }
        out.assign(static_cast<size_t>(points), 0.0);
        for (int lr = 0; lr < gp.nr; ++lr)
            for (int ls = 0; ls < ns; ++ls) {
                const std::vector<double>& row_Eas = rows_Eas[static_cast<size_t>(lr * ns + ls)];
                double membrane[3] = {0.0, 0.0, 0.0};
                if (smoothing) {
                    double r = 0.0, s = 0.0;
                    point_Coordinates(gp, lr, ls, n, r, s);
                    smoothed.membrane_Change(r, s, w, arrays, membrane, linear);
                }
                double v[3];
                PointState st;
                point_Values(*this, arrays, gp, lr, ls, n, zeta, linear, dot(row_Eas, alpha), v, st,
                             smoothing ? membrane : nullptr);
                out[static_cast<size_t>(lr * ns + ls)] = v[quantity];
            }
    };
    std::vector<double> base, perturbed;
    values_At(u, base);
    // The step is relative to the largest value of the DOF's kind in the
    // element (displacements, director differences): a value small against
    // the others would take a step that the round-off of the stresses
    // swamps. Without values it is relative to the DOF's size in the element.
    const std::vector<double> scales = dof_Scales();
    double largest[2] = {0.0, 0.0};
    for (int d = 0; d < nd; ++d) largest[d % 6 < 3 ? 0 : 1] = std::max(largest[d % 6 < 3 ? 0 : 1], std::fabs(u(d)));
    Vector w = u;
    for (int d = 0; d < nd; ++d) {
        const double size = largest[d % 6 < 3 ? 0 : 1];
        const double delta = step * (size > MATH_TOOLS_EPS ? size : scales[static_cast<size_t>(d)]);
        w(d) = u(d) + delta;
        values_At(w, perturbed);
        w(d) = u(d);
        for (int p = 0; p < points; ++p)
            derivative(static_cast<size_t>(d), static_cast<size_t>(p)) = (perturbed[p] - base[p]) / delta;
    }
}

void ElementShell8::s8_stress_displ_deriv_analytic(int code, Matrix& derivative, bool linear) {
    const int n = static_cast<int>(nodes.size());
    const int nd = 6 * n;
    // A triangle with neighbours: the derivative spans the assembly DOFs,
    // the support nodes' through the smoothed membrane strain alone.
    thread_local SmoothingRows smoothed;
    Vector u_all;
    const bool smoothing = smoothed_Displacements(smoothed, u_all);
    const int nb = smoothing ? smoothed.dofs : nd;
    Vector u;
    GaussPoints gp;
    int ns = 0, quantity = 0;
    double zeta = 0.0;
    if (!derivative_Setup(*this, code, nb, derivative, u, gp, ns, zeta, quantity)) return;
    StressArrays arrays;
    stress_Arrays(u, true, arrays);
    const double sdc = property->get_SDC();
    // The enhanced parameters and their derivative: the condensed
    // parameters follow every DOF (where smoothing, in either kind, those
    // over the assembly nodes: the smoothed membrane strain enters them).
    Matrix dalpha;
    const std::vector<double> alpha = smoothing ? s8_eas_parameters(u_all, linear, &dalpha, &smoothed)
                                                : s8_eas_parameters(u, linear, &dalpha);
    std::vector<double> row_Eas;
    // The linear stress varies with the metric's variation on the reference
    // base, in the fixed reference frame.
    const Mat3 no_Change = ublas::zero_matrix<double>(3, 3);
    Matrix d_Membrane;
    for (int lr = 0; lr < gp.nr; ++lr)
        for (int ls = 0; ls < ns; ++ls) {
            const int p = lr * ns + ls;
            double r = 0.0, s = 0.0;
            point_Coordinates(gp, lr, ls, n, r, s);
            s8_eas_thickness_row(r, s, zeta, row_Eas);
            // The smoothed membrane metric change in place of the element's
            // own, and the derivative of that replacement.
            double membrane[3] = {0.0, 0.0, 0.0};
            if (smoothing) smoothed.membrane_Change(r, s, u_all, arrays, membrane, linear, &d_Membrane);
            double v[3];
            PointState st;
            point_Values(*this, arrays, gp, lr, ls, n, zeta, linear, dot(row_Eas, alpha), v, st,
                         smoothing ? membrane : nullptr);
            for (int d = 0; d < nb; ++d) {
                // Unit variation of DOF d; a director DOF moves the
                // director by 1 / sdc. A support node's DOF moves none of
                // the element's own geometry.
                Metrics var = {};
                const int k = d / 6, j = d % 6;
                if (d < nd) {
                    NodalArray dx = {}, da = {};
                    if (j < 3)
                        dx[j][k] = 1.0;
                    else
                        da[j - 3][k] = 1.0 / sdc;
                    s8_point_metrics_variation(dx, da, zeta, st.N, st.dN, n, 1.0, linear ? st.ref : st.cur, var);
                    if (triangle_Thickness())
                        // The stretch tied at the nodes moves with node k's own director only.
                        var.metric[2][2] = j < 3 ? 0.0 : 2.0 * st.N[k] * (linear ? arrays.A : arrays.a)[j - 3][k] / sdc;
                }
                double d_Thickness = 0.0;
                if (static_cast<size_t>(d) < dalpha.size2())
                    for (size_t a = 0; a < row_Eas.size(); ++a)
                        d_Thickness += row_Eas[a] * dalpha(a, static_cast<size_t>(d));
                var.metric[2][2] += 2.0 * d_Thickness;
                if (smoothing) {
                    const size_t column = static_cast<size_t>(d);
                    var.metric[0][0] += d_Membrane(0, column);
                    var.metric[0][1] += d_Membrane(1, column);
                    var.metric[1][0] += d_Membrane(1, column);
                    var.metric[1][1] += d_Membrane(2, column);
                }
                double dS[6], dE[6], C[6][6];
                s8tmat_deriv(var.metric, st.ref.imetric, dS, dE, C);
                Mat3 dP, dT;
                if (linear) {
                    dP = stress_Matrix(dS);
                    s8_local_frame_tensor_deriv(dT, st.P, dP, st.g, no_Change);
                } else {
                    const Mat3 dg = to_Mat3(var.base);
                    s8_push_forward_stress_deriv(st.S, dS, st.g, dg, st.Gcontra, dP);
                    s8_local_frame_tensor_deriv(dT, st.P, dP, st.g, dg);
                }
                double dq[3];
                s8_principal_stresses_deriv(st.T, dT, dq[0], dq[1], dq[2]);
                derivative(static_cast<size_t>(d), static_cast<size_t>(p)) = dq[quantity];
            }
        }
}
