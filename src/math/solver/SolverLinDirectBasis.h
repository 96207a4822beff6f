#ifndef OLVEX_MATH_SOLVERLINDIRECTBASIS_H
#define OLVEX_MATH_SOLVERLINDIRECTBASIS_H

#include "math/solver/SolverLinBasis.h"

#include <utility>

// Base of the direct linear solvers.
class SolverLinDirectBasis : public SolverLinBasis {
public:
    SolverLinDirectBasis(int id, std::string bandwith_algorithm, double sloan_1, double sloan_2)
        : SolverLinBasis(id, std::move(bandwith_algorithm), sloan_1, sloan_2) {}

    // The number of negative pivots of the factor of the last solve (its
    // count of negative eigenvalues), or -1 when there is none.
    virtual int get_Nmb_Negative_Pivots() const { return -1; }
};

#endif
