// The director shell: construction, the element interface, the geometric
// queries and mass, and the linear stiffness and mass matrices.

#include "fem_kernel/elements/shell8/ElementShell8.h"
#include "fem_kernel/elements/shell8/ElementShell8_smoothed.h"

#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/material/MaterialBasis.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/node/NodeGeometry.h"
#include "fem_kernel/property/PropertyShell8.h"
#include "fem_kernel/regularization/Regularization_2D.h"
#include "math/MathTools.h"
#include "math/integration/NumIntRule.h"
#include "output/LogSinks.h"

#include <boost/numeric/ublas/matrix_proxy.hpp>

#include <cmath>
#include <numeric>

namespace ublas = boost::numeric::ublas;

namespace {

// The sum starts from an int 0, so an empty list gives 0 modes. The triangle's own counts 0, 0, 3,
// 0, 0, 2 give 5.
int eas_Sum(const std::vector<int>& counts) { return std::accumulate(counts.begin(), counts.end(), 0); }

}  // namespace

// The DOFs are registered on the nodes before the checks run. The property pointer is dereferenced
// right after the node count is checked and must not be null; the element keeps it without owning
// it.
ElementShell8::ElementShell8(int id, Part* element_part, std::vector<Node*> element_nodes,
                             MaterialBasis* element_material, PropertyShell8* element_property)
    : ElementBasis(id, element_part, element_nodes, element_material), property(element_property) {
    // A virtual call made in a constructor resolves to this class's own get_Dof_Types, so the six
    // shell DOFs are added even if a class were derived from this one.
    std::vector<int> types;
    get_Dof_Types(types);
    for (Node* node : nodes) node->add_Dofs(types);

    const int n = static_cast<int>(nodes.size());
    // The type chosen here selects the integration rule whenever the property is asked for one, so
    // it has to be set before any volume, mass or stiffness is computed.
    if (n == 3) {
        discretization_type = 3;
    } else if (n == 4) {
        discretization_type = 6;
    } else {
        OLVEX_FAIL_LINES(
            "Error in ElementShell8::ElementShell8:",
            olvex_log::format("Unknown number of number of node objects (%d) are appended to this element", n), " ");
    }
    // Nodal thicknesses are required only when the property has none, and then on every node: a
    // single node without the vector, or with an empty one, ends the run.
    if (!property->has_Thickness()) {
        for (Node* node : nodes) {
            Node::Vector v;
            if (!node->get_Node_Vector(NODAL_THICKNESS, v) || v.size() == 0) {
                OLVEX_FAIL_LINES(
                    "Error in ElementShell8::ElementShell8:",
                    olvex_log::format("No thickness for element %d specified, neither in property nor on nodes", ID));
            }
        }
    }
    // The kernels divide by the director scale factor.
    if (!(property->get_SDC() > 0.0)) {
        // Because the comparison above is negated, a NaN scale factor ends up here as well; a
        // plain test for sdc <= 0 would let it pass.
        OLVEX_FAIL_LINES(
            "Error in ElementShell8::ElementShell8:",
            olvex_log::format(
                "Element %d: SDC = %g of property %d is not valid; the director scale factor must be positive! Exit!",
                ID, property->get_SDC(), property->get_ID()));
    }
    // These are the raw counts of the property, not those of eas_Counts, so a bad combination is
    // refused even for a triangle that would later run with its own modes. A negative sum is not 0
    // and therefore enters the check too, with a matrix of no columns.
    const std::vector<int> counts = property->get_EAS();
    if (const int nhyb = eas_Sum(counts); nhyb != 0) {
        // Counts whose modes do not add up to nhyb would leave the enhanced
        // matrix singular: refuse them here, after the interpolation's lines.
        Matrix M(12, nhyb > 0 ? nhyb : 0, 0.0);
        // Only the return value matters here, which tells whether the columns written add up to
        // nhyb. Any point serves for that, so (0, 0) is used and M is thrown away.
        if (!s8eas(nhyb, 0.0, 0.0, n, counts, M)) {
            OLVEX_FAIL_LINES("Error in ElementShell8::ElementShell8:",
                             olvex_log::format("Element %d: the EAS counts of property %d cannot be condensed! Exit!",
                                               ID, property->get_ID()));
        }
    }
    // The counts the element runs with (a triangle under ANS: its own
    // thickness modes); their state is made on first use (eas_State).
    eas_size = eas_Sum(eas_Counts());
    eval_pt_flag = false;
}

// The enhanced-strain state goes with its unique_ptr; the property is a plain pointer and is not
// deleted here.
ElementShell8::~ElementShell8() = default;

// The test uses eas_size, fixed at construction, and not eas_data, which may still be null before
// the first nonlinear call. The answer therefore does not change when the state is made.
bool ElementShell8::iterates_Own_State() { return eas_size != 0 || material->is_Nonlinear(); }

// Makes the state once, all zeros, and returns the same object on later calls, so the parameters
// survive between iterations. Callers must expect null when eas_size is 0. A triangle with 5 modes
// gets a 5 x 5 inverse and a 5 x 18 coupling matrix. The element keeps ownership of the returned
// pointer.
ElementShell8::Shell8EasData* ElementShell8::eas_State() {
    if (!eas_data && eas_size != 0) {
        eas_data = std::make_unique<Shell8EasData>();
        const size_t h = static_cast<size_t>(eas_size);
        eas_data->eas_inverse.assign(h, std::vector<double>(h, 0.0));
        eas_data->eas_coupling.assign(h, std::vector<double>(6 * nodes.size(), 0.0));
        eas_data->eas_residual.assign(h, 0.0);
        eas_data->alpha.assign(h, 0.0);
        eas_data->alpha_stored.assign(h, 0.0);
    }
    return eas_data.get();
}

// ---------------------------------------------------------------- interface

void ElementShell8::calc_Geo_Nln_Stiff_Mass(Matrix&, Matrix&, Vector&, int) {
    OLVEX_FAIL_LINES("Error in ElementShell8::calc_Geo_Nln_Stiff_Mass:",
                     "is not yet defined for this special element!");
}

void ElementShell8::calc_Geo_Lin_Stiff(Matrix& K) {
    // Over the assembly nodes: a triangle with neighbours couples them.
    const size_t nd = 6 * get_Nmb_Assembly_Nodes();
    // The kernel only adds into K, so K is replaced by zeros of the right size, whatever the
    // caller passed. Three own nodes and two support nodes give 30 x 30.
    K = ublas::zero_matrix<double>(nd, nd);
    Matrix scratch;
    s8_linstiffmass(K, scratch, false);
}

// The mass option is ignored: the kernel's consistent mass is returned for every value. With
// support nodes K is larger than M, so a caller cannot combine the two entry by entry without
// mapping the DOFs.
void ElementShell8::calc_Geo_Lin_Stiff_Mass(Matrix& K, Matrix& M, int) {
    // The stiffness over the assembly nodes, the mass over the own nodes.
    const size_t nd = 6 * get_Nmb_Assembly_Nodes();
    K = ublas::zero_matrix<double>(nd, nd);
    M = ublas::zero_matrix<double>(6 * nodes.size(), 6 * nodes.size());
    s8_linstiffmass(K, M, true);
}

void ElementShell8::calc_And_Ass_Complete_Load(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("Error in ElementShell8::calc_And_Ass_Complete_Load:",
                     "This load is not yet defined for this special element!");
}

// The element holds the new object and deletes it on the next call, so a pointer returned earlier
// must not be used after this method has run again.
RegularizationBasis* ElementShell8::set_Regularization(int template_type, const Matrix& template_params) {
    delete regularization;  // a later MSR block replaces an earlier one's
    regularization = new Regularization_2D(this, template_type, template_params);
    return regularization;
}

void ElementShell8::get_Dof_Types(std::vector<int>& dof_types) {
    dof_types = {DISP_X, DISP_Y, DISP_Z, DIR_DIFF_SHELL8_X, DIR_DIFF_SHELL8_Y, DIR_DIFF_SHELL8_Z};
}

void ElementShell8::get_Element_Results(Matrix&) {
    OLVEX_FAIL_LINES("Error in ElementShell8::get_Element_Results:",
                     "The Function get_Element_Results should not be used anymore!", "Exit!");
}

void ElementShell8::get_Element_Results(Matrix&, int) {
    OLVEX_FAIL_LINES("Error in ElementShell8::get_Element_Results:",
                     "The Function get_Element_Results should not be used anymore!", "Exit!");
}

int ElementShell8::get_Prop_ID() { return property->get_ID(); }

// Both arguments are ignored. The rule is the one integrate_Det sums over, chosen by the element's
// own discretization type.
NumIntRule* ElementShell8::get_IntRule(int, int) { return property->get_IntRule(discretization_type, 1); }

double ElementShell8::get_Thickness() { return property->get_thickness(); }

// ---------------------------------------------------------------- helpers

int ElementShell8::node_Index(const Node* node) const {
    // Nodes are compared by address, so a copy of a node with equal coordinates is not found.
    // Callers have to handle -1 before using the result as an index.
    for (size_t k = 0; k < nodes.size(); ++k)
        if (nodes[k] == node) return static_cast<int>(k);
    return -1;
}

// The vector starts at zero so that DOFs without a result stay 0. Entries 0..2 are the
// displacements, 3..5 the director differences.
void ElementShell8::node_Results(Node* node, double values[6]) const {
    std::vector<int> types = {DISP_X, DISP_Y, DISP_Z, DIR_DIFF_SHELL8_X, DIR_DIFF_SHELL8_Y, DIR_DIFF_SHELL8_Z};
    Node::Vector v(6, 0.0);
    node->get_Dof_Results(1, types, v);
    for (int j = 0; j < 6; ++j) values[j] = v(j);
}

void ElementShell8::nodal_Arrays(NodalArray X, NodalArray A3, bool current, const double h[9]) const {
    s8_node_coordinates(X);
    s8_node_directors(A3);
    const double sdc = property->get_SDC();
    // The vector stays empty for the reference state and is then never read. The cast is needed
    // because get_Own_Dof_Results cannot be called on a const element.
    const Vector u = current ? const_cast<ElementShell8*>(this)->get_Own_Dof_Results(1) : Vector();
    for (size_t k = 0; k < nodes.size(); ++k)
        for (int i = 0; i < 3; ++i) {
            // The unit director must be scaled before the difference is added, because the
            // director DOFs are changes of the scaled vector. With h = 0.2 and sdc = 2 the unit
            // director becomes 0.2 long, and w is added to that as it stands.
            A3[i][k] *= 0.5 * h[k] * sdc;
            if (current) {
                X[i][k] += u(6 * k + i);
                A3[i][k] += u(6 * k + 3 + i);
            }
        }
}

// The determinant is linear in the director, so the result scales with whatever length the caller
// gave A3; thickness_Volume divides that scale out again.
double ElementShell8::integrate_Det(const NodalArray X, const NodalArray A3) const {
    NumIntRule* rule = property->get_IntRule(discretization_type, 1);
    const int n = static_cast<int>(nodes.size());
    double sum = 0.0;
    for (int i = 0; i < rule->NumPts; ++i) {
        double N[9], dN[2][9];
        s8_shapefunctions(N, dN, rule->Points[i][0], rule->Points[i][1], n, 1);
        Metrics m;
        s8_midsurface_metrics(X, A3, N, dN, n, m);
        sum += rule->Weights[i] * m.det;
    }
    return sum;
}

// The test asks for the good case, so a NaN area or determinant also ends the run. The coordinates
// r and s serve only the message.
void ElementShell8::check_Reference_Point(double area, double det, double r, double s) const {
    if (area > 1e-14 && det > 0.0) return;
    OLVEX_FAIL_LINES(
        "Error in ElementShell8:",
        olvex_log::format(
            "Element %d is degenerate or inverted at (r, s) = (%g, %g): |a1 x a2| = %g, det[a1 a2 a3] = %g.", ID, r, s,
            area, det),
        "Check the node positions, the node order against the neighbour elements and the thickness! Exit!");
}

// ---------------------------------------------------------------- volumes and mass

// Thickness times area: the integral of det[a1 a2 a3] over e3 in [-1, 1]
// divided by sdc, which the scaled directors carry.
double ElementShell8::thickness_Volume(bool current) const {
    double h[9];
    s8_nodal_thickness(h);
    NodalArray X, A3;
    nodal_Arrays(X, A3, current, h);
    // For a flat shell of area 3 with h = 0.1 and sdc = 2, the scaled director is 0.1 long, the
    // integral is 0.3, and 2 * 0.3 / 2 gives 0.3 = 3 * 0.1.
    return 2.0 * integrate_Det(X, A3) / property->get_SDC();
}

double ElementShell8::comp_Volume_Ref() { return thickness_Volume(false); }

double ElementShell8::comp_Volume_Act() { return thickness_Volume(true); }

// Unit thicknesses replace the real ones, which leaves the director 0.5 sdc long. An area of 3
// with sdc = 1 therefore returns 1.5, not 3.
double ElementShell8::comp_Dimension_Disc_Element_Ref() {
    const double h[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    NodalArray X, A3;
    nodal_Arrays(X, A3, false, h);
    return integrate_Det(X, A3);
}

// The mass rests on the reference volume, so it does not change as the shell deforms.
double ElementShell8::comp_Mass() {
    const double rho = material->get_Eng_Constant("Rho");
    if (rho < 1e-15) rWarning("ElementShell8::comp_Mass, Density not valid!");
    return rho * comp_Volume_Ref();
}

// ---------------------------------------------------------------- normals, directors, surface points

ElementShell8::Vector3 ElementShell8::normal_At(int k, const NodalArray X) const {
    const int n = static_cast<int>(nodes.size());
    double N[9], dN[2][9];
    // The shape-function derivatives are taken at the node itself, so on a warped quadrilateral
    // each corner gets its own normal.
    s8_shapefunctions(N, dN, s8_localcoordsofnode(k, 0, n), s8_localcoordsofnode(k, 1, n), n, 1);
    Vector3 g1, g2;
    for (int i = 0; i < 3; ++i) {
        g1(i) = 0.0;
        g2(i) = 0.0;
        for (int a = 0; a < n; ++a) {
            g1(i) += dN[0][a] * X[i][a];
            g2(i) += dN[1][a] * X[i][a];
        }
    }
    // The order g1 x g2 sets the side the normal points to: tangents (1, 0, 0) and (0, 1, 0) give
    // (0, 0, 1), and reversing the node order flips it. The tangents must not be parallel, since
    // the length is the divisor below.
    const Vector3 c = cross_product(g1, g2);
    return c / ublas::norm_2(c);
}

// The flag is always true on return; a node of another element ends the run instead of clearing
// it. The normal is that of the undeformed mid-surface.
ElementShell8::Vector3 ElementShell8::get_Node_Normal(Node* node, bool& valid) {
    valid = true;
    const int k = node_Index(node);
    if (k < 0)
        OLVEX_FAIL_LINES("Error in ElementShell8::get_Node_Normal:",
                         "Element->get_Node_Normal: given node does not belong to this element");
    NodalArray X;
    s8_node_coordinates(X);
    return normal_At(k, X);
}

ElementShell8::Vector3 ElementShell8::get_Node_Normal_actual(Node* node) {
    const int k = node_Index(node);
    if (k < 0)
        OLVEX_FAIL_LINES("Error in ElementShell8::get_Node_Normal_actual:",
                         "Element->get_Node_Normal_actual: given node does not belong to this element");
    NodalArray X;
    s8_node_coordinates(X);
    // All nodes are moved, not just the one asked for, because the tangents at a node depend on
    // its neighbours' positions. The director differences v[3..5] play no part.
    for (size_t a = 0; a < nodes.size(); ++a) {
        double v[6];
        node_Results(nodes[a], v);
        for (int i = 0; i < 3; ++i) X[i][a] += v[i];
    }
    return normal_At(k, X);
}

ElementShell8::Vector3 ElementShell8::get_Director_actual(Node* node) {
    bool valid = false;
    // This call ends the run for a foreign node, so node_Index below cannot return -1 as an index
    // into h.
    const Vector3 n = get_Node_Normal(node, valid);
    double h[9];
    s8_nodal_thickness(h);
    double v[6];
    node_Results(node, v);
    // The director DOFs change the scaled director (h/2) sdc n: divided by
    // sdc, the result is the physical half-thickness director.
    const double sdc = property->get_SDC();
    Vector3 d;
    for (int i = 0; i < 3; ++i) d(i) = 0.5 * h[node_Index(node)] * n(i) + v[3 + i] / sdc;
    return d;
}

// The factor f runs along the reference normal in half thicknesses: 1 and -1 give the two
// surfaces, 0 the mid-surface. With h = 0.2 and f = 1 the point lies 0.1 from the node. sdc does
// not enter, as this is a physical distance.
std::vector<double> ElementShell8::get_Surface_Node_Coords(Node* node, double f) {
    bool valid = false;
    const Vector3 n = get_Node_Normal(node, valid);
    Node::Vector v;
    // A nodal thickness takes precedence over the property's. The lookup has to come first in the
    // condition, since it fills v.
    const double h = node->get_Node_Vector(NODAL_THICKNESS, v) && v.size() > 0 ? v(0) : property->get_thickness();
    const double X[3] = {node->get_X(), node->get_Y(), node->get_Z()};
    std::vector<double> p(3);
    for (int i = 0; i < 3; ++i) p[i] = X[i] + f * 0.5 * h * n(i) / ublas::norm_2(n);
    return p;
}

// The offset follows the normal of the displaced mid-surface, not the displaced director, so the
// director differences in u[3..5] have no effect on the point.
std::vector<double> ElementShell8::get_Surface_Node_Coords_actual(Node* node, double f) {
    const Vector3 n = get_Node_Normal_actual(node);
    Node::Vector v;
    const double h = node->get_Node_Vector(NODAL_THICKNESS, v) && v.size() > 0 ? v(0) : property->get_thickness();
    double u[6];
    node_Results(node, u);
    const double X[3] = {node->get_X(), node->get_Y(), node->get_Z()};
    std::vector<double> p(3);
    for (int i = 0; i < 3; ++i) p[i] = X[i] + u[i] + f * 0.5 * h * n(i);
    return p;
}

// ---------------------------------------------------------------- rigid-body rotations

ElementShell8::Matrix ElementShell8::comp_rigid_body_rotvecs_lin(double angle, int orthogonalize) {
    const size_t n = nodes.size();
    // Over the assembly nodes: a triangle with neighbours couples the
    // support nodes' displacements, which turn with the element. Their
    // director differences enter none of its strains (its stiffness has zero
    // columns there) and stay zero.
    const size_t count = get_Nmb_Assembly_Nodes();
    Vector3 c;
    double area = 0.0, perimeter = 0.0;
    // The centre is found from the own nodes only, yet support nodes are measured from it too, so
    // that all of them turn about the same point. The area and perimeter are not used.
    comp_ctr_gravity(nodes, c, area, perimeter, false);
    double h[9];
    s8_nodal_thickness(h);
    const double sdc = property->get_SDC();
    std::vector<Vector> modes(3, Vector(6 * count, 0.0));
    for (int axis = 0; axis < 3; ++axis) {
        Vector3 e = ublas::zero_vector<double>(3);
        e(axis) = 1.0;
        for (size_t k = 0; k < count; ++k) {
            Node* node = get_Assembly_Node(k);
            Vector3 p;
            p(0) = node->get_X() - c(0);
            p(1) = node->get_Y() - c(1);
            p(2) = node->get_Z() - c(2);
            // This is the linearized rotation: an angle of 0.01 about z moves a point at p = (2,
            // 0, 0) by (0, 0.02, 0), without the second-order shortening.
            const Vector3 du = angle * cross_product(e, p);
            for (int i = 0; i < 3; ++i) modes[axis](6 * k + i) = du(i);
            // Own nodes come first in the assembly order, so an index from n on is a support node.
            // It has no entry in h or nodes, and its director rows keep their zeros.
            if (k >= n) continue;
            // The scaled director, whose change the director DOFs hold.
            const Vector3 D = nodes[k]->get_Director();
            const Vector3 A3 = 0.5 * h[k] * sdc * D / ublas::norm_2(D);
            const Vector3 dw = angle * cross_product(e, A3);
            for (int i = 0; i < 3; ++i) modes[axis](6 * k + 3 + i) = dw(i);
        }
    }
    if (orthogonalize) orthogonalize_vectors(modes, true);
    Matrix out(6 * count, 3);
    for (int axis = 0; axis < 3; ++axis) ublas::column(out, axis) = modes[axis];
    return out;
}

// ---------------------------------------------------------------- linear stiffness and mass

void ElementShell8::s8_linstiffmass(Matrix& K, Matrix& Mass, bool with_mass) {
    GaussPoints gp;
    s8_integration_points(gp);
    double h[9];
    s8_nodal_thickness(h);
    const std::vector<int> counts = eas_Counts();
    const int nhyb = eas_Sum(counts);
    // A call for the stiffness alone does not ask the material for a density.
    const double rho = with_mass ? material->get_Eng_Constant("Rho") : 0.0;

    // Reference arrays; the current ones are copies (undeformed state).
    NodalArray X, A3, x, a3;
    // With the current arrays equal to the reference ones, no displacement enters the linear
    // stiffness, even if the nodes already hold results.
    nodal_Arrays(X, A3, false, h);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 9; ++k) {
            x[i][k] = X[i][k];
            a3[i][k] = A3[i][k];
        }

    // Kept from element to element; integrate_Stiffness sizes and zeroes them.
    thread_local Matrix Kad, Kaa;
    // The residual is needed for the call only; the linear stiffness does not use it afterwards.
    thread_local Vector Ra;
    // A triangle with neighbours takes the smoothed membrane strain; one
    // without any, or whose reference data are unusable (its own checks or
    // the neighbour's report that), the plain one.
    thread_local SmoothingRows smoothed;
    // The cheap tests come first, and smoothing_Reference fills the rows only when they hold. The
    // last test makes sure that the rows span the same DOFs as K, for instance 24 for a triangle
    // with one neighbour. When any test fails, the thread-local rows may still belong to another
    // element and must not be passed on.
    const bool smoothing = triangle_Thickness() && smoothing_On() && smoothing_Reference(smoothed) &&
                           static_cast<size_t>(smoothed.dofs) == K.size1();
    integrate_Stiffness("s8_linstiffmass:Cannot get data ans", gp, X, A3, x, a3, counts, nhyb, nullptr, rho, with_mass,
                        K, Mass, nullptr, Kad, Kaa, Ra, smoothing ? &smoothed : nullptr);

    // Without modes Kad and Kaa may still hold the values of an earlier element, so they are read
    // only under this condition.
    if (nhyb > 0) {
        s8_eas_condense(K, Kad, Kaa);
    }
    // Symmetrizing comes last so that it also evens out the rounding differences left by the
    // condensation.
    s8_symmetrize(K);
}
