#include "fem_kernel/elements/mechanicalContact/ElementContactTri.h"

#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/mechanicalContact/ContactInteraction.h"
#include "fem_kernel/node/Node.h"
#include "math/MathTools.h"
#include "output/LogSinks.h"

#include <cmath>

namespace {

using Vector3 = ElementBasis::Vector3;

const std::vector<int> kContactDofs = {DISP_X, DISP_Y, DISP_Z};

// A 12-vector of four three-component blocks f[k] * v (k = node s, m1, m2, m3).
ElementBasis::Vector blocks(const Vector3& v, double f0, double f1, double f2, double f3) {
    ElementBasis::Vector out(12);
    const double f[4] = {f0, f1, f2, f3};
    for (int k = 0; k < 4; ++k)
        for (int d = 0; d < 3; ++d) out(3 * k + d) = f[k] * v(d);
    return out;
}

// K += c (a b^T + b a^T), or c a a^T when a and b are the same vector.
void add_Sym(ElementBasis::Matrix& K, double c, const ElementBasis::Vector& a, const ElementBasis::Vector& b) {
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) K(i, j) += c * (a(i) * b(j) + b(i) * a(j));
}

const char* const kNoLoads = "No loads for conact elemnts available!";

}  // namespace

ShapeFunctionTriaLin::ShapeFunctionTriaLin(double xi, double eta)
    : N{1.0 - xi - eta, xi, eta}, dN_dxi{-1.0, 1.0, 0.0}, dN_deta{-1.0, 0.0, 1.0} {}

Vector3 contact_Current_Position(Node* node) {
    Vector3 x;
    x(0) = node->get_X();
    x(1) = node->get_Y();
    x(2) = node->get_Z();
    ElementBasis::Vector u;
    if (node->get_Dof_Results(1, kContactDofs, u))
        for (int d = 0; d < 3; ++d) x(d) += u(d);
    return x;
}

double comp_Normal_Gap(const Vector3& n, const Vector3& x_s, const Vector3& x_1, const Vector3& x_2,
                       const Vector3& x_3, const ShapeFunctionTriaLin& shape) {
    Vector3 projection = shape.N[0] * x_1 + shape.N[1] * x_2 + shape.N[2] * x_3;
    return dot_3(x_s - projection, n);
}

ElementContactTri::ElementContactTri(int id, Part* part, const std::vector<Node*>& nodes,
                                     ContactInteraction* contact_interaction)
    : ElementBasis(id, part, nodes, nullptr), interaction(contact_interaction), status(true) {}

void ElementContactTri::calc_Geo_Nln_Stiff_Mass(Matrix&, Matrix&, Vector&, int) {}
void ElementContactTri::calc_Geo_Lin_Stiff(Matrix&) {}
void ElementContactTri::calc_Geo_Lin_Stiff_Mass(Matrix&, Matrix&, int) {}

void ElementContactTri::calc_Geo_Nln_Stiff(Matrix& K, Vector& F_int) {
    const double eps = interaction->get_Penalty_Parameters().front();
    const Vector3 x_s = contact_Current_Position(nodes[0]);
    const Vector3 x_1 = contact_Current_Position(nodes[1]);
    const Vector3 x_2 = contact_Current_Position(nodes[2]);
    const Vector3 x_3 = contact_Current_Position(nodes[3]);

    const Vector3 a_1 = x_2 - x_1;
    const Vector3 a_2 = x_3 - x_1;
    const double g11 = dot_3(a_1, a_1), g12 = dot_3(a_1, a_2), g22 = dot_3(a_2, a_2);
    const double det = g11 * g22 - g12 * g12;
    if (!(det > 0.0)) {
        OLVEX_FAIL_LINES(olvex_log::heading("ElementContactTri::calc_Geo_Nln_Stiff"),
                         olvex_log::format("Contact element %d:", ID),
                         "Check contact surface definition. The expected triangle seems to be a line", "Exit!");
    }
    const Vector3 cross = cross_product(a_1, a_2);
    const Vector3 n = cross / std::sqrt(dot_3(cross, cross));
    const double G11 = g22 / det, G12 = -g12 / det, G22 = g11 / det;
    const Vector3 A1 = G11 * a_1 + G12 * a_2;
    const Vector3 A2 = G12 * a_1 + G22 * a_2;
    const Vector3 d = x_s - x_1;
    const double xi = G11 * dot_3(d, a_1) + G12 * dot_3(d, a_2);
    const double eta = G12 * dot_3(d, a_1) + G22 * dot_3(d, a_2);
    const ShapeFunctionTriaLin shape(xi, eta);
    const double g = comp_Normal_Gap(n, x_s, x_1, x_2, x_3, shape);

    K = boost::numeric::ublas::zero_matrix<double>(12, 12);
    F_int = boost::numeric::ublas::zero_vector<double>(12);

    const bool was_closed = status;
    status = g < 0.0;
    if (status) {
        rDebug("gap function evaluation: %f", g);
        const double* N = shape.N;
        const Vector Nv = blocks(n, 1.0, -N[0], -N[1], -N[2]);
        const Vector N1v = blocks(n, 0.0, -shape.dN_dxi[0], -shape.dN_dxi[1], -shape.dN_dxi[2]);
        const Vector N2v = blocks(n, 0.0, -shape.dN_deta[0], -shape.dN_deta[1], -shape.dN_deta[2]);
        const Vector D1 = blocks(A1, 1.0, -N[0], -N[1], -N[2]);
        const Vector D2 = blocks(A2, 1.0, -N[0], -N[1], -N[2]);
        add_Sym(K, 0.5, Nv, Nv);
        add_Sym(K, -g, N1v, D1);
        add_Sym(K, -g, N2v, D2);
        const double g3 = g * g * g;
        add_Sym(K, 0.5 * g3 * G11, N1v, N1v);
        add_Sym(K, g3 * G12, N1v, N2v);
        add_Sym(K, 0.5 * g3 * G22, N2v, N2v);
        K *= eps;
        F_int = eps * g * Nv;
    }
    if (was_closed && !status)
        rInfo("Contact status from element ID %i changed from closed to open", ID);
    else if (!was_closed && status)
        rInfo("Contact status from element ID %i changed from open to closed", ID);
}

void ElementContactTri::calc_And_Ass_Complete_Load(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("Error in ElementContactTri::calc_And_Ass_Complete_Load:", kNoLoads);
}
void ElementContactTri::calc_Load_Pres(ElementLoadBasis*, Vector&) {
    OLVEX_FAIL_LINES("Error in ElementContactTri::calc_Load_Pres:", kNoLoads);
}
void ElementContactTri::calc_Load_Snow(ElementLoadBasis*, Vector&) {
    OLVEX_FAIL_LINES("Error in ElementContactTri::calc_Load_Snow:", kNoLoads);
}
void ElementContactTri::calc_Load_Dead(ElementLoadBasis*, Vector&) {
    OLVEX_FAIL_LINES("Error in ElementContactTri::calc_Load_Dead:", kNoLoads);
}
void ElementContactTri::calc_Load_Temperature(ElementLoadBasis*, Vector&) {
    OLVEX_FAIL_LINES("Error in ElementContactTri::calc_Load_Temperature:", kNoLoads);
}

void ElementContactTri::get_Dof_Types(std::vector<int>& dof_types) { dof_types = kContactDofs; }

Vector3 ElementContactTri::get_Node_Normal(Node*, bool&) { return boost::numeric::ublas::zero_vector<double>(3); }
Vector3 ElementContactTri::get_Node_Normal_actual(Node*) { return boost::numeric::ublas::zero_vector<double>(3); }
Vector3 ElementContactTri::get_Director_actual(Node*) { return boost::numeric::ublas::zero_vector<double>(3); }
