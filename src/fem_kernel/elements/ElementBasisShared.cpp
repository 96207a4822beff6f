// Shared operations of ElementBasis: combined compute-and-assemble calls,
// assembly into short vectors, DOF values from global vectors and geometry
// helpers.

#include "fem_kernel/bound_con/ElementLoadBasis.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBasis.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"

#include "fem_kernel/material/MaterialBasis.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/regularization/RegularizationBasis.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "output/LogSinks.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <utility>

// ---------------------------------------------------------------- density

ElementBasis* element_With_Invalid_Density(const std::vector<ElementBasis*>& elements) {
    // Remembers the materials already tested, so a material shared by many elements is looked up
    // once. The result is therefore the first element in list order that uses a bad material. Null
    // elements and elements without a material are skipped, and a null result means that no tested
    // density failed.
    std::set<MaterialBasis*> checked;
    for (ElementBasis* element : elements) {
        MaterialBasis* material = element ? element->get_Material() : nullptr;
        if (!material || !checked.insert(material).second) continue;
        const double rho = material->get_Eng_Constant("Rho");
        // DENS = 0 is a massless model part (form finding, statics): allowed.
        if (!(std::isfinite(rho) && rho >= 0.0)) return element;
    }
    return nullptr;
}

// The material is dereferenced without a check, so the element must have one. An element returned
// by element_With_Invalid_Density meets this.
std::string invalid_Density_Line(const ElementBasis& element, const std::string& context, const char* needs) {
    MaterialBasis* material = element.get_Material();
    return olvex_log::format("Material %d: DENS = %g is not valid (%s): %s a finite density of 0 or more! Exit!",
                             material->get_ID(), material->get_Eng_Constant("Rho"), context.c_str(), needs);
}

// ---------------------------------------------------------------- node vectors

ElementBasis::Vector ElementBasis::gather_Node_Vectors(int key, size_t count, size_t components,
                                                       const char* failure_line) const {
    // A count of zero fails just like too few nodes. Passing this check keeps nodes[a] in range in
    // the loop below.
    if (count == 0 || nodes.size() < count)
        OLVEX_FAIL_LINES(olvex_log::heading("ElementBasis::gather_Node_Vectors"), olvex_log::format("%s", failure_line),
                         "Exit!");
    // Values are stored node by node: with 3 components, node 2 fills entries 6 to 8. The zero
    // start matters, because a node without a vector for this key is skipped and a vector shorter
    // than components fills only its leading entries. Surplus components are dropped.
    Vector result(components * count, 0.0);
    for (size_t a = 0; a < count; ++a) {
        Vector v;
        if (!nodes[a]->get_Node_Vector(key, v)) continue;
        for (size_t d = 0; d < components && d < v.size(); ++d) result(components * a + d) = v(d);
    }
    return result;
}

// ---------------------------------------------------------------- assembly into a short vector

void ElementBasis::assemble_Vec(const Vector& fe, Vector& target, const std::vector<int>& equations) {
    // For local row I, E[I] lists the equations it contributes to and W[I] the matching weights,
    // so one element entry may be spread over several equations.
    std::vector<std::vector<int>> E;
    std::vector<std::vector<double>> W;
    collect_Eqn_Nrs_And_Weights(E, W);
    // Position of the first occurrence of every equation in the list.
    std::unordered_map<int, size_t> position;
    position.reserve(equations.size());
    // emplace keeps the first entry of a repeated equation. For the list {7, 9, 7}, equation 7
    // maps to position 0 and position 2 of target receives nothing.
    for (size_t p = 0; p < equations.size(); ++p) position.emplace(equations[p], p);
    const size_t n = assembly_Span(fe.size(), E.size());
    for (size_t I = 0; I < n; ++I)
        for (size_t a = 0; a < E[I].size(); ++a) {
            auto it = position.find(E[I][a]);
            // Fails for an equation outside the list and also when target is shorter than the
            // position found. The failure call must not return, since the statement after it
            // dereferences the iterator.
            if (it == position.end() || it->second >= target.size()) {
                OLVEX_FAIL_LINES("Error in ElementBasis::assemble_Vec:", "ElementBasis::assemble_Vec",
                                 "Equation number is not in map.");
            }
            // Adds to what target already holds, so the caller sets the starting values. With
            // fe(I) = 10 and weights 0.5 and 0.5, each of the two equations gains 5.
            target(it->second) += W[I][a] * fe(I);
        }
}

// ---------------------------------------------------------------- compute and assemble

void ElementBasis::calc_And_Ass_Geo_Lin_Stiff(GlobalMatrixBasis& K) {
    Matrix Ke;
    calc_Geo_Lin_Stiff(Ke);
    assemble_Mtx(Ke, K);
}

void ElementBasis::calc_And_Ass_Geo_Lin_Stiff_Geo(GlobalMatrixBasis& K) {
    Matrix Ke;
    calc_Geo_Lin_Stiff_Geo(Ke);
    assemble_Mtx(Ke, K);
}

void ElementBasis::calc_And_Ass_Geo_Lin_Stiff_Mass(GlobalMatrixBasis& K, GlobalMatrixBasis& M, int mass_option) {
    Matrix Ke;
    Matrix Me;
    // One call fills both matrices, so stiffness and mass come from the same element evaluation
    // before each goes to its own global matrix.
    calc_Geo_Lin_Stiff_Mass(Ke, Me, mass_option);
    assemble_Mtx(Ke, K);
    assemble_Mtx(Me, M);
}

void ElementBasis::calc_And_Ass_Geo_Nln_Stiff(GlobalMatrixBasis& K, GlobalVectorBasis& F_int) {
    Matrix Ke;
    Vector fe;
    calc_Geo_Nln_Stiff(Ke, fe);
    assemble_Mtx(Ke, K);
    assemble_Vec_Global(fe, F_int);
}

// F_int is the element's own vector here, not the global one of the assembling methods. The forces
// are obtained through the full nonlinear stiffness calculation, whose matrix is then discarded,
// so a call costs as much as the stiffness itself.
void ElementBasis::calc_Internal_Forces(Vector& F_int) {
    Matrix Ke;
    calc_Geo_Nln_Stiff(Ke, F_int);
}

// Returns false and leaves the vector untouched, so a caller must test the result before using the
// vector.
bool ElementBasis::calc_Heat_Rate_Forces(Vector&) { return false; }

void ElementBasis::calc_And_Ass_Internal_Forces(GlobalVectorBasis& F_int) {
    Vector fe;
    calc_Internal_Forces(fe);
    assemble_Vec_Global(fe, F_int);
}

// True only if every DOF type at every assembly node exists and carries a kSpcZero condition. The
// first DOF that is missing, free or held by another type of condition ends the search with false.
// With no assembly nodes or no DOF types the result is true.
bool ElementBasis::all_Dofs_Held_At_Zero() {
    std::vector<int> types;
    get_Dof_Types(types);
    for (size_t i = 0; i < get_Nmb_Assembly_Nodes(); ++i)
        for (int type : types) {
            const Node* node = get_Assembly_Node(i);
            const Dof* dof = node->find_Dof(type);
            const BcDirichletBasis* condition = dof ? dof->get_BCDirichlet() : nullptr;
            if (!condition || condition->get_Type() != BcDirichletBasis::kSpcZero) return false;
        }
    return true;
}

void ElementBasis::calc_And_Ass_Geo_Nln_Stiff_Mass(GlobalMatrixBasis& K, GlobalMatrixBasis& M,
                                                   GlobalVectorBasis& F_int, int mass_option) {
    Matrix Ke;
    Matrix Me;
    Vector fe;
    calc_Geo_Nln_Stiff_Mass(Ke, Me, fe, mass_option);
    assemble_Mtx(Ke, K);
    assemble_Mtx(Me, M);
    assemble_Vec_Global(fe, F_int);
}

void ElementBasis::calc_And_Ass_Load_Pres(ElementLoadBasis* load, GlobalVectorBasis& F) {
    Vector fe;
    // The load itself selects the surface: the undeformed calculation for a reference-surface
    // load, the other one for the rest. Both fill the same vector, so assembly is shared.
    if (load->on_Reference_Surface())
        calc_Load_Pres_Undeformed(load, fe);
    else
        calc_Load_Pres(load, fe);
    assemble_Vec_Global(fe, F);
}

void ElementBasis::calc_And_Ass_Load_Snow(ElementLoadBasis* load, GlobalVectorBasis& F) {
    Vector fe;
    calc_Load_Snow(load, fe);
    assemble_Vec_Global(fe, F);
}

void ElementBasis::calc_And_Ass_Load_Dead(ElementLoadBasis* load, GlobalVectorBasis& F) {
    Vector fe;
    calc_Load_Dead(load, fe);
    assemble_Vec_Global(fe, F);
}

void ElementBasis::calc_And_Ass_Load_Temperature(ElementLoadBasis* load, GlobalVectorBasis& F) {
    Vector fe;
    calc_Load_Temperature(load, fe);
    assemble_Vec_Global(fe, F);
}

void ElementBasis::calc_And_Ass_Element_Loads(GlobalVectorBasis& F) {
    const LoadLists& lists = loads();
    for (ElementLoadBasis* load : lists.dead) calc_And_Ass_Load_Dead(load, F);
    for (ElementLoadBasis* load : lists.pres) calc_And_Ass_Load_Pres(load, F);
    for (ElementLoadBasis* load : lists.snow) calc_And_Ass_Load_Snow(load, F);
    for (ElementLoadBasis* load : lists.temperature) calc_And_Ass_Load_Temperature(load, F);
}

void ElementBasis::calc_And_Ass_Regularization(GlobalMatrixBasis& A, GlobalVectorBasis& F) {
    // The pointer is dereferenced below, so set_Regularization has to come before this call.
    if (!regularization) {
        OLVEX_FAIL_LINES(
            "Error in ElementBasis::calc_And_Ass_Regularization:",
            olvex_log::format("Element %d has no regularization; set_Regularization must be called first.", ID));
    }
    regularization->calc_And_Ass_Regularization(A, F);
}

// ---------------------------------------------------------------- DOF values

ElementBasis::Vector ElementBasis::extract_Own_Dof_Results(GlobalVectorBasis& global) {
    std::vector<int> dof_types;
    get_Dof_Types(dof_types);
    const size_t k = dof_types.size();
    const size_t count = get_Nmb_Assembly_Nodes();
    // Layout is node by node in the order of dof_types: with k = 3, the second value of node 2 is
    // at index 7. Entries stay zero where a node delivers fewer than k values.
    Vector result(count * k, 0.0);
    for (size_t i = 0; i < count; ++i) {
        Vector node_values;
        get_Assembly_Node(i)->extract_Dof_Results(global, dof_types, node_values, 1);
        for (size_t j = 0; j < k && j < node_values.size(); ++j) result(i * k + j) = node_values(j);
    }
    return result;
}

// ---------------------------------------------------------------- geometry and topology

namespace {

double node_Distance(const Node* a, const Node* b) {
    const double dx = a->get_X() - b->get_X();
    const double dy = a->get_Y() - b->get_Y();
    const double dz = a->get_Z() - b->get_Z();
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

double ElementBasis::comp_Mean_Edge_Length() {
    using Edges = std::vector<std::pair<int, int>>;
    // The pairs are zero-based positions in nodes, so the results depend on the node order of the
    // element.
    static const Edges triangle = {{0, 1}, {1, 2}, {0, 2}};
    static const Edges quadrilateral = {{0, 1}, {1, 2}, {2, 3}, {0, 3}};
    // Four edges of one face, four of the opposite face and the four connecting them. Types 11 and
    // 14 share this table, so nodes beyond the first eight have no influence.
    static const Edges hexahedron = {{0, 1}, {1, 2}, {2, 3}, {0, 3}, {4, 5}, {5, 6},
                                     {6, 7}, {4, 7}, {3, 7}, {0, 4}, {1, 5}, {2, 6}};
    static const Edges tetrahedron4 = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {2, 3}, {1, 3}};
    // Each of the six edges is split at its middle node, giving twelve pieces. The mean is thus
    // that of half edges: a straight edge of length 2 with a centred middle node counts as 1 and
    // 1.
    static const Edges tetrahedron10 = {{0, 4}, {1, 4}, {1, 5}, {2, 5}, {2, 6}, {0, 6},
                                        {0, 7}, {3, 7}, {1, 8}, {3, 8}, {2, 9}, {3, 9}};
    const Edges* edges = nullptr;
    Edges nurbs;
    switch (discretization_type) {
        case 3: edges = &triangle; break;
        case 6: edges = &quadrilateral; break;
        case 11:
        case 14: edges = &hexahedron; break;
        case 16: edges = &tetrahedron4; break;
        case 17: edges = &tetrahedron10; break;
        case 18:
            // Uses the single distance between the first and last node, for example {0, 8} with
            // nine nodes. Without nodes the list stays empty and the check below reports too few
            // nodes.
            if (!nodes.empty()) nurbs.push_back({0, static_cast<int>(nodes.size()) - 1});
            edges = &nurbs;
            break;
        default: break;
    }
    // Rejects an empty list as well as indices past the end of nodes, which protects both the node
    // access and the division at the end.
    bool enough_nodes = edges != nullptr && !edges->empty();
    if (enough_nodes)
        for (const auto& e : *edges)
            if (e.first >= static_cast<int>(nodes.size()) || e.second >= static_cast<int>(nodes.size()))
                enough_nodes = false;
    if (!enough_nodes) {
        // A null pointer means the type has no edge table; otherwise the type is known but the
        // element has too few nodes. The two cases get different messages.
        if (edges == nullptr)
            OLVEX_FAIL_LINES("Error in ElementBasis::comp_Mean_Edge_Length",
                             "Function not defined for this discretization type", "Exit!",
                             message_Name() +
                                 " has no mean edge length: it is defined for the triangles and quadrilaterals of "
                                 "membrane, quad and shell elements, for hexahedra, tetrahedra and NURBS shells, "
                                 "not for trusses. Exit!");
        OLVEX_FAIL_LINES("Error in ElementBasis::comp_Mean_Edge_Length",
                         olvex_log::format("Element %d has too few nodes for its discretization type %d", ID,
                                           discretization_type),
                         "Exit!");
    }
    double sum = 0.0;
    for (const auto& e : *edges) sum += node_Distance(nodes[static_cast<size_t>(e.first)],
                                                      nodes[static_cast<size_t>(e.second)]);
    // Plain average over the listed pairs: a triangle with sides 3, 4 and 5 gives 4.
    return sum / static_cast<double>(edges->size());
}

void ElementBasis::set_Node_Vec(const std::vector<Node*>& new_nodes) {
    // Only a replacement of equal length is accepted. The new nodes must also keep the old order,
    // because local indices such as those in the edge tables refer to positions; the order is not
    // checked.
    if (new_nodes.size() != nodes.size()) {
        OLVEX_FAIL_LINES("Error in ElementBasis::set_Node_Vec", "Old number of Nodes does not match to the new one!",
                         "Exit!!");
    }
    nodes = new_nodes;
}

std::vector<ElementBasis*> ElementBasis::get_Neighbour_Elems(int rings) {
    std::set<ElementBasis*> seen;
    std::vector<ElementBasis*> result;
    // Nodes of one element usually share neighbours, so the set lets each element into the result
    // once. This element is not filtered out here if a node reports it.
    for (Node* node : nodes)
        for (ElementBasis* element : node->get_Neighbour_Elems(rings))
            if (seen.insert(element).second) result.push_back(element);
    // Sorting by ID makes the order independent of the order in which the nodes were visited,
    // except that elements with equal IDs stay in the order they were found.
    std::stable_sort(result.begin(), result.end(),
                     [](const ElementBasis* a, const ElementBasis* b) { return a->get_ID() < b->get_ID(); });
    return result;
}
