/*
 * Evaluates a NURBS curve, inverts one of its coordinates and writes a plot script for it.
 * Evaluation finds the knot span of u, blends the P_Deg + 1 weighted control points of that span
 * and divides by the blended weight. Derivatives first differentiate the weighted sums and then
 * undo the division by a recursion; the Newton search and the script build on both results. The
 * constructor checks the counts that later indexing relies on, and the evaluators only read the
 * knots and points it stored.
 */
#include "math/NURBS_Toolbox/Nurbs1D.h"

#include "math/NURBS_Toolbox/NurbsWriterTools.h"
#include "output/CheckedFile.h"
#include "output/LogSinks.h"

#include <cmath>
#include <sstream>

namespace {

const char* const kConstructorHeading = "Error in Nurbs1D::constructor:";

}  // namespace

// The checks run in order of dependence: par is measured before it is read, the degrees are known
// before the knot count is tested, and the point count is tested before the points are visited.
// The evaluators index knots and points without testing them again.
Nurbs1D::Nurbs1D(int id_, const std::vector<int>& par, const std::vector<double>& U,
                 const std::vector<CtrlPt*>& points, bool owns_points)
    : NurbsBasis(id_), N_Ctrl(0), P_Deg(0), M_Knot(0), R_Dim(0), Owns_Points(owns_points) {
    if (par.size() < 3)
        OLVEX_FAIL_LINES(kConstructorHeading, "The curve needs the three parameters N_Ctrl, P_Deg and R_Dim", " ");
    N_Ctrl = par[0];
    P_Deg = par[1];
    R_Dim = par[2];
    if (N_Ctrl < 0 || P_Deg < 0) OLVEX_FAIL_LINES(kConstructorHeading, "N_Ctrl and P_Deg must not be negative", " ");
    // M_Knot is the index of the last knot, not the number of knots: N_Ctrl = 3 and P_Deg = 2 give
    // 6, so U must have 7 entries.
    M_Knot = N_Ctrl + P_Deg + 1;
    if (static_cast<int>(U.size()) != M_Knot + 1) {
        OLVEX_FAIL_LINES("Error in Nurbs1D::Nurbs1D:", "Size of the knot vector does not match with N_Ctrl and P_Deg",
                         " ");
    }
    // The homogeneous point is (xw, yw, zw, w): the weight is entry 3.
    if (R_Dim != 3) OLVEX_FAIL_LINES(kConstructorHeading, "Only the point dimension R_Dim = 3 is supported", " ");
    if (static_cast<int>(points.size()) < N_Ctrl + 1)
        OLVEX_FAIL_LINES(kConstructorHeading, "The curve has fewer control points than N_Ctrl + 1", " ");
    // Evaluation dereferences these pointers without a test, so a null one has to be caught here.
    for (int i = 0; i <= N_Ctrl; ++i)
        if (!points[i]) OLVEX_FAIL_LINES(kConstructorHeading, "A control point of the curve is missing", " ");

    U_Knot.resize(U.size());
    for (std::size_t j = 0; j < U.size(); ++j) U_Knot(j) = U[j];
    // point_list keeps the whole list as passed, while Ctrl_Pts holds only the first N_Ctrl + 1
    // entries. The destructor deletes through Ctrl_Pts, so surplus points are not freed by the
    // curve.
    point_list = points;
    Ctrl_Pts.assign(points.begin(), points.begin() + (N_Ctrl + 1));
}

Nurbs1D::~Nurbs1D() {
    if (Owns_Points)
        for (CtrlPt* point : Ctrl_Pts) delete point;
    Ctrl_Pts.clear();
    point_list.clear();
}

// The upper end is the knot at index N_Ctrl + 1, because M_Knot - P_Deg equals that. For knots 0 0
// 0 0.5 1 1 1 with P_Deg = 2 it is index 4, value 1.
NurbsVector Nurbs1D::get_Param_Range() const {
    NurbsVector range(2);
    range(0) = U_Knot(0);
    range(1) = U_Knot(M_Knot - P_Deg);
    return range;
}

void Nurbs1D::get_Param_Range(double& u_first, double& u_last) const {
    u_first = U_Knot(0);
    u_last = U_Knot(M_Knot - P_Deg);
}

NurbsVector Nurbs1D::eval_Curve_Point(double u) const {
    const int span = find_Knot_Span(U_Knot, u, P_Deg, N_Ctrl);
    NurbsVector N;
    eval_Basis_Functions(N, U_Knot, u, span, P_Deg);
    NurbsVector Cw(R_Dim + 1);
    Cw.clear();
    // Only the control points span - P_Deg to span contribute at u; with span = 4 and P_Deg = 2
    // these are points 2, 3 and 4.
    for (int a = 0; a <= P_Deg; ++a) {
        const NurbsVector Pw = Ctrl_Pts[span - P_Deg + a]->get_Weighted_Position();
        for (int c = 0; c <= R_Dim; ++c) Cw(c) += N(a) * Pw(c);
    }
    NurbsVector C = Cw / Cw(R_Dim);
    // The last entry is the weight divided by itself, so it misses 1 only if the blended weight is
    // zero or not finite. The negated comparison also catches NaN, which a plain "greater than
    // tol" test would let through.
    if (!(std::fabs(C(R_Dim) - 1.0) <= tol)) {
        OLVEX_FAIL_LINES("Error in Nurbs1D::eval_Curve_Point:", "NURBS 1D: evalutation curve point failed!!!", " ");
    }
    return C;
}

void Nurbs1D::check_Order(int k) const {
    if (k > P_Deg) {
        OLVEX_FAIL_LINES("Error in Nurbs1D::check_Order:",
                         "Polynominal degree of the NURBS is lower than the expected derivative", " ");
    }
}

// Nothing is divided by the weight here, so the rows are derivatives of the weighted sums and not
// of the curve itself; eval_Curve_Derivatives does that conversion.
void Nurbs1D::eval_Derivative_4D_Bspline(NurbsMatrix& Aw, int k, double u) const {
    check_Order(k);
    const int span = find_Knot_Span(U_Knot, u, P_Deg, N_Ctrl);
    NurbsMatrix D;
    eval_Basis_Function_Derivatives(D, U_Knot, u, span, P_Deg, k);
    NurbsMatrix Pw(P_Deg + 1, R_Dim + 1);
    for (int a = 0; a <= P_Deg; ++a) {
        const NurbsVector point = Ctrl_Pts[span - P_Deg + a]->get_Weighted_Position();
        for (int c = 0; c <= R_Dim; ++c) Pw(a, c) = point(c);
    }
    // Row a of D holds the a-th derivatives of the P_Deg + 1 basis functions, so the product sums
    // over the control points for each order and coordinate at once.
    Aw = boost::numeric::ublas::prod(D, Pw);
}

// Uses the product rule on weighted point = w * C, solved for the highest derivative of C. A
// negative k is treated as 0, and a k above P_Deg is rejected by check_Order on the way.
void Nurbs1D::eval_Curve_Derivatives(NurbsMatrix& CK, int k, double u) const {
    if (k < 0) k = 0;
    NurbsMatrix result(k + 1, R_Dim + 1);
    result.clear();
    const std::vector<std::vector<double>> bin = comp_Binomial_Coefficients(k);
    NurbsMatrix Aw;
    eval_Derivative_4D_Bspline(Aw, k, u);
    eval_Curve_Point(u);  // consistency test of the point

    std::vector<double> w(k + 1);
    std::vector<NurbsVector> A(k + 1), ck(k + 1);
    for (int a = 0; a <= k; ++a) {
        w[a] = Aw(a, R_Dim);
        A[a] = boost::numeric::ublas::row(Aw, a);
        // Clearing the weight column makes the last entry of each result row 0, row 0 included,
        // whereas eval_Curve_Point returns 1 there.
        A[a](R_Dim) = 0.0;
    }
    // Orders must rise, since order a needs all lower ones. For one coordinate with weighted value
    // 4 and slope 6, weight 2 and weight slope 1: ck[0] = 4 / 2 = 2, then ck[1] = (6 - 1 * 2) / 2
    // = 2.
    for (int a = 0; a <= k; ++a) {
        NurbsVector v = A[a];
        for (int i = 1; i <= a; ++i) v -= bin[a][i] * w[i] * ck[a - i];
        ck[a] = v / w[0];
        boost::numeric::ublas::row(result, a) = ck[a];
    }
    CK = result;
}

void Nurbs1D::eval_Curve_Point_Table(NurbsMatrix& table, int n) const {
    if (n < 0) n = 0;
    const double u_first = U_Knot(0);
    const double u_last = U_Knot(M_Knot - P_Deg);
    const double h = n > 0 ? (u_last - u_first) / n : 0.0;
    table.resize(n + 1, R_Dim + 1, false);
    for (int i = 0; i <= n; ++i) {
        // The last row takes u_last itself instead of a rounded multiple of h, and the next line
        // stops rounding from passing the range. With n = 0 the single row lies at u_last.
        double u = i < n ? u_first + h * i : u_last;
        if (u > u_last) u = u_last;
        const NurbsVector C = eval_Curve_Point(u);
        table(i, 0) = u;
        for (int c = 0; c < R_Dim; ++c) table(i, c + 1) = C(c);
    }
}

// Each pass evaluates the point and its slope, tests the remaining distance and then takes a
// clamped Newton step. It asks for first derivatives, so P_Deg must be at least 1. The return
// value does not tell convergence from giving up; only the log does.
double Nurbs1D::eval_Local_Parameter(int c, double t, double ustart, int max_iter, double tol_rel) const {
    if (c < 1 || c > R_Dim) {
        OLVEX_FAIL_LINES(olvex_log::heading("Nurbs1D::eval_Local_Parameter"),
                         olvex_log::format("Coordinate number %d is not between 1 and %d", c, R_Dim), " ");
    }
    const double u_first = U_Knot(0);
    const double u_last = U_Knot(M_Knot - P_Deg);
    auto clamp = [&](double u) { return u < u_first ? u_first : (u > u_last ? u_last : u); };
    double u = clamp(ustart);
    // A negative limit means no search: the clamped start is the answer.
    if (max_iter < 0) return u;

    double r0 = 0.0;
    for (int i = 0; i <= max_iter; ++i) {
        NurbsMatrix D;
        eval_Curve_Derivatives(D, 1, u);
        const double g = D(0, c - 1) - t;
        const double d = D(1, c - 1);
        // Later distances are measured relative to the first one. A start that already fits
        // returns at once, which also keeps a near-zero r0 out of the division below.
        if (i == 0) {
            r0 = std::fabs(g);
            if (r0 < 10.0 * tol) return u;
        } else if (std::fabs(g) / r0 < tol_rel) {
            return u;
        }
        // For a coordinate equal to 10 u, t = 4 and u = 0.5: g = 1, d = 10, the step is 0.1 and u
        // becomes 0.4, which the next pass accepts.
        const double step = g / d;
        // A zero slope gives no Newton step: stop on the last finite iterate.
        const bool no_step = !std::isfinite(step);
        // The last pass logs the failure but still takes its step if that is finite, so the
        // returned u has not been evaluated.
        if (i == max_iter || no_step) {
            rInfo("Convergence not archieved: #iterations = %d", i + 1);
            rInfo("Input: Base Comp = %14.6e", t);
            rInfo(" ");
            rInfo(" ");
        }
        if (no_step) return u;
        u = clamp(u - step);
    }
    return u;
}

// Samples the curve and the points of interest first and collects the whole text in memory, so a
// failing evaluation happens before the file is written. A non-empty poi needs P_Deg of at least 1
// for the slopes.
void Nurbs1D::write_Matlab_Script(std::string stem, int n, const NurbsVector& poi) const {
    using nurbs_writer::fmt;
    if (n < 0) {
        rWarning("NURBS 1D: negative sampling count %d for the plot script; the first knot alone is sampled", n);
        n = 0;
    }
    const NurbsVector params = nurbs_writer::sampling_Parameters(U_Knot(0), U_Knot(M_Knot - P_Deg), n);
    std::vector<NurbsVector> curve;
    for (std::size_t i = 0; i < params.size(); ++i) curve.push_back(eval_Curve_Point(params(i)));
    std::vector<NurbsVector> poi_points, poi_ders;
    for (std::size_t k = 0; k < poi.size(); ++k) {
        poi_points.push_back(eval_Curve_Point(poi(k)));
        NurbsMatrix D;
        eval_Curve_Derivatives(D, 1, poi(k));
        poi_ders.push_back(boost::numeric::ublas::row(D, 1));
    }

    const std::string file_name = nurbs_writer::file_Name(stem, ".m");
    std::ostringstream out;
    const char* hyphens = nurbs_writer::hyphen_Line();
    out << "clear all\n" << hyphens << "\n%\tDATA SECTION\n" << hyphens << "\n% Parameter Vector\n";
    out << "U_Vec = [ \t";
    for (std::size_t i = 0; i < params.size(); ++i) out << fmt(params(i)) << "\t";
    out << "];\n";
    out << "% Curve points:\nCurve = [\n";
    for (const NurbsVector& C : curve) out << "\t" << fmt(C(0)) << "\t" << fmt(C(1)) << "\t" << fmt(C(2)) << ";\n";
    out << "];\n";
    out << "% Control polygon:\nCtrl = [\n";
    // The polygon uses the plain coordinates, because the weighted ones would draw points with w
    // other than 1 in the wrong place.
    for (int i = 0; i <= N_Ctrl; ++i) {
        const CtrlPt* P = point_list[i];
        out << "\t" << fmt(P->x) << "\t\t" << fmt(P->y) << "\t\t" << fmt(P->z) << "\n";
    }
    out << "];\n";
    out << "% Point of interest:\npoi = [\n";
    for (const NurbsVector& C : poi_points) out << "\t" << fmt(C(0)) << "\t" << fmt(C(1)) << "\t" << fmt(C(2)) << "\n";
    out << "];\ngrad = [\n";
    for (const NurbsVector& d : poi_ders) out << "\t" << fmt(d(0)) << "\t" << fmt(d(1)) << "\t" << fmt(d(2)) << "\n";
    out << "];\n";
    out << hyphens << "\n%\tDATA SECTION\n" << hyphens << "\n";
    out << "figure(1);\nhold on;\nplot3(Curve(:,1),Curve(:,2),Curve(:,3),'-b');\n";
    out << "\tplot3(Ctrl(:,1),Ctrl(:,2),Ctrl(:,3),'-sk',\t"
           "'MarkerEdgeColor','k','MarkerFaceColor','g','MarkerSize',3);\n";
    // Matlab counts from 1, and the label subtracts 1 so that it shows the index used in Ctrl_Pts.
    out << "for i=1:" << (N_Ctrl + 1) << "\n";
    out << "\ttext(Ctrl(i,1),Ctrl(i,2),Ctrl(i,3),['  P',num2str(i-1)]);\n";
    out << "end\nview(-45,30);\nxlabel('x-axis');\nylabel('y-axis');\nzlabel('z-axis');\nhold off\n";
    // The second figure reads poi and grad row by row, so it is left out when both are empty. Each
    // tangent is drawn from the point to the point plus its unscaled derivative.
    if (!poi_points.empty()) {
        out << "figure(2);\nhold on;\nplot3(Curve(:,1),Curve(:,2),Curve(:,3),'-b');\n";
        out << "for i=1:" << poi_points.size() << "\n";
        out << "\txDir_u = [ poi(i,1),poi(i,1)+grad(i,1)];\n";
        out << "\tyDir_u = [ poi(i,2),poi(i,2)+grad(i,2)];\n";
        out << "\tzDir_u = [ poi(i,3),poi(i,3)+grad(i,3)];\n";
        out << "\tplot3(xDir_u,yDir_u,zDir_u,'x-g');\n";
        out << "\ttext(xDir_u(2),yDir_u(2),zDir_u(2),'dCdu');\n";
        out << "end\nview(-45,30);\nxlabel('x-axis');\nylabel('y-axis');\nzlabel('z-axis');\nhold off;\n";
    }
    checked_file::write_Text(file_name, out.str(), "Nurbs1D::write_Matlab_Script");
}
