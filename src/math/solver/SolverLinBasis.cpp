#include "math/solver/SolverLinBasis.h"

SolverLinBasis::SolverLinBasis(int id, std::string bandwith_algorithm, double sloan_1_, double sloan_2_)
    : SolverBasis(id, std::move(bandwith_algorithm), sloan_1_, sloan_2_) {}
