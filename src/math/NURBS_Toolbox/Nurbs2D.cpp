/*
 * Evaluates a NURBS surface patch: points, derivatives, parameters for given coordinates, and the
 * rational shape functions with their derivatives and length or area factors. The net is indexed
 * [i][j], with i running along u and j along v, and an evaluation touches only the (P_Deg + 1) x
 * (Q_Deg + 1) block belonging to its two knot spans. Surface derivatives go through the weighted
 * sums and a recursion, while the shape function methods apply the quotient rule to each function.
 * The Newton search combines the surface point with the tangents. The constructor establishes the
 * sizes that all this indexing depends on.
 */
#include "math/NURBS_Toolbox/Nurbs2D.h"

#include "output/LogSinks.h"

#include <cmath>
#include <set>

namespace ublas = boost::numeric::ublas;

namespace {

const char* const kConstructorHeading = "Error in Nurbs2D::constructor:";

// The constructor calls this only after the knot count has been checked, so the stored vectors
// have the length the evaluators index.
NurbsVector to_Vector(const std::vector<double>& values) {
    NurbsVector result(values.size());
    for (std::size_t j = 0; j < values.size(); ++j) result(j) = values[j];
    return result;
}

}  // namespace

// Counts are read and checked before anything is indexed by them, and the net is checked row by
// row before its points are touched. The patch copies the pointers of the net, not the points;
// owns_points decides whether the destructor deletes them.
Nurbs2D::Nurbs2D(int id_, const std::vector<int>& pu, const std::vector<int>& pv, const std::vector<double>& U,
                 const std::vector<double>& V, const CtrlNet& net, bool owns_points)
    : NurbsBasis(id_), N_Ctrl(0), M_Ctrl(0), P_Deg(0), Q_Deg(0), M_Knot_U(0), M_Knot_V(0), R_Dim(0),
      Owns_Points(owns_points), Ctrl_Net(net) {
    if (pu.size() < 3 || pv.size() < 2)
        OLVEX_FAIL_LINES(kConstructorHeading,
                         "The patch needs the parameters [N_Ctrl, P_Deg, R_Dim] and [M_Ctrl, Q_Deg]", " ");
    N_Ctrl = pu[0];
    P_Deg = pu[1];
    R_Dim = pu[2];
    M_Ctrl = pv[0];
    Q_Deg = pv[1];
    if (N_Ctrl < 0 || P_Deg < 0 || M_Ctrl < 0 || Q_Deg < 0)
        OLVEX_FAIL_LINES(kConstructorHeading, "N_Ctrl, M_Ctrl, P_Deg and Q_Deg must not be negative", " ");
    // This is the index of the last knot: N_Ctrl = 3 and P_Deg = 2 give 6, so U must have 7
    // entries. M_Knot_V follows the same rule.
    M_Knot_U = N_Ctrl + P_Deg + 1;
    if (static_cast<int>(U.size()) != M_Knot_U + 1) {
        OLVEX_FAIL_LINES(kConstructorHeading,
                         "Size of the knot vector (N_Ctrl) and polynomial degree PDEG do not match!", " ");
    }
    U_Knot = to_Vector(U);
    M_Knot_V = M_Ctrl + Q_Deg + 1;
    if (static_cast<int>(V.size()) != M_Knot_V + 1) {
        OLVEX_FAIL_LINES(kConstructorHeading,
                         "Size of the knot vector (M_Ctrl) and polynomial degree QDEG do not match!", " ");
    }
    V_Knot = to_Vector(V);
    // The homogeneous point is (xw, yw, zw, w): the weight is entry 3.
    if (R_Dim != 3) OLVEX_FAIL_LINES(kConstructorHeading, "Only the point dimension R_Dim = 3 is supported", " ");
    if (static_cast<int>(Ctrl_Net.size()) != N_Ctrl + 1)
        OLVEX_FAIL_LINES(kConstructorHeading, "The control net does not have N_Ctrl + 1 rows", " ");
    // Each row is measured on its own, since a vector of vectors may be ragged and evaluation uses
    // the same column range for every row.
    for (const std::vector<CtrlPt*>& row : Ctrl_Net) {
        if (static_cast<int>(row.size()) != M_Ctrl + 1)
            OLVEX_FAIL_LINES(kConstructorHeading, "A row of the control net does not have M_Ctrl + 1 points", " ");
        for (const CtrlPt* point : row)
            if (!point) OLVEX_FAIL_LINES(kConstructorHeading, "A control point of the net is missing", " ");
    }
    // Runs only after the null check, as it writes through each pointer. A point shared with
    // another patch refers to whichever patch set it last.
    for (int j = 0; j <= M_Ctrl; ++j)
        for (int i = 0; i <= N_Ctrl; ++i) Ctrl_Net[i][j]->patch = this;
    if (!check_Knot_Vector(U)) {
        OLVEX_FAIL_LINES(kConstructorHeading, "Knot-vector in u-direction is not monotonically increasing!");
    }
    if (!check_Knot_Vector(V)) {
        OLVEX_FAIL_LINES(kConstructorHeading, "Knot-vector in v-direction is not monotonically increasing!");
    }
}

// Makes a deep copy: the new patch has its own points and owns them, even if the source is only a
// view. The ID is not taken over from the source. A point that stands at several places of the
// source net becomes a separate copy at each place, so moving one no longer moves the others.
Nurbs2D::Nurbs2D(const Nurbs2D& other)
    : NurbsBasis(), N_Ctrl(other.N_Ctrl), M_Ctrl(other.M_Ctrl), P_Deg(other.P_Deg), Q_Deg(other.Q_Deg),
      M_Knot_U(other.M_Knot_U), M_Knot_V(other.M_Knot_V), R_Dim(other.R_Dim), Owns_Points(true), U_Knot(other.U_Knot),
      V_Knot(other.V_Knot), Ctrl_Net(other.N_Ctrl + 1, std::vector<CtrlPt*>(other.M_Ctrl + 1, nullptr)) {
    for (int j = 0; j <= M_Ctrl; ++j)
        for (int i = 0; i <= N_Ctrl; ++i) {
            // New IDs count from 1 with i running fastest: for N_Ctrl = 3, i = 2 and j = 1 the ID
            // is 1 * 4 + 2 + 1 = 7.
            CtrlPt* point = new CtrlPt(j * (N_Ctrl + 1) + i + 1, *other.Ctrl_Net[i][j]);
            point->patch = this;
            Ctrl_Net[i][j] = point;
        }
}

Nurbs2D::~Nurbs2D() {
    if (Owns_Points) delete_Points(Ctrl_Net);
    Ctrl_Net.clear();
}

// Works on any net of pointers, whatever its shape; the pointers left in the net are dangling
// afterwards, which is why the destructor clears its net next.
void Nurbs2D::delete_Points(const CtrlNet& net) {
    // A net may name the same point at several places (a collapsed edge): delete it once.
    std::set<CtrlPt*> points;
    for (const std::vector<CtrlPt*>& row : net) points.insert(row.begin(), row.end());
    for (CtrlPt* point : points) delete point;
}

void Nurbs2D::get_Param_Range(double& u_first, double& u_last, double& v_first, double& v_last) const {
    u_first = U_Knot(0);
    // M_Knot_U - P_Deg equals N_Ctrl + 1, the knot that ends the last span. For knots 0 0 0 0.5 1
    // 1 1 with P_Deg = 2 this is index 4, value 1.
    u_last = U_Knot(M_Knot_U - P_Deg);
    v_first = V_Knot(0);
    v_last = V_Knot(M_Knot_V - Q_Deg);
}

void Nurbs2D::get_Param_Range(NurbsVector& ru, NurbsVector& rv) const {
    ru.resize(2, false);
    rv.resize(2, false);
    ru(0) = U_Knot(0);
    ru(1) = U_Knot(M_Knot_U - P_Deg);
    rv(0) = V_Knot(0);
    rv(1) = V_Knot(M_Knot_V - Q_Deg);
}

// Blends the weighted points of the active block with the products of u and v basis functions,
// then divides by the blended weight. That weight must not be zero, as no test follows the
// division.
NurbsVector Nurbs2D::eval_Surface_Point(double u, double v) const {
    const int span_u = find_Knot_Span(U_Knot, u, P_Deg, N_Ctrl);
    const int span_v = find_Knot_Span(V_Knot, v, Q_Deg, M_Ctrl);
    NurbsVector Nu, Nv;
    eval_Basis_Functions(Nu, U_Knot, u, span_u, P_Deg);
    eval_Basis_Functions(Nv, V_Knot, v, span_v, Q_Deg);
    NurbsVector Sw(R_Dim + 1);
    Sw.clear();
    for (int a = 0; a <= P_Deg; ++a)
        for (int b = 0; b <= Q_Deg; ++b) {
            const NurbsVector Pw = Ctrl_Net[span_u - P_Deg + a][span_v - Q_Deg + b]->get_Weighted_Position();
            for (int c = 0; c <= R_Dim; ++c) Sw(c) += Nu(a) * Pw(c) * Nv(b);
        }
    NurbsVector S = Sw / Sw(R_Dim);
    // The last entry is set to 0, unlike the curve's eval_Curve_Point, which leaves 1 there; code
    // shared between curves and surfaces must not rely on it.
    S(R_Dim) = 0.0;
    return S;
}

// Aw has one matrix per homogeneous coordinate, and entry (a, b) of each is the derivative of
// order a in u and b in v. These belong to the weighted sums; Aw[R_Dim] holds the derivatives of
// the weight, which the caller needs to undo the division.
void Nurbs2D::eval_Derivative_4D_Bspline(std::vector<NurbsMatrix>& Aw, double u, double v, int k, int l) const {
    if (k < 0) k = 0;
    if (l < 0) l = 0;
    const int span_u = find_Knot_Span(U_Knot, u, P_Deg, N_Ctrl);
    const int span_v = find_Knot_Span(V_Knot, v, Q_Deg, M_Ctrl);
    NurbsMatrix Du, Dv;
    eval_Basis_Function_Derivatives(Du, U_Knot, u, span_u, P_Deg, k);
    eval_Basis_Function_Derivatives(Dv, V_Knot, v, span_v, Q_Deg, l);
    Aw.assign(R_Dim + 1, NurbsMatrix());
    // The block is regrouped by coordinate so that each one becomes a plain matrix product: basis
    // in u, times coefficients, times transposed basis in v.
    std::vector<NurbsMatrix> Pc(R_Dim + 1, NurbsMatrix(P_Deg + 1, Q_Deg + 1));
    for (int a = 0; a <= P_Deg; ++a)
        for (int b = 0; b <= Q_Deg; ++b) {
            const NurbsVector Pw = Ctrl_Net[span_u - P_Deg + a][span_v - Q_Deg + b]->get_Weighted_Position();
            for (int c = 0; c <= R_Dim; ++c) Pc[c](a, b) = Pw(c);
        }
    for (int c = 0; c <= R_Dim; ++c) {
        // The first product is stored before the second, because ublas does not accept directly
        // nested prod calls.
        const NurbsMatrix DuP = ublas::prod(Du, Pc[c]);
        Aw[c] = ublas::prod(DuP, ublas::trans(Dv));
    }
}

// SKL[a][b] becomes the surface derivative of order a in u and b in v, with SKL[0][0] the point
// itself. Each is the weighted derivative minus all product rule terms that contain a derivative
// of the weight, divided by the weight. Orders above the degree are rejected, and negative ones
// count as 0.
void Nurbs2D::eval_Local_Derivatives(std::vector<std::vector<NurbsVector>>& SKL, double u, double v, int _kth,
                                     int _lth) const {
    if (_kth > P_Deg) {
        OLVEX_FAIL_LINES(
            "Error in Nurbs2D::eval_Local_Derivatives:", "NURBS 2D: Polynominal degree in u-direction < _kth", " ");
    }
    if (_lth > Q_Deg) {
        OLVEX_FAIL_LINES(
            "Error in Nurbs2D::eval_Local_Derivatives:", "NURBS 2D: Polynominal degree in v-direction < _lth", " ");
    }
    if (_kth < 0) _kth = 0;
    if (_lth < 0) _lth = 0;
    const std::vector<std::vector<double>> Bk = comp_Binomial_Coefficients(_kth);
    const std::vector<std::vector<double>> Bl = comp_Binomial_Coefficients(_lth);
    std::vector<NurbsMatrix> Aw;
    eval_Derivative_4D_Bspline(Aw, u, v, _kth, _lth);

    SKL.assign(_kth + 1, std::vector<NurbsVector>(_lth + 1, NurbsVector(R_Dim)));
    // The order of the loops matters: each entry uses earlier b in its own row and entries of
    // earlier rows up to the same b, all finished by then.
    for (int a = 0; a <= _kth; ++a)
        for (int b = 0; b <= _lth; ++b) {
            NurbsVector val(R_Dim);
            for (int c = 0; c < R_Dim; ++c) val(c) = Aw[c](a, b);
            const NurbsMatrix& w = Aw[R_Dim];
            for (int j = 1; j <= b; ++j) val -= Bl[b][j] * w(0, j) * SKL[a][b - j];
            // For a = b = 1 the full sum is (A11 - w01 * S10 - w10 * S01 - w11 * S00) / w00. With
            // A11 = 12, w01 = 1, S10 = 1, w10 = 2, S01 = 2, w11 = 1, S00 = 3 and w00 = 2 this is
            // (12 - 1 - 4 - 3) / 2 = 2.
            for (int i = 1; i <= a; ++i) {
                val -= Bk[a][i] * w(i, 0) * SKL[a - i][b];
                NurbsVector v2(R_Dim);
                v2.clear();
                for (int j = 1; j <= b; ++j) v2 += Bl[b][j] * w(i, j) * SKL[a - i][b - j];
                val -= Bk[a][i] * v2;
            }
            SKL[a][b] = val / w(0, 0);
        }
}

// Entry 0 is the derivative along u and entry 1 the one along v, neither normalised. Asking for
// order 1 in both directions means that P_Deg and Q_Deg must both be at least 1.
void Nurbs2D::eval_Surface_Tangents(std::vector<NurbsVector>& tangents, double u, double v) const {
    std::vector<std::vector<NurbsVector>> SKL;
    eval_Local_Derivatives(SKL, u, v, 1, 1);
    tangents.assign(2, NurbsVector());
    tangents[0] = SKL[1][0];
    tangents[1] = SKL[0][1];
}

// Solves two coordinate equations for (u, v) by Newton's method, holding each parameter inside its
// own range. The third coordinate is not looked at, so the surface point found may differ from the
// target there. The caller cannot see from the result whether the search converged.
NurbsVector Nurbs2D::eval_Local_Parameter(int c1, int c2, double t1, double t2, double ustart, double vstart,
                                          int max_iter, double tol_rel) const {
    if (c1 < 1 || c1 > R_Dim || c2 < 1 || c2 > R_Dim) {
        OLVEX_FAIL_LINES(olvex_log::heading("Nurbs2D::eval_Local_Parameter"),
                         olvex_log::format("Coordinate numbers %d and %d must lie between 1 and %d", c1, c2, R_Dim),
                         " ");
    }
    NurbsVector ru, rv;
    get_Param_Range(ru, rv);
    auto clamp = [](double x, const NurbsVector& r) { return x < r(0) ? r(0) : (x > r(1) ? r(1) : x); };
    NurbsVector uv(2);
    uv(0) = clamp(ustart, ru);
    uv(1) = clamp(vstart, rv);
    // A negative limit skips the search and hands back the clamped start.
    if (max_iter < 0) return uv;

    double r0 = 0.0;
    for (int i = 0; i <= max_iter; ++i) {
        const NurbsVector S = eval_Surface_Point(uv(0), uv(1));
        const double f0 = S(c1 - 1) - t1;
        const double f1 = S(c2 - 1) - t2;
        std::vector<NurbsVector> T;
        eval_Surface_Tangents(T, uv(0), uv(1));
        const double J00 = T[0](c1 - 1), J01 = T[1](c1 - 1);
        const double J10 = T[0](c2 - 1), J11 = T[1](c2 - 1);
        // The matrix has a row for each chosen coordinate and a column for each parameter. The
        // determinant vanishes where the surface, seen in these two coordinates, folds or stands
        // on edge.
        const double det = J00 * J11 - J10 * J01;
        const double norm = std::sqrt(f0 * f0 + f1 * f1);
        // The first residual is the yardstick for the later ones. Returning at once when it is
        // tiny also avoids dividing by it.
        if (i == 0) {
            r0 = norm;
            if (r0 < 10.0 * tol) return uv;
        } else if (norm / r0 < tol_rel) {
            return uv;
        }
        // This is the 2 x 2 inverse written out. For rows (2, 1) and (0, 4) with f0 = 4 and f1 =
        // 8: det = 8, du = (16 - 8) / 8 = 1 and dv = 16 / 8 = 2.
        const double du = (J11 * f0 - J01 * f1) / det;
        const double dv = (-J10 * f0 + J00 * f1) / det;
        // A singular Jacobian gives no Newton step: stop on the last finite iterate.
        const bool no_step = !std::isfinite(du) || !std::isfinite(dv);
        // On the last pass a finite step is still applied after the message, so the returned pair
        // has not been evaluated.
        if (i == max_iter || no_step) {
            rInfo("Convergence not archieved: #iterations = %d", i + 1);
            rInfo("Input: Base Comp 1 = %14.6e and Base Comp 2 = %14.6e", t1, t2);
            rInfo(" ");
        }
        if (no_step) return uv;
        uv(0) = clamp(uv(0) - du, ru);
        uv(1) = clamp(uv(1) - dv, rv);
    }
    return uv;
}

// A span of 0 asks for a lookup from the parameter; other values are taken from the caller. The
// range test keeps span - P_Deg + a between 0 and N_Ctrl: for N_Ctrl = 5 and P_Deg = 2, spans 2 to
// 5 are accepted. It does not test whether a given span really contains u or v.
void Nurbs2D::resolve_Spans(int& span_u, int& span_v, double u, double v) const {
    if (span_u == 0) span_u = find_Knot_Span(U_Knot, u, P_Deg, N_Ctrl);
    if (span_v == 0) span_v = find_Knot_Span(V_Knot, v, Q_Deg, M_Ctrl);
    if (span_u < P_Deg || span_u > N_Ctrl || span_v < Q_Deg || span_v > M_Ctrl) {
        OLVEX_FAIL_LINES(olvex_log::format("Error in Nurbs2D: the knot spans (%d, %d) do not lie in the patch %d",
                                           span_u, span_v, id),
                         " ");
    }
}

// Common base of the Jacobian, shape function, line and area methods. It gathers the weighted
// products and their sums in a first pass, because the quotient rule in the second pass needs the
// complete W, Wu and Wv. The spans are passed by value, so a looked-up span does not reach the
// caller.
void Nurbs2D::eval_First_Order(int span_u, int span_v, double u, double v, NurbsMatrix& R, NurbsMatrix& Ru,
                               NurbsMatrix& Rv, NurbsMatrix& J) const {
    resolve_Spans(span_u, span_v, u, v);
    NurbsMatrix Du, Dv;
    eval_Basis_Function_Derivatives(Du, U_Knot, u, span_u, P_Deg, 1);
    eval_Basis_Function_Derivatives(Dv, V_Knot, v, span_v, Q_Deg, 1);
    NurbsMatrix R0(P_Deg + 1, Q_Deg + 1), Ru0(P_Deg + 1, Q_Deg + 1), Rv0(P_Deg + 1, Q_Deg + 1);
    double W = 0.0, Wu = 0.0, Wv = 0.0;
    for (int b = 0; b <= Q_Deg; ++b)
        for (int a = 0; a <= P_Deg; ++a) {
            const double w = Ctrl_Net[span_u - P_Deg + a][span_v - Q_Deg + b]->w;
            R0(a, b) = w * Du(0, a) * Dv(0, b);
            Ru0(a, b) = w * Du(1, a) * Dv(0, b);
            Rv0(a, b) = w * Du(0, a) * Dv(1, b);
            W += R0(a, b);
            Wu += Ru0(a, b);
            Wv += Rv0(a, b);
        }
    R.resize(P_Deg + 1, Q_Deg + 1, false);
    Ru.resize(P_Deg + 1, Q_Deg + 1, false);
    Rv.resize(P_Deg + 1, Q_Deg + 1, false);
    J.resize(3, 2, false);
    J.clear();
    for (int b = 0; b <= Q_Deg; ++b)
        for (int a = 0; a <= P_Deg; ++a) {
            R(a, b) = R0(a, b) / W;
            // Quotient rule for R0 / W: with R0 = 1, Ru0 = 3, W = 2 and Wu = 2 the result is 3 / 2
            // - 1 * 2 / 4 = 1. Summed over the block, R gives 1 and Ru and Rv give 0, which is a
            // handy check after a change.
            Ru(a, b) = Ru0(a, b) / W - R0(a, b) * Wu / (W * W);
            Rv(a, b) = Rv0(a, b) / W - R0(a, b) * Wv / (W * W);
            const CtrlPt* P = Ctrl_Net[span_u - P_Deg + a][span_v - Q_Deg + b];
            // The plain coordinates are right here, since R already contains the weights; using
            // xw, yw, zw would count them twice.
            const double X[3] = {P->x, P->y, P->z};
            for (int c = 0; c < 3; ++c) {
                // Column 0 collects the tangent along u and column 1 the tangent along v, with
                // rows x, y, z.
                J(c, 0) += X[c] * Ru(a, b);
                J(c, 1) += X[c] * Rv(a, b);
            }
        }
}

NurbsMatrix Nurbs2D::eval_Jacobian(int span_u, int span_v, double u, double v) const {
    NurbsMatrix R, Ru, Rv, J;
    eval_First_Order(span_u, span_v, u, v, R, Ru, Rv, J);
    return J;
}

NurbsMatrix Nurbs2D::eval_Shape_Functions(int span_u, int span_v, double u, double v) const {
    NurbsMatrix R, Ru, Rv, J;
    eval_First_Order(span_u, span_v, u, v, R, Ru, Rv, J);
    return R;
}

// Goes one order further than eval_First_Order and therefore computes its own sums. Results are
// flat lists with a row per function: dR has the columns u, v and ddR the columns uu, vv, uv.
void Nurbs2D::eval_Shape_Function_Derivatives(int span_u, int span_v, double u, double v, NurbsMatrix& dR,
                                              NurbsMatrix& ddR) const {
    resolve_Spans(span_u, span_v, u, v);
    NurbsMatrix Du, Dv;
    eval_Basis_Function_Derivatives(Du, U_Knot, u, span_u, P_Deg, 2);
    eval_Basis_Function_Derivatives(Dv, V_Knot, v, span_v, Q_Deg, 2);
    const int n = (P_Deg + 1) * (Q_Deg + 1);
    // Raw values per function: R0, R0u, R0v, R0uu, R0vv, R0uv.
    NurbsMatrix raw(n, 6);
    double W = 0, Wu = 0, Wv = 0, Wuu = 0, Wvv = 0, Wuv = 0;
    for (int b = 0; b <= Q_Deg; ++b)
        for (int a = 0; a <= P_Deg; ++a) {
            // The index along u runs fastest: with P_Deg = 2, a = 1 and b = 2 the row is 2 * 3 + 1
            // = 7. Code that pairs these rows with control points must use the same order.
            const int k = b * (P_Deg + 1) + a;
            const double w = Ctrl_Net[span_u - P_Deg + a][span_v - Q_Deg + b]->w;
            raw(k, 0) = w * Du(0, a) * Dv(0, b);
            raw(k, 1) = w * Du(1, a) * Dv(0, b);
            raw(k, 2) = w * Du(0, a) * Dv(1, b);
            raw(k, 3) = w * Du(2, a) * Dv(0, b);
            raw(k, 4) = w * Du(0, a) * Dv(2, b);
            raw(k, 5) = w * Du(1, a) * Dv(1, b);
            W += raw(k, 0);
            Wu += raw(k, 1);
            Wv += raw(k, 2);
            Wuu += raw(k, 3);
            Wvv += raw(k, 4);
            Wuv += raw(k, 5);
        }
    dR.resize(n, 2, false);
    ddR.resize(n, 3, false);
    const double W2 = W * W, W3 = W2 * W;
    for (int k = 0; k < n; ++k) {
        const double R0 = raw(k, 0), R0u = raw(k, 1), R0v = raw(k, 2);
        const double R0uu = raw(k, 3), R0vv = raw(k, 4), R0uv = raw(k, 5);
        dR(k, 0) = R0u / W - Wu * R0 / W2;
        dR(k, 1) = R0v / W - Wv * R0 / W2;
        // This is the quotient rule applied twice, and the vv line is the same with u and v
        // exchanged. Each column of dR and ddR sums to 0 over all functions, since the functions
        // themselves sum to 1.
        ddR(k, 0) = R0uu / W - 2.0 * R0u * Wu / W2 - Wuu * R0 / W2 + 2.0 * Wu * Wu * R0 / W3;
        ddR(k, 1) = R0vv / W - 2.0 * R0v * Wv / W2 - Wvv * R0 / W2 + 2.0 * Wv * Wv * R0 / W3;
        ddR(k, 2) = R0uv / W - Wv * R0u / W2 - R0v * Wu / W2 - Wuv * R0 / W2 + 2.0 * Wu * Wv * R0 / W3;
    }
}

// Scales the shape functions for integrals along a parameter line, where u varies if dir is 0 and
// v otherwise. Mode 0 fills only A and mode 1 fills A, B and C; other modes leave all three as
// they were.
void Nurbs2D::eval_Line_Shape_Functions(int span_u, int span_v, double u, double v, int dir, int mode,
                                        NurbsMatrix& A, NurbsMatrix& B, NurbsMatrix& C) const {
    NurbsMatrix R, Ru, Rv, J;
    eval_First_Order(span_u, span_v, u, v, R, Ru, Rv, J);
    const int col = dir == 0 ? 0 : 1;
    const double tx = J(0, col), ty = J(1, col), tz = J(2, col);
    // For the tangent (3, 4, 0), mode 0 gives 5 * R, the length factor, while mode 1 gives 3 * R,
    // 4 * R and a zero matrix, one per direction.
    if (mode == 0) {
        A = std::sqrt(tx * tx + ty * ty + tz * tz) * R;
    } else if (mode == 1) {
        A = tx * R;
        B = ty * R;
        C = tz * R;
    }
}

// The cross product of the two tangents supplies both results: its direction is the unit normal
// and its length the surface area per unit of du dv. Exchanging u and v would flip the normal.
void Nurbs2D::eval_Area_Shape_Functions(int span_u, int span_v, double u, double v, NurbsVector& nrm,
                                        NurbsMatrix& A) const {
    NurbsMatrix R, Ru, Rv, J;
    eval_First_Order(span_u, span_v, u, v, R, Ru, Rv, J);
    const double xu = J(0, 0), yu = J(1, 0), zu = J(2, 0);
    const double xv = J(0, 1), yv = J(1, 1), zv = J(2, 1);
    NurbsVector g(3);
    // Tangents (2, 0, 0) and (0, 3, 0) give g = (0, 0, 6), so the normal is (0, 0, 1) and A = 6 *
    // R.
    g(0) = yu * zv - zu * yv;
    g(1) = zu * xv - xu * zv;
    g(2) = xu * yv - yu * xv;
    const double length = ublas::norm_2(g);
    nrm.resize(3, false);
    // Cleared first, so that the normal is a zero vector and not leftover values when the division
    // below is skipped.
    nrm.clear();
    // A degenerate point (collapsed edge) has no normal and no area.
    if (length > 0.0) nrm = g / length;
    A = length * R;
}
