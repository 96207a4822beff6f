#ifndef OLVEX_MATH_SOLVERBASIS_H
#define OLVEX_MATH_SOLVERBASIS_H

#include <memory>
#include <string>
#include <vector>

#include "output/LogSinks.h"

class GlobalMatrixBasis;
class GlobalSparseMatrixBasis;
class GlobalVectorBasis;
class Domain;
class Contact;
class Node;
class ElementBasis;

// Root of every solver. A solver decides how the equations of an analysis are
// numbered (and which bandwidth-reducing node order is tried), which storage
// the system matrices get, and how the system is solved.
//
// Calling order expected from an analysis: reorder_Bandwith, count_Equations
// for its domain, create_GlobalSparseMatrix per system matrix, the vector
// factories, then the solves.
class SolverBasis {
public:
    // bandwith_algorithm: "NONE", "CUTHILL_MCKEE" or "SLOAN";
    // sloan_1 / sloan_2: the weights W1 and W2 of the Sloan ordering.
    SolverBasis(int id, std::string bandwith_algorithm, double sloan_1, double sloan_2);
    virtual ~SolverBasis() = default;
    SolverBasis(const SolverBasis&) = delete;
    SolverBasis& operator=(const SolverBasis&) = delete;

    // Matrix over the elements of several domains plus the contact elements.
    // The base logs and ends the run.
    virtual GlobalSparseMatrixBasis* create_GlobalSparseMatrix(std::vector<Domain*> domains,
                                                               std::vector<Contact*> contacts);
    // Matrix over the elements of one domain, in the storage the solver needs.
    // The caller owns it.
    virtual GlobalSparseMatrixBasis* create_GlobalSparseMatrix(Domain* domain) = 0;

    // New GlobalVectorC objects, all entries 0.0; the caller owns them.
    virtual std::vector<GlobalVectorBasis*> create_Vectors(int count);
    virtual std::vector<GlobalVectorBasis*> create_Vectors_Of_Size(int count, int size);
    virtual GlobalVectorBasis* create_Vector();
    virtual GlobalVectorBasis* create_Vector_Of_Size(int size);

    // Numbers the free DOFs of the domain's nodes and stores the number of
    // equations. The nodes are taken in the order of the last accepted
    // reordering when that order holds exactly the domain's nodes, else in the
    // domain's node order. `owner` names the analysis the numbering belongs
    // to ("PC-ANALYSIS 3 (STA_GEO_LIN)"): the solver's records keep it, where
    // the errors of this numbering's systems find it; a numbering without an
    // owner names none.
    virtual void count_Equations(Domain* domain, std::string owner = std::string());
    // Tries the configured bandwidth/profile-reducing order of the nodes and
    // logs its gain. Both lists are copies; an accepted order is kept for the
    // following count_Equations.
    virtual void reorder_Bandwith(std::vector<Node*> nodes, std::vector<ElementBasis*> elements);

    virtual std::string get_Name();

    // The value of the input keyword BANDWITH as the direct and eigen solvers
    // take it: "CUTHILL_MCKEE" and "SLOAN" as written, anything else "NONE".
    static std::string normalize_Bandwith_Algorithm(const std::string& keyword_value);

    int get_ID() const { return ID; }
    int get_Num_Equations() const { return num_Equations; }
    const std::string& get_Bandwith_Algorithm() const { return bandwith_Algorithm; }
    double get_Sloan_1() const { return sloan_1; }
    double get_Sloan_2() const { return sloan_2; }

    // The reordering of reorder_Bandwith on explicit element node lists:
    // builds the node graph (one vertex per position of nodes, one edge per
    // pair of nodes that share an element), tries the configured ordering,
    // logs the gain and, when the order is accepted, rearranges nodes.
    // Returns true when the new order was accepted.
    bool reorder_Node_List(std::vector<Node*>& nodes,
                           const std::vector<std::vector<Node*>>& element_nodes);

    // The node order that the last accepted reordering produced (empty when
    // none was accepted). count_Equations numbers in this order when it holds
    // exactly the nodes of the domain.
    const std::vector<Node*>& get_Reordered_Nodes() const { return reordered_Nodes; }

    // Where each equation of this solver's last numbering comes from: entry
    // e - 1 holds the node ID and DOF type of equation e (node ID 0 when
    // unknown; for the unknowns a rigid body opens at a tied DOF, its master
    // node and the master's DOF, whose unknowns they are). Built once by
    // count_Equations and held by the solver (or by the solvers that share
    // its records), so the systems of two analyses, or of one analysis run
    // again, are each described by their own numbering.
    struct EquationSource {
        int node_ID = 0;
        int dof_Type = -1;
        // The node whose motion the unknown is: node_ID, or for the unknowns
        // a rigid body opens at a tied DOF, the body's master node (they are
        // the master's DOFs).
        int carrier_ID = 0;
        // The equation's words where a condition gives any (see
        // source_Direction and source_Replaced): their place in the records,
        // -1 for none. Kept apart, as few equations have them: a record of
        // four numbers per equation.
        int words = -1;
    };
    const std::vector<EquationSource>& get_Equation_Sources() const;
    // For an equation of a direction condition: its free direction and the
    // block of the condition, in the words of the message; else empty.
    const std::string& source_Direction(const EquationSource& source) const;
    // For such an equation: the line naming the condition that replaced one
    // of the direction's DOFs; empty where none did.
    const std::string& source_Replaced(const EquationSource& source) const;
    // "Equation 17 (node 9, DISP_Y)" for the one-based equation of a system
    // of n equations; "Equation 17 (node 9, free direction (0, 0, 1) of
    // SPC-DIRECTION BC-DIRICHLET 3)" for an equation of a direction
    // condition; "Equation 17" when the last numbering does not have n
    // equations or does not know the equation.
    std::string describe_Equation(int equation, int n) const;

    // The limit of the ratio test of the factorizations that count negative
    // pivots (the shifted matrices of an eigenvalue count): a pivot is
    // refused when it is zero, not finite, or smaller in magnitude than this
    // times its own equation's diagonal entry of the matrix. A stiffness is
    // tested by the null vectors of its small pivots instead (below).
    static constexpr double pivot_Ratio_Limit = 1e-10;
    // Checks one pivot (d) against its equation's diagonal entry (k_ii):
    // 0 = accepted, 1 = zero or not finite, 2 = tiny against the diagonal. A
    // zero diagonal entry (possible in indefinite systems) leaves only the
    // first test.
    static int check_Pivot(double pivot, double diagonal);
    // The lines of a fatal error for a refused pivot (check_Pivot's code) of
    // the one-based equation of a system of n equations: the heading line, the
    // pivot line and the line that names the node and the DOF; with the
    // pivot's null vector (shape, as in Mechanism) for a finite pivot also
    // the line of the nodes it moves, and the pivot is kept as the last
    // mechanism.
    olvex_log::Lines refused_Pivot_Lines(const char* heading, int code, double pivot, double diagonal, int equation,
                                         int n, const char* zero_Pivot_Tail,
                                         std::vector<double> shape = std::vector<double>());
    // The same with a detail line of the caller's.
    olvex_log::Lines unstable_Equation_Lines(const char* heading, const std::string& detail, int equation,
                                             int n) const;

    // ------------------------------------------------ mechanisms
    // A direct factor K = P' L D L' P (L unit lower) has for each pivot d_k
    // the vector z = P' L^-T e_k, for which z'Kz = d_k in exact arithmetic.
    // Where d_k is no more than rounding, that is |d_k| <= eps |z|'|K||z|
    // (eps the machine epsilon, |K| the matrix of absolute values), z is a
    // motion that costs no energy the factorization can tell from zero: a
    // mechanism or a missing support. A sound but ill-conditioned model
    // (a slender strip, a stiffness contrast) keeps its small pivots well
    // above that bound. Only the candidates below get a triangular solve.
    //
    // The screen against the scale of the matrix: z is zero outside the
    // descendants of k in the elimination tree, so with s_i = sqrt|K_ii|,
    // |z|'|K||z| <= m^2 N_k, m the largest s_i |z_i| and N_k the sum over
    // those descendants i (k included) of the scaled row sums
    // sum_j |K_ij| / (s_i s_j) (null_Vector_Reach). A pivot lost in rounding
    // thus has |d_k| / K_kk <= eps N_k (m / s_k)^2. Every pivot whose ratio
    // to its diagonal entry is at most candidate_Scale_Factor eps N_k is
    // tested, however many: all mechanisms whose null vector, in that
    // scaling, moves no DOF more than sqrt(candidate_Scale_Factor) times its
    // pivot's own. A sound pivot of a part of the model has N_k of its own
    // part only, and its test solves only over that part.
    static constexpr double candidate_Scale_Factor = 1e4;
    // Besides, as before the scale screen, the smallest pivots against their
    // own diagonal entry: at least min_Candidates of them, and of those below
    // candidate_Ratio_Limit up to ratio_Candidates (a null vector that moves
    // a stiff part more than the soft DOF of its pivot: that one is caught
    // for sure only by the check of the solution).
    static constexpr double candidate_Ratio_Limit = 1e-6;
    static constexpr std::size_t min_Candidates = 3;
    static constexpr std::size_t ratio_Candidates = 24;
    // The elimination tree of a factor as the null vectors see it: for each
    // position k (factor order), first[k] the smallest position among its
    // descendants (z_k of pivot k is zero before it; for a postordered tree
    // the descendants are exactly first[k] .. k), and scale[k] = N_k above.
    struct NullVectorReach {
        std::vector<int> first;
        std::vector<double> scale;
    };
    // parent: the parent of each position in the elimination tree (-1 for a
    // root; parent[k] > k); row_Scales: sum_j |K_ij| / (s_i s_j) of the
    // equation at each position (scaled_Row_Sums, in factor order).
    static NullVectorReach null_Vector_Reach(const std::vector<int>& parent, const std::vector<double>& row_Scales);
    // The scaled row sums sum_j |K_ij| / sqrt(|K_ii K_jj|) of a symmetric
    // matrix by its upper triangle (zero-based compressed columns, entries
    // below the diagonal ignored); entries with a zero diagonal at either
    // end are left out.
    static std::vector<double> scaled_Row_Sums(int n, const int* Ap, const int* Ai, const double* Ax);
    // The positions (factor order) of the pivots to test, smallest against
    // their diagonal entry first; pivots with a zero diagonal are not ranked.
    // reach_Scales: N_k per position (empty: the ratio screen alone).
    static std::vector<int> mechanism_Candidates(const std::vector<double>& pivots,
                                                 const std::vector<double>& diagonals,
                                                 const std::vector<double>& reach_Scales);
    // The rounding score of a pivot: |pivot| / (eps * bound), bound =
    // |z|'|K||z| of its null vector; a score of 1 or less is refused.
    static double mechanism_Score(double pivot, double bound);
    // A pivot refused by the null-vector test. `shape` is z over the
    // equations (zero-based, the caller's numbering), scaled to a largest
    // entry of 1.
    struct Mechanism {
        int equation = 0;  // one-based, of the pivot
        int n = 0;         // number of equations of the system
        double pivot = 0.0;
        double diagonal = 0.0;
        double score = 0.0;
        std::vector<double> shape;
    };
    // Stores the mechanism (get_Last_Mechanism) and gives the lines of its
    // fatal error: heading, pivot line, the line naming the pivot's node
    // and DOF, then the line naming the analysis and the nodes it moves.
    olvex_log::Lines mechanism_Lines(const char* heading, Mechanism mechanism);
    // Keeps the mechanism as the last one (its shape scaled to a largest
    // entry of 1) and gives its moving_Nodes_Line.
    std::string keep_Mechanism(Mechanism mechanism);
    // The last mechanism this solver refused (equation 0: none), for a
    // caller that explains it further while the run ends.
    const Mechanism& get_Last_Mechanism() const;
    // The IDs of the nodes that a motion over the equations of a system of n
    // equations (shape, zero-based) moves most, largest first (a node's
    // motion: the length of its entries, over all its DOFs); at most
    // count of them, none when the last numbering does not have n equations.
    // moved gives the number of nodes that move by more than 1 % of the
    // largest motion.
    std::vector<int> moving_Nodes(const std::vector<double>& shape, int n, std::size_t count,
                                  int* moved = nullptr) const;
    // "PC-ANALYSIS 3 (STA_GEO_LIN): the mechanism (the null vector of this
    // pivot) moves nodes 12, 13 and 11 most (40 nodes move by more than 1 %
    // of the largest motion)." for a motion as moving_Nodes reads it, with
    // `source` in the parentheses. Only nodes that move by more than 1 % are
    // listed, at most five.
    // `subject` names the motion in place of "mechanism".
    std::string moving_Nodes_Line(const std::vector<double>& shape, int n,
                                  const char* source = "the null vector of this pivot",
                                  const char* subject = "mechanism") const;

    // The analysis that owns this solver's last numbering.
    const std::string& get_Equation_Owner() const;

    // The iterate whose tangent the solves in hand factor (a linear
    // solver's SolverLinBasis::IterationSolves names it: "the tangent is that
    // of the iterate of time step 2, iteration 19 ..."); empty outside an
    // iteration and in its first iteration, whose tangent is that of the
    // state the iteration starts from. A pivot refused in such a tangent
    // names that iterate, not a mechanism or a missing support of the model.
    virtual const std::string& get_Iterate() const;
    // "<owner>: " and get_Iterate(); empty where get_Iterate() is.
    std::string iterate_Line() const;

    // This solver solves systems numbered by other's count_Equations (the
    // pre-load of a linear buckling analysis, the factor an eigen solver
    // holds): from now on both keep one set of records (numbering, its
    // owner, the last mechanism).
    virtual void share_Equation_Records(const SolverBasis& other) { records = other.records; }

protected:
    std::vector<EquationSource>& equation_Sources() { return records->sources; }

    int ID;
    int num_Equations = 0;
    std::string bandwith_Algorithm;
    double sloan_1;
    double sloan_2;
    std::vector<Node*> reordered_Nodes;

private:
    // What this solver's errors name: its last numbering, the analysis that
    // owns it, and the last mechanism it refused.
    struct EquationRecords {
        std::vector<EquationSource> sources;
        // The words of the sources that have any: direction, replacement.
        std::vector<std::pair<std::string, std::string>> words;
        std::string owner;
        Mechanism last_Mechanism;
    };
    std::shared_ptr<EquationRecords> records = std::make_shared<EquationRecords>();
};

#endif
