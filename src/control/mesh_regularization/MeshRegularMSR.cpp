/*
 * Regularizes a membrane or shell mesh by solving, step by step, a linear system assembled from
 * the elements' regularization contributions, with the nodes' translations as unknowns. The
 * constructor finds the neighbours along the lines and hands each element its template data. A run
 * replaces the supports on the DOFs by conditions of its own and numbers the equations, then
 * repeats clear, assemble, solve, store and write. Node vector 0 collects the moves of the steps.
 * At the end the supports of the first load case and a fresh numbering are put back, so that a
 * surrounding problem can use the same DOFs again.
 */
#include "control/mesh_regularization/MeshRegularMSR.h"

#include "Timing.h"
#include "control/Domain.h"
#include "control/Part.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcDirection.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "math/MathTools.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalSparseMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "math/solver/SolverLinBasis.h"
#include "output/InputNames.h"
#include "output/LogSinks.h"
#include "output/OutputBasis.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <fstream>
#include <unordered_map>
#include <unordered_set>

namespace ublas = boost::numeric::ublas;
using Vector3 = MeshRegularBasis::Vector3;
using NodeList = MeshRegularBasis::NodeList;

namespace {

// Both names are relative, so the files are looked for in the working directory of the run. Each
// file is optional.
const char* kTemplateFile = "initial_template.msh";
const char* kPatchFile = "patch.txt";
// An absolute threshold below which a length or a vector counts as zero; it does not scale with
// the size of the model.
const double kEps = 2.220446049250313e-16;  // 2^-52
const std::vector<int> kTranslations = {DISP_X, DISP_Y, DISP_Z};

double distance(const Node* a, const Node* b) {
    const double dx = a->get_X() - b->get_X(), dy = a->get_Y() - b->get_Y(), dz = a->get_Z() - b->get_Z();
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Callers compare the result with kEps before they divide by it, or rely on an earlier check that
// did.
double norm(const Vector3& v) { return std::sqrt(v(0) * v(0) + v(1) * v(1) + v(2) * v(2)); }

// Leaves out the geometry update, so the chord directions come from the reference shape, whatever
// moves node vector 0 already holds.
Vector3 reference(const Node* n) {
    Vector3 p;
    p(0) = n->get_X();
    p(1) = n->get_Y();
    p(2) = n->get_Z();
    return p;
}

// A decimal integer read from the start of the token (optional sign, then
// digits); 0 when the token does not start with a number.
int leading_Int(const std::string& token) { return static_cast<int>(std::strtol(token.c_str(), nullptr, 10)); }
// Like leading_Int, gives 0.0 for a token that does not start with a number, so a stray word in a
// file becomes a value and not an error.
double leading_Real(const std::string& token) { return std::strtod(token.c_str(), nullptr); }

// The candidate nearest to v (reference coordinates); the first wins a tie.
Node* nearest(const Node* v, const NodeList& candidates) {
    // The list must not be empty, since its front is read at once; the callers skip elements
    // without candidates.
    Node* best = candidates.front();
    double best_distance = distance(v, best);
    for (Node* candidate : candidates) {
        const double d = distance(v, candidate);
        if (d < best_distance) {
            best_distance = d;
            best = candidate;
        }
    }
    return best;
}

// DISP_X can stand for all three translations because define_Regularization_System holds them
// together or not at all. A node without that DOF counts as not free, so it gets no surface or
// line condition.
bool translation_Free(Node* node) {
    Dof* dof = node->find_Dof(DISP_X);
    return dof && !dof->has_BCDirichlet();
}

// Attaches the condition to the listed DOFs of the node (those it holds).
void attach(BcDirichletBasis* condition, Node* node, const std::vector<int>& types) {
    // The maker text is set before the condition is put on the first DOF. A type that the node
    // does not have is passed over, so one list of types serves membrane and shell nodes alike.
    condition->set_Maker("the mesh regularization");
    for (int type : types)
        if (Dof* dof = node->find_Dof(type)) dof->activate_BCDirichlet(condition, node->get_ID());
}

}  // namespace

// The line sets are joined with their duplicates, because a node that occurs more than once is
// what marks a corner. The base class gets no writer; the results written here go through
// msr_output.
MeshRegularMSR::MeshRegularMSR(int id, const std::vector<NodeList>& line_sets, const NodeList& surfaces,
                               const NodeList& volume, int steps, double tolerance, Domain* mesh,
                               const std::vector<CompCase*>& cases, SolverLinBasis* linear_solver,
                               OutputBasis* writer, int template_kind)
    : MeshRegularBasis(id, join(line_sets), surfaces, volume, nullptr),
      nmb_steps(steps),
      step_counter(0),
      rel_tolerance(tolerance),
      solver(linear_solver),
      comp_cases(cases),
      matrix(nullptr),
      template_type(template_kind),
      msr_output(writer) {
    // The domain has to be set before the check for solid elements, which looks through it.
    domain = mesh;
    refuse_Solid_Elements("Error in MeshRegularMSR::MeshRegularMSR:");
    for (const NodeList& set : line_sets) line_node_sets.push_back(drop_Duplicates(set));

    // Without surface nodes, every node that is no line node is one.
    if (surface_nodes.empty())
        for (Node* node : domain->get_Nodes())
            if (!is_Line_Node(node)) surface_nodes.push_back(node);

    // Which line sets hold each line node: the sets that hold v are its own line.
    std::vector<std::unordered_set<const Node*>> set_members;
    // Maps a line node to the indices of the sets that hold it, so that the loop below can tell
    // v's own line from other lines that pass through the same element.
    std::unordered_map<const Node*, std::vector<size_t>> sets_holding;
    for (const NodeList& set : line_node_sets) {
        set_members.emplace_back(set.begin(), set.end());
        for (const Node* node : set) sets_holding[node].push_back(set_members.size() - 1);
    }

    line_neighbours.assign(line_nodes.size(), NodeList());
    own_line_neighbours.assign(line_nodes.size(), NodeList());
    for (size_t k = 0; k < line_nodes.size(); ++k) {
        Node* v = line_nodes[k];
        // Corners keep empty neighbour lists, and define_Regularization_System reads an empty list
        // as a node without a line to move along.
        if (is_Corner(v)) continue;
        const std::vector<size_t>& own_sets = sets_holding[v];
        auto on_Own_Line = [&](const Node* node) {
            for (size_t s : own_sets)
                if (set_members[s].count(node)) return true;
            return false;
        };
        const std::vector<ElementBasis*> elements = v->get_Neighbour_Elems(1);
        std::vector<NodeList> candidates(elements.size()), own_candidates(elements.size());
        int with_candidates = 0;
        for (size_t e = 0; e < elements.size(); ++e) {
            Node* corner = nullptr;
            Node* own_corner = nullptr;
            for (Node* node : elements[e]->get_Nodes()) {
                // With several corners in one element the last one in its node order is kept. The
                // second test accepts a corner only if it lies on v's own line.
                if (is_Corner(node)) corner = node;
                if (is_Corner(node) && on_Own_Line(node)) own_corner = node;
                if (node != v && is_Line_Node(node)) candidates[e].push_back(node);
                if (node != v && on_Own_Line(node)) own_candidates[e].push_back(node);
            }
            // An element at a corner steers the node towards that corner.
            if (corner) candidates[e] = NodeList{corner};
            if (own_corner) own_candidates[e] = NodeList{own_corner};
            if (!candidates[e].empty()) ++with_candidates;
        }
        // The line direction is taken from the neighbours on v's own line:
        // in a corner triangle a node of the adjacent side is a line node
        // too, and a direction towards it would pull v off its side.
        NodeList& own = own_line_neighbours[k];
        // Neighbouring elements often share a line node, so each node is entered once. Two
        // elements that both offer A leave just A, and v then counts as having fewer than two
        // neighbours.
        for (size_t e = 0; e < elements.size(); ++e) {
            if (own_candidates[e].empty()) continue;
            Node* best = nearest(v, own_candidates[e]);
            if (std::find(own.begin(), own.end(), best) == own.end()) own.push_back(best);
        }
        if (with_candidates > 2) {
            rWarning("MeshRegularLaplace: > 2 neighboring elements with line nodes found!");
            if (own.size() >= 2)
                rWarning("MeshRegularMSR: node %i of EL-REGULARIZATION %i lies in elements with nodes of other "
                         "lines; it moves along its own line set, in the direction its neighbours %i and %i on "
                         "that line give.",
                         v->get_ID(), ID, own[0]->get_ID(), own[1]->get_ID());
            else
                rWarning("MeshRegularMSR: node %i of EL-REGULARIZATION %i lies in elements with nodes of other "
                         "lines and has fewer than two neighbours on its own line set; it is held.",
                         v->get_ID(), ID);
        }
        for (size_t e = 0; e < elements.size(); ++e) {
            if (candidates[e].empty()) {
                rWarning("MeshRegularMSR: Node %i", v->get_ID());
                rWarning("MeshRegularMSR: no potential neig. node found for neig. elem!");
                continue;
            }
            // Duplicates stay in this list, one entry for each element with candidates, unlike in
            // own_line_neighbours.
            line_neighbours[k].push_back(nearest(v, candidates[e]));
        }
    }

    std::unordered_set<const Node*> in_surface(surface_nodes.begin(), surface_nodes.end());
    for (Node* v : surface_nodes) {
        if (is_Line_Node(v)) continue;
        for (ElementBasis* element : v->get_Neighbour_Elems(1)) {
            bool has_other = false;
            // Looks for at least one other line or surface node in each adjoining element. A miss
            // is only reported; the node stays in the list.
            for (Node* node : element->get_Nodes())
                if (node != v && (is_Line_Node(node) || in_surface.count(node))) has_other = true;
            if (!has_other) rWarning("MeshRegularLaplace: Node %i has no neighbors in surface set!", v->get_ID());
        }
    }

    for (Node* v : volume_nodes) {
        rWarning("MeshRegularLaplace: Please debug!");
        for (ElementBasis* element : v->get_Neighbour_Elems(1)) rDebug("nelem_id: %i", element->get_ID());
    }

    set_Up_Element_Regularizations();
    step_counter = 0;
}

// Frees what define_Regularization_System created. The domain, the solver, the load cases and the
// writer are not deleted here.
MeshRegularMSR::~MeshRegularMSR() { release_System(); }

void MeshRegularMSR::set_Up_Element_Regularizations() {
    std::map<int, std::array<double, 3>> coords;
    std::ifstream in(kTemplateFile);
    const bool have_template = static_cast<bool>(in);
    if (have_template) read_Template(in, kTemplateFile, coords);
    for (ElementBasis* element : domain->get_Elements()) {
        // Without a template file the matrix stays empty. With one it has three rows and a column
        // for each node in the element's own order, so column j belongs to nodes[j].
        ElementBasis::Matrix params;
        if (have_template) {
            const std::vector<Node*>& nodes = element->get_Nodes();
            params = ublas::zero_matrix<double>(3, nodes.size());
            for (size_t j = 0; j < nodes.size(); ++j) {
                auto it = coords.find(nodes[j]->get_ID());
                if (it == coords.end()) continue;  // a node missing from the file gets 0.0
                for (size_t r = 0; r < 3; ++r) params(r, j) = it->second[r];
            }
        }
        element->set_Regularization(template_type, params);
    }
}

void MeshRegularMSR::read_Template(std::istream& in, const std::string& file_name,
                                   std::map<int, std::array<double, 3>>& coords) {
    // Skips everything up to the word Coordinates, then reads records of an ID and three reals
    // until End. The text "Coordinates 7 0.0 1.5 0.0 End" stores (0.0, 1.5, 0.0) under node 7.
    std::string token;
    bool found = false;
    while (in >> token)
        if (token == "Coordinates") {
            found = true;
            break;
        }
    if (!found) {
        rWarning("MeshRegularMSR: template file \"%s\" holds no \"Coordinates\"; no template coordinates read.",
                 file_name.c_str());
        return;
    }
    while (true) {
        if (!(in >> token)) break;
        // End is recognised only where an ID is due; within a record it would be read as the
        // number 0.0.
        if (token == "End") return;
        const int id = leading_Int(token);
        std::array<double, 3> xyz{{0.0, 0.0, 0.0}};
        bool complete = true;
        for (double& c : xyz) {
            std::string value;
            if (!(in >> value)) {
                complete = false;
                break;
            }
            c = leading_Real(value);
        }
        // A record cut off by the end of the file is dropped whole, so no node gets a half-read
        // position. The warning after the loop then reports the missing End.
        if (!complete) break;
        // A later record for the same ID replaces the earlier one.
        coords[id] = xyz;
    }
    rWarning("MeshRegularMSR: template file \"%s\" ends before its \"End\"; the records read are used.",
             file_name.c_str());
}

// IDs are appended, so the caller has to empty the list first if it wants only those of this file.
// The text "4 9 12 End" adds 4, 9 and 12.
void MeshRegularMSR::read_Patch(std::istream& in, const std::string& file_name, std::vector<int>& ids) {
    std::string token;
    while (in >> token) {
        if (token == "End") return;
        ids.push_back(leading_Int(token));
    }
    rWarning("MeshRegularMSR: patch file \"%s\" ends before its \"End\"; the node IDs read are kept.",
             file_name.c_str());
}

void MeshRegularMSR::perform_Mesh_Regularization() {
    // The check comes before any condition is touched, so a refused mesh leaves the load case's
    // supports as they were.
    refuse_Mixed_Orientation("MeshRegularMSR::perform_Mesh_Regularization");
    rInfo("MeshRegularMSR::perform_Mesh_Regularization.");
    rInfo(" ");
    // The conditions, the numbering and the matrix are set up once and serve all steps; within the
    // loop only the values are cleared and refilled.
    define_Regularization_System();
    while (step_counter < nmb_steps) {
        ++step_counter;
        clear_Regularization_System();
        compute_Stiffness_RHS();
        solve_Regularization_System();
        // The store has to come before the write, because the write reads node vector 0 and not
        // the solution vector.
        store_Regularization_Displacements();
        write_Regularization_Results();
        move_patch();
    }
    // Undoes the conditions and the numbering of this run. The condition objects themselves live
    // on until release_System deletes them.
    reset_Equation_System();
    rInfo("MeshRegularMSR: Mesh Regularization finished!");
    rInfo(" ");
}

void MeshRegularMSR::release_System() {
    // A condition on a node outside the domain is not taken off by the
    // reset: no DOF may keep a released condition.
    for (BcDirichletBasis* condition : conditions) {
        // Each DOF is told to let go of the condition before it is deleted; otherwise it would
        // keep a pointer to freed memory.
        for (Node* node : condition->get_Nodes())
            for (const auto& entry : node->get_Dofs()) entry.second->deactivate_BCDirichlet(condition);
        delete condition;
    }
    conditions.clear();
    delete matrix;
    // The pointer is nulled and the lists are emptied, so a second call, as from the destructor
    // after a new definition, deletes nothing twice.
    matrix = nullptr;
    for (GlobalVectorBasis* v : rhs) delete v;
    rhs.clear();
    for (GlobalVectorBasis* v : solutions) delete v;
    solutions.clear();
}

void MeshRegularMSR::define_Regularization_System() {
    // The previous call's conditions were taken off every DOF by its reset.
    release_System();
    std::string name = input_names::name_Of(static_cast<const MeshRegularBasis*>(this), "EL-REGULARIZATION", get_ID());
    if (name.empty()) name = "EL-REGULARIZATION " + std::to_string(get_ID());
    comp_cases[0]->warn_Prescribed_Values_Not_Applied("Warning in MeshRegularMSR::define_Regularization_System:",
                                                      "the mesh regularization " + name,
                                                      "it keeps every node its load case holds where it is.");
    // Takes the supports of the first load case off and puts them on again before the loop below
    // asks each DOF whether it is held.
    comp_cases[0]->deactivate_BCDirichlet();
    comp_cases[0]->activate_BCDirichlet();

    const NodeList& nodes = domain->get_Nodes();
    for (Node* node : nodes) {
        std::vector<int> held;
        bool supported = false;
        for (const auto& entry : node->get_Dofs()) {
            // DOFs other than the translations, such as rotations, are held at every node, because
            // this system solves for translations only.
            if (entry.first != DISP_X && entry.first != DISP_Y && entry.first != DISP_Z) held.push_back(entry.first);
            // A condition on one DOF is enough to hold all three translations. A node supported in
            // DISP_Z alone is thus fixed in DISP_X and DISP_Y as well.
            if (entry.second->has_BCDirichlet()) supported = true;
        }
        if (supported) held.insert(held.begin(), kTranslations.begin(), kTranslations.end());
        // The list of held types is complete before the old conditions are taken off below; after
        // that the support could no longer be seen.
        BcDirichletBasis* condition = new BcDirichletSpcZero(node, held);
        conditions.push_back(condition);
        // The numbering is cleared while the old condition is still attached,
        // so a condition that numbers unknowns of its own forgets them too.
        for (const auto& entry : node->get_Dofs()) {
            entry.second->reset_Equation_Nr();
            entry.second->deactivate_BCDirichlet();
        }
        attach(condition, node, held);
    }

    for (Node* node : surface_nodes) {
        // Nodes held by the loop above are passed over, so their supports win over the surface
        // condition.
        if (!translation_Free(node)) continue;
        BcDirichletBasis* condition =
            new BcDirichletSpcDirection(node, kTranslations, std::vector<Vector3>(), true, false);
        conditions.push_back(condition);
        attach(condition, node, kTranslations);
    }

    for (size_t k = 0; k < line_nodes.size(); ++k) {
        Node* v = line_nodes[k];
        // A node that already has a condition on its translations keeps it, whether it came from a
        // support or from the surface loop.
        if (!translation_Free(v)) continue;
        const NodeList& neighbours = own_line_neighbours[k];
        // Corner nodes, and line nodes without two distinct neighbours on
        // their own line or with no usable boundary normal, have no line to
        // move along: held.
        Vector3 b = ublas::zero_vector<double>(3);
        if (neighbours.size() >= 2) b = compute_Boundary_Normal(v, neighbours[0], neighbours[1]);
        BcDirichletBasis* condition = nullptr;
        if (norm(b) > kEps) {
            // Held: the in-plane normal b and the director turned square to
            // the chord, so that the one free direction is the chord itself.
            Vector3 t = reference(neighbours[0]) - reference(neighbours[1]);
            // This division cannot be by zero: b is non-zero only if compute_Boundary_Normal found
            // the same chord longer than kEps.
            t /= norm(t);
            condition = new BcDirichletSpcDirection(
                v, kTranslations, std::vector<Vector3>{b, surface_Normal_Across(v, t)}, false, false);
        }
        else
            condition = new BcDirichletSpcZero(v, kTranslations);
        conditions.push_back(condition);
        attach(condition, v, kTranslations);
    }

    // The conditions are attached first, then the equations are ordered and counted, and only then
    // are the vectors and the matrix created. Changing a condition after this point would call for
    // a new count.
    solver->reorder_Bandwith(nodes, domain->get_Elements());
    solver->count_Equations(domain);
    // One solution and one right-hand side are created for each load case, but the steps fill and
    // solve only index 0.
    solutions = solver->create_Vectors(static_cast<int>(comp_cases.size()));
    for (GlobalVectorBasis* solution : solutions) domain->store_Dof_Results(*solution, DISP);
    matrix = solver->create_GlobalSparseMatrix(domain);
    rhs = solver->create_Vectors(static_cast<int>(comp_cases.size()));
}

// Returns the unit vector square to both the chord and the surface normal, or zero when the chord
// or the normal is degenerate. For a chord along x and a director along z it is (0,-1,0).
Vector3 MeshRegularMSR::compute_Boundary_Normal(Node* v, Node* a, Node* b) {
    // The line at v runs along the chord from b to a, its two neighbours on
    // it: a move along the chord keeps v on a straight line and in the plane
    // of a plane curve through a, v and b.
    Vector3 t = reference(a) - reference(b);
    const double lt = norm(t);
    if (!(lt > kEps)) return ublas::zero_vector<double>(3);
    t /= lt;
    const Vector3 n = surface_Normal_Across(v, t);
    if (!(norm(n) > kEps)) return ublas::zero_vector<double>(3);
    // Both factors are unit vectors square to each other, so the product has length 1 up to
    // rounding.
    Vector3 g = cross_product(t, n);
    const double lg = norm(g);
    if (lg > kEps) g /= lg;
    return g;
}

// Removes from the director its part along t, which must have unit length. With a director of
// (0.6,0,0.8) and t = (1,0,0), the rest (0,0,0.8) is scaled to (0,0,1). A director parallel to t
// leaves nothing, and zero is returned.
Vector3 MeshRegularMSR::surface_Normal_Across(Node* v, const Vector3& t) {
    Vector3 n = v->get_Director();
    n -= inner_prod(n, t) * t;
    const double ln = norm(n);
    if (!(ln > kEps)) return ublas::zero_vector<double>(3);
    return n / ln;
}

// The elements add their shares to the matrix and the right-hand side, so values left from the
// step before would be counted again.
void MeshRegularMSR::clear_Regularization_System() {
    solutions[0]->set_All_Values(0.0);
    matrix->set_All_Values(0.0);
    rhs[0]->set_All_Values(0.0);
}

void MeshRegularMSR::compute_Stiffness_RHS() {
    rDebug("MeshRegularMSR:: starting assembly of regularization stiffness matrix (%i DOF).", matrix->get_NRows());
    matrix->set_All_Values(0.0);
    // Each element puts its share into both the matrix and the right-hand side in the same call.
    // finalize follows once all elements are in and before the solver uses the matrix.
    for (ElementBasis* element : domain->get_Elements()) element->calc_And_Ass_Regularization(*matrix, *rhs[0]);
    matrix->finalize();
}

void MeshRegularMSR::solve_Regularization_System() { solver->solve_EQ_System(rhs[0], solutions[0], matrix); }

void MeshRegularMSR::solve_Regularization_System_Direct() { solve_Regularization_System(); }

void MeshRegularMSR::store_Regularization_Displacements() {
    for (Node* node : domain->get_Nodes()) {
        Node::Vector u;
        // Reads the three translations of this step from the solution vector. They are added to
        // node vector 0, so it holds the total over the steps and not the last increment.
        node->extract_Dof_Results(*solutions[0], kTranslations, u, DISP);
        node->add_Node_Vector(GEOM_UPD, u);
    }
}

void MeshRegularMSR::write_Regularization_Results() {
    // The counter is raised before the solve, so the first step is written as step 0. The values
    // are the total moves so far.
    write_Node_Vectors(step_counter - 1, domain->get_Nodes(), OutputDataType::DOF_RESULTS, "Displacement_regul",
                       "Load Case", msr_output);
}

// The conditions of this run come off every domain DOF before the supports go back on, and the
// recount follows last, so that the numbering matches the restored supports.
void MeshRegularMSR::reset_Equation_System() {
    for (Node* node : domain->get_Nodes())
        for (const auto& entry : node->get_Dofs()) {
            entry.second->reset_Equation_Nr();
            entry.second->deactivate_BCDirichlet();
        }
    comp_cases[0]->activate_BCDirichlet();
    solver->reorder_Bandwith(domain->get_Nodes(), domain->get_Elements());
    solver->count_Equations(domain);
}

void MeshRegularMSR::move_patch() {
    rInfo("MeshRegularMSR: start disturb of the geometry");
    const double start = get_clock_seconds();
    std::ifstream in(kPatchFile);
    // When the file can be opened its IDs replace the stored ones; otherwise the list stays as it
    // was. The file is opened anew after each step.
    if (in) {
        patch_node_ids.clear();
        read_Patch(in, kPatchFile, patch_node_ids);
    }
    rInfo("MeshRegularMSR: ... done in %f seconds.", get_elapsed_seconds(start));
    rInfo(" ");
}

void MeshRegularMSR::disturb() {
    rInfo("MeshRegularMSR: start disturb of the geometry");
    const double start = get_clock_seconds();
    // Seeded with the time, so the coordinates differ from run to run.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    for (Node* node : domain->get_Nodes()) {
        const int u = std::rand() % 10;
        // Lies between 0.025 and 0.25. For u = 4 it is 0.125, which makes d equal to (0.25, 0.375,
        // 0.025).
        const double v = (u + 1) / 10.0 * 0.25;
        const double d[3] = {2.0 * v, 3.0 * v, v / 5.0};
        double xyz[3] = {node->get_X(), node->get_Y(), node->get_Z()};
        for (int t = DISP_X; t <= DISP_Z; ++t) {
            Dof* dof = node->find_Dof(t);
            if (!dof) continue;
            std::vector<int> eqns;
            std::vector<double> weights;
            dof->get_Eqn_Nr_And_Weight(eqns, weights);
            // The DOF types serve as indices into xyz, so DISP_X to DISP_Z have to be 0 to 2. A
            // DOF that reports no weights keeps its coordinate.
            for (size_t k = 0; k < weights.size() && k < 3; ++k) xyz[t] += weights[k] * d[k];
        }
        // Overwrites the coordinates themselves and leaves node vector 0 alone, so the mesh
        // written next shows the new positions.
        node->set_Coords(xyz[0], xyz[1], xyz[2]);
    }
    write_Mesh();
    rInfo("MeshRegularMSR: ... done in %f seconds.", get_elapsed_seconds(start));
    rInfo(" ");
}

void MeshRegularMSR::write_Mesh() {
    write_Configuration(domain->get_Nodes(), domain->get_Elements(), OutputDataType::MESH_NODES,
                        OutputDataType::MESH_NODES, msr_output);
}

// Writes the coordinates without the geometry update. The writer must not be null, as it is asked
// at once whether this type of data is wanted.
void MeshRegularMSR::write_Configuration(const NodeList& nodes, const std::vector<ElementBasis*>& elements,
                                         int node_data_type, int element_data_type, OutputBasis* writer) {
    if (!writer->output_Necessary(node_data_type)) return;
    for (Node* node : nodes)
        writer->write_Node_Geometry(node->get_ID(), {node->get_X(), node->get_Y(), node->get_Z()}, 0, node_data_type);
    for (ElementBasis* element : elements) {
        Part* part = element->get_Part();
        // An element without a part is written with an empty part name and part ID 0.
        writer->write_Element_Topology(element->get_ID(), element->get_Node_IDs(), part ? part->get_Name() : "",
                                       part ? part->get_ID() : 0, element->get_Discretization_Type(),
                                       element_data_type);
    }
    writer->write_Output_Files();
}

void MeshRegularMSR::write_Node_Vectors(int step, const NodeList& nodes, int data_type, const std::string& result_name,
                                        const std::string& step_name, OutputBasis* writer) {
    if (!writer->output_Necessary(data_type)) return;
    for (Node* node : nodes) {
        Node::Vector v;
        std::vector<double> values(3, 0.0);
        // A node without a geometry update is written as zeros, so the result covers every node of
        // the list.
        if (node->get_Node_Vector(GEOM_UPD, v))
            for (size_t i = 0; i < 3 && i < v.size(); ++i) values[i] = v(i);
        writer->write_Node_Output(step, node->get_ID(), values, data_type, result_name, step_name);
    }
    writer->write_Output_Files();
}

// Writes the translations held in the given solution vector, where write_Node_Vectors writes the
// total kept at the nodes.
void MeshRegularMSR::write_Dof_Vectors(int step, const NodeList& nodes, GlobalVectorBasis* values, int data_type,
                                       const std::string& result_name, const std::string& step_name,
                                       OutputBasis* writer) {
    if (!writer->output_Necessary(data_type)) return;
    for (Node* node : nodes) {
        Node::Vector u;
        node->extract_Dof_Results(*values, kTranslations, u, DISP);
        writer->write_Node_Output(step, node->get_ID(), std::vector<double>{u(0), u(1), u(2)}, data_type,
                                  result_name, step_name);
    }
    writer->write_Output_Files();
}
