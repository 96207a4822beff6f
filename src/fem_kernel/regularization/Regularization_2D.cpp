#include "fem_kernel/regularization/Regularization_2D.h"

#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "math/integration/NumIntRule.h"
#include "output/LogSinks.h"

#include <cmath>

namespace ublas = boost::numeric::ublas;
using Matrix = Regularization_2D::Matrix;
using Vector = Regularization_2D::Vector;

namespace {

struct V3 {
    double x[3];
    double operator[](int i) const { return x[i]; }
};

V3 make(double a, double b, double c) { return V3{{a, b, c}}; }
V3 sub(const V3& a, const V3& b) { return make(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }
V3 mid(const V3& a, const V3& b) { return make(0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2])); }
double dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double len(const V3& a) { return std::sqrt(dot(a, a)); }
V3 cross(const V3& a, const V3& b) {
    return make(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
}
V3 scale(const V3& a, double s) { return make(a[0] * s, a[1] * s, a[2] * s); }

V3 node_Coords(const Node* node) { return make(node->get_X(), node->get_Y(), node->get_Z()); }

// n x 2 derivative matrix of the shape functions at (xi, eta).
void shape_Derivs(size_t n, double xi, double eta, double dN[4][2]) {
    if (n == 3) {
        dN[0][0] = -1.0; dN[0][1] = -1.0;
        dN[1][0] = 1.0;  dN[1][1] = 0.0;
        dN[2][0] = 0.0;  dN[2][1] = 1.0;
    } else {
        dN[0][0] = -0.25 * (1.0 - eta); dN[0][1] = -0.25 * (1.0 - xi);
        dN[1][0] = 0.25 * (1.0 - eta);  dN[1][1] = -0.25 * (1.0 + xi);
        dN[2][0] = 0.25 * (1.0 + eta);  dN[2][1] = 0.25 * (1.0 + xi);
        dN[3][0] = -0.25 * (1.0 + eta); dN[3][1] = 0.25 * (1.0 - xi);
    }
}

// The lines that refuse a degenerate template, saying what is degenerate.
olvex_log::Lines degenerate_Lines(int element_id, const char* what) {
    return {"Error in Regularization_2D::calc_Regularization_Stiff_RHS:",
            olvex_log::format("Template of element %d is degenerate (%s). Exit!", element_id, what)};
}

}  // namespace

Regularization_2D::Regularization_2D(ElementBasis* regularized_element, int type, const Matrix& template_matrix)
    : RegularizationBasis(regularized_element), template_type(type), template_coords(template_matrix), cosine(0.0) {
    int_rules[3].push_back(new NumIntRule(1, {1}));
    int_rules[6].push_back(new NumIntRule(2, {2, 2}));
}

Regularization_2D::~Regularization_2D() {}

void Regularization_2D::build_Template() {
    const std::vector<Node*>& nodes = element->get_Nodes();
    const size_t n = nodes.size();
    template_coords = ublas::zero_matrix<double>(3, n);
    cosine = 0.0;
    auto set = [&](size_t a, double x, double y) {
        template_coords(0, a) = x;
        template_coords(1, a) = y;
    };
    if (n == 3) {
        set(0, 0.0, 0.0);
        set(1, 1.0, 0.0);
        set(2, 0.5, 0.866025403);
        return;
    }
    const V3 P1 = node_Coords(nodes[0]), P2 = node_Coords(nodes[1]), P3 = node_Coords(nodes[2]),
             P4 = node_Coords(nodes[3]);
    if (template_type == 0) {
        set(0, -1.0, -1.0);
        set(1, 1.0, -1.0);
        set(2, 1.0, 1.0);
        set(3, -1.0, 1.0);
    } else if (template_type == 1) {
        const double b = len(sub(mid(P2, P3), mid(P1, P4)));
        const double h = len(sub(mid(P1, P2), mid(P3, P4)));
        set(0, 0.0, 0.0);
        set(1, b, 0.0);
        set(2, b, h);
        set(3, 0.0, h);
    } else if (template_type == 2) {
        const V3 e12 = sub(P1, P2), e32 = sub(P3, P2);
        const double d = len(e12), e = len(e32);
        if (d == 0.0 || e == 0.0)
            OLVEX_FAIL_LINES(degenerate_Lines(element->get_ID(), "an edge at node 2 has zero length"));
        cosine = dot(e12, e32) / (d * e);
        set(0, 0.0, 0.0);
        set(1, d, 0.0);
        set(2, d, e);
        set(3, 0.0, e);
    } else {
        OLVEX_FAIL_LINES("Error in Regularization_2D::calc_Regularization_Stiff_RHS:",
                         olvex_log::format("Template type %d of element %d is not known (0, 1 or 2). Exit!",
                                           template_type, element->get_ID()));
    }
}

void Regularization_2D::calc_Regularization_Stiff_RHS(Matrix& K, Vector& R) {
    const std::vector<Node*>& nodes = element->get_Nodes();
    const size_t n = nodes.size();
    K = ublas::zero_matrix<double>(3 * n, 3 * n);
    R = ublas::zero_vector<double>(3 * n);
    int disc_type = 0;
    if (n == 3) {
        disc_type = 3;
    } else if (n == 4) {
        disc_type = 6;
    } else {
        OLVEX_FAIL_LINES("Error in Regularization_2D::calc_Regularization_Stiff_RHS:", "error in regularizaton",
                         "integration rule is not defines for this number of nodes", "Execution stopped!", " ");
    }
    const NumIntRule* rule = int_rules[disc_type].front();

    if (template_coords.size1() == 0) build_Template();
    if (template_coords.size1() != 3 || template_coords.size2() != n) {
        OLVEX_FAIL_LINES(
            "Error in Regularization_2D::calc_Regularization_Stiff_RHS:",
            olvex_log::format("The template of element %d must be 3 x %d, it is %d x %d. Exit!", element->get_ID(),
                              static_cast<int>(n), static_cast<int>(template_coords.size1()),
                              static_cast<int>(template_coords.size2())));
    }

    // Current positions: coordinates plus geometry update (none: zero).
    std::vector<V3> x(n);
    for (size_t a = 0; a < n; ++a) {
        x[a] = node_Coords(nodes[a]);
        Node::Vector upd;
        if (nodes[a]->get_Node_Vector(GEOM_UPD, upd))
            for (int c = 0; c < 3 && static_cast<size_t>(c) < upd.size(); ++c) x[a].x[c] += upd(static_cast<size_t>(c));
    }

    const double c = cosine;
    for (int gp = 0; gp < rule->NumPts; ++gp) {
        const size_t g = static_cast<size_t>(gp);
        const double w = rule->Weights[g];
        double dN[4][2];
        shape_Derivs(n, rule->Points[g][0], rule->Points[g][1], dN);
        V3 A[2] = {make(0, 0, 0), make(0, 0, 0)}, gv[2] = {make(0, 0, 0), make(0, 0, 0)};
        for (int al = 0; al < 2; ++al)
            for (size_t a = 0; a < n; ++a)
                for (int i = 0; i < 3; ++i) {
                    A[al].x[i] += template_coords(static_cast<size_t>(i), a) * dN[a][al];
                    gv[al].x[i] += x[a][i] * dN[a][al];
                }
        const double M00 = dot(A[0], A[0]), M01 = dot(A[0], A[1]), M11 = dot(A[1], A[1]);
        const double det = M00 * M11 - M01 * M01;
        const V3 n3 = cross(A[0], A[1]);
        const double dA = len(n3);
        if (!(dA > 0.0) || !(det > 0.0)) OLVEX_FAIL_LINES(degenerate_Lines(element->get_ID(), "zero area"));
        const double inv[2][2] = {{M11 / det, -M01 / det}, {-M01 / det, M00 / det}};
        V3 Acon[2];
        for (int al = 0; al < 2; ++al) Acon[al] = make(0, 0, 0);
        for (int al = 0; al < 2; ++al)
            for (int be = 0; be < 2; ++be)
                for (int i = 0; i < 3; ++i) Acon[al].x[i] += inv[al][be] * A[be][i];
        const V3 e1 = scale(A[0], 1.0 / len(A[0]));
        const V3 e3 = scale(n3, 1.0 / dA);
        const V3 e2 = cross(e3, e1);
        const double T11 = dot(e1, Acon[0]), T12 = dot(e1, Acon[1]);
        const double T21 = dot(e2, Acon[0]), T22 = dot(e2, Acon[1]);

        auto combine = [&](double E11, double E22, double E12) {
            const double eps11 = T11 * T11 * E11 + 2.0 * T11 * T12 * E12 + T12 * T12 * E22;
            const double eps22 = T21 * T21 * E11 + 2.0 * T21 * T22 * E12 + T22 * T22 * E22;
            const double eps12 = T11 * T21 * E11 + (T11 * T22 + T12 * T21) * E12 + T12 * T22 * E22;
            return eps11 + eps22 + 2.0 * c * eps12;
        };

        for (size_t k = 0; k < 3 * n; ++k) {
            const size_t a = k / 3;
            const int d = static_cast<int>(k % 3);
            // delta g_alpha,k = dN[a][alpha] u_d
            const double dg1 = dN[a][0], dg2 = dN[a][1];
            const double dE11 = gv[0][d] * dg1;
            const double dE22 = gv[1][d] * dg2;
            const double dE12 = 0.5 * (dg2 * gv[0][d] + gv[1][d] * dg1);
            R(k) -= w * dA * combine(dE11, dE22, dE12);
            for (size_t l = 0; l < 3 * n; ++l) {
                if (static_cast<int>(l % 3) != d) continue;  // u_d . u_d' vanishes for d != d'
                const size_t b = l / 3;
                const double DE11 = dN[a][0] * dN[b][0];
                const double DE22 = dN[a][1] * dN[b][1];
                const double DE12 = 0.5 * (dN[b][1] * dN[a][0] + dN[a][1] * dN[b][0]);
                K(k, l) += dA * w * combine(DE11, DE22, DE12);
            }
        }
    }
}
