#ifndef OLVEX_MATH_SOLVERLINDIRECTSKYCROUT_H
#define OLVEX_MATH_SOLVERLINDIRECTSKYCROUT_H

#include "math/solver/SolverLinDirectBasis.h"

class GlobalSparseMatrixSkylineSym;

// Direct solver on the symmetric skyline matrix (GlobalSparseMatrixSkylineSym):
// checks matrix and vectors, lets the matrix factorize itself in place (once;
// it stays factorized) and solves by back substitution. A pivot that is zero,
// not finite or lost in rounding (told by its null vector, as by the sparse
// solver: SolverBasis::mechanism_Candidates) ends the run with an error that
// names the equation's node and DOF: the model is not supported or is a
// mechanism. The values are copied while the matrix is factorized, for the
// rounding bound of the null vectors.
class SolverLinDirectSkyCrout : public SolverLinDirectBasis {
public:
    // The input defaults: no reordering, Sloan weights 1 and 2.
    explicit SolverLinDirectSkyCrout(int id, std::string bandwith_algorithm = "NONE", double sloan_1 = 1.0,
                 double sloan_2 = 2.0);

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
    // Factorizes K in place with the pivot tests; a refused pivot ends the
    // run.
    void factorize_Checked(GlobalSparseMatrixSkylineSym& K);
};

#endif
