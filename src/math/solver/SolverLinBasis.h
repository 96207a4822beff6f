#ifndef OLVEX_MATH_SOLVERLINBASIS_H
#define OLVEX_MATH_SOLVERLINBASIS_H

#include "math/solver/SolverBasis.h"

#include <utility>

// Base of the linear equation solvers (registry kind "SolverLin").
class SolverLinBasis : public SolverBasis {
public:
    SolverLinBasis(int id, std::string bandwith_algorithm, double sloan_1, double sloan_2);

    // Writes the solution of matrix * solution = rhs into solution.
    virtual void solve_EQ_System(GlobalVectorBasis* rhs, GlobalVectorBasis* solution,
                                 GlobalMatrixBasis* matrix) = 0;
    // The same for each pair of the two lists, in list order.
    virtual void solve_EQ_System(std::vector<GlobalVectorBasis*> rhs,
                                 std::vector<GlobalVectorBasis*> solutions,
                                 GlobalMatrixBasis* matrix) = 0;
};

#endif
