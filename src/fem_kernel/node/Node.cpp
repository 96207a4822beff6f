/*
 * Represents a mesh point with its reference coordinates, degrees of freedom, stored vectors and
 * links to elements and coupled nodes. Numbering, result storage and assembly are passed on to the
 * Dof objects, while directors, surface points and support forces are gathered by asking the
 * neighbour elements, which therefore have to be registered first. Reactions take two steps:
 * add_Element_Balance sums the element shares, keep_Held_Components then strips the free
 * directions. Restart text of the nodes collects in one static buffer that is written out once per
 * dump.
 */
#include "fem_kernel/node/Node.h"

#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcDirection.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "math/MathTools.h"
#include "output/LogSinks.h"
#include "output/RestartFile.h"

#include <algorithm>
#include <cmath>

// Increases with each constructed node, copies from give_Copy included, so nodes can be ordered by
// creation even where IDs repeat.
long long Node::next_creation_index = 0;
// The buffer and the dumped flag are shared by the nodes, unlike restart_written, which each node
// keeps for itself.
std::string Node::restart_buffer;
bool Node::restart_dumped = false;

namespace {

// A summed normal no longer than this counts as zero, so normals that cancel are not scaled up
// from rounding noise.
const double DIRECTOR_EPS = 2.220446049250313e-16;
const char* const RESTART_SEPARATOR =
    "!===================================================================\n\n"
    "!===================================================================\n";

// A new uBLAS vector has undefined entries, so sums have to start from this explicit zero.
Node::Vector3 zero3() {
    Node::Vector3 v;
    v(0) = v(1) = v(2) = 0.0;
    return v;
}

double norm3(const Node::Vector3& v) { return std::sqrt(v(0) * v(0) + v(1) * v(1) + v(2) * v(2)); }

// Ordering by creation rather than by pointer value keeps node lists the same from run to run.
bool by_Creation(const Node* a, const Node* b) { return a->get_Creation_Index() < b->get_Creation_Index(); }

}  // namespace

// Role -1 means not coupled; set_master_nodes turns it into 1 (slave) and add_slave_node into 0
// (master).
Node::Node(int id, double x_, double y_, double z_)
    : ID(id),
      x(x_),
      y(y_),
      z(z_),
      director(zero3()),
      restart_written(false),
      director_valid(false),
      coupling_role(-1),
      creation_index(next_creation_index++) {}

// The Dof pointers are adopted, not cloned: a later delete_Dofs on this node deletes the very
// objects the caller passed in.
Node::Node(int id, double x_, double y_, double z_, const std::map<int, Vector>& vectors,
           const std::map<int, Dof*>& given_dofs)
    : Node(id, x_, y_, z_) {
    node_vectors = vectors;
    dofs = DofsByType(given_dofs);
}

Node::~Node() {}

// The DOFs of the copy are cloned from dof_list, not from this node's own DOFs. Neighbour
// elements, coupling and restart state are not carried over, and the caller receives a new object
// to manage.
Node* Node::give_Copy(int& id, bool with_node_vectors, bool with_dofs, const std::vector<Dof*>& dof_list) const {
    Node* copy = new Node(id, x, y, z);
    if (with_node_vectors) copy->node_vectors = node_vectors;
    if (with_dofs) {
        for (Dof* dof : dof_list) {
            // A type met for the first time gives a null slot, on which delete does nothing.
            Dof*& slot = copy->dofs[dof->get_Type()];
            delete slot;  // a later DOF of the same type replaces an earlier one
            slot = dof->give_Copy();
        }
    }
    return copy;
}

// ---------------------------------------------------------------- DOFs

void Node::add_Dofs(const std::vector<int>& dof_types) {
    // A type that already exists is skipped, so several elements can request the same DOFs without
    // losing results. Restored results are handed over only when a Dof is created, so they have to
    // be in place before this call.
    for (int type : dof_types) {
        if (dofs.find(type) != dofs.end()) continue;
        auto restored = restored_results.find(type);
        dofs[type] = restored == restored_results.end() ? new Dof(type) : new Dof(type, restored->second);
    }
}

// Clearing the map matters as much as deleting: find_Dof then reports null instead of a dangling
// pointer. Dof pointers handed out earlier by get_Dof become invalid.
void Node::delete_Dofs() {
    for (auto& entry : dofs) delete entry.second;
    dofs.clear();
}

// Null for a missing type leaves the decision to the caller; get_Dof wraps this lookup and ends
// the run instead.
Dof* Node::find_Dof(int dof_type) const {
    auto it = dofs.find(dof_type);
    return it == dofs.end() ? nullptr : it->second;
}

Dof* Node::get_Dof(int dof_type) {
    Dof* dof = find_Dof(dof_type);
    if (!dof) {
        OLVEX_FAIL_LINES("Error in Node::get_Dof:", olvex_log::format("Wanted Dof is not existing at Node %d", ID));
    }
    return dof;
}

void Node::get_Eqn_Nr_And_Weight(int dof_type, std::vector<int>& eqn_nrs, std::vector<double>& weights) {
    Dof* dof = find_Dof(dof_type);
    if (!dof) {
        // Emptied so that a caller reusing its vectors does not see the equations of a previous
        // DOF.
        eqn_nrs.clear();
        weights.clear();
        return;
    }
    dof->get_Eqn_Nr_And_Weight(eqn_nrs, weights);
}

// One DOF can lead to several weighted equations; it is enough that one has a positive number and
// a nonzero weight. Equations (0, 7) with weights (1.0, 0.5) give true, equation 7 alone with
// weight 0.0 gives false. A missing DOF gives empty lists and thus false.
bool Node::reaches_Unknown(int dof_type) {
    std::vector<int> eqns;
    std::vector<double> weights;
    get_Eqn_Nr_And_Weight(dof_type, eqns, weights);
    for (std::size_t p = 0; p < eqns.size(); ++p)
        if (eqns[p] > 0 && weights[p] != 0.0) return true;
    return false;
}

// The counter goes by reference through the node's DOFs, so numbering can continue from one node
// to the next.
void Node::set_Equation_Nr(int& counter) {
    for (auto& entry : dofs) entry.second->set_Equation_Nr(counter);
}

void Node::reset_Equation_Nr() {
    for (auto& entry : dofs) entry.second->reset_Equation_Nr();
}

void Node::store_Dof_Results(GlobalVectorBasis& vec, int key, double load_factor) {
    for (auto& entry : dofs) entry.second->store_Result(vec, key);
    // Results stored under another key leave the load factor of the last displacements in place.
    if (key == DISP) results_load_factor = load_factor;
}

void Node::assemble_Dof_Results_2_GlobalVector(GlobalVectorBasis& vec, int key) {
    for (auto& entry : dofs) entry.second->assemble_Result_2_GlobalVector(vec, key);
}

// Values are read from the global vector, not from results stored in the DOFs. A missing type ends
// the run here, whereas extract_Dof_Result returns false and leaves out untouched.
void Node::extract_Dof_Results(GlobalVectorBasis& vec, const std::vector<int>& dof_types, Vector& out, int key) {
    out.resize(dof_types.size(), false);
    for (size_t i = 0; i < dof_types.size(); ++i) {
        Dof* dof = find_Dof(dof_types[i]);
        if (!dof) OLVEX_FAIL_LINES("Error in Node::extract_Dof_Results:", "Wanted dof does not exist.");
        out(i) = dof->extract_Result(vec, key);
    }
}

bool Node::extract_Dof_Result(GlobalVectorBasis& vec, int dof_type, double& out, int key) {
    Dof* dof = find_Dof(dof_type);
    if (!dof) return false;
    out = dof->extract_Result(vec, key);
    return true;
}

bool Node::get_Dof_Results(int key, const std::vector<int>& dof_types, Vector& out) {
    const size_t old_size = out.size();
    // Earlier entries of out survive the change of size and new ones start at zero, because the
    // loop stops at the first gap. With out = (5, 6), three types and no second DOF, the caller
    // gets false and (first result, 6, 0).
    Vector resized(dof_types.size(), 0.0);
    for (size_t i = 0; i < old_size && i < dof_types.size(); ++i) resized(i) = out(i);
    out.swap(resized);
    for (size_t i = 0; i < dof_types.size(); ++i) {
        Dof* dof = find_Dof(dof_types[i]);
        if (!dof) return false;
        double value = 0.0;
        const bool found = dof->get_Result(key, value);
        out(i) = value;
        if (!found) return false;
    }
    return true;
}

bool Node::get_Dof_Result(int key, int dof_type, double& out) {
    Dof* dof = find_Dof(dof_type);
    if (!dof) return false;
    return dof->get_Result(key, out);
}

void Node::set_Result2Dofs(int key, const std::vector<int>& dof_types, const Vector& values) {
    if (dof_types.size() != values.size()) {
        OLVEX_FAIL_LINES("Error in Node::set_Result2Dofs:",
                         "Number of dof types don't match to number of results! Exit!");
    }
    // get_Dof ends the run at a missing type; the values before it have been set by then.
    for (size_t i = 0; i < dof_types.size(); ++i) get_Dof(dof_types[i])->set_Own_Result(key, values(i));
}

// ---------------------------------------------------------------- geometry

void Node::set_Coords(const Node& source) { set_Coords(source.x, source.y, source.z); }

void Node::set_Coords(double new_x, double new_y, double new_z) {
    x = new_x;
    y = new_y;
    z = new_z;
    // Both the cached director and the normals kept by the elements derive from the coordinates,
    // so both have to be dropped when the node moves.
    director_valid = false;
    for (ElementBasis* element : neighbour_elements) element->reset_Node_Normals();
}

void Node::get_Actual_Coords(Node& out) {
    double u[3] = {0.0, 0.0, 0.0};
    for (int c = 0; c < 3; ++c) {
        Dof* dof = find_Dof(c);
        // A component without a DOF or without an UPD_REF result counts as zero displacement. The
        // reset also discards whatever a failed get_Result may have left in u[c].
        if (!dof || !dof->get_Result(UPD_REF, u[c])) u[c] = 0.0;
    }
    out.x = x + u[0];
    out.y = y + u[1];
    out.z = z + u[2];
}

// Computed on first use and then cached, even if the result is the zero vector. The neighbour
// elements have to be registered before the first call, since set_Coords is what clears the flag
// again.
Node::Vector3 Node::get_Director() {
    if (!director_valid) calc_Director_Ref_Geo();
    director_valid = true;
    return director;
}

Node::Vector3 Node::get_Director_Act_Geo() {
    Vector3 out;
    calc_Director_Act_Geo(out);
    return out;
}

// Averages the element normals and scales the sum to unit length: (0, 0, 1) and (1, 0, 0) give
// about (0.707, 0, 0.707). The director stays zero if no element reports a valid normal or if the
// normals cancel, so callers must expect a zero vector.
void Node::calc_Director_Ref_Geo() {
    director = zero3();
    Vector3 sum = zero3();
    bool any_valid = false;
    for (ElementBasis* element : neighbour_elements) {
        bool valid = false;
        sum += element->get_Node_Normal(this, valid);
        if (valid) any_valid = true;
    }
    if (!any_valid) return;
    const double length = norm3(sum);
    if (length > DIRECTOR_EPS) director = sum / length;
}

void Node::calc_Director_Act_Geo(Vector3& out) {
    Vector3 sum = zero3();
    for (ElementBasis* element : neighbour_elements) sum += element->get_Director_actual(this);
    const double length = norm3(sum);
    // Unlike the reference version, a vanishing sum ends the run; a node without neighbour
    // elements also ends up here.
    if (length <= DIRECTOR_EPS) {
        OLVEX_FAIL_LINES("Error in Node::calc_Director_Act_Geo():", "Nodal director not valid!");
    }
    out = sum / length;
}

std::vector<double> Node::get_Surface_Node_Coords(double side_factor) {
    return surface_Node_Coords(side_factor, false);
}

std::vector<double> Node::get_Surface_Node_Coords_actual(double side_factor) {
    return surface_Node_Coords(side_factor, true);
}

// Finds where the offset surfaces of the adjacent elements meet. Each element supplies a direction
// and a distance from the node; duplicates are dropped, the set is cut to three entries, and the
// rest are combined into one point. The result is empty if no element supplies a usable offset, so
// callers have to check its size.
std::vector<double> Node::surface_Node_Coords(double f, bool actual) {
    // Current position: reference coordinates plus the displacements (key 1).
    double P[3] = {x, y, z};
    for (int c = 0; c < 3; ++c) {
        double u = 0.0;
        Dof* dof = find_Dof(c);
        if (dof && dof->get_Result(DISP, u)) P[c] += u;
    }
    // The base from which element surface points are measured, matching the geometry that the
    // element call below is asked for.
    const double X[3] = {actual ? P[0] : x, actual ? P[1] : y, actual ? P[2] : z};

    // 1. One offset entry (unit direction, distance) per element.
    offset_list.clear();
    for (ElementBasis* element : neighbour_elements) {
        // Two-node elements contribute no surface offset.
        if (element->get_Nodes().size() == 2) continue;
        const std::vector<double> S =
            actual ? element->get_Surface_Node_Coords_actual(this, f) : element->get_Surface_Node_Coords(this, f);
        if (S.size() < 3) continue;
        const double v[3] = {S[0] - X[0], S[1] - X[1], S[2] - X[2]};
        const double d = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // Avoids dividing by a vanishing length. A side factor that puts the surface point on the
        // node itself therefore yields no entry.
        if (d < 1e-10) continue;
        offset_list.push_back({v[0] / d, v[1] / d, v[2] / d, d});
    }
    auto dot = [](const std::array<double, 4>& a, const std::array<double, 4>& b) {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };
    // 2. Drop duplicates of earlier entries.
    std::vector<std::array<double, 4>> kept;
    for (const auto& entry : offset_list) {
        bool duplicate = false;
        // The absolute value makes opposite directions match as well, and 0.99 corresponds to an
        // angle of about 8 degrees. The distances must also agree to 1e-10, so parallel entries of
        // different thickness both stay. The earlier entry wins.
        for (const auto& earlier : kept)
            if (std::fabs(dot(earlier, entry)) >= 0.99 && std::fabs(earlier[3] - entry[3]) <= 1e-10) {
                duplicate = true;
                break;
            }
        if (!duplicate) kept.push_back(entry);
    }
    offset_list.swap(kept);
    // 4. At most three entries: drop the first of the most parallel pair.
    while (offset_list.size() > 3) {
        // The product is compared with its sign, so opposite directions do not count as parallel.
        // If no pair has a positive product, drop stays 0 and the first entry goes; each pass
        // removes one entry, so the loop ends.
        double best = 0.0;
        size_t drop = 0;
        for (size_t i = 0; i < offset_list.size(); ++i)
            for (size_t j = i + 1; j < offset_list.size(); ++j) {
                const double p = dot(offset_list[i], offset_list[j]);
                if (p > best) {
                    best = p;
                    drop = i;
                }
            }
        offset_list.erase(offset_list.begin() + static_cast<long>(drop));
    }
    // 5. Combination. Degenerate sets fall back to fewer entries: three
    // (nearly) coplanar directions to the first two, two opposite directions
    // to the first one, so the point is always finite.
    std::vector<double> result;
    std::vector<std::array<double, 4>> e = offset_list;
    if (e.size() == 3) {
        boost::numeric::ublas::bounded_matrix<double, 3, 3> A;
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c) A(k, c) = e[k][c];
        if (std::fabs(det_3x3(A)) < 1e-12) e.pop_back();
    }
    if (e.size() == 2 && std::fabs(1.0 + dot(e[0], e[1])) < 1e-12) e.pop_back();
    if (e.size() == 3) {
        // Each entry defines a plane e_k * x = e_k * P + d_k, and the three planes meet in one
        // point. With P at the origin, directions along the axes and distances 1, 2 and 3, that
        // point is (1, 2, 3).
        boost::numeric::ublas::bounded_matrix<double, 3, 3> A;
        double rhs[3];
        for (int k = 0; k < 3; ++k) {
            for (int c = 0; c < 3; ++c) A(k, c) = e[k][c];
            rhs[k] = e[k][0] * P[0] + e[k][1] * P[1] + e[k][2] * P[2] + e[k][3];
        }
        const double det = det_3x3(A);
        for (int c = 0; c < 3; ++c) {
            // Cramer's rule: column c is replaced by the right-hand side. A is copied afresh for
            // each c, so the previous replacement is gone.
            boost::numeric::ublas::bounded_matrix<double, 3, 3> Ac = A;
            for (int k = 0; k < 3; ++k) Ac(k, c) = rhs[k];
            result.push_back(det_3x3(Ac) / det);
        }
    } else if (e.size() == 2) {
        // For equal distances d, the offset d (n0 + n1) / (1 + n0 * n1) has the projection d on
        // both directions. Two perpendicular directions with d = 0.1 give denom = 1 and an offset
        // of 0.1 along each.
        const double denom = 1.0 + dot(e[0], e[1]);
        for (int c = 0; c < 3; ++c) result.push_back(P[c] + (e[0][3] * e[0][c] + e[1][3] * e[1][c]) / denom);
    } else if (e.size() == 1) {
        for (int c = 0; c < 3; ++c) result.push_back(P[c] + e[0][3] * e[0][c]);
    }
    return result;
}

// A face shared by two neighbour elements is counted twice, a boundary face once, so a single
// count of one settles it. Faces are compared as whole vectors: a shared face matches only if both
// elements list its numbers in the same order. A node without elements gives false.
bool Node::is_Surface_Node() {
    std::vector<std::vector<int>> faces;
    for (ElementBasis* element : neighbour_elements) {
        std::vector<int> numbers;
        std::vector<std::vector<int>> element_faces;
        element->get_Faces_for_Node(this, numbers, element_faces);
        faces.insert(faces.end(), element_faces.begin(), element_faces.end());
    }
    // Count equal faces through a map rather than comparing every pair.
    std::map<std::vector<int>, int> count;
    for (const auto& face : faces) ++count[face];
    for (const auto& entry : count)
        if (entry.second == 1) return true;
    return false;
}

// ---------------------------------------------------------------- neighbourhood

void Node::add_Neighbour_Elem(ElementBasis* element) { neighbour_elements.push_back(element); }

void Node::remove_Neighbour_Elem(ElementBasis* element) {
    // The test i-- > 0 compares before it decrements, which lets an unsigned index run down to 0
    // and stop. Only the last occurrence is removed.
    for (size_t i = neighbour_elements.size(); i-- > 0;) {
        // By identity: element IDs repeat (contact elements number from 1 in
        // every pairing and search), so an ID could name another element.
        if (neighbour_elements[i] == element) {
            neighbour_elements.erase(neighbour_elements.begin() + static_cast<long>(i));
            return;
        }
    }
}

// In contrast to the neighbour list an element is entered once at most, and removing one that is
// absent changes nothing.
void Node::add_Supported_Elem(ElementBasis* element) {
    if (std::find(supported_elements.begin(), supported_elements.end(), element) == supported_elements.end())
        supported_elements.push_back(element);
}

void Node::remove_Supported_Elem(ElementBasis* element) {
    supported_elements.erase(std::remove(supported_elements.begin(), supported_elements.end(), element),
                             supported_elements.end());
}

std::vector<ElementBasis*> Node::get_Neighbour_Elems(int rings) {
    if (rings <= 0) {
        OLVEX_FAIL_LINES("Error in Node::get_Neighbour_Elems:",
                         olvex_log::format("Trying to find neighbour elements in %d rings around the node", rings));
    }
    // One ring returns the list as registered, repeats included. For more rings the map orders the
    // elements by ID and holds one per ID.
    if (rings == 1) return neighbour_elements;
    std::vector<ElementBasis*> set = neighbour_elements;
    for (int r = 1; r < rings; ++r) {
        std::map<int, ElementBasis*> by_id;
        for (ElementBasis* element : set) by_id[element->get_ID()] = element;
        // New elements go into by_id while set stays fixed, so each pass grows the patch by
        // exactly one ring.
        for (ElementBasis* element : set)
            for (Node* node : element->get_Nodes())
                for (ElementBasis* neighbour : node->neighbour_elements) by_id[neighbour->get_ID()] = neighbour;
        set.clear();
        for (const auto& entry : by_id) set.push_back(entry.second);
    }
    return set;
}

// The node itself is part of the result, also when it has no elements. Sorting has to come first
// because std::unique removes only adjacent repeats.
std::vector<Node*> Node::get_Neighbour_Nodes() {
    std::vector<Node*> nodes;
    nodes.push_back(this);
    for (ElementBasis* element : neighbour_elements)
        for (Node* node : element->get_Nodes()) nodes.push_back(node);
    std::sort(nodes.begin(), nodes.end(), by_Creation);
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    return nodes;
}

// ---------------------------------------------------------------- node vectors

void Node::set_Node_Vector(int key, const Vector& v) { node_vectors[key] = v; }

// A key not stored yet counts as zero, so the first vector is simply kept. After that the sizes
// have to match, since the sum is taken entry by entry.
void Node::add_Node_Vector(int key, const Vector& v) {
    auto it = node_vectors.find(key);
    if (it == node_vectors.end()) {
        node_vectors[key] = v;
        return;
    }
    if (it->second.size() != v.size()) {
        OLVEX_FAIL_LINES("Error in Node::add_Node_Vector:",
                         olvex_log::format("Node vector %d of Node %d has %d entries, the added vector %d. Exit!", key,
                                           ID, static_cast<int>(it->second.size()), static_cast<int>(v.size())));
    }
    it->second += v;
}

bool Node::get_Node_Vector(int key, Vector& out) const {
    auto it = node_vectors.find(key);
    if (it == node_vectors.end()) {
        // Emptied so that an old vector in out cannot be mistaken for a result.
        out.resize(0, false);
        return false;
    }
    out = it->second;
    return true;
}

// ---------------------------------------------------------------- coupling

void Node::set_master_nodes(const std::vector<Node*>& masters) {
    // A node is either slave or master, so couplings cannot be chained. coupled_nodes holds the
    // masters of a slave and the slaves of a master, depending on the role.
    if (coupling_role == 0)
        OLVEX_FAIL_LINES("Error in Node::set_master_nodes:", "Node::set_master_nodes",
                         "Node was previously declared to be a master.");
    // Set before the loop, so a node listed among its own masters is refused by add_slave_node.
    coupling_role = 1;
    coupled_nodes = masters;
    for (Node* master : masters) master->add_slave_node(this);
}

void Node::add_slave_node(Node* slave) {
    if (coupling_role == 1)
        OLVEX_FAIL_LINES("Error in Node::add_slave_node:", "Node::add_slave_node",
                         "Node was previously declared to be a slave.");
    coupling_role = 0;
    // Declaring the same slave again leaves the list unchanged.
    if (std::find(coupled_nodes.begin(), coupled_nodes.end(), slave) == coupled_nodes.end())
        coupled_nodes.push_back(slave);
}

// ---------------------------------------------------------------- support forces

namespace {

// Null means that the DOF carries no condition. Condition types other than the three listed are
// not treated as supports.
bool is_Support(const BcDirichletBasis* condition) {
    if (!condition) return false;
    const int type = condition->get_Type();
    return type == BcDirichletBasis::kSpcZero || type == BcDirichletBasis::kSpcDirection ||
           type == BcDirichletBasis::kSpcNonZero;
}

}  // namespace

bool Node::has_Support() const {
    for (const auto& entry : dofs)
        if (is_Support(entry.second->get_BCDirichlet())) return true;
    return false;
}

// Adds to forces without clearing it, so the caller decides whether to start from an empty map.
void Node::add_Element_Balance(const std::string& kind, double load_factor, std::map<int, double>& forces) {
    // An element whose node list repeats this node is its neighbour once per
    // slot; it answers for all its slots at once, so it is asked once.
    std::vector<ElementBasis*> asked;
    // The elements that hold the node, then those that couple it as a
    // support node: each carries a share of the node's balance.
    std::vector<ElementBasis*> coupled = neighbour_elements;
    coupled.insert(coupled.end(), supported_elements.begin(), supported_elements.end());
    for (ElementBasis* element : coupled) {
        if (std::find(asked.begin(), asked.end(), element) != asked.end()) continue;
        asked.push_back(element);
        // Each element fills its own empty map, so its values are added to the sum and cannot
        // overwrite the shares of others.
        std::map<int, double> element_forces;
        element->get_Nodal_Support_Force(this, kind, element_forces, load_factor);
        for (const auto& entry : element_forces) forces[entry.first] += entry.second;
    }
}

void Node::keep_Held_Components(std::map<int, double>& forces) const {
    // K u minus the loads is the whole nodal balance; only its part in the
    // held directions is a reaction. A free direction carries the node's
    // applied load there, not a support force, so it is left out: then the
    // reactions of a model sum to its applied loads, reversed.
    const int axes[3] = {DISP_X, DISP_Y, DISP_Z};
    // The first direction support found decides for the three translations together, and the
    // method returns after it. Entries outside these axes then stay as they are.
    for (const auto& entry : dofs) {
        const auto* direction = dynamic_cast<const BcDirichletSpcDirection*>(entry.second->get_BCDirichlet());
        if (!direction) continue;
        // A direction support holds the node along its support directions:
        // take away the components along its (orthonormal) free directions.
        double f[3];
        // count is asked before the lookup because operator[] would insert the missing axis; an
        // absent axis enters the projection as zero.
        for (int c = 0; c < 3; ++c) f[c] = forces.count(axes[c]) ? forces[axes[c]] : 0.0;
        // With f = (3, 4, 0) and the free direction (1, 0, 0), along is 3 and (0, 4, 0) remains.
        // Subtracting one direction after another is exact because they are orthonormal.
        for (const Vector3& t : direction->get_Free_Directions()) {
            const double along = f[0] * t(0) + f[1] * t(1) + f[2] * t(2);
            for (int c = 0; c < 3; ++c) f[c] -= along * t(c);
        }
        for (int c = 0; c < 3; ++c)
            if (forces.count(axes[c])) forces[axes[c]] = f[c];
        return;
    }
    // Without a direction support each component is judged by its own DOF. erase returns the next
    // iterator, so the loop advances by hand only when an entry is kept.
    for (auto it = forces.begin(); it != forces.end();) {
        auto dof = dofs.find(it->first);
        if (dof == dofs.end() || !is_Support(dof->second->get_BCDirichlet()))
            it = forces.erase(it);
        else
            ++it;
    }
}

// ---------------------------------------------------------------- restart

void Node::write_Restart_Data() {
    // Several callers can reach the same node in one restart, yet its block is added once.
    // dump_Restart_Data lowers the flag again.
    if (restart_written) return;
    std::string block = "  NODE  " + std::to_string(ID) + "   X  " + restart_Number(x) + "   Y  " +
                        restart_Number(y) + "   Z  " + restart_Number(z) + "\n";
    for (const auto& entry : node_vectors) {
        const char* keyword = nullptr;
        switch (entry.first) {
            case GEOM_UPD: keyword = "    GEOM_UPD  "; break;
            case INIT_COORD: keyword = "    INIT_COORD  "; break;
            case PROJ_VEC: keyword = "    PROJ_VEC  "; break;
            default: break;
        }
        if (!keyword) {
            // The node syntax has no keyword for this vector: leave it out
            // rather than end the run with half a restart file.
            rWarning("Node::write_Restart_Data: specified node result type not available!");
            rWarning("Node vector %d of Node %d is not written to the restart file.", entry.first, ID);
            continue;
        }
        block += keyword;
        for (double value : entry.second) block += restart_Number(value) + "  ";
        block += "\n";
    }
    for (const auto& entry : dofs) entry.second->write_Restart_Data(block);
    // Appended in one piece after the vectors and the DOFs have added their lines, which keeps the
    // data of one node together.
    restart_buffer += block;
    restart_written = true;
}

// Meant to be called on each node after they have all written their data: the first call writes
// the shared buffer, the following ones just lower their own node's flag.
void Node::dump_Restart_Data(RestartFile& file) {
    if (!restart_dumped) {
        file.append(RESTART_SEPARATOR);
        file.append("ND-COOR \n");
        file.append(restart_buffer);
        file.append(RESTART_SEPARATOR);
        restart_dumped = true;
        // Emptied once written, so the next restart does not repeat these blocks.
        restart_buffer.clear();
    }
    restart_written = false;
}

// Has to run before the next restart output, because a raised flag makes dump_Restart_Data skip
// the buffer.
void Node::reset_Restart_Dump() { restart_dumped = false; }
