/*
 * Provides the common ground of a mesh regularization: it sorts the given nodes into corner, line,
 * surface and volume nodes, checks the elements of the domain and writes the resulting design
 * update. The constructors fill the node lists, which the orientation check later uses to find the
 * elements concerned. The domain starts as null and must be set before solve_Yourself or
 * refuse_Solid_Elements is called. solve_Yourself writes the start configuration, runs
 * perform_Mesh_Regularization and then writes the node vector GEOM_UPD as its result.
 */
#include "control/mesh_regularization/MeshRegularBasis.h"

#include "control/Domain.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/elements/ElementOrientation.h"
#include "fem_kernel/node/Node.h"
#include "output/LogSinks.h"
#include "output/OutputBasis.h"

#include <unordered_map>

namespace {

const int kNodeGeometry = 0;
const int kElementTopology = 1;

}  // namespace

MeshRegularBasis::MeshRegularBasis(int id, const std::vector<NodeList>& line_sets,
                                   const std::vector<NodeList>& surface_sets, const NodeList& volume,
                                   OutputBasis* writer)
    : ProblemBasis(id), output(writer), domain(nullptr), masterjob(false) {
    // The sets are joined with their repeats, because a node shared by two lines is what marks a
    // corner: the sets 1, 2, 3 and 3, 4, 1 make nodes 1 and 3 corners.
    const NodeList sequence = join(line_sets);
    // Here line_nodes keeps the repeats of the joined sequence, unlike in the other constructor;
    // only the lists per set are free of duplicates. surface_nodes is left empty in favour of
    // surface_node_sets.
    line_nodes = sequence;
    detect_Corners(sequence);
    for (const NodeList& set : line_sets) line_node_sets.push_back(drop_Duplicates(set));
    for (const NodeList& set : surface_sets) surface_node_sets.push_back(drop_Duplicates(set));
    volume_nodes = drop_Duplicates(volume);
}

MeshRegularBasis::MeshRegularBasis(int id, const NodeList& lines, const NodeList& surfaces, const NodeList& volume,
                                   OutputBasis* writer)
    : ProblemBasis(id), output(writer), domain(nullptr), masterjob(false) {
    // The corners must be found in the list as given. After drop_Duplicates no node occurs twice
    // and no corner would be left.
    detect_Corners(lines);
    line_nodes = drop_Duplicates(lines);
    surface_nodes = drop_Duplicates(surfaces);
    volume_nodes = drop_Duplicates(volume);
}

MeshRegularBasis::~MeshRegularBasis() {}

void MeshRegularBasis::refuse_Solid_Elements(const char* heading) const {
    for (ElementBasis* element : domain->get_Elements()) {
        const int type = element->get_Element_Type();
        // Elements of other types pass; the first solid one ends the run.
        if (type != 0 && type != 1 && type != 2) continue;  // hexahedron, tetrahedron, pentahedron
        OLVEX_FAIL_LINES(
            heading,
            olvex_log::format("EL-REGULARIZATION %i: element %i of EL-DOMAIN %i is a solid element; MSR regularization",
                              ID, element->get_ID(), domain->get_ID()),
            "of solid meshes is not available (solid elements have no element regularization stiffness). Exit!");
    }
}

void MeshRegularBasis::refuse_Mixed_Orientation(const char* where) {
    // The check is made once. Without a domain it returns before the flag is set, so a later call
    // can still make it.
    if (orientation_judged || !domain) return;
    orientation_judged = true;
    std::unordered_set<const Node*> held;
    // Both forms of the lists are collected, single lists and lists per set, since each
    // constructor fills only some of them. The set absorbs nodes that occur in several.
    for (const NodeList* list : {&corner_nodes, &line_nodes, &surface_nodes, &volume_nodes})
        held.insert(list->begin(), list->end());
    for (const std::vector<NodeList>* sets : {&line_node_sets, &surface_node_sets})
        for (const NodeList& set : *sets) held.insert(set.begin(), set.end());
    std::vector<ElementBasis*> elements;
    for (ElementBasis* element : domain->get_Elements()) {
        if (!is_Oriented_Surface_Element(element)) continue;
        for (const Node* node : element->get_Nodes())
            if (held.count(node)) {
                // One held node is enough to take the element in; leaving the loop keeps it from
                // being added once per node.
                elements.push_back(element);
                break;
            }
    }
    // The regularization takes the surface normal at its surface nodes only:
    // a pair folding back on itself elsewhere (a cushion's rim of line
    // nodes) is sound.
    std::unordered_set<const Node*> surface(surface_nodes.begin(), surface_nodes.end());
    for (const NodeList& set : surface_node_sets) surface.insert(set.begin(), set.end());
    // Captures the local set by reference, so it is valid only within this call.
    const DirectorTaken on_surface = [&surface](const Node* node) { return surface.count(node) > 0; };
    if (const OrientationFault fault = find_Mixed_Orientation(elements, OrientationRule::Directors, on_surface))
        OLVEX_FAIL_LINES(mixed_Orientation_Lines(
            where, fault,
            olvex_log::format("EL-REGULARIZATION %d takes the surface normal at each node from the node order of the "
                              "membrane and shell elements holding it.",
                              ID)));
}

void MeshRegularBasis::detect_Corners(const NodeList& line_sequence) {
    // A node is a corner when the same ID occurs again later in the sequence,
    // that is when its ID occurs at least twice.
    std::unordered_map<int, int> occurrences;
    // Counting the whole sequence first lets the second pass recognize a corner at its first
    // occurrence.
    for (const Node* node : line_sequence) ++occurrences[node->get_ID()];
    corner_nodes.clear();
    corner_set.clear();
    line_set.clear();
    for (Node* node : line_sequence) {
        line_set.insert(node);
        // The insert succeeds only the first time, so each corner is listed once in order of
        // appearance: 1, 2, 3, 3, 4, 1 gives 1, 3. Corners remain in line_set as well.
        if (occurrences[node->get_ID()] > 1 && corner_set.insert(node).second) corner_nodes.push_back(node);
    }
}

MeshRegularBasis::NodeList MeshRegularBasis::join(const std::vector<NodeList>& sets) {
    NodeList all;
    for (const NodeList& set : sets) all.insert(all.end(), set.begin(), set.end());
    return all;
}

MeshRegularBasis::NodeList MeshRegularBasis::drop_Duplicates(const NodeList& nodes) {
    NodeList out;
    out.reserve(nodes.size());
    std::unordered_set<const Node*> seen;
    for (Node* node : nodes)
        if (seen.insert(node).second) out.push_back(node);
    return out;
}

MeshRegularBasis::Vector3 MeshRegularBasis::current_Position(const Node* node) {
    Vector3 p;
    p(0) = node->get_X();
    p(1) = node->get_Y();
    p(2) = node->get_Z();
    const auto& vectors = node->get_Node_Vectors();
    // GEOM_UPD is a shift on top of the stored coordinates. A node without it is at its
    // coordinates, and a vector with fewer than three components shifts only those it has.
    auto it = vectors.find(GEOM_UPD);
    if (it != vectors.end())
        for (size_t i = 0; i < 3 && i < it->second.size(); ++i) p(i) += it->second(i);
    return p;
}

void MeshRegularBasis::solve_Yourself() {
    rInfo("%s", "");
    rInfo("#############################################");
    rInfo("#   RUNNING MASTERJOB MESH REGULARIZATION   #");
    rInfo("#############################################");
    rInfo("%s", "");
    // Set before perform_Mesh_Regularization, so the flag already holds while that runs; both
    // constructors start with false.
    masterjob = true;
    // A missing output block only skips the writing; the regularization itself still runs, and
    // write_design_update then gives a warning.
    if (output) write_Configuration(domain->get_Nodes(), domain->get_Elements(), kNodeGeometry, kElementTopology, 0,
                                    output);
    perform_Mesh_Regularization();
    write_design_update(999999, "Regularization result", "Regularization step");
    rInfo("%s", "");
    rInfo("############################################");
    rInfo("#  MASTERJOB MESH REGULARIZATION FINISHED  #");
    rInfo("############################################");
    rInfo("%s", "");
}

void MeshRegularBasis::write_design_update(int step, const std::string& result_name, const std::string& step_name) {
    if (!output) {
        rWarning(" MeshRegularBasis: no output possible as no output object defined.");
        return;
    }
    // Asked before the loop, so neither records nor a flush are made when design updates are not
    // wanted.
    if (!output->output_Necessary(OutputDataType::DESIGN_UPDATES)) return;
    for (Node* node : domain->get_Nodes()) {
        // Declared inside the loop, so no node can take over values of the one before. Nodes
        // without GEOM_UPD are written with zeros, which gives every domain node a record.
        Node::Vector v;
        std::vector<double> values(3, 0.0);
        if (node->get_Node_Vector(GEOM_UPD, v))
            for (size_t i = 0; i < 3 && i < v.size(); ++i) values[i] = v(i);
        output->write_Node_Output(step, node->get_ID(), values, OutputDataType::DESIGN_UPDATES, result_name,
                                  step_name);
    }
    output->write_Output_Files();
}
