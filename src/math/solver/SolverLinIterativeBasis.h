#ifndef OLVEX_MATH_SOLVERLINITERATIVEBASIS_H
#define OLVEX_MATH_SOLVERLINITERATIVEBASIS_H

#include "math/solver/SolverLinBasis.h"

#include <utility>

// Base of the iterative linear solvers.
class SolverLinIterativeBasis : public SolverLinBasis {
public:
    SolverLinIterativeBasis(int id, int max_num_iter, double rel_tolerance, std::string precond,
                            std::string bandwith_algorithm, double sloan_1, double sloan_2)
        : SolverLinBasis(id, std::move(bandwith_algorithm), sloan_1, sloan_2),
          max_Num_Iter(max_num_iter), rel_Tolerance(rel_tolerance), Precond(std::move(precond)) {}

    int get_Max_Num_Iter() const { return max_Num_Iter; }
    double get_Rel_Tolerance() const { return rel_Tolerance; }
    const std::string& get_Precond() const { return Precond; }

protected:
    int max_Num_Iter;
    double rel_Tolerance;
    std::string Precond;  // "NONE" or "JACOBI"
};

#endif
