/*
 * Turns a NURBS patch with its refinement steps into a grid of nodes and then into finite
 * elements, and later moves that grid when the patch changes shape. Steps are collected first,
 * meshing builds MeshNodes and Refined_Patch together, and the element methods read them, so the
 * order is refine, mesh, register nodes, build elements. Ansatz_Typ splits the work in two:
 * isogeometric grids stand on the refined control points, interpolated grids on surface points at
 * parameter lines. In both, MeshNodes is indexed [u][v] like the control net, while IDs and
 * elements run with u fastest.
 */
#include "design/DesignElement2D.h"

#include "control/GlobalObjectManager.h"
#include "fem_kernel/elements/membrane1/ElementMembrane1.h"
#include "fem_kernel/elements/quad1/ElementQuad1.h"
#include "fem_kernel/elements/shell8/ElementShell8.h"
#include "fem_kernel/elements/shell_NURBS_KL/ElementShell_NURBS_KL.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyBasis.h"
#include "fem_kernel/property/PropertyMembrane1.h"
#include "fem_kernel/property/PropertyQuad1.h"
#include "fem_kernel/property/PropertyShell8.h"
#include "fem_kernel/property/PropertyShell_NURBS_KL.h"
#include "math/NURBS_Toolbox/CtrlPt.h"
#include "math/NURBS_Toolbox/Nurbs2D.h"
#include "output/LogSinks.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

NurbsVector to_Nurbs(const std::vector<double>& v) {
    NurbsVector out(v.size());
    std::copy(v.begin(), v.end(), out.begin());
    return out;
}

// Checks one direction's explicit knots of a refinement step against the
// patch's knot vector K.
void check_Knots(const std::vector<double>& X, const NurbsVector& K, const char* not_sorted, const char* outside) {
    // An empty list is valid: the step then has no explicit knots in this direction.
    if (X.empty()) return;
    if (!NurbsBasis::check_Knot_Vector(X))
        OLVEX_FAIL_LINES(olvex_log::heading("DesignElement2D::set_refine_par"), not_sorted);
    // X is known to be sorted here, so its two ends stand for all its values. Values equal to the
    // ends of K are accepted; the negated form also refuses an end that is NaN, for which a
    // comparison is false.
    if (!(K(0) <= X.front() && X.back() <= K(K.size() - 1)))
        OLVEX_FAIL_LINES(olvex_log::heading("DesignElement2D::set_refine_par"), outside);
}

// The largest number of control points (or mesh grid points) one design
// element's refined patch may have: far beyond a real design patch, and
// still well within the memory of the mesh built from it.
constexpr double kMaxRefinedPoints = 100000.0;

// Distinct knot spans of a knot vector.
double distinct_Spans(const NurbsVector& K) {
    double spans = 0.0;
    // Equal neighbours are repeated knots and add no span: 0 0 0 0.5 1 1 1 gives 2.
    for (std::size_t k = 0; k + 1 < K.size(); ++k)
        if (K(k) != K(k + 1)) spans += 1.0;
    return spans;
}

// One direction of the refined patch, counted without building it: its
// control points and knot spans (upper estimates) after each step.
struct DirectionCount {
    double points;
    double spans;
    // Degree elevation by `elevation` adds that many points per span; knot
    // insertion one point and at most one span per knot.
    void add_Step(double elevation, double knots) {
        // Elevation comes first and uses the spans from before this step's knots, the order in
        // which refined_Copy applies them. From 3 points and 1 span, elevation 1 and 3 knots give
        // 3 + 1 + 3 = 7 points and 4 spans.
        if (elevation > 0) points += elevation * spans;
        points += knots;
        spans += knots;
    }
};

// The knots that split the patch into r parts in one direction.
std::vector<double> generated_Knots(const NurbsVector& K, int r, int ansatz) {
    std::vector<double> out;
    if (r <= 1 || K.size() < 2) return out;
    // Both branches give ascending values, which the merge in set_refine_par needs. For knots 0 0
    // 1 3 3 and r = 2 the first branch gives 0.5 and 2, the second 1.5 alone.
    if (ansatz == DesignElement2D::kIsogeometric) {
        // Every non-empty knot span into r equal parts.
        for (std::size_t k = 0; k + 1 < K.size(); ++k)
            if (K(k) != K(k + 1))
                for (int i = 1; i < r; ++i) out.push_back(K(k) + (static_cast<double>(i) / r) * (K(k + 1) - K(k)));
    } else {
        // The whole parameter range into r equal parts.
        const double c = (K(K.size() - 1) - K(0)) / r;
        for (int i = 1; i < r; ++i) out.push_back(K(0) + i * c);
    }
    return out;
}

// The knots of one step that knot insertion can take: the values strictly
// inside the parameter range [first, last] (the ends add no span).
NurbsVector interior_Knots(const std::vector<double>& X, double first, double last) {
    std::vector<double> inside;
    inside.reserve(X.size());
    // Just the values equal to an end are dropped, since set_refine_par has already refused those
    // beyond it. A step of 0, 0.5, 1 on the range 0 to 1 becomes 0.5.
    for (double x : X)
        if (x != first && x != last) inside.push_back(x);
    return to_Nurbs(inside);
}

// The parameter lines of one direction of an interpolated mesh: the ends of
// the knot vector and every knot of every step, sorted, each value once.
std::vector<double> parameter_Lines(const NurbsVector& K, const std::vector<std::vector<double>>& steps) {
    // Inner knots of the patch itself are not lines unless a step brings them in. With ends 0 and
    // 1, the steps {0.5} and {0.25, 0.5} give 0, 0.25, 0.5, 1.
    std::vector<double> lines = {K(0), K(K.size() - 1)};
    for (const std::vector<double>& step : steps) lines.insert(lines.end(), step.begin(), step.end());
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

// A clamped degree-1 knot vector of n points, uniform in [0, 1].
std::vector<double> uniform_Knots(int n) {
    // n must be at least 2, or the start and end values would fall on the same entry. For n = 4
    // the result is 0 0 1/3 2/3 1 1.
    std::vector<double> K(static_cast<std::size_t>(n) + 2);
    K[0] = K[1] = 0.0;
    for (int m = 2; m <= n - 1; ++m) K[static_cast<std::size_t>(m)] = static_cast<double>(m - 1) / (n - 1);
    K[static_cast<std::size_t>(n)] = K[static_cast<std::size_t>(n) + 1] = 1.0;
    return K;
}

}  // namespace

DesignElement2D::DesignElement2D(int id, Part* part_, MaterialBasis* material_, PropertyBasis* property_,
                                 Nurbs2D* patch)
    : DesignElementBasis(id, part_, material_, property_), Ansatz_Typ(kInterpolated), Strip_Parameter(-1.0),
      Design_Patch(patch), Refined_Patch(nullptr) {
    // The property type fixes the kind of mesh, which has to be known before the first refinement
    // step, because generated_Knots splits either the spans or the whole range by it.
    // Refined_Patch stays null until the element is meshed, and other methods take null as the
    // sign of an unmeshed element.
    const std::string type = property->get_Prop_Type();
    if (type == "SHELL_NURBS_KL") {
        Ansatz_Typ = kIsogeometric;
    } else if (type == "Quad1" || type == "Membrane1" || type == "Shell8") {
        Ansatz_Typ = kInterpolated;
    } else {
        OLVEX_FAIL_LINES(
            olvex_log::heading("DesignElement2D::constructor"),
            olvex_log::format("Elementtype: %s is not yet defined for DesignElemntNurbs2D!", type.c_str()));
    }
}

// Takes a grid that exists already and copies the patch as it is, so the element can go to
// set_FE_Elements without meshing. The nodes are those of the given grid, not new ones, and
// strip_parameter is passed on to the shell elements in place of the -1 of the other constructor.
DesignElement2D::DesignElement2D(int id, Part* part_, MaterialBasis* material_, PropertyBasis* property_,
                                 Nurbs2D* patch, double strip_parameter, const NodeGrid& grid)
    : DesignElementBasis(id, part_, material_, property_), MeshNodes(grid), Ansatz_Typ(kIsogeometric),
      Strip_Parameter(strip_parameter), Design_Patch(patch), Refined_Patch(new Nurbs2D(*patch)) {}

// Only Refined_Patch is deleted here, not the design patch, the nodes or the finite elements.
DesignElement2D::~DesignElement2D() { delete Refined_Patch; }

// ------------------------------------------------------------ refinement

void DesignElement2D::set_refine_par(std::vector<int> P, std::vector<std::vector<double>> K) {
    // P holds the degree elevation in u and v, then the number of parts in u and v; K holds the
    // explicit knots in u and v. All checks come before the first push_back, so the four step
    // lists keep equal lengths, which refined_Copy relies on as it indexes them together.
    if (P.size() != 4 || K.size() != 2)
        OLVEX_FAIL_LINES(olvex_log::heading("DesignElement2D::set_refine_par"),
                         "Number of refinement parameters and required parameters do not match");
    if (Ansatz_Typ != kInterpolated && Ansatz_Typ != kIsogeometric)
        OLVEX_FAIL_LINES(olvex_log::heading("DesignElement2D::set_refine_par"),
                         "set_refine_par for Ansatz_typ enum(" + std::to_string(Ansatz_Typ) +
                             ")(check source code!) is not yet defined!");
    const NurbsVector U = Design_Patch->get_Knot_Vector_U();
    const NurbsVector V = Design_Patch->get_Knot_Vector_V();
    check_Knots(K[0], U, "Knots (u-dir) to be inserted are not monotonically increasing!",
                "One or more knots (u-dir) to be inserted are either too small or too large!");
    check_Knots(K[1], V, "Knots (v-dir) vector to be inserted are not monotonically increasing!",
                "One or More knots (v-dir) to be inserted are either too small or too large!");
    check_Refined_Size(P, K);

    Elevation_U.push_back(P[0]);
    Elevation_V.push_back(P[1]);
    // Explicit and generated knots of the step as one sorted list, as knot
    // insertion takes it.
    auto merged = [this](const std::vector<double>& X, const NurbsVector& Kv, int r) {
        // Generated knots come from the design patch's knot vector, whatever steps came before.
        // std::merge needs both lists sorted and keeps equal values: 0.5 given explicitly with r =
        // 2 on a single span 0 to 1 stands twice in the step.
        const std::vector<double> generated = generated_Knots(Kv, r, Ansatz_Typ);
        std::vector<double> all;
        all.reserve(X.size() + generated.size());
        std::merge(X.begin(), X.end(), generated.begin(), generated.end(), std::back_inserter(all));
        return all;
    };
    Knots_U.push_back(merged(K[0], U, P[2]));
    Knots_V.push_back(merged(K[1], V, P[3]));
}

// Refuses a step whose patch would outgrow what a design element can hold,
// before any knot or point of it takes memory.
void DesignElement2D::check_Refined_Size(const std::vector<int>& P, const std::vector<std::vector<double>>& K) const {
    const NurbsVector U = Design_Patch->get_Knot_Vector_U();
    const NurbsVector V = Design_Patch->get_Knot_Vector_V();
    // get_N_Ctrl and get_M_Ctrl return the last index, so one more is the number of points.
    DirectionCount u{Design_Patch->get_N_Ctrl() + 1.0, distinct_Spans(U)};
    DirectionCount v{Design_Patch->get_M_Ctrl() + 1.0, distinct_Spans(V)};
    // The limit holds for all steps together, so those already stored are counted again before the
    // new one.
    for (std::size_t s = 0; s < Elevation_U.size(); ++s) {
        u.add_Step(Elevation_U[s], static_cast<double>(Knots_U[s].size()));
        v.add_Step(Elevation_V[s], static_cast<double>(Knots_V[s].size()));
    }
    // The knots that the step's counts generate (see generated_Knots).
    auto generated = [this](const DirectionCount& d, int r) {
        if (r <= 1) return 0.0;
        // With 2 spans and r = 3, an isogeometric step generates 2 * 2 = 4 knots, an interpolated
        // one 2.
        return Ansatz_Typ == kIsogeometric ? d.spans * (r - 1.0) : r - 1.0;
    };
    const double u_knots = static_cast<double>(K[0].size()) + generated(u, P[2]);
    const double v_knots = static_cast<double>(K[1].size()) + generated(v, P[3]);
    u.add_Step(P[0], u_knots);
    v.add_Step(P[1], v_knots);
    // The product is taken in doubles, so large counts do not overflow as they could in int; a
    // patch of exactly the limit passes. Elevation counts for interpolated meshes as well, though
    // their grid depends on the parameter lines alone.
    if (u.points * v.points <= kMaxRefinedPoints) return;
    OLVEX_FAIL_LINES(
        olvex_log::heading("DesignElement2D::set_refine_par"),
        olvex_log::format(
            "Design element %d: the refinement dp = %d, dq = %d, ru = %d, rv = %d gives about %.0f x %.0f points;", ID,
            P[0], P[1], P[2], P[3], u.points, v.points),
        olvex_log::format("a design element holds at most %.0f. Exit!", kMaxRefinedPoints));
}

// Replays the stored steps on a fresh copy of the design patch, so the result follows that patch's
// present shape while Design_Patch itself keeps its degree and knots. The caller owns the result.
Nurbs2D* DesignElement2D::refined_Copy() const {
    Nurbs2D* patch = new Nurbs2D(*Design_Patch);
    double u_first, u_last, v_first, v_last;
    // The ends are read once, before the loop: elevation and inner knots leave the parameter range
    // unchanged.
    patch->get_Param_Range(u_first, u_last, v_first, v_last);
    // The order of steps, and of elevation before knots within one, decides the size of the net. A
    // quadratic single span of 3 points elevated by 1 and then given one knot has 5 points; the
    // knot first and the elevation second gives 6.
    for (std::size_t s = 0; s < Elevation_U.size(); ++s) {
        // A step without elevation or knots leaves the patch as it is.
        if (Elevation_U[s] != 0 || Elevation_V[s] != 0) patch->elevate_Degree(Elevation_U[s], Elevation_V[s]);
        const NurbsVector X_u = interior_Knots(Knots_U[s], u_first, u_last);
        const NurbsVector X_v = interior_Knots(Knots_V[s], v_first, v_last);
        if (X_u.size() > 0 || X_v.size() > 0) patch->insert_Knots(X_u, X_v);
    }
    return patch;
}

// Replaces the patch object. The shell elements are given its pointer in
// set_FE_Elements_Isogeometric, so a call belongs before that; update_Refined_Patch moves the
// points of the existing object instead.
void DesignElement2D::refine_Patch() {
    Nurbs2D* patch = refined_Copy();
    delete Refined_Patch;
    Refined_Patch = patch;
}

// ------------------------------------------------------------ meshing

void DesignElement2D::mesh_Yourself(int* counter) {
    if (Ansatz_Typ == kIsogeometric)
        mesh_Isogeometric(counter);
    else if (Ansatz_Typ == kInterpolated)
        mesh_Interpolated(counter);
    else
        OLVEX_FAIL_LINES(olvex_log::heading("DesignElement2D::mesh_Yourself"),
                         "mesh_Yourself for Ansatz_typ enum(" + std::to_string(Ansatz_Typ) +
                             ")(check source code!) is not yet defined !");
}

// Puts one node on each control point of the refined patch, so the nodes in general lie off the
// surface itself.
void DesignElement2D::mesh_Isogeometric(int* counter) {
    refine_Patch();
    const int n = Refined_Patch->get_N_Ctrl(), m = Refined_Patch->get_M_Ctrl();
    const Nurbs2D::CtrlNet net = Refined_Patch->get_Ctrl_Net();
    MeshNodes.assign(static_cast<std::size_t>(n) + 1, std::vector<Node*>(static_cast<std::size_t>(m) + 1, nullptr));
    for (int j = 0; j <= m; ++j)
        for (int i = 0; i <= n; ++i) {
            const CtrlPt* p = net[i][j];
            // IDs go on from the caller's counter with u fastest: with n = 2, m = 1 and a counter
            // of 0, the point i = 1, j = 1 gets ID 5.
            MeshNodes[i][j] = new Node(++*counter, p->x, p->y, p->z);
        }
}

// Puts nodes on the design surface where the parameter lines cross; degree elevation plays no
// part. Knots at the ends of the range, or given twice, add no line, so no two nodes of the grid
// share a pair of parameters.
void DesignElement2D::mesh_Interpolated(int* counter) {
    const std::vector<double> u_lines = parameter_Lines(Design_Patch->get_Knot_Vector_U(), Knots_U);
    const std::vector<double> v_lines = parameter_Lines(Design_Patch->get_Knot_Vector_V(), Knots_V);
    const int J = static_cast<int>(u_lines.size()), I = static_cast<int>(v_lines.size());

    MeshNodes.assign(static_cast<std::size_t>(J), std::vector<Node*>(static_cast<std::size_t>(I), nullptr));
    Nurbs2D::CtrlNet net(static_cast<std::size_t>(J), std::vector<CtrlPt*>(static_cast<std::size_t>(I), nullptr));
    int c = 0;
    for (int i = 0; i < I; ++i)
        for (int j = 0; j < J; ++j) {
            const NurbsVector S = Design_Patch->eval_Surface_Point(u_lines[j], v_lines[i]);
            MeshNodes[j][i] = new Node(++*counter, S(0), S(1), S(2));
            // Point IDs count from 1 within this net, apart from the node IDs, which go on from
            // the elements meshed before.
            net[j][i] = new CtrlPt(++c, S(0), S(1), S(2), 1.0);
        }
    // The bilinear mesh patch through the grid points, uniform in its own
    // parameters.
    delete Refined_Patch;
    Refined_Patch = new Nurbs2D(NurbsBasis::max_Id + 1, {J - 1, 1, 3}, {I - 1, 1}, uniform_Knots(J),
                                uniform_Knots(I), net);
}

void DesignElement2D::set_FE_Nodes(GlobalObjectManager* registry) {
    if (MeshNodes.empty()) return;
    const std::size_t columns = MeshNodes[0].size();
    for (std::vector<Node*>& row : MeshNodes)
        for (std::size_t j = 0; j < columns; ++j) {
            Node* node = row[j];
            // After the joints, a node can stand in more than one grid. The look-up by ID lets the
            // first element register it and the others pass over it.
            if (!registry->get_Node_Of_Id(node->get_ID(), false)) registry->add_Node(node, true);
        }
}

void DesignElement2D::get_Element_Knots(NurbsVector& U, NurbsVector& V) const {
    if (Ansatz_Typ == kInterpolated) {
        // The parameter lines, as a clamped degree-1 knot vector.
        auto clamped = [](const std::vector<double>& lines) {
            NurbsVector K(lines.size() + 2);
            K(0) = lines.front();
            std::copy(lines.begin(), lines.end(), K.begin() + 1);
            K(K.size() - 1) = lines.back();
            return K;
        };
        U = clamped(parameter_Lines(Design_Patch->get_Knot_Vector_U(), Knots_U));
        V = clamped(parameter_Lines(Design_Patch->get_Knot_Vector_V(), Knots_V));
        return;
    }
    if (!Refined_Patch)
        OLVEX_FAIL_LINES(olvex_log::heading("DesignElement2D::get_Element_Knots"),
                         "The design element has not been meshed yet!");
    U = Refined_Patch->get_Knot_Vector_U();
    V = Refined_Patch->get_Knot_Vector_V();
}

std::vector<DesignElement2D::KnotSpan> DesignElement2D::get_Knot_Spans() const {
    std::vector<KnotSpan> spans;
    // Before meshing there is no patch to take spans from; the caller gets an empty list, not an
    // error.
    if (!Refined_Patch) return spans;
    const NurbsVector U = Refined_Patch->get_Knot_Vector_U();
    const NurbsVector V = Refined_Patch->get_Knot_Vector_V();
    const int p = Refined_Patch->get_P_Deg(), q = Refined_Patch->get_Q_Deg();
    const int n = Refined_Patch->get_N_Ctrl(), m = Refined_Patch->get_M_Ctrl();
    const double tol = NurbsBasis::tolerance;
    // Only the spans p ... n and q ... m lie inside the parameter range and
    // have all their control points in the net.
    const int rows = static_cast<int>(MeshNodes.size());
    const int columns = rows > 0 ? static_cast<int>(MeshNodes[0].size()) : 0;
    for (int l = q; l <= m && l + 1 < static_cast<int>(V.size()); ++l) {
        // Repeated knots make spans of no length, which would give elements without area.
        if (!(std::fabs(V(l + 1) - V(l)) > tol)) continue;
        // With p = 2, n = 3 and knots 0 0 0 0.5 1 1 1, k takes 2 and 3: the spans 0 to 0.5 and 0.5
        // to 1.
        for (int k = p; k <= n && k + 1 < static_cast<int>(U.size()); ++k) {
            if (!(std::fabs(U(k + 1) - U(k)) > tol)) continue;
            // Keeps the node look-up below inside the grid should the grid be smaller than the
            // net.
            if (k >= rows || l >= columns) continue;
            KnotSpan span{k, l, {}};
            span.nodes.reserve(static_cast<std::size_t>((p + 1) * (q + 1)));
            // Collects the (p + 1)(q + 1) nodes whose control points act on the span, u fastest.
            // With p = q = 2 and k = l = 3 these are the 9 nodes with both indices from 1 to 3.
            for (int b = l - q; b <= l; ++b)
                for (int a = k - p; a <= k; ++a) span.nodes.push_back(MeshNodes[a][b]);
            spans.push_back(std::move(span));
        }
    }
    return spans;
}

void DesignElement2D::set_FE_Elements(GlobalObjectManager* registry, int* counter) {
    if (Ansatz_Typ == kIsogeometric)
        set_FE_Elements_Isogeometric(registry, counter);
    else if (Ansatz_Typ == kInterpolated)
        set_FE_Elements_Interpolated(registry, counter);
    else
        OLVEX_FAIL_LINES(olvex_log::heading("DesignElement2D::set_FE_Elements"),
                         "set_FE_Elements for Ansatz_typ enum(" + std::to_string(Ansatz_Typ) +
                             ")(check source code!) is not yet defined!");
}

void DesignElement2D::set_FE_Elements_Isogeometric(GlobalObjectManager* registry, int* counter) {
    const std::string type = property->get_Prop_Type();
    // The cast is needed as well as the type name, since the constructor that takes a grid accepts
    // any property without looking at its type.
    PropertyShell_NURBS_KL* shell = dynamic_cast<PropertyShell_NURBS_KL*>(property);
    for (const KnotSpan& span : get_Knot_Spans()) {
        ++*counter;  // the element ID, counted before any check
        if (type != "SHELL_NURBS_KL" || !shell) {
            OLVEX_FAIL_LINES(
                olvex_log::heading("DesignElement2D::set_FE_Elements_Isogeometric"),
                olvex_log::format("Design NURBS Element %i can't be meshed into %s Elements", ID, type.c_str()),
                olvex_log::format(
                    "DE-EL %i names EL-PROP %i of type %s; a NURBS patch needs a SHELL_NURBS_KL property.", ID,
                    property->get_ID(), type.c_str()),
                " ");
        }
        // One NURBS Kirchhoff-Love shell element per span.
        ElementBasis* element = new ElementShell_NURBS_KL(*counter, part, span.nodes, material, shell, Refined_Patch,
                                                          span.span_u, span.span_v, Strip_Parameter);
        registry->add_Element(element, true);
        registry->add_Element2ElTop(1, element, true);
        // Spans in element order (v outer, u inner): the shape optimizer
        // finds the elements a control point moves here.
        FE_Elements.push_back(element);
    }
}

void DesignElement2D::set_FE_Elements_Interpolated(GlobalObjectManager* registry, int* counter) {
    const std::string type = property->get_Prop_Type();
    PropertyQuad1* quad = nullptr;
    PropertyMembrane1* membrane = nullptr;
    PropertyShell8* shell8 = nullptr;
    if (type == "Quad1")
        quad = dynamic_cast<PropertyQuad1*>(property);
    else if (type == "Membrane1")
        membrane = dynamic_cast<PropertyMembrane1*>(property);
    else if (type == "Shell8")
        shell8 = dynamic_cast<PropertyShell8*>(property);
    // The type name picks the cast and the cast confirms it, so at most one of the three pointers
    // is set. The test stands before the loops, so on failure no element ID has been counted.
    if (!quad && !membrane && !shell8) {
        OLVEX_FAIL_LINES(olvex_log::heading("DesignElement2D::set_FE_Elements_Interpolated"),
                         olvex_log::format("Design Element %i can't be meshed into %s Elements", ID, type.c_str()),
                         olvex_log::format("DE-EL %i names EL-PROP %i of type %s; a DE-NODES element needs a QUAD1, "
                                           "MEMBRANE1 or SHELL8 property.",
                                           ID, property->get_ID(), type.c_str()),
                         " ");
    }
    const std::size_t J = MeshNodes.size();
    const std::size_t I = J > 0 ? MeshNodes[0].size() : 0;
    for (std::size_t i = 0; i + 1 < I; ++i)
        for (std::size_t j = 0; j + 1 < J; ++j) {
            // The corners go round the cell, first along u. In a grid with J = 3 numbered from 1,
            // the first cell takes nodes 1, 2, 5, 4; with the last two swapped, the sides of the
            // quadrilateral would cross.
            const std::vector<Node*> nodes = {MeshNodes[j][i], MeshNodes[j + 1][i], MeshNodes[j + 1][i + 1],
                                              MeshNodes[j][i + 1]};
            ElementBasis* element = nullptr;
            if (quad)
                element = new ElementQuad1(++*counter, part, nodes, material, quad);
            else if (membrane)
                element = new ElementMembrane1(++*counter, part, nodes, material, membrane);
            else
                element = new ElementShell8(++*counter, part, nodes, material, shell8);
            registry->add_Element(element, true);
            registry->add_Element2ElTop(1, element, true);
            // Cells in the order of the mesh patch's knot spans (v outer, u
            // inner): the shape optimizer finds a control point's elements here.
            FE_Elements.push_back(element);
        }
}

// ------------------------------------------------------------ moving the mesh

void DesignElement2D::move_Nodes_To(const Nurbs2D& patch, bool move_refined, const char* operation) {
    // The size test comes before the first move, so a grid that does not match stays untouched.
    // The operation argument just names the caller in the message.
    const int n = patch.get_N_Ctrl(), m = patch.get_M_Ctrl();
    // The grid must stand on the control net (as an isogeometric mesh does).
    if (static_cast<int>(MeshNodes.size()) != n + 1 || MeshNodes.empty() ||
        static_cast<int>(MeshNodes[0].size()) != m + 1)
        OLVEX_FAIL_LINES(olvex_log::format("Error in DesignElement2D::%s:", operation),
                         "Size of MeshNode and Control Point Net do not match!");
    const Nurbs2D::CtrlNet net = patch.get_Ctrl_Net();
    // The net holds pointers, so set_Position through stored reaches the points of Refined_Patch
    // itself. With move_refined, nodes and patch move together, and reset_FE_Nodes then returns to
    // the new shape.
    const Nurbs2D::CtrlNet stored = move_refined ? Refined_Patch->get_Ctrl_Net() : Nurbs2D::CtrlNet();
    for (int j = 0; j <= m; ++j)
        for (int i = 0; i <= n; ++i) {
            const NurbsVector position = net[i][j]->get_Position();
            MeshNodes[i][j]->set_Coords(position(0), position(1), position(2));
            if (move_refined) stored[i][j]->set_Position(position);
        }
}

// Evaluates the design surface again at the lines used for meshing. The refinement steps must be
// the same as then: the grid is indexed by line number, and further knots would change how many
// lines there are.
void DesignElement2D::move_Nodes_To_Surface(bool move_refined) {
    const std::vector<double> u_lines = parameter_Lines(Design_Patch->get_Knot_Vector_U(), Knots_U);
    const std::vector<double> v_lines = parameter_Lines(Design_Patch->get_Knot_Vector_V(), Knots_V);
    const Nurbs2D::CtrlNet stored = move_refined ? Refined_Patch->get_Ctrl_Net() : Nurbs2D::CtrlNet();
    for (std::size_t i = 0; i < v_lines.size(); ++i)
        for (std::size_t j = 0; j < u_lines.size(); ++j) {
            const NurbsVector S = Design_Patch->eval_Surface_Point(u_lines[j], v_lines[i]);
            MeshNodes[j][i]->set_Coords(S(0), S(1), S(2));
            if (move_refined) stored[j][i]->set_Position(S);
        }
}

// Lends the refined patch the nodes' present positions while work runs, then gives it its own
// back. After disturb_FE_Nodes the nodes have moved and the patch has not, so an integral over the
// patch would otherwise see the old shape. If grid and net differ in size, work runs on the patch
// as it stands.
void DesignElement2D::with_Patch_On_Mesh(const std::function<void()>& work) {
    std::vector<std::pair<CtrlPt*, CtrlPt>> moved;
    if (Refined_Patch && static_cast<int>(MeshNodes.size()) == Refined_Patch->get_N_Ctrl() + 1 &&
        !MeshNodes.empty() && static_cast<int>(MeshNodes[0].size()) == Refined_Patch->get_M_Ctrl() + 1) {
        const Nurbs2D::CtrlNet net = Refined_Patch->get_Ctrl_Net();
        for (std::size_t i = 0; i < MeshNodes.size(); ++i)
            for (std::size_t j = 0; j < MeshNodes[i].size(); ++j) {
                CtrlPt* point = net[i][j];
                const Node* node = MeshNodes[i][j];
                // Points already at their node's position are neither saved nor moved, so an
                // undisturbed mesh needs no restoring.
                if (node->get_X() == point->x && node->get_Y() == point->y && node->get_Z() == point->z) continue;
                // The copy must be taken before set_Position overwrites the point.
                moved.emplace_back(point, *point);
                NurbsVector position(3);
                position(0) = node->get_X();
                position(1) = node->get_Y();
                position(2) = node->get_Z();
                point->set_Position(position);
            }
    }
    work();
    // Writes the whole saved point back through its pointer, so the patch keeps the same point
    // objects.
    for (auto& entry : moved) *entry.first = entry.second;
}

// Moves the nodes to the design patch's present shape but leaves Refined_Patch at the former one,
// which is what reset_FE_Nodes goes back to. update_Refined_Patch is the lasting form: it moves
// both.
void DesignElement2D::disturb_FE_Nodes() {
    // An interpolated mesh stands on the surface: its nodes follow the moved
    // patch at their parameter lines.
    if (Ansatz_Typ == kInterpolated && Refined_Patch) return move_Nodes_To_Surface(false);
    Nurbs2D* moved = refined_Copy();
    move_Nodes_To(*moved, false, "disturb_FE_Nodes");
    delete moved;
}

// Needs no saved coordinates: in both kinds of mesh Refined_Patch has one control point per node,
// placed where the node stood when the two were last set together.
void DesignElement2D::reset_FE_Nodes() {
    if (!Refined_Patch)
        OLVEX_FAIL_LINES(olvex_log::heading("DesignElement2D::reset_FE_Nodes"),
                         "The design element has not been meshed yet!");
    move_Nodes_To(*Refined_Patch, false, "reset_FE_Nodes");
}

void DesignElement2D::update_Refined_Patch() {
    if (!Refined_Patch)
        OLVEX_FAIL_LINES(olvex_log::heading("DesignElement2D::update_Refined_Patch"),
                         "The design element has not been meshed yet!");
    if (Ansatz_Typ == kInterpolated) return move_Nodes_To_Surface(true);
    Nurbs2D* moved = refined_Copy();
    // With move_refined, move_Nodes_To writes to Refined_Patch by the indices of the moved net but
    // compares only the grid with it, so the two nets are compared here. The counts can differ
    // when a refinement step was added after meshing.
    const bool same_shape = moved->get_N_Ctrl() == Refined_Patch->get_N_Ctrl() &&
                            moved->get_M_Ctrl() == Refined_Patch->get_M_Ctrl();
    if (!same_shape)
        OLVEX_FAIL_LINES(olvex_log::heading("DesignElement2D::update_Refined_Patch"),
                         "Size of MeshNode and Control Point Net do not match!");
    move_Nodes_To(*moved, true, "update_Refined_Patch");
    delete moved;
}
