/*
 * Expresses the translations of dependent nodes through the translations and rotations of one
 * master node. Activation gives the master its DOFs, ties the dependent ones and refuses looped
 * chains of bodies. Numbering, storing and assembling are passed on to the master, so the
 * condition keeps no equation number of its own. Equations for a dependent DOF come from its lever
 * arm with small-rotation weights, while stored results are read back with finite rotations. The
 * map from DOF to dependent node links the two sides and has to be filled before a DOF is looked
 * up.
 */
#include "fem_kernel/bound_con/dirichlet/BcDirichletRbe.h"

#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "output/LogSinks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>

namespace {

// The order matters: get_Result_For_Dof reads translations from positions 0 to 2 and rotations
// from positions 3 to 5 of a result vector requested with this list.
const std::vector<int> MASTER_DOF_TYPES = {DISP_X, DISP_Y, DISP_Z, ROT_X, ROT_Y, ROT_Z};

}  // namespace

// Without a given master, a node with ID 0 is created at the mean position of the dependent nodes:
// nodes at x = 0, 3 and 6 put it at x = 3. That mean needs at least one dependent node, hence the
// failure on an empty list. A given master is accepted with an empty list.
BcDirichletRbe::BcDirichletRbe(const std::vector<int>& types, const std::vector<Node*>& dependents, Node* given_master)
    : master(given_master), dof_types(types), dependent_nodes(dependents), own_master(false) {
    if (!master) {
        if (dependent_nodes.empty()) {
            OLVEX_FAIL_LINES("Error in BcDirichletRbe::BcDirichletRbe:",
                             "Rigid body element without master node and without dependent nodes! Exit!");
        }
        double c[3] = {0.0, 0.0, 0.0};
        for (const Node* n : dependent_nodes) {
            c[0] += n->get_X();
            c[1] += n->get_Y();
            c[2] += n->get_Z();
        }
        const double count = static_cast<double>(dependent_nodes.size());
        master = new Node(0, c[0] / count, c[1] / count, c[2] / count);
        own_master = true;
    }
    for (const Node* n : dependent_nodes) {
        if (n == master) {
            // Its DOFs would be expressed through themselves.
            OLVEX_FAIL_LINES(
                "Error in BcDirichletRbe::BcDirichletRbe:",
                olvex_log::format("Master node %d is also listed as a dependent node! Exit!", master->get_ID()));
        }
    }
    // Covers only DOFs that exist at construction; activate_For repeats the call for later ones.
    collect_Dependent_Dofs();
}

// The map is keyed by DOF pointer, so repeated calls overwrite existing entries and add new ones
// without duplicates. All DOFs of a dependent node are entered, not just the tied types.
void BcDirichletRbe::collect_Dependent_Dofs() {
    for (Node* n : dependent_nodes)
        for (const auto& entry : n->get_Dofs()) dependent_dofs[entry.second] = n;
}

// Null means that the DOF belongs to no dependent node as of the last collection; callers use this
// to tell dependent DOFs from the master's.
Node* BcDirichletRbe::dependent_Node_Of(Dof* dof) const {
    auto it = dependent_dofs.find(dof);
    return it == dependent_dofs.end() ? nullptr : it->second;
}

// Uses the coordinates the nodes return and points from master to dependent node; the signs in
// calc_Trafo and get_Result_For_Dof rely on this direction.
void BcDirichletRbe::lever_Arm(const Node* dependent, double d[3]) const {
    d[0] = dependent->get_X() - master->get_X();
    d[1] = dependent->get_Y() - master->get_Y();
    d[2] = dependent->get_Z() - master->get_Z();
}

void BcDirichletRbe::make_Dofs() { master->add_Dofs(MASTER_DOF_TYPES); }

int BcDirichletRbe::master_Unknown_Type(std::size_t k) const {
    // The master's unknowns are numbered together, when the first tied DOF
    // is: the k-th is its k-th free DOF in equation order.
    std::vector<const Dof*> unknowns;
    // DOFs held by a condition or without a positive number are no unknowns of the master itself,
    // so counting them would shift k.
    for (const auto& entry : master->get_Dofs())
        if (!entry.second->has_BCDirichlet() && entry.second->get_Eqn_Nr() > 0) unknowns.push_back(entry.second);
    // Sorted by number because the order of the node's DOF container need not match the equation
    // order. Free DOFs with equations 12, 10 and 11 are returned for k = 1, 2 and 0.
    std::sort(unknowns.begin(), unknowns.end(),
              [](const Dof* a, const Dof* b) { return a->get_Eqn_Nr() < b->get_Eqn_Nr(); });
    return k < unknowns.size() ? unknowns[k]->get_Type() : -1;
}

std::string BcDirichletRbe::replaced_Words(std::size_t k) const {
    const int type = master_Unknown_Type(k);
    if (type < 0) return "";
    const int rotations[3] = {ROT_X, ROT_Y, ROT_Z};
    // Only a rotation can be explained here; a translation or a missing unknown yields an empty
    // text.
    const int* rotation = std::find(rotations, rotations + 3, type);
    if (rotation == rotations + 3) return "";
    const std::size_t component = static_cast<std::size_t>(rotation - rotations);

    // A turn theta a of the master moves a tied node by a x d: its tied
    // component along e_t is a . (d x e_t). An axis is free when that is 0
    // for every tied node and DOF type. Tried: the global axes, then each
    // lever arm's direction (tied nodes on one line through the master).
    std::vector<std::array<double, 3>> axes = {{{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}};
    // The longest lever arm makes the tolerance below relative to the size of the body, so the
    // test gives the same answer in metres and millimetres.
    double scale = 0.0;
    for (const Node* n : dependent_nodes) {
        double d[3];
        lever_Arm(n, d);
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        scale = std::max(scale, length);
        // A tied node lying on the master has no direction and is left out, which also avoids a
        // division by zero.
        if (length > 0.0) axes.push_back({{d[0] / length, d[1] / length, d[2] / length}});
    }
    // With all arms zero, or no dependent node, there is no length to measure the movement
    // against.
    if (scale == 0.0) return "";
    auto moves_Tied = [&](const std::array<double, 3>& a) {
        for (const Node* n : dependent_nodes) {
            double d[3];
            lever_Arm(n, d);
            // The cross product a x d, whose components are the displacements per unit turn. For a
            // = (1, 0, 0) and d = (2, 0, 0) it is zero, so a node on the x axis does not resist a
            // turn about x. For a = (0, 0, 1) it is (0, 2, 0), which moves a tied DISP_Y.
            const double m[3] = {a[1] * d[2] - a[2] * d[1], a[2] * d[0] - a[0] * d[2], a[0] * d[1] - a[1] * d[0]};
            // Indexing m by t - DISP_X relies on the three displacement codes being consecutive;
            // other types are ignored.
            for (int t : dof_types)
                if (t >= DISP_X && t <= DISP_Z && std::fabs(m[t - DISP_X]) > 1e-9 * scale) return true;
        }
        return false;
    };
    // The global axes come first in the list, so they are preferred in the message when a lever
    // arm gives an equivalent direction.
    for (const std::array<double, 3>& a : axes) {
        // The unknown at fault must turn about the free axis.
        if (std::fabs(a[component]) < 1e-12 || moves_Tied(a)) continue;
        std::string tied;
        for (std::size_t i = 0; i < dependent_nodes.size(); ++i)
            tied += (i == 0 ? "" : i + 1 == dependent_nodes.size() ? " and " : ", ") +
                    std::to_string(dependent_nodes[i]->get_ID());
        // Adding 0.0 to the axis components turns a negative zero into a plain zero, so the text
        // does not show "-0".
        return olvex_log::format(
            "%s ties node%s %s to master node %d, and a turn of the master about (%g, %g, %g) moves none of the "
            "tied DOFs: %s of node %d is free (tie nodes off that axis, or hold the master's rotation).",
            origin().c_str(), dependent_nodes.size() == 1 ? "" : "s", tied.c_str(), master->get_ID(), a[0] + 0.0,
            a[1] + 0.0, a[2] + 0.0, Dof::type_Name(type), master->get_ID());
    }
    return "";
}

void BcDirichletRbe::activate_For(const CompCase* load_case) {
    make_Dofs();
    // DOFs the dependent nodes received after construction are tied as well.
    collect_Dependent_Dofs();
    // A DOF that the body still holds through its own tie since its
    // deactivation is met again by the same condition: nothing changes, and
    // no warning is due. A DOF that another condition holds now is taken
    // over as usual, with its warning.
    const bool kept = still_tied;
    // Cleared before the ties are renewed, so the exception for kept ties holds for one activation
    // after a deactivation. A further activation without one passes all types on again.
    still_tied = false;
    for (Node* n : dependent_nodes) {
        std::vector<int> types;
        for (int type : dof_types) {
            const Dof* dof = kept ? n->find_Dof(type) : nullptr;
            // A missing DOF, or one now held by another condition, stays in the list; only ties
            // still pointing to this body are dropped.
            if (!dof || dof->get_BCDirichlet() != this) types.push_back(type);
        }
        activate_On_Node(n, types, "Warning in BcDirichletRbe::activate_Yourself:", load_case);
    }
    // Has to follow the loop: a chain that closes through this body's own dependent nodes is
    // visible only once their DOFs refer to it.
    check_Master_Chain();
}

// Follows the chain of masters that are themselves held by rigid bodies. A
// chain that comes back to this rigid body would make numbering and assembly
// recurse without end, so it is refused.
void BcDirichletRbe::check_Master_Chain() const {
    // Starting with this body in the set catches a return to it at once. If this master depends on
    // body B and B's master depends on this body, the walk finds B, then this body again, and
    // fails. Since a repeated holder ends the walk, it cannot run forever.
    std::set<const BcDirichletRbe*> seen{this};
    const Node* node = master;
    while (node) {
        const BcDirichletRbe* holder = nullptr;
        for (const auto& entry : node->get_Dofs()) {
            holder = dynamic_cast<const BcDirichletRbe*>(entry.second->get_BCDirichlet());
            if (holder) break;
        }
        // A master with no DOF held by a rigid body ends the chain.
        if (!holder) return;
        if (!seen.insert(holder).second) {
            OLVEX_FAIL_LINES(
                "Error in BcDirichletRbe::activate_Yourself:",
                olvex_log::format("Rigid body elements are chained in a loop through master node %d! Exit!",
                                  node->get_ID()));
        }
        node = holder->master;
    }
}

// The DOF that asks is irrelevant: whichever tied DOF comes first has the whole master numbered,
// so its translations and rotations are available to the other tied DOFs.
void BcDirichletRbe::set_Equation_Nr(int& counter, Dof*) { master->set_Equation_Nr(counter); }

void BcDirichletRbe::reset_Equation_Nr(Dof*) { master->reset_Equation_Nr(); }

// The weights are those of small rotations; the finite variant is reached only through
// calc_Nonlin_Trafo.
void BcDirichletRbe::get_Eqn_Nr_And_Weight(Dof* dof, std::vector<int>& eqn_nrs, std::vector<double>& weights) {
    const Node* dependent = dependent_Node_Of(dof);
    if (!dependent) {
        OLVEX_FAIL_LINES(
            "Error in BcDirichletRbe::get_Eqn_Nr_And_Weight:",
            olvex_log::format("The DOF belongs to no dependent node of the rigid body element with master node %d.",
                              master->get_ID()));
    }
    double d[3];
    lever_Arm(dependent, d);
    calc_Lin_Trafo(d, dof->get_Type(), eqn_nrs, weights);
}

void BcDirichletRbe::calc_Lin_Trafo(const double d[3], int type, std::vector<int>& eqn_nrs,
                                    std::vector<double>& weights) {
    calc_Trafo(d, type, false, eqn_nrs, weights);
}

void BcDirichletRbe::calc_Nonlin_Trafo(const double d[3], int type, std::vector<int>& eqn_nrs,
                                       std::vector<double>& weights) {
    calc_Trafo(d, type, true, eqn_nrs, weights);
}

// Builds u = u_master + theta x d for one component, as a list of equations with matching weights.
// For DISP_X and d = (0, 2, 3), a free master gives its DISP_X with weight 1, ROT_Y with 3 and
// ROT_Z with -2. The output lists are cleared first, so earlier contents are lost. Types other
// than the three displacements end in a failure.
void BcDirichletRbe::calc_Trafo(const double d[3], int type, bool finite, std::vector<int>& eqn_nrs,
                                std::vector<double>& weights) {
    eqn_nrs.clear();
    weights.clear();
    if (type < DISP_X || type > DISP_Z)
        OLVEX_FAIL_LINES("Error in BcDirichletRbe::calc_Trafo:",
                         "Only translatoric dofs can be coupled via an rigid body.");

    // The translation of the master.
    std::vector<int> e;
    std::vector<double> w;
    // The master's translation may itself depend on several equations, for instance when another
    // rigid body holds it, so the whole list is taken over. For rotations only one equation is
    // accepted.
    master->get_Eqn_Nr_And_Weight(type, e, w);
    eqn_nrs.insert(eqn_nrs.end(), e.begin(), e.end());
    weights.insert(weights.end(), w.begin(), w.end());

    // The two rotations that move the dependent DOF, with their lever-arm factors.
    const double dx = d[0], dy = d[1], dz = d[2];
    // A rotation about the component's own axis does not move it, which leaves two rotations per
    // displacement. The factors are the coefficients of theta x d.
    int rot[2];
    double factor[2];
    switch (type) {
        case DISP_X:
            rot[0] = ROT_Y; factor[0] = dz;
            rot[1] = ROT_Z; factor[1] = -dy;
            break;
        case DISP_Y:
            rot[0] = ROT_X; factor[0] = -dz;
            rot[1] = ROT_Z; factor[1] = dx;
            break;
        default:
            rot[0] = ROT_X; factor[0] = dy;
            rot[1] = ROT_Y; factor[1] = -dx;
            break;
    }
    for (int r = 0; r < 2; ++r) {
        // The finite variant replaces the lever-arm factors by terms built from the master's
        // stored rotation, so it needs a DISP result at both rotations and fails without one.
        if (finite) {
            double theta = 0.0;
            if (!master->get_Dof(rot[r])->get_Result(DISP, theta))
                OLVEX_FAIL_LINES("Error in BcDirichletRbe::calc_Trafo:",
                                 "Displacement result is not (yet) existing at master dof.");
            const double c = std::cos(theta) - 1.0, s = std::sin(theta);
            switch (type) {
                // r = 0 and r = 1 follow the order of rot set above; changing one without the
                // other would pair a rotation with the wrong terms.
                case DISP_X: factor[r] = r == 0 ? c * dx + s * dz : c * dx - s * dy; break;
                case DISP_Y: factor[r] = r == 0 ? c * dy - s * dz : c * dy + s * dx; break;
                default: factor[r] = r == 0 ? c * dz + s * dy : c * dz - s * dx; break;
            }
        }
        master->get_Eqn_Nr_And_Weight(rot[r], e, w);
        // A rotation that reports no equation adds no entry, so the lists can hold fewer than
        // three entries.
        if (e.empty()) continue;
        if (e.size() > 1)
            OLVEX_FAIL_LINES(
                "Error in BcDirichletRbe::calc_Trafo:", "Additional Dirichlet BC at rotatoric RBE master node dofs",
                "that affect more than one equation number are not yet defined.");
        eqn_nrs.push_back(e[0]);
        weights.push_back(w[0] * factor[r]);
    }
}

void BcDirichletRbe::store_Result_For_DOF(GlobalVectorBasis& vec, int key) { master->store_Dof_Results(vec, key); }

// Rebuilds a value from the solution vector using the same equations and weights as assembly, so
// both agree to first order in the rotations. The DOF may be a dependent one or one of the
// master's; any other is refused. The key is not used.
double BcDirichletRbe::extract_Result_For_DOF(Dof* dof, GlobalVectorBasis& vec, int) {
    std::vector<int> e;
    std::vector<double> w;
    if (dependent_Node_Of(dof)) {
        get_Eqn_Nr_And_Weight(dof, e, w);
    } else if (master->get_Dof(dof->get_Type()) == dof) {
        master->get_Eqn_Nr_And_Weight(dof->get_Type(), e, w);
    } else {
        OLVEX_FAIL_LINES("Error in BcDirichletRbe::extract_Result_For_DOF:",
                         "Wanted dof has neither been found at master node of RBE b.c.,", "nor at any dependent node.");
    }
    double value = 0.0;
    for (size_t k = 0; k < e.size(); ++k)
        if (e[k] > 0) value += vec.get_Value_At(e[k] - 1) * w[k];
    return value;
}

BcDirichletBasis* BcDirichletRbe::give_Copy(const std::vector<Node*>&) {
    OLVEX_FAIL_LINES("Error in BcDirichletRbe:", "Function give_Copy not implemented so far! Exit!");
}

// A DOF of the master is answered from the master's own results, and a DOF of neither side returns
// false with the output untouched. A dependent DOF returns true even where the master lacks
// results.
bool BcDirichletRbe::get_Result_For_Dof(Dof* dof, int key, double& out) {
    const Node* dependent = dependent_Node_Of(dof);
    if (!dependent) {
        if (master->get_Dof(dof->get_Type()) == dof) return master->get_Dof_Result(key, dof->get_Type(), out);
        return false;
    }
    Node::Vector r;
    master->get_Dof_Results(key, MASTER_DOF_TYPES, r);  // stops at the first missing result: the rest read 0.0
    double d[3];
    lever_Arm(dependent, d);
    const double ux = r(0), uy = r(1), uz = r(2);
    // One is subtracted from each cosine because the result is a displacement: the unrotated arm
    // must drop out. With zero rotations all these terms vanish and the dependent node moves
    // exactly like the master.
    const double cx = std::cos(r(3)) - 1.0, sx = std::sin(r(3));
    const double cy = std::cos(r(4)) - 1.0, sy = std::sin(r(4));
    const double cz = std::cos(r(5)) - 1.0, sz = std::sin(r(5));
    // The three rotations are applied separately and their displacements added, not multiplied as
    // successive rotations. A quarter turn about z with d = (1, 0, 0) gives -1 in x and +1 in y on
    // top of the master's translation, taking the node from (1, 0) to (0, 1) relative to the
    // master.
    switch (dof->get_Type()) {
        case DISP_X: out = ux + cy * d[0] + sy * d[2] + cz * d[0] - sz * d[1]; break;
        case DISP_Y: out = uy + cx * d[1] - sx * d[2] + sz * d[0] + cz * d[1]; break;
        case DISP_Z: out = uz + sx * d[1] + cx * d[2] - sy * d[0] + cy * d[2]; break;
        default:
            OLVEX_FAIL_LINES("Error in BcDirichletRbe::get_Result_For_Dof:",
                             "Only translatoric dofs can be coupled via a rigid body so far.");
    }
    return true;
}

// Only the master's values enter the vector, as the dependent DOFs have no equations of their own.
void BcDirichletRbe::assemble_DOF_Results_2_GlobalVector(GlobalVectorBasis& vec, int key) {
    master->assemble_Dof_Results_2_GlobalVector(vec, key);
}

// Ends in a failure, so callers have to test the kind first, as BcDirichletBlock does with
// restart_Writable.
void BcDirichletRbe::write_Restart_Data() {
    OLVEX_FAIL_LINES("Error in BcDirichletRbe::write_Restart_Data:", "BcDirichletRbe::write_Restart_Data:",
                     "Restart function is not implemented so far!", "Exit!");
}

void BcDirichletRbe::dump_Restart_Data(RestartFile&) {
    OLVEX_FAIL_LINES("Error in BcDirichletRbe::dump_Restart_Data:", "BcDirichletRbe::dump_Restart_Data:",
                     "Restart function is not implemented so far!", "Exit!");
}
