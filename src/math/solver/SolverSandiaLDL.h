#ifndef OLVEX_MATH_SOLVERSANDIALDL_H
#define OLVEX_MATH_SOLVERSANDIALDL_H

#include "math/solver/SolverLinDirectBasis.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BlockPool;
class GlobalSparseMatrixCscSym;

// Direct solver for the symmetric system matrix in compressed-sparse-column
// storage (GlobalSparseMatrixCscSym, upper triangle), by CHOLMOD of
// SuiteSparse. The matrix and the right-hand sides are left unchanged.
//
// - Fill-reducing ordering and symbolic analysis (CHOLMOD's own choice of
//   AMD or METIS; METIS orders the graph of the groups of equations with one
//   pattern, a node's DOFs, where there are such) are computed once per
//   matrix pattern (same size, Ap and Ai) and held.
// - The numeric factorization is computed once per changed matrix: a solve
//   with the same pattern and the same values (compared bit by bit with the
//   permuted matrix held, tril(P K P'), which the supernodal factorization
//   reads in place of a permuted copy of its own) reuses the factor, and the
//   list form of the solve factorizes once and solves all its right-hand
//   sides with that factor.
// - The large blocks of the matrix's dry run, the analysis, the permuted
//   matrix, the factor and its workspace come from one block pool per
//   solver (BlockPool), which keeps them across the analysis, the
//   factorization, the pivot screen, the refinement and the factorizations
//   of one pattern that follow, instead of faulting in new pages for each.
// - A positive definite matrix is factorized LL^T by CHOLMOD's supernodal
//   method (BLAS/LAPACK; small systems: its simplicial LDL^T). A matrix that
//   turns out not to be positive definite is factorized by CHOLMOD's
//   simplicial LDL^T in the same ordering, which takes indefinite matrices
//   (without pivoting, as the landed LDL package); the number of negative
//   pivots is held for both branches. When the supernodal LL^T stops at a
//   column, the pivot that column would have in LDL^T is computed from the
//   valid part of L first: a tiny one is refused at once (a singular model
//   needs no LDL^T to be found out).
// - CHOLMOD (with its BLAS) is loaded at the first factorization.
// - Every pivot is checked: a pivot that is zero or not finite ends the run
//   with status 255 and an error naming the column in the caller's numbering
//   and the equation's node and DOF; so does a pivot lost in rounding, told
//   by its null vector (SolverBasis::mechanism_Candidates), whose error also
//   names the nodes the mechanism moves. The factorizations that count
//   negative pivots (factorize_Counting_Negative_Pivots) refuse instead a
//   pivot below pivot_Ratio_Limit times its own diagonal entry.
// - Every solution is checked by its residual and refined with the factor
//   where it lost digits (SolverLinDirectBasis::check_Solution); this also
//   catches an indefinite factor that needed pivoting, and a mechanism whose
//   pivot the null-vector test did not reach. From the second solve with one
//   factor on, the factor's bound of every residual it can leave may vouch
//   for a solution in place of its residual (a time integration solves with
//   one factor step after step).
class SolverSandiaLDL : public SolverLinDirectBasis {
public:
    // The input defaults: no reordering, Sloan weights 1 and 2.
    explicit SolverSandiaLDL(int id, std::string bandwith_algorithm = "NONE", double sloan_1 = 1.0,
                             double sloan_2 = 2.0);
    ~SolverSandiaLDL() override;

    GlobalSparseMatrixBasis* create_GlobalSparseMatrix(std::vector<Domain*> domains,
                                                       std::vector<Contact*> contacts) override;
    GlobalSparseMatrixBasis* create_GlobalSparseMatrix(Domain* domain) override;

    std::string get_Name() override { return "LDL Direct Solver"; }

    // matrix: a GlobalSparseMatrixCscSym; rhs and solution: GlobalVectorC of
    // its size.
    void solve_EQ_System(GlobalVectorBasis* rhs, GlobalVectorBasis* solution,
                         GlobalMatrixBasis* matrix) override;
    // One factorization (or none, when the factor of the same matrix is held)
    // for all right-hand sides, solved together.
    void solve_EQ_System(std::vector<GlobalVectorBasis*> rhs, std::vector<GlobalVectorBasis*> solutions,
                         GlobalMatrixBasis* matrix) override;

    // The LDL package (the landed method): factorizes the n x n matrix (upper
    // triangle in Ap/Ai/Ax) in the given equation order, without any
    // fill-reducing permutation, and overwrites b with the solution; returns
    // 0. A zero or non-finite pivot ends the run. Work arrays live for this
    // call only.
    static int ldl_main(double* Ax, double* b, int* Ai, int* Ap, int n);

    // The fill-reducing ordering in use: entry k is the zero-based original
    // equation eliminated k-th. Empty before the first solve.
    const std::vector<int>& get_Ordering() const { return perm; }
    // How many orderings (symbolic analyses) have been computed: one per new
    // matrix pattern.
    int get_Nmb_Orderings_Computed() const { return nmb_Orderings; }
    // How many numeric factorizations have been computed (the LDL^T of an
    // indefinite matrix after its failed Cholesky attempt counts as one).
    int get_Nmb_Factorizations() const { return nmb_Factorizations; }
    // Of the factor held: the number of negative pivots (0 for a Cholesky
    // factor), or -1 when no factor is held.
    int get_Nmb_Negative_Pivots() const override { return nmb_Negative_Pivots; }
    // Of the factor held: "supernodal LL'", "simplicial LDL'" or "" (none).
    const std::string& get_Factor_Method() const { return factor_Method; }
    // Of the factor held: the number of entries of L (with its diagonal).
    double get_Factor_Entries() const { return factor_Entries; }
    // Of the factor held: the number of values it stores (its entries and
    // the zeros of its dense blocks).
    double get_Factor_Stored_Values() const { return factor_Stored_Values; }
    // Of the factor held: the floating-point operations of its numeric
    // factorization (CHOLMOD's count from the analysis).
    double get_Factor_Flops() const { return factor_Flops; }
    // Times of the last analysis and the last numeric factorization (wall
    // clock, seconds).
    double get_Analysis_Seconds() const { return analysis_Seconds; }
    double get_Factorization_Seconds() const { return factorization_Seconds; }
    // Bytes the solver's block pool mapped anew (or added by growing a kept
    // block) so far: the memory faulted in for its pattern, analysis,
    // factor and workspace. Repeated factorizations of one pattern add none.
    std::size_t get_Pool_Mapped_Bytes() const;
    // The smallest block the pools of solvers made from now on map
    // themselves (smaller ones come from the C library's heap); returns the
    // size in force before. For tests of the pool on small systems.
    static std::size_t set_Pool_Min_Block(std::size_t bytes);
    // The widest supernode of the factors of solvers made from now on (wider
    // ones are cut into pieces, split_Wide_Supernodes); returns the width in
    // force before. For tests against the uncut factor.
    static int set_Max_Supernode_Columns(int columns);
    // Whether METIS orders the graph of the equation groups (a node's DOFs)
    // for the solvers made from now on, rather than the equations' graph;
    // returns the choice in force before. For tests against the library's
    // own ordering.
    static bool set_Group_Ordering(bool on);
    // Of the ordering in use: the number of equation groups METIS ordered,
    // 0 where it ordered the equations or AMD was chosen.
    int get_Ordering_Groups() const { return ordering_Groups; }

    // The factorization of the solves, for the eigen solvers: makes the held
    // factor that of K (ordering once per pattern, factor reused while the
    // values are unchanged, the pivot test, the negative-pivot count); a
    // refused pivot ends the run with heading as the first error line.
    void factorize_For(const GlobalSparseMatrixCscSym& K, const char* heading);
    // The same factorization of A without ending the run on a refused pivot:
    // returns the number of negative pivots of A's factor (its count of
    // negative eigenvalues), or -1 when a pivot is zero, not finite or tiny
    // against its diagonal (A singular or nearly so; no factor is held then).
    int factorize_Counting_Negative_Pivots(const GlobalSparseMatrixCscSym& A);
    // The number of negative pivots of K + a M for each a of shifts, by the
    // LDL' without pivoting on the supernodal analysis held for K's pattern
    // (supernodal_Ldl_Negative_Pivots): the count of the negative
    // eigenvalues of the shifted matrix at the cost of a Cholesky factor,
    // in K's ordering, without a new analysis. An entry is -1 where a pivot
    // is zero, not finite or tiny against its diagonal entry (the shift on
    // an eigenvalue), and so are those after it. Empty where it cannot
    // count: no supernodal analysis of K's pattern is held, M has entries
    // outside K's pattern, or the BLAS is not loaded. The factor held (if
    // any) stays as it is, unless take_Factor: then a supernodal factor
    // held gives its storage to the count (no new memory is faulted in for
    // it) and is released after (release_Factor), as it is where no count
    // is made.
    std::vector<int> negative_Pivots_Of_Shifted(const GlobalSparseMatrixCscSym& K, const std::vector<double>& shifts,
                                                const GlobalSparseMatrixCscSym& M, bool take_Factor = false);
    // Frees the numeric factor held, keeping the ordering and symbolic
    // analysis of its pattern: the next factorization of that pattern
    // computes only the numbers.
    void release_Factor();
    // Takes over other's ordering, symbolic analysis and numeric factor (with
    // the values it belongs to, its pivot count and residual bound) and frees
    // what this solver held: two solvers handed one matrix hold one factor of
    // it. other keeps its counters and computes a new analysis at its next
    // factorization; a solve of this one with the same matrix reuses the
    // factor taken.
    void take_Factor_Of(SolverSandiaLDL& other);
    // Solves K X = B with the held factor for the nrhs columns of B (n rows
    // each, column after column), in place: a supernodal LL' factor by one
    // pass through its supernodes for all the columns at once (the row-wise
    // block kernels, where the processor has them), any other in one call
    // of the library.
    void solve_Block(std::vector<double>& B, int n, int nrhs);

    // The number of threads of the BLAS (OpenBLAS) for the whole process.
    // At the first factorization the program sets default_Blas_Threads,
    // unless set_Blas_Threads was called before or the user set
    // OPENBLAS_NUM_THREADS or OMP_NUM_THREADS (OpenBLAS then follows them
    // itself); 0 = all the library would use, a negative value leaves the
    // library's number as it is.
    // Without OpenBLAS (another BLAS behind libblas.so.3) nothing is set and
    // get_Blas_Threads gives 0. CHOLMOD's own OpenMP loops always run on one
    // thread. One thread is the default because on this shared machine more
    // were slower (26,460-equation lattice: 0.5 s on 1, 0.9 s on 2, 3.2 s on
    // 8 threads).
    static constexpr int default_Blas_Threads = 1;
    static void set_Blas_Threads(int threads);
    static int get_Blas_Threads();

    struct Cholmod;  // the CHOLMOD state (defined in the source file)

private:
    // The blocks of the matrix pattern's dry run, the analysis, the permuted
    // matrix, the factor and its workspace: kept across them and across the
    // factorizations of one pattern (shared with the factor state, which
    // take_Factor_Of may hand to another solver).
    std::shared_ptr<BlockPool> pool;
    std::unique_ptr<Cholmod> chol;
    int max_Supernode_Columns;
    bool group_Ordering;
    int ordering_Groups = 0;
    std::vector<int> perm;      // perm[k]: original equation of pivot k
    std::vector<int> perm_Inv;  // perm_Inv[i]: pivot position of original equation i
    int nmb_Orderings = 0;
    int nmb_Factorizations = 0;
    int nmb_Negative_Pivots = -1;
    std::string factor_Method;
    double factor_Entries = 0.0;
    double factor_Stored_Values = 0.0;
    double factor_Flops = 0.0;
    double analysis_Seconds = 0.0;
    double factorization_Seconds = 0.0;
    FactorBound factor_Bound;  // of the factor held

    // Checks matrix and vectors as the single form does; ends the run on a
    // mismatch.
    GlobalSparseMatrixCscSym* checked_Matrix(GlobalMatrixBasis* matrix);
    void check_Vectors(GlobalVectorBasis* rhs, GlobalVectorBasis* solution, int n);
    // Makes the held factor that of K: analysis when the pattern is new,
    // numeric factorization when the values changed, the pivot test.
    // With heading nullptr a refused pivot returns false instead.
    // values_Owner: K itself where the caller may have K's values freed
    // during the numeric factorization (they come back bit for bit).
    bool update_Factor(const GlobalSparseMatrixCscSym& K, const char* heading,
                       GlobalSparseMatrixCscSym* values_Owner = nullptr);
    void update_Analysis(const GlobalSparseMatrixCscSym& K);
    // Solves for the columns of B (n x nrhs, column-major) in place.
    void solve_With_Factor(std::vector<double>& B, int n, int nrhs);
    // The check (and refinement) of the solutions X (columns as in B) of the
    // right-hand sides; ends the run when one is refused.
    void check_Solutions(const GlobalSparseMatrixCscSym& K, const std::vector<GlobalVectorBasis*>& rhs,
                         std::vector<double>& X);
};

#endif
