#include "fem_kernel/elements/membrane1/ElementMembrane1.h"

#include "fem_kernel/bound_con/ElementLoadGeneralBasis.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBasis.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/eval_pt/EvalPtBasis.h"
#include "fem_kernel/eval_pt/eval_linelast/EvalPtLinElast.h"
#include "fem_kernel/material/MaterialBasis.h"
#include "fem_kernel/material/linear_elastic/MatLinElastIsotropic.h"
#include "fem_kernel/material/linear_elastic/MatLinElastOrthotropic.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyMembrane1.h"
#include "fem_kernel/regularization/Regularization_2D.h"
#include "math/MathTools.h"
#include "math/integration/NumIntRule.h"
#include "output/LogSinks.h"

#include <algorithm>
#include <cmath>

namespace ublas = boost::numeric::ublas;

using Matrix = ElementMembrane1::Matrix;
using Vector = ElementMembrane1::Vector;
using Vector3 = ElementMembrane1::Vector3;

namespace {

double norm3(const Vector3& a) { return std::sqrt(dot_3(a, a)); }

// Q^T E Q for 2 x 2 matrices.
void transform_2x2(const double Q[2][2], const double E[2][2], double out[2][2]) {
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
            double s = 0.0;
            for (int c = 0; c < 2; ++c)
                for (int d = 0; d < 2; ++d) s += Q[c][a] * E[c][d] * Q[d][b];
            out[a][b] = s;
        }
}

// The symmetric product of two pairs of in-plane derivatives, taken into a
// frame: Q^T (a (x) b)_sym Q with (a (x) b)_sym(0,1) = (a0 b1 + a1 b0) / 2.
void frame_Sym_Product(double a0, double a1, double b0, double b1, const double Q[2][2], double out[2][2]) {
    double E[2][2];
    E[0][0] = a0 * b0;
    E[1][1] = a1 * b1;
    E[0][1] = E[1][0] = 0.5 * (a0 * b1 + a1 * b0);
    transform_2x2(Q, E, out);
}

// Normal of the surface spanned by the two base vectors (the columns of
// base); its length is the area element.
Vector3 base_Normal(const Matrix& base) { return cross_product(column_3(base, 0), column_3(base, 1)); }

double area_Element(const Matrix& base) { return norm3(base_Normal(base)); }

Vector3 unit_Normal(const Matrix& base) {
    const Vector3 n = base_Normal(base);
    return n / norm3(n);
}

// Contravariant base vectors (columns of G . M^-1).
Matrix contravariant(const Matrix& G) {
    Matrix Minv = ElementMembrane1::invert_Metric(ElementMembrane1::comp_Metric(G));
    return ublas::prod(G, Minv);
}

// The same operations on plain base vectors, each sum from 0.0 in the order
// of the ublas products above, so that they give the same numbers to the
// last bit.
using PointBase = ElementMembrane1::PointBase;

Vector3 base_Normal(const PointBase& base) { return cross_product(base.column(0), base.column(1)); }

// m(a, b) = column a of A . column b of B (comp_Metric_Mixed).
void metric_Mixed(const PointBase& A, const PointBase& B, double m[2][2]) {
    for (size_t a = 0; a < 2; ++a)
        for (size_t b = 0; b < 2; ++b) {
            double sum = 0.0;
            for (size_t i = 0; i < 3; ++i) sum += A.v[i][a] * B.v[i][b];
            m[a][b] = sum;
        }
}

// Contravariant base vectors of G from its metric M (invert_Metric, then G M^-1).
void contravariant(const PointBase& G, const double M[2][2], PointBase& Gcon) {
    const double det = M[0][0] * M[1][1] - M[0][1] * M[1][0];
    const double inv[2][2] = {{M[1][1] / det, -M[0][1] / det}, {-M[1][0] / det, M[0][0] / det}};
    for (size_t i = 0; i < 3; ++i)
        for (size_t b = 0; b < 2; ++b) {
            double sum = 0.0;
            for (size_t k = 0; k < 2; ++k) sum += G.v[i][k] * inv[k][b];
            Gcon.v[i][b] = sum;
        }
}

// Whether V has an in-plane part on a surface of base normal n, judged by
// |V x n| (given as `length` where known).
bool direction_Fits(const Vector3& n, const Vector3& V, double length) {
    // A direction along the normal has no in-plane part to build on.
    return length > 1e-12 * norm3(V) * norm3(n);
}

bool direction_Fits(const Vector3& n, const Vector3& V) { return direction_Fits(n, V, norm3(cross_product(V, n))); }

// The frame (c0 / |c0|, c1 / |c1|) with c0 = V x n, c1 = c0 x n of a surface
// of base normal n (comp_Frame); false where V has no in-plane part.
bool frame_On(const Vector3& n, const Vector3& V, PointBase& t) {
    const Vector3 c0 = cross_product(V, n);
    const Vector3 c1 = cross_product(c0, n);
    const double l0 = norm3(c0);
    const double l1 = norm3(c1);
    if (!direction_Fits(n, V, l0)) return false;
    for (size_t i = 0; i < 3; ++i) {
        t.v[i][0] = c0(i) / l0;
        t.v[i][1] = c1(i) / l1;
    }
    return true;
}

// The covariant strain E taken into the frame Q, as the vector (11, 22, 12)
// in `strain` (size 3).
void strain_In_Frame(const double E[2][2], const double Q[2][2], Vector& strain) {
    double eps[2][2];
    transform_2x2(Q, E, eps);
    strain(0) = eps[0][0];
    strain(1) = eps[1][1];
    strain(2) = eps[0][1];
}

// Green-Lagrange strain (E11, E22, E12) in a frame: Q^T E Q with
// E = (g_ab - G_ab) / 2 from the current base vectors gc and the reference
// metric Gm.
void frame_Strain(const double Gm[2][2], const PointBase& gc, const double Q[2][2], Vector& strain) {
    double gm[2][2];
    metric_Mixed(gc, gc, gm);
    double E[2][2];
    for (size_t a = 0; a < 2; ++a)
        for (size_t b = 0; b < 2; ++b) E[a][b] = 0.5 * (gm[a][b] - Gm[a][b]);
    strain_In_Frame(E, Q, strain);
}

// The part of that strain linear in the displacements, E = (G_a . d_b +
// d_a . G_b) / 2 with the base-vector changes d = g - G, in the same frame.
void frame_Strain_Linear(const PointBase& G, const PointBase& gc, const double Q[2][2], Vector& strain) {
    PointBase d;
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 2; ++j) d.v[i][j] = gc.v[i][j] - G.v[i][j];
    double Gd[2][2];
    metric_Mixed(G, d, Gd);
    double E[2][2];
    for (size_t a = 0; a < 2; ++a)
        for (size_t b = 0; b < 2; ++b) E[a][b] = 0.5 * (Gd[a][b] + Gd[b][a]);
    strain_In_Frame(E, Q, strain);
}

// The principal Cauchy stresses of the second Piola-Kirchhoff stress S at a
// Green-Lagrange strain E, both in one orthonormal frame of the reference
// surface (E as (11, 22, 12)), taken into the extremes of an element. With
// C = I + 2E = U^T U (U upper triangular, a stretch of the frame into an
// orthonormal frame of the current surface) the Cauchy stress in that frame
// is U S U^T / det U.
void add_Principal_Stresses(const double E[3], const double S[2][2], bool first,
                            ElementMembrane1::PrincipalExtremes& extremes) {
    const double u00 = std::sqrt(1.0 + 2.0 * E[0]);
    const double u01 = 2.0 * E[2] / u00;
    const double u11 = std::sqrt(1.0 + 2.0 * E[1] - u01 * u01);
    const double J = u00 * u11;
    // U S U^T with U = [[u00, u01], [0, u11]].
    const double a00 = u00 * u00 * S[0][0] + 2.0 * u00 * u01 * S[0][1] + u01 * u01 * S[1][1];
    const double a01 = u00 * u11 * S[0][1] + u01 * u11 * S[1][1];
    const double a11 = u11 * u11 * S[1][1];
    const double t00 = a00 / J, t01 = a01 / J, t11 = a11 / J;
    const double mean = 0.5 * (t00 + t11);
    const double radius = 0.5 * std::sqrt(4.0 * t01 * t01 + (t00 - t11) * (t00 - t11));
    const double s1 = mean + radius, s2 = mean - radius;
    extremes.smallest = first ? s2 : std::min(extremes.smallest, s2);
    extremes.largest = first ? s1 : std::max(extremes.largest, s1);
    extremes.size = std::max({first ? 0.0 : extremes.size, std::fabs(s1), std::fabs(s2)});
}

}  // namespace

// ---------------------------------------------------------------- construction

ElementMembrane1::ElementMembrane1(int id, Part* element_part, const std::vector<Node*>& element_nodes,
                                   MaterialBasis* element_material, PropertyMembrane1* element_property)
    : ElementBasis(id, element_part, element_nodes, element_material), property(element_property), dofs_per_node(3) {
    construct_Common(element_nodes);

    NumIntRule* rule = first_Rule();
    const int m = rule ? rule->NumPts : 0;
    Vector prestress(3);
    prestress(0) = property->get_Sig11();
    prestress(1) = property->get_Sig22();
    prestress(2) = property->get_Sig12();
    for (int i = 0; i < m; ++i) {
        EvalPtBasis* point = material ? material->initialize_Eval_Pt(0, 1, i) : nullptr;
        if (point) {
            eval_pts.push_back(point);
            eval_pt_flag = true;
            point->set_Stored_Vector(0, prestress);
        } else if (i == 0) {
            eval_pts.push_back(nullptr);
            eval_pt_flag = false;
            break;
        } else {
            OLVEX_FAIL_LINES("Error in ElementMembrane1::ElementMembrane1:",
                             "ElementMembrane1: #EvalPt does not match with #GaussPt", " ");
        }
    }
}

ElementMembrane1::ElementMembrane1(int id, Part* element_part, const std::vector<Node*>& element_nodes,
                                   MaterialBasis* element_material, PropertyMembrane1* element_property,
                                   const std::vector<EvalPtBasis*>& eval_points)
    : ElementBasis(id, element_part, element_nodes, element_material), property(element_property), dofs_per_node(3) {
    construct_Common(element_nodes);
    eval_pts = eval_points;
    eval_pt_flag = true;
}

ElementMembrane1::~ElementMembrane1() {}

void ElementMembrane1::construct_Common(const std::vector<Node*>& element_nodes) {
    if (!property) {
        OLVEX_FAIL_LINES("Error in ElementMembrane1::ElementMembrane1:",
                         olvex_log::format("error in Membrane Element with ID %i", ID),
                         "No membrane property is given. Execution stopped!");
    }
    if (!material) {
        OLVEX_FAIL_LINES("Error in ElementMembrane1::ElementMembrane1:",
                         olvex_log::format("error in Membrane Element with ID %i", ID),
                         "No material is given. Execution stopped!");
    }
    const std::vector<int> types = {DISP_X, DISP_Y, DISP_Z};
    for (Node* node : element_nodes) node->add_Dofs(types);
    if (element_nodes.size() == 3) {
        discretization_type = 3;
    } else if (element_nodes.size() == 4) {
        discretization_type = 6;
    } else {
        // Six fixed lines, with no heading above them.
        OLVEX_FAIL_LINES(olvex_log::format("error in Membrane Element with ID %i", ID), "To many/few Nodes are defined",
                         "The maximum of nodes that can defined are 4",
                         "and the minimum of nodes that can defined are 3", "Execution stopped!", " ");
    }
}

NumIntRule* ElementMembrane1::first_Rule() const { return property->get_IntRule(discretization_type, 0); }

ElementMembrane1::RulePoints ElementMembrane1::rule_Points() const {
    const NumIntRule* rule = first_Rule();
    RulePoints out;
    for (size_t g = 0; g < static_cast<size_t>(std::max(rule->NumPts, 0)); ++g)
        out.push_back({rule->PointMatrix(g, 0), rule->PointMatrix(g, 1), rule->WeightVector(g)});
    return out;
}

// ---------------------------------------------------------------- shape functions and configurations

Vector ElementMembrane1::comp_Shape_Function(double xi, double eta) const {
    Vector N(nodes.size(), 0.0);
    if (nodes.size() == 3) {
        N(0) = 1.0 - xi - eta;
        N(1) = xi;
        N(2) = eta;
    } else if (nodes.size() == 4) {
        N(0) = 0.25 * (1.0 - xi) * (1.0 - eta);
        N(1) = 0.25 * (1.0 + xi) * (1.0 - eta);
        N(2) = 0.25 * (1.0 + xi) * (1.0 + eta);
        N(3) = 0.25 * (1.0 - xi) * (1.0 + eta);
    }
    return N;
}

void ElementMembrane1::shape_Derivs(double xi, double eta, double d[4][2]) const {
    if (nodes.size() == 3) {
        d[0][0] = -1.0; d[0][1] = -1.0;
        d[1][0] = 1.0;  d[1][1] = 0.0;
        d[2][0] = 0.0;  d[2][1] = 1.0;
    } else if (nodes.size() == 4) {
        d[0][0] = -0.25 * (1.0 - eta); d[0][1] = -0.25 * (1.0 - xi);
        d[1][0] = 0.25 * (1.0 - eta);  d[1][1] = -0.25 * (1.0 + xi);
        d[2][0] = 0.25 * (1.0 + eta);  d[2][1] = 0.25 * (1.0 + xi);
        d[3][0] = -0.25 * (1.0 + eta); d[3][1] = 0.25 * (1.0 - xi);
    }
}

Matrix ElementMembrane1::comp_Shape_Function_Deriv(double xi, double eta) const {
    Matrix d(nodes.size(), 2, 0.0);
    double plain[4][2] = {};
    shape_Derivs(xi, eta, plain);
    for (size_t a = 0; a < std::min<size_t>(nodes.size(), 4); ++a) {
        d(a, 0) = plain[a][0];
        d(a, 1) = plain[a][1];
    }
    return d;
}

Matrix ElementMembrane1::get_Node_Natural_Coords() const {
    Matrix c(2, nodes.size(), 0.0);
    if (nodes.size() == 3) {
        c(0, 1) = 1.0;
        c(1, 2) = 1.0;
    } else if (nodes.size() == 4) {
        const double xi[4] = {-1.0, 1.0, 1.0, -1.0};
        const double eta[4] = {-1.0, -1.0, 1.0, 1.0};
        for (size_t i = 0; i < 4; ++i) {
            c(0, i) = xi[i];
            c(1, i) = eta[i];
        }
    }
    return c;
}

Matrix ElementMembrane1::get_Node_Coords() const {
    Matrix X(3, nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        X(0, i) = nodes[i]->get_X();
        X(1, i) = nodes[i]->get_Y();
        X(2, i) = nodes[i]->get_Z();
    }
    return X;
}

Matrix ElementMembrane1::get_Start_Node_Coords() const {
    Matrix X = get_Node_Coords();
    Node::Vector start;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i]->get_Node_Vector(INIT_COORD, start) && start.size() >= 3)
            for (size_t c = 0; c < 3; ++c) X(c, i) = start(c);
    return X;
}

namespace {

// Node coordinates plus the DOF results under the key (0.0 where missing).
Matrix coords_Plus_Results(const std::vector<Node*>& nodes, int key) {
    Matrix X(3, nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const double base[3] = {nodes[i]->get_X(), nodes[i]->get_Y(), nodes[i]->get_Z()};
        for (int c = 0; c < 3; ++c) {
            double u = 0.0;
            if (!nodes[i]->get_Dof_Result(key, c, u)) u = 0.0;
            X(static_cast<size_t>(c), i) = base[c] + u;
        }
    }
    return X;
}

}  // namespace

Matrix ElementMembrane1::get_Ref_Node_Coords() const {
    if (property->get_Lagrange_Type() == "UPDATED") return coords_Plus_Results(nodes, UPD_REF);
    return get_Node_Coords();
}

Matrix ElementMembrane1::elastic_Coords(const Matrix& x) const {
    Matrix xe = slide_Start;
    for (size_t i = 0; i < nodes.size(); ++i)
        for (size_t a = 0; a < 3; ++a)
            for (size_t b = 0; b < 3; ++b) xe(a, i) += slide_Projectors(a, 3 * i + b) * (x(b, i) - slide_Base(b, i));
    return xe;
}

bool ElementMembrane1::start_Sliding_Search(const std::map<const Node*, Vector3>& directors) {
    end_Sliding_Search();
    if (property->get_Lagrange_Type() != "TOTAL") return false;
    slide_Start = get_Act_Node_Coords();
    slide_Base = slide_Start;
    slide_Directors = ublas::zero_matrix<double>(3, nodes.size());
    slide_Projectors = ublas::zero_matrix<double>(3, 3 * nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        auto it = directors.find(nodes[i]);
        const double length = it == directors.end() ? 0.0 : norm3(it->second);
        if (length > 0.0)
            for (size_t a = 0; a < 3; ++a) slide_Directors(a, i) = it->second(a) / length;
        for (size_t a = 0; a < 3; ++a)
            for (size_t b = 0; b < 3; ++b)
                slide_Projectors(a, 3 * i + b) =
                    length > 0.0 ? slide_Directors(a, i) * slide_Directors(b, i) : (a == b ? 1.0 : 0.0);
    }
    return true;
}

void ElementMembrane1::rebase_Sliding_Search(const std::map<const Node*, SlidingBase>& bases) {
    if (slide_Start.size2() != nodes.size()) return;
    for (size_t i = 0; i < nodes.size(); ++i) {
        auto it = bases.find(nodes[i]);
        if (it == bases.end() || !(norm3(column_3(slide_Directors, i)) > 0.0)) continue;
        const SlidingBase& base = it->second;
        for (size_t a = 0; a < 3; ++a) {
            slide_Base(a, i) = base.point(a);
            for (size_t b = 0; b < 3; ++b) {
                double p = 0.0;
                if (!base.held) p = slide_Directors(a, i) * base.normal(b);
                else
                    for (const Vector3& across : base.across) p += across(a) * across(b);
                slide_Projectors(a, 3 * i + b) = p;
            }
        }
    }
}

void ElementMembrane1::end_Sliding_Search() {
    slide_Start.resize(0, 0, false);
    slide_Directors.resize(0, 0, false);
    slide_Base.resize(0, 0, false);
    slide_Projectors.resize(0, 0, false);
}

Matrix ElementMembrane1::get_Act_Node_Coords() const { return coords_Plus_Results(nodes, DISP); }

// ---------------------------------------------------------------- base vectors, metrics, frames

Matrix ElementMembrane1::comp_Base_Vectors(const Matrix& node_coords, double xi, double eta) const {
    return ublas::prod(node_coords, comp_Shape_Function_Deriv(xi, eta));
}

Vector3 ElementMembrane1::PointBase::column(size_t j) const {
    Vector3 c;
    for (size_t i = 0; i < 3; ++i) c(i) = v[i][j];
    return c;
}

void ElementMembrane1::base_At(const Matrix& coords, const double dN[][2], PointBase& base) const {
    const size_t n = nodes.size();
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 2; ++j) {
            double sum = 0.0;
            for (size_t k = 0; k < n; ++k) sum += coords(i, k) * dN[k][j];
            base.v[i][j] = sum;
        }
}

Matrix ElementMembrane1::comp_Metric(const Matrix& base) { return comp_Metric_Mixed(base, base); }

Matrix ElementMembrane1::invert_Metric(const Matrix& metric) {
    Matrix inv(2, 2);
    const double det = metric(0, 0) * metric(1, 1) - metric(0, 1) * metric(1, 0);
    inv(0, 0) = metric(1, 1) / det;
    inv(1, 1) = metric(0, 0) / det;
    inv(0, 1) = -metric(0, 1) / det;
    inv(1, 0) = -metric(1, 0) / det;
    return inv;
}

Matrix ElementMembrane1::comp_Metric_Mixed(const Matrix& A, const Matrix& B) {
    Matrix m(2, 2, 0.0);
    for (size_t a = 0; a < 2; ++a)
        for (size_t b = 0; b < 2; ++b)
            for (size_t i = 0; i < 3; ++i) m(a, b) += A(i, a) * B(i, b);
    return m;
}

Vector3 ElementMembrane1::direction_B() const {
    const Matrix ab = property->get_AB_Vectors();
    return column_3(ab, 1);
}

Vector3 ElementMembrane1::direction_FIB2() const {
    const Matrix fib = property->get_Fiber_Directions();
    Vector3 v = column_3(fib, 1);
    // Without a fibre direction of its own the fibre frame is the local one.
    if (norm3(v) == 0.0) return direction_B();
    return v;
}

bool ElementMembrane1::frame_Direction_Fits(const Matrix& base, const Vector3& V) {
    return direction_Fits(base_Normal(base), V);
}

bool ElementMembrane1::has_Current_Stress_Frame() const {
    const Matrix x = get_Act_Node_Coords();
    const Vector3 B = direction_B();
    for (const RulePoint& p : rule_Points()) {
        double dN[4][2];
        shape_Derivs(p.xi, p.eta, dN);
        PointBase gc;
        base_At(x, dN, gc);
        if (!direction_Fits(base_Normal(gc), B)) return false;
    }
    return true;
}

void ElementMembrane1::frame_At(const Vector3& n, const Vector3& V, PointBase& t) const {
    if (frame_On(n, V, t)) return;
    OLVEX_FAIL_LINES("Error in ElementMembrane1::comp_Frame:",
                     olvex_log::format("Element %i: the frame direction (%g, %g, %g) is normal to the element, so it "
                                       "gives no in-plane direction. Exit!",
                                       ID, V(0), V(1), V(2)));
}

Matrix ElementMembrane1::comp_Frame(const Matrix& base, const Vector3& V) const {
    PointBase plain;
    frame_At(base_Normal(base), V, plain);
    Matrix t(3, 2);
    for (size_t i = 0; i < 3; ++i) {
        t(i, 0) = plain.v[i][0];
        t(i, 1) = plain.v[i][1];
    }
    return t;
}

Matrix ElementMembrane1::comp_Local_Fiber_Directions(const Matrix& base) const { return comp_Frame(base, direction_B()); }

Matrix ElementMembrane1::comp_Material_Fiber_Directions(const Matrix& base) const {
    return comp_Frame(base, direction_FIB2());
}

Matrix ElementMembrane1::comp_Deformation_Gradient(const Matrix& ref_nodes, const Matrix& act_nodes, double xi,
                                                   double eta) const {
    const Matrix G = comp_Base_Vectors(ref_nodes, xi, eta);
    const Matrix g = comp_Base_Vectors(act_nodes, xi, eta);
    const Matrix Gc = contravariant(G);
    const Vector3 N = unit_Normal(Gc);
    const Vector3 n = unit_Normal(g);
    Matrix A(3, 3), B(3, 3);
    for (size_t i = 0; i < 3; ++i) {
        A(i, 0) = g(i, 0);
        A(i, 1) = g(i, 1);
        A(i, 2) = n(i);
        B(i, 0) = Gc(i, 0);
        B(i, 1) = Gc(i, 1);
        B(i, 2) = N(i);
    }
    return ublas::prod(A, ublas::trans(B));
}

// ---------------------------------------------------------------- small virtual operations

RegularizationBasis* ElementMembrane1::set_Regularization(int template_type, const Matrix& template_params) {
    delete regularization;  // a later MSR block replaces an earlier one's
    regularization = new Regularization_2D(this, template_type, template_params);
    return regularization;
}

void ElementMembrane1::get_Dof_Types(std::vector<int>& dof_types) { dof_types = {DISP_X, DISP_Y, DISP_Z}; }

int ElementMembrane1::get_Nmb_Element_Dofs() { return dofs_per_node * static_cast<int>(nodes.size()); }

int ElementMembrane1::node_Position(const Node* node) const {
    int k = -1;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i] == node) k = static_cast<int>(i);
    return k;
}

namespace {

// The lines that refuse a node the element does not hold.
olvex_log::Lines node_Missing_Lines(const char* caller, int element_id, const Node* node) {
    return {olvex_log::format("Error in ElementMembrane1::%s:", caller),
            olvex_log::format("Node %d is not a node of membrane element %d! Exit!", node ? node->get_ID() : 0,
                              element_id)};
}

}  // namespace

std::vector<double> ElementMembrane1::get_Surface_Node_Coords(Node* node, double offset) {
    const int k = node_Position(node);
    if (k < 0) OLVEX_FAIL_LINES(node_Missing_Lines("get_Surface_Node_Coords", ID, node));
    const Matrix X = get_Ref_Node_Coords();
    const size_t n = nodes.size();
    const size_t kk = static_cast<size_t>(k);
    const size_t next = (kk + 1) % n;
    const size_t prev = (kk + n - 1) % n;
    const Vector3 xk = column_3(X, kk);
    const Vector3 e1 = column_3(X, next) - xk;
    const Vector3 e2 = column_3(X, prev) - xk;
    Vector3 m = cross_product(e1, e2);
    m /= norm3(m);
    const double t = property->get_Thickness();
    std::vector<double> out(3);
    for (size_t i = 0; i < 3; ++i) out[i] = xk(i) + offset * (t / 2.0) * m(i);
    return out;
}

void ElementMembrane1::get_Element_Results(Matrix&) {
    OLVEX_FAIL_LINES("Error in ElementMembrane1::get_Element_Results:",
                     "Function get_Element_Results is not yet implemented for membrane element!");
}

std::vector<double> ElementMembrane1::get_Element_Results(int key) {
    if (discretization_type != 3 && discretization_type != 6) {
        OLVEX_FAIL_LINES("Error in ElementMembrane1::get_Element_Results:",
                         "ElementMembrane1::get_Element_Results, discretization type not implemented!", "Exit!");
    }
    // A node without the vector (or a shorter one) contributes zeros.
    const Vector values = gather_Node_Vectors(key, nodes.size(), 3, "ElementMembrane1::get_Element_Results, no nodes!");
    return std::vector<double>(values.begin(), values.end());
}

std::string ElementMembrane1::get_Lagrange_Type() { return property->get_Lagrange_Type(); }

void ElementMembrane1::get_Deformation_Gradient(const std::vector<double>& local_coords, Matrix& F) {
    if (local_coords.size() != 2) {
        rError("Error in ElementMembrane1::get_Deformation_Gradient!");
        rError("To many local coords are given!");
        rError("Membrane element is defined in the midplane!");
        rError("The first two values are used!");
    }
    if (local_coords.size() < 2) {
        OLVEX_FAIL_LINES("Error in ElementMembrane1::get_Deformation_Gradient:",
                         olvex_log::format("At least two local coordinates are needed, %d given! Exit!",
                                           static_cast<int>(local_coords.size())));
    }
    F = comp_Deformation_Gradient(get_Ref_Node_Coords(), get_Act_Node_Coords(), local_coords[0], local_coords[1]);
}

std::vector<double> ElementMembrane1::get_Local_Coords_of_EvalPt(EvalPtBasis* point) {
    size_t k = 0;
    for (size_t i = 0; i < eval_pts.size(); ++i)
        if (eval_pts[i] == point) k = i;
    NumIntRule* rule = first_Rule();
    std::vector<double> out(2, 0.0);
    if (k < static_cast<size_t>(rule->NumPts)) {
        out[0] = rule->PointMatrix(k, 0);
        out[1] = rule->PointMatrix(k, 1);
    }
    return out;
}

Vector3 ElementMembrane1::node_Normal(Node* node, const Matrix& coords) {
    const int k = node_Position(node);
    if (k < 0) OLVEX_FAIL_LINES(node_Missing_Lines("get_Node_Normal", ID, node));
    const Matrix nat = get_Node_Natural_Coords();
    return unit_Normal(comp_Base_Vectors(coords, nat(0, static_cast<size_t>(k)), nat(1, static_cast<size_t>(k))));
}

Vector3 ElementMembrane1::get_Node_Normal(Node* node, bool& valid) {
    Vector3 n = node_Normal(node, get_Ref_Node_Coords());
    valid = true;
    return n;
}

Vector3 ElementMembrane1::get_Node_Normal_actual(Node* node) { return node_Normal(node, get_Act_Node_Coords()); }

Vector3 ElementMembrane1::get_Director_actual(Node* node) { return get_Node_Normal_actual(node); }

NumIntRule* ElementMembrane1::get_IntRule(int, int) { return first_Rule(); }

double ElementMembrane1::get_Thickness() { return property->get_Thickness(); }

int ElementMembrane1::get_Prop_ID() { return property->get_ID(); }

// ---------------------------------------------------------------- prestress and material points

EvalPtBasis* ElementMembrane1::material_Point(size_t g) const {
    if (eval_pt_flag && g < eval_pts.size()) return eval_pts[g];
    return eval_pts.empty() ? nullptr : eval_pts[0];
}

Vector ElementMembrane1::prestress_At(size_t g) {
    Vector s(3);
    prestress_At(g, &s(0));
    return s;
}

void ElementMembrane1::prestress_At(size_t g, double s[3]) {
    s[0] = property->get_Sig11();
    s[1] = property->get_Sig22();
    s[2] = property->get_Sig12();
    if (!eval_pt_flag) return;
    // The point's vector is read where it is stored, not copied.
    const EvalPtBasis* point = g < eval_pts.size() ? eval_pts[g] : nullptr;
    if (point) {
        const auto it = point->get_Stored_Vectors().find(0);
        if (it != point->get_Stored_Vectors().end() && it->second.size() >= 3) {
            for (size_t i = 0; i < 3; ++i) s[i] = it->second(i);
            return;
        }
    }
    rDebug("Error in ElementMembrane1::calc_Geo_Nln_Stiff");
    rDebug("Evaluation point don't have prestress information!!");
    rDebug("Initial values from Property class will be used!!");
}

// ---------------------------------------------------------------- stiffness and internal forces

void ElementMembrane1::calc_Geo_Nln_Stiff(Matrix& K, Vector& F_int) {
    stiffness_Kernel(get_Ref_Node_Coords(), get_Act_Node_Coords(), K, F_int, "calc_Geo_Nln_Stiff");
}

void ElementMembrane1::calc_Internal_Forces(Vector& F_int) {
    Matrix K_unused;
    stiffness_Kernel(get_Ref_Node_Coords(), get_Act_Node_Coords(), K_unused, F_int, "calc_Geo_Nln_Stiff", false);
}

void ElementMembrane1::calc_Geo_Lin_Stiff(Matrix& K) {
    const Matrix X = get_Ref_Node_Coords();
    Vector F_unused;
    stiffness_Kernel(X, X, K, F_unused, "calc_Geo_Lin_Stiff");
}

bool ElementMembrane1::has_Prestress() {
    return property->get_Sig11() != 0.0 || property->get_Sig22() != 0.0 || property->get_Sig12() != 0.0;
}

void ElementMembrane1::calc_Prestress_Forces(Vector& F_pre) {
    // Without prestress at its points (none given, none adapted) the element
    // needs no kernel run.
    if (!eval_pt_flag && !has_Prestress()) {
        F_pre.resize(0);
        return;
    }
    const Matrix X = get_Ref_Node_Coords();
    Matrix K_unused;
    stiffness_Kernel(X, X, K_unused, F_pre, "calc_Prestress_Forces", false);
    // Without prestress the forces are zero: leave the reactions as they are.
    if (std::all_of(F_pre.begin(), F_pre.end(), [](double v) { return v == 0.0; })) F_pre.resize(0);
}

double ElementMembrane1::shape_Measure(const Matrix& G, const Matrix& gc) {
    // Form finding can drive the measure to zero (the area of the
    // integration points has its minimum there); below the limit the element
    // has no stiffness worth the name left.
    return oriented_Measure(base_Normal(G), gc);
}

namespace {

Vector3 column_Of(const Matrix& base, size_t j) { return column_3(base, j); }
Vector3 column_Of(const PointBase& base, size_t j) { return base.column(j); }

// oriented_Measure on either form of base vectors.
template <class Base>
double measure_Against(const Vector3& N, const Base& gc) {
    // An orientation of zero length (or a coordinate that is no number) has
    // no direction at all.
    const double length = norm3(N);
    if (!(length > 0.0) || !std::isfinite(length)) return 0.0;
    const Vector3 g1 = column_Of(gc, 0), g2 = column_Of(gc, 1);
    const double shape = dot_3(cross_product(g1, g2), N) / length / (dot_3(g1, g1) + dot_3(g2, g2));
    return std::isfinite(shape) ? shape : 0.0;
}

}  // namespace

double ElementMembrane1::oriented_Measure(const Vector3& N, const Matrix& gc) { return measure_Against(N, gc); }

std::string ElementMembrane1::collapse_Line(size_t point, double measure) const {
    return olvex_log::format("Element %d has collapsed: its area became zero or negative at integration point %d "
                             "(area element %g of the squared lengths of its base vectors, limit %g).",
                             ID, static_cast<int>(point) + 1, measure, kCollapseLimit);
}

std::string ElementMembrane1::step_Collapse_Line(size_t point, double measure) const {
    return olvex_log::format("Element %d has collapsed: at integration point %d it passed through zero area or "
                             "turned by more than 90 degrees since the last accepted state (area element %g of the "
                             "squared lengths of its base vectors, oriented as in that state, limit %g); if it "
                             "only turned, take smaller steps.",
                             ID, static_cast<int>(point) + 1, measure, kCollapseLimit);
}

void ElementMembrane1::check_Area_Element(const PointBase& G, const Vector3& normal, size_t point,
                                          const char* where) const {
    const double measure = measure_Against(normal, G);
    if (measure > kCollapseLimit) return;
    OLVEX_FAIL_LINES(olvex_log::format("Error in ElementMembrane1::%s:", where), collapse_Line(point, measure) + " Exit!");
}

bool ElementMembrane1::folded_Against_Mean(const Matrix& x, PointBases& bases, size_t& point,
                                           double& measure) const {
    // A turn as a whole, mirrored shapes included, keeps every measure
    // positive. Against the element's mean orientation, the points of a bow
    // tie turned away from the rest, or an element without area, go to zero
    // or below; against the last state passed, so does a point pressed
    // through zero area in between, also when its whole element turned.
    const RulePoints rule = rule_Points();
    bases.resize(rule.size());
    Vector3 mean = ublas::zero_vector<double>(3);
    for (size_t g = 0; g < rule.size(); ++g) {
        double dN[4][2];
        shape_Derivs(rule[g].xi, rule[g].eta, dN);
        base_At(x, dN, bases[g]);
        mean += rule[g].weight * base_Normal(bases[g]);
    }
    for (size_t g = 0; g < rule.size(); ++g) {
        measure = measure_Against(mean, bases[g]);
        if (measure > kCollapseLimit) continue;
        point = g;
        return true;
    }
    return false;
}

bool ElementMembrane1::folded_Reference(std::string& what) const {
    PointBases bases;
    size_t point = 0;
    double measure = 0.0;
    if (!folded_Against_Mean(get_Ref_Node_Coords(), bases, point, measure)) return false;
    // An element without area as a whole (its nodes on a line) has no
    // orientation to be folded against: its stiffness refuses it with its
    // own message.
    const RulePoints rule = rule_Points();
    Vector3 mean = ublas::zero_vector<double>(3);
    double size = 0.0;
    for (size_t g = 0; g < rule.size(); ++g) {
        mean += rule[g].weight * base_Normal(bases[g]);
        const Vector3 g1 = bases[g].column(0), g2 = bases[g].column(1);
        size += rule[g].weight * (dot_3(g1, g1) + dot_3(g2, g2));
    }
    if (!(norm3(mean) > kCollapseLimit * size)) return false;
    what = olvex_log::format("Element %d is folded in its reference shape: at integration point %d "
                             "its area element against the element's mean orientation is %g of the squared lengths "
                             "of its base vectors (limit %g), so no analysis can take its stiffness (a node on the "
                             "wrong side of an edge, or the nodes out of their order around the element?).",
                             ID, static_cast<int>(point) + 1, measure, kCollapseLimit);
    return true;
}

bool ElementMembrane1::collapsed_Shape(GlobalVectorBasis& u, std::string& what) {
    Matrix x = get_Node_Coords();
    // A DOF held at a value of its own (zero or prescribed) is not in u; the
    // others read u through their conditions (couplings add their offsets).
    const int kZeroValue = 0, kPrescribedValue = 4;
    for (size_t i = 0; i < nodes.size(); ++i)
        for (int c = 0; c < 3; ++c) {
            Dof* dof = nodes[i]->find_Dof(c);
            if (!dof) continue;
            const int held = dof->has_BCDirichlet() ? dof->get_BCDirichlet()->get_Type() : -1;
            double value = 0.0;
            if (held == kZeroValue || held == kPrescribedValue)
                dof->get_Result(DISP, value);
            else
                value = dof->extract_Result(u, DISP);
            x(static_cast<size_t>(c), i) += value;
        }
    // A shape without area or folded in itself is named as such, whatever
    // the state before; the comparison with that state comes second: it
    // cannot tell a point pressed through zero area from a sound turn by
    // more than a quarter, and says so.
    PointBases bases;
    size_t point = 0;
    double measure = 0.0;
    if (folded_Against_Mean(x, bases, point, measure)) {
        what = collapse_Line(point, measure);
        return true;
    }
    const size_t points = bases.size();
    if (accepted_Normals.size() == points)
        for (size_t g = 0; g < points; ++g) {
            const double step_measure = measure_Against(accepted_Normals[g], bases[g]);
            if (step_measure > kCollapseLimit) continue;
            what = step_Collapse_Line(g, step_measure);
            return true;
        }
    accepted_Normals.resize(points);
    for (size_t g = 0; g < points; ++g) accepted_Normals[g] = base_Normal(bases[g]);
    return false;
}

void ElementMembrane1::stiffness_Kernel(const Matrix& X, const Matrix& x, Matrix& K, Vector& F, const char* where,
                                        bool with_tangent) {
    const size_t n = nodes.size();
    const size_t d = 3 * n;
    if (with_tangent)
        K = ublas::zero_matrix<double>(d, d);
    else
        K.resize(0, 0, false);
    F = ublas::zero_vector<double>(d);
    const std::string& lagrange = property->get_Lagrange_Type();
    const bool total = lagrange == "TOTAL";
    const bool updated = lagrange == "UPDATED";
    if (!total && !updated) return;
    const double t = property->get_Thickness();

    // Pressure values of the registered pressure loads.
    std::vector<double> pressures;
    for (ElementLoadBasis* load : loads().pres) {
        auto* directed = dynamic_cast<ElementLoadGeneralDirected*>(load);
        if (!directed) continue;
        Vector3 dir;
        double p = 0.0;
        directed->get_Load_Values(dir, p);
        pressures.push_back(p);
    }

    // The principal stresses of these internal forces are kept for the
    // judgement of the state (see comp_Principal_Extremes) where they are
    // the ones comp_Stress gives: a TOTAL law, no sliding search, a
    // material without state. The storage of the last ones is reused.
    const bool keep = total && slide_Start.size2() != n && keeps_Stress_Of_Forces();
    force_Stresses.valid = false;
    if (keep) {
        force_Stresses.prestress.clear();
        force_Stresses.frame = true;
    }
    // The directions of the local and the fibre frame, the same at every point.
    const Vector3 direction_Local = direction_B();
    const Vector3 direction_Fibre = direction_FIB2();
    // While lines are sought the elastic strain comes from the nodes'
    // motion along their directors only, the prestress from the whole
    // motion.
    const bool sliding = total && slide_Start.size2() == n;
    const Matrix xe = sliding ? elastic_Coords(x) : Matrix();
    // The linear elastic materials set the whole tangent and stress at every
    // call: one tangent and stress serve every point. Other materials get
    // them empty at each point, as they always did.
    const bool reuse_Material_Output = keeps_Stress_Of_Forces();
    Matrix D;
    Vector S;
    Vector strain(3);

    // Element DOFs: at most 12 (four nodes).
    double variations[3 * 12];
    double* const de0 = variations;
    double* const de1 = de0 + d;
    double* const de2 = de1 + d;
    const RulePoints rule = rule_Points();
    for (size_t g = 0; g < rule.size(); ++g) {
        const double xi = rule[g].xi, eta = rule[g].eta, w = rule[g].weight;
        double dN[4][2];
        shape_Derivs(xi, eta, dN);
        PointBase G, gc;
        base_At(X, dN, G);
        base_At(x, dN, gc);
        const Vector3 normal = base_Normal(G);
        check_Area_Element(G, normal, g, where);
        double Gm[2][2];
        metric_Mixed(G, G, Gm);
        PointBase Gcon;
        contravariant(G, Gm, Gcon);

        // Prestress rotated from the local into the fibre frame.
        double s[3];
        prestress_At(g, s);
        PointBase tl, phi;
        frame_At(normal, direction_Local, tl);
        frame_At(normal, direction_Fibre, phi);
        const double sm[2][2] = {{s[0], s[2]}, {s[2], s[1]}};
        double R[2][2];  // R[j][a] = t_j . phi_a
        for (size_t j = 0; j < 2; ++j)
            for (size_t a = 0; a < 2; ++a) R[j][a] = dot_3(tl.column(j), phi.column(a));
        double sp[2][2];
        transform_2x2(R, sm, sp);

        const double dA = norm3(normal);
        double Q[2][2];
        metric_Mixed(Gcon, phi, Q);

        PointBase gce = gc;
        if (sliding) base_At(xe, dN, gce);
        // Strain in the fibre frame.
        if (strain.size() != 3) strain.resize(3, false);
        frame_Strain(Gm, gce, Q, strain);
        // The material may turn the shear entry into an engineering strain
        // in place: the principal stresses take the strain as formed.
        const double E_Formed[3] = {strain(0), strain(1), strain(2)};
        if (!reuse_Material_Output) {
            D.resize(0, 0, false);
            S.resize(0, false);
        }
        material->calc_Tangent_Modulus_And_Stress(0, strain, 1, material_Point(g), this, D, S);
        double Stot[2][2];
        if (sliding) {
            // The elastic stress S acts through the projected variations.
            Stot[0][0] = sp[0][0];
            Stot[1][1] = sp[1][1];
            Stot[0][1] = sp[0][1];
        } else if (total) {
            Stot[0][0] = S(0) + sp[0][0];
            Stot[1][1] = S(1) + sp[1][1];
            Stot[0][1] = S(2) + sp[0][1];
            if (keep) {
                force_Stresses.frame = force_Stresses.frame && direction_Fits(base_Normal(gc), direction_Local);
                force_Stresses.prestress.insert(force_Stresses.prestress.end(), {s[0], s[1], s[2]});
                add_Principal_Stresses(E_Formed, Stot, g == 0, force_Stresses.extremes);
            }
        } else {
            Stot[0][0] = sp[0][0];
            Stot[1][1] = sp[1][1];
            Stot[0][1] = sp[0][1];
        }

        // First variations per DOF.
        for (size_t r = 0; r < d; ++r) {
            const size_t i = r / 3, c = r % 3;
            double de[2][2];
            frame_Sym_Product(dN[i][0], dN[i][1], gc.v[c][0], gc.v[c][1], Q, de);
            de0[r] = de[0][0];
            de1[r] = de[1][1];
            de2[r] = de[0][1];
        }
        // Variations of the elastic strain: those of xe, seen through each
        // node's projector (the same as de without a sliding search).
        std::vector<double> elastic;
        const double* ee0 = de0;
        const double* ee1 = de1;
        const double* ee2 = de2;
        if (sliding) {
            elastic.assign(3 * d, 0.0);
            for (size_t r = 0; r < d; ++r) {
                const size_t i = r / 3, c = r % 3;
                for (size_t b = 0; b < 3; ++b) {
                    const double p = slide_Projectors(b, 3 * i + c);
                    if (p == 0.0) continue;
                    double de[2][2];
                    frame_Sym_Product(dN[i][0], dN[i][1], gce.v[b][0], gce.v[b][1], Q, de);
                    elastic[r] += p * de[0][0];
                    elastic[d + r] += p * de[1][1];
                    elastic[2 * d + r] += p * de[0][1];
                }
            }
            ee0 = elastic.data();
            ee1 = ee0 + d;
            ee2 = ee1 + d;
        }

        const double f = t * dA * w;
        // Internal forces and material part.
        for (size_t r = 0; r < d; ++r) {
            F(r) += f * (Stot[0][0] * de0[r] + Stot[1][1] * de1[r] + 2.0 * Stot[0][1] * de2[r]);
            if (sliding) F(r) += f * (S(0) * ee0[r] + S(1) * ee1[r] + 2.0 * S(2) * ee2[r]);
            if (!total || !with_tangent) continue;
            const double Dd0 = D(0, 0) * ee0[r] + D(0, 1) * ee1[r];
            const double Dd1 = D(1, 0) * ee0[r] + D(1, 1) * ee1[r];
            const double Dd2 = 4.0 * D(2, 2) * ee2[r];
            for (size_t sdof = 0; sdof < d; ++sdof)
                K(r, sdof) += f * (ee0[sdof] * Dd0 + ee1[sdof] * Dd1 + ee2[sdof] * Dd2);
        }
        if (!with_tangent) continue;
        // Stress part: the second variation vanishes unless both DOFs share
        // their direction, and then depends on the two nodes only.
        for (size_t a = 0; a < n; ++a)
            for (size_t b = 0; b < n; ++b) {
                double De[2][2];
                frame_Sym_Product(dN[a][0], dN[a][1], dN[b][0], dN[b][1], Q, De);
                const double value = f * (De[0][0] * Stot[0][0] + De[1][1] * Stot[1][1] + 2.0 * De[0][1] * Stot[0][1]);
                for (size_t c = 0; c < 3; ++c) K(3 * a + c, 3 * b + c) += value;
                if (!sliding) continue;
                // The elastic stress on xe: P_a^T P_b per pair of nodes.
                const double elastic_Value = f * (De[0][0] * S(0) + De[1][1] * S(1) + 2.0 * De[0][1] * S(2));
                for (size_t c = 0; c < 3; ++c)
                    for (size_t e = 0; e < 3; ++e) {
                        double pp = 0.0;
                        for (size_t m = 0; m < 3; ++m)
                            pp += slide_Projectors(m, 3 * a + c) * slide_Projectors(m, 3 * b + e);
                        K(3 * a + c, 3 * b + e) += elastic_Value * pp;
                    }
            }
        // Load stiffness of follower pressures: -p w N_r (d a / d u_s)_c(r).
        if (!pressures.empty()) {
            const Vector N = comp_Shape_Function(xi, eta);
            const Matrix dN_Matrix = comp_Shape_Function_Deriv(xi, eta);
            const Vector3 g1 = gc.column(0), g2 = gc.column(1);
            double p_sum = 0.0;
            for (double p : pressures) p_sum += p;
            for (size_t sdof = 0; sdof < d; ++sdof) {
                const Vector3 da = area_Vector_Variation(dN_Matrix, g1, g2, sdof);
                for (size_t r = 0; r < d; ++r) K(r, sdof) -= p_sum * w * N(r / 3) * da(r % 3);
            }
        }
    }
    if (keep) {
        force_Stresses.x = x;
        force_Stresses.valid = true;
    }
}

bool ElementMembrane1::keeps_Stress_Of_Forces() {
    if (stress_Of_Forces_Kept < 0)
        stress_Of_Forces_Kept =
            dynamic_cast<MatLinElastIsotropic*>(material) || dynamic_cast<MatLinElastOrthotropic*>(material) ? 1 : 0;
    return stress_Of_Forces_Kept == 1;
}

bool ElementMembrane1::comp_Principal_Extremes(PrincipalExtremes& extremes, bool of_Last_Forces) {
    bool kept = force_Stresses.valid && force_Stresses.x.size2() == nodes.size();
    if (kept && !of_Last_Forces) {
        const Matrix x = get_Act_Node_Coords();
        kept = std::equal(x.data().begin(), x.data().end(), force_Stresses.x.data().begin());
    }
    for (size_t g = 0; kept && !of_Last_Forces && 3 * g < force_Stresses.prestress.size(); ++g) {
        double s[3];
        prestress_At(g, s);
        kept = s[0] == force_Stresses.prestress[3 * g] && s[1] == force_Stresses.prestress[3 * g + 1] &&
               s[2] == force_Stresses.prestress[3 * g + 2];
    }
    if (kept) {
        extremes = force_Stresses.extremes;
        return force_Stresses.frame;
    }
    if (!has_Current_Stress_Frame()) return false;
    Matrix stresses;
    std::vector<int> codes;
    comp_Stress(stresses, codes);
    for (size_t g = 0; g < stresses.size1(); ++g) {
        const double s1 = stresses(g, 3), s2 = stresses(g, 4);
        extremes.smallest = g == 0 ? s2 : std::min(extremes.smallest, s2);
        extremes.largest = g == 0 ? s1 : std::max(extremes.largest, s1);
        extremes.size = std::max({g == 0 ? 0.0 : extremes.size, std::fabs(s1), std::fabs(s2)});
    }
    return true;
}

// ---------------------------------------------------------------- mass and volume

void ElementMembrane1::comp_Mass_Matrix(Matrix& M) {
    const size_t n = nodes.size();
    const size_t d = 3 * n;
    M = ublas::zero_matrix<double>(d, d);
    const double rho = material->get_Eng_Constant("Rho");
    const double t = property->get_Thickness();
    // Triangles take a three-point rule exact for the N_a N_b products.
    const RulePoints rule =
        discretization_type == 3 ? RulePoints{{1.0 / 6.0, 1.0 / 6.0, 1.0 / 6.0},
                                              {2.0 / 3.0, 1.0 / 6.0, 1.0 / 6.0},
                                              {1.0 / 6.0, 2.0 / 3.0, 1.0 / 6.0}}
                                 : rule_Points();
    const Matrix X = get_Ref_Node_Coords();
    for (const RulePoint& p : rule) {
        const Vector N = comp_Shape_Function(p.xi, p.eta);
        const double dA = area_Element(comp_Base_Vectors(X, p.xi, p.eta));
        const double f = rho * t * dA * p.weight;
        for (size_t a = 0; a < n; ++a)
            for (size_t b = 0; b < n; ++b)
                for (size_t c = 0; c < 3; ++c) M(3 * a + c, 3 * b + c) += f * N(a) * N(b);
    }
}

void ElementMembrane1::calc_Geo_Lin_Stiff_Mass(Matrix& K, Matrix& M, int) {
    calc_Geo_Lin_Stiff(K);
    comp_Mass_Matrix(M);
}

void ElementMembrane1::calc_Geo_Nln_Stiff_Mass(Matrix& K, Matrix& M, Vector& F_int, int) {
    calc_Geo_Nln_Stiff(K, F_int);
    comp_Mass_Matrix(M);
}

double ElementMembrane1::comp_Volume_Act() {
    const Matrix x = get_Act_Node_Coords();
    double area = 0.0;
    for (const RulePoint& p : rule_Points()) area += p.weight * area_Element(comp_Base_Vectors(x, p.xi, p.eta));
    return property->get_Thickness() * area;
}

double ElementMembrane1::comp_Dimension_Disc_Element_Ref() {
    const Matrix X = get_Ref_Node_Coords();
    double area = 0.0;
    for (const RulePoint& p : rule_Points()) area += p.weight * area_Element(comp_Base_Vectors(X, p.xi, p.eta));
    return area;
}

// ---------------------------------------------------------------- loads

namespace {

ElementLoadGeneralDirected* directed_Load(ElementLoadBasis* load, const char* caller) {
    auto* directed = dynamic_cast<ElementLoadGeneralDirected*>(load);
    if (!directed) {
        OLVEX_FAIL_LINES(olvex_log::format("Error in ElementMembrane1::%s:", caller),
                         "The load is not a directed element load (dead, pressure or snow). Exit!");
    }
    return directed;
}

}  // namespace

void ElementMembrane1::integrate_Node_Load(const Matrix& coords, const PointLoad& load_at, Vector& f) const {
    f = ublas::zero_vector<double>(3 * nodes.size());
    Vector3 v;
    for (const RulePoint& p : rule_Points()) {
        const Vector N = comp_Shape_Function(p.xi, p.eta);
        const double s = load_at(comp_Base_Vectors(coords, p.xi, p.eta), p.weight, v);
        for (size_t r = 0; r < f.size(); ++r) f(r) += s * N(r / 3) * v(r % 3);
    }
}

void ElementMembrane1::pressure_Load(ElementLoadBasis* load, const Matrix& coords, Vector& f) const {
    Vector3 dir;
    double p = 0.0;
    directed_Load(load, "calc_Load_Pres")->get_Load_Values(dir, p);
    // p times the (unnormalized) normal of the surface the nodes span.
    integrate_Node_Load(coords, [&](const Matrix& gc, double w, Vector3& v) {
        v = base_Normal(gc);
        return p * w;
    }, f);
}

// Follows the current surface.
void ElementMembrane1::calc_Load_Pres(ElementLoadBasis* load, Vector& f) {
    pressure_Load(load, get_Act_Node_Coords(), f);
}

// The surface of the node coordinates without displacements: the current
// configuration at zero displacement, on which a linear analysis builds its
// load vector.
void ElementMembrane1::calc_Load_Pres_Undeformed(ElementLoadBasis* load, Vector& f) {
    pressure_Load(load, get_Node_Coords(), f);
}

void ElementMembrane1::calc_Load_Snow(ElementLoadBasis* load, Vector& f) {
    Vector3 dir;
    double q = 0.0;
    directed_Load(load, "calc_Load_Snow")->get_Load_Values(dir, q);
    const Vector3 unit = dir / norm3(dir);
    // Along the load direction, per area projected onto the plane normal to it.
    integrate_Node_Load(get_Ref_Node_Coords(), [&](const Matrix& G, double w, Vector3& v) {
        const double projected = std::fabs(dot_3(dir, base_Normal(G))) / norm3(dir);
        v = unit;
        return q * w * projected;
    }, f);
}

void ElementMembrane1::calc_Load_Dead(ElementLoadBasis* load, Vector& f) {
    Vector3 dir;
    double q = 0.0;
    directed_Load(load, "calc_Load_Dead")->get_Load_Values(dir, q);
    const Vector3 unit = dir / norm3(dir);
    const double rho = material->get_Eng_Constant("Rho");
    const double t = property->get_Thickness();
    // Along the load direction, per unit mass of the reference surface.
    integrate_Node_Load(get_Ref_Node_Coords(), [&](const Matrix& G, double w, Vector3& v) {
        v = unit;
        return t * rho * q * area_Element(G) * w;
    }, f);
}

void ElementMembrane1::calc_Load_Temperature(ElementLoadBasis*, Vector&) {
    // Two fixed lines, with no heading above them.
    OLVEX_FAIL_LINES("ElementMembrane1::calc_Load_Temperature:", "Load-type is not available yet.");
}

void ElementMembrane1::calc_And_Ass_Complete_Load(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("Error in ElementMembrane1::calc_And_Ass_Complete_Load:",
                     "This load is not yet defined for this special element!");
}

// ---------------------------------------------------------------- stresses

void ElementMembrane1::comp_Stress(Matrix& stresses, std::vector<int>& result_codes, StressStrain strain) {
    const RulePoints rule = rule_Points();
    stresses = ublas::zero_matrix<double>(rule.size(), 6);
    result_codes = {0, 1, 3, 6, 7, 9};
    const Matrix X = get_Ref_Node_Coords();
    const Matrix x = get_Act_Node_Coords();
    const bool linear = strain == StressStrain::Linear;
    const Vector3 direction_Local = direction_B();
    const Vector3 direction_Fibre = direction_FIB2();
    for (size_t g = 0; g < rule.size(); ++g) {
        const double xi = rule[g].xi, eta = rule[g].eta;
        double s[3];
        prestress_At(g, s);
        double dN[4][2];
        shape_Derivs(xi, eta, dN);
        PointBase G, gc;
        base_At(X, dN, G);
        base_At(x, dN, gc);
        const Vector3 normal = base_Normal(G), normal_Current = base_Normal(gc);
        double Gm[2][2];
        metric_Mixed(G, G, Gm);
        PointBase Gcon;
        contravariant(G, Gm, Gcon);
        PointBase tl, tc;
        frame_At(normal, direction_Local, tl);
        frame_At(normal_Current, direction_Local, tc);
        double K1[2][2], K2[2][2];
        metric_Mixed(Gcon, tl, K1);
        metric_Mixed(gc, tc, K2);

        // The material answers in the frame its strain is given in: the fibre
        // frame, as in the stiffness. Its stress is turned into the local
        // frame, where the prestress is given, before the two are added. A
        // fibre frame that is the local frame takes the strain in the local
        // frame directly.
        PointBase phi;
        frame_At(normal, direction_Fibre, phi);
        const bool fibre_Is_Local = std::equal(&phi.v[0][0], &phi.v[0][0] + 6, &tl.v[0][0]);
        double Kf[2][2];
        if (fibre_Is_Local)
            std::copy(&K1[0][0], &K1[0][0] + 4, &Kf[0][0]);
        else
            metric_Mixed(Gcon, phi, Kf);
        Vector strain(3);
        if (linear)
            frame_Strain_Linear(G, gc, Kf, strain);
        else
            frame_Strain(Gm, gc, Kf, strain);
        Vector S;
        material->calc_Stress(0, strain, 1, material_Point(g), this, S);
        if (!fibre_Is_Local) {
            // R[a][j] = phi_a . t_j turns fibre components into local ones.
            double R[2][2];
            for (size_t a = 0; a < 2; ++a)
                for (size_t j = 0; j < 2; ++j) R[a][j] = dot_3(phi.column(a), tl.column(j));
            const double Sf[2][2] = {{S(0), S(2)}, {S(2), S(1)}};
            double Sl[2][2];
            transform_2x2(R, Sf, Sl);
            S(0) = Sl[0][0];
            S(1) = Sl[1][1];
            S(2) = Sl[0][1];
        }

        const double sigma[2][2] = {{S(0) + s[0], S(2) + s[2]}, {S(2) + s[2], S(1) + s[1]}};
        double tau[2][2];
        if (linear) {
            // The linear stress stays in the reference local frame.
            std::copy(&sigma[0][0], &sigma[0][0] + 4, &tau[0][0]);
        } else {
            // Contravariant components on the reference base: K1 sigma K1^T.
            const double K1T[2][2] = {{K1[0][0], K1[1][0]}, {K1[0][1], K1[1][1]}};
            double Scon[2][2];
            transform_2x2(K1T, sigma, Scon);
            const double J = norm3(normal_Current) / norm3(normal);
            for (auto& row : Scon)
                for (double& v : row) v /= J;
            transform_2x2(K2, Scon, tau);
        }

        const double mean = 0.5 * (tau[0][0] + tau[1][1]);
        const double radius =
            0.5 * std::sqrt(4.0 * tau[0][1] * tau[0][1] + (tau[0][0] - tau[1][1]) * (tau[0][0] - tau[1][1]));
        const double s1 = mean + radius, s2 = mean - radius;
        stresses(g, 0) = tau[0][0];
        stresses(g, 1) = tau[1][1];
        stresses(g, 2) = tau[0][1];
        stresses(g, 3) = s1;
        stresses(g, 4) = s2;
        stresses(g, 5) = std::sqrt(s1 * s1 - s1 * s2 + s2 * s2);
    }
}
