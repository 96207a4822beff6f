// The edge-smoothed membrane strain of a director-shell triangle: reference
// data, the strains of the edge domains with their derivatives, and the
// initial-stress matrix (see ElementShell8_smoothing.h).

#include "fem_kernel/elements/shell8/ElementShell8_smoothing.h"

#include <cmath>
#include <cstring>

namespace {

// The nodes of triangle t in the node set: t = 0 is e itself, t = 1 + k the
// neighbour across edge k (the edge's nodes, then its opposite node).
void triangle_Nodes(int t, int nodes[3]) {
    if (t == 0) {
        nodes[0] = 0;
        nodes[1] = 1;
        nodes[2] = 2;
        return;
    }
    const int k = t - 1;
    nodes[0] = k;
    nodes[1] = (k + 1) % 3;
    nodes[2] = 3 + k;
}

double dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Reference base B_a = X_a - X_0 of a triangle (rows: a = 0, 1).
void reference_Base(const double X[kS8SmoothNodes][3], const int nodes[3], double B[2][3]) {
    for (int i = 0; i < 3; ++i) {
        B[0][i] = X[nodes[1]][i] - X[nodes[0]][i];
        B[1][i] = X[nodes[2]][i] - X[nodes[0]][i];
    }
}

// |B_0 x B_1|.
double cross_Norm(const double B[2][3]) {
    const double c[3] = {B[0][1] * B[1][2] - B[0][2] * B[1][1], B[0][2] * B[1][0] - B[0][0] * B[1][2],
                         B[0][0] * B[1][1] - B[0][1] * B[1][0]};
    return std::sqrt(dot3(c, c));
}

// The element's limit of a degenerate mid-surface, |a1 x a2|.
constexpr double kDegenerate = 1e-14;

// Tensor components (E_11, E_12, E_22) of a triangle's Green-Lagrange
// strain at the displacements u (null: zero) and, with `dE`, their
// derivatives with respect to the displacements of its three nodes
// (dE[c][node][i]). The changes d_a of the base vectors are differences of
// displacements, so that the strain is not a difference of nearly equal
// metrics.
void triangle_Strain(const double X[kS8SmoothNodes][3], const int nodes[3], const double* u, double E[3],
                     double (*dE)[3][3]) {
    double B[2][3], d[2][3] = {{0, 0, 0}, {0, 0, 0}};
    reference_Base(X, nodes, B);
    if (u) {
        const double* u0 = u + 6 * nodes[0];
        const double* u1 = u + 6 * nodes[1];
        const double* u2 = u + 6 * nodes[2];
        for (int i = 0; i < 3; ++i) {
            d[0][i] = u1[i] - u0[i];
            d[1][i] = u2[i] - u0[i];
        }
    }
    E[0] = dot3(B[0], d[0]) + 0.5 * dot3(d[0], d[0]);
    E[1] = 0.5 * (dot3(B[0], d[1]) + dot3(d[0], B[1]) + dot3(d[0], d[1]));
    E[2] = dot3(B[1], d[1]) + 0.5 * dot3(d[1], d[1]);
    if (!dE) return;
    // dE_ab / du_I = (D_bI a_a + D_aI a_b) / 2 with the current base
    // a = B + d and D_1 = (-1, 1, 0), D_2 = (-1, 0, 1) over the nodes.
    for (int i = 0; i < 3; ++i) {
        const double a1 = B[0][i] + d[0][i], a2 = B[1][i] + d[1][i];
        dE[0][0][i] = -a1;
        dE[0][1][i] = a1;
        dE[0][2][i] = 0.0;
        dE[1][0][i] = -0.5 * (a1 + a2);
        dE[1][1][i] = 0.5 * a2;
        dE[1][2][i] = 0.5 * a1;
        dE[2][0][i] = -a2;
        dE[2][1][i] = 0.0;
        dE[2][2][i] = a2;
    }
}

}  // namespace

bool s8_smoothing_geometry(const double X[kS8SmoothNodes][3], const bool present[3], S8SmoothingGeometry& g, int& which,
                           S8SmoothingTransfer transfer) {
    std::memset(&g, 0, sizeof(g));
    which = -2;
    for (int k = 0; k < 3; ++k) g.present[k] = present[k];
    for (int n = 0; n < kS8SmoothNodes; ++n)
        if (n < 3 || present[n - 3])
            for (int i = 0; i < 3; ++i) g.X[n][i] = X[n][i];

    int nodes[3];
    triangle_Nodes(0, nodes);
    double A[2][3];
    reference_Base(g.X, nodes, A);
    const double own = cross_Norm(A);
    if (!(own > kDegenerate)) {
        which = -1;
        return false;
    }
    g.area_own = 0.5 * own;

    for (int k = 0; k < 3; ++k) {
        if (!present[k]) {
            g.own_weight[k] = 1.0;
            continue;
        }
        triangle_Nodes(1 + k, nodes);
        double B[2][3];
        reference_Base(g.X, nodes, B);
        const double cross = cross_Norm(B);
        if (!(cross > kDegenerate)) {
            which = k;
            return false;
        }
        g.area_neighbour[k] = 0.5 * cross;
        const double total = g.area_own + g.area_neighbour[k];
        g.own_weight[k] = g.area_own / total;
        const double weight = g.area_neighbour[k] / total;

        // Contravariant base of the neighbour: B^a = M^ab B_b with the
        // inverse M of its metric M_ab = B_a . B_b (det M = |B_1 x B_2|^2).
        const double m11 = dot3(B[0], B[0]), m12 = dot3(B[0], B[1]), m22 = dot3(B[1], B[1]);
        const double det = cross * cross;
        const double inv[2][2] = {{m22 / det, -m12 / det}, {-m12 / det, m11 / det}};
        double C[2][3];
        for (int a = 0; a < 2; ++a)
            for (int i = 0; i < 3; ++i) C[a][i] = inv[a][0] * B[0][i] + inv[a][1] * B[1][i];
        if (transfer == S8SmoothingTransfer::kUnfolding) {
            // Turn the neighbour about the shared edge into e's plane: the
            // edge direction t stays, the neighbour's in-plane normal to the
            // edge (towards its opposite node) becomes e's (away from e).
            double t[3], mn[3], me[3];
            const double length = std::sqrt(dot3(B[0], B[0]));
            for (int i = 0; i < 3; ++i) t[i] = B[0][i] / length;
            double v[3];
            const int o = (k + 2) % 3;
            for (int i = 0; i < 3; ++i) v[i] = g.X[o][i] - g.X[k][i];
            const double bt = dot3(B[1], t), vt = dot3(v, t);
            for (int i = 0; i < 3; ++i) {
                mn[i] = B[1][i] - bt * t[i];
                me[i] = vt * t[i] - v[i];
            }
            const double ln = std::sqrt(dot3(mn, mn)), le = std::sqrt(dot3(me, me));
            for (int i = 0; i < 3; ++i) {
                mn[i] /= ln;
                me[i] /= le;
            }
            for (int a = 0; a < 2; ++a) {
                const double along = dot3(C[a], t), across = dot3(C[a], mn);
                for (int i = 0; i < 3; ++i) C[a][i] = along * t[i] + across * me[i];
            }
        }
        // T_ca = A_c . B^a (the neighbour's contravariant base, turned when
        // unfolding).
        double T[2][2];
        for (int c = 0; c < 2; ++c)
            for (int a = 0; a < 2; ++a) T[c][a] = dot3(A[c], C[a]);
        // E'_cd = T_ca E_ab T_db over the components (11, 12, 22) of E, rows
        // E'_11, 2 E'_12, E'_22, times the neighbour's weight.
        double(*Q)[3] = g.Q[k];
        Q[0][0] = T[0][0] * T[0][0];
        Q[0][1] = 2.0 * T[0][0] * T[0][1];
        Q[0][2] = T[0][1] * T[0][1];
        Q[1][0] = 2.0 * T[0][0] * T[1][0];
        Q[1][1] = 2.0 * (T[0][0] * T[1][1] + T[0][1] * T[1][0]);
        Q[1][2] = 2.0 * T[0][1] * T[1][1];
        Q[2][0] = T[1][0] * T[1][0];
        Q[2][1] = 2.0 * T[1][0] * T[1][1];
        Q[2][2] = T[1][1] * T[1][1];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) Q[i][j] *= weight;
    }
    which = -2;
    return true;
}

void s8_smoothed_membrane_domains(const S8SmoothingGeometry& g, const double* u, bool with_derivative,
                                  S8SmoothedMembrane& m) {
    int nodes[3];
    triangle_Nodes(0, nodes);
    double Ee[3], dEe[3][3][3];
    triangle_Strain(g.X, nodes, u, Ee, with_derivative ? dEe : nullptr);
    // e's rows: E11, 2 E12, E22.
    const double rows_e[3] = {Ee[0], 2.0 * Ee[1], Ee[2]};
    if (with_derivative) std::memset(m.B, 0, sizeof(m.B));

    for (int k = 0; k < 3; ++k) {
        const double w = g.own_weight[k];
        for (int r = 0; r < 3; ++r) m.E[k][r] = w * rows_e[r];
        if (with_derivative)
            for (int r = 0; r < 3; ++r) {
                const double f = r == 1 ? 2.0 * w : w;
                for (int n = 0; n < 3; ++n)
                    for (int i = 0; i < 3; ++i) m.B[k][r][6 * n + i] = f * dEe[r][n][i];
            }
        if (!g.present[k]) continue;

        triangle_Nodes(1 + k, nodes);
        double En[3], dEn[3][3][3];
        triangle_Strain(g.X, nodes, u, En, with_derivative ? dEn : nullptr);
        const double(*Q)[3] = g.Q[k];
        for (int r = 0; r < 3; ++r) m.E[k][r] += Q[r][0] * En[0] + Q[r][1] * En[1] + Q[r][2] * En[2];
        if (with_derivative)
            for (int r = 0; r < 3; ++r)
                for (int n = 0; n < 3; ++n)
                    for (int i = 0; i < 3; ++i)
                        m.B[k][r][6 * nodes[n] + i] +=
                            Q[r][0] * dEn[0][n][i] + Q[r][1] * dEn[1][n][i] + Q[r][2] * dEn[2][n][i];
    }
}

void s8_smoothing_factors(double r, double s, double L[3]) {
    L[0] = 1.0 - 2.0 * s;
    L[1] = 2.0 * (r + s) - 1.0;
    L[2] = 1.0 - 2.0 * r;
}

void s8_smoothed_membrane_at(const S8SmoothedMembrane& m, double r, double s, double E[3], double (*B)[kS8SmoothDofs]) {
    double L[3];
    s8_smoothing_factors(r, s, L);
    for (int row = 0; row < 3; ++row) E[row] = L[0] * m.E[0][row] + L[1] * m.E[1][row] + L[2] * m.E[2][row];
    if (!B) return;
    for (int row = 0; row < 3; ++row)
        for (int j = 0; j < kS8SmoothDofs; ++j)
            B[row][j] = L[0] * m.B[0][row][j] + L[1] * m.B[1][row][j] + L[2] * m.B[2][row][j];
}

namespace {

// Adds the second derivative of c . (E_11, E_12, E_22) of triangle t's
// tensor components: d2 E_ab / du_I du_J = (D_aI D_bJ + D_bI D_aJ) / 2 times
// the identity, D_1 = (-1, 1, 0), D_2 = (-1, 0, 1).
void add_Triangle_Hessian(const int nodes[3], const double c[3], double G[kS8SmoothNodes][kS8SmoothNodes]) {
    static const double D[2][3] = {{-1.0, 1.0, 0.0}, {-1.0, 0.0, 1.0}};
    for (int I = 0; I < 3; ++I)
        for (int J = 0; J < 3; ++J)
            G[nodes[I]][nodes[J]] += c[0] * D[0][I] * D[0][J] + 0.5 * c[1] * (D[0][I] * D[1][J] + D[1][I] * D[0][J]) +
                                     c[2] * D[1][I] * D[1][J];
}

}  // namespace

void s8_smoothed_membrane_initial_stress(const S8SmoothingGeometry& g, const double n[3][3],
                                         double G[kS8SmoothNodes][kS8SmoothNodes]) {
    // Coefficients of e's tensor components: its rows are E_11, 2 E_12, E_22.
    double own[3] = {0.0, 0.0, 0.0};
    for (int k = 0; k < 3; ++k) {
        const double w = g.own_weight[k];
        own[0] += w * n[k][0];
        own[1] += 2.0 * w * n[k][1];
        own[2] += w * n[k][2];
    }
    int nodes[3];
    triangle_Nodes(0, nodes);
    add_Triangle_Hessian(nodes, own, G);
    for (int k = 0; k < 3; ++k) {
        if (!g.present[k]) continue;
        // Coefficients of the neighbour's tensor components: Q^T n.
        const double(*Q)[3] = g.Q[k];
        double c[3];
        for (int a = 0; a < 3; ++a) c[a] = Q[0][a] * n[k][0] + Q[1][a] * n[k][1] + Q[2][a] * n[k][2];
        triangle_Nodes(1 + k, nodes);
        add_Triangle_Hessian(nodes, c, G);
    }
}

void s8_smoothing_domain_resultants(double r, double s, double w, const double N[3], double n[3][3]) {
    double L[3];
    s8_smoothing_factors(r, s, L);
    for (int k = 0; k < 3; ++k)
        for (int row = 0; row < 3; ++row) n[k][row] += w * L[k] * N[row];
}
