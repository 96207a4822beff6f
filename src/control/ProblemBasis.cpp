#include "control/ProblemBasis.h"

ProblemBasis::ProblemBasis(int id) : ID(id), restart_file(nullptr) {}

ProblemBasis::~ProblemBasis() {}
