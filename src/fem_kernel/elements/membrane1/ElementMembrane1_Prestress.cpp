// Adaption of the membrane prestress to the deformation found so far (form
// finding): strongly stretched regions do not keep the prescribed stress.

#include "fem_kernel/elements/membrane1/ElementMembrane1.h"

#include "fem_kernel/eval_pt/eval_linelast/EvalPtLinElast.h"
#include "fem_kernel/property/PropertyMembrane1.h"
#include "math/MathTools.h"
#include "math/integration/NumIntRule.h"
#include "output/LogSinks.h"

#include <cmath>

namespace ublas = boost::numeric::ublas;

using Matrix = ElementMembrane1::Matrix;
using Vector = ElementMembrane1::Vector;
using Vector3 = ElementMembrane1::Vector3;

namespace {

// Columns of G times the inverse metric: the contravariant base vectors.
Matrix contravariant_Base(const Matrix& G) {
    return ublas::prod(G, ElementMembrane1::invert_Metric(ElementMembrane1::comp_Metric(G)));
}

// out(j, k) = sum over i, a of Q(i, j) A(i, a) Q(a, k): A taken into the
// frame whose vectors Q's columns express.
void transform(const double Q[2][2], const double A[2][2], double out[2][2]) {
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 2; ++k) {
            double s = 0.0;
            for (int i = 0; i < 2; ++i)
                for (int a = 0; a < 2; ++a) s += Q[i][j] * A[i][a] * Q[a][k];
            out[j][k] = s;
        }
}

// The lines that refuse a degenerate element, saying what is degenerate.
olvex_log::Lines degenerate_Lines(int element_id, const char* what) {
    return {"Error in ElementMembrane1::comp_Adapted_Prestress:",
            olvex_log::format("Element %d: %s; the prestress cannot be adapted. Exit!", element_id, what)};
}

}  // namespace

void ElementMembrane1::update_Prestress_At_EvalPts() {
    Matrix points;
    Vector weights;
    int m = 0;
    first_Rule()->get_Points_And_Weights(points, weights, m);
    if (!eval_pt_flag) {
        eval_pts.clear();
        eval_pt_flag = true;
        Vector prestress(3);
        prestress(0) = property->get_Sig11();
        prestress(1) = property->get_Sig22();
        prestress(2) = property->get_Sig12();
        for (int i = 0; i < m; ++i) {
            EvalPtBasis* point = new EvalPtLinElast(i, 1, 0);
            point->set_Stored_Vector(0, prestress);
            eval_pts.push_back(point);
        }
    }
    for (int i = 0; i < m && static_cast<size_t>(i) < eval_pts.size(); ++i) {
        double s11 = 0.0, s22 = 0.0, s12 = 0.0;
        comp_Adapted_Prestress(s11, s22, s12, points(static_cast<size_t>(i), 0), points(static_cast<size_t>(i), 1),
                               eval_pts[static_cast<size_t>(i)]);
    }
}

void ElementMembrane1::comp_Adapted_Prestress(double& s11, double& s22, double& s12, double xi, double eta,
                                              EvalPtBasis* point) {
    const double tol = 1e-6;
    bool adaption_on = false;
    double lambda_max = 0.0, mu = 0.0;
    property->get_Stress_Adaption(adaption_on, lambda_max, mu);

    Vector s;
    if (!point || !point->get_Stored_Vector(0, s) || s.size() < 3)
        OLVEX_FAIL_LINES(degenerate_Lines(ID, "an evaluation point holds no prestress"));

    const Matrix Xn = get_Start_Node_Coords();
    const Matrix X = get_Ref_Node_Coords();
    const Matrix x = get_Act_Node_Coords();
    const Matrix F = comp_Deformation_Gradient(Xn, x, xi, eta);

    // Node configuration: base vectors, contravariant base, local frame.
    const Matrix Gn = comp_Base_Vectors(Xn, xi, eta);
    const Matrix Gn_con = contravariant_Base(Gn);
    const Matrix tn = comp_Local_Fiber_Directions(Gn);
    const Vector3 t0 = column_3(tn, 0), t1 = column_3(tn, 1);
    const Vector3 t2 = cross_product(t0, t1);
    // Current base vectors and metric.
    const Matrix g = comp_Base_Vectors(x, xi, eta);
    const Matrix g_metric = comp_Metric(g);

    // In-plane right Cauchy-Green tensor in the local frame of the node configuration.
    const Matrix T = comp_Metric_Mixed(Gn_con, tn);  // T(a, i) = Gn^a . t_i
    double C[2][2];
    for (size_t i = 0; i < 2; ++i)
        for (size_t j = 0; j < 2; ++j) {
            double v = 0.0;
            for (size_t a = 0; a < 2; ++a)
                for (size_t b = 0; b < 2; ++b) v += T(a, i) * g_metric(a, b) * T(b, j);
            C[i][j] = v;
        }
    const double tr = C[0][0] + C[1][1];
    const double det = C[0][0] * C[1][1] - C[0][1] * C[1][0];
    const double root = std::sqrt(std::fabs(tr * tr - 4.0 * det));
    const double l1 = 0.5 * (tr + root), l2 = 0.5 * (tr - root);
    const double L1 = std::sqrt(std::max(l1, 0.0)), L2 = std::sqrt(std::max(l2, 0.0));
    if (!(L2 > 0.0)) OLVEX_FAIL_LINES(degenerate_Lines(ID, "the smaller principal stretch is zero"));

    // Principal directions on the node configuration.
    Vector3 d1, d2;
    if (std::fabs(C[0][0] - l1) < tol && std::fabs(C[1][1] - l1) < tol && std::fabs(C[0][1]) < tol) {
        d1 = t0;
        d2 = t1;
    } else {
        Matrix FtF = ublas::prod(ublas::trans(F), F);
        for (size_t i = 0; i < 3; ++i) FtF(i, i) -= l1;
        const Matrix U = ublas::prod(FtF, Gn);  // 3 x 2
        size_t row = 0, col = 0;
        for (size_t i = 0; i < 3; ++i)
            for (size_t j = 0; j < 2; ++j)
                if (std::fabs(U(i, j)) > std::fabs(U(row, col))) {
                    row = i;
                    col = j;
                }
        if (U(row, col) == 0.0)
            OLVEX_FAIL_LINES(
                degenerate_Lines(ID, "no principal direction (the stretches differ but C - lambda I is zero)"));
        double a1 = 1.0, a2 = 1.0;
        if (col == 1)
            a2 = -U(row, 0) / U(row, 1);
        else
            a1 = -U(row, 1) / U(row, 0);
        d1 = a1 * column_3(Gn, 0) + a2 * column_3(Gn, 1);
        d2 = cross_product(d1, t2);
    }
    // Principal directions on the current configuration.
    const Vector3 Fd1 = ublas::prod(F, d1), Fd2 = ublas::prod(F, d2);
    const double n1 = std::sqrt(dot_3(Fd1, Fd1)), n2 = std::sqrt(dot_3(Fd2, Fd2));
    if (!(n1 > 0.0) || !(n2 > 0.0))
        OLVEX_FAIL_LINES(degenerate_Lines(ID, "a principal direction vanishes on the current surface"));
    const Vector3 e1 = Fd1 / n1, e2 = Fd2 / n2;

    // Push the prestress forward from the reference configuration.
    const Matrix G = comp_Base_Vectors(X, xi, eta);
    const Matrix G_con = contravariant_Base(G);
    const Matrix t_ref = comp_Local_Fiber_Directions(G);
    double M[2][2];  // M(i, a) = t'_i . G^a
    for (size_t i = 0; i < 2; ++i)
        for (size_t a = 0; a < 2; ++a) M[i][a] = dot_3(column_3(t_ref, i), column_3(G_con, a));
    const double sm[2][2] = {{s(0), s(2)}, {s(2), s(1)}};
    double S_con[2][2];
    transform(M, sm, S_con);
    const double J = std::sqrt(dot_3(cross_product(column_3(g, 0), column_3(g, 1)), cross_product(column_3(g, 0), column_3(g, 1)))) /
                     std::sqrt(dot_3(cross_product(column_3(G, 0), column_3(G, 1)), cross_product(column_3(G, 0), column_3(G, 1))));
    for (auto& r : S_con)
        for (double& v : r) v /= J;

    // Components along the current principal directions.
    const Vector3 e[2] = {e1, e2};
    double N[2][2];  // N(a, i) = g_a . e_i
    for (size_t a = 0; a < 2; ++a)
        for (size_t i = 0; i < 2; ++i) N[a][i] = dot_3(column_3(g, a), e[i]);
    double se[2][2];
    transform(N, S_con, se);

    // Limited stretches and their ratio.
    auto limited = [lambda_max](double L) {
        if (L > lambda_max) return lambda_max;
        if (L < 1.0 / lambda_max) return 1.0 / lambda_max;
        return L;
    };
    const double r = (limited(L2) * L1) / (L2 * limited(L1));
    double sn[2][2];
    sn[0][0] = mu * se[0][0] + (1.0 - mu) * se[0][0] * r;
    sn[1][1] = mu * se[1][1] + (1.0 - mu) * se[1][1] / r;
    sn[0][1] = sn[1][0] = (1.0 - mu) * se[0][1] + mu * s(2);

    // Back to the local frame of the current configuration.
    const Matrix t_cur = comp_Local_Fiber_Directions(g);
    double R[2][2];  // R(i, j) = e_i . t~_j
    for (size_t i = 0; i < 2; ++i)
        for (size_t j = 0; j < 2; ++j) R[i][j] = dot_3(e[i], column_3(t_cur, j));
    double out[2][2];
    transform(R, sn, out);

    s11 = out[0][0];
    s22 = out[1][1];
    s12 = out[0][1];
    Vector stored(3);
    stored(0) = s11;
    stored(1) = s22;
    stored(2) = s12;
    point->set_Stored_Vector(0, stored);
}
