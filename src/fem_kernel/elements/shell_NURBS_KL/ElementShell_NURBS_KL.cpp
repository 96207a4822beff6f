#include "fem_kernel/elements/shell_NURBS_KL/ElementShell_NURBS_KL.h"

#include "fem_kernel/bound_con/ElementLoadBasis.h"
#include "fem_kernel/bound_con/ElementLoadGeneralBasis.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/material/MaterialBasis.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyShell_NURBS_KL.h"
#include "math/NURBS_Toolbox/CtrlPt.h"
#include "math/NURBS_Toolbox/Nurbs2D.h"
#include "math/integration/NumIntRule.h"
#include "output/LogSinks.h"

#include <cmath>

namespace {

// One-dimensional Gauss-Legendre rules exist for 1 to 10 and for 15 points.
bool has_Gauss_Rule(int n) { return (n >= 1 && n <= 10) || n == 15; }

inline double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline void cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// The rational basis derivatives of a span at a point, one entry per node:
// d[0] R,u  d[1] R,v  d[2] R,uu  d[3] R,vv  d[4] R,uv.
struct BasisDerivs {
    std::vector<double> d[5];
};

void eval_Derivs(const Nurbs2D& patch, int su, int sv, double u, double v, BasisDerivs& B) {
    NurbsMatrix dR, ddR;
    patch.eval_Shape_Function_Derivatives(su, sv, u, v, dR, ddR);
    const std::size_t n = dR.size1();
    for (auto& column : B.d) column.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        B.d[0][k] = dR(k, 0);
        B.d[1][k] = dR(k, 1);
        B.d[2][k] = ddR(k, 0);
        B.d[3][k] = ddR(k, 1);
        B.d[4][k] = ddR(k, 2);
    }
}

// Surface quantities at a point from node positions (3 per node): base
// vectors, second derivatives h[0] x,uu h[1] x,vv h[2] x,uv, the
// unnormalised normal g3 and its length, the unit normal, the metric
// (a11, a22, a12) and the curvature (b11, b22, b12).
struct Surface {
    double g1[3], g2[3], h[3][3], g3[3], length, n[3], metric[3], curvature[3];
};

void eval_Surface(const BasisDerivs& B, const std::vector<double>& x, Surface& S) {
    for (int c = 0; c < 3; ++c) {
        S.g1[c] = S.g2[c] = S.h[0][c] = S.h[1][c] = S.h[2][c] = 0.0;
    }
    const std::size_t n = B.d[0].size();
    for (std::size_t k = 0; k < n; ++k) {
        const double* X = &x[3 * k];
        for (int c = 0; c < 3; ++c) {
            S.g1[c] += B.d[0][k] * X[c];
            S.g2[c] += B.d[1][k] * X[c];
            S.h[0][c] += B.d[2][k] * X[c];
            S.h[1][c] += B.d[3][k] * X[c];
            S.h[2][c] += B.d[4][k] * X[c];
        }
    }
    cross(S.g1, S.g2, S.g3);
    S.length = std::sqrt(dot(S.g3, S.g3));
    for (int c = 0; c < 3; ++c) S.n[c] = S.g3[c] / S.length;
    S.metric[0] = dot(S.g1, S.g1);
    S.metric[1] = dot(S.g2, S.g2);
    S.metric[2] = dot(S.g1, S.g2);
    for (int a = 0; a < 3; ++a) S.curvature[a] = dot(S.h[a], S.n);
}

// The matrix T (row-major) from curvilinear strain components (11, 22, 12)
// to Cartesian ones (11, 22, 2 x 12) in the frame e1 = g1/|g1|,
// e2 = g^2/|g^2| of the surface S.
void transformation(const Surface& S, double T[9]) {
    const double a11 = S.metric[0], a22 = S.metric[1], a12 = S.metric[2];
    const double det = a11 * a22 - a12 * a12;
    const double i11 = a22 / det, i12 = -a12 / det, i22 = a11 / det;
    double G1[3], G2[3], e1[3], e2[3];
    for (int c = 0; c < 3; ++c) {
        G1[c] = i11 * S.g1[c] + i12 * S.g2[c];
        G2[c] = i12 * S.g1[c] + i22 * S.g2[c];
    }
    const double l1 = std::sqrt(a11), l2 = std::sqrt(dot(G2, G2));
    for (int c = 0; c < 3; ++c) {
        e1[c] = S.g1[c] / l1;
        e2[c] = G2[c] / l2;
    }
    const double c11 = dot(e1, G1), c12 = dot(e1, G2), c21 = dot(e2, G1), c22 = dot(e2, G2);
    T[0] = c11 * c11;
    T[1] = c12 * c12;
    T[2] = 2.0 * c11 * c12;
    T[3] = c21 * c21;
    T[4] = c22 * c22;
    T[5] = 2.0 * c21 * c22;
    T[6] = 2.0 * c11 * c21;
    T[7] = 2.0 * c12 * c22;
    T[8] = 2.0 * (c11 * c22 + c12 * c21);
}

inline void mat_Vec(const double M[9], const double v[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = M[3 * i] * v[0] + M[3 * i + 1] * v[1] + M[3 * i + 2] * v[2];
}

inline void mat_T_Vec(const double M[9], const double v[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = M[i] * v[0] + M[3 + i] * v[1] + M[6 + i] * v[2];
}

}  // namespace

ElementShell_NURBS_KL::ElementShell_NURBS_KL(int id, Part* element_part, std::vector<Node*> element_nodes,
                                             MaterialBasis* element_material, PropertyShell_NURBS_KL* prop,
                                             Nurbs2D* refined_patch, int knot_u, int knot_v, double factor)
    : ElementBasis(id, element_part, element_nodes, element_material),
      patch(refined_patch),
      property(prop),
      strip_factor(factor),
      span_u(knot_u),
      span_v(knot_v) {
    const std::vector<int> dof_types = {DISP_X, DISP_Y, DISP_Z};
    for (Node* node : nodes) node->add_Dofs(dof_types);
    discretization_type = 18;
    if (material->is_Nonlinear())
        OLVEX_FAIL_LINES("Error in ElementShell_NURBS_KL::ElementShell_NURBS_KL:",
                         "ElementShellNURBS_KL is only able to handle linear materials!!!");
    eval_pts.push_back(nullptr);
    if (!property->has_Thickness()) {
        OLVEX_FAIL_LINES("Error in ElementShellNURBS_KL::ElementShellNURBS_KL:",
                         olvex_log::format("No thickness for element %d specified", ID));
    }
    // The rules the property hands out must exist: a missing one would be
    // empty and integrate everything to zero.
    const bool full = property->get_IntRule_Type() == "FULL";
    const int counts[2] = {full ? patch->get_P_Deg() + 1 : property->get_Gauss_U(),
                           full ? patch->get_Q_Deg() + 1 : property->get_Gauss_V()};
    for (int count : counts)
        if (!has_Gauss_Rule(count)) {
            OLVEX_FAIL_LINES(
                "Error in ElementShellNURBS_KL::ElementShellNURBS_KL:",
                olvex_log::format(
                    "EL-PROP %d (SHELL_NURBS_KL): no Gauss rule of %d points for element %d (1 to 10 or 15 points)",
                    property->get_ID(), count, ID));
        }
}

// ---------------------------------------------------------------- refusals

void ElementShell_NURBS_KL::calc_Geo_Nln_Stiff_Mass(Matrix&, Matrix&, Vector&, int) {
    OLVEX_FAIL_LINES("Error in ElementShell_NURBS_KL::calc_Geo_Nln_Stiff_Mass:",
                     "is not yet defined for this special element!");
}

void ElementShell_NURBS_KL::calc_Geo_Lin_Stiff_Mass(Matrix&, Matrix&, int) {
    OLVEX_FAIL_LINES("Error in ElementShell_NURBS_KL::calc_Geo_Lin_Stiff_Mass:",
                     "is not yet defined for this special element!");
}

void ElementShell_NURBS_KL::calc_And_Ass_Complete_Load(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("Error in ElementShell_NURBS_KL::calc_And_Ass_Complete_Load:",
                     "This load is not yet defined for this special element!");
}

void ElementShell_NURBS_KL::calc_Load_Temperature(ElementLoadBasis*, Vector&) {
    OLVEX_FAIL_LINES("Error in ElementShell_NURBS_KL::calc_Load_Temperature:",
                     "ElementElementShell_NURBS_KL::calc_Load_Temperature:", "Load-type is not available yet.");
}

NumIntRule* ElementShell_NURBS_KL::get_IntRule(int, int) {
    // One line, with no heading above it.
    OLVEX_FAIL_LINES("Function get_IntRule() is not yet defined for this element type!");
}

// ---------------------------------------------------------------- interface

void ElementShell_NURBS_KL::get_Dof_Types(std::vector<int>& dof_types) { dof_types = {DISP_X, DISP_Y, DISP_Z}; }

int ElementShell_NURBS_KL::get_Prop_ID() { return property->get_ID(); }

void ElementShell_NURBS_KL::get_Span_Points(std::vector<double>& u, std::vector<double>& wu, std::vector<double>& v,
                                            std::vector<double>& wv) {
    std::vector<NumIntRule*> rules;
    property->get_updated_IntRule(rules, patch->get_P_Deg(), patch->get_Q_Deg());
    const NurbsVector U = patch->get_Knot_Vector_U();
    const NurbsVector V = patch->get_Knot_Vector_V();
    auto fill = [&rules](int r, double a, double b, std::vector<double>& t, std::vector<double>& w) {
        boost::numeric::ublas::matrix<double> points;
        boost::numeric::ublas::vector<double> weights;
        int count = 0;
        rules[static_cast<std::size_t>(r)]->get_Points_And_Weights(points, weights, count);
        t.resize(static_cast<std::size_t>(count));
        w.resize(static_cast<std::size_t>(count));
        for (int g = 0; g < count; ++g) {
            t[static_cast<std::size_t>(g)] = 0.5 * ((b - a) * points(g, 0) + (b + a));
            w[static_cast<std::size_t>(g)] = 0.5 * (b - a) * weights(g);
        }
    };
    fill(0, U(span_u), U(span_u + 1), u, wu);
    fill(1, V(span_v), V(span_v + 1), v, wv);
}

void ElementShell_NURBS_KL::material_Matrices(double Dm[9], double Db[9]) const {
    const double nu = material->get_Eng_Constant("Nu");
    const double t = property->get_Thickness();
    const double E = material->get_Eng_Constant("E");
    const double D0[9] = {1.0, nu, 0.0, nu, 1.0, 0.0, 0.0, 0.0, 0.5 * (1.0 - nu)};
    const double membrane = E * t / (1.0 - nu * nu);
    const double bending = E * t * t * t / (12.0 * (1.0 - nu * nu));
    for (int k = 0; k < 9; ++k) {
        Dm[k] = strip_factor > 0.0 ? 0.0 : membrane * D0[k];
        Db[k] = strip_factor > 0.0 ? 0.0 : bending * D0[k];
    }
    if (strip_factor > 0.0) Db[0] = strip_factor * bending;
}

std::vector<double> ElementShell_NURBS_KL::positions(bool current) const {
    std::vector<double> x(3 * nodes.size());
    const std::vector<int> dof_types = {DISP_X, DISP_Y, DISP_Z};
    Vector d;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const Node* node = nodes[k];
        x[3 * k] = node->get_X();
        x[3 * k + 1] = node->get_Y();
        x[3 * k + 2] = node->get_Z();
        if (!current) continue;
        // A node without displacement results stands where it was built.
        if (!nodes[k]->get_Dof_Results(1, dof_types, d)) continue;
        for (int c = 0; c < 3; ++c) x[3 * k + c] += d(c);
    }
    return x;
}

// ---------------------------------------------------------------- stiffness

void ElementShell_NURBS_KL::calc_Geo_Lin_Stiff(Matrix& K) { integrate_Stiffness(K, nullptr, false); }

void ElementShell_NURBS_KL::calc_Geo_Nln_Stiff(Matrix& K, Vector& F_int) { integrate_Stiffness(K, &F_int, true); }

void ElementShell_NURBS_KL::integrate_Stiffness(Matrix& K, Vector* F_int, bool nonlinear) {
    double Dm[9], Db[9];
    material_Matrices(Dm, Db);
    const std::size_t nd = 3 * nodes.size();
    K.resize(nd, nd, false);
    K.clear();
    if (F_int) {
        F_int->resize(nd, false);
        F_int->clear();
    }
    std::vector<double> pu, wu, pv, wv;
    get_Span_Points(pu, wu, pv, wv);
    const std::vector<double> X = positions(false);
    const std::vector<double> x = nonlinear ? positions(true) : X;
    PointWork w;
    for (std::size_t jv = 0; jv < pv.size(); ++jv)
        for (std::size_t iu = 0; iu < pu.size(); ++iu) {
            if (nonlinear)
                comp_Nln_Stiff_At_Point(w, pu[iu], pv[jv], Dm, Db, X, x);
            else
                comp_Lin_Stiff_At_Point(w, pu[iu], pv[jv], Dm, Db, X);
            const double weight = wu[iu] * wv[jv];
            for (std::size_t r = 0; r < nd; ++r)
                for (std::size_t c = r; c < nd; ++c) K(r, c) += weight * w.Kp[r * nd + c];
            if (F_int)
                for (std::size_t r = 0; r < nd; ++r) (*F_int)(r) += weight * w.fp[r];
        }
    for (std::size_t r = 0; r < nd; ++r)
        for (std::size_t c = 0; c < r; ++c) K(r, c) = K(c, r);
}

void ElementShell_NURBS_KL::comp_Lin_Stiff_At_Point(PointWork& w, double u, double v, const double Dm[9],
                                                    const double Db[9], const std::vector<double>& X) {
    comp_Stiff_At_Point(w, u, v, Dm, Db, X, X, false);
}

void ElementShell_NURBS_KL::comp_Nln_Stiff_At_Point(PointWork& w, double u, double v, const double Dm[9],
                                                    const double Db[9], const std::vector<double>& X,
                                                    const std::vector<double>& x) {
    comp_Stiff_At_Point(w, u, v, Dm, Db, X, x, true);
}

void ElementShell_NURBS_KL::comp_Stiff_At_Point(PointWork& w, double u, double v, const double Dm[9],
                                                const double Db[9], const std::vector<double>& X,
                                                const std::vector<double>& x, bool nonlinear) {
    const std::size_t nn = nodes.size(), nd = 3 * nn;
    // Operators (3 x nd, row-major by strain component), their products with
    // the material matrices, and the normal variations.
    std::vector<double>& Bm = w.Bm;
    std::vector<double>& Bb = w.Bb;
    std::vector<double>& DBm = w.DBm;
    std::vector<double>& DBb = w.DBb;
    std::vector<double>& g3p = w.g3p;
    std::vector<double>& np = w.np;
    std::vector<double>& s = w.s;
    std::vector<double>& q = w.q;
    std::vector<double>& Kp = w.Kp;
    for (std::vector<double>* a : {&Bm, &Bb, &DBm, &DBb, &g3p, &np}) a->assign(3 * nd, 0.0);
    s.assign(nd, 0.0);
    q.assign(nd, 0.0);
    Kp.assign(nd * nd, 0.0);
    w.fp.assign(nd, 0.0);
    BasisDerivs B;
    Surface ref, cur;
    eval_Derivs(*patch, span_u, span_v, u, v, B);
    eval_Surface(B, X, ref);
    if (nonlinear)
        eval_Surface(B, x, cur);
    else
        cur = ref;
    double T[9];
    transformation(ref, T);
    const double dA = ref.length;

    // Strains and resultants.
    double e_c[3], k_c[3], eps[3], kap[3], nf[3], m[3];
    for (int a = 0; a < 3; ++a) {
        e_c[a] = 0.5 * (cur.metric[a] - ref.metric[a]);
        k_c[a] = cur.curvature[a] - ref.curvature[a];
    }
    mat_Vec(T, e_c, eps);
    mat_Vec(T, k_c, kap);
    mat_Vec(Dm, eps, nf);
    mat_Vec(Db, kap, m);

    // First variations.
    const double L = cur.length;
    for (std::size_t k = 0; k < nn; ++k) {
        const double Ru = B.d[0][k], Rv = B.d[1][k];
        for (int d = 0; d < 3; ++d) {
            const std::size_t r = 3 * k + static_cast<std::size_t>(d);
            const double ec[3] = {Ru * cur.g1[d], Rv * cur.g2[d], 0.5 * (Rv * cur.g1[d] + Ru * cur.g2[d])};
            double em[3];
            mat_Vec(T, ec, em);
            // g3' = R,u (e_d x g2) + R,v (g1 x e_d)
            double e_d[3] = {0.0, 0.0, 0.0};
            e_d[d] = 1.0;
            double a1[3], a2[3];
            cross(e_d, cur.g2, a1);
            cross(cur.g1, e_d, a2);
            double* gp = &g3p[3 * r];
            for (int c = 0; c < 3; ++c) gp[c] = Ru * a1[c] + Rv * a2[c];
            s[r] = dot(cur.g3, gp);
            double* n1 = &np[3 * r];
            for (int c = 0; c < 3; ++c) n1[c] = gp[c] / L - cur.g3[c] * s[r] / (L * L * L);
            const double kc[3] = {B.d[2][k] * cur.n[d] + dot(cur.h[0], n1),
                                  B.d[3][k] * cur.n[d] + dot(cur.h[1], n1),
                                  B.d[4][k] * cur.n[d] + dot(cur.h[2], n1)};
            double kb[3];
            mat_Vec(T, kc, kb);
            for (int a = 0; a < 3; ++a) {
                Bm[a * nd + r] = em[a];
                Bb[a * nd + r] = kb[a];
            }
        }
    }
    for (std::size_t r = 0; r < nd; ++r)
        for (int a = 0; a < 3; ++a) {
            DBm[a * nd + r] = Dm[3 * a] * Bm[r] + Dm[3 * a + 1] * Bm[nd + r] + Dm[3 * a + 2] * Bm[2 * nd + r];
            DBb[a * nd + r] = Db[3 * a] * Bb[r] + Db[3 * a + 1] * Bb[nd + r] + Db[3 * a + 2] * Bb[2 * nd + r];
        }
    // Material part, upper triangle.
    for (std::size_t r = 0; r < nd; ++r)
        for (std::size_t c = r; c < nd; ++c) {
            double v = 0.0;
            for (int a = 0; a < 3; ++a)
                v += Bm[a * nd + r] * DBm[a * nd + c] + Bb[a * nd + r] * DBb[a * nd + c];
            Kp[r * nd + c] = dA * v;
        }

    if (nonlinear) {
        // Internal forces.
        for (std::size_t r = 0; r < nd; ++r) {
            double v = 0.0;
            for (int a = 0; a < 3; ++a) v += Bm[a * nd + r] * nf[a] + Bb[a * nd + r] * m[a];
            w.fp[r] = dA * v;
        }
        // Geometric part: the resultants times the second variations
        // of the Cartesian strains, i.e. the curvilinear resultants
        // T^T nf and T^T m times those of the curvilinear strains.
        double nt[3], mt[3], hm[3];
        mat_T_Vec(T, nf, nt);
        mat_T_Vec(T, m, mt);
        for (int c = 0; c < 3; ++c) hm[c] = mt[0] * cur.h[0][c] + mt[1] * cur.h[1][c] + mt[2] * cur.h[2][c];
        for (std::size_t r = 0; r < nd; ++r) q[r] = dot(hm, &g3p[3 * r]);
        const double hg3 = dot(hm, cur.g3);
        const double L3 = L * L * L, L5 = L3 * L * L;
        for (std::size_t k = 0; k < nn; ++k)
            for (int d = 0; d < 3; ++d) {
                const std::size_t r = 3 * k + static_cast<std::size_t>(d);
                for (std::size_t l = 0; l < nn; ++l)
                    for (int e = 0; e < 3; ++e) {
                        const std::size_t c = 3 * l + static_cast<std::size_t>(e);
                        if (c < r) continue;
                        double v = 0.0;
                        if (d == e)
                            v += nt[0] * B.d[0][k] * B.d[0][l] + nt[1] * B.d[1][k] * B.d[1][l] +
                                 nt[2] * 0.5 * (B.d[1][k] * B.d[0][l] + B.d[0][k] * B.d[1][l]);
                        // Curvature: R_k,a n'_s[d] + R_l,a n'_r[e] + h_a . n''_rs
                        for (int a = 0; a < 3; ++a)
                            v += mt[a] * (B.d[2 + a][k] * np[3 * c + d] + B.d[2 + a][l] * np[3 * r + e]);
                        // g3'' = (R_k,u R_l,v - R_l,u R_k,v) (e_d x e_e)
                        double hm_g3pp = 0.0, g3_g3pp = 0.0;
                        if (d != e) {
                            const int f = 3 - d - e;
                            const double sign = ((e - d + 3) % 3 == 1) ? 1.0 : -1.0;
                            const double twist = sign * (B.d[0][k] * B.d[1][l] - B.d[0][l] * B.d[1][k]);
                            hm_g3pp = twist * hm[f];
                            g3_g3pp = twist * cur.g3[f];
                        }
                        const double cc = -(g3_g3pp + dot(&g3p[3 * r], &g3p[3 * c])) / L3 +
                                          3.0 * s[r] * s[c] / L5;
                        v += hm_g3pp / L - (q[r] * s[c] + q[c] * s[r]) / L3 + cc * hg3;
                        Kp[r * nd + c] += dA * v;
                    }
            }
    }
}

// ---------------------------------------------------------------- area and mass

void ElementShell_NURBS_KL::comp_Area_Weights_Act(double u, double v, const std::vector<double>& x,
                                                  double normal[3], NurbsMatrix& W) const {
    BasisDerivs B;
    Surface S;
    eval_Derivs(*patch, span_u, span_v, u, v, B);
    eval_Surface(B, x, S);
    W = patch->eval_Shape_Functions(span_u, span_v, u, v);
    W *= S.length;
    for (int c = 0; c < 3; ++c) normal[c] = S.n[c];
}

void ElementShell_NURBS_KL::comp_Area_Weights_Act(double u, double v, Vector3& normal, Matrix& W) {
    double n[3];
    NurbsMatrix A;
    comp_Area_Weights_Act(u, v, positions(true), n, A);
    W = A;
    for (int c = 0; c < 3; ++c) normal(c) = n[c];
}

double ElementShell_NURBS_KL::integrate_Area(bool current) {
    std::vector<double> pu, wu, pv, wv;
    get_Span_Points(pu, wu, pv, wv);
    const std::vector<double> x = positions(current);
    double area = 0.0, normal[3];
    NurbsMatrix W;
    for (std::size_t jv = 0; jv < pv.size(); ++jv)
        for (std::size_t iu = 0; iu < pu.size(); ++iu) {
            comp_Area_Weights_Act(pu[iu], pv[jv], x, normal, W);
            double sum = 0.0;
            for (std::size_t a = 0; a < W.size1(); ++a)
                for (std::size_t b = 0; b < W.size2(); ++b) sum += W(a, b);
            area += wu[iu] * wv[jv] * sum;
        }
    return area;
}

double ElementShell_NURBS_KL::comp_Dimension_Disc_Element_Ref() { return integrate_Area(true); }

double ElementShell_NURBS_KL::comp_Area_Ref() { return integrate_Area(false); }

double ElementShell_NURBS_KL::comp_Mass() {
    return material->get_Eng_Constant("Rho") * property->get_Thickness() * comp_Area_Ref();
}

// ---------------------------------------------------------------- loads

void ElementShell_NURBS_KL::calc_Load(int kind, Vector3 direction, double value, Vector& f, bool reference) {
    if (kind < 0 || kind > 2) {
        OLVEX_FAIL_LINES("Error in ElementShell_NURBS_KL::calc_Load:",
                         olvex_log::format("%d is not yet defined for area load!", kind));
    }
    const int p = patch->get_P_Deg(), q = patch->get_Q_Deg();
    const double length = std::sqrt(direction(0) * direction(0) + direction(1) * direction(1) +
                                    direction(2) * direction(2));
    // A zero direction (never made by the loads, which refuse it) loads nothing.
    double dir[3] = {0.0, 0.0, 0.0};
    if (length > 0.0)
        for (int c = 0; c < 3; ++c) dir[c] = direction(c) / length;

    std::vector<double> pu, wu, pv, wv;
    get_Span_Points(pu, wu, pv, wv);
    const std::vector<double> x = positions(!reference);
    f.resize(3 * nodes.size(), false);
    f.clear();
    double n[3];
    NurbsMatrix W;
    for (std::size_t jv = 0; jv < pv.size(); ++jv)
        for (std::size_t iu = 0; iu < pu.size(); ++iu) {
            comp_Area_Weights_Act(pu[iu], pv[jv], x, n, W);
            const double scale = value * wu[iu] * wv[jv];
            double v[3];
            if (kind == 2) {
                for (int c = 0; c < 3; ++c) v[c] = n[c];
            } else if (kind == 1) {
                for (int c = 0; c < 3; ++c) v[c] = dir[c];
            } else {
                // Along the direction, per area projected normal to it,
                // whatever the orientation of the parametrisation.
                const double projected = std::fabs(dot(dir, n));
                for (int c = 0; c < 3; ++c) v[c] = projected * dir[c];
            }
            for (int b = 0; b <= q; ++b)
                for (int a = 0; a <= p; ++a) {
                    const std::size_t node = static_cast<std::size_t>(b * (p + 1) + a);
                    const double share = scale * W(a, b);
                    for (int c = 0; c < 3; ++c) f(3 * node + c) += share * v[c];
                }
        }
}

namespace {
ElementLoadGeneralDirected* directed(ElementLoadBasis* load, const char* operation) {
    ElementLoadGeneralDirected* d = dynamic_cast<ElementLoadGeneralDirected*>(load);
    if (!d) {
        OLVEX_FAIL_LINES(olvex_log::format("Error in ElementShell_NURBS_KL::%s:", operation),
                         "The load carries no direction and value!");
    }
    return d;
}
}  // namespace

void ElementShell_NURBS_KL::calc_Load_Pres(ElementLoadBasis* load, Vector& f) {
    Vector3 direction = boost::numeric::ublas::zero_vector<double>(3);
    double value = 0.0;
    directed(load, "calc_Load_Pres")->get_Load_Values(direction, value);
    calc_Load(load->get_Load_Type(), direction, value, f);
}

void ElementShell_NURBS_KL::calc_Load_Pres_Undeformed(ElementLoadBasis* load, Vector& f) {
    Vector3 direction = boost::numeric::ublas::zero_vector<double>(3);
    double value = 0.0;
    directed(load, "calc_Load_Pres")->get_Load_Values(direction, value);
    calc_Load(load->get_Load_Type(), direction, value, f, true);
}

void ElementShell_NURBS_KL::calc_Load_Snow(ElementLoadBasis* load, Vector& f) {
    Vector3 direction = boost::numeric::ublas::zero_vector<double>(3);
    double value = 0.0;
    directed(load, "calc_Load_Snow")->get_Load_Values(direction, value);
    calc_Load(load->get_Load_Type(), direction, value, f);
}

void ElementShell_NURBS_KL::calc_Load_Dead(ElementLoadBasis* load, Vector& f) {
    Vector3 direction = boost::numeric::ublas::zero_vector<double>(3);
    double value = 0.0;
    directed(load, "calc_Load_Dead")->get_Load_Values(direction, value);
    calc_Load(load->get_Load_Type(), direction, value, f);
}

// ---------------------------------------------------------------- nodal normal

ElementBasis::Vector3 ElementShell_NURBS_KL::get_Node_Normal(Node* node, bool& valid) {
    valid = true;
    const int p = patch->get_P_Deg(), q = patch->get_Q_Deg();
    int iu = -1, iv = -1;
    for (int b = 0; b <= q && iu < 0; ++b)
        for (int a = 0; a <= p; ++a)
            if (nodes[static_cast<std::size_t>(b * (p + 1) + a)]->get_ID() == node->get_ID()) {
                iu = span_u - p + a;
                iv = span_v - q + b;
                break;
            }
    if (iu < 0)
        OLVEX_FAIL_LINES("Error in ElementShell_NURBS_KL::get_Node_Normal:",
                         "Function 'ElementShell_NURBS_KL::get_Node_Normal'", "Node does not belong to this element.");
    const Nurbs2D::CtrlNet net = patch->get_Ctrl_Net();
    const int n = patch->get_N_Ctrl(), m = patch->get_M_Ctrl();
    const double X[3] = {node->get_X(), node->get_Y(), node->get_Z()};
    auto edge = [&](int i, int j, double out[3]) {
        const CtrlPt* c = net[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
        out[0] = c->x - X[0];
        out[1] = c->y - X[1];
        out[2] = c->z - X[2];
    };
    // Edges to (u+1, v), (u, v+1), (u-1, v), (u, v-1) where they exist; the
    // sum of the cross products of consecutive edges. Each product is taken
    // in the order that gives g_u x g_v: at the corner u = 0, v = last the
    // pair is (u+1, v), (u, v-1), whose product points the other way.
    double s[4][3];
    int count = 0;
    if (iu < n) edge(iu + 1, iv, s[count++]);
    if (iv < m) edge(iu, iv + 1, s[count++]);
    if (iu > 0) edge(iu - 1, iv, s[count++]);
    if (iv > 0) edge(iu, iv - 1, s[count++]);
    double sum[3] = {0.0, 0.0, 0.0};
    const bool flipped = iu == 0 && iv == m && count == 2;
    for (int k = 0; k + 1 < count; ++k) {
        double c[3];
        if (flipped)
            cross(s[k + 1], s[k], c);
        else
            cross(s[k], s[k + 1], c);
        for (int j = 0; j < 3; ++j) sum[j] += c[j];
    }
    const double length = std::sqrt(dot(sum, sum));
    Vector3 normal;
    for (int j = 0; j < 3; ++j) normal(j) = sum[j] / length;
    return normal;
}
