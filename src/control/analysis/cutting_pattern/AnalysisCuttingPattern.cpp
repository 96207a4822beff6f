/*
 * Cuts the membrane parts of a formed surface apart, lays each one flat, fits it in the plane by
 * Newton iteration and writes the patterns in a row, with restart data that leads back to the
 * form. The steps run in the fixed order of solve_Yourself, since each reads what the one before
 * left in the nodes, properties and load case. A position has up to three layers: reference
 * coordinates, the projection vector PROJ_VEC and the DISP results; which layers add up depends on
 * the stage, and mixing them counts a move twice. The load case's own Dirichlet blocks are set
 * aside during the flattening and return, partly rewritten, in the last step. Patterns that miss
 * the accuracy or fold are still written before the run ends with an error.
 */
#include "control/analysis/cutting_pattern/AnalysisCuttingPattern.h"

#include "Timing.h"
#include "control/Domain.h"
#include "control/IdPool.h"
#include "control/Part.h"
#include "control/analysis/ResidualGrowth.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBasis.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletMpcCoupling.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcNonZero.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/elements/ElementOrientation.h"
#include "fem_kernel/elements/membrane1/ElementMembrane1.h"
#include "fem_kernel/material/MaterialBasis.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyMembrane1.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "math/MathTools.h"
#include "math/integration/NumIntRule.h"
#include "math/solver/SolverLinBasis.h"
#include "output/InputNames.h"
#include "output/LogSinks.h"
#include "output/OutputBasis.h"
#include "output/RestartFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace {

using Matrix = boost::numeric::ublas::matrix<double>;
using Vec3 = std::array<double, 3>;

const std::string kRule69Eq(69, '=');
const std::string kRule61(61, '-');

// The order matters: callers use the position in this list as the coordinate index, so entry 0 has
// to stay the x displacement, 1 the y and 2 the z.
const std::vector<int>& displacement_Types() {
    static const std::vector<int> types = {DISP_X, DISP_Y, DISP_Z};
    return types;
}

// Reference coordinates plus node vector 4 (the flattened position).
Vec3 flattened(const Node* node) {
    Node::Vector v;
    Vec3 p{node->get_X(), node->get_Y(), node->get_Z()};
    // A node without a projection vector yields its reference position, and components beyond the
    // vector's length stay unshifted.
    if (node->get_Node_Vector(PROJ_VEC, v))
        for (size_t k = 0; k < 3 && k < v.size(); ++k) p[k] += v(k);
    return p;
}

// The DISP_X, DISP_Y, DISP_Z results of the node under key 1 (0 where absent).
Vec3 key1_Results(Node* node) {
    Vec3 u{0.0, 0.0, 0.0};
    for (size_t k = 0; k < 3; ++k)
        if (Dof* dof = node->find_Dof(displacement_Types()[k])) dof->get_Result(DISP, u[k]);
    return u;
}

// Replaces the node's DISP_X, DISP_Y, DISP_Z results by the one entry key 1 -> value.
void set_Key1_Results(Node* node, const Vec3& u) {
    // Unlike key1_Results, which skips a missing DOF, this uses the DOF pointer unchecked, so the
    // node needs all three displacement DOFs. Replacing the whole result map also drops entries
    // under other keys.
    for (size_t k = 0; k < 3; ++k) node->get_Dof(displacement_Types()[k])->set_Results({{DISP, u[k]}});
}

// 2D cross product (b - a) x (c - a).
double cross(const Vec3& a, const Vec3& b, const Vec3& c) {
    // Positive when c lies to the left of the line from a to b, negative to the right, zero when
    // the three are in line or two coincide; z is ignored. With a = (0,0), b = (1,0) and c = (0,1)
    // the value is 1.
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

}  // namespace

// Stores the input and registers the analysis with the domain. The matrix and the vectors stay
// null until the equations are counted, because their size depends on the supports that
// prepare_Domain4Analysis sets.
AnalysisCuttingPattern::AnalysisCuttingPattern(int id, int max_iter, double accuracy, CompCase* load_case,
                                               Domain* analysis_domain, OutputBasis* output,
                                               const std::vector<Part*>& pattern_parts, SolverLinBasis* linear_solver,
                                               const std::vector<int>& configurations, int relax, int area)
    : AnalysisBasis(id, output),
      domain(analysis_domain),
      max_Iter_Equilibrium(max_iter),
      equilibrium_Accuracy(accuracy),
      comp_Case(load_case),
      patterns(pattern_parts),
      solver(linear_solver),
      bc_Configurations(configurations),
      relaxation(relax),
      flattening_Area(area),
      system_Matrix(nullptr),
      flattening_Displacements(nullptr),
      rhs_Vector(nullptr),
      increment_Vector(nullptr),
      result_Displacements(nullptr) {
    domain->add_Analysis(this);
}

AnalysisCuttingPattern::~AnalysisCuttingPattern() {
    // These five are owned here and may still be null if the run never got as far as creating
    // them; deleting a null pointer does nothing. The solver, the domain, the load case and the
    // parts are not deleted here.
    delete system_Matrix;
    delete flattening_Displacements;
    delete rhs_Vector;
    delete increment_Vector;
    delete result_Displacements;
}

void AnalysisCuttingPattern::get_Nodes_And_Elements(int& n_nodes, std::vector<Node*>& nodes, int& n_elements,
                                                    std::vector<ElementBasis*>& elements) {
    get_Nodes_And_Elements_Of(domain, nodes, n_nodes, elements, n_elements);
}

// The argument pattern is an index into patterns, not a part ID; the ID is looked up for the
// message. The argument step is the method name to print, so it has to be changed along with a
// renamed method.
olvex_log::Lines AnalysisCuttingPattern::pattern_Failure(const char* step, size_t pattern, const char* what) const {
    return {olvex_log::format("Error in AnalysisCuttingPattern::%s!", step),
            olvex_log::format("In Part with ID %i", patterns[pattern]->get_ID()), what, "Exit!!"};
}

// ---------------------------------------------------------------- the run

void AnalysisCuttingPattern::solve_Yourself() {
    rInfo("AnalysisCuttingPattern: STARTING CUTTING PATTERN GENERATION.");
    const double start = get_clock_seconds();
    double step = get_clock_seconds();
    prepare_Data4Analysis();
    rDebug("AnalysisCuttingPattern: data of the patterns prepared in %f seconds.", get_elapsed_seconds(step));
    // The flattening comes before the supports: BC_CONFIGURATION 4 picks its support nodes from
    // flattened positions, and the supports assume that the line from the fixed to the guide node
    // already runs along x.
    comp_InitialFlattening();
    step = get_clock_seconds();
    prepare_Domain4Analysis();
    rDebug("AnalysisCuttingPattern: supports and equation system in %f seconds.", get_elapsed_seconds(step));
    comp_OptimizedFlattening();
    step = get_clock_seconds();
    write_Configuration();
    rDebug("AnalysisCuttingPattern: arrangement and output in %f seconds.", get_elapsed_seconds(step));
    step = get_clock_seconds();
    write_RestartData();
    rDebug("AnalysisCuttingPattern: restart data in %f seconds.", get_elapsed_seconds(step));
    // Faults collected by comp_OptimizedFlattening are raised only here, after output and restart
    // data, so that a folded or unconverged pattern can be inspected although the run fails. A
    // diverging iteration fails earlier, inside newton_Iteration, and writes nothing.
    if (!pattern_Faults.empty()) {
        olvex_log::Lines lines = {"Error in AnalysisCuttingPattern::solve_Yourself:"};
        lines.insert(lines.end(), pattern_Faults.begin(), pattern_Faults.end());
        lines.push_back("The patterns reached are written, and the restart data. Exit!");
        OLVEX_FAIL_LINES(lines);
    }
    rInfo(" ");
    rInfo("%s", kRule69Eq.c_str());
    rInfo("AnalysisCuttingPattern: FINISHING CUTTING PATTERN GENERATION!");
    rDebug("Cutting Pattern Generation done in %f seconds.", get_elapsed_seconds(start));
    rInfo(" ");
}

// ---------------------------------------------------------------- step 1

Node* AnalysisCuttingPattern::copy_Node(Node* node, int id) {
    // The copy takes the node's coordinates as they are now, so the nodes must have been moved to
    // the form before. It starts without DOFs; prepare_Data4Analysis adds them once the elements
    // have been handed over.
    Node* copy = new Node(id, node->get_X(), node->get_Y(), node->get_Z());
    domain->add_Node(copy);
    return copy;
}

// Swaps each part given at construction for the domain's part with the same ID, since that one
// holds the elements. A part that is absent or has no elements stops the run before the domain is
// changed.
void AnalysisCuttingPattern::find_Pattern_Parts() {
    std::map<int, Part*> grouped;
    // With emplace, the first part wins if two share an ID.
    for (Part* part : domain->get_Parts()) grouped.emplace(part->get_ID(), part);
    for (size_t p = 0; p < patterns.size(); ++p) {
        auto it = grouped.find(patterns[p]->get_ID());
        if (it != grouped.end() && !it->second->get_Elements().empty()) {
            patterns[p] = it->second;
            continue;
        }
        const AnalysisBasis* self = this;
        std::string name = input_names::name_Of(self, "PC-ANALYSIS", get_ID());
        if (name.empty()) name = "PC-ANALYSIS " + std::to_string(get_ID());
        const std::string place = input_names::field_Place_Of(self, "PATTERN");
        const std::string line = place.empty() ? "its PATTERN line" : "its PATTERN line (" + place + ")";
        OLVEX_FAIL_LINES("Error in AnalysisCuttingPattern::prepare_Data4Analysis:",
                         olvex_log::format("%s: %s names Part %i, which holds no element of the domain when the "
                                           "cutting pattern runs: no pattern is written. Exit!",
                                           name.c_str(), line.c_str(), patterns[p]->get_ID()));
    }
}

// A form finding or a line run of elements with LAGRANGE = TOTAL leaves its
// found shape as the start mesh plus the displacement the nodes carry (so
// does its restart file). The form is that shape: the nodes move there and
// carry nothing, so that the patterns are cut flat from it and their move
// back leads to it. Nodes that carry no displacement stay as they are.
void AnalysisCuttingPattern::move_Nodes_To_Form() {
    for (Node* node : domain->get_Nodes()) {
        const Vec3 u = key1_Results(node);
        // An exact comparison is enough here, as absent results are read as exactly 0.0. Any other
        // value, however small, moves the node.
        if (u[0] == 0.0 && u[1] == 0.0 && u[2] == 0.0) continue;
        node->set_Coords(node->get_X() + u[0], node->get_Y() + u[1], node->get_Z() + u[2]);
        for (const auto& entry : node->get_Dofs()) {
            // The results of all DOFs are zeroed, with their keys kept, not just the
            // displacements. The move now sits in the coordinates: a node at x = 2 with a result
            // of 0.5 becomes x = 2.5 with 0. Leaving the 0.5 would add it again wherever
            // pattern_Positions sums coordinates and results.
            std::map<int, double> results = entry.second->get_Results();
            for (auto& result : results) result.second = 0.0;
            entry.second->set_Results(results);
        }
    }
}

// Turns the domain into separate patterns: nodes shared between parts are split, and every pattern
// gets node lists and properties of its own. Parts are resolved and nodes moved first, because the
// element lists come from the resolved parts and the node copies take over the moved coordinates.
void AnalysisCuttingPattern::prepare_Data4Analysis() {
    find_Pattern_Parts();
    move_Nodes_To_Form();
    int n_nodes = 0, n_elements = 0;
    std::vector<Node*> nodes;
    std::vector<ElementBasis*> elements;
    // The node list is a snapshot taken before any copy exists, so the splitting loop below can
    // add nodes to the domain without visiting the new ones.
    get_Nodes_And_Elements(n_nodes, nodes, n_elements, elements);

    // A: the membrane elements of each pattern.
    pattern_Elements.assign(patterns.size(), {});
    for (size_t p = 0; p < patterns.size(); ++p) {
        for (ElementBasis* element : patterns[p]->get_Elements()) {
            auto* membrane = dynamic_cast<ElementMembrane1*>(element);
            // Both tests must hold: the element has to report type 7 and be an ElementMembrane1.
            // The later steps call membrane methods without checking again.
            if (element->get_Element_Type() != 7 || !membrane)
                OLVEX_FAIL_LINES(
                    "Error in AnalysisCuttingPattern", olvex_log::format("In Part with ID %i", patterns[p]->get_ID()),
                    "Only Membrane Elements are allowed!",
                    olvex_log::format("Refer to Element with ID %i", element->get_ID()), "Execution stopped!", " ");
            pattern_Elements[p].push_back(membrane);
        }
    }
    // The flattening takes each facet's side from its node order: every
    // element of a pattern numbered the same way round, or the pattern folds.
    std::vector<ElementBasis*> all_pattern_elements;
    // An element reached through two entries of patterns is checked once, at its first place, so
    // it is not compared with itself.
    std::unordered_set<const ElementBasis*> listed;
    for (const std::vector<ElementMembrane1*>& list : pattern_Elements)
        for (ElementMembrane1* element : list)
            if (listed.insert(element).second) all_pattern_elements.push_back(element);
    if (const OrientationFault fault = find_Mixed_Orientation(all_pattern_elements, OrientationRule::OnePart))
        OLVEX_FAIL_LINES(mixed_Orientation_Lines(
            "AnalysisCuttingPattern::prepare_Data4Analysis", fault,
            "The flattening of a pattern takes the side of each element from its node order."));

    // B: a node where several parts meet keeps its object for the first part
    // and gets a copy for each further one.
    IdPool node_ids;
    for (Node* node : nodes) node_ids.add(node->get_ID());
    // Copies ask for numbers after the node count: with 100 nodes the first asks for 101, the next
    // for 102. The pool already knows the existing IDs, which matters when the numbering has gaps
    // and 101 is taken.
    int counter = n_nodes;
    node_Copies.clear();
    for (Node* node : nodes) {
        // Groups the node's elements by part in the order the neighbours are listed, so the part
        // that keeps the original node is the one met first here, not the first on the PATTERN
        // line. The set drops neighbours listed more than once.
        std::vector<std::pair<Part*, std::vector<ElementBasis*>>> groups;
        std::unordered_set<ElementBasis*> seen;
        for (ElementBasis* element : node->get_Neighbour_Elems(1)) {
            if (!seen.insert(element).second) continue;
            Part* part = element->get_Part();
            auto it = std::find_if(groups.begin(), groups.end(), [part](const auto& g) { return g.first == part; });
            if (it == groups.end()) {
                groups.push_back({part, {}});
                it = groups.end() - 1;
            }
            it->second.push_back(element);
        }
        // A node used by a single part stays whole and gets no entry in node_Copies, so the
        // restart step makes no seam for it.
        if (groups.size() < 2) continue;
        node_Copies.push_back({node, {}});
        // Starts at 1 because group 0 keeps the original. A node where three parts meet gets two
        // copies, and the elements of groups 1 and 2 are pointed at them, which cuts the parts
        // apart along the seam.
        for (size_t g = 1; g < groups.size(); ++g) {
            ++counter;
            Node* copy = copy_Node(node, node_ids.take(counter, "Warning in AnalysisCuttingPattern::prepare_Data4Analysis:", "Node"));
            node_Copies.back().second.push_back(copy);
            for (ElementBasis* element : groups[g].second) repoint_Element(element, node, copy);
        }
    }

    // C: DOFs of the split nodes and of their copies from their elements.
    auto last_Dof_Types = [](Node* node) {
        // The last neighbour element with a non-empty list decides; the lists are not merged.
        std::vector<int> types;
        for (ElementBasis* element : node->get_Neighbour_Elem_List()) {
            std::vector<int> t;
            element->get_Dof_Types(t);
            if (!t.empty()) types = t;
        }
        return types;
    };
    for (auto& entry : node_Copies) {
        const std::vector<int> types = last_Dof_Types(entry.first);
        // The original is rebuilt only when its remaining elements use fewer DOF types than it
        // carries. A node that had 6 DOFs through another part and is left with membranes using 3
        // is reduced to those 3; otherwise the rest would stay as unknowns without stiffness.
        if (types.size() < entry.first->get_Dofs().size()) {
            entry.first->delete_Dofs();
            entry.first->add_Dofs(types);
        }
        for (Node* copy : entry.second) copy->add_Dofs(last_Dof_Types(copy));
    }

    // D: the distinct nodes of every pattern; E: the rest of the domain.
    std::unordered_set<int> in_patterns;
    // One ID set serves all patterns, so a node goes to the first pattern that reaches it. The
    // order within a list follows the elements and their nodes, and BC_CONFIGURATION 1 to 3 pick
    // supports by position in it: changing this loop changes which nodes are held.
    pattern_Nodes.assign(patterns.size(), {});
    for (size_t p = 0; p < patterns.size(); ++p)
        for (ElementMembrane1* element : pattern_Elements[p])
            for (Node* node : element->get_Nodes())
                if (in_patterns.insert(node->get_ID()).second) pattern_Nodes[p].push_back(node);
    other_Nodes.clear();
    // Asks the domain again instead of using the earlier snapshot, so that node copies which ended
    // up in parts outside the patterns are included.
    for (Node* node : domain->get_Nodes())
        if (!in_patterns.count(node->get_ID())) other_Nodes.push_back(node);

    // F: each pattern its own copies of its properties, IDs after the list's length.
    IdPool property_ids;
    for (PropertyBasis* property : domain->get_Properties()) property_ids.add(property->get_ID());
    for (size_t p = 0; p < patterns.size(); ++p) {
        // Each pattern needs property objects of its own because comp_FiberDirection and
        // arrange_Patterns store that pattern's fibre directions in them. With a shared property
        // the last pattern would overwrite the directions of the others.
        std::map<int, PropertyMembrane1*> by_id;
        for (ElementMembrane1* element : pattern_Elements[p]) {
            by_id[element->get_Prop_ID()] = element->get_Property();
            // The property named no material of its own; the restart text of
            // the original, which may keep no element, needs it.
            if (element->get_Material())
                element->get_Property()->set_Restart_Material_ID(element->get_Material()->get_ID());
        }
        for (const auto& entry : by_id) {
            // Taken anew for each copy, as add_Property lengthens the list: with 4 properties the
            // first copy asks for 5 and the next for 6.
            const int wanted = static_cast<int>(domain->get_Properties().size()) + 1;
            PropertyMembrane1* copy =
                entry.second->give_Copy(property_ids.take(wanted, "Warning in AnalysisCuttingPattern::prepare_Data4Analysis:", "Property"));
            // ID and pointer must both match, so an element whose property merely has the same ID
            // as the copied one keeps its own.
            for (ElementMembrane1* element : pattern_Elements[p])
                if (element->get_Prop_ID() == entry.first && element->get_Property() == entry.second)
                    element->set_Property(copy);
            domain->add_Property(copy);
        }
    }
    // The elements point to new properties now, so the domain's grouping by property has to be
    // rebuilt.
    domain->group_Elements_By_Property();
}

// ---------------------------------------------------------------- support pair

std::pair<size_t, size_t> AnalysisCuttingPattern::farthest_Pair_Of(const std::vector<Vec3>& at) {
    const size_t n = at.size();
    // Both nodes of a farthest pair are points of the convex hull of the
    // positions: scanning the hull's points (collinear ones kept) in pattern
    // order finds the pair the scan over all pairs finds. The chains drop a
    // point only at a right turn; a tolerance that kept slight right turns
    // would make them keep interior points as well (all 10^5 nodes of a
    // pattern whose rows wave by 1e-9), and the scan quadratic in them.
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        // The index as last key gives coincident points a fixed order, so the result does not
        // depend on how the sort treats equal elements.
        return std::make_tuple(at[a][0], at[a][1], a) < std::make_tuple(at[b][0], at[b][1], b);
    });
    std::vector<size_t> hull;
    auto chain = [&](auto begin, auto end) {
        const size_t base = hull.size();
        for (auto it = begin; it != end; ++it) {
            // The offset base keeps the second chain from removing points of the first. The strict
            // comparison keeps collinear and coincident points.
            while (hull.size() >= base + 2 && cross(at[hull[hull.size() - 2]], at[hull.back()], at[*it]) < 0.0)
                hull.pop_back();
            hull.push_back(*it);
        }
    };
    chain(order.begin(), order.end());
    // The same routine run backwards through the order gives the other side of the hull.
    chain(order.rbegin(), order.rend());
    // Sorting by index restores pattern order, which decides ties below, and unique drops the
    // points that both chains contain.
    std::sort(hull.begin(), hull.end());
    hull.erase(std::unique(hull.begin(), hull.end()), hull.end());

    // Starting at 0 with a strict comparison, the first of several equally long pairs wins: for a
    // unit square numbered round as 0 to 3, the diagonals 0-2 and 1-3 are equally long and {0, 2}
    // is returned. If all points coincide, or there are none, {0, 0} remains.
    double best = 0.0;
    std::pair<size_t, size_t> pair{0, 0};
    for (size_t a : hull)
        for (size_t b : hull) {
            const double dx = at[a][0] - at[b][0], dy = at[a][1] - at[b][1], dz = at[a][2] - at[b][2];
            const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (d > best) {
                best = d;
                pair = {a, b};
            }
        }
    return pair;
}

void AnalysisCuttingPattern::farthest_Pair(size_t p, Node*& fixed, Node*& guide) {
    const std::vector<Node*>& nodes = pattern_Nodes[p];
    std::vector<Vec3> at(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) at[i] = flattened(nodes[i]);
    const std::pair<size_t, size_t> pair = farthest_Pair_Of(at);
    fixed = guide = nullptr;
    // Equal indices mean that no two positions differ. Both pointers then stay null, which
    // choose_Support_Nodes turns into an error.
    if (pair.first != pair.second) {
        fixed = nodes[pair.first];
        guide = nodes[pair.second];
    }
}

// Called once during the flattening, after the projection, and again when the supports are made.
// Type 4 reads flattened positions, so PROJ_VEC has to be set before either call.
void AnalysisCuttingPattern::choose_Support_Nodes(size_t p, Node*& fixed, Node*& guide) {
    // Read by pattern index, so the list needs one entry per pattern, in the order of patterns.
    const int type = bc_Configurations[p];
    const std::vector<Node*>& nodes = pattern_Nodes[p];
    const size_t n = nodes.size();
    fixed = guide = nullptr;
    if (type < 1 || type > 4)
        OLVEX_FAIL_LINES("Error in AnalysisCuttingPattern::prepare_Domain4Analysis!",
                         olvex_log::format("Unknown type of BC_CONFIGURATION: Type %i", type), "Exit!!");
    if (n < 2) OLVEX_FAIL_LINES(pattern_Failure("prepare_Domain4Analysis", p, "A pattern needs at least two nodes!"));
    // With five nodes, type 1 takes nodes 0 and 4, type 2 nodes 3 and 4, and type 3 nodes 0 and 1
    // of the pattern's list. With two nodes all three give the same pair, hence the minimum of
    // two.
    if (type == 1) {
        fixed = nodes[0];
        guide = nodes[n - 1];
    } else if (type == 2) {
        fixed = nodes[n - 2];
        guide = nodes[n - 1];
    } else if (type == 3) {
        fixed = nodes[0];
        guide = nodes[1];
    } else {
        farthest_Pair(p, fixed, guide);
        if (!fixed)
            OLVEX_FAIL_LINES(
                pattern_Failure("prepare_Domain4Analysis", p,
                                "All flattened nodes of the pattern coincide: no support pair (BC_CONFIGURATION 4)!"));
    }
}

// ---------------------------------------------------------------- step 2

void AnalysisCuttingPattern::comp_InitialFlattening() {
    log_Calculation_Title("I N I T I A L     F L A T T E N I N G");
    const double start = get_clock_seconds();
    for (size_t p = 0; p < patterns.size(); ++p) {
        const std::vector<Node*>& nodes = pattern_Nodes[p];
        // 1. the plane normal
        Vec3 n{0.0, 0.0, 0.0};
        if (flattening_Area == 0) {
            if (!pattern_Elements[p].empty()) {
                // With FLATTENING_AREA 0 the normal is the cross product of the two vectors in the
                // property of the pattern's first element; properties of further elements are not
                // consulted. A pattern without elements leaves the normal zero and fails below.
                const Matrix ab = pattern_Elements[p].front()->get_Property()->get_AB_Vectors();
                n = {ab(1, 0) * ab(2, 1) - ab(2, 0) * ab(1, 1), ab(2, 0) * ab(0, 1) - ab(0, 0) * ab(2, 1),
                     ab(0, 0) * ab(1, 1) - ab(1, 0) * ab(0, 1)};
            }
        } else {
            // The directors are summed, not averaged: the length is divided out below. Directors
            // that cancel give a zero normal and stop the run.
            for (Node* node : nodes) {
                const Node::Vector3 d = node->get_Director();
                for (size_t k = 0; k < 3; ++k) n[k] += d(k);
            }
        }
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Written as a negation so that a length that is not a number fails as well.
        if (!(length > 0.0))
            OLVEX_FAIL_LINES(
                pattern_Failure("comp_InitialFlattening", p, "The normal of the flattening area is zero!"));
        for (double& c : n) c /= length;

        // 2. projection onto the plane through the origin, T turns n onto +z
        const double r = std::sqrt(n[0] * n[0] + n[2] * n[2]);
        // R1 turns about y until the x component of n vanishes, then R2 turns about x until y
        // vanishes too and n points along +z. For n = (0.6, 0, 0.8), c1 = 0.8 and s1 = -0.6 give
        // np = (0, 0, 1). If n lies along y, r is 0 and R1 becomes the identity; R2 then does the
        // whole turn.
        const double c1 = r > 0.0 ? n[2] / r : 1.0, s1 = r > 0.0 ? -n[0] / r : 0.0;
        const double R1[3][3] = {{c1, 0.0, s1}, {0.0, 1.0, 0.0}, {-s1, 0.0, c1}};
        const Vec3 np{R1[0][0] * n[0] + R1[0][2] * n[2], n[1], R1[2][0] * n[0] + R1[2][2] * n[2]};
        const double lp = std::sqrt(np[0] * np[0] + np[1] * np[1] + np[2] * np[2]);
        const double c2 = np[2] / lp, s2 = np[1] / lp;
        const double R2[3][3] = {{1.0, 0.0, 0.0}, {0.0, c2, -s2}, {0.0, s2, c2}};
        double T[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                T[i][j] = 0.0;
                for (int k = 0; k < 3; ++k) T[i][j] += R2[i][k] * R1[k][j];
            }
        const double nn = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        for (Node* node : nodes) {
            const Vec3 X{node->get_X(), node->get_Y(), node->get_Z()};
            // f is the distance of the node from the plane through the origin, measured along n.
            // For n = (0, 0, 1) and X = (3, 4, 5), f is 5, P is (3, 4, 0) and the stored vector is
            // (0, 0, -5).
            const double f = (n[0] * X[0] + n[1] * X[1] + n[2] * X[2]) / nn;
            const Vec3 P{X[0] - f * n[0], X[1] - f * n[1], X[2] - f * n[2]};
            Node::Vector v(3);
            // Only the difference to the reference position is stored. The coordinates keep the
            // form, which the element routines still need as the state to compare the flat pattern
            // with.
            for (int i = 0; i < 3; ++i) v(i) = T[i][0] * P[0] + T[i][1] * P[1] + T[i][2] * P[2] - X[i];
            node->set_Node_Vector(PROJ_VEC, v);
        }

        // 3. turn within the plane: fixed -> guide along +x
        Node *fixed = nullptr, *guide = nullptr;
        choose_Support_Nodes(p, fixed, guide);
        // Both positions are read before the loop below overwrites the vectors, so all nodes turn
        // by the same angle.
        const Vec3 pf = flattened(fixed), pg = flattened(guide);
        const double dx = pg[0] - pf[0], dy = pg[1] - pf[1], dz = pg[2] - pf[2];
        const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (!(d > 0.0))
            OLVEX_FAIL_LINES(pattern_Failure("comp_InitialFlattening", p,
                                             "The fixed and the guide node coincide in the flattening area!"));
        // For a fixed node at (1, 1) and a guide at (4, 5), c = 0.6 and s = 0.8 put them at (1.4,
        // -0.2) and (6.4, -0.2): same y, still 5 apart. The guide is later held in y but free in
        // x, so this direction lets the distance between the supports change without strain from
        // the supports.
        const double c = dx / d, s = dy / d;
        for (Node* node : nodes) {
            const Vec3 q = flattened(node);
            Node::Vector v(3);
            v(0) = c * q[0] + s * q[1] - node->get_X();
            v(1) = -s * q[0] + c * q[1] - node->get_Y();
            v(2) = q[2] - node->get_Z();
            node->set_Node_Vector(PROJ_VEC, v);
        }

        // 4. areas before and after
        double area_3d[6] = {0, 0, 0, 0, 0, 0}, area_2d[6] = {0, 0, 0, 0, 0, 0};
        // The moments are taken once with the form and once with the flat positions; only entry 0,
        // the area, is printed. Nodal results are not added because no displacement has been
        // solved for yet.
        for (ElementMembrane1* element : pattern_Elements[p]) {
            const Matrix R = element->get_Ref_Node_Coords();
            Matrix F = R;
            const std::vector<Node*>& element_nodes = element->get_Nodes();
            for (size_t i = 0; i < element_nodes.size(); ++i) {
                Node::Vector v;
                if (element_nodes[i]->get_Node_Vector(PROJ_VEC, v))
                    for (size_t k = 0; k < 3; ++k) F(k, i) += v(k);
            }
            element->add_Area_Moments(R, area_3d);
            element->add_Area_Moments(F, area_2d);
        }

        rInfo("Initial Flattening Informations for Part %i:", patterns[p]->get_ID());
        rInfo("Normalvector of the flattening area:");
        rInfo("  ");
        rInfo("          | %lf  |  ", n[0]);
        rInfo("      n=  | %lf  |  ", n[1]);
        rInfo("          | %lf  |  ", n[2]);
        rInfo("  ");
        rInfo("3D-Configuration:             Area_3D= %lf", area_3d[0]);
        rInfo("2D-Configuration:             Area_2D= %lf", area_2d[0]);
        rInfo("  ");
        rInfo("%s", kRule61.c_str());
        rInfo(" ");
    }
    rInfo("  ");
    rInfo("%s", kRule69Eq.c_str());
    rInfo("AnalysisCuttingPattern: Initial flattening finished!");
    rDebug("Initial flattening done in %f seconds.", get_elapsed_seconds(start));
    rInfo(" ");
}

// ---------------------------------------------------------------- step 3

void AnalysisCuttingPattern::prepare_Domain4Analysis() {
    std::string name = input_names::name_Of(static_cast<const AnalysisBasis*>(this), "PC-ANALYSIS", get_ID());
    if (name.empty()) name = "PC-ANALYSIS " + std::to_string(get_ID());
    comp_Case->warn_Prescribed_Values_Not_Applied("Warning in AnalysisCuttingPattern::prepare_Domain4Analysis:",
                                                  "the cutting pattern " + name,
                                                  "the flattening holds the patterns by supports of its own, and "
                                                  "the block goes to the restart data unchanged.");
    // The load case's blocks are set aside for the restart data.
    saved_Dirichlet_Blocks = comp_Case->get_BcDirichletBlocks();
    comp_Case->deactivate_BCDirichlet();
    for (BcDirichletBlock* block : saved_Dirichlet_Blocks) comp_Case->remove_BcDirichletBlock(block);

    std::vector<BcDirichletBasis*> conditions;
    for (size_t p = 0; p < patterns.size(); ++p) {
        Node *fixed = nullptr, *guide = nullptr;
        choose_Support_Nodes(p, fixed, guide);
        // Three supports per pattern stop its rigid motion in the plane: x and y at the fixed node
        // and y at the guide. For a pattern of 4 nodes with displacement DOFs alone, 1 + 2 * 2 = 5
        // unknowns remain. Holding z everywhere keeps the pattern in its plane.
        conditions.push_back(new BcDirichletSpcZero(fixed, {DISP_X, DISP_Y, DISP_Z}));
        conditions.push_back(new BcDirichletSpcZero(guide, {DISP_Y, DISP_Z}));
        for (Node* node : pattern_Nodes[p])
            if (node != fixed && node != guide) conditions.push_back(new BcDirichletSpcZero(node, {DISP_Z}));
    }
    // Elements outside the patterns are never assembled here, so free DOFs at these nodes would
    // give empty rows in the matrix. All their DOFs are therefore held.
    for (Node* node : other_Nodes) {
        std::vector<int> types;
        for (const auto& entry : node->get_Dofs()) types.push_back(entry.first);
        conditions.push_back(new BcDirichletSpcZero(node, types));
    }
    const int id = static_cast<int>(comp_Case->get_BcDirichletBlocks().size()) + 1;
    // The analysis takes ownership of the conditions before the block refers to them.
    for (BcDirichletBasis* condition : conditions) {
        condition->set_Maker("the cutting pattern");
        owned_Conditions.emplace_back(condition);
    }
    flattening_Block.reset(new BcDirichletBlock(id, conditions));
    comp_Case->add_BcDirichletBlock(flattening_Block.get());

    int n_nodes = 0, n_elements = 0;
    std::vector<Node*> nodes;
    std::vector<ElementBasis*> elements;
    get_Nodes_And_Elements(n_nodes, nodes, n_elements, elements);
    // Supports have to be active before the equations are counted, because held DOFs get no
    // unknown. The matrix and vectors are created last, as their size follows from that count.
    comp_Case->activate_BCDirichlet();
    comp_Case->activate_Loads();
    // Numbers left by an earlier analysis of the same nodes would survive the count.
    reset_Equation_Numbers(comp_Case, nodes);
    solver->reorder_Bandwith(nodes, elements);
    solver->count_Equations(domain, result_Source());

    // Frees what a previous run of this analysis left; in a first run the pointers are null.
    delete system_Matrix;
    delete flattening_Displacements;
    delete increment_Vector;
    delete rhs_Vector;
    system_Matrix = solver->create_GlobalSparseMatrix(domain);
    flattening_Displacements = solver->create_Vector();
    flattening_Displacements->set_All_Values(0.0);
    increment_Vector = solver->create_Vector();
    rhs_Vector = solver->create_Vector();
}

// ---------------------------------------------------------------- step 4

Matrix AnalysisCuttingPattern::pattern_Positions(ElementMembrane1* element) const {
    const std::vector<Node*>& element_nodes = element->get_Nodes();
    Matrix x(3, element_nodes.size());
    for (size_t i = 0; i < element_nodes.size(); ++i) {
        const Vec3 f = flattened(element_nodes[i]), u = key1_Results(element_nodes[i]);
        for (size_t k = 0; k < 3; ++k) x(k, i) = f[k] + u[k];
    }
    return x;
}

// Reports facets lying the wrong way round or collapsed in the final flat positions, one line per
// pattern. A pattern without such facets adds no line, so an empty result means no fold was found.
olvex_log::Lines AnalysisCuttingPattern::folded_Facets() const {
    olvex_log::Lines lines;
    for (size_t p = 0; p < patterns.size(); ++p) {
        // Per facet the smallest and the largest measure of its points: the
        // membrane's collapse measure and limit, with the plane z = 0 (its
        // normal +z) as the reference orientation.
        Matrix plane(3, 2, 0.0);
        plane(0, 0) = plane(1, 1) = 1.0;
        std::vector<std::array<double, 2>> range;
        double signed_area = 0.0;
        for (ElementMembrane1* element : pattern_Elements[p]) {
            const Matrix x = pattern_Positions(element);
            Matrix points;
            ElementMembrane1::Vector weights;
            int count = 0;
            element->get_IntRule(element->get_Discretization_Type(), 0)->get_Points_And_Weights(points, weights, count);
            std::array<double, 2> r{0.0, 0.0};
            for (size_t q = 0; q < static_cast<size_t>(std::max(count, 0)); ++q) {
                const Matrix g = element->comp_Base_Vectors(x, points(q, 0), points(q, 1));
                // The z component of the cross product of the base vectors, so area counts as
                // negative where a facet is turned over. The sign of the sum gives the orientation
                // that the facets are compared with.
                signed_area += weights(q) * (g(0, 0) * g(1, 1) - g(1, 0) * g(0, 1));
                const double measure = ElementMembrane1::shape_Measure(plane, g);
                // The first point sets both bounds; starting from 0 would stretch the range of a
                // facet whose measures all have one sign.
                r = q == 0 ? std::array<double, 2>{measure, measure}
                           : std::array<double, 2>{std::min(r[0], measure), std::max(r[1], measure)};
            }
            range.push_back(r);
        }
        // The pattern's own orientation: the sign most of its area has.
        const double sign = signed_area < 0.0 ? -1.0 : 1.0;
        std::string turned, flat;
        int n_turned = 0, n_flat = 0;
        for (size_t e = 0; e < range.size(); ++e) {
            // The worst measure as seen from the pattern's own orientation. For a negative pattern
            // with a range of -0.9 to -0.7, low is 0.7 and the facet is sound; with -0.9 to 0.4,
            // low is -0.4 and part of it is turned.
            const double low = sign > 0.0 ? range[e][0] : -range[e][1];
            if (low > ElementMembrane1::kCollapseLimit) continue;
            const int id = pattern_Elements[p][e]->get_ID();
            // Clearly negative means turned over; a value within the limit on either side of zero
            // counts as having no area.
            if (low < -ElementMembrane1::kCollapseLimit) {
                turned += (n_turned++ ? ", " : "") + std::to_string(id);
            } else {
                flat += (n_flat++ ? ", " : "") + std::to_string(id);
            }
        }
        if (n_turned + n_flat == 0) continue;
        std::string line = olvex_log::format("Pattern of Part %i is folded: of its %i facets,", patterns[p]->get_ID(),
                                             static_cast<int>(range.size()));
        if (n_turned) line += olvex_log::format(" turned against the rest: %i (elements %s)", n_turned, turned.c_str());
        if (n_turned && n_flat) line += ";";
        if (n_flat) line += olvex_log::format(" without area: %i (elements %s)", n_flat, flat.c_str());
        lines.push_back(line + ".");
    }
    return lines;
}

// Finds one mean fibre direction for the whole pattern: the form's fibres are carried to the flat
// state at each integration point and summed with the flat area as weight. The result is stored in
// the pattern's properties and returned in S for the element step.
void AnalysisCuttingPattern::comp_FiberDirection(size_t p, Part*, Matrix& S) {
    S = Matrix(3, 2, 0.0);
    double total_area = 0.0;
    for (ElementMembrane1* element : pattern_Elements[p]) {
        const Matrix C = pattern_Positions(element);
        const Matrix R = element->get_Ref_Node_Coords();
        Matrix points;
        ElementMembrane1::Vector weights;
        int count = 0;
        element->get_IntRule(element->get_Discretization_Type(), 0)->get_Points_And_Weights(points, weights, count);
        for (size_t q = 0; q < static_cast<size_t>(std::max(count, 0)); ++q) {
            const double xi = points(q, 0), eta = points(q, 1);
            const Matrix c = element->comp_Base_Vectors(C, xi, eta);
            const Matrix G = element->comp_Base_Vectors(R, xi, eta);
            const Matrix D = element->comp_Local_Fiber_Directions(G);
            const Matrix F = element->comp_Deformation_Gradient(C, R, xi, eta);
            const Matrix Finv = compute_inverse(F);
            const double a0 = c(1, 0) * c(2, 1) - c(2, 0) * c(1, 1);
            const double a1 = c(2, 0) * c(0, 1) - c(0, 0) * c(2, 1);
            const double a2 = c(0, 0) * c(1, 1) - c(1, 0) * c(0, 1);
            // Length of the cross product of the flat base vectors times the weight: the point's
            // share of the flat area.
            const double da = std::sqrt(a0 * a0 + a1 * a1 + a2 * a2) * weights(q);
            total_area += std::fabs(da);
            // Both columns are summed, but only the first survives: the second is rebuilt below at
            // a right angle to it.
            for (size_t i = 0; i < 3; ++i)
                for (size_t j = 0; j < 2; ++j)
                    for (size_t k = 0; k < 3; ++k) S(i, j) += Finv(i, k) * D(k, j) * da;
        }
    }
    const double length = std::sqrt(S(0, 0) * S(0, 0) + S(1, 0) * S(1, 0) + S(2, 0) * S(2, 0));
    // Unit fibres weighted by area: a sum far below the area means fibres
    // that cancel up to rounding, and no mean direction.
    if (!(length > 1e-10 * total_area) || !std::isfinite(length))
        OLVEX_FAIL_LINES(
            pattern_Failure("comp_FiberDirection", p, "The mean fibre direction of the pattern has zero length!"));
    for (size_t i = 0; i < 3; ++i) S(i, 0) /= length;
    // Fibre 2 = fibre 1 x e_z.
    S(0, 1) = S(1, 0);
    S(1, 1) = -S(0, 0);
    S(2, 1) = 0.0;
    // Stored through every element, since a pattern may have several properties. S(2, 1) is 0 by
    // the line above, so in the check that follows only the z part of the first fibre can exceed
    // the accuracy.
    for (ElementMembrane1* element : pattern_Elements[p]) element->get_Property()->set_Fiber_Directions(S);
    // Both fibres must lie in the xy plane (magnitude of z, either sign).
    if (std::fabs(S(2, 0)) > equilibrium_Accuracy || std::fabs(S(2, 1)) > equilibrium_Accuracy)
        OLVEX_FAIL_LINES("Error in AnalysisCuttingPattern::comp_FiberDirection:",
                         "Fiber directions are not orthogonal to xy_Plane! Exit!");
}

// Finds the pattern to name in a divergence message, by the largest sum of squared entries of the
// vector at its nodes.
size_t AnalysisCuttingPattern::pattern_With_Largest(GlobalVectorBasis& vec) {
    size_t largest = 0;
    // Starting below zero lets even a pattern whose sum is 0 be chosen.
    double most = -1.0;
    for (size_t p = 0; p < patterns.size(); ++p) {
        double sum = 0.0;
        for (Node* node : pattern_Nodes[p]) {
            Node::Vector v;
            node->extract_Dof_Results(vec, displacement_Types(), v, DISP);
            for (size_t k = 0; k < v.size(); ++k) sum += v(k) * v(k);
        }
        // A pattern with a value that is not finite comes first.
        if (!std::isfinite(sum)) return p;
        if (sum > most) {
            most = sum;
            largest = p;
        }
    }
    return largest;
}

// Newton loop shared by the relaxation and the patterning; element_step supplies the matrix and
// residual, log_row prints a line and end, if given, receives the state of the last iteration.
// Both loops work on flattening_Displacements, so the patterning starts from the relaxed shape.
// Returns the number of iterations done.
int AnalysisCuttingPattern::newton_Iteration(const char* name, const std::function<void()>& element_step,
                                             const std::function<void(int, double, double)>& log_row,
                                             LoopEnd* end) {
    int k = 0;
    bool not_iterated = true;
    // The start value 1.0 only serves to enter the loop: with an accuracy of 1 or more, no
    // iteration runs and 0 is returned. An iteration limit of 0 has the same effect.
    double increment_norm = 1.0, first_rhs_norm = 0.0;
    while (equilibrium_Accuracy < increment_norm) {
        if (k >= max_Iter_Equilibrium) break;
        ++k;
        not_iterated = false;
        // element_step adds to the matrix and the right-hand side, so both must be cleared in each
        // iteration.
        system_Matrix->set_All_Values(0.0);
        rhs_Vector->set_All_Values(0.0);
        increment_Vector->set_All_Values(0.0);
        // Puts the current unknowns into the nodes before element_step, which reads positions
        // through pattern_Positions and not from the vector.
        domain->store_Dof_Results(*flattening_Displacements, DISP);
        element_step();
        // The elements deliver the residual; the step solves K dU = -R.
        rhs_Vector->scale_With(-1.0);
        const double rhs_norm = rhs_Vector->comp_Norm_2();
        // The first norm is the reference for the divergence test in all later iterations.
        if (k == 1) first_rhs_norm = rhs_norm;
        // A run-away iteration ends the run before any pattern is written.
        if (residual_Diverged(first_rhs_norm, equilibrium_Accuracy, rhs_norm)) {
            char what[300];
            std::snprintf(what, sizeof what,
                          "The %s diverges: ||RHS|| = %.6e in iteration %i, from %.6e in iteration 1; no pattern "
                          "is written.",
                          name, rhs_norm, k, first_rhs_norm);
            OLVEX_FAIL_LINES(pattern_Failure("comp_OptimizedFlattening", pattern_With_Largest(*rhs_Vector), what));
        }
        {
            const SolverLinBasis::IterationSolves corrections(solver, SolverLinBasis::iterate_Text(name, 0, k));
            solver->solve_EQ_System(rhs_Vector, increment_Vector, system_Matrix);
        }
        flattening_Displacements->add(1.0, increment_Vector);
        // Stored again after the update so that the nodes hold the final state when the loop ends;
        // folded_Facets and arrange_Patterns read it from there.
        domain->store_Dof_Results(*flattening_Displacements, DISP);
        increment_norm = increment_Vector->comp_Norm_2();
        if (end) *end = LoopEnd{k, increment_norm, rhs_norm};
        log_row(k, increment_norm, rhs_norm);
        // Needed because a comparison with a value that is not a number is false: the loop
        // condition would end the loop as if the accuracy had been reached.
        if (!std::isfinite(increment_norm)) {
            char what[300];
            std::snprintf(what, sizeof what,
                          "The %s diverges: ||dU|| = %.6e in iteration %i (||RHS|| = %.6e); no pattern is written.",
                          name, increment_norm, k, rhs_norm);
            OLVEX_FAIL_LINES(
                pattern_Failure("comp_OptimizedFlattening", pattern_With_Largest(*increment_Vector), what));
        }
    }
    if (not_iterated) {
        rInfo("Iteration terminated. ---------------------------------------------");
    } else {
        rInfo("Iteration sucessful. ----------------------------------------------");
        // Reaching the limit just warns here. The relaxation goes on with what it has; for the
        // patterning, the caller applies the same test to LoopEnd and records a fault.
        if (equilibrium_Accuracy < increment_norm)
            rWarning("Warning in AnalysisCuttingPattern::comp_OptimizedFlattening: accuracy not reached after %i "
                     "iterations",
                     k);
    }
    return k;
}

void AnalysisCuttingPattern::comp_OptimizedFlattening() {
    const std::string rule66(66, '-'), rule65(65, '-');
    log_Calculation_Title("F L A T T E N I N G  -  C O M P E N S A T I O N");
    const double start = get_clock_seconds();
    std::vector<double> pattern_areas(patterns.size(), 0.0);
    Matrix K;
    ElementMembrane1::Vector R;

    // Any value of relaxation other than 1 skips this loop, and the patterning starts from the
    // projected shape.
    if (relaxation == 1) {
        rInfo(" ");
        rInfo("RELAXATION OF THE INITIAL FLATTENING");
        rInfo("%s", rule66.c_str());
        rInfo("  Iter |       ||dU||       |       ||RHS||       ");
        rInfo("%s", rule66.c_str());
        newton_Iteration(
            "relaxation of the initial flattening",
            [&]() {
                for (size_t p = 0; p < patterns.size(); ++p)
                    for (ElementMembrane1* element : pattern_Elements[p]) {
                        element->comp_Relaxation(pattern_Positions(element), K, R);
                        element->assemble_Mtx(K, *system_Matrix);
                        element->assemble_Vec_Global(R, *rhs_Vector);
                    }
            },
            [](int k, double du, double rhs) { rInfo("  %3i  |  %14.6e    |  %14.6e  ", k, du, rhs); });
    }

    rInfo(" ");
    rInfo("COMPUTATION OF THE OPTIMIZED PATTERNING");
    rInfo("%s", rule66.c_str());
    rInfo("  Iter |       ||dU||       |       ||RHS||       |   AREA_2D");
    rInfo("%s", rule66.c_str());
    double total_3d = 0.0, total_2d = 0.0;
    LoopEnd patterning;
    const int steps = newton_Iteration(
        "optimized patterning",
        [&]() {
            // Reset in each iteration, because the lambda runs again from the start. The totals,
            // and the areas per pattern, belong to the positions before that iteration's increment
            // is added, also in the summary after the last one.
            total_3d = total_2d = 0.0;
            for (size_t p = 0; p < patterns.size(); ++p) {
                double area_p = 0.0;
                Matrix fibres;
                // The mean direction is taken before the element loop, since all elements of the
                // pattern use it in the same iteration.
                comp_FiberDirection(p, patterns[p], fibres);
                for (ElementMembrane1* element : pattern_Elements[p]) {
                    double area_form = 0.0, area_pattern = 0.0;
                    element->comp_Optimization_Mat_Nln_1(pattern_Positions(element), K, R, area_form, area_pattern,
                                                          fibres);
                    total_3d += area_form;
                    total_2d += area_pattern;
                    area_p += area_pattern;
                    element->assemble_Mtx(K, *system_Matrix);
                    element->assemble_Vec_Global(R, *rhs_Vector);
                }
                pattern_areas[p] = area_p;
            }
        },
        [&](int k, double du, double rhs) {
            rInfo("  %3i  |  %14.6e    |  %14.6e     |    %lf", k, du, rhs, total_2d);
        },
        &patterning);
    // The relaxation only prepares the start; the patterning loop gives the
    // patterns, and one stopped short of the accuracy gives no sound pattern.
    pattern_Faults.clear();
    // No fault is recorded when no iteration ran. Otherwise an accuracy of 1e-6 and a last
    // increment of 3e-5 at the limit make the run fail after the output is written.
    if (steps > 0 && equilibrium_Accuracy < patterning.increment_norm)
        pattern_Faults.push_back(
            not_Converged("the optimized patterning", equilibrium_Accuracy, max_Iter_Equilibrium) +
            olvex_log::format(": ||dU|| = %.6e and ||RHS|| = %.6e in iteration %i (the accuracy bounds ||dU||).",
                              patterning.increment_norm, patterning.rhs_norm, patterning.iterations));
    const olvex_log::Lines folded = folded_Facets();
    pattern_Faults.insert(pattern_Faults.end(), folded.begin(), folded.end());

    rInfo(" ");
    rInfo(" ");
    rInfo("Time step procedure finished. Final Summary.");
    rInfo("%s", rule65.c_str());
    rInfo("Iteration Steps          :  %i", steps);
    rInfo("Total Area_3D            :  %lf", total_3d);
    rInfo("Total Area_2D            :  %lf", total_2d);
    rInfo("Equilibrium Accuracy     :  %14.6e", equilibrium_Accuracy);
    rInfo("Max Iter Equilibrium     :  %i", max_Iter_Equilibrium);
    rInfo(" ");
    for (size_t p = 0; p < patterns.size(); ++p)
        rInfo("Part %i : Area_2D = %lf", patterns[p]->get_ID(), pattern_areas[p]);
    rInfo("%s", rule65.c_str());
    rInfo(" ");
    rInfo("%s", kRule69Eq.c_str());
    rInfo("AnalysisCuttingPattern: Flattening and Compensation finished!");
    rDebug("Flattening and Compensation done in %f seconds.", get_elapsed_seconds(start));
    rInfo(" ");
}

// ---------------------------------------------------------------- step 5

void AnalysisCuttingPattern::arrange_Patterns() {
    int n_nodes = 0, n_elements = 0;
    std::vector<Node*> nodes;
    std::vector<ElementBasis*> elements;
    get_Nodes_And_Elements(n_nodes, nodes, n_elements, elements);
    // 1.-3. every DOF free and numbered anew
    for (Node* node : nodes) node->reset_Equation_Nr();
    // With all blocks gone, every DOF gets an equation, also those held during the flattening. The
    // result vector can then carry the moves of the support nodes. The analysis still owns its
    // flattening block after removing it from the load case.
    comp_Case->deactivate_BCDirichlet();
    const std::vector<BcDirichletBlock*> blocks = comp_Case->get_BcDirichletBlocks();
    for (BcDirichletBlock* block : blocks) comp_Case->remove_BcDirichletBlock(block);
    solver->count_Equations(domain);
    delete result_Displacements;
    result_Displacements = solver->create_Vector();
    result_Displacements->set_All_Values(0.0);

    // Writes the move to both places that later steps read: write_Configuration outputs the
    // vector, write_RestartData takes the nodal results.
    auto store = [this](Node* node, const Vec3& u) {
        set_Key1_Results(node, u);
        for (int type : displacement_Types())
            node->get_Dof(type)->assemble_Result_2_GlobalVector(*result_Displacements, DISP);
    };
    // The flag follows the stage: true before the turn, when results are relative to the flat
    // position, and false after store, when they are relative to the coordinates. Using true
    // afterwards would add the projection twice.
    auto node_Places = [](ElementMembrane1* element, bool with_projection) {
        const std::vector<Node*>& element_nodes = element->get_Nodes();
        Matrix places(3, element_nodes.size());
        for (size_t i = 0; i < element_nodes.size(); ++i) {
            const Vec3 x = with_projection ? flattened(element_nodes[i])
                                           : Vec3{element_nodes[i]->get_X(), element_nodes[i]->get_Y(),
                                                  element_nodes[i]->get_Z()};
            const Vec3 u = key1_Results(element_nodes[i]);
            for (size_t k = 0; k < 3; ++k) places(k, i) = x[k] + u[k];
        }
        return places;
    };

    // 4. principal-axes turn of every pattern, with its fibre directions
    for (size_t p = 0; p < patterns.size(); ++p) {
        double m[6] = {0, 0, 0, 0, 0, 0};
        for (ElementMembrane1* element : pattern_Elements[p]) element->add_Area_Moments(node_Places(element, true), m);
        const double A = m[0];
        // Protects the divisions by A below, and also stops on an area that is not a number.
        if (!(A > 0.0)) OLVEX_FAIL_LINES(pattern_Failure("arrange_Patterns", p, "The pattern has no area!"));
        const double xc = m[1] / A, yc = m[2] / A;
        // Shifts the second moments to the centroid; Ixx is the moment of x squared here, so it
        // measures the spread along x.
        const double Ixx = m[3] - A * xc * xc, Iyy = m[4] - A * yc * yc, Ixy = m[5] - A * xc * yc;
        const double lambda = ((Ixx + Iyy) - std::sqrt((Ixx - Iyy) * (Ixx - Iyy) + 4.0 * Ixy * Ixy)) / 2.0;
        // lambda is the smaller principal moment and (1, t) its axis. For Ixx = Iyy = 2 and Ixy =
        // 1, lambda is 1 and t is -1, a turn by 45 degrees after which the spread along x is 1 and
        // along y 3. The long side thus comes to lie along y. A nearly zero Ixy means no turn,
        // whichever moment is larger, and avoids a vanishing denominator.
        const double t = (-1e-5 < Ixy && Ixy < 1e-5) ? 0.0 : -Ixy / (Iyy - lambda);
        const double c = 1.0 / std::sqrt(1.0 + t * t), s = t / std::sqrt(1.0 + t * t);
        for (Node* node : pattern_Nodes[p]) {
            const Vec3 x = flattened(node), u0 = key1_Results(node);
            const Vec3 q{x[0] + u0[0], x[1] + u0[1], x[2] + u0[2]};
            // The turn is about the origin, not the centroid; the shift this causes disappears in
            // step 7, which centres the pattern.
            const Vec3 placed{c * q[0] + s * q[1], -s * q[0] + c * q[1], q[2]};
            store(node, {placed[0] - node->get_X(), placed[1] - node->get_Y(), placed[2] - node->get_Z()});
        }
        std::set<int> turned;
        for (ElementMembrane1* element : pattern_Elements[p]) {
            PropertyMembrane1* property = element->get_Property();
            // Elements share properties, so each is turned once; turning per element would rotate
            // the fibres again for every further element.
            if (!turned.insert(property->get_ID()).second) continue;
            const Matrix F = property->get_Fiber_Directions();
            Matrix RF(3, 2);
            for (size_t j = 0; j < 2; ++j) {
                RF(0, j) = c * F(0, j) + s * F(1, j);
                RF(1, j) = -s * F(0, j) + c * F(1, j);
                RF(2, j) = F(2, j);
            }
            property->set_Fiber_Directions(RF);
        }
    }

    // 5. centroids; 6. half extent D (right and up of the centroid)
    std::vector<std::array<double, 2>> centroid(patterns.size());
    // The centroids are computed anew because the turn about the origin has moved them.
    for (size_t p = 0; p < patterns.size(); ++p) {
        double m[6] = {0, 0, 0, 0, 0, 0};
        for (ElementMembrane1* element : pattern_Elements[p])
            element->add_Area_Moments(node_Places(element, false), m);
        if (!(m[0] > 0.0)) OLVEX_FAIL_LINES(pattern_Failure("arrange_Patterns", p, "The pattern has no area!"));
        centroid[p] = {m[1] / m[0], m[2] / m[0]};
    }
    // One spacing for the whole row, the largest extent found in any pattern. If one pattern
    // reaches 3 right and 1 up of its centroid and another 2 right and 4 up, D is 4 and the second
    // is centred at (8, 0).
    double D = 0.0;
    for (size_t p = 0; p < patterns.size(); ++p)
        for (Node* node : pattern_Nodes[p]) {
            const Vec3 u = key1_Results(node);
            D = std::max({D, node->get_X() + u[0] - centroid[p][0], node->get_Y() + u[1] - centroid[p][1]});
        }
    // 7. one row along x, pattern i centred at (2 i D, 0)
    for (size_t p = 0; p < patterns.size(); ++p)
        for (Node* node : pattern_Nodes[p]) {
            const Vec3 u = key1_Results(node);
            store(node, {u[0] - centroid[p][0] + 2.0 * static_cast<double>(p) * D, u[1] - centroid[p][1], u[2]});
        }
}

void AnalysisCuttingPattern::write_Configuration() {
    arrange_Patterns();
    std::vector<Node*> nodes;
    std::vector<ElementBasis*> elements;
    for (size_t p = 0; p < patterns.size(); ++p) {
        nodes.insert(nodes.end(), pattern_Nodes[p].begin(), pattern_Nodes[p].end());
        elements.insert(elements.end(), pattern_Elements[p].begin(), pattern_Elements[p].end());
    }
    // The qualified name is needed because this method has the same name as the base class's. Only
    // pattern nodes and elements are passed, so the rest of the domain does not appear in this
    // output.
    ProblemBasis::write_Configuration(nodes, elements, 0, 1, 0, writer);
    write_Dof_Results(0, nodes, *result_Displacements, 2, "Displacement", "Load Case", writer);
    write_Nodal_Director(0, nodes, writer, "Director_Ref", "Load Case", 4);
}

// ---------------------------------------------------------------- step 6

void AnalysisCuttingPattern::write_RestartData() {
    int n_nodes = 0, n_elements = 0;
    std::vector<Node*> nodes;
    std::vector<ElementBasis*> elements;
    get_Nodes_And_Elements(n_nodes, nodes, n_elements, elements);

    // 1. nodes at their arranged places, the move back as their results
    for (Node* node : nodes) {
        const Vec3 u = key1_Results(node);
        node->set_Coords(node->get_X() + u[0], node->get_Y() + u[1], node->get_Z() + u[2]);
        // A node at x = 5 moved by -2 gets the coordinate 3 and the result 2. Subtracting from 0.0
        // gives a plain 0 for an unmoved node, where a negation would give -0.
        set_Key1_Results(node, {0.0 - u[0], 0.0 - u[1], 0.0 - u[2]});
    }

    // 2. zero-value supports of the form become prescribed moves back
    std::unordered_map<Node*, const std::vector<Node*>*> copies_of;
    // Holds pointers into node_Copies, so that list must not change until the loop below is done.
    for (const auto& entry : node_Copies) copies_of[entry.first] = &entry.second;
    std::unordered_set<Node*> supported;
    // Counted before the coupling block is appended; n + 1 is the number asked for it.
    const int n = static_cast<int>(saved_Dirichlet_Blocks.size());
    for (BcDirichletBlock* block : saved_Dirichlet_Blocks) {
        const std::vector<BcDirichletBasis*> old_conditions = block->get_Conditions();
        // The type of the first condition decides for the whole block. Blocks that are empty or
        // start with another type go back to the load case unchanged.
        if (old_conditions.empty() || old_conditions.front()->get_Type() != 0) continue;
        std::vector<BcDirichletBasis*> conditions;
        for (BcDirichletBasis* condition : old_conditions) {
            Node* node = condition->get_Nodes().front();
            std::vector<int> types;
            std::map<int, double> values;
            // All DOFs of the node are prescribed, not just those the old support held, since the
            // node has to travel the whole way back. A DOF without a result gets 0.
            for (const auto& entry : node->get_Dofs()) {
                double value = 0.0;
                entry.second->get_Result(DISP, value);
                types.push_back(entry.first);
                values[entry.first] = value;
            }
            BcDirichletBasis* moved = new BcDirichletSpcNonZero(node, types, values);
            conditions.push_back(moved);
            auto it = copies_of.find(node);
            if (it != copies_of.end()) {
                for (Node* copy : *it->second) conditions.push_back(moved->give_Copy({copy}));
                // Remembered so that the seam step leaves this node out: its copies have just
                // received conditions of their own, and a coupling would constrain them a second
                // time.
                supported.insert(node);
            }
        }
        // The block lets go of the old conditions just below, so the analysis takes them over and
        // keeps them alive until it is destroyed.
        for (BcDirichletBasis* condition : old_conditions) owned_Conditions.emplace_back(condition);
        for (BcDirichletBasis* condition : conditions) condition->set_Maker("the cutting pattern");
        block->set_Conditions(conditions);
    }

    // 3. the seams: the copies of a node without support coupled to it
    std::vector<BcDirichletBasis*> couplings;
    for (const auto& entry : node_Copies) {
        if (supported.count(entry.first) || entry.second.empty()) continue;
        std::vector<Node*> seam = entry.second;
        seam.push_back(entry.first);
        // One coupling per displacement direction over all nodes of the seam: a node with two
        // copies gives three couplings of three nodes each, with the original last. They close the
        // cut between the parts again when the patterns move back.
        for (int type : displacement_Types()) couplings.push_back(new BcDirichletMpcCoupling(type, seam));
    }
    for (BcDirichletBasis* condition : couplings) condition->set_Maker("the cutting pattern");
    if (!couplings.empty()) {
        IdPool block_ids;
        // The pool is filled with the IDs of the saved blocks, as their numbering may have gaps:
        // with two blocks the new one asks for 3, which may be taken.
        for (BcDirichletBlock* block : saved_Dirichlet_Blocks) block_ids.add(block->get_ID());
        saved_Dirichlet_Blocks.push_back(
            new BcDirichletBlock(block_ids.take(n + 1, "Warning in AnalysisCuttingPattern::write_RestartData:", "Dirichlet block"), couplings));
    }

    // 4. the blocks back to the load case, inactive
    for (BcDirichletBlock* block : saved_Dirichlet_Blocks) comp_Case->add_BcDirichletBlock(block);

    // 5., 6. no node vectors, no evaluation-point results
    for (Node* node : nodes) node->clear_Node_Vectors();
    // Runs over all elements, not only those in patterns, because the whole domain goes to the
    // restart file.
    for (ElementBasis* element : elements) {
        element->reset_EvalPt_Data();
        // The membrane properties name the material of their elements, so
        // that the restart text reads back as input.
        if (auto* membrane = dynamic_cast<ElementMembrane1*>(element))
            if (element->get_Material())
                membrane->get_Property()->set_Restart_Material_ID(element->get_Material()->get_ID());
    }

    rDebug("writing restart data!");
    // Without a restart file just the writing is skipped; the moved nodes, the changed supports
    // and the seams stay in the domain and the load case.
    if (!restart_file) return;
    write_Restart_File(0, "CutPat", domain, comp_Case);
}
