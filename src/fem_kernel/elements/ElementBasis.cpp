/*
 * Holds what finite elements have in common: registration with part and nodes, default answers to
 * the virtual interface, assembly into global matrices and vectors, load sums, nodal reactions and
 * restart text. A derived element computes dense matrices and vectors in node-major DOF order. The
 * assembly asks the nodes for the equation numbers and weights of those DOFs and adds the weighted
 * entries to the global system. The storage dry run walks the same equation lists as the matrix
 * assembly, so it has to come first and the two orders must stay alike. Load lists belong to each
 * element, while the restart buffer is shared by all of them and is emptied by the first dump of a
 * block.
 */
#include "fem_kernel/elements/ElementBasis.h"

#include "control/Part.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/eval_pt/EvalPtBasis.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/node/NodeGeometry.h"
#include "fem_kernel/regularization/RegularizationBasis.h"
#include "math/MathTools.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "output/InputNames.h"
#include "math/integration/NumIntRule.h"
#include "output/LogSinks.h"
#include "output/RestartFile.h"

#include <algorithm>

// Shared by every element: write_Restart_Data appends to it, and the first dump_Restart_Data of a
// block writes it out and clears it.
std::string ElementBasis::restart_buffer;
bool ElementBasis::restart_block_written = false;

namespace {

// Fallback direction for the normal and director queries below. A bounded_vector starts with unset
// entries, so each of the three is assigned.
ElementBasis::Vector3 unit_Z() {
    ElementBasis::Vector3 v;
    v(0) = 0.0;
    v(1) = 0.0;
    v(2) = 1.0;
    return v;
}

// Erases every occurrence of the pointer and keeps the order of the others. A load that is not in
// the list changes nothing, and the load object itself is not deleted.
void remove_All(std::vector<ElementLoadBasis*>& list, ElementLoadBasis* load) {
    list.erase(std::remove(list.begin(), list.end(), load), list.end());
}

}  // namespace

// Part and nodes receive the pointer while only the base part of the object exists, so they may
// store it here but must not call virtual functions through it yet. Support nodes and load lists
// start empty.
ElementBasis::ElementBasis(int id, Part* element_part, const std::vector<Node*>& element_nodes,
                           MaterialBasis* element_material)
    : ID(id),
      part(element_part),
      nodes(element_nodes),
      material(element_material),
      eval_pt_flag(false),
      discretization_type(0),
      restart_written(false),
      regularization(nullptr) {
    // A null part is allowed, but each node pointer must be valid. A node that fills several slots
    // is registered once per slot.
    if (part) part->add_Element_Id(this);
    for (Node* node : nodes) node->add_Neighbour_Elem(this);
}

// The nodes and support nodes must still be alive at this point. The regularization is owned and
// may be null, which delete accepts; its class must be fully defined here for its destructor to
// run, hence the include.
ElementBasis::~ElementBasis() {
    for (Node* node : nodes) node->remove_Neighbour_Elem(this);
    for (Node* node : support_nodes) node->remove_Supported_Elem(this);
    delete regularization;
}

// Returns string literals, so the pointer stays valid for the whole run. Codes without a case,
// such as 4 or 9, give "unknown".
const char* ElementBasis::kind_Keyword(int element_type) {
    switch (element_type) {
        case kHexahedron: return "SOLIDHEXA1";
        case kTetrahedron: return "SOLIDTETRA1";
        case kPentahedron: return "SOLIDPENTA1";
        case kQuad: return "QUAD1";
        case kShell8: return "SHELL8";
        case kTruss: return "TRUSS1";
        case kMembrane: return "MEMBRANE1";
        case kContactTriangle: return "contact";
        case kNurbsShell: return "SHELL_NURBS_KL";
        default: return "unknown";
    }
}

// The place is left out together with its comma when it is empty: element 12 of type code 5 then
// reads "Element 12 (SHELL8)".
std::string ElementBasis::message_Name() {
    const std::string place = input_names::element_Place(this);
    return "Element " + std::to_string(get_ID()) + " (" + kind_Keyword(get_Element_Type()) +
           (place.empty() ? "" : ", " + place) + ")";
}

// ---------------------------------------------------------------- base defaults

void ElementBasis::calc_Geo_Lin_Stiff_Geo(Matrix&) {
    // Ends the run, so an element type that lacks this matrix can still be built and fails only
    // when an analysis asks for it. The other defaults in this section that use the same macro
    // work alike.
    OLVEX_FAIL_LINES("Error in ElementBasis::calc_Geo_Lin_Stiff_Geo:",
                     "calc_Geo_Lin_Stiff_Geo not implemented for specific element type!", "Exit!");
}

void ElementBasis::calc_Geo_Lin_Stiff_Geo_Displ_Deriv(const std::vector<Vector>&, std::vector<Vector>&) {
    OLVEX_FAIL_LINES("Error in ElementBasis::calc_Geo_Lin_Stiff_Geo_Displ_Deriv:",
                     "calc_Geo_Lin_Stiff_Geo_Displ_Deriv not implemented for specific element type!", "Exit!");
}

// Size 0 is the sign for "no prestress": get_Nodal_Support_Force compares the sizes and then adds
// nothing.
void ElementBasis::calc_Prestress_Forces(Vector& F_pre) { F_pre.resize(0); }

void ElementBasis::calc_Geo_Nln_Stiff(Matrix&) {
    OLVEX_FAIL_LINES("Error in ElementBasis::calc_Geo_Nln_Stiff:",
                     "calc_Geo_Nln_Stiff_Geo not implemented for specific element type!", "Exit!");
}

void ElementBasis::calc_Complete_Load(Vector& load, bool& has_load) { complete_Load(load, has_load, true); }

// Leaves the temperature loads out when the element already has the heat in its strain; otherwise
// the heat would act twice, once as a load and once through the internal forces.
void ElementBasis::calc_Nonlinear_Load(Vector& load, bool& has_load) {
    complete_Load(load, has_load, !heat_In_Nonlinear_Strain());
}

// Without any load, the vector keeps whatever it held on entry and only has_load says so, so
// callers must test the flag before they read the vector. This differs from sum_Loads, which gives
// a zero vector in that case.
void ElementBasis::complete_Load(Vector& load, bool& has_load, bool with_temperature) {
    has_load = false;
    Vector scratch;
    // The kind number selects the virtual load routine for a whole list. The element vector in
    // scratch is reused from load to load, so each routine has to set it completely.
    auto walk = [&](const std::vector<ElementLoadBasis*>& list, int kind) {
        for (ElementLoadBasis* l : list) {
            switch (kind) {
                case 0: calc_Load_Snow(l, scratch); break;
                case 1: calc_Load_Pres(l, scratch); break;
                case 2: calc_Load_Dead(l, scratch); break;
                default: calc_Load_Temperature(l, scratch); break;
            }
            // The first load is assigned, so the incoming size of the vector does not matter;
            // later ones are added and must have the same size. One snow and two pressure loads
            // give load = s, then += p1, then += p2.
            if (!has_load) {
                load = scratch;
                has_load = true;
            } else {
                load += scratch;
            }
        }
    };
    const LoadLists& lists = loads();
    walk(lists.snow, 0);
    walk(lists.pres, 1);
    walk(lists.dead, 2);
    if (with_temperature) walk(lists.temperature, 3);
}

// The failure macro does not come back, which is why functions like this one with a return type
// need no return statement after it.
double ElementBasis::comp_Mass() {
    OLVEX_FAIL_LINES("Error in ElementBasis::comp_Mass:",
                     "ElementBasis::comp_Mass, Function not implemented yet! Exit!");
}

double ElementBasis::comp_Volume_Act() {
    OLVEX_FAIL_LINES("Error in ElementBasis::comp_Volume_Act:",
                     "ElementBasis::comp_Volume_Act, Function not implemented yet!", "Exit!");
}

double ElementBasis::comp_Volume_Ref() {
    OLVEX_FAIL_LINES("Error in ElementBasis::comp_Volume_Ref:",
                     "ElementBasis::comp_Volume_Ref, Function not implemented yet!", "Exit!");
}

// Ignores the node and falls back on the reference measure, so an element that overrides only
// comp_Dimension_Disc_Element_Ref serves both calls.
double ElementBasis::comp_Dimension_Disc_Element(Node*) { return comp_Dimension_Disc_Element_Ref(); }

double ElementBasis::comp_Dimension_Disc_Element_Ref() {
    OLVEX_FAIL_LINES("Error in ElementBasis::comp_Dimension_Disc_Element_Ref:",
                     "ElementBasis::comp_Dimension_Disc_Element, Function not implemented yet!", "Exit!");
}

// False means that the element contributes no moment here; the output vector is left untouched.
bool ElementBasis::comp_Moment_Load(const Vector3&, double, Node*, Vector3&) { return false; }

void ElementBasis::comp_Stress_Displ_Deriv(int, Matrix&, double, StressStrain) {
    OLVEX_FAIL_LINES("Error in ElementBasis::comp_Stress_Displ_Deriv:",
                     "ElementBasis::comp_Stress_Displ_Deriv, Function not implemented yet!", "Exit!");
}

void ElementBasis::comp_Nln_Stiff_Displ_Derivs(Matrix&, Vector&, Matrix&, Vector&, Matrix&, double) {
    OLVEX_FAIL_LINES("Error in ElementBasis::comp_Nln_Stiff_Displ_Derivs:",
                     "ElementBasis::comp_Nln_Stiff_Displ_Deriv, Function not implemented yet!", "Exit!");
}

RegularizationBasis* ElementBasis::set_Regularization(int, const Matrix&) {
    OLVEX_FAIL_LINES("Error in ElementBasis::set_Regularization:",
                     "ElementBasis::set_Regularization, Function not implemented yet!", "Exit!");
}

std::vector<double> ElementBasis::get_Surface_Node_Coords(Node*, double) {
    OLVEX_FAIL_LINES("Error in ElementBasis::get_Surface_Node_Coords:",
                     "Function get_Surface_Node_Coords is not yet implemented for this element!");
}

std::vector<double> ElementBasis::get_Surface_Node_Coords_actual(Node*, double) {
    OLVEX_FAIL_LINES("Error in ElementBasis::get_Surface_Node_Coords_actual:",
                     "Function get_Surface_Node_Coords_actual is not yet implemented for this element!");
}

void ElementBasis::get_Element_Results(Matrix&) {
    OLVEX_FAIL_LINES("Error in ElementBasis::get_Element_Results:",
                     "Function get_Element_Results is not yet implemented for this element!");
}

// Plain average of the node coordinates, not an area or volume centroid. A node listed twice
// counts twice: x values 0, 3, 3 give 2, not 1.5.
ElementBasis::Vector3 ElementBasis::compute_center_of_nodes() {
    Vector3 c = boost::numeric::ublas::zero_vector<double>(3);
    // Returns the origin for an element without nodes instead of dividing by zero.
    if (nodes.empty()) return c;
    for (Node* node : nodes) {
        c(0) += node->get_X();
        c(1) += node->get_Y();
        c(2) += node->get_Z();
    }
    return c / static_cast<double>(nodes.size());
}

// Works on the element's own nodes and ignores the node and the node list passed in. Only
// triangles and quadrilaterals by node count get past the check, so the result is true whenever
// the call returns.
bool ElementBasis::compute_center_of_gravity_surface(Node*, std::vector<Node*>, Vector3& centre, double& area,
                                                     double& third) {
    if (nodes.size() != 3 && nodes.size() != 4)
        OLVEX_FAIL_LINES("Error in ElementBasis::compute_center_of_gravity_surface:",
                         "ElementBasis::compute_center_of_gravity_surface:",
                         "Function is not yet defines for this kind of element.");
    comp_ctr_gravity(nodes, centre, area, third, true);
    return true;
}

void ElementBasis::compute_center_of_gravity_volume(Vector3&, double&) {
    OLVEX_FAIL_LINES("Error in ElementBasis::compute_center_of_gravity_volume:",
                     "ElementBasis::compute_center_of_gravity_volume:", "Function not available");
}

ElementBasis::Matrix ElementBasis::comp_rigid_body_rotvecs_lin(double, int) {
    OLVEX_FAIL_LINES("Error in ElementBasis::comp_rigid_body_rotvecs_lin:",
                     "ElementBasis::comp_rigid_body_rotvecs_lin:", "Function not available");
}

// Both output lists are replaced, not extended. For an element with nodes 9, 4, 7 and the node 7,
// the result is face number 0 with the IDs 4, 7, 9.
void ElementBasis::get_Faces_for_Node(Node* node, std::vector<int>& face_numbers,
                                      std::vector<std::vector<int>>& faces) {
    if (std::find(nodes.begin(), nodes.end(), node) == nodes.end())
        OLVEX_FAIL_LINES("Error in ElementBasis::get_Faces_for_Node:", "ElementBasis::get_Faces_for_Node",
                         "Node does not belong to this element.");
    std::vector<int> face = get_Node_IDs();
    // Ascending order makes the ID list independent of where the element starts its numbering, so
    // faces can be compared by their lists.
    std::sort(face.begin(), face.end());
    faces.assign(1, face);
    face_numbers.assign(1, 0);
}

std::string ElementBasis::get_Lagrange_Type() { return "TOTAL"; }

void ElementBasis::get_Deformation_Gradient(const std::vector<double>&, Matrix&) {
    OLVEX_FAIL_LINES("Error in ElementBasis::get_Deformation_Gradient!",
                     olvex_log::format("Element %i doesn't provide a deformation gradient! Exit!", ID), " ");
}

std::vector<double> ElementBasis::get_Local_Coords_of_EvalPt(EvalPtBasis*) {
    OLVEX_FAIL_LINES("Error in ElementBasis::get_Local_Coords_of_EvalPt!",
                     olvex_log::format("Element %i doesn't provide this function! Exit!", ID), " ");
}

// The functions that report through rError are followed by a normal return, so a caller can go on
// with a fallback value, unlike after the failure macro.
void ElementBasis::get_Node_Normal() { rError("Function get_Node_Normal() is not yet defined for this element type!"); }

// The flag tells the caller that the returned z direction is a fallback and not a computed normal.
ElementBasis::Vector3 ElementBasis::get_Node_Normal(Node*, bool& valid) {
    valid = false;
    rError("Function get_Node_Normal() is not yet defined for this element type!");
    return unit_Z();
}

ElementBasis::Vector3 ElementBasis::get_Node_Normal_actual(Node*) {
    rError("Function get_Node_Normal_actual() is not yet defined for this element type!");
    return unit_Z();
}

ElementBasis::Vector3 ElementBasis::get_Director_actual(Node*) {
    rError("Function get_Director actual() is not yet defined for this element type!");
    return unit_Z();
}

void ElementBasis::comp_Stress(Matrix&, std::vector<int>&, StressStrain) {
    OLVEX_FAIL_LINES("Error in ElementBasis::comp_Stress:",
                     "Function comp_Stress not yet defined for this special element!");
}

// Copies the points of rule index 0 for the element's discretization. The base get_IntRule ends
// the run, so an element must override either that function or this one, and the rule it returns
// must not be null.
void ElementBasis::get_Stress_Points(std::vector<std::vector<double>>& points) {
    points = get_IntRule(discretization_type, 0)->Points;
}

void ElementBasis::calc_F_Internal(Vector&, const Vector&) {
    OLVEX_FAIL_LINES("Error in ElementBasis::calc_F_Internal:",
                     "Function calc_F_Internal is not yet defined for this special element! Exit!");
}

void ElementBasis::calc_F_Internal(Vector&, Matrix&) {
    OLVEX_FAIL_LINES("Error in ElementBasis::calc_F_Internal:",
                     "Function calc_F_Internal is not yet defined for this special element! Exit!");
}

// The 0 returned here also ends up in the element's restart line, since write_Restart_Data calls
// this function.
int ElementBasis::get_Prop_ID() {
    rError("Function get_Prop_ID() is not yet defined for this element type!");
    return 0;
}

NumIntRule* ElementBasis::get_IntRule(int, int) {
    OLVEX_FAIL_LINES("Error in ElementBasis::get_IntRule:",
                     "Function get_IntRule() is not yet defined for this element type!");
}

double ElementBasis::get_Thickness() {
    rError("Function get_Thickness() is not yet defined for this element type!");
    return 0.0;
}

// ---------------------------------------------------------------- data

std::vector<int> ElementBasis::get_Node_IDs() const {
    // Keeps the element's node order and its repeated nodes, so the position in this list is the
    // node slot.
    std::vector<int> ids;
    ids.reserve(nodes.size());
    for (Node* node : nodes) ids.push_back(node->get_ID());
    return ids;
}

// ---------------------------------------------------------------- assembly nodes

void ElementBasis::set_Support_Nodes(const std::vector<Node*>& new_support_nodes) {
    // The whole list is checked before anything is changed, so the registrations below only ever
    // see a valid list.
    for (size_t a = 0; a < new_support_nodes.size(); ++a) {
        Node* node = new_support_nodes[a];
        const bool own = std::find(nodes.begin(), nodes.end(), node) != nodes.end();
        // Searches only the entries before position a, so the first mention passes and the second
        // is the one reported.
        const bool repeated = std::find(new_support_nodes.begin(), new_support_nodes.begin() + static_cast<long>(a),
                                        node) != new_support_nodes.begin() + static_cast<long>(a);
        // A node that passed twice, or as own and support node at once, would get an extra slot of
        // DOFs in the element's order. The null test comes first in the message as well, because a
        // null node has no ID to print.
        if (node == nullptr || own || repeated)
            OLVEX_FAIL_LINES(
                "Error in ElementBasis::set_Support_Nodes:",
                olvex_log::format("%s: support node %d %s.", message_Name().c_str(), node ? node->get_ID() : 0,
                                  node == nullptr ? "does not exist"
                                  : own           ? "is one of the element's own nodes"
                                                  : "is named twice"),
                "Exit!");
    }
    // Old registrations go before the new ones are made. In the other order, a node present in
    // both lists would be registered and then removed again.
    for (Node* node : support_nodes) node->remove_Supported_Elem(this);
    support_nodes = new_support_nodes;
    for (Node* node : support_nodes) node->add_Supported_Elem(this);
}

void ElementBasis::replace_Support_Node(Node* node, Node* copy) {
    // Changes a copy and hands it to set_Support_Nodes, which still needs the old list to
    // unregister from. The replacement thus passes the same checks: a null, own or already listed
    // node ends the run.
    std::vector<Node*> support = support_nodes;
    const auto found = std::find(support.begin(), support.end(), node);
    if (found == support.end()) return;
    *found = copy;
    set_Support_Nodes(support);
}

std::vector<Node*> ElementBasis::get_Assembly_Nodes() const {
    // Same order as get_Assembly_Node, own nodes first, so index i here matches slot i of the
    // element vectors.
    std::vector<Node*> all = nodes;
    all.insert(all.end(), support_nodes.begin(), support_nodes.end());
    return all;
}

// ---------------------------------------------------------------- assembly

void ElementBasis::collect_Eqn_Nrs_And_Weights(std::vector<std::vector<int>>& eqns,
                                               std::vector<std::vector<double>>& weights) {
    // The assembly asks for every element in every iteration: the lists keep
    // their capacity from call to call (emptied, not freed), so vectors
    // passed again are filled without allocating.
    thread_local std::vector<int> dof_types;
    // The list outlives the call and still holds the types of the element before, which may be of
    // another kind.
    dof_types.clear();
    get_Dof_Types(dof_types);
    const size_t k = dof_types.size();
    const size_t count = get_Nmb_Assembly_Nodes();
    // One list per DOF, at index i * k + j. With three DOF types per node, type 1 of node slot 2
    // is entry 7.
    eqns.resize(count * k);
    weights.resize(count * k);
    // resize leaves old entries in the lists it keeps. Without clearing, a DOF skipped below would
    // inherit the equations of the previous element.
    for (std::vector<int>& e : eqns) e.clear();
    for (std::vector<double>& w : weights) w.clear();
    for (size_t i = 0; i < count; ++i) {
        Node* node = get_Assembly_Node(i);
        // A support DOF of a type that does not couple keeps an empty list, yet its slot remains,
        // so the index formula holds for the whole set.
        const bool support = i >= nodes.size();
        for (size_t j = 0; j < k; ++j)
            if (!support || support_Dof_Couples(dof_types[j]))
                node->get_Eqn_Nr_And_Weight(dof_types[j], eqns[i * k + j], weights[i * k + j]);
    }
}

namespace {

// The equation of each element DOF where every DOF has at most one (no DOF
// coupled to several equations) among the first n: has[I] says whether DOF
// I has one, eq[I] and w[I] are its equation and weight. False where a DOF
// has several.
bool single_Equations(const std::vector<std::vector<int>>& E, const std::vector<std::vector<double>>& W, size_t n,
                      std::vector<char>& has, std::vector<int>& eq, std::vector<double>& w) {
    // For the lists {5}, {}, {8} this gives has = 1, 0, 1 and eq = 5, 0, 8. The 0 is only a
    // filler, so has must be asked before eq is used.
    has.assign(n, 0);
    eq.assign(n, 0);
    w.assign(n, 0.0);
    for (size_t I = 0; I < n; ++I) {
        // Leaves the three outputs partly filled; after false the caller must go back to the full
        // lists.
        if (E[I].size() > 1) return false;
        if (E[I].empty()) continue;
        has[I] = 1;
        eq[I] = E[I][0];
        w[I] = W[I][0];
    }
    return true;
}

}  // namespace

// Both loops below visit the positions (r, c), r <= c, in one order: DOF I,
// DOF J, then the equations of I and of J. The compressed-column matrix
// relies on it: an assembly that meets the registrations of the dry run in
// their order takes the positions from its scatter index.
void ElementBasis::add_Storage_Pos_To_Matrix(GlobalSparseMatrixBasis* matrix) {
    // Kept from element to element, as in the assembly: the dry run would
    // otherwise allocate a list per DOF of every element.
    thread_local std::vector<std::vector<int>> eqns;
    thread_local std::vector<std::vector<double>> weights;
    thread_local std::vector<int> rows, cols;
    thread_local std::vector<char> has;
    thread_local std::vector<int> eq;
    thread_local std::vector<double> w;
    collect_Eqn_Nrs_And_Weights(eqns, weights);
    // Takes the DOFs of own and support nodes together, so the pattern covers matrices of either
    // span that assemble_Mtx accepts.
    if (single_Equations(eqns, weights, eqns.size(), has, eq, w)) {
        // The equations of the DOFs that have one, in DOF order: the matrix
        // registers their pairs as the general loops below would.
        int m = 0;
        // Packs the list in place. The write index m cannot overtake I, so no entry is overwritten
        // before it is read: eq = 5, 0, 8 becomes 5, 8 in front with m = 2.
        for (size_t I = 0; I < eqns.size(); ++I)
            if (has[I]) eq[static_cast<size_t>(m++)] = eq[I];
        if (m > 0) matrix->add_Storage_Block(eq.data(), m);
        return;
    }
    rows.clear();
    cols.clear();
    // Runs over both (I, J) and (J, I) and keeps the upper triangle by equation number. Equations
    // 5 and 8 give (5,5), (5,8) and (8,8), while (8,5) is dropped.
    for (size_t I = 0; I < eqns.size(); ++I)
        for (size_t J = 0; J < eqns.size(); ++J)
            for (int r : eqns[I])
                for (int c : eqns[J])
                    if (c >= r) {
                        rows.push_back(r);
                        cols.push_back(c);
                    }
    matrix->add_Storage_Pos_To_Matrix_Array(rows.data(), cols.data(), static_cast<int>(rows.size()));
}

void ElementBasis::assemble_Mtx(const Matrix& Ke, GlobalMatrixBasis& A) {
    thread_local std::vector<std::vector<int>> E;
    thread_local std::vector<std::vector<double>> W;
    thread_local std::vector<char> has;
    thread_local std::vector<int> eq;
    thread_local std::vector<double> w;
    thread_local std::vector<int> rows, cols;
    thread_local std::vector<double> values;
    collect_Eqn_Nrs_And_Weights(E, W);
    // Takes the span from the matrix size. With 8 own nodes, 4 support nodes and 3 DOFs each, a
    // matrix of 24 rows uses the first 24 DOFs and one of 36 rows uses all 36.
    const size_t n = assembly_Span(Ke.size1(), E.size());
    if (single_Equations(E, W, n, has, eq, w)) {
        // The same additions with the same values as the general loops
        // below, handed over in one call.
        rows.resize(n * n);
        cols.resize(n * n);
        values.resize(n * n);
        size_t m = 0;
        for (size_t I = 0; I < n; ++I) {
            if (!has[I]) continue;
            const int r = eq[I];
            const double wr = w[I];
            for (size_t J = 0; J < n; ++J) {
                if (!has[J]) continue;
                const int c = eq[J];
                // The test is on equation numbers, not on DOF positions, so Ke must have both
                // triangles filled. If DOF 0 has equation 8 and DOF 1 has equation 5, position
                // (5,8) is fed from Ke(1,0).
                if (c >= r) {
                    rows[m] = r;
                    cols[m] = c;
                    // Multiplied in the same order as in the general loop, row weight, entry,
                    // column weight, so both paths round alike.
                    values[m++] = wr * Ke(I, J) * w[J];
                }
            }
        }
        A.add_Values_At(rows.data(), cols.data(), values.data(), static_cast<int>(m));
        // Needed on this path as well as after the general loop, since columns without an equation
        // were skipped in both.
        add_Held_Sums(Ke, E, W, A);
        return;
    }
    // A DOF coupled to several equations spreads its entry over all their pairs. With equations 4
    // and 9 at weight 0.5 each and Ke(I,I) = 100, the positions (4,4), (4,9) and (9,9) each get
    // 25.
    for (size_t I = 0; I < n; ++I)
        for (size_t J = 0; J < n; ++J)
            for (size_t a = 0; a < E[I].size(); ++a)
                for (size_t b = 0; b < E[J].size(); ++b) {
                    const int r = E[I][a];
                    const int c = E[J][b];
                    if (c >= r) A.add_Value_At(r, c, W[I][a] * Ke(I, J) * W[J][b]);
                }
    add_Held_Sums(Ke, E, W, A);
}

void ElementBasis::add_Held_Sums(const Matrix& Ke, const std::vector<std::vector<int>>& E,
                                 const std::vector<std::vector<double>>& W, GlobalMatrixBasis& A) {
    // The columns of held translations, which the loop above leaves out:
    // their entries summed per row as GlobalMatrixBasis::add_Held_Sum keeps
    // them (a translation held at every node of an element that has none
    // costs one pass over the list).
    thread_local std::vector<int> types;
    // DOFs per node, recovered from the list length; 0 for an element without own nodes, which
    // leaves at the next test.
    const size_t k = nodes.empty() ? 0 : E.size() / get_Nmb_Assembly_Nodes();
    const size_t n = assembly_Span(Ke.size1(), E.size());
    // Leaves early when every DOF in the span has an equation, since there is then no held column
    // to sum.
    if (k == 0 ||
        std::none_of(E.begin(), E.begin() + static_cast<long>(n), [](const std::vector<int>& e) { return e.empty(); }))
        return;
    types.clear();
    get_Dof_Types(types);
    // The loop finds type and node slot of a column by J % k and J / k, which is valid only if k
    // is really the number of types.
    if (types.size() != k) return;
    for (size_t J = 0; J < n; ++J) {
        const int t = types[J % k];
        // Only columns without an equation and of types 0 to 2 count, and that type also serves as
        // the coordinate index below. An empty list of a support DOF that does not couple passes
        // too, but its entries are zero and are skipped in the row loop.
        if (!E[J].empty() || t < 0 || t > 2) continue;
        const Node* held = get_Assembly_Node(J / k);
        const double x_J[3] = {held->get_X(), held->get_Y(), held->get_Z()};
        for (size_t I = 0; I < n; ++I) {
            const double entry = Ke(I, J);
            if (E[I].empty() || entry == 0.0) continue;
            const Node* own = get_Assembly_Node(I / k);
            // Component t of e_a x (x_J - x_I): the held node's motion under
            // a unit rotation about axis a through the row's node.
            const double d[3] = {x_J[0] - own->get_X(), x_J[1] - own->get_Y(), x_J[2] - own->get_Z()};
            double lever[3] = {0.0, 0.0, 0.0};
            for (int axis = 0; axis < 3; ++axis)
                if (axis != t) {
                    // The three axis indices sum to 3, so this is the one that is neither the
                    // rotation axis nor the direction t.
                    const int b = 3 - axis - t;
                    // Plus where b follows the rotation axis cyclically, minus otherwise. For t =
                    // 2 and d = (2, 3, 0), the levers are 3 about axis 0, -2 about axis 1 and 0
                    // about axis 2.
                    lever[axis] = (axis + 1) % 3 == b ? d[b] : -d[b];
                }
            for (size_t a = 0; a < E[I].size(); ++a) {
                const double w = W[I][a] * entry;
                // Slots 0 to 2 of a row hold the sums for unit translations, slots 3 to 5 those
                // for unit rotations about the three axes.
                A.add_Held_Sum(E[I][a], t, w);
                for (int axis = 0; axis < 3; ++axis) A.add_Held_Sum(E[I][a], 3 + axis, w * lever[axis]);
            }
        }
    }
}

// Vector counterpart of assemble_Mtx: each element force goes to the equations of its DOF, scaled
// by their weights. DOFs without an equation have an empty list and drop out.
void ElementBasis::assemble_Vec_Global(const Vector& fe, GlobalVectorBasis& F) {
    thread_local std::vector<std::vector<int>> E;
    thread_local std::vector<std::vector<double>> W;
    collect_Eqn_Nrs_And_Weights(E, W);
    const int size = F.get_Size();
    // Load vectors may span the own nodes only, so the loop must stop at the size of fe and not at
    // the number of DOF lists.
    const size_t n = assembly_Span(fe.size(), E.size());
    for (size_t I = 0; I < n; ++I)
        for (size_t a = 0; a < E[I].size(); ++a) {
            const int e = E[I][a];
            if (e < 1 || e > size) {
                // A vector made before the equations were numbered (or for
                // another system): refuse instead of writing past its end.
                OLVEX_FAIL_LINES(
                    "Error in ElementBasis::assemble_Vec_Global:",
                    olvex_log::format("Element %d: equation number %d lies outside the global vector of size %d.", ID,
                                      e, size));
            }
            // Equation numbers start at 1 and vector entries at 0, so equation 1 goes to entry 0.
            F.add_Value_At(e - 1, W[I][a] * fe(I));
        }
}

// ---------------------------------------------------------------- loads

const ElementBasis::LoadLists& ElementBasis::loads() const {
    // One empty set shared by elements without loads, so readers need no null check. A reference
    // obtained before the first load is registered keeps pointing at this empty set.
    static const LoadLists none;
    return load_Lists ? *load_Lists : none;
}

ElementBasis::LoadLists& ElementBasis::own_Loads() {
    // The only place that creates the lists; they stay allocated after their last load is removed.
    if (!load_Lists) load_Lists.reset(new LoadLists());
    return *load_Lists;
}

// Does not create lists just to search them. As in the three functions below, a load registered
// several times is removed completely.
void ElementBasis::remove_Load_Pres(ElementLoadBasis* load) {
    if (load_Lists) remove_All(load_Lists->pres, load);
}
void ElementBasis::remove_Load_Snow(ElementLoadBasis* load) {
    if (load_Lists) remove_All(load_Lists->snow, load);
}
void ElementBasis::remove_Load_Dead(ElementLoadBasis* load) {
    if (load_Lists) remove_All(load_Lists->dead, load);
}
void ElementBasis::remove_Load_Temperature(ElementLoadBasis* load) {
    if (load_Lists) remove_All(load_Lists->temperature, load);
}

void ElementBasis::sum_Element_Loads(Vector& load) { sum_Loads(load, false); }

void ElementBasis::sum_Element_Loads_Undeformed(Vector& load) { sum_Loads(load, true); }

void ElementBasis::calc_Load_Pres_Undeformed(ElementLoadBasis* load, Vector& element_load) {
    calc_Load_Pres(load, element_load);
}

// The result is valid even without loads, as a zero vector of the element's DOF count. Every load
// routine must therefore return a vector of exactly that size.
void ElementBasis::sum_Loads(Vector& load, bool undeformed) {
    load = boost::numeric::ublas::zero_vector<double>(get_Nmb_Element_Dofs());
    Vector scratch;
    const LoadLists& lists = loads();
    for (ElementLoadBasis* l : lists.dead) {
        calc_Load_Dead(l, scratch);
        load += scratch;
    }
    for (ElementLoadBasis* l : lists.pres) {
        // Only pressure has a separate form for the undeformed geometry; dead and snow loads go
        // through the same routine in both cases.
        if (undeformed)
            calc_Load_Pres_Undeformed(l, scratch);
        else
            calc_Load_Pres(l, scratch);
        load += scratch;
    }
    for (ElementLoadBasis* l : lists.snow) {
        calc_Load_Snow(l, scratch);
        load += scratch;
    }
    // A nonlinear analysis takes the heat of an element that carries it in
    // its nonlinear strain through the internal forces alone.
    if (!undeformed && heat_In_Nonlinear_Strain()) return;
    // Reached for the undeformed sum in any case, and for the other one only when the heat is not
    // part of the element's strain.
    for (ElementLoadBasis* l : lists.temperature) {
        calc_Load_Temperature(l, scratch);
        load += scratch;
    }
}

// ---------------------------------------------------------------- results, support forces

double ElementBasis::state_Load_Factor() const {
    // The first node speaks for the whole element, which assumes that its nodes hold results of
    // the same state. Without nodes the loads count in full.
    return nodes.empty() ? 1.0 : nodes.front()->get_Results_Load_Factor();
}

// Covers own and support nodes, so the result fits a stiffness matrix over the full assembly set.
// One node without the requested result ends the run, so there are no gaps filled with zeros.
ElementBasis::Vector ElementBasis::get_Own_Dof_Results(int result_key) {
    std::vector<int> dof_types;
    get_Dof_Types(dof_types);
    const size_t k = dof_types.size();
    const size_t count = get_Nmb_Assembly_Nodes();
    Vector result(count * k, 0.0);
    for (size_t i = 0; i < count; ++i) {
        Vector node_values;
        if (!get_Assembly_Node(i)->get_Dof_Results(result_key, dof_types, node_values)) {
            OLVEX_FAIL_LINES("Error in ElementBasis::get_Own_Dof_Results:",
                             "ElementBasis::get_Own_Dof_Results: requested result not available",
                             olvex_log::format("at element %d, requesting result %d from Node %d", ID, result_key,
                                               get_Assembly_Node(i)->get_ID()),
                             "Exit!");
        }
        for (size_t j = 0; j < k; ++j) result(i * k + j) = node_values(j);
    }
    return result;
}

// Computes internal forces minus loads for the whole element, then picks the displacement rows of
// the node. The entries found replace those in force; they are not added to them.
void ElementBasis::get_Nodal_Support_Force(Node* node, const std::string& kind, std::map<int, double>& force,
                                           double load_factor) {
    Vector fi;
    Vector fe;
    if (kind == "linear") {
        // The reaction of the system the linear analysis solved: its matrix
        // is assembled with every element load inactive (no load stiffness of
        // follower loads) and its loads on the undeformed geometry. Leave the
        // element's load lists out of the stiffness only, and read the
        // stored displacements without changing them.
        Matrix Ke;
        {
            // With the lists moved out, loads() answers with the empty set while the stiffness is
            // formed. The second swap puts them back before the load sum needs them, so
            // calc_Geo_Lin_Stiff must not register loads itself.
            std::unique_ptr<LoadLists> held;
            held.swap(load_Lists);
            calc_Geo_Lin_Stiff(Ke);
            held.swap(load_Lists);
        }
        // The displacement vector spans own and support nodes, so Ke must have as many columns as
        // that full set.
        fi = boost::numeric::ublas::prod(Ke, get_Own_Dof_Results(1));
        Vector prestress;
        calc_Prestress_Forces(prestress);
        if (prestress.size() == fi.size()) fi += prestress;
        sum_Element_Loads_Undeformed(fe);
    } else if (kind == "nonlinear") {
        Matrix Kt;
        // Only the internal forces are used; the tangent comes along because this call forms both.
        calc_Geo_Nln_Stiff(Kt, fi);
        // The residual applies the element loads at the path's factor.
        sum_Element_Loads(fe);
        if (load_factor != 1.0) fe *= load_factor;
    } else {
        OLVEX_FAIL_LINES("Error in ElementBasis::get_Nodal_Support_Force:", "Type of Analysis not known!!", "Exit!!");
    }
    // The node's displacement entries, indexed by the element's own DOFs per
    // node (a plane element has two), keyed by their DOF type; entries beyond
    // the element's vectors are not read. A node that the element's node list
    // repeats (a degenerate element, e.g. a pentahedron as an 8-node
    // hexahedron) holds one DOF in every slot: the rows of all its slots add up.
    // A support node takes the rows of its slot in the internal forces; the
    // loads, which span the own nodes, have none there.
    std::vector<int> dof_types;
    get_Dof_Types(dof_types);
    const size_t k = dof_types.size();
    // Collected apart from force, so repeated slots add up among themselves without mixing in
    // values the caller's map already held.
    std::map<int, double> sum;
    for (size_t i = 0; i < get_Nmb_Assembly_Nodes(); ++i) {
        if (get_Assembly_Node(i) != node) continue;
        const bool own = i < nodes.size();
        for (size_t j = 0; j < k; ++j) {
            const int type = dof_types[j];
            if (type != DISP_X && type != DISP_Y && type != DISP_Z) continue;
            const size_t I = k * i + j;
            // Later types of the same slot have larger indices still, so leaving the inner loop
            // loses nothing. Own nodes need an entry in both vectors, support nodes only one in
            // the internal forces.
            if (I >= fi.size() || (own && I >= fe.size())) break;
            // An internal force of 120 with a load of 20 gives 100; at a support node beyond the
            // load vector the full 120 counts.
            sum[type] += fi(I) - (I < fe.size() ? fe(I) : 0.0);
        }
    }
    // Types without a row keep their old entry, so a node outside the element leaves the map
    // unchanged.
    for (const auto& entry : sum) force[entry.first] = entry.second;
}

// ---------------------------------------------------------------- nodes, restart

void ElementBasis::reset_Node_Normals() {
    for (Node* node : nodes) node->invalidate_Director();
}

void ElementBasis::reset_EvalPt_Data() {
    // The flag guards the loop, so repeated calls cost nothing until it is set again. The
    // evaluation points stay; only their stored vectors are cleared.
    if (!eval_pt_flag) return;
    eval_pt_flag = false;
    for (EvalPtBasis* point : eval_pts) point->clear_Stored_Vectors();
}

void ElementBasis::write_Restart_Data() {
    // Lets several callers ask for the same element without doubling its line; dump_Restart_Data
    // lifts the block again.
    if (restart_written) return;
    // The fields are element ID, part ID, property ID and then the node IDs, with 0 for an element
    // without a part. Element 7 of part 2 with property 3 and nodes 11 and 12 reads NEL 7 2 3 11
    // 12.
    std::string text = "  NEL  " + std::to_string(ID) + "  " + std::to_string(part ? part->get_ID() : 0) + "  " +
                       std::to_string(get_Prop_ID());
    for (Node* node : nodes) text += "  " + std::to_string(node->get_ID()) + "  ";
    text += "\n";
    if (eval_pt_flag)
        for (EvalPtBasis* point : eval_pts) point->write_Restart_Data(text);
    // The buffer is static and not locked, so elements must write their restart text one after the
    // other.
    restart_buffer += text;
    restart_written = true;
}

// Elements have to write their data before the first dump, because that call writes out the text
// of all of them, headed by the ID of the element it was called on. Later calls only reset their
// own element's flag, so each element still needs its call to be able to write again.
void ElementBasis::dump_Restart_Data(RestartFile& file) {
    if (!restart_block_written) {
        const char* separator = "\n!===================================================================\n";
        file.append(separator);
        file.append("EL-TOP " + std::to_string(ID) + "\n");
        file.append(restart_buffer);
        file.append(separator);
        restart_block_written = true;
        // Emptied so that the next block does not repeat these lines. Text added from here on
        // waits until reset_Restart_Dump allows another block.
        restart_buffer.clear();
    }
    restart_written = false;
}

// Must be called between two restart files; without it, dumps for the second file would write
// nothing.
void ElementBasis::reset_Restart_Dump() { restart_block_written = false; }
