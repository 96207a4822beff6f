#ifndef OLVEX_MATH_SOLVER_SOLVEREIGENSUBSPACEIT_H
#define OLVEX_MATH_SOLVER_SOLVEREIGENSUBSPACEIT_H

#include "math/solver/ShiftedInertia.h"
#include "math/solver/SolverEigenBasis.h"
#include "math/solver/SolverSandiaLDL.h"
#include "math/ublas/solver/UblasSolverEigenGenJacobi.h"

#include <string>
#include <vector>

// The p lowest eigenpairs of K*phi = lambda*M*phi (K and M symmetric) by
// subspace iteration: a block of q = min(p + 8, 2p, n) vectors is driven
// towards the lowest eigenvectors by inverse iteration with the factor of K,
// and in every iteration the problem projected onto the block is solved
// exactly by the generalized Jacobi solver. A projection that fails (its
// matrices not positive definite in rounding, as when the lowest modes lie
// far below the rest and every vector leans towards them) is solved once
// more on M-orthonormal vectors of the same subspace before the solve gives
// up; get_Last_Report then names the matrix that is not positive definite.
//
// K and M are held in compressed sparse columns (GlobalSparseMatrixCscSym,
// the storage this solver creates); K is factorized once per solve by the
// sparse Cholesky of the direct solver (SolverSandiaLDL: fill-reducing
// ordering, supernodal LL' or LDL' for an indefinite K, its pivot test),
// and every iteration solves the whole block in one call. The factor is
// held between solves and reused while K's pattern and values are unchanged.
// Matrices of the other sparse storages (skyline, compressed rows) are
// converted once per solve; the matrices handed in are never changed.
//
// Where the wanted eigenvalues lie in a cluster, the block converges with
// K's factor at a ratio near 1 per iteration (lambda_p / lambda_(q+1)). Once
// the changes of the first iterations show that a shift pays for its
// factorization, a shift sigma just below the lowest Ritz value is proven
// to lie below every eigenvalue by the inertia of K - sigma M (moved down
// where it is not), and the block iterates with the factor of K - sigma M
// (held by the same direct solver, in K's ordering): the ratio becomes
// (lambda_p - sigma) / (lambda_(q+1) - sigma), the projections give
// lambda - sigma, and everything else (the tolerance test, the count, the
// results) stays. Only where K is positive definite and M's entries lie in
// K's pattern; not with K as the metric.
//
// A block that starts without a component in some low mode converges past
// it. So after convergence the eigenvalues with |lambda| below a shift sigma
// are counted by the inertia of K - sigma M and K + sigma M (the negative
// pivots of their LDL' factors: on the supernodes of K's own analysis where
// M lies in K's pattern, SolverSandiaLDL::negative_Pivots_Of_Shifted, else
// by ShiftedInertia in the ordering of K's factor; K + sigma M only where M
// may have negative directions; K's factor is freed meanwhile). sigma lies in a gap of the Ritz values wider than
// their accuracy (the residual bound of every Ritz pair), above the largest
// value wanted, the cut extended past a cluster where there is no gap at
// it; a Ritz value counts as below sigma only when its whole margin does.
// The set is complete when the count equals the number below sigma. Where
// more lie below, the factor of K - sigma M (K + sigma M for negative ones)
// is made again and held, and a block shift-invert iteration with it,
// orthogonal to the Ritz vectors found, converges to the eigenvalues nearest
// the shift; those below sigma join the block and the iteration goes on
// until every eigenvalue below sigma has converged, then counts again.
// Where the search finds none, the solve ends unconverged
// (Outcome::ModesMissed).
class SolverEigenSubspaceIt : public SolverEigenBasis {
public:
    // Takes over the equation records of other, and so does the factor it
    // holds (SolverBasis::share_Equation_Records).
    void share_Equation_Records(const SolverBasis& other) override {
        SolverEigenBasis::share_Equation_Records(other);
        factor.share_Equation_Records(other);
    }
    SolverEigenSubspaceIt(int id, int max_num_iter, double rel_tolerance,
                          std::string bandwith_algorithm, double sloan_1, double sloan_2);

    // A GlobalSparseMatrixCscSym over the elements; the caller owns it.
    GlobalSparseMatrixBasis* create_GlobalSparseMatrix(std::vector<Domain*> domains,
                                                       std::vector<Contact*> contacts) override;
    GlobalSparseMatrixBasis* create_GlobalSparseMatrix(Domain* domain) override;

    // stiffness K, mass M: symmetric sparse matrices (compressed columns,
    //   skyline that is not factorized, compressed rows) of the same size n;
    //   both are left unchanged.
    // eigenvectors: exactly p GlobalVectorC of n entries.
    // eigenvalues: p entries; entry j := lambda_j, ascending in absolute value.
    // converged: true when the p eigenvalues change by at most the relative
    //   tolerance between two iterations and no eigenvalue below the largest
    //   of them is missing; false when eigenvalues are missing that the
    //   search next to the shift does not find (or still after kMaxRounds
    //   searches), and when the projected problem
    //   fails also on M-orthonormal vectors (no results are written then);
    //   left as given when the iteration limit is reached (the results of
    //   the last iteration are written).
    //
    // Scaling of the returned eigenvectors: vector j is K^-1 * M * phi_j, where
    // phi_j is the M-orthonormal (phi_j^T M phi_j = 1) Ritz vector of the last
    // projection. For a converged pair K^-1 M phi_j = phi_j / lambda_j, so the
    // returned vector is the M-normalized eigenvector divided by its
    // eigenvalue: its M-norm is 1/|lambda_j|, its sign is arbitrary.
    void solve_Eigen_System(GlobalMatrixBasis* stiffness, GlobalMatrixBasis* mass,
                            int num_eigenpairs, std::vector<GlobalVectorBasis*> eigenvectors,
                            GlobalVectorBasis* eigenvalues, bool& converged) override;
    // The same; a Semidefinite M spares the count the factor of K + sigma M
    // where K is positive definite (no eigenvalue is negative then).
    void solve_Eigen_System(GlobalMatrixBasis* stiffness, GlobalMatrixBasis* mass, int num_eigenpairs,
                            std::vector<GlobalVectorBasis*> eigenvectors, GlobalVectorBasis* eigenvalues,
                            bool& converged, SecondMatrix second) override;

    // Where linear is a SolverSandiaLDL: its factor passes to the factor of K
    // held here, and back (SolverSandiaLDL::take_Factor_Of).
    void take_Factor_Of(SolverLinBasis& linear) override {
        if (auto* held = dynamic_cast<SolverSandiaLDL*>(&linear)) factor.take_Factor_Of(*held);
    }
    void give_Factor_To(SolverLinBasis& linear) override {
        if (auto* held = dynamic_cast<SolverSandiaLDL*>(&linear)) held->take_Factor_Of(factor);
    }

    // Block size used for p wanted pairs of a system of n equations.
    static int block_Size(int p, int n);

private:
    UblasSolverEigenGenJacobi gen_Jacobi;
    SolverSandiaLDL factor;   // the factor of K, held between solves
    ShiftedInertia inertia;   // the counts of K -/+ sigma M below sigma
    // How often the missing eigenvalues below the shift may be searched for.
    static constexpr int kMaxRounds = 10;
    int max_Iterations;
    double tolerance;
};

#endif
