/*
 * Computes stiffness, internal forces, mass, stress and prestress forces of a straight two-node
 * bar in space, with three displacement DOFs per node. Everything is built on the reference
 * tangent G1, from first node to second, and its change du. get_Ref_Node_Coords and tangent_Change
 * supply these two, and stiffness_And_Forces turns them into the matrix and force vector for both
 * the linear and the nonlinear analysis. With Lagrange type "UPDATED" the reference moves along
 * with the displacements stored under result key 0, while key 1 holds the current ones. Element
 * loads are refused with an error, so loading has to come through the nodes.
 */
#include "fem_kernel/elements/truss1/ElementTruss1.h"

#include "control/Part.h"
#include "fem_kernel/bound_con/ElementLoadBasis.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/eval_pt/EvalPtBasis.h"
#include "fem_kernel/material/MaterialBasis.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyTruss1.h"
#include "output/InputNames.h"
#include "output/LogSinks.h"

#include <cmath>
#include <string>

namespace {

// This order fixes the numbering of the element vectors and matrices: direction d of node a sits
// at 3 a + d, so index 4 is DISP_Y of the second node. The loops below rely on it.
const std::vector<int> kTrussDofs = {DISP_X, DISP_Y, DISP_Z};

// Every entry is written out because tangent_Change accumulates into the result and needs a true
// zero to start from.
ElementBasis::Vector3 zero_Vector3() {
    ElementBasis::Vector3 v;
    v(0) = 0.0;
    v(1) = 0.0;
    v(2) = 0.0;
    return v;
}

// The lines that refuse a truss with other than two nodes.
olvex_log::Lines node_Count_Lines(const char* where, size_t count) {
    return {
        olvex_log::format("Error in ElementTruss1::%s:", where),
        olvex_log::format("Unknown number of node objects (%d) are appended to this element", static_cast<int>(count)),
        " "};
}

const char* const kLoadNotDefined = "This load is not yet defined for this special element!";

// Ends the run on an element load a truss does not take: the lines of the
// load's operation, then the element, the LD-ELEM block that gives it the
// load, the element kinds that take it, and the node loads a truss takes.
[[noreturn]] void refuse_Load(const char* operation, const ElementBasis& element, int element_id,
                              const ElementLoadBasis* load, const char* kind, const char* takes) {
    // The message is assembled from optional pieces. A null load leaves out the sentence on the
    // block that gives it, a null part leaves out the part text, and a part without an input name
    // is called by its number, as in "EL-PART 3".
    const std::string place = input_names::element_Place(&element);
    const std::string block =
        load ? input_names::name_Of(load, "LD-ELEM", load->get_ID()) : std::string();
    // The load reaches the element through its Part: name it.
    const Part* part = element.get_Part();
    std::string part_text;
    if (part) {
        const std::string name = input_names::name_Of(part, "EL-PART", part->get_ID());
        part_text = ", of " + (name.empty() ? "EL-PART " + std::to_string(part->get_ID()) : name);
        if (!part->get_Name().empty()) part_text += " \"" + part->get_Name() + "\"";
    }
    OLVEX_FAIL_LINES(
        olvex_log::format("Error in ElementTruss1::%s:", operation), kLoadNotDefined,
        olvex_log::format("Element %d (TRUSS1", element_id) + (place.empty() ? "" : ", " + place) + part_text +
            ") takes no " + kind + " load" +
            (block.empty() ? std::string() : ": " + block + " gives it one") + ". " + takes +
            "; a truss is loaded by forces on its nodes (LD-NODE)! Exit!");
}
const char* const kSurfaceLoads = "Snow and pressure loads act on MEMBRANE1, SHELL8 and SHELL_NURBS_KL elements";

// Column difference X(:,1) - X(:,0).
boost::numeric::ublas::bounded_vector<double, 3> tangent_Of(const ElementBasis::Matrix& X) {
    // The line coordinate runs from 0 to 1, so the length of this vector is the full length of the
    // bar and its square is G11. Exchanging the nodes flips its sign but leaves the strain
    // unchanged.
    boost::numeric::ublas::bounded_vector<double, 3> g;
    for (int d = 0; d < 3; ++d) g(d) = X(d, 1) - X(d, 0);
    return g;
}

// The Green strain (g11 - G11) / (2 G11) of the tangent g1 = G1 + du, formed
// from the change du itself: a difference of the two squared lengths would
// keep du only to the rounding of the length.
double green_Strain(const boost::numeric::ublas::bounded_vector<double, 3>& G1,
                    const boost::numeric::ublas::bounded_vector<double, 3>& du, double G11) {
    // Example: G1 = (2, 0, 0) and du = (0.2, 0, 0) give (2 * 0.4 + 0.04) / (2 * 4) = 0.105, the
    // same as (2.2^2 - 2^2) / 8.
    return (2.0 * inner_prod(G1, du) + inner_prod(du, du)) / (2.0 * G11);
}

// G11 of the reference tangent; a bar of zero reference length has no
// direction and no strain measure, so it ends the run naming the element.
double reference_Metric(const boost::numeric::ublas::bounded_vector<double, 3>& G1, int id) {
    const double G11 = inner_prod(G1, G1);
    // The test is written as "greater than zero" so that a NaN from bad coordinates fails it too.
    // Callers divide by G11 or take its root, so they obtain it through here first.
    OLVEX_REQUIRE(G11 > 0.0, "ElementTruss1", "Element %d has zero reference length (its two nodes coincide).", id);
    return G11;
}

}  // namespace

ElementTruss1::ElementTruss1(int id, Part* element_part, const std::vector<Node*>& element_nodes,
                             MaterialBasis* element_material, PropertyTruss1* element_property)
    : ElementBasis(id, element_part, element_nodes, element_material), property(element_property) {
    // The DOFs are registered on whatever nodes were handed in, before their number is checked.
    // The property and material checks further down must stay ahead of the first use of either
    // pointer.
    for (Node* node : nodes) node->add_Dofs(kTrussDofs);
    if (nodes.size() != 2) OLVEX_FAIL_LINES(node_Count_Lines("ElementTruss1", nodes.size()));
    discretization_type = 1;
    if (property == nullptr || material == nullptr) {
        OLVEX_FAIL("ElementTruss1::ElementTruss1", "Element %d has no %s.", ID,
                   property == nullptr ? "property" : "material");
    }
    // get_IntRule later returns the rule under this same key (1, 0), so its presence is settled
    // once at construction.
    if (!property->has_IntRule(1, 0)) {
        OLVEX_FAIL("ElementTruss1::ElementTruss1", "Property %d of element %d holds no integration rule for a line.",
                   property->get_ID(), ID);
    }
    // One point is enough because the strain is constant along the bar. The pointer is stored even
    // when it is null, and eval_pt_flag records which case applies.
    EvalPtBasis* point = material->initialize_Eval_Pt(0, 0, 0);
    eval_pts.push_back(point);
    eval_pt_flag = point != nullptr;
}

ElementTruss1::~ElementTruss1() {
    // The element owns its evaluation points. Clearing the list afterwards leaves no dangling
    // pointers for the base class destructor, which runs next.
    for (EvalPtBasis* point : eval_pts) delete point;
    eval_pts.clear();
}

void ElementTruss1::get_Dof_Types(std::vector<int>& dof_types) { dof_types = kTrussDofs; }

// ---------------------------------------------------------------- geometry

void ElementTruss1::comp_Shape_Function_Deriv(Vector& dN) {
    if (nodes.size() != 2) OLVEX_FAIL_LINES(node_Count_Lines("comp_Shape_Function_Deriv", nodes.size()));
    dN.resize(2);
    dN(0) = -1.0;
    dN(1) = 1.0;
}

// Answers whether node a has a moved reference, and if so fills update with its shift from the
// input coordinates. The result must be tested before update is read: for other Lagrange types the
// node is not even asked, and fewer than three values count as no shift.
bool ElementTruss1::reference_Update(size_t a, Vector& update) {
    return property->get_Lagrange_Type() == "UPDATED" && nodes[a]->get_Dof_Results(0, kTrussDofs, update) &&
           update.size() >= 3;
}

void ElementTruss1::get_Ref_Node_Coords(Matrix& X) {
    X.resize(3, nodes.size());
    for (size_t a = 0; a < nodes.size(); ++a) {
        X(0, a) = nodes[a]->get_X();
        X(1, a) = nodes[a]->get_Y();
        X(2, a) = nodes[a]->get_Z();
        Vector update;
        if (reference_Update(a, update))
            for (int d = 0; d < 3; ++d) X(d, a) += update(d);
    }
}

ElementTruss1::Vector3 ElementTruss1::tangent_Change() {
    // The change is taken from displacements, not from the difference of two coordinate sets,
    // which would round away small values before green_Strain sees them. A moved reference is
    // subtracted by the same test as in get_Ref_Node_Coords, so that G1 + du is the current
    // tangent. Example: a node at x = 0 with update 0.5 and displacement 0.7 has its reference at
    // 0.5 and contributes a change of 0.2.
    const Vector u = get_Own_Dof_Results(1);
    Vector dN;
    comp_Shape_Function_Deriv(dN);
    Vector3 du = zero_Vector3();
    for (size_t a = 0; a < nodes.size(); ++a) {
        Vector update;
        const bool updated = reference_Update(a, update);
        for (int d = 0; d < 3; ++d) du(d) += dN(a) * (updated ? u(3 * a + d) - update(d) : u(3 * a + d));
    }
    return du;
}

void ElementTruss1::get_Act_Node_Coords(Matrix& x) {
    // The displacements under key 1 count from the input coordinates, so the key 0 update must not
    // be added here, or it would enter twice.
    const Vector u = get_Own_Dof_Results(1);
    x.resize(3, nodes.size());
    for (size_t a = 0; a < nodes.size(); ++a) {
        x(0, a) = nodes[a]->get_X() + u(3 * a);
        x(1, a) = nodes[a]->get_Y() + u(3 * a + 1);
        x(2, a) = nodes[a]->get_Z() + u(3 * a + 2);
    }
}

// ---------------------------------------------------------------- stiffness, forces, mass

void ElementTruss1::stiffness_And_Forces(const Matrix& X, const Vector3& du, bool elastic, Matrix& K, Vector* F) {
    Vector dN;
    comp_Shape_Function_Deriv(dN);
    const auto G1 = tangent_Of(X);
    // The type is spelled out because auto would hold an unevaluated uBLAS expression instead of a
    // vector.
    const Vector3 g1 = G1 + du;
    const double G11 = reference_Metric(G1, ID);
    const double L = std::sqrt(G11);
    const double A = property->get_Area();
    const double sigma0 = property->get_Prestress();

    Vector strain(1);
    strain(0) = green_Strain(G1, du, G11);
    Matrix D;
    Vector S;
    material->calc_Tangent_Modulus_And_Stress(0, strain, 0, eval_pts.empty() ? nullptr : eval_pts[0], this, D, S);
    // Without the elastic part only the prestress acts: the modulus drops out and K keeps just its
    // geometric term. The material is still called, but its answer is not used.
    const double stress = elastic ? sigma0 + S(0) : sigma0;
    const double modulus = elastic ? D(0, 0) : 0.0;

    // First variation of the strain per DOF k = 3 a + d: dN_a g1_d / G11.
    Vector dE(6);
    for (int a = 0; a < 2; ++a)
        for (int d = 0; d < 3; ++d) dE(3 * a + d) = dN(a) * g1(d) / G11;

    K = boost::numeric::ublas::zero_matrix<double>(6, 6);
    for (int k = 0; k < 6; ++k)
        for (int l = 0; l < 6; ++l) {
            // Second variation: dN_a dN_b / G11 for equal directions.
            const double d2E = (k % 3 == l % 3) ? dN(k / 3) * dN(l / 3) / G11 : 0.0;
            // Example for G1 = (2, 0, 0): G11 = 4, L = 2 and dE(0) = -0.5, so K(0, 0) = 2 A (0.25
            // modulus + 0.25 stress) = A (modulus + stress) / 2, the familiar EA/L plus N/L.
            // Across the bar dE is zero, so only the stress term gives stiffness there.
            K(k, l) = A * L * (dE(k) * modulus * dE(l) + d2E * stress);
        }
    // The linear analysis passes a null pointer and gets no forces.
    if (F) {
        F->resize(6);
        for (int k = 0; k < 6; ++k) (*F)(k) = A * L * stress * dE(k);
    }
}

// Builds the consistent mass on the reference length, equal in all three directions. A bar of
// total mass 6 gets 2 on the diagonal and 1 between its nodes, so each direction sums to 6. The
// callers ignore their mass option, so no lumped form is available.
void ElementTruss1::mass_Matrix(Matrix& M) {
    Matrix X;
    get_Ref_Node_Coords(X);
    const auto G1 = tangent_Of(X);
    const double L = std::sqrt(reference_Metric(G1, ID));
    const double total = material->get_Eng_Constant("Rho") * property->get_Area() * L;
    // Integral of N_a N_b over xi in [0, 1]: 1/3 on the diagonal, 1/6 off it.
    M = boost::numeric::ublas::zero_matrix<double>(6, 6);
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int d = 0; d < 3; ++d) M(3 * a + d, 3 * b + d) = total * (a == b ? 1.0 / 3.0 : 1.0 / 6.0);
}

void ElementTruss1::calc_Geo_Lin_Stiff(Matrix& K) {
    Matrix X;
    get_Ref_Node_Coords(X);
    // With du = 0 the current tangent equals G1, yet the prestress still enters K through the
    // second variation of the strain.
    stiffness_And_Forces(X, zero_Vector3(), true, K, nullptr);
}

void ElementTruss1::calc_Geo_Lin_Stiff_Mass(Matrix& K, Matrix& M, int) {
    calc_Geo_Lin_Stiff(K);
    mass_Matrix(M);
}

void ElementTruss1::calc_Geo_Nln_Stiff(Matrix& K, Vector& F_int) {
    Matrix X;
    get_Ref_Node_Coords(X);
    // The Lagrange type acts twice: it moves the reference in the two geometry calls, and for
    // "UPDATED" it also switches the elastic part off, leaving form and forces to the prestress
    // alone.
    stiffness_And_Forces(X, tangent_Change(), property->get_Lagrange_Type() != "UPDATED", K, &F_int);
}

void ElementTruss1::calc_Geo_Nln_Stiff_Mass(Matrix& K, Matrix& M, Vector& F_int, int) {
    calc_Geo_Nln_Stiff(K, F_int);
    mass_Matrix(M);
}

// ---------------------------------------------------------------- loads

void ElementTruss1::calc_And_Ass_Complete_Load(GlobalVectorBasis&) {
    OLVEX_FAIL_LINES("Error in ElementTruss1::calc_And_Ass_Complete_Load:", kLoadNotDefined);
}
// This and the next two never return, so the element vector is left untouched.
void ElementTruss1::calc_Load_Pres(ElementLoadBasis* load, Vector&) {
    refuse_Load("calc_Load_Pres", *this, ID, load, "pressure", kSurfaceLoads);
}
void ElementTruss1::calc_Load_Snow(ElementLoadBasis* load, Vector&) {
    refuse_Load("calc_Load_Snow", *this, ID, load, "snow", kSurfaceLoads);
}
void ElementTruss1::calc_Load_Dead(ElementLoadBasis* load, Vector&) {
    refuse_Load("calc_Load_Dead", *this, ID, load, "dead",
                "Dead loads act on MEMBRANE1, SHELL8, SHELL_NURBS_KL and solid elements");
}

void ElementTruss1::calc_Load_Temperature(ElementLoadBasis*, Vector&) {
    // Two fixed lines, with no heading above them.
    OLVEX_FAIL_LINES("ElementTruss1::calc_Load_Temperature:", "Load-type is not available yet.");
}

// ---------------------------------------------------------------- results and queries

double ElementTruss1::comp_Volume_Act() {
    // The cross-section keeps its input area, and only the length follows the displacements.
    Matrix x;
    get_Act_Node_Coords(x);
    const auto g1 = tangent_Of(x);
    return property->get_Area() * std::sqrt(inner_prod(g1, g1));
}

// Returns a single value with result code 0. The linear and nonlinear kinds differ in the strain
// given to the material: for G1 = (2, 0, 0) and du = (0.2, 0, 0) the linear strain is 0.4 / 4 =
// 0.1, the Green strain 0.105.
void ElementTruss1::comp_Stress(Matrix& stresses, std::vector<int>& result_codes, StressStrain kind) {
    Matrix X;
    get_Ref_Node_Coords(X);
    const auto G1 = tangent_Of(X);
    const Vector3 du = tangent_Change();
    const double G11 = reference_Metric(G1, ID);
    const bool linear = kind == StressStrain::Linear;
    Vector strain(1);
    double stretch = 1.0;
    if (linear) {
        // The strain linear in the displacements: G1 . du / G11; the stress
        // stays on the reference length (no division by the stretch).
        strain(0) = inner_prod(G1, du) / G11;
    } else {
        const Vector3 g1 = G1 + du;
        stretch = std::sqrt(inner_prod(g1, g1)) / std::sqrt(G11);
        strain(0) = green_Strain(G1, du, G11);
    }
    Vector S;
    material->calc_Stress(0, strain, 0, eval_pts.empty() ? nullptr : eval_pts[0], this, S);
    stresses.resize(1, 1);
    stresses(0, 0) = linear ? property->get_Prestress() + S(0) : (property->get_Prestress() + S(0)) / stretch;
    result_codes.assign(1, 0);
}

// The exact comparison with zero matches the one in calc_Prestress_Forces, so a true answer here
// goes with a filled vector there.
bool ElementTruss1::has_Prestress() { return property->get_Prestress() != 0.0; }

void ElementTruss1::calc_Prestress_Forces(Vector& F_pre) {
    const double sigma0 = property->get_Prestress();
    if (sigma0 == 0.0) {
        // An empty vector stands for "no prestress", so callers must check the size before
        // indexing.
        F_pre.resize(0);
        return;
    }
    // A L sigma0 dE_k on the reference geometry, dE_k = dN_a G1_d / G11.
    Matrix X;
    get_Ref_Node_Coords(X);
    Vector dN;
    comp_Shape_Function_Deriv(dN);
    const auto G1 = tangent_Of(X);
    const double G11 = reference_Metric(G1, ID);
    const double force = property->get_Area() * std::sqrt(G11) * sigma0;
    F_pre.resize(6);
    // The length cancels, leaving A sigma0 along the bar: minus on the first node, plus on the
    // second, so the two balance. For G1 = (2, 0, 0) the entry at 0 is 2 A sigma0 * (-1) * 2 / 4 =
    // -A sigma0.
    for (int a = 0; a < 2; ++a)
        for (int d = 0; d < 3; ++d) F_pre(3 * a + d) = force * dN(a) * G1(d) / G11;
}

void ElementTruss1::get_Element_Results(Matrix&) {
    OLVEX_FAIL_LINES("Error in ElementTruss1::get_Element_Results:",
                     "Function get_Element_Results is not yet implemented for truss element!");
}

ElementBasis::Vector ElementTruss1::get_Element_Results(int node_vector_key) {
    // The constructor sets the type to 1, which gives two nodes. A type other than 1 or 2 leaves
    // the count at zero and passes it on together with the error text.
    size_t count = 0;
    if (discretization_type == 1)
        count = 2;
    else if (discretization_type == 2)
        count = 3;
    return gather_Node_Vectors(node_vector_key, count, 3,
                               "ElementTruss1::get_Element_Results, discretization type not implemented!");
}

std::string ElementTruss1::get_Lagrange_Type() { return property->get_Lagrange_Type(); }

// A bar has no unique normal, so valid = false tells the caller to disregard the zero vector. The
// two functions after this one have no such flag and return zero alone.
ElementBasis::Vector3 ElementTruss1::get_Node_Normal(Node*, bool& valid) {
    valid = false;
    return zero_Vector3();
}

ElementBasis::Vector3 ElementTruss1::get_Node_Normal_actual(Node*) { return zero_Vector3(); }

ElementBasis::Vector3 ElementTruss1::get_Director_actual(Node*) { return zero_Vector3(); }

int ElementTruss1::get_Prop_ID() { return property->get_ID(); }

// Both arguments are ignored: whatever is asked for, the answer is the line rule checked in the
// constructor.
NumIntRule* ElementTruss1::get_IntRule(int, int) { return property->get_IntRule(1, 0); }
