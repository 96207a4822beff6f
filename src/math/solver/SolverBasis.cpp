/*
 * Numbers the equations of a domain, remembers which node and DOF each one belongs to, and uses
 * those records to say in words where a factorization broke down. A node reordering accepted by
 * the Boost graph code is kept in reordered_Nodes and taken up by the next count_Equations, so
 * reordering has to come before counting. Counting fills the shared records (sources, words,
 * owner) and notes the node coordinates in a mutex-guarded table. A solver that meets a doubtful
 * pivot goes through the pivot checks, candidate ranking and scores, and the message methods then
 * look the equation up in those records. The last null vector reported stays in the records as
 * well.
 */
#include "math/solver/SolverBasis.h"

#include "Timing.h"
#include "control/Domain.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBasis.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletRbe.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "math/solver/EquationPlaces.h"
#include "output/LogSinks.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/bandwidth.hpp>
#include <boost/graph/cuthill_mckee_ordering.hpp>
#include <boost/graph/profile.hpp>
#include <boost/graph/properties.hpp>
#include <boost/graph/sloan_ordering.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

SolverBasis::SolverBasis(int id, std::string bandwith_algorithm, double sloan_1_, double sloan_2_)
    : ID(id), bandwith_Algorithm(std::move(bandwith_algorithm)), sloan_1(sloan_1_), sloan_2(sloan_2_) {}

GlobalSparseMatrixBasis* SolverBasis::create_GlobalSparseMatrix(std::vector<Domain*>,
                                                                std::vector<Contact*>) {
    OLVEX_FAIL_LINES(olvex_log::heading("SolverBasis::create_GlobalSparseMatrix"), "Function not defined yet.");
}

// The vectors get the size of the last count_Equations, so the equations have to be numbered
// before this is called.
std::vector<GlobalVectorBasis*> SolverBasis::create_Vectors(int count) {
    return create_Vectors_Of_Size(count, num_Equations);
}

// The vectors are made with new and no pointer to them is kept here, so whoever receives the list
// has to delete them.
std::vector<GlobalVectorBasis*> SolverBasis::create_Vectors_Of_Size(int count, int size) {
    std::vector<GlobalVectorBasis*> vectors;
    // A negative count is raised to 0 before the cast; as an unsigned size, -1 would become a huge
    // reservation. The loop then makes no vector and the result is empty.
    vectors.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) vectors.push_back(new GlobalVectorC(size));
    return vectors;
}

GlobalVectorBasis* SolverBasis::create_Vector() { return new GlobalVectorC(num_Equations); }

GlobalVectorBasis* SolverBasis::create_Vector_Of_Size(int size) { return new GlobalVectorC(size); }

std::string SolverBasis::get_Name() { return "NOT_YET_DEFINED"; }

// The match is exact and case-sensitive: "SLOAN" passes through, while "sloan" or an empty keyword
// becomes "NONE", for which the reordering methods return at once.
std::string SolverBasis::normalize_Bandwith_Algorithm(const std::string& keyword_value) {
    if (keyword_value == "CUTHILL_MCKEE" || keyword_value == "SLOAN") return keyword_value;
    return "NONE";
}

// Walks the nodes in the chosen order and lets each DOF draw its numbers from one running counter,
// recording the origin of every number drawn. The records are cleared and refilled on each call,
// so references into them and word indices from an earlier count no longer hold afterwards.
void SolverBasis::count_Equations(Domain* domain, std::string owner) {
    const std::vector<Node*>& domain_nodes = domain->get_Nodes();
    // Without nodes the old records are cleared too; otherwise messages would go on naming nodes
    // of the previous numbering.
    if (domain_nodes.empty()) {
        num_Equations = 0;
        equation_Sources().clear();
        records->words.clear();
        records->owner = std::move(owner);
        return;
    }
    // Number in the accepted reordering when it is a permutation of exactly
    // this domain's nodes; otherwise in the domain's own order.
    const std::vector<Node*>* order = &domain_nodes;
    // The reordering may stem from another domain or from an earlier state of this one, hence the
    // comparison by node pointer. The size of the set is compared as well, so a domain that lists
    // a node twice falls back to its own order.
    if (!reordered_Nodes.empty() && reordered_Nodes.size() == domain_nodes.size()) {
        std::unordered_set<Node*> in_domain(domain_nodes.begin(), domain_nodes.end());
        bool same = in_domain.size() == reordered_Nodes.size();
        for (std::size_t i = 0; same && i < reordered_Nodes.size(); ++i)
            same = in_domain.count(reordered_Nodes[i]) == 1;
        if (same) order = &reordered_Nodes;
    }
    // Numbered DOF by DOF in the node's own order (as Node::set_Equation_Nr
    // does), so that the equations each DOF opens are known: a free DOF's
    // own, or those a condition holding the DOF numbers for it.
    std::vector<EquationSource>& sources = equation_Sources();
    std::vector<std::pair<std::string, std::string>>& words = records->words;
    sources.clear();
    words.clear();
    records->owner = std::move(owner);
    int counter = 0;
    // Writes the record of one equation, and the first writer wins: a node_ID of 0 marks a record
    // still open, and a filled one is left alone. Numbers below 1 belong to no equation and are
    // skipped. The list grows as needed, leaving open records in any gap. Words are stored only
    // where there are some, and only after the first-writer test, so no unused pair is left
    // behind; the record keeps their index, or -1 for none.
    auto note = [&sources, &words](int equation, const Node* node, int type, std::string direction = std::string(),
                                   std::string replaced = std::string(), const Node* carrier = nullptr) {
        if (equation < 1) return;
        if (sources.size() < static_cast<std::size_t>(equation))
            sources.resize(static_cast<std::size_t>(equation));
        EquationSource& s = sources[static_cast<std::size_t>(equation) - 1];
        if (s.node_ID != 0) return;
        int at = -1;
        if (!direction.empty() || !replaced.empty()) {
            at = static_cast<int>(words.size());
            words.emplace_back(std::move(direction), std::move(replaced));
        }
        s = EquationSource{node->get_ID(), type, carrier ? carrier->get_ID() : node->get_ID(), at};
    };
    for (Node* node : *order) {
        for (const auto& entry : node->get_Dofs()) {
            Dof* dof = entry.second;
            const int before = counter;
            // The counter moves on by as many equations as this DOF opens, which the loop below
            // reads off from its value before and after. If it goes from 6 to 8, equations 7 and 8
            // are recorded with k = 0 and 1; if it stays, the loop does not run.
            dof->set_Equation_Nr(counter);
            // A condition may open unknowns that are no DOF of the node's
            // axes (a direction condition: one per free direction, in their
            // order); it words them itself.
            const BcDirichletBasis* held = dof->get_BCDirichlet();
            // The cast to the rigid-body condition rests on the type test before it. The carrier
            // is the node whose motion the unknown describes, here the master; for other
            // conditions it stays null and the record names the node itself as carrier.
            const Node* carrier = held && held->get_Type() == BcDirichletBasis::kRbe
                                      ? static_cast<const BcDirichletRbe*>(held)->get_Master_Node()
                                      : nullptr;
            for (int e = before + 1; e <= counter; ++e) {
                const std::size_t k = static_cast<std::size_t>(e - before - 1);
                // The unknowns a rigid body opens at a tied DOF are its
                // master's DOFs, and named so.
                const int master_Type =
                    carrier && carrier->get_ID() != 0
                        ? static_cast<const BcDirichletRbe*>(held)->master_Unknown_Type(k)
                        : -1;
                // With a master type of 0 or more the equation is recorded under the master node
                // and that type. Otherwise it is recorded under the tied node and its own DOF
                // type, still with the master as carrier, if there is one.
                note(e, master_Type >= 0 ? carrier : node, master_Type >= 0 ? master_Type : dof->get_Type(),
                     held ? held->unknown_Words(k) : std::string(), held ? held->replaced_Words(k) : std::string(),
                     carrier);
            }
            // A free DOF numbered earlier keeps its number.
            if (!dof->has_BCDirichlet()) note(dof->get_Eqn_Nr(), node, dof->get_Type());
        }
    }
    num_Equations = counter;
    // A DOF that kept an earlier number can lie above the counter and have stretched the list.
    // Cutting it back matters because the message methods use the records only where their count
    // equals the size of the matrix.
    if (sources.size() > static_cast<std::size_t>(counter)) sources.resize(static_cast<std::size_t>(counter));
    // Grown one equation at a time: the capacity beyond goes.
    sources.shrink_to_fit();
    // The place of each equation's node (its carrier's for the unknowns of
    // a rigid body's master).
    std::unordered_map<int, const Node*> by_ID;
    // A node is looked up by ID because the records hold IDs and no pointers. Where an ID occurs
    // twice, the first node in the order is kept.
    for (const Node* node : *order) by_ID.emplace(node->get_ID(), node);
    // Three coordinates per equation, so equation 5 (index 4) has entries 12 to 14. They start as
    // NaN and stay so where the recorded node is not in this order, such as a master from outside
    // the domain, which keeps an unknown place apart from the origin.
    std::vector<double> places(3 * sources.size(), std::numeric_limits<double>::quiet_NaN());
    for (std::size_t e = 0; e < sources.size(); ++e) {
        const auto it = by_ID.find(sources[e].node_ID);
        if (it == by_ID.end()) continue;
        places[3 * e] = it->second->get_X();
        places[3 * e + 1] = it->second->get_Y();
        places[3 * e + 2] = it->second->get_Z();
    }
    note_Equation_Places(sources, std::move(places));
}

namespace {

// The places noted per set of equation records (keyed by the address of its
// sources), with the node of every equation at the time, which tells a
// numbering noted from a later one.
struct NotedPlaces {
    std::vector<int> nodes;
    std::vector<double> places;
};
std::mutex noted_Mutex;
// The table is created on first use. Callers must hold noted_Mutex while they work with the
// returned reference.
std::map<const void*, NotedPlaces>& noted_Places() {
    static std::map<const void*, NotedPlaces> table;
    return table;
}

std::vector<int> source_Nodes(const std::vector<SolverBasis::EquationSource>& sources) {
    std::vector<int> nodes(sources.size());
    for (std::size_t e = 0; e < sources.size(); ++e) nodes[e] = sources[e].node_ID;
    return nodes;
}

}  // namespace

// Has to be called once the records are final, as the node IDs are copied at this moment and later
// compared. Noting the same record list again replaces its earlier entry.
void note_Equation_Places(const std::vector<SolverBasis::EquationSource>& sources, std::vector<double> places) {
    const std::lock_guard<std::mutex> lock(noted_Mutex);
    noted_Places()[&sources] = NotedPlaces{source_Nodes(sources), std::move(places)};
}

// Returns a copy, since a reference into the table would outlive the lock. The result is empty
// where nothing was noted for this list, where the number of equations has changed, or where an
// equation now belongs to another node; callers have to check for that before indexing.
std::vector<double> equation_Places(const std::vector<SolverBasis::EquationSource>& sources) {
    const std::lock_guard<std::mutex> lock(noted_Mutex);
    const auto it = noted_Places().find(&sources);
    if (it == noted_Places().end() || it->second.places.size() != 3 * sources.size() ||
        it->second.nodes != source_Nodes(sources))
        return {};
    return it->second.places;
}

const std::vector<SolverBasis::EquationSource>& SolverBasis::get_Equation_Sources() const {
    return records->sources;
}

// The static empty string gives a reference to return for records without words (index -1). A
// reference to stored words holds only until the next count_Equations clears them.
const std::string& SolverBasis::source_Direction(const EquationSource& source) const {
    static const std::string none;
    return source.words >= 0 ? records->words[static_cast<std::size_t>(source.words)].first : none;
}

const std::string& SolverBasis::source_Replaced(const EquationSource& source) const {
    static const std::string none;
    return source.words >= 0 ? records->words[static_cast<std::size_t>(source.words)].second : none;
}

// Adds node and direction only where n equals the number of records: a matrix of another size has
// other equations, and the lookup would name the wrong node. The condition's own words come before
// the DOF's name, and a type without a name is given by number, as in "Equation 7 (node 12, DOF
// type 9)".
std::string SolverBasis::describe_Equation(int equation, int n) const {
    std::string text = "Equation " + std::to_string(equation);
    const std::vector<EquationSource>& sources = records->sources;
    if (equation >= 1 && n == static_cast<int>(sources.size())) {
        const EquationSource& s = sources[static_cast<std::size_t>(equation) - 1];
        if (s.node_ID != 0 && !source_Direction(s).empty()) {
            text += " (node " + std::to_string(s.node_ID) + ", " + source_Direction(s) + ")";
        } else if (s.node_ID != 0) {
            const char* name = Dof::type_Name(s.dof_Type);
            text += " (node " + std::to_string(s.node_ID) + ", " +
                    (name != nullptr ? std::string(name) : "DOF type " + std::to_string(s.dof_Type)) + ")";
        }
    }
    return text;
}

// Returns 1 for a pivot that is zero or not finite, 2 for one that is tiny against its diagonal
// entry, and 0 for one that passes. The first test comes first because a comparison with NaN is
// false and would let it through. A zero diagonal entry offers no measure, so the ratio test is
// left out there.
int SolverBasis::check_Pivot(double pivot, double diagonal) {
    if (pivot == 0.0 || !std::isfinite(pivot)) return 1;
    if (diagonal != 0.0 && std::fabs(pivot) < pivot_Ratio_Limit * std::fabs(diagonal)) return 2;
    return 0;
}

// Words the result of check_Pivot. The ratio is formed only for codes other than 1, and
// check_Pivot gives 2 only with a nonzero diagonal entry, so the division is defined. Finite
// numbers lead to the message about supports; a non-finite pivot or diagonal entry leads to the
// one about the element matrices, and a null vector passed along is then not kept.
olvex_log::Lines SolverBasis::refused_Pivot_Lines(const char* heading, int code, double pivot, double diagonal,
                                                  int equation, int n, const char* zero_Pivot_Tail,
                                                  std::vector<double> shape) {
    const std::string line =
        code == 1 ? olvex_log::format("zero or non-finite pivot %g in column %d: %s", pivot, equation, zero_Pivot_Tail)
                  : olvex_log::format(
                        "pivot %g in column %d is tiny against its diagonal entry %g (ratio %.3g, limit "
                        "%g): the matrix is singular to working precision, no solution.",
                        pivot, equation, diagonal, std::fabs(pivot / diagonal), pivot_Ratio_Limit);
    if (std::isfinite(pivot) && std::isfinite(diagonal)) {
        olvex_log::Lines lines = unstable_Equation_Lines(heading, line, equation, n);
        // A null vector, where the caller has one, is stored as the last mechanism and adds the
        // line on moving nodes. Its score is set to 0, as no rounding bound was worked out on this
        // path.
        if (!shape.empty())
            lines.push_back(keep_Mechanism(Mechanism{equation, n, pivot, diagonal, 0.0, std::move(shape)}));
        return lines;
    }
    // Not a missing support: the matrix itself went non-finite.
    return {heading, line,
            olvex_log::format("%s has a stiffness that is not finite (diagonal entry %g): an element matrix "
                              "overflowed or divided by zero (a coordinate, modulus or prestress too large or too "
                              "small?). Exit!",
                              describe_Equation(equation, n).c_str(), diagonal)};
}

// Uses the records to name the equation and, where another condition replaced its DOF, adds that
// condition's words. With a non-empty iterate it returns early, so neither the statement on
// supports nor the replaced words appear.
olvex_log::Lines SolverBasis::unstable_Equation_Lines(const char* heading, const std::string& detail, int equation,
                                                      int n) const {
    // The tangent of an iterate that an iteration has moved to is that
    // iterate's: a stiffness it lost says nothing of the model's supports.
    if (!get_Iterate().empty())
        return {heading, detail, describe_Equation(equation, n) + " has no stiffness in this tangent.", iterate_Line()};
    olvex_log::Lines lines = {
        heading, detail,
        olvex_log::format("%s has no stiffness: the model is not supported against rigid-body motion or is a "
                          "mechanism.",
                          describe_Equation(equation, n).c_str())};
    // A direction whose DOF another condition took over.
    const std::vector<EquationSource>& sources = records->sources;
    if (equation >= 1 && n == static_cast<int>(sources.size()) &&
        !source_Replaced(sources[static_cast<std::size_t>(equation) - 1]).empty())
        lines.push_back(source_Replaced(sources[static_cast<std::size_t>(equation) - 1]));
    return lines;
}

// Picks the pivots worth a closer test, as positions ordered by rising |pivot / diagonal|. A pivot
// is taken by its rank among the smallest ratios or because its ratio lies within a multiple of
// the rounding level of its reach. With pivots 2, 1e-13, 5 and diagonals 4, 1, 0 the ranking is
// position 1 (1e-13), then position 0 (0.5); position 2 is left out for its zero diagonal.
std::vector<int> SolverBasis::mechanism_Candidates(const std::vector<double>& pivots,
                                                   const std::vector<double>& diagonals,
                                                   const std::vector<double>& reach_Scales) {
    std::vector<std::pair<double, int>> ranked;
    ranked.reserve(std::min(pivots.size(), diagonals.size()));
    bool comparable = true;
    for (std::size_t k = 0; k < pivots.size() && k < diagonals.size(); ++k) {
        if (diagonals[k] == 0.0) continue;
        ranked.emplace_back(std::fabs(pivots[k] / diagonals[k]), static_cast<int>(k));
        comparable = comparable && !std::isnan(ranked.back().first);
    }
    const double eps = std::numeric_limits<double>::epsilon();
    const auto by_Scale = [&reach_Scales, eps](const std::pair<double, int>& p) {
        const std::size_t k = static_cast<std::size_t>(p.second);
        // Written as "not greater" so that a NaN ratio or bound counts as suspect and is taken. A
        // position without a reach scale cannot be taken this way.
        return k < reach_Scales.size() && !(p.first > candidate_Scale_Factor * eps * reach_Scales[k]);
    };
    // Only the first ratio_Candidates of the ranking can be taken by their
    // rank: they are found and ranked among themselves, every later pivot is
    // taken by the scale screen alone, and the taken ones are merged in the
    // ranking's order. A NaN ratio, which has no place in a ranking, leaves
    // all to one sort, as a ranking of all.
    std::size_t ranks = ranked.size();
    // nth_element moves the smallest pairs to the front without ordering them, which spares
    // sorting a long list for a few entries. Pairs compare by ratio and then by position, so equal
    // ratios still have a definite order.
    if (comparable && ranked.size() > ratio_Candidates) {
        ranks = ratio_Candidates;
        std::nth_element(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(ranks), ranked.end());
    }
    std::sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(ranks));
    std::vector<std::pair<double, int>> taken;
    std::size_t ranked_Taken = 0;
    for (std::size_t r = 0; r < ranked.size(); ++r) {
        const double ratio = ranked[r].first;
        const bool by_Ratio = r < min_Candidates || (r < ratio_Candidates && ratio < candidate_Ratio_Limit);
        // The loop index is a true rank only below ranks; beyond it the entries are unordered and
        // by_Ratio would mean nothing, so the scale test alone decides there.
        if ((r < ranks && by_Ratio) || by_Scale(ranked[r])) taken.push_back(ranked[r]);
        // Marks where the ordered part of taken ends. When everything was sorted this is its full
        // length, and the sort and merge below find nothing left to do.
        if (r + 1 == ranks) ranked_Taken = taken.size();
    }
    const auto rest = taken.begin() + static_cast<std::ptrdiff_t>(ranked_Taken);
    std::sort(rest, taken.end());
    std::inplace_merge(taken.begin(), rest, taken.end());
    std::vector<int> positions;
    positions.reserve(taken.size());
    for (const auto& p : taken) positions.push_back(p.second);
    return positions;
}

// Sums the absolute entries of each row after scaling the matrix to a unit diagonal, |a_ij| /
// sqrt(|a_ii a_jj|). Only the upper triangle is read, so an off-diagonal entry counts for both its
// row and its column. For diagonals 4 and 9 with -2 between them the scaled entry is 2 / (2 * 3) =
// 0.333, and both sums are 1.333.
std::vector<double> SolverBasis::scaled_Row_Sums(int n, const int* Ap, const int* Ai, const double* Ax) {
    // The square roots need a pass of their own, because an entry is scaled by the diagonals of
    // both its row and its column. A column without a stored diagonal keeps 0 and is left out
    // below, which also avoids a division by zero.
    std::vector<double> s(static_cast<std::size_t>(n), 0.0);
    for (int j = 0; j < n; ++j)
        for (int p = Ap[j]; p < Ap[j + 1]; ++p)
            if (Ai[p] == j) s[static_cast<std::size_t>(j)] = std::sqrt(std::fabs(Ax[p]));
    std::vector<double> sums(static_cast<std::size_t>(n), 0.0);
    for (int j = 0; j < n; ++j) {
        const double sj = s[static_cast<std::size_t>(j)];
        if (sj == 0.0) continue;
        for (int p = Ap[j]; p < Ap[j + 1]; ++p) {
            const int i = Ai[p];
            // Entries below the diagonal get a zero scale and are skipped, so a matrix stored in
            // full is not counted twice.
            const double si = i <= j ? s[static_cast<std::size_t>(i)] : 0.0;
            if (si == 0.0 || !std::isfinite(Ax[p])) continue;
            const double w = std::fabs(Ax[p]) / (si * sj);
            sums[static_cast<std::size_t>(j)] += w;
            if (i != j) sums[static_cast<std::size_t>(i)] += w;
        }
    }
    return sums;
}

// For each column, finds the lowest column in its subtree of the elimination tree and the sum of
// the row scales over that subtree. With parents 2, 2, -1 and scales 1, 2, 3, column 2 ends with
// first = 0 and scale = 6, while columns 0 and 1 keep their own values. Missing row scales count
// as 0.
SolverBasis::NullVectorReach SolverBasis::null_Vector_Reach(const std::vector<int>& parent,
                                                            const std::vector<double>& row_Scales) {
    NullVectorReach reach;
    const std::size_t n = parent.size();
    reach.first.resize(n);
    reach.scale.assign(n, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
        reach.first[k] = static_cast<int>(k);
        if (k < row_Scales.size()) reach.scale[k] = row_Scales[k];
    }
    // Children come before their parent: each subtree is complete when its
    // root is passed on.
    for (std::size_t k = 0; k < n; ++k) {
        // One forward pass is enough only because a parent has a higher number than its children.
        // A parent that is not higher, or lies outside the matrix, ends the chain: the column is
        // treated as a root.
        const int p = parent[k];
        if (p <= static_cast<int>(k) || p >= static_cast<int>(n)) continue;
        reach.first[static_cast<std::size_t>(p)] = std::min(reach.first[static_cast<std::size_t>(p)], reach.first[k]);
        reach.scale[static_cast<std::size_t>(p)] += reach.scale[k];
    }
    return reach;
}

// Measures the pivot in units of its rounding bound; at 1 or less it cannot be told from rounding
// noise. For a pivot of 1e-15 and a bound of 10 the noise is about 2.2e-15 and the score about
// 0.45. A bound that is zero, negative or NaN gives infinity, so a pivot is not condemned for want
// of a bound.
double SolverBasis::mechanism_Score(double pivot, double bound) {
    const double noise = std::numeric_limits<double>::epsilon() * bound;
    if (!(noise > 0.0)) return std::numeric_limits<double>::infinity();
    return std::fabs(pivot) / noise;
}

const SolverBasis::Mechanism& SolverBasis::get_Last_Mechanism() const { return records->last_Mechanism; }


const std::string& SolverBasis::get_Equation_Owner() const { return records->owner; }

// Empty here, which the message methods read as "the matrix is that of the model itself" and so
// speak of supports and mechanisms.
const std::string& SolverBasis::get_Iterate() const {
    static const std::string none;
    return none;
}

std::string SolverBasis::iterate_Line() const {
    const std::string& iterate = get_Iterate();
    if (iterate.empty()) return iterate;
    const std::string& owner = records->owner;
    return owner.empty() ? iterate : owner + ": " + iterate;
}

// Scales the null vector to a largest entry of 1 in size, keeping signs (0.5, -2 becomes 0.25,
// -1), stores it as the last mechanism and returns its line. A zero vector is stored unscaled, as
// there is nothing to divide by.
std::string SolverBasis::keep_Mechanism(Mechanism mechanism) {
    double largest = 0.0;
    for (double v : mechanism.shape) largest = std::max(largest, std::fabs(v));
    if (largest > 0.0)
        for (double& v : mechanism.shape) v /= largest;
    // In the tangent of an iterate the motion is that iterate's, no
    // mechanism of the model.
    std::string line = moving_Nodes_Line(mechanism.shape, mechanism.n, "the null vector of this pivot",
                                         get_Iterate().empty() ? "mechanism" : "null motion");
    // Has to follow the wording of the line, which still reads the shape that is moved away here.
    records->last_Mechanism = std::move(mechanism);
    return line;
}

// The mechanism is handed over last, because the lines before read its numbers. Storing it
// replaces the one reported earlier.
olvex_log::Lines SolverBasis::mechanism_Lines(const char* heading, Mechanism mechanism) {
    const std::string line = olvex_log::format(
        "pivot %g in column %d (its diagonal entry %g) is lost in rounding: %.3g of the rounding bound of its null "
        "vector (refused at 1 or less), so it carries no correct digit: the matrix is singular to working precision, no "
        "solution.",
        mechanism.pivot, mechanism.equation, mechanism.diagonal, mechanism.score);
    olvex_log::Lines lines = unstable_Equation_Lines(heading, line, mechanism.equation, mechanism.n);
    lines.push_back(keep_Mechanism(std::move(mechanism)));
    return lines;
}

// Ranks nodes by how far they move in the null vector and returns at most count IDs, largest
// motion first. Entries are gathered by carrier, so unknowns of tied DOFs count towards the master
// of their rigid body. If n or the shape does not fit the records, the list is empty and moved is
// 0.
std::vector<int> SolverBasis::moving_Nodes(const std::vector<double>& shape, int n, std::size_t count,
                                           int* moved) const {
    if (moved != nullptr) *moved = 0;
    const std::vector<EquationSource>& sources = records->sources;
    if (n != static_cast<int>(sources.size()) || shape.size() < sources.size()) return {};
    // A node's motion: the length of its entries (squares summed here).
    std::unordered_map<int, double> motion;
    for (std::size_t e = 0; e < sources.size(); ++e) {
        const double a = shape[e];
        if (sources[e].carrier_ID == 0 || a == 0.0) continue;
        motion[sources[e].carrier_ID] += a * a;
    }
    double largest = 0.0;
    for (const auto& entry : motion) largest = std::max(largest, entry.second);
    std::vector<std::pair<double, int>> ranked;
    ranked.reserve(motion.size());
    for (const auto& entry : motion) {
        ranked.emplace_back(-entry.second, entry.first);
        // The motions are squares, so 1e-4 stands for 1 % in length: beside a largest motion of 1,
        // a node moving 0.02 (square 4e-4) counts and one moving 0.005 (2.5e-5) does not.
        if (moved != nullptr && entry.second > 1e-4 * largest) ++*moved;
    }
    const std::size_t keep = std::min(ranked.size(), count);
    // The squares were negated so that an ascending sort puts the largest first. Equal motions are
    // ordered by the smaller node ID, which makes the result independent of the hash map's order.
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(keep), ranked.end());
    std::vector<int> nodes;
    for (std::size_t r = 0; r < keep; ++r) nodes.push_back(ranked[r].second);
    return nodes;
}

// Names up to five nodes, but no more than the count at the end of the sentence covers: with moved
// = 2 the list is cut to two. One node is kept even if moved is 0. Three nodes read as "4, 9 and
// 12".
std::string SolverBasis::moving_Nodes_Line(const std::vector<double>& shape, int n, const char* source,
                                           const char* subject) const {
    int moved = 0;
    std::vector<int> nodes = moving_Nodes(shape, n, 5, &moved);
    // Only the nodes the count names.
    if (nodes.size() > static_cast<std::size_t>(std::max(moved, 1))) nodes.resize(static_cast<std::size_t>(std::max(moved, 1)));
    const std::string& owner = records->owner;
    std::string text = (owner.empty() ? std::string("The ") : owner + ": the ") + subject;
    text += " (" + std::string(source) + ")";
    if (nodes.empty()) return text + " moves nodes that the numbering does not know.";
    text += " moves node";
    if (nodes.size() > 1) text += "s";
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        text += i == 0 ? " " : (i + 1 == nodes.size() ? " and " : ", ");
        text += std::to_string(nodes[i]);
    }
    text += " most";
    text += olvex_log::format(" (%d node%s by more than 1 %% of the largest motion).", moved,
                              moved == 1 ? " moves" : "s move");
    return text;
}

// Takes the node list by value, so the caller's order is untouched; the result reaches the
// numbering through reordered_Nodes alone.
void SolverBasis::reorder_Bandwith(std::vector<Node*> nodes, std::vector<ElementBasis*> elements) {
    if (bandwith_Algorithm == "NONE") {
        rDebug("No bandwith optimization.");
        rDebug(" ");
        return;
    }
    std::vector<std::vector<Node*>> element_nodes;
    element_nodes.reserve(elements.size());
    // The nodes an element's matrices couple, support nodes included.
    for (ElementBasis* element : elements) element_nodes.push_back(element->get_Assembly_Nodes());
    reorder_Node_List(nodes, element_nodes);
}

// Builds the graph of nodes coupled by elements, orders it and keeps the new order only if it is
// better. On success nodes is rearranged in place and true is returned; otherwise nodes stays as
// it was. With "NONE" it returns before touching reordered_Nodes.
bool SolverBasis::reorder_Node_List(std::vector<Node*>& nodes,
                                    const std::vector<std::vector<Node*>>& element_nodes) {
    using namespace boost;
    using Graph = adjacency_list<vecS, vecS, undirectedS,
                                 property<vertex_color_t, default_color_type,
                                          property<vertex_degree_t, int,
                                                   property<vertex_priority_t, double>>>,
                                 no_property, no_property, vecS>;
    using Vertex = graph_traits<Graph>::vertex_descriptor;
    using size_type = graph_traits<Graph>::vertices_size_type;

    if (bandwith_Algorithm == "NONE") {
        rDebug("No bandwith optimization.");
        rDebug(" ");
        return false;
    }
    rDebug("Bandwith reduction started!");
    const double start = get_clock_seconds();

    const std::size_t n = nodes.size();
    Graph G(n);

    // Position of each node ID in the node list (the first one when an ID
    // occurs twice, as a scan from the start would find).
    std::unordered_map<int, int> position_Of;
    position_Of.reserve(n * 2);
    for (std::size_t j = 0; j < n; ++j) position_Of.emplace(nodes[j]->get_ID(), static_cast<int>(j));

    // One graph edge per pair of nodes that share an element (each pair
    // once, added in ascending order); nodes that are not in the list take no
    // part in the graph.
    std::vector<std::pair<int, int>> pairs;
    std::vector<int> positions;
    for (const std::vector<Node*>& element : element_nodes) {
        positions.clear();
        for (Node* node : element) {
            auto it = position_Of.find(node->get_ID());
            positions.push_back(it == position_Of.end() ? -1 : it->second);
        }
        for (std::size_t a = 0; a < positions.size(); ++a) {
            for (std::size_t b = a + 1; b < positions.size(); ++b) {
                const int i = positions[a];
                const int m = positions[b];
                if (i < 0 || m < 0 || i == m) continue;
                // The smaller position goes first, so the same pair from two elements compares
                // equal. An element with positions 3, 1 and -1 gives just the pair (1, 3).
                pairs.emplace_back(std::min(i, m), std::max(i, m));
            }
        }
    }
    // Neighbouring elements repeat the pairs of their common nodes. The graph's vector edge lists
    // would store each repeat as a parallel edge and raise the degrees that the orderings work
    // with.
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    for (const auto& p : pairs) add_edge(static_cast<Vertex>(p.first), static_cast<Vertex>(p.second), G);
    // Swapping with an empty vector frees the pairs' memory before the ordering; clear() would
    // keep the capacity.
    std::vector<std::pair<int, int>>().swap(pairs);
    auto degree_map = get(vertex_degree, G);
    graph_traits<Graph>::vertex_iterator vi, vi_end;
    for (tie(vi, vi_end) = vertices(G); vi != vi_end; ++vi)
        put(degree_map, *vi, static_cast<int>(out_degree(*vi, G)));

    const size_type S = bandwidth(G);
    const size_type U = profile(G);
    rDebug("Original bandwith  : %i ", static_cast<int>(S));
    rDebug("Original profile   : %i ", static_cast<int>(U));
    rDebug("Using '%s' algorithm", bandwith_Algorithm.c_str());

    bool accepted = false;
    const bool cuthill = bandwith_Algorithm == "CUTHILL_MCKEE";
    const bool sloan = bandwith_Algorithm == "SLOAN";
    if (!cuthill && !sloan) {
        rWarning("SolverBasis::reorder_Bandwith");
        rWarning("No valid bandwidth algorithm specified - no optimization is done !");
    } else if (n >= 2) {
        // Filled with n, which is no vertex, so that slots an ordering leaves unwritten are caught
        // by the check below.
        std::vector<Vertex> order(n, static_cast<Vertex>(n));
        auto color_map = get(vertex_color, G);
        if (cuthill) {
            cuthill_mckee_ordering(G, order.begin(), color_map, degree_map);
        } else {
            Vertex s = 0;
            Vertex e = sloan_start_end_vertices(G, s, color_map, degree_map);
            sloan_ordering(G, s, e, order.begin(), color_map, degree_map, get(vertex_priority, G),
                           sloan_1, sloan_2);
        }
        // The order must be a permutation of all vertices (the Sloan ordering
        // covers only the connected part that holds its start vertex).
        std::vector<size_type> numbering(n, n);
        bool valid = true;
        for (std::size_t j = 0; j < n && valid; ++j) {
            if (order[j] >= n || numbering[order[j]] != n)
                valid = false;
            else
                numbering[order[j]] = j;
        }
        if (!valid) {
            rWarning("SolverBasis::reorder_Bandwith");
            rWarning("The '%s' ordering did not reach every node (the mesh is not connected) - no "
                     "optimization is done !",
                     bandwith_Algorithm.c_str());
        } else {
            auto index_map = make_iterator_property_map(numbering.begin(), get(vertex_index, G));
            const size_type f = bandwidth(G, index_map);
            const size_type g = profile(G, index_map);
            // Each algorithm is judged by what it is meant to reduce: Cuthill-McKee by bandwidth,
            // Sloan by profile. A tie keeps the original order.
            accepted = cuthill ? f < S : g < U;
            if (accepted) {
                rDebug("Optimized bandwidth  : %i", static_cast<int>(f));
                rDebug("Optimized profile    : %i", static_cast<int>(g));
                std::vector<Node*> reordered(n);
                for (std::size_t j = 0; j < n; ++j) reordered[j] = nodes[order[j]];
                nodes.swap(reordered);
            }
        }
    }
    if (!accepted) rDebug("Original ordering better than new one!");
    rDebug("Bandwith reduction finished in %f seconds!", get_elapsed_seconds(start));
    rDebug(" ");
    rDebug(" ");
    // Also emptied when the new order is refused, so that count_Equations does not go on using one
    // accepted in an earlier call.
    reordered_Nodes = accepted ? nodes : std::vector<Node*>();
    return accepted;
}
