// Integration of a design load over the refined patch of a design element:
// a force per control point, which is the force of the mesh node standing
// at it (the grid and the refined net are aligned).
//
// The kind follows from the parameter ranges: a point, a line along u or v,
// or an area, which is a union of knot spans. Forces of an area or line load
// are integrated span by span with Gauss rules (the property's rule for an
// isogeometric mesh, two points per direction for an interpolated one); a
// point load is spread by the rational basis functions.

#include "design/DesignElement2D.h"

#include "fem_kernel/property/PropertyBasis.h"
#include "math/NURBS_Toolbox/CtrlPt.h"
#include "math/NURBS_Toolbox/Nurbs2D.h"
#include "math/integration/NumIntRule.h"
#include "output/LogSinks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace {

const char* const kLoadHeading = "Error in DesignElement2D::set_Load:";

std::string formatted(const char* format, double value) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The bound snapped onto the first knot closer than tol; none ends the run.
void snap_To_Knot(double& bound, const NurbsVector& K, double tol, const char* message) {
    for (std::size_t k = 0; k < K.size(); ++k)
        if (std::fabs(K(k) - bound) < tol) {
            bound = K(k);
            return;
        }
    OLVEX_FAIL_LINES(kLoadHeading, formatted(message, bound));
}

// One Gauss point of a knot span: parameter and integration factor.
struct SpanPoint {
    int span;
    double t;
    double factor;
};

// The Gauss points of every non-empty knot span of [s, e] in one direction.
std::vector<SpanPoint> span_Points(const NurbsVector& K, double s, double e, int degree, int n,
                                   const NumIntRule& rule) {
    NurbsMatrix points;
    NurbsVector weights;
    int count = 0;
    rule.get_Points_And_Weights(points, weights, count);
    const int first = NurbsBasis::find_Knot_Span(K, s, degree, n);
    int last = NurbsBasis::find_Knot_Span(K, e, degree, n);
    if (e != K(K.size() - 1)) --last;
    std::vector<SpanPoint> out;
    for (int k = first; k <= last; ++k) {
        const double a = K(k), b = K(k + 1);
        if (a == b) continue;
        for (int g = 0; g < count; ++g)
            out.push_back({k, 0.5 * (a + b + (b - a) * points(g, 0)), 0.5 * (b - a) * weights(g)});
    }
    return out;
}

}  // namespace

bool DesignElement2D::set_Load(GlobalObjectManager*, std::vector<Node*>& nodes,
                               std::vector<std::vector<double>>& range, const std::vector<std::vector<bool>>& flags,
                               std::vector<std::vector<double>>& directions, std::vector<double>& values,
                               double value, const std::vector<double>& direction, const std::string& type) {
    if (!Refined_Patch || MeshNodes.empty())
        OLVEX_FAIL_LINES(kLoadHeading, "The design element has not been meshed yet!");
    const Nurbs2D& patch = *Refined_Patch;
    const NurbsVector U = patch.get_Knot_Vector_U();
    const NurbsVector V = patch.get_Knot_Vector_V();
    const int p = patch.get_P_Deg(), q = patch.get_Q_Deg();
    const int n = patch.get_N_Ctrl(), m = patch.get_M_Ctrl();
    const double tol = NurbsBasis::tolerance;

    // 1. Complete the ranges: none given is the whole range, a start alone a
    // single parameter value.
    for (int d = 0; d < 2; ++d) {
        const NurbsVector& K = d == 0 ? U : V;
        std::vector<double>& r = range[static_cast<std::size_t>(d)];
        if (r.size() < 2) r.resize(2, 0.0);
        const bool a = flags[static_cast<std::size_t>(d)][0], b = flags[static_cast<std::size_t>(d)][1];
        if (!a && !b) {
            r[0] = K(0);
            r[1] = K(K.size() - 1);
        } else if (a && !b) {
            r[1] = r[0];
        }
    }
    double& u_start = range[0][0];
    double& u_end = range[0][1];
    double& v_start = range[1][0];
    double& v_end = range[1][1];

    // 2. Every bound inside the parameter range.
    for (double* bound : {&u_start, &u_end})
        if (!(U(0) <= *bound && *bound <= U(U.size() - 1)))
            OLVEX_FAIL_LINES(kLoadHeading, formatted("Parameter u=%f is not allowed", *bound));
    for (double* bound : {&v_start, &v_end})
        if (!(V(0) <= *bound && *bound <= V(V.size() - 1)))
            OLVEX_FAIL_LINES(kLoadHeading, formatted("Parameter v=%f is not allowed", *bound));

    // 3. The kind.
    enum Kind { POINT, AREA, LINE_U, LINE_V };
    const double du = u_end - u_start, dv = v_end - v_start;
    Kind kind;
    if (du == 0.0 && dv == 0.0)
        kind = POINT;
    else if (du > 0.0 && dv > 0.0)
        kind = AREA;
    else if (du > 0.0 && dv == 0.0)
        kind = LINE_U;
    else if (du == 0.0 && dv > 0.0)
        kind = LINE_V;
    else
        OLVEX_FAIL_LINES(kLoadHeading, "Range of loadparameters u and v has to be positiv");

    // 4. Direction and integration rules.
    const double ex = direction.size() > 0 ? direction[0] : 0.0;
    const double ey = direction.size() > 1 ? direction[1] : 0.0;
    const double ez = direction.size() > 2 ? direction[2] : 0.0;
    const double e_length = std::sqrt(ex * ex + ey * ey + ez * ez);
    // A zero direction has no unit vector: it would make every force NaN.
    if ((type == "DEAD" || type == "SNOW") && !(e_length > 0.0))
        OLVEX_FAIL_LINES(kLoadHeading, "Load direction (0, 0, 0) is not allowed for DEAD and SNOW loads!");
    const double e[3] = {e_length > 0.0 ? ex / e_length : 0.0, e_length > 0.0 ? ey / e_length : 0.0,
                         e_length > 0.0 ? ez / e_length : 0.0};

    std::vector<NumIntRule*> rules;
    std::vector<std::unique_ptr<NumIntRule>> own_rules;
    if (Ansatz_Typ == kIsogeometric) {
        property->get_updated_IntRule(rules, p, q);
    } else if (Ansatz_Typ == kInterpolated) {
        own_rules.emplace_back(new NumIntRule(0, {2}));
        own_rules.emplace_back(new NumIntRule(0, {2}));
        rules = {own_rules[0].get(), own_rules[1].get()};
    } else {
        OLVEX_FAIL_LINES(kLoadHeading, "Integration rule in set_Load for Ansatz_typ enum(" +
                                           std::to_string(Ansatz_Typ) + ")(check source code!) is not yet defined!");
    }
    if (rules.size() < 2)
        OLVEX_FAIL_LINES(kLoadHeading, "The element property gives no integration rules for the load!");

    // 5. Forces per control point.
    const std::size_t rows = static_cast<std::size_t>(n) + 1, columns = static_cast<std::size_t>(m) + 1;
    std::vector<double> Fx(rows * columns, 0.0), Fy(rows * columns, 0.0), Fz(rows * columns, 0.0);
    auto at = [columns](int i, int j) { return static_cast<std::size_t>(i) * columns + static_cast<std::size_t>(j); };

    if (kind == AREA) {
        snap_To_Knot(u_start, U, tol, "Loadparameter u=%f for area load is not allowed");
        snap_To_Knot(u_end, U, tol, "Loadparameter u=%f for area load is not allowed");
        snap_To_Knot(v_start, V, tol, "Loadparameter v=%f for area load is not allowed");
        snap_To_Knot(v_end, V, tol, "Loadparameter v=%f for area load is not allowed");
        if (type != "DEAD" && type != "SNOW" && type != "PRES")
            OLVEX_FAIL_LINES(kLoadHeading, type + " is not yet defined for area load!");
        const std::vector<SpanPoint> pu = span_Points(U, u_start, u_end, p, n, *rules[0]);
        const std::vector<SpanPoint> pv = span_Points(V, v_start, v_end, q, m, *rules[1]);
        NurbsVector normal;
        NurbsMatrix A;
        for (const SpanPoint& b_pt : pv)
            for (const SpanPoint& a_pt : pu) {
                const double c = value * a_pt.factor * b_pt.factor;
                patch.eval_Area_Shape_Functions(a_pt.span, b_pt.span, a_pt.t, b_pt.t, normal, A);
                for (int b = 0; b <= q; ++b)
                    for (int a = 0; a <= p; ++a) {
                        const double M = c * A(a, b);
                        const std::size_t k = at(a_pt.span - p + a, b_pt.span - q + b);
                        if (type == "DEAD") {
                            Fx[k] += M * e[0];
                            Fy[k] += M * e[1];
                            Fz[k] += M * e[2];
                        } else if (type == "SNOW") {
                            // Per unit of area projected onto the plane normal
                            // to each axis, whatever the patch's orientation.
                            Fx[k] += M * std::fabs(normal(0)) * e[0];
                            Fy[k] += M * std::fabs(normal(1)) * e[1];
                            Fz[k] += M * std::fabs(normal(2)) * e[2];
                        } else {
                            Fx[k] += M * normal(0);
                            Fy[k] += M * normal(1);
                            Fz[k] += M * normal(2);
                        }
                    }
            }
    } else if (kind == LINE_U || kind == LINE_V) {
        const int dir = kind == LINE_U ? 0 : 1;
        if (dir == 0) {
            snap_To_Knot(u_start, U, tol, "Loadparameter u=%f for line load is not allowed");
            snap_To_Knot(u_end, U, tol, "Loadparameter u=%f for line load is not allowed");
        } else {
            snap_To_Knot(v_start, V, tol, "Loadparameter v=%f for line load is not allowed");
            snap_To_Knot(v_end, V, tol, "Loadparameter v=%f for line load is not allowed");
        }
        if (type != "DEAD" && type != "SNOW" && type != "PRES" && type != "PAR_G1" && type != "PAR_G2")
            OLVEX_FAIL_LINES(kLoadHeading, type + " is not yet defined for line load!");
        // The running direction by its Gauss points, the fixed one by its
        // single parameter.
        std::vector<SpanPoint> pu, pv;
        if (dir == 0) {
            pu = span_Points(U, u_start, u_end, p, n, *rules[0]);
            pv.push_back(SpanPoint{NurbsBasis::find_Knot_Span(V, v_start, q, m), v_start, 1.0});
        } else {
            pu.push_back(SpanPoint{NurbsBasis::find_Knot_Span(U, u_start, p, n), u_start, 1.0});
            pv = span_Points(V, v_start, v_end, q, m, *rules[1]);
        }
        const int mode = type == "SNOW" ? 1 : 0;
        NurbsMatrix A, B, C, base, metric, inverse_metric, contravariant, local;
        NurbsVector normal;
        for (const SpanPoint& b_pt : pv)
            for (const SpanPoint& a_pt : pu) {
                if (U(a_pt.span) == U(a_pt.span + 1) || V(b_pt.span) == V(b_pt.span + 1)) continue;
                const double c = value * (dir == 0 ? a_pt.factor : b_pt.factor);
                patch.eval_Line_Shape_Functions(a_pt.span, b_pt.span, a_pt.t, b_pt.t, dir, mode, A, B, C);
                double d[3] = {e[0], e[1], e[2]};
                if (type == "PRES" || type == "PAR_G1" || type == "PAR_G2") {
                    comp_Local_Basis(a_pt.span, b_pt.span, a_pt.t, b_pt.t, base, normal, metric, inverse_metric,
                                     contravariant, local);
                    if (type == "PRES") {
                        for (int k = 0; k < 3; ++k) d[k] = normal(k);
                    } else {
                        // PAR_G1: across the line in the surface; PAR_G2: along it.
                        const NurbsMatrix& g = type == "PAR_G1" ? contravariant : base;
                        const int col = type == "PAR_G1" ? 1 - dir : dir;
                        const double l = std::sqrt(g(0, col) * g(0, col) + g(1, col) * g(1, col) + g(2, col) * g(2, col));
                        for (int k = 0; k < 3; ++k) d[k] = g(k, col) / l;
                    }
                }
                for (int b = 0; b <= q; ++b)
                    for (int a = 0; a <= p; ++a) {
                        const std::size_t k = at(a_pt.span - p + a, b_pt.span - q + b);
                        if (mode == 1) {
                            // Per unit of length projected onto the plane
                            // normal to each axis.
                            Fx[k] += c * std::sqrt(B(a, b) * B(a, b) + C(a, b) * C(a, b)) * e[0];
                            Fy[k] += c * std::sqrt(C(a, b) * C(a, b) + A(a, b) * A(a, b)) * e[1];
                            Fz[k] += c * std::sqrt(A(a, b) * A(a, b) + B(a, b) * B(a, b)) * e[2];
                        } else {
                            const double M = c * A(a, b);
                            Fx[k] += M * d[0];
                            Fy[k] += M * d[1];
                            Fz[k] += M * d[2];
                        }
                    }
            }
    } else {
        const double u = u_start, v = v_start;
        const int su = NurbsBasis::find_Knot_Span(U, u, p, n);
        const int sv = NurbsBasis::find_Knot_Span(V, v, q, m);
        NurbsVector Nu, Nv;
        NurbsBasis::eval_Basis_Functions(Nu, U, u, su, p);
        NurbsBasis::eval_Basis_Functions(Nv, V, v, sv, q);
        const Nurbs2D::CtrlNet net = patch.get_Ctrl_Net();
        double W = 0.0;
        for (int b = 0; b <= q; ++b)
            for (int a = 0; a <= p; ++a) W += Nu(a) * Nv(b) * net[su - p + a][sv - q + b]->w;
        for (int b = 0; b <= q; ++b)
            for (int a = 0; a <= p; ++a) {
                if (type != "DEAD") OLVEX_FAIL_LINES(kLoadHeading, type + " is not yet defined for point load!");
                const double R = Nu(a) * Nv(b) * net[su - p + a][sv - q + b]->w / W;
                const std::size_t k = at(su - p + a, sv - q + b);
                Fx[k] += value * R * e[0];
                Fy[k] += value * R * e[1];
                Fz[k] += value * R * e[2];
            }
    }

    // 6. One entry per node with a force, column by column.
    const std::size_t grid_rows = std::min(rows, MeshNodes.size());
    for (std::size_t j = 0; j < columns; ++j)
        for (std::size_t i = 0; i < grid_rows; ++i) {
            if (j >= MeshNodes[i].size()) continue;
            const std::size_t k = i * columns + j;
            const double f = std::sqrt(Fx[k] * Fx[k] + Fy[k] * Fy[k] + Fz[k] * Fz[k]);
            if (f == 0.0) continue;
            nodes.push_back(MeshNodes[i][j]);
            values.push_back(f);
            directions.push_back({Fx[k] / f, Fy[k] / f, Fz[k] / f});
        }
    return true;
}
