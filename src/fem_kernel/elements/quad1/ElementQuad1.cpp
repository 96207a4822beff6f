#include "fem_kernel/elements/quad1/ElementQuad1.h"

#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/material/MaterialBasis.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyQuad1.h"
#include "fem_kernel/shape_function/ShapeFunction.h"
#include "math/integration/NumIntRule.h"
#include "output/FatalExitNote.h"
#include "output/InputNames.h"
#include "output/LogSinks.h"

#include <cmath>

namespace ublas = boost::numeric::ublas;

namespace {

const std::vector<int> kQuadDofs = {DISP_X, DISP_Y};

std::string material_Failure_Line(const void* element);

}  // namespace

ElementQuad1::ElementQuad1(int id, Part* element_part, const std::vector<Node*>& element_nodes,
                           MaterialBasis* element_material, PropertyQuad1* element_property)
    : ElementBasis(id, element_part, element_nodes, element_material), property(element_property) {
    for (Node* node : nodes) node->add_Dofs(kQuadDofs);
    if (nodes.size() == 4) {
        discretization_type = 6;
    } else if (nodes.size() == 3) {
        discretization_type = 3;
    } else {
        OLVEX_FAIL("ElementQuad1::ElementQuad1", "Unknown number of node objects (%d) are appended to this element",
                   static_cast<int>(nodes.size()));
    }
    if (property == nullptr || material == nullptr) {
        OLVEX_FAIL("ElementQuad1::ElementQuad1", "Element %d has no %s.", ID,
                   property == nullptr ? "property" : "material");
    }
    if (material->is_Nonlinear()) {
        const FatalExitNote note(&material_Failure_Line, this);
        OLVEX_FAIL_LINES("Error in ElementQuad1::ElementQuad1:",
                         "ElementQuad1 is only able to handle linear materials!!!");
    }
    // Only the four-node quad has an integration rule (and a B matrix); a
    // three-node quad is refused here rather than at its first computation.
    if (!property->has_IntRule(discretization_type, 0)) {
        OLVEX_FAIL("ElementQuad1::ElementQuad1",
                   "Property %d of element %d holds no integration rule for discretization type %d (%d nodes).",
                   property->get_ID(), ID, discretization_type, static_cast<int>(nodes.size()));
    }
    eval_pts.push_back(nullptr);
    eval_pt_flag = false;
}

void ElementQuad1::get_Dof_Types(std::vector<int>& dof_types) { dof_types = kQuadDofs; }

// ---------------------------------------------------------------- geometry

void ElementQuad1::derivatives_At(const Vector& point, Matrix& dN, const char* caller) {
    if (discretization_type != 6) {
        OLVEX_FAIL_LINES(olvex_log::format("Error in ElementQuad1::%s:", caller),
                         olvex_log::format("ElementQuad1::%s, Discretization Type not implemented yet!", caller),
                         "Exit!");
    }
    dN.resize(4, 2);
    ShapeFunction::instance().get_Func_Deriv_Values_2d_Lagrange(1, 1, point, dN);
}

void ElementQuad1::comp_Jacobian_at(Matrix& J, const Matrix& dN) {
    J = ublas::zero_matrix<double>(2, 2);
    for (size_t a = 0; a < nodes.size() && a < dN.size1(); ++a) {
        const double x = nodes[a]->get_X();
        const double y = nodes[a]->get_Y();
        J(0, 0) += dN(a, 0) * x;
        J(0, 1) += dN(a, 0) * y;
        J(1, 0) += dN(a, 1) * x;
        J(1, 1) += dN(a, 1) * y;
    }
}

void ElementQuad1::comp_Det_J_at(const Vector& point, double& det_J) {
    Matrix dN;
    derivatives_At(point, dN, "comp_Det_J_at");
    Matrix J;
    comp_Jacobian_at(J, dN);
    det_J = J(0, 0) * J(1, 1) - J(0, 1) * J(1, 0);
}

void ElementQuad1::comp_B_Matrix_at(const Vector& point, Matrix& B, double& det_J) {
    Matrix dN;
    derivatives_At(point, dN, "comp_B_Matrix_at");
    Matrix J;
    comp_Jacobian_at(J, dN);
    det_J = J(0, 0) * J(1, 1) - J(0, 1) * J(1, 0);
    if (!(det_J > 0.0)) {
        OLVEX_FAIL_LINES(
            "Error in ElementQuad1::comp_B_Matrix_at:",
            olvex_log::format("Element %d: Jacobian determinant %g at the point (%g, %g) is not positive.", ID, det_J,
                              point(0), point(1)),
            "The element is degenerate or its nodes are not numbered counter-clockwise in the x-y plane. Exit!");
    }
    B = ublas::zero_matrix<double>(3, 8);
    for (size_t a = 0; a < 4; ++a) {
        const double dx = (J(1, 1) * dN(a, 0) - J(0, 1) * dN(a, 1)) / det_J;
        const double dy = (J(0, 0) * dN(a, 1) - J(1, 0) * dN(a, 0)) / det_J;
        B(0, 2 * a) = dx;
        B(2, 2 * a) = dy;
        B(1, 2 * a + 1) = dy;
        B(2, 2 * a + 1) = dx;
    }
}

// The shape functions read a point as (s, r), r running from node 1 to
// node 2; the result writer declares the rule's points as (r, s). The 2 x 2
// rule is the same under the exchange of its coordinates, so the integrals
// read its points either way; the stresses are evaluated at the point with
// the exchanged coordinates, so that row g is the stress at the point the
// writer declares for it.
ElementBasis::Vector ElementQuad1::written_Point(const Vector& point) {
    Vector swapped(2);
    swapped(0) = point(1);
    swapped(1) = point(0);
    return swapped;
}

void ElementQuad1::rule_Points(std::vector<Vector>& points, std::vector<double>& weights) {
    NumIntRule* rule = property->get_IntRule(discretization_type, 0);
    points.clear();
    weights.clear();
    for (int g = 0; g < rule->NumPts; ++g) {
        Vector p(2);
        p(0) = rule->Points[static_cast<size_t>(g)][0];
        p(1) = rule->Points[static_cast<size_t>(g)][1];
        points.push_back(p);
        weights.push_back(rule->Weights[static_cast<size_t>(g)]);
    }
}

double ElementQuad1::integrated_Area() {
    std::vector<Vector> points;
    std::vector<double> weights;
    rule_Points(points, weights);
    double area = 0.0;
    Matrix B;
    for (size_t g = 0; g < points.size(); ++g) {
        double det_J = 0.0;
        comp_B_Matrix_at(points[g], B, det_J);  // checks det J
        area += weights[g] * det_J;
    }
    return area;
}

// ---------------------------------------------------------------- material

namespace {

// The line below a material's failure inside a QUAD1 element: the element,
// its kind, the material block and its type. QUAD1 takes the linear
// isotropic material only: the others end the run with a text that names
// none of these, the nonlinear ones when the element is built, those
// without a plane tangent of their own (elastoplastic, multilinear) or
// without its work pair (orthotropic) in their base.
std::string material_Failure_Line(const void* element) {
    const ElementQuad1& quad = *static_cast<const ElementQuad1*>(element);
    const MaterialBasis* material = quad.get_Material();
    const int mode = quad.get_Property()->get_Mode();
    std::string name = input_names::name_Of(material, "EL-MAT", material->get_ID());
    if (name.empty()) name = "EL-MAT " + std::to_string(material->get_ID());
    const std::string type = input_names::type_Of(material);
    std::string line = "Element " + std::to_string(quad.get_ID()) + " (QUAD1, " +
                       (mode == 2 ? "plane strain" : "plane stress") + ") uses " + name;
    if (!type.empty()) line += " of type " + type;
    if (type == "LIN_ELAST_ISOTROPIC") return line + ".";
    return line + (type.empty() ? ": " : ", which it does not take: ") + "QUAD1 takes LIN_ELAST_ISOTROPIC only.";
}

}  // namespace

void ElementQuad1::material_Tangent(Matrix& D) {
    const FatalExitNote note(&material_Failure_Line, this);
    Vector empty_strain;
    material->calc_Tangent_Modulus(material->get_Conjungate_Work_Pair(), empty_strain, property->get_Mode(),
                                   eval_pts.empty() ? nullptr : eval_pts[0], this, D);
}

void ElementQuad1::calc_Stress_From_Strain(const Vector& strain, Vector& stress) {
    // The material reads the tensor shear component E12 = gamma / 2 (and may
    // change the vector it is given), so it gets a copy with halved shear:
    // the resulting shear stress is G * gamma.
    Vector tensor_strain(strain);
    tensor_strain(2) = 0.5 * strain(2);
    const FatalExitNote note(&material_Failure_Line, this);
    material->calc_Stress(0, tensor_strain, property->get_Mode(), nullptr, this, stress);
}

// ---------------------------------------------------------------- stiffness, forces, stresses

void ElementQuad1::calc_Geo_Lin_Stiff(Matrix& K) {
    std::vector<Vector> points;
    std::vector<double> weights;
    rule_Points(points, weights);
    const int n = get_Nmb_Element_Dofs();
    K = ublas::zero_matrix<double>(n, n);
    Matrix D;
    material_Tangent(D);
    const double t = property->get_Thickness();
    Matrix B;
    for (size_t g = 0; g < points.size(); ++g) {
        double det_J = 0.0;
        comp_B_Matrix_at(points[g], B, det_J);
        const Matrix DB = ublas::prod(D, B);
        K += (weights[g] * det_J * t) * Matrix(ublas::prod(ublas::trans(B), DB));
    }
}

void ElementQuad1::calc_F_Internal(Vector& F_int, const Vector& displacements) {
    std::vector<Vector> points;
    std::vector<double> weights;
    rule_Points(points, weights);
    F_int = ublas::zero_vector<double>(get_Nmb_Element_Dofs());
    const double t = property->get_Thickness();
    Matrix B;
    for (size_t g = 0; g < points.size(); ++g) {
        double det_J = 0.0;
        comp_B_Matrix_at(points[g], B, det_J);
        const Vector strain = ublas::prod(B, displacements);
        Vector stress;
        calc_Stress_From_Strain(strain, stress);
        F_int += (weights[g] * det_J * t) * Vector(ublas::prod(ublas::trans(B), stress));
    }
}

void ElementQuad1::calc_F_Internal(Vector&, Matrix&) {}

void ElementQuad1::comp_Stress(Matrix& stresses, std::vector<int>& result_codes, StressStrain) {
    const Vector u = get_Own_Dof_Results(1);
    Matrix D;
    material_Tangent(D);
    std::vector<Vector> points;
    std::vector<double> weights;
    rule_Points(points, weights);
    stresses = ublas::zero_matrix<double>(points.size(), 6);
    result_codes = {0, 1, 3, 6, 7, 9};
    // Plane strain holds the thickness strain at zero, which takes the stress
    // sigma_zz = nu (sigma_x + sigma_y) of the isotropic material: it enters
    // the von Mises stress but is not written.
    const bool plane_strain = property->get_Mode() == 2;
    const double nu = plane_strain ? material->get_Eng_Constant("Nu") : 0.0;
    Matrix B;
    for (size_t g = 0; g < points.size(); ++g) {
        double det_J = 0.0;
        comp_B_Matrix_at(written_Point(points[g]), B, det_J);
        const Vector strain = ublas::prod(B, u);
        const Vector sigma = ublas::prod(D, strain);
        const double sx = sigma(0), sy = sigma(1), txy = sigma(2);
        const double mean = 0.5 * (sx + sy);
        const double radius = 0.5 * std::sqrt((sx - sy) * (sx - sy) + 4.0 * txy * txy);
        const double s1 = mean + radius;
        const double s2 = mean - radius;
        stresses(g, 0) = sx;
        stresses(g, 1) = sy;
        stresses(g, 2) = txy;
        stresses(g, 3) = s1;
        stresses(g, 4) = s2;
        if (plane_strain) {
            const double sz = nu * (sx + sy);
            stresses(g, 5) = std::sqrt(s1 * s1 + s2 * s2 + sz * sz - s1 * s2 - s2 * sz - sz * s1);
        } else {
            stresses(g, 5) = std::sqrt(s1 * s1 - s1 * s2 + s2 * s2);
        }
    }
}

// ---------------------------------------------------------------- area, volume, mass

double ElementQuad1::comp_Dimension_Disc_Element_Ref() { return integrated_Area(); }

double ElementQuad1::comp_Volume() {
    const double t = property->get_Thickness();
    if (t < 1e-15) rWarning("ElementQuad1::comp_Volume, Thickness not valid!");
    return t * integrated_Area();
}

double ElementQuad1::comp_Mass() {
    const double rho = material->get_Eng_Constant("Rho");
    if (rho < 1e-15) rWarning("ElementQuad1::comp_Mass, Density not valid!");
    return comp_Volume() * rho;
}

// ---------------------------------------------------------------- refused operations

void ElementQuad1::calc_Geo_Nln_Stiff_Mass(Matrix&, Matrix&, Vector&, int) {
    OLVEX_FAIL_LINES("Error in ElementQuad1::calc_Geo_Nln_Stiff_Mass:", "is not yet defined for this special element!");
}

void ElementQuad1::calc_Geo_Lin_Stiff_Mass(Matrix&, Matrix&, int) {
    // One fixed line, with no heading above it.
    OLVEX_FAIL_LINES("is not yet defined for this special element!");
}

void ElementQuad1::calc_Geo_Nln_Stiff(Matrix&, Vector&) {
    OLVEX_FAIL_LINES("Error in ElementQuad1::calc_Geo_Nln_Stiff:", "is not yet defined for this special element!");
}

void ElementQuad1::calc_And_Ass_Complete_Load(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("Error in ElementQuad1::calc_And_Ass_Complete_Load:",
                     "This load is not yet defined for this special element!");
}

void ElementQuad1::calc_Load_Pres(ElementLoadBasis*, Vector&) {
    OLVEX_FAIL_LINES("Error in ElementQuad1::calc_Load_Pres:",
                     "This load is not yet defined for this special element!");
}

void ElementQuad1::calc_Load_Snow(ElementLoadBasis*, Vector&) {
    OLVEX_FAIL_LINES("Error in ElementQuad1::calc_Load_Snow:",
                     "This load is not yet defined for this special element!");
}

void ElementQuad1::calc_Load_Dead(ElementLoadBasis*, Vector&) {
    OLVEX_FAIL_LINES("Error in ElementQuad1::calc_Load_Dead:",
                     "This load is not yet defined for this special element!");
}

void ElementQuad1::calc_Load_Temperature(ElementLoadBasis*, Vector&) {
    // Two fixed lines, with no heading above them.
    OLVEX_FAIL_LINES("ElementQuad1::calc_Load_Temperature:", "Load-type is not available yet.");
}

void ElementQuad1::get_Element_Results(Matrix&) {
    // One fixed line, with no heading above it.
    OLVEX_FAIL_LINES("Function get_Element_Results is not yet implemented for quad element!");
}

// ---------------------------------------------------------------- queries

ElementBasis::Vector ElementQuad1::get_Element_Results(int node_vector_key) {
    size_t count = 0;
    if (discretization_type == 6)
        count = 4;
    else if (discretization_type == 3)
        count = 3;
    return gather_Node_Vectors(node_vector_key, count, 2,
                               "ElementQuad1::get_Element_Results, discretization type not implemented!");
}

int ElementQuad1::get_Prop_ID() { return property->get_ID(); }

NumIntRule* ElementQuad1::get_IntRule(int, int) { return property->get_IntRule(discretization_type, 0); }
