#ifndef OLVEX_MATH_SOLVERLINDIRECTSKYCROUT_H
#define OLVEX_MATH_SOLVERLINDIRECTSKYCROUT_H

#include "math/solver/SolverLinDirectBasis.h"

#include <memory>
#include <vector>

class GlobalSparseMatrixCscSym;
class GlobalSparseMatrixSkylineSym;

// Direct solver on the symmetric skyline matrix (GlobalSparseMatrixSkylineSym):
// checks matrix and vectors, lets the matrix factorize itself in place (once;
// it stays factorized) and solves by back substitution. A pivot that is zero,
// not finite or lost in rounding (told by its null vector, as by the sparse
// solver: SolverBasis::mechanism_Candidates) ends the run with an error that
// names the equation's node and DOF: the model is not supported or is a
// mechanism. The nonzero values are copied before the matrix factorizes
// (compressed, without the zeros of the profile), for the rounding bound of
// the null vectors and for the check of every solution by its residual
// (SolverLinDirectBasis::check_Solution), kept while the factor is.
class SolverLinDirectSkyCrout : public SolverLinDirectBasis {
public:
    // The input defaults: no reordering, Sloan weights 1 and 2.
    explicit SolverLinDirectSkyCrout(int id, std::string bandwith_algorithm = "NONE", double sloan_1 = 1.0,
                 double sloan_2 = 2.0);
    ~SolverLinDirectSkyCrout() override;

    GlobalSparseMatrixBasis* create_GlobalSparseMatrix(std::vector<Domain*> domains,
                                                       std::vector<Contact*> contacts) override;
    GlobalSparseMatrixBasis* create_GlobalSparseMatrix(Domain* domain) override;

    std::string get_Name() override { return "Crout Direct Solver"; }

    void solve_EQ_System(GlobalVectorBasis* rhs, GlobalVectorBasis* solution,
                         GlobalMatrixBasis* matrix) override;
    void solve_EQ_System(std::vector<GlobalVectorBasis*> rhs, std::vector<GlobalVectorBasis*> solutions,
                         GlobalMatrixBasis* matrix) override;

    int get_Nmb_Negative_Pivots() const override { return nmb_Negative_Pivots; }

private:
    int nmb_Negative_Pivots = -1;
    // The values of the matrix factorized last (upper triangle, nonzeros),
    // the matrix and its pivots (to know the factor again), and its pivot
    // smallest against its diagonal entry.
    std::unique_ptr<GlobalSparseMatrixCscSym> values;
    const GlobalSparseMatrixSkylineSym* values_Of = nullptr;
    std::vector<double> values_Pivots;
    WorstPivot worst;
    // Whether values hold the values of K's factor.
    bool holds_Values_Of(const GlobalSparseMatrixSkylineSym& K) const;
    FactorBound factor_Bound;  // of the factor held
    // Factorizes K in place with the pivot tests; a refused pivot ends the
    // run.
    void factorize_Checked(GlobalSparseMatrixSkylineSym& K);
    // The bound of the residuals the solves with K's factor leave
    // (residual_Bound_Of).
    static double residual_Bound(const GlobalSparseMatrixSkylineSym& K);
};

#endif
