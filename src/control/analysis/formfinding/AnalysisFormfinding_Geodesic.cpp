// Geodesic lines on a form-found triangle mesh, and cutting along them.
//
// Three stages:
//  1. Approximation: for every line a distance field spreads over the
//     triangles from the line's end node (each triangle unfolded into the
//     plane of the edge it is reached over), and the path descends it node by
//     node from the start node. The paths of lines that meet, and of lines
//     that run along a held ridge they cross or cross it far from where the
//     line does, are laid anew near the lines straightened on the surface,
//     so that they cross one another and the ridge at one node each, where
//     the lines do.
//  2. Optimization: form finding with trusses along the paths. The trusses act
//     by their prestress alone, their inner nodes slide only in the tangent
//     plane of the surface where the optimization started, and the line ends
//     stay where they were then; the steps shorten the paths towards
//     geodesics. Where lines cross, each line pulls the shared node across
//     itself alone, so that every line runs straight through it.
//  3. Cutting: the triangles next to a line are sorted by side, regions grow
//     from the sides over shared edges without crossing a line, and every
//     region becomes a Part of the domain; where lines cross, the regions
//     are the triangles joined over edges no line runs along.
//
// Node and element IDs need not run from 1 to N: the work arrays are indexed
// by the position of a node or element in the domain's lists.

#include "control/analysis/formfinding/AnalysisFormfinding.h"

#include "control/Domain.h"
#include "control/Part.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBlock.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcDirection.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcNonZero.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/elements/ElementOrientation.h"
#include "fem_kernel/elements/membrane1/ElementMembrane1.h"
#include "fem_kernel/elements/truss1/ElementTruss1.h"
#include "fem_kernel/material/linear_elastic/MatLinElastIsotropic.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyBasis.h"
#include "fem_kernel/property/PropertyMembrane1.h"
#include "fem_kernel/property/PropertyTruss1.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalSparseMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "math/solver/SolverLinBasis.h"
#include "output/LogSinks.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <queue>
#include <set>
#include <string>
#include <tuple>
#include <unordered_set>

namespace {

const int kMembrane = 7, kTriangle = 3;
const int kDisplacements = 2, kStresses = 7;
const std::string kRule69(69, '-');
const std::string kRule48(48, '-');
// What more steps would still shorten a line by, against its length, above
// which it is told that it did not reach its shortest form; and the slowest
// rate of the steps' shortening that the estimate takes.
const double kStillShortening = 5e-4;
const double kSlowestRate = 0.95;
// Distances from where two lines meet that differ by less than this part of
// the mean edge length count as equal (see sort_Nearest).
const double kTie = 0.05;

// Element states of the cutting.
enum CutState { kFree = 0, kFirstSide = 1, kSecondSide = 2, kReached = 3, kBounded = 4, kOther = 5 };

using Point = std::array<double, 3>;

Point minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Point cross(const Point& a, const Point& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

void refuse_Line_Through_Mixed_Pair(const std::vector<ElementBasis*>& membranes, CompCase* comp_case,
                                    const std::vector<std::vector<Node*>>& lines);
void refuse_Folding_Layout(const std::vector<ElementBasis*>& membranes, CompCase* comp_case,
                           std::vector<std::vector<Node*>>& lines, int computed);

Point coords_Of(const Node* node) { return {node->get_X(), node->get_Y(), node->get_Z()}; }

// Whether of a line's two ends `a` comes first: in (x, y, z) order, two ends
// at one point (a seam) by their IDs.
bool comes_First(const Node* a, const Node* b) {
    const Point xa = coords_Of(a), xb = coords_Of(b);
    return xa < xb || (xa == xb && a->get_ID() < b->get_ID());
}

// A line by its ends, whichever is written first: the one that comes first,
// then the other.
std::tuple<Point, Point, int, int> ends_Key(const Node* a, const Node* b) {
    if (!comes_First(a, b)) std::swap(a, b);
    return {coords_Of(a), coords_Of(b), a->get_ID(), b->get_ID()};
}

// Coordinates plus the DISP results under key 0 (the reference of the steps).
Point position_Key0(Node* node) {
    Point p = coords_Of(node);
    for (int c = 0; c < 3; ++c) {
        double u = 0.0;
        if (node->get_Dof_Result(UPD_REF, c, u)) p[c] += u;
    }
    return p;
}

double distance(const Point& a, const Point& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Square root of a value that rounding may have pushed below zero.
double root(double v) { return v > 0.0 ? std::sqrt(v) : 0.0; }

bool holds(const ElementBasis* element, const Node* node) {
    const std::vector<Node*>& nodes = element->get_Nodes();
    return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

// An edge by its two nodes, whichever way it is run.
std::pair<const Node*, const Node*> edge_Key(const Node* a, const Node* b) {
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

// Two triangles share an edge when they share two nodes.
bool share_Edge(const ElementBasis* e, const ElementBasis* f) {
    int shared = 0;
    for (const Node* node : e->get_Nodes())
        if (holds(f, node)) ++shared;
    return shared >= 2;
}

// The path with every detour cut off: where it comes back to a triangle
// that holds a node it ran through before, it takes the triangle's edge
// from that node, which is shorter than the detour. A descent of the
// approximate distances may run round a triangle, over two of its edges
// where the third one closes it (between two routes of equal length it
// takes either); once the line runs straight, that triangle's three corners
// lie on one straight line and it folds flat.
std::vector<Node*> without_Detours(const std::vector<Node*>& path) {
    std::vector<Node*> out;
    out.reserve(path.size());
    std::unordered_map<const Node*, size_t> at;  // node -> its place in out
    for (Node* node : path) {
        size_t earliest = out.size();
        for (ElementBasis* element : node->get_Neighbour_Elem_List()) {
            if (element->get_Element_Type() != kMembrane) continue;
            for (const Node* other : element->get_Nodes()) {
                auto it = at.find(other);
                if (it != at.end()) earliest = std::min(earliest, it->second);
            }
        }
        if (earliest + 1 < out.size()) {
            for (size_t i = earliest + 1; i < out.size(); ++i) at.erase(out[i]);
            out.resize(earliest + 1);
        }
        at[node] = out.size();
        out.push_back(node);
    }
    return out;
}

}  // namespace

int AnalysisFormfinding::node_Index(const Node* node) const {
    auto it = node_Indices.find(node);
    return it == node_Indices.end() ? -1 : it->second;
}

int AnalysisFormfinding::element_Index(ElementBasis* element) const {
    auto it = element_Indices.find(element);
    return it == element_Indices.end() ? -1 : it->second;
}

// ---------------------------------------------------------------- the calculation

void AnalysisFormfinding::solve4GeodesicLines() {
    get_Nodes_And_Elements();
    rInfo(" ");
    rInfo(" ");
    log_Calculation_Title("G E O D E S I C   L I N E S - C A L C U L A T I O N");
    rInfo("%s", kRule69.c_str());
    rInfo("Number of Geodesic Lines :  %i", num_Geo);
    rInfo(" ");
    rInfo("  Geodesic Line  |  Start Node   |   End Node ");
    rInfo("%s", kRule69.c_str());
    for (int k = 0; k < num_Geo; ++k)
        rInfo(" %7i         |   %7i     |  %7i    ", k + 1, line_End_Nodes(k, 0)->get_ID(),
              line_End_Nodes(k, 1)->get_ID());
    rInfo(" ");
    rInfo(" ");
    rInfo("Approximation of the geodesic lines");
    rInfo("%s", kRule69.c_str());
    rInfo("Data for the aproximative geodesic line:");

    prepare_Data4Geodesic();
    // A line's path keeps off the paths of the lines traced before it, so the
    // lines are traced in an order of their ends alone: the paths then do not
    // depend on the order the lines are listed in, nor on the end each is
    // written from. The farther apart its ends, the earlier a line (a line
    // that ends on another then finds the other's path where it ends), then
    // by its ends (see ends_Key). The warnings go out line by line as listed.
    std::vector<int> tracing(static_cast<size_t>(num_Geo));
    std::iota(tracing.begin(), tracing.end(), 0);
    const auto span = [this](int k) {
        return distance(coords_Of(line_End_Nodes(k, 0)), coords_Of(line_End_Nodes(k, 1)));
    };
    std::stable_sort(tracing.begin(), tracing.end(), [this, &span](int a, int b) {
        const double sa = span(a), sb = span(b);
        if (sa != sb) return sa > sb;
        return ends_Key(line_End_Nodes(a, 0), line_End_Nodes(a, 1)) <
               ends_Key(line_End_Nodes(b, 0), line_End_Nodes(b, 1));
    });
    std::vector<std::vector<std::string>> trace_Warnings(static_cast<size_t>(num_Geo));
    for (int k : tracing) trace_Warnings[static_cast<size_t>(k)] = trace_Geodesic_Line(k);
    for (const std::vector<std::string>& warnings : trace_Warnings)
        for (const std::string& line : warnings) rWarning("%s", line.c_str());
    const int computed = num_Geo;
    append_Given_Geodesic_Lines();
    reroute_Lines(computed);
    refuse_Line_Through_Mixed_Pair(membrane_Elements, comp_Case, line_Nodes);
    refuse_Folding_Layout(membrane_Elements, comp_Case, line_Nodes, computed);

    for (int k = 0; k < num_Geo; ++k) {
        const std::vector<Node*>& path = line_Nodes[k];
        double length = 0.0;
        for (size_t j = 1; j < path.size(); ++j) length += distance(coords_Of(path[j - 1]), coords_Of(path[j]));
        rInfo(" ");
        rInfo("Geodesic line number: %i ", k + 1);
        rInfo("Length of approximative geodesic line: %f", length);
        rInfo("Number of nodes on geodesic line: %i", static_cast<int>(path.size()));
        rInfo("%s", kRule69.c_str());
    }

    warn_Given_Lines_Sharing_Edges();
    warn_Held_Line_Nodes();

    rInfo(" ");
    rInfo(" ");
    rInfo("Optimization of the geodesic lines");
    rInfo("%s", kRule69.c_str());
    perform_Optimization();

    for (int k = 0; k < num_Geo; ++k) {
        const std::vector<Node*>& path = line_Nodes[k];
        double length = 0.0;
        for (size_t j = 1; j < path.size(); ++j) length += distance(position_Key0(path[j - 1]), position_Key0(path[j]));
        rInfo(" ");
        rInfo("Geodesic line number: %i ", k + 1);
        rInfo("Length of optimized geodesic line: %f", length);
        rInfo("%s", kRule69.c_str());
    }
    warn_Lines_Held_On_Ridges();
    warn_Lines_Through_Posts();

    rInfo(" ");
    rInfo(" ");
    rInfo("Cutting along the geodesic lines");
    rInfo("%s", kRule69.c_str());
    cut_Along_Geodesic_Lines();

    rInfo("Total number of generated Parts: %i", static_cast<int>(region_Elements.size()));
    int total = 0;
    for (size_t r = 0; r < region_Elements.size(); ++r) {
        const int count = static_cast<int>(region_Elements[r].size());
        rInfo("Number of elements in Part %i: %i", static_cast<int>(r) + 1, count);
        total += count;
    }
    rInfo("Total number of elements added to the new Parts: %i", total);
    rInfo("%s", kRule69.c_str());
    rInfo("%s", kRule69.c_str());
}

// ---------------------------------------------------------------- held nodes

namespace {

// The displacement directions in which Dirichlet conditions hold a node: the
// axes of zero and prescribed values, the support directions of direction
// supports.
struct Held {
    std::vector<Point> directions;
    std::vector<std::string> names;  // DISP_X ... and SPC-DIRECTION, in the order met
    bool direction_support = false;

    void add(const Point& d, const std::string& name) {
        directions.push_back(d);
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    // An orthonormal basis of the held directions (Gram-Schmidt).
    std::vector<Point> basis() const {
        std::vector<Point> out;
        for (Point v : directions) {
            for (const Point& b : out) {
                const double p = v[0] * b[0] + v[1] * b[1] + v[2] * b[2];
                for (int c = 0; c < 3; ++c) v[c] -= p * b[c];
            }
            const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            if (length < 1e-8) continue;
            for (int c = 0; c < 3; ++c) v[c] /= length;
            out.push_back(v);
        }
        return out;
    }
    // The number of independent directions held.
    int rank() const { return static_cast<int>(basis().size()); }
    // The part of a unit direction t that the holds keep the node from
    // moving along: the length of t's projection on the held directions.
    double blocked(const Point& t) const {
        double square = 0.0;
        for (const Point& b : basis()) {
            const double along = t[0] * b[0] + t[1] * b[1] + t[2] * b[2];
            square += along * along;
        }
        return std::sqrt(square);
    }
};

// A direction whose part blocked by a node's holds is at least this (a
// ridge sloping by 6 degrees or more against them) is one the node cannot
// slide along.
const double kSlopeAgainstHolds = std::sin(6.0 * M_PI / 180.0);

const char* const kAxisNames[3] = {"DISP_X", "DISP_Y", "DISP_Z"};

void add_Axes(Held& held, const std::vector<int>& dof_types) {
    for (int type : dof_types)
        if (type >= DISP_X && type <= DISP_Z) {
            Point axis = {0.0, 0.0, 0.0};
            axis[type - DISP_X] = 1.0;
            held.add(axis, kAxisNames[type - DISP_X]);
        }
}

std::map<const Node*, Held> held_Nodes(CompCase* comp_case) {
    std::map<const Node*, Held> out;
    if (!comp_case) return out;
    for (BcDirichletBlock* block : comp_case->get_BcDirichletBlocks())
        for (BcDirichletBasis* condition : block->get_Conditions()) {
            if (auto* zero = dynamic_cast<BcDirichletSpcZero*>(condition)) {
                add_Axes(out[zero->get_Node()], zero->get_Dof_Types());
            } else if (auto* value = dynamic_cast<BcDirichletSpcNonZero*>(condition)) {
                add_Axes(out[value->get_Node()], value->get_Dof_Types());
            } else if (auto* direction = dynamic_cast<BcDirichletSpcDirection*>(condition)) {
                Held& held = out[direction->get_Node()];
                held.direction_support = true;
                if (std::find(held.names.begin(), held.names.end(), "SPC-DIRECTION") == held.names.end())
                    held.names.push_back("SPC-DIRECTION");
                for (const auto& d : direction->get_Support_Directions()) held.directions.push_back({d(0), d(1), d(2)});
            }
        }
    return out;
}

// Held in some directions but not all (a node of a held ridge, which may
// slide along it).
bool partly_Held(const std::map<const Node*, Held>& held, const Node* node) {
    auto it = held.find(node);
    return it != held.end() && it->second.rank() < 3 && (it->second.rank() > 0 || it->second.direction_support);
}

// The nodes held in some directions but not all that share a membrane edge
// with a node: a held ridge runs on through them.
std::vector<Node*> partly_Held_Neighbours(const std::map<const Node*, Held>& held, const Node* node) {
    std::vector<Node*> out;
    for (ElementBasis* element : node->get_Neighbour_Elem_List()) {
        if (element->get_Element_Type() != kMembrane) continue;
        for (Node* next : element->get_Nodes())
            if (next != node && partly_Held(held, next) && std::find(out.begin(), out.end(), next) == out.end())
                out.push_back(next);
    }
    return out;
}

// A node where the analysis takes the node order of the triangles: a free
// node (its director) or an inner node of a traced line (the side of the
// triangles beside the line, where the line may pass from one slope of a
// held ridge to the other).
void refuse_Line_Through_Mixed_Pair(const std::vector<ElementBasis*>& membranes, CompCase* comp_case,
                                    const std::vector<std::vector<Node*>>& lines) {
    const std::map<const Node*, Held> held = held_Nodes(comp_case);
    std::map<const Node*, int> inner;  // node -> the first line running through it
    for (size_t k = 0; k < lines.size(); ++k)
        for (size_t j = 1; j + 1 < lines[k].size(); ++j) inner.emplace(lines[k][j], static_cast<int>(k) + 1);
    const DirectorTaken taken = [&held, &inner](const Node* node) {
        auto it = held.find(node);
        return it == held.end() || it->second.rank() < 3 || inner.count(node) > 0;
    };
    const OrientationFault fault = find_Mixed_Orientation(membranes, OrientationRule::Directors, taken);
    if (!fault) return;
    // Pairs at free nodes ended the run before the approximation: this one
    // lies at a held node of a line.
    const Node* node = inner.count(fault.from) ? fault.from : fault.to;
    OLVEX_FAIL_LINES(mixed_Orientation_Lines(
        "AnalysisFormfinding::solve4GeodesicLines", fault,
        olvex_log::format("Geodesic line %d runs through node %d, and the cutting along it takes the side of each "
                          "triangle beside the line from the node order of the triangles.",
                          inner.count(node) ? inner.at(node) : 0, node->get_ID())));
}

std::string joined(const std::vector<std::string>& items, const char* separator) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? separator : "") + items[i];
    return out;
}

// Items as a text names them: "1", "1 and 2", "1, 2 and 3".
std::string listed(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return out;
}

}  // namespace

// ---------------------------------------------------------------- data

void AnalysisFormfinding::prepare_Data4Geodesic() {
    get_Nodes_And_Elements();
    node_Indices.clear();
    node_Indices.reserve(nodes.size());
    for (int i = 0; i < n_nodes; ++i) node_Indices[nodes[i]] = i;
    element_Indices.clear();
    element_Indices.reserve(elements.size());
    for (int i = 0; i < n_elements; ++i) element_Indices[elements[i]] = i;

    membrane_Elements.clear();
    for (ElementBasis* element : elements) {
        if (element->get_Element_Type() != kMembrane) continue;
        if (element->get_Discretization_Type() != kTriangle)
            OLVEX_FAIL_LINES("Error in AnalysisFormfinding::prepare_Data4Geodesic:",
                             "Geodesic lines calculation is only available for triangular meshes!! Exit!!");
        membrane_Elements.push_back(element);
    }
    // The node directors sum the triangles' normals and the cutting sorts the
    // triangles beside a line by their node order: both need the triangles
    // numbered the same way round where they meet, whatever their Parts. A
    // node held in every displacement direction slides nowhere and takes no
    // director, so a pair folding back on itself there (a cushion's rim) is
    // sound.
    const std::map<const Node*, Held> held = held_Nodes(comp_Case);
    const DirectorTaken slides = [&held](const Node* node) {
        auto it = held.find(node);
        return it == held.end() || it->second.rank() < 3;
    };
    if (const OrientationFault fault = find_Mixed_Orientation(membrane_Elements, OrientationRule::Directors, slides))
        OLVEX_FAIL_LINES(mixed_Orientation_Lines(
            "AnalysisFormfinding::prepare_Data4Geodesic", fault,
            "Geodesic lines take the surface normal at each node and the side of each triangle beside a line from "
            "the node order of the triangles."));
    node_Distances.assign(nodes.size(), 0.0);

    // Edge neighbours through the nodes' element lists: linear in the mesh.
    element_Neighbours.assign(elements.size(), std::vector<ElementBasis*>());
    for (ElementBasis* e : membrane_Elements) {
        std::vector<ElementBasis*>& list = element_Neighbours[element_Index(e)];
        for (Node* node : e->get_Nodes())
            for (ElementBasis* f : node->get_Neighbour_Elem_List()) {
                if (f == e || f->get_Element_Type() != kMembrane || !share_Edge(e, f)) continue;
                if (std::find(list.begin(), list.end(), f) == list.end()) list.push_back(f);
            }
    }

    line_Nodes.assign(static_cast<size_t>(num_Geo), std::vector<Node*>());
    line_Ends.clear();
    region_Elements.clear();
    element_Region.clear();
}

void AnalysisFormfinding::approximate_Geodesic_Distances(int k, Node* end, std::vector<std::string>* warnings) {
    std::fill(node_Distances.begin(), node_Distances.end(), 0.0);
    std::vector<int> node_state(nodes.size(), -1);
    std::vector<int> element_state(elements.size(), -1);
    std::vector<ElementBasis*> accepted;
    accepted.reserve(membrane_Elements.size());

    const Point xe = coords_Of(end);
    for (Node* n : end->get_Neighbour_Nodes()) {
        const int i = node_Index(n);
        if (i < 0) continue;
        node_state[i] = 1;
        node_Distances[i] = distance(coords_Of(n), xe);
    }
    for (ElementBasis* element : end->get_Neighbour_Elem_List()) {
        const int e = element_Index(element);
        if (e < 0 || element->get_Element_Type() != kMembrane || element_state[e] == 1) continue;
        bool known = true;
        for (Node* n : element->get_Nodes()) known = known && node_state[node_Index(n)] == 1;
        if (!known) continue;
        element_state[e] = 1;
        accepted.push_back(element);
    }

    // The front grows pass by pass. Every open neighbour of an accepted
    // triangle is accepted in the pass that handles that triangle, so a pass
    // needs only the triangles accepted by the pass before it.
    size_t pass_begin = 0;
    while (accepted.size() < membrane_Elements.size()) {
        const size_t pass_end = accepted.size();
        for (size_t a = pass_begin; a < pass_end; ++a) {
            for (ElementBasis* f : element_Neighbours[element_Index(accepted[a])]) {
                const int fi = element_Index(f);
                if (element_state[fi] != -1) continue;
                std::vector<int> known;
                int open = -1;
                for (Node* n : f->get_Nodes()) {
                    const int i = node_Index(n);
                    if (node_state[i] == 1)
                        known.push_back(i);
                    else
                        open = i;
                }
                if (open >= 0 && known.size() >= 2) {
                    // Unfold f into the plane of the edge P1 P2: the virtual
                    // source on the side opposite to C.
                    const Point p1 = coords_Of(nodes[known[0]]), p2 = coords_Of(nodes[known[1]]);
                    const Point pc = coords_Of(nodes[open]);
                    const double d1 = node_Distances[known[0]], d2 = node_Distances[known[1]];
                    const double c = distance(p2, p1), b = distance(pc, p1), a_len = distance(pc, p2);
                    const double sx = (c * c + d1 * d1 - d2 * d2) / (2.0 * c);
                    const double sy = -root(d1 * d1 - sx * sx);
                    const double cx = (c * c + b * b - a_len * a_len) / (2.0 * c);
                    const double cy = root(b * b - cx * cx);
                    // Distances that do not fit the edge (|d1 - d2| > c) place
                    // no source: the unfolded value then overshoots, and over
                    // a strip of such triangles it grows without bound. The
                    // path over P1 or P2 bounds it.
                    const double unfolded = std::sqrt((cx - sx) * (cx - sx) + (cy - sy) * (cy - sy));
                    node_Distances[open] = std::min({d1 + b, d2 + a_len, unfolded});
                    node_state[open] = 1;
                }
                element_state[fi] = 1;
                accepted.push_back(f);
            }
        }
        pass_begin = pass_end;
        if (accepted.size() == pass_end) {
            // Not connected through edges: the rest keeps distance 0.
            if (!warnings) break;
            warnings->push_back("Warning in AnalysisFormfinding::approximate_Geodesic_Distances:");
            warnings->push_back(olvex_log::format(
                "Geodesic line %i: %i triangles are not reached from the end node %i (the membrane is not "
                "connected through edges); their nodes keep the distance 0.",
                k + 1, static_cast<int>(membrane_Elements.size() - accepted.size()), end->get_ID()));
            break;
        }
    }
}

// The descent steps on no node of `kept_Off` but the end.
// Each step takes the neighbour of the least edge length plus distance. Where
// the end lies across a triangle's far edge from the node, not at a
// neighbour, that may be a step back to a node the trace came from, no
// nearer the end: beside the end of a line on cells four times as wide as
// they are tall, the node a row below lay a short edge away and as far from
// the end, and the trace went back to it. The step then goes to the
// neighbour of the least such sum among those nearer the end and off the
// trace.
std::vector<Node*> AnalysisFormfinding::trace_Down_Distances(int k, Node* start, Node* end,
                                                             std::vector<std::string>& warnings,
                                                             const std::unordered_set<const Node*>& kept_Off) {
    std::vector<Node*> path(1, start);
    std::unordered_set<const Node*> on_path = {start};
    const auto field = [this](const Node* n) {
        const int i = node_Index(n);
        return i >= 0 ? node_Distances[i] : 0.0;
    };
    while (path.back() != end) {
        Node* p = path.back();
        const Point xp = coords_Of(p);
        const auto least = [&](bool nearer_Only) {
            Node* best = nullptr;
            double bound = 1e100;
            for (Node* n : p->get_Neighbour_Nodes()) {
                if (n == p || (n != end && kept_Off.count(n))) continue;
                if (nearer_Only && (on_path.count(n) || !(field(n) < field(p)))) continue;
                const double value = distance(coords_Of(n), xp) + field(n);
                if (value < bound) {
                    bound = value;
                    best = n;
                }
            }
            return best;
        };
        Node* best = least(false);
        if (best && on_path.count(best)) {
            if (Node* nearer = least(true)) best = nearer;
        }
        if (!best || on_path.count(best)) {
            warnings.push_back("Warning in AnalysisFormfinding::trace_Geodesic_Line:");
            warnings.push_back(
                !best ? olvex_log::format("Geodesic line %i: node %i has no neighbour; the line ends there.", k + 1,
                                          p->get_ID())
                      : olvex_log::format("Geodesic line %i: the trace returns to node %i; the line ends at node %i.",
                                          k + 1, best->get_ID(), p->get_ID()));
            break;
        }
        path.push_back(best);
        on_path.insert(best);
    }
    return without_Detours(path);
}

namespace {

// What the choice between the two traces of a line looks at.
struct TracedPath {
    std::vector<Node*> nodes;  // from NODE_I to NODE_J, as the line is given
    std::vector<std::string> warnings;
    bool reaches = false;     // ends at the other end node
    bool from_Lower = false;  // traced from the end that comes first in (x, y, z) order
    int fixed = 0;            // inner nodes held in every displacement direction
    int partly = 0;           // inner nodes held in some
    int shared = 0;           // edges run along the paths of the lines before
};

TracedPath traced_Path(std::vector<Node*> nodes, std::vector<std::string> warnings, Node* from, Node* to,
                       bool from_Lower, const std::map<const Node*, Held>& held,
                       const std::set<std::pair<const Node*, const Node*>>& taken_Edges) {
    TracedPath t;
    t.reaches = !nodes.empty() && nodes.front() == from && nodes.back() == to;
    t.from_Lower = from_Lower;
    for (size_t j = 1; j < nodes.size(); ++j) t.shared += static_cast<int>(taken_Edges.count(edge_Key(nodes[j - 1], nodes[j])));
    for (size_t j = 1; j + 1 < nodes.size(); ++j) {
        auto it = held.find(nodes[j]);
        if (it == held.end()) continue;
        const int rank = it->second.rank();
        if (rank >= 3)
            ++t.fixed;
        else if (rank > 0 || it->second.direction_support)
            ++t.partly;
    }
    t.nodes = std::move(nodes);
    t.warnings = std::move(warnings);
    return t;
}

// The better of two traces: one that reaches the other end, then the fewer
// held inner nodes (a line cannot slide over them), then the fewer edges run
// along the paths of the lines before (lines that cross at a node run
// straight through it; paths that run together pull each other off their
// geodesics), then the trace from the end that comes first in (x, y, z)
// order. No criterion depends on which end of the line is written first, so
// a line and its reverse keep the same path.
bool better(const TracedPath& a, const TracedPath& b) {
    if (a.reaches != b.reaches) return a.reaches;
    if (a.fixed != b.fixed) return a.fixed < b.fixed;
    if (a.partly != b.partly) return a.partly < b.partly;
    if (a.shared != b.shared) return a.shared < b.shared;
    return a.from_Lower && !b.from_Lower;
}

using EdgeKey = std::pair<const Node*, const Node*>;

double path_Length(const std::vector<Node*>& path) {
    double length = 0.0;
    for (size_t j = 1; j < path.size(); ++j) length += distance(coords_Of(path[j - 1]), coords_Of(path[j]));
    return length;
}

// The least a path turns by in the surface at a node to count as bent there.
const double kBentAtHeld = 10.0 * M_PI / 180.0;

// Whether a path turns at one of its inner nodes of `fixed` (held in every
// direction): walking round the node over its membrane triangles from the
// edge the path comes in by to the edge it leaves by, on a side that does
// not run off the membrane's rim, their angles at the node sum to less than
// a straight angle. The line would be shorter off that node on that side,
// but it cannot slide over it: at the corner of a held rim the path along
// the rim turns by a right angle there, and a line between the rim nodes
// either side of the corner stays as long as the two rim edges and cuts
// nothing off. A path straight through such nodes (along a straight held
// rim, or across a held node in a row) is shortest there already.
bool bends_At_Held(const std::vector<Node*>& path, const std::unordered_set<const Node*>& fixed) {
    for (size_t j = 1; j + 1 < path.size(); ++j) {
        Node* p = path[j];
        if (!fixed.count(p)) continue;
        const Point xp = coords_Of(p);
        // The triangles at p by the two nodes other than p each holds.
        std::vector<std::array<const Node*, 2>> fan;
        for (ElementBasis* element : p->get_Neighbour_Elem_List()) {
            if (element->get_Element_Type() != kMembrane || element->get_Nodes().size() != 3) continue;
            std::array<const Node*, 2> other{};
            int count = 0;
            for (const Node* n : element->get_Nodes())
                if (n != p && count < 2) other[static_cast<size_t>(count++)] = n;
            if (count == 2) fan.push_back(other);
        }
        const auto angle_At = [&](const std::array<const Node*, 2>& t) {
            const Point a = minus(coords_Of(t[0]), xp), b = minus(coords_Of(t[1]), xp);
            const double la = std::sqrt(dot(a, a)), lb = std::sqrt(dot(b, b));
            if (!(la > 0.0 && lb > 0.0)) return 0.0;
            return std::acos(std::max(-1.0, std::min(1.0, dot(a, b) / (la * lb))));
        };
        for (size_t start = 0; start < fan.size(); ++start) {
            // Each triangle at the edge coming in starts one side.
            const Node* from = path[j - 1];
            if (fan[start][0] != from && fan[start][1] != from) continue;
            std::vector<bool> used(fan.size(), false);
            size_t t = start;
            double sum = 0.0;
            while (true) {
                used[t] = true;
                sum += angle_At(fan[t]);
                const Node* next = fan[t][0] == from ? fan[t][1] : fan[t][0];
                if (next == path[j + 1]) {
                    if (sum < M_PI - kBentAtHeld) return true;
                    break;
                }
                from = next;
                size_t on = fan.size();
                for (size_t u = 0; u < fan.size() && on == fan.size(); ++u)
                    if (!used[u] && (fan[u][0] == from || fan[u][1] == from)) on = u;
                if (on == fan.size()) break;  // the rim: no side this way
                t = on;
            }
        }
    }
    return false;
}

// Whether a node of `fixed` lies between two paths of a line with the same
// ends, on neither of them: in the membrane triangles that the loop of the
// two paths closes off from the rim (flooded over the edges off both paths
// from the triangles at the nodes of `kept` that `other` does not take, a
// patch that reaches no rim edge but the paths' own). A line laid on
// `other` would close round such a node as it straightens, no shorter than
// over it (a node held beside a held corner leaves the line round the
// corner no way off the rim that does not wind round it).
bool held_Between(const std::vector<Node*>& kept, const std::vector<Node*>& other,
                  const std::unordered_set<const Node*>& fixed) {
    std::set<std::pair<const Node*, const Node*>> loop;
    std::unordered_set<const Node*> on_Paths;
    for (const std::vector<Node*>* path : {&kept, &other}) {
        for (size_t j = 1; j < path->size(); ++j) loop.insert(edge_Key((*path)[j - 1], (*path)[j]));
        on_Paths.insert(path->begin(), path->end());
    }
    const std::unordered_set<const Node*> taken(other.begin(), other.end());
    const auto membrane = [](ElementBasis* e) {
        return e->get_Element_Type() == kMembrane && e->get_Nodes().size() == 3;
    };
    std::unordered_set<const ElementBasis*> seen;
    for (size_t j = 1; j + 1 < kept.size(); ++j) {
        if (taken.count(kept[j])) continue;
        for (ElementBasis* seed : kept[j]->get_Neighbour_Elem_List()) {
            if (!membrane(seed) || seen.count(seed)) continue;
            // One patch, flooded over the edges off the paths.
            std::vector<ElementBasis*> patch = {seed};
            seen.insert(seed);
            bool open = false, encloses = false;
            for (size_t at = 0; at < patch.size(); ++at) {
                const std::vector<Node*>& three = patch[at]->get_Nodes();
                for (const Node* x : three)
                    if (!on_Paths.count(x) && fixed.count(x)) encloses = true;
                for (size_t a = 0; a < 3; ++a) {
                    Node* x = three[a];
                    Node* y = three[(a + 1) % 3];
                    if (loop.count(edge_Key(x, y))) continue;
                    bool shared = false;
                    for (ElementBasis* next : x->get_Neighbour_Elem_List()) {
                        if (next == patch[at] || !membrane(next) || !holds(next, y)) continue;
                        shared = true;
                        if (seen.insert(next).second) patch.push_back(next);
                    }
                    if (!shared) open = true;  // a rim edge off the paths
                }
            }
            if (encloses && !open) return true;
        }
    }
    return false;
}

// Where every edge neighbour of a line's end node is held in every direction
// (the corner of a held rim whose triangles meet it along the rim only), the
// line takes one of them whatever its path: those neighbours, in (x, y, z)
// order. The end alone where it has a neighbour that can slide.
std::vector<Node*> first_Steps(Node* end, const std::unordered_set<const Node*>& fixed) {
    std::vector<Node*> out;
    for (Node* n : end->get_Neighbour_Nodes()) {
        if (n == end) continue;
        if (!fixed.count(n)) return {end};
        if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    }
    if (out.empty()) return {end};
    std::sort(out.begin(), out.end(), comes_First);
    return out;
}

// The one neighbour of an end held in every direction that is not held so
// itself (the node beside a held corner that every path from the end takes
// first); null where the end is not held so or has no such neighbour or more.
template <typename Fixed>
Node* only_Free_Neighbour(Node* end, const Fixed& fixed) {
    if (!fixed(end)) return nullptr;
    Node* out = nullptr;
    for (Node* next : end->get_Neighbour_Nodes()) {
        if (next == end || fixed(next)) continue;
        if (out && out != next) return nullptr;
        out = next;
    }
    return out;
}

using NodeDistances = std::unordered_map<const Node*, double>;

// The distances over the membrane triangles from `source` by paths that pass
// no node of `stops` but the source: a stop gets its distance, and the front
// goes no further from it (a line cannot slide over such a node; it runs to
// it and on from it as from an end). The nodes are reached in the order of
// their distances; each takes the least of the edges from the nodes reached
// and of the straight lines from the source unfolded over a triangle edge
// between two nodes reached that cross that edge (one end may be a stop: the
// line passes beside it).
// The distance to c over the triangle x y c from a source whose distances
// from x and y are dx and dy, unfolded into the plane of the triangle (the
// source on the side of the edge x y away from c); -1 where no such source
// fits or the straight line from it to c does not cross that edge.
double unfolded_Over(const Point& x, const Point& y, const Point& c, double dx, double dy) {
    const double e = distance(x, y), b = distance(c, x), a = distance(c, y);
    if (!(e > 0.0)) return -1.0;
    const double sx = (e * e + dx * dx - dy * dy) / (2.0 * e);
    if (dx * dx < sx * sx) return -1.0;
    const double sy = -std::sqrt(dx * dx - sx * sx);
    const double cx = (e * e + b * b - a * a) / (2.0 * e);
    const double cy = root(b * b - cx * cx);
    if (!(cy - sy > 0.0)) return -1.0;
    const double cut = sx + (cx - sx) * (-sy) / (cy - sy);
    if (cut < -1e-9 * e || cut > e * (1.0 + 1e-9)) return -1.0;
    return std::sqrt((cx - sx) * (cx - sx) + (cy - sy) * (cy - sy));
}

NodeDistances distances_Short_Of(const Node* source, const std::unordered_set<const Node*>& stops) {
    using Entry = std::tuple<double, long, const Node*>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> front;
    NodeDistances reached = {{source, 0.0}};
    std::unordered_set<const Node*> done;
    std::vector<ElementBasis*> triangles;  // those of the nodes the front went on from
    std::unordered_set<const ElementBasis*> taken;
    const auto goes_On = [&](const Node* node) { return node == source || !stops.count(node); };
    long order = 0;
    front.emplace(0.0, order++, source);
    while (!front.empty()) {
        const auto [d, o, x] = front.top();
        front.pop();
        (void)o;
        if (!done.insert(x).second || !goes_On(x)) continue;
        const Point px = coords_Of(x);
        for (ElementBasis* element : const_cast<Node*>(x)->get_Neighbour_Elem_List()) {
            if (element->get_Element_Type() != kMembrane) continue;
            if (taken.insert(element).second) triangles.push_back(element);
            const std::vector<Node*>& three = element->get_Nodes();
            for (const Node* open : three) {
                if (open == x || done.count(open)) continue;
                const Point pc = coords_Of(open);
                double value = d + distance(px, pc);
                for (const Node* y : three) {
                    if (y == x || y == open || !done.count(y)) continue;
                    const double over = unfolded_Over(px, coords_Of(y), pc, d, reached.at(y));
                    if (over >= 0.0) value = std::min(value, over);
                }
                auto it = reached.find(open);
                if (it != reached.end() && !(value < it->second)) continue;
                reached[open] = value;
                front.emplace(value, order++, open);
            }
        }
    }
    // A node reached before the far corners of the triangle its straight
    // line comes in over (a line at a small angle to the triangles' edges)
    // took a longer way: sweeps over the triangles bring each corner down
    // to the lines over the triangle's other two, until none comes down.
    for (int sweep = 0; sweep < 100; ++sweep) {
        bool lower = false;
        for (ElementBasis* element : triangles) {
            const std::vector<Node*>& three = element->get_Nodes();
            if (three.size() != 3) continue;
            for (size_t a = 0; a < 3; ++a) {
                const Node* c = three[a];
                const Node* x = three[(a + 1) % 3];
                const Node* y = three[(a + 2) % 3];
                auto at_C = reached.find(c);
                auto at_X = reached.find(x);
                auto at_Y = reached.find(y);
                if (c == source || at_C == reached.end() || at_X == reached.end() || at_Y == reached.end() ||
                    (!goes_On(x) && !goes_On(y)))
                    continue;
                const double over =
                    unfolded_Over(coords_Of(x), coords_Of(y), coords_Of(c), at_X->second, at_Y->second);
                if (over >= 0.0 && over < at_C->second * (1.0 - 1e-12)) {
                    at_C->second = over;
                    lower = true;
                }
            }
        }
        if (!lower) break;
    }
    return reached;
}

// The cost of running along an edge from one node to another.
using EdgeCost = std::function<double(const Node*, const Node*)>;

// The shortest route over the edges of the membrane triangles from `from` to
// `to` that passes no node of `blocked` (but `to`) and runs along no edge of
// `closed`, by the edges' lengths or by `cost` where given; empty where there
// is none. Ties go to the route found first, in the order of the nodes'
// element lists.
std::vector<Node*> shortest_Route(Node* from, Node* to, const std::unordered_set<const Node*>& blocked,
                                  const std::function<bool(const Node*, const Node*)>& closed,
                                  const EdgeCost& cost = EdgeCost()) {
    using Entry = std::tuple<double, long, Node*>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> front;
    std::unordered_map<const Node*, double> reached = {{from, 0.0}};
    std::unordered_map<Node*, Node*> before;
    std::unordered_set<const Node*> done;
    long order = 0;
    front.emplace(0.0, order++, from);
    while (!front.empty()) {
        const auto [d, o, node] = front.top();
        front.pop();
        (void)o;
        if (!done.insert(node).second) continue;
        if (node == to) break;
        const Point x = coords_Of(node);
        for (ElementBasis* element : node->get_Neighbour_Elem_List()) {
            if (element->get_Element_Type() != kMembrane) continue;
            for (Node* next : element->get_Nodes()) {
                if (next == node || done.count(next) || (next != to && blocked.count(next)) || closed(node, next))
                    continue;
                const double dn = d + (cost ? cost(node, next) : distance(x, coords_Of(next)));
                auto it = reached.find(next);
                if (it != reached.end() && !(dn < it->second)) continue;
                reached[next] = dn;
                before[next] = node;
                front.emplace(dn, order++, next);
            }
        }
    }
    if (!done.count(to)) return {};
    std::vector<Node*> route = {to};
    while (route.back() != from) route.push_back(before.at(route.back()));
    std::reverse(route.begin(), route.end());
    return route;
}

// The route from the first of `stops` through each in turn to the last, each
// leg by shortest_Route off the nodes of `blocked`, the route so far and the
// stops still ahead; empty where a leg finds none.
std::vector<Node*> route_Through(const std::vector<Node*>& stops, const std::unordered_set<const Node*>& blocked,
                                 const std::function<bool(const Node*, const Node*)>& closed, const EdgeCost& cost) {
    std::vector<Node*> path = {stops.front()};
    for (size_t s = 1; s < stops.size(); ++s) {
        std::unordered_set<const Node*> avoid = blocked;
        avoid.insert(path.begin(), path.end());
        avoid.insert(stops.begin() + static_cast<long>(s) + 1, stops.end());
        avoid.erase(stops[s - 1]);
        const std::vector<Node*> leg = shortest_Route(stops[s - 1], stops[s], avoid, closed, cost);
        if (leg.empty()) return {};
        path.insert(path.end(), leg.begin() + 1, leg.end());
    }
    return path;
}

// The path of a line from `from` to `to` that must run over nodes of
// `stuck` (it cannot get past them otherwise, or not as short): the
// sequence of such nodes whose distances from one to the next, over paths
// that pass no other, sum least (a search from node to node, each step's
// least remaining length taken as the straight distance to `to`), each step
// laid between them (see below), off the nodes of `kept_Off` where given,
// and nearest a line's course where `off_Course` tells how far a node is
// off it. Empty where no such path is found.
std::vector<Node*> least_Held_Path(Node* from, Node* to, const std::unordered_set<const Node*>& stuck,
                                   const std::unordered_set<const Node*>& kept_Off = {},
                                   const std::function<double(const Node*)>& off_Course = {}) {
    std::unordered_set<const Node*> stops = stuck;
    stops.insert(from);
    stops.insert(to);
    const Point target = coords_Of(to);
    using Entry = std::tuple<double, long, Node*>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> front;
    std::unordered_map<const Node*, double> reached = {{from, 0.0}};
    std::unordered_map<const Node*, Node*> before;
    std::unordered_set<const Node*> done;
    long order = 0;
    front.emplace(distance(coords_Of(from), target), order++, from);
    while (!front.empty()) {
        Node* u = std::get<2>(front.top());
        front.pop();
        if (!done.insert(u).second) continue;
        if (u == to) break;
        const double at = reached.at(u);
        const NodeDistances field = distances_Short_Of(u, stops);
        // In the order of the nodes' fronts (the field's map order is not
        // that of the mesh), so that ties go alike in every run.
        std::vector<std::pair<const Node*, double>> next;
        for (const auto& [node, d] : field)
            if (node != u && stops.count(node) && !done.count(node)) next.push_back({node, d});
        std::sort(next.begin(), next.end(), [](const auto& a, const auto& b) {
            return a.second != b.second ? a.second < b.second : comes_First(a.first, b.first);
        });
        for (const auto& [node, d] : next) {
            auto it = reached.find(node);
            if (it != reached.end() && !(at + d < it->second)) continue;
            reached[node] = at + d;
            before[node] = u;
            Node* v = const_cast<Node*>(node);
            front.emplace(at + d + distance(coords_Of(v), target), order++, v);
        }
    }
    if (!done.count(to)) return {};
    std::vector<Node*> ways = {to};
    while (ways.back() != from) ways.push_back(before.at(ways.back()));
    std::reverse(ways.begin(), ways.end());
    // Each step by the route over the edges nearest the straight line
    // between its nodes (an edge costs its length, more by the square of its
    // middle's distance from that line in mean edge lengths there), which the
    // form finding then straightens least far.
    std::vector<Node*> path = {from};
    for (size_t i = 1; i < ways.size(); ++i) {
        Node* u = ways[i - 1];
        Node* v = ways[i];
        const Point x0 = coords_Of(u), x1 = coords_Of(v);
        double edges = 0.0;
        int count = 0;
        for (Node* end : {u, v})
            for (Node* n : end->get_Neighbour_Nodes())
                if (n != end) {
                    edges += distance(coords_Of(end), coords_Of(n));
                    ++count;
                }
        const double edge = count > 0 ? edges / count : 1.0;
        const auto off_Chord = [&](const Point& x) {
            const Point d = {x1[0] - x0[0], x1[1] - x0[1], x1[2] - x0[2]};
            const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            double s = dd > 0.0 ? ((x[0] - x0[0]) * d[0] + (x[1] - x0[1]) * d[1] + (x[2] - x0[2]) * d[2]) / dd : 0.0;
            s = std::min(std::max(s, 0.0), 1.0);
            return distance(x, {x0[0] + s * d[0], x0[1] + s * d[1], x0[2] + s * d[2]});
        };
        const EdgeCost cost = [&](const Node* a, const Node* b) {
            const Point xa = coords_Of(a), xb = coords_Of(b);
            const double off = off_Chord({0.5 * (xa[0] + xb[0]), 0.5 * (xa[1] + xb[1]), 0.5 * (xa[2] + xb[2])}) / edge;
            const double course = off_Course ? 0.5 * (off_Course(a) + off_Course(b)) / edge : 0.0;
            return distance(xa, xb) * (1.0 + off * off + course);
        };
        std::unordered_set<const Node*> blocked = stops;
        blocked.insert(kept_Off.begin(), kept_Off.end());
        const std::vector<Node*> step =
            shortest_Route(u, v, blocked, [](const Node*, const Node*) { return false; }, cost);
        if (step.empty()) return {};
        path.insert(path.end(), step.begin() + 1, step.end());
    }
    return path;
}

// The unit normal of a membrane triangle as its corners stand now; false
// for any other element and for a triangle drawn into a line or a point.
bool triangle_Normal(ElementBasis* element, Point& n) {
    if (element->get_Element_Type() != kMembrane || element->get_Nodes().size() != 3) return false;
    const std::vector<Node*>& c = element->get_Nodes();
    n = cross(minus(coords_Of(c[1]), coords_Of(c[0])), minus(coords_Of(c[2]), coords_Of(c[0])));
    const double length = std::sqrt(dot(n, n));
    if (!(length > 0.0)) return false;
    for (double& v : n) v /= length;
    return true;
}

// Whether the membrane triangles at a node turn by more than 20 degrees
// against one another: the node lies on a crease of the surface (a ridge).
bool on_Crease(const Node* node) {
    std::vector<Point> normals;
    for (ElementBasis* element : node->get_Neighbour_Elem_List()) {
        Point n;
        if (!triangle_Normal(element, n)) continue;
        for (const Point& m : normals)
            if (dot(m, n) < std::cos(20.0 * M_PI / 180.0)) return true;
        normals.push_back(n);
    }
    return false;
}

// The path of a line that crosses a held ridge (nodes held in some
// directions on a crease of the surface, which slide along the ridge at
// most) laid to cross it once, at the ridge node nearest where the line
// crosses it straight. A path that runs along such a ridge keeps the line on
// it: its nodes there cannot leave the ridge, and the line bends along it
// (two lines crossing beside the node where a held row meets a held ridge of
// a tent came out 0.97 % long; on a finer mesh a trace over the held row
// twice ran 19 % long, and its step folded a triangle). A path that meets
// the held nodes joined to such a ridge (a held row crossing it) at several
// places is laid anew the same way, so that it crosses the held row once
// too. (Where two lines cross at the node where row and ridge meet, one of
// them still takes the ridge nodes either side of it, which the steps draw
// onto it: round that node the other line takes the row's.) The ridge
// node is the one of least sum of straight distances to the line's ends,
// which is where the line crosses the ridge unfolded between two plane
// faces; ties go to the node that comes first in (x, y, z) order. The path
// runs from `lower` (its end that comes first in (x, y, z) order) to the
// other end, by the routes nearest the straight lines to and from that node
// that pass no other node of the ridge (see least_Held_Path). A line that
// lies along the ridge (the node on the straight line between its ends)
// keeps its path. Empty where the path is kept.
std::vector<Node*> across_Held_Ridge_Once(const std::vector<Node*>& path,
                                          const std::map<const Node*, Held>& held) {
    if (path.size() < 3) return {};
    Node* lower = path.front();
    Node* upper = path.back();
    // The held nodes joined by edges to the path's inner held nodes, group by
    // group, in the order the path meets them.
    std::unordered_map<const Node*, int> group_Of;
    std::vector<std::vector<const Node*>> groups;
    for (size_t j = 1; j + 1 < path.size(); ++j) {
        if (!partly_Held(held, path[j]) || group_Of.count(path[j])) continue;
        const int g = static_cast<int>(groups.size());
        groups.emplace_back(1, path[j]);
        group_Of[path[j]] = g;
        for (size_t q = 0; q < groups[g].size(); ++q)
            for (Node* next : partly_Held_Neighbours(held, groups[g][q]))
                if (next != lower && next != upper && group_Of.emplace(next, g).second) groups[g].push_back(next);
    }
    for (size_t g = 0; g < groups.size(); ++g) {
        // How many of the path's inner nodes are in the group: one is a
        // crossing the node slides to where the line crosses.
        int met = 0;
        for (size_t j = 1; j + 1 < path.size(); ++j) {
            auto it = group_Of.find(path[j]);
            if (it != group_Of.end() && it->second == static_cast<int>(g)) ++met;
        }
        if (met < 2) continue;
        std::vector<const Node*> ridge;
        for (const Node* node : groups[g])
            if (on_Crease(node)) ridge.push_back(node);
        if (ridge.empty()) continue;
        // A straight ridge only: where held creases turn or meet (a roof's
        // hips) a line crosses them more than once.
        const auto farthest = [&ridge](const Point& from) {
            Point out = from;
            for (const Node* node : ridge)
                if (distance(coords_Of(node), from) > distance(out, from)) out = coords_Of(node);
            return out;
        };
        const Point r0 = farthest(coords_Of(ridge.front())), r1 = farthest(r0);
        const double span = distance(r0, r1);
        const bool straight = std::all_of(ridge.begin(), ridge.end(), [&](const Node* node) {
            const Point x = coords_Of(node);
            return distance(x, r0) + distance(x, r1) <= span * (1.0 + 1e-6);
        });
        if (!straight) continue;
        const Point a = coords_Of(lower), b = coords_Of(upper);
        const Node* best = nullptr;
        double least = 0.0;
        for (const Node* node : ridge) {
            const double sum = distance(a, coords_Of(node)) + distance(coords_Of(node), b);
            if (!best || sum < least * (1.0 - 1e-9) || (!(sum > least * (1.0 + 1e-9)) && comes_First(node, best))) {
                if (!best || sum < least) least = sum;
                best = node;
            }
        }
        if (!(least > distance(a, b) * (1.0 + 1e-6))) continue;
        std::unordered_set<const Node*> others(ridge.begin(), ridge.end());
        others.erase(best);
        Node* via = const_cast<Node*>(best);
        std::vector<Node*> first = least_Held_Path(lower, via, others);
        std::vector<Node*> second = least_Held_Path(via, upper, others);
        if (first.empty() || second.empty()) continue;
        std::vector<Node*> out = first;
        out.insert(out.end(), second.begin() + 1, second.end());
        std::unordered_set<const Node*> seen;
        bool simple = true;
        for (const Node* node : out) simple = simple && seen.insert(node).second;
        if (simple && out != path) return out;
    }
    return {};
}

// A node held in some axes that a line's course passes between a quarter
// of an edge and an edge off (see through_Held_On_Course) lies in the line's
// way where the traced path passes it on its far side: the steps slide the
// line across it to its course, and a node held across the line (or in its
// height at the top of a sphere cap, on a circle too small to get out of the
// way along) is drawn along with it off the surface, or a triangle between
// them collapses (a great circle over the sphere cap of 24 x 24 squares
// passing 0.25 to 0.9 of an edge from a node held in DISP_Y or DISP_X
// DISP_Y). Where the path passes it on the course's side farther off than
// its neighbours, the steps sweep the free nodes between the path and the
// node ahead of the line, and they pile up against a node that cannot get
// out of their way: held in DISP_X DISP_Y on that cap, 0.25 to 0.6 of an
// edge off, the neighbour below the node was pushed onto it and its
// triangle collapsed in step 2 (held in DISP_X DISP_Z the node was pushed
// off the sphere by 6 % of an edge). The node's neighbour, free in every
// direction, on the course's side of it and nearest the point of the course
// beside it, which the path is then laid through; none where the path
// passes on the course's side through a neighbour of the node (`side`: the
// unit normal of the course's plane through `a` along `chord`), unless
// `through`: the path runs through the node itself.
const Node* beside_On_Course_Side(const std::vector<Node*>& path, const Node* node, const Point& a,
                                  const Point& chord, const Point& side, const std::map<const Node*, Held>& held,
                                  bool through = false) {
    const double chord_Square = dot(chord, chord);
    const auto along = [&](const Point& p) { return dot(minus(p, a), chord) / chord_Square; };
    const auto off = [&](const Point& p) { return dot(minus(p, a), side); };
    const Point x = coords_Of(node);
    const double s = along(x), d = off(x);
    // The path's offset where it passes the node along the chord.
    bool passes = false;
    double at = 0.0;
    for (size_t j = 1; j < path.size() && !passes; ++j) {
        const Point p = coords_Of(path[j - 1]), q = coords_Of(path[j]);
        const double s0 = along(p), s1 = along(q);
        if ((s0 - s) * (s1 - s) > 0.0 || s0 == s1) continue;
        const double t = (s - s0) / (s1 - s0);
        at = off(p) + t * (off(q) - off(p));
        passes = true;
    }
    if (!passes) return nullptr;
    const bool far_Side = d * (at - d) > 0.0;
    const Point foot = {x[0] - d * side[0], x[1] - d * side[1], x[2] - d * side[2]};
    const Node* best = nullptr;
    bool beside_On_Path = false;
    const std::unordered_set<const Node*> on_Path(path.begin(), path.end());
    for (const Node* next : const_cast<Node*>(node)->get_Neighbour_Nodes()) {
        if (next == node || held.count(next)) continue;
        const Point y = coords_Of(next);
        if (!(d * (off(y) - d) < 0.0) || along(y) <= 0.0 || along(y) >= 1.0) continue;
        beside_On_Path = beside_On_Path || on_Path.count(next) > 0;
        if (!best || distance(y, foot) < distance(coords_Of(best), foot) ||
            (distance(y, foot) == distance(coords_Of(best), foot) && comes_First(next, best)))
            best = next;
    }
    // On the course's side, a path through a neighbour of the node is kept;
    // one farther off sweeps the free nodes between it and the node ahead of
    // the line, and they pile up against the node.
    if (!far_Side && beside_On_Path && !through) return nullptr;
    return best;
}

bool on_Rim(const Node* node);

// A node held in every direction inside the membrane whose membrane
// neighbours are held only on the rim or, held in every direction as well,
// in a group of at most kPostGroup such inner nodes joined by edges (posts
// side by side): a post (not a held line, whose nodes hold one another over
// the membrane). The line cannot move it, so beside a line's course it is
// laid on the line or passed as a node that cannot slide across (see
// through_Held_On_Course); left out, the steps drew the line's nodes onto
// it (a great circle over the sphere cap of 24 x 24 squares passing its top
// held so 0.1 to 0.6 of an edge off, a helix over two squares of the
// cylinder of 12 through a node beside its held corner, a helix over the
// cylinder of 24 through one of two posts side by side: "Element ... has
// collapsed").
const size_t kPostGroup = 3;
bool alone_Fully_Held(const std::map<const Node*, Held>& held, const Node* node) {
    auto it = held.find(node);
    if (it == held.end() || it->second.rank() < 3 || on_Rim(node)) return false;
    std::vector<const Node*> group = {node};
    for (size_t g = 0; g < group.size(); ++g)
        for (ElementBasis* element : group[g]->get_Neighbour_Elem_List()) {
            if (element->get_Element_Type() != kMembrane) continue;
            for (Node* next : element->get_Nodes()) {
                auto other = held.find(next);
                if (std::find(group.begin(), group.end(), next) != group.end() || other == held.end() ||
                    !(other->second.rank() > 0 || other->second.direction_support) || on_Rim(next))
                    continue;
                if (other->second.rank() < 3) return false;
                group.push_back(next);
                if (group.size() > kPostGroup) return false;
            }
        }
    return true;
}

bool on_Rim(const Node* node);

// The mean of the unit normals of the membrane triangles at a node, each
// turned to the side of the first, as a unit vector (zero where it has none).
Point mean_Normal(const Node* node) {
    Point sum = {0.0, 0.0, 0.0};
    for (ElementBasis* element : const_cast<Node*>(node)->get_Neighbour_Elem_List()) {
        Point n;
        if (!triangle_Normal(element, n)) continue;
        if (dot(n, sum) < 0.0)
            for (double& c : n) c = -c;
        for (int i = 0; i < 3; ++i) sum[i] += n[i];
    }
    const double length = std::sqrt(dot(sum, sum));
    if (length > 0.0)
        for (double& c : sum) c /= length;
    return sum;
}

// About the length over the surface from `p` to `q` (unit normals `np`, `nq`
// there): the chord, its part in the plane of the two normals bent into the
// arc of the angle between them, the rest kept. Exact on a cylinder (that
// part is a chord of the circle round the axis, the rest runs along the
// axis) and on a sphere; the chord where the normals agree.
double arc_Between(const Point& p, const Point& np, const Point& q, const Point& nq) {
    const Point v = minus(q, p);
    const double c = dot(np, nq);
    const Point w = {nq[0] - c * np[0], nq[1] - c * np[1], nq[2] - c * np[2]};
    const double w_Length = std::sqrt(dot(w, w));
    if (!(w_Length > 1e-12)) return std::sqrt(dot(v, v));
    const double v1 = dot(v, np), v2 = dot(v, w) / w_Length;
    const double in_Plane = std::sqrt(v1 * v1 + v2 * v2);
    const double rest = std::sqrt(std::max(0.0, dot(v, v) - in_Plane * in_Plane));
    const double angle = std::atan2(w_Length, c);
    const double arc = in_Plane * (angle / 2.0) / std::sin(angle / 2.0);
    return std::sqrt(arc * arc + rest * rest);
}

// Whether a line's course (the plane through `a` along `chord` whose unit
// normal is `side`) crosses, between its ends, an edge from `node` to a
// neighbour held in every direction as `node` is (a post beside the held
// rim): no line over the mesh gets across such an edge, which the steps
// cannot move. The line then runs through the post and bends there (the
// shortest it can be: round the post's far side it would be longer); left
// beside it, the steps drew its nodes into the gap between the post and
// the rim, the triangles there collapsed, and the line kept 3.6 % over its
// helix (a quarter cylinder of 12 squares, a post one column in).
// Where the neighbour is a rim node between the line's ends, each an edge
// from it, and the way over it is no longer than the way through the post,
// the line keeps to the rim: round a held corner, the post beside it (its
// two rim edges as long as the two to the post; it cuts nothing off).
bool course_Crosses_Held_Edge(const Node* node, const Node* lower, const Node* upper, const Point& a,
                              const Point& chord, const Point& side, const std::map<const Node*, Held>& held,
                              double drift = 0.0) {
    const double chord_Square = dot(chord, chord);
    const Point x = coords_Of(node);
    const Point b = {a[0] + chord[0], a[1] + chord[1], a[2] + chord[2]};
    const double via_Post = distance(a, x) + distance(x, b);
    const double d = dot(minus(x, a), side) - drift;
    for (Node* next : const_cast<Node*>(node)->get_Neighbour_Nodes()) {
        if (next == node) continue;
        auto it = held.find(next);
        if (it == held.end() || it->second.rank() < 3) continue;
        const Point y = coords_Of(next);
        const double e = dot(minus(y, a), side) - drift;
        if (d * e > 0.0 || d == e) continue;
        // Where the edge meets the course's plane, along the chord.
        const double t = d / (d - e);
        const Point at = {x[0] + t * (y[0] - x[0]), x[1] + t * (y[1] - x[1]), x[2] + t * (y[2] - x[2])};
        const double s = dot(minus(at, a), chord) / chord_Square;
        if (!(s > 1e-9 && s < 1.0 - 1e-9)) continue;
        const std::vector<Node*>& around = next->get_Neighbour_Nodes();
        const bool between_Ends = std::find(around.begin(), around.end(), lower) != around.end() &&
                                  std::find(around.begin(), around.end(), upper) != around.end();
        if (between_Ends && on_Rim(next) && distance(a, y) + distance(y, b) <= via_Post * (1.0 + 1e-9)) continue;
        // An edge between two posts side by side: the line runs through the
        // one that makes it shorter (ties to the node that comes first), not
        // through both. The ways are told by arc_Between, not by the chords
        // from the ends (on the cylinder of 24 those took the post a third
        // of an edge off the helix over the one a fifth off), nor by the
        // offsets from the course's plane, which a helix leaves away from
        // its middle (each post then took itself for the nearer one).
        if (alone_Fully_Held(held, next)) {
            const Point na = mean_Normal(lower), nb = mean_Normal(upper), nx = mean_Normal(node),
                        ny = mean_Normal(next);
            const double by_Post = arc_Between(a, na, x, nx) + arc_Between(x, nx, b, nb);
            const double by_Next = arc_Between(a, na, y, ny) + arc_Between(y, ny, b, nb);
            if (by_Next < by_Post || (by_Next == by_Post && comes_First(next, node))) continue;
        }
        return true;
    }
    return false;
}

// Whether the membrane triangles round an inner node unroll flat there:
// their angles at the node sum to a full turn (a cylinder's, a cone's).
bool unrolls_At(const Node* node) {
    double sum = 0.0;
    for (ElementBasis* element : const_cast<Node*>(node)->get_Neighbour_Elem_List()) {
        if (element->get_Element_Type() != kMembrane || element->get_Nodes().size() != 3) return false;
        std::vector<Point> others;
        for (const Node* corner : element->get_Nodes())
            if (corner != node) others.push_back(minus(coords_Of(corner), coords_Of(node)));
        if (others.size() != 2) return false;
        const double lengths = std::sqrt(dot(others[0], others[0]) * dot(others[1], others[1]));
        if (!(lengths > 0.0)) return false;
        sum += std::acos(std::max(-1.0, std::min(1.0, dot(others[0], others[1]) / lengths)));
    }
    return std::fabs(sum - 2.0 * M_PI) < 1e-9;
}

// How far the plane of a line's course (through `a`, unit normal `side`)
// stands off the line's geodesic beside `node`, along `side`. The plane holds
// the surface normal at the node, and it meets the geodesic there only where
// the surface bends alike all along the line (a sphere's great circle, a
// helix at its middle); towards a helix's ends it drifts off by up to a
// quarter of an edge, and a post on one side of the helix was taken for one
// on the other (two posts side by side, the helix between them over the
// cylinder of 24, taken to pass both on one side; of two on one side, the
// nearer taken to stand across the helix from the other). Where the surface
// unrolls round the node, the distances over it from the line's ends
// (`from_Lower`, `from_Upper`, `span` between the ends) set each node's
// distance from the geodesic as in the plane it unrolls into; the nodes up
// to two edges from `node` that stand more than an edge off the geodesic
// (on the side their offset from the plane tells) give the drift. Zero
// elsewhere, or where no node is so far off.
double course_Drift(const Node* node, const Point& a, const Point& side, const NodeDistances& from_Lower,
                    const NodeDistances& from_Upper, double span, double edge) {
    if (!(span > 0.0) || !unrolls_At(node)) return 0.0;
    std::unordered_set<const Node*> ring = {node};
    for (Node* next : const_cast<Node*>(node)->get_Neighbour_Nodes())
        for (Node* far : next->get_Neighbour_Nodes()) ring.insert(far);
    double sum = 0.0;
    int count = 0;
    for (const Node* y : ring) {
        auto p = from_Lower.find(y), q = from_Upper.find(y);
        if (p == from_Lower.end() || q == from_Upper.end()) continue;
        const double along = (p->second * p->second - q->second * q->second + span * span) / (2.0 * span);
        const double off_Geodesic = root(p->second * p->second - along * along);
        const double off_Plane = dot(minus(coords_Of(y), a), side);
        if (off_Geodesic < edge || std::fabs(off_Plane) < 0.5 * edge) continue;
        sum += off_Plane - std::copysign(off_Geodesic, off_Plane);
        ++count;
    }
    return count > 0 ? sum / count : 0.0;
}

// The path of a line laid through the nodes held in some axes (not on a held
// ridge: no held neighbour) that its course passes within a quarter of the
// mean edge length there. Such a node beside the path cannot get out of the
// line's way along the surface: held across the line, the form-finding steps
// draw the line's nodes across it and fold the triangles between (a great
// circle over the sphere cap of 24 x 24 squares through an inner node held
// in DISP_Y collapsed an element in step 2); held in DISP_Z at the cap's top,
// it is pushed aside in its plane and leaves the sphere (by 5.5 % of an edge
// on 12 x 12 squares). On the path, the node is a point of the line, which
// runs straight through it.
// The course is the plane through the line's ends that holds the surface
// normal at the node (the plane of a great circle on a sphere, of a helix's
// chord at its middle on a cylinder); nodes between its ends along the chord
// count, on the side of the surface the path runs over (a traced path may
// run three columns off the course). The path runs from `lower` (its end that comes
// first in (x, y, z) order) through those nodes in their order along the
// chord, each leg by least_Held_Path. Empty where the path is kept.
// `posts`, where given: the nodes held in every direction laid on the path.
std::vector<Node*> through_Held_On_Course(const std::vector<Node*>& path,
                                          const std::map<const Node*, Held>& held, int* posts = nullptr) {
    if (posts) *posts = 0;
    if (path.size() < 3) return {};
    // An end whose neighbours are all held rim nodes (a corner of the held
    // rim whose one triangle joins it to two rim nodes) is left
    // through the one of them the path takes: the line runs on from there,
    // and so does its course (from the corner itself, the course of a helix
    // over the cylinder of 12 ran through a post the line then passed
    // 0.4 of an edge off, and the line, laid through it, took the worse rim
    // node, 2.6 % over its helix where 1.4 % is the least it can be).
    const auto cornered = [&held](const Node* end) {
        for (const Node* next : const_cast<Node*>(end)->get_Neighbour_Nodes()) {
            if (next == end) continue;
            auto it = held.find(next);
            if (it == held.end() || it->second.rank() < 3 || !on_Rim(next)) return false;
        }
        return true;
    };
    size_t first = 0, last = path.size() - 1;
    if (cornered(path.front())) first = 1;
    if (cornered(path.back())) last -= 1;
    if (last < first + 2) return {};
    Node* lower = path[first];
    Node* upper = path[last];
    const Point a = coords_Of(lower);
    const Point chord = minus(coords_Of(upper), a);
    const double chord_Square = dot(chord, chord);
    if (!(chord_Square > 0.0)) return {};
    const auto unit = [](Point v) {
        const double length = std::sqrt(dot(v, v));
        if (length > 0.0)
            for (double& c : v) c /= length;
        return v;
    };
    const std::unordered_set<const Node*> on_Path(path.begin(), path.end());
    std::vector<std::pair<double, Node*>> stops;  // (place along the chord, node)
    std::unordered_set<const Node*> kept_Off;     // held nodes the path passes beside
    NodeDistances from_Lower, from_Upper;         // over the surface, taken where a post needs them
    for (const auto& entry : held) {
        Node* node = const_cast<Node*>(entry.first);
        // A post the path runs through that the course passes farther off
        // than a stop is taken off the path below (the path up a column of
        // the cylinder of 24 through a post half an edge beside the helix
        // kept the line 0.77 % over it).
        const bool on = on_Path.count(node) > 0;
        if (on && !alone_Fully_Held(held, node)) continue;
        if (!partly_Held(held, node) && !alone_Fully_Held(held, node)) continue;
        if (!partly_Held_Neighbours(held, node).empty()) continue;
        const Point x = coords_Of(node);
        const double s = dot(minus(x, a), chord) / chord_Square;
        if (s <= 0.0 || s >= 1.0) continue;
        // On the side of the surface the path runs over (not on the
        // far side of a closed one): within a quarter of the chord of
        // a node of the path; a post, within an edge and a half on a short
        // line too (a helix over two squares of the cylinder of 12 through
        // it, which the path went round).
        double near = 1e300;
        for (const Node* p : path) near = std::min(near, distance(x, coords_Of(p)));
        double longest = 0.0;
        for (Node* next : node->get_Neighbour_Nodes()) longest = std::max(longest, distance(x, coords_Of(next)));
        if (near > 0.25 * std::sqrt(chord_Square) && !(alone_Fully_Held(held, node) && near < 1.5 * longest)) continue;
        Point normal = {0.0, 0.0, 0.0};
        for (ElementBasis* face : node->get_Neighbour_Elem_List()) {
            if (face->get_Element_Type() != kMembrane) continue;
            const std::vector<Node*>& corners = face->get_Nodes();
            if (corners.size() < 3) continue;
            const Point c0 = coords_Of(corners[0]);
            Point n = cross(minus(coords_Of(corners[1]), c0), minus(coords_Of(corners[2]), c0));
            if (dot(n, normal) < 0.0)
                for (double& c : n) c = -c;
            for (int i = 0; i < 3; ++i) normal[i] += n[i];
        }
        normal = unit(normal);
        double edges = 0.0;
        int count = 0;
        for (Node* next : node->get_Neighbour_Nodes())
            if (next != node) {
                edges += distance(x, coords_Of(next));
                ++count;
            }
        if (count == 0 || !(dot(normal, normal) > 0.0)) continue;
        const Point side = unit(cross(chord, normal));
        if (!(dot(side, side) > 0.0)) continue;
        const double edge = edges / count;
        // A post is judged by the geodesic beside it (see course_Drift).
        double drift = 0.0;
        if (alone_Fully_Held(held, node)) {
            if (from_Lower.empty()) {
                from_Lower = distances_Short_Of(lower, {});
                from_Upper = distances_Short_Of(upper, {});
            }
            auto to_Upper = from_Lower.find(upper);
            if (to_Upper != from_Lower.end())
                drift = course_Drift(node, a, side, from_Lower, from_Upper, to_Upper->second, edge);
        }
        const Point a_Course = {a[0] + drift * side[0], a[1] + drift * side[1], a[2] + drift * side[2]};
        const double off = dot(minus(x, a_Course), side);
        if (alone_Fully_Held(held, node) &&
            course_Crosses_Held_Edge(node, lower, upper, a, chord, side, held, drift)) {
            if (!on) stops.push_back({s, node});
            continue;
        }
        // A node whose holds leave it no way across the course along the
        // surface (held in DISP_X DISP_Y at a sphere cap's top) stays where
        // it is: a line through it runs off its course by the node's offset
        // all the way, longer by about off^2 / 2 (1 / s + 1 / (1 - s)) / |chord|
        // (0.1 % over the great circle on the cap of 12 x 12 squares, 0.2 of
        // an edge off). Where that passes a ten-thousandth of the chord, the
        // line passes the node instead.
        const double across = std::sqrt(std::max(0.0, 1.0 - std::pow(entry.second.blocked(side), 2)));
        const bool pinned_Off = across < kSlopeAgainstHolds &&
                                off * off / 2.0 * (1.0 / s + 1.0 / (1.0 - s)) > 1e-4 * chord_Square;
        if (std::fabs(off) <= 0.25 * edge && !pinned_Off) {
            if (!on) stops.push_back({s, node});
            continue;
        }
        if (std::fabs(off) > edge) continue;
        // A post with another post beside it nearer the course on its side
        // is shielded by that one, which the line passes instead (a free
        // neighbour of the farther one, level with it, took the line round
        // the far side of both: 0.8 % over its helix on the cylinder of 36).
        if (alone_Fully_Held(held, node)) {
            bool shielded = false;
            for (Node* next : node->get_Neighbour_Nodes()) {
                if (next == node || !alone_Fully_Held(held, next)) continue;
                const double e = dot(minus(coords_Of(next), a_Course), side);
                shielded = shielded || (off * e > 0.0 && std::fabs(e) < std::fabs(off));
            }
            if (shielded) continue;
        }
        // Beside the course, within an edge of it: where the path passes the
        // node on its far side, the steps would sweep the line across it; on
        // the course's side but farther off, the nodes between onto it.
        const Node* beside = beside_On_Course_Side(path, node, a_Course, chord, side, held, on);
        if (!beside) continue;
        stops.push_back({dot(minus(coords_Of(beside), a), chord) / chord_Square, const_cast<Node*>(beside)});
        kept_Off.insert(node);
    }
    if (stops.empty()) return {};
    std::sort(stops.begin(), stops.end(), [](const auto& p, const auto& q) {
        return p.first != q.first ? p.first < q.first : comes_First(p.second, q.second);
    });
    std::vector<Node*> ways;
    for (const auto& stop : stops) ways.push_back(stop.second);
    ways.push_back(upper);
    // Nodes held in every direction that no stop names: a leg kept off them
    // where it can be (a leg to a post beside a held rim tied with one over
    // the rim's node, which the line cannot be shortened over).
    std::unordered_set<const Node*> fixed;
    for (const auto& entry : held)
        if (entry.second.rank() >= 3) fixed.insert(entry.first);
    for (const auto& stop : stops) fixed.erase(stop.second);
    const auto laid_Over = [&](const std::vector<Node*>& over) {
        std::vector<Node*> laid = {lower};
        for (Node* next : over) {
            std::vector<Node*> leg = least_Held_Path(laid.back(), next, {});
            if (leg.empty()) return std::vector<Node*>{};
            if (std::any_of(leg.begin() + 1, leg.end() - 1, [&fixed](const Node* n) { return fixed.count(n) > 0; })) {
                // Still by the edges nearest the leg's chord: by their lengths
                // alone, the routes over a grid's squares tie, and the one found
                // first ran as an L along two sides of the leg, on the far side
                // of a post the line passes (a helix over the cylinder of 36
                // kept 0.05 % over it). Round a post on the leg's chord, on the
                // side of the line's course, told by how much longer the way
                // between the line's ends through a node is (a leg round the
                // far side of a post beside the helix over the cylinder of 12
                // kept the line 0.2 % over it).
                if (from_Lower.empty()) {
                    from_Lower = distances_Short_Of(lower, {});
                    from_Upper = distances_Short_Of(upper, {});
                }
                auto to_Upper = from_Lower.find(upper);
                const double span = to_Upper == from_Lower.end() ? 0.0 : to_Upper->second;
                const auto off_Course = [&](const Node* n) {
                    auto p = from_Lower.find(n), q = from_Upper.find(n);
                    return p == from_Lower.end() || q == from_Upper.end() ? 0.0
                                                                          : std::max(0.0, p->second + q->second - span);
                };
                std::vector<Node*> off = least_Held_Path(laid.back(), next, {}, fixed, off_Course);
                if (off.empty())
                    off = shortest_Route(laid.back(), next, fixed, [](const Node*, const Node*) { return false; });
                if (!off.empty()) leg = std::move(off);
            }
            laid.insert(laid.end(), leg.begin() + 1, leg.end());
        }
        return without_Detours(laid);
    };
    const auto misses_Stop = [&stops](const std::vector<Node*>& laid) {
        for (const auto& stop : stops)
            if (std::find(laid.begin(), laid.end(), stop.second) == laid.end()) return true;
        return false;
    };
    std::vector<Node*> out = laid_Over(ways);
    if (out.empty()) return {};
    // A stop whose legs come in and go out over two edges of one triangle is
    // cut off the path as a detour (the path then takes the triangle's third
    // edge beside the node). A node with four edges, the squares round it cut
    // alternately, on a course along the squares' diagonals (a great circle
    // over the sphere cap of 24 x 24 squares from (24, 17) to (17, 24)
    // through node (19, 22) held in DISP_X DISP_Z): every shortest leg in and
    // out turns there, the path passed beside the node, and the steps drew
    // the triangle between it and the path flat ("has collapsed", 255). Such
    // a stop is passed over two of its free neighbours that share no
    // triangle, the pair that leaves the path shortest. Only a node held in
    // some directions: a post (held in every direction), or a free node the
    // line is laid through beside one, cut off so is left to the handling of
    // posts (laid over the free neighbours of the node beside two posts side
    // by side on the cylinder of 12, the line wandered off its course, 17 %
    // long).
    for (size_t k = 0; k < stops.size() && misses_Stop(out); ++k) {
        Node* stop = stops[k].second;
        if (std::find(out.begin(), out.end(), stop) != out.end()) continue;
        const auto holds = held.find(stop);
        if (holds == held.end() || holds->second.rank() >= 3) return {};
        std::vector<Node*> best;
        double shortest = 0.0;
        for (Node* in : stop->get_Neighbour_Nodes())
            for (Node* on : stop->get_Neighbour_Nodes()) {
                if (in == on || in == stop || on == stop || held.count(in) || held.count(on)) continue;
                std::vector<Node*> over;
                for (size_t w = 0; w < ways.size(); ++w) {
                    if (ways[w] == stop) over.push_back(in);
                    over.push_back(ways[w]);
                    if (ways[w] == stop) over.push_back(on);
                }
                std::vector<Node*> laid = laid_Over(over);
                if (laid.empty() || std::find(laid.begin(), laid.end(), stop) == laid.end()) continue;
                const double length = path_Length(laid);
                if (best.empty() || length < shortest) {
                    best = std::move(laid);
                    shortest = length;
                }
            }
        if (best.empty()) return {};
        out = std::move(best);
        for (size_t w = 0; w < ways.size(); ++w)
            if (ways[w] == stop) {
                std::vector<Node*> kept;
                for (size_t j = 1; j + 1 < out.size(); ++j)
                    if (out[j] == stop) kept = {out[j - 1], out[j], out[j + 1]};
                if (kept.size() == 3) {
                    ways[w] = kept[2];
                    ways.insert(ways.begin() + static_cast<long>(w), kept.begin(), kept.begin() + 2);
                }
                break;
            }
    }
    std::vector<Node*> whole(path.begin(), path.begin() + static_cast<long>(first));
    whole.insert(whole.end(), out.begin(), out.end());
    whole.insert(whole.end(), path.begin() + static_cast<long>(last) + 1, path.end());
    out = without_Detours(whole);
    if (misses_Stop(out)) return {};
    for (const Node* node : out)
        if (kept_Off.count(node)) return {};
    if (posts)
        for (const auto& stop : stops)
            if (alone_Fully_Held(held, stop.second)) ++*posts;
    return out;
}

// The path of a line taken off the edges of the other lines' paths. Two
// lines that cross run through one point; paths that share an edge would
// hold both lines on both of its nodes, and each line would bend there
// towards the other (two helices crossing on a quarter cylinder of 48 x 48
// squares, their paths sharing two edges, came out 0.24 % long). Every run
// of shared edges is replaced by the shortest routes over the triangles to
// and from one node of the run, where the line then crosses the lines it
// ran along, keeping off their other nodes: the node nearest the middle of
// the run (the traced paths of two crossing lines run together on both
// sides of their crossing), the next nearest where no route gets there. A
// route that keeps off those lines altogether (round the end of a line that
// stops on the run) is taken where it is no longer. The runs are taken in
// the order of the path from its end that comes first in (x, y, z) order,
// ties to the node met first, so that a line and its reverse keep the same
// path. The routes run along no edge of another line and over no node held
// in every direction; a run that no route avoids stays.
std::vector<Node*> off_Shared_Edges(std::vector<Node*> path, bool from_Lower,
                                    const std::vector<std::vector<Node*>>& others,
                                    const std::map<const Node*, Held>& held) {
    std::map<EdgeKey, std::vector<size_t>> lines_Of_Edge;
    for (size_t l = 0; l < others.size(); ++l)
        for (size_t j = 1; j < others[l].size(); ++j)
            lines_Of_Edge[edge_Key(others[l][j - 1], others[l][j])].push_back(l);
    if (lines_Of_Edge.empty()) return path;
    const std::map<EdgeKey, std::vector<size_t>>& closed = lines_Of_Edge;  // the edges no route runs along
    std::unordered_set<const Node*> fixed;
    for (const auto& entry : held)
        if (entry.second.rank() >= 3) fixed.insert(entry.first);
    auto shared = [&](size_t j) { return closed.count(edge_Key(path[j], path[j + 1])) > 0; };

    if (!from_Lower) std::reverse(path.begin(), path.end());
    size_t start = 0;  // runs before it stay
    while (path.size() > 1) {
        size_t j = start;
        while (j + 1 < path.size() && !shared(j)) ++j;
        if (j + 1 >= path.size()) break;
        size_t m = j;  // the run: path[j] ... path[m + 1]
        while (m + 2 < path.size() && shared(m + 1)) ++m;
        std::unordered_set<const Node*> blocked = fixed;
        for (size_t i = j; i <= m; ++i)
            for (size_t l : lines_Of_Edge.at(edge_Key(path[i], path[i + 1])))
                blocked.insert(others[l].begin(), others[l].end());
        // The route from path[a] to path[b] that keeps off the lines of the
        // run and the rest of the path (but path[b]); path[a] and path[b]
        // where they are the same node.
        auto route = [&](size_t a, size_t b, const std::vector<Node*>& taken) {
            if (a == b) return std::vector<Node*>{path[a]};
            std::unordered_set<const Node*> avoid = blocked;
            avoid.insert(taken.begin(), taken.end());
            for (size_t i = 0; i < path.size(); ++i)
                if (i < a || i > b) avoid.insert(path[i]);
            avoid.erase(path[a]);
            return shortest_Route(path[a], path[b], avoid,
                                  [&closed](const Node* x, const Node* y) { return closed.count(edge_Key(x, y)) > 0; });
        };
        // The path with path[a] ... path[b] replaced by the routes from
        // path[a] to `via` and from `via` to path[b] (`via` a node of the
        // run, or none); empty where there is no such route.
        auto replaced = [&](size_t a, size_t b, size_t via, bool crossing) {
            std::vector<Node*> first = route(a, crossing ? via : b, {}), second;
            if (crossing && !first.empty()) second = route(via, b, std::vector<Node*>(first.begin(), first.end() - 1));
            if (first.empty() || (crossing && second.empty())) return std::vector<Node*>{};
            std::vector<Node*> out(path.begin(), path.begin() + static_cast<long>(a));
            out.insert(out.end(), first.begin(), first.end());
            if (crossing) out.insert(out.end(), second.begin() + 1, second.end());
            out.insert(out.end(), path.begin() + static_cast<long>(b) + 1, path.end());
            return out;
        };
        const size_t a = j > 0 ? j - 1 : j, b = m + 2 < path.size() ? m + 2 : m + 1;
        // The crossing node: the run's middle first. A path's end on the run
        // is where it meets the other lines.
        std::vector<double> along(1, 0.0);
        for (size_t i = j; i <= m; ++i)
            along.push_back(along.back() + distance(coords_Of(path[i]), coords_Of(path[i + 1])));
        std::vector<size_t> vias;
        for (size_t i = j; i <= m + 1; ++i)
            if ((a < j || i == j) && (b > m + 1 || i == m + 1)) vias.push_back(i);
        std::stable_sort(vias.begin(), vias.end(), [&](size_t x, size_t y) {
            return std::fabs(along[x - j] - 0.5 * along.back()) < std::fabs(along[y - j] - 0.5 * along.back());
        });
        std::vector<Node*> best;
        for (size_t via : vias) {
            best = replaced(a, b, via, true);
            if (!best.empty()) break;
        }
        // Where it keeps off them (round the end of a line that stops on the
        // run) no longer than through them, it passes beside them.
        if (a < j && b > m + 1) {
            std::vector<Node*> beside = replaced(a, b, a, false);
            if (!beside.empty() && (best.empty() || !(path_Length(best) < path_Length(beside))))
                best = std::move(beside);
        }
        if (best.empty()) {
            start = m + 1;
            continue;
        }
        start = j > 0 ? j - 1 : 0;
        path = std::move(best);
    }
    if (!from_Lower) std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

// The descent from one end down the distance field of the other follows the
// field where it is steep and wanders where it is flat near the target: from
// a rim node it may step onto the held rim beside the other end. Tracing from
// both ends and keeping the better path by the path alone gives the same line
// whichever end the input names first.
std::vector<std::string> AnalysisFormfinding::trace_Geodesic_Line(int k) {
    Node* first = line_End_Nodes(k, 0);
    Node* last = line_End_Nodes(k, 1);
    const bool first_Lower = comes_First(first, last);
    const std::map<const Node*, Held> held = held_Nodes(comp_Case);
    // The lines traced before it: those that have a path.
    std::vector<std::vector<Node*>> before;
    std::set<std::pair<const Node*, const Node*>> taken_Edges;
    for (int e = 0; e < num_Geo; ++e) {
        if (e == k || line_Nodes[e].empty()) continue;
        before.push_back(line_Nodes[e]);
        for (size_t j = 1; j < line_Nodes[e].size(); ++j)
            taken_Edges.insert(edge_Key(line_Nodes[e][j - 1], line_Nodes[e][j]));
    }
    // The nodes held in every direction: a line cannot slide over them.
    std::unordered_set<const Node*> fixed;
    for (const auto& entry : held)
        if (entry.second.rank() >= 3) fixed.insert(entry.first);
    // The nodes where three held ridges or more meet (a roof's apex): held
    // in some axes, they slide along no ridge, and a line through one runs
    // off its geodesic, which passes beside it crossing the ridges (over the
    // roof of 24 x 24 squares a line traced over the apex came out 3.4 %
    // long). The free traces keep off them too, and a trace over one gives
    // way to a free one of any length.
    // A node that its holds let slide along one of its ridges (where a held
    // row meets a level ridge held in z) is no such node: a line crossing
    // there slides along that ridge.
    std::unordered_set<const Node*> junctions;
    for (const auto& entry : held) {
        if (!partly_Held(held, entry.first)) continue;
        const std::vector<Node*> around = partly_Held_Neighbours(held, entry.first);
        const std::unordered_set<const Node*> ridge(around.begin(), around.end());
        if (ridge.size() < 3 || entry.first == first || entry.first == last) continue;
        // Held neighbours that share an edge lie on one arm (beside a held
        // cross, a diagonal of the mesh joins the row's node to the ridge's):
        // three arms or more make the node a meeting of ridges.
        std::vector<const Node*> arm_Of(ridge.begin(), ridge.end());
        std::unordered_map<const Node*, const Node*> root;
        for (const Node* r : arm_Of) root[r] = r;
        const std::function<const Node*(const Node*)> find = [&](const Node* r) {
            return root[r] == r ? r : root[r] = find(root[r]);
        };
        for (const Node* r : arm_Of)
            for (const Node* q : const_cast<Node*>(r)->get_Neighbour_Nodes())
                if (q != r && ridge.count(q)) root[find(r)] = find(q);
        std::unordered_set<const Node*> arms;
        for (const Node* r : arm_Of) arms.insert(find(r));
        if (arms.size() < 3) continue;
        const Point x = coords_Of(entry.first);
        const bool slides = std::any_of(ridge.begin(), ridge.end(), [&](const Node* next) {
            const Point y = coords_Of(next);
            const Point t = {y[0] - x[0], y[1] - x[1], y[2] - x[2]};
            const double length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
            return length > 0.0 && entry.second.blocked({t[0] / length, t[1] / length, t[2] / length}) <
                                       kSlopeAgainstHolds;
        });
        if (!slides) junctions.insert(entry.first);
    }
    fixed.insert(junctions.begin(), junctions.end());
    std::vector<std::string> warnings, forward_Warnings, backward_Warnings, free_Forward_Warnings,
        free_Backward_Warnings;
    approximate_Geodesic_Distances(k, last, &warnings);
    std::vector<Node*> forward = trace_Down_Distances(k, first, last, forward_Warnings);
    std::vector<Node*> free_Forward = trace_Down_Distances(k, first, last, free_Forward_Warnings, fixed);
    approximate_Geodesic_Distances(k, first, nullptr);
    std::vector<Node*> backward = trace_Down_Distances(k, last, first, backward_Warnings);
    std::vector<Node*> free_Backward = trace_Down_Distances(k, last, first, free_Backward_Warnings, fixed);
    std::reverse(backward.begin(), backward.end());
    std::reverse(free_Backward.begin(), free_Backward.end());
    const TracedPath a =
        traced_Path(std::move(forward), std::move(forward_Warnings), first, last, first_Lower, held, taken_Edges);
    const TracedPath b =
        traced_Path(std::move(backward), std::move(backward_Warnings), first, last, !first_Lower, held, taken_Edges);
    // Where neither trace gets through, the line ends where the trace from
    // its first node stopped, as it is written.
    const TracedPath* kept = b.reaches && better(b, a) ? &b : &a;
    // Where the descent steps onto a held node beside an equal step onto a
    // free one (a staircase of edges ending along a held rim), the traces
    // that keep off held nodes give a path no longer that the line can
    // straighten. A path along a held edge that is shorter than any path off
    // it (a line from one node of the edge to another) stays, where it runs
    // straight (see below).
    const TracedPath c = traced_Path(std::move(free_Forward), std::move(free_Forward_Warnings), first, last,
                                     first_Lower, held, taken_Edges);
    const TracedPath d = traced_Path(std::move(free_Backward), std::move(free_Backward_Warnings), first, last,
                                     !first_Lower, held, taken_Edges);
    if (kept->fixed > 0) {
        const double length = path_Length(kept->nodes) * (1.0 + 1e-9);
        const TracedPath* off = nullptr;
        for (const TracedPath* t : {&c, &d})
            if (t->reaches && t->fixed == 0 && path_Length(t->nodes) <= length && (!off || better(*t, *off))) off = t;
        if (off) kept = off;
    }
    // An end whose every neighbour is held takes one held node whatever the
    // path, and no trace kept off held nodes leaves it. Among paths of equal
    // length (a staircase of edges at 45 degrees) the descent may run on along
    // the held rim before it turns in, and of two traces that each take one
    // held neighbour it keeps either, not the one the line is shortest from.
    // The path then steps from such an end onto the held neighbour of the
    // least estimated length to the other end (by the distance field from
    // each held neighbour there), keeps off held nodes from there, and steps
    // onto the other end's held neighbour last; where that is no longer than
    // the trace kept and runs over no more held nodes, it replaces it.
    const TracedPath* held_Ends = nullptr;
    TracedPath up_Path, down_Path;
    Node* lower = first_Lower ? first : last;
    Node* upper = first_Lower ? last : first;
    const std::vector<Node*> from = first_Steps(lower, fixed), to = first_Steps(upper, fixed);
    if (kept->reaches && kept->fixed > 0 && (from.front() != lower || to.front() != upper)) {
        double least = 1e100;
        Node* a = nullptr;
        Node* b = nullptr;
        for (Node* t : to) {
            approximate_Geodesic_Distances(k, t, nullptr);
            for (Node* s : from) {
                const int i = node_Index(s);
                if (i < 0) continue;
                const double estimate = distance(coords_Of(lower), coords_Of(s)) + node_Distances[i] +
                                        distance(coords_Of(t), coords_Of(upper));
                if (estimate < least) {
                    least = estimate;
                    a = s;
                    b = t;
                }
            }
        }
        if (a && b) {
            // The whole path from NODE_I to NODE_J through a trace from a to b.
            const auto whole = [&](std::vector<Node*> path) {
                if (a != lower) path.insert(path.begin(), lower);
                if (b != upper) path.push_back(upper);
                if (!first_Lower) std::reverse(path.begin(), path.end());
                return path;
            };
            std::vector<std::string> up_Warnings, down_Warnings;
            approximate_Geodesic_Distances(k, b, nullptr);
            std::vector<Node*> up = trace_Down_Distances(k, a, b, up_Warnings, fixed);
            approximate_Geodesic_Distances(k, a, nullptr);
            std::vector<Node*> down = trace_Down_Distances(k, b, a, down_Warnings, fixed);
            std::reverse(down.begin(), down.end());
            up_Path = traced_Path(whole(std::move(up)), std::move(up_Warnings), first, last, true, held, taken_Edges);
            down_Path =
                traced_Path(whole(std::move(down)), std::move(down_Warnings), first, last, false, held, taken_Edges);
            held_Ends = better(down_Path, up_Path) ? &down_Path : &up_Path;
        }
    }
    if (held_Ends && held_Ends->reaches && held_Ends->fixed <= kept->fixed &&
        path_Length(held_Ends->nodes) <= path_Length(kept->nodes) * (1.0 + 1e-9))
        kept = held_Ends;
    // A line that must cross a line of nodes held in every direction
    // crosses it at one of those nodes, and the descent may take
    // any: it follows the distances over the whole membrane, straight across
    // the held line. The path runs instead over the held nodes whose
    // distances from one to the next, over paths that pass no other, sum
    // least, where it differs from the one kept in the held nodes it takes.
    std::unordered_set<const Node*> stuck;
    for (const auto& entry : held)
        if (entry.second.rank() >= 3) stuck.insert(entry.first);
    const auto stuck_On = [&stuck](const std::vector<Node*>& nodes) {
        std::vector<const Node*> out;
        for (size_t j = 1; j + 1 < nodes.size(); ++j)
            if (stuck.count(nodes[j])) out.push_back(nodes[j]);
        return out;
    };
    TracedPath through_Stuck;
    // A path along held edges alone (every inner node held), shorter than
    // any off them, stays.
    if (kept->reaches && !stuck_On(kept->nodes).empty() && stuck_On(kept->nodes).size() + 2 < kept->nodes.size()) {
        std::vector<Node*> path = least_Held_Path(lower, upper, stuck);
        if (!first_Lower) std::reverse(path.begin(), path.end());
        if (!path.empty() && stuck_On(path) != stuck_On(kept->nodes)) {
            through_Stuck = traced_Path(std::move(path), {}, first, last, true, held, taken_Edges);
            if (through_Stuck.reaches) kept = &through_Stuck;
        }
    }
    // A path that still turns at a node held in every direction (round the
    // corner of a held rim, from a rim node beside it to the one on its other
    // side) cannot be shortened there and cuts nothing off: a trace off held
    // nodes of any length replaces it (see bends_At_Held), unless it winds
    // round another node held so (see held_Between).
    if (kept->reaches && kept->fixed > 0 && bends_At_Held(kept->nodes, fixed)) {
        const TracedPath* off = nullptr;
        for (const TracedPath* t : {&c, &d})
            if (t->reaches && t->fixed == 0 && !held_Between(kept->nodes, t->nodes, fixed) &&
                (!off || better(*t, *off)))
                off = t;
        if (off) kept = off;
    }
    const auto over_Junction = [&junctions](const TracedPath& t) {
        return t.nodes.size() > 2 && std::any_of(t.nodes.begin() + 1, t.nodes.end() - 1,
                                                 [&junctions](const Node* node) { return junctions.count(node) > 0; });
    };
    if (over_Junction(*kept)) {
        const TracedPath* off = nullptr;
        for (const TracedPath* t : {&c, &d})
            if (t->reaches && !over_Junction(*t) && (!off || better(*t, *off))) off = t;
        if (off) kept = off;
    }
    // The path `kept` laid anew by `relay` (from its end that comes first in
    // (x, y, z) order; empty where it keeps its path) into `into`, which is
    // kept where it reaches over no more nodes held in every direction.
    // A relay may lay the path on nodes held in every direction on purpose
    // (`posts`: see through_Held_On_Course); those count for it.
    int posts = 0;
    const auto relaid = [&](TracedPath& into, const auto& relay) {
        std::vector<Node*> path = kept->nodes;
        if (!first_Lower) std::reverse(path.begin(), path.end());
        posts = 0;
        path = relay(path);
        if (path.empty()) return;
        if (!first_Lower) std::reverse(path.begin(), path.end());
        into = traced_Path(std::move(path), {}, first, last, true, held, taken_Edges);
        if (into.reaches && into.fixed <= kept->fixed + posts) kept = &into;
    };
    // Across a held ridge once, where the line crosses it straight. A line
    // that runs over nodes held in every direction (from a corner of the
    // held rim, whose neighbours are all held) keeps the path laid for them.
    TracedPath across_Once;
    if (kept->reaches && kept->fixed == 0)
        relaid(across_Once, [&](const std::vector<Node*>& path) { return across_Held_Ridge_Once(path, held); });
    // Through a node held in some axes that the line's course passes (see
    // through_Held_On_Course).
    TracedPath through_Held;
    if (kept->reaches)
        relaid(through_Held, [&](const std::vector<Node*>& path) { return through_Held_On_Course(path, held, &posts); });
    warnings.insert(warnings.end(), kept->warnings.begin(), kept->warnings.end());
    // Off the paths of the lines before it and of the lines given node by
    // node, which keep their nodes.
    before.insert(before.end(), given_Line_Nodes.begin(), given_Line_Nodes.end());
    line_Nodes[k] = off_Shared_Edges(kept->nodes, first_Lower, before, held);
    return warnings;
}

void AnalysisFormfinding::append_Given_Geodesic_Lines() {
    const int g = static_cast<int>(given_Line_Nodes.size());
    if (g == 0) return;
    const int old = num_Geo;
    num_Geo += g;
    line_Nodes.resize(static_cast<size_t>(old));
    NodeMatrix grown(static_cast<size_t>(num_Geo), 2);
    for (int k = 0; k < old; ++k) {
        grown(k, 0) = line_End_Nodes(k, 0);
        grown(k, 1) = line_End_Nodes(k, 1);
    }
    for (int i = 0; i < g; ++i) {
        const std::vector<Node*>& given = given_Line_Nodes[i];
        line_Nodes.push_back(given);
        grown(old + i, 0) = given.empty() ? nullptr : given.front();
        grown(old + i, 1) = given.empty() ? nullptr : given.back();
    }
    line_End_Nodes = grown;
}

namespace {

// Whether a node lies on the membrane's rim: one of its edges belongs to one
// membrane triangle alone.
bool on_Rim(const Node* node) {
    std::map<const Node*, int> edges;
    for (ElementBasis* element : const_cast<Node*>(node)->get_Neighbour_Elem_List()) {
        if (element->get_Element_Type() != kMembrane) continue;
        for (const Node* other : element->get_Nodes())
            if (other != node) ++edges[other];
    }
    return std::any_of(edges.begin(), edges.end(), [](const auto& entry) { return entry.second == 1; });
}

}  // namespace

// The held nodes a line runs over besides its ends: inner nodes of the
// membrane, or nodes of its rim (a line along a straight held rim).
void AnalysisFormfinding::warn_Held_Line_Nodes() {
    const std::map<const Node*, Held> held = held_Nodes(comp_Case);
    if (held.empty()) return;
    for (int k = 0; k < num_Geo; ++k) {
        const std::vector<Node*>& path = line_Nodes[k];
        std::vector<std::string> fixed, partly;
        int rim = 0;
        for (size_t j = 1; j + 1 < path.size(); ++j) {
            auto it = held.find(path[j]);
            if (it == held.end()) continue;
            const int rank = it->second.rank();
            if ((rank > 0 || it->second.direction_support) && on_Rim(path[j])) ++rim;
            const std::string id = std::to_string(path[j]->get_ID());
            if (rank >= 3)
                fixed.push_back(id);
            else if (rank > 0 || it->second.direction_support)
                partly.push_back(id + " (" + joined(it->second.names, ", ") + ")");
        }
        if (fixed.empty() && partly.empty()) continue;
        rWarning("Warning in AnalysisFormfinding::solve4GeodesicLines:");
        const int count = static_cast<int>(fixed.size() + partly.size());
        // A node held in some axes still slides (along the surface within
        // its free axes): the line is shortened, through where it can go.
        const std::string partly_Only = count == 1 ? "the line runs through it only where it can slide."
                                                   : "the line runs through them only where they can slide.";
        // Nodes of the rim are no inner nodes of the membrane: "3 inner nodes",
        // "2 nodes of the membrane's rim" or "1 inner node and 2 nodes of the
        // membrane's rim".
        const int inner = count - rim;
        std::string over;
        if (inner > 0) over = std::to_string(inner) + (inner == 1 ? " inner node" : " inner nodes");
        if (inner > 0 && rim > 0) over += " and ";
        if (rim > 0) over += std::to_string(rim) + (rim == 1 ? " node" : " nodes") + " of the membrane's rim";
        rWarning("Geodesic line %i runs over %s held by the Dirichlet conditions of LD-COM %i; %s", k + 1,
                 over.c_str(), comp_Case->get_ID(),
                 fixed.empty() ? partly_Only.c_str() : "the line is not shortened there.");
        if (!fixed.empty())
            rWarning("Held in every displacement direction, these cannot slide: nodes %s.",
                     joined(fixed, ", ").c_str());
        if (!partly.empty())
            rWarning("Held in some directions, these slide only partly: nodes %s.", joined(partly, ", ").c_str());
    }
}

// Computed lines keep off the edges of the other lines' paths (two lines
// that cross run through one point), but lines given node by node keep their
// nodes: where two of them run along the same edges, the trusses of both
// hold those nodes by the sum of their pulls, and each line bends there
// towards the other. The run says so, once for every such pair.
void AnalysisFormfinding::warn_Given_Lines_Sharing_Edges() {
    std::map<EdgeKey, std::vector<size_t>> lines_Of_Edge;
    for (size_t g = 0; g < given_Line_Nodes.size(); ++g)
        for (size_t j = 1; j < given_Line_Nodes[g].size(); ++j) {
            std::vector<size_t>& at = lines_Of_Edge[edge_Key(given_Line_Nodes[g][j - 1], given_Line_Nodes[g][j])];
            if (at.empty() || at.back() != g) at.push_back(g);
        }
    std::map<std::pair<size_t, size_t>, std::set<EdgeKey>> shared;
    for (const auto& entry : lines_Of_Edge)
        for (size_t a = 0; a < entry.second.size(); ++a)
            for (size_t b = a + 1; b < entry.second.size(); ++b)
                shared[{entry.second[a], entry.second[b]}].insert(entry.first);
    // A given line as the input names it: its number among the GEO_LINE
    // lines, in the order given, and its nodes.
    const auto named = [this](size_t g) {
        const int number = g < given_Line_Numbers.size() ? given_Line_Numbers[g] : static_cast<int>(g) + 1;
        std::vector<std::string> ids;
        for (const Node* node : given_Line_Nodes[g]) ids.push_back(std::to_string(node->get_ID()));
        return "GEO_LINE line " + std::to_string(number) + " (NODES = " + joined(ids, ", ") + ")";
    };
    for (const auto& entry : shared) {
        const std::vector<Node*>& first = given_Line_Nodes[entry.first.first];
        std::vector<std::string> nodes;
        for (size_t j = 1; j < first.size(); ++j) {
            if (!entry.second.count(edge_Key(first[j - 1], first[j]))) continue;
            for (const Node* node : {first[j - 1], first[j]}) {
                const std::string id = std::to_string(node->get_ID());
                if (nodes.empty() || nodes.back() != id) nodes.push_back(id);
            }
        }
        rWarning("Warning in AnalysisFormfinding::solve4GeodesicLines:");
        rWarning("%s and %s run along the same edges over nodes %s: lines given node by node keep their nodes, so both "
                 "lines are held there by the sum of their pulls and bend there. Give them without shared edges for "
                 "their own geodesics.",
                 named(entry.first.first).c_str(), named(entry.first.second).c_str(), joined(nodes, ", ").c_str());
    }
}

// ---------------------------------------------------------------- optimization

namespace {

// Barycentric weights (of a, b and c) of the point of the triangle
// (a, b, c) nearest to p, found by the region of the triangle's plane that p
// projects into (a corner, an edge or the inside).
std::array<double, 3> nearest_Weights(const Point& p, const Point& a, const Point& b, const Point& c) {
    const Point ab = minus(b, a), ac = minus(c, a), ap = minus(p, a);
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0.0 && d2 <= 0.0) return {1.0, 0.0, 0.0};
    const Point bp = minus(p, b);
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3) return {0.0, 1.0, 0.0};
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) {
        const double v = d1 / (d1 - d3);
        return {1.0 - v, v, 0.0};
    }
    const Point cp = minus(p, c);
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6) return {0.0, 0.0, 1.0};
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) {
        const double w = d2 / (d2 - d6);
        return {1.0 - w, 0.0, w};
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && d4 - d3 >= 0.0 && d5 - d6 >= 0.0) {
        const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return {0.0, 1.0 - w, w};
    }
    const double sum = va + vb + vc;
    if (!(sum > 0.0)) {  // no area: the nearest corner
        const double da = distance(p, a), db = distance(p, b), dc = distance(p, c);
        if (da <= db && da <= dc) return {1.0, 0.0, 0.0};
        return db <= dc ? std::array<double, 3>{0.0, 1.0, 0.0} : std::array<double, 3>{0.0, 0.0, 1.0};
    }
    return {va / sum, vb / sum, vc / sum};
}

Point weighted(const std::array<Point, 3>& x, const std::array<double, 3>& w) {
    Point q{};
    for (int i = 0; i < 3; ++i) q[i] = w[0] * x[0][i] + w[1] * x[1][i] + w[2] * x[2][i];
    return q;
}

// Triangles sorted into the cubes of a grid, for the distance of a point
// from the nearest of them.
class TriangleGrid {
public:
    TriangleGrid(const std::vector<std::array<Point, 3>>& triangles, double cell)
        : triangles(triangles), cell(cell > 0.0 ? cell : 1.0) {
        for (size_t t = 0; t < triangles.size(); ++t) {
            std::array<long, 3> lo{}, hi{};
            for (int i = 0; i < 3; ++i) {
                const double a = std::min({triangles[t][0][i], triangles[t][1][i], triangles[t][2][i]});
                const double b = std::max({triangles[t][0][i], triangles[t][1][i], triangles[t][2][i]});
                lo[i] = index(a);
                hi[i] = index(b);
                low[i] = t == 0 ? lo[i] : std::min(low[i], lo[i]);
                high[i] = t == 0 ? hi[i] : std::max(high[i], hi[i]);
            }
            for (long x = lo[0]; x <= hi[0]; ++x)
                for (long y = lo[1]; y <= hi[1]; ++y)
                    for (long z = lo[2]; z <= hi[2]; ++z) cells[{x, y, z}].push_back(t);
        }
    }

    struct Nearest {
        size_t triangle = 0;
        std::array<double, 3> weights{};
        double distance = -1.0;  // negative: no triangle
    };

    // Searches shells of cubes around p: once shell r is done, every triangle
    // that comes nearer than r cells has been seen.
    Nearest nearest(const Point& p) const {
        Nearest best;
        if (triangles.empty()) return best;
        const std::array<long, 3> at = {index(p[0]), index(p[1]), index(p[2])};
        long last = 0;
        for (int i = 0; i < 3; ++i) last = std::max({last, std::labs(at[i] - low[i]), std::labs(high[i] - at[i])});
        for (long r = 0; r <= last; ++r) {
            for (long x = at[0] - r; x <= at[0] + r; ++x)
                for (long y = at[1] - r; y <= at[1] + r; ++y)
                    for (long z = at[2] - r; z <= at[2] + r; ++z) {
                        if (std::max({std::labs(x - at[0]), std::labs(y - at[1]), std::labs(z - at[2])}) != r) continue;
                        auto it = cells.find({x, y, z});
                        if (it == cells.end()) continue;
                        for (size_t t : it->second) {
                            const std::array<Point, 3>& c = triangles[t];
                            const std::array<double, 3> w = nearest_Weights(p, c[0], c[1], c[2]);
                            const double d = distance(p, weighted(c, w));
                            if (std::isfinite(d) && (best.distance < 0.0 || d < best.distance)) best = {t, w, d};
                        }
                    }
            if (best.distance >= 0.0 && best.distance <= r * cell) break;
        }
        return best;
    }

private:
    long index(double v) const { return static_cast<long>(std::floor(v / cell)); }

    const std::vector<std::array<Point, 3>>& triangles;
    double cell;
    std::array<long, 3> low{}, high{};
    std::map<std::array<long, 3>, std::vector<size_t>> cells;
};

}  // namespace

// The membrane surface where the line optimization starts: its triangles at
// their positions then, and the directors of its nodes there (the sum of
// their triangles' unit normals). The inner line nodes slide on it, the
// elastic membranes measure their motion off it, and the warning of a
// surface that moved measures from it.
//
// Between its corners the surface is curved as the directors say: the
// point q of a flat triangle with the weights w_a is lifted by half the sum
// of w_a ((x_a - q) . n_a) n_a, x_a and n_a being the triangle's corners and
// their unit directors. On a surface of curvature k a flat triangle lies up
// to k h^2 / 8 inside the smooth surface through its corners, and a line
// whose nodes slide on the flat triangles comes out short. The whole sum
// overshoots the smooth surface by as much as the flat triangle falls
// short of it (to second order in h); half of it is exact to that order.
// A flat mesh stays flat, and at a corner the point is the corner.
//
// The normal at a point is the sum of its corners' unit directors with the
// weights w_a, made unit. A corner that the supports hold in every direction takes the triangle's
// own normal instead: it slides nowhere and takes no director (as at a
// cushion's rim, where roof and floor meet). A corner whose director and
// the triangle's normal differ by more than kCrease (a ridge or fold of the
// surface, which the curving would round off) adds nothing to the lift.
struct LineSurface {
    std::vector<std::array<Point, 3>> triangles;
    std::vector<std::array<Node*, 3>> corners;
    std::vector<std::array<Point, 3>> corner_Normals;  // unit
    std::vector<std::array<bool, 3>> corner_Curved;    // the corner adds to the lift
    std::map<const Node*, ElementBasis::Vector3> directors;
    // The unit normals of the triangles at each corner node.
    std::map<const Node*, std::vector<Point>> corner_Faces;
    // Each corner node's position where the optimization starts, and the
    // mean edge length of its triangles there (the measure of its motion).
    std::map<const Node*, Point> starts;
    std::map<const Node*, double> sizes;
    std::unique_ptr<TriangleGrid> grid;

    // `start` gives a node's position where the optimization starts, false
    // for a node outside the domain's list.
    LineSurface(const std::vector<ElementBasis*>& membranes, const std::function<bool(Node*, Point&)>& start,
                const std::function<bool(const Node*)>& held) {
        double edges = 0.0;
        std::map<const Node*, int> count;
        std::vector<std::array<Point, 3>> faces;
        for (ElementBasis* element : membranes) {
            const std::vector<Node*>& nodes = element->get_Nodes();
            if (nodes.size() != 3) continue;
            std::array<Point, 3> x{};
            bool known = true;
            for (size_t a = 0; known && a < 3; ++a) known = start(nodes[a], x[a]);
            if (!known) continue;
            triangles.push_back(x);
            corners.push_back({nodes[0], nodes[1], nodes[2]});
            const double edge = (distance(x[0], x[1]) + distance(x[1], x[2]) + distance(x[2], x[0])) / 3.0;
            edges += edge;
            for (size_t a = 0; a < 3; ++a) {
                starts[nodes[a]] = x[a];
                sizes[nodes[a]] += edge;
                ++count[nodes[a]];
            }
            std::array<Point, 3> face{};
            for (size_t a = 0; a < 3; ++a) {
                const ElementBasis::Vector3 n = element->get_Node_Normal_actual(nodes[a]);
                face[a] = {n(0), n(1), n(2)};
                auto it = directors.find(nodes[a]);
                if (it == directors.end())
                    it = directors.emplace(nodes[a], boost::numeric::ublas::zero_vector<double>(3)).first;
                it->second += n;
            }
            faces.push_back(face);
            for (size_t a = 0; a < 3; ++a) corner_Faces[nodes[a]].push_back(face[a]);
        }
        for (auto& size : sizes) size.second /= count.at(size.first);
        corner_Normals = faces;
        corner_Curved.assign(triangles.size(), {false, false, false});
        for (size_t t = 0; t < triangles.size(); ++t)
            for (size_t a = 0; a < 3; ++a) {
                const ElementBasis::Vector3& d = directors.at(corners[t][a]);
                const double length = std::sqrt(d(0) * d(0) + d(1) * d(1) + d(2) * d(2));
                if (!(length > 0.0) || held(corners[t][a])) continue;
                corner_Normals[t][a] = {d(0) / length, d(1) / length, d(2) / length};
                corner_Curved[t][a] = dot(corner_Normals[t][a], faces[t][a]) >= kCrease;
            }
        grid = std::make_unique<TriangleGrid>(triangles, triangles.empty() ? 1.0 : edges / triangles.size());
    }

    // The cosine of the largest angle between a corner's director and the
    // triangle's normal that the curving follows, 20 degrees: a smooth mesh
    // whose edges are a tenth of its radius of curvature turns the normal by
    // some 3 degrees from a corner's director to a triangle's normal.
    static constexpr double kCrease = 0.9396926207859084;

    struct Nearest {
        Point point;
        Point normal;            // unit, the corners' directors interpolated
        double distance = -1.0;  // negative: the surface has no triangle
        const Node* corner = nullptr;  // the corner of its triangle nearest to it
    };

    Nearest nearest(const Point& p) const {
        Nearest out{p, {0.0, 0.0, 0.0}, -1.0};
        const TriangleGrid::Nearest at = grid->nearest(p);
        if (at.distance < 0.0) return out;
        out.corner =
            corners[at.triangle]
                   [static_cast<size_t>(std::max_element(at.weights.begin(), at.weights.end()) - at.weights.begin())];
        const std::array<Point, 3>& x = triangles[at.triangle];
        const Point flat = weighted(x, at.weights);
        out.point = flat;
        for (int a = 0; a < 3; ++a) {
            const Point& n = corner_Normals[at.triangle][a];
            const double lift = corner_Curved[at.triangle][a] ? 0.5 * at.weights[a] * dot(minus(x[a], flat), n) : 0.0;
            for (int i = 0; i < 3; ++i) {
                out.normal[i] += at.weights[a] * n[i];
                out.point[i] += lift * n[i];
            }
        }
        const double length = std::sqrt(dot(out.normal, out.normal));
        if (length > 0.0)
            for (double& v : out.normal) v /= length;
        out.distance = distance(p, out.point);
        return out;
    }
};

namespace {

// A fold of the surface that lines cross (a held ridge's edge), from a to b.
using Fold = std::array<Point, 2>;

// The point of fold f nearest x, as the part s of the way along it.
double along_Fold(const Fold& f, const Point& x) {
    const Point d = minus(f[1], f[0]);
    const double length2 = dot(d, d);
    return length2 > 0.0 ? dot(minus(x, f[0]), d) / length2 : 0.0;
}

Point on_Fold_At(const Fold& f, double s) {
    return {f[0][0] + s * (f[1][0] - f[0][0]), f[0][1] + s * (f[1][1] - f[0][1]), f[0][2] + s * (f[1][2] - f[0][2])};
}

// Where the line from x to y crosses the line of fold f unfolded (each side
// turned about the fold into one plane), as the part s of the way along the
// fold (outside 0 ... 1 where it crosses beyond the fold's edge): where its
// distances along the fold divide as the two points' distances from it.
// `apart` tells whether the two points lie on the fold's two sides (their
// ways off it point apart, or one lies on it). False where both points lie
// on the fold's line.
bool unfolded_Place(const Fold& f, const Point& x, const Point& y, double& s, bool& apart) {
    const double sx = along_Fold(f, x), sy = along_Fold(f, y);
    const double tx = distance(x, on_Fold_At(f, sx)), ty = distance(y, on_Fold_At(f, sy));
    if (!(tx + ty > 0.0)) return false;
    s = (sx * ty + sy * tx) / (tx + ty);
    const Point ox = minus(x, on_Fold_At(f, sx)), oy = minus(y, on_Fold_At(f, sy));
    apart = !(tx > 1e-9 * (tx + ty) && ty > 1e-9 * (tx + ty) && dot(ox, oy) > 0.0);
    return true;
}

// The point of fold f where the line from x to y crosses it unfolded. False
// where that point is not within the fold's edge, and where the two points
// lie on one side of the fold: two points on one side have no crossing of it
// between them. Taken there all the same, a point of a line over a roof's
// top slope, on one hip, jumped to the other hip (its neighbours both lay on
// one side of that hip), the chain collapsed onto it and ran under the
// slope, and the line's meeting with a line up the slope was missed: of
// three lines on 12 x 12 squares, one found no route.
bool unfolded_Crossing(const Fold& f, const Point& x, const Point& y, Point& at) {
    double s = 0.0;
    bool apart = false;
    if (!unfolded_Place(f, x, y, s, apart) || s < 0.0 || s > 1.0 || !apart) return false;
    at = on_Fold_At(f, s);
    return true;
}

// The polyline through the nodes of a path straightened on the surface, its
// ends held: every inner point goes to the point of the surface nearest the
// middle of its neighbours, over-relaxed, sweep after sweep from the first
// point to the last, until none moves by more than 1e-4 of `edge`. It comes
// to a chain of equal chords whose kinks point along the surface normal: the
// geodesic between the ends, through as many points as the path has nodes.
// A point on one of the `folds` (a held ridge, which a traced path crosses at
// a node) whose neighbours lie on either side of it (their middle lies off
// the surface) slides along the fold instead, to where the line between its
// neighbours crosses it unfolded. Taken to the surface point nearest that
// middle, it would leave the ridge for a slope, the chord across would run
// under the ridge, and the chain would cross the ridge more squarely than the
// geodesic: lines 6 degrees apart that cross on a held ridge met 0.7 to 1.7
// edges beside it. A point at a node that `stays` (one that cannot slide,
// which the path runs over) stays there, as the ends do: the line bends
// there, and runs straight on either side.
std::vector<Point> straightened(const std::vector<Node*>& path, const LineSurface& surface, double edge,
                                const std::vector<Fold>& all_Folds = {},
                                const std::function<bool(const Node*)>& stays = {}) {
    std::vector<Point> p;
    p.reserve(path.size());
    for (const Node* node : path) p.push_back(coords_Of(node));
    const size_t n = p.size();
    if (n < 3) return p;
    // The folds the path comes near (within two edges of one of its nodes),
    // with the whole ridges they belong to (the folds joined end to end to
    // them): a point crossing a ridge slides along it as far as the line
    // crosses it from the traced node. Cut off two edges from the path, it
    // left the ridge at the last fold taken, and the chain ran under the
    // ridge beside it (a line over the roof of 36 x 36 squares whose
    // geodesic crosses a hip three and a half edges from the traced node
    // was laid across it there and came out 1.8 % long).
    std::vector<Fold> folds;
    {
        std::map<Point, std::vector<size_t>> at_End;
        for (size_t i = 0; i < all_Folds.size(); ++i)
            for (const Point& x : all_Folds[i]) at_End[x].push_back(i);
        std::vector<bool> taken(all_Folds.size(), false);
        std::vector<size_t> todo;
        for (size_t i = 0; i < all_Folds.size(); ++i) {
            const Fold& f = all_Folds[i];
            if (std::any_of(p.begin(), p.end(), [&](const Point& x) {
                    return distance(x, on_Fold_At(f, std::min(std::max(along_Fold(f, x), 0.0), 1.0))) < 2.0 * edge;
                })) {
                taken[i] = true;
                todo.push_back(i);
            }
        }
        while (!todo.empty()) {
            const size_t i = todo.back();
            todo.pop_back();
            folds.push_back(all_Folds[i]);
            for (const Point& x : all_Folds[i])
                for (size_t next : at_End.at(x))
                    if (!taken[next]) {
                        taken[next] = true;
                        todo.push_back(next);
                    }
        }
    }
    const auto on_Fold = [&](const Point& x) {
        return std::any_of(folds.begin(), folds.end(), [&](const Fold& f) {
            return distance(x, on_Fold_At(f, std::min(std::max(along_Fold(f, x), 0.0), 1.0))) < 1e-9 * edge;
        });
    };
    // Whether the chain runs along a ridge at point j (a neighbour of it on
    // a fold too) where the surface bends smoothly over the ridge (the
    // triangles at the traced node turned by less than 20 degrees against
    // one another, as over a held row of a found saddle): there the ridge is
    // no crease the chain could run under, and its points leave the ridge
    // as the line straightens. Kept on it, a path traced along the last
    // edges of a saddle's held row stayed along them to the row's end, four
    // edges from where the geodesic crosses the row, and its crossing node
    // had to slide those edges in the form-finding steps (0.43 % long in 6
    // steps).
    const auto along_Smooth_Ridge = [&](const std::vector<Point>& q, size_t j) {
        if (!on_Fold(q[j - 1]) && !on_Fold(q[j + 1])) return false;
        const auto faces = surface.corner_Faces.find(path[j]);
        if (faces == surface.corner_Faces.end()) return false;
        for (const Point& a : faces->second)
            for (const Point& b : faces->second)
                if (dot(a, b) < std::cos(20.0 * M_PI / 180.0)) return false;
        return true;
    };
    // The peaks: nodes where three arms of the ridges or more meet and the
    // angles of the triangles round them fall short of a full turn by a
    // degree or more (a roof's apex; where a held row crosses a tent's ridge
    // the faces unfold flat about it, and lines run straight through). No
    // geodesic runs over a peak, and no fold a point on it lies on leads
    // the line past it: the point leaves the ridges there for the surface
    // point nearest the middle of its neighbours, and slides on from there.
    std::vector<Point> peaks;
    {
        std::map<Point, int> arms;
        for (const Fold& f : folds)
            for (const Point& end : f) ++arms[end];
        for (const auto& [x, count] : arms) {
            if (count < 3) continue;
            double turn = 0.0;
            for (const std::array<Point, 3>& t : surface.triangles)
                for (size_t a = 0; a < 3; ++a) {
                    if (distance(t[a], x) > 1e-9 * edge) continue;
                    const Point u = minus(t[(a + 1) % 3], x), v = minus(t[(a + 2) % 3], x);
                    const double uv = std::sqrt(dot(u, u) * dot(v, v));
                    if (uv > 0.0) turn += std::acos(std::min(1.0, std::max(-1.0, dot(u, v) / uv)));
                }
            if (turn > 0.0 && turn < 2.0 * M_PI - M_PI / 180.0) peaks.push_back(x);
        }
    }
    const auto at_Junction = [&](const Point& x) {
        return std::any_of(peaks.begin(), peaks.end(), [&](const Point& peak) { return distance(x, peak) < 1e-9 * edge; });
    };
    // The arms of the ridges: folds joined end to end where no third fold
    // meets them. A point on a fold slides along its own arm alone: taken to
    // where its neighbours' line crosses another arm unfolded, it stood for
    // a crossing of two arms at once (over a roof of 12 x 12 squares a line
    // from beside a corner, crossing the hip at its last node before the
    // rim, found no crossing on that arm and jumped to the next hip, and the
    // chain ran from its end under the first hip).
    std::vector<size_t> arm_Of(folds.size());
    {
        std::map<Point, std::vector<size_t>> at_End;
        for (size_t i = 0; i < folds.size(); ++i)
            for (const Point& x : folds[i]) at_End[x].push_back(i);
        std::iota(arm_Of.begin(), arm_Of.end(), 0);
        const std::function<size_t(size_t)> root = [&](size_t i) {
            return arm_Of[i] == i ? i : arm_Of[i] = root(arm_Of[i]);
        };
        for (const auto& entry : at_End)
            if (entry.second.size() == 2) arm_Of[root(entry.second[0])] = root(entry.second[1]);
        for (size_t i = 0; i < folds.size(); ++i) arm_Of[i] = root(i);
    }
    const auto on_Arms = [&](const Point& x) {
        std::set<size_t> arms;
        for (size_t i = 0; i < folds.size(); ++i)
            if (distance(x, on_Fold_At(folds[i], std::min(std::max(along_Fold(folds[i], x), 0.0), 1.0))) < 1e-9 * edge)
                arms.insert(arm_Of[i]);
        return arms;
    };
    // Whether the path keeps three edges or more from every peak. A chain
    // nearer one is laid afresh round it below, and the side kept where it is
    // 0.01 % shorter than the chain relaxed from the path: the two ways round
    // the roof's apex may come within that of each other over the faces and
    // differ by far more through the hip nodes, and a chain traced round the
    // far side, its points gathered on a hip set free, kept that side (of
    // three lines on a roof of 12 x 12 squares, the line from (0, 2) to
    // (12, 10) came out 0.69 % longer than its way). There gathered points
    // stay gathered, as they were.
    const bool apart_From_Peaks = std::none_of(p.begin(), p.end(), [&](const Point& x) {
        return std::any_of(peaks.begin(), peaks.end(), [&](const Point& peak) { return distance(x, peak) < 3.0 * edge; });
    });
    // The best factor for the chain's slowest mode (a line of n points).
    const double omega = 2.0 / (1.0 + std::sin(std::acos(-1.0) / static_cast<double>(n)));
    const size_t sweeps = 100 * n + 1000;
    const auto relax = [&](std::vector<Point>& p) {
        for (size_t sweep = 0; sweep < sweeps; ++sweep) {
            double moved = 0.0;
            for (size_t j = 1; j + 1 < n; ++j) {
                if (stays && stays(path[j])) continue;
                Point target{};
                for (int c = 0; c < 3; ++c) target[c] = p[j][c] + omega * (0.5 * (p[j - 1][c] + p[j + 1][c]) - p[j][c]);
                const LineSurface::Nearest near = surface.nearest(target);
                if (near.distance < 0.0) return false;
                Point next = near.point;
                if (!folds.empty() && near.distance > 1e-6 * edge && on_Fold(p[j]) && !along_Smooth_Ridge(p, j) && !at_Junction(p[j])) {
                    // The neighbours it slides between are the nearest points
                    // on either side that lie apart from it: points of a path
                    // traced along the ridge gather at one place of the fold,
                    // and with a neighbour at its own place a point's line
                    // crosses the fold where it is, so that the gathered
                    // points never move again (of three lines on a roof of
                    // 12 x 12 squares, the line traced last ran two edges
                    // along a hip, its three points there gathered a node and
                    // a half up the hip from where its line crosses it, the
                    // crossings with the other two were placed there, and
                    // the line came out 2.8 % longer than its way through hip
                    // nodes). A point that stays is taken as it is. Not on a
                    // path within three edges of a peak (see apart_From_Peaks).
                    size_t before = j - 1, after = j + 1;
                    while (apart_From_Peaks && before > 0 && distance(p[before], p[j]) <= 1e-9 * edge &&
                           !(stays && stays(path[before])))
                        --before;
                    while (apart_From_Peaks && after + 1 < n && distance(p[after], p[j]) <= 1e-9 * edge &&
                           !(stays && stays(path[after])))
                        ++after;
                    double best = -1.0;
                    const std::set<size_t> arms = on_Arms(p[j]);
                    for (size_t i = 0; i < folds.size(); ++i) {
                        const Fold& f = folds[i];
                        Point at{};
                        if (!arms.count(arm_Of[i]) || !unfolded_Crossing(f, p[before], p[after], at)) continue;
                        if (best < 0.0 || distance(at, p[j]) < best) {
                            best = distance(at, p[j]);
                            next = at;
                        }
                    }
                    // Where the line crosses its arm's line beyond the arm's
                    // last fold (between a hip's last node and the held
                    // corner), the point goes to the end of the arm nearest
                    // that crossing and stays on the ridge.
                    double beyond = -1.0;
                    for (size_t i = 0; i < folds.size() && best < 0.0; ++i) {
                        if (!arms.count(arm_Of[i])) continue;
                        const Fold& f = folds[i];
                        double s = 0.0;
                        bool apart = false;
                        if (!unfolded_Place(f, p[before], p[after], s, apart)) continue;
                        const Point at = on_Fold_At(f, std::min(std::max(s, 0.0), 1.0));
                        const double off = distance(at, on_Fold_At(f, s));
                        if (beyond < 0.0 || off < beyond) {
                            beyond = off;
                            next = at;
                        }
                    }
                }
                moved = std::max(moved, distance(next, p[j]));
                p[j] = next;
            }
            if (moved < 1e-4 * edge) break;
        }
        return true;
    };
    // A path traced along a held ridge (over two nodes of it or more, by
    // the ridge's edges, coming from a slope and leaving to a slope) crosses
    // it once: the node in the middle of that run starts on the ridge, and
    // those before and after it start on the chords from the path's nodes
    // either side to it, on the slopes. Started on the ridge, the points of
    // the run slid along it, drawn by their neighbours on it, and the chain
    // drew together at one point of the ridge off the line's (on a roof of
    // 24 x 24 squares a path along a hip over four nodes was straightened
    // to cross it at the last of them, 2.5 edges from where the line
    // crosses it, and the line laid nearest it kept below its way).
    if (!folds.empty()) {
        const auto fold_Edge = [&](const Point& a, const Point& b) {
            return std::any_of(folds.begin(), folds.end(), [&](const Fold& f) {
                return (f[0] == a && f[1] == b) || (f[0] == b && f[1] == a);
            });
        };
        for (size_t j = 1; j + 1 < n;) {
            size_t m = j;
            while (m + 2 < n && fold_Edge(p[m], p[m + 1])) ++m;
            bool run = m > j && !on_Fold(p[j - 1]) && !on_Fold(p[m + 1]);
            for (size_t i = j; i <= m && run; ++i) run = !(stays && stays(path[i])) && !at_Junction(p[i]);
            if (run) {
                const size_t c = (j + m) / 2;
                const Point before = p[j - 1], middle = p[c], after = p[m + 1];
                for (size_t i = j; i <= m; ++i) {
                    if (i == c) continue;
                    const Point x = i < c ? on_Fold_At({before, middle}, static_cast<double>(i + 1 - j) /
                                                                             static_cast<double>(c + 1 - j))
                                          : on_Fold_At({middle, after},
                                                       static_cast<double>(i - c) / static_cast<double>(m + 1 - c));
                    const LineSurface::Nearest on = surface.nearest(x);
                    if (on.distance >= 0.0) p[i] = on.point;
                }
            }
            j = m + 1;
        }
    }
    if (!relax(p)) return p;
    // A chain drawn against a peak (points of it within an edge of the
    // peak) runs round it on the side the path was traced on, which may be
    // the longer: those points are put at the peak and the chain relaxed
    // once more from there, and kept where that is shorter by 0.01 % or
    // more.
    std::vector<Point> again = p;
    bool tight = false;
    for (size_t j = 1; j + 1 < n; ++j)
        for (const Point& peak : peaks)
            if (!(stays && stays(path[j])) && distance(again[j], peak) < edge) {
                again[j] = peak;
                tight = true;
            }
    const auto length = [](const std::vector<Point>& q) {
        double sum = 0.0;
        for (size_t j = 1; j < q.size(); ++j) sum += distance(q[j - 1], q[j]);
        return sum;
    };
    std::vector<Point> best = tight && relax(again) && length(again) < (1.0 - 1e-4) * length(p) ? again : p;
    // Past a peak there are two geodesics, one round either side of it (the
    // angles round a peak fall short of a full turn), and the chain relaxed
    // from the traced path stays on the side the path was traced on: held
    // on the ridges' folds it cannot cross the peak, and drawn against the
    // peak from the longer side it comes back to that side. Where the chain
    // passes within three edges of a peak, it is laid afresh from the first
    // end to the middle of each triangle at the peak and on to the last
    // end, its points spread evenly along the way, relaxed, and the
    // shortest kept (by 0.01 % or more). The lengths are compared on the
    // surface (see over_Surface): the chord between two points either side
    // of a peak runs under it, shorter than any way over the surface.
    // A chain with points that stay is left as it is.
    const auto over_Surface = [&](const std::vector<Point>& q) {
        // Each chord cut in eight, the points between taken to the surface.
        double sum = 0.0;
        for (size_t j = 1; j < q.size(); ++j) {
            Point last = q[j - 1];
            for (int part = 1; part <= 8; ++part) {
                Point x = on_Fold_At({q[j - 1], q[j]}, part / 8.0);
                if (part < 8) {
                    const LineSurface::Nearest on = surface.nearest(x);
                    if (on.distance >= 0.0) x = on.point;
                }
                sum += distance(last, x);
                last = x;
            }
        }
        return sum;
    };
    if (stays && std::any_of(path.begin() + 1, path.end() - 1, stays)) return best;
    for (const Point& peak : peaks) {
        if (std::none_of(p.begin(), p.end(), [&](const Point& x) { return distance(x, peak) < 3.0 * edge; })) continue;
        for (const std::array<Point, 3>& t : surface.triangles) {
            if (std::none_of(t.begin(), t.end(), [&](const Point& c) { return distance(c, peak) < 1e-9 * edge; }))
                continue;
            Point inside{};
            for (int c = 0; c < 3; ++c) inside[c] = (t[0][c] + t[1][c] + t[2][c]) / 3.0;
            std::vector<Point> round = p;
            const double first = distance(p.front(), inside), whole = first + distance(inside, p.back());
            bool laid = first > 0.0 && whole > first;
            for (size_t j = 1; laid && j + 1 < n; ++j) {
                const double s = whole * static_cast<double>(j) / static_cast<double>(n - 1);
                const Point x = s <= first ? on_Fold_At({p.front(), inside}, s / first)
                                           : on_Fold_At({inside, p.back()}, (s - first) / (whole - first));
                const LineSurface::Nearest on = surface.nearest(x);
                laid = on.distance >= 0.0;
                round[j] = on.point;
            }
            if (laid && relax(round) && over_Surface(round) < (1.0 - 1e-4) * over_Surface(best)) best = round;
        }
    }
    return best;
}

// The points of the segments (a0, a1) and (b0, b1) nearest each other, as
// the parts s and t of the way along them.
std::pair<double, double> nearest_On_Segments(const Point& a0, const Point& a1, const Point& b0, const Point& b1) {
    const Point d1 = minus(a1, a0), d2 = minus(b1, b0), r = minus(a0, b0);
    const double a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r), c = dot(d1, r), b = dot(d1, d2);
    const auto clamp01 = [](double v) { return std::min(std::max(v, 0.0), 1.0); };
    if (!(a > 0.0) || !(e > 0.0)) return {0.0, 0.0};
    const double denominator = a * e - b * b;
    double s = denominator > 0.0 ? clamp01((b * f - c * e) / denominator) : 0.0;
    double t = (b * s + f) / e;
    if (t < 0.0) {
        t = 0.0;
        s = clamp01(-c / a);
    } else if (t > 1.0) {
        t = 1.0;
        s = clamp01((b - c) / a);
    }
    return {s, t};
}

Point along(const Point& a, const Point& b, double s) {
    return {a[0] + s * (b[0] - a[0]), a[1] + s * (b[1] - a[1]), a[2] + s * (b[2] - a[2])};
}

// Where two straightened lines come nearest each other: the point between
// them there, how far apart they are, and how far along each it lies.
struct Meeting {
    Point at{};
    double apart = -1.0;
    std::array<double, 2> arc{};
};

Meeting meeting_Of(const std::vector<Point>& a, const std::vector<Point>& b) {
    Meeting best;
    double arc_a = 0.0;
    for (size_t i = 1; i < a.size(); ++i) {
        double arc_b = 0.0;
        for (size_t j = 1; j < b.size(); ++j) {
            const auto [s, t] = nearest_On_Segments(a[i - 1], a[i], b[j - 1], b[j]);
            const Point pa = along(a[i - 1], a[i], s), pb = along(b[j - 1], b[j], t);
            const double apart = distance(pa, pb);
            if (best.apart < 0.0 || apart < best.apart) {
                best.apart = apart;
                best.at = along(pa, pb, 0.5);
                best.arc = {arc_a + s * distance(a[i - 1], a[i]), arc_b + t * distance(b[j - 1], b[j])};
            }
            arc_b += distance(b[j - 1], b[j]);
        }
        arc_a += distance(a[i - 1], a[i]);
    }
    return best;
}

double polyline_Length(const std::vector<Point>& p) {
    double length = 0.0;
    for (size_t j = 1; j < p.size(); ++j) length += distance(p[j - 1], p[j]);
    return length;
}

// The distance of a point from a polyline.
double off_Polyline(const Point& x, const std::vector<Point>& p) {
    double nearest = p.empty() ? 0.0 : distance(x, p.front());
    for (size_t j = 1; j < p.size(); ++j) {
        const Point d = minus(p[j], p[j - 1]);
        const double dd = dot(d, d);
        const double s = dd > 0.0 ? std::min(std::max(dot(minus(x, p[j - 1]), d) / dd, 0.0), 1.0) : 0.0;
        nearest = std::min(nearest, distance(x, along(p[j - 1], p[j], s)));
    }
    return nearest;
}

// The nodes an edge joins a node to, in the order their directions come
// round it in the surface's tangent plane there (the plane normal to the sum
// of its triangles' normals); none where the node has no such plane.
struct Ring {
    std::vector<Node*> nodes;
    Point e1{}, e2{};  // the plane's axes
    double angle(const Point& v) const { return std::atan2(dot(v, e2), dot(v, e1)); }
};

Ring ring_Around(const Node* node) {
    Ring out;
    const Point x = coords_Of(node);
    std::vector<Node*> ring;
    Point normal{0.0, 0.0, 0.0};
    for (ElementBasis* element : node->get_Neighbour_Elem_List()) {
        if (element->get_Element_Type() != kMembrane) continue;
        const std::vector<Node*>& nodes = element->get_Nodes();
        const auto at = std::find(nodes.begin(), nodes.end(), node);
        if (at == nodes.end()) continue;
        const size_t i = static_cast<size_t>(at - nodes.begin()), count = nodes.size();
        Node* next = nodes[(i + 1) % count];
        Node* previous = nodes[(i + count - 1) % count];
        const Point n = cross(minus(coords_Of(next), x), minus(coords_Of(previous), x));
        for (int c = 0; c < 3; ++c) normal[c] += n[c];
        for (Node* other : {next, previous})
            if (std::find(ring.begin(), ring.end(), other) == ring.end()) ring.push_back(other);
    }
    const double normal_Length = std::sqrt(dot(normal, normal));
    if (ring.empty() || !(normal_Length > 0.0)) return out;
    for (double& c : normal) c /= normal_Length;
    Point e1 = minus(coords_Of(ring.front()), x);
    const double along_Normal = dot(e1, normal);
    for (int c = 0; c < 3; ++c) e1[c] -= along_Normal * normal[c];
    const double e1_Length = std::sqrt(dot(e1, e1));
    for (double& c : e1) c /= e1_Length;
    out.e1 = e1;
    out.e2 = cross(normal, e1);
    std::sort(ring.begin(), ring.end(), [&](const Node* a, const Node* b) {
        return out.angle(minus(coords_Of(a), x)) < out.angle(minus(coords_Of(b), x));
    });
    out.nodes = std::move(ring);
    return out;
}

// Whether two paths through a node cross there: the nodes before and after
// it on the one part those on the other in the ring round it (paths that
// only touch, both coming from one side, fold the triangles between them as
// the lines straighten).
bool cross_There(const Ring& ring, const std::array<const Node*, 2>& a, const std::array<const Node*, 2>& b) {
    const auto place = [&ring](const Node* n) {
        return static_cast<size_t>(std::find(ring.nodes.begin(), ring.nodes.end(), n) - ring.nodes.begin());
    };
    const size_t d = ring.nodes.size(), a0 = place(a[0]), a1 = place(a[1]), b0 = place(b[0]), b1 = place(b[1]);
    if (a0 == d || a1 == d || b0 == d || b1 == d || a0 == b0 || a0 == b1 || a1 == b0 || a1 == b1) return false;
    const auto within = [&](size_t p) { return (p + d - a0) % d < (a1 + d - a0) % d; };
    return within(b0) != within(b1);
}

// Whether a point lies within the triangles round a node, the node's own
// share of it (its weight against the two ring nodes of the triangle it lies
// in) a quarter or more: the node moves there as its lines straighten and
// its triangles stay unfolded with their other corners where they are.
// A point at or beyond a ring node lies outside.
bool within_Ring(const Ring& ring, const Point& x, const Point& at) {
    const size_t d = ring.nodes.size();
    if (d < 3) return false;
    const auto plane = [&](const Point& p) {
        const Point v = minus(p, x);
        return std::array<double, 2>{dot(v, ring.e1), dot(v, ring.e2)};
    };
    const std::array<double, 2> q = plane(at);
    for (size_t i = 0; i < d; ++i) {
        const std::array<double, 2> a = plane(coords_Of(ring.nodes[i])), b = plane(coords_Of(ring.nodes[(i + 1) % d]));
        const double det = a[0] * b[1] - a[1] * b[0];
        if (std::fabs(det) <= 0.0) continue;
        const double wa = (q[0] * b[1] - q[1] * b[0]) / det, wb = (a[0] * q[1] - a[1] * q[0]) / det;
        if (wa >= 0.0 && wb >= 0.0 && 1.0 - wa - wb >= 0.25) return true;
    }
    return false;
}

// The crossings of three lines or more at one node. Each line takes there
// the edges before and after the node nearest its straightened line's
// direction, the lines' edges in the order their directions come round the
// node, so that each line crosses every other at it (pair by pair the
// crossings were placed apart, and the paths between them folded the
// triangles). A given line keeps its own edges. Where the node has too few
// edges open for that, the run is refused naming the lines.
// At the nodes of `pairs_Too` two lines crossing take their edges so as
// well: where crossings lie close together, a crossing node lies up to half
// an edge beside where its lines meet, and each route came to it by
// whatever edges lay nearest its line; on a quarter cylinder cut by
// alternating diagonals both lines then came in and went out by
// neighbouring edges, and the first step folded a triangle. Where no such
// edges are open, the routes take the node as they find it.
// A line that ends at a crossing node takes one edge there, the one nearest
// its straightened line's direction, in its place among the crossing lines'
// edges: it ends in the angle between the two lines it lies between. Laid
// as they came, two helices crossing on a quarter cylinder cut along one
// diagonal took both edges of the angle that a line from the rim ending at
// their crossing comes in by, which left it no way in. Where the node has
// too few edges open for that, the run is refused naming the lines.
struct GroupCrossings {
    std::map<std::pair<size_t, const Node*>, std::array<Node*, 2>> through;  // (line, node) -> edges' other ends
    std::map<const Node*, size_t> beside;                                    // such an end -> its line
    std::map<const Node*, std::string> names;                                // node -> its lines, for messages
};

GroupCrossings place_Group_Crossings(const std::map<Node*, std::set<size_t>>& crossed_At,
                                     const std::map<size_t, std::vector<Point>>& straight,
                                     const std::map<size_t, bool>& from_Lower, int computed,
                                     const std::function<bool(const Node*)>& fixed,
                                     const std::unordered_set<const Node*>& ends,
                                     const std::vector<std::vector<Node*>>& line_Nodes,
                                     const std::function<bool(size_t, const Node*, const Node*)>& across_Ridge,
                                     const std::set<const Node*>& pairs_Too = {}) {
    GroupCrossings out;
    for (const auto& [node, lines] : crossed_At) {
        // The lines that end at the node, other than those crossing there.
        std::vector<size_t> ending;
        for (size_t k = 0; k < line_Nodes.size(); ++k)
            if (!lines.count(k) && !line_Nodes[k].empty() && straight.count(k) &&
                (line_Nodes[k].front() == node || line_Nodes[k].back() == node))
                ending.push_back(k);
        const bool pair = lines.size() == 2 && pairs_Too.count(node) > 0 && ending.empty();
        if (lines.size() < 3 && !pair && ending.empty()) continue;
        const std::vector<size_t> group(lines.begin(), lines.end());
        std::vector<std::string> numbers;
        for (size_t k : group) numbers.push_back(std::to_string(k + 1));
        const std::string names = listed(numbers);
        out.names[node] = names;
        std::vector<std::string> ending_Numbers;
        for (size_t k : ending) ending_Numbers.push_back(std::to_string(k + 1));
        const Ring ring_Here = ring_Around(node);
        if (ring_Here.nodes.empty()) continue;
        const Point x = coords_Of(node);
        const std::vector<Node*>& ring = ring_Here.nodes;
        const auto angle = [&ring_Here](const Point& v) { return ring_Here.angle(v); };
        // Each line's two rays from the node, back and ahead along its
        // straightened line (from its lower end), in the order of their angles.
        struct Ray {
            double angle;
            size_t line;
            int side;  // 0 back, 1 ahead
        };
        std::vector<Ray> rays;
        for (size_t k : group) {
            const std::vector<Point>& line = straight.at(k);
            size_t nearest = 1;
            double off = -1.0;
            for (size_t j = 1; j < line.size(); ++j) {
                const double d = off_Polyline(x, {line[j - 1], line[j]});
                if (off < 0.0 || d < off) {
                    off = d;
                    nearest = j;
                }
            }
            const Point ahead = minus(line[nearest], line[nearest - 1]);
            rays.push_back({angle(ahead), k, 1});
            rays.push_back({angle(Point{-ahead[0], -ahead[1], -ahead[2]}), k, 0});
        }
        // A line that ends here: the one ray into it, ahead from its lower
        // end, back from its upper end.
        for (size_t k : ending) {
            const std::vector<Point>& line = straight.at(k);
            if (line.size() < 2) continue;
            const bool lower = distance(x, line.front()) <= distance(x, line.back());
            const Point into = lower ? minus(line[1], line[0]) : minus(line[line.size() - 2], line.back());
            rays.push_back({angle(into), k, lower ? 1 : 0});
        }
        std::sort(rays.begin(), rays.end(), [](const Ray& a, const Ray& b) { return a.angle < b.angle; });
        // A line that crosses a held ridge at the node (its two edges along
        // the ridge there part the ring in two, and its rays back and ahead
        // lie one in each part) takes each ray's edge on the ray's side of
        // the ridge. By the angles alone, two lines crossing the ridge there
        // at a small angle to each other may swap sides: on a roof of 12 x 12
        // squares a line was given the edge ahead on the slope it comes from
        // and the edge back on the slope it goes to, found no route through
        // the hip node of its shortest way, shared with the other line, and
        // crossed the other beside it, 0.22 % longer.
        std::map<size_t, std::pair<double, double>> ridge_Arms;  // line -> the angles of the ridge's edges
        for (size_t k : group) {
            std::vector<double> arms;
            for (const Node* end : ring)
                if (across_Ridge(k, node, end)) arms.push_back(angle(minus(coords_Of(end), x)));
            if (arms.size() == 2) ridge_Arms[k] = {std::min(arms[0], arms[1]), std::max(arms[0], arms[1])};
        }
        const auto inside_Arms = [](const std::pair<double, double>& arms, double a) {
            return a > arms.first && a < arms.second;
        };
        for (auto it = ridge_Arms.begin(); it != ridge_Arms.end();) {
            std::vector<bool> sides;
            for (const Ray& ray : rays)
                if (ray.line == it->first) sides.push_back(inside_Arms(it->second, ray.angle));
            it = sides.size() == 2 && sides[0] != sides[1] ? std::next(it) : ridge_Arms.erase(it);
        }
        // What a ray costs on an edge: the angle between them; none where
        // the edge's end is held or another line's end, where the edge is
        // one of a held ridge that the line crosses, on the other side of
        // such a ridge (above), or for a given line not its own edge.
        const auto cost = [&](const Ray& ray, const Node* end) {
            const size_t k = ray.line;
            const std::vector<Node*>& path = line_Nodes[k];
            if (k >= static_cast<size_t>(computed)) {
                const auto at = std::find(path.begin(), path.end(), node);
                if (at == path.end()) return -1.0;
                const bool ahead = (ray.side == 1) == from_Lower.at(k);
                if (ahead ? at + 1 == path.end() : at == path.begin()) return -1.0;
                return *(ahead ? at + 1 : at - 1) == end ? 0.0 : -1.0;
            }
            const bool own = end == path.front() || end == path.back();
            if (((fixed(end) || ends.count(end)) && !own) || across_Ridge(k, node, end)) return -1.0;
            const auto arms = ridge_Arms.find(k);
            if (arms != ridge_Arms.end() &&
                inside_Arms(arms->second, ray.angle) != inside_Arms(arms->second, angle(minus(coords_Of(end), x))))
                return -1.0;
            return std::fabs(std::remainder(ray.angle - angle(minus(coords_Of(end), x)), 2.0 * M_PI));
        };
        // The ring's edges in order taken by the rays in order, starting
        // anywhere: the cheapest.
        const size_t d = ring.size(), m = rays.size();
        double best = -1.0;
        std::vector<size_t> chosen, taken;
        size_t best_Shift = 0;
        if (d <= 20 && m <= d)
            for (unsigned mask = 0; mask < (1u << d); ++mask) {
                if (static_cast<size_t>(__builtin_popcount(mask)) != m) continue;
                taken.clear();
                for (size_t e = 0; e < d; ++e)
                    if (mask & (1u << e)) taken.push_back(e);
                for (size_t shift = 0; shift < m; ++shift) {
                    double total = 0.0;
                    for (size_t i = 0; i < m && total >= 0.0; ++i) {
                        const double c = cost(rays[(shift + i) % m], ring[taken[i]]);
                        total = c < 0.0 ? -1.0 : total + c;
                    }
                    if (total >= 0.0 && (best < 0.0 || total < best)) {
                        best = total;
                        chosen = taken;
                        best_Shift = shift;
                    }
                }
            }
        if (best < 0.0 && pair) continue;
        if (best < 0.0 && !ending.empty())
            OLVEX_FAIL("AnalysisFormfinding::solve4GeodesicLines",
                       "Geodesic lines %s cross at node %d, where line%s %s end%s, and the node has %zu edges: too "
                       "few open to them for each line crossing there to take two edges of its own and each line "
                       "ending there one between the lines it lies between, %zu in all (none to a held node or "
                       "another line's end, none along a held ridge the line crosses). Let the line%s end at "
                       "another node of the lines, or refine the mesh there.",
                       names.c_str(), node->get_ID(), ending.size() > 1 ? "s" : "", listed(ending_Numbers).c_str(),
                       ending.size() > 1 ? "" : "s", d, m, ending.size() > 1 ? "s" : "");
        if (best < 0.0)
            OLVEX_FAIL("AnalysisFormfinding::solve4GeodesicLines",
                       "Geodesic lines %s cross at node %d, which has %zu edges: too few open to them for each "
                       "line to cross the others there by two edges of its own, %zu in all (none to a held node or "
                       "another line's end, none along a held ridge the line crosses). Let the lines cross at "
                       "different nodes.",
                       names.c_str(), node->get_ID(), d, m);
        for (size_t i = 0; i < m; ++i) {
            const Ray& ray = rays[(best_Shift + i) % m];
            Node* end = ring[chosen[i]];
            out.through[{ray.line, node}][static_cast<size_t>(ray.side)] = end;
            out.beside[end] = ray.line;
        }
    }
    return out;
}

// Items sorted nearest first by `far`, where the distances of items that
// come within `tie` of the nearest of a run of them count as equal: those
// go in the order of `place`, lowest first in (x, y, z). The points where
// straightened lines meet move by a few hundredths of an edge with the
// traced paths, which follow the order the lines are traced in (the paths
// keep off the lines traced before them): four lines crossing in a rhombus
// halfway between two nodes took the one or the other by that order. Within
// such a run the choice follows the geometry alone.
template <typename T, typename Far, typename Place>
void sort_Nearest(std::vector<T>& items, double tie, const Far& far, const Place& place) {
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return far(a) < far(b); });
    for (size_t i = 0; i < items.size();) {
        size_t j = i + 1;
        while (j < items.size() && far(items[j]) - far(items[i]) < tie) ++j;
        std::stable_sort(items.begin() + static_cast<long>(i), items.begin() + static_cast<long>(j),
                         [&](const T& a, const T& b) { return place(a) < place(b); });
        i = j;
    }
}
}  // namespace

namespace {

// Whether a node held in some axes (not all) slides along none of the held
// edges from it to the nodes `ridge`: each slopes against its holds by
// kSlopeAgainstHolds or more.
bool slides_Along_None(const std::map<const Node*, Held>& held, const Node* node, const std::vector<Node*>& ridge) {
    const auto holds = held.find(node);
    if (holds == held.end() || !partly_Held(held, node)) return false;
    const Point x = coords_Of(node);
    for (const Node* next : ridge) {
        const Point t = minus(coords_Of(next), x);
        const double length = std::sqrt(dot(t, t));
        if (!(length > 0.0) ||
            holds->second.blocked({t[0] / length, t[1] / length, t[2] / length}) < kSlopeAgainstHolds)
            return false;
    }
    return true;
}

// Whether a node held in some axes is a node of a held ridge that cannot
// slide along it: the ridge runs on through one or two nodes beside it, and
// slopes against the node's holds by kSlopeAgainstHolds or more towards
// each (a roof's hip held in DISP_Z; a level ridge held in DISP_Z slides).
// Where three arms or more meet (a roof's apex) it is no such node.
bool stuck_On_Ridge(const std::map<const Node*, Held>& held, const Node* node) {
    if (!partly_Held(held, node)) return false;
    const std::vector<Node*> ridge = partly_Held_Neighbours(held, node);
    return !ridge.empty() && ridge.size() <= 2 && slides_Along_None(held, node, ridge);
}

// Whether a node held in some axes is where three held ridges or more meet
// and it slides along none of them (a roof's apex): a line through it
// cannot slide there, it stays on the node.
bool stuck_At_Peak(const std::map<const Node*, Held>& held, const Node* node) {
    if (!partly_Held(held, node)) return false;
    const std::vector<Node*> ridge = partly_Held_Neighbours(held, node);
    return ridge.size() >= 3 && slides_Along_None(held, node, ridge);
}

// The node of a held ridge, within an edge and a half of `at`, that two
// lines `a` and `b` pass the ridge at, where it cannot slide along the
// ridge: of the ridge's nodes there, one that neither line has a node of
// the ridge beside it nearer to it than (the node each line is laid
// through, see lay in reroute_Lines), the nearest `at`; null where there
// is none. A node slides along its ridge where the ridge slopes against
// its holds by less than kSlopeAgainstHolds (a level ridge held in
// DISP_Z), and where three arms or more meet (a roof's apex) it is no
// such node.
Node* ridge_Node_Of_Both(const std::map<const Node*, Held>& held, const std::vector<Point>& a,
                         const std::vector<Point>& b, const Point& at, double edge) {
    Node* best = nullptr;
    double nearest = 1.5 * edge;
    for (const auto& entry : held) {
        const Node* node = entry.first;
        if (distance(coords_Of(node), at) > nearest || !stuck_On_Ridge(held, node)) continue;
        const std::vector<Node*> ridge = partly_Held_Neighbours(held, node);
        const Point x = coords_Of(node);
        const auto nearest_On_Ridge = [&](const std::vector<Point>& line) {
            const double here = off_Polyline(x, line);
            return std::none_of(ridge.begin(), ridge.end(),
                                [&](const Node* next) { return off_Polyline(coords_Of(next), line) < here; });
        };
        if (!nearest_On_Ridge(a) || !nearest_On_Ridge(b)) continue;
        nearest = distance(x, at);
        best = const_cast<Node*>(node);
    }
    return best;
}

// The nodes a line crossing a held ridge at `at` may cross it at instead:
// `at` and the nodes of its arm of the ridge within `reach` nodes along it
// that `open_To` lets in (the arm ends where three arms or more meet, as at
// a roof's apex), each with its number of steps from `at`, nearest first.
std::vector<std::pair<Node*, int>> crossing_Nodes_Near(const std::map<const Node*, Held>& held, Node* at, int reach,
                                                      const std::function<bool(const Node*)>& open_To) {
    std::vector<std::pair<Node*, int>> open = {{at, 0}};
    for (size_t q = 0; q < open.size(); ++q) {
        const auto [node, steps] = open[q];
        if (steps >= reach || partly_Held_Neighbours(held, node).size() >= 3) continue;
        for (Node* next : partly_Held_Neighbours(held, node)) {
            if (partly_Held_Neighbours(held, next).size() >= 3 || !open_To(next) ||
                std::any_of(open.begin(), open.end(), [next](const auto& x) { return x.first == next; }))
                continue;
            open.push_back({next, steps + 1});
        }
    }
    return open;
}

// The crossings of held ridges chosen together: for crossing c one node of
// `open[c]`, so that the sum of the ways from `first` to the first
// crossing, from each crossing to the next, and from the last to `last`
// (`way(c, u, v)` from u to crossing c's node v, c = open.size() for the
// way to `last`; infinite where there is none) is least, found crossing by
// crossing (a shortest path over the crossings' nodes). Ties go to the
// choice met first. The index into `open[c]` of each crossing's node, and
// the sum (infinite where no choice has a way).
std::pair<std::vector<size_t>, double> crossings_Chosen_Together(
    const std::vector<std::vector<std::pair<Node*, int>>>& open,
    const std::function<double(size_t, Node*, Node*)>& way, Node* first, Node* last, double tie) {
    const double none = std::numeric_limits<double>::infinity();
    const size_t m = open.size();
    if (m == 0) return {{}, none};
    std::vector<std::vector<double>> least(m);
    std::vector<std::vector<size_t>> came(m);
    for (size_t c = 0; c < m; ++c) {
        least[c].assign(open[c].size(), none);
        came[c].assign(open[c].size(), 0);
        for (size_t i = 0; i < open[c].size(); ++i) {
            Node* v = open[c][i].first;
            if (c == 0) {
                least[c][i] = way(0, first, v);
                continue;
            }
            for (size_t h = 0; h < open[c - 1].size(); ++h) {
                if (least[c - 1][h] == none || open[c - 1][h].first == v) continue;
                const double sum = least[c - 1][h] + way(c, open[c - 1][h].first, v);
                if (sum < least[c][i] - tie) {
                    least[c][i] = sum;
                    came[c][i] = h;
                }
            }
        }
    }
    double best = none;
    size_t at = 0;
    for (size_t i = 0; i < open[m - 1].size(); ++i) {
        if (least[m - 1][i] == none) continue;
        const double sum = least[m - 1][i] + way(m, open[m - 1][i].first, last);
        if (sum < best - tie) {
            best = sum;
            at = i;
        }
    }
    std::vector<size_t> chosen(m, 0);
    if (best == none) return {chosen, none};
    for (size_t c = m; c-- > 0;) {
        chosen[c] = at;
        at = came[c][at];
    }
    return {chosen, best};
}

}  // namespace

void AnalysisFormfinding::reroute_Lines(int computed) {
    const std::map<const Node*, Held> held = held_Nodes(comp_Case);
    const auto fixed = [&held](const Node* node) {
        auto it = held.find(node);
        return it != held.end() && it->second.rank() >= 3;
    };
    const auto partly = [&held](const Node* node) { return partly_Held(held, node); };
    // A path from an end whose every neighbour is held in every direction
    // steps onto one of them first (see trace_Geodesic_Line), and no route
    // that keeps off held nodes leaves such an end: the path is laid anew
    // from that neighbour, and the step from the end is put back after.
    struct HeldSteps {
        std::vector<std::vector<Node*>>& lines;
        std::vector<std::pair<Node*, Node*>> ends;  // the end taken off each line's front and back
        ~HeldSteps() {
            for (size_t k = 0; k < ends.size() && k < lines.size(); ++k) {
                if (ends[k].first && (lines[k].empty() || lines[k].front() != ends[k].first))
                    lines[k].insert(lines[k].begin(), ends[k].first);
                if (ends[k].second && (lines[k].empty() || lines[k].back() != ends[k].second))
                    lines[k].push_back(ends[k].second);
            }
        }
    } held_Steps{line_Nodes, std::vector<std::pair<Node*, Node*>>(line_Nodes.size(), {nullptr, nullptr})};
    {
        const auto cornered = [&fixed](Node* end) {
            for (const Node* n : end->get_Neighbour_Nodes())
                if (n != end && !fixed(n)) return false;
            return true;
        };
        for (size_t k = 0; k < static_cast<size_t>(computed) && k < line_Nodes.size(); ++k) {
            std::vector<Node*>& path = line_Nodes[k];
            if (path.size() >= 3 && fixed(path[1]) && cornered(path.front())) {
                held_Steps.ends[k].first = path.front();
                path.erase(path.begin());
            }
            if (path.size() >= 3 && fixed(path[path.size() - 2]) && cornered(path.back())) {
                held_Steps.ends[k].second = path.back();
                path.pop_back();
            }
        }
    }
    const auto held_Neighbours = [&held](const Node* node) { return partly_Held_Neighbours(held, node); };
    // Pairs of lines whose paths share an inner node of both, one of them
    // computed at least; the computed lines whose paths run along an edge
    // between two inner nodes held in some axes (a held ridge); and those
    // whose paths pass over a node of a held ridge.
    // The lines whose paths pass each node, inner nodes only or with ends.
    const auto lines_By_Node = [this](bool with_Ends) {
        std::unordered_map<const Node*, std::vector<size_t>> by_Node;
        const size_t skip = with_Ends ? 0 : 1;
        for (size_t k = 0; k < line_Nodes.size(); ++k)
            for (size_t j = skip; j + skip < line_Nodes[k].size(); ++j) {
                std::vector<size_t>& on = by_Node[line_Nodes[k][j]];
                if (on.empty() || on.back() != k) on.push_back(k);
            }
        return by_Node;
    };
    const std::unordered_map<const Node*, std::vector<size_t>> lines_At = lines_By_Node(false);
    std::set<std::pair<size_t, size_t>> pairs;
    for (const auto& entry : lines_At)
        for (size_t a = 0; a < entry.second.size(); ++a)
            for (size_t b = a + 1; b < entry.second.size(); ++b)
                if (entry.second[a] < static_cast<size_t>(computed)) pairs.insert({entry.second[a], entry.second[b]});
    // A path over another line's end node touches that line there: where
    // the lines cross further on (their paths swapped sides at the end), the
    // pair crosses as well.
    for (size_t l = 0; l < line_Nodes.size(); ++l) {
        if (line_Nodes[l].empty()) continue;
        for (const Node* end : {line_Nodes[l].front(), line_Nodes[l].back()}) {
            auto it = lines_At.find(end);
            if (it == lines_At.end()) continue;
            for (size_t k : it->second)
                if (k != l && std::min(k, l) < static_cast<size_t>(computed))
                    pairs.insert({std::min(k, l), std::max(k, l)});
        }
    }
    std::set<size_t> along_Held;
    for (size_t k = 0; k < static_cast<size_t>(computed) && k < line_Nodes.size(); ++k)
        for (size_t j = 1; j < line_Nodes[k].size(); ++j)
            if (partly(line_Nodes[k][j - 1]) && partly(line_Nodes[k][j])) along_Held.insert(k);
    std::set<size_t> over_Held;
    for (size_t k = 0; k < static_cast<size_t>(computed) && k < line_Nodes.size(); ++k)
        for (size_t j = 1; j + 1 < line_Nodes[k].size(); ++j)
            if (partly(line_Nodes[k][j]) && !held_Neighbours(line_Nodes[k][j]).empty()) over_Held.insert(k);
    // Pairs whose paths share no node but pass within a triangle of each
    // other: a path traced off the lines before it may run round another
    // line's end where the lines cross (on a sphere cap of 24 x 24 squares
    // a line taken round the end of another it crosses collapsed a
    // triangle), or beside the node where another line ends on it (a
    // triangle collapsed on the quarter cylinder where the line that ends
    // was listed first). Whether their lines meet is judged once
    // straightened below.
    std::set<std::pair<size_t, size_t>> near_Pairs;
    {
        const std::unordered_map<const Node*, std::vector<size_t>> lines_On = lines_By_Node(true);
        for (size_t k = 0; k < static_cast<size_t>(computed) && k < line_Nodes.size(); ++k)
            for (const Node* node : line_Nodes[k])
                for (ElementBasis* element : node->get_Neighbour_Elem_List()) {
                    if (element->get_Element_Type() != kMembrane) continue;
                    for (const Node* next : element->get_Nodes()) {
                        auto it = lines_On.find(next);
                        if (it == lines_On.end()) continue;
                        for (size_t l : it->second)
                            if (l != k && !pairs.count({std::min(k, l), std::max(k, l)}))
                                near_Pairs.insert({std::min(k, l), std::max(k, l)});
                    }
                }
    }
    if (pairs.empty() && along_Held.empty() && over_Held.empty() && near_Pairs.empty()) return;

    const LineSurface surface(
        membrane_Elements,
        [this](Node* node, Point& x) {
            if (node_Index(node) < 0) return false;
            x = coords_Of(node);
            return true;
        },
        fixed);
    if (surface.triangles.empty()) return;
    double edge = 0.0;
    for (const auto& size : surface.sizes) edge += size.second;
    edge /= static_cast<double>(surface.sizes.size());
    // The edges of held ridges: the folds the straightened lines cross.
    std::vector<Fold> folds;
    for (const auto& entry : held) {
        if (!partly(entry.first)) continue;
        for (const Node* next : held_Neighbours(entry.first))
            if (entry.first->get_ID() < next->get_ID()) folds.push_back({coords_Of(entry.first), coords_Of(next)});
    }
    // A line straightened over a node held in every direction runs through
    // it: the node cannot slide.
    const std::function<bool(const Node*)> cannot_Slide = fixed;
    // Each line straightened from its end that comes first in (x, y, z)
    // order, so that a line and its reverse come to the same.
    std::map<size_t, bool> from_Lower;
    std::map<size_t, std::vector<Point>> straight;
    const auto straighten = [&](size_t k) {
        if (straight.count(k)) return;
        std::vector<Node*> path = line_Nodes[k];
        from_Lower[k] = comes_First(path.front(), path.back());
        if (!from_Lower[k]) std::reverse(path.begin(), path.end());
        straight[k] = straightened(path, surface, edge, folds, cannot_Slide);
    };
    // An edge between two nodes held in some axes that a straightened line
    // does not run along (a node of it 0.5 % of its length or more off the
    // line, as where the line crosses it at 0.6 degrees or more; a line along
    // the ridge lies on it): the line crosses the ridge there, at one node.
    // A path along the ridge would have its nodes there drawn together step
    // by step, each step leaving some cos(angle to the ridge) of their
    // distances, until the triangles between them collapse; at a small angle
    // they hardly move, and the line stays longer than the straight one by
    // (1 - cos(angle)) of the run along the ridge.
    const auto across_Held = [&](const Node* a, const Node* b, const std::vector<Point>& line) {
        if (!partly(a) || !partly(b)) return false;
        const Point xa = coords_Of(a), xb = coords_Of(b);
        return std::max(off_Polyline(xa, line), off_Polyline(xb, line)) >= 0.005 * distance(xa, xb);
    };
    // A node of a held ridge that a path crosses it at, where the
    // straightened line crosses the ridge elsewhere: going along the ridge
    // from the node, node by node towards the line, the ridge comes nearer
    // the line by 5 % of the mean edge length or more, to a node the line
    // passes within half the ridge's edge there. The traced path of a line at
    // a small angle to the ridge, or over a mesh whose diagonals lead it
    // along one slope, may cross the ridge many edges from where the line
    // does; the node would have to slide the whole way along the ridge in
    // the form-finding steps, and the line came out up to 0.8 % long in 6
    // steps and 0.17 % in 30.
    const auto crossed_Elsewhere = [&](const Node* node, const std::vector<Point>& line) {
        const double here = off_Polyline(coords_Of(node), line);
        const Node* at = node;
        double off = here, reach = 0.0;
        for (;;) {
            const Node* nearer = nullptr;
            reach = 0.0;
            for (const Node* next : held_Neighbours(at)) {
                reach = std::max(reach, distance(coords_Of(at), coords_Of(next)));
                const double d = off_Polyline(coords_Of(next), line);
                if (d < off) {
                    off = d;
                    nearer = next;
                }
            }
            if (!nearer) break;
            at = nearer;
        }
        return here - off >= 0.05 * edge && off <= 0.5 * reach;
    };
    // A line whose end lies within a few edges of another line's traced
    // path may end on that line where the paths do not come near: paths
    // traced off the lines before them may run wide of the point (on a
    // quarter cylinder of 36 x 36 squares two crossing helices were traced
    // two columns beside the end of a line from the rim to where they
    // cross, the crossing went to a node of that line, and a triangle
    // collapsed). Whether it ends there is judged once straightened.
    {
        std::vector<std::vector<Point>> traced(line_Nodes.size());
        for (size_t l = 0; l < line_Nodes.size(); ++l)
            for (const Node* node : line_Nodes[l]) traced[l].push_back(coords_Of(node));
        for (size_t k = 0; k < line_Nodes.size(); ++k) {
            if (line_Nodes[k].empty()) continue;
            for (const Node* end : {line_Nodes[k].front(), line_Nodes[k].back()}) {
                if (fixed(end)) continue;
                for (size_t l = 0; l < line_Nodes.size(); ++l) {
                    const std::pair<size_t, size_t> key = {std::min(k, l), std::max(k, l)};
                    if (l == k || key.first >= static_cast<size_t>(computed) || traced[l].size() < 2 ||
                        pairs.count(key))
                        continue;
                    if (off_Polyline(coords_Of(end), traced[l]) <= 4.0 * edge) near_Pairs.insert(key);
                }
            }
        }
    }
    // Those whose straightened lines meet join the pairs (below, each pair
    // either crosses inside both lines or has one line end on the other).
    for (const auto& [k, l] : near_Pairs) {
        straighten(k);
        straighten(l);
        const Meeting meeting = meeting_Of(straight[k], straight[l]);
        if (meeting.apart >= 0.0 && meeting.apart < 0.1 * edge) pairs.insert({k, l});
    }
    std::set<size_t> rerouted;
    for (size_t k : along_Held) {
        straighten(k);
        for (size_t j = 1; j < line_Nodes[k].size(); ++j)
            if (across_Held(line_Nodes[k][j - 1], line_Nodes[k][j], straight[k])) rerouted.insert(k);
    }
    for (size_t k : over_Held) {
        if (rerouted.count(k)) continue;
        straighten(k);
        for (size_t j = 1; j + 1 < line_Nodes[k].size(); ++j)
            if (partly(line_Nodes[k][j]) && crossed_Elsewhere(line_Nodes[k][j], straight[k])) rerouted.insert(k);
    }
    // A line whose traced path crosses held ridges at nodes that cannot
    // slide along them, where crossing at other nodes of the same arms,
    // chosen together (see crossings_Chosen_Together), makes its way
    // straightened through the crossings 0.01 % shorter or more: laid anew,
    // where lay chooses its crossings so. The nodes nearest its line need
    // not be those of its shortest way: over a roof of 12 x 12 squares a line
    // point-symmetric about the apex crossed the hips at the nodes beside the
    // apex and came out 1.05 % longer than through the nodes a step further
    // out on both. The ways between crossings are straightened over routes
    // off the ridges, through the nodes of the path that cannot slide.
    {
        std::unordered_set<const Node*> on_Ridges;
        for (const auto& entry : held)
            if (partly(entry.first) && !held_Neighbours(entry.first).empty()) on_Ridges.insert(entry.first);
        const auto no_Edge = [](const Node*, const Node*) { return false; };
        for (size_t k : over_Held) {
            if (rerouted.count(k)) continue;
            straighten(k);
            std::vector<Node*> path = line_Nodes[k];
            if (!from_Lower[k]) std::reverse(path.begin(), path.end());
            std::vector<Node*> through = {path.front()}, at;
            std::vector<size_t> place;  // each crossing's place in `through`
            bool held_There = false;
            for (size_t j = 1; j + 1 < path.size(); ++j) {
                Node* node = path[j];
                if (fixed(node)) {
                    through.push_back(node);
                } else if (on_Ridges.count(node)) {
                    place.push_back(through.size());
                    through.push_back(node);
                    at.push_back(node);
                    held_There = held_There || stuck_On_Ridge(held, node);
                }
            }
            through.push_back(path.back());
            if (!held_There) continue;
            const std::function<bool(const Node*)> stays_At = [&](const Node* node) {
                return fixed(node) || std::find(at.begin(), at.end(), node) != at.end();
            };
            const double now = polyline_Length(straightened(path, surface, edge, {}, stays_At));
            std::vector<std::vector<std::pair<Node*, int>>> open(at.size());
            for (size_t c = 0; c < at.size(); ++c)
                open[c] = crossing_Nodes_Near(held, at[c], 3, [&](const Node* node) {
                    return !fixed(node) && node != path.front() && node != path.back();
                });
            const size_t m = at.size();
            const auto way_Between = [&](size_t c, Node* u, Node* v) {
                const size_t from = c == 0 ? 0 : place[c - 1], to = c == m ? through.size() - 1 : place[c];
                std::vector<Node*> leg(through.begin() + static_cast<long>(from),
                                       through.begin() + static_cast<long>(to) + 1);
                leg.front() = u;
                leg.back() = v;
                std::unordered_set<const Node*> off = on_Ridges;
                for (const Node* node : leg) off.erase(node);
                const std::vector<Node*> route = route_Through(leg, off, no_Edge, EdgeCost());
                if (route.empty()) return std::numeric_limits<double>::infinity();
                const std::function<bool(const Node*)> stays = [&](const Node* node) {
                    return fixed(node) || node == u || node == v;
                };
                return polyline_Length(straightened(route, surface, edge, {}, stays));
            };
            const double best =
                crossings_Chosen_Together(open, way_Between, through.front(), through.back(), 1e-12 * edge).second;
            if (best < now * (1.0 - 1e-4)) rerouted.insert(k);
        }
    }
    const std::set<size_t> off_Ridge_Lines = rerouted;  // laid anew for the way they pass held ridges
    std::set<size_t> ridge_Tees;  // those and the lines they end on, laid anew with them (see below)

    std::unordered_set<const Node*> ends;
    for (const std::vector<Node*>& path : line_Nodes)
        if (!path.empty()) ends.insert({path.front(), path.back()});
    // The crossing node of each pair: the mesh node nearest the point where
    // the straightened lines cross, on a given line where one of the two is
    // given (it keeps its nodes). Its paths are kept where they share that
    // node alone.
    std::map<size_t, std::vector<std::pair<double, Node*>>> waypoints;  // line -> (arc, node)
    std::map<Node*, std::set<size_t>> crossed_At;                        // crossing node -> its lines
    // The nodes a line is laid off, left as the way in for a line that ends
    // on it at a node held in every direction (see the T below).
    std::map<size_t, std::unordered_set<const Node*>> way_In_For_Tee;
    // The pairs that cross inside both lines: where they meet, and the nodes
    // open to their crossing.
    struct Placement {
        size_t k, l;
        Meeting meeting;
        std::vector<Node*> open;
        const Node* end = nullptr;  // the node nearest where they meet, where another line ends
        bool beside_Held_End = false;  // within an edge and a half of a held end (see below)
    };
    std::vector<Placement> placements;
    std::set<const Node*> cornered_Crossings;  // nodes two lines must cross at (see below)
    std::set<const Node*> ridge_Crossings;     // nodes of held ridges two lines cross at (see below)
    // Where the straightened lines of a pair meet. A chord of a straightened
    // line between points either side of a held ridge runs under the ridge:
    // two lines crossing over the faces just beside the ridge may pass a
    // tenth of an edge apart there as chords (over a roof of 12 x 12
    // squares, two lines crossing beside the hip node next to the apex met
    // 0.11 edges apart, were taken for lines that do not cross, and stayed
    // as traced, 1.2 % longer than their ways through hip nodes). Where the
    // chords come within an edge of each other but not within a tenth, the
    // lines are taken once more with each chord cut in eight, the points
    // between taken to the surface; the arcs stay those along the chords.
    const auto meeting_Over_Surface = [&](size_t k, size_t l) {
        const Meeting chords = meeting_Of(straight.at(k), straight.at(l));
        if (!(chords.apart >= 0.1 * edge && chords.apart < edge)) return chords;
        // Each line's points on the surface, and their arcs along its chords.
        const auto on_Surface = [&](const std::vector<Point>& line, std::vector<double>& arcs) {
            std::vector<Point> out;
            double arc = 0.0;
            for (size_t j = 0; j < line.size(); ++j) {
                if (j > 0) {
                    const double chord = distance(line[j - 1], line[j]);
                    for (int part = 1; part < 8; ++part) {
                        Point x = on_Fold_At({line[j - 1], line[j]}, part / 8.0);
                        const LineSurface::Nearest on = surface.nearest(x);
                        if (on.distance >= 0.0) x = on.point;
                        out.push_back(x);
                        arcs.push_back(arc + chord * part / 8.0);
                    }
                    arc += chord;
                }
                out.push_back(line[j]);
                arcs.push_back(arc);
            }
            return out;
        };
        std::array<std::vector<double>, 2> arcs;
        const std::vector<Point> a = on_Surface(straight.at(k), arcs[0]), b = on_Surface(straight.at(l), arcs[1]);
        Meeting over = meeting_Of(a, b);
        if (!(over.apart >= 0.0 && over.apart < chords.apart)) return chords;
        for (int side = 0; side < 2; ++side) {
            const std::vector<Point>& line = side == 0 ? a : b;
            double arc = 0.0;
            for (size_t j = 1; j < line.size(); ++j) {
                const double piece = distance(line[j - 1], line[j]);
                if (over.arc[side] <= arc + piece || j + 1 == line.size()) {
                    const double s = piece > 0.0 ? std::min(std::max((over.arc[side] - arc) / piece, 0.0), 1.0) : 0.0;
                    over.arc[side] = arcs[side][j - 1] + s * (arcs[side][j] - arcs[side][j - 1]);
                    break;
                }
                arc += piece;
            }
        }
        return over;
    };
    for (const auto& [k, l] : pairs) {
        straighten(k);
        straighten(l);
        const Meeting meeting = meeting_Over_Surface(k, l);
        const std::array<size_t, 2> two = {k, l};
        bool inside = meeting.apart >= 0.0 && meeting.apart < 0.1 * edge;
        for (int a = 0; a < 2; ++a)
            inside = inside && meeting.arc[a] > 0.5 * edge &&
                     meeting.arc[a] < polyline_Length(straight[two[a]]) - 0.5 * edge;
        // The end of each line nearer where they meet, and how far along the
        // line it lies from there.
        const auto near_End = [&](int a) {
            const std::vector<Node*>& path = line_Nodes[two[a]];
            const double length_a = polyline_Length(straight[two[a]]);
            const bool first = (meeting.arc[a] <= 0.5 * length_a) == from_Lower[two[a]];
            return std::make_pair(first ? path.front() : path.back(),
                                  std::min(meeting.arc[a], length_a - meeting.arc[a]));
        };
        // Lines that cross within half an edge of an end held in every
        // direction cross there all the same: that end lies off the other
        // line, which cannot run through it (it could not slide there). They
        // cross at a free node beside the end, the line running straight from
        // its end to that node (two helices on the quarter cylinder crossing
        // half a row above the held rim touched at the one's end, and the
        // other came out 1.3 % long).
        if (!inside && meeting.apart >= 0.0 && meeting.apart < 0.1 * edge) {
            inside = true;
            bool at_Held_End = false;
            for (int a = 0; a < 2; ++a) {
                const auto [end, from_End] = near_End(a);
                if (from_End > 0.5 * edge) continue;
                if (fixed(end) && off_Polyline(coords_Of(end), straight[two[1 - a]]) > 0.1 * edge)
                    at_Held_End = true;
                else
                    inside = false;
            }
            inside = inside && at_Held_End;
        }
        // A crossing within an edge and a half of a held end (see movable
        // below).
        bool beside_Held_End = false;
        for (int a = 0; a < 2 && inside; ++a) {
            const auto [end, from_End] = near_End(a);
            beside_Held_End = beside_Held_End || (fixed(end) && from_End <= 1.5 * edge);
        }
        if (!inside && meeting.apart >= 0.0 && meeting.apart < 0.1 * edge) {
            // A line that ends on the other (a T): they meet at an end node
            // of the one, within the other. The other, computed, runs through
            // that node, and the two share no other node: on the quarter
            // cylinder a line from a node of a helix, its path crossing the
            // helix's path beside it, held the helix off its node until a
            // triangle collapsed.
            for (int a = 0; a < 2; ++a) {
                const size_t line_a = two[a], line_b = two[1 - a];
                const double length_a = polyline_Length(straight[line_a]), length_b = polyline_Length(straight[line_b]);
                const bool at_End = meeting.arc[a] <= 0.5 * edge || meeting.arc[a] >= length_a - 0.5 * edge;
                const bool within = meeting.arc[1 - a] > 0.5 * edge && meeting.arc[1 - a] < length_b - 0.5 * edge;
                if (!at_End || !within || line_b >= static_cast<size_t>(computed)) continue;
                const std::vector<Node*>& path = line_Nodes[line_a];
                Node* end = distance(coords_Of(path.front()), meeting.at) <= distance(coords_Of(path.back()), meeting.at)
                                ? path.front()
                                : path.back();
                if (distance(coords_Of(end), meeting.at) > 0.5 * edge) continue;
                int shared = 0;
                for (Node* node : line_Nodes[line_a])
                    if (std::find(line_Nodes[line_b].begin(), line_Nodes[line_b].end(), node) != line_Nodes[line_b].end())
                        ++shared;
                const bool through =
                    std::find(line_Nodes[line_b].begin(), line_Nodes[line_b].end(), end) != line_Nodes[line_b].end();
                waypoints[line_b].push_back({meeting.arc[1 - a], end});
                // Where that node is held in every direction and the line
                // that ends comes into it along an edge of the other's path,
                // the two would share that edge and its inner node, each
                // drawing the node onto its own line: neither straightens
                // (on a tent cut all one way, a line ending on the row line
                // at its ridge node has no way in from below but the row's
                // node beside it or the held ridge, and both lines stayed
                // 0.3 % to 0.7 % long in 6 steps). The other is laid off that
                // node, round it on its far side, and the node is left to
                // the line that ends there.
                if (fixed(end) && path.size() >= 2) {
                    Node* in = end == path.front() ? path[1] : path[path.size() - 2];
                    const std::vector<Node*>& other = line_Nodes[line_b];
                    for (size_t j = 0; j < other.size(); ++j) {
                        if (other[j] != end) continue;
                        const bool beside =
                            (j > 0 && other[j - 1] == in) || (j + 1 < other.size() && other[j + 1] == in);
                        if (beside && !fixed(in) && !ends.count(in)) way_In_For_Tee[line_b].insert(in);
                    }
                }
                // Where the line that ends is laid anew off a held ridge, the
                // other is laid anew with it: at a ridge node, the way in from
                // the line's own side may be a node of the other's path (on a
                // tent cut all one way, a line ending on the row line at its
                // ridge node reaches it otherwise only along the ridge or
                // across it twice, and stayed as traced, 0.3 % to 2 % long).
                if (shared == 1 && through && !off_Ridge_Lines.count(line_a)) break;
                if (shared == 1 && through) ridge_Tees.insert({line_a, line_b});
                rerouted.insert(line_b);
                if (line_a < static_cast<size_t>(computed)) rerouted.insert(line_a);
                break;
            }
            continue;
        }
        if (!inside) continue;
        std::vector<Node*> candidates;
        const Node* end = nullptr;
        if (l >= static_cast<size_t>(computed)) {
            candidates.assign(line_Nodes[l].begin() + 1, line_Nodes[l].end() - 1);
        } else {
            const LineSurface::Nearest near = surface.nearest(meeting.at);
            if (!near.corner) continue;
            for (ElementBasis* element : near.corner->get_Neighbour_Elem_List())
                if (element->get_Element_Type() == kMembrane)
                    candidates.insert(candidates.end(), element->get_Nodes().begin(), element->get_Nodes().end());
            // Where a third line ends within a quarter of an edge of where
            // the two meet, all three meet at one point: the two cross at
            // that end node (see below).
            for (Node* node : candidates)
                if (ends.count(node) && !fixed(node) && distance(coords_Of(node), meeting.at) <= 0.25 * edge &&
                    (!end || distance(coords_Of(node), meeting.at) < distance(coords_Of(end), meeting.at)))
                    end = node;
        }
        std::vector<Node*> open;  // nearest first (see sort_Nearest)
        for (Node* node : candidates)
            if (node_Index(node) >= 0 && !fixed(node) && (!ends.count(node) || node == end) &&
                std::find(open.begin(), open.end(), node) == open.end())
                open.push_back(node);
        sort_Nearest(
            open, kTie * edge, [&](const Node* node) { return distance(coords_Of(node), meeting.at); },
            [](const Node* node) { return coords_Of(node); });
        // Two lines that meet beside a held ridge they cannot slide along
        // (a roof's hip held in DISP_Z) each pass the ridge at the node of it
        // nearest their own line (see lay below). Where that is one node for
        // both, the two meet there whatever node their crossing is given,
        // and they cross there: given the free node nearest where their
        // straightened lines meet, one of them had to reach the ridge from
        // that node at another node of it (on a roof of 12 x 12 squares a
        // line up the slope, crossed beside its hip node by a line across,
        // came out 1.6 % longer than its way through hip nodes).
        if (Node* shared = ridge_Node_Of_Both(held, straight[k], straight[l], meeting.at, edge);
            shared && node_Index(shared) >= 0 && !ends.count(shared)) {
            open.erase(std::remove(open.begin(), open.end(), shared), open.end());
            open.insert(open.begin(), shared);
            ridge_Crossings.insert(shared);
        }
        // Two lines that each leave a held end over its one free neighbour,
        // the same node (their ends beside a held corner), both run over that
        // node whatever their routes: crossing at another node they would
        // meet twice, and the triangles between their two meetings fold as
        // they straighten. They cross there, each by the edges nearest its
        // own direction (see place_Group_Crossings), so that beyond it each
        // runs on its own side, and the node slides to where they meet (on
        // a sphere cap cut across, two lines from beside a corner meeting
        // about an edge out were laid to touch at that node and cross beyond
        // it, and were refused as folding).
        {
            Node* way = nullptr;
            for (Node* a : {line_Nodes[k].front(), line_Nodes[k].back()})
                for (Node* b : {line_Nodes[l].front(), line_Nodes[l].back()}) {
                    Node* next = only_Free_Neighbour(a, fixed);
                    if (next && next == only_Free_Neighbour(b, fixed) && !ends.count(next)) way = next;
                }
            if (way) {
                open = {way};
                cornered_Crossings.insert(way);
            }
        }
        if (open.empty()) continue;
        placements.push_back({k, l, meeting, std::move(open), end, beside_Held_End});
    }
    // A pair that meets at the end node of a third line (within a quarter
    // of an edge) crosses at that node, and the third line, which ends on
    // both there, is straightened for the edge it takes at it (see
    // place_Group_Crossings). Crossing elsewhere, the pair would pass
    // within an edge of that end, the one line through it and the other
    // beside it, and the triangles between them folded (on a quarter
    // cylinder, two helices and a line from the rim to where they cross).
    // The end nodes of other lines are no crossing nodes otherwise.
    for (const Placement& placement : placements)
        if (placement.end)
            for (size_t m = 0; m < line_Nodes.size(); ++m)
                if (!line_Nodes[m].empty() &&
                    (line_Nodes[m].front() == placement.end || line_Nodes[m].back() == placement.end))
                    straighten(m);
    // Each pair crosses at the node nearest where its lines meet, the pairs
    // nearest a node first. A node where another pair crosses is taken only
    // where the two pairs meet within a quarter of an edge of each other
    // (three lines or more through one point), else the next nearest node:
    // two lines cross once, and lines that cross pairwise at three points
    // within an edge, taken to one node by two of the pairs, were made to
    // cross there all and once more beside it (on a sphere cap of 24 x 24
    // squares a triangle collapsed).
    sort_Nearest(
        placements, kTie * edge, [](const Placement& p) { return distance(coords_Of(p.open.front()), p.meeting.at); },
        [](const Placement& p) { return p.meeting.at; });
    std::map<const Node*, std::vector<Point>> met_At;
    std::vector<std::pair<const Placement*, Node*>> placed;  // each pair's crossing node
    // A pair joins the lines crossing at a node only where neither of its
    // lines crosses one of those elsewhere: the lines through one node all
    // cross each other there, and a pair crossing at another node as well
    // would meet twice. Three lines on a quarter cylinder of 36 x 72 cells,
    // a third passing half a row above where two cross, met those two a
    // hair either side of a quarter of an edge from their crossing: the one
    // pair was taken to that node and the other beside it, and the run was
    // refused.
    std::map<std::pair<size_t, size_t>, const Node*> pair_Crossing;
    const auto crosses_Elsewhere = [&](const Node* node, size_t k, size_t l) {
        const auto there = crossed_At.find(const_cast<Node*>(node));
        if (there == crossed_At.end()) return false;
        for (size_t j : there->second)
            for (size_t m : {k, l}) {
                if (j == k || j == l) continue;
                const auto other = pair_Crossing.find({std::min(j, m), std::max(j, m)});
                if (other != pair_Crossing.end() && other->second != node) return true;
            }
        return false;
    };
    // One point at the mesh's resolution there: within a quarter of the
    // node's shortest edge. On cells four times as wide as tall (12 x 48 on
    // the quarter cylinder), a third line half a row above where two helices
    // cross met them 0.17 mean edge lengths from their crossing, three
    // points half a row apart, and taken to one node with them the lines
    // bounded one region less than they do.
    const auto one_Point = [&edge](Node* node, const Point& a, const Point& b) {
        double shortest = edge;
        for (const Node* next : node->get_Neighbour_Nodes())
            if (next != node) shortest = std::min(shortest, distance(coords_Of(node), coords_Of(next)));
        return distance(a, b) <= 0.25 * shortest;
    };
    for (const Placement& placement : placements) {
        const size_t k = placement.k, l = placement.l;
        const std::array<size_t, 2> two = {k, l};
        const Meeting& meeting = placement.meeting;
        Node* crossing = nullptr;
        for (Node* node : placement.open) {
            auto it = met_At.find(node);
            if (it == met_At.end() || (std::all_of(it->second.begin(), it->second.end(), [&](const Point& at) {
                                           return one_Point(node, at, meeting.at);
                                       }) &&
                                       !crosses_Elsewhere(node, k, l))) {
                crossing = node;
                break;
            }
        }
        if (!crossing) continue;
        met_At[crossing].push_back(meeting.at);
        placed.push_back({&placement, crossing});
        pair_Crossing[{k, l}] = crossing;
        for (int a = 0; a < 2; ++a) waypoints[two[a]].push_back({meeting.arc[a], crossing});
        crossed_At[crossing].insert(two.begin(), two.end());
        int shared = 0;
        for (Node* node : line_Nodes[k])
            if (std::find(line_Nodes[l].begin(), line_Nodes[l].end(), node) != line_Nodes[l].end()) ++shared;
        const bool settled = shared == 1 &&
                             std::find(line_Nodes[k].begin(), line_Nodes[k].end(), crossing) != line_Nodes[k].end() &&
                             std::find(line_Nodes[l].begin(), line_Nodes[l].end(), crossing) != line_Nodes[l].end();
        // A pair one of whose lines is laid anew off a held ridge is laid anew
        // together: where they cross at a node of the ridge, the one may
        // reach it from its own side only over a node of the other's path
        // (on a tent cut all one way, the line crossing the row line at its
        // ridge node ran along the ridge and came out 2.2 % long).
        // Beside a held end, a traced path over a node held in every
        // direction is laid anew all the same: the line cannot slide there (a
        // path to the side rim of the quarter cylinder ran its last edge along
        // the held rim).
        const auto over_Fixed = [&](size_t line) {
            const std::vector<Node*>& path = line_Nodes[line];
            return path.size() > 2 && std::any_of(path.begin() + 1, path.end() - 1, fixed);
        };
        if (settled && !off_Ridge_Lines.count(k) && !off_Ridge_Lines.count(l) &&
            !(placement.beside_Held_End && (over_Fixed(k) || over_Fixed(l))))
            continue;
        for (size_t line : two)
            if (line < static_cast<size_t>(computed)) rerouted.insert(line);
    }
    const auto across_Ridge = [&](size_t k, const Node* a, const Node* b) {
        return across_Held(a, b, straight.at(k));
    };
    // Two lines crossing at a node of a held ridge take their edges there by
    // their lines' directions as well (see place_Group_Crossings): the node
    // has few edges open to them (none along the ridge), and the one laid
    // first by the route nearest its line may take an edge on either side of
    // the other's only way through (on a roof of 12 x 12 squares a line
    // across, coming into a hip node from its slope and leaving it up the
    // next, left the line up the slope no way across it there, and the pair
    // crossed beside the hip, the line across 0.66 % longer than its way
    // through hip nodes).
    const auto paired_Crossings = [&]() {
        std::set<const Node*> out = cornered_Crossings;
        for (const Node* node : ridge_Crossings) {
            const auto at = crossed_At.find(const_cast<Node*>(node));
            if (at != crossed_At.end() && at->second.size() == 2) out.insert(node);
        }
        return out;
    };
    GroupCrossings groups = place_Group_Crossings(crossed_At, straight, from_Lower, computed, fixed, ends, line_Nodes,
                                                  across_Ridge, paired_Crossings());
    for (const auto& entry : groups.through)
        if (entry.first.first < static_cast<size_t>(computed)) rerouted.insert(entry.first.first);
    // Two lines whose paths share a node that neither can keep (an inner
    // node of both, free, no line's end) where their straightened lines do
    // not meet: the node cannot lie on both, and pulled to either side it
    // folds the membrane. Traced down their distance fields, two helices
    // side by side a column apart, climbing against the diagonals of a mesh
    // cut all one way, took one staircase of the many of equal length over
    // the same nodes. Where neither line is laid anew for its crossings
    // (laid anew, the other's path is closed to it), both are laid anew
    // apart from the start (see nearer_Other), each on its own side of its
    // line. Where one of them is laid anew and the other is not, the other
    // is laid anew as well, nearest its line: kept as traced, its path is
    // closed to the one laid anew, which may then find no route past it
    // (on a roof of 16 x 16 squares two lines from one rim ending a
    // node apart on the other shared the node beside both ends; the one laid
    // anew for its hip crossings had no way to its end, and the pair stayed
    // as traced, refused as folding the membrane there).
    std::set<size_t> side_By_Side, beside_Laid;
    for (const auto& [node, on] : lines_At) {
        if (on.size() < 2 || ends.count(node) || fixed(node) || partly(node)) continue;
        for (size_t a = 0; a < on.size(); ++a)
            for (size_t b = a + 1; b < on.size(); ++b) {
                const size_t k = on[a], l = on[b];
                if ((k >= static_cast<size_t>(computed) && l >= static_cast<size_t>(computed)) ||
                    (rerouted.count(k) && rerouted.count(l)))
                    continue;
                straighten(k);
                straighten(l);
                const Meeting meeting = meeting_Of(straight[k], straight[l]);
                if (meeting.apart >= 0.0 && meeting.apart < 0.1 * edge) continue;
                if (rerouted.count(k) || rerouted.count(l)) {
                    for (size_t line : {k, l})
                        if (line < static_cast<size_t>(computed) && !rerouted.count(line)) beside_Laid.insert(line);
                    continue;
                }
                for (size_t line : {k, l})
                    if (line < static_cast<size_t>(computed)) side_By_Side.insert(line);
            }
    }
    rerouted.insert(side_By_Side.begin(), side_By_Side.end());
    rerouted.insert(beside_Laid.begin(), beside_Laid.end());
    if (rerouted.empty()) return;

    // The lines rerouted, in their order: each through its crossing nodes in
    // their order along its straightened line, by the route over the edges
    // that keeps nearest that line (an edge costs its length, more by the
    // square of its middle's distance from the line in mean edge lengths),
    // off the other lines but at its crossing nodes (it then crosses each of
    // them at one node) and across held ridges at one node. Where the lines
    // so laid touch at a crossing node rather than cross there, or meet
    // beside their crossings, other orders are tried (see below).
    const std::vector<std::vector<Node*>> before = line_Nodes;
    std::vector<const Node*> ridge_Nodes;  // held in some axes, beside another such node
    for (const auto& entry : held)
        if (partly(entry.first) && !held_Neighbours(entry.first).empty()) ridge_Nodes.push_back(entry.first);
    // Each held ridge as the nodes joined along it (the hips of a roof that
    // meet at its apex are one), and its edges, each with its arm: the run of
    // edges between nodes where three arms or more meet (a roof's apex).
    std::unordered_map<const Node*, size_t> ridge_Of;
    std::vector<std::vector<std::pair<Fold, size_t>>> ridge_Edges;  // ridge -> (edge, arm)
    {
        std::vector<std::pair<const Node*, const Node*>> edges;
        std::unordered_map<const Node*, std::vector<size_t>> edges_At;
        for (const Node* start : ridge_Nodes) {
            if (ridge_Of.count(start)) continue;
            const size_t id = ridge_Edges.size();
            ridge_Edges.emplace_back();
            std::vector<const Node*> todo = {start};
            ridge_Of[start] = id;
            while (!todo.empty()) {
                const Node* node = todo.back();
                todo.pop_back();
                for (const Node* next : held_Neighbours(node)) {
                    if (node->get_ID() < next->get_ID()) {
                        edges_At[node].push_back(edges.size());
                        edges_At[next].push_back(edges.size());
                        edges.push_back({node, next});
                    }
                    if (ridge_Of.emplace(next, id).second) todo.push_back(next);
                }
            }
        }
        // The edges of an arm join at nodes with two held neighbours or one.
        std::vector<size_t> arm(edges.size());
        std::iota(arm.begin(), arm.end(), 0);
        const std::function<size_t(size_t)> root_Of = [&](size_t e) {
            return arm[e] == e ? e : arm[e] = root_Of(arm[e]);
        };
        for (const auto& [node, at] : edges_At)
            if (held_Neighbours(node).size() < 3)
                for (size_t e : at) arm[root_Of(e)] = root_Of(at.front());
        for (size_t e = 0; e < edges.size(); ++e)
            ridge_Edges[ridge_Of.at(edges[e].first)].push_back(
                {{coords_Of(edges[e].first), coords_Of(edges[e].second)}, root_Of(e)});
        // An arm ending beside a node held in every direction that lies
        // straight on from it (within a degree) runs on to that node: the
        // crease goes on to the roof's held corner. A line crossing that last
        // edge meets the ridge there, and every route over the mesh passes
        // the arm's last node (a line along the row next to the rim).
        for (const auto& [node, at] : edges_At) {
            if (at.size() != 1) continue;
            const auto& [first, second] = edges[at.front()];
            const Node* before = first == node ? second : first;
            const Point in = minus(coords_Of(node), coords_Of(before));
            const double in_Length = std::sqrt(dot(in, in));
            if (!(in_Length > 0.0)) continue;
            for (ElementBasis* element : node->get_Neighbour_Elem_List()) {
                if (element->get_Element_Type() != kMembrane) continue;
                const Node* beyond = nullptr;
                for (const Node* next : element->get_Nodes()) {
                    if (next == node || next == before || !fixed(next)) continue;
                    const Point out = minus(coords_Of(next), coords_Of(node));
                    const double out_Length = std::sqrt(dot(out, out));
                    if (out_Length > 0.0 && dot(in, out) >= std::cos(M_PI / 180.0) * in_Length * out_Length)
                        beyond = next;
                }
                if (!beyond) continue;
                ridge_Edges[ridge_Of.at(node)].push_back({{coords_Of(node), coords_Of(beyond)}, root_Of(at.front())});
                break;
            }
        }
    }
    // How often line k's straightened line meets each held ridge: the places
    // where it comes within 5 % of an edge of the ridge's edges, those less
    // than half an edge apart along it taken as one (it crosses there, or
    // ends there), each counted once for every arm it meets there. A line
    // over a roof crosses the hips on either side of the apex, at two places
    // of the one ridge they form; one straightened through the apex meets
    // the four hips there, and a path beside the apex crosses two of them.
    std::map<size_t, std::map<size_t, int>> ridge_Meetings;
    const auto meetings_Of = [&](size_t k) -> const std::map<size_t, int>& {
        auto found = ridge_Meetings.find(k);
        if (found != ridge_Meetings.end()) return found->second;
        straighten(k);
        const std::vector<Point>& line = straight[k];
        std::map<size_t, int>& out = ridge_Meetings[k];
        for (size_t id = 0; id < ridge_Edges.size(); ++id) {
            std::vector<std::pair<double, size_t>> met;  // (arc, arm)
            double arc = 0.0;
            for (size_t i = 1; i < line.size(); ++i) {
                const double length = distance(line[i - 1], line[i]);
                for (const auto& [f, arm] : ridge_Edges[id]) {
                    const auto [s, t] = nearest_On_Segments(line[i - 1], line[i], f[0], f[1]);
                    const double apart = distance(along(line[i - 1], line[i], s), on_Fold_At(f, t));
                    // On the fold, or a chord across it (it runs under the
                    // fold, its ends off it to either side).
                    const Point off_Start = minus(line[i - 1], on_Fold_At(f, along_Fold(f, line[i - 1])));
                    const Point off_End = minus(line[i], on_Fold_At(f, along_Fold(f, line[i])));
                    if (apart < 0.05 * edge ||
                        (apart < 0.5 * edge && t > 0.0 && t < 1.0 && dot(off_Start, off_End) < 0.0))
                        met.push_back({arc + s * length, arm});
                }
                arc += length;
            }
            std::sort(met.begin(), met.end());
            std::set<size_t> arms;
            for (size_t i = 0; i <= met.size(); ++i) {
                if (i == met.size() || (i > 0 && met[i].first - met[i - 1].first >= 0.5 * edge)) {
                    out[id] += static_cast<int>(arms.size());
                    arms.clear();
                }
                if (i < met.size()) arms.insert(met[i].second);
            }
        }
        return out;
    };
    // Whether a laid path can be slid onto line k: it meets each held ridge
    // in no more runs of nodes than the line meets it. A path that leaves a
    // ridge and comes back to it where the line does not crosses it again or
    // touches it from one side, and the line pulls it flat. On a tent cut
    // with all diagonals one way, a line crossing another at a ridge node
    // could reach it from below only round the triangle beside the ridge,
    // meeting the ridge three times, and the triangle collapsed.
    const auto sound = [&](size_t k, const std::vector<Node*>& path) {
        std::map<size_t, int> runs;
        for (size_t j = 0; j < path.size(); ++j) {
            const auto it = ridge_Of.find(path[j]);
            if (it == ridge_Of.end()) continue;
            const auto was = j > 0 ? ridge_Of.find(path[j - 1]) : ridge_Of.end();
            if (was == ridge_Of.end() || was->second != it->second) ++runs[it->second];
        }
        if (runs.empty()) return true;
        const std::map<size_t, int>& allowed = meetings_Of(k);
        for (const auto& [id, count] : runs) {
            const auto it = allowed.find(id);
            if (count > (it == allowed.end() ? 0 : it->second)) return false;
        }
        return true;
    };
    // Lines laid apart (see the second round below): a route of line k pays
    // a mean edge length more for each node it enters that lies as near the
    // line of another line laid anew as its own, one k's line does not meet
    // (within a tenth of an edge). Two such lines a column apart, each by the
    // route nearest it, take the nodes halfway between them alike; each
    // keeps to its own side of its line instead, whichever is laid first.
    // Lines side by side whose paths met are laid so from the start.
    bool laid_Apart = !side_By_Side.empty();
    // Lines laid keeping ways open for the lines laid after them (see lay):
    // tried where no choice and no order lays them all otherwise.
    bool ways_Kept = false;
    std::map<std::pair<size_t, size_t>, bool> lines_Meet;
    std::map<std::pair<size_t, const Node*>, bool> beside_Other;
    const auto nearer_Other = [&](size_t k, const Node* node) {
        const auto found = beside_Other.find({k, node});
        if (found != beside_Other.end()) return found->second;
        const Point x = coords_Of(node);
        const double own = off_Polyline(x, straight.at(k));
        bool beside = false;
        for (size_t l : rerouted) {
            if (l == k || beside) continue;
            straighten(l);
            const std::pair<size_t, size_t> key = {std::min(k, l), std::max(k, l)};
            auto meets = lines_Meet.find(key);
            if (meets == lines_Meet.end()) {
                const Meeting meeting = meeting_Of(straight.at(k), straight.at(l));
                meets = lines_Meet.emplace(key, meeting.apart >= 0.0 && meeting.apart < 0.1 * edge).first;
            }
            beside = !meets->second && off_Polyline(x, straight.at(l)) <= own + 0.1 * edge;
        }
        return beside_Other[{k, node}] = beside;
    };
    // The nodes line k is laid through in their order from its lower end:
    // its ends, its crossings and its nodes that cannot slide.
    const auto stops_Of = [&](size_t k) {
        straighten(k);
        const std::vector<Point>& line = straight[k];
        std::vector<Node*> stops = {from_Lower[k] ? line_Nodes[k].front() : line_Nodes[k].back()};
        // The crossings' arcs are measured along the straightened line, from
        // its lower end, as the stops run.
        std::vector<std::pair<double, Node*>> crossings = waypoints[k];
        // The line's nodes that cannot slide stay on its way, where its
        // straightened line runs through them (those where it meets another
        // line go with their crossing).
        {
            const std::vector<Node*>& path = line_Nodes[k];
            double arc = 0.0;
            for (size_t i = 1; i + 1 < line.size() && line.size() == path.size(); ++i) {
                arc += distance(line[i - 1], line[i]);
                Node* node = from_Lower[k] ? path[i] : path[path.size() - 1 - i];
                if (!cannot_Slide(node) || distance(coords_Of(node), line[i]) > 1e-9 * edge) continue;
                const auto on = lines_At.find(node);
                if (on == lines_At.end() || on->second.size() < 2) crossings.push_back({arc, node});
            }
        }
        std::stable_sort(crossings.begin(), crossings.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        for (const auto& c : crossings)
            if (std::find(stops.begin(), stops.end(), c.second) == stops.end()) stops.push_back(c.second);
        stops.push_back(from_Lower[k] ? line_Nodes[k].back() : line_Nodes[k].front());
        // Through a crossing node of three lines or more by the two edges
        // the line takes there.
        for (size_t s = stops.size(); s-- > 0;) {
            auto it = groups.through.find({k, stops[s]});
            if (it == groups.through.end()) continue;
            if (s + 1 < stops.size() && stops[s + 1] != it->second[1])
                stops.insert(stops.begin() + static_cast<long>(s) + 1, it->second[1]);
            if (s > 0 && stops[s - 1] != it->second[0])
                stops.insert(stops.begin() + static_cast<long>(s), it->second[0]);
        }
        return stops;
    };
    // Line k laid anew, the lines of `laid_Before` laid before it; empty where no
    // route gets through its stops.
    const auto lay = [&](size_t k, const std::set<size_t>& laid_Before) {
        const std::vector<Node*> stops = stops_Of(k);
        const std::vector<Point>& line = straight[k];

        std::map<EdgeKey, std::vector<size_t>> closed;
        std::unordered_set<const Node*> blocked;
        for (const auto& entry : held)
            if (entry.second.rank() >= 3) blocked.insert(entry.first);
        for (size_t l = 0; l < line_Nodes.size(); ++l) {
            if (l == k) continue;
            // The ends of every other line stay where they are, held for
            // that line: a route through one would be held there as well,
            // unless it lies on this line (a line that ends on this one).
            for (Node* end : {line_Nodes[l].front(), line_Nodes[l].back()})
                if (off_Polyline(coords_Of(end), line) > 0.1 * edge) blocked.insert(end);
            if (rerouted.count(l) && !laid_Before.count(l)) continue;
            blocked.insert(line_Nodes[l].begin(), line_Nodes[l].end());
            for (size_t j = 1; j < line_Nodes[l].size(); ++j)
                closed[edge_Key(line_Nodes[l][j - 1], line_Nodes[l][j])].push_back(l);
        }
        for (const auto& entry : groups.beside)
            if (entry.second != k) blocked.insert(entry.first);
        // The crossing nodes of other lines, laid later: a route over one
        // would meet those lines there as well.
        for (const auto& [crossing, lines] : crossed_At)
            if (!lines.count(k)) blocked.insert(crossing);
        // Lines side by side (see side_By_Side) keep off the way out of each
        // other's ends: the node beside the end, not held in every
        // direction, nearest the other's line. Two helices leaving the held
        // rim a column apart have two such nodes each, one of them shared;
        // the one laid first took the other's only way near its line.
        // Of the nodes as near the other's line (within kTie of an edge), the
        // one farthest from this line is kept off, and never this line's
        // only way out of an end of its own (beside a held corner): it has
        // to take that node, and the other has another. On alternating
        // diagonals, of two helices a column apart the one leaves each end
        // on the held rim over the one node beside it not held, and the
        // other's end beside it has that node and one more, as near its
        // line; the one was kept off its only way and found no route.
        if (side_By_Side.count(k))
            for (size_t l : side_By_Side) {
                if (l == k || line_Nodes[l].empty()) continue;
                straighten(l);
                const Meeting meeting = meeting_Of(line, straight[l]);
                if (meeting.apart >= 0.0 && meeting.apart < 0.1 * edge) continue;
                const std::array<const Node*, 2> own_Ways = {only_Free_Neighbour(line_Nodes[k].front(), fixed),
                                                             only_Free_Neighbour(line_Nodes[k].back(), fixed)};
                for (Node* end : {line_Nodes[l].front(), line_Nodes[l].back()}) {
                    std::vector<const Node*> ways;
                    double nearest = 0.0;
                    for (Node* next : end->get_Neighbour_Nodes()) {
                        if (next == end || fixed(next) || next == own_Ways[0] || next == own_Ways[1]) continue;
                        const double d = off_Polyline(coords_Of(next), straight[l]);
                        if (ways.empty() || d < nearest) nearest = d;
                        ways.push_back(next);
                    }
                    const Node* way = nullptr;
                    double far = 0.0;
                    for (const Node* next : ways) {
                        if (off_Polyline(coords_Of(next), straight[l]) >= nearest + kTie * edge) continue;
                        const double d = off_Polyline(coords_Of(next), line);
                        if (!way || d > far) {
                            way = next;
                            far = d;
                        }
                    }
                    if (way) blocked.insert(way);
                }
            }
        // Where no laying holds otherwise (see ways_Kept), a line keeps off
        // one way into and out of each stop of the lines laid after it, off
        // its own line: of the free nodes beside the stop (off held ridges)
        // towards the next stop and the one before, the one nearest the
        // other's line (of those as near, the farthest from this line).
        // Laid by the routes nearest them, two lines from one rim crossing
        // at a small angle at a hip node each took the other's only ways:
        // beside the end of the other on the rim, or into the face the other
        // leaves its hip node to (on a roof of 12 x 12 squares, both orders
        // left the line laid second no route and the pair was refused).
        if (ways_Kept)
            for (size_t l : rerouted) {
                if (l == k || laid_Before.count(l)) continue;
                const std::vector<Node*> theirs = stops_Of(l);
                const std::array<const Node*, 2> own_Ways = {only_Free_Neighbour(line_Nodes[k].front(), fixed),
                                                             only_Free_Neighbour(line_Nodes[k].back(), fixed)};
                for (size_t s = 0; s < theirs.size(); ++s) {
                    Node* at = theirs[s];
                    const auto crossing = crossed_At.find(at);
                    if ((crossing != crossed_At.end() && crossing->second.count(k)) ||
                        off_Polyline(coords_Of(at), line) <= 0.1 * edge)
                        continue;
                    for (size_t t : {s - 1, s + 1}) {
                        if (t >= theirs.size()) continue;
                        const Point x = coords_Of(at), towards = minus(coords_Of(theirs[t]), x);
                        const std::vector<Node*> next = at->get_Neighbour_Nodes();
                        if (std::find(next.begin(), next.end(), theirs[t]) != next.end()) continue;
                        std::vector<const Node*> ways;
                        double nearest = 0.0;
                        for (const Node* n : next) {
                            if (n == at || fixed(n) || ridge_Of.count(n) || n == own_Ways[0] || n == own_Ways[1] ||
                                std::find(stops.begin(), stops.end(), n) != stops.end() ||
                                dot(minus(coords_Of(n), x), towards) <= 0.0)
                                continue;
                            const double d = off_Polyline(coords_Of(n), straight.at(l));
                            if (ways.empty() || d < nearest) nearest = d;
                            ways.push_back(n);
                        }
                        const Node* way = nullptr;
                        double far = 0.0;
                        for (const Node* n : ways) {
                            if (off_Polyline(coords_Of(n), straight.at(l)) >= nearest + kTie * edge) continue;
                            const double d = off_Polyline(coords_Of(n), line);
                            if (!way || d > far) {
                                way = n;
                                far = d;
                            }
                        }
                        if (way) blocked.insert(way);
                    }
                }
            }
        for (Node* stop : stops) blocked.erase(stop);
        if (way_In_For_Tee.count(k))
            for (const Node* node : way_In_For_Tee.at(k))
                if (std::find(stops.begin(), stops.end(), node) == stops.end()) blocked.insert(node);
        const auto closed_Or_Across_Held = [&closed, &across_Held, &line](const Node* a, const Node* b) {
            return closed.count(edge_Key(a, b)) > 0 || across_Held(a, b, line);
        };
        const EdgeCost cost = [&line, edge, k, &laid_Apart, &nearer_Other](const Node* a, const Node* b) {
            const Point xa = coords_Of(a), xb = coords_Of(b);
            const double off = off_Polyline(along(xa, xb, 0.5), line) / edge;
            return distance(xa, xb) * (1.0 + off * off) + (laid_Apart && nearer_Other(k, b) ? edge : 0.0);
        };
        // The route through the stops that passes no node of `blocked`;
        // empty where there is none.
        const auto laid = [&](const std::unordered_set<const Node*>& blocked_Nodes) {
            return route_Through(stops, blocked_Nodes, closed_Or_Across_Held, cost);
        };
        // A held ridge is passed at the node of it nearest the line alone:
        // its other nodes, those with a node of the ridge beside them nearer
        // the line, are kept off. Where a line at a small angle runs within
        // an edge of the ridge, a route near it would touch the ridge from
        // one side at node after node, and each would hold the line on the
        // ridge (on alternating diagonals of 192 x 48 squares a line at 1.4
        // degrees came out 0.016 % long). The ridge nodes beside a crossing
        // node stay open: where two lines cross next to the ridge, the other
        // line's path may leave no way to the crossing but over them (a line
        // crossing the other 0.8 of a column beside the ridge went round the
        // other's end instead, and a triangle collapsed).
        std::unordered_set<const Node*> beside_Stops;
        for (const Node* stop : stops)
            for (Node* next : held_Neighbours(stop)) beside_Stops.insert(next);
        std::unordered_set<const Node*> off_Ridge = blocked;
        for (const Node* node : ridge_Nodes) {
            if (beside_Stops.count(node)) continue;
            const double here = off_Polyline(coords_Of(node), line);
            for (const Node* next : held_Neighbours(node))
                if (off_Polyline(coords_Of(next), line) < here) {
                    off_Ridge.insert(node);
                    break;
                }
        }
        for (Node* stop : stops) off_Ridge.erase(stop);
        std::vector<Node*> path = laid(off_Ridge);
        if (path.empty() || !sound(k, path)) path = laid(blocked);
        // A route that meets a held ridge more often than the line is laid
        // again off its nodes on the ridge (but the stops), up to three
        // times, and taken where it passes the ridge within an edge of the
        // line alone: the next route may reach a crossing node on the ridge
        // from the line's own side, where the nearest came round the
        // triangle beside it. A stop on the ridge counts as within, however
        // far off: it is the line's to pass, not the route's choice. A line
        // beside the roof's apex keeps its own crossing of the second hip,
        // on its shortest way through hip nodes a node farther out than the
        // line (on 24 x 24 squares 1.03 edges off it); the route nearest the
        // line touched the hip a node short of it, the one laid off that node
        // was dropped for passing the crossing, and the pair stayed as traced
        // over the far slope, 1.4 % longer than its ways.
        std::unordered_set<const Node*> off_Route = blocked;
        for (int again = 0; again < 3 && !path.empty() && !sound(k, path); ++again) {
            for (const Node* node : path)
                if (ridge_Of.count(node)) off_Route.insert(node);
            for (Node* stop : stops) off_Route.erase(stop);
            path = laid(off_Route);
            if (std::any_of(path.begin(), path.end(), [&](const Node* node) {
                    return ridge_Of.count(node) && off_Polyline(coords_Of(node), line) > edge &&
                           std::find(stops.begin(), stops.end(), node) == stops.end();
                }))
                path.clear();
        }
        // A line given stops on a held ridge (its own crossings of the ridges
        // kept) that found no sound route is laid once more off every ridge
        // node but its stops: the route nearest the line straightened over
        // the faces may hug a ridge past its last stop there, where that line
        // crosses the ridge farther on, and touch it again (on a roof of
        // 24 x 24 squares a long line over two slopes, kept to its way's hip
        // nodes, touched the second hip three nodes past its stop and stayed
        // as traced, 2.2 % longer than its way). The ridges are chains of
        // edges, so that route crosses them at the stops alone.
        if ((path.empty() || !sound(k, path)) &&
            std::any_of(stops.begin() + 1, stops.end() - 1, [&](const Node* s) { return ridge_Of.count(s) > 0; })) {
            std::unordered_set<const Node*> off_Ridges = blocked;
            for (const Node* node : ridge_Nodes) off_Ridges.insert(node);
            for (Node* stop : stops) off_Ridges.erase(stop);
            std::vector<Node*> at_Stops = laid(off_Ridges);
            if (!at_Stops.empty() && sound(k, at_Stops)) path = std::move(at_Stops);
        }
        if (!path.empty() && !sound(k, path)) path.clear();
        // The nodes where the path crosses a held ridge (but the stops) stay
        // there as the line slides: the node nearest the line is not always
        // the one its way is shortest through (over a roof, the second hip
        // crossed two nodes from the apex where the way through three is
        // shorter). Each crossing is moved along its ridge a node at a time,
        // the route laid through the crossings so and kept where the way
        // straightened through them is shorter, until no move shortens it.
        if (!path.empty()) {
            const auto crossings_Of = [&](const std::vector<Node*>& route) {
                std::vector<Node*> out;
                for (Node* node : route)
                    if (ridge_Of.count(node) && std::find(stops.begin(), stops.end(), node) == stops.end())
                        out.push_back(node);
                return out;
            };
            // A stop on a ridge it cannot slide along (two lines crossing
            // there) stays as well: straightened off it, the way left the
            // ridge there and the crossings beyond it were moved by a way
            // that does not run through it (on a roof of 12 x 12 squares
            // the line across, crossed at a hip node, took the next hip two
            // nodes from its shortest way's, 0.1 % longer).
            const auto way_Through = [&](const std::vector<Node*>& route, const std::vector<Node*>& at) {
                const std::function<bool(const Node*)> stays = [&](const Node* node) {
                    return fixed(node) || std::find(at.begin(), at.end(), node) != at.end() ||
                           (stuck_On_Ridge(held, node) && std::find(stops.begin(), stops.end(), node) != stops.end());
                };
                return polyline_Length(straightened(route, surface, edge, {}, stays));
            };
            std::vector<Node*> at = crossings_Of(path);
            double shortest = at.empty() ? 0.0 : way_Through(path, at);
            // The stops and the crossings `tried` (in place of `at`), in the
            // order the path runs through them; empty where the path does
            // not pass every crossing of `at` in turn.
            const auto through_With = [&](const std::vector<Node*>& tried) {
                std::vector<Node*> through;
                size_t j = 0;
                for (Node* node : path) {
                    if (std::find(stops.begin(), stops.end(), node) != stops.end() &&
                        (through.empty() || through.back() != node))
                        through.push_back(node);
                    else if (j < at.size() && node == at[j])
                        through.push_back(tried[j++]);
                }
                return j == at.size() ? through : std::vector<Node*>{};
            };
            // The route through `through` that meets the held ridges at its
            // own nodes alone.
            const auto route_Via = [&](const std::vector<Node*>& through) {
                std::unordered_set<const Node*> off = blocked;
                for (const Node* node : ridge_Nodes) off.insert(node);
                for (Node* node : through) off.erase(node);
                return route_Through(through, off, closed_Or_Across_Held, cost);
            };
            // The crossings chosen together: moving one crossing alone may
            // lengthen the way where moving two together shortens it (over
            // a roof of 12 x 12 squares a line point-symmetric about the apex
            // crossed the hips at the nodes beside the apex, 1.05 % longer
            // than through the nodes a step further out on both). Each
            // crossing may take a node of its arm of the ridge within three
            // nodes of where it is (see crossing_Nodes_Near; not a stop, nor
            // a node held in every direction or kept off); the way
            // straightened through the crossings is the sum of the ways
            // between one crossing and the next, each straightened through
            // the stops between them (see crossings_Chosen_Together). Where
            // a crossing's node lies at the edge of those open to it, the
            // choice is made again round the nodes chosen. The route through
            // the crossings so chosen is taken where it is sound and its way
            // shorter; the moves a node at a time follow.
            const int reach = 3;
            for (int round = 0; round < 8 && !at.empty(); ++round) {
                const size_t m = at.size();
                const std::vector<Node*> through = through_With(at);
                if (through.empty()) break;
                std::vector<size_t> place(m);  // each crossing's place in `through`
                for (size_t c = 0, i = 0; i < through.size() && c < m; ++i)
                    if (through[i] == at[c]) place[c++] = i;
                std::vector<std::vector<std::pair<Node*, int>>> open(m);
                for (size_t c = 0; c < m; ++c)
                    open[c] = crossing_Nodes_Near(held, at[c], reach, [&](const Node* node) {
                        return !fixed(node) && !blocked.count(node) &&
                               std::find(stops.begin(), stops.end(), node) == stops.end();
                    });
                // The way straightened from node u to node v through the
                // stops between crossings c - 1 and c (from the first stop for
                // c = 0, to the last for c = m).
                std::map<std::tuple<size_t, const Node*, const Node*>, double> ways;
                const auto way_Between = [&](size_t c, Node* u, Node* v) {
                    const auto key = std::make_tuple(c, u, v);
                    const auto found = ways.find(key);
                    if (found != ways.end()) return found->second;
                    const size_t from = c == 0 ? 0 : place[c - 1], to = c == m ? through.size() - 1 : place[c];
                    std::vector<Node*> leg(through.begin() + static_cast<long>(from),
                                           through.begin() + static_cast<long>(to) + 1);
                    leg.front() = u;
                    leg.back() = v;
                    const std::vector<Node*> route = route_Via(leg);
                    double way = std::numeric_limits<double>::infinity();
                    if (!route.empty()) {
                        const std::function<bool(const Node*)> stays = [&](const Node* node) {
                            return fixed(node) || node == u || node == v;
                        };
                        way = polyline_Length(straightened(route, surface, edge, {}, stays));
                    }
                    return ways[key] = way;
                };
                const auto [index, best] =
                    crossings_Chosen_Together(open, way_Between, through.front(), through.back(), 1e-12 * edge);
                if (!(best < shortest - 1e-9 * edge)) break;
                std::vector<Node*> chosen(m);
                bool at_Edge = false;
                for (size_t c = 0; c < m; ++c) {
                    chosen[c] = open[c][index[c]].first;
                    at_Edge = at_Edge || open[c][index[c]].second == reach;
                }
                const std::vector<Node*> via = through_With(chosen);
                if (via.empty() || std::set<Node*>(chosen.begin(), chosen.end()).size() != m) break;
                const std::vector<Node*> route = route_Via(via);
                if (route.empty() || !sound(k, route) || crossings_Of(route) != chosen) break;
                const double way = way_Through(route, chosen);
                if (way >= shortest - 1e-9 * edge) break;
                shortest = way;
                path = route;
                at = chosen;
                if (!at_Edge) break;
            }
            for (bool moved = !at.empty(); moved;) {
                moved = false;
                for (size_t c = 0; c < at.size() && !moved; ++c)
                    for (Node* next : held_Neighbours(at[c])) {
                        if (std::find(at.begin(), at.end(), next) != at.end() ||
                            std::find(stops.begin(), stops.end(), next) != stops.end())
                            continue;
                        std::vector<Node*> tried = at;
                        tried[c] = next;
                        // The crossings go in among the stops in the order the
                        // path runs through them.
                        const std::vector<Node*> through = through_With(tried);
                        if (through.empty()) continue;
                        std::vector<Node*> route = route_Via(through);
                        if (route.empty() || !sound(k, route) || crossings_Of(route) != tried) continue;
                        const double way = way_Through(route, tried);
                        if (way < shortest - 1e-9 * edge) {
                            shortest = way;
                            path = route;
                            at = tried;
                            moved = true;
                            break;
                        }
                    }
            }
        }
        if (!path.empty() && !from_Lower[k]) std::reverse(path.begin(), path.end());
        return path;
    };
    // Whether the lines laid cross as placed: each pair of lines through its
    // crossing node, crossing there, and no two lines, one of them laid anew,
    // meeting at a node of neither's crossing.
    const auto placed_Crossings_Hold = [&]() {
        std::map<const Node*, std::set<size_t>> inner;
        for (size_t k = 0; k < line_Nodes.size(); ++k)
            for (size_t j = 1; j + 1 < line_Nodes[k].size(); ++j) inner[line_Nodes[k][j]].insert(k);
        for (const auto& [node, lines] : inner) {
            if (lines.size() < 2 ||
                std::none_of(lines.begin(), lines.end(), [&](size_t k) { return rerouted.count(k); }))
                continue;
            auto it = crossed_At.find(const_cast<Node*>(node));
            if (it == crossed_At.end() ||
                !std::includes(it->second.begin(), it->second.end(), lines.begin(), lines.end()))
                return false;
        }
        for (const auto& [node, lines] : crossed_At) {
            std::vector<std::array<const Node*, 2>> sides;
            for (size_t k : lines) {
                const std::vector<Node*>& path = line_Nodes[k];
                const auto at = std::find(path.begin() + (path.empty() ? 0 : 1), path.end(), node);
                if (at == path.end() || at + 1 == path.end()) return false;
                sides.push_back({*(at - 1), *(at + 1)});
            }
            if (sides.size() == 2 && !cross_There(ring_Around(node), sides[0], sides[1])) return false;
        }
        return true;
    };
    // The pair crossings among `nodes` that the lines laid pinch: both
    // lines turn there to the same side, each by 45 degrees or more in the
    // surface's tangent plane. The node then lies off both lines on that
    // side and has to slide across between them; on a quarter cylinder cut
    // by alternating diagonals, with a crossing half an edge beside where
    // its lines meet, the first step folded a triangle. Only where the
    // point the lines meet lies within the node's triangles (see
    // within_Ring): a node a whole edge off, its lines meeting at a node
    // of its ring, leaves its triangles whatever edges its lines take
    // there, and taken by its lines' directions from the node they run on
    // the far side of it, an edge and a half off their lines (the rhombus
    // of four helices on 36 x 36 squares cut alternately folded a triangle
    // so); its lines stay by the routes nearest them.
    const auto pinched_Crossings = [&](const std::set<Node*>& nodes) {
        std::set<const Node*> out;
        for (Node* node : nodes) {
            const auto it = crossed_At.find(node);
            if (it == crossed_At.end() || it->second.size() != 2) continue;
            const Ring ring = ring_Around(node);
            if (ring.nodes.empty()) continue;
            const Point x = coords_Of(node);
            std::vector<double> turns;
            for (size_t k : it->second) {
                const std::vector<Node*>& path = line_Nodes[k];
                const auto at = std::find(path.begin() + (path.empty() ? 0 : 1), path.end(), node);
                if (at == path.end() || at + 1 == path.end()) break;
                const double in = ring.angle(minus(x, coords_Of(*(at - 1))));
                const double ahead = ring.angle(minus(coords_Of(*(at + 1)), x));
                turns.push_back(std::remainder(ahead - in, 2.0 * M_PI));
            }
            const double least = M_PI / 4.0 - 1e-9;
            if (turns.size() != 2 || turns[0] * turns[1] <= 0.0 || std::fabs(turns[0]) < least ||
                std::fabs(turns[1]) < least)
                continue;
            const size_t k = *it->second.begin(), l = *it->second.rbegin();
            if (within_Ring(ring, x, meeting_Of(straight.at(k), straight.at(l)).at)) out.insert(node);
        }
        return out;
    };
    // Crossing nodes two edges or less apart, and their lines: laid in the
    // order of the lines, one line may take the only way another has to its
    // crossing, or touch a line beside its crossing (three helices on a
    // quarter cylinder of 24 x 24 squares, crossing pairwise within an edge,
    // ended with a collapsed element in one order of the lines and ran in
    // another). There every order of their lines is tried.
    const auto close_Nodes = [](const std::map<Node*, std::set<size_t>>& crossings) {
        std::set<Node*> out;
        for (const auto& entry : crossings) {
            std::unordered_set<const Node*> near = {entry.first};
            for (int ring = 0; ring < 2; ++ring) {
                std::unordered_set<const Node*> next = near;
                for (const Node* n : near)
                    for (ElementBasis* element : n->get_Neighbour_Elem_List())
                        if (element->get_Element_Type() == kMembrane)
                            next.insert(element->get_Nodes().begin(), element->get_Nodes().end());
                near = std::move(next);
            }
            for (const auto& other : crossings)
                if (other.first != entry.first && near.count(other.first)) out.insert(entry.first);
        }
        return out;
    };
    // A pair of lines that cross held ridges, crossing at a free node, is
    // laid once more line by line, each alone (their crossing left out):
    // where the two so laid pass the same node of a held ridge, one that
    // cannot slide along it, and cross there, the pair crosses there
    // instead. Each line passes the ridges at the nodes of its own shortest
    // way through them (see lay), and the lines meet where those ways do,
    // not where their lines straightened over the faces do: on a roof of
    // 16 x 16 squares a line straight over the apex goes round it by either
    // side alike, and round the side of the other line's hip node the two
    // crossed at a free node on one slope and touched again at that hip
    // node, and the run was refused as folding a triangle.
    if (!ridge_Nodes.empty()) {
        const auto over_Ridges = [&](size_t k) {
            const std::map<size_t, int>& met = meetings_Of(k);
            return std::any_of(met.begin(), met.end(), [](const auto& m) { return m.second > 0; });
        };
        // How far along a straightened line its point nearest x lies.
        const auto arc_Of = [](const Point& x, const std::vector<Point>& line) {
            double arc = 0.0, best = 0.0, off = -1.0;
            for (size_t j = 1; j < line.size(); ++j) {
                const Point d = minus(line[j], line[j - 1]);
                const double dd = dot(d, d);
                const double t = dd > 0.0 ? std::min(std::max(dot(minus(x, line[j - 1]), d) / dd, 0.0), 1.0) : 0.0;
                const double here = distance(x, along(line[j - 1], line[j], t));
                if (off < 0.0 || here < off) {
                    off = here;
                    best = arc + t * std::sqrt(dd);
                }
                arc += std::sqrt(dd);
            }
            return best;
        };
        bool moved = false;
        // (A crossing on a ridge its nodes slide along, as a level ridge
        // held in DISP_Z, stays where it is.)
        const auto tested = [&](const std::pair<const Placement*, Node*>& entry) {
            const size_t k = entry.first->k, l = entry.first->l;
            Node* node = entry.second;
            return crossed_At.at(node).size() == 2 && k < static_cast<size_t>(computed) &&
                   l < static_cast<size_t>(computed) && !(ridge_Of.count(node) && !stuck_On_Ridge(held, node)) &&
                   over_Ridges(k) && over_Ridges(l);
        };
        // The crossings at ridge nodes that cannot slide, yet to be tested:
        // a line laid alone is not laid through them (below).
        std::set<const Node*> untested;
        for (const auto& entry : placed)
            if (stuck_On_Ridge(held, entry.second) && tested(entry)) untested.insert(entry.second);
        for (auto& entry : placed) {
            Node* node = entry.second;
            const size_t k = entry.first->k, l = entry.first->l;
            untested.erase(node);
            if (!tested(entry)) continue;
            // Left out as well are the line's crossings with other lines at
            // ridge nodes that cannot slide, yet to be tested: laid through
            // one, a line passes the ridge where that crossing was put by the
            // lines straightened over the faces, not by its own way (on a roof
            // of 16 x 16 squares, of three lines the one crossing the other
            // two at the hip nodes nearest their lines over the faces was laid
            // through the one crossing to test the other, missed the hip node
            // its way shares with the other line, and came out 0.47 % longer
            // than its way through hip nodes). Those tested stay: the line
            // passes them as laid in the end.
            std::array<std::vector<Node*>, 2> alone;
            GroupCrossings none;
            std::swap(groups, none);
            for (int a = 0; a < 2; ++a) {
                const size_t line = a == 0 ? k : l;
                const std::vector<std::pair<double, Node*>> kept = waypoints[line];
                auto& w = waypoints[line];
                w.erase(std::remove_if(w.begin(), w.end(),
                                       [&](const auto& x) {
                                           return x.second == node || untested.count(x.second);
                                       }),
                        w.end());
                alone[a] = lay(line, {});
                waypoints[line] = kept;
            }
            std::swap(groups, none);
            // A line laid alone over a node where three held ridges or more
            // meet (the roof's apex) is no way through ridge nodes: it is
            // laid afresh round the node later on (on 12 x 12 squares the
            // line from (0, 3) to (12, 9), straight over the apex, was taken
            // off the hip node it shares with a line up the slope and came
            // out 1.5 % longer than its way through hip nodes).
            const auto over_Junction = [&](const std::vector<Node*>& path) {
                return std::any_of(path.begin(), path.end(), [&](const Node* n) {
                    return partly(n) && held_Neighbours(n).size() > 2;
                });
            };
            if (over_Junction(alone[0]) || over_Junction(alone[1])) continue;
            // Each laid alone, straightened through the ridge nodes it
            // passes: the directions it comes into a node and leaves it by,
            // as angles round the node, taken half an edge off it or more
            // (the lines so laid may share the node's edges, and cross there
            // only as straightened).
            std::array<std::vector<Point>, 2> way;
            for (int a = 0; a < 2; ++a) {
                const std::function<bool(const Node*)> stays = [&](const Node* n) {
                    return fixed(n) || stuck_On_Ridge(held, n);
                };
                way[a] = straightened(alone[a], surface, edge, {}, stays);
            }
            const auto rays = [&](int a, size_t j, const Ring& ring) {
                const Point x = coords_Of(alone[a][j]);
                size_t in = j - 1, out = j + 1;
                while (in > 0 && distance(way[a][in], x) < 0.5 * edge) --in;
                while (out + 1 < way[a].size() && distance(way[a][out], x) < 0.5 * edge) ++out;
                return std::array<double, 2>{ring.angle(minus(way[a][in], x)), ring.angle(minus(way[a][out], x))};
            };
            Node* shared = nullptr;
            // (A line that found no way laid alone has no nodes to share.)
            for (size_t j = 1; j + 1 < alone[0].size() && alone[1].size() > 2 && !shared &&
                               way[0].size() == alone[0].size();
                 ++j) {
                Node* x = alone[0][j];
                if (ends.count(x) || (crossed_At.count(x) && x != node) || !stuck_On_Ridge(held, x)) continue;
                const auto at = std::find(alone[1].begin() + 1, alone[1].end() - 1, x);
                if (at == alone[1].end() - 1 || way[1].size() != alone[1].size()) continue;
                const Ring ring = ring_Around(x);
                if (ring.nodes.empty()) continue;
                const std::array<double, 2> r0 = rays(0, j, ring),
                                            r1 = rays(1, static_cast<size_t>(at - alone[1].begin()), ring);
                const auto within = [&](double angle) {
                    const double span = std::remainder(r0[1] - r0[0], 2.0 * M_PI);
                    const double to = std::remainder(angle - r0[0], 2.0 * M_PI);
                    return span > 0.0 ? to > 0.0 && to < span : to < 0.0 && to > span;
                };
                if (within(r1[0]) != within(r1[1])) shared = x;
            }
            // A pair given a ridge node that the two laid alone do not both
            // pass (see ridge_Node_Of_Both: the node nearest each line
            // straightened over the faces is not always the one its way is
            // shortest through) crosses at the free node nearest where the
            // two ways meet: on a roof of 12 x 12 squares a line along the
            // top row, crossed at the hip node below its own by a line up the
            // slope, came out 3.3 % longer than its way through hip nodes.
            // A line laid alone that takes another way as short (round the
            // other side of the roof's apex) passes the node as well.
            const auto as_Short_Through = [&](int a) {
                if (std::find(alone[a].begin(), alone[a].end(), node) != alone[a].end()) return true;
                GroupCrossings apart;
                std::swap(groups, apart);
                const std::vector<Node*> through = lay(a == 0 ? k : l, {});
                std::swap(groups, apart);
                // A way over the apex stays on it as well: let slide there,
                // it came out shorter than the line's own way through hip
                // nodes though no node of it slides (on a roof of 12 x 12
                // squares a line point-symmetric about the apex, given the
                // hip node beside it where another line crosses, was laid
                // over the apex, 1.04 % longer than its way).
                const std::function<bool(const Node*)> stays = [&](const Node* n) {
                    return fixed(n) || stuck_On_Ridge(held, n) || stuck_At_Peak(held, n);
                };
                return !through.empty() && polyline_Length(straightened(through, surface, edge, {}, stays)) <=
                                               polyline_Length(way[a]) * (1.0 + 1e-5);
            };
            // So does a pair given a free node half an edge or more from
            // where the two ways meet: the node nearest where the lines
            // straightened over the faces meet lies off both ways, and
            // neither line laid through its own way can reach it (on a roof
            // of 16 x 16 squares two lines crossing beside a hip met over the
            // faces on the one slope and by their ways on the next, and stayed
            // as traced, 4.2 % longer than their ways through hip nodes).
            // Only where a way passes a ridge node that cannot slide (else
            // the ways are the lines straightened over the faces), and never
            // a node two lines must cross at (beside a held corner).
            const auto off_Ways = [&]() {
                const auto stuck = [&](const std::vector<Node*>& path) {
                    return std::any_of(path.begin(), path.end(),
                                       [&](const Node* n) { return stuck_On_Ridge(held, n); });
                };
                if (partly(node) || cornered_Crossings.count(node) || !(stuck(alone[0]) || stuck(alone[1])))
                    return false;
                const Meeting meeting = meeting_Of(way[0], way[1]);
                return meeting.apart >= 0.0 && meeting.apart < 0.1 * edge &&
                       distance(coords_Of(node), meeting.at) >= 0.5 * edge;
            };
            if (!shared && ((stuck_On_Ridge(held, node) && !(as_Short_Through(0) && as_Short_Through(1))) ||
                            off_Ways())) {
                const Meeting meeting = meeting_Of(way[0], way[1]);
                const LineSurface::Nearest near = surface.nearest(meeting.at);
                if (!(meeting.apart >= 0.0 && meeting.apart < 0.1 * edge) || !near.corner) continue;
                for (ElementBasis* element : near.corner->get_Neighbour_Elem_List()) {
                    if (element->get_Element_Type() != kMembrane) continue;
                    for (Node* x : element->get_Nodes())
                        if (node_Index(x) >= 0 && !fixed(x) && !partly(x) && !ends.count(x) && !crossed_At.count(x) &&
                            (!shared || distance(coords_Of(x), meeting.at) < distance(coords_Of(shared), meeting.at)))
                            shared = x;
                }
            }
            // Where the two laid alone cross at a ridge node both pass, each
            // keeps its own crossings of the other held ridges as well: laid
            // through the shared node by the route nearest its line
            // straightened over the faces, the one laid first may take the
            // nodes beside the other's way out of that node and leave it no
            // way to its own crossing of the next ridge but a node beside
            // the apex (on a roof of 12 x 12 squares two lines about
            // parallel crossing at a hip node, the one up the slope came out
            // 2.5 % longer than its way through hip nodes). Through those
            // crossings the lines are laid in the order that lets both by.
            // So does a pair crossing at a free node where the two ways meet
            // (within an edge and a half of it): laid by the routes nearest
            // their lines straightened over the faces, a line crossed a hip
            // at the node beside its way's (on a roof of 16 x 16 squares the
            // line from (3, 0) to (12, 16), crossed on the slope below its
            // way's hip node, came out 0.43 % longer than that way). However
            // near the apex the ways pass: laid through the free node alone,
            // the line laid first may leave the other no way out of it but
            // over the hip node beside it (on a roof of 16 x 16 squares two
            // lines crossing beside a hip, both ways an edge from the apex,
            // were kept off their own crossings for passing it within an
            // edge and a half, and the line up the slopes came out 0.45 %
            // longer than its way). Where neither order of the two lays both
            // through their own crossings, they are dropped (see
            // drop_Own_Unless_Laid).
            Node* const at = shared ? shared : node;
            bool own_Crossings = shared && stuck_On_Ridge(held, shared);
            if (!own_Crossings && !partly(at) && way[0].size() == alone[0].size() &&
                way[1].size() == alone[1].size()) {
                const Meeting met = meeting_Of(way[0], way[1]);
                own_Crossings = met.apart >= 0.0 && met.apart < 0.1 * edge &&
                                distance(met.at, coords_Of(at)) <= 1.5 * edge;
            }
            // Only a pair that crosses no other line: each laid alone runs
            // through its crossings with the others as placed now, and the
            // pairs after may move them; a way so laid keeps nodes the
            // other lines, rerouted to their moved crossings, take (on a roof
            // of 16 x 16 squares three lines crossing within two edges of a
            // hip node, one kept the hip node its way passes beside its
            // crossing with the third line, the second line laid to its moved
            // crossing with the third ran through that node, and the run was
            // refused as finding no route).
            for (const auto& [x, lines] : crossed_At)
                if (x != node && (lines.count(k) || lines.count(l))) own_Crossings = false;
            std::vector<Node*> own_Stops;  // the crossings so kept
            if (own_Crossings)
                for (int a = 0; a < 2; ++a) {
                    const size_t line = a == 0 ? k : l;
                    auto& w = waypoints[line];
                    for (size_t j = 1; j + 1 < alone[a].size(); ++j) {
                        Node* x = alone[a][j];
                        if (x == shared || x == node || ends.count(x) || crossed_At.count(x) ||
                            !stuck_On_Ridge(held, x) ||
                            std::any_of(w.begin(), w.end(), [x](const auto& p) { return p.second == x; }))
                            continue;
                        w.push_back({arc_Of(coords_Of(x), straight.at(line)), x});
                        own_Stops.push_back(x);
                    }
                }
            // Kept only where the two lines can be laid through them, one
            // after the other in either order: where the lines cross within
            // a triangle of a ridge between their own crossings of it, the
            // first laid leaves the other no way from the crossing to its
            // ridge node but over the ridge beside it (on a roof of 24 x 24
            // squares two lines crossing beside a hip, each a node or two
            // from its own hip node, found no route and stayed as traced,
            // one 2.7 % longer than its way). Only a pair crossing at a node
            // off the ridges: the edges of a crossing at a ridge node are
            // placed once every pair has its node, so the lines cannot be
            // laid through it yet.
            const auto drop_Own_Unless_Laid = [&]() {
                if (own_Stops.empty() || ridge_Of.count(shared ? shared : node)) return;
                for (const std::array<size_t, 2> order : {std::array<size_t, 2>{k, l}, std::array<size_t, 2>{l, k}}) {
                    const std::vector<Node*> first = lay(order[0], {});
                    if (first.empty()) continue;
                    std::vector<Node*> traced = first;
                    std::swap(traced, line_Nodes[order[0]]);
                    const bool second = !lay(order[1], {order[0]}).empty();
                    std::swap(traced, line_Nodes[order[0]]);
                    if (second) return;
                }
                for (size_t line : {k, l}) {
                    auto& w = waypoints[line];
                    w.erase(std::remove_if(w.begin(), w.end(),
                                           [&](const auto& p) {
                                               return std::find(own_Stops.begin(), own_Stops.end(), p.second) !=
                                                      own_Stops.end();
                                           }),
                            w.end());
                }
            };
            if (!shared || shared == node) {
                drop_Own_Unless_Laid();
                continue;
            }
            crossed_At.erase(node);
            ridge_Crossings.erase(node);
            crossed_At[shared] = {k, l};
            for (size_t line : {k, l})
                for (auto& w : waypoints[line])
                    if (w.second == node) w = {arc_Of(coords_Of(shared), straight.at(line)), shared};
            entry.second = shared;
            if (ridge_Of.count(shared)) ridge_Crossings.insert(shared);
            moved = true;
            drop_Own_Unless_Laid();
        }
        if (moved) {
            groups = place_Group_Crossings(crossed_At, straight, from_Lower, computed, fixed, ends, line_Nodes,
                                           across_Ridge, paired_Crossings());
            for (const auto& entry : groups.through)
                if (entry.first.first < static_cast<size_t>(computed)) rerouted.insert(entry.first.first);
        }
    }
    const std::set<Node*> close = close_Nodes(crossed_At);
    std::set<size_t> close_Lines;
    for (Node* node : close) close_Lines.insert(crossed_At.at(node).begin(), crossed_At.at(node).end());
    // The lines are laid, and their orders tried, from the order of their
    // ends (see ends_Key), so that they come out alike whichever end of each
    // is written first and in whatever order they are given.
    const auto by_Ends = [this](size_t a, size_t b) {
        return ends_Key(line_Nodes[a].front(), line_Nodes[a].back()) <
               ends_Key(line_Nodes[b].front(), line_Nodes[b].back());
    };
    // The crossings of two lines at those nodes may move to another node
    // open to them, nearest first (up to the fourth): the nodes nearest
    // where three lines meet pairwise within an edge may leave one of them
    // no way from one crossing to the next but over another line (on a
    // saddle of 16 x 16 squares with alternating diagonals). The choices are
    // tried by their summed distance from where the pairs meet, the nearest
    // nodes first.
    std::vector<std::pair<const Placement*, Node*>> movable;
    // So may a crossing beside a held end: the nearest node may leave the
    // lines no way from their ends to it but over each other (on a quarter
    // cylinder cut by alternating diagonals, a node beside the rim with four
    // edges). And so may a crossing at a node of a held ridge that both
    // lines pass (see ridge_Node_Of_Both): two lines that come into it from
    // one side and leave it to the other may each take the edge towards its
    // own crossing of the ridge beyond the node, the same edge, and find no
    // routes; crossing at the free node nearest where they meet they did.
    for (const auto& entry : placed)
        if ((close.count(entry.second) || entry.first->beside_Held_End || ridge_Crossings.count(entry.second)) &&
            crossed_At.at(entry.second).size() == 2)
            movable.push_back(entry);
    std::vector<std::vector<Node*>> options;
    for (const auto& [placement, node] : movable) {
        std::vector<Node*> open = {node};
        for (Node* other : placement->open) {
            const bool taken =
                crossed_At.count(other) &&
                std::none_of(movable.begin(), movable.end(), [other](const auto& m) { return m.second == other; });
            if (other != node && !taken && open.size() < 4) open.push_back(other);
        }
        options.push_back(std::move(open));
    }
    std::vector<std::pair<double, std::vector<Node*>>> choices;  // (summed distance, node of each movable crossing)
    std::vector<size_t> digit(movable.size(), 0);
    for (size_t count = 0; count < 4096; ++count) {
        std::vector<Node*> nodes;
        double sum = 0.0;
        for (size_t m = 0; m < movable.size(); ++m) {
            nodes.push_back(options[m][digit[m]]);
            sum += distance(coords_Of(nodes.back()), movable[m].first->meeting.at);
            // A crossing at a node of a held ridge lies where the two lines'
            // own ways pass the ridge: moved off it, the distance from that
            // node counts as well, so that the crossings kept there are
            // tried first (of three lines on a roof of 12 x 12 squares, where
            // two crossing at one hip node found no routes, the crossing of
            // the third with one of them at another hip node was moved as
            // well, off both their ways, and the third came out 1.05 %
            // longer than its way through hip nodes).
            if (ridge_Crossings.count(movable[m].second))
                sum += distance(coords_Of(nodes.back()), coords_Of(movable[m].second));
        }
        if (std::set<Node*>(nodes.begin(), nodes.end()).size() == nodes.size())
            choices.push_back({count == 0 ? -1.0 : sum, std::move(nodes)});
        size_t m = 0;
        while (m < digit.size() && ++digit[m] == options[m].size()) digit[m++] = 0;
        if (m == digit.size()) break;
    }
    std::stable_sort(choices.begin(), choices.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (choices.size() > 64) choices.resize(64);
    const auto base_Waypoints = waypoints;
    const auto base_Crossed_At = crossed_At;
    const GroupCrossings base_Groups = groups;
    const std::set<size_t> base_Rerouted = rerouted;
    size_t failed = rerouted.size();  // the first line that found no route, in the first order
    std::vector<std::vector<Node*>> first_Laid;  // the lines laid in the first order, where all were
    // The lines whose orders are tried: those of the close crossings, else
    // (where the lines laid in the order of their ends touch or miss a
    // crossing) of all crossings.
    std::set<size_t> tried_Lines = close_Lines;
    if (close.empty())
        for (const auto& entry : crossed_At) tried_Lines.insert(entry.second.begin(), entry.second.end());
    // Whether a line laid strays an edge and a half or more (in mean edge
    // lengths) from its straightened line anywhere: the node there has to
    // slide over a whole triangle and more as the line straightens, and the
    // triangles between it and the line fold. Where lines cross close
    // together, the choices of their crossing nodes and the orders of the
    // lines are tried on for lines that keep nearer (a rhombus of four
    // helices on 48 x 48 squares cut alternately, laid through the first
    // crossing nodes that held, ran two edges beside its line into a
    // crossing and a triangle collapsed); where none do, the first lines
    // laid that hold stand (`far_Laid`).
    const auto strays = [&](const std::vector<std::vector<Node*>>& paths) {
        for (size_t k = 0; k < paths.size(); ++k) {
            const auto line = straight.find(k);
            if (line == straight.end()) continue;
            for (const Node* node : paths[k])
                if (off_Polyline(coords_Of(node), line->second) >= 1.5 * edge) return true;
        }
        return false;
    };
    std::vector<std::vector<Node*>> far_Laid;
    tried_Lines.insert(ridge_Tees.begin(), ridge_Tees.end());
    tried_Lines.insert(side_By_Side.begin(), side_By_Side.end());  // the one laid first may bar the other
    size_t tries = 0;
    for (size_t c = 0; c < choices.size() || c == 0; ++c) {
        beside_Other.clear();  // the lines laid anew may differ by the choice
        if (c > 0) {
            waypoints = base_Waypoints;
            crossed_At = base_Crossed_At;
            rerouted = base_Rerouted;
            for (size_t m = 0; m < movable.size(); ++m) {
                const Placement& placement = *movable[m].first;
                crossed_At.erase(movable[m].second);
                for (size_t line : {placement.k, placement.l}) {
                    auto& w = waypoints[line];
                    w.erase(std::remove_if(w.begin(), w.end(),
                                           [&](const auto& x) { return x.second == movable[m].second; }),
                            w.end());
                }
            }
            for (size_t m = 0; m < movable.size(); ++m) {
                const Placement& placement = *movable[m].first;
                Node* node = choices[c].second[m];
                crossed_At[node] = {placement.k, placement.l};
                waypoints[placement.k].push_back({placement.meeting.arc[0], node});
                waypoints[placement.l].push_back({placement.meeting.arc[1], node});
                for (size_t line : {placement.k, placement.l})
                    if (line < static_cast<size_t>(computed)) rerouted.insert(line);
            }
            // The edges at a ridge crossing go with the node it is moved to.
            if (!ridge_Crossings.empty())
                groups = place_Group_Crossings(crossed_At, straight, from_Lower, computed, fixed, ends, line_Nodes,
                                               across_Ridge, paired_Crossings());
        }
        // A first pass lays the lines by the routes nearest them. Where the
        // lines so laid hold but pinch a crossing (see pinched_Crossings),
        // however many lines cross close together, a second pass has the
        // pairs crossing there take their edges by their lines' directions
        // (see place_Group_Crossings); where that lays no lines that hold
        // and pinch no crossing, the first pass's lines stand. Lines that
        // stray far from their own (see strays) are taken only where no
        // choice lays any nearer.
        std::set<const Node*> paired;
        std::vector<std::vector<Node*>> pinched_Laid;
        bool pinched_Near = false;
        // Where no order of the lines gets them all through by the routes
        // nearest them, the pairs crossing at free nodes take their edges
        // there by their lines' directions in the second pass as well: the
        // line laid first may come into its crossing by the edge the other
        // has to leave it by, or leave it by the other's way in (on a roof of
        // 12 x 12 squares two lines from one rim crossing beside the apex,
        // each laid first left the other no way to the crossing node, and
        // the pair stayed as traced, one line 1.06 % longer than its way
        // through hip nodes).
        bool routed_Any = false;
        // The lines laid that pass held ridges at other nodes that cannot
        // slide than laid first would (laid after another line, a line may
        // find the way through the ridge nodes of its own shortest way taken
        // and go round by the next hip node). Where the lines laid pinch a
        // crossing, the orders are tried on for lines that each keep to
        // their own ridge nodes, and the first laying with the fewest lines
        // off them goes on to the second pass: of three lines on a roof of
        // 12 x 12 squares, two coming into a hip node at a small angle and
        // crossing there, the one laid first took the nodes between them,
        // and the other crossed the hip before at the node next to the one
        // of its way, 1.75 % longer.
        std::map<size_t, std::vector<Node*>> own_Ridge_Nodes;
        const auto ridge_Nodes_Of = [&](const std::vector<Node*>& path) {
            std::vector<Node*> out;
            for (Node* node : path)
                if (stuck_On_Ridge(held, node)) out.push_back(node);
            return out;
        };
        const auto off_Own_Ridge_Nodes = [&](const std::vector<std::vector<Node*>>& paths) {
            size_t off = 0;
            for (size_t k : rerouted) {
                if (k >= paths.size()) continue;
                if (!own_Ridge_Nodes.count(k)) own_Ridge_Nodes[k] = ridge_Nodes_Of(lay(k, {}));
                if (ridge_Nodes_Of(paths[k]) != own_Ridge_Nodes[k]) ++off;
            }
            return off;
        };
        size_t pinched_Off = 0;
        // So are they where the lines laid hold and pinch no crossing: the
        // line laid first by the route nearest its line may take the edge
        // out of a crossing node that is the other's only way on to its own
        // ridge node (of three lines on a roof of 16 x 16 squares, the one
        // laid first through its crossing with a second took the edge along
        // the row from it, the second's only way to the hip node of its way
        // a column and a half farther on, and the second crossed the hip a
        // node nearer the apex, 0.98 % longer than its way through hip
        // nodes). The first such laying with the fewest lines off their own
        // ridge nodes stands where no order lays every line through its own.
        std::vector<std::vector<Node*>> own_Laid;
        size_t own_Off = 0;
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                if (paired.empty() && !routed_Any)
                    for (const auto& [node, lines] : crossed_At)
                        if (lines.size() == 2 && !partly(node) && !fixed(node)) paired.insert(node);
                if (paired.empty()) break;
                const std::set<const Node*> also = paired_Crossings();
                paired.insert(also.begin(), also.end());
                groups = place_Group_Crossings(crossed_At, straight, from_Lower, computed, fixed, ends, line_Nodes,
                                               across_Ridge, paired);
                for (const auto& entry : groups.through)
                    if (entry.first.first < static_cast<size_t>(computed)) rerouted.insert(entry.first.first);
                beside_Other.clear();
            }
            std::vector<size_t> order(rerouted.begin(), rerouted.end());
            std::stable_sort(order.begin(), order.end(), by_Ends);
            std::vector<size_t> shuffled;
            for (size_t k : order)
                if (tried_Lines.count(k)) shuffled.push_back(k);
            std::sort(shuffled.begin(), shuffled.end(), by_Ends);
            for (size_t attempt = 0;; ++attempt, ++tries) {
                // The order of their ends first.
                std::vector<size_t> now = order;
                for (size_t i = 0, s = 0; i < now.size(); ++i)
                    if (tried_Lines.count(now[i])) now[i] = shuffled[s++];
                line_Nodes = before;
                std::set<size_t> laid;
                bool routed = true;
                size_t prefix = 0;  // the lines of `shuffled` laid or tried up to a line that found no route
                for (size_t k : now) {
                    if (tried_Lines.count(k)) ++prefix;
                    std::vector<Node*> path = lay(k, laid);
                    if (path.empty()) {
                        if (c == 0 && attempt == 0 && pass == 0 && !laid_Apart && !ways_Kept) failed = k;
                        routed = false;
                        break;
                    }
                    line_Nodes[k] = std::move(path);
                    laid.insert(k);
                }
                if (routed && c == 0 && attempt == 0 && pass == 0 && !laid_Apart && !ways_Kept) first_Laid = line_Nodes;
                routed_Any = routed_Any || routed;
                if (routed && placed_Crossings_Hold()) {
                    const std::set<const Node*> pinched = pinched_Crossings(close_Nodes(crossed_At));
                    const bool kept_Near = close.empty() || !strays(line_Nodes);
                    if (pinched.empty() && kept_Near) {
                        if (ridge_Nodes.empty()) return;
                        const std::vector<std::vector<Node*>> laid_Now = line_Nodes;
                        line_Nodes = before;  // each line laid first, from its traced path
                        const size_t off = off_Own_Ridge_Nodes(laid_Now);
                        line_Nodes = laid_Now;
                        if (off == 0) return;
                        if (own_Laid.empty() || off < own_Off) {
                            own_Laid = laid_Now;
                            own_Off = off;
                        }
                    }
                    if (pinched.empty() && far_Laid.empty()) far_Laid = line_Nodes;
                    if (!pinched.empty() && pass == 0) {
                        const std::vector<std::vector<Node*>> laid_Now = line_Nodes;
                        line_Nodes = before;  // each line laid first, from its traced path
                        const size_t off = ridge_Nodes.empty() ? 0 : off_Own_Ridge_Nodes(laid_Now);
                        line_Nodes = laid_Now;
                        if (pinched_Laid.empty() || off < pinched_Off) {
                            paired = pinched;
                            pinched_Laid = laid_Now;
                            pinched_Near = kept_Near;
                            pinched_Off = off;
                        }
                        if (pinched_Off == 0) break;
                    }
                }
                if (attempt >= 720 || tries >= 2000) break;
                // A laying depends only on the lines laid before, in their
                // order: every order that begins as this one did, up to the line
                // that found no route, fails there alike and is passed over (the
                // rest of the order is put last of its kind). A rhombus of four
                // helices refused on the quarter cylinder of 96 x 96 squares
                // took a minute of orders that failed alike.
                if (!routed)
                    std::sort(shuffled.begin() + static_cast<long>(prefix), shuffled.end(),
                              [&by_Ends](size_t a, size_t b) { return by_Ends(b, a); });
                if (!std::next_permutation(shuffled.begin(), shuffled.end(), by_Ends)) break;
            }
        }
        if (!own_Laid.empty()) {
            line_Nodes = own_Laid;
            return;
        }
        groups = base_Groups;
        if (!pinched_Laid.empty() && pinched_Near) {
            line_Nodes = pinched_Laid;
            return;
        }
        if (!pinched_Laid.empty() && far_Laid.empty()) far_Laid = pinched_Laid;
        if (tries >= 2000 || c + 1 >= choices.size()) {
            // Where no choice of crossing nodes and no order of the lines
            // lays them all, the choices are tried once more with the lines
            // laid apart (see nearer_Other). Lines crossing close together
            // may run side by side beyond their crossings, a column apart: on
            // a mesh cut all one way, two such helices climbing against the
            // diagonals each turn a column every two rows, by the routes
            // nearest them at the same rows over the same nodes, and the one
            // laid first left the other no way to its end (a rhombus of four
            // helices on the quarter cylinder was refused so).
            // Where that lays none either, nor the lines in the order of
            // their ends, the choices are tried once more with each line
            // keeping ways open for the lines laid after it (see lay).
            if (laid_Apart || close.empty() || !far_Laid.empty()) {
                if (ways_Kept || !far_Laid.empty() || !first_Laid.empty()) break;
                ways_Kept = true;
                laid_Apart = !side_By_Side.empty();
            } else {
                laid_Apart = true;
            }
            tries = 0;
            waypoints = base_Waypoints;
            crossed_At = base_Crossed_At;
            rerouted = base_Rerouted;
            c = static_cast<size_t>(-1);  // from the first choice again
        }
    }
    // No lines laid near their own lines: the first that hold, as far as
    // they stray.
    if (!far_Laid.empty()) {
        line_Nodes = far_Laid;
        return;
    }
    if (!close.empty()) {
        std::vector<std::string> lines, nodes;
        for (size_t k : close_Lines) lines.push_back(std::to_string(k + 1));
        for (Node* node : close) nodes.push_back(std::to_string(node->get_ID()));
        OLVEX_FAIL("AnalysisFormfinding::solve4GeodesicLines",
                   "Geodesic lines %s cross pairwise at nodes %s, two edges or less apart: the mesh's edges give no "
                   "route for each line through a crossing node of its own with every line it crosses there, off "
                   "the other crossings and the lines it does not cross. Let the lines cross farther apart, or "
                   "refine the mesh there.",
                   listed(lines).c_str(), listed(nodes).c_str());
    }
    // Crossings apart from each other: the lines as laid in the order of
    // their ends, where they were.
    if (!first_Laid.empty()) {
        line_Nodes = first_Laid;
        return;
    }
    // A line through a crossing of three lines or more that cannot be laid
    // through it: refused (as traced, their paths would cross pair by pair at
    // different nodes and fold the triangles between them).
    for (const auto& entry : groups.through)
        if (entry.first.first == failed)
            OLVEX_FAIL("AnalysisFormfinding::solve4GeodesicLines",
                       "Geodesic lines %s cross at node %d, and line %zu finds no route through it that "
                       "keeps off the other lines.",
                       groups.names.at(entry.first.second).c_str(), entry.first.second->get_ID(), failed + 1);
    // No such route: the lines stay as they were traced.
    line_Nodes = before;
}

namespace {

// The point of a polyline nearest x, and its arc from the polyline's start.
std::pair<Point, double> nearest_On_Polyline(const Point& x, const std::vector<Point>& p) {
    std::pair<Point, double> best = {p.empty() ? x : p.front(), 0.0};
    double nearest = distance(x, best.first), arc = 0.0;
    for (size_t j = 1; j < p.size(); ++j) {
        const Point d = minus(p[j], p[j - 1]);
        const double dd = dot(d, d);
        const double s = dd > 0.0 ? std::min(std::max(dot(minus(x, p[j - 1]), d) / dd, 0.0), 1.0) : 0.0;
        const Point at = along(p[j - 1], p[j], s);
        if (distance(x, at) < nearest) {
            nearest = distance(x, at);
            best = {at, arc + s * std::sqrt(dd)};
        }
        arc += std::sqrt(dd);
    }
    return best;
}

// The point of a polyline at an arc from its start.
Point at_Arc(const std::vector<Point>& p, double s) {
    for (size_t j = 1; j < p.size(); ++j) {
        const double length = distance(p[j - 1], p[j]);
        if (s <= length || j + 1 == p.size())
            return along(p[j - 1], p[j], length > 0.0 ? std::min(std::max(s / length, 0.0), 1.0) : 0.0);
        s -= length;
    }
    return p.empty() ? Point{0.0, 0.0, 0.0} : p.front();
}

// The form-finding steps slide every inner node of a line across to the
// line's geodesic; the nodes that no line runs over stay about where they
// are. A layout whose nodes cannot get there without turning a triangle
// over ends the steps with a collapsed element ("Element ... has
// collapsed") or a triangle with no plane: two lines that leave their ends
// beside a held corner over the one free node there both run over it and
// are pulled to either side of it; a path laid round where the traced paths
// of other lines ran lays two of its nodes on one point as it straightens.
// Each line is straightened on the surface as given (see straightened)
// between its nodes held in some directions, which stay; a node where lines
// cross goes to where they meet, the other inner nodes to their places along
// the line between (see below), and every triangle whose
// corners are all line nodes is compared with itself as it was: one whose
// area turns over or shrinks to a thousandth folds (a triangle with a
// corner off the lines does not: the membrane slides that corner along).
// Two lines over a node where they do not meet are refused at once. A
// computed line that folds a triangle is laid once more over the edges
// nearest its straightened line, through the nodes where it meets other
// lines and off their other nodes (it had kept off where the lines before it
// were traced, and those may have been laid anew since); where that folds as
// well, or finds no route, the run ends here, naming the lines, the nodes
// and the element, before any step is taken. Lines given node by node keep
// their nodes.
void refuse_Folding_Layout(const std::vector<ElementBasis*>& membranes, CompCase* comp_case,
                           std::vector<std::vector<Node*>>& lines, int computed) {
    const auto given = [computed](size_t k) { return k >= static_cast<size_t>(computed); };
    const char* const where = "AnalysisFormfinding::solve4GeodesicLines";
    const std::map<const Node*, Held> held = held_Nodes(comp_case);
    const auto fixed = [&held](const Node* node) {
        auto it = held.find(node);
        return it != held.end() && it->second.rank() >= 3;
    };
    const LineSurface surface(
        membranes,
        [](Node* node, Point& x) {
            x = coords_Of(node);
            return true;
        },
        fixed);
    if (surface.triangles.empty() || surface.sizes.empty()) return;
    double edge = 0.0;
    for (const auto& size : surface.sizes) edge += size.second;
    edge /= static_cast<double>(surface.sizes.size());
    // A node held in some directions stays where it is: held in every one,
    // the line bends there; held in some, it slides only along its holds'
    // free directions, and the line crosses there as the steps find.
    const auto stays = [&held, &fixed](const Node* node) { return fixed(node) || partly_Held(held, node); };
    // Each line straightened from its end that comes first in (x, y, z)
    // order, as the lines are laid, between the nodes of it that stay; its
    // points in the order of its path.
    std::vector<std::vector<Point>> straight(lines.size());
    std::vector<bool> from_Lower(lines.size(), true);
    for (size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].size() < 3) continue;
        std::vector<Node*> path = lines[k];
        from_Lower[k] = comes_First(path.front(), path.back());
        if (!from_Lower[k]) std::reverse(path.begin(), path.end());
        straight[k] = {coords_Of(path.front())};
        for (size_t a = 0, b = 1; b < path.size(); ++b) {
            if (b + 1 < path.size() && !stays(path[b])) continue;
            const std::vector<Point> run =
                straightened(std::vector<Node*>(path.begin() + static_cast<long>(a), path.begin() + static_cast<long>(b) + 1),
                             surface, edge);
            straight[k].insert(straight[k].end(), run.begin() + 1, run.end());
            a = b;
        }
        if (!from_Lower[k]) std::reverse(straight[k].begin(), straight[k].end());
    }
    std::unordered_set<const Node*> ends;
    for (const std::vector<Node*>& path : lines)
        if (!path.empty()) ends.insert({path.front(), path.back()});

    // A triangle the layout folds: its index among the surface's triangles
    // and the lines and nodes that fold it.
    struct Folded {
        size_t triangle = 0;
        std::set<size_t> lines;
        std::vector<const Node*> nodes;
        double slide = 0.0;
    };
    const auto first_Fold = [&](const std::vector<std::vector<Node*>>& laid) -> std::unique_ptr<Folded> {
        // The inner nodes of the lines, by ID, with their lines.
        const auto by_ID = [](const Node* a, const Node* b) { return a->get_ID() < b->get_ID(); };
        std::map<const Node*, std::vector<size_t>, decltype(by_ID)> lines_On(by_ID);
        for (size_t k = 0; k < laid.size(); ++k)
            for (size_t j = 1; j + 1 < laid[k].size(); ++j) {
                std::vector<size_t>& on = lines_On[laid[k][j]];
                if (on.empty() || on.back() != k) on.push_back(k);
            }
        // Where each moving node goes: a node of two lines or more where
        // they meet; two lines that do not meet pull it to either side.
        std::unordered_map<const Node*, Point> target;
        for (const auto& [node, on] : lines_On) {
            if (on.size() < 2 || ends.count(node) || stays(node)) continue;
            const Point x = coords_Of(node);
            Point sum = {0.0, 0.0, 0.0};
            for (size_t a = 0; a < on.size(); ++a)
                for (size_t b = a + 1; b < on.size(); ++b) {
                    const Meeting meeting = meeting_Of(straight[on[a]], straight[on[b]]);
                    // Lines given node by node that run along the same
                    // edges are held there by the sum of their pulls, and
                    // warned of (see warn_Given_Lines_Sharing_Edges).
                    const bool meet = meeting.apart >= 0.0 && meeting.apart < 0.1 * edge;
                    if (meet || (given(on[a]) && given(on[b]))) {
                        for (int c = 0; c < 3; ++c) sum[c] += meet ? meeting.at[c] : x[c];
                        continue;
                    }
                    auto out = std::make_unique<Folded>();
                    out->lines = {on[a], on[b]};
                    out->nodes = {node};
                    out->slide = -distance(nearest_On_Polyline(x, straight[on[a]]).first,
                                           nearest_On_Polyline(x, straight[on[b]]).first);
                    return out;
                }
            const double pairs = 0.5 * static_cast<double>(on.size() * (on.size() - 1));
            for (double& v : sum) v /= pairs;
            target[node] = sum;
        }
        // Along its line a node keeps its place between the nodes that stay
        // put there (the line's ends, its crossings, nodes held in some
        // directions): the trusses pull as springs of their laid lengths,
        // and a chain of such springs between two fixed points takes
        // lengths in proportion to them. The other nodes go to their shares
        // of the straightened line between.
        for (size_t k = 0; k < laid.size(); ++k) {
            const std::vector<Node*>& path = laid[k];
            const std::vector<Point>& line = straight[k];
            if (path.size() < 3 || line.size() < 2) continue;
            std::vector<double> along_Path(1, 0.0);
            for (size_t j = 1; j < path.size(); ++j)
                along_Path.push_back(along_Path.back() + distance(coords_Of(path[j - 1]), coords_Of(path[j])));
            std::vector<std::pair<size_t, double>> pins;  // (index on the path, arc on the line)
            for (size_t j = 0; j < path.size(); ++j) {
                auto it = target.find(path[j]);
                if (j == 0 || j + 1 == path.size())
                    pins.push_back({j, j == 0 ? 0.0 : polyline_Length(line)});
                else if (it != target.end())
                    pins.push_back({j, nearest_On_Polyline(it->second, line).second});
                else if (ends.count(path[j]) || stays(path[j]))
                    pins.push_back({j, nearest_On_Polyline(coords_Of(path[j]), line).second});
            }
            for (size_t p = 1; p < pins.size(); ++p) {
                const auto [a, sa] = pins[p - 1];
                const auto [b, sb] = pins[p];
                const double span = along_Path[b] - along_Path[a];
                for (size_t j = a + 1; j < b; ++j)
                    target[path[j]] =
                        at_Arc(line, sa + (sb - sa) * (span > 0.0 ? (along_Path[j] - along_Path[a]) / span : 0.0));
            }
        }
        // A triangle with a corner off every line is left to the membrane,
        // which slides that corner along as the line nodes pass it; one
        // whose corners are all line nodes has none to give way.
        std::unordered_set<const Node*> on_Lines;
        for (const std::vector<Node*>& path : laid) on_Lines.insert(path.begin(), path.end());
        for (size_t t = 0; t < surface.triangles.size(); ++t) {
            const std::array<Node*, 3>& corner = surface.corners[t];
            if (!on_Lines.count(corner[0]) || !on_Lines.count(corner[1]) || !on_Lines.count(corner[2])) continue;
            const std::array<Point, 3>& was = surface.triangles[t];
            std::array<Point, 3> x = was;
            bool moves = false;
            for (size_t a = 0; a < 3; ++a) {
                auto it = target.find(corner[a]);
                if (it == target.end()) continue;
                x[a] = it->second;
                moves = true;
            }
            if (!moves) continue;
            const Point before = cross(minus(was[1], was[0]), minus(was[2], was[0]));
            const Point after = cross(minus(x[1], x[0]), minus(x[2], x[0]));
            if (dot(after, before) > 1e-3 * dot(before, before)) continue;
            auto out = std::make_unique<Folded>();
            out->triangle = t;
            for (size_t a = 0; a < 3; ++a) {
                auto it = lines_On.find(corner[a]);
                if (it == lines_On.end() || !target.count(corner[a])) continue;
                out->lines.insert(it->second.begin(), it->second.end());
                out->nodes.push_back(corner[a]);
                out->slide = std::max(out->slide, distance(x[a], was[a]));
            }
            // Lines given node by node keep their nodes as given.
            if (std::all_of(out->lines.begin(), out->lines.end(), given)) continue;
            return out;
        }
        return nullptr;
    };
    // The node held in every direction beside all of `ends` (the held
    // corner they lie beside), for messages: 0 where there is none or more.
    const auto corner_Beside = [&fixed](const std::vector<Node*>& ends) {
        std::map<const Node*, size_t> count;
        for (Node* end : ends) {
            std::set<const Node*> next;
            for (Node* n : end->get_Neighbour_Nodes())
                if (fixed(n) && std::find(ends.begin(), ends.end(), n) == ends.end()) next.insert(n);
            for (const Node* n : next) ++count[n];
        }
        int out = 0, found = 0;
        for (const auto& [node, times] : count)
            if (times == ends.size()) {
                out = node->get_ID();
                ++found;
            }
        return found == 1 ? out : 0;
    };
    const auto at_Corner = [&corner_Beside](const std::vector<Node*>& ends) {
        const int corner = corner_Beside(ends);
        return corner ? " node " + std::to_string(corner) : std::string();
    };
    // Two lines that cross, each leaving a held end over the same one free
    // node, cross at that node (see reroute_Lines), which slides out to where
    // they meet. Where that lies more than four mean edge lengths out, the
    // edge from each end to the node spans the whole way there, a chord that
    // cuts under a curved surface, and the membrane between the lines is
    // pushed out ahead of the node: on the sphere cap of 24 x 24 squares
    // cut across, lines meeting 4.8 mean edge lengths out came out 0.07 %
    // short, 7.2 out a triangle collapsed, and on the tent 9.2 out 0.18 %
    // long (3.4 out, on the caps of 24 and 48 squares, they were within
    // 0.04 %). The run is refused.
    const double corner_Reach = 4.0;
    // Two lines each with an end whose one neighbour not held in every
    // direction is the same node (parallel lines from beside a held
    // corner) both run over that node, whatever their paths: where their
    // straightened lines do not meet there, the layout folds.
    std::unique_ptr<Folded> folded;
    {
        std::map<int, std::set<size_t>> only_Way;  // that neighbour's ID -> the computed lines
        std::map<int, const Node*> way_Node;
        for (size_t k = 0; k < lines.size() && k < static_cast<size_t>(computed); ++k) {
            if (lines[k].size() < 3) continue;
            for (Node* end : {lines[k].front(), lines[k].back()}) {
                std::set<const Node*> free;
                for (const Node* next : end->get_Neighbour_Nodes())
                    if (next != end && !fixed(next)) free.insert(next);
                if (!fixed(end) || free.size() != 1) continue;
                only_Way[(*free.begin())->get_ID()].insert(k);
                way_Node[(*free.begin())->get_ID()] = *free.begin();
            }
        }
        for (const auto& [id, on] : only_Way) {
            if (on.size() < 2 || folded) continue;
            const size_t a = *on.begin(), b = *std::next(on.begin());
            const Point x = coords_Of(way_Node.at(id));
            // Whether they cross, by their geodesics between their ends (the
            // paths may run over held nodes far from them).
            std::array<std::vector<Point>, 2> whole;
            for (size_t i = 0; i < 2; ++i) {
                std::vector<Node*> path = lines[i == 0 ? a : b];
                if (!comes_First(path.front(), path.back())) std::reverse(path.begin(), path.end());
                whole[i] = straightened(path, surface, edge);
            }
            const Meeting meeting = meeting_Of(whole[0], whole[1]);
            if (meeting.apart >= 0.0 && meeting.apart < 0.1 * edge) {
                // They cross: that node slides there, where it is near enough.
                const double reach = distance(x, meeting.at);
                if (reach <= corner_Reach * edge) continue;
                std::vector<Node*> from;
                for (size_t line : {a, b})
                    for (Node* end : {lines[line].front(), lines[line].back()})
                        if (only_Free_Neighbour(end, fixed) == way_Node.at(id)) from.push_back(end);
                std::vector<std::string> names, ends;
                for (size_t line : {a, b}) names.push_back(std::to_string(line + 1));
                for (const Node* end : from) ends.push_back(std::to_string(end->get_ID()));
                OLVEX_FAIL(where,
                           "Geodesic lines %s leave their end nodes %s beside the held corner%s over node %d, the "
                           "only node beside those ends that is not held in every direction, so they must cross "
                           "there; but their straightened lines meet %.4g, %.2f mean edge lengths, from it, farther "
                           "than the node can slide (more than %.0f): the edges from the ends would run under the "
                           "surface and the membrane between the lines would be pushed ahead of the node. Let the "
                           "lines end farther from the held corner, or refine the mesh there.",
                           listed(names).c_str(), listed(ends).c_str(), at_Corner(from).c_str(), id, reach,
                           reach / edge, corner_Reach);
            }
            folded = std::make_unique<Folded>();
            folded->lines = {a, b};
            folded->nodes = {way_Node.at(id)};
            folded->slide = -distance(nearest_On_Polyline(x, whole[0]).first, nearest_On_Polyline(x, whole[1]).first);
        }
    }
    if (!folded) folded = first_Fold(lines);
    if (!folded) return;

    // Line k laid over the edges nearest its straightened line (an edge
    // costs its length, more by the square of its middle's distance from
    // the line in mean edge lengths), through the nodes it shares with the
    // lines it meets, in their order along it, off every other node of the
    // other lines, their edges and the nodes held in every direction;
    // empty where there is no such route.
    const auto laid_Again = [&](size_t k, const std::vector<std::vector<Node*>>& laid) {
        // From the end that comes first in (x, y, z) order, so that a line
        // and its reverse are laid alike.
        std::vector<Node*> path = laid[k];
        if (!from_Lower[k]) std::reverse(path.begin(), path.end());
        std::unordered_set<const Node*> others;
        std::set<EdgeKey> closed;
        for (size_t l = 0; l < laid.size(); ++l) {
            if (l == k) continue;
            others.insert(laid[l].begin(), laid[l].end());
            for (size_t j = 1; j < laid[l].size(); ++j) closed.insert(edge_Key(laid[l][j - 1], laid[l][j]));
        }
        std::vector<Node*> stops = {path.front()};
        for (size_t j = 1; j + 1 < path.size(); ++j)
            if (others.count(path[j])) {
                bool meet = false;
                for (size_t l = 0; l < laid.size() && !meet; ++l) {
                    if (l == k || std::find(laid[l].begin(), laid[l].end(), path[j]) == laid[l].end()) continue;
                    const Meeting meeting = meeting_Of(straight[k], straight[l]);
                    meet = meeting.apart >= 0.0 && meeting.apart < 0.1 * edge;
                }
                if (meet) stops.push_back(path[j]);
            }
        stops.push_back(path.back());
        std::unordered_set<const Node*> blocked = others;
        for (const auto& entry : held)
            if (entry.second.rank() >= 3) blocked.insert(entry.first);
        for (Node* stop : stops) blocked.erase(stop);
        const std::vector<Point>& line = straight[k];
        const EdgeCost cost = [&line, edge](const Node* a, const Node* b) {
            const Point xa = coords_Of(a), xb = coords_Of(b);
            const double off = off_Polyline(along(xa, xb, 0.5), line) / edge;
            return distance(xa, xb) * (1.0 + off * off);
        };
        std::vector<Node*> out = route_Through(
            stops, blocked, [&closed](const Node* a, const Node* b) { return closed.count(edge_Key(a, b)) > 0; },
            cost);
        if (!from_Lower[k]) std::reverse(out.begin(), out.end());
        return out;
    };
    // The folding lines are laid again in the order of their ends, each once.
    std::vector<std::vector<Node*>> laid = lines;
    std::set<size_t> again;
    // Two lines over a node where they do not meet are refused as they are:
    // laid apart there, one of them keeps to the held rim or runs round the
    // other, far from its geodesic.
    for (std::unique_ptr<Folded> now = std::make_unique<Folded>(*folded); now && now->slide >= 0.0;) {
        std::vector<size_t> order;
        for (size_t k : now->lines)
            if (!again.count(k) && !given(k) && laid[k].size() >= 3) order.push_back(k);
        if (order.empty()) break;
        std::sort(order.begin(), order.end(), [&laid](size_t a, size_t b) {
            return ends_Key(laid[a].front(), laid[a].back()) < ends_Key(laid[b].front(), laid[b].back());
        });
        const size_t k = order.front();
        again.insert(k);
        std::vector<Node*> path = laid_Again(k, laid);
        if (path.empty()) break;
        laid[k] = std::move(path);
        now = first_Fold(laid);
        if (!now) {
            lines = std::move(laid);
            return;
        }
    }

    std::vector<std::string> names, nodes;
    for (size_t k : folded->lines) names.push_back(std::to_string(k + 1));
    for (const Node* node : folded->nodes) nodes.push_back(std::to_string(node->get_ID()));
    if (folded->slide < 0.0) {
        // Two lines over one node where they do not meet. The reason where
        // both must: an end of each whose one neighbour not held in every
        // direction is the same node (beside a held corner).
        const Node* node = folded->nodes.front();
        std::map<int, std::set<int>> only_Way;        // that neighbour's ID -> the ends' IDs
        std::map<int, std::set<size_t>> only_Way_Of;  // -> the lines of those ends
        std::map<int, std::vector<Node*>> only_Way_Ends;  // -> those ends
        for (size_t line : folded->lines)
            for (Node* end : {lines[line].front(), lines[line].back()}) {
                std::set<const Node*> free;
                for (const Node* next : end->get_Neighbour_Nodes())
                    if (next != end && !fixed(next)) free.insert(next);
                if (!fixed(end) || free.size() != 1) continue;
                only_Way[(*free.begin())->get_ID()].insert(end->get_ID());
                only_Way_Of[(*free.begin())->get_ID()].insert(line);
                std::vector<Node*>& those = only_Way_Ends[(*free.begin())->get_ID()];
                if (std::find(those.begin(), those.end(), end) == those.end()) those.push_back(end);
            }
        std::vector<std::string> cornered;
        std::vector<Node*> cornered_Ends;
        int way = 0;
        for (const auto& [id, lines_Of] : only_Way_Of)
            if (lines_Of.size() >= 2 && cornered.empty()) {
                way = id;
                for (int end : only_Way.at(id)) cornered.push_back(std::to_string(end));
                cornered_Ends = only_Way_Ends.at(id);
            }
        const std::string why =
            cornered.size() >= 2
                ? olvex_log::format("Node %d is the only node beside their end nodes %s that is not held in every "
                                    "direction, so every path from those ends runs over it: let the lines end "
                                    "farther from the held corner%s, or refine the mesh there.",
                                    way, listed(cornered).c_str(), at_Corner(cornered_Ends).c_str())
                : std::string("No route over the mesh's edges keeps them apart there: let the lines run farther "
                              "apart, or refine the mesh there.");
        OLVEX_FAIL(where,
                   "Geodesic lines %s both run over node %d, where their straightened lines do not meet (they pass "
                   "%.4g, %.2f mean edge lengths, apart at it): the node cannot lie on both, and pulled to either "
                   "side it would fold the membrane. %s",
                   listed(names).c_str(), node->get_ID(), -folded->slide, -folded->slide / edge, why.c_str());
    }
    int element = 0;
    for (ElementBasis* membrane : membranes) {
        const std::vector<Node*>& n = membrane->get_Nodes();
        if (n.size() == 3 && n[0] == surface.corners[folded->triangle][0] &&
            n[1] == surface.corners[folded->triangle][1] && n[2] == surface.corners[folded->triangle][2])
            element = membrane->get_ID();
    }
    const bool many = names.size() > 1;
    OLVEX_FAIL(where,
               "Geodesic line%s %s, laid over the mesh edges, would fold element %d as %s straightened: node%s %s, "
               "slid onto %s straightened line%s (up to %.4g, %.2f mean edge lengths), would turn the element over "
               "or flatten it, and the form-finding steps would end with it collapsed; laid again over the edges "
               "nearest %s geodesic%s, the layout folds one as well or finds no route: refine the mesh there, or let the "
               "line%s run elsewhere.",
               many ? "s" : "", listed(names).c_str(), element, many ? "they are" : "it is",
               nodes.size() > 1 ? "s" : "", listed(nodes).c_str(), many ? "their" : "its", many ? "s" : "",
               folded->slide, folded->slide / edge, many ? "their" : "its", many ? "s" : "", many ? "s" : "");
}

}  // namespace

std::vector<ElementMembrane1*> AnalysisFormfinding::slide_Membranes(const std::vector<ElementBasis*>& input_elements,
                                                                    const LineSurface& surface) {
    // Elastic membranes are strained by their nodes' motion off the surface,
    // not by the mesh sliding along it after the lines.
    std::vector<ElementMembrane1*> sliding;
    for (ElementBasis* element : input_elements)
        if (auto* membrane = dynamic_cast<ElementMembrane1*>(element))
            if (membrane->start_Sliding_Search(surface.directors)) sliding.push_back(membrane);
    return sliding;
}

namespace {

// A membrane triangle's corners where a line iteration stands and their
// motion by the correction it solved for.
struct TriangleMotion {
    int element = 0;
    std::array<Point, 3> at{};
    std::array<Point, 3> by{};
    Point facing{};  // its area vector where the step started
};

// Below this share of its area (its area vector against the one it has
// where the iteration stands) a triangle counts as folded by a correction.
constexpr double kFoldedShare = 1e-3;
// A correction cut back leaves every triangle at least this share of it.
constexpr double kKeptShare = 0.5;

// The share of the correction the iteration takes: all of it, unless on the
// way some triangle would pass through zero area or turn over (its area
// seen along its area vector where the step started, quadratic in the
// share, falls to a thousandth of what it is where the iteration stands: a
// node pulled over the held rim turns its triangle over in space without
// its area vector passing through zero); then the share at which the first
// triangle on the way keeps half that area, so no iterate of the lines is a
// folded membrane. `folding` names the triangle that folded first.
double unfolded_Share(const std::vector<TriangleMotion>& triangles, int& folding) {
    folding = 0;
    bool folds = false;
    // Each triangle's share of its area along the correction: 1 + p t + q t^2.
    std::vector<std::array<double, 3>> shares;  // p, q and the least share over t in [0, 1]
    shares.reserve(triangles.size());
    double worst = 1.0;
    for (const TriangleMotion& t : triangles) {
        const Point a = minus(t.at[1], t.at[0]), b = minus(t.at[2], t.at[0]);
        const Point da = minus(t.by[1], t.by[0]), db = minus(t.by[2], t.by[0]);
        const Point& n = t.facing;
        const double nn = dot(cross(a, b), n);
        if (!(nn > 0.0)) {
            shares.push_back({0.0, 0.0, 1.0});
            continue;
        }
        const Point linear = cross(a, db), other = cross(da, b);
        const double p = (dot(linear, n) + dot(other, n)) / nn;
        const double q = dot(cross(da, db), n) / nn;
        double least = std::min(1.0, 1.0 + p + q);
        if (q > 0.0 && -p > 0.0 && -p < 2.0 * q) least = std::min(least, 1.0 - p * p / (4.0 * q));
        shares.push_back({p, q, least});
        if (least < kFoldedShare && least < worst) {
            worst = least;
            folds = true;
            folding = t.element;
        }
    }
    if (!folds) return 1.0;
    // The first share on the way at which a triangle keeps kKeptShare of its
    // area: where 1 + p t + q t^2 first falls to it, by bisection (the
    // share falls from 1 there, once, convex or concave).
    double taken = 1.0;
    for (const auto& [p, q, least] : shares) {
        if (!(least < kKeptShare)) continue;
        const auto share = [p = p, q = q](double t) { return 1.0 + p * t + q * t * t; };
        double low = 0.0, high = 1.0;
        if (q > 0.0 && share(1.0) >= kKeptShare) high = -p / (2.0 * q);
        for (int i = 0; i < 60; ++i) {
            const double mid = 0.5 * (low + high);
            (share(mid) < kKeptShare ? high : low) = mid;
        }
        taken = std::min(taken, low);
    }
    return taken;
}

// Every triangle the motions leave with less than a thousandth of its area
// (seen along its area vector where they started), or turned over.
std::vector<int> worn_Down(const std::vector<TriangleMotion>& triangles) {
    std::vector<int> worn;
    for (const TriangleMotion& t : triangles) {
        const double was = dot(cross(minus(t.at[1], t.at[0]), minus(t.at[2], t.at[0])), t.facing);
        if (!(was > 0.0)) continue;
        std::array<Point, 3> x = t.at;
        for (size_t a = 0; a < 3; ++a)
            for (int c = 0; c < 3; ++c) x[a][c] += t.by[a][c];
        if (dot(cross(minus(x[1], x[0]), minus(x[2], x[0])), t.facing) < kFoldedShare * was)
            worn.push_back(t.element);
    }
    return worn;
}

// The triangle the motions leave turned over or flattened (its area seen
// along its area vector where the step started below a thousandth of what
// it was), 0 where none is.
int turned_Over(const std::vector<TriangleMotion>& triangles) {
    const std::vector<int> worn = worn_Down(triangles);
    return worn.empty() ? 0 : worn.front();
}

// The motion of every membrane triangle from the node displacements `from`
// to `to` (one per node index), facing as at `facing`.
std::vector<TriangleMotion> triangle_Motions(const std::vector<ElementBasis*>& membranes,
                                             const std::function<int(const Node*)>& index,
                                             const std::vector<std::array<double, 3>>& facing,
                                             const std::vector<std::array<double, 3>>& from,
                                             const std::vector<std::array<double, 3>>& to) {
    std::vector<TriangleMotion> motions;
    motions.reserve(membranes.size());
    for (ElementBasis* element : membranes) {
        const std::vector<Node*>& corner = element->get_Nodes();
        if (corner.size() != 3) continue;
        TriangleMotion t;
        std::array<Point, 3> started{};
        t.element = element->get_ID();
        bool known = true;
        for (size_t a = 0; a < 3 && known; ++a) {
            const int k = index(corner[a]);
            known = k >= 0 && static_cast<size_t>(k) < to.size() && static_cast<size_t>(k) < from.size() &&
                    static_cast<size_t>(k) < facing.size();
            if (!known) break;
            const size_t n = static_cast<size_t>(k);
            const Point x = coords_Of(corner[a]);
            for (int c = 0; c < 3; ++c) {
                started[a][c] = x[c] + facing[n][c];
                t.at[a][c] = x[c] + from[n][c];
                t.by[a][c] = to[n][c] - from[n][c];
            }
        }
        if (!known) continue;
        t.facing = cross(minus(started[1], started[0]), minus(started[2], started[0]));
        motions.push_back(t);
    }
    return motions;
}

}  // namespace

namespace {

// How many times the line's tension a truss pulls with that runs along a
// held ridge the line crosses (see ridge_Crossing_Runs).
const double kRidgeRunPull = 3.0;

// The trusses of a line's path (edge j from path[j] to path[j + 1]) that
// run along a held ridge the line crosses: a run of two inner nodes or more
// held in some directions on a crease, the path's nodes before and after it
// on opposite sides of the ridge. The line crosses the ridge at one point,
// and all the run's nodes, which slide along the ridge alone, come together
// there. Each step a truss pulls with the line's tension times its length
// over the length it had as the step started, and the run's end node is
// pulled away from the run by the truss off the ridge with cos(angle
// between line and ridge) of that tension: each step leaves that part of
// the run's length. Two lines crossing at the node where a held row meets a
// tent's held ridge, the steeper (49 degrees to the ridge) laid along the
// ridge two edges either side of the node (no other edges there lead it
// through the node: of the node's neighbours only the ridge's lie in the
// angles its straight line runs through), came out 0.87 % long on 12
// squares in 6 steps and took 30 to come within 0.1 %. Pulling kRidgeRunPull
// times as hard, the run leaves cos(angle) / kRidgeRunPull of its length.
// The run pulls on the rest of the line only through its end nodes, where
// the trusses off the ridge hold it, so where the line crosses the ridge
// stays where they balance.
std::vector<bool> ridge_Crossing_Runs(const std::vector<Node*>& path, const std::map<const Node*, Held>& held) {
    std::vector<bool> out(path.empty() ? 0 : path.size() - 1, false);
    const auto on_Ridge = [&held](const Node* node) { return partly_Held(held, node) && on_Crease(node); };
    for (size_t j = 1; j + 1 < path.size();) {
        if (!on_Ridge(path[j])) {
            ++j;
            continue;
        }
        size_t m = j;
        while (m + 2 < path.size() && on_Ridge(path[m + 1])) ++m;
        if (m > j) {
            // The parts of the steps off the run across the run's direction.
            const Point r = minus(coords_Of(path[m]), coords_Of(path[j]));
            const double rr = dot(r, r);
            const auto across = [&r, rr](const Point& v) {
                const double s = rr > 0.0 ? dot(v, r) / rr : 0.0;
                return Point{v[0] - s * r[0], v[1] - s * r[1], v[2] - s * r[2]};
            };
            const Point in = across(minus(coords_Of(path[j - 1]), coords_Of(path[j])));
            const Point out_Of = across(minus(coords_Of(path[m + 1]), coords_Of(path[m])));
            if (dot(in, out_Of) < 0.0)
                for (size_t i = j; i < m; ++i) out[i] = true;
        }
        j = m + 1;
    }
    return out;
}

}  // namespace

void AnalysisFormfinding::perform_Optimization() {
    get_Nodes_And_Elements();
    const std::vector<ElementBasis*> input_elements = elements;
    const int m = n_elements;
    const std::vector<PropertyBasis*> properties = domain->get_Properties();
    const std::vector<Part*> parts = domain->get_Parts();

    // The truss prestress: a million times the largest membrane prestress.
    double largest = 0.0;
    for (PropertyBasis* property : properties) {
        if (property->get_Prop_Type() != "Membrane1") continue;
        auto* membrane = dynamic_cast<PropertyMembrane1*>(property);
        if (!membrane) continue;
        largest = std::max({largest, membrane->get_Sig11(), membrane->get_Sig22(), membrane->get_Sig12()});
    }
    const double prestress = 1000000.0 * largest;

    auto* truss_property =
        new PropertyTruss1(static_cast<int>(properties.size()) + 1, 1.0, prestress, "UPDATED");
    Part* truss_part = new Part(static_cast<int>(parts.size()) + 1, "geo_line_elements");
    MaterialBasis* truss_material =
        new MatLinElastIsotropic(static_cast<int>(properties.size()) + 1, 0.0, 0.0, 0.0, 0.0, 0.0);

    // The trusses take IDs above every element ID of the domain.
    int first_id = m;
    for (ElementBasis* element : input_elements) first_id = std::max(first_id, element->get_ID());
    line_Ends.clear();
    for (int k = 0; k < num_Geo; ++k)
        for (int c = 0; c < 2; ++c)
            if (line_End_Nodes(k, c)) line_Ends.push_back(line_End_Nodes(k, c));
    truss_Count = 0;
    std::vector<ElementBasis*> trusses;
    const std::map<const Node*, Held> ridge_Holds = held_Nodes(comp_Case);
    for (int k = 0; k < num_Geo; ++k) {
        const std::vector<Node*>& path = line_Nodes[k];
        const std::vector<bool> along_Crossed_Ridge = ridge_Crossing_Runs(path, ridge_Holds);
        for (size_t j = 1; j < path.size(); ++j) {
            ++truss_Count;
            auto* truss = new ElementTruss1(first_id + truss_Count, truss_part, {path[j - 1], path[j]},
                                            truss_material, truss_property);
            domain->add_Element(truss);
            trusses.push_back(truss);
            truss_Lines[truss] = k;
            if (along_Crossed_Ridge[j - 1]) truss_Pull[truss] = kRidgeRunPull;
        }
    }

    define_EquationSystem();
    const bool adaption = !stress_Adaption_Properties.empty();
    if (adaption) activate_StressAdaption();
    const std::vector<std::array<double, 3>> start = node_Displacements();
    const std::map<const Node*, Held> held = held_Nodes(comp_Case);
    const LineSurface surface(
        membrane_Elements,
        [this, &start](Node* node, Point& x) {
            const int k = node_Index(node);
            if (k < 0 || static_cast<size_t>(k) >= start.size()) return false;
            const Point c = coords_Of(node);
            for (int i = 0; i < 3; ++i) x[i] = c[i] + start[static_cast<size_t>(k)][i];
            return true;
        },
        [&held](const Node* node) {
            auto it = held.find(node);
            return it != held.end() && it->second.rank() >= 3;
        });
    std::unordered_set<const Node*> fixed;
    for (const auto& [node, holds] : held)
        if (holds.rank() >= 3) fixed.insert(node);
    const double imbalance = start_Imbalance(input_elements, surface);
    const std::vector<ElementMembrane1*> sliding = slide_Membranes(input_elements, surface);
    straighten_Lines(surface);

    // Each line's length where each step starts, and where the last ends;
    // and where each step ends, before its nodes are placed on the surface
    // for the next.
    std::vector<std::vector<double>> step_Lengths(line_Nodes.size()), end_Lengths(line_Nodes.size());
    const auto line_Lengths = [this](const std::function<Point(Node*)>& at, std::vector<std::vector<double>>& into) {
        for (size_t k = 0; k < line_Nodes.size(); ++k) {
            double length = 0.0;
            for (size_t j = 1; j < line_Nodes[k].size(); ++j)
                length += distance(at(line_Nodes[k][j - 1]), at(line_Nodes[k][j]));
            into[k].push_back(length);
        }
    };
    const auto lengths_Where_Ended = [this, &line_Lengths](std::vector<std::vector<double>>& into) {
        const std::vector<std::array<double, 3>> u = node_Displacements();
        line_Lengths(
            [this, &u](Node* node) {
                const Point c = coords_Of(node);
                const size_t k = static_cast<size_t>(node_Index(node));
                return Point{c[0] + u[k][0], c[1] + u[k][1], c[2] + u[k][2]};
            },
            into);
    };
    for (int s = 1; s <= formfinding_Steps; ++s) {
        place_On_Surface(surface, sliding);
        domain->store_Dof_Results(*displacements, UPD_REF);
        line_Lengths(position_Key0, step_Lengths);
        write_Step_Header(s);
        bool converged = false;
        const std::vector<std::array<double, 3>> step_Start = node_Displacements();
        std::unique_ptr<GlobalVectorBasis> started(displacements->give_Copy(true));
        int iterations = geodesic_Iterations(s, input_elements, trusses, truss_property, converged);
        // A step whose iteration passed through a fold and ended there (a
        // triangle turned over against where the step started: a crossing
        // node half a row from the held rim pulled over it) is not taken: it
        // is iterated again from its start, each correction cut back where a
        // triangle would fold.
        const int folding = turned_Over(triangle_Motions(
            membrane_Elements, [this](const Node* node) { return node_Index(node); }, step_Start, step_Start,
            node_Displacements()));
        if (folding != 0) {
            rInfo(
                "Element %i is turned over at the end of step %i: the step is iterated again from its start, "
                "each correction cut back where a triangle would fold.",
                folding, s);
            displacements->set_All_Values(0.0);
            displacements->add(1.0, started.get());
            iterations = geodesic_Iterations(s, input_elements, trusses, truss_property, converged, true);
        }
        check_Membrane_Shapes(input_elements, *displacements, s == 1,
                              "Error in AnalysisFormfinding::perform_Optimization:",
                              olvex_log::format("The results of step %i are not written. Exit!", s));
        hold_Worn_Line_Nodes(s, start, fixed);
        double volume = 0.0;
        for (ElementBasis* element : input_elements) volume += element->comp_Volume_Act();
        rInfo(" ");
        rInfo("Actual volume: V = %14.6e", volume);
        rInfo(" ");
        if (iterations > 0)
            rInfo("Iteration sucessful. ----------------------------------------------");
        else
            rInfo("Iteration terminated. ---------------------------------------------");
        if (iterations > 0 && !converged)
            rWarning("Warning in AnalysisFormfinding::solve4FormfindingSteps: equilibrium accuracy not reached in "
                     "step %i",
                     s);
        write_Dof_Results(s, nodes, *displacements, kDisplacements, "Displacement", "Load Case", writer);
        write_Element_Stresses(s, input_elements, kStresses, "Load Case", writer);
        if (adaption) update_Adapted_Prestress();
        lengths_Where_Ended(end_Lengths);
    }

    lengths_Where_Ended(step_Lengths);
    warn_Lines_Still_Shortening(step_Lengths, end_Lengths);
    for (ElementMembrane1* membrane : sliding) membrane->end_Sliding_Search();
    line_Planes.clear();
    partly_Held_Across.clear();
    crossing_Tangents.clear();
    straight_Lines.clear();
    truss_Lines.clear();
    truss_Pull.clear();
    remove_Line_Trusses(trusses, truss_property, truss_part, truss_material);
    warn_Surface_Motion(surface, imbalance);
}

// Two lines over a node held in every direction that has one free neighbour
// on either side (a column node of a cylinder cut by alternating diagonals)
// both run over those neighbours, and the only place where both are
// straight there is the held node itself: step by step the lines draw the
// neighbours onto it, each step leaving the triangles between them a share
// of their area, until one has none (12 x 6 cells, 60 steps: element 60 at
// step 54), though the lines stopped shortening long before. A triangle
// worn to less than a thousandth of the area it had before the first step
// (or turned over since) stops its inner line nodes: from the next step on
// they are held where they stand, as the line ends are. What the lines keep
// by it is the kink at that node, of the order of the triangle's lost
// height times the line's turn there: a thousandth of an edge.
void AnalysisFormfinding::hold_Worn_Line_Nodes(int step, const std::vector<std::array<double, 3>>& start,
                                              const std::unordered_set<const Node*>& fixed) {
    const std::vector<int> worn = worn_Down(triangle_Motions(
        membrane_Elements, [this](const Node* node) { return node_Index(node); }, start, start,
        node_Displacements()));
    if (worn.empty()) return;
    std::map<const Node*, std::vector<int>> lines_Over;
    for (size_t k = 0; k < line_Nodes.size(); ++k)
        for (size_t j = 1; j + 1 < line_Nodes[k].size(); ++j) {
            std::vector<int>& on = lines_Over[line_Nodes[k][j]];
            if (on.empty() || on.back() != static_cast<int>(k) + 1) on.push_back(static_cast<int>(k) + 1);
        }
    const std::set<int> worn_Ids(worn.begin(), worn.end());
    for (ElementBasis* element : membrane_Elements) {
        if (!worn_Ids.count(element->get_ID())) continue;
        std::vector<std::string> stopped, beside;
        std::set<int> lines;
        for (Node* node : element->get_Nodes()) {
            if (fixed.count(node)) {
                beside.push_back(std::to_string(node->get_ID()));
                continue;
            }
            auto on = lines_Over.find(node);
            if (on == lines_Over.end() ||
                std::find(line_Ends.begin(), line_Ends.end(), node) != line_Ends.end())
                continue;
            line_Ends.push_back(node);
            stopped.push_back(std::to_string(node->get_ID()));
            lines.insert(on->second.begin(), on->second.end());
        }
        if (stopped.empty()) continue;
        std::vector<std::string> line_Names;
        for (int k : lines) line_Names.push_back(std::to_string(k));
        rInfo("Element %i keeps less than a thousandth of its area at the end of step %i: node%s %s held where "
              "%s stand%s from the next step on.",
              element->get_ID(), step, stopped.size() == 1 ? "" : "s", joined(stopped, ", ").c_str(),
              stopped.size() == 1 ? "it" : "they", stopped.size() == 1 ? "s" : "");
        rWarning("Warning in AnalysisFormfinding::solve4GeodesicLines:");
        rWarning("Geodesic line%s %s drew element %i down to less than a thousandth of its area by step %i%s: "
                 "node%s %s %s held where %s from step %i on, so that the membrane does not collapse; the "
                 "line%s keep%s a kink there of about a thousandth of an edge.",
                 line_Names.size() == 1 ? "" : "s", joined(line_Names, " and ").c_str(), element->get_ID(), step,
                 beside.empty() ? "" : (" beside node" + std::string(beside.size() == 1 ? " " : "s ") +
                                        joined(beside, ", ") + ", held in every direction")
                                           .c_str(),
                 stopped.size() == 1 ? "" : "s", joined(stopped, ", ").c_str(), stopped.size() == 1 ? "is" : "are",
                 stopped.size() == 1 ? "it stands" : "they stand", step + 1, line_Names.size() == 1 ? "" : "s",
                 line_Names.size() == 1 ? "s" : "");
    }
}

// A line crosses a held ridge at a node of it. Where the ridge slopes
// against the node's holds (a roof's hip held in DISP_Z, or in DISP_X and
// DISP_Y), the node cannot slide along the ridge, and the line keeps
// crossing at that node however far from it its geodesic crosses: a line
// over the roof of 24 x 24 squares, its geodesic crossing the hips 0.3 and
// 0.4 of an edge beside their nearest nodes, came out 0.15 % long with no
// word of why. The line is cut at those nodes and at its ends into runs,
// each taken as the chord between its ends (on flat faces the run is that
// chord); the crossings slide along their ridges, within the ridges' arms,
// to where the chords are shortest (the sum of the chords is convex in the
// crossings' places: coordinate descent, each by a ternary search). What
// the chords lose is what the line would lose crossing there; where that
// passes 0.01 % of the line, the run says so.
void AnalysisFormfinding::warn_Lines_Held_On_Ridges() {
    const std::map<const Node*, Held> held = held_Nodes(comp_Case);
    if (held.empty()) return;
    const auto partly = [&held](const Node* node) { return partly_Held(held, node); };
    const auto ridge_Neighbours = [&held](const Node* node) {
        const std::vector<Node*> out = partly_Held_Neighbours(held, node);
        return std::vector<const Node*>(out.begin(), out.end());
    };
    const double least = kSlopeAgainstHolds;
    // A node held in some axes that slides within the surface across the
    // held line it lies on keeps no line from its geodesic: each line over
    // it slides it along the surface's level line of its held axes to where
    // the line passes. So does a node held in DISP_Z on a held row across a
    // slope or on a held column of a cylinder (the level lines there run
    // across the held line), while one on a level ridge slides along the
    // ridge. Where the level lines of its triangles turn (a roof's hip held
    // in DISP_Z), the triangles' normals keep it from moving either way.
    const auto slides_Across = [&](const Node* node, const Held& h) {
        if (h.direction_support) return false;
        std::array<bool, 3> free{};
        int free_Axes = 0;
        for (int c = 0; c < 3; ++c) {
            Point axis{0.0, 0.0, 0.0};
            axis[static_cast<size_t>(c)] = 1.0;
            free[static_cast<size_t>(c)] = h.blocked(axis) < 1e-8;
            free_Axes += free[static_cast<size_t>(c)] ? 1 : 0;
        }
        if (free_Axes == 0) return false;
        // The free parts of the triangles' unit normals at the node: how
        // many independent directions they keep it from moving in.
        double m[3][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
        int faces = 0;
        for (ElementBasis* element : node->get_Neighbour_Elem_List()) {
            Point n;
            if (!triangle_Normal(element, n)) continue;
            for (int c = 0; c < 3; ++c)
                if (!free[static_cast<size_t>(c)]) n[c] = 0.0;
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) m[a][b] += n[a] * n[b];
            ++faces;
        }
        if (faces == 0) return false;
        // The eigenvalues of the mean of n n^T over the free axes (at most
        // two of them, the others give zero rows): those of least^2 or more
        // count.
        std::vector<int> axes;
        for (int c = 0; c < 3; ++c)
            if (free[static_cast<size_t>(c)]) axes.push_back(c);
        const double floor = least * least * faces;
        int kept = 0;
        if (axes.size() == 1) {
            kept = m[axes[0]][axes[0]] >= floor ? 1 : 0;
        } else if (axes.size() == 2) {
            const double a = m[axes[0]][axes[0]], b = m[axes[1]][axes[1]], c = m[axes[0]][axes[1]];
            const double mean = 0.5 * (a + b), half = std::sqrt(0.25 * (a - b) * (a - b) + c * c);
            kept = (mean + half >= floor ? 1 : 0) + (mean - half >= floor ? 1 : 0);
        } else {
            return false;
        }
        return kept < free_Axes;
    };
    // Whether the line runs over a crease of the surface (triangles at one
    // of its nodes but the one at j turned by more than 20 degrees against
    // one another): the chords between the nodes the figure below slides
    // may pass under the crease, and how much shorter they get as the node
    // at j slides then says nothing of the line's length on the surface.
    const auto crease_Between = [&](const std::vector<Node*>& path, size_t j) {
        for (size_t i = 1; i + 1 < path.size(); ++i)
            if (i != j && on_Crease(path[i])) return true;
        return false;
    };
    // Whether the held line runs on through a node between its two arms, in
    // the surface as given: straight, or bending there by no more than 10
    // degrees, as a held row curved with the surface does (a row of the
    // found saddle of 16 x 16 squares bends by 3.6 to 5.2 degrees at each
    // node). Corners of a held line (a ring's) turn far more.
    const auto straight_Through = [](const Node* node, const std::vector<const Node*>& arms) {
        if (arms.size() != 2) return false;
        const Point in = minus(coords_Of(node), coords_Of(arms.front()));
        const Point out = minus(coords_Of(arms.back()), coords_Of(node));
        const double lengths = std::sqrt(dot(in, in) * dot(out, out));
        if (!(lengths > 0.0)) return false;
        return dot(in, out) >= std::cos(10.0 * M_PI / 180.0) * lengths;
    };
    // The node held in every direction that shares an edge with the last
    // node `at` of a held ridge and lies straight on from `before` (within
    // a degree): the crease runs on to it, and a line may cross the crease
    // anywhere up to it.
    const auto held_Beyond = [&held](const Node* before, const Node* at) -> const Node* {
        const Point in = minus(coords_Of(at), coords_Of(before));
        const double in_Length = std::sqrt(dot(in, in));
        if (!(in_Length > 0.0)) return nullptr;
        for (ElementBasis* element : at->get_Neighbour_Elem_List()) {
            if (element->get_Element_Type() != kMembrane) continue;
            for (const Node* next : element->get_Nodes()) {
                if (next == at || next == before) continue;
                auto it = held.find(next);
                if (it == held.end() || it->second.rank() < 3) continue;
                const Point out = minus(coords_Of(next), coords_Of(at));
                const double out_Length = std::sqrt(dot(out, out));
                if (out_Length > 0.0 && dot(in, out) >= std::cos(M_PI / 180.0) * in_Length * out_Length) return next;
            }
        }
        return nullptr;
    };
    // Whether the run of a line between its nodes `from` and `to` lies on
    // one flat face: the triangles at its inner nodes, as given, all within
    // a degree of one plane (a run without inner nodes is an edge).
    const auto flat_Run = [](const std::vector<Node*>& path, size_t from, size_t to) {
        Point first{0.0, 0.0, 0.0};
        bool have = false;
        for (size_t m = from + 1; m < to; ++m)
            for (ElementBasis* element : path[m]->get_Neighbour_Elem_List()) {
                Point n;
                if (!triangle_Normal(element, n)) continue;
                if (!have) {
                    first = n;
                    have = true;
                } else if (std::fabs(dot(first, n)) < std::cos(M_PI / 180.0)) {
                    return false;
                }
            }
        return true;
    };
    for (int k = 0; k < num_Geo; ++k) {
        const std::vector<Node*>& path = line_Nodes[k];
        if (path.size() < 3) continue;
        // The anchors: the ends, and the crossing nodes with the straight
        // run of their ridge (its direction and how far it reaches either
        // way, up to the nodes where the ridge branches or ends).
        struct Anchor {
            Point at;
            Point along = {0.0, 0.0, 0.0};
            double low = 0.0, high = 0.0;
        };
        std::vector<Anchor> anchors = {{position_Key0(path.front())}};
        std::vector<size_t> anchored = {0};  // where each anchor lies on the path
        std::vector<std::string> names, sliding;  // nodes that cannot slide across, nodes that can
        for (size_t j = 1; j + 1 < path.size(); ++j) {
            const Node* node = path[j];
            if (!partly(node)) continue;
            const std::vector<const Node*> arms = ridge_Neighbours(node);
            if (arms.empty() || arms.size() > 2) continue;
            const Point x = position_Key0(const_cast<Node*>(node));
            Point t = minus(position_Key0(const_cast<Node*>(arms.front())),
                            arms.size() == 2 ? position_Key0(const_cast<Node*>(arms.back())) : x);
            const double length = std::sqrt(dot(t, t));
            if (!(length > 0.0)) continue;
            for (double& c : t) c /= length;
            const Held& h = held.at(node);
            if (h.blocked(t) < least) continue;
            // A node that slides across its held line and has left its place
            // (by a hundredth of its ridge's edge or more) is on its way to
            // where the line crosses: the line has not got there in the steps
            // given. Sliding the crossing along the held line stands for
            // crossing it there where that line runs on through the node
            // (see straight_Through) and the line over no crease. A node that
            // cannot slide across is taken as holding the line.
            const bool across = slides_Across(node, h);
            const bool slides =
                across &&
                distance(x, coords_Of(node)) > 0.01 * distance(x, position_Key0(const_cast<Node*>(arms.front()))) &&
                straight_Through(node, arms) && !crease_Between(path, j);
            // A node that slides across its held line holds no line that
            // crosses it there, wherever it has got to: where the chords
            // cannot tell what the line would gain (it has not moved, its
            // held line bends there, or the line crosses a crease on its way,
            // under which the chords pass) it is no anchor at all, and a
            // line still short of its geodesic there is told by the
            // shortening of its last steps. (A line over the tent's held
            // ridge and over a row held in DISP_Z either side of it was
            // warned that the row's nodes cannot slide along the row,
            // though it had its length.)
            if (across && !slides) continue;
            Anchor a{x, t};
            const auto reach = [&](const Node* at) {
                const double s = dot(minus(position_Key0(const_cast<Node*>(at)), x), t);
                a.low = std::min(a.low, s);
                a.high = std::max(a.high, s);
            };
            // Along the ridge from the node each way, node by node, and on to
            // the node held in every direction where the crease runs on
            // straight (a hip's corner on the held rim).
            for (const Node* arm : arms) {
                const Node* before = node;
                const Node* at = arm;
                for (;;) {
                    reach(at);
                    const std::vector<const Node*> next = ridge_Neighbours(at);
                    if (next.size() != 2) {
                        if (next.size() == 1) {
                            if (const Node* end = held_Beyond(before, at)) reach(end);
                        }
                        break;
                    }
                    const Node* ahead = next.front() == before ? next.back() : next.front();
                    before = at;
                    at = ahead;
                    if (at == node) break;
                }
            }
            if (arms.size() == 1) {
                if (const Node* end = held_Beyond(arms.front(), node)) reach(end);
            }
            anchors.push_back(a);
            anchored.push_back(j);
            (slides ? sliding : names).push_back(std::to_string(node->get_ID()) + " (" + joined(h.names, ", ") + ")");
        }
        if (names.empty() && sliding.empty()) continue;
        anchors.push_back({position_Key0(path.back())});
        anchored.push_back(path.size() - 1);
        std::vector<double> s(anchors.size(), 0.0);
        const auto place = [&](size_t i, double v) {
            const Anchor& a = anchors[i];
            return Point{a.at[0] + v * a.along[0], a.at[1] + v * a.along[1], a.at[2] + v * a.along[2]};
        };
        const auto chords = [&]() {
            double sum = 0.0;
            for (size_t i = 1; i < anchors.size(); ++i) sum += distance(place(i - 1, s[i - 1]), place(i, s[i]));
            return sum;
        };
        const double held_Chords = chords();
        for (int sweep = 0; sweep < 200; ++sweep) {
            double moved = 0.0;
            for (size_t i = 1; i + 1 < anchors.size(); ++i) {
                const auto around = [&](double v) {
                    return distance(place(i - 1, s[i - 1]), place(i, v)) + distance(place(i, v), place(i + 1, s[i + 1]));
                };
                double lo = anchors[i].low, hi = anchors[i].high;
                for (int step = 0; step < 80; ++step) {
                    const double v1 = lo + (hi - lo) / 3.0, v2 = hi - (hi - lo) / 3.0;
                    if (around(v1) < around(v2))
                        hi = v2;
                    else
                        lo = v1;
                }
                moved = std::max(moved, std::fabs(0.5 * (lo + hi) - s[i]));
                s[i] = 0.5 * (lo + hi);
            }
            // Anchors one after another on one straight held line (a path
            // that runs along a ridge from node to node before it leaves it)
            // are best at one point, the run between them gone; slid one at a
            // time they stop wherever they meet, as the chord between them
            // can only grow as one moves off the other. They slide together
            // as well, at one point within the reach of each: the line over
            // two hip nodes of a roof beside its held corner was told 1.067 %
            // from one end and 0.247 % from the other, 1.103 % over the faces'
            // way.
            for (size_t i = 1; i + 2 < anchors.size();) {
                const Anchor& a = anchors[i];
                size_t last = i;
                double lo = a.low, hi = a.high;
                for (size_t m = i + 1; m + 1 < anchors.size(); ++m) {
                    const Anchor& b = anchors[m];
                    const double turn = dot(a.along, b.along);
                    const Point d = minus(b.at, a.at);
                    const double along_d = dot(d, a.along);
                    const double off = std::sqrt(std::max(dot(d, d) - along_d * along_d, 0.0));
                    if (std::fabs(turn) < 1.0 - 1e-6 || off > 1e-6 * held_Chords) break;
                    // b's place w = dot(a.at + v a.along - b.at, b.along) = along_d * turn + v * turn.
                    const double w0 = along_d * turn;
                    double from = (b.low - w0) / turn, to = (b.high - w0) / turn;
                    if (from > to) std::swap(from, to);
                    lo = std::max(lo, from);
                    hi = std::min(hi, to);
                    last = m;
                }
                if (last == i || lo > hi) {
                    i = last == i ? i + 1 : last;
                    continue;
                }
                const auto at_One = [&](double v) {
                    const Point x = place(i, v);
                    return distance(place(i - 1, s[i - 1]), x) + distance(x, place(last + 1, s[last + 1]));
                };
                double together = 0.0;
                for (size_t m = i + 1; m <= last; ++m) together += distance(place(m - 1, s[m - 1]), place(m, s[m]));
                const double now = distance(place(i - 1, s[i - 1]), place(i, s[i])) + together +
                                   distance(place(last, s[last]), place(last + 1, s[last + 1]));
                double l = lo, h = hi;
                for (int step = 0; step < 80; ++step) {
                    const double v1 = l + (h - l) / 3.0, v2 = h - (h - l) / 3.0;
                    if (at_One(v1) < at_One(v2))
                        h = v2;
                    else
                        l = v1;
                }
                const double v = 0.5 * (l + h);
                if (at_One(v) < now) {
                    const Point x = place(i, v);
                    for (size_t m = i; m <= last; ++m) {
                        const double w = dot(minus(x, anchors[m].at), anchors[m].along);
                        moved = std::max(moved, std::fabs(w - s[m]));
                        s[m] = w;
                    }
                }
                i = last + 1;
            }
            if (moved < 1e-12 * held_Chords) break;
        }
        double length = 0.0;
        for (size_t j = 1; j < path.size(); ++j) length += distance(position_Key0(path[j - 1]), position_Key0(path[j]));
        const double longer = held_Chords - chords();
        // Where a run between anchors lies on one flat face, its chord is
        // the shortest way over the face, and whatever the line itself runs
        // longer than the chord (its nodes drawn off the face beside a held
        // crossing) is as much a part of what it loses as the crossings'
        // places are; on curved faces the chord passes under the surface
        // and tells nothing of that. With every run flat the chords slid to
        // where they are shortest are the shortest way over the faces, and
        // the line's excess over them is its own.
        double over_Flat = 0.0;
        bool all_Flat = true;
        for (size_t i = 1; i < anchors.size(); ++i) {
            double run = 0.0;
            for (size_t m = anchored[i - 1] + 1; m <= anchored[i]; ++m)
                run += distance(position_Key0(path[m - 1]), position_Key0(path[m]));
            if (flat_Run(path, anchored[i - 1], anchored[i]))
                over_Flat += std::max(run - distance(anchors[i - 1].at, anchors[i].at), 0.0);
            else
                all_Flat = false;
        }
        const double told = longer + over_Flat;
        if (!(length > 0.0) || (names.empty() ? longer : told) <= 1e-4 * (length - told)) continue;
        // The chords between far anchors on a curved surface (a saddle's
        // held row) run under it and turn off the line's own way at the
        // crossings: there they can come out shorter where the line already
        // crosses where it is shortest. What the line itself would gain is
        // read from its own edges at each crossing node: sliding the
        // crossing by v along its held line changes the line's length by
        // g v + h v^2 / 2, with g the difference of the cosines its edges in
        // and out make with the held line and h the sum of their sines
        // squared over the runs to the anchors either side (exact for
        // straight runs), so it would gain g^2 / 2h. Where those gains come
        // to no more than the least that is told, the line crosses where it
        // is shortest, and nothing is told. (Where every run is flat the
        // chords need no such check; and there the gains of crossings a
        // short run apart, which slide together, are more than the sum of
        // each one's alone: two hips crossed either side of a roof's apex.)
        double own = 0.0;
        for (size_t i = 1; i + 1 < anchors.size(); ++i) {
            const size_t j = anchored[i];
            const Point x = position_Key0(path[j]);
            Point in = minus(x, position_Key0(path[j - 1])), out = minus(position_Key0(path[j + 1]), x);
            const double in_Length = std::sqrt(dot(in, in)), out_Length = std::sqrt(dot(out, out));
            double before = 0.0, after = 0.0;
            for (size_t m = anchored[i - 1] + 1; m <= j; ++m)
                before += distance(position_Key0(path[m - 1]), position_Key0(path[m]));
            for (size_t m = j + 1; m <= anchored[i + 1]; ++m)
                after += distance(position_Key0(path[m - 1]), position_Key0(path[m]));
            if (!(in_Length > 0.0) || !(out_Length > 0.0) || !(before > 0.0) || !(after > 0.0)) {
                own = longer;
                break;
            }
            const Point& t = anchors[i].along;
            const double c_In = dot(in, t) / in_Length, c_Out = dot(out, t) / out_Length;
            const double g = c_In - c_Out;
            const double h = (1.0 - c_In * c_In) / before + (1.0 - c_Out * c_Out) / after;
            if (!(h > 0.0)) {
                own = longer;
                break;
            }
            own += g * g / (2.0 * h);
        }
        if ((names.empty() || !all_Flat) && own <= 1e-4 * length) continue;
        rWarning("Warning in AnalysisFormfinding::solve4GeodesicLines:");
        if (names.empty()) {
            // Every node the line is held at slides across its held line:
            // it has not got to where the line crosses in the steps given.
            const bool one = sliding.size() == 1;
            rWarning("Geodesic line %i did not reach its geodesic in the %i form-finding steps given: node%s %s, held "
                     "in some directions, slide%s across %s held line%s towards where the line crosses %s, which would "
                     "make the line %.3f %% shorter. More steps (FORMFINDING_STEP) bring it nearer its geodesic.",
                     k + 1, formfinding_Steps, one ? "" : "s", listed(sliding).c_str(), one ? "s" : "", one ? "its" : "their",
                     one ? "" : "s", one ? "it" : "them", 100.0 * longer / length);
            continue;
        }
        const bool one = names.size() == 1;
        rWarning("Geodesic line %i crosses %s at node%s %s, which cannot slide along %s: the line is %.3f %% longer "
                 "than it would be crossing %s where it is shortest.",
                 k + 1, one ? "a held ridge" : "held ridges", one ? "" : "s", listed(names).c_str(), one ? "it" : "them",
                 100.0 * told / (length - told), one ? "it" : "them");
    }
}

// A line that runs through an inner node held in every direction (a post)
// bends there and cannot be shortened past it: laid on the post where its
// course crosses an edge from the post to a node held so (see
// course_Crosses_Held_Edge), or where the course passes the post within a
// quarter of an edge. Its geodesic would pass the post inside the bend. The
// runs from the post back to the node held before it (an end or another
// post) and on to the one after it are straight over the faces, a and b
// long, and the faces inside the bend make the angle t at the post: laid
// flat, the way that does not touch the post is sqrt(a^2 + b^2 - 2 a b
// cos t) long (exact where the surface unrolls, as a cylinder does). What
// the posts add over that is told where it passes a ten-thousandth of the
// line, as the held ridges' excess is.
void AnalysisFormfinding::warn_Lines_Through_Posts() {
    const std::map<const Node*, Held> held = held_Nodes(comp_Case);
    if (held.empty()) return;
    const auto fixed = [&held](const Node* node) {
        auto it = held.find(node);
        return it != held.end() && it->second.rank() >= 3;
    };
    // The angle at `post` over its triangles from its neighbour `from` round
    // to `to` on the side where it is smaller; `inside`: the neighbours held
    // in every direction strictly between (the edges to them inside it).
    const auto bend_Angle = [&fixed](Node* post, Node* from, Node* to, std::vector<const Node*>& inside) {
        std::vector<std::array<Node*, 2>> faces;  // the other two corners of each triangle at the post
        for (ElementBasis* element : post->get_Neighbour_Elem_List()) {
            if (element->get_Element_Type() != kMembrane) continue;
            const std::vector<Node*>& corners = element->get_Nodes();
            if (corners.size() != 3) continue;
            std::array<Node*, 2> other{};
            int n = 0;
            for (Node* c : corners)
                if (c != post && n < 2) other[static_cast<size_t>(n++)] = c;
            if (n == 2) faces.push_back(other);
        }
        const Point x = position_Key0(post);
        const auto angle = [&x](Node* p, Node* q) {
            const Point u = minus(position_Key0(p), x), v = minus(position_Key0(q), x);
            const double l = std::sqrt(dot(u, u) * dot(v, v));
            return l > 0.0 ? std::acos(std::max(-1.0, std::min(1.0, dot(u, v) / l))) : 0.0;
        };
        double best = -1.0;
        for (size_t first = 0; first < faces.size(); ++first) {
            if (faces[first][0] != from && faces[first][1] != from) continue;
            std::vector<bool> used(faces.size(), false);
            std::vector<const Node*> between;
            double sum = 0.0;
            Node* at = from;
            size_t face = first;
            bool reached = false;
            for (size_t step = 0; step < faces.size(); ++step) {
                used[face] = true;
                Node* next = faces[face][0] == at ? faces[face][1] : faces[face][0];
                sum += angle(at, next);
                if (next == to) {
                    reached = true;
                    break;
                }
                if (fixed(next)) between.push_back(next);
                at = next;
                face = faces.size();
                for (size_t f = 0; f < faces.size(); ++f)
                    if (!used[f] && (faces[f][0] == at || faces[f][1] == at)) face = f;
                if (face == faces.size()) break;
            }
            if (reached && (best < 0.0 || sum < best)) {
                best = sum;
                inside = between;
            }
        }
        return best;
    };
    for (int k = 0; k < num_Geo; ++k) {
        const std::vector<Node*>& path = line_Nodes[k];
        if (path.size() < 3) continue;
        std::vector<size_t> anchored = {0};
        for (size_t j = 1; j + 1 < path.size(); ++j)
            if (fixed(path[j]) && !on_Rim(path[j])) anchored.push_back(j);
        if (anchored.size() < 2) continue;
        anchored.push_back(path.size() - 1);
        const auto run = [&path](size_t from, size_t to) {
            double sum = 0.0;
            for (size_t m = from + 1; m <= to; ++m) sum += distance(position_Key0(path[m - 1]), position_Key0(path[m]));
            return sum;
        };
        const double length = run(0, path.size() - 1);
        double excess = 0.0;
        // The nodes by their IDs, so that the warning reads alike whichever
        // end of the line is given first.
        std::set<int> post_Ids, beside_Ids;
        for (size_t i = 1; i + 1 < anchored.size(); ++i) {
            const size_t j = anchored[i];
            // Only where a node held in every direction lies inside the bend
            // (the edge to it crossed by the line's course): a post laid on
            // the line because its course passes within a quarter of an edge
            // costs the line next to nothing, and its held nodes are told.
            std::vector<const Node*> inside;
            const double t = bend_Angle(path[j], path[j - 1], path[j + 1], inside);
            if (!(t >= 0.0) || t >= M_PI || inside.empty()) continue;
            const double a = run(anchored[i - 1], j), b = run(j, anchored[i + 1]);
            const double flat = std::sqrt(std::max(0.0, a * a + b * b - 2.0 * a * b * std::cos(t)));
            excess += std::max(0.0, a + b - flat);
            post_Ids.insert(path[j]->get_ID());
            for (const Node* n : inside) beside_Ids.insert(n->get_ID());
        }
        std::vector<std::string> posts, beside;
        for (int id : post_Ids) posts.push_back(std::to_string(id));
        for (int id : beside_Ids) beside.push_back(std::to_string(id));
        if (!(length > 0.0) || posts.empty() || excess <= 1e-4 * (length - excess)) continue;
        const bool one = posts.size() == 1;
        const std::string between = ", which would pass between " + std::string(one ? "it" : "them") + " and the node" +
                                    (beside.size() == 1 ? " " : "s ") + listed(beside) +
                                    " held in every direction beside " + (one ? "it" : "them") +
                                    ", where no line over the mesh's edges can cross";
        rWarning("Warning in AnalysisFormfinding::solve4GeodesicLines:");
        rWarning("Geodesic line %i runs through node%s %s, held in every direction, which cannot slide: the line is "
                 "%.3f %% longer than its geodesic%s.",
                 k + 1, one ? "" : "s", listed(posts).c_str(), 100.0 * excess / (length - excess), between.c_str());
    }
}

// A line that more steps would still shorten notably has not reached its
// shortest form: the steps slide its nodes on the planes of the surface
// where each step starts, and a node that must slide far (several edges, or
// along the circle its held axes leave it on a sphere, or the nodes of a
// path along a held ridge drawn together where the line crosses it) gets
// there over several steps, each leaving about the same part q of the
// shortening of the step before. What is left beyond the length logged (that
// where the last step starts, `lengths`) is then the last step's own
// shortening p over 1 - q (q = p over the change of the length logged from
// the step before). The last step ends off the surface (`ends`: each line's
// length where each step ends), and placing it back takes back some of what
// it slid off: p is the last step's shortening less what placing took back
// after the step before (the length logged against that step's end; none
// where placing shortened it), the nearest measure of it. Guessed from the
// lengths logged alone, the rate misled: the first step, which straightens
// the traced path, shortens a line far more than any after it, and a rate
// against it said that a line drawn along a held ridge (each step leaving
// cos(angle) / 3 of the run) had come in; the steeper of two lines over a
// held row crossing the tent's held ridge, 0.47 % long on 12 squares in 3
// steps, was then told 0.08 % short, and 0.21 % long on 24 squares not at
// all. It is told where it passes kStillShortening of the line's length.
void AnalysisFormfinding::warn_Lines_Still_Shortening(const std::vector<std::vector<double>>& lengths,
                                                      const std::vector<std::vector<double>>& ends) {
    const auto rate = [](double change, double before) {
        return before > 0.0 ? std::min(std::max(change / before, 0.0), kSlowestRate) : kSlowestRate;
    };
    for (size_t k = 0; k < lengths.size(); ++k) {
        const std::vector<double>& l = lengths[k];
        const size_t steps = l.size() - 1;
        if (steps < 1) continue;
        const double logged = l[steps - 1], last = logged - l[steps];
        if (!(logged > 0.0) || !(last > 0.0)) continue;
        double left = last;
        if (steps >= 2) {
            const double taken_Back =
                k < ends.size() && ends[k].size() + 1 >= steps ? std::max(logged - ends[k][steps - 2], 0.0) : 0.0;
            const double own = last - taken_Back;
            left = own > 0.0 ? own / (1.0 - rate(own, l[steps - 2] - logged)) : 0.0;
        }
        if (!(left > kStillShortening * logged)) continue;
        rWarning("Warning in AnalysisFormfinding::solve4GeodesicLines:");
        rWarning(
            "Geodesic line %i did not reach its shortest form in the %i form-finding steps given: at the rate "
            "of its last steps it would come out some %.2g %% shorter than its length %f (its last step still "
            "shortened it by %.2g %%). More steps (FORMFINDING_STEP) bring it nearer its shortest form.",
            static_cast<int>(k) + 1, formfinding_Steps, 100.0 * left / logged, logged, 100.0 * last / logged);
    }
}

void AnalysisFormfinding::warn_Surface_Motion(const LineSurface& surface, double start_imbalance) {
    const std::vector<std::array<double, 3>> end = node_Displacements();
    // A node that slid within the surface the optimization started on (a
    // line sliding, the mesh drawn after it) stays on it; a node that left it
    // is measured by its distance from the nearest triangle, against the mean
    // edge length of its own triangles.
    if (surface.triangles.empty()) return;

    // The farthest off of a kind (nodes or triangles) against its edge
    // length, and how many pass the limit.
    struct Farthest {
        size_t index;
        double ratio = 0.0, motion = 0.0, size = 0.0;
        int above = 0;
        void add(size_t at, double moved, double h) {
            const double r = moved / h;
            if (r > surface_Motion_Limit) ++above;
            if (r > ratio) {
                index = at;
                ratio = r;
                motion = moved;
                size = h;
            }
        }
        bool off() const { return ratio > surface_Motion_Limit; }
    };
    Farthest node_Off{nodes.size()};
    // The surface normal at each node's nearest point where it started and
    // where it ends.
    std::vector<Point> start_Normals(nodes.size()), end_Normals(nodes.size());
    for (size_t j = 0; j < nodes.size() && j < end.size(); ++j) {
        auto size = surface.sizes.find(nodes[j]);
        if (size == surface.sizes.end() || !(size->second > 0.0)) continue;
        const double h = size->second;
        const Point c = coords_Of(nodes[j]);
        const LineSurface::Nearest near = surface.nearest({c[0] + end[j][0], c[1] + end[j][1], c[2] + end[j][2]});
        end_Normals[j] = near.normal;
        start_Normals[j] = surface.nearest(surface.starts.at(nodes[j])).normal;
        node_Off.add(j, near.distance, h);
    }
    // A triangle whose corners stay on the surface may still cut under it
    // (a ridge that the lines slid the mesh across): its centre is measured
    // too, by how much farther from the surface it ends than it started,
    // beyond the depth at which the centre of a flat triangle of its corners
    // lies under a smooth surface through them. That depth is the curving of
    // the surface: half the sum of ((x_a - c) . n_a) / 3 over its corners x_a
    // with their unit normals n_a there (c its centre), a corner whose
    // normal turns from the triangle's by more than the crease angle adding
    // nothing. On a smooth surface a triangle that the lines drew longer
    // sinks deeper, as much as that depth does (a sphere cap in balance);
    // across a ridge its corners lie on two slopes and add no depth. A ridge
    // is told by the surface under the triangle, not by the triangle: where
    // its corners' normals agree pairwise within the crease angle the
    // surface is smooth there and every corner adds its depth, whatever way
    // the triangle itself faces (three lines crossing close on a cylinder
    // draw a triangle into a sliver along the circle, whose plane stands
    // across the surface and whose centre lies under it by the circle's
    // sag; judged by its own normal it added no depth and was taken for
    // one drawn across a ridge).
    const auto depth = [](const std::array<Point, 3>& x, const Point& centre, const std::array<Point, 3>& normals) {
        bool smooth = true;
        for (int a = 0; a < 3; ++a)
            smooth = smooth && dot(normals[a], normals[(a + 1) % 3]) >= LineSurface::kCrease;
        const Point u = minus(x[1], x[0]), v = minus(x[2], x[0]);
        Point n = cross(u, v);
        const double length = std::sqrt(dot(n, n));
        if (!smooth && !(length > 0.0)) return 0.0;
        if (length > 0.0)
            for (double& c : n) c /= length;
        Point lift{};
        for (int a = 0; a < 3; ++a) {
            if (!smooth && dot(normals[a], n) < LineSurface::kCrease) continue;
            const double along = dot(minus(x[a], centre), normals[a]) / 6.0;
            for (int i = 0; i < 3; ++i) lift[i] += along * normals[a][i];
        }
        return std::sqrt(dot(lift, lift));
    };
    Farthest triangle_Off{surface.triangles.size()};
    for (size_t t = 0; t < surface.triangles.size(); ++t) {
        const std::array<Point, 3>& x = surface.triangles[t];
        const double h = (distance(x[0], x[1]) + distance(x[1], x[2]) + distance(x[2], x[0])) / 3.0;
        if (!(h > 0.0)) continue;
        Point start{}, moved{};
        std::array<Point, 3> y{}, start_Normal{}, end_Normal{};
        for (int a = 0; a < 3; ++a) {
            const size_t k = static_cast<size_t>(node_Index(surface.corners[t][a]));
            const bool known = k < end.size() && k < nodes.size();
            const Point c = coords_Of(surface.corners[t][a]);
            if (known) {
                start_Normal[a] = start_Normals[k];
                end_Normal[a] = end_Normals[k];
            }
            for (int i = 0; i < 3; ++i) {
                y[a][i] = c[i] + (known ? end[k][i] : 0.0);
                start[i] += x[a][i] / 3.0;
                moved[i] += y[a][i] / 3.0;
            }
        }
        triangle_Off.add(t,
                         (surface.nearest(moved).distance - depth(y, moved, end_Normal)) -
                             (surface.nearest(start).distance - depth(x, start, start_Normal)),
                         h);
    }
    if (!node_Off.off() && !triangle_Off.off()) return;
    rWarning("Warning in AnalysisFormfinding::solve4GeodesicLines:");
    if (!node_Off.off()) {
        const std::array<Node*, 3>& corners = surface.corners[triangle_Off.index];
        rWarning("The membrane moved out of its surface while the geodesic lines were found: the centre of the "
                 "triangle of nodes %i, %i, %i ends %.3g farther from the surface it started on than it began, "
                 "%.3g %% of its mean edge length %.3g (%i triangle%s by more than %g %% of theirs).",
                 corners[0]->get_ID(), corners[1]->get_ID(), corners[2]->get_ID(), triangle_Off.motion,
                 100.0 * triangle_Off.ratio, triangle_Off.size, triangle_Off.above, triangle_Off.above == 1 ? "" : "s",
                 100.0 * surface_Motion_Limit);
        rWarning("Its nodes stay on the surface, but its triangles do not (the mesh drawn across a ridge): where "
                 "the lines cross such triangles they leave the surface and come out shorter than any line on it.");
        return;
    }
    rWarning("The membrane moved out of its surface while the geodesic lines were found: node %i lies %.3g off the "
             "surface it started on, %.3g %% of the mean edge length %.3g of its triangles (%i node%s by more than "
             "%g %% of theirs).",
             nodes[node_Off.index]->get_ID(), node_Off.motion, 100.0 * node_Off.ratio, node_Off.size, node_Off.above,
             node_Off.above == 1 ? "" : "s", 100.0 * surface_Motion_Limit);
    if (start_imbalance > surface_Motion_Limit) {
        rWarning(
            "The lines lie on the equilibrium shape of the prestress, not on the surface as given: form-find the "
            "membrane first and find the lines on the form-found shape (read back from its restart file).");
        return;
    }
    // Near its balance as given, so that form finding first would change
    // little: the motion comes from the mesh drawn along the surface after
    // the lines, which draw it the farther, the farther their traced paths
    // start from them.
    Node* node = nodes[node_Off.index];
    const Point c = coords_Of(node);
    const std::array<double, 3>& u = end[node_Off.index];
    const double drawn = distance(surface.starts.at(node), {c[0] + u[0], c[1] + u[1], c[2] + u[2]});
    rWarning(
        "Form finding alone moves the membrane as given by less than %g %% of an edge: the lines drew its mesh "
        "along the surface (node %i by %.3g, %.3g edge lengths), and the drawn mesh settled off the surface. A "
        "mesh whose edges or diagonals run along the lines keeps their traced paths near them and draws the "
        "mesh less.",
        100.0 * surface_Motion_Limit, node->get_ID(), drawn, drawn / node_Off.size);
}

namespace {

// Where the nodes may go in the optimization's equation system.
//  - The line ends stay where the optimization started: their equations
//    (those of a node's free DOFs and those of the conditions that hold it)
//    take no increment.
//  - An inner line node free in x, y and z slides in the tangent plane of
//    the surface at its director, the plane the truss forces are projected
//    onto: its increment loses its component along the director. One that
//    supports hold in some axes (zero or prescribed values) slides where
//    that plane meets its free axes: its increment loses the component
//    along the director's part in the free axes (none where the director
//    lies in the held axes: a flat membrane held across itself, a ridge
//    held in its height).
//  - No free node moves farther than its reach in one iteration (a quarter
//    of the shortest edge at the node where the step started): the whole
//    increment is scaled down alike where one would go farther. The
//    membrane beside a line follows the line's nodes only through its
//    tangent at the last iterate, and a node that jumps by an edge turns
//    the triangles beside it over.
// Where an end or an inner node is held, the residual there is a reaction
// and no part of the balance the iteration seeks.
struct LineHolds {
    std::vector<int> held;                    // zero-based equations of the line ends
    std::vector<std::array<int, 3>> sliding;  // zero-based x, y, z equations of an inner node (-1: held)
    std::vector<Point> normals;               // the unit direction it does not move in (or zero)
    std::vector<std::array<int, 3>> free;     // zero-based x, y, z equations of every free node (-1: held)
    std::vector<double> reach;                // its largest move in one iteration
    double penalty = 0.0;                     // stiffness that holds an equation or a plane

    // R without the reactions: zero at the held equations, tangential at the
    // sliding nodes.
    void remove_Reactions(GlobalVectorBasis& r) const {
        for (int eq : held) r.set_Value_At(eq, 0.0);
        remove_Normal_Parts(r);
    }
    // The solve keeps the nodes in place already: a stiffness far above
    // every other of the system on a held equation, whose right-hand side is
    // zero, and along the director of a sliding node, whose residual has no
    // part there. Without it the whole tangent, stiff alike in every
    // direction, would aim the first increment of a zigzag path at the
    // straight chord between the line's ends, far off the surface, and the
    // projection of that increment would leave the line out of balance.
    void hold(GlobalMatrixBasis& k) const {
        for (int eq : held) k.add_Value_At(eq + 1, eq + 1, penalty);
        for (size_t n = 0; n < sliding.size(); ++n)
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b)
                    if (sliding[n][a] >= 0 && sliding[n][a] <= sliding[n][b])
                        k.add_Value_At(sliding[n][a] + 1, sliding[n][b] + 1, penalty * normals[n][a] * normals[n][b]);
    }
    // The increment the nodes may take.
    void keep_In_Place(GlobalVectorBasis& du) const {
        for (int eq : held) du.set_Value_At(eq, 0.0);
        remove_Normal_Parts(du);
        double scale = 1.0;
        for (size_t n = 0; n < free.size(); ++n) {
            double sq = 0.0;
            for (int c = 0; c < 3; ++c)
                if (free[n][c] >= 0) sq += du.get_Value_At(free[n][c]) * du.get_Value_At(free[n][c]);
            const double step = std::sqrt(sq);
            if (step * scale > reach[n]) scale = reach[n] / step;
        }
        if (scale < 1.0) du.scale_With(scale);
    }

private:
    void remove_Normal_Parts(GlobalVectorBasis& v) const {
        for (size_t n = 0; n < sliding.size(); ++n) {
            const std::array<int, 3>& eq = sliding[n];
            const Point& d = normals[n];
            double along = 0.0;
            for (int c = 0; c < 3; ++c)
                if (eq[c] >= 0) along += v.get_Value_At(eq[c]) * d[c];
            for (int c = 0; c < 3; ++c)
                if (eq[c] >= 0) v.set_Value_At(eq[c], v.get_Value_At(eq[c]) - along * d[c]);
        }
    }
};

const int kDisplacementTypes[3] = {DISP_X, DISP_Y, DISP_Z};

// The unit normal of the plane a line node slides in: the one taken for the
// step where there is one, else the node's director.
Point plane_Normal(Node* node, const std::unordered_map<const Node*, Point>& planes) {
    auto it = planes.find(node);
    if (it != planes.end()) return it->second;
    const Node::Vector3 d = node->get_Director();
    return {d(0), d(1), d(2)};
}
// The reach of a node in one iteration: this part of the shortest edge at the
// node where the step started.
const double kReach = 0.25;
// The holding stiffness: this many times the stiffest line truss.
const double kHolding = 1000.0;
// The least part of a line node's plane normal in its free axes that it is
// kept from moving along (the sine of 6 degrees between the normal and the
// held axes).
const double kFreeNormal = 0.1;
// The passes that put a node held in some axes back on the surface.
const int kPlacingPasses = 4;

// The zero-based equations of a node free in x, y and z; false where a
// condition holds one of them or one is not numbered.
bool free_Equations(const Node* node, std::array<int, 3>& eq) {
    for (int c = 0; c < 3; ++c) {
        const Dof* dof = node->find_Dof(kDisplacementTypes[c]);
        if (!dof || dof->has_BCDirichlet() || dof->get_Eqn_Nr() <= 0) return false;
        eq[c] = dof->get_Eqn_Nr() - 1;
    }
    return true;
}

// The zero-based equations of a node's x, y and z, -1 for an axis that a
// zero or prescribed value holds; false where another condition ties an
// axis (a direction support, a coupling), an axis is missing or not
// numbered, or every axis is held.
bool axis_Equations(const Node* node, std::array<int, 3>& eq) {
    int held = 0;
    for (int c = 0; c < 3; ++c) {
        const Dof* dof = node->find_Dof(kDisplacementTypes[c]);
        if (!dof) return false;
        if (dof->has_BCDirichlet()) {
            const int type = dof->get_BCDirichlet()->get_Type();
            if (type != BcDirichletBasis::kSpcZero && type != BcDirichletBasis::kSpcNonZero) return false;
            eq[c] = -1;
            ++held;
            continue;
        }
        if (dof->get_Eqn_Nr() <= 0) return false;
        eq[c] = dof->get_Eqn_Nr() - 1;
    }
    return held < 3;
}

// The directions a line node held in some axes does not move in (see
// LineHolds), orthonormal, in its free axes: `first` where it is not zero (a
// unit direction in the free axes), and those along which the unit normals
// `faces` of triangles, their held axes and `first` taken out, have a part
// of kFreeNormal or more (a smooth surface: its normal's free part; a ridge
// held in its height: across the ridge; none where the normals lie in the
// held axes). A node that can move nowhere gets as many as it has free axes.
std::vector<Point> across_Directions(const std::array<int, 3>& eq, const std::vector<Point>& faces,
                                     const Point& first = {0.0, 0.0, 0.0}) {
    double m[3][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
    for (const Point& face : faces) {
        Point n = face;
        const double along = dot(n, first);
        for (int a = 0; a < 3; ++a) n[a] = eq[a] >= 0 ? n[a] - along * first[a] : 0.0;
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) m[a][b] += n[a] * n[b] / static_cast<double>(faces.size());
    }
    // The eigenvectors of the symmetric m by Jacobi rotations.
    double v[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    for (int sweep = 0; sweep < 50; ++sweep) {
        double off = 0.0;
        for (int p = 0; p < 3; ++p)
            for (int q = p + 1; q < 3; ++q) off += m[p][q] * m[p][q];
        if (off < 1e-30) break;
        for (int p = 0; p < 3; ++p)
            for (int q = p + 1; q < 3; ++q) {
                if (m[p][q] == 0.0) continue;
                const double theta = 0.5 * std::atan2(2.0 * m[p][q], m[q][q] - m[p][p]);
                const double c = std::cos(theta), sn = std::sin(theta);
                for (int k = 0; k < 3; ++k) {
                    const double mkp = m[k][p], mkq = m[k][q];
                    m[k][p] = c * mkp - sn * mkq;
                    m[k][q] = sn * mkp + c * mkq;
                }
                for (int k = 0; k < 3; ++k) {
                    const double mpk = m[p][k], mqk = m[q][k];
                    m[p][k] = c * mpk - sn * mqk;
                    m[q][k] = sn * mpk + c * mqk;
                }
                for (int k = 0; k < 3; ++k) {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - sn * vkq;
                    v[k][q] = sn * vkp + c * vkq;
                }
            }
    }
    std::vector<Point> across;
    if (dot(first, first) > 0.0) across.push_back(first);
    for (int k = 0; k < 3; ++k)
        if (m[k][k] > kFreeNormal * kFreeNormal) across.push_back({v[0][k], v[1][k], v[2][k]});
    return across;
}

LineHolds line_Holds(const std::vector<Node*>& nodes, const std::vector<std::vector<Node*>>& lines,
                     const std::vector<const Node*>& ends, const std::unordered_map<const Node*, Point>& planes,
                     const std::unordered_map<const Node*, std::vector<Point>>& partly_held,
                     const std::vector<ElementBasis*>& trusses, const PropertyTruss1* property) {
    LineHolds holds;
    std::set<int> held;
    for (const Node* end : ends)
        for (int type : kDisplacementTypes) {
            Dof* dof = end->find_Dof(type);
            if (!dof) continue;
            std::vector<int> eqs;
            std::vector<double> weights;
            dof->get_Eqn_Nr_And_Weight(eqs, weights);
            for (size_t q = 0; q < eqs.size(); ++q)
                if (eqs[q] > 0 && weights[q] != 0.0) held.insert(eqs[q] - 1);
        }
    holds.held.assign(held.begin(), held.end());

    std::set<const Node*> seen(ends.begin(), ends.end());
    // Inner line nodes held in some axes: they take a reach as well.
    std::vector<std::pair<Node*, std::array<int, 3>>> partly;
    for (const std::vector<Node*>& path : lines)
        for (size_t j = 1; j + 1 < path.size(); ++j) {
            Node* node = path[j];
            std::array<int, 3> eq{};
            // A node the supports hold in part slides as they let it.
            if (!seen.insert(node).second || !axis_Equations(node, eq)) continue;
            auto it = partly_held.find(node);
            if (it == partly_held.end()) {
                holds.sliding.push_back(eq);
                holds.normals.push_back(plane_Normal(node, planes));
                continue;
            }
            for (const Point& across : it->second) {
                holds.sliding.push_back(eq);
                holds.normals.push_back(across);
            }
            partly.push_back({node, eq});
        }

    std::vector<std::pair<Node*, std::array<int, 3>>> reaching;
    for (Node* node : nodes) {
        std::array<int, 3> eq{};
        if (free_Equations(node, eq)) reaching.push_back({node, eq});
    }
    reaching.insert(reaching.end(), partly.begin(), partly.end());
    for (const auto& entry : reaching) {
        Node* node = entry.first;
        const std::array<int, 3>& eq = entry.second;
        double shortest = 0.0;
        const Point x = position_Key0(node);
        for (Node* other : node->get_Neighbour_Nodes()) {
            const double length = distance(position_Key0(other), x);
            if (length > 0.0 && (shortest == 0.0 || length < shortest)) shortest = length;
        }
        if (!(shortest > 0.0)) continue;
        holds.free.push_back(eq);
        holds.reach.push_back(kReach * shortest);
    }

    double shortest = 0.0;
    for (const ElementBasis* truss : trusses) {
        const double length = distance(position_Key0(truss->get_Nodes()[0]), position_Key0(truss->get_Nodes()[1]));
        if (length > 0.0 && (shortest == 0.0 || length < shortest)) shortest = length;
    }
    const double force = std::max(property->get_Area() * property->get_Prestress(), 1.0);
    holds.penalty = kHolding * force / (shortest > 0.0 ? shortest : 1.0);
    return holds;
}

// Puts p, the place of a node held in the axes where `eq` is -1, back onto
// the surface along the free part of the direction to its nearest point, a
// few times from the point reached; the nearest point of the surface to
// where it ends. That direction is the surface normal there, and at a ridge
// the normal of the slope p lies over, where the directors interpolated
// between the slopes would stand nearly in the held axes.
LineSurface::Nearest onto_Surface_In_Free_Axes(const LineSurface& surface, Point& p, const std::array<int, 3>& eq) {
    LineSurface::Nearest near = surface.nearest(p);
    for (int pass = 0; pass < kPlacingPasses && near.distance > 0.0; ++pass) {
        const Point to = minus(near.point, p);
        Point m{};
        for (int c = 0; c < 3; ++c) m[c] = eq[c] >= 0 ? to[c] / near.distance : 0.0;
        const double along = dot(m, m);
        if (!(along > kFreeNormal * kFreeNormal)) break;
        const double offset = near.distance / along;
        for (int c = 0; c < 3; ++c) p[c] += offset * m[c];
        near = surface.nearest(p);
    }
    return near;
}

bool held_In_Some_Axes(const std::array<int, 3>& eq) { return eq[0] < 0 || eq[1] < 0 || eq[2] < 0; }

// The directions a node held in some axes does not move in where it stands,
// at `near` of the surface: the free part of the surface normal there, and
// those along which the triangles of the nearest corner turn besides (across
// a ridge or fold, where the normal interpolated between the slopes may lie
// in the held axes). Taken where the node stands, not where it started: a
// node held in z slides on a circle of the sphere, and a direction kept
// from its start would lead it off the sphere and stop it where the lines'
// pull along that direction vanishes, short of the geodesic.
std::vector<Point> across_At(const LineSurface& surface, const LineSurface::Nearest& near,
                             const std::array<int, 3>& eq) {
    Point first{};
    for (int c = 0; c < 3; ++c) first[c] = eq[c] >= 0 ? near.normal[c] : 0.0;
    const double length = std::sqrt(dot(first, first));
    for (double& v : first) v = length > kFreeNormal ? v / length : 0.0;
    auto faces = surface.corner_Faces.find(near.corner);
    return across_Directions(eq, faces == surface.corner_Faces.end() ? std::vector<Point>() : faces->second, first);
}

}  // namespace

double AnalysisFormfinding::start_Imbalance(const std::vector<ElementBasis*>& input_elements,
                                            const LineSurface& surface) {
    // One form-finding increment of the membrane alone (its prestress and
    // the loads, no line trusses, the law it has outside the line run), from
    // where the optimization starts. Its part along a node's director is how
    // far the node sinks off the surface; sliding within it does not count.
    domain->store_Dof_Results(*displacements, UPD_REF);
    assemble_Line_System(input_elements, {}, nullptr);
    {
        const SolverLinBasis::IterationSolves corrections(solver, std::string());
        solver->solve_EQ_System(rhs_Vector, increment_Vector, system_Matrix);
    }
    double largest = 0.0;
    for (const auto& entry : surface.directors) {
        const ElementBasis::Vector3& d = entry.second;
        const double length = std::sqrt(d(0) * d(0) + d(1) * d(1) + d(2) * d(2));
        std::array<int, 3> eq{};
        auto size = surface.sizes.find(entry.first);
        if (!(length > 0.0) || size == surface.sizes.end() || !(size->second > 0.0) || !axis_Equations(entry.first, eq))
            continue;
        double along = 0.0;
        for (int c = 0; c < 3; ++c)
            if (eq[c] >= 0) along += increment_Vector->get_Value_At(eq[c]) * d(c) / length;
        largest = std::max(largest, std::fabs(along) / size->second);
    }
    increment_Vector->set_All_Values(0.0);
    return largest;
}

void AnalysisFormfinding::place_On_Surface(const LineSurface& surface, const std::vector<ElementMembrane1*>& sliding) {
    // The planes of one step stay fixed while its iteration runs; a node that
    // slides far in one step leaves the curved surface by the plane's
    // distance from it, which the next step takes back here.
    line_Planes.clear();
    partly_Held_Across.clear();
    for (const std::vector<Node*>& path : line_Nodes)
        for (size_t j = 1; j + 1 < path.size(); ++j) {
            Node* node = path[j];
            std::array<int, 3> eq{};
            if (line_Planes.count(node) || std::find(line_Ends.begin(), line_Ends.end(), node) != line_Ends.end() ||
                !axis_Equations(node, eq))
                continue;
            const Point x = coords_Of(node);
            Point p{};
            for (int c = 0; c < 3; ++c) {
                double held = 0.0;
                if (eq[c] < 0) node->get_Dof_Result(DISP, kDisplacementTypes[c], held);
                p[c] = x[c] + (eq[c] >= 0 ? displacements->get_Value_At(eq[c]) : held);
            }
            const bool held = held_In_Some_Axes(eq);
            const LineSurface::Nearest near = held ? onto_Surface_In_Free_Axes(surface, p, eq) : surface.nearest(p);
            if (near.distance < 0.0 || !(dot(near.normal, near.normal) > 0.0)) continue;
            if (held)
                partly_Held_Across[node] = across_At(surface, near, eq);
            else
                p = near.point;
            for (int c = 0; c < 3; ++c)
                if (eq[c] >= 0) displacements->set_Value_At(eq[c], p[c] - x[c]);
            line_Planes.emplace(node, near.normal);
        }

    take_Crossing_Tangents();
    if (sliding.empty()) return;
    // Where the elastic membranes measure their nodes' motion off the
    // surface from: the nearest point, or for a node held in some axes the
    // point where its free axes meet the surface, with the directions of
    // those axes it does not slide in (see ElementMembrane1::SlidingBase).
    const std::vector<std::array<double, 3>> u = node_Displacements();
    std::map<const Node*, ElementMembrane1::SlidingBase> bases;
    for (const auto& entry : surface.directors) {
        const int k = node_Index(entry.first);
        if (k < 0 || static_cast<size_t>(k) >= u.size()) continue;
        const Point x = coords_Of(entry.first);
        Point p = {x[0] + u[size_t(k)][0], x[1] + u[size_t(k)][1], x[2] + u[size_t(k)][2]};
        std::array<int, 3> eq{};
        const bool held = axis_Equations(entry.first, eq) && held_In_Some_Axes(eq);
        const LineSurface::Nearest near = held ? onto_Surface_In_Free_Axes(surface, p, eq) : surface.nearest(p);
        if (near.distance < 0.0 || !(dot(near.normal, near.normal) > 0.0)) continue;
        if (!held) p = near.point;
        ElementMembrane1::SlidingBase base{ElementBasis::Vector3(3), ElementBasis::Vector3(3)};
        for (int c = 0; c < 3; ++c) {
            base.point(c) = p[c];
            base.normal(c) = near.normal[c];
        }
        if (held) {
            base.held = true;
            auto across = partly_Held_Across.find(entry.first);
            for (const Point& a : across != partly_Held_Across.end() ? across->second : across_At(surface, near, eq)) {
                ElementBasis::Vector3 v(3);
                for (int c = 0; c < 3; ++c) v(c) = a[c];
                base.across.push_back(v);
            }
        }
        bases.emplace(entry.first, base);
    }
    for (ElementMembrane1* membrane : sliding) membrane->rebase_Sliding_Search(bases);
}

void AnalysisFormfinding::straighten_Lines(const LineSurface& surface) {
    straight_Lines.assign(line_Nodes.size(), {});
    if (surface.sizes.empty()) return;
    double edge = 0.0;
    for (const auto& size : surface.sizes) edge += size.second;
    edge /= static_cast<double>(surface.sizes.size());
    // A line over a node held in some directions bends where the holds keep
    // it, and that node slides along its holds as the steps go: no line
    // straightened between the ends knows where. Such a line keeps no
    // straightened line (see take_Crossing_Tangents).
    const std::map<const Node*, Held> held = held_Nodes(comp_Case);
    for (size_t k = 0; k < line_Nodes.size(); ++k) {
        std::vector<Node*> path = line_Nodes[k];
        const auto held_Some = [&held](const Node* node) {
            auto it = held.find(node);
            return it != held.end() && (it->second.rank() > 0 || it->second.direction_support);
        };
        if (path.size() < 3 || std::any_of(path.begin() + 1, path.end() - 1, held_Some)) continue;
        // From the end that comes first, so that a line is the same whichever
        // end is written first.
        const bool from_Lower = comes_First(path.front(), path.back());
        if (!from_Lower) std::reverse(path.begin(), path.end());
        straight_Lines[k] = straightened(path, surface, edge);
        if (!from_Lower) std::reverse(straight_Lines[k].begin(), straight_Lines[k].end());
    }
}

void AnalysisFormfinding::take_Crossing_Tangents() {
    // A node where lines cross is held by the sum of their pulls; each
    // line's pull along itself there is balanced by the stretch of its
    // neighbouring trusses, which differ while the nodes slide, and would
    // bend the other lines through the node. The trusses therefore pull it
    // across their line alone: in balance every line runs straight through.
    crossing_Tangents.clear();
    std::unordered_map<const Node*, int> inner_Of;
    bool crossing = false;
    for (const std::vector<Node*>& path : line_Nodes)
        for (size_t j = 1; j + 1 < path.size(); ++j) crossing = ++inner_Of[path[j]] > 1 || crossing;
    if (!crossing) return;
    // Lines whose paths share an edge run together along it and cannot both
    // run straight through its nodes: these are held by the sum of the
    // pulls.
    std::map<std::pair<const Node*, const Node*>, int> segments;
    for (const std::vector<Node*>& path : line_Nodes)
        for (size_t j = 1; j < path.size(); ++j) ++segments[edge_Key(path[j - 1], path[j])];
    for (const auto& segment : segments)
        if (segment.second > 1) inner_Of[segment.first.first] = inner_Of[segment.first.second] = 0;
    // Where the nodes stand as the step starts.
    const std::vector<std::array<double, 3>> u = node_Displacements();
    for (size_t k = 0; k < line_Nodes.size(); ++k) {
        const std::vector<Node*>& path = line_Nodes[k];
        for (size_t j = 1; j + 1 < path.size(); ++j) {
            Node* node = path[j];
            auto plane = line_Planes.find(node);
            if (inner_Of[node] < 2 || plane == line_Planes.end()) continue;
            const size_t a = static_cast<size_t>(node_Index(path[j - 1])), b = static_cast<size_t>(node_Index(path[j + 1]));
            const size_t i = static_cast<size_t>(node_Index(node));
            if (a >= u.size() || b >= u.size() || i >= u.size()) continue;
            Point t{};
            // The line's direction where the node stands: that of the line
            // straightened, over one of its chords about the point of it
            // nearest the node. The line's nodes slide along it as it
            // straightens (on cells wider than long by up to two rows a
            // step), and the chord between the node's two neighbours then
            // turned up to 20 degrees off the line: pulled across that
            // chord, the node found no balance and the step drifted until a
            // triangle folded. The straightened line is where the line goes,
            // whatever its nodes do on the way. A line over nodes held in
            // some directions keeps the chord between the neighbours.
            if (k < straight_Lines.size() && straight_Lines[k].size() >= 2) {
                const std::vector<Point>& line = straight_Lines[k];
                const Point c = coords_Of(node);
                const double s = nearest_On_Polyline({c[0] + u[i][0], c[1] + u[i][1], c[2] + u[i][2]}, line).second;
                const double half = 0.5 * polyline_Length(line) / static_cast<double>(line.size() - 1);
                t = minus(at_Arc(line, s + half), at_Arc(line, s - half));
            } else {
                for (int c = 0; c < 3; ++c)
                    t[c] = coords_Of(path[j + 1])[c] + u[b][c] - coords_Of(path[j - 1])[c] - u[a][c];
            }
            const Point& n = plane->second;
            const double along = dot(t, n);
            for (int c = 0; c < 3; ++c) t[c] -= along * n[c];
            const double length = std::sqrt(dot(t, t));
            if (!(length > 0.0)) continue;
            for (double& v : t) v /= length;
            crossing_Tangents[{node, static_cast<int>(k)}] = t;
        }
    }
}

int AnalysisFormfinding::geodesic_Iterations(int step, const std::vector<ElementBasis*>& input_elements,
                                             const std::vector<ElementBasis*>& trusses, PropertyTruss1* property,
                                             bool& converged, bool cut_Back) {
    converged = false;
    if (!(equilibrium_Accuracy < 1.0)) return 0;
    const LineHolds holds =
        line_Holds(nodes, line_Nodes, line_Ends, line_Planes, partly_Held_Across, trusses, property);
    // The residual's growth is judged against the force of one line truss,
    // A S, at least: a line that starts in balance has a first residual of
    // mere round-off, while every correction moves forces of that size about,
    // so a transient far below it is no divergence.
    const double floor = std::max(equilibrium_Accuracy, property->get_Area() * property->get_Prestress());
    int i = 0;
    double first = 0.0;
    const std::vector<std::array<double, 3>> step_Start =
        cut_Back ? node_Displacements() : std::vector<std::array<double, 3>>();
    while (i < max_Iter_Equilibrium) {
        ++i;
        assemble_Line_System(input_elements, trusses, property);
        holds.remove_Reactions(*rhs_Vector);
        holds.hold(*system_Matrix);
        const double rn = rhs_Vector->comp_Norm_2();
        if (i == 1) first = rn;
        check_Divergence("perform_Optimization", "optimization of the geodesic lines", step, i, first, floor, rn,
                         -1.0);
        {
            const SolverLinBasis::IterationSolves corrections(
                solver, SolverLinBasis::iterate_Text("the optimization of the geodesic lines, step", step, i));
            solver->solve_EQ_System(rhs_Vector, increment_Vector, system_Matrix);
        }
        holds.keep_In_Place(*increment_Vector);
        // Taken again from the step's start (see perform_Optimization), a
        // correction that would fold a membrane triangle is cut back to where
        // the triangles keep half their area (see unfolded_Share), and the
        // next iteration goes on from there.
        double share = 1.0;
        int folding = 0;
        if (cut_Back) {
            const std::vector<std::array<double, 3>> now = node_Displacements();
            displacements->add(1.0, increment_Vector);
            share = unfolded_Share(triangle_Motions(
                                       membrane_Elements, [this](const Node* node) { return node_Index(node); },
                                       step_Start, now, node_Displacements()),
                                   folding);
            if (share < 1.0) {
                displacements->add(share - 1.0, increment_Vector);
                increment_Vector->scale_With(share);
            }
        } else {
            displacements->add(1.0, increment_Vector);
        }
        const double dn = increment_Vector->comp_Norm_2();
        rInfo("  %3i   |  %14.6e  |  %14.6e  |", i, dn, rn);
        if (share < 1.0)
            rInfo("        the correction cut back to %.4g of its length: element %i would have folded", share,
                  folding);
        check_Divergence("perform_Optimization", "optimization of the geodesic lines", step, i, first, floor, rn, dn);
        // The optimization tests the increment norm, of a correction taken whole.
        if (share == 1.0 && !(equilibrium_Accuracy < dn)) {
            converged = true;
            break;
        }
    }
    return i;
}

void AnalysisFormfinding::assemble_Line_System(const std::vector<ElementBasis*>& input_elements,
                                               const std::vector<ElementBasis*>& trusses, PropertyTruss1* property) {
    zero_System_And_Assemble_Loads();
    rhs_Vector->add(1.0, load_Vector);
    rhs_Vector->scale_With(-1.0);
    for (ElementBasis* truss : trusses)
        calc_And_Ass_Geo_Line_Truss(static_cast<ElementTruss1*>(truss), property, *system_Matrix, *rhs_Vector);
    // The trusses act through the kernel above only.
    for (ElementBasis* element : input_elements) element->calc_And_Ass_Geo_Nln_Stiff(*system_Matrix, *rhs_Vector);
    system_Matrix->finalize();
    rhs_Vector->finalize();
    rhs_Vector->scale_With(-1.0);
}

void AnalysisFormfinding::calc_And_Ass_Geo_Line_Truss(ElementTruss1* truss, PropertyTruss1* property,
                                                      GlobalMatrixBasis& K, GlobalVectorBasis& R) {
    const int n = truss->get_Nmb_Element_Dofs();
    ElementBasis::Matrix ke = ElementBasis::Matrix(n, n, 0.0);
    ElementBasis::Vector fe = ElementBasis::Vector(n, 0.0);
    Node* node1 = truss->get_Node_At(0);
    Node* node2 = truss->get_Node_At(1);
    const std::array<Node*, 2> ends = {node1, node2};
    const std::array<Point, 2> directors = {plane_Normal(node1, line_Planes), plane_Normal(node2, line_Planes)};
    std::array<bool, 2> held;
    for (int a = 0; a < 2; ++a)
        held[a] = std::find(line_Ends.begin(), line_Ends.end(), ends[a]) != line_Ends.end();
    // Where lines cross: the unit tangent of this truss's line at the node,
    // along which the truss does not pull it (zero elsewhere).
    std::array<Point, 2> across = {Point{0.0, 0.0, 0.0}, Point{0.0, 0.0, 0.0}};
    if (!crossing_Tangents.empty()) {
        auto line = truss_Lines.find(truss);
        for (int a = 0; line != truss_Lines.end() && a < 2; ++a) {
            auto it = crossing_Tangents.find({ends[a], line->second});
            if (it != crossing_Tangents.end()) across[a] = it->second;
        }
    }

    const Point x01 = position_Key0(node1), x02 = position_Key0(node2);
    const ElementBasis::Vector u = truss->get_Own_Dof_Results(DISP);
    const Point x1 = coords_Of(node1), x2 = coords_Of(node2);
    Point big_g{}, small_g{};
    for (int c = 0; c < 3; ++c) {
        big_g[c] = x02[c] - x01[c];
        small_g[c] = (x2[c] + u(3 + c)) - (x1[c] + u(c));
    }
    const double gg = big_g[0] * big_g[0] + big_g[1] * big_g[1] + big_g[2] * big_g[2];
    const double l0 = std::sqrt(gg);
    double factor = property->get_Area() * property->get_Prestress() * l0 / gg;
    const auto pull = truss_Pull.find(truss);
    if (pull != truss_Pull.end()) factor *= pull->second;

    // Variation of G for every element DOF: the unit move of the DOF's node,
    // none at a line end. The forces take it projected onto the node's
    // tangent plane, so that the inner nodes slide in the surface. The
    // tangent takes it whole: with the projected one, the normal motion of
    // the surface under the line would turn into tangential forces of the
    // size of the prestress that no stiffness foresees, and the iteration
    // diverges on a curved surface. The whole tangent also stiffens an inner
    // node along its director, where the forces have no part: the iteration
    // therefore takes that component out of the node's increment and its
    // residual after each solve (LineHolds), so that the node stays in its
    // plane.
    std::vector<Point> dg(static_cast<size_t>(n), Point{0.0, 0.0, 0.0});
    std::vector<Point> dg_whole(static_cast<size_t>(n), Point{0.0, 0.0, 0.0});
    for (int a = 0; a < n; ++a) {
        const int node = a / 3, dir = a % 3;
        if (held[node]) continue;
        const double sign = node == 1 ? 1.0 : -1.0;
        const Point& d = directors[node];
        const Point& t = across[node];
        for (int c = 0; c < 3; ++c) {
            const double unit = c == dir ? 1.0 : 0.0;
            dg_whole[a][c] = sign * (unit - t[dir] * t[c]);
            dg[a][c] = sign * (unit - d[dir] * d[c] - t[dir] * t[c]);
        }
    }
    auto dot = [](const Point& x, const Point& y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
    for (int a = 0; a < n; ++a) {
        fe(a) = factor * dot(small_g, dg[a]);
        for (int b = 0; b < n; ++b) ke(a, b) = factor * dot(dg_whole[a], dg_whole[b]);
    }
    truss->assemble_Vec_Global(fe, R);
    truss->assemble_Mtx(ke, K);
}

void AnalysisFormfinding::remove_Line_Trusses(std::vector<ElementBasis*>& trusses, PropertyTruss1* property,
                                              Part* part, MaterialBasis* material) {
    // Out of the domain's element list first (they were appended after the
    // input elements, and nothing else adds elements meanwhile), then deleted
    // (each truss leaves its nodes' neighbour lists); the derived lists of the
    // domain are rebuilt so that none of them still names a truss, its Part,
    // property or material.
    const std::vector<ElementBasis*>& list = domain->get_Elements();
    const size_t kept = list.size() - trusses.size();
    for (size_t i = 0; i < trusses.size(); ++i)
        if (list[kept + i] != trusses[i])
            OLVEX_FAIL_LINES("Error in AnalysisFormfinding::perform_Optimization:",
                             "The element list of the domain changed during the optimization! Exit!");
    domain->resize_Element_List(kept);
    for (ElementBasis* truss : trusses) delete truss;
    trusses.clear();
    delete part;
    delete property;
    delete material;
    domain->collect_Parts();
    domain->collect_Materials();
    domain->group_Elements_By_Property();
    get_Nodes_And_Elements();
}

// ---------------------------------------------------------------- cutting

void AnalysisFormfinding::cut_Along_Geodesic_Lines() {
    get_Nodes_And_Elements();
    std::vector<int> state(elements.size(), kOther);
    for (int e = 0; e < n_elements; ++e)
        if (elements[e]->get_Element_Type() == kMembrane) state[e] = kFree;

    // Sides: a triangle next to a segment (a, b) lies on the first side when
    // the segment runs in the triangle's node order.
    std::vector<std::array<std::vector<ElementBasis*>, 2>> sides(static_cast<size_t>(num_Geo));
    for (int k = 0; k < num_Geo; ++k) {
        const std::vector<Node*>& path = line_Nodes[k];
        for (size_t j = 1; j < path.size(); ++j) {
            Node* a = path[j - 1];
            Node* b = path[j];
            for (ElementBasis* element : a->get_Neighbour_Elem_List()) {
                const int e = element_Index(element);
                if (e < 0 || element->get_Element_Type() != kMembrane) continue;
                const std::vector<Node*>& en = element->get_Nodes();
                if (en.size() != 3) continue;
                const int i = static_cast<int>(std::find(en.begin(), en.end(), a) - en.begin());
                const int jj = static_cast<int>(std::find(en.begin(), en.end(), b) - en.begin());
                if (jj >= 3) continue;
                const bool first = (jj == (i + 1) % 3);
                sides[k][first ? 0 : 1].push_back(element);
                state[e] = first ? kFirstSide : kSecondSide;
            }
        }
    }

    element_Region.assign(elements.size(), 0);
    region_Elements.clear();
    std::vector<size_t> handed_on;  // per region: elements already handed on

    auto join = [&](ElementBasis* element, int region, int new_state) {
        const int e = element_Index(element);
        state[e] = new_state;
        element_Region[e] = region;
        region_Elements[region - 1].push_back(element);
    };
    // The latest region grows over shared edges until it meets the lines.
    // Every element is handed on once; the order is that of passes over the
    // region's list.
    auto grow = [&]() {
        const int region = static_cast<int>(region_Elements.size());
        std::vector<ElementBasis*>& list = region_Elements[region - 1];
        for (size_t i = handed_on[region - 1]; i < list.size(); ++i) {
            ElementBasis* element = list[i];
            if (state[element_Index(element)] >= kBounded) continue;
            for (ElementBasis* neighbour : element_Neighbours[element_Index(element)]) {
                const int s = state[element_Index(neighbour)];
                if (s == kFree)
                    join(neighbour, region, kReached);
                else if (s == kFirstSide || s == kSecondSide)
                    join(neighbour, region, kBounded);
            }
        }
        handed_on[region - 1] = list.size();
    };

    for (int k = 0; k < num_Geo; ++k)
        for (int side = 0; side < 2; ++side) {
            const std::vector<ElementBasis*>& list = sides[k][side];
            if (!list.empty() && state[element_Index(list.front())] < kBounded) {
                region_Elements.emplace_back();
                handed_on.push_back(0);
                const int r = static_cast<int>(region_Elements.size());
                for (ElementBasis* element : list) {
                    // An element already in a region (or listed twice) stays where it is.
                    if (state[element_Index(element)] >= kBounded) continue;
                    join(element, r, kBounded);
                    for (ElementBasis* neighbour : element_Neighbours[element_Index(element)])
                        if (state[element_Index(neighbour)] == kFree) join(neighbour, r, kReached);
                }
            }
            if (region_Elements.empty()) continue;
            grow();
            // A side that a region reached joins that region as a whole.
            const int r = static_cast<int>(region_Elements.size());
            for (int l = 0; l < num_Geo; ++l)
                for (int t = 0; t < 2; ++t) {
                    const std::vector<ElementBasis*>& other = sides[l][t];
                    int highest = -1;
                    for (ElementBasis* element : other) highest = std::max(highest, state[element_Index(element)]);
                    if (highest != kBounded) continue;
                    for (ElementBasis* element : other)
                        if (state[element_Index(element)] < kBounded) join(element, r, kBounded);
                }
        }

    // Leftovers: a triangle joins a region that its edge neighbours agree on.
    for (ElementBasis* element : membrane_Elements) {
        const int e = element_Index(element);
        const std::vector<ElementBasis*>& around = element_Neighbours[e];
        if (around.size() < 2) continue;
        const size_t last = around.size() - 1;
        const int r0 = element_Region[element_Index(around[0])];
        const int r1 = element_Region[element_Index(around[1])];
        const int rm = element_Region[element_Index(around[last])];
        if (state[e] == kFirstSide || state[e] == kSecondSide) {
            if (r0 != 0 && r0 == r1)
                join(element, r0, kBounded);
            else if (r0 != 0 && r0 == rm)
                join(element, r0, kBounded);
            else if (r1 != 0 && r1 == rm && last != 1)
                join(element, r1, kBounded);
        } else if (state[e] == kFree) {
            if (r0 != 0 && r0 == r1 && r0 == rm) join(element, r0, kReached);
        }
    }

    bound_Regions_By_Every_Line(state);

    // Other elements keep their grouping by Part, one region per Part in the
    // order of the Parts' first elements.
    std::map<int, int> region_Of_Part;
    for (int e = 0; e < n_elements; ++e) {
        if (state[e] != kOther) continue;
        Part* part = elements[e]->get_Part();
        const int key = part ? part->get_ID() : INT_MIN;
        auto it = region_Of_Part.find(key);
        if (it == region_Of_Part.end()) {
            region_Elements.emplace_back();
            it = region_Of_Part.emplace(key, static_cast<int>(region_Elements.size())).first;
        }
        element_Region[e] = it->second;
        region_Elements[it->second - 1].push_back(elements[e]);
    }

    update_Part_Data();
}

void AnalysisFormfinding::bound_Regions_By_Every_Line(std::vector<int>& state) {
    // The passes above grow a region from a line's side over shared edges
    // and take in whole side lists at once: where lines cross, a region
    // takes the triangles beside the other line on both of its sides, and
    // the cut along that line is lost. The regions the lines bound are the
    // triangles joined over edges that no line runs along.
    std::set<std::pair<const Node*, const Node*>> cut;
    for (const std::vector<Node*>& path : line_Nodes)
        for (size_t j = 1; j < path.size(); ++j) cut.insert(edge_Key(path[j - 1], path[j]));
    auto crosses_Line = [&cut](const ElementBasis* e, const ElementBasis* f) {
        std::vector<const Node*> shared;
        for (const Node* node : e->get_Nodes())
            if (holds(f, node)) shared.push_back(node);
        return shared.size() == 2 && cut.count(edge_Key(shared[0], shared[1])) > 0;
    };

    // The triangles in the order the passes above reached them, then those
    // they left outside every region.
    std::vector<ElementBasis*> order;
    for (const std::vector<ElementBasis*>& list : region_Elements) order.insert(order.end(), list.begin(), list.end());
    for (ElementBasis* element : membrane_Elements)
        if (element_Region[element_Index(element)] == 0) order.push_back(element);

    // The bounded regions, each numbered by the first of its triangles in
    // that order and listed in that order.
    std::vector<int> bounded(elements.size(), 0);
    int count = 0;
    for (ElementBasis* seed : order) {
        if (bounded[element_Index(seed)] != 0) continue;
        bounded[element_Index(seed)] = ++count;
        std::vector<ElementBasis*> front = {seed};
        while (!front.empty()) {
            ElementBasis* element = front.back();
            front.pop_back();
            for (ElementBasis* neighbour : element_Neighbours[element_Index(element)]) {
                int& mark = bounded[element_Index(neighbour)];
                if (mark != 0 || crosses_Line(element, neighbour)) continue;
                mark = count;
                front.push_back(neighbour);
            }
        }
    }

    // The regions are the bounded regions, each triangle once. Where every
    // region of the passes is one bounded region (a single line, lines that
    // do not meet) they stand as they were, in the same order; the passes
    // may list a triangle in two regions (a triangle reached over an edge
    // joins a line side taken whole as well), and where paths share nodes or
    // edges they may leave a triangle in a region its edges do not join it
    // to.
    std::vector<std::vector<ElementBasis*>> regions(static_cast<size_t>(count));
    std::vector<bool> placed(elements.size(), false);
    for (ElementBasis* element : order) {
        const int e = element_Index(element);
        if (placed[e]) continue;
        placed[e] = true;
        regions[static_cast<size_t>(bounded[e] - 1)].push_back(element);
        element_Region[e] = bounded[e];
        if (state[e] != kOther) state[e] = kBounded;
    }
    region_Elements = regions;
}

void AnalysisFormfinding::update_Part_Data() {
    get_Nodes_And_Elements();
    const std::vector<Part*> old_parts = domain->get_Parts();
    const int a = static_cast<int>(old_parts.size());
    const int b = static_cast<int>(region_Elements.size());
    if (b < a) {
        rInfo("New number of Parts are lower than old one!!");
        rInfo("Old number of Parts: %i", a);
        rInfo("The redundant Parts are deleted!!");
        rInfo("This message is only for information!!");
        // The registry still holds them: they stay, without elements.
        for (int p = b; p < a; ++p) old_parts[p]->set_Element_Ids({});
    }

    std::set<int> ids;
    for (Part* part : old_parts) ids.insert(part->get_ID());
    for (int r = 0; r < b; ++r) {
        Part* part = nullptr;
        if (r < a) {
            part = old_parts[r];
        } else {
            int id = r + 1;
            if (ids.count(id)) {
                const int replacement = *ids.rbegin() + 1;
                rWarning("Warning in AnalysisFormfinding::update_Part_Data:");
                rWarning("Part ID %i is already in use; the new Part takes the ID %i.", id, replacement);
                id = replacement;
            }
            ids.insert(id);
            new_Parts.emplace_back(new Part(id, "dummy"));
            part = new_Parts.back().get();
        }
        for (ElementBasis* element : region_Elements[r]) element->set_Part(part);
        part->set_Element_Ids(region_Elements[r]);
    }
    domain->collect_Parts();
}
