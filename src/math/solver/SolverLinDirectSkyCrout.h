#ifndef OLVEX_MATH_SOLVERLINDIRECTSKYCROUT_H
#define OLVEX_MATH_SOLVERLINDIRECTSKYCROUT_H

#include "math/solver/SolverLinDirectBasis.h"

// Direct solver on the symmetric skyline matrix (GlobalSparseMatrixSkylineSym):
// checks matrix and vectors, lets the matrix factorize itself in place (once;
// it stays factorized) and solves by back substitution. A pivot that is zero,
// not finite or tiny against its equation's diagonal entry (below
// pivot_Ratio_Limit times it) ends the run with an error that names the
// equation's node and DOF: the model is not supported or is a mechanism.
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
};

#endif
